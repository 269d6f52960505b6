// The GDI+ layer's graphics: drawing on a canvas or an image, with the graphics' own transform,
// clip and modes applied to a painter made for each call; text measuring and drawing.
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/gdiplus_p.h"
#include "platform/ui/painter_bridge.h"

namespace ui::gdiplus {

namespace {

// A painter on the graphics' target for one call. On a canvas it is the canvas's painter bridge
// (logical coordinates, the canvas's clip as it is now); then the graphics' clip, transform and
// modes are applied.
class TTargetPainter {
public:
    // The clip goes on before the world transform because CombineClip has already mapped it
    // through the transform in force when it was set. Setting it after setWorldTransform would
    // transform it twice.
    explicit TTargetPainter(GpGraphics& g) {
        if (g.Canvas) {
            FBridge.emplace(*g.Canvas);
            FPainter = &FBridge->Painter();
        } else {
            // Paints straight into the target image's pixels. TGPGraphics refuses an image whose
            // QImage is null, so begin has real pixels to work on.
            FOwn.begin(&g.Image->Image);
            FPainter = &FOwn;
        }
        QPainter& p = *FPainter;
        // A clip that the canvas bridge already carries is narrowed, not replaced, so drawing
        // cannot escape the canvas's own clip. A painter without a clip simply takes the graphics'
        // one.
        if (g.Clip) p.setClipPath(*g.Clip, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        // The second argument combines World with the transform already on the painter. Passing
        // false would throw away the canvas's logical coordinates.
        p.setWorldTransform(g.World, true);
        const bool smooth = g.Smoothing == SmoothingModeAntiAlias ||
                            g.Smoothing == SmoothingModeAntiAlias8x8 ||
                            g.Smoothing == SmoothingModeHighQuality;
        // Set in both directions on each call, so a hint left on by the bridge's painter does not
        // leak into a graphics whose smoothing is off.
        p.setRenderHint(QPainter::Antialiasing, smooth);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Text is antialiased unless one of the two single-bit hints is chosen. DrawString also
        // changes the font's style strategy for those two.
        p.setRenderHint(QPainter::TextAntialiasing,
                        g.TextHint != TextRenderingHintSingleBitPerPixel &&
                            g.TextHint != TextRenderingHintSingleBitPerPixelGridFit);
    }
    ~TTargetPainter() {
        // FOwn is active only for an image target. A canvas painter belongs to FBridge and goes
        // with that member.
        if (FOwn.isActive()) FOwn.end();
    }
    QPainter& operator*() { return *FPainter; }

private:
    // Either FBridge or FOwn does the painting, decided once in the constructor. FPainter points
    // into this object, so it is good only as long as the object lives.
    std::optional<TPainterBridge> FBridge;
    QPainter FOwn;
    QPainter* FPainter = nullptr;
};

// The common gate for drawing: it refuses a missing graphics, and one whose canvas is lent out by
// GetHDC, before a painter is opened. The callback runs synchronously, so lambdas may capture
// locals by reference. Ok means that the callback ran, not that pixels changed.
Status Paint(GpGraphics* g, const std::function<void(QPainter&)>& draw) {
    if (!g) return InvalidParameter;
    if (g->DcOut) return ObjectBusy;
    TTargetPainter p(*g);
    draw(*p);
    return Ok;
}

void FillWith(QPainter& p, const QPainterPath& path, const GpBrush& brush) {
    std::optional<QPainterPath> area;
    // ToQBrush may also fill in an area, outside which the brush must leave the target untouched.
    // A QBrush cannot express that limit, so it is applied as a clip below.
    QBrush q = ToQBrush(brush, &area);
    // Hatch patterns keep to the surface's pixel grid, whatever the transform (as the canvas's).
    if (brush.Kind == BrushKind::Hatch) q.setTransform(p.combinedTransform().inverted());
    if (area) {
        // The save and restore pair keeps the brush's area from clipping later drawing by the same
        // callback.
        p.save();
        p.setClipPath(*area, Qt::IntersectClip);
        p.fillPath(path, q);
        p.restore();
    } else {
        p.fillPath(path, q);
    }
}

// A zero or negative width or height gives an empty path, so filling or stroking it draws nothing
// while the caller still gets Ok.
QPainterPath RectPath(float x, float y, float w, float h) {
    QPainterPath p;
    if (w > 0 && h > 0) p.addRect(QRectF(x, y, w, h));
    return p;
}
QPainterPath EllipsePath(float x, float y, float w, float h) {
    QPainterPath p;
    p.addEllipse(QRectF(x, y, w, h));
    return p;
}

// ---- text layout ------------------------------------------------------------------------------

// The padding MeasureString adds around a text, in pixels, for an em size in points: 2 px up to
// 8 pt and 2 px more for every 3 pt above (about a sixth of an em on each side at larger sizes),
// a quarter of the size below 8 pt. Half of it lies before the text.
double TextPadding(double points) {
    // The two branches meet at 8 pt, where both give 2 px. 4 pt gives 1 px, 11 pt gives 2 + 3 /
    // 1.5 = 4 px and 14 pt gives 6 px.
    return points < 8 ? points / 4 : 2 + (points - 8) / 1.5;
}

// One laid-out line. X already includes the alignment but not the lead-in, so drawing code adds
// half the layout's padding to it.
struct TTextLine {
    QString Text;
    double Width = 0;    // measured (trailing blanks left out unless asked for)
    double X = 0;        // where the line's box starts
    // Counted within Text, not within the whole string; -1 when the line has no hotkey or has been
    // shortened by trimming.
    int Underline = -1;  // index of the hotkey character
    // Counts positions in the text as passed in, prefixes included, so it can be larger than the
    // number of characters shown.
    int SourceEnd = 0;   // characters of the source consumed through this line
};

// The result shared by measuring, drawing and path building, so that the three agree on line
// breaks and positions. Lines holds just the lines that passed the height limit.
struct TTextLayout {
    QFont Font;
    std::vector<TTextLine> Lines;
    // LineHeight and Ascent are whole pixels, taken from the integer font metrics. Padding is the
    // total for both sides.
    double LineHeight = 0, Ascent = 0, Padding = 0;
    // Bounds of the kept lines in layout coordinates, padding included.
    QRectF Box;
    int Fitted = 0;
};

// Removes hotkey prefixes: "&x" shows x (underlined with HotkeyPrefixShow), "&&" is one "&".
QString StripPrefixes(const QString& text, HotkeyPrefix mode, std::vector<int>& sourceIndex, int& underline) {
    // For each output character sourceIndex gets the source position just after it. "&Save" gives
    // "Save" with 2, 3, 4, 5 and underline 0; "A&&B" gives "A&B" with 1, 3, 4. Entries are
    // appended, so the caller must pass an empty vector for them to line up with the output.
    QString out;
    underline = -1;
    for (int i = 0; i < text.size(); ++i) {
        // An ampersand at the very end has nothing to mark and is kept as an ordinary character.
        if (mode != HotkeyPrefixNone && text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            // The first hotkey wins; later prefixes are removed without moving the underline.
            if (text[i] != QLatin1Char('&') && underline < 0 && mode == HotkeyPrefixShow)
                underline = static_cast<int>(out.size());
        }
        out.append(text[i]);
        sourceIndex.push_back(i + 1);
    }
    return out;
}

// Works in steps that depend on each other: strip prefixes, break into lines, trim wide lines,
// drop lines that do not fit the height, then align what is left. A layout width or height of 0
// means no limit in that direction.
TTextLayout LayoutText(const GpFont& font, QString text, const QRectF& layout, const GpStringFormat* format) {
    const GpStringFormat fmt = format ? *format : GpStringFormat{};
    TTextLayout out;
    out.Font = font.ToQFont();
    // Widths use the fractional metrics so that rounding does not add up along a line, while the
    // line pitch below uses whole pixels.
    const QFontMetricsF fm(out.Font);
    const QFontMetrics im(out.Font);
    out.Ascent = im.ascent();
    out.LineHeight = im.ascent() + im.descent();
    out.Padding = TextPadding(font.EmPoints());
    // Leaving here also keeps Lines empty and Fitted at 0, and alignment is not applied to the
    // box.
    if (text.isEmpty()) {  // nothing: an empty box at the layout's corner
        out.Box = QRectF(layout.x(), layout.y(), 0, 0);
        return out;
    }

    std::vector<int> sourceIndex;
    int underline = -1;
    text = StripPrefixes(text, fmt.Hotkey, sourceIndex, underline);
    // Without a positive width there is nothing to wrap against, so lines break at line ends
    // alone.
    const bool wrap = layout.width() > 0 && !(fmt.Flags & StringFormatFlagsNoWrap);
    // Padding comes out of the same width. In a very narrow layout this turns negative; wrapping
    // then falls to one character per line, and trimming clamps the value to 0.
    const double avail = layout.width() - out.Padding;
    const bool trailing = fmt.Flags & StringFormatFlagsMeasureTrailingSpaces;
    // Blanks at the end of a line do not count towards its width, and so not towards its alignment
    // either, unless the format asks for them.
    auto measured = [&](const QString& s) {
        QString t = s;
        if (!trailing)
            while (!t.isEmpty() && t.back() == QLatin1Char(' ')) t.chop(1);
        return fm.horizontalAdvance(t);
    };
    auto addLine = [&](int from, int to) {  // [from, to) of the stripped text
        TTextLine line;
        line.Text = text.mid(from, to - from);
        line.Width = measured(line.Text);
        // The hotkey is known by its place in the whole stripped text; the line that contains it
        // stores it relative to its own start.
        if (underline >= from && underline < to) line.Underline = underline - from;
        // Looks up the last character taken by the line. The 0 case is an empty line at the very
        // start of the text, which has no character before it.
        line.SourceEnd = to > 0 ? sourceIndex[to - 1] : 0;
        out.Lines.push_back(line);
    };
    // Paragraphs end at CR LF, CR or LF; long paragraphs wrap at blanks, or inside a word that is
    // wider than the line by itself.
    int start = 0;
    const int n = static_cast<int>(text.size());
    // The test is <= so that a text ending in a line break gets a final empty line: "a\n" has n =
    // 2, the second round starts at 2 and adds an empty line.
    while (start <= n) {
        int end = start;
        while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) ++end;
        int from = start;
        // Splits off one line per round as long as the rest of the paragraph is too wide. The
        // remainder that fits is added after the loop.
        while (wrap && from < end && fm.horizontalAdvance(text.mid(from, end - from)) > avail) {
            int cut = from, lastBlank = -1;
            // Advances to the first character that no longer fits, remembering the last blank
            // passed on the way.
            while (cut < end && fm.horizontalAdvance(text.mid(from, cut - from + 1)) <= avail) {
                if (text[cut] == QLatin1Char(' ')) lastBlank = cut;
                ++cut;
            }
            // A blank just past the edge is as good a break as one inside, since it is dropped
            // anyway. With room for three equal-width characters "aaa bbb" therefore breaks after
            // "aaa".
            if (cut < end && text[cut] == QLatin1Char(' ')) lastBlank = cut;
            // With room for five equal-width characters, "aaa bbb" has its last blank at 3: the
            // line is "aaa" and the next starts at 4. "abcdef" has no blank and splits at cut,
            // giving "abcde". A blank at from itself does not count, as it would make an empty
            // line. Taking at least one character keeps the loop moving when not even one fits.
            int next = lastBlank > from ? lastBlank + 1 : std::max(cut, from + 1);
            addLine(from, lastBlank > from ? lastBlank : next);
            while (next < end && text[next] == QLatin1Char(' ')) ++next;
            from = next;
        }
        // An empty paragraph still yields a line. If wrapping has used up a paragraph, for
        // instance because just blanks were left, no extra empty line is added.
        if (from < end || from == start) addLine(from, end);
        if (end >= n) break;
        // CR LF counts as a single break; a lone CR or LF steps over one character.
        start =
            end +
            ((text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n')) ? 2 : 1);
    }
    // Trimming of lines wider than the layout.
    if (layout.width() > 0 && fmt.Trimming >= StringTrimmingEllipsisCharacter) {
        const Qt::TextElideMode mode =
            fmt.Trimming == StringTrimmingEllipsisPath ? Qt::ElideMiddle : Qt::ElideRight;
        for (TTextLine& line : out.Lines) {
            // After wrapping, lines are normally within avail already, so this mostly concerns
            // unwrapped text.
            if (line.Width > avail) {
                line.Text = fm.elidedText(line.Text, mode, std::max(0.0, avail));
                line.Width = measured(line.Text);
                // The ellipsis may have replaced or moved the hotkey character, so its index no
                // longer holds.
                line.Underline = -1;
            }
        }
    }
    // Lines that fit the layout's height (all when it is 0): with LineLimit only whole lines.
    if (layout.height() > 0) {
        std::size_t fit = 0;
        // With a line height of 20 and a layout height of 50, LineLimit keeps two lines, since the
        // third would end at 60. Without it the third is kept too, because it starts at 40 and is
        // partly visible.
        while (fit < out.Lines.size()) {
            const double top = fit * out.LineHeight;
            const bool fits = (fmt.Flags & StringFormatFlagsLineLimit)
                                  ? top + out.LineHeight <= layout.height() + 1e-6
                                  : top < layout.height();
            if (!fits && fit > 0) break;
            // With LineLimit even the first line is dropped when it is too tall, which leaves an
            // empty layout.
            if (!fits && (fmt.Flags & StringFormatFlagsLineLimit)) break;
            ++fit;
        }
        out.Lines.resize(fit);
    }
    double width = 0;
    // Taken after trimming and the height limit, so dropped lines do not widen the box.
    for (const TTextLine& line : out.Lines) width = std::max(width, line.Width);
    const double boxW = out.Lines.empty() ? 0 : width + out.Padding;
    const double boxH = out.Lines.size() * out.LineHeight;
    StringAlignment align = fmt.Alignment;
    // Near means the right edge in right-to-left text, so near and far change places; centred text
    // is unaffected. Line alignment, the vertical one, is left alone.
    if (fmt.Flags & StringFormatFlagsDirectionRightToLeft)
        align = align == StringAlignmentNear  ? StringAlignmentFar
                : align == StringAlignmentFar ? StringAlignmentNear
                                              : align;
    // With room, the item is aligned inside it; without room, origin is the point to align to. For
    // a size of 30 at origin 100, far gives 70 and centre 85 without room; with a room of 200 they
    // give 270 and 185.
    auto place = [](StringAlignment a, double origin, double room, double size) {
        if (room > 0) {
            return a == StringAlignmentCenter ? origin + (room - size) / 2
                   : a == StringAlignmentFar  ? origin + room - size
                                              : origin;
        }
        return a == StringAlignmentCenter ? origin - size / 2
               : a == StringAlignmentFar  ? origin - size
                                          : origin;
    };
    out.Box = QRectF(place(align, layout.x(), layout.width(), boxW),
                     place(fmt.LineAlignment, layout.y(), layout.height(), boxH), boxW, boxH);
    // The last kept line tells how far into the source the layout got; lines dropped for height
    // are not counted.
    out.Fitted = out.Lines.empty() ? 0 : out.Lines.back().SourceEnd;
    // Lines are placed by their own widths, not by the box's, so that centred and right-aligned
    // lines of different lengths come out right.
    for (TTextLine& line : out.Lines)
        line.X = place(align, layout.x(), layout.width(), line.Width + out.Padding);
    return out;
}

// Turns a caller's length into a usable one: a negative value or one beyond the end means the
// whole text.
int CutLength(const QString& text, int length) {
    return length < 0 || length > text.size() ? static_cast<int>(text.size()) : length;
}

}  // namespace

// ---- construction and state -------------------------------------------------------------------

Status TGPGraphics::SetStatus(Status s) {
    // Remembers failures only. A later success does not wipe an earlier error, which stays until
    // GetLastStatus collects it.
    if (s != Ok) lastResult = s;
    return s;
}
// Reading the status also clears it, so a second call in a row returns Ok.
Status TGPGraphics::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}

// The canvas is referred to, not owned, and must outlive this graphics.
TGPGraphics::TGPGraphics(TCanvas& canvas) : nativeGraphics(new GpGraphics) {
    nativeGraphics->Canvas = &canvas;
}
// Creates the native state just for an image with pixels. The refusals are kept in lastResult,
// since a constructor cannot return a status; a null pointer leaves without recording one.
TGPGraphics::TGPGraphics(TGPImage* image) {
    if (!image) return;
    if (!image->nativeImage) {
        lastResult = InvalidParameter;
        return;
    }
    if (image->nativeImage->Image.isNull()) {
        lastResult = NotImplemented;  // a metafile is not drawn into
        return;
    }
    nativeGraphics = new GpGraphics;
    // Refers to the same native image as the caller's object, so drawing changes that image.
    nativeGraphics->Image = image->nativeImage;
}
// Also destroys a canvas that GetHDC made for an image and that has not been released, so its
// pointer must not be used after this.
TGPGraphics::~TGPGraphics() {
    delete nativeGraphics;
}
std::unique_ptr<TGPGraphics> TGPGraphics::FromImage(TGPImage* image) {
    return std::make_unique<TGPGraphics>(image);
}

// There is nothing to push out, because a drawing call opens and closes its own painter. The
// intention is ignored.
Status TGPGraphics::Flush(FlushIntention) {
    return nativeGraphics ? Ok : InvalidParameter;
}
Status TGPGraphics::Clear(ARGB color) {
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) {
        // The rectangle below is in device pixels, so the transform must be dropped first. The
        // clip stays in force, and areas outside it keep their contents.
        p.resetTransform();
        // Source mode overwrites the pixels, alpha included. With normal blending a transparent
        // colour would change nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), ToQColor(color));
    }));
}
// Lends a canvas for direct drawing. Until ReleaseHDC gets it back, calls that go through Paint
// fail with ObjectBusy, and so does a second GetHDC.
TCanvas* TGPGraphics::GetHDC() {
    if (!nativeGraphics) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    if (nativeGraphics->DcOut) {
        SetStatus(ObjectBusy);
        return nullptr;
    }
    // A graphics on a canvas lends that same canvas; one on an image builds a temporary canvas
    // over the image's pixels.
    if (nativeGraphics->Canvas) {
        nativeGraphics->DcOut = nativeGraphics->Canvas;
    } else {
        nativeGraphics->DcCanvas = std::make_unique<TCanvas>(&nativeGraphics->Image->Image);
        nativeGraphics->DcOut = nativeGraphics->DcCanvas.get();
    }
    return nativeGraphics->DcOut;
}
Status TGPGraphics::ReleaseHDC(TCanvas* dc) {
    // The very pointer handed out must come back; anything else is refused and the loan goes on.
    if (!nativeGraphics || !dc || dc != nativeGraphics->DcOut) return SetStatus(InvalidParameter);
    nativeGraphics->DcOut = nullptr;
    // Ends the temporary canvas of an image, so the pointer is dead from here on. For a borrowed
    // canvas there is nothing to destroy.
    nativeGraphics->DcCanvas.reset();
    return Ok;
}

