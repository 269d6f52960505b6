// Paging and wheeling through 100,000 rows, each step painted, through the string grid's key and
// wheel handling (WM_KEYDOWN and WM_MOUSEWHEEL with their steps around the framework's navigation)
// against QTableView over QStandardItemModel in the same run. One iteration is one page (Page
// Down) or one wheel notch (three rows, the platform's lines per notch), then a synchronous
// repaint; at the last row the grid goes back to the first. Both run on the offscreen platform;
// after the runs the program prints the peer's time as a multiple of ours. The same page and a
// repaint in grids of 1,000 and of 1,000,000 rows show whether a step grows with the grid.
#include <benchmark/benchmark.h>

#include "qt_peer_bench.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QWheelEvent>
#include <memory>
#include <string>

#include "grid/core/string_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kCols = 6, kRows = 100001;  // a fixed row and column, 100,000 data rows
constexpr int kColWidth = kWidth / kCols, kRowHeight = 22;

QString Text(int c, int r) {
    return QStringLiteral("farm_%1 run %2").arg(r).arg(c);
}

// textPeriod > 0: the texts repeat every so many rows.
std::unique_ptr<ui::TForm> OurGrid(grid::ZOzeVuzuroVize*& out, int rows = kRows, int cols = kCols,
                                   int textPeriod = 0) {
    auto form = std::make_unique<ui::TForm>(nullptr);
    form->SetBounds(0, 0, kWidth + 20, kHeight + 40);
    form->Show();
    ui::ActivateForm(form.get());
    auto* g = new grid::ZOzeVuzuroVize(form.get());
    g->SetParent(form.get());
    g->SetBounds(0, 0, kWidth, kHeight);
    g->SetColCount(cols);
    g->SetRowCount(rows);
    g->SetDefaultColWidth(kColWidth);
    g->SetDefaultRowHeight(kRowHeight);
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < cols; ++c)
            g->SetCells(c, r, Text(c, textPeriod > 0 ? (r - 1) % textPeriod + 1 : r));
    g->SetFocus();
    g->Repaint();
    out = g;
    return form;
}

void PageOurs(benchmark::State& state) {
    grid::ZOzeVuzuroVize* g = nullptr;
    auto form = OurGrid(g);
    for (auto _ : state) {
        if (g->Row() >= kRows - 1) g->MoveColRow(1, 1, true, true);
        g->Perform(ui::WM_KEYDOWN, ui::VK_NEXT, 0);
        g->Repaint();
    }
    state.counters["rows_per_page"] = g->VisibleRowCount();
}

// The same page and a plain repaint in grids of 1,000 and of 1,000,000 data rows (two data
// columns, so the larger grid stays small in memory): what a step costs should not grow with the
// rows below and above it. Both grids hold the same 1,000 row texts (the larger one repeats
// them), so they differ only in their size, not in how often a text is drawn again.
constexpr int kScaleCols = 3;

void PageRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0)) + 1;
    grid::ZOzeVuzuroVize* g = nullptr;
    auto form = OurGrid(g, rows, kScaleCols, 1000);
    g->MoveColRow(1, rows / 2, true, true);
    for (auto _ : state) {
        if (g->Row() >= rows - 1) g->MoveColRow(1, 1, true, true);
        g->Perform(ui::WM_KEYDOWN, ui::VK_NEXT, 0);
        g->Repaint();
    }
}

void RepaintRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0)) + 1;
    grid::ZOzeVuzuroVize* g = nullptr;
    auto form = OurGrid(g, rows, kScaleCols, 1000);
    g->MoveColRow(1, rows / 2, true, true);
    for (auto _ : state) g->Repaint();
}

// The grid's default wheel action scrolls: each notch moves the top row by three.
void WheelOurs(benchmark::State& state) {
    grid::ZOzeVuzuroVize* g = nullptr;
    auto form = OurGrid(g);
    const ui::TPoint at = g->ClientToScreen({kWidth / 2, kHeight / 2});
    const ui::WPARAM down =
        static_cast<ui::WPARAM>(static_cast<std::uint16_t>(static_cast<std::int16_t>(-120))) << 16;
    for (auto _ : state) {
        if (g->TopRow() + g->VisibleRowCount() >= kRows - 1) g->SetTopRow(1);
        g->Perform(ui::WM_MOUSEWHEEL, down, ui::MakeLParam(at.X, at.Y));
        g->Repaint();
    }
    state.counters["top_row"] = g->TopRow();
}

struct TTableViewPeer {
    QStandardItemModel model{kRows - 1, kCols - 1};
    QTableView view;
    TTableViewPeer() {
        for (int r = 1; r < kRows; ++r)
            for (int c = 1; c < kCols; ++c) model.setItem(r - 1, c - 1, new QStandardItem(Text(c, r)));
        view.setModel(&model);
        view.resize(kWidth, kHeight);
        view.horizontalHeader()->setDefaultSectionSize(kColWidth);
        view.verticalHeader()->setDefaultSectionSize(kRowHeight);
        view.show();
        view.setCurrentIndex(model.index(0, 0));
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
    void Paint() {
        view.horizontalHeader()->viewport()->repaint();
        view.verticalHeader()->viewport()->repaint();
        view.viewport()->repaint();
    }
};

void WheelTableView(benchmark::State& state) {
    TTableViewPeer peer;
    QTableView& view = peer.view;
    QScrollBar* bar = view.verticalScrollBar();
    const QPointF at(kWidth / 2.0, kHeight / 2.0);
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) bar->setValue(0);
        QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
        peer.Paint();
    }
    state.counters["top_row"] = view.rowAt(0);
}

void PageTableView(benchmark::State& state) {
    TTableViewPeer peer;
    QStandardItemModel& model = peer.model;
    QTableView& view = peer.view;
    for (auto _ : state) {
        if (view.currentIndex().row() >= kRows - 2) view.setCurrentIndex(model.index(0, 0));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &key);
        peer.Paint();
    }
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_PageDown/zelto", PageOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PageDown/QTableView", PageTableView)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WheelNotch/zelto", WheelOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WheelNotch/QTableView", WheelTableView)->Unit(benchmark::kMillisecond);
    for (const int rows : {1000, 1000000}) {
        const std::string n = std::to_string(rows);
        benchmark::RegisterBenchmark(("BM_PageRows/zelto/" + n).c_str(), PageRows)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_RepaintRows/zelto/" + n).c_str(), RepaintRows)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAgainstQtPeers(
        argc, argv,
        {{"BM_PageDown/zelto", "BM_PageDown/QTableView", "one page down through 100,000 rows, painted (ms)"},
         {"BM_WheelNotch/zelto", "BM_WheelNotch/QTableView",
          "one wheel notch through 100,000 rows, painted (ms)"},
         {"BM_PageRows/zelto/1000000/1000000", "BM_PageRows/zelto/1000/1000",
          "one page down at 1,000,000 rows, against 1,000 rows (ms)"},
         {"BM_RepaintRows/zelto/1000000/1000000", "BM_RepaintRows/zelto/1000/1000",
          "one repaint at 1,000,000 rows, against 1,000 rows (ms)"}});
}
