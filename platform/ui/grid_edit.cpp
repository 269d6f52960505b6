// The framework grid's in-place editor protocol and its masked-edit editor.
#include "platform/ui/application.h"
#include "platform/ui/grids.h"

namespace ui {

// ---- the grid's side ---------------------------------------------------------------------------

bool TCustomGrid::CanEditShow() {
    // The editor shows only in editor mode, with goEditing set and goRowSelect clear, on a grid
    // that has a window and is not being destroyed. Without goAlwaysShowEditor the grid must also
    // be the active control.
    return (FOptions & goEditing) && !(FOptions & goRowSelect) && FEditorMode && !IsDestroying() &&
           HandleAllocated() && ((FOptions & goAlwaysShowEditor) || IsActiveControl());
}

bool TCustomGrid::CanEditAcceptKey(char16_t) {
    return true;
}

bool TCustomGrid::CanEditModify() {
    return true;
}

TInplaceEdit* TCustomGrid::CreateEditor() {
    return new TInplaceEdit(this);
}

QString TCustomGrid::GetEditText(int, int) {
    return {};
}

// The base grid stores nothing. Text arrives here from Change as well as from UpdateText on
// closing, so the same text can come twice.
void TCustomGrid::SetEditText(int, int, const QString&) {}

QString TCustomGrid::GetEditMask(int, int) {
    return {};
}

int TCustomGrid::GetEditLimit() {
    return 0;
}

void TCustomGrid::SetEditorMode(bool value) {
    if (!value) {
        HideEditor();
        return;
    }
    ShowEditor();
    if (FInplaceEdit && FInplaceEdit->Visible()) {
        // UpdateEdit selects the whole text when it fills the editor; this puts the caret at the
        // end instead, so typing appends.
        const int end = FInplaceEdit->EditText().size();
        FInplaceEdit->SetSel(end, end);
    }
}

void TCustomGrid::ShowEditor() {
    // The editor opens where it shows: out of view it would stay hidden, without the focus, and
    // what is typed for it would be lost.
    ClampInView(FCurrent);
    // Set before UpdateEdit, because CanEditShow tests it. It stays set when showing is refused,
    // so a later UpdateEdit can still open the editor.
    FEditorMode = true;
    UpdateEdit();
}

void TCustomGrid::ShowEditorChar(char16_t ch) {
    ShowEditor();
    // The character that opened the editor is posted on to it. A freshly filled editor has its
    // text selected, so the character replaces the old contents.
    if (FInplaceEdit && FInplaceEdit->Visible()) PostMessage(FInplaceEdit, WM_CHAR, ch, 0);
}

void TCustomGrid::HideEditor() {
    // Cleared first, so that an UpdateEdit reached while the focus moves finds CanEditShow false
    // and does not reopen the editor.
    FEditorMode = false;
    HideEdit();
}

void TCustomGrid::HideEdit() {
    if (!FInplaceEdit) return;
    // The text is written while the cell is still known. The -1 pair then makes the next
    // UpdateEdit see a different cell and reload, even for the same one.
    UpdateText();
    FInplaceCol = -1;
    FInplaceRow = -1;
    FInplaceEdit->HideEditor();
}

void TCustomGrid::UpdateText() {
    // Writes to the cell the editor was filled from; FCurrent may already be another one.
    if (FInplaceEdit && FInplaceCol != -1 && FInplaceRow != -1)
        SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

void TCustomGrid::UpdateEdit() {
    if (!CanEditShow()) return;
    auto fill = [&] {
        FInplaceCol = FCurrent.X;
        FInplaceRow = FCurrent.Y;
        FInplaceEdit->UpdateContents();
        FInplaceEdit->SelectAll();
    };
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        // The grid must be linked before fill(), since UpdateContents returns at once without one.
        FInplaceEdit->SetGrid(this);
        FInplaceEdit->SetParent(this);
        fill();
    } else if (FCurrent.X != FInplaceCol || FCurrent.Y != FInplaceRow) {
        // Commits before reloading: with the editor on (2,3) and the current cell now (3,3), the
        // old text goes to (2,3) before fill() takes over (3,3).
        HideEdit();
        fill();
    }
    // Asked again because hiding and filling call out to the cell text methods. For an unchanged
    // cell only this step runs, moving the editor without touching its text or selection.
    if (CanEditShow()) FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}

// ---- the editor --------------------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TComponent* owner) : TCustomMaskEdit(owner) {
    SetVisible(false);
    SetTabStop(false);
    SetBorderWidth(0);
    SetParentFont(true);
}

