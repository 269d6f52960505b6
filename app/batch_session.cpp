#include "app/batch_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "app/file_utils.h"
#include "app/load_cancel.h"
#include "model/day_cancel.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"

namespace app {

namespace {

// A note of secondary interest after the file's own reason, if any.
void AddNote(std::string& note, const std::string& more) {
    if (more.empty()) return;
    note = note.empty() ? more : note + "; " + more;
}

constexpr int kColNumber = 0, kColFile = 1, kColOutput = 2, kColModel = 3, kColStatus = 4;
constexpr const char* kOK = "OK";
constexpr const char* kError = "ERROR";

// A status that a run wrote and the next run clears; load errors stay.
bool IsRunStatus(const std::string& s) {
    return s == kStatusDone || s == kStatusExportError || s == kStatusSimulationError ||
           s == kStatusIncomplete;
}

std::string ErrorText(const std::exception& e) {
    // Memory that ran out is told as such, with the limit, whatever step it ran out in.
    if (os::IsOutOfMemory(e)) return os::OutOfMemoryText();
    const std::string what = e.what();
    return what.empty() ? "unknown error" : what;
}

std::string FileErrorStatus(TLoadCode code) {
    if (code == TLoadCode::OutOfMemory) return kStatusSimulationError;
    return kStatusFileErrorPrefix + std::to_string(static_cast<int>(code));
}

// The folder with one trailing separator (the root folder keeps its own).
std::string WithDelimiter(const std::string& folder) {
    return !folder.empty() && folder.back() == kPathDelim ? folder : folder + kPathDelim;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Why workbooks cannot be written into the folder ("" when they can). A folder made read-only
// keeps its workbooks, as a workbook made read-only keeps itself (WriteRefusal).
std::string FolderProblem(const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) return "it does not exist";
    if (!std::filesystem::is_directory(folder, ec)) return "it is not a folder";
    if (const int refused = WriteRefusal(folder, W_OK | X_OK)) return std::strerror(refused);
    return "";
}

// How many of `count` files a message names one by one: past a few, the rest go by their count (a
// message naming hundreds of files is not read).
std::size_t NamedInMessage(std::size_t count) {
    constexpr std::size_t kNamed = 5;
    return count > kNamed + 1 ? kNamed : count;
}

// "file 2", "files 1 and 3", "files 1, 3 and 4"; past a few numbers, how many more: "files 1, 2, 3,
// 4, 5 and 35 more".
std::string FilesList(const std::vector<int>& numbers) {
    const std::size_t named = NamedInMessage(numbers.size());
    std::string text = numbers.size() == 1 ? "file " : "files ";
    for (std::size_t k = 0; k < named; ++k) {
        if (k > 0) text += k + 1 == numbers.size() ? " and " : ", ";
        text += std::to_string(numbers[k]);
    }
    if (named < numbers.size()) text += " and " + std::to_string(numbers.size() - named) + " more";
    return text;
}

// What a Load tells in one message once its files are read, rather than a box a file: a selection
// of forty files saved under another locale fails forty times alike. The list's rows hold each
// file's status and note; the message names the files refused outright (the pasture-only
// edition's) and why the first few with a value that does not convert failed, the rest by count.
struct TLoadMessage {
    std::vector<int> pastureOnly;            // file numbers
    std::vector<std::string> notConverted;   // "path: reason"
    std::vector<std::string> shortOfMemory;  // "path: the memory text": tried again by Run
    std::vector<std::string> listed;         // files already in the list, not loaded again

