/*
 * Shows tips for registered tools and one shared balloon for edits. A message hook feeds Watch,
 * which finds the tool under the pointer and starts the show timer; on that timer WndProc calls
 * ShowTip, which fetches the text, measures it with Layout, places and shapes the window and
 * starts the pop timer. Tracked tips skip the mouse part: TTM_TRACKACTIVATE calls ShowTip at the
 * stored position. Both ways share FCurrent, the index of the tool shown or waited for, which Pop
 * resets. ShowEditBalloonTip drives its balloon through the same messages.
 */
#include "platform/ui/tool_tip.h"

#include "platform/ui/application.h"
#include "platform/ui/layered.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

#include <QBitmap>
#include <QImage>
#include <QRegion>
#include <algorithm>

namespace ui {

namespace {

constexpr int DefaultInitial = 500;
constexpr int Margin = 6;
constexpr int IconSize = 16;
constexpr int StemHeight = 12;
constexpr int Corner = 10;

TToolTipWindow* Balloon = nullptr;

}  // namespace

TToolTipWindow::TToolTipWindow(TComponent* owner, std::uint32_t style) : TPopupForm(owner), FStyle(style) {
    NoActivate = true;
    Shadow = !(style & TTS_BALLOON);
    SetColor(clInfoBk);
    Font().SetColor(clInfoText);
    SetVisible(false);
    FHook = AddCallWndProcHook([this](TWinControl* target, const TMessage& m) { Watch(target, m); });
    ApplyShape();
}

TToolTipWindow::~TToolTipWindow() {
    RemoveCallWndProcHook(FHook);
    KillTimer(this, ShowTimerId);
    KillTimer(this, PopTimerId);
    if (Balloon == this) Balloon = nullptr;
}

// Unset delays follow the initial one: with only the initial delay set to 1000, reshow gives 200
// and auto-pop 10000. An unknown selector gives -1.
int TToolTipWindow::Delay(WPARAM which) const {
    const int initial = FDelays[TTDT_INITIAL] >= 0 ? FDelays[TTDT_INITIAL] : DefaultInitial;
    switch (which) {
        case TTDT_INITIAL: return initial;
        case TTDT_RESHOW: return FDelays[TTDT_RESHOW] >= 0 ? FDelays[TTDT_RESHOW] : initial / 5;
        case TTDT_AUTOPOP: return FDelays[TTDT_AUTOPOP] >= 0 ? FDelays[TTDT_AUTOPOP] : initial * 10;
        default: return -1;
    }
}

void TToolTipWindow::SetOpacity(std::uint8_t alpha) {
    FAlpha = alpha;
    ApplyShape();
}

// An opaque rectangular tip needs neither alpha nor colour key, so its flags are 0. A balloon has
// the key at any opacity; alpha is added below 255.
void TToolTipWindow::ApplyShape() {
    const bool balloon = FStyle & TTS_BALLOON;
    if (!balloon && FAlpha == 255) {
        SetLayeredWindowAttributes(this, 0, 255, 0);
        return;
    }
    SetLayeredWindowAttributes(
        this, BalloonKey, FAlpha,
        (FAlpha < 255 ? std::uint32_t{LWA_ALPHA} : 0u) | (balloon ? std::uint32_t{LWA_COLORKEY} : 0u));
}

const TToolInfo* TToolTipWindow::CurrentTool() const {
    return FCurrent >= 0 && FCurrent < ToolCount() ? &FTools[static_cast<std::size_t>(FCurrent)] : nullptr;
}

void TToolTipWindow::Notification(TComponent* component, TOperation operation) {
    TPopupForm::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FEdit) FEdit = nullptr;
    // Walking down keeps the indexes still to be visited valid after an erase. For the current
    // tool Pop runs first and sets FCurrent to -1; a removal below the current tool shifts it, so
    // with FCurrent 3, erasing 1 gives 2.
    for (int i = ToolCount() - 1; i >= 0; --i) {
        if (FTools[static_cast<std::size_t>(i)].Window != component) continue;
        if (i == FCurrent) Pop();
        FTools.erase(FTools.begin() + i);
        if (FCurrent > i) --FCurrent;
    }
}

// The first matching tool wins where rectangles overlap. Tracked tools are passed over, since they
// show by message and not by pointer.
int TToolTipWindow::ToolAt(TWinControl* window, TPoint client) const {
    for (int i = 0; i < ToolCount(); ++i) {
        const TToolInfo& t = FTools[static_cast<std::size_t>(i)];
        if (t.Window != window || (t.Flags & TTF_TRACK)) continue;
        const TRect r = (t.Flags & TTF_IDISHWND) ? window->ClientRect() : t.Rect;
        if (r.Contains(client)) return i;
    }
    return -1;
}

