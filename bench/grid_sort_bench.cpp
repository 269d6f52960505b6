// Sorting 100,000 rows x 5 columns (numbers, words, dates) with the string grid's QSort, by a
// number, a word and a date column, and removing or inserting the first data row (RemoveRows,
// InsertRows), against QStandardItemModel's sort, removeRows and insertRows on the same data in the
// same run. The peer holds
// numbers as doubles and dates as QDate (its natural typed data); ours holds the texts and reads
// them under the sort's automatic style. Each sort starts from the unsorted order.
#include <benchmark/benchmark.h>

#include "qt_peer_bench.h"

#include <QDate>
#include <QStandardItemModel>
#include <random>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"

namespace {

// Builds one random table and loads it into both sides, as texts for the grid and as typed values
// for the model. Data creates the table on first use, and MakeOurs and MakePeer copy from it
// before timing starts. The sort runs restore the unsorted order with the clock paused before each
// sort, while the remove and insert runs keep working on the same, slowly changing table. All runs
// have fixed iteration counts, which become part of their names, so main has to spell the names
// with the same counts.
constexpr int kRows = 100000, kCols = 5;
enum TKind { kNumber, kWord, kDate };
// The sort runs use columns 0 to 2, one of each kind; columns 3 and 4 are further data that
// belongs to each row.
constexpr TKind kKinds[kCols] = {kNumber, kWord, kDate, kNumber, kWord};

// Both vectors get one entry per cell in the same order, so one index finds a cell's text and its
// typed value. The fixed seed gives the same draws in each run.
struct TData {
    std::vector<QString> Texts;  // row-major, kRows x kCols
    std::vector<QVariant> Values;
    TData() {
        std::mt19937 random(2024);
        const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ze", "pa"};
        const QDate base(1990, 1, 1);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                switch (kKinds[c]) {
                    case kNumber: {
                        // Both ends of the range can occur, so values run from 0.00 to 99999.99; a
                        // draw of 1234567 becomes 12345.67.
                        const double v = std::uniform_int_distribution<int>(0, 9999999)(random) / 100.0;
                        Texts.push_back(QString::number(v, 'f', 2));
                        Values.emplace_back(v);
                        break;
                    }
                    case kWord: {
                        QString w;
                        // Two to four syllables of two letters give words of 4 to 8 letters. Only
                        // 100 + 1,000 + 10,000 = 11,100 different words are possible, so 100,000
                        // rows are bound to hold duplicates and the sort meets equal keys.
                        for (int n = std::uniform_int_distribution<int>(2, 4)(random); n > 0; --n)
                            w += QString::fromLatin1(
                                syllables[std::uniform_int_distribution<int>(0, 9)(random)]);
                        Texts.push_back(w);
                        Values.emplace_back(w);
                        break;
                    }
                    case kDate: {
                        const QDate d = base.addDays(std::uniform_int_distribution<int>(0, 12000)(random));
                        // The text puts the day first, so comparing it as plain characters would
                        // not give the order of the QDate values; the grid has to read it as a
                        // date. With 12,001 possible days, equal dates are certain here too.
                        Texts.push_back(d.toString(QStringLiteral("dd/MM/yyyy")));
                        Values.emplace_back(d);
                        break;
                    }
                }
            }
    }
    // Row 2, column 3 is entry 2 * 5 + 3 = 13. The largest index is 499,999, well within int.
    const QString& Text(int r, int c) const { return Texts[static_cast<std::size_t>(r * kCols + c)]; }
    const QVariant& Value(int r, int c) const { return Values[static_cast<std::size_t>(r * kCols + c)]; }
};

const TData& Data() {
    static const TData data;
    return data;
}

// Data row r goes to grid row r + 1, below the header row. It overwrites every data cell, so it
// also serves to undo a sort; the grid must already have its full size.
void FillOurs(grid::ZOzeVuzuroVize& g) {
    const TData& data = Data();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) g.SetCells(c, r + 1, data.Text(r, c));
}

void MakeOurs(grid::ZOzeVuzuroVize& g) {
    g.SetColCount(kCols);
    g.SetRowCount(kRows + 1);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    FillOurs(g);
}

// The peer's sixth column keeps each row's first position, to put the rows back between runs.
void MakePeer(QStandardItemModel& model) {
    const TData& data = Data();
    model.setRowCount(kRows);
    model.setColumnCount(kCols + 1);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            auto* item = new QStandardItem;
            // Stored as a QVariant under the display role, which is the model's default sort role,
            // so numbers and dates compare by value, not as text.
            item->setData(data.Value(r, c), Qt::DisplayRole);
            model.setItem(r, c, item);
        }
        auto* item = new QStandardItem;
        item->setData(r, Qt::DisplayRole);
        model.setItem(r, kCols, item);
    }
}

