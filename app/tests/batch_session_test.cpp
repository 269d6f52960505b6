// The batch session's bookkeeping over a scripted model: what the file list, the status line and
// the message boxes show for each way a file can load, run and export.
#include "app/batch_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

#include "app/batch_view_cli.h"

namespace app {
namespace {

// How one scripted file behaves; every call is recorded.
struct Script {
    int loadCode = 0;
    std::string model = "Zelto";
    bool loadThrows = false;
    int reloadCode = -1;  // when >= 0, the code of every read after the first
    TRunOutcome::Kind run = TRunOutcome::Completed;
    std::string refusal;
    bool runThrows = false;
    int cancelOnDay = 0;  // asks for Cancel while this day is processed
    int days = 5;
    bool exportFails = false;
    bool exportThrows = false;
    bool saveThrows = false;
};

class ScriptedModel final : public IBatchModel {
public:
    ScriptedModel(std::map<std::string, Script>& scripts, std::vector<std::string>& calls,
                  TCliBatchView& view)
        : scripts_(scripts), calls_(calls), view_(view) {}

    int LoadSimFile(const std::string& fileName, std::string& model) override {
        calls_.push_back("load " + fileName);
        current_ = fileName;
        Script& s = scripts_[fileName];
        model = "Error";
        if (s.loadThrows) throw std::runtime_error("'1,5' is not a valid floating point value");
        model = s.model;
        const int code = reads_[fileName]++ > 0 && s.reloadCode >= 0 ? s.reloadCode : s.loadCode;
        return code;
    }
    TRunOutcome RunSimulation(const std::function<bool()>& dayDone) override {
        calls_.push_back("run " + current_);
        Script& s = scripts_[current_];
        if (s.runThrows) throw std::runtime_error("impossible herd date");
        TRunOutcome out;
        out.kind = s.run;
        out.message = s.refusal;
        if (s.run == TRunOutcome::Refused) return out;
        for (int d = 1; d <= s.days; ++d) {
            if (d == s.cancelOnDay) view_.RequestCancel();
            if (dayDone()) {
                out.kind = TRunOutcome::Cancelled;
                return out;
            }
            ++out.daysStored;
        }
        return out;
    }
    bool ExportResults(const std::string& simFileName, const TExportChoices&, const TRunOutcome&) override {
        calls_.push_back("export " + simFileName);
        const Script& s = scripts_[simFileName];
        if (s.exportThrows) throw std::runtime_error("sheet write failed");
        return !s.exportFails;
    }
    void SaveWorkbook(const std::string& fileName) override {
        calls_.push_back("save " + fileName);
        if (scripts_[current_].saveThrows) throw std::runtime_error("cannot write " + fileName);
    }
    void DiscardWorkbook() override { calls_.push_back("discard"); }

private:
    std::map<std::string, Script>& scripts_;
    std::vector<std::string>& calls_;
    TCliBatchView& view_;
    std::map<std::string, int> reads_;
    std::string current_;
};

class BatchSessionTest : public ::testing::Test {
protected:
    BatchSessionTest()
        : view(log, 240), session(view, std::make_unique<ScriptedModel>(scripts, calls, view), "/out/") {
        session.Setup();
        session.Choices = TExportChoices{true, true, true, true, true, 1};
        view.OnCancel([this] { session.Cancel(); });
    }

