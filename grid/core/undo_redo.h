#pragma once
// The undo/redo store of cell texts: a linked grid reports each accepted change (column, row, old
// text, new text), groups of changes between a sequence start and stop, and the store's owner
// undoes and redoes them one change or one sequence at a time.
#include <QString>
#include <functional>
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
    // Rows inserted or removed at Row (Count of them), or one row moved from Row to ToRow; Texts
    // holds each row's texts by real column: what a removal took, what an insertion brought.
    TUndoKind Kind = TUndoKind::Change;
    int Count = 0;
    int ToRow = -1;
    std::vector<QStringList> Texts;
    // The cells whose place in merged blocks changed (Spans): undo puts each back as it was
    // before, redo as it was after.
    std::vector<TSpanChange> Spans;
    bool IsMark() const { return SequenceStart || SequenceStop; }
    bool IsRows() const { return Kind != TUndoKind::Change; }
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
    // otherwise the stored changes follow their rows.
    bool RecordsRows() const { return !FApplying && (FStepDepth > 0 || FSequenceOpen); }

    // The grid reports its own row insertions, removals and moves here. Inserted before `row`:
    // recorded (with the texts the rows came with), or the changes of that row and below move down
    // by `count`.
    void RowsInserted(int row, int count, std::vector<QStringList> texts = {});
    // Removed from `row` on: recorded with the rows' texts, or the changes of those rows go with
    // them (a sequence left empty too) and those below move up by `count`.
    void RowsRemoved(int row, int count, std::vector<QStringList> texts = {});
    // One row moved from `from` to `to`, the rows between shifting by one.
    void RowMoved(int from, int to);
    // Cells joined into or taken out of merged blocks: part of the step being recorded (texts
    // written under a block land on its base cell, so undo must take the block away first and
    // redo put it back after them); outside a step they are not undone.
    void SpansChanged(std::vector<TSpanChange> changes);
    bool CanUndo() const { return FLevel > 0; }
    bool CanRedo() const { return FLevel < Count(); }

    const TUndoRedoCollection& Items() const { return FItems; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TBaseGrid* Grid() const { return FGrid; }
    // Linked by the grid's UndoRedo setter; the store forgets a grid that is destroyed.
    void SetGrid(TBaseGrid* grid);
    int Level() const { return FLevel; }
    // The most change items kept (marks do not count); 0 keeps all. Lowering it drops the oldest
    // sequences at once.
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
    // Inserts rows (with their texts) or removes them for an undo or a redo.
    void InsertRowsBack(int row, int count, const std::vector<QStringList>& texts);
    void RemoveRowsAgain(int row, int count);
    // Where a stored row goes when the grid's rows change outside any step (-1: it went).
    void FollowRows(const std::function<int(int)>& newRow);

    // Erases the items `drop` names, then every sequence left without a change, keeping Level on
    // the same step.
    void EraseItems(const std::function<bool(const TUndoRedoItem&)>& drop);

    TUndoRedoCollection FItems;
    int FStepDepth = 0;
    bool FStepOpened = false;    // the open step has its start mark
    bool FSequenceOpen = false;  // a sequence was started and not yet stopped
    bool FApplying = false;      // undoing or redoing: the grid's row reports are the store's own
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
