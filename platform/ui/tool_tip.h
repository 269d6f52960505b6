#pragma once
// The tool-tip window: tips for tools (a window, or a rectangle of one) shown after the pointer
// rests on them, and balloons tracked at a point (the edit's EM_SHOWBALLOONTIP).
#include "platform/ui/control_messages.h"
#include "platform/ui/popups.h"

#include <vector>

namespace ui {

// A never-activated, stay-on-top pop-up. It watches the mouse messages of its tools' windows:
// the pointer resting on a tool shows its tip after the initial delay (the reshow delay when
// moving from one tool to another while a tip shows), the tip hides after the auto-pop delay, on
// TTM_POP, on leaving the tool and on a press. A tool's text (and a title and icon) is asked by
// WM_NOTIFY TTN_GETDISPINFO once per showing when the tool asks for a callback. Delays set to -1
// go back to the defaults: initial 500 ms, reshow a fifth of it, auto-pop ten times it.
// With TTS_BALLOON the window is a rounded balloon with a stem pointing at the tool (or the
// tracked point); the area around it is left out of the window (colour key).
class TToolTipWindow : public TPopupForm {
public:
    explicit TToolTipWindow(TComponent* owner, std::uint32_t style = 0);
    ~TToolTipWindow() override;
    std::uint32_t ToolTipStyle() const { return FStyle; }
    int ToolCount() const { return static_cast<int>(FTools.size()); }
    int Delay(WPARAM which) const;
    // The window's opacity (255: opaque).
    void SetOpacity(std::uint8_t alpha);
    std::uint8_t Opacity() const { return FAlpha; }
    // What the tip shows now (empty while hidden).
    QString ShownText() const { return Visible() ? FText : QString(); }
    QString ShownTitle() const { return Visible() ? FTitle : QString(); }
    int ShownIcon() const { return FShownIcon; }
    // The tool shown (or waited for): its window and id.
    const TToolInfo* CurrentTool() const;
    // The point the balloon's stem touches (screen), while a balloon shows.
    TPoint StemPoint() const { return FStem; }
    // Hides balloons of this edit when it is typed in or loses the focus (EM_SHOWBALLOONTIP).
    void FollowEdit(TWinControl* edit) { FEdit = edit; }
    static constexpr std::uintptr_t ShowTimerId = 0x5B03, PopTimerId = 0x5B04;
    static constexpr TColor BalloonKey = 0x00FF01FF;  // the colour left out around a balloon

protected:
    void WndProc(TMessage& m) override;
    void PaintWindow(TCanvas& canvas) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Watch(TWinControl* target, const TMessage& m);
    int ToolAt(TWinControl* window, TPoint client) const;
    void Wait(int tool, unsigned delay);
    void ShowTip(TPoint anchor, bool tracked);
    void Pop();
    TRect Layout(TRect* textRect, TRect* titleRect, TRect* iconRect) const;
    void ApplyShape();
    // The balloon's body and stem in the two colours, and the window's shape made from them.
    void DrawBalloon(TCanvas& canvas, TColor fill, TColor outline) const;
    void ShapeBalloon();
    std::uint32_t FStyle;
    std::vector<TToolInfo> FTools;
    int FDelays[4] = {-1, -1, -1, -1};
    int FHook = 0;
    int FCurrent = -1;  // the tool shown or waited for
    bool FTracking = false;
    TPoint FTrackPos;
    QString FText, FTitle;
    QString FSetTitle;
    int FSetIcon = TTI_NONE;
    int FShownIcon = TTI_NONE;
    int FMaxWidth = 300;
    std::uint8_t FAlpha = 255;
    bool FActive = true;
    bool FStemUp = true;  // the balloon hangs below its point
    TPoint FStem;
    TWinControl* FEdit = nullptr;
};

// The edit side of EM_SHOWBALLOONTIP / EM_HIDEBALLOONTIP: one balloon for the process, shown
// below the edit's caret.
LRESULT ShowEditBalloonTip(TWinControl* edit, TPoint caretClient, const TEditBalloonTip* tip);
LRESULT HideEditBalloonTip(TWinControl* edit);
// The balloon window while it exists.
TToolTipWindow* EditBalloonWindow();

}  // namespace ui
