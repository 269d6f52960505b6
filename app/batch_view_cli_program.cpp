// The headless batch program: the command line stands in for the window's file dialog, folder
// choice, check boxes and Run button.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/batch_session.h"
#include "app/batch_session_model.h"
#include "app/batch_view_cli.h"
#include "app/file_utils.h"
#include "app/load_cancel.h"
#include "app/options.h"
#include "model/day_cancel.h"
#include "platform/os/memory.h"
#include "platform/rtl/format_settings.h"

namespace app {

namespace {

// The signal that cancelled the run (0: none) and the view it asks for Cancel once there is one.
// Both are read and written in signal handlers, on whichever thread the system chose.
std::atomic<int> g_signal{0};
std::atomic<TCliBatchView*> g_view{nullptr};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<TCliBatchView*>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// What cancels: an interrupt (Ctrl-C), a polite end (SIGTERM, as kill and job schedulers send
// it) and a closed terminal or ssh session (SIGHUP).
constexpr int kCancelSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The first signal cancels, inside the day under way too, as Cancel does; a second one is for a
// user who will not wait for that and ends the program as the signal would. A closed terminal or
// ssh session may send SIGHUP more than once (the kernel to the foreground job, the shell to each
// of its jobs): a repeated SIGHUP is no user's second interrupt, and the cancel goes on.
extern "C" void OnCancelSignal(int sig) {
    int none = 0;
    if (!g_signal.compare_exchange_strong(none, sig)) {
        if (sig == SIGHUP) return;
        struct sigaction act {};
        act.sa_handler = SIG_DFL;
        ::sigaction(sig, &act, nullptr);
        // Blocked while its handler runs: it ends the program as the handler returns.
        ::raise(sig);
        return;
    }
    model::g_dayCancelRequest.store(true);
    if (TCliBatchView* view = g_view.load()) view->RequestCancel();
    // Last, so that a batch whose reading it stops finds its Cancel asked for as well.
    g_loadCancelRequest.store(true);
}

// The signals' handling over one run of the program, from its first step to its last: the
// cancelling signals caught (one that comes before there is a batch to cancel is kept until there
// is), and SIGPIPE ignored, so that a reader gone from standard error (a terminal closed under
// `2>&1 | tee log`) or standard output makes a write fail rather than end the program half way
// through a cancel or a save. A signal ignored when the program started stays ignored: nohup's
// SIGHUP, or SIGINT for a job a script started in the background, keeps the batch running.
class TProgramSignals {
public:
    TProgramSignals() {
        g_signal.store(0);
        g_loadCancelRequest.store(false);
        struct sigaction act {};
        act.sa_handler = OnCancelSignal;
        ::sigemptyset(&act.sa_mask);
        for (const int sig : kCancelSignals) ::sigaddset(&act.sa_mask, sig);
        // A read or a write under way when the signal comes goes on.
        act.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(kCancelSignals); ++i) {
            ::sigaction(kCancelSignals[i], nullptr, &before_[i]);
            if (before_[i].sa_handler == SIG_IGN) continue;
            ::sigaction(kCancelSignals[i], &act, nullptr);
            caught_[i] = true;
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &pipeBefore_);
    }
    ~TProgramSignals() { Restore(); }
    TProgramSignals(const TProgramSignals&) = delete;
    TProgramSignals& operator=(const TProgramSignals&) = delete;

