#include "grid/core/undo_redo.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/base_grid.h"
#include "grid/core/string_grid.h"

namespace grid {
namespace {

// A 6 × 6 grid linked to a store; texts are written as the editing code does: register, then write.
struct UndoFixture : ::testing::Test {
    UndoFixture()
        : Grid(std::make_unique<TBaseGrid>(nullptr)), Store(std::make_unique<TZvGridUndoRedo>(nullptr)) {
        Grid->SetColCount(6);
        Grid->SetRowCount(6);
        Grid->SetUndoRedo(Store.get());
    }
    void Edit(int col, int row, const QString& text) {
        Store->RegisterChange(col, row, Grid->GetCellEx(col, row), text);
        Grid->SetCellEx(col, row, text);
    }
    QString At(int col, int row) const { return Grid->GetCellEx(col, row); }
    std::unique_ptr<TBaseGrid> Grid;
    std::unique_ptr<TZvGridUndoRedo> Store;
};

TEST_F(UndoFixture, SingleChangesUndoAndRedoInOrderAndMoveTheCurrentCell) {
    Grid->SetCellEx(1, 1, "a0");
    Grid->SetCellEx(2, 3, "b0");
    Edit(1, 1, "a1");
    Edit(2, 3, "b1");
    Store->Undo();
    EXPECT_EQ(At(2, 3), "b0");
    EXPECT_EQ(At(1, 1), "a1");
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 3);
    Store->Undo();
    EXPECT_EQ(At(1, 1), "a0");
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_FALSE(Store->CanUndo());
    EXPECT_TRUE(Store->CanRedo());
    Store->Redo();
    EXPECT_EQ(At(1, 1), "a1");
    EXPECT_EQ(At(2, 3), "b0");
    EXPECT_EQ(Store->Level(), 1);
}

TEST_F(UndoFixture, ASequenceUndoesAndRedoesAsOneStep) {
    Edit(0, 0, "before");
    Store->StartSequence();
    Edit(1, 1, "x");
    Edit(2, 2, "y");
    Edit(3, 3, "z");
    Store->StopSequence();
    const int count = Store->Count();
    ASSERT_EQ(count, 6);

    std::vector<std::pair<int, int>> undone;
    Store->OnUndo = [&](ui::TComponent*, TBaseGrid*, int col, int row, const QString&, const QString&) {
        undone.emplace_back(col, row);
    };
    Store->Undo();
    EXPECT_EQ(undone, (std::vector<std::pair<int, int>>{{3, 3}, {2, 2}, {1, 1}}));  // newest first
    EXPECT_EQ(At(1, 1), "");
    EXPECT_EQ(At(2, 2), "");
    EXPECT_EQ(At(3, 3), "");
    EXPECT_EQ(At(0, 0), "before");
    EXPECT_EQ(Store->Level(), 1);
    Store->Undo();
    EXPECT_EQ(Store->Level(), 0);
    Store->Redo();
    Store->Redo();
    EXPECT_EQ(At(1, 1), "x");
    EXPECT_EQ(At(2, 2), "y");
    EXPECT_EQ(At(3, 3), "z");
    EXPECT_EQ(Store->Level(), count);
}

TEST_F(UndoFixture, EventsReportTheCurrentTextAndTheTextAboutToBeWritten) {
    Edit(4, 1, "new");
    Grid->SetCellEx(4, 1, "changed meanwhile");
    QStringList seen;
    auto record = [&](ui::TComponent* sender, TBaseGrid* grid, int col, int row, const QString& orig,
                      const QString& next) {
        EXPECT_EQ(sender, Store.get());
        EXPECT_EQ(grid, Grid.get());
        seen << QStringLiteral("%1,%2:%3>%4").arg(col).arg(row).arg(orig, next);
    };
    Store->OnUndo = record;
    Store->OnRedo = record;
    Store->Undo();
    Store->Redo();
    EXPECT_EQ(seen, (QStringList{"4,1:changed meanwhile>", "4,1:>new"}));
}

// Undo and redo from every state of a store: the level stays within 0 … Count and nothing is
// written outside the grid (marks are never written back).
TEST_F(UndoFixture, LevelNeverLeavesTheStoreAndMarksAreNeverWritten) {
    struct Case {
        const char* name;
        std::function<void(TZvGridUndoRedo&)> fill;
        int undoLevel;  // level after one Undo from the end
    };
    const std::vector<Case> cases = {
        {"stop mark without start",
         [](TZvGridUndoRedo& s) {
             s.RegisterChange(1, 1, "", "a");
             s.StopSequence();
         },
         0},
        {"lone start mark at the end",
         [](TZvGridUndoRedo& s) {
             s.RegisterChange(1, 1, "", "a");
             s.StartSequence();
         },
         1},
        {"open sequence",
         [](TZvGridUndoRedo& s) {
             s.StartSequence();
             s.RegisterChange(2, 2, "", "b");
         },
         1},
        {"empty sequence",
         [](TZvGridUndoRedo& s) {
             s.StartSequence();
             s.StopSequence();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store->Reset();
        c.fill(*Store);
        Store->Undo();
        EXPECT_EQ(Store->Level(), c.undoLevel);
        for (int i = 0; i < 4; ++i) Store->Undo();
        EXPECT_EQ(Store->Level(), 0);
        EXPECT_FALSE(Store->CanUndo());
        for (int i = 0; i < 6; ++i) Store->Redo();
        EXPECT_EQ(Store->Level(), Store->Count());
        EXPECT_FALSE(Store->CanRedo());
    }
}

TEST_F(UndoFixture, AnOpenSequenceAtTheEndIsRedoneWhole) {
    Store->StartSequence();
    Edit(1, 1, "p");
    Edit(1, 2, "q");
    Store->Undo();  // an open sequence undoes change by change
    Store->Undo();
    EXPECT_EQ(At(1, 1), "");
    EXPECT_EQ(At(1, 2), "");
    Store->Undo();  // past the start mark
    EXPECT_EQ(Store->Level(), 0);
    Store->Redo();
    EXPECT_EQ(At(1, 1), "p");
    EXPECT_EQ(At(1, 2), "q");
    EXPECT_EQ(Store->Level(), Store->Count());
}

TEST_F(UndoFixture, MaxLevelDropsTheOldestWholeSteps) {
    struct Case {
        const char* name;
        std::function<void(UndoFixture&)> fill;
        int maxLevel;
        std::vector<std::string> kept;  // "S", "E" marks, else the new value
    };
    // The values are copied: an initializer list's array lives only as long as the call.
    auto edits = [](std::initializer_list<const char*> list) {
        return [values = std::vector<const char*>(list)](UndoFixture& f) {
            int row = 0;
            for (const char* v : values) f.Edit(1, row++, v);
        };
    };
    const std::vector<Case> cases = {
        {"a third change drops the first", edits({"a", "b", "c"}), 2, {"b", "c"}},
        {"no limit", edits({"a", "b", "c"}), 0, {"a", "b", "c"}},
        {"a sequence goes whole",
         [](UndoFixture& f) {
             f.Store->StartSequence();
             f.Edit(1, 0, "a");
             f.Edit(1, 1, "b");
             f.Store->StopSequence();
             f.Edit(2, 0, "c");
             f.Edit(2, 1, "d");
         },
         2,
         {"c", "d"}},
        {"the newest sequence is never cut",
         [](UndoFixture& f) {
             f.Edit(2, 0, "c");
             f.Store->StartSequence();
             f.Edit(1, 0, "a");
             f.Edit(1, 1, "b");
             f.Edit(1, 2, "e");
             f.Store->StopSequence();
         },
         2,
         {"S", "a", "b", "e", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store->Reset();
        Store->SetMaxLevel(c.maxLevel);
        c.fill(*this);
        std::vector<std::string> kept;
        for (const TUndoRedoItem& item : Store->Items())
            kept.push_back(item.SequenceStart ? "S" : item.SequenceStop ? "E" : item.Value.toStdString());
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(Store->Level(), Store->Count());
        // Everything kept undoes back to level 0 without running past a start mark.
        while (Store->CanUndo()) Store->Undo();
        EXPECT_EQ(Store->Level(), 0);
    }
}

TEST_F(UndoFixture, LoweringMaxLevelDropsOldSteps) {
    Edit(1, 0, "a");
    Edit(1, 1, "b");
    Edit(1, 2, "c");
    Store->SetMaxLevel(1);
    ASSERT_EQ(Store->Count(), 1);
    EXPECT_EQ(Store->Items()[0].Value, "c");
    EXPECT_EQ(Store->Level(), 1);
}

// Lowering MaxLevel drops only done steps: an undone oldest step stays (the undone steps after it
// name rows as it leaves them), so redo and undo still write every text where it belongs.
TEST_F(UndoFixture, LoweringMaxLevelKeepsUndoneSteps) {
    for (int r = 0; r < 6; ++r) Grid->SetCellEx(1, r, QStringLiteral("r%1").arg(r));
    const auto column = [&] {
        QStringList out;
        for (int r = 0; r < Grid->RowCount(); ++r) out << At(1, r);
        return out.join(' ');
    };
    Store->BeginStep();
    Store->RowsInserted(2, 1);
    Grid->UndoInsertRows(2, 1, 0);
    Store->EndStep();
    Edit(1, 4, "x");  // "r3", below the inserted row
    Store->Undo();
    Store->Undo();
    ASSERT_EQ(column(), "r0 r1 r2 r3 r4 r5");
    Store->SetMaxLevel(1);
    Store->Redo();
    Store->Redo();
    EXPECT_EQ(column(), "r0 r1  r2 x r4 r5");
    Store->Undo();
    Store->Undo();
    EXPECT_EQ(column(), "r0 r1 r2 r3 r4 r5");
}

// A new change after an undo drops the undone items, so a later undo-all / redo-all never writes
// texts of the abandoned history.
TEST_F(UndoFixture, ANewChangeDropsTheUndoneItems) {
    Edit(1, 1, "a");
    Edit(1, 2, "b");
    Store->Undo();
    Edit(1, 3, "c");
    EXPECT_EQ(Store->Count(), 2);
    EXPECT_EQ(Store->Level(), 2);
    while (Store->CanUndo()) Store->Undo();
    while (Store->CanRedo()) Store->Redo();
    EXPECT_EQ(At(1, 1), "a");
    EXPECT_EQ(At(1, 2), "");
    EXPECT_EQ(At(1, 3), "c");
}

// Rows the grid inserts or removes move the stored changes with their rows; the changes of removed
// rows go, and a sequence left without a change goes with them, Level staying on the same step.
TEST_F(UndoFixture, StoredChangesFollowInsertedAndRemovedRows) {
    Grid->SetRowCount(9);
    Edit(1, 1, "a");  // above the rows inserted and removed
    Store->StartSequence();
    Edit(1, 3, "b");  // removed below
    Store->StopSequence();
    Store->StartSequence();
    Edit(1, 4, "c");
    Edit(2, 6, "d");
    Store->StopSequence();
    Store->Undo();  // the last sequence undone: Level after the second step
    ASSERT_EQ(Store->Level(), 4);

    // The grid inserted two rows at row 2, then removed row 5 ("b"'s row since the insert).
    Store->RowsInserted(2, 2);
    Store->RowsRemoved(5, 1);
    std::vector<std::string> items;
    for (const TUndoRedoItem& item : Store->Items())
        items.push_back(item.SequenceStart ? "("
                        : item.SequenceStop
                            ? ")"
                            : QStringLiteral("%1:%2").arg(item.Col).arg(item.Row).toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"1:1", "(", "1:5", "2:7", ")"}));
    EXPECT_EQ(Store->Level(), 1) << "still after the first step";
    Store->Redo();
    EXPECT_EQ(At(1, 5), "c") << "redone where its row went";
    EXPECT_EQ(At(2, 7), "d");
    Store->Undo();
    Store->Undo();
    EXPECT_EQ(At(1, 1), "");
    EXPECT_FALSE(Store->CanUndo());
}

// Rows inserted and removed inside a step are part of it, with their texts: one undo takes the
// inserted rows out and puts the removed ones back where they were; redo does both again. Steps
// nest, sequences started inside a step add no marks, and a step that recorded nothing leaves
// nothing behind (not even the undone history it would have cut).
TEST_F(UndoFixture, RowsInsertedAndRemovedInsideAStepUndoAndRedoWithTheirTexts) {
    Grid->SetRowCount(5);
    for (int r = 0; r < 5; ++r) Grid->SetCellEx(1, r, QStringLiteral("r%1").arg(r));
    const auto column = [&] {
        QStringList out;
        for (int r = 0; r < Grid->RowCount(); ++r) out << At(1, r);
        return out.join(' ');
    };
    Edit(2, 0, "x");
    Store->Undo();
    Store->BeginStep();
    Store->EndStep();
    EXPECT_TRUE(Store->CanRedo()) << "an empty step cuts no history";

    Store->BeginStep();
    Store->StartSequence();  // absorbed: the step's own marks enclose it
    Store->RowsRemoved(1, 2, {{"", "r1"}, {"", "r2"}});
    Grid->UndoRemoveRows(1, 2);
    Store->StopSequence();
    Store->BeginStep();
    Store->RowsInserted(2, 1);
    Grid->UndoInsertRows(2, 1, 0);
    Edit(1, 2, "new");
    Store->EndStep();
    Store->EndStep();
    ASSERT_EQ(column(), "r0 r3 new r4");
    ASSERT_EQ(Store->Count(), 5) << "start, removal, insertion, change, stop";
    Store->Undo();
    EXPECT_EQ(column(), "r0 r1 r2 r3 r4");
    EXPECT_FALSE(Store->CanUndo());
    Store->Redo();
    EXPECT_EQ(column(), "r0 r3 new r4");
}

TEST(UndoRedoLink, NothingHappensWithoutAGridAndTheLinkFollowsDestruction) {
    TZvGridUndoRedo store(nullptr);
    store.RegisterChange(1, 1, "", "a");
    store.Undo();  // no grid: nothing
    EXPECT_EQ(store.Level(), 1);
    {
        TBaseGrid grid(nullptr);
        grid.SetColCount(3);
        grid.SetRowCount(3);
        grid.SetUndoRedo(&store);
        EXPECT_EQ(store.Grid(), &grid);
    }
    EXPECT_EQ(store.Grid(), nullptr);
    TBaseGrid grid(nullptr);
    {
        TZvGridUndoRedo other(nullptr);
        grid.SetUndoRedo(&other);
        EXPECT_EQ(other.Grid(), &grid);
    }
    EXPECT_EQ(grid.UndoRedo(), nullptr);
}

// The grid's row operations tell its store where they begin and end: while one is under way the
// store is not at rest, so it changes none of the grid's rows of its own accord.
TEST(UndoRedoLink, AStoreIsNotAtRestWhileItsGridMovesRows) {
    ZOzeVuzuroVize g(nullptr);
    g.SetRowCount(5);
    TZvGridUndoRedo store(nullptr);
    g.SetUndoRedo(&store);
    std::vector<bool> atRest;
    g.OnRowMoved = [&](ui::TControl*, int, int) { atRest.push_back(store.AtRest()); };
    EXPECT_TRUE(store.AtRest());
    g.MoveRow(1, 3);
    EXPECT_EQ(atRest, std::vector<bool>{false});
    EXPECT_TRUE(store.AtRest());
    g.SetUndoRedo(nullptr);
    EXPECT_FALSE(store.AtRest());
}

// A step that moved rows, then rows inserted or removed by code: where they lie wholly above or
// below the rows the move passed over, the history follows them and undo gives the rows back in
// their first order; inside them the move would no longer be the same, and the history ends there.
TEST(UndoRowMoves, RowChangesOutsideTheMovedRowsKeepTheMoveStep) {
    struct TCase {
        const char* Name;
        bool Insert;
        int Row, Count;
        const char* Undone;  // the column after undoing everything
    };
    const TCase cases[] = {
        {"insert above", true, 1, 1, "r0  r1 r2 r3 r4 r5 r6 r7"},
        {"insert below", true, 7, 2, "r0 r1 r2 r3 r4 r5 r6   r7"},
        {"remove above", false, 0, 2, "r2 r3 r4 r5 r6 r7"},
        {"remove below", false, 6, 1, "r0 r1 r2 r3 r4 r5 r7"},
        {"insert inside", true, 4, 1, "r0 r1 r4 r5  r2 r3 r6 r7"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBaseGrid g(nullptr);
        TZvGridUndoRedo store(nullptr);
        g.SetColCount(1);
        g.SetRowCount(8);
        for (int r = 0; r < 8; ++r) g.SetCellEx(0, r, QStringLiteral("r%1").arg(r));
        g.SetUndoRedo(&store);
        store.BeginStep();
        store.RowMoved(2, 4, 2);  // rows 2 and 3 moved down past rows 4 and 5
        g.UndoMoveRows(2, 4, 2);
        store.EndStep();
        if (c.Insert) {
            store.RowsInserted(c.Row, c.Count);
            g.UndoInsertRows(c.Row, c.Count, 0);
        } else {
            store.RowsRemoved(c.Row, c.Count);
            g.UndoRemoveRows(c.Row, c.Count);
        }
        while (store.CanUndo()) store.Undo();
        QStringList column;
        for (int r = 0; r < g.RowCount(); ++r) column << g.GetCellEx(0, r);
        EXPECT_EQ(column.join(' ').toStdString(), c.Undone);
        g.SetUndoRedo(nullptr);
    }
}

// Rows 3 of a source grid moved to row 2 of a target grid: each store holds its half of the move,
// the two steps paired.
struct PairedMove {
    PairedMove() {
        for (int i = 0; i < 2; ++i) {
            Grids[i] = std::make_unique<TBaseGrid>(nullptr);
            Stores[i] = std::make_unique<TZvGridUndoRedo>(nullptr);
            Grids[i]->SetColCount(2);
            Grids[i]->SetRowCount(6);
            for (int r = 0; r < 6; ++r)
                Grids[i]->SetCellEx(1, r, QStringLiteral("%1%2").arg(i == 0 ? 's' : 't').arg(r));
            Grids[i]->SetUndoRedo(Stores[i].get());
        }
        TZvGridUndoRedo& source = *Stores[0];
        TZvGridUndoRedo& target = *Stores[1];
        source.BeginStep();
        target.BeginStep();
        TZvGridUndoRedo::PairOpenSteps(&target, &source);
        Grids[1]->UndoInsertRows(2, 1, 0);
        Grids[1]->SetCellEx(1, 2, "s3");
        target.RowsInserted(2, 1, {{"", "s3"}});
        target.EndStep();
        source.RowsRemoved(3, 1, {{"", "s3"}});
        Grids[0]->UndoRemoveRows(3, 1);
        source.EndStep();
    }
    // A step of the source after the move, in a column Column does not show: the move's source
    // step is then no longer the newest, so the target's undo leaves it done.
    void LaterSourceEdit() {
        Stores[0]->RegisterChange(0, 0, "", "later");
        Grids[0]->SetCellEx(0, 0, "later");
    }
    QString Column(int i) const {
        QStringList texts;
        for (int r = 0; r < Grids[i]->RowCount(); ++r) texts << Grids[i]->GetCellEx(1, r);
        return texts.join(' ');
    }
    std::unique_ptr<TBaseGrid> Grids[2];
    std::unique_ptr<TZvGridUndoRedo> Stores[2];
};
struct PairedMoveFixture : ::testing::Test, PairedMove {};

// A row change inside the rows a step inserted ends that store's history, and the paired step of
// the other store goes with it: undoing the source can then not bring back a row the target keeps.
TEST_F(PairedMoveFixture, ARowChangeOneStoreCannotFollowDropsBothSteps) {
    Stores[1]->RowsRemoved(2, 1);  // by code, outside a step: the moved row
    Grids[1]->UndoRemoveRows(2, 1);
    EXPECT_EQ(Stores[1]->Count(), 0);
    EXPECT_EQ(Stores[0]->Count(), 0);
    Stores[0]->Undo();
    EXPECT_EQ(Column(0), "s0 s1 s2 s4 s5");
}

// One undo in either grid undoes the whole move, and one redo in either redoes it.
TEST_F(PairedMoveFixture, AnUndoOrRedoInEitherGridTakesTheWholeMove) {
    const QString moved[2] = {Column(0), Column(1)};
    for (const int first : {0, 1}) {
        SCOPED_TRACE(first == 0 ? "source first" : "target first");
        Stores[first]->Undo();
        EXPECT_EQ(Column(0), "s0 s1 s2 s3 s4 s5");
        EXPECT_EQ(Column(1), "t0 t1 t2 t3 t4 t5");
        Stores[first]->Undo();  // nothing more to undo in either
        EXPECT_EQ(Column(0), "s0 s1 s2 s3 s4 s5");
        Stores[1 - first]->Redo();
        EXPECT_EQ(Column(0), moved[0]);
        EXPECT_EQ(Column(1), moved[1]);
    }
}

// The target's half undone while the source has a later step, the moved row lives only in the
// target's redo: when the source's step goes, the target's is redone first, so the row is in the
// target, not lost.
TEST_F(PairedMoveFixture, ADroppedStepRedoesItsUndonePair) {
    LaterSourceEdit();
    Stores[1]->Undo();
    ASSERT_EQ(Column(1), "t0 t1 t2 t3 t4 t5");
    ASSERT_EQ(Column(0), "s0 s1 s2 s4 s5");
    // Rows 2 and 3 of the source removed by code: the row the move took lay between them.
    Stores[0]->RowsRemoved(2, 2);
    Grids[0]->UndoRemoveRows(2, 2);
    EXPECT_EQ(Stores[1]->Count(), 0);
    EXPECT_EQ(Column(1), "t0 t1 s3 t2 t3 t4 t5");
    while (Stores[0]->CanUndo()) Stores[0]->Undo();
    EXPECT_EQ(Column(0), "s0 s1 s5");
}

// A row change both stores can follow keeps the pair: undoing both halves gives both grids back.
TEST_F(PairedMoveFixture, ARowChangeBothCanFollowKeepsThePair) {
    Stores[0]->RowsRemoved(3, 1);  // the row below the moved one, "s4"
    Grids[0]->UndoRemoveRows(3, 1);
    Stores[1]->RowsInserted(0, 1);
    Grids[1]->UndoInsertRows(0, 1, 0);
    Stores[1]->Undo();
    Stores[0]->Undo();
    EXPECT_EQ(Column(0), "s0 s1 s2 s3 s5");
    EXPECT_EQ(Column(1), " t0 t1 t2 t3 t4 t5");
}

// The target's half undone while the source has a later step, the moved row is in neither grid:
// whatever then throws the target's half away (a new change, a reset, the store destroyed) gives
// the row back to the source, whose history goes on without the move.
TEST_F(PairedMoveFixture, AnUndoneDropThrownAwayGivesTheSourceItsRowBack) {
    const std::pair<const char*, std::function<void(PairedMove&)>> ways[] = {
        {"a new change", [](PairedMove& f) { f.Stores[1]->RegisterChange(1, 0, "t0", "x"); }},
        {"a reset", [](PairedMove& f) { f.Stores[1]->Reset(); }},
        {"the store destroyed", [](PairedMove& f) { f.Stores[1].reset(); }},
    };
    for (const auto& [name, away] : ways) {
        SCOPED_TRACE(name);
        PairedMove f;
        f.LaterSourceEdit();
        f.Stores[1]->Undo();
        ASSERT_EQ(f.Column(0), "s0 s1 s2 s4 s5");
        away(f);
        EXPECT_EQ(f.Column(0), "s0 s1 s2 s3 s4 s5");
        // Nothing of the move is left to undo or redo in the source: only the later edit.
        while (f.Stores[0]->CanUndo()) f.Stores[0]->Undo();
        EXPECT_EQ(f.Grids[0]->GetCellEx(0, 0), "");
        while (f.Stores[0]->CanRedo()) f.Stores[0]->Redo();
        EXPECT_EQ(f.Grids[0]->GetCellEx(0, 0), "later");
        EXPECT_EQ(f.Column(0), "s0 s1 s2 s3 s4 s5");
    }
}

// The target's half undone and thrown away by a new change there, while a later step of the source
// removed the rows on both sides of where the moved row was: the row cannot go back between them,
// so the source's step stays (its undo still gives the row back), and a row change that ends the
// source's history writes the row below the last row instead of taking it along.
struct UnplaceableGiveBackFixture : PairedMoveFixture {
    UnplaceableGiveBackFixture() {
        TZvGridUndoRedo& source = *Stores[0];
        source.BeginStep();
        source.RowsRemoved(2, 2, {{"", "s2"}, {"", "s4"}});
        Grids[0]->UndoRemoveRows(2, 2);
        source.EndStep();
        Stores[1]->Undo();
        Stores[1]->RegisterChange(1, 0, "t0", "x");
        Grids[1]->SetCellEx(1, 0, "x");
    }
};

TEST_F(UnplaceableGiveBackFixture, TheSourcesUndoStillGivesTheRowBack) {
    EXPECT_EQ(Column(0), "s0 s1 s5");
    ASSERT_EQ(Stores[0]->Level(), 6);
    Stores[0]->Undo();
    Stores[0]->Undo();
    EXPECT_EQ(Column(0), "s0 s1 s2 s3 s4 s5");
}

// Forgetting the source's history, or its store destroyed, writes the row below the last row too.
TEST_F(UnplaceableGiveBackFixture, TheSourcesResetOrDestroyedStoreWritesTheRowBelowTheLastRow) {
    Stores[0]->Reset();
    EXPECT_EQ(Column(0), "s0 s1 s5 s3");
    Stores[0]->Undo();
    EXPECT_EQ(Column(0), "s0 s1 s5 s3");
    PairedMove again;
    again.Stores[0]->BeginStep();
    again.Stores[0]->RowsRemoved(2, 2, {{"", "s2"}, {"", "s4"}});
    again.Grids[0]->UndoRemoveRows(2, 2);
    again.Stores[0]->EndStep();
    again.Stores[1]->Undo();
    again.Stores[1]->RegisterChange(1, 0, "t0", "x");
    again.Stores[0].reset();
    EXPECT_EQ(again.Column(0), "s0 s1 s5 s3");
}

TEST_F(UnplaceableGiveBackFixture, AHistoryThatEndsWritesTheRowBelowTheLastRow) {
    // Rows 1 and 2 removed by code, reported as the grid's own row operations report them.
    TZvGridUndoRedo& source = *Stores[0];
    source.BeginRowChange();
    source.RowsRemoved(1, 2);
    Grids[0]->UndoRemoveRows(1, 2);
    source.EndRowChange();
    EXPECT_EQ(source.Count(), 0);
    EXPECT_EQ(Column(0), "s0 s3");
}

}  // namespace
}  // namespace grid
