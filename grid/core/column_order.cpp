// Column order (where each column of the first layout now stands), column and row moves, and
// hiding the selection for a while.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"

namespace grid {

// ---- column order -------------------------------------------------------------------------------------

void ZOzeVuzuroVize::SetColumnOrder() {
    FColumnOrder->Clear();
    // Hidden columns have positions too: a move beside one must find both ends in the order.
    for (int c = 0; c < AllColCount(); ++c) FColumnOrder->Insert(FColumnOrder->Count(), c);
}

int ZOzeVuzuroVize::ColumnPosition(int col) const {
    if (FColumnOrder->Count() == 0) return col;
    int result = col;
    const int n = std::min(FColumnOrder->Count(), ColCount() + FNumHidden);
    for (int p = 0; p < n; ++p)
        if (FColumnOrder->Items(p) == col) {
            result = p;
            break;
        }
    if (FGroupColumn != -1 && col >= FGroupColumn) --result;
    return result;
}

int ZOzeVuzuroVize::ColumnAtPosition(int position) {
    if (FColumnOrder->Count() == 0) SetColumnOrder();
    if (position < 0 || position >= FColumnOrder->Count()) return position;
    int result = FColumnOrder->Items(position);
    if (FGroupColumn != -1 && result >= FGroupColumn) ++result;
    return result;
}

void ZOzeVuzuroVize::ResetColumnOrder() {
    UnHideColumnsAll();
    if (FColumnOrder->Count() == 0) {
        SetColumnOrder();
        return;
    }
    // Column p of the first layout is brought to position p, one column at a time: at most one
    // move per position, so a list that is no permutation cannot keep the reset going.
    const int n = std::min(ColCount(), FColumnOrder->Count());
    for (int p = 0; p < n; ++p) {
        for (int i = p + 1; i < n; ++i)
            if (FColumnOrder->Items(i) == p) {
                MoveColumn(i, p);
                break;
            }
    }
}

int ZOzeVuzuroVize::ColumnByHeader(const QString& value) {
    for (int c = 0; c < TotalColCount(); ++c)
        if (GetCellEx(c, 0) == value) return c;
    return -1;
}

// ---- moves ----------------------------------------------------------------------------------------------

void ZOzeVuzuroVize::MoveColumn(int fromIndex, int toIndex) {
    if (FColumnOrder->Count() == 0) SetColumnOrder();
    if (fromIndex == toIndex) return;
    EndEditBeforeStructureChange();
    TBaseGrid::MoveColumn(fromIndex, toIndex);
    if (FControlList->Count() == 0) return;
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem* item = FControlList->GetControl(i);
        if (item->X == fromIndex)
            item->X = toIndex;
        else if (toIndex < fromIndex && item->X >= toIndex && item->X < fromIndex)
            ++item->X;
        else if (toIndex > fromIndex && item->X > fromIndex && item->X <= toIndex)
            --item->X;
    }
    CellControlsUpdate(false);
}

namespace {
// Moves the entry at from to to, the entries between shifting by one, as a column move moves a
// column; the vector grows to hold both ends.
template <class Container, class T>
void RotateEntry(Container& v, int from, int to, const T& fill) {
    while (static_cast<int>(v.size()) <= std::max(from, to)) v.push_back(fill);
    const auto f = v.begin() + from, t = v.begin() + to;
    if (from < to)
        std::rotate(f, f + 1, t + 1);
    else
        std::rotate(t, f, f + 1);
}
}  // namespace

namespace {
bool InBlock(const TCellProperties* p) {
    return p && p->InBlock();
}

// Whether a cell's block keeps its columns side by side and in order once column c stands at
// place(c). A base cell knows its block's columns; a covered cell those from the base's to its own,
// which a block torn anywhere else tears as well, since the base then tears too.
bool KeepsColumns(const std::function<int(int)>& place, int col, bool base, int spanX) {
    const int first = base ? col : col - spanX, last = base ? col + spanX : col;
    for (int c = first + 1; c <= last; ++c)
        if (place(c) != place(first) + c - first) return false;
    return true;
}
}  // namespace

