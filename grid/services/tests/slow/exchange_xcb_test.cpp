// The grid's clipboard and drag and drop on a real X server: another program (xclip) reads the
// text, HTML and rich text the grid copies and hands it text to paste, and a drag from one grid to
// another runs through Qt's drag loop with the mouse driven by xdotool. Run under Xvfb with
// -platform xcb (CTest: grid_exchange_xcb); skipped elsewhere and without the tools.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/services/grid_drag_drop.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/forms.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

bool OnX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs a program while this process keeps answering the X server (it owns the selection).
QByteArray RunTool(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!input.isNull()) {
        p.write(input);
        p.closeWriteChannel();
    }
    QElapsedTimer t;
    t.start();
    while (!p.waitForFinished(10) && t.elapsed() < 120000) QCoreApplication::processEvents();
    return p.readAllStandardOutput();
}

// The pauses of a scripted pointer drag, in seconds: after the press, after the move past the drag
// threshold, on arriving near the target, resting on it, and before the release. They only pace the
// pointer as a hand would: the X server hands its events on in order however late they are read, and
// what a drag's outcome depends on (a target's answer, a scroll while resting) is waited for by the
// release's condition.
struct TDragPauses {
    double Press = 0.4, Start = 0.4, Arrive = 0.4, Rest = 0.3, Release = 0.3;
};

// A real pointer drag by xdotool in three runs: the press at `from`; once `start` holds, the move to
// `via` (past the drag threshold), to 3 pixels above `to` and onto `to`; once `release` holds, one
// pixel on and the release there. A timer of this process starts each run, so they start inside
// a drag loop this process runs too. The conditions' bound is for a failure only (two minutes no
// loaded machine reaches): a run started without its condition is named in Missed.
class TPointerDrag {
public:
    using TCondition = std::function<bool()>;
    TPointerDrag(ui::TPoint from, ui::TPoint via, ui::TPoint to, const TDragPauses& p, TCondition start = {},
                 TCondition release = {}) {
        const auto n = [](int v) { return QString::number(v); };
        const auto t = [](double v) { return QString::number(v); };
        Runs.push_back({QStringList{"mousemove", n(from.X), n(from.Y), "mousedown", "1", "sleep", t(p.Press)},
                        {},
                        QStringLiteral("the press")});
        QStringList approach{"mousemove", n(via.X), n(via.Y), "sleep", t(p.Start)};
        approach << "mousemove" << n(to.X) << n(to.Y - 3) << "sleep" << t(p.Arrive);
        approach << "mousemove" << n(to.X) << n(to.Y) << "sleep" << t(p.Rest);
        Runs.push_back({approach, std::move(start), QStringLiteral("the start")});
        Runs.push_back({QStringList{"mousemove", n(to.X + 1), n(to.Y), "sleep", t(p.Release), "mouseup", "1"},
                        std::move(release), QStringLiteral("the release")});
        QObject::connect(&Timer, &QTimer::timeout, [this] { Next(); });
        Timer.start(20);
        Waited.start();
        Next();
    }
    // Keeps answering the X server until both runs have ended (the bound is for a failure only),
    // then lets in what they sent.
    void Wait() {
        QElapsedTimer t;
        t.start();
        while (!Done() && t.elapsed() < 300000) uitest::RunEventsFor(20);
        Timer.stop();
        uitest::RunEventsFor(100);
        EXPECT_TRUE(Done()) << "the pointer's runs did not end";
        EXPECT_TRUE(Missed.isEmpty()) << Missed.join(", ").toStdString() << " came without its condition";
    }
    // Keeps answering the X server until the press has come (the bound is for a failure only).
    void WaitForPress() {
        QElapsedTimer t;
        t.start();
        while ((Sent == 0 || (Sent == 1 && Mouse.state() != QProcess::NotRunning)) && t.elapsed() < 120000)
            uitest::RunEventsFor(20);
        uitest::RunEventsFor(0);
    }
    bool Done() const { return Sent == Runs.size() && Mouse.state() == QProcess::NotRunning; }
    QStringList Missed;

private:
    struct TRun {
        QStringList Args;
        TCondition When;
        QString Name;
    };
    void Next() {
        if (Sent == Runs.size() || Mouse.state() != QProcess::NotRunning) return;
        const TRun& run = Runs[Sent];
        if (run.When && !run.When()) {
            if (Waited.elapsed() < 120000) return;
            Missed << run.Name;
        }
        ++Sent;
        Waited.restart();
        Mouse.start("xdotool", run.Args);
    }
    std::vector<TRun> Runs;
    std::size_t Sent = 0;
    QProcess Mouse;
    QTimer Timer;
    QElapsedTimer Waited;
};

// A real pointer drag whose drag loop runs inside the grid's mouse handling: from `from` past the
// threshold to `to`, released there once `release` holds. With `shot`, the screen is grabbed while
// the pointer rests over `to`.
void PointerDrag(ui::TPoint from, ui::TPoint to, const QString& shot = QString(),
                 TPointerDrag::TCondition release = {}) {
    QProcess grab;
    bool grabbed = shot.isEmpty();
    TPointerDrag::TCondition whenShot = [&] {
        if (grabbed) return grab.state() == QProcess::NotRunning && (!release || release());
        grab.start("import", {"-window", "root", shot});
        grabbed = true;
        return false;
    };
    TPointerDrag drag(from, {from.X + 12, from.Y + 2}, to, TDragPauses(), {}, whenShot);
    drag.Wait();
}

