// Whole batches over the real model: the example farm and its variants read, run and exported,
// and each file's status as the list shows it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/batch_session.h"
#include "app/batch_session_model.h"
#include "app/batch_view_cli.h"
#include "app/excel_export.h"
#include "app/file_utils.h"
#include "app/load_cancel.h"
#include "app/options.h"
#include "app/tests/batch_model_test_support.h"
#include "model/day_cancel.h"
#include "model/sim.h"
#include "model/storage.h"
#include "platform/office/testing/deflated_package.h"
#include "platform/office/workbook.h"
#include "platform/os/testing/bounded_child.h"
#include "platform/os/testing/current_folder.h"
#include "platform/os/testing/environment.h"
#include "platform/os/testing/process_io.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_farm.ztsx";
const fs::path kClimate = testdata::ClimateFile("ruakura.silo.txt");

using os::testing::ProcessReadBytes;
using os::testing::ThreadCpuSeconds;
using testing::ReadFileText;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    EXPECT_NE(std::string::npos, text.find(from)) << from;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The simulation with its climate read from the workbook's sheet "Site" (date, rain, minimum and
// maximum temperature, radiation, vapour pressure, wind and CO2 in columns A to H) instead of the
// SILO file it names.
std::string FromWorkbook(const std::string& sim, const std::string& silo, const std::string& book) {
    return Replace(Replace(sim, "<UseSILO>TRUE</UseSILO>", "<UseSILO>FALSE</UseSILO>"),
                   "<SILO_ClimateFileName>" + silo + "</SILO_ClimateFileName>",
                   "<Excel_ClimateFileName>" + book +
                       "</Excel_ClimateFileName><Excel_ClimateWS>Site</Excel_ClimateWS>"
                       "<col_dt>1</col_dt><col_rain>2</col_rain><col_Tmn>3</col_Tmn><col_Tmx>4</col_Tmx>"
                       "<col_RS>5</col_RS><col_VP>6</col_VP><col_WS>7</col_WS><col_CO2>8</col_CO2>");
}

// The example over one year from 1 July 2005.
std::string OneYear(const std::string& example) {
    return Replace(example, "30/06/2010", "30/06/2006");
}

// The command-line view that presses Cancel on a given day of a given file.
class CancellingView : public TCliBatchView {
public:
    using TCliBatchView::TCliBatchView;
    void SetStatusLine(const std::string& text) override {
        TCliBatchView::SetStatusLine(text);
        statusLine = text;
        if (text.rfind("Running:  ", 0) == 0) {
            day = 0;
            if (onRunning) onRunning(text.substr(10));
        }
    }
    void ProcessMessages() override {
        if (onProcessMessages) onProcessMessages();
        ++day;
        if (!cancelFile.empty() && statusLine == "Running:  " + cancelFile && day == cancelDay && cancel)
            cancel();
        TCliBatchView::ProcessMessages();
    }
    void ShowLoading(int file, int files) override {
        if (onLoading) onLoading(file);
        TCliBatchView::ShowLoading(file, files);
    }
    std::string statusLine;
    std::string cancelFile;
    int cancelDay = 0;
    int day = 0;
    // Called as a file's run starts, with what the status line names.
    std::function<void(const std::string&)> onRunning;
    // Called as Load is about to read file `file` (1-based) of those it was given.
    std::function<void(int)> onLoading;
    // Called whenever the session lets the view answer its messages.
    std::function<void()> onProcessMessages;
    std::function<void()> cancel;
};

class BatchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "out");
        fs::copy_file(kClimate, dir / "ruakura.silo.txt");
        example = ReadFileText(kExample);
        options.UserFilePath = (dir / "user").string() + "/";
        auto m = std::make_unique<TBatchModel>(options, rtl::FormatSettings::Invariant());
        model = m.get();
        session = std::make_unique<TBatchSession>(view, std::move(m), (dir / "out").string());
        session->Setup();
        session->Choices = TExportChoices{true, true, true, true, true, 1};
        view.OnCancel([this] { session->Cancel(); });
        view.cancel = [this] { session->Cancel(); };
    }

    // The test workbooks (climate.xlsx and its variants) made from a SILO file by another program.
    bool MakeClimateWorkbooks(const fs::path& silo) const {
        const std::string cmd = "/usr/bin/python3 '" + std::string(ZELTO_SOURCE_DIR) +
                                "/platform/office/tests/make_workbooks.py' '" + dir.string() + "' '" +
                                silo.string() + "' > /dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> s;
        for (int i = 1; i <= session->FileCount(); ++i) s.push_back(session->Status(i));
        return s;
    }

    os::testing::TTempFolder folder{"zelto_run"};
    const fs::path dir = folder.Path();
    std::string example;
    std::ostringstream log;
    TZTFrmOptions options{0, [](const std::string&) {}};
    CancellingView view{log};
    TBatchModel* model = nullptr;
    std::unique_ptr<TBatchSession> session;
};

using V = std::vector<std::string>;

// Every example, ours and the readers' samples, with the real climate it names.
TEST_F(BatchRunTest, EveryExampleRunsToAWorkbookTheIndependentCheckerAccepts) {
    for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
        fs::copy_file(testdata::ClimateFile(climate), dir / "out" / climate);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kExample.parent_path()))
        if (e.path().extension() == ".ztsx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 2u);
    for (const fs::path& source : files) {
        SCOPED_TRACE(source.filename().string());
        const fs::path file = dir / "out" / source.filename();
        fs::copy_file(source, file, fs::copy_options::overwrite_existing);
        std::string modelText;
        ASSERT_EQ(TLoadCode::Loaded, model->LoadSimFile(file.string(), modelText));
        const TRunOutcome outcome = model->RunSimulation([] { return false; });
        ASSERT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.message;
        ASSERT_TRUE(model->ExportResults(file.string(), session->Choices, outcome));
        const fs::path workbook = fs::path(file).replace_extension(".xlsx");
        model->SaveWorkbook(workbook.string());

        std::string checked;
        EXPECT_TRUE(testing::CheckWorkbook(workbook, model->Sim(), session->Choices, dir, checked))
            << checked;
    }
}

TEST_F(BatchRunTest, RefusedRunsEndAsSimulationErrorAndOnlyAMissingInitialisationFileSaysSo) {
    const std::string year = OneYear(example);
    // Rotational grazing over the example's one paddock.
    const std::string multi = Replace(year, "<ManOption>1</ManOption>", "<ManOption>2</ManOption>");
    session->Load({
        Write("past.ztsx", Replace(example, "30/06/2010", "01/01/2016")),
        Write("multi.ztsx", multi),
        Write("nonutrient.ztsx", Replace(year, "<IncludeNutrient>TRUE", "<IncludeNutrient>FALSE")),
        Write("noic.ztsx",
              Replace(year, "<UseUserPdkVars_IC>FALSE</UseUserPdkVars_IC>",
                      "<UseUserPdkVars_IC>TRUE</UseUserPdkVars_IC><UserPdkVars_IC_name>C:\\ic\\Spring "
                      "start.pdkx</UserPdkVars_IC_name>")),
    });
    ASSERT_EQ(V({"", "", "", ""}), Statuses()) << log.str();
    log.str("");
    session->Run();
    EXPECT_EQ(V({"Simulation error", "Simulation error", "Simulation error", "Simulation error"}),
              Statuses());
    const std::string shown = log.str();
    EXPECT_NE(std::string::npos,
              shown.find("Can't find the initialisation file: \n\r\n\rC:\\ic\\Spring start.pdkx\n"))
        << shown;
    EXPECT_EQ(shown.find("Can't"), shown.rfind("Can't")) << shown;
    EXPECT_FALSE(fs::exists(dir / "out" / "past.xlsx"));
}

TEST_F(BatchRunTest, CancelOnDay100StoresNinetyNineDaysWithoutTotals) {
    const std::string a = Write("a.ztsx", OneYear(example));
    ASSERT_EQ(TLoadCode::Loaded, [&] {
        std::string m;
        return model->LoadSimFile(a, m);
    }());
    int calls = 0;
    const TRunOutcome out = model->RunSimulation([&] { return ++calls == 100; });
    EXPECT_EQ(TRunOutcome::Cancelled, out.kind);
    EXPECT_EQ(99, out.daysStored);
    const model::TSt_data& rain = *model->Storage().St_clm[model::coRain];
    // 1 July is day 182 of 2005: days 182..280 are stored, day 281 is not, and no annual sum.
    double stored = 0;
    for (int d = 182; d <= 280; ++d) stored += rain.Getx(0, 0, 2005, d);
    EXPECT_GT(stored, 0.0);
    EXPECT_EQ(0.0f, rain.Getx(0, 0, 2005, 281));
    EXPECT_EQ(0.0f, rain.Getx(0, 0, 2005, 0));
}

TEST_F(BatchRunTest, CancelEndsTheBatchLeavingTheFileWithoutStatus) {
    const std::string a = Write("a.ztsx", OneYear(example));
    const std::string b = Write("b.ztsx", OneYear(example));
    const std::string c = Write("c.ztsx", OneYear(example));
    session->Load({a, b, c});
    view.cancelFile = b;
    view.cancelDay = 100;
    session->Run();
    EXPECT_EQ(V({"Done", "", ""}), Statuses());
    EXPECT_EQ("Cancelled", view.statusLine);
    EXPECT_TRUE(fs::exists(dir / "out" / "a.xlsx"));
    EXPECT_FALSE(fs::exists(dir / "out" / "b.xlsx"));
    EXPECT_EQ(std::string::npos, log.str().find("Running:  " + c));
}

TEST_F(BatchRunTest, UnwritableWorkbookGivesExportErrorAndTheNextFileStillRuns) {
    const std::string a = Write("blocked/a.ztsx", OneYear(example));
    const std::string b = Write("open/b.ztsx", OneYear(example));
    fs::copy_file(kClimate, dir / "blocked" / "ruakura.silo.txt");
    fs::copy_file(kClimate, dir / "open" / "ruakura.silo.txt");
    fs::create_directories(dir / "blocked" / "a.xlsx");  // where the workbook would go
    session->SetSaveToSimFileDir(true);
    session->Load({a, b});
    session->Run();
    EXPECT_EQ(V({"Export error", "Done"}), Statuses());
    EXPECT_TRUE(fs::is_regular_file(dir / "open" / "b.xlsx"));
    EXPECT_FALSE(session->Note(1).empty());
}

// A climate file of the name the simulation stores, but of another span, in the folder the batch
// is started from: the run reads the one beside the simulation and the file's note says so.
TEST_F(BatchRunTest, ClimateBesideTheSimulationIsReadWhateverLiesInTheCurrentFolder) {
    const std::string a = Write("a.ztsx", OneYear(example));
    session->Load({a});
    session->Run();
    ASSERT_EQ(V({"Done"}), Statuses());
    const double end = model->Sim().Climate->Dates().dt_end;

    os::testing::TTempFolder elsewhere{"zelto_cwd"};
    std::string shorter = ReadFileText(kClimate);
    shorter.erase(shorter.rfind('\n', shorter.size() - 2) + 1);
    std::ofstream(elsewhere.Path() / "ruakura.silo.txt", std::ios::binary) << shorter;
    const os::testing::TCurrentFolder cwd(elsewhere.Path());
    session->Run();
    EXPECT_EQ(V({"Done"}), Statuses());
    EXPECT_EQ(end, model->Sim().Climate->Dates().dt_end);
    EXPECT_NE(std::string::npos, session->Note(1).find("read from " + (dir / "ruakura.silo.txt").string()))
        << session->Note(1);

    // The file beside the simulation cut to its header: the file fails on it, and its note tells
    // why; no climate file was read, so none is said to have been, neither at Run nor at Load.
    std::string header = ReadFileText(kClimate);
    header.erase(header.find("\n19") + 1);
    std::ofstream(dir / "ruakura.silo.txt", std::ios::binary | std::ios::trunc) << header;
    fs::copy_file(kClimate, elsewhere.Path() / "ruakura.silo.txt", fs::copy_options::overwrite_existing);
    session->Run();
    EXPECT_EQ(V({"File error: 5"}), Statuses());
    EXPECT_NE(std::string::npos,
              session->Note(1).find("SILO climate file " + (dir / "ruakura.silo.txt").string()))
        << session->Note(1);
    EXPECT_EQ(std::string::npos, session->Note(1).find("read from")) << session->Note(1);
    session->Load({Write("a2.ztsx", OneYear(example))});
    EXPECT_EQ(V({"File error: 5", "File error: 5"}), Statuses());
    EXPECT_NE(std::string::npos,
              session->Note(2).find("SILO climate file " + (dir / "ruakura.silo.txt").string()))
        << session->Note(2);
    EXPECT_EQ(std::string::npos, session->Note(2).find("read from")) << session->Note(2);
}

TEST_F(BatchRunTest, SecondRunAfterACompletedOneRunsEveryGoodFileAgain) {
    const std::string a = Write("a.ztsx", OneYear(example));
    const std::string bad = Write("bad.ztsx", Replace(example, "<QXsim>", "<NotQXsim>"));
    session->Load({a, bad});
    session->Run();
    EXPECT_EQ(V({"Done", "File error: 2"}), Statuses());
    fs::remove(dir / "out" / "a.xlsx");
    session->Run();
    EXPECT_EQ(V({"Done", "File error: 2"}), Statuses());
    EXPECT_TRUE(fs::exists(dir / "out" / "a.xlsx"));
}

// A carbon dioxide level the model cannot compute with (a file cannot give it: the reader holds
// the level to its domain, so it is set as the run starts) fails on the first day: what was stored
// is still exported, and the list and the Info sheet say that the run did not complete.
TEST_F(BatchRunTest, RunStoppedByAnErrorIsExportedAsIncomplete) {
    const std::string a = Write("a.ztsx", OneYear(example));
    // The next file runs as it reads: nothing of a's level.
    const std::string b = Write("b.ztsx", OneYear(example));
    view.onRunning = [this](const std::string& name) {
        if (name.find("a.ztsx") == std::string::npos) return;
        model::TClimateParams p = model->Sim().Climate->Params();
        p.CO2_const_value = 1e38f;
        model->Sim().Climate->SetParams(p);
        model->Sim().Climate->Init();
    };
    session->Load({a, b});
    session->Run();
    EXPECT_EQ(V({"Run incomplete", "Done"}), Statuses());
    EXPECT_EQ(0u, session->Note(1).rfind("Stopped on 01/07/2005: ", 0)) << session->Note(1);

    office::Application excel;
    office::Worksheet& info = excel.GetWorkbooks().Open((dir / "out" / "a.xlsx").string()).Worksheets("Info");
    std::string found;
    for (int r = 1; r <= 300 && found.empty(); ++r)
        if (const office::Variant v = info.Cell(r, 1); std::holds_alternative<std::string>(v))
            if (std::get<std::string>(v).rfind("Run incomplete: ", 0) == 0) found = std::get<std::string>(v);
    EXPECT_EQ("Run incomplete: " + session->Note(1), found);
}

// A million cows on the dairy farm's paddock laid more dung on it than its top soil layer weighs,
// and over the years the layer came to hold more carbon than soil while the run ended "Done". The
// run stops on that day, naming the paddock and the layer.
TEST_F(BatchRunTest, AStockingWhoseExcretaOutweighTheTopSoilStopsTheRun) {
    const std::string a = Write("a.ztsx", Replace(OneYear(example), "<NoAnimals3>3;</NoAnimals3>",
                                                  "<NoAnimals3>1000000;</NoAnimals3>"));
    session->Load({a});
    session->Run();
    EXPECT_EQ(V({"Run incomplete"}), Statuses());
    EXPECT_EQ(0u, session->Note(1).rfind(
                      "Stopped on 01/07/2005: The organic carbon of soil layer 1 of paddock 1, ", 0))
        << session->Note(1);
}

// The user's initial conditions, named the way another machine stored them, come from the user
// folder; one that cannot be read, or that the paddock's soil cannot hold, refuses the run with a
// message.
TEST_F(BatchRunTest, InitialConditionsComeFromTheUserFolder) {
    fs::create_directories(dir / "user");
    fs::copy_file(kExample.parent_path() / "initial_conditions.pdkx", dir / "user" / "Spring start.pdkx");
    std::ofstream(dir / "user" / "Broken.pdkx") << "<PaddockInitialConditions><qxPdkVars_IC>";
    auto usingIC = [&](const std::string& name) {
        return Replace(
            Replace(
                OneYear(example), "<UseUserPdkVars_IC>FALSE</UseUserPdkVars_IC>",
                "<UseUserPdkVars_IC>TRUE</UseUserPdkVars_IC><ResetUserPdkVars_IC>TRUE</ResetUserPdkVars_IC>"
                "<UserPdkVars_IC_name>" +
                    name + "</UserPdkVars_IC_name>"),
            "01/07/2005", "15/03/2005");
    };
    // A state with a value outside its domain is refused as one that cannot be read, naming it.
    std::string outside = ReadFileText(dir / "user" / "Spring start.pdkx");
    outside.replace(outside.find("<th_sf_coeff>2;"), 15, "<th_sf_coeff>7;");
    std::ofstream(dir / "user" / "Outside.pdkx", std::ios::binary) << outside;
    // 1000 kg/m² of fast C in a first layer of 69 kg/m² of soil ran "Done" with 727 % of soil C.
    std::string heavy = ReadFileText(dir / "user" / "Spring start.pdkx");
    heavy.replace(heavy.find("<WOrg_0_C>0.95207804;"), 21, "<WOrg_0_C>1000;");
    heavy.replace(heavy.find("<WOrg_0_N>0.09981651;"), 21, "<WOrg_0_N>1;");  // a C:N the pools may hold
    std::ofstream(dir / "user" / "Heavy.pdkx", std::ios::binary) << heavy;
    session->Load({Write("good.ztsx", usingIC("D:\\runs\\Spring start.pdkx")),
                   Write("broken.ztsx", usingIC("Broken")), Write("outside.ztsx", usingIC("Outside")),
                   Write("heavy.ztsx", usingIC("Heavy"))});
    log.str("");
    session->Run();
    EXPECT_EQ(V({"Done", "Simulation error", "Simulation error", "Simulation error"}), Statuses())
        << log.str();
    EXPECT_NE(std::string::npos, log.str().find("Can't read the initialisation file: \n\r\n\r")) << log.str();
    EXPECT_EQ(
        "value 1 of the list: 7 is not a band of the moisture scale, 0 to 3; in the initialisation file " +
            (dir / "user" / "Outside.pdkx").string() + " (element qxPdkVars_IC/WaterVars_IC/th_sf_coeff)",
        session->Note(3));
    EXPECT_EQ(
        "value 1 of the list: 1001.88451 kg/m² of organic carbon in the layer's pools and in the litter and "
        "dung that decay into it, 2226.41002 kg/m² of organic matter at 0.45 of its dry matter, is more than "
        "the "
        "69 kg/m² of soil in layer 1 of paddock 1 (0.05 m of 1380 kg/m³); in the initialisation file " +
            (dir / "user" / "Heavy.pdkx").string() + " (element qxPdkVars_IC/NuVars_IC/fast_el_C/WOrg_0_C)",
        session->Note(4));
}

// The paddock switches of a multi-paddock file do not carry over into the single-paddock file
// run after it in the same batch.
TEST_F(BatchRunTest, SinglePaddockRunAfterAMultiPaddockOneExportsOnlyItsOwnPaddock) {
    for (const char* climate : {"ruakura.silo.txt"}) fs::copy_file(kClimate, dir / "out" / climate);
    std::vector<std::string> files;
    for (const char* name : {"dairy_rotation.ztsx", "sheep_set_stocked.ztsx"}) {
        fs::copy_file(kExample.parent_path() / name, dir / "out" / name);
        files.push_back((dir / "out" / name).string());
    }
    session->Load(files);
    session->Run();
    ASSERT_EQ(V({"Done", "Done"}), Statuses()) << log.str();
    auto paddockSheets = [&](const std::string& book) {
        office::Application excel;
        office::Workbook& wb = excel.GetWorkbooks().Open((dir / "out" / book).string());
        std::vector<std::string> names;
        for (int i = 1; i <= wb.WorksheetCount(); ++i)
            if (wb.Worksheets(i).Name().rfind("Pdk ", 0) == 0) names.push_back(wb.Worksheets(i).Name());
        return names;
    };
    EXPECT_GT(paddockSheets("dairy_rotation.xlsx").size(), 2u);
    EXPECT_EQ(V({"Pdk 1, data", "Pdk 1, summary"}), paddockSheets("sheep_set_stocked.xlsx"));
}

