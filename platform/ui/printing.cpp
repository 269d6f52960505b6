/*
 * Draws through a QPainter with the calls and units of a GDI device context, and runs a QPrinter
 * as a print job. Drawing calls take logical coordinates, which the map mode and the origin turn
 * into device pixels. A canvas without a painter still measures text, tracks its clip and
 * position, and logs. BeginDoc gives the printer a canvas with a painter, and EndDoc and Abort
 * swap in one without, so pages are drawn between those calls. One shared printer is made on first
 * use by a replaceable factory.
 */
#include "platform/ui/printing.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

QString RectText(const TRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// Mnemonic prefixes removed: "&&" is an ampersand, a single "&" disappears.
QString StripPrefixes(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // "A&&B &C" becomes "A&B C". The bound check keeps a lone "&" at the very end of the text
        // as it is.
        if (s[i] == u'&' && i + 1 < s.size()) {
            if (s[i + 1] == u'&')
                out += u'&';
            else
                out += s[i + 1];
            // Skips the character just handled, so the second "&" of a pair is not taken for a new
            // prefix.
            ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

}  // namespace

// One SaveDC level. The clip is kept in device pixels, so it holds whatever map mode is set later.
// Pen, brush and font are not part of it and survive a RestoreDC unchanged.
struct TPainterCanvas::TState {
    QRegion Clip;
    bool Clipped;
    TPoint Origin;
    TPoint Pos;
    int MapMode;
};

TPainterCanvas::TPainterCanvas(QPaintDevice* device, QPainter* painter) : FDevice(device), FPainter(painter) {
    // Only an image device gets a painter of the canvas's own. A printer passed without one stays
    // without, since opening a painter on it would start a job. Device and passed painter are
    // borrowed and must outlive their use here.
    if (!FPainter && device && device->devType() == QInternal::Image) {
        FOwnPainter = std::make_unique<QPainter>(device);
        FPainter = FOwnPainter.get();
    }
}

TPainterCanvas::~TPainterCanvas() {
    if (FOwnPainter && FOwnPainter->isActive()) FOwnPainter->end();
}

int TPainterCanvas::PixelsPerInch() const {
    return FDevice ? FDevice->logicalDpiX() : 96;
}

void TPainterCanvas::SetMapMode(int mode) {
    // Any mode other than the two scaled ones falls back to MM_TEXT, so the conversions below have
    // just three cases to handle.
    FMapMode = mode == MM_LOMETRIC || mode == MM_SCREEN ? mode : MM_TEXT;
}

double TPainterCanvas::UnitsPerInch() const {
    // MM_LOMETRIC counts tenths of a millimetre, 254 to the inch, and MM_SCREEN 96 to the inch. On
    // a 600 dpi device either count, 254 or 96, comes to 600 device pixels.
    switch (FMapMode) {
        case MM_LOMETRIC: return 254.0;
        case MM_SCREEN: return 96.0;
        default: return PixelsPerInch();
    }
}

double TPainterCanvas::ToDev(double v) const {
    // Keeps the fraction: one MM_SCREEN unit at 600 dpi is 6.25 pixels, and rounding here would
    // add up over a page.
    return FMapMode == MM_TEXT ? v : v * PixelsPerInch() / UnitsPerInch();
}

int TPainterCanvas::ToLog(double devicePixels) const {
    return static_cast<int>(
        std::lround(FMapMode == MM_TEXT ? devicePixels : devicePixels * UnitsPerInch() / PixelsPerInch()));
}

QPointF TPainterCanvas::DevPoint(int x, int y) const {
    const TPoint o = Origin();
    // In MM_LOMETRIC y grows upwards, so it is negated: at 600 dpi with the origin at 0, y = -254
    // lands 600 pixels down the page.
    if (FMapMode == MM_LOMETRIC) return {ToDev(x) + o.X, -ToDev(y) + o.Y};
    if (FMapMode == MM_SCREEN) return {ToDev(x) + o.X, ToDev(y) + o.Y};
    return {static_cast<double>(x + o.X), static_cast<double>(y + o.Y)};
}

TPoint TPainterCanvas::LPtoDP(TPoint p) const {
    const QPointF d = DevPoint(p.X, p.Y);
    return {static_cast<int>(std::lround(d.x())), static_cast<int>(std::lround(d.y()))};
}

TPoint TPainterCanvas::DPtoLP(TPoint p) const {
    // The inverse of DevPoint, rounded to whole logical units. On a device finer than the units,
    // several pixels share one unit, so a trip to logical units and back need not return the same
    // pixel.
    const TPoint o = Origin();
    if (FMapMode == MM_LOMETRIC) return {ToLog(p.X - o.X), -ToLog(p.Y - o.Y)};
    if (FMapMode == MM_SCREEN) return {ToLog(p.X - o.X), ToLog(p.Y - o.Y)};
    return {p.X - o.X, p.Y - o.Y};
}

QRectF TPainterCanvas::DevRect(const TRect& r) const {
    // Normalized because the caller's top may be above or below its bottom depending on the
    // direction of the y axis, while Qt expects a positive width and height.
    return QRectF(DevPoint(r.Left, r.Top), DevPoint(r.Right, r.Bottom)).normalized();
}

QFont TPainterCanvas::DevFont() const {
    QFont f = Font.ToQFont();
    if (FMapMode != MM_TEXT) {
        const int h = Font.Height();
        // In the scaled modes the font height is in logical units, with 42 units standing in for a
        // height of 0. A negative height becomes the pixel size in full, a positive one at 0.82 of
        // it: in MM_SCREEN at 600 dpi, -96 gives 600 pixels and 96 gives 492. The lower bound is
        // there because Qt rejects a pixel size of 0.
        const double px = ToDev(std::abs(h == 0 ? 42 : h));
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(h > 0 ? px * 0.82 : px))));
    }
    return f;
}

