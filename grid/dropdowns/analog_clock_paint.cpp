// How the analog clock paints: the face, outline, ticks, numbers and morning/afternoon box go
// into a background cache on a full paint; the hands are drawn over a copy of that cache, so a
// moving hand never repaints the face.
#include "grid/dropdowns/time_picker_drop_down.h"

#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/streams.h"
#include "platform/ui/gdiplus.h"
#include "platform/ui/present.h"
#include "platform/ui/timers.h"

#include <QBuffer>
#include <cmath>
#include <numbers>

namespace grid {

using namespace ui;
namespace gp = ui::gdiplus;

namespace {

// GetAMPMRect takes the size of the box from the morning text alone, and the afternoon text is
// drawn in that same box.
const QString kMorning = QStringLiteral("AM");
const QString kAfternoon = QStringLiteral("PM");

constexpr double kDeg = std::numbers::pi / 180.0;

gp::ARGB Opaque(TColor c) {
    return gp::ARGBFromColor(c);
}

// Swaps in the given alpha and keeps the colour. The hand shadows use 80 of 255, roughly a third
// opaque, so the face shows through.
gp::ARGB Alpha(TColor c, std::uint8_t a) {
    const gp::ARGB rgb = gp::ARGBFromColor(c);
    return gp::ARGBFromChannels(a, gp::ARGBRed(rgb), gp::ARGBGreen(rgb), gp::ARGBBlue(rgb));
}

// The point at distance rho along angle theta (degrees) from 12 o'clock, clockwise.
gp::TGPPointF Along(TPoint c, double rho, double theta) {
    // Screen y grows downwards, hence the minus on the cosine. From centre (90, 90) at distance
    // 40, angle 0 gives (90, 50) and angle 90 gives (130, 90).
    return {static_cast<float>(c.X + rho * std::sin(theta * kDeg)),
            static_cast<float>(c.Y - rho * std::cos(theta * kDeg))};
}

// Adds only the four corner arcs, clockwise from the top left. The path joins each arc to the one
// before with a straight line, and CloseFigure adds the left edge. The rectangle must be at least
// 2 * radius wide and high, or the corners overlap.
std::unique_ptr<gp::TGPGraphicsPath> RoundRectPath(float x, float y, float w, float h, float radius) {
    auto path = std::make_unique<gp::TGPGraphicsPath>(gp::FillModeAlternate);
    const float d = 2 * radius;
    path->AddArc(x, y, d, d, 180, 90);
    path->AddArc(x + w - d, y, d, d, 270, 90);
    path->AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path->AddArc(x, y + h - d, d, d, 90, 90);
    path->CloseFigure();
    return path;
}

}  // namespace

// ---- drawing routines ---------------------------------------------------------------------------

void DrawGDIPText(TCanvas* canvas, gp::TGPGraphics* graphics, int alignment, TRect& textRect, int rendering,
                  bool draw, bool enabled, const TFont& font, const QString& text, const TRect& r) {
    // Either a canvas or a graphics object is enough. With empty text the function returns here
    // and textRect keeps whatever the caller had in it.
    if ((!canvas && !graphics) || text.isEmpty()) return;
    const TColor colour = enabled ? font.Color() : 0x808080;
    // Mode 0 uses the canvas's own text output. Other modes, and mode 0 without a canvas, go
    // through GDI+.
    if (rendering == 0 && canvas) {
        canvas->Font.Assign(font);
        canvas->Font.SetColor(colour);
        // DT_CALCRECT overwrites the rectangle it is given and draws nothing, so a copy is passed
        // and r stays intact for the drawing.
        TRect m = r;
        canvas->DrawText(text, m, DT_CALCRECT | DT_WORDBREAK);
        textRect = m;
        if (!draw) return;
        const std::uint32_t h = alignment == 1 ? DT_RIGHT : alignment == 2 ? DT_CENTER : DT_LEFT;
        // A clear brush keeps the background behind the letters. The caller's style is put back
        // afterwards.
        const TBrushStyle saved = canvas->Brush.Style();
        canvas->Brush.SetStyle(bsClear);
        TRect d = r;
        canvas->DrawText(text, d, DT_SINGLELINE | DT_VCENTER | h);
        canvas->Brush.SetStyle(saved);
        return;
    }
    // Declared outside the if so that a graphics object made here lives until the function ends,
    // as the raw pointer goes on using it.
    std::unique_ptr<gp::TGPGraphics> own;
    if (!graphics) {
        own = std::make_unique<gp::TGPGraphics>(*canvas);
        graphics = own.get();
    }
    graphics->SetTextRenderingHint(rendering == 1 ? gp::TextRenderingHintClearTypeGridFit
                                                  : gp::TextRenderingHintAntiAlias);
    // The bits are those of the GDI+ font style: 1 bold, 2 italic, 4 underline, so bold italic is
    // 3.
    int style = 0;
    if (font.Style() & fsBold) style |= 1;
    if (font.Style() & fsItalic) style |= 2;
    if (font.Style() & fsUnderline) style |= 4;
    auto family = std::make_unique<gp::TGPFontFamily>(font.Name());
    // A missing family shows up in the status, not as an exception, so it must be checked before
    // the font is built on it.
    const gp::Status st = family->GetLastStatus();
    if (st == gp::FontFamilyNotFound || st == gp::FontStyleNotFound)
        family = std::make_unique<gp::TGPFontFamily>(QStringLiteral("Arial"));
    gp::TGPFont f(family.get(), static_cast<float>(font.Size()), style, gp::UnitPoint);
    gp::TGPStringFormat format(0, 0);
    format.SetAlignment(alignment == 1   ? gp::StringAlignmentFar
                        : alignment == 2 ? gp::StringAlignmentCenter
                                         : gp::StringAlignmentNear);
    // The text starts at the top edge of r, unlike the canvas branch above, which centres it
    // vertically.
    format.SetLineAlignment(gp::StringAlignmentNear);
    format.SetHotkeyPrefix(gp::HotkeyPrefixShow);
    format.SetTrimming(gp::StringTrimmingNone);
    const gp::TGPRectF layout = gp::GPRectFFromBounds(r.Left, r.Top, r.Width(), r.Height());
    gp::TGPRectF box;
    // Measuring comes before the draw test, so a caller can pass draw as false just to get
    // textRect.
    graphics->MeasureString(text, -1, &f, layout, &format, box);
    // Right and bottom are rounded up so that the rectangle doesn't cut the last fraction of a
    // pixel: a right edge at 30.7 becomes 31.
    textRect = {static_cast<int>(box.X), static_cast<int>(box.Y),
                static_cast<int>(std::ceil(box.X + box.Width)),
                static_cast<int>(std::ceil(box.Y + box.Height))};
    if (!draw) return;
    gp::TGPSolidBrush brush(Opaque(colour));
    graphics->DrawString(text, -1, &f, layout, &format, &brush);
}

void DrawGraphicGDIP(gp::TGPGraphics& g, const TRect& r, bool transparent, bool stretch,
                     const TGraphic& graphic) {
    // The graphic is saved to memory and decoded again by GDI+, so whatever it can write in a
    // format GDI+ reads can be drawn. The bytes and the buffer are declared before the image and
    // so outlive it.
    rtl::TMemoryStream stream;
    graphic.SaveToStream(&stream);
    QByteArray bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.Size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    gp::TGPImage image(&buffer);
    // Data that can't be decoded draws nothing and reports nothing.
    if (image.GetLastStatus() != gp::Ok) return;
    if (!transparent) {
        g.DrawImage(&image, r.Left, r.Top);
        return;
    }
    // A PNG carries its own transparency, so no colour has to be masked out.
    if (image.GetFormat() == gp::ifPNG) {
        g.DrawImage(&image, r.Left, r.Top);
        return;
    }
    // The image has already read from the buffer, so it is rewound before the bitmap decodes the
    // same data.
    buffer.seek(0);
    gp::TGPBitmap bitmap(&buffer);
    gp::ARGB key = 0;
    // The top left pixel names the transparent colour. Each pixel of exactly that colour is left
    // out, inside the picture as well as round it.
    bitmap.GetPixel(0, 0, key);
    const gp::ARGB opaque = gp::OpaqueARGB(gp::ARGBRed(key), gp::ARGBGreen(key), gp::ARGBBlue(key));
    gp::TGPImageAttributes attributes;
    attributes.SetColorKey(opaque, opaque);
    const float w = static_cast<float>(image.GetWidth()), h = static_cast<float>(image.GetHeight());
    // stretch matters only on this path; the two draws above use just the top left corner of r.
    const gp::TGPRectF dest = stretch ? gp::GPRectFFromBounds(r.Left, r.Top, r.Width(), r.Height())
                                      : gp::GPRectFFromBounds(r.Left, r.Top, w, h);
    g.DrawImage(&image, dest, 0, 0, w, h, gp::UnitPixel, &attributes);
}

// ---- the clock's painting -----------------------------------------------------------------------

TRect TZvWatch::GetAMPMRect() {
    // An empty rectangle at -1 contains no point, so the hit tests fail while the box is hidden.
    if (!FShowAMPM) return {-1, -1, -1, -1};
    // Measured on a canvas of its own, because mouse and cursor handling ask for the box outside
    // painting.
    TMeasuringCanvas c;
    c.Font.Assign(FAppearance->AMPMFont());
    const TSize s = c.TextExtent(kMorning);
    const int w = s.cx + 8, h = s.cy;
    const TPoint centre = Centre();
    const int left = centre.X - w / 2;
    // The box sits below the centre, a third of the way into the room left by its height. With
    // radius 80 and height 16 that is 64 / 3, rounded to 21 pixels down.
    const int top = centre.Y + static_cast<int>(rtl::Round((Radius() - h) / 3.0));
    return {left, top, left + w, top + h};
}

void TZvWatch::Paint() {
    const TRect c = ClientRect();
    // The cache follows the client area on each full paint, so resizing needs no handling of its
    // own.
    FBKGCache.SetSize(c.Width(), c.Height());
    // Starts from what is already on the canvas, since a round face leaves the corners uncovered
    // and they must keep their background.
    FBKGCache.Canvas().CopyRect(c, Canvas(), c);
    {
        // The inner scope ends the GDI+ object before the numbers and the box are drawn on the
        // same canvas by other means, so that its output is finished first.
        gp::TGPGraphics g(FBKGCache.Canvas());
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        DrawBackground(g, c);
        DrawTickMarks(g);
    }
    DrawNumbers(FBKGCache.Canvas());
    DrawAMPM(FBKGCache.Canvas());
    // The cache goes out without hands and they are drawn on the control's canvas only. Hands
    // drawn into the cache would stay there and show up in each later frame.
    Canvas().Draw(0, 0, FBKGCache);
    gp::TGPGraphics g(Canvas());
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    DrawHands(g);
}

void TZvWatch::RefreshHands() {
    // With no cached face there is nothing to put the hands on.
    if (FBKGCache.Empty()) return;
    // The frame is put together off screen and copied over in one go, so the hands don't flicker.
    // Working on a copy keeps the cache free of hands.
    TBitmap frame;
    frame.Assign(&FBKGCache);
    {
        gp::TGPGraphics g(frame.Canvas());
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        DrawHands(g);
    }
    Canvas().Draw(0, 0, frame);
}

void TZvWatch::DrawBackground(gp::TGPGraphics& g, const TRect& c) {
    const TWatchAppearance& a = *FAppearance;
    const TColor from = a.BackgroundColor();
    // Without a second colour the gradient runs from the first colour to itself, which gives a
    // plain fill without a separate branch.
    const TColor to = a.BackgroundColorTo() == clNone ? from : a.BackgroundColorTo();
    const TPoint centre = Centre();
    const int R = Radius();
    // Only the circle follows the dial's centre and radius; the other shapes fill the client area.
    auto shapePath = [&]() {
        if (a.Shape() == wsRoundRect) return RoundRectPath(c.Left, c.Top, c.Width(), c.Height(), 8);
        auto path = std::make_unique<gp::TGPGraphicsPath>(gp::FillModeAlternate);
        if (a.Shape() == wsCircle)
            path->AddEllipse(centre.X - R, centre.Y - R, 2 * R, 2 * R);
        else
            path->AddRectangle(gp::GPRectFFromBounds(c.Left, c.Top, c.Width(), c.Height()));
        return path;
    };
    // A picture takes the place of the gradient and isn't clipped to the shape. The border below
    // is still drawn over it.
    const TGraphic* picture = a.Picture().Graphic();
    if (picture && !picture->GetEmpty()) {
        DrawGraphicGDIP(g, c, true, true, *picture);
    } else if (a.BackgroundGradient() == wgRadial) {
        auto path = shapePath();
        gp::TGPPathGradientBrush brush(path.get());
        brush.SetCenterColor(Opaque(from));
        brush.SetCenterPoint(gp::GPPointFromXY(centre.X, centre.Y));
        const gp::ARGB surround = Opaque(to);
        // The call takes the count by reference, so it needs a variable. A single colour serves
        // the whole edge of the shape.
        int count = 1;
        brush.SetSurroundColors(&surround, count);
        g.FillPath(&brush, path.get());
    } else {
        const gp::LinearGradientMode mode =
            a.BackgroundGradient() == wgVertical          ? gp::LinearGradientModeVertical
            : a.BackgroundGradient() == wgDiagonalForward ? gp::LinearGradientModeForwardDiagonal
                                                          : gp::LinearGradientModeBackwardDiagonal;
        // The gradient spans the client area, not the path, so a circle smaller than the control
        // shows only the part that falls within it.
        gp::TGPLinearGradientBrush brush(gp::GPRectFFromBounds(c.Left, c.Top, c.Width(), c.Height()),
                                         Opaque(from), Opaque(to), mode);
        auto path = shapePath();
        g.FillPath(&brush, path.get());
    }
    if (a.BorderStyle() == wbNone || a.BorderWidth() <= 0) return;
    // The rectangle outlines are one pixel smaller than the client area because its last column
    // and row are at width - 1 and height - 1: at 180 wide the right edge lies at 179.
    gp::TGPPen pen(Opaque(a.BorderColor()), static_cast<float>(a.BorderWidth()));
    if (a.Shape() == wsCircle)
        g.DrawEllipse(&pen, static_cast<float>(centre.X - R), static_cast<float>(centre.Y - R),
                      static_cast<float>(2 * R), static_cast<float>(2 * R));
    else if (a.Shape() == wsRect)
        g.DrawRectangle(&pen, static_cast<float>(c.Left), static_cast<float>(c.Top),
                        static_cast<float>(c.Width() - 1), static_cast<float>(c.Height() - 1));
    else
        g.DrawPath(&pen, RoundRectPath(c.Left, c.Top, c.Width() - 1, c.Height() - 1, 8).get());
}

void TZvWatch::DrawTickMarks(gp::TGPGraphics& g) {
    const TWatchAppearance& a = *FAppearance;
    if (a.TickMarks() == tmNone) return;
    const TPoint c = Centre();
    // The outline is centred on the radius, so half its width reaches inwards. The ticks start at
    // its inner edge.
    const double Ro = Radius() - a.BorderWidth() / 2;
    // A length of 0 means in proportion to the dial. For an outer radius of 80, hour ticks run
    // from 72 to 80 and minute ticks from 76 to 80.
    const double Rh = a.HourMarkLength() ? Ro - a.HourMarkLength() : 0.9 * Ro;
    const double Rm = a.MinuteMarkLength() ? Ro - a.MinuteMarkLength() : 0.95 * Ro;
    // Angles from 3 o'clock, clockwise.
    auto line = [&](gp::TGPPen& pen, double theta, double inner, double dx, double dy) {
        const double cs = std::cos(theta * kDeg), sn = std::sin(theta * kDeg);
        g.DrawLine(&pen, static_cast<float>(c.X + inner * cs + dx), static_cast<float>(c.Y + inner * sn + dy),
                   static_cast<float>(c.X + Ro * cs + dx), static_cast<float>(c.Y + Ro * sn + dy));
    };
    gp::TGPPen hourPen(Opaque(a.HourColor()), a.HourMarkWidth());
    // The quarter hours are drawn in each mode except tmNone. In the double style the two lines
    // are moved 2 pixels each way across their direction: up and down at 3 and 9 o'clock, left and
    // right at 12 and 6.
    for (int theta : {0, 90, 180, 270}) {
        if (a.HourMarkStyle() == hmsLine) {
            line(hourPen, theta, Rh, 0, 0);
        } else if (theta == 0 || theta == 180) {
            line(hourPen, theta, Rh, 0, -2);
            line(hourPen, theta, Rh, 0, 2);
        } else {
            line(hourPen, theta, Rh, -2, 0);
            line(hourPen, theta, Rh, 2, 0);
        }
    }
    if (a.TickMarks() == tmAll || a.TickMarks() == tmHours)
        for (int i = 1; i <= 11; ++i)
            if (i % 3 != 0) line(hourPen, 30 * i, Rh, 0, 0);
    // Minutes divisible by 5 are left out because they already have an hour or quarter tick.
    if (a.TickMarks() == tmAll) {
        gp::TGPPen minutePen(Opaque(a.MinuteColor()), a.MinuteMarkWidth());
        for (int i = 1; i <= 59; ++i)
            if (i % 5 != 0) line(minutePen, 6 * i, Rm, 0, 0);
    }
}

void TZvWatch::DrawNumbers(TCanvas& canvas) {
    if (!FShowNumbers) return;
    const TWatchAppearance& a = *FAppearance;
    canvas.Font.Assign(a.HourFont());
    const TBrushStyle saved = canvas.Brush.Style();
    canvas.Brush.SetStyle(bsClear);
    const TPoint c = Centre();
    const int Ro = Radius() - a.BorderWidth() / 2;
    // b is the set tick length or, if that is 0, a tenth of the radius plus 2. With Ro at 80 that
    // makes b 10, d 80 - 12 - 10 = 58 and e 5, so most numbers are centred 63 from the middle,
    // clear of the ticks.
    const int b = a.HourMarkLength() ? a.HourMarkLength() : static_cast<int>(rtl::Round(Ro - 0.9 * Ro)) + 2;
    const int d = Ro - (b + 2) - b;
    const int e = b / 2;
    for (int i = 1; i <= 12; ++i) {
        // With only quarter ticks shown, just 3, 6, 9 and 12 get a number.
        if (a.TickMarks() == tmQuartHours && i % 3 != 0) continue;
        const QString text = QString::number(i);
        const TSize ts = canvas.TextExtent(text);
        // 10 and 11 are two digits wide on the left side and would reach towards their ticks, so
        // they are pulled inwards by a share of the text height: 3 and 2 pixels for a height of
        // 15.
        const int shift = i == 10   ? static_cast<int>(rtl::Round(0.2 * ts.cy))
                          : i == 11 ? static_cast<int>(rtl::Round(0.15 * ts.cy))
                                    : 0;
        const double rho = d - shift + e;
        const int px = static_cast<int>(rtl::Round(rho * std::sin(30 * i * kDeg)));
        const int py = static_cast<int>(rtl::Round(rho * std::cos(30 * i * kDeg)));
        const TRect box{c.X + px - e + 1, c.Y - py + 1 - e, c.X + px + e + 1, c.Y - py + 1 + e};
        // The added and subtracted ones cancel, leaving the text centred on its point. For 3 at
        // distance 63 from centre x 90, the right edge is 159, and with text 7 wide left is 159 -
        // 5 - 3 - 1 = 150, which is 153 - 3.
        const int left = box.Right - box.Width() / 2 - ts.cx / 2 - 1;
        const int top = box.Bottom - box.Height() / 2 - ts.cy / 2 - 1;
        canvas.TextOut(left, top, text);
    }
    canvas.Brush.SetStyle(saved);
}

// Draws with the pen and brush the canvas has at the moment, so the caller sets both first.
// DrawAMPM uses this for fill and border together, RollAMPM for the border alone.
void TZvWatch::DrawBoxFrame(TCanvas& canvas, const TRect& r) {
    if (FAppearance->AMPMFrame() == apRect)
        canvas.Rectangle(r);
    else
        canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, 5, 5);
}

