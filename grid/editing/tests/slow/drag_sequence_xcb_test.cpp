// The random drag sequences of grid/editing/tests/drag_sequence.h with real pointer drags on an X
// server: xdotool presses inside the source's selection, moves past the drag threshold (holding
// Ctrl for a copy) onto the target cell and releases there, while Qt's drag loop runs inside the
// grid's mouse handling. The same invariants are checked after every step: no text is gone that a
// drop did not write over, none is copied by a move, an undo or a redo, and undoing everything
// gives both grids back as they began (texts, merged blocks, hidden and fixed rows) and redoing
// everything as they were. Run under Xvfb with -platform xcb (CTest: grid_drag_sequence_xvfb,
// through tests/slow/xvfb_drag_sequence.sh); skipped elsewhere and without xdotool.
// The first seed is fixed and printed; ZELTO_DRAG_SEED starts from another, ZELTO_DRAG_SEQUENCES
// and ZELTO_DRAG_STEPS choose how many sequences of how many steps.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "grid/editing/tests/drag_sequence.h"
#include "platform/ui/forms.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

int EnvOr(const char* name, int fallback) {
    return qEnvironmentVariableIntValue(name) > 0 ? qEnvironmentVariableIntValue(name) : fallback;
}

// Two grids side by side on a form of their own, as the offscreen sequences have them: the first
// with a hidden column, the second with a hidden row and a merged block; each linked to its own
// undo store.
struct TSequenceGrids {
    std::unique_ptr<ui::TForm> Form{uitest::NewForm(30, 30, 560, 240)};
    ZOzeVuzuroVize* A = Grid(0, 10, 12, QString());
    ZOzeVuzuroVize* B = Grid(270, 6, 8, QStringLiteral("o"));
    TZvGridUndoRedo UndoA{nullptr}, UndoB{nullptr};

    TSequenceGrids() {
        A->HideColumn(4);
        B->HideRow(6);
        B->MergeCells(2, 3, 2, 1);
        A->SetUndoRedo(&UndoA);
        B->SetUndoRedo(&UndoB);
        Form->Show();
        uitest::RunEventsFor(400);
    }
    ~TSequenceGrids() {
        A->SetUndoRedo(nullptr);
        B->SetUndoRedo(nullptr);
    }
    ZOzeVuzuroVize* Grid(int left, int cols, int rows, const QString& prefix) {
        auto* g = new ZOzeVuzuroVize(Form.get());
        g->SetParent(Form.get());
        g->SetBounds(left, 10, 250, 180);
        g->SetDefaultColWidth(40);
        g->SetDefaultRowHeight(20);
        g->SetColCount(cols);
        g->SetRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) g->SetCells(c, r, prefix + QStringLiteral("%1:%2").arg(c).arg(r));
        g->DragDropSettings().SetOleDropTarget(true);
        return g;
    }
};

// Why the real pointer cannot drive the test here (nullptr: it can).
const char* NoRealPointer() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return "needs -platform xcb";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) return "xdotool is not installed";
    return nullptr;
}

