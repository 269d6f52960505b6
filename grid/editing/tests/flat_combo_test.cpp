// The flat and coloured combo: button width, frames, colours while disabled, the coloured drop
// button, the themed parts asked for, the caption label and SelectItem.
#include "grid/editing/flat_combo.h"
#include "fixture.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

using namespace grid::DevEzizu;
using namespace ui;
using editingtest::EditingFixture;

namespace {

// Puts one combo on the fixture's form and checks it from outside: pixels read back, the log of
// drawing calls, and properties. Each test sets colours or switches, moves the focus or the
// simulated pointer, and repaints before it samples. SetUp's bounds and the client and button
// widths are the base of the expected coordinates, so changing them moves what the tests look for.
// Tests that attach a log pass the address of a local list to the combo's canvas and must detach
// it before the list goes out of scope.
class FlatComboTest : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        combo = new TDevEzizuBox(form.get());
        combo->SetParent(form.get());
        // The label test repeats 150 and 120 as plain numbers and derives 147 and 273 from them,
        // so a change here has to be made there too.
        combo->SetBounds(150, 100, 120, 21);
        combo->SetTabStop(true);
        for (const char* item : {"Alpha", "Beta", "Gamma"}) combo->Items().Add(item);
    }
    // Repaints first, so the pixel shows the settings just made. The corner belongs to the frame,
    // so this one sample stands for its colour.
    TColor FramePixel() {
        combo->Repaint();
        return combo->GetWindowCanvas()->Pixel(0, 0);
    }
    // The coloured button's rectangle after its one-pixel moves (client coordinates).
    TRect ColouredButton() const {
        // With a client area of 120 by 21 and a button 18 wide, this gives left 120 - 18 + 2 =
        // 104, top 2, right 117 and bottom 19.
        const int cw = combo->ClientWidth(), ch = combo->ClientHeight(), bw = combo->ButtonWidth();
        return TRect{cw - bw + 2, 2, cw - 3, ch - 2};
    }
    TDevEzizuBox* combo = nullptr;
};

// A width outside the range is ignored and not clamped: 13 leaves the 20 set before it instead of
// becoming 14. The default is the system's scroll bar width plus 2.
TEST_F(FlatComboTest, ButtonWidthTakesOnly14To32) {
    EXPECT_EQ(combo->ButtonWidth(), GetSystemMetrics(SM_CXVSCROLL) + 2);
    struct Case {
        int width, expected;
    };
    // The order matters, because a refused width shows the one accepted before it: 13 keeps the 20
    // set ahead of the loop, and 33 keeps the 32 of the case above it.
    const Case cases[] = {{13, 20}, {14, 14}, {32, 32}, {33, 32}, {20, 20}};
    combo->SetButtonWidth(20);
    for (const Case& c : cases) {
        combo->SetButtonWidth(c.width);
        EXPECT_EQ(combo->ButtonWidth(), c.expected) << c.width;
    }
}

TEST_F(FlatComboTest, TheFrameFollowsBorderColourFocusBorderColourAndTheFocus) {
    const TColor red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    struct Case {
        TColor border, focusBorder;
        bool focused;
        TColor expected;  // clNone: neither colour
    };
    // The focus colour wins only when it is set and the combo has the focus. Without one, a
    // focused combo keeps its border colour, and a focus colour alone shows nothing until the
    // focus arrives.
    const Case cases[] = {
        {red, clNone, false, red},  {red, clNone, true, red}, {clNone, blue, false, clNone},
        {clNone, blue, true, blue}, {red, blue, false, red},  {red, blue, true, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.border) + " " + std::to_string(c.focusBorder) + " " +
                     std::to_string(c.focused));
        combo->SetBorderColor(c.border);
        combo->FocusBorderColor = c.focusBorder;
        c.focused ? combo->SetFocus() : other->SetFocus();
        EXPECT_EQ(combo->HasFocus(), c.focused);
        const TColor p = FramePixel();
        // clNone is no colour a pixel could be compared with, so the normal frame is recognised by
        // being neither red nor blue.
        if (c.expected == clNone) {
            EXPECT_NE(p, red);
            EXPECT_NE(p, blue);
        } else {
            EXPECT_EQ(p, c.expected);
        }
    }
}

TEST_F(FlatComboTest, ADisabledThemedComboWithoutDisabledBorderGetsTheGreyBlueFrame) {
    // The grey-blue frame is for themed combos, so the test stops here if that precondition fails.
    ASSERT_TRUE(combo->IsThemed());
    combo->SetEnabled(false);
    EXPECT_NE(FramePixel(), TColor(DisabledThemedBorderColor));  // DisabledBorder keeps the normal frame
    combo->SetDisabledBorder(false);
    EXPECT_EQ(FramePixel(), TColor(DisabledThemedBorderColor));
    // Without common controls 6 at creation the combo is not themed.
    PlatformFacts().CommonControlsMajor = 5;
    auto* classic = new TDevEzizuBox(form.get());
    classic->SetParent(form.get());
    EXPECT_FALSE(classic->IsThemed());
}