Status TGPGraphics::SetTextRenderingHint(TextRenderingHint mode) {
    // The range test depends on these being the first and last values of the enum.
    if (!nativeGraphics || mode < TextRenderingHintSystemDefault || mode > TextRenderingHintClearTypeGridFit)
        return SetStatus(InvalidParameter);
    nativeGraphics->TextHint = mode;
    return Ok;
}
TextRenderingHint TGPGraphics::GetTextRenderingHint() {
    if (!nativeGraphics) {
        SetStatus(InvalidParameter);
        // This is also a valid setting, so a caller can tell the failure only from the status.
        return TextRenderingHintSystemDefault;
    }
    return nativeGraphics->TextHint;
}
Status TGPGraphics::SetSmoothingMode(SmoothingMode mode) {
    if (!nativeGraphics || mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias8x8)
        return SetStatus(InvalidParameter);
    // Takes effect with the next drawing call, which sets up its painter from this value.
    nativeGraphics->Smoothing = mode;
    return Ok;
}
SmoothingMode TGPGraphics::GetSmoothingMode() {
    if (!nativeGraphics) {
        SetStatus(InvalidParameter);
        return SmoothingModeInvalid;
    }
    return nativeGraphics->Smoothing;
}
Status TGPGraphics::SetCompositingQuality(CompositingQuality quality) {
    if (!nativeGraphics || quality < CompositingQualityDefault || quality > CompositingQualityAssumeLinear)
        return SetStatus(InvalidParameter);
    nativeGraphics->Quality = quality;
    return Ok;
}
CompositingQuality TGPGraphics::GetCompositingQuality() {
    if (!nativeGraphics) {
        SetStatus(InvalidParameter);
        return CompositingQualityInvalid;
    }
    return nativeGraphics->Quality;
}

