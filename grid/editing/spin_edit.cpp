/*
 * Implements a numeric, date and time edit with a pair of arrow buttons inside it. A press on an
 * arrow starts a repeat timer; each click travels from the arrow to the pair, which reports it to
 * the edit as an up or down click. The edit then parses its current text, adds or subtracts a
 * step, clamps the result to the limits and writes the text back, so between steps the text itself
 * holds the value. For dates and times the caret position chooses which part moves, which is why
 * the setters put the caret back. The pair and the edit both clear their button pointers on
 * destruction, and the layout code tests for that.
 */
#include "grid/editing/spin_edit.h"

#include "grid/support/cell_text.h"
#include "grid/support/office_style.h"
#include "grid/support/theme_binding.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"
#include "platform/ui/theme.h"
#include "platform/ui/timers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace grid::zazided {

using namespace ui;

namespace {

std::string Utf8(const QString& s) {
    return s.toStdString();
}

QString FromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// The framework's month step: the same day that many months on, cut to the last day of a
// shorter month.
rtl::TDateTime IncMonth(rtl::TDateTime date, int months) {
    const rtl::DateParts d = rtl::DecodeDate(date);
    // Counts months from zero so that division carries whole years. One month back from 15 January
    // 2024 gives month -1 and year 2024; the remainder is negative, so the lines below turn it
    // into month 11 of 2023, which is 15 December.
    int month = d.month - 1 + months;
    int year = d.year + month / 12;
    month %= 12;
    if (month < 0) {
        month += 12;
        --year;
    }
    rtl::TDateTime result = 0;
    // The day is cut to the target month's length: 31 January 2024 plus one month becomes 29
    // February. If the date cannot be encoded, the caller gets its own date back, so the step has
    // no effect.
    if (!rtl::TryEncodeDate(year, month + 1, std::min(d.day, rtl::MonthDays(year, month + 1)), result))
        return date;
    // The encoded date has no time of day, so the fraction of the original value is added again.
    return result + (date - std::floor(date));
}

// The same month and day a year on; 29 February becomes 28 February in a year without it.
rtl::TDateTime IncYear(rtl::TDateTime date, int years) {
    const rtl::DateParts d = rtl::DecodeDate(date);
    const int year = d.year + years;
    rtl::TDateTime result = 0;
    // As in IncMonth, a year that cannot be encoded leaves the date as it was.
    if (!rtl::TryEncodeDate(year, d.month, std::min(d.day, rtl::MonthDays(year, d.month)), result))
        return date;
    return result + (date - std::floor(date));
}

// Positions (0-based) of the first and second occurrence of c, -1 when absent.
std::pair<int, int> TwoPositions(const QString& text, QChar c) {
    const int first = static_cast<int>(text.indexOf(c));
    const int second = first < 0 ? -1 : static_cast<int>(text.indexOf(c, first + 1));
    return {first, second};
}

}  // namespace

// ---- TZvTimerSpeedButton ------------------------------------------------------------------------

TZvTimerSpeedButton::TZvTimerSpeedButton(TComponent* owner) : TSpeedButton(owner) {}

TZvTimerSpeedButton::~TZvTimerSpeedButton() = default;

void TZvTimerSpeedButton::SetTimeBtnState(TTimeBtnState v) {
    if (v == FTimeBtnState) return;
    FTimeBtnState = v;
    Invalidate();
}

void TZvTimerSpeedButton::SetButtonDirection(TButtonDirection v) {
    if (v == FButtonDirection) return;
    FButtonDirection = v;
    Invalidate();
}

void TZvTimerSpeedButton::SetIsWinXP(bool v) {
    if (v == FIsWinXP) return;
    FIsWinXP = v;
    Invalidate();
}

void TZvTimerSpeedButton::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    Invalidate();
}

// Null when the button was created with some other owner, so Paint tests the result before it
// reads the colours.
TZazIdedButton* TZvTimerSpeedButton::OwnerButton() const {
    return dynamic_cast<TZazIdedButton*>(Owner());
}

void TZvTimerSpeedButton::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CM_MOUSEENTER:
            // Paint reads this flag for the hot look, so both changes of it need a repaint.
            FHasMouse = true;
            Invalidate();
            break;
        case CM_MOUSELEAVE:
            FHasMouse = false;
            Invalidate();
            break;
        case WM_CANCELMODE:
            // The press was taken away (capture lost): no release will stop the repeat.
            if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
            break;
        default: break;
    }
    // The base class still gets the messages handled above; the cases only add to its work.
    TSpeedButton::Dispatch(m);
}

void TZvTimerSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TSpeedButton::MouseDown(button, shift, x, y);
    if (Parent()) Parent()->Invalidate();
    // Without this flag a press gives no repeats, just the click of the button itself.
    if (!(FTimeBtnState & tbAllowTimer)) return;
    if (!FRepeatTimer) {
        // Created on the first press, kept for later ones and owned by the button.
        FRepeatTimer = new TTimer(this);
        FRepeatTimer->SetOnTimer([this](TTimer*) { TimerExpired(); });
    }
    // Restart: a timer still running from an earlier press starts over from this one.
    FRepeatTimer->SetEnabled(false);
    // Each press has to set the long first pause again, because TimerExpired leaves the timer at
    // the shorter repeat interval.
    FRepeatTimer->SetInterval(InitRepeatPause);
    FRepeatTimer->SetEnabled(true);
}

void TZvTimerSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TSpeedButton::MouseUp(button, shift, x, y);
    if (Parent()) Parent()->Invalidate();
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

// Clicks only while the button shows pressed (the pointer is on it) and holds the capture, so
// moving off pauses the repeat and moving back resumes it.
void TZvTimerSpeedButton::TimerExpired() {
    // From the first tick on the repeat runs at RepeatPause. The return below leaves the timer
    // enabled, which is what lets the repeat resume when the pointer comes back.
    FRepeatTimer->SetInterval(RepeatPause);
    if (State() != bsDown || !MouseCapture()) return;
    try {
        Click();
    } catch (...) {
        // A handler that throws would otherwise be called again at the next tick and throw once
        // more.
        FRepeatTimer->SetEnabled(false);
        throw;
    }
}

// fromRight: the high-contrast triangle, placed from the right edge; otherwise the coloured look's
// triangle, placed from the left edge.
void TZvTimerSpeedButton::PaintTriangle(TCanvas& c, const TRect& r, bool fromRight, TColor colour) {
    // The offsets are fixed pixels and do not scale with the button. With a right edge of 15 and a
    // top of 0, the high-contrast up triangle has its base from (5,6) to (11,6) and its tip at
    // (8,3).
    const int T = r.Top;
    std::vector<TPoint> p;
    if (fromRight) {
        const int R = r.Right;
        switch (FButtonDirection) {
            case bdLeft: p = {{R - 3, T + 5}, {R - 6, T + 7}, {R - 3, T + 9}}; break;
            case bdRight: p = {{R - 6, T + 5}, {R - 3, T + 7}, {R - 6, T + 9}}; break;
            case bdUp: p = {{R - 10, T + 6}, {R - 4, T + 6}, {R - 7, T + 3}}; break;
            case bdDown: p = {{R - 10, T + 3}, {R - 4, T + 3}, {R - 7, T + 6}}; break;
        }
    } else {
        const int L = r.Left;
        switch (FButtonDirection) {
            case bdLeft: p = {{L + 5, T + 5}, {L + 3, T + 7}, {L + 5, T + 9}}; break;
            case bdRight: p = {{L + 3, T + 5}, {L + 5, T + 7}, {L + 3, T + 9}}; break;
            case bdUp: p = {{L + 4, T + 4}, {L + 8, T + 4}, {L + 6, T + 2}}; break;
            case bdDown: p = {{L + 4, T + 2}, {L + 8, T + 2}, {L + 6, T + 4}}; break;
        }
    }
    c.Pen.SetColor(colour);
    c.Brush.SetColor(colour);
    c.Polygon(p);
}

void TZvTimerSpeedButton::Paint() {
    TCanvas& c = Canvas();
    const TRect r = ClientRect();
    // The looks are tried in order and the first that applies wins: high contrast, the owner's own
    // colours, the themed part, the classic scroll arrow for left and right, and last the speed
    // button's own painting.
    const bool down = State() == bsDown;
    c.Pen.SetStyle(psSolid);
    c.Brush.SetStyle(bsSolid);
    if (PlatformFacts().HighContrast) {
        c.Pen.SetColor(clBlack);
        c.Brush.SetColor(clBlack);
        c.Rectangle(r);
        PaintTriangle(c, r, true, clWhite);
        return;
    }
    const TZazIdedButton* owner = OwnerButton();
    if (owner && owner->ButtonColor != clNone) {
        // Pressed goes before hovered, since the pointer is normally over the button while it is
        // held down.
        const TColor fill = down        ? owner->ButtonColorDown
                            : FHasMouse ? owner->ButtonColorHot
                                        : owner->ButtonColor;
        c.Pen.SetColor(fill);
        c.Brush.SetColor(fill);
        c.Rectangle(r);
        PaintTriangle(c, r, false, clBlack);
        return;
    }
    if (FIsWinXP) {
        int part = SPNP_UP;
        switch (FButtonDirection) {
            // In a horizontal pair the down button points left and the up button right, so left
            // maps to the "down" part and right to the "up" part.
            case bdLeft: part = SPNP_DOWNHORZ; break;
            case bdRight: part = SPNP_UPHORZ; break;
            case bdUp: part = SPNP_UP; break;
            case bdDown: part = SPNP_DOWN; break;
        }
        const int state = down ? UPS_PRESSED : FHasMouse ? UPS_HOT : UPS_NORMAL;
        // When the themed part is not drawn, painting goes on to the unthemed looks below.
        if (DrawThemedPart(c, owner, QStringLiteral("spin"), part, state, r)) return;
    }
    if (FButtonDirection == bdLeft || FButtonDirection == bdRight) {
        c.DrawFrameControl(r, DFC_SCROLL,
                           (FButtonDirection == bdLeft ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT) |
                               (down ? std::uint32_t{DFCS_PUSHED} : 0u) |
                               (Flat() ? std::uint32_t{DFCS_FLAT} : 0u));
        return;
    }
    // Vertical arrows without a theme come from the glyphs that SetUpGlyph and SetDownGlyph
    // loaded.
    TSpeedButton::Paint();
}

// ---- TZazIdedButton -----------------------------------------------------------------------------