namespace {
// Whether a stored step of the grid names a block (its spans before or after) whose columns the
// change would no longer keep side by side.
bool NamesTornBlock(const TZvGridUndoRedo& store, const std::function<int(int)>& place) {
    for (const TUndoRedoItem& item : store.Items()) {
        if (item.Store != &store) continue;
        for (const TSpanChange& s : item.Spans)
            for (const TCellSpan& state : {s.Before, s.After})
                if (state.X != -1 && state.Y != -1 && !KeepsColumns(place, s.Col, state.Base, state.X))
                    return true;
    }
    return false;
}

// Where real column c stands once real column rf moved to rt.
std::function<int(int)> MovePlace(int rf, int rt) {
    return [rf, rt](int c) { return ColumnAfterMove(c, rf, rt); };
}
}  // namespace

TOpenStep ZOzeVuzuroVize::BeginColumnStep(const std::function<int(int)>& place) {
    TZvGridUndoRedo* store = UndoRedo();
    if (!store || store->Grid() != this || store->Applying() || store->RecordsRows()) return {};
    if (!store->HoldsColumnMove() && !TearsBlock(place) && !NamesTornBlock(*store, place)) return {};
    store->BeginStep();
    return TOpenStep(store);
}

bool ZOzeVuzuroVize::TearsBlock(const std::function<int(int)>& place) const {
    if (StoreObjectCount() > 0)
        for (int r = 0; r < RowCount(); ++r)
            for (int c = 0; c < AllColCount(); ++c) {
                const TCellProperties* p = HasCellProperties(c, r) ? GetGridObject(c, r) : nullptr;
                if (InBlock(p) && p->IsBaseCell() && !KeepsColumns(place, c, true, p->CellSpanX()))
                    return true;
            }
    for (const auto& item : FGridItems)
        for (std::size_t c = 0; c < item->Objects.size(); ++c) {
            const TCellProperties* p = item->Objects[c];
            if (InBlock(p) && !KeepsColumns(place, static_cast<int>(c), p->IsBaseCell(), p->CellSpanX()))
                return true;
        }
    return false;
}

namespace {
// The block a cell of a hidden row lies in: its base column and the real row it begins at.
std::pair<int, int> HiddenCellBlock(const ZOzeVuzuroVize::TGridItem& item, int c, const TCellProperties* p) {
    return p->IsBaseCell() ? std::pair{c, item.Idx}
                           : std::pair{c - p->CellSpanX(), item.Idx - p->CellSpanY()};
}
}  // namespace

std::pair<int, int> ZOzeVuzuroVize::ShownBlockOrigin(int col, int row) const {
    const ui::TPoint base = BaseCell(col, row);
    return {base.X, DisplToRealRow(base.Y) - GetGridObject(base.X, base.Y)->HiddenAbove()};
}

bool ZOzeVuzuroVize::ReachesHiddenRows(int col, int row) const {
    if (FGridItems.empty() || !HasCellProperties(col, row) || !InBlock(GetGridObject(col, row))) return false;
    const std::pair<int, int> block = ShownBlockOrigin(col, row);
    for (const auto& item : FGridItems)
        for (std::size_t c = 0; c < item->Objects.size(); ++c) {
            const TCellProperties* p = item->Objects[c];
            if (InBlock(p) && HiddenCellBlock(*item, static_cast<int>(c), p) == block) return true;
        }
    return false;
}

void ZOzeVuzuroVize::SplitShownBlockAt(int col, int row, std::vector<std::pair<int, int>>& hiddenParts) {
    if (ReachesHiddenRows(col, row)) hiddenParts.push_back(ShownBlockOrigin(col, row));
    if (IsMergedCell(col, row)) {
        SplitCells(col, row);
    } else if (HasCellProperties(col, row) && InBlock(GetGridObject(col, row))) {
        // A block narrowed by hidden rows to this one cell: no merged cell, still a block.
        const TSpanRecord record(*this, col, row, col, row);
        SetCellSpan(col, row, true, -1, -1);
        GetGridObject(col, row)->SetHiddenAbove(0);
    }
}

