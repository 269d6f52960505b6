#pragma once
// The small pictures a cell can hold, drawn on the canvas the painter or the printer hands in:
// gradients, progress bars (plain and in colour levels), a range indicator, a percentage pie,
// shapes, a down-pointing marker, the red zigzag under a mistyped word; and the text helpers
// that go with cell output: the HTML clipboard wrapper, web addresses wrapped in anchors, a
// position in wide text, a date-looking test.
//
// The routines keep no state. Each draws with the canvas's pen, brush and font and leaves them
// as it set them. Colours are TColor; clNone means "no colour" where a routine says so, and
// system colours are resolved before any arithmetic on their channels. No routine divides by an
// empty range or draws outside the rectangle it is given.
#include <QString>
#include <cstdint>

#include "platform/rtl/format_settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace grid {

// Nearest integer, halves to even (as every rounding of the grid's painters), kept in the int
// range (a NaN counts as 0), so a wild value can neither overflow nor reach the canvas as garbage.
int RoundToInt(double v);

// ---- fills ------------------------------------------------------------------------------------

// Fills r with strips from `from` to `to`: the extent (width when horizontal, else height) less
// one, divided into `bands` (1 … extent) steps, bands + 1 strips; strip i takes channel
// from + round(i × (to − from) / bands). With one colour clNone the other fills r solid; with
// both clNone nothing is drawn. Top and bottom are taken in order.
void FillGradientRect(ui::TCanvas& canvas, ui::TColor from, ui::TColor to, int bands, ui::TRect r,
                      bool horizontal);

// The gradient of hovered headers and buttons: colour → colourTo over r in 128 bands (solid when
// colourTo is clNone), or, with a mirror colour, colour → colourTo on the first half and
// mirrorColour → mirrorColourTo on the second; top to bottom or left to right. Then, unless
// borderColour is clNone, a frame, or with borderSidesOnly the left and right edges only.
void PaintMirrorGradient(ui::TCanvas& canvas, ui::TRect r, ui::TColor colour, ui::TColor colourTo,
                         ui::TColor mirrorColour, ui::TColor mirrorColourTo, bool topToBottom,
                         ui::TColor borderColour, bool borderSidesOnly, bool fill);

// The colour at `position` on the way from `from` to `to` over rangeStart … rangeEnd: per channel
// from + round((to − from) / (rangeEnd − rangeStart) × position), kept in 0 … 255 for positions
// beyond the range. `from` when either colour is clNone or the range is empty.
ui::TColor InterpolateColor(ui::TColor from, ui::TColor to, int rangeStart, int rangeEnd, int position);

// The brush takes the colour and fills r.
void FillRectWithColor(ui::TCanvas& canvas, const ui::TRect& r, ui::TColor colour);

// A filled triangle (x − 3, y), (x + 3, y), (x, y + 3) in the colour.
void DrawDownTriangleMark(ui::TCanvas& canvas, int x, int y, ui::TColor colour);

// ---- progress ---------------------------------------------------------------------------------

// A progress bar in r less the margins: the filled part from the left in fillColour, the rest in
// emptyColour, the text centred and changing colour where the bar ends, then a frame in
// borderColour (unless clNone) one pixel outside and one in the brush colour at entry outside
// that. Without a format the text is round(value) followed by "%" and that number is the
// percentage; with one, the value is formatted (as an integer when the format asks for "d" or
// "u", else as a floating-point number) and the percentage is its place between minimum and
// maximum (with maximum = minimum: 0 below it, 100 at or above it). A format that cannot format
// the value shows the text without a format. The percentage is limited to 0 … 100. With `print`
// the text's vertical offset is taken for a canvas whose y axis points up.
void DrawCellProgressBar(ui::TCanvas& canvas, ui::TRect r, ui::TColor fillColour, ui::TColor fillTextColour,
                         ui::TColor emptyColour, ui::TColor emptyTextColour, double value, int marginX,
                         int marginY, double minimum, double maximum, const QString& format,
                         ui::TColor borderColour, bool print, const rtl::FormatSettings& fs);

