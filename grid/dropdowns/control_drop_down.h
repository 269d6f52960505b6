#pragma once
// The control drop-down: its pop-up shows any control the application assigns to Control (a
// tree, a list, a panel of check boxes...). The control is not owned; freeing it clears Control.
// Its size at the moment of assignment gives the automatic pop-up size. A control assigned while
// the drop-down is loading is docked in the pop-up when loading ends.
#include "grid/dropdowns/drop_down.h"

namespace grid {

class TZivUziveriRaviRovi : public TDuvAdevAvoz {
public:
    explicit TZivUziveriRaviRovi(ui::TComponent* owner) : TDuvAdevAvoz(owner) {}

protected:
    void Loaded() override;
};

}  // namespace grid
