// Grouping 5,000 and 20,000 rows in groups of 10 by a column (Group) against giving the rows back
// (UnGroup) in the same run: undoing a grouping should cost about what making it did, at either
// size. The line per pair reports Group's CPU time and UnGroup's as a multiple of it; a multiple
// that grows with the size is an UnGroup that is not linear.
#include <benchmark/benchmark.h>

#include "qt_peer_bench.h"

#include <memory>
#include <string>

#include "grid/core/string_grid.h"

namespace {

constexpr int kGroupSize = 10, kCols = 4;

void Fill(grid::ZOzeVuzuroVize& g, int rows) {
    g.SetColCount(kCols);
    g.SetRowCount(rows + 1);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    for (int r = 0; r < rows; ++r) {
        g.SetCells(1, r + 1, QStringLiteral("group %1").arg(r / kGroupSize, 5, 10, QLatin1Char('0')));
        g.SetCells(2, r + 1, QString::number(r));
        g.SetCells(3, r + 1, QStringLiteral("text %1").arg(r % 97));
    }
}

// One timed step on a fresh grid of `rows` rows; `grouped` groups it untimed first. Making and
// freeing the grids stays out of the time.
void Timed(benchmark::State& state, bool grouped, void (*step)(grid::ZOzeVuzuroVize&)) {
    const int rows = static_cast<int>(state.range(0));
    std::unique_ptr<grid::ZOzeVuzuroVize> g;
    for (auto _ : state) {
        state.PauseTiming();
        g = std::make_unique<grid::ZOzeVuzuroVize>(nullptr);
        Fill(*g, rows);
        if (grouped) g->Group(1);
        state.ResumeTiming();
        step(*g);
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}

void GroupRows(benchmark::State& state) {
    Timed(state, false, [](grid::ZOzeVuzuroVize& g) { g.Group(1); });
}

void UnGroupRows(benchmark::State& state) {
    Timed(state, true, [](grid::ZOzeVuzuroVize& g) { g.UnGroup(); });
}

const bool kRegistered = [] {
    for (const int rows : {5000, 20000}) {
        benchmark::RegisterBenchmark("BM_Group", GroupRows)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        benchmark::RegisterBenchmark("BM_UnGroup", UnGroupRows)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    const auto name = [](const char* what, int rows) {
        return std::string(what) + "/" + std::to_string(rows) + "/iterations:2";
    };
    return bench::RunAgainstQtPeers(argc, argv,
                                    {{name("BM_Group", 5000), name("BM_UnGroup", 5000),
                                      "grouping 5,000 rows in 500 groups (ms), UnGroup"},
                                     {name("BM_Group", 20000), name("BM_UnGroup", 20000),
                                      "grouping 20,000 rows in 2,000 groups (ms), UnGroup"}});
}
