// Painting needs fonts and the widget style, so the tests run under the shared offscreen Qt
// application with the fixed font.
#include "platform/ui/testing/harness.h"

int main(int argc, char** argv) {
    return uitest::RunTests(argc, argv, uitest::TTestClock::Real);
}
