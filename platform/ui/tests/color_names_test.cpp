#include "platform/ui/color_names.h"

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"

namespace ui {
namespace {

TEST(ColorNames, NamedAndNumberedColoursGoBothWays) {
    const std::pair<TColor, const char*> cases[] = {
        {clBlack, "clBlack"},     {0x0000FF, "clRed"},     {0xC0C0C0, "clSilver"},
        {clBtnFace, "clBtnFace"}, {clNone, "clNone"},      {clWindow, "clWindow"},
        {0xEACAB6, "$00EACAB6"},  {0x00000A, "$0000000A"}, {SysColor(25), "$FF000019"},
    };
    for (auto [colour, text] : cases) {
        EXPECT_EQ(ColorToString(colour), text);
        EXPECT_EQ(StringToColor(text), colour) << text;
    }
}

TEST(ColorNames, ReadingTakesAnyCaseAndDecimalAndRefusesTheRest) {
    EXPECT_EQ(StringToColor("CLBTNFACE"), clBtnFace);
    EXPECT_EQ(StringToColor("255"), 0xFF);
    EXPECT_EQ(StringToColor("-16777201"), clBtnFace);
    for (const char* bad : {"", "clNoSuchColour", "12px", "$1FFFFFFFF"})
        EXPECT_THROW(StringToColor(bad), rtl::EConvertError) << bad;
}

}  // namespace
}  // namespace ui
