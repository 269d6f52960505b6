// The combo, edit-button and unit editors of the grid, with their adapters: the grid makes the
// three controls with itself and prepares them for each cell through the editor adapter table.
#include "grid/editing/combo_editors.h"

#include <algorithm>

#include "grid/core/string_grid.h"
#include "grid/editing/editor_kinds.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/keys.h"

namespace grid {

namespace {

bool IsDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}

// Backspace, Tab, Enter and Escape, which reach the editors as characters too and must pass the
// numeric filters.
bool IsControlChar(char16_t ch) {
    return ch == 8 || ch == 9 || ch == 13 || ch == 27;
}

bool NoModifier(ui::TShiftState shift) {
    return !(shift & (ui::ssShift | ui::ssCtrl | ui::ssAlt));
}

// Leaves an editor whose caret ran off an edge of its text: onto a control cell next to it, or
// on to the next (previous) editable cell as the automatic advance finds it, re-opening the
// editor there with CursorWalkAlwaysEdit. forceAnyDirection forces left-to-right even from a
// row-wise advance direction (the combo's backward walk).
void WalkOutOfEditor(ZOzeVuzuroVize& grid, const QString& text, bool forward, bool validateNext,
                     bool forceAnyDirection) {
    const int col = grid.Col(), row = grid.Row();
    // The cell must not be the last one before the fixed columns on its side: with 6 columns and 1
    // fixed on the right, a forward walk looks for a neighbour from columns 0 to 3, since column 4
    // is the last normal one.
    const bool inRange = forward ? col < grid.ColCount() - grid.FixedRightCols() - 1 : col > grid.FixedCols();
    // Forward starts from the right edge of the displayed block, so a cell that spans columns 2 to
    // 3 has column 4 as its neighbour, not its own second half. The span can reach the edge of the
    // grid, hence the second range test below.
    const int target = forward ? grid.DisplayedBlock(col, row).Right + 1 : col - 1;
    if (inRange && target >= 0 && target < grid.ColCount() &&
        grid.IsControlCell(grid.DisplToRealCol(target), row)) {
        // Validation comes before the editor is hidden, so a refused text leaves the user in the
        // editor with the caret where it was.
        if (validateNext && !grid.ValidateCell(text)) return;
        grid.HideInplaceEdit();
        grid.SetCol(target);
        return;
    }
    if (grid.CanFocus()) grid.SetFocus();
    TNavigation& nav = grid.Navigation();
    const bool rowWise = nav.AdvanceDirection() == adLeftRight || nav.AdvanceDirection() == adLeftRightInRow;
    const TAdvanceDirection direction = nav.AdvanceDirection();
    const bool force = forceAnyDirection || !rowWise;
    // AdvanceAfterEdit moves by the grid's own advance direction, so a column-wise setting is
    // replaced for this one call to make a sideways walk go sideways.
    if (force) nav.SetAdvanceDirection(adLeftRight);
    {
        // The user's direction is put back when this block ends, also if the advance throws, and
        // before the editor is shown again below.
        TScopeExit restore([&] {
            if (force) nav.SetAdvanceDirection(direction);
        });
        grid.AdvanceAfterEdit(col, row, false, false, forward, false, true);
    }
    if (nav.CursorWalkAlwaysEdit) grid.ShowInplaceEdit();
}

// The completion of typed (the text before the caret) from the candidates: the first one that
// starts with it, or an empty string.
bool FindCompletion(const QStringList& candidates, const QString& typed, bool caseSensitive, int& index) {
    // Every string starts with an empty one, so without this test an empty editor would be filled
    // with the first candidate.
    if (typed.isEmpty()) return false;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < candidates.size(); ++i)
        if (candidates[i].startsWith(typed, cs)) {
            // The first match in list order wins, and index is written just on a match: callers
            // may rely on it only after a true result.
            index = i;
            return true;
        }
    return false;
}

// Keeps the user's own letters and appends the rest of the candidate, at most 255 characters of
// it: "am" with "Amsterdam" gives "amsterdam". What stood in text after the typed part is dropped.
QString Completed(const QString& text, int typedLength, const QString& candidate) {
    return text.left(typedLength) + candidate.mid(typedLength).left(255);
}

}  // namespace

// ---- the shared key protocol ------------------------------------------------------------------------

bool EditorStoreAndValidate(ZOzeVuzuroVize& grid, const QString& text) {
    // The text is stored first, so validation runs with the new value already in the cell. A false
    // result does not undo the store; the caller decides what the editor shows next.
    grid.SetCurrentCell(text);
    return grid.ValidateCell(text);
}

// True when a typed character would push the minus sign off the front: a 5 typed at the start of
// "-12" would give "5-12". With a selection the typed character replaces text, so the case does
// not apply.
bool LandsBeforeSign(const QString& text, int selStart, int selLength) {
    return selStart == 0 && selLength == 0 && text.startsWith(u'-');
}

// Decides, before the edit control inserts it, whether a typed character may enter the text of a
// numeric or float editor; other kinds take everything. beep is set just for refusals that should
// sound, so a caller must look at it only after a false result.
bool EditorCharAccepted(TEditorType kind, const QString& text, int selStart, int selLength, char16_t ch,
                        bool ctrl, bool& beep) {
    beep = false;
    // The selected text is about to be replaced by the character, so a sign or separator inside it
    // does not count as still present.
    const QString selected = text.mid(selStart, selLength);
    switch (kind) {
        case edNumericEditBtn:
        case edNumericUnitEditBtn:
            if (IsControlChar(ch) || (IsDigit(ch) && !LandsBeforeSign(text, selStart, selLength)))
                return true;
            // A minus goes in once and just at the front: "12" with the caret at 0 becomes "-12",
            // while a caret at 1 beeps.
            if (ch == u'-' && !text.contains(u'-') && selStart == 0) return true;
            beep = true;
            return false;
        case edFloatEditBtn:
        case edFloatUnitEditBtn: {
            const rtl::FormatSettings& fs = ui::AppFormatSettings();
            const bool inSet = IsControlChar(ch) || IsDigit(ch) || ch == u',' || ch == u'-' || ch == u'.';
            // Ctrl combinations arrive as control characters, Ctrl+C as character 3 for instance,
            // and must get through; other characters outside the set are refused without a sound.
            if (!inSet) return ctrl;
            // One decimal separator is enough, unless the present one is selected: in "1.5" a
            // second point is refused, but with ".5" selected it replaces the old one. The test
            // follows the application's format settings, not a fixed point.
            if (ch == fs.DecimalSeparator)
                return !(text.contains(QChar(ch)) && !selected.contains(QChar(ch)));
            // Grouping is kept out of the typed text. This test comes after the decimal one, so
            // where a comma is the decimal separator it has been handled already.
            if (ch == fs.ThousandSeparator) return false;
            if (ch == u'-') {
                // Typing a minus over a selection that holds the sign puts one sign in place of
                // another; otherwise it must start the text and be the first one there.
                if (selected.contains(u'-')) return true;
                if (selStart != 0 || text.contains(u'-')) {
                    beep = true;
                    return false;
                }
            }
            return true;
        }
        default: return true;
    }
}

