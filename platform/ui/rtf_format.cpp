// The mapping between RTF's formatting values and Qt's text formats, shared by the reader, the
// writer and the rich edit's character-format messages.
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>

#include "platform/ui/rtf.h"

namespace ui {

namespace {
// Exact source values are kept as user properties beside Qt's own, because pixels and percentages
// are rounded and could not be turned back into half points and twips.
enum : int {
    PropName = QTextFormat::UserProperty + 1,
    PropHalfPoints,
    PropOffset,
    PropScript,
    PropLeft,
    PropRight,
    PropFirst,
};

TColor FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}
}  // namespace

QTextCharFormat TRichCharFormat::ToQt() const {
    QTextCharFormat f;
    // Half points to pixels at 96 DPI: 24 half points are 12 points, and 24 * 96 / 144 gives 16
    // pixels. The floor of 1 also keeps the division by px below from meeting zero.
    const int px = std::max(1, static_cast<int>(std::lround(HalfPoints * 96.0 / 144.0)));
    f.setFontFamilies({SubstituteFontFamily(Name)});
    // Raised and lowered text is drawn at two thirds of the size (16 becomes 10), while px keeps
    // the full size for the shift.
    f.setProperty(QTextFormat::FontPixelSize, Script == skNormal ? px : std::max(1, px * 2 / 3));
    f.setFontWeight(Style & fsBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(Style & fsItalic);
    f.setFontUnderline(Style & fsUnderline);
    f.setFontStrikeOut(Style & fsStrikeOut);
    f.setFontKerning(false);
    f.setFontHintingPreference(QFont::PreferFullHinting);
    if (Color != clNone) f.setForeground(ToQColor(Color));
    if (BackColor != clNone) f.setBackground(ToQColor(BackColor));
    // The offset moves the baseline by its height in pixels; Qt takes it as a share of the
    // font's height.
    double shift = OffsetTwips / 15.0;
    if (Script == skSuperscript) shift += px / 3.0;
    if (Script == skSubscript) shift -= px / 6.0;
    // With px at 16, an offset of 60 twips is 4 pixels, so 25 percent; superscript alone gives
    // about 33 percent.
    if (shift != 0) f.setBaselineOffset(shift * 100.0 / px);
    f.setProperty(PropName, Name);
    f.setProperty(PropHalfPoints, HalfPoints);
    f.setProperty(PropOffset, OffsetTwips);
    f.setProperty(PropScript, static_cast<int>(Script));
    return f;
}

// Only properties present in f replace those of base, so text that never went through ToQt still
// gets a complete format.
TRichCharFormat TRichCharFormat::FromQt(const QTextCharFormat& f, const TRichCharFormat& base) {
    TRichCharFormat r = base;
    if (f.hasProperty(PropName)) r.Name = f.stringProperty(PropName);
    if (f.hasProperty(PropHalfPoints)) r.HalfPoints = f.intProperty(PropHalfPoints);
    if (f.hasProperty(PropOffset)) r.OffsetTwips = f.intProperty(PropOffset);
    if (f.hasProperty(PropScript)) r.Script = static_cast<TScriptKind>(f.intProperty(PropScript));
    // Style bits are replaced one by one, so an attribute f does not mention keeps its bit from
    // base. Weights below QFont::Bold, such as DemiBold, count as not bold.
    if (f.hasProperty(QTextFormat::FontWeight))
        r.Style =
            static_cast<TFontStyles>((r.Style & ~fsBold) | (f.fontWeight() >= QFont::Bold ? fsBold : 0));
    if (f.hasProperty(QTextFormat::FontItalic))
        r.Style = static_cast<TFontStyles>((r.Style & ~fsItalic) | (f.fontItalic() ? fsItalic : 0));
    if (f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline))
        r.Style = static_cast<TFontStyles>((r.Style & ~fsUnderline) | (f.fontUnderline() ? fsUnderline : 0));
    if (f.hasProperty(QTextFormat::FontStrikeOut))
        r.Style = static_cast<TFontStyles>((r.Style & ~fsStrikeOut) | (f.fontStrikeOut() ? fsStrikeOut : 0));
    if (f.hasProperty(QTextFormat::ForegroundBrush)) r.Color = FromQColor(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush)) r.BackColor = FromQColor(f.background().color());
    return r;
}

// 15 twips make one pixel at 96 DPI, so an indent of 720 becomes 48. Other settings already in f
// stay as they are.
void TRichParaFormat::ApplyTo(QTextBlockFormat& f) const {
    f.setAlignment(Align);
    f.setLeftMargin(LeftTwips / 15.0);
    f.setRightMargin(RightTwips / 15.0);
    f.setTextIndent(FirstTwips / 15.0);
    f.setProperty(PropLeft, LeftTwips);
    f.setProperty(PropRight, RightTwips);
    f.setProperty(PropFirst, FirstTwips);
}

TRichParaFormat TRichParaFormat::FromQt(const QTextBlockFormat& f) {
    TRichParaFormat r;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    r.Align = a & Qt::AlignHCenter   ? Qt::AlignHCenter
              : a & Qt::AlignRight   ? Qt::AlignRight
              : a & Qt::AlignJustify ? Qt::AlignJustify
                                     : Qt::AlignLeft;
    // Indents come from the twip properties, not from Qt's margins; a block without them reads as
    // 0.
    r.LeftTwips = f.intProperty(PropLeft);
    r.RightTwips = f.intProperty(PropRight);
    r.FirstTwips = f.intProperty(PropFirst);
    return r;
}

bool IsRtf(const QByteArray& data) {
    return data.startsWith("{\\rtf");
}

}  // namespace ui