    // Status column of rows 1..n.
    std::vector<std::string> Statuses() const {
        std::vector<std::string> s;
        for (int r = 1; r < view.RowCount(); ++r) s.push_back(view.GetCellEx(4, r));
        return s;
    }
    std::vector<std::string> Column(int col) const {
        std::vector<std::string> s;
        for (int r = 1; r < view.RowCount(); ++r) s.push_back(view.GetCellEx(col, r));
        return s;
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    std::ostringstream log;
    std::map<std::string, Script> scripts;
    std::vector<std::string> calls;
    TCliBatchView view;
    TBatchSession session;
};

using V = std::vector<std::string>;

TEST_F(BatchSessionTest, SetupWritesHeadingsAndSizesColumnsFromClientWidth) {
    EXPECT_EQ(V({"", "File name", "Output file", "Model", "Status"}),
              V({view.GetCellEx(0, 0), view.GetCellEx(1, 0), view.GetCellEx(2, 0), view.GetCellEx(3, 0),
                 view.GetCellEx(4, 0)}));
    EXPECT_EQ("1", view.GetCellEx(0, 1));
    // Client width 240 characters: 5, Trunc(9.9) = 9, Trunc(15.4) = 15, (240 - 7) div 2 - 24 div 2 - 2.
    EXPECT_EQ(5, view.ColWidth(0));
    EXPECT_EQ(9, view.ColWidth(3));
    EXPECT_EQ(15, view.ColWidth(4));
    EXPECT_EQ(102, view.ColWidth(1));
    EXPECT_EQ(102, view.ColWidth(2));
}

TEST_F(BatchSessionTest, LoadShowsModelAndLoadCodePerFile) {
    {
        Script& s = scripts["/sim/b.ztsx"];
        s.loadCode = 3;
        s.model = "Error";
    }
    {
        Script& s = scripts["/sim/k.krtx"];
        s.loadCode = 99;
        s.model = "KRT";
    }
    session.Load({"/sim/a.ztsx", "/sim/b.ztsx", "/sim/c.hvsx", "/sim/k.krtx"});
    EXPECT_EQ(5, view.RowCount());
    EXPECT_EQ(V({"1", "2", "3", "4"}), Column(0));
    EXPECT_EQ(V({"Zelto", "Error", "Zelto", "KRT"}), Column(3));
    EXPECT_EQ(V({"", "File error: 3", "", "File error: 99"}), Statuses());
    EXPECT_EQ(V({"OK", "ERROR", "OK", "ERROR"}), session.SimFileStatus());
    EXPECT_EQ(V({"/out/a.xlsx", "/out/b.xlsx", "/out/c.xlsx", "/out/k.xlsx"}), session.OutputFileNames());
    EXPECT_EQ("Loading simulations\nKRT Pasture Model no longer supported\n", log.str());
}

TEST_F(BatchSessionTest, ValueThatDoesNotConvertMarksOnlyThatFileAndLoadGoesOn) {
    {
        Script& s = scripts["/sim/bad.ztsx"];
        s.loadThrows = true;
    }
    session.Load({"/sim/a.ztsx", "/sim/bad.ztsx", "/sim/c.ztsx"});
    EXPECT_EQ(3, session.FileCount());
    EXPECT_EQ(V({"OK", "ERROR", "OK"}), session.SimFileStatus());
    EXPECT_EQ(V({"", "File error: 4", ""}), Statuses());
    EXPECT_EQ("Error", view.GetCellEx(3, 2));
    EXPECT_NE(std::string::npos, log.str().find("/sim/bad.ztsx: '1,5' is not a valid floating point value"));
    EXPECT_EQ("'1,5' is not a valid floating point value", session.Note(2));

    session.Run();
    EXPECT_EQ(V({"Done", "File error: 4", "Done"}), Statuses());
    EXPECT_EQ(1, Count("load /sim/bad.ztsx"));  // read at Load only
}

TEST_F(BatchSessionTest, OutputNamesFollowFolderAndSameFolderChoice) {
    session.Load({"/data/farm one/a.sim.ztsx", "/data/b.ztsx"});
    EXPECT_EQ(V({"/out/a.sim.xlsx", "/out/b.xlsx"}), session.OutputFileNames());
    session.SetSaveToSimFileDir(true);
    EXPECT_EQ(V({"/data/farm one/a.sim.xlsx", "/data/b.xlsx"}), session.OutputFileNames());
    EXPECT_EQ(V({"/data/farm one/a.sim.xlsx", "/data/b.xlsx"}), Column(2));
    session.SetSaveToSimFileDir(false);
    session.SetOutputDir("/elsewhere/");
    EXPECT_EQ(V({"/elsewhere/a.sim.xlsx", "/elsewhere/b.xlsx"}), session.OutputFileNames());
    // A cancelled folder choice keeps the folder.
    session.SetOutputDir("");
    EXPECT_EQ("/elsewhere", session.OutputDir());
    session.SetOutputDir("/");
    EXPECT_EQ(V({"/a.sim.xlsx", "/b.xlsx"}), session.OutputFileNames());
}

TEST_F(BatchSessionTest, LongNamesAreShortenedToFitTheirColumn) {
    const std::string deep = "/data/" + std::string(120, 'x') + "/run.ztsx";
    session.Load({deep});
    EXPECT_LT(TMemoryFileList::TextWidth(view.GetCellEx(1, 1)), 120);
    EXPECT_NE(std::string::npos, view.GetCellEx(1, 1).find("run.ztsx"));
}

TEST_F(BatchSessionTest, RemoveRenumbersRowsAndRefusesNumbersBeyondTheList) {
    {
        Script& s = scripts["/s/b.ztsx"];
        s.loadCode = 5;
    }
    session.Load({"/s/a.ztsx", "/s/b.ztsx", "/s/c.ztsx"});
    session.Remove(2);
    EXPECT_EQ(V({"/s/a.ztsx", "/s/c.ztsx"}), session.SimFileNames());
    EXPECT_EQ(V({"OK", "OK"}), session.SimFileStatus());
    EXPECT_EQ(V({"1", "2"}), Column(0));
    EXPECT_EQ(V({"/s/a.ztsx", "/s/c.ztsx"}), Column(1));
    EXPECT_EQ(V({"/out/a.xlsx", "/out/c.xlsx"}), session.OutputFileNames());

    session.Remove(3);  // the number box still allows 3 after Load
    EXPECT_EQ(2, session.FileCount());
    session.Remove(0);
    EXPECT_EQ(2, session.FileCount());

    session.Remove(2);
    session.Remove(1);
    EXPECT_EQ(0, session.FileCount());
    EXPECT_EQ(2, view.RowCount());
    EXPECT_EQ(V({"1"}), Column(0));
    EXPECT_EQ(V({""}), Column(1));
    session.Remove(1);
    EXPECT_EQ("Loading simulations\nRemove what??\nRemove what??\nRemove what??\n", log.str());
}

TEST_F(BatchSessionTest, ClearLeavesOneNumberedEmptyRow) {
    session.Clear();
    EXPECT_EQ("Looks pretty clear already...\n", log.str());
    session.Load({"/s/a.ztsx", "/s/b.ztsx", "/s/c.ztsx"});
    session.Clear();
    EXPECT_EQ(0, session.FileCount());
    EXPECT_TRUE(session.SimFileNames().empty());
    EXPECT_EQ(2, view.RowCount());
    EXPECT_EQ(V({"1", "", "", "", ""}), V({view.GetCellEx(0, 1), view.GetCellEx(1, 1), view.GetCellEx(2, 1),
                                           view.GetCellEx(3, 1), view.GetCellEx(4, 1)}));
}

TEST_F(BatchSessionTest, RunRefusesAnEmptyListAndNothingToExport) {
    session.Run();
    session.Load({"/s/a.ztsx"});
    session.Choices = TExportChoices{};
    session.Run();
    EXPECT_EQ("Run what??\nLoading simulations\nNo point in running with nothing to export!\n", log.str());
    EXPECT_EQ(0, Count("run /s/a.ztsx"));
}

TEST_F(BatchSessionTest, EachFileEndsWithItsOwnStatusAndTheBatchGoesOn) {
    {
        Script& s = scripts["/s/refused.ztsx"];
        s.run = TRunOutcome::Refused;
    }
    {
        Script& s = scripts["/s/ic.ztsx"];
        s.run = TRunOutcome::Refused;
        s.refusal = "Can't find the initialisation file: x";
    }
    {
        Script& s = scripts["/s/throws.ztsx"];
        s.runThrows = true;
    }
    {
        Script& s = scripts["/s/stopped.ztsx"];
        s.run = TRunOutcome::Stopped;
    }
    {
        Script& s = scripts["/s/noexport.ztsx"];
        s.exportFails = true;
    }
    {
        Script& s = scripts["/s/exportthrows.ztsx"];
        s.exportThrows = true;
    }
    {
        Script& s = scripts["/s/unsaved.ztsx"];
        s.saveThrows = true;
    }
    {
        Script& s = scripts["/s/changed.ztsx"];
        s.reloadCode = 5;
    }
    session.Load({"/s/refused.ztsx", "/s/ic.ztsx", "/s/throws.ztsx", "/s/stopped.ztsx", "/s/noexport.ztsx",
                  "/s/exportthrows.ztsx", "/s/unsaved.ztsx", "/s/changed.ztsx", "/s/changedbad.ztsx",
                  "/s/good.ztsx"});
    scripts["/s/changedbad.ztsx"].loadThrows = true;  // edited between Load and Run
    log.str("");
    session.Run();
    EXPECT_EQ(V({"Simulation error", "Simulation error", "Simulation error", "Run incomplete", "Export error",
                 "Export error", "Export error", "File error: 5", "File error: 4", "Done"}),
              Statuses());
    // Only the missing initial-conditions file says so.
    EXPECT_NE(std::string::npos,
              log.str().find("Running:  /s/ic.ztsx\nCan't find the initialisation file: x\n"));
    EXPECT_EQ(std::string::npos, log.str().find("impossible herd date"));
    EXPECT_EQ("impossible herd date", session.Note(3));
    EXPECT_EQ("sheet write failed", session.Note(6));
    EXPECT_EQ(1, Count("save /out/good.xlsx"));
    EXPECT_EQ(0, Count("save /out/noexport.xlsx"));
    EXPECT_EQ(3, Count("discard"));  // no workbook kept after a failed export or save
    EXPECT_FALSE(session.Busy());
}

TEST_F(BatchSessionTest, SecondRunClearsRunStatusesAndKeepsFileErrors) {
    {
        Script& s = scripts["/s/b.ztsx"];
        s.loadCode = 6;
    }
    {
        Script& s = scripts["/s/c.ztsx"];
        s.run = TRunOutcome::Refused;
    }
    session.Load({"/s/a.ztsx", "/s/b.ztsx", "/s/c.ztsx"});
    session.Run();
    EXPECT_EQ(V({"Done", "File error: 6", "Simulation error"}), Statuses());
    scripts["/s/a.ztsx"].cancelOnDay = 1;  // the second run stops at once
    session.Run();
    EXPECT_EQ(V({"", "File error: 6", ""}), Statuses());
    EXPECT_EQ(2, Count("run /s/a.ztsx"));
    EXPECT_EQ(1, Count("run /s/c.ztsx"));
}

TEST_F(BatchSessionTest, CancelEndsTheBatchAtTheDayAndLeavesTheStatusEmpty) {
    {
        Script& s = scripts["/s/b.ztsx"];
        s.cancelOnDay = 100;
        s.days = 365;
    }
    session.Load({"/s/a.ztsx", "/s/b.ztsx", "/s/c.ztsx"});
    log.str("");
    session.Run();
    EXPECT_EQ(V({"Done", "", ""}), Statuses());
    EXPECT_EQ(0, Count("run /s/c.ztsx"));
    EXPECT_EQ(0, Count("export /s/b.ztsx"));
    EXPECT_TRUE(session.RunCancelled());
    EXPECT_EQ("Running:  /s/a.ztsx\nExporting to:  /out/a.xlsx\nRunning:  /s/b.ztsx\nCancelled\n", log.str());
}

TEST_F(BatchSessionTest, NothingElseStartsWhileABatchRuns) {
    {
        Script& s = scripts["/s/a.ztsx"];
        s.cancelOnDay = 2;
    }
    session.Load({"/s/a.ztsx", "/s/b.ztsx"});
    // What a user could press during the daily message processing.
    view.OnCancel([this] {
        session.Load({"/s/late.ztsx"});
        session.Remove(1);
        session.Clear();
        session.SetSaveToSimFileDir(true);
        session.Run();
    });
    session.Run();
    EXPECT_EQ(V({"/s/a.ztsx", "/s/b.ztsx"}), session.SimFileNames());
    EXPECT_FALSE(session.SaveToSimFileDir());
    EXPECT_EQ(1, Count("run /s/a.ztsx"));
    EXPECT_EQ(V({"Done", "Done"}), Statuses());
    // Once the batch is over, the buttons work again.
    session.Remove(1);
    EXPECT_EQ(1, session.FileCount());
}

TEST(MemoryFileListTest, RowOperationsKeepTheHeadingAndIgnoreCellsOutside) {
    TMemoryFileList list;
    list.SetRowCount(4);
    for (int r = 1; r < 4; ++r) list.SetCellEx(1, r, "f" + std::to_string(r));
    list.SetCellEx(1, 4, "beyond");  // at the row count: not kept
    list.SetCellEx(5, 1, "no such column");
    EXPECT_EQ(4, list.RowCount());
    EXPECT_EQ("", list.GetCellEx(1, 4));
    EXPECT_EQ("", list.GetCellEx(-1, 1));

    list.RemoveRows(4, 1);  // beyond the last row
    list.RemoveRows(1, 0);
    EXPECT_EQ(4, list.RowCount());
    list.RemoveRows(2, 10);  // clipped to the rows there are
    EXPECT_EQ(2, list.RowCount());
    EXPECT_EQ("f1", list.GetCellEx(1, 1));

    list.ClearRows(1, 1);
    EXPECT_EQ("", list.GetCellEx(1, 1));
    EXPECT_EQ(3, TMemoryFileList::TextWidth("h\xC3\xA9h"));
}

}  // namespace
}  // namespace app
