// The standard controls: combo box, list boxes, push button, check box, scroll bar, spin button,
// tool tips and the edit's balloon.
#include "harness.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_time_picker.h"
#include "platform/ui/grids.h"
#include "platform/ui/layered.h"
#include "platform/ui/list_box.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/spin_button.h"
#include "platform/ui/theme.h"
#include "platform/ui/tool_tip.h"
#include "platform/ui/trackbar.h"

#include <gtest/gtest.h>
#include <QWidget>
#include <memory>

using namespace ui;
using uitest::TLogControl;

namespace {

// Names only the combo box codes these tests compare. Another code comes out as its decimal
// number, so an unexpected notification stays visible in a failed string comparison instead of
// vanishing.
std::string CodeName(std::uint16_t code) {
    switch (code) {
        case CBN_SELCHANGE: return "SELCHANGE";
        case CBN_EDITCHANGE: return "EDITCHANGE";
        case CBN_DROPDOWN: return "DROPDOWN";
        case CBN_CLOSEUP: return "CLOSEUP";
        default: return std::to_string(code);
    }
}

// Gives each test a form holding one panel, and the panel is the parent of the controls under
// test. Notifications go to the parent as WM_COMMAND, so the panel's log records what the control
// told its program, in order.
class StandardControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(100, 100, 400, 300));
        // A panel that logs the notifications its children send it.
        panel = new TLogControl(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(0, 0, 400, 300);
        panel->SetTabStop(false);
        // Notes() reads the high word of WParam in every logged message as a notification code,
        // which makes sense only for WM_COMMAND. Watching another message here would put stray
        // numbers into the compared strings.
        panel->Watched = {WM_COMMAND};
    }
    void TearDown() override {
        // The form goes first and the flush comes after it, so whatever is still pending runs with
        // the form already gone and does not leak into the next test.
        form.reset();
        uitest::Flush();
    }
    // Constructs the control with the form as its argument but parents it to the panel, so its
    // notifications reach the panel's log. Combo boxes are added with height 0 and work out their
    // own height; a test that needs an exact one sets it afterwards.
    template <class T>
    T* Add(int left, int top, int width, int height) {
        auto* c = new T(form.get());
        c->SetParent(panel);
        c->SetBounds(left, top, width, height);
        return c;
    }
    // The notifications logged since the last call, as "SELCHANGE DROPDOWN ...".
    std::string Notes() {
        // Joins the codes with single spaces in the order they arrived; an empty log gives "".
        // Comparing one string checks the codes, their number and their order together.
        std::string out;
        for (const TMessage& m : panel->Messages) {
            if (!out.empty()) out += ' ';
            out += CodeName(HiWord(m.WParam));
        }
        // Emptying the log makes each call cover only what happened since the one before. A test
        // that checks step by step must therefore call this in every step, or the leftovers show
        // up in a later comparison.
        panel->Messages.clear();
        return out;
    }
    std::unique_ptr<TForm> form;
    TLogControl* panel = nullptr;
};

// Fills the combo without selecting anything, so ItemIndex starts at −1 and the first Down lands
// on item 0. Returns the pointer it was given, so it can wrap Add in one expression.
TComboBox* NewCombo(StandardControlsTest&, TComboBox* c, TComboBoxStyle style, const QStringList& items) {
    c->SetStyle(style);
    for (const QString& s : items) c->Items().Add(s);
    return c;
}

// ---- combo box ----------------------------------------------------------------------------------------

TEST_F(StandardControlsTest, ComboDropDownListKeyTable) {
    auto* combo = NewCombo(*this, Add<TComboBox>(10, 10, 120, 0), csDropDownList, {"Alpha", "Beta", "Gamma"});
    combo->SetFocus();
    // The events are counted next to the logged notifications, so the totals at the end can be
    // held against the notes in the table.
    int changes = 0, selects = 0, drops = 0, closes = 0;
    combo->OnSelect = [&](TControl*) { ++selects; };
    combo->OnChange = [&](TControl*) { ++changes; };
    combo->OnDropDown = [&](TControl*) { ++drops; };
    combo->OnCloseUp = [&](TControl*) { ++closes; };
    // Each row starts from the state the row before it left, so rows cannot be reordered or
    // removed alone. For example, Return expects only CLOSEUP because the Down before it had
    // already selected item 2 in the open list.
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        int index;
        bool dropped;
        const char* notes;
    } steps[] = {
        {Qt::Key_Down, Qt::NoModifier, "", 0, false, "SELCHANGE"},
        {Qt::Key_Down, Qt::NoModifier, "", 1, false, "SELCHANGE"},
        {Qt::Key_End, Qt::NoModifier, "", 2, false, "SELCHANGE"},
        {Qt::Key_Down, Qt::NoModifier, "", 2, false, ""},  // at the end: nothing changes
        {Qt::Key_Home, Qt::NoModifier, "", 0, false, "SELCHANGE"},
        {Qt::Key_B, Qt::NoModifier, "b", 1, false, "SELCHANGE"},
        {Qt::Key_F4, Qt::NoModifier, "", 1, true, "DROPDOWN"},
        {Qt::Key_Down, Qt::NoModifier, "", 2, true, "SELCHANGE"},
        {Qt::Key_Return, Qt::NoModifier, "\r", 2, false, "CLOSEUP"},
        {Qt::Key_Home, Qt::NoModifier, "", 0, false, "SELCHANGE"},
        {Qt::Key_F4, Qt::NoModifier, "", 0, true, "DROPDOWN"},
        {Qt::Key_Down, Qt::NoModifier, "", 1, true, "SELCHANGE"},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0, false,
         "SELCHANGE CLOSEUP"},  // back to the index at dropping
        {Qt::Key_Down, Qt::AltModifier, "", 0, true, "DROPDOWN"},
        {Qt::Key_Up, Qt::AltModifier, "", 0, false, "CLOSEUP"},
    };
    int row = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(row++);
        // The key code and the text it types are separate arguments; keys that type nothing pass
        // an empty string.
        uitest::PressKey(s.key, s.mods, QString::fromLatin1(s.text));
        EXPECT_EQ(combo->ItemIndex(), s.index);
        EXPECT_EQ(combo->DroppedDown(), s.dropped);
        // The list window can be asked for while the list is closed, so its visibility is compared
        // in every row and not just after a drop.
        EXPECT_EQ(combo->ListWindow()->Visible(), s.dropped);
        EXPECT_EQ(Notes(), s.notes);
        // The list never takes the activation or the focus.
        EXPECT_EQ(ActiveForm(), form.get());
        EXPECT_EQ(GetFocus(), combo);
    }
    EXPECT_EQ(combo->Text(), "Alpha");
    // Nine rows carry SELCHANGE: seven plain selections with the list closed or open, one by the
    // typed "b", and the Escape row that puts the old index back. Going back by Escape thus counts
    // as a selection too.
    EXPECT_EQ(selects, 9);
    EXPECT_EQ(changes, 0);  // OnSelect is set, so a selection is not also a change
    EXPECT_EQ(drops, 3);
    EXPECT_EQ(closes, 3);
}

