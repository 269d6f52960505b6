// The grid's drop-down wrappers but the calculator's: the shared key protocol with each one's
// differences, the caret placed from the opening click, and the grid's events.
#include "grid/editing/drop_down_wrapper_impl.h"
#include "grid/editing/editor_controls.h"

namespace grid {

template class TGridDropDownWrapper<TVarIdidoVurEredIrod>;
template class TGridDropDownWrapper<TRazAvarIvovOzov>;
template class TGridDropDownWrapper<TRozOzodUvovizUzirAror>;
template class TGridDropDownWrapper<TDerOvurarIzazAziv>;
template class TGridDropDownWrapper<TVidAzeriRurizaVavaDezi>;
template class TGridDropDownWrapper<TZezAdiveVediziReraDari>;
template class TGridDropDownWrapper<TZivUziveriRaviRovi>;

TGridTimepickerDropDown::TGridTimepickerDropDown(ui::TComponent* owner)
    : TGridDropDownWrapper(owner, gdTimePicker) {
    FocusDraw = false;
}

QString TGridColorDropDown::ValueSignature() {
    return QString::number(SelectedColor()) + u'|' + Text();
}

QString TGridImageDropDown::ValueSignature() {
    return QString::number(ItemIndex()) + u'|' + Text();
}

}  // namespace grid
