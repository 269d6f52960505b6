#pragma once
// The batch window's state and behaviour without the window: the list of loaded simulation files,
// their output workbooks and statuses, Load, Remove, Clear, the output folder and the Run and
// Cancel buttons. What the user sees goes through IBatchView (the window, or the command line);
// what reads, simulates and exports goes through IBatchModel, so the session's bookkeeping does
// not depend on how a simulation is run.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/excel_export.h"

namespace app {

enum class TCursorKind { Default, HourGlass, AppStart };
enum class TMessageKind { Information, Confirmation };

// How far a batch has come. A researcher running hundreds of files, or one file over thirty
// years, needs to see that the program works, on which file, and how long the rest may take.
struct TBatchProgress {
    enum Stage {
        FileStarted,  // the file is read and its days are about to be simulated
        Day,          // days were simulated (at most once per simulated month)
        FileEnded,    // the file has its status
        BatchEnded,   // every file is through, or the batch was cancelled
    };
    Stage stage = FileStarted;
    int file = 0;   // the file's number in the list (1-based)
    int files = 0;  // the files in the list
    // The simulated dates (FileStarted, Day); both 0 when the model cannot tell them.
    double firstDay = 0;
    double lastDay = 0;
    double day = 0;  // Day: the last day simulated
    // FileStarted: what the file's management sets aside of its animal systems ("" when nothing).
    std::string setAside;
    // FileEnded: the file's status, "Cancelled" when the batch was cancelled during it.
    std::string status;
    // Day, FileEnded: the time spent on the file; BatchEnded: on the batch; in seconds.
    double seconds = 0;
    // FileEnded: whether the file got as far as its simulation (FileStarted was shown).
    bool started = false;
    // BatchEnded: files that ended "Done", files that ended otherwise, files not (fully) run
    // because the batch was cancelled.
    int done = 0;
    int failed = 0;
    int cancelled = 0;
};

// What the session asks of its window. The file list has a heading row 0 and a number column 0;
// data row r (1..file count) shows file r in columns 1 "File name", 2 "Output file", 3 "Model" and
// 4 "Status". Widths are in the view's own unit, measured by TextWidth.
class IBatchView {
public:
    virtual ~IBatchView() = default;

    // The status line, shown at once.
    virtual void SetStatusLine(const std::string& text) = 0;
    virtual void SetCursor(TCursorKind cursor) = 0;
    // A modal box with an OK button.
    virtual void ShowMessage(TMessageKind kind, const std::string& text) = 0;
    // Handles what the user did meanwhile (a Cancel among it); called once per simulated day.
    virtual void ProcessMessages() = 0;
    // The label that shows the output folder, and whether it is enabled.
    virtual void SetOutputFolderLabel(const std::string& text, bool enabled) = 0;
    // The largest number the "Simulation number:" box accepts.
    virtual void SetRemoveMaximum(int value) = 0;
    // The width the file list's columns share: the list's client width with its vertical scroll
    // bar showing, so that the columns fit however many files are loaded.
    virtual int ListWidth() const = 0;

    // ---- The file list ----
    virtual int RowCount() const = 0;  // heading row included
    virtual void SetRowCount(int rows) = 0;
    virtual std::string GetCellEx(int col, int row) const = 0;
    virtual void SetCellEx(int col, int row, const std::string& text) = 0;
    // Empties the cells of `count` rows from `first`; the rows stay.
    virtual void ClearRows(int first, int count) = 0;
    // Removes `count` rows from `first`; the rows below move up.
    virtual void RemoveRows(int first, int count) = 0;
    virtual int ColWidth(int col) const = 0;
    virtual void SetColWidth(int col, int width) = 0;
    virtual int TextWidth(const std::string& text) const = 0;
    // How wide a text a cell of the column shows whole: its width less its lines and text margins.
    virtual int TextRoom(int col) const { return ColWidth(col); }

    // How far the run has come; a view that shows no progress ignores it.
    virtual void ShowProgress(const TBatchProgress&) {}
    // Load is about to read file `file` (1-based) of the `files` it was given.
    virtual void ShowLoading(int /*file*/, int /*files*/) {}
};

// How reading a simulation file ended. The number is what the file list shows after "File error: ".
enum class TLoadCode : int {
    Loaded = 0,
    NotXml = 1,             // the file cannot be opened (its load as XML raised)
    NoDocumentElement = 2,  // no document element (a text that is not well-formed loads empty)
    NoSection = 3,          // no "QXsim" or "ClimateFile"
    BadValue = 4,           // a value that does not convert, or that the model cannot take
    SiloClimate = 5,        // the SILO climate file is missing or unreadable
    WorkbookClimate = 6,    // the climate workbook is missing or unreadable
    PastureOnly = 99,       // written by the pasture-only edition
    OutOfMemory = -1,       // memory ran out while it was read: no fault of the file's, no file error
};

// How one simulation's run ended inside RunSimulation.
struct TRunOutcome {
    enum Kind {
        Refused,    // not run: the set-up or dates do not allow it
        Completed,  // every day stored and the totals computed
        Cancelled,  // Cancel was seen; the days before it are stored
        Stopped,    // a day raised an error; the days before it are stored and totalled, and the
                    // stored run ends with them
    };
    Kind kind = Refused;
    std::string message;  // for Refused: a text to show ("" for none); for Stopped: the error
    std::string reason;   // for Refused: why, naming the element or dates at fault
    double stopDay = 0;   // for Stopped: the day that raised
    int daysStored = 0;
};

// A file a simulation reads, and what it is to the simulation ("the SILO climate file").
struct TInputFile {
    std::string path;
    std::string kind;
};

// What the session asks of the model side: the simulation of the file read last, with one output
// store and one exporter reused for every file.
class IBatchModel {
public:
    virtual ~IBatchModel() = default;