// ---- transform and clip -----------------------------------------------------------------------

Status TGPGraphics::SetTransform(const TGPMatrix* matrix) {
    if (!nativeGraphics || !matrix || !matrix->nativeMatrix) return SetStatus(InvalidParameter);
    // Replaces the transform by value. A clip set earlier does not move with it, because it is
    // stored already mapped.
    nativeGraphics->World = matrix->nativeMatrix->M;
    return Ok;
}
Status TGPGraphics::MultiplyTransform(const TGPMatrix* matrix, MatrixOrder order) {
    // The order is checked here so that Combine gets one of the two values it is given meaning
    // for.
    if (!nativeGraphics || !matrix || !matrix->nativeMatrix ||
        (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return SetStatus(InvalidParameter);
    nativeGraphics->World = Combine(nativeGraphics->World, matrix->nativeMatrix->M, order);
    return Ok;
}
Status TGPGraphics::TranslateTransform(float dx, float dy, MatrixOrder order) {
    if (!nativeGraphics || !Finite(dx, dy) || (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return SetStatus(InvalidParameter);
    nativeGraphics->World = Combine(nativeGraphics->World, QTransform::fromTranslate(dx, dy), order);
    return Ok;
}
Status TGPGraphics::RotateTransform(float angle, MatrixOrder order) {
    if (!nativeGraphics || !Finite(angle) || (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return SetStatus(InvalidParameter);
    // The angle is in degrees, as QTransform takes it; positive angles turn clockwise where y
    // points down.
    nativeGraphics->World = Combine(nativeGraphics->World, QTransform().rotate(angle), order);
    return Ok;
}
Status TGPGraphics::ScaleTransform(float sx, float sy, MatrixOrder order) {
    if (!nativeGraphics || !Finite(sx, sy) || (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return SetStatus(InvalidParameter);
    nativeGraphics->World = Combine(nativeGraphics->World, QTransform::fromScale(sx, sy), order);
    return Ok;
}
Status TGPGraphics::ResetTransform() {
    if (!nativeGraphics) return SetStatus(InvalidParameter);
    nativeGraphics->World = QTransform();
    return Ok;
}

namespace {
// Combines an area (in world coordinates) with the clip. No clip is the infinite plane, stood in
// for by a square far beyond any surface.
void CombineClip(GpGraphics& g, const QPainterPath& world, CombineMode mode) {
    // Mapping now fixes the clip in the target's coordinates. After a translation by (10, 0), a
    // rectangle at x = 5 is stored at x = 15 and stays there when the transform changes later.
    const QPainterPath area = g.World.map(world);
    QPainterPath everything;
    // 2 to the power of 24, so the square runs from -16777216 to 16777216 on both axes.
    constexpr double kFar = 1 << 24;
    everything.addRect(QRectF(-kFar, -kFar, 2 * kFar, 2 * kFar));
    const QPainterPath current = g.Clip ? *g.Clip : everything;
    switch (mode) {
        case CombineModeReplace: g.Clip = area; break;
        // Intersecting the infinite plane with an area is the area itself, so the square is not
        // needed.
        case CombineModeIntersect: g.Clip = g.Clip ? current.intersected(area) : area; break;
        case CombineModeUnion:
            // The infinite plane united with anything stays infinite, so an absent clip is left
            // absent.
            if (g.Clip) g.Clip = current.united(area);
            break;
        // Union minus intersection. Without a clip this leaves the square with the area cut out,
        // the same as excluding it.
        case CombineModeXor: g.Clip = current.united(area).subtracted(current.intersected(area)); break;
        case CombineModeExclude: g.Clip = current.subtracted(area); break;
        // The reverse of exclude: what the area has beyond the current clip. Without a clip, an
        // area inside the square leaves nothing.
        case CombineModeComplement: g.Clip = area.subtracted(current); break;
    }
}
bool ValidCombine(CombineMode mode) {
    return mode >= CombineModeReplace && mode <= CombineModeComplement;
}
}  // namespace

Status TGPGraphics::SetClip(const TGPRegion* region, CombineMode mode) {
    if (!nativeGraphics || !region || !region->nativeRegion || !ValidCombine(mode))
        return SetStatus(InvalidParameter);
    CombineClip(*nativeGraphics, region->nativeRegion->Path, mode);
    return Ok;
}
Status TGPGraphics::SetClip(const TGPGraphicsPath* path, CombineMode mode) {
    if (!nativeGraphics || !path || !path->nativePath || !ValidCombine(mode))
        return SetStatus(InvalidParameter);
    CombineClip(*nativeGraphics, path->nativePath->ToQPath(), mode);
    return Ok;
}
Status TGPGraphics::ExcludeClip(const TGPRectF& r) {
    if (!nativeGraphics || !Finite(r.X, r.Y, r.Width, r.Height)) return SetStatus(InvalidParameter);
    QPainterPath p;
    // Normalizing accepts negative sizes: x = 10 with width -5 covers 5 to 10.
    p.addRect(QRectF(r.X, r.Y, r.Width, r.Height).normalized());
    CombineClip(*nativeGraphics, p, CombineModeExclude);
    return Ok;
}
Status TGPGraphics::ExcludeClip(const TGPRegion* region) {
    return SetClip(region, CombineModeExclude);
}
Status TGPGraphics::ResetClip() {
    if (!nativeGraphics) return SetStatus(InvalidParameter);
    // An absent clip means unlimited, which differs from an empty path: that would hide
    // everything.
    nativeGraphics->Clip.reset();
    return Ok;
}

// ---- shapes -----------------------------------------------------------------------------------

Status TGPGraphics::DrawPath(const TGPPen* pen, const TGPGraphicsPath* path) {
    // The shape methods share one pattern: check the arguments, build a path in world coordinates,
    // then stroke or fill it inside Paint. A missing graphics or a lent canvas is reported by
    // Paint, so it shows up after argument errors.
    if (!pen || !pen->nativePen || !path || !path->nativePath) return SetStatus(InvalidParameter);
    const QPainterPath q = path->nativePath->ToQPath();
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) { p.strokePath(q, ToQPen(*pen->nativePen)); }));
}
Status TGPGraphics::FillPath(const TGPBrush* brush, const TGPGraphicsPath* path) {
    if (!brush || !brush->nativeBrush || !path || !path->nativePath) return SetStatus(InvalidParameter);
    const QPainterPath q = path->nativePath->ToQPath();
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) { FillWith(p, q, *brush->nativeBrush); }));
}
Status TGPGraphics::DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2) {
    if (!pen || !pen->nativePen || !Finite(x1, y1, x2, y2)) return SetStatus(InvalidParameter);
    QPainterPath q(QPointF(x1, y1));
    q.lineTo(x2, y2);
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) { p.strokePath(q, ToQPen(*pen->nativePen)); }));
}
Status TGPGraphics::DrawRectangle(const TGPPen* pen, const TGPRectF& r) {
    return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height);
}
Status TGPGraphics::DrawRectangle(const TGPPen* pen, float x, float y, float w, float h) {
    if (!pen || !pen->nativePen || !Finite(x, y, w, h)) return SetStatus(InvalidParameter);
    // RectPath returns an empty path for sizes that are not positive, so such a rectangle has no
    // outline and is not an error.
    const QPainterPath q = RectPath(x, y, w, h);
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) { p.strokePath(q, ToQPen(*pen->nativePen)); }));
}
Status TGPGraphics::FillRectangle(const TGPBrush* brush, const TGPRectF& r) {
    return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
}
Status TGPGraphics::FillRectangle(const TGPBrush* brush, float x, float y, float w, float h) {
    if (!brush || !brush->nativeBrush || !Finite(x, y, w, h)) return SetStatus(InvalidParameter);
    const QPainterPath q = RectPath(x, y, w, h);
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) { FillWith(p, q, *brush->nativeBrush); }));
}
Status TGPGraphics::DrawEllipse(const TGPPen* pen, const TGPRectF& r) {
    return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height);
}
Status TGPGraphics::DrawEllipse(const TGPPen* pen, float x, float y, float w, float h) {
    if (!pen || !pen->nativePen || !Finite(x, y, w, h)) return SetStatus(InvalidParameter);
    const QPainterPath q = EllipsePath(x, y, w, h);
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) { p.strokePath(q, ToQPen(*pen->nativePen)); }));
}
Status TGPGraphics::DrawEllipse(const TGPPen* pen, const TGPRect& r) {
    return DrawEllipse(pen, float(r.X), float(r.Y), float(r.Width), float(r.Height));
}
// Integers convert exactly to float up to 16777216; larger coordinates may be rounded.
Status TGPGraphics::DrawEllipse(const TGPPen* pen, int x, int y, int w, int h) {
    return DrawEllipse(pen, float(x), float(y), float(w), float(h));
}
Status TGPGraphics::FillEllipse(const TGPBrush* brush, const TGPRectF& r) {
    return FillEllipse(brush, r.X, r.Y, r.Width, r.Height);
}
Status TGPGraphics::FillEllipse(const TGPBrush* brush, float x, float y, float w, float h) {
    if (!brush || !brush->nativeBrush || !Finite(x, y, w, h)) return SetStatus(InvalidParameter);
    const QPainterPath q = EllipsePath(x, y, w, h);
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) { FillWith(p, q, *brush->nativeBrush); }));
}
Status TGPGraphics::FillEllipse(const TGPBrush* brush, const TGPRect& r) {
    return FillEllipse(brush, float(r.X), float(r.Y), float(r.Width), float(r.Height));
}
Status TGPGraphics::FillEllipse(const TGPBrush* brush, int x, int y, int w, int h) {
    return FillEllipse(brush, float(x), float(y), float(w), float(h));
}
Status TGPGraphics::FillPolygon(const TGPBrush* brush, const TGPPointF* points, int count,
                                FillMode fillMode) {
    if (!brush || !brush->nativeBrush || !points || count <= 0) return SetStatus(InvalidParameter);
    QPolygonF poly;
    for (int i = 0; i < count; ++i) {
        // Points are checked while the polygon is collected and before a painter exists, so a bad
        // point means nothing is drawn.
        if (!Finite(points[i].X, points[i].Y)) return SetStatus(InvalidParameter);
        poly << QPointF(points[i].X, points[i].Y);
    }
    QPainterPath q;
    q.addPolygon(poly);
    // addPolygon leaves the outline open; this joins the last point to the first.
    q.closeSubpath();
    // The rule matters where the outline crosses itself: odd-even leaves holes in doubly covered
    // parts, winding may fill them. A value other than FillModeWinding counts as odd-even.
    q.setFillRule(fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) { FillWith(p, q, *brush->nativeBrush); }));
}
Status TGPGraphics::FillPolygon(const TGPBrush* brush, const TGPPoint* points, int count, FillMode fillMode) {
    // Points and count are checked before the conversion loop reads them; the brush is left to the
    // float overload.
    if (!points || count <= 0) return SetStatus(InvalidParameter);
    std::vector<TGPPointF> f;
    for (int i = 0; i < count; ++i) f.push_back({float(points[i].X), float(points[i].Y)});
    return FillPolygon(brush, f.data(), count, fillMode);
}
Status TGPGraphics::DrawArc(const TGPPen* pen, float x, float y, float w, float h, float start, float sweep) {
    if (!pen || !pen->nativePen || !Finite(x, y, w, h) || !Finite(start, sweep))
        return SetStatus(InvalidParameter);
    // ArcBeziers gives a start point followed by three points per curve, and must return at least
    // the start point because pts[0] is read unconditionally.
    const std::vector<QPointF> pts = ArcBeziers(QRectF(x, y, w, h), start, sweep);
    QPainterPath q(pts[0]);
    // Seven points give i = 1 and 4, two curves. The i + 2 bound stops before an incomplete group.
    for (std::size_t i = 1; i + 2 < pts.size(); i += 3) q.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) { p.strokePath(q, ToQPen(*pen->nativePen)); }));
}
Status TGPGraphics::DrawArc(const TGPPen* pen, const TGPRectF& r, float start, float sweep) {
    return DrawArc(pen, r.X, r.Y, r.Width, r.Height, start, sweep);
}
Status TGPGraphics::DrawBezier(const TGPPen* pen, const TGPPointF& p1, const TGPPointF& p2,
                               const TGPPointF& p3, const TGPPointF& p4) {
    // A single curve is the smallest valid case of DrawBeziers, which also does the checking.
    const TGPPointF pts[4] = {p1, p2, p3, p4};
    return DrawBeziers(pen, pts, 4);
}
Status TGPGraphics::DrawBezier(const TGPPen* pen, float x1, float y1, float x2, float y2, float x3, float y3,
                               float x4, float y4) {
    const TGPPointF pts[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    return DrawBeziers(pen, pts, 4);
}
Status TGPGraphics::DrawBeziers(const TGPPen* pen, const TGPPointF* points, int count) {
    // A first point and three more for each curve.
    if (!pen || !pen->nativePen || !points || count < 4 || (count - 1) % 3 != 0)
        return SetStatus(InvalidParameter);
    // The whole array is checked before the path is built, so the curves are drawn together or not
    // at all.
    for (int i = 0; i < count; ++i)
        if (!Finite(points[i].X, points[i].Y)) return SetStatus(InvalidParameter);
    QPainterPath q(QPointF(points[0].X, points[0].Y));
    for (int i = 1; i + 2 < count; i += 3)
        q.cubicTo(QPointF(points[i].X, points[i].Y), QPointF(points[i + 1].X, points[i + 1].Y),
                  QPointF(points[i + 2].X, points[i + 2].Y));
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) { p.strokePath(q, ToQPen(*pen->nativePen)); }));
}

