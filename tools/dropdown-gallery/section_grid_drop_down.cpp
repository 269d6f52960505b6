// The gallery's section of the grid drop-down: a pop-up grid of fruit with two columns, sorting on
// a header click and the typed lookup of the first column.
#include "drop_down_row.h"
#include "gallery.h"
#include "grid/dropdowns/grid_drop_down.h"

namespace gallery {

int BuildGridDropDown(ui::TWinControl* parent, int top) {
    using namespace grid::ZuzEzivezIrazOdevAvov;
    auto* fruit = Place<TZuzEzivezIrazOdevAvov>(parent, top, QStringLiteral("Grid:"));
    for (const char* header : {"Fruit", "Season"}) fruit->Columns().Add().Header = QString::fromUtf8(header);
    const char* rows[][2] = {
        {"Apple", "Autumn"}, {"Apricot", "Summer"}, {"Banana", "All year"}, {"Cherry", "Summer"}};
    for (const auto& row : rows)
        fruit->Items().Add().SetText({QString::fromUtf8(row[0]), QString::fromUtf8(row[1])});
    fruit->EndUpdate();
    fruit->SetSorting(gsSingleColumn);
    fruit->SetItemIndex(1);
    top += kHeight + kGap;
    return top;
}

}  // namespace gallery