void TToolTipWindow::Wait(int tool, unsigned delay) {
    FCurrent = tool;
    SetTimer(this, ShowTimerId, std::max(1u, delay));
}

void TToolTipWindow::Watch(TWinControl* target, const TMessage& m) {
    if (target == this) return;
    // Tested before FTracking, because the edit's balloon is itself a tracked tip.
    if (FEdit && target == FEdit && Visible() &&
        (m.Msg == WM_KILLFOCUS || m.Msg == WM_CHAR || m.Msg == WM_LBUTTONDOWN)) {
        Pop();
        return;
    }
    if (!FActive || FTracking) return;
    switch (m.Msg) {
        case WM_MOUSEMOVE: {
            const int tool = ToolAt(target, {XFromLParam(m.LParam), YFromLParam(m.LParam)});
            // Moves within one tool, or outside all of them, change nothing; restarting the wait
            // here would hold the tip back while the pointer moves.
            if (tool == FCurrent) return;
            const bool shown = Visible();
            if (tool < 0) {
                // Another window of ours, or a part of this one that is no tool.
                bool ours = false;
                for (const TToolInfo& t : FTools) ours = ours || t.Window == target;
                if (ours || shown || FCurrent >= 0) Pop();
                return;
            }
            // Pop clears FCurrent and the show timer, so it goes before Wait; shown was read
            // earlier because Pop hides the window. By default the next tip then comes after 100
            // ms instead of 500.
            if (shown) Pop();
            Wait(tool, static_cast<unsigned>(shown ? Delay(TTDT_RESHOW) : Delay(TTDT_INITIAL)));
            return;
        }
        case CM_MOUSELEAVE:
        case WM_MOUSELEAVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (const TToolInfo* t = CurrentTool(); t && t->Window == target) Pop();
            return;
        default: return;
    }
}

// Also cancels a tip that is still waiting. With FCurrent at -1 the next mouse move over the same
// tool starts a new wait, even after a press or the auto-pop time.
void TToolTipWindow::Pop() {
    KillTimer(this, ShowTimerId);
    KillTimer(this, PopTimerId);
    FCurrent = -1;
    if (Visible()) {
        Hide();
        FText.clear();
        FTitle.clear();
        FShownIcon = TTI_NONE;
    }
}

