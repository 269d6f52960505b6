#include "grid/core/undo_redo.h"

#include <algorithm>
#include <set>
#include <utility>

#include "grid/core/base_grid.h"

namespace grid {

namespace {

// Sets a flag for a scope and puts its value back on every exit.
struct TFlagScope {
    bool& Flag;
    bool Was;
    explicit TFlagScope(bool& flag) : Flag(flag), Was(flag) { Flag = true; }
    ~TFlagScope() { Flag = Was; }
};

// A change MaxLevel counts, and that makes a step more than one change: not a mark, not a hide or
// show, and not a cell's freed properties (they go with the change of its text, or with its row).
bool IsCountedChange(const TUndoRedoItem& item) {
    return !item.IsMark() && item.Kind != TUndoKind::View && item.Kind != TUndoKind::Props &&
           item.Kind != TUndoKind::SortState && item.Kind != TUndoKind::ColsAdded;
}

// Orders the steps of histories that join: every recording, undo and redo takes the next value.
std::uint64_t NextStamp() {
    static std::uint64_t clock = 0;
    return ++clock;
}

}  // namespace

// A change of a grid's rows that is not part of any step: insertion, removal or move.
struct TRowShift {
    // Rebase: rows that stay where they are while what their cells read changes (a merged block
    // whose base row hid or came back); what names them cannot be followed, the rest stays.
    enum TKind { Insert, Remove, Move, Rebase } Kind;
    int At;
    int Count;  // Insert, Remove, Move, Rebase
    int To;     // Move
    // Rows hidden (Remove) or shown (Insert): where each of them stands among the hidden rows
    // between the shown row above At and the shown row at At (0: first of them), so that rows a
    // step keeps beside them stay on their side.
    // Rows removed by code: the hidden rows above and between them, which close up with those
    // below them; rows inserted by code: the hidden rows above them (Hides false).
    std::vector<int> Gap = {};
    bool Hides = false;
    // Rows shown again that hold no cell of a merged block: they come back beside the blocks next
    // to them, never as a block's own hidden rows.
    bool Plain = false;
    int Map(int row) const;
    // The hidden rows ending just past the last of these rows.
    int GapPast() const { return Gap.empty() ? 0 : Gap.back() + 1; }
    // The hidden rows in front of these rows grow or shrink by `by`.
    void WidenGap(int by) {
        for (int& at : Gap) at = std::max(0, at + by);
    }
};

int TRowShift::Map(int r) const {
    switch (Kind) {
        case Insert: return r >= At ? r + Count : r;
        case Remove: return r < At ? r : r >= At + Count ? r - Count : -1;
        case Rebase: return r >= At && r < At + Count ? -1 : r;
        case Move:
            if (r >= At && r < At + Count) return r - At + To;
            if (At < To && r >= At + Count && r < To + Count) return r - Count;
            if (To < At && r >= To && r < At) return r + Count;
            return r;
    }
    return r;
}

namespace {
// A block step's rows (Row .. Row+Count-1) are there in the shift's numbering: a shift wholly above
// or below them exchanges with the step; one that falls inside them does not. A point step's rows
// are not there: they lie at Row, so a shift above moves the point and a shift at or below it
// names, in the step's other numbering, rows Count further down.
bool ShiftPast(TRowShift& shift, TUndoRedoItem& item, bool block) {
    if (shift.Kind == TRowShift::Move) return false;
    const int a = shift.At, n = shift.Count, r = item.Row, c = item.Count;
    if (shift.Kind == TRowShift::Rebase) {
        // Rows named by the item among the rebased ones cannot be followed; rows beside them keep
        // their numbers (a removal and an insertion of the same rows would leave rows removed
        // just below them on the wrong side).
        if (item.Kind == TUndoKind::RowMoved)
            return a > std::max(item.Row, item.ToRow) + item.Count - 1 ||
                   a + n <= std::min(item.Row, item.ToRow);
        if (a + n <= r) return true;
        if (block ? a >= r + c : a >= r) {
            shift.At += block ? -c : c;
            return true;
        }
        return false;
    }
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
    const bool remove = shift.Kind == TRowShift::Remove;
    // The rows a step names lie after item.HiddenAbove of the hidden rows above its first row.
    // Rows hidden just above them join those hidden rows; rows shown among those hidden rows come
    // back above or below the step's rows as they stood.
    if (shift.Hides && !block && !remove && a == r) {
        const auto above =
            std::count_if(shift.Gap.begin(), shift.Gap.end(), [&](int at) { return at < item.HiddenAbove; });
        if (above == 0) {
            shift.At += c;
            shift.WidenGap(-item.HiddenAbove);
            return true;
        }
        if (above < n) return false;
        item.Row += n;
        item.HiddenAbove -= shift.GapPast();
        return true;
    }
    if (remove ? a + n <= r : (block ? a <= r : a < r)) {
        item.Row += remove ? -n : n;
        // Rows removed by code take away the shown rows between the hidden rows above and below
        // them, which then stand together; rows inserted by code go in below as many of the hidden
        // rows above the step's first row as stood above the place they went (GapOf), and only
        // those below them still stand just above its rows. Rows hidden or shown count as hidden
        // rows themselves.
        if (!shift.Gap.empty() && (remove ? a + n == r : a == r)) {
            const int hiddenBy = shift.GapPast() - (shift.Hides ? 0 : n);
            item.HiddenAbove = std::max(0, item.HiddenAbove + (remove ? hiddenBy : -hiddenBy));
        }
        return true;
    }
    if (block ? a >= r + c : (remove ? a >= r : true)) {
        shift.At += block ? -c : c;
        // Right below the step's rows, the shift's rows stand among other hidden rows: those above
        // the step's first row join them where its rows go, and leave them where its rows come.
        if (block ? a == r + c : a == r) shift.WidenGap(block ? item.HiddenAbove : -item.HiddenAbove);
        return true;
    }
    return false;
}

// Whether rows hidden or shown again, or inserted or removed by code, reshape a block a change of
// merged blocks names: the change holds the spans of its time, counted over the rows then shown,
// so hiding or removing rows of the block, inserting rows inside it, or showing rows inside it or
// at its edge (its own hidden rows coming back), leaves spans that would no longer fit the block
// (a base spanning other rows, a covered cell off its base).
bool Reshapes(const TRowShift& shift, const TSpanChange& change) {
    if (shift.Kind != TRowShift::Insert && shift.Kind != TRowShift::Remove) return false;
    const auto reshapes = [&](const TCellSpan& span) {
        if (span.X == -1 || span.Y == -1) return false;
        // The block's rows this cell knows: a base all of them, a covered cell those down to it.
        const int top = span.Base ? change.Row : change.Row - span.Y;
        const int bottom = span.Base ? change.Row + span.Y : change.Row;
        if (shift.Kind == TRowShift::Remove) return shift.At <= bottom && shift.At + shift.Count > top;
        // Rows inserted by code inside the block split it (the grid never merges over them).
        if (!shift.Hides) return shift.At > top && shift.At <= bottom;
        // Shown before row At: inside the block, or, rows of blocks, at the foot of a base's block
        // or at the top of a block that may begin among hidden rows above it.
        if (shift.Plain) return shift.At > top && shift.At <= bottom;
        return (shift.At > top && shift.At <= bottom + (span.Base ? 1 : 0)) ||
               (shift.At == top && (!span.Base || span.HiddenAbove > 0));
    };
    return reshapes(change.Before) || reshapes(change.After);
}

}  // namespace

// The items and the level of one history, with the stores that share it. Undoing and redoing
// write through each item's own store (its grid, its events).
struct TZvGridUndoRedo::THistory {
    TUndoRedoCollection Items;
    int Level = 0;
    int StepDepth = 0;
    bool StepOpened = false;                      // the open step has its start mark
    bool SequenceOpen = false;                    // a sequence was started and not yet stopped
    const TZvGridUndoRedo* SequenceBy = nullptr;  // the store that started it
    bool Applying = false;  // undoing or redoing: the grids' row reports are the history's own
    std::vector<TZvGridUndoRedo*> Stores;

