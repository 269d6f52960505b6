// The editor controls need windows, fonts and timers, so the tests run under the shared offscreen
// Qt application with the fixed font and the fake clock.
#include "platform/ui/testing/harness.h"

int main(int argc, char** argv) {
    return uitest::RunTests(argc, argv);
}
