#pragma once
// A string grid on a shown, active form with the focus, goEditing on, and a text in every cell
// ("c:r" at real column c), for the editing life cycle and validation tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/testing/harness.h"

namespace editingtest {

// The grid's protected steps the tests drive.
class TEditGrid : public grid::ZOzeVuzuroVize {
public:
    using grid::ZOzeVuzuroVize::FEditing;
    using grid::ZOzeVuzuroVize::KeyDown;
    using grid::ZOzeVuzuroVize::SelectCell;
    using grid::ZOzeVuzuroVize::ZOzeVuzuroVize;
    // The hooks a descendant overrides, logged before the grid's own answer runs.
    std::vector<std::string> Hooks;
    void ColorSelect(int col, int row, ui::TColor colour, const QString& text) override {
        Hooks.push_back("ColorSelect");
        grid::ZOzeVuzuroVize::ColorSelect(col, row, colour, text);
    }
    void ImageSelect(int col, int row, int index) override {
        Hooks.push_back("ImageSelect");
        grid::ZOzeVuzuroVize::ImageSelect(col, row, index);
    }
    void ButtonFormMouseLeave() override {
        Hooks.push_back("ButtonFormMouseLeave");
        grid::ZOzeVuzuroVize::ButtonFormMouseLeave();
    }
};

class GridEditFixture : public ::testing::Test {
protected:
    void SetUp() override {
        grid::GridUnitStartup();
        form.reset(uitest::NewForm(50, 50, 420, 300));
        g = new TEditGrid(form.get());
        g->SetParent(form.get());
        g->SetBounds(0, 0, 400, 260);
        g->SetDefaultColWidth(60);
        g->SetDefaultRowHeight(20);
        g->SetColCount(5);
        g->SetRowCount(8);
        g->SetOptions(g->Options() | ui::goEditing);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        g->SetFocus();
        uitest::Flush();
    }
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // Makes (displayed col, row) current and takes the snapshot the editors start from.
    void GoTo(int col, int row) {
        g->MoveColRow(col, row, true, true);
        g->StoreOldCell(col, row);
    }
    // The editor kind every cell answers.
    void UseKind(grid::TEditorType kind) {
        g->OnGetEditorType = [kind](ui::TComponent*, int, int, grid::TEditorType& e) { e = kind; };
    }
    bool TextEditorShown() const { return g->InplaceEditor() && g->InplaceEditor()->Visible(); }

    std::unique_ptr<ui::TForm> form;
    TEditGrid* g = nullptr;
};

}  // namespace editingtest
