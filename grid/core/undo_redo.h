#pragma once
// The undo/redo store of cell texts: a linked grid reports each accepted change (column, row, old
// text, new text), groups of changes between a sequence start and stop, and the store's owner
// undoes and redoes them one change or one sequence at a time. Stores can share one history (two
// grids that exchange texts by drag): every item then names the store whose grid it changed, a
// move between the grids is one step, and an undo or a redo through any of the stores takes back
// or gives again the last step, whichever grid it changed.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"

namespace grid {

class TBaseGrid;
class TCellProperties;
class TZvGridUndoRedo;

// What a stored item did: a cell's text changed, or the grid's rows or merged blocks changed
// inside a step, or a cell's properties were freed inside a step (Props); or rows were hidden or
// shown again where the history could not follow them (View); or a column moved inside a step
// (ColMoved); or two columns exchanged inside a step (ColSwapped); or the sort the header shows
// changed with a sort's step (SortState); or the grid grew by columns at its end inside a step
// (ColsAdded: a paste past its last column).
enum class TUndoKind {
    Change,
    RowsInserted,
    RowsRemoved,
    RowMoved,
    Spans,
    View,
    Props,
    ColMoved,
    ColSwapped,
    SortState,
    ColsAdded
};

// The sort the header shows: the sort column (a real column, -1 none), its direction, and the
// index sort's list (the column in the low 16 bits, bit 31 set for descending).
struct TSortState {
    int Column = -1;
    int Direction = 0;
    std::vector<int> Indexes;
    bool operator==(const TSortState&) const = default;
};

// Where real column c stands once real column `from` moved to `to`, the columns between shifting
// by one; and once real columns `col1` and `col2` exchanged places, the others staying. The grid
// moves its cells so, and its undo store follows them so.
inline int ColumnAfterMove(int c, int from, int to) {
    if (c == from) return to;
    if (from < to && c > from && c <= to) return c - 1;
    if (to < from && c >= to && c < from) return c + 1;
    return c;
}
inline int ColumnAfterSwap(int c, int col1, int col2) {
    return c == col1 ? col2 : c == col2 ? col1 : c;
}

// The properties a cell gave up (its format, its graphic with a check box's state), held while
// they are out of the grid and freed with the last item that holds them, as the grid frees them.
// Undo and redo exchange them with the cell's: whole (the cell's properties object and none, or a
// cell given properties by the step and none kept), or, where the step changed the format of
// properties the cell keeps (Format), the format alone and, where the step gave the cell another
// graphic (Graphic), the graphics.
struct TKeptProps {
    TCellProperties* Cell = nullptr;
    bool Format = false;
    bool Graphic = false;
    TKeptProps() = default;
    TKeptProps(const TKeptProps&) = delete;
    TKeptProps& operator=(const TKeptProps&) = delete;
    ~TKeptProps();
};

// The properties of the cells of whole rows while the rows are out of the grid (removed by a step,
// or by the undo or redo of one): each by its row among the rows and its real column, freed as the
// grid frees them with the last item that holds them.
struct TKeptRows {
    struct TCell {
        int Row = 0, Col = 0;
        TCellProperties* Props = nullptr;
    };
    std::vector<TCell> Cells;
    TKeptRows() = default;
    TKeptRows(const TKeptRows&) = delete;
    TKeptRows& operator=(const TKeptRows&) = delete;
    ~TKeptRows();
};

// A cell's place in merged blocks: a base cell (or one a block covers) and its spans (-1: none);
// a base shown under its block's hidden rows, how many real rows above it the block begins.
struct TCellSpan {
    bool Base = true;
    int X = -1, Y = -1;
    int HiddenAbove = 0;
    bool operator==(const TCellSpan&) const = default;
};

// One cell's place in merged blocks before and after a change (real column).
struct TSpanChange {
    int Col = 0, Row = 0;
    TCellSpan Before, After;
};

// One stored change, or a sequence mark (column and row -1, both texts empty).
struct TUndoRedoItem {
    int Row = -1;
    int Col = -1;       // real column
    QString Value;      // the text after the change (written back by Redo)
    QString OrigValue;  // the text before the change (written back by Undo)
    bool SequenceStart = false;
    bool SequenceStop = false;
    // A change of a check box's state (the grid's undo value: `GetUndoValue`), written back through
    // `SetUndoValue`; any other change is of the cell's text, written back as a text, so that a
    // text beside a plain or tri-state box is not read as the box's state.
    bool State = false;
    // Rows inserted or removed at Row (Count of them), or Count rows moved from Row to ToRow; Texts
    // holds each row's texts by real column: what a removal took, what an insertion brought.
    TUndoKind Kind = TUndoKind::Change;
    int Count = 0;
    int ToRow = -1;
    std::vector<QStringList> Texts;
    // Rows inserted or removed: the properties of their cells while the rows are out of the grid
    // (a removal's from when it is recorded), put back with the texts; shared as Props is.
    std::shared_ptr<TKeptRows> RowProps;
    // Rows reordered among themselves (a sort, an exchange of rows): a row move whose ToRow is its
    // Row, row Row + k having come from row Row + Order[k].
    std::vector<int> Order;
    // The cells whose place in merged blocks changed (Spans): undo puts each back as it was
    // before, redo as it was after. A show (View): the cells of the blocks it cut, which undo puts
    // back as they were once the rows hide again.
    std::vector<TSpanChange> Spans;
    // Spans of cells of hidden rows (a column move split their block there): each Row is the real
    // index of its hidden row, which no row change can be followed past.
    bool HiddenRows = false;
    // Props: the cell's properties while the step is done (undo puts them back into the cell, redo
    // takes them out again); shared by the item's copies, of which one is the history's.
    std::shared_ptr<TKeptProps> Props;
    // Rows inserted or removed: how many hidden rows lay just above the first of them, so that the
    // rows come back on the same side of the hidden rows beside them.
    int HiddenAbove = 0;
    // Rows removed: the grid's fixed rows before (a grid left with no more rows than fixed ones
    // loses them), made fixed again when undo brings the rows back. Rows inserted: the grid's
    // fixed rows with them, made fixed again by redo.
    int FixedRows = 0;
    // View: the rows (real indexes) the grid hid (Hides) or showed again, with the level each is
    // hidden at. No step of its own: it follows the step before it, undone before it is and redone
    // after it.
    std::vector<int> ViewRows, ViewLevels;
    bool Hides = false;
    // ColMoved: the real column FromCol moved to ToCol, the columns between shifting by one, in
    // the numbering of the grid just before the move (undo moves it back from ToCol to FromCol).
    // ColSwapped: the real columns FromCol and ToCol exchanged, the others staying (undo and redo
    // exchange them again).
    // SortState: the sort the header showed before the step (undo gives it back) and after it
    // (redo gives it again), so that the header's sort glyph matches the rows' order.
    // ColsAdded: the grid's column count before (FromCol, which undo gives back) and after (ToCol,
    // which redo gives again), Count the hidden columns it had.
    TSortState SortBefore, SortAfter;
    int FromCol = -1, ToCol = -1;
    // The store whose grid the item changed; a mark's is the store that recorded it.
    TZvGridUndoRedo* Store = nullptr;
    // When the item was recorded, and on a step's first item when the step was last undone or
    // redone: histories that join are laid out in the order their steps were done and undone.
    std::uint64_t Stamp = 0;
    bool IsMark() const { return SequenceStart || SequenceStop; }
    // Rows inserted, removed or moved: a step that changes the row numbering of what lies past it.
    bool IsRows() const {
        return Kind == TUndoKind::RowsInserted || Kind == TUndoKind::RowsRemoved ||
               Kind == TUndoKind::RowMoved;
    }
};

// The stored items, oldest first.
using TUndoRedoCollection = std::vector<TUndoRedoItem>;

// (sender, grid, column, row, the cell's text now, the text about to be written)
using TZvGridUndoRedoEvent = std::function<void(ui::TComponent* sender, TBaseGrid* grid, int col, int row,
                                                const QString& origValue, const QString& newValue)>;

class TZvGridUndoRedo : public ui::TComponent {
public:
    explicit TZvGridUndoRedo(ui::TComponent* owner);
    ~TZvGridUndoRedo() override;

