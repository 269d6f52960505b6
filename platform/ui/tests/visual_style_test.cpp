// The active visual style: "Windows" by default, and every windowed control hears a change.
#include "harness.h"

#include "platform/ui/visual_style.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ui;
using uitest::TLogControl;

namespace {

TEST(VisualStyleTest, WindowsByDefaultAndEveryWindowedControlHearsAChange) {
    EXPECT_EQ(ActiveVisualStyle().Name, QStringLiteral("Windows"));
    EXPECT_FALSE(CustomVisualStyleActive());
    std::unique_ptr<TForm> form(uitest::NewForm());
    auto* a = new TLogControl(form.get());
    a->SetParent(form.get());
    auto* hidden = new TLogControl(form.get());
    hidden->SetParent(form.get());
    hidden->SetVisible(false);
    a->Watched = hidden->Watched = {CM_STYLECHANGED};
    TVisualStyle dark;
    dark.Name = QStringLiteral("Carbon");
    dark.GridCellNormal.Fill = 0x202020;
    SetActiveVisualStyle(dark);
    EXPECT_TRUE(CustomVisualStyleActive());
    EXPECT_EQ(ActiveVisualStyle(), dark);
    EXPECT_EQ(a->Messages.size(), 1u);
    EXPECT_EQ(hidden->Messages.size(), 1u);
    // The name is compared without case; a disabled style is the system's look.
    dark.Name = QStringLiteral("windows");
    SetActiveVisualStyle(dark);
    EXPECT_FALSE(CustomVisualStyleActive());
    dark.Name = QStringLiteral("Carbon");
    dark.Enabled = false;
    SetActiveVisualStyle(dark);
    EXPECT_FALSE(CustomVisualStyleActive());
    SetActiveVisualStyle(TVisualStyle{});
    EXPECT_EQ(a->Messages.size(), 4u);
}

}  // namespace