TEST(ExchangeXcb, XclipReadsTextHtmlAndRichText) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xclip").isEmpty()) GTEST_SKIP() << "xclip is not installed";
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    g.Navigation().AllowRTFClipboard = true;
    g.SetCellEx(1, 1, QStringLiteral("{\\rtf1\\ansi caf\\'e9}"));
    g.SetCellEx(2, 1, QStringLiteral("b"));
    g.SetCellEx(1, 2, QStringLiteral("c"));
    g.SetCellEx(2, 2, QStringLiteral("d"));
    g.SetSelection({1, 1, 2, 2});
    g.CopySelectionToClipboard();
    const QStringList sel{"-o", "-selection", "clipboard", "-t"};
    EXPECT_EQ(QString::fromUtf8(RunTool("xclip", sel + QStringList{"UTF8_STRING"})),
              QStringLiteral("caf\u00e9\tb\r\nc\td\r\n"));
    EXPECT_EQ(RunTool("xclip", sel + QStringList{"text/rtf"}), QByteArray("{\\rtf1\\ansi caf\\'e9}"));
    g.CopyToClipBoardAsHTML();
    const QByteArray html = RunTool("xclip", sel + QStringList{"text/html"});
    EXPECT_TRUE(html.contains("<table")) << html.left(200).toStdString();
    EXPECT_TRUE(html.contains(">d<")) << html.left(400).toStdString();
}

TEST(ExchangeXcb, TextFromXclipPastesIntoCells) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xclip").isEmpty()) GTEST_SKIP() << "xclip is not installed";
    RunTool("xclip", {"-i", "-selection", "clipboard"}, QByteArray("a\tb\nc\t\"two\nlines\"\n"));
    uitest::RunEventsFor(200);
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetOptions(g.Options() | ui::goEditing);
    int rows = 0, cols = 0;
    g.PasteFromClipboardCore(1, 1, rows, cols);
    EXPECT_EQ(g.GetCellEx(1, 1), QStringLiteral("a"));
    EXPECT_EQ(g.GetCellEx(2, 1), QStringLiteral("b"));
    EXPECT_EQ(g.GetCellEx(1, 2), QStringLiteral("c"));
    EXPECT_EQ(g.GetCellEx(2, 2), QStringLiteral("two\nlines"));
    EXPECT_TRUE(g.GetCellEx(1, 3).isEmpty());
}

TEST(ExchangeXcb, ADragFromOneGridToAnotherThroughQt) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    std::unique_ptr<ui::TForm> form(uitest::NewForm(40, 40, 520, 240));
    auto* a = new ZOzeVuzuroVize(form.get());
    a->SetParent(form.get());
    a->SetBounds(0, 0, 250, 200);
    auto* b = new ZOzeVuzuroVize(form.get());
    b->SetParent(form.get());
    b->SetBounds(260, 0, 250, 200);
    for (ZOzeVuzuroVize* g : {a, b}) {
        g->SetColCount(4);
        g->SetRowCount(6);
        g->SetOptions(g->Options() | ui::goEditing);
    }
    a->SetCellEx(1, 1, QStringLiteral("dragged"));
    TGridDropTarget target(b);
    ASSERT_TRUE(ui::RegisterDragDrop(b, &target));
    form->Show();
    uitest::RunEventsFor(300);
    auto centre = [](ZOzeVuzuroVize* g, int c, int r) {
        const ui::TRect rc = g->CellRect(c, r);
        return g->ClientToScreen({(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2});
    };
    const ui::TPoint from = centre(a, 1, 1), to = centre(b, 2, 3);
    // The drag loop starts here, after the press: the pointer moves on once it runs (a timer it
    // fires first says so).
    TDragPauses pauses;
    pauses.Start = pauses.Arrive = pauses.Release = 0.3;
    bool looping = false;
    TPointerDrag mouse(from, {from.X + 30, from.Y + 5}, to, pauses, [&] { return looping; });
    mouse.WaitForPress();
    QTimer::singleShot(0, [&] { looping = true; });
    TGridDropSource source(a);
    int effect = 0;
    const ui::TDragResult r =
        RunTextDragDrop(source, a->GetCellEx(1, 1), QString(), effect, ui::DROPEFFECT_COPY, nullptr);
    mouse.Wait();
    EXPECT_EQ(r, ui::DRAGDROP_S_DROP);
    EXPECT_EQ(effect, ui::DROPEFFECT_COPY);
    EXPECT_EQ(b->GetCellEx(2, 3), QStringLiteral("dragged"));
    ui::RevokeDragDrop(b);
}

// Where screenshots go: $ZELTO_SCREENSHOT_DIR when set (kept), else a folder the test removes.
struct TShots {
    QTemporaryDir Temp;
    QString Dir = qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR")
                      ? qEnvironmentVariable("ZELTO_SCREENSHOT_DIR")
                      : Temp.path();
    QString File(const QString& name) const { return Dir + QLatin1Char('/') + name; }
};

ui::TPoint ScreenCentre(ZOzeVuzuroVize* g, int c, int r) {
    const ui::TRect rc = g->CellRect(c, r);
    return g->ClientToScreen({(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2});
}

// A 4 x 8 grid at left on the form, "c:r" in every cell after the prefix, taking drops.
ZOzeVuzuroVize* GridOn(ui::TForm* form, int left, int width, int height, const QString& prefix = QString()) {
    auto* g = new ZOzeVuzuroVize(form);
    g->SetParent(form);
    g->SetBounds(left, 0, width, height);
    g->SetDefaultColWidth(48);
    g->SetDefaultRowHeight(20);
    g->SetColCount(4);
    g->SetRowCount(8);
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c)
            g->SetCells(c, r, prefix + QStringLiteral("%1:%2").arg(c).arg(r));
    g->DragDropSettings().SetOleDropTarget(true);
    return g;
}

