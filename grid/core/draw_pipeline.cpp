// DrawGridCell: the fixed order in which everything of a cell past its background and grid lines
// is painted, from header backgrounds to the focus rectangle. The base cell painter calls it with
// the rectangle inside the grid lines.
#include "grid/core/cell_draw_context.h"
#include "grid/support/cell_buttons.h"
#include "grid/support/cell_drawing.h"
#include "grid/support/cell_text.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/scroll_bar.h"

namespace grid {

namespace {

// The width of the bar that marks a modified row.
constexpr int kModifiedMarkWidth = 4;

// Draws lines just outside r, horizontally above and below, vertically left and right. Right and
// Bottom are already the first pixels outside, so only the Left and Top sides need the -1. For r =
// {10, 20, 50, 40} the horizontal lines lie at y = 19 and y = 40 and run from x = 9 to x = 51.
void LineOutside(ui::TCanvas& canvas, const ui::TRect& r, bool horz, bool vert) {
    if (horz) {
        canvas.MoveTo(r.Left - 1, r.Top - 1);
        canvas.LineTo(r.Right + 1, r.Top - 1);
        canvas.MoveTo(r.Left - 1, r.Bottom);
        canvas.LineTo(r.Right + 1, r.Bottom);
    }
    if (vert) {
        canvas.MoveTo(r.Left - 1, r.Top - 1);
        canvas.LineTo(r.Left - 1, r.Bottom + 1);
        canvas.MoveTo(r.Right, r.Top - 1);
        canvas.LineTo(r.Right, r.Bottom + 1);
    }
}

}  // namespace

// Fills the indexes and graphic measures that both the painting and the text layout rely on. ACol
// and ARow must be set before the call, and RCol is worked out first because the lookups below
// take the real column.
void ZOzeVuzuroVize::CellIndexesAndGraphic(TCellDrawContext& ctx) {
    const int row = ctx.ARow;
    ctx.RCol = RealColIndex(ctx.ACol);
    // Persistent disjunct row flags are kept by real row.
    ctx.SelRow =
        MouseActions().DisjunctRowSelect() && MouseActions().RowSelectPersistent ? DisplToRealRow(row) : row;
    // The filter drop-down row shows a glyph where the column offers filter entries.
    ctx.FilterGlyph = row == FilterDropDownRow() && row < FixedRows() && GetColumnFilter(ctx.RCol, true);
    // HasGraphic and Graphic come from separate lookups and serve different ends: HasGraphic can
    // suppress the text under NoImageAndText, Graphic is what step 24 draws.
    ctx.HasGraphic = GetGraphicObjectEx(ctx.RCol, row) != nullptr;
    ctx.Graphic = GetCellGraphicMetrics(ctx.RCol, row, ctx.GraphicW, ctx.GraphicH, ctx.TextBeside,
                                        ctx.GraphicHAlign, ctx.GraphicVAlign);
    // For a node in real column 0 the graphic width is replaced by room for the tree indent, so
    // this has to follow the metrics call. Level 2 gives 2 * 12 + 4 = 28 pixels.
    if (ctx.RCol == 0 && IsNode(row)) ctx.GraphicW = GetNodeLevel(row) * 12 + 4;
}

// The shared painting bar set to the context's cell, when the cell has a scroll bar of its own.
ui::TScrollBar* ZOzeVuzuroVize::PaintScrollBarOf(const TCellDrawContext& ctx) {
    // Null means either no painting bar exists or this cell has no scroll bar; callers then leave
    // Rect and ScrollOffset alone. RCol must already be filled.
    if (!FPaintScrollBar || !HasScrollBar(ctx.RCol, ctx.ARow)) return nullptr;
    // One bar serves all cells and keeps its state between them, so height, page size, range and
    // position are set again for the cell at hand.
    ui::TScrollBar& bar = *FPaintScrollBar;
    const TScrollProp prop = GetScrollProp(ctx.RCol, ctx.ARow);
    const int height = ctx.Rect.Bottom - ctx.Rect.Top;
    if (bar.Height() != height) bar.SetBounds(bar.Left(), bar.Top(), bar.Width(), height);
    // A page that holds the whole range leaves nothing to scroll: the bar is drawn without a
    // thumb rather than with the range of the cell painted before.
    if (prop.PageSize < prop.Range) {
        // With PageSize 20 and Range 100 the bar runs from 0 to 100 at the cell's own scroll
        // position; with PageSize 100 and Range 100 the other branch is taken.
        bar.SetPageSize(prop.PageSize);
        bar.SetParams(GetScrollPosition(ctx.RCol, ctx.ARow), 0, prop.Range);
    } else {
        bar.SetPageSize(0);
        bar.SetParams(0, 0, 0);
    }
    return &bar;
}

// Works out the text rectangle, alignment and font of a cell without painting it. It follows the
// index, scroll bar, visuals and zoom steps of DrawGridCell in the same order, so a change to one
// of those steps there usually belongs here too. The canvas is left with the cell's brush and
// font.
void ZOzeVuzuroVize::CellTextLayout(TCellDrawContext& ctx, ui::TCanvas& canvas, int col, int row) {
    ctx.Grid = this;
    ctx.Canvas = &canvas;
    ctx.ACol = col;
    ctx.ARow = row;
    const bool fixed = IsFixed(col, row) || col < FixedCols() || row < FixedRows();
    ctx.AState = 0;
    // Only the fixed bit is set; selection and focus are not taken into account for the layout.
    if (fixed) ctx.AState = ui::gdFixed;
    ctx.Rect = CellContentRect(CellRect(col, row), fixed);
    // Must run before PaintScrollBarOf, which looks the cell up by RCol.
    CellIndexesAndGraphic(ctx);
    if (ui::TScrollBar* bar = PaintScrollBarOf(ctx)) {
        // The bar takes its width from the right of the text area, and its position becomes the
        // text's scroll offset, as in step 4 of DrawGridCell.
        ctx.Rect.Right -= bar->Width();
        ctx.ScrollOffset = bar->Position();
    }
    ctx.WW = WordWrap();
    GetVisualProperties(col, row, ctx.AState, false, false, true, canvas.Brush, ctx.ColorTo, ctx.MirrorColor,
                        ctx.MirrorColorTo, canvas.Font, ctx.HA, ctx.VA, ctx.WW, ctx.GD);
    // Zoom scales the size that GetVisualProperties has just put into the font, so it must come
    // after that call and run once per call; a second pass would scale an already scaled size.
    if (ZoomFactor != 0) canvas.Font.SetSize(ZoomedFontSize(canvas.Font.Size(), ZoomFactor));
}

// ctx.Rect is the running state of the painting: the scroll bar, header drop-down, row indicator
// and editor buttons each cut their strip off it, and the text gets what is left. Before the
// borders the right edge goes back to its value before the editor buttons, and after them the left
// edge regains the indicator's strip. The canvas brush and font carry the cell's visuals between
// steps, so a step that changes them puts the saved colours back.
void ZOzeVuzuroVize::DrawGridCell(ui::TCanvas& canvas, int col, int row, ui::TRect rect,
                                  ui::TGridDrawState state) {
    TCellDrawContext ctx;
    ctx.Grid = this;
    ctx.Canvas = &canvas;
    ctx.ACol = col;
    ctx.ARow = row;
    ctx.AState = state;
    ctx.Rect = rect;
    // 2., 3., 6.
    CellIndexesAndGraphic(ctx);
    const ui::TGridOptions options = Options();

    // 4. A cell with a scroll bar of its own: the shared painting bar takes the cell's values and
    // is drawn at the cell's right edge; the text scrolls by its position.
    if (PaintScrollBarOf(ctx)) {
        // PaintScrollBarOf returned this same object, so the pointer cannot be null here.
        ui::TScrollBar& bar = *FPaintScrollBar;
        const int width = bar.Width();
        // The bar paints from its own origin, so the canvas origin is moved to the cell's right
        // strip. RestoreDC(-1) undoes the latest SaveDC and with it the shift; without it the rest
        // of the cell would be painted in the wrong place.
        canvas.SaveDC();
        canvas.MoveOrigin(ctx.Rect.Right - width, ctx.Rect.Top);
        bar.Bar().Paint(canvas);
        canvas.RestoreDC(-1);
        ctx.Rect.Right -= width;
        ctx.ScrollOffset = bar.Position();
    }

    // 5. Visuals (the pipeline never paints the selection colours itself).
    ctx.WW = WordWrap();
    GetVisualProperties(col, row, ctx.AState, false, false, true, canvas.Brush, ctx.ColorTo, ctx.MirrorColor,
                        ctx.MirrorColorTo, canvas.Font, ctx.HA, ctx.VA, ctx.WW, ctx.GD);
    ctx.HAOriginal = ctx.HA;
    // 7.
    if ((ctx.AState & ui::gdSelected) && !(ctx.AState & ui::gdFocused) && SelectionColor() == ui::clNone)
        canvas.Brush.SetColor(ui::clHighlight);
    // 8. Zoom.
    if (ZoomFactor != 0) canvas.Font.SetSize(ZoomedFontSize(canvas.Font.Size(), ZoomFactor));
    // 9.
    ctx.SavedBrushColor = canvas.Brush.Color();
    // Both colours are saved after the selection override in step 7, so later restores return to
    // the colours the cell is really painted with.
    ctx.SavedFontColor = canvas.Font.Color();
    // 10.
    ctx.FixedLook = IsFixed(col, row) || col < FixedCols() || row < FixedRows();
    // A hovered row whose hover includes fixed cells loses the header look: it skips the header
    // background in step 12 and the header edges in step 21.
    if (row == HoverRowIdx() && HoverRow() && (HoverRowCells() & hcFixed)) ctx.FixedLook = false;

    // 12. Header backgrounds (the hovered and pressed header come with the mouse handling).
    if (ctx.FixedLook && !ctx.Styled) {
        const TGridLook look = FLook;
        if (look == glVUD || look == glXP || look == glVista || look == glWin7 || look == glOffice2007) {
            // Marks the headers belonging to the current cell: the innermost fixed column of its
            // row and the lowest fixed row of its column. With one fixed column and one fixed row
            // and the current cell at column 3, row 5, these are the cells at column 0, row 5 and
            // at column 3, row 0.
            const bool activeHeader = ActiveCellShow && ((row == Row() && col == FixedCols() - 1) ||
                                                         (col == Col() && row == FixedRows() - 1));
            const TSortSettings& sort = SortSettings();
            // The hovered header: the fixed cell under the pointer, or the header of the column
            // being moved (held down like a pressed one).
            const bool moving = GridState() == ui::gsColMoving;
            // While a column is being moved, its header cells in all fixed rows match; otherwise
            // only the exact cell under the pointer does. This branch comes first, so hover wins
            // over the active header, which wins over the sorted one, which wins over the plain
            // gradient.
            const bool hovered =
                !IsDesigning() && IsHoverFixedCell(col, row) &&
                (moving ? col == Movecell && row < FixedRows() : col == FHoverFixedX && row == FHoverFixedY);
            if (hovered) {
                auto gradient = [&](const ui::TRect& r, bool down) {
                    // The enumerator is the start of a run of five consecutive entries in
                    // FFixedGradient, read by offset. Reordering the enumeration or the table
                    // would mix up the colours.
                    const TFixedGradientColor base = down ? fgDownFrom : fgHoverFrom;
                    const auto at = [&](int offset) { return FFixedGradient[base + offset]; };
                    PaintMirrorGradient(canvas, r, at(0), at(1), at(2), at(3), false, at(4), false, true);
                };
                ctx.Rect.Bottom += 1;
                const bool pressed = moving || (FPushedCellButton.X == col && FPushedCellButton.Y == row);
                bool dropButton = ControlLook().FixedDropDownButton;
                // The general setting is only the starting value; this call can change it for the
                // single column.
                if (dropButton) CanShowFixedDropDown(ctx.RCol, dropButton);
                // The last 16 pixels belong to the drop-down button. A header from 0 to 100 is
                // split into 0 to 84 and 84 to 100.
                const ui::TRect left{ctx.Rect.Left, ctx.Rect.Top, ctx.Rect.Right - 16, ctx.Rect.Bottom};
                const ui::TRect right{ctx.Rect.Right - 16, ctx.Rect.Top, ctx.Rect.Right, ctx.Rect.Bottom};
                if (!pressed) {
                    gradient(ctx.Rect, false);
                } else if (dropButton) {
                    // Exactly one half looks pressed: the button when FDropDownDown is set,
                    // otherwise the caption part.
                    gradient(left, !FDropDownDown);
                    gradient(right, FDropDownDown);
                } else {
                    gradient(ctx.Rect, true);
                }
                if (dropButton) {
                    canvas.Pen.SetColor(FFixedGradient[pressed ? fgDownBorder : fgHoverBorder]);
                    canvas.MoveTo(right.Left, right.Top);
                    canvas.LineTo(right.Left, right.Bottom);
                    // Placed from the full right edge, 8 pixels in, which is the middle of the
                    // 16-pixel button. It must be drawn before Rect is narrowed below.
                    DrawDownTriangleMark(canvas, ctx.Rect.Right - 8, ctx.Rect.Top + 8, ui::clBlack);
                    ctx.Rect.Right -= 16;
                }
            } else if (activeHeader) {
                PaintMirrorGradient(canvas, ctx.Rect, ActiveCellColor, ActiveCellColorTo, ui::clNone,
                                    ui::clNone, false, ui::clNone, false, true);
            } else if (sort.Column != -1 && sort.HeaderColor() != ui::clNone && sort.Column == ctx.RCol &&
                       row == FixedRows() - 1 && (col >= FixedCols() || sort.FixedCols)) {
                // The sorted column is compared by real index, so the colours follow it when its
                // displayed position differs. They appear only in the lowest fixed row, and in a
                // fixed column only when sort.FixedCols is set.
                PaintMirrorGradient(canvas, ctx.Rect, sort.HeaderColor(), sort.HeaderColorTo(),
                                    sort.HeaderMirrorColor(), sort.HeaderMirrorColorTo(), false, ui::clNone,
                                    false, true);
            } else if (!Flat()) {
                // A plain header takes its gradient from the brush and colours that
                // GetVisualProperties supplied. A flat grid gets no gradient from this branch.
                PaintMirrorGradient(canvas, ctx.Rect, canvas.Brush.Color(), ctx.ColorTo, ctx.MirrorColor,
                                    ctx.MirrorColorTo, false, ui::clNone, false, true);
                if (look == glVista) {
                    canvas.Pen.SetColor(ui::clWhite);
                    canvas.MoveTo(ctx.Rect.Left, ctx.Rect.Top);
                    canvas.LineTo(ctx.Rect.Left, ctx.Rect.Bottom);
                    canvas.MoveTo(ctx.Rect.Right - 1, ctx.Rect.Top);
                    canvas.LineTo(ctx.Rect.Right - 1, ctx.Rect.Bottom);
                }
            }
        } else if (look == glListView && !Flat()) {
            canvas.Brush.SetColor(ui::clBtnFace);
            canvas.Pen.SetColor(ui::clWhite);
            canvas.Rectangle(ctx.Rect);
        }
        // The header painting may have changed the brush; the steps below expect the cell's own
        // colour.
        canvas.Brush.SetColor(ctx.SavedBrushColor);
    }

    // 13. Row indicator.
    int indicatorShift = 0;
    // The indicator stands in real column 0 of the current row and needs at least one fixed
    // column. It is left out when the grid consists of fixed rows only and FFixedRowAlways is set.
    if (ctx.RCol == 0 && row == Row() && FixedCols() > 0 && !FRowIndicator->Empty() &&
        !(RowCount() == FixedRows() && FFixedRowAlways)) {
        ui::TBitmap& bmp = *FRowIndicator;
        bmp.Transparent = true;
        int y = ctx.Rect.Top;
        // The top is the starting value and is replaced for the other alignments. With a cell 20
        // high and a bitmap 12 high, centring puts it 4 pixels down.
        if (VAlignment() == vtaCenter) y = ctx.Rect.Top + (ctx.Rect.Bottom - ctx.Rect.Top - bmp.Height()) / 2;
        if (VAlignment() == vtaBottom) y = ctx.Rect.Bottom - bmp.Height();
        canvas.Draw(ctx.Rect.Left + 2, y, bmp);
        // Kept so that step 20 can add the same strip back. A bitmap 10 wide moves the text, and
        // the borders of step 19, 12 pixels to the right.
        indicatorShift = bmp.Width() + 2;
        ctx.Rect.Left += indicatorShift;
    }

    // 14. A modified row: a bar in the marker's colour at the right edge of displayed column 0.
    if (col == 0 && FShowModified->Enabled && GetRowModified(DisplToRealRow(row))) {
        // The bar is painted over the cell without narrowing Rect, so the text area stays the
        // same; only the brush has to be put back.
        const ui::TColor brush = canvas.Brush.Color();
        canvas.Brush.SetColor(FShowModified->Color());
        canvas.FillRect({ctx.Rect.Right - kModifiedMarkWidth, ctx.Rect.Top, ctx.Rect.Right, ctx.Rect.Bottom});
        canvas.Brush.SetColor(brush);
    }

    // 15.
    if (OnCustomCellBkgDraw) OnCustomCellBkgDraw(this, canvas, ctx.RCol, row, ctx.AState, ctx.Rect, false);

    // 16. Always-visible editor buttons.
    const int rightBeforeButtons = ctx.Rect.Right;
    // The right edge saved above lets step 19 draw the borders around the buttons too. Each button
    // shown cuts 16 pixels off the right, so one drawn later stands to the left of the earlier
    // ones. A cell with both a combo button and an edit button loses 32 pixels of text width.
    if (!IsFixed(col, row) &&
        (ControlLook().DropDownAlwaysVisible() || ControlLook().SpinButtonsAlwaysVisible())) {
        const int style = ControlLook().FlatButton()
                              ? cbsFlat
                              : (!ui::PlatformFacts().ThemesActive ? cbsClassic : cbsThemed);
        bool canEdit = true;
        // canEdit starts as true and can be turned off by the call; a cell that cannot be edited
        // still shows its buttons, but disabled.
        CanEditCell(ctx.RCol, row, canEdit);
        const int buttonState = canEdit ? cbstNormal : cbstDisabled;
        // The default editor applies unless GetEditorType replaces it for this cell, and the three
        // checks below depend on the result.
        TEditorType editor = DefaultEditor;
        GetEditorType(ctx.RCol, row, editor);
        const TCellButtonColors colours;
        if (ControlLook().DropDownAlwaysVisible()) {
            if (HasComboBox(ctx.RCol, row, editor)) {
                DrawCellComboButton(
                    canvas, this, {ctx.Rect.Left - 2, ctx.Rect.Top - 1, ctx.Rect.Right + 1, ctx.Rect.Bottom},
                    style, buttonState, colours);
                ctx.Rect.Right -= 16;
            }
            if (HasEditBtn(ctx.RCol, row, editor)) {
                DrawCellPushButton(
                    canvas, this,
                    {ctx.Rect.Right - 19, ctx.Rect.Top - 2, ctx.Rect.Right - 1, ctx.Rect.Bottom - 1}, style,
                    buttonState, colours, QStringLiteral("..."));
                ctx.Rect.Right -= 16;
            }
        }
        if (ControlLook().SpinButtonsAlwaysVisible() && HasSpinEdit(ctx.RCol, row, editor)) {
            DrawCellSpinButtons(canvas, this, ctx.Rect, style, buttonState, colours);
            ctx.Rect.Right -= 16;
        }
        canvas.Brush.SetColor(ctx.SavedBrushColor);
        canvas.Font.SetColor(ctx.SavedFontColor);
    }

    // 17. An interfaced object drawn under the text.
    IGridCellObject* cellObject =
        ctx.Graphic && ctx.Graphic->CellType() == ctInterface
            ? dynamic_cast<IGridCellObject*>(ctx.Graphic->CellBitmap().As<ui::TPersistent>())
            : nullptr;
    // The cast yields null when the object is not an IGridCellObject, so cellObject is set only
    // for real interfaced ones. Those that report IsBefore are drawn here, under the text, and
    // step 24 leaves them out.
    if (cellObject && cellObject->IsBefore()) {
        // A copy is enlarged, so the text below still gets the unchanged rectangle.
        ui::TRect r = ctx.Rect.Inflate(1, 1);
        DrawCellContent(ctx, r, *ctx.Graphic, ctx.VA);
    }

    // 18. Text.
    if ((!OnDrawCell && !OnCustomCellDraw) || !NoDefaultDraw) {
        // NoDefaultDraw suppresses the text only when a draw handler is assigned; without one the
        // text is drawn in any case. A cell with a graphic also loses its text when NoImageAndText
        // is set.
        if (!ctx.HasGraphic || !NoImageAndText) DrawCellText(ctx);
    }

    // 19. Borders.
    ctx.Rect.Right = rightBeforeButtons;
    canvas.Brush.SetColor(ctx.SavedBrushColor);
    canvas.Font.SetColor(ctx.SavedFontColor);
    // The rectangle passed in lies inside the grid lines; from here on it is one pixel larger on
    // each side, and all the steps below work with this larger one.
    ctx.Rect = ctx.Rect.Inflate(1, 1);
    {
        const ui::TRect r0 = ctx.Rect;
        ui::TPen saved;
        // GetCellBorder and the four side pens overwrite the canvas pen, so it is copied here and
        // put back after the borders.
        saved.Assign(canvas.Pen);
        TCellBorders borders = 0;
        GetCellBorder(ctx.RCol, row, canvas.Pen, borders);
        // The four pens start as copies of the pen from GetCellBorder, so a handler need only
        // change the sides that differ.
        ui::TPen leftPen, topPen, rightPen, bottomPen;
        leftPen.Assign(canvas.Pen);
        topPen.Assign(canvas.Pen);
        rightPen.Assign(canvas.Pen);
        bottomPen.Assign(canvas.Pen);
        int l = r0.Left, t = r0.Top + 1, r = r0.Right, b = r0.Bottom;
        // The left border of an ordinary cell is shifted by the horizontal offset; drawing clamps
        // it at 0, so a negative result lands on the canvas edge.
        if (!IsFixed(col, row)) l = r0.Left - XYOffset.X + 1;
        if (OnGetCellBorderProp)
            OnGetCellBorderProp(this, row, ctx.RCol, leftPen, topPen, rightPen, bottomPen);
        // Half the pen width, rounded up: widths 1 and 2 give 1, width 3 gives 2. The lines move
        // inwards by this much on the axes that have grid lines.
        const int h = (canvas.Pen.Width() + 1) / 2;
        int hv = 0;
        if (options & ui::goVertLine) {
            l += h;
            r -= h;
        }
        if (options & ui::goHorzLine) {
            t += h;
            b -= h;
            hv = h;
        }
        if (borders & cbLeft) {
            canvas.Pen.Assign(leftPen);
            // Subtracting hv and 1 cancels the inset of t, so the vertical borders start at r0.Top
            // with or without horizontal grid lines.
            canvas.MoveTo(std::max(0, l), t - hv - 1);
            canvas.LineTo(std::max(0, l), b);
        }
        if (borders & cbRight) {
            canvas.Pen.Assign(rightPen);
            canvas.MoveTo(r - 1, t - hv - 1);
            canvas.LineTo(r - 1, b);
        }
        if (borders & cbTop) {
            canvas.Pen.Assign(topPen);
            const int y = GridLineWidth() == 0 ? t + 1 : std::max(0, t - GridLineWidth());
            canvas.MoveTo(l, y);
            canvas.LineTo(r, y);
        }
        if (borders & cbBottom) {
            canvas.Pen.Assign(bottomPen);
            canvas.MoveTo(l, b - 1);
            canvas.LineTo(r, b - 1);
        }
        canvas.Pen.Assign(saved);
    }
    // 20.
    ctx.Rect.Left -= indicatorShift;

    // 21. Header edges.
    if (ctx.FixedLook && !HasFilterEdit(ctx.RCol, row) && !Flat()) {
        ui::TRect r = ctx.Rect;
        // The fixed colour may be a system colour, which has to be turned into RGB before its
        // brightness can be halved. The result is the dark side of the edges below.
        const ui::TColor half = HalveColorBrightness(ui::ColorToRGB(FixedColor()));
        switch (FLook) {
            case glClassic: {
                // The edges are drawn on an enlarged copy, so Rect stays unchanged for the later
                // steps.
                r.Top -= 1;
                r.Bottom += 1;
                r.Left -= 1;
                canvas.DrawEdge(r, ui::BDR_RAISEDINNER, ui::BF_LEFT);
                canvas.DrawEdge(r, ui::BDR_RAISEDINNER, ui::BF_TOP);
                canvas.DrawEdge(r, ui::EDGE_RAISED, ui::BF_RIGHT | ui::BF_BOTTOM);
                canvas.Pen.SetColor(ui::clBlack);
                canvas.MoveTo(r.Right - 1, r.Top);
                canvas.LineTo(r.Right - 1, r.Bottom - 1);
                canvas.LineTo(r.Left - 1, r.Bottom - 1);
                break;
            }
            case glVUD:
            case glXP:
            case glSoft: {
                r.Bottom += 1;
                if (FLook == glSoft) r.Right += 1;
                if (options & ui::goFixedHorzLine) {
                    canvas.Pen.SetColor(half);
                    canvas.MoveTo(r.Left, r.Bottom - 1);
                    canvas.LineTo(r.Right - 1, r.Bottom - 1);
                    canvas.Pen.SetColor(ui::clWhite);
                    // One white stroke runs leftwards along the top and then down the left side,
                    // giving the raised look opposite the dark bottom line.
                    canvas.MoveTo(FLook == glSoft ? r.Right : r.Right - 2, r.Top + 1);
                    canvas.LineTo(r.Left + 1, r.Top + 1);
                    canvas.LineTo(r.Left + 1, r.Bottom);
                }
                if (FLook == glSoft && (options & ui::goFixedVertLine)) {
                    // A dark and a white line side by side separate the columns; the other two
                    // looks in this case draw no vertical pair.
                    canvas.Pen.SetColor(half);
                    canvas.MoveTo(r.Right - 2, r.Top);
                    canvas.LineTo(r.Right - 2, r.Bottom - 1);
                    canvas.Pen.SetColor(ui::clWhite);
                    canvas.MoveTo(r.Right - 1, r.Top);
                    canvas.LineTo(r.Right - 1, r.Bottom - 1);
                }
                break;
            }
            default: break;
        }
    }
    // 22. Fixed right columns (the grid has no separate 3-D frame: it follows Flat).
    if (FFixedRightCols >= ColCount() + FNumHidden - ctx.RCol && FLook != glClassic && Flat()) {
        // The condition counts the columns from this one to the end, hidden ones included. With
        // ColCount 8, 2 hidden and FFixedRightCols 1, real column 9 gives 10 - 9 = 1 and
        // qualifies, while column 8 gives 2 and does not.
        canvas.Pen.SetWidth(1);
        canvas.Pen.SetColor(Flat() ? 0x808080 : ui::clBlack);
        LineOutside(canvas, ctx.Rect, options & ui::goFixedHorzLine, options & ui::goFixedVertLine);
    }

    // 23.
    DrawTreeLines(ctx);
    // 24. Graphics.
    if (ctx.Graphic && !(cellObject && cellObject->IsBefore())) {
        // Interfaced objects that are not IsBefore are drawn now, over the text, and receive Rect
        // itself rather than a copy.
        if (cellObject) {
            DrawCellContent(ctx, ctx.Rect, *ctx.Graphic, ctx.VA);
        } else {
            // The painter narrows its copy to the graphic; the cell keeps its rectangle for the
            // draw events and the focus rectangle.
            ui::TRect r = ctx.Rect;
            if (ctx.FixedLook) r.Top += 1;
            DrawCellContent(ctx, r, *ctx.Graphic, ctx.VA);
        }
    }

    // 25.
    if (OnDrawCell) {
        // The handler gets a copy without the grid line width at the right and bottom, while
        // OnCustomCellDraw below receives Rect as it stands.
        ui::TRect r = ctx.Rect;
        r.Right -= GridLineWidth();
        r.Bottom -= GridLineWidth();
        OnDrawCell(this, ctx.RCol, row, r, ctx.AState);
    }
    // 26.
    if (OnCustomCellDraw) OnCustomCellDraw(this, canvas, ctx.RCol, row, ctx.AState, ctx.Rect, false);

    // 27. Focus rectangle.
    if (!HideFocusRect) {
        // The focus test looks at the base cell, not at the painted one. BaseCell works with real
        // columns, so its X is turned back into a displayed index before it is compared with
        // Col().
        const ui::TPoint base = BaseCell(ctx.RCol, row);
        if (DisplColIndex(base.X) == Col() && base.Y == Row() && Focused() && !(options & ui::goRowSelect) &&
            Row() >= FixedRows() && Col() >= FixedCols()) {
            // The frame follows the grid line width: at width 1 the rectangle keeps its size, at
            // width 0 it shrinks by one pixel per side. Right and bottom then lose one more pixel
            // in both cases.
            ui::TRect r = ctx.Rect.Inflate(GridLineWidth() - 1, GridLineWidth() - 1);
            r.Right -= 1;
            r.Bottom -= 1;
            canvas.DrawFocusRect(r);
        }
    }
    // 28. The real column numbers of the design-time box's switch.
    if (row == 0 && ShowColumnNumbers && IsDesigning()) {
        // The clear brush lets the number stand over what is already painted. Brush and font stay
        // changed afterwards, which is possible because no later step here uses them; a step added
        // below would have to set its own.
        canvas.Brush.SetStyle(ui::bsClear);
        canvas.Font.SetName(QString());
        canvas.Font.SetSize(8);
        canvas.Font.SetStyle(0);
        canvas.Font.SetColor(0x808080);
        ui::TRect r = ctx.Rect;
        r.Right -= 2;
        canvas.DrawText(QString::number(ctx.RCol), r, ui::DT_RIGHT | ui::DT_BOTTOM | ui::DT_SINGLELINE);
    }
}

}  // namespace grid
