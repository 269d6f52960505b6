/*
 * Checks how the installed Office version and the matching colour theme are worked out from a
 * settings store and from facts about the desktop. Each table row carries a function that prepares
 * both sources, and the loop then asks the real detection functions for their answer. The version
 * follows from which General keys exist, while the theme follows from values in the Common keys
 * and falls back to the desktop scheme. The last test covers the interfaces through which a
 * component receives a style or colour tones.
 */
#include "grid/support/office_style.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/ui/platform_facts.h"
#include "qstring_print.h"
#include "settings_store.h"

namespace grid {
namespace {

// The General keys serve only as signs of an installation; the theme values lie one level up, in
// the Common keys below.
const std::string General11 = "\\Software\\Microsoft\\Office\\11.0\\Common\\General";
const std::string General12 = "\\Software\\Microsoft\\Office\\12.0\\Common\\General";
const std::string General14 = "\\Software\\Microsoft\\Office\\14.0\\Common\\General";
const std::string General15 = "\\Software\\Microsoft\\Office\\15.0\\Common\\General";
const std::string Common12 = "\\Software\\Microsoft\\Office\\12.0\\Common";
const std::string Common14 = "\\Software\\Microsoft\\Office\\14.0\\Common";
const std::string Common15 = "\\Software\\Microsoft\\Office\\15.0\\Common";

using Setup = std::function<void(const testing::TTempSettings&, ui::TPlatformFacts&)>;

// In the table, version 0 stands for no Office found, 1 for 12.0, 2 for 14.0 and 3 for 15.0.
// Version and theme are judged separately and need not come from the same key.
struct DetectionCase {
    const char* what;
    Setup setup;
    int version;
    TOfficeTheme theme;
};

// A named function because it is used both inside lambdas and directly as a table entry.
void Metallic(ui::TPlatformFacts& f) {
    f.ColorSchemeName = QStringLiteral("Metallic");
}

TEST(OfficeStyle, VersionAndSchemeFromTheSettingsStore) {
    // The theme is searched from 15.0 over 14.0 and 12.0 to the desktop scheme. A value that is
    // missing or not an integer passes the search on; an integer that names no scheme ends it.
    const DetectionCase cases[] = {
        {"14.0 and 15.0, UI Theme 1 under 15.0",
         [](auto& s, auto&) {
             s.CreateKey(General14);
             s.CreateKey(General15);
             // Must lose: the 15.0 value is asked first, so this 3 is never used although it names
             // a valid scheme.
             s.WriteInteger(Common14, "Theme", 3);
             s.WriteInteger(Common15, "UI Theme", 1);
         },
         3, ot2013Silver},
        {"15.0 UI Theme 2",
         [](auto& s, auto&) {
             s.CreateKey(General15);
             s.WriteInteger(Common15, "UI Theme", 2);
         },
         3, ot2013Gray},
        {"15.0 UI Theme 0",
         [](auto& s, auto&) {
             s.CreateKey(General15);
             s.WriteInteger(Common15, "UI Theme", 0);
         },
         3, ot2013White},
        {"only 12.0, Theme 3",
         [](auto& s, auto&) {
             s.CreateKey(General12);
             s.WriteInteger(Common12, "Theme", 3);
         },
         1, ot2007Black},
        {"only 12.0, Theme 0 is not a scheme",
         [](auto& s, auto&) {
             s.CreateKey(General12);
             s.WriteInteger(Common12, "Theme", 0);
         },
         1, ot2003Blue},
        {"15.0 UI Theme 3 is not a scheme: the search ends",
         [](auto& s, auto&) {
             s.CreateKey(General15);
             s.WriteInteger(Common15, "UI Theme", 3);
             // A valid silver scheme that must not be reached, which tells an ended search from
             // one that goes on.
             s.WriteInteger(Common14, "Theme", 2);
         },
         3, ot2003Blue},
        {"14.0 only, Theme 1",
         [](auto& s, auto&) {
             s.CreateKey(General14);
             s.WriteInteger(Common14, "Theme", 1);
         },
         2, ot2010Blue},
        {"15.0 key without its value falls to 14.0",
         [](auto& s, auto&) {
             s.CreateKey(General15);
             // Another value makes the Common key exist, so it is the missing "UI Theme" that
             // passes the search on, not a missing key.
             s.WriteInteger(Common15, "Other", 1);
             s.WriteInteger(Common14, "Theme", 2);
         },
         3, ot2010Silver},
        {"a text UI Theme counts as absent",
         [](auto& s, auto&) {
             s.CreateKey(General15);
             // The text "1" would name the silver scheme if it were converted; only an integer
             // value counts.
             s.WriteString(Common15, "UI Theme", "1");
             s.WriteInteger(Common14, "Theme", 2);
         },
         3, ot2010Silver},
        {"binary values count as absent down to the desktop scheme",
         [](auto& s, auto& f) {
             s.CreateKey(General15);
             // These four bytes would read as the number 1 in little-endian order, yet the value's
             // type rules it out.
             s.WriteBinary(Common15, "UI Theme", {1, 0, 0, 0});
             s.WriteString(Common14, "Theme", "");
             s.WriteBinary(Common12, "Theme", {});
             // Differs from the default scheme, so the olive result proves that the search got as
             // far as the desktop.
             f.ColorSchemeName = QStringLiteral("HomeStead");
         },
         3, ot2003Olive},
        {"no Office, Metallic desktop", [](auto&, auto& f) { Metallic(f); }, 0, ot2003Silver},
        {"no Office, visual styles switched off",
         [](auto&, auto& f) {
             // Metallic alone would give the silver theme, so the classic result can only come
             // from the switched-off styles.
             Metallic(f);
             f.ThemesActive = false;
         },
         0, ot2003Classic},
        {"no Office, visual styles library missing",
         [](auto&, auto& f) { f.VisualStylesLibraryPresent = false; }, 0, ot2003Classic},
        {"no Office, common controls 5", [](auto&, auto& f) { f.CommonControlsMajor = 5; }, 0, ot2003Classic},
        {"no Office, a system before 5.1",
         [](auto&, auto& f) {
             f.WindowsMajor = 5;
             f.WindowsMinor = 0;
         },
         0, ot2003Classic},
        {"no Office, another scheme", [](auto&, auto& f) { f.ColorSchemeName = QStringLiteral("Royale"); }, 0,
         ot2003Classic},
        {"no Office, NormalColor", [](auto&, auto&) {}, 0, ot2003Blue},
        {"only the 11.0 key", [](auto& s, auto&) { s.CreateKey(General11); }, 0, ot2003Blue},
        {"12.0 and 11.0: the last existing one counts",
         [](auto& s, auto&) {
             // The 11.0 key on its own counts as no version, as the row above shows, so the 1 here
             // comes from 12.0.
             s.CreateKey(General11);
             s.CreateKey(General12);
         },
         1, ot2003Blue},
        {"a Common key without General is no installation",
         [](auto& s, auto&) { s.WriteInteger(Common15, "UI Theme", 2); }, 0, ot2013Gray},
        {"a damaged settings file reads as no Office",
         [](auto& s, auto&) { std::ofstream(s.File()) << "not a settings file\n"; }, 0, ot2003Blue},
    };
    for (const DetectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Store and facts are set up anew for each row, before its setup runs. Rows that change
        // nothing, such as NormalColor, rely on starting from the defaults.
        testing::TTempSettings settings;
        ui::TPlatformFactsScope factsScope;
        c.setup(settings, ui::PlatformFacts());
        EXPECT_EQ(InstalledOfficeVersion(), c.version);
        EXPECT_EQ(CurrentOfficeTheme(), c.theme);
    }
}

// Schemes are 1 for the default, 2 for HomeStead, 3 for Metallic and 0 for none. The font depends
// on the system version alone: with themes off the scheme drops to 0 but Segoe UI stays.
TEST(OfficeStyle, DesktopSchemeAndFont) {
    struct Case {
        const char* what;
        std::function<void(ui::TPlatformFacts&)> setup;
        int scheme;
        const char* font;
    };
    const Case cases[] = {
        {"defaults", [](auto&) {}, 1, "Segoe UI"},
        {"HomeStead inside a longer name",
         [](auto& f) { f.ColorSchemeName = QStringLiteral("LunaHomeSteadTheme"); }, 2, "Segoe UI"},
        {"Metallic", Metallic, 3, "Segoe UI"},
        {"names compare with case", [](auto& f) { f.ColorSchemeName = QStringLiteral("metallic"); }, 0,
         "Segoe UI"},
        {"5.1 keeps the scheme, no Segoe UI",
         [](auto& f) {
             // 5.1 is the lowest version that still has a scheme, while the font needs 6.0; the
             // 5.0 row below loses both.
             f.WindowsMajor = 5;
             f.WindowsMinor = 1;
         },
         1, "Tahoma"},
        {"5.0: no scheme",
         [](auto& f) {
             f.WindowsMajor = 5;
             f.WindowsMinor = 0;
         },
         0, "Tahoma"},
        {"6.0", [](auto& f) { f.WindowsMajor = 6; }, 1, "Segoe UI"},
        {"themes off", [](auto& f) { f.ThemesActive = false; }, 0, "Segoe UI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::TPlatformFactsScope factsScope;
        c.setup(ui::PlatformFacts());
        EXPECT_EQ(XPVisualStyleScheme(), c.scheme);
        EXPECT_EQ(DefaultUIFontName(), QString::fromUtf8(c.font));
    }
}

// The interfaces are found on a component by asking for them.
TEST(OfficeStyle, ComponentsTakeALookOrTonesThroughTheirInterfaces) {
    // Stands in for a component that supports both interfaces and simply records what it is given.
    struct Styled : IRUVIduze, IZvTones {
        TRUVIduze Style = tsCustom;
        TColorTones Tones;
        void SetComponentStyle(TRUVIduze style) override { Style = style; }
        void SetColorTones(const TColorTones& tones) override { Tones = tones; }
    } component;
    IRUVIduze* styled = &component;
    styled->SetComponentStyle(tsOffice2013Gray);
    TColorTones tones;
    tones.Hover.BorderColor = 0x00FF00;
    // The pointer has the type of one interface and the cast crosses to its sibling through the
    // complete object. A component without tones gives null here and is skipped.
    if (auto* toned = dynamic_cast<IZvTones*>(styled)) toned->SetColorTones(tones);
    EXPECT_EQ(component.Style, tsOffice2013Gray);
    EXPECT_EQ(component.Tones, tones);
    // Pins the numeric values, so that adding or moving an enumerator in front of these fails
    // here.
    EXPECT_EQ(static_cast<int>(tsOffice2013Gray), 19);
    EXPECT_EQ(static_cast<int>(otUnknown), 13);
}

}  // namespace
}  // namespace grid
