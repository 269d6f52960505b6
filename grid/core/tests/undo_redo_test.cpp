#include "grid/core/undo_redo.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/base_grid.h"
#include "grid/core/cell_graphics.h"
#include "grid/core/cell_properties.h"
#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"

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

// A store linked to a second grid leaves the first: the first grid no longer reports to it, so its
// changes are never undone into the second grid; and the second grid's undo gives back what it had.
TEST(UndoRedoLink, AStoreLinkedToAnotherGridLeavesTheOneItServed) {
    TZvGridUndoRedo store(nullptr);
    TBaseGrid first(nullptr), second(nullptr);
    for (TBaseGrid* g : {&first, &second}) {
        g->SetColCount(3);
        g->SetRowCount(3);
    }
    first.SetUndoRedo(&store);
    second.SetUndoRedo(&store);
    EXPECT_EQ(store.Grid(), &second);
    EXPECT_EQ(first.UndoRedo(), nullptr);
    // What each grid's editing does: register with its store, if it has one, then write.
    const auto edit = [](TBaseGrid& g, const QString& text) {
        if (g.UndoRedo()) g.UndoRedo()->RegisterChange(1, 1, g.GetCellEx(1, 1), text);
        g.SetCellEx(1, 1, text);
    };
    edit(second, "second");
    edit(first, "first");
    store.Undo();
    EXPECT_EQ(second.GetCellEx(1, 1), "");
    EXPECT_EQ(first.GetCellEx(1, 1), "first");
    EXPECT_FALSE(store.CanUndo());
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

// Two grids with a store each ("a0" .. "a5" and "b0" .. "b5" in column 1), the stores sharing one
// history as two grids that exchange texts by drag do.
struct TwoGrids {
    TwoGrids() {
        for (int i = 0; i < 2; ++i) {
            Grids[i] = std::make_unique<TBaseGrid>(nullptr);
            Stores[i] = std::make_unique<TZvGridUndoRedo>(nullptr);
            Grids[i]->SetColCount(2);
            Grids[i]->SetRowCount(6);
            for (int r = 0; r < 6; ++r)
                Grids[i]->SetCellEx(1, r, QStringLiteral("%1%2").arg(QChar(u'a' + i)).arg(r));
            Grids[i]->SetUndoRedo(Stores[i].get());
        }
    }
    void Share() { Stores[0]->ShareHistory(*Stores[1]); }
    void Edit(int i, int row, const QString& text) {
        Stores[i]->RegisterChange(1, row, Grids[i]->GetCellEx(1, row), text);
        Grids[i]->SetCellEx(1, row, text);
    }
    // Row `from` of grid 0 moved to row `to` of grid 1 as a drag moves it: the source's step open
    // for the whole drag, the drop's rows recorded in grid 1 inside it, then the removal.
    void Move(int from, int to) {
        TZvGridUndoRedo& source = *Stores[0];
        TZvGridUndoRedo& target = *Stores[1];
        const QStringList texts{QString(), Grids[0]->GetCellEx(1, from)};
        source.BeginStep();
        target.BeginStep();
        Grids[1]->UndoInsertRows(to, 1, 0);
        Grids[1]->SetCellEx(1, to, texts[1]);
        target.RowsInserted(to, 1, {texts});
        target.EndStep();
        source.RowsRemoved(from, 1, {texts});
        Grids[0]->UndoRemoveRows(from, 1);
        source.EndStep();
    }
    QString Column(int i) const {
        QStringList texts;
        for (int r = 0; r < Grids[i]->RowCount(); ++r) texts << Grids[i]->GetCellEx(1, r);
        return texts.join(' ');
    }
    std::unique_ptr<TBaseGrid> Grids[2];
    std::unique_ptr<TZvGridUndoRedo> Stores[2];
};
struct SharedHistory : ::testing::Test, TwoGrids {};

// A move between the grids is one step: one undo through either store puts the row back in the
// source and takes it out of the target, one redo through either moves it again.
TEST_F(SharedHistory, AMoveIsOneStepEitherStoreUndoesAndRedoes) {
    Share();
    Move(3, 2);
    const QString moved[2] = {Column(0), Column(1)};
    ASSERT_EQ(moved[0], "a0 a1 a2 a4 a5");
    ASSERT_EQ(moved[1], "b0 b1 a3 b2 b3 b4 b5");
    for (const int first : {0, 1}) {
        SCOPED_TRACE(first == 0 ? "source first" : "target first");
        Stores[first]->Undo();
        EXPECT_EQ(Column(0), "a0 a1 a2 a3 a4 a5");
        EXPECT_EQ(Column(1), "b0 b1 b2 b3 b4 b5");
        EXPECT_FALSE(Stores[0]->CanUndo());
        EXPECT_FALSE(Stores[1]->CanUndo());
        Stores[1 - first]->Redo();
        EXPECT_EQ(Column(0), moved[0]);
        EXPECT_EQ(Column(1), moved[1]);
    }
}

// Rows moved out of grid 0, a text typed into grid 0, then undo twice through grid 1's store: the
// typing goes first (the last thing done), then the move; an edit in grid 1 afterwards loses
// nothing of either grid.
TEST_F(SharedHistory, UndoTakesBackTheLastThingDoneWhicheverGridItChanged) {
    Share();
    Move(1, 4);
    Edit(0, 1, "typed");
    Stores[1]->Undo();
    EXPECT_EQ(Column(0), "a0 a2 a3 a4 a5");
    EXPECT_EQ(Column(1), "b0 b1 b2 b3 a1 b4 b5");
    Stores[1]->Undo();
    EXPECT_EQ(Column(0), "a0 a1 a2 a3 a4 a5");
    EXPECT_EQ(Column(1), "b0 b1 b2 b3 b4 b5");
    Edit(1, 0, "x");
    EXPECT_EQ(Column(0), "a0 a1 a2 a3 a4 a5");
    EXPECT_FALSE(Stores[0]->CanRedo()) << "a new change ends the way to what was undone, in both grids";
    Stores[0]->Undo();
    EXPECT_EQ(Column(1), "b0 b1 b2 b3 b4 b5");
}

// Histories that join keep every step: the done ones in the order they were done, the undone ones
// redone first that was undone last.
TEST_F(SharedHistory, JoinedHistoriesKeepTheOrderTheirStepsWereDoneAndUndone) {
    Edit(0, 0, "p");
    Edit(1, 0, "q");
    Edit(0, 1, "r");
    Edit(1, 1, "s");
    Stores[0]->Undo();  // r
    Stores[1]->Undo();  // s
    Share();
    EXPECT_EQ(Stores[0]->Level(), 2);
    EXPECT_EQ(Stores[1]->Count(), 4);
    Stores[0]->Redo();
    EXPECT_EQ(Column(1), "q s b2 b3 b4 b5");
    EXPECT_EQ(Column(0), "p a1 a2 a3 a4 a5");
    Stores[0]->Redo();
    EXPECT_EQ(Column(0), "p r a2 a3 a4 a5");
    QStringList undone;
    for (int i = 0; i < 4; ++i) {
        Stores[1]->Undo();
        undone << Column(0).left(3) + "|" + Column(1).left(3);
    }
    EXPECT_EQ(undone, (QStringList{"p a|q s", "p a|q b", "p a|b0 ", "a0 |b0 "}));
}

// A store that leaves the shared history (its reset, its destruction, its grid unlinked or
// destroyed) takes its steps along, and with them every step of the other grid that needs them
// undone first: the other grid's steps before a move between them. The other grid's later steps
// stay, and undo them exactly.
TEST_F(SharedHistory, AStoreThatLeavesTakesItsStepsAndWhatNeedsThem) {
    const std::pair<const char*, std::function<void(TwoGrids&)>> ways[] = {
        {"reset", [](TwoGrids& f) { f.Stores[0]->Reset(); }},
        {"store destroyed", [](TwoGrids& f) { f.Stores[0].reset(); }},
        {"grid unlinked", [](TwoGrids& f) { f.Grids[0]->SetUndoRedo(nullptr); }},
        {"grid destroyed", [](TwoGrids& f) { f.Grids[0].reset(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        TwoGrids f;
        f.Share();
        f.Edit(1, 0, "before");
        f.Edit(0, 0, "a before");
        f.Move(3, 2);
        f.Edit(1, 5, "after");
        f.Edit(0, 0, "a after");
        leave(f);
        EXPECT_EQ(f.Column(1), "before b1 a3 b2 b3 after b5");
        ASSERT_EQ(f.Stores[1]->Count(), 1);
        f.Stores[1]->Undo();
        EXPECT_EQ(f.Column(1), "before b1 a3 b2 b3 b4 b5");
        EXPECT_FALSE(f.Stores[1]->CanUndo());
        if (f.Stores[0] && f.Grids[0] && f.Grids[0]->UndoRedo() == f.Stores[0].get()) {
            // The store goes on with a history of its own.
            EXPECT_EQ(f.Stores[0]->Count(), 0);
            EXPECT_FALSE(f.Stores[0]->SharesHistoryWith(*f.Stores[1]));
            f.Edit(0, 1, "alone");
            EXPECT_EQ(f.Stores[1]->Count(), 1);
        }
    }
}

// The source's store reset while its drag's step is open (from the drag's stop event), after the
// drop recorded its step in the shared history: the target's history keeps the drop as one closed
// step, so its later edits are steps of their own, MaxLevel trims the drop's step when they come,
// and a row removed by code is followed, not recorded into the drop's step; the reset store's step ends when
// the drag ends it, and its next edit is a step of its own.
TEST_F(SharedHistory, AStoreThatLeavesDuringADragLeavesNoStepOpen) {
    Share();
    Stores[1]->SetMaxLevel(3);
    Stores[0]->BeginStep();
    Stores[1]->BeginStep();
    Edit(1, 0, "dropped");
    Stores[1]->EndStep();
    Stores[0]->Reset();
    Stores[0]->EndStep();
    EXPECT_FALSE(Stores[1]->RecordsRows());
    EXPECT_FALSE(Stores[0]->RecordsRows());
    for (int r = 1; r <= 3; ++r) Edit(1, r, QStringLiteral("e%1").arg(r));
    Stores[1]->RowsRemoved(5, 1);
    Grids[1]->UndoRemoveRows(5, 1);
    while (Stores[1]->CanUndo()) Stores[1]->Undo();
    EXPECT_EQ(Column(1), "dropped b1 b2 b3 b4") << "the edits undone, the drop trimmed off the history";
    Edit(0, 0, "own");
    Edit(0, 1, "own too");
    Stores[0]->Undo();
    EXPECT_EQ(Column(0), "own a1 a2 a3 a4 a5");
}

// A row change by code that one grid's steps cannot follow (the moved row removed in the target)
// ends the history there for that grid: the move goes, with the steps of both grids before it; the
// target's later edit stays, its row followed.
TEST_F(SharedHistory, ARowChangeOneGridCannotFollowDropsTheMoveAndWhatNeedsIt) {
    Share();
    Edit(0, 0, "a before");
    Edit(1, 0, "before");
    Move(3, 2);
    Edit(1, 5, "after");
    Stores[1]->RowsRemoved(2, 1);
    Grids[1]->UndoRemoveRows(2, 1);
    ASSERT_EQ(Stores[1]->Count(), 1);
    EXPECT_EQ(Stores[1]->Items()[0].Row, 4);
    while (Stores[0]->CanUndo()) Stores[0]->Undo();
    EXPECT_EQ(Column(1), "before b1 b2 b3 b4 b5");
    EXPECT_EQ(Column(0), "a before a1 a2 a4 a5");
}

// A shared history keeps no more changes than the smallest limit any of its stores sets.
TEST_F(SharedHistory, KeepsTheSmallestMaxLevelOfItsStores) {
    Stores[0]->SetMaxLevel(3);
    Share();
    for (int r = 0; r < 3; ++r) {
        Edit(0, r, "x");
        Edit(1, r, "y");
    }
    EXPECT_EQ(Stores[1]->Count(), 3);
    Stores[1]->SetMaxLevel(2);
    EXPECT_EQ(Stores[0]->Count(), 2);
    while (Stores[1]->CanUndo()) Stores[1]->Undo();
    EXPECT_EQ(Column(0), "x x a2 a3 a4 a5");
    EXPECT_EQ(Column(1), "y y b2 b3 b4 b5");
}

// Two columns of `rows` rows, the first a fixed caption row; column 1 of row r holds "r<r>".
void CaptionedRows(ZOzeVuzuroVize& g, int rows) {
    g.SetColCount(2);
    g.SetRowCount(rows);
    g.SetFixedRows(1);
    for (int r = 0; r < rows; ++r) g.SetCells(1, r, QStringLiteral("r%1").arg(r));
}

// Every normal row of a grid with a fixed caption row removed inside a step: the grid keeps only
// its caption row, which the framework can then not keep fixed. Undo brings the rows back with the
// caption row fixed again, redo takes them out again.
TEST(UndoRowSteps, UndoGivesBackTheFixedRowsWithTheRows) {
    ZOzeVuzuroVize g(nullptr);
    CaptionedRows(g, 4);
    TZvGridUndoRedo store(nullptr);
    g.SetUndoRedo(&store);
    store.BeginStep();
    g.RemoveRows(1, 3);
    store.EndStep();
    ASSERT_EQ(g.RowCount(), 1);
    ASSERT_EQ(g.FixedRows(), 0);
    for (int round = 0; round < 2; ++round) {
        store.Undo();
        EXPECT_EQ(g.RowCount(), 4);
        EXPECT_EQ(g.FixedRows(), 1);
        EXPECT_EQ(g.Cells(1, 0), "r0");
        EXPECT_EQ(g.Cells(1, 3), "r3");
        store.Redo();
        EXPECT_EQ(g.RowCount(), 1);
    }
    g.SetUndoRedo(nullptr);
}

// Rows removed inside a step by each of the grid's removals, every row too: undo gives their cells
// back their formats and check boxes (a plain box's state is data) with the texts, redo takes them
// out again, over several rounds, and a column moved in between moves them with their cells.
TEST(UndoRowSteps, RemovedRowsComeBackWithTheirFormatsAndCheckBoxes) {
    // Rows 1 .. 3 of columns 0 .. 2: text, brush colour, box kind and state.
    const auto cells = [](ZOzeVuzuroVize& g) {
        QStringList out;
        for (int r = 1; r < std::min(g.RowCount(), 4); ++r)
            for (int c = 0; c < 3; ++c) {
                QString s = g.Cells(c, r);
                if (g.HasCellProperties(c, r)) {
                    s += QStringLiteral("|%1").arg(g.GetGridObject(c, r)->BrushColor());
                    if (const TCellGraphic* box = g.GetCellGraphic(c, r))
                        s += QStringLiteral(" box %1 %2").arg(box->CellType()).arg(box->CellBoolean());
                }
                out << s;
            }
        return out.join(QLatin1Char(';')).toStdString();
    };
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize&)> Remove;
        bool MoveColumn;
    };
    const TCase cases[] = {
        {"RemoveRows", [](ZOzeVuzuroVize& g) { g.RemoveRows(1, 2); }, false},
        {"DeleteRowRange", [](ZOzeVuzuroVize& g) { g.DeleteRowRange(1, 2); }, false},
        {"RemoveRowList",
         [](ZOzeVuzuroVize& g) {
             TIntList rows(0, 0);
             rows.Add(1);
             rows.Add(3);
             g.RemoveRowList(rows);
         },
         false},
        {"every row", [](ZOzeVuzuroVize& g) { g.RemoveRows(0, g.RowCount()); }, false},
        {"RemoveRowList out of order and with a repeat",
         [](ZOzeVuzuroVize& g) {
             TIntList rows(0, 0);
             rows.Add(3);
             rows.Add(1);
             rows.Add(3);
             g.RemoveRowList(rows);
             EXPECT_EQ(g.RowCount(), 3) << "rows 1 and 3 go, once each";
         },
         false},
        {"a lower row count", [](ZOzeVuzuroVize& g) { g.SetRowCount(2); }, false},
        {"RemoveRows, then a column moved", [](ZOzeVuzuroVize& g) { g.RemoveRows(1, 2); }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(3);
        g.SetRowCount(5);
        for (int r = 0; r < 5; ++r) g.SetCells(1, r, QStringLiteral("r%1").arg(r));
        g.GetCellProperties(0, 1)->SetBrushColor(ui::clRed);
        g.AddCheckBox(1, 1, true, false);  // a plain box: its state is the graphic's
        g.GetCellProperties(2, 2)->SetBrushColor(ui::clBlue);
        g.AddCheckBox(2, 3, ui::cbGrayed);
        TZvGridUndoRedo store(nullptr);
        g.SetUndoRedo(&store);
        const std::string before = cells(g);
        store.BeginStep();
        c.Remove(g);
        store.EndStep();
        const std::string removed = cells(g);
        ASSERT_NE(removed, before);
        if (c.MoveColumn) g.MoveColumn(0, 2);
        for (int round = 0; round < 2; ++round) {
            store.Undo();
            EXPECT_EQ(g.RowCount(), 5);
            if (c.MoveColumn) {
                g.MoveColumn(2, 0);
                EXPECT_EQ(cells(g), before);
                g.MoveColumn(0, 2);
            } else {
                EXPECT_EQ(cells(g), before);
            }
            EXPECT_TRUE(g.IsChecked(1 + (c.MoveColumn ? -1 : 0), 1));
            store.Redo();
            if (!c.MoveColumn) {
                EXPECT_EQ(cells(g), removed);
            }
        }
        // The store ends holding the rows' properties, and frees them.
        g.SetUndoRedo(nullptr);
    }
}

// A row hidden while the grid was cleared keeps its cells' properties (the grid then believes it
// holds none): removed with its neighbours in a step, it still gets them back by undo.
TEST(UndoRowSteps, ARowHiddenWhileTheGridWasClearedComesBackWithItsFormats) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(8);
    g.GetCellProperties(2, 5)->SetBrushColor(ui::clRed);
    g.AddCheckBox(3, 5, true, false);
    g.HideRow(5);
    g.Clear();
    g.UnHideRowsAll();
    ASSERT_TRUE(g.HasCellProperties(2, 5));
    TZvGridUndoRedo store(nullptr);
    g.SetUndoRedo(&store);
    store.BeginStep();
    g.RemoveRows(4, 2);
    store.EndStep();
    for (int round = 0; round < 2; ++round) {
        store.Undo();
        ASSERT_TRUE(g.HasCellProperties(2, 5));
        EXPECT_EQ(g.GetGridObject(2, 5)->BrushColor(), ui::clRed);
        EXPECT_TRUE(g.IsChecked(3, 5));
        store.Redo();
    }
    g.SetUndoRedo(nullptr);
}

// The same with a hidden row below, shown again by code once the rows went: the caption row,
// which the framework could not keep fixed over no other row shown, is fixed again with the row
// (it never turns into data by a removal and a show), and undo and redo keep it fixed.
TEST(UndoRowSteps, AHiddenRowShownAfterARemovalBringsTheCaptionRowBack) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(5);
    g.SetFixedRows(1);
    for (int r = 0; r < 5; ++r) g.SetCells(1, r, QStringLiteral("r%1").arg(r));
    g.HideRow(4);
    TZvGridUndoRedo store(nullptr);
    g.SetUndoRedo(&store);
    store.BeginStep();
    g.RemoveRows(1, 3);
    store.EndStep();
    ASSERT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
    g.UnHideRow(1);  // the hidden row, its real index lowered by the rows removed above it
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    store.Undo();
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedRows(), 1);
    store.Redo();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Cells(1, 1), "r4");
    g.SetUndoRedo(nullptr);
}

