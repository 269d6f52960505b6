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
#include <memory>

#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/services/grid_drag_drop.h"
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
    while (!p.waitForFinished(10) && t.elapsed() < 10000) QCoreApplication::processEvents();
    return p.readAllStandardOutput();
}

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// The pauses of a scripted pointer drag, in seconds: after the press, after the move past the drag
// threshold, on arriving near the target, resting on it, and before the release.
struct TDragPauses {
    double Press = 0.4, Start = 0.4, Arrive = 0.4, Rest = 1.2, Release = 0.3;
};

// Starts xdotool's real pointer drag: a press at `from`, a move to `via` (past the drag threshold),
// to 3 pixels above `to`, onto `to`, one pixel on, and the release there. The caller keeps
// answering the X server (it owns the drag loop) until the process ends.
void StartPointerDrag(QProcess& mouse, ui::TPoint from, ui::TPoint via, ui::TPoint to, const TDragPauses& p) {
    const auto n = [](int v) { return QString::number(v); };
    const auto t = [](double v) { return QString::number(v); };
    QStringList script{"mousemove", n(from.X), n(from.Y), "mousedown", "1", "sleep", t(p.Press)};
    script << "mousemove" << n(via.X) << n(via.Y) << "sleep" << t(p.Start);
    script << "mousemove" << n(to.X) << n(to.Y - 3) << "sleep" << t(p.Arrive);
    script << "mousemove" << n(to.X) << n(to.Y) << "sleep" << t(p.Rest);
    script << "mousemove" << n(to.X + 1) << n(to.Y) << "sleep" << t(p.Release) << "mouseup"
           << "1";
    mouse.start("xdotool", script);
}

void WaitForPointer(QProcess& mouse) {
    QElapsedTimer t;
    t.start();
    while (mouse.state() != QProcess::NotRunning && t.elapsed() < 15000) Pump(20);
    Pump(300);
}

