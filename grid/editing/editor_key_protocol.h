#pragma once
// The shared key protocol of the grid's editor controls and the drop-down wrapper template. Kept
// apart from editor_controls.h so that an editor whose drop-down header cannot be included with
// the others (the calculator's) can use it.
//
// TEditorKeyProtocol is the one place of the keys every editor shares: Esc gives the cell its old
// text back, Tab, Enter and the vertical arrows store the value into the cell and validate it, a
// refused value is put back into the editor and the key is eaten, and the key then moves on or
// ends the edit. Each editor picks the steps it runs; the drop-down wrappers run all of them.
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/ui/controls.h"

namespace grid {

class ZOzeVuzuroVize;

// The rule every editor keeps, that a value left as it started is not written: the start is the
// cell's text the editor opened on (or the text it last showed for the cell), compared with the
// text the editor's close would write. A leaving key and a close thereby store one and the same
// value however the edit ends.
class TStartValue {
public:
    void Mark(const QString& value) {
        FValue = value;
        FMarked = true;
    }
    void Forget() { FMarked = false; }
    // The editor's value (as the close would write it) is the one it started from.
    bool Unchanged(const QString& value) const { return FMarked && value == FValue; }

private:
    QString FValue;
    bool FMarked = false;
};

// What an editor control shows and what it stores, as the shared key protocol sees it.
class TGridEditorText {
public:
    virtual ~TGridEditorText() = default;
    // The text a leaving key stores: the cell's own text while the editor still shows it, else
    // what the editor shows.
    virtual QString StoredText() = 0;
    // Shows a text (the cell's after Esc and after an accepted value, the refused one after a
    // refusal).
    virtual void ShowText(const QString& text) = 0;
    // After a refusal: the whole text selected, or the caret after its last character.
    virtual void SelectShown(bool all) = 0;
    // The editor shows another value than the cell's: the user changed it, or the editor could
    // not show the cell's own value when it opened.
    virtual bool UserChanged() = 0;
    // The edit ended with Esc: the close writes nothing.
    bool Cancelled = false;
};

// SelectShown of an editor that is an edit: the whole text selected, or the caret after its last
// character.
template <class Edit>
void SelectShownIn(Edit& edit, bool all) {
    if (all)
        edit.SelectAll();
    else
        edit.SetSelStart(static_cast<int>(edit.Text().size()));
    edit.Invalidate();
}

// What a refused value leaves in the editor.
enum TRefusedText : std::uint8_t { rtNewCellText, rtCurrentCell };

// The shared key protocol of the grid's editor controls (see the top of this header).
class TEditorKeyProtocol {
public:
    TEditorKeyProtocol(ZOzeVuzuroVize& grid, TGridEditorText& editor) : FGrid(grid), FEditor(editor) {}

    // Esc: the editor and the cell show the text the cell had when the edit began, the edit ends
    // writing nothing and the grid takes the focus.
    void Cancel();
    // Stores value into the current cell and validates it. Refused: the editor shows the text
    // that validation left (or the cell's), all of it selected or the caret at its end, the key
    // becomes 0 and, with keepCell, the grid is told not to move. Accepted: the editor shows the
    // cell's text (validation may have changed it). Answers whether it was accepted.
    bool Store(const QString& value, std::uint16_t& key, TRefusedText refused, bool selectAll, bool keepCell);
    // Tab with goTabs: the edit ends, the grid takes the focus and moves on (backwards with
    // Shift); answers true. Without goTabs, with postTab, a Tab key-down is posted to the grid;
    // answers false.
    bool TabOut(ui::TShiftState shift, bool postTab);
    // The last step of a leaving key: the edit ends and the key moves the cursor on the grid;
    // with AdvanceOnEnter and AdvanceAutoEdit the next cell's editor opens. The key becomes 0.
    void Finish(std::uint16_t& key, ui::TShiftState shift);

    // The rules of one drop-down wrapper.
    struct TRules {
        // Home ends the edit too (the colour picker).
        bool HandlesHome = false;
        // While the pop-up is open only Tab, Enter and Esc are the editor's (the colour picker).
        bool OnlyLeavingKeysWhileOpen = false;
        // Up and Down store and validate as Enter does.
        bool ArrowsStore = true;
    };
    // The whole key-down protocol of a drop-down wrapper. Answers true when the key goes on to the
    // wrapper's parent drop-down (key may then be 0), false when the protocol consumed it.
    bool WrapperKeyDown(std::uint16_t& key, ui::TShiftState shift, const TRules& rules, bool droppedDown,
                        const std::function<void()>& closePopup);
    // Whether the wrapper protocol handles a key at all (the others go to the parent at once).
    static bool WrapperHandles(std::uint16_t key, ui::TShiftState shift, const TRules& rules,
                               bool droppedDown);

private:
    ZOzeVuzuroVize& FGrid;
    TGridEditorText& FEditor;
};

// ---- the drop-down wrappers ---------------------------------------------------------------------

// Which of the ten wrappers (the differences of their key protocol and focus handling).
enum TGridDropDownKind : std::uint8_t {
    gdTrackbar,
    gdMemo,
    gdCalculator,
    gdTimePicker,
    gdDetail,
    gdColor,
    gdImage,
    gdControl,
    gdGridDropDown,
    gdZvGridDropDown
};

template <class Base>
class TGridDropDownWrapper : public Base, public TGridEditorText {
public:
    TGridDropDownWrapper(ui::TComponent* owner, TGridDropDownKind kind);
    ZOzeVuzuroVize& Grid() const { return FGrid; }
    TGridDropDownKind WrapperKind() const { return FKind; }
    // Cleared by every key-down; a descendant may set it to force the next step.
    bool Forced = false;
    // False after Backspace or Delete, true after every other key.
    bool WorkMode = true;
    // The value the editor started from, for UserChanged.
    TStartValue Start;

    QString StoredText() override;
    void ShowText(const QString& text) override;
    void SelectShown(bool all) override;
    bool UserChanged() override;
    // The value compared with the start: the text, or the colour or image chosen.
    virtual QString ValueSignature();
    // The text a leaving key stores once the user changed the value.
    virtual QString ChangedText();
    // Runs before Enter is handled (the calculator computes first).
    virtual void BeforeEnter() {}
    // Marks the start value: the value shown, or the cell's text for a wrapper whose value is
    // its text.
    void MarkStart(const QString& cellText);

protected:
    // The protocol runs before the drop-down's own key handling, which may keep a key from the
    // key-down step (a drop-down whose edit is not editable, the colour picker's arrows).
    void WMKeyDown(ui::TMessage& m) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void Change() override;
    void WndProc(ui::TMessage& m) override;
    void DoExit() override;

private:
    // Runs the protocol; true when the key goes on to the drop-down.
    bool RunProtocol(std::uint16_t& key, ui::TShiftState shift);
    ZOzeVuzuroVize& FGrid;
    TGridDropDownKind FKind;
    // A key the protocol handed on is being handled by the drop-down.
    bool FPassing = false;
};

// The owner of an editor control as its grid; raises the framework's invalid-cast error for any
// other owner.
ZOzeVuzuroVize& OwnerGrid(ui::TComponent* owner);

}  // namespace grid
