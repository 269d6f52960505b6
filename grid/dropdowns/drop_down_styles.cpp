// The named looks and colour tones of the drop-downs, the selection colours, and the small drawing
// routines the drop-downs, their strips and the grid's painters share.
#include "grid/dropdowns/drop_down.h"

#include "grid/support/draw_gradient.h"
#include "grid/support/html_render.h"
#include "grid/support/selection_box.h"
#include "platform/ui/image_list.h"

#include <QLocale>
#include <cmath>

namespace grid {

using namespace ui;

// Rounding is to the nearest integer, ties to even, throughout.

// ---- routines -----------------------------------------------------------------------------------

TColor BlendColor(TColor c1, TColor c2, int percent) {
    // At or beyond either end the input comes back untouched, so a system colour or clNone stays
    // symbolic. Only a real mix resolves both colours through ColorToRGB first.
    if (percent >= 100) return c1;
    if (percent <= 0) return c2;
    const TColor a = ColorToRGB(c1), b = ColorToRGB(c2);
    const double p = percent / 100.0;
    // percent is the share of c1: at 25, channels 200 and 100 give 0.25 * 200 + 0.75 * 100 = 125.
    auto mix = [p](int x, int y) { return static_cast<int>(std::nearbyint(p * x + (1 - p) * y)); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
               mix(GetBValue(a), GetBValue(b)));
}

// Scales each channel by its own percentage. The factor is capped at 100, so a positive percentage
// leaves a non-zero channel as it is: 200 at -20 gives 160, at +20 still 200. A zero channel
// cannot be scaled and takes the percentage itself, so 0 at +20 becomes 20 and at -20 stays 0.
TColor ShiftColor(TColor color, int percentR, int percentG, int percentB) {
    const TColor c = ColorToRGB(color);
    auto shift = [](int v, int percent) {
        if (v == 0) return std::max(0, percent);
        return static_cast<int>(std::nearbyint(std::min(100, percent + 100) / 100.0 * v));
    };
    return RGB(shift(GetRValue(c), percentR), shift(GetGValue(c), percentG), shift(GetBValue(c), percentB));
}

// colorTo picks the kind of fill: any value but clNone gives a gradient, otherwise color fills
// flat, and clNone for both leaves the background alone. The border comes last so that the fill
// cannot cover it.
void DrawFilledRect(TCanvas* canvas, const TRect& r, TColor color, TColor colorTo, TColor borderColor,
                    int borderWidth, TGradientDirection direction) {
    if (!canvas) return;
    if (colorTo != clNone) {
        DrawGradient(*canvas, color, colorTo, 80, r, direction == gdHorizontal);
    } else if (color != clNone) {
        canvas->Brush.SetColor(color);
        canvas->FillRect(r);
    }
    if (borderColor != clNone && borderWidth > 0) {
        // The clear brush makes Rectangle draw just the outline; a solid one would paint over the
        // fill. Afterwards the pen width and brush style go to 1 and solid, not to the caller's
        // earlier values, and the pen keeps the border colour.
        canvas->Brush.SetStyle(bsClear);
        canvas->Pen.SetWidth(borderWidth);
        canvas->Pen.SetColor(borderColor);
        canvas->Rectangle(r);
        canvas->Pen.SetWidth(1);
        canvas->Brush.SetStyle(bsSolid);
    }
}

void DrawImageAndText(TCanvas* canvas, TRect r, const QString& text, int imageIndex,
                      const TImageList* images) {
    if (!canvas) return;
    bool image = false;
    if (imageIndex >= 0 && images) {
        // The image sits 4 pixels in and is centred vertically. A 16-pixel-wide image moves the
        // text's left edge by 24, which leaves 4 pixels on both sides of the image. r is a copy,
        // so the caller's rectangle does not move.
        images->Draw(*canvas, r.Left + 4, r.Top + (r.Height() - images->Height()) / 2, imageIndex);
        r.Left += images->Width() + 8;
        image = true;
    }
    // Text beside an image is left-aligned; without an image it is centred in the whole rectangle.
    if (!text.isEmpty())
        canvas->DrawText(text, r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | (image ? 0u : DT_CENTER));
}

void DrawTransparentGlyph(TCanvas& canvas, const TBitmap& glyph, TColor backColor, const TRect& r) {
    if (glyph.Empty()) return;
    // The glyph is composed off screen on a backColor ground and then copied as a block, so its
    // transparent pixels show backColor and not what the canvas held before.
    TBitmap temp(glyph.Width(), glyph.Height());
    temp.Canvas().Brush.SetColor(backColor);
    const TRect whole{0, 0, glyph.Width(), glyph.Height()};
    temp.Canvas().FillRect(whole);
    // The top-left pixel names the transparent colour. The image stores red in the high byte while
    // TColor keeps it in the low one, so the outer bytes are swapped: 0x112233 becomes 0x332211.
    // Without the swap the key would match only colours whose red and blue are equal.
    const TColor key = TColor(glyph.Image().pixel(0, 0) & 0xFFFFFF);
    const TColor keyBgr = RGB(GetBValue(key), GetGValue(key), GetRValue(key));
    temp.Canvas().BrushCopy(whole, glyph, whole, keyBgr);
    canvas.CopyRect(r, temp.Canvas(), whole);
}

TSize GetTextSize(TCanvas& canvas, const QString& text) {
    if (text.isEmpty()) return {0, 0};
    TRect r{0, 0, 1000, 500};
    // DT_CALCRECT draws nothing and instead fits r to the text, so the size is read from r
    // afterwards.
    canvas.DrawText(text, r, DT_CALCRECT | DT_SINGLELINE);
    return {r.Width(), r.Height()};
}

// Drops characters from the end one at a time and measures every candidate, so long texts cost
// many measurements. The full text may be exactly maxWidth wide, but a shortened one must be
// narrower: at maxWidth 50, a candidate of 50 is passed over for a shorter one.
QString TruncateText(TCanvas& canvas, const QString& text, int maxWidth, bool withEllipsis) {
    if (canvas.TextWidth(text) <= maxWidth) return text;
    for (int n = text.size() - 1; n >= 0; --n) {
        const QString candidate = text.left(n) + (withEllipsis ? QStringLiteral("...") : QString());
        if (canvas.TextWidth(candidate) < maxWidth) return candidate;
    }
    // Reached when not even the ellipsis alone (or the empty string) is narrower than maxWidth.
    // The result is then the full text, so callers cannot rely on it fitting.
    return text;
}

TSize DrawHTMLText(TCanvas& canvas, const QString& text, const TRect& r, TImageList* images) {
    if (text.isEmpty()) return {0, 0};
    THTMLRenderParams p;
    p.Rect = r;
    p.Images = images;
    // Colours are in blue-green-red order, so this is pure blue.
    p.URLColor = 0xFF0000;
    p.ShadowColor = 0x808080;
    RenderHTMLText(canvas, text, p);
    // The size is read back from the parameter block, so this has to follow the rendering call.
    return {p.XSize, p.YSize};
}

QString CaseFoldText(const QString& text, bool matchCase) {
    // Both sides of a comparison need the same matchCase. Upper-casing follows the default locale,
    // so the result can vary with it.
    return matchCase ? text : QLocale().toUpper(text);
}

// ---- looks --------------------------------------------------------------------------------------

namespace {

constexpr TColor N = clNone;
// Only the drop-down border column is tested for K; in another column it would be passed on as a
// colour.
constexpr TColor K = 0x7FFFFFFF;  // "left unchanged" in the tables below

// Rows are filled by position and nearly all fields are TColor, so a swapped column still
// compiles. Header and footer values alternate.
struct TStripStyle {
    TRUVIduze Style;
    TColor DropDownColor, DropDownColorTo, DropDownBorderColor;
    TColor HeaderColor, FooterColor, HeaderColorTo, FooterColorTo, HeaderBorder, FooterBorder, Font;
};

// The pop-up, header and footer colours of each look (header / footer differ where two are given).
constexpr TStripStyle kStripStyles[] = {
    {tsOffice2003Blue, 0xFFFFFF, N, K, 0xFCE1CB, 0xFCE1CB, 0xE0A57D, 0xE0A57D, 0x000000, 0x962D00, 0x000000},
    {tsOffice2003Silver, 0xFFFFFF, N, K, 0xECE2E1, 0xECE2E1, 0xB39698, 0xB39698, 0x947C7C, 0x947C7C,
     0x000000},
    {tsOffice2003Olive, 0xFFFFFF, N, N, 0xCFF0EA, 0xCFF0EA, 0x8CC0B1, 0x8CC0B1, 0x588060, 0x588060, 0x000000},
    {tsOffice2003Classic, 0xF2F2F2, 0xF2F2F2, N, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080,
     0xFFFFFF},
    {tsOffice2007Luna, 0xF3E5DA, 0xF0DED0, N, 0xFFEFE3, 0xFFEFE3, 0xFFD2AF, 0xFFD2AF, 0xFFD2AF, 0xFFD2AF,
     0x723708},
    {tsOffice2007Obsidian, 0xFFFFFF, N, N, 0xF2F1F0, 0xF2F1F0, 0xC9C2BD, 0xC9C2BD, 0x5C534C, 0x5C534C,
     0x433C37},
    {tsWindowsXP, 0xFFFFFF, N, K, 0xFFFFFF, 0xFFFFFF, clBtnFace, clBtnFace, 0x808080, 0x808080, 0x000000},
    {tsWhidbey, 0xF5F9FA, 0xF5F9FA, N, 0xEBEEEF, 0xEBEEEF, 0x7E9898, 0x7E9898, 0x962D00, 0x962D00, 0xFFFFFF},
    {tsOffice2007Silver, 0xF8F4F1, 0xF0E8E3, N, 0xF8F7F6, 0xF8F7F6, 0xE8E0DB, 0xE8E0DB, 0x74706F, 0x74706F,
     0x8B4215},
    {tsWindowsVista, 0xFFFFFF, 0xFFFFFF, 0x979797, 0xFFFDF9, 0xFFFAF0, 0xFFFAF0, 0xFFFDF9, 0xFCF2DA, 0xFCF2DA,
     0x000000},
    {tsWindows7, 0xFFFFFF, 0xFFFFFF, 0x979797, 0xFDFBFA, 0xFDFBFA, 0xFDF3EB, 0xFDF3EB, 0xFBD6B8, 0xFBD6B8,
     0x000000},
    {tsTerminal, 0xFFFFFF, 0xFFFFFF, 0x808080, clBtnFace, clBtnFace, clBtnFace, clBtnFace, N, N, 0x000000},
    {tsOffice2010Blue, 0xFFFFFF, 0xF1EFED, 0xEDEDEC, 0xFDF6EF, 0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xC7B29F,
     0xC7B29F, 0x5B391E},
    {tsOffice2010Silver, 0xFFFFFF, 0xF1EFED, 0xEDEDEC, 0xFFFFFF, 0xFFFFFF, 0xEDE5E0, 0xEDE5E0, 0xD2CDC8,
     0xD2CDC8, 0x5B391E},
    {tsOffice2010Black, 0xFFFFFF, 0xF1EFED, 0xEDEDEC, 0xBFBFBF, 0xBFBFBF, 0x919191, 0x919191, 0x6D6D6D,
     0x6D6D6D, 0xD7D7D6},
};

// The shared button appearance per look, in the column order Color, ColorTo, BorderColor,
// ColorHot, ColorHotTo, BorderColorHot, ColorDown, ColorDownTo, BorderColorDown, ColorDisabled,
// ColorDisabledTo, ColorChecked, ColorCheckedTo, BorderColorChecked.
struct TButtonStyleRow {
    TRUVIduze Style;
    // SetComponentStyle reads these by index. A row with fewer than 14 values would compile and
    // leave the rest 0, which is black.
    TColor C[14];
};

// Columns 3 to 13, the hot, down, disabled and checked colours, for the looks that share them. A
// row supplies its three normal colours before it: 3 + 11 = 14.
#define HDC_                                                                                            \
    0xEBFDFF, 0xACECFF, 0x99CEDB, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0xF2F2F2, 0xB6B6B6, 0x76AFF1, 0x4190F3, \
        0x45667B
// The same eleven columns for the Office 2010 looks, with no second colour for hot, down and
// checked.
#define O_ 0x8AE3FD, N, 0x58CAF1, 0x6CD0FF, N, 0x308AC2, 0xF2F2F2, 0xB6B6B6, 0x45E1FE, N, 0x4FA0CE
// Each look in kStripStyles has a row here. A look listed only here would never be applied,
// because SetComponentStyle returns early without a strip row.
constexpr TButtonStyleRow kButtonStyles[] = {
    {tsOffice2003Blue, {0xFCE1CB, 0xE0A57D, N, HDC_}},
    {tsOffice2003Silver, {0xECE2E1, 0xB39698, N, HDC_}},
    {tsOffice2003Olive, {0xCFF0EA, 0x8CC0B1, N, HDC_}},
    {tsOffice2003Classic,
     {0xFFFFFF, 0xC9D1D5, N, 0xD2BDB6, 0xD2BDB6, 0x808080, 0xB59285, 0xB59285, 0x808080, 0xD8D5D4, 0xD8D5D4,
      0xD8D5D4, 0xD8D5D4, 0x808080}},
    {tsOffice2007Luna, {0xFFEFE3, 0xFFDDC4, N, HDC_}},
    {tsOffice2007Obsidian, {0xF2F1F0, 0xC9C2BD, N, HDC_}},
    {tsWindowsXP,
     {0xFFFFFF, clBtnFace, N, 0xEFD3C6, 0xEFD3C6, clHighlight, clInactiveCaption, clInactiveCaption,
      clHighlight, 0xB6B6B6, 0xB6B6B6, 0xB9D8DC, 0xB9D8DC, 0x000000}},
    {tsWhidbey, {0xFFFFFF, 0xDFEDF0, N, HDC_}},
    {tsOffice2007Silver, {0xF9F8F8, 0xE4E2DF, N, HDC_}},
    {tsWindowsVista,
     {0xFFFDF9, 0xFFFAF0, 0xFCF2DA, 0xFEF9F0, 0xFFFAF0, 0xFCF2DA, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A, 0xFFFFFF,
      0xFFFFFF, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A}},
    {tsWindows7,
     {0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFCEBDC, 0xFCDBC1, 0xCEA27D, 0xFFFFFF,
      0xFFFFFF, 0xFEF9F0, 0xFCDBC1, 0xCEA27D}},
    {tsTerminal,
     {clBtnFace, clBtnFace, N, 0xC0C0C0, 0xC0C0C0, 0x808080, clHighlight, clHighlight, 0x808080, clBtnFace,
      clBtnFace, clBtnFace, clBtnFace, clHighlight}},
    {tsOffice2010Blue, {0xFDF6EF, 0xF0DAC7, 0xC7B29F, O_}},
    {tsOffice2010Silver, {0xFFFFFF, 0xEDE5E0, 0xD2CDC8, O_}},
    {tsOffice2010Black, {0xBFBFBF, 0x919191, 0xD7D7D6, O_}},
};
#undef HDC_
#undef O_

// The pointer refers to the constant table, so it stays valid and is not to be freed; null means
// the look has no row.
const TStripStyle* StripStyleOf(TRUVIduze style) {
    for (const TStripStyle& s : kStripStyles)
        if (s.Style == style) return &s;
    return nullptr;
}

}  // namespace

void ApplyStripStyle(TRUVIduze style, THeaderAppearance& header, TFooterAppearance& footer) {
    const TStripStyle* s = StripStyleOf(style);
    // A look without a row leaves both appearances as they were.
    if (!s) return;
    header.Color = s->HeaderColor;
    footer.Color = s->FooterColor;
    header.ColorTo = s->HeaderColorTo;
    footer.ColorTo = s->FooterColorTo;
    header.BorderColor = s->HeaderBorder;
    footer.BorderColor = s->FooterBorder;
    header.Font.SetColor(s->Font);
    footer.Font.SetColor(s->Font);
}

void TZvCustomDropDown::SetComponentStyle(TRUVIduze style) {
    // Stored before the lookup, so a look without a row is still remembered although no colour
    // changes.
    FRUVIduze = style;
    const TStripStyle* s = StripStyleOf(style);
    if (!s) return;
    DropDownColor = s->DropDownColor;
    DropDownColorTo = s->DropDownColorTo;
    // Going from tsWindowsVista to tsOffice2003Blue keeps the border 0x979797, because the blue
    // row holds K; tsOffice2003Olive holds N and sets clNone.
    if (s->DropDownBorderColor != K) DropDownBorderColor = s->DropDownBorderColor;
    ApplyStripStyle(style, *FDropDownHeader, *FDropDownFooter);
    for (const TButtonStyleRow& row : kButtonStyles) {
        if (row.Style != style) continue;
        TZvButtonAppearance& a = *FButtonAppearance;
        a.SetColor(row.C[0]);
        a.SetColorTo(row.C[1]);
        a.SetBorderColor(row.C[2]);
        a.SetColorHot(row.C[3]);
        a.SetColorHotTo(row.C[4]);
        a.SetBorderColorHot(row.C[5]);
        a.SetColorDown(row.C[6]);
        a.SetColorDownTo(row.C[7]);
        a.SetBorderColorDown(row.C[8]);
        a.SetColorDisabled(row.C[9]);
        a.SetColorDisabledTo(row.C[10]);
        a.SetColorChecked(row.C[11]);
        a.SetColorCheckedTo(row.C[12]);
        a.SetBorderColorChecked(row.C[13]);
    }
}

void TZvCustomDropDown::SetColorTones(const TColorTones& tones) {
    // The button may not exist, in which case only the control's own border takes the tones.
    if (FButton) {
        FButton->ButtonColor = tones.Background.BrushColor;
        FButton->ButtonColorHot = tones.Hover.BrushColor;
        FButton->ButtonColorDown = tones.Selected.BrushColor;
        FButton->ButtonBorderColor = tones.Background.BorderColor;
    }
    SetBorderColor(tones.Background.BorderColor);
}

void TZvCustomDropDown::SetSelectionColorStyle(TSelectionColorStyle value) {
    FSelectionColorStyle = value;
    switch (value) {
        case scOffice2007: SelectionColor = 0xD7FFFD, SelectionColorTo = 0x58D4FC; break;
        case scWindowsVista: SelectionColor = 0xFDF8F1, SelectionColorTo = 0xFCEFD5; break;
        case scWindows7: SelectionColor = 0xFCEBDC, SelectionColorTo = 0xFCDBC1; break;
        // Custom keeps the current colours, which may be those of the preset chosen before.
        case scCustom: break;
    }
}

void TZvCustomDropDown::DrawSelectionBackground(TCanvas& canvas, const TRect& r, TColor cornerColor,
                                                std::uint8_t position) {
    if (FSelectionColorStyle == scCustom) {
        // Pen and brush share one colour, so the selection is a flat block; SelectionColorTo,
        // cornerColor and position play no part here.
        canvas.Brush.SetColor(SelectionColor);
        canvas.Pen.SetColor(SelectionColor);
        canvas.Rectangle(r);
        return;
    }
    struct TRow {
        TColor Corner, Border, InnerTop, InnerBottom, Mirror, MirrorTo;
    };
    static constexpr TRow kRows[] = {
        {0xC3D9DF, 0x8DD7D3, 0xF4FEFF, 0xCAF8FF, 0x58D4FC, 0xB3F1FC},
        {0xFCEDCB, 0xFDDE99, 0xFDFBF6, 0xFDF5E7, N, N},
        {0xE0C5AE, 0xCEA27D, 0xFDF4EB, 0xFDEADB, N, N},
    };
    // The enum value is the row index, so the rows must stay in the enum's order, and scCustom
    // must have returned above.
    const TRow& row = kRows[FSelectionColorStyle];
    (void)row.Corner;
    // The main gradient comes from the fields, so later changes to them show, while border, inner
    // and mirror colours stay tied to the style.
    DrawRoundedSelectionRect(canvas, SelectionColor, SelectionColorTo, row.Mirror, row.MirrorTo, row.InnerTop,
                             row.InnerBottom, row.Border, row.Corner, cornerColor, r, position);
}

void TZvCustomDropDown::DrawGradientBackground(TCanvas& canvas, TColor fromColor, TColor toColor, int steps,
                                               const TRect& r, bool vertical) {
    // DrawGradient's last argument asks for a horizontal run, hence the negation.
    DrawGradient(canvas, fromColor, toColor, steps, r, !vertical);
}

}  // namespace grid
