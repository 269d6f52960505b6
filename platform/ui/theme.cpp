#include "platform/ui/theme.h"

#include <QApplication>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <array>

#include "platform/ui/painter_bridge.h"
#include "platform/ui/platform_facts.h"

namespace ui {

enum class TThemeClass { Button, ComboBox, Spin, Header, Progress, TrackBar };

struct TThemeData {
    const char* Name;
    TThemeClass Class;
};

namespace {

// One record per class: a handle is the address of its class's record, so opening twice gives
// the same handle and nothing is ever freed twice or leaked.
const std::array<TThemeData, 6> kClasses{{
    {"button", TThemeClass::Button},
    {"combobox", TThemeClass::ComboBox},
    {"spin", TThemeClass::Spin},
    {"header", TThemeClass::Header},
    {"progress", TThemeClass::Progress},
    {"trackbar", TThemeClass::TrackBar},
}};

bool KnownHandle(HTHEME theme) {
    for (const TThemeData& d : kClasses)
        if (&d == theme) return true;
    return false;
}

// The one style every themed part is drawn with, created on first use and owned by the
// application object (so it never outlives the Qt it belongs to).
QStyle& FusionStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
        style->setParent(QCoreApplication::instance());
    }
    return *style;
}

// The state flags of a part: normal, hot, pressed or disabled (the order every class numbers
// its states in), on the style's own palette so the look never depends on the application's.
void Prepare(QStyleOption& o, QStyle& style, const QRect& r, int look) {
    o.rect = r;
    o.direction = Qt::LeftToRight;
    o.palette = style.standardPalette();
    o.state = QStyle::State_None;
    switch (look) {
        case 1: o.state |= QStyle::State_Enabled | QStyle::State_MouseOver; break;
        case 2: o.state |= QStyle::State_Enabled | QStyle::State_Sunken; break;
        case 3: o.palette.setCurrentColorGroup(QPalette::Disabled); break;
        default: o.state |= QStyle::State_Enabled; break;
    }
    if (!(o.state & QStyle::State_Sunken)) o.state |= QStyle::State_Raised;
}

// A button panel with an arrow on it (combo drop button, spin buttons).
void DrawArrowButton(QPainter& p, QStyle& style, const QRect& r, int look, QStyle::PrimitiveElement arrow) {
    QStyleOptionButton panel;
    Prepare(panel, style, r, look);
    style.drawPrimitive(QStyle::PE_PanelButtonCommand, &panel, &p, nullptr);
    QStyleOption o;
    Prepare(o, style, r.adjusted(2, 2, -2, -2), look);
    style.drawPrimitive(arrow, &o, &p, nullptr);
}

bool DrawButtonPart(QPainter& p, QStyle& style, const QRect& r, int part, int state) {
    switch (part) {
        case BP_PUSHBUTTON: {
            if (state < PBS_NORMAL || state > PBS_DEFAULTED) return false;
            QStyleOptionButton o;
            Prepare(o, style, r, state == PBS_DEFAULTED ? 0 : state - 1);
            if (state == PBS_DEFAULTED) o.features |= QStyleOptionButton::DefaultButton;
            style.drawControl(QStyle::CE_PushButtonBevel, &o, &p, nullptr);
            return true;
        }
        case BP_RADIOBUTTON:
        case BP_CHECKBOX: {
            const int groups = part == BP_CHECKBOX ? 3 : 2;
            if (state < 1 || state > 4 * groups) return false;
            const int group = (state - 1) / 4;  // unchecked, checked, mixed
            QStyleOptionButton o;
            Prepare(o, style, r, (state - 1) % 4);
            o.state |= group == 0   ? QStyle::State_Off
                       : group == 1 ? QStyle::State_On
                                    : QStyle::State_NoChange;
            style.drawPrimitive(
                part == BP_CHECKBOX ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, &o, &p,
                nullptr);
            return true;
        }
        default: return false;
    }
}

// The channel fills its rectangle as the slider's groove; a thumb is the slider's handle with the
// rectangle as its whole extent.
bool DrawTrackBarPart(QPainter& p, QStyle& style, const QRect& r, int part, int state) {
    const bool track = part == TKP_TRACK || part == TKP_TRACKVERT;
    if (track ? state != TRS_NORMAL
              : part < TKP_THUMB || part > TKP_THUMBRIGHT || state < TUS_NORMAL || state > TUS_DISABLED)
        return false;
    const bool vertical = part == TKP_TRACKVERT || part >= TKP_THUMBVERT;
    QStyleOptionSlider o;
    const int look = state == TUS_HOT ? 1 : state == TUS_PRESSED ? 2 : state == TUS_DISABLED ? 3 : 0;
    Prepare(o, style, r, track ? 0 : look);
    if (state == TUS_FOCUSED) o.state |= QStyle::State_HasFocus;
    o.orientation = vertical ? Qt::Vertical : Qt::Horizontal;
    if (!vertical) o.state |= QStyle::State_Horizontal;
    o.minimum = o.maximum = o.sliderPosition = o.sliderValue = 0;
    o.tickPosition = QSlider::NoTicks;
    if (track) {
        // A channel shows no value: the style's filled part stays in the channel's colour.
        o.palette.setBrush(QPalette::Highlight, o.palette.button());
        o.subControls = QStyle::SC_SliderGroove;
        style.drawComplexControl(QStyle::CC_Slider, &o, &p, nullptr);
        return true;
    }
    // The handle is laid out across the whole rectangle: the style's own length and thickness
    // follow it, so the thumb is as large as the control asks.
    o.subControls = QStyle::SC_SliderHandle;
    o.activeSubControls =
        state == TUS_PRESSED || state == TUS_HOT ? QStyle::SC_SliderHandle : QStyle::SC_None;
    const QRect handle = style.subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, nullptr);
    p.save();
    if (handle.isValid() && handle.size() != r.size()) {
        p.translate(r.topLeft());
        p.scale(static_cast<double>(r.width()) / handle.width(),
                static_cast<double>(r.height()) / handle.height());
        p.translate(-handle.topLeft());
    }
    // The style draws its handle alike in every state: a disabled thumb is faded, a hot one lit
    // and a pressed one shaded over the style's drawing.
    if (state == TUS_DISABLED) p.setOpacity(0.5);
    style.drawComplexControl(QStyle::CC_Slider, &o, &p, nullptr);
    const QRect face = handle.isValid() ? handle.adjusted(2, 2, -2, -2) : r;
    if (state == TUS_HOT) p.fillRect(face, QColor(255, 255, 255, 110));
    if (state == TUS_PRESSED) p.fillRect(face, QColor(0, 0, 0, 40));
    p.restore();
    return true;
}

