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
#include <QScreen>
#include <QStandardPaths>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "grid/editing/tests/drag_sequence.h"
#include "grid/editing/tests/undo_keys.h"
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
// then lets the last events in (the server has them all once xdotool has ended). `limitMs` bounds
// a failure only: a loaded machine stretches the script's time.
void RunXdotool(const QStringList& script, int limitMs) {
    QProcess xdotool;
    xdotool.start("xdotool", script);
    QElapsedTimer t;
    t.start();
    while (xdotool.state() != QProcess::NotRunning && t.elapsed() < limitMs) uitest::RunEventsFor(20);
    uitest::SettleWindowSystem();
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
    RunXdotool(script, 120000);
}

// Keys pressed by xdotool on the grid under the pointer: a click on cell (c, r) first, for focus.
void PointerKeys(ZOzeVuzuroVize* g, int c, int r, const QStringList& keys) {
    const ui::TPoint at = ScreenCentre(g, c, r);
    QStringList script{"mousemove", QString::number(at.X), QString::number(at.Y), "click", "1", "sleep",
                       "0.2"};
    for (const QString& key : keys)
        script << "key" << key << "sleep"
               << "0.15";
    RunXdotool(script, 120000);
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
    editingtest::LinkStore(*a, grids.UndoA);
    editingtest::LinkStore(*b, grids.UndoB);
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

// Every text of a grid by real row and real column, hidden rows included, one line per cell.
QStringList AllTexts(ZOzeVuzuroVize& g) {
    QStringList all;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.AllColCount(); ++c)
            all << QStringLiteral("%1,%2 %3").arg(c).arg(g.DisplToRealRow(r)).arg(g.Cells(c, r));
    for (const auto& item : g.GridItems())
        all << QStringLiteral("hidden %1: ").arg(item->Idx) + item->Texts.join('|');
    return all;
}

bool CurrentInView(const ZOzeVuzuroVize& g) {
    return g.Col() >= g.LeftCol() && g.Col() < g.LeftCol() + std::max(1, g.VisibleColCount()) &&
           g.Row() >= g.TopRow() && g.Row() < g.TopRow() + std::max(1, g.VisibleRowCount());
}

// Presses (or taps, with touch scrolling on) by the real pointer on merged blocks, each followed by
// a text typed by the real keys and Return, each checked for what the user sees: after the press
// the block's base cell is current and in view (a block whose base column is hidden shows from
// its first shown column, which is then current); after the typing the block's own base cell
// holds the text, and no other text of the grids changed since before the press.
class TCheckedPresses {
public:
    explicit TCheckedPresses(std::vector<ZOzeVuzuroVize*> grids) : FGrids(std::move(grids)) {}