    // The changes this store's grid reports: texts, or (RegisterStateChange, through
    // RegisterChange) check-box states, which undo and redo write back as the grid's undo value.
    virtual void RegisterChange(int col, int row, const QString& oldValue, const QString& newValue);
    void RegisterStateChange(int col, int row, const QString& oldValue, const QString& newValue);
    virtual void StartSequence();
    virtual void StopSequence();

    // The last step of the history (or the next undone one), whichever grid of it the step changed;
    // nothing without a linked grid.
    void Undo();
    void Redo();
    // Forgets this store's steps: with a history of its own, all of them. A shared history keeps the
    // other grids' steps that do not need this grid's undone first, and this store goes on with a
    // history of its own.
    void Reset();
    // One step of the user (a drag, a paste) made of several changes, of texts and of rows: the
    // steps nest, sequences started inside add no marks of their own, and a step that recorded
    // nothing leaves nothing (not even its marks) behind.
    void BeginStep();
    void EndStep();
    // Whether the grid's row insertions and removals are now part of the step being recorded (a
    // step or a sequence is open): they are then stored with their texts and undone with it;
    // otherwise the stored history follows them where it can, and ends where it cannot.
    bool RecordsRows() const;
    // Undoing or redoing: the grid's row changes are the store's own.
    bool Applying() const;

