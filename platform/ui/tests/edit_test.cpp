/*
 * Drives an edit control with simulated keys, mouse events, window messages and clipboard text,
 * then checks its text, selection, caret, scrolling and drawn pixels. The fixture puts one focused
 * probe edit on a form; the focus matters because key presses name no control. The probe can
 * swallow messages before the inherited code sees them, and it counts changes beside the fixture's
 * own OnChange counter, so both routes can be compared. Pixel positions are asked from the edit by
 * message and checked against widths measured with the same font. Caret tests move a fake clock
 * instead of waiting.
 */
#include "harness.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/edit.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <set>

using namespace ui;

namespace {

// An edit whose WM_CHAR or key-press can be dropped by the test.
class TProbeEdit : public TEdit {
public:
    using TEdit::TEdit;
    bool DropChar = false;
    std::set<std::uint32_t> Dropped;  // messages a descendant swallows in its WndProc
    int Changes = 0;

protected:
    void WndProc(TMessage& m) override {
        // A swallowed message returns here with m untouched, so neither the inherited handling nor
        // its effects take place.
        if (Dropped.count(m.Msg)) return;
        TEdit::WndProc(m);
    }
    void WMChar(TMessage& m) override {
        if (DropChar) return;  // not calling the inherited handler stops the typing
        TEdit::WMChar(m);
    }
    void Change() override {
        // Counted in the virtual method, apart from the event, so a test can see that the override
        // and OnChange run equally often.
        ++Changes;
        TEdit::Change();
    }
};

class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm());
        edit = new TProbeEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 120, 24);
        edit->OnChange = [this](TControl*) { ++onChange; };
        edit->SetFocus();
        // Both counters are cleared last, so nothing done while building the edit is counted in a
        // test.
        onChange = 0;
        edit->Changes = 0;
    }
    void Type(const QString& s) {
        // The key code is worked out from the upper-case letter: 'c' gives Key_A + 2, which is
        // Key_C. The event text keeps the character as written, and that is what gets inserted.
        for (QChar c : s)
            uitest::PressKey(Qt::Key_A + (c.toUpper().unicode() - 'A'), Qt::NoModifier, QString(c));
    }
    TPoint PosFromChar(int i) {
        // The message returns both coordinates packed into one value, x in the low word and y in
        // the high word.
        const LRESULT r = edit->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(i));
        return {XFromLParam(r), YFromLParam(r)};
    }
    TRect Rect() {
        TRect r;
        // EM_GETRECT has no useful return value; it fills the rectangle that lParam points to.
        edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    int Width(const QString& s) {
        TMeasuringCanvas c;
        // The edit's own font is needed here, or the widths could not be compared with its
        // character positions.
        c.Font.Assign(edit->Font());
        return c.TextWidth(s);
    }
    std::unique_ptr<TForm> form;
    TProbeEdit* edit = nullptr;
    int onChange = 0;
};