// The same farm with its climate in a workbook (written by another program) runs to the same
// results as with the SILO file the workbook was made from.
TEST_F(BatchRunTest, WorkbookClimateRunsLikeTheSiloFileItHolds) {
    const fs::path dalby = testdata::ClimateFile("dalby.silo.txt");
    ASSERT_TRUE(MakeClimateWorkbooks(dalby));
    fs::copy_file(dalby, dir / "dalby.silo.txt");
    const std::string trial = ReadFileText(kExample.parent_path() / "cutting_trial.ztsx");
    const std::string fromBook = FromWorkbook(trial, "dalby.silo.txt", "climate.xlsx");
    session->Load({Write("silo.ztsx", trial), Write("book.ztsx", fromBook)});
    session->Run();
    ASSERT_EQ(V({"Done", "Done"}), Statuses()) << log.str();
    EXPECT_FALSE(model->Loader().UseSILO());

    auto summary = [&](const std::string& book) {
        office::Application excel;
        office::Worksheet& ws =
            excel.GetWorkbooks().Open((dir / "out" / book).string()).Worksheets("Pdk 1, summary");
        std::vector<office::Variant> cells;
        for (int r = 4; r <= 6; ++r)
            for (int c = 1; c <= 14; ++c) cells.push_back(ws.Cell(r, c));
        return cells;
    };
    const auto fromSilo = summary("silo.xlsx");
    EXPECT_TRUE(std::holds_alternative<double>(fromSilo[1]));
    EXPECT_EQ(fromSilo, summary("book.xlsx"));
}

// A climate workbook's sheet and columns come from its own file: files that name only the
// workbook, or only its sheet, take nothing of what the file before them named, and fail as
// they do alone.
TEST_F(BatchRunTest, AWorkbookClimateTakesNoSheetOrColumnsFromTheFileBefore) {
    const fs::path dalby = testdata::ClimateFile("dalby.silo.txt");
    ASSERT_TRUE(MakeClimateWorkbooks(dalby));
    const std::string trial = Replace(ReadFileText(kExample.parent_path() / "cutting_trial.ztsx"),
                                      "<UseSILO>TRUE</UseSILO>", "<UseSILO>FALSE</UseSILO>");
    const auto naming = [&](const std::string& section) {
        return Replace(trial, "<SILO_ClimateFileName>dalby.silo.txt</SILO_ClimateFileName>",
                       "<Excel_ClimateFileName>climate.xlsx</Excel_ClimateFileName>" + section);
    };
    const std::string whole = naming(
        "<Excel_ClimateWS>Site</Excel_ClimateWS><col_dt>1</col_dt><col_rain>2</col_rain><col_Tmn>3</col_Tmn>"
        "<col_Tmx>4</col_Tmx><col_RS>5</col_RS><col_VP>6</col_VP><col_WS>7</col_WS><col_CO2>8</col_CO2>");
    session->Load({Write("whole.ztsx", whole), Write("book_only.ztsx", naming("")),
                   Write("sheet_only.ztsx", naming("<Excel_ClimateWS>Site</Excel_ClimateWS>"))});
    EXPECT_EQ(V({"", "File error: 6", "File error: 6"}), Statuses());
    session->Run();
    EXPECT_EQ(V({"Done", "File error: 6", "File error: 6"}), Statuses()) << log.str();
}

// The program as a user starts it; the exit status, with what it printed and logged.
int RunProgram(std::vector<const char*> args, std::string& printed, std::string& logged,
               bool terminal = false) {
    std::ostringstream o, e;
    std::vector<const char*> argv(args.size() + 1, "zeltobatch");
    std::copy(args.begin(), args.end(), argv.begin() + 1);
    const int rc = RunHeadless(static_cast<int>(argv.size()), argv.data(), o, e, terminal);
    printed = o.str();
    logged = e.str();
    return rc;
}

// The log with every time spent ("12.3 s", "2 min 31 s", "1 h 05 min") written as "T".
std::string WithoutTimes(const std::string& log) {
    const auto digits = [&](std::size_t at) {
        while (at < log.size() && std::isdigit(static_cast<unsigned char>(log[at])) != 0) ++at;
        return at;
    };
    const auto word = [&](std::size_t at, const std::string& w) {
        return log.compare(at, w.size(), w) == 0 ? at + w.size() : std::string::npos;
    };
    // "<digits><first><digits><second>": the end, or npos.
    const auto pair = [&](std::size_t at, const std::string& first, const std::string& second) {
        const std::size_t next = word(at, first);
        if (next == std::string::npos || digits(next) == next) return std::string::npos;
        return word(digits(next), second);
    };
    const auto timeEnd = [&](std::size_t at) {
        const std::size_t n = digits(at);
        if (n == at) return std::string::npos;
        if (const std::size_t end = pair(n, " h ", " min"); end != std::string::npos) return end;
        if (const std::size_t end = pair(n, " min ", " s"); end != std::string::npos) return end;
        if (n < log.size() && log[n] == '.' && digits(n + 1) == n + 2) return word(n + 2, " s");
        return std::string::npos;
    };
    std::string out;
    for (std::size_t i = 0; i < log.size();) {
        const bool wordStart = i == 0 || std::isdigit(static_cast<unsigned char>(log[i - 1])) == 0;
        const std::size_t end = wordStart ? timeEnd(i) : std::string::npos;
        if (end != std::string::npos) {
            out += 'T';
            i = end;
        } else {
            out += log[i++];
        }
    }
    return out;
}

TEST_F(BatchRunTest, HeadlessProgramRunsItsFilesAndSaysWhetherAllEndedDone) {
    const std::string good = Write("good.ztsx", OneYear(example));
    const std::string out = (dir / "out").string();
    // Below the documents folder the status line shortens the path; the list keeps it whole.
    const char* oldDocuments = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string keptDocuments = oldDocuments == nullptr ? "" : oldDocuments;
    ::setenv("XDG_DOCUMENTS_DIR", dir.c_str(), 1);
    std::string printed, logged;
    const int rc =
        RunProgram({"--locale", "C", "-o", out.c_str(), "--no-ghg", good.c_str()}, printed, logged);
    if (oldDocuments == nullptr)
        ::unsetenv("XDG_DOCUMENTS_DIR");
    else
        ::setenv("XDG_DOCUMENTS_DIR", keptDocuments.c_str(), 1);
    EXPECT_EQ(0, rc) << logged;
    // Standard output holds the list alone, a table; where each workbook went is logged.
    EXPECT_EQ(
        "\tFile name\tOutput file\tModel\tStatus\n1\t" + good + "\t" + out + "/good.xlsx\tHarvello\tDone\n",
        printed);
    EXPECT_EQ(
        "Loading simulations\nRunning:  My Documents/good.ztsx\nFile 1 of 1: 1 Jul 2005 to 30 Jun 2006\n"
        "Exporting to:  My Documents/out/good.xlsx\nSaving:  My Documents/out/good.xlsx\nFile 1 of 1: Done, "
        "T\n"
        "1 file: 1 done, 0 failed; total time T\nWorkbook 1: " +
            out + "/good.xlsx\n",
        WithoutTimes(logged));

    const std::string missing = (dir / "missing.ztsx").string();
    EXPECT_EQ(1, RunProgram({"--locale", "C", "-s", good.c_str(), missing.c_str()}, printed, logged));
    EXPECT_NE(std::string::npos, printed.find("\tError\tFile error: 1\n")) << printed;
    EXPECT_TRUE(fs::exists(dir / "good.xlsx"));
    EXPECT_NE(std::string::npos, WithoutTimes(logged).find("File 2 of 2: File error: 1\n"
                                                           "2 files: 1 done, 1 failed; total time T\n"))
        << logged;

    // On a terminal the year is shown in place and wiped before the next line.
    const std::string outArg = "--output-folder=" + out;
    EXPECT_EQ(0, RunProgram({"--locale=C", outArg.c_str(), good.c_str()}, printed, logged, true));
    const std::size_t drawn = logged.find("\n\r\033[KFile 1 of 1: 2005, 0% (");
    const std::size_t wiped = logged.find("\r\033[KExporting to:  ", drawn);
    ASSERT_NE(std::string::npos, drawn) << logged;
    ASSERT_NE(std::string::npos, wiped) << logged;
    EXPECT_EQ(std::string::npos, logged.substr(drawn + 1, wiped - drawn - 1).find('\n')) << logged;
}

// A usage error gives its reason and where the help is, as GNU programs do, not the whole help.
TEST_F(BatchRunTest, HeadlessProgramCommandLine) {
    const std::string good = Write("good.ztsx", OneYear(example));
    // Two places for the workbooks are refused rather than one of them taken unsaid.
    const std::string out = (dir / "out").string(), outAttached = "--output-folder=" + out;
    const std::string kBothFolders =
        "zeltobatch: -o (--output-folder) and -s (--same-folder) each say where the workbooks go; give one "
        "of them";
    struct Case {
        std::vector<const char*> args;
        std::string reason;  // the first line logged
    };
    const Case cases[] = {
        {{"--locale", "C"}, "zeltobatch: no simulation file given"},
        {{"--paddock", "31", good.c_str()}, "zeltobatch: the paddock must be a number from 1 to 30"},
        {{"--paddock=0", good.c_str()}, "zeltobatch: the paddock must be a number from 1 to 30"},
        {{"--output-folder"}, "zeltobatch: --output-folder needs a value"},
        {{"--output-folder=", good.c_str()}, "zeltobatch: --output-folder needs a value"},
        {{"--locale", "xx_YY.UTF-8", good.c_str()},
         "zeltobatch: the locale xx_YY.UTF-8 is not installed ('locale -a' lists those that are)"},
        {{"--locale=", good.c_str()}, "zeltobatch: --locale needs a value"},
        {{"--same-folder=yes", good.c_str()}, "zeltobatch: --same-folder takes no value"},
        {{"-s", "-o", out.c_str(), good.c_str()}, kBothFolders},
        {{outAttached.c_str(), "--same-folder", good.c_str()}, kBothFolders},
        {{"--no-such-option", good.c_str()}, "zeltobatch: unknown option --no-such-option"},
        {{"-x=1", good.c_str()}, "zeltobatch: unknown option -x=1"},
        // Read as getopt_long reads them: bundles, attached values, unambiguous beginnings.
        {{"-sx", good.c_str()}, "zeltobatch: unknown option -x (in -sx)"},
        {{"-sp0", good.c_str()}, "zeltobatch: the paddock must be a number from 1 to 30"},
        {{good.c_str(), "-sp"}, "zeltobatch: -p needs a value"},
        {{"--pad=31", good.c_str()}, "zeltobatch: the paddock must be a number from 1 to 30"},
        {{"--same=yes", good.c_str()}, "zeltobatch: --same-folder takes no value"},
        {{"--no", good.c_str()},
         "zeltobatch: option --no is ambiguous; possibilities: --no-ghg --no-stock --no-paddock "
         "--no-soil-water "
         "--no-soil-n"},
        {{"--no-soil", good.c_str()},
         "zeltobatch: option --no-soil is ambiguous; possibilities: --no-soil-water --no-soil-n"},
        {{"-so", out.c_str(), good.c_str()}, kBothFolders},
        // A job array's index past its list gives an empty name: no file, and no workbook ".xlsx".
        {{good.c_str(), ""}, "zeltobatch: an empty argument is not a file name"},
        {{"--", ""}, "zeltobatch: an empty argument is not a file name"},
    };
    for (const Case& c : cases) {
        std::string printed, logged;
        const std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(2, RunProgram(c.args, printed, logged)) << shown;
        EXPECT_EQ(c.reason + "\nTry 'zeltobatch --help' for more information.\n", logged) << shown;
        EXPECT_EQ("", printed) << shown;
    }
    EXPECT_FALSE(fs::exists(dir / "out" / ".xlsx"));
    std::string printed, logged;
    // Bundled and attached short options, long ones shortened: beside the file, paddock 3, no
    // stock; then into the output folder.
    EXPECT_EQ(0, RunProgram({"--loc=C", "-sp3", "--no-st", good.c_str()}, printed, logged)) << logged;
    EXPECT_TRUE(fs::exists(dir / "good.xlsx")) << logged;
    EXPECT_EQ(0, RunProgram({"--loc", "C", "--out", out.c_str(), "-p", "2", good.c_str()}, printed, logged))
        << logged;
    EXPECT_TRUE(fs::exists(dir / "out" / "good.xlsx")) << logged;
    // Started bare, the program tells what it is and how it is run.
    EXPECT_EQ(2, RunProgram({}, printed, logged));
    EXPECT_EQ(0u, logged.find("Usage: zeltobatch [options] SIMULATION_FILE...\n"));
    EXPECT_EQ(0, RunProgram({"--help"}, printed, logged));
    EXPECT_EQ(0u, printed.find("Usage: zeltobatch"));
    EXPECT_EQ(0, RunProgram({"--version"}, printed, logged));
    EXPECT_EQ("zeltobatch " + GetProgramVersion().text + " (model version 5.8.2)\n", printed);
    EXPECT_EQ("", logged);
    // A lone "-" is an operand, as getopt_long takes it: a file name, told as missing as any
    // missing file is.
    const std::string dash = (fs::current_path() / "-").string();
    ASSERT_FALSE(fs::exists(dash));
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"--locale", "C", "-o", out.c_str(), "-"},
          std::vector<const char*>{"-", "--locale", "C", "-o", out.c_str()},
          std::vector<const char*>{"--locale", "C", "-o", out.c_str(), "--", "-"}}) {
        EXPECT_EQ(1, RunProgram(args, printed, logged)) << logged;
        EXPECT_EQ("\tFile name\tOutput file\tModel\tStatus\n1\t" + dash + "\t" + out +
                      "/-.xlsx\tError\tFile error: 1\n",
                  printed)
            << logged;
        EXPECT_NE(std::string::npos, logged.find("File 1 (" + dash + "): the file cannot be read: "))
            << logged;
    }
}

// A ".." after a link goes where the kernel goes, to the parent of the link's target: the file run
// is the one the name opens, and two names of two files stay two files. The names are shown as
// given.
TEST_F(BatchRunTest, HeadlessProgramTakesDotDotAfterALinkAsTheSystemDoes) {
    const std::string year = OneYear(example);
    const std::string here = Write("x/dairy_farm.ztsx", "<Zelto><Other/></Zelto>");
    const std::string there = Write("x/other/dairy_farm.ztsx", year);
    fs::create_directories(dir / "x" / "other" / "inner");
    fs::create_directories(dir / "x" / "sub");
    fs::copy_file(kClimate, dir / "x" / "other" / "ruakura.silo.txt");
    fs::create_directory_symlink(dir / "x" / "other" / "inner", dir / "x" / "deep");
    const std::string viaLink = (dir / "x" / "deep").string() + "/../dairy_farm.ztsx";
    const std::string sub = (dir / "x" / "sub").string();
    std::string printed, logged;
    EXPECT_EQ(0, RunProgram({"--locale", "C", "-o", sub.c_str(), "--no-stock", "--no-paddock",
                             "--no-soil-water", "--no-soil-n", viaLink.c_str()},
                            printed, logged))
        << logged;
    EXPECT_EQ("\tFile name\tOutput file\tModel\tStatus\n1\t" + viaLink + "\t" + sub +
                  "/dairy_farm.xlsx\tHarvello\tDone\n",
              printed);
    // The output folder named so is the target's parent too.
    const std::string upFromLink = (dir / "x" / "deep").string() + "/..";
    EXPECT_EQ(0, RunProgram({"--locale", "C", "-o", upFromLink.c_str(), "--no-stock", "--no-paddock",
                             "--no-soil-water", "--no-soil-n", there.c_str()},
                            printed, logged))
        << logged;
    EXPECT_TRUE(fs::exists(dir / "x" / "other" / "dairy_farm.xlsx")) << logged;
    EXPECT_FALSE(fs::exists(dir / "x" / "dairy_farm.xlsx")) << logged;
    fs::remove(dir / "x" / "other" / "dairy_farm.xlsx");

    // Two files, each beside its workbook: neither is taken for the other.
    Write("x/dairy_farm.ztsx", year);
    fs::copy_file(kClimate, dir / "x" / "ruakura.silo.txt");
    EXPECT_EQ(0, RunProgram({"--locale", "C", "-s", "--no-stock", "--no-paddock", "--no-soil-water",
                             "--no-soil-n", here.c_str(), viaLink.c_str()},
                            printed, logged))
        << logged;
    EXPECT_EQ("\tFile name\tOutput file\tModel\tStatus\n1\t" + here + "\t" + (dir / "x").string() +
                  "/dairy_farm.xlsx\tHarvello\tDone\n2\t" + viaLink + "\t" + (dir / "x" / "deep").string() +
                  "/../dairy_farm.xlsx\tHarvello\tDone\n",
              printed)
        << logged;
    EXPECT_TRUE(fs::exists(dir / "x" / "dairy_farm.xlsx"));
    EXPECT_TRUE(fs::exists(dir / "x" / "other" / "dairy_farm.xlsx"));
    // The same file named through the link is still the same file.
    EXPECT_EQ(0, RunProgram({"--locale", "C", "-s", "--no-stock", "--no-paddock", "--no-soil-water",
                             "--no-soil-n", there.c_str(), viaLink.c_str()},
                            printed, logged))
        << logged;
    EXPECT_NE(std::string::npos, logged.find("is file 1 of the list already")) << logged;
}

// A folder without write permission bits keeps its workbooks whoever runs the program, root too
// (whom no access check stops: the tests run as root in CI): the batch is refused before it runs,
// told as any user's refusal is, and neither the workbook there is replaced nor a new one made.
TEST_F(BatchRunTest, AnOutputFolderWithoutWritePermissionIsRefusedForEveryUser) {
    const std::string farm = Write("farm.ztsx", OneYear(example)),
                      other = Write("other.ztsx", OneYear(example));
    const std::string out = (dir / "out").string();
    const fs::path book = dir / "out" / "farm.xlsx";
    std::vector<const char*> args = {"--locale",        "C",           "-o",
                                     out.c_str(),       "--no-stock",  "--no-paddock",
                                     "--no-soil-water", "--no-soil-n", farm.c_str()};
    std::string printed, logged;
    ASSERT_EQ(0, RunProgram(args, printed, logged)) << logged;
    args.push_back(other.c_str());
    const std::string content = ReadFileText(book);
    const auto identity = FileIdentity(book.string());
    const std::string denied = std::strerror(EACCES);
    session->Load({farm});
    for (const mode_t mode : {0555, 0500, 0111}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(0, ::chmod(out.c_str(), mode));
        EXPECT_EQ(2, RunProgram(args, printed, logged));
        EXPECT_EQ("Loading simulations\nzeltobatch: files 1 and 2 cannot write their workbooks to " + out +
                      ": " + denied + "\nzeltobatch: nothing was run\n",
                  logged);
        // The window's Run asks the session the same.
        EXPECT_EQ(V({"file 1 cannot write its workbook to " + out + ": " + denied}), session->RunProblems());
        ASSERT_EQ(0, ::chmod(out.c_str(), 0755));
        EXPECT_EQ(identity, FileIdentity(book.string())) << "replaced";
        EXPECT_TRUE(content == ReadFileText(book)) << "changed";
        EXPECT_FALSE(fs::exists(dir / "out" / "other.xlsx"));
    }
    // Given the bits back, the folder takes its workbooks again.
    EXPECT_EQ(0, RunProgram(args, printed, logged)) << logged;
    EXPECT_NE(identity, FileIdentity(book.string())) << "not replaced";
    EXPECT_TRUE(fs::exists(dir / "out" / "other.xlsx"));
}