// ---- clipping -------------------------------------------------------------------------------------

void TPainterCanvas::ApplyClip() {
    // The clip fields are the record and the painter only receives a copy. Without a painter they
    // are still kept, so ClipRect answers the same while measuring.
    if (!FPainter) return;
    if (FClipped)
        FPainter->setClipRegion(FDevClip);
    else
        FPainter->setClipping(false);
}

void TPainterCanvas::ResetClip() {
    FClipped = false;
    FDevClip = QRegion();
    ApplyClip();
}

void TPainterCanvas::SetClipRect(const TRect& r) {
    FClipped = true;
    // toAlignedRect rounds outwards, so a pixel the rectangle touches only in part stays inside
    // the clip.
    FDevClip = QRegion(DevRect(r).toAlignedRect());
    ApplyClip();
}

void TPainterCanvas::IntersectClipRect(const TRect& r) {
    const QRegion add(DevRect(r).toAlignedRect());
    // With no clip set the new rectangle is taken whole, as intersecting it with the empty stored
    // region would hide everything. FClipped must therefore be read before it is set below.
    FDevClip = FClipped ? FDevClip.intersected(add) : add;
    FClipped = true;
    ApplyClip();
}

void TPainterCanvas::ExcludeClipRect(const TRect& r) {
    // Without a clip the stored region is empty, and taking something away from it would leave
    // nothing to draw on, so the cut starts from the whole device.
    if (!FClipped && FDevice) FDevClip = QRegion(0, 0, FDevice->width(), FDevice->height());
    FClipped = true;
    FDevClip -= QRegion(DevRect(r).toAlignedRect());
    ApplyClip();
}

TRect TPainterCanvas::ClipRect() const {
    QRect d = FClipped ? FDevClip.boundingRect()
                       : QRect(0, 0, FDevice ? FDevice->width() : 0, FDevice ? FDevice->height() : 0);
    const TPoint tl = DPtoLP({d.left(), d.top()});
    // Uses left plus width because QRect::right() lies one pixel short of the edge. In MM_LOMETRIC
    // the resulting top is the larger number.
    const TPoint br = DPtoLP({d.left() + d.width(), d.top() + d.height()});
    return {tl.X, tl.Y, br.X, br.Y};
}

QRegion TPainterCanvas::ClipRegion() const {
    const TRect r = ClipRect();
    // Covers the bounding rectangle of the clip in logical units, so holes cut by ExcludeClipRect
    // do not show in it. A QRect built from two points includes both, hence the -1: edges 0 and 10
    // give points 0 and 9, ten units wide.
    return QRegion(QRect(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                         QPoint(std::max(r.Left, r.Right) - 1, std::max(r.Top, r.Bottom) - 1)));
}

int TPainterCanvas::SaveDC() {
    FStates.push_back({FDevClip, FClipped, Origin(), FPos, FMapMode});
    // The depth returned counts from 1 and can be handed to RestoreDC to come back to exactly this
    // level.
    return static_cast<int>(FStates.size());
}

