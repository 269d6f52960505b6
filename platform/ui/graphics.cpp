/*
 * Draws with GDI's pixel rules onto a QImage: lines, shapes, fills, text and bitmaps. Drawing
 * calls take logical coordinates, add the canvas origin and end in a few device-level routines
 * that respect the clip region and combine pixels with a raster mode; wide lines and curved shapes
 * are first painted as coverage images by QPainter. The clip is kept inside the surface, and the
 * pixel loops rely on that instead of checking bounds. Text measuring and drawing share a
 * per-thread memo of metrics, widths and glyphs. A bitmap owns both its image and a canvas on it,
 * and must attach the canvas again whenever the image is replaced.
 */
#include "platform/ui/graphics.h"

#include "platform/rtl/numeric.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace ui {

// ---- geometry -------------------------------------------------------------------------------

TRect IntersectRect(const TRect& a, const TRect& b) {
    // Rectangles that do not meet give crossed edges here, for example a left of 10 and a right of
    // 5; such a result is replaced by a default rectangle so callers do not see the crossed
    // values.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty()) return {};
    return r;
}

TRect UnionRect(const TRect& a, const TRect& b) {
    // An empty rectangle adds nothing, so its coordinates do not stretch the result; when both are
    // empty, b comes back as it is.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

// ---- colours --------------------------------------------------------------------------------

namespace {
// The system colours of the kernel's fixed desktop scheme, as 0xRRGGBB.
constexpr std::array<std::uint32_t, COLOR_COUNT> kSystemColours{
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

// The table stores red in the high byte, so 0x99B4D1 is split into 0x99, 0xB4 and 0xD1, and RGB
// packs them in the order a TColor uses.
TColor FromRRGGBB(std::uint32_t v) {
    return RGB(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
               static_cast<int>(v & 0xFF));
}
}  // namespace

TColor GetSysColor(int index) {
    // An index outside the table gives black instead of reading past it, which matters because
    // ColorToRGB passes whatever the low byte of a colour holds, up to 255.
    if (index < 0 || index >= COLOR_COUNT) return clBlack;
    return FromRRGGBB(kSystemColours[static_cast<std::size_t>(index)]);
}

TColor ColorToRGB(TColor c) {
    // A negative value names a system colour by the index in its low byte. The two markers clNone
    // and clDefault come back unchanged so callers can still tell them from real colours.
    if (c < 0) return GetSysColor(c & 0xFF);
    if (c == clNone || c == clDefault) return c;
    return c & 0xFFFFFF;
}

QRgb ToQRgb(TColor c) {
    // The second mask is needed because ColorToRGB hands clNone and clDefault through with their
    // high bits; a pixel has to be made of 24 colour bits whatever comes in.
    TColor v = ColorToRGB(c) & 0xFFFFFF;
    return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

QColor ToQColor(TColor c) {
    return QColor::fromRgb(ToQRgb(c));
}

TColor FromQRgb(QRgb p) {
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// ---- fonts ----------------------------------------------------------------------------------

const std::vector<TFaceSubstitute>& FaceSubstitutes() {
    static const std::vector<TFaceSubstitute> faces = {
        {"Tahoma", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},
        {"Segoe UI", "DejaVu Sans"},
        {"MS Sans Serif", "DejaVu Sans"},
        {"Microsoft Sans Serif", "DejaVu Sans"},
        {"Verdana", "DejaVu Sans"},
        {"Sans Serif", "DejaVu Sans"},
        {"Courier New", "DejaVu Sans Mono"},
        {"Courier", "DejaVu Sans Mono"},
        {"Consolas", "DejaVu Sans Mono"},
        {"Lucida Console", "DejaVu Sans Mono"},
        {"Monospace", "DejaVu Sans Mono"},
        {"Times New Roman", "DejaVu Serif"},
        {"Times", "DejaVu Serif"},
        {"Georgia", "DejaVu Serif"},
        {"Serif", "DejaVu Serif"},
    };
    return faces;
}

namespace {
const TFaceSubstitute* FindSubstitute(const QString& name) {
    // The name must match a whole entry, apart from case and surrounding spaces; partial matches
    // are left to SubstituteFontFamily.
    const QString n = name.trimmed();
    for (const TFaceSubstitute& f : FaceSubstitutes())
        if (n.compare(QLatin1String(f.Face), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}
}  // namespace

bool IsSubstitutedFace(const QString& name) {
    return FindSubstitute(name) != nullptr;
}

QString SubstituteFontFamily(const QString& name) {
    if (const TFaceSubstitute* f = FindSubstitute(name)) return QLatin1String(f->Installed);
    const QString n = name.toLower();
    // Names outside the table are sorted by the words in them, and the order decides. A name with
    // "mono" is fixed-width even when it also says "sans", and a name with both "serif" and "sans"
    // is taken as sans. Anything else gets the sans face.
    if (n.contains(QLatin1String("courier")) || n.contains(QLatin1String("consolas")) ||
        n.contains(QLatin1String("lucida console")) || n.contains(QLatin1String("mono")))
        return QStringLiteral("DejaVu Sans Mono");
    if (n.contains(QLatin1String("times")) || n.contains(QLatin1String("georgia")) ||
        n.contains(QLatin1String("serif")))
        return n.contains(QLatin1String("sans")) ? QStringLiteral("DejaVu Sans")
                                                 : QStringLiteral("DejaVu Serif");
    return QStringLiteral("DejaVu Sans");
}

TFont::TFont() = default;

void TFont::Changed() {
    // The cached font is dropped before listeners are told, so one that asks for the font during
    // the notification gets the new one.
    FCache.reset();
    TGraphicsObject::Changed();
}

void TFont::SetName(const QString& v) {
    if (v != FName) {
        FName = v;
        Changed();
    }
}
void TFont::SetHeight(int v) {
    if (v != FHeight) {
        FHeight = v;
        Changed();
    }
}
// Points and pixels convert at 96 DPI with the framework's rounding (MulDiv: halves away from 0).
int TFont::Size() const {
    // Negative heights are em sizes, so the sign flips: height -11 gives (-792 - 48) / 96 = -8
    // after truncation, hence 8 points. The added half carries the sign of the product, because
    // integer division cuts towards zero.
    return -static_cast<int>((static_cast<long long>(FHeight) * 72 + (FHeight < 0 ? -48 : 48)) / 96);
}
void TFont::SetSize(int points) {
    // The reverse of Size(): 8 points give (768 + 36) / 72 = 11, stored as height -11. The product
    // is taken in 64 bits.
    SetHeight(-static_cast<int>((static_cast<long long>(points) * 96 + (points < 0 ? -36 : 36)) / 72));
}
void TFont::SetStyle(TFontStyles v) {
    if (v != FStyle) {
        FStyle = v;
        Changed();
    }
}
void TFont::SetColor(TColor v) {
    if (v != FColor) {
        FColor = v;
        Changed();
    }
}
void TFont::SetOrientation(int v) {
    if (v != FOrientation) {
        FOrientation = v;
        Changed();
    }
}

void TFont::Assign(const TFont& o) {
    // The fields are set directly and not through the setters, so listeners are told once, after
    // the font is complete. The cached QFont is not copied but built again on demand.
    FName = o.FName;
    FHeight = o.FHeight;
    FStyle = o.FStyle;
    FColor = o.FColor;
    FOrientation = o.FOrientation;
    Changed();
}

bool operator==(const TFont& a, const TFont& b) {
    return a.FName == b.FName && a.FHeight == b.FHeight && a.FStyle == b.FStyle && a.FColor == b.FColor &&
           a.FOrientation == b.FOrientation;
}

QFont TFont::ToQFont() const {
    // The cache holds until Changed() clears it, so code that alters a field has to end there or
    // text keeps the old look.
    if (FCache) return *FCache;
    QFont f(SubstituteFontFamily(FName));
    f.setBold(FStyle & fsBold);
    f.setItalic(FStyle & fsItalic);
    f.setUnderline(FStyle & fsUnderline);
    f.setStrikeOut(FStyle & fsStrikeOut);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    // Height 0 leaves this default em of 11 pixels; a negative height gives the em directly.
    int em = 11;
    if (FHeight < 0) {
        em = -FHeight;
    } else if (FHeight > 0) {
        // A positive height is the whole cell (ascent + descent), as GDI reads it.
        f.setPixelSize(FHeight);
        // The cell is measured at an em equal to the height, then scaled back in proportion. If an
        // em of 16 gives a cell of 19, the em becomes (256 + 9) / 19 = 13, whose cell is close to
        // 16.
        QFontMetrics m(f);
        const int cell = std::max(1, m.ascent() + m.descent());
        em = std::max(1, (FHeight * FHeight + cell / 2) / cell);
    }
    f.setPixelSize(std::clamp(em, 1, 2000));
    FCache = f;
    return f;
}

// ---- canvas: device-level pixel work ----------------------------------------------------------

namespace {

// Combines 24 colour bits and forces alpha to 255, so the NOT forms cannot leave stray bits in the
// top byte. A white pen with pmXor inverts a pixel, and doing it twice brings it back. A mode
// outside the list acts as pmCopy.
QRgb Rop2(QRgb dst, QRgb pen, TPenMode mode) {
    const std::uint32_t d = dst & 0xFFFFFF, p = pen & 0xFFFFFF;
    std::uint32_t r = p;
    switch (mode) {
        case pmBlack: r = 0; break;
        case pmWhite: r = 0xFFFFFF; break;
        case pmNop: r = d; break;
        case pmNot: r = ~d; break;
        case pmCopy: r = p; break;
        case pmNotCopy: r = ~p; break;
        case pmMergePenNot: r = p | ~d; break;
        case pmMaskPenNot: r = p & ~d; break;
        case pmMergeNotPen: r = ~p | d; break;
        case pmMaskNotPen: r = ~p & d; break;
        case pmMerge: r = p | d; break;
        case pmNotMerge: r = ~(p | d); break;
        case pmMask: r = p & d; break;
        case pmNotMask: r = ~(p & d); break;
        case pmXor: r = p ^ d; break;
        case pmNotXor: r = ~(p ^ d); break;
    }
    return 0xFF000000u | (r & 0xFFFFFF);
}

// Dash patterns of one-pixel pens (on, off, on, off, ...), as GDI draws them.
const std::vector<int>& PenPattern(TPenStyle s) {
    // The lists have even lengths, so even positions are still drawn parts after the pattern
    // wraps. An empty list means an unbroken line; psClear also ends up there, so callers test for
    // it first.
    static const std::vector<int> solid{}, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3};
    switch (s) {
        case psDash: return dash;
        case psDot: return dot;
        case psDashDot: return dashDot;
        case psDashDotDot: return dashDotDot;
        default: return solid;
    }
}

// Tells whether a pixel belongs to a hatch line, lines repeating every 8 pixels. Callers pass
// device coordinates, so hatches of neighbouring fills join up. Masking with 7 also works for the
// negative values of x - y. A solid brush falls to the default and hits everywhere, so bsClear
// must be ruled out before the call.
bool HatchHit(TBrushStyle s, int x, int y) {
    switch (s) {
        case bsHorizontal: return (y & 7) == 0;
        case bsVertical: return (x & 7) == 0;
        case bsFDiagonal: return ((x - y) & 7) == 0;
        case bsBDiagonal: return ((x + y) & 7) == 0;
        case bsCross: return (x & 7) == 0 || (y & 7) == 0;
        case bsDiagCross: return ((x - y) & 7) == 0 || ((x + y) & 7) == 0;
        default: return true;
    }
}

// Cuts a line to `limit` (grown by a margin) when it is far longer than any surface, so a wild
// coordinate costs nothing; ordinary lines are left exactly as given.
bool ClipLongLine(int& x0, int& y0, int& x1, int& y1, const QRect& limit) {
    // Differences are taken in 64 bits since two int coordinates can lie further apart than an int
    // holds. Lines up to 65536 in both directions return unchanged, as cutting would shift their
    // pixel steps.
    constexpr long long kLong = 1 << 16;
    if (std::llabs(static_cast<long long>(x1) - x0) <= kLong &&
        std::llabs(static_cast<long long>(y1) - y0) <= kLong)
        return true;
    const QRect r = limit.adjusted(-2, -2, 2, 2);
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
    // The line is clipped by parameter, 0 at its start and 1 at its end. A negative p means the
    // line enters across that side and raises t0; a positive p means it leaves and lowers t1. From
    // (0,5) to (100000,5) with a limit of x 0 to 99, the right side grown to 101 gives t1 =
    // 0.00101 and a new end at x = 101.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(x0) - r.left(), static_cast<double>(r.right()) - x0,
                         static_cast<double>(y0) - r.top(), static_cast<double>(r.bottom()) - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // A line parallel to this side has no crossing: it is either outside altogether or not
            // limited by it.
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    // The new points are worked out before the arguments are overwritten, because the second end
    // still needs the original start.
    const int nx0 = static_cast<int>(rtl::Round(x0 + t0 * dx)),
              ny0 = static_cast<int>(rtl::Round(y0 + t0 * dy));
    const int nx1 = static_cast<int>(rtl::Round(x0 + t1 * dx)),
              ny1 = static_cast<int>(rtl::Round(y0 + t1 * dy));
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

// The pixels of a one-pixel line (Bresenham), the end point included only when asked.
std::vector<QPoint> LinePixels(int x0, int y0, int x1, int y1, bool includeLast, const QRect& limit) {
    std::vector<QPoint> out;
    // A shortened line ends at its cut, which lies just outside the limit. The cut also keeps the
    // sums and the number of points below bounded.
    if (!ClipLongLine(x0, y0, x1, y1, limit)) return out;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // dy is held negative, so err weighs both axes in one number. From (0,0) to (3,1) it starts at
    // 3 - 1 = 2 and the loop yields (0,0), (1,0), (2,1) and, when asked, (3,1).
    int err = dx + dy, x = x0, y = y0;
    for (;;) {
        const bool last = x == x1 && y == y1;
        if (last && !includeLast) break;
        out.emplace_back(x, y);
        if (last) break;
        // The doubled error is taken once, before either test, so a single round can step in both
        // directions and make a diagonal move.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return out;
}

QString RectText(const TRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// Sets the painter for one pass of a closed shape: its outline in the pen's width, or its interior.
void SetShapePass(QPainter& p, bool outline, int penWidth) {
    // White merely marks the pixels: the coverage step reads their alpha and takes the real colour
    // from the pen or brush.
    if (outline) {
        p.setPen(QPen(Qt::white, penWidth));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
    }
}

}  // namespace

TCanvas::TCanvas() = default;

TCanvas::TCanvas(QImage* surface) : TCanvas() {
    SetSurface(surface);
}

TCanvas::~TCanvas() = default;

void TCanvas::SetSurface(QImage* surface) {
    // The canvas stores the pointer without owning the image, so the image must outlive it or be
    // replaced here. Origin, saved states and clip belong to the old surface and are reset; the
    // pen position stays.
    FSurface = surface;
    FOrigin = {};
    FSaved.clear();
    ResetClip();
}

void TCanvas::ResetClip() {
    // The clip starts as the surface's rectangle, and the clip methods below narrow it or bring
    // back a saved one. Pixel loops index scan lines from the clip without further checks, so a
    // clip reaching beyond the surface would write outside the image. Without a surface it is
    // empty.
    FClip = FSurface ? QRegion(FSurface->rect()) : QRegion();
}

void TCanvas::SetClipRect(const TRect& r) {
    // A new clip rectangle replaces the old one, so the full surface is restored first;
    // IntersectClipRect leaves this step out and narrows what is there.
    ResetClip();
    FClip &= QRegion(Dev(r));
}

void TCanvas::IntersectClipRect(const TRect& r) {
    FClip &= QRegion(Dev(r));
}
void TCanvas::ExcludeClipRect(const TRect& r) {
    FClip -= QRegion(Dev(r));
}

void TCanvas::SetClipRegion(const QRegion& logical) {
    ResetClip();
    // The clip is stored in device coordinates, so a logical region is moved by the origin on the
    // way in, and ClipRegion moves it back. Changing the origin later does not move a clip already
    // set.
    FClip &= logical.translated(FOrigin.X, FOrigin.Y);
}

QRegion TCanvas::ClipRegion() const {
    return FClip.translated(-FOrigin.X, -FOrigin.Y);
}
TRect TCanvas::ClipRect() const {
    return TRect::FromQRect(FClip.boundingRect().translated(-FOrigin.X, -FOrigin.Y));
}

int TCanvas::SaveDC() {
    // Clip, origin and pen position are saved, not pen, brush or font. The result is the new
    // depth, counted from 1, and can be given to RestoreDC.
    FSaved.push_back({FClip, FOrigin, FPenPos});
    return static_cast<int>(FSaved.size());
}

bool TCanvas::RestoreDC(int index) {
    if (FSaved.empty()) return false;
    std::size_t keep;
    if (index < 0) {
        // A negative index counts back from the latest state and a positive one names a depth.
        // With three states saved, -1 restores the third and keeps two, while 1 restores the first
        // and keeps none.
        if (static_cast<std::size_t>(-index) > FSaved.size()) return false;
        keep = FSaved.size() - static_cast<std::size_t>(-index);
    } else {
        if (index == 0 || static_cast<std::size_t>(index) > FSaved.size()) return false;
        keep = static_cast<std::size_t>(index - 1);
    }
    // The state is copied out because the resize below destroys it together with those saved after
    // it.
    const SavedState s = FSaved[keep];
    FSaved.resize(keep);
    FClip = s.Clip;
    FOrigin = s.Origin;
    FPenPos = s.PenPos;
    return true;
}

void TCanvas::Log(const QString& line) {
    if (FLog) FLog->append(line);
}

void TCanvas::Touched() {
    if (OnDrawn) OnDrawn();
}

namespace {

// Whether a device point lies in the clip; most clips are one rectangle, tested without the
// region's own look-up (lines and frames test every pixel).
bool InClip(const QRegion& clip, int x, int y) {
    return clip.rectCount() == 1 ? clip.boundingRect().contains(x, y) : clip.contains(QPoint(x, y));
}

}  // namespace

void TCanvas::PutDev(int x, int y, QRgb color, TPenMode mode) {
    // The clip test doubles as the bounds check for the scan line, because the clip lies within
    // the surface.
    if (!FSurface || !InClip(FClip, x, y)) return;
    QRgb* line = reinterpret_cast<QRgb*>(FSurface->scanLine(y));
    line[x] = Rop2(line[x], color, mode);
}

void TCanvas::FillDev(const QRect& r, TColor color, TPenMode mode) {
    if (!FSurface || r.isEmpty()) return;
    const QRgb c = ToQRgb(color);
    // Fills are most of a repaint (every cell's background): the copy mode writes whole spans.
    uchar* bits = FSurface->bits();
    // The image's bits are fetched once for the whole fill, as QImage checks for shared data on
    // each writable access.
    const qsizetype stride = FSurface->bytesPerLine();
    const QRgb solid = Rop2(0, c, pmCopy);
    // Expects a part already cut to the clip. QRect's right and bottom are the last pixels inside,
    // hence the + 1 for the end of the span and the <= in the loops.
    auto fill = [&](const QRect& part) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
            if (mode == pmCopy)
                std::fill(line + part.left(), line + part.right() + 1, solid);
            else
                for (int x = part.left(); x <= part.right(); ++x) line[x] = Rop2(line[x], c, mode);
        }
    };
    // A clip of one rectangle (the usual case) is intersected without building a region.
    if (FClip.rectCount() == 1) {
        const QRect part = FClip.boundingRect() & r;
        if (!part.isEmpty()) fill(part);
        return;
    }
    // The rectangles of a region do not overlap, so a mode such as XOR still touches each pixel
    // once.
    for (const QRect& part : FClip.intersected(r)) fill(part);
}

void TCanvas::FillBrushDev(const QRect& r) {
    // A solid brush goes the fast way; a hatch sets its lines and leaves the pixels between them
    // alone. Both use the pen's raster mode, which is why FillRect has to switch the mode for a
    // while.
    if (Brush.Style() == bsClear || !FSurface) return;
    if (Brush.Style() == bsSolid) {
        FillDev(r, Brush.Color(), Pen.Mode());
        return;
    }
    const QRgb c = ToQRgb(Brush.Color());
    for (const QRect& part : FClip.intersected(r))
        for (int y = part.top(); y <= part.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(FSurface->scanLine(y));
            for (int x = part.left(); x <= part.right(); ++x)
                if (HatchHit(Brush.Style(), x, y)) line[x] = Rop2(line[x], c, Pen.Mode());
        }
}

// One-pixel pen line in device coordinates (Bresenham); GDI leaves out the last point.
void TCanvas::PenLineDev(int x0, int y0, int x1, int y1, bool includeLast) {
    if (Pen.Style() == psClear) return;
    // A wide pen is painted as coverage, in the outline pass alone, so the brush fills nothing.
    // Dash styles are not applied to it, and includeLast has no effect because the round caps
    // reach past both ends.
    if (Pen.Width() > 1) {
        const int w = Pen.Width();
        const QRect bounds =
            QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)))
                .adjusted(-w, -w, w, w);
        ShapeWithPainter(
            [&](QPainter& p, bool outline) {
                if (!outline) return;
                p.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawLine(x0, y0, x1, y1);
            },
            bounds);
        return;
    }
    const QRgb pen = ToQRgb(Pen.Color());
    const std::vector<int>& pattern = PenPattern(Pen.Style());
    // A solid straight line (every grid line) is a one-pixel span, filled as one rather than
    // pixel by pixel; the same pixels, end point left out unless asked.
    constexpr int kNear = 1 << 24;
    // The coordinate limit keeps the span's arithmetic well inside an int; longer lines go through
    // the general path, which cuts them.
    if (pattern.empty() && FSurface && (x0 == x1 || y0 == y1) && std::abs(x0) < kNear &&
        std::abs(x1) < kNear && std::abs(y0) < kNear && std::abs(y1) < kNear) {
        if (x0 == x1 && y0 == y1) {
            if (includeLast) PutDev(x0, y0, pen, Pen.Mode());
            return;
        }
        // Moves the end one step back towards the start along the line: from 2 to 6 it becomes 5,
        // from 6 to 2 it becomes 3. On the axis that does not change both terms are 0.
        const int lx = includeLast ? x1 : x1 - (x1 > x0) + (x1 < x0);
        const int ly = includeLast ? y1 : y1 - (y1 > y0) + (y1 < y0);
        const QRect span(QPoint(std::min(x0, lx), std::min(y0, ly)),
                         QPoint(std::max(x0, lx), std::max(y0, ly)));
        FillDev(span & FSurface->rect(), Pen.Color(), Pen.Mode());
        return;
    }
    // With a solid brush the gaps of a dashed line are painted in the brush colour, in copy mode
    // whatever the pen's mode; with another brush they show what was there.
    const bool opaqueGaps = Brush.Style() == bsSolid;
    const QRgb gap = ToQRgb(Brush.Color());
    std::size_t seg = 0;
    int left = pattern.empty() ? 0 : pattern[0];
    for (const QPoint& q : LinePixels(x0, y0, x1, y1, includeLast, FSurface ? FSurface->rect() : QRect())) {
        bool on = true;
        if (!pattern.empty()) {
            on = seg % 2 == 0;
            // The state of the pixel is read before the counter moves. With the pattern 3, 3 the
            // third pixel brings left to 0 but is still drawn, and the fourth is the first of the
            // gap. The pattern begins again with each call, so also at each corner of a polyline.
            if (--left == 0) {
                seg = (seg + 1) % pattern.size();
                left = pattern[seg];
            }
        }
        if (on)
            PutDev(q.x(), q.y(), pen, Pen.Mode());
        else if (opaqueGaps)
            PutDev(q.x(), q.y(), gap, pmCopy);
    }
}

// Coverage images are white where the shape is; pixels are combined with the raster mode one by
// one so that XOR and the other modes stay exact.
void TCanvas::ApplyCoverage(const QImage& coverage, QPoint topLeft, TColor color, TPenMode mode) {
    // The caller must have a surface, and coverage must be a 32-bit image with alpha whose first
    // pixel sits at topLeft. Cutting the area to the clip keeps the indexes inside both images.
    const QRgb c = ToQRgb(color);
    const QRect area(topLeft, coverage.size());
    for (const QRect& part : FClip.intersected(area))
        for (int y = part.top(); y <= part.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(FSurface->scanLine(y));
            const QRgb* cov = reinterpret_cast<const QRgb*>(coverage.constScanLine(y - topLeft.y()));
            for (int x = part.left(); x <= part.right(); ++x)
                if (qAlpha(cov[x - topLeft.x()]) >= 128) line[x] = Rop2(line[x], c, mode);
        }
}

void TCanvas::ShapeWithPainter(const std::function<void(QPainter&, bool)>& draw, const QRect& bounds) {
    if (!FSurface) return;
    // Limiting the area to the surface bounds the two temporary images, however large the shape
    // is.
    const QRect area = bounds.intersected(FSurface->rect());
    if (area.isEmpty()) return;
    QImage fill(area.size(), QImage::Format_ARGB32);
    QImage outline(area.size(), QImage::Format_ARGB32);
    fill.fill(Qt::transparent);
    outline.fill(Qt::transparent);
    // The callback runs twice, first for the interior and then for the outline, and works in
    // device coordinates; the translation moves them onto the small images. Antialiasing is off so
    // pixels are either in or out.
    for (int pass = 0; pass < 2; ++pass) {
        QPainter p(pass == 0 ? &fill : &outline);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-area.left(), -area.top());
        draw(p, pass == 1);
    }
    // Where the outline covers a pixel the interior does not, so each pixel is combined once.
    for (int y = 0; y < fill.height(); ++y) {
        QRgb* f = reinterpret_cast<QRgb*>(fill.scanLine(y));
        const QRgb* o = reinterpret_cast<const QRgb*>(outline.constScanLine(y));
        // The outline is taken out of the interior even when the pen is clear, so a shape without
        // a pen leaves its border pixels as they were.
        for (int x = 0; x < fill.width(); ++x)
            if (qAlpha(o[x]) >= 128) f[x] = 0;
    }
    if (Brush.Style() != bsClear) ApplyCoverage(fill, area.topLeft(), Brush.Color(), Pen.Mode());
    if (Pen.Style() != psClear) ApplyCoverage(outline, area.topLeft(), Pen.Color(), Pen.Mode());
}

// ---- canvas: drawing calls ------------------------------------------------------------------

void TCanvas::MoveTo(int x, int y) {
    FPenPos = {x, y};
    if (Logging()) Log(QStringLiteral("MoveTo %1,%2").arg(x).arg(y));
}

void TCanvas::LineTo(int x, int y) {
    if (Logging()) Log(QStringLiteral("LineTo %1,%2").arg(x).arg(y));
    // The end point is left out, so a chain of LineTo calls draws each joint once, as the start of
    // the next line. This matters in XOR mode, where a second hit would undo the first.
    PenLineDev(FPenPos.X + FOrigin.X, FPenPos.Y + FOrigin.Y, x + FOrigin.X, y + FOrigin.Y, false);
    FPenPos = {x, y};
    Touched();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (Logging()) Log(QStringLiteral("Polyline %1").arg(points.size()));
    // Fewer than two points draw nothing. Unlike LineTo, this leaves the pen position where it
    // was.
    for (std::size_t i = 1; i < points.size(); ++i)
        PenLineDev(points[i - 1].X + FOrigin.X, points[i - 1].Y + FOrigin.Y, points[i].X + FOrigin.X,
                   points[i].Y + FOrigin.Y, false);
    Touched();
}

void TCanvas::Rectangle(int l, int t, int r, int b) {
    if (Logging()) Log(QStringLiteral("Rectangle %1").arg(RectText({l, t, r, b})));
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const QRect d = Dev({l, t, r, b});
    if (Pen.Style() == psClear) {
        // Without a pen GDI's rectangle is one pixel smaller in each direction.
        FillBrushDev(d.adjusted(0, 0, -1, -1));
    } else if (Pen.Width() > 1) {
        // The width is capped so the frame cannot reach beyond the rectangle. For 10 x 6 and a pen
        // of 9 it becomes min(9, 6 / 2 + 1) = 4, which leaves an empty interior, and the frame
        // covers the whole rectangle.
        const int w = std::min(Pen.Width(), std::min(d.width(), d.height()) / 2 + 1);
        FillBrushDev(d.adjusted(w, w, -w, -w));
        // The frame is cut out as a region, whose parts do not overlap at the corners, so raster
        // modes hit each pixel once.
        const QRegion frame = QRegion(d) - QRegion(d.adjusted(w, w, -w, -w));
        for (const QRect& part : frame) FillDev(part, Pen.Color(), Pen.Mode());
    } else if (d.width() > 0 && d.height() > 0) {
        FillBrushDev(d.adjusted(1, 1, -1, -1));
        const int x0 = d.left(), y0 = d.top(), x1 = d.left() + d.width() - 1, y1 = d.top() + d.height() - 1;
        // A rectangle one pixel wide or high is a single line with its end included; going round
        // it would pass over the same pixels twice.
        if (x0 == x1 || y0 == y1) {
            PenLineDev(x0, y0, x1, y1, true);
        } else {
            // The four sides run in a circle and each leaves out its end, which the next one
            // starts with. A 3 x 3 rectangle gets four sides of two pixels, its eight border
            // pixels, each drawn once.
            PenLineDev(x0, y0, x1, y0, false);
            PenLineDev(x1, y0, x1, y1, false);
            PenLineDev(x1, y1, x0, y1, false);
            PenLineDev(x0, y1, x0, y0, false);
        }
    }
    Touched();
}

void TCanvas::FillRect(const TRect& r) {
    if (Logging()) Log(QStringLiteral("FillRect %1").arg(RectText(r)));
    if (Brush.Style() == bsSolid)
        FillDev(Dev(r), Brush.Color(), pmCopy);
    else if (Brush.Style() != bsClear) {
        // FillBrushDev paints with the pen's mode, but FillRect has to replace what is there, so
        // the mode is set to copy for this call and then put back.
        const TPenMode saved = Pen.Mode();
        Pen.SetMode(pmCopy);
        FillBrushDev(Dev(r));
        Pen.SetMode(saved);
    }
    Touched();
}

void TCanvas::FrameRect(const TRect& r) {
    if (Logging()) Log(QStringLiteral("FrameRect %1").arg(RectText(r)));
    const QRect d = Dev(r);
    if (Brush.Style() != bsClear && !d.isEmpty()) {
        // For a rectangle up to two pixels wide or high the inner part is empty, so the frame is
        // the whole rectangle.
        const QRegion frame = QRegion(d) - QRegion(d.adjusted(1, 1, -1, -1));
        for (const QRect& part : frame) FillDev(part, Brush.Color(), pmCopy);
    }
    Touched();
}

void TCanvas::Ellipse(int l, int t, int r, int b) {
    if (Logging()) Log(QStringLiteral("Ellipse %1").arg(RectText({l, t, r, b})));
    const QRect d = Dev({std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
    // The rasteriser fills a flat ellipse one pixel beyond the rectangle's left side (and a
    // painter clip does not hold it back): the passes are drawn only inside the rectangle (right
    // and bottom excluded), widened by half the width of a wider pen.
    const int half = Pen.Width() / 2;
    ShapeWithPainter(
        [&](QPainter& p, bool outline) {
            SetShapePass(p, outline, Pen.Width());
            p.drawEllipse(d.adjusted(0, 0, -1, -1));
        },
        d.adjusted(-half, -half, half, half));
    Touched();
}

void TCanvas::RoundRect(int l, int t, int r, int b, int cornerW, int cornerH) {
    if (Logging())
        Log(QStringLiteral("RoundRect %1 %2,%3").arg(RectText({l, t, r, b})).arg(cornerW).arg(cornerH));
    const QRect d = Dev({std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
    ShapeWithPainter(
        [&](QPainter& p, bool outline) {
            SetShapePass(p, outline, Pen.Width());
            // The corner sizes are full widths and heights of the corner ellipse while the painter
            // wants radii, so 10 becomes 5.0. One pixel is taken off right and bottom because the
            // painter's outline covers one pixel more than the rectangle's size.
            p.drawRoundedRect(d.adjusted(0, 0, -1, -1), cornerW / 2.0, cornerH / 2.0);
        },
        d.adjusted(-Pen.Width(), -Pen.Width(), Pen.Width(), Pen.Width()));
    Touched();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (Logging()) Log(QStringLiteral("Polygon %1").arg(points.size()));
    if (points.size() < 2) return;
    QPolygon poly;
    // The points are moved to device coordinates here, since the callback below works in those.
    for (const TPoint& p : points) poly << QPoint(p.X + FOrigin.X, p.Y + FOrigin.Y);
    const int w = Pen.Width();
    ShapeWithPainter(
        [&](QPainter& p, bool outline) {
            if (!outline || w > 1) {
                SetShapePass(p, outline, w);
                p.drawPolygon(poly, Qt::OddEvenFill);
            } else {
                // One-pixel outlines are the closed chain of GDI lines: every vertex is the start
                // of an edge, so each is drawn, and no pixel twice.
                p.setPen(QPen(Qt::white, 0));
                for (int i = 0; i < poly.size(); ++i) {
                    // The index wraps, so the last vertex is joined to the first and the outline
                    // closes without repeating the first point.
                    const QPoint a = poly[i], b = poly[(i + 1) % poly.size()];
                    // The surface can be used without a test because ShapeWithPainter returns
                    // before calling back when there is none.
                    for (const QPoint& q : LinePixels(a.x(), a.y(), b.x(), b.y(), false, FSurface->rect()))
                        p.drawPoint(q);
                }
            }
        },
        poly.boundingRect().adjusted(-w, -w, w + 1, w + 1));
    Touched();
}

// The area is found first and painted afterwards, so a brush of the matched colour or a hatch
// cannot change which pixels belong to it. Pixels outside the clip bound the area like a border.
void TCanvas::FloodFill(int x, int y, TColor colour, TFillStyle style) {
    if (Logging())
        Log(QStringLiteral("FloodFill %1,%2 %3 %4").arg(x).arg(y).arg(colour, 0, 16).arg(int(style)));
    if (!FSurface) return;
    const QRect bounds = FClip.boundingRect().intersected(FSurface->rect());
    const QPoint start(x + FOrigin.X, y + FOrigin.Y);
    // The bounding rectangle alone is not enough: with a clip of several parts the start can lie
    // between them.
    if (!bounds.contains(start) || !FClip.contains(start)) return;
    const int w = bounds.width(), h = bounds.height();
    // 0: outside the clip, 1: inside and not yet taken, 2: taken.
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    auto at = [&](int dx, int dy) -> std::uint8_t& {
        return cell[static_cast<std::size_t>(dy - bounds.top()) * static_cast<std::size_t>(w) +
                    static_cast<std::size_t>(dx - bounds.left())];
    };
    for (const QRect& part : FClip.intersected(bounds))
        for (int dy = part.top(); dy <= part.bottom(); ++dy)
            for (int dx = part.left(); dx <= part.right(); ++dx) at(dx, dy) = 1;
    // Alpha is masked off on both sides of the comparison, so pixels are matched by their colour
    // bits.
    const QRgb key = ToQRgb(colour) & 0xFFFFFF;
    auto fillable = [&](int dx, int dy) {
        if (at(dx, dy) != 1) return false;
        // fsSurface spreads over pixels of the given colour; the other style spreads over
        // everything else and stops at that colour.
        const bool same = (FSurface->pixel(dx, dy) & 0xFFFFFF) == key;
        return style == fsSurface ? same : !same;
    };
    if (!fillable(start.x(), start.y())) return;
    // An explicit list replaces recursion, whose depth could grow with the number of pixels in the
    // area.
    std::vector<QPoint> todo{start};
    std::vector<QPoint> area;
    at(start.x(), start.y()) = 2;
    while (!todo.empty()) {
        const QPoint q = todo.back();
        todo.pop_back();
        area.push_back(q);
        const QPoint next[4] = {
            {q.x() - 1, q.y()}, {q.x() + 1, q.y()}, {q.x(), q.y() - 1}, {q.x(), q.y() + 1}};
        for (const QPoint& n : next)
            if (bounds.contains(n) && fillable(n.x(), n.y())) {
                // A pixel is marked when it is put on the list, not when it is taken off, so
                // several neighbours cannot add it again and the list stays within the number of
                // cells.
                at(n.x(), n.y()) = 2;
                todo.push_back(n);
            }
    }
    if (Brush.Style() != bsClear) {
        const QRgb fill = ToQRgb(Brush.Color());
        // HatchHit lets every pixel through for a solid brush. Gaps of a hatch keep their old
        // colour.
        for (const QPoint& q : area)
            if (HatchHit(Brush.Style(), q.x(), q.y())) PutDev(q.x(), q.y(), fill, pmCopy);
    }
    Touched();
}

TColor TCanvas::Pixel(int x, int y) const {
    const int dx = x + FOrigin.X, dy = y + FOrigin.Y;
    // Reading is bounded by the surface and not by the clip, so a clipped pixel can still be read;
    // outside the surface the answer is clNone.
    if (!FSurface || !FSurface->rect().contains(dx, dy)) return clNone;
    return FromQRgb(FSurface->pixel(dx, dy));
}

void TCanvas::SetPixel(int x, int y, TColor c) {
    if (Logging()) Log(QStringLiteral("SetPixel %1,%2").arg(x).arg(y));
    PutDev(x + FOrigin.X, y + FOrigin.Y, ToQRgb(c), pmCopy);
    Touched();
}

// The focus rectangle inverts every other pixel of a one-pixel frame, the pattern fixed to the
// surface's grid, so drawing it twice restores the picture.
void TCanvas::DrawFocusRect(const TRect& r) {
    if (Logging()) Log(QStringLiteral("DrawFocusRect %1").arg(RectText(r)));
    const QRect d = Dev(r);
    if (d.isEmpty()) return;
    const int x0 = d.left(), y0 = d.top(), x1 = d.right(), y1 = d.bottom();
    auto hit = [&](int x, int y) {
        if (((x + y) & 1) == 0) PutDev(x, y, 0xFFFFFFFF, pmXor);
    };
    for (int x = x0; x <= x1; ++x) {
        hit(x, y0);
        // For a frame one pixel high both rows are the same, and a second inversion would cancel
        // the first. The column check below guards narrow frames in the same way.
        if (y1 != y0) hit(x, y1);
    }
    // The corners were done with the rows, so the columns begin and end one pixel further in.
    for (int y = y0 + 1; y < y1; ++y) {
        hit(x0, y);
        if (x1 != x0) hit(x1, y);
    }
    Touched();
}

bool TCanvas::DrawEdge(TRect& r, std::uint32_t edge, std::uint32_t flags) {
    if (Logging()) Log(QStringLiteral("DrawEdge %1 %2 %3").arg(RectText(r)).arg(edge).arg(flags));
    struct Pair {
        TColor TopLeft, BottomRight;
    };
    // Picks the colours of one ring, the outer or the inner. Mono and flat come first and give
    // both rings a colour whatever the edge bits say; a ring with neither a raised nor a sunken
    // bit gets clNone.
    auto colours = [&](bool outer) -> Pair {
        const bool raised = outer ? (edge & BDR_RAISEDOUTER) : (edge & BDR_RAISEDINNER);
        const bool sunken = outer ? (edge & BDR_SUNKENOUTER) : (edge & BDR_SUNKENINNER);
        if (flags & BF_MONO) return {clWindowFrame, clWindowFrame};
        if (flags & BF_FLAT) return {clBtnShadow, clBtnShadow};
        if (outer) {
            if (raised) return {(flags & BF_SOFT) ? clBtnHighlight : cl3DLight, cl3DDkShadow};
            if (sunken) return {clBtnShadow, clBtnHighlight};
        } else {
            if (raised) return {(flags & BF_SOFT) ? cl3DLight : clBtnHighlight, clBtnShadow};
            if (sunken) return {cl3DDkShadow, cl3DLight};
        }
        return {clNone, clNone};
    };
    TRect cur = r;
    for (int ring = 0; ring < 2; ++ring) {
        const Pair c = colours(ring == 0);
        // A missing ring is skipped without shrinking the rectangle, so an inner ring alone is
        // drawn at the very edge.
        if (c.TopLeft == clNone || cur.IsEmpty()) continue;
        const QRect d = Dev(cur);
        const int x0 = d.left(), y0 = d.top(), x1 = d.right(), y1 = d.bottom();
        // Bottom and right are painted last and so own the two corners they share with left and
        // top.
        if (flags & BF_TOP) FillDev(QRect(x0, y0, x1 - x0 + 1, 1), c.TopLeft, pmCopy);
        if (flags & BF_LEFT) FillDev(QRect(x0, y0, 1, y1 - y0 + 1), c.TopLeft, pmCopy);
        if (flags & BF_BOTTOM) FillDev(QRect(x0, y1, x1 - x0 + 1, 1), c.BottomRight, pmCopy);
        if (flags & BF_RIGHT) FillDev(QRect(x1, y0, 1, y1 - y0 + 1), c.BottomRight, pmCopy);
        // The rectangle shrinks on the sides that were asked for. With both rings and all four
        // sides, 0,0,20,10 becomes 2,2,18,8, which is what BF_MIDDLE fills and BF_ADJUST hands
        // back.
        if (flags & BF_LEFT) ++cur.Left;
        if (flags & BF_TOP) ++cur.Top;
        if (flags & BF_RIGHT) --cur.Right;
        if (flags & BF_BOTTOM) --cur.Bottom;
    }
    if ((flags & BF_MIDDLE) && !cur.IsEmpty())
        FillDev(Dev(cur), (flags & BF_MONO) ? clWindow : clBtnFace, pmCopy);
    if (flags & BF_ADJUST) r = cur;
    Touched();
    return true;
}

bool TCanvas::DrawFrameControl(const TRect& r, std::uint32_t type, std::uint32_t state) {
    if (Logging()) Log(QStringLiteral("DrawFrameControl %1 %2 %3").arg(RectText(r)).arg(type).arg(state));
    const bool pushed = state & DFCS_PUSHED, inactive = state & DFCS_INACTIVE, flat = state & DFCS_FLAT;
    const TColor glyph = inactive ? clGrayText : clBtnText;
    if (type == DFC_BUTTON && (state & 0xFF) == DFCS_BUTTONPUSH) {
        // DrawEdge shrinks the rectangle it is given, so it works on a copy. It also writes its
        // own log line and reports the drawing itself, so one control can produce two log entries.
        TRect b = r;
        DrawEdge(b, pushed ? EDGE_SUNKEN : EDGE_RAISED,
                 BF_RECT | BF_ADJUST | BF_MIDDLE | (flat ? std::uint32_t{BF_FLAT} : 0u));
    } else if (type == DFC_BUTTON && (state & 0xFF) == DFCS_BUTTONRADIO) {
        // The circle takes the shorter side and sits at the top left of the rectangle, not in its
        // centre.
        const int s = std::min(r.Width(), r.Height());
        const QRect d = Dev(Bounds(r.Left, r.Top, s, s));
        const QColor fillColour = QColor::fromRgb(ToQRgb(pushed || inactive ? clBtnFace : clWindow));
        QImage* surf = FSurface;
        if (surf) {
            QPainter p(surf);
            // This branch paints straight on the surface with QPainter, which knows nothing of the
            // canvas's clip until it is set here.
            p.setClipRegion(FClip);
            p.setPen(QColor::fromRgb(ToQRgb(clBtnShadow)));
            p.setBrush(fillColour);
            p.drawEllipse(d.adjusted(0, 0, -1, -1));
            if (state & DFCS_CHECKED) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor::fromRgb(ToQRgb(glyph)));
                // The dot's radius follows the size: a circle of 13 pixels gets 13 / 5 + 1 = 3.
                p.drawEllipse(d.center(), s / 5 + 1, s / 5 + 1);
            }
        }
    } else if (type == DFC_BUTTON && (state & 0xFF) == DFCS_BUTTONCHECK) {
        TRect b = r;
        DrawEdge(b, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (flat ? std::uint32_t{BF_FLAT} : 0u));
        FillDev(Dev(b), pushed || inactive ? clBtnFace : clWindow, pmCopy);
        if (state & DFCS_CHECKED) {
            // A check mark: a short stroke down to the right and a long one up, three pixels thick.
            const int cx = b.Left + b.Width() / 2 - 1, cy = b.Top + b.Height() / 2 + 1;
            for (int t = 0; t < 3; ++t)
                for (int i = 0; i < 3; ++i) {
                    PutDev(cx - 3 + i + FOrigin.X, cy - 2 + i + t + FOrigin.Y, ToQRgb(glyph), pmCopy);
                }
            for (int t = 0; t < 3; ++t)
                for (int i = 0; i < 5; ++i)
                    PutDev(cx + i + FOrigin.X, cy - i + t + FOrigin.Y, ToQRgb(glyph), pmCopy);
        }
    } else if (type == DFC_SCROLL) {
        TRect b = r;
        DrawEdge(b, pushed ? EDGE_SUNKEN : EDGE_RAISED,
                 BF_RECT | BF_ADJUST | BF_MIDDLE | (flat ? std::uint32_t{BF_FLAT} : 0u));
        // A filled triangle pointing the scroll direction, centred in the button face.
        const int kind = static_cast<int>(state & 0xFF);
        const int size = std::max(2, std::min(b.Width(), b.Height()) / 3);
        const int cx = b.Left + b.Width() / 2 + (pushed ? 1 : 0),
                  cy = b.Top + b.Height() / 2 + (pushed ? 1 : 0);
        // Step i draws a bar of 2 * i + 1 pixels, starting at the tip: a size of 3 gives 1, 3 and
        // 5. The direction decides on which side the tip lies and whether the bars are rows or
        // columns.
        for (int i = 0; i < size; ++i) {
            const int half = i;
            switch (kind) {
                case DFCS_SCROLLUP:
                    FillDev(Dev(Rect(cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1)),
                            glyph, pmCopy);
                    break;
                case DFCS_SCROLLLEFT:
                    FillDev(Dev(Rect(cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1)),
                            glyph, pmCopy);
                    break;
                case DFCS_SCROLLRIGHT:
                    FillDev(Dev(Rect(cx + size / 2 - i, cy - half, cx + size / 2 - i + 1, cy + half + 1)),
                            glyph, pmCopy);
                    break;
                default:  // down and the combo box arrow
                    FillDev(Dev(Rect(cx - half, cy + size / 2 - i, cx + half + 1, cy + size / 2 - i + 1)),
                            glyph, pmCopy);
                    break;
            }
        }
    } else {
        // An unknown type or button kind draws nothing and does not count as drawing, though the
        // call has already been logged.
        return false;
    }
    Touched();
    return true;
}

// ---- text -----------------------------------------------------------------------------------

namespace {

// What the canvas knows of one font at one resolution: its metrics, the widths of texts and the
// glyphs of drawn lines. A grid repaints the same cell texts in the same few fonts again and again;
// making metrics and shaping a text (for its width or to draw it) is most of what drawing it costs.
// The memo forgets everything once it holds many fonts or texts.
struct TFontMemo {
    QFont Font;
    int Dpi = 0;  // the surface's, 0 without a surface
    QFontMetrics Metrics;
    TTextMetric Text;
    QHash<QString, int> Widths;
    // Drawn lines: a line is shaped by the painter the first time it is drawn and its glyphs
    // are kept from the second time on, so paging through texts drawn once costs no more.
    struct TGlyphs {
        bool Kept = false;
        QList<QGlyphRun> Runs;  // baseline at 0
    };
    QHash<QString, TGlyphs> Glyphs;
};

struct TFontMemos {
    std::vector<std::unique_ptr<TFontMemo>> Fonts;
    int Held = 0;  // texts held over all fonts
    static constexpr int kMostTexts = 20000;
    // Called just before a text is added to a map. Going over the limit empties the maps but keeps
    // the font entries, so a TFontMemo reference stays valid while pointers to kept glyphs do not.
    // The count restarts at 1 for the text about to be added.
    void Counted() {
        if (++Held <= kMostTexts) return;
        for (auto& m : Fonts) {
            m->Widths.clear();
            m->Glyphs.clear();
        }
        Held = 1;
    }
};

TFontMemos& Memos() {
    // Each thread has its own memos, so no locking is needed and references must not be passed
    // between threads.
    static thread_local TFontMemos memos;
    return memos;
}

TFontMemo& FontMemo(const QFont& font, QPaintDevice* surface) {
    TFontMemos& memos = Memos();
    // Metrics depend on the resolution, so the same font gets one entry for each resolution it is
    // used at.
    const int dpi = surface ? surface->logicalDpiY() : 0;
    for (auto& m : memos.Fonts)
        if (m->Dpi == dpi && m->Font == font) return *m;
    // Dropping the fonts ends the life of their memos. A reference returned earlier is therefore
    // good until a call with a font or resolution not held yet.
    if (memos.Fonts.size() >= 16) {
        memos.Fonts.clear();
        memos.Held = 0;
    }
    QFontMetrics fm = surface ? QFontMetrics(font, surface) : QFontMetrics(font);
    auto m = std::make_unique<TFontMemo>(TFontMemo{font, dpi, fm, {}, {}, {}});
    // The memo lives on the heap, so this reference stays good when the pointer moves into the
    // list.
    TTextMetric& tm = m->Text;
    tm.Ascent = fm.ascent();
    tm.Descent = fm.descent();
    tm.Height = tm.Ascent + tm.Descent;
    // The part of the cell above the em: with ascent 11, descent 3 and an em of 11 pixels it is 3.
    // The font must have its size set in pixels, as ToQFont does.
    tm.InternalLeading = std::max(0, tm.Height - font.pixelSize());
    tm.ExternalLeading = std::max(0, fm.leading());
    tm.AveCharWidth = fm.averageCharWidth();
    tm.MaxCharWidth = fm.maxWidth();
    memos.Fonts.push_back(std::move(m));
    return *memos.Fonts.back();
}

int MemoAdvance(TFontMemo& memo, const QString& text) {
    if (const auto it = memo.Widths.constFind(text); it != memo.Widths.constEnd()) return *it;
    const int w = memo.Metrics.horizontalAdvance(text);
    // Counting comes before the insert because it may empty the map; the other way round the new
    // entry could be lost at once.
    Memos().Counted();
    memo.Widths.insert(text, w);
    return w;
}

// Whether a line's glyphs may be shaped once and drawn again: left to right, and nothing a line
// layout would treat otherwise than the painter's one-line text (tabs, controls, line breaks).
bool GlyphsReusable(const QString& line) {
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        // Surrogates are refused because the direction is asked of one 16-bit unit, and half a
        // pair does not tell the direction of its character.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029 || c.isHighSurrogate() ||
            c.isLowSurrogate() || c.direction() == QChar::DirR || c.direction() == QChar::DirAL ||
            (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200F)
            return false;
    }
    return true;
}

// The kept glyphs of a line drawn before, or null the first time (the line is then noted).
const QList<QGlyphRun>* MemoGlyphs(TFontMemo& memo, QPaintDevice* surface, const QString& line) {
    // A line passes through three states: unknown, noted on first sight, and kept with glyphs from
    // the second. The pointer returned stays good until the map is changed, so callers use it at
    // once.
    auto it = memo.Glyphs.find(line);
    if (it == memo.Glyphs.end()) {
        Memos().Counted();
        memo.Glyphs.insert(line, {});
        return nullptr;
    }
    if (it->Kept) return &it->Runs;
    QTextLayout layout(line, memo.Font, surface);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine one = layout.createLine();
    one.setPosition(QPointF(0, 0));
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    // The layout measures from the top of the line; subtracting the ascent puts the baseline at 0,
    // and DrawTextLine then adds the font's ascent as it does for painter text.
    const qreal baseline = one.ascent();
    for (QGlyphRun& run : runs) {
        QList<QPointF> at = run.positions();
        for (QPointF& q : at) q.ry() -= baseline;
        run.setPositions(at);
    }
    it->Kept = true;
    it->Runs = std::move(runs);
    return &it->Runs;
}

}  // namespace

TTextMetric TCanvas::TextMetrics() const {
    return FontMemo(Font.ToQFont(), FSurface).Text;
}

int TCanvas::TextWidth(const QString& text) const {
    return TextExtent(text).cx;
}
int TCanvas::TextHeight(const QString& text) const {
    return TextExtent(text).cy;
}

TSize TCanvas::TextExtent(const QString& text) const {
    TFontMemo& memo = FontMemo(Font.ToQFont(), FSurface);
    // The height comes from the font alone, so an empty text still has a full line's height and a
    // width of 0.
    return {MemoAdvance(memo, text), memo.Text.Height};
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    if (Logging()) Log(QStringLiteral("TextOut %1,%2 %3").arg(x).arg(y).arg(text));
    const TSize ext = TextExtent(text);
    const QRect d = Dev(Bounds(x, y, ext.cx, ext.cy));
    // The background box is measured for horizontal text, so it is left out for a turned font,
    // which it would not fit.
    if (Font.Orientation() == 0 && Brush.Style() == bsSolid) FillDev(d, Brush.Color(), pmCopy);
    DrawTextLine(text, x, y, -1, false, false, QRect());
    // The pen position moves to the end of the text, so a following LineTo starts there.
    FPenPos = {x + ext.cx, y};
    Touched();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const QString& text) {
    if (Logging()) Log(QStringLiteral("TextRect %1 %2,%3 %4").arg(RectText(r)).arg(x).arg(y).arg(text));
    // A hatched brush fills its colour solid here; a clear brush alone leaves the background.
    if (Brush.Style() != bsClear) FillDev(Dev(r), Brush.Color(), pmCopy);
    DrawTextLine(text, x, y, -1, false, false, Dev(r));
    Touched();
}

void TCanvas::DrawTextLine(const QString& line, int x, int y, int underlineIndex, bool prefixOnly, bool rtl,
                           const QRect& clip) {
    if (!FSurface) return;
    const QFont f = Font.ToQFont();
    TFontMemo& memo = FontMemo(f, FSurface);
    const QFontMetrics& fm = memo.Metrics;
    QRegion region = FClip;
    // A null clip stands for no limit beyond the canvas's own; another one narrows a copy, and the
    // canvas's clip stays as it is.
    if (!clip.isNull()) region &= QRegion(clip);
    if (region.isEmpty()) return;
    const QColor colour = QColor::fromRgb(ToQRgb(Font.Color()));
    if (!prefixOnly) {
        QPainter p(FSurface);
        p.setClipRegion(region);
        p.setFont(f);
        p.setPen(colour);
        p.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        p.translate(x + FOrigin.X, y + FOrigin.Y);
        // The orientation is in tenths of a degree counter-clockwise while the painter turns
        // clockwise, so 900 becomes -90.
        if (Font.Orientation() != 0) p.rotate(-Font.Orientation() / 10.0);
        if (rtl) {
            p.drawText(QRect(0, 0, fm.horizontalAdvance(line), fm.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextForceRightToLeft, line);
        } else {
            // The glyphs a repaint draws again are shaped once (decorated fonts keep the
            // painter's own lines under and through the text).
            const QList<QGlyphRun>* kept =
                Font.Orientation() == 0 && !f.underline() && !f.strikeOut() && GlyphsReusable(line)
                    ? MemoGlyphs(memo, FSurface, line)
                    : nullptr;
            if (kept)
                for (const QGlyphRun& run : *kept) p.drawGlyphRun(QPointF(0, fm.ascent()), run);
            else
                p.drawText(0, fm.ascent(), line);
        }
    }
    // The mnemonic underline is set pixel by pixel, apart from the text, so it can be drawn on its
    // own when prefixOnly is set. It starts after the width of the characters before it.
    if (underlineIndex >= 0 && underlineIndex < line.size()) {
        const int ux = x + fm.horizontalAdvance(line.left(underlineIndex));
        const int uw = std::max(1, fm.horizontalAdvance(line.mid(underlineIndex, 1)));
        const int uy = y + fm.ascent() + std::max(1, fm.underlinePos());
        const QRgb c = ToQRgb(Font.Color());
        for (int i = 0; i < uw; ++i) {
            const int dx = ux + i + FOrigin.X, dy = uy + FOrigin.Y;
            // PutDev tests the canvas's clip but not the extra clip of this call, so the narrowed
            // region is tested here.
            if (FSurface->rect().contains(dx, dy) && region.contains(QPoint(dx, dy)))
                PutDev(dx, dy, c, pmCopy);
        }
    }
}

namespace {

// The largest count in [lo, hi] for which fits(count) holds, fits being true up to some count and
// false after it; lo - 1 when none fits.
template <class F>
int LastFitting(int lo, int hi, F fits) {
    // Halving search. With 0 to 7 and counts up to 4 fitting, it tries 3, 5 and 4 and returns 4.
    // The starting value is the answer when nothing fits, so callers with lo = 0 must be ready for
    // -1.
    int best = lo - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (fits(mid)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

struct TextLine {
    QString Text;
    int Underline = -1;  // index of the mnemonic character, or -1
    int Width = -1;      // measured once, when first asked
};

// Removes mnemonic prefixes: "&&" is a literal ampersand, "&x" underlines x.
TextLine StripPrefix(const QString& s, bool noPrefix) {
    TextLine out;
    if (noPrefix) {
        out.Text = s;
        return out;
    }
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
                out.Text += QLatin1Char('&');
                ++i;
            } else if (i + 1 < s.size()) {
                // The next character is added in the following round, so the current length is its
                // index. "Save && E&xit" becomes "Save & Exit" with index 8, the x. A later mark
                // replaces an earlier one, and an ampersand at the very end is dropped.
                out.Underline = static_cast<int>(out.Text.size());
            }
            continue;
        }
        out.Text += s[i];
    }
    return out;
}

}  // namespace

int TCanvas::DrawText(const QString& text, TRect& r, std::uint32_t format, QString* modified) {
    // Text is drawn often (every cell, every run of mini-HTML): the line is formatted only for a log.
    if (Logging()) Log(QStringLiteral("DrawText %1 %2 %3").arg(RectText(r)).arg(format, 0, 16).arg(text));
    // The memo is held through the whole call, although DrawTextLine looks one up too: the font
    // and surface are the same, so it finds this entry and does not clear the list.
    TFontMemo& memo = FontMemo(Font.ToQFont(), FSurface);
    const QFontMetrics& fm = memo.Metrics;
    const TTextMetric tm = memo.Text;
    const int lineHeight = tm.Height + ((format & DT_EXTERNALLEADING) ? tm.ExternalLeading : 0);
    const bool expandTabs = format & DT_EXPANDTABS;
    // The tab size in characters comes from bits 8 to 15 of the format when DT_TABSTOP is set; a
    // zero there keeps 8.
    int tabChars = 8;
    if ((format & DT_TABSTOP) && ((format >> 8) & 0xFF) > 0)
        tabChars = static_cast<int>((format >> 8) & 0xFF);
    const int tabWidth = std::max(1, tabChars * std::max(1, tm.AveCharWidth));

    auto width = [&](const QString& s) {
        if (!expandTabs || !s.contains(QLatin1Char('\t'))) return MemoAdvance(memo, s);
        int w = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (int i = 0; i < parts.size(); ++i) {
            w += fm.horizontalAdvance(parts[i]);
            // A tab goes to the next stop. With stops every 48 pixels, a text of 14 continues at
            // 48, and one that ends exactly at 48 continues at 96. The drawing loop further down
            // uses the same sum, so measured and drawn widths agree.
            if (i + 1 < parts.size()) w = (w / tabWidth + 1) * tabWidth;
        }
        return w;
    };

    // Source lines.
    QStringList raw;
    if (format & DT_SINGLELINE) {
        // Line breaks are removed, not replaced by spaces, so the words on both sides of one run
        // together.
        QString one = text;
        one.remove(QLatin1Char('\r'));
        one.remove(QLatin1Char('\n'));
        raw << one;
    } else {
        QString t = text;
        // The pair is replaced first; taking single carriage returns first would turn each pair
        // into two breaks and add empty lines.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        raw = t.split(QLatin1Char('\n'));
    }

    // Prefixes, then word breaking.
    const bool noPrefix = format & DT_NOPREFIX;
    const int maxWidth = r.Width();
    std::vector<TextLine> lines;
    // A line's width is measured once, however many steps below ask for it (shaping is the cost).
    auto lineWidth = [&](TextLine& line) {
        // The width is kept in the line, so a step that changes the text has to set Width back to
        // -1.
        if (line.Width < 0) line.Width = width(line.Text);
        return line.Width;
    };
    for (const QString& src : raw) {
        TextLine stripped = StripPrefix(src, noPrefix);
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || lineWidth(stripped) <= maxWidth) {
            lines.push_back(stripped);
            continue;
        }
        const QString& s = stripped.Text;
        const int n = static_cast<int>(s.size());
        // Spaces at the end of a piece are not measured or drawn, so they cannot push a word to
        // the next line.
        auto trimmedEnd = [&](int from, int to) {
            while (to > from && s[to - 1] == QLatin1Char(' ')) --to;
            return to;
        };
        auto nextWordEnd = [&](int pos) {
            while (pos < n && s[pos] == QLatin1Char(' ')) ++pos;
            while (pos < n && s[pos] != QLatin1Char(' ')) ++pos;
            return pos;
        };
        int start = 0;
        while (start < n) {
            // Greedy: the most words that fit, found by galloping and then halving over the word
            // ends so long texts stay cheap. A word that alone is too wide stays whole, or for
            // edit controls is cut between characters.
            std::vector<int> ends;
            // Word ends are found as they are asked for, so a long text is not scanned beyond what
            // the search needs. The result is -1 when there are not that many words.
            auto endAt = [&](std::size_t i) {
                while (ends.size() <= i) {
                    const int from = ends.empty() ? start : ends.back();
                    if (from >= n) return -1;
                    ends.push_back(nextWordEnd(from));
                }
                return ends[i];
            };
            auto fits = [&](int e) { return width(s.mid(start, trimmedEnd(start, e) - start)) <= maxWidth; };
            // lo is the last word known to fit and hi the first known not to, or the number of
            // words. The steps are 0, 1, 3, 7 and so on. With six words of which four fit, 0, 1
            // and 3 fit, 7 is past the end and sets hi to 6, and testing 4 leaves lo at 3, the
            // fourth word.
            long lo = -1, hi = -1;
            for (long i = 0;; i = i * 2 + 1) {
                const int e = endAt(static_cast<std::size_t>(i));
                if (e < 0) {
                    hi = static_cast<long>(ends.size());
                    break;
                }
                if (!fits(e)) {
                    hi = i;
                    break;
                }
                lo = i;
            }
            while (hi - lo > 1) {
                const long mid = lo + (hi - lo) / 2;
                (fits(endAt(static_cast<std::size_t>(mid))) ? lo : hi) = mid;
            }
            int best = lo >= 0 ? ends[static_cast<std::size_t>(lo)] : -1;
            if (best < 0) {
                best = nextWordEnd(start);
                if (format & DT_EDITCONTROL) {
                    const int count = LastFitting(1, best - start,
                                                  [&](int c) { return width(s.mid(start, c)) <= maxWidth; });
                    // At least one character is taken even if it is too wide, or start would not
                    // advance and the loop would not end.
                    best = start + std::max(1, count);
                }
            }
            const int end = trimmedEnd(start, best);
            TextLine piece;
            piece.Text = s.mid(start, end - start);
            // The underline index counts from the start of the whole line and is moved to the
            // start of the piece that holds it; the other pieces keep -1.
            if (stripped.Underline >= start && stripped.Underline < end)
                piece.Underline = stripped.Underline - start;
            lines.push_back(piece);
            start = best;
            while (start < n && s[start] == QLatin1Char(' ')) ++start;
        }
        // An empty line gets here when the rectangle's width is negative, as even a width of 0
        // does not fit then. The loop above makes no piece of it, so it is added to keep the line
        // count.
        if (s.isEmpty()) lines.push_back(stripped);
    }

    // Ellipses.
    const QString dots = QStringLiteral("...");
    // END_ELLIPSIS shortens only the end of the text (a too-wide word elsewhere is just clipped);
    // WORD_ELLIPSIS and PATH_ELLIPSIS shorten every line that does not fit.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        const bool endOnly = !(format & (DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS));
        for (std::size_t i = endOnly && !lines.empty() ? lines.size() - 1 : 0; i < lines.size(); ++i) {
            TextLine& line = lines[i];
            if (lineWidth(line) <= maxWidth) continue;
            // The text changes below, so the kept width is dropped and measured again when next
            // asked for.
            line.Width = -1;
            if (format & DT_PATH_ELLIPSIS) {
                const int slash = static_cast<int>(std::max(line.Text.lastIndexOf(QLatin1Char('\\')),
                                                            line.Text.lastIndexOf(QLatin1Char('/'))));
                // The tail from the last separator stays whole and the part before it is
                // shortened, so a path ends in "...\name.txt". With no separator, or one at the
                // very start, the text is cut at its end as below.
                if (slash > 0) {
                    const QString tail = line.Text.mid(slash);
                    const int keep = LastFitting(
                        0, slash, [&](int c) { return width(line.Text.left(c) + dots + tail) <= maxWidth; });
                    line.Text = line.Text.left(std::max(0, keep)) + dots + tail;
                    line.Underline = -1;
                    continue;
                }
            }
            const int keep = LastFitting(0, static_cast<int>(line.Text.size()),
                                         [&](int c) { return width(line.Text.left(c) + dots) <= maxWidth; });
            // When not even the dots fit, the count is -1 and the dots stand alone.
            const QString cut = line.Text.left(std::max(0, keep));
            if (line.Underline >= cut.size()) line.Underline = -1;
            line.Text = cut + dots;
        }
    }
    if (modified && (format & DT_MODIFYSTRING)) {
        QStringList out;
        for (const TextLine& l : lines) out << l.Text;
        *modified = out.join(QLatin1Char('\n'));
    }

    int widest = 0;
    for (TextLine& l : lines) widest = std::max(widest, lineWidth(l));
    const int total = lineHeight * static_cast<int>(lines.size());

    // Measuring ends here: nothing is drawn and OnDrawn does not fire. The lines were already
    // broken at the rectangle's old width, so that has to be set before the call.
    if (format & DT_CALCRECT) {
        r.Right = r.Left + widest;
        r.Bottom = r.Top + total;
        return total;
    }

    int y = r.Top;
    int result = total;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = r.Top + (r.Height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = r.Bottom - lineHeight;
        // The result reaches from the rectangle's top to the bottom of the text. A line of 14
        // centred in a height of 20 starts 3 down and gives 17.
        if (format & (DT_VCENTER | DT_BOTTOM)) result = y - r.Top + lineHeight;
    }
    const QRect clip = (format & DT_NOCLIP) ? QRect() : Dev(r);
    const bool prefixOnly = format & DT_PREFIXONLY;
    const bool hidePrefix = format & DT_HIDEPREFIX;
    for (TextLine& line : lines) {
        const int w = lineWidth(line);
        int x = r.Left;
        if (format & DT_CENTER)
            x = r.Left + (r.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = r.Right - w;
        // Each line gets a background as wide as its own text, not as wide as the rectangle, cut
        // to the same clip as the text.
        if (Brush.Style() == bsSolid && !prefixOnly) {
            QRect box = Dev(Bounds(x, y, w, lineHeight));
            if (!clip.isNull()) box &= clip;
            FillDev(box, Brush.Color(), pmCopy);
        }
        const int underline = hidePrefix ? -1 : line.Underline;
        if (expandTabs && line.Text.contains(QLatin1Char('\t'))) {
            const QStringList parts = line.Text.split(QLatin1Char('\t'));
            int px = 0, offset = 0;
            for (int i = 0; i < parts.size(); ++i) {
                // offset counts the characters before this part, tabs included, so the underline
                // index of the whole line can be matched to the part that holds it.
                const int u =
                    underline >= offset && underline < offset + parts[i].size() ? underline - offset : -1;
                DrawTextLine(parts[i], x + px, y, u, prefixOnly, format & DT_RTLREADING, clip);
                px += fm.horizontalAdvance(parts[i]);
                if (i + 1 < parts.size()) px = (px / tabWidth + 1) * tabWidth;
                offset += static_cast<int>(parts[i].size()) + 1;
            }
        } else {
            DrawTextLine(line.Text, x, y, underline, prefixOnly, format & DT_RTLREADING, clip);
        }
        y += lineHeight;
    }
    Touched();
    return result;
}

// ---- bitmaps --------------------------------------------------------------------------------

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    if (Logging())
        Log(QStringLiteral("Draw %1,%2 %3x%4").arg(x).arg(y).arg(bitmap.Width()).arg(bitmap.Height()));
    if (bitmap.Empty() || !FSurface) return;
    const bool transparent = bitmap.Transparent;
    // The key is worked out once, before the loops, and without alpha, as the pixels are compared
    // by colour alone.
    const QRgb key = ToQRgb(bitmap.EffectiveTransparentColor()) & 0xFFFFFF;
    const QImage& img = bitmap.Image();
    const QRect area(x + FOrigin.X, y + FOrigin.Y, img.width(), img.height());
    for (const QRect& part : FClip.intersected(area))
        for (int dy = part.top(); dy <= part.bottom(); ++dy) {
            QRgb* line = reinterpret_cast<QRgb*>(FSurface->scanLine(dy));
            const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(dy - area.top()));
            for (int dx = part.left(); dx <= part.right(); ++dx) {
                const QRgb s = src[dx - area.left()];
                if (transparent && (s & 0xFFFFFF) == key) continue;
                // Pixels are copied opaque whatever alpha the source has; this call does not blend
                // and does not use the pen's mode.
                line[dx] = 0xFF000000u | s;
            }
        }
    Touched();
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    if (Logging()) Log(QStringLiteral("StretchDraw %1").arg(RectText(dest)));
    if (bitmap.Empty() || dest.IsEmpty()) return;
    TBitmap scaled;
    // Scaling without smoothing makes no mixed colours, so the transparent colour still matches
    // exactly afterwards.
    scaled.LoadFromImage(
        bitmap.Image().scaled(dest.Width(), dest.Height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    scaled.Transparent = bitmap.Transparent;
    // The colour is settled on the source bitmap and passed on as a fixed value, so it does not
    // depend on which pixel ends up in the corner after scaling.
    scaled.TransparentColor = bitmap.EffectiveTransparentColor();
    // The log is switched off around the inner call, so the recording shows the one call that was
    // made.
    QStringList* log = FLog;
    FLog = nullptr;
    Draw(dest.Left, dest.Top, scaled);
    FLog = log;
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& src) {
    if (Logging()) Log(QStringLiteral("CopyRect %1 %2").arg(RectText(dest)).arg(RectText(src)));
    if (!source.FSurface || !FSurface || dest.IsEmpty() || src.IsEmpty()) return;
    // The part is copied out first, so source and target may be the same canvas with overlapping
    // rectangles. Areas outside the source image come out black. The source's clip plays no role.
    QImage part = source.FSurface->copy(src.ToQRect().translated(source.FOrigin.X, source.FOrigin.Y));
    if (part.size() != QSize(dest.Width(), dest.Height()))
        part = part.scaled(dest.Width(), dest.Height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    TBitmap b;
    b.LoadFromImage(part);
    QStringList* log = FLog;
    FLog = nullptr;
    Draw(dest.Left, dest.Top, b);
    FLog = log;
}

void TCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor transparent) {
    if (Logging()) Log(QStringLiteral("BrushCopy %1 %2").arg(RectText(dest)).arg(RectText(src)));
    if (bitmap.Empty() || dest.IsEmpty() || src.IsEmpty()) return;
    QImage part = bitmap.Image().copy(src.ToQRect()).convertToFormat(QImage::Format_RGB32);
    if (part.size() != QSize(dest.Width(), dest.Height()))
        part = part.scaled(dest.Width(), dest.Height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Pixels of the key colour are replaced by the brush's colour, so the target does not show
    // through them. The replacement follows the scaling, which keeps colours exact.
    const QRgb key = ToQRgb(transparent) & 0xFFFFFF, fill = ToQRgb(Brush.Color());
    for (int y = 0; y < part.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = fill;
    }
    TBitmap b;
    b.LoadFromImage(part);
    QStringList* log = FLog;
    FLog = nullptr;
    Draw(dest.Left, dest.Top, b);
    FLog = log;
}

TMeasuringCanvas::TMeasuringCanvas() : FImage(1, 1, QImage::Format_RGB32) {
    // One pixel is enough for measuring: a real surface gives the text metrics its resolution. The
    // canvas points at its own member, so the object must stay where it is.
    FImage.fill(Qt::white);
    SetSurface(&FImage);
}

TRecordingCanvas::TRecordingCanvas(int width, int height)
    : FImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
    // Sizes below 1 are raised to 1, so there is a surface to draw on even for an empty request.
    FImage.fill(Qt::white);
    SetSurface(&FImage);
    SetLog(&FCalls);
}

TBitmap::TBitmap(int width, int height) : FCanvas(std::make_unique<TCanvas>()) {
    // The canvas is created in the initialiser list because SetSize uses it at once, even for a
    // bitmap of no size.
    SetSize(width, height);
}

// Sizes are limited so a bad value cannot demand gigabytes; an image that cannot be allocated
// leaves the bitmap empty, and an empty bitmap draws nothing.
void TBitmap::SetSize(int width, int height) {
    constexpr int kMaxSide = 16384;
    width = std::clamp(width, 0, kMaxSide);
    height = std::clamp(height, 0, kMaxSide);
    QImage next(width, height, ImageFormat());
    // A width or height of 0 also gives a null image, so this is the normal way to an empty
    // bitmap. The canvas must let go of the old image here.
    if (next.isNull()) {
        FImage = QImage();
        FCanvas->SetSurface(nullptr);
        return;
    }
    next.fill(Qt::white);
    if (!FImage.isNull()) {
        // The kept part is copied as it is, alpha bytes included.
        QPainter p(&next);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The old picture stays at the top left: a smaller size cuts it, and a larger one shows
        // the white filled above. The painter's block ends before next is handed on.
        p.drawImage(0, 0, FImage);
    }
    FImage = next;
    // Attaching the canvas again sets its clip to the new size and drops its origin and saved
    // states, so callers set these after a resize.
    FCanvas->SetSurface(&FImage);
}

QImage::Format TBitmap::ImageFormat() const {
    return FPixelFormat == pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

void TBitmap::LoadFromImage(const QImage& image) {
    // The image may share its pixels with the one given until either is written to; QImage then
    // makes its own copy. The canvas keeps the address of FImage itself, which does not change.
    FImage = image.convertToFormat(ImageFormat());
    FCanvas->SetSurface(FImage.isNull() ? nullptr : &FImage);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == FPixelFormat) return;
    const bool hadAlpha = FPixelFormat == pf32bit;
    FPixelFormat = format;
    // Formats other than pf32bit share one image format, so changing between them needs no work on
    // the pixels.
    if (FImage.isNull() || hadAlpha == (format == pf32bit)) return;
    // Both formats are 32-bit words; a word of the 24-bit formats keeps alpha 255.
    if (hadAlpha)
        for (int y = 0; y < FImage.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(FImage.scanLine(y));
            for (int x = 0; x < FImage.width(); ++x) line[x] |= 0xFF000000u;
        }
    // The words are relabelled instead of converted, so colour bits stay exactly as they were.
    // That is why alpha was set to 255 just before when leaving the 32-bit format.
    FImage.reinterpretAsFormat(ImageFormat());
    FCanvas->SetSurface(&FImage);
}

std::uint8_t* TBitmap::ScanLine(int row) {
    // Rows count from the top, and a row outside the image gives nullptr. The pointer ends with
    // the image, so it must be fetched again after a resize or a load.
    if (FImage.isNull() || row < 0 || row >= FImage.height()) return nullptr;
    return FImage.scanLine(row);
}

const std::uint8_t* TBitmap::ScanLine(int row) const {
    if (FImage.isNull() || row < 0 || row >= FImage.height()) return nullptr;
    return FImage.constScanLine(row);
}

TColor TBitmap::EffectiveTransparentColor() const {
    // A colour set by the user wins; otherwise the bottom left pixel decides, so it can change as
    // the bitmap is drawn on.
    if (TransparentColor != clDefault) return ColorToRGB(TransparentColor);
    if (Empty()) return clNone;
    return FromQRgb(FImage.pixel(0, FImage.height() - 1));
}

}  // namespace ui
