// The default text editor: the character filter per text kind, filtered paste, lookup completion,
// validation on every key that leaves the cell, walking out at the text's edges and fitting the
// row or column while typing. The grid makes it in CreateEditor.
#include "grid/editing/inplace_edit.h"

#include <algorithm>
#include <cstdint>

#include "grid/core/string_grid.h"
#include "grid/editing/combo_editors.h"
#include "grid/editing/editor_kinds.h"
#include "grid/support/cell_text.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/edit.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/keys.h"

namespace grid {

namespace {

// The keypad's "." carries its own scan code (0x53), which sets this bit of the key data.
constexpr ui::LPARAM kKeypadDecimalBit = 0x400000;

// Just the ASCII digits pass; digits of other scripts, which QChar::isDigit would accept, count as
// foreign characters.
bool IsDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}

void Beep() {
    ui::MessageBeep(0);
}

}  // namespace

TZvInplaceEdit::TZvInplaceEdit(ZOzeVuzuroVize* grid) : ui::TInplaceEdit(grid), FGrid(grid) {}

ui::TInplaceEdit* ZOzeVuzuroVize::CreateEditor() {
    return new TZvInplaceEdit(this);
}

// Null both when the grid has no in-place editor yet and when the one it has is of another class,
// so callers test the result.
TZvInplaceEdit* ZOzeVuzuroVize::NormalEdit() const {
    return dynamic_cast<TZvInplaceEdit*>(InplaceEditor());
}

// Without an editor there is nothing to pass on: UpdateContents reads the grid's WordWrap afresh
// when a cell is loaded.
void ZOzeVuzuroVize::PassWordWrapToEditor(bool value) {
    if (TZvInplaceEdit* editor = NormalEdit()) editor->SetWordWrap(value);
}

void ZOzeVuzuroVize::SetMaxEditLength(int value) {
    FMaxEditLength = value;
    // An open editor takes the new limit at once.
    if (TZvInplaceEdit* edit = NormalEdit()) {
        // The editor's own limit takes the value as it is, since WMChar and Paste test it with >
        // 0; the control's limit gets 0 for a negative value.
        edit->SetLengthLimit(value);
        edit->SetMaxLength(value > 0 ? value : 0);
    }
}

// ---- contents and look --------------------------------------------------------------------------

void TZvInplaceEdit::UpdateContents() {
    // Keeps Change from reporting the loading of the cell's text as an edit. The flag stays set
    // past this method, until WMSetFocus clears it.
    FGrid->FNoEditChange = true;
    // A right-aligned cell is edited right-aligned.
    FValign = (FGrid->CalcCellAlignment(FGrid->GetRealCol(), FGrid->Row()) & 0xFF) == ui::taRightJustify;
    ui::TInplaceEdit::UpdateContents();
    FWordWrap = FGrid->WordWrap();
    // Set in both cases, so that the mask character of a password cell does not stay on for the
    // next cell.
    SetPasswordChar(FGrid->EditControl == edPassword ? FGrid->PasswordChar.unicode() : char16_t(0));
    FLengthLimit = FGrid->MaxEditLength();
    SetMaxLength(FGrid->MaxEditLength() > 0 ? FGrid->MaxEditLength() : 0);
    // Backspace or Delete in the cell edited before may have left Workmode off, which would keep
    // DoChange from completing lookup items here.
    GotKey = false;
    Workmode = true;
    ApplyCellLook();
    // OnGetEditorProp may change the cell's look after the framework's own updates: once more later.
    if (WM_GRIDEDITPROP()) ui::PostMessage(this, WM_GRIDEDITPROP(), 0, 0);
}

void TZvInplaceEdit::BoundsChanged() {
    // The grid's lines at the right and bottom stay visible: a wide line takes half its width more.
    const int lineWidth = FGrid->GridLineWidth();
    const int a = lineWidth >= 2 ? 1 + lineWidth / 2 : 1;
    const ui::TRect r = FGrid->CellRect(FGrid->Col(), FGrid->Row());
    // A cell scrolled out of view has no rectangle; the editor then keeps the bounds it had.
    if (r.IsEmpty()) return;
    SetBounds(r.Left, r.Top, std::max(0, r.Width() - a), std::max(0, r.Height() - a));
    // Taken after SetBounds because it is computed from the new width and height, and because
    // resizing an edit window resets its formatting rectangle. EM_SETRECTNP sets it without a
    // redraw.
    ui::TRect format{3, 3, Width() - 4, Height() - a};
    Perform(ui::EM_SETRECTNP, 0, reinterpret_cast<std::intptr_t>(&format));
    if (lineWidth > 1) FGrid->Invalidate();
}

