// The batch program's entry. With simulation files on its command line it runs them headless;
// see RunHeadless.
#include <unistd.h>

#include <iostream>
#include <new>

#include "app/batch_view_cli.h"
#include "platform/os/memory.h"

int main(int argc, char** argv) {
    // Before any thread: the threads allocate from one arena, what the program maps before its
    // work is noted, and memory that runs out where nothing catches it ends the program with that
    // said, not an abort.
    os::ShareAllocatorArena();
    os::NoteStartOfWork();
    os::ExitOnUncaughtOutOfMemory("zeltobatch", app::kExitNotAllDone);
    try {
        return app::RunHeadless(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        os::ReportOutOfMemory("zeltobatch");
        return app::kExitNotAllDone;
    }
}