// ---- TGridCombo ---------------------------------------------------------------------------------------

TGridCombo::TGridCombo(ZOzeVuzuroVize* grid) : DevEzizu::TDevEzizuBox(grid), FGrid(grid) {
    SetButtonWidth(16);
}

// Tells whether the arrow and page keys belong to the list. KeyDown uses it to choose which keys
// leave the editor: with a list in use Left and Right do, with a closed edit combo Up, Down, PgUp
// and PgDn do and Left and Right move the caret.
bool TGridCombo::ListMode() const {
    return Style() == ui::csDropDownList || DroppedDown();
}

void TGridCombo::SelectShown(bool all) {
    if (ui::TComboEdit* edit = EditControl()) {
        const int length = static_cast<int>(edit->Text().size());
        if (all)
            edit->SelectAll();
        else
            edit->SetSel(length, length);
    }
    Invalidate();
}

// A plain list has no text of its own, so the text is shown by selecting its item; a text that is
// no item leaves the list without a selection.
void TGridCombo::ShowText(const QString& text) {
    if (Style() == ui::csDropDownList)
        SetItemIndex(Items().IndexOf(text));
    else
        SetText(text);
}

// Sorts a key into three groups: closed-combo arrows handed to the grid, keys that stay with the
// combo and go to the base class, and keys that end the edit. The last group stores and validates
// where needed, then closes the editor and lets DoneInplaceEdit act on the key. key is set to 0
// once it has been used up, so that no one acts on it twice.
void TGridCombo::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    const bool protocolKey = key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_ESCAPE ||
                             key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_UP ||
                             key == ui::VK_DOWN;
    if (!protocolKey && FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, key, shift);
    Forced = false;
    // Backspace and Delete switch completion off until the next key. DoChange runs on the key's
    // release and would otherwise put back the ending the user has just deleted.
    WorkMode = !(key == ui::VK_BACK || key == ui::VK_DELETE);
    const bool altDown = key == ui::VK_DOWN && (shift & ui::ssAlt);
    TNavigation& nav = FGrid->Navigation();

    // The vertical arrows leave a closed combo for the grid: with ComboGetUpDown off at once, the
    // close writing the value back; with it on below, after storing and validating the value.
    if ((key == ui::VK_UP || key == ui::VK_DOWN) && !altDown && !DroppedDown() && !nav.ComboGetUpDown) {
        FGrid->HideInplaceEdit();
        {
            // AlwaysEdit is off while the grid takes the focus and the key, so that the focus
            // change does not bring an editor up before the arrow has moved the cell.
            TValueScope<bool> alwaysEdit(nav.AlwaysEdit, false);
            if (FGrid->CanFocus()) FGrid->SetFocus();
            FGrid->EditorPassKey(key, shift);
        }
        key = 0;
        return;
    }

    bool handled;
    if (ListMode())
        handled = key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_ESCAPE || key == ui::VK_LEFT ||
                  key == ui::VK_RIGHT;
    else
        handled = key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_ESCAPE || key == ui::VK_PRIOR ||
                  key == ui::VK_NEXT || key == ui::VK_END || key == ui::VK_UP || key == ui::VK_DOWN;
    // Alt+Down opens the list.
    if (altDown) handled = false;
    // Keys such as letters, or Up and Down in an open list, work inside the combo and must not
    // close the editor.
    if (!handled) {
        DevEzizu::TDevEzizuBox::KeyDown(key, shift);
        return;
    }

    if (key == ui::VK_ESCAPE) {
        // The combo goes back to the cell's text before the editor is hidden, as the close writes
        // nothing when it finds the editor showing the text it began with.
        const QString current = FGrid->GetCurrentCell();
        SetText(current);
        const int index = Items().IndexOf(current);
        if (index >= 0) SetItemIndex(index);
        FGrid->HideInplaceEdit();
        if (FGrid->CanFocus()) FGrid->SetFocus();
    }
    TEditorKeyProtocol protocol(*FGrid, *this);
    if (key == ui::VK_RETURN || key == ui::VK_UP || key == ui::VK_DOWN) {
        // A refused value ends the handling here: the editor stays open for the user to correct
        // it.
        if (!protocol.Store(StoredText(), key, rtNewCellText, true, true)) return;
    }
    if (key == ui::VK_TAB && FGrid->EditorWantsTab()) {
        if (!protocol.Store(StoredText(), key, rtNewCellText, false, false)) return;
        // TabOut reports whether it has dealt with the Tab. If not, the key goes on to the common
        // closing steps below.
        if (protocol.TabOut(shift, true)) {
            key = 0;
            return;
        }
    }

    if (ListMode()) {
        {
            // DirectComboClose is switched off just for this close, which comes from a key and not
            // from a choice in the list.
            TValueScope<bool> directClose(FGrid->MouseActions().DirectComboClose, false);
            FGrid->HideInplaceEdit();
        }
        // Left and Right move the grid's cell here. The key is then cleared, or DoneInplaceEdit
        // below would act on the same arrow and move a second time; Enter, Tab and Escape keep
        // their code for it.
        if (key == ui::VK_LEFT || key == ui::VK_RIGHT) FGrid->EditorPassKey(key, shift);
        if (key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_LEFT || key == ui::VK_RIGHT ||
            key == ui::VK_UP || key == ui::VK_DOWN)
            key = 0;
    } else if (key == ui::VK_END) {
        // End moves the caret to the end of the text in a closed edit combo, so the editor stays
        // open.
        DevEzizu::TDevEzizuBox::KeyDown(key, shift);
        return;
    }

    FAdvance = true;
    FGrid->DoneInplaceEdit(key, shift);
    key = 0;
    // The message is posted, not sent, so the editor for the next cell opens after this key has
    // been fully handled. A message number of 0 means there is nothing to post.
    if (nav.AdvanceOnEnter && nav.AdvanceAutoEdit && WM_GRIDEDITSHOW())
        ui::PostMessage(FGrid, WM_GRIDEDITSHOW(), 0, 0);
    DevEzizu::TDevEzizuBox::KeyDown(key, shift);
}