bool TPainterCanvas::RestoreDC(int index) {
    if (FStates.empty()) return false;
    std::size_t keep;
    // A negative index counts back from the newest level and a positive one names a level returned
    // by SaveDC. With three saved, -1 restores the third and keeps two, while 1 restores the first
    // and keeps none. An index of 0 or beyond the stack changes nothing and returns false.
    if (index < 0) {
        if (static_cast<std::size_t>(-index) > FStates.size()) return false;
        keep = FStates.size() - static_cast<std::size_t>(-index);
    } else {
        if (index == 0 || static_cast<std::size_t>(index) > FStates.size()) return false;
        keep = static_cast<std::size_t>(index - 1);
    }
    // Copied before the resize, which destroys this entry along with those saved after it.
    const TState s = FStates[keep];
    FStates.resize(keep);
    FDevClip = s.Clip;
    FClipped = s.Clipped;
    SetOrigin(s.Origin);
    FPos = s.Pos;
    FMapMode = s.MapMode;
    ApplyClip();
    return true;
}

// ---- pens, brushes, shapes ------------------------------------------------------------------------

bool TPainterCanvas::SetPenOn(QPainter& p) const {
    // False means there is no line to draw. LineTo and Polyline then skip the painter call, while
    // the filled shapes go on, since their brush may still paint the inside.
    if (Pen.Style() == psClear || Pen.Mode() == pmNop) {
        p.setPen(Qt::NoPen);
        return false;
    }
    QColor c = ToQColor(Pen.Color());
    if (Pen.Mode() == pmBlack) c = Qt::black;
    if (Pen.Mode() == pmWhite) c = Qt::white;
    // At least one device pixel wide, so thin lines do not vanish on a coarse device. A width of 1
    // in MM_SCREEN at 600 dpi becomes 6.25 pixels.
    QPen pen(c, std::max(ToDev(Pen.Width()), 1.0));
    // Qt's default square cap would run past both end points by half the pen width, and its
    // default bevel join would cut off the corners of rectangles.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (Pen.Style()) {
        case psDash: pen.setStyle(Qt::DashLine); break;
        case psDot: pen.setStyle(Qt::DotLine); break;
        case psDashDot: pen.setStyle(Qt::DashDotLine); break;
        case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
    }
    p.setPen(pen);
    return true;
}

void TPainterCanvas::SetBrushOn(QPainter& p) const {
    if (Brush.Style() == bsClear) {
        p.setBrush(Qt::NoBrush);
        return;
    }
    Qt::BrushStyle style = Qt::SolidPattern;
    switch (Brush.Style()) {
        case bsHorizontal: style = Qt::HorPattern; break;
        case bsVertical: style = Qt::VerPattern; break;
        case bsFDiagonal: style = Qt::FDiagPattern; break;
        case bsBDiagonal: style = Qt::BDiagPattern; break;
        case bsCross: style = Qt::CrossPattern; break;
        case bsDiagCross: style = Qt::DiagCrossPattern; break;
        default: break;
    }
    p.setBrush(QBrush(ToQColor(Brush.Color()), style));
}

void TPainterCanvas::MoveTo(int x, int y) {
    FPos = {x, y};
}

void TPainterCanvas::LineTo(int x, int y) {
    if (Logging())
        Log(QStringLiteral("LineTo %1,%2 from %3,%4 width %5")
                .arg(x)
                .arg(y)
                .arg(FPos.X)
                .arg(FPos.Y)
                .arg(Pen.Width()));
    if (FPainter && SetPenOn(*FPainter)) FPainter->drawLine(DevPoint(FPos.X, FPos.Y), DevPoint(x, y));
    // The position moves even when the pen is clear or there is no painter, so a chain of LineTo
    // calls keeps its shape.
    FPos = {x, y};
    Touched();
}

void TPainterCanvas::Polyline(const std::vector<TPoint>& points) {
    if (Logging()) Log(QStringLiteral("Polyline %1").arg(points.size()));
    if (!FPainter || points.empty() || !SetPenOn(*FPainter)) return;
    QPolygonF poly;
    for (const TPoint& pt : points) poly << DevPoint(pt.X, pt.Y);
    FPainter->drawPolyline(poly);
    Touched();
}

