#pragma once
// The mini-HTML renderer: draws, measures or hit-tests the small HTML-like markup of cell texts,
// hints, headers, footers and list items in a rectangle of a canvas. The tag string is read
// directly, a line at a time: each line is laid out (measured) and then rendered (drawn, or
// measured again for hit testing) with the same state. Text runs go through the canvas's DrawText
// with prefixes on, so "&&" shows one "&".
#include <QString>
#include <cstdint>

#include "platform/ui/graphics.h"

namespace ui {
class TImageList;
}

namespace grid {

// The picture store's classes (picture_container.h): IMG SRC and BODY BACKGROUND find a name
// without ":" in the container (without case), an address with "://" in the cache (added and
// loaded on first use).
class THTMLPictureCache;
class TPictureContainer;

// Every input and output of one RenderHTMLText call, under the names the callers use. Inputs
// keep their defaults unless a caller sets them; outputs are written by the call.
struct THTMLRenderParams {
    // Inputs.
    ui::TRect Rect;                    // layout rectangle
    ui::TImageList* Images = nullptr;  // pictures of "IDX:" sources
    int XPos = -1, YPos = -1;          // test point (the mouse)
    int FocusLink = -1;                // 0-based anchor that gets a focus rectangle; -1 none
    int HoverLink = -1;                // 1-based hovered anchor; 0 or -1 none
    int ShadowOffset = 1;
    bool CheckHotSpot = false;  // hit test: nothing is drawn; ControlID locates a control
    bool CheckHeight = false;   // measure: no render pass; the result is false
    bool Print = false;         // pictures of lists and shell icons scaled by ResFactor
    bool Selected = false;      // anchor and FONT colours leave the canvas colours alone
    bool BlinkOn = true;        // visible phase of BLINK text
    bool HoverStyle = false;    // only the hovered anchor is underlined and hover-coloured
    bool WordWrap = true;       // break at spaces; else runs end in an ellipsis
    bool ControlPressed = false;
    QString PressedControlID;
    double ResFactor = 1.0;  // below 1.0 counts as 1.0
    ui::TColor URLColor = ui::clBlue;
    ui::TColor HoverColor = ui::clNone;
    ui::TColor HoverFontColor = ui::clNone;
    ui::TColor ShadowColor = ui::clGray;
    THTMLPictureCache* ImageCache = nullptr;
    TPictureContainer* PictureContainer = nullptr;
    std::uintptr_t WindowHandle = 0;  // window whose theme draws form controls (theme_binding.h)
    int BiDiMode = 0;                 // 0 left to right, 1 right to left, other: right-to-left reading

    // Outputs (ControlID is also an input with CheckHotSpot; HoverRect is left alone on a miss).
    QString AnchorVal;    // HREF under the test point; "ctrl" on a form control
    QString StripVal;     // the decoded text of every run processed, CR for each BR
    QString FocusAnchor;  // HREF of anchor FocusLink
    QString AnchorTitle;
    int XSize = 0, YSize = 0;
    int HyperLinks = 0;
    int MouseLink = -1;
    ui::TRect HoverRect;
    ui::TRect ControlRect;
    QString ControlID, ControlValue, ControlType;
};

// Draws (CheckHotSpot and CheckHeight false), measures (CheckHeight) or hit-tests (CheckHotSpot)
// text. True when the test point lies on an anchor's text, on a picture inside an anchor or on a
// form control; always false when measuring. The canvas's pen colour and width, brush colour and
// font are as before the call.
bool RenderHTMLText(ui::TCanvas& Canvas, const QString& Text, THTMLRenderParams& p);

// ---- process-wide settings --------------------------------------------------------------------

// The colours of HI (defaults clHighlight and clHighlightText).
void SetHTMLHighlightColors(ui::TColor background, ui::TColor text);
// Whether a CR in the text breaks the line (on, the default) or reads as a space.
void SetHTMLKeepLineBreak(bool keep);
bool HTMLKeepLineBreak();

// ---- drawing helpers --------------------------------------------------------------------------

// A shell icon: name an integer (an index of the system list) or a file or folder name; large
// selects 32 over 16 pixels. size answers the icon size. With draw and not print the icon is
// blended at (x, y); with draw and print it goes through a bitmap stretched to
// (x, y, x + round(width × factor), y + round(height × factor)).
void DrawShellIcon(ui::TCanvas& canvas, int x, int y, const QString& name, bool large, bool draw, bool print,
                   double factor, ui::TSize& size);
// Copies a bitmap stretched into a rectangle, pixel for pixel (no transparency).
void StretchDrawBitmap(ui::TCanvas& canvas, const ui::TRect& rect, const ui::TBitmap& bitmap);

// Held ranges of numbers read from markup.
inline constexpr int kHTMLMaxFontPoints = 400;  // FONT SIZE
inline constexpr int kHTMLMaxExtent = 10000;    // IND, INDENT, WIDTH, HEIGHT in pixels

}  // namespace grid