TZazIdedButton::TZazIdedButton(TComponent* owner) : TWinControl(owner) {
    SetControlStyle((ControlStyle() | csOpaque) & ~std::uint32_t{csSetCaption | csAcceptsControls});
    // Both buttons must exist before the glyph setters, which use them unchecked, and before
    // SetBounds, whose layout step does nothing while either is missing.
    FUpButton = CreateButton();
    FUpButton->SetButtonDirection(bdUp);
    FDownButton = CreateButton();
    FDownButton->SetButtonDirection(bdDown);
    SetUpGlyph(nullptr);
    SetDownGlyph(nullptr);
    FFocusedButton = FUpButton;
    SetBounds(0, 0, 15, 25);
}

TZazIdedButton::~TZazIdedButton() {
    // The children go with the window; no resize may reach them meanwhile.
    FUpButton = FDownButton = FFocusedButton = nullptr;
}

TZvTimerSpeedButton* TZazIdedButton::CreateButton() {
    // The pair is owner as well as parent: OwnerButton casts the owner back to reach the colours.
    auto* b = new TZvTimerSpeedButton(this);
    b->OnClick = [this](TControl* sender) { BtnClick(sender); };
    b->OnMouseDown = [this](TControl* sender, TMouseButton button, TShiftState, int, int) {
        BtnMouseDown(sender, button);
    };
    b->SetVisible(true);
    b->SetEnabled(true);
    b->SetTimeBtnState(tbAllowTimer);
    b->SetParent(this);
    return b;
}

void TZazIdedButton::SetFocusControl(TWinControl* c) {
    if (c == FFocusControl) return;
    // The free notification moves along with the pointer, so that Notification can clear it when
    // the linked control is destroyed first.
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = c;
    if (c) c->FreeNotification(this);
}

void TZazIdedButton::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // Without this, the next press on an arrow would use a pointer to a destroyed control.
    if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TZazIdedButton::SetIsWinXP(bool v) {
    FIsWinXP = v;
    if (FUpButton) FUpButton->SetIsWinXP(v);
    if (FDownButton) FDownButton->SetIsWinXP(v);
}

void TZazIdedButton::ColorsChanged() {
    if (FUpButton) FUpButton->Invalidate();
    if (FDownButton) FDownButton->Invalidate();
}

TBitmap& TZazIdedButton::UpGlyph() {
    return FUpButton->Glyph();
}

TBitmap& TZazIdedButton::DownGlyph() {
    return FDownButton->Glyph();
}

void TZazIdedButton::SetUpGlyph(const TBitmap* glyph) {
    // A null glyph selects the built-in arrow, which is a single image. For a given bitmap the
    // glyph count is not set here; the caller does that through SetUpNumGlyphs.
    if (glyph) {
        FUpButton->Glyph().Assign(glyph);
    } else {
        FUpButton->Glyph().LoadFromImage(FindResourceBitmap(QStringLiteral("ZazIdedUp")));
        FUpButton->SetNumGlyphs(1);
    }
    FUpButton->GlyphChanged();
}

void TZazIdedButton::SetDownGlyph(const TBitmap* glyph) {
    // Works as SetUpGlyph does, for the other arrow.
    if (glyph) {
        FDownButton->Glyph().Assign(glyph);
    } else {
        FDownButton->Glyph().LoadFromImage(FindResourceBitmap(QStringLiteral("ZazIdedDown")));
        FDownButton->SetNumGlyphs(1);
    }
    FDownButton->GlyphChanged();
}

int TZazIdedButton::UpNumGlyphs() const {
    return FUpButton->NumGlyphs();
}

void TZazIdedButton::SetUpNumGlyphs(int v) {
    FUpButton->SetNumGlyphs(v);
}

int TZazIdedButton::DownNumGlyphs() const {
    return FDownButton->NumGlyphs();
}

void TZazIdedButton::SetDownNumGlyphs(int v) {
    FDownButton->SetNumGlyphs(v);
}

void TZazIdedButton::SetDirection(TSpinDirection v) {
    if (v == FDirection) return;
    // The new direction must be stored before SetBounds, because AdjustSize reads it to arrange
    // the buttons. The width goes to the new layout's minimum, 20 or 15, while the height stays.
    FDirection = v;
    if (v == spHorizontal) {
        FUpButton->SetButtonDirection(bdRight);
        FDownButton->SetButtonDirection(bdLeft);
        SetBounds(Left(), Top(), 20, Height());
    } else {
        FUpButton->SetButtonDirection(bdUp);
        FDownButton->SetButtonDirection(bdDown);
        SetBounds(Left(), Top(), 15, Height());
    }
    Invalidate();
}

// The two buttons share the pair's area: one above the other (overlapping by a pixel) or, for the
// horizontal pair, the down button left and the up button right.
void TZazIdedButton::AdjustSize(int& w, int& h) {
    // Called with null buttons early in construction and during destruction. While the form loads
    // nothing is arranged; Loaded catches up.
    if (!FUpButton || !FDownButton || IsLoading()) return;
    if (FDirection == spVertical) {
        w = std::max(w, 15);
        // For a pair 15 by 25 the up button gets height 12; the down button starts at 11 and gets
        // height 14, so it ends exactly at 25. An odd height gives its spare pixel to the lower
        // button.
        FUpButton->SetBounds(0, 0, w, h / 2);
        FDownButton->SetBounds(0, FUpButton->Height() - 1, w, h - FUpButton->Height() + 1);
    } else {
        w = std::max(w, 20);
        // At width 21 the down button covers columns 0 to 9, column 10 stays free and the up
        // button covers 11 to 20.
        FDownButton->SetBounds(0, 0, w / 2, h);
        FUpButton->SetBounds(w / 2 + 1, 0, w / 2, h);
    }
}