TEST_F(StandardControlsTest, ComboTypedPrefixGrowsWithinASecondAndStartsOverAfter) {
    // The items share prefixes on purpose. From no selection, "b" finds Bar (0), "ba" stays there,
    // and "bay" passes over Bar and Baz to reach Bay (4).
    auto* combo =
        NewCombo(*this, Add<TComboBox>(10, 10, 120, 0), csDropDownList, {"Bar", "Baz", "Bell", "Cat", "Bay"});
    combo->SetFocus();
    uitest::PressKey(Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(combo->ItemIndex(), 0);
    uitest::PressKey(Qt::Key_A, Qt::NoModifier, "a");  // "ba": Bar still matches
    EXPECT_EQ(combo->ItemIndex(), 0);
    uitest::PressKey(Qt::Key_Y, Qt::NoModifier, "y");  // "bay"
    EXPECT_EQ(combo->ItemIndex(), 4);
    // 1,500 ms is longer than the one second in which typed characters add up, so the next key
    // starts a new prefix. The search then begins after Bay, the last item, and wraps round to
    // Bar.
    uitest::FakeClock().Advance(1500);
    uitest::PressKey(Qt::Key_B, Qt::NoModifier, "b");  // a new "b" looks past the current item
    EXPECT_EQ(combo->ItemIndex(), 0);
    uitest::FakeClock().Advance(1500);
    uitest::PressKey(Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(combo->ItemIndex(), 1);
    uitest::FakeClock().Advance(1500);
    uitest::PressKey(Qt::Key_Z, Qt::NoModifier, "z");  // no item: nothing changes
    EXPECT_EQ(combo->ItemIndex(), 1);
    // Four notes for six keys: the "a" kept Bar selected and the "z" matched nothing. A key that
    // leaves the selection where it was sends no SELCHANGE.
    EXPECT_EQ(Notes(), "SELCHANGE SELCHANGE SELCHANGE SELCHANGE");
}

TEST_F(StandardControlsTest, ComboDropDownTypingNotifiesEditChangeNeverSelChange) {
    auto* combo = NewCombo(*this, Add<TComboBox>(10, 10, 120, 0), csDropDown, {"Alpha", "Beta", "Gamma"});
    combo->SetFocus();
    // An ASSERT, since the lines below use the edit through this pointer and would crash on null.
    ASSERT_NE(combo->EditControl(), nullptr);
    EXPECT_EQ(GetFocus(), combo->EditControl());  // the combo hands the focus to its edit
    int changes = 0;
    combo->OnChange = [&](TControl*) { ++changes; };
    // The index follows the text. It is −1 for "B", "Be" and "Bet", becomes 1 when the text equals
    // "Beta", and goes back to −1 when Backspace breaks the match.
    struct Step {
        int key;
        const char* text;
        const char* shown;
        int index;
    } steps[] = {
        {Qt::Key_B, "B", "B", -1},
        {Qt::Key_E, "e", "Be", -1},
        {Qt::Key_T, "t", "Bet", -1},
        {Qt::Key_A, "a", "Beta", 1},  // names an item exactly: selected without SELCHANGE
        {Qt::Key_Backspace, "\b", "Bet", -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shown);
        uitest::PressKey(s.key, Qt::NoModifier, QString::fromLatin1(s.text));
        EXPECT_EQ(combo->Text(), s.shown);
        EXPECT_EQ(combo->ItemIndex(), s.index);
        // Even the step that selects Beta sends a single EDITCHANGE, so a program listening only
        // for SELCHANGE hears nothing of it.
        EXPECT_EQ(Notes(), "EDITCHANGE");
    }
    // One change for each of the five keys. It is checked before the Down press so that only
    // typing is counted.
    EXPECT_EQ(changes, 5);
    // Down in the edit steps the list and puts the item's text in the edit: SELCHANGE only.
    uitest::PressKey(Qt::Key_Down);
    // Backspace had left the index at −1, so the step down lands on item 0.
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), "Alpha");
    EXPECT_EQ(Notes(), "SELCHANGE");
    // Left and Home stay the edit's.
    uitest::PressKey(Qt::Key_Home);
    // The caret at 0 shows that Home reached the edit; a list that had taken the key would have
    // sent SELCHANGE or moved the index.
    EXPECT_EQ(combo->EditControl()->SelStart(), 0);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(Notes(), "");
}

TEST_F(StandardControlsTest, ComboWheelStepsTheSelection) {
    auto* combo = NewCombo(*this, Add<TComboBox>(10, 10, 120, 0), csDropDownList, {"A", "B", "C"});
    combo->SetFocus();
    // A negative delta steps down the list. The first notch goes from −1 to 0, the second to 1,
    // and the positive notch below returns to 0, with one SELCHANGE each.
    uitest::Wheel(combo, 5, 5, -WHEEL_DELTA);
    uitest::Wheel(combo, 5, 5, -WHEEL_DELTA);
    EXPECT_EQ(combo->ItemIndex(), 1);
    uitest::Wheel(combo, 5, 5, WHEEL_DELTA);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(Notes(), "SELCHANGE SELCHANGE SELCHANGE");
}

TEST_F(StandardControlsTest, ComboListClosesOnFocusLossAndAClickInItSelects) {
    auto* combo = NewCombo(*this, Add<TComboBox>(10, 10, 120, 0), csDropDownList, {"A", "B", "C"});
    // Exists to take the focus from the combo further down, which is what must close the list.
    auto* other = Add<TLogControl>(10, 100, 50, 20);
    combo->SetFocus();
    uitest::MouseDown(combo, 10, 5);
    uitest::MouseUp(combo, 10, 5);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(ActiveForm(), form.get());
    // Hovering highlights without selecting; the release selects and closes.
    TCustomListBox* list = combo->ListControl();
    // Rows are found by their height: y = 2 * h + 1 is one pixel into the third row. With a height
    // of 16, y is 33 and row 2 spans 32 to 47.
    const int h = list->ItemHeight();
    uitest::MouseMove(list, 5, 2 * h + 1);
    EXPECT_EQ(list->HotIndex(), 2);
    // The hot index and the selected index are separate. Moving the pointer changes just the hot
    // one, so the combo still has no selection here.
    EXPECT_EQ(combo->ItemIndex(), -1);
    uitest::MouseDown(list, 5, 2 * h + 1);
    uitest::MouseUp(list, 5, 2 * h + 1);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(GetFocus(), combo);
    EXPECT_EQ(ActiveForm(), form.get());
    // The selection is reported before the close, so a program handling CLOSEUP can already read
    // the new index.
    EXPECT_EQ(Notes(), "DROPDOWN SELCHANGE CLOSEUP");
    // Opens the list by message and not by mouse, leaving the focus on the combo, so the focus
    // change that follows is the only cause for closing.
    combo->Perform(CB_SHOWDROPDOWN, 1);
    ASSERT_TRUE(combo->DroppedDown());
    other->SetFocus();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_FALSE(combo->ListWindow()->Visible());
    // Closing by focus loss keeps the selection that was there and sends no SELCHANGE, as the
    // notes below confirm.
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(Notes(), "DROPDOWN CLOSEUP");
}

TEST_F(StandardControlsTest, ComboEnterTakesTheHighlightedItemAndTextSetThroughTheControlApplies) {
    auto* combo = NewCombo(*this, Add<TComboBox>(10, 10, 120, 0), csDropDownList, {"A", "B", "C"});
    combo->SetFocus();
    uitest::PressKey(Qt::Key_F4);
    // One row height plus 2 is inside the second row, so item 1 is highlighted but not selected
    // until Enter.
    uitest::MouseMove(combo->ListControl(), 5, combo->ListControl()->ItemHeight() + 2);
    EXPECT_EQ(combo->ItemIndex(), -1);
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(Notes(), "DROPDOWN SELCHANGE CLOSEUP");
    // The text is set through the base type on purpose: code that knows only TControl must get the
    // combo's behaviour. In the list style, setting "C" selects the item with that text, index 2;
    // in the edit style below, the text goes into the edit.
    TControl* asControl = combo;
    asControl->SetText("C");
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(asControl->Text(), "C");
    auto* editCombo = NewCombo(*this, Add<TComboBox>(10, 60, 120, 0), csDropDown, {"A"});
    static_cast<TControl*>(editCombo)->SetText("typed");
    EXPECT_EQ(editCombo->EditControl()->Text(), "typed");
    // Both combos have the panel as parent, so this one check covers both: text set by the program
    // sends no notification.
    EXPECT_EQ(Notes(), "");
}

