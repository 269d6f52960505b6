// On a real X server (the grid_dropdowns_xcb run): a click on the drop button opens a pop-up that
// a grab of the screen shows right below the edit, and a click on the form closes it.
#include "grid/dropdowns/drop_down.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/harness.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

using namespace grid;
using namespace ui;

namespace {

QImage GrabScreen() {
    uitest::SettleWindowSystem();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

TEST(ScreenTest, AClickOnTheDropButtonShowsThePopupBelowTheEditAndAClickOnTheFormClosesIt) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    std::unique_ptr<TForm> form(uitest::NewForm(100, 100, 400, 300));
    form->Widget()->activateWindow();
    uitest::WaitForFocusWindow(form->Widget()->windowHandle());
    TDuvAdevAvoz* edit = CreateDropDown<TDuvAdevAvoz>(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 30, 200, 21);
    edit->SetTabStop(true);
    edit->SetFocus();
    edit->SetComponentStyle(tsCustom);
    edit->DropDownHeader().SetVisible(false);
    edit->DropDownFooter().SetVisible(false);
    edit->DropDownColor = RGB(255, 0, 0);
    edit->DropDownColorTo = clNone;
    edit->SetDropDownHeight(80);
    uitest::FakeClock().Advance(1000);
    TControl* button = &edit->Button()->Button();
    uitest::MouseDown(button, 5, 5);
    uitest::MouseUp(button, 5, 5);
    uitest::Flush();
    ASSERT_TRUE(edit->DroppedDown());
    const TPoint anchor = form->ClientToScreen({edit->Left(), edit->Top()});
    const QImage shot = GrabScreen();
    ASSERT_FALSE(shot.isNull());
    // Inside the pop-up's border, right under the edit: the pop-up's colour.
    const int y = anchor.Y + edit->Height() - 1 + 10;
    EXPECT_EQ(QColor(shot.pixel(anchor.X + 20, y)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(anchor.X + 150, anchor.Y + edit->Height() + 60)), QColor(255, 0, 0));
    EXPECT_NE(QColor(shot.pixel(anchor.X + 20, anchor.Y - 10)), QColor(255, 0, 0));
    uitest::FakeClock().Advance(300);
    uitest::MouseDown(form.get(), 300, 250);
    uitest::MouseUp(form.get(), 300, 250);
    uitest::Flush();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_NE(QColor(GrabScreen().pixel(anchor.X + 20, y)), QColor(255, 0, 0));
    ActivateForm(nullptr);
}

}  // namespace
