// The batch program's entry. Simulation files (or any option) on the command line run headless,
// as RunHeadless describes; started bare on a display it shows the window; started bare without
// one it prints its usage.
#include <unistd.h>

#include <QApplication>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "app/batch_view_cli.h"
#include "app/window/main_window.h"
#include "grid/core/string_grid.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/format_settings.h"

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A display the window can be shown on: an X or Wayland session, or a platform chosen for Qt.
bool HasDisplay() {
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

// The stack of every thread started for the window, a MiB as the program's own worker threads
// have. Qt's raster engine splits a paint's image work over a pool of a thread a processor and
// waits for them all: a thread that cannot start leaves the paint waiting for ever, the window
// mapped but blank and deaf. With the C library's default, as large as the stack limit (8 MiB as
// a rule), the pool alone took 64 MiB on eight processors, more than the room asked left.
constexpr std::size_t kWindowThreadStackBytes = os::kWorkerStackBytes;
// The threads besides the pool: Qt's X connection reader and D-Bus connection, the file dialog's
// folder reader and the program's Office theme watcher, and as many again for what a desktop adds
// (GLib's workers behind a GTK theme, an input method).
constexpr int kWindowOtherThreads = 8;
// The address space the window needs beyond what is mapped when it is about to be made (87.5 MiB),
// its threads aside: Qt's platform, fonts and image plugins, the model and the first paint's
// surfaces. Measured on Debian 12 with Qt 6.4 under Xvfb: the window needed a limit 41.5 MiB above
// that start on one processor, 42.5 on two and 48.5 on eight (three, four and ten threads
// started); under less, Qt ran out of memory as it set itself up, or crashed (it does not check),
// painted nothing or waited for a thread. The window is refused with less than this and its
// threads' stacks, as memory that runs out is: 73 MiB on one processor, 80 on eight.
constexpr uint64_t kWindowBaseBytes = uint64_t{64} << 20;

// The room the window needs on this machine: its base and a stack for each thread, the pool's one
// a processor this process may run on (Qt counts them as QThread::idealThreadCount does).
uint64_t WindowRoomBytes() {
    const auto pool = static_cast<uint64_t>(std::max(1, QThread::idealThreadCount()));
    return kWindowBaseBytes + pool * os::TThread::MappedBytes(kWindowThreadStackBytes) +
           kWindowOtherThreads * os::DefaultThreadMappedBytes();
}

bool RoomForWindow() {
    os::TMemorySources sources = os::ProcessMemorySources();
    sources.StartUsed = 0;  // what is mapped now, not the work's allowance
    return os::AddressSpaceLeft(sources) >= WindowRoomBytes();
}

int RunWindow(int argc, char** argv) {
    // Before anything starts a thread: Qt's pool through its own setting, every other thread through
    // the C library's default. Where the library refuses a smaller default, the room counts its own.
    QThreadPool::globalInstance()->setStackSize(static_cast<uint>(kWindowThreadStackBytes));
    // The pool's threads, once started, stay: one that ended when idle would be started again at a
    // later paint, perhaps once a batch has filled the address space, and a paint whose thread cannot
    // start waits for ever.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    os::SetDefaultThreadStack(kWindowThreadStackBytes);
    if (!RoomForWindow()) {
        os::ReportOutOfMemory("zeltobatch");
        return app::kExitNotAllDone;
    }
    QApplication application(argc, argv);
    // Numbers and dates in the files are read with the user's settings, as on the command line.
    const rtl::FormatSettings format = rtl::FormatSettings::FromLocale();
    ui::SetAppFormatSettings(format);
    grid::GridUnitStartup();
    // What escapes a handler is told in a box; the window goes on.
    ui::SetExceptionHandler([](const QString& message, std::exception_ptr) {
        ui::Dialogs().MessageDlg(message, ui::TMsgDlgType::Error, ui::mbOK);
    });

    app::TMainWindowSetup setup;
    setup.Format = format;
    app::TFrmZeltoBatch window(nullptr, std::move(setup));
    window.OnClosed = [] { QCoreApplication::quit(); };
    window.Show();
    ui::ActivateForm(&window);
    const int status = QApplication::exec();
    // The window has closed, and what it ran ended before it did: a batch or a load it was closed
    // on has wound up (a cancelled save has taken its temporary file away), and the settings are
    // written as they change. The program ends here rather than free the model, the output store
    // and the toolkit piece by piece first, which made a close during a run or a save end up to
    // half a second after a Cancel would have on a loaded machine; the system takes the memory
    // back whole.
    std::fflush(nullptr);
    std::_Exit(status);
}

// Memory that runs out while the libraries set themselves up, before main, is told as in main: the
// executable's pre-initialisers run before any library's constructors.
void TellEarlyOutOfMemory(int, char**, char**) {
    os::ExitOnUncaughtOutOfMemory("zeltobatch", app::kExitNotAllDone);
}
[[gnu::section(".preinit_array"),
  gnu::used]] void (*const kTellEarlyOutOfMemory)(int, char**, char**) = &TellEarlyOutOfMemory;

}  // namespace

int main(int argc, char** argv) {
    return os::RunReportingOutOfMemory("zeltobatch", app::kExitNotAllDone, [&] {
        if (argc > 1 || !HasDisplay())
            return app::RunHeadless(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
        return RunWindow(argc, argv);
    });
}