// Copies the cell's colour, font and alignment to the editor; the other results of
// GetVisualProperties are fetched because the call fills them, and are dropped. It runs twice for
// a loaded cell, directly from UpdateContents and again through the posted message, so it must
// stay repeatable.
void TZvInplaceEdit::ApplyCellLook() {
    const int col = FGrid->Col(), row = FGrid->Row();
    ui::TGridDrawState state = 0;
    ui::TBrush brush;
    ui::TFont font;
    ui::TColor colorTo = ui::clNone, mirrorColor = ui::clNone, mirrorColorTo = ui::clNone;
    TAlignment ha = ui::taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = false;
    TCellGradientDirection gd{};
    FGrid->GetVisualProperties(col, row, state, false, false, true, brush, colorTo, mirrorColor,
                               mirrorColorTo, font, ha, va, ww, gd);
    SetColor(brush.Color());
    Font().Assign(font);
    SetAlignment(ha);
    // Remembers the edited cell, its column as displayed, so that WMKillFocus and LeaveToGrid can
    // still name it after the grid's current cell has changed.
    FColE = col;
    FRowE = row;
    // Comes last, so that what the program sets for this cell is not overwritten by the look
    // applied above.
    FGrid->GetEditorProp(FGrid->DisplToRealCol(col), row, nullptr);
}

// ---- messages -----------------------------------------------------------------------------------

void TZvInplaceEdit::WndProc(ui::TMessage& m) {
    // Zero means there is no message id; without the first test a plain message 0 would then be
    // taken for the grid's own. UpdateContents makes the same test before posting.
    if (m.Msg != 0 && m.Msg == WM_GRIDEDITPROP()) {
        // The message was posted, so the editor may have been hidden before it arrives.
        if (Visible()) ApplyCellLook();
        return;
    }
    switch (m.Msg) {
        // Keys pressed with Alt come as WM_SYSKEYDOWN. Any other such key clears the flag, which
        // WMKillFocus reads to keep the edit open.
        case ui::WM_SYSKEYDOWN: FAltBack = m.WParam == ui::VK_BACK; break;
        case ui::WM_SYSKEYUP:
            if (m.WParam == ui::VK_BACK) FAltBack = false;
            break;
        case ui::WM_KEYDOWN:
        case ui::WM_SETFOCUS:
            // The guard lasts only until the editor hears from the user again: a release that went
            // elsewhere must not leave every later focus loss ignored.
            FAltBack = false;
            break;
        case ui::WM_COPY:
        case ui::WM_CUT: {
            bool allow = true;
            // A refusal returns before the base class sees the message, so neither the clipboard
            // nor the text changes.
            auto& handler = m.Msg == ui::WM_COPY ? FGrid->OnClipboardCopy : FGrid->OnClipboardCut;
            if (handler) handler(this, allow);
            if (!allow) return;
            break;
        }
        // The control's own paste is replaced altogether: the base class would insert the text
        // without the checks Paste makes for the cell's kind.
        case ui::WM_PASTE: Paste(); return;
        case ui::CM_WANTSPECIALKEY:
            // A nonzero result claims Tab for the editor, so the form does not move the focus and
            // the key reaches WMKeyDown.
            if (m.WParam == ui::VK_TAB && FGrid->EditorWantsTab()) {
                m.Result = 1;
                return;
            }
            break;
        default: break;
    }
    ui::TInplaceEdit::WndProc(m);
}