// Cells moved by a real pointer drag out of a grid that does not edit: a grid that takes no text
// refuses the drop and the source keeps every cell; a grid that edits takes them, and only then the
// source is emptied.
TEST(ExchangeXcb, APointerDragMovesCellsOnlyWhereTheyAreWritten) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    std::unique_ptr<ui::TForm> form(uitest::NewForm(30, 30, 780, 240));
    ZOzeVuzuroVize* source = GridOn(form.get(), 0, 250, 200);
    ZOzeVuzuroVize* refusing = GridOn(form.get(), 260, 250, 200, "t");
    ZOzeVuzuroVize* taking = GridOn(form.get(), 520, 250, 200, "t");
    source->DragDropSettings().OleDropSource = true;
    taking->SetOptions(taking->Options() | ui::goEditing);
    form->Show();
    uitest::RunEventsFor(400);
    ASSERT_TRUE(refusing->OleDropTargetAssigned());

    source->SetSelection({1, 1, 2, 2});
    uitest::RunEventsFor(100);
    PointerDrag(ScreenCentre(source, 1, 1), ScreenCentre(refusing, 1, 4), shots.File("drag_refused.png"));
    EXPECT_EQ(source->Cells(1, 1), "1:1");
    EXPECT_EQ(source->Cells(2, 2), "2:2");
    EXPECT_EQ(refusing->Cells(1, 4), "t1:4");
    EXPECT_EQ(source->MoveForm(), nullptr) << "the picture goes with the drag";

    source->SetSelection({1, 1, 2, 2});
    uitest::RunEventsFor(100);
    PointerDrag(ScreenCentre(source, 1, 1), ScreenCentre(taking, 1, 4), shots.File("drag_taken.png"));
    EXPECT_EQ(taking->Cells(1, 4), "1:1");
    EXPECT_EQ(taking->Cells(2, 4), "2:1");
    EXPECT_EQ(taking->Cells(1, 5), "1:2");
    EXPECT_EQ(taking->Cells(2, 5), "2:2");
    for (const ui::TPoint c : {ui::TPoint{1, 1}, ui::TPoint{2, 1}, ui::TPoint{1, 2}, ui::TPoint{2, 2}})
        EXPECT_TRUE(source->Cells(c.X, c.Y).isEmpty()) << c.X << "," << c.Y;
    EXPECT_EQ(source->MoveForm(), nullptr);
    uitest::RunEventsFor(200);
    // The drop arrow left nothing behind.
    EXPECT_FALSE(taking->ArrowWindow(arrLeft)->Visible());
}

// The drags between two grids: a source and a target (its texts marked "t") side by side on a form.
struct TSourceAndTarget {
    std::unique_ptr<ui::TForm> Form{uitest::NewForm(30, 30, 520, 240)};
    ZOzeVuzuroVize* Source = GridOn(Form.get(), 0, 250, 200);
    ZOzeVuzuroVize* Target = GridOn(Form.get(), 260, 250, 200, "t");
    // Each grid linked to its undo store, whole rows moved out of the source (row select, flagged
    // one by one with `disjunct`) and inserted into the editing target; the form shown.
    void ForWholeRowMoves(TZvGridUndoRedo& sourceUndo, TZvGridUndoRedo& targetUndo, bool disjunct) {
        Source->SetUndoRedo(&sourceUndo);
        Target->SetUndoRedo(&targetUndo);
        Source->SetOptions(Source->Options() | ui::goRowSelect);
        if (disjunct) Source->MouseActions().SetDisjunctRowSelect(true);
        TDragDropSettings& dd = Source->DragDropSettings();
        dd.OleDropSource = dd.OleRemoveRows = dd.OleEntireRows = true;
        Target->SetOptions(Target->Options() | ui::goEditing);
        Target->DragDropSettings().OleInsertRows = true;
        Form->Show();
        uitest::RunEventsFor(400);
    }
};