    // The dispositions as they were before: a signal from now on acts as on any other program.
    void Restore() {
        if (restored_) return;
        restored_ = true;
        for (std::size_t i = 0; i < std::size(kCancelSignals); ++i)
            if (caught_[i]) ::sigaction(kCancelSignals[i], &before_[i], nullptr);
        ::sigaction(SIGPIPE, &pipeBefore_, nullptr);
    }
    // Whether SIGPIPE would have ended the program (it was not ignored when it started).
    bool PipeWouldEnd() const { return pipeBefore_.sa_handler == SIG_DFL; }

private:
    struct sigaction before_[std::size(kCancelSignals)]{};
    bool caught_[std::size(kCancelSignals)] = {};
    struct sigaction pipeBefore_ {};
    bool restored_ = false;
};

// While one lives, a cancelling signal asks the view for Cancel, and one that came before it is
// asked for at once. Made after the session the view cancels, so that it goes first: a handler
// still running on one of the session's threads is waited for as they are joined.
class TSignalsToView {
public:
    explicit TSignalsToView(TCliBatchView& view) {
        g_view.store(&view);
        if (g_signal.load() != 0) view.RequestCancel();
    }
    ~TSignalsToView() { g_view.store(nullptr); }
    TSignalsToView(const TSignalsToView&) = delete;
    TSignalsToView& operator=(const TSignalsToView&) = delete;
};

// Ends the program by the signal, as the signal would have ended it untouched: a shell then stops
// its loop after a Ctrl-C, and xargs stops with 125, where an exit with 128 + the signal's number
// would tell them that the program handled the signal and went on. The default action ends the
// whole process at once, running no exit handler and flushing no buffer: it is called last, with
// the session gone (the threads of the model and of the save joined with it, the temporary file
// removed) and the streams flushed, and it unblocks the signal on the calling thread, where
// raise() delivers it.
[[noreturn]] void EndBySignal(int sig) {
    struct sigaction act {};
    act.sa_handler = SIG_DFL;
    ::sigaction(sig, &act, nullptr);
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    // Not reached but by a signal the system will not deliver: the status a shell shows for it.
    ::_exit(128 + sig);
}

// Whether standard output is a pipe or socket whose reader is gone (`| head` that has read its
// lines): the kernel marks such a descriptor with an error.
bool StandardOutputReaderGone() {
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return false;
    pollfd fd{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLERR | POLLHUP)) != 0;
}

void PrintUsage(std::ostream& out) {
    out << "Usage: zeltobatch [options] SIMULATION_FILE...\n"
           "Runs each simulation file (.ztsx, .hvsx, .krtx) with the climate it names and writes\n"
           "one results workbook (.xlsx) per file. Interrupting the program cancels the batch\n"
           "inside the simulated day under way, or stops the save under way: that file's\n"
           "workbook is not written and no later file runs. A second interrupt ends the program\n"
           "at once. A closed terminal (SIGHUP) or SIGTERM cancels as an interrupt does; a\n"
           "signal ignored when the program starts (nohup's SIGHUP) stays ignored.\n"
           "\n"
           "Options:\n"
           "  -o, --output-folder DIR  write the workbooks to DIR (default: the documents folder,\n"
           "                           else the current folder)\n"
           "  -s, --same-folder        write each workbook beside its simulation file (not with -o)\n"
           "  -p, --paddock N          paddock (1-30) whose soil profiles a multi-paddock\n"
           "                           simulation exports (default 1)\n"
           "      --no-ghg             do not export the whole-farm greenhouse gases\n"
           "      --no-stock           do not export the stock data\n"
           "      --no-paddock         do not export the paddock data\n"
           "      --no-soil-water      do not export the soil water content\n"
           "      --no-soil-n          do not export the inorganic nitrogen\n"
           "      --locale NAME        locale of the numbers and dates in the files\n"
           "                           (default: the user's locale)\n"
           "  -h, --help               show this help\n"
           "      --version            show the program's and the model's versions\n"
           "A long option's value may also follow an '=' (--output-folder=DIR), and any beginning of\n"
           "its name that fits no other will do (--same); short options may be bundled, with a\n"
           "value attached (-sp3).\n"
           "\n"
           "Exit status: 0 when every file ended \"Done\", 1 otherwise or when standard output\n"
           "cannot be written, 2 for a usage error or a batch that cannot be run as given. After\n"
           "cancelling on a signal, with the list printed, the program ends by that signal, so\n"
           "that a shell loop stops at a Ctrl-C; a shell shows 130 after SIGINT, 143 after\n"
           "SIGTERM, 129 after SIGHUP. Under xargs, a signal sent to the program alone (kill, a\n"
           "scheduler) makes xargs run no further file and end 125; a Ctrl-C at the terminal\n"
           "reaches xargs too, which ends by it at once (130) while the program cancels. When\n"
           "the reader of standard output is gone (| head), the program ends by SIGPIPE once\n"
           "its work is done.\n";
}

