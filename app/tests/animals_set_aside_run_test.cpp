// Animal systems a file switches on that its management sets aside: the command line tells them as
// each file starts and again after the summary, the file's note and the workbook's Info sheet say
// them, and no animal sheet shows a system the run did not run; where nothing is set aside, nothing
// is said and every system has its sheets. The trading steers of the test farms come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_view_cli.h"
#include "app/excel_export.h"
#include "app/tests/batch_model_test_support.h"
#include "platform/os/testing/temp_folder.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::CellText;
using testing::FindSheet;
using testing::ReadBook;
using testing::ReadFileText;
using testing::SheetNames;
using testing::TBookCells;
using testing::TSheetCells;
using V = std::vector<std::string>;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("the farm lacks " + from);
    return text.replace(at, from.size(), to);
}

std::string Source(const std::string& path) {
    return ReadFileText(fs::path(ZELTO_SOURCE_DIR) / path);
}

// The sheep example over its first year: 120 ewes in animal system 1, set stocked.
std::string Ewes() {
    return Replaced(Source("examples/sheep_set_stocked.ztsx"), "<dt_End>31/12/1992", "<dt_End>31/12/1988");
}

// The ewes in two systems of 60, dams whose young are not kept (a stock option that keeps every
// system switched on), grazed by the single-paddock rule given.
std::string TwoSystemsOfDams(const std::string& rule) {
    std::string t = Replaced(Ewes(), "<ManOption_stock1>0<", "<ManOption_stock1>3<");
    t = Replaced(t, "<NoAnimals1>120;", "<NoAnimals1>60;60;");
    t = Replaced(t, "<ImplementAnimalSysNo1>TRUE;FALSE;", "<ImplementAnimalSysNo1>TRUE;TRUE;");
    return Replaced(t, "<SP_GrazeOption>0</SP_GrazeOption>", rule);
}

std::string Rule(int option) {
    return "<SP_GrazeOption>" + std::to_string(option) + "</SP_GrazeOption>";
}

struct Case {
    const char* what;
    std::string text;
    // Parts of what the file's note says ({} when nothing is set aside).
    V said;
    // The animal sheets its workbook holds; status "Simulation error" when it is refused.
    V animalSheets;
    std::string status = kStatusDone;
};

const V kSystem1 = {"Animal 1, data", "Animal 1, summary"};
const V kDamsSetAside = {
    "animal system 2 and the herd option, dams whose young are not kept "
    "(QXsim/ManOption_stock1/ManOption_stock1 is 3), set aside: single-paddock ",
    " runs animal system 1 alone, at a fixed weight and with no herd events"};

// The dams' parts with the rule's between them.
V With(V said, const std::string& rule) {
    said.insert(said.begin() + 1, rule);
    return said;
}