// ---- images -----------------------------------------------------------------------------------

Status TGPGraphics::DrawImage(TGPImage* image, float x, float y, float w, float h) {
    if (!image || !image->nativeImage) return SetStatus(InvalidParameter);
    // The image's full pixel size becomes the source rectangle. The destination values are checked
    // in the long overload.
    const QImage& img = image->nativeImage->Image;
    return DrawImage(image, TGPRectF{x, y, w, h}, 0, 0, float(img.width()), float(img.height()), UnitPixel);
}
Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& r) {
    return DrawImage(image, r.X, r.Y, r.Width, r.Height);
}
Status TGPGraphics::DrawImage(TGPImage* image, int x, int y) {
    if (!image || !image->nativeImage) return SetStatus(InvalidParameter);
    const QImage& img = image->nativeImage->Image;
    // The size in pixels is used as the size in world units, so the graphics' scale still applies.
    return DrawImage(image, float(x), float(y), float(img.width()), float(img.height()));
}
Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& d, float srcx, float srcy, float srcwidth,
                              float srcheight, Unit_ srcUnit, const TGPImageAttributes* imageAttributes,
                              DrawImageAbort callback, void* callbackData) {
    if (!image || !image->nativeImage || !Finite(d.X, d.Y, d.Width, d.Height) ||
        !Finite(srcx, srcy, srcwidth, srcheight) || (imageAttributes && !imageAttributes->nativeImageAttr))
        return SetStatus(InvalidParameter);
    // Bitmaps are measured in pixels; world and display units are pixels here too.
    if (srcUnit != UnitPixel && srcUnit != UnitWorld && srcUnit != UnitDisplay)
        return SetStatus(NotImplemented);
    // Checked ahead of the callback, so the caller's code is not run for a graphics that cannot
    // draw.
    if (!nativeGraphics) return SetStatus(InvalidParameter);
    // The callback is asked once, before any work; a true result cancels the call.
    if (callback && callback(callbackData)) return SetStatus(Aborted);
    const QImage& img = image->nativeImage->Image;
    // Goes through Paint with an empty callback so that a lent canvas is still reported as
    // ObjectBusy.
    if (img.isNull()) return SetStatus(Paint(nativeGraphics, [](QPainter&) {}));  // a metafile: nothing drawn
    const GpImageAttributes* attrs = imageAttributes ? imageAttributes->nativeImageAttr : nullptr;
    QImage src = Adjusted(img, attrs, ColorAdjustTypeBitmap);
    QRectF from(srcx, srcy, srcwidth, srcheight);
    // A source reaching beyond the image is filled by the attributes' wrap mode: tiles, or the
    // wrap colour when clamped. Without it the parts beyond the image stay undrawn.
    if (attrs && attrs->WrapSet && !QRectF(src.rect()).contains(from.normalized())) {
        // The smallest whole-pixel rectangle around the source. A source from x = -2.5 to 7.5 is
        // covered by -3 to 8, a width of 11.
        const QRect cover = from.normalized().toAlignedRect();
        // Tested before allocating, since the source size comes from the caller and may be huge.
        if (!ImageSizeAllowed(cover.width(), cover.height())) return SetStatus(OutOfMemory);
        QImage filled(cover.size(), QImage::Format_ARGB32);
        QPainter fill(&filled);
        // Pixels are copied, not blended, so transparent parts of the image stay transparent over
        // the wrap colour.
        fill.setCompositionMode(QPainter::CompositionMode_Source);
        if (attrs->Wrap == WrapModeClamp) {
            filled.fill(ToQColor(attrs->WrapColor));
            fill.drawImage(-cover.x(), -cover.y(), src);
        } else {
            GpBrush tile;
            tile.Kind = BrushKind::Texture;
            tile.Texture = src;
            tile.Wrap = attrs->Wrap;
            // Shifts the tiling so that a tile starts where the image's own origin falls inside
            // the cover, which keeps the pattern in step with the source coordinates.
            tile.Transform = QTransform::fromTranslate(-cover.x(), -cover.y());
            fill.fillRect(filled.rect(), ToQBrush(tile));
        }
        // The painter has to let go of the image before it is handed on as the new source.
        fill.end();
        src = filled;
        // The source rectangle now counts from the cover's corner: in the example above its left
        // edge moves from -2.5 to 0.5.
        from.translate(-cover.x(), -cover.y());
    }
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) {
        // Zero sizes count as success with nothing drawn. Testing inside the callback lets Paint
        // report its errors first.
        if (d.Width == 0 || d.Height == 0 || srcwidth == 0 || srcheight == 0) return;
        p.drawImage(QRectF(d.X, d.Y, d.Width, d.Height), src, from);
    }));
}
Status TGPGraphics::DrawImageRect(TGPImage* image, int x, int y, int width, int height) {
    return DrawImage(image, float(x), float(y), float(width), float(height));
}
Status TGPGraphics::DrawImageRect(TGPImage* image, const TGPRectF& r) {
    // Needed before rounding, because clamp passes NaN through and converting that to int is
    // undefined.
    if (!Finite(r.X, r.Y, r.Width, r.Height)) return SetStatus(InvalidParameter);
    auto round = [](float v) {
        // 2.5 becomes 2 and 3.5 becomes 4 in the default rounding mode.
        const double n = std::nearbyint(static_cast<double>(v));  // halves to even
        // Casting a double outside the int range is undefined, so the value is limited to that
        // range first.
        return static_cast<int>(std::clamp(n, -2147483648.0, 2147483647.0));
    };
    return DrawImageRect(image, round(r.X), round(r.Y), round(r.Width), round(r.Height));
}