// Whether the system has the locale: one that is not installed would read every file with the
// C locale's settings, unnoticed.
bool LocaleInstalled(const std::string& name) {
    const locale_t loc = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return false;
    freelocale(loc);
    return true;
}

struct Arguments {
    std::vector<std::string> files;
    std::string outputDir;
    std::string locale;
    bool sameFolder = false;
    TExportChoices choices{true, true, true, true, true, 1};
};

// The options, as getopt_long knows them: a long name, the short letter (0: none) and whether a
// value follows.
struct TOption {
    const char* name;
    char letter;
    bool hasValue;
};
constexpr TOption kOptions[] = {
    {"help", 'h', false},        {"version", 0, false},    {"output-folder", 'o', true},
    {"same-folder", 's', false}, {"paddock", 'p', true},   {"no-ghg", 0, false},
    {"no-stock", 0, false},      {"no-paddock", 0, false}, {"no-soil-water", 0, false},
    {"no-soil-n", 0, false},     {"locale", 0, true},
};

// The option a long name given as typed (without "--") stands for: the one of that name, else the
// only one it begins. nullptr with a message when there is none or more than one.
const TOption* LongOption(const std::string& typed, std::ostream& err) {
    std::vector<const TOption*> candidates;
    for (const TOption& o : kOptions) {
        if (typed == o.name) return &o;
        if (!typed.empty() && std::string(o.name).rfind(typed, 0) == 0) candidates.push_back(&o);
    }
    if (candidates.size() == 1) return candidates.front();
    if (candidates.empty()) {
        err << "zeltobatch: unknown option --" << typed << "\n";
    } else {
        err << "zeltobatch: option --" << typed << " is ambiguous; possibilities:";
        for (const TOption* o : candidates) err << " --" << o->name;
        err << "\n";
    }
    return nullptr;
}