    // The press of a sequence's press step, or of a drive.
    void Press(ZOzeVuzuroVize& g, ui::TPoint p) {
        ++FPresses;
        int col = -1, row = -1;
        g.MouseToCell(p.X, p.Y, col, row);
        FBlock = g.DisplayedBlock(col, row);
        FBaseCol = g.BaseCell(g.RealColIndex(FBlock.Left), FBlock.Top).X;
        FBefore.clear();
        for (ZOzeVuzuroVize* grid : FGrids) FBefore.push_back(AllTexts(*grid));
        FWhere = QStringLiteral("press %1, on cell %2,%3 of the block at %4,%5 (first shown %6,%7)")
                     .arg(FPresses)
                     .arg(col)
                     .arg(row)
                     .arg(FBlock.Left)
                     .arg(FBlock.Top)
                     .arg(g.LeftCol())
                     .arg(g.TopRow())
                     .toStdString();
        const ui::TPoint at = g.ClientToScreen(p);
        RunXdotool({"mousemove", QString::number(at.X), QString::number(at.Y), "click", "1", "sleep", "0.2"},
                   120000);
        EXPECT_TRUE(g.Col() == FBlock.Left && g.Row() == FBlock.Top && CurrentInView(g))
            << FWhere << " left cell " << g.Col() << "," << g.Row() << " current, first shown " << g.LeftCol()
            << "," << g.TopRow();
    }
    void Type(ZOzeVuzuroVize& g, const QString& text) {
        // "type" takes every word after it as text: Return goes apart.
        RunXdotool({"type", "--delay", "40", "--", text}, 120000);
        RunXdotool({"key", "Return", "sleep", "0.2"}, 120000);
        if (g.EditMode) g.HideInplaceEdit();
        ++FTyped;
        for (std::size_t i = 0; i < FGrids.size(); ++i) {
            QStringList expected = FBefore[i];
            if (FGrids[i] == &g) {
                const QString cell = QStringLiteral("%1,%2 ").arg(FBaseCol).arg(g.DisplToRealRow(FBlock.Top));
                for (QString& line : expected)
                    if (line.startsWith(cell)) line = cell + text;
            }
            const QStringList now = AllTexts(*FGrids[i]);
            for (qsizetype k = 0; k < std::max(now.size(), expected.size()); ++k) {
                const QString is = k < now.size() ? now[k] : QString(),
                              was = k < expected.size() ? expected[k] : QString();
                if (is != was) {
                    ADD_FAILURE() << FWhere << ", typing \"" << text.toStdString() << "\" in grid " << i
                                  << ": \"" << is.toStdString() << "\" where \"" << was.toStdString()
                                  << "\" was expected";
                    break;
                }
            }
        }
    }
    dragsequence::TPressInput Input() {
        return {[this](ZOzeVuzuroVize& g, ui::TPoint p) { Press(g, p); },
                [this](ZOzeVuzuroVize& g, const QString& text) { Type(g, text); }};
    }
    int Presses() const { return FPresses; }
    int Typed() const { return FTyped; }

private:
    std::vector<ZOzeVuzuroVize*> FGrids;
    int FPresses = 0, FTyped = 0;
    ui::TRect FBlock{};
    int FBaseCol = 0;
    std::vector<QStringList> FBefore;
    std::string FWhere;
};

// Sequences with presses by the real pointer on the second grid's merged block once the grid,
// narrowed, scrolled its base column out of view, each followed by typing with the real keys,
// mixed into pointer drags, undos, redos and row moves by keys: each press makes the base cell
// current and shows it, each typed text reaches the base cell and no other (before, the press went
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
    int presses = 0, typed = 0;
    for (int i = 0; i < sequences; ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        TSequenceGrids grids;
        TCheckedPresses checked({grids.A, grids.B});
        std::ostringstream trace;
        const std::string broken = dragsequence::Play(
            *grids.A, *grids.B, dragsequence::Generate(seed, steps, true, false, true, true), PointerDrag,
            &trace, checked.Input());
        presses += checked.Presses();
        typed += checked.Typed();
        if (!broken.empty() || HasFailure()) {
            ADD_FAILURE() << "seed " << seed << ":\n" << broken << "\nstep by step:\n" << trace.str();
            return;
        }
    }
    std::printf("%d pointer presses on the block, %d followed by typing\n", presses, typed);
    EXPECT_GE(presses, 1) << "the sequences should press on the block";
}