std::vector<Case> Cases() {
    return {
        {"cutting",
         Replaced(Ewes(), "<ManOption>1<", "<ManOption>0<"),
         {"animal system 1 set aside: cutting (QXsim/Management/ManOption is 0) runs no animals"},
         {}},
        {"a crop",
         Replaced(Ewes(), "<ManOption>1<", "<ManOption>3<"),
         {"animal system 1 set aside: a crop on the single paddock (QXsim/Management/ManOption is 3) runs no "
          "animals"},
         {}},
        // A file cannot lay the cells out, so their run is refused; what they set aside is still told.
        {"cells",
         Replaced(Ewes(), "<ManOption>1<", "<ManOption>4<"),
         {"animal system 1 set aside: cells (QXsim/Management/ManOption is 4) run no animals"},
         {},
         kStatusSimulationError},
        // Set stocking grazes both systems, destocking or not: only the herd's events stop, and
        // both keep their sheets.
        {"set stocking with destocking",
         Replaced(TwoSystemsOfDams(Rule(0)), "<IncludeDeStock>FALSE", "<IncludeDeStock>TRUE"),
         {"the herd option, dams whose young are not kept (QXsim/ManOption_stock1/ManOption_stock1 is 3), "
          "set "
          "aside: single-paddock set stocking with destocking (QXsim/Management/ManOption is 1, "
          "QXsim/SPgrazeParams/SP_GrazeOption is 0 and QXsim/SPgrazeParams/SP_GrazeParams_SS/IncludeDeStock "
          "is TRUE) holds no herd events"},
         {"All animals", "Animal, summary", "Animal 1, data", "Animal 1, summary", "Animal 2, data",
          "Animal 2, summary"}},
        {"variable set stocking", TwoSystemsOfDams(Rule(1)),
         With(kDamsSetAside,
              "variable set stocking (QXsim/Management/ManOption is 1 and "
              "QXsim/SPgrazeParams/SP_GrazeOption is 1)"),
         kSystem1},
        {"rotation by pasture mass", TwoSystemsOfDams(Rule(2)),
         With(kDamsSetAside,
              "rotation by pasture mass (QXsim/Management/ManOption is 1 and "
              "QXsim/SPgrazeParams/SP_GrazeOption is 2)"),
         kSystem1},
        {"rotation by time", TwoSystemsOfDams(Rule(3)),
         With(kDamsSetAside,
              "rotation by time (QXsim/Management/ManOption is 1 and "
              "QXsim/SPgrazeParams/SP_GrazeOption is 3)"),
         kSystem1},
        {"rotation by mass and days", TwoSystemsOfDams(Rule(4)),
         With(kDamsSetAside,
              "rotation by mass and days (QXsim/Management/ManOption is 1 and "
              "QXsim/SPgrazeParams/SP_GrazeOption is 4)"),
         kSystem1},
        {"grazing on listed dates", TwoSystemsOfDams(Rule(5)),
         With(kDamsSetAside,
              "grazing on listed dates (QXsim/Management/ManOption is 1 and "
              "QXsim/SPgrazeParams/SP_GrazeOption is 5)"),
         kSystem1},
        {"mature stock drops a second system",
         Replaced(Replaced(Ewes(), "<NoAnimals1>120;", "<NoAnimals1>60;60;"),
                  "<ImplementAnimalSysNo1>TRUE;FALSE;", "<ImplementAnimalSysNo1>TRUE;TRUE;"),
         {"animal system 2 set aside: mature stock (QXsim/ManOption_stock1/ManOption_stock1 is 0) runs "
          "animal "
          "system 1 alone"},
         kSystem1},
        {"set stocking without destocking",
         TwoSystemsOfDams(Rule(0)),
         {},
         {"All animals", "Animal, summary", "Animal 1, data", "Animal 1, summary", "Animal 2, data",
          "Animal 2, summary"}},
        {"the rotation's breeding flock",
         Source("app/tests/data/farms/sheep_breeding_rotation.ztsx"),
         {},
         {"Animal 3, data", "Animal 3, summary", "Animal 4, data", "Animal 4, summary"}},
        {"trading steers set stocked",
         Source("app/tests/data/farms/cattle_trading_set_stocked.ztsx"),
         {},
         {"Animal 2, data", "Animal 2, summary"}},
    };
}

class AnimalsSetAside : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "out");
        fs::create_directories(dir / "user");
        fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
    }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }

    os::testing::TTempFolder folder{"zelto_set_aside"};
    const fs::path dir = folder.Path();
};

V AnimalSheets(const TBookCells& book) {
    V names;
    for (const std::string& n : SheetNames(book))
        if (n.rfind("Animal", 0) == 0 || n == "All animals") names.push_back(n);
    return names;
}

// The texts of the Info sheet's first column.
V InfoTexts(const TBookCells& book) {
    V texts;
    const TSheetCells* info = FindSheet(book, "Info");
    if (info == nullptr) return texts;
    for (int r = 0; r < info->cells.Rows(); ++r)
        if (const auto* t = std::get_if<std::string>(&info->cells.At(r, 0))) texts.push_back(*t);
    return texts;
}

