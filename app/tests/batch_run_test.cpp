// Whole batches over the real model: the example farm and its variants read, run and exported,
// and each file's status as the list shows it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/batch_session.h"
#include "app/batch_session_model.h"
#include "app/batch_view_cli.h"
#include "app/file_utils.h"
#include "app/options.h"
#include "model/sim.h"
#include "model/storage.h"
#include "platform/office/workbook.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"

namespace app {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_farm.ztsx";
const fs::path kClimate = fs::path(ZELTO_SHARED_DATA_DIR) / "climate" / "ruakura.silo.txt";
const std::string kChecker = std::string(ZELTO_SOURCE_DIR) + "/app/tests/check_results_workbook.py";

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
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
        if (text.rfind("Running:  ", 0) == 0) day = 0;
    }
    void ProcessMessages() override {
        ++day;
        if (!cancelFile.empty() && statusLine == "Running:  " + cancelFile && day == cancelDay && cancel)
            cancel();
        TCliBatchView::ProcessMessages();
    }
    std::string statusLine;
    std::string cancelFile;
    int cancelDay = 0;
    int day = 0;
    std::function<void()> cancel;
};

class BatchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zelto_run_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        fs::copy_file(kClimate, dir / "ruakura.silo.txt");
        example = ReadText(kExample);
        options.UserFilePath = (dir / "user").string() + "/";
        auto m = std::make_unique<TBatchModel>(options, rtl::FormatSettings::Invariant());
        model = m.get();
        session = std::make_unique<TBatchSession>(view, std::move(m), (dir / "out").string());
        session->Setup();
        session->Choices = TExportChoices{true, true, true, true, true, 1};
        view.OnCancel([this] { session->Cancel(); });
        view.cancel = [this] { session->Cancel(); };
    }
    void TearDown() override { fs::remove_all(dir); }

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

    fs::path dir;
    std::string example;
    std::ostringstream log;
    TZTFrmOptions options{0, [](const std::string&) {}};
    CancellingView view{log};
    TBatchModel* model = nullptr;
    std::unique_ptr<TBatchSession> session;
};

using V = std::vector<std::string>;

// The facts the independent checker needs, taken from the simulation after its run.
std::string Facts(const TExportSim& sim, const model::TSimDates& dates, const TExportChoices& ch) {
    std::ostringstream f;
    const auto iso = [](double day) {
        const rtl::DateParts p = rtl::DecodeDate(day);
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
        return std::string(text);
    };
    f << "{\"first_day\": \"" << iso(dates.dt_start) << "\", \"last_day\": \"" << iso(dates.dt_end) << "\", ";
    auto list = [&](auto& flags, int n) {
        std::string s = "[";
        for (int i = 1; i <= n; ++i)
            if (flags[i]) s += (s.size() > 1 ? ", " : "") + std::to_string(i);
        return s + "]";
    };
    std::string paddocks = list(sim.ImplementPaddock, model::kMaxPaddocks);
    f << "\"paddocks\": " << paddocks << ", \"no_paddocks\": " << sim.NoPaddocks
      << ", \"single\": " << (sim.SinglePdkSim ? "true" : "false")
      << ", \"single_paddock\": " << sim.SinglePdk
      << ", \"animals\": " << list(sim.ImplementAnimalSys, kExportAnimalSystems)
      << ", \"man_option\": " << sim.ManOption
      << ", \"include_an_averages\": " << (sim.IncludeAnAverages ? "true" : "false")
      << ", \"f_CH4\": " << sim.CH4toCO2e << ", \"f_N2O\": " << sim.N2OtoCO2e
      << ", \"fMilkSolids\": " << sim.fMilkSolids << ", \"fN_milk\": " << sim.fN_milk
      << ", \"no_layers\": " << sim.NoLayers << ", \"layers_cm\": [";
    for (int i = 1; i <= 32; ++i)
        f << (i > 1 ? ", " : "") << "[" << rtl::Round(sim.zt[i] * 100.0) << ", "
          << rtl::Round(sim.zb[i] * 100.0) << "]";
    f << "], \"species\": {";
    bool firstPdk = true;
    for (int p = 1; p <= model::kMaxPaddocks; ++p) {
        if (!sim.ImplementPaddock[p]) continue;
        f << (firstPdk ? "" : ", ") << "\"" << p << "\": {";
        firstPdk = false;
        bool firstSlot = true;
        for (int s = 1; s <= kExportSlots; ++s) {
            if (sim.Paddocks[p].SlotSpecies[s].empty()) continue;
            f << (firstSlot ? "" : ", ") << "\"" << s << "\": \"" << sim.Paddocks[p].SlotSpecies[s] << "\"";
            firstSlot = false;
        }
        f << "}";
    }
    f << "}, \"choices\": {\"ghg\": " << ch.GHG << ", \"stock\": " << ch.Stock
      << ", \"paddock\": " << ch.Paddock << ", \"soil_water\": " << ch.SoilWater
      << ", \"soil_n\": " << ch.SoilN << ", \"profile_paddock\": " << ch.ProfilePaddock << "}}";
    return f.str();
}

