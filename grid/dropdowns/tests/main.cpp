// Measuring text needs fonts and the drop-downs need windows, so the tests run under the shared
// offscreen Qt application with the fixed font and the fake clock.
#include "platform/ui/testing/harness.h"

int main(int argc, char** argv) {
    return uitest::RunTests(argc, argv);
}
