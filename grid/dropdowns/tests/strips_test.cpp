// The pop-up's header and footer: their buttons, captions, painting and grip.
#include "fixture.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/popups.h"

using namespace grid;
using namespace ui;
using dropdowntest::DropDownFixture;

namespace {

// Checks the two strips of the pop-up through their geometry, their painted pixels and the events
// they raise. The tests set the appearances on the fixture's edit, open the pop-up and then look
// at the strip objects its form holds; painting is forced with Repaint before pixels are read.
// SetUp fixes the pop-up's size and makes both strips plain white with black text, so that a dark
// pixel means ink. The last test stands apart and checks the index limits of a pointer list.
class StripsTest : public DropDownFixture {
protected:
    // The base SetUp must run first, because it provides the edit. The strips are coloured after
    // the style is set, as a named look would write its own colours over them; the custom one
    // leaves them alone.
    void SetUp() override {
        DropDownFixture::SetUp();
        edit->SetComponentStyle(tsCustom);
        edit->SetDropDownWidth(300);
        edit->SetDropDownHeight(150);
        // The casts give both appearances one type, which the braced list needs, so one loop can
        // set the two.
        for (TStripAppearance* a : {static_cast<TStripAppearance*>(&edit->DropDownHeader()),
                                    static_cast<TStripAppearance*>(&edit->DropDownFooter())}) {
            a->Color = clWhite;
            a->ColorTo = clNone;
            a->Font.SetColor(clBlack);
        }
    }
    // Asks the form at each call, so a test that closes and reopens the pop-up gets the strip in
    // use then.
    TZvHeader* Header() const { return edit->DropDownForm()->Header(); }
    TZvFooter* Footer() const { return edit->DropDownForm()->Footer(); }
    // True only if all three channels are below 128: black text and the darker half of its
    // smoothed edges count, pure red or white does not.
    static bool Dark(TColor c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }
};

TEST_F(StripsTest, RightAlignedButtonsRunRightToLeftAndTheCaptionEndsTwoPixelsBeforeTheLast) {
    for (const char* caption : {"One", "Two", "Three"})
        edit->DropDownHeader().Buttons().Add().SetCaption(caption);
    // Far too long for the strip, so the caption is bound to run up against the buttons.
    edit->DropDownHeader().Caption = QString("W").repeated(60);
    edit->ShowDropDown();
    TZvHeader* h = Header();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->ButtonCount(), 3);
    const TRect area = h->ButtonArea();
    EXPECT_EQ(h->Button(0)->Left() + h->Button(0)->Width(), area.Right);
    EXPECT_EQ(h->Button(1)->Left() + h->Button(1)->Width(), h->Button(0)->Left());
    EXPECT_EQ(h->Button(2)->Left() + h->Button(2)->Width(), h->Button(1)->Left());
    TMeasuringCanvas m;
    m.Font.Assign(edit->ButtonAppearance().Font);
    // A button with no width set is as wide as its caption in the appearance's font, plus 8
    // pixels.
    EXPECT_EQ(h->Button(2)->Width(), m.TextWidth("Three") + 8);
    h->Repaint();
    // Button 2 is the leftmost of the row. The two columns before it must be free of ink, and the
    // six columns before those must hold some, which pins the caption's right edge from both
    // sides.
    const int last = h->Button(2)->Left();
    bool inked = false;
    for (int y = 0; y < h->Height(); ++y) {
        for (int x = last - 2; x < last; ++x) EXPECT_FALSE(Dark(h->SurfacePixel(x, y))) << x << "," << y;
        for (int x = last - 8; x < last - 2; ++x) inked = inked || Dark(h->SurfacePixel(x, y));
    }
    EXPECT_TRUE(inked) << "the caption runs up to its right edge";
    // Left alignment runs the other way.
    edit->HideDropDown(false);
    edit->DropDownHeader().ButtonAlignment = baLeft;
    edit->ShowDropDown();
    EXPECT_EQ(Header()->Button(0)->Left(), Header()->ButtonArea().Left);
    EXPECT_EQ(Header()->Button(1)->Left(), Header()->Button(0)->Left() + Header()->Button(0)->Width());
}

