// The grid's clipboard and drag and drop on a real X server: another program (xclip) reads the
// text, HTML and rich text the grid copies and hands it text to paste, and a drag from one grid to
// another runs through Qt's drag loop with the mouse driven by xdotool. Run under Xvfb with
// -platform xcb (CTest: grid_exchange_xcb); skipped elsewhere and without the tools.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <memory>

#include "grid/core/navigation_settings.h"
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
    mouse.start("xdotool", {"mousemove",
                            QString::number(from.X),
                            QString::number(from.Y),
                            "mousedown",
                            "1",
                            "sleep",
                            "0.6",
                            "mousemove",
                            QString::number(from.X + 30),
                            QString::number(from.Y + 5),
                            "sleep",
                            "0.3",
                            "mousemove",
                            QString::number(to.X),
                            QString::number(to.Y),
                            "sleep",
                            "0.3",
                            "mousemove",
                            QString::number(to.X + 1),
                            QString::number(to.Y),
                            "sleep",
                            "0.3",
                            "mouseup",
                            "1"});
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

}  // namespace
}  // namespace grid