TEST_F(StandardControlsTest, ComboItemHeightsDroppedWidthAndDropDownCount) {
    auto* combo = Add<TComboBox>(10, 10, 100, 0);
    // −1 as the index addresses the item part of the combo itself, while 0 below addresses the
    // rows of the list. The two heights are independent: 16 for the item part and 15 for the rows.
    EXPECT_EQ(combo->Perform(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 16), CB_OKAY);
    EXPECT_EQ(combo->Perform(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)), 16);
    TComboBoxInfo info;
    ASSERT_EQ(combo->Perform(CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(info.rcItem.Height(), 16);
    // No style was set on this combo and it has an edit, whose handle is the one reported for the
    // item.
    EXPECT_EQ(info.hwndItem, HandleOf(combo->EditControl()));
    EXPECT_EQ(info.hwndCombo, HandleOf(combo));
    EXPECT_EQ(combo->EditControl()->Height(), 16);
    EXPECT_EQ(combo->Height(), 16 + 6);  // the frame and a pixel of margin each side
    EXPECT_EQ(combo->Perform(CB_SETITEMHEIGHT, 0, 15), CB_OKAY);
    EXPECT_EQ(combo->ItemHeight(), 15);
    // A height of 0 is refused and the earlier 15 stays, so a row height can be used for dividing.
    EXPECT_EQ(combo->Perform(CB_SETITEMHEIGHT, 0, 0), CB_ERR);
    EXPECT_EQ(combo->ItemHeight(), 15);

    // Until a dropped width is set, the combo's own width of 100 is reported.
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 100);
    combo->Perform(CB_SETDROPPEDWIDTH, 300);
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 300);
    for (int i = 0; i < 20; ++i) combo->Items().Add(QString("Item %1").arg(i));
    // The limit on rows shown at once. With 20 items the list shows 8 and needs a scroll bar; with
    // 5 items, later in this test, it shrinks to 5 rows.
    combo->DropDownCount = 8;
    combo->SetDroppedDown(true);
    TPopupListWindow* window = combo->ListWindow();
    EXPECT_EQ(window->Width(), 300);
    // Eight rows of 15 and 2 pixels for the border make 122.
    EXPECT_EQ(window->Height(), 8 * 15 + 2);
    // The client origin lies 2 pixels inside the combo's frame, so subtracting 2 gives the
    // window's top edge. Adding the height gives the bottom edge, and the list starts exactly
    // there.
    EXPECT_EQ(window->Top(), combo->ClientToScreen({0, 0}).Y - 2 + combo->Height());
    EXPECT_EQ(combo->ListControl()->VisibleRows(), 8);
    EXPECT_TRUE(combo->ListControl()->ScrollBars().Visible(SB_VERT));
    // The list is closed before its width and items change, so the next opening has to work out
    // its size afresh. The window pointer taken above is used again, as the same window serves
    // both openings.
    combo->SetDroppedDown(false);
    // Narrower than the combo: the combo's width. Fewer items than the count: no scroll bar.
    combo->Perform(CB_SETDROPPEDWIDTH, 50);
    while (combo->Items().Count() > 5) combo->Items().Delete(0);
    combo->SetDroppedDown(true);
    EXPECT_EQ(window->Width(), 100);
    // Five rows of 15 and the 2 border pixels make 77.
    EXPECT_EQ(window->Height(), 5 * 15 + 2);
    EXPECT_FALSE(combo->ListControl()->ScrollBars().Visible(SB_VERT));
}

