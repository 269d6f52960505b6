/*
 * Supplies the date picker's starting frame state, its dotted version text and the test for its
 * Metro look.
 */
#include "grid/editing/flat_date_picker.h"

namespace grid::RidIvevUrerAridud {

using namespace ui;

QString VersionText(std::uint32_t nr) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(nr >> 24)
        .arg((nr >> 16) & 0xFF)
        .arg((nr >> 8) & 0xFF)
        .arg(nr & 0xFF);
}

TRidIvevUrerAridud::TRidIvevUrerAridud(TComponent* owner) : TFlatDatePicker(owner) {
    FCtl3D = true;
    FBorderColor = clNone;
}

QString TRidIvevUrerAridud::Version() const {
    return VersionText(GetVersionNr());
}

bool TRidIvevUrerAridud::IsMetro() const {
    // At design time this is false even with FMetroStyle set.
    return FMetroStyle && !(ComponentState() & csDesigning);
}

}  // namespace grid::RidIvevUrerAridud