void TZazIdedButton::SetBounds(int left, int top, int width, int height) {
    // Arranges the children and raises a too small width before the window itself is resized.
    AdjustSize(width, height);
    TWinControl::SetBounds(left, top, width, height);
}

void TZazIdedButton::WMSize(TMessage& m) {
    TWinControl::WMSize(m);
    int w = Width(), h = Height();
    AdjustSize(w, h);
    // The base SetBounds is called, and only on a real change, so a size message that is already
    // right does not start another resize.
    if (w != Width() || h != Height()) TWinControl::SetBounds(Left(), Top(), w, h);
}

void TZazIdedButton::Loaded() {
    TWinControl::Loaded();
    int w = Width(), h = Height();
    // AdjustSize did nothing while loading, so the buttons get their places here, after the base
    // class has finished loading.
    AdjustSize(w, h);
    if (w != Width() || h != Height()) TWinControl::SetBounds(Left(), Top(), w, h);
}

void TZazIdedButton::BtnClick(TControl* sender) {
    if (sender == FUpButton) {
        // Handlers receive the pair as the sender, not the inner arrow.
        if (OnUpClick) OnUpClick(this);
    } else if (sender == FDownButton) {
        if (OnDownClick) OnDownClick(this);
    }
}

void TZazIdedButton::BtnMouseDown(TControl* sender, TMouseButton button) {
    if (button != mbLeft) return;
    // The pressed arrow becomes the one that Space clicks, provided the pair can take the focus
    // itself.
    SetFocusBtn(dynamic_cast<TZvTimerSpeedButton*>(sender));
    // The linked control is preferred, so pressing an arrow inside an edit puts the focus in that
    // edit. The pair takes the focus itself only if it is a tab stop.
    if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (TabStop() && CanFocus() && !Focused())
        SetFocus();
}

void TZazIdedButton::SetFocusBtn(TZvTimerSpeedButton* button) {
    // Also covers the null that a failed cast in BtnMouseDown passes in. A pair that is not a tab
    // stop never moves its focused button.
    if (!button || !TabStop() || !CanFocus() || button == FFocusedButton) return;
    // The focus flag must leave the old arrow before the pointer changes, or both would carry it.
    FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() & ~tbFocusRect);
    FFocusedButton = button;
    if (Focused()) {
        FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() | tbFocusRect);
        FFocusedButton->Invalidate();
    }
}

void TZazIdedButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        // Asks the dialog handling to leave the arrow keys to this control; otherwise they would
        // move the focus and not reach KeyDown.
        case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TWinControl::WndProc(m);
            if (FFocusedButton) {
                // The base class handles the focus change first; then the flag follows it on the
                // arrow that is current, keeping its other state bits such as tbAllowTimer.
                const TTimeBtnState s = FFocusedButton->TimeBtnState();
                FFocusedButton->SetTimeBtnState(m.Msg == WM_SETFOCUS ? s | tbFocusRect : s & ~tbFocusRect);
                FFocusedButton->Invalidate();
            }
            return;
        default: break;
    }
    TWinControl::WndProc(m);
}

void TZazIdedButton::KeyDown(std::uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    switch (key) {
        case VK_SPACE:
            // ClickButton is used for the keys so that they end in BtnClick, just like the mouse.
            if (FFocusedButton) FFocusedButton->ClickButton();
            break;
        case VK_UP:
            SetFocusBtn(FUpButton);
            FUpButton->ClickButton();
            break;
        case VK_DOWN:
            SetFocusBtn(FDownButton);
            FDownButton->ClickButton();
            break;
        default: break;
    }
}

// ---- TZazIdedEdit -------------------------------------------------------------------------------

TZazIdedEdit::TZazIdedEdit(TComponent* owner) : TCustomMaskEdit(owner) {
    SetControlStyle(ControlStyle() & ~std::uint32_t{csSetCaption});
    FIsWinXP = IsWindowsXPOrLater();
    FButton = new TZazIdedButton(this);
    FButton->SetBounds(0, 0, 15, 17);
    FButton->SetVisible(true);
    // Makes a press on an arrow focus the edit, so the keyboard goes on working on the value.
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](TControl* sender) { UpClick(sender); };
    FButton->OnDownClick = [this](TControl* sender) { DownClick(sender); };
    FButton->SetIsWinXP(FIsWinXP);
    FButton->SetParent(this);
    // Gives every numeric getter something it can parse. DateValue treats this same "0" as no date
    // entered.
    TCustomMaskEdit::SetText(QStringLiteral("0"));
    PlaceButton();
}

TZazIdedEdit::~TZazIdedEdit() {
    // Drop the reference first: resizes during the children's destruction must not reach it.
    FButton = nullptr;
}

void TZazIdedEdit::CreateWnd() {
    TCustomMaskEdit::CreateWnd();
    // The text rectangle belongs to the window handle, so it has to be set again each time the
    // window is created.
    SetEditRect();
}

void TZazIdedEdit::Loaded() {
    TCustomMaskEdit::Loaded();
    const rtl::FormatSettings& fs = AppFormatSettings();
    // The date and time setters only store their value while loading. The text is written here,
    // and it must come before SetSpinType, which reads the value back from the text.
    if (FSpinType == sptDate) TCustomMaskEdit::SetText(FromUtf8(rtl::DateToStr(FDateValue, fs)));
    if (FSpinType == sptTime)
        TCustomMaskEdit::SetText(FromUtf8(ShowSeconds ? rtl::TimeToStr(FTimeValue, fs)
                                                      : rtl::FormatDateTime("h:nn", FTimeValue, fs)));
    SetSpinType(FSpinType);
}