// Only a forward walk asks for validation of the text, and only a backward one forces the
// left-to-right direction whatever the grid's setting.
void TGridCombo::WalkOut(bool forward) {
    WalkOutOfEditor(*FGrid, Text(), forward, forward, !forward);
}

void TGridCombo::KeyUp(std::uint16_t& key, ui::TShiftState shift) {
    ui::TComboEdit* edit = EditControl();
    // Arrows leave the editor just from an edge of the text with nothing selected: in "abc" Right
    // leaves from position 3. With a selection an arrow first collapses it, and with Shift or Ctrl
    // it selects or jumps, so these cases stay in the editor.
    if (Style() == ui::csDropDown && edit && FGrid->Navigation().CursorWalkEditor && NoModifier(shift) &&
        edit->SelLength() == 0) {
        const int length = static_cast<int>(edit->Text().size());
        if (key == ui::VK_RIGHT && edit->SelStart() == length) {
            key = 0;
            WalkOut(true);
            return;
        }
        if (key == ui::VK_LEFT && edit->SelStart() == 0) {
            key = 0;
            WalkOut(false);
            return;
        }
    }
    FGrid->FNoAutoAdvance = false;
    if (key != ui::VK_RETURN) DevEzizu::TDevEzizuBox::KeyUp(key, shift);
    // Completion runs on the key's release, when the character has already reached the inner edit
    // and its caret stands behind it.
    DoChange();
}

void TGridCombo::KeyPress(char16_t& key) {
    // A character can select another item, as a letter does in a plain list. Comparing the index
    // before and after the base class has handled it tells whether the grid's events are due.
    const int before = ItemIndex();
    if (FGrid->OnKeyPress) FGrid->OnKeyPress(this, key);
    if (key == 27) key = 0;
    // OnReturnKey must run before the next line clears Enter. Escape, Enter and Tab were dealt
    // with on key down, so the base class gets no character for them.
    if (key == 13 && OnReturnKey) OnReturnKey(this);
    if (key == 13 || key == 9) key = 0;
    DevEzizu::TDevEzizuBox::KeyPress(key);
    if (ItemIndex() != before) NotifyItemChange(ItemIndex(), Text());
}

void TGridCombo::NotifyItemChange(int index, const QString& text) {
    // The events report the real column, which differs from the displayed one when columns are
    // hidden.
    const int col = FGrid->RealColIndex(FGrid->Col());
    if (FGrid->OnComboChange) {
        // Each event gets a copy of its own, so a handler that changes the value affects neither
        // the combo nor the event after it.
        QString value = text;
        FGrid->OnComboChange(FGrid, col, FGrid->Row(), index, value);
    }
    if (FGrid->OnComboObjectChange) {
        QString value = text;
        FGrid->OnComboObjectChange(FGrid, col, FGrid->Row(), index, value,
                                   reinterpret_cast<std::uintptr_t>(Items().Objects(index)));
    }
}

// Completes the text left of the caret, from the combo's items first and then from the grid's
// LookupItems. With "Berlin" among the items, a typed "be" becomes "berlin" with "rlin" selected,
// so the next typed letter overwrites the proposal. It needs an inner edit, the grid's Lookup and
// a last key that was not a deletion.
void TGridCombo::DoChange() {
    if (!WorkMode || !FGrid->Lookup) return;
    ui::TComboEdit* edit = EditControl();
    if (!edit || Style() == ui::csDropDownList) return;
    const QString text = edit->Text();
    const QString typed = text.left(edit->SelStart());
    QStringList items;
    for (int i = 0; i < Items().Count(); ++i) items << Items().Strings(i);
    int index = -1;
    const bool cs = FGrid->LookupCaseSensitive;
    if (FindCompletion(items, typed, cs, index)) {
        const QString completed = Completed(text, static_cast<int>(typed.size()), items[index]);
        // The typed case stays: the item is chosen without taking its text.
        SetText(completed);
        ListControl()->SetItemIndex(index);
        ItemIdx = index;
        ItemChange = true;
        edit->SetSel(static_cast<int>(typed.size()), static_cast<int>(completed.size()));
        return;
    }
    if (FindCompletion(FGrid->LookupItems, typed, cs, index)) {
        const QString completed = Completed(text, static_cast<int>(typed.size()), FGrid->LookupItems[index]);
        SetText(completed);
        ItemIdx = index;
        ItemChange = true;
        edit->SetSel(static_cast<int>(typed.size()), static_cast<int>(completed.size()));
    }
}

void TGridCombo::Wheel(bool towardsUser) {
    // No selected item, or nothing to choose: the wheel changes nothing.
    const int count = Items().Count();
    // SetItemIndex below moves by one and stops at both ends: of 3 items, index 2 stays 2 when the
    // wheel turns towards the user.
    if (count == 0 || ItemIndex() < 0) return;
    if (towardsUser) {
        if (ItemIndex() < count - 1) SetItemIndex(ItemIndex() + 1);
    } else if (ItemIndex() > 0) {
        SetItemIndex(ItemIndex() - 1);
    }
    const int index = ItemIndex();
    const QString text = Items().Strings(index);
    if (FGrid->OnEditChange)
        FGrid->OnEditChange(FGrid, FGrid->RealColIndex(FGrid->Col()), FGrid->Row(), text);
    NotifyItemChange(index, text);
}