// What a level progress bar looks like: four colour pairs for the levels (below Level1Perc,
// below Level2Perc, the rest, complete), the border, stacking, the percentage text in a font
// (the canvas's own when null) and colour, smooth or block completion, the gradient with its
// bands, the background, and the direction.
struct TLevelProgressSettings {
    // The grid's progress appearance starts from these.
    ui::TColor Level0Color = 0x00FF00;
    ui::TColor Level0ColorTo = 0xE1FFE1;
    ui::TColor Level1Color = 0x00FFFF;
    ui::TColor Level1ColorTo = 0xCAFFFF;
    ui::TColor Level2Color = 0x53A9FF;
    ui::TColor Level2ColorTo = 0xA8D3FF;
    ui::TColor Level3Color = 0x0000FF;
    ui::TColor Level3ColorTo = 0xCACAFF;
    int Level1Perc = 70;
    int Level2Perc = 90;
    ui::TColor BorderColor = ui::clBlack;
    bool ShowBorder = false;
    bool Stacked = false;
    bool ShowPercentage = true;
    const ui::TFont* Font = nullptr;
    ui::TColor FontColor = 0xFF0000;
    bool CompletionSmooth = true;
    bool ShowGradient = true;
    int Steps = 11;
    ui::TColor BackgroundColor = ui::clWindow;
    bool Vertical = false;
};

// A bar in levels of colour for the percentage p (limited to 0 … 100), from the left or, when
// vertical, from the bottom; see TLevelProgressSettings.
void DrawLevelProgressBar(ui::TCanvas& canvas, const ui::TRect& r, int p,
                          const TLevelProgressSettings& settings);

// A bar from the middle of r (less 2 on each side): to the left in negativeColour for a value
// below 0, to the right in positiveColour otherwise, its length the value's share of `range`
// (the value limited to −range … range). With showValue the value is written centred. A range of
// 0 or less draws no bar.
void PaintRangeIndicatorBar(ui::TCanvas& canvas, ui::TRect r, int value, int range, bool showValue,
                            ui::TColor negativeColour, ui::TColor positiveColour);

// A pie in r: a grey outline, a radius to 12 o'clock and one p percent of a turn clockwise from
// it, and, when p is not 0, the sector between them filled with the colour from (centre x + 1,
// top + 2) (top − 2 with printFlag, for a canvas whose y axis points up). The fill stays in r.
void DrawPercentPie(ui::TCanvas& canvas, const ui::TRect& r, ui::TColor colour, int p, bool printFlag);

enum TCellShape : std::uint8_t {
    csRectangle,
    csCircle,
    csTriangleLeft,
    csTriangleRight,
    csTriangleUp,
    csTriangleDown,
    csDiamond,
    csLineVert,
    csLineHorz,
    csRoundRect,
    csEllips,
    csSquare,
    csRoundSquare,
    csStar,
    csArrowUp,
    csArrowDown,
    csArrowLeft,
    csArrowRight,
    csHalfStar
};

// The shape in the box (x, y, w, h) with the pen and brush colours; circles and squares take the
// smaller side. Values outside TCellShape draw nothing.
void DrawCellShape(ui::TCanvas& canvas, int x, int y, int w, int h, int shape, ui::TColor brushColour,
                   ui::TColor penColour);

// A red zigzag under `count` characters of `text` from `first` (0-based), as the text stands in
// r on one line in the owner's font, textHeight below the line's top.
void DrawZigzagErrorMark(const ui::TWinControl& owner, ui::TCanvas& canvas, const QString& text,
                         const ui::TRect& r, int textHeight, int first, int count);
// The same with the characters measured in `font` (a cell's own font).
void DrawZigzagErrorMark(const ui::TFont& font, ui::TCanvas& canvas, const QString& text, const ui::TRect& r,
                         int textHeight, int first, int count);

// ---- text ---------------------------------------------------------------------------------------

// The 1-based position of sub in text; 0 when absent or when sub is empty.
int WideTextPos(const QString& sub, const QString& text);

// The date separator stands at position 2 or later and once more at least two characters after
// it.
bool LooksLikeDate(const QString& text, const rtl::FormatSettings& fs);

// Wraps an HTML fragment into the HTML clipboard layout: a header of eight-digit offsets
// (StartHTML, EndHTML, StartFragment, EndFragment), a document that declares UTF-8, and the
// fragment between the fragment markers. The offsets count bytes of the text in UTF-8, the form
// the clipboard carries it in.
void BuildClipboardHTML(QString& fragment);

// When the upper-cased text holds `prefix` (upper case): escapes "<" and ">", wraps the web
// address that starts at the prefix in an anchor to itself, puts the text into result and
// answers true; else answers false and leaves result alone.
bool WrapURLInAnchor(const QString& text, const QString& prefix, QString& result);

}  // namespace grid