TEST_F(StandardControlsTest, ComboMessagesCheckTheirIndexes) {
    auto* combo = NewCombo(*this, Add<TComboBox>(10, 10, 120, 0), csDropDownList, {"Alpha", "Beta", "Gamma"});
    combo->SetItemIndex(1);
    // 3 is the first index past the end, −2 a negative that arrives as a huge unsigned value, and
    // 1000 far outside. −1 is left out because CB_SETCURSEL takes it as a request to clear the
    // selection.
    for (WPARAM bad : {WPARAM{3}, static_cast<WPARAM>(-2), WPARAM{1000}}) {
        SCOPED_TRACE(static_cast<long long>(bad));
        EXPECT_EQ(combo->Perform(CB_SETCURSEL, bad), CB_ERR);
        EXPECT_EQ(combo->ItemIndex(), 1);
        EXPECT_EQ(combo->Perform(CB_GETLBTEXTLEN, bad), CB_ERR);
        EXPECT_EQ(combo->Perform(CB_DELETESTRING, bad), CB_ERR);
        EXPECT_EQ(combo->Perform(CB_SETITEMDATA, bad, 7), CB_ERR);
        EXPECT_EQ(combo->Perform(CB_GETITEMDATA, bad), CB_ERR);
        // The unchanged count proves that the refused delete removed nothing, not merely that it
        // returned an error.
        EXPECT_EQ(combo->Items().Count(), 3);
    }
    EXPECT_EQ(combo->Perform(CB_GETCURSEL), 1);
    EXPECT_EQ(combo->Perform(CB_SETCURSEL, 2), 2);
    EXPECT_EQ(combo->Text(), "Gamma");
    EXPECT_EQ(combo->Perform(CB_SETCURSEL, static_cast<WPARAM>(-1)), CB_ERR);  // clears, as asked
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(Notes(), "");  // the program's changes do not notify

    // CB_GETLBTEXT writes at most Capacity − 1 characters and the terminator.
    char16_t buffer[8];
    // One row per edge. Capacity 8 holds "Alpha" whole, 4 cuts it to "Alp" and the terminator, 1
    // leaves room for the terminator alone, and 0 or a bad index writes nothing, so the "#"
    // filling is still there.
    struct Case {
        int index;
        int capacity;
        LRESULT result;
        std::u16string text;
    } cases[] = {
        {0, 8, 5, u"Alpha"}, {0, 4, 3, u"Alp"}, {1, 1, 0, u""}, {0, 0, CB_ERR, u"#"}, {5, 8, CB_ERR, u"#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // Refilled for each case, so any cell the message did not write still holds "#" and a
        // stray write shows.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        TTextBuffer b{buffer, c.capacity};
        EXPECT_EQ(combo->Perform(CB_GETLBTEXT, static_cast<WPARAM>(c.index), reinterpret_cast<LPARAM>(&b)),
                  c.result);
        // Compares a fixed number of characters and does not look for a terminator, because the
        // refused cases leave none in the buffer.
        EXPECT_EQ(std::u16string(buffer, c.text.size()), c.text);
        if (c.result >= 0) {
            EXPECT_EQ(buffer[c.result], 0);
        }
        // Checks the cells beyond the stated capacity. It starts at 1 even for capacity 0, as cell
        // 0 was compared just above; for capacity 8 there is nothing left to check.
        for (int i = std::max(c.capacity, 1); i < 8; ++i)
            EXPECT_EQ(buffer[i], u'#') << "written past at " << i;
    }
    // A null buffer is refused with an error even though the index is valid.
    EXPECT_EQ(combo->Perform(CB_GETLBTEXT, 0, 0), CB_ERR);
    EXPECT_EQ(combo->Perform(CB_SETEDITSEL, 0, MakeLParam(0, 2)), CB_ERR);  // no edit in list style
}

TEST_F(StandardControlsTest, ComboEditSelectionAndMaxLength) {
    auto* combo = NewCombo(*this, Add<TComboBox>(10, 10, 120, 0), csDropDown, {"Alpha"});
    combo->SetText("Alphabet");
    // The low word is the start and the high word the end, not the length, so (2, 5) selects three
    // characters. CB_GETEDITSEL returns the same packing.
    EXPECT_EQ(combo->Perform(CB_SETEDITSEL, 0, MakeLParam(2, 5)), 1);
    EXPECT_EQ(combo->EditControl()->SelStart(), 2);
    EXPECT_EQ(combo->EditControl()->SelLength(), 3);
    EXPECT_EQ(combo->Perform(CB_GETEDITSEL), MakeLParam(2, 5));
    // An end of −1 means the end of the text: from 1 in "Alphabet" that selects "lphabet".
    combo->Perform(CB_SETEDITSEL, 0, MakeLParam(1, -1));
    EXPECT_EQ(combo->EditControl()->SelText(), "lphabet");
    // The limit holds for typing. The text is emptied first, then four keys are sent and the
    // fourth finds the edit full.
    combo->Perform(CB_LIMITTEXT, 3);
    combo->SetText("");
    combo->SetFocus();
    // The key code stays the same for all four presses; the edit takes its characters from the
    // text argument.
    for (const char* k : {"a", "b", "c", "d"}) uitest::PressKey(Qt::Key_A, Qt::NoModifier, k);
    EXPECT_EQ(combo->Text(), "abc");
}

// A combo that draws its own frame and button: WM_NCPAINT replaces the default sunken edge, and
// WM_PAINT paints its button over what the framework painted.
class TFramedCombo : public TComboBox {
public:
    using TComboBox::TComboBox;

protected:
    // The inherited painting must run first. Done the other way round, it would cover the blue
    // button.
    void WMPaint(TMessage& m) override {
        TComboBox::WMPaint(m);
        Canvas().Brush.SetColor(clBlue);
        Canvas().FillRect(ButtonRect());
    }
    // Does not call the inherited method, so the default edge is not drawn. The window canvas
    // starts at the outer corner of the frame, so the red ring lies at pixel 0 and the lime ring
    // at pixel 1.
    void WMNCPaint(TMessage&) override {
        auto canvas = GetWindowCanvas();
        canvas->Brush.SetColor(clRed);
        canvas->FrameRect(Rect(0, 0, Width(), Height()));
        canvas->Brush.SetColor(clLime);
        canvas->FrameRect(Rect(1, 1, Width() - 1, Height() - 1));
    }
};

TEST_F(StandardControlsTest, ComboFramePaintsInNonClientPaintAndADescendantReplacesIt) {
    TPlatformFactsScope facts;
    // The expected colours below are those of the classic look, so themes are switched off before
    // anything is painted.
    PlatformFacts().ThemesActive = false;
    auto* plain = NewCombo(*this, Add<TComboBox>(10, 10, 100, 0), csDropDownList, {"A"});
    auto* framed = new TFramedCombo(form.get());
    framed->SetParent(panel);
    // Both combos have the same size and style, which is why the item and button rectangles of the
    // plain one can be used to probe the other.
    framed->SetBounds(10, 50, 100, plain->Height());
    framed->SetStyle(csDropDownList);
    plain->Repaint();
    framed->Repaint();
    const QImage& a = plain->Surface();
    const QImage& b = framed->Surface();
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // Packs a pixel with red in the low byte and blue in the third, the layout of the colours it
    // is compared with. Pure red becomes 0x0000FF and pure blue 0xFF0000.
    auto at = [](const QImage& img, int x, int y) {
        const QRgb p = img.pixel(x, y);
        return static_cast<TColor>(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
    };
    EXPECT_EQ(at(a, 0, 0), ColorToRGB(clBtnShadow));  // the default sunken edge
    EXPECT_EQ(at(b, 0, 0), ColorToRGB(clRed));
    EXPECT_EQ(at(b, 1, 5), ColorToRGB(clLime));
    EXPECT_EQ(at(b, b.width() - 1, b.height() - 1), ColorToRGB(clRed));
    // The item part is the framework's in both; the button is the descendant's own.
    const TRect item = plain->ItemRect();
    EXPECT_EQ(at(a, item.Left + 4, item.Top + 4), at(b, item.Left + 4, item.Top + 4));
    const TRect button = plain->ButtonRect();
    // The rectangles are in client coordinates while the image includes the frame, so 2 is added
    // to each coordinate to step over it. The 4 used for the item part is the same 2 and two
    // pixels more.
    const int cx = button.Left + button.Width() / 2 + 2, cy = button.Top + button.Height() / 2 + 2;
    EXPECT_EQ(at(b, cx, cy), ColorToRGB(clBlue));
    EXPECT_NE(at(a, cx, cy), ColorToRGB(clBlue));
}

// A combo that swallows Enter in KeyPress and counts its key events: the edit's keys reach it.
class TKeyCombo : public TComboBox {
public:
    using TComboBox::TComboBox;
    std::string Typed;

protected:
    // Enter is set to 0 before the append, so it appears neither in Typed nor in the edit. The
    // cast to char is enough for the plain letters typed here.
    void KeyPress(char16_t& key) override {
        TComboBox::KeyPress(key);
        if (key == u'\r') key = 0;
        if (key) Typed += static_cast<char>(key);
    }
};

TEST_F(StandardControlsTest, ComboKeyStepsSeeTheKeysTypedInItsEdit) {
    auto* combo = new TKeyCombo(form.get());
    combo->SetParent(panel);
    combo->SetBounds(10, 10, 120, 0);
    combo->Items().Add("Alpha");
    std::vector<std::uint16_t> downs;
    // Each key is recorded before Delete is cancelled, so Delete still appears in the list
    // compared at the end.
    combo->OnKeyDown = [&](TControl*, std::uint16_t& key, TShiftState) {
        downs.push_back(key);
        if (key == VK_DELETE) key = 0;  // a handler may take a key from the edit
    };
    combo->SetFocus();
    // Focus given to the combo ends up in its edit, so the keys below are sent to the edit and
    // have to find their way to the combo's handlers.
    ASSERT_EQ(GetFocus(), combo->EditControl());
    uitest::PressKey(Qt::Key_A, Qt::NoModifier, "a");
    uitest::PressKey(Qt::Key_B, Qt::NoModifier, "b");
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(combo->Typed, "ab");
    EXPECT_EQ(combo->Text(), "ab");
    // Home puts the caret before the "a". The Delete that follows would remove it if the handler's
    // 0 did not stop the key, so the unchanged "ab" proves the cancellation.
    uitest::PressKey(Qt::Key_Home);
    uitest::PressKey(Qt::Key_Delete);
    EXPECT_EQ(combo->Text(), "ab");
    EXPECT_EQ(downs, (std::vector<std::uint16_t>{'A', 'B', VK_RETURN, VK_HOME, VK_DELETE}));
}

TEST_F(StandardControlsTest, ComboArrowPixelsClassicAndThemed) {
    TPlatformFactsScope facts;
    auto* combo = NewCombo(*this, Add<TComboBox>(10, 10, 100, 0), csDropDownList, {"A"});
    const TRect button = combo->ButtonRect();
    const int cx = button.Left + button.Width() / 2, cy = button.Top + button.Height() / 2;
    PlatformFacts().ThemesActive = false;
    combo->Repaint();
    // Classic: a raised button face with the dark arrow in its middle.
    EXPECT_EQ(combo->SurfacePixel(button.Left + 3, button.Top + 3), ColorToRGB(clBtnFace));
    int dark = 0;
    // Counts pixels in the text colour in the 7 by 7 square around the button's centre. At least
    // six are asked for, so the arrow must be there without its exact shape being fixed.
    for (int y = cy - 3; y <= cy + 3; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x) dark += combo->SurfacePixel(x, y) == ColorToRGB(clBtnText);
    EXPECT_GE(dark, 6);
    // A deep copy, because the surface is painted again below and the two looks are compared
    // afterwards.
    const QImage classic = combo->Surface().copy();
    QStringList log;
    PlatformFacts().ThemesActive = true;
    // The canvas keeps a pointer to this local list, so it is set back to null straight after the
    // repaint, before the list can go out of scope.
    combo->Canvas().SetLog(&log);
    combo->Repaint();
    combo->Canvas().SetLog(nullptr);
    EXPECT_TRUE(log.join('\n').contains(
        QString("DrawThemeBackground combobox %1 %2").arg(CP_DROPDOWNBUTTON).arg(CBXS_NORMAL)))
        << log.join('\n').toStdString();
    // The log shows that the themed part was asked for; this shows that the pixels changed as
    // well.
    EXPECT_NE(combo->Surface(), classic);
}

TEST_F(StandardControlsTest, SimpleComboShowsItsListBelowTheEdit) {
    auto* combo = NewCombo(*this, Add<TComboBox>(10, 10, 120, 120), csSimple, {"Alpha", "Beta"});
    // In the simple style the list is a child of the combo and not a popup window. There is no
    // button and nothing to drop, so F4 below has no effect, while Down still selects and
    // notifies.
    EXPECT_EQ(combo->ListControl()->Parent(), combo);
    EXPECT_TRUE(combo->ButtonRect().IsEmpty());
    EXPECT_GE(combo->ListControl()->Top(), combo->ItemRect().Bottom);
    combo->SetFocus();
    uitest::PressKey(Qt::Key_F4);
    EXPECT_FALSE(combo->DroppedDown());
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), "Alpha");
    EXPECT_EQ(Notes(), "SELCHANGE");
}

// ---- list boxes ---------------------------------------------------------------------------------------

