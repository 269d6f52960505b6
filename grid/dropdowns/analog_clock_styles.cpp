// The clock's ready-made looks: the twelve Style presets and the colours of the library-wide
// looks (SetComponentStyle).
#include "grid/dropdowns/time_picker_drop_down.h"

#include "platform/rtl/numeric.h"

#include <algorithm>

namespace grid {

using namespace ui;

namespace {

// In VCL notation 0xFF in the top byte marks a system colour index, so these three follow the
// user's colour scheme. Plain values are fixed and read blue, green, red from the high byte down:
// 0x0000FF is red.
constexpr TColor kWindowText = 0xFF000008;
constexpr TColor kBtnFace = 0xFF00000F;
constexpr TColor kBtnShadow = 0xFF000010;

// Changes selected parts of one of the two fonts. It edits a copy and hands it back whole through
// the setter; an empty optional or a null name leaves that part as it was.
void SetFont(TWatchAppearance& a, bool hour, std::optional<TColor> colour, std::optional<int> size,
             const char* name, std::optional<TFontStyles> style) {
    TFont f;
    f.Assign(hour ? a.HourFont() : a.AMPMFont());
    if (colour) f.SetColor(*colour);
    if (size) f.SetSize(*size);
    if (name) f.SetName(QString::fromLatin1(name));
    // A style of 0 is a present value and clears bold, while std::nullopt leaves the style
    // untouched.
    if (style) f.SetStyle(*style);
    if (hour)
        a.SetHourFont(f);
    else
        a.SetAMPMFont(f);
}

void HourFont(TWatchAppearance& a, std::optional<TColor> colour, std::optional<int> size, const char* name,
              std::optional<TFontStyles> style = std::nullopt) {
    SetFont(a, true, colour, size, name, style);
}

void AMPMFont(TWatchAppearance& a, std::optional<TColor> colour, std::optional<int> size, const char* name,
              std::optional<TFontStyles> style = std::nullopt) {
    SetFont(a, false, colour, size, name, style);
}

// The size-dependent values are byte properties: they stop at 255.
std::uint8_t Byte(long long v) {
    // The clamp has to come before the cast: a bare cast would wrap 300 to 44, whereas here it
    // becomes 255, and a negative value becomes 0.
    return static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255));
}

// Shared by wsFluorescent and wsFuchsia. It overwrites the centre point size, the hour font, the
// shape and the outer centre border, so a preset that wants other values for these must set them
// after the call.
void GroupM(TWatchAppearance& a, TColor c, TWatchShape sh) {
    a.SetCenterPointSize(20);
    HourFont(a, kWindowText, 8, "MS Sans Serif", 0);
    a.SetHourColor(c);
    a.SetHourMarkLength(10);
    a.SetHourPointer(c);
    a.SetHourPointerShadow(kBtnShadow);
    a.SetHourPointerSize(2);
    a.SetMinuteColor(c);
    a.SetMinutePointer(c);
    a.SetMinutePointerShadow(kBtnShadow);
    a.SetMinutePointerSize(2);
    a.SetShape(sh);
    a.SetCenterPointOuterBorderColor(0x000000);
    a.SetHourMarkWidth(2);
    a.SetHourMarkStyle(hmsQuartDblLine);
}

// Shared by wsSports and wsSmooth. The arguments are the hour hand, the shadow of both hands, the
// minute hand and the second hand, in that order. The centre point is left to the caller, and the
// font keeps its style because none is passed.
void GroupS(TWatchAppearance& a, TColor hh, TColor sw, TColor mh, TColor sc) {
    a.SetHourColor(0xABB0B1);
    HourFont(a, 0x797979, 9, "Times New Roman");
    a.SetHourPointer(hh);
    a.SetHourPointerShadow(sw);
    a.SetHourPointerSize(2);
    a.SetMinuteColor(0x808080);
    a.SetMinutePointer(mh);
    a.SetMinutePointerSize(2);
    a.SetMinutePointerShadow(sw);
    a.SetMinuteMarkLength(1);
    a.SetSecondPointer(sc);
    a.SetTickMarks(tmQuartHours);
}

void GroupH(TWatchAppearance& a, TColor c) {
    a.SetHourPointer(c);
    a.SetHourPointerShadow(kBtnShadow);
    a.SetHourPointerSize(5);
}

}  // namespace