    int Count() const { return static_cast<int>(Items.size()); }
    TUndoRedoItem& At(int i) { return Items[static_cast<std::size_t>(i)]; }
    const TUndoRedoItem& At(int i) const { return Items[static_cast<std::size_t>(i)]; }
    bool RecordsRows() const { return !Applying && (StepDepth > 0 || SequenceOpen); }

    void Append(TZvGridUndoRedo* by, TUndoRedoItem item);
    void AppendRows(TZvGridUndoRedo* by, TUndoKind kind, int row, int count, std::vector<QStringList> texts,
                    std::shared_ptr<TKeptRows> props = {});
    int ChangeCount() const;
    int Limit() const;
    void TrimToMaxLevel();
    void EndStep();
    void Undo();
    void Redo();
    void UndoItem(const TUndoRedoItem& item);
    void RedoItem(const TUndoRedoItem& item);
    void InsertRowsBack(const TUndoRedoItem& item);
    void RemoveRowsAgain(const TUndoRedoItem& item);
    void Invalidate(int first, int last);
    // Every item of `by`'s grid but its column moves and exchanges takes the places of real column
    // `from` moved to `to` (with `swap`, exchanged with it); a column move keeps the numbering of
    // its own time, which undo and redo give back before they reach it.
    void RebaseColumns(const TZvGridUndoRedo* by, int from, int to, bool swap = false);
    // A column move or exchange (ColMoved, ColSwapped) taken back or made again: the grid's columns
    // and the items that follow them.
    void ColumnsAgain(const TUndoRedoItem& item, bool redo);
    // An edit open in any grid of the history ends first: its text is a change of its own.
    void EndEdits();