void TPainterCanvas::Rectangle(int l, int t, int r, int b) {
    if (Logging()) Log(QStringLiteral("Rectangle %1").arg(RectText({l, t, r, b})));
    if (!FPainter) return;
    SetPenOn(*FPainter);
    SetBrushOn(*FPainter);
    FPainter->drawRect(DevRect({l, t, r, b}));
    Touched();
}

void TPainterCanvas::FillRect(const TRect& r) {
    if (Logging()) Log(QStringLiteral("FillRect %1").arg(RectText(r)));
    if (!FPainter || Brush.Style() == bsClear) return;
    FPainter->fillRect(DevRect(r), ToQColor(Brush.Color()));
    Touched();
}

void TPainterCanvas::FrameRect(const TRect& r) {
    if (Logging()) Log(QStringLiteral("FrameRect %1").arg(RectText(r)));
    if (!FPainter) return;
    // The frame takes the brush's colour, not the pen's, and is one logical unit thick. The
    // painter's pen and brush need no restoring, because the drawing calls set the ones they use.
    FPainter->setPen(QPen(ToQColor(Brush.Color()), std::max(ToDev(1), 1.0)));
    FPainter->setBrush(Qt::NoBrush);
    FPainter->drawRect(DevRect(r));
    Touched();
}

void TPainterCanvas::Ellipse(int l, int t, int r, int b) {
    if (Logging()) Log(QStringLiteral("Ellipse %1").arg(RectText({l, t, r, b})));
    if (!FPainter) return;
    SetPenOn(*FPainter);
    SetBrushOn(*FPainter);
    FPainter->drawEllipse(DevRect({l, t, r, b}));
    Touched();
}

void TPainterCanvas::RoundRect(int l, int t, int r, int b, int cornerW, int cornerH) {
    if (Logging()) Log(QStringLiteral("RoundRect %1").arg(RectText({l, t, r, b})));
    if (!FPainter) return;
    SetPenOn(*FPainter);
    SetBrushOn(*FPainter);
    // The corner arguments are the full width and height of the corner ellipse, while Qt takes
    // radii, hence the halves: 96 units in MM_SCREEN at 600 dpi give a radius of 300 pixels.
    FPainter->drawRoundedRect(DevRect({l, t, r, b}), ToDev(cornerW) / 2, ToDev(cornerH) / 2);
    Touched();
}

void TPainterCanvas::Polygon(const std::vector<TPoint>& points) {
    if (Logging()) Log(QStringLiteral("Polygon %1").arg(points.size()));
    if (!FPainter || points.empty()) return;
    SetPenOn(*FPainter);
    SetBrushOn(*FPainter);
    QPolygonF poly;
    for (const TPoint& pt : points) poly << DevPoint(pt.X, pt.Y);
    FPainter->drawPolygon(poly);
    Touched();
}

void TPainterCanvas::FloodFill(int, int, TColor, TFillStyle) {}

TColor TPainterCanvas::Pixel(int, int) const {
    return clNone;
}

void TPainterCanvas::SetPixel(int x, int y, TColor c) {
    if (!FPainter) return;
    const QPointF d = DevPoint(x, y);
    // A pixel is one logical unit square, so that it keeps its visible size on a fine device, but
    // never less than one device pixel.
    const double size = std::max(ToDev(1), 1.0);
    FPainter->fillRect(QRectF(d, QSizeF(size, size)), ToQColor(c));
    Touched();
}

void TPainterCanvas::DrawFocusRect(const TRect&) {}

bool TPainterCanvas::DrawEdge(TRect& r, std::uint32_t, std::uint32_t flags) {
    if (Logging()) Log(QStringLiteral("DrawEdge %1").arg(RectText(r)));
    if (FPainter) {
        FPainter->setPen(QPen(ToQColor(clBtnShadow), std::max(ToDev(1), 1.0)));
        FPainter->setBrush(Qt::NoBrush);
        FPainter->drawRect(DevRect(r));
    }
    // With BF_ADJUST the caller gets back the inside of the edge. When top is the larger number
    // the vertical step changes sign, so both sides still move inwards: {0,0,100,50} becomes
    // {2,2,98,48}, and in MM_LOMETRIC at 600 dpi, where two pixels round to one unit,
    // {0,0,100,-50} becomes {1,-1,99,-49}.
    if (flags & BF_ADJUST) {
        const int d = FMapMode == MM_LOMETRIC ? ToLog(2) : 2;
        const int dy = r.Top > r.Bottom ? -d : d;
        r = {r.Left + d, r.Top + dy, r.Right - d, r.Bottom - dy};
    }
    return true;
}

