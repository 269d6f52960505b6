// What a drop does to a grid. Dropped data comes from other programs: text, rich text and URLs
// land only on a cell, a file loads only by its extension, and a cell block is checked before the
// grid changes.
#include "grid/services/grid_drag_drop.h"

#include <QFileInfo>

#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "platform/ui/list_box.h"

namespace grid {

void ZOzeVuzuroVize::OleColumnDragStart(int col, int index, ui::TCustomListBox* list) {
    FOleDragCol = col;
    FOleDragIndex = index;
    FOleDragList = list;
}

void TGridDropTarget::DropCell(ui::TPoint pt, bool columnDrag, int& col, int& row, bool& append) const {
    FGrid->ScreenToCell(pt, col, row);
    append = false;
    const TDragDropSettings& dd = FGrid->DragDropSettings();
    if (row == -1 && !columnDrag && dd.OleEntireRows && dd.OleAppendRows && FGrid->RowCount() > 0) {
        const ui::TPoint client = FGrid->ScreenToClient(pt);
        const ui::TRect last = FGrid->CellRect(FGrid->LeftCol(), FGrid->RowCount() - 1);
        if (last.Bottom > last.Top && client.Y >= last.Bottom) {
            col = FGrid->FixedCols();
            row = FGrid->RowCount() - 1;
            append = true;
        }
    }
}

void TGridDropTarget::DragMouseMove(ui::TPoint pt, bool& allow, TDropFormats formats) {
    const bool columnDrag = formats & DropFormatBit(dfCol);
    int col = -1, row = -1;
    bool append = false;
    DropCell(pt, columnDrag, col, row, append);
    allow = col >= 0 && row >= 0;
    if (!columnDrag) {
        if (row >= 0 && row < FGrid->FixedRows() && !(FGrid->RowCount() == 1 && FGrid->FixedRowAlways()))
            allow = false;
    } else {
        const ui::TPoint client = FGrid->ScreenToClient(pt);
        const ui::TRect lastCol = FGrid->CellRect(FGrid->ColCount() - 1, 0);
        if (client.X >= lastCol.Right && lastCol.Right > lastCol.Left) {
            col = FGrid->ColCount();
            row = 0;
            allow = true;
        } else {
            allow = allow && row < FGrid->FixedRows() && col >= FGrid->FixedCols();
        }
    }
    const bool files = formats & DropFormatBit(dfFile);
    if (files || (formats & DropFormatBit(dfGridCells))) allow = true;
    if (FGrid->OnOleDragOver) FGrid->OnOleDragOver(FGrid, row, col, allow);
    allow = allow && ((col >= 0 && row >= 0) || files);
}

void TGridDropTarget::DropText(ui::TPoint pt, const QString& s) {
    ZOzeVuzuroVize& g = *FGrid;
    const TDragDropSettings& dd = g.DragDropSettings();
    int col = -1, row = -1;
    bool append = false;
    DropCell(pt, false, col, row, append);
    // A drop beside the cells has no cell to write to.
    if (col < 0 || row < 0) return;
    if (dd.OleEntireRows) col = 0;
    if (g.Options() & ui::goRowSelect) col = dd.OleEntireRows ? 0 : g.FixedCols();
    int cols = 0, lines = 0;
    ZOzeVuzuroVize::TextBlockSize(s, cols, lines);
    // Rows that hold something: a final line break starts no row of its own.
    const bool endsWithBreak = s.endsWith(QLatin1Char('\r')) || s.endsWith(QLatin1String("\r\n"));
    const int blockRows = lines + (endsWithBreak ? 0 : 1);
    bool allow = true;
    if (g.OnOleDrop) g.OnOleDrop(&g, row, col, s, allow);
    ui::TGridRect dropped{col, row, col, row};
    if (allow) {
        if (row == 0 && g.RowCount() == 1 && g.FixedRowAlways()) row = 1;
        if (dd.OleInsertRows) {
            const int top = g.TopRow();
            if (append) {
                g.SetRowCount(g.RowCount() + blockRows);
                ++row;
            } else {
                // Rows inserted above the grid's own dragged block push it down, so the drag's
                // source still removes its own rows afterwards.
                ui::TGridRect source = g.DropSelection();
                if (dd.OleRemoveRows && source.Top >= row) {
                    source.Top += blockRows;
                    source.Bottom += blockRows;
                    g.SetDropSelection(source);
                }
                g.InsertRows(row, blockRows, true);
            }
            g.SetTopRow(top > g.FixedRows() && !append ? top + 1 : top);
        }
        int r = 0, c = 0;
        g.TextToCells(col, row, r, c, s);
        const int left = std::max(col, g.FixedCols());
        dropped = {left, row, left + cols - ((g.Options() & ui::goRowSelect) ? g.FixedCols() : 1),
                   row + blockRows - 1};
        g.SetSelection(dropped);
    }
    if (g.OnOleDropped) g.OnOleDropped(&g, dropped);
}

void TGridDropTarget::DropStream(ui::TPoint pt, rtl::TMemoryStream& ms) {
    int col = -1, row = -1;
    FGrid->ScreenToCell(pt, col, row);
    if (col < 0 || row < 0) return;
    ms.SetPosition(0);
    try {
        FGrid->LoadAtPointFromBinStream({col, row}, ms);
    } catch (const rtl::Exception&) {
        // A damaged block from another program: what it held before the damage stays.
    }
    if (FGrid->OnOleDropped) FGrid->OnOleDropped(FGrid, FGrid->Selection());
}

void TGridDropTarget::DropCol(ui::TPoint pt, int col) {
    ZOzeVuzuroVize& g = *FGrid;
    int c = -1, r = -1;
    g.ScreenToCell(pt, c, r);
    int target = c < 0 ? g.ColCount() : c;
    if (g.FOleDragCol != -1) {
        if (g.FOleDragList) g.FOleDragList->Items().Delete(g.FOleDragIndex);
        const int dragged = g.FOleDragCol;
        g.UnHideColumn(dragged);
        const bool enh = g.EnhRowColMove;
        g.EnhRowColMove = true;
        g.MoveColumn(g.DisplColIndex(dragged), std::min(target, g.ColCount() - 1));
        g.EnhRowColMove = enh;
        g.FOleDragCol = -1;
    } else if (g.DragDropSettings().OleColumnReorder) {
        target = std::min(target, g.ColCount() - 1);
        const int from = g.DisplColIndex(col);
        if (from != target && from >= 0 && from < g.ColCount()) {
            const bool enh = g.EnhRowColMove;
            g.EnhRowColMove = true;
            g.MoveColumn(from, target);
            g.EnhRowColMove = enh;
        }
    }
    if (g.OnOleDropCol) g.OnOleDropCol(&g, r, col, target);
}

void TGridDropTarget::DropRTF(ui::TPoint pt, const QString& s) {
    int col = -1, row = -1;
    FGrid->ScreenToCell(pt, col, row);
    if (col < 0 || row < 0) return;
    bool allow = true;
    if (FGrid->OnOleDrop) FGrid->OnOleDrop(FGrid, row, col, s, allow);
    if (allow) FGrid->SetCellEx(FGrid->RealColIndex(col), row, s);
}

void TGridDropTarget::DropURL(ui::TPoint pt, const QString& s) {
    int col = -1, row = -1;
    FGrid->ScreenToCell(pt, col, row);
    if (col < 0 || row < 0) return;
    bool allow = true;
    if (FGrid->OnOleDropURL) FGrid->OnOleDropURL(FGrid, row, col, s, allow);
    if (allow) FGrid->SetCellEx(FGrid->RealColIndex(col), row, s);
}

void TGridDropTarget::DropFiles(ui::TPoint pt, const QStringList& files) {
    if (files.size() != 1) return;
    const QString& name = files.front();
    int col = -1, row = -1;
    FGrid->ScreenToCell(pt, col, row);
    bool allow = true;
    if (FGrid->OnOleDropFile) FGrid->OnOleDropFile(FGrid, row, col, name, allow);
    if (!allow) return;
    // The file's own extension decides, never a folder name that happens to contain one.
    const QString ext = QFileInfo(name).suffix().toUpper();
    if (ext == QLatin1String("CSV")) {
        bool load = true;
        if (FGrid->OnOleDrop) FGrid->OnOleDrop(FGrid, -1, -1, name, load);
        if (load) FGrid->LoadFromCSV(name);
    }
    if (ext.startsWith(QLatin1String("XLS"))) {
        bool load = true;
        if (FGrid->OnOleDrop) FGrid->OnOleDrop(FGrid, -1, -1, name, load);
        if (load) FGrid->LoadFromXLS(name);
    }
}

void TGridDropSource::CurrentEffect(int effect) {
    if (effect == ui::DROPEFFECT_COPY || effect == ui::DROPEFFECT_MOVE) FLastEffect = effect;
}

// ---- the grid's registration as a drop target ----------------------------------------------

void ZOzeVuzuroVize::OleDropTargetChanged(bool on) {
    if (on)
        RegisterOleDropTarget();
    else
        RevokeOleDropTarget();
}

void ZOzeVuzuroVize::RegisterOleDropTarget() {
    // A designed grid takes no drops; a grid without a window yet registers when it gets one.
    if (IsDesigning() || FOleDropTargetAssigned || !HandleAllocated()) return;
    if (!FOleDropTarget) FOleDropTarget = std::make_unique<TGridDropTarget>(this);
    ApplyOleAcceptSettings();
    FOleDropTargetAssigned = ui::RegisterDragDrop(this, FOleDropTarget.get());
}

void ZOzeVuzuroVize::ApplyOleAcceptSettings() {
    auto* target = dynamic_cast<TZVGDropTarget*>(FOleDropTarget.get());
    if (!target) return;
    target->AcceptText = FDragDropSettings->OleAcceptText();
    target->AcceptFiles = FDragDropSettings->OleAcceptFiles();
    target->AcceptURLs = FDragDropSettings->OleAcceptURLs();
}

void ZOzeVuzuroVize::RevokeOleDropTarget() {
    if (!FOleDropTargetAssigned) return;
    ui::RevokeDragDrop(this);
    FOleDropTargetAssigned = false;
}

}  // namespace grid