// Every example, ours and the readers' samples, with the real climate it names.
TEST_F(BatchRunTest, EveryExampleRunsToAWorkbookTheIndependentCheckerAccepts) {
    for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
        fs::copy_file(fs::path(ZELTO_SHARED_DATA_DIR) / "climate" / climate, dir / "out" / climate);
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
        ASSERT_EQ(0, model->LoadSimFile(file.string(), modelText));
        const TRunOutcome outcome = model->RunSimulation([] { return false; });
        ASSERT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.message;
        ASSERT_TRUE(model->ExportResults(file.string(), session->Choices, outcome));
        const fs::path workbook = fs::path(file).replace_extension(".xlsx");
        model->SaveWorkbook(workbook.string());

        std::ofstream(dir / "facts.json")
            << Facts(ReadExportSim(model->Sim()), model->Sim().FDates, session->Choices);
        const std::string cmd = "/usr/bin/python3 '" + kChecker + "' '" + workbook.string() + "' '" +
                                (dir / "facts.json").string() + "' > '" + (dir / "checker.txt").string() +
                                "' 2>&1";
        const int raw = std::system(cmd.c_str());
        const std::string checked = ReadText(dir / "checker.txt");
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << checked;
        EXPECT_NE(std::string::npos, checked.find(" 0 failures")) << checked;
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
    ASSERT_EQ(0, [&] {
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

// A carbon dioxide level the model cannot compute with fails on the first day: what was stored is
// still exported, and the list and the Info sheet say that the run did not complete.
TEST_F(BatchRunTest, RunStoppedByAnErrorIsExportedAsIncomplete) {
    const std::string a =
        Write("a.ztsx", Replace(OneYear(example), "<elevation>40</elevation>",
                                "<elevation>40</elevation><CO2_const_value>1e38</CO2_const_value>"));
    // A value a file does not give keeps the previous file's, so the next file names its own.
    const std::string b =
        Write("b.ztsx", Replace(OneYear(example), "<elevation>40</elevation>",
                                "<elevation>40</elevation><CO2_const_value>380</CO2_const_value>"));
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

// The user's initial conditions, named the way another machine stored them, come from the user
// folder; one that cannot be read refuses the run with a message.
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
    session->Load({Write("good.ztsx", usingIC("D:\\runs\\Spring start.pdkx")),
                   Write("broken.ztsx", usingIC("Broken"))});
    log.str("");
    session->Run();
    EXPECT_EQ(V({"Done", "Simulation error"}), Statuses()) << log.str();
    EXPECT_NE(std::string::npos, log.str().find("Can't read the initialisation file: \n\r\n\r")) << log.str();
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
    const fs::path dalby = fs::path(ZELTO_SHARED_DATA_DIR) / "climate" / "dalby.silo.txt";
    const std::string cmd = "/usr/bin/python3 '" + std::string(ZELTO_SOURCE_DIR) +
                            "/platform/office/tests/make_workbooks.py' '" + dir.string() + "' '" +
                            dalby.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    fs::copy_file(dalby, dir / "dalby.silo.txt");
    const std::string trial = ReadText(kExample.parent_path() / "cutting_trial.ztsx");
    const std::string fromBook = Replace(
        Replace(trial, "<UseSILO>TRUE</UseSILO>", "<UseSILO>FALSE</UseSILO>"),
        "<SILO_ClimateFileName>dalby.silo.txt</SILO_ClimateFileName>",
        "<Excel_ClimateFileName>climate.xlsx</Excel_ClimateFileName><Excel_ClimateWS>Site</Excel_ClimateWS>"
        "<col_dt>1</col_dt><col_rain>2</col_rain><col_Tmn>3</col_Tmn><col_Tmx>4</col_Tmx><col_RS>5</col_RS>"
        "<col_VP>6</col_VP><col_WS>7</col_WS><col_CO2>8</col_CO2>");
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
    EXPECT_EQ("\tFile name\tOutput file\tModel\tStatus\n1\t" + good + "\t" + out +
                  "/good.xlsx\tHarvello\tDone\nWorkbook 1: " + out + "/good.xlsx\n",
              printed);
    EXPECT_EQ(
        "Loading simulations\nRunning:  My Documents/good.ztsx\nFile 1 of 1: 1 Jul 2005 to 30 Jun 2006\n"
        "Exporting to:  My Documents/out/good.xlsx\nFile 1 of 1: Done, T\n"
        "1 file: 1 done, 0 failed; total time T\n",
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

TEST_F(BatchRunTest, HeadlessProgramCommandLine) {
    const std::string good = Write("good.ztsx", OneYear(example));
    struct Case {
        std::vector<const char*> args;
        int rc;
        std::string logStart;  // "" when the log is not looked at
    };
    const Case cases[] = {
        {{}, 2, "Usage: zeltobatch"},
        {{"--paddock", "31", good.c_str()}, 2, "zeltobatch: the paddock must be a number from 1 to 30\n"},
        {{"--paddock=0", good.c_str()}, 2, "zeltobatch: the paddock must be a number from 1 to 30\n"},
        {{"--output-folder"}, 2, "zeltobatch: --output-folder needs a value\n"},
        {{"--output-folder=", good.c_str()}, 2, "zeltobatch: --output-folder needs a value\n"},
        {{"--locale", "xx_YY.UTF-8", good.c_str()},
         2,
         "zeltobatch: the locale xx_YY.UTF-8 is not installed ('locale -a' lists those that are)\n"},
        {{"--locale=", good.c_str()}, 2, "zeltobatch: --locale needs a value\n"},
        {{"--same-folder=yes", good.c_str()}, 2, "zeltobatch: --same-folder takes no value\n"},
        {{"--no-such-option", good.c_str()}, 2, "zeltobatch: unknown option --no-such-option\n"},
        {{"-x=1", good.c_str()}, 2, "zeltobatch: unknown option -x=1\n"},
    };
    for (const Case& c : cases) {
        std::string printed, logged;
        const std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(c.rc, RunProgram(c.args, printed, logged)) << shown;
        EXPECT_EQ(c.logStart, logged.substr(0, c.logStart.size())) << shown;
        EXPECT_EQ(std::string::npos, logged.find("Running:")) << shown;
    }
    std::string printed, logged;
    EXPECT_EQ(0, RunProgram({"--help"}, printed, logged));
    EXPECT_EQ(0u, printed.find("Usage: zeltobatch"));
    EXPECT_EQ(0, RunProgram({"--version"}, printed, logged));
    EXPECT_EQ("zeltobatch " + GetProgramVersion().text + " (model version 5.8.2)\n", printed);
    EXPECT_EQ("", logged);
}

// What would spoil the batch is told before any file is simulated, and nothing is run.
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
            "zeltobatch: rename such files, or write each workbook beside its simulation file (-s)\n"
            "zeltobatch: nothing was run\n",
        logged);
    EXPECT_EQ("", printed);
    EXPECT_TRUE(fs::is_empty(dir / "out"));

    // Beside their simulation files only the two in one folder still clash.
    EXPECT_EQ(2,
              RunProgram({"--locale", "C", "-s", a.c_str(), otherA.c_str(), hvA.c_str()}, printed, logged));
    EXPECT_NE(std::string::npos,
              logged.find("files 1 and 3 would write the same workbook " + (dir / "a.xlsx").string()))
        << logged;

    const std::string notThere = (dir / "not-there").string();
    EXPECT_EQ(2, RunProgram({"--locale", "C", "-o", notThere.c_str(), a.c_str()}, printed, logged));
    EXPECT_EQ("Loading simulations\nzeltobatch: cannot write workbooks to " + notThere +
                  ": it does not exist\nzeltobatch: nothing was run\n",
              logged);
    EXPECT_EQ(2, RunProgram({"--locale", "C", "-o", a.c_str(), b.c_str()}, printed, logged));
    EXPECT_NE(std::string::npos, logged.find("cannot write workbooks to " + a + ": it is not a folder\n"))
        << logged;
    EXPECT_FALSE(fs::exists(dir / "b.xlsx"));

    // A file that cannot be read writes nothing, so it clashes with no one.
    const std::string broken = Write("sub/a.ztsx", "<not xml");
    EXPECT_EQ(1,
              RunProgram({"--locale", "C", "-o", out.c_str(), a.c_str(), broken.c_str()}, printed, logged));
    EXPECT_TRUE(fs::exists(dir / "out" / "a.xlsx"));
}

// The first interrupt cancels at the end of the day; the program then ends with the status a
// shell expects after that signal.
TEST_F(BatchRunTest, HeadlessProgramEndsWithTheSignalsStatusAfterAnInterrupt) {
    const std::string farm = Write("farm.ztsx", example);
    const std::string out = (dir / "out").string();
    for (const auto& [sig, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(sig);
        int pipeFds[2];
        ASSERT_EQ(0, ::pipe(pipeFds));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            ::dup2(pipeFds[1], STDERR_FILENO);
            std::ostringstream printed;
            const char* args[] = {"zeltobatch", "--locale", "C", "-o", out.c_str(), farm.c_str()};
            const int rc = RunHeadless(6, args, printed, std::cerr);
            std::cerr.flush();
            ::_exit(rc);
        }
        ::close(pipeFds[1]);
        std::string logged;
        bool signalled = false;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
            logged.append(buffer, static_cast<std::size_t>(n));
            // Once the days run, the signal's handler is in place.
            if (!signalled && logged.find("File 1 of 1: ") != std::string::npos) {
                ::kill(child, sig);
                signalled = true;
            }
        }
        ::close(pipeFds[0]);
        int raw = 0;
        ASSERT_EQ(child, ::waitpid(child, &raw, 0));
        ASSERT_TRUE(WIFEXITED(raw)) << logged;
        EXPECT_EQ(status, WEXITSTATUS(raw)) << logged;
        EXPECT_NE(std::string::npos,
                  WithoutTimes(logged).find("\nCancelled\nFile 1 of 1: Cancelled, T\n"
                                            "1 file: 0 done, 0 failed, 1 cancelled; total time T\n"))
            << logged;
        EXPECT_FALSE(fs::exists(dir / "out" / "farm.xlsx"));
    }
}

}  // namespace
}  // namespace app
