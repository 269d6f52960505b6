// The visuals of a cell, resolved in one fixed order before it is painted, measured or printed:
// the grid's fonts and colours, the cell's own properties, bands, fixed cells and the look's
// header gradient, automatic number colours, the per-cell hooks, the selection models, disabled
// text, word wrap and alignment. The painters only paint what is decided here.
#include <algorithm>
#include <cmath>

#include "grid/core/string_grid.h"
#include "grid/support/cell_text.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/format_settings.h"

namespace grid {

namespace {

// An index outside the list reads as not selected, so a flag list may be shorter than the grid has
// rows or columns.
bool FlagAt(const std::vector<int>& flags, int index) {
    return index >= 0 && index < static_cast<int>(flags.size()) && flags[index] != 0;
}

// Only text cells (no graphic, a rotated text, an empty graphic) keep their own brush colour
// through the fixed-cell colouring; a check box or a picture in a fixed row takes the fixed colour.
bool KeepsOwnBrush(TCellType kind) {
    return kind == ctNone || kind == ctRotated || kind == ctEmpty;
}

// Each property has a value that means "not set" (clNone, style 0, size 0, an empty name) and
// leaves the font as the caller filled it. A cell therefore cannot ask for a plain style over a
// bold grid font: style 0 changes nothing.
void ApplyFontProperties(const TCellProperties& p, ui::TFont& font) {
    if (p.FontColor() != ui::clNone) font.SetColor(p.FontColor());
    if (p.FontStyle() != 0) font.SetStyle(p.FontStyle());
    if (p.FontSize() != 0) font.SetSize(p.FontSize());
    if (!p.FontName().isEmpty()) font.SetName(p.FontName());
}

}  // namespace

// `percent` is the share of `color1`. The limits are tested before clNone, so 100 or more gives
// `color1` even when it is clNone; in between, a clNone on one side gives the other colour
// unmixed.
ui::TColor MixColors(ui::TColor color1, ui::TColor color2, int percent) {
    if (percent >= 100) return color1;
    if (percent <= 0 || color1 == ui::clNone) return color2;
    if (color2 == ui::clNone) return color1;
    // System colours are resolved to real RGB values first, as their own codes have no channels to
    // mix.
    const ui::TColor c1 = ui::ColorToRGB(color1), c2 = ui::ColorToRGB(color2);
    // Halves go to the even neighbour (the default rounding mode).
    const double p = percent / 100.0;
    ui::TColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((c1 >> shift) & 0xFF), b = static_cast<int>((c2 >> shift) & 0xFF);
        // With 50 percent, channels 255 and 0 give 127.5 and so 128, while 5 and 0 give 2.5 and so
        // 2.
        const int v = std::min(255, static_cast<int>(std::nearbyint(p * a + (1 - p) * b)));
        result |= static_cast<ui::TColor>(v) << shift;
    }
    return result;
}

// The cell's text as a number, or 0 when it does not parse, so a caller that must tell a zero from
// plain text has to classify the text first, as step 9 of GetVisualProperties does with
// NumericTextKind.
double ZOzeVuzuroVize::CellFloat(int col, int row) {
    QString text = GetCellEx(col, row).trimmed();
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    // The parser does not accept thousand separators: with a comma as the separator, "1,234.5" is
    // read as "1234.5".
    text.remove(QChar(fs.ThousandSeparator));
    double value = 0;
    if (!rtl::TryStrToFloat(text.toStdString(), value, fs)) return 0;
    return value;
}

// Overwrites `text` whatever it held; CalcCellAlignment classifies what is left there to decide
// whether a formula cell aligns as a number.
void ZOzeVuzuroVize::EvaluateCell(int col, int row, QString& text) {
    text = GetCellEx(col, row);
}

// Takes a real column and lets each source override the one before: the grid's default, right
// alignment for numbers, the cell's own properties, then the GetCellAlignment hook. The result
// packs the horizontal alignment in the low byte and the vertical one in the high byte, so values
// 1 and 2 give 0x0201; GetVisualProperties unpacks it the same way.
std::uint16_t ZOzeVuzuroVize::CalcCellAlignment(int col, int row) {
    TAlignment ha = FDefaultAlignment;
    TVAlignment va = VAlignment();
    bool formula = false;
    if (AutoNumAlign) {
        QString text = GetCellEx(col, row);
        if (!text.isEmpty()) {
            // A formula starts with "=", or with "|\", any one character and then "=". The size
            // test must come first, as it keeps text[3] inside the string.
            formula =
                text.startsWith(u'=') || (text.size() > 3 && text.startsWith(u"|\\") && text[3] == u'=');
            if (formula) EvaluateCell(col, row, text);
            const int kind = NumericTextKind(text.trimmed(), ui::AppFormatSettings());
            if (kind == ntkInteger || kind == ntkFloat || kind == ntkScientific) ha = ui::taRightJustify;
        }
    }
    // A cell's own alignment beats the numeric one, except for a formula, which keeps what was
    // found above. `formula` is set only under AutoNumAlign; without it a formula cell follows its
    // properties like any other.
    if (HasCellProperties(col, row) && !formula) ha = GetGridObject(col, row)->Alignment();
    GetCellAlignment(col, row, ha, va);
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(ha) | (static_cast<std::uint8_t>(va) << 8));
}

