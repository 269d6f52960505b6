// The text part of a cell: the displayed (formatted) text as HTML, rich text or plain text, with
// password characters, the sort indicator of the sort column's header, the selection colours of
// row selection, the filter drop-down glyph, the background picture and the outline of the selection
// rectangle, the search bar's highlight of matches, the filter-type image of the filter-edit row
// and the error marker under marked characters.
#include <algorithm>

#include "grid/core/cell_draw_context.h"
#include "grid/support/cell_drawing.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_render.h"
#include "grid/support/selection_box.h"
#include "platform/ui/image_list.h"
#include "platform/ui/platform_facts.h"

namespace grid {

namespace {

// A single line is drawn from at most this many characters.
constexpr int kMaxSingleLineText = 4096;
// The filter-type image of the filter-edit row and the gap after it.
constexpr int kFilterTypeRoom = 18;

bool HasSortIndicatorAt(ZOzeVuzuroVize& g, int rcol, int row) {
    const ui::TPoint span = g.CellSpan(rcol, row);
    const int r = row + std::max(0, span.Y);
    return r == g.SortSettings().Row() && g.SortSettings().Show() && g.RowCount() > g.FixedRows() + 1;
}

}  // namespace

bool ShowsSortIndicator(ZOzeVuzuroVize& g, int rcol, int row) {
    return HasSortIndicatorAt(g, rcol, row) &&
           (rcol == g.SortSettings().Column || g.SortIndexes().FindIndex(rcol) >= 0) && g.FixedRows() > 0 &&
           (rcol >= g.FixedCols() || g.SortSettings().FixedCols);
}

bool SortIndexShowsGlyph(ZOzeVuzuroVize& g, int rcol) {
    return g.SortIndexes().FindIndex(rcol) <= 0 || g.SortSettings().IndexShow;
}

bool ZOzeVuzuroVize::UseRightToLeftReading() const {
    return ui::PlatformFacts().RightToLeftLocale && BiDiMode != bdLeftToRight;
}

ui::TRect ZOzeVuzuroVize::CellTextArea(const TCellDrawContext& ctx) {
    ui::TRect tr = ctx.Rect;
    if (IsFixed(ctx.ACol, ctx.ARow)) {
        tr.Left += GridLineWidth();
        tr.Top += GridLineWidth();
    }
    if (ctx.ScrollOffset > 0) tr.Top -= ctx.ScrollOffset;
    return tr;
}

ui::TRect ZOzeVuzuroVize::TextBesideRect(const TCellDrawContext& ctx, int* indent) {
    ui::TRect tr = CellTextArea(ctx);
    int ti = 0;
    tr.Left += XYOffset.X;
    tr.Top += XYOffset.Y;
    if (!XYOffsetTopLeftOnly) tr.Right -= XYOffset.X;
    // Room for the graphic beside, above or under the text; rows under a node are indented.
    if (ctx.Graphic) {
        if (ctx.GraphicHAlign == haBeforeText) {
            tr.Left += ctx.GraphicW;
            if (ctx.HA == ui::taLeftJustify) ti = ctx.GraphicW;
        }
        if (ctx.GraphicHAlign == haLeft) ti = ctx.GraphicW;
        if (ctx.GraphicHAlign == haAfterText) tr.Right -= ctx.GraphicW;
        if (ctx.GraphicVAlign == vaAboveText) tr.Top += ctx.GraphicH;
        if (ctx.GraphicVAlign == vaUnderText) tr.Bottom -= ctx.GraphicH;
    }
    if (ctx.RCol == 0 && HasNodes() && !IsNode(ctx.ARow)) tr.Left += RowIndent(ctx.ARow);
    // The filter-edit row's type image before the text.
    if (HasFilterEdit(ctx.RCol, ctx.ARow)) {
        tr.Left += kFilterTypeRoom;
        ti += kFilterTypeRoom;
    }
    if (indent) *indent = ti;
    return tr;
}

ui::TRect ZOzeVuzuroVize::HTMLTextRect(const TCellDrawContext& ctx) {
    ui::TRect tr = TextBesideRect(ctx);
    if (ctx.FilterGlyph) tr.Right -= 18;
    tr.Left -= 1;
    if (ShowsSortIndicator(*this, ctx.RCol, ctx.ARow)) tr.Right -= 10;
    if (UseRightToLeftReading()) tr.Right += XYOffset.X;
    return tr;
}

// What the plain-text step takes from the steps before it.
struct TPlainCellText {
    ui::TColor URLColour;
    bool RightToLeft;
    int Indent;
    // The filter-edit row: its type's name, the hint of an empty cell.
    bool FilterEdit;
    QString TypeHint;
    int ErrPos, ErrLen;
    bool SortIndicator;
};

namespace {

// The height the sort glyph is centred on in r, by the cell's vertical alignment.
int SortGlyphY(const TCellDrawContext& ctx, const ui::TRect& r) {
    switch (ctx.VA) {
        case vtaCenter: return r.Top + (r.Bottom - r.Top) / 2;
        case vtaBottom: return r.Bottom - 8;
        case vtaTop:
        default: return r.Top + 8;
    }
}

// Each drawn line of a plain text, where it starts in the text and the top it was drawn at.
struct TPlacedLine {
    QString Text;
    int Start, Top;
};

// The DrawText format of a plain text of `lines` lines; the text is cut to its first line when it
// is drawn as one (vflag: the vertical part of the format).
std::uint32_t PlainTextFormat(const TCellDrawContext& ctx, QString& text, int lines, bool enhTextSize,
                              bool multiLineCells, bool rtl, std::uint32_t& vflag) {
    std::uint32_t flags = ui::DT_EDITCONTROL;
    if (lines == 1 && !ctx.WW) {
        text = SplitFirstLine(text, false);
        flags = ui::DT_SINGLELINE;
        if (enhTextSize) flags |= ui::DT_END_ELLIPSIS;
    }
    if (ctx.WW && enhTextSize && !multiLineCells) flags |= ui::DT_END_ELLIPSIS;
    vflag = ui::DT_TOP;
    if (ctx.VA == vtaCenter) vflag = ui::DT_VCENTER;
    if (ctx.VA == vtaBottom) vflag = ui::DT_BOTTOM;
    std::uint32_t hflag = ui::DT_LEFT;
    if (ctx.HA == ui::taRightJustify) hflag = ui::DT_RIGHT;
    if (ctx.HA == ui::taCenter) hflag = ui::DT_CENTER;
    std::uint32_t format = flags | ui::DT_NOPREFIX | ui::DT_EXPANDTABS | hflag | vflag;
    format |= ctx.WW ? (ui::DT_WORDBREAK | ui::DT_EDITCONTROL) : ui::DT_SINGLELINE;
    if (rtl) format |= ui::DT_RTLREADING;
    return format;
}

// A text of several lines in a multi-line cell, line by line from the top its alignment gives
// them (tr.Top ends below the last line).
std::vector<TPlacedLine> DrawMultiLineText(ui::TCanvas& canvas, const TCellDrawContext& ctx,
                                           const QString& text, int lines, ui::TRect& tr,
                                           std::uint32_t format) {
    std::vector<TPlacedLine> placed;
    ui::TRect one{0, 0, 1000, 0};
    canvas.DrawText(QStringLiteral("gh"), one, ui::DT_CALCRECT | ui::DT_SINGLELINE);
    const int lh = one.Bottom - one.Top;
    if (ctx.VA == vtaCenter) tr.Top = tr.Top + (tr.Bottom - tr.Top - lh * lines) / 2;
    if (ctx.VA == vtaBottom) tr.Top = tr.Bottom - lh * lines;
    const std::uint32_t lineFormat = format & ~(ui::DT_VCENTER | ui::DT_BOTTOM);
    QString rest = text;
    for (int i = 0; i < lines; ++i) {
        const int start = static_cast<int>(text.size() - rest.size());
        const QString line = SplitFirstLine(rest, true);
        ui::TRect lr = tr;
        placed.push_back({line, start, tr.Top});
        tr.Top += canvas.DrawText(line, lr, lineFormat);
    }
    return placed;
}

// The filter-edit row's empty cell: the filter type's name, grey and italic.
void DrawTypeHint(ui::TCanvas& canvas, const QString& typeHint, ui::TRect& tr, std::uint32_t format) {
    const ui::TFontStyles style = canvas.Font.Style();
    const ui::TColor colour = canvas.Font.Color();
    canvas.Font.SetStyle(ui::fsItalic);
    canvas.Font.SetColor(0x808080);
    canvas.DrawText(typeHint, tr, format);
    canvas.Font.SetStyle(style);
    canvas.Font.SetColor(colour);
}

// A text drawn in one DrawText call, and its lines as drawn: where the vertical alignment put a
// single line, or, for a marked text that word breaking spread over lines, each line as the
// breaking put it, found in the text it came from.
std::vector<TPlacedLine> DrawWholeText(ui::TCanvas& canvas, const QString& text, ui::TRect& tr,
                                       std::uint32_t format, std::uint32_t vflag, bool marked) {
    std::vector<TPlacedLine> placed;
    QString shown = text;
    if (format & ui::DT_SINGLELINE) shown = shown.left(kMaxSingleLineText);
    canvas.DrawText(shown, tr, format);
    int top = tr.Top;
    if (format & ui::DT_SINGLELINE) {
        ui::TRect one{0, 0, 1000, 0};
        canvas.DrawText(shown, one, ui::DT_CALCRECT | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
        const int lh = one.Bottom - one.Top;
        if (vflag == ui::DT_VCENTER) top = tr.Top + (tr.Bottom - tr.Top - lh) / 2;
        if (vflag == ui::DT_BOTTOM) top = tr.Bottom - lh;
    }
    if (!(format & ui::DT_SINGLELINE) && marked) {
        QString broken;
        ui::TRect m = tr;
        canvas.DrawText(shown, m, format | ui::DT_CALCRECT | ui::DT_MODIFYSTRING, &broken);
        const QStringList wrapped = broken.split(QLatin1Char('\n'));
        const int lh = (m.Bottom - m.Top) / static_cast<int>(wrapped.size());
        int next = 0;
        for (const QString& line : wrapped) {
            const int found = static_cast<int>(shown.indexOf(line, next));
            const int start = found < 0 ? next : found;
            placed.push_back({line, start, top});
            next = start + static_cast<int>(line.size());
            top += lh;
        }
    } else {
        placed.push_back({shown, 0, top});
    }
    return placed;
}

// The error marker under the marked characters: on the lines that hold them, measured in the
// cell's font from where the alignment put the line (a range past the text's end is marked after
// the last line).
void DrawErrorMarks(ui::TCanvas& canvas, const TCellDrawContext& ctx, const std::vector<TPlacedLine>& placed,
                    const ui::TRect& tr, int errPos, int errLen) {
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const TPlacedLine& l = placed[i];
        const int length = static_cast<int>(l.Text.size());
        const bool last = i + 1 == placed.size();
        const int from = std::max(errPos, l.Start) - l.Start;
        const int to = errPos + errLen - l.Start;
        if (to <= 0 || (from >= length && !last)) continue;
        ui::TRect at{tr.Left, l.Top, tr.Right, tr.Bottom};
        const int room = tr.Right - tr.Left - canvas.TextWidth(l.Text);
        if (ctx.HA == ui::taRightJustify) at.Left += room;
        if (ctx.HA == ui::taCenter) at.Left += room / 2;
        DrawZigzagErrorMark(canvas.Font, canvas, l.Text, at, ctx.TextHeight, from,
                            std::min(to, std::max(length, from + 1)) - from);
    }
}

}  // namespace

void ZOzeVuzuroVize::DrawCellText(TCellDrawContext& ctx) {
    ui::TCanvas& canvas = *ctx.Canvas;
    const int row = ctx.ARow;

    // 1. Selected rows under row selection, looked up by the row the flags are kept by.
    ui::TColor urlColour = SelectedTextColours(ctx);

    // 2. - 6.
    QString text = SearchHighlightText(ctx.RCol, row, GetFormattedCell(ctx.RCol, row));
    ctx.TextKind = CellTextKind(text, EnableHTML);
    if (ctx.TextKind == ctkFormula) {
        EvaluateCell(ctx.RCol, row, text);
        ctx.TextKind = CellTextKind(text, EnableHTML);
    }
    int errPos = 0, errLen = 0;
    GetMarker(ctx.RCol, row, errPos, errLen);
    if (CellIsPassword(ctx.RCol, row)) FillWithChar(text, PasswordChar);

    // 7., 8.
    ui::TRect tr = CellTextArea(ctx);
    int savedDC = 0;
    if (ctx.ScrollOffset > 0) {
        savedDC = canvas.SaveDC();
        canvas.IntersectClipRect(ctx.Rect);
    }

    // 9. - 12.
    if (ctx.FilterGlyph) DrawFilterGlyph(canvas, ctx.RCol, tr);
    KeepDisjunctColours(ctx, urlColour);
    DrawCellBackgroundPicture(ctx, tr);
    DrawSelectionOutline(ctx, tr);

    // 13. Text beside the graphic.
    if (ctx.TextBeside) {
        TPlainCellText plain{urlColour, UseRightToLeftReading(),
                             0,         HasFilterEdit(ctx.RCol, row),
                             QString(), errPos,
                             errLen,    ShowsSortIndicator(*this, ctx.RCol, row)};
        tr = TextBesideRect(ctx, &plain.Indent);
        ctx.HAOriginal = ctx.HA;
        ctx.TextHeight = canvas.TextHeight(QStringLiteral("hg"));
        // The filter-edit row: the column's filter type as an image before the text, its name as
        // the hint of an empty cell.
        if (plain.FilterEdit) {
            const int type = FFilter->HasFilterType(ctx.RCol);
            FFltrList->Draw(canvas, tr.Left - kFilterTypeRoom, tr.Top, type);
            if (type < FFilterEdit->TypeNames().size()) plain.TypeHint = FFilterEdit->TypeNames()[type];
        }
        if (ctx.TextKind == ctkHTML)
            DrawHTMLCellText(ctx, text, urlColour, plain.SortIndicator);
        else if (ctx.TextKind == ctkRichText)
            DrawRichCellText(ctx, tr, plain.RightToLeft);
        else
            DrawPlainCellText(ctx, std::move(text), tr, plain);
    }
    // 17.
    if (savedDC) canvas.RestoreDC(savedDC);
}

ui::TColor ZOzeVuzuroVize::SelectedTextColours(TCellDrawContext& ctx) {
    ui::TCanvas& canvas = *ctx.Canvas;
    const bool rowSelected = (Options() & ui::goRowSelect) && ctx.RCol >= FixedCols() &&
                             ctx.RCol < ColCount() - FFixedRightCols && GetRowSelect(ctx.SelRow);
    if (!((ctx.AState & ui::gdSelected) || rowSelected) || IsFixed(ctx.ACol, ctx.ARow)) return FURLColor;
    if (IsSelectionVisible()) {
        if (SelectionColor() != ui::clNone) canvas.Brush.SetColor(SelectionColor());
        if (SelectionTextColor() != ui::clNone && Enabled()) canvas.Font.SetColor(SelectionTextColor());
        return SelectionTextColor();
    }
    if (!Focused() || HasCheckBox(ctx.RCol, ctx.ARow)) {
        // A hidden selection leaves a check box's cell in its own colours even while focused.
        canvas.Brush.SetColor(ctx.SavedBrushColor);
        canvas.Font.SetColor(ctx.SavedFontColor);
    }
    return FURLColor;
}

// 9. The filter drop-down glyph: the active one while the column filters.
void ZOzeVuzuroVize::DrawFilterGlyph(ui::TCanvas& canvas, int rcol, const ui::TRect& tr) {
    ui::TBitmap& glyph = FFilter->HasFilter(rcol) ? FFilterDropDown->GlyphActive() : FFilterDropDown->Glyph();
    const ui::TRect at = ui::Rect(tr.Right - 16, tr.Top, tr.Right, tr.Bottom);
    if (glyph.Empty()) {
        DrawResourceBitmapTransparent(canvas, FixedColor(), at, QStringLiteral("ZVGFILT"));
    } else {
        glyph.Transparent = true;
        canvas.Draw(at.Left, at.Top, glyph);
    }
}

// 10. Rows and columns outside a disjunct selection keep their own colours while the mouse is up.
// A font size the hook leaves alone is zoomed already.
void ZOzeVuzuroVize::KeepDisjunctColours(TCellDrawContext& ctx, ui::TColor& urlColour) {
    ui::TCanvas& canvas = *ctx.Canvas;
    if (ctx.RCol >= FixedCols() && ctx.ARow >= FixedRows() && !MouseButtonDown &&
        ((MouseActions().DisjunctRowSelect() && !GetRowSelect(ctx.SelRow)) ||
         (MouseActions().DisjunctColSelect() && !GetColSelect(ctx.ACol)))) {
        urlColour = FURLColor;
        canvas.Brush.SetColor(Color());
        canvas.Font.SetColor(Font().Color());
        const int zoomedSize = canvas.Font.Size();
        GetCellColor(ctx.RCol, ctx.ARow, ctx.AState, canvas.Brush, canvas.Font);
        if (ZoomFactor != 0 && canvas.Font.Size() != zoomedSize)
            canvas.Font.SetSize(ZoomedFontSize(canvas.Font.Size(), ZoomFactor));
    }
}

// 11. The background picture, for cells without a colour of their own.
void ZOzeVuzuroVize::DrawCellBackgroundPicture(TCellDrawContext& ctx, const ui::TRect& tr) {
    ui::TCanvas& canvas = *ctx.Canvas;
    const int row = ctx.ARow;
    const TBackGround& bg = BackGround();
    const bool fixedState = ctx.AState & ui::gdFixed;
    const bool inCells = bg.Cells() == bcAll || (bg.Cells() == bcFixed) == fixedState;
    const bool ownColour =
        HasCellProperties(ctx.RCol, row) && GetGridObject(ctx.RCol, row)->BrushColor() != ui::clNone;
    const bool visible = IsSelectionVisible();
    const int lw = GridLineWidth();
    if (!BackGround().Bitmap().Empty() && !ownColour && inCells &&
        !(visible && (ctx.AState & ui::gdSelected))) {
        const ui::TRect r{tr.Left - lw + 1, tr.Top - lw + 1, tr.Right, tr.Bottom};
        if (bg.Display() == bdTile)
            DrawBackgroundTiled(canvas, ctx.ACol, row, r);
        else
            DrawBackgroundFixed(canvas, r);
    }
    // Boxes, radios and buttons are drawn on the gradient whatever their colour.
    const TCellType kind = GetCellType(ctx.RCol, row);
    const bool takesGradient = kind == ctCheckBox || kind == ctDataCheckBox || kind == ctRadio ||
                               kind == ctButton || kind == ctRadioButton;
    if ((bg.Display() == bdGradientHorz || bg.Display() == bdGradientVert) && inCells &&
        (!ownColour || takesGradient) &&
        !(visible && (((ctx.AState & ui::gdSelected) && (ctx.AState & ui::gdFocused)) ||
                      ((ctx.AState & ui::gdFocused) && (Options() & ui::goDrawFocusSelected))))) {
        const ui::TBrush savedBrush = [&] {
            ui::TBrush b;
            b.Assign(canvas.Brush);
            return b;
        }();
        DrawBackgroundGradient(canvas, {tr.Left - 1, tr.Top - lw, tr.Right, tr.Bottom + lw - 1});
        canvas.Brush.Assign(savedBrush);
    }
}

// 12. The outline of the selection rectangle: each selected cell draws the edges of the
// selection it lies on.
void ZOzeVuzuroVize::DrawSelectionOutline(TCellDrawContext& ctx, const ui::TRect& tr) {
    const int row = ctx.ARow;
    if (!SelectionRectangle() || IsFixed(ctx.ACol, row)) return;
    ui::TCanvas& canvas = *ctx.Canvas;
    ui::TGridRect s = GetSelection();
    if (s.Right < s.Left) std::swap(s.Left, s.Right);
    if (s.Bottom < s.Top) std::swap(s.Top, s.Bottom);
    const int col = ctx.ACol;
    if (col < s.Left || col > s.Right || row < s.Top || row > s.Bottom) return;
    if (IsMergedCell(ctx.RCol, row)) {
        // A block is outlined whole, as the one cell it is painted as.
        const ui::TPoint base = BaseCell(RealColIndex(s.Left), s.Top);
        s.Left = s.Right = DisplColIndex(base.X);
        s.Top = s.Bottom = base.Y;
    }
    const bool lines = Options() & (ui::goHorzLine | ui::goVertLine);
    const int w1 = lines ? 1 : 0;
    const int lw = GridLineWidth();
    canvas.Pen.SetColor(SelectionRectangleColor);
    canvas.Pen.SetWidth(lines ? 2 : 1);
    if (col == s.Left) {
        canvas.MoveTo(tr.Left + w1 - lw, tr.Bottom);
        canvas.LineTo(tr.Left + w1 - lw, tr.Top - lw);
    }
    if (col == s.Right) {
        canvas.MoveTo(tr.Right - 1, tr.Bottom);
        canvas.LineTo(tr.Right - 1, tr.Top - lw);
    }
    const int fromX = tr.Left - lw - (col != s.Left ? 1 : 0);
    const int toX = col != s.Right ? tr.Right : tr.Right - 1;
    if (row == s.Top) {
        canvas.MoveTo(fromX, tr.Top + w1 - lw);
        canvas.LineTo(toX, tr.Top + w1 - lw);
    }
    if (row == s.Bottom) {
        canvas.MoveTo(fromX, tr.Bottom + w1 - 1);
        canvas.LineTo(toX, tr.Bottom + w1 - 1);
    }
    if (SelectionResizer() && col == s.Right && row == s.Bottom) {
        const ui::TColor brush = canvas.Brush.Color();
        canvas.Brush.SetColor(SelectionRectangleColor);
        canvas.FillRect({tr.Right - 4, tr.Bottom - 4, tr.Right, tr.Bottom});
        canvas.Brush.SetColor(brush);
    }
    canvas.Pen.SetWidth(1);
}

// 14. HTML, beside the filter glyph's room, where the pointer's hit test looks too.
void ZOzeVuzuroVize::DrawHTMLCellText(TCellDrawContext& ctx, const QString& text, ui::TColor urlColour,
                                      bool sortIndicator) {
    ui::TCanvas& canvas = *ctx.Canvas;
    const int row = ctx.ARow;
    const ui::TRect tr = HTMLTextRect(ctx);
    THTMLRenderParams p;
    p.Rect = tr;
    p.XPos = tr.Left;
    p.YPos = tr.Top;
    p.ShadowOffset = 1;
    p.WordWrap = !EnhTextSize;
    p.URLColor = urlColour;
    p.ShadowColor = 0x808080;
    p.ImageCache = FImageCache.get();
    p.PictureContainer = FPictureContainer;
    p.WindowHandle = ui::HandleOf(this);
    p.BiDiMode = BiDiMode;
    p.Images = GetCellImageList();
    p.BlinkOn = !FGridBlink;
    // The anchor under the mouse, and the form control held down, belong to one cell.
    p.HoverStyle = URLUnderlineOnHover;
    p.HoverLink = FHoverCell.X == ctx.ACol && FHoverCell.Y == row ? FHoverlink : -1;
    p.ControlPressed = FCtrlDown && FCtrlXY.X == ctx.ACol && FCtrlXY.Y == row;
    p.PressedControlID = FCtrlDownId;
    RenderHTMLText(canvas, text, p);
    if (sortIndicator) {
        ctx.SortGlyphY = SortGlyphY(ctx, tr);
        if (SortIndexShowsGlyph(*this, ctx.RCol))
            DrawSortIndicator(canvas, ctx.RCol, ctx.SortGlyphY, tr.Right + 2);
    }
    ctx.TextExtent = p.XSize + 2;
}

// 15. Rich text, through the grid's hidden rich edit.
void ZOzeVuzuroVize::DrawRichCellText(TCellDrawContext& ctx, ui::TRect tr, bool rtl) {
    ui::TCanvas& canvas = *ctx.Canvas;
    if (rtl) tr.Right += XYOffset.X;
    canvas.Pen.SetColor(canvas.Brush.Color());
    if (!((ctx.AState & ui::gdSelected) && !(ctx.AState & ui::gdFocused) && SelectionColor() == ui::clNone))
        canvas.Rectangle(tr);
    canvas.Brush.SetStyle(ui::bsClear);
    DrawRichCell(ctx.RCol, ctx.ARow, tr, canvas);
    canvas.Brush.SetStyle(ui::bsSolid);
}

// 16. Plain text: a link underlined in the link colour, the lines, the filter type's hint, the
// error marker and the sort indicator.
void ZOzeVuzuroVize::DrawPlainCellText(TCellDrawContext& ctx, QString text, ui::TRect tr,
                                       const TPlainCellText& plain) {
    ui::TCanvas& canvas = *ctx.Canvas;
    const int row = ctx.ARow;
    if (plain.SortIndicator && ctx.HA == ui::taCenter && row == SortSettings().Row()) tr.Left += 10;
    const QString raw = GetCellEx(ctx.RCol, row);
    const bool url = FURLShow && HasURLPrefix(raw);
    const ui::TFontStyles savedStyle = canvas.Font.Style();
    if (url) {
        if (!FURLFull) StripURLProtocol(text);
        canvas.Font.SetStyle(canvas.Font.Style() | ui::fsUnderline);
        canvas.Font.SetColor(plain.URLColour);
    }
    const int lines = TextLineCount(text, Multilinecells);
    std::uint32_t vflag = ui::DT_TOP;
    const std::uint32_t format =
        PlainTextFormat(ctx, text, lines, EnhTextSize, Multilinecells, plain.RightToLeft, vflag);
    // Right-to-left reading keeps the left-to-right layout (the kernel never mirrors a grid): the
    // text rectangle gives the right margin to the text instead of mirroring it.
    if (plain.RightToLeft) tr.Right += XYOffset.X;
    canvas.Brush.SetStyle(ui::bsClear);
    if (ctx.FilterGlyph) tr.Right -= 16;
    if (ctx.HasGraphic && !text.isEmpty()) {
        ui::TRect m = tr;
        canvas.DrawText(text, m, format | ui::DT_CALCRECT);
        ctx.TextExtent = m.Right - tr.Left + 2;
    }
    std::vector<TPlacedLine> placed;
    if (Multilinecells && lines > 1) {
        placed = DrawMultiLineText(canvas, ctx, text, lines, tr, format);
    } else if (text.isEmpty() && !plain.TypeHint.isEmpty()) {
        DrawTypeHint(canvas, plain.TypeHint, tr, format);
    } else {
        if (plain.FilterEdit) canvas.Font.SetStyle(0);
        placed = DrawWholeText(canvas, text, tr, format, vflag, plain.ErrLen > 0);
    }
    // The marker goes under cells without another graphic.
    if (plain.ErrLen > 0 && ctx.Graphic &&
        (ctx.Graphic->CellType() == ctEmpty || ctx.Graphic->CellType() == ctValue))
        DrawErrorMarks(canvas, ctx, placed, tr, plain.ErrPos, plain.ErrLen);
    canvas.Brush.SetStyle(ui::bsSolid);
    // The sort indicator.
    tr = ctx.Rect;
    if (ctx.FilterGlyph) tr.Right -= 16;
    if (plain.SortIndicator) {
        const int tw = std::max(0, std::min(tr.Right - tr.Left - 16, canvas.TextWidth(text)));
        int x = tr.Left + 8;
        if (ctx.HA == ui::taLeftJustify) x = tr.Left + tw + plain.Indent + 10;
        if (ctx.HA == ui::taRightJustify) x = tr.Right - tw - 10;
        ctx.SortGlyphY = SortGlyphY(ctx, tr);
        if (SortIndexShowsGlyph(*this, ctx.RCol)) DrawSortIndicator(canvas, ctx.RCol, ctx.SortGlyphY, x);
    }
    if (url) canvas.Font.SetStyle(savedStyle);
}

void ZOzeVuzuroVize::DrawSortIndicator(ui::TCanvas& canvas, int col, int y, int x) {
    TSortSettings& s = SortSettings();
    if (s.IndexShow) {
        const int pos = SortIndexes().FindIndex(col);
        if (pos < 0) return;
        const bool descending = !SortIndexes().GetSortDirections(pos);
        const bool glyphs = !s.IndexUpGlyph().Empty() && !s.IndexDownGlyph().Empty();
        canvas.Brush.SetColor(s.IndexColor);
        canvas.Pen.SetColor(s.IndexColor);
        if (descending) {
            if (!glyphs) {
                canvas.Polygon({{x - 7, y - 5}, {x + 7, y - 5}, {x, y + 8}});
            } else {
                s.IndexUpGlyph().Transparent = true;
                canvas.Draw(x - 7, y - 7, s.IndexUpGlyph());
            }
        } else {
            if (!glyphs) {
                canvas.Polygon({{x - 6, y + 8}, {x + 6, y + 8}, {x, y - 4}});
            } else {
                s.IndexDownGlyph().Transparent = true;
                canvas.Draw(x - 7, y - 7, s.IndexDownGlyph());
            }
        }
        canvas.Brush.SetStyle(ui::bsClear);
        const ui::TFont saved = [&] {
            ui::TFont f;
            f.Assign(canvas.Font);
            return f;
        }();
        canvas.Font.SetColor(ui::clBlack);
        canvas.Font.SetSize(6);
        canvas.TextOut(x - 2, descending ? y - 4 : y - 2, QString::number(pos + 1));
        canvas.Font.Assign(saved);
        canvas.Brush.SetStyle(ui::bsSolid);
        return;
    }
    const bool glyphs = !s.UpGlyph().Empty() && !s.DownGlyph().Empty();
    if (s.Direction == sdDescending) {
        if (!glyphs) {
            canvas.Pen.SetColor(ui::clWhite);
            canvas.MoveTo(x + 4, y - 4);
            canvas.LineTo(x, y + 4);
            canvas.Pen.SetColor(0x808080);
            canvas.LineTo(x - 4, y - 4);
            canvas.LineTo(x + 4, y - 4);
        } else {
            s.DownGlyph().Transparent = true;
            canvas.Draw(x - 4, y - 4, s.DownGlyph());
            canvas.Brush.SetColor(FixedColor());
        }
    } else {
        if (!glyphs) {
            canvas.Pen.SetColor(ui::clWhite);
            canvas.MoveTo(x - 4, y + 4);
            canvas.LineTo(x + 4, y + 4);
            canvas.LineTo(x, y - 4);
            canvas.Pen.SetColor(0x808080);
            canvas.LineTo(x - 4, y + 4);
        } else {
            s.UpGlyph().Transparent = true;
            canvas.Draw(x - 4, y - 4, s.UpGlyph());
        }
    }
    canvas.Pen.SetColor(ui::clBlack);
}

}  // namespace grid
