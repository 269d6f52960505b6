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

// One stored change, or a sequence mark (column and row -1, both texts empty).
struct TUndoRedoItem {
    int Row = -1;
    int Col = -1;       // real column
    QString Value;      // the text after the change (written back by Redo)
    QString OrigValue;  // the text before the change (written back by Undo)
    bool SequenceStart = false;
    bool SequenceStop = false;
    bool IsMark() const { return SequenceStart || SequenceStop; }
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
    // The store names cells by row; when the grid inserts or removes rows, its changes follow their
    // rows. Inserted before `row`: the changes of that row and below move down by `count`.
    void RowsInserted(int row, int count);
    // Removed from `row` on: the changes of those rows go with them (a sequence left empty too),
    // and those below move up by `count`.
    void RowsRemoved(int row, int count);
    // Changes and marks appended since the store was made; a caller compares two readings to learn
    // whether something recorded a step in between.
    unsigned Appended() const { return FAppended; }
    // Forgets the steps from item `index` on (undone ones included).
    void DiscardFrom(int index);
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
    void TrimToMaxLevel();
    int ChangeCount() const;
    void UndoItem(const TUndoRedoItem& item);
    void RedoItem(const TUndoRedoItem& item);

    // Erases the items `drop` names, then every sequence left without a change, keeping Level on
    // the same step.
    void EraseItems(const std::function<bool(const TUndoRedoItem&)>& drop);

    TUndoRedoCollection FItems;
    unsigned FAppended = 0;
    TBaseGrid* FGrid = nullptr;
    int FLevel = 0;
    int FMaxLevel = 0;
};

}  // namespace grid