// False with a message on standard error for an argument it does not understand. Options are
// read as getopt_long reads them: anywhere among the files until "--"; short ones bundled ("-sp3")
// with a value attached ("-p3") or in the next argument; long ones by any unambiguous beginning of
// their name, a value after '=' or in the next argument. Not getopt_long itself: it writes its
// messages to the process's standard error in its own words and keeps its place in globals, where
// these go to the stream given, in the program's words, and a second parse starts afresh.
bool Parse(int argc, const char* const* argv, Arguments& args, bool& help, bool& version, std::ostream& err) {
    help = false;
    version = false;
    bool filesOnly = false;
    // Takes option o, named `shown` in messages, with its value (when it has one) from `attached`
    // or the next argument.
    const auto take = [&](const TOption& o, const std::string& shown, bool hasAttached,
                          const std::string& attached, int& i) {
        std::string value;
        if (o.hasValue) {
            if (hasAttached) {
                value = attached;
            } else if (i + 1 < argc) {
                value = argv[++i];
            }
            if (value.empty()) {
                err << "zeltobatch: " << shown << " needs a value\n";
                return false;
            }
        } else if (hasAttached) {
            err << "zeltobatch: " << shown << " takes no value\n";
            return false;
        }
        const std::string name = o.name;
        if (name == "help") {
            help = true;
        } else if (name == "version") {
            version = true;
        } else if (name == "output-folder") {
            args.outputDir = value;
        } else if (name == "same-folder") {
            args.sameFolder = true;
        } else if (name == "paddock") {
            char* end = nullptr;
            const long p = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || p < 1 || p > 30) {
                err << "zeltobatch: the paddock must be a number from 1 to 30\n";
                return false;
            }
            args.choices.ProfilePaddock = static_cast<int>(p);
        } else if (name == "no-ghg") {
            args.choices.GHG = false;
        } else if (name == "no-stock") {
            args.choices.Stock = false;
        } else if (name == "no-paddock") {
            args.choices.Paddock = false;
        } else if (name == "no-soil-water") {
            args.choices.SoilWater = false;
        } else if (name == "no-soil-n") {
            args.choices.SoilN = false;
        } else if (name == "locale") {
            args.locale = value;
            if (!LocaleInstalled(args.locale)) {
                err << "zeltobatch: the locale " << args.locale
                    << " is not installed ('locale -a' lists those that are)\n";
                return false;
            }
        }
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A lone "-" is a name, as getopt_long takes it: told as missing when no file has it.
        if (filesOnly || a.size() < 2 || a[0] != '-') {
            // An empty name is a mistake of the command (a job array's index past its list), not a
            // file to be told as missing with a workbook named ".xlsx".
            if (a.empty()) {
                err << "zeltobatch: an empty argument is not a file name\n";
                return false;
            }
            args.files.push_back(a);
        } else if (a == "--") {
            filesOnly = true;
        } else if (a[1] == '-') {
            // "--name=value" is "--name value".
            const auto eq = a.find('=');
            const std::string typed = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            const TOption* o = LongOption(typed, err);
            if (o == nullptr) return false;
            const bool hasAttached = eq != std::string::npos;
            if (!take(*o, std::string("--") + o->name, hasAttached, hasAttached ? a.substr(eq + 1) : "", i))
                return false;
        } else {
            // A bundle of short options; one that takes a value takes the rest of the bundle.
            for (std::size_t k = 1; k < a.size(); ++k) {
                const TOption* o = nullptr;
                for (const TOption& candidate : kOptions)
                    if (candidate.letter != 0 && candidate.letter == a[k]) o = &candidate;
                if (o == nullptr) {
                    err << "zeltobatch: unknown option "
                        << (k == 1 ? a : std::string("-") + a[k] + " (in " + a + ")") << "\n";
                    return false;
                }
                const std::string rest = a.substr(k + 1);
                const bool attached = o->hasValue && !rest.empty();
                if (!take(*o, std::string("-") + a[k], attached, rest, i)) return false;
                if (o->hasValue) break;
            }
        }
    }
    // Both say where the workbooks go: taking either would write them where the user did not ask.
    if (args.sameFolder && !args.outputDir.empty()) {
        err << "zeltobatch: -o (--output-folder) and -s (--same-folder) each say where the workbooks go; "
               "give one of them\n";
        return false;
    }
    return true;
}

// The file names as given, made absolute so that "same folder" and the climate lookup see the
// folder the user meant. A ".." stays: after a link it leads where the link's target lies, which
// the kernel follows and dropping it with the name before would not ("deep/../farm.ztsx" with deep
// a link to other/inner is other/farm.ztsx). Only what names nothing is left out: "." and the
// empty parts of a second or trailing slash.
std::string Absolute(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(name, ec);
    if (ec) return name;
    std::filesystem::path plain;
    for (const std::filesystem::path& part : path)
        if (!part.empty() && part != ".") plain /= part;
    return plain.string();
}