// Without -o the workbooks go to the documents folder, or to the current folder where there is none
// (as --help and README say).
TEST_F(BatchRunTest, HeadlessProgramWritesToTheDocumentsFolderElseTheCurrentFolder) {
    const std::string good = Write("good.ztsx", OneYear(example));
    const os::testing::TSavedEnvironment saved{"XDG_DOCUMENTS_DIR", "HOME", "XDG_CONFIG_HOME"};
    const fs::path documents = dir / "documents", here = dir / "here", home = dir / "home",
                   missing = dir / "missing";
    for (const fs::path& made : {documents, here, home}) fs::create_directories(made);
    const os::testing::TCurrentFolder current(here);
    ::setenv("HOME", home.c_str(), 1);  // no Documents folder and no user-dirs.dirs
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    const struct {
        const char* documents;  // XDG_DOCUMENTS_DIR; nullptr: not set
        fs::path folder;
    } cases[] = {
        {documents.c_str(), documents},
        {nullptr, here},
        {missing.c_str(), here},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.documents == nullptr ? "(not set)" : c.documents);
        if (c.documents == nullptr)
            ::unsetenv("XDG_DOCUMENTS_DIR");
        else
            ::setenv("XDG_DOCUMENTS_DIR", c.documents, 1);
        std::string printed, logged;
        EXPECT_EQ(0, RunProgram({"--locale", "C", good.c_str()}, printed, logged)) << logged;
        EXPECT_NE(std::string::npos, printed.find("\t" + (c.folder / "good.xlsx").string() + "\t"))
            << printed;
        EXPECT_TRUE(fs::remove(c.folder / "good.xlsx"));
    }
}

// What would spoil the batch is told before any file is simulated, and nothing is run.
// A settings file that does not read is told before the batch starts; the batch still runs.
TEST_F(BatchRunTest, HeadlessProgramTellsASettingsFileItCannotRead) {
    const os::testing::TSavedEnvironment saved{"ZELTO_SETTINGS_FILE"};
    const std::string settings = Write("settings.reg", "not a settings file\n");
    ::setenv("ZELTO_SETTINGS_FILE", settings.c_str(), 1);
    const std::string missing = (dir / "missing.ztsx").string();
    std::string printed, logged;
    EXPECT_EQ(1, RunProgram({"--locale", "C", missing.c_str()}, printed, logged));
    EXPECT_EQ(0u, logged.find("Settings file " + settings +
                              " not read (line 1 is not \"ZeltoSettings 1\"): the defaults are used and the "
                              "file is left as it is\nLoading simulations\n"))
        << logged;
    EXPECT_NE(std::string::npos, printed.find("\tError\tFile error: 1\n")) << printed;
}

// A FIFO (or a folder, or a device) named as the simulation file or the settings file is refused
// at once with what it is, instead of the program waiting for ever for a writer. Run in a child
// process with a deadline, so a wait fails the test instead of stopping the test run.
TEST_F(BatchRunTest, HeadlessProgramRefusesFilesThatAreNotRegularFilesWithoutWaiting) {
    const std::string fifo = (dir / "fifo.ztsx").string(), settings = (dir / "settings.reg").string();
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo(settings.c_str(), 0600));
    fs::create_directories(dir / "folder.ztsx");
    const std::string folderSim = (dir / "folder.ztsx").string(), out = (dir / "out").string();
    const std::optional<std::string> answer = os::testing::RunBounded(
        [&] {
            ::setenv("ZELTO_SETTINGS_FILE", settings.c_str(), 1);
            std::string printed, logged;
            const int rc = RunProgram({"--locale", "C", "-o", out.c_str(), fifo.c_str(), folderSim.c_str()},
                                      printed, logged);
            return std::to_string(rc) + "\n" + printed + '\x1f' + logged;
        },
        20);
    ASSERT_TRUE(answer.has_value());
    const std::size_t status = answer->find('\n'), split = answer->find('\x1f');
    ASSERT_LT(status, split) << *answer;
    ASSERT_NE(std::string::npos, split) << *answer;
    const std::string printed = answer->substr(status + 1, split - status - 1),
                      logged = answer->substr(split + 1);
    EXPECT_EQ("1", answer->substr(0, status));
    EXPECT_EQ(0u,
              logged.find("Settings file " + settings +
                          " not read (it is a FIFO, not a regular file): the defaults are used and the file "
                          "is left as it is\nLoading simulations\n"))
        << logged;
    EXPECT_NE(std::string::npos, printed.find("\n1\t" + fifo + "\t")) << printed;
    EXPECT_NE(
        std::string::npos,
        logged.find("\nFile 1 (" + fifo + "): the file cannot be read: it is a FIFO, not a regular file\n"))
        << logged;
    EXPECT_NE(std::string::npos,
              logged.find("\nFile 2 (" + folderSim +
                          "): the file cannot be read: it is a folder, not a regular file\n"))
        << logged;
    EXPECT_NE(std::string::npos, printed.find("\tError\tFile error: 1\n2\t" + folderSim + "\t")) << printed;
    struct stat st {};
    ASSERT_EQ(0, ::stat(settings.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the settings FIFO was replaced";
}

// A FIFO, folder or device named as the climate file (SILO or workbook) or found as the
// initial-conditions file is refused saying what it is, never opened: a FIFO would block the run
// for ever. Run in a child process with a deadline, so a wait fails the test.
TEST_F(BatchRunTest, ClimateAndInitialConditionsFilesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    fs::create_directories(dir / "user");
    const fs::path siloFifo = dir / "fifo.silo.txt", bookFifo = dir / "fifo.xlsx",
                   bookFolder = dir / "folder.xlsx", icFifo = dir / "user" / "Waiting.pdkx";
    for (const fs::path& p : {siloFifo, bookFifo, icFifo}) ASSERT_EQ(0, ::mkfifo(p.c_str(), 0600));
    fs::create_directories(bookFolder);
    const std::string siloElement = "<SILO_ClimateFileName>ruakura.silo.txt</SILO_ClimateFileName>";
    const auto fromBook = [&](const std::string& book) {
        return Replace(
            Replace(example, "<UseSILO>TRUE</UseSILO>", "<UseSILO>FALSE</UseSILO>"), siloElement,
            "<Excel_ClimateFileName>" + book +
                "</Excel_ClimateFileName><Excel_ClimateWS>Site</Excel_ClimateWS><col_dt>1</col_dt>");
    };
    const std::vector<std::string> files = {
        Write("silo.ztsx",
              Replace(example, siloElement, "<SILO_ClimateFileName>fifo.silo.txt</SILO_ClimateFileName>")),
        Write("book.ztsx", fromBook("fifo.xlsx")), Write("folder.ztsx", fromBook("folder.xlsx")),
        Write("ic.ztsx", Replace(OneYear(example), "<UseUserPdkVars_IC>FALSE</UseUserPdkVars_IC>",
                                 "<UseUserPdkVars_IC>TRUE</UseUserPdkVars_IC><UserPdkVars_IC_name>Waiting"
                                 "</UserPdkVars_IC_name>"))};
    const std::optional<std::string> answer = os::testing::RunBounded(
        [&] {
            session->Load(files);
            session->Run();
            std::string told;
            for (int i = 1; i <= session->FileCount(); ++i)
                told += session->Status(i) + " | " + session->Note(i) + "\n";
            return told;
        },
        60);
    ASSERT_TRUE(answer.has_value());
    const std::string notRegular = ": the file cannot be read: it is a FIFO, not a regular file\n";
    EXPECT_EQ("File error: 5 | SILO climate file " + siloFifo.string() + notRegular +
                  "File error: 6 | climate workbook " + bookFifo.string() + notRegular +
                  "File error: 6 | climate workbook " + bookFolder.string() +
                  ": the file cannot be read: it is a folder, not a regular file\n"
                  "Simulation error | the initialisation file " +
                  icFifo.string() + notRegular,
              *answer);
}

// A file name may hold a tab or a line break; the list on standard output still gives one line a
// file with its five cells, the name written with \t, \n, \r and \\ for those characters, and
// so do the "Workbook" lines on standard error.
TEST_F(BatchRunTest, HeadlessProgramListKeepsOneRowAFileWhateverTheNames) {
    const std::string year = OneYear(example);
    const std::string tab = Write("a\tb.ztsx", year), line = Write("c\nd\\e.ztsx", year);
    const std::string out = (dir / "out").string();
    std::string printed, logged;
    ASSERT_EQ(0, RunProgram({"--locale", "C", "-o", out.c_str(), "--no-ghg", "--no-paddock",
                             "--no-soil-water", "--no-soil-n", tab.c_str(), line.c_str()},
                            printed, logged))
        << logged;
    const std::string d = dir.string();
    EXPECT_EQ(
        "\tFile name\tOutput file\tModel\tStatus\n"
        "1\t" +
            d + "/a\\tb.ztsx\t" + out +
            "/a\\tb.xlsx\tHarvello\tDone\n"
            "2\t" +
            d + "/c\\nd\\\\e.ztsx\t" + out + "/c\\nd\\\\e.xlsx\tHarvello\tDone\n",
        printed);
    // Where the workbooks went is logged after the summary, escaped the same way.
    EXPECT_NE(std::string::npos,
              logged.find("Workbook 1: " + out + "/a\\tb.xlsx\nWorkbook 2: " + out + "/c\\nd\\\\e.xlsx\n"))
        << logged;
    // The workbooks themselves carry the real names.
    EXPECT_TRUE(fs::exists(dir / "out" / "a\tb.xlsx"));
    EXPECT_TRUE(fs::exists(dir / "out" / "c\nd\\e.xlsx"));
}

TEST_F(BatchRunTest, HeadlessProgramRefusesABatchThatWouldOverwriteItselfOrCannotWrite) {
    const std::string year = OneYear(example);
    const std::string a = Write("a.ztsx", year);
    const std::string b = Write("b.ztsx", year);
    const std::string otherA = Write("other/a.ztsx", year);
    const std::string hvA = Write("a.hvsx", year);
    fs::copy_file(kClimate, dir / "other" / "ruakura.silo.txt");
    const std::string out = (dir / "out").string();
    std::string printed, logged;
    EXPECT_EQ(
        2, RunProgram({"--locale", "C", "-o", out.c_str(), a.c_str(), b.c_str(), otherA.c_str(), hvA.c_str()},
                      printed, logged));
    EXPECT_EQ(
        "Loading simulations\n"
        "zeltobatch: files 1, 3 and 4 would write the same workbook " +
            out +
            "/a.xlsx\n"
            // Files 1 and 4 lie in one folder: beside their files they would still clash.
            "zeltobatch: rename such files\n"
            "zeltobatch: nothing was run\n",
        logged);
    // The list still tells what became of each file.
    EXPECT_EQ("\tFile name\tOutput file\tModel\tStatus\n1\t" + a + "\t" + out +
                  "/a.xlsx\tHarvello\tNot run\n2\t" + b + "\t" + out + "/b.xlsx\tHarvello\tNot run\n3\t" +
                  otherA + "\t" + out + "/a.xlsx\tHarvello\tNot run\n4\t" + hvA + "\t" + out +
                  "/a.xlsx\tHarvello\tNot run\n",
              printed);
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    // Two files of one name in two folders part when each workbook goes beside its file.
    EXPECT_EQ(2,
              RunProgram({"--locale", "C", "-o", out.c_str(), a.c_str(), otherA.c_str()}, printed, logged));
    EXPECT_EQ("Loading simulations\nzeltobatch: files 1 and 2 would write the same workbook " + out +
                  "/a.xlsx\nzeltobatch: rename such files, or write each workbook beside its simulation file "
                  "(-s)\nzeltobatch: nothing was run\n",
              logged);

    // Beside their simulation files only the two in one folder still clash.
    // The hint to write each workbook beside its simulation file is for those who did not ask so.
    EXPECT_EQ(2,
              RunProgram({"--locale", "C", "-s", a.c_str(), otherA.c_str(), hvA.c_str()}, printed, logged));
    EXPECT_EQ("Loading simulations\nzeltobatch: files 1 and 3 would write the same workbook " +
                  (dir / "a.xlsx").string() +
                  "\nzeltobatch: rename such files\nzeltobatch: nothing was run\n",
              logged);

    const std::string notThere = (dir / "not-there").string();
    EXPECT_EQ(2, RunProgram({"--locale", "C", "-o", notThere.c_str(), a.c_str()}, printed, logged));
    EXPECT_EQ("Loading simulations\nzeltobatch: file 1 cannot write its workbook to " + notThere +
                  ": it does not exist\nzeltobatch: nothing was run\n",
              logged);
    EXPECT_EQ(2, RunProgram({"--locale", "C", "-o", a.c_str(), b.c_str()}, printed, logged));
    EXPECT_NE(std::string::npos,
              logged.find("file 1 cannot write its workbook to " + a + ": it is not a folder\n"))
        << logged;
    EXPECT_FALSE(fs::exists(dir / "b.xlsx"));

    // With every part of the export left out there is nothing to run either: refused the same way,
    // a file that cannot be read keeping its load error.
    const std::string missing = (dir / "missing.ztsx").string();
    EXPECT_EQ(2, RunProgram({"--locale", "C", "-o", out.c_str(), "--no-ghg", "--no-stock", "--no-paddock",
                             "--no-soil-water", "--no-soil-n", a.c_str(), missing.c_str()},
                            printed, logged));
    EXPECT_EQ(0u, logged.find("Loading simulations\nNo point in running with nothing to export!\n"
                              "zeltobatch: nothing was run\n"))
        << logged;
    EXPECT_EQ(std::string::npos, logged.find("Running:")) << logged;
    EXPECT_EQ("\tFile name\tOutput file\tModel\tStatus\n1\t" + a + "\t" + out +
                  "/a.xlsx\tHarvello\tNot run\n2\t" + missing + "\t" + out +
                  "/missing.xlsx\tError\tFile error: 1\n",
              printed);
    EXPECT_TRUE(fs::is_empty(dir / "out"));

    // A file that cannot be read writes nothing, so it clashes with no one.
    const std::string broken = Write("sub/a.ztsx", "<not xml");
    EXPECT_EQ(1,
              RunProgram({"--locale", "C", "-o", out.c_str(), a.c_str(), broken.c_str()}, printed, logged));
    EXPECT_TRUE(fs::exists(dir / "out" / "a.xlsx"));
}

// What openpyxl reads from a cell of a workbook's sheet, or its complaint.
std::string ReadWithOpenpyxl(const fs::path& dir, const fs::path& workbook, const std::string& sheet,
                             const std::string& cell) {
    const fs::path script = dir / "read_cell.py", result = dir / "cell.txt";
    std::ofstream(script) << "import sys, openpyxl\n"
                             "value = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]][sys.argv[3]].value\n"
                             "open(sys.argv[4], 'w', encoding='utf-8').write(str(value))\n";
    const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + workbook.string() + "' '" +
                            sheet + "' '" + cell + "' '" + result.string() + "' > '" +
                            (dir / "python.txt").string() + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) return "openpyxl failed: " + ReadFileText(dir / "python.txt");
    return ReadFileText(result);
}

// A file name in another encoding (Latin-1 "café") or holding a control character still gives a
// workbook that XML readers accept: each byte that is not text becomes U+FFFD.
TEST_F(BatchRunTest, HeadlessProgramWritesWorkbooksThatOpenpyxlReadsWhateverTheFileName) {
    struct Case {
        std::string title;  // the simulation file's name without ".ztsx"
        std::string shown;  // as the Info sheet gives it
    };
    const Case cases[] = {
        {"caf\xE9", "caf\xEF\xBF\xBD"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"run\x01one", "run\xEF\xBF\xBDone"},
        {"half\xE2\x82", "half\xEF\xBF\xBD"},
    };
    const std::string out = (dir / "out").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string file = Write(c.title + ".ztsx", OneYear(example));
        std::string printed, logged;
        ASSERT_EQ(0, RunProgram({"--locale", "C", "-o", out.c_str(), "--no-ghg", "--no-paddock",
                                 "--no-soil-water", "--no-soil-n", file.c_str()},
                                printed, logged))
            << logged;
        EXPECT_EQ("Simulation file name:  " + c.shown,
                  ReadWithOpenpyxl(dir, dir / "out" / (c.title + ".xlsx"), "Info", "A5"));
    }
}

// One file through the program: its status in the list and the reason standard error gives.
struct FileOutcome {
    std::string status;
    std::string reason;  // the text after "File 1 (<path>): ", "" for none
};

FileOutcome RunOne(const std::string& file, const std::string& out) {
    std::string printed, logged;
    RunProgram({"--locale", "C", "-o", out.c_str(), file.c_str()}, printed, logged);
    FileOutcome o;
    const std::size_t row = printed.find("\n1\t");
    const std::size_t rowEnd = printed.find('\n', row + 1);
    if (row != std::string::npos && rowEnd != std::string::npos) {
        const std::string line = printed.substr(row + 1, rowEnd - row - 1);
        o.status = line.substr(line.rfind('\t') + 1);
    }
    const std::string head = "\nFile 1 (" + file + "): ";
    if (const std::size_t at = logged.find(head); at != std::string::npos)
        o.reason = logged.substr(at + head.size(), logged.find('\n', at + head.size()) - at - head.size());
    // The reason is told once at the end; none is told for a file that ended "Done".
    EXPECT_EQ(logged.find(head), logged.rfind(head)) << logged;
    return o;
}

