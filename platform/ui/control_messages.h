#pragma once
// The messages, notifications and records of the standard controls: combo box (CB_, CBN_ in
// messages.h), list box (LB_, LBN_), buttons (BM_, BST_), the tool-tip window (TTM_, TTN_, TTS_,
// TTF_, TTI_) and the edit's balloon (EM_SHOWBALLOONTIP), with MessageBeep.
#include "platform/ui/controls.h"

#include <QString>
#include <cstdint>

namespace ui {

enum : LRESULT { CB_ERR = -1, CB_OKAY = 0, LB_ERR = -1, LB_OKAY = 0 };

enum : std::uint32_t {
    CB_GETEDITSEL = 0x0140,
    CB_LIMITTEXT = 0x0141,
    CB_SETEDITSEL = 0x0142,
    CB_ADDSTRING = 0x0143,
    CB_DELETESTRING = 0x0144,
    CB_GETCOUNT = 0x0146,
    CB_GETCURSEL = 0x0147,
    CB_GETLBTEXT = 0x0148,
    CB_GETLBTEXTLEN = 0x0149,
    CB_INSERTSTRING = 0x014A,
    CB_RESETCONTENT = 0x014B,
    CB_SETCURSEL = 0x014E,
    CB_SHOWDROPDOWN = 0x014F,
    CB_GETITEMDATA = 0x0150,
    CB_SETITEMDATA = 0x0151,
    CB_SETITEMHEIGHT = 0x0153,
    CB_GETITEMHEIGHT = 0x0154,
    CB_GETDROPPEDSTATE = 0x0157,
    CB_GETDROPPEDWIDTH = 0x015F,
    CB_SETDROPPEDWIDTH = 0x0160,
    CB_GETCOMBOBOXINFO = 0x0164,

    LB_ADDSTRING = 0x0180,
    LB_INSERTSTRING = 0x0181,
    LB_DELETESTRING = 0x0182,
    LB_RESETCONTENT = 0x0184,
    LB_SETCURSEL = 0x0186,
    LB_GETCURSEL = 0x0188,
    LB_GETTEXT = 0x0189,
    LB_GETTEXTLEN = 0x018A,
    LB_GETCOUNT = 0x018B,
    LB_GETTOPINDEX = 0x018E,
    LB_SETTOPINDEX = 0x0197,
    LB_GETITEMRECT = 0x0198,
    LB_GETITEMDATA = 0x0199,
    LB_SETITEMDATA = 0x019A,
    LB_SETITEMHEIGHT = 0x01A0,
    LB_GETITEMHEIGHT = 0x01A1,
    LB_ITEMFROMPOINT = 0x01A9,

    BM_GETCHECK = 0x00F0,
    BM_SETCHECK = 0x00F1,
    BM_CLICK = 0x00F5,

    EM_SHOWBALLOONTIP = 0x1503,
    EM_HIDEBALLOONTIP = 0x1504,

    TTM_ACTIVATE = WM_USER + 1,
    TTM_SETDELAYTIME = WM_USER + 3,
    TTM_ADDTOOL = WM_USER + 50,
    TTM_DELTOOL = WM_USER + 51,
    TTM_NEWTOOLRECT = WM_USER + 52,
    TTM_GETTOOLCOUNT = WM_USER + 13,
    TTM_TRACKACTIVATE = WM_USER + 17,
    TTM_SETTIPBKCOLOR = WM_USER + 19,
    TTM_SETTIPTEXTCOLOR = WM_USER + 20,
    TTM_TRACKPOSITION = WM_USER + 18,
    TTM_GETDELAYTIME = WM_USER + 21,
    TTM_SETMAXTIPWIDTH = WM_USER + 24,
    TTM_POP = WM_USER + 28,
    TTM_SETTITLE = WM_USER + 33,
};

// List-box notifications (WM_COMMAND's high word).
enum : std::uint16_t { LBN_SELCHANGE = 1, LBN_DBLCLK = 2 };
// Tool-tip notifications (WM_NOTIFY codes).
enum : std::uint32_t {
    TTN_GETDISPINFO = 0xFFFFFDF7u /* -521 */,
    TTN_SHOW = 0xFFFFFDF6u,
    TTN_POP = 0xFFFFFDF5u
};

// Check states of buttons (BM_GETCHECK / BM_SETCHECK).
enum : WPARAM { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

// CB_GETLBTEXT / LB_GETTEXT's LParam: a buffer of Capacity characters. At most Capacity − 1
// characters and a terminating 0 are written; the answer is the number of characters written.
struct TTextBuffer {
    char16_t* Text = nullptr;
    int Capacity = 0;
};

// CB_GETCOMBOBOXINFO's LParam: the edit (or item) area, the button and the windows inside.
struct TComboBoxInfo {
    TRect rcItem;
    TRect rcButton;
    std::uintptr_t hwndCombo = 0;
    std::uintptr_t hwndItem = 0;  // the inner edit (csDropDown, csSimple), else the combo itself
    std::uintptr_t hwndList = 0;  // the list (shown or not)
};

// Tool tips.
enum : std::uint32_t { TTS_ALWAYSTIP = 0x01, TTS_NOPREFIX = 0x02, TTS_BALLOON = 0x40 };
// TTF_SUBCLASS is accepted for the callers' sake: the window always watches its tools' mouse
// messages itself.
enum : std::uint32_t {
    TTF_IDISHWND = 0x01,
    TTF_CENTERTIP = 0x02,
    TTF_SUBCLASS = 0x10,
    TTF_TRACK = 0x20,
    TTF_ABSOLUTE = 0x80
};
enum : WPARAM { TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3 };
enum : int { TTI_NONE = 0, TTI_INFO = 1, TTI_WARNING = 2, TTI_ERROR = 3 };

// A tool: a window (and an id within it) with a rectangle in its client coordinates (the whole
// client area with TTF_IDISHWND). An empty Text with Callback asks the window each showing
// (WM_NOTIFY TTN_GETDISPINFO with a TToolTipDispInfo).
struct TToolInfo {
    std::uint32_t Flags = 0;
    TWinControl* Window = nullptr;
    std::uintptr_t Id = 0;
    TRect Rect;
    QString Text;
    bool Callback = false;
};

// TTN_GETDISPINFO's LParam: the tool's window fills Text (and may set Title and Icon).
struct TToolTipDispInfo {
    NMHDR hdr;  // hwndFrom: the tool-tip window; idFrom: the tool's id
    QString Text;
    QString Title;
    int Icon = TTI_NONE;
};

// TTM_SETTITLE's LParam points to the title; WParam is the icon (TTI_; anything else is TTI_NONE).
// EM_SHOWBALLOONTIP's LParam.
struct TEditBalloonTip {
    QString Title;
    QString Text;
    int Icon = TTI_NONE;
};

// Beeps are counted (tests read the count); the sound itself is the desktop's.
enum : std::uint32_t {
    MB_OK = 0,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40
};
bool MessageBeep(std::uint32_t type = MB_OK);
int MessageBeepCount();
std::uint32_t LastMessageBeep();

}  // namespace ui
