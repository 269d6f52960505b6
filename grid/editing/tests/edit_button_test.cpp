// The edit with a push button, the unit edit and its menu, the button part's looks and the image
// speed button.
#include "grid/editing/edit_button.h"
#include "fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image_list.h"
#include "platform/ui/menus.h"

using namespace grid::DIVEvoz;
using namespace ui;
using editingtest::EditingFixture;

namespace {

// Puts a 120 × 24 push-button edit on a fresh form before each test and counts its clicks.
// UnitEditTest builds on it with a second edit that has a unit menu, so the click helper serves
// both. Controls are driven with simulated mouse, key and window messages, then checked by text,
// bounds, painted pixels or the canvas log.
class EditButtonTest : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        edit = new TDivEvozBtn(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 20, 120, 24);
        edit->SetTabStop(true);
        edit->OnClickBtn = [this](TControl*) { ++clicks; };
    }
    // The chooser is set through a free function, not on the fixture, and the one Choose installs
    // captures this. It is cleared first so that no menu can call into a fixture that is gone.
    void TearDown() override {
        SetMenuChooser({});
        EditingFixture::TearDown();
    }
    // The mouse messages go to the inner speed button, not to the part around it or the edit
    // itself.
    void ClickButton(TDivEvozBtn* e) {
        TControl* b = e->Button()->Button();
        uitest::MouseDown(b, 5, 5);
        uitest::MouseUp(b, 5, 5);
        uitest::Flush();
    }
    // Created with the form as owner, so the fixture never deletes it.
    TDivEvozBtn* edit = nullptr;
    int clicks = 0;
};

TEST_F(EditButtonTest, TheButtonAndF4ClickButOnlyAReleaseOverTheButton) {
    ClickButton(edit);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit->Focused());  // the press gives the focus to the edit
    TControl* b = edit->Button()->Button();
    uitest::MouseDown(b, 5, 5);
    // Row 60 lies below the button, which is no taller than the 24 pixel edit, so this release
    // must not count.
    uitest::MouseUp(b, 5, 60);
    EXPECT_EQ(clicks, 1);
    // PressKey names no control: the key relies on the focus the first click gave the edit.
    uitest::PressKey(Qt::Key_F4);
    EXPECT_EQ(clicks, 2);
    uitest::PressKey(Qt::Key_F4, Qt::ControlModifier);
    uitest::PressKey(Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EditButtonTest, WithTheEditorDisabledNoCharacterPasteOrCutReachesTheText) {
    edit->SetFocus();
    edit->SetText("ab");
    edit->EditorEnabled = false;
    // With the caret after "ab", an accepted "c" would give "abc" and an accepted backspace (8)
    // would give "a", so either leak shows.
    edit->SetSel(2, 2);
    Char(edit, u'c');
    Char(edit, 8);
    Clipboard().SetAsText("xy");
    // With everything selected, a paste that got through would leave "xy" and a cut would leave
    // nothing.
    edit->SelectAll();
    edit->Perform(WM_PASTE);
    edit->Perform(WM_CUT);
    EXPECT_EQ(edit->Text(), "ab");
    // The button and F4 still work.
    ClickButton(edit);
    uitest::PressKey(Qt::Key_F4);
    EXPECT_EQ(clicks, 2);
    // The same caret and character now succeed, which shows that the flag alone held them back
    // above.
    edit->EditorEnabled = true;
    edit->SetSel(2, 2);
    Char(edit, u'c');
    EXPECT_EQ(edit->Text(), "abc");
    // EditorEnabled is on again here, so read-only is what has to stop the cut.
    edit->SetReadOnly(true);
    edit->SelectAll();
    edit->Perform(WM_CUT);
    EXPECT_EQ(edit->Text(), "abc");
}

TEST_F(EditButtonTest, TheButtonSitsAtTheRightEdgeAndTheTextEndsBesideIt) {
    struct Case {
        bool border, ctl3D;
        int left, top, height;
        TRect rect;
    };
    // 120 × 24; the button is 18 wide.
    const Case cases[] = {
        {true, true, 97, 0, 19, {1, 1, 116 - 23, 21}},
        {false, true, 101, 0, 23, {3, 3, 120 - 23, 25}},
        {true, false, 102, 1, 21, {1, 1, 118 - 23, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.border) + " " + std::to_string(c.ctl3D));
        edit->SetHasBorder(c.border);
        edit->SetCtl3D(c.ctl3D);
        // The edit is already 120 wide, so it goes through 121 to force a real size change under
        // the new border settings before the layout is measured.
        edit->SetBounds(10, 20, 121, 24);
        edit->SetBounds(10, 20, 120, 24);
        EXPECT_EQ(edit->Button()->Left(), c.left);
        EXPECT_EQ(edit->Button()->Top(), c.top);
        EXPECT_EQ(edit->Button()->Height(), c.height);
        // The 23 taken off the right side is the 18 of the button and 5 more: in the first case
        // the text ends at 116 − 23 = 93.
        EXPECT_EQ(edit->EditRect(), c.rect);
    }
    // The speed button fills the button part at every size.
    edit->SetButtonWidth(30);
    EXPECT_EQ(edit->Button()->Button()->Width(), 30);
    EXPECT_EQ(edit->Button()->Button()->Height(), edit->Button()->Height());
    // 3 is too low for the edit, so the height must end at its minimum instead.
    edit->SetHeight(3);
    EXPECT_EQ(edit->Height(), edit->GetMinHeight());
}

