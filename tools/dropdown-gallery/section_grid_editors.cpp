// The gallery's grid of cell editors: one column for each editor kind, its name in the header and
// a value in the cell below that the kind's editor opens on. A click on a cell opens its editor;
// each finished edit is told on the standard output ("edDateEdit: 15/01/2023").
#include <QString>
#include <QStringList>
#include <array>
#include <cstdio>
#include <type_traits>

#include "gallery.h"
#include "grid/core/string_grid.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/grid_picker_editors.h"

namespace gallery {

namespace {

struct TKindColumn {
    const char* Name;
    const char* Sample;
};

// In the order of TEditorType.
constexpr std::array<TKindColumn, grid::kEditorKindCount> kColumns{{
    {"edNormal", "text"},
    {"edSpinEdit", "42"},
    {"edComboEdit", "red"},
    {"edComboList", "green"},
    {"edEditBtn", "file.txt"},
    {"edCheckBox", "option"},
    {"edDateEdit", "31/01/2023"},
    {"edDateEditUpDown", "31/01/2023"},
    {"edTimeEdit", "14:30:00"},
    {"edButton", "press"},
    {"edDataCheckBox", ""},
    {"edNumeric", "123"},
    {"edPositiveNumeric", "7"},
    {"edFloat", "3.25"},
    {"edCapital", "Capital"},
    {"edMixedCase", "Mixed Case"},
    {"edPassword", "secret"},
    {"edUnitEditBtn", "12 cm"},
    {"edLowerCase", "lower"},
    {"edUpperCase", "UPPER"},
    {"edFloatSpinEdit", "2.5"},
    {"edTimeSpinEdit", "08:15:00"},
    {"edDateSpinEdit", "31/01/2023"},
    {"edNumericEditBtn", "99"},
    {"edFloatEditBtn", "1.5"},
    {"edCustom", "custom"},
    {"edRichEdit", "rich"},
    {"edNone", "read only"},
    {"edDateTimeEdit", "31/01/2023 14:30:00"},
    {"edValidChars", "abc"},
    {"edTrackbarDropDown", "5"},
    {"edMemoDropDown", "a memo"},
    {"edCalculatorDropDown", "12"},
    {"edTimePickerDropDown", "14:30:00"},
    {"edDetailDropDown", "detail"},
    {"edGridDropDown", "Banana"},
    {"edColorPickerDropDown", ""},
    {"edImagePickerDropDown", ""},
    {"edZvGridDropDown", "Apricot"},
    {"edControlDropDown", "control"},
    {"edPositiveFloat", "0.5"},
    {"edNumericUnitEditBtn", "3 kg"},
    {"edFloatUnitEditBtn", "1.5 m"},
    {"edMaskEditBtn", "AB-12"},
}};

constexpr int kGridHeight = 64;

// The rows of the two list drop-downs: a fruit and its colour.
constexpr std::array<std::array<const char*, 2>, 4> kFruits{{
    {"Apple", "red"},
    {"Apricot", "orange"},
    {"Banana", "yellow"},
    {"Cherry", "dark red"},
}};

template <class Editor>
void FillFruits(Editor& e) {
    e.Columns().Clear();
    e.Items().Clear();
    for (const char* header : {"Fruit", "Colour"}) e.Columns().Add().Header = QString::fromLatin1(header);
    for (const auto& fruit : kFruits) {
        const QStringList texts{QString::fromLatin1(fruit[0]), QString::fromLatin1(fruit[1])};
        if constexpr (std::is_same_v<Editor, grid::TGridGridDropDown>)
            e.Items().Add().Text = texts;
        else
            e.Items().Add().SetText(texts);
    }
}

}  // namespace

int BuildGridEditors(ui::TWinControl* parent, int top) {
    // The grid's window messages ("GridEditDone" tells the end of an edit), as the program does.
    grid::GridUnitStartup();
    auto* g = new grid::ZOzeVuzuroVize(parent);
    g->SetName(QStringLiteral("EditorGrid"));
    g->SetParent(parent);
    g->SetBounds(8, top, 744, kGridHeight);
    // Where the grid sits in the form, for the X-server drive (the sections above it may grow).
    std::printf("at|Grid cell editors|%d|%d|%d|%d\n", g->Left(), g->Top(), g->Width(), g->Height());
    std::fflush(stdout);
    g->SetColCount(grid::kEditorKindCount);
    g->SetRowCount(2);
    g->SetFixedCols(0);
    g->SetFixedRows(1);
    g->SetDefaultColWidth(124);
    g->SetDefaultRowHeight(22);
    g->SetOptions(g->Options() | ui::goEditing);
    g->MouseActions().DirectEdit = true;
    for (int c = 0; c < grid::kEditorKindCount; ++c) {
        g->SetCells(c, 0, QString::fromLatin1(kColumns[static_cast<std::size_t>(c)].Name));
        g->SetCells(c, 1, QString::fromLatin1(kColumns[static_cast<std::size_t>(c)].Sample));
    }
    g->OnGetEditorType = [](ui::TComponent*, int col, int, grid::TEditorType& kind) {
        kind = static_cast<grid::TEditorType>(col);
    };
    g->OnEditCellDone = [g](ui::TComponent*, int col, int row) {
        if (col < 0 || col >= grid::kEditorKindCount) return;
        std::printf("%s: %s\n", kColumns[static_cast<std::size_t>(col)].Name, qPrintable(g->Cells(col, row)));
        std::fflush(stdout);
    };
    // The combo kinds' and the list drop-downs' items.
    g->OnGetEditorProp = [g](ui::TComponent*, int col, int, ui::TComponent*) {
        if (col == grid::edGridDropDown) FillFruits(*g->GridDropDown());
        if (col == grid::edZvGridDropDown) FillFruits(*g->ZvGridDropDown());
        if (col != grid::edComboEdit && col != grid::edComboList) return;
        g->ClearComboString();
        for (const char* item : {"red", "green", "blue"}) g->AddComboString(QString::fromLatin1(item));
    };
    return top + kGridHeight;
}

}  // namespace gallery