bool TPainterCanvas::DrawFrameControl(const TRect& r, std::uint32_t type, std::uint32_t state) {
    if (Logging())
        Log(QStringLiteral("DrawFrameControl %1 %2 %3").arg(RectText(r)).arg(type).arg(state, 0, 16));
    if (!FPainter) return true;
    const QRectF d = DevRect(r);
    const double w = std::max(ToDev(2), 1.0);
    FPainter->setPen(QPen(Qt::black, w));
    FPainter->setBrush(Qt::white);
    // The low four bits of the state select the kind of button, and flags such as DFCS_CHECKED lie
    // above them, so they are masked off before the comparison.
    if (type == DFC_BUTTON && (state & 0xF) == DFCS_BUTTONRADIO) {
        FPainter->drawEllipse(d);
        if (state & DFCS_CHECKED) {
            FPainter->setBrush(Qt::black);
            // Cutting a third off each side leaves a centred dot of one third the size: 10 pixels
            // in a circle of 30.
            FPainter->drawEllipse(d.adjusted(d.width() / 3, d.height() / 3, -d.width() / 3, -d.height() / 3));
        }
    } else {
        FPainter->drawRect(d);
        if (type == DFC_BUTTON && (state & DFCS_CHECKED)) {
            QPolygonF tick;
            // The tick is placed by fractions of the box, so it scales with it: in a 100 by 100
            // box it runs from (20,50) down to (42,75) and up to (80,25).
            tick << QPointF(d.left() + d.width() * 0.2, d.top() + d.height() * 0.5)
                 << QPointF(d.left() + d.width() * 0.42, d.top() + d.height() * 0.75)
                 << QPointF(d.left() + d.width() * 0.8, d.top() + d.height() * 0.25);
            FPainter->drawPolyline(tick);
        }
    }
    Touched();
    return true;
}

// ---- text -------------------------------------------------------------------------------------------

TSize TPainterCanvas::TextExtent(const QString& text) const {
    // The metrics are taken for the target device, so that widths match what is later drawn there,
    // and are then turned into logical units. The height leaves out the external leading.
    QFontMetricsF fm(DevFont(), FDevice);
    return {ToLog(fm.horizontalAdvance(text)), ToLog(fm.ascent() + fm.descent())};
}

TTextMetric TPainterCanvas::TextMetrics() const {
    const QFont f = DevFont();
    QFontMetricsF fm(f, FDevice);
    TTextMetric tm;
    tm.Ascent = ToLog(fm.ascent());
    tm.Descent = ToLog(fm.descent());
    tm.Height = ToLog(fm.ascent() + fm.descent());
    // The part of the line height beyond the font's pixel size, held at 0 because rounding or a
    // tight font could make it negative.
    tm.InternalLeading = std::max(0, tm.Height - ToLog(f.pixelSize()));
    tm.ExternalLeading = std::max(0, ToLog(fm.leading()));
    tm.AveCharWidth = ToLog(fm.averageCharWidth());
    tm.MaxCharWidth = ToLog(fm.maxWidth());
    return tm;
}

void TPainterCanvas::DrawTextAt(const QString& text, QPointF devTopLeft) {
    if (!FPainter) return;
    const QFont f = DevFont();
    QFontMetricsF fm(f, FDevice);
    FPainter->save();
    FPainter->setFont(f);
    FPainter->setPen(ToQColor(Font.Color()));
    // Moving the painter's origin to the text's start makes the rotation turn about that point.
    // The surrounding save and restore keep the move, font and pen from reaching later calls.
    FPainter->translate(devTopLeft);
    // Escapement turns the text counter-clockwise about its start, as on the screen canvas.
    if (Font.Orientation() != 0) FPainter->rotate(-Font.Orientation() / 10.0);
    // Qt places text by its baseline, while callers give the top left corner, so the text goes
    // down by the ascent.
    FPainter->drawText(QPointF(0, fm.ascent()), text);
    FPainter->restore();
}