// ---- values ---------------------------------------------------------------------------------------

int TZazIdedEdit::CheckValue(int v) const {
    // Equal limits mean no limits. The two may also be given in reverse: with a minimum of 10 and
    // a maximum of 0, the value 15 becomes 10.
    if (MinValue == MaxValue) return v;
    return std::clamp(v, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
}

double TZazIdedEdit::CheckFloatValue(double v) const {
    if (MinFloatValue == MaxFloatValue) return v;
    // Unlike CheckValue, this expects the lower limit to be the smaller one.
    if (v < MinFloatValue) return MinFloatValue;
    if (v > MaxFloatValue) return MaxFloatValue;
    return v;
}

rtl::TDateTime TZazIdedEdit::CheckDateValue(rtl::TDateTime v) const {
    // SetTimeValue and CMExit use this for times too, so the date limits also bound the time kind.
    if (MinDateValue == MaxDateValue) return v;
    if (v < MinDateValue) return MinDateValue;
    if (v > MaxDateValue) return MaxDateValue;
    return v;
}

int TZazIdedEdit::Value() const {
    const QString t = Text().trimmed();
    // Empty text counts as 0, while text that is no integer counts as MinValue. The result is not
    // clamped here, and CMExit relies on that to notice typed values outside the limits.
    if (t.isEmpty()) return 0;
    std::int32_t v = 0;
    return rtl::TryStrToInt(Utf8(t), v) ? v : MinValue;
}

void TZazIdedEdit::SetValue(int v) {
    TCustomMaskEdit::SetText(QString::number(CheckValue(v)));
    // With typing disabled the whole text is shown selected after each change.
    if (!EditorEnabled) SelectAll();
}

double TZazIdedEdit::FloatValue() const {
    double v = 0;
    return rtl::TryStrToFloat(Utf8(Text()), v, AppFormatSettings()) ? v : MinValue;
}

void TZazIdedEdit::SetFloatValue(double v) {
    const rtl::FormatSettings& fs = AppFormatSettings();
    v = CheckFloatValue(v);
    QString s;
    // A precision of 0 means as many digits as the value needs; otherwise the digits are fixed and
    // at most 15. With precision 2, 1.5 becomes "1.50", and "1,50" where the decimal separator is
    // a comma, since QString::number always writes a point.
    if (FPrecision != 0) {
        s = QString::number(v, 'f', std::clamp(FPrecision, 0, 15));
        s.replace(QLatin1Char('.'), QChar(fs.DecimalSeparator));
    } else {
        s = FromUtf8(rtl::FloatToStr(v, fs));
    }
    TCustomMaskEdit::SetText(s);
}

rtl::TDateTime TZazIdedEdit::DateValue() const {
    const QString t = Text();
    // Empty text and the initial "0" stand for the present moment, so the first step starts from
    // today. Other text that is no date falls back to MinDateValue.
    if (t.isEmpty() || t == QStringLiteral("0")) return ui::Now();
    rtl::TDateTime v = 0;
    return rtl::TryStrToDate(Utf8(t), v, AppFormatSettings()) ? v : MinDateValue;
}

void TZazIdedEdit::SetTextKeepCaret(const QString& text) {
    // StepDate and StepTime choose the part from the caret. Restoring it lets repeated steps keep
    // moving the same part after the text is replaced.
    const int caret = SelStart();
    TCustomMaskEdit::SetText(text);
    SetSelStart(caret);
}

void TZazIdedEdit::SetDateValue(rtl::TDateTime v) {
    // The value is kept in the field because Loaded needs it to write the text that is skipped
    // here while loading.
    FDateValue = CheckDateValue(v);
    if (IsLoading()) return;
    SetTextKeepCaret(FromUtf8(rtl::DateToStr(FDateValue, AppFormatSettings())));
}

rtl::TDateTime TZazIdedEdit::TimeValue() const {
    rtl::TDateTime v = 0;
    // Text that is no time counts as 0, which is midnight.
    return rtl::TryStrToTime(Utf8(Text()), v, AppFormatSettings()) ? v : 0;
}

void TZazIdedEdit::SetTimeValue(rtl::TDateTime v) {
    // The limits apply to the full value, before the day is cut off. 23:30 plus one hour is about
    // 1.0208; if the limits allow it, the field keeps that number while the text shows its
    // fraction, 0:30.
    FTimeValue = CheckDateValue(v);
    if (IsLoading()) return;
    const rtl::FormatSettings& fs = AppFormatSettings();
    // The text shows the time of day only, so a value past midnight wraps to the next day's time.
    const rtl::TDateTime timeOfDay = FTimeValue - std::floor(FTimeValue);
    SetTextKeepCaret(
        FromUtf8(ShowSeconds ? rtl::TimeToStr(timeOfDay, fs) : rtl::FormatDateTime("h:nn", timeOfDay, fs)));
}

// ---- properties -----------------------------------------------------------------------------------

void TZazIdedEdit::SetSpinType(TZazIdedType v) {
    // Deliberately runs even when the kind is unchanged, because Loaded calls it that way. The
    // text is read as the new kind and written back in its format: "0" becomes today as a date,
    // while "42" becomes MinDateValue if it does not parse.
    FSpinType = v;
    switch (v) {
        case sptNormal: SetValue(Value()); break;
        case sptFloat: SetFloatValue(FloatValue()); break;
        case sptDate: SetDateValue(DateValue()); break;
        case sptTime: SetTimeValue(TimeValue()); break;
    }
}

void TZazIdedEdit::SetPrecision(int v) {
    if (v == FPrecision) return;
    FPrecision = v;
    // The value is taken from the text, so digits cut off earlier do not return: 1.2345 shown with
    // precision 2 is "1.23", and raising the precision to 4 gives "1.2300".
    if (FSpinType == sptFloat) SetFloatValue(FloatValue());
}

void TZazIdedEdit::SetEditAlign(TEditAlign v) {
    FEditAlign = v;
    SetAlignment(v == eaRight ? taRightJustify : v == eaCenter ? taCenter : taLeftJustify);
}

// Re-lays the button out by changing the width and back.
void TZazIdedEdit::NudgeWidth() {
    SetWidth(Width() + 1);
    SetWidth(Width() - 1);
}

void TZazIdedEdit::SetDirection(TSpinDirection v) {
    if (v == FDirection) return;
    FDirection = v;
    // The pair changes its own width here, so the edit must then move it and resize the text area,
    // which the width nudge brings about through WMSize.
    FButton->SetDirection(v);
    NudgeWidth();
}

void TZazIdedEdit::SetSpinFlat(bool v) {
    FSpinFlat = v;
    FButton->UpButton()->SetFlat(v);
    FButton->DownButton()->SetFlat(v);
}

void TZazIdedEdit::SetSpinTransparent(bool v) {
    FSpinTransparent = v;
    FButton->UpButton()->SetTransparent(v);
    FButton->DownButton()->SetTransparent(v);
    NudgeWidth();
}

void TZazIdedEdit::SetIsWinXP(bool v) {
    FIsWinXP = v;
    FButton->SetIsWinXP(v);
}

void TZazIdedEdit::UpdateBorder() {
    // The border width changes the client area, so it must be set before the button and the text
    // rectangle are computed from the new sizes.
    SetBorderWidth(!FHasBorder ? 0 : FCtl3D ? 2 : 1);
    PlaceButton();
    SetEditRect();
}

void TZazIdedEdit::SetHasBorder(bool v) {
    if (v == FHasBorder) return;
    FHasBorder = v;
    UpdateBorder();
}

void TZazIdedEdit::SetCtl3D(bool v) {
    if (v == FCtl3D) return;
    FCtl3D = v;
    UpdateBorder();
}

// ---- layout ---------------------------------------------------------------------------------------

int TZazIdedEdit::GetMinHeight() const {
    TMeasuringCanvas c;
    c.Font.Assign(Font());
    const int h = c.TextMetrics().Height;
    c.Font.Assign(Screen::SystemFont());
    const int s = c.TextMetrics().Height;
    // With a font height of 16 and a system font height of 13 this is 16 + 3 + 2 = 21. A flat
    // border adds four border lines, giving 25 where such a line is one pixel.
    int result = h + std::min(h, s) / 4 + 2;
    if (FHasBorder && !FCtl3D) result += 4 * GetSystemMetrics(SM_CYBORDER);
    return result;
}

void TZazIdedEdit::SetEditRect() {
    // The message needs a window; CreateWnd calls this again once there is one.
    if (!FButton || !HandleAllocated()) return;
    const int inset = FHasBorder ? 0 : 3;
    // Ends the text area two pixels before the arrows so that text does not run under them. A
    // client width of 100 with a 15 pixel button and a border gives a right edge of 83.
    TRect r{inset, inset, ClientWidth() - FButton->Width() - inset - 2, ClientHeight() + 1};
    SendMessage(this, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TZazIdedEdit::PlaceButton() {
    if (!FButton) return;
    const int bw = FButton->Width();
    if (FCtl3D) {
        // Shifts the button by the space a missing border frees. At width 100 with a 15 pixel
        // button, the left edge is 80 with the border and 84 without it.
        const int e = FHasBorder ? 0 : 4;
        FButton->SetBounds(Width() + e - bw - 5, 0, bw, Height() + e - 5);
    } else {
        FButton->SetBounds(Width() - bw, 1, bw, Height() - 3);
    }
}

void TZazIdedEdit::WMSize(TMessage& m) {
    TCustomMaskEdit::WMSize(m);
    if (!FButton) return;
    const int minimum = GetMinHeight();
    if (Height() < minimum) {
        // Growing the window brings a new size message, and that one passes this test and does the
        // layout.
        SetBounds(Left(), Top(), Width(), minimum);
    } else {
        PlaceButton();
        SetEditRect();
    }
}

// ---- stepping -------------------------------------------------------------------------------------

void TZazIdedEdit::IncValue(bool page) {
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    // The page flag matters only for the float kind; the other kinds take the same step for Page
    // Up as for the up arrow.
    switch (FSpinType) {
        case sptNormal: {
            // Saturated at the 32-bit limits: a step never wraps to the other end.
            const std::int64_t v = std::int64_t{Value()} + Increment;
            // The saturated number still passes through SetValue, which applies the edit's own
            // limits.
            SetValue(static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max())));
            break;
        }
        case sptFloat: SetFloatValue(FloatValue() + (page ? IncrementFloatPage : IncrementFloat)); break;
        case sptDate: StepDate(1); break;
        case sptTime: StepTime(1); break;
    }
}

void TZazIdedEdit::DecValue(bool page) {
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    switch (FSpinType) {
        case sptNormal: {
            // Widened to 64 bits before subtracting, for the same reason as in IncValue.
            const std::int64_t v = std::int64_t{Value()} - Increment;
            SetValue(static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max())));
            break;
        }
        case sptFloat: SetFloatValue(FloatValue() - (page ? IncrementFloatPage : IncrementFloat)); break;
        case sptDate: StepDate(-1); break;
        case sptTime: StepTime(-1); break;
    }
}

