#include "grid/core/undo_redo.h"

#include <algorithm>

#include "grid/core/base_grid.h"

namespace grid {

TZvGridUndoRedo::TZvGridUndoRedo(ui::TComponent* owner) : ui::TComponent(owner) {
    Stores().push_back(this);
}

TZvGridUndoRedo::~TZvGridUndoRedo() {
    std::vector<TZvGridUndoRedo*>& stores = Stores();
    stores.erase(std::find(stores.begin(), stores.end(), this));
    DropPairedSteps(LinksTouched([](int) { return true; }), this);
    // The texts of marked done steps go into the grid now: no store is left to do it later.
    KeepTextsOfDropped([](int) { return true; });
    if (FGrid) {
        FItems.clear();
        FLevel = 0;
        WriteKeptTexts();
        FGrid->SetUndoRedo(nullptr);
    }
    SettleAll();
}

// Every store alive, so that a dropped step reaches its pair in another store.
std::vector<TZvGridUndoRedo*>& TZvGridUndoRedo::Stores() {
    static std::vector<TZvGridUndoRedo*> stores;
    return stores;
}

void TZvGridUndoRedo::SetGrid(TBaseGrid* grid) {
    if (grid == FGrid) return;
    if (FGrid) RemoveFreeNotification(FGrid);
    FGrid = grid;
    FRowChanges = 0;
    FKeptTexts.clear();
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
    GiveUpUndone();
    FItems.resize(static_cast<std::size_t>(FLevel));
    // The open step's start mark comes with its first change.
    if (FStepDepth > 0 && !FStepOpened && !item.IsMark()) {
        FStepOpened = true;
        TUndoRedoItem mark;
        mark.SequenceStart = true;
        mark.Link = FPendingLink;
        mark.MoveSource = FPendingLink != 0 && FPendingSource;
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
        // An undone oldest step stays: the undone steps after it name rows as it leaves them.
        if (static_cast<int>(end) > FLevel) return;
        KeepTextsOfDropped([end](int i) { return i < static_cast<int>(end); });
        DropPairedSteps(LinksTouched([end](int i) { return i < static_cast<int>(end); }), this);
        FItems.erase(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(end));
        FLevel = std::max(0, FLevel - static_cast<int>(end));
    }
}

void TZvGridUndoRedo::SetMaxLevel(int v) {
    FMaxLevel = v < 0 ? 0 : v;
    const int before = Count();
    TrimToMaxLevel();
    if (Count() != before) FLevel = std::min(FLevel, Count());
    SettleAll();
}

void TZvGridUndoRedo::RegisterChange(int col, int row, const QString& oldValue, const QString& newValue) {
    TUndoRedoItem item;
    item.Col = col;
    item.Row = row;
    item.Value = newValue;
    item.OrigValue = oldValue;
    Append(std::move(item));
    SettleAll();
}

void TZvGridUndoRedo::StartSequence() {
    if (FStepDepth > 0) return;
    FSequenceOpen = true;
    TUndoRedoItem mark;
    mark.SequenceStart = true;
    Append(std::move(mark));
    SettleAll();
}

void TZvGridUndoRedo::StopSequence() {
    if (FStepDepth > 0) return;
    FSequenceOpen = false;
    TUndoRedoItem mark;
    mark.SequenceStop = true;
    Append(std::move(mark));
    SettleAll();
}

void TZvGridUndoRedo::BeginStep() {
    if (FStepDepth++ == 0) {
        FStepOpened = false;
        FPendingLink = 0;
        FPendingSource = false;
    }
}

void TZvGridUndoRedo::EndStep() {
    if (FStepDepth <= 0 || --FStepDepth > 0) return;
    FPendingLink = 0;
    FPendingSource = false;
    if (FStepOpened) {
        FStepOpened = false;
        TUndoRedoItem mark;
        mark.SequenceStop = true;
        Append(std::move(mark));
    }
    SettleAll();
}

void TZvGridUndoRedo::EndRowChange() {
    if (FRowChanges > 0) --FRowChanges;
    SettleAll();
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

void TZvGridUndoRedo::InsertRowsBack(int row, int count, int hiddenAbove,
                                     const std::vector<QStringList>& texts) {
    TFlagScope applying(FApplying);
    FGrid->UndoInsertRows(row, count, hiddenAbove);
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
    if (item.Kind == TUndoKind::RowsRemoved)
        return InsertRowsBack(item.Row, item.Count, item.HiddenAbove, item.Texts);
    if (item.Kind == TUndoKind::RowMoved) {
        TFlagScope applying(FApplying);
        return FGrid->UndoMoveRows(item.ToRow, item.Row, item.Count);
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
    if (item.Kind == TUndoKind::RowsInserted)
        return InsertRowsBack(item.Row, item.Count, item.HiddenAbove, item.Texts);
    if (item.Kind == TUndoKind::RowsRemoved) return RemoveRowsAgain(item.Row, item.Count);
    if (item.Kind == TUndoKind::RowMoved) {
        TFlagScope applying(FApplying);
        return FGrid->UndoMoveRows(item.Row, item.ToRow, item.Count);
    }
    if (OnRedo) OnRedo(this, FGrid, item.Col, item.Row, FGrid->GetUndoValue(item.Col, item.Row), item.Value);
    FGrid->SetUndoValue(item.Col, item.Row, item.Value);
    MoveToCell(item);
}

void TZvGridUndoRedo::Undo() {
    if (FGrid && !FApplying) FGrid->EndEditForUndo();
    if (!FGrid || FLevel <= 0 || FLevel > Count()) return;
    const int link = FItems[static_cast<std::size_t>(StepFirst(FLevel - 1))].Link;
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
    FollowPair(link, true);
}

void TZvGridUndoRedo::Redo() {
    if (FGrid && !FApplying) FGrid->EndEditForUndo();
    if (!FGrid || FLevel < 0 || FLevel >= Count()) return;
    const int link = FItems[static_cast<std::size_t>(FLevel)].Link;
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
    FollowPair(link, false);
}

// A move between two grids is one action of the user: its other half is undone or redone with it
// when it is the newest step there (the next to undo or redo). Under a later step of that store it
// stays, and that store keeps the texts (a drop given up gives them back, a history that ends writes
// them below the last row).
void TZvGridUndoRedo::FollowPair(int link, bool undo) {
    if (link == 0 || FAlone) return;
    TFlagScope scope(FAlone);
    for (TZvGridUndoRedo* store : std::vector<TZvGridUndoRedo*>(Stores())) {
        if (store == this || !store->FGrid) continue;
        const auto& items = store->FItems;
        const auto it = std::find_if(items.begin(), items.end(), [link](const TUndoRedoItem& item) {
            return item.SequenceStart && item.Link == link;
        });
        if (it == items.end()) continue;
        const int first = static_cast<int>(it - items.begin());
        if (undo && store->StepLast(first) == store->FLevel - 1) store->Undo();
        if (!undo && first == store->FLevel) store->Redo();
    }
}

// A marked done step holds the only copy of its texts: forgetting the history writes them into the
// grid first, as a history that ends does.
void TZvGridUndoRedo::Reset() {
    KeepTextsOfDropped([](int) { return true; });
    DropPairedSteps(LinksTouched([](int) { return true; }), this);
    FItems.clear();
    FLevel = 0;
    FStepOpened = false;
    FMayGiveBack = false;
    SettleAll();
}

void TZvGridUndoRedo::AppendRows(TUndoKind kind, int row, int count, std::vector<QStringList> texts) {
    TUndoRedoItem item;
    item.Kind = kind;
    item.Row = row;
    item.Count = count;
    item.Texts = std::move(texts);
    // Removals are reported before the rows go, insertions after they came: either way the hidden
    // rows above `row` are those beside the rows.
    if (FGrid) item.HiddenAbove = FGrid->HiddenRowsAbove(row);
    Append(std::move(item));
}

// Row changes inside a step are part of it; the history before and after them names rows as they
// were then. Outside a step, the stored history follows the change.
void TZvGridUndoRedo::RowsInserted(int row, int count, std::vector<QStringList> texts) {
    if (count <= 0 || FApplying) return;
    if (RecordsRows())
        AppendRows(TUndoKind::RowsInserted, row, count, std::move(texts));
    else
        Follow({TRowShift::Insert, row, count, -1});
    SettleAll();
}

void TZvGridUndoRedo::RowsRemoved(int row, int count, std::vector<QStringList> texts) {
    if (count <= 0 || FApplying) return;
    if (RecordsRows())
        AppendRows(TUndoKind::RowsRemoved, row, count, std::move(texts));
    else
        Follow({TRowShift::Remove, row, count, -1});
    SettleAll();
}

void TZvGridUndoRedo::RowMoved(int from, int to, int count) {
    if (from == to || count <= 0 || FApplying) return;
    if (RecordsRows()) {
        TUndoRedoItem item;
        item.Kind = TUndoKind::RowMoved;
        item.Row = from;
        item.ToRow = to;
        item.Count = count;
        Append(std::move(item));
    } else {
        Follow({TRowShift::Move, from, count, to});
    }
    SettleAll();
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

void TZvGridUndoRedo::RowsHidden(int row, int count) {
    if (count > 0 && !FApplying) Follow({TRowShift::Remove, row, count, -1});
    SettleAll();
}

void TZvGridUndoRedo::RowsShown(int row, int count) {
    if (count > 0 && !FApplying) Follow({TRowShift::Insert, row, count, -1});
    SettleAll();
}

int TZvGridUndoRedo::TRowShift::Map(int r) const {
    switch (Kind) {
        case Insert: return r >= At ? r + Count : r;
        case Remove: return r < At ? r : r >= At + Count ? r - Count : -1;
        case Move:
            if (r >= At && r < At + Count) return r - At + To;
            if (At < To && r >= At + Count && r < To + Count) return r - Count;
            if (To < At && r >= To && r < At) return r + Count;
            return r;
    }
    return r;
}

// A block step's rows (Row .. Row+Count-1) are there in the shift's numbering: a shift wholly above
// or below them exchanges with the step; one that falls inside them does not. A point step's rows
// are not there: they lie at Row, so a shift above moves the point and a shift at or below it
// names, in the step's other numbering, rows Count further down.
bool TZvGridUndoRedo::ShiftPast(TRowShift& shift, TUndoRedoItem& item, bool block) {
    if (shift.Kind == TRowShift::Move) return false;
    if (item.Kind == TUndoKind::RowMoved) {
        // A moved row takes the rows from it to where it went with it, the same ones in either
        // numbering: rows inserted or removed wholly above them move them, wholly below they
        // change nothing; among them the move would no longer be the same move.
        const int lo = std::min(item.Row, item.ToRow), hi = std::max(item.Row, item.ToRow) + item.Count - 1;
        const bool remove = shift.Kind == TRowShift::Remove;
        if (shift.At > hi) return true;
        if (remove ? shift.At + shift.Count <= lo : shift.At <= lo) {
            const int by = remove ? -shift.Count : shift.Count;
            item.Row += by;
            item.ToRow += by;
            return true;
        }
        return false;
    }
    const int a = shift.At, n = shift.Count, r = item.Row, c = item.Count;
    const bool remove = shift.Kind == TRowShift::Remove;
    if (remove ? a + n <= r : (block ? a <= r : a < r)) {
        item.Row += remove ? -n : n;
        return true;
    }
    if (block ? a >= r + c : (remove ? a >= r : true)) {
        shift.At += block ? -c : c;
        return true;
    }
    return false;
}

int TZvGridUndoRedo::StepFirst(int i) const {
    for (int k = i; k >= 0; --k) {
        const TUndoRedoItem& item = FItems[static_cast<std::size_t>(k)];
        if (item.SequenceStart) return k;
        if (item.SequenceStop && k != i) break;
    }
    return i;
}

int TZvGridUndoRedo::StepLast(int i) const {
    const int first = StepFirst(i);
    if (!FItems[static_cast<std::size_t>(first)].SequenceStart) return i;
    int k = first + 1;
    while (k < Count() && !FItems[static_cast<std::size_t>(k)].SequenceStop) ++k;
    return std::min(k, Count() - 1);
}

void TZvGridUndoRedo::Follow(TRowShift shift) {
    std::vector<bool> drop(FItems.size(), false);
    Carry(shift, FLevel - 1, true, drop);
    Carry(shift, FLevel, false, drop);
    DropMarked(drop);
}

void TZvGridUndoRedo::Carry(TRowShift s, int from, bool back, std::vector<bool>& drop) {
    for (int i = from; back ? i >= 0 : i < Count();) {
        const int first = StepFirst(i), last = StepLast(i);
        bool fits = true;
        for (int k = back ? last : first; fits && k >= first && k <= last; k += back ? -1 : 1) {
            TUndoRedoItem& item = FItems[static_cast<std::size_t>(k)];
            if (item.IsMark()) continue;
            if (item.Kind == TUndoKind::Spans) {
                // A change of merged blocks names cells, as a text change does, but all of them
                // must still be there: half a block put back would cover cells it never held.
                fits = std::all_of(item.Spans.begin(), item.Spans.end(),
                                   [&](const TSpanChange& c) { return s.Map(c.Row) >= 0; });
                if (fits)
                    for (TSpanChange& c : item.Spans) c.Row = s.Map(c.Row);
                continue;
            }
            if (item.IsRows()) {
                // Past a done step the rows it inserted are there; past an undone one, those it
                // removes.
                fits = ShiftPast(s, item, (item.Kind == TUndoKind::RowsInserted) == back);
                continue;
            }
            const int r = s.Map(item.Row);
            if (r >= 0)
                item.Row = r;
            else if (std::count_if(FItems.begin() + first, FItems.begin() + last + 1,
                                   [](const TUndoRedoItem& it) { return !it.IsMark(); }) == 1)
                drop[static_cast<std::size_t>(k)] = true;  // a lone change goes with its row's text
            else
                fits = false;  // the rest of a step alone would undo half of it (half of a move)
        }
        if (!fits) {
            DropStep(first, last, back, drop);
            return;
        }
        i = back ? first - 1 : last + 1;
    }
}

void TZvGridUndoRedo::DropStep(int first, int last, bool done, std::vector<bool>& drop) {
    // The items before a done step name rows (and cells) as they were before it, and those after
    // an undone one as they will be after it: without the step they name nothing sure, and an undo
    // or redo of them could write over what the step left. They go with it.
    for (int k = done ? 0 : first; k <= (done ? last : Count() - 1); ++k)
        drop[static_cast<std::size_t>(k)] = true;
}

void TZvGridUndoRedo::DropMarked(const std::vector<bool>& drop) {
    // An open step whose start goes starts again with its next change.
    if (FStepOpened)
        for (int i = Count() - 1; i >= 0; --i)
            if (FItems[static_cast<std::size_t>(i)].SequenceStart) {
                if (drop[static_cast<std::size_t>(i)]) FStepOpened = false;
                break;
            }
    EraseItems([&drop](int i) { return drop[static_cast<std::size_t>(i)]; });
}

TZvGridUndoRedo::TLinks TZvGridUndoRedo::LinksTouched(const std::function<bool(int)>& drop) const {
    TLinks links;
    int start = -1;  // the start mark of the sequence item i is in
    for (int i = 0; i < Count(); ++i) {
        const TUndoRedoItem& item = FItems[static_cast<std::size_t>(i)];
        if (item.SequenceStart) start = i;
        const int link = start >= 0 ? FItems[static_cast<std::size_t>(start)].Link : 0;
        if (item.SequenceStop) start = -1;
        if (link == 0 || item.IsMark() || !drop(i)) continue;
        if (std::find_if(links.begin(), links.end(), [link](const auto& l) { return l.first == link; }) ==
            links.end())
            links.emplace_back(link, i < FLevel);
    }
    return links;
}

void TZvGridUndoRedo::DropPairedSteps(const TLinks& links, const TZvGridUndoRedo* from) {
    for (const auto& [link, done] : links)
        for (TZvGridUndoRedo* store : std::vector<TZvGridUndoRedo*>(Stores()))
            if (store != from) store->DropPairedStep(link, done);
}

int TZvGridUndoRedo::UnlinkStep(int link) {
    const auto it = std::find_if(FItems.begin(), FItems.end(), [link](const TUndoRedoItem& item) {
        return item.SequenceStart && item.Link == link;
    });
    if (it == FItems.end()) return -1;
    it->Link = 0;
    return static_cast<int>(it - FItems.begin());
}

void TZvGridUndoRedo::DropPairedStep(int link, bool pairDone) {
    const int first = UnlinkStep(link);  // its pair is gone already
    if (first < 0) return;
    const int last = StepLast(first);
    // The drop went undone while this source step is done: the moved texts are now only here, so
    // the step stays until it has given them back.
    if (!pairDone && FItems[static_cast<std::size_t>(first)].MoveSource && last < FLevel)
        return MarkGiveBack(first);
    // The source step went undone while this drop is done: the texts are in both grids, and this
    // step's undo takes its copy out again, so it stays.
    if (!pairDone && last < FLevel) return;
    // The pair went done, so its grid shows the move made: the texts it took out are then only in
    // this undone step, which is redone (with the steps undone before it) before it goes.
    TFlagScope alone(FAlone);
    if (pairDone)
        while (FLevel <= last) {
            const int level = FLevel;
            Redo();
            if (FLevel == level) break;
        }
    std::vector<bool> drop(FItems.size(), false);
    DropStep(first, last, last < FLevel, drop);
    DropMarked(drop);
}

void TZvGridUndoRedo::PairOpenSteps(TZvGridUndoRedo* target, TZvGridUndoRedo* source) {
    if (!target || !source || target == source || target->FStepDepth <= 0 || source->FStepDepth <= 0) return;
    static int lastLink = 0;
    const int link = ++lastLink;
    for (TZvGridUndoRedo* store : {target, source}) {
        store->FPendingLink = link;
        store->FPendingSource = store == source;
        // A step already under way has its start mark: the newest one.
        if (store->FStepOpened)
            for (auto it = store->FItems.rbegin(); it != store->FItems.rend(); ++it)
                if (it->SequenceStart) {
                    it->Link = link;
                    it->MoveSource = store == source;
                    break;
                }
    }
}

void TZvGridUndoRedo::EraseItems(const std::function<bool(int)>& drop) {
    KeepTextsOfDropped(drop);
    const TLinks links = LinksTouched(drop);
    TUndoRedoCollection kept;
    std::vector<bool> done;  // by kept item: before Level
    for (int i = 0; i < Count(); ++i) {
        const TUndoRedoItem& item = FItems[static_cast<std::size_t>(i)];
        if (drop(i)) continue;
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
    DropPairedSteps(links, this);
}

void TZvGridUndoRedo::MarkGiveBack(int first) {
    FItems[static_cast<std::size_t>(first)].GiveBack = true;
    FItems[static_cast<std::size_t>(first)].GiveBackDue = true;
    FMayGiveBack = true;
}

void TZvGridUndoRedo::GiveUpUndone() {
    TLinks links;  // each undone paired step thrown away, with whether it is the move's source
    for (int i = FLevel; i < Count(); ++i) {
        const TUndoRedoItem& mark = FItems[static_cast<std::size_t>(i)];
        if (mark.SequenceStart && mark.Link != 0) links.emplace_back(mark.Link, mark.MoveSource);
    }
    for (const auto& [link, source] : links)
        for (TZvGridUndoRedo* store : std::vector<TZvGridUndoRedo*>(Stores())) {
            const int first = store == this ? -1 : store->UnlinkStep(link);
            if (first < 0) continue;
            const int last = store->StepLast(first);
            if (last < store->FLevel) {
                // A done drop has the texts in its grid, and its undo takes that copy away again.
                // A done source step of an undone drop holds their last copy and gives them back.
                if (!source && store->FItems[static_cast<std::size_t>(first)].MoveSource)
                    store->MarkGiveBack(first);
                continue;
            }
            // Both halves undone: the texts are where they began, and the other half, redone on
            // its own, would copy them (a drop) or take them out of the only grid holding them (a
            // source step). It goes, with the steps undone after it.
            std::vector<bool> drop(store->FItems.size(), false);
            store->DropStep(first, last, false, drop);
            store->DropMarked(drop);
        }
}

void TZvGridUndoRedo::SettleAll() {
    static bool settling = false;
    if (settling) return;
    TFlagScope scope(settling);
    for (bool again = true; again;) {
        again = false;
        for (TZvGridUndoRedo* store : std::vector<TZvGridUndoRedo*>(Stores()))
            if ((store->FMayGiveBack || !store->FKeptTexts.empty()) && store->AtRest() && store->Settle())
                again = true;
    }
}

bool TZvGridUndoRedo::Settle() {
    bool changed = false;
    if (FMayGiveBack) {
        FMayGiveBack = false;
        for (int i = 0; i < Count();) {
            TUndoRedoItem& mark = FItems[static_cast<std::size_t>(i)];
            const bool due = mark.SequenceStart && mark.GiveBackDue;
            mark.GiveBackDue = false;
            if (due && StepLast(i) < FLevel && GiveBackStep(i))
                changed = true;  // the step is gone: the next one is at i now
            else
                ++i;
        }
    }
    if (!FKeptTexts.empty()) {
        WriteKeptTexts();
        changed = true;
    }
    return changed;
}

bool TZvGridUndoRedo::TouchedLater(int k, int col, int row, int last) const {
    for (int j = k + 1; j < Count(); ++j) {
        const TUndoRedoItem& item = FItems[static_cast<std::size_t>(j)];
        const bool later = j > last;
        switch (item.Kind) {
            case TUndoKind::Change:
                if (later && !item.IsMark() && item.Col == col && item.Row == row) return true;
                break;
            case TUndoKind::Spans:
                if (later && std::any_of(item.Spans.begin(), item.Spans.end(),
                                         [&](const TSpanChange& c) { return c.Col == col && c.Row == row; }))
                    return true;
                break;
            case TUndoKind::RowsInserted:
            case TUndoKind::RowsRemoved:
            case TUndoKind::RowMoved: {
                const TRowShift::TKind kind = item.Kind == TUndoKind::RowsInserted  ? TRowShift::Insert
                                              : item.Kind == TUndoKind::RowsRemoved ? TRowShift::Remove
                                                                                    : TRowShift::Move;
                const int mapped = TRowShift{kind, item.Row, item.Count, item.ToRow}.Map(row);
                // Its row went: with a later step's texts, or with the step's own.
                if (mapped < 0) return later;
                row = mapped;
                break;
            }
        }
    }
    return false;
}

bool TZvGridUndoRedo::GiveBackStep(int first) {
    const int last = StepLast(first), size = last - first + 1;
    // The row changes the step's undo makes, in the order it makes them, each in the numbering of
    // the moment it is made; and whether a later step changed a cell the step emptied (the cell then
    // holds, or went with, what that step made of it, and the text cannot go back there).
    std::vector<TRowShift> shifts;
    bool fits = true;
    for (int k = last; k >= first && fits; --k) {
        const TUndoRedoItem& item = FItems[static_cast<std::size_t>(k)];
        if (item.Kind == TUndoKind::RowsRemoved)
            shifts.push_back({TRowShift::Insert, item.Row, item.Count, -1});
        if (item.Kind == TUndoKind::RowsInserted || item.Kind == TUndoKind::RowMoved) fits = false;
        if (item.Kind == TUndoKind::Change && !item.IsMark())
            fits = !TouchedLater(k, item.Col, item.Row, last);
        if (item.Kind == TUndoKind::Spans)
            for (const TSpanChange& c : item.Spans) fits = fits && !TouchedLater(k, c.Col, c.Row, last);
    }
    // The steps after it, taken into the numbering without it (as undone steps: they are undone
    // while it is), tried on a copy first so that nothing changes where one cannot take it.
    TUndoRedoCollection carried;
    if (fits) {
        carried = FItems;
        carried.erase(carried.begin() + first, carried.begin() + last + 1);
        std::swap(FItems, carried);
        std::vector<bool> drop(FItems.size(), false);
        for (const TRowShift& shift : shifts) Carry(shift, first, false, drop);
        std::swap(FItems, carried);
        fits = std::find(drop.begin(), drop.end(), true) == drop.end();
    }
    if (!fits) return false;
    TFlagScope alone(FAlone);
    const int level = FLevel;
    while (FLevel > first) {
        const int before = FLevel;
        Undo();
        if (FLevel == before) return false;
    }
    FItems = std::move(carried);
    for (const int target = level - size; FLevel < target;) {
        const int before = FLevel;
        Redo();
        if (FLevel == before) break;
    }
    return true;
}

void TZvGridUndoRedo::KeepTextsOfDropped(const std::function<bool(int)>& drop) {
    for (int i = 0; i < Count(); ++i) {
        const TUndoRedoItem& mark = FItems[static_cast<std::size_t>(i)];
        if (!mark.SequenceStart || !mark.GiveBack) continue;
        const int last = StepLast(i);
        bool dropped = false;
        for (int k = i; k <= last; ++k) dropped = dropped || drop(k);
        if (!dropped || last >= FLevel) continue;
        // The texts the step took: whole rows as they were, emptied cells row by row, each text
        // in its own column. The rows only lay the texts out (a history that ends may have
        // renumbered part of the step already): a text whose place is taken starts a row of its own.
        std::vector<std::pair<int, QStringList>> cells;
        for (int k = i + 1; k <= last; ++k) {
            const TUndoRedoItem& item = FItems[static_cast<std::size_t>(k)];
            if (item.Kind == TUndoKind::RowsRemoved)
                FKeptTexts.insert(FKeptTexts.end(), item.Texts.begin(), item.Texts.end());
            if (item.Kind != TUndoKind::Change || item.OrigValue.isEmpty() || item.Col < 0) continue;
            auto row = std::find_if(cells.begin(), cells.end(), [&](const auto& r) {
                return r.first == item.Row && (r.second.size() <= item.Col || r.second[item.Col].isEmpty());
            });
            if (row == cells.end()) row = cells.insert(cells.end(), {item.Row, {}});
            while (row->second.size() <= item.Col) row->second << QString();
            row->second[item.Col] = item.OrigValue;
        }
        for (auto& [row, texts] : cells) FKeptTexts.push_back(std::move(texts));
    }
}

// Outside any step: the history follows the new rows as it follows any row change it did not make.
void TZvGridUndoRedo::WriteKeptTexts() {
    std::vector<QStringList> rows = std::move(FKeptTexts);
    FKeptTexts.clear();
    if (!FGrid || rows.empty()) return;
    const int at = FGrid->RowCount(), count = static_cast<int>(rows.size());
    {
        TFlagScope applying(FApplying);
        FGrid->UndoInsertRows(at, count, 0);
        for (int k = 0; k < count; ++k)
            for (qsizetype c = 0; c < rows[static_cast<std::size_t>(k)].size(); ++c)
                if (!rows[static_cast<std::size_t>(k)][c].isEmpty())
                    FGrid->SetUndoValue(static_cast<int>(c), at + k, rows[static_cast<std::size_t>(k)][c]);
    }
    Follow({TRowShift::Insert, at, count, -1});
}

}  // namespace grid