// Impossible values the model would run with as they stand are refused with the element at fault.
TEST_F(BatchRunTest, HeadlessProgramRefusesImpossibleDatesAreasAndHerds) {
    const std::string year = OneYear(example);
    struct Case {
        std::string name;
        std::string content;
        FileOutcome expected;
    };
    const Case cases[] = {
        {"ends_early",
         Replace(year, "30/06/2006", "30/06/2005"),
         {"Simulation error",
          "the end date 30/06/2005 (element QXsim/Dates/dt_End) is before the start date 01/07/2005 (element "
          "QXsim/Dates/dt_Start)"}},
        {"no_area",
         Replace(year, "<area>1</area>", "<area>0</area>"),
         {"File error: 4",
          "0 ha is not above 0; a paddock the run uses needs its area (element qxPaddock1/Parameters/area)"}},
        {"negative_area",
         Replace(year, "<area>1</area>", "<area>-2.5</area>"),
         {"File error: 4",
          "-2.5 ha is not above 0; a paddock the run uses needs its area (element "
          "qxPaddock1/Parameters/area)"}},
        {"negative_herd",
         Replace(year, "<NoAnimals3>3;</NoAnimals3>", "<NoAnimals3>-3;</NoAnimals3>"),
         {"File error: 4", "-3 animals; expected 0 or more (element QXsim/NoAnimals3/NoAnimals3)"}},
        {"one_day", Replace(year, "30/06/2006", "01/07/2005"), {"Done", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileOutcome o = RunOne(Write(c.name + ".ztsx", c.content), (dir / "out").string());
        EXPECT_EQ(c.expected.status, o.status);
        EXPECT_EQ(c.expected.reason, o.reason);
        EXPECT_EQ(c.expected.status == "Done", fs::exists(dir / "out" / (c.name + ".xlsx")));
    }
}

// Values past the file's limits are not read, and the file's note says which: an 18th animal
// system's number, a 31st paddock. The file still runs.
TEST_F(BatchRunTest, ValuesPastTheFilesLimitsAreToldInTheNote) {
    std::string farm = Replace(OneYear(example), "<NoAnimals3>3;</NoAnimals3>",
                               "<NoAnimals3>3;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;7;</NoAnimals3>");
    farm = Replace(farm, "<qxPaddock1>", "<qxPaddock31/><qxPaddock1>");
    const FileOutcome o = RunOne(Write("past.ztsx", farm), (dir / "out").string());
    EXPECT_EQ("Done", o.status);
    EXPECT_EQ(
        "QXsim/NoAnimals3/NoAnimals3: only the first 17 values are read; the rest are passed over; "
        "qxPaddock31: not read (the farm's paddocks are numbered 1 to 30)",
        o.reason);
}

// A day of a SILO file that no weather can have refuses the file, naming the line and the field.
TEST_F(BatchRunTest, HeadlessProgramRefusesSiloFilesWithImpossibleDays) {
    const std::string climate = ReadFileText(kClimate);
    const std::string day2 =
        "19860102    2  2-01-1986  24.0   0  13.0   0   20.0   0 -99.9 999   8.80   0  17.9   0  -99.9  "
        "-99.9";
    struct Case {
        std::string name;
        std::string day2;  // line 19, the second day
        std::string reason;
    };
    const Case cases[] = {
        {"rain", Replace(day2, "   20.0   0", "  -20.0   0"), "line 19, Rain: -20.0 is outside 0 to 2000 mm"},
        {"radiation", Replace(day2, "   8.80   0", "  -8.80   0"),
         "line 19, Radn: -8.80 is outside 0 to 50 MJ/m²"},
        {"tmax", Replace(day2, "24.0   0", "nan    0"), "line 19, T.Max: 'nan' is not a finite number"},
        {"tmin", Replace(day2, "13.0   0", "-inf   0"), "line 19, T.Min: '-inf' is not a finite number"},
        {"vp", Replace(day2, "17.9   0", "1e39   0"), "line 19, VP: 1e39 is outside 0 to 200 hPa"},
        {"negative vp", Replace(day2, "17.9   0", "-5.0   0"), "line 19, VP: -5.0 is outside 0 to 200 hPa"},
        {"cold tmax", Replace(day2, "24.0   0", "-300   0"), "line 19, T.Max: -300 is outside -90 to 60 °C"},
        {"hot tmin", Replace(day2, "13.0   0", "60.5   0"), "line 19, T.Min: 60.5 is outside -90 to 60 °C"},
        {"text", Replace(day2, "   20.0   0", "   2O.0   0"), "line 19, Rain: '2O.0' is not a finite number"},
        {"gap", "",
         "line 19, date: 19860103 does not follow the day before; expected one line per day, in order"},
        {"date", Replace(day2, "19860102", "19860230"),
         "line 19, date: '19860230' is not a date as yyyymmdd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string silo = c.name + ".silo.txt";
        std::string damaged = Replace(climate, day2 + "\n", c.day2.empty() ? "" : c.day2 + "\n");
        if (damaged == climate) damaged = Replace(climate, day2 + "\r\n", c.day2 + "\r\n");
        Write(silo, damaged);
        const std::string file = Write(c.name + ".ztsx", Replace(OneYear(example), "ruakura.silo.txt", silo));
        const FileOutcome o = RunOne(file, (dir / "out").string());
        EXPECT_EQ("File error: 5", o.status);
        EXPECT_EQ("SILO climate file " + (dir / silo).string() + ": " + c.reason, o.reason);
    }
}

// Every other way a file fails says why as well.
TEST_F(BatchRunTest, HeadlessProgramSaysWhyEachFileFailed) {
    const std::string year = OneYear(example);
    std::string shortClimate = ReadFileText(kClimate);
    shortClimate.resize(shortClimate.find("19870101"));
    Write("short.silo.txt", shortClimate);
    struct Case {
        std::string name;
        std::string content;  // "" for no file at all
        FileOutcome expected;
    };
    const Case cases[] = {
        {"missing", "", {"File error: 1", "the file cannot be read: "}},
        {"comments", "<!-- nothing -->", {"File error: 2", "no XML element in the file"}},
        {"broken", "<Zelto><QXsim></Zelto>", {"File error: 2", "not well-formed XML at line 1, character "}},
        {"other",
         "<Zelto><Other/></Zelto>",
         {"File error: 3", "no QXsim element below the document element"}},
        {"no_climate_section",
         ReplaceAll(year, "ClimateFile>", "Climate>"),
         {"File error: 3", "no ClimateFile element below the document element"}},
        {"climate_elsewhere",
         Replace(year, "ruakura.silo.txt", "elsewhere.silo.txt"),
         {"File error: 5",
          "SILO climate file elsewhere.silo.txt (element ClimateFile/ClimateFile/SILO_ClimateFileName) not "
          "found beside the simulation file"}},
        {"climate_unnamed",
         Replace(year, "<FileLoaded>TRUE</FileLoaded>", "<FileLoaded>FALSE</FileLoaded>"),
         {"File error: 5",
          "no SILO climate file named; expected ClimateFile/ClimateFile/FileLoaded TRUE and the file's name "
          "in "
          "ClimateFile/ClimateFile/SILO_ClimateFileName"}},
        {"climate_short",
         Replace(year, "ruakura.silo.txt", "short.silo.txt"),
         {"File error: 5",
          "SILO climate file " + (dir / "short.silo.txt").string() +
              ": its days span the years 1986 to 1986; the climate summary needs ten years or more"}},
        {"past_the_climate",
         Replace(example, "30/06/2010", "01/01/2016"),
         {"Simulation error",
          "the run from 01/07/2005 to 01/01/2016 (elements QXsim/Dates/dt_Start and dt_End) is not within "
          "the "
          "climate's days, 01/01/1986 to 31/12/2015"}},
        {"rotation_of_one",
         Replace(year, "<ManOption>1</ManOption>", "<ManOption>2</ManOption>"),
         {"Simulation error",
          "a multi-paddock simulation needs two paddocks or more; it has 1 (elements QXsim/NoPaddocks or "
          "QXsim/ImplementPaddock)"}},
        {"no_nutrients",
         Replace(year, "<IncludeNutrient>TRUE", "<IncludeNutrient>FALSE"),
         {"Simulation error",
          "an animal simulation needs the soil nutrients; QXsim/ZTOptions/IncludeNutrient is FALSE"}},
        {"pasture_only",
         Replace(year, "Program=\"", "Program=\"KRT "),
         {"File error: 99", "KRT Pasture Model no longer supported"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            c.content.empty() ? (dir / (c.name + ".ztsx")).string() : Write(c.name + ".ztsx", c.content);
        const FileOutcome o = RunOne(file, (dir / "out").string());
        EXPECT_EQ(c.expected.status, o.status);
        // A reason that goes on with the reader's own words is compared up to them.
        EXPECT_EQ(c.expected.reason, o.reason.substr(0, c.expected.reason.size()));
        EXPECT_GT(o.reason.size(), c.expected.reason.back() == ' ' ? c.expected.reason.size() : 0u);
    }
}

// A climate workbook that cannot be used says which sheet, column or cell, and what was expected.
TEST_F(BatchRunTest, HeadlessProgramSaysWhyAClimateWorkbookCannotBeUsed) {
    const fs::path dalby = testdata::ClimateFile("dalby.silo.txt");
    ASSERT_TRUE(MakeClimateWorkbooks(dalby));
    {
        office::Application excel;
        office::Workbook& book = excel.GetWorkbooks().Open((dir / "climate.xlsx").string());
        book.Worksheets("Site").SetCell(20, 2, std::string("wet"));
        book.SaveAs((dir / "wet.xlsx").string());
        // The missing-value mark a SILO file is refused for.
        book.Worksheets("Site").SetCell(20, 2, -99.9);
        book.SaveAs((dir / "marked.xlsx").string());
        // A date typed wrong inside the simulated years (1 July 1991 is in row 7488).
        book.Worksheets("Site").SetCell(20, 2, 0.0);
        book.Worksheets("Site").SetCell(7489, 1, -5.0);
        book.SaveAs((dir / "misdated.xlsx").string());
    }
    const std::string trial = ReadFileText(kExample.parent_path() / "cutting_trial.ztsx");
    const auto fromBook = [&](const std::string& book, const std::string& sheet, int dateColumn) {
        return Replace(
            Replace(trial, "<UseSILO>TRUE</UseSILO>", "<UseSILO>FALSE</UseSILO>"),
            "<SILO_ClimateFileName>dalby.silo.txt</SILO_ClimateFileName>",
            "<Excel_ClimateFileName>" + book + "</Excel_ClimateFileName><Excel_ClimateWS>" + sheet +
                "</Excel_ClimateWS><col_dt>" + std::to_string(dateColumn) +
                "</col_dt><col_rain>2</col_rain><col_Tmn>3</col_Tmn><col_Tmx>4</col_Tmx><col_RS>5</col_RS>"
                "<col_VP>6</col_VP><col_WS>7</col_WS><col_CO2>8</col_CO2>");
    };
    const std::string climate = "climate workbook " + (dir / "climate.xlsx").string() + ": ";
    struct Case {
        std::string name;
        std::string content;
        std::string reason;
    };
    const Case cases[] = {
        {"no_sheet", fromBook("climate.xlsx", "Nowhere", 1),
         climate + "no worksheet \"Nowhere\" in the workbook"},
        {"no_dates", fromBook("climate.xlsx", "Site", 3),
         climate + "worksheet \"Site\", column C: no date after 1900 in rows 1 to 1000"},
        {"no_column", fromBook("climate.xlsx", "Site", 0), climate + "the date column 0 is outside 1..702"},
        {"text_rain", fromBook("wet.xlsx", "Site", 1),
         "climate workbook " + (dir / "wet.xlsx").string() +
             ": worksheet \"Site\", cell B20 (rain): 'wet' is not a valid floating point value; expected a "
             "number"},
        {"marked_rain", fromBook("marked.xlsx", "Site", 1),
         "climate workbook " + (dir / "marked.xlsx").string() +
             ": worksheet \"Site\", cell B20 (rain): -99.9 is outside 0 to 2000 mm"},
        {"misdated", fromBook("misdated.xlsx", "Site", 1),
         "climate workbook " + (dir / "misdated.xlsx").string() +
             ": worksheet \"Site\", cell A7489: -5 is not a date from 1901 to 31/12/2099; expected "
             "02/07/1991, "
             "the day after the row above, as the dates go on below it"},
        {"missing", fromBook("gone.xlsx", "Site", 1),
         "climate workbook gone.xlsx (element ClimateFile/ClimateFile/Excel_ClimateFileName) not found "
         "beside "
         "the simulation file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileOutcome o = RunOne(Write(c.name + ".ztsx", c.content), (dir / "out").string());
        EXPECT_EQ("File error: 6", o.status);
        EXPECT_EQ(c.reason, o.reason);
    }
}

// The headless program started in a child as a process runs it: its list to std::cout and its log
// to std::cerr, on the descriptors given (-1: as the test's), every descriptor of `closed` closed
// first (the test's ends of its pipes, so that a reader the test lets go is gone), then `before`
// (an environment, a signal ignored as a parent leaves it). The child's process id.
pid_t StartProgram(const std::vector<std::string>& args, int outFd, int errFd, const std::vector<int>& closed,
                   const std::function<void()>& before = {}) {
    // What the test printed stays out of the child's list.
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        for (const int fd : closed) ::close(fd);
        if (outFd >= 0) ::dup2(outFd, STDOUT_FILENO);
        if (errFd >= 0) ::dup2(errFd, STDERR_FILENO);
        if (before) before();
        std::vector<const char*> argv = {"zeltobatch"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        const int rc = RunHeadless(static_cast<int>(argv.size()), argv.data(), std::cout, std::cerr);
        ::_exit(rc);
    }
    return child;
}

// "the child ended with 3", "the child was ended by signal 1": for messages.
std::string ChildEnd(int raw) {
    if (WIFSIGNALED(raw)) return "the child was ended by signal " + std::to_string(WTERMSIG(raw));
    if (WIFEXITED(raw)) return "the child ended with " + std::to_string(WEXITSTATUS(raw));
    return "the child ended in another way";
}

// Whether the process catches the signal: its bit in SigCgt of /proc/PID/status.
bool Catches(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1) != 0;
    return false;
}

// Waits, on an inotify descriptor watching a folder for new files, for the first one whose name
// holds `part`, as long as the child runs; its name, or "" when the child ended first.
std::string WaitForNewFile(int watch, const std::string& part, pid_t child) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd fd{watch, POLLIN, 0};
        // Only to look at the child now and then: what ends the wait is the file, or the child's end.
        if (::poll(&fd, 1, 200) <= 0) {
            int raw = 0;
            if (::waitpid(child, &raw, WNOHANG | WNOWAIT) == child) return "";
            continue;
        }
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && std::string(e->name).find(part) != std::string::npos) return e->name;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
}

// The descriptors a test gives the headless program it starts in a child and watches: `listFd`,
// the list file, emptied, for its standard output; `logPipe` for its log; `watch`, an inotify
// descriptor told of each file made in a folder.
struct WatchedChildEnds {
    int listFd = -1;
    int logPipe[2] = {-1, -1};
    int watch = -1;

    // Opens `list`, the pipe and the watch on `folder`.
    void Open(const fs::path& list, const fs::path& folder) {
        listFd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_EQ(0, ::pipe(logPipe));
        watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
    }
};

// Everything the descriptor gives until its writers are gone; closes it.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// The headless program run in a child on `files` (workbooks to `out`), its standard output to
// `list` (none: kept in the child), sent `sig` `delay` after `marker` shows on its standard error
// (delay < 0: no signal): what it logged, its raw end and how long it took from the marker.
struct SignalledRun {
    std::string logged;
    int raw = 0;
    std::chrono::steady_clock::duration took{};
};
SignalledRun RunAndSignal(const std::vector<std::string>& files, const fs::path& out, const fs::path& list,
                          const std::string& marker, int sig, std::chrono::microseconds delay) {
    SignalledRun r;
    int pipeFds[2];
    EXPECT_EQ(0, ::pipe(pipeFds));
    std::fflush(stdout);
    const pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], STDERR_FILENO);
        std::ostringstream kept;
        std::ostream* printed = &kept;
        // The list as a program prints it, buffered: whatever ends the program, the list must
        // have been flushed before.
        if (!list.empty()) {
            const int listFd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(listFd, STDOUT_FILENO);
            printed = &std::cout;
        }
        std::vector<const char*> args = {"zeltobatch", "--locale", "C", "-o", out.c_str()};
        for (const std::string& f : files) args.push_back(f.c_str());
        const int rc = RunHeadless(static_cast<int>(args.size()), args.data(), *printed, std::cerr);
        ::_exit(rc);
    }
    ::close(pipeFds[1]);
    std::chrono::steady_clock::time_point seen{};
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        r.logged.append(buffer, static_cast<std::size_t>(n));
        if (seen == std::chrono::steady_clock::time_point{} && r.logged.find(marker) != std::string::npos) {
            seen = std::chrono::steady_clock::now();
            if (delay.count() >= 0) {
                std::this_thread::sleep_for(delay);
                ::kill(child, sig);
            }
        }
    }
    ::close(pipeFds[0]);
    EXPECT_EQ(child, ::waitpid(child, &r.raw, 0));
    r.took = std::chrono::steady_clock::now() - seen;
    return r;
}

// The first SIGINT, SIGTERM or SIGHUP cancels the run; the program then prints the list and ends
// by that signal itself, as a shell loop and xargs need to see it to stop (an exit with 128 + the
// signal's number tells them the program handled it and they go on).
TEST_F(BatchRunTest, HeadlessProgramEndsByTheSignalAfterCancelling) {
    const std::string farm = Write("farm.ztsx", example);
    const std::string out = (dir / "out").string();
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const fs::path list = dir / ("list" + std::to_string(sig) + ".txt");
        // Once the days run.
        const SignalledRun r =
            RunAndSignal({farm}, out, list, "File 1 of 1: ", sig, std::chrono::microseconds(0));
        EXPECT_TRUE(WIFSIGNALED(r.raw) && WTERMSIG(r.raw) == sig) << ChildEnd(r.raw) << "\n" << r.logged;
        EXPECT_NE(std::string::npos,
                  WithoutTimes(r.logged).find("\nCancelled\nFile 1 of 1: Cancelled, T\n"
                                              "1 file: 0 done, 0 failed, 1 cancelled; total time T\n"))
            << r.logged;
        EXPECT_EQ(std::vector<std::vector<std::string>>({{"1", farm, out + "/farm.xlsx", "Harvello", ""}}),
                  testing::BatchListRows(list))
            << ReadFileText(list);
        EXPECT_FALSE(fs::exists(dir / "out" / "farm.xlsx"));
    }
}

// The processor time a process has spent so far, all its threads together (-1 once it is gone).
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    // The fields after the command's closing parenthesis, from the third: utime and stime are the
    // 14th and 15th, in clock ticks.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    unsigned long long ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k)
        if (k >= 14) ticks += std::stoull(field);
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A cancel of the reading (a signal on the command line) takes effect inside the file being read,
// whether it is reading its SILO climate file or its climate workbook: that file and those after it
// are listed unread, with neither a model nor a status, none told as a file error (the one after it
// names a climate file that is not there); the files read before keep what their read gave.
TEST_F(BatchRunTest, ACancelWhileAFileIsReadLeavesItAndTheRestUnreadAndNoneInError) {
    const fs::path dalby = testdata::ClimateFile("dalby.silo.txt");
    ASSERT_TRUE(MakeClimateWorkbooks(dalby));
    const std::string fromBook = FromWorkbook(ReadFileText(kExample.parent_path() / "cutting_trial.ztsx"),
                                              "dalby.silo.txt", "climate.xlsx");
    const std::string noClimate = Replace(example, "ruakura.silo.txt", "nowhere.silo.txt");
    struct Uncancel {
        ~Uncancel() { g_loadCancelRequest.store(false); }
    } uncancel;
    // Asked for as the third file's read begins, after the look between the files.
    view.onLoading = [](int file) {
        if (file == 3) g_loadCancelRequest.store(true);
    };
    for (const auto& [climate, third] : {std::pair{"silo", example}, std::pair{"workbook", fromBook}}) {
        SCOPED_TRACE(climate);
        g_loadCancelRequest.store(false);
        if (session->FileCount() > 0) session->Clear();
        session->Load({Write("a.ztsx", example), Write("no_climate.ztsx", noClimate),
                       Write(std::string(climate) + ".ztsx", third),
                       Write("no_climate_either.ztsx", noClimate), Write("b.ztsx", example)});
        ASSERT_EQ(5, session->FileCount());
        EXPECT_EQ(V({"", "File error: 5", "", "", ""}), Statuses()) << log.str();
        V models;
        for (int i = 1; i <= 5; ++i) models.push_back(view.GetCellEx(3, i));
        EXPECT_EQ(V({"Harvello", "Harvello", "", "", ""}), models);
        EXPECT_FALSE(session->Note(2).empty());
        for (int i = 3; i <= 5; ++i) EXPECT_EQ("", session->Note(i)) << "file " << i;
    }
}

