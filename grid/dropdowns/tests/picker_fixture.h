#pragma once
// A form on an injected 1024 × 768 desktop holding one focused drop-down of class T made by the
// factory, for the detail, colour and image picker tests.
#include "fixture.h"
#include "grid/dropdowns/item_selector.h"
#include "grid/dropdowns/popup_limits.h"

#include <QImage>
#include <QWidget>
#include <algorithm>

namespace dropdowntest {

template <class T>
class PickerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(100, 100, 400, 300));
        edit = grid::CreateDropDown<T>(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 20, 200, 21);
        edit->SetTabStop(true);
        edit->SetFocus();
        uitest::FakeClock().Advance(1000);
    }
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // A key typed as the keyboard delivers it: the letter keys with their lower-case text.
    static void Type(char letter) {
        uitest::PressKey(Qt::Key_A + (letter >= 'a' ? letter - 'a' : letter - 'A'), Qt::NoModifier,
                         QString(QChar(letter)));
    }

    // Opens the picker and checks its pop-up against the room its docked list gets: the pop-up's
    // height (DropDownHeight, or list, border and strips; never below the minimum) less the
    // border and strips. A list taller than that room shows the vertical bar and the pop-up has
    // grown by the bar's width, so the bar hides no cell; a list that fits shows no bar. No
    // horizontal bar ever shows with an automatic width. The wheel scrolls the last item into
    // view and a click on it chooses it (itemIndex answers the picker's choice) and closes the
    // pop-up.
    template <class P, class Index>
    static void ExpectEveryItemReachable(P& picker, Index itemIndex) {
        picker.ShowDropDown();
        ASSERT_TRUE(picker.DroppedDown());
        grid::TZvCustomItemSelector* s = picker.ItemSelector();
        grid::TCustomItemSelector* panel = s->Panel();
        const int border = 2 * picker.DropDownBorderWidth, strips = picker.StripsHeight();
        const int height = std::max(
            picker.DropDownHeight() >= 1 ? picker.DropDownHeight() : panel->Height() + border + strips,
            grid::kMinPopupHeight);
        const bool overflows = panel->Height() > height - border - strips;
        EXPECT_EQ(s->VertScrollBar().IsScrollBarVisible(), overflows);
        EXPECT_FALSE(s->HorzScrollBar().IsScrollBarVisible());
        EXPECT_EQ(picker.DropDownForm()->Height(), height);
        EXPECT_EQ(picker.DropDownForm()->Width(),
                  std::max(panel->Width() + border + (overflows ? ui::GetSystemMetrics(ui::SM_CXVSCROLL) : 0),
                           grid::kMinPopupWidth));
        const int last = s->Items().Count() - 1;
        for (int i = 0; i <= last; ++i)
            EXPECT_LE(panel->Left() + panel->GetItemRect(i).Right, s->ClientWidth())
                << "the bar covers item " << i;
        const ui::TRect r = panel->GetItemRect(last);
        for (int turn = 0; turn < 40 && panel->Top() + r.Bottom > s->ClientHeight(); ++turn)
            uitest::Wheel(panel, r.Left + 5, 5, -120);
        ASSERT_LE(panel->Top() + r.Bottom, s->ClientHeight()) << "the wheel brings the last item into view";
        const int x = r.Left + 10, y = (r.Top + r.Bottom) / 2;
        uitest::MouseMove(panel, x, y);
        uitest::MouseDown(panel, x, y);
        uitest::MouseUp(panel, x, y);
        uitest::Flush();
        EXPECT_EQ(itemIndex(), last);
        EXPECT_FALSE(picker.DroppedDown());
    }

    // The open picker's bars agree with its pop-up: a bar shows exactly when the items overflow
    // the selector's client area (which lies beside the bars) that way, and scrolled to the
    // ends by the bars every item's right and bottom end lies inside it: no item is cut off under
    // or beyond a bar. On screen each bar shown is the one the selector painted, not covered by
    // the list scrolled under it. The bars go back to the start afterwards.
    template <class P>
    static void ExpectNoItemBeyondTheBars(P& picker) {
        ASSERT_TRUE(picker.DroppedDown());
        grid::TZvCustomItemSelector* s = picker.ItemSelector();
        grid::TCustomItemSelector* panel = s->Panel();
        EXPECT_EQ(s->HorzScrollBar().IsScrollBarVisible(), panel->Width() > s->ClientWidth());
        EXPECT_EQ(s->VertScrollBar().IsScrollBarVisible(), panel->Height() > s->ClientHeight());
        const QImage shown = s->Widget()->grab().toImage();
        const ui::TRect nc = s->NonClientInsets();
        for (const int bar : {ui::SB_VERT, ui::SB_HORZ}) {
            if (!s->WindowScrollBars().Visible(bar)) continue;
            const ui::TRect r = s->WindowScrollBars().BarRect(bar);
            int covered = 0;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    covered += ui::FromQRgb(shown.pixel(x + nc.Left, y + nc.Top)) != s->SurfacePixel(x, y);
            EXPECT_EQ(covered, 0) << (bar == ui::SB_VERT ? "the vertical bar" : "the horizontal bar");
        }
        ui::SendMessage(s, ui::WM_HSCROLL, ui::SB_BOTTOM, 0);
        ui::SendMessage(s, ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
        for (int i = 0; i < s->Items().Count(); ++i) {
            const ui::TRect r = panel->GetItemRect(i);
            EXPECT_LE(panel->Left() + r.Right, s->ClientWidth()) << "the right end of item " << i;
            EXPECT_LE(panel->Top() + r.Bottom, s->ClientHeight()) << "the bottom of item " << i;
        }
        ui::SendMessage(s, ui::WM_HSCROLL, ui::SB_TOP, 0);
        ui::SendMessage(s, ui::WM_VSCROLL, ui::SB_TOP, 0);
    }

    ui::TScreenScope screen{std::make_unique<ui::TFixedScreen>(PrimaryOnly())};
    std::unique_ptr<ui::TForm> form;
    T* edit = nullptr;
};

}  // namespace dropdowntest
