#pragma once

#include <QString>

#include "platform/ui/graphics.h"

namespace ui {

class TWinControl;

// The theme painter: themed parts (buttons, check boxes, radio buttons, combo and spin arrows,
// header items, progress bars, track-bar channels and thumbs) drawn through one Fusion style onto a canvas.
// Callers open the theme data of a class for a window, draw parts in states and close it again; a class the
// painter does not know, or a desktop without themed drawing, opens nothing, and the caller
// falls back on the classic frame controls (`TCanvas::DrawFrameControl`).
//
// Whether themed drawing is on follows `PlatformFacts()` at each call, so tests switch it.

// Themed drawing is on: the user's setting and the visual-styles library both allow it.
bool IsThemeActive();

// The theme data of one class; only the painter looks inside.
struct TThemeData;
using HTHEME = const TThemeData*;

// The first class of a semicolon-separated list that the painter knows (without case):
// "button", "combobox", "spin", "header", "progress", "trackbar". Null when themed drawing is off or no
// class is known. The window is accepted for the callers' sake; the look does not depend on it.
HTHEME OpenThemeData(const TWinControl* window, const QString& classList);

// Draws a part in a state filling `r` (logical coordinates of the canvas), also clipped to
// `clip` when given. Answers false, drawing nothing, for a null theme or a part the class does
// not have. Each call is recorded in the canvas's log as
// "DrawThemeBackground <class> <part> <state> <l,t,r,b>".
bool DrawThemeBackground(HTHEME theme, TCanvas& canvas, int part, int state, const TRect& r,
                         const TRect* clip = nullptr);

// Releases theme data; answers false for a null theme.
bool CloseThemeData(HTHEME theme);

// The colour-scheme name of the active visual style ("NormalColor", ...), empty when themed
// drawing is off.
QString GetCurrentThemeName();

// Part and state numbers of the classes.
enum : int {
    // "button"
    BP_PUSHBUTTON = 1,
    BP_RADIOBUTTON = 2,
    BP_CHECKBOX = 3,
    PBS_NORMAL = 1,
    PBS_HOT = 2,
    PBS_PRESSED = 3,
    PBS_DISABLED = 4,
    PBS_DEFAULTED = 5,
    // radio buttons: unchecked 1..4, checked 5..8; check boxes add mixed 9..12; each group is
    // normal, hot, pressed, disabled.
    RBS_UNCHECKEDNORMAL = 1,
    RBS_CHECKEDNORMAL = 5,
    CBS_UNCHECKEDNORMAL = 1,
    CBS_UNCHECKEDHOT = 2,
    CBS_UNCHECKEDPRESSED = 3,
    CBS_UNCHECKEDDISABLED = 4,
    CBS_CHECKEDNORMAL = 5,
    CBS_CHECKEDHOT = 6,
    CBS_CHECKEDPRESSED = 7,
    CBS_CHECKEDDISABLED = 8,
    CBS_MIXEDNORMAL = 9,
    CBS_MIXEDHOT = 10,
    CBS_MIXEDPRESSED = 11,
    CBS_MIXEDDISABLED = 12,
    // "combobox"
    CP_DROPDOWNBUTTON = 1,
    CBXS_NORMAL = 1,
    CBXS_HOT = 2,
    CBXS_PRESSED = 3,
    CBXS_DISABLED = 4,
    // "spin"
    SPNP_UP = 1,
    SPNP_DOWN = 2,
    SPNP_UPHORZ = 3,
    SPNP_DOWNHORZ = 4,
    UPS_NORMAL = 1,
    UPS_HOT = 2,
    UPS_PRESSED = 3,
    UPS_DISABLED = 4,
    // "header"
    HP_HEADERITEM = 1,
    HP_HEADERITEMLEFT = 2,
    HP_HEADERITEMRIGHT = 3,
    HIS_NORMAL = 1,
    HIS_HOT = 2,
    HIS_PRESSED = 3,
    // "progress"
    PP_BAR = 1,
    PP_BARVERT = 2,
    PP_CHUNK = 3,
    PP_CHUNKVERT = 4,
    // "trackbar": the channel (one state) and the thumb, pointing down, up or both ways along a
    // horizontal bar, right, left or both ways along a vertical one. Tick marks are not a part:
    // the control draws them.
    TKP_TRACK = 1,
    TKP_TRACKVERT = 2,
    TKP_THUMB = 3,
    TKP_THUMBBOTTOM = 4,
    TKP_THUMBTOP = 5,
    TKP_THUMBVERT = 6,
    TKP_THUMBLEFT = 7,
    TKP_THUMBRIGHT = 8,
    TRS_NORMAL = 1,
    TUS_NORMAL = 1,
    TUS_HOT = 2,
    TUS_PRESSED = 3,
    TUS_FOCUSED = 4,
    TUS_DISABLED = 5,
};

}  // namespace ui