void TZvWatch::DrawAMPM(TCanvas& canvas) {
    if (!FShowAMPM) return;
    const TWatchAppearance& a = *FAppearance;
    const TRect r = GetAMPMRect();
    // clNone stands for no fill, so it must become a clear brush and not be used as a colour.
    if (a.AMPMColor() == clNone)
        canvas.Brush.SetStyle(bsClear);
    else
        canvas.Brush.SetColor(a.AMPMColor());
    canvas.Pen.SetColor(a.AMPMBorderColor() == clNone ? a.AMPMColor() : a.AMPMBorderColor());
    // Without a border colour the pen is switched off, so that the fill has no outline.
    canvas.Pen.SetStyle(a.AMPMBorderColor() == clNone ? TPenStyle::psClear : TPenStyle::psSolid);
    if (a.AMPMColor() != clNone || a.AMPMBorderColor() != clNone) DrawBoxFrame(canvas, r);
    // The pen is made solid again for whoever draws next on this canvas. The clear brush is for
    // the text, and the brush too is set back to solid at the end.
    canvas.Pen.SetStyle(TPenStyle::psSolid);
    canvas.Brush.SetStyle(bsClear);
    TRect measured;
    DrawGDIPText(&canvas, nullptr, 2, measured, 2, true, true, a.AMPMFont(), FAM ? kMorning : kAfternoon, r);
    canvas.Brush.SetStyle(bsSolid);
}

