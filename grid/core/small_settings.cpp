// The small settings objects' copying and writers, and the search edit's Enter handling.
#include "grid/core/small_settings.h"

#include "grid/services/ole_drag_drop.h"

#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace grid {

// Copies settings between objects of the same class, reports changed settings through callbacks,
// and turns Enter in an edit into events. Each Assign casts its source first, so a null source or
// one of another class leaves the target untouched. Writers store the new value before they fire,
// so a handler that reads the object back sees the new state.
void TDragDropSettings::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TDragDropSettings*>(source);
    if (!s) return;
    ShowCells = s->ShowCells;
    FOleAcceptFiles = s->FOleAcceptFiles;
    FOleAcceptText = s->FOleAcceptText;
    FOleAcceptURLs = s->FOleAcceptURLs;
    // Fired once for the three accept fields above, even when none of them changed.
    if (OnOleAcceptChange) OnOleAcceptChange();
    FOleDropRTF = s->FOleDropRTF;
    OleEntireRows = s->OleEntireRows;
    OleDropSource = s->OleDropSource;
    OleRemoveRows = s->OleRemoveRows;
    // The writer fires only on a change, and its handler then runs before the six fields below are
    // copied.
    SetOleDropTarget(s->FOleDropTarget);
    OleInsertRows = s->OleInsertRows;
    OleAppendRows = s->OleAppendRows;
    OleCopyAlways = s->OleCopyAlways;
    OleColumnDragDrop = s->OleColumnDragDrop;
    OleColumnReorder = s->OleColumnReorder;
    OleColumnsOnly = s->OleColumnsOnly;
}

void TDragDropSettings::SetOleDropTarget(bool value) {
    if (value == FOleDropTarget) return;
    FOleDropTarget = value;
    if (OnOleDropTargetChange) OnOleDropTargetChange(value);
}

// Takes the member by reference so that the three accept writers share one change test; writing
// true over true fires nothing.
void TDragDropSettings::SetAccept(bool& field, bool value) {
    if (value == field) return;
    field = value;
    if (OnOleAcceptChange) OnOleAcceptChange();
}

void TDragDropSettings::SetOleAcceptFiles(bool value) {
    SetAccept(FOleAcceptFiles, value);
}

void TDragDropSettings::SetOleAcceptText(bool value) {
    SetAccept(FOleAcceptText, value);
}

void TDragDropSettings::SetOleAcceptURLs(bool value) {
    SetAccept(FOleAcceptURLs, value);
}

void TDragDropSettings::SetOleDropRTF(bool value) {
    // Called even when the value equals the stored one, because the field does not show what
    // another settings object last set for the process.
    SetRTFDropEnabled(value);
    FOleDropRTF = value;
}

void TBalloonSettings::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TBalloonSettings*>(source);
    if (!s) return;
    TextColor = s->TextColor;
    BackgroundColor = s->BackgroundColor;
    InitialDelay = s->InitialDelay;
    AutoHideDelay = s->AutoHideDelay;
    ReshowDelay = s->ReshowDelay;
    FEnable = s->FEnable;
}

void TBalloonSettings::SetEnable(bool value) {
    if (value == FEnable) return;
    FEnable = value;
    if (OnEnableChange) OnEnableChange();
}

void TShowModified::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TShowModified*>(source);
    if (!s) return;
    FColor = s->FColor;
    Enabled = s->Enabled;
}

void TShowModified::SetColor(ui::TColor value) {
    FColor = value;
    // Fires for an unchanged colour too.
    if (OnChange) OnChange();
}

void TRetEdit::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    if (key == ui::VK_RETURN) {
        const ui::TNotifyEvent& event = (shift & ui::ssCtrl) ? OnCtrlReturn : OnReturn;
        if (event) event(this);
        // Zero marks the key as consumed, even when no handler is assigned; Ctrl+Enter does not
        // fall back to OnReturn.
        key = 0;
        return;
    }
    ui::TEdit::KeyDown(key, shift);
}

void TRetEdit::WndProc(ui::TMessage& m) {
    // The character arrives as a message of its own, so clearing the key in KeyDown does not stop
    // it: Enter sends 13, Ctrl+Enter 10.
    if (m.Msg == ui::WM_CHAR && (m.WParam == 10 || m.WParam == 13)) {
        char16_t key = static_cast<char16_t>(m.WParam);
        // The handler gets a local copy, so a character it changes is not inserted.
        if (OnKeyPress) OnKeyPress(this, key);
        m.Result = 0;
        return;
    }
    ui::TEdit::WndProc(m);
}

}  // namespace grid
