#pragma once
// The undo/redo store of cell texts: a linked grid reports each accepted change (column, row, old
// text, new text), groups of changes between a sequence start and stop, and the store's owner
// undoes and redoes them one change or one sequence at a time.
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"

namespace grid {

class TBaseGrid;

// What a stored item did: a cell's text changed, or the grid's rows or merged blocks changed
// inside a step.
enum class TUndoKind { Change, RowsInserted, RowsRemoved, RowMoved, Spans };

// A cell's place in merged blocks: a base cell (or one a block covers) and its spans (-1: none).
struct TCellSpan {
    bool Base = true;
    int X = -1, Y = -1;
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
    // Rows inserted or removed at Row (Count of them), or Count rows moved from Row to ToRow; Texts
    // holds each row's texts by real column: what a removal took, what an insertion brought.
    TUndoKind Kind = TUndoKind::Change;
    int Count = 0;
    int ToRow = -1;
    std::vector<QStringList> Texts;
    // The cells whose place in merged blocks changed (Spans): undo puts each back as it was
    // before, redo as it was after.
    std::vector<TSpanChange> Spans;
    // Rows inserted or removed: how many hidden rows lay just above the first of them, so that the
    // rows come back on the same side of the hidden rows beside them.
    int HiddenAbove = 0;
    // A step's start mark: the step of a move in another grid's store that this one pairs with
    // (0: none). Each undoes on its own, but when one is dropped from its store the other goes too.
    int Link = 0;
    // A step's start mark: the step took the moved texts out of this grid (the move's source).
    bool MoveSource = false;
    // A step's start mark: the move's drop went from its store while undone, so the texts this
    // step took out are in no grid. When its grid is next at rest (GiveBackDue) the step gives them
    // back if it can; if it cannot, its undo still does, and a history that drops it done writes
    // them into new rows first.
    bool GiveBack = false;
    bool GiveBackDue = false;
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

    virtual void RegisterChange(int col, int row, const QString& oldValue, const QString& newValue);
    virtual void StartSequence();
    virtual void StopSequence();

    void Undo();
    void Redo();
    void Reset();
    // One step of the user (a drag, a paste) made of several changes, of texts and of rows: the
    // steps nest, sequences started inside add no marks of their own, and a step that recorded
    // nothing leaves nothing (not even its marks) behind.
    void BeginStep();
    void EndStep();
    // Whether the grid's row insertions and removals are now part of the step being recorded (a
    // step or a sequence is open): they are then stored with their texts and undone with it;
    // otherwise the stored history follows them where it can, and ends where it cannot.
    bool RecordsRows() const { return !FApplying && (FStepDepth > 0 || FSequenceOpen); }
    // Undoing or redoing: the grid's row changes are the store's own.
    bool Applying() const { return FApplying; }

    // The grid reports its own row insertions, removals and moves here. Inserted before `row`:
    // recorded (with the texts the rows came with), or followed: the stored rows at `row` and below
    // move down by `count`.
    void RowsInserted(int row, int count, std::vector<QStringList> texts = {});
    // Removed from `row` on: recorded with the rows' texts, or followed: a lone change of those rows
    // goes with them, and the rows below move up by `count`.
    void RowsRemoved(int row, int count, std::vector<QStringList> texts = {});
    // Rows `from` .. `from` + `count` - 1 moved so that they start at row `to`, the rows between
    // shifting by `count`.
    void RowMoved(int from, int to, int count = 1);
    // Cells joined into or taken out of merged blocks: part of the step being recorded (texts
    // written under a block land on its base cell, so undo must take the block away first and
    // redo put it back after them); outside a step they are not undone.
    void SpansChanged(std::vector<TSpanChange> changes);
    // Shown rows hidden (from `row` on) or shown again (at `row`): the texts stay in the grid, so
    // these are never recorded, but the stored rows are shown rows and follow them.
    void RowsHidden(int row, int count);
    void RowsShown(int row, int count);
    // The two steps of a move between two grids (each store's open step) undo as a pair: dropping
    // one from its store (a row change it cannot follow, MaxLevel, Reset, the store destroyed, a
    // new change over an undone step) drops the other, so one grid's undo never removes rows whose
    // other copy went. Where the only copy of the moved texts would go with the dropped step, the
    // other step first puts them back into its grid: an undone drop going gives the source its
    // texts back, a done source step going redoes the drop. A done drop whose source step goes
    // undone stays, its undo taking out the copy.
    static void PairOpenSteps(TZvGridUndoRedo* target, TZvGridUndoRedo* source);
    // The grid tells the store where one of its row operations begins and ends: while one is under
    // way the store changes nothing of the grid's own.
    void BeginRowChange() { ++FRowChanges; }
    void EndRowChange();
    // Linked to a grid, with no step, sequence, row operation, undo or redo of its own under way:
    // only then may the store change its grid on its own (giving a move's texts back).
    bool AtRest() const {
        return FGrid && FStepDepth == 0 && !FSequenceOpen && FRowChanges == 0 && !FApplying;
    }
    bool CanUndo() const { return FLevel > 0; }
    bool CanRedo() const { return FLevel < Count(); }

