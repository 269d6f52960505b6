// The small controls of the pop-ups: label, speed button, track bar, the scrolling container with
// its window scroll bars, panel and image.
#include "harness.h"
#include "platform/ui/label.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/screen.h"
#include "platform/ui/scrolling.h"
#include "platform/ui/speedbutton.h"
#include "platform/ui/testing/image_bytes.h"
#include "platform/ui/theme.h"
#include "platform/ui/trackbar.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ui;
using uitest::TLogControl;

namespace {

// Drives the controls on a 320x240 form through mouse, key and scroll messages, then checks their
// state, their events and the pixels they painted. Each test gets a new form; Add puts a control
// on it with the form as owner and parent, so controls go with the form and tests delete one only
// to see what follows. Many tables run their cases in order on one control, where a case starts
// from the state the last one left unless the loop resets it.
class SmallControlsTest : public ::testing::Test {
protected:
    void SetUp() override { form.reset(uitest::NewForm(100, 100, 320, 240)); }
    void TearDown() override {
        form.reset();
        uitest::Flush();
    }
    template <class T>
    T* Add(int left, int top, int width, int height) {
        auto* c = new T(form.get());
        c->SetParent(form.get());
        c->SetBounds(left, top, width, height);
        return c;
    }
    // Takes form coordinates, hence the 10 + x sums in the tests, and paints what is pending
    // before it reads.
    TColor Pixel(int x, int y) {
        form->Update();
        return form->SurfacePixel(x, y);
    }
    std::unique_ptr<TForm> form;
};

// ---- label --------------------------------------------------------------------------------------------

TEST_F(SmallControlsTest, LabelAutoSizeIsTheMeasuredCaptionWithoutTheMnemonicMark) {
    TMeasuringCanvas measure;
    auto* label = Add<TLabel>(10, 10, 5, 5);
    // Measuring with the label's own font makes the expected sizes exact; the copy does not follow
    // later changes to that font.
    measure.Font.Assign(label->Font());
    const int lineHeight = measure.TextHeight("Ag");
    // A null `measured` marks the tab case, where only a lower bound for the width is known. An
    // empty caption and a lone "&" are measured as one space, so the label keeps the height of a
    // line. With the prefix on, "&&" shows as a single "&".
    struct Case {
        const char* caption;
        bool showAccel;
        const char* measured;
    } cases[] = {
        {"&Name", true, "Name"},
        {"Save && exit", true, "Save & exit"},
        {"Plain", true, "Plain"},
        {"", true, " "},
        {"&", true, " "},
        {"&Name", false, "&Name"},
        {"Tab\there", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        label->SetShowAccelChar(c.showAccel);
        label->SetCaption(c.caption);
        if (c.measured)
            EXPECT_EQ(label->Width(), measure.TextWidth(c.measured));
        else
            EXPECT_GT(label->Width(), measure.TextWidth("Tabhere"));  // the tab expands
        EXPECT_EQ(label->Height(), lineHeight);
    }
    // Right-aligned labels keep their right edge; a larger font grows the label.
    label->SetShowAccelChar(true);
    label->SetCaption("Wide caption");
    // Taken while the label is still left-aligned: the edge has to survive both the switch of
    // alignment and the shorter caption.
    const int right = label->Left() + label->Width();
    label->SetAlignment(taRightJustify);
    label->SetCaption("W");
    EXPECT_EQ(label->Left() + label->Width(), right);
    const int before = label->Height();
    label->Font().SetHeight(-20);
    // The test sends the notice itself after changing the font, and expects the new height once it
    // is handled.
    label->Perform(CM_FONTCHANGED);
    EXPECT_GT(label->Height(), before);
    // WordWrap keeps the width and wraps into more lines.
    label->SetAlignment(taLeftJustify);
    // Has to be the height the label started with, because `measure` and `lineHeight` come from
    // that font and are used again below.
    label->Font().SetHeight(-11);
    label->Perform(CM_FONTCHANGED);
    label->SetCaption("one two three four five six seven");
    // The order counts. With AutoSize on, the label would take the width of its caption in place
    // of the one set here, and turning it back on before WordWrap would stretch the label to one
    // long line.
    label->SetAutoSize(false);
    label->SetBounds(10, 10, measure.TextWidth("one two three"), lineHeight);
    label->SetWordWrap(true);
    label->SetAutoSize(true);
    EXPECT_EQ(label->Width(), measure.TextWidth("one two three"));
    // The width holds "one two three" exactly, so the seven words take three lines.
    EXPECT_EQ(label->Height(), 3 * lineHeight);
}

TEST_F(SmallControlsTest, ALabelsMnemonicFocusesItsFocusControl) {
    auto* edit = Add<TLogControl>(100, 10, 80, 20);
    auto* elsewhere = Add<TLogControl>(100, 50, 80, 20);
    auto* label = Add<TLabel>(10, 10, 50, 20);
    label->SetCaption("&Name");
    label->SetFocusControl(edit);
    // `setup` breaks one condition for its case; the loop restores them all first.
    struct Case {
        const char* name;
        std::function<void()> setup;
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        bool focuses;
    } cases[] = {
        {"n", [] {}, Qt::Key_N, Qt::NoModifier, "n", true},
        {"Alt+N", [] {}, Qt::Key_N, Qt::AltModifier, "n", true},
        {"other letter", [] {}, Qt::Key_X, Qt::NoModifier, "x", false},
        {"disabled label", [label] { label->SetEnabled(false); }, Qt::Key_N, Qt::NoModifier, "n", false},
        {"no prefix", [label] { label->SetShowAccelChar(false); }, Qt::Key_N, Qt::NoModifier, "n", false},
        {"focus control hidden", [edit] { edit->Hide(); }, Qt::Key_N, Qt::NoModifier, "n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what earlier cases left behind, such as the disabled label, so each case differs
        // from the working one in a single point.
        label->SetEnabled(true);
        label->SetShowAccelChar(true);
        edit->Show();
        // Focus starts on another control, so a key that does nothing leaves it there and the
        // check can tell the two outcomes apart.
        elsewhere->SetFocus();
        c.setup();
        uitest::PressKey(c.key, c.mods, c.text);
        EXPECT_EQ(GetFocus() == edit, c.focuses);
    }
    // The label must drop its pointer when the control it refers to is destroyed, or the key press
    // below would reach a dead object.
    delete edit;
    EXPECT_EQ(label->FocusControl(), nullptr);
    elsewhere->SetFocus();
    uitest::PressKey(Qt::Key_N, Qt::NoModifier, "n");  // nothing to focus, nothing breaks
    EXPECT_EQ(GetFocus(), elsewhere);
}

// ---- speed buttons --------------------------------------------------------------------------------------

TEST_F(SmallControlsTest, SpeedButtonsClickOnALeftReleaseInsideOnly) {
    auto* b = Add<TSpeedButton>(10, 10, 40, 30);
    int clicks = 0;
    b->OnClick = [&](TControl*) { ++clicks; };
    // Points are relative to the 40x30 button, so an X of 60 lies outside. The events are sent to
    // the button even then.
    struct Case {
        const char* name;
        Qt::MouseButton button;
        TPoint press, release;
        int clicks;
    } cases[] = {
        {"inside", Qt::LeftButton, {5, 5}, {30, 20}, 1},
        {"released outside", Qt::LeftButton, {5, 5}, {60, 20}, 0},
        {"right button", Qt::RightButton, {5, 5}, {5, 5}, 0},
        {"pressed outside", Qt::LeftButton, {60, 5}, {5, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        uitest::MouseDown(b, c.press.X, c.press.Y, c.button);
        uitest::MouseMove(b, c.release.X, c.release.Y, c.button);
        uitest::MouseUp(b, c.release.X, c.release.Y, c.button);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(b->State(), bsUp);
    }
    // The four states: up, down while held inside (up again when the pointer leaves), exclusive
    // when a grouped button stays down, disabled.
    uitest::MouseDown(b, 5, 5);
    EXPECT_EQ(b->State(), bsDown);
    // The button is passed as still held, which makes this a drag off the button and not a plain
    // move.
    uitest::MouseMove(b, 60, 5, Qt::LeftButton);
    EXPECT_EQ(b->State(), bsUp);
    uitest::MouseMove(b, 6, 5, Qt::LeftButton);
    EXPECT_EQ(b->State(), bsDown);
    uitest::MouseUp(b, 6, 5);
    // The group has to come first: without one, SetDown(true) leaves the button up.
    b->SetGroupIndex(3);
    b->SetDown(true);
    EXPECT_EQ(b->State(), bsExclusive);
    b->SetEnabled(false);
    // Disabled wins over the down state, which is still set.
    EXPECT_EQ(b->State(), bsDisabled);
    clicks = 0;
    uitest::MouseDown(b, 5, 5);
    uitest::MouseUp(b, 5, 5);
    EXPECT_EQ(clicks, 0);
}

TEST_F(SmallControlsTest, GroupedSpeedButtonsAreExclusive) {
    TSpeedButton* g[3];
    for (int i = 0; i < 3; ++i) {
        g[i] = Add<TSpeedButton>(10 + 30 * i, 10, 25, 25);
        g[i]->SetGroupIndex(1);
    }
    // Down from the start in a group of its own, so the fourth value of downs() shows that clicks
    // in group 1 leave group 2 alone.
    auto* other = Add<TSpeedButton>(120, 10, 25, 25);
    other->SetGroupIndex(2);
    other->SetDown(true);
    auto click = [](TSpeedButton* b) {
        uitest::MouseDown(b, 3, 3);
        uitest::MouseUp(b, 3, 3);
    };
    auto downs = [&] { return std::vector<bool>{g[0]->Down(), g[1]->Down(), g[2]->Down(), other->Down()}; };
    click(g[0]);
    EXPECT_EQ(downs(), (std::vector<bool>{true, false, false, true}));
    click(g[1]);
    EXPECT_EQ(downs(), (std::vector<bool>{false, true, false, true}));
    click(g[1]);  // the last one down stays down
    EXPECT_EQ(downs(), (std::vector<bool>{false, true, false, true}));
    // Setting Down in code releases the others of the group just as a click does.
    g[2]->SetDown(true);
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true, true}));
    // Set on g[0] while g[2] is the one clicked up, which works only if the setting reaches the
    // whole group.
    g[0]->SetAllowAllUp(true);  // the whole group follows
    click(g[2]);
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, false, true}));
    // Without a group a button never stays down.
    auto* plain = Add<TSpeedButton>(200, 10, 25, 25);
    plain->SetDown(true);
    EXPECT_FALSE(plain->Down());
}

