/*
 * Passes the command line to the UI test harness and exits with its result.
 */
#include "platform/ui/testing/harness.h"

int main(int argc, char** argv) {
    return uitest::RunTests(argc, argv);
}
