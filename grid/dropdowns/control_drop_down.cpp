/*
 * Docks the assigned control once loading ends, except while designing.
 */
#include "grid/dropdowns/control_drop_down.h"

namespace grid {

void TZivUziveriRaviRovi::Loaded() {
    TDuvAdevAvoz::Loaded();
    if (!(ComponentState() & ui::csDesigning)) DockControl();
}

}  // namespace grid