// Real pointer drags that lose no cell: dropped over the target's row header, whose fixed cells take
// no field, the block starts at the first normal column and every cell arrives before the source is
// emptied; rows flagged one by one travel all in the cell block, and the move empties only the
// columns it dragged of them (the row header stays).
TEST(ExchangeXcb, APointerDragGivesUpOnlyWhatTheDropTook) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    TSourceAndTarget grids;
    auto& [form, source, target] = grids;
    source->DragDropSettings().OleDropSource = true;
    target->SetOptions(target->Options() | ui::goEditing);
    form->Show();
    uitest::RunEventsFor(400);

    source->SetSelection({1, 1, 2, 2});
    uitest::RunEventsFor(100);
    PointerDrag(ScreenCentre(source, 1, 1), ScreenCentre(target, 0, 4), shots.File("drag_row_header.png"));
    EXPECT_EQ(target->Cells(0, 4), "t0:4");
    EXPECT_EQ(target->Cells(1, 4), "1:1");
    EXPECT_EQ(target->Cells(2, 4), "2:1");
    EXPECT_EQ(target->Cells(1, 5), "1:2");
    EXPECT_EQ(target->Cells(2, 5), "2:2");
    EXPECT_TRUE(source->Cells(1, 1).isEmpty());
    EXPECT_TRUE(source->Cells(2, 2).isEmpty());

    // The moved cells back in place for the second drag.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) source->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
    source->SetOptions(source->Options() | ui::goRowSelect);
    source->MouseActions().SetDisjunctRowSelect(true);
    source->Navigation().AllowFmtClipboard = true;
    source->SetRowSelect(2, true);
    source->SetRowSelect(5, true);
    uitest::RunEventsFor(100);
    PointerDrag(ScreenCentre(source, 1, 2), ScreenCentre(target, 1, 1), shots.File("drag_flagged_rows.png"));
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(target->Cells(c, 1), QStringLiteral("%1:2").arg(c));
        EXPECT_EQ(target->Cells(c, 2), QStringLiteral("%1:5").arg(c)) << "every flagged row arrives";
        EXPECT_TRUE(source->Cells(c, 2).isEmpty());
        EXPECT_TRUE(source->Cells(c, 5).isEmpty());
    }
    EXPECT_EQ(source->Cells(0, 2), "0:2") << "the row header was never dragged";
    EXPECT_EQ(source->Cells(0, 5), "0:5");
    EXPECT_EQ(source->Cells(1, 3), "1:3");
}

// Twenty rows ("c:r" in every cell) on a tall form, whole rows selected, taking its own drops.
ZOzeVuzuroVize* TwentyRows(ui::TForm* form) {
    ZOzeVuzuroVize* g = GridOn(form, 0, 280, 460);
    g->SetRowCount(20);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
    g->SetOptions(g->Options() | ui::goRowSelect);
    g->Navigation().AllowClipboardAlways = true;
    return g;
}

// Rows selected disjunctly and moved by a real pointer drag inside their own grid: every row's text
// is there once afterwards, the moved rows at the drop row.
TEST(ExchangeXcb, APointerDragOfDisjunctRowsInsideTheGridKeepsEveryRow) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    std::unique_ptr<ui::TForm> form(uitest::NewForm(30, 30, 300, 480));
    ZOzeVuzuroVize* g = TwentyRows(form.get());
    for (int r = 0; r < 20; ++r) g->SetCells(1, r, QStringLiteral("r%1").arg(r));
    g->MouseActions().SetDisjunctRowSelect(true);
    TDragDropSettings& dd = g->DragDropSettings();
    dd.OleDropSource = dd.OleRemoveRows = dd.OleInsertRows = dd.OleEntireRows = true;
    form->Show();
    uitest::RunEventsFor(400);
    g->SetRowSelect(10, true);
    g->SetRowSelect(11, true);
    uitest::RunEventsFor(100);
    PointerDrag(ScreenCentre(g, 1, 10), ScreenCentre(g, 1, 2), shots.File("drag_rows.png"));
    QStringList rows;
    for (int r = 0; r < g->RowCount(); ++r) rows << g->Cells(1, r);
    EXPECT_EQ(rows.join(' '), "r0 r1 r10 r11 r2 r3 r4 r5 r6 r7 r8 r9 r12 r13 r14 r15 r16 r17 r18 r19");
    EXPECT_EQ(g->MoveForm(), nullptr);
}

// Real pointer drags that give up only what the drop took: rows moved with OleRemoveRows out of a
// grid with a hidden column stay with that column (only their dragged cells are emptied); a block
// of cells dropped over the target's header row lands in its first normal row, the header intact.
TEST(ExchangeXcb, APointerDragNeverTakesWhatItDidNotCarry) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    TSourceAndTarget grids;
    auto& [form, source, target] = grids;
    TDragDropSettings& dd = source->DragDropSettings();
    dd.OleDropSource = dd.OleRemoveRows = true;
    source->SetOptions(source->Options() | ui::goRowSelect);
    source->HideColumn(3);
    // Row headers holding nothing: only the hidden column holds what the drag does not carry.
    for (int r = 0; r < source->RowCount(); ++r) source->SetCells(0, r, QString());
    target->SetOptions(target->Options() | ui::goEditing);
    form->Show();
    uitest::RunEventsFor(400);

    source->SetSelection({1, 2, 2, 3});
    uitest::RunEventsFor(100);
    PointerDrag(ScreenCentre(source, 1, 2), ScreenCentre(target, 1, 4), shots.File("drag_rows_hidden.png"));
    EXPECT_EQ(target->Cells(1, 4), "1:2");
    EXPECT_EQ(target->Cells(2, 5), "2:3");
    EXPECT_EQ(source->RowCount(), 8) << "rows holding a hidden column stay";
    EXPECT_EQ(source->GetCellEx(3, 2), "3:2");
    EXPECT_EQ(source->GetCellEx(3, 3), "3:3");
    EXPECT_TRUE(source->Cells(1, 2).isEmpty());
    EXPECT_TRUE(source->Cells(2, 3).isEmpty());

    source->Navigation().AllowFmtClipboard = true;
    source->SetSelection({1, 5, 2, 5});
    uitest::RunEventsFor(100);
    PointerDrag(ScreenCentre(source, 1, 5), ScreenCentre(target, 2, 0), shots.File("drag_block_header.png"));
    EXPECT_EQ(target->Cells(2, 0), "t2:0") << "the header row takes no cell";
    EXPECT_EQ(target->Cells(3, 0), "t3:0");
    EXPECT_EQ(target->Cells(2, 1), "1:5");
    EXPECT_EQ(target->Cells(3, 1), "2:5");
    EXPECT_TRUE(source->Cells(1, 5).isEmpty());
    EXPECT_EQ(source->GetCellEx(3, 5), "3:5");
}