void TInplaceEdit::UpdateContents() {
    if (!FGrid) return;
    // Keeps Change from writing the text being loaded straight back to the grid.
    FUpdating = true;
    const int col = FGrid->Col(), row = FGrid->Row();
    SetEditMask(FGrid->GetEditMask(col, row));
    SetText(FGrid->GetEditText(col, row));
    SetMaxLength(FGrid->GetEditLimit());
    SetReadOnly(!FGrid->CanEditModify());
    // Read back from the editor, so Restore compares with what the editor itself reports once mask
    // and limit are set.
    FStartText = Text();
    FOutOfView = false;
    FUpdating = false;
}

void TInplaceEdit::Restore() {
    if (Text() != FStartText) SetText(FStartText);
}

void TInplaceEdit::Move(const TRect& cell) {
    if (cell.IsEmpty()) {
        // Saved only while visible: a second empty rectangle in a row must not overwrite the
        // selection kept from the first.
        if (Visible()) {
            FOutOfViewSelStart = SelStart();
            FOutOfViewSelEnd = SelStart() + SelLength();
            FOutOfView = true;
        }
        FHiddenOutOfView = true;
        HideEditor();
        FHiddenOutOfView = false;
        return;
    }
    // Taken before the flag is cleared and Show() changes Visible().
    const bool back = FOutOfView && !Visible();
    FOutOfView = false;
    SetBounds(cell.Left, cell.Top, cell.Width(), cell.Height());
    BoundsChanged();
    Show();
    // Takes the focus only from the grid itself, never from another control.
    if (FGrid && FGrid->Focused() && CanFocus()) SetFocus();
    if (back) SetSel(FOutOfViewSelStart, FOutOfViewSelEnd);
}

void TInplaceEdit::HideEditor() {
    // Hidden for any other reason: the next showing is a fresh one.
    if (!FHiddenOutOfView) FOutOfView = false;
    const bool hadFocus = Focused() && !FFocusLeaving;
    // The focus goes back to the grid before the window hides, so the keyboard stays with the
    // grid.
    if (hadFocus && FGrid && FGrid->CanFocus()) FGrid->SetFocus();
    Hide();
}

void TInplaceEdit::WMGetDlgCode(TMessage& m) {
    m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTTAB;
}

void TInplaceEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (FGrid) {
        switch (key) {
            case VK_UP:
            case VK_DOWN:
            case VK_PRIOR:
            case VK_NEXT:
            case VK_ESCAPE:
                // Row keys and Escape belong to the grid, while Left, Right, Home and End stay
                // with the text. The key is zeroed whatever the grid left in it, so the edit does
                // not act on it too.
                FGrid->KeyDown(key, shift);
                key = 0;
                return;
            case VK_TAB:
                if (!(shift & ssAlt)) {
                    FGrid->KeyDown(key, shift);
                    key = 0;
                    return;
                }
                break;
            default: break;
        }
    }
    TCustomMaskEdit::KeyDown(key, shift);
}

void TInplaceEdit::KeyPress(char16_t& key) {
    if (FGrid && key == u'\r') {
        FGrid->KeyPress(key);
        key = 0;
        return;
    }
    // KeyDown has already dealt with Tab and Escape; their characters must not reach the edit as
    // text.
    if (key == u'\t' || key == 27) {
        key = 0;
        return;
    }
    TCustomMaskEdit::KeyPress(key);
}

void TInplaceEdit::Change() {
    TCustomMaskEdit::Change();
    // Each edit goes through to the grid at once, but only while the editor is open on a cell and
    // not being loaded.
    if (!FUpdating && FGrid && FGrid->FEditorMode && FGrid->FInplaceCol >= 0)
        FGrid->SetEditText(FGrid->FInplaceCol, FGrid->FInplaceRow, Text());
}

}  // namespace ui