    // "" when there is nothing to tell. severalFiles: the load read more than one file, so the
    // pasture-only files are named.
    std::string Text(bool severalFiles) const {
        std::string text;
        if (!pastureOnly.empty())
            text = "KRT Pasture Model no longer supported" +
                   (severalFiles ? " (" + FilesList(pastureOnly) + ")" : std::string());
        // The first few lines of a group, then how many more.
        const auto group = [&text](const std::vector<std::string>& lines, const std::string& more) {
            const std::size_t named = NamedInMessage(lines.size());
            for (std::size_t k = 0; k < named; ++k) text += (text.empty() ? "" : "\n") + lines[k];
            if (named < lines.size())
                text += "\nand " + std::to_string(lines.size() - named) + " more files " + more;
        };
        group(notConverted, "with a value that does not convert (" + std::string(kStatusFileErrorPrefix) +
                                std::to_string(static_cast<int>(TLoadCode::BadValue)) + ")");
        group(shortOfMemory, "that memory ran short for");
        group(listed, "already in the list");
        return text;
    }
};

// Clears the running mark however the batch ends.
class RunningMark {
public:
    explicit RunningMark(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningMark() { flag_ = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    bool& flag_;
};

// One spelling of a path however it is named (a link, "..", a second slash), so that two names
// of one file or folder compare equal; the name made plain where it cannot be resolved.
std::string OneSpelling(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path).lexically_normal().string() : resolved.string();
}

}  // namespace

TBatchSession::TBatchSession(IBatchView& view, std::unique_ptr<IBatchModel> model, std::string outputDir)
    : FView(view), FModel(std::move(model)), FOutputDir(std::move(outputDir)) {
    while (FOutputDir.size() > 1 && FOutputDir.back() == kPathDelim) FOutputDir.pop_back();
    // A workbook that passes the file-size limit (ulimit -f) would otherwise end the program at
    // once, with no status, no list and the later files not run: ignored, the write fails, the
    // save removes its temporary file and the file ends "Export error".
    std::signal(SIGXFSZ, SIG_IGN);
}

void TBatchSession::Setup() {
    FView.SetStatusLine("");
    FView.SetOutputFolderLabel(WithDelimiter(ShortenToMyDocuments(FOutputDir)), !FSaveToSimFileDir);
    static const char* const kHeadings[] = {"File name", "Output file", "Model", "Status"};
    for (int c = kColFile; c <= kColStatus; ++c) FView.SetCellEx(c, 0, kHeadings[c - 1]);
    FView.SetCellEx(kColNumber, 1, "1");
    FitColumns();
}

void TBatchSession::FitColumns() {
    const int w0 = FView.TextWidth("00000");
    const int w3 = static_cast<int>(rtl::Trunc(1.1 * FView.TextWidth("MMMMMMMMM")));
    const int w4 = static_cast<int>(rtl::Trunc(1.1 * FView.TextWidth("MMMMMMMMMMMMMM")));
    const int w1 = (FView.ListWidth() - (w0 + 2)) / 2 - (w3 + w4) / 2 - 2;
    FView.SetColWidth(kColNumber, w0);
    FView.SetColWidth(kColModel, w3);
    FView.SetColWidth(kColStatus, w4);
    FView.SetColWidth(kColFile, w1);
    FView.SetColWidth(kColOutput, w1);
    for (int i = 0; i < FFileCount; ++i)
        FView.SetCellEx(kColFile, i + 1, DisplayName(FSimFileNames[static_cast<std::size_t>(i)], kColFile));
    // Clear leaves the output names of the files it removed until the next rebuild.
    for (int i = 0; i < FFileCount && i < static_cast<int>(FOutputFileNames.size()); ++i)
        FView.SetCellEx(kColOutput, i + 1,
                        DisplayName(FOutputFileNames[static_cast<std::size_t>(i)], kColOutput));
}

std::string TBatchSession::DisplayName(const std::string& path, int col) const {
    const std::string d = ShortenToMyDocuments(path);
    const int room = FView.TextRoom(col);
    if (FView.TextWidth(d) <= room) return d;
    // The end tells the file and the folders nearest to it, which is what tells names apart; a
    // file name too long even alone is cut at the column's edge, where the list marks the cut.
    const std::size_t last = d.rfind(kPathDelim);
    if (last == std::string::npos || last == 0) return d;
    for (std::size_t at = d.find(kPathDelim, 1); at < last; at = d.find(kPathDelim, at + 1)) {
        std::string shown = "..." + d.substr(at);
        if (FView.TextWidth(shown) <= room) return shown;
    }
    return "..." + d.substr(last);
}

void TBatchSession::Load(const std::vector<std::string>& fileNames) {
    if (FRunning) return;
    if (!fileNames.empty()) {
        FView.SetStatusLine("Loading simulations");
        FView.SetCursor(TCursorKind::HourGlass);
        TLoadMessage told;
        int loading = 0;
        // A file listed twice would run twice into one workbook: each file is listed once, however
        // it is named.
        std::map<std::string, int> listed;
        for (int i = 0; i < FFileCount; ++i)
            listed.emplace(OneSpelling(FSimFileNames[static_cast<std::size_t>(i)]), i + 1);
        // Once the reading is cancelled the files not yet read are listed unread, with neither a
        // model nor a status, as a cancelled run leaves the files it did not run: none is told as
        // read or as a file error, and the list still names every file given.
        bool cancelled = false;
        // Inside a file's read too (a simulation file of a hundred megabytes, a climate workbook
        // of millions of cells take seconds), so that Cancel and a close are taken in there.
        const TLoadPoll messages([this] { FView.ProcessMessages(); });
        for (const std::string& path : fileNames) {
            ++loading;
            cancelled = cancelled || g_loadCancelRequest.load();
            if (!cancelled) FView.ShowLoading(loading, static_cast<int>(fileNames.size()));
            if (const auto [at, added] = listed.emplace(OneSpelling(path), FFileCount + 1); !added) {
                told.listed.push_back(path + " is file " + std::to_string(at->second) +
                                      " of the list already; it was not loaded again");
                continue;
            }
            FSimFileNames.push_back(path);
            FNotes.emplace_back();
            ++FFileCount;
            if (FFileCount > 1) FView.SetRowCount(FView.RowCount() + 1);
            FView.SetCellEx(kColNumber, FFileCount, std::to_string(FFileCount));
            FView.SetCellEx(kColFile, FFileCount, DisplayName(path, kColFile));
            // A file that does not load stays in the list as a load error, so the lists keep in
            // step for Run.
            std::string model;
            TLoadCode code = TLoadCode::Loaded;
            if (!cancelled) {
                try {
                    code = LoadFile(FFileCount - 1, model);
                } catch (const ELoadCancelled&) {
                    cancelled = true;
                }
            }
            if (cancelled) {
                // Run would read it as it reads every file; only a Run never follows a cancel.
                FInputs.emplace_back();
                FSimFileStatus.emplace_back(kOK);
                continue;
            }
            FInputs.push_back(FModel->InputFiles());
            if (!FNotes.back().empty())
                (code == TLoadCode::OutOfMemory ? told.shortOfMemory : told.notConverted)
                    .push_back(path + ": " + FNotes.back());
            FView.SetCellEx(kColModel, FFileCount, model);
            if (code != TLoadCode::Loaded && FNotes.back().empty()) FNotes.back() = FModel->LoadProblem();
            // What the management sets aside is told before the run; which climate file was read is
            // news only when one was.
            if (code == TLoadCode::Loaded) {
                AddNote(FNotes.back(), FModel->SetAsideNote());
                AddNote(FNotes.back(), FModel->LoadNotice());
            }
            if (code != TLoadCode::Loaded) {
                if (code == TLoadCode::PastureOnly) told.pastureOnly.push_back(FFileCount);
                FView.SetCellEx(kColStatus, FFileCount, FileErrorStatus(code));
                // A file that memory ran short for is tried again by Run.
                FSimFileStatus.emplace_back(code == TLoadCode::OutOfMemory ? kOK : kError);
            } else {
                FSimFileStatus.emplace_back(kOK);
            }
        }
        FView.SetRemoveMaximum(FFileCount);
        UpdateOutputFileNames();
        FView.SetStatusLine("");
        if (const std::string message = told.Text(fileNames.size() > 1); !message.empty())
            FView.ShowMessage(TMessageKind::Information, message);
    }
    FView.SetCursor(TCursorKind::Default);
}

TLoadCode TBatchSession::LoadFile(int index, std::string& model) {
    model = "Error";
    try {
        return FModel->LoadSimFile(FSimFileNames[static_cast<std::size_t>(index)], model);
    } catch (const ELoadCancelled&) {
        throw;
    } catch (const std::exception& e) {
        FNotes[static_cast<std::size_t>(index)] = ErrorText(e);
        return os::IsOutOfMemory(e) ? TLoadCode::OutOfMemory : TLoadCode::BadValue;
    }
}

void TBatchSession::UpdateOutputFileNames() {
    FOutputFileNames.clear();
    for (int i = 0; i < FFileCount; ++i) {
        const std::string& sim = FSimFileNames[static_cast<std::size_t>(i)];
        const std::string folder = FSaveToSimFileDir ? ExtractFilePath(sim) : WithDelimiter(FOutputDir);
        FOutputFileNames.push_back(folder + FileTitle(sim) + ".xlsx");
        FView.SetCellEx(kColOutput, i + 1, DisplayName(FOutputFileNames.back(), kColOutput));
    }
}

void TBatchSession::Remove(int n) {
    if (FRunning) return;
    // The number box keeps its maximum from the last Load, so it can name a file already gone.
    if (FFileCount <= 0 || n < 1 || n > FFileCount) {
        FView.ShowMessage(TMessageKind::Confirmation, "Remove what??");
        return;
    }
    const auto at = static_cast<std::ptrdiff_t>(n - 1);
    FSimFileNames.erase(FSimFileNames.begin() + at);
    FSimFileStatus.erase(FSimFileStatus.begin() + at);
    FNotes.erase(FNotes.begin() + at);
    FInputs.erase(FInputs.begin() + at);
    // The count follows the lists before the view moves: taking out a row moves the list's
    // current cell, and the view then asks for the note of the row it lands on.
    const bool lastFile = FFileCount < 2;
    --FFileCount;
    if (lastFile)
        FView.ClearRows(n, 1);
    else
        FView.RemoveRows(n, 1);
    for (int r = 1; r < FView.RowCount(); ++r) FView.SetCellEx(kColNumber, r, std::to_string(r));
    UpdateOutputFileNames();
}

void TBatchSession::Clear() {
    if (FRunning) return;
    if (FFileCount <= 0) {
        FView.ShowMessage(TMessageKind::Confirmation, "Looks pretty clear already...");
        return;
    }
    FSimFileNames.clear();
    FSimFileStatus.clear();
    FNotes.clear();
    FInputs.clear();
    FFileCount = 0;
    FView.RemoveRows(2, FView.RowCount() - 2);
    FView.ClearRows(1, 1);
    FView.SetCellEx(kColNumber, 1, "1");
}

void TBatchSession::SetOutputDir(const std::string& folder) {
    if (FRunning) return;
    if (!folder.empty()) {
        FOutputDir = folder;
        while (FOutputDir.size() > 1 && FOutputDir.back() == kPathDelim) FOutputDir.pop_back();
    }
    FView.SetOutputFolderLabel(WithDelimiter(ShortenToMyDocuments(FOutputDir)), !FSaveToSimFileDir);
    UpdateOutputFileNames();
}

void TBatchSession::SetSaveToSimFileDir(bool value) {
    if (FRunning) return;
    FSaveToSimFileDir = value;
    FView.SetOutputFolderLabel(WithDelimiter(ShortenToMyDocuments(FOutputDir)), !FSaveToSimFileDir);
    UpdateOutputFileNames();
}

void TBatchSession::Cancel() {
    FRunCancelled = true;
    // The day under way is abandoned, and so is the file's read again at its start (a simulation
    // file or a climate workbook that takes seconds to read); with no run, there is neither.
    if (FRunning) {
        model::g_dayCancelRequest.store(true);
        g_loadCancelRequest.store(true);
    }
    FView.ProcessMessages();
}

std::string TBatchSession::Status(int i) const {
    return FView.GetCellEx(kColStatus, i);
}

const std::string& TBatchSession::Note(int i) const {
    static const std::string none;
    return i >= 1 && static_cast<std::size_t>(i) <= FNotes.size() ? FNotes[static_cast<std::size_t>(i - 1)]
                                                                  : none;
}

std::vector<std::vector<int>> TBatchSession::SharedOutputFiles() const {
    std::map<std::string, std::vector<int>> byName;
    for (int i = 0; i < FFileCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (FSimFileStatus[at] != kOK) continue;
        byName[OneSpelling(FOutputFileNames[at])].push_back(i + 1);
    }
    std::vector<std::vector<int>> shared;
    for (auto& entry : byName)
        if (entry.second.size() > 1) shared.push_back(entry.second);
    std::sort(shared.begin(), shared.end());
    return shared;
}

bool TBatchSession::SavingBesideTheFilesPartsThem() const {
    for (const std::vector<int>& group : SharedOutputFiles()) {
        std::set<std::string> folders;
        for (const int file : group) {
            const std::string& name = FSimFileNames[static_cast<std::size_t>(file - 1)];
            if (!folders.insert(OneSpelling(std::filesystem::path(name).parent_path().string())).second)
                return false;
        }
    }
    return true;
}

std::vector<std::pair<bool, std::string>> TBatchSession::OverwriteProblems() const {
    // Only a workbook name that names a file already can replace one, and the same file may be
    // named in two ways (a link, "..", a second hard link): files are matched by identity. Each
    // name is looked up once, so a batch of thousands is checked in a moment.
    std::map<TFileIdentity, std::vector<std::pair<std::string, int>>> readers;
    const auto reads = [&](const std::string& path, const std::string& kind, int file) {
        if (const auto id = FileIdentity(path)) readers[*id].emplace_back(kind, file);
    };
    // What every run reads, file 0 standing for the whole batch; then what the files that loaded
    // read (a file that did not, such as an old workbook given with the simulation files, is not
    // run, and is told below when it is not a results workbook).
    for (const TInputFile& input : FModel->BatchInputFiles()) reads(input.path, input.kind, 0);
    for (int i = 0; i < FFileCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (FSimFileStatus[at] != kOK) continue;
        reads(FSimFileNames[at], "the simulation file", i + 1);
        for (const TInputFile& input : FInputs[at]) reads(input.path, input.kind, i + 1);
    }
    std::vector<std::pair<bool, std::string>> problems;
    for (int i = 0; i < FFileCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (FSimFileStatus[at] != kOK) continue;
        const std::string& workbook = FOutputFileNames[at];
        const auto id = FileIdentity(workbook);
        const auto found = id ? readers.find(*id) : readers.end();
        if (found == readers.end()) {
            // Any other file a save would not replace: it is told now, not after the run.
            if (const std::string why = WhyNotReplace(workbook); !why.empty())
                problems.emplace_back(true, FilesList({i + 1}) + " would write its workbook over " +
                                                workbook + ", which " + why);
            continue;
        }
        // "the climate workbook of files 1 and 2": one part for each kind of file it is.
        std::map<std::string, std::vector<int>> byKind;
        for (const auto& [kind, file] : found->second) byKind[kind].push_back(file);
        std::string what;
        for (const auto& [kind, files] : byKind)
            what +=
                (what.empty() ? "" : " and ") + kind + (files.front() == 0 ? "" : " of " + FilesList(files));
        problems.emplace_back(
            false, FilesList({i + 1}) + " would write its workbook over " + workbook + ", " + what);
    }
    return problems;
}

std::vector<std::string> TBatchSession::RunProblems(TRunProblemKinds* kinds) const {
    TRunProblemKinds found;
    std::vector<std::string> problems;
    for (const std::vector<int>& group : SharedOutputFiles()) {
        found.SameWorkbook = true;
        problems.push_back(FilesList(group) + " would write the same workbook " +
                           FOutputFileNames[static_cast<std::size_t>(group.front() - 1)]);
    }
    for (auto& [kept, text] : OverwriteProblems()) {
        (kept ? found.ReplacesKeptFile : found.ReplacesInput) = true;
        problems.push_back(std::move(text));
    }
    if (kinds != nullptr) *kinds = found;
    // A simulation file of a name without an extension near the longest a folder holds gives a
    // workbook name longer still, which no save could make.
    for (int i = 0; i < FFileCount; ++i) {
        const std::string& name = FOutputFileNames[static_cast<std::size_t>(i)];
        const std::size_t room = LongestFileName(ExtractFilePath(name));
        const std::size_t length = ExtractFileName(name).size();
        if (FSimFileStatus[static_cast<std::size_t>(i)] == kOK && length > room)
            problems.push_back(FilesList({i + 1}) + " cannot write its workbook " + name + ": the name is " +
                               std::to_string(length) + " bytes long, the folder holds names of at most " +
                               std::to_string(room));
    }
    // The files writing to each folder, so that the user knows which ones to move or which folder to
    // choose anew.
    std::map<std::string, std::vector<int>> byFolder;
    for (int i = 0; i < FFileCount; ++i)
        if (FSimFileStatus[static_cast<std::size_t>(i)] == kOK)
            byFolder[ExtractFilePath(FOutputFileNames[static_cast<std::size_t>(i)])].push_back(i + 1);
    for (const auto& [withDelimiter, files] : byFolder) {
        std::string folder = withDelimiter;
        while (folder.size() > 1 && folder.back() == kPathDelim) folder.pop_back();
        const std::string problem = FolderProblem(folder);
        if (!problem.empty())
            problems.push_back(
                FilesList(files) +
                (files.size() == 1 ? " cannot write its workbook to " : " cannot write their workbooks to ") +
                folder + ": " + problem);
    }
    return problems;
}

void TBatchSession::SetStatus(int index, const std::string& text) {
    FView.SetCellEx(kColStatus, index + 1, text);
}

void TBatchSession::Run() {
    Run(std::chrono::steady_clock::now());
}

void TBatchSession::Run(std::chrono::steady_clock::time_point batchStart) {
    if (FRunning) return;
    if (FFileCount < 1) {
        FView.ShowMessage(TMessageKind::Confirmation, "Run what??");
        return;
    }
    // The choices are taken once: every file of the batch exports what Run was pressed with, and a
    // choice changed meanwhile can never leave a file with nothing to export.
    if (ReadChoices) Choices = ReadChoices();
    if (!(Choices.GHG || Choices.Stock || Choices.Paddock || Choices.SoilWater || Choices.SoilN)) {
        FView.ShowMessage(TMessageKind::Confirmation, kNothingToExport);
        return;
    }
    {
        const RunningMark running(FRunning);
        FRunCancelled = false;
        model::g_dayCancelRequest.store(false);
        g_loadCancelRequest.store(false);
        FView.SetStatusLine("");
        for (int r = 1; r <= FFileCount; ++r)
            if (IsRunStatus(FView.GetCellEx(kColStatus, r))) FView.SetCellEx(kColStatus, r, "");
        for (int i = 0; i < FFileCount; ++i) {
            if (FSimFileStatus[static_cast<std::size_t>(i)] != kOK) {
                ShowFileEnded(i, false, 0);
                continue;
            }
            // A Cancel that came after the session last looked (as the save before ended, or as
            // that file's end was told) is taken now: the batch ends before this file is read.
            FView.ProcessMessages();
            if (FRunCancelled) break;
            FNotes[static_cast<std::size_t>(i)].clear();
            if (!RunFile(i)) break;
        }
        // A cancel asked for ends with the batch: it must not cut short a day the model runs later,
        // nor a later read.
        model::g_dayCancelRequest.store(false);
        g_loadCancelRequest.store(false);
    }
    FView.SetStatusLine(FRunCancelled ? "Cancelled" : "");

    TBatchProgress summary;
    summary.stage = TBatchProgress::BatchEnded;
    summary.files = FFileCount;
    summary.seconds = SecondsSince(batchStart);
    for (int r = 1; r <= FFileCount; ++r) {
        const std::string status = Status(r);
        if (status == kStatusDone)
            ++summary.done;
        else if (status.empty() && FRunCancelled)
            ++summary.cancelled;
        else
            ++summary.failed;
    }
    FView.ShowProgress(summary);
    FView.SetCursor(TCursorKind::Default);
}

void TBatchSession::ShowFileEnded(int index, bool started, double seconds) {
    TBatchProgress progress;
    progress.stage = TBatchProgress::FileEnded;
    progress.file = index + 1;
    progress.files = FFileCount;
    progress.status = Status(index + 1);
    if (progress.status.empty() && FRunCancelled) progress.status = "Cancelled";
    progress.started = started;
    progress.seconds = seconds;
    FView.ShowProgress(progress);
}

bool TBatchSession::RunFile(int index) {
    FFileStart = std::chrono::steady_clock::now();
    bool started = false;
    const bool goOn = RunFileSteps(index, started);
    // What the management set aside, and which climate file was read when a different one of its
    // name lies in the current folder: after the file's own reason, whatever the outcome of a file
    // that was read.
    if (started) {
        AddNote(FNotes[static_cast<std::size_t>(index)], FModel->SetAsideNote());
        AddNote(FNotes[static_cast<std::size_t>(index)], FModel->LoadNotice());
    }
    ShowFileEnded(index, started, SecondsSince(FFileStart));
    return goOn;
}

bool TBatchSession::RunFileSteps(int index, bool& started) {
    const auto at = static_cast<std::size_t>(index);
    const std::string path = FSimFileNames[at];
    std::string& note = FNotes[at];

    // The file may have changed since Load: it is read again, and a failure now shows its code.
    std::string model;
    TLoadCode code = TLoadCode::Loaded;
    try {
        // Cancel is answered inside the read, as while loading.
        const TLoadPoll messages([this] { FView.ProcessMessages(); });
        code = LoadFile(index, model);
    } catch (const ELoadCancelled&) {
        // The reading was cancelled, so is the batch: the file keeps an empty status.
        FRunCancelled = true;
        return false;
    }
    if (code != TLoadCode::Loaded) {
        if (note.empty()) note = FModel->LoadProblem();
        SetStatus(index, FileErrorStatus(code));
        return true;
    }
    // A workbook the save would keep is told before the simulation, not after it: the check before
    // the batch may be hours old (a workbook opened and saved in another program meanwhile).
    if (const std::string kept = ResultsWorkbooksOnly()(FOutputFileNames[at]); !kept.empty()) {
        note = kept;
        SetStatus(index, kStatusExportError);
        return true;
    }

    FView.SetStatusLine("Running:  " + ShortenToMyDocuments(path));
    FView.SetCursor(TCursorKind::AppStart);

    // The dates are shown before the first day, so that a file read under the wrong date order
    // is seen at once rather than after its run.
    TBatchProgress progress;
    progress.stage = TBatchProgress::FileStarted;
    progress.file = index + 1;
    progress.files = FFileCount;
    progress.setAside = FModel->SetAsideNote();
    double first = 0, last = 0;
    const bool dated = FModel->SimDates(first, last);
    if (dated) {
        progress.firstDay = rtl::Trunc(first);
        progress.lastDay = rtl::Trunc(last);
    }
    FView.ShowProgress(progress);
    started = true;
    progress.stage = TBatchProgress::Day;
    int daysDone = 0;
    int shownMonth = -1;

    TRunOutcome outcome;
    // The run is measured for the sheets chosen at Run.
    FModel->PlanExport(Choices);
    // Messages are handled after each day, and inside a day that runs long, so Cancel is seen.
    const model::TDayPoll messages([this] { FView.ProcessMessages(); });
    try {
        outcome = FModel->RunSimulation([&] {
            // The days run one by one from the first; the view hears of each new month.
            if (dated) {
                const double day = progress.firstDay + daysDone++;
                const rtl::DateParts d = rtl::DecodeDate(day);
                if (d.year * 12 + d.month != shownMonth) {
                    shownMonth = d.year * 12 + d.month;
                    progress.day = day;
                    progress.seconds = SecondsSince(FFileStart);
                    FView.ShowProgress(progress);
                }
            }
            messages.Now();
            return FRunCancelled;
        });
    } catch (const std::exception& e) {
        note = ErrorText(e);
        SetStatus(index, kStatusSimulationError);
        return true;
    }
    if (outcome.kind == TRunOutcome::Refused) {
        note = outcome.reason;
        if (!outcome.message.empty()) FView.ShowMessage(TMessageKind::Information, outcome.message);
        SetStatus(index, kStatusSimulationError);
        return true;
    }
    if (outcome.kind == TRunOutcome::Cancelled) FView.SetStatusLine("Cancelled");
    if (FRunCancelled) return false;
    if (outcome.kind == TRunOutcome::Stopped) note = outcome.message;

    const std::string& outName = FOutputFileNames[at];
    FView.SetStatusLine("Exporting to:  " + ShortenToMyDocuments(outName));
    switch (ExportAndSave(path, outName, outcome, note)) {
        case TSaveEnd::Saved:
            AddNote(note, FModel->ExportNote());
            SetStatus(index, outcome.kind == TRunOutcome::Stopped ? kStatusIncomplete : kStatusDone);
            // A Cancel that came as the save ended ends the batch here.
            return !FRunCancelled;
        case TSaveEnd::Failed: SetStatus(index, kStatusExportError); return true;
        case TSaveEnd::Cancelled: FView.SetStatusLine("Cancelled"); return false;
    }
    return true;
}

TBatchSession::TSaveEnd TBatchSession::ExportAndSave(const std::string& simName, const std::string& outName,
                                                     const TRunOutcome& outcome, std::string& note) {
    // The model is the worker's alone until it ends: what else would use it (Load, Remove, Clear,
    // Run) waits while a batch runs, and the choices are read before it starts.
    enum Phase : int { Exporting, Saving, Saved };
    std::atomic<int> phase{Exporting};
    std::atomic<bool> cancel{false};
    const TExportChoices choices = Choices;
    bool exported = false;
    std::string exportError;
    std::packaged_task<void()> task([&] {
        try {
            exported = FModel->ExportResults(simName, choices, outcome);
        } catch (const std::exception& e) {
            exportError = ErrorText(e);
        }
        // A Cancel pressed while the sheets were filled: the workbook is not saved.
        if (!exported || cancel.load()) return;
        phase.store(Saving);
        FModel->SaveWorkbook(outName, &cancel);
        phase.store(Saved);
    });
    std::future<void> working = task.get_future();
    // The thread is joined (and its stack unmapped) before what its work refers to goes.
    std::optional<os::TThread> worker;
    try {
        worker.emplace([&task] { task(); });
    } catch (const std::exception& e) {
        // No room for the thread's stack, or memory for its record: told as memory with the limit.
        note = ErrorText(e);
        return TSaveEnd::Failed;
    }
    const std::string shortName = ShortenToMyDocuments(outName);
    int shown = Exporting;
    const auto showPhase = [&] {
        if (cancel.load() || phase.load() == shown || shown == Saving) return;
        shown = Saving;
        FView.SetStatusLine("Saving:  " + shortName);
    };
    try {
        while (working.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            FView.ProcessMessages();
            // First the save that started, then a Cancel that came during it.
            showPhase();
            if (FRunCancelled && !cancel.load()) {
                cancel.store(true);
                // The sheets being filled are filled to their end before they are dropped, and a
                // save stops at the next row or piece of a sheet, not at once: the wait for either
                // is told, not left silent.
                FView.SetStatusLine("Cancelling:  " + shortName);
            }
        }
    } catch (...) {
        // The worker still uses the workbook: it is stopped and waited for before anything goes on.
        cancel.store(true);
        working.wait();
        FModel->DiscardWorkbook();
        throw;
    }
    // A phase too short for the loop to see is still told.
    showPhase();
    try {
        working.get();
    } catch (const std::exception& e) {
        FModel->DiscardWorkbook();
        if (cancel.load()) return TSaveEnd::Cancelled;
        note = ErrorText(e);
        return TSaveEnd::Failed;
    }
    if (!exported) {
        if (!exportError.empty()) note = exportError;
        if (note.empty()) note = "the results workbook could not be started";
        FModel->DiscardWorkbook();
        return TSaveEnd::Failed;
    }
    if (phase.load() != Saved) {
        FModel->DiscardWorkbook();
        return TSaveEnd::Cancelled;
    }
    return TSaveEnd::Saved;
}

}  // namespace app
