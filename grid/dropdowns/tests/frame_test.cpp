// The edit's layout beside the drop button, the drop button's looks, the frame, the focus look of
// a non-editable edit and the caption label.
#include "fixture.h"
#include "platform/ui/label.h"
#include "platform/ui/platform_facts.h"

using namespace grid;
using namespace ui;
using dropdowntest::DropDownFixture;

namespace {

class FrameTest : public DropDownFixture {};

// The button keeps 4 pixels from the edit's right edge and is 17 wide, so its left is 200 - 17 - 4
// = 179 and its last column 195. The text area leaves 3 pixels more than the button's width: 17 +
// 3 = 20, and 25 + 3 = 28 for the wider button.
TEST_F(FrameTest, TheButtonSitsAtTheRightAndTheTextAreaEndsBesideIt) {
    ASSERT_EQ(edit->Width(), 200);
    ASSERT_EQ(edit->Height(), 21);
    EXPECT_EQ(edit->Button()->Left(), 179);
    EXPECT_EQ(edit->Button()->Left() + edit->Button()->Width() - 1, 195);
    EXPECT_EQ(edit->Button()->Height(), 17);
    EXPECT_EQ(edit->EditRectSet().Right, edit->ClientWidth() - 20);
    EXPECT_EQ(edit->EditRect().Right, edit->ClientWidth() - 20);
    // The button's width cannot be set past the drop button width.
    edit->Button()->SetBounds(0, 0, 40, 17);
    EXPECT_EQ(edit->Button()->Width(), 17);
    edit->SetDropDownButtonWidth(25);
    EXPECT_EQ(edit->Button()->Left(), 200 - 25 - 4);
    EXPECT_EQ(edit->EditRectSet().Right, edit->ClientWidth() - 28);
}

// A negative font height gives the character height without the internal leading, so -30 needs an
// edit of more than 30 pixels. The requested 10 is raised to the minimum rather than refused.
TEST_F(FrameTest, ALargeFontRaisesTheEditToItsMinimumHeight) {
    edit->Font().SetHeight(-30);
    edit->SetHeight(10);
    EXPECT_EQ(edit->Height(), edit->MinimumHeight());
    EXPECT_GT(edit->MinimumHeight(), 30);
}

TEST_F(FrameTest, TheClassicButtonDrawsItsArrowAndTheThemedOneTheComboPart) {
    TPlatformFactsScope facts;
    PlatformFacts().ThemesActive = false;
    TDropDownEditButton* holder = edit->Button();
    holder->Repaint();
    // The points lie on the arrow's top row and towards its tip; the two checked after the loop,
    // (12, 7) and (8, 11), lie just outside and so limit its width and depth.
    for (TPoint p : {TPoint{5, 7}, TPoint{10, 7}, TPoint{8, 9}, TPoint{7, 8}})
        EXPECT_EQ(holder->SurfacePixel(p.X, p.Y), TColor(clBlack)) << p.X << "," << p.Y;
    EXPECT_NE(holder->SurfacePixel(12, 7), TColor(clBlack));
    EXPECT_NE(holder->SurfacePixel(8, 11), TColor(clBlack));
    EXPECT_EQ(holder->SurfacePixel(1, 5), TColor(clWhite));
    PlatformFacts().ThemesActive = true;
    QStringList log;
    holder->Button().Canvas().SetLog(&log);
    holder->Button().Repaint();
    holder->Repaint();
    // The log is a local of this test and the canvas lives on with the form, so it is detached
    // before the test ends.
    holder->Button().Canvas().SetLog(nullptr);
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground combobox 1 1")) << log.join("\n").toStdString();
}

TEST_F(FrameTest, APushStyleButtonIsThemedOrDrawnWithAClassicEdge) {
    TPlatformFactsScope facts;
    TDropDownEditButton* holder = edit->Button();
    TDuvAdevAvozSpeedButton& b = holder->Button();
    b.SetButtonStyle(bsButton);
    QStringList log;
    b.Canvas().SetLog(&log);
    holder->Repaint();
    EXPECT_TRUE(log.join("\n").contains("DrawThemeBackground button 1 1")) << log.join("\n").toStdString();
    // Without this the themed entry from the first repaint would still be in the log and the check
    // for its absence would fail.
    log.clear();
    PlatformFacts().ThemesActive = false;
    b.SetFlat(true);
    holder->Repaint();
    b.Canvas().SetLog(nullptr);
    EXPECT_FALSE(log.join("\n").contains("DrawThemeBackground"));
    // The raised edge: a light top-left line and a dark bottom-right one, the face in clBtnFace.
    EXPECT_EQ(holder->SurfacePixel(0, 0), ColorToRGB(cl3DLight));
    EXPECT_EQ(holder->SurfacePixel(1, 1), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(holder->SurfacePixel(b.Width() / 2, b.Height() / 2), ColorToRGB(clBtnFace));
}

TEST_F(FrameTest, ANonEditableFocusedEditShowsItsTextOnAHighlightBox) {
    edit->SetText("abc");
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        edit->SetEditorEnabled(editable);
        ASSERT_TRUE(edit->Focused());
        edit->SetSel(0, 0);  // no selection drawn in the highlight colours
        edit->Repaint();
        std::unique_ptr<TCanvas> dc = edit->GetWindowCanvas();
        // Comparing with !editable makes one line test both ways: the black frame and the
        // highlight filling must be there for the non-editable edit and missing for the editable
        // one.
        EXPECT_EQ(dc->Pixel(2, 2) == TColor(clBlack), !editable);
        EXPECT_EQ(dc->Pixel(4, 4) == ColorToRGB(clHighlight), !editable);
        if (editable) continue;
        // On the box the text is drawn in the highlight text colour.
        bool text = false;
        // One pixel in the exact highlight text colour is enough, as where the strokes fall
        // depends on the font.
        for (int x = 4; x < 40; ++x)
            for (int y = 4; y < 17; ++y) text = text || dc->Pixel(x, y) == ColorToRGB(clHighlightText);
        EXPECT_TRUE(text);
    }
}

TEST_F(FrameTest, ABorderColourFramesTheEditAndAFocusColourOnlyWhileFocused) {
    edit->FocusBorderColor = RGB(0, 0, 255);
    // The form given as owner frees this edit, so the test does not. It is there to take the focus
    // away.
    TEdit* other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 100, 100, 21);
    other->SetFocus();
    edit->Repaint();
    EXPECT_NE(edit->GetWindowCanvas()->Pixel(0, 0), RGB(0, 0, 255));
    edit->SetFocus();
    edit->Repaint();
    EXPECT_EQ(edit->GetWindowCanvas()->Pixel(0, 0), RGB(0, 0, 255));
    // Once the focus is gone the border colour must show in place of the focus colour. Pixel (199,
    // 20) is the last of the 200 by 21 window, so the frame is seen to reach the far corner.
    edit->SetBorderColor(RGB(255, 0, 0));
    other->SetFocus();
    edit->Repaint();
    EXPECT_EQ(edit->GetWindowCanvas()->Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(edit->GetWindowCanvas()->Pixel(199, 20), RGB(255, 0, 0));
}

TEST_F(FrameTest, TheCaptionLabelTakesEachOfItsFifteenPositions) {
    edit->SetBounds(150, 100, 200, 21);
    edit->SetLabelCaption("Name");
    edit->SetLabelMargin(3);
    TLabel* l = edit->Label();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Parent(), form.get());
    TMeasuringCanvas m;
    m.Font.Assign(l->Font());
    // Positions left of the edit are offset by the measured text width, centred and right-aligned
    // ones by the label's own width, so both are taken.
    const int tw = m.TextWidth("Name");
    const int lw = l->Width(), lh = l->Height();
    ASSERT_GT(lh, 0);
    // A label lower than the edit moves down by half the spare height, a taller one up by half the
    // excess: a height of 13 gives 100 + 4 = 104, and 25 gives 100 - 2 = 98.
    const int vc = lh < 21 ? 100 + (21 - lh) / 2 : 100 - (lh - 21) / 2;
    const int hc = 150 + (200 - lw) / 2;
    struct Case {
        TLabelPosition Position;
        int Left, Top;
    };
    // The edit spans 150 to 350 across and 100 to 121 down, so the margin of 3 gives 147, 353 and
    // 124.
    const Case cases[] = {
        {lpLeftTop, 150 - tw - 3, 100},
        {lpLeftCenter, 150 - tw - 3, vc},
        {lpLeftBottom, 150 - tw - 3, 121 - lh},
        {lpTopLeft, 150, 100 - lh - 3},
        {lpBottomLeft, 150, 124},
        {lpLeftTopLeft, 147, 100},
        {lpLeftCenterLeft, 147, vc},
        {lpLeftBottomLeft, 147, 121 - lh},
        {lpTopCenter, hc, 100 - lh - 3},
        {lpBottomCenter, hc, 124},
        {lpRightTop, 353, 100},
        {lpRightCenter, 353, vc},
        {lpRighBottom, 353, 121 - lh},
        {lpTopRight, 350 - lw, 100 - lh - 3},
        {lpBottomRight, 350 - lw, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Position);
        edit->SetLabelPosition(c.Position);
        EXPECT_EQ(l->Left(), c.Left);
        EXPECT_EQ(l->Top(), c.Top);
    }
    // Hiding the edit hides the label.
    edit->Hide();
    // The label is a child of the form, not of the edit, so it does not vanish or move with the
    // edit by itself; the edit has to pass both on.
    EXPECT_FALSE(l->Visible());
    edit->Show();
    EXPECT_TRUE(l->Visible());
    // Moving the edit moves the label.
    edit->SetLabelPosition(lpTopLeft);
    edit->SetBounds(20, 60, 200, 21);
    EXPECT_EQ(l->Left(), 20);
    EXPECT_EQ(l->Top(), 60 - lh - 3);
}

TEST_F(FrameTest, ALabelTallerThanTheEditIsCentredAboveItsTop) {
    edit->SetParentFont(false);
    edit->SetLabelFont([] {
        TFont f;
        f.SetHeight(-40);
        return f;
    }());
    edit->SetLabelCaption("Tall");
    edit->SetLabelPosition(lpLeftCenter);
    TLabel* l = edit->Label();
    // Makes sure the taller-label case is the one tested. A label 47 high on an edit of 21 would
    // start 26 / 2 = 13 pixels above it.
    ASSERT_GT(l->Height(), edit->Height());
    EXPECT_EQ(l->Top(), edit->Top() - (l->Height() - edit->Height()) / 2);
}

TEST_F(FrameTest, LabelClicksReachTheEditsEvents) {
    int clicks = 0;
    // The handler gets the edit as sender, not the label that was clicked.
    edit->OnLabelClick = [&](TControl* sender) {
        EXPECT_EQ(sender, edit);
        ++clicks;
    };
    edit->SetLabelCaption("Name");
    edit->SetLabelPosition(lpBottomLeft);
    uitest::MouseDown(edit->Label(), 2, 2);
    uitest::MouseUp(edit->Label(), 2, 2);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
