// Value readers, element paths and refusals, version numbers, and the simulation section's order
// of work.
#include "app/sim_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/sim_reader_fields.h"
#include "model/routines.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/utf.h"
#include "xml/dom.h"

namespace app {

using namespace simfile;

// The base class is initialised first, so the message is built from reason and path while both
// still hold their text; only then are they moved into the members.
ESimFileError::ESimFileError(std::string path, std::string reason)
    : rtl::Exception(reason + " (element " + path + ")"),
      FPath(std::move(path)),
      FReason(std::move(reason)) {}

namespace simfile {

// A null parent gives null, so lookups can be chained through an element that may be absent and
// tested once at the end.
XmlNode Child(XmlNode parent, std::string_view name) {
    if (parent == nullptr) return nullptr;
    auto* list = parent->ChildNodes();
    if (list == nullptr) return nullptr;
    return list->FindNode(rtl::Utf8ToUtf16(name));
}

std::string Text(XmlNode n) {
    return n == nullptr ? std::string() : rtl::Utf16ToUtf8(n->Text());
}

// Names are gathered from the node upwards and joined in reverse, giving for example
// QXsim/NuRemoved. A null node, or the document element itself, gives an empty path.
std::string PathOf(XmlNode n) {
    std::vector<std::string> names;
    // Stop below the document element: the root may have any name and says nothing about where.
    for (XmlNode p = n; p != nullptr && p->NodeType() == xml::ntElement; p = p->ParentNode()) {
        const XmlNode parent = p->ParentNode();
        if (parent == nullptr || parent->NodeType() != xml::ntElement) break;
        names.push_back(rtl::Utf16ToUtf8(p->NodeName()));
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
    return path;
}

// The named element need not exist, so a refusal can also point at a value the file leaves out.
// Directly below the document element the path is the name alone, with no leading slash.
std::string PathOf(XmlNode parent, std::string_view name) {
    std::string p = PathOf(parent);
    return p.empty() ? std::string(name) : p + "/" + std::string(name);
}

void Refuse(const std::string& path, const std::string& reason) {
    throw ESimFileError(path, reason);
}

// Both ends are allowed values.
void CheckRange(XmlNode parent, std::string_view name, long long value, long long lo, long long hi) {
    if (value < lo || value > hi)
        Refuse(PathOf(parent, name),
               std::to_string(value) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
}

namespace {
// Whole numbers in full (a count or an option as the file gave it), others to a Single's digits.
std::string Number(double v) {
    char text[32];
    // Below 1e15 a double holds every whole number exactly, and the text is at most 16 characters
    // with its sign, well within the buffer. Infinities and NaN go to the other format.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// An end of a domain as the value is compared with it.
double End(double end, bool single) {
    // A value read as a Single has been rounded, so the end must be rounded alike: 0.1 as a Single
    // is about 0.1000000015, which an upper end of 0.1 in double precision would refuse.
    return single ? static_cast<float>(end) : end;
}

// Why a value not InDomain is not: "is outside 0..1", or "is neither 0 nor at least 0.001".
std::string OutsideText(Domain d, double value, bool single) {
    // This wording is for a value in the gap between 0 and leastPositive; with lo 0 and
    // leastPositive 0.001, 0.0005 gets it. Anything else, NaN included, is told the whole range.
    if (std::isfinite(value) && value > 0 && value < End(d.leastPositive, single) &&
        value <= End(d.hi, single))
        return "is neither " + std::string(d.lo < 0 ? "0 or below" : "0") + " nor at least " +
               Number(d.leastPositive);
    return "is outside " + Number(d.lo) + ".." + Number(d.hi);
}

}  // namespace

bool InDomain(double value, Domain d, bool single) {
    // NaN must be caught here, since every comparison with it is false and it would otherwise pass
    // both tests.
    if (!std::isfinite(value) || value < End(d.lo, single) || value > End(d.hi, single)) return false;
    // 0 and allowed negative values pass; only a positive value below leastPositive is refused. A
    // leastPositive of 0 leaves no gap.
    return !(value > 0 && value < End(d.leastPositive, single));
}

void CheckDomain(XmlNode parent, std::string_view name, double value, Domain d, bool single) {
    if (!InDomain(value, d, single))
        Refuse(PathOf(parent, name), Number(value) + " " + OutsideText(d, value, single));
}

namespace {
// NumericElements lists this same constant that ReadSimulation reads with, so the listed domain
// and the checked one cannot drift apart.
constexpr Element kNuRemoved{"QXsim/NuRemoved", "NuRemoved", kFraction, false};
}  // namespace

std::vector<NumericElement> NumericElements() {
    std::vector<NumericElement> out;
    AppendOptionsAndManagement(out);
    AppendPaddockAndSets(out);
    AppendAnimals(out);
    AppendSchedules(out);
    Append(out, kNuRemoved);
    return out;
}

void CheckAnimalNumber(XmlNode parent, std::string_view name, int value) {
    if (value < kAnimalNumber.lo)
        Refuse(PathOf(parent, name), std::to_string(value) + " animals; expected 0 or more");
    if (value > kAnimalNumber.hi)
        Refuse(PathOf(parent, name),
               std::to_string(value) + " animals; expected at most " + std::to_string(kMostAnimals));
}

namespace {

// Runs a conversion, turning the run-time's conversion error into the file's refusal at node.
template <class Fn>
auto Converting(XmlNode node, Fn&& fn) -> decltype(fn()) {
    // Only a conversion error becomes a refusal; other exceptions pass through unchanged. Refuse
    // throws, so the handler never ends without a result.
    try {
        return fn();
    } catch (const rtl::EConvertError& e) {
        Refuse(PathOf(node), e.Message());
    }
}

template <class T, class Conv>
void ReadList(XmlNode node, std::string_view name, std::span<T> target, Conv conv) {
    const XmlNode c = Child(node, name);
    if (c == nullptr) return;
    // One value more than fits is asked for, just to learn whether there is a surplus. With room
    // for 3, the text 1;2;3;4;5; yields 4 values: the fourth is dropped and the passing over is
    // told.
    auto values = SplitXmlList(Text(c), target.size() + 1);
    if (values.size() > target.size()) {
        values.pop_back();
        TValuesPassedOver::Tell(PathOf(c) + ": only the first " + std::to_string(target.size()) +
                                " values are read; the rest are passed over");
    }
    // Entries beyond the values given keep what they held. A value that does not convert raises
    // after those before it have been stored.
    for (std::size_t i = 0; i < values.size(); ++i)
        target[i] = Converting(c, [&] { return conv(values[i]); });
}

}  // namespace

// Only the first dy is replaced, so dyStart would give mnStart; a name without dy comes back
// unchanged.
std::string MonthOf(std::string_view dayName) {
    std::string m(dayName);
    if (const auto at = m.find("dy"); at != std::string::npos) m.replace(at, 2, "mn");
    return m;
}

void CheckDayOfMonth(XmlNode parent, std::string_view dayName, int day, std::string_view monthName,
                     int month) {
    // The month is tested first so that DaysInMonth is asked only about 1 to 12; a month outside
    // that is not refused here. 2001 is a common year, so 29/2 is refused.
    if (month < 1 || month > 12 || day <= model::DaysInMonth(2001, month)) return;
    // When the file gives neither element, the date did not come from it and there is no element
    // to blame.
    if (Child(parent, dayName) == nullptr && Child(parent, monthName) == nullptr) return;
    Refuse(PathOf(parent, Child(parent, dayName) != nullptr ? dayName : monthName),
           std::to_string(day) + "/" + std::to_string(month) + " is not a date of a common year");
}

// An absent element keeps current, which is then range-checked like a value from the file.
int ReadDateCount(XmlNode parent, const Element& e, int current) {
    int count = current;
    ReadXmlInteger(parent, e.name, count);
    CheckRange(parent, e, count);
    return count;
}

void ReadDateList(XmlNode parent, std::string_view name, std::span<double> target) {
    ReadList(parent, name, target,
             [](const std::string& s) { return static_cast<double>(rtl::StrToInt(s)); });
}

}  // namespace simfile

namespace {
// The innermost live collector on this thread; the collectors form a stack linked through FOuter.
thread_local TValuesPassedOver* g_passedOver = nullptr;
}  // namespace

TValuesPassedOver::TValuesPassedOver() : FOuter(g_passedOver) {
    g_passedOver = this;
}

// Restoring the outer collector is right only if collectors end in the reverse order of their
// making, on the thread that made them.
TValuesPassedOver::~TValuesPassedOver() {
    g_passedOver = FOuter;
}

// Only the innermost collector gets the line; with none alive it is dropped.
void TValuesPassedOver::Tell(std::string line) {
    if (g_passedOver != nullptr) g_passedOver->FLines.push_back(std::move(line));
}

// ---- Value encodings ----

std::vector<std::string> SplitXmlList(std::string_view text, std::size_t maxCount) {
    // An entry counts only when a semicolon ends it: 1;;2;3 gives 1 and 2. Semicolons and blanks
    // before an entry are skipped, but blanks after its text stay part of it.
    std::vector<std::string> out;
    std::string_view s = text;
    while (out.size() < maxCount) {
        while (s.size() > 1 && (s.front() == ';' || s.front() == ' ')) s.remove_prefix(1);
        const auto p = s.find(';');
        // The skipping above leaves at least one character, so a semicolon at position 0 means
        // nothing else remains.
        if (p == std::string_view::npos || p == 0) break;
        out.emplace_back(s.substr(0, p));
        s.remove_prefix(p + 1);
    }
    return out;
}

// Only the four letters of true, in any case, count. All other text, surrounding blanks included,
// is false and raises nothing.
bool XmlBoolean(std::string_view text) {
    if (text.size() != 4) return false;
    std::string up(text);
    for (char& ch : up)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return up == "TRUE";
}

void ReadXmlString(XmlNode node, std::string_view name, std::string& target) {
    // As in the readers below, an absent element leaves target alone, so the caller's value serves
    // as the default; an empty element does overwrite it.
    if (const XmlNode c = Child(node, name)) target = Text(c);
}

void ReadXmlSingle(XmlNode node, std::string_view name, float& target, const rtl::FormatSettings& fs) {
    if (const XmlNode c = Child(node, name))
        target = Converting(c, [&] { return rtl::StrToSingle(Text(c), fs); });
}

void ReadXmlInteger(XmlNode node, std::string_view name, int& target) {
    if (const XmlNode c = Child(node, name)) target = Converting(c, [&] { return rtl::StrToInt(Text(c)); });
}

void ReadXmlBoolean(XmlNode node, std::string_view name, bool& target) {
    if (const XmlNode c = Child(node, name)) target = XmlBoolean(Text(c));
}

void ReadXmlDate(XmlNode node, std::string_view name, double& target, const rtl::FormatSettings& fs) {
    if (const XmlNode c = Child(node, name))
        target = Converting(c, [&] { return rtl::StrToDate(Text(c), fs); });
}

void ReadXmlIntegerArray(XmlNode node, std::string_view name, std::span<int> target) {
    ReadList(node, name, target, [](const std::string& s) { return rtl::StrToInt(s); });
}

void ReadXmlSingleArray(XmlNode node, std::string_view name, std::span<float> target,
                        const rtl::FormatSettings& fs) {
    ReadList(node, name, target, [&fs](const std::string& s) { return rtl::StrToSingle(s, fs); });
}

void ReadXmlBooleanArray(XmlNode node, std::string_view name, std::span<bool> target) {
    ReadList(node, name, target, [](const std::string& s) { return XmlBoolean(s); });
}

void ReadXmlPools(XmlNode node, std::string_view name, model::TOMPoolElArrayS& target,
                  const rtl::FormatSettings& fs) {
    const XmlNode table = Child(node, name);
    if (table == nullptr) return;
    // Once the table is present, the old contents go first, so pools or entries it omits do not
    // keep earlier values.
    target = model::TOMPoolElArrayS{};
    static constexpr const char* kPools[] = {"PoolFast", "PoolSlow", "PoolInert"};
    // The names in kPools must stay in the order of the pool constants. A missing pool passes a
    // null node on, and nothing is read for it.
    for (int pool = model::Fast; pool <= model::Inert; ++pool)
        ReadXmlSingleArray(Child(table, kPools[pool - model::Fast]), "el", Span(target[pool]), fs);
}

bool ReadFileProps(XmlNode props, TFileProps& fp, std::string& setName) {
    ReadXmlString(props, "Model", fp.ModelName);
    ReadXmlString(props, "Version", fp.vst);
    ReadXmlString(props, "Author", fp.Author);
    ReadXmlString(props, "DateAndTime", fp.dtStr);
    ReadXmlString(props, "Name", setName);
    return true;
}

// ---- Versions ----

bool ParseVersionString(std::string_view text, int& major, int& minor, int& release, int& build) {
    major = minor = release = build = 0;
    int parts[3] = {0, 0, 0};
    std::string_view rest = text;
    for (int& part : parts) {
        const auto p = rest.find('.');
        if (p == std::string_view::npos || !rtl::TryStrToInt(std::string(rest.substr(0, p)), part))
            return false;
        rest.remove_prefix(p + 1);
    }
    int b = 0;
    if (!rtl::TryStrToInt(std::string(rest), b)) return false;
    major = parts[0];
    minor = parts[1];
    release = parts[2];
    build = b;
    return true;
}

int BuildOf(const TFileProps& fp) {
    int ma, mi, re, b;
    // The result can be ignored because a failed parse sets b to 0, so an unreadable version
    // counts as older than any numbered build.
    ParseVersionString(fp.vst, ma, mi, re, b);
    return b;
}

void ConvertPlantType(int& plantType, std::string_view version) {
    std::string_view rest = version;
    // Cuts up to three leading parts, leaving the build. Text with fewer dots keeps its last part,
    // and one that is no whole number raises, unlike in BuildOf.
    for (int i = 0; i < 3; ++i) {
        const auto p = rest.find('.');
        if (p != std::string_view::npos) rest.remove_prefix(p + 1);
    }
    const int b = rtl::StrToInt(std::string(rest));
    int t = plantType;
    // Each step brings the number to the next build's numbering, so an old file passes through all
    // of them in this order. For build 40, type 14 becomes 13 here, then 12, 13 and 14 below.
    if (b < 52) {
        switch (t) {
            case 7:
            case 8:
            case 9:
            case 15:
            case 16: t = 6; break;
            case 10: t = 7; break;
            case 11: t = 9; break;
            case 12: t = 10; break;
            case 13: t = 12; break;
            case 14: t = 13; break;
            default: break;
        }
    }
    // Below build 68 this and the next step cancel out for numbers from 7 up, while 4 to 6 end one
    // lower.
    if (b < 68 && t > 3) --t;
    if (b < 71 && t > 5) ++t;
    if (b < 82 && t > 9) ++t;
    plantType = t;
}

// ---- The simulation section ----

int ReadSimulation(XmlNode section, TFileProps& props, model::TQXsim& sim, const rtl::FormatSettings& fs) {
    const XmlNode properties = Child(section, "Properties");
    // Without properties there is no version to read by, so this returns before sim is touched.
    if (properties == nullptr) return 3;
    std::string name;
    ReadFileProps(properties, props, name);
    // The properties must be read before this, as the build number comes from the version text
    // they store in props.
    const ReadContext ctx{fs, BuildOf(props)};
    ReadOptionsDatesClimate(section, sim, ctx);
    ReadPaddockSwitches(section, sim);
    ReadAnimalSystems(section, sim);
    ReadHerd(section, sim, ctx);
    ReadCuttingGrazingCrops(section, props, sim, ctx);
    ReadSupplementsAndFeeding(section, sim, ctx);
    ReadSchedulesAndFire(section, sim, ctx);
    ReadChecked(Child(section, "NuRemoved"), kNuRemoved, sim.FNuRemoved, fs);
    return 0;
}

}  // namespace app
