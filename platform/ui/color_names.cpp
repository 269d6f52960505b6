/*
 * Translates colours to text and back through one table of names, scanned from the top in both
 * directions. A value or a name that the table lacks falls back to a number, and what
 * ColorToString writes StringToColor reads back to the same 32 bits.
 */
#include "platform/ui/color_names.h"

#include <cstdint>

#include "platform/rtl/conversions.h"
#include "platform/rtl/exceptions.h"

namespace ui {
namespace {

// Plain colour values hold red in the lowest byte and blue in the third: 0x0000FF is clRed and
// 0xFF0000 is clBlue. The scan stops at the first match, so the order of entries matters when two
// names share a value.
struct TColorName {
    TColor Value;
    const char* Name;
};
// In the framework's order: a value with two names is written with the first.
constexpr TColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {clWhite, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {SysColor(COLOR_ACTIVEBORDER), "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {SysColor(COLOR_APPWORKSPACE), "clAppWorkSpace"},
    {SysColor(COLOR_BACKGROUND), "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {SysColor(COLOR_GRADIENTACTIVECAPTION), "clGradientActiveCaption"},
    {SysColor(COLOR_GRADIENTINACTIVECAPTION), "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {SysColor(COLOR_INACTIVEBORDER), "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {SysColor(COLOR_INACTIVECAPTIONTEXT), "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

}  // namespace

QString ColorToString(TColor color) {
    for (const TColorName& n : kColorNames)
        if (n.Value == color) return QString::fromLatin1(n.Name);
    // The cast to unsigned keeps a value with the top bit set from being written with a minus
    // sign. 0xEACAB6 is padded to eight digits and gives "$00EACAB6".
    return QStringLiteral("$%1").arg(static_cast<quint32>(color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString& text) {
    for (const TColorName& n : kColorNames)
        if (text.compare(QLatin1String(n.Name), Qt::CaseInsensitive) == 0) return n.Value;
    // Hexadecimal values with the top bit set (system colours) are read as their 32 bits.
    const std::string s = text.toStdString();
    std::int64_t v = 0;
    // The range covers both signed and unsigned 32-bit spellings, so it reaches from INT32_MIN up
    // to UINT32_MAX; anything wider is refused rather than cut.
    if (!rtl::TryStrToInt64(s, v) || v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX))
        throw rtl::EConvertError("'" + s + "' is not a valid integer value");
    // Going through uint32 gives both spellings the same bits: "$FF00000F" and "-16777201" are one
    // colour.
    return static_cast<TColor>(static_cast<std::uint32_t>(v));
}

}  // namespace ui
