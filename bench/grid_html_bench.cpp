// The mini-HTML renderer over 10,000 generated cell texts of mixed markup (bold, italic, font
// colours and sizes, anchors, entities, line breaks), against QTextDocument with the equivalent
// HTML. Each side lays out every text in a 200-pixel-wide cell and draws it into a 200 x 60 image,
// as the grid measures a cell and then paints it. After the runs the program prints the peer's
// time as a multiple of ours.
#include <benchmark/benchmark.h>

#include "qt_peer_bench.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "grid/support/html_render.h"

namespace {

// Measures two renderers over one shared list of text pairs. CellTexts builds that list on its
// first call, and Ours and QtTextDocument each walk it in the same order, one using the first half
// of each pair and the other the second. For each text a run takes its height, clears the image
// and draws into it. The heights of a pass add up to the "height" counter, a figure for comparing
// how far the two layouts agree. Registration happens in the callback that main hands to
// RunAgainstQtPeers.
constexpr int kTexts = 10000;
constexpr int kCellWidth = 200, kCellHeight = 60;

// Each text in our markup and in the HTML QTextDocument reads, built from the same pieces.
const std::vector<std::pair<QString, QString>>& CellTexts() {
    // Built once, on the first call; both benchmarks call it before their timed loop, so building
    // it never counts.
    static const std::vector<std::pair<QString, QString>> texts = [] {
        struct Piece {
            const char *ours, *html;
        };
        static const Piece pieces[] = {
            {"plain words ", "plain words "},
            {"<B>bold</B> ", "<b>bold</b> "},
            {"<I>italic</I> ", "<i>italic</i> "},
            {"<U>under</U> ", "<u>under</u> "},
            {"<FONT COLOR=\"clRed\">red</FONT> ", "<font color=\"#ff0000\">red</font> "},
            {"<FONT SIZE=\"4\">larger</FONT> ", "<span style=\"font-size:14pt\">larger</span> "},
            {"<A HREF=\"http://x\">a link</A> ", "<a href=\"http://x\">a link</a> "},
            {"caf&eacute; &amp; more ", "caf&eacute; &amp; more "},
            {"<BR>", "<br>"},
            {"12.50 ", "12.50 "},
        };
        std::vector<std::pair<QString, QString>> out;
        out.reserve(kTexts);
        // A fixed start value gives the same texts in every run, which keeps results comparable
        // between runs.
        std::uint32_t seed = 4711;
        // Unsigned arithmetic wraps at 32 bits by definition, and the shift drops the low bits,
        // which repeat soonest in a generator of this form. From 4711 the first seed is
        // 1749903380; shifted it is 6835560, and modulo 5 that is 0, so the first text gets 2 + 0
        // = 2 pieces. n must not be zero.
        auto next = [&seed](std::uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < kTexts; ++i) {
            QString ours, html;
            const int count = 2 + static_cast<int>(next(5));
            for (int k = 0; k < count; ++k) {
                // One draw picks the piece for both strings, so the two halves stay equivalent.
                const Piece& p = pieces[next(std::size(pieces))];
                ours += QString::fromUtf8(p.ours);
                html += QString::fromUtf8(p.html);
            }
            out.emplace_back(ours, html);
        }
        return out;
    }();
    return texts;
}

void Ours(benchmark::State& state) {
    const auto& texts = CellTexts();
    QImage image(kCellWidth, kCellHeight, QImage::Format_RGB32);
    ui::TCanvas canvas(&image);
    canvas.Font.SetName(QStringLiteral("Tahoma"));
    canvas.Font.SetHeight(-11);
    std::int64_t height = 0;
    for (auto _ : state) {
        // Starts again in each iteration, so the counter shows the height of one pass and doesn't
        // grow with the iteration count.
        height = 0;
        for (const auto& t : texts) {
            grid::THTMLRenderParams p;
            // The measuring pass gets far more height than the 60-pixel cell, leaving room for
            // texts that wrap over many lines.
            p.Rect = ui::TRect{0, 0, kCellWidth, 10000};
            p.CheckHeight = true;
            grid::RenderHTMLText(canvas, t.first, p);
            height += p.YSize;
            image.fill(Qt::white);
            // Fresh parameters, so neither CheckHeight nor the measured size carries over into the
            // drawing pass.
            grid::THTMLRenderParams d;
            d.Rect = ui::TRect{0, 0, kCellWidth, kCellHeight};
            grid::RenderHTMLText(canvas, t.first, d);
        }
        benchmark::DoNotOptimize(height);
    }
    state.counters["height"] = static_cast<double>(height);
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void QtTextDocument(benchmark::State& state) {
    const auto& texts = CellTexts();
    QImage image(kCellWidth, kCellHeight, QImage::Format_RGB32);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    std::int64_t height = 0;
    for (auto _ : state) {
        height = 0;
        for (const auto& t : texts) {
            QTextDocument doc;
            doc.setDefaultFont(font);
            // QTextDocument's default margin would narrow the lines and add to the height.
            doc.setDocumentMargin(0);
            doc.setHtml(t.second);
            doc.setTextWidth(kCellWidth);
            // Asking for the size forces the layout; the fraction is cut off per text, so 27.9
            // adds 27.
            height += static_cast<std::int64_t>(doc.size().height());
            image.fill(Qt::white);
            // The painter ends with the loop body, before the next text fills the image again.
            QPainter painter(&image);
            doc.drawContents(&painter, QRectF(0, 0, kCellWidth, kCellHeight));
        }
        benchmark::DoNotOptimize(height);
    }
    state.counters["height"] = static_cast<double>(height);
    state.SetItemsProcessed(state.iterations() * kTexts);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAgainstQtPeers(
        argc, argv,
        {{"BM_HTML/zelto", "BM_HTML/qtextdocument",
          "CPU time per " + std::to_string(kTexts) + " texts, measured and drawn (ms)"}},
        [] {
            QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
            benchmark::RegisterBenchmark("BM_HTML/zelto", Ours)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_HTML/qtextdocument", QtTextDocument)
                ->Unit(benchmark::kMillisecond);
        });
}
