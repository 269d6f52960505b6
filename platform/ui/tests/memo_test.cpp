/*
 * Checks how a multi-line edit wraps, splits, edits and scrolls its text. Tests change the text
 * through setters or simulated keys, then read the layout back with edit-control messages such as
 * EM_GETLINE and EM_LINEINDEX. Expected values come from an independent source where possible: the
 * canvas's own word breaking, measured font heights, or a second memo given the whole text at
 * once. Keys reach the memo because the fixture gives it the focus during setup.
 */
#include "harness.h"

#include "platform/ui/edit.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ui;

namespace {

class MemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(0, 0, 400, 300));
        memo = new TMemo(form.get());
        memo->SetParent(form.get());
        memo->SetBounds(10, 10, 160, 120);
        memo->OnChange = [this](TControl*) { ++changes; };
        memo->SetFocus();
    }
    // Returns laid-out lines, so a wrapped paragraph yields several entries. EM_GETLINE here fills
    // a QString whose address travels in LParam, not a character buffer as in Win32.
    QStringList EditLines() {
        QStringList out;
        const int n = static_cast<int>(memo->Perform(EM_GETLINECOUNT));
        for (int i = 0; i < n; ++i) {
            QString s;
            memo->Perform(EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s));
            out << s;
        }
        return out;
    }
    // The rectangle in which the text is formatted. Tests use it to work out how many lines fit
    // and how far the text can scroll.
    TRect Rect() {
        TRect r;
        memo->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    std::unique_ptr<TForm> form;
    TMemo* memo = nullptr;
    int changes = 0;
};

TEST_F(MemoTest, WordWrapBreaksWhereTheKernelsWordBreakDoes) {
    const QString texts[] = {
        "The quick brown fox jumps over the lazy dog and keeps running far away",
        "Supercalifragilisticexpialidocious is long",             // a word wider than the line is cut
        "a  b   c    d     e      f       g        h         i",  // runs of spaces
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        memo->SetText(text);
        TRect r = Rect();
        // The same 100 pixels are given to DrawText below; the two layouts are comparable only at
        // equal widths.
        r.Right = r.Left + 100;
        memo->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
        TMeasuringCanvas c;
        // Break positions depend on character widths, so the measuring canvas needs the memo's
        // font.
        c.Font.Assign(memo->Font());
        QString laidOut;
        TRect calc{0, 0, 100, 0};
        // Nothing is drawn: DT_CALCRECT measures, and DT_MODIFYSTRING hands back the text with the
        // chosen breaks in it. DT_EDITCONTROL makes an overlong word split as in an edit, and
        // DT_NOPREFIX keeps '&' an ordinary character.
        c.DrawText(text, calc, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT | DT_MODIFYSTRING,
                   &laidOut);
        QStringList mine;
        for (QString line : EditLines()) {
            while (line.endsWith(' ')) line.chop(1);  // the spaces at a wrap stay on the line before
            mine << line;
        }
        EXPECT_EQ(mine.join('\n'), laidOut);
        // Guards against a comparison that passes merely because nothing wrapped.
        EXPECT_GT(mine.size(), 1);
    }
}

TEST_F(MemoTest, EnterStoresCrLfAndLinesSplitAtEveryBreak) {
    for (QChar c : QString("ab"))
        uitest::PressKey(Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier, QString(c));
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    uitest::PressKey(Qt::Key_C, Qt::NoModifier, "c");
    EXPECT_EQ(memo->Text(), "ab\r\nc");
    EXPECT_EQ(memo->Lines().Count(), 2);
    EXPECT_EQ(memo->Lines()[1], "c");
    // Four keys, four changes: Enter counts once although it stores two characters.
    EXPECT_EQ(changes, 4);
    // Backspace after the break removes CR and LF together.
    uitest::PressKey(Qt::Key_Left);
    // Left moved the caret from 5 to 4, the start of the second line, so the break lies directly
    // before it.
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(memo->Text(), "abc");
    // A lone CR or LF breaks a line too.
    memo->SetText("one\rtwo\nthree\r\nfour");
    EXPECT_EQ(memo->Lines().Count(), 4);
    EXPECT_EQ(memo->Lines()[2], "three");
    // Reading through Lines() turns each kind of break into CR LF and also ends the last line with
    // one.
    EXPECT_EQ(memo->Lines().Text(), "one\r\ntwo\r\nthree\r\nfour\r\n");
    EXPECT_EQ(memo->Perform(EM_GETLINECOUNT), 4);
    EXPECT_EQ(memo->Perform(EM_LINEINDEX, 2), 8);
    // The argument is a character index, not a line number: 9 lies inside "three", which is five
    // long.
    EXPECT_EQ(memo->Perform(EM_LINELENGTH, 9), 5);
    // "three" with its CR LF covers 8 to 14, so 15 is the first character of "four".
    EXPECT_EQ(memo->Perform(EM_LINEFROMCHAR, 15), 3);
    // Without WantReturns, Enter is the form's.
    memo->SetWantReturns(false);
    // With everything selected, an Enter that did reach the memo would replace the text and the
    // line count would drop.
    memo->SelectAll();
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(memo->Lines().Count(), 4);
}