// ---- text -------------------------------------------------------------------------------------

Status TGPGraphics::MeasureString(const QString& text, int length, const TGPFont* font,
                                  const TGPRectF& layoutRect, const TGPStringFormat* stringFormat,
                                  TGPRectF& boundingBox, int* codepointsFitted, int* linesFilled) {
    // On failure the output arguments are left untouched. The layout needs no painter, so
    // measuring also works while the canvas is lent out, and the world transform does not affect
    // the result.
    if (!nativeGraphics || !font || !font->nativeFont || length < -1 ||
        !Finite(layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height) ||
        (stringFormat && !stringFormat->nativeFormat))
        return SetStatus(InvalidParameter);
    const QString t = text.left(CutLength(text, length));
    const TTextLayout l = LayoutText(*font->nativeFont, t,
                                     QRectF(layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height),
                                     stringFormat ? stringFormat->nativeFormat : nullptr);
    boundingBox = {float(l.Box.x()), float(l.Box.y()), float(l.Box.width()), float(l.Box.height())};
    // Counts QString positions, that is UTF-16 units, including the hotkey prefixes that are not
    // shown.
    if (codepointsFitted) *codepointsFitted = l.Fitted;
    if (linesFilled) *linesFilled = static_cast<int>(l.Lines.size());
    return Ok;
}
Status TGPGraphics::MeasureString(const QString& text, int length, const TGPFont* font,
                                  const TGPPointF& origin, const TGPStringFormat* stringFormat,
                                  TGPRectF& boundingBox) {
    // A layout of zero size switches off wrapping, trimming and the height limit; the alignment
    // then works around the origin point.
    return MeasureString(text, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, stringFormat, boundingBox);
}
Status TGPGraphics::MeasureString(const QString& text, int length, const TGPFont* font,
                                  const TGPRectF& layoutRect, TGPRectF& boundingBox) {
    return MeasureString(text, length, font, layoutRect, nullptr, boundingBox);
}

