/*
 * Draws the combo, push and spin buttons of a grid cell straight onto a canvas. Each drawing
 * function takes one of three routes by style: the colour set, the theme painter or the classic
 * frame control. When the theme painter reports false, drawing goes on to the frame control, so a
 * themed cell still gets its button. No state is kept between calls, but the canvas pen and brush
 * are not put back.
 */
#include "grid/support/cell_buttons.h"

#include "grid/support/theme_binding.h"
#include "platform/ui/theme.h"

namespace grid {

namespace {

using ui::TRect;

// Returns a reference into `colors`, so the set must outlive its use. A state outside the enum
// falls to Normal.
const TButtonColorGroup& GroupOf(const TCellButtonColors& colors, int state) {
    switch (state) {
        case cbstHot: return colors.Hot;
        case cbstDown: return colors.Down;
        case cbstDisabled: return colors.Disabled;
        default: return colors.Normal;
    }
}

bool DrawThemed(ui::TCanvas& canvas, const ui::TWinControl* window, const char* cls, int part, int state,
                const TRect& r) {
    return DrawThemedPart(canvas, window, QLatin1String(cls), part, state, r);
}

std::uint32_t FlagIf(bool on, std::uint32_t flag) {
    return on ? flag : 0;
}

// A themed button that has fallen back to the frame control gets no flat flag and so appears in
// 3-D.
std::uint32_t FlatFlag(int style) {
    return FlagIf(style == cbsFlat, ui::DFCS_FLAT);
}

// Pen and brush share the colour so that the outline drawn by Rectangle merges with the fill.
void FillInColor(ui::TCanvas& canvas, const TRect& r, ui::TColor color) {
    canvas.Pen.SetColor(color);
    canvas.Brush.SetColor(color);
    canvas.Rectangle(r);
}

void Triangle(ui::TCanvas& canvas, ui::TColor color, ui::TPoint a, ui::TPoint b, ui::TPoint c) {
    canvas.Pen.SetColor(color);
    canvas.Brush.SetColor(color);
    canvas.Polygon({a, b, c});
}

}  // namespace

void DrawCellComboButton(ui::TCanvas& canvas, const ui::TWinControl* window, const TRect& rect, int style,
                         int state, const TCellButtonColors& colors) {
    // With rect.Right = 100 the button spans x 81 to 98.
    TRect r{rect.Right - 17 - 2, rect.Top + 1, rect.Right - 2, rect.Bottom - 1};
    const bool disabled = state == cbstDisabled;
    if (style == cbsColorSet) {
        r.Left += 3;
        FillInColor(canvas, r, GroupOf(colors, state).Fill);
        canvas.Pen.SetColor(colors.Normal.Border);
        canvas.MoveTo(r.Left + 1, r.Top);
        canvas.LineTo(r.Left + 1, r.Bottom);
        // Separator and arrow take their colours from Normal in every state; only the fill follows
        // `state`. The arrow's offsets count from the top-left corner, so it does not re-centre in
        // a taller row.
        Triangle(canvas, colors.Normal.Third, {r.Left + 5, r.Top + 8}, {r.Left + 11, r.Top + 8},
                 {r.Left + 8, r.Top + 11});
        return;
    }
    if (style == cbsThemed && DrawThemed(canvas, window, "combobox", ui::CP_DROPDOWNBUTTON,
                                         disabled ? ui::CBXS_DISABLED : ui::CBXS_NORMAL, r))
        return;
    canvas.DrawFrameControl(r, ui::DFC_SCROLL,
                            ui::DFCS_SCROLLCOMBOBOX | FlagIf(disabled, ui::DFCS_INACTIVE) | FlatFlag(style));
}

void DrawCellPushButton(ui::TCanvas& canvas, const ui::TWinControl* window, const TRect& r, int style,
                        int state, const TCellButtonColors& colors, const QString& caption) {
    if (style == cbsColorSet) {
        const TButtonColorGroup& g = GroupOf(colors, state);
        canvas.Pen.SetColor(g.Border);
        canvas.Brush.SetColor(g.Fill);
        canvas.Rectangle(r);
    } else {
        const int themed = state == cbstHot        ? ui::PBS_HOT
                           : state == cbstDown     ? ui::PBS_PRESSED
                           : state == cbstDisabled ? ui::PBS_DISABLED
                                                   : ui::PBS_NORMAL;
        // The theme painter is asked only for cbsThemed; any other style short-circuits to the
        // frame control.
        if (style != cbsThemed || !DrawThemed(canvas, window, "button", ui::BP_PUSHBUTTON, themed, r)) {
            const std::uint32_t look = FlagIf(state == cbstHot, ui::DFCS_HOT) |
                                       FlagIf(state == cbstDown, ui::DFCS_PUSHED) |
                                       FlagIf(state == cbstDisabled, ui::DFCS_INACTIVE);
            canvas.DrawFrameControl(r, ui::DFC_BUTTON, ui::DFCS_BUTTONPUSH | look | FlatFlag(style));
        }
    }
    if (caption.isEmpty()) return;
    // A clear brush keeps the caption's background from covering the face just drawn.
    canvas.Brush.SetStyle(ui::bsClear);
    TRect text = r;
    text.Top += 4;
    canvas.DrawText(caption, text, ui::DT_CENTER);
}

void DrawCellSpinButtons(ui::TCanvas& canvas, const ui::TWinControl* window, const TRect& rect, int style,
                         int state, const TCellButtonColors& colors) {
    // For a rect from 0,0 to 100,20 this gives 84,-1 to 99,19, with mid at 9.
    const TRect r{rect.Right - 15 - 1, rect.Top - 1, rect.Right - 1, rect.Bottom - 1};
    const int mid = r.Top + r.Height() / 2;
    const TRect up{r.Left, r.Top, r.Right, mid};
    const bool disabled = state == cbstDisabled;
    if (style == cbsThemed) {
        const int themed = disabled ? ui::UPS_DISABLED : ui::UPS_NORMAL;
        // The result for the up half decides for both halves. The themed halves meet at mid.
        if (DrawThemed(canvas, window, "spin", ui::SPNP_UP, themed, up)) {
            DrawThemed(canvas, window, "spin", ui::SPNP_DOWN, themed, {r.Left, mid, r.Right, r.Bottom});
            return;
        }
    }
    // Starting one row below mid leaves a one-pixel line between the two halves.
    const TRect down{r.Left, mid + 1, r.Right, r.Bottom};
    if (style == cbsColorSet) {
        const ui::TColor fill = GroupOf(colors, state).Fill;
        FillInColor(canvas, up, fill);
        FillInColor(canvas, down, fill);
        Triangle(canvas, ui::clBlack, {up.Left + 5, up.Top + 5}, {up.Left + 9, up.Top + 5},
                 {up.Left + 7, up.Top + 3});
        Triangle(canvas, ui::clBlack, {down.Left + 5, down.Top + 1}, {down.Left + 9, down.Top + 1},
                 {down.Left + 7, down.Top + 3});
        return;
    }
    const std::uint32_t flags = FlagIf(disabled, ui::DFCS_INACTIVE) | FlatFlag(style);
    canvas.DrawFrameControl(up, ui::DFC_SCROLL, ui::DFCS_SCROLLUP | flags);
    canvas.DrawFrameControl(down, ui::DFC_SCROLL, ui::DFCS_SCROLLDOWN | flags);
}

}  // namespace grid