    const TUndoRedoCollection& Items() const { return FItems; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TBaseGrid* Grid() const { return FGrid; }
    // Linked by the grid's UndoRedo setter; the store forgets a grid that is destroyed.
    void SetGrid(TBaseGrid* grid);
    int Level() const { return FLevel; }
    // The most change items kept (marks do not count); 0 keeps all. Lowering it drops the oldest
    // done sequences at once (undone ones go with the next change).
    int MaxLevel() const { return FMaxLevel; }
    void SetMaxLevel(int v);

    TZvGridUndoRedoEvent OnUndo;
    TZvGridUndoRedoEvent OnRedo;

protected:
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void Append(TUndoRedoItem item);
    void AppendRows(TUndoKind kind, int row, int count, std::vector<QStringList> texts);
    void TrimToMaxLevel();
    int ChangeCount() const;
    void UndoItem(const TUndoRedoItem& item);
    void RedoItem(const TUndoRedoItem& item);
    void MoveToCell(const TUndoRedoItem& item);
    // Undoes (or redoes) the other half of the move `link` pairs when it is the next step there.
    void FollowPair(int link, bool undo);
    // While set, undo and redo change only their own grid: the store itself is taking steps back
    // and forth (giving texts back, redoing before a drop) or already following a pair.
    static inline bool FAlone = false;
    // Inserts rows (with their texts) or removes them for an undo or a redo.
    void InsertRowsBack(int row, int count, int hiddenAbove, const std::vector<QStringList>& texts);
    void RemoveRowsAgain(int row, int count);
    // A change of the grid's rows that is not part of any step: insertion, removal or move.
    struct TRowShift {
        enum TKind { Insert, Remove, Move } Kind;
        int At;
        int Count;  // Insert, Remove, Move
        int To;     // Move
        int Map(int row) const;
    };
    // Makes the stored history follow a row change that is not recorded: every item names rows of
    // its own time, so the change is carried back past the done items and forward past the undone
    // ones, each item taking it in its own numbering.
    void Follow(TRowShift shift);
    // Carries `shift`, made where item `from` ends (back) or begins, back over the done steps from
    // there or forward over the undone ones. Where a step cannot take it (the change falls inside
    // rows it inserted, removes or moved over, takes the row of one of several changes of the
    // step, or is itself a move that meets a row step) the history ends there: that step goes, as its rows
    // are no longer the ones it names, and so does the history beyond it; the grid keeps its texts. Dropped
    // items are marked in `drop`.
    void Carry(TRowShift shift, int from, bool back, std::vector<bool>& drop);
    // Marks the step first .. last dropped, with every item before it when it is done and every
    // item after it when it is undone.
    void DropStep(int first, int last, bool done, std::vector<bool>& drop);
    void DropMarked(const std::vector<bool>& drop);
    // Carries `shift` past a row step whose rows exist in the shift's numbering (`block`) or are
    // absent there, at `item.Row`; false where the two cannot be exchanged.
    static bool ShiftPast(TRowShift& shift, TUndoRedoItem& item, bool block);
    // The first and last index of the step holding item `i` (the item alone outside a sequence).
    int StepFirst(int i) const;
    int StepLast(int i) const;

    // Erases the items `drop` names by index, then every sequence left without a change, keeping
    // Level on the same step; the paired steps of the steps that lost items are dropped from their
    // stores.
    void EraseItems(const std::function<bool(int)>& drop);
    // The links of the paired steps that hold an item `drop` names, each with whether the step is
    // done.
    using TLinks = std::vector<std::pair<int, bool>>;
    TLinks LinksTouched(const std::function<bool(int)>& drop) const;
    static void DropPairedSteps(const TLinks& links, const TZvGridUndoRedo* from);
    // Drops this store's step paired by `link` (`pairDone`: the step it paired with was done).
    void DropPairedStep(int link, bool pairDone);
    // The start of this store's step paired by `link`, its link cleared (-1: none).
    int UnlinkStep(int link);
    // The undone steps a new change is about to throw away: a move's drop among them leaves its
    // texts only in the source's done step, which is marked to give them back; an undone half of a
    // move whose other half is undone as well takes that other half with it.
    void GiveUpUndone();
    void MarkGiveBack(int first);
    // Every store at rest gives back what its newly marked steps hold, and writes the texts of
    // marked steps that went, until none is left; the others when they come to rest.
    static void SettleAll();
    bool Settle();
    // Takes a done step marked to give back its texts out of the history as if it had never been
    // done: the steps after it are undone, it is undone, they are carried into the numbering
    // without it and the done ones redone. False, with nothing changed, where a step after it
    // changed a cell it emptied or cannot take the rows it gives back.
    bool GiveBackStep(int first);
    // Whether an item after item `k` outside the step ending at `last` changes the cell (`col`,
    // `row`) named in item k's numbering.
    bool TouchedLater(int k, int col, int row, int last) const;
    // The texts of marked done steps that the history drops without undoing them: kept to be
    // written into new rows at the grid's end when it is at rest.
    void KeepTextsOfDropped(const std::function<bool(int)>& drop);
    void WriteKeptTexts();
    static std::vector<TZvGridUndoRedo*>& Stores();

    TUndoRedoCollection FItems;
    int FStepDepth = 0;
    bool FStepOpened = false;             // the open step has its start mark
    bool FSequenceOpen = false;           // a sequence was started and not yet stopped
    bool FApplying = false;               // undoing or redoing: the grid's row reports are the store's own
    int FPendingLink = 0;                 // the open step's pair, for its start mark still to come
    bool FPendingSource = false;          // the open step is a move's source
    int FRowChanges = 0;                  // the grid's row operations under way
    bool FMayGiveBack = false;            // a step may be marked to give back its texts
    std::vector<QStringList> FKeptTexts;  // texts of dropped marked steps, by real column
    TBaseGrid* FGrid = nullptr;
    int FLevel = 0;
    int FMaxLevel = 0;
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