// Judges one character before it is inserted, against the text and selection as they stand. False
// drops it; the case kinds may also replace it through the reference, and WMChar inserts what is
// left in ch. With ctrl the numeric kinds let control characters such as that of Ctrl+C through.
bool TZvInplaceEdit::FilterChar(char16_t& ch, bool ctrl) {
    const QString text = Text();
    const bool control = ch == 8 || ch == 9 || ch == 13 || ch == 27;
    switch (FGrid->EditControl) {
        case edNumeric:
            // The last test is there for a text such as -5: a 3 typed in front of the sign would
            // make 3-5.
            if (ctrl || control || (IsDigit(ch) && !LandsBeforeSign(text, SelStart(), SelLength())))
                return true;
            if (ch == u'-' && !text.contains(u'-') && SelStart() == 0) return true;
            Beep();
            return false;
        case edPositiveNumeric:
            if (ctrl || control || IsDigit(ch)) return true;
            Beep();
            return false;
        case edFloat:
        case edPositiveFloat: {
            const bool candidate = control || IsDigit(ch) || ch == u',' || ch == u'.' ||
                                   (ch == u'-' && FGrid->EditControl == edFloat);
            // Other characters are dropped without a beep, unless Ctrl is held.
            if (!candidate) return ctrl;
            const char16_t decimal = LocaleDecimalSeparator().unicode();
            const char16_t thousand = LocaleThousandSeparator().unicode();
            // One decimal separator is enough: with a comma as separator, a second comma in 1,5 is
            // refused, but it passes when the selection holds the first one, which it then
            // replaces.
            if (ch == decimal && text.contains(QChar(decimal)) && !SelText().contains(QChar(decimal)))
                return false;
            // Thousand separators are dropped while typing, even though the candidate test above
            // lets both the comma and the period through.
            if (ch == thousand) return false;
            // A minus needs the caret at the start of a text without one, or a selection that
            // holds the existing minus and is replaced by the new one.
            if (ch == u'-' && (SelStart() != 0 || text.contains(u'-')) && !SelText().contains(u'-')) {
                Beep();
                return false;
            }
            return true;
        }
        case edCapital:
        case edUpperCase: ch = QChar(ch).toUpper().unicode(); return true;
        case edLowerCase: ch = QChar(ch).toLower().unicode(); return true;
        case edValidChars:
            if (ctrl || ch == 8 || ch == 10 || ch == 13) return true;
            // A non-empty ValidChars string decides alone; the set is asked just when that string
            // is empty, and then for codes below 256.
            if (!FGrid->ValidChars.isEmpty() ? FGrid->ValidChars.contains(QChar(ch))
                                             : ch < 256 && FGrid->ValidCharSet.test(ch))
                return true;
            Beep();
            return false;
        // edMixedCase passes here unchanged: WMChar recases the whole text after the insertion,
        // since a letter's case depends on what stands before it.
        default: return true;
    }
}

// Maps and filters the character, lets the base class insert it, then recases a mixed-case text
// and moves on from a full field. The keypad mapping must come before FilterChar: with a comma as
// decimal separator, the keypad's period is judged and inserted as a comma.
void TZvInplaceEdit::WMChar(ui::TMessage& m) {
    auto ch = static_cast<char16_t>(m.WParam);
    const TNavigation& nav = FGrid->Navigation();
    const bool multiLine = FGrid->WordWrap() || FGrid->Multilinecells;
    if (ch == u'.' && (m.LParam & kKeypadDecimalBit) && FGrid->ExcelStyleDecimalSeparator)
        ch = LocaleDecimalSeparator().unicode();
    // Ctrl+A also arrives as character 1; WMKeyDown has already dealt with the key.
    if (ch == 1) return;
    // Character 10 is what Ctrl+Enter produces. The condition matches the one in WMKeyDown, so key
    // and character are refused together.
    if (ch == 10 && !(nav.AllowCtrlEnter && multiLine)) return;
    // At the limit a character still passes when it replaces a selection. With a limit of 5 and
    // 12345 in the field, a 6 is dropped, while Backspace, Escape and Enter go on.
    if (FLengthLimit > 0 && Text().size() == FLengthLimit && SelLength() == 0 && ch != 8 && ch != 27 &&
        ch != 13)
        return;
    const TEditorType kind = FGrid->EditControl;
    const bool plainText = kind == edNormal || kind == edCapital || kind == edMixedCase ||
                           kind == edLowerCase || kind == edUpperCase || kind == edValidChars;
    if (plainText && ch == 13 && nav.LineFeedOnEnter) {
        // Goes straight to the window's default handling, which inserts the line break; FilterChar
        // and the grid's treatment of Enter are passed by.
        DefaultHandler(m);
        return;
    }
    if (!FilterChar(ch, ui::GetKeyState(ui::VK_CONTROL) < 0)) return;
    // Read before the insertion because SetText loses the caret: a letter typed at position 3
    // leaves it at 4 after recasing.
    const int caretBefore = SelStart();
    m.WParam = ch;
    ui::TInplaceEdit::WMChar(m);
    if (kind == edMixedCase) {
        const QString cased = ProperCaseText(Text());
        if (cased != Text()) {
            SetText(cased);
            SetSel(caretBefore + 1, caretBefore + 1);
        }
    }
    // A full field moves on by itself.
    const int length = static_cast<int>(Text().size());
    // Acts as if Enter had been pressed once the limit is reached with the caret at the end: with
    // a limit of 4, the 4 that completes 1234 moves on, while a change in the middle of a full
    // text does not.
    if (nav.AdvanceAuto() && nav.AdvanceOnEnter && FGrid->MaxEditLength() > 0 &&
        length == FGrid->MaxEditLength() && SelLength() == 0 && SelStart() == length) {
        char16_t enter = 13;
        FGrid->KeyPress(enter);
    }
}

