#include "grid/core/undo_redo.h"

#include <algorithm>

#include "grid/core/base_grid.h"

namespace grid {

TZvGridUndoRedo::TZvGridUndoRedo(ui::TComponent* owner) : ui::TComponent(owner) {}

TZvGridUndoRedo::~TZvGridUndoRedo() {
    if (FGrid) FGrid->SetUndoRedo(nullptr);
}

void TZvGridUndoRedo::SetGrid(TBaseGrid* grid) {
    if (grid == FGrid) return;
    if (FGrid) RemoveFreeNotification(FGrid);
    FGrid = grid;
    if (FGrid) FreeNotification(FGrid);
}

void TZvGridUndoRedo::Notification(ui::TComponent* component, ui::TOperation operation) {
    if (operation == ui::opRemove && component == FGrid) FGrid = nullptr;
    ui::TComponent::Notification(component, operation);
}

int TZvGridUndoRedo::ChangeCount() const {
    int n = 0;
    for (const TUndoRedoItem& item : FItems) n += item.IsMark() ? 0 : 1;
    return n;
}

// A new change ends the way back to the undone items: they are dropped, so a later Undo/Redo
// never writes texts of an abandoned history.
void TZvGridUndoRedo::Append(TUndoRedoItem item) {
    FItems.resize(static_cast<std::size_t>(FLevel));
    // The open step's start mark comes with its first change.
    if (FStepDepth > 0 && !FStepOpened && !item.IsMark()) {
        FStepOpened = true;
        TUndoRedoItem mark;
        mark.SequenceStart = true;
        FItems.push_back(std::move(mark));
    }
    FItems.push_back(std::move(item));
    TrimToMaxLevel();
    FLevel = Count();
}

// Drops the oldest whole steps (one change, or a sequence from its start mark to its stop mark)
// while more changes than MaxLevel are kept. The newest step, open or just closed, is never
// dropped or cut, so a sequence always undoes as a whole.
void TZvGridUndoRedo::TrimToMaxLevel() {
    if (FMaxLevel <= 0) return;
    while (ChangeCount() > FMaxLevel) {
        // The end (exclusive) of the oldest step.
        std::size_t end = 1;
        if (FItems.front().SequenceStart) {
            while (end < FItems.size() && !FItems[end - 1].SequenceStop) ++end;
            if (!FItems[end - 1].SequenceStop) return;  // the oldest step is the open sequence
        }
        if (end >= FItems.size()) return;  // the oldest step is the newest one
        FItems.erase(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(end));
        FLevel = std::max(0, FLevel - static_cast<int>(end));
    }
}

void TZvGridUndoRedo::SetMaxLevel(int v) {
    FMaxLevel = v < 0 ? 0 : v;
    const int before = Count();
    TrimToMaxLevel();
    if (Count() != before) FLevel = std::min(FLevel, Count());
}

void TZvGridUndoRedo::RegisterChange(int col, int row, const QString& oldValue, const QString& newValue) {
    TUndoRedoItem item;
    item.Col = col;
    item.Row = row;
    item.Value = newValue;
    item.OrigValue = oldValue;
    Append(std::move(item));
}

void TZvGridUndoRedo::StartSequence() {
    if (FStepDepth > 0) return;
    FSequenceOpen = true;
    TUndoRedoItem mark;
    mark.SequenceStart = true;
    Append(std::move(mark));
}

void TZvGridUndoRedo::StopSequence() {
    if (FStepDepth > 0) return;
    FSequenceOpen = false;
    TUndoRedoItem mark;
    mark.SequenceStop = true;
    Append(std::move(mark));
}

void TZvGridUndoRedo::BeginStep() {
    if (FStepDepth++ == 0) FStepOpened = false;
}

void TZvGridUndoRedo::EndStep() {
    if (FStepDepth <= 0 || --FStepDepth > 0 || !FStepOpened) return;
    FStepOpened = false;
    TUndoRedoItem mark;
    mark.SequenceStop = true;
    Append(std::move(mark));
}

namespace {
// Sets a flag for a scope and puts its value back on every exit.
struct TFlagScope {
    bool& Flag;
    bool Was;
    explicit TFlagScope(bool& flag) : Flag(flag), Was(flag) { Flag = true; }
    ~TFlagScope() { Flag = Was; }
};
}  // namespace

void TZvGridUndoRedo::InsertRowsBack(int row, int count, const std::vector<QStringList>& texts) {
    TFlagScope applying(FApplying);
    FGrid->UndoInsertRows(row, count);
    for (std::size_t k = 0; k < texts.size(); ++k)
        for (qsizetype c = 0; c < texts[k].size(); ++c)
            if (!texts[k][c].isEmpty())
                FGrid->SetUndoValue(static_cast<int>(c), row + static_cast<int>(k), texts[k][c]);
}

void TZvGridUndoRedo::RemoveRowsAgain(int row, int count) {
    TFlagScope applying(FApplying);
    FGrid->UndoRemoveRows(row, count);
}

// The current cell goes to the changed cell when it is a normal cell the grid shows: a drop writes
// row headers and keeps the fields written past the last column or row, and a fixed, hidden or
// kept cell is no place for the current cell.
void TZvGridUndoRedo::MoveToCell(const TUndoRedoItem& item) {
    const int col = FGrid->DisplColIndex(item.Col);
    if (col >= FGrid->FixedCols() && col < FGrid->ColCount() && item.Row >= FGrid->FixedRows() &&
        item.Row < FGrid->RowCount() && FGrid->Row() < FGrid->RowCount() && FGrid->Col() < FGrid->ColCount())
        FGrid->MoveCurrentCell(col, item.Row);
}

void TZvGridUndoRedo::UndoItem(const TUndoRedoItem& item) {
    if (item.IsMark()) return;
    if (item.Kind == TUndoKind::Spans) {
        TFlagScope applying(FApplying);
        for (auto it = item.Spans.rbegin(); it != item.Spans.rend(); ++it)
            FGrid->SetCellSpan(it->Col, it->Row, it->Before.Base, it->Before.X, it->Before.Y);
        return;
    }
    if (item.Kind == TUndoKind::RowsInserted) return RemoveRowsAgain(item.Row, item.Count);
    if (item.Kind == TUndoKind::RowsRemoved) return InsertRowsBack(item.Row, item.Count, item.Texts);
    if (item.Kind == TUndoKind::RowMoved) {
        TFlagScope applying(FApplying);
        return FGrid->UndoMoveRow(item.ToRow, item.Row);
    }
    if (OnUndo)
        OnUndo(this, FGrid, item.Col, item.Row, FGrid->GetUndoValue(item.Col, item.Row), item.OrigValue);
    FGrid->SetUndoValue(item.Col, item.Row, item.OrigValue);
    MoveToCell(item);
}

void TZvGridUndoRedo::RedoItem(const TUndoRedoItem& item) {
    if (item.IsMark()) return;
    if (item.Kind == TUndoKind::Spans) {
        TFlagScope applying(FApplying);
        for (const TSpanChange& c : item.Spans)
            FGrid->SetCellSpan(c.Col, c.Row, c.After.Base, c.After.X, c.After.Y);
        return;
    }
    if (item.Kind == TUndoKind::RowsInserted) return InsertRowsBack(item.Row, item.Count, item.Texts);
    if (item.Kind == TUndoKind::RowsRemoved) return RemoveRowsAgain(item.Row, item.Count);
    if (item.Kind == TUndoKind::RowMoved) {
        TFlagScope applying(FApplying);
        return FGrid->UndoMoveRow(item.Row, item.ToRow);
    }
    if (OnRedo) OnRedo(this, FGrid, item.Col, item.Row, FGrid->GetUndoValue(item.Col, item.Row), item.Value);
    FGrid->SetUndoValue(item.Col, item.Row, item.Value);
    MoveToCell(item);
}

void TZvGridUndoRedo::Undo() {
    if (!FGrid || FLevel <= 0 || FLevel > Count()) return;
    if (FItems[FLevel - 1].SequenceStop) {
        --FLevel;
        while (FLevel > 0 && !FItems[FLevel - 1].SequenceStart) {
            UndoItem(FItems[FLevel - 1]);
            --FLevel;
        }
        if (FLevel > 0) --FLevel;  // past the start mark; a lost start leaves Level at 0
        FGrid->Invalidate();
    } else {
        UndoItem(FItems[FLevel - 1]);
        FGrid->RepaintCell(FGrid->Col(), FGrid->Row());
        --FLevel;
    }
}

void TZvGridUndoRedo::Redo() {
    if (!FGrid || FLevel < 0 || FLevel >= Count()) return;
    ++FLevel;
    if (FItems[FLevel - 1].SequenceStart) {
        // Every change up to the stop mark, the stop mark included; a sequence still open at the
        // end of the store is redone whole.
        while (FLevel < Count()) {
            const TUndoRedoItem& item = FItems[FLevel];
            ++FLevel;
            if (item.SequenceStop) break;
            RedoItem(item);
        }
        FGrid->Invalidate();
    } else {
        RedoItem(FItems[FLevel - 1]);
        FGrid->RepaintCell(FGrid->Col(), FGrid->Row());
    }
}

void TZvGridUndoRedo::Reset() {
    FItems.clear();
    FLevel = 0;
    FStepOpened = false;
}

void TZvGridUndoRedo::AppendRows(TUndoKind kind, int row, int count, std::vector<QStringList> texts) {
    TUndoRedoItem item;
    item.Kind = kind;
    item.Row = row;
    item.Count = count;
    item.Texts = std::move(texts);
    Append(std::move(item));
}

// Row changes inside a step are part of it; the history before and after them names rows as they
// were then, so nothing stored moves. Outside a step, the stored history is taken to lie before
// the change: its rows move with the grid's, and what lay in removed rows goes.
void TZvGridUndoRedo::RowsInserted(int row, int count, std::vector<QStringList> texts) {
    if (count <= 0 || FApplying) return;
    if (RecordsRows()) return AppendRows(TUndoKind::RowsInserted, row, count, std::move(texts));
    FollowRows([&](int r) { return r >= row ? r + count : r; });
}

void TZvGridUndoRedo::RowsRemoved(int row, int count, std::vector<QStringList> texts) {
    if (count <= 0 || FApplying) return;
    if (RecordsRows()) return AppendRows(TUndoKind::RowsRemoved, row, count, std::move(texts));
    FollowRows([&](int r) { return r < row ? r : r >= row + count ? r - count : -1; });
}

void TZvGridUndoRedo::RowMoved(int from, int to) {
    if (from == to || FApplying) return;
    if (RecordsRows()) {
        TUndoRedoItem item;
        item.Kind = TUndoKind::RowMoved;
        item.Row = from;
        item.ToRow = to;
        Append(std::move(item));
        return;
    }
    FollowRows([&](int r) {
        if (r == from) return to;
        if (from < to && r > from && r <= to) return r - 1;
        if (to < from && r >= to && r < from) return r + 1;
        return r;
    });
}

void TZvGridUndoRedo::SpansChanged(std::vector<TSpanChange> changes) {
    if (changes.empty() || !RecordsRows()) return;
    TUndoRedoItem item;
    item.Kind = TUndoKind::Spans;
    item.Row = changes.front().Row;
    item.Col = changes.front().Col;
    item.Spans = std::move(changes);
    Append(std::move(item));
}

// The stored history is taken to lie before a row change made outside any step: every stored row
// (a recorded row step's position, each cell of a recorded change of blocks too) moves with the
// grid's rows, and what lay in removed rows goes (a change of blocks with any of its cells).
void TZvGridUndoRedo::FollowRows(const std::function<int(int)>& newRow) {
    EraseItems([&](const TUndoRedoItem& item) {
        if (item.IsMark()) return false;
        if (item.Kind == TUndoKind::Spans)
            return std::any_of(item.Spans.begin(), item.Spans.end(),
                               [&](const TSpanChange& c) { return newRow(c.Row) < 0; });
        return newRow(item.Row) < 0 || (item.Kind == TUndoKind::RowMoved && newRow(item.ToRow) < 0);
    });
    for (TUndoRedoItem& item : FItems) {
        if (item.IsMark()) continue;
        item.Row = newRow(item.Row);
        if (item.Kind == TUndoKind::RowMoved) item.ToRow = newRow(item.ToRow);
        for (TSpanChange& c : item.Spans) c.Row = newRow(c.Row);
    }
}

TCellSpan TSpanRecord::SpanOf(const TBaseGrid& grid, int col, int row) {
    if (!grid.HasCellProperties(col, row)) return {};
    const TCellProperties* props = grid.GetGridObject(col, row);
    return {props->IsBaseCell(), props->CellSpanX(), props->CellSpanY()};
}

TSpanRecord::TSpanRecord(TBaseGrid& grid, int col1, int row1, int col2, int row2) : FGrid(grid) {
    TZvGridUndoRedo* store = grid.UndoRedo();
    if (!store || store->Grid() != &grid || !store->RecordsRows()) return;
    FStore = store;
    FCol1 = std::max(0, col1);
    FRow1 = std::max(0, row1);
    FCol2 = col2;
    FRow2 = row2;
    for (int r = FRow1; r <= FRow2; ++r)
        for (int c = FCol1; c <= FCol2; ++c) FBefore.push_back(SpanOf(grid, c, r));
}

TSpanRecord::~TSpanRecord() {
    if (!FStore || FGrid.UndoRedo() != FStore) return;
    std::vector<TSpanChange> changes;
    std::size_t k = 0;
    for (int r = FRow1; r <= FRow2; ++r)
        for (int c = FCol1; c <= FCol2; ++c, ++k) {
            const TCellSpan after = SpanOf(FGrid, c, r);
            if (!(after == FBefore[k])) changes.push_back({c, r, FBefore[k], after});
        }
    FStore->SpansChanged(std::move(changes));
}

void TZvGridUndoRedo::EraseItems(const std::function<bool(const TUndoRedoItem&)>& drop) {
    TUndoRedoCollection kept;
    std::vector<bool> done;  // by kept item: before Level
    for (int i = 0; i < Count(); ++i) {
        const TUndoRedoItem& item = FItems[static_cast<std::size_t>(i)];
        if (drop(item)) continue;
        // A stop mark straight after its start mark: the sequence lost every change.
        if (item.SequenceStop && !kept.empty() && kept.back().SequenceStart) {
            kept.pop_back();
            done.pop_back();
            continue;
        }
        kept.push_back(item);
        done.push_back(i < FLevel);
    }
    FItems = std::move(kept);
    FLevel = static_cast<int>(std::count(done.begin(), done.end(), true));
}

}  // namespace grid