TEST_F(EditTest, KeySequenceMovesSelectsAndUndoesWithOneChangePerTextChange) {
    // The steps share one edit and each starts from the state the last one left, so their order
    // matters. Changes is the running total, not the count for that step.
    struct Step {
        const char* Label;
        std::function<void()> Do;
        const char* Text;
        int SelStart, SelLength, Changes;
    };
    auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier, QString text = QString()) {
        // Captures by copy, because the arguments are gone by the time the step runs.
        return [=] { uitest::PressKey(k, mods, text); };
    };
    // Typing x over the selected "abc" counts as one change, not a delete and an insert, so the
    // total goes from 3 to 4. Moves and a Backspace at 0 add nothing. The first Ctrl+Z brings back
    // "abc" with its selection; the second undoes that undo and returns to "x" with the caret at
    // 0, where it stood before. Each undo counts as a change.
    const Step steps[] = {
        {"abc", [&] { Type("abc"); }, "abc", 3, 0, 3},
        {"Home", key(Qt::Key_Home), "abc", 0, 0, 3},
        {"Shift+End", key(Qt::Key_End, Qt::ShiftModifier), "abc", 0, 3, 3},
        {"x over the selection", [&] { Type("x"); }, "x", 1, 0, 4},
        {"Ctrl+Left", key(Qt::Key_Left, Qt::ControlModifier), "x", 0, 0, 4},
        {"Ctrl+Right", key(Qt::Key_Right, Qt::ControlModifier), "x", 1, 0, 4},
        {"Home", key(Qt::Key_Home), "x", 0, 0, 4},
        {"Backspace at 0", key(Qt::Key_Backspace, Qt::NoModifier, "\b"), "x", 0, 0, 4},
        {"Ctrl+Z", key(Qt::Key_Z, Qt::ControlModifier, QString(QChar(26))), "abc", 0, 3, 5},
        {"Ctrl+Z again", key(Qt::Key_Z, Qt::ControlModifier, QString(QChar(26))), "x", 0, 0, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Label);
        s.Do();
        EXPECT_EQ(edit->Text(), QString(s.Text));
        EXPECT_EQ(edit->SelStart(), s.SelStart);
        EXPECT_EQ(edit->SelLength(), s.SelLength);
        EXPECT_EQ(onChange, s.Changes);
        EXPECT_EQ(edit->Changes, s.Changes);
    }
    EXPECT_TRUE(edit->Modified());
}