TEST_F(StandardControlsTest, ListBoxKeysMouseAndMessages) {
    auto* list = Add<TListBox>(10, 10, 120, 0);
    const int h = list->ItemHeight();
    // Four full rows, with 2 pixels of frame above and below. The page moves and the top indexes
    // expected below depend on exactly four rows being visible.
    list->SetHeight(4 * h + 4);
    // Only its address matters: it is attached to row 3 and must come back unchanged, both as the
    // item's object and as its item data.
    int dummy = 5;
    for (int i = 0; i < 10; ++i) list->Items().Add(QString("Row %1").arg(i), i == 3 ? &dummy : nullptr);
    list->SetFocus();
    int clicks = 0;
    list->OnClick = [&](TControl*) { ++clicks; };
    // With ten items and four visible rows, End selects 9 and scrolls to 6. Page Up then goes to
    // the top visible row, 6, without scrolling, and Page Down from 0 goes to the bottom one, 3.
    struct Step {
        int key;
        int index;
        int top;
    } steps[] = {{Qt::Key_Down, 0, 0}, {Qt::Key_End, 9, 6},      {Qt::Key_PageUp, 6, 6},
                 {Qt::Key_Home, 0, 0}, {Qt::Key_PageDown, 3, 0}, {Qt::Key_Up, 2, 0}};
    for (const Step& s : steps) {
        uitest::PressKey(s.key);
        EXPECT_EQ(list->ItemIndex(), s.index);
        EXPECT_EQ(list->TopIndex(), s.top);
    }
    // Each of the six keys moved the selection, so each raised OnClick: selecting by keyboard
    // counts as a click.
    EXPECT_EQ(clicks, 6);
    EXPECT_EQ(panel->Messages.size(), 6u);
    for (const TMessage& m : panel->Messages) EXPECT_EQ(HiWord(m.WParam), LBN_SELCHANGE);
    panel->Messages.clear();
    // One pixel into the second row, so item 1. Press and release together send one notification.
    uitest::MouseDown(list, 5, h + 1);
    uitest::MouseUp(list, 5, h + 1);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(panel->Messages.size(), 1u);
    EXPECT_EQ(list->Items().Objects(3), &dummy);
    EXPECT_EQ(list->Perform(LB_GETITEMDATA, 3), reinterpret_cast<LRESULT>(&dummy));
    EXPECT_TRUE(list->ScrollBars().Visible(SB_VERT));
    // Indexes are checked.
    EXPECT_EQ(list->Perform(LB_SETCURSEL, 10), LB_ERR);
    EXPECT_EQ(list->Perform(LB_SETTOPINDEX, 42), LB_ERR);
    EXPECT_EQ(list->Perform(LB_DELETESTRING, static_cast<WPARAM>(-3)), LB_ERR);
    EXPECT_EQ(list->Perform(LB_GETTEXTLEN, 10), LB_ERR);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->Count(), 10);
    char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
    // Three cells are declared out of four. The message writes "Ro" and the terminator and returns
    // 2; the fourth cell must keep its "#".
    TTextBuffer b{buffer, 3};
    EXPECT_EQ(list->Perform(LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&b)), 2);
    // The length 3 is given explicitly so that the terminator takes part in the comparison.
    EXPECT_EQ(std::u16string(buffer, 3), std::u16string(u"Ro\0", 3));
    EXPECT_EQ(buffer[3], u'#');
    // Deleting above the selection keeps the same item selected.
    list->Items().Delete(0);
    // "Row 1" was selected at index 1. With "Row 0" gone the same item is at index 0, so the index
    // has to move for the selection to stay.
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(list->Items().Strings(0), "Row 1");
}

TEST_F(StandardControlsTest, OwnerDrawFixedListDrawsEveryVisibleItemThroughTheEvent) {
    auto* list = Add<TListBox>(10, 10, 120, 0);
    list->SetItemHeight(20);
    // Three rows of 20 and 4 pixels of frame, so three of the five items are visible.
    list->SetHeight(3 * 20 + 4);
    list->SetStyle(lbOwnerDrawFixed);
    for (int i = 0; i < 5; ++i) list->Items().Add(QString::number(i));
    list->SetItemIndex(1);
    std::vector<std::pair<int, TRect>> drawn;
    std::vector<TOwnerDrawState> states;
    // Records the calls and draws nothing itself. Index, rectangle and state are kept for checking
    // after the repaint.
    list->OnDrawItem = [&](TWinControl*, int index, TRect r, TOwnerDrawState state) {
        drawn.push_back({index, r});
        states.push_back(state);
    };
    list->Repaint();
    // Items 3 and 4 are out of view and must not be drawn. The ASSERT also guards the indexing
    // below.
    ASSERT_EQ(drawn.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn[i].first, i);
        // Rectangles are in client coordinates and span the full client width: row 1 covers y from
        // 20 to 40.
        EXPECT_EQ(drawn[i].second, Rect(0, i * 20, list->ClientWidth(), i * 20 + 20));
    }
    EXPECT_FALSE(states[0] & odSelected);
    EXPECT_TRUE(states[1] & odSelected);
}