TEST_F(EditButtonTest, TheButtonFaceFollowsColoursThemesAndFlatLook) {
    TDivEvozButton* part = edit->Button();
    TZvSpeedButton* b = part->Button();
    part->ButtonColor = RGB(10, 200, 10);
    part->ButtonColorHot = RGB(200, 10, 10);
    part->ButtonColorDown = RGB(10, 10, 200);
    part->Repaint();
    EXPECT_EQ(part->SurfacePixel(1, 1), RGB(10, 200, 10));
    uitest::MouseMove(b, 2, 2);
    // Update paints only what is already invalid, so the new colour also shows that the mouse
    // event itself asked for a repaint.
    part->Update();
    EXPECT_EQ(part->SurfacePixel(1, 1), RGB(200, 10, 10));
    uitest::MouseDown(b, 2, 2);
    part->Update();
    EXPECT_EQ(part->SurfacePixel(1, 1), RGB(10, 10, 200));
    uitest::MouseUp(b, 2, 2);
    // Without colours: the themed push button, in its state.
    part->ButtonColor = clNone;
    edit->SetIsWinXP(true);
    QStringList log;
    b->Canvas().SetLog(&log);
    part->Repaint();
    // The pointer still rests on the button after the release, hence the hot state: part 1, state
    // 2 of the Windows button theme.
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground button 1 2")) << log.join("\n").toStdString();
    PlatformFacts().ThemesActive = false;
    // Without this the theme call logged earlier would still be in the list and fail the check
    // that none is made.
    log.clear();
    part->Repaint();
    EXPECT_FALSE(log.join("\n").contains("DrawThemeBackground"));
    EXPECT_TRUE(log.join("\n").contains("DrawFrameControl")) << log.join("\n").toStdString();
    part->SetFlat(true);
    log.clear();
    part->Repaint();
    EXPECT_TRUE(log.join("\n").contains("DrawEdge")) << log.join("\n").toStdString();
    // The canvas was given the address of a local list, so it must let go before the list goes out
    // of scope.
    b->Canvas().SetLog(nullptr);
}

TEST_F(EditButtonTest, TheCaptionIsDrawnInBlackCentredOnTheButton) {
    TDivEvozButton* part = edit->Button();
    // A white face has no dark pixels of its own, so whatever the scan finds belongs to the
    // caption.
    part->ButtonColor = clWhite;
    edit->SetButtonCaption("W");
    part->Repaint();
    // Glyph ink: dark pixels, all in the middle of the button.
    int left = part->Width(), right = -1;
    for (int x = 0; x < part->Width(); ++x)
        for (int y = 0; y < part->Height(); ++y)
            if (const TColor c = part->SurfacePixel(x, y);
                (c & 0xFF) < 64 && ((c >> 8) & 0xFF) < 64 && ((c >> 16) & 0xFF) < 64) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // With no ink found, left stays at the width and right at -1, and the test stops here.
    ASSERT_GE(right, left);
    // Twice the centre is compared, to stay in whole numbers: ink from 4 to 13 on a width of 18
    // gives 4 + 13 + 1 = 18. A difference of 2 therefore allows a shift of one pixel.
    EXPECT_LE(std::abs((left + right + 1) - part->Width()), 2);
    EXPECT_EQ(part->SurfacePixel(1, 1), TColor(clWhite));
}

