#include "platform/ui/date_time_picker.h"

#include "platform/ui/application.h"
#include "platform/ui/edit.h"

#include <cmath>

namespace ui {

TDateTimePicker::TDateTimePicker(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    SetControlStyle(ControlStyle() | csOpaque);
    SetBorderWidth(2);
    SetColor(clWindow);
    SetBounds(0, 0, 186, 21);
    Parse();
}

void TDateTimePicker::SetFormat(const QString& v) {
    if (v == FFormat) return;
    FFormat = v;
    Parse();
    FSelected = std::clamp(FSelected, 0, std::max(0, FieldCount() - 1));
    FTypedCount = 0;
    Invalidate();
}

void TDateTimePicker::Parse() {
    const QString f = FFormat.isEmpty() ? QStringLiteral("HH:mm:ss") : FFormat;
    FTokens.clear();
    auto text = [&](const QString& s) {
        if (!FTokens.empty() && FTokens.back().Field == 0)
            FTokens.back().Text += s;
        else
            FTokens.push_back({0, 0, s});
    };
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        if (c == QLatin1Char('\'')) {
            const int end = f.indexOf(QLatin1Char('\''), i + 1);
            text(f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1));
            i = end < 0 ? static_cast<int>(f.size()) : end + 1;
            continue;
        }
        if (c == QLatin1Char('H') || c == QLatin1Char('m') || c == QLatin1Char('s')) {
            int n = 1;
            while (i + n < f.size() && f[i + n] == c) ++n;
            FTokens.push_back({c.unicode(), std::min(n, 2), QString()});
            i += n;
            continue;
        }
        text(QString(c));
        ++i;
    }
}

int TDateTimePicker::FieldCount() const {
    int n = 0;
    for (const TToken& t : FTokens) n += t.Field != 0;
    return n;
}

int TDateTimePicker::TokenOfField(int index) const {
    int n = 0;
    for (int i = 0; i < static_cast<int>(FTokens.size()); ++i) {
        if (FTokens[static_cast<std::size_t>(i)].Field == 0) continue;
        if (n++ == index) return i;
    }
    return -1;
}

int& TDateTimePicker::ValueOf(char16_t field) {
    return field == u'H' ? FHour : field == u'm' ? FMinute : FSecond;
}

int TDateTimePicker::MaxOf(char16_t field) const {
    return field == u'H' ? 23 : 59;
}

QString TDateTimePicker::TokenText(const TToken& t) const {
    if (t.Field == 0) return t.Text;
    const int v = t.Field == u'H' ? FHour : t.Field == u'm' ? FMinute : FSecond;
    return QString::number(v).rightJustified(t.Width, QLatin1Char('0'));
}

QString TDateTimePicker::DisplayText() const {
    QString s;
    for (const TToken& t : FTokens) s += TokenText(t);
    return s;
}

rtl::TDateTime TDateTimePicker::Time() const {
    return rtl::EncodeTime(FHour, FMinute, FSecond, 0);
}

void TDateTimePicker::SetTime(rtl::TDateTime v) {
    const rtl::TimeParts p = rtl::DecodeTime(v);
    // 24:00:00 (a whole day rounded up) is midnight.
    FHour = p.hour % 24;
    FMinute = p.minute;
    FSecond = p.second;
    FTypedCount = 0;
    Invalidate();
}

void TDateTimePicker::SetSelectedField(int index) {
    index = std::clamp(index, 0, std::max(0, FieldCount() - 1));
    FTypedCount = 0;
    if (index == FSelected) return;
    FSelected = index;
    Invalidate();
}

int TDateTimePicker::TextLeft() const {
    return ClientRect().Left + 2;
}

TRect TDateTimePicker::FieldRect(int index) const {
    const int ti = TokenOfField(index);
    if (ti < 0) return {};
    FMeasure.Font.Assign(Font());
    int x = TextLeft();
    for (int i = 0; i < ti; ++i) x += FMeasure.TextWidth(TokenText(FTokens[static_cast<std::size_t>(i)]));
    const int w = FMeasure.TextWidth(TokenText(FTokens[static_cast<std::size_t>(ti)]));
    const int h = FMeasure.TextMetrics().Height;
    const int top = std::max(0, (ClientHeight() - h) / 2);
    return {x, top, x + w, top + h};
}

TRect TDateTimePicker::SpinRect() const {
    const TRect c = ClientRect();
    return {c.Right - EditScrollBarSize, c.Top, c.Right, c.Bottom};
}

void TDateTimePicker::SetFieldValue(char16_t field, int value) {
    int& v = ValueOf(field);
    Invalidate();
    if (v == value) return;
    v = value;
    NMHDR hdr{HandleOf(this), static_cast<std::uintptr_t>(ControlId()), DTN_DATETIMECHANGE};
    if (Parent())
        Parent()->Perform(WM_NOTIFY, static_cast<WPARAM>(ControlId()), reinterpret_cast<LPARAM>(&hdr));
    else
        Perform(CN_NOTIFY, static_cast<WPARAM>(ControlId()), reinterpret_cast<LPARAM>(&hdr));
}