// Runs after the base class has handled the focus, and so replaces the selection made there.
// Without EditSelectAll the caret goes to the end of the text; if a mouse click opened the editor,
// it then goes to the character under the mouse.
void TGridCombo::CaretOnFocus() {
    ui::TComboEdit* edit = EditControl();
    if (!edit) return;
    if (!FGrid->Navigation().EditSelectAll && Style() == ui::csDropDown) {
        const int length = static_cast<int>(edit->Text().size());
        edit->SetSel(length, length);
    }
    if (!FGrid->LButFlg) return;
    const ui::TPoint p = ScreenToClient(ui::GetCursorPos());
    if (p.X < 0 || p.X > Width() || p.Y < 0 || p.Y > Height()) return;
    // The position asked for is relative to the inner edit, not to the combo, so the cursor is
    // converted a second time.
    const ui::TPoint e = edit->ScreenToClient(ui::GetCursorPos());
    const auto answer = edit->Perform(ui::EM_CHARFROMPOS, 0, ui::MakeLParam(e.X, e.Y));
    if (answer == -1) return;
    // The low word of the answer holds the character index and the high word the line, which a
    // single-line edit does not need.
    const int pos = ui::LoWord(static_cast<std::uintptr_t>(answer));
    edit->SetSel(pos, pos);
    // The click is used up once it has placed the caret; a later focus change must not move the
    // caret to wherever the mouse is then.
    FGrid->LButFlg = false;
}

void TGridCombo::WndProc(ui::TMessage& m) {
    // The test for 0 keeps an empty message from matching a wheel message number that has not been
    // set.
    if (m.Msg != 0 && m.Msg == FGrid->WheelMsg()) {
        // The high word is a signed distance, negative when the wheel turns towards the user.
        // Without the cast to 16 bits a turn of -120 would read as 65416 and count as a turn away.
        Wheel(static_cast<std::int16_t>(ui::HiWord(static_cast<std::uintptr_t>(m.WParam))) < 0);
        m.Result = 0;
        return;
    }
    switch (m.Msg) {
        case ui::CM_WANTSPECIALKEY:
            // The answer 1 claims the key for the editor, so it reaches KeyDown instead of being
            // taken by the form as a dialog key. Tab is claimed only if the grid wants it;
            // otherwise it moves the focus as usual.
            if (m.WParam == ui::VK_RETURN || m.WParam == ui::VK_ESCAPE ||
                (m.WParam == ui::VK_TAB && FGrid->EditorWantsTab())) {
                m.Result = 1;
                return;
            }
            break;
        case ui::WM_SETFOCUS:
            // After the combo handed the focus to its inner edit and selected the text.
            DevEzizu::TDevEzizuBox::WndProc(m);
            CaretOnFocus();
            return;
        case ui::CM_CHILDKEY:
            // The inner edit has the focus and is asked for its dialog keys, not the combo: a
            // Tab the editor claims comes to the combo's key handling before the form sees it.
            if (m.WParam == ui::VK_TAB && FGrid->EditorWantsTab() &&
                (static_cast<std::uintptr_t>(m.LParam) == ui::HandleOf(this) ||
                 (EditControl() && static_cast<std::uintptr_t>(m.LParam) == ui::HandleOf(EditControl())))) {
                std::uint16_t key = ui::VK_TAB;
                // The message brings no shift state, so it is read from the keyboard; KeyDown
                // needs it to tell Tab from Shift+Tab.
                KeyDown(key, ui::ShiftStateFromKeyboard());
                m.Result = 1;
                return;
            }
            break;
        default: break;
    }
    DevEzizu::TDevEzizuBox::WndProc(m);
}

void TGridCombo::Change() {
    DevEzizu::TDevEzizuBox::Change();
    FGrid->EditorCanModify();
    if (FGrid->OnEditChange) FGrid->OnEditChange(FGrid, FGrid->Col(), FGrid->Row(), Text());
}

void TGridCombo::DoExit() {
    // The lookup history: a typed text that is no item becomes one.
    const QString text = Text();
    // The text is added both to the open combo and to the grid's own strings, since Start refills
    // the combo from the grid for the next cell. A text already listed is not added twice.
    if (FGrid->LookupHistory && !text.isEmpty() && Items().IndexOf(text) < 0) {
        Items().Add(text);
        FGrid->AddComboString(text);
    }
    FGrid->HideInplaceEdit();
    DevEzizu::TDevEzizuBox::DoExit();
}

// Widens the drop-down list to its longest item, starting from the combo's own width so that it
// gets no narrower. With a width of 100, an item of 98 pixels makes it 106; when the list needs a
// scroll bar, an item of 90 makes it 115.
void TGridCombo::SizeDropDownWidth() {
    int width = Width();
    ui::TCanvas& canvas = FGrid->Canvas();
    // The items are measured on the grid's canvas, so it must have the grid's font first, or the
    // widths would be those of the last thing drawn.
    canvas.Font.Assign(FGrid->Font());
    const bool scrollBar = Items().Count() > DropDownCount;
    for (int i = 0; i < Items().Count(); ++i) {
        const int w = canvas.TextWidth(Items().Strings(i));
        if (scrollBar) {
            if (w > width - 25) width = w + 25;
        } else if (w > width - 5) {
            width = w + 8;
        }
    }
    Perform(ui::CB_SETDROPPEDWIDTH, static_cast<ui::WPARAM>(width), 0);
}

// ---- TGridEditBtn -------------------------------------------------------------------------------------

TGridEditBtn::TGridEditBtn(ZOzeVuzuroVize* grid) : DIVEvoz::TDivEvozBtn(grid), FGrid(grid) {
    OnClickBtn = [this](ui::TControl* sender) { ClickBtn(sender); };
}

// Gives the control a fresh window. HandleNeeded comes straight after, so code that follows can
// rely on the window being there.
void TGridEditBtn::ReCreate() {
    if (HandleAllocated()) DestroyHandle();
    HandleNeeded();
}

