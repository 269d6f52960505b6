// 10,000 short rich-text cell texts read and measured by a hidden rich edit, as the grid measures
// rich-text cells (load from a stream, then the size the content asks for), against
// QTextDocument reading the same runs written as HTML and measuring them, in the same run. After
// the runs the program prints the peer's time as a multiple of ours.
#include <benchmark/benchmark.h>

#include "qt_peer_bench.h"

#include <QApplication>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/ui/rich_edit.h"

namespace {

constexpr int kCells = 10000;

const std::vector<QByteArray>& RtfCells() {
    static const std::vector<QByteArray> cells = [] {
        std::vector<QByteArray> v;
        for (int i = 0; i < kCells; ++i)
            v.push_back(
                "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl "
                ";\\red255\\green0"
                "\\blue0;}\\pard\\f0\\fs20 Paddock " +
                QByteArray::number(i) + " \\b grazed\\b0  \\cf1\\i rain\\i0\\cf0  caf\\'e9 \\u8364?}");
        return v;
    }();
    return cells;
}

const std::vector<QString>& HtmlCells() {
    static const std::vector<QString> cells = [] {
        std::vector<QString> v;
        for (int i = 0; i < kCells; ++i)
            v.push_back(
                QStringLiteral("<p style=\"font-family:Arial; font-size:10pt\">Paddock %1 <b>grazed</b> "
                               "<span style=\"color:#ff0000\"><i>rain</i></span> café €</p>")
                    .arg(i));
        return v;
    }();
    return cells;
}

void Ours(benchmark::State& state) {
    ui::TRichEdit edit(nullptr);
    edit.SetWordWrap(false);
    long long area = 0;
    for (auto _ : state) {
        for (const QByteArray& cell : RtfCells()) {
            rtl::TMemoryStream s(std::vector<std::uint8_t>(cell.begin(), cell.end()));
            edit.Lines().LoadFromStream(&s);
            const ui::TRect r = edit.RequiredRect();
            area += r.Width() * r.Height();
        }
    }
    benchmark::DoNotOptimize(area);
    state.counters["cells"] = kCells;
}

void QtHtml(benchmark::State& state) {
    QTextDocument doc;
    doc.setDocumentMargin(0);
    double area = 0;
    for (auto _ : state) {
        for (const QString& cell : HtmlCells()) {
            doc.setHtml(cell);
            area += doc.idealWidth() * doc.size().height();
        }
    }
    benchmark::DoNotOptimize(area);
    state.counters["cells"] = kCells;
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_RichCells/zelto", Ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RichCells/QTextDocumentHtml", QtHtml)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAgainstQtPeers(
        argc, argv,
        {{"BM_RichCells/zelto", "BM_RichCells/QTextDocumentHtml",
          "CPU time for " + std::to_string(kCells) + " rich-text cells read and measured (ms)"}});
}
