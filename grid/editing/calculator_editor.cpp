// The grid's calculator drop-down editor: the wrapper, the getter that makes it on first use, its
// adapter and its release.
#define ZELTO_CALCULATOR_EDITOR_CLASS
#include "grid/editing/calculator_editor.h"

#include "grid/editing/drop_down_adapter.h"
#include "grid/editing/drop_down_wrapper_impl.h"

namespace grid {

template class TGridDropDownWrapper<TZedAvivezezidEzidurir>;

TGridCalculatorDropDown* ZOzeVuzuroVize::CalculatorDropDown() {
    if (!FEditCalculator) {
        FEditCalculator = editordetail::NewDropDown<TGridCalculatorDropDown>(*this);
        FEditCalculator->SetEditorEnabled(true);
    }
    return FEditCalculator;
}

namespace editordetail {

// The grid shares one calculator among all its cells: each edit starts a calculation of its own,
// or an operator left pending by another cell's edit would apply to this cell's number (9 typed
// and Enter storing 6 - 9).
template <>
void TDropDownAdapter<TGridCalculatorDropDown>::StartValue(ZOzeVuzuroVize&, TGridCalculatorDropDown& e, int,
                                                           int, const QString& text) {
    e.ForgetCalculation();
    e.SetRawText(text);
}

// The close writes the value in the form the display keeps once the edit has ended, as a leaving
// key stores it.
template <>
void TDropDownAdapter<TGridCalculatorDropDown>::WriteValue(ZOzeVuzuroVize& grid, TGridCalculatorDropDown& e,
                                                           int realCol, int row) {
    grid.SetEditedCellText(realCol, row, e.ChangedText());
}

}  // namespace editordetail

bool TGridCalculatorDropDown::TakesNumberForm() {
    return Precision() > 0 && !(TZedAvivezezidEzidurir::Text().isEmpty() && AllowNumericNullValue);
}

QString TGridCalculatorDropDown::ValueSignature() {
    const QString shown = TZedAvivezezidEzidurir::Text();
    if (TakesNumberForm()) return QString::number(GetFloatValue(), 'f', Precision());
    return shown.isEmpty() && !AllowNumericNullValue ? QStringLiteral("0") : shown;
}

QString TGridCalculatorDropDown::ChangedText() {
    if (TakesNumberForm())
        SetFloatValue(GetFloatValue());
    else if (TZedAvivezezidEzidurir::Text().isEmpty() && !AllowNumericNullValue)
        SetFloatValue(0);
    return TZedAvivezezidEzidurir::Text();
}

TEditorAdapter& CalculatorAdapter() {
    static editordetail::TDropDownAdapter<TGridCalculatorDropDown> adapter(
        &ZOzeVuzuroVize::CalculatorDropDown);
    return adapter;
}

void FreeCalculatorEditor(ZOzeVuzuroVize& grid) {
    TGridCalculatorDropDown* control = grid.FEditCalculator;
    grid.FEditCalculator = nullptr;
    ReleaseEditorControl(grid, control);
}

TZvCustomDropDown* CalculatorDropDownOf(ZOzeVuzuroVize& grid) {
    return grid.FEditCalculator;
}

void ForgetCalculatorEditor(ZOzeVuzuroVize& grid, ui::TComponent* component) {
    if (grid.FEditCalculator && static_cast<ui::TComponent*>(grid.FEditCalculator) == component)
        grid.FEditCalculator = nullptr;
}

void ReleaseEditorControl(ZOzeVuzuroVize& grid, ui::TWinControl* control) {
    if (!control) return;
    grid.EditingNotification(control);
    delete control;
}

}  // namespace grid