void TPainterCanvas::TextOut(int x, int y, const QString& text) {
    if (Logging()) Log(QStringLiteral("TextOut %1,%2 %3").arg(x).arg(y).arg(text));
    // A solid brush paints the background behind the text first. Turned text gets none, since this
    // box is upright and would not lie under it.
    if (FPainter && Brush.Style() == bsSolid && Font.Orientation() == 0) {
        QFontMetricsF fm(DevFont(), FDevice);
        FPainter->fillRect(
            QRectF(DevPoint(x, y), QSizeF(fm.horizontalAdvance(text), fm.ascent() + fm.descent())),
            ToQColor(Brush.Color()));
    }
    DrawTextAt(text, DevPoint(x, y));
    FPos = {x + TextWidth(text), y};
    Touched();
}

void TPainterCanvas::TextRect(const TRect& r, int x, int y, const QString& text) {
    if (Logging()) Log(QStringLiteral("TextRect %1 %2,%3 %4").arg(RectText(r)).arg(x).arg(y).arg(text));
    if (!FPainter) return;
    FPainter->save();
    // Intersecting keeps an existing clip in force. With none set the rectangle simply becomes the
    // clip, and the restore below brings back the earlier state in both cases.
    FPainter->setClipRect(DevRect(r), FClipped ? Qt::IntersectClip : Qt::ReplaceClip);
    if (Brush.Style() != bsClear) FPainter->fillRect(DevRect(r), ToQColor(Brush.Color()));
    DrawTextAt(text, DevPoint(x, y));
    FPainter->restore();
    Touched();
}

int TPainterCanvas::DrawText(const QString& text, TRect& r, std::uint32_t format, QString* modified) {
    if (Logging()) Log(QStringLiteral("DrawText %1 %2 %3").arg(RectText(r)).arg(format, 0, 16).arg(text));
    const QFont f = DevFont();
    QFontMetricsF fm(f, FDevice);
    const QRectF box = DevRect(r);
    const double lineHeight =
        fm.ascent() + fm.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0.0, fm.leading()) : 0.0);
    auto width = [&](const QString& s) { return fm.horizontalAdvance(s); };

    QString source = text;
    if (format & DT_EXPANDTABS) source.replace(u'\t', QStringLiteral("        "));
    QStringList raw;
    if (format & DT_SINGLELINE) {
        // Line breaks are removed and not turned into spaces, so "a", a break and "b" come out as
        // "ab".
        source.remove(u'\r');
        source.remove(u'\n');
        raw << source;
    } else {
        // The pair is replaced before the single carriage return. In the other order each CR LF
        // would count as two breaks and add an empty line.
        source.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        source.replace(u'\r', u'\n');
        raw = source.split(u'\n');
    }
    QStringList lines;
    for (QString line : raw) {
        // Prefixes go before any measuring, so the hidden "&" characters do not widen a line or
        // cause a wrap.
        if (!(format & DT_NOPREFIX)) line = StripPrefixes(line);
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || width(line) <= box.width()) {
            lines << line;
            continue;
        }
        QString current;
        for (const QString& word : line.split(u' ')) {
            const QString candidate = current.isEmpty() ? word : current + u' ' + word;
            // A word wider than the box gets a line of its own and is not split; the check for an
            // empty line also avoids a blank line before it. With words 40 wide, spaces 10 and a
            // box of 100, two words take 90 and fit, and the third would need 140 and starts a new
            // line.
            if (!current.isEmpty() && width(candidate) > box.width()) {
                lines << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        lines << current;
    }
    if ((format & DT_END_ELLIPSIS) && !lines.isEmpty())
        lines.last() = fm.elidedText(lines.last(), Qt::ElideRight, box.width());
    // The caller receives the text as laid out: prefixes gone, wraps as line breaks and any
    // ellipsis included.
    if (modified && (format & DT_MODIFYSTRING)) *modified = lines.join(u'\n');
    double widest = 0;
    for (const QString& l : lines) widest = std::max(widest, width(l));
    const double total = lineHeight * lines.size();
    const int sign = FMapMode == MM_LOMETRIC ? -1 : 1;
    // Measures only. The box shrinks or grows to the widest line and the height of all lines, and
    // nothing is drawn. In MM_LOMETRIC the bottom lies below the top as a smaller number, hence
    // the sign: top 0 and height 100 give bottom -100.
    if (format & DT_CALCRECT) {
        r.Right = r.Left + ToLog(widest);
        r.Bottom = r.Top + sign * ToLog(total);
        return ToLog(total);
    }
    double y = box.top();
    // Vertical centring and bottom alignment apply to a single line only; other text starts at the
    // top of the box.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = box.top() + (box.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = box.bottom() - lineHeight;
    }
    // For a centred or bottom line the result reaches from the top of the box to the bottom of the
    // text. In MM_TEXT a 20 high line centred in a box of 100 starts at 40 and returns 60.
    const int result = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))
                           ? ToLog(y - box.top() + lineHeight)
                           : ToLog(total);
    if (FPainter) {
        FPainter->save();
        if (!(format & DT_NOCLIP)) FPainter->setClipRect(box, FClipped ? Qt::IntersectClip : Qt::ReplaceClip);
        for (const QString& l : lines) {
            double x = box.left();
            if (format & DT_CENTER)
                x = box.left() + (box.width() - width(l)) / 2;
            else if (format & DT_RIGHT)
                x = box.right() - width(l);
            // Only the strip behind each line's own text is filled, not the full width of the box.
            if (Brush.Style() == bsSolid)
                FPainter->fillRect(QRectF(x, y, width(l), lineHeight), ToQColor(Brush.Color()));
            DrawTextAt(l, {x, y});
            y += lineHeight;
        }
        FPainter->restore();
        Touched();
    }
    return result;
}