// Applies a preset in stages: reset the appearance, let the matching case write its values, then
// pass on the visibility choices and repaint. Within a case later calls overwrite earlier ones,
// and some read back a colour set before, so the order of the lines matters.
void TZvWatch::SetStyle(TWatchStyle s) {
    // Choosing the current style again does nothing, so changes made to the appearance since then
    // survive, and sizes derived from the control's bounds are not worked out anew.
    if (s == FStyle) return;
    FStyle = s;
    TWatchAppearance& a = *FAppearance;
    // Each case sets just part of the look and relies on the reset for the rest. It has to run
    // before the switch, or it would undo the preset.
    a.Reset();
    // The dial has to fit the shorter side, so sizes that scale are based on it, as it is at the
    // moment of the call.
    const int side = std::min(Width(), Height());
    // Left empty, no visibility setter is called. wsTower, for one, decides about the numbers and
    // makes no choice for AM/PM.
    std::optional<bool> ampm, numbers;
    switch (s) {
        case wsClassic:
            AMPMFont(a, std::nullopt, std::nullopt, "MS Sans Serif", 0);
            HourFont(a, std::nullopt, 10, "Comic Sans MS", fsBold);
            a.SetHourMarkLength(8);
            GroupH(a, 0x000000);
            a.SetMinutePointerShadow(kBtnShadow);
            a.SetMinuteMarkLength(4);
            Animation = true;
            FAnimationFactor = 10;
            ampm = numbers = true;
            break;
        case wsTower:
            AMPMFont(a, std::nullopt, std::nullopt, "MS Sans Serif", 0);
            a.SetAMPMFrame(apRect);
            a.SetBorderWidth(1);
            a.SetBackgroundColor(0xB1F0FE);
            a.SetBackgroundColorTo(0x54C9E7);
            a.SetBackgroundGradient(wgDiagonalForward);
            a.SetCenterPointColor(0x002BD5);
            a.SetCenterPointSize(6);
            HourFont(a, kWindowText, std::nullopt, "Century", fsBold);
            GroupH(a, 0x000000);
            a.SetMinutePointerShadow(kBtnShadow);
            a.SetSecondPointer(0x002BD5);
            a.SetShape(wsRect);
            a.SetPointerStyle(psPointer);
            a.SetBackgroundColorTo(0x5BCCE8);
            // Reads back the 0xB1F0FE set above, so the AM/PM colour matches the first background
            // colour. Moved before SetBackgroundColor, it would pick up the reset colour instead.
            a.SetAMPMColor(a.BackgroundColor());
            a.SetTickMarks(tmHours);
            numbers = false;
            break;
        case wsFluorescent:
            AMPMFont(a, kWindowText, 10, "MS Sans Serif", 0);
            a.SetAMPMFrame(apRoundRect);
            a.SetBorderColor(0xFF3E3E);
            a.SetBackgroundColor(0x000000);
            a.SetBackgroundColorTo(0x000000);
            a.SetCenterPointColor(0xFF3E3E);
            a.SetCenterPointBorderColor(0x000000);
            a.SetCenterPointOuterBorderColor(0x000000);
            GroupM(a, 0xFF3E3E, wsRoundRect);
            a.SetTickMarks(tmHours);
            ampm = numbers = false;
            break;
        case wsEmerald:
            AMPMFont(a, 0xA00000, std::nullopt, "MS Sans Serif", 0);
            a.SetAMPMFrame(apRoundRect);
            a.SetBorderColor(0x3AE800);
            a.SetBackgroundColor(0x3AE800);
            a.SetBackgroundColorTo(0x000000);
            a.SetBackgroundGradient(wgDiagonalForward);
            a.SetCenterPointBorderColor(0x40FF00);
            a.SetCenterPointColor(0x38E100);
            a.SetCenterPointSize(16);
            HourFont(a, kWindowText, std::nullopt, "MS Sans Serif", 0);
            GroupH(a, 0x40FF00);
            a.SetMinutePointer(0x40FF00);
            a.SetMinutePointerShadow(kBtnShadow);
            a.SetShape(wsRect);
            a.SetPointerStyle(psPointer);
            a.SetAMPMColor(clNone);
            // Recolours the hour font and keeps the face and style given a few lines up. The
            // background colour has been set by now, so the text gets 0x3AE800, the same as the
            // hour colour below.
            HourFont(a, a.BackgroundColor(), std::nullopt, nullptr);
            a.SetCenterPointOuterBorderColor(0x000000);
            a.SetHourMarkStyle(hmsQuartDblLine);
            a.SetHourColor(a.BackgroundColor());
            a.SetSecondPointer(0x00FFFF);
            a.SetTickMarks(tmHours);
            ampm = numbers = false;
            break;
        case wsBlueStar:
            AMPMFont(a, 0xA00000, 10, "MS Sans Serif", 0);
            a.SetAMPMBorderColor(clNone);
            a.SetAMPMFrame(apRoundRect);
            a.SetBorderColor(0xFFD5D5);
            a.SetBackgroundColor(0xFFD5D5);
            a.SetBackgroundColorTo(0xA00000);
            a.SetBackgroundGradient(wgRadial);
            HourFont(a, kWindowText, 8, "MS Sans Serif", 0);
            GroupH(a, 0xA00000);
            a.SetMinutePointer(0xA00000);
            a.SetMinutePointerShadow(kBtnShadow);
            a.SetShape(wsRoundRect);
            a.SetPointerStyle(psPointer);
            a.SetAMPMColor(clNone);
            // Size 8 and the face from the earlier call stay; the colour becomes the background's
            // 0xFFD5D5.
            HourFont(a, a.BackgroundColor(), std::nullopt, nullptr);
            ampm = numbers = true;
            break;
        case wsFuchsia:
            AMPMFont(a, kWindowText, 10, "MS Sans Serif", 0);
            a.SetAMPMFrame(apRoundRect);
            a.SetBorderColor(0xFFD0FF);
            a.SetBackgroundColor(0x000000);
            a.SetBackgroundColorTo(0x000000);
            a.SetCenterPointBorderColor(0xDD68DD);
            // The group leaves the centre's border colour alone, so the 0xDD68DD set above
            // survives the call.
            GroupM(a, 0xFFD0FF, wsRect);
            a.SetSecondPointer(0xDD68DD);
            a.SetTickMarks(tmQuartHours);
            ampm = numbers = false;
            break;
        case wsBlack:
            AMPMFont(a, std::nullopt, std::nullopt, "MS Sans Serif", 0);
            a.SetBackgroundColor(0x202020);
            a.SetBackgroundColorTo(clNone);
            a.SetBorderColor(0x000000);
            a.SetCenterPointBorderColor(0xFFFFFF);
            a.SetCenterPointOuterBorderColor(0xFFFFFF);
            a.SetCenterPointColor(0xFFFFFF);
            a.SetHourColor(0x585858);
            HourFont(a, 0xFFFFFF, 11, "Century Gothic");
            GroupH(a, 0xFFFFFF);
            a.SetMinuteColor(0x585858);
            a.SetMinutePointer(0xFFFFFF);
            a.SetMinutePointerShadow(kBtnShadow);
            a.SetMinuteMarkLength(4);
            ampm = false;
            numbers = true;
            break;
        case wsBlackWhite:
            a.SetBackgroundColor(0xFFFFFF);
            a.SetBackgroundColorTo(clNone);
            a.SetBorderColor(0x000000);
            a.SetBorderWidth(8);
            a.SetCenterPointBorderColor(0x000000);
            a.SetCenterPointOuterBorderColor(0x000000);
            a.SetCenterPointColor(0x000000);
            a.SetCenterPointSize(8);
            a.SetHourColor(0x585858);
            HourFont(a, 0x000000, 14, "Century Gothic", fsBold);
            GroupH(a, 0x000000);
            a.SetMinutePointer(0x000000);
            a.SetMinutePointerShadow(kBtnShadow);
            a.SetMinuteMarkLength(4);
            a.SetSecondPointer(0x000080);
            a.SetPointerStyle(psPointer);
            a.SetTickMarks(tmQuartHours);
            ampm = false;
            numbers = true;
            break;
        case wsGray:
            AMPMFont(a, std::nullopt, 10, "MS Sans Serif");
            a.SetBackgroundColor(0xD1D1D1);
            a.SetBackgroundColorTo(0x6C6C6C);
            a.SetBackgroundGradient(wgRadial);
            a.SetBorderColor(0x454545);
            a.SetCenterPointBorderColor(0x454545);
            a.SetCenterPointColor(0x000000);
            a.SetCenterPointOuterBorderColor(clNone);
            a.SetHourColor(0x000000);
            HourFont(a, std::nullopt, 8, "Comic Sans MS", 0);
            a.SetHourPointer(0x4E4E4E);
            a.SetHourPointerShadow(clNone);
            a.SetHourPointerSize(1);
            a.SetMinuteColor(0x808080);
            a.SetMinutePointer(0x4E4E4E);
            a.SetMinutePointerShadow(clNone);
            a.SetMinutePointerSize(1);
            a.SetSecondPointer(0x0000FF);
            ampm = numbers = true;
            break;
        case wsSuperNova:
            a.SetBackgroundColorTo(0xD1D3D3);
            a.SetBorderColor(clNone);
            a.SetCenterPointOuterBorderColor(0x000000);
            a.SetCenterPointSize(10);
            // Scales with the dial and rounds: a side of 100 gives 22.2, so 22. From 1150 on the
            // clamp holds it at 255.
            a.SetHourMarkLength(Byte(rtl::Round(side / 4.5)));
            a.SetHourPointer(0x000000);
            a.SetHourPointerShadow(kBtnShadow);
            a.SetMinuteColor(0x808080);
            // Integer division drops the fraction, so a side of 100 gives 33, half as long again
            // as the hour marks. The limit of 255 is reached at 765.
            a.SetMinuteMarkLength(Byte(side / 3));
            a.SetMinutePointer(0x000000);
            ampm = numbers = false;
            break;
        case wsSports:
            a.SetBackgroundColor(0x000000);
            a.SetBackgroundColorTo(clNone);
            a.SetBorderColor(0x000000);
            a.SetBorderWidth(1);
            a.SetCenterPointBorderColor(0xFF0000);
            a.SetCenterPointOuterBorderColor(0x000000);
            a.SetCenterPointColor(0x191919);
            // A side of 100 gives 27.8, rounded to 28. GroupS below does not touch the centre, so
            // the value stands.
            a.SetCenterPointSize(Byte(rtl::Round(side / 3.6)));
            GroupS(a, 0x0000FF, clNone, 0x00FFFF, 0x188BFE);
            ampm = false;
            numbers = true;
            break;
        case wsSmooth:
            a.SetBackgroundColor(0xFFFFFF);
            a.SetBackgroundColorTo(0xABB0B1);
            a.SetBorderColor(0x585858);
            a.SetBorderWidth(1);
            a.SetCenterPointBorderColor(0x000000);
            a.SetCenterPointOuterBorderColor(0x4A4A4A);
            a.SetCenterPointColor(0xFFFFFF);
            a.SetCenterPointSize(6);
            GroupS(a, 0x4A4A4A, 0xB2B2B2, 0x4A4A4A, 0x4A4A4A);
            ampm = false;
            numbers = true;
            break;
    }
    // The test asks whether a choice was made, not what it is: an optional holding false passes
    // and switches the display off.
    if (ampm) SetShowAMPM(*ampm);
    if (numbers) SetShowNumbers(*numbers);
    Invalidate();
}