// A cancel asked for while a large file is parsed takes effect inside that parse, whether the file
// is a simulation file of 120 MB or the climate workbook a file names, whose sheet holds 240 MB of
// XML: that file and those after it are listed unread, with neither a model nor a status, none told
// as a file error (the one after it names a climate file that is not there), and the file read
// before keeps its model. The request comes from another thread once the read is under way: once the
// program has read 8 MB of the simulation file, or spent a fifth of a second of processor time in
// the workbook (the files before it take a few milliseconds); reading either whole takes seconds.
// The bound is on the processor time the reading thread spends after the request, which a machine
// loaded at four times its processors does not stretch. The file read first carries the same
// padding as the large one, a little of it, and loads: the padding is a simulation file's content.
TEST_F(BatchRunTest, ACancelWhileALargeFileIsParsedEndsItsReadSoonAndLeavesItAndTheRestUnread) {
    const auto padded = [&](int copies) {
        const std::string pad = "<Pad a=\"" + std::string(88, 'x') + "\"/>\n";
        std::string padding;
        padding.reserve(pad.size() * static_cast<std::size_t>(copies));
        for (int i = 0; i < copies; ++i) padding += pad;
        return Replace(example, "<QXsim>", padding + "<QXsim>");
    };
    const std::string fromBook = FromWorkbook(example, "ruakura.silo.txt", "large.xlsx");
    office::testing::TGeneratedPart sheet;
    sheet.Head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    sheet.Chunk = "<x/>";
    sheet.Repeat = 60000000;
    sheet.Tail = "<row r=\"1\"><c><v>38534</v></c></row></sheetData></worksheet>";
    office::testing::WriteGeneratedWorkbook((dir / "large.xlsx").string(), sheet, nullptr, "Site");
    const std::string noClimate = Replace(example, "ruakura.silo.txt", "nowhere.silo.txt");
    const std::string paddedLittle = Write("padded.ztsx", padded(1000));
    struct Uncancel {
        ~Uncancel() { g_loadCancelRequest.store(false); }
    } uncancel;
    clockid_t loading{};
    ASSERT_EQ(0, pthread_getcpuclockid(pthread_self(), &loading));
    const long long megabytes8 = 8ll << 20;
    struct Case {
        const char* what;
        std::string large;
        std::function<bool(long long readFrom, double cpuFrom)> underWay;
    };
    const Case cases[] = {
        {"simulation file", padded(1200000),
         [&](long long readFrom, double) { return ProcessReadBytes(::getpid()) >= readFrom + megabytes8; }},
        {"climate workbook", fromBook,
         [&](long long, double cpuFrom) { return ThreadCpuSeconds(loading) >= cpuFrom + 0.2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_loadCancelRequest.store(false);
        if (session->FileCount() > 0) session->Clear();
        const std::vector<std::string> files = {paddedLittle, Write("large.ztsx", c.large),
                                                Write("no_climate.ztsx", noClimate),
                                                Write("b.ztsx", example)};
        ASSERT_GE(ProcessReadBytes(::getpid()), 0) << "no count of the bytes read in /proc";
        // Measured from the start of the large file's read, so that the first file is read whole
        // however long it takes (under the sanitizers, longer than the lead below).
        std::atomic<long long> readFrom{-1};
        std::atomic<double> cpuFrom{-1};
        view.onLoading = [&](int file) {
            if (file != 2) return;
            cpuFrom.store(ThreadCpuSeconds(loading));
            readFrom.store(ProcessReadBytes(::getpid()));
        };
        std::atomic<bool> loaded{false};
        double requested = -1;
        std::thread requester([&] {
            while (!loaded.load() && (readFrom.load() < 0 || !c.underWay(readFrom.load(), cpuFrom.load())))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            requested = ThreadCpuSeconds(loading);
            g_loadCancelRequest.store(true);
        });
        session->Load(files);
        const double finished = ThreadCpuSeconds(loading);
        loaded.store(true);
        requester.join();
        std::printf("%s: %.3f s of processor time after the request\n", c.what, finished - requested);
        EXPECT_LT(finished - requested, 1.0);
        ASSERT_EQ(4, session->FileCount());
        EXPECT_EQ(V({"", "", "", ""}), Statuses()) << log.str();
        V models;
        for (int i = 1; i <= 4; ++i) models.push_back(view.GetCellEx(3, i));
        EXPECT_EQ(V({"Harvello", "", "", ""}), models);
        for (int i = 2; i <= 4; ++i) EXPECT_EQ("", session->Note(i)) << "file " << i;
    }
}

// The resident memory of the process, in bytes.
long long ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    long long size = 0, resident = 0;
    in >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// A climate workbook of four million cells, a whole second and more to index after its sheet is
// parsed: a cancel asked for while the sheet's row index is built ends the read within a second of
// processor time, the file and those after it listed unread, none as a file error. The request
// comes from another thread once the process holds, past what it held as the file's read began,
// more than the sheet's cells and their rows take when parsed: the index is then being built
// (it takes four times as much as the cells it indexes).
TEST_F(BatchRunTest, ACancelWhileALargeClimateSheetIsIndexedEndsItsReadSoon) {
    constexpr long long kRows = 1000000, kCells = 4 * kRows;
    office::testing::TGeneratedPart sheet;
    sheet.Head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    sheet.Chunk = "<row><c><v>38534</v></c><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>";
    sheet.Repeat = kRows;
    sheet.Tail = "</sheetData></worksheet>";
    office::testing::WriteGeneratedWorkbook((dir / "cells.xlsx").string(), sheet, nullptr, "Site");
    struct Uncancel {
        ~Uncancel() { g_loadCancelRequest.store(false); }
    } uncancel;
    clockid_t loading{};
    ASSERT_EQ(0, pthread_getcpuclockid(pthread_self(), &loading));
    // 16 bytes a cell and 40 a row kept after the parse, and as much again to spare.
    const long long parsed = 2 * (16 * kCells + 40 * kRows);
    std::atomic<long long> residentFrom{-1};
    view.onLoading = [&](int file) {
        if (file == 2) residentFrom.store(ResidentBytes());
    };
    std::atomic<bool> loaded{false};
    double requested = -1;
    std::thread requester([&] {
        while (!loaded.load() && (residentFrom.load() < 0 || ResidentBytes() < residentFrom.load() + parsed))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        requested = ThreadCpuSeconds(loading);
        g_loadCancelRequest.store(true);
    });
    session->Load({Write("a.ztsx", example),
                   Write("cells.ztsx", FromWorkbook(example, "ruakura.silo.txt", "cells.xlsx")),
                   Write("b.ztsx", example)});
    const double finished = ThreadCpuSeconds(loading);
    loaded.store(true);
    requester.join();
    std::printf("%.3f s of processor time after the request\n", finished - requested);
    EXPECT_LT(finished - requested, 1.0);
    EXPECT_EQ(V({"", "", ""}), Statuses()) << log.str();
    V models;
    for (int i = 1; i <= 3; ++i) models.push_back(view.GetCellEx(3, i));
    EXPECT_EQ(V({"Harvello", "", ""}), models);
    for (int i = 2; i <= 3; ++i) EXPECT_EQ("", session->Note(i)) << "file " << i;
}

// A cancel asked for while a large SILO climate file is read ends that read where it is: within a
// second of processor time, having read no more than the piece it was in (not the rest of the
// file), the file and the one after it listed unread, with neither a model nor a status nor a
// note, and the file before keeping its model. The climate holds 54,000 days from 1901, each line
// carrying columns past those the model takes, some 108 MB; the request comes from another thread
// once the program has read 8 MB past the start of the simulation file that names it.
TEST_F(BatchRunTest, ACancelWhileALargeSiloClimateFileIsReadEndsItsReadWhereItIs) {
    const std::string source = ReadFileText(kClimate);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < source.size();) {
        const std::size_t end = std::min(source.find('\n', at), source.size());
        lines.push_back(source.substr(at, end - at));
        at = end + 1;
    }
    const auto data = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.size() > 8 &&
               std::all_of(l.begin(), l.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
    });
    ASSERT_NE(lines.end(), data);
    const std::size_t header = static_cast<std::size_t>(data - lines.begin()), days = 54000;
    std::string padding;
    while (padding.size() < 1900) padding += " -99.9";
    std::string silo;
    silo.reserve(days * 2000 + 4096);
    for (std::size_t i = 0; i < header; ++i) silo += lines[i] + "\n";
    const rtl::TDateTime first = rtl::EncodeDate(1901, 1, 1);
    for (std::size_t d = 0; d < days; ++d) {
        const rtl::DateParts p = rtl::DecodeDate(first + static_cast<double>(d));
        char date[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", p.year, p.month, p.day);
        // The weather of a day of the real file, cycled.
        const std::string& real = lines[header + d % (lines.size() - header - 1)];
        silo += date + real.substr(8) + padding + "\n";
    }
    const long long siloBytes = static_cast<long long>(silo.size());
    Write("large.silo.txt", silo);
    silo = std::string();
    const std::string large = Write("large.ztsx", Replace(example, "ruakura.silo.txt", "large.silo.txt"));
    struct Uncancel {
        ~Uncancel() { g_loadCancelRequest.store(false); }
    } uncancel;
    clockid_t loading{};
    ASSERT_EQ(0, pthread_getcpuclockid(pthread_self(), &loading));
    ASSERT_GE(ProcessReadBytes(::getpid()), 0) << "no count of the bytes read in /proc";
    std::atomic<long long> readFrom{-1};
    view.onLoading = [&](int file) {
        if (file == 2) readFrom.store(ProcessReadBytes(::getpid()));
    };
    std::atomic<bool> loaded{false};
    double requested = -1;
    long long readAtRequest = -1;
    std::thread requester([&] {
        while (!loaded.load() &&
               (readFrom.load() < 0 || ProcessReadBytes(::getpid()) < readFrom.load() + (8ll << 20)))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        requested = ThreadCpuSeconds(loading);
        readAtRequest = ProcessReadBytes(::getpid());
        g_loadCancelRequest.store(true);
    });
    session->Load({Write("a.ztsx", example), large, Write("b.ztsx", example)});
    const double finished = ThreadCpuSeconds(loading);
    const long long readAtEnd = ProcessReadBytes(::getpid());
    loaded.store(true);
    requester.join();
    std::printf("%.3f s of processor time and %lld bytes read after the request, of a %lld-byte file\n",
                finished - requested, readAtEnd - readAtRequest, siloBytes);
    EXPECT_LT(finished - requested, 1.0);
    // The read stops in the piece it was in: at most two of 64 KiB, against the rest of the file.
    EXPECT_LT(readAtEnd - readAtRequest, 1ll << 20);
    // Asked for before the file's last pieces were read: the rest of the file would be read were
    // the request not seen.
    EXPECT_LT(readAtRequest - readFrom.load(), siloBytes - (2ll << 20))
        << "the request came at the file's end";
    EXPECT_EQ(V({"", "", ""}), Statuses()) << log.str();
    V models;
    for (int i = 1; i <= 3; ++i) models.push_back(view.GetCellEx(3, i));
    EXPECT_EQ(V({"Harvello", "", ""}), models);
    for (int i = 2; i <= 3; ++i) EXPECT_EQ("", session->Note(i)) << "file " << i;
}

// Run reads each file again at its start; Cancel pressed while a large file is read there is
// answered inside that read, and the batch ends within a second of processor time, the file with an
// empty status and no workbook, its model as the load gave it.
TEST_F(BatchRunTest, CancelWhileRunReadsALargeFileAgainEndsTheReadSoon) {
    std::string pad;
    for (int i = 0; i < 600000; ++i) pad += "<Pad a=\"" + std::string(88, 'x') + "\"/>\n";
    const std::string large = Write("large.ztsx", Replace(example, "<QXsim>", pad + "<QXsim>"));
    const std::string b = Write("b.ztsx", OneYear(example));
    session->Load({large, b});
    ASSERT_EQ(V({"", ""}), Statuses()) << log.str();
    clockid_t running{};
    ASSERT_EQ(0, pthread_getcpuclockid(pthread_self(), &running));
    long long readFrom = -1;
    double cancelled = -1;
    // The request once the run's read of the large file is under way: 8 MB past its start.
    view.onProcessMessages = [&] {
        if (cancelled >= 0) return;
        const long long read = ProcessReadBytes(::getpid());
        if (readFrom < 0) readFrom = read;
        if (read < readFrom + (8ll << 20)) return;
        cancelled = ThreadCpuSeconds(running);
        session->Cancel();
    };
    session->Run();
    const double finished = ThreadCpuSeconds(running);
    ASSERT_GE(cancelled, 0) << "the read of the large file was not answered inside it";
    std::printf("%.3f s of processor time after Cancel\n", finished - cancelled);
    EXPECT_LT(finished - cancelled, 1.0);
    EXPECT_EQ(V({"", ""}), Statuses()) << log.str();
    EXPECT_EQ("Cancelled", view.statusLine);
    EXPECT_FALSE(fs::exists(dir / "out" / "large.xlsx"));
    EXPECT_FALSE(fs::exists(dir / "out" / "b.xlsx"));
    EXPECT_EQ("Harvello", view.GetCellEx(3, 1));
    // The cancel ended with the batch: the next load reads.
    session->Clear();
    session->Load({b});
    EXPECT_EQ(V({""}), Statuses()) << log.str();
    EXPECT_EQ("Harvello", view.GetCellEx(3, 1));
}

// A signal while a long list is read ends the program within a second: the file under way stops
// where its read is, no further file is read, and the list is printed as after any cancel, the
// files read before the signal with their model, the rest unread, none with a status. The list,
// 400 copies of the example over the 30-year climate, takes many seconds to read; the signal comes
// once the program has read as many bytes as three files and their climate, so that at least the first
// has been read whole however slow the machine. The bound is on the processor time the program spends after
// the signal, its own reaction: on a machine loaded at four times its processors the wall time stretches with
// the load, that does not. The wall time is held to a looser bound.
TEST_F(BatchRunTest, HeadlessProgramSignalledWhileALongListIsReadEndsWithinASecond) {
    fs::create_directories(dir / "list");
    fs::copy_file(kClimate, dir / "list" / "ruakura.silo.txt");
    std::vector<std::string> files;
    for (int k = 1; k <= 400; ++k) files.push_back(Write("list/f" + std::to_string(k) + ".ztsx", example));
    const fs::path list = dir / "list.txt";
    const std::string out = (dir / "out").string();
    int logPipe[2];
    ASSERT_EQ(0, ::pipe(logPipe));
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(logPipe[0]);
        ::dup2(logPipe[1], STDERR_FILENO);
        ::dup2(::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        std::vector<const char*> args = {"zeltobatch", "--locale", "C", "-o", out.c_str()};
        for (const std::string& f : files) args.push_back(f.c_str());
        ::_exit(RunHeadless(static_cast<int>(args.size()), args.data(), std::cout, std::cerr));
    }
    ::close(logPipe[1]);
    std::string logged;
    char buffer[512];
    ssize_t n = 0;
    while (logged.find("Loading simulations\n") == std::string::npos &&
           (n = ::read(logPipe[0], buffer, sizeof buffer)) > 0)
        logged.append(buffer, static_cast<std::size_t>(n));
    // The files are being read: the first few of them and their climate first.
    const long long perFile = static_cast<long long>(fs::file_size(files.front()) +
                                                     fs::file_size(dir / "list" / "ruakura.silo.txt"));
    const long long reading = ProcessReadBytes(child);
    ASSERT_GE(reading, 0) << "no count of the bytes read in /proc";
    for (long long bytes = reading; bytes >= 0 && bytes < reading + 3 * perFile;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        bytes = ProcessReadBytes(child);
    }
    const double before = ProcessCpuSeconds(child);
    const auto sent = std::chrono::steady_clock::now();
    ::kill(child, SIGTERM);
    const std::string untilSignal = logged;
    for (; (n = ::read(logPipe[0], buffer, sizeof buffer)) > 0;)
        logged.append(buffer, static_cast<std::size_t>(n));
    ::close(logPipe[0]);
    int raw = 0;
    rusage usage{};
    ASSERT_EQ(child, ::wait4(child, &raw, 0, &usage));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("after the signal: %.3f s of processor time, %.3f s of wall time\n", cpu - before, wall);
    ASSERT_GE(before, 0) << "the program ended before the signal\n" << logged;
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM) << ChildEnd(raw) << "\n" << logged;
    EXPECT_LT(cpu - before, 1.0);
    EXPECT_LT(wall, 5.0);
    EXPECT_EQ("Loading simulations\nCancelled\n", logged) << "before the signal: " << untilSignal;

    const std::vector<std::vector<std::string>> rows = testing::BatchListRows(list);
    ASSERT_EQ(files.size(), rows.size()) << ReadFileText(list);
    std::size_t read = 0;
    while (read < rows.size() && rows[read][3] == "Harvello") ++read;
    std::printf("files read before the signal: %zu of %zu\n", read, rows.size());
    EXPECT_GT(read, 0u);
    EXPECT_LT(read, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(files[i], rows[i][1]);
        EXPECT_EQ(i < read ? "Harvello" : "", rows[i][3]) << "file " << i + 1;
        EXPECT_EQ("", rows[i][4]) << "file " << i + 1;
    }
}

// Real signals, SIGINT, SIGTERM and SIGHUP (a closed terminal), at random points of a batch: while
// its files are read, simulated, exported or saved, or after it. Whenever one comes the program
// prints the whole list, a file with an empty status when the batch was cancelled before its end,
// leaves no temporary file (only the workbooks of files that ended "Done") and ends by the signal;
// only a signal after its end finds it ended with 0. ZELTO_SIGNAL_SEED chooses the first seed,
// ZELTO_SIGNAL_RUNS how many runs.
TEST_F(BatchRunTest, HeadlessProgramSignalledAtRandomPointsPrintsTheListAndLeavesNoTemporaryFile) {
    // The handlers are in place once the files are being read.
    const std::string kReading = "Loading simulations";
    const char* seedText = std::getenv("ZELTO_SIGNAL_SEED");
    const char* countText = std::getenv("ZELTO_SIGNAL_RUNS");
    const std::uint32_t first =
        seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : 1;
    const int runs = countText ? std::atoi(countText) : seedText ? 1 : 12;
    std::printf("signalled batches: %d runs from seed %u\n", runs, first);
    const std::vector<std::string> files = {Write("a.ztsx", example), Write("b.ztsx", example),
                                            Write("c.ztsx", example)};
    // How long the whole batch takes here, so that the signals fall all over it.
    fs::create_directories(dir / "whole");
    const SignalledRun whole =
        RunAndSignal(files, dir / "whole", dir / "whole.txt", kReading, 0, std::chrono::microseconds(-1));
    ASSERT_TRUE(WIFEXITED(whole.raw) && WEXITSTATUS(whole.raw) == kExitAllDone) << whole.logged;
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(whole.took).count();
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int k = 0; k < runs; ++k) {
        const std::uint32_t seed = first + static_cast<std::uint32_t>(k);
        std::mt19937 rng(seed);
        const int sig = signals[std::uniform_int_distribution<int>(0, 2)(rng)];
        // One in three while the files are still being read (the first few hundredths of the batch).
        const long long within = std::uniform_int_distribution<int>(0, 2)(rng) == 0 ? span / 30 : span;
        const auto delay =
            std::chrono::microseconds(std::uniform_int_distribution<long long>(0, within)(rng));
        SCOPED_TRACE("seed " + std::to_string(seed) + ": signal " + std::to_string(sig) + " after " +
                     std::to_string(delay.count()) + " us");
        const fs::path out = dir / ("out" + std::to_string(seed));
        const fs::path list = dir / ("list" + std::to_string(seed) + ".txt");
        fs::create_directories(out);
        const SignalledRun r = RunAndSignal(files, out, list, kReading, sig, delay);

        // Every file's row, each of five cells (BatchListRows passes over any other line).
        const std::vector<std::vector<std::string>> rows = testing::BatchListRows(list);
        ASSERT_EQ(3u, rows.size()) << ReadFileText(list) << r.logged;
        for (int i = 1; i <= 3; ++i) {
            const std::vector<std::string>& row = rows[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(std::to_string(i), row[0]);
            EXPECT_EQ(files[static_cast<std::size_t>(i - 1)], row[1]);
            EXPECT_TRUE(row[4] == "Done" || row[4].empty()) << row[4];
            EXPECT_EQ(row[4] == "Done", fs::exists(row[2])) << row[2] << ": " << row[4];
        }
        for (const auto& e : fs::directory_iterator(out))
            EXPECT_EQ(std::string::npos, e.path().filename().string().find("zeltobatch-save"))
                << e.path() << " left behind";
        const bool allDone = rows[0][4] == "Done" && rows[1][4] == "Done" && rows[2][4] == "Done";
        if (WIFEXITED(r.raw)) {
            // The signal came after the program had ended.
            EXPECT_EQ(kExitAllDone, WEXITSTATUS(r.raw)) << r.logged;
            EXPECT_TRUE(allDone) << r.logged;
        } else {
            ASSERT_TRUE(WIFSIGNALED(r.raw));
            EXPECT_EQ(sig, WTERMSIG(r.raw)) << r.logged;
            // A signal after the last save finds nothing to cancel.
            if (!allDone) {
                EXPECT_NE(std::string::npos, r.logged.find("Cancelled\n")) << r.logged;
            }
        }
    }
}