void TGridEditBtn::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    const bool protocolKey = key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_ESCAPE ||
                             key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_UP ||
                             key == ui::VK_DOWN;
    if (!protocolKey && FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, key, shift);
    WorkMode = !(key == ui::VK_BACK || key == ui::VK_DELETE);
    // The caret position before the key acts; KeyUp compares it to tell a Left that has just
    // reached the start from one pressed there.
    FSelKeyDown = SelStart();
    // Ctrl combinations and keys that do not end the edit go to the base class. From here on, the
    // key stores, cancels or leaves.
    if ((shift & ui::ssCtrl) || !protocolKey) {
        DIVEvoz::TDivEvozBtn::KeyDown(key, shift);
        return;
    }
    if (OnKeyDown) OnKeyDown(this, key, shift);
    // Storing runs grid code and its events, which may change the editor kind. When the value is
    // refused the editor stays open, so it gets back the kind that WM_CHAR filters by.
    const TEditorType kind = FGrid->EditControl;
    TEditorKeyProtocol protocol(*FGrid, *this);
    if (key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_UP || key == ui::VK_DOWN) {
        if (!protocol.Store(StoredText(), key, rtNewCellText, true, false)) {
            FGrid->EditControl = kind;
            return;
        }
        // The text validation left, also when it is not the cell's own.
        SetText(FGrid->FNewCellText);
    }
    if (key == ui::VK_TAB && FGrid->EditorWantsTab()) {
        if (!protocol.Store(StoredText(), key, rtNewCellText, false, false)) return;
        if (protocol.TabOut(shift, true)) {
            key = 0;
            return;
        }
    }
    // Escape shows the cached cell text again before Finish closes the editor, so the close finds
    // no change of the user's to write.
    if (key == ui::VK_ESCAPE) SetText(FGrid->CellCache());
    protocol.Finish(key, shift);
}

void TGridEditBtn::SelectShown(bool all) {
    SelectShownIn(*this, all);
}

void TGridEditBtn::WalkOut(bool forward) {
    // Validation happens here for every forward walk, not just for one onto a control cell, so
    // WalkOutOfEditor is told not to validate again.
    if (forward && !FGrid->ValidateCell(Text())) return;
    WalkOutOfEditor(*FGrid, Text(), forward, false, false);
}

void TGridEditBtn::KeyUp(std::uint16_t& key, ui::TShiftState shift) {
    if (FGrid->OnKeyUp) FGrid->OnKeyUp(FGrid, key, shift);
    if (FGrid->Navigation().CursorWalkEditor && NoModifier(shift) && SelLength() == 0) {
        if (key == ui::VK_RIGHT && SelStart() == Text().size()) {
            key = 0;
            WalkOut(true);
            return;
        }
        // Left leaves only if the caret already stood at 0 on key down: from position 1 the first
        // press moves it to 0, and the second one leaves the cell.
        if (key == ui::VK_LEFT && SelStart() == 0 && FSelKeyDown == 0) {
            key = 0;
            WalkOut(false);
            return;
        }
    }
    if (key != ui::VK_RETURN) DIVEvoz::TDivEvozBtn::KeyUp(key, shift);
    DoLookup();
}

void TGridEditBtn::KeyPress(char16_t& key) {
    if (FGrid->OnKeyPress) FGrid->OnKeyPress(FGrid, key);
    if (key != 9) DIVEvoz::TDivEvozBtn::KeyPress(key);
}

// The combo's completion with LookupItems as the single source. It holds back while text is
// selected, so an ending already proposed, or a selection of the user's, is left as it is.
void TGridEditBtn::DoLookup() {
    if (!WorkMode || SelLength() != 0 || FGrid->LookupItems.isEmpty() || !FGrid->Lookup) return;
    const QString text = Text();
    const QString typed = text.left(SelStart());
    int index = -1;
    if (!FindCompletion(FGrid->LookupItems, typed, FGrid->LookupCaseSensitive, index)) return;
    const QString completed = Completed(text, static_cast<int>(typed.size()), FGrid->LookupItems[index]);
    // A text that is already complete is not set again; the line below then just selects the part
    // after the caret.
    if (completed != text) SetText(completed);
    SetSel(static_cast<int>(typed.size()), static_cast<int>(completed.size()));
}

void TGridEditBtn::ClickBtn(ui::TControl*) {
    QString result;
    // The grid is given the present text and fills result, which replaces the whole text, also
    // when it comes back empty.
    FGrid->EllipsClick(Text(), result);
    SetText(result);
    SelectAll();
    Invalidate();
    // The new text is already in the editor, so the close writes it to the cell. The focus goes to
    // the grid because the hidden editor cannot keep it.
    if (StopEditAfterClick) {
        FGrid->HideInplaceEdit();
        if (FGrid->CanFocus()) FGrid->SetFocus();
    }
}

// Takes the place of the edit control's own paste, so that the grid's events can refuse or change
// the text. The new text is also passed to the grid, as no typing reports it.
void TGridEditBtn::Paste() {
    if (!EditorEnabled || ReadOnly()) return;
    ui::TClipboard& clipboard = ui::Clipboard();
    // The text is taken as Unicode, whatever format the clipboard offers it in.
    const bool hasText = clipboard.HasFormat(ui::CF_UNICODETEXT) || clipboard.HasFormat(ui::CF_TEXT);
    QString pasted = hasText ? clipboard.AsText() : QString();
    // allow starts as "there is text" and is tested after each of the two events, so either one
    // can stop the paste before the editor changes.
    bool allow = hasText;
    if (FGrid->OnClipboardPaste) FGrid->OnClipboardPaste(this, allow);
    if (!allow) return;
    if (FGrid->OnClipboardBeforePasteCell)
        FGrid->OnClipboardBeforePasteCell(this, FGrid->Col(), FGrid->Row(), pasted, allow);
    if (!allow) return;
    // One line break that ends the text goes; one inside it stays with all the rest.
    const qsizetype lineBreak = pasted.indexOf(QStringLiteral("\r\n"));
    // Only the first line break is looked at: "ab" plus a break has it at 2 of 4 characters and
    // loses it, while "a", break, "b", break has it at 1 of 6 and stays whole. Cells copied from a
    // spreadsheet usually end in such a break.
    if (lineBreak >= 0 && lineBreak == pasted.size() - 2) pasted.chop(2);
    const int start = SelStart();
    const int length = SelLength();
    QString text = Text();
    // Replaces the selection, or inserts at the caret when nothing is selected: "9" pasted over
    // "23" in "12345" gives "1945".
    text.replace(start, length, pasted);
    SetText(text);
    FGrid->SetCurrentCellEditText(text);
    const int end = start + static_cast<int>(pasted.size());
    // Text pasted over a selection is left selected; text pasted at a caret gets the caret behind
    // it.
    if (length > 0)
        SetSel(start, end);
    else
        SetSel(end, end);
}