// The part under the caret steps: before the first date separator the first part of the short
// date format, before the second the second, else the third (the year, unless the format puts
// the year first).
void TZazIdedEdit::StepDate(int sign) {
    const rtl::FormatSettings& fs = AppFormatSettings();
    const QString format = QString::fromStdString(fs.ShortDateFormat).toUpper();
    // True when the format writes the month ahead of the day, as in "M/d/yyyy".
    FUsDates = format.indexOf(QLatin1Char('M')) < format.indexOf(QLatin1Char('D'));
    enum TPart { day, month, year };
    // The parts in the order the format writes them.
    TPart order[3] = {day, month, year};
    if (fs.ShortDateOrder() == rtl::DateOrder::YMD) {
        order[0] = year;
        // With the year in front, the flag still orders the other two: "yyyy-mm-dd" gives year,
        // month, day.
        order[1] = FUsDates ? month : day;
        order[2] = FUsDates ? day : month;
    } else if (FUsDates) {
        order[0] = month;
        order[1] = day;
    }
    const auto [first, second] = TwoPositions(Text(), QChar(fs.DateSeparator));
    const int caret = SelStart();
    // Also the choice when the text has no separators. In "12/31/2024" they stand at 2 and 5, so
    // caret positions 0 to 2 step the first part, 3 to 5 the second and 6 onwards the third.
    TPart part = order[2];
    if (first >= 0 && caret <= first)
        part = order[0];
    else if (second >= 0 && caret <= second)
        part = order[1];
    const rtl::TDateTime v = DateValue();
    switch (part) {
        case day: SetDateValue(v + sign); break;
        case month: SetDateValue(IncMonth(v, sign)); break;
        case year: SetDateValue(IncYear(v, sign)); break;
    }
}