void ZOzeVuzuroVize::SplitHiddenPartsOf(std::vector<std::pair<int, int>> blocks) {
    if (blocks.empty() || FGridItems.empty()) return;
    std::sort(blocks.begin(), blocks.end());
    // Inside a step being recorded, the hidden rows' part of each block is part of it too: undo
    // gives it back with the shown part, once the rows and columns are back.
    TZvGridUndoRedo* store = UndoRedo();
    const bool record = store && store->Grid() == this && store->RecordsRows();
    std::vector<TSpanChange> hiddenSpans;
    for (const auto& item : FGridItems)
        for (std::size_t c = 0; c < item->Objects.size(); ++c) {
            TCellProperties* p = item->Objects[c];
            if (!InBlock(p) || !std::binary_search(blocks.begin(), blocks.end(),
                                                   HiddenCellBlock(*item, static_cast<int>(c), p)))
                continue;
            const TCellSpan before{p->IsBaseCell(), p->CellSpanX(), p->CellSpanY(), p->HiddenAbove()};
            p->SetIsBaseCell(true);
            p->SetCellSpanX(-1);
            p->SetCellSpanY(-1);
            p->SetHiddenAbove(0);
            if (record) hiddenSpans.push_back({static_cast<int>(c), item->Idx, before, TCellSpan{}});
        }
    if (record) store->HiddenSpansChanged(std::move(hiddenSpans));
}

void ZOzeVuzuroVize::SplitBlocksTornBy(const std::function<int(int)>& place) {
    const int cols = AllColCount();
    // Each block torn, by its base column and the real row it begins at: the shown rows of a block
    // under a hidden base know it by their stand-in base's HiddenAbove, a hidden row's covered cell
    // by its real offsets from the block's base. A split in the shown rows is part of the step
    // being recorded (SplitCells tells the store).
    std::vector<std::pair<int, int>> torn;
    if (StoreObjectCount() > 0)
        for (int r = 0; r < RowCount(); ++r)
            for (int c = 0; c < cols; ++c) {
                const TCellProperties* p = HasCellProperties(c, r) ? GetGridObject(c, r) : nullptr;
                if (!InBlock(p) || !p->IsBaseCell() || KeepsColumns(place, c, true, p->CellSpanX())) continue;
                torn.push_back(ShownBlockOrigin(c, r));
                SplitCells(c, r);
            }
    for (const auto& item : FGridItems)
        for (std::size_t c = 0; c < item->Objects.size(); ++c) {
            const TCellProperties* p = item->Objects[c];
            if (InBlock(p) && !KeepsColumns(place, static_cast<int>(c), p->IsBaseCell(), p->CellSpanX()))
                torn.push_back(HiddenCellBlock(*item, static_cast<int>(c), p));
        }
    SplitHiddenPartsOf(std::move(torn));
}

void ZOzeVuzuroVize::SetHiddenCellSpan(int col, int realRow, const TCellSpan& span) {
    TGridItem* item = GetHiddenRowStrings(realRow);
    if (!item || col < 0 || col >= static_cast<int>(item->Objects.size())) return;
    if (TCellProperties* p = item->Objects[static_cast<std::size_t>(col)]) {
        p->SetIsBaseCell(span.Base);
        p->SetCellSpanX(span.X);
        p->SetCellSpanY(span.Y);
        p->SetHiddenAbove(span.HiddenAbove);
    }
}

// Every move of a displayed column, the grid's own and the framework's (a header drag), comes
// here: the column moves at its real index, so the hidden columns between keep their places
// beside their neighbours and the hidden rows' cells move with it.
void ZOzeVuzuroVize::ColumnMoved(int fromIndex, int toIndex) {
    const int rf = DisplToRealCol(fromIndex), rt = DisplToRealCol(toIndex);
    MoveRealColumn(rf, rt);
    ColumnMovedFollowers(fromIndex, toIndex, rf, rt);
}