// A terminal closed under `zeltobatch ... 2>&1 | tee log` sends SIGHUP to both: tee is gone, and
// what the program writes of its cancel goes to a pipe with no reader. That neither ends it nor
// stops the cancel half way: the save's temporary file is removed, the list goes to standard output
// when that is another file still open (to nowhere when it is the same pipe), and the program ends
// by SIGHUP. The child is stopped the moment the save's temporary file appears, so that the signal
// falls inside the save however the machine is loaded; a save that still ended first (the file
// "Done") is tried again.
TEST_F(BatchRunTest, HeadlessProgramFinishesItsCancelWhenStandardErrorsReaderIsGone) {
    const std::string farm = Write("farm.ztsx", example);
    const fs::path out = dir / "out";
    for (const bool listInThePipe : {false, true}) {
        SCOPED_TRACE(listInThePipe ? "2>&1 | tee" : "2>&1 | tee, the list to a file");
        bool cancelledInTheSave = false;
        int attempts = 0;
        for (int attempt = 1; attempt <= 5 && !cancelledInTheSave; ++attempt) {
            SCOPED_TRACE("attempt " + std::to_string(attempt));
            attempts = attempt;
            fs::remove_all(out);
            fs::create_directories(out);
            const fs::path list = dir / "list.txt";
            WatchedChildEnds ends;
            ASSERT_NO_FATAL_FAILURE(ends.Open(list, out));
            const pid_t child = StartProgram({"--locale", "C", "-o", out.string(), farm},
                                             listInThePipe ? ends.logPipe[1] : ends.listFd, ends.logPipe[1],
                                             {ends.logPipe[0], ends.watch});
            ::close(ends.logPipe[1]);
            ::close(ends.listFd);
            const std::string temporary = WaitForNewFile(ends.watch, "zeltobatch-save", child);
            ::close(ends.watch);
            ASSERT_FALSE(temporary.empty()) << "the child ended before its save";
            ::kill(child, SIGSTOP);
            int raw = 0;
            ASSERT_EQ(child, ::waitpid(child, &raw, WUNTRACED));
            const bool inTheSave = fs::exists(out / temporary);
            // The reader goes, then the hang-up comes.
            ::close(ends.logPipe[0]);
            ::kill(child, SIGHUP);
            ::kill(child, SIGCONT);
            ASSERT_EQ(child, ::waitpid(child, &raw, 0));
            EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGHUP) << ChildEnd(raw);
            for (const auto& e : fs::directory_iterator(out))
                EXPECT_EQ(std::string::npos, e.path().filename().string().find("zeltobatch-save"))
                    << e.path() << " left behind";
            if (listInThePipe) {
                // The list went to the pipe with no reader: there is no list to look at.
                cancelledInTheSave = inTheSave && !fs::exists(out / "farm.xlsx");
                continue;
            }
            const std::vector<std::vector<std::string>> rows = testing::BatchListRows(list);
            ASSERT_EQ(1u, rows.size()) << ReadFileText(list);
            EXPECT_TRUE(rows[0][4].empty() || rows[0][4] == "Done") << rows[0][4];
            EXPECT_EQ(rows[0][4] == "Done", fs::exists(out / "farm.xlsx"));
            cancelledInTheSave = inTheSave && rows[0][4].empty();
        }
        std::printf("%s: %d attempts\n", listInThePipe ? "2>&1 | tee" : "the list to a file", attempts);
        EXPECT_TRUE(cancelledInTheSave) << "the save ended before the signal in every attempt";
    }
}

// Standard error whose reader is gone, with no signal to cancel: a log piped to a reader that ended
// (`zeltobatch ... 2>&1 | head -2`, a `tee` that was killed) or a closed pipe from the start. What
// the program cannot write is left unwritten and the batch runs on: every file ends "Done", each
// workbook is written and no save's temporary file is left; the list goes to standard output when
// that is still open, and the exit status is the batch's. When standard output went with it (the
// same pipe), the program ends by SIGPIPE once its work is done, as GNU tools do.
TEST_F(BatchRunTest, HeadlessProgramRunsItsBatchToTheEndWhenStandardErrorsReaderIsGone) {
    const std::vector<std::string> files = {Write("a.ztsx", OneYear(example)),
                                            Write("b.ztsx", OneYear(example))};
    const fs::path out = dir / "out";
    enum class Gone { BeforeTheStart, AfterTwoLines, AtTheFirstSave };
    struct Case {
        const char* name;
        Gone gone;
        bool listInThePipe;  // `2>&1`: standard output is the same pipe
    };
    const Case cases[] = {
        {"2> a pipe closed from the start", Gone::BeforeTheStart, false},
        {"2>&1 | head -2", Gone::AfterTwoLines, true},
        {"2> a pipe whose reader goes as the first save is under way", Gone::AtTheFirstSave, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out);
        fs::create_directories(out);
        const fs::path list = dir / "list.txt";
        WatchedChildEnds ends;
        ASSERT_NO_FATAL_FAILURE(ends.Open(list, out));
        if (c.gone == Gone::BeforeTheStart) ::close(ends.logPipe[0]);
        std::vector<int> closed = {ends.watch};
        if (c.gone != Gone::BeforeTheStart) closed.push_back(ends.logPipe[0]);
        // SIGPIPE as a shell leaves it for the programs it starts.
        const pid_t child = StartProgram({"--locale", "C", "-o", out.string(), files[0], files[1]},
                                         c.listInThePipe ? ends.logPipe[1] : ends.listFd, ends.logPipe[1],
                                         closed, [] { std::signal(SIGPIPE, SIG_DFL); });
        ::close(ends.logPipe[1]);
        ::close(ends.listFd);
        if (c.gone == Gone::AfterTwoLines) {
            std::string read;
            char ch = 0;
            for (int lines = 0; lines < 2 && ::read(ends.logPipe[0], &ch, 1) == 1;)
                if ((read += ch).back() == '\n') ++lines;
            EXPECT_EQ(2, std::count(read.begin(), read.end(), '\n')) << read;
            ::close(ends.logPipe[0]);
        } else if (c.gone == Gone::AtTheFirstSave) {
            // The child is held while the reader goes, so that it goes inside the save whatever
            // the machine's load; a save that ended first leaves the rest of the batch to write to
            // the pipe with no reader all the same.
            const std::string temporary = WaitForNewFile(ends.watch, "zeltobatch-save", child);
            ASSERT_FALSE(temporary.empty()) << "the child ended before its first save";
            ::kill(child, SIGSTOP);
            int stopped = 0;
            ASSERT_EQ(child, ::waitpid(child, &stopped, WUNTRACED));
            ::close(ends.logPipe[0]);
            ::kill(child, SIGCONT);
        }
        ::close(ends.watch);
        int raw = 0;
        ASSERT_EQ(child, ::waitpid(child, &raw, 0));
        if (c.listInThePipe) {
            EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGPIPE) << ChildEnd(raw);
        } else {
            EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == kExitAllDone) << ChildEnd(raw);
            EXPECT_EQ(std::vector<std::vector<std::string>>(
                          {{"1", files[0], (out / "a.xlsx").string(), "Harvello", "Done"},
                           {"2", files[1], (out / "b.xlsx").string(), "Harvello", "Done"}}),
                      testing::BatchListRows(list))
                << ReadFileText(list);
        }
        std::set<std::string> written;
        for (const auto& e : fs::directory_iterator(out)) written.insert(e.path().filename().string());
        EXPECT_EQ(std::set<std::string>({"a.xlsx", "b.xlsx"}), written);
    }
}

// The handlers are in place before the program writes anything: before the settings file it makes
// on its first start, the first file it writes (and before its model, which takes a while to be
// made). A signal the moment that file appears cancels: the list follows, each file unread (no
// model) with an empty status, the settings file is whole with no temporary file beside it, nothing is run,
// and the program ends by the signal.
TEST_F(BatchRunTest, HeadlessProgramCatchesTheSignalsBeforeItWritesAnyFile) {
    const std::string farm = Write("farm.ztsx", example);
    const std::string out = (dir / "out").string();
    const fs::path settings = dir / "settings";
    fs::create_directories(settings);
    const fs::path list = dir / "list.txt";
    WatchedChildEnds ends;
    ASSERT_NO_FATAL_FAILURE(ends.Open(list, settings));
    const std::string settingsFile = (settings / "settings.reg").string();
    const pid_t child = StartProgram({"--locale", "C", "-o", out, farm}, ends.listFd, ends.logPipe[1],
                                     {ends.logPipe[0], ends.watch},
                                     [&] { ::setenv("ZELTO_SETTINGS_FILE", settingsFile.c_str(), 1); });
    ::close(ends.logPipe[1]);
    ::close(ends.listFd);
    const std::string first = WaitForNewFile(ends.watch, "", child);
    ::close(ends.watch);
    ASSERT_FALSE(first.empty()) << "the child ended before it wrote its settings";
    bool caught = true;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) caught = Catches(child, sig) && caught;
    ::kill(child, SIGINT);
    const std::string logged = ReadAll(ends.logPipe[0]);
    int raw = 0;
    ASSERT_EQ(child, ::waitpid(child, &raw, 0));
    EXPECT_TRUE(caught) << "the handlers were not in place when " << first << " appeared";
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGINT) << ChildEnd(raw) << "\n" << logged;
    EXPECT_NE(std::string::npos, logged.find("\nCancelled\n")) << logged;
    EXPECT_EQ(std::vector<std::vector<std::string>>({{"1", farm, out + "/farm.xlsx", "", ""}}),
              testing::BatchListRows(list))
        << ReadFileText(list);
    std::set<std::string> kept;
    for (const auto& e : fs::directory_iterator(settings)) kept.insert(e.path().filename().string());
    EXPECT_EQ(std::set<std::string>{"settings.reg"}, kept);
    EXPECT_EQ(0u, ReadFileText(settings / "settings.reg").find("ZeltoSettings 1\n"));
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// A signal ignored when the program starts stays ignored: nohup leaves SIGHUP so, for a batch that
// must outlive the terminal, and a shell SIGINT for a job it starts in the background. The batch
// runs to its end through them.
TEST_F(BatchRunTest, HeadlessProgramLeavesASignalIgnoredAtItsStartIgnored) {
    const std::string farm = Write("farm.ztsx", OneYear(example));
    const std::string out = (dir / "out").string();
    for (const int sig : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        fs::remove(dir / "out" / "farm.xlsx");
        int logPipe[2];
        ASSERT_EQ(0, ::pipe(logPipe));
        const int listFd = ::open("/dev/null", O_WRONLY);
        const pid_t child = StartProgram({"--locale", "C", "-o", out, farm}, listFd, logPipe[1], {logPipe[0]},
                                         [sig] { std::signal(sig, SIG_IGN); });
        ::close(logPipe[1]);
        ::close(listFd);
        std::string logged;
        char buffer[512];
        bool sent = false;
        for (ssize_t n; (n = ::read(logPipe[0], buffer, sizeof buffer)) > 0;) {
            logged.append(buffer, static_cast<std::size_t>(n));
            // Once the days run, when the handlers of the signals not ignored are in place.
            if (!sent && logged.find("File 1 of 1: ") != std::string::npos) {
                ::kill(child, sig);
                sent = true;
            }
        }
        ::close(logPipe[0]);
        int raw = 0;
        ASSERT_EQ(child, ::waitpid(child, &raw, 0));
        EXPECT_TRUE(sent);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == kExitAllDone) << ChildEnd(raw) << "\n" << logged;
        EXPECT_NE(std::string::npos, logged.find("File 1 of 1: Done")) << logged;
        EXPECT_TRUE(fs::exists(dir / "out" / "farm.xlsx"));
    }
}

// Standard output whose reader is gone (`zeltobatch ... | head -1` once head has its line) ends the
// program as it ends GNU tools, quietly by SIGPIPE, but only once the work is done: every workbook
// saved, no temporary file. Where SIGPIPE was ignored when it started it is a write error, told,
// with status 1, as GNU tools tell it then.
TEST_F(BatchRunTest, HeadlessProgramEndsBySigpipeOnlyOnceItsWorkIsDoneWhenTheListsReaderIsGone) {
    const std::vector<std::string> files = {Write("a.ztsx", OneYear(example)),
                                            Write("b.ztsx", OneYear(example))};
    const std::string out = (dir / "out").string();
    const std::string told = "zeltobatch: write error on standard output\n";
    for (const bool pipeIgnored : {false, true}) {
        SCOPED_TRACE(pipeIgnored ? "SIGPIPE ignored" : "SIGPIPE as the system leaves it");
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        int list[2], logPipe[2];
        ASSERT_EQ(0, ::pipe(list));
        ASSERT_EQ(0, ::pipe(logPipe));
        // The reader is gone before the program starts.
        ::close(list[0]);
        const pid_t child =
            StartProgram({"--locale", "C", "-o", out, files[0], files[1]}, list[1], logPipe[1], {logPipe[0]},
                         [pipeIgnored] { std::signal(SIGPIPE, pipeIgnored ? SIG_IGN : SIG_DFL); });
        ::close(list[1]);
        ::close(logPipe[1]);
        const std::string logged = ReadAll(logPipe[0]);
        int raw = 0;
        ASSERT_EQ(child, ::waitpid(child, &raw, 0));
        if (pipeIgnored) {
            EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == kExitNotAllDone) << ChildEnd(raw);
            EXPECT_TRUE(logged.size() >= told.size() && logged.substr(logged.size() - told.size()) == told)
                << logged;
        } else {
            EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGPIPE) << ChildEnd(raw);
            EXPECT_EQ(std::string::npos, logged.find(told)) << logged;
        }
        EXPECT_NE(std::string::npos, logged.find("2 files: 2 done, 0 failed; total time ")) << logged;
        std::set<std::string> written;
        for (const auto& e : fs::directory_iterator(dir / "out"))
            written.insert(e.path().filename().string());
        EXPECT_EQ(std::set<std::string>({"a.xlsx", "b.xlsx"}), written);
    }
}

// A workbook never replaces a file the batch reads: the simulation file itself, its climate file or
// workbook, another file's climate, found by identity however it is named. The batch is refused
// before anything runs, naming the workbook, the file writing it and the files reading it.
TEST_F(BatchRunTest, HeadlessProgramRefusesAWorkbookThatWouldReplaceAFileTheBatchReads) {
    const fs::path dalby = testdata::ClimateFile("dalby.silo.txt");
    ASSERT_TRUE(MakeClimateWorkbooks(dalby));
    const std::string trial = ReadFileText(kExample.parent_path() / "cutting_trial.ztsx");
    const auto fromBook = [&](const std::string& book) {
        return Replace(
            Replace(trial, "<UseSILO>TRUE</UseSILO>", "<UseSILO>FALSE</UseSILO>"),
            "<SILO_ClimateFileName>dalby.silo.txt</SILO_ClimateFileName>",
            "<Excel_ClimateFileName>" + book +
                "</Excel_ClimateFileName><Excel_ClimateWS>Site</Excel_ClimateWS><col_dt>1</col_dt><col_rain>2"
                "</col_rain><col_Tmn>3</col_Tmn><col_Tmx>4</col_Tmx><col_RS>5</col_RS><col_VP>6</col_VP>"
                "<col_WS>7</col_WS><col_CO2>8</col_CO2>");
    };
    for (const char* sub : {"a", "b", "c", "d"}) {
        fs::create_directories(dir / sub);
        fs::copy_file(dir / "climate.xlsx", dir / sub / "site.xlsx");
        fs::copy_file(dalby, dir / sub / "dalby.silo.txt");
    }
    struct Case {
        std::string name;
        std::vector<std::string> files;
        std::string output;  // "-s", or the output folder
        std::string problem;
        std::string hint;  // what the user may do
    };
    const std::string a = Write("a/farm.xlsx", OneYear(example)),
                      b = Write("b/site.ztsx", fromBook("site.xlsx")), c1 = Write("c/site.ztsx", trial),
                      c2 = Write("c/other.ztsx", fromBook("site.xlsx")),
                      d = Write("d/site.ztsx", fromBook("site.xlsx"));
    fs::copy_file(kClimate, dir / "a" / "ruakura.silo.txt");
    fs::create_directory_symlink(dir / "d", dir / "link");
    const Case cases[] = {
        {"a simulation file named as its workbook",
         {a},
         "-s",
         "file 1 would write its workbook over " + a + ", the simulation file of file 1",
         "write the workbooks to another folder (-o instead of -s)"},
        {"a climate workbook beside its simulation",
         {b},
         "-s",
         "file 1 would write its workbook over " + (dir / "b" / "site.xlsx").string() +
             ", the climate workbook of file 1",
         "write the workbooks to another folder (-o instead of -s)"},
        {"another file's climate workbook",
         {c1, c2},
         "-s",
         "file 1 would write its workbook over " + (dir / "c" / "site.xlsx").string() +
             ", the climate workbook of file 2",
         "write the workbooks to another folder (-o instead of -s)"},
        {"the folder named another way",
         {d},
         (dir / "link").string(),
         "file 1 would write its workbook over " + (dir / "link" / "site.xlsx").string() +
             ", the climate workbook of file 1",
         "give -o another folder"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> kept;
        for (const std::string& f : k.files) kept.push_back(ReadFileText(f));
        std::vector<std::string> climates;
        for (const char* sub : {"a", "b", "c", "d"})
            climates.push_back(ReadFileText(dir / sub / "site.xlsx"));
        std::vector<const char*> args = {"--locale", "C"};
        if (k.output == "-s") {
            args.push_back("-s");
        } else {
            args.push_back("-o");
            args.push_back(k.output.c_str());
        }
        for (const std::string& f : k.files) args.push_back(f.c_str());
        std::string printed, logged;
        EXPECT_EQ(2, RunProgram(args, printed, logged));
        // The cutting trials name no animal systems: the model's default one, set aside, is not
        // told.
        EXPECT_EQ("Loading simulations\nzeltobatch: " + k.problem +
                      "\nzeltobatch: rename such simulation files, or " + k.hint +
                      "\nzeltobatch: nothing was run\n",
                  logged);
        for (std::size_t i = 0; i < k.files.size(); ++i) EXPECT_EQ(kept[i], ReadFileText(k.files[i]));
        std::size_t at = 0;
        for (const char* sub : {"a", "b", "c", "d"})
            EXPECT_EQ(climates[at++], ReadFileText(dir / sub / "site.xlsx"));
    }

    // A workbook of an earlier run given among the simulation files does not load, so the run does
    // not read it: it is replaced as before (a "runs/*" that takes the workbooks of an earlier run
    // too). A climate workbook given so is still no results workbook, and stays.
    const std::string e = Write("e/farm.ztsx", OneYear(example));
    fs::copy_file(kClimate, dir / "e" / "ruakura.silo.txt");
    const std::string old = (dir / "e" / "farm.xlsx").string();
    std::string printed, logged;
    ASSERT_EQ(0, RunProgram({"--locale", "C", "-s", e.c_str()}, printed, logged)) << logged;
    EXPECT_EQ(1, RunProgram({"--locale", "C", "-s", e.c_str(), old.c_str()}, printed, logged)) << logged;
    EXPECT_NE(std::string::npos, printed.find("\tHarvello\tDone\n2\t" + old + "\t")) << printed;
    fs::remove(old);
    fs::copy_file(dir / "climate.xlsx", old);
    EXPECT_EQ(2, RunProgram({"--locale", "C", "-s", e.c_str(), old.c_str()}, printed, logged)) << logged;
    EXPECT_NE(std::string::npos, logged.find("zeltobatch: file 1 would write its workbook over " + old +
                                             ", which is not a results workbook of this program (a workbook "
                                             "this program did not write)\n"))
        << logged;
    EXPECT_EQ(ReadFileText(dir / "climate.xlsx"), ReadFileText(old));

    // The window's Run asks the same: the initial-conditions file in the user folder, which a
    // workbook may reach through a second hard link, is read by the batch too.
    fs::create_directories(dir / "user");
    fs::copy_file(kExample.parent_path() / "initial_conditions.pdkx", dir / "user" / "Spring.pdkx");
    fs::create_hard_link(dir / "user" / "Spring.pdkx", dir / "out" / "ic.xlsx");
    session->Load({Write("ic.ztsx", Replace(OneYear(example), "<UseUserPdkVars_IC>FALSE</UseUserPdkVars_IC>",
                                            "<UseUserPdkVars_IC>TRUE</UseUserPdkVars_IC><UserPdkVars_IC_name>"
                                            "Spring</UserPdkVars_IC_name>"))});
    EXPECT_EQ(V({"file 1 would write its workbook over " + (dir / "out" / "ic.xlsx").string() +
                 ", the initial-conditions file of file 1"}),
              session->RunProblems());
}

// A workbook replaces only a results workbook this program wrote. Whatever else has its name (a
// climate workbook of a simulation not in the batch, the settings file, a user's workbook, text,
// a link, a folder) is told before the run, naming the file and what it is, and stays as it was;
// and so does it when it is a run alone with -s, as a recipe of one file a process runs it.
TEST_F(BatchRunTest, HeadlessProgramReplacesOnlyItsOwnResultsWorkbooks) {
    ASSERT_TRUE(MakeClimateWorkbooks(kClimate));
    const std::string year = OneYear(example);
    fs::create_directories(dir / "runs");
    fs::copy_file(kClimate, dir / "runs" / "ruakura.silo.txt");
    const std::string farm = Write("runs/farm.ztsx", year);
    const std::string runs = (dir / "runs").string();
    const std::string book = runs + "/farm.xlsx";
    const std::string settings = runs + "/settings.reg";
    const os::testing::TSavedEnvironment saved{"ZELTO_SETTINGS_FILE"};
    const auto useSettings = [&](const std::string& file) {
        ::setenv("ZELTO_SETTINGS_FILE", file.c_str(), 1);
    };
    const std::string notOurs = ", which is not a results workbook of this program (";
    struct Case {
        std::string name;
        std::function<void()> make;  // puts the file in the workbook's place
        std::string what;            // how the refusal names it
        bool sameFolder;             // -s, else -o with the simulation file's folder
    };
    const Case cases[] = {
        {"another simulation's climate workbook", [&] { fs::copy_file(dir / "climate.xlsx", book); },
         notOurs + "a workbook this program did not write)", true},
        {"the settings file",
         [&] {
             std::ofstream(book) << "ZeltoSettings 1\n";
             useSettings(book);
         },
         ", the settings file", false},
        {"a settings file the program makes", [&] { useSettings(book); }, ", the settings file", false},
        {"a text file", [&] { std::ofstream(book) << "the user's notes"; }, notOurs + "not a workbook)",
         true},
        {"a link to a climate workbook", [&] { fs::create_symlink(dir / "climate.xlsx", book); },
         notOurs + "a symbolic link)", true},
        {"a folder", [&] { fs::create_directory(book); }, notOurs + "a folder)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSettings(settings);
        c.make();
        const auto before = fs::symlink_status(book).type();
        const std::string content = before == fs::file_type::regular ? ReadFileText(book) : "";
        std::string printed, logged;
        std::vector<const char*> args = {"--locale", "C", "-s", farm.c_str()};
        if (!c.sameFolder) args = {"--locale", "C", "-o", runs.c_str(), farm.c_str()};
        EXPECT_EQ(2, RunProgram(args, printed, logged));
        // A file the batch reads is left by renaming the simulation file; the user's own file in the
        // workbook's place is theirs to move or delete.
        EXPECT_EQ("Loading simulations\nzeltobatch: file 1 would write its workbook over " + book + c.what +
                      (c.what == ", the settings file"
                           ? "\nzeltobatch: rename such simulation files, or "
                           : "\nzeltobatch: move or delete the files the workbooks would replace, or ") +
                      (c.sameFolder ? "write the workbooks to another folder (-o instead of -s)"
                                    : "give -o another folder") +
                      "\nzeltobatch: nothing was run\n",
                  logged);
        EXPECT_NE(std::string::npos, printed.find("\tNot run\n")) << printed;
        if (c.what == ", the settings file") {
            EXPECT_EQ(0u, ReadFileText(book).find("ZeltoSettings 1\n"));
        } else {
            EXPECT_EQ(before, fs::symlink_status(book).type());
            EXPECT_EQ(content, before == fs::file_type::regular ? ReadFileText(book) : "");
        }
        fs::remove_all(book);
    }
    // Both in one batch: each gets its own way out.
    useSettings(book);
    const std::string notes = Write("runs/notes.ztsx", year);
    std::ofstream(runs + "/notes.xlsx") << "the user's notes";
    std::string printed, logged;
    EXPECT_EQ(
        2, RunProgram({"--locale", "C", "-o", runs.c_str(), farm.c_str(), notes.c_str()}, printed, logged));
    EXPECT_EQ(
        "Loading simulations\nzeltobatch: file 1 would write its workbook over " + book +
            ", the settings file\nzeltobatch: file 2 would write its workbook over " + runs + "/notes.xlsx" +
            notOurs +
            "not a workbook)\nzeltobatch: rename such simulation files, or give -o another folder\n"
            "zeltobatch: move or delete the files the workbooks would replace, or give -o another folder\n"
            "zeltobatch: nothing was run\n",
        logged);
}

// A file that takes the workbook's name during the run (a user's copy, another process's file) is
// not replaced either: the save reads it first, the file ends "Export error" naming it and what it
// is, and the batch goes on.
TEST_F(BatchRunTest, AFileThatTakesTheWorkbooksNameDuringTheRunIsKept) {
    const std::string a = Write("a.ztsx", OneYear(example)), b = Write("b.ztsx", OneYear(example));
    const fs::path taken = dir / "out" / "a.xlsx";
    view.onRunning = [&](const std::string& file) {
        if (file.size() >= 7 && file.compare(file.size() - 7, 7, "/a.ztsx") == 0)
            std::ofstream(taken) << "the user's";
    };
    session->Load({a, b});
    ASSERT_TRUE(session->RunProblems().empty());
    session->Run();
    EXPECT_EQ(V({"Export error", "Done"}), Statuses()) << log.str();
    EXPECT_EQ(taken.string() +
                  " is not a results workbook of this program (not a workbook), so it was left as it is",
              session->Note(1));
    EXPECT_EQ("the user's", ReadFileText(taken));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(std::set<std::string>({"a.xlsx", "b.xlsx"}), names);
}

// Runs body in a child process as a user without privileges, as users run the program: the test's
// own, or "nobody" when the test runs as root (which writes through every permission). "" when
// there is no such user to become.
std::optional<std::string> AsUser(uid_t uid, gid_t gid, const std::function<std::string()>& body) {
    return os::testing::RunBounded(
        [&] {
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
                                     ::setresuid(uid, uid, uid) != 0))
                return std::string("cannot become user ") + std::to_string(uid);
            return body();
        },
        120);
}