// Follows a failed ValidateCell, which leaves in FNewCellText the text to show. FOldCellText goes
// back to what WMKeyDown read before storing or validating, so the next attempt starts from the
// same old value.
void TZvInplaceEdit::RestoreRefused(const QString& old) {
    SetText(FGrid->FNewCellText);
    if (FGrid->Navigation().EditSelectAll) {
        SelectAll();
    } else {
        const int end = static_cast<int>(Text().size());
        SetSel(end, end);
    }
    Invalidate();
    FGrid->FOldCellText = old;
}

// Turns a point of the grid into one of the editor: with the editor at 120, 40, the point 130, 45
// becomes 10, 5. The low word of the answer is the character index.
void TZvInplaceEdit::PlaceCaretAt(ui::TPoint gridPoint) {
    const auto answer = static_cast<std::uintptr_t>(
        Perform(ui::EM_CHARFROMPOS, 0, ui::MakeLParam(gridPoint.X - Left(), gridPoint.Y - Top())));
    const int pos = ui::LoWord(answer);
    SetSel(pos, pos);
}

bool TZvInplaceEdit::CaretOnFirstLine() const {
    return LineOf(CaretIndex()) == 0;
}

// In a text of one line this and CaretOnFirstLine both hold, so Up and Down both leave the cell.
bool TZvInplaceEdit::CaretOnLastLine() const {
    return LineOf(CaretIndex()) >= static_cast<int>(VisualLines().size()) - 1;
}

// The grid handles the message first and may change it, so the key is read after that call. Keys
// that leave the cell validate the text before anything moves; on a refusal WParam is set to 0,
// RestoreRefused puts the text back and the editor stays open. Up, Down and Enter go on to the
// base class once validated, while Tab and the Shift+arrow exits finish here.
void TZvInplaceEdit::WMKeyDown(ui::TMessage& m) {
    FGrid->EditorWMKeyDown(m);
    const auto key = static_cast<std::uint16_t>(m.WParam);
    const ui::TShiftState shift = ui::ShiftStateFromKeyboard();
    const bool ctrl = shift & ui::ssCtrl, withShift = shift & ui::ssShift;
    TNavigation& nav = FGrid->Navigation();
    // The caret and text before the key acts: KeyUp needs the one to see whether Right began at
    // the end, WalkOut the other to undo a refused exit.
    FOldSelStart = SelStart();
    FKeyDownText = Text();
    if (key == ui::VK_ESCAPE) {
        // The text is put back before the editor is hidden, and no validation is asked for.
        SetText(FGrid->CellCache());
        ui::TInplaceEdit::WMKeyDown(m);
        FGrid->HideInplaceEdit();
        return;
    }
    // AltGr is reported as Ctrl with the right Alt key; the last test leaves AltGr+A to the
    // keyboard layouts that type a character with it.
    if (ctrl && key == 'A' && ui::GetKeyState(ui::VK_RMENU) >= 0) {
        SelectAll();
        m.WParam = 0;
        return;
    }
    const bool multiLine = FGrid->WordWrap() || FGrid->Multilinecells;
    if (ctrl && key == ui::VK_RETURN && !(nav.AllowCtrlEnter && multiLine)) {
        m.WParam = 0;
        // The program hears of the key through a copy, so what its handler writes there has no
        // effect on this message.
        std::uint16_t k = ui::VK_RETURN;
        if (FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, k, ui::ssCtrl);
        return;
    }
    const QString newText = Text();
    // A copy taken before storeCurrent and ValidateCell run, for RestoreRefused.
    const QString old = FGrid->FOldCellText;
    const int length = static_cast<int>(newText.size());
    // The current cell gets the text without a validation of its own.
    auto storeCurrent = [&] {
        TValueScope<bool> validating(FGrid->FValidating, true);
        FGrid->SetCurrentCell(newText);
    };
    bool rowMoved = false, validated = false;
    const int editCol = FGrid->Col(), editRow = FGrid->Row();
    if (key == ui::VK_TAB && FGrid->EditorWantsTab()) {
        m.WParam = 0;
        if (FGrid->ValidateCell(newText)) {
            SetText(FGrid->FNewCellText);
            FGrid->HideInplaceEdit();
            // With goTabs the grid moves at once, backwards with Shift. Otherwise Tab is posted to
            // the grid, which handles it as its own key after this message is finished.
            if (FGrid->Options() & ui::goTabs)
                FGrid->NavigateFromEditor(withShift);
            else
                ui::PostMessage(FGrid, ui::WM_KEYDOWN, ui::VK_TAB, 0);
        } else {
            RestoreRefused(old);
            std::uint16_t k = ui::VK_TAB;
            if (FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, k, shift);
        }
        return;
    }
    if (nav.CursorWalkEditor && withShift &&
        ((key == ui::VK_LEFT && CaretIndex() == 0) || (key == ui::VK_RIGHT && CaretIndex() == length))) {
        // Shift+Left at the start or Shift+Right at the end has nothing more to select: it closes
        // the editor and gives the grid the focus, with the current cell unchanged.
        m.WParam = 0;
        storeCurrent();
        if (FGrid->ValidateCell(newText)) {
            SetText(FGrid->FNewCellText);
            FGrid->HideInplaceEdit();
            if (FGrid->CanFocus()) FGrid->SetFocus();
        } else {
            RestoreRefused(old);
        }
        return;
    }
    if ((key == ui::VK_UP && CaretOnFirstLine()) || (key == ui::VK_DOWN && CaretOnLastLine())) {
        // The row is about to change, so the text is stored and validated while the grid still
        // stands on the edited cell; the base class handles the key further down.
        storeCurrent();
        if (!FGrid->ValidateCell(newText)) {
            m.WParam = 0;
            RestoreRefused(old);
            return;
        }
        SetText(FGrid->FNewCellText);
        rowMoved = validated = true;
    } else if (key == ui::VK_RETURN && !nav.LineFeedOnEnter && !ctrl) {
        if (!FGrid->ValidateCell(newText)) {
            m.WParam = 0;
            RestoreRefused(old);
            return;
        }
        SetText(FGrid->FNewCellText);
        validated = true;
    } else if (key == ui::VK_HOME && !ctrl && !withShift) {
        // The caret goes to the start of the whole text, not of its line; the base class then
        // handles Home from there. End does the same with the last position.
        SetSel(0, 0);
    } else if (key == ui::VK_END && !ctrl && !withShift) {
        SetSel(length, length);
    }
    if (ctrl && key == ui::VK_RETURN && nav.LineFeedOnEnter) {
        // Reached just when AllowCtrlEnter holds in a multi-line grid, the other case having
        // returned above. Enter makes a line break in this mode, so Ctrl+Enter is handed to the
        // base class as a carriage return.
        m.WParam = 0;
        char16_t cr = 13;
        ui::TInplaceEdit::KeyPress(cr);
    } else {
        ui::TInplaceEdit::WMKeyDown(m);
    }
    // The key validated the edit but left it open on its cell (Up on the first row, Down on the
    // last): what is typed next is a change of its own, which the edit's end validates and records.
    if (validated && FGrid->EditMode && !FGrid->FEditing && FGrid->Col() == editCol &&
        FGrid->Row() == editRow)
        FGrid->FEditing = true;
    // Must follow the base call, which may have changed the current row: the selection is moved to
    // the row the grid stands on now.
    if (rowMoved && FGrid->MouseActions().DisjunctRowSelect()) {
        FGrid->ClearRowSelect();
        FGrid->SetRowSelect(FGrid->Row(), true);
    }
}