    // The first and last index of the step holding item `i` (the item alone outside a sequence).
    int StepFirst(int i) const;
    int StepLast(int i) const;
    // Whether items first .. last hold an item of one of `stores`.
    bool Touches(int first, int last, const std::set<const TZvGridUndoRedo*>& stores) const;
    // Makes the history follow a row change of `by`'s grid that is not recorded: every item of that
    // grid names rows of its own time, so the change is carried back past the done items and
    // forward past the undone ones, each item taking it in its own numbering.
    void Follow(const TZvGridUndoRedo* by, TRowShift shift);
    // A hide or a show of a grid under way (BeginView, nested): the done items as they were before
    // it, given back when the history cannot follow it.
    int ViewDepth = 0;
    TUndoRedoCollection ViewDone;
    int ViewUndone = 0;  // the undone items before it
    bool ViewOpened = false;
    // Carries `shift`, made where item `from` ends (back) or begins, back over the done steps from
    // there or forward over the undone ones. Where a step cannot take it (the change falls inside
    // rows it inserted, removes or moved over, takes the row of one of several changes of the
    // step, or is itself a move that meets a row step) that step goes (DropStep); the grid keeps
    // its texts. Dropped items are marked in `drop`.
    void Carry(const TZvGridUndoRedo* by, TRowShift shift, int from, bool back, std::vector<bool>& drop);
    // Carries `shift` back over the done steps and forward over the undone ones: the items to drop.
    std::vector<bool> CarryAll(const TZvGridUndoRedo* by, const TRowShift& shift);
    // Marks the step first .. last dropped, with what needs it: every done step before a done one,
    // and every undone step after an undone one, that changed one of its grids, or one of the
    // grids of a step marked so (it names rows and cells as the dropped step found or left them).
    void DropStep(int first, int last, bool done, std::vector<bool>& drop);
    // Marks the steps of `store` dropped, with what needs them.
    void DropStepsOf(const TZvGridUndoRedo* store, std::vector<bool>& drop);
    void DropMarked(const std::vector<bool>& drop);
    // The steps as index ranges, each cut at Level: the done ones, then the undone ones.
    std::vector<std::pair<int, int>> Steps(bool done) const;
    // Moves every step and store of `other` into this history.
    void Join(THistory& other);
};

int TZvGridUndoRedo::THistory::ChangeCount() const {
    return static_cast<int>(std::count_if(Items.begin(), Items.end(), IsCountedChange));
}

int TZvGridUndoRedo::THistory::Limit() const {
    int limit = 0;
    for (const TZvGridUndoRedo* store : Stores)
        if (store->FMaxLevel > 0) limit = limit == 0 ? store->FMaxLevel : std::min(limit, store->FMaxLevel);
    return limit;
}

// A new change ends the way back to the undone items: they are dropped, so a later Undo/Redo
// never writes texts of an abandoned history.
void TZvGridUndoRedo::THistory::Append(TZvGridUndoRedo* by, TUndoRedoItem item) {
    Items.resize(static_cast<std::size_t>(Level));
    // The open step's start mark comes with its first change.
    if (StepDepth > 0 && !StepOpened && !item.IsMark()) {
        StepOpened = true;
        TUndoRedoItem mark;
        mark.SequenceStart = true;
        mark.Store = by;
        mark.Stamp = NextStamp();
        Items.push_back(std::move(mark));
    }
    item.Store = by;
    item.Stamp = NextStamp();
    Items.push_back(std::move(item));
    TrimToMaxLevel();
    Level = Count();
}

namespace {
// The properties of the cells of rows `row` .. `row` + `count` - 1, taken out of the grid into
// `kept`.
void TakeRowProps(TBaseGrid& grid, int row, int count, TKeptRows& kept) {
    // Cell by cell, whatever HasCellProps says: rows hidden while the grid was cleared keep theirs.
    for (int r = row; r < row + count && r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.TotalColCount(); ++c)
            if (TCellProperties* props = grid.GetGridObject(c, r)) {
                kept.Cells.push_back({r - row, c, props});
                grid.SetGridObject(c, r, nullptr);
            }
}
}  // namespace

void TZvGridUndoRedo::THistory::AppendRows(TZvGridUndoRedo* by, TUndoKind kind, int row, int count,
                                           std::vector<QStringList> texts, std::shared_ptr<TKeptRows> props) {
    TUndoRedoItem item;
    item.Kind = kind;
    item.Row = row;
    item.Count = count;
    item.Texts = std::move(texts);
    // Removals are reported before the rows go, insertions after they came: either way the hidden
    // rows above `row` are those beside the rows, and the fixed rows are those the grid had.
    if (by->FGrid) {
        item.HiddenAbove = by->FGrid->HiddenRowsAbove(row);
        item.FixedRows = by->FGrid->FixedRows();
        item.RowProps = props ? std::move(props) : std::make_shared<TKeptRows>();
    }
    Append(by, std::move(item));
}

// Drops the oldest whole steps (one change, or a sequence from its start mark to its stop mark)
// while more changes than the limit are kept. The newest step, open or just closed, is never
// dropped or cut, so a sequence always undoes as a whole.
void TZvGridUndoRedo::THistory::TrimToMaxLevel() {
    const int limit = Limit();
    if (limit <= 0) return;
    while (ChangeCount() > limit) {
        // The end (exclusive) of the oldest step.
        std::size_t end = 1;
        if (Items.front().SequenceStart) {
            while (end < Items.size() && !Items[end - 1].SequenceStop) ++end;
            if (!Items[end - 1].SequenceStop) return;  // the oldest step is the open sequence
        }
        if (end >= Items.size()) return;  // the oldest step is the newest one
        // An undone oldest step stays: the undone steps after it name rows as it leaves them.
        if (static_cast<int>(end) > Level) return;
        Items.erase(Items.begin(), Items.begin() + static_cast<std::ptrdiff_t>(end));
        Level = std::max(0, Level - static_cast<int>(end));
    }
}

void TZvGridUndoRedo::THistory::EndStep() {
    if (StepDepth <= 0 || --StepDepth > 0) return;
    if (StepOpened) {
        StepOpened = false;
        TUndoRedoItem mark;
        mark.SequenceStop = true;
        // The store of the step's first change.
        for (int i = Count() - 1; i >= 0; --i)
            if (At(i).SequenceStart) {
                mark.Store = At(i).Store;
                break;
            }
        Append(mark.Store, std::move(mark));
    }
}

void TZvGridUndoRedo::THistory::InsertRowsBack(const TUndoRedoItem& item) {
    TBaseGrid* grid = item.Store->FGrid;
    TFlagScope applying(Applying);
    grid->UndoInsertRows(item.Row, item.Count, item.HiddenAbove);
    for (std::size_t k = 0; k < item.Texts.size(); ++k)
        for (qsizetype c = 0; c < item.Texts[k].size(); ++c)
            if (!item.Texts[k][c].isEmpty())
                grid->SetUndoValue(static_cast<int>(c), item.Row + static_cast<int>(k), item.Texts[k][c]);
    // The properties after the texts, so that each text is written as a text, never as the state of
    // the check box its cell gets back.
    if (item.RowProps) {
        for (TKeptRows::TCell& cell : item.RowProps->Cells) {
            const int row = item.Row + cell.Row;
            if (row >= grid->RowCount() || cell.Col >= grid->TotalColCount()) {
                FreeCellProperties(std::exchange(cell.Props, nullptr));
                continue;
            }
            FreeCellProperties(grid->GetGridObject(cell.Col, row));
            cell.Props->SetOwnerCol(cell.Col);
            cell.Props->SetOwnerRow(row);
            grid->SetHasCellProps(true);
            grid->SetGridObject(cell.Col, row, std::exchange(cell.Props, nullptr));
        }
        item.RowProps->Cells.clear();
    }
    // Rows that left the grid with no more rows than fixed ones took the fixed rows with them. An
    // insertion (its redo) may also follow such a state: a row change by code carried back past
    // an earlier removal can leave the grid there with no more rows than fixed ones, where it had
    // more when the rows came, so redo gives back the fixed rows the grid had with them.
    if (grid->FixedRows() < item.FixedRows && item.FixedRows < grid->RowCount())
        grid->SetFixedRows(item.FixedRows);
}

void TZvGridUndoRedo::THistory::RemoveRowsAgain(const TUndoRedoItem& item) {
    TBaseGrid* grid = item.Store->FGrid;
    TFlagScope applying(Applying);
    // A grid left with no more rows shown than fixed ones keeps fewer fixed rows (the framework's
    // rule) and makes them fixed again once rows show: redo leaves them as the removal did.
    // The rows' properties are kept for the undo or redo that brings the rows back.
    if (item.RowProps) grid::TakeRowProps(*grid, item.Row, item.Count, *item.RowProps);
    grid->UndoRemoveRows(item.Row, item.Count);
}

namespace {
// A change's cell as it reads now and written back: a check box's state as the grid's undo value,
// a text as a text.
QString ValueOf(TBaseGrid& grid, const TUndoRedoItem& item) {
    return item.State ? grid.GetUndoValue(item.Col, item.Row) : grid.GetCellEx(item.Col, item.Row);
}
void WriteValue(TBaseGrid& grid, const TUndoRedoItem& item, const QString& value) {
    if (item.State)
        grid.SetUndoValue(item.Col, item.Row, value);
    else
        grid.SetCellEx(item.Col, item.Row, value);
}

// The current cell goes to the changed cell when it is a normal cell the grid shows: a drop writes
// row headers and keeps the fields written past the last column or row, and a fixed, hidden or
// kept cell is no place for the current cell.
void MoveToCell(TBaseGrid& grid, const TUndoRedoItem& item) {
    const int col = grid.DisplColIndex(item.Col);
    if (col >= grid.FixedCols() && col < grid.ColCount() && item.Row >= grid.FixedRows() &&
        item.Row < grid.RowCount() && grid.Row() < grid.RowCount() && grid.Col() < grid.ColCount())
        grid.MoveCurrentCell(col, item.Row);
}

// What stays with a cell whatever properties undo or redo give it: its place in merged blocks (with
// where its block begins among hidden rows, which code may have changed since the step), its
// attached object and its control (which the grid's list of controls holds).
struct TCellPlace {
    bool Base = true;
    int X = -1, Y = -1, HiddenAbove = 0;
    std::uintptr_t Object = 0;
    ui::TControl* Control = nullptr;

