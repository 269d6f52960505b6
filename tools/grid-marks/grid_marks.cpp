// One grid showing what its cell painter draws beyond plain text: an error marker under a mistyped
// word, links that underline while the mouse is on them, a rich-text cell beyond ASCII, modified
// rows, the filter-edit row with its filter-type images, the floating footer with a sum after rows
// were added, and the search bar with its glyphs. Used by xvfb_grid_marks.sh on a real X server.
//
// On start it writes, one a line on standard output, the client points the script needs:
// "link X Y" (the middle of the first link), "empty X Y" (the empty area past the last column, on
// the link's row) and "filter X Y" (the filter-type button of the filter-edit row); the screen
// rectangles "linkcell L T R B" (the link's cell), "footer L T R B" (the footer's amount),
// "searchedit", "findnext" and "matchcase" (the search bar's text box, the caption's room on its
// find-next button and the match-case box's text)
// with "footerrow ROW COUNT TEXT" (the row the footer shows, the row count and the sum),
// "leftrow [TEXT]" (what the row the footer left holds after the rows were added); and
// "anchor TEXT" whenever the mouse enters a link.
#include <QApplication>
#include <QFont>
#include <cstdio>

#include "grid/core/search_panel.h"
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

    // The floating footer sums the amounts; rows are added after it is shown and holds a sum.
    g->SetRowCount(5);
    g->FloatingFooter().SetColumnCalc(3, grid::acSUM);
    g->FloatingFooter().SetVisible(true);
    for (int r = 2; r < 4; ++r) g->SetCellEx(3, r, QString::number(r * 1.5, 'f', 2));
    g->SetRowCount(7);
    // The row the footer left is an ordinary empty row.
    Say(QStringLiteral("leftrow [%1]").arg(g->GetCellEx(3, 4)));

    g->SetCellEx(1, 2, QStringLiteral("a mistpyed word"));
    g->AddMarker(1, 2, 2, 7);
    g->SetCellEx(1, 3, QStringLiteral("<A HREF=\"first\">first link</A> and <A HREF=\"second\">second</A>"));
    g->SetCellEx(
        2, 3, QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16 Preis 5 \u20AC und \u4E2D}"));
    g->SetCellEx(1, 4, QStringLiteral("changed row"));
    for (int r = 4; r < 6; ++r) g->SetCellEx(3, r, QString::number(r * 1.5, 'f', 2));
    g->CalcFooter(-1);  // the sum of every amount, the rows added after the footer included
    g->SetRowModified(g->DisplToRealRow(4), true);
    g->SetRowModified(g->DisplToRealRow(2), true);

    // The search bar with its glyphs and its texts: a grid made in code has no captions until its
    // program gives them, as a program that shows the bar does.
    grid::TSearchFooter& search = g->SearchFooter();
    search.SetFindNextCaption(QStringLiteral("Find &next"));
    search.SetFindPrevCaption(QStringLiteral("Find &previous"));
    search.SetHighLightCaption(QStringLiteral("Highlight"));
    search.SetMatchCaseCaption(QStringLiteral("Match case"));
    search.SetVisible(true);

    form.Show();
    ui::ActivateForm(&form);
    ui::ProcessMessages();

    const ui::TRect link = g->CellRect(1, 3);
    const ui::TPoint linkAt = g->ClientToScreen({link.Left + g->XYOffset.X + 20, link.Top + 8});
    const ui::TPoint formLink = form.ScreenToClient(linkAt);
    Say(QStringLiteral("link %1 %2").arg(formLink.X).arg(formLink.Y));
    auto sayScreenRect = [&](const QString& name, ui::TWinControl* control, const ui::TRect& r) {
        const ui::TPoint a = control->ClientToScreen({r.Left, r.Top});
        const ui::TPoint b = control->ClientToScreen({r.Right, r.Bottom});
        Say(QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(a.X).arg(a.Y).arg(b.X).arg(b.Y));
    };
    sayScreenRect(QStringLiteral("linkcell"), g, link);
    const ui::TPoint empty =
        form.ScreenToClient(g->ClientToScreen({g->CellRect(3, 3).Right + 15, link.Top + 8}));
    Say(QStringLiteral("empty %1 %2").arg(empty.X).arg(empty.Y));
    const int last = g->RowCount() - 1;
    if (grid::TFooterPanel* panel = g->FooterPanel(); panel && panel->Visible()) {
        const ui::TRect amount = g->CellRect(3, 0);
        sayScreenRect(QStringLiteral("footer"), panel, {amount.Left, 0, amount.Right, panel->ClientHeight()});
    }
    Say(QStringLiteral("footerrow %1 %2 %3").arg(last).arg(g->RowCount()).arg(g->GetFormattedCell(3, last)));
    // The search bar: its text box, the caption's room on the find-next button (past its glyph)
    // and the match-case box's text.
    if (grid::TSearchPanel* bar = g->SearchPanel(); bar && bar->Visible()) {
        sayScreenRect(QStringLiteral("searchedit"), bar, bar->EditControl()->BoundsRect());
        const ui::TRect next = bar->ForwardButton()->BoundsRect();
        sayScreenRect(QStringLiteral("findnext"), bar,
                      {next.Left + 26, next.Top + 3, next.Right - 3, next.Bottom - 3});
        grid::TZvCheckBox* box = bar->MatchCase();
        sayScreenRect(QStringLiteral("matchcase"), box,
                      {box->BoxRect().Right + 2, 0, box->Width(), box->Height()});
    }
    const ui::TRect filter = g->CellRect(2, 1);
    const ui::TPoint filterAt = form.ScreenToClient(g->ClientToScreen({filter.Left + 8, filter.Top + 8}));
    Say(QStringLiteral("filter %1 %2").arg(filterAt.X).arg(filterAt.Y));
    return app.exec();
}
