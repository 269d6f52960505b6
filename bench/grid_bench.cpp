// The framework string grid against QTableWidget in the same run: a million cell writes and reads
// (1,000 x 1,000 cells), rows written from their far end, and paging through 100,000 rows with Page Down and
// a synchronous repaint after each page. Both run on the offscreen platform. After the runs the program
// prints each peer's time as a multiple of ours.
#include <benchmark/benchmark.h>

#include "qt_peer_bench.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/grids.h"

namespace {

// Measures four write, read and paging patterns, each as a pair of functions that do the same work
// on the two grids. The texts, sizes and write order match within a pair, so the two times can be
// divided. Widgets are built, and for paging also filled, before the timing loop, while clearing
// the cells and repainting happen inside it. Registration runs before main, which then hands the
// pairs to the shared runner.
constexpr int kSide = 1000;  // cells per side of the write/read square
constexpr int kPagingRows = 100000;
constexpr int kPagingCols = 5;

QString CellText(int c, int r) {
    // The first arg fills %1 with the row and the second fills %2 with the column, so CellText(2,
    // 1) gives "r1c2" although the column is passed first.
    return QStringLiteral("r%1c%2").arg(r).arg(c);
}

// One text per cell made before timing, so both sides time only the store.
const std::vector<QString>& Texts() {
    // Built on the first call, so callers must fetch it before their timing loop. Texts lie row by
    // row: cell (c, r) is at r * kSide + c, so column 2 of row 1 is at 1002. The write loops rely
    // on this order when they step through with a single index.
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        t.reserve(static_cast<std::size_t>(kSide) * kSide);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) t.push_back(CellText(c, r));
        return t;
    }();
    return texts;
}

// Holds a shown, active form with one focused grid for the length of a benchmark. Form is owned
// here; Grid is a plain pointer that this struct never deletes, and it must not be used after the
// struct is gone.
struct TGridForm {
    std::unique_ptr<ui::TForm> Form;
    ui::TStringGrid* Grid = nullptr;
    TGridForm(int cols, int rows) : Form(std::make_unique<ui::TForm>(nullptr)) {
        Form->SetBounds(0, 0, 420, 320);
        Form->Show();
        ui::ActivateForm(Form.get());
        Grid = new ui::TStringGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 400, 300);
        Grid->SetColCount(cols);
        Grid->SetRowCount(rows);
        Grid->SetFocus();
    }
};

void WriteReadOurs(benchmark::State& state) {
    TGridForm f(kSide, kSide);
    const auto& texts = Texts();
    long long chars = 0;
    for (auto _ : state) {
        // Clearing is part of the timed work, as clearContents is for the table, so each iteration
        // writes into an emptied grid instead of overwriting the last one's texts.
        f.Grid->ClearStore();
        std::size_t i = 0;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) f.Grid->SetCells(c, r, texts[i++]);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) chars += f.Grid->Cells(c, r).size();
    }
    // Using the sum of the lengths keeps the compiler from dropping the reads as dead code.
    benchmark::DoNotOptimize(chars);
    // Each cell counts twice, once written and once read: 2 x 1,000 x 1,000 = 2,000,000 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * 2LL * kSide * kSide);
}

void WriteReadTableWidget(benchmark::State& state) {
    QTableWidget table(kSide, kSide);
    table.resize(400, 300);
    table.show();
    const auto& texts = Texts();
    long long chars = 0;
    for (auto _ : state) {
        table.clearContents();
        std::size_t i = 0;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) table.setItem(r, c, new QTableWidgetItem(texts[i++]));
        // item() returns null for a cell that was never set; the loop above has filled the whole
        // square, so the result can be used unchecked.
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) chars += table.item(r, c)->text().size();
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * 2LL * kSide * kSide);
}

// Rows filled from their far end, the order a cell stream of right-to-left records writes: a
// square of 1,000 x 1,000 cells, and one row of 65,536 columns.
constexpr int kWideCols = 65536;

// Serves both shapes; cols and rows are bound at registration. Columns run from cols - 1 down to
// 0, so after the first write of a row each further one lands left of the cells already filled.
void FromRightOurs(benchmark::State& state, int cols, int rows) {
    TGridForm f(cols, rows);
    const QString text = QStringLiteral("x");
    for (auto _ : state) {
        f.Grid->ClearStore();
        for (int r = 0; r < rows; ++r)
            for (int c = cols - 1; c >= 0; --c) f.Grid->SetCells(c, r, text);
    }
    // Only writes are counted here, one per cell. The cast widens the product before it is
    // multiplied by rows.
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(cols) * rows);
}

