// The batch session's bookkeeping over a scripted model: what the file list, the status line and
// the message boxes show for each way a file can load, run and export.
#include "app/batch_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/batch_view_cli.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "platform/rtl/dates.h"

namespace app {
namespace {

using V = std::vector<std::string>;

// How one scripted file behaves; every call is recorded.
struct Script {
    TLoadCode loadCode = TLoadCode::Loaded;
    std::string model = "Zelto";
    bool loadThrows = false;
    bool loadOutOfMemory = false;
    std::optional<TLoadCode> reloadCode;  // the code of every read after the first
    TRunOutcome::Kind run = TRunOutcome::Completed;
    std::string refusal;
    std::string reason;  // why a refused run was refused
    bool runThrows = false;
    int cancelOnDay = 0;  // asks for Cancel while this day is processed
    int days = 5;
    bool exportFails = false;
    bool exportThrows = false;
    bool exportOutOfMemory = false;
    bool saveThrows = false;
    bool cancelDuringSave = false;  // asks for Cancel while saving and stops once the session passes it on
    std::string exportNote;         // what the export says it left out
    bool dated = true;              // the model tells the simulated dates: `days` days from 1 July 2005
};

class ScriptedModel final : public IBatchModel {
public:
    ScriptedModel(std::map<std::string, Script>& scripts, std::vector<std::string>& calls,
                  TCliBatchView& view, std::vector<TExportChoices>& choices)
        : scripts_(scripts), calls_(calls), view_(view), choices_(choices) {}

