// One grid showing what its cell painter draws beyond plain text: an error marker under a mistyped
// word, links that underline while the mouse is on them, a rich-text cell beyond ASCII, modified
// rows, the filter-edit row with its filter-type images, the floating footer with a sum after rows
// were added, and the search bar with its glyphs. Used by xvfb_grid_marks.sh on a real X server.
//
// On start it writes, one a line on standard output, the client points the script needs:
// "link X Y" (the middle of the first link) and "filter X Y" (the filter-type button of the
// filter-edit row), and "anchor TEXT" whenever the mouse enters a link.
#include <QApplication>
#include <QFont>
#include <cstdio>

#include "grid/core/string_grid.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"

namespace {

void Say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    ui::SetAppFormatSettings(rtl::FormatSettings::FromLocale());
    grid::GridUnitStartup();

    ui::TForm form(nullptr);
    form.SetCaption(QStringLiteral("Grid marks"));
    form.SetBounds(20, 20, 640, 360);

    auto* g = new grid::ZOzeVuzuroVize(&form);
    g->SetParent(&form);
    g->SetBounds(8, 8, 620, 340);
    g->SetColCount(4);
    g->SetRowCount(4);
    g->SetFixedRows(2);
    g->SetFixedCols(1);
    g->SetDefaultRowHeight(24);
    g->SetColWidths(0, 40);
    g->SetColWidths(1, 200);
    g->SetColWidths(2, 180);
    g->SetColWidths(3, 150);
    g->SetColumnHeaders(
        {QString(), QStringLiteral("Text"), QStringLiteral("Rich text"), QStringLiteral("Amount")});

    // Row 1: the filter-edit row, each column showing its filter type.
    g->FilterEdit().SetRow(1);
    g->FilterEdit().SetEnabled(true);

    // Links underline only while hovered.
    g->URLUnderlineOnHover = true;
    g->OnAnchorEnter = [](ui::TComponent*, int, int, const QString& anchor) {
        Say(QStringLiteral("anchor ") + anchor);
    };

    // Modified rows are marked in column 0.
    g->ShowModified().Enabled = true;

    // The floating footer sums the amounts; rows are added after it is shown.
    g->FloatingFooter().SetColumnCalc(3, grid::acSUM);
    g->FloatingFooter().SetVisible(true);
    g->SetRowCount(7);

    g->SetCellEx(1, 2, QStringLiteral("a mistpyed word"));
    g->AddMarker(1, 2, 2, 7);
    g->SetCellEx(1, 3, QStringLiteral("<A HREF=\"first\">first link</A> and <A HREF=\"second\">second</A>"));
    g->SetCellEx(
        2, 3, QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16 Preis 5 \u20AC und \u4E2D}"));
    g->SetCellEx(1, 4, QStringLiteral("changed row"));
    for (int r = 2; r < 6; ++r) g->SetCellEx(3, r, QString::number(r * 1.5, 'f', 2));
    g->SetRowModified(g->DisplToRealRow(4), true);
    g->SetRowModified(g->DisplToRealRow(2), true);

    // The search bar with its glyphs.
    g->SearchFooter().SetVisible(true);

    form.Show();
    ui::ActivateForm(&form);
    ui::ProcessMessages();

    const ui::TRect link = g->CellRect(1, 3);
    const ui::TPoint linkAt = g->ClientToScreen({link.Left + g->XYOffset.X + 20, link.Top + 8});
    const ui::TPoint formLink = form.ScreenToClient(linkAt);
    Say(QStringLiteral("link %1 %2").arg(formLink.X).arg(formLink.Y));
    const ui::TRect filter = g->CellRect(2, 1);
    const ui::TPoint filterAt = form.ScreenToClient(g->ClientToScreen({filter.Left + 8, filter.Top + 8}));
    Say(QStringLiteral("filter %1 %2").arg(filterAt.X).arg(filterAt.Y));
    return app.exec();
}
