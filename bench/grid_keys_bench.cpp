// Paging through 100,000 rows with Page Down, each page painted, through the string grid's key
// handling (WM_KEYDOWN with its steps around the framework's navigation) against QTableView over
// QStandardItemModel in the same run. One iteration is one page: the key, then a synchronous
// repaint; at the last row the cursor goes back to the first. Both run on the offscreen platform;
// after the runs the program prints the peer's time as a multiple of ours.
#include <benchmark/benchmark.h>

#include "qt_peer_bench.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <memory>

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

void PageOurs(benchmark::State& state) {
    auto form = std::make_unique<ui::TForm>(nullptr);
    form->SetBounds(0, 0, kWidth + 20, kHeight + 40);
    form->Show();
    ui::ActivateForm(form.get());
    auto* g = new grid::ZOzeVuzuroVize(form.get());
    g->SetParent(form.get());
    g->SetBounds(0, 0, kWidth, kHeight);
    g->SetColCount(kCols);
    g->SetRowCount(kRows);
    g->SetDefaultColWidth(kColWidth);
    g->SetDefaultRowHeight(kRowHeight);
    for (int r = 1; r < kRows; ++r)
        for (int c = 1; c < kCols; ++c) g->SetCells(c, r, Text(c, r));
    g->SetFocus();
    g->Repaint();
    for (auto _ : state) {
        if (g->Row() >= kRows - 1) g->MoveColRow(1, 1, true, true);
        g->Perform(ui::WM_KEYDOWN, ui::VK_NEXT, 0);
        g->Repaint();
    }
    state.counters["rows_per_page"] = g->VisibleRowCount();
}

void PageTableView(benchmark::State& state) {
    QStandardItemModel model(kRows - 1, kCols - 1);
    for (int r = 1; r < kRows; ++r)
        for (int c = 1; c < kCols; ++c) model.setItem(r - 1, c - 1, new QStandardItem(Text(c, r)));
    QTableView view;
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    view.horizontalHeader()->setDefaultSectionSize(kColWidth);
    view.verticalHeader()->setDefaultSectionSize(kRowHeight);
    view.show();
    view.setCurrentIndex(model.index(0, 0));
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    for (auto _ : state) {
        if (view.currentIndex().row() >= kRows - 2) view.setCurrentIndex(model.index(0, 0));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &key);
        view.horizontalHeader()->viewport()->repaint();
        view.verticalHeader()->viewport()->repaint();
        view.viewport()->repaint();
    }
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_PageDown/zelto", PageOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PageDown/QTableView", PageTableView)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAgainstQtPeers(argc, argv,
                                    {{"BM_PageDown/zelto", "BM_PageDown/QTableView",
                                      "one page down through 100,000 rows, painted (ms)"}});
}