namespace {

// One row of the look table. Hands serves for the hour and minute colours as well as both
// pointers, and Shadows for both hands, so a look cannot vary these without a new field.
struct TLookColours {
    TRUVIduze Style;
    TColor AMPMBorder, AMPM, Background, BackgroundTo, Border, CentreBorder, Centre, Hands;
    TColor SecondHand;  // clNone: the hand colour
    TColor Shadows;
};

// Rows are found by their Style, so their order is free, but the values in a row are positional
// and must follow the field order of TLookColours. A style without a row gets just the black
// basics set at the top of ApplyWatchComponentStyle.
constexpr TLookColours kLooks[] = {
    {tsOffice2003Blue, 0x962D00, 0xD68759, 0xFFD2AF, 0xFFD2AF, 0xD68759, 0xD68759, 0xD68759, 0xD68759,
     0xFFFFFF, 0xFFFFFF},
    {tsOffice2003Silver, 0x962D00, 0xBDA4A5, 0xE6D8D8, 0xE6D8D8, 0xBDA4A5, 0xBDA4A5, 0xBDA4A5, 0xBDA4A5,
     0xFFFFFF, 0xFFFFFF},
    {tsOffice2003Olive, 0x962D00, 0x82C0AF, 0xB9EAE1, 0xB9EAE1, 0x82C0AF, 0x82C0AF, 0x82C0AF, 0x82C0AF,
     0xFFFFFF, 0xFFFFFF},
    {tsOffice2003Classic, 0x962D00, 0x808080, 0xF2F2F2, 0xF2F2F2, 0x808080, 0x808080, 0x808080, 0x808080,
     clNone, 0xFFFFFF},
    {tsOffice2007Luna, 0xF0DED0, 0xF0DED0, 0xFFEFE3, 0xFFEFE3, 0xF0DED0, 0xFFEFE3, 0xFFEFE3, 0x723708, clNone,
     0xFFFFFF},
    {tsOffice2007Obsidian, 0xF2F1F0, 0x5C534C, 0x5C534C, 0x5C534C, 0xF2F1F0, 0xFFEFE3, 0xFFEFE3, 0xF2F1F0,
     clNone, 0xFFFFFF},
    {tsWindowsXP, 0x000000, kBtnFace, kBtnFace, kBtnFace, 0x000000, 0x000000, 0x000000, 0x000000, clNone,
     0xFFFFFF},
    {tsWhidbey, 0x7E9898, 0xF5F9FA, 0xF5F9FA, 0xF5F9FA, 0x7E9898, 0x7E9898, 0x7E9898, 0x7E9898, clNone,
     0xFFFFFF},
    {tsOffice2007Silver, 0xE8E0DB, 0xF8F4F1, 0xF8F4F1, 0xF8F4F1, 0xE8E0DB, 0xE8E0DB, 0x74706F, 0x74706F,
     clNone, 0xFFFFFF},
    {tsWindowsVista, 0xFEDF9A, 0xFFFDF9, 0xFFFDF9, 0xFFFAF0, 0xFEDF9A, 0xFEDF9A, 0xFEDF9A, 0xFEDF9A, clNone,
     0xFFFFFF},
    {tsWindows7, 0xFBD6B8, 0xFDFBFA, 0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFBD6B8, 0xFBD6B8, 0xFBD6B8, clNone,
     0xFFFFFF},
    {tsTerminal, 0x808080, kBtnFace, kBtnFace, kBtnFace, 0x808080, 0x808080, 0x808080, 0x808080, clNone,
     0xFFFFFF},
    {tsOffice2010Blue, 0xC7B29F, 0xF0DAC7, 0xFDF6EF, 0xFDF6EF, 0xC7B29F, 0xC7B29F, 0xC7B29F, 0xC7B29F, clNone,
     0xFFFFFF},
    {tsOffice2010Silver, 0xD2CDC8, 0xEDE5E0, 0xFFFFFF, 0xFFFFFF, 0xD2CDC8, 0xD2CDC8, 0xD2CDC8, 0xD2CDC8,
     clNone, 0xC0C0C0},
    {tsOffice2010Black, 0x6D6D6D, 0x919191, 0xBFBFBF, 0xBFBFBF, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D,
     clNone, 0xFFFFFF},
};

}  // namespace

