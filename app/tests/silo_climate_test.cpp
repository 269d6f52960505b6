/*
 * Checks how ReadSiloClimateFile turns a daily climate text into a model::TClimate, and how it
 * refuses a bad text with a reason that names the line and the field. Header, DataLine and LongRun
 * build file contents as strings; the SiloTest fixture writes them to one file in a temporary
 * folder and runs the reader on it. Tests of accepted files then look at the parameters, the date
 * range and, after SetToday, the values of single days. Tests of refused files compare the whole
 * problem text, so a change of wording in the reader has to be made here too. The last test reads
 * two thirty-year files from the test data instead of built text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/silo_climate.h"
#include "model/climate.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/dates.h"
#include "testdata/testdata.h"

using namespace app;
namespace fs = std::filesystem;

namespace {

std::string Header(const std::string& line14, const std::string& line15) {
    std::string h;
    for (int i = 1; i <= 13; ++i) h += "\"header " + std::to_string(i) + "\"\n";
    return h + line14 + "\n" + line15 + "\n" +
           "Date Day Date2 T.Max Smx T.Min Smn Rain Srn Evap Sev Radn Ssl VP Svp RHmaxT RHminT\n" +
           "(yyyymmdd) () () (oC) () (oC) () (mm) () (mm) () (MJ/m2) () (hPa) () (%) (%)\n";
}

// Takes the values as text, so a test can pass what a number could not carry, such as "30,5" or
// "-1e-300". The second and third columns stay "1" and "1-01-2000" whatever the date; files of
// several days still read well, so the day comes from the first column alone.
std::string DataLine(int y, int m, int d, const std::string& tmx, const std::string& tmn,
                     const std::string& rain, const std::string& rs, const std::string& vp) {
    // A four-digit year gives eight characters and the closing null, well within the 16.
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
    return std::string(date) + "   1 1-01-2000 " + tmx + " 0 " + tmn + " 0 " + rain + " 0 5.0 0 " + rs +
           " 0 " + vp + " 0 -99.9 -99.9\n";
}

// Consecutive days from 1 January 1901 onwards.
std::string LongRun(int days) {
    std::string s;
    for (int i = 0; i < days; ++i) {
        // Stepping the encoded date by one and decoding it again leaves month ends and leap years
        // to rtl, so the run has no gap.
        const rtl::DateParts p = rtl::DecodeDate(rtl::EncodeDate(1901, 1, 1) + i);
        s += DataLine(p.year, p.month, p.day, "20", "10", "0", "15", "12");
    }
    return s;
}

// Gives each test its own temporary folder and a single file in it, which every Read or Refusal
// overwrites.
class SiloTest : public ::testing::Test {
protected:
    int Read(const std::string& content, model::TClimate& c,
             const rtl::FormatSettings& fs = rtl::FormatSettings::Invariant()) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the reader opens it. Opening it also truncates what
        // an earlier call wrote.
        std::ofstream(file_, std::ios::binary) << content;
        return ReadSiloClimateFile(c, file_.string(), fs);
    }
    // Why the file is refused; the read must fail.
    std::string Refusal(const std::string& content, const std::string& what) {
        model::TClimate c;
        std::string problem;
        std::ofstream(file_, std::ios::binary) << content;
        // Passes the optional last argument to receive the reason, which Read leaves out. The
        // checks here don't stop the test, so the caller still gets a text to compare, and `what`
        // tells which case failed.
        EXPECT_EQ(ReadSiloClimateFile(c, file_.string(), rtl::FormatSettings::Invariant(), &problem),
                  kSiloFailed)
            << what;
        EXPECT_FLOAT_EQ(c.Params().lat, model::TClimateParams{}.lat) << what;  // untouched
        return problem;
    }
    std::string ThreeDays() {
        return DataLine(2001, 1, 1, "30.5", "15.0", "2.0", "25.3", "18.5") +
               DataLine(2001, 1, 2, "31.0", "16.0", "0.0", "20.0", "17.0") +
               DataLine(2001, 1, 3, "29.0", "14.0", "12.5", "22.0", "16.0");
    }
    // Must stay declared before file_, whose initializer calls folder_.Path(); members are
    // initialized in the order of their declaration.
    os::testing::TTempFolder folder_{"zelto-silo"};
    const fs::path file_ = folder_.Path() / "climate.txt";
};

}  // namespace

// Blanks go from both ends but not from inside, and a tab counts as text: it stays, and shields
// the blanks behind it.
TEST(TrimBlanksTest, OnlySpaces) {
    std::string s = "  \ta b \t ";
    EXPECT_TRUE(TrimBlanks(s));
    EXPECT_EQ(s, "\ta b \t");
    s = "   ";
    TrimBlanks(s);
    EXPECT_EQ(s, "");
}

TEST_F(SiloTest, HeaderValuesAndScaledFields) {
    model::TClimate c;
    const int r =
        Read(Header(" * Data Drill for Lat, Long: -27.48 151.26 (DECIMAL DEGREES)", " * Elevation:  123m ") +
                 ThreeDays(),
             c);
    // A poor summary is still a successful read: the store is filled, as the checks below show.
    EXPECT_EQ(r, kSiloPoorSummary);  // three days are no ten full years
    EXPECT_FLOAT_EQ(c.Params().lat, -27.48f);
    EXPECT_FLOAT_EQ(c.Params().elevation, 123.0f);
    EXPECT_EQ(c.Dates().dt_start, rtl::EncodeDate(2001, 1, 1));
    EXPECT_EQ(c.Dates().dt_end, rtl::EncodeDate(2001, 1, 3));
    // The getters answer for the day set here, so SetToday has to come before them.
    c.SetToday(rtl::EncodeDate(2001, 1, 1));
    EXPECT_FLOAT_EQ(c.GetTmx(), 30.5f);
    EXPECT_FLOAT_EQ(c.GetTmn(), 15.0f);
    // The file has radiation in MJ/m2 and vapour pressure in hPa, the store holds J/m2 and Pa:
    // 25.3 becomes 25.3e6, and 18.5 becomes 1850.
    EXPECT_FLOAT_EQ(c.GetRS(), 25.3e6f);
    EXPECT_FLOAT_EQ(c.GetVP(), 1850.0f);
    c.SetToday(rtl::EncodeDate(2001, 1, 3));
    EXPECT_FLOAT_EQ(c.GetRain(), 12.5f);
}

TEST_F(SiloTest, FailuresGiveOneHundredAndLeaveTheStore) {
    const std::string good14 = " * Lat, Long: -27.48 151.26 (DEGREES)", good15 = " * Elevation:  123m ";
    struct Case {
        const char* what;
        std::string content;
        std::string problem;
    };
    const Case cases[] = {
        {"northern latitude: the label is read", Header(" * Lat 27.48 151.26", good15) + ThreeDays(),
         "line 14, latitude: '*' is not a finite number"},
        {"latitude with nothing after it", Header(" * Lat: -27.48", good15) + ThreeDays(),
         "line 14, latitude: missing; expected a number"},
        {"elevation without m", Header(good14, " * Elevation:  123 ") + ThreeDays(),
         "line 15, elevation: '123'; expected whole metres followed by 'm'"},
        {"elevation with decimals", Header(good14, " * Elevation:  123.5m ") + ThreeDays(),
         "line 15, elevation: '123.5m'; expected whole metres followed by 'm'"},
        {"empty line after the data", Header(good14, good15) + ThreeDays() + "\n",
         "line 21, date: '' is not a date as yyyymmdd"},
        {"no data line", Header(good14, good15),
         "no daily data; expected lines that start with a date as yyyymmdd"},
        {"a missing last field",
         Header(good14, good15) + ThreeDays() + "20010104 4 x 30 0 15 0 1 0 5 0 20 0 17.0\n",
         "line 21, VP: missing; expected a number"},
        {"an impossible date",
         Header(good14, good15) + ThreeDays() + DataLine(2001, 2, 30, "1", "1", "1", "1", "1"),
         "line 21, date: '20010230' is not a date as yyyymmdd"},
        {"a day before the first",
         Header(good14, good15) + ThreeDays() + DataLine(2000, 12, 31, "1", "1", "1", "1", "1"),
         "line 21, date: 20001231 does not follow the day before; expected one line per day, in order"},
        {"a missing day",
         Header(good14, good15) + ThreeDays() + DataLine(2001, 1, 5, "1", "1", "1", "1", "1"),
         "line 21, date: 20010105 does not follow the day before; expected one line per day, in order"},
        {"a repeated day",
         Header(good14, good15) + ThreeDays() + DataLine(2001, 1, 3, "1", "1", "1", "1", "1"),
         "line 21, date: 20010103 does not follow the day before; expected one line per day, in order"},
        {"a day past the store", Header(good14, good15) + LongRun(54901),
         "line 54918, date: 20510424 is more than 54900 days after the first day"},
        {"a line past the length bound", Header(good14, good15) + "20010101 " + std::string(5000, '9') + "\n",
         "line 18 is longer than 4096 characters ('20010101 " + std::string(31, '9') + "...')"},
        {"a long field quoted by its start",
         Header(good14, good15) + "20010101   1 1-01-2000 " + std::string(4000, 'x') +
             " 0 1 0 1 0 1 0 1 0 1 0\n",
         "line 18, T.Max: '" + std::string(40, 'x') + "...' is not a finite number"},
        {"more lines than a header and a climate store's days",
         Header(good14, good15) + std::string(56000, '\n'),
         "more than 55900 lines; expected at most 54900 days after the header"},
        // Days before 1901 are no header: the file says so instead of having "no daily data".
        {"only days before 1901",
         Header(good14, good15) + DataLine(1900, 12, 30, "1", "1", "1", "1", "1") +
             DataLine(1900, 12, 31, "1", "1", "1", "1", "1"),
         "line 18, date: 19001230 is before 1901; expected days from 19010101 on"},
        {"days from 1900 into 1901",
         Header(good14, good15) + DataLine(1900, 12, 31, "1", "1", "1", "1", "1") +
             DataLine(1901, 1, 1, "1", "1", "1", "1", "1"),
         "line 18, date: 19001231 is before 1901; expected days from 19010101 on"},
        {"a short file", "one line\n",
         "fewer than 15 lines; expected the latitude on line 14 and the elevation on line 15"},
    };
    for (const Case& k : cases) EXPECT_EQ(k.problem, Refusal(k.content, k.what)) << k.what;
    model::TClimate c;
    // A file that can't be opened gives the same code as a malformed one, here without asking for
    // the reason.
    EXPECT_EQ(ReadSiloClimateFile(c, "/nonexistent/file.txt", rtl::FormatSettings::Invariant()), kSiloFailed);
}

// Every value has the domain a climate on Earth can have; a value outside it (a rain of 1e20 mm,
// a latitude of -1e30) would run to impossible results. The refusal names the line and field.
TEST_F(SiloTest, ValuesOutsideTheirDomainsAreRefusedNamingLineAndField) {
    const std::string good14 = " * Lat, Long: -27.48 151.26 (DEGREES)", good15 = " * Elevation:  123m ";
    const auto withDay = [&](const std::string& tmx, const std::string& tmn, const std::string& rain,
                             const std::string& rs, const std::string& vp) {
        return Header(good14, good15) + ThreeDays() + DataLine(2001, 1, 4, tmx, tmn, rain, rs, vp);
    };
    struct Case {
        const char* what;
        std::string content;
        std::string problem;
    };
    // 3.4e38 still fits a float, so a check for finite numbers alone would let it through. -1e-300
    // becomes negative zero as a float and would pass a test for less than 0, so the range has to
    // be checked before the value is narrowed.
    const Case cases[] = {
        {"rain at the top of single precision", withDay("20", "10", "3.4e38", "15", "12"),
         "line 21, Rain: 3.4e38 is outside 0 to 2000 mm"},
        {"rain of 1e20 mm", withDay("20", "10", "1e20", "15", "12"),
         "line 21, Rain: 1e20 is outside 0 to 2000 mm"},
        {"rain just past the ceiling", withDay("20", "10", "2000.1", "15", "12"),
         "line 21, Rain: 2000.1 is outside 0 to 2000 mm"},
        {"radiation past the sun's", withDay("20", "10", "0", "50.5", "12"),
         "line 21, Radn: 50.5 is outside 0 to 50 MJ/m²"},
        {"vapour pressure past saturation at 60 °C", withDay("20", "10", "0", "15", "250"),
         "line 21, VP: 250 is outside 0 to 200 hPa"},
        {"a negative rain however small", withDay("20", "10", "-1e-300", "15", "12"),
         "line 21, Rain: -1e-300 is outside 0 to 2000 mm"},
        {"latitude of -1e30", Header(" * Lat, Long: -1e30 151.26", good15) + ThreeDays(),
         "line 14, latitude: -1e30 is outside -90 to 90 degrees"},
        {"latitude past the pole", Header(" * Lat, Long: -90.5 151.26", good15) + ThreeDays(),
         "line 14, latitude: -90.5 is outside -90 to 90 degrees"},
        {"elevation above the highest mountain", Header(good14, " * Elevation:  12000m ") + ThreeDays(),
         "line 15, elevation: 12000 is outside -500 to 9000 m"},
    };
    for (const Case& k : cases) EXPECT_EQ(k.problem, Refusal(k.content, k.what)) << k.what;
    // The bounds themselves are taken.
    model::TClimate c;
    // Rain 2000, radiation 50, vapour pressure 200 and elevation 9000 equal the upper limits
    // quoted in the refusals above, so those comparisons must include the limit. The latitude of
    // -89.5 lies inside its range.
    EXPECT_EQ(Read(Header(" * Lat, Long: -89.5 151.26", " * Elevation:  9000m ") + ThreeDays() +
                       DataLine(2001, 1, 4, "60", "-90", "2000", "50", "200"),
                   c),
              kSiloPoorSummary);
    c.SetToday(rtl::EncodeDate(2001, 1, 4));
    EXPECT_FLOAT_EQ(c.GetRain(), 2000.0f);
}

TEST_F(SiloTest, DataStartsAfter19010100) {
    model::TClimate c;
    // A header line beginning with 19010100 is passed over; the first real day starts the data.
    std::string content = Header(" * Lat: -27.48 x", " * Elevation: 5m");
    content.replace(0, content.find('\n'), "19010100 is not a day");
    EXPECT_EQ(Read(content + ThreeDays(), c), kSiloPoorSummary);
    EXPECT_EQ(c.Dates().dt_start, rtl::EncodeDate(2001, 1, 1));
}

TEST_F(SiloTest, CrLfLineEndsWhereverTheyFallInTheFile) {
    // The file is read a piece at a time; a CR LF split between two pieces still ends one line.
    // Shifting the text by every offset up to a line's length puts some CR LF across each place.
    std::string days = LongRun(1200);
    // Each data line has 64 characters and a CR LF, so 1200 of them take 79200 bytes and reach
    // past the 65536 that matter below.
    std::string crlf;
    for (char ch : days) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const size_t lineLength = crlf.find('\n') + 1;
    bool split = false;
    // The lines of LongRun are equally long, so shifting the text by one character at a time moves
    // a line end over any given place within one line's length. The added 'x' only lengthen the
    // first header line.
    for (size_t shift = 0; shift <= lineLength; ++shift) {
        std::string content = std::string(shift, 'x') + Header(" * Lat: -27.48 x", " * Elevation: 5m");
        // The search goes on two characters further, behind the CR LF just written; from at + 1 it
        // would find the same LF again and never end.
        for (size_t at = content.find('\n'); at != std::string::npos; at = content.find('\n', at + 2))
            content.replace(at, 1, "\r\n");
        content += crlf;
        // True when the CR is the last byte of the first 65536 and its LF is the first byte after
        // them.
        split = split || (content.size() > 65536 && content.compare(65535, 2, "\r\n") == 0);
        model::TClimate c;
        SCOPED_TRACE(shift);
        EXPECT_EQ(Read(content, c), kSiloPoorSummary);
        EXPECT_EQ(c.Dates().dt_start, rtl::EncodeDate(1901, 1, 1));
        EXPECT_EQ(c.Dates().dt_end, rtl::EncodeDate(1901, 1, 1) + 1199);
    }
    // Fails if no shift put a CR LF across that place, so the test can't pass without having tried
    // the split.
    EXPECT_TRUE(split);
}

TEST_F(SiloTest, DecimalSeparatorOfTheUser) {
    rtl::FormatSettings comma;
    comma.DecimalSeparator = ',';
    model::TClimate c;
    // The latitude suits the comma setting, but ThreeDays writes its values with a point, such as
    // 30.5, and the file is refused.
    EXPECT_EQ(Read(Header(" * Lat: -27,48 x", " * Elevation: 5m") + ThreeDays(), c, comma), kSiloFailed);
    // Only the five values passed in use the comma. DataLine still writes 5.0 for evaporation and
    // -99.9 for the humidities, and the file is accepted, so those columns don't have to match the
    // user's separator.
    const std::string commaDays = DataLine(2001, 1, 1, "30,5", "15", "2", "25,3", "18,5");
    EXPECT_EQ(Read(Header(" * Lat: -27,48 x", " * Elevation: 5m") + commaDays, c, comma), kSiloPoorSummary);
    EXPECT_FLOAT_EQ(c.Params().lat, -27.48f);
}

// Covers the good summary, which the short built files can't reach, and so needs no temporary
// folder.
TEST(SiloRealFiles, ThirtyYearsReadWithAGoodSummary) {
    const std::string dir = testdata::ClimateDir().string() + "/";
    struct Case {
        const char* file;
        float lat, elev;
        double start, end;
    };
    const Case cases[] = {
        {"dalby.silo.txt", -27.18f, 344, rtl::EncodeDate(1971, 1, 1), rtl::EncodeDate(2000, 12, 31)},
        {"ruakura.silo.txt", -37.78f, 40, rtl::EncodeDate(1986, 1, 1), rtl::EncodeDate(2015, 12, 31)},
    };
    for (const Case& k : cases) {
        model::TClimate c;
        // Ends the test at the first file that doesn't read well, since the values below would
        // mean nothing.
        ASSERT_EQ(ReadSiloClimateFile(c, dir + k.file, rtl::FormatSettings::Invariant()), kSiloGood)
            << k.file;
        EXPECT_FLOAT_EQ(c.Params().lat, k.lat);
        EXPECT_FLOAT_EQ(c.Params().elevation, k.elev);
        EXPECT_EQ(c.Dates().dt_start, k.start);
        EXPECT_EQ(c.Dates().dt_end, k.end);
    }
    // Spot values from the files' documented extremes.
    model::TClimate dalby;
    // The result can be ignored here: the loop above has already required this file to read as
    // good.
    ReadSiloClimateFile(dalby, dir + "dalby.silo.txt", rtl::FormatSettings::Invariant());
    dalby.SetToday(rtl::EncodeDate(1981, 2, 6));
    EXPECT_FLOAT_EQ(dalby.GetRain(), 136.0f);
    dalby.SetToday(rtl::EncodeDate(1972, 12, 24));
    EXPECT_FLOAT_EQ(dalby.GetTmx(), 43.0f);
}