// Works from the current text, title, icon and FStemUp, so those must be set first. A one-line
// text of 100 by 13 without title or icon gives 112 by 25; a balloon adds 12 for the stem, 37 in
// all, and with the stem up the text starts at 18 instead of 6.
TRect TToolTipWindow::Layout(TRect* textRect, TRect* titleRect, TRect* iconRect) const {
    TMeasuringCanvas measure;
    measure.Font.Assign(Font());
    TRect text = Rect(0, 0, FMaxWidth, 0);
    measure.DrawText(FText, text, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    int top = Margin, width = text.Width(), height = text.Height();
    TRect title, icon;
    if (!FTitle.isEmpty() || FShownIcon != TTI_NONE) {
        measure.Font.SetStyle(fsBold);
        title = Rect(0, 0, FMaxWidth, 0);
        measure.DrawText(FTitle, title, DT_CALCRECT | DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        const int iconWidth = FShownIcon != TTI_NONE ? IconSize + 4 : 0;
        // With an icon and a title 13 high the line is 16 high, and the text below it starts at 6
        // + 16 + 4 = 26.
        const int line = std::max(title.Height(), FShownIcon != TTI_NONE ? IconSize : 0);
        icon = FShownIcon != TTI_NONE ? Bounds(Margin, top, IconSize, IconSize) : TRect{};
        title = Bounds(Margin + iconWidth, top, title.Width(), line);
        width = std::max(width, iconWidth + title.Width());
        top += line + 4;
    }
    text = Bounds(Margin, top, text.Width(), height);
    TRect all = Rect(0, 0, width + 2 * Margin, top + height + Margin);
    if (FStyle & TTS_BALLOON) {
        const int dy = FStemUp ? StemHeight : 0;
        text = text.Offset(0, dy);
        title = title.IsEmpty() ? title : title.Offset(0, dy);
        icon = icon.IsEmpty() ? icon : icon.Offset(0, dy);
        all.Bottom += StemHeight;
    }
    if (textRect) *textRect = text;
    if (titleRect) *titleRect = title;
    if (iconRect) *iconRect = icon;
    return all;
}

void TToolTipWindow::ShowTip(TPoint anchor, bool tracked) {
    const TToolInfo* tool = CurrentTool();
    FText = tool ? tool->Text : QString();
    FTitle = FSetTitle;
    FShownIcon = FSetIcon;
    if (tool && tool->Callback && tool->Window) {
        TToolTipDispInfo info;
        info.hdr.hwndFrom = HandleOf(this);
        info.hdr.idFrom = tool->Id;
        info.hdr.code = TTN_GETDISPINFO;
        // The title and icon from TTM_SETTITLE go in as presets that the tool's window may change;
        // the text is taken from the answer.
        info.Title = FTitle;
        info.Icon = FShownIcon;
        tool->Window->Perform(WM_NOTIFY, tool->Id, reinterpret_cast<LPARAM>(&info));
        FText = info.Text;
        FTitle = info.Title;
        FShownIcon = info.Icon >= TTI_NONE && info.Icon <= TTI_ERROR ? info.Icon : TTI_NONE;
    }
    if (FText.isEmpty()) {
        // Forgetting the tool lets the next mouse move over it start a new wait and ask again.
        FCurrent = tracked ? FCurrent : -1;
        return;
    }
    const TRect work = Screen::MonitorFromPoint(anchor).WorkareaRect;
    // Layout and the drawing read FStemUp, so it is set before measuring. With the anchor at 1020,
    // a height of 37 and a work area ending at 1040, 1057 is too low and the window goes to 983.
    FStemUp = true;
    TRect size = Layout(nullptr, nullptr, nullptr);
    // Puts a balloon's stem 16 from the left edge, past the rounded corner.
    int left = anchor.X - ((FStyle & TTS_BALLOON) ? Corner + 6 : 0);
    int top = anchor.Y;
    if (top + size.Height() > work.Bottom) {  // no room below: above the point, the stem down
        FStemUp = false;
        size = Layout(nullptr, nullptr, nullptr);
        top = anchor.Y - size.Height();
    }
    // The inner max covers a tip wider than the work area: std::clamp needs its upper bound not
    // below the lower one, and the tip then starts at the left edge.
    left = std::clamp(left, work.Left, std::max(work.Left, work.Right - size.Width()));
    // Kept in screen coordinates and unclamped, so DrawBalloon can aim the stem even when the body
    // was pushed sideways.
    FStem = anchor;
    SetBounds(left, top, size.Width(), size.Height());
    // Needs the new size, so it follows SetBounds, and comes before Show so the window does not
    // appear unshaped.
    ShapeBalloon();
    Show();
    Invalidate();
    KillTimer(this, ShowTimerId);
    // A tracked tip gets no time limit.
    if (!tracked) SetTimer(this, PopTimerId, static_cast<unsigned>(std::max(1, Delay(TTDT_AUTOPOP))));
}

void TToolTipWindow::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_TIMER:
            if (m.WParam == ShowTimerId) {
                // Window timers repeat; this one is needed once.
                KillTimer(this, ShowTimerId);
                const TPoint cursor = GetCursorPos();
                if (FCurrent >= 0) ShowTip({cursor.X, cursor.Y + 20}, false);
                return;
            }
            if (m.WParam == PopTimerId) {
                Pop();
                return;
            }
            break;
        case TTM_ADDTOOL: {
            const auto* info = reinterpret_cast<const TToolInfo*>(m.LParam);
            if (!info || !info->Window) {
                m.Result = 0;
                return;
            }
            // The tool is copied and its window watched, so Notification can drop the tool when
            // the window goes. Adding the same window and id twice makes two entries.
            FTools.push_back(*info);
            info->Window->FreeNotification(this);
            m.Result = 1;
            return;
        }
        case TTM_DELTOOL:
        case TTM_NEWTOOLRECT: {
            const auto* info = reinterpret_cast<const TToolInfo*>(m.LParam);
            for (int i = 0; info && i < ToolCount(); ++i) {
                TToolInfo& t = FTools[static_cast<std::size_t>(i)];
                if (t.Window != info->Window || t.Id != info->Id) continue;
                if (m.Msg == TTM_NEWTOOLRECT) {
                    t.Rect = info->Rect;
                } else {
                    if (i == FCurrent) Pop();
                    FTools.erase(FTools.begin() + i);
                    if (FCurrent > i) --FCurrent;
                }
                break;
            }
            m.Result = 0;
            return;
        }
        case TTM_GETTOOLCOUNT: m.Result = ToolCount(); return;
        case TTM_SETDELAYTIME: {
            // Taken from the low word as a signed 16-bit number: 32767 is the longest delay, and a
            // negative one restores the default.
            const int v =
                static_cast<int>(static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(m.LParam))));
            if (m.WParam == TTDT_AUTOMATIC) {
                // Stores all three, so a later change of the initial delay alone leaves the other
                // two as they are: 1000 stores 1000, 200 and 10000.
                FDelays[TTDT_INITIAL] = v;
                FDelays[TTDT_RESHOW] = v < 0 ? -1 : v / 5;
                FDelays[TTDT_AUTOPOP] = v < 0 ? -1 : v * 10;
            } else if (m.WParam <= TTDT_INITIAL) {
                FDelays[m.WParam] = v < 0 ? -1 : v;
            }
            m.Result = 0;
            return;
        }
        case TTM_GETDELAYTIME: m.Result = Delay(m.WParam); return;
        case TTM_SETMAXTIPWIDTH: {
            const int old = FMaxWidth;
            FMaxWidth = m.LParam > 0 ? static_cast<int>(m.LParam) : 300;
            m.Result = old;
            return;
        }
        case TTM_SETTIPBKCOLOR:
            SetColor(static_cast<TColor>(m.WParam));
            m.Result = 0;
            return;
        case TTM_SETTIPTEXTCOLOR:
            Font().SetColor(static_cast<TColor>(m.WParam));
            Invalidate();
            m.Result = 0;
            return;
        case TTM_SETTITLE:
            // Kept apart from FTitle and FShownIcon, which Pop clears: what is set here serves
            // later showings and does not alter a tip already up.
            FSetIcon = m.WParam <= TTI_ERROR ? static_cast<int>(m.WParam) : TTI_NONE;
            FSetTitle = m.LParam ? *reinterpret_cast<const QString*>(m.LParam) : QString();
            m.Result = 1;
            return;
        case TTM_ACTIVATE:
            FActive = m.WParam != 0;
            if (!FActive) Pop();
            m.Result = 0;
            return;
        case TTM_POP:
            Pop();
            FTracking = false;
            m.Result = 0;
            return;
        case TTM_TRACKPOSITION:
            FTrackPos = {XFromLParam(m.LParam), YFromLParam(m.LParam)};
            // Runs the whole of ShowTip again, so a callback tool is asked for its text on each
            // move.
            if (FTracking && Visible()) ShowTip(FTrackPos, true);
            m.Result = 0;
            return;
        case TTM_TRACKACTIVATE: {
            const auto* info = reinterpret_cast<const TToolInfo*>(m.LParam);
            // Leaves FCurrent at -1, and it stays so when the tool was not added; then nothing
            // shows.
            Pop();
            FTracking = false;
            if (m.WParam && info) {
                for (int i = 0; i < ToolCount(); ++i)
                    if (FTools[static_cast<std::size_t>(i)].Window == info->Window &&
                        FTools[static_cast<std::size_t>(i)].Id == info->Id)
                        FCurrent = i;
                if (FCurrent >= 0) {
                    FTracking = true;
                    ShowTip(FTrackPos, true);
                }
            }
            m.Result = 0;
            return;
        }
        default: break;
    }
    TPopupForm::WndProc(m);
}