void TZvInplaceEdit::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    // KeyUp compares with this to tell a Left that began at the start from one that just arrived
    // there.
    FSelKeyDown = SelStart();
    // Without this DoChange would bring back, on the key's release, the completed part the user
    // has just deleted.
    if (key == ui::VK_BACK || key == ui::VK_DELETE)
        Workmode = false;
    else if (key != ui::VK_RETURN && key != ui::VK_UP && key != ui::VK_DOWN)
        Workmode = true;
    const bool multiLine = FGrid->WordWrap() || FGrid->Multilinecells;
    if (key == ui::VK_RETURN && !FGrid->Navigation().AllowCtrlEnter && multiLine) FGrid->FEditing = false;
    if (key == ui::VK_RETURN && (shift & (ui::ssCtrl | ui::ssShift)) && FGrid->SizeWhileTyping().Height &&
        FGrid->Multilinecells) {
        const int row = FGrid->Row();
        // One more than the breaks for the lines there are, and one for the line this key adds: a
        // text with one break has 2 lines and is about to have 3.
        const int lines = static_cast<int>(Text().count(u'\n')) + 2;
        {
            TValueScope<bool> synch(FGrid->ColumnSize().SynchWithGrid, false);
            // If the row already needs more lines than this text will have, it is fitted to its
            // contents; otherwise the count is used, because the new break is not in the text yet.
            if (lines < FGrid->MaxLinesInRow(row))
                FGrid->AutoSizeRow(row, 0);
            else
                FGrid->SizeRowToLines(row, lines, 0);
        }
        if (FGrid->OnEndRowSize) FGrid->OnEndRowSize(FGrid, row);
    }
    // Up and Down inside a text of several lines stay in the editor.
    if ((key == ui::VK_UP && !CaretOnFirstLine()) || (key == ui::VK_DOWN && !CaretOnLastLine())) {
        // Skips both EditorKeyDown and the in-place editor's own handling, so the key moves the
        // caret and not the grid's row.
        ui::TCustomMaskEdit::KeyDown(key, shift);
        return;
    }
    FGrid->EditorKeyDown(key, shift);
    ui::TInplaceEdit::KeyDown(key, shift);
}