// ---- bitmaps ------------------------------------------------------------------------------------------

namespace {

QImage WithTransparency(const TBitmap& bitmap) {
    if (!bitmap.Transparent) return bitmap.Image();
    // Needs a format with alpha, as the matching pixels become fully transparent. The work is done
    // on a separate image, so the caller's bitmap keeps its pixels.
    QImage img = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    // The alpha byte is masked off on both sides, so only the colour decides the match.
    const QRgb key = ToQRgb(bitmap.EffectiveTransparentColor()) & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    return img;
}

}  // namespace

void TPainterCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    if (Logging())
        Log(QStringLiteral("Draw %1,%2 %3x%4").arg(x).arg(y).arg(bitmap.Width()).arg(bitmap.Height()));
    if (!FPainter || bitmap.Empty()) return;
    // A bitmap keeps its size in screen pixels: 96 per inch on any device.
    const double scale = PixelsPerInch() / 96.0;
    // Only the position follows the map mode. At 600 dpi a bitmap 96 pixels wide covers 600 device
    // pixels, one inch, in every mode.
    FPainter->drawImage(QRectF(DevPoint(x, y), QSizeF(bitmap.Width() * scale, bitmap.Height() * scale)),
                        WithTransparency(bitmap));
    Touched();
}

void TPainterCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    if (Logging()) Log(QStringLiteral("StretchDraw %1").arg(RectText(dest)));
    if (!FPainter || bitmap.Empty()) return;
    FPainter->drawImage(DevRect(dest), WithTransparency(bitmap));
    Touched();
}

void TPainterCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& src) {
    if (Logging()) Log(QStringLiteral("CopyRect %1 %2").arg(RectText(dest)).arg(RectText(src)));
    if (!FPainter || !source.Surface()) return;
    const QImage part =
        source.Surface()->copy(src.ToQRect().translated(source.Origin().X, source.Origin().Y));
    FPainter->drawImage(DevRect(dest), part);
    Touched();
}

void TPainterCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src,
                               TColor transparent) {
    if (Logging()) Log(QStringLiteral("BrushCopy %1 %2").arg(RectText(dest)).arg(RectText(src)));
    if (!FPainter || bitmap.Empty()) return;
    QImage part = bitmap.Image().copy(src.ToQRect()).convertToFormat(QImage::Format_RGB32);
    // Pixels of the key colour are replaced by the brush colour, not made transparent, so the
    // whole destination is covered.
    const QRgb key = ToQRgb(transparent) & 0xFFFFFF, fill = ToQRgb(Brush.Color());
    for (int y = 0; y < part.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = fill;
    }
    FPainter->drawImage(DevRect(dest), part);
    Touched();
}

// ---- the printer ------------------------------------------------------------------------------------

TPrinter::TPrinter(std::unique_ptr<QPrinter> device) : FDevice(std::move(device)) {
    // Without a painter this canvas draws nothing, yet text can be measured at the printer's
    // resolution and a layout computed before a job starts.
    FCanvas = std::make_unique<TPainterCanvas>(FDevice.get(), nullptr);
}

TPrinter::~TPrinter() {
    // A job still open here is dropped, so EndDoc must have been called for its pages to be kept.
    if (FPrinting) Abort();
}

