// The long tests: under the shared Qt application (offscreen, or -platform xcb on an X server)
// with the real clock, since real pointer drags take real time.
#include "platform/ui/testing/harness.h"

int main(int argc, char** argv) {
    return uitest::RunTests(argc, argv, uitest::TTestClock::Real);
}