Status TGPGraphics::DrawString(const QString& text, int length, const TGPFont* font, const TGPPointF& origin,
                               const TGPStringFormat* stringFormat, const TGPBrush* brush) {
    return DrawString(text, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, stringFormat, brush);
}
Status TGPGraphics::DrawString(const QString& text, int length, const TGPFont* font, const TGPPointF& origin,
                               const TGPBrush* brush) {
    return DrawString(text, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, nullptr, brush);
}
Status TGPGraphics::DrawString(const QString& text, int /*length: the whole text is drawn*/,
                               const TGPFont* font, const TGPRectF& layoutRect,
                               const TGPStringFormat* stringFormat, const TGPBrush* brush) {
    if (!font || !font->nativeFont || !brush || !brush->nativeBrush ||
        !Finite(layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height) ||
        (stringFormat && !stringFormat->nativeFormat))
        return SetStatus(InvalidParameter);
    const GpStringFormat* fmt = stringFormat ? stringFormat->nativeFormat : nullptr;
    const QRectF layout(layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height);
    TTextLayout l = LayoutText(*font->nativeFont, text, layout, fmt);
    // The graphics may be missing at this point; Paint reports that further down.
    const TextRenderingHint hint = nativeGraphics ? nativeGraphics->TextHint : TextRenderingHintSystemDefault;
    // The font must be told as well as the painter. It is changed after the layout, so the line
    // breaks come from the unchanged font.
    if (hint == TextRenderingHintSingleBitPerPixel || hint == TextRenderingHintSingleBitPerPixelGridFit)
        l.Font.setStyleStrategy(QFont::NoAntialias);
    // Clips to the layout only if it has both a width and a height; text drawn at a point is not
    // cut off.
    const bool clip =
        layout.width() > 0 && layout.height() > 0 && !(fmt && (fmt->Flags & StringFormatFlagsNoClip));
    return SetStatus(Paint(nativeGraphics, [&](QPainter& p) {
        std::optional<QPainterPath> area;
        const QBrush q = ToQBrush(*brush->nativeBrush, &area);
        // Set under the world transform, so the rectangle turns and scales with the text.
        // Intersecting keeps the graphics' own clip.
        if (clip) p.setClipRect(layout, Qt::IntersectClip);
        if (area) p.setClipPath(*area, Qt::IntersectClip);
        p.setFont(l.Font);
        // drawText takes its colour from the pen, so the brush is wrapped in one; gradients and
        // textures then work for text too.
        p.setPen(QPen(q, 0));
        const QFontMetricsF fm(l.Font);
        for (std::size_t i = 0; i < l.Lines.size(); ++i) {
            const TTextLine& line = l.Lines[i];
            const double x = line.X + l.Padding / 2;  // the line's box, then the lead-in
            // Top of the box, plus whole lines, plus the ascent, because drawText expects the
            // baseline. AddString uses the same formula, so drawn text and text paths line up.
            const double baseline = l.Box.y() + i * l.LineHeight + l.Ascent;
            p.drawText(QPointF(x, baseline), line.Text);
            if (line.Underline >= 0) {
                // The underline starts after the width of the characters before the hotkey and is
                // as wide as that character.
                const double ux = x + fm.horizontalAdvance(line.Text.left(line.Underline));
                const double uw = fm.horizontalAdvance(line.Text.mid(line.Underline, 1));
                // At least one unit below the baseline, and at least one thick, so it does not
                // vanish at small sizes.
                const double uy = baseline + std::max(1.0, fm.underlinePos());
                p.fillRect(QRectF(ux, uy, uw, std::max(1.0, fm.lineWidth())), q);
            }
        }
    }));
}

