// The batch program's entry. Simulation files (or any option) on the command line run headless,
// as RunHeadless describes; started bare on a display it shows the window; started bare without
// one it prints its usage.
#include <unistd.h>

#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>

#include "app/batch_view_cli.h"
#include "app/window/main_window.h"
#include "grid/core/string_grid.h"
#include "platform/os/memory.h"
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

// The address space the window needs beyond what is mapped when it is about to be made: Qt's
// platform, fonts and image plugins, the model, the first paint's surface, and Qt's own threads,
// each with the C library's default stack (the stack limit, 8 MB as a rule). Measured on Debian 12
// (about 87 MB mapped at start): with less than about 35 MB the first paint crashed inside Qt,
// which does not check; with less than about 85 MB some of Qt's threads could not start ("Thread
// creation error"). The window is refused below that, with a margin, as memory that runs out is.
constexpr uint64_t kWindowRoomBytes = uint64_t{96} << 20;

bool RoomForWindow() {
    os::TMemorySources sources = os::ProcessMemorySources();
    sources.StartUsed = 0;  // what is mapped now, not the work's allowance
    return os::AddressSpaceLeft(sources) >= kWindowRoomBytes;
}

int RunWindow(int argc, char** argv) {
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
    return QApplication::exec();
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