bool DrawPart(QPainter& p, TThemeClass cls, const QRect& r, int part, int state) {
    QStyle& style = FusionStyle();
    switch (cls) {
        case TThemeClass::Button: return DrawButtonPart(p, style, r, part, state);
        case TThemeClass::ComboBox:
            if (part != CP_DROPDOWNBUTTON || state < CBXS_NORMAL || state > CBXS_DISABLED) return false;
            DrawArrowButton(p, style, r, state - 1, QStyle::PE_IndicatorArrowDown);
            return true;
        case TThemeClass::Spin: {
            static constexpr std::array<QStyle::PrimitiveElement, 4> arrows{
                QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown, QStyle::PE_IndicatorArrowRight,
                QStyle::PE_IndicatorArrowLeft};
            if (part < SPNP_UP || part > SPNP_DOWNHORZ || state < UPS_NORMAL || state > UPS_DISABLED)
                return false;
            DrawArrowButton(p, style, r, state - 1, arrows[static_cast<std::size_t>(part - 1)]);
            return true;
        }
        case TThemeClass::Header: {
            if (part < HP_HEADERITEM || part > HP_HEADERITEMRIGHT || state < HIS_NORMAL ||
                state > HIS_PRESSED)
                return false;
            QStyleOptionHeader o;
            Prepare(o, style, r, state - 1);
            o.orientation = Qt::Horizontal;
            o.position = part == HP_HEADERITEMLEFT    ? QStyleOptionHeader::Beginning
                         : part == HP_HEADERITEMRIGHT ? QStyleOptionHeader::End
                                                      : QStyleOptionHeader::Middle;
            style.drawControl(QStyle::CE_HeaderSection, &o, &p, nullptr);
            return true;
        }
        case TThemeClass::Progress: {
            if (part < PP_BAR || part > PP_CHUNKVERT) return false;
            // A bar has one look; the state is not read.
            QStyleOptionProgressBar o;
            Prepare(o, style, r, 0);
            if (part == PP_BAR || part == PP_CHUNK) o.state |= QStyle::State_Horizontal;
            o.minimum = 0;
            o.maximum = 1;
            const bool chunk = part == PP_CHUNK || part == PP_CHUNKVERT;
            o.progress = chunk ? 1 : 0;
            style.drawControl(chunk ? QStyle::CE_ProgressBarContents : QStyle::CE_ProgressBarGroove, &o, &p,
                              nullptr);
            return true;
        }
        case TThemeClass::TrackBar: return DrawTrackBarPart(p, style, r, part, state);
    }
    return false;
}

}  // namespace

bool IsThemeActive() {
    const TPlatformFacts& f = PlatformFacts();
    return f.ThemesActive && f.VisualStylesLibraryPresent;
}

HTHEME OpenThemeData(const TWinControl* /*window*/, const QString& classList) {
    if (!IsThemeActive()) return nullptr;
    for (const QString& name : classList.split(u';')) {
        const QString wanted = name.trimmed();
        for (const TThemeData& d : kClasses)
            if (wanted.compare(QLatin1String(d.Name), Qt::CaseInsensitive) == 0) return &d;
    }
    return nullptr;
}

bool DrawThemeBackground(HTHEME theme, TCanvas& canvas, int part, int state, const TRect& r,
                         const TRect* clip) {
    if (!KnownHandle(theme) || r.IsEmpty()) return false;
    bool drawn = false;
    {
        TPainterBridge bridge(canvas);
        QPainter& p = bridge.Painter();
        // A part never spills outside its rectangle, whatever the style draws.
        p.setClipRect(r.ToQRect(), Qt::IntersectClip);
        if (clip) p.setClipRect(clip->ToQRect(), Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, false);
        drawn = DrawPart(p, theme->Class, r.ToQRect(), part, state);
    }
    if (drawn)
        canvas.Log(QStringLiteral("DrawThemeBackground %1 %2 %3 %4,%5,%6,%7")
                       .arg(QLatin1String(theme->Name))
                       .arg(part)
                       .arg(state)
                       .arg(r.Left)
                       .arg(r.Top)
                       .arg(r.Right)
                       .arg(r.Bottom));
    return drawn;
}

bool CloseThemeData(HTHEME theme) {
    return KnownHandle(theme);
}

QString GetCurrentThemeName() {
    return IsThemeActive() ? PlatformFacts().ColorSchemeName : QString();
}

}  // namespace ui