void TZvWatch::RollAMPM(bool toAM) {
    // The roll draws outside a paint message, so it needs both a cached face and a window to draw
    // in.
    if (FBKGCache.Empty() || !HandleAllocated()) return;
    const TWatchAppearance& a = *FAppearance;
    const TRect box = GetAMPMRect();
    // Leaves one pixel on each side for the border, so only the inside of the box rolls.
    const TRect inner{box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1};
    const int H = inner.Height(), W = inner.Width();
    if (H <= 0 || W <= 0) return;
    // Both texts stand on one strip, morning in the upper half and afternoon in the lower. A
    // window of height H slides over it and shows parts of both on the way.
    TBitmap strip(W, 2 * H);
    strip.Canvas().Brush.SetColor(a.AMPMColor());
    strip.Canvas().FillRect({0, 0, W, 2 * H});
    TRect measured;
    DrawGDIPText(&strip.Canvas(), nullptr, 2, measured, 2, true, true, a.AMPMFont(), kMorning, {0, 0, W, H});
    DrawGDIPText(&strip.Canvas(), nullptr, 2, measured, 2, true, true, a.AMPMFont(), kAfternoon,
                 {0, H, W, 2 * H});
    // One pixel a step. For H = 14 the window top runs 13 down to 0 towards the morning, or 1 up
    // to 14 towards the afternoon. With 10 ms of sleep a step that takes at least 140 ms, and
    // SetAM doesn't return until it is over.
    for (int step = 1; step <= H; ++step) {
        // Toward the morning the window moves up from the lower half, else down from the upper.
        const int top = toAM ? H - step : step;
        TBitmap frame;
        frame.Assign(&FBKGCache);
        frame.Canvas().CopyRect(inner, strip.Canvas(), {0, top, W, top + H});
        // The border is drawn again because the copied strip is square and can cover the rounded
        // corners. The clear brush keeps it from filling over the text.
        frame.Canvas().Brush.SetStyle(bsClear);
        frame.Canvas().Pen.SetColor(a.AMPMBorderColor());
        DrawBoxFrame(frame.Canvas(), box);
        {
            gp::TGPGraphics g(frame.Canvas());
            g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
            // The hands can cross the box, so they go on after the strip, in the same order as in
            // a normal paint.
            DrawHands(g);
        }
        Canvas().Draw(0, 0, frame);
        // The loop doesn't return to the message queue between steps, so each frame is presented
        // explicitly.
        ui::PresentSurface(this);
        ui::Sleep(10);
    }
}