void ZOzeVuzuroVize::MoveRealColumn(int rf, int rt) {
    // The move and the blocks it splits are one step where the history records the move.
    const TOpenStep step = BeginColumnStep(MovePlace(rf, rt));
    SplitBlocksTornBy(MovePlace(rf, rt));
    if (rf < FColumnOrder->Count() && rt < FColumnOrder->Count()) {
        const int entry = FColumnOrder->Items(rf);
        FColumnOrder->Delete(rf);
        FColumnOrder->Insert(rt, entry);
    }
    if (FNumHidden > 0) {
        RotateEntry(FVisibleCol, rf, rt, true);
        RotateEntry(FAllColWidths, rf, rt, 0);
    }
    TBaseGrid::ColumnMoved(rf, rt);
    for (auto& item : FGridItems) {
        if (item->Texts.size() <= std::min(rf, rt)) continue;
        RotateEntry(item->Texts, rf, rt, QString());
        RotateEntry(item->Objects, rf, rt, static_cast<TCellProperties*>(nullptr));
    }
    // The properties of the cells that moved learn their new column.
    const int first = std::min(rf, rt), last = std::max(rf, rt);
    for (int c = first; c <= last; ++c) {
        for (int r = 0; r < RowCount(); ++r)
            if (TCellProperties* props = GetGridObject(c, r)) props->SetOwnerCol(c);
        for (auto& item : FGridItems)
            if (c < static_cast<int>(item->Objects.size()) && item->Objects[static_cast<std::size_t>(c)])
                item->Objects[static_cast<std::size_t>(c)]->SetOwnerCol(c);
    }
    // The stored history names cells by real column: it follows the texts to their new places.
    if (TZvGridUndoRedo* store = UndoRedo(); store && store->Grid() == this) store->ColumnMoved(rf, rt);
}

void ZOzeVuzuroVize::UndoMoveColumn(int from, int to) {
    const int last = AllColCount() - 1;
    if (from == to || from < 0 || to < 0 || from > last || to > last) return;
    // Both shown: the framework's move, which takes the shown widths along and reaches ColumnMoved.
    if (ColumnVisible(from) && ColumnVisible(to)) return MoveColumn(RealToDisplCol(from), RealToDisplCol(to));
    // A column hidden since the move: the move at real indexes, the shown widths following the
    // shown column that changes place among them.
    const bool shown = ColumnVisible(from);
    const int before = RealToDisplCol(from);
    const int width = shown ? ColWidths(before) : 0;
    MoveRealColumn(from, to);
    const int after = RealToDisplCol(to);
    if (shown && after != before) {
        for (int d = before; d != after; d += after > before ? 1 : -1)
            SetColWidths(d, ColWidths(d + (after > before ? 1 : -1)));
        SetColWidths(after, width);
    }
    ColumnMovedFollowers(shown ? before : after, after, from, to);
}

namespace {
// A row move the grid makes outside any step of its linked store (by code, by a key) is a step of
// its own, so that undo puts the rows back and the history before it stays as it is.
struct TRowMoveStep {
    TZvGridUndoRedo* Store = nullptr;
    TRowMoveStep(ZOzeVuzuroVize& g, bool outer) {
        // The open edit is a step of its own, before the move's.
        g.EndEditBeforeStructureChange();
        TZvGridUndoRedo* store = g.UndoRedo();
        if (outer && store && store->Grid() == &g && !store->Applying() && !store->RecordsRows()) {
            Store = store;
            Store->BeginStep();
        }
    }
    ~TRowMoveStep() {
        if (Store) Store->EndStep();
    }
    TRowMoveStep(const TRowMoveStep&) = delete;
    TRowMoveStep& operator=(const TRowMoveStep&) = delete;
};
}  // namespace

void ZOzeVuzuroVize::MoveRow(int fromIndex, int toIndex) {
    if (fromIndex == toIndex) return;
    const TRowMoveStep step(*this, FRowReportDepth == 0);
    SplitBlocksCutByMove(fromIndex, fromIndex, toIndex);
    const TRowReport report(*this);
    if (TZvGridUndoRedo* store = report.Store()) store->RowMoved(fromIndex, toIndex);
    TBaseGrid::MoveRow(fromIndex, toIndex);
    if (FControlList->Count() > 0) {
        for (int i = 0; i < FControlList->Count(); ++i) {
            TControlItem* item = FControlList->GetControl(i);
            if (item->Y == fromIndex)
                item->Y = toIndex;
            else if (toIndex < fromIndex && item->Y >= toIndex && item->Y < fromIndex)
                ++item->Y;
            else if (toIndex > fromIndex && item->Y > fromIndex && item->Y <= toIndex)
                --item->Y;
        }
        CellControlsUpdate(false);
    }
    if (FModifiedRows->Count() > 0) {
        while (FModifiedRows->Count() < RowCount() + 1) FModifiedRows->Insert(FModifiedRows->Count(), 0);
        const int entry = FModifiedRows->Items(fromIndex);
        FModifiedRows->Delete(fromIndex);
        FModifiedRows->Insert(toIndex, entry);
    }
}

