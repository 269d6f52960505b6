// Value encodings of simulation files: lists, flags, numbers in the user's format, pool tables,
// versions and plant-type renumbering, and the refusal that names the element.
#include <array>

#include "app/tests/sim_reader_test_support.h"

namespace app {
namespace {

using testing::ChildOf;
using testing::Parse;
using testing::Root;

// Tests that need another user's format copy this and change the copy. It reads '.' as the decimal
// separator and dates day first.
const rtl::FormatSettings kFs = rtl::FormatSettings::Invariant();

TEST(SimListRule, TableOfListTexts) {
    struct Case {
        const char* text;
        std::array<int, 5> expected;  // starting from 9;9;9;9;9
    };
    const Case cases[] = {
        {"1;2;3", {1, 2, 9, 9, 9}},         // a last value without ';' is not read
        {"1;;2;", {1, 2, 9, 9, 9}},         // empty items are skipped
        {";1; ;2;", {1, 2, 9, 9, 9}},       // leading separators and blanks are skipped
        {"1;2;3;4;5;6;", {1, 2, 3, 4, 5}},  // surplus values are ignored
        {"", {9, 9, 9, 9, 9}},
        {";", {9, 9, 9, 9, 9}},
        {"7", {9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        auto doc = Parse(std::string("<r><L>") + c.text + "</L></r>");
        // A fresh array of nines for each text, so a slot that still holds 9 was never written:
        // "1;;2;" fills slots 0 and 1 and leaves three nines.
        std::array<int, 5> v{9, 9, 9, 9, 9};
        ReadXmlIntegerArray(Root(doc), "L", v);
        EXPECT_EQ(v, c.expected) << '"' << c.text << '"';
    }
}

TEST(SimBoolean, OnlyTrueInAnyCaseIsTrue) {
    for (const char* t : {"TRUE", "true", "True", "tRuE"}) EXPECT_TRUE(XmlBoolean(t)) << t;
    // The whole text has to match: one blank before or after TRUE already makes it false, as
    // nothing is trimmed.
    for (const char* t : {"", "1", "yes", "T", " TRUE", "TRUE ", "TRUEX"}) EXPECT_FALSE(XmlBoolean(t)) << t;
    auto doc = Parse("<r><B>TRUE;false;TRUE;</B><Flag>yes</Flag></r>");
    // The first three entries start as the opposite of what the list holds, so each must really be
    // written. The fourth has no item in the list and keeps its true.
    std::array<bool, 4> b{false, true, false, true};
    ReadXmlBooleanArray(Root(doc), "B", b);
    EXPECT_EQ(b, (std::array<bool, 4>{true, false, true, true}));
    // Starts true, so an unrecognised word is shown to store false, not to leave the target alone.
    bool flag = true;
    ReadXmlBoolean(Root(doc), "Flag", flag);
    EXPECT_FALSE(flag);
}

TEST(SimValues, AbsentOrMiscasedElementKeepsTheTarget) {
    auto doc = Parse("<r><dt_start>5</dt_start></r>");
    int i = 42;
    ReadXmlInteger(Root(doc), "dt_Start", i);
    // A null parent counts as an absent element: no error, and the target keeps its value.
    ReadXmlInteger(nullptr, "dt_start", i);
    EXPECT_EQ(i, 42);
}

TEST(SimValues, NumbersFollowTheUsersDecimalSeparator) {
    rtl::FormatSettings comma = kFs;
    comma.DecimalSeparator = ',';
    // With '.' no longer the decimal separator, "2.5" below must be refused, not read as 2.5 or
    // 25.
    comma.ThousandSeparator = '.';
    auto doc = Parse("<r><a>2,5</a><L>1,5;2,25;</L><b>2.5</b></r>");
    float a = 0;
    ReadXmlSingle(Root(doc), "a", a, comma);
    EXPECT_FLOAT_EQ(a, 2.5f);
    std::array<float, 3> l{0, 0, 7};
    ReadXmlSingleArray(Root(doc), "L", l, comma);
    EXPECT_EQ(l, (std::array<float, 3>{1.5f, 2.25f, 7}));
    float b = 0;
    EXPECT_THROW(ReadXmlSingle(Root(doc), "b", b, comma), ESimFileError);
}

TEST(SimValues, ConversionFailureNamesTheElementPath) {
    auto doc =
        Parse("<Sim><QXsim><Dates><dt_Start>32/13/2010</dt_Start></Dates><N></N><L>1;x;3;</L></QXsim></Sim>");
    const XmlNode qx = ChildOf(Root(doc), "QXsim");
    double d = 0;
    // Caught by hand because the path and the reason are both checked. The path leaves out the
    // root element, Sim, and starts at QXsim.
    try {
        ReadXmlDate(ChildOf(qx, "Dates"), "dt_Start", d, kFs);
        FAIL() << "no error";
    } catch (const ESimFileError& e) {
        EXPECT_EQ(e.Path(), "QXsim/Dates/dt_Start");
        EXPECT_EQ(e.Reason(), "'32/13/2010' is not a valid date");
    }
    int n = 3;
    // An element that is present but empty is an error for a single number, unlike an absent one
    // or an empty list, and the target is left as it was.
    try {
        ReadXmlInteger(qx, "N", n);
        FAIL() << "no error";
    } catch (const ESimFileError& e) {
        EXPECT_EQ(e.Path(), "QXsim/N");
        EXPECT_EQ(e.Reason(), "'' is not a valid integer value");
    }
    EXPECT_EQ(n, 3);
    std::array<int, 3> l{0, 0, 0};
    EXPECT_THROW(ReadXmlIntegerArray(qx, "L", l), ESimFileError);
}

TEST(SimValues, DatesInTheUsersShortFormat) {
    rtl::FormatSettings us = kFs;
    us.ShortDateFormat = "mm/dd/yyyy";
    auto doc = Parse("<r><d>02/01/2018</d></r>");
    double d = 0;
    ReadXmlDate(Root(doc), "d", d, us);
    // Dates are day counts from 30 December 1899. The same text read day first below comes out 30
    // days earlier.
    EXPECT_EQ(d, 43132.0);  // 1 February 2018
    ReadXmlDate(Root(doc), "d", d, kFs);
    EXPECT_EQ(d, 43102.0);  // 2 January 2018
}

TEST(SimPools, PresentTableStartsFromZeroAbsentKeepsAll) {
    model::TOMPoolElArrayS pools{};
    for (auto& row : pools) row.fill(9);
    auto doc = Parse("<r><T><PoolFast><el>1;2;3;4;5;</el></PoolFast></T></r>");
    // Has to come before the read of T, which overwrites the nines that show an absent table
    // changes nothing.
    ReadXmlPools(Root(doc), "Other", pools, kFs);
    EXPECT_EQ(pools[model::Slow][model::elK], 9);
    ReadXmlPools(Root(doc), "T", pools, kFs);
    EXPECT_EQ(pools[model::Fast][model::elC], 1);
    EXPECT_EQ(pools[model::Fast][model::elK], 5);
    // The table names only PoolFast, so the other two rows must have gone from 9 to 0.
    for (int p : {model::Slow, model::Inert})
        for (int e = model::elC; e <= model::elK; ++e) EXPECT_EQ(pools[p][e], 0) << p << ' ' << e;
}

TEST(SimVersion, ParseAndBuild) {
    struct Case {
        const char* text;
        bool ok;
        int build;
    };
    for (const Case c : {Case{"5.8.2.145", true, 145}, Case{"5.8.2.136", true, 136}, Case{"5.8.2", false, 0},
                         Case{"5.8.2.x", false, 0}, Case{"", false, 0}, Case{"a.8.2.145", false, 0}}) {
        // Starting from -1 shows that a failed parse writes zeros to all four: for "a.8.2.145"
        // even the readable 145 is dropped.
        int ma = -1, mi = -1, re = -1, b = -1;
        EXPECT_EQ(ParseVersionString(c.text, ma, mi, re, b), c.ok) << c.text;
        EXPECT_EQ(b, c.build) << c.text;
        if (!c.ok) {
            EXPECT_EQ(ma + mi + re, 0) << c.text;
        }
        EXPECT_EQ(BuildOf(TFileProps{"", c.text, "", ""}), c.build);
    }
    int ma, mi, re, b;
    // The four numbers have no initial value, so a failed parse must end the test before they are
    // read.
    ASSERT_TRUE(ParseVersionString("5.8.2.145", ma, mi, re, b));
    EXPECT_EQ(ma, 5);
    EXPECT_EQ(mi, 8);
    EXPECT_EQ(re, 2);
}

TEST(SimPlantType, RenumberingByBuild) {
    // Type, then the result at builds 40, 60, 70, 80, 82.
    const int table[][6] = {
        {4, 3, 3, 4, 4, 4},      {6, 5, 5, 7, 6, 6},       {7, 5, 7, 8, 7, 7},
        {10, 7, 11, 12, 11, 10}, {12, 11, 13, 14, 13, 12}, {14, 14, 15, 16, 15, 14},
        {16, 5, 17, 18, 17, 16}, {0, 0, 0, 0, 0, 0},       {3, 3, 3, 3, 3, 3},
    };
    const char* versions[] = {"5.0.0.40", "5.0.0.60", "5.0.0.70", "5.0.0.80", "5.0.0.82"};
    for (const auto& row : table)
        for (int v = 0; v < 5; ++v) {
            // The conversion changes its argument in place, so each version starts again from the
            // type in column 0. Type 10, for example, becomes 7 at build 40, 12 at build 70 and
            // stays 10 at build 82.
            int t = row[0];
            ConvertPlantType(t, versions[v]);
            EXPECT_EQ(t, row[v + 1]) << "type " << row[0] << " version " << versions[v];
        }
    // "5.8.2" keeps its last number as the build: every step applies.
    int t = 7;
    // The build is 2, so type 7 becomes 5 as in the build 40 column, although ParseVersionString
    // refuses this same text.
    ConvertPlantType(t, "5.8.2");
    EXPECT_EQ(t, 5);
    t = 7;
    // A last part that is no number raises the plain conversion error, which is not the
    // ESimFileError that names an element.
    EXPECT_THROW(ConvertPlantType(t, "5.8.2.x"), rtl::EConvertError);
}

}  // namespace
}  // namespace app