// Whole rows moved by a real pointer drag onto a grid that takes whole rows and has two fixed
// columns: each row's header shows in the target's row header, its other cells from the target's
// first normal column (its second fixed column keeps its own text), and the source rows go.
TEST(ExchangeXcb, APointerDragOfWholeRowsCarriesTheirRowHeader) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    TSourceAndTarget grids;
    auto& [form, source, target] = grids;
    TDragDropSettings& dd = source->DragDropSettings();
    dd.OleDropSource = dd.OleRemoveRows = dd.OleEntireRows = true;
    source->SetOptions(source->Options() | ui::goRowSelect);
    target->SetOptions(target->Options() | ui::goEditing);
    target->SetColCount(6);
    target->SetDefaultColWidth(38);
    target->SetFixedCols(2);
    target->DragDropSettings().OleEntireRows = true;
    form->Show();
    uitest::RunEventsFor(400);

    source->SetSelection({1, 2, 3, 3});
    uitest::RunEventsFor(100);
    PointerDrag(ScreenCentre(source, 1, 2), ScreenCentre(target, 2, 4), shots.File("drag_whole_rows.png"));
    uitest::RunEventsFor(200);
    RunTool("import", {"-window", "root", shots.File("drag_whole_rows_dropped.png")});
    for (const int r : {4, 5}) {
        EXPECT_EQ(target->Cells(0, r), QStringLiteral("0:%1").arg(r - 2)) << "the row header arrives";
        EXPECT_EQ(target->Cells(1, r), QStringLiteral("t1:%1").arg(r)) << "no column lands in the header";
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(target->Cells(c + 1, r), QStringLiteral("%1:%2").arg(c).arg(r - 2));
    }
    EXPECT_EQ(source->RowCount(), 6);
    EXPECT_EQ(source->Cells(0, 2), "0:4");
    EXPECT_EQ(source->Cells(1, 2), "1:4");
}

// Another program on the screen (grid_drag_peer, started beside this test program), showing a
// window at 600,40 of 240 x 180 in the given mode; ends the test when it cannot start.
struct TPeer {
    QProcess Process;
    bool Start(const QStringList& args) {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/grid_drag_peer");
        if (!QFileInfo(program).isExecutable()) return false;
        Process.start(
            program, args + QStringList{"600", "40", "240", "180"} + Extra + QStringList{"-platform", "xcb"});
        QElapsedTimer t;
        t.start();
        while (!Said("ready") && Process.state() != QProcess::NotRunning && t.elapsed() < 120000)
            uitest::RunEventsFor(50);
        return Process.state() == QProcess::Running;
    }
    // Whether it printed `word` so far.
    bool Said(const QString& word) {
        Heard += QString::fromUtf8(Process.readAllStandardOutput());
        return Heard.contains(word);
    }
    // What it printed until it ended.
    QString Told() {
        QElapsedTimer t;
        t.start();
        while (Process.state() != QProcess::NotRunning && t.elapsed() < 120000) uitest::RunEventsFor(50);
        return Heard + QString::fromUtf8(Process.readAllStandardOutput());
    }
    QStringList Extra;
    QString Heard;
};

// Cells moved by a real pointer drag onto another program that takes the drop as a move: it gets the
// text, but whether it kept any of it the source cannot learn, so the source keeps every cell.
TEST(ExchangeXcb, APointerDragOntoAnotherProgramKeepsTheSource) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    TSourceAndTarget grids;
    ZOzeVuzuroVize* source = grids.Source;
    source->DragDropSettings().OleDropSource = true;
    grids.Form->Show();
    uitest::RunEventsFor(400);
    TPeer sink;
    ASSERT_TRUE(sink.Start({"sink"}));

    source->SetSelection({1, 1, 2, 2});
    uitest::RunEventsFor(100);
    // Released once the other program has answered the drag over it.
    PointerDrag(ScreenCentre(source, 1, 1), {720, 130}, shots.File("drag_onto_another_program.png"),
                [&] { return sink.Said("over"); });
    const QString told = sink.Told();
    EXPECT_TRUE(told.contains(QStringLiteral("dropped\n1:1\t2:1"))) << told.toStdString();
    for (const ui::TPoint c : {ui::TPoint{1, 1}, ui::TPoint{2, 1}, ui::TPoint{1, 2}, ui::TPoint{2, 2}})
        EXPECT_EQ(source->Cells(c.X, c.Y), QStringLiteral("%1:%2").arg(c.X).arg(c.Y));
    EXPECT_EQ(source->MoveForm(), nullptr);
}

