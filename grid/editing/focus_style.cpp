// The grid's reactions to the keyboard focus (re-opening the text editor in always-edit mode,
// repainting merged and Ctrl-marked cells, the pre-edit snapshot), the cursor it shows over its
// cells and fixed borders, and its colours from the kernel's active visual style.
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QWidget>

#include "grid/core/html_hint.h"
#include "grid/core/string_grid.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/inplace_edit.h"
#include "platform/ui/application.h"
#include "platform/ui/visual_style.h"

namespace grid {

namespace {

// The select-mode cursors: an arrow into a row (8010), into a column (8011), into the whole grid
// (8012) and the cell selector's (8014).
enum : ui::TCursor { crSelectRow = 8010, crSelectColumn = 8011, crSelectAll = 8012, crCellSelector = 8014 };

QCursor ArrowCursor(int angle) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(16, 16);
    p.rotate(angle);
    // A short thick arrow pointing right, its tip at the hot spot.
    const QPolygon arrow({{-12, -3}, {2, -3}, {2, -8}, {12, 0}, {2, 8}, {2, 3}, {-12, 3}});
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.end();
    const QTransform t = QTransform().translate(16, 16).rotate(angle);
    const QPoint hot = t.map(QPoint(12, 0));
    return QCursor(pixmap, hot.x(), hot.y());
}

QCursor CellSelectorCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(4, 4, 20, 20);
    p.drawLine(4, 14, 24, 14);
    p.drawLine(14, 4, 14, 24);
    p.fillRect(15, 15, 9, 9, Qt::black);
    p.end();
    return QCursor(pixmap, 14, 14);
}

void RegisterGridCursors() {
    static bool done = false;
    if (done) return;
    done = true;
    ui::RegisterCursor(crSelectRow, ArrowCursor(0));
    ui::RegisterCursor(crSelectColumn, ArrowCursor(90));
    ui::RegisterCursor(crSelectAll, ArrowCursor(45));
    ui::RegisterCursor(crCellSelector, CellSelectorCursor());
}

}  // namespace

// ---- focus --------------------------------------------------------------------------------------

void ZOzeVuzuroVize::WMSetFocus(ui::TMessage& m) {
    if (InvokedFocusChange) return;
    TBaseGrid::WMSetFocus(m);
    const int col = Col(), row = Row();
    if (GetCellType(GetRealCol(), row) == ctCheckBox) return;
    // Not while the grid moves the focus itself: the rich editor stays open then.
    if (FInplaceRichEdit && FInplaceRichEdit->Visible() && !FBlockFocus) HideInplaceEdit();
    const bool moving = GridState() == ui::gsRowMoving || GridState() == ui::gsColMoving;
    const bool inView = col >= LeftCol() && col < LeftCol() + VisibleColCount() && row >= TopRow() &&
                        row < TopRow() + VisibleRowCount();
    if (TZvInplaceEdit* editor = NormalEdit()) {
        const bool fromEditor = ui::FindControl(static_cast<std::uintptr_t>(m.WParam)) == editor;
        if (!fromEditor && !moving && Navigation().AlwaysEdit &&
            HasTextTrait(EditControl, tkReopensOnFocus)) {
            bool canEdit = true;
            CanEditCell(GetRealCol(), row, canEdit);
            if (inView && canEdit) {
                ShowInplaceEdit();
                m.Result = 0;
                return;
            }
        }
    } else if (Navigation().AlwaysEdit) {
        bool canEdit = true;
        CanEditCell(GetRealCol(), row, canEdit);
        if (inView && canEdit && !MouseActions().DirectEdit && !ControlLook().DropDownAlwaysVisible() &&
            HasComboBox(col, row, edNone))
            ShowInplaceEdit();
    }
    if (IsMergedCell(GetRealCol(), row)) RepaintCell(col, row);
}

void ZOzeVuzuroVize::WMKillFocus(ui::TMessage& m) {
    // A non-text editor is being closed: its focus moves are none of the grid's business.
    if (FBlockKill) {
        m.Result = 1;
        return;
    }
    TBaseGrid::WMKillFocus(m);
    if (IsMergedCell(GetRealCol(), Row())) RepaintCell(Col(), Row());
    if (FCtrlDown) {
        FCtrlDown = false;
        RepaintCell(FCtrlXY.X, FCtrlXY.Y);
    }
}