// Takes the displayed column, not the real one. The selection models are tried in a fixed order
// (cells, rows, columns, rectangle) and the first one switched on decides alone; fixed rows and
// columns at the top and left are never selected.
bool ZOzeVuzuroVize::IsSelected(int col, int row) {
    if (row < FixedRows() || col < FixedCols()) return false;
    if (MouseActions().DisjunctCellSelect()) {
        return std::find(FSelectedCells.begin(), FSelectedCells.end(), CellSelectionKey(col, row)) !=
               FSelectedCells.end();
    }
    if (MouseActions().DisjunctRowSelect()) {
        // Persistent row selection keys real rows.
        return FlagAt(FRowSelect, MouseActions().RowSelectPersistent ? DisplToRealRow(row) : row);
    }
    if (MouseActions().DisjunctColSelect()) return FlagAt(FColSelect, col);
    const ui::TGridRect s = Selection();
    return s.Left <= col && col <= s.Right && s.Top <= row && row <= s.Bottom;
}

// A short way to the font alone, without the number colours, selection or disabled text of
// GetVisualProperties. `col` serves the fixed-cell tests and `realCol` the cell's properties and
// the hook. `brush` is not filled here, only handed to the hook, so the caller must give it a
// starting colour.
void ZOzeVuzuroVize::GetFontProperties(int col, int realCol, int row, ui::TGridDrawState& state,
                                       ui::TFont& font, ui::TBrush& brush) {
    if (IsFixed(col, row) || col < FixedCols() || row < FixedRows())
        font.Assign(*FFixedFont);
    else
        font.Assign(Font());
    if (HasCellProperties(realCol, row)) ApplyFontProperties(*GetGridObject(realCol, row), font);
    GetCellColor(realCol, row, state, brush, font);
}