// Text dragged from another program onto a grid that writes only part of it (a read-only cell in
// the way): the grid answers that program a copy, never a move after which it would delete the
// text the grid left out.
TEST(ExchangeXcb, ADragFromAnotherProgramIsAnsweredACopy) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    TSourceAndTarget grids;
    ZOzeVuzuroVize* target = grids.Target;
    target->SetOptions(target->Options() | ui::goEditing);
    target->SetReadOnly(2, 5, true);
    grids.Form->Show();
    uitest::RunEventsFor(400);
    TPeer peer;
    peer.Extra = {"x1\tx2\r\ny1\ty2"};
    ASSERT_TRUE(peer.Start({"source"}));

    // Released once the grid's answer has reached the other program.
    PointerDrag({720, 130}, ScreenCentre(target, 1, 4), shots.File("drag_from_another_program.png"),
                [&] { return peer.Said("accepted"); });
    const QString told = peer.Told();
    EXPECT_TRUE(told.contains(QStringLiteral("result copy"))) << told.toStdString();
    EXPECT_EQ(target->Cells(1, 4), "x1");
    EXPECT_EQ(target->Cells(2, 4), "x2");
    EXPECT_EQ(target->Cells(1, 5), "y1");
    EXPECT_EQ(target->Cells(2, 5), "t2:5") << "the read-only cell keeps its text";
}

// ---- drags and undo under the real pointer ---------------------------------------------------------

// Every text of a grid row by row; empty cells at a row's end are left out (a drop may add columns,
// which its undo leaves).
std::string AllTexts(ZOzeVuzuroVize* g) {
    QStringList all;
    for (int r = 0; r < g->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g->AllColCount(); ++c) row << g->Cells(c, r);
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
        all << row.join('|');
    }
    return all.join('\n').toStdString();
}

QString Column(ZOzeVuzuroVize* g, int col, int from, int to) {
    QStringList out;
    for (int r = from; r <= to; ++r) out << g->Cells(col, r);
    return out.join(' ');
}

// Whole rows 3 and 7, flagged one by one, moved by the pointer to another grid that inserts them at
// its row 5; each grid's undo store holds its part of the move, and the two undo as one: one undo in
// either grid gives both back as they began, and one redo in the other, as after the move.
TEST(ExchangeXcb, WholeRowsMovedByThePointerComeBackByOneUndoInEitherGrid) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    for (const bool targetFirst : {true, false}) {
        SCOPED_TRACE(targetFirst ? "target undone first" : "source undone first");
        TSourceAndTarget grids;
        auto& [form, source, target] = grids;
        TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
        grids.ForWholeRowMoves(sourceUndo, targetUndo, true);
        source->SetRowSelect(3, true);
        source->SetRowSelect(7, true);
        const std::string sourceStart = AllTexts(source), targetStart = AllTexts(target);
        uitest::RunEventsFor(100);
        PointerDrag(ScreenCentre(source, 1, 3), ScreenCentre(target, 1, 5),
                    shots.File(targetFirst ? "drag_rows_undo_target.png" : "drag_rows_undo_source.png"));
        ASSERT_EQ(source->RowCount(), 6);
        ASSERT_EQ(target->RowCount(), 10);
        const std::string sourceMoved = AllTexts(source), targetMoved = AllTexts(target);
        EXPECT_NE(targetMoved.find("1:3"), std::string::npos);
        EXPECT_NE(targetMoved.find("1:7"), std::string::npos);
        // One undo in either grid takes the whole move back, and one redo in the other moves the
        // rows again.
        (targetFirst ? targetUndo : sourceUndo).Undo();
        EXPECT_EQ(AllTexts(source), sourceStart);
        EXPECT_EQ(AllTexts(target), targetStart);
        (targetFirst ? sourceUndo : targetUndo).Undo();
        EXPECT_EQ(AllTexts(source), sourceStart);
        EXPECT_EQ(AllTexts(target), targetStart);
        (targetFirst ? sourceUndo : targetUndo).Redo();
        EXPECT_EQ(AllTexts(source), sourceMoved);
        EXPECT_EQ(AllTexts(target), targetMoved);
        source->SetUndoRedo(nullptr);
        target->SetUndoRedo(nullptr);
    }
}

// Whole rows with the cell format moved by the pointer to another grid: the source's formats and
// check box come back with its rows by one undo, and go again by redo.
TEST(ExchangeXcb, WholeRowsMovedByThePointerWithTheCellFormatComeBackWithTheirFormats) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    TSourceAndTarget grids;
    auto& [form, source, target] = grids;
    TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
    source->Navigation().AllowFmtClipboard = true;
    source->GetCellProperties(1, 3)->SetBrushColor(ui::clRed);
    source->AddCheckBox(2, 3, true, false);
    grids.ForWholeRowMoves(sourceUndo, targetUndo, true);
    // A block of whole rows moves only where every cell of it finds a column.
    target->SetColCount(source->ColCount() + 2);
    source->SetRowSelect(3, true);
    const auto formatted = [&] {
        return source->HasCellProperties(1, 3) && source->GetGridObject(1, 3)->BrushColor() == ui::clRed &&
               source->IsChecked(2, 3);
    };
    const std::string sourceStart = AllTexts(source);
    uitest::RunEventsFor(100);
    PointerDrag(ScreenCentre(source, 1, 3), ScreenCentre(target, 1, 5), shots.File("drag_rows_formats.png"));
    ASSERT_NE(AllTexts(source), sourceStart) << "the row moved";
    EXPECT_FALSE(formatted());
    for (int round = 0; round < 2; ++round) {
        targetUndo.Undo();
        EXPECT_EQ(AllTexts(source), sourceStart);
        EXPECT_TRUE(formatted());
        sourceUndo.Redo();
        EXPECT_FALSE(formatted());
    }
    source->SetUndoRedo(nullptr);
    target->SetUndoRedo(nullptr);
}

