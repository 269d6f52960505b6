// The base cell painter: every cell the framework asks for is painted here, a merged block once
// per paint pass, with the hover-row, active-row and selection-style colours over the cell's own,
// the grid's own lines, and the content handed to DrawGridCell.
#include "grid/core/base_grid.h"

#include "grid/support/cell_drawing.h"
#include "grid/support/selection_box.h"

namespace grid {

namespace {

struct TSelectionColours {
    ui::TColor Colour, ColourTo, Mirror, MirrorTo, Border, InnerTop, InnerBottom, Corner;
};

TSelectionColours SelectionColours(TGridSelectionStyle style, bool focused) {
    if (!focused) return {0xF8F8F8, 0xE5E5E5, ui::clNone, ui::clNone, 0xD9D9D9, 0xFBFAFA, 0xF0F0F0, 0xEFEFEF};
    switch (style) {
        case ssWin7:
            return {0xFCEBDC, 0xFCDBC1, ui::clNone, ui::clNone, 0xCEA27D, 0xFDF4EB, 0xFDEADB, 0xE0C5AE};
        case ssOffice2007:
            return {0xD7FFFD, 0x58D4FC, 0x58D4FC, 0xB3F1FC, 0x8DD7D3, 0xF4FEFF, 0xCAF8FF, 0xC3D9DF};
        case ssVista:
        default: return {0xFDF8F1, 0xFCEFD5, ui::clNone, ui::clNone, 0xFDDE99, 0xFDFBF6, 0xFDF5E7, 0xFCEDCB};
    }
}

}  // namespace

void TBaseGrid::Paint() {
    struct TPass {
        TBaseGrid& Grid;
        explicit TPass(TBaseGrid& g) : Grid(g) { Grid.FInPaint = true; }
        ~TPass() {
            Grid.FInPaint = false;
            ++Grid.FPaintID;
        }
    } pass(*this);
    TObjStringGrid::Paint();
}

void TBaseGrid::DrawCell(int col, int row, const ui::TRect& rect, ui::TGridDrawState state) {
    DoPaintCell(Canvas(), col, row, rect, state, true);
}

void TBaseGrid::PaintCell(ui::TCanvas& canvas, int col, int row, ui::TRect rect, ui::TGridDrawState state) {
    DoPaintCell(canvas, col, row, rect, state, true);
}

void TBaseGrid::PaintCellExt(ui::TCanvas& canvas, int col, int row, ui::TRect rect,
                             ui::TGridDrawState state) {
    DoPaintCell(canvas, col, row, rect, state, false);
}

ui::TRect TBaseGrid::CellContentRect(const ui::TRect& cell, bool fixed) const {
    if (fixed) return {cell.Left, cell.Top, cell.Right - 1, cell.Bottom - 2};
    return cell.Inflate(-FGridLineWidth, -FGridLineWidth);
}

void TBaseGrid::DoPaintCell(ui::TCanvas& canvas, int col, int row, ui::TRect rect, ui::TGridDrawState state,
                            bool useCellRect) {
    // 1. The last row shown by the floating footer instead.
    if (row == RowCount() - 1 && FHideLastRow) {
        canvas.Brush.SetColor(Color());
        canvas.Pen.SetColor(Color());
        canvas.Rectangle(rect);
        return;
    }

    // 2. A merged block is painted whole, once per paint pass, by whichever of its cells is asked
    // first: a covered cell hands the block to its base cell, by the base cell's displayed
    // column so a block right of hidden columns paints in place; the base cell marks the pass.
    // Outside a paint pass (another painter asking for a cell) the block is always painted.
    // A hidden base column displays as the block's first shown column: a cell there paints the
    // block itself, or it would hand the paint back to itself without end.
    int bc = 0, br = 0;
    if (!ResolveBaseCell(RealColIndex(col), row, bc, br) && (DisplColIndex(bc) != col || br != row)) {
        const TCellProperties* baseProps = GetGridObject(bc, br);
        if (!FInPaint || (baseProps && baseProps->PaintID() != FPaintID))
            PaintCell(canvas, DisplColIndex(bc), br, rect, state);
        return;
    }
    if (useCellRect && FInPaint && IsMergedCell(bc, br)) {
        TCellProperties* props = GetGridObject(bc, br);
        if (props->PaintID() == FPaintID) return;
        props->SetPaintID(FPaintID);
    }

    // 3. Fixed cells are never painted selected.
    if (useCellRect && IsFixed(col, row)) state = (state | ui::gdFixed) & ~ui::gdSelected;
    const bool fixed = state & ui::gdFixed;
    const bool selected = state & ui::gdSelected;

    // 4. The whole block's rectangle.
    const ui::TRect r = useCellRect ? CellRect(col, row) : rect;

    // 5. A block scrolled partly under the fixed area stays out of it.
    const int fw = col >= FixedCols() ? FixedColsWidth() : 0;
    const int fh = row >= FixedRows() ? FixedRowsHeight() : 0;
    int savedDC = 0;
    if ((col >= FixedCols() && FixedCols() > 0 && r.Left < fw) ||
        (row >= FixedRows() && FixedRows() > 0 && r.Top < fh)) {
        savedDC = canvas.SaveDC();
        canvas.IntersectClipRect(ui::TRect{fw, fh, Width(), Height()});
    }

    // 6., 7. The cell's own colours.
    canvas.Pen.SetWidth(1);
    canvas.Font.Assign(Font());
    ui::TColor colorTo = ui::clNone, mirror = ui::clNone, mirrorTo = ui::clNone;
    TAlignment ha = ui::taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = FWordWrap;
    TCellGradientDirection gd = GradientVertical;
    GetVisualProperties(col, row, state, false, true, true, canvas.Brush, colorTo, mirror, mirrorTo,
                        canvas.Font, ha, va, ww, gd);
    canvas.Pen.SetColor(canvas.Brush.Color());

    // 8. The hover row; a normal cell always takes it.
    if (row == FHoverRowIdx && FHoverRow && !(selected && !(FHoverRowCells & hcSelected)) &&
        !(fixed && !(FHoverRowCells & hcFixed))) {
        canvas.Brush.SetColor(FHoverRowColor);
        colorTo = FHoverRowColorTo;
        mirror = ui::clNone;
        mirrorTo = ui::clNone;
        gd = GradientVertical;
    }

    // 9. The active row, over the hover row.
    if ((FActiveRowShow && row == Row() && (col != Col() || !FShowSel) && col >= FixedCols()) ||
        (!useCellRect && selected)) {
        canvas.Brush.SetColor(FActiveRowColor);
        colorTo = FActiveRowColorTo;
        mirror = FActiveRowMirrorColor;
        mirrorTo = FActiveRowMirrorColorTo;
    }
    canvas.Pen.SetColor(canvas.Brush.Color());

    // 10. The background.
    const ui::TGridOptions options = Options();
    if (selected && FSelectionStyle != ssDefault && FShowSel) {
        int left = Selection().Left, right = Selection().Right;
        if (right < left) std::swap(left, right);
        std::uint8_t position = 0;
        if (left == col && right > col)
            position = 1;
        else if (right == col && left < col)
            position = 2;
        else if (left < col && col < right)
            position = 3;
        ui::TRect box = r;
        if (!(options & ui::goHorzLine)) box.Bottom += 1;
        if (!(options & ui::goVertLine)) box.Right += 1;
        if (UseRightToLeftAlignment()) {
            box.Right += 1;
            box.Bottom += 1;
        }
        const TSelectionColours c =
            SelectionColours(FSelectionStyle, Focused() || (options & ui::goDrawFocusSelected));
        DrawRoundedSelectionRect(canvas, c.Colour, c.ColourTo, c.Mirror, c.MirrorTo, c.InnerTop,
                                 c.InnerBottom, c.Border, c.Corner, Color(), box, position);
    } else if (IsVCLStyled() && (fixed || selected)) {
        // The framework's style paints these.
    } else if (mirrorTo == ui::clNone) {
        FillGradientRect(canvas, canvas.Brush.Color(), colorTo, 64, r, gd == GradientHorizontal);
    } else {
        PaintMirrorGradient(canvas, r, canvas.Brush.Color(), colorTo, mirror, mirrorTo, true, ui::clNone,
                            false, true);
    }

    // 11. The right and bottom lines; a cell's left and top lines are its neighbours'.
    int w = 1;
    if (fixed) {
        canvas.Pen.SetColor(FGridFixedLineColor);
        canvas.Pen.SetWidth(1);
    } else {
        if (FGridLineWidth > 0) canvas.Pen.SetColor(FGridLineColor);
        canvas.Pen.SetWidth(FGridLineWidth);
        w = (FGridLineWidth + 1) / 2;
    }
    if ((RealColIndex(col) != 0 || !HasNodes()) &&
        (((options & ui::goHorzLine) && !fixed) || ((options & ui::goFixedHorzLine) && fixed))) {
        canvas.MoveTo(r.Left - w + 1, r.Bottom - w);
        canvas.LineTo(r.Right - w + 1, r.Bottom - w);
    }
    if (((options & ui::goVertLine) && !fixed) || ((options & ui::goFixedVertLine) && fixed)) {
        if (UseRightToLeftAlignment()) {
            canvas.MoveTo(r.Right - w + 1, r.Bottom - w);
            canvas.LineTo(r.Right - w + 1, r.Top - w);
        } else {
            canvas.MoveTo(r.Right - w, r.Bottom - w);
            canvas.LineTo(r.Right - w, r.Top - w);
        }
    }

    // 12. The content.
    if (useCellRect) DrawGridCell(canvas, col, row, CellContentRect(r, fixed), state);

    // 13.
    if (savedDC) canvas.RestoreDC(savedDC);
    canvas.Brush.SetStyle(ui::bsSolid);
    canvas.Pen.SetStyle(ui::psSolid);
}

}  // namespace grid
