#pragma once
// The edit and the combo the grid lays over an EDIT, PASSWORD, MASK or COMBO form control of an
// HTML cell while the user works it (the grid's FEditControl and FComboControl). Both are made
// with the grid, hidden while no control is edited; what they add is their keys: Enter leaves the
// control for the grid, Tab leaves it for the next cell (Navigation.AdvanceAuto) or for the
// cell's next form control.
#include "grid/editing/flat_combo.h"
#include "platform/ui/mask_edit.h"

namespace grid {

class ZOzeVuzuroVize;

class TControlEdit : public ui::TCustomMaskEdit {
public:
    explicit TControlEdit(ui::TComponent* owner) : TCustomMaskEdit(owner) {}

protected:
    // Tab is the edit's own key; Enter never is, so the form's default button may still take it.
    void WndProc(ui::TMessage& m) override;
    void KeyPress(char16_t& key) override;
};

class TControlCombo : public DevEzizu::TDevEzizuBox {
public:
    explicit TControlCombo(ZOzeVuzuroVize* grid);

protected:
    // Tab is the combo's own key, also while its edit part has the focus.
    void WndProc(ui::TMessage& m) override;
    void KeyPress(char16_t& key) override;

private:
    ZOzeVuzuroVize* FGrid;
};

}  // namespace grid