bool Contains(const V& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Each file in a batch of its own, as the window or the command line runs it: the line as its run
// starts, its note, its Info sheet and its animal sheets.
TEST_F(AnimalsSetAside, EachOptionTellsWhatItSetsAsideAndNoSheetShowsIt) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        const std::string file = Write("farm.ztsx", c.text);
        testing::TOneFileBatch batch(dir / "user", dir / "out");
        batch.Run(file);
        ASSERT_EQ(c.status, batch.Session().Status(1)) << batch.Log();
        const std::string note = batch.Session().Note(1);
        const std::string told = batch.Model().SetAsideNote();
        const std::string log = batch.Log();
        if (c.said.empty()) {
            EXPECT_EQ("", told);
            EXPECT_EQ("", note);
            EXPECT_EQ(std::string::npos, log.find("set aside")) << log;
        } else {
            std::size_t from = 0;
            for (const std::string& part : c.said) {
                const std::size_t at = told.find(part, from);
                EXPECT_NE(std::string::npos, at) << "it lacks \"" << part << "\": " << told;
                from = at == std::string::npos ? from : at + part.size();
            }
            EXPECT_NE(std::string::npos, note.find(told)) << note;
            // Told as the file starts, before its first day, on the line after its dates.
            const std::size_t dates = log.find("File 1 of 1: 1 Jan 19");
            ASSERT_NE(std::string::npos, dates) << log;
            const std::size_t line = log.find('\n', dates) + 1;
            const std::string shown = "File 1 of 1: " + told + "\n";
            EXPECT_EQ(shown, log.substr(line, shown.size())) << log;
            EXPECT_LT(line,
                      log.find(c.status == kStatusDone ? "Exporting to:" : "File 1 of 1: Simulation error"));
        }
        if (c.status != kStatusDone) continue;
        const TBookCells book = ReadBook(dir / "out" / "farm.xlsx");
        EXPECT_EQ(c.animalSheets, AnimalSheets(book));
        const V info = InfoTexts(book);
        if (c.said.empty()) {
            for (const std::string& t : info) EXPECT_EQ(std::string::npos, t.find("set aside")) << t;
        } else {
            std::string row = told;
            row[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(row[0])));
            EXPECT_TRUE(Contains(info, row)) << "the Info sheet lacks " << row;
            // Only systems set aside lose their sheets, and only then does Info say so.
            EXPECT_EQ(told.rfind("the herd option", 0) != 0, Contains(info, kSetAsideNoSheets));
        }
        // The workbook holds every sheet, block and statistic the run's systems call for.
        std::string checked;
        EXPECT_TRUE(testing::CheckWorkbook(dir / "out" / "farm.xlsx", batch.Model().Sim(),
                                           batch.Session().Choices, dir, checked))
            << checked;
    }
}

// The program as a user starts it tells the file's set-aside systems as the file starts and again
// after the summary, with its other notes.
TEST_F(AnimalsSetAside, TheCommandLineTellsThemBeforeTheRunAndAfterTheSummary) {
    const std::string file = Write("crop.ztsx", Replaced(Ewes(), "<ManOption>1<", "<ManOption>3<"));
    const std::string out = (dir / "out").string();
    const char* argv[] = {"zeltobatch", "--locale", "C", "-o", out.c_str(), file.c_str()};
    std::ostringstream printed, logged;
    EXPECT_EQ(kExitAllDone, RunHeadless(6, argv, printed, logged));
    const std::string told =
        "animal system 1 set aside: a crop on the single paddock (QXsim/Management/ManOption is 3) runs no "
        "animals";
    const std::string log = logged.str();
    EXPECT_NE(std::string::npos,
              log.find("File 1 of 1: 1 Jan 1988 to 31 Dec 1988\nFile 1 of 1: " + told + "\nExporting to:"))
        << log;
    EXPECT_NE(std::string::npos, log.find("\nFile 1 (" + file + "): " + told + "\n")) << log;
    EXPECT_LT(log.find("1 file: 1 done"), log.find("\nFile 1 (")) << log;
}

// The trading steers are bought on 1 March at their purchase weight and sold on 31 October, after
// eight months: 245 days with steers, none before or after.
TEST_F(AnimalsSetAside, TheTradingSteersComeAndGo) {
    const std::string file =
        Write("steers.ztsx", Source("app/tests/data/farms/cattle_trading_set_stocked.ztsx"));
    testing::TOneFileBatch batch(dir / "user", dir / "out");
    batch.Run(file);
    ASSERT_EQ(kStatusDone, batch.Session().Status(1)) << batch.Log();
    const TBookCells book = ReadBook(dir / "out" / "steers.xlsx");
    const TSheetCells* data = FindSheet(book, "Animal 2, data");
    ASSERT_NE(nullptr, data);
    int weightCol = -1;
    for (int c = 0; c < data->cells.Cols(); ++c)
        if (CellText(data->cells.At(2, c)) == "\"Animal weight, kg\"") weightCol = c;
    ASSERT_GE(weightCol, 0);
    int days = 0, first = 0, last = 0;
    double firstWeight = 0, heaviest = 0;
    for (int r = 3; r < data->cells.Rows(); ++r) {
        const auto* w = std::get_if<double>(&data->cells.At(r, weightCol));
        if (w == nullptr || *w <= 0) continue;
        if (days++ == 0) first = r, firstWeight = *w;
        last = r;
        heaviest = std::max(heaviest, *w);
    }
    EXPECT_EQ(245, days);
    EXPECT_EQ(3 + 60, first);  // 1 March 1992, the 61st day of the leap year
    EXPECT_EQ(first + 244, last);
    EXPECT_GE(firstWeight, 200);  // grown to the purchase weight
    EXPECT_GT(heaviest, firstWeight);
}

}  // namespace
}  // namespace app