// Each step paints over the results of those before it, so their order is the precedence. `state`,
// `ww` and `gd` are read as well as written: the caller must set them, since a cell without
// properties may leave them untouched. `col` is used for position and selection, `rcol` for
// contents and hooks; pass `remap` false when `col` is already a real column.
void ZOzeVuzuroVize::GetVisualProperties(int col, int row, ui::TGridDrawState& state, bool print, bool select,
                                         bool remap, ui::TBrush& brush, ui::TColor& colorTo,
                                         ui::TColor& mirrorColor, ui::TColor& mirrorColorTo, ui::TFont& font,
                                         TAlignment& ha, TVAlignment& va, bool& ww,
                                         TCellGradientDirection& gd) {
    const bool fixedArea = col < FixedCols() || row < FixedRows();
    const bool useDisplayFont = !print || PrintSettings().UseDisplayFont;
    // 1. Font.
    if (fixedArea)
        font.Assign(useDisplayFont ? *FFixedFont : PrintSettings().FixedFont());
    else
        font.Assign(useDisplayFont ? Font() : PrintSettings().Font());
    // 2. Indexes.
    const int rcol = remap ? RealColIndex(col) : col;
    const bool persistentRows = MouseActions().DisjunctRowSelect() && MouseActions().RowSelectPersistent;
    const int selRow = persistentRows || UseEnabledRows() ? DisplToRealRow(row) : row;
    // 3. Reset.
    brush.SetColor(ui::clNone);
    colorTo = mirrorColor = mirrorColorTo = ui::clNone;
    // 4. The cell's own properties.
    bool ownColour = false;
    if (HasCellProperties(rcol, row)) {
        const TCellProperties& p = *GetGridObject(rcol, row);
        brush.SetColor(p.BrushColor());
        // When true, step 7 is skipped as a whole: the cell keeps its own font too, and gets
        // neither the fixed state bit nor the header gradient.
        ownColour = KeepsOwnBrush(GetCellType(rcol, row)) && p.BrushColor() != ui::clNone;
        ApplyFontProperties(p, font);
        ww = p.WordWrap();
        colorTo = p.BrushColorTo();
        gd = p.GradientDirection();
    }
    // 5.
    if (state & ui::gdSelected) gd = GradientVertical;
    // 6. Default background: the grid colour, bands, fixed areas.
    const bool footer = row >= RowCount() - FFixedFooters;
    const bool rightFixed = col >= ColCount() - FFixedRightCols;
    if (brush.Color() == ui::clNone) {
        brush.SetColor(Color());
        const TBands& b = Bands();
        if (b.Active() && (!print || b.Print) && col >= FixedCols() &&
            col < ColCount() + FNumHidden - FFixedRightCols && row >= FixedRows() && !footer &&
            b.TotalLength() > 0) {
            // Bands count from the first row below the fixed ones. With one fixed row, a total
            // length of 3 and a primary length of 2, rows 1 and 2 are primary, row 3 secondary and
            // row 4 primary again. The length test above keeps the modulo from dividing by zero.
            brush.SetColor((row - FixedRows()) % b.TotalLength() < b.PrimaryLength() ? b.PrimaryColor()
                                                                                     : b.SecondaryColor());
        }
        if (fixedArea || rightFixed || footer) brush.SetColor(FixedColor());
    }
    // 7. Fixed cells and the look's header gradient.
    const bool fixedLike = IsFixed(col, row) || fixedArea;
    if (fixedLike && !ownColour) {
        if (!print) {
            brush.SetColor(FixedColor());
            // This also discards the font properties the cell applied in step 4. A printed cell
            // keeps them, along with the print font.
            font.Assign(*FFixedFont);
            state = state | ui::gdFixed;
        }
        if (FLook > glClassic && FLook != glListView) {
            brush.SetColor(VUDGradientFrom());
            colorTo = VUDGradientTo();
            mirrorColor = VUDGradientMirrorFrom();
            mirrorColorTo = VUDGradientMirrorTo();
        }
    }
    // 8. The filter-edit row is built with filtering.
    if (row == FFilterEdit->Row() && HasFilterEdit(rcol, row)) {
        const ui::TColor c = FFilterEdit->Color();
        brush.SetColor(c);
        // All the colours are made equal, so that no header gradient from step 7 shows through.
        colorTo = mirrorColor = mirrorColorTo = c;
    }
    // 9. Automatic number colours.
    const TAutoColor& autoColor = *FAutoColor;
    if (autoColor.HasColors()) {
        const int kind = NumericTextKind(GetCellEx(rcol, row), ui::AppFormatSettings());
        if (kind == ntkInteger || kind == ntkFloat) {
            // Zero counts as positive. Scientific notation is left uncoloured, although
            // CalcCellAlignment aligns it as a number.
            const bool negative = CellFloat(rcol, row) < 0;
            const TColorSetting& c = negative ? autoColor.NegativeNumber() : autoColor.PositiveNumber();
            const ui::TColor text = c.TextColor(), bkg = c.BkgColor();
            if (text != ui::clNone) font.SetColor(text);
            if (bkg != ui::clNone) brush.SetColor(bkg);
        }
    }
    // 10. The per-cell colour hook.
    if (print)
        GetCellPrintColor(rcol, row, state, brush, font);
    else
        GetCellColor(rcol, row, state, brush, font);
    // 11. The gradient event.
    if (OnGetCellGradient) {
        ui::TColor c = brush.Color();
        // The event takes the row before the column, unlike the hooks above. It changes the brush
        // colour through a copy, which is written back afterwards.
        OnGetCellGradient(this, row, rcol, c, colorTo, mirrorColor, mirrorColorTo, gd);
        brush.SetColor(c);
    }
    // 12.
    const ui::TColor cellBrush = brush.Color(), cellFont = font.Color();

    const bool visible = IsSelectionVisible();
    // A cell still in the grid's colour takes the plain selection colour; others are mixed with it
    // if the mixer is on. At factor 75, a selection channel of 200 over a cell's 100 gives 175.
    auto selectionBrush = [&] {
        if (brush.Color() == Color())
            brush.SetColor(SelectionColor());
        else if (SelectionColorMixer())
            brush.SetColor(MixColors(SelectionColor(), brush.Color(), SelectionColorMixerFactor()));
        else
            brush.SetColor(SelectionColor());
    };
    // The gradient colours are replaced even by clNone, so a selected cell loses its own gradient,
    // while the text colour changes only when one is set.
    auto selectionRest = [&] {
        colorTo = SelectionColorTo();
        mirrorColor = SelectionMirrorColor();
        mirrorColorTo = SelectionMirrorColorTo();
        if (SelectionTextColor() != ui::clNone) font.SetColor(SelectionTextColor());
    };
    const bool normal = col >= FixedCols() && row >= FixedRows();
    // 13. Disjunct row selection.
    if (normal && MouseActions().DisjunctRowSelect() && !print && select && visible && !fixedLike) {
        const bool rs = GetRowSelect(selRow);
        // Flagged rows show as selected, except the current row while the mouse button is down;
        // during the press an unflagged row shows as selected if the caller's state says so.
        if (((!MouseButtonDown || row != Row()) && rs) ||
            (MouseButtonDown && !rs && (state & ui::gdSelected))) {
            state = ui::gdSelected;
            selectionBrush();
            selectionRest();
        } else {
            // Clearing the bit also keeps step 15 from painting the row as selected during a mouse
            // press.
            state = state & ~ui::gdSelected;
        }
    }
    // 14. Disjunct column selection.
    if (normal && MouseActions().DisjunctColSelect() && !print && select && visible && !fixedLike) {
        const bool cs = FlagAt(FColSelect, col);
        if (((!MouseButtonDown || Col() != col) && cs) ||
            (MouseButtonDown && !cs && (state & ui::gdSelected))) {
            state = ui::gdSelected;
            brush.SetColor(SelectionColor());
            selectionRest();
        }
    }
    // 15. The selection rectangle.
    if ((select && !print && visible && !fixedLike && IsSelected(col, row) &&
         !MouseActions().DisjunctRowSelect() && !MouseActions().DisjunctColSelect()) ||
        ((state & ui::gdSelected) && MouseButtonDown && visible)) {
        selectionBrush();
        selectionRest();
        state = state | ui::gdSelected;
    }
    // 16. Disjunct cell selection.
    if (MouseActions().DisjunctCellSelect() && visible) {
        if (std::find(FSelectedCells.begin(), FSelectedCells.end(), CellSelectionKey(col, row)) !=
            FSelectedCells.end()) {
            // The plain selection colour replaces any mix made in step 15, so the mixer has no
            // effect on listed cells.
            brush.SetColor(SelectionColor());
            selectionRest();
            state = state | ui::gdSelected;
        } else if (col == Col() && row == Row()) {
            state = state & ~ui::gdSelected;
            // The current cell, when not in the list, goes back to the colours saved in step 12,
            // before any selection was applied.
            brush.SetColor(cellBrush);
            font.SetColor(cellFont);
        }
    }
    // 17. Disabled text: a disabled row, or the whole grid disabled.
    if (UseDisabledFont && ((UseEnabledRows() && !GetRowEnabled(selRow)) || !Enabled()))
        font.SetColor(DisabledFontColor);
    // 18. Selected rows other than the current one.
    if (IsSelected(col, row) && visible && !print && row != Row() && MouseActions().DisjunctRowSelect() &&
        SelectionColorTo() == ui::clNone)
        brush.SetColor(ShiftColorBrightness(brush.Color(), -10));
    // 19., 20.
    GetCellWordWrap(rcol, row, ww);
    const std::uint16_t align = CalcCellAlignment(rcol, row);
    ha = static_cast<TAlignment>(align & 0xFF);
    va = static_cast<TVAlignment>(align >> 8);
}