    // Reads the simulation file and its climate into a simulation made afresh with the model's
    // defaults, so that a file's results depend on that file alone: nothing of a file read
    // before it (loaded, failed, refused or removed) is left behind. model := the root's
    // "Program" attribute, "KRT" or "Error". A value that does not convert raises.
    virtual TLoadCode LoadSimFile(const std::string& fileName, std::string& model) = 0;
    // Why the last LoadSimFile gave a code other than Loaded: the file's element, or the climate
    // file's line, field or cell at fault and what was expected.
    virtual std::string LoadProblem() const { return {}; }
    // What the user should know of a load that succeeded; "" when nothing.
    virtual std::string LoadNotice() const { return {}; }
    // What the loaded simulation's management sets aside of its animal systems and their herd
    // option, and why (model::SetAsideText); "" when its run runs them all.
    virtual std::string SetAsideNote() const { return {}; }
    // Runs the simulation just loaded into the output store. dayDone is called after each
    // simulated day and answers whether the run is cancelled. May raise before the first day.
    virtual TRunOutcome RunSimulation(const std::function<bool()>& dayDone) = 0;
    // Writes the chosen sheets of the last run into a new workbook (false: no workbook was
    // started); may raise. outcome tells the workbook how the run ended. Runs during a batch on
    // the thread the save then runs on, reading the run's store while nothing else touches the
    // model.
    virtual bool ExportResults(const std::string& simFileName, const TExportChoices& choices,
                               const TRunOutcome& outcome) = 0;
    // Saves the exported workbook under the name and closes it; raises on failure. Runs on a
    // thread of its own during a batch: cancel is set from the session's thread when the user
    // cancels, and a save that sees it raises and leaves neither the workbook nor a temporary file.
    virtual void SaveWorkbook(const std::string& fileName, const std::atomic<bool>* cancel = nullptr) = 0;
    // Closes the exported workbook without saving it.
    virtual void DiscardWorkbook() = 0;
    // The first and last day the loaded simulation runs; false when not known.
    virtual bool SimDates(double& /*first*/, double& /*last*/) const { return false; }
    // What the last export left out of what was asked for ("" when nothing).
    virtual std::string ExportNote() const { return {}; }
    // The files besides the simulation file itself that the last LoadSimFile read, and that a run
    // of it would read, as they were found (a climate file or workbook, an initial-conditions file),
    // each with what it is for the file ("the climate workbook"): no workbook may replace them.
    virtual std::vector<TInputFile> InputFiles() const { return {}; }
    // The files every run reads whatever its simulation file (the settings file): no workbook may
    // replace them either.
    virtual std::vector<TInputFile> BatchInputFiles() const { return {}; }
    // The sheets the next run is to export, so that its memory is measured for them before it
    // runs.
    virtual void PlanExport(const TExportChoices& /*choices*/) {}
};

// Status texts of the file list.
inline constexpr const char* kStatusDone = "Done";
inline constexpr const char* kStatusExportError = "Export error";
inline constexpr const char* kStatusSimulationError = "Simulation error";
inline constexpr const char* kStatusIncomplete = "Run incomplete";
inline constexpr const char* kStatusFileErrorPrefix = "File error: ";
// The command line's status of a file that loaded in a batch refused before its run.
inline constexpr const char* kStatusNotRun = "Not run";
// Run's refusal when no export box is ticked.
inline constexpr const char* kNothingToExport = "No point in running with nothing to export!";

class TBatchSession {
public:
    TBatchSession(IBatchView& view, std::unique_ptr<IBatchModel> model, std::string outputDir);

    // Sets up the file list's heading, numbers and column widths (the window's creation).
    void Setup();
    // Sizes the columns to the view's ListWidth and shows each name in its column again (whole
    // when it fits, else shortened); after the view was resized.
    void FitColumns();