    // The grid reports its own row insertions, removals and moves here. Inserted before `row`:
    // recorded (with the texts the rows came with), or followed: the stored rows at `row` and below
    // move down by `count`.
    void RowsInserted(int row, int count, std::vector<QStringList> texts = {});
    // Removed from `row` on: recorded with the rows' texts (and `props`, their cells' properties
    // taken by TakeRowProps, which undo gives back with the texts), or followed: a lone change of
    // those rows goes with them, and the rows below move up by `count`.
    void RowsRemoved(int row, int count, std::vector<QStringList> texts = {},
                     std::shared_ptr<TKeptRows> props = {});
    // Rows about to be removed inside a step being recorded, still in the grid: their cells'
    // properties (formats, graphics with a check box's state), which the grid would free, taken out
    // for the removal's record; none outside a step.
    std::shared_ptr<TKeptRows> TakeRowProps(int row, int count);
    // Rows `from` .. `from` + `count` - 1 moved so that they start at row `to`, the rows between
    // shifting by `count`.
    void RowMoved(int from, int to, int count = 1);
    // Rows `first` .. `first` + size - 1 reordered among themselves, row `first` + k having come from
    // row `first` + `from`[k]: recorded as one row move inside the step being recorded (undo puts
    // every row back), followed as rows moved over otherwise.
    void RowsReordered(int first, std::vector<int> from);
    // Real column `from` moved to `to`, the columns between shifting by one. Every stored item of
    // this grid names its cells by the columns' new places. Inside a step being recorded the move
    // is also an item of the step (undo moves the column back, and the items back with it);
    // outside one it is a change of layout, never recorded.
    void ColumnMoved(int from, int to);
    // Real columns `col1` and `col2` exchanged, the others staying: followed and recorded as
    // ColumnMoved is, as one exchange (never as moves, which would shift the columns between).
    void ColumnsSwapped(int col1, int col2);
    // The sort the header shows changed with the sort being recorded: part of its step.
    void SortStateChanged(TSortState before, TSortState after);
    // The grid's column count grew from `before` to `after` (a paste past its last column): inside
    // a step being recorded, part of it (undo gives the grid its count back once the step's texts
    // are back, redo grows it again before it writes them); outside one, not undone.
    void ColumnsAdded(int before, int after);
    // Whether an item of this grid names a real column from `col` on: a lower column count that
    // drops such a column cannot be followed.
    bool NamesColumnFrom(int col) const;
    // Whether the history holds a column move of this grid: the columns' places it names are those
    // of its time, so every column move after it must be recorded too.
    bool HoldsColumnMove() const;
    // Cells joined into or taken out of merged blocks: part of the step being recorded (texts
    // written under a block land on its base cell, so undo must take the block away first and
    // redo put it back after them); outside a step they are not undone.
    void SpansChanged(std::vector<TSpanChange> changes);
    // The same for cells of hidden rows, by real row: the part of a block a column move splits
    // there, given back by undo once the column is back.
    void HiddenSpansChanged(std::vector<TSpanChange> changes);
    // Frees the properties of the grid's cell (a real column) as the grid frees them; inside a step
    // being recorded, the step keeps them instead, so that its undo gives the cell its format and
    // graphic back (a check box's state is data) and its redo frees them again.
    void FreeCellProps(int col, int row);
    // The grid's cell (a real column) about to be given a format, and another graphic where
    // `graphic`, inside a step being recorded: the step keeps the format and graphic it has, so
    // that undo gives them back and redo the new ones; a cell without properties gets them with
    // the step, and undo takes them away again.
    void KeepCellFormat(int col, int row, bool graphic);
    // Shown rows hidden (from `row` on) or shown again (at `row`): the texts stay in the grid, and
    // the stored rows are shown rows, which follow them.
    void RowsHidden(int row, int count);
    void RowsShown(int row, int count);
    // Around one hide or show of the grid (the rows it hid or showed, by real index, and the level
    // each is hidden at): where the history cannot follow it, the history before it stays as it
    // was and the hide or show becomes an item of it (View), undone with the step before it; as a
    // new change does, it ends the way to the undone steps, and so does one followed that took
    // some of them away. A show tells the merged blocks it cut (rows in the numbering before it):
    // hiding the rows again leaves them cut, so undo puts their cells' spans back after.
    void BeginView();
    void EndView(const std::vector<int>& rows, const std::vector<int>& levels, bool hides,
                 std::vector<TSpanChange> cut = {});
    // Shown rows (from `row` on) of a merged block that rows hidden or shown again reshaped (its
    // cells may read another base cell, a step that moved one of them alone would tear it): what
    // names them can no longer be followed, the rows beside them stay.
    void RowsRebased(int row, int count);

