/*
 * Carries keys, text and focus between a drop-down editor and its grid. A key enters through
 * WMKeyDown or KeyDown; if the key protocol claims it, RunProtocol deals with it first and the
 * base control gets only what is left. MarkStart records the opening value, and UserChanged
 * compares against that mark to tell StoredText whether to take the editor's text or the grid's
 * cell. FPassing marks a key that has already been through the protocol, so it does not run twice.
 */
#pragma once
// The member definitions of the drop-down wrapper template, for the sources that instantiate it
// (drop_down_editors.cpp, calculator_editor.cpp, grid_picker_editors.cpp).
#include "grid/core/string_grid.h"
#include "grid/editing/editor_key_protocol.h"
#include "grid/editing/editor_kinds.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"

namespace grid {

namespace wrapperdetail {

inline TEditorKeyProtocol::TRules RulesOf(TGridDropDownKind kind) {
    TEditorKeyProtocol::TRules rules;
    if (kind == gdColor) {
        rules.HandlesHome = true;
        rules.OnlyLeavingKeysWhileOpen = true;
        rules.ArrowsStore = false;
    }
    return rules;
}

// The wrappers whose opening click places the caret under the pointer.
inline bool CaretFromClick(TGridDropDownKind kind) {
    return kind == gdTrackbar || kind == gdMemo || kind == gdCalculator;
}

}  // namespace wrapperdetail

template <class Base>
TGridDropDownWrapper<Base>::TGridDropDownWrapper(ui::TComponent* owner, TGridDropDownKind kind)
    : Base(owner), FGrid(OwnerGrid(owner)), FKind(kind) {}

// The value as one comparable string. A wrapper whose value is more than its text must override
// it, or a change that leaves the text alone goes unnoticed.
template <class Base>
QString TGridDropDownWrapper<Base>::ValueSignature() {
    return Base::Text();
}

template <class Base>
void TGridDropDownWrapper<Base>::MarkStart(const QString& cellText) {
    // A wrapper whose value is its text is unchanged only while it shows the cell's text; one
    // that shows anything else (a prefix or suffix the cell lacks, a number read from a text)
    // writes what it shows.
    const QString signature = ValueSignature();
    // With cell text "5" and "5 kg" shown, the signature equals the shown text, so "5" is marked
    // and the later comparison with "5 kg" finds a change. A signature such as "255|Red" differs
    // from the text and is marked itself, so that editor starts out unchanged.
    Start.Mark(signature == Base::Text() ? cellText : signature);
    Cancelled = false;
}

template <class Base>
bool TGridDropDownWrapper<Base>::UserChanged() {
    return !Start.Unchanged(ValueSignature());
}

template <class Base>
QString TGridDropDownWrapper<Base>::ChangedText() {
    return Base::Text();
}

template <class Base>
QString TGridDropDownWrapper<Base>::StoredText() {
    return UserChanged() ? ChangedText() : FGrid.GetCurrentCell();
}

template <class Base>
void TGridDropDownWrapper<Base>::ShowText(const QString& text) {
    if (FKind == gdTrackbar)
        Base::SetText(text);
    else
        Base::SetRawText(text);
    // The cell's text is no edit of the user's: leaving never asks for its mask.
    ui::TCustomEdit::SetModified(false);
}

template <class Base>
void TGridDropDownWrapper<Base>::SelectShown(bool all) {
    if (all)
        Base::SelectAll();
    else
        Base::SetSelStart(static_cast<int>(Base::EditText().size()));
    Base::Invalidate();
}

// True means the key, possibly altered through the reference, should still go to the base control.
template <class Base>
bool TGridDropDownWrapper<Base>::RunProtocol(std::uint16_t& key, ui::TShiftState shift) {
    // Both flags describe the present key only, so they are set anew before anything can return.
    Forced = false;
    WorkMode = key != ui::VK_BACK && key != ui::VK_DELETE;
    if (key == ui::VK_RETURN) BeforeEnter();
    if (key == ui::VK_ESCAPE && FKind == gdGridDropDown && Base::DroppedDown()) {
        // The first Esc only takes back what the open list chose; the next one restores the cell.
        Base::HideDropDown(true);
        key = 0;
        return false;
    }
    TEditorKeyProtocol protocol(FGrid, *this);
    return protocol.WrapperKeyDown(key, shift, wrapperdetail::RulesOf(FKind), Base::DroppedDown(),
                                   [this] { Base::HideDropDown(false); });
}

template <class Base>
void TGridDropDownWrapper<Base>::WMKeyDown(ui::TMessage& m) {
    auto key = static_cast<std::uint16_t>(m.WParam);
    const ui::TShiftState shift = ui::ShiftStateFromKeyboard();
    if (FPassing ||
        !TEditorKeyProtocol::WrapperHandles(key, shift, wrapperdetail::RulesOf(FKind), Base::DroppedDown())) {
        Base::WMKeyDown(m);
        return;
    }
    // A key set to 0 counts as used up even when the protocol returns true.
    if (!RunProtocol(key, shift) || key == 0) return;
    // The protocol may have put another key in place of the one pressed, so the message must carry
    // the new one.
    m.WParam = key;
    // If the base turns this message into a KeyDown call, the flag sends that call straight
    // through.
    TValueScope<bool> passing(FPassing, true);
    Base::WMKeyDown(m);
}

template <class Base>
void TGridDropDownWrapper<Base>::KeyDown(std::uint16_t& key, ui::TShiftState shift) {
    if (FPassing ||
        !TEditorKeyProtocol::WrapperHandles(key, shift, wrapperdetail::RulesOf(FKind), Base::DroppedDown())) {
        Forced = false;
        WorkMode = key != ui::VK_BACK && key != ui::VK_DELETE;
        Base::KeyDown(key, shift);
        return;
    }
    if (RunProtocol(key, shift)) Base::KeyDown(key, shift);
}

template <class Base>
void TGridDropDownWrapper<Base>::KeyPress(char16_t& key) {
    if (FGrid.OnKeyPress) FGrid.OnKeyPress(this, key);
    // The grid's event has already run, so its handler still sees these three characters before
    // they are dropped.
    if (key == ui::VK_ESCAPE || key == ui::VK_RETURN || key == ui::VK_TAB) key = 0;
    Base::KeyPress(key);
}

template <class Base>
void TGridDropDownWrapper<Base>::Change() {
    Base::Change();
    FGrid.EditorCanModify();
    if (FGrid.OnEditChange && !FGrid.FNoEditChange)
        FGrid.OnEditChange(&FGrid, FGrid.Col(), FGrid.Row(), Base::Text());
}

template <class Base>
void TGridDropDownWrapper<Base>::WndProc(ui::TMessage& m) {
    Base::WndProc(m);
    // The base has answered by now; a result of 1 claims the key for the editor instead of leaving
    // it to dialog navigation.
    if (m.Msg == ui::CM_WANTSPECIALKEY) {
        if ((FKind == gdTrackbar || FKind == gdColor) &&
            (m.WParam == ui::VK_RETURN || m.WParam == ui::VK_ESCAPE))
            m.Result = 1;
        if (m.WParam == ui::VK_TAB && FGrid.EditorWantsTab()) m.Result = 1;
        return;
    }
    if (m.Msg == ui::WM_SETFOCUS && wrapperdetail::CaretFromClick(FKind) && FGrid.LButFlg) {
        const ui::TPoint p = Base::ScreenToClient(ui::GetCursorPos());
        if (p.X >= 0 && p.X <= Base::Width() && p.Y >= 0 && p.Y <= Base::Height()) {
            const auto pos = static_cast<int>(Base::Perform(ui::EM_CHARFROMPOS, 0, ui::MakeLParam(p.X, p.Y)));
            if (pos != -1) {
                // The low word is the character index and the high word the line: 0x00020011 gives
                // character 17.
                Base::SetSelStart(pos & 0xFFFF);
                Base::SetSelLength(0);
            }
            // Cleared even when no character was found, so one click places the caret at most
            // once; a pointer outside the editor leaves it set.
            FGrid.LButFlg = false;
        }
    }
}

template <class Base>
void TGridDropDownWrapper<Base>::DoExit() {
    FGrid.HideInplaceEdit();
    Base::DoExit();
}

}  // namespace grid