TEST_F(MemoTest, TheScrollBarComesWithTheFirstLineThatDoesNotFit) {
    memo->SetScrollBars(ssVertical);
    // Measured instead of fixed, so the test does not depend on the font of the platform it runs
    // on.
    const int lh = [&] {
        TMeasuringCanvas c;
        c.Font.Assign(memo->Font());
        return c.TextMetrics().Height;
    }();
    // Whole lines that fit. The text below is built to have exactly this many, the largest count
    // that needs no bar.
    const int fit = Rect().Height() / lh;
    ASSERT_GT(fit, 1);
    const int widthBefore = memo->ClientWidth();
    QString text = "1";
    for (int i = 2; i <= fit; ++i) text += QString("\r\n%1").arg(i);
    memo->SetText(text);
    EXPECT_FALSE(memo->VScrollShown());
    EXPECT_EQ(memo->ClientWidth(), widthBefore);
    memo->SelStart();
    memo->SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
    // Adds an empty line with index `fit`, one more than there is room for, so the top line has to
    // move from 0 to 1.
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(memo->VScrollShown());
    EXPECT_EQ(memo->ClientWidth(), widthBefore - EditScrollBarSize);
    // The caret's line is scrolled into view.
    EXPECT_EQ(memo->TopLine(), 1);
    // Back to a text that fits: both the bar and the scroll offset must be undone.
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_FALSE(memo->VScrollShown());
    EXPECT_EQ(memo->TopLine(), 0);
}

