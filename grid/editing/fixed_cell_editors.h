#pragma once
// The light edit and combo box the grid shows over a fixed cell (a header or a filter-edit cell).
// Both are made with the grid, hidden until EditFixedCell places one of them, and end the edit
// themselves: the value goes through OnCellValidate into the cell, or a refused value keeps the
// control open and focused on its cell.
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"

namespace grid {

class ZOzeVuzuroVize;

class TGridTransEdit : public ui::TCustomEdit {
public:
    // The owner is the grid (nullptr: the control only hides on StopEdit).
    explicit TGridTransEdit(ui::TComponent* owner);
    // Ends the edit; false when the value was refused.
    bool StopEdit();
    // The cell being edited (real column) and whether it belongs to the filter-edit row.
    int FRow = -1, FCol = -1;
    bool FFilterEdit = false;

protected:
    void WndProc(ui::TMessage& m) override;
    void DoExit() override;
    void KeyPress(char16_t& key) override;

private:
    ZOzeVuzuroVize* FGrid;
    bool FStopping = false;
};

class TGridTransCombo : public ui::TCustomComboBox {
public:
    explicit TGridTransCombo(ui::TComponent* owner);
    bool StopEdit();
    // Widens the dropped-down list to its widest item (measured on the grid's canvas).
    void SizeDropDownWidth();
    // The dropped-down list's width (CB_GETDROPPEDWIDTH / CB_SETDROPPEDWIDTH).
    int DropWidth();
    void SetDropWidth(int value);
    int FRow = -1, FCol = -1;

protected:
    void WndProc(ui::TMessage& m) override;
    void DoExit() override;
    void KeyPress(char16_t& key) override;

private:
    ZOzeVuzuroVize* FGrid;
    bool FStopping = false;
};

}  // namespace grid
