#pragma once
// Shared machinery of the simulation-file readers: finding children, element paths, refusals, and
// the element tables that map an element name onto a field of a model record.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/sim_reader.h"

namespace app::simfile {

// The first child of that exact name, or null (also for a null parent).
XmlNode Child(XmlNode parent, std::string_view name);
std::string Text(XmlNode n);
// "QXsim/Dates/dt_Start": names from below the document element down to the node.
std::string PathOf(XmlNode n);
// The path of a child that need not exist (the parent's path and the name).
std::string PathOf(XmlNode parent, std::string_view name);
[[noreturn]] void Refuse(const std::string& path, const std::string& reason);
// Refuses a value outside lo..hi.
void CheckRange(XmlNode parent, std::string_view name, long long value, long long lo, long long hi);
// Refuses a number of animals below 0 or above the most a system may hold.
inline constexpr int kMostAnimals = 1000000;
void CheckAnimalNumber(XmlNode parent, std::string_view name, int value);

// What every table read needs besides the node: the user's settings and the build number that
// opens the table's gates.
struct ReadContext {
    const rtl::FormatSettings& fs;
    int build = 0;
};

template <class A>
std::span<typename std::remove_reference_t<decltype(*std::declval<A&>().begin())>> Span(A& a) {
    return {a.begin(), static_cast<std::size_t>(A::count)};
}

// The values an element may hold, both ends included; a number outside, or one that is not
// finite, is refused at load naming the element and the domain.
struct Domain {
    double lo, hi;
    // A value above 0 is at least this (0: any): a divisor's sliver above 0 would overflow.
    double leastPositive = 0;
};
// Whether value lies in d. single: the value was read as a Single, and an end written as the file
// writes it (1e-06, 0.9) is the Single nearest that end.
bool InDomain(double value, Domain d, bool single);
void CheckDomain(XmlNode parent, std::string_view name, double value, Domain d, bool single = false);
inline void CheckValues(XmlNode p, std::string_view n, float v, Domain d) {
    CheckDomain(p, n, v, d, true);
}
inline void CheckValues(XmlNode p, std::string_view n, int v, Domain d) {
    CheckDomain(p, n, v, d);
}
inline void CheckValues(XmlNode p, std::string_view n, std::uint16_t v, Domain d) {
    CheckDomain(p, n, v, d);
}
template <class T, int L, int H>
void CheckValues(XmlNode p, std::string_view n, const model::RArray<T, L, H>& a, Domain d) {
    for (const auto& v : a) CheckValues(p, n, v, d);
}
// Reads a number and holds it to its domain when the element is there.
template <class T>
void ReadChecked(XmlNode p, std::string_view n, T& target, Domain d, const rtl::FormatSettings& fs) {
    if constexpr (std::is_same_v<T, float>)
        ReadXmlSingle(p, n, target, fs);
    else
        ReadXmlInteger(p, n, target);
    if (Child(p, n) != nullptr) CheckValues(p, n, target, d);
}

// The common domains. A ceiling where no natural one exists lies far above any real farm's value
// and far below where the model's sums leave the floating-point range.
inline constexpr Domain kFraction{0, 1};
inline constexpr Domain kAnimalNumber{0, kMostAnimals};
// Days and months of dates the model builds (a day past its month's end is the model's to refuse).
inline constexpr Domain kDayOfMonth{1, 31};
inline constexpr Domain kMonth{1, 12};
inline constexpr Domain kHour{0, 24};
inline constexpr Domain kDayCount{0, 36600};  // days: up to a hundred years
inline constexpr Domain kYear{0, 9999};
inline constexpr Domain kCelsius{-100, 100};
inline constexpr Domain kLatitude{-90, 90};
// A divisor, a yield or a scale of the model: above 0, and far enough above it that its inverse
// stays in range.
inline constexpr Domain kPositive{1e-6, 1e6};
inline constexpr Domain kPositiveFraction{1e-6, 1};
// Nutrient per unit carbon of organic matter, litter or dung: no more nutrient than carbon.
inline constexpr Domain kNutrientToCarbon{0, 1};
// "" when litter or dung of N per unit C `ratio` decays in a soil of microbial N per C bmN and
// largest yield Ymax (named yieldName) without taking mineral N; else why it does not, each of
// the two followed by where it is (" (element ...)", or "").
std::string DecayRatioProblem(float ratio, float bmN, const std::string& bmWhere, float Ymax,
                              const std::string& yieldName, const std::string& yieldWhere);
// Nutrient per unit carbon of organic matter or microbes: none, or at least a thousandth (a C:N of
// 1000, beyond any wood's); a ratio just above 0 makes a quality or a C:N that divides by it
// overflow.
inline constexpr double kLeastNutrientRatio = 1e-3;
// Amounts, rates and coefficients that cannot be negative.
inline constexpr Domain kAmount{0, 1e6};
// A pool's decay rate a day at its reference conditions: the share of the pool a day takes, no more
// than all of it.
inline constexpr Domain kRate{0, 1};
// Shapes of a response: bounds where a run at either end still completes.
inline constexpr Domain kShape{-100, 100};
// The power of a curve that starts at 0: a negative one is infinite there.
inline constexpr Domain kExponent{0, 20};

// One element of a table: its name, the build from which it is read, its domain (numbers only)
// and how it reads into R.
template <class R>
struct Field {
    const char* name;
    int minBuild;
    std::function<void(XmlNode parent, const char* name, R& rec, const ReadContext& ctx)> read;
    bool numeric = false;
    Domain domain{0, 0};
    // The value as a file holds it (a list with each value followed by ';').
    std::function<std::string(const R& rec)> text;
    // Whole numbers only.
    bool whole = false;
};

template <class T>
struct IsWhole : std::is_integral<T> {};
template <class T, int L, int H>
struct IsWhole<model::RArray<T, L, H>> : std::is_integral<T> {};

inline std::string ValueText(float v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.9g", static_cast<double>(v));
    return t;
}
inline std::string ValueText(int v) {
    return std::to_string(v);
}
inline std::string ValueText(std::uint16_t v) {
    return std::to_string(v);
}
inline std::string ValueText(bool v) {
    return v ? "TRUE" : "FALSE";
}
// "name value (element path)": a value of parent's child named in a refusal beside another's.
inline std::string NamedValue(XmlNode parent, const char* name, float value) {
    return std::string(name) + " " + ValueText(value) + " (element " + PathOf(parent, name) + ")";
}
template <class T, int L, int H>
std::string ValueText(const model::RArray<T, L, H>& a) {
    std::string s;
    for (const auto& v : a) s += ValueText(v) + ";";
    return s;
}
// The pool table is markup: one "el" list a pool.
inline std::string ValueText(const model::TOMPoolElArrayS& pools) {
    return "<PoolFast><el>" + ValueText(pools[model::Fast]) + "</el></PoolFast><PoolSlow><el>" +
           ValueText(pools[model::Slow]) + "</el></PoolSlow><PoolInert><el>" +
           ValueText(pools[model::Inert]) + "</el></PoolInert>";
}

inline void ReadValue(XmlNode p, const char* n, float& t, const ReadContext& c) {
    ReadXmlSingle(p, n, t, c.fs);
}
inline void ReadValue(XmlNode p, const char* n, int& t, const ReadContext&) {
    ReadXmlInteger(p, n, t);
}
inline void ReadValue(XmlNode p, const char* n, bool& t, const ReadContext&) {
    ReadXmlBoolean(p, n, t);
}
inline void ReadValue(XmlNode p, const char* n, std::string& t, const ReadContext&) {
    ReadXmlString(p, n, t);
}
// 16-bit fields: the current value is the default, the low 16 bits of the value read are kept.
inline void ReadValue(XmlNode p, const char* n, std::uint16_t& t, const ReadContext&) {
    int v = t;
    ReadXmlInteger(p, n, v);
    t = static_cast<std::uint16_t>(static_cast<unsigned>(v) & 0xFFFFu);
}
template <int L, int H>
void ReadValue(XmlNode p, const char* n, model::RArray<float, L, H>& t, const ReadContext& c) {
    ReadXmlSingleArray(p, n, Span(t), c.fs);
}
template <int L, int H>
void ReadValue(XmlNode p, const char* n, model::RArray<int, L, H>& t, const ReadContext&) {
    ReadXmlIntegerArray(p, n, Span(t));
}
template <int L, int H>
void ReadValue(XmlNode p, const char* n, model::RArray<bool, L, H>& t, const ReadContext&) {
    ReadXmlBooleanArray(p, n, Span(t));
}
inline void ReadValue(XmlNode p, const char* n, model::TOMPoolElArrayS& t, const ReadContext& c) {
    ReadXmlPools(p, n, t, c.fs);
}

// F("lam_al", &TPleaf_Params::lam_al, kAmount): the element named as its field, held to its
// domain; minBuild gates it.
template <class R, class T>
Field<R> F(const char* name, T R::*member, Domain d, int minBuild = 0) {
    return {name,
            minBuild,
            [member, d](XmlNode p, const char* n, R& rec, const ReadContext& c) {
                if constexpr (std::is_same_v<T, std::uint16_t>) {
                    // Held to the domain as written, before only its low 16 bits are kept.
                    int v = rec.*member;
                    ReadValue(p, n, v, c);
                    if (Child(p, n) != nullptr) CheckValues(p, n, v, d);
                    rec.*member = static_cast<std::uint16_t>(static_cast<unsigned>(v) & 0xFFFFu);
                } else {
                    ReadValue(p, n, rec.*member, c);
                    if (Child(p, n) != nullptr) CheckValues(p, n, rec.*member, d);
                }
            },
            true,
            d,
            [member](const R& rec) { return ValueText(rec.*member); },
            IsWhole<T>::value};
}
// A switch or a text: no domain.
template <class R, class T>
Field<R> F(const char* name, T R::*member, int minBuild = 0) {
    static_assert(
        std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, model::TPdkArrayB>,
        "a number needs its domain");
    Field<R> f{
        name,
        minBuild,
        [member](XmlNode p, const char* n, R& rec, const ReadContext& c) { ReadValue(p, n, rec.*member, c); },
        false,
        Domain{0, 0},
        {}};
    if constexpr (std::is_same_v<T, bool>) f.text = [member](const R& rec) { return ValueText(rec.*member); };
    return f;
}

// The numeric elements of the readers' tables, for checks that walk every element: where the
// element lies ("QXsim/Fertilizer#/Amount", '#' standing for a number), and its domain.
struct NumericElement {
    std::string path;
    Domain domain;
    bool whole = false;
};
std::vector<NumericElement> NumericElements();

// An element its reader reads by its own code rather than through a table: where it lies, its
// name and its domain, which the reader checks and NumericElements lists from this one entry.
struct Element {
    const char* where;
    const char* name;
    Domain domain;
    bool whole = true;
};
inline void Append(std::vector<NumericElement>& out, const Element& e) {
    out.push_back({std::string(e.where) + "/" + e.name, e.domain, e.whole});
}
inline void Append(std::vector<NumericElement>& out, std::initializer_list<Element> es) {
    for (const Element& e : es) Append(out, e);
}
// Refuses a whole number outside the element's domain; name: the element's name where a
// number stands in it.
inline void CheckRange(XmlNode parent, const Element& e, long long value, std::string_view name = {}) {
    CheckRange(parent, name.empty() ? std::string_view(e.name) : name, value,
               static_cast<long long>(e.domain.lo), static_cast<long long>(e.domain.hi));
}
template <class T>
void ReadChecked(XmlNode p, const Element& e, T& target, const rtl::FormatSettings& fs) {
    ReadChecked(p, e.name, target, e.domain, fs);
}
// The least whole number a file holds: a count of dated entries below 1 gives no entries, an
// animal type below 0 reads as a set of the file's own.
inline constexpr double kLeastInt = -2147483648.0;
// A count of dated entries, up to the list's capacity.
int ReadDateCount(XmlNode parent, const Element& e, int current);
template <class R>
void AppendElements(std::vector<NumericElement>& out, const std::string& where,
                    const std::vector<Field<R>>& t) {
    for (const auto& f : t)
        if (f.numeric) out.push_back({where + "/" + f.name, f.domain, f.whole});
}
// The tables of the embedded parameter sets.
const std::vector<Field<model::TPleaf_Params>>& LeafParamsTable();
const std::vector<Field<model::TPlantParams>>& PlantParamsTable();
const std::vector<Field<model::TSoilParams>>& SoilParamsTable();
const std::vector<Field<model::TWaterParams>>& WaterParamsTable();
const std::vector<Field<model::TNuParams>>& NutrientParamsTable();
const std::vector<Field<model::TAnimalParams>>& AnimalParamsTable();
// The domain an animal set's parameter is held to in a set of that kind (CoreAnimalType; 0 runs as
// sheep): the kind's own where the kinds differ, else the table's.
Domain AnimalParamDomain(std::string_view name, int core);
void AppendOptionsAndManagement(std::vector<NumericElement>& out);
void AppendPaddockAndSets(std::vector<NumericElement>& out);
void AppendAnimals(std::vector<NumericElement>& out);
void AppendSchedules(std::vector<NumericElement>& out);

// A day of the month past its month's end in a common year (the model builds the date in any
// year) is refused, naming the day, or the month where the parent holds only the month.
void CheckDayOfMonth(XmlNode parent, std::string_view dayName, int day, std::string_view monthName,
                     int month);
// The month that goes with a day: its name with "dy" as "mn" ("dy_start", "App_dy", "Birth_dy_").
std::string MonthOf(std::string_view dayName);
inline bool IsDayOfMonth(Domain d) {
    return d.lo == kDayOfMonth.lo && d.hi == kDayOfMonth.hi;
}

// Reads every element of the table that the parent holds and whose gate is open.
template <class R>
void ReadFields(XmlNode parent, R& rec, const std::vector<Field<R>>& table, const ReadContext& ctx) {
    if (parent == nullptr) return;
    for (const auto& f : table)
        if (ctx.build >= f.minBuild) f.read(parent, f.name, rec, ctx);
    for (const auto& day : table) {
        if (!day.numeric || !IsDayOfMonth(day.domain)) continue;
        for (const auto& month : table)
            if (month.name == MonthOf(day.name) && month.text)
                CheckDayOfMonth(parent, day.name, std::stoi(day.text(rec)), month.name,
                                std::stoi(month.text(rec)));
    }
}

// The section readers, one per group of elements of the simulation section.
void ReadOptionsDatesClimate(XmlNode section, model::TQXsim& sim, const ReadContext& ctx);
void ReadPaddockSwitches(XmlNode section, model::TQXsim& sim);
void ReadAnimalSystems(XmlNode section, model::TQXsim& sim);
void ReadHerd(XmlNode section, model::TQXsim& sim, const ReadContext& ctx);
void ReadCuttingGrazingCrops(XmlNode section, const TFileProps& props, model::TQXsim& sim,
                             const ReadContext& ctx);
void ReadSupplementsAndFeeding(XmlNode section, model::TQXsim& sim, const ReadContext& ctx);
void ReadSchedulesAndFire(XmlNode section, model::TQXsim& sim, const ReadContext& ctx);

// A dated list's count, dates as day numbers and companion lists.
void ReadDateList(XmlNode parent, std::string_view name, std::span<double> target);

}  // namespace app::simfile

namespace app::simfile {

// Entry 0 of a component's names becomes the name of the set read into it.
void SetFirstName(std::vector<std::string>& names, const std::string& name);

}  // namespace app::simfile
