// The floating footer: its settings, its panel (painting by style, hints and clicks), the
// template of the custom preview, and the grid's footer calculations (CalcFooter).
#include "grid/core/floating_footer.h"

#include "grid/core/cell_properties.h"
#include "grid/core/string_grid.h"
#include "grid/support/html_render.h"
#include "platform/rtl/format.h"
#include "platform/ui/hints.h"
#include "platform/ui/messages.h"

namespace grid {

// ---- TFloatingFooter ----------------------------------------------------------------------------------

TFloatingFooter::TFloatingFooter(ZOzeVuzuroVize* owner) : FGrid(owner) {}

void TFloatingFooter::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TFloatingFooter*>(source);
    if (!s || s == this) return;
    CalculateHiddenRows = s->CalculateHiddenRows;
    FColor = s->FColor;
    FColumn = s->FColumn;
    FCustomTemplate = s->FCustomTemplate;
    FFooterStyle = s->FFooterStyle;
    FShowHint = s->FShowHint;
    // Goes last because SetVisible reads the footer style copied above when it sets up the grid.
    SetVisible(s->FVisible);
}

void TFloatingFooter::Invalidate() {
    if (FGrid && FGrid->FooterPanel()) FGrid->FooterPanel()->Invalidate();
}

// With a preview or paint style shown, the grid gets one empty row more so that no data row hides
// behind the panel; it loses it again when the footer hides or shows the last row.
void TFloatingFooter::AdjustExtraRow(TFooterStyle style) {
    if (!FGrid || FGrid->IsDesigning()) return;
    // FDidInc records that the extra row was added, so repeated calls add it once and take it away
    // once: 10 rows become 11 with a preview shown, and 10 again when the footer is hidden.
    if (style != fsFixedLastRow && FVisible && !FDidInc) {
        FGrid->SetRowCountKeepingFooter(FGrid->RowCount() + 1);
        FDidInc = true;
    } else if ((style == fsFixedLastRow || !FVisible) && FDidInc) {
        FGrid->SetRowCountKeepingFooter(FGrid->RowCount() - 1);
        FDidInc = false;
    }
}

// Brings the panel and the grid in line with the new state: the panel's size first, then the
// number of fixed footer rows, the extra row and the hiding of the last row, which depend on the
// style as well.
void TFloatingFooter::SetVisible(bool value) {
    if (value == FVisible) return;
    FVisible = value;
    if (!FGrid) return;
    if (TFooterPanel* panel = FGrid->FooterPanel()) {
        // The panel is one pixel lower than the set height, so 25 gives 24. Hiding the footer
        // takes its height to 0.
        panel->SetHeight(FVisible && FHeight > 0 ? FHeight - 1 : 0);
        panel->SetVisible(FVisible);
    }
    FGrid->SetFixedFooters(FVisible && FFooterStyle == fsFixedLastRow ? 1 : 0);
    AdjustExtraRow(FFooterStyle);
    if (!FGrid->IsDesigning() && FGrid->FixedRows() > 0) FGrid->SetFixedRowAlways(true);
    FGrid->SetHideLastRow(FFooterStyle == fsFixedLastRow && FVisible);
    FGrid->Invalidate();
}

void TFloatingFooter::SetFooterStyle(TFooterStyle value) {
    FFooterStyle = value;
    if (!FGrid) return;
    // A change between the last-row style and the others can add or remove the extra row while the
    // footer is visible.
    AdjustExtraRow(value);
    FGrid->SetHideLastRow(FVisible);
    FGrid->Invalidate();
    Invalidate();
}

// A height of 0 or less is stored but leaves the panel as it is; the next time the footer is made
// visible it gets the height 0.
void TFloatingFooter::SetHeight(int value) {
    FHeight = value;
    if (FGrid && FGrid->FooterPanel() && value > 0) FGrid->FooterPanel()->SetHeight(value - 1);
}

void TFloatingFooter::SetColor(ui::TColor value) {
    FColor = value;
    Invalidate();
}

void TFloatingFooter::SetBorderColor(ui::TColor value) {
    if (value == FBorderColor) return;
    FBorderColor = value;
    Invalidate();
}