    // Lists the files and reads each; once the reading is cancelled (g_loadCancelRequest) the rest
    // are listed unread.
    void Load(const std::vector<std::string>& fileNames);
    // n is the "Simulation number:" (1-based).
    void Remove(int n);
    void Clear();
    void SetOutputDir(const std::string& folder);
    void SetSaveToSimFileDir(bool value);
    void UpdateOutputFileNames();
    void Run();
    // As Run, with the batch's total time counted from batchStart: the command line starts its
    // batch when it begins to read the files, so a slow read counts too.
    void Run(std::chrono::steady_clock::time_point batchStart);
    void Cancel();

    // False (with nothing done) while a batch runs: Load, Remove, Clear, the output folder and
    // Run wait until it ends.
    bool Busy() const { return FRunning; }

    TExportChoices Choices;  // the export check boxes and "Export paddock no:"
    // When set, asked for the choices once at Run; the whole batch exports what it answers.
    std::function<TExportChoices()> ReadChoices;

    const std::string& OutputDir() const { return FOutputDir; }
    bool SaveToSimFileDir() const { return FSaveToSimFileDir; }
    int FileCount() const { return FFileCount; }
    const std::vector<std::string>& SimFileNames() const { return FSimFileNames; }
    const std::vector<std::string>& SimFileStatus() const { return FSimFileStatus; }
    const std::vector<std::string>& OutputFileNames() const { return FOutputFileNames; }
    bool RunCancelled() const { return FRunCancelled; }
    // The texts the list shows for file i (1-based).
    std::string Status(int i) const;
    // The ways a user may learn what happened to file i beyond its status: the stop of an
    // incomplete run, a load error's reason.
    const std::string& Note(int i) const;
    // Groups of file numbers (1-based, ascending) of loaded files whose workbooks would have the
    // same name, so that the later one would replace the earlier's.
    std::vector<std::vector<int>> SharedOutputFiles() const;
    // Whether saving each workbook beside its simulation file would part every group of
    // SharedOutputFiles: only when no two files of a group lie in one folder (a.ztsx and a.hvsx
    // would still both write a.xlsx there).
    bool SavingBesideTheFilesPartsThem() const;
    // Which kinds of problem RunProblems found, for the advice that follows its texts: files that
    // would write the same workbook; a workbook that would replace a file the batch reads (a
    // simulation file, its climate file or workbook, its initial-conditions file, the settings
    // file), which renaming the simulation file mends; one that would replace any other file a save
    // may not replace (WhyNotReplace: changed since it was written, not ours, or not writable),
    // which the user moves or deletes.
    struct TRunProblemKinds {
        bool SameWorkbook = false;
        bool ReplacesInput = false;
        bool ReplacesKeptFile = false;
    };
    // What keeps the loaded files from running as they are, one text per problem: files that would
    // write the same workbook or replace a file that must stay (each naming the file writing it and
    // the files reading what it would replace, or why that file stays), workbook names the folder
    // cannot hold, output folders that cannot be written. Empty when they can run. `kinds`, when
    // given, says which kinds were found.
    std::vector<std::string> RunProblems(TRunProblemKinds* kinds = nullptr) const;

private:
    // Workbooks that would replace a file the batch reads (false) or another file a save may not
    // replace (true), in the order of the files.
    std::vector<std::pair<bool, std::string>> OverwriteProblems() const;
    // The path as its column shows it: whole (from the documents folder) when it fits, else as
    // much of its end as fits after "...".
    std::string DisplayName(const std::string& path, int col) const;
    // Reads file index (0-based) through the model; model := what the list shows in "Model". A
    // value that does not convert gives BadValue, and its reason becomes the file's note. A cancel
    // of the reading (g_loadCancelRequest) raises ELoadCancelled.
    TLoadCode LoadFile(int index, std::string& model);
    // One file of a batch; false when the batch ends with it.
    bool RunFile(int index);
    bool RunFileSteps(int index, bool& started);
    void SetStatus(int index, const std::string& text);
    void ShowFileEnded(int index, bool started, double seconds);
    // Fills the workbook's sheets and saves it on a thread of its own while the view goes on
    // handling messages and is told when the save starts; a Cancel meanwhile leaves the workbook
    // unsaved or stops its save. note := why the export or the save failed.
    enum class TSaveEnd { Saved, Failed, Cancelled };
    TSaveEnd ExportAndSave(const std::string& simName, const std::string& outName, const TRunOutcome& outcome,
                           std::string& note);

    IBatchView& FView;
    std::unique_ptr<IBatchModel> FModel;
    std::string FOutputDir;
    std::vector<std::string> FSimFileNames;
    std::vector<std::string> FSimFileStatus;
    std::vector<std::string> FOutputFileNames;
    std::vector<std::string> FNotes;
    std::vector<std::vector<TInputFile>> FInputs;  // what each file read at Load besides itself
    int FFileCount = 0;
    bool FSaveToSimFileDir = false;
    bool FRunCancelled = false;
    bool FRunning = false;
    std::chrono::steady_clock::time_point FFileStart;
};

}  // namespace app
