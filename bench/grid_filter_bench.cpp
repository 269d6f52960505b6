// The grid's filter matcher over a column of 100,000 cell texts, against fnmatch(3) and Qt's
// wildcard regular expressions on the same texts, for 'ab*', '*x*y*' and '>10' (and 'ab*' without
// case). The peers know no comparisons: for '>10' they match the literal text, and a strtod
// comparison stands beside them as the floor of what a numeric filter can cost. After the runs
// the program prints each peer's time as a multiple of ours.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "grid/support/filter_match.h"

namespace {

// Times four ways of testing a text against a filter over one generated column. The column is made
// once as UTF-8 for fnmatch and strtod and converted once to QString for the grid's matcher and
// Qt's. Registration crosses the pattern table with the three pattern matchers and adds strtod for
// a single pattern. The reporter stores times under the full benchmark names, and main rebuilds
// those names to print the ratios.
constexpr int kTexts = 100000;

// A column as users fill one: words, codes, integers, decimals and dates.
const std::vector<std::string>& CellTexts() {
    static const std::vector<std::string> texts = [] {
        static const char* const words[] = {"abacus", "ab",     "axle", "xylem", "boxy",  "taxiway", "yard",
                                            "abbey",  "oxygen", "lynx", "zebra", "abyss", "pyx",     "fox"};
        std::vector<std::string> out;
        out.reserve(kTexts);
        // A fixed seed gives the same column on every run of the program, so match counts and
        // times can be compared between runs.
        std::uint32_t seed = 12345;
        auto next = [&seed](std::uint32_t n) {
            // The unsigned product wraps at 32 bits by definition. The low 8 bits are shifted out
            // because they repeat with short periods in such a generator; the result lies in 0 to
            // n - 1.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < kTexts; ++i) {
            switch (next(5)) {
                case 0: out.emplace_back(std::string(words[next(14)]) + " " + words[next(14)]); break;
                case 1: out.emplace_back(words[next(14)]); break;
                // Integers run from 0 to 24, so '>10' accepts some (11 to 24) and refuses the
                // others.
                case 2: out.emplace_back(std::to_string(next(25))); break;
                case 3: out.emplace_back(std::to_string(next(200)) + "." + std::to_string(next(100))); break;
                default:
                    // Days stop at 28, so each day and month pair is a real date; the years are
                    // 2000 to 2024.
                    out.emplace_back(std::to_string(1 + next(28)) + "/" + std::to_string(1 + next(12)) + "/" +
                                     std::to_string(2000 + next(25)));
            }
        }
        return out;
    }();
    return texts;
}

const QStringList& CellQTexts() {
    static const QStringList texts = [] {
        QStringList out;
        out.reserve(kTexts);
        // Converted before any timing loop, so neither QString matcher pays for the conversion.
        for (const std::string& t : CellTexts()) out.append(QString::fromStdString(t));
        return out;
    }();
    return texts;
}

// One filter to time. name goes into the benchmark name and must be unique, because times are
// looked up by it; that is why the second "ab*" entry is called "ab*_nocase" while its text stays
// the same.
struct Pattern {
    const char* name;
    const char* text;
    bool caseSensitive;
};
const Pattern kPatterns[] = {
    {"ab*", "ab*", true}, {"*x*y*", "*x*y*", true}, {">10", ">10", true}, {"ab*_nocase", "ab*", false}};

void Ours(benchmark::State& state, Pattern p) {
    const QStringList& texts = CellQTexts();
    const QString pattern = QString::fromLatin1(p.text);
    const rtl::FormatSettings fs = rtl::FormatSettings::Invariant();
    std::int64_t matches = 0;
    for (auto _ : state) {
        // Reset in each iteration so that the counter reports the matches of one pass, however
        // many iterations are run.
        matches = 0;
        for (const QString& t : texts)
            matches += grid::MatchFilterExpression(pattern, t, p.caseSensitive, fs) ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void Fnmatch(benchmark::State& state, Pattern p) {
    const std::vector<std::string>& texts = CellTexts();
    // Without FNM_PATHNAME a star also matches a slash. FNM_CASEFOLD is a GNU extension.
    const int flags = p.caseSensitive ? 0 : FNM_CASEFOLD;
    std::int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        // fnmatch returns 0 for a match and tests the whole text, so "ab*" does not accept a text
        // with "ab" only in the middle.
        for (const std::string& t : texts) matches += fnmatch(p.text, t.c_str(), flags) == 0 ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void QtWildcard(benchmark::State& state, Pattern p) {
    const QStringList& texts = CellQTexts();
    // The converted expression is anchored at both ends, so hasMatch() below means that the whole
    // text fits, as with fnmatch.
    QRegularExpression re(
        QRegularExpression::wildcardToRegularExpression(QString::fromLatin1(p.text)),
        p.caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
    // Compiles the expression now; otherwise that cost would fall into the timed matches.
    re.optimize();
    std::int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const QString& t : texts) matches += re.match(t).hasMatch() ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetItemsProcessed(state.iterations() * kTexts);
}

// '>10' as a bare numeric comparison on the UTF-8 texts.
void Strtod(benchmark::State& state) {
    const std::vector<std::string>& texts = CellTexts();
    std::int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const std::string& t : texts) {
            char* end = nullptr;
            const double v = std::strtod(t.c_str(), &end);
            // Three tests: something was parsed ("abacus" fails), the number fills the whole text
            // ("12/5/2010" stops at the slash and fails), and the value is above 10 ("10" fails,
            // "10.5" passes).
            matches += end != t.c_str() && *end == 0 && v > 10 ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetItemsProcessed(state.iterations() * kTexts);
}

const bool kRegistered = [] {
    for (const Pattern& p : kPatterns) {
        const std::string suffix = std::string("/") + p.name;
        benchmark::RegisterBenchmark(("BM_Filter/zelto" + suffix).c_str(), Ours, p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Filter/fnmatch" + suffix).c_str(), Fnmatch, p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Filter/qt_wildcard" + suffix).c_str(), QtWildcard, p)
            ->Unit(benchmark::kMillisecond);
    }
    // The ending is written by hand to equal the name of the '>10' pattern, which lets main find
    // this time in that row and in no other.
    benchmark::RegisterBenchmark("BM_Filter/strtod/>10", Strtod)->Unit(benchmark::kMillisecond);
    return true;
}();

// Keeps each run's CPU time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Skips aggregate rows such as mean and median, and runs without iterations. With
            // repetitions the last run's time stays in the map.
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                Times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        }
        // Passes the runs on so that the usual console table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so anything still there is a mistyped
    // option and ends the program.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time per %d texts; peers as multiples of ours (above 1: the peer is slower)\n",
                kTexts);
    for (const Pattern& p : kPatterns) {
        const auto ours = reporter.Times.find(std::string("BM_Filter/zelto/") + p.name);
        // A command-line filter may have left our run out; without a positive time of ours there
        // is nothing to divide by, so the row is dropped.
        if (ours == reporter.Times.end() || ours->second <= 0) continue;
        std::printf("%-12s ours %8.2f ms", p.name, ours->second);
        for (const char* peer : {"fnmatch", "qt_wildcard", "strtod"}) {
            const auto t = reporter.Times.find(std::string("BM_Filter/") + peer + "/" + p.name);
            // A peer that did not run for this pattern is left out of the row. With ours at 4 ms
            // and a peer at 12 ms it prints x3.00.
            if (t != reporter.Times.end()) std::printf(" | %s x%.2f", peer, t->second / ours->second);
        }
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