void TZvWatch::DrawHands(gp::TGPGraphics& g) {
    const TWatchAppearance& a = *FAppearance;
    const rtl::TDateTime t = GetCurrentTime();
    const rtl::TimeParts p = rtl::DecodeTime(t);
    // In Auto mode nothing else moves the box when the clock passes noon or midnight, so it is
    // checked on each drawing. FInternalSet suppresses the roll, which itself draws through this
    // method.
    if (FSettings->Auto()) {
        const bool saved = FInternalSet;
        FInternalSet = true;
        SetAM(p.hour < 12);
        FInternalSet = saved;
        FOldHour = static_cast<std::uint16_t>(p.hour);
        FOldMinute = static_cast<std::uint16_t>(p.minute);
        FOldSecond = static_cast<std::uint16_t>(p.second);
    }
    const int h = p.hour % 12;
    // The hour hand moves on half a degree a minute: at 3:40 it stands at 90 + 20 = 110 degrees.
    // The minute hand at 240 leaves the seconds out, so it jumps once a minute.
    const double th = 30.0 * h + 6.0 * p.minute / 12.0;
    const double tm = 6.0 * p.minute;
    const double ts = 6.0 * p.second;
    const TPoint c = Centre();
    const double R = Radius();
    if (a.PointerStyle() == psPointer) {
        auto kite = [&](double theta, double tip, TColor colour, TColor shadow) {
            // Tail, left side, tip and right side in order round the outline. With radius 80 the
            // tail is 8 behind the centre, the sides 4 from it and the tip 40 out for the hour, 56
            // for the minute.
            gp::TGPPointF pts[4] = {Along(c, 0.1 * R, theta + 180), Along(c, 0.05 * R, theta - 90),
                                    Along(c, tip * R, theta), Along(c, 0.05 * R, theta + 90)};
            if (shadow != clNone) {
                gp::TGPPointF sh[4];
                // The shadow is the same shape moved 1 right and 3 down, filled first so that the
                // hand covers it.
                for (int i = 0; i < 4; ++i) sh[i] = {pts[i].X + 1, pts[i].Y + 3};
                gp::TGPSolidBrush sb(Alpha(shadow, 80));
                g.FillPolygon(&sb, sh, 4);
            }
            gp::TGPSolidBrush brush(Opaque(colour));
            g.FillPolygon(&brush, pts, 4);
        };
        kite(th, 0.5, a.HourPointer(), a.HourPointerShadow());
        kite(tm, 0.7, a.MinutePointer(), a.MinutePointerShadow());
    } else {
        // How far the line reaches behind the centre. The short style starts right at the centre.
        const double k = a.PointerStyle() == psShortLine ? 0 : 0.1 * R;
        auto stroke = [&](TColor colour, std::uint8_t alpha, int width, double theta, double ahead, float dx,
                          float dy, double arrowAt, double arrowAngle) {
            gp::TGPPen pen(Alpha(colour, alpha), static_cast<float>(width));
            gp::TGPGraphicsPath path(gp::FillModeAlternate);
            const gp::TGPPointF from = Along(c, k, theta + 180), to = Along(c, ahead, theta);
            path.AddLine(from.X + dx, from.Y + dy, to.X + dx, to.Y + dy);
            // A value of 0 means no arrow head. Path lines join on to the previous end, so the
            // head runs from the tip to one barb, back to the tip and out to the other.
            if (arrowAt > 0) {
                const gp::TGPPointF l = Along(c, arrowAt, theta + arrowAngle),
                                    r = Along(c, arrowAt, theta - arrowAngle);
                path.AddLine(l.X, l.Y, to.X, to.Y);
                path.AddLine(to.X, to.Y, r.X, r.Y);
            }
            g.DrawPath(&pen, &path);
        };
        const bool arrow = a.PointerStyle() == psLineArrow;
        if (a.HourPointerShadow() != clNone)
            stroke(a.HourPointerShadow(), 80, a.HourPointerSize(), th, 0.46 * R, -1, 3, 0, 0);
        // The barbs are set by an angle at the centre, not at the tip. At 0.4 of radius 80 and 10
        // degrees they lie about 5.6 pixels off the line; the minute hand uses 7 degrees further
        // out and gets about 5.9.
        stroke(a.HourPointer(), 255, a.HourPointerSize(), th, 0.5 * R, 0, 0, arrow ? 0.4 * R : 0, 10);
        if (a.MinutePointerShadow() != clNone)
            stroke(a.MinutePointerShadow(), 80, a.MinutePointerSize(), tm, 0.65 * R, 0, 3, 0, 0);
        stroke(a.MinutePointer(), 255, a.MinutePointerSize(), tm, 0.7 * R, 0, 0, arrow ? 0.6 * R : 0, 7);
    }
    // The second hand appears only in Auto mode, where the time runs. A time that was set stands
    // still.
    if (FSettings->Auto() && FSettings->Second()) {
        gp::TGPPen pen(Opaque(a.SecondPointer()), a.SecondPointerSize());
        const gp::TGPPointF from = Along(c, 0.2 * R, ts + 180), to = Along(c, 0.9 * R, ts);
        g.DrawLine(&pen, from.X, from.Y, to.X, to.Y);
    }
    // The centre point is drawn last so that it covers the place where the hands cross. Its size
    // is a diameter, and 0 or less leaves it out.
    const int n = a.CenterPointSize();
    if (n <= 0) return;
    const float x = static_cast<float>(c.X - n / 2.0), y = static_cast<float>(c.Y - n / 2.0);
    if (a.CenterPointColor() != clNone) {
        gp::TGPSolidBrush brush(Opaque(a.CenterPointColor()));
        g.FillEllipse(&brush, x, y, static_cast<float>(n), static_cast<float>(n));
    }
    int u = 0;
    if (a.CenterPointOuterBorderColor() != clNone) {
        u = static_cast<int>(rtl::Round(0.2 * n));
        gp::TGPPen pen(Opaque(a.CenterPointOuterBorderColor()), static_cast<float>(u));
        g.DrawEllipse(&pen, x, y, static_cast<float>(n), static_cast<float>(n));
    }
    if (a.CenterPointBorderColor() != clNone) {
        // The inner ring is narrowed by the width of the outer one so that it lies on its inner
        // edge. For size 10 the outer ring is 2 wide and the inner one has diameter 8 and width 1.
        // Without an outer ring u is 0 and the inner one takes the full diameter.
        const double d = n - u;
        gp::TGPPen pen(Opaque(a.CenterPointBorderColor()), static_cast<float>(rtl::Round(0.1 * n)));
        g.DrawEllipse(&pen, static_cast<float>(c.X - d / 2), static_cast<float>(c.Y - d / 2),
                      static_cast<float>(d), static_cast<float>(d));
    }
}

}  // namespace grid