// A user's drive on a grid narrowed so that it scrolls, with three merged blocks: one whose base
// column is hidden, one with a hidden row inside (it cuts the first as well), one with a hidden
// row inside further down. For each block, with its base column and then its base row scrolled
// away, a real press and then a real tap (touch scrolling on) on the last cell of the block that
// shows, each followed by a text typed by the real keys and Return: the base is current and in
// view, the text reaches the block's base and no other cell (TCheckedPresses). The screen after
// the press on the block whose base column is hidden is saved where ZELTO_BLOCK_PRESS_SHOT says.
TEST(DragSequenceXcb, RealPressesAndTapsOnBlocksCutByHiddenRowsAndColumnsTypeIntoTheirBase) {
    if (const char* missing = NoRealPointer()) GTEST_SKIP() << missing;
    std::unique_ptr<ui::TForm> form{uitest::NewForm(30, 30, 400, 260)};
    form->SetCaption(QStringLiteral("Block presses"));
    auto* g = new ZOzeVuzuroVize(form.get());
    g->SetParent(form.get());
    g->SetBounds(10, 10, 210, 150);
    g->SetDefaultColWidth(40);
    g->SetDefaultRowHeight(20);
    g->SetColCount(11);
    g->SetRowCount(16);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 11; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
    g->SetOptions(g->Options() | ui::goEditing);
    // Real columns and rows: 2..4 x 2..4 (base column 2 hidden), 7..8 x 2..5, 5..7 x 9..12 (row 10
    // hidden); row 3 hidden inside the first two.
    g->MergeCells(2, 2, 3, 3);
    g->MergeCells(7, 2, 2, 4);
    g->MergeCells(5, 9, 3, 4);
    g->HideColumn(2);
    g->HideRow(3);
    g->HideRow(10);
    TZvGridUndoRedo store{nullptr};
    g->SetUndoRedo(&store);
    form->Show();
    uitest::RunEventsFor(400);
    TCheckedPresses checked({g});
    const QString shot = qEnvironmentVariable("ZELTO_BLOCK_PRESS_SHOT");
    int typed = 0;
    for (const ui::TPoint base : {ui::TPoint{2, 2}, ui::TPoint{6, 2}, ui::TPoint{4, 8}}) {
        // The block's base as it shows (displayed column and row), and its last cell.
        const ui::TRect b = g->DisplayedBlock(base.X, base.Y);
        for (const bool awayCol : {true, false})
            for (const bool tap : {false, true}) {
                g->MouseActions().TouchScroll = tap;
                // The current cell elsewhere, then the base scrolled away as far as the bars go.
                g->MoveColRow(1, g->RowCount() - 1, true, true);
                g->SetLeftCol(awayCol ? b.Left + 1 : std::max(g->FixedCols(), b.Left - 1));
                g->SetTopRow(awayCol ? std::max(g->FixedRows(), b.Top - 1) : b.Top + 1);
                uitest::RunEventsFor(150);
                const ui::TRect part = g->CalcCellRect(b.Right, b.Bottom);
                const ui::TPoint at{std::min((part.Left + part.Right) / 2, g->ClientWidth() - 3),
                                    std::min((part.Top + part.Bottom) / 2, g->ClientHeight() - 3)};
                SCOPED_TRACE(std::string(tap ? "tap" : "press") + " on the block at " +
                             std::to_string(b.Left) + "," + std::to_string(b.Top) +
                             (awayCol ? ", its column away" : ", its row away"));
                const int before = checked.Presses();
                checked.Press(*g, at);
                if (HasFailure()) return;
                ASSERT_EQ(checked.Presses(), before + 1);
                if (!shot.isEmpty() && base.X == 2 && awayCol && !tap) {
                    uitest::RunEventsFor(200);
                    QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
                    std::printf("block presses: screenshot %s\n", qPrintable(shot));
                }
                checked.Type(*g, QStringLiteral("t%1").arg(++typed));
                if (HasFailure()) return;
            }
    }
    // Every typing is an undo step: undoing them all gives the texts back.
    while (store.CanUndo()) store.Undo();
    for (const ui::TPoint cell : {ui::TPoint{2, 2}, ui::TPoint{7, 2}, ui::TPoint{5, 8}})
        EXPECT_EQ(g->Cells(cell.X, cell.Y),
                  QStringLiteral("%1:%2").arg(cell.X).arg(g->DisplToRealRow(cell.Y)));
    g->SetUndoRedo(nullptr);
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

// The user's gestures with the real pointer and keys, on a grid of its own with a linked store:
// a text typed into a cell, two clicks on a header (ascending, then descending, which reverses the
// rows and takes a merged block of two rows apart), then a header dragged out of the block's
// columns. The history goes on through the drag: Ctrl+Z typed once a step gives back each state
// before the last thing done, down to the start (the block merged again, the column back), and
// Ctrl+Y each step again.
TEST(DragSequenceXcb, CtrlZAfterAHeaderDragThatTearsASplitBlockGoesBackStepByStep) {
    if (const char* missing = NoRealPointer()) GTEST_SKIP() << missing;
    std::unique_ptr<ui::TForm> form{uitest::NewForm(30, 30, 460, 330)};
    auto* g = new ZOzeVuzuroVize(form.get());
    g->SetParent(form.get());
    g->SetBounds(0, 0, 440, 300);
    g->SetDefaultColWidth(50);
    g->SetDefaultRowHeight(20);
    g->SetColCount(8);
    g->SetRowCount(12);
    g->SetFixedRows(1);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 8; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
    for (int r = 1; r < 12; ++r) g->SetCells(1, r, QString::number(r));
    g->SetOptions(g->Options() | ui::goEditing | ui::goColMoving);
    g->SortSettings().SetShow(true);
    g->MergeCells(2, 3, 2, 2);
    TZvGridUndoRedo store(nullptr);
    editingtest::LinkStore(*g, store);
    form->Show();
    uitest::RunEventsFor(400);
    const auto shown = [g] {
        QStringList lines;
        for (int r = 0; r < g->RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < g->ColCount(); ++c) {
                QString cell = g->Cells(c, r);
                if (g->IsMergedCell(c, r))
                    cell += QStringLiteral("[%1,%2]").arg(g->BaseCell(c, r).X).arg(g->BaseCell(c, r).Y);
                row << cell;
            }
            lines << row.join(' ');
        }
        return lines.join('\n');
    };
    const auto n = [](int v) { return QString::number(v); };
    // A click apart from the one before (no double click).
    const auto click = [&](int c, int r) {
        const ui::TPoint at = ScreenCentre(g, c, r);
        RunXdotool({"sleep", "0.6", "mousemove", n(at.X), n(at.Y), "click", "1", "sleep", "0.3"}, 120000);
    };
    std::vector<QString> states{shown()};
    click(5, 7);
    RunXdotool({"type", "--delay", "40", "--", "xy"}, 120000);
    RunXdotool({"key", "Return", "sleep", "0.2"}, 120000);
    if (g->EditMode) g->HideInplaceEdit();
    ASSERT_EQ(g->Cells(5, 7), "xy") << "the typing reached the cell";
    states.push_back(shown());
    click(1, 0);
    ASSERT_EQ(g->Cells(1, 1), "1") << "ascending keeps the order";
    // The rows keep their order, but the header now shows the sort: a step of its own.
    ASSERT_EQ(g->SortSettings().Column, 1);
    states.push_back(shown());
    click(1, 0);
    ASSERT_EQ(g->Cells(1, 1), "11") << "the second click sorts descending";
    ASSERT_FALSE(g->IsMergedCell(2, 8)) << "the descending sort takes the block apart";
    states.push_back(shown());
    const QString moved = g->Cells(3, 5);
    const ui::TPoint from = ScreenCentre(g, 3, 0), to = ScreenCentre(g, 6, 0);
    RunXdotool({"sleep",
                "0.6",
                "mousemove",
                n(from.X),
                n(from.Y),
                "mousedown",
                "1",
                "sleep",
                "0.2",
                "mousemove",
                n((from.X + to.X) / 2),
                n(to.Y),
                "sleep",
                "0.2",
                "mousemove",
                n(to.X),
                n(to.Y),
                "sleep",
                "0.3",
                "mouseup",
                "1",
                "sleep",
                "0.3"},
               120000);
    ASSERT_EQ(g->Cells(6, 5), moved) << "the drag moved the column";
    states.push_back(shown());
    ASSERT_TRUE(store.CanUndo()) << "the drag ended the history";
    // The keys go to the grid, focused since the clicks (another click could open an editor).
    ASSERT_TRUE(g->Focused());
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        RunXdotool({"key", "ctrl+z", "sleep", "0.2"}, 120000);
        EXPECT_EQ(shown().toStdString(), states[k - 1].toStdString()) << "Ctrl+Z back to state " << k - 1;
    }
    EXPECT_FALSE(store.CanUndo());
    EXPECT_EQ(g->SortSettings().Column, -1) << "the header shows no sort, as at the start";
    for (std::size_t k = 1; k < states.size(); ++k) {
        RunXdotool({"key", "ctrl+y", "sleep", "0.2"}, 120000);
        EXPECT_EQ(shown().toStdString(), states[k].toStdString()) << "Ctrl+Y to state " << k;
    }
    g->SetUndoRedo(nullptr);
}

}  // namespace
}  // namespace grid
