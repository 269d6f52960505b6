// The header image of column and row drags.
#include "grid/core/header_drag_button.h"

#include "grid/core/string_grid.h"
#include "grid/support/html_render.h"

namespace grid {

THeaderDragButton::THeaderDragButton(ui::TComponent* owner) : ui::TCustomControl(owner) {
    SetBorderWidth(1);
    SetColor(ui::clBtnFace);
}

THeaderDragButton::~THeaderDragButton() {
    // Going through SetGrid withdraws the free notification, so the grid is not left holding a
    // pointer to a destroyed button.
    SetGrid(nullptr);
}

void THeaderDragButton::SetGrid(ZOzeVuzuroVize* grid) {
    // Setting the same grid again changes nothing, so each grid is registered with once and
    // released once.
    if (grid == FGrid) return;
    if (FGrid) FGrid->RemoveFreeNotification(this);
    FGrid = grid;
    if (FGrid) FGrid->FreeNotification(this);
}

void THeaderDragButton::Notification(ui::TComponent* component, ui::TOperation operation) {
    // The pointer is cleared directly: SetGrid(nullptr) would call back into a grid that is
    // already being removed.
    if (operation == ui::opRemove && component == FGrid) FGrid = nullptr;
    ui::TCustomControl::Notification(component, operation);
}

void THeaderDragButton::Paint() {
    ui::TCanvas& canvas = Canvas();
    const ui::TRect r = ClientRect();
    if (FGrid) {
        FGrid->PaintCellExt(canvas, 0, 0, r, {});
    } else {
        canvas.Brush.SetColor(Color());
        canvas.FillRect(r);
        canvas.Font.Assign(Font());
    }
    // The text goes over the cell's look, gradients included.
    canvas.Brush.SetStyle(ui::bsClear);
    const QString caption = Caption();
    // "<b>Qty</b>" is rendered as HTML, while "a < b" or a lone "<br>" has no "</" and is drawn
    // literally.
    if (caption.contains(QLatin1String("</"))) {
        THTMLRenderParams p;
        p.Rect = r;
        p.Images = FGrid ? FGrid->GridImages() : nullptr;
        RenderHTMLText(canvas, caption, p);
    } else {
        ui::TRect t = r;
        canvas.DrawText(caption, t, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_END_ELLIPSIS);
    }
    // Undoes the clear style set for the text, so later fills through this canvas are solid again.
    canvas.Brush.SetStyle(ui::bsSolid);
}

}  // namespace grid