TEST_F(FlatComboTest, AFlatComboTakesTheParentsColourWhileDisabled) {
    form->SetColor(RGB(230, 230, 200));
    combo->FlatParentColor = false;
    combo->SetColor(RGB(255, 255, 0));
    combo->SetFlat(true);
    // Set again after SetFlat, so that yellow is surely the colour in force when the combo is
    // disabled, and therefore the one to come back on enabling.
    combo->SetColor(RGB(255, 255, 0));
    EXPECT_FALSE(combo->Ctl3D());
    combo->SetEnabled(false);
    EXPECT_EQ(combo->Color(), RGB(230, 230, 200));
    combo->SetEnabled(true);
    EXPECT_EQ(combo->Color(), RGB(255, 255, 0));
    // With FlatParentColor the flat look itself takes the parent's colour.
    combo->FlatParentColor = true;
    // The combo is flat already, so the look has to be applied again even though the value does
    // not change.
    combo->SetFlat(true);
    EXPECT_EQ(combo->Color(), RGB(230, 230, 200));
}

TEST_F(FlatComboTest, TheColouredButtonPaintsItsHotAndDownColoursAndItsArrow) {
    combo->ButtonColor = RGB(200, 200, 255);
    combo->ButtonColorHot = RGB(255, 200, 200);
    combo->ButtonColorDown = RGB(200, 255, 200);
    combo->ButtonTextColor = RGB(128, 0, 0);
    combo->ButtonBorderColor = RGB(0, 128, 0);
    combo->Repaint();
    const TRect b = ColouredButton();
    const int L = b.Left, T = b.Top;
    // This point lies right of the border line at L and above the arrow, which starts at T + 7, so
    // it shows the plain button colour.
    EXPECT_EQ(combo->SurfacePixel(L + 2, T + 1), RGB(200, 200, 255));
    EXPECT_EQ(combo->SurfacePixel(L, T + 3), RGB(0, 128, 0));  // the line on its left edge
    // The arrow: (L+4, T+7), (L+10, T+7), (L+7, T+10).
    for (TPoint p :
         {TPoint{L + 4, T + 7}, TPoint{L + 10, T + 7}, TPoint{L + 7, T + 10}, TPoint{L + 7, T + 8}})
        EXPECT_EQ(combo->SurfacePixel(p.X, p.Y), RGB(128, 0, 0)) << p.X - L << "," << p.Y - T;
    // The arrow narrows by one pixel on each side per row: L+4 to L+10 at T+7, L+5 to L+9 at T+8,
    // L+6 to L+8 at T+9 and the tip L+7 at T+10. L+4 at T+9 is therefore outside it, which tells a
    // triangle from a filled box.
    EXPECT_NE(combo->SurfacePixel(L + 4, T + 9), RGB(128, 0, 0));
    // Hovered, then pressed.
    const int x = combo->Width() - 6;
    uitest::MouseMove(combo, x, 5);
    EXPECT_TRUE(combo->ButtonHover());
    // Update paints only what is already invalid, so the new colour appears only if the pointer's
    // arrival invalidated the button by itself.
    combo->Update();
    EXPECT_EQ(combo->SurfacePixel(L + 2, T + 1), RGB(255, 200, 200));
    uitest::MouseDown(combo, x, 5);
    combo->Repaint();
    EXPECT_EQ(combo->SurfacePixel(L + 2, T + 1), RGB(200, 255, 200));
    uitest::MouseUp(combo, x, 5);
    // Closes the list before the pointer leaves, so the last move is an ordinary one over the
    // combo.
    combo->SetDroppedDown(false);
    uitest::MouseMove(combo, 5, 5);
    EXPECT_FALSE(combo->ButtonHover());
}