// What would spoil the batch however its files run: workbooks that would replace each other, a
// file the batch reads or one a save may not replace, and folders where they cannot be written.
// All are told before hours of simulation, not after, with what the user can do that was not done
// already.
bool CanRunAsGiven(const TBatchSession& session, const Arguments& args, std::ostream& err) {
    TBatchSession::TRunProblemKinds kinds;
    const std::vector<std::string> problems = session.RunProblems(&kinds);
    for (const std::string& problem : problems) err << "zeltobatch: " << problem << '\n';
    if (kinds.SameWorkbook)
        err << (args.sameFolder || !session.SavingBesideTheFilesPartsThem()
                    ? "zeltobatch: rename such files\n"
                    : "zeltobatch: rename such files, or write each workbook beside its simulation file "
                      "(-s)\n");
    const char* const elsewhere = args.sameFolder ? "write the workbooks to another folder (-o instead of -s)"
                                  : args.outputDir.empty() ? "write the workbooks to another folder (-o)"
                                                           : "give -o another folder";
    // The file kept may be one the user cannot rename (the settings file): the simulation file
    // names the workbook.
    if (kinds.ReplacesInput) err << "zeltobatch: rename such simulation files, or " << elsewhere << '\n';
    // A file in the workbook's place that is the user's (changed since it was written, not ours,
    // not writable) is theirs to move or delete; renaming the simulation file would only leave it
    // beside a new workbook.
    if (kinds.ReplacesKeptFile)
        err << "zeltobatch: move or delete the files the workbooks would replace, or " << elsewhere << '\n';
    if (!problems.empty()) err << "zeltobatch: nothing was run\n";
    return problems.empty();
}

// A usage error as GNU programs tell it: the reason (already on err), then where the help is.
int UsageError(std::ostream& err) {
    err << "Try 'zeltobatch --help' for more information.\n";
    return kExitUsage;
}

int RunArguments(const Arguments& args, std::ostream& out, std::ostream& err, bool errIsTerminal);
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace

int RunHeadless(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    // First of all, before the settings file or any other is read or written and before the model
    // takes its time to be made: a signal that came before the handlers would end the program
    // wherever it was. What runs before (the loader, the libraries' set-up, main's first calls)
    // is left to the signals' default action: it writes no file.
    TProgramSignals signals;
    int status = kExitNotAllDone;
    try {
        status = RunCommand(argc, argv, out, err, errIsTerminal);
    } catch (const std::exception& e) {
        // Memory that ran out after a cancelling signal is told here, for the program still ends
        // by that signal; anything else goes on as it would without one.
        if (g_signal.load() == 0 || !os::IsOutOfMemory(e)) throw;
        out.flush();
        os::ReportOutOfMemory("zeltobatch");
    }
    // What goes to standard output is what a script reads (the file list above all): a list lost
    // to a full disk must not pass for a batch that went well. A reader gone from it (`| head`)
    // ends the program quietly by SIGPIPE, as it ends GNU tools, but only now, with every workbook
    // saved or its temporary file removed; where SIGPIPE was ignored when the program started it
    // is told as any other write error, as GNU tools tell it then.
    out.flush();
    const bool listLost = !out;
    const bool endByPipe =
        listLost && &out == &std::cout && signals.PipeWouldEnd() && StandardOutputReaderGone();
    if (listLost && !endByPipe) {
        err << "zeltobatch: write error on standard output\n";
        if (status == kExitAllDone) status = kExitNotAllDone;
    }
    err.flush();
    std::fflush(nullptr);
    // Looked at once the handlers are gone, so that a signal is either seen here or ends the
    // program itself.
    signals.Restore();
    if (const int sig = g_signal.load(); sig != 0) EndBySignal(sig);
    if (endByPipe) EndBySignal(SIGPIPE);
    return status;
}

namespace {

// The program's work as its arguments give it; the exit status.
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Arguments args;
    bool help = false;
    bool version = false;
    int status = kExitAllDone;
    if (!Parse(argc, argv, args, help, version, err)) {
        status = UsageError(err);
    } else if (help) {
        PrintUsage(out);
    } else if (version) {
        out << "zeltobatch " << GetProgramVersion().text << " (model version " << kModelVersion << ")\n";
    } else if (argc <= 1) {
        // Started bare (as without a display): what the program is and how it is run.
        PrintUsage(err);
        status = kExitUsage;
    } else if (args.files.empty()) {
        err << "zeltobatch: no simulation file given\n";
        status = UsageError(err);
    } else {
        status = RunArguments(args, out, err, errIsTerminal);
    }
    return status;
}