// Used for painting and for the shape, so both cover the same pixels. The stem is a right
// triangle: upright at sx, slanting to sx + 12 on the body.
void TToolTipWindow::DrawBalloon(TCanvas& canvas, TColor fill, TColor outline) const {
    const TRect all = ClientRect();
    canvas.Brush.SetColor(fill);
    canvas.Pen.SetColor(outline);
    const TRect body =
        FStemUp ? Rect(0, StemHeight, all.Right, all.Bottom) : Rect(0, 0, all.Right, all.Bottom - StemHeight);
    canvas.RoundRect(body.Left, body.Top, body.Right, body.Bottom, Corner, Corner);
    // An anchor at 4 on a monitor starting at 0 leaves the window at 0, so the stem would stand at
    // 4 and is held at 10, clear of the corner.
    const int sx = std::clamp(FStem.X - Left(), Corner, std::max(Corner, all.Right - Corner - 1));
    const int baseY = FStemUp ? body.Top : body.Bottom - 1;
    const int tipY = FStemUp ? 0 : all.Bottom - 1;
    canvas.Polygon({{sx, tipY}, {sx, baseY}, {sx + StemHeight, baseY}});
    canvas.Pen.SetColor(fill);  // open the body's outline where the stem joins it
    canvas.MoveTo(sx + 1, baseY);
    canvas.LineTo(sx + StemHeight - 1, baseY);
}

