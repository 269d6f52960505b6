// Painting a full-HD grid (1920 x 1080, 10 columns, every visible cell filled) through the string
// grid's cell painter, against QTableView over QStandardItemModel in the same run: once with plain
// texts, once with mini-HTML texts (the peer renders its HTML through QTextDocument in a delegate,
// since QTableView shows markup as text). Both run on the offscreen platform and repaint
// synchronously; after the runs the program prints each peer's time as a multiple of ours.
#include <benchmark/benchmark.h>

#include "qt_peer_bench.h"

#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <memory>

#include "grid/core/string_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"

namespace {

// Times repeated repaints of a window that is already built, filled and painted once, so setup and
// the first paint stay outside the loops. The html flag given at registration reaches PaintOurs
// and PaintTableView and chooses the cell texts; for the table view it also installs
// THtmlDelegate. Both sides take their texts from PlainText and HtmlText with the same column and
// row numbers, so they show the same content.
constexpr int kWidth = 1920, kHeight = 1080;
// 60 rows of 22 pixels make 1320, more than the height of 1080.
constexpr int kCols = 10, kRows = 60;  // more rows than fit: the visible ones are painted
constexpr int kColWidth = kWidth / kCols, kRowHeight = 22;

// The first arg call fills %1 with the row and the second %2 with the column, so column 2, row 5
// gives farm_5/run_2.
QString PlainText(int c, int r) {
    return QStringLiteral("C:/data/farms/farm_%1/run_%2.zsim").arg(r).arg(c);
}

QString HtmlText(int c, int r) {
    return QStringLiteral("<b>farm %1</b> run <i>%2</i> <font color=\"#0000FF\">done</font>").arg(r).arg(c);
}

// Form is declared first because the grid is constructed with it as owner and parent. Grid is a
// plain pointer that this struct doesn't delete.
struct TOurGrid {
    std::unique_ptr<ui::TForm> Form;
    grid::ZOzeVuzuroVize* Grid = nullptr;
    explicit TOurGrid(bool html) : Form(std::make_unique<ui::TForm>(nullptr)) {
        Form->SetBounds(0, 0, kWidth + 20, kHeight + 40);
        Form->Show();
        ui::ActivateForm(Form.get());
        Grid = new grid::ZOzeVuzuroVize(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, kWidth, kHeight);
        Grid->SetColCount(kCols);
        Grid->SetRowCount(kRows);
        Grid->SetDefaultColWidth(kColWidth);
        Grid->SetDefaultRowHeight(kRowHeight);
        // Starts at 1, leaving row 0 and column 0 without text; that makes 59 x 9 filled cells,
        // the same as the peer's model.
        for (int r = 1; r < kRows; ++r)
            for (int c = 1; c < kCols; ++c) Grid->SetCellEx(c, r, html ? HtmlText(c, r) : PlainText(c, r));
        Grid->Repaint();
    }
};

void PaintOurs(benchmark::State& state, bool html) {
    TOurGrid g(html);
    for (auto _ : state) g.Grid->Repaint();
}

// Lets the style draw the item without its text, then lays the HTML over it. A new document is
// parsed and laid out for each cell on each paint, and that cost is part of the peer's time.
class THtmlDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        // Fills the copy with the index's text, font and other item data; the option passed in is
        // const.
        initStyleOption(&opt, index);
        const QString html = opt.text;
        // Cleared only after the text has been saved, or the style would draw the raw markup under
        // the rendered text. The next line needs opt.widget to be set, as it is when a view
        // paints.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QTextDocument doc;
        doc.setDefaultFont(opt.font);
        doc.setHtml(html);
        doc.setTextWidth(opt.rect.width());
        painter->save();
        painter->translate(opt.rect.topLeft());
        // Set after the translation, so the rectangle is in the cell's own coordinates. It stops a
        // tall document from painting over the rows below; restore then undoes both for the next
        // cell.
        painter->setClipRect(QRect(QPoint(0, 0), opt.rect.size()));
        doc.documentLayout()->draw(painter, QAbstractTextDocumentLayout::PaintContext());
        painter->restore();
    }
};

void PaintTableView(benchmark::State& state, bool html) {
    // Declared before the view, so it outlives it. The model takes ownership of the items passed
    // to setItem.
    QStandardItemModel model(kRows - 1, kCols - 1);
    for (int r = 1; r < kRows; ++r)
        for (int c = 1; c < kCols; ++c)
            model.setItem(r - 1, c - 1, new QStandardItem(html ? HtmlText(c, r) : PlainText(c, r)));
    QTableView view;
    view.setModel(&model);
    // setItemDelegate doesn't take ownership, so the delegate has to stay alive here while the
    // loop paints.
    THtmlDelegate delegate;
    if (html) view.setItemDelegate(&delegate);
    view.resize(kWidth, kHeight);
    view.horizontalHeader()->setDefaultSectionSize(kColWidth);
    view.verticalHeader()->setDefaultSectionSize(kRowHeight);
    view.show();
    // Handles the events pending from show before timing starts.
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    for (auto _ : state) {
        // The headers are separate widgets with their own viewports; repainting the table's
        // viewport alone would leave them out.
        view.horizontalHeader()->viewport()->repaint();
        view.verticalHeader()->viewport()->repaint();
        view.viewport()->repaint();
    }
}

// The initializer runs before main, so the benchmarks are registered by the time main starts. The
// last argument of each call is passed on as html.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_PaintText/zelto", PaintOurs, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PaintText/QTableView", PaintTableView, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PaintHTML/zelto", PaintOurs, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PaintHTML/QTableView", PaintTableView, true)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAgainstQtPeers(
        argc, argv,
        {{"BM_PaintText/zelto", "BM_PaintText/QTableView", "painting a full-HD grid of text cells (ms)"},
         {"BM_PaintHTML/zelto", "BM_PaintHTML/QTableView", "painting a full-HD grid of HTML cells (ms)"}});
}