TEST_F(FlatComboTest, TheThemedButtonIsAskedInItsStateAndTheClassicOneFlat) {
    combo->SetBorderColor(RGB(255, 0, 0));  // the custom look paints the button
    QStringList log;
    combo->Canvas().SetLog(&log);
    const int cw = combo->ClientWidth(), ch = combo->ClientHeight(), bw = combo->ButtonWidth();
    // For a client area of 120 by 21 and a button 18 wide this is "105,1,119,20". In the expected
    // log lines the number just before it follows the state: 1 at rest, 2 under the pointer, 4
    // disabled.
    const QString rect = QStringLiteral("%1,1,%2,%3").arg(cw - bw + 3).arg(cw - 1).arg(ch - 1);
    combo->Repaint();
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground combobox 1 1 " + rect))
        << log.join("\n").toStdString();
    // The log is emptied before each state, or a line from an earlier repaint could satisfy the
    // next search.
    log.clear();
    uitest::MouseMove(combo, combo->Width() - 6, 5);
    combo->Repaint();
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground combobox 1 2 " + rect))
        << log.join("\n").toStdString();
    log.clear();
    // The pointer still rests on the button, so the disabled state has to win over the hovered
    // one.
    combo->SetEnabled(false);
    combo->Repaint();
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground combobox 1 4 " + rect))
        << log.join("\n").toStdString();
    combo->SetEnabled(true);
    PlatformFacts().ThemesActive = false;
    log.clear();
    combo->Repaint();
    combo->Canvas().SetLog(nullptr);
    // The classic button has its own rectangle: with the same 120, 21 and 18 it is 101,2,115,19.
    const QString classic = QStringLiteral("DrawFrameControl %1,2,%2,%3 %4 %5")
                                .arg(cw - bw - 1)
                                .arg(cw - 5)
                                .arg(ch - 2)
                                .arg(DFC_SCROLL)
                                .arg(DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
    EXPECT_TRUE(log.join("\n").contains(classic)) << log.join("\n").toStdString();
}

TEST_F(FlatComboTest, TheCaptionLabelTakesEachOfItsThirteenPositions) {
    combo->SetLabelCaption("Name");
    combo->SetLabelMargin(3);
    TLabel* l = combo->Label();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Parent(), form.get());
    TMeasuringCanvas m;
    m.Font.Assign(l->Font());
    // The positions left of the combo are reckoned from the text's width in the label's own font,
    // not from the label's width.
    const int tw = m.TextWidth("Name");
    const int lw = l->Width(), lh = l->Height();
    const int top = combo->Top(), bottom = combo->Top() + combo->Height(), h = combo->Height();
    ASSERT_GT(lh, 0);
    // Centres a label that is lower or higher than the combo. At height 21 and top 100, a label 13
    // high goes to 100 + 4 = 104, and one 25 high to 100 - 2 = 98.
    const int vc = lh < h ? top + (h - lh) / 2 : top - (lh - h) / 2;
    const int hc = 150 + (120 - lw) / 2;
    struct Case {
        TLabelPosition position;
        int left, top;
    };
    // The names ending in a second Left only step back by the margin, 150 - 3 = 147, whatever the
    // text's width. The right-hand ones start at 150 + 120 + 3 = 273.
    const Case cases[] = {
        {lpLeftTop, 150 - tw - 3, top},
        {lpLeftCenter, 150 - tw - 3, vc},
        {lpLeftBottom, 150 - tw - 3, bottom - lh},
        {lpTopLeft, 150, top - lh - 3},
        {lpBottomLeft, 150, bottom + 3},
        {lpLeftTopLeft, 147, top},
        {lpLeftCenterLeft, 147, vc},
        {lpLeftBottomLeft, 147, bottom - lh},
        {lpTopCenter, hc, top - lh - 3},
        {lpBottomCenter, hc, bottom + 3},
        {lpRightTop, 273, top},
        {lpRightCenter, 273, vc},
        {lpRighBottom, 273, bottom - lh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        combo->SetLabelPosition(c.position);
        EXPECT_EQ(l->Left(), c.left);
        EXPECT_EQ(l->Top(), c.top);
    }
    // The label follows the combo's moves, visibility and enabling.
    combo->SetLabelPosition(lpTopLeft);
    combo->SetBounds(160, 100, 120, 21);
    EXPECT_EQ(l->Left(), 160);
    combo->SetVisible(false);
    EXPECT_FALSE(l->Visible());
    combo->SetVisible(true);
    combo->SetEnabled(false);
    EXPECT_FALSE(l->Enabled());
    // Switched on while the combo is already disabled, so the setter itself has to enable the
    // label again.
    combo->SetLabelAlwaysEnabled(true);
    EXPECT_TRUE(l->Enabled());
}

TEST_F(FlatComboTest, FocusColoursTheFieldAndBoldsTheLabel) {
    combo->SetLabelCaption("Name");
    combo->FocusLabel = true;
    combo->FocusColor = RGB(255, 255, 200);
    combo->Init();
    combo->SetFocus();
    EXPECT_EQ(combo->Color(), RGB(255, 255, 200));
    EXPECT_EQ(combo->EditControl()->Color(), RGB(255, 255, 200));  // the field shows it
    EXPECT_TRUE(combo->Label()->Font().Style() & fsBold);
    other->SetFocus();
    // The test never sets the normal colour, so it compares with the one the combo recorded
    // instead of a fixed value.
    EXPECT_EQ(combo->Color(), combo->NormalColor());
    EXPECT_EQ(combo->EditControl()->Color(), combo->NormalColor());
    EXPECT_FALSE(combo->Label()->Font().Style() & fsBold);
}

TEST_F(FlatComboTest, AutoFocusTakesTheFocusWhenThePointerEnters) {
    other->SetFocus();
    uitest::MouseMove(combo, combo->Width() - 6, 5);
    EXPECT_TRUE(combo->MouseInControl());
    EXPECT_FALSE(combo->HasFocus());
    // The pointer leaves before AutoFocus is set, so that the next move is a new entry.
    uitest::MouseMove(form.get(), 5, 5);
    EXPECT_FALSE(combo->MouseInControl());
    combo->AutoFocus = true;
    uitest::MouseMove(combo, combo->Width() - 6, 5);
    EXPECT_TRUE(combo->HasFocus());
}

TEST_F(FlatComboTest, AFocusBorderShowsTheSunkenFrameWhileHoveredAndAFlatLineUnderlines) {
    combo->SetFlat(true);
    combo->FocusBorder = true;
    combo->FlatLineColor = RGB(0, 160, 0);
    // With the focus elsewhere, the sunken frame further down can come from hovering alone.
    other->SetFocus();
    combo->Repaint();
    std::unique_ptr<TCanvas> dc = combo->GetWindowCanvas();
    // Not hovered: the parent's colour outside, the line along the bottom.
    EXPECT_EQ(dc->Pixel(0, 0), ColorToRGB(form->Color()));
    EXPECT_EQ(dc->Pixel(10, combo->Height() - 1), RGB(0, 160, 0));
    uitest::MouseMove(combo, combo->Width() - 6, 5);
    combo->Repaint();
    dc = combo->GetWindowCanvas();
    EXPECT_EQ(dc->Pixel(0, 0), ColorToRGB(clBtnShadow));  // the sunken outer edge
}

TEST_F(FlatComboTest, OnVistaWithoutButtonColourTheFrameworkPaints) {
    combo->SetIsVista(true);
    combo->SetBorderColor(RGB(255, 0, 0));
    QStringList log;
    combo->Canvas().SetLog(&log);
    combo->Repaint();
    const int cw = combo->ClientWidth();
    // The framework's own drop button (its full width), not the painted one.
    EXPECT_FALSE(log.join("\n").contains(
        QStringLiteral("DrawThemeBackground combobox 1 1 %1,1,").arg(cw - combo->ButtonWidth() + 3)));
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground combobox")) << log.join("\n").toStdString();
    EXPECT_EQ(FramePixel(), RGB(255, 0, 0));  // a border colour is still drawn
    combo->SetBorderColor(clNone);
    combo->SetFlat(true);
    // The corner would have the form's colour if the flat frame were painted, as the sunken-frame
    // test shows for a combo that is not hovered.
    EXPECT_NE(FramePixel(), ColorToRGB(form->Color()));  // no flat frame on Vista without a border colour
    // A button colour brings the custom look back.
    combo->ButtonColor = RGB(200, 200, 255);
    log.clear();
    combo->Repaint();
    combo->Canvas().SetLog(nullptr);
    EXPECT_EQ(combo->SurfacePixel(ColouredButton().Left + 2, ColouredButton().Top + 1), RGB(200, 200, 255));
}

TEST_F(FlatComboTest, LoadingRecordsTheDesignedColourAsTheNormalOne) {
    combo->BeginLoading();
    // Set between BeginLoading and Loaded, as a stored design would be, so Loaded finds yellow and
    // records it.
    combo->SetColor(RGB(255, 255, 0));
    combo->Loaded();
    EXPECT_EQ(combo->NormalColor(), RGB(255, 255, 0));
    combo->SetFlat(false);  // the colour of the design, not of the parent
    EXPECT_EQ(combo->Color(), RGB(255, 255, 0));
}

// A text that is not in the list leaves the earlier choice, index 1, instead of clearing it.
TEST_F(FlatComboTest, SelectItemChoosesOnlyAnExistingItem) {
    combo->SelectItem("Beta");
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SelectItem("Delta");
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SelectItem("");
    EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(FlatComboTest, ClosingTheListFiresOnDropUp) {
    int dropUps = 0;
    combo->OnDropUp = [&](TControl*) { ++dropUps; };
    combo->SetFocus();
    uitest::PressKey(Qt::Key_F4);
    // F4 toggles the list. Unless the first press opened it, the second would not be a close,
    // hence the assertion.
    ASSERT_TRUE(combo->DroppedDown());
    uitest::PressKey(Qt::Key_F4);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(dropUps, 1);
}

}  // namespace