// Resolves the cell as for the screen, with selection and column remapping on, but without the
// disabled text colour. `gd` is not initialised here, so the caller's value can come back
// unchanged.
void ZOzeVuzuroVize::GetDefaultVisualProperties(int col, int row, ui::TFont& font, ui::TBrush& brush,
                                                ui::TColor& colorTo, ui::TColor& mirrorColor,
                                                ui::TColor& mirrorColorTo, TAlignment& ha, TVAlignment& va,
                                                bool& ww, TCellGradientDirection& gd) {
    const bool savedDisabled = UseDisabledFont;
    // The switch is a member that GetVisualProperties reads, so hooks and events run during the
    // call see it off too; it is restored right after.
    UseDisabledFont = false;
    ui::TGridDrawState state = 0;
    if (IsFixed(col, row) || col < FixedCols() || row < FixedRows()) state = ui::gdFixed;
    ww = WordWrap();
    GetVisualProperties(col, row, state, false, true, true, brush, colorTo, mirrorColor, mirrorColorTo, font,
                        ha, va, ww, gd);
    UseDisabledFont = savedDisabled;
    const TBackGroundDisplay display = BackGround().Display();
    // `state` is tested after the call because GetVisualProperties may have added or removed the
    // fixed and selected bits. In these cases the brush and its gradient end come back as clNone,
    // while the mirror colours stay as resolved.
    if ((state & ui::gdFixed) || Bands().Active() || display == bdGradientHorz || display == bdGradientVert ||
        (state & ui::gdSelected)) {
        brush.SetColor(ui::clNone);
        colorTo = ui::clNone;
    }
}

}  // namespace grid