    // From now on this store and `other` keep one history: the steps of both, laid out in the order
    // they were done (and the undone ones in the order they were undone), any step recorded open
    // going on as it was. Every store already sharing either history shares the joined one.
    void ShareHistory(TZvGridUndoRedo& other);
    bool SharesHistoryWith(const TZvGridUndoRedo& other) const { return FHistory == other.FHistory; }

    bool CanUndo() const { return Level() > 0; }
    bool CanRedo() const { return Level() < Count(); }

    // The history's items, those of every store sharing it.
    const TUndoRedoCollection& Items() const;
    int Count() const { return static_cast<int>(Items().size()); }
    // This store's grid, linked by the grid's UndoRedo setter; the store forgets a grid that is
    // destroyed. A grid that leaves the store takes its steps out of the history (with the steps
    // of other grids that need them undone first).
    TBaseGrid* Grid() const { return FGrid; }
    void SetGrid(TBaseGrid* grid);
    int Level() const;
    // The most change items kept (marks do not count); 0 keeps all. A shared history keeps the
    // smallest limit its stores set. Lowering it drops the oldest done sequences at once (undone
    // ones go with the next change).
    int MaxLevel() const { return FMaxLevel; }
    void SetMaxLevel(int v);

    // Fired by the store whose grid the item changed, whichever store's undo or redo runs.
    TZvGridUndoRedoEvent OnUndo;
    TZvGridUndoRedoEvent OnRedo;

protected:
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    struct THistory;
    // This store's steps leave the history, and the store goes on with a history of its own.
    void Leave();
    // A sequence's start or stop mark.
    void AppendMark(bool start);
    // ColumnMoved (`swap` false) and ColumnsSwapped (true).
    void ColumnsChanged(int from, int to, bool swap);
    // Where each of the rows `row` .. `row` + `count` - 1 stands among the hidden rows above the
    // first of them and between them, when they are hidden or shown.
    std::vector<int> GapOf(int row, int count) const;

    std::shared_ptr<THistory> FHistory;
    TBaseGrid* FGrid = nullptr;
    int FMaxLevel = 0;
    // The steps opened through this store and not yet ended: they go with it when it leaves.
    int FStepDepth = 0;
    // Set while RegisterStateChange reports through RegisterChange.
    bool FStateChange = false;
};

// A step of a store opened by BeginStep, ended on leaving the scope that holds it (on every way out);
// null: no step opened.
struct TStepEnd {
    void operator()(TZvGridUndoRedo* store) const { store->EndStep(); }
};
using TOpenStep = std::unique_ptr<TZvGridUndoRedo, TStepEnd>;

// Ends the history of the grid's store on leaving the scope (`Reset`: other grids' steps that
// never needed this grid's stay): for changes of the grid the store cannot follow, columns
// inserted or removed and grouping's header rows, whose stored steps would write into cells that
// now hold other texts. The grid keeps its texts.
class TUndoHistoryEnd {
public:
    explicit TUndoHistoryEnd(TBaseGrid& grid) : FGrid(grid) {}
    ~TUndoHistoryEnd();
    TUndoHistoryEnd(const TUndoHistoryEnd&) = delete;
    TUndoHistoryEnd& operator=(const TUndoHistoryEnd&) = delete;

private:
    TBaseGrid& FGrid;
};

// Records the merge spans of a rectangle of cells (real columns, inclusive) around a change to
// them inside an open step of the grid's undo store: the cells whose place in merged blocks the
// change altered become one item of the step when the record ends.
class TSpanRecord {
public:
    TSpanRecord(TBaseGrid& grid, int col1, int row1, int col2, int row2);
    ~TSpanRecord();
    TSpanRecord(const TSpanRecord&) = delete;
    TSpanRecord& operator=(const TSpanRecord&) = delete;

    static TCellSpan SpanOf(const TBaseGrid& grid, int col, int row);

private:
    TBaseGrid& FGrid;
    TZvGridUndoRedo* FStore = nullptr;
    int FCol1 = 0, FRow1 = 0, FCol2 = -1, FRow2 = -1;
    std::vector<TCellSpan> FBefore;
};

}  // namespace grid
