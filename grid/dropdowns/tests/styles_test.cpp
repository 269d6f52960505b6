#include "grid/dropdowns/drop_down.h"
#include "grid/support/draw_gradient.h"

#include <gtest/gtest.h>

using namespace grid;
using namespace ui;

TEST(DropDownRoutines, BlendColorMixesByPercent) {
    EXPECT_EQ(BlendColor(clBlack, clWhite, 20), TColor(0xCCCCCC));
}