// A results workbook the user may not replace stays as it is, told before the run (naming it and
// why) and, when it becomes so during the run, at the save ("Export error" naming it): one made
// read-only, another user's the user may not write, another user's in a shared folder with the
// sticky bit (as /tmp), and one the user cannot read, of which it cannot be told whether it is a
// results workbook at all. One the user may replace is replaced and keeps its permissions.
TEST_F(BatchRunTest, AWorkbookTheUserMayNotReplaceIsKept) {
    const bool root = ::geteuid() == 0;
    const passwd* nobody = root ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
    if (nobody == nullptr) GTEST_SKIP() << "no user to run as";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = root ? nobody->pw_gid : ::getegid();
    fs::permissions(dir, fs::perms::all, fs::perm_options::add);
    const fs::path home = dir / "home", out = home / "out", book = out / "farm.xlsx";
    fs::create_directories(out);
    fs::copy_file(kClimate, home / "ruakura.silo.txt");
    const std::string farm = Write("home/farm.ztsx", OneYear(example));
    // The program as the user runs it: into the documents folder, settings in the user's home.
    const auto run = [&](std::string& logged) {
        const std::optional<std::string> answer = AsUser(uid, gid, [&] {
            ::setenv("XDG_DOCUMENTS_DIR", out.c_str(), 1);
            ::setenv("ZELTO_SETTINGS_FILE", (home / "settings.reg").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            std::string printed, told;
            const int rc = RunProgram({"--locale", "C", "--no-stock", "--no-paddock", "--no-soil-water",
                                       "--no-soil-n", farm.c_str()},
                                      printed, told);
            return std::to_string(rc) + "\n" + told;
        });
        const std::string text = answer.value_or("no answer\n");
        logged = text.substr(text.find('\n') + 1);
        return text.substr(0, text.find('\n'));
    };
    for (const fs::path& p : {home, out}) ASSERT_EQ(0, ::chown(p.c_str(), uid, gid));
    std::string logged;
    ASSERT_EQ("0", run(logged)) << logged;
    const auto refused = [&](const std::string& why) {
        return "Loading simulations\nzeltobatch: file 1 would write its workbook over " + book.string() +
               ", which " + why +
               "\nzeltobatch: move or delete the files the workbooks would replace, or write the workbooks "
               "to another folder (-o)\nzeltobatch: nothing was run\n";
    };
    const std::string denied = std::strerror(EACCES);
    struct Case {
        const char* name;
        bool needsRoot;              // to make another user's file
        std::function<void()> make;  // from the user's own workbook, 0644 in the user's folder
        std::string why;             // "" when the workbook is replaced
        mode_t mode;                 // the workbook's permissions after the run
    };
    const Case cases[] = {
        {"made read-only", false, [&] { ::chmod(book.c_str(), 0444); }, "cannot be written (" + denied + ")",
         0444},
        {"another user's", true, [&] { (void)!::chown(book.c_str(), 0, 0); },
         "cannot be written (" + denied + ")", 0644},
        {"another user's in a sticky folder", true,
         [&] {
             (void)!::chown(book.c_str(), 0, 0);
             ::chmod(book.c_str(), 0666);
             (void)!::chown(out.c_str(), 0, 0);
             ::chmod(out.c_str(), 01777);
         },
         "belongs to another user in a folder that lets only a file's owner replace it", 0666},
        {"unreadable", false, [&] { ::chmod(book.c_str(), 0200); },
         "cannot be read (" + denied + ") to tell whether it is a results workbook of this program", 0200},
        {"private", false, [&] { ::chmod(book.c_str(), 0600); }, "", 0600},
        {"the group's", false, [&] { ::chmod(book.c_str(), 0664); }, "", 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root) continue;
        ASSERT_EQ(0, ::chown(out.c_str(), uid, gid));
        ASSERT_EQ(0, ::chmod(out.c_str(), 0755));
        fs::remove(book);
        ASSERT_EQ("0", run(logged)) << logged;
        ASSERT_EQ(0, ::chmod(book.c_str(), 0644));
        const auto before = FileIdentity(book.string());
        c.make();
        EXPECT_EQ(c.why.empty() ? "0" : "2", run(logged));
        if (!c.why.empty()) {
            EXPECT_EQ(refused(c.why), logged);
            EXPECT_EQ(before, FileIdentity(book.string())) << "replaced";
        } else {
            EXPECT_NE(before, FileIdentity(book.string())) << "not replaced: " << logged;
        }
        struct stat st {};
        ASSERT_EQ(0, ::stat(book.c_str(), &st));
        EXPECT_EQ(c.mode, st.st_mode & 07777) << std::oct << (st.st_mode & 07777);
    }

    // Made read-only while the batch runs: the save asks again and keeps it.
    ASSERT_EQ(0, ::chown(out.c_str(), uid, gid));
    ASSERT_EQ(0, ::chmod(out.c_str(), 0755));
    ASSERT_EQ(0, ::chmod(book.c_str(), 0644));
    ASSERT_EQ(0, ::chown(book.c_str(), uid, gid));
    const std::string before = ReadFileText(book);
    const std::optional<std::string> answer = AsUser(uid, gid, [&] {
        TBatchSession batch(view, std::make_unique<TBatchModel>(options, rtl::FormatSettings::Invariant()),
                            out.string());
        batch.Setup();
        batch.Choices = TExportChoices{true, false, false, false, false, 1};
        batch.Load({farm});
        if (!batch.RunProblems().empty()) return batch.RunProblems().front();
        view.onRunning = [&](const std::string&) { ::chmod(book.c_str(), 0444); };
        batch.Run();
        return batch.Status(1) + "\n" + batch.Note(1);
    });
    EXPECT_EQ(
        "Export error\n" + book.string() + " cannot be written (" + denied + "), so it was left as it is",
        answer.value_or(""));
    EXPECT_EQ(before, ReadFileText(book));
}

// A rerun over the folder of an earlier run replaces that run's workbooks as they were written: in
// one session, and in a second process after a first.
TEST_F(BatchRunTest, ARerunReplacesTheProgramsOwnEarlierWorkbooks) {
    const std::string farm = Write("farm.ztsx", OneYear(example));
    const fs::path book = dir / "out" / "farm.xlsx";
    session->Choices = TExportChoices{true, false, false, false, false, 1};
    session->Load({farm});
    session->Run();
    ASSERT_EQ(V({"Done"}), Statuses()) << log.str();
    EXPECT_EQ(
        (std::map<std::string, std::string>{
            {kResultsMarkName, std::string(kResultsMarkValue) + " " + office::PackageDigest(book.string())}}),
        office::ReadCustomProperties(book.string()));
    const auto first = FileIdentity(book.string());
    session->Run();
    EXPECT_EQ(V({"Done"}), Statuses()) << log.str();
    EXPECT_NE(first, FileIdentity(book.string())) << "the rerun did not replace the workbook";

    // Two processes, one after the other, over one folder.
    const std::string out = (dir / "out").string();
    for (int run = 1; run <= 2; ++run) {
        const auto before = FileIdentity(book.string());
        const std::optional<std::string> answer = os::testing::RunBounded(
            [&] {
                std::string printed, logged;
                const int rc = RunProgram({"--locale", "C", "-o", out.c_str(), "--no-stock", "--no-paddock",
                                           "--no-soil-water", "--no-soil-n", farm.c_str()},
                                          printed, logged);
                return std::to_string(rc) + "\n" + printed + logged;
            },
            120);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(0u, answer->find("0\n")) << *answer;
        EXPECT_NE(before, FileIdentity(book.string())) << "run " << run;
    }
}

// Whether the tools that edit a workbook as users do are here: openpyxl under the system
// interpreter, and LibreOffice when asked for.
std::string MissingEditTools(bool libreOffice) {
    if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0)
        return "openpyxl is not installed for /usr/bin/python3";
    if (libreOffice && std::system("command -v soffice >/dev/null 2>&1") != 0)
        return "soffice is not installed";
    return "";
}

// A results workbook is replaced only as the program wrote it. One saved since by another program
// (openpyxl with a sheet "My analysis" added or with nothing added, LibreOffice, which keeps the
// mark), one whose sheets or properties were changed part by part with the mark kept (a cell's text
// changed, or one digit of a number, which leaves every part its size), one with any other single
// part changed alone in place (the styles, the workbook part, the document properties, ...), one with
// the mark of a build before the mark carried a digest, and one without the mark whose Info sheet
// is ours, is the user's: the check before the batch names it and says to move or delete it, a
// batch run anyway refuses the file before its simulation ("Export error", the note naming the
// workbook), the headless program runs nothing, and the workbook stays byte for byte. The same
// parts deflated anew are still as written; a workbook that is not ours is told as before.
TEST_F(BatchRunTest, AResultsWorkbookChangedSinceItWasWrittenIsKept) {
    const bool soffice = MissingEditTools(true).empty();
    if (const std::string missing = MissingEditTools(false); !missing.empty()) GTEST_SKIP() << missing;
    const std::string farm = Write("farm.ztsx", OneYear(example));
    const fs::path book = dir / "out" / "farm.xlsx", written = dir / "written.xlsx";
    const std::string out = (dir / "out").string();
    session->Choices = TExportChoices{true, false, false, false, false, 1};
    session->Load({farm});
    session->Run();
    ASSERT_EQ(V({"Done"}), Statuses()) << log.str();
    fs::copy_file(book, written);

    const std::string editor = std::string(ZELTO_SOURCE_DIR) + "/app/tests/edit_results_workbook.py";
    const std::string changed = kMayHoldChanges;
    const std::string notOurs =
        "is not a results workbook of this program (a workbook this program did not write)";
    struct Case {
        std::string edit;  // an edit of edit_results_workbook.py, or "libreoffice"
        std::string why;   // "" when the workbook is replaced
    };
    std::vector<Case> cases = {
        {"add-sheet", changed},      {"resave", changed},
        {"libreoffice", changed},    {"cell-in-place", changed},
        {"digit-in-place", changed}, {"part-added", changed},
        {"property-added", changed}, {"mark-without-digest", changed},
        {"another-info", notOurs},   {"another-first", notOurs},
        {"recompressed", ""},
    };
    // Each part beside the sheets and the properties, changed alone.
    for (const char* part :
         {"xl/styles.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/theme/theme1.xml",
          "docProps/core.xml", "docProps/app.xml", "[Content_Types].xml", "_rels/.rels"})
        cases.push_back({std::string("in-place:") + part, changed});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        const std::string& edit = c.edit;
        if (edit == "libreoffice" && !soffice) {
            std::cout << "[ SKIPPED  ] the LibreOffice case: " << MissingEditTools(true) << '\n';
            continue;
        }
        const fs::path edited = dir / "edited";
        fs::remove_all(edited);
        fs::create_directories(edited);
        std::string cmd;
        if (edit == "libreoffice") {
            // Loaded and saved again as xlsx, as a user who opens and saves it would.
            cmd = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" + edited.string() +
                  "/profile --headless --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir '" +
                  edited.string() + "' written.xlsx >/dev/null 2>&1";
        } else {
            cmd = "/usr/bin/python3 '" + editor + "' '" + edit + "' '" + written.string() + "' '" +
                  (edited / "written.xlsx").string() + "'";
        }
        ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
        if (edit == "libreoffice") {
            ASSERT_EQ(
                1u, office::ReadCustomProperties((edited / "written.xlsx").string()).count(kResultsMarkName))
                << "LibreOffice dropped the mark";
        }
        fs::remove(book);
        fs::copy_file(edited / "written.xlsx", book);
        const std::string content = ReadFileText(book);
        const auto identity = FileIdentity(book.string());

        EXPECT_EQ(c.why, WhyNotReplace(book.string()));
        EXPECT_EQ(c.why.empty()
                      ? V()
                      : V({"file 1 would write its workbook over " + book.string() + ", which " + c.why}),
                  session->RunProblems());
        bool simulated = false;
        view.onRunning = [&](const std::string&) { simulated = true; };
        session->Run();
        view.onRunning = nullptr;
        if (c.why.empty()) {
            EXPECT_EQ(V({"Done"}), Statuses()) << log.str();
            EXPECT_NE(identity, FileIdentity(book.string())) << "not replaced";
            EXPECT_EQ("", WhyNotReplace(book.string())) << "the new workbook is not as written";
            continue;
        }
        // Refused before the simulation, the workbook as it was.
        EXPECT_EQ(V({"Export error"}), Statuses());
        EXPECT_EQ(book.string() + " " + c.why + ", so it was left as it is", session->Note(1));
        EXPECT_FALSE(simulated);
        EXPECT_TRUE(content == ReadFileText(book)) << "changed";
        // The program as a user runs it a second time over the folder: nothing runs.
        std::string printed, logged;
        EXPECT_EQ(2, RunProgram({"--locale", "C", "-o", out.c_str(), "--no-stock", "--no-paddock",
                                 "--no-soil-water", "--no-soil-n", farm.c_str()},
                                printed, logged));
        EXPECT_EQ(
            "Loading simulations\nzeltobatch: file 1 would write its workbook over " + book.string() +
                ", which " + c.why +
                "\nzeltobatch: move or delete the files the workbooks would replace, or give -o another "
                "folder\n"
                "zeltobatch: nothing was run\n",
            logged);
        EXPECT_TRUE(content == ReadFileText(book)) << "changed";
    }
}

