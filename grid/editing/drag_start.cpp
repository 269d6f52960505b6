// A press inside the selection turned into an OLE drag of cells, rows or a column once the pointer
// has moved far enough; and the grid's own feedback while the framework moves a row or column:
// the picture or header image under the pointer, the drop arrows, scrolling at the edges and the
// drag or no-drop cursor.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "grid/core/check_arrow.h"
#include "grid/core/header_drag_button.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/services/cell_stream.h"
#include "grid/services/exit_guard.h"
#include "grid/services/grid_drag_drop.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/timers.h"

namespace grid {

namespace {

// A move of more than this many pixels from the press starts a drag.
constexpr int kDragThreshold = 3;

}  // namespace

void ZOzeVuzuroVize::OleDragStart(int x, int y, int col, int row) {
    const TDragDropSettings& dd = DragDropSettings();
    if (!FSelectionClick || !IsPrimaryButtonDown() || !dd.OleDropSource) return;
    if (std::abs(x - Clickposx) <= kDragThreshold && std::abs(y - Clickposy) <= kDragThreshold) return;
    if (GridState() == ui::gsColSizing || OnSelectionResizeHandle(x, y)) return;

    FSelectionClick = false;
    const int realCol = RealColIndex(col);
    bool allow = true;
    if (dd.OleColumnsOnly && row >= FixedRows())
        allow = false;
    else if (OnOleDrag)
        OnOleDrag(this, row, realCol, GetCellEx(realCol, row), allow);
    if (!allow) {
        // The gesture goes on as a range selection.
        if (GridState() == ui::gsNormal) FGridState = ui::gsSelecting;
        return;
    }

    TGridDropSource source(this);
    if (OnOleDragStart) OnOleDragStart(this, row, realCol);
    const ui::TPoint p = ClientToScreen({x, y});
    StartBlockFocus();
    const bool columnDrag = row < FixedRows() && col >= 0 && col < ColCount() && dd.OleColumnDragDrop;

    if (dd.ShowCells && !FMoveForm) {
        ui::TGridRect area{col, 0, col, VisibleRowCount()};
        std::vector<int> flagged;
        if (!columnDrag) {
            const ui::TGridRect s = GetSelection();
            area = {std::max(LeftCol(), s.Left), std::max(TopRow(), s.Top),
                    std::min(s.Right, LeftCol() + VisibleColCount() - 1),
                    std::min(s.Bottom, TopRow() + VisibleRowCount() - 1)};
            // Under disjunct row selection the flagged rows are dragged, not the current row's
            // selection: the picture shows those of them in view.
            if (MouseActions().DisjunctRowSelect()) {
                int left = 0, right = -1;
                SelectedTextCells(*this, left, right, flagged);
                std::erase_if(flagged,
                              [this](int r) { return r < TopRow() || r > TopRow() + VisibleRowCount() - 1; });
            }
        }
        // The picture is painted without the selection; the property stays as it is.
        const bool shown = FPaintSelection;
        FPaintSelection = false;
        FMoveForm = SelectionToForm(area, flagged);
        FPaintSelection = shown;
        if (FMoveForm) {
            // Beside the pointer, where the drag keeps it: a window under the pointer would be
            // taken for the drop target.
            const int left = UseRightToLeftAlignment() ? p.X + ColWidths(0) - FMoveForm->Width() : p.X + 4;
            FMoveForm->SetBounds(left, p.Y + 4, FMoveForm->Width(), FMoveForm->Height());
            FMoveForm->Show();
        }
    }

    int effect = ui::DROPEFFECT_NONE;
    const int offered = ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE;
    if (columnDrag) {
        if (!dd.ShowCells && FMoveButton) {
            // The header image is a child of the grid: it stands at the pointer in client pixels.
            FMoveButton->SetBounds(x, y, ColWidths(col), RowHeights(0));
            FMoveButton->SetCaption(GetCellEx(realCol, 0));
            FMoveButton->Show();
        }
        const ui::TDragResult r = RunColumnDragDrop(source, realCol, offered, effect);
        EndOleDragPictures();
        if (r != ui::DRAGDROP_S_CANCEL && OnOleDragStop) OnOleDragStop(this, effect);
        return;
    }

    FDropSelection = GetSelection();
    std::unique_ptr<rtl::TMemoryStream> stream;
    if (Navigation().AllowFmtClipboard) {
        // The block carries the cells the text carries (the flagged rows of a disjunct selection,
        // the shown columns), so a drop takes the same cells whichever it reads and a move removes
        // only what was carried. Its columns are numbered as shown, which places whole rows where
        // they were.
        int left = 0, right = -1;
        std::vector<int> rows, cols;
        SelectedTextCells(*this, left, right, rows);
        for (int c = left; c <= right; ++c) cols.push_back(RealColIndex(c));
        if (!rows.empty() && !cols.empty()) {
            stream = std::make_unique<rtl::TMemoryStream>();
            SaveCellBlockToBinStream(
                *this, cols, rows, {left, rows.front()}, [&](int i) { return ColWidths(left + i); }, *stream);
        }
    }
    // A cell holding a TAB or a line break falls apart in the text: without the block such a drag
    // only copies, and with it the move stands only when a drop took the block.
    const bool whole = SelectedTextIsWhole(*this);
    // Part of a merged block only copies, block or not (SelectedCellsCutABlock); a hidden column
    // inside a block cuts nothing.
    const bool cut = SelectedCellsCutABlock(*this);
    FOleDragging = true;
    FOleDropWritten = {-1, -1, -1, -1};
    const TGridDrag drag(this);
    // What a move does to its own grid is one step of the grid's undo store: the drop's rows and
    // cells when it lands here, and the rows or cells the move then removes or empties, so one undo
    // gives every text back and nothing the move removed is lost.
    TUndoStepScope step(UndoRedo());
    const ui::TDragResult r =
        RunTextDragDrop(source, SelectedText(), GetCellEx(realCol, row), effect,
                        (whole || stream) && !cut ? offered : ui::DROPEFFECT_COPY, stream.get());
    FOleDragging = false;
    // A drop into another grid gave this grid a store of its own, its step open (TDropStep).
    if (!step.Store) step.Store = UndoRedo();
    EndOleDragPictures();
    if (r == ui::DRAGDROP_S_CANCEL) return;
    if (effect == ui::DROPEFFECT_MOVE && (cut || (!whole && !drag.WasBlockTaken())))
        effect = ui::DROPEFFECT_COPY;
    // The drop answered a move only when it wrote every dragged cell: only then the source goes.
    if (effect == ui::DROPEFFECT_MOVE && !dd.OleCopyAlways) RemoveMovedCells();
    if (OnOleDragStop) OnOleDragStop(this, effect);
}

void ZOzeVuzuroVize::EndOleDragPictures() {
    delete FMoveForm;
    FMoveForm = nullptr;
    if (FMoveButton) FMoveButton->Hide();
    for (const TArrowDirection d : {arrUp, arrDown, arrLeft})
        if (TArrowWindow* a = ArrowWindow(d)) a->Hide();
}

namespace {

// Whether a dragged row holds something the drag did not carry (a hidden column, the row header
// left out of the selection): such rows stay, and only their dragged cells are emptied.
bool DraggedRowsKeepCells(ZOzeVuzuroVize& g, const ui::TGridRect& s, const ui::TGridRect& written) {
    const bool entireRows = g.DragDropSettings().OleEntireRows;
    const int left = entireRows ? 0 : std::min(s.Left, s.Right);
    const int right = entireRows ? g.ColCount() - 1 : std::max(s.Left, s.Right);
    std::vector<bool> carried(static_cast<std::size_t>(g.AllColCount()), false);
    for (int c = std::max(left, 0); c <= right && c < g.ColCount(); ++c)
        carried[static_cast<std::size_t>(g.DisplToRealCol(c))] = true;
    const auto holdsUncarried = [&](int r) {
        if (written.Top >= 0 && r >= written.Top && r <= written.Bottom) return false;
        for (int c = 0; c < g.AllColCount(); ++c) {
            if (carried[static_cast<std::size_t>(c)]) continue;
            const TCellGraphic* cg = g.GetCellGraphic(c, r);
            if (!g.GetCellEx(c, r).isEmpty() || (cg && cg->CellType() != ctNone)) return true;
        }
        return false;
    };
    if (g.MouseActions().DisjunctRowSelect()) {
        for (int r = g.FixedRows(); r < g.RowCount(); ++r)
            if (g.GetRowSelect(g.MouseActions().RowSelectPersistent ? g.DisplToRealRow(r) : r) &&
                holdsUncarried(r))
                return true;
        return false;
    }
    for (int r = std::min(s.Top, s.Bottom); r <= std::max(s.Top, s.Bottom) && r < g.RowCount(); ++r)
        if (holdsUncarried(r)) return true;
    return false;
}

// The part of rect outside keep (both normalised), as up to four rectangles.
std::vector<ui::TGridRect> RectOutside(const ui::TGridRect& rect, const ui::TGridRect& keep) {
    if (keep.Left > rect.Right || keep.Right < rect.Left || keep.Top > rect.Bottom || keep.Bottom < rect.Top)
        return {rect};
    std::vector<ui::TGridRect> out;
    if (rect.Top < keep.Top) out.push_back({rect.Left, rect.Top, rect.Right, keep.Top - 1});
    if (rect.Bottom > keep.Bottom) out.push_back({rect.Left, keep.Bottom + 1, rect.Right, rect.Bottom});
    const int top = std::max(rect.Top, keep.Top), bottom = std::min(rect.Bottom, keep.Bottom);
    if (rect.Left < keep.Left) out.push_back({rect.Left, top, keep.Left - 1, bottom});
    if (rect.Right > keep.Right) out.push_back({keep.Right + 1, top, rect.Right, bottom});
    return out;
}

}  // namespace

// After a move: the dragged rows go or the dragged cells are emptied, all but what a drop on this
// same grid wrote over them. The emptied cells' texts and the removed rows (which the grid's row
// removal reports with their texts) go to the undo store inside the move's step: undoing the drop
// alone would otherwise leave the moved texts nowhere.
void ZOzeVuzuroVize::RemoveMovedCells() {
    TZvGridUndoRedo* undo = UndoRedo();
    const auto clear = [&](int left, int top, int right, int bottom) {
        // The blocks with a cell here are split before the texts are recorded (the clear would
        // split them anyway): undo then writes each text back into its own cell before it merges
        // the block again.
        if (MergeCount() > 0)
            for (int r = top; r <= bottom; ++r)
                for (int c = left; c <= right; ++c)
                    if (IsMergedCell(RealColIndex(c), r)) SplitCells(RealColIndex(c), r);
        if (undo)
            for (int r = top; r <= bottom; ++r)
                for (int c = left; c <= right; ++c) {
                    // The cell's own text, which the clear takes: a cell a merged block covers
                    // shows its base cell's text, which an undo would write in its place.
                    const int real = RealColIndex(c);
                    const QString text = Cells(real, r);
                    if (!text.isEmpty()) undo->RegisterChange(real, r, text, QString());
                }
        ClearRect(left, top, right, bottom);
    };
    const ui::TGridRect written = FOleDropWritten;
    const bool wroteHere = written.Top >= 0;
    const auto writtenRow = [&](int r) { return wroteHere && r >= written.Top && r <= written.Bottom; };
    const bool disjunct = MouseActions().DisjunctRowSelect();
    // Whole rows (OleEntireRows) carried every shown column, whatever part of them was selected:
    // the move takes all of that, the rows themselves with OleRemoveRows, so no text stays behind
    // as a copy of what the drop wrote.
    const bool entireRows = DragDropSettings().OleEntireRows;
    // The dragged columns: shown ones only, the hidden ones were never dragged.
    const int left = entireRows ? 0 : std::min(FDropSelection.Left, FDropSelection.Right);
    const int right = entireRows
                          ? ColCount() - 1
                          : std::min(std::max(FDropSelection.Left, FDropSelection.Right), ColCount() - 1);
    // A dragged row the drop on this grid wrote over is no longer the one dragged: it stays with
    // what the drop wrote, and what else was dragged out of it is emptied, never left as a copy.
    const auto clearBesideWritten = [&](int r) {
        for (const ui::TGridRect& part : RectOutside({left, r, right, r}, written))
            clear(part.Left, part.Top, part.Right, part.Bottom);
    };
    if (disjunct && wroteHere) {
        for (int r = written.Top; r <= written.Bottom && r < RowCount(); ++r) {
            const int key = MouseActions().RowSelectPersistent ? DisplToRealRow(r) : r;
            if (key < static_cast<int>(FRowSelect.size()) && FRowSelect[static_cast<std::size_t>(key)]) {
                SetRowSelect(key, false);
                clearBesideWritten(r);
            }
        }
    }
    const int top = std::min(FDropSelection.Top, FDropSelection.Bottom),
              bottom = std::max(FDropSelection.Top, FDropSelection.Bottom);
    if (DragDropSettings().OleRemoveRows && ((Options() & ui::goRowSelect) || entireRows) &&
        !DraggedRowsKeepCells(*this, FDropSelection, written)) {
        if (disjunct) {
            RemoveSelectedRows();
        } else {
            for (int r = bottom; r >= top; --r)
                if (writtenRow(r))
                    clearBesideWritten(r);
                else
                    DeleteRowRange(r, 1);
        }
        return;
    }
    if (disjunct) {
        // The flagged rows' dragged columns only: the rest of those rows never left.
        for (int r = FixedRows(); r < RowCount(); ++r) {
            const int key = MouseActions().RowSelectPersistent ? DisplToRealRow(r) : r;
            if (GetRowSelect(key)) clear(left, r, right, r);
        }
    } else {
        for (const ui::TGridRect& part :
             RectOutside({left, top, right, bottom}, wroteHere ? written : ui::TGridRect{-1, -1, -2, -2}))
            clear(part.Left, part.Top, part.Right, part.Bottom);
    }
}

// ---- enhanced row and column moves ---------------------------------------------------------------

void ZOzeVuzuroVize::EnhancedMoveStep(int x, int y, int col, int row) {
    if (GridState() == ui::gsColSizing) ColSized = true;
    if (GridState() == ui::gsRowSizing) RowSized = true;
    if (GridState() == ui::gsColMoving && OnColumnMove) {
        bool allow = true;
        OnColumnMove(this, Movecell, allow);
        if (!allow) FGridState = ui::gsNormal;
    } else if (GridState() == ui::gsRowMoving && OnRowMove) {
        bool allow = true;
        OnRowMove(this, Movecell, allow);
        if (!allow) FGridState = ui::gsNormal;
    }

    const bool colMoving = GridState() == ui::gsColMoving, rowMoving = GridState() == ui::gsRowMoving;
    if ((!colMoving && !rowMoving) || RowCount() <= 1 || (x == Clickposx && y == Clickposy) ||
        !EnhRowColMove || FSizingFixed || FSizingFixedR || !FMoveButton)
        return;
    const TDragDropSettings& dd = DragDropSettings();
    bool dropOK = true;
    StartBlockFocus();

    if (colMoving && Movecell >= FixedCols() && Movecell < ColCount() && row >= 0) {
        if (dd.ShowCells && !FMoveForm) {
            FMoveForm = SelectionToForm({Movecell, 0, Movecell, TopRow() + VisibleRowCount() - FixedRows()});
            if (FMoveForm) FMoveForm->Show();
        }
        FMoveButton->SetCaption(GetCellEx(RealColIndex(Movecell), 0));
        FMoveButton->SetBounds(FMoveButton->Left(), FMoveButton->Top(), ColWidths(Movecell), RowHeights(row));
        FMoveButton->Repaint();
    } else if (rowMoving && Movecell >= FixedRows() && Movecell < RowCount() && col >= 0) {
        if (dd.ShowCells && !FMoveForm) {
            FMoveForm = SelectionToForm({0, Movecell, VisibleColCount() + LeftCol() - FixedCols(), Movecell});
            if (FMoveForm) FMoveForm->Show();
        }
        FMoveButton->SetCaption(GetCellEx(0, Movecell));
        FMoveButton->SetBounds(FMoveButton->Left(), FMoveButton->Top(), ColWidths(col), RowHeights(Movecell));
        FMoveButton->Repaint();
    }

    // The picture (or header image) follows the pointer at the offset of the press inside its cell.
    const ui::TPoint q{x - MoveOfsX, y - MoveOfsY};
    if (dd.ShowCells) {
        if (FMoveForm) {
            const ui::TPoint s = ClientToScreen(q);
            const int left = UseRightToLeftAlignment() ? s.X + ColWidths(0) - FMoveForm->Width() : s.X;
            FMoveForm->SetBounds(left, s.Y, FMoveForm->Width(), FMoveForm->Height());
        }
    } else {
        FMoveButton->SetBounds(q.X, q.Y, FMoveButton->Width(), FMoveButton->Height());
    }

    TArrowWindow* up = ArrowWindow(arrUp);
    TArrowWindow* down = ArrowWindow(arrDown);
    TArrowWindow* left = ArrowWindow(arrLeft);
    TArrowWindow* right = ArrowWindow(arrRight);
    if (colMoving) {
        if (FMoveColInd >= FixedCols() && FMoveColInd < ColCount() && col >= 0 && row >= 0 && up && down) {
            // The arrows are children of the grid: client pixels.
            const ui::TRect r = CellRect(FMoveColInd, 0);
            const int edge = FMoveColInd < Movecell ? r.Left : r.Left + ColWidths(FMoveColInd);
            up->SetBounds(edge - 5, r.Bottom, up->Width(), up->Height());
            down->SetBounds(edge - 5, r.Top - 8, down->Width(), down->Height());
            const bool shown = FMoveColInd >= LeftCol() && FMoveColInd < LeftCol() + VisibleColCount();
            up->SetVisible(shown);
            down->SetVisible(shown);
        }
        FMoveColInd = col;
        FMoveRowInd = 0;
        if (OnColumnMoving) OnColumnMoving(this, col, dropOK);
    } else {
        const bool footerRow = FloatingFooter().Visible() &&
                               FloatingFooter().FooterStyle() == fsFixedLastRow &&
                               FMoveRowInd == RowCount() - 1;
        if (!footerRow && FMoveRowInd >= FixedRows() && FMoveRowInd < RowCount() && col >= 0 && row >= 0 &&
            left && right) {
            const ui::TRect r = CellRect(0, FMoveRowInd);
            const int edge = FMoveRowInd < Movecell ? r.Top : r.Top + RowHeights(FMoveRowInd);
            left->SetBounds(r.Left - 10, edge - 5, left->Width(), left->Height());
            right->SetBounds(r.Right, edge - 5, right->Width(), right->Height());
            const bool shown = FMoveRowInd >= TopRow() && FMoveRowInd < TopRow() + VisibleRowCount();
            left->SetVisible(shown);
            right->SetVisible(shown);
        }
        FMoveColInd = 0;
        FMoveRowInd = row;
        if (OnRowMoving) OnRowMoving(this, row, dropOK);
    }

    // Scrolling while the pointer is beyond the scrolled area, one line per step.
    if (colMoving && VisibleColCount() + FixedCols() < ColCount()) {
        int fixedWidth = 0;
        for (int c = 0; c < FixedCols(); ++c) fixedWidth += ColWidths(c);
        if (x < fixedWidth && LeftCol() > FixedCols()) {
            SetLeftCol(LeftCol() - 1);
            Repaint();
        } else if (x > Width() && LeftCol() + VisibleColCount() < ColCount()) {
            SetLeftCol(LeftCol() + 1);
            Repaint();
        }
    }
    if (rowMoving && VisibleRowCount() + FixedRows() < RowCount()) {
        int fixedHeight = 0;
        for (int r = 0; r < FixedRows(); ++r) fixedHeight += RowHeights(r);
        if (y < fixedHeight && TopRow() > FixedRows()) {
            SetTopRow(TopRow() - 1);
            Repaint();
        } else if (y > Height() && TopRow() + VisibleRowCount() < RowCount()) {
            SetTopRow(TopRow() + 1);
            Repaint();
        }
    }

    if (!FMoveButton->Visible()) {
        if (!dd.ShowCells) {
            FMoveButton->Show();
        }
        // The parent holds the focus while the move runs; the grid takes it back when the move
        // ends (GiveBackMoveFocus), so the keys typed after a column or row move reach the grid.
        if (ui::TWinControl* parent = Parent(); parent && parent->CanFocus()) {
            FMoveTookFocus = FMoveTookFocus || Focused();
            parent->SetFocus();
        }
    }
    FMoveButton->SetEnabled(true);
    // The release drops only where this cursor says it may.
    ui::SetScreenCursor(dropOK ? ui::crDrag : ui::crNoDrop);
}

void ZOzeVuzuroVize::GiveBackMoveFocus() {
    if (!FMoveTookFocus) return;
    FMoveTookFocus = false;
    // Only while the focus is still where the move put it: a move cancelled because another
    // window took the focus leaves it there.
    if (ui::TWinControl* parent = Parent(); parent && parent->Focused() && CanFocus()) SetFocus();
}

void ZOzeVuzuroVize::CancelEnhancedMove() {
    if (ui::ScreenCursor() != ui::crDrag || !EnhRowColMove ||
        (GridState() != ui::gsRowMoving && GridState() != ui::gsColMoving))
        return;
    ui::SetScreenCursor(ui::crDefault);
    if (FMoveButton) {
        FMoveButton->SetEnabled(false);
        FMoveButton->Hide();
    }
    // The drop markers and the picture would otherwise stay: no release follows to take them.
    for (const TArrowDirection d : {arrUp, arrDown, arrLeft, arrRight})
        if (TArrowWindow* a = ArrowWindow(d)) a->Hide();
    delete FMoveForm;
    FMoveForm = nullptr;
    ui::KillTimer(this, 1);
    FGridState = ui::gsNormal;
    GiveBackMoveFocus();
}

}  // namespace grid