// Measures when DT_CALCRECT is set or a background is wanted, and then resizes r to the text. It
// returns r's height, which is the caller's own when nothing was measured.
int TGPGraphics::DrawText(const QString& text, int length, TRect& r, const TFont& font, std::uint32_t style,
                          TColor bkColor) {
    const std::unique_ptr<TGPFont> f = MakeFont(font);
    const bool measureOnly = style & DT_CALCRECT;
    if (measureOnly || bkColor != clNone) {
        const int size = font.Size();
        // A whole-pixel form of the measuring padding: size 8 gives 2, size 9 gives 2 + 1 = 3, and
        // size 12 gives 2 + 3 = 5.
        const int padding = size >= 9 ? 2 + static_cast<int>(std::nearbyint((size - 8) / 1.5)) : 2;
        QString copy = text;
        // Measuring ignores blanks at the end, so a final blank is replaced by a narrow letter to
        // make it count. Only the copy is changed; the original text is drawn.
        if (copy.size() > 1 && copy.back() == QLatin1Char(' ')) copy.back() = QLatin1Char('i');
        // The extra 1000 keeps the text from wrapping at the width of r, so the result can be
        // wider than the rectangle passed in.
        const TGPRectF layout{float(r.Left), float(r.Top), float(r.Right - r.Left + 1000),
                              float(r.Bottom - r.Top)};
        TGPRectF box;
        MeasureString(copy, length, f.get(), layout, box);
        const double w = box.Width, h = box.Height;
        // Takes the padding off again, leaving about the width of the text itself.
        r.Right = r.Left + static_cast<int>(std::nearbyint(w - padding));
        r.Bottom = r.Top + static_cast<int>(std::nearbyint(h));
        if (bkColor != clNone) {
            TGPSolidBrush bk(ARGBFromColor(bkColor));
            FillRectangle(&bk, float(r.Left + 1), float(r.Top), float(w - padding + 1), float(h));
        }
    }
    if (!measureOnly) {
        TGPSolidBrush ink(ARGBFromColor(font.Color()));
        // Drawn from r's top-left corner without a layout size, so this text is neither wrapped
        // nor clipped to r. Left and Top are not changed by the measuring above.
        DrawString(text, length, f.get(), TGPPointF{float(r.Left), float(r.Top)}, &ink);
    }
    return r.Bottom - r.Top;
}