ui::TPoint ScreenCentre(ZOzeVuzuroVize* g, int c, int r) {
    const ui::TRect rc = g->CellRect(c, r);
    return g->ClientToScreen({(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2});
}

// Runs an xdotool script while this process keeps answering the X server (a drag loop runs here),
// then lets the last events in.
void RunXdotool(const QStringList& script, int limitMs) {
    QProcess xdotool;
    xdotool.start("xdotool", script);
    QElapsedTimer t;
    t.start();
    while (xdotool.state() != QProcess::NotRunning && t.elapsed() < limitMs) uitest::RunEventsFor(20);
    uitest::RunEventsFor(250);
}

// One drag of a sequence by the real pointer: pressed on the selection's first cell, past the
// threshold, Ctrl held from there for a copy, onto the target cell, resting there and released.
// This process keeps answering the X server (it runs the drag loop) until xdotool ends.
void PointerDrag(const dragsequence::TDrag& d) {
    const ui::TPoint from = ScreenCentre(d.Source, d.FromCol, d.FromRow);
    const ui::TPoint to = ScreenCentre(d.Target, d.ToCol, d.ToRow);
    const auto n = [](int v) { return QString::number(v); };
    QStringList script{"mousemove", n(from.X), n(from.Y), "mousedown", "1", "sleep", "0.15"};
    script << "mousemove" << n(from.X + 12) << n(from.Y + 2) << "sleep"
           << "0.15";
    if (d.Copy)
        script << "keydown"
               << "ctrl";
    script << "mousemove" << n(to.X) << n(to.Y - 3) << "sleep"
           << "0.15";
    script << "mousemove" << n(to.X) << n(to.Y) << "sleep"
           << "0.3";
    script << "mousemove" << n(to.X + 1) << n(to.Y) << "sleep"
           << "0.1"
           << "mouseup"
           << "1";
    if (d.Copy)
        script << "keyup"
               << "ctrl";
    RunXdotool(script, 15000);
}

// Keys pressed by xdotool on the grid under the pointer: a click on cell (c, r) first, for focus.
void PointerKeys(ZOzeVuzuroVize* g, int c, int r, const QStringList& keys) {
    const ui::TPoint at = ScreenCentre(g, c, r);
    QStringList script{"mousemove", QString::number(at.X), QString::number(at.Y), "click", "1", "sleep",
                       "0.2"};
    for (const QString& key : keys)
        script << "key" << key << "sleep"
               << "0.15";
    RunXdotool(script, 10000);
}

// Rows 2 and 5 of the first grid, flagged one by one, moved whole by the pointer onto row 4 of the
// second grid, which edits and inserts the rows: one undo there puts both rows back in the first
// grid at their places, whether or not it has an undo store, and a redo moves them again; an edit
// typed there after the undo loses nothing.
TEST(DragSequenceXcb, OneUndoInTheTargetGivesAPointerMoveBackToTheSource) {
    if (const char* missing = NoRealPointer()) GTEST_SKIP() << missing;
    for (const bool sourceStore : {true, false}) {
        SCOPED_TRACE(sourceStore ? "source with a store" : "source without a store");
        TSequenceGrids grids;
        ZOzeVuzuroVize* a = grids.A;
        ZOzeVuzuroVize* b = grids.B;
        if (!sourceStore) a->SetUndoRedo(nullptr);
        // Remove rows, entire rows, insert rows, append rows, copy always, block, row select,
        // disjunct, editing.
        dragsequence::Apply(*a, {true, true, false, false, false, false, true, true});
        dragsequence::Apply(*b, {false, false, true, false, false, false, false, false, true});
        const QString aBefore = dragsequence::Texts(*a), bBefore = dragsequence::Texts(*b);
        a->SetRowSelect(2, true);
        a->SetRowSelect(5, true);
        a->SetSelection({1, 2, 3, 2});
        PointerDrag({a, b, 1, 2, 1, 4, false});
        const QString aMoved = dragsequence::Texts(*a), bMoved = dragsequence::Texts(*b);
        ASSERT_NE(aMoved, aBefore);
        ASSERT_TRUE(bMoved.contains("1:5")) << "the rows were not dropped";
        grids.UndoB.Undo();
        EXPECT_EQ(dragsequence::Texts(*a), aBefore);
        EXPECT_EQ(dragsequence::Texts(*b), bBefore);
        grids.UndoB.Redo();
        EXPECT_EQ(dragsequence::Texts(*a), aMoved);
        EXPECT_EQ(dragsequence::Texts(*b), bMoved);
        grids.UndoB.Undo();
        grids.UndoB.RegisterChange(1, 1, b->Cells(1, 1), "typed");
        b->SetCells(1, 1, "typed");
        EXPECT_EQ(dragsequence::Texts(*a), aBefore);
        a->SetUndoRedo(nullptr);
    }
}

// Cells of rows 1 and 2 moved by the pointer from the first grid to the second, a text typed with
// real keys into a cell the move emptied in the first grid, then Ctrl+Z typed in the second: the
// two grids share one history, so the undo takes back the typing (the last thing done) and the
// moved texts stay in the second grid; an edit typed there afterwards leaves each moved text once
// in the grids, and undoing everything gives both grids back as they began.
TEST(DragSequenceXcb, CtrlZInTheTargetAfterTypingInTheSourceTakesBackTheTyping) {
    if (const char* missing = NoRealPointer()) GTEST_SKIP() << missing;
    TSequenceGrids grids;
    ZOzeVuzuroVize* a = grids.A;
    ZOzeVuzuroVize* b = grids.B;
    // Remove rows, entire rows, insert rows, append rows, copy always, block, row select, disjunct,
    // editing.
    const dragsequence::TSettings cells{false, false, false, false, false, false, false, false};
    dragsequence::Apply(*a, cells);
    dragsequence::Apply(*b, {false, false, false, false, false, false, false, false, true});
    for (const auto& [grid, store] : {std::pair{a, &grids.UndoA}, std::pair{b, &grids.UndoB}})
        grid->OnKeyDown = [store](ui::TControl*, std::uint16_t& key, ui::TShiftState shift) {
            if (!(shift & ui::ssCtrl)) return;
            if (key == 'Z') store->Undo();
            if (key == 'Y') store->Redo();
        };
    const QString aBefore = dragsequence::Texts(*a), bBefore = dragsequence::Texts(*b);
    a->SetSelection({1, 1, 3, 2});
    PointerDrag({a, b, 1, 1, 1, 1, false});
    ASSERT_EQ(b->Cells(1, 1), "1:1") << "the cells were not dropped";
    ASSERT_EQ(a->Cells(1, 1), "");
    // The first grid edits from now on, so that the typing reaches its cell.
    a->SetOptions(a->Options() | ui::goEditing);
    PointerKeys(a, 1, 1, {"x", "y", "Return"});
    ASSERT_EQ(a->Cells(1, 1), "xy") << "the typing did not reach the emptied cell";
    PointerKeys(b, 1, 5, {"ctrl+z"});
    EXPECT_EQ(a->Cells(1, 1), "");
    EXPECT_EQ(b->Cells(1, 1), "1:1");
    PointerKeys(b, 4, 4, {"q", "Return"});
    ASSERT_EQ(b->Cells(4, 4), "q") << "the edit in the second grid did not reach its cell";
    const std::map<QString, int> n = dragsequence::Count({a, b}, true);
    for (const char* text : {"1:1", "2:1", "3:1", "1:2", "2:2", "3:2"})
        EXPECT_EQ(n.count(text) ? n.at(text) : 0, 1) << text;
    while (grids.UndoB.CanUndo()) grids.UndoB.Undo();
    EXPECT_EQ(dragsequence::Texts(*a), aBefore);
    EXPECT_EQ(dragsequence::Texts(*b), bBefore);
    a->OnKeyDown = nullptr;
    b->OnKeyDown = nullptr;
}

// A row moved by the pointer from the second grid to the first, then Ctrl+Down pressed twice in the
// second grid: the key moves are undo steps that keep the move's step, so undoing everything in
// both grids gives each back as it began.
TEST(DragSequenceXcb, CtrlArrowsAfterAPointerMoveKeepTheMoveUndoable) {
    if (const char* missing = NoRealPointer()) GTEST_SKIP() << missing;
    TSequenceGrids grids;
    ZOzeVuzuroVize* a = grids.A;
    ZOzeVuzuroVize* b = grids.B;
    dragsequence::Apply(*b, {true, true, false, false, false, false, true, false});
    dragsequence::Apply(*a, {false, false, true, false, false, false, false, false, true});
    b->Navigation().CursorMoveRows = true;
    const QString aBefore = dragsequence::Texts(*a), bBefore = dragsequence::Texts(*b);
    b->SetSelection({1, 1, b->ColCount() - 1, 1});
    PointerDrag({b, a, 1, 1, 1, 3, false});
    ASSERT_TRUE(dragsequence::Texts(*a).contains("o1:1")) << "the row was not dropped";
    const QString bMoved = dragsequence::Texts(*b);
    PointerKeys(b, 1, 4, {"ctrl+Down", "ctrl+Down"});
    ASSERT_NE(dragsequence::Texts(*b), bMoved) << "the keys moved no row";
    while (grids.UndoB.CanUndo()) grids.UndoB.Undo();
    while (grids.UndoA.CanUndo()) grids.UndoA.Undo();
    EXPECT_EQ(dragsequence::Texts(*a), aBefore);
    EXPECT_EQ(dragsequence::Texts(*b), bBefore);
}

// Ten sequences of four steps by default (each drag takes about a second of real pointer moves),
// text and cell blocks, every drag setting, grids that edit (the press that starts a drag is a real
// one there too) and rows moved by Ctrl+arrows, over a hidden column and row and a merged block;
// edits and undos after moves and drags of every row mixed in (MixHistorySteps).
TEST(DragSequenceXcb, RealPointerDragsLoseNothingAndUndoGivesBothGridsBack) {
    if (const char* missing = NoRealPointer()) GTEST_SKIP() << missing;
    const int sequences = EnvOr("ZELTO_DRAG_SEQUENCES", 10);
    const int steps = EnvOr("ZELTO_DRAG_STEPS", 4);
    const unsigned first =
        qEnvironmentVariableIsSet("ZELTO_DRAG_SEED") ? qEnvironmentVariable("ZELTO_DRAG_SEED").toUInt() : 1u;
    std::printf("pointer drag sequence seed %u, %d sequences of %d steps\n", first, sequences, steps);
    RecordProperty("seed", std::to_string(first));
    // The pointer must really move texts: a run whose drags all came to nothing checks nothing.
    int drags = 0, moved = 0;
    for (int i = 0; i < sequences; ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        TSequenceGrids grids;
        std::ostringstream trace;
        const auto drag = [&](const dragsequence::TDrag& d) {
            const QString before = dragsequence::Texts(*grids.A) + dragsequence::Texts(*grids.B);
            PointerDrag(d);
            ++drags;
            moved += before != dragsequence::Texts(*grids.A) + dragsequence::Texts(*grids.B) ? 1 : 0;
        };
        std::vector<dragsequence::TStep> list = dragsequence::Generate(seed, steps, true, false, true);
        dragsequence::MixHistorySteps(list, seed);
        const std::string broken = dragsequence::Play(*grids.A, *grids.B, list, drag, &trace);
        // Real pointer drags are too slow to shrink: the whole sequence is reported, and
        // ZELTO_DRAG_SEED with ZELTO_DRAG_SEQUENCES=1 replays it.
        if (!broken.empty()) {
            ADD_FAILURE() << "seed " << seed << ":\n" << broken << "\nstep by step:\n" << trace.str();
            return;
        }
    }
    std::printf("%d pointer drags, %d of them changed the grids\n", drags, moved);
    EXPECT_GE(moved * 3, drags) << "most drags should drop something";
}

// A press and its release by the real pointer at a client point of a grid, and a text typed by
// the real keys into the window with the focus, then Return.
dragsequence::TPressInput PointerPress(int& presses) {
    return {[&presses](ZOzeVuzuroVize& g, ui::TPoint p) {
                ++presses;
                const ui::TPoint at = g.ClientToScreen(p);
                RunXdotool(
                    {"mousemove", QString::number(at.X), QString::number(at.Y), "click", "1", "sleep", "0.2"},
                    10000);
            },
            [](ZOzeVuzuroVize&, const QString& text) {
                // "type" takes every word after it as text: Return goes apart.
                RunXdotool({"type", "--delay", "40", "--", text}, 10000);
                RunXdotool({"key", "Return", "sleep", "0.2"}, 10000);
            }};
}

// Sequences with presses by the real pointer on the second grid's merged block once the grid,
// narrowed, scrolled its base column out of view, each followed by typing with the real keys,
// mixed into pointer drags, undos, redos and row moves by keys: the press makes the base cell
// current and shows it, the typed text reaches the base cell and no other (before, the press went
// 2 pixels inside the base's rectangle, outside the scrolled area, and the typing reached the cell
// current before), and every drag invariant holds after it.
TEST(DragSequenceXcb, RealPointerPressesOnABlockScrolledAwayTypeIntoItsBase) {
    if (const char* missing = NoRealPointer()) GTEST_SKIP() << missing;
    const int sequences = EnvOr("ZELTO_DRAG_SEQUENCES", 4);
    const int steps = EnvOr("ZELTO_DRAG_STEPS", 5);
    const unsigned first = qEnvironmentVariableIsSet("ZELTO_DRAG_SEED")
                               ? qEnvironmentVariable("ZELTO_DRAG_SEED").toUInt()
                               : 71000u;
    std::printf("pointer press sequence seed %u, %d sequences of %d steps\n", first, sequences, steps);
    RecordProperty("seed", std::to_string(first));
    int presses = 0;
    for (int i = 0; i < sequences; ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        TSequenceGrids grids;
        std::ostringstream trace;
        const std::string broken = dragsequence::Play(
            *grids.A, *grids.B, dragsequence::Generate(seed, steps, true, false, true, true), PointerDrag,
            &trace, PointerPress(presses));
        if (!broken.empty()) {
            ADD_FAILURE() << "seed " << seed << ":\n" << broken << "\nstep by step:\n" << trace.str();
            return;
        }
    }
    std::printf("%d pointer presses on the block\n", presses);
    EXPECT_GE(presses, 1) << "the sequences should press on the block";
}

// With the real pointer: cells moved from a to b, the move undone in b (one step: the texts go back
// to a) and thrown away there by a second move from a. When the second drag ends the first move's
// texts are in their cells of a, and a row inserted by code in b afterwards changes nothing of
// them; then the replay of a sequence that once lost a move's texts this way
// (DropThrownAwaySequence), every invariant checked.
TEST(DragSequenceXcb, ADropUndoneAndThrownAwayByAnotherMoveGivesTheSourceItsTextsBack) {
    if (const char* missing = NoRealPointer()) GTEST_SKIP() << missing;
    {
        TSequenceGrids grids;
        ZOzeVuzuroVize* a = grids.A;
        ZOzeVuzuroVize* b = grids.B;
        const dragsequence::TSettings cells{false, false, false, false, false, true, false, false};
        dragsequence::Apply(*a, cells);
        dragsequence::Apply(*b, cells);
        const QString column1 = dragsequence::Texts(*a);
        a->SetSelection({1, 1, 2, 2});
        PointerDrag({a, b, 1, 1, 1, 1, false});
        ASSERT_EQ(a->Cells(1, 1), "");
        ASSERT_EQ(b->Cells(1, 1), "1:1");
        grids.UndoB.Undo();
        ASSERT_EQ(b->Cells(1, 1), "o1:1");
        a->SetSelection({3, 4, 3, 5});
        PointerDrag({a, b, 3, 4, 2, 4, false});
        ASSERT_EQ(b->Cells(2, 4), "3:4");
        EXPECT_EQ(QStringList({a->Cells(1, 1), a->Cells(2, 1), a->Cells(1, 2), a->Cells(2, 2)}).join(' '),
                  "1:1 2:1 1:2 2:2");
        b->InsertRows(1, 1);
        EXPECT_EQ(a->Cells(2, 2), "2:2");
        while (grids.UndoA.CanUndo()) grids.UndoA.Undo();
        EXPECT_EQ(dragsequence::Texts(*a), column1);
    }
    TSequenceGrids grids;
    std::ostringstream trace;
    const std::string broken =
        dragsequence::Play(*grids.A, *grids.B, dragsequence::DropThrownAwaySequence(), PointerDrag, &trace);
    EXPECT_EQ(broken, "") << trace.str();
}

}  // namespace
}  // namespace grid