// Leaves the cell sideways after an arrow key at the edge of the text. The text is validated
// first; a refusal restores the text from before the key, selects it and keeps the editor open.
void TZvInplaceEdit::WalkOut(bool forward) {
    const QString before = FKeyDownText;
    const int col = FGrid->Col(), row = FGrid->Row();
    // Forward skips the rest of a merged block: from a block over columns 2 to 4 the target is 5.
    const int target = forward ? FGrid->DisplayedBlock(col, row).Right + 1 : col - 1;
    // Fixed columns are no target: with 10 columns, one of them fixed at the right, the walk
    // forward may start from column 7 at most and reaches 8.
    const bool inRange =
        forward ? col < FGrid->ColCount() - FGrid->FixedRightCols() - 1 : col > FGrid->FixedCols();
    auto refuse = [&] {
        SetText(before);
        SelectAll();
    };
    if (inRange && target >= 0 && target < FGrid->ColCount() &&
        FGrid->IsControlCell(FGrid->DisplToRealCol(target), row)) {
        if (!FGrid->ValidateCell(Text())) return refuse();
        FGrid->HideInplaceEdit();
        // A neighbour with a control is just made current; the advance below, which may open an
        // editor, is skipped.
        FGrid->SetCol(target);
        return;
    }
    if (!FGrid->ValidateCell(Text())) return refuse();
    FGrid->HideInplaceEdit();
    TNavigation& nav = FGrid->Navigation();
    const TAdvanceDirection direction = nav.AdvanceDirection();
    const bool vertical = direction == adTopBottom || direction == adTopBottomInCol;
    // The advance follows the navigation's direction, and a vertical one would turn Left or Right
    // into a row change. The scope below puts the setting back even if a handler throws.
    if (vertical) nav.SetAdvanceDirection(adLeftRight);
    {
        TScopeExit restore([&] {
            if (vertical) nav.SetAdvanceDirection(direction);
        });
        FGrid->AdvanceAfterEdit(col, row, true, false, forward, true, true);
    }
    if (nav.CursorWalkAlwaysEdit)
        FGrid->ShowInplaceEdit();
    else
        FGrid->HideInplaceEdit();
}

// The walk happens on release but needs the caret to have been at the edge when the key went down.
// In abc with the caret at 2, Right brings it to 3 and stays; the next Right leaves the cell.
void TZvInplaceEdit::KeyUp(std::uint16_t& key, ui::TShiftState shift) {
    const bool noModifier = !(shift & (ui::ssShift | ui::ssCtrl | ui::ssAlt));
    if (FGrid->Navigation().CursorWalkEditor && noModifier && SelLength() == 0) {
        if (key == ui::VK_LEFT && SelStart() == 0 && FSelKeyDown == 0) {
            key = 0;
            WalkOut(false);
            return;
        }
        if (key == ui::VK_RIGHT && FOldSelStart == Text().size()) {
            key = 0;
            WalkOut(true);
            return;
        }
    }
    ui::TInplaceEdit::KeyUp(key, shift);
    // A descendant follows whether the text being typed is a formula.
    FGrid->EditFormulaMode(Text().startsWith(QLatin1Char('=')));
    DoChange();
    FitWhileTyping();
}

void TZvInplaceEdit::FitWhileTyping() {
    // The key may have closed the editor by now; a hidden one has nothing to fit.
    if (!Visible()) return;
    if (FGrid->SizeWhileTyping().Width) FGrid->FitColumnWidth(FGrid->Col(), false);
    if (FGrid->SizeWhileTyping().Height && FGrid->WordWrap()) {
        const int row = FGrid->Row();
        {
            TValueScope<bool> synch(FGrid->ColumnSize().SynchWithGrid, false);
            FGrid->AutoSizeRow(row, 0);
        }
        if (FGrid->OnEndRowSize) FGrid->OnEndRowSize(FGrid, row);
    }
}

void TZvInplaceEdit::KeyPress(char16_t& key) {
    const TNavigation& nav = FGrid->Navigation();
    if (key == 13 && !nav.LineFeedOnEnter && !FGrid->ValidateCell(Text())) {
        // A refused Enter shows the cell's text again, and clearing the key stops the handling
        // before the base class.
        SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
        key = 0;
        return;
    }
    // Noted beforehand because the base class gets the key by reference and may clear it.
    const bool enter = key == 13;
    ui::TInplaceEdit::KeyPress(key);
    // A masked field that is complete moves on.
    if (!enter && nav.AdvanceAuto() && IsMasked() && !Text().contains(u' ') && SelStart() == Text().size()) {
        // A space counts as a mask position not yet filled. The grid gets an Enter in place of the
        // typed key, which is then cleared so that it has no further effect.
        key = 13;
        FGrid->KeyPress(key);
        key = 0;
    }
}