// Twenty rows in a grid of their own, linked to an undo store, rows 10-11 moved by the pointer onto
// row 12 (no insertion: the drop writes over rows 12-13 and the move removes rows 10-11). `Start`
// holds the texts before the move.
struct TRowsMovedOverNeighbours {
    std::unique_ptr<ui::TForm> Form{uitest::NewForm(30, 30, 300, 480)};
    ZOzeVuzuroVize* Grid = TwentyRows(Form.get());
    TZvGridUndoRedo Undo{nullptr};
    std::string Start;
    explicit TRowsMovedOverNeighbours(const QString& shot = QString()) {
        Grid->SetUndoRedo(&Undo);
        TDragDropSettings& dd = Grid->DragDropSettings();
        dd.OleDropSource = dd.OleRemoveRows = dd.OleEntireRows = true;
        Form->Show();
        uitest::RunEventsFor(400);
        Grid->SetSelection({1, 10, Grid->ColCount() - 1, 11});
        Start = AllTexts(Grid);
        uitest::RunEventsFor(100);
        PointerDrag(ScreenCentre(Grid, 1, 10), ScreenCentre(Grid, 1, 12), shot);
    }
    ~TRowsMovedOverNeighbours() { Grid->SetUndoRedo(nullptr); }
};

// Rows 10-11 of twenty moved by the pointer onto row 12 of their own grid, which does not insert:
// the drop writes over rows 12-13 and the move removes rows 10-11, so twenty rows become eighteen;
// one undo gives back all twenty with every text, and redo the eighteen.
TEST(ExchangeXcb, RowsMovedByThePointerOverTheirNeighboursComeBackWithOneUndo) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    TRowsMovedOverNeighbours moved(shots.File("drag_rows_over_neighbours.png"));
    ZOzeVuzuroVize* g = moved.Grid;
    ASSERT_EQ(g->RowCount(), 18);
    EXPECT_EQ(Column(g, 1, 9, 12), "1:9 1:10 1:11 1:14");
    moved.Undo.Undo();
    EXPECT_EQ(g->RowCount(), 20);
    EXPECT_EQ(AllTexts(g), moved.Start);
    EXPECT_FALSE(moved.Undo.CanUndo()) << "the move is one step";
    moved.Undo.Redo();
    EXPECT_EQ(g->RowCount(), 18);
    EXPECT_EQ(Column(g, 1, 9, 12), "1:9 1:10 1:11 1:14");
}

// Rows changed by code after a real pointer move, then undone: the undo stores follow the change in
// each item's own numbering, so nothing is lost or doubled. Rows 10-11 moved over their neighbours,
// then row 2 hidden: one undo and showing every row give all twenty rows back in order. Rows 3-4
// moved to the other grid, then the row now at 3 removed by code: undoing the target and then the
// source brings row 3's text back.
TEST(ExchangeXcb, RowChangesByCodeAfterAPointerMoveLoseNothingOnUndo) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    {
        TRowsMovedOverNeighbours moved;
        ASSERT_EQ(moved.Grid->RowCount(), 18);
        moved.Grid->HideRow(2);
        moved.Undo.Undo();
        moved.Grid->UnHideRowsAll();
        EXPECT_EQ(AllTexts(moved.Grid), moved.Start);
    }
    TSourceAndTarget grids;
    auto& [form, source, target] = grids;
    TZvGridUndoRedo sourceUndo(nullptr), targetUndo(nullptr);
    grids.ForWholeRowMoves(sourceUndo, targetUndo, false);
    source->SetSelection({1, 3, source->ColCount() - 1, 4});
    uitest::RunEventsFor(100);
    PointerDrag(ScreenCentre(source, 1, 3), ScreenCentre(target, 1, 5));
    ASSERT_EQ(source->RowCount(), 6);
    ASSERT_EQ(Column(source, 1, 3, 3), "1:5");
    source->RemoveRows(3, 1);
    targetUndo.Undo();
    while (sourceUndo.CanUndo()) sourceUndo.Undo();
    EXPECT_EQ(Column(source, 1, 0, source->RowCount() - 1), "1:0 1:1 1:2 1:3 1:4 1:6 1:7");
    source->SetUndoRedo(nullptr);
    target->SetUndoRedo(nullptr);
}

// What a grid shows while a real pointer drag passes over it, read every 40 ms from inside the drag
// loop: where the pointer is, the cell under it, the grid's top row and left column, and the drop
// arrow beside the rows.
struct TDragWatch {
    struct TSample {
        ui::TPoint Pointer;
        int Col, Row, TopRow, LeftCol;
        bool ArrowShown;
        int ArrowLeft;
        int ExpectedArrowLeft;  // beside the cell under the pointer (the first normal column at least)
    };
    explicit TDragWatch(ZOzeVuzuroVize* g) : Grid(g) {
        Timer.setInterval(40);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            TSample s{};
            s.Pointer = ui::GetCursorPos();
            Grid->ScreenToCell(s.Pointer, s.Col, s.Row);
            s.TopRow = Grid->TopRow();
            s.LeftCol = Grid->LeftCol();
            TArrowWindow* arrow = Grid->ArrowWindow(arrLeft);
            s.ArrowShown = arrow && arrow->Visible();
            s.ArrowLeft = arrow ? arrow->Left() : 0;
            s.ExpectedArrowLeft = Grid->CellRect(std::max(s.Col, Grid->FixedCols()), s.Row).Left - 10;
            Samples.push_back(s);
        });
        Timer.start();
    }
    // The samples taken after the pointer had rested at p for at least `settled` samples.
    std::vector<TSample> Resting(ui::TPoint p, int settled) const {
        std::vector<TSample> out;
        int still = 0;
        for (const TSample& s : Samples) {
            still = s.Pointer.X == p.X && s.Pointer.Y == p.Y ? still + 1 : 0;
            if (still > settled) out.push_back(s);
        }
        return out;
    }
    ZOzeVuzuroVize* Grid;
    QTimer Timer;
    std::vector<TSample> Samples;
};