void TGridEditBtn::WndProc(ui::TMessage& m) {
    switch (m.Msg) {
        case ui::WM_CHAR: {
            const auto ch = static_cast<char16_t>(m.WParam);
            // Enter and Tab were handled on key down; their characters stop here so that the edit
            // control neither beeps nor inserts them.
            if (ch == 13 || ch == 9) {
                m.Result = 1;
                return;
            }
            bool beep = false;
            const bool ctrl = ui::ShiftStateFromKeyboard() & ui::ssCtrl;
            // The check looks at the text as it is before the character goes in. A refused
            // character returns without reaching the base class, so there is nothing to undo.
            if (!EditorCharAccepted(FGrid->EditControl, Text(), SelStart(), SelLength(), ch, ctrl, beep)) {
                if (beep) ui::MessageBeep(0);
                return;
            }
            break;
        }
        case ui::WM_PASTE: Paste(); return;
        case ui::CM_WANTSPECIALKEY:
            if (m.WParam == ui::VK_RETURN || m.WParam == ui::VK_ESCAPE ||
                (m.WParam == ui::VK_TAB && FGrid->EditorWantsTab())) {
                m.Result = 1;
                return;
            }
            break;
        case ui::WM_SETFOCUS:
            DIVEvoz::TDivEvozBtn::WndProc(m);
            // The base class runs first, as its focus handling would otherwise override the caret
            // set here.
            if (!FGrid->Navigation().EditSelectAll) {
                const int length = static_cast<int>(Text().size());
                SetSel(length, length);
            }
            return;
        case ui::WM_LBUTTONDBLCLK:
            DIVEvoz::TDivEvozBtn::WndProc(m);
            // This event is given the row before the column, the reverse of OnEditChange.
            if (FGrid->OnDblClickCell) FGrid->OnDblClickCell(FGrid, FGrid->Row(), FGrid->Col());
            return;
        default: break;
    }
    DIVEvoz::TDivEvozBtn::WndProc(m);
}

void TGridEditBtn::Change() {
    DIVEvoz::TDivEvozBtn::Change();
    if (FGrid->OnEditChange) FGrid->OnEditChange(FGrid, FGrid->Col(), FGrid->Row(), Text());
}

void TGridEditBtn::DoExit() {
    // Hiding comes before the base class handles the exit, so the value is written back while the
    // control still holds it.
    FGrid->HideInplaceEdit();
    DIVEvoz::TDivEvozBtn::DoExit();
}

// ---- TGridUnitEditBtn ---------------------------------------------------------------------------------

TGridUnitEditBtn::TGridUnitEditBtn(ZOzeVuzuroVize* grid) : DIVEvoz::TZvgUnitEditBtn(grid), FGrid(grid) {
    OnClickBtn = [this](ui::TControl* sender) { ClickBtn(sender); };
}

void TGridUnitEditBtn::ReCreate() {
    if (HandleAllocated()) DestroyHandle();
    HandleNeeded();
}

// Handles the leaving keys itself rather than through the key protocol: it stores value and unit
// as one text, then advances on Enter, moves on with Tab or hands the key to DoneInplaceEdit. Keys
// outside the list go straight to the base class.
void TGridUnitEditBtn::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    const bool handled = key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_ESCAPE ||
                         key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_UP || key == ui::VK_DOWN;
    if (!handled) {
        DIVEvoz::TZvgUnitEditBtn::KeyDown(key, shift);
        return;
    }
    if (key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_UP || key == ui::VK_DOWN) {
        if (!EditorStoreAndValidate(*FGrid, TextAndUnit())) {
            SetText(FGrid->GetCurrentCell());
            return;
        }
        // The stored text is read back, because storing and validation may have changed it, and
        // split into value and unit again.
        SetTextAndUnit(FGrid->GetCurrentCell());
    }
    TNavigation& nav = FGrid->Navigation();
    if (key == ui::VK_RETURN && nav.AdvanceOnEnter) {
        // The editor is closed and the focus returned before the cell moves, so the value is
        // written to the cell being left, not to the next one.
        FGrid->HideInplaceEdit();
        if (FGrid->CanFocus()) FGrid->SetFocus();
        key = 0;
        FGrid->AdvanceAfterEdit(FGrid->Col(), FGrid->Row(), false, false, true, false, false);
        return;
    }
    if (key == ui::VK_TAB && (FGrid->Options() & ui::goTabs)) {
        FGrid->TabOutOfEditor(shift & ui::ssShift);
        key = 0;
        return;
    }
    if (key == ui::VK_ESCAPE) {
        // The cell text from before the edit: the typed text already reached the current cell.
        SetUnitID(QString());
        SetText(FGrid->CellCache());
    }
    // DoneInplaceEdit gets a copy, so the caller sees the key as used up whatever happens to the
    // copy.
    const std::uint16_t leaving = key;
    key = 0;
    FGrid->DoneInplaceEdit(leaving, shift);
}

void TGridUnitEditBtn::ClickBtn(ui::TControl*) {
    QString result;
    FGrid->EllipsClick(Text(), result);
    SetText(result);
    SelectAll();
    Invalidate();
}

void TGridUnitEditBtn::WndProc(ui::TMessage& m) {
    switch (m.Msg) {
        case ui::WM_CHAR: {
            const auto ch = static_cast<char16_t>(m.WParam);
            if (ch == 13) {
                m.Result = 0;
                return;
            }
            bool beep = false;
            const bool ctrl = ui::ShiftStateFromKeyboard() & ui::ssCtrl;
            // The same filter as in the plain button editor, chosen by the grid's present editor
            // kind: digits for the numeric unit kind, separators too for the float one.
            if (!EditorCharAccepted(FGrid->EditControl, Text(), SelStart(), SelLength(), ch, ctrl, beep)) {
                if (beep) ui::MessageBeep(0);
                return;
            }
            break;
        }
        case ui::CM_WANTSPECIALKEY:
            // Tab is claimed under the same condition that KeyDown tests; if the two differed, a
            // claimed Tab would end in DoneInplaceEdit instead of moving to the next cell.
            if (m.WParam == ui::VK_RETURN || m.WParam == ui::VK_ESCAPE ||
                (m.WParam == ui::VK_TAB && (FGrid->Options() & ui::goTabs))) {
                m.Result = 1;
                return;
            }
            break;
        default: break;
    }
    DIVEvoz::TZvgUnitEditBtn::WndProc(m);
}

