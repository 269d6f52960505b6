#pragma once
// Field-by-field comparison of a model record with values typed independently of the model code.
//
// A table names each field as text ("H_th_w[1]", "fNuOrg_0[Fast][N]") and gives its value; a
// field list maps those names to the record's members. Typed values must match bit for bit
// (integers and Booleans exactly); values worked by hand from them are compared within a relative
// tolerance. Each difference is reported with the record and the field.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace field_table {

inline std::string Show(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g (0x%08x)", static_cast<double>(v), std::bit_cast<uint32_t>(v));
    return buf;
}

template <class T>
std::string ShowField(const T& x) {
    if constexpr (std::is_same_v<T, float>)
        return Show(x);
    else
        return std::to_string(static_cast<long long>(x));
}

// Floats must match bit for bit; integers and Booleans must hold exactly the table's value.
template <class T>
bool Matches(const T& x, float expected) {
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(expected);
    else
        return static_cast<float>(x) == expected && static_cast<T>(expected) == x;
}

template <class T>
void Put(T& x, float v) {
    x = static_cast<T>(v);
}

template <class Rec>
struct Field {
    std::string name;
    void (*put)(Rec&, float);
    bool (*matches)(const Rec&, float);
    std::string (*show)(const Rec&);
    double (*get)(const Rec&);
};

#define ZT_FIELD(Rec, label, member)                                                 \
    field_table::Field<Rec> {                                                        \
        label, [](Rec& r, float v) { field_table::Put(r.member, v); },               \
            [](const Rec& r, float v) { return field_table::Matches(r.member, v); }, \
            [](const Rec& r) { return field_table::ShowField(r.member); },           \
            [](const Rec& r) { return static_cast<double>(r.member); }               \
    }

// Expected values by field name.
using Expected = std::map<std::string, float>;

// Compares every field of `actual` named in `e` and reports each difference with `what` and the
// field. With `whole`, every field of the list must have an expected value, and the record the
// table describes is then built and compared whole, which catches a field of the record that the
// field list does not know (the record needs an equality operator).
template <class Rec>
void CompareRecord(const std::string& what, const std::vector<Field<Rec>>& fields, const Expected& e,
                   const Rec& actual, bool whole = true) {
    Rec built{};
    bool fieldDiffers = false;
    for (const Field<Rec>& f : fields) {
        auto it = e.find(f.name);
        if (it == e.end()) {
            if (whole) ADD_FAILURE() << what << ": no expected value for " << f.name;
            fieldDiffers = true;
            continue;
        }
        f.put(built, it->second);
        if (!f.matches(actual, it->second)) {
            fieldDiffers = true;
            ADD_FAILURE() << what << ": " << f.name << " expected " << Show(it->second) << ", got "
                          << f.show(actual);
        }
    }
    if constexpr (std::equality_comparable<Rec>) {
        if (whole && !fieldDiffers) {
            EXPECT_TRUE(built == actual) << what << ": the record differs in a field the table does not list";
        }
    }
}

// A value worked by hand: within `rel` of the expected value (or of 1e-30 when it is 0).
inline bool Near(double actual, double expected, double rel) {
    return std::abs(actual - expected) <= rel * std::max(std::abs(expected), 1e-30);
}

template <class Rec>
const Field<Rec>& FieldNamed(const std::vector<Field<Rec>>& fields, const std::string& name) {
    for (const Field<Rec>& f : fields)
        if (f.name == name) return f;
    ADD_FAILURE() << "no field " << name;
    static const Field<Rec> none{"", nullptr, nullptr, nullptr, [](const Rec&) { return std::nan(""); }};
    return none;
}

// Compares the fields named in `e` with the hand-worked values within `rel`.
template <class Rec>
void CompareNear(const std::string& what, const std::vector<Field<Rec>>& fields,
                 const std::map<std::string, double>& e, const Rec& actual, double rel) {
    for (const auto& [name, value] : e) {
        const double got = FieldNamed(fields, name).get(actual);
        EXPECT_TRUE(Near(got, value, rel))
            << what << ": " << name << " expected " << value << " (worked by hand), got " << got;
    }
}

// Every row names a field of the list or one of `others` (values the test checks outside the
// record), and no row comes twice; with `everyField`, every field of the list has a row.
template <class Rec>
void ExpectRowsCoverFields(const std::string& what, const std::vector<Field<Rec>>& fields,
                           const std::vector<std::string>& rows, const std::set<std::string>& others = {},
                           bool everyField = true) {
    std::map<std::string, int> seen;
    for (const std::string& r : rows) ++seen[r];
    std::set<std::string> known;
    for (const Field<Rec>& f : fields) known.insert(f.name);
    for (const auto& [name, count] : seen) {
        EXPECT_EQ(count, 1) << what << " row " << name;
        EXPECT_TRUE(known.count(name) || others.count(name)) << what << " row " << name << " names no field";
    }
    if (!everyField) return;
    for (const std::string& name : known) {
        EXPECT_TRUE(seen.count(name)) << what << " has no row " << name;
    }
}

}  // namespace field_table