// The asked 40 is kept as a width but cut to 17 as a height, the room for buttons in a header 22
// high.
TEST_F(StripsTest, ATallButtonIsCutToTheHeadersButtonArea) {
    THeaderButton& tall = edit->DropDownHeader().Buttons().Add();
    tall.SetCaption("x");
    tall.SetWidth(40);
    tall.SetHeight(40);
    edit->ShowDropDown();
    EXPECT_EQ(Header()->Height(), 22);
    EXPECT_EQ(Header()->Button(0)->Width(), 40);
    EXPECT_EQ(Header()->Button(0)->Height(), 17);
}

// Cancel closes and brings back "alpha", Ok closes and keeps "beta". Retry and Close leave the
// pop-up open, so the edit still shows "beta". Where the pop-up closes, OnDropUp is logged before
// the click.
TEST_F(StripsTest, FooterButtonsCloseByTheirModalResultBeforeTheClickEvent) {
    struct Case {
        TModalResult Result;
        bool Closes;
        QString Text;
    };
    const Case cases[] = {
        {mrCancel, true, "alpha"}, {mrOk, true, "beta"}, {mrRetry, false, "beta"}, {mrClose, false, "beta"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Result);
        edit->DropDownFooter().Buttons().Clear();
        edit->DropDownFooter().Buttons().Add().SetCaption("Go");
        edit->DropDownFooter().Buttons().Items(0).SetModalResult(c.Result);
        std::vector<std::string> log;
        edit->OnDropUp = [&](TControl*, bool cancelled) { log.push_back(cancelled ? "up cancelled" : "up"); };
        edit->OnDropDownFooterButtonClick = [&](TControl* sender, int index) {
            EXPECT_EQ(sender, edit);
            log.push_back("click " + std::to_string(index));
        };
        edit->SetText("alpha");
        uitest::FakeClock().Advance(300);
        edit->ShowDropDown();
        ASSERT_TRUE(edit->DroppedDown());
        // "alpha" was there when the pop-up opened, so it is what a cancel returns to; this
        // replaces it as an edit made while the pop-up is open.
        edit->SelectAll();
        edit->SetSelText("beta");
        TZvButton* b = Footer()->Button(0);
        uitest::MouseDown(b, 3, 3);
        uitest::MouseUp(b, 3, 3);
        uitest::Flush();
        EXPECT_EQ(edit->DroppedDown(), !c.Closes);
        EXPECT_EQ(edit->Text(), c.Text);
        if (c.Closes)
            EXPECT_EQ(log,
                      (std::vector<std::string>{c.Result == mrCancel ? "up cancelled" : "up", "click 0"}));
        else
            EXPECT_EQ(log, (std::vector<std::string>{"click 0"}));
        // Retry and Close have left the pop-up open. It is closed only after the log is compared,
        // since closing can raise OnDropUp and add an entry.
        edit->HideDropDown(false);
    }
}

TEST_F(StripsTest, AHeaderDrawingHandlerReplacesAllOfItsPainting) {
    edit->DropDownHeader().Caption = "Caption";
    // The black border and the caption are there to show up as pixels that are not red, should the
    // strip's own painting still run.
    edit->DropDownHeader().BorderColor = clBlack;
    int calls = 0;
    edit->OnDrawHeader = [&](TControl*, TCanvas& c, TRect r) {
        ++calls;
        c.Brush.SetColor(RGB(255, 0, 0));
        c.FillRect(r);
    };
    edit->ShowDropDown();
    Header()->Repaint();
    // Opening may paint the header as well, so the number of calls is left open.
    EXPECT_GT(calls, 0);
    for (int y = 0; y < Header()->Height(); ++y)
        for (int x = 0; x < Header()->Width(); ++x)
            ASSERT_EQ(Header()->SurfacePixel(x, y), RGB(255, 0, 0)) << x << "," << y;
}