void ZOzeVuzuroVize::MoveRows(int fromIndex, int toIndex, int count) {
    if (fromIndex == toIndex || count <= 0 || fromIndex < 0 || toIndex < 0) return;
    count = std::min(count, RowCount() - fromIndex);
    if (count <= 0) return;
    // Before the rows' texts are taken: an open editor writes its value back as it ends.
    const TRowMoveStep step(*this, FRowReportDepth == 0);
    const int cols = AllColCount();
    std::vector<QStringList> texts(static_cast<std::size_t>(count));
    std::vector<std::vector<TCellProperties*>> objects(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < cols; ++c) {
            texts[static_cast<std::size_t>(k)].append(Cells(c, fromIndex + k));
            objects[static_cast<std::size_t>(k)].push_back(GetGridObject(c, fromIndex + k));
        }
    if (fromIndex + count < toIndex) toIndex -= count;
    SplitBlocksCutByMove(fromIndex, fromIndex + count - 1, std::min(toIndex, RowCount() - count));
    const TRowReport report(*this);
    if (TZvGridUndoRedo* store = report.Store())
        store->RowMoved(fromIndex, std::min(toIndex, RowCount() - count), count);
    // The saved rows' objects are theirs: the removal only drops the references.
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < cols; ++c) SetGridObject(c, fromIndex + k, nullptr);
    // The shown rows change places among themselves, as one row's move does: every hidden row
    // keeps its real index (the removal would lower those below the rows, and the insertion
    // leaves them), so that the move undone gives each row back its place.
    std::vector<int> hidden;
    for (const auto& item : FGridItems) hidden.push_back(item->Idx);
    RemoveRowsEx(fromIndex, count);
    toIndex = std::min(toIndex, RowCount());
    InsertRows(toIndex, count, true);
    for (std::size_t i = 0; i < hidden.size() && i < FGridItems.size(); ++i) FGridItems[i]->Idx = hidden[i];
    if (!hidden.empty()) ClearHiddenRowLookup();
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < cols; ++c) {
            SetCells(c, toIndex + k, texts[static_cast<std::size_t>(k)][c]);
            TCellProperties* props = objects[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)];
            if (props) props->SetOwnerRow(toIndex + k);
            SetGridObject(c, toIndex + k, props);
        }
}

// ---- selection hiding -----------------------------------------------------------------------------------

void ZOzeVuzuroVize::HideSelection() {
    FOldSelection = Selection();
    TBaseGrid::SetSelection(ui::TGridRect{ColCount(), RowCount(), ColCount(), RowCount()});
    FSelHidden = true;
}

void ZOzeVuzuroVize::UnHideSelection() {
    FSelHidden = false;
    if (FOldSelection.Top < RowCount() && FOldSelection.Left < ColCount()) {
        TBaseGrid::SetSelection(FOldSelection);
        return;
    }
    const int col = FFixedColAlways && FixedCols() >= ColCount() ? 0 : FixedCols();
    const int row = FFixedRowAlways && FixedRows() >= RowCount() ? 0 : FixedRows();
    TBaseGrid::SetSelection(ui::TGridRect{col, row, col, row});
}

void ZOzeVuzuroVize::UpdateEditMode() {
    SelectCell(Col(), Row());
}

// ---- wide-string cell access ------------------------------------------------------------------------------

// The grid's texts are UTF-16 already: the wide form is the text itself.
QString ZOzeVuzuroVize::GetWideCells(int col, int row) {
    return GetCellEx(col, row);
}

void ZOzeVuzuroVize::SetWideCells(int col, int row, const QString& value) {
    SetCellEx(col, row, value);
}

}  // namespace grid