// Every data row hidden, or removed while others are hidden: the framework keeps no fixed row over
// no other row shown, and the caption row is fixed again as soon as a row shows or comes.
TEST(UndoRowSteps, RowsGoingDownToTheCaptionRowKeepItForWhenRowsCome) {
    ZOzeVuzuroVize g(nullptr);
    CaptionedRows(g, 4);
    TZvGridUndoRedo store(nullptr);
    g.SetUndoRedo(&store);
    g.HideRow(3);
    g.HideRow(2);
    g.HideRow(1);
    ASSERT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
    g.UnHideRow(2);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Cells(1, 1), "r2");
    g.UnHideRowsAll();
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.FixedRows(), 1);
    g.HideRow(3);
    g.RemoveRows(1, 2);
    ASSERT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
    g.InsertRows(1, 1);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Cells(1, 0), "r0");
    // With no row hidden, the framework's rule holds: fixed rows a short grid dropped stay dropped.
    g.UnHideRowsAll();
    g.RemoveRows(1, g.RowCount() - 1);
    ASSERT_EQ(g.FixedRows(), 0);
    g.InsertRows(1, 1);
    EXPECT_EQ(g.FixedRows(), 0);
    g.SetUndoRedo(nullptr);
}

// Two rows inserted in steps, one below a row that then hides and one above it; then rows inserted
// by code above both. The code's rows go in above the hidden row, so undoing and redoing both steps
// puts each row back on its side of the hidden row (the lower one below it, as it came).
TEST(UndoRowSteps, RowsInsertedByCodeAboveAHiddenRowLeaveTheRowsBelowItThere) {
    ZOzeVuzuroVize g(nullptr);
    CaptionedRows(g, 3);
    TZvGridUndoRedo store(nullptr);
    g.SetUndoRedo(&store);
    const auto insert = [&](int row, const QString& text) {
        store.BeginStep();
        g.InsertRows(row, 1);
        store.RegisterChange(1, row, g.GetCellEx(1, row), text);
        g.SetCells(1, row, text);
        store.EndStep();
    };
    const auto order = [&] {
        QStringList texts;
        for (int r = 0; r < g.AllRowCount(); ++r)
            texts << (g.GetHiddenRowStrings(r) ? "#" : "") + g.GetCellsEx(1, r);
        return texts.join(' ').toStdString();
    };
    insert(3, "below");  // r0 r1 r2 below
    insert(2, "above");  // r0 r1 above r2 below
    g.HideRow(3);        // r2
    g.InsertRows(2, 2);  // by code: r0 r1 - - above #r2 below
    const std::string end = order();
    ASSERT_EQ(end, "r0 r1   above #r2 below");
    store.Undo();
    EXPECT_EQ(order(), "r0 r1   #r2 below");
    store.Undo();
    EXPECT_EQ(order(), "r0 r1   #r2");
    store.Redo();
    store.Redo();
    EXPECT_EQ(order(), end);
    g.SetUndoRedo(nullptr);
}

// Rows removed, then rows inserted, then by code the last row the removal had left: followed back,
// the removal now leaves only the caption row, which the framework can then not keep fixed. Redo
// of everything passes through that state, and the insertion after it makes the caption row fixed
// again, as it was when the rows came.
TEST(UndoRowSteps, RedoOfRowsInsertedGivesBackTheFixedRowsTheyCameWith) {
    ZOzeVuzuroVize g(nullptr);
    CaptionedRows(g, 3);
    TZvGridUndoRedo store(nullptr);
    g.SetUndoRedo(&store);
    store.BeginStep();
    g.RemoveRows(1, 1);
    store.EndStep();
    store.BeginStep();
    g.InsertRows(1, 2);
    store.EndStep();
    g.SetRowCount(3);  // by code: "r2", below the rows inserted
    ASSERT_EQ(g.FixedRows(), 1);
    ASSERT_EQ(g.Cells(1, 0), "r0");
    store.Undo();
    store.Undo();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Cells(1, 1), "r1");
    store.Redo();
    EXPECT_EQ(g.RowCount(), 1);
    store.Redo();
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_FALSE(store.CanRedo());
    g.SetUndoRedo(nullptr);
}

}  // namespace
}  // namespace grid