void TGridUnitEditBtn::DoExit() {
    FGrid->HideInplaceEdit();
    DIVEvoz::TZvgUnitEditBtn::DoExit();
}

// ---- the adapters -------------------------------------------------------------------------------------

namespace {

// Serves the editable combo and the plain list with the grid's one combo. Start fills it for a
// cell, Shown opens it and tells of an automatic choice, and WriteBack stores a changed value.
// Since the combo passes from cell to cell, Start must set everything that the previous cell may
// have left.
class TComboAdapter : public TEditorAdapter {
public:
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override { return grid.EditCombo(); }
    void Prepare(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind) override {
        auto& combo = static_cast<TGridCombo&>(control);
        // Cleared before Start reads it, so that an earlier cell's forced selection does not carry
        // over to this list.
        if (kind == edComboList) grid.FForceComboSel = false;
        combo.DropDownCount = grid.ControlLook().DropDownCount;
        FFireOnShow = -1;
    }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind, int col, int row,
               const QString& editText) override {
        auto& combo = static_cast<TGridCombo&>(control);
        // The list is closed before its items are cleared, or an open list would be emptied under
        // the user.
        combo.SetDroppedDown(false);
        combo.Items().Clear();
        for (int i = 0; i < grid.GetComboCount(); ++i)
            combo.Items().Add(grid.ComboItems()[i], reinterpret_cast<void*>(grid.ComboObject(i)));
        const TGridLook look = grid.Look();
        const bool flat = look == glSoft || look == glVUD || look == glXP || look == glListView ||
                          look == glVista || look == glWin7 || look == glOffice2007;
        combo.SetFlat(flat);
        combo.SetEtched(flat);
        combo.WorkMode = true;
        if (kind == edComboEdit) {
            combo.SetStyle(ui::csDropDown);
            combo.SetText(editText);
            // The cell's own text goes first; the index chosen for the cell counts only if that
            // text has selected no item.
            if (grid.FComboIdx != -1 && combo.ItemIndex() == -1) combo.SetItemIndex(grid.FComboIdx);
            combo.SetMaxLength(grid.MaxComboLength);
        } else {
            combo.SetStyle(ui::csDropDownList);
            // The cell's value is looked for first, then the edit text, and the first item is a
            // last resort with AutoComboSelect. An index set for the cell wins if the value is no
            // item or the selection is forced: with items A, B, C, a cell holding B and an index
            // of 2, B is shown unless forced, then C.
            int index = combo.Items().IndexOf(grid.GetCellEx(grid.DisplToRealCol(col), row));
            if (grid.FComboIdx == -1 && index < 0) {
                index = combo.Items().IndexOf(editText);
                if (index < 0 && grid.Navigation().AutoComboSelect && combo.Items().Count() > 0) {
                    combo.SetItemIndex(0);
                    combo.Change();
                    index = 0;
                    // The choice made for the cell is told once the editor shows.
                    FFireOnShow = 0;
                }
            } else if (index < 0 || grid.FForceComboSel) {
                index = grid.FComboIdx;
            }
            // The index may still be -1, which shows an empty list; WriteBack then leaves the cell
            // as it is.
            combo.SetItemIndex(index);
        }
        // A close that finds the editor showing the cell's text writes nothing; one that finds
        // anything else (the user's change, an item chosen for the cell by AutoComboSelect or
        // SetComboSelection) writes what the editor shows.
        combo.Start.Mark(editText);
    }
    void Place(ZOzeVuzuroVize&, ui::TWinControl& control, TEditorType, const ui::TRect& bounds) override {
        auto& combo = static_cast<TGridCombo&>(control);
        // Leaves 6 pixels for the combo's frame but keeps at least 1: a cell 22 high gives an edit
        // height of 16, a cell 5 high gives 1 and not -1.
        combo.SetEditHeight(std::max(1, bounds.Height() - 6));
        combo.SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    }
    void Shown(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int col, int row) override {
        auto& combo = static_cast<TGridCombo&>(control);
        // Sizing to the items takes precedence over a fixed DropWidth; with neither, the list
        // keeps the width it has.
        if (grid.Navigation().AutoComboDropSize)
            combo.SizeDropDownWidth();
        else if (combo.DropWidth() > 0)
            combo.Perform(ui::CB_SETDROPPEDWIDTH, static_cast<ui::WPARAM>(combo.DropWidth()), 0);
        if (grid.MouseActions().DirectComboDrop || grid.ControlLook().DropDownAlwaysVisible())
            combo.SetDroppedDown(true);
        if (grid.MouseActions().DirectEdit && grid.MouseActions().DirectComboDrop) {
            const ui::TGridRect s = grid.Selection();
            grid.SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
        }
        // The index is checked again because the list may have changed since Start chose it.
        if (FFireOnShow >= 0 && FFireOnShow < combo.Items().Count()) {
            const int index = FFireOnShow;
            const int realCol = grid.DisplToRealCol(col);
            QString text = combo.Items().Strings(index);
            if (grid.OnComboChange) {
                QString value = text;
                grid.OnComboChange(&combo, realCol, row, index, value);
            }
            if (grid.OnComboObjectChange)
                grid.OnComboObjectChange(&combo, realCol, row, index, text,
                                         reinterpret_cast<std::uintptr_t>(combo.Items().Objects(index)));
        }
        // Cleared after the events, so the same choice is not told again the next time the combo
        // shows.
        FFireOnShow = -1;
    }
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int realCol,
                   int row) override {
        auto& combo = static_cast<TGridCombo&>(control);
        // A list that shows no item has no value to give: the cell keeps its text.
        if (combo.Style() == ui::csDropDownList && combo.ItemIndex() < 0) return;
        if (!combo.UserChanged()) return;
        grid.SetEditedCellText(realCol, row, combo.Text());
    }