// Recolours an appearance and, as there is no reset here, leaves its shape, sizes, mark styles and
// gradient direction alone. A look can thus be laid over a preset chosen earlier.
void ApplyWatchComponentStyle(TRUVIduze style, TWatchAppearance& a) {
    a.SetCenterPointOuterBorderColor(0x000000);
    // Black text is the starting point, set before the search so that leaving
    // tsOffice2007Obsidian, which uses light text, turns it dark again. Size, face and style are
    // kept.
    HourFont(a, 0x000000, std::nullopt, nullptr);
    AMPMFont(a, 0x000000, std::nullopt, nullptr);
    for (const TLookColours& l : kLooks) {
        if (l.Style != style) continue;
        a.SetAMPMBorderColor(l.AMPMBorder);
        a.SetAMPMColor(l.AMPM);
        a.SetBackgroundColor(l.Background);
        a.SetBackgroundColorTo(l.BackgroundTo);
        a.SetBorderColor(l.Border);
        a.SetCenterPointBorderColor(l.CentreBorder);
        a.SetCenterPointColor(l.Centre);
        a.SetHourColor(l.Hands);
        a.SetMinuteColor(l.Hands);
        a.SetHourPointer(l.Hands);
        a.SetMinutePointer(l.Hands);
        // clNone is a marker here and is replaced: tsOffice2007Luna ends up with its hand colour
        // 0x723708, while tsOffice2003Blue has its own 0xFFFFFF.
        a.SetSecondPointer(l.SecondHand == clNone ? l.Hands : l.SecondHand);
        a.SetHourPointerShadow(l.Shadows);
        a.SetMinutePointerShadow(l.Shadows);
        // This look has the dark background 0x5C534C, on which the black text set above would be
        // hard to read. The override has to come after those two calls.
        if (style == tsOffice2007Obsidian) {
            HourFont(a, 0xF2F1F0, std::nullopt, nullptr);
            AMPMFont(a, 0xF2F1F0, std::nullopt, nullptr);
        }
        return;
    }
}

// Changes colours without touching FStyle. SetStyle therefore still compares with the earlier
// preset: asking for that one again returns at once and keeps these colours, while a different
// preset resets the appearance first.
void TZvWatch::SetComponentStyle(TRUVIduze style) {
    ApplyWatchComponentStyle(style, *FAppearance);
}

}  // namespace grid
