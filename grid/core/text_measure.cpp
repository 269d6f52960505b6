// The size a cell's text takes when drawn, with the painter's font and text rules: HTML through
// the mini-HTML renderer, rich text through the hidden rich edit, word-wrapped text through the
// kernel's layout, plain text line by line, rotated text by its angle. Rich-text cells are also
// rendered here.
#include <algorithm>
#include <cmath>

#include "grid/core/cell_draw_context.h"
#include "grid/core/html_hint.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_render.h"
#include "platform/ui/printing.h"

namespace grid {

namespace {

constexpr int kUnlimited = 65535;

}  // namespace

ui::TSize ZOzeVuzuroVize::GetCellTextSize(int col, int row, bool wrap, bool reserve) {
    ui::TSize size;
    MeasureCellText(col, DisplColIndex(col), row, size, reserve, wrap, false);
    return size;
}

void ZOzeVuzuroVize::MeasureCellText(int acol, int dcol, int row, ui::TSize& size, bool reserve, bool wrap,
                                     bool unlimited) {
    size = {0, 0};
    // 1. The text: what the default text editor shows while it edits this cell, so the cell can
    //    grow as it is typed into; else the formatted cell text.
    const ui::TInplaceEdit* editor = InplaceEditor();
    const bool edited = EditorMode() && editor && editor->Visible() && dcol == Col() && row == Row();
    QString text = edited ? editor->Text() : GetFormattedCell(acol, row);
    // 2., 3.
    const int kind = CellTextKind(text, EnableHTML);
    ui::TMeasuringCanvas canvas;
    ui::TGridDrawState state = 0;
    GetFontProperties(dcol, acol, row, state, canvas.Font, canvas.Brush);
    if ((row < FixedRows() || dcol < FixedCols()) && ActiveCellShow &&
        (FActiveCellFont->Style() & ui::fsBold))
        canvas.Font.SetStyle(canvas.Font.Style() | ui::fsBold);
    if (ZoomFactor != 0) canvas.Font.SetSize(ZoomedFontSize(canvas.Font.Size(), ZoomFactor));
    // 4.
    if (kind == ctkFormula) EvaluateCell(acol, row, text);
    // 5.
    ui::TRect area = CellRect(dcol, row);
    area.Left += XYOffset.X;
    area.Top += XYOffset.Y;
    if (!XYOffsetTopLeftOnly) {
        area.Right -= XYOffset.X;
        area.Bottom -= XYOffset.Y;
    }
    if (reserve) area.Right -= 17;
    // 6. HTML.
    if (kind == ctkHTML) {
        if (unlimited) area.Right = kUnlimited;
        area.Bottom = kUnlimited;
        THTMLRenderParams p;
        p.Rect = area;
        p.CheckHeight = true;
        p.Selected = true;
        p.BlinkOn = true;
        p.WordWrap = !EnhTextSize;
        p.URLColor = FURLColor;
        p.ShadowColor = 0x808080;
        p.ImageCache = FImageCache.get();
        p.PictureContainer = FPictureContainer;
        p.Images = GetCellImageList();
        RenderHTMLText(canvas, text, p);
        size = {p.XSize + 2, p.YSize + 2};
        return;
    }
    // 7. Rich text: the plain text in the rich edit's font.
    TZvRichEdit* rich = nullptr;
    if (kind == ctkRichText && !IsDesigning()) {
        rich = GetRichEdit();
        rich->Clear();
        rich->SetBounds(0, 0, 0, 0);
        rich->SetWordWrap(false);
        LoadRichCellText(*rich, text);
        text = rich->Text();
    }
    // 8. Rotation.
    const TCellGraphic* graphic = GetCellGraphic(acol, row);
    const bool rotated = graphic && graphic->CellType() == ctRotated;
    if (wrap) {
        // 9.
        if (unlimited) area.Right = kUnlimited;
        if (!text.isEmpty()) {
            ui::TRect r = area;
            canvas.DrawText(text, r,
                            ui::DT_CALCRECT | ui::DT_NOPREFIX | ui::DT_EDITCONTROL | ui::DT_EXPANDTABS |
                                (rotated ? ui::DT_SINGLELINE : ui::DT_WORDBREAK));
            size = {r.Right - area.Left, r.Bottom - r.Top};
        }
    } else if (!text.isEmpty()) {
        // 10.
        QString rest = text;
        int lines = 0, widest = 0;
        const int count = TextLineCount(text, Multilinecells);
        for (int i = 0; i < count; ++i) {
            QString line = Multilinecells ? SplitFirstLine(rest, true) : SplitFirstLine(rest, false);
            if (kind != ctkRichText && FURLShow && !FURLFull) StripURLProtocol(line);
            widest = std::max(widest, canvas.TextWidth(line));
            ++lines;
        }
        size = {widest, lines * canvas.TextHeight(QStringLiteral("gh"))};
    }
    // 11.
    if (rotated) {
        const double a = graphic->CellAngle() * M_PI / 180.0;
        const auto cut = [](double v) { return std::abs(static_cast<int>(v)); };
        const int w = size.cx, h = size.cy;
        size = {std::abs(cut(h * std::sin(a)) - cut(w * std::cos(a))) + 12,
                std::abs(cut(h * std::cos(a)) - cut(w * std::sin(a))) + 12};
    }
    // 12.
    if (rich) {
        rich->SetBounds(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top);
        rich->SetWordWrap(true);
        rich->SetWordWrap(false);
        rich->SetWordWrap(WordWrap());
        const ui::TRect req = rich->RequiredRect();
        size = {req.Width(), req.Height() + 4};
    }
}

void ZOzeVuzuroVize::DrawRichCell(int col, int row, ui::TRect rect, ui::TCanvas& canvas) {
    if (IsDesigning()) return;
    TZvRichEdit& rich = *GetRichEdit();
    CellToRich(col, row, rich);
    rich.SetTransparent(true);
    // Selection colouring.
    const int dcol = DisplColIndex(col);
    const bool focusedCurrent =
        dcol == Col() && row == Row() && Focused() && !(Options() & ui::goDrawFocusSelected);
    const ui::TGridRect s = Selection();
    const TMouseActions& ma = MouseActions();
    // The row and the column flags each count on their own: with both disjunct selections on, a
    // selected column colours its cells in rows that are not selected.
    const int selRow = ma.RowSelectPersistent ? DisplToRealRow(row) : row;
    const bool selected = (s.Left <= dcol && dcol <= s.Right && s.Top <= row && row <= s.Bottom &&
                           !focusedCurrent && !ma.DisjunctRowSelect()) ||
                          (ma.DisjunctRowSelect() && selRow >= 0 && GetRowSelect(selRow)) ||
                          (ma.DisjunctColSelect() && dcol >= 0 && dcol < ColCount() && GetColSelect(dcol));
    // A canvas in another mapping than plain pixels is a page being printed: no selection there.
    auto* device = dynamic_cast<ui::TPainterCanvas*>(&canvas);
    const bool printing = device && device->MapMode() != ui::MM_TEXT;
    if (selected && !printing && !SelectionRTFKeep && SelectionTextColor() != ui::clNone) {
        rich.SelectAll();
        rich.SelAttributes().SetColor(SelectionTextColor());
    }
    // The rectangle in device pixels; the layout in twips at the canvas's resolution.
    const int savedMode = device ? device->MapMode() : ui::MM_TEXT;
    if (device) {
        const ui::TPoint a = device->LPtoDP({rect.Left, rect.Top});
        const ui::TPoint b = device->LPtoDP({rect.Right, rect.Bottom});
        device->SetMapMode(ui::MM_TEXT);
        const ui::TPoint la = device->DPtoLP(a), lb = device->DPtoLP(b);
        rect = {std::min(la.X, lb.X), std::min(la.Y, lb.Y), std::max(la.X, lb.X), std::max(la.Y, lb.Y)};
    }
    const int dpi = canvas.PixelsPerInch() > 0 ? canvas.PixelsPerInch() : 96;
    const double f = static_cast<double>(dpi) * XYOffset.X / 96;
    auto twips = [dpi](double v) { return static_cast<int>(std::nearbyint(v / dpi * 1440)); };
    ui::TFormatRange range;
    range.Canvas = &canvas;
    range.TargetCanvas = &canvas;
    range.Rc.Left = twips(rect.Left + f);
    range.Rc.Top = twips(rect.Top + f);
    range.Rc.Right = range.Rc.Left + twips(rect.Width() - 2 * f);
    range.Rc.Bottom = range.Rc.Top + twips(rect.Height() - 2 * f);
    range.RcPage = range.Rc;
    range.Chrg = {0, -1};
    rich.Perform(ui::EM_FORMATRANGE, 1, reinterpret_cast<ui::LPARAM>(&range));
    rich.Perform(ui::EM_FORMATRANGE, 0, 0);
    if (device) device->SetMapMode(savedMode);
}

}  // namespace grid
