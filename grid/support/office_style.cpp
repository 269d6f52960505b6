/*
 * Works out which Office colour scheme and default font to follow from two sources: the registry,
 * opened anew for each query, and the kernel's platform facts. CurrentOfficeTheme tries the Office
 * keys and, when none holds an integer, maps the number from XPVisualStyleScheme, which itself
 * relies on the version tests below it. An exception inside a registry query turns into that
 * query's fallback value.
 */
#include "grid/support/office_style.h"

#include <optional>
#include <string>

#include "platform/os/registry.h"
#include "platform/ui/platform_facts.h"

namespace grid {

namespace {

// The store's file is read afresh at each call, so a scheme the user changed meanwhile is seen.
// A store that cannot be read at all behaves as an empty one.
template <class F>
auto WithSettings(F&& f, decltype(f(std::declval<os::TRegistry&>())) fallback) {
    // Opening the store sits inside the try as well, so a failure at any point of the query gives
    // the fallback and not a partial result.
    try {
        os::TRegistry reg;
        return f(reg);
    } catch (...) {
        return fallback;
    }
}

// The integer value `name` of `key`, or nothing when the key or value is missing or the value is
// not an integer.
std::optional<int> ReadOfficeInteger(os::TRegistry& reg, const std::string& key, const std::string& name) {
    if (!reg.OpenKeyReadOnly(key)) return std::nullopt;
    std::optional<int> value;
    // The type is tested before the read, so a theme stored as text yields nothing and
    // CurrentOfficeTheme moves on to its next rule.
    if (reg.ValueExists(name) && reg.GetDataType(name) == os::TRegDataType::rdInteger)
        value = reg.ReadInteger(name);
    reg.CloseKey();
    return value;
}

}  // namespace

int InstalledOfficeVersion() {
    return WithSettings(
        [](os::TRegistry& reg) {
            static const char* const keys[] = {
                "\\Software\\Microsoft\\Office\\11.0\\Common\\General",
                "\\Software\\Microsoft\\Office\\12.0\\Common\\General",
                "\\Software\\Microsoft\\Office\\14.0\\Common\\General",
                "\\Software\\Microsoft\\Office\\15.0\\Common\\General",
            };
            int version = 0;
            // The keys run from oldest to newest and a later hit overwrites an earlier one: with
            // 12.0 and 15.0 both present, version ends as 3.
            for (int i = 0; i < 4; ++i)
                if (reg.KeyExists(keys[i])) version = i;  // 11.0 (index 0) counts as none
            return version;
        },
        0);
}

TOfficeTheme CurrentOfficeTheme() {
    struct Rule {
        const char* key;
        const char* name;
        int first;  // the value of the rule's first scheme
        TOfficeTheme schemes[3];
    };
    // The order matters: the first rule whose value is an integer decides, so the newest Office
    // comes first.
    static const Rule rules[] = {
        {"\\Software\\Microsoft\\Office\\15.0\\Common",
         "UI Theme",
         0,
         {ot2013White, ot2013Silver, ot2013Gray}},
        {"\\Software\\Microsoft\\Office\\14.0\\Common", "Theme", 1, {ot2010Blue, ot2010Silver, ot2010Black}},
        {"\\Software\\Microsoft\\Office\\12.0\\Common", "Theme", 1, {ot2007Blue, ot2007Silver, ot2007Black}},
    };
    const std::optional<TOfficeTheme> office = WithSettings(
        [](os::TRegistry& reg) -> std::optional<TOfficeTheme> {
            for (const Rule& rule : rules) {
                const std::optional<int> value = ReadOfficeInteger(reg, rule.key, rule.name);
                if (!value) continue;
                // With 14.0 and Theme = 2, index is 2 - 1 = 1, which is ot2010Silver. An integer
                // outside the three schemes, such as 4 (index 3), ends the search with ot2003Blue;
                // older versions are not tried.
                const int index = *value - rule.first;
                return index >= 0 && index < 3 ? rule.schemes[index] : ot2003Blue;
            }
            return std::nullopt;
        },
        std::nullopt);
    if (office) return *office;
    // The scheme numbers do not follow the enum's order (2 is Olive, which TOfficeTheme lists
    // after Silver), so they cannot be cast.
    switch (XPVisualStyleScheme()) {
        case 1: return ot2003Blue;
        case 2: return ot2003Olive;
        case 3: return ot2003Silver;
        default: return ot2003Classic;
    }
}

int XPVisualStyleScheme() {
    const ui::TPlatformFacts& facts = ui::PlatformFacts();
    if (!IsWindowsXPOrLater() || !facts.VisualStylesLibraryPresent) return 0;
    if (!facts.ThemesActive || !IsComCtl32Version6()) return 0;
    static const char16_t* const schemes[] = {u"NormalColor", u"HomeStead", u"Metallic"};
    // A case-sensitive substring test: the scheme name may carry other text around the word.
    for (int i = 0; i < 3; ++i)
        if (facts.ColorSchemeName.contains(QString::fromUtf16(schemes[i]))) return i + 1;
    return 0;
}

bool IsWindowsXPOrLater() {
    const ui::TPlatformFacts& facts = ui::PlatformFacts();
    // 5.0 fails, 5.1 passes, and 6.0 passes on its major number alone.
    return facts.WindowsMajor > 5 || (facts.WindowsMajor == 5 && facts.WindowsMinor != 0);
}

bool IsComCtl32Version6() {
    return ui::PlatformFacts().CommonControlsMajor >= 6;
}

bool HasLocaleInfoEx() {
    return ui::PlatformFacts().WindowsMajor >= 6;
}

QString DefaultUIFontName() {
    return HasLocaleInfoEx() ? QStringLiteral("Segoe UI") : QStringLiteral("Tahoma");
}

}  // namespace grid