// The grids shown for a drag of the source's cell (1, 1) onto the target, which edits.
void ShowForEdgeDrag(TSourceAndTarget& grids) {
    grids.Source->DragDropSettings().OleDropSource = true;
    grids.Target->SetOptions(grids.Target->Options() | ui::goEditing);
    grids.Form->Show();
    uitest::RunEventsFor(400);
    grids.Source->SetSelection({1, 1, 1, 1});
    uitest::RunEventsFor(100);
}

// A real pointer drag of the source's cell (1, 1) that rests at `to` until `rested` holds of what
// the watch saw there and is released there, watched on its target until the release.
void DragAndRest(ZOzeVuzuroVize* source, TDragWatch& watch, ui::TPoint to,
                 const std::function<bool()>& rested) {
    const ui::TPoint from = ScreenCentre(source, 1, 1);
    TPointerDrag mouse(from, {from.X + 12, from.Y + 2}, to, TDragPauses(), {}, rested);
    mouse.Wait();
    watch.Timer.stop();
}

// A real pointer drag resting on the row the target's bottom edge cuts: Qt reports no move while
// the pointer rests, yet the grid keeps scrolling down a row at a time, and the drop lands in the
// row then under the pointer.
TEST(ExchangeXcb, ThePointerRestingAtTheBottomEdgeKeepsTheGridScrolling) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TSourceAndTarget grids;
    ZOzeVuzuroVize *source = grids.Source, *target = grids.Target;
    target->SetRowCount(60);
    ShowForEdgeDrag(grids);
    const ui::TRect cut = target->CellRect(1, target->TopRow() + target->VisibleRowCount());
    ASSERT_GT(cut.Bottom, cut.Top) << "a row cut by the bottom edge";
    const ui::TPoint to = target->ClientToScreen({(cut.Left + cut.Right) / 2, cut.Top + 6});
    TDragWatch watch(target);
    const auto restingTops = [&] {
        std::set<int> tops;
        for (const TDragWatch::TSample& s : watch.Resting(to, 3)) tops.insert(s.TopRow);
        return tops;
    };
    // Released once the grid has scrolled on while the pointer rested, or after the failure bound.
    DragAndRest(source, watch, to, [&] { return restingTops().size() >= 5; });
    EXPECT_GE(restingTops().size(), 5u)
        << "one row a tick while the pointer rests, not one for its last move";
    // The drop went to the row under the pointer at the release, far below the first view.
    int col = -1, row = -1;
    target->ScreenToCell({to.X + 1, to.Y}, col, row);
    EXPECT_GE(row, 12);
    EXPECT_EQ(target->Cells(1, row), "1:1");
    EXPECT_TRUE(source->Cells(1, 1).isEmpty());
}

// A real pointer drag resting on the column the target's right edge cuts: the grid scrolls to the
// right, and whenever it has, the drop arrow stands beside the cell now under the pointer, not the
// one that was there before the scroll; the drop lands in that cell.
TEST(ExchangeXcb, TheDropArrowFollowsAHorizontalScroll) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TSourceAndTarget grids;
    ZOzeVuzuroVize *source = grids.Source, *target = grids.Target;
    target->SetColCount(14);
    // Wide columns: the one the right edge cuts shows a good part of itself.
    target->SetDefaultColWidth(52);
    ShowForEdgeDrag(grids);
    const ui::TRect cut = target->CellRect(target->LeftCol() + target->VisibleColCount(), 3);
    ASSERT_GT(cut.Right, cut.Left) << "a column cut by the right edge";
    const ui::TPoint to = target->ClientToScreen({cut.Left + 10, (cut.Top + cut.Bottom) / 2});
    const int left = target->LeftCol();
    TDragWatch watch(target);
    // Released once several samples were taken after the grid scrolled with the arrow showing.
    DragAndRest(source, watch, to, [&] {
        int after = 0;
        for (const TDragWatch::TSample& s : watch.Resting(to, 3)) after += s.LeftCol != left && s.ArrowShown;
        return after >= 5;
    });
    int scrolled = 0, beside = 0;
    std::string first;
    for (const TDragWatch::TSample& s : watch.Resting(to, 3)) {
        if (s.LeftCol == left || !s.ArrowShown) continue;
        ++scrolled;
        if (s.ArrowLeft == s.ExpectedArrowLeft)
            ++beside;
        else if (first.empty())
            first = "left column " + std::to_string(s.LeftCol) + ", the pointer over column " +
                    std::to_string(s.Col) + ", the arrow at " + std::to_string(s.ArrowLeft) + " for " +
                    std::to_string(s.ExpectedArrowLeft);
    }
    EXPECT_EQ(beside, scrolled) << first;
    EXPECT_GT(scrolled, 0) << "the grid scrolled while the pointer rested";
    EXPECT_GT(target->LeftCol(), left);
    int col = -1, row = -1;
    target->ScreenToCell({to.X + 1, to.Y}, col, row);
    EXPECT_EQ(target->Cells(col, row), "1:1") << "the drop lands where the arrow stood";
}

}  // namespace
}  // namespace grid