void TFloatingFooter::SetColumn(int value) {
    FColumn = value;
    Invalidate();
}

void TFloatingFooter::SetCustomTemplate(const QString& value) {
    FCustomTemplate = value;
    Invalidate();
}

void TFloatingFooter::SetShowHint(bool value) {
    FShowHint = value;
    if (FGrid && FGrid->FooterPanel()) FGrid->FooterPanel()->SetShowHint(value);
}

TColumnCalcType TFloatingFooter::GetColumnCalc(int col) const {
    if (!FGrid) return acNONE;
    // The type of calculation is kept in the properties of the column's cell in the last row, the
    // same cell CalcFooterColumns reads. A cell without properties counts as acNONE.
    const int row = FGrid->RowCount() - 1;
    if (!FGrid->HasCellProperties(col, row)) return acNONE;
    return FGrid->GetCellProperties(col, row)->CalcType();
}

void TFloatingFooter::SetColumnCalc(int col, TColumnCalcType value) {
    if (!FGrid) return;
    const int row = FGrid->RowCount() - 1;
    FGrid->GetCellProperties(col, row)->SetCalcType(value);
    FGrid->RecalcFooter(col, row);
}

// ---- the template -------------------------------------------------------------------------------------

QString ExpandFooterTemplate(ZOzeVuzuroVize& grid, const QString& templ, int row) {
    QString result;
    QString rest = templ;
    for (int p = rest.indexOf(QLatin1String("<#")); p >= 0; p = rest.indexOf(QLatin1String("<#"))) {
        result += rest.left(p);
        rest = rest.mid(p + 2);
        const int close = rest.indexOf(u'>');
        // Without a closing ">" the remainder is taken as the number and nothing follows it.
        const QString number = close >= 0 ? rest.left(close) : rest;
        bool ok = false;
        const int col = number.toInt(&ok);
        // A mark with a bad number, or a column or row outside the grid, disappears without a
        // replacement.
        if (ok && col >= 0 && col < grid.AllColCount() && row >= 0 && row < grid.RowCount())
            result += grid.GetCellEx(col, row);
        rest = close >= 0 ? rest.mid(close + 1) : QString();
    }
    return result + rest;
}

// ---- the grid's footer operations ----------------------------------------------------------------------

TFooterPanel* ZOzeVuzuroVize::CreateFooterPanel() {
    return new TFooterPanel(this, this);
}

void ZOzeVuzuroVize::CalcFooter(int footerCol) {
    CalcFooterColumns(footerCol);
}

// Writes the results into the last row, for one column or, with -1, for all of them. It does
// nothing unless the footer is visible, shows the fixed last row and has calculation enabled.
void ZOzeVuzuroVize::CalcFooterColumns(int col) {
    const TFloatingFooter& ff = *FFloatingFooter;
    if (!ff.Visible() || ff.FooterStyle() != fsFixedLastRow || !ff.EnableCalculation) return;
    const int first = col == -1 ? 0 : col;
    const int last = col == -1 ? AllColCount() - 1 : col;
    const int row = RowCount() - 1;
    const int h = ff.CalculateHiddenRows ? NumHiddenRows() : 0;
    // The footer row itself is left out: 10 rows with 1 fixed give rows 1 to 8, and acCOUNT gives
    // 10 - 1 - 1 = 8. With 4 hidden rows counted, the end moves to 12 and the count is 12 too.
    const int fromRow = FixedRows(), toRow = RowCount() + h - 2;
    for (int c = first; c <= last; ++c) {
        if (!HasCellProperties(c, row)) continue;
        const TColumnCalcType type = GetCellProperties(c, row)->CalcType();
        switch (type) {
            // These two leave the cell's present text alone.
            case acNONE:
            case acSPREAD: break;
            case acSUM: SetFloats(c, row, ColumnSum(c, fromRow, toRow)); break;
            case acAVG: SetFloats(c, row, ColumnAvg(c, fromRow, toRow)); break;
            case acCOUNT: SetInts(c, row, RowCount() + h - FixedRows() - 1); break;
            case acMIN: SetFloats(c, row, ColumnMin(c, fromRow, toRow)); break;
            case acMAX: SetFloats(c, row, ColumnMax(c, fromRow, toRow)); break;
            case acDISTINCT: SetFloats(c, row, ColumnDistinct(c, fromRow, toRow)); break;
            case acSTDDEV: SetFloats(c, row, ColumnStdDev(c, fromRow, toRow)); break;
            case acCUSTOM: {
                QString value;
                // The grid's event takes precedence; the footer's own is asked when the grid has
                // none. With neither, the cell is emptied.
                if (OnFooterCalc)
                    OnFooterCalc(this, c, RowCount() + h - 1, value);
                else if (ff.OnCalcFooter)
                    ff.OnCalcFooter(this, c, RowCount() + h - 1, value);
                SetCellEx(c, row, value);
                break;
            }
        }
    }
}