TEST_F(StandardControlsTest, CheckListBoxTogglesByBoxClickAndSpace) {
    auto* list = Add<TCheckListBox>(10, 10, 120, 100);
    // With this set, a toggle goes round three states: unchecked, checked, grayed and back to
    // unchecked. The steps below follow item 1 once round.
    list->AllowGrayed = true;
    for (const char* s : {"One", "Two", "Three"}) list->Items().Add(s);
    int checks = 0;
    list->OnClickCheck = [&](TControl*) { ++checks; };
    const TRect box = list->CheckRect(1);
    uitest::MouseDown(list, box.Left + 3, box.Top + 3);
    uitest::MouseUp(list, box.Left + 3, box.Top + 3);
    EXPECT_EQ(list->State(1), cbChecked);
    EXPECT_EQ(list->ItemIndex(), 1);
    // A click on the text selects without toggling.
    uitest::MouseDown(list, 60, box.Top + 3);
    uitest::MouseUp(list, 60, box.Top + 3);
    EXPECT_EQ(list->State(1), cbChecked);
    // Space acts on the selected item, here 1. The list was not given the focus by a call; the
    // mouse clicks above did that.
    uitest::PressKey(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(list->State(1), cbGrayed);
    uitest::PressKey(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(list->State(1), cbUnchecked);
    // One box click and two presses of Space. The click on the text is not counted because it
    // changed no check mark.
    EXPECT_EQ(checks, 3);
    EXPECT_FALSE(list->Checked(0));
    EXPECT_EQ(list->State(7), cbUnchecked);  // outside: unchecked, nothing breaks
    // Setting a state outside the list is ignored and must not add an item, which the count shows.
    list->SetState(7, cbChecked);
    EXPECT_EQ(list->Count(), 3);
}

TEST_F(StandardControlsTest, CheckListAsAPopupWindowLeavesActivationAndFocus) {
    auto* edit = Add<TEdit>(10, 10, 100, 20);
    edit->SetFocus();
    TPopupListWindow popup(nullptr, true);
    // The cast is unchecked, so it depends on the window having been created with a check list, as
    // the constructor's second argument asks.
    auto* list = static_cast<TCheckListBox*>(popup.List());
    for (const char* s : {"One", "Two"}) list->Items().Add(s);
    popup.ShowAt(Bounds(150, 150, 120, 2 * list->ItemHeight() + 2));
    EXPECT_TRUE(popup.Visible());
    EXPECT_EQ(ActiveForm(), form.get());
    const TRect box = list->CheckRect(0);
    uitest::MouseDown(list, box.Left + 3, box.Top + 3);
    uitest::MouseUp(list, box.Left + 3, box.Top + 3);
    // The click must toggle the item although the focus stays in the edit and the popup is not the
    // active window.
    EXPECT_TRUE(list->Checked(0));
    EXPECT_EQ(ActiveForm(), form.get());
    EXPECT_EQ(GetFocus(), edit);
}

// ---- buttons ------------------------------------------------------------------------------------------

TEST_F(StandardControlsTest, ButtonClicksOnlyAsItShould) {
    auto* button = Add<TButton>(10, 10, 75, 25);
    // The ampersand makes R the mnemonic, which the two mnemonic cases rely on.
    button->SetCaption("&Run");
    auto* other = Add<TButton>(100, 10, 75, 25);
    auto* edit = Add<TEdit>(200, 10, 75, 20);
    int clicks = 0, otherClicks = 0;
    button->OnClick = [&](TControl*) { ++clicks; };
    other->OnClick = [&](TControl*) { ++otherClicks; };
    // The cases run in order on the same buttons and leave their focus, Default and Cancel
    // settings behind. Some need that: "space released" finishes the press of the case before it,
    // and the disabling case is last because the button stays disabled.
    struct Case {
        const char* what;
        std::function<void()> act;
        int clicks;
    } cases[] = {
        {"release inside",
         [&] {
             uitest::MouseDown(button, 5, 5);
             uitest::MouseUp(button, 6, 6);
         },
         1},
        {"release outside",
         [&] {
             uitest::MouseDown(button, 5, 5);
             // x = 200 is outside the 75 pixel wide button. Letting go there cancels the press.
             uitest::MouseMove(button, 200, 5, Qt::LeftButton);
             uitest::MouseUp(button, 200, 5);
         },
         0},
        {"right button",
         [&] {
             uitest::MouseDown(button, 5, 5, Qt::RightButton);
             uitest::MouseUp(button, 5, 5, Qt::RightButton);
         },
         0},
        {"space",
         [&] {
             button->SetFocus();
             uitest::PressKey(Qt::Key_Space, Qt::NoModifier, " ");
         },
         1},
        {"space pressed only",
         [&] {
             button->SetFocus();
             // Only the press is sent. The click comes with the release, so none may be counted
             // yet.
             uitest::KeyDown(Qt::Key_Space, Qt::NoModifier, " ");
         },
         0},
        {"space released", [&] { uitest::KeyUp(Qt::Key_Space, Qt::NoModifier, " "); }, 1},
        {"enter, not default",
         [&] {
             edit->SetFocus();
             button->SetDefault(false);
             uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
         },
         0},
        {"enter, default",
         [&] {
             edit->SetFocus();
             button->SetDefault(true);
             uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
         },
         1},
        {"enter, default, another push button focused",
         [&] {
             // The focused push button takes Enter for itself although the first button is still
             // the default one. This is the single click counted in otherClicks.
             other->SetFocus();
             uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
         },
         0},
        {"enter, focused",
         [&] {
             button->SetFocus();
             // With Default off, the click can only come from the button having the focus.
             button->SetDefault(false);
             uitest::PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
         },
         1},
        {"esc, cancel",
         [&] {
             edit->SetFocus();
             // With the focus in the edit, Escape has to find the button through its Cancel
             // setting.
             button->Cancel = true;
             uitest::PressKey(Qt::Key_Escape, Qt::NoModifier, "\x1b");
         },
         1},
        {"mnemonic with Alt",
         [&] {
             other->SetFocus();
             uitest::PressKey(Qt::Key_R, Qt::AltModifier, "r");
         },
         1},
        {"mnemonic typed", [&] { uitest::PressKey(Qt::Key_R, Qt::NoModifier, "r"); }, 1},
        {"disabled",
         [&] {
             button->SetEnabled(false);
             // A click asked for by message is refused by a disabled button, just as one by mouse
             // would be.
             button->Perform(BM_CLICK);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        panel->Messages.clear();
        c.act();
        EXPECT_EQ(clicks, c.clicks);
        int notes = 0;
        // The other button reports to the same panel, so a note counts only if it carries this
        // button's handle. Each OnClick must be matched by exactly one BN_CLICKED.
        for (const TMessage& m : panel->Messages)
            notes += HiWord(m.WParam) == BN_CLICKED && m.LParam == static_cast<LPARAM>(HandleOf(button));
        EXPECT_EQ(notes, c.clicks);
    }
    EXPECT_EQ(otherClicks, 1);  // Enter while it had the focus
}

TEST_F(StandardControlsTest, CheckBoxStatesByClickAndSpace) {
    auto* box = Add<TCheckBox>(10, 10, 100, 17);
    int clicks = 0;
    box->OnClick = [&](TControl*) { ++clicks; };
    box->SetFocus();
    uitest::PressKey(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(box->State(), cbChecked);
    uitest::PressKey(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(box->State(), cbUnchecked);  // no grayed without AllowGrayed
    box->AllowGrayed = true;
    // One full round, starting from unchecked. Together with the two presses of Space before it,
    // this makes the five clicks counted below.
    for (TCheckBoxState expected : {cbChecked, cbGrayed, cbUnchecked}) {
        uitest::MouseDown(box, 5, 8);
        uitest::MouseUp(box, 5, 8);
        EXPECT_EQ(box->State(), expected);
    }
    EXPECT_EQ(clicks, 5);
    box->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(box->Perform(BM_GETCHECK), LRESULT{BST_CHECKED});
    // The message reaches the grayed state directly, without going through the round of clicks.
    box->Perform(BM_SETCHECK, BST_INDETERMINATE);
    EXPECT_EQ(box->State(), cbGrayed);
}

TEST_F(StandardControlsTest, ButtonAndCheckBoxPixelsThemedAndClassic) {
    TPlatformFactsScope facts;
    auto* button = Add<TButton>(10, 10, 60, 24);
    auto* box = Add<TCheckBox>(10, 50, 80, 17);
    PlatformFacts().ThemesActive = false;
    button->Repaint();
    // Classic push button: a raised frame (dark bottom-right corner, light top-left inside), face colour.
    EXPECT_EQ(button->SurfacePixel(59, 23), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(button->SurfacePixel(1, 1), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(button->SurfacePixel(8, 12), ColorToRGB(clBtnFace));
    const QImage classic = button->Surface().copy();
    QStringList log;
    PlatformFacts().ThemesActive = true;
    button->Canvas().SetLog(&log);
    button->Repaint();
    button->Canvas().SetLog(nullptr);
    EXPECT_TRUE(log.join('\n').contains(
        QString("DrawThemeBackground button %1 %2").arg(BP_PUSHBUTTON).arg(PBS_NORMAL)));
    EXPECT_NE(button->Surface(), classic);

    // Classic check box: the check mark's pixel is the window colour, the text colour, or grey on
    // the face colour when grayed.
    PlatformFacts().ThemesActive = false;
    const TRect b = box->BoxRect();
    // Aims at a pixel covered by the check mark, measured from the area 2 pixels inside the box.
    // For a box of 13 by 13, (13 − 4) / 2 is 4, which gives Left + 5 and Top + 7.
    const int cx = b.Left + 2 + (b.Width() - 4) / 2 - 1, cy = b.Top + 2 + (b.Height() - 4) / 2 + 1;
    struct Case {
        TCheckBoxState state;
        TColor mark;
        TColor face;
    } cases[] = {{cbUnchecked, clWindow, clWindow},
                 {cbChecked, clBtnText, clWindow},
                 {cbGrayed, clGrayText, clBtnFace}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        box->SetState(c.state);
        box->Repaint();
        EXPECT_EQ(box->SurfacePixel(cx, cy), ColorToRGB(c.mark));
        // Just inside the border and away from the mark, so this shows the background of the box
        // alone.
        EXPECT_EQ(box->SurfacePixel(b.Left + 2, b.Top + 2), ColorToRGB(c.face));
    }
    PlatformFacts().ThemesActive = true;
    for (const Case& c : cases) {
        box->SetState(c.state);
        // Cleared for each state, so a line logged for the previous one cannot satisfy the check.
        log.clear();
        box->Canvas().SetLog(&log);
        box->Repaint();
        box->Canvas().SetLog(nullptr);
        const int state = c.state == cbChecked  ? CBS_CHECKEDNORMAL
                          : c.state == cbGrayed ? CBS_MIXEDNORMAL
                                                : CBS_UNCHECKEDNORMAL;
        EXPECT_TRUE(
            log.join('\n').contains(QString("DrawThemeBackground button %1 %2").arg(BP_CHECKBOX).arg(state)))
            << log.join('\n').toStdString();
    }
}

// Every control that draws a focus frame draws it only while it has the focus: the repaint that
// follows losing the focus (only what was invalidated is painted again) leaves it as it was
// before it had the focus, so only one control ever shows a frame.
TEST_F(StandardControlsTest, FocusFramesGoWithTheFocus) {
    // Holds the focus whenever the control under test must not have it.
    auto* other = Add<TButton>(300, 250, 60, 24);
    auto* button = Add<TButton>(10, 10, 80, 24);
    button->SetCaption(QStringLiteral("Press"));
    auto* box = Add<TCheckBox>(10, 40, 90, 17);
    box->SetCaption(QStringLiteral("Tick"));
    auto* list = Add<TListBox>(10, 70, 90, 60);
    list->Items().Add(QStringLiteral("one"));
    list->Items().Add(QStringLiteral("two"));
    // Selection and current cell are set before any picture is taken, so the only thing that
    // differs between the pictures is the focus.
    list->SetItemIndex(0);
    auto* combo = Add<TComboBox>(120, 10, 100, 22);
    combo->SetStyle(csDropDownList);
    combo->Items().Add(QStringLiteral("first"));
    combo->SetItemIndex(0);
    auto* track = Add<TTrackBar>(120, 40, 150, 30);
    auto* picker = Add<TDateTimePicker>(120, 80, 120, 22);
    auto* grid = Add<TStringGrid>(120, 110, 200, 100);
    grid->SetCol(1);
    grid->SetRow(1);
    const std::pair<const char*, TWinControl*> controls[] = {
        {"button", button},   {"check box", box},      {"list box", list},    {"combo box", combo},
        {"track bar", track}, {"date picker", picker}, {"string grid", grid},
    };
    for (const auto& [name, c] : controls) {
        SCOPED_TRACE(name);
        other->SetFocus();
        // A full repaint gives a clean reference picture without focus. The copy is needed because
        // the surface is painted again below.
        c->Repaint();
        const QImage unfocused = c->Surface().copy();
        c->SetFocus();
        // Update paints just what the control invalidated itself. A Repaint here would redraw
        // everything and hide a control that forgets to invalidate its frame.
        c->Update();
        EXPECT_NE(c->Surface(), unfocused) << "no focus frame";
        other->SetFocus();
        c->Update();
        EXPECT_EQ(c->Surface(), unfocused) << "the focus frame stayed";
    }
}

// ---- scroll bar ---------------------------------------------------------------------------------------

TEST_F(StandardControlsTest, ScrollBarThumbDragToTheEndGivesTheLastPageAndPagesByLargeChange) {
    auto* bar = Add<TScrollBar>(10, 10, 200, 17);
    // The bar was created 200 wide and 17 high. Turning it vertical swaps the two, which the next
    // line makes sure of.
    bar->SetKind(sbVertical);
    ASSERT_EQ(bar->Width(), 17);
    bar->SetParams(0, 0, 100);
    // The page takes part in the range: the furthest position is Max − PageSize + 1, here 100 − 20
    // + 1 = 81, where the last page just fits.
    bar->SetPageSize(20);
    bar->LargeChange = 20;
    std::vector<TScrollCode> codes;
    bar->OnScroll = [&](TControl*, TScrollCode code, int&) { codes.push_back(code); };
    const TRect thumb = bar->Bar().ThumbRect(SB_VERT);
    ASSERT_FALSE(thumb.IsEmpty());
    const int x = thumb.Left + thumb.Width() / 2, y = thumb.Top + thumb.Height() / 2;
    uitest::MouseDown(bar, x, y);
    uitest::MouseMove(bar, x, y + 50, Qt::LeftButton);
    // Dragged 40 pixels past the end of the bar; the position must stop at 81.
    uitest::MouseMove(bar, x, bar->Height() + 40, Qt::LeftButton);
    EXPECT_EQ(bar->Position(), 81);  // tracking moves the position
    uitest::MouseUp(bar, x, bar->Height() + 40);
    EXPECT_EQ(bar->Position(), 81);
    EXPECT_EQ(bar->MaxPosition(), 81);
    // Guards the index size() − 2 below. A drag sends scTrack while moving, then scPosition and
    // scEndScroll at the release.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), scTrack);
    EXPECT_EQ(codes[codes.size() - 2], scPosition);
    EXPECT_EQ(codes.back(), scEndScroll);

    bar->SetPosition(0);
    codes.clear();
    // The thumb has moved back to the start, so its rectangle is fetched again. Pressing 5 pixels
    // below it is in the track and pages by LargeChange, from 0 to 20.
    const TRect t0 = bar->Bar().ThumbRect(SB_VERT);
    uitest::MouseDown(bar, x, t0.Bottom + 5);
    uitest::MouseUp(bar, x, t0.Bottom + 5);
    EXPECT_EQ(bar->Position(), 20);
    EXPECT_EQ(codes, (std::vector<TScrollCode>{scPageDown, scEndScroll}));
    // Keys: arrows by SmallChange, Home and End to the ends.
    bar->SetFocus();
    uitest::PressKey(Qt::Key_Down);
    EXPECT_EQ(bar->Position(), 21);
    uitest::PressKey(Qt::Key_End);
    EXPECT_EQ(bar->Position(), 81);
    uitest::PressKey(Qt::Key_Home);
    EXPECT_EQ(bar->Position(), 0);
    // A page set before the range that holds it is kept.
    bar->SetParams(0, 0, 10);
    // 200 is larger than the whole range of 0 to 10, so no movement is possible and the furthest
    // position is 0. After the range grows to 1000 it is 1000 − 200 + 1 = 801.
    bar->SetPageSize(200);
    EXPECT_EQ(bar->MaxPosition(), 0);
    bar->SetMax(1000);
    EXPECT_EQ(bar->PageSize(), 200);
    EXPECT_EQ(bar->MaxPosition(), 801);
}

TEST_F(StandardControlsTest, ScrollBarArrowRepeatsWhileHeldOnIt) {
    auto* bar = Add<TScrollBar>(10, 10, 200, 17);
    bar->SetParams(0, 0, 100);
    int lines = 0;
    // Counts only line steps, so the code that ends the scrolling does not disturb the sum.
    bar->OnScroll = [&](TControl*, TScrollCode code, int&) { lines += code == scLineDown; };
    const int x = bar->Width() - 5;
    uitest::MouseDown(bar, x, 8);
    uitest::FakeClock().Advance(1050);
    // Eight in all: one at the press and seven repeats 100 ms apart. The 1,050 ms stop halfway
    // between two repeats, so the count does not hang on a tick at the very edge.
    EXPECT_EQ(lines, 1 + 7);                        // the press, then 400, 500 … 1,000 ms
    uitest::MouseMove(bar, 60, 8, Qt::LeftButton);  // off the arrow: no more
    uitest::FakeClock().Advance(500);
    EXPECT_EQ(lines, 8);
    uitest::MouseUp(bar, 60, 8);
    uitest::FakeClock().Advance(500);
    EXPECT_EQ(lines, 8);
    // Eight steps of one each, so the position agrees with the number of events.
    EXPECT_EQ(bar->Position(), 8);
}

// ---- spin button --------------------------------------------------------------------------------------

TEST_F(StandardControlsTest, SpinButtonClicksOnReleaseAndRepeatsOnlyWhileThePointerStays) {
    auto* spin = Add<TSpinButton>(10, 10, 20, 30);
    auto* edit = Add<TEdit>(40, 10, 80, 20);
    spin->SetFocusControl(edit);
    std::vector<std::int64_t> ups;
    int downs = 0;
    // Stores the fake clock's time of each click, so the rhythm can be checked and not just the
    // number.
    spin->OnUpClick = [&](TControl*) { ups.push_back(uitest::FakeClock().Milliseconds()); };
    spin->OnDownClick = [&](TControl*) { ++downs; };
    const std::int64_t start = uitest::FakeClock().Milliseconds();
    // y = 5 is in the upper half of the 30 pixel high control and means up; y = 25 below is in the
    // lower half and means down.
    uitest::MouseDown(spin, 10, 5);
    // The press hands the focus to the linked edit, so the user can go on typing there.
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(ups.empty());  // nothing on the press
    uitest::FakeClock().Advance(1050);
    uitest::MouseUp(spin, 10, 5);
    // Seven repeats from 400 to 1,000 ms and one click for the release at 1,050 ms. Unlike the
    // scroll bar's arrow, the press itself does not count.
    ASSERT_EQ(ups.size(), 8u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ups[i] - start, 400 + 100 * i);
    EXPECT_EQ(ups[7] - start, 1050);

    // Moved off while held: nothing meanwhile and nothing on the release off it.
    ups.clear();
    uitest::MouseDown(spin, 10, 25);
    // x = 60 is outside the control, which is 20 wide.
    uitest::MouseMove(spin, 60, 25, Qt::LeftButton);
    uitest::FakeClock().Advance(1050);
    uitest::MouseUp(spin, 60, 25);
    EXPECT_EQ(downs, 0);
    // Back on it: the repeat resumes.
    uitest::MouseDown(spin, 10, 25);
    uitest::MouseMove(spin, 60, 25, Qt::LeftButton);
    uitest::FakeClock().Advance(450);
    uitest::MouseMove(spin, 10, 25, Qt::LeftButton);
    uitest::FakeClock().Advance(100);
    // One repeat falls into the 100 ms after the pointer came back. The release on the button then
    // adds the second click.
    EXPECT_EQ(downs, 1);
    uitest::MouseUp(spin, 10, 25);
    EXPECT_EQ(downs, 2);
    EXPECT_TRUE(ups.empty());
}

// ---- tool tips ----------------------------------------------------------------------------------------

class TTipTool : public TLogControl {
public:
    using TLogControl::TLogControl;
    int Asked = 0;
    QString Tip = "Tip text";
    QString SeenTitle;
    int SeenIcon = -1;

protected:
    // Plays the program that supplies a tip on request. It keeps the title and icon that came in
    // before overwriting them, so a test can see both what was set and what replaced it. Requests
    // are answered here and not logged; everything else goes on to the base class.
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_NOTIFY) {
            auto* info = reinterpret_cast<TToolTipDispInfo*>(m.LParam);
            if (info->hdr.code == TTN_GETDISPINFO) {
                ++Asked;
                SeenTitle = info->Title;
                SeenIcon = info->Icon;
                info->Text = Tip;
                info->Title = "Title";
                info->Icon = TTI_INFO;
                return;
            }
        }
        TLogControl::WndProc(m);
    }
};

TEST_F(StandardControlsTest, ToolTipShowsAfterTheInitialDelayAsksOnceAndHides) {
    auto* tool = new TTipTool(form.get());
    tool->SetParent(panel);
    tool->SetBounds(20, 20, 100, 40);
    auto* away = Add<TLogControl>(20, 150, 100, 40);
    auto* edit = Add<TEdit>(200, 20, 80, 20);
    edit->SetFocus();
    TToolTipWindow tips(form.get());
    TToolInfo info;
    info.Window = tool;
    info.Id = 1;
    info.Flags = TTF_IDISHWND;
    // The text is not given here but asked for when the tip is about to show, which is what Asked
    // counts.
    info.Callback = true;
    ASSERT_EQ(tips.Perform(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(tips.Perform(TTM_GETDELAYTIME, TTDT_INITIAL), 500);
    EXPECT_EQ(tips.Perform(TTM_GETDELAYTIME, TTDT_AUTOPOP), 5000);
    tips.Perform(TTM_SETDELAYTIME, TTDT_INITIAL, 300);
    EXPECT_EQ(tips.Perform(TTM_GETDELAYTIME, TTDT_INITIAL), 300);
    // The reshow delay follows the initial one: 60 is a fifth of the 300 just set.
    EXPECT_EQ(tips.Perform(TTM_GETDELAYTIME, TTDT_RESHOW), 60);
    tips.Perform(TTM_SETDELAYTIME, TTDT_INITIAL, -1);  // back to the default
    EXPECT_EQ(tips.Perform(TTM_GETDELAYTIME, TTDT_INITIAL), 500);
    const QString title = "Set title";
    // 7 is not a known icon, so the tool later sees TTI_NONE with the title still in place.
    tips.Perform(TTM_SETTITLE, 7, reinterpret_cast<LPARAM>(&title));  // no such icon: none

    uitest::MouseMove(tool, 10, 10);
    // One millisecond short of the default 500: no window yet and no question asked. The single
    // millisecond added next brings both.
    uitest::FakeClock().Advance(499);
    EXPECT_FALSE(tips.Visible());
    EXPECT_EQ(tool->Asked, 0);
    uitest::FakeClock().Advance(1);
    EXPECT_TRUE(tips.Visible());
    EXPECT_EQ(tips.ShownText(), "Tip text");
    EXPECT_EQ(tips.ShownTitle(), "Title");  // the callback's title and icon over the set ones
    EXPECT_EQ(tips.ShownIcon(), TTI_INFO);
    EXPECT_EQ(tool->SeenTitle, "Set title");
    EXPECT_EQ(tool->SeenIcon, TTI_NONE);
    EXPECT_EQ(ActiveForm(), form.get());
    EXPECT_EQ(GetFocus(), edit);
    uitest::MouseMove(tool, 12, 11);
    uitest::MouseMove(tool, 14, 12);
    EXPECT_EQ(tool->Asked, 1);  // once per showing
    tips.Perform(TTM_POP);
    EXPECT_FALSE(tips.Visible());

    // Leaving the tool hides the tip; coming back shows it again after the delay, asking again.
    uitest::MouseMove(away, 5, 5);
    uitest::MouseMove(tool, 10, 10);
    uitest::FakeClock().Advance(500);
    EXPECT_TRUE(tips.Visible());
    EXPECT_EQ(tool->Asked, 2);
    uitest::MouseMove(away, 5, 5);
    EXPECT_FALSE(tips.Visible());
    // The auto-pop delay ends a showing.
    uitest::MouseMove(tool, 10, 10);
    uitest::FakeClock().Advance(500);
    EXPECT_TRUE(tips.Visible());
    // The pointer stays where it is, so the hiding can only come from the 5,000 ms auto-pop delay.
    uitest::FakeClock().Advance(5000);
    EXPECT_FALSE(tips.Visible());
    EXPECT_EQ(ActiveForm(), form.get());
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(StandardControlsTest, ToolTipOpacityAndBalloonShapeAreTheLayeredWindows) {
    TToolTipWindow plain(form.get());
    // A plain tip has no colour key. Only the balloon needs one, to blank out the area around its
    // rounded body and stem.
    EXPECT_FALSE(plain.LayeredAttributes().Flags & LWA_COLORKEY);
    plain.SetOpacity(200);
    EXPECT_EQ(plain.LayeredAttributes().Alpha, 200);
    EXPECT_TRUE(plain.LayeredAttributes().Flags & LWA_ALPHA);
    TToolTipWindow balloon(form.get(), TTS_BALLOON);
    EXPECT_TRUE(balloon.LayeredAttributes().Flags & LWA_COLORKEY);
    EXPECT_EQ(balloon.LayeredAttributes().Key, TToolTipWindow::BalloonKey);
}

TEST_F(StandardControlsTest, EditBalloonShowsTitleAndTextWithoutTakingTheFocus) {
    auto* edit = Add<TEdit>(20, 20, 120, 22);
    edit->SetFocus();
    TEditBalloonTip tip{"Wrong value", "Type a number.", TTI_ERROR};
    EXPECT_EQ(edit->Perform(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)), 1);
    // The pointer is kept for the rest of the test: hiding the balloon does not destroy it, and
    // the second showing uses the same window.
    TToolTipWindow* balloon = EditBalloonWindow();
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->Visible());
    EXPECT_TRUE(balloon->ToolTipStyle() & TTS_BALLOON);
    EXPECT_EQ(balloon->ShownTitle(), "Wrong value");
    EXPECT_EQ(balloon->ShownText(), "Type a number.");
    EXPECT_EQ(balloon->ShownIcon(), TTI_ERROR);
    EXPECT_EQ(ActiveForm(), form.get());
    EXPECT_EQ(GetFocus(), edit);
    // The stem points into the edit, the balloon hangs below it; around the body is the key colour.
    const TPoint stem = balloon->StemPoint();
    // Both sides are in screen coordinates, since the balloon is a window of its own and not a
    // child of the edit.
    EXPECT_GE(stem.Y, edit->ClientToScreen({0, 0}).Y);
    EXPECT_LE(stem.Y, edit->ClientToScreen({0, edit->Height()}).Y);
    EXPECT_GE(balloon->Top(), stem.Y);
    // Paints what is pending, so the pixels read below are the balloon's finished picture.
    balloon->Update();
    // The top right corner is outside the body. The second probe is near the middle, shifted down
    // 6 pixels, and must show the tip's background.
    EXPECT_EQ(balloon->SurfacePixel(balloon->Width() - 1, 0), TToolTipWindow::BalloonKey);
    EXPECT_EQ(balloon->SurfacePixel(balloon->Width() / 2, balloon->Height() / 2 + 6), ColorToRGB(clInfoBk));
    // The window's shape leaves the key colour out, so none shows where no compositor honours the
    // key: every pixel inside the shape is the balloon's own, and the body and stem are inside.
    const QRegion shape = balloon->WindowShape();
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_EQ(shape, balloon->Widget()->mask());
    // The shape is in window coordinates and SurfacePixel in client coordinates. The insets
    // convert between them, here and in the stem check below.
    const TRect nc = balloon->NonClientInsets();
    int keyShown = 0, inside = 0;
    for (int y = 0; y < balloon->ClientHeight(); ++y)
        for (int x = 0; x < balloon->ClientWidth(); ++x) {
            if (!shape.contains(QPoint(x + nc.Left, y + nc.Top))) continue;
            ++inside;
            keyShown += balloon->SurfacePixel(x, y) == TToolTipWindow::BalloonKey;
        }
    EXPECT_EQ(keyShown, 0);
    // Without this, a shape that covered almost nothing would pass the check above. At most 14
    // rows' worth of pixels may be missing: for a client area of 200 by 80, more than 200 * 66 =
    // 13,200 must be inside.
    EXPECT_GT(inside, balloon->ClientWidth() * (balloon->ClientHeight() - 14));
    const TPoint stemAt = balloon->ScreenToClient(stem);
    // Probes slightly right of and below the tip of the stem, where it is wide enough to have
    // pixels of its own.
    EXPECT_TRUE(shape.contains(QPoint(stemAt.X + 2 + nc.Left, stemAt.Y + 6 + nc.Top))) << "the stem is shown";
    // Typing hides it.
    uitest::PressKey(Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_FALSE(balloon->Visible());
    // Shown again after typing hid it, so that EM_HIDEBALLOONTIP has a visible balloon to hide.
    edit->Perform(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_TRUE(balloon->Visible());
    EXPECT_EQ(edit->Perform(EM_HIDEBALLOONTIP), 1);
    EXPECT_FALSE(balloon->Visible());
}

}  // namespace