// The hours before the first time separator, the seconds after the second (with ShowSeconds),
// else the minutes. Each amount is a time of day; the value stays within one day.
void TZazIdedEdit::StepTime(int sign) {
    const rtl::FormatSettings& fs = AppFormatSettings();
    const auto [first, second] = TwoPositions(Text(), QChar(fs.TimeSeparator));
    const int caret = SelStart();
    rtl::TDateTime amount = 0;
    // The double remainder folds any increment into 0 to 23. An increment of -1 becomes 23 hours,
    // which after the wrap at midnight equals one hour back; 24 becomes 0 and moves nothing.
    if (first >= 0 && caret <= first)
        amount = rtl::EncodeTime(((IncrementHours % 24) + 24) % 24, 0, 0, 0);
    else if (ShowSeconds && second >= 0 && caret > second)
        amount = rtl::EncodeTime(0, 0, ((IncrementSeconds % 60) + 60) % 60, 0);
    else
        amount = rtl::EncodeTime(0, ((IncrementMinutes % 60) + 60) % 60, 0, 0);
    if (sign > 0) {
        // The sum may pass midnight; SetTimeValue shows just its fraction.
        SetTimeValue(TimeValue() + amount);
    } else {
        // A whole day is added first so the result cannot go below zero. 0:30 less one hour gives
        // about 0.9792, which is 23:30; 2:00 less one hour gives about 1.0417, and the extra day
        // is taken off again. A result of exactly 1 stays, and its time of day is midnight.
        rtl::TDateTime v = TimeValue() + 1 - amount;
        if (v > 1) v -= 1;
        SetTimeValue(v);
    }
}

void TZazIdedEdit::UpClick(TControl*) {
    IncValue(false);
}

void TZazIdedEdit::DownClick(TControl*) {
    DecValue(false);
}

// ---- keys -----------------------------------------------------------------------------------------