// The colour key is honoured by a compositing window manager only; elsewhere the key colour would
// show around the body. The window's shape leaves out exactly the pixels the balloon does not
// paint, so nothing of the key shows on any screen.
void TToolTipWindow::ShapeBalloon() {
    if (!(FStyle & TTS_BALLOON)) return;
    const TRect all = ClientRect();
    QImage drawn(std::max(1, all.Width()), std::max(1, all.Height()), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        // The canvas is destroyed before the image is read. Fill and outline are both black, so
        // one colour tells the balloon from the white ground.
        TCanvas canvas(&drawn);
        DrawBalloon(canvas, clBlack, clBlack);
    }
    QRegion shape(QBitmap::fromImage(drawn.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskOutColor)));
    // The balloon is drawn in client coordinates, while the shape counts from the window's corner.
    const TRect nc = NonClientInsets();
    SetWindowShape(shape.translated(nc.Left, nc.Top));
}

void TToolTipWindow::PaintWindow(TCanvas& canvas) {
    TRect textRect, titleRect, iconRect;
    // Measured again, not stored, so the fields Layout reads must still hold what ShowTip sized
    // the window for.
    Layout(&textRect, &titleRect, &iconRect);
    const TRect all = ClientRect();
    if (FStyle & TTS_BALLOON) {
        canvas.Brush.SetColor(BalloonKey);
        canvas.FillRect(all);
        DrawBalloon(canvas, Color(), clInfoText);
    } else {
        canvas.Brush.SetColor(Color());
        canvas.FillRect(all);
        canvas.Brush.SetColor(clWindowFrame);
        canvas.FrameRect(all);
    }
    if (!iconRect.IsEmpty()) {
        const TColor c = FShownIcon == TTI_ERROR     ? TColor{0x0000C0}
                         : FShownIcon == TTI_WARNING ? TColor{0x00C0C0}
                                                     : TColor{0xC06000};
        canvas.Brush.SetColor(c);
        canvas.Pen.SetColor(c);
        canvas.Ellipse(iconRect);
    }
    // Lets the text go over the fill already painted without a background of its own.
    canvas.Brush.SetStyle(bsClear);
    canvas.Font.Assign(Font());
    if (!titleRect.IsEmpty()) {
        canvas.Font.SetStyle(fsBold);
        TRect t = titleRect;
        canvas.DrawText(FTitle, t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        canvas.Font.SetStyle(0);
    }
    TRect t = textRect;
    canvas.DrawText(FText, t, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    canvas.Brush.SetStyle(bsSolid);
}

// ---- the edit's balloon -------------------------------------------------------------------------------

TToolTipWindow* EditBalloonWindow() {
    return Balloon;
}

LRESULT ShowEditBalloonTip(TWinControl* edit, TPoint caretClient, const TEditBalloonTip* tip) {
    if (!edit || !tip) return 0;
    TForm* form = GetParentForm(edit);
    // A balloon belongs to one form and serves its edits; an edit on another form needs a new one,
    // owned by that form.
    if (Balloon && Balloon->Owner() != form) {
        delete Balloon;  // the destructor clears the pointer
    }
    if (!Balloon) Balloon = new TToolTipWindow(form, TTS_BALLOON | TTS_NOPREFIX);
    TToolInfo tool;
    tool.Flags = TTF_TRACK | TTF_ABSOLUTE;
    tool.Window = edit;
    tool.Id = HandleOf(edit);
    tool.Text = tip->Text;
    // Removes the entry of an earlier showing, so the add leaves one entry with the new text.
    Balloon->Perform(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tool));
    Balloon->Perform(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
    Balloon->Perform(TTM_SETTITLE, static_cast<WPARAM>(tip->Icon), reinterpret_cast<LPARAM>(&tip->Title));
    const TPoint at = edit->ClientToScreen({caretClient.X, std::min(edit->ClientHeight(), caretClient.Y)});
    Balloon->Perform(TTM_TRACKPOSITION, 0, MakeLParam(at.X, at.Y));
    Balloon->FollowEdit(edit);
    edit->FreeNotification(Balloon);
    // Comes last, because activating shows the balloon at once with the title and position set
    // above.
    Balloon->Perform(TTM_TRACKACTIVATE, 1, reinterpret_cast<LPARAM>(&tool));
    return 1;
}

// Hides the window but keeps it for the next showing.
LRESULT HideEditBalloonTip(TWinControl* edit) {
    if (!Balloon || !edit) return 0;
    Balloon->Perform(TTM_POP);
    return 1;
}

}  // namespace ui