void FromRightTableWidget(benchmark::State& state, int cols, int rows) {
    QTableWidget table(rows, cols);
    table.resize(400, 300);
    table.show();
    const QString text = QStringLiteral("x");
    for (auto _ : state) {
        table.clearContents();
        for (int r = 0; r < rows; ++r)
            for (int c = cols - 1; c >= 0; --c) table.setItem(r, c, new QTableWidgetItem(text));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(cols) * rows);
}

void PagingOurs(benchmark::State& state) {
    TGridForm f(kPagingCols, kPagingRows);
    for (int r = 0; r < kPagingRows; ++r)
        for (int c = 0; c < kPagingCols; ++c) f.Grid->SetCells(c, r, CellText(c, r));
    // Brings the filled grid up to date before timing, so the first iteration is not charged for
    // it.
    f.Grid->Update();
    long long pages = 0;
    for (auto _ : state) {
        // Without this reset a second iteration would find the current row already at the end and
        // turn no pages.
        f.Grid->SetRow(1);
        f.Grid->Update();
        // Ends when the current row is the last one, 99,999; it depends on each Page Down moving
        // the row forward.
        while (f.Grid->Row() < kPagingRows - 1) {
            f.Grid->Perform(ui::WM_KEYDOWN, ui::VK_NEXT, 0);
            f.Grid->Update();
            ++pages;
        }
    }
    // Average per iteration: 30,000 pages over 3 iterations report 10,000. Compare it between the
    // peers, since a grid that moves further per key press repaints fewer times.
    state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}

void PagingTableWidget(benchmark::State& state) {
    QTableWidget table(kPagingRows, kPagingCols);
    table.resize(400, 300);
    for (int r = 0; r < kPagingRows; ++r)
        for (int c = 0; c < kPagingCols; ++c) table.setItem(r, c, new QTableWidgetItem(CellText(c, r)));
    table.show();
    table.setFocus();
    // Delivers the events pending from show and setFocus now, so that they do not fall into the
    // first timed page.
    QCoreApplication::processEvents();
    long long pages = 0;
    for (auto _ : state) {
        table.setCurrentCell(0, 0);
        // An item view paints its cells on the viewport. repaint() draws at once, where update()
        // would only queue a paint that later ones could be merged with.
        table.viewport()->repaint();
        while (table.currentRow() < kPagingRows - 1) {
            // The event can live on the stack because sendEvent delivers it before returning and
            // does not take ownership.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QCoreApplication::sendEvent(&table, &press);
            table.viewport()->repaint();
            ++pages;
        }
    }
    state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}

// The bool exists only so that the lambda runs during static initialisation. Arguments after the
// function, such as kWideCols and 1, are passed on to it behind the state.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_GridWriteRead/zelto", WriteReadOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GridWriteRead/QTableWidget", WriteReadTableWidget)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GridPaging/zelto", PagingOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GridPaging/QTableWidget", PagingTableWidget)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GridFromRight/zelto", FromRightOurs, kSide, kSide)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GridFromRight/QTableWidget", FromRightTableWidget, kSide, kSide)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GridWideRowFromRight/zelto", FromRightOurs, kWideCols, 1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GridWideRowFromRight/QTableWidget", FromRightTableWidget, kWideCols, 1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    // Each entry gives our benchmark, the peer's and a caption. The names must equal the
    // registered strings exactly, so rename them in both places.
    return bench::RunAgainstQtPeers(
        argc, argv,
        {{"BM_GridWriteRead/zelto", "BM_GridWriteRead/QTableWidget", "a million cell writes and reads (ms)"},
         {"BM_GridPaging/zelto", "BM_GridPaging/QTableWidget", "paging through 100,000 rows (ms)"},
         {"BM_GridFromRight/zelto", "BM_GridFromRight/QTableWidget",
          "a million cell writes, each row from its far end (ms)"},
         {"BM_GridWideRowFromRight/zelto", "BM_GridWideRowFromRight/QTableWidget",
          "one row of 65,536 columns written from its far end (ms)"}});
}