// Completes the text before the caret with the first lookup item that begins with it, and selects
// the added part so that the next key replaces it. With London in the list and case ignored, lo
// becomes london with positions 2 to 6 selected. That selection also makes the next call return at
// once.
void TZvInplaceEdit::DoChange() {
    if (!Workmode || SelLength() != 0) return;
    if (!FGrid->Lookup || FGrid->LookupItems.isEmpty()) return;
    const int caret = SelStart();
    const QString prefix = Text().left(caret);
    // An empty prefix completes nothing: deleting everything must not bring back the first item.
    if (prefix.isEmpty()) return;
    const Qt::CaseSensitivity cs = FGrid->LookupCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& item : FGrid->LookupItems) {
        if (!item.startsWith(prefix, cs)) continue;
        // The typed letters keep their case; the item supplies the rest, at most 255 characters,
        // in place of whatever stood after the caret.
        const QString completed = prefix + item.mid(prefix.size()).left(255);
        if (completed != Text()) SetText(completed);
        SetSel(static_cast<int>(prefix.size()), static_cast<int>(completed.size()));
        GotKey = false;
        return;
    }
}

void TZvInplaceEdit::Change() {
    ui::TInplaceEdit::Change();
    if (!FGrid->FNoEditChange && FGrid->OnEditChange)
        FGrid->OnEditChange(FGrid, FGrid->Col(), FGrid->Row(), Text());
}

// ---- clipboard ----------------------------------------------------------------------------------

void TZvInplaceEdit::Paste() {
    ui::TClipboard& clipboard = ui::Clipboard();
    if (!clipboard.HasFormat(ui::CF_TEXT) && !clipboard.HasFormat(ui::CF_UNICODETEXT)) return;
    bool allow = true;
    // Both handlers share one allow flag, and the length test comes after them.
    QString pasted = clipboard.AsText();
    const int col = FGrid->Col(), row = FGrid->Row();
    if (FGrid->OnClipboardPaste) FGrid->OnClipboardPaste(this, allow);
    if (FGrid->OnClipboardBeforePasteCell) FGrid->OnClipboardBeforePasteCell(this, col, row, pasted, allow);
    if (!allow || (FLengthLimit > 0 && pasted.size() > FLengthLimit)) return;
    // Drops one closing line end, which copied rows and cells often carry; breaks inside the text
    // stay.
    if (pasted.endsWith(QStringLiteral("\r\n"))) pasted.chop(2);
    const int selStart = SelStart(), selLength = SelLength();
    // Builds the whole text the paste would give, and the checks below judge that, not the pasted
    // piece: 9 pasted over the 23 of 1234 gives 194. A paste that fails is dropped entirely, not
    // shortened.
    QString result = Text();
    result.replace(selStart, selLength, pasted);
    if (FLengthLimit > 0 && result.size() > FLengthLimit) return;
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    switch (FGrid->EditControl) {
        case edNumeric:
        case edPositiveNumeric:
            if (NumericTextKind(result, fs) != 0) return;
            if (FGrid->EditControl == edPositiveNumeric && result.contains(u'-')) return;
            break;
        case edFloat:
        case edPositiveFloat: {
            // Kind 0 is accepted by all four number kinds, kind 1 just by the two float ones; any
            // other kind drops the paste.
            const int numberKind = NumericTextKind(result, fs);
            if (numberKind != 0 && numberKind != 1) return;
            if (FGrid->EditControl == edPositiveFloat && result.contains(u'-')) return;
            break;
        }
        case edMixedCase: result = ProperCaseText(result); break;
        case edLowerCase: result = result.toLower(); break;
        case edUpperCase: result = result.toUpper(); break;
        case edValidChars:
            for (QChar ch : result)
                if (!FGrid->ValidChars.contains(ch)) return;
            break;
        default: break;
    }
    const int pastedLength = static_cast<int>(pasted.size());
    UserChange(result, selStart + pastedLength, false);
    FGrid->SetCurrentCellEditText(Text());
    // With no selection before, the caret ends behind the pasted text: 4 characters pasted at 3
    // put it at 7. If a selection was replaced, the new text is selected in its place.
    if (selLength == 0)
        SetSel(selStart + pastedLength, selStart + pastedLength);
    else
        SetSel(selStart, selStart + pastedLength);
    if (FGrid->OnClipboardAfterPasteCell) FGrid->OnClipboardAfterPasteCell(this, col, row, Text());
}

// ---- focus and mouse ----------------------------------------------------------------------------