class UnitEditTest : public EditButtonTest {
protected:
    void SetUp() override {
        EditButtonTest::SetUp();
        unit = new TZvgUnitEditBtn(form.get());
        unit->SetParent(form.get());
        unit->SetBounds(10, 60, 150, 24);
        const QStringList units{"m", "mm"};
        unit->SetUnits(&units);
        unit->OnUnitChanged = [this](TControl*, const QString& u) { changes << u; };
    }
    // The menu's choice: the item with that caption (nullptr: cancelled); records the offered items
    // and the point.
    void Choose(const QString& caption) {
        // The caption is captured by value because the chooser runs later, when a menu opens,
        // after Choose has returned.
        SetMenuChooser([this, caption](TPopupMenu& menu, TPoint at) -> TMenuItem* {
            offered.clear();
            point = at;
            // Stays null when no caption matches, which is how Choose("") cancels a menu of "m"
            // and "mm".
            TMenuItem* chosen = nullptr;
            for (int i = 0; i < menu.Items().Count(); ++i) {
                offered << menu.Items().Items(i)->Caption;
                if (menu.Items().Items(i)->Caption == caption) chosen = menu.Items().Items(i);
            }
            return chosen;
        });
    }
    TZvgUnitEditBtn* unit = nullptr;
    // changes grows through the whole test, while offered holds only the latest menu.
    QStringList changes, offered;
    TPoint point;
};

