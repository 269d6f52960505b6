#pragma once
// The main of the benchmarks that run a Qt-based piece of ours and a Qt peer on the same work in
// one run: Qt on the offscreen platform, Google Benchmark, then one line per pair with our CPU
// time and the peer's as a multiple of ours (above 1: the peer is slower).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct TPeerPair {
    std::string Ours;   // benchmark name of our run
    std::string Peer;   // benchmark name of the peer's run
    std::string Label;  // what the line reports, e.g. "CPU time per typed character"
};

inline int RunAgainstQtPeers(int argc, char** argv, const std::vector<TPeerPair>& pairs,
                             const std::function<void()>& setUp = {}) {
    class RatioReporter : public benchmark::ConsoleReporter {
    public:
        std::map<std::string, double> Times;
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& r : runs)
                if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                    Times[r.benchmark_name()] = r.GetAdjustedCPUTime();
            ConsoleReporter::ReportRuns(runs);
        }
    };
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (setUp) setUp();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const TPeerPair& pair : pairs) {
        const auto ours = reporter.Times.find(pair.Ours);
        const auto peer = reporter.Times.find(pair.Peer);
        if (ours != reporter.Times.end() && peer != reporter.Times.end() && ours->second > 0)
            std::printf("%s: ours %.1f, %s x%.2f\n", pair.Label.c_str(), ours->second, pair.Peer.c_str(),
                        peer->second / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