TEST_F(SmallControlsTest, ClassicSpeedButtonPixels) {
    auto* b = Add<TSpeedButton>(10, 10, 24, 22);
    // A 6x6 glyph: a red 2x2 square in the middle of an olive background (the bottom-left pixel
    // gives the transparent colour).
    b->Glyph().SetSize(6, 6);
    // Olive fills the whole glyph first, so the bottom-left pixel that picks the transparent
    // colour is olive.
    b->Glyph().Canvas().Brush.SetColor(clOlive);
    b->Glyph().Canvas().FillRect(Rect(0, 0, 6, 6));
    b->Glyph().Canvas().Brush.SetColor(clRed);
    b->Glyph().Canvas().FillRect(Rect(2, 2, 4, 4));
    b->GlyphChanged();
    // The 24x22 button less its frame leaves 20x18. The 6x6 glyph is centred in that with 7 pixels
    // on the left and 6 above, so it starts at (19, 18) on the form.
    const int gx = 10 + 2 + (20 - 6) / 2, gy = 10 + 2 + (18 - 6) / 2;  // inside the 2-pixel frame
    EXPECT_EQ(Pixel(gx + 2, gy + 2), ColorToRGB(clRed));
    EXPECT_EQ(Pixel(gx, gy), ColorToRGB(clBtnFace));  // transparent
    EXPECT_EQ(Pixel(10 + 1, 10 + 1), ColorToRGB(clBtnHighlight));
    // The last pixel of the button, as 24x22 ends at column 23 and row 21.
    EXPECT_EQ(Pixel(10 + 23, 10 + 21), ColorToRGB(cl3DDkShadow));

    // Held down: a sunken frame and the glyph one pixel right and down.
    uitest::MouseDown(b, 5, 5);
    EXPECT_EQ(Pixel(10, 10), ColorToRGB(clBtnShadow));
    EXPECT_EQ(Pixel(10 + 23, 10 + 21), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(Pixel(gx + 3, gy + 3), ColorToRGB(clRed));
    EXPECT_EQ(Pixel(gx + 1, gy + 2), ColorToRGB(clBtnFace));
    uitest::MouseUp(b, 5, 5);

    // Exclusive: the face is dithered with the highlight colour.
    b->SetGroupIndex(1);
    b->SetDown(true);
    // Two neighbours in one row, clear of both the frame and the glyph.
    const TColor a = Pixel(10 + 4, 10 + 4), c = Pixel(10 + 5, 10 + 4);
    EXPECT_NE(a, c);
    // Either of the two may be the light one: the check fixes the colours of the pattern, not
    // where it starts.
    EXPECT_TRUE((a == ColorToRGB(clBtnHighlight) && c == ColorToRGB(clBtnFace)) ||
                (c == ColorToRGB(clBtnHighlight) && a == ColorToRGB(clBtnFace)));
    EXPECT_EQ(Pixel(gx + 3, gy + 3), ColorToRGB(clRed));
}

// ---- track bar --------------------------------------------------------------------------------------------

TEST_F(SmallControlsTest, TrackBarClampsItsPositionAndRange) {
    auto* t = Add<TTrackBar>(10, 10, 150, 45);
    int changes = 0;
    t->OnChange = [&](TControl*) { ++changes; };
    // The steps run in order on one track bar and the counter restarts for each. Raising the
    // minimum to 4 pushes the position from 0 to 4, one change; lowering the maximum to 6 leaves
    // it at 4, none. Going to 6 and then cutting the maximum to 5 counts two. A limit set past the
    // other one takes that one along: a minimum of 8 over a maximum of 5 gives 8 to 8.
    struct Step {
        const char* what;
        std::function<void()> act;
        int min, max, position, changes;
    } steps[] = {
        {"position 5", [t] { t->SetPosition(5); }, 0, 10, 5, 1},
        {"position 5 again", [t] { t->SetPosition(5); }, 0, 10, 5, 0},
        {"position 99", [t] { t->SetPosition(99); }, 0, 10, 10, 1},
        {"position -3", [t] { t->SetPosition(-3); }, 0, 10, 0, 1},
        {"min 4", [t] { t->SetMin(4); }, 4, 10, 4, 1},
        {"max 6", [t] { t->SetMax(6); }, 4, 6, 4, 0},
        {"position 6, max 5",
         [t] {
             t->SetPosition(6);
             t->SetMax(5);
         },
         4, 5, 5, 2},
        {"min 8 above max", [t] { t->SetMin(8); }, 8, 8, 8, 1},
        {"max 2 below min", [t] { t->SetMax(2); }, 2, 2, 2, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        changes = 0;
        s.act();
        EXPECT_EQ(t->Min(), s.min);
        EXPECT_EQ(t->Max(), s.max);
        EXPECT_EQ(t->Position(), s.position);
        EXPECT_EQ(changes, s.changes);
    }
}

TEST_F(SmallControlsTest, TrackBarKeysChangeThePositionAndOnChangeCountsOnlyChanges) {
    auto* t = Add<TTrackBar>(10, 10, 150, 45);
    t->SetFocus();
    int changes = 0;
    t->OnChange = [&](TControl*) { ++changes; };
    // Each key starts from the position the last one left. The arrows move by 1 and the page keys
    // by 2, so Page Down goes from 0 to 2 and Page Up from 10 to 8. A key that cannot move the
    // thumb any further reports no change.
    struct Key {
        int key;
        int position, changes;
    } keys[] = {
        {Qt::Key_Right, 1, 1},  {Qt::Key_Down, 2, 1},     {Qt::Key_Left, 1, 1}, {Qt::Key_Up, 0, 1},
        {Qt::Key_Up, 0, 0},     {Qt::Key_PageDown, 2, 1}, {Qt::Key_End, 10, 1}, {Qt::Key_PageDown, 10, 0},
        {Qt::Key_Right, 10, 0}, {Qt::Key_PageUp, 8, 1},   {Qt::Key_Home, 0, 1}, {Qt::Key_Home, 0, 0},
    };
    for (const Key& k : keys) {
        changes = 0;
        uitest::PressKey(k.key);
        EXPECT_EQ(t->Position(), k.position) << k.key;
        EXPECT_EQ(changes, k.changes) << k.key;
    }
    EXPECT_EQ(GetFocus(), t);  // the arrows did not move the focus away
    // The mouse: a press beside the thumb pages toward it; dragging the thumb follows the pointer.
    changes = 0;
    // The position is 0 after Home, and a press at value 7 moves one page to 2 instead of jumping
    // to 7.
    uitest::MouseDown(t, t->ValueToPixel(7), 10);
    uitest::MouseUp(t, t->ValueToPixel(7), 10);
    EXPECT_EQ(t->Position(), 2);
    // Read after the paging, since the thumb now stands at 2 and the drag has to start on it.
    const int at = t->ValueToPixel(2);
    uitest::MouseDown(t, at, 10);
    uitest::MouseMove(t, t->ValueToPixel(6) + 1, 10, Qt::LeftButton);
    // Far past the right end of the 150-pixel control: the position stops at the maximum.
    uitest::MouseMove(t, 500, 10, Qt::LeftButton);
    uitest::MouseUp(t, 500, 10);
    EXPECT_EQ(t->Position(), 10);
    // One change for the page, one for the drag to 6 and one for the drag to 10.
    EXPECT_EQ(changes, 3);
}

TEST_F(SmallControlsTest, ClassicTrackBarPixels) {
    TPlatformFactsScope facts;
    // Without themes the control paints with system colours. The facts object has to stand before
    // this line: the themed test below sets nothing and still expects theme parts, so the change
    // must not outlast this test.
    PlatformFacts().ThemesActive = false;
    auto* t = Add<TTrackBar>(10, 10, 150, 45);
    t->SetPosition(3);
    // Reads the track bar's own surface, so coordinates are the control's and not the form's.
    auto pixel = [t](int x, int y) {
        t->Update();
        return t->SurfacePixel(x, y);
    };
    // A copy of the thumb's place at position 3, kept to compare with after the move.
    const TRect thumb = t->ThumbRect();
    const TRect channel = t->ChannelRect();
    EXPECT_EQ(thumb.Width(), 11);
    EXPECT_EQ(thumb.Height(), 20);
    EXPECT_EQ(pixel(0, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(pixel((thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2), ColorToRGB(clBtnFace));
    EXPECT_EQ(pixel(thumb.Left + 1, thumb.Top + 1), ColorToRGB(clBtnHighlight));
    // Right and Bottom are exclusive, so the last pixel is one less.
    EXPECT_EQ(pixel(thumb.Right - 1, thumb.Bottom - 1), ColorToRGB(cl3DDkShadow));
    // The sunken channel, seen left of the thumb.
    EXPECT_EQ(pixel(channel.Left, channel.Top), ColorToRGB(clBtnShadow));
    EXPECT_EQ(pixel(channel.Right - 1, channel.Bottom - 1), ColorToRGB(clBtnHighlight));
    // A tick below the thumb for every value, nothing between them.
    for (int v = 0; v <= 10; ++v) {
        // Ticks lie well over two pixels apart on this width, so x + 2 falls in a gap.
        const int x = t->ValueToPixel(v);
        EXPECT_EQ(pixel(x, thumb.Bottom + 2), ColorToRGB(clBtnText)) << v;
        EXPECT_EQ(pixel(x + 2, thumb.Bottom + 2), ColorToRGB(clBtnFace)) << v;
    }
    // The thumb follows the position; focused, a focus rectangle frames the control.
    const int oldCentre = (thumb.Left + thumb.Right) / 2;
    t->SetPosition(9);
    // The old thumb's top edge is bare face again: the repaint has to clear the old place as well
    // as draw the new one.
    EXPECT_EQ(pixel(oldCentre, thumb.Top + 1), ColorToRGB(clBtnFace));
    const TRect moved = t->ThumbRect();
    EXPECT_EQ(pixel(moved.Left + 1, moved.Top + 1), ColorToRGB(clBtnHighlight));
    EXPECT_GT(moved.Left, thumb.Left);
    // The corner is still plain before the control gets the focus, which makes the next check mean
    // something.
    EXPECT_EQ(pixel(0, 0), ColorToRGB(clBtnFace));
    t->SetFocus();
    EXPECT_NE(pixel(0, 0), ColorToRGB(clBtnFace));
}

// With themes the channel and the thumb are the theme painter's parts, the thumb pointing at the
// ticks and showing the control's state; the ticks stay the control's own lines.
TEST_F(SmallControlsTest, ThemedTrackBarDrawsItsChannelAndThumbAsThemeParts) {
    auto* t = Add<TTrackBar>(10, 10, 150, 45);
    t->SetPosition(3);
    int ticks = 0;
    // Repaints the track bar with a log on its canvas and returns the theme calls as "class part
    // state rectangle"; the tick lines are counted on the side in `ticks`.
    auto themed = [&] {
        QStringList log;
        t->Canvas().SetLog(&log);
        // TickMarks is assigned as a plain field below, so the repaint is asked for here and does
        // not depend on the change being noticed.
        t->Invalidate();
        t->Update();
        // Has to be taken off again, because the canvas would be left pointing at a local list.
        t->Canvas().SetLog(nullptr);
        QStringList parts;
        ticks = 0;
        for (const QString& l : log) {
            // Fields 1 to 4 leave out the name of the call and whatever follows the rectangle.
            if (l.startsWith(QStringLiteral("DrawThemeBackground"))) parts << l.section(u' ', 1, 4);
            ticks += l.startsWith(QStringLiteral("LineTo"));
        }
        return parts;
    };
    auto at = [](const TRect& r) {
        return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    };
    // Asks for the two rectangles on each call, so they fit the tick side and orientation set just
    // before. The channel is expected in state 1 whatever the state of the control.
    auto expected = [&](int channel, int part, int state) {
        return QStringList{QStringLiteral("trackbar %1 1 ").arg(channel) + at(t->ChannelRect()),
                           QStringLiteral("trackbar %1 %2 ").arg(part).arg(state) + at(t->ThumbRect())};
    };
    EXPECT_EQ(themed(), expected(TKP_TRACK, TKP_THUMBBOTTOM, TUS_NORMAL));
    // One for each value from 0 to 10; ticks on both sides make it 22.
    EXPECT_EQ(ticks, 11);
    t->TickMarks = tmBoth;
    EXPECT_EQ(themed(), expected(TKP_TRACK, TKP_THUMB, TUS_NORMAL));
    EXPECT_EQ(ticks, 22);
    t->TickMarks = tmTopLeft;
    EXPECT_EQ(themed(), expected(TKP_TRACK, TKP_THUMBTOP, TUS_NORMAL));
    t->TickMarks = tmBottomRight;
    t->SetFocus();
    EXPECT_EQ(themed(), expected(TKP_TRACK, TKP_THUMBBOTTOM, TUS_FOCUSED));
    const TRect r = t->ThumbRect();
    uitest::MouseDown(t, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    // Painted while the mouse button is down. The control has the focus too, so pressed comes
    // before focused.
    EXPECT_EQ(themed(), expected(TKP_TRACK, TKP_THUMBBOTTOM, TUS_PRESSED));
    uitest::MouseUp(t, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    t->SetEnabled(false);
    EXPECT_EQ(themed(), expected(TKP_TRACK, TKP_THUMBBOTTOM, TUS_DISABLED));
    t->SetEnabled(true);
    t->SetOrientation(trVertical);
    EXPECT_EQ(themed(), expected(TKP_TRACKVERT, TKP_THUMBRIGHT, TUS_NORMAL));  // disabling took the focus
}

// ---- scrolling// ---- scrolling
// ----------------------------------------------------------------------------------------------

class TLoggedScrollBox : public TScrollingWinControl {
public:
    using TScrollingWinControl::TScrollingWinControl;
    std::vector<std::pair<int, int>> Scrolls;  // (code, pos) of WM_VSCROLL
    // Notes the message before handing it on, so the list is in order of arrival. The position
    // travels in the high 16 bits and is read as signed, which keeps a negative one negative.
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_VSCROLL)
            Scrolls.push_back({LoWord(m.WParam), static_cast<std::int16_t>(HiWord(m.WParam))});
        TScrollingWinControl::WndProc(m);
    }
};

TEST_F(SmallControlsTest, AScrollBoxRangeFollowsItsChildrenAndThumbTracking) {
    auto* box = Add<TLoggedScrollBox>(10, 10, 120, 100);
    std::vector<TControl*> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(Add<TLogControl>(0, 0, 80, 30));
    for (int i = 0; i < 10; ++i) {
        // The rows begin on the form and move into the box, so the range has to follow a change of
        // parent as well as of bounds.
        rows[i]->SetParent(box);
        rows[i]->SetBounds(0, 30 * i, 80, 30);
    }
    TControlScrollBar& bar = box->VertScrollBar();
    // Ten rows of 30 pixels.
    EXPECT_EQ(bar.Range(), 300);
    EXPECT_TRUE(bar.IsScrollBarVisible());
    EXPECT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
    // The bar takes its width from the client area: 103 of the 120 pixels are left, which still
    // holds the 80-pixel rows, so no horizontal bar appears.
    EXPECT_EQ(box->ClientWidth(), 120 - GetSystemMetrics(SM_CXVSCROLL));
    TScrollInfo info;
    box->WindowScrollBars().GetScrollInfo(SB_VERT, info);
    // nMax is the last position and counts as part of the range, hence 299 for a range of 300.
    EXPECT_EQ(info.nMax, 299);
    EXPECT_EQ(info.nPage, 100u);

    // Thumb tracking moves only with Tracking; the final position always does.
    SendMessage(box, WM_VSCROLL, SB_THUMBTRACK | (60 << 16));
    // The position to go to is in the high word of the message; without Tracking it is ignored
    // until the thumb is let go.
    EXPECT_EQ(bar.Position(), 0);
    bar.Tracking = true;
    SendMessage(box, WM_VSCROLL, SB_THUMBTRACK | (60 << 16));
    EXPECT_EQ(bar.Position(), 60);
    // Scrolling moves the children themselves: at position 60 the row at 0 stands at -60 and the
    // one at 90 at 30.
    EXPECT_EQ(rows[0]->Top(), -60);
    EXPECT_EQ(rows[3]->Top(), 30);
    EXPECT_EQ(bar.Range(), 300);  // scrolling does not change the range
    SendMessage(box, WM_VSCROLL, SB_THUMBPOSITION | (500 << 16));
    // 500 is cut to 300 - 100 = 200.
    EXPECT_EQ(bar.Position(), 200);  // at most the range less the page
    SendMessage(box, WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(bar.Position(), 100);
    SendMessage(box, WM_VSCROLL, SB_LINEUP);
    // A line is 8 pixels here, so 100 becomes 92.
    EXPECT_EQ(bar.Position(), 92);
    EXPECT_EQ(box->WindowScrollBars().GetScrollPos(SB_VERT), 92);

    // Dragging the window scroll bar's thumb sends SB_THUMBTRACK with the position, then
    // SB_THUMBPOSITION and SB_ENDSCROLL.
    SendMessage(box, WM_VSCROLL, SB_TOP);
    // Drops the messages sent so far, SB_TOP included, so the list holds only what the drag sends.
    box->Scrolls.clear();
    const TRect thumb = box->WindowScrollBars().ThumbRect(SB_VERT);
    ASSERT_FALSE(thumb.IsEmpty());
    const int x = thumb.Left + 3, y = thumb.Top + 3;
    uitest::MouseDown(box, x, y);
    // How far the thumb can travel: the bar's height less the two arrow buttons and the thumb
    // itself. Moving by this much covers positions 0 to 200.
    const int track = box->ClientHeight() - 2 * GetSystemMetrics(SM_CXVSCROLL) - thumb.Height();
    uitest::MouseMove(box, x, y + track / 2, Qt::LeftButton);
    uitest::MouseMove(box, x, y + track * 2, Qt::LeftButton);
    uitest::MouseUp(box, x, y + track * 2);
    // Stops on a different count, as the lines below index up to 3.
    ASSERT_EQ(box->Scrolls.size(), 4u);
    EXPECT_EQ(box->Scrolls[0].first, SB_THUMBTRACK);
    // Half the travel is half of 200; the tolerance covers rounding to whole pixels.
    EXPECT_NEAR(box->Scrolls[0].second, 100, 1);
    // Dragged past the end of the track, the position stays at the highest one.
    EXPECT_EQ(box->Scrolls[1], (std::pair<int, int>{SB_THUMBTRACK, 200}));
    EXPECT_EQ(box->Scrolls[2], (std::pair<int, int>{SB_THUMBPOSITION, 200}));
    EXPECT_EQ(box->Scrolls[3].first, SB_ENDSCROLL);
    EXPECT_EQ(bar.Position(), 200);
    // The drag has to give the mouse back, or later clicks would still go to the box.
    EXPECT_EQ(GetCapture(), nullptr);
    // The arrow below the track scrolls one line.
    box->Scrolls.clear();
    SendMessage(box, WM_VSCROLL, SB_TOP);
    // Three pixels above the lower end of the bar, inside its down arrow.
    uitest::MouseDown(box, x, box->ClientHeight() - 3);
    uitest::MouseUp(box, x, box->ClientHeight() - 3);
    EXPECT_EQ(bar.Position(), bar.Increment);
}

TEST_F(SmallControlsTest, ScrollInViewKeepsTheMarginAndAHiddenBarScrollsNothing) {
    auto* box = Add<TScrollingWinControl>(10, 10, 120, 100);
    std::vector<TControl*> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(new TLogControl(box));
        rows.back()->SetParent(box);
        rows.back()->SetBounds(0, 30 * i, 80, 30);
    }
    box->VertScrollBar().Margin = 5;
    box->ScrollInView(rows[5]);  // 150..180 in a 100-pixel view
    // Scrolls only as far as needed: the row's bottom at 180 plus the margin of 5 has to meet the
    // lower edge of the view.
    EXPECT_EQ(box->VertScrollBar().Position(), 185 - 100);
    box->ScrollInView(rows[1]);
    // Going up, the row's top at 30 less the margin of 5 meets the upper edge.
    EXPECT_EQ(box->VertScrollBar().Position(), 25);
    // Fewer rows than the view: no bar, position back to 0.
    for (int i = 9; i >= 3; --i) delete rows[i];
    // Three rows take 90 of the 100 pixels. The box was scrolled to 25, so the remaining rows must
    // also move back to their places.
    EXPECT_FALSE(box->VertScrollBar().IsScrollBarVisible());
    EXPECT_EQ(box->VertScrollBar().Position(), 0);
    EXPECT_EQ(rows[0]->Top(), 0);
    EXPECT_EQ(box->ClientWidth(), 120);
}

TEST_F(SmallControlsTest, WindowScrollBarsFollowTheirInfo) {
    auto* box = Add<TScrollingWinControl>(10, 10, 120, 100);
    TWindowScrollBars& bars = box->WindowScrollBars();
    // Keeps the box from setting the bars for its children, so they show only what the test gives
    // them.
    box->AutoScroll = false;
    // With a page, the highest position is max - page + 1: 99 - 10 + 1 = 90, so 95 is cut to 90. A
    // page of 0 allows the maximum itself. A page that covers the range hides the bar and puts the
    // position at the minimum; SIF_DISABLENOSCROLL keeps the bar in view all the same.
    struct Case {
        int min, max;
        unsigned page;
        int pos;
        std::uint32_t extra;
        bool shown;
        int clampedPos;
    } cases[] = {
        {0, 99, 10, 50, 0, true, 50},   {0, 99, 10, 95, 0, true, 90},
        {0, 99, 100, 5, 0, false, 0},   {0, 99, 0, 99, 0, true, 99},
        {5, 5, 0, 0, 0, false, 5},      {0, 9, 20, 3, SIF_DISABLENOSCROLL, true, 0},
        {0, 127, 1, 127, 0, true, 127},
    };
    for (const Case& c : cases) {
        TScrollInfo info;
        info.fMask = SIF_ALL | c.extra;
        info.nMin = c.min;
        info.nMax = c.max;
        info.nPage = c.page;
        info.nPos = c.pos;
        EXPECT_EQ(bars.SetScrollInfo(SB_HORZ, info, true), c.clampedPos)
            << c.max << " " << c.page << " " << c.pos;
        EXPECT_EQ(bars.Visible(SB_HORZ), c.shown);
        // A horizontal bar takes height: 100 less 17 leaves 83 when it shows.
        EXPECT_EQ(box->ClientHeight(), c.shown ? 100 - GetSystemMetrics(SM_CYHSCROLL) : 100);
    }
    // Painted under the client area: the arrows' face.
    box->Update();
    form->Update();
    // The last case left the bar shown. This point is about halfway down the 17-pixel bar, in its
    // left arrow.
    EXPECT_EQ(box->SurfacePixel(3, box->ClientHeight() + 8), ColorToRGB(clBtnFace));
}

// ---- panel and image
// ----------------------------------------------------------------------------------------

// A child window shows only its own shape (the whole rectangle without one) and only inside its
// parent's client area, wherever it is moved: a shaped window (the grid's drop arrows) moved about
// keeps its shape, and one partly outside the client area is cut there.
TEST_F(SmallControlsTest, AChildWindowShowsItsShapeInsideItsParentsClientAreaWhereverItMoves) {
    auto* panel = Add<TPanel>(10, 10, 60, 40);
    // Makes sure the window exists, as the loop reads the mask from its widget.
    panel->HandleNeeded();
    const int right = form->ClientWidth();
    const QRegion triangle(QPolygon({QPoint(0, 0), QPoint(59, 0), QPoint(0, 39)}));
    // An empty region is Qt's word for no mask, so the whole widget shows. A panel wholly outside
    // therefore cannot use one and gets a single pixel at (-1, -1), off the widget. At right - 20
    // only the first 20 of its 60 columns lie inside the client area.
    struct Case {
        const char* what;
        bool shaped;
        int left;
        QRegion mask;
    } cases[] = {
        {"plain, inside", false, 10, QRegion()},
        {"plain, cut at the right", false, right - 20, QRegion(0, 0, 20, 40)},
        {"plain, wholly outside", false, right + 5, QRegion(-1, -1, 1, 1)},
        {"shaped, inside", true, 10, triangle},
        {"shaped, moved inside", true, 30, triangle},
        {"shaped, cut at the right", true, right - 20, triangle.intersected(QRegion(0, 0, 20, 40))},
        {"shaped, back inside", true, 10, triangle},
    };
    // One panel goes through all the cases, so the last one shows that the full triangle comes
    // back after being cut: the mask is worked out from the shape and not from the previous mask.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->SetWindowShape(c.shaped ? triangle : QRegion());
        panel->SetBounds(c.left, 10, 60, 40);
        EXPECT_EQ(panel->Widget()->mask(), c.mask);
    }
}

TEST_F(SmallControlsTest, PanelBevelsShrinkTheAlignedAreaAndImagesDrawTheirPicture) {
    auto* panel = Add<TPanel>(10, 10, 100, 60);
    panel->BevelInner = bvLowered;
    panel->BevelWidth = 2;
    auto* inside = new TLogControl(panel);
    inside->SetParent(panel);
    inside->SetAlign(alClient);
    // Two bevels of 2 pixels, the inner one set here and the outer one the panel has already, take
    // 4 from each side of 100x60.
    EXPECT_EQ(inside->BoundsRect(), Rect(4, 4, 96, 56));
    panel->Update();
    EXPECT_EQ(panel->SurfacePixel(0, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(panel->SurfacePixel(99, 59), ColorToRGB(clBtnShadow));

    auto* image = Add<TImage>(150, 10, 20, 20);
    image->Picture().Bitmap().SetSize(4, 4);
    image->Picture().Bitmap().Canvas().Brush.SetColor(clBlue);
    image->Picture().Bitmap().Canvas().FillRect(Rect(0, 0, 4, 4));
    image->Center = true;
    image->PictureChanged();
    // A 4x4 picture centred in 20x20 starts at (20 - 4) / 2 = 8, so pixel 8 is blue and pixel 7 is
    // not.
    EXPECT_EQ(Pixel(150 + 8, 10 + 8), ColorToRGB(clBlue));
    EXPECT_NE(Pixel(150 + 7, 10 + 7), ColorToRGB(clBlue));
    image->AutoSize = true;
    // AutoSize is a plain field; the new size is taken over in this call.
    image->PictureChanged();
    EXPECT_EQ(image->Width(), 4);
}

TEST_F(SmallControlsTest, ImagesShowGraphicsOfEveryClassAndRepaintOnChange) {
    auto* image = Add<TImage>(150, 10, 20, 20);
    // A PNG image whose left half is see-through: the form's colour stays there.
    QImage half(4, 4, QImage::Format_ARGB32);
    // Starts fully transparent, then columns 2 and 3 are made red.
    half.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x) half.setPixel(x, y, qRgb(255, 0, 0));
    TPngImage png;
    png.SetImage(half);
    // Read before there is a picture, to have the form's own colour for the see-through parts.
    const TColor background = Pixel(150 + 1, 10 + 1);
    image->Picture().SetGraphic(&png);  // no PictureChanged: the picture's change repaints
    EXPECT_EQ(Pixel(150 + 1, 10 + 1), background);
    EXPECT_EQ(Pixel(150 + 3, 10 + 3), ColorToRGB(clRed));
    EXPECT_EQ(Pixel(150 + 4, 10 + 1), background);  // drawn at its own size
    image->Stretch = true;
    image->PictureChanged();
    // Stretched from 4 to 20 pixels, each column becomes 5 wide: the clear half covers 0 to 9 and
    // the red half 10 to 19.
    EXPECT_EQ(Pixel(150 + 15, 10 + 15), ColorToRGB(clRed));
    EXPECT_EQ(Pixel(150 + 4, 10 + 15), background);
    // An icon, and AutoSize following the graphic's size.
    QImage blue(6, 3, QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 255));
    TIcon icon;
    rtl::TMemoryStream stream = imagebytes::StreamOf(imagebytes::Encode(blue, "ICO"));
    icon.LoadFromStream(&stream);
    image->Stretch = false;
    image->AutoSize = true;
    image->Picture().SetGraphic(&icon);
    // The 6x3 size arrives with SetGraphic alone, again without a call to PictureChanged.
    EXPECT_EQ(image->Width(), 6);
    EXPECT_EQ(image->Height(), 3);
    // The icon's last pixel, so all of it is drawn.
    EXPECT_EQ(Pixel(150 + 5, 10 + 2), ColorToRGB(clBlue));
    image->Picture().SetGraphic(nullptr);
    // Taking the graphic away also repaints, and the form shows where the icon was.
    EXPECT_EQ(Pixel(150 + 5, 10 + 2), background);
}

}  // namespace