void ZOzeVuzuroVize::UpdateFooter() {
    if (FFooterPanel) FFooterPanel->Invalidate();
}

void ZOzeVuzuroVize::LastRowChanged() {
    TBaseGrid::LastRowChanged();
    // The panel draws the last row of the grid, so a change there has to repaint it.
    UpdateFooter();
}

// ---- TFooterPanel ----------------------------------------------------------------------------------------

TFooterPanel::TFooterPanel(ui::TComponent* owner, ZOzeVuzuroVize* grid)
    : ui::TCustomControl(owner), FGrid(grid) {}

void TFooterPanel::CreateWnd() {
    ui::TCustomControl::CreateWnd();
    const TFloatingFooter& ff = FGrid->FloatingFooter();
    SetHeight(ff.Visible() ? ff.Height() : 0);
    if (FGrid->OnCreatedFloatingFooter) FGrid->OnCreatedFloatingFooter(FGrid);
}

// Adds up the widths in the order the panel shows them, so columns scrolled out on the left do not
// count. With one fixed column 20 wide and LeftCol 3 with a width of 50, x = 60 falls in column 3.
// Right of the last column it is -1.
int TFooterPanel::ColumnAt(int x) const {
    int sum = 0;
    for (int c = 0; c < FGrid->FixedCols(); ++c) {
        sum += FGrid->ColWidths(c);
        if (sum >= x) return c;
    }
    for (int c = FGrid->LeftCol(); c < FGrid->ColCount(); ++c) {
        sum += FGrid->ColWidths(c);
        if (sum >= x) return c;
    }
    return -1;
}

void TFooterPanel::Paint() {
    ui::TCanvas& canvas = Canvas();
    const TFloatingFooter& ff = FGrid->FloatingFooter();
    // The border line at the end is as long as the painted columns; custom painting keeps the full
    // client width.
    int w = ClientWidth();
    switch (ff.FooterStyle()) {
        case fsFixedLastRow: w = PaintFixedLastRow(canvas); break;
        case fsColumnPreview: w = PaintPreview(canvas, false); break;
        case fsCustomPreview: w = PaintPreview(canvas, true); break;
        case fsCustomPaint:
            if (FGrid->OnFooterPaint) FGrid->OnFooterPaint(this, ff.Column(), canvas, ClientRect());
            break;
    }
    if (ff.BorderColor() != ui::clNone) {
        canvas.Pen.SetColor(ff.BorderColor());
        canvas.MoveTo(0, 0);
        canvas.LineTo(w, 0);
    }
}

namespace {

// The columns shown in the footer: the fixed ones, then those from LeftCol on.
template <typename Visit>
void ForShownColumns(ZOzeVuzuroVize& g, Visit visit) {
    // The visitor gets the column, its left edge and whether it is fixed. Columns past the right
    // edge of the panel are visited as well, so the added widths may exceed it.
    int x = 0;
    for (int c = 0; c < g.FixedCols(); ++c) {
        visit(c, x, true);
        x += g.ColWidths(c);
    }
    for (int c = g.LeftCol(); c < g.ColCount(); ++c) {
        visit(c, x, false);
        x += g.ColWidths(c);
    }
}

}  // namespace