TEST_F(MemoTest, ArrowsMoveBetweenLinesAndTheWheelScrolls) {
    // Without wrapping, each paragraph is one line, which keeps the offsets below predictable.
    memo->SetWordWrap(false);
    QString text;
    for (int i = 0; i < 40; ++i) text += QString("line %1\r\n").arg(i);
    memo->SetText(text);
    uitest::PressKey(Qt::Key_Right);
    uitest::PressKey(Qt::Key_Down);
    // An index of -1 asks for the line that holds the caret.
    EXPECT_EQ(memo->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 1);
    EXPECT_EQ(memo->SelStart(), 9);  // one character into "line 1"
    uitest::PressKey(Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(memo->TopLine(), 0);
    const int top = memo->TopLine();
    // One notch of 120 away from the user scrolls towards the start, so the top line number falls.
    uitest::Wheel(memo, 20, 20, 120);
    EXPECT_EQ(memo->TopLine(), top - WHEEL_SCROLL_LINES);
    memo->Perform(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(memo->TopLine(), 0);
    // Tab is the form's unless WantTabs.
    memo->SetWantTabs(true);
    uitest::PressKey(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_TRUE(memo->Text().contains('\t'));
    EXPECT_EQ(GetFocus(), memo);
}

}  // namespace

namespace {

// Edits lay out only the paragraphs they touch; the result must equal a layout of the whole text.
TEST_F(MemoTest, EditsLayOutTheSameAsTheWholeText) {
    // The reference memo has the same size as the one under test, since another width would wrap
    // differently. The form owns it.
    auto* fresh = new TMemo(form.get());
    fresh->SetParent(form.get());
    fresh->SetBounds(200, 10, 160, 120);
    // Prefixes each line with its start index, so a stale offset after an edit is caught even when
    // the line texts agree.
    auto linesOf = [](TMemo* m) {
        QStringList out;
        const int n = static_cast<int>(m->Perform(EM_GETLINECOUNT));
        for (int i = 0; i < n; ++i) {
            QString s;
            m->Perform(EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s));
            out << QString("%1:%2").arg(m->Perform(EM_LINEINDEX, static_cast<WPARAM>(i))).arg(s);
        }
        return out;
    };
    memo->SetText(
        "first paragraph with a few words to wrap\r\n\r\nsecond one, also long enough to wrap twice or "
        "more\r\nend");
    struct Edit {
        int From, To;
        const char* Insert;
    };
    // The edits accumulate, so each offset refers to the text left by the rows above. The deletion
    // from 30 to 45 takes the first paragraph's CR LF at 43 and 44 and so joins two paragraphs.
    // The range up to 200 runs past the end and replaces everything with "only this"; 9 is then
    // its end, and 11 is the empty line behind the new break.
    const Edit edits[] = {
        {5, 5, "X"},           {0, 0, "\r\n"},
        {30, 45, ""},          {10, 10, " more words here and there "},
        {3, 3, "\r\nnew\r\n"}, {0, 200, "only this"},
        {9, 9, "\r\n"},        {11, 11, "last line grows and grows and grows"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.Insert);
        memo->SetSel(e.From, e.To);
        memo->SetSelText(e.Insert);
        fresh->SetText(memo->Text());
        EXPECT_EQ(linesOf(memo), linesOf(fresh));
    }
    // Typing and deleting through the keyboard, at the end and across a line break.
    memo->SetSel(static_cast<int>(memo->Text().size()), -1);
    // The same key code is sent for each character; the text argument decides what is inserted.
    for (QChar c : QString("typed words at the end")) uitest::PressKey(Qt::Key_A, Qt::NoModifier, QString(c));
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    uitest::PressKey(Qt::Key_Backspace, Qt::NoModifier, "\b");
    uitest::PressKey(Qt::Key_Home, Qt::ControlModifier);
    // Deletes the first character of the text, an edit in a paragraph far from the one just typed
    // in.
    uitest::PressKey(Qt::Key_Delete);
    fresh->SetText(memo->Text());
    EXPECT_EQ(linesOf(memo), linesOf(fresh));
}

}  // namespace

namespace {

TEST_F(MemoTest, ScrollBarPressesAndHorizontalScrolling) {
    memo->SetScrollBars(ssVertical);
    QString text;
    for (int i = 0; i < 30; ++i) text += QString("row %1\r\n").arg(i);
    memo->SetText(text);
    ASSERT_TRUE(memo->VScrollShown());
    // The client width leaves out the bar, so half a bar width beyond it is the middle of the bar.
    const int x = memo->ClientWidth() + EditScrollBarSize / 2;
    const int h = memo->ClientHeight();
    uitest::MouseDown(memo, x, h - 3);  // the down arrow
    uitest::MouseUp(memo, x, h - 3);
    EXPECT_EQ(memo->TopLine(), 1);
    uitest::MouseDown(memo, x, h - EditScrollBarSize - 4);  // the track below the middle
    uitest::MouseUp(memo, x, h - EditScrollBarSize - 4);
    // A press on the track moves by the number of whole lines in the client area.
    const int page = memo->ClientHeight() / [&] {
        TMeasuringCanvas c;
        c.Font.Assign(memo->Font());
        return c.TextMetrics().Height;
    }();
    EXPECT_EQ(memo->TopLine(), 1 + page);
    uitest::MouseDown(memo, x, 3);  // the up arrow
    uitest::MouseUp(memo, x, 3);
    EXPECT_EQ(memo->TopLine(), page);
    EXPECT_EQ(memo->SelStart(), 0);  // pressing the bar leaves the caret alone
    // The thumb follows: at the top it sits under the up arrow, at the bottom above the down one.
    auto barPixel = [&](int y) {
        // The half that y lies in selects the end to scroll to, so the thumb is expected at the
        // very spot that is read. Update paints the bar before its pixel is taken.
        memo->Perform(WM_VSCROLL, y < h / 2 ? SB_TOP : SB_BOTTOM);
        memo->Update();
        return ColorToRGB(memo->SurfacePixel(x, y));
    };
    EXPECT_EQ(barPixel(EditScrollBarSize + 4), ColorToRGB(clBtnFace));
    EXPECT_EQ(barPixel(h - EditScrollBarSize - 4), ColorToRGB(clBtnFace));
    // The previous call left the memo at the bottom, so the upper spot now shows bare track. It is
    // read directly because barPixel would scroll back to the top first.
    EXPECT_EQ(ColorToRGB(memo->SurfacePixel(x, EditScrollBarSize + 4)), ColorToRGB(clScrollBar));
    memo->Perform(WM_VSCROLL, SB_TOP);

    // Without word wrap a long line scrolls sideways, not past its end.
    memo->SetWordWrap(false);
    memo->SetText(QString(200, 'w'));
    memo->Perform(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_GT(memo->ScrollX(), 0);
    // The position travels in the high word. 30000 is meant to lie far beyond the text, so the
    // result shows the limit.
    memo->Perform(WM_HSCROLL, SB_THUMBPOSITION | (30000u << 16));
    const int widest = [&] {
        TMeasuringCanvas c;
        c.Font.Assign(memo->Font());
        return c.TextWidth(QString(200, 'w'));
    }();
    TRect r;
    memo->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(memo->ScrollX(), widest - r.Width() + 1);
    // SB_TOP has the same value as SB_LEFT, so on the horizontal bar it means the left end.
    memo->Perform(WM_HSCROLL, SB_TOP);
    EXPECT_EQ(memo->ScrollX(), 0);
}

}  // namespace