// Generated sequences of what befalls a workbook between runs: runs, edits by other programs
// (the zip-level ones of edit_results_workbook.py, and openpyxl's added sheet), a copy of the
// workbook as written put back, its write permission taken and given back, its removal. A run
// replaces the workbook exactly when it is as the program wrote it and has a write permission bit
// (else the file ends "Export error" before its simulation and the workbook stays byte for byte),
// and the check says so beforehand. ZELTO_WORKBOOK_SEED chooses the first seed (one sequence unless
// ZELTO_WORKBOOK_SEQUENCES says how many).
TEST_F(BatchRunTest, GeneratedSequencesReplaceAWorkbookExactlyWhenItIsAsWrittenAndWritable) {
    if (const std::string missing = MissingEditTools(false); !missing.empty()) GTEST_SKIP() << missing;
    const char* seedText = std::getenv("ZELTO_WORKBOOK_SEED");
    const char* countText = std::getenv("ZELTO_WORKBOOK_SEQUENCES");
    const auto first = seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : 7301u;
    const int sequences = countText ? std::atoi(countText) : seedText ? 1 : 4;
    constexpr int kSteps = 16;
    std::printf("workbook sequences: %d of %d steps from seed %u\n", sequences, kSteps, first);
    const std::string farm = Write("farm.ztsx", OneYear(example));
    const fs::path book = dir / "out" / "farm.xlsx", pristine = dir / "pristine.xlsx",
                   edited = dir / "edited.xlsx";
    const std::string editor = std::string(ZELTO_SOURCE_DIR) + "/app/tests/edit_results_workbook.py";
    const char* const edits[] = {"cell-in-place",       "part-added",   "property-added",
                                 "mark-without-digest", "recompressed", "add-sheet"};
    session->Choices = TExportChoices{true, false, false, false, false, 1};
    session->Load({farm});
    for (int n = 0; n < sequences; ++n) {
        const std::uint32_t seed = first + static_cast<std::uint32_t>(n);
        std::mt19937 random(seed);
        const auto pick = [&](int count) {
            return static_cast<int>(random() % static_cast<unsigned>(count));
        };
        if (fs::exists(book)) ::chmod(book.c_str(), 0644);
        fs::remove(book);
        fs::remove(pristine);
        bool exists = false, asWritten = false, writable = true;
        std::string steps;
        for (int step = 0; step < kSteps; ++step) {
            // A run in three of eight steps, each other step in one.
            const int roll = pick(8);
            const int what = exists ? std::max(0, roll - 2) : roll < 5 ? 0 : 4;
            SCOPED_TRACE("seed " + std::to_string(seed) + ", steps" + steps);
            if (what == 0) {
                steps += " run";
                const bool replace = !exists || (asWritten && writable);
                EXPECT_EQ(replace, WhyNotReplace(book.string()).empty()) << WhyNotReplace(book.string());
                const auto before = FileIdentity(book.string());
                const std::string content = exists ? ReadFileText(book) : "";
                session->Run();
                if (replace) {
                    ASSERT_EQ(V({"Done"}), Statuses()) << log.str();
                    EXPECT_TRUE(!exists || before != FileIdentity(book.string())) << "not replaced";
                    fs::remove(pristine);
                    fs::copy_file(book, pristine);
                    exists = asWritten = true;
                } else {
                    EXPECT_EQ(V({"Export error"}), Statuses());
                    EXPECT_EQ(before, FileIdentity(book.string())) << "replaced";
                    EXPECT_TRUE(content == ReadFileText(book)) << "changed";
                }
            } else if (what == 1) {
                const std::string edit = edits[pick(6)];
                fs::remove(edited);
                const std::string cmd = "/usr/bin/python3 '" + editor + "' " + edit + " '" + book.string() +
                                        "' '" + edited.string() + "' 2>/dev/null";
                // An edit that finds nothing to change (no digest left to take away) is not made.
                if (std::system(cmd.c_str()) != 0) continue;
                steps += " " + edit;
                ::chmod(book.c_str(), 0644);
                fs::remove(book);
                fs::copy_file(edited, book);
                if (!writable) ::chmod(book.c_str(), 0444);
                if (edit != "recompressed") asWritten = false;
            } else if (what == 2) {
                steps += " chmod a-w";
                ::chmod(book.c_str(), 0444);
                writable = false;
            } else if (what == 3) {
                steps += " chmod u+w";
                ::chmod(book.c_str(), 0644);
                writable = true;
            } else if (what == 4) {
                // The copy of the workbook as the last run wrote it, when there is one.
                if (!fs::exists(pristine)) continue;
                steps += " copy back";
                if (exists) ::chmod(book.c_str(), 0644);
                fs::remove(book);
                fs::copy_file(pristine, book);
                if (!writable) ::chmod(book.c_str(), 0444);
                exists = asWritten = true;
            } else {
                steps += " delete";
                ::chmod(book.c_str(), 0644);
                fs::remove(book);
                exists = asWritten = false;
                writable = true;
            }
        }
        std::printf("seed %u:%s\n", seed, steps.c_str());
    }
}

// A workbook without write permission bits is kept whoever runs the program, root too (whom no
// access check stops: the tests run as root in CI), told before the run and refused before the
// simulation; given the bits back it is replaced as any other.
TEST_F(BatchRunTest, AWorkbookWithoutWritePermissionIsKeptForEveryUser) {
    const std::string farm = Write("farm.ztsx", OneYear(example));
    const fs::path book = dir / "out" / "farm.xlsx";
    const std::string out = (dir / "out").string();
    session->Choices = TExportChoices{true, false, false, false, false, 1};
    session->Load({farm});
    session->Run();
    ASSERT_EQ(V({"Done"}), Statuses()) << log.str();
    const std::string why = std::string("cannot be written (") + std::strerror(EACCES) + ")";
    for (const mode_t mode : {0444, 0400, 0555}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(0, ::chmod(book.c_str(), mode));
        const std::string content = ReadFileText(book);
        const auto identity = FileIdentity(book.string());
        EXPECT_EQ(why, WhyNotReplace(book.string()));
        bool simulated = false;
        view.onRunning = [&](const std::string&) { simulated = true; };
        session->Run();
        view.onRunning = nullptr;
        EXPECT_EQ(V({"Export error"}), Statuses());
        EXPECT_EQ(book.string() + " " + why + ", so it was left as it is", session->Note(1));
        EXPECT_FALSE(simulated);
        std::string printed, logged;
        EXPECT_EQ(2, RunProgram({"--locale", "C", "-o", out.c_str(), "--no-stock", "--no-paddock",
                                 "--no-soil-water", "--no-soil-n", farm.c_str()},
                                printed, logged));
        EXPECT_NE(std::string::npos, logged.find(book.string() + ", which " + why + "\n")) << logged;
        EXPECT_TRUE(content == ReadFileText(book)) << "changed";
        EXPECT_EQ(identity, FileIdentity(book.string()));
        struct stat st {};
        ASSERT_EQ(0, ::stat(book.c_str(), &st));
        EXPECT_EQ(mode, st.st_mode & 07777);
    }
    ASSERT_EQ(0, ::chmod(book.c_str(), 0644));
    const auto identity = FileIdentity(book.string());
    session->Run();
    EXPECT_EQ(V({"Done"}), Statuses()) << log.str();
    EXPECT_NE(identity, FileIdentity(book.string())) << "not replaced";
}

// The clean-up of a killed save's temporary file goes by the name's exact form: files of the user's
// beside the workbook whose names begin as a temporary's (".farm.xlsx.backup", notes, a simulation
// file given after farm.ztsx in the same batch) are never touched.
TEST_F(BatchRunTest, SavesLeaveTheUsersFilesNearAWorkbooksNameAlone) {
    const std::string year = OneYear(example);
    fs::create_directories(dir / "runs");
    fs::copy_file(kClimate, dir / "runs" / "ruakura.silo.txt");
    const std::string farm = Write("runs/farm.ztsx", year), later = Write("runs/.farm.xlsx.run001", year);
    const std::string backup = Write("runs/.farm.xlsx.backup", "yesterday's workbook"),
                      notes = Write("runs/.farm.xlsx.notes1", "notes");
    std::string printed, logged;
    EXPECT_EQ(0, RunProgram({"--locale", "C", "-s", "--no-stock", "--no-paddock", "--no-soil-water",
                             "--no-soil-n", farm.c_str(), later.c_str()},
                            printed, logged))
        << logged;
    EXPECT_NE(std::string::npos,
              printed.find("\n2\t" + later + "\t" + (dir / "runs" / ".farm.xlsx.xlsx").string() +
                           "\tHarvello\tDone\n"))
        << printed;
    EXPECT_EQ(year, ReadFileText(later));
    EXPECT_EQ("yesterday's workbook", ReadFileText(backup));
    EXPECT_EQ("notes", ReadFileText(notes));
}

// A workbook name near the longest the folder holds (255 bytes) is saved: the save's temporary
// name is cut to fit, at a character's start, and one such temporary left by a killed save is
// cleared. A name longer than the folder holds is refused before anything runs.
TEST_F(BatchRunTest, HeadlessProgramSavesWorkbooksWhoseNamesNearTheLongestAFolderHolds) {
    const std::string year = OneYear(example);
    const std::string out = (dir / "out").string();
    std::vector<std::string> titles;
    std::vector<const char*> args = {
        "--locale", "C", "-o", out.c_str(), "--no-stock", "--no-paddock", "--no-soil-water", "--no-soil-n"};
    std::vector<std::string> files;
    for (const std::size_t length : {248u, 252u, 255u}) {
        // Two-byte characters, so that the cut falls inside one.
        std::string title;
        while (title.size() + 2 <= length - 5) title += "\xC3\xA9";
        if (title.size() < length - 5) title += 'x';
        titles.push_back(title);
        files.push_back(Write(title + ".ztsx", year));
    }
    for (const std::string& f : files) args.push_back(f.c_str());
    const std::string longest = titles.back() + ".xlsx";
    // 255 bytes less the dot, the mark and the six random characters leave 231 of the name, cut
    // back to the start of the character the 231st byte is in.
    const fs::path left = dir / "out" / ("." + longest.substr(0, 230) + ".zeltobatch-save-Ab12Cd");
    std::ofstream(left) << "left by a killed save";
    std::string printed, logged;
    EXPECT_EQ(0, RunProgram(args, printed, logged)) << logged;
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(std::set<std::string>({titles[0] + ".xlsx", titles[1] + ".xlsx", longest}), written);

    const std::string bare = Write(std::string(255, 'n'), year);
    EXPECT_EQ(2, RunProgram({"--locale", "C", "-o", out.c_str(), bare.c_str()}, printed, logged));
    EXPECT_EQ("Loading simulations\nzeltobatch: file 1 cannot write its workbook " + out + "/" +
                  std::string(255, 'n') +
                  ".xlsx: the name is 260 bytes long, the folder holds names of at most 255\n"
                  "zeltobatch: nothing was run\n",
              logged);
}

// Past the file-size limit (ulimit -f) a workbook fails its save, leaving no temporary file, and
// the batch goes on with the next file, instead of the program dying of SIGXFSZ.
TEST_F(BatchRunTest, HeadlessProgramPastTheFileSizeLimitEndsThatFileAsExportError) {
    const std::string big = Write("big.ztsx", example), small = Write("small.ztsx", OneYear(example));
    const std::string out = (dir / "out").string();
    const std::optional<std::string> answer = os::testing::RunBounded(
        [&] {
            // The five years' workbook takes some 3.6 MB, the one year's 0.8 MB.
            const rlimit limit{2'000'000, 2'000'000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::string printed, logged;
            const int rc =
                RunProgram({"--locale", "C", "-o", out.c_str(), big.c_str(), small.c_str()}, printed, logged);
            return std::to_string(rc) + "\n" + printed + logged;
        },
        120);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(0u, answer->find("1\n\tFile name\tOutput file\tModel\tStatus\n1\t" + big + "\t" + out +
                               "/big.xlsx\tHarvello\tExport error\n2\t" + small + "\t" + out +
                               "/small.xlsx\tHarvello\tDone\n"))
        << *answer;
    EXPECT_NE(std::string::npos,
              answer->find("\nFile 1 (" + big + "): Cannot save '" + out + "/big.xlsx': File too large\n"))
        << *answer;
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(std::set<std::string>({"small.xlsx"}), written);
}

// What goes to standard output is what a script reads: when it cannot be written (a full disk),
// the program does not end with 0.
TEST_F(BatchRunTest, HeadlessProgramEndsNotZeroWhenStandardOutputCannotBeWritten) {
    const std::string good = Write("good.ztsx", OneYear(example));
    const std::string out = (dir / "out").string();
    struct Case {
        std::vector<const char*> args;
        int rc;
    };
    const Case cases[] = {
        {{"--version"}, 1},
        {{"--help"}, 1},
        {{"--locale", "C", "-o", out.c_str(), good.c_str()}, 1},
        {{"--no-such-option"}, 2},  // nothing for standard output
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const std::optional<std::string> answer = os::testing::RunBounded(
            [&] {
                const int full = ::open("/dev/full", O_WRONLY);
                if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0) return std::string("no /dev/full");
                std::vector<const char*> argv(c.args.size() + 1, "zeltobatch");
                std::copy(c.args.begin(), c.args.end(), argv.begin() + 1);
                std::ostringstream logged;
                const int rc = RunHeadless(static_cast<int>(argv.size()), argv.data(), std::cout, logged);
                return std::to_string(rc) + "\n" + logged.str();
            },
            60);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(std::to_string(c.rc) + "\n", answer->substr(0, answer->find('\n') + 1)) << *answer;
        const std::string told = "zeltobatch: write error on standard output\n";
        EXPECT_EQ(c.rc != 2,
                  answer->size() >= told.size() && answer->substr(answer->size() - told.size()) == told)
            << *answer;
    }
}

// A UserName longer than the Info sheet's cell takes is cut, with a note before the batch, and
// every workbook is written; it used to fail each export after the whole run.
TEST_F(BatchRunTest, HeadlessProgramCutsAUserNameTooLongForTheInfoSheet) {
    const os::testing::TSavedEnvironment saved{"ZELTO_SETTINGS_FILE"};
    const std::string settings = Write("settings.reg",
                                       "ZeltoSettings 1\n[\"\\\\Software\\\\WFN\\\\Zelto\"]\n"
                                       "s \"UserName\" \"" +
                                           std::string(40000, 'u') + "\"\n");
    ::setenv("ZELTO_SETTINGS_FILE", settings.c_str(), 1);
    const std::string good = Write("good.ztsx", OneYear(example));
    const std::string out = (dir / "out").string();
    std::string printed, logged;
    EXPECT_EQ(0, RunProgram({"--locale", "C", "-o", out.c_str(), "--no-paddock", "--no-soil-water",
                             "--no-soil-n", good.c_str()},
                            printed, logged))
        << logged;
    EXPECT_EQ(0u,
              logged.find("Settings file " + settings +
                          ": UserName is 40000 characters, 40000 units of UTF-16 as a workbook's cell "
                          "counts them, more than its Info sheet takes (32757); its first 32757 characters "
                          "are used\nLoading simulations\n"))
        << logged.substr(0, 300);
    office::Application excel;
    const office::Variant name =
        excel.GetWorkbooks().Open((dir / "out" / "good.xlsx").string()).Worksheets("Info").Cell(2, 1);
    EXPECT_EQ(office::Variant("Username: " + std::string(32757, 'u')), name);
}

// The window's Cancel, handled where messages are, is handled inside a long day too: with every
// look at the cancel taking 100 ms a day takes many looks, and Cancel pressed in the first one ends
// the run at the next look, the file's status empty and nothing exported. Counted in looks, not on
// the clock: a loaded machine stretches the time between them.
TEST_F(BatchRunTest, CancelIsHandledInsideALongDay) {
    static std::atomic<int> looks{0};
    looks = 0;
    model::SetDayCheckHook(+[] {
        ++looks;
        ::usleep(100000);
    });
    const std::string farm = Write("farm.ztsx", OneYear(example));
    session->Load({farm});
    int looksAtPress = -1;
    view.cancelFile = farm;
    view.cancelDay = 1;
    view.cancel = [&] {
        looksAtPress = looks.load();
        session->Cancel();
    };
    session->Run();
    const int looksAtEnd = looks.load();
    model::SetDayCheckHook(nullptr);
    std::printf("Cancel pressed at look %d, the run ended at look %d\n", looksAtPress, looksAtEnd);
    ASSERT_GE(looksAtPress, 0) << "Cancel was never pressed";
    // The first day's first second, as the looks count it.
    EXPECT_LE(looksAtPress, 10) << "Cancel was not handled inside the first day";
    EXPECT_LE(looksAtEnd - looksAtPress, 2);
    EXPECT_EQ(V({""}), Statuses());
    EXPECT_TRUE(session->RunCancelled());
    EXPECT_FALSE(fs::exists(dir / "out" / "farm.xlsx"));
}

// The headless program's looks at the cancel, held one by one: the child's every look reports
// itself on one pipe and waits for the test's word on another.
int g_lookMarks = -1;
int g_lookWord = -1;
void HeldLook() {
    char c = 'L';
    (void)!::write(g_lookMarks, &c, 1);
    while (::read(g_lookWord, &c, 1) < 0 && errno == EINTR) {
    }
}

// A signal is seen inside a day, however long the day: the test holds the child's fifth look at
// the cancel (its first day is far from over), sends SIGTERM and lets the look go, and the program
// ends at that look or the next, nothing exported. Counted in looks, not on the clock: a loaded
// machine stretches the time between them, not their number.
TEST_F(BatchRunTest, HeadlessProgramEndsAtItsNextLookAfterASignalInsideALongDay) {
    const std::string farm = Write("farm.ztsx", example);
    const std::string out = (dir / "out").string();
    int logPipe[2], marks[2], words[2];
    ASSERT_EQ(0, ::pipe(logPipe));
    ASSERT_EQ(0, ::pipe(marks));
    ASSERT_EQ(0, ::pipe(words));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(logPipe[0]);
        ::close(marks[0]);
        ::close(words[1]);
        ::dup2(logPipe[1], STDERR_FILENO);
        g_lookMarks = marks[1];
        g_lookWord = words[0];
        model::SetDayCheckHook(&HeldLook);
        std::ostringstream printed;
        const char* args[] = {"zeltobatch", "--locale", "C", "-o", out.c_str(), farm.c_str()};
        const int rc = RunHeadless(6, args, printed, std::cerr);
        std::cerr.flush();
        ::_exit(rc);
    }
    ::close(logPipe[1]);
    ::close(marks[1]);
    ::close(words[0]);
    std::string childLog;
    int looks = 0, looksAtSignal = -1;
    pollfd fds[2] = {{logPipe[0], POLLIN, 0}, {marks[0], POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (::poll(fds, 2, -1) < 0) {
            ASSERT_EQ(EINTR, errno);
            continue;
        }
        char buffer[512];
        for (pollfd& f : fds) {
            if (f.fd < 0 || f.revents == 0) continue;
            const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(f.fd);
                f.fd = -1;
            } else if (f.fd == logPipe[0]) {
                childLog.append(buffer, static_cast<std::size_t>(n));
            } else {
                for (ssize_t i = 0; i < n; ++i) {
                    ++looks;
                    // Once the days run (the log says so), the signal's handler is in place.
                    if (looksAtSignal < 0 && looks >= 5 &&
                        childLog.find("File 1 of 1: ") != std::string::npos) {
                        looksAtSignal = looks;
                        ::kill(child, SIGTERM);
                    }
                    (void)!::write(words[1], "g", 1);
                }
            }
        }
    }
    ::close(words[1]);
    int raw = 0;
    ASSERT_EQ(child, ::waitpid(child, &raw, 0));
    std::printf("SIGTERM sent during look %d; %d looks in all\n", looksAtSignal, looks);
    ASSERT_GE(looksAtSignal, 0) << "the days never ran\n" << childLog;
    EXPECT_LE(looks - looksAtSignal, 1) << "the day went on after the signal\n" << childLog;
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM) << ChildEnd(raw) << "\n" << childLog;
    EXPECT_NE(std::string::npos, WithoutTimes(childLog).find("\nCancelled\nFile 1 of 1: Cancelled, T\n"))
        << childLog;
    EXPECT_FALSE(fs::exists(dir / "out" / "farm.xlsx"));
    // The help tells it so: a user who reads there that the day is finished first waits for it.
    std::string printed, logged;
    ASSERT_EQ(0, RunProgram({"--help"}, printed, logged));
    EXPECT_NE(std::string::npos,
              printed.find("Interrupting the program cancels the batch\n"
                           "inside the simulated day under way, or stops the save under way"))
        << printed;
}

}  // namespace
}  // namespace app
