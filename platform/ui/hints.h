#pragma once
// Hints: the hovered control's Hint (when its ShowHint is on) appears after a pause in a hint
// window that never takes the activation or the focus. Before it shows, the control gets
// CM_HINTSHOW with a THintInfo it may change (or answer non-zero to refuse). Leaving the control,
// pressing a mouse button or a key hides it; a wheel turn, or CancelHint, hides it and lets the next move
// over the same control show it again.
#include "platform/ui/forms.h"

#include <functional>

namespace ui {

// CM_HINTSHOW's LParam points to this record.
struct THintInfo {
    TControl* HintControl = nullptr;
    TPoint HintPos;        // screen position of the hint window's top-left corner
    int HintMaxWidth = 0;  // wider text wraps
    TColor HintColor = clInfoBk;
    TRect CursorRect;       // HintControl's client coordinates; the whole control by default
    TPoint CursorPos;       // the pointer, in HintControl's client coordinates
    int ReshowTimeout = 0;  // not 0: shows the hint again after this many milliseconds
    // The hint hides after this many milliseconds: by default the longer of HintHidePause and
    // the time its text takes to read (HintReadingTime).
    int HideTimeout = 2500;
    QString HintStr;
    void* HintData = nullptr;
};

// The window a hint shows in; replace it (SetHintWindowClass) to draw hints differently.
class THintWindow : public TForm {
public:
    explicit THintWindow(TComponent* owner);
    // The window's size for a hint (left and top at 0).
    virtual TRect CalcHintRect(int maxWidth, const QString& hint, void* data);
    // Shows the hint in a screen rectangle.
    virtual void ActivateHint(TRect rect, const QString& hint);
    virtual void ActivateHintData(TRect rect, const QString& hint, void* data);
    // Hides the window.
    void ReleaseHandle() { Hide(); }

protected:
    void PaintWindow(TCanvas& canvas) override;
};

using THintWindowFactory = std::function<THintWindow*(TComponent* owner)>;
// Installs the hint window class (an empty function: back to THintWindow). The current hint
// window is replaced at its next show.
void SetHintWindowClass(THintWindowFactory factory);

// The application's hint settings and state.
int HintPause();  // milliseconds before a hint shows (500)
void SetHintPause(int ms);
int HintHidePause();  // the least HideTimeout by default (2500)
void SetHintHidePause(int ms);
// How long a hint of this text stays, as long as Qt's own tool tips: 10 s, a long text longer.
int HintReadingTime(const QString& hint);
bool ShowHints();  // the application's switch (on)
void SetShowHints(bool on);
void CancelHint();
// The hint window while it shows a hint (nullptr otherwise).
THintWindow* ShownHintWindow();
TControl* HintControl();

// Kernel delivery hooks (application.cpp).
void HintMouseMove(TControl* hovered);
void HintInput();

}  // namespace ui