// The batch the arguments give: its files loaded, checked and run, and the list printed.
int RunArguments(const Arguments& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    TZTFrmOptions options(0, [&err](const std::string& message) { err << message << std::endl; });
    options.ReadFromReg();
    if (!options.SettingsProblem().empty()) err << options.SettingsProblem() << '\n';
    rtl::FormatSettings fs = rtl::FormatSettings::FromLocale(args.locale);

    // Without a folder given, the documents folder as in the window, or the current folder on a
    // machine that has none.
    std::string outputDir = args.outputDir.empty() ? GetMyDocumentsDir() : Absolute(args.outputDir);
    std::error_code ec;
    if (outputDir.empty() || (args.outputDir.empty() && !std::filesystem::is_directory(outputDir, ec)))
        outputDir = Absolute(".");

    TCliBatchView view(err, 1000, errIsTerminal);
    // A model that memory is too short for leaves each file to end as memory that ran out, in the list.
    TBatchSession session(view, MakeBatchModel(options, fs), outputDir);
    session.Setup();
    session.Choices = args.choices;
    view.OnCancel([&session] { session.Cancel(); });
    const TSignalsToView signalsToView(view);

    if (args.sameFolder) session.SetSaveToSimFileDir(true);
    std::vector<std::string> files;
    for (const std::string& f : args.files) files.push_back(Absolute(f));
    const auto batchStart = std::chrono::steady_clock::now();
    session.Load(files);
    const TExportChoices& c = args.choices;
    // A batch refused as a whole is refused before anything is simulated, and told as a usage
    // error is: the list still says what became of each file.
    bool refused = false;
    if (g_signal.load() != 0) {
        // A signal before the batch or while its files were read: nothing is run, and the list says so, the
        // files that loaded with an empty status as a cancelled batch leaves them, those the signal
        // left unread with no model either.
        err << "Cancelled\n";
    } else if (!(c.GHG || c.Stock || c.Paddock || c.SoilWater || c.SoilN)) {
        err << kNothingToExport << "\nzeltobatch: nothing was run\n";
        refused = true;
    } else if (!CanRunAsGiven(session, args, err)) {
        refused = true;
    } else {
        session.Run(batchStart);
    }

    // The list shows the real paths; the window's shortened forms are for its narrow columns.
    const auto cell = TabSeparatedCell;
    out << "\t" << view.GetCellEx(1, 0) << '\t' << view.GetCellEx(2, 0) << '\t' << view.GetCellEx(3, 0)
        << '\t' << view.GetCellEx(4, 0) << '\n';
    for (int i = 1; i <= session.FileCount(); ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        const std::string status = session.Status(i);
        out << i << '\t' << cell(session.SimFileNames()[at]) << '\t' << cell(session.OutputFileNames()[at])
            << '\t' << cell(view.GetCellEx(3, i)) << '\t'
            << cell(refused && status.empty() ? std::string(kStatusNotRun) : status) << '\n';
    }
    bool allDone = true;
    for (int i = 1; i <= session.FileCount(); ++i) {
        const std::string status = session.Status(i);
        if (status != kStatusDone) allDone = false;
        // Beside the progress, so that standard output holds the list alone.
        if (status == kStatusDone || status == kStatusIncomplete)
            err << "Workbook " << i << ": "
                << cell(session.OutputFileNames()[static_cast<std::size_t>(i - 1)]) << '\n';
        if (!session.Note(i).empty())
            err << "File " << i << " (" << session.SimFileNames()[static_cast<std::size_t>(i - 1)]
                << "): " << session.Note(i) << '\n';
    }
    if (refused) return kExitUsage;
    return allDone ? kExitAllDone : kExitNotAllDone;
}

}  // namespace

}  // namespace app