TEST_F(StripsTest, TheGripShowsAndActsOnlyWhenThePopupIsSizeable) {
    for (bool sizeable : {true, false}) {
        SCOPED_TRACE(sizeable);
        edit->DropDownSizeable = sizeable;
        uitest::FakeClock().Advance(300);
        edit->ShowDropDown();
        TZvFooter* f = Footer();
        ASSERT_NE(f, nullptr);
        f->Repaint();
        EXPECT_EQ(f->GripShows(), sizeable);
        // The lowest white square of the grip: (x + 13, b − 4) with x = width − border − 16.
        const int gx = f->Width() - 1 - 16 + 13, gy = f->Height() - 4;
        // One pixel up and left of the white square lies the grip's dark part, drawn in the
        // footer's BorderColor. SetUp leaves that colour alone, and it differs from the white
        // ground seen when there is no grip.
        const TColor back = f->SurfacePixel(gx - 1, gy - 1);
        EXPECT_EQ(back == ColorToRGB(edit->DropDownFooter().BorderColor), sizeable);
        // The press falls on the grip's corner; it starts sizing only when the grip is there, so
        // painting and behaviour agree.
        uitest::MouseDown(f, f->Width() - 4, f->Height() - 4);
        EXPECT_EQ(SizeTracking(), sizeable);
        uitest::MouseUp(f, f->Width() - 4, f->Height() - 4);
        edit->HideDropDown(false);
    }
}

TEST_F(StripsTest, AnAppearanceChangeRefreshesTheOpenPopupButAButtonHeightDoesNot) {
    THeaderButton& b = edit->DropDownHeader().Buttons().Add();
    b.SetCaption("A");
    edit->ShowDropDown();
    const int height = Header()->Button(0)->Height();
    // The new height is stored but the open pop-up is not refreshed. It is checked before
    // SetWidth, which does refresh it.
    b.SetHeight(10);
    EXPECT_EQ(Header()->Button(0)->Height(), height);
    b.SetWidth(33);
    EXPECT_EQ(Header()->Button(0)->Width(), 33);
    edit->DropDownHeader().SetVisible(false);
    EXPECT_FALSE(Header()->Visible());
}

TEST_F(StripsTest, AButtonWithoutFaceColoursShowsTheStripBehindIt) {
    edit->DropDownHeader().Color = RGB(0, 200, 0);
    // With no caption nothing is drawn over the middle pixel, and the width is given because there
    // is no text to measure.
    edit->DropDownHeader().Buttons().Add().SetCaption("");
    edit->DropDownHeader().Buttons().Items(0).SetWidth(12);
    edit->ButtonAppearance().SetColor(clNone);
    edit->ButtonAppearance().SetColorTo(clNone);
    edit->ButtonAppearance().SetBorderColor(clNone);
    edit->ShowDropDown();
    TZvButton* b = Header()->Button(0);
    ASSERT_EQ(edit->ButtonAppearance().Color(), TColor(clNone));
    // The strip is painted before the button, whose middle then has to show the strip's green.
    Header()->Repaint();
    b->Repaint();
    EXPECT_EQ(b->SurfacePixel(b->Width() / 2, b->Height() / 2), RGB(0, 200, 0));
    // Hot: the appearance's hot face and border.
    uitest::MouseMove(b, 3, 3);
    b->Repaint();
    EXPECT_EQ(b->SurfacePixel(b->Width() / 2, b->Height() / 2),
              ColorToRGB(edit->ButtonAppearance().ColorHot()));
    EXPECT_EQ(b->SurfacePixel(0, 0), ColorToRGB(edit->ButtonAppearance().BorderColorHot()));
}

TEST(DbgList, BoundsCheckedAccessRefusesNegativeAndTooLargeIndexes) {
    TDbgList list;
    int a = 1, b = 2;
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(list.ItemsEx(1), &b);
    list.SetItemsEx(0, &b);
    EXPECT_EQ(list.ItemsEx(0), &b);
    // The list holds two items, so valid indexes are 0 and 1; -1 and 2 are the nearest on either
    // side.
    for (int index : {-1, 2}) {
        SCOPED_TRACE(index);
        try {
            list.ItemsEx(index);
            // Reached only if the call above did not throw.
            ADD_FAILURE() << "read";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), "Index out of bounds in list read access");
        }
        try {
            list.SetItemsEx(index, &a);
            ADD_FAILURE() << "write";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), "Index out of bounds in list write access");
        }
    }
    TDbgList copy;
    copy.Add(&a);
    // Replaces what was there: the item added just before is gone and the count is 2, not 3.
    copy.AssignList(list);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.ItemsEx(1), &b);
}

}  // namespace
