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
    ++FAppended;
    FItems.resize(static_cast<std::size_t>(FLevel));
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
    TUndoRedoItem mark;
    mark.SequenceStart = true;
    Append(std::move(mark));
}

void TZvGridUndoRedo::StopSequence() {
    TUndoRedoItem mark;
    mark.SequenceStop = true;
    Append(std::move(mark));
}

void TZvGridUndoRedo::UndoItem(const TUndoRedoItem& item) {
    if (item.IsMark()) return;
    if (OnUndo)
        OnUndo(this, FGrid, item.Col, item.Row, FGrid->GetUndoValue(item.Col, item.Row), item.OrigValue);
    FGrid->SetUndoValue(item.Col, item.Row, item.OrigValue);
    FGrid->MoveCurrentCell(FGrid->DisplColIndex(item.Col), item.Row);
}

void TZvGridUndoRedo::RedoItem(const TUndoRedoItem& item) {
    if (item.IsMark()) return;
    if (OnRedo) OnRedo(this, FGrid, item.Col, item.Row, FGrid->GetUndoValue(item.Col, item.Row), item.Value);
    FGrid->SetUndoValue(item.Col, item.Row, item.Value);
    FGrid->MoveCurrentCell(FGrid->DisplColIndex(item.Col), item.Row);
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
}

void TZvGridUndoRedo::RowsInserted(int row, int count) {
    if (count <= 0) return;
    for (TUndoRedoItem& item : FItems)
        if (!item.IsMark() && item.Row >= row) item.Row += count;
}

void TZvGridUndoRedo::RowsRemoved(int row, int count) {
    if (count <= 0) return;
    EraseItems([&](const TUndoRedoItem& item) {
        return !item.IsMark() && item.Row >= row && item.Row < row + count;
    });
    for (TUndoRedoItem& item : FItems)
        if (!item.IsMark() && item.Row >= row + count) item.Row -= count;
}

void TZvGridUndoRedo::DiscardFrom(int index) {
    if (index < 0 || index >= Count()) return;
    FItems.resize(static_cast<std::size_t>(index));
    FLevel = std::min(FLevel, index);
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
