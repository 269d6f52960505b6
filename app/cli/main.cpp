// The batch program's entry. With simulation files on its command line it runs them headless;
// see RunHeadless.
#include <unistd.h>

#include <iostream>

#include "app/batch_view_cli.h"
#include "platform/os/memory.h"

int main(int argc, char** argv) {
    return os::RunReportingOutOfMemory("zeltobatch", app::kExitNotAllDone, [&] {
        return app::RunHeadless(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    });
}