void ZOzeVuzuroVize::DoEnter() {
    if (FBlockFocus) return;
    struct TSnapshotOnExit {
        ZOzeVuzuroVize& Grid;
        ~TSnapshotOnExit() { Grid.StoreOldCell(Grid.Col(), Grid.Row()); }
    } snapshot{*this};
    TBaseGrid::DoEnter();
    // The focus coming back from an editor control that is closing is no entry: asking the cell
    // then would close that editor a second time from inside its own close.
    if (FBlockKill) return;
    if ((Options() & ui::goEditing) || MouseActions().RangeSelectAndEdit) SelectCell(Col(), Row());
}

void ZOzeVuzuroVize::DoExit() {
    if (FBlockKill) return;
    if (FSelChange && MouseActions().DisjunctRowSelect()) SelectionToRowSelect(false);
    FSelChange = false;
    TBaseGrid::DoExit();
}

// ---- cursor -------------------------------------------------------------------------------------

ui::TCursor ZOzeVuzuroVize::SetCursorFor(int x, int y) {
    RegisterGridCursors();
    ui::TCursor result = ui::crDefault;
    const bool sizing = GridState() == ui::gsRowSizing || GridState() == ui::gsColSizing;
    if (FMouseSelectMode != msNormal && !sizing) {
        switch (FMouseSelectMode) {
            case msColumn: result = crSelectColumn; break;
            case msRow: result = crSelectRow; break;
            case msAll:
            case msResize: result = crSelectAll; break;
            default: break;
        }
    } else if (FCellSelectorMode) {
        result = crCellSelector;
    } else {
        int col = -1, row = -1;
        MouseToCell(x, y, col, row);
        if (col >= 0 && row >= 0) GetCellCursor(col, row, x, y);
    }
    // Shown for this pointer position only: a screen cursor would outlast the border.
    if (FSizeFixed || FSizingFixed)
        result = ui::crHSplit;
    else if (FSizeFixedR || FSizingFixedR)
        result = ui::crVSplit;
    return result;
}

// ---- style --------------------------------------------------------------------------------------

void ZOzeVuzuroVize::AdaptToVclStyle(bool reset) {
    FUseVCLStyles = false;
    const ui::TVisualStyle& style = ui::ActiveVisualStyle();
    if (ui::CustomVisualStyleActive()) {
        FUseVCLStyles = true;
        SetColor(style.GridCellNormal.Fill);
        SetGridLineColor(style.GridCellNormal.Border);
        SetGridFixedLineColor(style.GridFixedCellNormal.Border);
        SetOptions(Options() & ~(ui::goFixedVertLine | ui::goFixedHorzLine));
        if (style.GridCellNormal.Text != ui::clNone) Font().SetColor(style.GridCellNormal.Text);
        if (style.GridCellSelected.Text != ui::clNone) SetSelectionTextColor(style.GridCellSelected.Text);
        if (style.GridFixedCellNormal.Text != ui::clNone)
            FixedFont().SetColor(style.GridFixedCellNormal.Text);
    } else if (reset) {
        SetColor(ui::clWindow);
        SetGridLineColor(0xC0C0C0);
        SetGridFixedLineColor(0x808080);
        SetOptions(Options() | ui::goFixedVertLine | ui::goFixedHorzLine);
        Font().SetColor(ui::clBlack);
    }
}

bool ZOzeVuzuroVize::FocusStyleMessage(ui::TMessage& m) {
    if (m.Msg == ui::CM_STYLECHANGED) {
        AdaptToVclStyle(true);
        return false;
    }
    if (m.Msg == ui::WM_SETCURSOR) {
        const ui::TPoint p = ScreenToClient(ui::GetCursorPos());
        const ui::TCursor cursor = SetCursorFor(p.X, p.Y);
        if (cursor == ui::crDefault) return false;
        if (Widget()) Widget()->setCursor(ui::CursorFor(cursor));
        m.Result = 1;
        return true;
    }
    return false;
}

}  // namespace grid
