#pragma once
// Base grids for the tests: plain colours per draw state (what the string grid's visual
// properties would give), a log of the content calls, the key step made public, and a grid with
// one hidden real column.
#include <memory>
#include <vector>

#include "grid/core/base_grid.h"
#include "platform/ui/forms.h"

namespace grid {

inline constexpr ui::TColor kNormalColour = 0xFFFFFF;
inline constexpr ui::TColor kFixedColour = 0xD0D0D0;
inline constexpr ui::TColor kSelectedColour = 0x800000;
inline constexpr ui::TColor kGridColour = 0x00FF00;  // the grid's Color: hidden rows, box corners

class TTestGrid : public TBaseGrid {
public:
    TTestGrid(int cols, int rows, ui::TComponent* owner = nullptr) : TBaseGrid(owner) {
        SetColCount(cols);
        SetRowCount(rows);
        SetDefaultColWidth(20);
        SetDefaultRowHeight(12);
        SetColor(kGridColour);
    }

    struct TContentCall {
        int Col, Row;
        ui::TRect Rect;
        ui::TGridDrawState State;
    };
    std::vector<TContentCall> Content;

    void PressKey(std::uint16_t& key) { KeyDown(key, {}); }
    void PaintNow() { Repaint(); }
    using TBaseGrid::Paint;

    void DrawGridCell(ui::TCanvas&, int col, int row, ui::TRect rect, ui::TGridDrawState state) override {
        Content.push_back({col, row, rect, state});
    }
    int ContentCount(int col, int row) const {
        int n = 0;
        for (const TContentCall& c : Content) n += c.Col == col && c.Row == row;
        return n;
    }

    void GetVisualProperties(int, int, ui::TGridDrawState& state, bool, bool, bool, ui::TBrush& brush,
                             ui::TColor&, ui::TColor&, ui::TColor&, ui::TFont&, TAlignment&, TVAlignment&,
                             bool&, TCellGradientDirection&) override {
        brush.SetColor(state & ui::gdFixed      ? kFixedColour
                       : state & ui::gdSelected ? kSelectedColour
                                                : kNormalColour);
    }
};

// Real column `hidden` is not shown: displayed column d is real column d, or d + 1 from `hidden` on.
class THiddenColumnGrid : public TTestGrid {
public:
    THiddenColumnGrid(int cols, int rows, int hidden, ui::TComponent* owner = nullptr)
        : TTestGrid(cols, rows, owner), FHidden(hidden) {}
    int RealColIndex(int col) const override { return col < FHidden ? col : col + 1; }
    int DisplColIndex(int col) const override { return col <= FHidden ? col : col - 1; }
    int TotalColCount() const override { return ColCount() + 1; }

private:
    int FHidden;
};

// A shown form holding a grid, for painting; the form owns the grid.
template <typename Grid>
struct TGridOnForm {
    template <typename... Args>
    explicit TGridOnForm(int width, int height, Args... args) : Form(std::make_unique<ui::TForm>(nullptr)) {
        Form->SetBounds(0, 0, width + 40, height + 40);
        G = new Grid(args..., Form.get());
        G->SetParent(Form.get());
        G->SetBounds(0, 0, width, height);
        Form->Show();
    }
    std::unique_ptr<ui::TForm> Form;
    Grid* G = nullptr;
    ui::TColor At(int x, int y) const { return G->SurfacePixel(x, y); }
};

}  // namespace grid
