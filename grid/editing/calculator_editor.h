#pragma once
// The grid's calculator drop-down editor. Its drop-down header declares names the item
// selector's header declares too, so it lives apart from editor_controls.h.
#include "grid/editing/editor_key_protocol.h"

namespace ui {
class TComponent;
class TWinControl;
}  // namespace ui

namespace grid {

class TEditorAdapter;
class TZvCustomDropDown;
class ZOzeVuzuroVize;

// The adapter of edCalculatorDropDown.
TEditorAdapter& CalculatorAdapter();
// Frees the grid's calculator editor when it exists (its reference cleared first).
void FreeCalculatorEditor(ZOzeVuzuroVize& grid);
// The grid's calculator editor as a drop-down, nullptr while it is not made.
TZvCustomDropDown* CalculatorDropDownOf(ZOzeVuzuroVize& grid);
// Clears the grid's reference when its calculator editor is the component being freed.
void ForgetCalculatorEditor(ZOzeVuzuroVize& grid, ui::TComponent* component);
// Forgets an editor control everywhere the grid keeps it, then frees it (nothing for nullptr).
void ReleaseEditorControl(ZOzeVuzuroVize& grid, ui::TWinControl* control);

}  // namespace grid

#ifdef ZELTO_CALCULATOR_EDITOR_CLASS
#include "grid/dropdowns/calculator_drop_down.h"

namespace grid {

class TGridCalculatorDropDown : public TGridDropDownWrapper<TZedAvivezezidEzidurir> {
public:
    explicit TGridCalculatorDropDown(ui::TComponent* owner) : TGridDropDownWrapper(owner, gdCalculator) {}
    // Enter shows the result before it is stored.
    void BeforeEnter() override { CalcResult(); }
    // The display takes its number form as it loses the focus ("4001" shows "4001.00"): the form
    // is no change of the user's, so the value compared is the display in that form.
    QString ValueSignature() override;
    // A changed value is stored in that form, so that the cell and its undo step hold what the
    // cell shows once the edit has ended.
    QString ChangedText() override;

private:
    // Whether the display becomes a number with Precision decimals as it loses the focus.
    bool TakesNumberForm();
};

}  // namespace grid
#endif