// Paints in layers: the backgrounds, the lines between the columns, then the cells of the last row
// over them. Returns the total width of the columns for the border line.
int TFooterPanel::PaintFixedLastRow(ui::TCanvas& canvas) {
    ZOzeVuzuroVize& g = *FGrid;
    const TFloatingFooter& ff = g.FloatingFooter();
    int wf = 0;
    ForShownColumns(g, [&](int c, int, bool) { wf += g.ColWidths(c); });
    const int h = ClientHeight();
    canvas.Brush.SetColor(ff.Color());
    canvas.FillRect(ui::Rect(0, 0, wf, h));
    canvas.Brush.SetColor(g.Color());
    canvas.FillRect(ui::Rect(wf, 0, ClientWidth(), h));

    const bool vert = g.Options() & ui::goFixedVertLine, horz = g.Options() & ui::goFixedHorzLine;
    const TGridLook look = g.Look();
    const bool highlight =
        vert && !g.Flat() && (look == glSoft || look == glVUD || look == glXP || look == glVista);
    ForShownColumns(g, [&](int c, int x, bool fixed) {
        // The edge is exclusive: a column at 20 with a width of 50 has r = 70, and its vertical
        // line is drawn at 69.
        const int r = x + g.ColWidths(c);
        if (highlight) {
            canvas.Pen.SetColor(ui::clWhite);
            canvas.MoveTo(x, 0);
            canvas.LineTo(x, h);
        }
        if (horz) {
            canvas.Pen.SetColor(g.GridLineColor());
            canvas.MoveTo(x, 0);
            canvas.LineTo(r, 0);
        }
        if (vert) {
            canvas.Pen.SetColor(!fixed && look != glVista ? 0x808080 : g.GridLineColor());
            canvas.MoveTo(r - 1, 0);
            canvas.LineTo(r - 1, h);
        }
    });

    // The cell drawing of the footer row: black selection text, no right-to-left reading.
    const ui::TColor selText = g.FSelectionTextColor;
    const TBiDiMode bidi = g.BiDiMode;
    g.FSelectionTextColor = ui::clBlack;  // for this paint only: no repaint asked
    g.BiDiMode = bdLeftToRight;
    const int row = g.RowCount() - 1;
    // Leaves the top pixel free for the horizontal line drawn before.
    const int top = horz ? 1 : 0;
    ForShownColumns(g, [&](int c, int x, bool fixed) {
        // Of a merged block just the base cell is drawn, over the width of the whole block; the
        // other cells in it would paint over its text.
        if (!g.IsBaseCell(g.RealColIndex(c), row)) return;
        int width = 0;
        // The block's columns that show (a hidden one takes no width).
        const int last = g.DisplayedBlock(c, row).Right;
        for (int k = c; k <= last && k < g.ColCount(); ++k) width += g.ColWidths(k);
        const ui::TRect rect = ui::Rect(x, top, x + width, h);
        if (fixed) {
            g.DrawGridCell(canvas, c, row, rect, ui::gdFixed);
            return;
        }
        if (g.OnGetCellColor) {
            ui::TBrush brush;
            // clNone marks the colour as not set, so the footer's background stays unless the
            // handler chooses one.
            brush.SetColor(ui::clNone);
            ui::TFont font;
            g.OnGetCellColor(&g, row, g.RealColIndex(c), ui::gdFixed, brush, font);
            if (brush.Color() != ui::clNone) {
                canvas.Brush.SetColor(brush.Color());
                canvas.FillRect(rect);
            }
        }
        // A handler replaces the drawing of the normal columns. Fixed columns have returned above
        // and are drawn by the grid.
        if (g.OnFooterPaint)
            g.OnFooterPaint(this, c, canvas, rect);
        else
            g.DrawGridCell(canvas, c, row, rect, ui::gdFixed);
    });
    g.FSelectionTextColor = selText;
    g.BiDiMode = bidi;
    return wf;
}