    static TCellPlace Of(const TCellProperties* p) {
        if (!p) return {};
        return {p->IsBaseCell(),  p->CellSpanX(),  p->CellSpanY(),
                p->HiddenAbove(), p->CellObject(), p->Control()};
    }
    bool None() const { return Base && X == -1 && Y == -1 && HiddenAbove == 0 && Object == 0 && !Control; }
    void To(TCellProperties& p) const {
        p.SetIsBaseCell(Base);
        p.SetCellSpanX(X);
        p.SetCellSpanY(Y);
        p.SetHiddenAbove(HiddenAbove);
        p.SetCellObject(Object);
        p.SetControl(Control);
    }
};

// The properties kept in `kept` and the cell's change places: undo and redo alike, each giving
// back what the other took. The cell's place (TCellPlace) stays with the cell.
void SwapProps(TBaseGrid& grid, const TUndoRedoItem& item) {
    TKeptProps& kept = *item.Props;
    TCellProperties* current = grid.GetGridObject(item.Col, item.Row);
    const TCellPlace place = TCellPlace::Of(current);
    if (kept.Format) {
        // The cell keeps its properties object; only the format changes.
        TCellProperties& cell = *grid.GetCellProperties(item.Col, item.Row);
        TCellProperties format(nullptr, item.Col, item.Row);
        format.Assign(&cell);
        cell.Assign(kept.Cell);
        place.To(cell);
        cell.SetOwnerCol(item.Col);
        cell.SetOwnerRow(item.Row);
        kept.Cell->Assign(&format);
        TCellPlace{}.To(*kept.Cell);
        if (kept.Graphic) {
            ui::TPersistent* graphic = cell.GraphicObject();
            cell.SetGraphicObject(kept.Cell->GraphicObject());
            kept.Cell->SetGraphicObject(graphic);
        }
    } else {
        grid.SetGridObject(item.Col, item.Row, nullptr);
        if (kept.Cell) {
            kept.Cell->SetOwnerCol(item.Col);
            kept.Cell->SetOwnerRow(item.Row);
            grid.SetHasCellProps(true);
            grid.SetGridObject(item.Col, item.Row, std::exchange(kept.Cell, nullptr));
        }
        // A cell left without properties but with a place (a block made since) keeps it in plain ones.
        if (!place.None()) place.To(*grid.GetCellProperties(item.Col, item.Row));
        if (current) TCellPlace{}.To(*current);
        kept.Cell = current;
    }
    grid.RepaintCell(grid.DisplColIndex(item.Col), item.Row);
}

// A cell put back in its merged block, with where its block begins above it among hidden rows, so
// that the block is whole again when they show.
void SetSpan(TBaseGrid& grid, const TSpanChange& change, const TCellSpan& span) {
    grid.SetCellSpan(change.Col, change.Row, span.Base, span.X, span.Y);
    if (grid.HasCellProperties(change.Col, change.Row))
        grid.GetGridObject(change.Col, change.Row)->SetHiddenAbove(span.HiddenAbove);
}
}  // namespace

void TZvGridUndoRedo::THistory::UndoItem(const TUndoRedoItem& item) {
    TZvGridUndoRedo* store = item.Store;
    if (item.IsMark() || !store || !store->FGrid) return;
    TBaseGrid& grid = *store->FGrid;
    if (item.Kind == TUndoKind::View) {
        TFlagScope applying(Applying);
        grid.UndoViewRows(item.ViewRows, item.ViewLevels, !item.Hides);
        // The blocks the show cut, whole again.
        for (const TSpanChange& c : item.Spans) SetSpan(grid, c, c.Before);
        return;
    }
    if (item.Kind == TUndoKind::Spans) {
        TFlagScope applying(Applying);
        for (auto it = item.Spans.rbegin(); it != item.Spans.rend(); ++it)
            if (item.HiddenRows)
                grid.SetHiddenCellSpan(it->Col, it->Row, it->Before);
            else
                SetSpan(grid, *it, it->Before);
        return;
    }
    if (item.Kind == TUndoKind::Props) return SwapProps(grid, item);
    if (item.Kind == TUndoKind::RowsInserted) return RemoveRowsAgain(item);
    if (item.Kind == TUndoKind::RowsRemoved) return InsertRowsBack(item);
    if (item.Kind == TUndoKind::RowMoved) {
        TFlagScope applying(Applying);
        if (!item.Order.empty()) {
            std::vector<int> back(item.Order.size());
            for (std::size_t k = 0; k < item.Order.size(); ++k)
                back[static_cast<std::size_t>(item.Order[k])] = static_cast<int>(k);
            return grid.UndoReorderRows(item.Row, back);
        }
        return grid.UndoMoveRows(item.ToRow, item.Row, item.Count);
    }
    if (item.Kind == TUndoKind::ColMoved || item.Kind == TUndoKind::ColSwapped)
        return ColumnsAgain(item, false);
    if (item.Kind == TUndoKind::SortState) return grid.UndoSortState(item.SortBefore);
    if (item.Kind == TUndoKind::ColsAdded) {
        TFlagScope applying(Applying);
        return grid.UndoColCount(item.FromCol);
    }
    if (store->OnUndo) store->OnUndo(store, &grid, item.Col, item.Row, ValueOf(grid, item), item.OrigValue);
    WriteValue(grid, item, item.OrigValue);
    MoveToCell(grid, item);
}

void TZvGridUndoRedo::THistory::ColumnsAgain(const TUndoRedoItem& item, bool redo) {
    TFlagScope applying(Applying);
    const bool swap = item.Kind == TUndoKind::ColSwapped;
    // A move goes back from where it went; an exchange is its own undo.
    const int from = redo || swap ? item.FromCol : item.ToCol, to = redo || swap ? item.ToCol : item.FromCol;
    if (swap)
        item.Store->FGrid->UndoSwapColumns(from, to);
    else
        item.Store->FGrid->UndoMoveColumn(from, to);
    RebaseColumns(item.Store, from, to, swap);
}

void TZvGridUndoRedo::THistory::RedoItem(const TUndoRedoItem& item) {
    TZvGridUndoRedo* store = item.Store;
    if (item.IsMark() || !store || !store->FGrid) return;
    TBaseGrid& grid = *store->FGrid;
    if (item.Kind == TUndoKind::View) {
        TFlagScope applying(Applying);
        return grid.UndoViewRows(item.ViewRows, item.ViewLevels, item.Hides);
    }
    if (item.Kind == TUndoKind::Spans) {
        TFlagScope applying(Applying);
        for (const TSpanChange& c : item.Spans)
            if (item.HiddenRows)
                grid.SetHiddenCellSpan(c.Col, c.Row, c.After);
            else
                SetSpan(grid, c, c.After);
        return;
    }
    if (item.Kind == TUndoKind::Props) return SwapProps(grid, item);
    if (item.Kind == TUndoKind::RowsInserted) return InsertRowsBack(item);
    if (item.Kind == TUndoKind::RowsRemoved) return RemoveRowsAgain(item);
    if (item.Kind == TUndoKind::RowMoved) {
        TFlagScope applying(Applying);
        if (!item.Order.empty()) return grid.UndoReorderRows(item.Row, item.Order);
        return grid.UndoMoveRows(item.Row, item.ToRow, item.Count);
    }
    if (item.Kind == TUndoKind::ColMoved || item.Kind == TUndoKind::ColSwapped)
        return ColumnsAgain(item, true);
    if (item.Kind == TUndoKind::SortState) return grid.UndoSortState(item.SortAfter);
    if (item.Kind == TUndoKind::ColsAdded) {
        TFlagScope applying(Applying);
        return grid.UndoColCount(item.ToCol);
    }
    if (store->OnRedo) store->OnRedo(store, &grid, item.Col, item.Row, ValueOf(grid, item), item.Value);
    WriteValue(grid, item, item.Value);
    MoveToCell(grid, item);
}

// Every grid a sequence changed is painted again.
void TZvGridUndoRedo::THistory::Invalidate(int first, int last) {
    std::set<TBaseGrid*> grids;
    for (int k = std::max(first, 0); k <= last && k < Count(); ++k)
        if (At(k).Store && At(k).Store->FGrid) grids.insert(At(k).Store->FGrid);
    for (TBaseGrid* grid : grids) grid->Invalidate();
}

void TZvGridUndoRedo::THistory::EndEdits() {
    if (Applying) return;
    for (TZvGridUndoRedo* store : std::vector<TZvGridUndoRedo*>(Stores))
        if (store->FGrid) store->FGrid->EndEditForUndo();
}

void TZvGridUndoRedo::THistory::Undo() {
    if (Level <= 0 || Level > Count()) return;
    // The hides and shows done after the last step first: its rows are where it left them.
    while (Level > 0 && At(Level - 1).Kind == TUndoKind::View) {
        UndoItem(At(Level - 1));
        --Level;
    }
    if (Level == 0) return;
    const int last = Level - 1;
    if (At(Level - 1).SequenceStop) {
        --Level;
        while (Level > 0 && !At(Level - 1).SequenceStart) {
            UndoItem(At(Level - 1));
            --Level;
        }
        if (Level > 0) --Level;  // past the start mark; a lost start leaves Level at 0
        Invalidate(Level, last);
    } else {
        const TUndoRedoItem& item = At(Level - 1);
        UndoItem(item);
        if (item.Store && item.Store->FGrid) {
            TBaseGrid& grid = *item.Store->FGrid;
            grid.RepaintCell(grid.Col(), grid.Row());
        }
        --Level;
    }
    At(Level).Stamp = NextStamp();
}

void TZvGridUndoRedo::THistory::Redo() {
    if (Level < 0 || Level >= Count()) return;
    // Hides and shows the history begins with (the step before them trimmed or dropped) are a step
    // of their own, as undo takes them: the step after them waits for the next redo.
    if (Level == 0 && At(0).Kind == TUndoKind::View) {
        while (Level < Count() && At(Level).Kind == TUndoKind::View) RedoItem(At(Level++));
        return;
    }
    // Hides and shows done after the last done step, not yet again, before the next step.
    while (Level < Count() && At(Level).Kind == TUndoKind::View) RedoItem(At(Level++));
    if (Level >= Count()) return;
    const int first = Level;
    ++Level;
    if (At(Level - 1).SequenceStart) {
        // Every change up to the stop mark, the stop mark included; a sequence still open at the
        // end of the store is redone whole.
        while (Level < Count()) {
            const TUndoRedoItem& item = At(Level);
            ++Level;
            if (item.SequenceStop) break;
            RedoItem(item);
        }
        Invalidate(first, Level - 1);
    } else {
        const TUndoRedoItem& item = At(Level - 1);
        RedoItem(item);
        if (item.Store && item.Store->FGrid) {
            TBaseGrid& grid = *item.Store->FGrid;
            grid.RepaintCell(grid.Col(), grid.Row());
        }
    }
    At(first).Stamp = NextStamp();
    // The hides and shows done after the step, again.
    while (Level < Count() && At(Level).Kind == TUndoKind::View) RedoItem(At(Level++));
}

int TZvGridUndoRedo::THistory::StepFirst(int i) const {
    for (int k = i; k >= 0; --k) {
        const TUndoRedoItem& item = At(k);
        if (item.SequenceStart) return k;
        if (item.SequenceStop && k != i) break;
    }
    return i;
}

int TZvGridUndoRedo::THistory::StepLast(int i) const {
    const int first = StepFirst(i);
    if (!At(first).SequenceStart) return i;
    int k = first + 1;
    while (k < Count() && !At(k).SequenceStop) ++k;
    return std::min(k, Count() - 1);
}

bool TZvGridUndoRedo::THistory::Touches(int first, int last,
                                        const std::set<const TZvGridUndoRedo*>& stores) const {
    for (int k = first; k <= last; ++k)
        if (stores.count(At(k).Store)) return true;
    return false;
}

void TZvGridUndoRedo::THistory::Follow(const TZvGridUndoRedo* by, TRowShift shift) {
    DropMarked(CarryAll(by, shift));
}

std::vector<bool> TZvGridUndoRedo::THistory::CarryAll(const TZvGridUndoRedo* by, const TRowShift& shift) {
    std::vector<bool> drop(Items.size(), false);
    Carry(by, shift, Level - 1, true, drop);
    Carry(by, shift, Level, false, drop);
    return drop;
}

void TZvGridUndoRedo::THistory::Carry(const TZvGridUndoRedo* by, TRowShift s, int from, bool back,
                                      std::vector<bool>& drop) {
    for (int i = from; back ? i >= 0 : i < Count();) {
        const int first = StepFirst(i), last = StepLast(i);
        bool fits = true;
        for (int k = back ? last : first; fits && k >= first && k <= last; k += back ? -1 : 1) {
            TUndoRedoItem& item = At(k);
            // Another grid's items name that grid's rows.
            if (item.IsMark() || item.Store != by) continue;
            // A column move or exchange, the header's sort, or columns added, names no row: a row
            // change passes it unchanged.
            if (item.Kind == TUndoKind::ColMoved || item.Kind == TUndoKind::ColSwapped ||
                item.Kind == TUndoKind::SortState || item.Kind == TUndoKind::ColsAdded)
                continue;
            // Rows hidden or shown again by real index: a change of the numbering cannot pass.
            if (item.Kind == TUndoKind::View) {
                fits = false;
                continue;
            }
            if (item.Kind == TUndoKind::Spans && item.HiddenRows) {
                // Hidden rows by real index: a change of the numbering cannot pass.
                fits = false;
                continue;
            }
            if (item.Kind == TUndoKind::Spans) {
                // A change of merged blocks names cells, as a text change does, but all of them
                // must still be there, in blocks of the same rows: half a block put back would
                // cover cells it never held.
                fits = std::all_of(item.Spans.begin(), item.Spans.end(), [&](const TSpanChange& c) {
                    return s.Map(c.Row) >= 0 && !Reshapes(s, c);
                });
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
            else if (std::count_if(Items.begin() + first, Items.begin() + last + 1, IsCountedChange) <= 1)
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

void TZvGridUndoRedo::THistory::DropStep(int first, int last, bool done, std::vector<bool>& drop) {
    // The items of a grid before a done step name rows (and cells) as they were before it, and
    // those after an undone one as they will be after it: without the step they name nothing sure,
    // and an undo or redo of them could write over what the step left. They go with it, and so
    // does what needs them in turn (a move before a done step takes the other grid's steps before
    // it). Other grids' steps stay: they never needed it.
    std::set<const TZvGridUndoRedo*> grids;
    for (int k = first; k <= last; ++k) {
        drop[static_cast<std::size_t>(k)] = true;
        grids.insert(At(k).Store);
    }
    for (int i = done ? first - 1 : last + 1; done ? i >= 0 : i < Count();) {
        const int f = StepFirst(i), l = StepLast(i);
        if (Touches(f, l, grids)) {
            for (int k = f; k <= l; ++k) {
                drop[static_cast<std::size_t>(k)] = true;
                grids.insert(At(k).Store);
            }
        }
        i = done ? f - 1 : l + 1;
    }
}

void TZvGridUndoRedo::THistory::DropStepsOf(const TZvGridUndoRedo* store, std::vector<bool>& drop) {
    // The newest done step of the store first: what it takes with it reaches back from there.
    for (int i = Level - 1; i >= 0;) {
        const int first = StepFirst(i), last = StepLast(i);
        if (Touches(first, last, {store})) {
            DropStep(first, last, true, drop);
            break;
        }
        i = first - 1;
    }
    for (int i = Level; i < Count();) {
        const int first = StepFirst(i), last = StepLast(i);
        if (Touches(first, last, {store})) {
            DropStep(first, last, false, drop);
            break;
        }
        i = last + 1;
    }
}

// Erases the marked items, then every sequence left without a change, keeping Level on the same
// step.
void TZvGridUndoRedo::THistory::DropMarked(const std::vector<bool>& drop) {
    // An open step whose start goes starts again with its next change.
    if (StepOpened)
        for (int i = Count() - 1; i >= 0; --i)
            if (At(i).SequenceStart) {
                if (drop[static_cast<std::size_t>(i)]) StepOpened = false;
                break;
            }
    TUndoRedoCollection kept;
    std::vector<bool> done;  // by kept item: before Level
    for (int i = 0; i < Count(); ++i) {
        if (drop[static_cast<std::size_t>(i)]) continue;
        const TUndoRedoItem& item = At(i);
        // A stop mark straight after its start mark: the sequence lost every change.
        if (item.SequenceStop && !kept.empty() && kept.back().SequenceStart) {
            kept.pop_back();
            done.pop_back();
            continue;
        }
        kept.push_back(item);
        done.push_back(i < Level);
    }
    Items = std::move(kept);
    Level = static_cast<int>(std::count(done.begin(), done.end(), true));
    // A view item left first among the undone steps after a done one lost the step it was undone
    // with: undo would take it back with the done step before it, redo give it alone. It goes, with
    // the undone steps after it that name its grid's rows as it left them.
    if (Level > 0 && Level < Count() && At(Level).Kind == TUndoKind::View) {
        std::vector<bool> orphan(Items.size(), false);
        DropStep(Level, Level, false, orphan);
        DropMarked(orphan);
    }
}

std::vector<std::pair<int, int>> TZvGridUndoRedo::THistory::Steps(bool done) const {
    std::vector<std::pair<int, int>> steps;
    for (int i = done ? 0 : Level; i < (done ? Level : Count());) {
        const int last = std::min(StepLast(i), done ? Level - 1 : Count() - 1);
        steps.emplace_back(i, last);
        i = last + 1;
    }
    return steps;
}

void TZvGridUndoRedo::THistory::Join(THistory& other) {
    // The done steps in the order they were done, a step still being recorded last; the undone
    // ones in the reverse order they were undone (the one undone last is redone first). Steps of
    // different grids change nothing of each other, so any such order undoes and redoes exactly.
    const auto stampOf = [](const THistory& h, const std::pair<int, int>& step, bool done) {
        const bool open =
            done && step.second == h.Count() - 1 && ((h.StepDepth > 0 && h.StepOpened) || h.SequenceOpen);
        return open ? UINT64_MAX : h.At(step.first).Stamp;
    };
    TUndoRedoCollection items;
    for (const bool done : {true, false}) {
        const std::vector<std::pair<int, int>> mine = Steps(done), theirs = other.Steps(done);
        std::size_t a = 0, b = 0;
        while (a < mine.size() || b < theirs.size()) {
            bool fromMine = b >= theirs.size();
            if (a < mine.size() && b < theirs.size()) {
                const std::uint64_t x = stampOf(*this, mine[a], done), y = stampOf(other, theirs[b], done);
                fromMine = done ? x <= y : x >= y;
            }
            const THistory& h = fromMine ? *this : other;
            const std::pair<int, int> step = fromMine ? mine[a++] : theirs[b++];
            items.insert(items.end(), h.Items.begin() + step.first, h.Items.begin() + step.second + 1);
        }
    }
    Items = std::move(items);
    Level += other.Level;
    StepDepth += other.StepDepth;
    StepOpened = StepOpened || other.StepOpened;
    SequenceOpen = SequenceOpen || other.SequenceOpen;
    if (!SequenceBy) SequenceBy = other.SequenceBy;
    Stores.insert(Stores.end(), other.Stores.begin(), other.Stores.end());
    other.Items.clear();
    other.Level = 0;
    other.Stores.clear();
    TrimToMaxLevel();
}

// ---- the store ------------------------------------------------------------------------------------

TZvGridUndoRedo::TZvGridUndoRedo(ui::TComponent* owner)
    : ui::TComponent(owner), FHistory(std::make_shared<THistory>()) {
    FHistory->Stores.push_back(this);
}

TZvGridUndoRedo::~TZvGridUndoRedo() {
    if (FGrid) {
        TBaseGrid* grid = FGrid;
        FGrid = nullptr;
        RemoveFreeNotification(grid);
        if (grid->UndoRedo() == this) grid->SetUndoRedo(nullptr);
    }
    Leave();
}

void TZvGridUndoRedo::Leave() {
    THistory& h = *FHistory;
    if (h.Stores.size() == 1) {
        h.Items.clear();
        h.Level = 0;
        h.StepOpened = false;
        return;
    }
    std::vector<bool> drop(h.Items.size(), false);
    h.DropStepsOf(this, drop);
    h.DropMarked(drop);
    std::erase(h.Stores, this);
    // The steps this store opened and its sequence, still open (a store reset from a drag's stop
    // event, inside the drag's step), go with it: its caller ends them there. The others' history
    // ends them where it is (what they recorded kept as one step), or they would never end there:
    // row changes by code would go on being recorded into them, and MaxLevel never trim past them.
    const int depth = std::min(FStepDepth, h.StepDepth);
    if (depth > 0) {
        h.StepDepth -= depth - 1;
        h.EndStep();
    }
    const bool sequence = h.SequenceOpen && h.SequenceBy == this;
    if (sequence) {
        // Its start mark, this store's, went with this store's steps.
        h.SequenceOpen = false;
        h.SequenceBy = nullptr;
    }
    FHistory = std::make_shared<THistory>();
    FHistory->Stores.push_back(this);
    FHistory->StepDepth = depth;
    FHistory->SequenceOpen = sequence;
    FHistory->SequenceBy = sequence ? this : nullptr;
}

void TZvGridUndoRedo::SetGrid(TBaseGrid* grid) {
    if (grid == FGrid) return;
    // A grid that leaves takes its steps: the next grid's rows are none of theirs. It no longer
    // reports to this store either: its changes would be undone into the next grid.
    if (FGrid) {
        TBaseGrid* old = FGrid;
        RemoveFreeNotification(old);
        FGrid = nullptr;
        if (old->UndoRedo() == this) old->SetUndoRedo(nullptr);
        Leave();
    }
    FGrid = grid;
    if (FGrid) FreeNotification(FGrid);
}

void TZvGridUndoRedo::Notification(ui::TComponent* component, ui::TOperation operation) {
    if (operation == ui::opRemove && component == FGrid) {
        FGrid = nullptr;
        Leave();
    }
    ui::TComponent::Notification(component, operation);
}

void TZvGridUndoRedo::ShareHistory(TZvGridUndoRedo& other) {
    if (FHistory == other.FHistory) return;
    const std::shared_ptr<THistory> theirs = other.FHistory;
    for (TZvGridUndoRedo* store : theirs->Stores) store->FHistory = FHistory;
    FHistory->Join(*theirs);
}

const TUndoRedoCollection& TZvGridUndoRedo::Items() const {
    return FHistory->Items;
}

int TZvGridUndoRedo::Level() const {
    return FHistory->Level;
}

bool TZvGridUndoRedo::RecordsRows() const {
    return FHistory->RecordsRows();
}

bool TZvGridUndoRedo::Applying() const {
    return FHistory->Applying;
}

void TZvGridUndoRedo::SetMaxLevel(int v) {
    FMaxLevel = v < 0 ? 0 : v;
    FHistory->TrimToMaxLevel();
}

void TZvGridUndoRedo::RegisterChange(int col, int row, const QString& oldValue, const QString& newValue) {
    TUndoRedoItem item;
    item.Col = col;
    item.Row = row;
    item.Value = newValue;
    item.OrigValue = oldValue;
    item.State = FStateChange;
    FHistory->Append(this, std::move(item));
}

void TZvGridUndoRedo::RegisterStateChange(int col, int row, const QString& oldValue,
                                          const QString& newValue) {
    FStateChange = true;
    RegisterChange(col, row, oldValue, newValue);
    FStateChange = false;
}

// A step open absorbs the sequences started inside it: its own marks enclose them.
void TZvGridUndoRedo::AppendMark(bool start) {
    if (FHistory->StepDepth > 0) return;
    FHistory->SequenceOpen = start;
    FHistory->SequenceBy = start ? this : nullptr;
    TUndoRedoItem mark;
    mark.SequenceStart = start;
    mark.SequenceStop = !start;
    FHistory->Append(this, std::move(mark));
}

void TZvGridUndoRedo::StartSequence() {
    AppendMark(true);
}

void TZvGridUndoRedo::StopSequence() {
    AppendMark(false);
}

void TZvGridUndoRedo::BeginStep() {
    ++FStepDepth;
    if (FHistory->StepDepth++ == 0) FHistory->StepOpened = false;
}

void TZvGridUndoRedo::EndStep() {
    if (FStepDepth > 0) --FStepDepth;
    FHistory->EndStep();
}

void TZvGridUndoRedo::Undo() {
    // The history may change while the edits end: it is taken afterwards.
    if (FGrid) FHistory->EndEdits();
    if (FGrid) FHistory->Undo();
}

void TZvGridUndoRedo::Redo() {
    if (FGrid) FHistory->EndEdits();
    if (FGrid) FHistory->Redo();
}

void TZvGridUndoRedo::Reset() {
    Leave();
}

// Row changes inside a step are part of it; the history before and after them names rows as they
// were then. Outside a step, the stored history follows the change.
void TZvGridUndoRedo::RowsInserted(int row, int count, std::vector<QStringList> texts) {
    if (count <= 0 || FHistory->Applying) return;
    if (RecordsRows())
        FHistory->AppendRows(this, TUndoKind::RowsInserted, row, count, std::move(texts));
    else
        FHistory->Follow(this, {TRowShift::Insert, row, count, -1, GapOf(row, count)});
}

std::shared_ptr<TKeptRows> TZvGridUndoRedo::TakeRowProps(int row, int count) {
    if (!FGrid || count <= 0 || !RecordsRows()) return {};
    auto kept = std::make_shared<TKeptRows>();
    grid::TakeRowProps(*FGrid, row, count, *kept);
    return kept;
}

void TZvGridUndoRedo::RowsRemoved(int row, int count, std::vector<QStringList> texts,
                                  std::shared_ptr<TKeptRows> props) {
    if (count <= 0 || FHistory->Applying) return;
    if (RecordsRows()) {
        FHistory->AppendRows(this, TUndoKind::RowsRemoved, row, count, std::move(texts), std::move(props));
    } else {
        FHistory->Follow(this, {TRowShift::Remove, row, count, -1, GapOf(row, count)});
    }
}

void TZvGridUndoRedo::RowMoved(int from, int to, int count) {
    if (from == to || count <= 0 || FHistory->Applying) return;
    if (RecordsRows()) {
        TUndoRedoItem item;
        item.Kind = TUndoKind::RowMoved;
        item.Row = from;
        item.ToRow = to;
        item.Count = count;
        FHistory->Append(this, std::move(item));
    } else {
        FHistory->Follow(this, {TRowShift::Move, from, count, to});
    }
}

void TZvGridUndoRedo::RowsReordered(int first, std::vector<int> from) {
    const int count = static_cast<int>(from.size());
    bool moved = false;
    for (int k = 0; k < count && !moved; ++k) moved = from[static_cast<std::size_t>(k)] != k;
    if (!moved || FHistory->Applying) return;
    if (RecordsRows()) {
        TUndoRedoItem item;
        item.Kind = TUndoKind::RowMoved;
        item.Row = item.ToRow = first;
        item.Count = count;
        item.Order = std::move(from);
        FHistory->Append(this, std::move(item));
    } else {
        // Rows that changed places among themselves: what names one of them cannot be followed.
        FHistory->Follow(this, {TRowShift::Rebase, first, count, -1});
    }
}

void TZvGridUndoRedo::THistory::RebaseColumns(const TZvGridUndoRedo* by, int from, int to, bool swap) {
    const auto place = [from, to, swap](int c) {
        return swap ? ColumnAfterSwap(c, from, to) : ColumnAfterMove(c, from, to);
    };
    for (TUndoRedoItem& item : Items) {
        if (item.Store != by || item.IsMark() || item.Kind == TUndoKind::ColMoved ||
            item.Kind == TUndoKind::ColSwapped)
            continue;
        if (item.Kind == TUndoKind::SortState) {
            for (TSortState* state : {&item.SortBefore, &item.SortAfter}) {
                if (state->Column >= 0) state->Column = place(state->Column);
                for (int& entry : state->Indexes)
                    entry = static_cast<int>((static_cast<unsigned>(entry) & 0xFFFF0000u) |
                                             static_cast<unsigned>(place(entry & 0xFFFF)));
            }
            continue;
        }
        if (item.Col >= 0) item.Col = place(item.Col);
        for (TSpanChange& c : item.Spans) c.Col = place(c.Col);
        if (item.RowProps)
            for (TKeptRows::TCell& cell : item.RowProps->Cells) cell.Col = place(cell.Col);
        for (QStringList& texts : item.Texts) {
            // A row's texts by real column: those past its last text are empty, wherever they go.
            if (texts.size() <= std::min(from, to)) continue;
            while (texts.size() <= std::max(from, to)) texts.append(QString());
            if (swap)
                texts.swapItemsAt(from, to);
            else
                texts.move(from, to);
        }
    }
}

void TZvGridUndoRedo::ColumnsChanged(int from, int to, bool swap) {
    if (from == to || from < 0 || to < 0 || FHistory->Applying) return;
    if (RecordsRows()) {
        TUndoRedoItem item;
        item.Kind = swap ? TUndoKind::ColSwapped : TUndoKind::ColMoved;
        item.FromCol = from;
        item.ToCol = to;
        FHistory->Append(this, std::move(item));
    }
    FHistory->RebaseColumns(this, from, to, swap);
}

void TZvGridUndoRedo::ColumnMoved(int from, int to) {
    ColumnsChanged(from, to, false);
}

void TZvGridUndoRedo::ColumnsSwapped(int col1, int col2) {
    ColumnsChanged(col1, col2, true);
}

bool TZvGridUndoRedo::HoldsColumnMove() const {
    return std::any_of(Items().begin(), Items().end(), [this](const TUndoRedoItem& item) {
        return item.Store == this && (item.Kind == TUndoKind::ColMoved || item.Kind == TUndoKind::ColSwapped);
    });
}

void TZvGridUndoRedo::SortStateChanged(TSortState before, TSortState after) {
    if (before == after || !RecordsRows()) return;
    TUndoRedoItem item;
    item.Kind = TUndoKind::SortState;
    item.SortBefore = std::move(before);
    item.SortAfter = std::move(after);
    FHistory->Append(this, std::move(item));
}

void TZvGridUndoRedo::ColumnsAdded(int before, int after) {
    if (!FGrid || after <= before || !RecordsRows()) return;
    TUndoRedoItem item;
    item.Kind = TUndoKind::ColsAdded;
    item.FromCol = before;
    item.ToCol = after;
    item.Count = FGrid->TotalColCount() - FGrid->ColCount();
    FHistory->Append(this, std::move(item));
}

bool TZvGridUndoRedo::NamesColumnFrom(int col) const {
    return std::any_of(Items().begin(), Items().end(), [this, col](const TUndoRedoItem& item) {
        if (item.Store != this || item.IsMark()) return false;
        if (item.Kind == TUndoKind::ColMoved || item.Kind == TUndoKind::ColSwapped)
            return item.FromCol >= col || item.ToCol >= col;
        // The columns it added, as real columns.
        if (item.Kind == TUndoKind::ColsAdded) return item.ToCol + item.Count > col;
        if (item.Col >= col) return true;
        for (const TSpanChange& c : item.Spans)
            if (c.Col >= col) return true;
        if (item.RowProps)
            for (const TKeptRows::TCell& cell : item.RowProps->Cells)
                if (cell.Col >= col) return true;
        return false;
    });
}

void TZvGridUndoRedo::SpansChanged(std::vector<TSpanChange> changes) {
    if (changes.empty() || !RecordsRows()) return;
    TUndoRedoItem item;
    item.Kind = TUndoKind::Spans;
    item.Row = changes.front().Row;
    item.Col = changes.front().Col;
    item.Spans = std::move(changes);
    FHistory->Append(this, std::move(item));
}

void TZvGridUndoRedo::HiddenSpansChanged(std::vector<TSpanChange> changes) {
    if (changes.empty() || !RecordsRows()) return;
    TUndoRedoItem item;
    item.Kind = TUndoKind::Spans;
    item.HiddenRows = true;
    item.Row = changes.front().Row;
    item.Col = changes.front().Col;
    item.Spans = std::move(changes);
    FHistory->Append(this, std::move(item));
}

void TZvGridUndoRedo::FreeCellProps(int col, int row) {
    if (!FGrid) return;
    if (!RecordsRows() || !FGrid->HasCellProperties(col, row)) {
        FGrid->FreeCellPropsRect(col, row, col, row);
        return;
    }
    TUndoRedoItem item;
    item.Kind = TUndoKind::Props;
    item.Col = col;
    item.Row = row;
    item.Props = std::make_shared<TKeptProps>();
    item.Props->Cell = FGrid->GetGridObject(col, row);
    FGrid->SetGridObject(col, row, nullptr);
    FHistory->Append(this, std::move(item));
}

void TZvGridUndoRedo::KeepCellFormat(int col, int row, bool graphic) {
    if (!FGrid || !RecordsRows()) return;
    TUndoRedoItem item;
    item.Kind = TUndoKind::Props;
    item.Col = col;
    item.Row = row;
    item.Props = std::make_shared<TKeptProps>();
    if (TCellProperties* cell = FGrid->GetGridObject(col, row)) {
        TKeptProps& kept = *item.Props;
        kept.Format = true;
        kept.Cell = new TCellProperties(nullptr, col, row);
        kept.Cell->Assign(cell);
        kept.Cell->SetCellObject(0);
        kept.Cell->SetControl(nullptr);
        // The graphic goes with the format it had; the cell is given a new one.
        kept.Graphic = graphic;
        if (graphic) {
            kept.Cell->SetGraphicObject(cell->GraphicObject());
            cell->SetGraphicObject(nullptr);
        }
    }
    FHistory->Append(this, std::move(item));
}

// Hidden rows are told while still shown, shown rows once shown: either way the rows stand at
// `row` .. `row` + `count` - 1, and the hidden rows between them are those that stay hidden.
std::vector<int> TZvGridUndoRedo::GapOf(int row, int count) const {
    std::vector<int> gap;
    for (int k = 0, at = 0; k < count; ++k, ++at) {
        if (FGrid) at += FGrid->HiddenRowsAbove(row + k);
        gap.push_back(at);
    }
    return gap;
}

void TZvGridUndoRedo::RowsHidden(int row, int count) {
    if (count > 0 && !FHistory->Applying)
        FHistory->Follow(this, {TRowShift::Remove, row, count, -1, GapOf(row, count), true});
}

void TZvGridUndoRedo::RowsShown(int row, int count) {
    if (count <= 0 || FHistory->Applying) return;
    TRowShift shift{TRowShift::Insert, row, count, -1, GapOf(row, count), true};
    shift.Plain = FGrid != nullptr;
    for (int r = row; shift.Plain && r < row + count; ++r)
        for (int c = 0; shift.Plain && c < FGrid->TotalColCount(); ++c)
            shift.Plain = !FGrid->HasCellProperties(c, r) || !FGrid->GetGridObject(c, r)->InBlock();
    FHistory->Follow(this, shift);
}

void TZvGridUndoRedo::BeginView() {
    THistory& h = *FHistory;
    if (h.Applying || h.ViewDepth++ > 0) return;
    h.ViewDone.assign(h.Items.begin(), h.Items.begin() + h.Level);
    h.ViewUndone = h.Count() - h.Level;
    h.ViewOpened = h.StepOpened;
}

void TZvGridUndoRedo::EndView(const std::vector<int>& rows, const std::vector<int>& levels, bool hides,
                              std::vector<TSpanChange> cut) {
    THistory& h = *FHistory;
    if (h.Applying || h.ViewDepth <= 0 || --h.ViewDepth > 0) return;
    TUndoRedoCollection items = std::move(h.ViewDone);
    h.ViewDone.clear();
    // Followed, the hide or show took no done item away. Inside a step being recorded, the step's
    // own items name its rows. One that took undone steps away ends the way to the others too,
    // never leaving some to redo without the ones they came with.
    if (rows.empty() || h.Level == static_cast<int>(items.size()) || h.StepDepth > 0 || h.SequenceOpen) {
        if (h.Count() - h.Level < h.ViewUndone) h.Items.resize(static_cast<std::size_t>(h.Level));
        return;
    }
    // The done items as they were, the hide or show after them: a new action of the user's, as a
    // change is, which ends the way to the undone steps.
    h.Items = std::move(items);
    h.Level = h.Count();
    h.StepOpened = h.ViewOpened;
    // The rows the last view item changed, changed back: the history is as it was before both,
    // unless a show cut a block, which hiding its rows leaves cut.
    const auto sorted = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    if (h.Level > 0) {
        const TUndoRedoItem& last = h.At(h.Level - 1);
        if (last.Kind == TUndoKind::View && last.Store == this && last.Hides != hides && last.Spans.empty() &&
            cut.empty() && sorted(last.ViewRows) == sorted(rows)) {
            h.Items.erase(h.Items.begin() + h.Level - 1);
            --h.Level;
            return;
        }
    }
    TUndoRedoItem view;
    view.Kind = TUndoKind::View;
    view.ViewRows = rows;
    view.ViewLevels = levels;
    view.Hides = hides;
    view.Spans = std::move(cut);
    view.Store = this;
    view.Stamp = NextStamp();
    h.Items.insert(h.Items.begin() + h.Level, std::move(view));
    ++h.Level;
}

void TZvGridUndoRedo::RowsRebased(int row, int count) {
    if (count > 0 && !FHistory->Applying) FHistory->Follow(this, {TRowShift::Rebase, row, count, -1});
}

TKeptProps::~TKeptProps() {
    FreeCellProperties(Cell);
}

TKeptRows::~TKeptRows() {
    for (const TCell& cell : Cells) FreeCellProperties(cell.Props);
}

TUndoHistoryEnd::~TUndoHistoryEnd() {
    TZvGridUndoRedo* store = FGrid.UndoRedo();
    if (store && store->Grid() == &FGrid && !store->Applying()) store->Reset();
}

TCellSpan TSpanRecord::SpanOf(const TBaseGrid& grid, int col, int row) {
    if (!grid.HasCellProperties(col, row)) return {};
    const TCellProperties* props = grid.GetGridObject(col, row);
    return {props->IsBaseCell(), props->CellSpanX(), props->CellSpanY(), props->HiddenAbove()};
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

}  // namespace grid