void SortOurs(benchmark::State& state, int col) {
    grid::ZOzeVuzuroVize g(nullptr);
    MakeOurs(g);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this refill the second and third iterations would sort rows that are already in
        // order.
        FillOurs(g);
        state.ResumeTiming();
        g.Sort(col, grid::sdAscending);
    }
    state.counters["compares"] = g.Compares / static_cast<double>(state.iterations());
}

void SortPeer(benchmark::State& state, int col) {
    QStandardItemModel model;
    MakePeer(model);
    for (auto _ : state) {
        state.PauseTiming();
        // Column kCols holds the original row numbers as integers, so sorting by it brings back
        // the first order. Like the timed sort below, it uses the default ascending order.
        model.sort(kCols);
        state.ResumeTiming();
        model.sort(col);
    }
}

void RemoveOurs(benchmark::State& state) {
    grid::ZOzeVuzuroVize g(nullptr);
    MakeOurs(g);
    // FixedRows() is 1, so this removes the row right below the header. Rows are not put back: 20
    // iterations take the grid from 100,000 data rows to 99,980, which hardly changes the cost per
    // step.
    for (auto _ : state) g.RemoveRows(g.FixedRows(), 1);
}

void RemovePeer(benchmark::State& state) {
    QStandardItemModel model;
    MakePeer(model);
    // The model has no header row among its rows, so its first data row is 0.
    for (auto _ : state) model.removeRows(0, 1);
}

void InsertOurs(benchmark::State& state) {
    grid::ZOzeVuzuroVize g(nullptr);
    MakeOurs(g);
    // Each new row goes in above the previous one, so all data rows lie below it each time; after
    // 20 iterations there are 100,020.
    for (auto _ : state) g.InsertRows(g.FixedRows(), 1);
}

void InsertPeer(benchmark::State& state) {
    QStandardItemModel model;
    MakePeer(model);
    for (auto _ : state) model.insertRows(0, 1);
}

const bool kRegistered = [] {
    // Col has to point at a column of the named kind in kKinds.
    const struct {
        const char* Name;
        int Col;
    } sorts[] = {{"numbers", 0}, {"words", 1}, {"dates", 2}};
    for (const auto& s : sorts) {
        // The small fixed count limits the untimed work as well, since each iteration first
        // rewrites 500,000 cells.
        benchmark::RegisterBenchmark((std::string("BM_Sort/") + s.Name + "/zelto").c_str(), SortOurs, s.Col)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("BM_Sort/") + s.Name + "/QStandardItemModel").c_str(),
                                     SortPeer, s.Col)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::RegisterBenchmark("BM_RemoveFirstRow/zelto", RemoveOurs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("BM_RemoveFirstRow/QStandardItemModel", RemovePeer)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("BM_InsertFirstRow/zelto", InsertOurs)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("BM_InsertFirstRow/QStandardItemModel", InsertPeer)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    // Fixed iteration counts name the runs with their count.
    auto sort = [](const char* kind, const char* who) {
        // The library appends the count to the name, as in
        // BM_Sort/words/QStandardItemModel/iterations:3. A changed Iterations value above must be
        // changed here too, and likewise the 20 in the next two helpers.
        return std::string("BM_Sort/") + kind + "/" + who + "/iterations:3";
    };
    auto remove = [](const char* who) { return std::string("BM_RemoveFirstRow/") + who + "/iterations:20"; };
    auto insert = [](const char* who) { return std::string("BM_InsertFirstRow/") + who + "/iterations:20"; };
    return bench::RunAgainstQtPeers(
        argc, argv,
        {{sort("numbers", "zelto"), sort("numbers", "QStandardItemModel"),
          "sorting 100,000 rows by numbers (ms)"},
         {sort("words", "zelto"), sort("words", "QStandardItemModel"), "sorting 100,000 rows by words (ms)"},
         {sort("dates", "zelto"), sort("dates", "QStandardItemModel"), "sorting 100,000 rows by dates (ms)"},
         {remove("zelto"), remove("QStandardItemModel"), "removing the first data row of 100,000 (ms)"},
         {insert("zelto"), insert("QStandardItemModel"), "inserting a first data row into 100,000 (ms)"}});
}