private:
    // The item that Start chose by itself and Shown must report, or -1 for none. It bridges the
    // two calls because the events wait until the editor is visible.
    int FFireOnShow = -1;
};

// Serves the plain, numeric, float and masked button editors with the grid's one edit button. The
// kinds differ just in the mask set here and in the character filter, which reads the kind from
// the grid.
class TEditBtnAdapter : public TEditorAdapter {
public:
    bool PropertiesAfterStart() const override { return true; }
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override { return grid.EditBtn(); }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind, int col, int row,
               const QString& editText) override {
        auto& edit = static_cast<TGridEditBtn&>(control);
        // The window is renewed before the mask, text and length go in, so they are set on the
        // window the user will see.
        edit.ReCreate();
        // The mask comes before the text, which has to fit it. Other kinds get an empty mask, or
        // the one from an earlier masked cell would stay in the shared control.
        edit.SetEditMask(kind == edMaskEditBtn ? grid.GetEditMask(grid.DisplToRealCol(col), row) : QString());
        edit.SetText(editText);
        edit.SetMaxLength(grid.MaxEditLength());
        edit.WorkMode = true;
        edit.Start.Mark(editText);
    }
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int realCol,
                   int row) override {
        auto& edit = static_cast<TGridEditBtn&>(control);
        if (!edit.UserChanged()) return;
        grid.SetEditedCellText(realCol, row, edit.Text());
    }
};

// Serves the three unit kinds, where the cell's text is a value with its unit and the control
// shows the two apart.
class TUnitEditBtnAdapter : public TEditorAdapter {
public:
    bool PropertiesAfterStart() const override { return true; }
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override { return grid.UnitEditBtn(); }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int, int,
               const QString& editText) override {
        auto& edit = static_cast<TGridUnitEditBtn&>(control);
        edit.ReCreate();
        edit.SetMaxLength(grid.MaxEditLength());
        // The unit of the previous cell must go first: if the new text has none, the old one would
        // stay and the test for an empty unit below would fail.
        edit.SetUnitID(QString());
        edit.SetText(QString());
        edit.SetTextAndUnit(editText);
        // A text that ends in none of the units is the value alone, not an empty editor.
        if (edit.UnitID().isEmpty()) edit.SetText(editText);
        edit.Start.Mark(editText);
    }
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int realCol,
                   int row) override {
        auto& edit = static_cast<TGridUnitEditBtn&>(control);
        // Value and unit are compared together, so choosing another unit for the same number
        // counts as a change and is written.
        const QString text = edit.TextAndUnit();
        if (edit.Start.Unchanged(text)) return;
        grid.SetEditedCellText(realCol, row, text);
    }
};

TComboAdapter& ComboAdapter() {
    // Made on first use and kept until the program ends, so the pointer in the adapter table stays
    // valid. All grids share it, and with it any state it holds.
    static TComboAdapter adapter;
    return adapter;
}
TEditBtnAdapter& EditBtnAdapter() {
    static TEditBtnAdapter adapter;
    return adapter;
}
TUnitEditBtnAdapter& UnitEditBtnAdapter() {
    static TUnitEditBtnAdapter adapter;
    return adapter;
}

// These lists drive both the adapter registration and the grid's control table, so a kind added to
// one of them is served in both places.
constexpr TEditorType kComboKinds[] = {edComboEdit, edComboList};
constexpr TEditorType kEditBtnKinds[] = {edEditBtn, edNumericEditBtn, edFloatEditBtn, edMaskEditBtn};
constexpr TEditorType kUnitKinds[] = {edUnitEditBtn, edNumericUnitEditBtn, edFloatUnitEditBtn};

void RegisterComboEditorAdapters() {
    // The static makes the loops run once for the program, however many grids are created.
    static const bool registered = [] {
        for (TEditorType kind : kComboKinds) SetEditorAdapter(kind, &ComboAdapter());
        for (TEditorType kind : kEditBtnKinds) SetEditorAdapter(kind, &EditBtnAdapter());
        for (TEditorType kind : kUnitKinds) SetEditorAdapter(kind, &UnitEditBtnAdapter());
        return true;
    }();
    (void)registered;
}

}  // namespace

// ---- made with the grid -------------------------------------------------------------------------------

void ZOzeVuzuroVize::CreateComboEditors() {
    // Registration must come first, as the table filled at the end takes the address of the
    // adapter found for each kind.
    RegisterComboEditorAdapters();
    FEditCombo = new TGridCombo(this);
    // Hidden before it gets its parent, so the editor does not flash up in a grid that is not
    // editing. The other two are made the same way.
    FEditCombo->SetVisible(false);
    FEditCombo->SetParent(this);
    FEditBtn = new TGridEditBtn(this);
    FEditBtn->SetVisible(false);
    FEditBtn->SetParent(this);
    FUnitEditBtn = new TGridUnitEditBtn(this);
    FUnitEditBtn->OnUnitChanged = [this](ui::TControl* sender, const QString& unit) {
        UnitEditUnitChanged(sender, unit);
    };
    FUnitEditBtn->SetVisible(false);
    FUnitEditBtn->SetParent(this);
    // Both tables are indexed by editor kind and grow together; new entries start as nullptr,
    // which marks a kind that has no control yet.
    if (FEditorControls.size() < kEditorKindCount) {
        FEditorControls.resize(kEditorKindCount, nullptr);
        FEditorControlMakers.resize(kEditorKindCount, nullptr);
    }
    auto add = [this](TEditorType kind, ui::TWinControl* control) {
        // Several kinds point to the same control, so when one is freed its pointer has to be
        // cleared from each of those entries, not just the first.
        FEditorControls[kind] = control;
        FEditorControlMakers[kind] = &EditorAdapter(kind);
        control->FreeNotification(this);
    };
    for (TEditorType kind : kComboKinds) add(kind, FEditCombo);
    for (TEditorType kind : kEditBtnKinds) add(kind, FEditBtn);
    for (TEditorType kind : kUnitKinds) add(kind, FUnitEditBtn);
}

}  // namespace grid