    TLoadCode LoadSimFile(const std::string& fileName, std::string& model) override {
        calls_.push_back("load " + fileName);
        current_ = fileName;
        Script& s = scripts_[fileName];
        model = "Error";
        if (s.loadThrows) throw std::runtime_error("'1,5' is not a valid floating point value");
        if (s.loadOutOfMemory) throw std::bad_alloc();
        model = s.model;
        const TLoadCode code = reads_[fileName]++ > 0 && s.reloadCode ? *s.reloadCode : s.loadCode;
        problem_ = code != TLoadCode::Loaded
                       ? "code " + std::to_string(static_cast<int>(code)) + " for " + fileName
                       : "";
        return code;
    }
    std::string LoadProblem() const override { return problem_; }
    TRunOutcome RunSimulation(const std::function<bool()>& dayDone) override {
        calls_.push_back("run " + current_);
        Script& s = scripts_[current_];
        if (s.runThrows) throw std::runtime_error("impossible herd date");
        TRunOutcome out;
        out.kind = s.run;
        out.message = s.refusal;
        out.reason = s.reason;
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
    bool ExportResults(const std::string& simFileName, const TExportChoices& choices,
                       const TRunOutcome&) override {
        calls_.push_back("export " + simFileName);
        choices_.push_back(choices);
        const Script& s = scripts_[simFileName];
        if (s.exportThrows) throw std::runtime_error("sheet write failed");
        if (s.exportOutOfMemory) throw std::bad_alloc();
        return !s.exportFails;
    }
    void SaveWorkbook(const std::string& fileName, const std::atomic<bool>* cancel) override {
        calls_.push_back("save " + fileName);
        const Script& s = scripts_.at(current_);
        if (s.saveThrows) throw std::runtime_error("cannot write " + fileName);
        if (s.cancelDuringSave) {
            view_.RequestCancel();
            // As the workbook's save does: it goes on until it sees the cancel, then raises.
            for (int k = 0; k < 10000 && !(cancel != nullptr && cancel->load()); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The file's final packing, which no cancel interrupts, still takes its time.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (cancel != nullptr && cancel->load()) throw std::runtime_error("the save was cancelled");
        }
    }
    std::string ExportNote() const override { return scripts_.at(current_).exportNote; }

    void DiscardWorkbook() override { calls_.push_back("discard"); }
    bool SimDates(double& first, double& last) const override {
        const Script& s = scripts_.at(current_);
        first = rtl::EncodeDate(2005, 7, 1) + 0.5;  // a time of day is not part of the dates shown
        last = first + s.days - 1;
        return s.dated;
    }

private:
    std::map<std::string, Script>& scripts_;
    std::vector<std::string>& calls_;
    TCliBatchView& view_;
    std::vector<TExportChoices>& choices_;
    std::map<std::string, int> reads_;
    std::string current_;
    std::string problem_;
};

// The command-line view that keeps the progress it is shown instead of printing it, and each
// message with how many files Load had begun to read when it came.
class RecordingView : public TCliBatchView {
public:
    using TCliBatchView::TCliBatchView;
    void ShowProgress(const TBatchProgress& p) override {
        progress.push_back(p);
        if (onProgress) onProgress(p);
    }
    void ShowLoading(int file, int) override { loading = file; }
    void ShowMessage(TMessageKind kind, const std::string& text) override {
        messages.push_back({loading, text});
        TCliBatchView::ShowMessage(kind, text);
    }
    std::vector<TBatchProgress> progress;
    int loading = 0;
    std::vector<std::pair<int, std::string>> messages;
    // Called as each progress is shown, after it is kept.
    std::function<void(const TBatchProgress&)> onProgress;
};

class BatchSessionTest : public ::testing::Test {
protected:
    BatchSessionTest()
        : view(log, 240),
          session(view, std::make_unique<ScriptedModel>(scripts, calls, view, exportedChoices), "/out/") {
        session.Setup();
        session.Choices = TExportChoices{true, true, true, true, true, 1};
        view.OnCancel([this] { session.Cancel(); });
    }

    // The notes of files 1..n.
    std::vector<std::string> Notes() const {
        std::vector<std::string> n;
        for (int i = 1; i <= session.FileCount(); ++i) n.push_back(session.Note(i));
        return n;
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
    // The progress shown, one text per event; the times are left out.
    V Progress() const {
        auto date = [](double day) {
            const rtl::DateParts d = rtl::DecodeDate(day);
            return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
        };
        V texts;
        for (const TBatchProgress& p : view.progress) {
            const std::string which = std::to_string(p.file) + "/" + std::to_string(p.files);
            switch (p.stage) {
                case TBatchProgress::FileStarted:
                    texts.push_back("start " + which + " " +
                                    (p.firstDay == 0 ? "undated" : date(p.firstDay)) +
                                    (p.lastDay == 0 ? "" : " to " + date(p.lastDay)));
                    break;
                case TBatchProgress::Day: texts.push_back("day " + which + " " + date(p.day)); break;
                case TBatchProgress::FileEnded:
                    texts.push_back("end " + which + " " + p.status + (p.started ? "" : " (not started)"));
                    break;
                case TBatchProgress::BatchEnded:
                    texts.push_back("batch " + std::to_string(p.files) + ": " + std::to_string(p.done) +
                                    " done " + std::to_string(p.failed) + " failed " +
                                    std::to_string(p.cancelled) + " cancelled");
                    break;
            }
        }
        return texts;
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    std::ostringstream log;
    std::map<std::string, Script> scripts;
    std::vector<std::string> calls;
    std::vector<TExportChoices> exportedChoices;
    RecordingView view;
    TBatchSession session;
};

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
        s.loadCode = TLoadCode::NoSection;
        s.model = "Error";
    }
    {
        Script& s = scripts["/sim/k.krtx"];
        s.loadCode = TLoadCode::PastureOnly;
        s.model = "KRT";
    }
    session.Load({"/sim/a.ztsx", "/sim/b.ztsx", "/sim/c.hvsx", "/sim/k.krtx"});
    EXPECT_EQ(5, view.RowCount());
    EXPECT_EQ(V({"1", "2", "3", "4"}), Column(0));
    EXPECT_EQ(V({"Zelto", "Error", "Zelto", "KRT"}), Column(3));
    EXPECT_EQ(V({"", "File error: 3", "", "File error: 99"}), Statuses());
    EXPECT_EQ(V({"OK", "ERROR", "OK", "ERROR"}), session.SimFileStatus());
    EXPECT_EQ(V({"/out/a.xlsx", "/out/b.xlsx", "/out/c.xlsx", "/out/k.xlsx"}), session.OutputFileNames());
    EXPECT_EQ("Loading simulations\nKRT Pasture Model no longer supported (file 4)\n", log.str());

    // A file alone: the box's text as it stands.
    scripts["/sim/k2.krtx"] = scripts["/sim/k.krtx"];
    session.Load({"/sim/k2.krtx"});
    EXPECT_EQ("KRT Pasture Model no longer supported", view.messages.back().second);
}

// A file already in the list, loaded again in the same Load or a later one and however it is
// named, is not listed twice (it would run twice into one workbook): the message names its row.
TEST_F(BatchSessionTest, AFileAlreadyListedIsNotLoadedAgain) {
    session.Load({"/s/a.ztsx", "/s/b.ztsx", "/s/a.ztsx"});
    EXPECT_EQ(V({"/s/a.ztsx", "/s/b.ztsx"}), session.SimFileNames());
    ASSERT_EQ(1u, view.messages.size());
    EXPECT_EQ("/s/a.ztsx is file 1 of the list already; it was not loaded again", view.messages[0].second);
    session.Load({"/s/c.ztsx", "/s//b.ztsx", "/s/x/../c.ztsx"});
    EXPECT_EQ(V({"/s/a.ztsx", "/s/b.ztsx", "/s/c.ztsx"}), session.SimFileNames());
    ASSERT_EQ(2u, view.messages.size());
    EXPECT_EQ(
        "/s//b.ztsx is file 2 of the list already; it was not loaded again\n"
        "/s/x/../c.ztsx is file 3 of the list already; it was not loaded again",
        view.messages[1].second);
    EXPECT_EQ(V({"", "", ""}), Statuses());
    EXPECT_TRUE(session.SharedOutputFiles().empty());
}

// Forty files saved under another locale are forty clicks if each says so in a box of its own: the
// files Load cannot read are told in one message once they are all read, the first few with their
// reasons and the rest by count; each row keeps its own status and note.
TEST_F(BatchSessionTest, LoadTellsItsFilesInOneMessageAfterReadingThem) {
    std::vector<std::string> files = {"/sim/a.ztsx"};
    for (int k = 1; k <= 7; ++k) {
        files.push_back("/sim/comma" + std::to_string(k) + ".ztsx");
        scripts[files.back()].loadThrows = true;
    }
    for (const char* krt : {"/sim/k.krtx", "/sim/k2.krtx"}) {
        files.push_back(krt);
        scripts[krt].loadCode = TLoadCode::PastureOnly;
        scripts[krt].model = "KRT";
    }
    session.Load(files);
    ASSERT_EQ(1u, view.messages.size()) << log.str();
    EXPECT_EQ(10, view.messages[0].first);  // after the last file was read
    EXPECT_EQ(
        "KRT Pasture Model no longer supported (files 9 and 10)\n"
        "/sim/comma1.ztsx: '1,5' is not a valid floating point value\n"
        "/sim/comma2.ztsx: '1,5' is not a valid floating point value\n"
        "/sim/comma3.ztsx: '1,5' is not a valid floating point value\n"
        "/sim/comma4.ztsx: '1,5' is not a valid floating point value\n"
        "/sim/comma5.ztsx: '1,5' is not a valid floating point value\n"
        "and 2 more files with a value that does not convert (File error: 4)",
        view.messages[0].second);
    EXPECT_EQ(V({"", "File error: 4", "File error: 4", "File error: 4", "File error: 4", "File error: 4",
                 "File error: 4", "File error: 4", "File error: 99", "File error: 99"}),
              Statuses());
    EXPECT_EQ("'1,5' is not a valid floating point value", session.Note(8));

    // Six are named whole rather than five and "1 more"; a load that reads well says nothing.
    session.Clear();
    session.Load(std::vector<std::string>(files.begin(), files.begin() + 7));
    ASSERT_EQ(2u, view.messages.size());
    EXPECT_NE(std::string::npos, view.messages[1].second.find("/sim/comma6.ztsx: "));
    EXPECT_EQ(std::string::npos, view.messages[1].second.find("more files"));
    session.Load({"/sim/b.ztsx", "/sim/c.ztsx"});
    EXPECT_EQ(2u, view.messages.size());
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

// A name too wide for its column (102 characters here) keeps as much of its end as fits after
// "...", from a separator on, so that the folders nearest the file still tell names apart.
TEST_F(BatchSessionTest, ANameTooWideKeepsAsMuchOfItsEndAsFits) {
    const std::string x60(60, 'x'), y30(30, 'y'), z120(120, 'z');
    struct Case {
        std::string path;
        std::string shown;
    } cases[] = {
        {"/a/" + x60 + "/name.ztsx", "/a/" + x60 + "/name.ztsx"},  // fits whole
        {"/a/" + x60 + "/" + y30 + "/name.ztsx", ".../" + y30 + "/name.ztsx"},
        {"/a/b/" + x60 + "/" + y30 + "/name.ztsx", ".../" + y30 + "/name.ztsx"},
        {"/a/" + x60 + "/" + y30 + "/b/c/name.ztsx", ".../" + y30 + "/b/c/name.ztsx"},
        {"/" + x60 + y30 + "/b/c/name.ztsx", ".../b/c/name.ztsx"},
        // Too long even alone: the list cuts it at the column's edge.
        {"/a/" + z120 + ".ztsx", ".../" + z120 + ".ztsx"},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) paths.push_back(c.path);
    session.Load(paths);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].path);
        const int row = static_cast<int>(k) + 1;
        EXPECT_EQ(cases[k].shown, view.GetCellEx(1, row));
        EXPECT_LE(TMemoryFileList::TextWidth(view.GetCellEx(1, row)), k + 1 == std::size(cases) ? 200 : 102);
    }
}

TEST_F(BatchSessionTest, RemoveRenumbersRowsAndRefusesNumbersBeyondTheList) {
    {
        Script& s = scripts["/s/b.ztsx"];
        s.loadCode = TLoadCode::SiloClimate;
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
        s.reason = "the end date is before the start date";
    }
    {
        Script& s = scripts["/s/ic.ztsx"];
        s.run = TRunOutcome::Refused;
        s.refusal = "Can't find the initialisation file: x";
        s.reason = "the initialisation file x is not in the user folder";
    }
    {
        Script& s = scripts["/s/throws.ztsx"];
        s.runThrows = true;
    }
    {
        Script& s = scripts["/s/stopped.ztsx"];
        s.run = TRunOutcome::Stopped;
        s.refusal = "Stopped on 03/07/2005: overflow";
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
        s.reloadCode = TLoadCode::SiloClimate;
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
    EXPECT_EQ("batch 10: 1 done 9 failed 0 cancelled", Progress().back());
    EXPECT_EQ(std::string::npos, log.str().find("impossible herd date"));
    // Every file that did not end "Done" has its reason in its note.
    EXPECT_EQ(V({"the end date is before the start date",
                 "the initialisation file x is not in the user folder", "impossible herd date",
                 "Stopped on 03/07/2005: overflow", "the results workbook could not be started",
                 "sheet write failed", "cannot write /out/unsaved.xlsx", "code 5 for /s/changed.ztsx",
                 "'1,5' is not a valid floating point value", ""}),
              Notes());
    EXPECT_EQ(1, Count("save /out/good.xlsx"));
    EXPECT_EQ(0, Count("save /out/noexport.xlsx"));
    EXPECT_EQ(3, Count("discard"));  // no workbook kept after a failed export or save
    EXPECT_FALSE(session.Busy());
}

// Files that memory ran short for while they were read are told as such in Load's message, past the
// first few by their count too, never as files with a value that does not convert.
TEST_F(BatchSessionTest, LoadTellsFilesShortOfMemoryApartFromBadValues) {
    std::vector<std::string> files = {"/sim/comma1.ztsx", "/sim/comma2.ztsx"};
    for (const std::string& f : files) scripts[f].loadThrows = true;
    for (int k = 1; k <= 7; ++k) {
        files.push_back("/sim/memory" + std::to_string(k) + ".ztsx");
        scripts[files.back()].loadOutOfMemory = true;
    }
    session.Load(files);
    ASSERT_EQ(1u, view.messages.size()) << log.str();
    std::vector<std::string> lines;
    std::istringstream text(view.messages[0].second);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(8u, lines.size()) << view.messages[0].second;
    EXPECT_EQ("/sim/comma1.ztsx: '1,5' is not a valid floating point value", lines[0]);
    EXPECT_EQ("/sim/comma2.ztsx: '1,5' is not a valid floating point value", lines[1]);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(
            0u,
            lines[static_cast<std::size_t>(k + 1)].rfind(
                "/sim/memory" + std::to_string(k) + ".ztsx: needs more memory than the limit allows (", 0))
            << lines[static_cast<std::size_t>(k + 1)];
    EXPECT_EQ("and 2 more files that memory ran short for", lines[7]);
}

// Memory that runs out in the export phase (filling the sheets, or starting the thread that
// fills them) ends the file "Export error", its note naming memory and the limit; the batch goes on.
TEST_F(BatchSessionTest, MemoryThatRunsOutExportingEndsExportErrorAndTheBatchGoesOn) {
    scripts["/s/sheets.ztsx"].exportOutOfMemory = true;
    session.Load({"/s/sheets.ztsx", "/s/thread.ztsx", "/s/good.ztsx"});
    // The export's thread is the batch's first: the second file's is the second started.
    os::FailThreadStartForTesting(2);
    session.Run();
    os::FailThreadStartForTesting(0);
    EXPECT_EQ(V({"Export error", "Export error", "Done"}), Statuses());
    // The text, without the figure after it (the memory available, which changes as the test runs
    // beside other work).
    const std::string memory = "needs more memory than the limit allows (";
    const std::vector<std::string> notes = Notes();
    ASSERT_EQ(3u, notes.size());
    EXPECT_EQ(0u, notes[0].rfind(memory, 0)) << notes[0];
    EXPECT_EQ(0u, notes[1].rfind(memory, 0)) << notes[1];
    EXPECT_EQ("", notes[2]);
    EXPECT_EQ(0, Count("export /s/thread.ztsx"));
    EXPECT_EQ(1, Count("save /out/good.xlsx"));
}

TEST_F(BatchSessionTest, SecondRunClearsRunStatusesAndKeepsFileErrors) {
    {
        Script& s = scripts["/s/b.ztsx"];
        s.loadCode = TLoadCode::WorkbookClimate;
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
    EXPECT_EQ(
        "Running:  /s/a.ztsx\nExporting to:  /out/a.xlsx\nSaving:  /out/a.xlsx\nRunning:  "
        "/s/b.ztsx\nCancelled\n",
        log.str());
    // The file cancelled and the one never started both count as cancelled.
    EXPECT_EQ("end 2/3 Cancelled", Progress().end()[-2]);
    EXPECT_EQ("batch 3: 1 done 0 failed 2 cancelled", Progress().back());
}

// The save runs beside the session, which goes on handling messages: a Cancel then stops the save
// (saying so while the save winds up), leaves the file's status empty, says "Cancelled" and ends
// the batch.
TEST_F(BatchSessionTest, CancelDuringTheSaveStopsItAndEndsTheBatch) {
    scripts["/s/b.ztsx"].cancelDuringSave = true;
    session.Load({"/s/a.ztsx", "/s/b.ztsx", "/s/c.ztsx"});
    log.str("");
    session.Run();
    EXPECT_EQ(V({"Done", "", ""}), Statuses());
    EXPECT_EQ(1, Count("save /out/b.xlsx"));
    EXPECT_EQ(1, Count("discard"));
    EXPECT_EQ(0, Count("run /s/c.ztsx"));
    EXPECT_EQ(V({"", "", ""}), Notes());
    EXPECT_EQ(
        "Running:  /s/a.ztsx\nExporting to:  /out/a.xlsx\nSaving:  /out/a.xlsx\nRunning:  /s/b.ztsx\n"
        "Exporting to:  /out/b.xlsx\nSaving:  /out/b.xlsx\nCancelling:  /out/b.xlsx\nCancelled\n",
        log.str());
    EXPECT_EQ("batch 3: 1 done 0 failed 2 cancelled", Progress().back());
}

// A Cancel that comes as a file's save ends, after the session last handled its messages (a signal,
// a click still waiting among them), ends the batch before the next file starts: that file is not
// read again nor run, and counts as cancelled with the files after it. So whether the save worked
// or failed.
TEST_F(BatchSessionTest, ACancelAsASaveEndsStartsNoFurtherFile) {
    session.Load({"/s/a.ztsx", "/s/b.ztsx", "/s/c.ztsx"});
    // Asked for as the first file's end is told: after its save, before the next file.
    view.onProgress = [this](const TBatchProgress& p) {
        if (p.stage == TBatchProgress::FileEnded && p.file == 1) view.RequestCancel();
    };
    for (const bool saveFails : {false, true}) {
        SCOPED_TRACE(saveFails ? "the save failed" : "the save worked");
        scripts["/s/a.ztsx"].saveThrows = saveFails;
        calls.clear();
        view.progress.clear();
        log.str("");
        session.Run();
        const std::string first = saveFails ? "Export error" : "Done";
        EXPECT_EQ(V({first, "", ""}), Statuses());
        V expected = {"load /s/a.ztsx", "run /s/a.ztsx", "export /s/a.ztsx", "save /out/a.xlsx"};
        if (saveFails) expected.push_back("discard");
        EXPECT_EQ(expected, calls);
        EXPECT_TRUE(session.RunCancelled());
        EXPECT_EQ("Running:  /s/a.ztsx\nExporting to:  /out/a.xlsx\nSaving:  /out/a.xlsx\nCancelled\n",
                  log.str());
        const V progress = Progress();
        ASSERT_GE(progress.size(), 2u);
        EXPECT_EQ(V({"end 1/3 " + first, saveFails ? "batch 3: 0 done 1 failed 2 cancelled"
                                                   : "batch 3: 1 done 0 failed 2 cancelled"}),
                  V(progress.end() - 2, progress.end()));
    }
}

// Run takes the choices once: a change made during the batch (every box unticked) reaches no
// export, and a note of what an export left out stays with the file.
TEST_F(BatchSessionTest, RunTakesTheChoicesOnceAndKeepsEachExportsNote) {
    scripts["/s/b.ztsx"].exportNote = "soil profile sheets left out";
    session.Load({"/s/a.ztsx", "/s/b.ztsx"});
    int asked = 0;
    session.ReadChoices = [&] {
        // Changed once the run began: nothing ticked, paddock 3.
        return ++asked == 1 ? TExportChoices{true, true, true, true, true, 1}
                            : TExportChoices{false, false, false, false, false, 3};
    };
    session.Run();
    ASSERT_EQ(2u, exportedChoices.size());
    for (const TExportChoices& c : exportedChoices) {
        EXPECT_TRUE(c.GHG && c.Stock && c.Paddock && c.SoilWater && c.SoilN);
        EXPECT_EQ(1, c.ProfilePaddock);
    }
    EXPECT_EQ(V({"Done", "Done"}), Statuses());
    EXPECT_EQ(V({"", "soil profile sheets left out"}), Notes());
}

// The command line's batch starts when it begins to read the files: a slow read counts in the
// total time, which is no longer "0.0 s" after minutes of reading.
TEST_F(BatchSessionTest, TheBatchTimeCountsFromTheStartGiven) {
    const auto start = std::chrono::steady_clock::now() - std::chrono::seconds(3);
    session.Load({"/s/a.ztsx"});
    session.Run(start);
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back().stage, TBatchProgress::BatchEnded);
    EXPECT_GE(view.progress.back().seconds, 3);
}

// Which file of how many, its dates before its first day, each simulated month once, how each
// file ended (also those a load error keeps from running) and the batch's count.
TEST_F(BatchSessionTest, ProgressTellsEachFileItsDatesMonthsAndEndAndTheBatchItsCount) {
    scripts["/s/a.ztsx"].days = 40;  // 1 July to 9 August 2005
    scripts["/s/b.ztsx"].loadCode = TLoadCode::NoSection;
    scripts["/s/c.ztsx"].run = TRunOutcome::Refused;
    {
        Script& s = scripts["/s/d.ztsx"];
        s.dated = false;
        s.days = 40;
    }
    scripts["/s/e.ztsx"].reloadCode = TLoadCode::SiloClimate;
    session.Load({"/s/a.ztsx", "/s/b.ztsx", "/s/c.ztsx", "/s/d.ztsx", "/s/e.ztsx"});
    session.Run();
    EXPECT_EQ(V({"start 1/5 2005-7-1 to 2005-8-9", "day 1/5 2005-7-1", "day 1/5 2005-8-1", "end 1/5 Done",
                 "end 2/5 File error: 3 (not started)", "start 3/5 2005-7-1 to 2005-7-5",
                 "end 3/5 Simulation error", "start 4/5 undated", "end 4/5 Done",
                 "end 5/5 File error: 5 (not started)", "batch 5: 2 done 3 failed 0 cancelled"}),
              Progress());
    for (const TBatchProgress& p : view.progress) EXPECT_GE(p.seconds, 0) << p.stage;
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

TEST_F(BatchSessionTest, FilesThatWouldWriteOneWorkbookAreFoundBeforeTheRun) {
    scripts["/t/bad/a.ztsx"].loadCode = TLoadCode::NotXml;
    session.Load(
        {"/s/a.ztsx", "/t/a.hvsx", "/s/b.ztsx", "/t/bad/a.ztsx", "/u/a.ztsx", "/s/a.krtx", "/v/b.ztsx"});
    // A file that failed to load writes nothing.
    EXPECT_EQ(std::vector<std::vector<int>>({{1, 2, 5, 6}, {3, 7}}), session.SharedOutputFiles());
    session.SetSaveToSimFileDir(true);
    EXPECT_EQ(std::vector<std::vector<int>>({{1, 6}}), session.SharedOutputFiles());
    session.Remove(7);
    session.Remove(6);
    EXPECT_TRUE(session.SharedOutputFiles().empty());
}

// The problems found before a run name the files they concern: each folder that cannot be written
// with the files writing to it, and past a few files, how many more.
TEST_F(BatchSessionTest, RunProblemsNameTheFilesOfEachFolderAndWorkbook) {
    ASSERT_FALSE(std::filesystem::exists("/out"));
    session.Load({"/s/a.ztsx", "/s/b.ztsx", "/s/c.ztsx", "/s/d.ztsx", "/s/e.ztsx", "/s/f.ztsx", "/t/g.ztsx"});
    EXPECT_EQ(V({"files 1, 2, 3, 4, 5 and 2 more cannot write their workbooks to /out: it does not exist"}),
              session.RunProblems());
    session.SetSaveToSimFileDir(true);
    EXPECT_EQ(V({"files 1, 2, 3, 4, 5 and 6 cannot write their workbooks to /s: it does not exist",
                 "file 7 cannot write its workbook to /t: it does not exist"}),
              session.RunProblems());
    session.Clear();
    session.Load({"/1/a.ztsx", "/2/a.ztsx", "/3/a.ztsx", "/4/a.ztsx", "/5/a.ztsx", "/6/a.ztsx", "/7/a.ztsx"});
    session.SetSaveToSimFileDir(false);
    EXPECT_EQ(V({"files 1, 2, 3, 4, 5 and 2 more would write the same workbook /out/a.xlsx",
                 "files 1, 2, 3, 4, 5 and 2 more cannot write their workbooks to /out: it does not exist"}),
              session.RunProblems());
}

TEST(CliBatchViewTest, ProgressTextsAndTimes) {
    EXPECT_EQ("1 Jul 2005", DayText(rtl::EncodeDate(2005, 7, 1)));
    EXPECT_EQ("31 Dec 1999", DayText(rtl::EncodeDate(1999, 12, 31) + 0.75));
    const std::pair<double, const char*> times[] = {
        {0, "0.0 s"},         {3.24, "3.2 s"},       {59.9, "59.9 s"},
        {59.96, "1 min 0 s"}, {151.4, "2 min 31 s"}, {3599.4, "59 min 59 s"},
        {3600, "1 h 00 min"}, {3930, "1 h 05 min"},  {-1, "0.0 s"},
    };
    for (const auto& [seconds, text] : times) EXPECT_EQ(text, ElapsedText(seconds)) << seconds;
}

// Elsewhere than on a terminal: the dates when a file starts, a line when it ends, the count at
// the end; no line per month.
TEST(CliBatchViewTest, LogGetsALinePerFileAndTheBatchCount) {
    std::ostringstream log;
    TCliBatchView view(log);
    TBatchProgress p;
    p.file = 1;
    p.files = 2;
    p.firstDay = rtl::EncodeDate(2005, 7, 1);
    p.lastDay = rtl::EncodeDate(2006, 6, 30);
    view.ShowProgress(p);
    p.stage = TBatchProgress::Day;
    p.day = p.firstDay + 40;
    view.ShowProgress(p);
    p.stage = TBatchProgress::FileEnded;
    p.status = "Done";
    p.started = true;
    p.seconds = 3.24;
    view.ShowProgress(p);
    p.file = 2;
    p.status = "File error: 1";
    p.started = false;
    view.ShowProgress(p);
    p.stage = TBatchProgress::BatchEnded;
    p.done = 1;
    p.failed = 1;
    p.seconds = 151;
    view.ShowProgress(p);
    p.files = 1;
    p.done = p.failed = 0;
    p.cancelled = 1;
    view.ShowProgress(p);
    p.stage = TBatchProgress::FileStarted;
    p.firstDay = p.lastDay = 0;  // dates not known
    view.ShowProgress(p);
    EXPECT_EQ(
        "File 1 of 2: 1 Jul 2005 to 30 Jun 2006\n"
        "File 1 of 2: Done, 3.2 s\n"
        "File 2 of 2: File error: 1\n"
        "2 files: 1 done, 1 failed; total time 2 min 31 s\n"
        "1 file: 0 done, 0 failed, 1 cancelled; total time 2 min 31 s\n"
        "File 2 of 1\n",
        log.str());
}

// On a terminal the simulated year and its share of the run stay on one line, rewritten in
// place and wiped before any line that stays.
TEST(CliBatchViewTest, TerminalShowsTheYearOnOneLineRewrittenInPlace) {
    std::ostringstream log;
    TCliBatchView view(log, 1000, true);
    TBatchProgress p;
    p.file = 1;
    p.files = 2;
    p.firstDay = rtl::EncodeDate(2001, 1, 1);
    p.lastDay = p.firstDay + 99;
    view.ShowProgress(p);
    p.stage = TBatchProgress::Day;
    p.day = p.firstDay + 49;
    p.seconds = 72;
    view.ShowProgress(p);
    const std::string line = "File 1 of 2: 2001, 50% (1 min 12 s)";
    view.SetStatusLine("Exporting to:  /o/a.xlsx");
    p.stage = TBatchProgress::FileEnded;
    p.status = "Done";
    p.started = true;
    p.seconds = 80;
    view.ShowProgress(p);
    EXPECT_EQ("File 1 of 2: 1 Jan 2001 to 10 Apr 2001\n\r\033[K" + line +
                  "\r\033[KExporting to:  /o/a.xlsx\nFile 1 of 2: Done, 1 min 20 s\n",
              log.str());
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