void TDateTimePicker::Step(int delta) {
    const int ti = TokenOfField(FSelected);
    if (ti < 0) return;
    FTypedCount = 0;
    const char16_t f = FTokens[static_cast<std::size_t>(ti)].Field;
    const int span = MaxOf(f) + 1;
    SetFieldValue(f, ((ValueOf(f) + delta) % span + span) % span);
}

// Digits build the field's number: a second digit joins the first while the number stays in
// range; otherwise (and after two digits) a digit starts over.
void TDateTimePicker::TypeDigit(int digit) {
    const int ti = TokenOfField(FSelected);
    if (ti < 0) return;
    const char16_t f = FTokens[static_cast<std::size_t>(ti)].Field;
    int v = digit;
    if (FTypedCount == 1 && FTyped * 10 + digit <= MaxOf(f)) {
        v = FTyped * 10 + digit;
        FTypedCount = 2;
    } else {
        FTypedCount = 1;
    }
    FTyped = v;
    SetFieldValue(f, v);
}

void TDateTimePicker::Change() {
    if (OnChange) OnChange(this);
}

void TDateTimePicker::WndProc(TMessage& m) {
    if (m.Msg == CN_NOTIFY && m.LParam &&
        reinterpret_cast<const NMHDR*>(m.LParam)->code == DTN_DATETIMECHANGE) {
        Change();
        return;
    }
    TCustomControl::WndProc(m);
}

void TDateTimePicker::WMLButtonDown(TMessage& m) {
    DefaultHandler(m);
    TCustomControl::WMLButtonDown(m);
}

void TDateTimePicker::WMLButtonDblClk(TMessage& m) {
    DefaultHandler(m);
    TCustomControl::WMLButtonDblClk(m);
}

void TDateTimePicker::DefaultHandler(TMessage& m) {
    switch (m.Msg) {
        case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
        case WM_KEYDOWN:
            switch (m.WParam) {
                case VK_LEFT: SetSelectedField(FSelected - 1); return;
                case VK_RIGHT: SetSelectedField(FSelected + 1); return;
                case VK_HOME: SetSelectedField(0); return;
                case VK_END: SetSelectedField(FieldCount() - 1); return;
                case VK_UP: Step(1); return;
                case VK_DOWN: Step(-1); return;
                default: return;
            }
        case WM_CHAR:
            if (m.WParam >= '0' && m.WParam <= '9') TypeDigit(static_cast<int>(m.WParam - '0'));
            return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (!Focused() && CanFocus()) ui::SetFocus(this);
            const TPoint p{XFromLParam(m.LParam), YFromLParam(m.LParam)};
            const TRect spin = SpinRect();
            if (spin.Contains(p)) {
                Step(p.Y < spin.Top + spin.Height() / 2 ? 1 : -1);
                return;
            }
            // The field under the point, or the nearest one to its left.
            int chosen = 0;
            for (int i = 0; i < FieldCount(); ++i)
                if (p.X >= FieldRect(i).Left) chosen = i;
            SetSelectedField(chosen);
            return;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            FTypedCount = 0;
            Invalidate();
            break;
        default: break;
    }
    TCustomControl::DefaultHandler(m);
}

void TDateTimePicker::Paint() {
    TCanvas& c = Canvas();
    c.Brush.SetStyle(bsSolid);
    c.Brush.SetColor(Color());
    c.FillRect(ClientRect());
    c.Font.Assign(Font());
    if (!IsEnabledChain()) c.Font.SetColor(clGrayText);
    const int selectedToken = TokenOfField(FSelected);
    int x = TextLeft();
    const int top = FieldRect(0).Top;
    for (int i = 0; i < static_cast<int>(FTokens.size()); ++i) {
        const QString s = TokenText(FTokens[static_cast<std::size_t>(i)]);
        if (i == selectedToken && Focused()) {
            c.Brush.SetStyle(bsSolid);
            c.Brush.SetColor(clHighlight);
            const TColor saved = c.Font.Color();
            c.Font.SetColor(clHighlightText);
            c.TextOut(x, top, s);
            c.Font.SetColor(saved);
        } else {
            c.Brush.SetStyle(bsClear);
            c.TextOut(x, top, s);
        }
        x += c.TextWidth(s);
    }
    const TRect spin = SpinRect();
    const int half = spin.Top + spin.Height() / 2;
    c.DrawFrameControl({spin.Left, spin.Top, spin.Right, half}, DFC_SCROLL, DFCS_SCROLLUP);
    c.DrawFrameControl({spin.Left, half, spin.Right, spin.Bottom}, DFC_SCROLL, DFCS_SCROLLDOWN);
}

}  // namespace ui