void TZvInplaceEdit::WMSetFocus(ui::TMessage& m) {
    ui::TInplaceEdit::WMSetFocus(m);
    // Marks an edit whose end LeaveToGrid still has to report.
    FGotFocus = true;
    // Loading is over: from here on changes reach OnEditChange.
    FGrid->FNoEditChange = false;
    FLengthLimit = FGrid->MaxEditLength();
    SetMaxLength(FGrid->MaxEditLength() > 0 ? FGrid->MaxEditLength() : 0);
    const TNavigation& nav = FGrid->Navigation();
    if (IsMasked() && nav.ImproveMaskSel) {
        // Selecting the first position makes the first typed character replace it.
        SetSel(0, 1);
        return;
    }
    if (!nav.EditSelectAll) {
        const int end = static_cast<int>(Text().size());
        SetSel(end, end);
    }
}

// Decides whether losing the focus ends the edit. An inner loss, a held Alt+Backspace and a cell
// scrolled out of view return early and leave it open. Otherwise the edit ends in LeaveToGrid,
// after a validation here if the focus goes anywhere but to the grid.
void TZvInplaceEdit::WMKillFocus(ui::TMessage& m) {
    // Hiding the editor while it loses the focus moves the focus once more: that inner loss is the
    // same leave.
    if (FFocusLeaving) {
        ui::TInplaceEdit::WMKillFocus(m);
        return;
    }
    FGrid->FStartEditChar = 0;
    // The comparison is case-sensitive, so Paris and paris are both remembered.
    if (FGrid->LookupHistory && !FGrid->LookupItems.contains(Text())) FGrid->LookupItems.append(Text());
    FGrid->EditFormulaMode(false);
    ui::TInplaceEdit::WMKillFocus(m);
    // Alt+Backspace is held (undo in the editor): the edit goes on when the focus comes back.
    if (FAltBack) return;
    // WParam of this message holds the handle of the window that receives the focus.
    const bool toGrid = ui::FindControl(static_cast<std::uintptr_t>(m.WParam)) == FGrid;
    // The framework only hid the window because its cell scrolled out of view, and gave the focus
    // to the grid: the edit goes on and the editor comes back with its cell. Any other move of the
    // focus to the grid (Enter, a key the grid handles) ends the edit here, so that the next edit
    // asks its cell's kind afresh.
    if (toGrid && FGrid->EditorMode() && FGrid->EditMode &&
        (HiddenOutOfView() || FGrid->CellRect(FGrid->Col(), FGrid->Row()).IsEmpty()))
        return;
    if (!toGrid) {
        // Leaving for another window: the value typed so far is validated like any other leave; a
        // refusal has put back the snapshot (or the handler's value) before the editor closes.
        TValueScope<bool> leaving(FFocusLeaving, true);
        // Shared by the normal and the throwing path, so an exception from a validation handler
        // does not leave the grid in edit mode.
        auto close = [&] {
            FGrid->HideInplaceEdit();
            FGrid->FEditing = false;
            FGrid->EditMode = false;
        };
        try {
            // The result is not needed: the focus is already on its way, so a refusal cannot hold
            // the editor open.
            FGrid->ValidateCell(Text());
        } catch (...) {
            close();
            throw;
        }
        close();
        FGrid->SelectCell(FColE, FRowE);
    }
    LeaveToGrid();
}

// Ends an edit that WMKillFocus left open because its cell was scrolled away: the editor is hidden
// and without focus, but FGotFocus is still set. Returns whether there was such an edit.
bool TZvInplaceEdit::EndEditOutOfView() {
    if (Visible() || Focused() || !FGotFocus) return false;
    LeaveToGrid();
    return true;
}

// Reloads the editor with the current cell's text without raising OnEditChange, then reports the
// end of the edit once.
void TZvInplaceEdit::LeaveToGrid() {
    {
        TValueScope<bool> noChange(FGrid->FNoEditChange, true);
        SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
    }
    FGrid->EditCaretMoved(Text(), ui::TPoint{-1, -1}, -1);
    if (FGotFocus) {
        // Cleared before the call, so that a handler which moves the focus or ends the edit again
        // does not cause a second report.
        FGotFocus = false;
        FGrid->NotifyEditDone(FGrid->DisplToRealCol(FColE), FRowE);
    }
}

void TZvInplaceEdit::WMLButtonDblClk(ui::TMessage& m) {
    ui::TInplaceEdit::WMLButtonDblClk(m);
    // This event takes the row first, unlike OnEditChange, which takes the column first.
    if (FGrid->OnDblClickCell) FGrid->OnDblClickCell(FGrid, FGrid->Row(), FGrid->Col());
}

}  // namespace grid
