// The cell checker component and the grid's side of it: the CellChecker writer links the two,
// and either one freed clears the other's reference.
#include "grid/core/cell_checker.h"

#include "grid/core/string_grid.h"

#include <utility>

namespace grid {

ZOzeVuzuroVizeCheck::ZOzeVuzuroVizeCheck(ui::TComponent* owner) : ui::TComponent(owner) {}

ZOzeVuzuroVizeCheck::~ZOzeVuzuroVizeCheck() {
    // A grid that still holds this checker forgets it.
    if (auto* grid = dynamic_cast<ZOzeVuzuroVize*>(FGrid); grid && grid->CellChecker() == this)
        grid->SetCellChecker(nullptr);
}

void ZOzeVuzuroVizeCheck::SetGrid(ui::TComponent* grid) {
    if (grid == FGrid) return;
    ui::TComponent* old = std::exchange(FGrid, grid);
    if (old) ReleaseFreeNotification(old);
    if (FGrid) FreeNotification(FGrid);
}

QString ZOzeVuzuroVizeCheck::MarkError(int, int, const QString& s) {
    LastResult = kCheckResultOK;
    return s;
}

QString ZOzeVuzuroVizeCheck::Correct(int, int, const QString& s) {
    LastResult = kCheckResultOK;
    return s;
}

void ZOzeVuzuroVizeCheck::Notification(ui::TComponent* component, ui::TOperation operation) {
    ui::TComponent::Notification(component, operation);
    if (operation == ui::opRemove && component == FGrid) FGrid = nullptr;
}

void ZOzeVuzuroVize::SetCellChecker(ZOzeVuzuroVizeCheck* value) {
    if (value == FCellChecker) return;
    ZOzeVuzuroVizeCheck* old = FCellChecker;
    FCellChecker = value;
    if (old && old->Grid() == this) old->SetGrid(nullptr);
    if (value) value->SetGrid(this);
}

}  // namespace grid