TPrinterOrientationKind TPrinter::Orientation() const {
    return FDevice->pageLayout().orientation() == QPageLayout::Landscape ? pkLandscape : pkPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientationKind value) {
    // The layout stays fixed for a whole job; a change made while printing is ignored.
    if (FPrinting) return;
    FDevice->setPageOrientation(value == pkLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int TPrinter::PageWidth() const {
    return FDevice->width();
}
int TPrinter::PageHeight() const {
    return FDevice->height();
}
int TPrinter::PixelsPerInchX() const {
    return FDevice->logicalDpiX();
}
int TPrinter::PixelsPerInchY() const {
    return FDevice->logicalDpiY();
}

void TPrinter::BeginDoc() {
    if (FPrinting) return;
    // The name is set before the painter begins, because beginning is what starts the job.
    FDevice->setDocName(FTitle);
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FDevice.get())) {
        // On failure the painter goes and FPrinting stays false, so the old canvas remains in use
        // and BeginDoc can be tried again.
        FPainter.reset();
        throw rtl::Exception("Printer is not ready");
    }
    // A new canvas object starts with fresh pen, brush, font and map mode. A reference taken from
    // Canvas() before this call no longer holds; the same goes for EndDoc and Abort.
    FCanvas = std::make_unique<TPainterCanvas>(FDevice.get(), FPainter.get());
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage() {
    if (!FPrinting) return;
    // The painter and canvas carry on across the page break, so the clip, font and map mode set on
    // the last page still apply.
    FDevice->newPage();
    ++FPageNumber;
}

void TPrinter::EndDoc() {
    if (!FPrinting) return;
    // Ending the painter finishes the job. The canvas is replaced before the painter is freed, as
    // it holds a plain pointer to it.
    FPainter->end();
    FCanvas = std::make_unique<TPainterCanvas>(FDevice.get(), nullptr);
    FPainter.reset();
    FPrinting = false;
}

void TPrinter::Abort() {
    if (!FPrinting) return;
    // The device is told to abort before the painter ends, since ending it first would complete
    // the job as EndDoc does.
    FDevice->abort();
    if (FPainter->isActive()) FPainter->end();
    FCanvas = std::make_unique<TPainterCanvas>(FDevice.get(), nullptr);
    FPainter.reset();
    FPrinting = false;
    FAborted = true;
    // A job written to a file is dropped whole rather than left half written.
    if (!FDevice->outputFileName().isEmpty()) QFile::remove(FDevice->outputFileName());
}

TPainterCanvas& TPrinter::Canvas() {
    return *FCanvas;
}

namespace {

std::unique_ptr<QPrinter> MakeDefaultPrinter() {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setResolution(600);
    // The page is the printable area, its origin that area's top left corner, as the device
    // reports it: layouts that start at 0 stay on the paper.
    p->setFullPage(false);
    return p;
}

TPrinterFactory& Factory() {
    // Built on first call, so it can be used from another file's static initialisation without
    // depending on the order.
    static TPrinterFactory f = MakeDefaultPrinter;
    return f;
}

std::unique_ptr<TPrinter>& CurrentPrinter() {
    static std::unique_ptr<TPrinter> p;
    return p;
}

}  // namespace

void SetPrinterFactory(TPrinterFactory factory) {
    Factory() = factory ? std::move(factory) : TPrinterFactory(MakeDefaultPrinter);
    // Drops the current printer so that the next Printer() call uses the new factory. This aborts
    // a job still running and ends the life of references returned earlier.
    CurrentPrinter().reset();
}

TPrinter& Printer() {
    if (!CurrentPrinter()) CurrentPrinter() = std::make_unique<TPrinter>(Factory()());
    return *CurrentPrinter();
}

TPrinterFactory PdfPrinterFactory(const QString& fileName) {
    // The file name is captured by value, as the factory outlives this call. Nothing is created
    // until Printer() runs it.
    return [fileName] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(fileName);
        p->setResolution(600);
        p->setPageSize(QPageSize(QPageSize::A4));
        // A file has no unprintable edge: it gets a printer's usual one of 1 cm.
        p->setFullPage(false);
        // A4 is 210 by 297 mm, so 190 by 277 mm remain, about 4488 by 6543 pixels at 600 dpi.
        p->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        return p;
    };
}

}  // namespace ui
