// What a drop does to a grid. Dropped data comes from other programs: text, rich text and URLs
// land only on a cell, a file loads only by its extension, and a cell block is checked before the
// grid changes.
#include "grid/services/grid_drag_drop.h"

#include <QFileInfo>
#include <memory>
#include <optional>
#include <vector>

#include "grid/core/check_arrow.h"
#include "grid/core/header_drag_button.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "grid/core/undo_redo.h"
#include "grid/services/cell_stream.h"
#include "grid/services/exit_guard.h"
#include "grid/services/text_files.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/list_box.h"
#include "platform/ui/timers.h"

namespace grid {

void ZOzeVuzuroVize::OleColumnDragStart(int col, int index, ui::TCustomListBox* list) {
    FOleDragCol = col;
    FOleDragIndex = index;
    FOleDragList = list;
}

void TGridDropTarget::DropCell(ui::TPoint pt, bool columnDrag, int& col, int& row, bool& append) const {
    FGrid->ScreenToCell(pt, col, row);
    // Over a merged block the drop starts at its base cell: a covered cell is part of it.
    if (col >= 0 && row >= 0 && col < FGrid->ColCount() && row < FGrid->RowCount()) {
        const ui::TPoint base = FGrid->BaseCell(FGrid->RealColIndex(col), row);
        col = FGrid->DisplColIndex(base.X);
        row = base.Y;
    }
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

namespace {

void HideDropMarkers(ZOzeVuzuroVize& g, bool moveButton) {
    for (const TArrowDirection d : {arrUp, arrDown, arrLeft})
        if (TArrowWindow* a = g.ArrowWindow(d)) a->Hide();
    if (moveButton && g.MoveButton()) g.MoveButton()->Hide();
}

// Unselected rows' flags at row, the flags and the selected rows below moving down with their rows.
void InsertRowSelectFlags(ZOzeVuzuroVize& g, int row, int count) {
    std::vector<int>& flags = g.RowSelectList();
    const int at = g.MouseActions().RowSelectPersistent ? g.DisplToRealRow(row) : row;
    if (at < static_cast<int>(flags.size()))
        flags.insert(flags.begin() + at, static_cast<std::size_t>(count), 0);
    TIntList& selected = g.SelectedRows();
    for (int i = 0; i < selected.Count(); ++i)
        if (selected.Items(i) >= at) selected.SetItems(i, selected.Items(i) + count);
}

// An editor open on the grid holds the text its cell had and writes it back when it closes: it is
// closed (its edit kept) before a drop changes cells or rows, so the dropped cells stay.
void EndEditBeforeDrop(ZOzeVuzuroVize& g) {
    g.HideInplaceEdit();
}

TGridDrag* gCurrentDrag = nullptr;

// The rows a drop inserts and the cells it writes are one step of the target's undo history; a
// move onto its own grid is inside the source's step, with the rows the move then removes. Grids
// that exchange texts by drag keep one history from the drop on: their stores join theirs, and a
// grid without a store gets one in the other's history (owned by the other's store). The drop's
// step is then inside the source's, which is open for the whole drag, so the drop and what the
// move removes from the source are one step: one undo in either grid puts every text back.
struct TDropStep {
    explicit TDropStep(ZOzeVuzuroVize& g) : Step(JoinSourceHistory(g)) {}
    TUndoStepScope Step;

private:
    static TZvGridUndoRedo* JoinSourceHistory(ZOzeVuzuroVize& g) {
        const TGridDrag* drag = TGridDrag::Current();
        ZOzeVuzuroVize* source = drag ? drag->Source() : nullptr;
        if (source && source != &g) ShareHistory(g, *source);
        return g.UndoRedo();
    }
    static void ShareHistory(ZOzeVuzuroVize& target, ZOzeVuzuroVize& source) {
        TZvGridUndoRedo* t = target.UndoRedo();
        TZvGridUndoRedo* s = source.UndoRedo();
        if (t && s) {
            t->ShareHistory(*s);
        } else if (t) {
            source.SetUndoRedo(new TZvGridUndoRedo(t));
            source.UndoRedo()->ShareHistory(*t);
            // The source's own step of the move, which it closes when the drag ends.
            source.UndoRedo()->BeginStep();
        } else if (s) {
            target.SetUndoRedo(new TZvGridUndoRedo(s));
            target.UndoRedo()->ShareHistory(*s);
        }
    }
};

// A move dropped onto its own grid writes over its own source before it knows whether it places
// every cell. The dragged rows are kept aside first; when the drop turns out no move (a cell it
// could not place stays with the source), the source cells it wrote over get back what they held.
class TOwnSourceKeeper {
public:
    // The drop writes rows top .. bottom: only the source's rows among them can be written over.
    TOwnSourceKeeper(ZOzeVuzuroVize& g, bool ownDrag, int effect, int top, int bottom) : FGrid(g) {
        // Rows inserted for the drop are new: only a drop over existing rows can meet its source.
        if (!ownDrag || effect != ui::DROPEFFECT_MOVE || g.DragDropSettings().OleInsertRows) return;
        std::vector<int> rows;
        SelectedTextCells(g, FLeft, FRight, rows);
        std::vector<int> cols;
        for (int c = FLeft; c <= FRight; ++c) cols.push_back(g.RealColIndex(c));
        for (const int r : rows) {
            if (r < top || r > bottom) continue;
            TKeptRow kept{r, std::make_unique<rtl::TMemoryStream>(), {}};
            SaveCellBlockToBinStream(
                g, cols, {r}, {FLeft, r}, [&](int i) { return g.ColWidths(FLeft + i); }, *kept.Cells);
            for (const int c : cols) kept.HadProps.push_back(g.HasCellProperties(c, r));
            FRows.push_back(std::move(kept));
        }
        // The drop writes the rows' cells as they come, each in its own cell: a block of the source
        // still standing there would take a cell's text into its base, and a covered cell the drop
        // leaves would keep its own text unseen, a copy of the text the move carried. The blocks
        // are split first (steps of the undo store) and merged again if the drop is no move.
        for (const TKeptRow& kept : FRows)
            for (const int c : cols)
                if (g.IsMergedNonBaseCell(c, kept.Row)) {
                    const ui::TPoint base = g.BaseCell(c, kept.Row), span = g.CellSpan(c, kept.Row);
                    TSplitBlock split{base.X, base.Y, span.X + 1, span.Y + 1, {}};
                    // A block taller than a row is kept in the rows as plain cells showing its
                    // text: its cells' own texts are kept here.
                    for (int r = base.Y; r <= base.Y + span.Y; ++r)
                        for (int x = base.X; x <= base.X + span.X; ++x) split.Texts.push_back(g.Cells(x, r));
                    FSplit.push_back(std::move(split));
                    g.SplitCells(c, kept.Row);
                }
    }
    // After the drop: unless it answered a move, the kept rows it wrote over are as they were.
    void Restore(const ui::TGridRect& written, int effect) {
        if (effect == ui::DROPEFFECT_MOVE) return;
        const bool wroteOver = written.Left >= 0 && written.Right >= FLeft && written.Left <= FRight;
        for (TKeptRow& kept : FRows) {
            if (!wroteOver || kept.Row < written.Top || kept.Row > written.Bottom) continue;
            // Properties the drop gave a cell that had none go, so the cell is as it was.
            for (int c = FLeft; c <= FRight; ++c) {
                const int real = FGrid.RealColIndex(c);
                if (!kept.HadProps[static_cast<std::size_t>(c - FLeft)] &&
                    FGrid.HasCellProperties(real, kept.Row)) {
                    // A block the drop merged here is split first (a step of the undo store),
                    // so no cell of it is left pointing at properties that went.
                    if (FGrid.IsMergedCell(real, kept.Row)) FGrid.SplitCells(real, kept.Row);
                    FGrid.FreeCellProps(real, kept.Row);
                }
            }
            kept.Cells->SetPosition(0);
            LoadCellBlockFromBinStream(FGrid, {FLeft, kept.Row}, *kept.Cells, false);
        }
        TZvGridUndoRedo* undo = FGrid.UndoRedo();
        for (const TSplitBlock& b : FSplit) {
            auto text = b.Texts.begin();
            for (int r = b.Row; r < b.Row + b.Rows; ++r)
                for (int c = b.Col; c < b.Col + b.Cols; ++c, ++text) {
                    if (FGrid.IsMergedCell(c, r)) FGrid.SplitCells(c, r);
                    if (FGrid.Cells(c, r) == *text) continue;
                    if (undo) undo->RegisterChange(c, r, FGrid.Cells(c, r), *text);
                    FGrid.SetCellEx(c, r, *text);
                }
            FGrid.MergeCells(b.Col, b.Row, b.Cols, b.Rows);
        }
    }

private:
    struct TKeptRow {
        int Row;
        std::unique_ptr<rtl::TMemoryStream> Cells;
        std::vector<bool> HadProps;
    };
    ZOzeVuzuroVize& FGrid;
    int FLeft = 0, FRight = -1;
    std::vector<TKeptRow> FRows;
    // The source's blocks split for the drop.
    struct TSplitBlock {
        int Col, Row, Cols, Rows;
        std::vector<QString> Texts;  // row by row
    };
    std::vector<TSplitBlock> FSplit;
};

// A drag whose drop goes to DropText: text, and nothing the drop prefers or adds.
bool TextOnly(TDropFormats formats) {
    const TDropFormats text = DropFormatBit(dfText) | (RTFDropEnabled() ? 0 : DropFormatBit(dfRTF));
    return (formats & DropFormatBit(dfText)) && !(formats & ~text);
}

}  // namespace

void SelectedTextCells(ZOzeVuzuroVize& g, int& left, int& right, std::vector<int>& rows) {
    const ui::TGridRect s = g.Selection();
    // Dragged rows carry every column, whatever part of them is selected.
    const bool entireRows = g.DragDropSettings().OleEntireRows;
    left = entireRows ? 0 : s.Left;
    right = entireRows ? g.ColCount() - 1 : s.Right;
    rows.clear();
    if (g.MouseActions().DisjunctRowSelect()) {
        for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
            const int key = g.MouseActions().RowSelectPersistent ? g.DisplToRealRow(r) : r;
            if (g.GetRowSelect(key)) rows.push_back(r);
        }
    } else {
        for (int r = s.Top; r <= s.Bottom; ++r) rows.push_back(r);
    }
}

TGridDrag::TGridDrag(ZOzeVuzuroVize* source) : FSource(source), FOuter(gCurrentDrag) {
    gCurrentDrag = this;
}

TGridDrag::~TGridDrag() {
    gCurrentDrag = FOuter;
}

TGridDrag* TGridDrag::Current() {
    return gCurrentDrag;
}

int TGridDrag::SourceRowHeaderCols() const {
    return FSource && FSource->DragDropSettings().OleEntireRows ? FSource->FixedCols() : -1;
}

int TGridDrag::DroppedRowHeaderFields() {
    return gCurrentDrag ? gCurrentDrag->FRowHeaderFields : 0;
}

bool TGridDrag::TextDropInProgress() {
    return gCurrentDrag && gCurrentDrag->FTextDropping;
}

bool TGridDropTarget::InsideOwnRows(int row, bool append) const {
    ZOzeVuzuroVize& g = *FGrid;
    const ui::TGridRect& source = g.FDropSelection;
    return g.FOleDragging && g.DragDropSettings().OleInsertRows && !append &&
           !g.MouseActions().DisjunctRowSelect() && row > source.Top && row <= source.Bottom;
}

TGridDropTarget::TGridDropTarget(ZOzeVuzuroVize* grid) : FGrid(grid) {}

TGridDropTarget::~TGridDropTarget() = default;

bool TGridDropTarget::EdgeScroll(ui::TPoint client, int col, int row) {
    ZOzeVuzuroVize& g = *FGrid;
    const bool up = (row < g.FixedRows() && g.TopRow() > g.FixedRows()) ||
                    (client.Y < 8 && g.FixedRows() == 0 && g.TopRow() > 0);
    const bool down = !up && row == g.TopRow() + g.VisibleRowCount() && row < g.RowCount();
    const bool left = col < std::max(1, g.FixedCols()) && g.LeftCol() > g.FixedCols();
    const bool right = !left && col == g.LeftCol() + g.VisibleColCount() && col < g.ColCount();
    if (up) g.SetTopRow(g.TopRow() - 1);
    if (down) g.SetTopRow(g.TopRow() + 1);
    // Horizontally at the pace of the grid's timer.
    if ((left || right) && g.FTimerTicks % 2 == 0) {
        ++g.FTimerTicks;
        g.SetLeftCol(g.LeftCol() + (left ? -1 : 1));
    }
    return up || down || left || right;
}

// Qt reports drag moves only while the pointer moves: a pointer resting at an edge keeps the grid
// scrolling through this timer, each tick one more step at the point where the pointer rests.
void TGridDropTarget::PaceEdgeScroll(bool atEdge, ui::TPoint pt, TDropFormats formats) {
    if (!atEdge) {
        if (FEdgeTimer) FEdgeTimer->SetEnabled(false);
        return;
    }
    FEdgePoint = pt;
    FEdgeFormats = formats;
    if (!FEdgeTimer) {
        FEdgeTimer = std::make_unique<ui::TTimer>(nullptr);
        FEdgeTimer->SetEnabled(false);
        FEdgeTimer->SetInterval(kEdgeScrollInterval);
        FEdgeTimer->SetOnTimer([this](ui::TTimer*) {
            bool allow = false;
            DragMouseMove(FEdgePoint, allow, FEdgeFormats);
        });
    }
    FEdgeTimer->SetEnabled(true);
}

void TGridDropTarget::StopEdgeScroll() {
    if (FEdgeTimer) FEdgeTimer->SetEnabled(false);
}

void TGridDropTarget::DragMouseMove(ui::TPoint pt, bool& allow, TDropFormats formats) {
    ZOzeVuzuroVize& g = *FGrid;
    const bool columnDrag = formats & DropFormatBit(dfCol);
    int col = -1, row = -1;
    bool append = false;
    DropCell(pt, columnDrag, col, row, append);
    const ui::TPoint client = g.ScreenToClient(pt);
    allow = col >= 0 && row >= 0;
    // Near the edges the grid scrolls under the pointer; the cell under the pointer is then
    // another one, which the drop marker shows.
    const bool atEdge = allow && !columnDrag && EdgeScroll(client, col, row);
    PaceEdgeScroll(atEdge, pt, formats);
    if (atEdge) DropCell(pt, columnDrag, col, row, append);
    if (!columnDrag) {
        // A caption row held back while the rows below it hide is a caption row all the same.
        if (row >= 0 && row < g.CaptionRows() && !(g.RowCount() == 1 && g.FixedRowAlways())) allow = false;
    } else {
        const ui::TRect lastCol = g.CellRect(g.ColCount() - 1, 0);
        if (client.X >= lastCol.Right && lastCol.Right > lastCol.Left) {
            col = g.ColCount();
            row = 0;
            allow = true;
        } else {
            allow = allow && row < g.FixedRows() && col >= g.FixedCols();
        }
    }
    const bool files = formats & DropFormatBit(dfFile);
    if (files || (formats & DropFormatBit(dfGridCells))) allow = true;
    // Text or a block of cells a grid cannot write is refused, so the drag shows it and a move
    // keeps its source; rows inserted inside the grid's own dragged rows would split them.
    if ((TextOnly(formats) || (formats & DropFormatBit(dfGridCells))) && !g.TakesTypedText()) allow = false;
    if ((formats & (DropFormatBit(dfText) | DropFormatBit(dfGridCells))) && InsideOwnRows(row, append))
        allow = false;
    if (g.OnOleDragOver) g.OnOleDragOver(&g, row, col, allow);
    allow = allow && ((col >= 0 && row >= 0) || files);

    // Where the drop lands: arrows above and below a header for a column, beside the row for cells;
    // the other arrows hide.
    TArrowWindow* up = g.ArrowWindow(arrUp);
    TArrowWindow* down = g.ArrowWindow(arrDown);
    TArrowWindow* left = g.ArrowWindow(arrLeft);
    const bool marked = allow && col >= 0 && row >= 0;
    if (marked && columnDrag && up && down) {
        const ui::TRect header = g.CellRect(std::min(col, g.ColCount() - 1), 0);
        const int x = col >= g.ColCount() ? header.Right : header.Left;
        down->SetBounds(x - 5, header.Top - 8, down->Width(), down->Height());
        up->SetBounds(x - 5, header.Bottom, up->Width(), up->Height());
    } else if (marked && !columnDrag && left) {
        const int c = g.DragDropSettings().OleEntireRows ? std::max(g.FixedCols(), g.LeftCol())
                                                         : std::max(col, g.FixedCols());
        // A block over the header lands in the first normal row: the arrow stands there.
        const bool block =
            (formats & DropFormatBit(dfGridCells)) && row < g.FixedRows() && g.RowCount() > g.FixedRows();
        const ui::TRect r = g.CellRect(c, block ? g.FixedRows() : row);
        const int y = append || (row == 0 && g.FixedRowAlways() && !block) ? r.Bottom : r.Top;
        left->SetBounds(r.Left - 10, y - 5, left->Width(), left->Height());
    }
    if (up) up->SetVisible(marked && columnDrag);
    if (down) down->SetVisible(marked && columnDrag);
    if (left) left->SetVisible(marked && !columnDrag);
}

void TGridDropTarget::DragMouseLeave() {
    StopEdgeScroll();
    HideDropMarkers(*FGrid, false);
}

void TGridDropTarget::DropText(ui::TPoint pt, const QString& s) {
    StopEdgeScroll();
    ZOzeVuzuroVize& g = *FGrid;
    const TDragDropSettings& dd = g.DragDropSettings();
    HideDropMarkers(g, true);
    int col = -1, row = -1;
    bool append = false;
    DropCell(pt, false, col, row, append);
    // A drop beside the cells has no cell to write to.
    if (col < 0 || row < 0 || !g.TakesTypedText() || InsideOwnRows(row, append)) {
        ReportDrop(ui::DROPEFFECT_NONE);
        return;
    }
    if (dd.OleEntireRows) col = 0;
    if (g.Options() & ui::goRowSelect) col = dd.OleEntireRows ? 0 : g.FixedCols();
    // Over the row header the block starts at the first normal column, where the dropped block is
    // selected: a row header takes no field.
    if (!dd.OleEntireRows) col = std::max(col, g.FixedCols());
    int cols = 0, lines = 0;
    ZOzeVuzuroVize::TextBlockSize(s, cols, lines);
    // Rows that hold something: a final line break starts no row of its own.
    const bool endsWithBreak = s.endsWith(QLatin1Char('\r')) || s.endsWith(QLatin1String("\r\n"));
    const int blockRows = lines + (endsWithBreak ? 0 : 1);
    // Text from another program is no table past the bounds of a text file: a row of more fields
    // than a grid takes columns from a file, or a block the grid cannot hold, is refused whole
    // before anything changes, so the source keeps all of it (the grid grew a column a field).
    if (cols > kMaxFileColumns || !FitsGrid(std::max<std::int64_t>(g.ColCount(), std::int64_t{col} + cols),
                                            std::int64_t{g.RowCount()} + blockRows)) {
        ReportDrop(ui::DROPEFFECT_NONE);
        return;
    }
    bool allow = true;
    if (g.OnOleDrop) g.OnOleDrop(&g, row, col, s, allow);
    ui::TGridRect dropped{col, row, col, row};
    if (allow) {
        EndEditBeforeDrop(g);
        // Text from another program comes with no drag of ours: the drop has one of its own.
        std::optional<TGridDrag> own;
        if (!TGridDrag::Current()) own.emplace(nullptr);
        TGridDrag& drag = *TGridDrag::Current();
        const TDropStep step(g);
        row = RowsForDrop(row, append, blockRows);
        int r = 0, c = 0;
        // Whole rows of a grid of this program begin with its row header.
        const int headerFields = col == 0 ? std::max(0, drag.SourceRowHeaderCols()) : 0;
        TOwnSourceKeeper keeper(g, g.FOleDragging, DropResult(), row, row + blockRows - 1);
        {
            const TGridDrag::TTextDrop parsing(drag, headerFields);
            // The rows are already made: a final break read as the start of one more row would
            // grow the grid past the block.
            const qsizetype breakLength = s.endsWith(QLatin1String("\r\n")) ? 2 : endsWithBreak ? 1 : 0;
            g.TextToCells(col, row, r, c, s.left(s.size() - breakLength));
        }
        const int left = std::max(col, g.FixedCols());
        // The row header's fields went into the row header: the block selected is the rest.
        const int right = headerFields > 0
                              ? left + cols - headerFields - 1
                              : left + cols - ((g.Options() & ui::goRowSelect) ? g.FixedCols() : 1);
        dropped = {left, row, right, row + blockRows - 1};
        g.SetSelection(dropped);
        if (g.FTextFieldsWritten == 0)
            ReportDrop(ui::DROPEFFECT_NONE);
        else if (g.FTextFieldsLeft > 0)
            ReportDrop(ui::DROPEFFECT_COPY);
        const ui::TGridRect written{col, row, std::max(col + std::max(cols, 1) - 1, dropped.Right),
                                    row + blockRows - 1};
        keeper.Restore(written, DropResult());
        if (g.FOleDragging) g.FOleDropWritten = written;
    } else {
        ReportDrop(ui::DROPEFFECT_NONE);
    }
    if (g.OnOleDropped) g.OnOleDropped(&g, dropped);
}

int TGridDropTarget::RowsForDrop(int row, bool append, int count) {
    ZOzeVuzuroVize& g = *FGrid;
    if (row == 0 && g.RowCount() == 1 && g.FixedRowAlways()) row = 1;
    // A drop below the last row appends whether or not drops insert rows elsewhere: written from the
    // last row, it replaced the row the arrow showed it going under.
    if (!append && !g.DragDropSettings().OleInsertRows) return row;
    const int top = g.TopRow();
    if (append) {
        g.SetRowCount(g.RowCount() + count);
        ++row;
    } else {
        // Rows inserted above the grid's own dragged block push it down, and the rows' selection
        // flags move with their rows, so the drag's source still removes or clears its own cells
        // afterwards.
        ui::TGridRect& source = g.FDropSelection;
        if (source.Top >= row) {
            source.Top += count;
            source.Bottom += count;
        }
        if (g.MouseActions().DisjunctRowSelect()) InsertRowSelectFlags(g, row, count);
        g.InsertRows(row, count, true);
    }
    g.SetTopRow(top > g.FixedRows() && !append ? top + 1 : top);
    return row;
}

void TGridDropTarget::DropStream(ui::TPoint pt, rtl::TMemoryStream& ms) {
    StopEdgeScroll();
    ZOzeVuzuroVize& g = *FGrid;
    const TDragDropSettings& dd = g.DragDropSettings();
    HideDropMarkers(g, true);
    int col = -1, row = -1;
    bool append = false;
    DropCell(pt, false, col, row, append);
    // A block lands where dropped text would: a grid that takes no text takes no cell of it.
    if (col < 0 || row < 0 || !g.TakesTypedText() || InsideOwnRows(row, append)) {
        ReportDrop(ui::DROPEFFECT_NONE);
        return;
    }
    // Over the header the block starts at the first normal row: a fixed row takes no cell, nor
    // does a caption row held back while the rows below it hide.
    if (row < g.CaptionRows() && g.RowCount() > g.CaptionRows()) {
        row = g.CaptionRows();
    } else if (row < g.FixedRowsHeldBack()) {
        ReportDrop(ui::DROPEFFECT_NONE);
        return;
    }
    // The event hears of the cells the block covers, as it hears of a text drop's block; a block
    // that placed nothing tells the selection.
    ui::TGridRect dropped = g.Selection();
    try {
        ms.SetPosition(0);
        const TGridStreamHeader h = ReadGridStreamHeader(ms);
        ms.SetPosition(0);
        EndEditBeforeDrop(g);
        TGridDrag* drag = TGridDrag::Current();
        const TDropStep step(g);
        // Rows come in as text rows do: inserted at the drop row, and whole rows keep the columns
        // they were dragged from.
        row = RowsForDrop(row, append, h.RowCount);
        const bool wholeRows = dd.OleEntireRows || (g.Options() & ui::goRowSelect);
        TBlockCellCounts counts;
        TOwnSourceKeeper keeper(g, g.FOleDragging, DropResult(), row, row + h.RowCount - 1);
        const ui::TGridRect placed =
            LoadCellBlockFromBinStream(g, {std::max(col, g.FixedCols()), row}, ms, wholeRows, &counts,
                                       wholeRows && drag ? drag->SourceRowHeaderCols() : -1);
        // Cells left out (not editable, a check box's text, past the last column or row) stay with
        // the source; a block of which nothing was written moves nothing.
        if (counts.Written == 0)
            ReportDrop(ui::DROPEFFECT_NONE);
        else if (counts.Left > 0)
            ReportDrop(ui::DROPEFFECT_COPY);
        keeper.Restore(placed, DropResult());
        if (placed.Left >= 0) dropped = placed;
        if (g.FOleDragging && placed.Left >= 0) g.FOleDropWritten = placed;
        if (counts.Written > 0 && drag) drag->BlockTaken();
    } catch (const rtl::Exception&) {
        // A damaged block from another program: what it held before the damage stays, and the
        // source keeps all of it.
        ReportDrop(ui::DROPEFFECT_NONE);
    }
    if (g.OnOleDropped) g.OnOleDropped(&g, dropped);
}

void TGridDropTarget::DropCol(ui::TPoint pt, int col) {
    StopEdgeScroll();
    ZOzeVuzuroVize& g = *FGrid;
    HideDropMarkers(g, true);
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

// Rich text and a URL go into the one cell under the pointer: never all a drag may carry, so the
// source keeps its data.
void TGridDropTarget::DropRTF(ui::TPoint pt, const QString& s) {
    DropIntoCell(pt, s, false);
}

void TGridDropTarget::DropURL(ui::TPoint pt, const QString& s) {
    DropIntoCell(pt, s, true);
}

void TGridDropTarget::DropIntoCell(ui::TPoint pt, const QString& s, bool url) {
    StopEdgeScroll();
    HideDropMarkers(*FGrid, false);
    const TOleDragDropEvent& event = url ? FGrid->OnOleDropURL : FGrid->OnOleDrop;
    int col = -1, row = -1;
    FGrid->ScreenToCell(pt, col, row);
    bool allow = col >= 0 && row >= 0;
    if (allow && event) event(FGrid, row, col, s, allow);
    if (allow) {
        EndEditBeforeDrop(*FGrid);
        WriteDroppedText(*FGrid, FGrid->RealColIndex(col), row, s);
    }
    ReportDrop(allow ? ui::DROPEFFECT_COPY : ui::DROPEFFECT_NONE);
}

// A dropped file is read, never taken: the effect is at most a copy, so no file manager deletes it.
void TGridDropTarget::DropFiles(ui::TPoint pt, const QStringList& files) {
    StopEdgeScroll();
    HideDropMarkers(*FGrid, false);
    bool loaded = false;
    if (files.size() == 1) {
        const QString& name = files.front();
        int col = -1, row = -1;
        FGrid->ScreenToCell(pt, col, row);
        bool allow = true;
        if (FGrid->OnOleDropFile) FGrid->OnOleDropFile(FGrid, row, col, name, allow);
        // The file's own extension decides, never a folder name that happens to contain one.
        const QString ext = QFileInfo(name).suffix().toUpper();
        const auto load = [&](auto&& read) {
            bool go = true;
            if (FGrid->OnOleDrop) FGrid->OnOleDrop(FGrid, -1, -1, name, go);
            if (go) {
                read();
                loaded = true;
            }
        };
        if (allow && ext == QLatin1String("CSV")) load([&] { FGrid->LoadFromCSV(name); });
        if (allow && ext.startsWith(QLatin1String("XLS"))) load([&] { FGrid->LoadFromXLS(name); });
    }
    ReportDrop(loaded ? ui::DROPEFFECT_COPY : ui::DROPEFFECT_NONE);
}

void TGridDropSource::CurrentEffect(int effect) {
    if (effect == ui::DROPEFFECT_COPY || effect == ui::DROPEFFECT_MOVE) FLastEffect = effect;
}

// The picture of the dragged cells keeps beside the pointer; without it the header image has its
// bottom-left corner at the pointer (a child of the grid: client pixels).
void TGridDropSource::QueryDrag() {
    const ui::TPoint p = ui::GetCursorPos();
    if (FGrid->DragDropSettings().ShowCells) {
        if (ui::TForm* f = FGrid->FMoveForm) f->SetBounds(p.X + 4, p.Y + 4, f->Width(), f->Height());
    } else if (THeaderDragButton* b = FGrid->MoveButton()) {
        const ui::TPoint c = FGrid->ScreenToClient(p);
        b->SetBounds(c.X, c.Y - b->Height(), b->Width(), b->Height());
    }
}

void TGridDropSource::DragFinished() {
    delete FGrid->FMoveForm;
    FGrid->FMoveForm = nullptr;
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