// A real pointer drag whose drag loop runs inside the grid's mouse handling: from `from` past the
// threshold to `to`, released there. With `shot`, the screen is grabbed while the pointer rests
// over `to`.
void PointerDrag(ui::TPoint from, ui::TPoint to, const QString& shot = QString()) {
    if (!shot.isEmpty())
        QProcess::startDetached("sh",
                                {"-c", QStringLiteral("sleep 1.7; import -window root '%1'").arg(shot)});
    QProcess mouse;
    StartPointerDrag(mouse, from, {from.X + 12, from.Y + 2}, to, TDragPauses());
    WaitForPointer(mouse);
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
    Pump(200);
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
    Pump(300);
    auto centre = [](ZOzeVuzuroVize* g, int c, int r) {
        const ui::TRect rc = g->CellRect(c, r);
        return g->ClientToScreen({(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2});
    };
    const ui::TPoint from = centre(a, 1, 1), to = centre(b, 2, 3);
    QProcess mouse;
    // The drag loop starts here, after the press: the pointer rests longer on the source.
    TDragPauses pauses;
    pauses.Press = 0.6;
    pauses.Start = pauses.Arrive = pauses.Release = 0.3;
    pauses.Rest = 0.3;
    StartPointerDrag(mouse, from, {from.X + 30, from.Y + 5}, to, pauses);
    Pump(300);
    TGridDropSource source(a);
    int effect = 0;
    const ui::TDragResult r =
        RunTextDragDrop(source, a->GetCellEx(1, 1), QString(), effect, ui::DROPEFFECT_COPY, nullptr);
    mouse.waitForFinished(5000);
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
    Pump(400);
    ASSERT_TRUE(refusing->OleDropTargetAssigned());

    source->SetSelection({1, 1, 2, 2});
    Pump(100);
    PointerDrag(ScreenCentre(source, 1, 1), ScreenCentre(refusing, 1, 4), shots.File("drag_refused.png"));
    EXPECT_EQ(source->Cells(1, 1), "1:1");
    EXPECT_EQ(source->Cells(2, 2), "2:2");
    EXPECT_EQ(refusing->Cells(1, 4), "t1:4");
    EXPECT_EQ(source->MoveForm(), nullptr) << "the picture goes with the drag";

    source->SetSelection({1, 1, 2, 2});
    Pump(100);
    PointerDrag(ScreenCentre(source, 1, 1), ScreenCentre(taking, 1, 4), shots.File("drag_taken.png"));
    EXPECT_EQ(taking->Cells(1, 4), "1:1");
    EXPECT_EQ(taking->Cells(2, 4), "2:1");
    EXPECT_EQ(taking->Cells(1, 5), "1:2");
    EXPECT_EQ(taking->Cells(2, 5), "2:2");
    for (const ui::TPoint c : {ui::TPoint{1, 1}, ui::TPoint{2, 1}, ui::TPoint{1, 2}, ui::TPoint{2, 2}})
        EXPECT_TRUE(source->Cells(c.X, c.Y).isEmpty()) << c.X << "," << c.Y;
    EXPECT_EQ(source->MoveForm(), nullptr);
    Pump(200);
    // The drop arrow left nothing behind.
    EXPECT_FALSE(taking->ArrowWindow(arrLeft)->Visible());
}

// The drags between two grids: a source and a target (its texts marked "t") side by side on a form.
struct TSourceAndTarget {
    std::unique_ptr<ui::TForm> Form{uitest::NewForm(30, 30, 520, 240)};
    ZOzeVuzuroVize* Source = GridOn(Form.get(), 0, 250, 200);
    ZOzeVuzuroVize* Target = GridOn(Form.get(), 260, 250, 200, "t");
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
    Pump(400);

    source->SetSelection({1, 1, 2, 2});
    Pump(100);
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
    Pump(100);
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

// Rows selected disjunctly and moved by a real pointer drag inside their own grid: every row's text
// is there once afterwards, the moved rows at the drop row.
TEST(ExchangeXcb, APointerDragOfDisjunctRowsInsideTheGridKeepsEveryRow) {
    if (!OnX()) GTEST_SKIP() << "needs -platform xcb on an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    TShots shots;
    std::unique_ptr<ui::TForm> form(uitest::NewForm(30, 30, 300, 480));
    ZOzeVuzuroVize* g = GridOn(form.get(), 0, 280, 460);
    g->SetRowCount(20);
    for (int r = 0; r < 20; ++r) g->SetCells(1, r, QStringLiteral("r%1").arg(r));
    g->SetOptions(g->Options() | ui::goRowSelect);
    g->MouseActions().SetDisjunctRowSelect(true);
    g->Navigation().AllowClipboardAlways = true;
    TDragDropSettings& dd = g->DragDropSettings();
    dd.OleDropSource = dd.OleRemoveRows = dd.OleInsertRows = dd.OleEntireRows = true;
    form->Show();
    Pump(400);
    g->SetRowSelect(10, true);
    g->SetRowSelect(11, true);
    Pump(100);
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
    Pump(400);

    source->SetSelection({1, 2, 2, 3});
    Pump(100);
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
    Pump(100);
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
    Pump(400);

    source->SetSelection({1, 2, 3, 3});
    Pump(100);
    PointerDrag(ScreenCentre(source, 1, 2), ScreenCentre(target, 2, 4), shots.File("drag_whole_rows.png"));
    Pump(200);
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
        while (!Said.contains("ready") && t.elapsed() < 15000) {
            Pump(50);
            Said += QString::fromUtf8(Process.readAllStandardOutput());
        }
        return Process.state() == QProcess::Running;
    }
    // What it printed until it ended.
    QString Told() {
        QElapsedTimer t;
        t.start();
        while (Process.state() != QProcess::NotRunning && t.elapsed() < 10000) Pump(50);
        return Said + QString::fromUtf8(Process.readAllStandardOutput());
    }
    QStringList Extra;
    QString Said;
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
    Pump(400);
    TPeer sink;
    ASSERT_TRUE(sink.Start({"sink"}));

    source->SetSelection({1, 1, 2, 2});
    Pump(100);
    PointerDrag(ScreenCentre(source, 1, 1), {720, 130}, shots.File("drag_onto_another_program.png"));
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
    Pump(400);
    TPeer peer;
    peer.Extra = {"x1\tx2\r\ny1\ty2"};
    ASSERT_TRUE(peer.Start({"source"}));

    PointerDrag({720, 130}, ScreenCentre(target, 1, 4), shots.File("drag_from_another_program.png"));
    const QString told = peer.Told();
    EXPECT_TRUE(told.contains(QStringLiteral("result copy"))) << told.toStdString();
    EXPECT_EQ(target->Cells(1, 4), "x1");
    EXPECT_EQ(target->Cells(2, 4), "x2");
    EXPECT_EQ(target->Cells(1, 5), "y1");
    EXPECT_EQ(target->Cells(2, 5), "t2:5") << "the read-only cell keeps its text";
}

}  // namespace
}  // namespace grid