TEST_F(UnitEditTest, TheValueTakesTheFirstUnitThatEndsIt) {
    struct Case {
        const char* value;
        const char* text;
        const char* unit;
    };
    // Only the unit's own letters are cut off: "5 m" keeps its blank in the text.
    const Case cases[] = {
        {"5mm", "5", "mm"},  // "m" occurs first inside, not at the end: passed over
        {"5m", "5", "m"},   {"5 m", "5 ", "m"},
        {"5cm", "x", ""},  // "m" is only the tail of another unit's name: unchanged
        {"12", "x", ""},   // no unit: unchanged
        {"mm", "", "mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The marker "x" and the empty unit make an untouched edit recognisable in the rows that
        // expect no change.
        unit->SetText("x");
        unit->SetUnitID("");
        unit->SetTextAndUnit(c.value);
        EXPECT_EQ(unit->Text(), c.text);
        EXPECT_EQ(unit->UnitID(), c.unit);
    }
    unit->SetTextAndUnit("5m");
    EXPECT_EQ(unit->TextAndUnit(), "5m");
}

TEST_F(UnitEditTest, AValueInNoKnownUnitLeavesTextAndUnitAlone) {
    const QStringList units{"kg", "g"};
    unit->SetUnits(&units);
    unit->SetTextAndUnit("5kg");
    // "5cm" ends in neither "kg" nor "g", so the 5 and "kg" of the call before must survive.
    unit->SetTextAndUnit("5cm");
    EXPECT_EQ(unit->Text(), "5");
    EXPECT_EQ(unit->UnitID(), "kg");
    unit->SetUnits(nullptr);  // ignored
    EXPECT_EQ(unit->Units(), units);
}

TEST_F(UnitEditTest, TheMenuOffersTheUnitsAndOnlyANewUnitFiresTheEvent) {
    int unitClicks = 0;
    unit->OnClickBtn = [&](TControl*) { ++unitClicks; };
    unit->SetUnitID("m");
    Choose("mm");
    ClickButton(unit);
    // The edit's own click event still fires when the button opens the menu.
    EXPECT_EQ(unitClicks, 1);
    EXPECT_EQ(offered, (QStringList{"m", "mm"}));
    const TPoint origin = unit->ClientOrigin();
    // The menu point is in screen coordinates: 15 pixels in from the right of the client area, at
    // its bottom edge.
    EXPECT_EQ(point.X, origin.X + unit->ClientWidth() - 15);
    EXPECT_EQ(point.Y, origin.Y + unit->ClientHeight());
    EXPECT_EQ(unit->UnitID(), "mm");
    EXPECT_EQ(changes, QStringList{"mm"});
    // The current unit again: no event.
    ClickButton(unit);
    EXPECT_EQ(changes, QStringList{"mm"});
    // Cancelled: nothing.
    Choose("");
    ClickButton(unit);
    EXPECT_EQ(unit->UnitID(), "mm");
    // F4 opens the menu too.
    Choose("m");
    unit->SetFocus();
    uitest::PressKey(Qt::Key_F4);
    EXPECT_EQ(unit->UnitID(), "m");
    EXPECT_EQ(changes, (QStringList{"mm", "m"}));
}

TEST_F(UnitEditTest, ACommandOutsideTheUnitsChangesNothing) {
    unit->SetUnitID("m");
    // Menu commands count from 1, so with two units 0 and 3 fall just outside. 0x10000 has a low
    // word of 0 and so names no unit either.
    for (WPARAM item : {WPARAM{0}, WPARAM{3}, WPARAM{0x10000}}) {
        unit->Perform(WM_COMMAND, item, 0);
        EXPECT_EQ(unit->UnitID(), "m");
    }
    unit->Perform(WM_COMMAND, 2, 0);
    EXPECT_EQ(unit->UnitID(), "mm");
    // An edit change notification is not a menu command.
    unit->Perform(WM_COMMAND, (WPARAM{EN_CHANGE} << 16) | 1, 0);
    // The low word 1 would have picked "m"; keeping "mm" shows that the high word is looked at as
    // well.
    EXPECT_EQ(unit->UnitID(), "mm");
}

TEST_F(UnitEditTest, TheUnitIsDrawnBesideTheButtonInTheRoomItKeeps) {
    const int bw = unit->Button()->Width();
    EXPECT_EQ(unit->UnitSpace(), 20);
    // For a client width of 146 and a button of 18, the text ends at 146 − 43 − 3 = 100 and the
    // unit is drawn from 105 to 125.
    EXPECT_EQ(unit->EditRect().Right, unit->ClientWidth() - (bw + 20 + 5) - 3);
    EXPECT_EQ(unit->UnitRect(), (TRect{unit->ClientWidth() - (bw + 3) - 20, 2, unit->ClientWidth() - (bw + 3),
                                       unit->ClientHeight()}));
    // Text ink inside the unit's rectangle only while there is a unit.
    auto ink = [this] {
        unit->Repaint();
        const TRect r = unit->UnitRect();
        for (int x = r.Left; x < r.Right; ++x)
            for (int y = r.Top; y < r.Bottom; ++y)
                if ((unit->SurfacePixel(x, y) & 0xFF) < 96) return true;
        return false;
    };
    // The text is emptied so that ink found in the rectangle can come only from the unit.
    unit->SetText("");
    unit->SetUnitID("");
    EXPECT_FALSE(ink());
    unit->SetUnitID("mm");
    EXPECT_TRUE(ink());
    // UnitSpace 0 keeps no room beyond the button.
    unit->SetUnitSpace(0);
    // Without unit space the extra 3 pixels go too, leaving the same margin as the plain button
    // edit.
    EXPECT_EQ(unit->EditRect().Right, unit->ClientWidth() - (bw + 5));
    EXPECT_EQ(unit->UnitRect().Width(), 0);
    EXPECT_TRUE(unit->RightAlign());
}

// ---- the image speed button ---------------------------------------------------------------------

TEST(ZvgSpeedButtonTest, DrawsTheImageOfItsListAndItsPictureCentred) {
    std::unique_ptr<TForm> form(uitest::NewForm(0, 0, 200, 100));
    auto* b = new TZvgSpeedButton(form.get());
    b->SetParent(form.get());
    b->SetBounds(10, 10, 24, 22);
    TImageList images(8, 8);
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(QColor(0, 255, 0));
    images.Add(red);
    images.Add(green);
    b->SetImages(&images);
    // The list holds images 0 and 1, so these are the nearest invalid indexes on either side. The
    // pixel read is the middle of the button, which a drawn image would cover.
    for (int index : {-1, 2}) {
        b->SetImageIndex(index);
        form->Repaint();
        EXPECT_NE(form->SurfacePixel(10 + 12, 10 + 11), RGB(255, 0, 0)) << index;
        EXPECT_NE(form->SurfacePixel(10 + 12, 10 + 11), RGB(0, 255, 0)) << index;
    }
    b->SetImageIndex(1);
    form->Repaint();
    // (24 − 8) / 2 = 8, (22 − 8) / 2 = 7.
    EXPECT_EQ(form->SurfacePixel(10 + 8, 10 + 7), RGB(0, 255, 0));
    // The last pixel of the image, 8 + 7 and 7 + 7; the next check reads the column just left of
    // it.
    EXPECT_EQ(form->SurfacePixel(10 + 15, 10 + 14), RGB(0, 255, 0));
    EXPECT_NE(form->SurfacePixel(10 + 7, 10 + 7), RGB(0, 255, 0));
    // The picture over it, centred the same way.
    TBitmap blue(4, 4);
    blue.Canvas().Brush.SetColor(RGB(0, 0, 255));
    blue.Canvas().FillRect(Rect(0, 0, 4, 4));
    TPicture picture;
    picture.SetGraphic(&blue);
    b->SetPicture(picture);
    form->Repaint();
    // (24 − 4) / 2 = 10 and (22 − 4) / 2 = 9; one column to the left the green image still shows
    // around the smaller picture.
    EXPECT_EQ(form->SurfacePixel(10 + 10, 10 + 9), RGB(0, 0, 255));
    EXPECT_EQ(form->SurfacePixel(10 + 9, 10 + 9), RGB(0, 255, 0));
    // The list is a local declared after the form and is destroyed before it, so the button is
    // detached from it while both exist.
    b->SetImages(nullptr);
    form->Repaint();
    EXPECT_NE(form->SurfacePixel(10 + 8, 10 + 7), RGB(0, 255, 0));
}

}  // namespace