int TGPGraphics::TextWidth(const QString& text, const TFont& font) {
    const std::unique_ptr<TGPFont> f = MakeFont(font);
    TGPRectF box;
    // The large layout keeps ordinary text on its own lines. The result includes the measuring
    // padding, unlike the width DrawText stores in r.
    MeasureString(text, -1, f.get(), TGPRectF{0, 0, 10000, 10000}, box);
    return static_cast<int>(std::nearbyint(box.Width));
}
int TGPGraphics::TextHeight(const QString& text, const TFont& font) {
    const std::unique_ptr<TGPFont> f = MakeFont(font);
    TGPRectF box;
    MeasureString(text, -1, f.get(), TGPRectF{0, 0, 10000, 10000}, box);
    // Covers the full stack of lines, so a text with line breaks returns several line heights.
    return static_cast<int>(std::nearbyint(box.Height));
}

std::unique_ptr<TGPFont> TGPGraphics::MakeFont(const TFont& font) {
    auto family = std::make_unique<TGPFontFamily>(font.Name());
    const Status s = family->GetLastStatus();
    // Just these two statuses lead to the substitute family; other failures go on with the family
    // as asked for.
    if (s == FontFamilyNotFound || s == FontStyleNotFound)
        family = std::make_unique<TGPFontFamily>(QStringLiteral("Arial"));
    // The mask keeps the four lowest style bits and drops anything above them.
    return std::make_unique<TGPFont>(family.get(), static_cast<float>(font.Size()), font.Style() & 15,
                                     UnitPoint);
}

// ---- text as a path ---------------------------------------------------------------------------

Status TGPGraphicsPath::AddString(const QString& text, int length, const TGPFontFamily* family, int style,
                                  float emSize, const TGPPointF& origin, const TGPStringFormat* format) {
    return AddString(text, length, family, style, emSize, TGPRectF{origin.X, origin.Y, 0, 0}, format);
}
Status TGPGraphicsPath::AddString(const QString& text, int length, const TGPFontFamily* family, int style,
                                  float emSize, const TGPRectF& layoutRect, const TGPStringFormat* format) {
    // An em size of zero or below is refused, as no font could be built from it.
    if (!nativePath || !family || !family->nativeFamily || !Finite(emSize) || emSize <= 0 || length < -1 ||
        !Finite(layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height) ||
        (format && !format->nativeFormat))
        return SetStatus(InvalidParameter);
    // The same layout code as for drawn text is used, with the em size in world units because a
    // path has no graphics to convert points with.
    const GpFont font{family->nativeFamily->Name, emSize, style & 15, UnitWorld};
    const TTextLayout l = LayoutText(font, text.left(CutLength(text, length)),
                                     QRectF(layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height),
                                     format ? format->nativeFormat : nullptr);
    QPainterPath glyphs;
    for (std::size_t i = 0; i < l.Lines.size(); ++i)
        glyphs.addText(QPointF(l.Lines[i].X + l.Padding / 2, l.Box.y() + i * l.LineHeight + l.Ascent), l.Font,
                       l.Lines[i].Text);
    // Each glyph outline becomes a closed figure of lines and Bézier curves.
    std::vector<QPointF> figure;
    // Runs parallel to figure: both always grow together, so a point and its type share an index.
    std::vector<std::uint8_t> types;
    auto flush = [&]() {
        // A lone start point has no outline and is dropped. Otherwise the close flag goes on the
        // last point's type, next to its line or Bézier kind.
        if (figure.size() > 1) {
            types.back() |= PathPointTypeCloseSubpath;
            nativePath->Points.insert(nativePath->Points.end(), figure.begin(), figure.end());
            nativePath->Types.insert(nativePath->Types.end(), types.begin(), types.end());
        }
        figure.clear();
        types.clear();
    };
    for (int i = 0; i < glyphs.elementCount(); ++i) {
        const QPainterPath::Element e = glyphs.elementAt(i);
        // A move begins a new outline, so the one collected so far is written out first. On the
        // first element there is nothing to write.
        if (e.isMoveTo()) {
            flush();
            figure.emplace_back(e.x, e.y);
            types.push_back(PathPointTypeStart);
        } else if (e.isLineTo()) {
            figure.emplace_back(e.x, e.y);
            types.push_back(PathPointTypeLine);
        } else {
            // QPainterPath stores a curve as three elements, two control points and the end point.
            // All three arrive here and become three Bézier points, the grouping the path's point
            // list uses.
            figure.emplace_back(e.x, e.y);
            types.push_back(PathPointTypeBezier);
        }
    }
    // No move follows the last outline, so it is written here.
    flush();
    // Whatever is added to the path next starts its own figure instead of continuing the last
    // glyph.
    nativePath->NewFigure = true;
    return Ok;
}

}  // namespace ui::gdiplus