bool TZazIdedEdit::IsValidChar(char16_t& key) {
    const rtl::FormatSettings& fs = AppFormatSettings();
    const char16_t dec = fs.DecimalSeparator, thousand = fs.ThousandSeparator;
    const char16_t timeSep = fs.TimeSeparator, dateSep = fs.DateSeparator;
    // Backspace changes the text, so it follows EditorEnabled and skips all the tests below.
    if (key == 8) return EditorEnabled;
    const bool number = IsNumberChar(QChar(key));
    // This is the widest set that can pass; the tests that follow can only narrow it. Enter is
    // left out of the control characters.
    bool ok = key == dec || (thousand != 0 && key == thousand) || key == timeSep || key == dateSep ||
              number || key == u'-' || (key < 32 && key != 13);
    const bool numberKind = FSpinType == sptNormal || FSpinType == sptFloat;
    if (key == timeSep && FSpinType != sptTime) {
        // Outside the time kind the time separator passes only in a number edit, and only if the
        // same character has a numeric role there as well.
        const bool shared = timeSep == dec || timeSep == thousand || timeSep == u'-' || timeSep == u'+';
        ok = ok && shared && numberKind;
    }
    if (key == dateSep && FSpinType != sptDate) {
        // Same rule for the date separator. Where it is "-", an integer edit still has to accept
        // it as the minus sign.
        const bool shared = dateSep == dec || dateSep == thousand || dateSep == u'-' || dateSep == u'+';
        ok = ok && shared && numberKind;
    }
    const QString text = Text();
    if (key == u'-') {
        // A minus may stand only at the start, and a second one only if the selection replaces the
        // first. In "-5" with the caret at 0 and nothing selected it is refused; with the whole
        // text selected it is accepted.
        const int minus = static_cast<int>(text.indexOf(QLatin1Char('-')));
        if (minus < 0)
            ok = ok && SelStart() == 0;
        else
            ok = ok && SelStart() == 0 && minus >= SelStart() && minus < SelStart() + SelLength();
    }
    if (FSpinType == sptNormal) ok = ok && (number || key == u'-');
    if (FSpinType == sptFloat && key != 27 && key != 13 && key != 8) {
        // Thousand separators cannot be typed into a float, unless the same character is also the
        // decimal separator.
        if (thousand != 0 && key == thousand && thousand != dec) ok = false;
        const int decPos = static_cast<int>(text.indexOf(QChar(dec)));
        // A second decimal separator is accepted only when the selection covers the existing one.
        if (key == dec && decPos >= 0) ok = ok && decPos >= SelStart() && decPos < SelStart() + SelLength();
        // Limits the digits after the separator when nothing is selected. With precision 2, "1.2"
        // has length 3, below the limit of 4, and takes one more digit; "1.25" takes none. Digits
        // before the separator are not limited.
        if (FPrecision > 0 && decPos >= 0 && SelStart() >= decPos + 1 && SelLength() == 0 && ok)
            ok = text.length() < decPos + 1 + FPrecision;
    }
    // Two separators are enough for hours, minutes and seconds.
    if (FSpinType == sptTime && key == timeSep && text.count(QChar(timeSep)) >= 2) ok = false;
    if (!EditorEnabled && ok && key >= 32) ok = false;
    return ok;
}

void TZazIdedEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_KEYDOWN:
            switch (m.WParam) {
                // The stepping keys end here and do not reach the base class. The edit control
                // would otherwise move the caret on the up and down keys, and with it the date or
                // time part being stepped.
                case VK_PRIOR:
                    IncValue(true);
                    m.Result = 0;
                    return;
                case VK_NEXT:
                    DecValue(true);
                    m.Result = 0;
                    return;
                case VK_UP:
                    IncValue(false);
                    m.Result = 0;
                    return;
                case VK_DOWN:
                    DecValue(false);
                    m.Result = 0;
                    return;
                default: break;
            }
            break;
        case WM_CHAR:
            // The numeric keypad's decimal key (bit 22 of the key data) types the locale's separator.
            if (ExcelStyleDecimalSeparator && m.WParam == u'.' && (m.LParam & (LPARAM{1} << 22)))
                m.WParam = AppFormatSettings().DecimalSeparator;
            break;
        case WM_PASTE:
        case WM_CUT:
            // The message is dropped before the base class can change the text.
            if (!EditorEnabled || ReadOnly()) return;
            break;
        default: break;
    }
    TCustomMaskEdit::WndProc(m);
}

void TZazIdedEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (key == VK_RETURN && ReturnIsTab) {
        key = VK_TAB;
        // The kernel moves the focus on a Tab at its dialog-key stage.
        PostMessage(this, CN_KEYDOWN, VK_TAB, 0);
    }
    // Delete arrives as a key and not as a character, so IsValidChar cannot stop it; it is
    // cancelled here before the base class runs.
    if (key == VK_DELETE && !EditorEnabled) key = 0;
    TCustomMaskEdit::KeyDown(key, shift);
}

void TZazIdedEdit::KeyPress(char16_t& key) {
    // A refused character is set to 0, which both cancels it for the caller and skips the base
    // class below.
    if (key != 0 && !IsValidChar(key)) {
        key = 0;
        MessageBeep(0);
    }
    if (key != 0) TCustomMaskEdit::KeyPress(key);
}

void TZazIdedEdit::CMEnter(TMessage& m) {
    TCustomMaskEdit::CMEnter(m);
    // When a left click brings the focus to an editable text, the click is left to place the
    // caret; entering in other ways selects everything. A negative key state means the button is
    // down.
    if (AutoSelect() && !(GetKeyState(VK_LBUTTON) < 0 && EditorEnabled)) SelectAll();
}

// Typing may leave the value outside its limits; leaving the edit writes it back clamped.
void TZazIdedEdit::CMExit(TMessage& m) {
    TCustomMaskEdit::CMExit(m);
    switch (FSpinType) {
        case sptNormal:
            // The text is rewritten only if clamping would change the value, so text already
            // within the limits keeps the form in which it was typed. SetValue does the clamping
            // itself.
            if (CheckValue(Value()) != Value()) SetValue(Value());
            break;
        case sptFloat:
            if (CheckFloatValue(FloatValue()) != FloatValue()) SetFloatValue(FloatValue());
            break;
        case sptDate:
            if (CheckDateValue(DateValue()) != DateValue()) SetDateValue(DateValue());
            break;
        case sptTime:
            // Times are checked against the date limits, just as SetTimeValue does.
            if (CheckDateValue(TimeValue()) != TimeValue()) SetTimeValue(TimeValue());
            break;
    }
}

}  // namespace grid::zazided
