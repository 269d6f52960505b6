#pragma once
// The grid's free-text editor controls: the combo editor (TGridCombo, kinds edComboEdit and
// edComboList), the edit with a button (TGridEditBtn, edEditBtn, edNumericEditBtn,
// edFloatEditBtn, edMaskEditBtn) and the unit edit (TGridUnitEditBtn, edUnitEditBtn,
// edNumericUnitEditBtn, edFloatUnitEditBtn). They keep the grid's editing protocol (Esc restores,
// Tab, Enter and the vertical arrows store and validate, a refused value is put back) and add
// lookup completion, the cursor walk out at the text's edges, the numeric and float character
// filters and paste through the grid's clipboard events. The grid makes the three with itself
// (CreateComboEditors) and reaches them through the editor adapter table.
#include <QString>
#include <cstdint>

#include "grid/core/grid_types.h"
#include "grid/editing/edit_button.h"
#include "grid/editing/editor_key_protocol.h"
#include "grid/editing/flat_combo.h"

namespace grid {

class ZOzeVuzuroVize;

// ---- the shared key protocol of the grid's editor controls ----------------------------------------
// Stores text in the current cell and asks the grid's validation; true when it accepts.
bool EditorStoreAndValidate(ZOzeVuzuroVize& grid, const QString& text);
// Whether a character typed at selStart, with selLength characters selected, would land before
// the minus sign that starts the text: no character goes there, or the text would be no number.
bool LandsBeforeSign(const QString& text, int selStart, int selLength);
// Whether a typed character may reach the text of an edit-button or unit editor of kind (the
// numeric and float filters); beep is set when the refusal is to be heard. Characters of the
// other kinds always pass.
bool EditorCharAccepted(TEditorType kind, const QString& text, int selStart, int selLength, char16_t ch,
                        bool ctrl, bool& beep);

// The combo editor.
class TGridCombo : public DevEzizu::TDevEzizuBox, public TGridEditorText {
public:
    explicit TGridCombo(ZOzeVuzuroVize* grid);

    // The cell's text the editor opened on (or last showed).
    TStartValue Start;
    QString StoredText() override { return Text(); }
    // The list shows the text's item (none when it has none); the combo with an edit the text.
    void ShowText(const QString& text) override;
    void SelectShown(bool all) override;
    bool UserChanged() override { return !Start.Unchanged(Text()); }

    ZOzeVuzuroVize* Grid() const { return FGrid; }
    bool Forced = false;
    // Lookup completion runs on the next key release (off after Backspace and Delete).
    bool WorkMode = true;
    // The item index of the last completion, and whether a completion chose an item.
    int ItemIdx = -1;
    bool ItemChange = false;
    ui::TNotifyEvent OnReturnKey;

    // Fits the dropped-down list's width to the widest item in the grid's font.
    void SizeDropDownWidth();
    // The completion from the items, then the grid's lookup items (after each key release).
    void DoChange();
    // The combo's change handling, the grid's modify check and OnEditChange.
    void Change() override;

protected:
    void WndProc(ui::TMessage& m) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void DoExit() override;

private:
    bool ListMode() const;
    void Wheel(bool towardsUser);
    // OnComboChange and OnComboObjectChange for the item now chosen (the real column).
    void NotifyItemChange(int index, const QString& text);
    void WalkOut(bool forward);
    void CaretOnFocus();

    ZOzeVuzuroVize* FGrid;
    bool FAdvance = false;
};

// The edit with a button.
class TGridEditBtn : public DIVEvoz::TDivEvozBtn, public TGridEditorText {
public:
    explicit TGridEditBtn(ZOzeVuzuroVize* grid);

    // The cell's text the editor opened on (or last showed).
    TStartValue Start;
    QString StoredText() override { return Text(); }
    void ShowText(const QString& text) override { SetText(text); }
    void SelectShown(bool all) override;
    bool UserChanged() override { return !Start.Unchanged(Text()); }

    ZOzeVuzuroVize* Grid() const { return FGrid; }
    bool WorkMode = true;
    // The caret position when the last key went down.
    int FSelKeyDown = 0;
    // The button's click ends the edit.
    bool StopEditAfterClick = false;
    // Makes the window anew (before each opening).
    void ReCreate();
    // The completion from the grid's lookup items (after each key release).
    void DoLookup();

protected:
    void WndProc(ui::TMessage& m) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void Change() override;
    void DoExit() override;

private:
    void ClickBtn(ui::TControl* sender);
    void Paste();
    void WalkOut(bool forward);

    ZOzeVuzuroVize* FGrid;
};

// The unit edit.
class TGridUnitEditBtn : public DIVEvoz::TZvgUnitEditBtn {
public:
    explicit TGridUnitEditBtn(ZOzeVuzuroVize* grid);

    ZOzeVuzuroVize* Grid() const { return FGrid; }
    // The cell's text the editor opened on, compared with its text and unit.
    TStartValue Start;
    void ReCreate();

protected:
    void WndProc(ui::TMessage& m) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void DoExit() override;

private:
    void ClickBtn(ui::TControl* sender);

    ZOzeVuzuroVize* FGrid;
};

}  // namespace grid