// Shows one framed area across the columns instead of separate cells: either the footer's column
// of the current row, or the custom template filled from that row.
int TFooterPanel::PaintPreview(ui::TCanvas& canvas, bool templ) {
    ZOzeVuzuroVize& g = *FGrid;
    const TFloatingFooter& ff = g.FloatingFooter();
    int wf = 0;
    ForShownColumns(g, [&](int c, int, bool) { wf += g.ColWidths(c); });
    const int h = ClientHeight();
    const ui::TRect r = ui::Rect(0, 0, wf, h);
    canvas.Brush.SetColor(ff.Color());
    canvas.FillRect(r);
    canvas.Brush.SetColor(g.Color());
    canvas.FillRect(ui::Rect(wf, 0, ClientWidth(), h));
    canvas.Pen.SetColor(0x808080);
    canvas.MoveTo(0, h - 1);
    canvas.LineTo(wf - 1, h - 1);
    canvas.LineTo(wf - 1, -1);
    canvas.Pen.SetColor(ui::clWhite);
    canvas.MoveTo(0, h - 1);
    canvas.LineTo(0, 0);
    canvas.LineTo(wf - 1, 0);
    // One pixel in from each side, so the content does not cover the frame.
    const ui::TRect inner = ui::Rect(1, 1, wf - 1, h - 1);
    if (!templ) {
        if (g.OnFooterPaint)
            g.OnFooterPaint(this, ff.Column(), canvas, inner);
        else
            g.DrawGridCell(canvas, ff.Column(), g.Row(), inner, 0);
        return wf;
    }
    // Text is drawn without its own background, over the fill above; the solid brush is put back
    // before returning.
    canvas.Brush.SetStyle(ui::bsClear);
    // In the designer the template is shown as written, with its marks and tags.
    if (g.IsDesigning()) {
        canvas.TextOut(2, 2, ff.CustomTemplate());
    } else {
        THTMLRenderParams p;
        p.Rect = ui::Rect(2, 2, wf - 2, h);
        p.Images = g.GridImages();
        p.ImageCache = &g.ImageCache();
        p.URLColor = g.URLColor();
        RenderHTMLText(canvas, ExpandFooterTemplate(g, ff.CustomTemplate(), g.Row()), p);
    }
    canvas.Brush.SetStyle(ui::bsSolid);
    return wf;
}

// A click on the panel is passed on as a click on the last row of the grid, in the column under
// the pointer.
void TFooterPanel::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    ui::TCustomControl::MouseUp(button, shift, x, y);
    if (FGrid->OnClick) FGrid->OnClick(FGrid);
    FGrid->ClickCell(FGrid->RowCount() - 1, ColumnAt(x));
}

void TFooterPanel::MouseMove(ui::TShiftState shift, int x, int y) {
    ui::TCustomControl::MouseMove(shift, x, y);
    // FLastHintX holds the column the hint was shown for, not a pixel position, and -1 when there
    // is none. Leaving that column cancels the hint, so that the next column can ask for its own.
    if (FGrid->FloatingFooter().ShowHint() && FLastHintX != -1 && ColumnAt(x) != FLastHintX) {
        ui::CancelHint();
        FLastHintX = -1;
    }
}

// Answers the hint request itself, so the inherited handling does not see it. The grid's hint
// event can change the text for the column under the pointer.
void TFooterPanel::WndProc(ui::TMessage& m) {
    if (m.Msg == ui::CM_HINTSHOW) {
        auto* info = reinterpret_cast<ui::THintInfo*>(m.LParam);
        const int col = info ? ColumnAt(info->CursorPos.X) : -1;
        if (col >= 0 && FGrid->OnGridHint && info) {
            QString hint = info->HintStr;
            FGrid->OnGridHint(FGrid, FGrid->RowCount() - 1, col, hint);
            info->HintStr = hint;
        }
        const bool show = FGrid->FloatingFooter().ShowHint();
        FLastHintX = show ? col : -1;
        // A result of 0 lets the hint appear and 1 suppresses it.
        m.Result = show ? 0 : 1;
        return;
    }
    if (m.Msg == ui::CM_MOUSELEAVE) FLastHintX = -1;
    ui::TCustomControl::WndProc(m);
}

}  // namespace grid