TEST_F(EditTest, WordMovesAndShiftExtendFromTheAnchor) {
    edit->SetText("one two  three");
    uitest::PressKey(Qt::Key_Right, Qt::ControlModifier);
    // The words start at 0, 4 and 9, since two spaces follow "two". Ctrl+Right goes to the start
    // of the next word, so the first press lands on 4.
    EXPECT_EQ(edit->SelStart(), 4);
    uitest::PressKey(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->SelStart(), 4);
    // The caret went from 4 to 9, taking both spaces along: 9 - 4 = 5.
    EXPECT_EQ(edit->SelLength(), 5);
    uitest::PressKey(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    uitest::PressKey(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    // The anchor stays at 4: the caret is now left of it.
    EXPECT_EQ(edit->SelStart(), 0);
    // The two moves left took the caret from 9 to 4 and on to 0, so the selection now runs from 0
    // up to the anchor at 4.
    EXPECT_EQ(edit->SelLength(), 4);
    uitest::PressKey(Qt::Key_End, Qt::ControlModifier);
    uitest::PressKey(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(edit->SelStart(), 9);
}

TEST_F(EditTest, DroppingTheCharacterMessageOrKeyInsertsNothing) {
    edit->DropChar = true;
    Type("ab");
    EXPECT_EQ(edit->Text(), "");
    edit->DropChar = false;
    edit->OnKeyPress = [](TControl*, char16_t& k) {
        // Setting the key to 0 in the event drops that character, so "qaq" leaves "a" and one
        // change.
        if (k == u'q') k = 0;
    };
    Type("qaq");
    EXPECT_EQ(edit->Text(), "a");
    EXPECT_EQ(onChange, 1);
}

TEST_F(EditTest, DroppedKeyMouseAndEditMessagesDoNothing) {
    edit->SetText("abcdef");
    edit->SetSel(3, 3);
    // Filled only after the text and caret are in place, so the checks start from a known caret at
    // 3. EM_POSFROMCHAR is not in the set and still answers below.
    edit->Dropped = {WM_KEYDOWN, WM_LBUTTONDOWN, EM_SETSEL, WM_PASTE};
    uitest::PressKey(Qt::Key_Home);
    const LRESULT at = edit->Perform(EM_POSFROMCHAR, 1);
    uitest::MouseDown(edit, XFromLParam(at), 5);
    uitest::MouseUp(edit, XFromLParam(at), 5);
    edit->Perform(EM_SETSEL, 0, 6);
    Clipboard().SetAsText("zz");
    // The key carries character 22, and WM_CHAR is not swallowed here, so this also checks that
    // the control character is not inserted as text.
    uitest::PressKey(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(edit->Text(), "abcdef");
    // With the set empty the same Home key works, which shows that the swallowing was what held
    // the caret at 3.
    edit->Dropped.clear();
    uitest::PressKey(Qt::Key_Home);
    EXPECT_EQ(edit->SelStart(), 0);
}

TEST_F(EditTest, ProgramChangesSendChangeAndResetModifiedAndUndo) {
    Type("ab");
    EXPECT_TRUE(edit->Modified());
    EXPECT_TRUE(edit->CanUndo());
    onChange = 0;
    edit->SetText("hello");
    // Setting the text from code raises one change like typing does, but it also clears the
    // modified flag and the undo state and puts the caret at 0.
    EXPECT_EQ(onChange, 1);
    EXPECT_FALSE(edit->Modified());
    EXPECT_FALSE(edit->CanUndo());
    EXPECT_EQ(edit->SelStart(), 0);
    edit->SetText("hello");  // unchanged: nothing
    EXPECT_EQ(onChange, 1);
    // The arguments are start and end, not start and length: 1 to 3 covers "el". Replacing a
    // selection marks the edit as modified, unlike SetText.
    edit->SetSel(1, 3);
    edit->SetSelText("EL");
    EXPECT_EQ(edit->Text(), "hELlo");
    EXPECT_EQ(onChange, 2);
    EXPECT_EQ(edit->Perform(EM_GETMODIFY), 1);
    edit->Perform(EM_SETMODIFY, 0);
    EXPECT_FALSE(edit->Modified());
}

TEST_F(EditTest, SelectionMessagesClampPositions) {
    edit->SetText("abcdef");
    // The end is cut to the text length, so 4 to 100 becomes 4 to 6.
    edit->Perform(EM_SETSEL, 4, 100);
    std::uint32_t s = 0, e = 0;
    edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(s, 4u);
    EXPECT_EQ(e, 6u);
    // An end of -1 stands for the end of the text, so this selects everything.
    edit->Perform(EM_SETSEL, 0, -1);
    EXPECT_EQ(edit->SelLength(), 6);
    // A start of -1 removes the selection, whatever the end is.
    edit->Perform(EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(edit->SelLength(), 0);
    edit->Perform(EM_SETSEL, 5, 2);  // backwards: caret at 2
    EXPECT_EQ(edit->SelStart(), 2);
    EXPECT_EQ(edit->SelLength(), 3);
    EXPECT_EQ(edit->CaretIndex(), 2);
    // An index past the end gives the position after the last character. In the other direction,
    // points far left or right of the text give 0 and 6.
    EXPECT_EQ(PosFromChar(500).X, PosFromChar(6).X);
    // The character index is in the low word of the result.
    EXPECT_EQ(LoWord(edit->Perform(EM_CHARFROMPOS, 0, MakeLParam(-500, 3))), 0);
    EXPECT_EQ(LoWord(edit->Perform(EM_CHARFROMPOS, 0, MakeLParam(5000, 3))), 6);
}

TEST_F(EditTest, CharFromPosAndPosFromCharAgreeWithTextWidth) {
    edit->SetText("Wide words here");
    const TRect r = Rect();
    // The text has 15 characters; index 15 is included because it is the caret position after the
    // last one.
    for (int i = 0; i <= 15; ++i) {
        SCOPED_TRACE(i);
        const int x = r.Left + Width(edit->Text().left(i));
        EXPECT_EQ(PosFromChar(i).X, x);
        EXPECT_EQ(PosFromChar(i).Y, r.Top);
        EXPECT_EQ(LoWord(edit->Perform(EM_CHARFROMPOS, 0, MakeLParam(x, r.Top + 2))), i);
    }
    // A point left of a character's middle gives that character; right of it, the next.
    const int w = Width("W");
    // The offsets of -1 and +2 keep clear of the exact middle, as w / 2 is rounded down.
    EXPECT_EQ(LoWord(edit->Perform(EM_CHARFROMPOS, 0, MakeLParam(r.Left + w / 2 - 1, 2))), 0);
    EXPECT_EQ(LoWord(edit->Perform(EM_CHARFROMPOS, 0, MakeLParam(r.Left + w / 2 + 2, 2))), 1);
}

TEST_F(EditTest, SetRectNPMovesTheTextByPixels) {
    edit->SetText("abc");
    const TPoint before = PosFromChar(1);
    TRect r = Rect();
    r.Left += 7;
    r.Top += 3;
    edit->Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    const TPoint after = PosFromChar(1);
    EXPECT_EQ(after.X - before.X, 7);
    EXPECT_EQ(after.Y - before.Y, 3);
    // The text is drawn there too: the first dark pixel column of "abc" moves by 7.
    auto firstInk = [&] {
        // Columns are scanned from the left, so the first pixel that differs from the window
        // colour gives the smallest x. The repaint comes first so the surface shows the current
        // rectangle. A blank surface gives -1.
        edit->Repaint();
        for (int x = 0; x < edit->ClientWidth(); ++x)
            for (int y = 0; y < edit->ClientHeight(); ++y)
                if (ColorToRGB(edit->SurfacePixel(x, y)) != ColorToRGB(clWindow)) return x;
        return -1;
    };
    // Neither a highlighted selection nor the caret may count as ink, or the first dark column
    // would not belong to the text.
    edit->SetHideSelection(true);
    form->SetFocus();  // no caret in the picture
    const int inkAfter = firstInk();
    edit->Perform(EM_SETRECTNP, 0, 0);  // back to the default rectangle
    const int inkBefore = firstInk();
    EXPECT_EQ(inkAfter - inkBefore, 7);
}

TEST_F(EditTest, LongTypingScrollsSoTheCaretStaysInside) {
    edit->SetBounds(10, 10, 60, 24);
    // Only the event text decides what is inserted; the key code stays Key_M for both letters. The
    // text is far wider than the 60-pixel edit.
    for (int i = 0; i < 100; ++i) uitest::PressKey(Qt::Key_M, Qt::NoModifier, i % 2 ? "m" : "i");
    ASSERT_EQ(edit->Text().size(), 100);
    const TRect r = Rect();
    const int x = PosFromChar(100).X;
    EXPECT_GE(x, r.Left);
    // Right is outside the rectangle, so the caret after the last character must lie strictly
    // below it.
    EXPECT_LT(x, r.Right);
    EXPECT_GT(edit->ScrollX(), 0);
    uitest::PressKey(Qt::Key_Home);
    EXPECT_EQ(edit->ScrollX(), 0);
    EXPECT_EQ(PosFromChar(0).X, r.Left);
}

TEST_F(EditTest, AlignmentPlacesTheText) {
    edit->SetText("ab");
    const TRect r = Rect();
    const int w = Width("ab");
    edit->SetAlignment(taRightJustify);
    // One pixel column is kept free at the right, so the caret after the last character still fits
    // inside.
    EXPECT_EQ(PosFromChar(2).X, r.Right - 1);
    edit->SetAlignment(taCenter);
    // Centring leaves out the same column: a width of 100 and a text of 20 would give (100 - 1 -
    // 20) / 2 = 39.
    EXPECT_EQ(PosFromChar(0).X, r.Left + (r.Width() - 1 - w) / 2);
}

TEST_F(EditTest, MouseClickDragAndDoubleClickSelect) {
    edit->SetText("alpha beta gamma");
    const TRect r = Rect();
    auto xOf = [&](int i) { return PosFromChar(i).X; };
    uitest::MouseDown(edit, xOf(2), r.Top + 3);
    // The press at 2 sets the anchor and the move with the button held takes the caret to 8, so 6
    // characters are selected.
    uitest::MouseMove(edit, xOf(8), r.Top + 3, Qt::LeftButton);
    uitest::MouseUp(edit, xOf(8), r.Top + 3);
    EXPECT_EQ(edit->SelStart(), 2);
    EXPECT_EQ(edit->SelLength(), 6);
    // One pixel past position 7 is inside "beta", which runs from 6 to 10; the double click takes
    // the whole word without the space.
    uitest::DoubleClick(edit, xOf(7) + 1, r.Top + 3);
    EXPECT_EQ(edit->SelText(), "beta");
    // Shift+click extends from the anchor.
    uitest::MouseDown(edit, xOf(0), r.Top + 3);
    uitest::MouseUp(edit, xOf(0), r.Top + 3);
    uitest::MouseDown(edit, xOf(5), r.Top + 3, Qt::LeftButton, Qt::ShiftModifier);
    uitest::MouseUp(edit, xOf(5), r.Top + 3, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(edit->SelText(), "alpha");
}

TEST_F(EditTest, ClickFocusesWithoutAutoSelectTabDoesAutoSelect) {
    auto* other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 50, 120, 24);
    other->SetText("abc");
    const LRESULT at = other->Perform(EM_POSFROMCHAR, 1);
    uitest::MouseDown(other, XFromLParam(at), 5);
    uitest::MouseUp(other, XFromLParam(at), 5);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(other->SelLength(), 0);
    // The click puts the caret where it hit instead of selecting the whole text.
    EXPECT_EQ(other->SelStart(), 1);
    edit->SetFocus();
    edit->SetText("xyz");
    // The focus has to leave edit and come back, because the automatic selection happens on
    // gaining it.
    other->SetFocus();
    edit->SetFocus();
    EXPECT_EQ(edit->SelLength(), 3);
    other->SetAutoSelect(false);
    // Cleared before the focus arrives, so a length of 0 afterwards shows that focusing selected
    // nothing.
    other->SetSel(0, 0);
    other->SetFocus();
    EXPECT_EQ(other->SelLength(), 0);
}

TEST_F(EditTest, ClipboardRoundTripsAndLimits) {
    Clipboard().SetAsText("from outside");
    EXPECT_TRUE(Clipboard().HasText());
    EXPECT_EQ(Clipboard().AsText(), "from outside");
    edit->SetText("copy me");
    edit->SetSel(0, 4);
    uitest::PressKey(Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
    EXPECT_EQ(Clipboard().AsText(), "copy");
    // The copy left the selection in place, so the cut takes the same four characters and leaves "
    // me".
    uitest::PressKey(Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    EXPECT_EQ(edit->Text(), " me");
    uitest::PressKey(Qt::Key_End);
    uitest::PressKey(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(edit->Text(), " mecopy");
    // Shift+Insert pastes, Ctrl+Insert copies, Shift+Delete cuts.
    edit->SetSel(0, 3);
    uitest::PressKey(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().AsText(), " me");
    uitest::PressKey(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(edit->Text(), "copy");
    // The cut left the caret at 0, so the paste puts " me" back in front of "copy".
    uitest::PressKey(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit->Text(), " mecopy");

    // MaxLength keeps what fits; a single-line edit pastes up to the first line break.
    edit->SetText("");
    edit->SetMaxLength(5);
    Clipboard().SetAsText("12345678");
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), "12345");
    Type("z");
    EXPECT_EQ(edit->Text(), "12345");
    // 0 lifts the limit. With 5 still in force, "first" would fit exactly and the test could not
    // tell a cut at the line break from a cut at the limit.
    edit->SetMaxLength(0);
    edit->SetText("");
    Clipboard().SetAsText("first\r\nsecond");
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), "first");

    // A password edit shows its character and copies nothing.
    edit->SetPasswordChar(u'*');
    edit->SetText("secret");
    // A known text on the clipboard shows that neither the copy nor the cut wrote to it. The
    // refused cut must not delete the text either.
    Clipboard().SetAsText("kept");
    edit->SelectAll();
    edit->CopyToClipboard();
    edit->CutToClipboard();
    EXPECT_EQ(Clipboard().AsText(), "kept");
    EXPECT_EQ(edit->Text(), "secret");
    // Positions follow the characters shown, so six letters measure as six asterisks.
    EXPECT_EQ(PosFromChar(6).X - PosFromChar(0).X, Width("******"));
}

TEST_F(EditTest, ReadOnlyRefusesChangesButMovesAndCopies) {
    edit->SetText("fixed");
    // SetText has raised a change itself, so the counter starts over before the refused edits.
    onChange = 0;
    edit->SetReadOnly(true);
    Type("a");
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, "\b");
    edit->SelectAll();
    uitest::PressKey(Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), "fixed");
    EXPECT_EQ(onChange, 0);
    edit->SetSel(1, 3);
    edit->CopyToClipboard();
    EXPECT_EQ(Clipboard().AsText(), "ix");
    uitest::PressKey(Qt::Key_Home);
    EXPECT_EQ(edit->SelStart(), 0);
    // wParam 0 turns read-only off. The caret is at 0 after Home, so the typed letter goes in
    // front.
    edit->Perform(EM_SETREADONLY, 0);
    Type("a");
    EXPECT_EQ(edit->Text(), "afixed");
}

TEST_F(EditTest, CaretBlinksOnTheKernelTimerWhileFocused) {
    EXPECT_TRUE(edit->CaretShown());
    // Each full period flips the caret once: shown, hidden, shown again.
    uitest::FakeClock().Advance(TCustomEdit::CaretBlinkTime);
    EXPECT_FALSE(edit->CaretShown());
    uitest::FakeClock().Advance(TCustomEdit::CaretBlinkTime);
    EXPECT_TRUE(edit->CaretShown());
    // The caret is drawn at its position: an inverted column in the empty edit.
    edit->Repaint();
    const TPoint p = PosFromChar(0);
    // The sample is taken two pixels below the top of the caret column, and the edit is empty, so
    // only the caret can change its colour.
    EXPECT_NE(ColorToRGB(edit->SurfacePixel(p.X, p.Y + 2)), ColorToRGB(clWindow));
    uitest::FakeClock().Advance(TCustomEdit::CaretBlinkTime);
    edit->Repaint();
    EXPECT_EQ(ColorToRGB(edit->SurfacePixel(p.X, p.Y + 2)), ColorToRGB(clWindow));
    // Typing shows it at once and starts the blinking over: it stays a whole period.
    uitest::FakeClock().Advance(TCustomEdit::CaretBlinkTime - 10);
    Type("a");
    EXPECT_TRUE(edit->CaretShown());
    // Nearly two periods have passed since the last flip. Had typing not restarted the period, the
    // caret would have flipped 10 into this step; now it flips only after the last 10 below.
    uitest::FakeClock().Advance(TCustomEdit::CaretBlinkTime - 10);
    EXPECT_TRUE(edit->CaretShown());
    uitest::FakeClock().Advance(10);
    EXPECT_FALSE(edit->CaretShown());
    // Losing the focus stops it.
    form->SetFocus();
    EXPECT_FALSE(edit->CaretShown());
    // An odd number of periods is used: a caret still blinking from hidden would be shown after
    // three flips, while an even number would hide the mistake.
    uitest::FakeClock().Advance(TCustomEdit::CaretBlinkTime * 3);
    EXPECT_FALSE(edit->CaretShown());
}

TEST_F(EditTest, SelectionIsDrawnInTheHighlightColours) {
    edit->SetText("MMMM");
    edit->SetSel(0, 2);
    edit->Repaint();
    // Position 1 lies between the first two letters, both selected, so its column is inside the
    // highlight.
    const TPoint p = PosFromChar(1);
    // One matching pixel in ten rows is enough, because the letters may cover part of the column.
    // After the focus is lost, none of the same pixels may have the highlight colour.
    bool sawHighlight = false;
    for (int y = p.Y; y < p.Y + 10; ++y)
        if (ColorToRGB(edit->SurfacePixel(p.X, y)) == ColorToRGB(clHighlight)) sawHighlight = true;
    EXPECT_TRUE(sawHighlight);
    // Without the focus the selection is hidden.
    form->SetFocus();
    edit->Repaint();
    for (int y = p.Y; y < p.Y + 10; ++y)
        EXPECT_NE(ColorToRGB(edit->SurfacePixel(p.X, y)), ColorToRGB(clHighlight));
}

}  // namespace
