// The headless batch program: the command line stands in for the window's file dialog, folder
// choice, check boxes and Run button.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/batch_session.h"
#include "app/batch_session_model.h"
#include "app/batch_view_cli.h"
#include "app/file_utils.h"
#include "app/options.h"
#include "platform/rtl/format_settings.h"

namespace app {

namespace {

constexpr int kExitAllDone = 0;
constexpr int kExitNotAllDone = 1;
constexpr int kExitUsage = 2;

TCliBatchView* g_view = nullptr;

extern "C" void OnInterrupt(int) {
    if (g_view != nullptr) g_view->RequestCancel();
}

void PrintUsage(std::ostream& out) {
    out << "Usage: zeltobatch [options] SIMULATION_FILE...\n"
           "Runs each simulation file (.ztsx, .hvsx, .krtx) with the climate it names and writes\n"
           "one results workbook (.xlsx) per file. Interrupting the program cancels the batch\n"
           "at the end of the current day.\n"
           "\n"
           "Options:\n"
           "  -o, --output-folder DIR  write the workbooks to DIR (default: the documents folder)\n"
           "  -s, --same-folder        write each workbook beside its simulation file\n"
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
           "\n"
           "Exit status: 0 when every file ended \"Done\", 1 otherwise, 2 for a usage error.\n";
}

struct Arguments {
    std::vector<std::string> files;
    std::string outputDir;
    std::string locale;
    bool sameFolder = false;
    TExportChoices choices{true, true, true, true, true, 1};
};

// False with a message on standard error for an argument it does not understand.
bool Parse(int argc, const char* const* argv, Arguments& args, bool& help, std::ostream& err) {
    help = false;
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) {
                err << "zeltobatch: " << a << " needs a value\n";
                return false;
            }
            target = argv[++i];
            return true;
        };
        if (filesOnly || a.empty() || a[0] != '-') {
            args.files.push_back(a);
        } else if (a == "--") {
            filesOnly = true;
        } else if (a == "-h" || a == "--help") {
            help = true;
        } else if (a == "-o" || a == "--output-folder") {
            if (!value(args.outputDir)) return false;
        } else if (a == "-s" || a == "--same-folder") {
            args.sameFolder = true;
        } else if (a == "-p" || a == "--paddock") {
            std::string n;
            if (!value(n)) return false;
            char* end = nullptr;
            const long p = std::strtol(n.c_str(), &end, 10);
            if (n.empty() || *end != '\0' || p < 1 || p > 30) {
                err << "zeltobatch: the paddock must be a number from 1 to 30\n";
                return false;
            }
            args.choices.ProfilePaddock = static_cast<int>(p);
        } else if (a == "--no-ghg") {
            args.choices.GHG = false;
        } else if (a == "--no-stock") {
            args.choices.Stock = false;
        } else if (a == "--no-paddock") {
            args.choices.Paddock = false;
        } else if (a == "--no-soil-water") {
            args.choices.SoilWater = false;
        } else if (a == "--no-soil-n") {
            args.choices.SoilN = false;
        } else if (a == "--locale") {
            if (!value(args.locale)) return false;
        } else {
            err << "zeltobatch: unknown option " << a << "\n";
            return false;
        }
    }
    return true;
}

// The file names as given, made absolute so that "same folder" and the climate lookup see the
// folder the user meant.
std::string Absolute(const std::string& name) {
    std::error_code ec;
    const auto path = std::filesystem::absolute(name, ec);
    return ec ? name : path.lexically_normal().string();
}

}  // namespace

int RunHeadless(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Arguments args;
    bool help = false;
    if (!Parse(argc, argv, args, help, err)) {
        PrintUsage(err);
        return kExitUsage;
    }
    if (help) {
        PrintUsage(out);
        return kExitAllDone;
    }
    if (args.files.empty()) {
        PrintUsage(err);
        return kExitUsage;
    }

    TZTFrmOptions options(0, [&err](const std::string& message) { err << message << std::endl; });
    options.ReadFromReg();
    rtl::FormatSettings fs = rtl::FormatSettings::FromLocale(args.locale);

    // Without a folder given, the documents folder as in the window, or the current folder on a
    // machine that has none.
    std::string outputDir = args.outputDir.empty() ? GetMyDocumentsDir() : Absolute(args.outputDir);
    std::error_code ec;
    if (outputDir.empty() || (args.outputDir.empty() && !std::filesystem::is_directory(outputDir, ec)))
        outputDir = Absolute(".");

    TCliBatchView view(err);
    TBatchSession session(view, std::make_unique<TBatchModel>(options, fs), outputDir);
    session.Setup();
    session.Choices = args.choices;
    view.OnCancel([&session] { session.Cancel(); });
    g_view = &view;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    if (args.sameFolder) session.SetSaveToSimFileDir(true);
    std::vector<std::string> files;
    for (const std::string& f : args.files) files.push_back(Absolute(f));
    session.Load(files);
    session.Run();

    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    g_view = nullptr;

    view.PrintList(out);
    bool allDone = true;
    for (int i = 1; i <= session.FileCount(); ++i) {
        const std::string status = session.Status(i);
        if (status != kStatusDone) allDone = false;
        if (status == kStatusDone || status == kStatusIncomplete)
            out << "Workbook " << i << ": " << session.OutputFileNames()[static_cast<std::size_t>(i - 1)]
                << '\n';
        if (!session.Note(i).empty()) err << "File " << i << ": " << session.Note(i) << '\n';
    }
    return allDone ? kExitAllDone : kExitNotAllDone;
}

}  // namespace app
