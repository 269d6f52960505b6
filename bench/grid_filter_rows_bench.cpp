// Filtering 100,000 rows with a "contains" condition and removing it again: the string grid's
// filter (one condition '*7*' on a column, FilterActive on, then off) against QSortFilterProxyModel
// over QStandardItemModel with the same predicate (the column's text contains "7"), in one run.
// The `shown` counter is the rows left visible by the filter, the same for both.
#include <benchmark/benchmark.h>

#include "qt_peer_bench.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <memory>

#include "grid/core/string_grid.h"

namespace {

constexpr int kRows = 100000, kCols = 4;

QString CellText(int c, int r) {
    return QStringLiteral("item %1-%2").arg(r).arg(c);
}

void FilterOurs(benchmark::State& state) {
    grid::ZOzeVuzuroVize g(nullptr);
    g.SetColCount(kCols);
    g.SetRowCount(kRows + 1);
    g.SetFixedRows(1);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c < kCols; ++c) g.SetCells(c, r, CellText(c, r));
    grid::TFilterData& f = g.Filter().Add();
    f.Column = 1;
    f.Data = grid::fcNormal;
    f.Condition = QStringLiteral("*7*");
    int shown = 0;
    for (auto _ : state) {
        g.SetFilterActive(true);
        shown = g.RowCount() - g.FixedRows();
        g.SetFilterActive(false);
        if (g.RowCount() != kRows + 1) state.SkipWithError("rows not restored");
    }
    state.counters["shown"] = shown;
}

// The same predicate as a proxy filter: the text of column 0 contains "7".
class TContainsProxy : public QSortFilterProxyModel {
public:
    bool Active = false;
    void Refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!Active) return true;
        return sourceModel()->index(row, 0, parent).data().toString().contains(u'7');
    }
};

void FilterProxy(benchmark::State& state) {
    QStandardItemModel model(kRows, kCols - 1);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c < kCols; ++c) model.setItem(r - 1, c - 1, new QStandardItem(CellText(c, r)));
    TContainsProxy proxy;
    proxy.setSourceModel(&model);
    int shown = 0;
    for (auto _ : state) {
        proxy.Active = true;
        proxy.Refilter();
        shown = proxy.rowCount();
        proxy.Active = false;
        proxy.Refilter();
        if (proxy.rowCount() != kRows) state.SkipWithError("rows not restored");
    }
    state.counters["shown"] = shown;
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_FilterContains/zelto", FilterOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FilterContains/QSortFilterProxyModel", FilterProxy)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAgainstQtPeers(argc, argv,
                                    {{"BM_FilterContains/zelto", "BM_FilterContains/QSortFilterProxyModel",
                                      "filtering 100,000 rows by a contains condition and back (ms)"}});
}
