// The GDI+ layer's value objects: matrices, paths, regions, pens, brushes, string formats, font
// families and fonts, image attributes, and the free functions.
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/gdiplus_p.h"
#include "platform/ui/platform_facts.h"

namespace ui::gdiplus {

// ---- start-up ---------------------------------------------------------------------------------

namespace {
// The counter is a function-local static, so it is set up on the first call. Code that runs during
// static initialisation in another translation unit therefore finds a valid counter, whichever
// unit starts first.
int& StartupCounter() {
    static int counter = 0;
    return counter;
}
// Start-up runs when the layer's code is loaded, once; nothing else is needed before the first
// wrapper (Qt needs no start-up of its own for painting on images).
struct TStartup {
    TStartup() { ++StartupCounter(); }
} startup;
}  // namespace

// Gives 1 once the start-up object above has been constructed. Code in another file that runs
// earlier, during static initialisation, can still read 0.
int GdiplusStartupCount() {
    return StartupCounter();
}

// ---- free functions ---------------------------------------------------------------------------

ARGB ARGBFromColor(TColor color) {
    // ColorToRGB comes first because a TColor may name a system colour instead of holding channel
    // values; reading the channels directly would then give wrong numbers. A TColor has no alpha
    // of its own, so the result is made fully opaque with 255.
    const TColor c = ColorToRGB(color);
    return ARGBFromChannels(255, static_cast<std::uint8_t>(GetRValue(c)),
                            static_cast<std::uint8_t>(GetGValue(c)), static_cast<std::uint8_t>(GetBValue(c)));
}

bool IsWindowsVistaOrLater() {
    return PlatformFacts().WindowsMajor >= 6;
}

// Prepending makes op act on a point before m does, appending makes it act after. With m a scale
// by 2 and op a shift by 10, x = 1 becomes 2 and then 12 when appended, but 11 and then 22 when
// prepended. Any order other than MatrixOrderAppend is treated as a prepend, so callers check the
// value with ValidOrder first.
QTransform Combine(const QTransform& m, const QTransform& op, MatrixOrder order) {
    // Qt multiplies row vectors as the layer does: a * b applies a first.
    return order == MatrixOrderAppend ? m * op : op * m;
}

// The arguments are long long so that callers can pass a doubled size without overflow. The tests
// run from left to right: both sides are known to be positive and bounded before they are
// multiplied, which also keeps the product in range.
bool ImageSizeAllowed(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

namespace {
bool ValidOrder(MatrixOrder order) {
    return order == MatrixOrderPrepend || order == MatrixOrderAppend;
}
// Guards the index into the per-category Adjust array. ColorAdjustTypeCount is the end of the
// range, so it is refused itself.
bool ValidType(ColorAdjustType type) {
    return type >= ColorAdjustTypeDefault && type < ColorAdjustTypeCount;
}
}  // namespace

// ---- arcs -------------------------------------------------------------------------------------

std::vector<QPointF> ArcBeziers(const QRectF& r, double startAngle, double sweepAngle) {
    // Returns the start point followed by three points for each curve piece: two control points
    // and the end. AddPiece and AddPie rely on that layout of 1 + 3n points. A width or height of
    // zero gives a flattened curve, not an error.
    const double a = r.width() / 2, b = r.height() / 2;
    const QPointF c = r.center();
    constexpr double pi = std::numbers::pi;
    sweepAngle = std::clamp(sweepAngle, -360.0, 360.0);
    // Angles are measured on the ellipse itself; the curve is built on the ellipse's parameter.
    auto param = [&](double deg) {
        // Turns the angle of a ray from the centre into the parameter p for which (a cos p, b sin
        // p) lies on that ray. With a = 20, b = 10 and 45 degrees, atan2 gives about 63.4 degrees,
        // and the point is (8.94, 8.94), which is on the 45 degree ray. On a circle the two angles
        // are equal.
        const double t = deg * pi / 180;
        return std::atan2(a * std::sin(t), b * std::cos(t));
    };
    const double t0 = param(startAngle);
    double delta;
    // A full turn is handled apart because its start and end have the same parameter: their
    // difference would come out as about 0 and the ellipse would vanish.
    if (std::abs(sweepAngle) >= 360) {
        delta = sweepAngle > 0 ? 2 * pi : -2 * pi;
    } else {
        // atan2 answers within -pi to pi, so the raw difference can have the wrong sign when the
        // arc crosses that seam. On a circle, a start of 90 and a sweep of 180 give -pi/2 - pi/2 =
        // -pi; adding a full turn makes it +pi, which agrees with the sign of the sweep.
        delta = param(startAngle + sweepAngle) - t0;
        if (sweepAngle > 0) {
            while (delta < 0) delta += 2 * pi;
        } else if (sweepAngle < 0) {
            while (delta > 0) delta -= 2 * pi;
        } else {
            delta = 0;
        }
    }
    auto at = [&](double t) { return QPointF(c.x() + a * std::cos(t), c.y() + b * std::sin(t)); };
    std::vector<QPointF> pts{at(t0)};
    // Each piece covers at most a quarter turn, where a cubic stays very close to the ellipse. The
    // small subtraction keeps rounding noise from adding a piece: a full turn gives exactly 4
    // pieces and 13 points. A sweep of zero still gives one piece, with all four of its points in
    // the same place.
    const int n = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (pi / 2) - 1e-9)));
    const double step = delta / n;
    // The usual tangent length for approximating an arc by a cubic; for a quarter turn it is about
    // 0.5523. A backward sweep makes step and therefore k negative, which turns the control points
    // the right way without a separate case.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < n; ++i) {
        const double u = t0 + i * step, v = u + step;
        const QPointF p0 = at(u), p3 = at(v);
        // The vector is the derivative of the ellipse at u, so the control point lies on the
        // tangent there. The second control point steps back from the end along the tangent at v,
        // which makes neighbouring pieces join without a corner.
        pts.push_back(p0 + k * QPointF(-a * std::sin(u), b * std::cos(u)));
        pts.push_back(p3 - k * QPointF(-a * std::sin(v), b * std::cos(v)));
        pts.push_back(p3);
    }
    return pts;
}

// ---- matrix -----------------------------------------------------------------------------------

Status TGPMatrix::SetStatus(Status s) {
    // Only failures are stored, so a later success does not hide an earlier error; it stays until
    // GetLastStatus reads it. The value returned is the status of the current call, not the stored
    // one. The other wrapper classes below keep their status in the same way.
    if (s != Ok) lastResult = s;
    return s;
}
// Reading the status also clears it: a second call in a row answers Ok. Read it once and keep the
// value if it is needed twice.
Status TGPMatrix::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}

TGPMatrix::TGPMatrix() : nativeMatrix(new GpMatrix) {}
// A NaN or infinite element makes the constructor return before anything is allocated. The object
// then has no native matrix, which is why the methods below test nativeMatrix before using it.
TGPMatrix::TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy) {
    if (!Finite(m11, m12, m21, m22) || !Finite(dx, dy)) {
        lastResult = InvalidParameter;
        return;
    }
    nativeMatrix = new GpMatrix{QTransform(m11, m12, m21, m22, dx, dy)};
}
TGPMatrix::TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg) {
    // Width and height are divisors below, so a rectangle with a zero side is refused. The
    // destination must hold three points: where the rectangle's top left, top right and bottom
    // left corners go. The fourth corner follows from these.
    if (!dstplg || !Finite(rect.X, rect.Y, rect.Width, rect.Height) || rect.Width == 0 || rect.Height == 0) {
        lastResult = InvalidParameter;
        return;
    }
    const double w = rect.Width, h = rect.Height;
    // The first row is the image of one unit along x, the second the image of one unit along y,
    // and the offset then puts the top left corner in place. For a rectangle at (10, 0) of 10 by
    // 20 going to (0, 0), (20, 0), (0, 20), m11 is 2, m22 is 1 and dx is 0 - 2 * 10 = -20, so x =
    // 10 lands on 0 and x = 20 on 20.
    const double m11 = (dstplg[1].X - dstplg[0].X) / w, m12 = (dstplg[1].Y - dstplg[0].Y) / w;
    const double m21 = (dstplg[2].X - dstplg[0].X) / h, m22 = (dstplg[2].Y - dstplg[0].Y) / h;
    const double dx = dstplg[0].X - m11 * rect.X - m21 * rect.Y;
    const double dy = dstplg[0].Y - m12 * rect.X - m22 * rect.Y;
    nativeMatrix = new GpMatrix{QTransform(m11, m12, m21, m22, dx, dy)};
}
TGPMatrix::TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg) {
    if (!dstplg) {
        lastResult = InvalidParameter;
        return;
    }
    const TGPPointF f[3] = {{float(dstplg[0].X), float(dstplg[0].Y)},
                            {float(dstplg[1].X), float(dstplg[1].Y)},
                            {float(dstplg[2].X), float(dstplg[2].Y)}};
    // The work and the checks are left to the float constructor. The swap takes over the
    // temporary's native matrix and leaves it this object's pointer, so its destructor does not
    // delete the matrix now in use. The status is copied too, so a refused rectangle is reported
    // here.
    TGPMatrix m(TGPRectF{float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)}, f);
    std::swap(nativeMatrix, m.nativeMatrix);
    lastResult = m.lastResult;
}
TGPMatrix::TGPMatrix(GpMatrix* native) : nativeMatrix(native) {}
TGPMatrix::~TGPMatrix() {
    delete nativeMatrix;
}

// Succeeds only while no failure is stored. An error left by an earlier call and not yet read with
// GetLastStatus makes this return null even when the matrix exists, and the copy already made is
// deleted. Otherwise the new object owns its own copy.
std::unique_ptr<TGPMatrix> TGPMatrix::Clone() {
    GpMatrix* copy = nullptr;
    if (nativeMatrix) {
        copy = new GpMatrix(*nativeMatrix);
    } else {
        SetStatus(InvalidParameter);
    }
    if (lastResult != Ok) {
        delete copy;
        return nullptr;
    }
    return std::make_unique<TGPMatrix>(copy);
}

// The caller's array must have room for six floats, written in the order m11, m12, m21, m22, dx,
// dy, the same order SetElements takes them.
Status TGPMatrix::GetElements(float* m) {
    if (!nativeMatrix || !m) return SetStatus(InvalidParameter);
    const QTransform& t = nativeMatrix->M;
    m[0] = float(t.m11());
    m[1] = float(t.m12());
    m[2] = float(t.m21());
    m[3] = float(t.m22());
    m[4] = float(t.dx());
    m[5] = float(t.dy());
    return Ok;
}
Status TGPMatrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy) {
    if (!nativeMatrix || !Finite(m11, m12, m21, m22) || !Finite(dx, dy)) return SetStatus(InvalidParameter);
    nativeMatrix->M = QTransform(m11, m12, m21, m22, dx, dy);
    return Ok;
}
// A result of 0 can mean either no horizontal shift or a failure; GetElements has stored the
// status in the second case.
float TGPMatrix::OffsetX() {
    float e[6];
    return GetElements(e) == Ok ? e[4] : 0.0f;
}
float TGPMatrix::OffsetY() {
    float e[6];
    return GetElements(e) == Ok ? e[5] : 0.0f;
}
Status TGPMatrix::Reset() {
    return SetElements(1, 0, 0, 1, 0, 0);
}
Status TGPMatrix::Multiply(const TGPMatrix* matrix, MatrixOrder order) {
    if (!nativeMatrix || !matrix || !matrix->nativeMatrix || !ValidOrder(order))
        return SetStatus(InvalidParameter);
    // Combine builds the product as a new value before it is assigned, so a matrix can be
    // multiplied by itself.
    nativeMatrix->M = Combine(nativeMatrix->M, matrix->nativeMatrix->M, order);
    return Ok;
}
Status TGPMatrix::Translate(float offsetX, float offsetY, MatrixOrder order) {
    if (!nativeMatrix || !Finite(offsetX, offsetY) || !ValidOrder(order)) return SetStatus(InvalidParameter);
    nativeMatrix->M = Combine(nativeMatrix->M, QTransform::fromTranslate(offsetX, offsetY), order);
    return Ok;
}
Status TGPMatrix::Scale(float scaleX, float scaleY, MatrixOrder order) {
    if (!nativeMatrix || !Finite(scaleX, scaleY) || !ValidOrder(order)) return SetStatus(InvalidParameter);
    nativeMatrix->M = Combine(nativeMatrix->M, QTransform::fromScale(scaleX, scaleY), order);
    return Ok;
}
Status TGPMatrix::Rotate(float angle, MatrixOrder order) {
    if (!nativeMatrix || !Finite(angle) || !ValidOrder(order)) return SetStatus(InvalidParameter);
    // The angle is in degrees. With y growing downwards, as on an image, a positive angle turns
    // clockwise.
    nativeMatrix->M = Combine(nativeMatrix->M, QTransform().rotate(angle), order);
    return Ok;
}
Status TGPMatrix::RotateAt(float angle, const TGPPointF& center, MatrixOrder order) {
    // Everything is checked before the first step, so the three calls below cannot fail half way
    // and leave the matrix partly changed.
    if (!nativeMatrix || !Finite(angle) || !Finite(center.X, center.Y) || !ValidOrder(order))
        return SetStatus(InvalidParameter);
    // Points must be moved so that the centre is at the origin, then turned, then moved back.
    // Appended steps act in the order they are called; prepended steps act in the reverse order,
    // hence the opposite signs in the second half. Starting from identity with centre (10, 0) and
    // 90 degrees, (11, 0) goes to (1, 0), (0, 1) and finally (10, 1) either way.
    if (order == MatrixOrderAppend) {
        Translate(-center.X, -center.Y, order);
        Rotate(angle, order);
        return Translate(center.X, center.Y, order);
    }
    Translate(center.X, center.Y, order);
    Rotate(angle, order);
    return Translate(-center.X, -center.Y, order);
}
Status TGPMatrix::Shear(float shearX, float shearY, MatrixOrder order) {
    if (!nativeMatrix || !Finite(shearX, shearY) || !ValidOrder(order)) return SetStatus(InvalidParameter);
    // shearX shifts x in proportion to y, and shearY shifts y in proportion to x: with shearX = 2
    // and shearY = 0 the point (1, 3) becomes (7, 3).
    nativeMatrix->M = Combine(nativeMatrix->M, QTransform().shear(shearX, shearY), order);
    return Ok;
}
Status TGPMatrix::Invert() {
    if (!nativeMatrix) return SetStatus(InvalidParameter);
    bool invertible = false;
    // The inverse goes into a local first, so a matrix that cannot be inverted keeps its old value
    // and only the status changes.
    const QTransform inv = nativeMatrix->M.inverted(&invertible);
    if (!invertible) return SetStatus(InvalidParameter);
    nativeMatrix->M = inv;
    return Ok;
}
Status TGPMatrix::TransformPoints(TGPPointF* pts, int count) {
    if (!nativeMatrix || !pts || count <= 0) return SetStatus(InvalidParameter);
    for (int i = 0; i < count; ++i) {
        const QPointF p = nativeMatrix->M.map(QPointF(pts[i].X, pts[i].Y));
        pts[i] = {float(p.x()), float(p.y())};
    }
    return Ok;
}
Status TGPMatrix::TransformPoints(TGPPoint* pts, int count) {
    if (!nativeMatrix || !pts || count <= 0) return SetStatus(InvalidParameter);
    for (int i = 0; i < count; ++i) {
        const QPointF p = nativeMatrix->M.map(QPointF(pts[i].X, pts[i].Y));
        // The mapping is done in double and only the result is rounded, to the nearest integer
        // with halves going away from zero: 2.5 gives 3 and -2.5 gives -3. Repeated calls on the
        // same array add up these rounding errors.
        pts[i] = {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
    }
    return Ok;
}
Status TGPMatrix::TransformVectors(TGPPointF* pts, int count) {
    if (!nativeMatrix || !pts || count <= 0) return SetStatus(InvalidParameter);
    // A vector has a direction and a length but no place, so dx and dy are left out. With a scale
    // by 2 and a shift of (10, 10), the point (1, 1) maps to (12, 12) while the vector (1, 1) maps
    // to (2, 2).
    const QTransform& t = nativeMatrix->M;
    for (int i = 0; i < count; ++i) {
        const double x = pts[i].X, y = pts[i].Y;
        pts[i] = {float(x * t.m11() + y * t.m21()), float(x * t.m12() + y * t.m22())};
    }
    return Ok;
}
Status TGPMatrix::TransformVectors(TGPPoint* pts, int count) {
    if (!nativeMatrix || !pts || count <= 0) return SetStatus(InvalidParameter);
    const QTransform& t = nativeMatrix->M;
    for (int i = 0; i < count; ++i) {
        const double x = pts[i].X, y = pts[i].Y;
        pts[i] = {static_cast<int>(std::lround(x * t.m11() + y * t.m21())),
                  static_cast<int>(std::lround(x * t.m12() + y * t.m22()))};
    }
    return Ok;
}
// False stands for a matrix without an inverse as well as for a missing matrix; only the second
// stores a failure status.
bool TGPMatrix::IsInvertible() {
    if (!nativeMatrix) {
        SetStatus(InvalidParameter);
        return false;
    }
    return nativeMatrix->M.isInvertible();
}
bool TGPMatrix::IsIdentity() {
    if (!nativeMatrix) {
        SetStatus(InvalidParameter);
        return false;
    }
    return nativeMatrix->M.isIdentity();
}

// ---- paths ------------------------------------------------------------------------------------

QPainterPath GpPath::ToQPath() const {
    QPainterPath p;
    p.setFillRule(Fill == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    const std::size_t n = Points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The type byte carries the kind of point in its low bits and flags such as the end of a
        // figure above them, so the kind is masked out before it is compared.
        const std::uint8_t t = Types[i] & PathPointTypePathTypeMask;
        if (t == PathPointTypeStart) {
            p.moveTo(Points[i]);
        } else if (t == PathPointTypeBezier && i + 2 < n) {
            // A curve takes three entries: two control points and the end point; its start is
            // wherever the path already is. The index is moved on by two so that the loop
            // continues after the end point. A curve entry with fewer than two entries after it is
            // drawn as a line.
            p.cubicTo(Points[i], Points[i + 1], Points[i + 2]);
            i += 2;
        } else {
            p.lineTo(Points[i]);
        }
        // Runs after the index has moved to the end of a curve, because the closing flag of a
        // figure that ends in a curve sits on the curve's last point.
        if (Types[i] & PathPointTypeCloseSubpath) p.closeSubpath();
    }
    return p;
}

namespace {

// Adds points to the path: an open piece continues the current figure (joined by a line when it
// does not start at the figure's last point), a closed one is a figure of its own.
void AddPiece(GpPath& path, const std::vector<QPointF>& pts, std::uint8_t type, bool closed) {
    if (pts.empty()) return;
    std::size_t first = 0;
    // A closed shape opens a figure of its own, whatever came before. An open piece does so only
    // when the path is empty or its last figure has been closed.
    if (closed || path.NewFigure || path.Points.empty()) {
        path.Points.push_back(pts[0]);
        path.Types.push_back(PathPointTypeStart);
        first = 1;
    } else if (path.Points.back() == pts[0]) {
        // The shared point is not stored twice. Adding the line (0, 0)-(10, 0) and then (10,
        // 0)-(10, 10) gives three points. If the second line began at (20, 0), that point would be
        // stored as a line end, and the path would have four.
        first = 1;
    } else {
        path.Points.push_back(pts[0]);
        path.Types.push_back(PathPointTypeLine);
        first = 1;
    }
    // The first point has been dealt with above, so for curves what remains is whole groups of
    // three, which is the grouping ToQPath reads.
    for (std::size_t i = first; i < pts.size(); ++i) {
        path.Points.push_back(pts[i]);
        path.Types.push_back(type);
    }
    // The closing flag goes on the last stored point. NewFigure then makes the next open piece
    // start afresh instead of being joined to the closed shape by a line.
    if (closed) {
        path.Types.back() |= PathPointTypeCloseSubpath;
        path.NewFigure = true;
    } else {
        path.NewFigure = false;
    }
}

std::vector<QPointF> CurveBeziers(const std::vector<QPointF>& p, double tension) {
    // Reads p[0] at once, so the list must not be empty; the callers ask for at least two points.
    // For n points the result has 1 + 3(n - 1), the layout AddPiece expects for curves.
    std::vector<QPointF> out{p[0]};
    const std::size_t n = p.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // The tangent at a point follows the line between its two neighbours. At the ends, where
        // one neighbour is lacking, the end point stands in for it. For (0, 0), (30, 0), (30, 30)
        // and tension 0.5, the first piece gets the controls (5, 0) and (30, 0) - (5, 5) = (25,
        // -5). A tension of 0 puts the controls on the points and gives straight lines.
        const QPointF prev = p[i == 0 ? 0 : i - 1], next2 = p[i + 2 < n ? i + 2 : n - 1];
        out.push_back(p[i] + (p[i + 1] - prev) * (tension / 3));
        out.push_back(p[i + 1] - (next2 - p[i]) * (tension / 3));
        out.push_back(p[i + 1]);
    }
    return out;
}

// Also answers true for a count of zero or less and does not look at a null pointer, so the
// callers test the pointer and the count before this.
bool FinitePoints(const TGPPointF* pts, int count) {
    for (int i = 0; i < count; ++i)
        if (!Finite(pts[i].X, pts[i].Y)) return false;
    return true;
}

}  // namespace

Status TGPGraphicsPath::SetStatus(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}
Status TGPGraphicsPath::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode) {
    if (fillMode != FillModeAlternate && fillMode != FillModeWinding) {
        lastResult = InvalidParameter;
        return;
    }
    nativePath = new GpPath;
    nativePath->Fill = fillMode;
}
TGPGraphicsPath::TGPGraphicsPath(const TGPPointF* points, const std::uint8_t* types, int count,
                                 FillMode fillMode) {
    // The order of the tests matters: the pointers and the count are checked before FinitePoints
    // reads the array.
    if (!points || !types || count <= 0 || !FinitePoints(points, count) ||
        (fillMode != FillModeAlternate && fillMode != FillModeWinding)) {
        lastResult = InvalidParameter;
        return;
    }
    nativePath = new GpPath;
    nativePath->Fill = fillMode;
    for (int i = 0; i < count; ++i) {
        nativePath->Points.emplace_back(points[i].X, points[i].Y);
        nativePath->Types.push_back(types[i]);
    }
    // Lets later calls carry on from the given points: after an open end, the next open piece is
    // joined to the last point, and after a closed one it starts a new figure.
    nativePath->NewFigure = (types[count - 1] & PathPointTypeCloseSubpath) != 0;
}
TGPGraphicsPath::TGPGraphicsPath(GpPath* native) : nativePath(native) {}
TGPGraphicsPath::~TGPGraphicsPath() {
    delete nativePath;
}

// Counts stored points, including the control points of curves, so an ellipse counts 13. Use it to
// size the arrays for GetPathPoints and GetPathTypes.
int TGPGraphicsPath::GetPointCount() {
    if (!nativePath) {
        SetStatus(InvalidParameter);
        return 0;
    }
    return static_cast<int>(nativePath->Points.size());
}
Status TGPGraphicsPath::GetPathPoints(TGPPointF* points, int count) {
    if (!nativePath || !points || count <= 0) return SetStatus(InvalidParameter);
    // The buffer may be larger than needed; entries beyond the path's points are left alone. When
    // it is too small, nothing is written.
    if (static_cast<std::size_t>(count) < nativePath->Points.size()) return SetStatus(InsufficientBuffer);
    for (std::size_t i = 0; i < nativePath->Points.size(); ++i)
        points[i] = {float(nativePath->Points[i].x()), float(nativePath->Points[i].y())};
    return Ok;
}
Status TGPGraphicsPath::GetPathTypes(std::uint8_t* types, int count) {
    if (!nativePath || !types || count <= 0) return SetStatus(InvalidParameter);
    if (static_cast<std::size_t>(count) < nativePath->Types.size()) return SetStatus(InsufficientBuffer);
    // The bytes are copied with their flags and match the points from GetPathPoints index by
    // index, so both arrays can be given to the constructor that takes points and types.
    std::copy(nativePath->Types.begin(), nativePath->Types.end(), types);
    return Ok;
}
Status TGPGraphicsPath::GetBounds(TGPRectF& bounds, const TGPMatrix* matrix, const TGPPen* pen) {
    if (!nativePath || (matrix && !matrix->nativeMatrix) || (pen && !pen->nativePen))
        return SetStatus(InvalidParameter);
    QPainterPath p = nativePath->ToQPath();
    // The matrix is applied before measuring, because the bounds of a turned shape cannot be had
    // by turning its bounds.
    if (matrix) p = matrix->nativeMatrix->M.map(p);
    // boundingRect measures the curve itself and not its control points, which may lie outside it.
    // A path without any drawn element gives an empty rectangle at the origin, with or without a
    // pen.
    QRectF r = p.isEmpty() ? QRectF() : p.boundingRect();
    if (pen && !p.isEmpty()) {
        // Half the stroke falls on each side of the outline. The pen is added after the transform,
        // so its width is not scaled by the matrix. A 10 by 10 square at the origin with a pen of
        // width 4 gives (-2, -2, 14, 14).
        const double half = pen->nativePen->Width / 2;
        r.adjust(-half, -half, half, half);
    }
    bounds = {float(r.x()), float(r.y()), float(r.width()), float(r.height())};
    return Ok;
}
Status TGPGraphicsPath::Reset() {
    if (!nativePath) return SetStatus(InvalidParameter);
    // The fill mode survives a reset, so it is saved before the path is replaced by a fresh one.
    // Everything else, including the open or closed state of the last figure, starts again.
    const FillMode fill = nativePath->Fill;
    *nativePath = GpPath{};
    nativePath->Fill = fill;
    return Ok;
}
Status TGPGraphicsPath::CloseFigure() {
    if (!nativePath) return SetStatus(InvalidParameter);
    // Closing an empty path or a figure that is closed already does nothing and still succeeds.
    // Otherwise the flag goes on the last stored point, whatever its kind.
    if (!nativePath->Types.empty() && !nativePath->NewFigure) {
        nativePath->Types.back() |= PathPointTypeCloseSubpath;
        nativePath->NewFigure = true;
    }
    return Ok;
}
Status TGPGraphicsPath::AddLine(const TGPPointF& pt1, const TGPPointF& pt2) {
    return AddLine(pt1.X, pt1.Y, pt2.X, pt2.Y);
}
Status TGPGraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
    if (!nativePath || !Finite(x1, y1, x2, y2)) return SetStatus(InvalidParameter);
    AddPiece(*nativePath, {QPointF(x1, y1), QPointF(x2, y2)}, PathPointTypeLine, false);
    return Ok;
}
Status TGPGraphicsPath::AddLines(const TGPPoint* points, int count) {
    // Integers are finite by nature, so only the pointer and the count are checked. A single point
    // is accepted: it starts a figure or is joined to the current one by a line.
    if (!nativePath || !points || count <= 0) return SetStatus(InvalidParameter);
    std::vector<QPointF> pts;
    for (int i = 0; i < count; ++i) pts.emplace_back(points[i].X, points[i].Y);
    AddPiece(*nativePath, pts, PathPointTypeLine, false);
    return Ok;
}
Status TGPGraphicsPath::AddRectangle(const TGPRectF& r) {
    if (!nativePath || !Finite(r.X, r.Y, r.Width, r.Height)) return SetStatus(InvalidParameter);
    // Four corners are enough: the closing flag on the last one draws the fourth side. The current
    // figure is not continued, since closed pieces stand alone.
    AddPiece(*nativePath,
             {QPointF(r.X, r.Y), QPointF(r.X + r.Width, r.Y), QPointF(r.X + r.Width, r.Y + r.Height),
              QPointF(r.X, r.Y + r.Height)},
             PathPointTypeLine, true);
    return Ok;
}
Status TGPGraphicsPath::AddRectangle(const TGPRect& r) {
    return AddRectangle(TGPRectF{float(r.X), float(r.Y), float(r.Width), float(r.Height)});
}
Status TGPGraphicsPath::AddArc(const TGPRectF& r, float startAngle, float sweepAngle) {
    return AddArc(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
}
Status TGPGraphicsPath::AddArc(float x, float y, float width, float height, float startAngle,
                               float sweepAngle) {
    if (!nativePath || !Finite(x, y, width, height) || !Finite(startAngle, sweepAngle))
        return SetStatus(InvalidParameter);
    // An arc is an open piece: if a figure is in progress, AddPiece draws a line from its last
    // point to the start of the arc. This is how rounded rectangles can be built from four arcs
    // followed by CloseFigure.
    AddPiece(*nativePath, ArcBeziers(QRectF(x, y, width, height), startAngle, sweepAngle),
             PathPointTypeBezier, false);
    return Ok;
}
Status TGPGraphicsPath::AddEllipse(const TGPRectF& r) {
    return AddEllipse(r.X, r.Y, r.Width, r.Height);
}
Status TGPGraphicsPath::AddEllipse(float x, float y, float width, float height) {
    if (!nativePath || !Finite(x, y, width, height)) return SetStatus(InvalidParameter);
    // The curve starts and ends at the rightmost point of the ellipse, at angle 0, and is stored
    // as four curve pieces.
    AddPiece(*nativePath, ArcBeziers(QRectF(x, y, width, height), 0, 360), PathPointTypeBezier, true);
    return Ok;
}
Status TGPGraphicsPath::AddPie(const TGPRectF& r, float startAngle, float sweepAngle) {
    return AddPie(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
}
Status TGPGraphicsPath::AddPie(float x, float y, float width, float height, float startAngle,
                               float sweepAngle) {
    if (!nativePath || !Finite(x, y, width, height) || !Finite(startAngle, sweepAngle))
        return SetStatus(InvalidParameter);
    const QRectF r(x, y, width, height);
    const std::vector<QPointF> arc = ArcBeziers(r, startAngle, sweepAngle);
    GpPath& p = *nativePath;
    // The points are stored directly because a pie mixes a line with curves, while AddPiece gives
    // one type to a whole piece. The order is the centre, a line to the start of the arc, the arc,
    // and the closing flag, which draws the line back to the centre. A pie of a quarter circle
    // takes five points.
    p.Points.push_back(r.center());
    p.Types.push_back(PathPointTypeStart);
    p.Points.push_back(arc[0]);
    p.Types.push_back(PathPointTypeLine);
    for (std::size_t i = 1; i < arc.size(); ++i) {
        p.Points.push_back(arc[i]);
        p.Types.push_back(PathPointTypeBezier);
    }
    p.Types.back() |= PathPointTypeCloseSubpath;
    p.NewFigure = true;
    return Ok;
}
Status TGPGraphicsPath::AddPolygon(const TGPPointF* points, int count) {
    // Fewer than three points enclose no area and are refused. The first point need not be
    // repeated at the end, because the figure is closed by its flag.
    if (!nativePath || !points || count < 3 || !FinitePoints(points, count))
        return SetStatus(InvalidParameter);
    std::vector<QPointF> pts;
    for (int i = 0; i < count; ++i) pts.emplace_back(points[i].X, points[i].Y);
    AddPiece(*nativePath, pts, PathPointTypeLine, true);
    return Ok;
}
Status TGPGraphicsPath::AddPolygon(const TGPPoint* points, int count) {
    if (!nativePath || !points || count < 3) return SetStatus(InvalidParameter);
    std::vector<QPointF> pts;
    for (int i = 0; i < count; ++i) pts.emplace_back(points[i].X, points[i].Y);
    AddPiece(*nativePath, pts, PathPointTypeLine, true);
    return Ok;
}
Status TGPGraphicsPath::AddCurve(const TGPPointF* points, int count) {
    if (!nativePath || !points || count < 2 || !FinitePoints(points, count))
        return SetStatus(InvalidParameter);
    std::vector<QPointF> pts;
    for (int i = 0; i < count; ++i) pts.emplace_back(points[i].X, points[i].Y);
    // Uses the tension 0.5, the same value the integer overload without a tension passes on. The
    // curve goes through every given point and is left open.
    AddPiece(*nativePath, CurveBeziers(pts, 0.5), PathPointTypeBezier, false);
    return Ok;
}
Status TGPGraphicsPath::AddCurve(const TGPPoint* points, int count) {
    return AddCurve(points, count, 0.5f);
}
Status TGPGraphicsPath::AddCurve(const TGPPoint* points, int count, float tension) {
    if (!nativePath || !points || count < 2 || !Finite(tension)) return SetStatus(InvalidParameter);
    std::vector<QPointF> pts;
    for (int i = 0; i < count; ++i) pts.emplace_back(points[i].X, points[i].Y);
    AddPiece(*nativePath, CurveBeziers(pts, tension), PathPointTypeBezier, false);
    return Ok;
}
Status TGPGraphicsPath::AddBezier(const TGPPoint& p1, const TGPPoint& p2, const TGPPoint& p3,
                                  const TGPPoint& p4) {
    return AddBezier(float(p1.X), float(p1.Y), float(p2.X), float(p2.Y), float(p3.X), float(p3.Y),
                     float(p4.X), float(p4.Y));
}
Status TGPGraphicsPath::AddBezier(const TGPPointF& p1, const TGPPointF& p2, const TGPPointF& p3,
                                  const TGPPointF& p4) {
    return AddBezier(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
}
Status TGPGraphicsPath::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                  float y4) {
    if (!nativePath || !Finite(x1, y1, x2, y2) || !Finite(x3, y3, x4, y4)) return SetStatus(InvalidParameter);
    // Stored as an open piece, so consecutive curves that share an end point continue one figure
    // without storing that point twice.
    AddPiece(*nativePath, {QPointF(x1, y1), QPointF(x2, y2), QPointF(x3, y3), QPointF(x4, y4)},
             PathPointTypeBezier, false);
    return Ok;
}

// ---- regions ----------------------------------------------------------------------------------

Status TGPRegion::SetStatus(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}
Status TGPRegion::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}
TGPRegion::TGPRegion(const TGPRectF& r) {
    if (!Finite(r.X, r.Y, r.Width, r.Height)) {
        lastResult = InvalidParameter;
        return;
    }
    nativeRegion = new GpRegion;
    // A negative width or height is turned round so that the same area is covered: (10, 0, -10, 5)
    // becomes (0, 0, 10, 5).
    nativeRegion->Path.addRect(QRectF(r.X, r.Y, r.Width, r.Height).normalized());
}
TGPRegion::TGPRegion(const TGPGraphicsPath* path) {
    if (!path || !path->nativePath) {
        lastResult = InvalidParameter;
        return;
    }
    // The region takes a converted copy, with the path's fill rule, so later changes to the path
    // do not reach the region.
    nativeRegion = new GpRegion{path->nativePath->ToQPath()};
}
TGPRegion::~TGPRegion() {
    delete nativeRegion;
}
Status TGPRegion::Exclude(const TGPGraphicsPath* path) {
    if (!nativeRegion || !path || !path->nativePath) return SetStatus(InvalidParameter);
    // The result replaces the region's own path; the argument is only read. A call that fails the
    // check above leaves the region as it was.
    nativeRegion->Path = nativeRegion->Path.subtracted(path->nativePath->ToQPath());
    return Ok;
}
Status TGPRegion::Union(const TGPRegion* region) {
    if (!nativeRegion || !region || !region->nativeRegion) return SetStatus(InvalidParameter);
    nativeRegion->Path = nativeRegion->Path.united(region->nativeRegion->Path);
    return Ok;
}

// ---- brushes ----------------------------------------------------------------------------------

namespace {

// 8 x 8 ordered-dither thresholds (0..63).
constexpr int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                              {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                              {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                              {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Decides whether a pixel of the 8 by 8 tile gets the foreground colour. Both coordinates must lie
// in 0..7, since they index the threshold table. ToQBrush calls this for each pixel of the tile
// and repeats the result over the filled area.
bool HatchBit(HatchStyle style, int x, int y) {
    // Indexed by the distance from HatchStyle05Percent, so the order and number of entries must
    // match the run of percentage styles in the enumeration.
    static constexpr int kPercent[] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
    // d is constant along diagonals that fall to the right and u along those that rise to the
    // right. The mask wraps both at the tile's edge, so the lines meet across neighbouring tiles:
    // for x = 0, y = 1, d is -1 & 7 = 7 and u is 1.
    const int d = (x - y) & 7, u = (x + y) & 7;
    switch (style) {
        case HatchStyleHorizontal: return y == 0;
        case HatchStyleVertical: return x == 0;
        case HatchStyleForwardDiagonal: return d == 0;
        case HatchStyleBackwardDiagonal: return u == 7;
        case HatchStyleCross: return x == 0 || y == 0;
        case HatchStyleDiagonalCross: return d == 0 || u == 7;
        // Masking with 3 instead of 7 repeats the line every four pixels, which puts two lines in
        // each tile. The dark variants below take two of every four diagonals.
        case HatchStyleLightDownwardDiagonal: return (d & 3) == 0;
        case HatchStyleLightUpwardDiagonal: return (u & 3) == 3;
        case HatchStyleDarkDownwardDiagonal: return (d & 3) < 2;
        case HatchStyleDarkUpwardDiagonal: return (u & 3) >= 2;
        case HatchStyleWideDownwardDiagonal: return d < 3;
        case HatchStyleWideUpwardDiagonal: return u > 4;
        case HatchStyleLightVertical: return (x & 3) == 0;
        case HatchStyleLightHorizontal: return (y & 3) == 0;
        case HatchStyleNarrowVertical: return (x & 1) == 0;
        case HatchStyleNarrowHorizontal: return (y & 1) == 0;
        case HatchStyleDarkVertical: return (x & 3) < 2;
        case HatchStyleDarkHorizontal: return (y & 3) < 2;
        case HatchStyleDashedDownwardDiagonal: return d == 0 && y < 4;
        case HatchStyleDashedUpwardDiagonal: return u == 7 && y < 4;
        case HatchStyleDashedHorizontal: return (y == 0 && x < 4) || (y == 4 && x >= 4);
        case HatchStyleDashedVertical: return (x == 0 && y < 4) || (x == 4 && y >= 4);
        // Each threshold occurs once in the table, so its multiples give a fixed number of
        // scattered dots: 0, 13, 26, 39 and 52 make five here, and the multiples of 5 make
        // thirteen for the larger confetti.
        case HatchStyleSmallConfetti: return kBayer[y][x] % 13 == 0;
        case HatchStyleLargeConfetti: return kBayer[y][x] % 5 == 0;
        // The row goes 0, 1, 2, 3, 3, 2, 1, 0 as x runs from 0 to 7, so the end of one tile meets
        // the start of the next. The wave below works the same way with halved steps, giving the
        // rows 2, 2, 3, 3, 3, 3, 2, 2.
        case HatchStyleZigZag: return y == (x < 4 ? x : 7 - x);
        case HatchStyleWave: return y == (x < 4 ? x / 2 : (7 - x) / 2) + 2;
        case HatchStyleDiagonalBrick: return u == 7 || (d == 0 && x < 4);
        case HatchStyleHorizontalBrick: return y == 0 || y == 4 || (x == 0 && y < 4) || (x == 4 && y > 4);
        case HatchStyleWeave: return (d == 0 && (x & 4)) || (u == 7 && !(x & 4));
        case HatchStylePlaid: return y < 2 || (x < 2 && (y & 1));
        case HatchStyleDivot: return (x == 2 && y == 2) || (x == 3 && y == 3) || (x == 2 && y == 4);
        case HatchStyleDottedGrid: return (y == 0 && !(x & 1)) || (x == 0 && !(y & 1));
        case HatchStyleDottedDiamond: return (d == 0 || u == 7) && !(x & 1);
        case HatchStyleShingle: return y == (x < 4 ? 3 - x : x - 4) || (x == 0 && y > 3);
        // Only even rows are drawn, with three of every four pixels set. The term y & 2 shifts
        // every second drawn row by two: row 0 leaves out x = 3 and 7, row 2 leaves out x = 1 and
        // 5.
        case HatchStyleTrellis: return (y & 1) == 0 && ((x + (y & 2)) & 3) != 3;
        case HatchStyleSphere: return (x - 3) * (x - 3) + (y - 3) * (y - 3) >= 9;
        case HatchStyleSmallGrid: return (x & 3) == 0 || (y & 3) == 0;
        case HatchStyleSmallCheckerBoard: return ((x + y) & 1) == 0;
        case HatchStyleLargeCheckerBoard: return ((x / 4 + y / 4) & 1) == 0;
        case HatchStyleOutlinedDiamond: return d == 0 || u == 7;
        // Doubled coordinates put the centre between pixels, at 3.5, without fractions. Row 0 gets
        // only x = 3 and 4, row 1 gets 2 to 5, and rows 3 and 4 are full.
        case HatchStyleSolidDiamond: return std::abs(2 * x - 7) + std::abs(2 * y - 7) <= 8;
        default:
            // Compares the pixel's dither threshold with the wanted share of 64, rounded down. 50
            // percent gives 32 and so half of the pixels; 5 percent gives 3, so only the pixels
            // with thresholds 0, 1 and 2 are set.
            if (style >= HatchStyle05Percent && style <= HatchStyle90Percent)
                return kBayer[y][x] < kPercent[style - HatchStyle05Percent] * 64 / 100;
            return false;
    }
}

QImage TiledForWrap(const QImage& tile, WrapMode wrap) {
    // Plain tiling needs no change because the brush repeats the image by itself. Clamping needs
    // none either: ToQBrush reports the area of the single copy instead.
    if (wrap == WrapModeTile || wrap == WrapModeClamp || tile.isNull()) return tile;
    const bool fx = wrap == WrapModeTileFlipX || wrap == WrapModeTileFlipXY;
    const bool fy = wrap == WrapModeTileFlipY || wrap == WrapModeTileFlipXY;
    const int w = tile.width(), h = tile.height();
    // The sides are doubled in long long, so the check itself cannot overflow. If the doubled
    // image would be too large, the plain tile is used and repeats without mirroring.
    if (!ImageSizeAllowed(fx ? 2LL * w : w, fy ? 2LL * h : h)) return tile;
    QImage out(fx ? 2 * w : w, fy ? 2 * h : h, QImage::Format_ARGB32);
    QPainter p(&out);
    // A new QImage has undefined pixels, so the copies must replace what is there. The default
    // mode would blend translucent parts of the tile with that garbage.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, tile);
    // Mirrored copies are placed beside the original so that plain repetition of the larger image
    // gives the flipped pattern: a tile 10 wide becomes 20 wide, with the columns 0 to 9 followed
    // by 9 to 0.
    if (fx) p.drawImage(w, 0, tile.mirrored(true, false));
    if (fy) p.drawImage(0, h, tile.mirrored(false, true));
    if (fx && fy) p.drawImage(w, h, tile.mirrored(true, true));
    return out;
}

// Stops of a gradient: the preset blend or the two colours; with gamma correction, extra stops
// make the blend even in linear light (gamma 2.2).
QGradientStops GradientStops(const GpBrush& b, ARGB first, ARGB last, bool reversed) {
    std::vector<std::pair<double, ARGB>> stops;
    if (!b.Blend.empty()) {
        for (const auto& [pos, c] : b.Blend) stops.emplace_back(std::clamp<double>(pos, 0, 1), c);
    } else {
        stops = {{0.0, first}, {1.0, last}};
    }
    // Path gradients count positions from the outline inwards, while a radial gradient counts from
    // the centre outwards, so each position is mirrored for them.
    if (reversed)
        for (auto& s : stops) s.first = 1 - s.first;
    // Mirrored positions come out in falling order. Both the helper below, which compares with the
    // last stop added, and the extra stops, which lie between stop i and i + 1, need rising order.
    std::stable_sort(stops.begin(), stops.end(), [](auto& a, auto& c) { return a.first < c.first; });
    QGradientStops out;
    auto add = [&](double pos, QColor c) {
        // Keeps the positions strictly rising: a stop at or before the last one moves to the next
        // representable number after it. Two colours at 0.5 therefore both stay and give a hard
        // edge. A stop that this pushes beyond 1 is left out.
        if (!out.isEmpty() && out.back().first >= pos) pos = std::nextafter(out.back().first, 2.0);
        if (pos <= 1.0) out.append({pos, c});
    };
    for (std::size_t i = 0; i < stops.size(); ++i) {
        add(stops[i].first, ToQColor(stops[i].second));
        // Between each pair of neighbours, 15 stops are added at sixteenths of the distance,
        // because the gradient itself blends the stored colour values in a straight line. The last
        // stop has no neighbour after it.
        if (b.Gamma && i + 1 < stops.size()) {
            const QColor a = ToQColor(stops[i].second), z = ToQColor(stops[i + 1].second);
            auto lin = [](int v) { return std::pow(v / 255.0, 2.2); };
            auto enc = [](double v) { return static_cast<int>(std::lround(255 * std::pow(v, 1 / 2.2))); };
            for (int k = 1; k < 16; ++k) {
                const double t = k / 16.0;
                const double pos = stops[i].first + t * (stops[i + 1].first - stops[i].first);
                // Each colour channel is decoded to light, blended and encoded again. Half way
                // from black to white this gives 255 * 0.5^(1/2.2), about 186, where a plain blend
                // gives 128. Alpha is a coverage and not a light value, so it is blended directly.
                QColor c(enc(lin(a.red()) * (1 - t) + lin(z.red()) * t),
                         enc(lin(a.green()) * (1 - t) + lin(z.green()) * t),
                         enc(lin(a.blue()) * (1 - t) + lin(z.blue()) * t),
                         static_cast<int>(std::lround(a.alpha() * (1 - t) + z.alpha() * t)));
                add(pos, c);
            }
        }
    }
    return out;
}

}  // namespace

QBrush ToQBrush(const GpBrush& b, std::optional<QPainterPath>* clip) {
    // The clip is an output for brushes that must paint nothing outside an area: clamped textures
    // and clamped path gradients. It is written only in those cases, so the caller starts with an
    // empty optional and limits the painting when it comes back filled.
    switch (b.Kind) {
        case BrushKind::Solid: return QBrush(ToQColor(b.Color));
        case BrushKind::Hatch: {
            // The pattern is painted pixel by pixel into a small image in a format with alpha, so
            // either colour may be translucent.
            QImage tile(8, 8, QImage::Format_ARGB32);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    tile.setPixel(x, y, ToQ(HatchBit(b.Hatch, x, y) ? b.Color : b.BackColor));
            return QBrush(tile);
        }
        case BrushKind::Texture: {
            // Without an image the result is a brush that paints nothing.
            if (b.Texture.isNull()) return QBrush();
            QBrush q(TiledForWrap(b.Texture, b.Wrap));
            q.setTransform(b.Transform);
            // Qt would go on repeating the texture, so the area of one copy is handed back as a
            // clip. It goes through the same transform as the brush and so follows any scaling or
            // turning.
            if (b.Wrap == WrapModeClamp && clip) {
                QPainterPath area;
                area.addRect(QRectF(0, 0, b.Texture.width(), b.Texture.height()));
                *clip = b.Transform.map(area);
            }
            return q;
        }
        case BrushKind::LinearGradient: {
            QLinearGradient g(b.P1, b.P2);
            g.setStops(GradientStops(b, b.Color1, b.Color2, false));
            // A linear gradient varies along one axis only, so the three flipping modes all come
            // down to reflecting it.
            g.setSpread(b.Wrap == WrapModeTile    ? QGradient::RepeatSpread
                        : b.Wrap == WrapModeClamp ? QGradient::PadSpread
                                                  : QGradient::ReflectSpread);
            return QBrush(g);
        }
        case BrushKind::PathGradient: {
            const QRectF bounds = b.Outline.boundingRect();
            // The distance from the centre to the farther side of the outline's box in each
            // direction. For a box of 100 by 40 at the origin and a centre of (30, 20), rx is 70
            // and ry is 20. The minimum of 0.5 keeps the radius and the divisor of the scale below
            // above zero when the outline is a line or a point.
            const double rx = std::max({b.Center.x() - bounds.left(), bounds.right() - b.Center.x(), 0.5});
            const double ry = std::max({b.Center.y() - bounds.top(), bounds.bottom() - b.Center.y(), 0.5});
            // A circle of radius rx around the centre, stretched vertically to ry.
            QRadialGradient g(QPointF(0, 0), rx);
            // Position 0 belongs to the outline and 1 to the centre, and the reversal turns that
            // into the radial order. Only the first surround colour takes part. When none has been
            // set, the centre colour is used at both ends and the fill is even.
            g.setStops(GradientStops(b, b.Surround.empty() ? b.CenterColor : b.Surround.front(),
                                     b.CenterColor, true));
            QBrush q(g);
            // The scale must act before the shift: it squeezes the circle about the origin, where
            // its centre is, and only then is it moved. In the other order the centre's y would be
            // scaled too.
            q.setTransform(QTransform::fromScale(1, ry / rx) *
                           QTransform::fromTranslate(b.Center.x(), b.Center.y()));
            if (clip && b.Wrap == WrapModeClamp) *clip = b.Outline;  // nothing beyond the outline
            return q;
        }
    }
    return QBrush();
}

QPen ToQPen(const GpPen& pen) {
    QPen q(ToQBrush(pen.Fill), pen.Width);
    // QPen starts with bevel joins and square caps, so the join and the cap are both set here, the
    // cap even when it is flat.
    q.setJoinStyle(Qt::MiterJoin);
    q.setMiterLimit(10);
    // QPen has one cap style for both ends of a line, so the end cap decides for the start as
    // well. Caps that Qt has no match for here are drawn flat.
    switch (pen.EndCap) {
        case LineCapSquare:
        case LineCapSquareAnchor: q.setCapStyle(Qt::SquareCap); break;
        case LineCapRound:
        case LineCapRoundAnchor: q.setCapStyle(Qt::RoundCap); break;
        default: q.setCapStyle(Qt::FlatCap); break;
    }
    switch (pen.Dash) {
        // Dash lengths are counted in pen widths: with a width of 2 the pattern 3, 1 draws 6 units
        // and skips 2. Styles without a pattern here leave the pen solid.
        case DashStyleDash: q.setDashPattern({3, 1}); break;
        case DashStyleDot: q.setDashPattern({1, 1}); break;
        case DashStyleDashDot: q.setDashPattern({3, 1, 1, 1}); break;
        case DashStyleDashDotDot: q.setDashPattern({3, 1, 1, 1, 1, 1}); break;
        default: break;
    }
    return q;
}

Status TGPBrush::SetStatus(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}
Status TGPBrush::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}
TGPBrush::TGPBrush() : lastResult(NotImplemented) {}
// Takes ownership of the native brush, which the destructor deletes. A null one is allowed:
// derived constructors start that way and fill it in once their arguments are accepted, and
// TGPPen::GetBrush fills in an empty wrapper.
TGPBrush::TGPBrush(GpBrush* native, Status status) : nativeBrush(native), lastResult(status) {}
TGPBrush::~TGPBrush() {
    delete nativeBrush;
}

// The kind is not set here, so this depends on a new GpBrush being a solid one. TGPPen's colour
// constructor depends on the same default.
TGPSolidBrush::TGPSolidBrush(ARGB color) : TGPBrush(new GpBrush, Ok) {
    nativeBrush->Color = color;
}
TGPSolidBrush::TGPSolidBrush() : TGPBrush(nullptr, Ok) {}

TGPHatchBrush::TGPHatchBrush(HatchStyle style, ARGB fore, ARGB back) : TGPBrush(nullptr, Ok) {
    if (style < HatchStyleMin || style > HatchStyleMax) {
        lastResult = InvalidParameter;
        return;
    }
    nativeBrush = new GpBrush;
    nativeBrush->Kind = BrushKind::Hatch;
    nativeBrush->Hatch = style;
    nativeBrush->Color = fore;
    nativeBrush->BackColor = back;
}
TGPHatchBrush::TGPHatchBrush() : TGPBrush(nullptr, Ok) {}
HatchStyle TGPHatchBrush::GetHatchStyle() {
    // The kind is tested as well as the pointer, because the native object is shared by all brush
    // types and the hatch fields mean something only for this one. The style returned on failure
    // is also a valid one, so the status tells the two apart.
    if (!nativeBrush || nativeBrush->Kind != BrushKind::Hatch) {
        SetStatus(InvalidParameter);
        return HatchStyleHorizontal;
    }
    return nativeBrush->Hatch;
}
Status TGPHatchBrush::GetForegroundColor(ARGB& color) {
    if (!nativeBrush || nativeBrush->Kind != BrushKind::Hatch) return SetStatus(InvalidParameter);
    color = nativeBrush->Color;
    return Ok;
}
Status TGPHatchBrush::GetBackgroundColor(ARGB& color) {
    if (!nativeBrush || nativeBrush->Kind != BrushKind::Hatch) return SetStatus(InvalidParameter);
    color = nativeBrush->BackColor;
    return Ok;
}

// ---- linear gradient --------------------------------------------------------------------------

namespace {
// The caller owns the result. The two points must differ, since they give the gradient its
// direction. The colours repeat beyond the ends of the line.
GpBrush* LineBrush(QPointF p1, QPointF p2, ARGB c1, ARGB c2) {
    auto* b = new GpBrush;
    b->Kind = BrushKind::LinearGradient;
    b->P1 = p1;
    b->P2 = p2;
    b->Color1 = c1;
    b->Color2 = c2;
    b->Wrap = WrapModeTile;
    return b;
}
// The gradient line of a rectangle at an angle: through the centre, long enough that the lines at
// right angles through its ends touch the rectangle's farthest corners.
std::pair<QPointF, QPointF> AngleLine(const QRectF& r, double angle) {
    const double t = angle * std::numbers::pi / 180;
    const QPointF dir(std::cos(t), std::sin(t));
    const QPointF c = r.center();
    // Half the length is the largest distance of a corner from the centre, measured along the
    // direction. For 100 by 50 at the origin and 45 degrees it is (50 + 25) * 0.7071, about 53,
    // and the line runs from (12.5, -12.5) to (87.5, 62.5). Every corner then lies between the two
    // colours and no repeat shows inside the rectangle.
    double half = 0;
    for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        const QPointF v = corner - c;
        half = std::max(half, std::abs(v.x() * dir.x() + v.y() * dir.y()));
    }
    return {c - dir * half, c + dir * half};
}
}  // namespace

TGPLinearGradientBrush::TGPLinearGradientBrush() : TGPBrush() {}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& p1, const TGPPointF& p2, ARGB c1, ARGB c2)
    : TGPBrush(nullptr, Ok) {
    // Two equal points give no direction for the colours to run in, so they are refused like
    // non-finite ones.
    if (!Finite(p1.X, p1.Y, p2.X, p2.Y) || (p1.X == p2.X && p1.Y == p2.Y)) {
        lastResult = InvalidParameter;
        return;
    }
    nativeBrush = LineBrush(QPointF(p1.X, p1.Y), QPointF(p2.X, p2.Y), c1, c2);
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPoint& p1, const TGPPoint& p2, ARGB c1, ARGB c2)
    : TGPLinearGradientBrush(TGPPointF{float(p1.X), float(p1.Y)}, TGPPointF{float(p2.X), float(p2.Y)}, c1,
                             c2) {}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& r, ARGB c1, ARGB c2, LinearGradientMode mode)
    : TGPBrush(nullptr, Ok) {
    if (!Finite(r.X, r.Y, r.Width, r.Height) || r.Width == 0 || r.Height == 0 ||
        mode < LinearGradientModeHorizontal || mode > LinearGradientModeBackwardDiagonal) {
        lastResult = InvalidParameter;
        return;
    }
    const QRectF q(r.X, r.Y, r.Width, r.Height);
    // Indexed by the mode, so the entries must keep the order of the enumeration; the range check
    // above keeps the index inside the table.
    static constexpr double kAngle[] = {0, 90, 45, 135};
    // The straight modes use the rectangle's own corners. A negative width therefore makes the
    // colours run from right to left: a rectangle at x = 10 with width -10 has the first colour at
    // 10 and the second at 0.
    if (mode == LinearGradientModeHorizontal) {
        nativeBrush = LineBrush(q.topLeft(), q.topRight(), c1, c2);
    } else if (mode == LinearGradientModeVertical) {
        nativeBrush = LineBrush(q.topLeft(), q.bottomLeft(), c1, c2);
    } else {
        const auto [a, b] = AngleLine(q, kAngle[mode]);
        nativeBrush = LineBrush(a, b, c1, c2);
    }
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& r, ARGB c1, ARGB c2, LinearGradientMode mode)
    : TGPLinearGradientBrush(TGPRectF{float(r.X), float(r.Y), float(r.Width), float(r.Height)}, c1, c2,
                             mode) {}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& r, ARGB c1, ARGB c2, float angle,
                                               bool /*isAngleScalable*/)
    : TGPBrush(nullptr, Ok) {
    if (!Finite(r.X, r.Y, r.Width, r.Height) || !Finite(angle) || r.Width == 0 || r.Height == 0) {
        lastResult = InvalidParameter;
        return;
    }
    // The angle is in degrees and may have any finite value; adding 180 swaps the ends and so the
    // colours.
    const auto [a, b] = AngleLine(QRectF(r.X, r.Y, r.Width, r.Height), angle);
    nativeBrush = LineBrush(a, b, c1, c2);
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& r, ARGB c1, ARGB c2, float angle,
                                               bool isAngleScalable)
    : TGPLinearGradientBrush(TGPRectF{float(r.X), float(r.Y), float(r.Width), float(r.Height)}, c1, c2, angle,
                             isAngleScalable) {}

Status TGPLinearGradientBrush::SetGammaCorrection(bool useGammaCorrection) {
    if (!nativeBrush || nativeBrush->Kind != BrushKind::LinearGradient) return SetStatus(InvalidParameter);
    // Only a flag is stored. The extra stops are worked out each time the brush is converted, so
    // this can be called before or after the colours are set.
    nativeBrush->Gamma = useGammaCorrection;
    return Ok;
}

namespace {
Status SetBlend(GpBrush* b, BrushKind kind, const ARGB* colors, const float* positions, int count) {
    // The count is tested before the first and last positions are read, since the last one is
    // found from it.
    if (!b || b->Kind != kind || !colors || !positions || count < 2) return InvalidParameter;
    // A preset blend runs from position 0 to position 1.
    if (positions[0] != 0.0f || positions[count - 1] != 1.0f) return InvalidParameter;
    // The blend is built apart and moved in only when every entry has passed, so a refused call
    // leaves the previous blend in force.
    std::vector<std::pair<float, ARGB>> blend;
    for (int i = 0; i < count; ++i) {
        // Positions must not fall, but equal neighbours are allowed and make a hard edge between
        // two colours.
        if (!Finite(positions[i]) || (i > 0 && positions[i] < positions[i - 1])) return InvalidParameter;
        blend.emplace_back(positions[i], colors[i]);
    }
    // From now on the blend replaces the brush's own colours: GradientStops looks at those only
    // while the blend is empty.
    b->Blend = std::move(blend);
    return Ok;
}
}  // namespace

Status TGPLinearGradientBrush::SetInterpolationColors(const ARGB* colors, const float* positions, int count) {
    if (count <= 0) return SetStatus(InvalidParameter);
    return SetStatus(SetBlend(nativeBrush, BrushKind::LinearGradient, colors, positions, count));
}

// ---- path gradient ----------------------------------------------------------------------------

TGPPathGradientBrush::TGPPathGradientBrush(const TGPGraphicsPath* path) : TGPBrush(nullptr, Ok) {
    if (!path || !path->nativePath || path->nativePath->Points.empty()) {
        // Two failures are told apart: a path without points gives OutOfMemory, a missing one
        // InvalidParameter.
        lastResult = path && path->nativePath ? OutOfMemory : InvalidParameter;
        return;
    }
    nativeBrush = new GpBrush;
    nativeBrush->Kind = BrushKind::PathGradient;
    nativeBrush->Outline = path->nativePath->ToQPath();
    // Counts every stored point, control points included. It is the upper limit for the number of
    // surround colours and stays fixed, because the brush keeps its own copy of the outline.
    nativeBrush->PointCount = static_cast<int>(path->nativePath->Points.size());
    // The centre starts at the mean of the outline's points.
    QPointF sum;
    // For a rectangle of 10 by 20 at the origin the sum is (20, 40), and a quarter of it is (5,
    // 10). Control points of curves count like any others. The check for an empty path above keeps
    // the divisor from being zero.
    for (const QPointF& p : path->nativePath->Points) sum += p;
    nativeBrush->Center = sum / nativeBrush->PointCount;
    nativeBrush->Wrap = WrapModeClamp;
}
Status TGPPathGradientBrush::SetInterpolationColors(const ARGB* colors, const float* positions, int count) {
    if (count <= 0 || !colors) return SetStatus(InvalidParameter);
    return SetStatus(SetBlend(nativeBrush, BrushKind::PathGradient, colors, positions, count));
}
Status TGPPathGradientBrush::SetGammaCorrection(bool useGammaCorrection) {
    if (!nativeBrush || nativeBrush->Kind != BrushKind::PathGradient) return SetStatus(InvalidParameter);
    nativeBrush->Gamma = useGammaCorrection;
    return Ok;
}
Status TGPPathGradientBrush::SetWrapMode(WrapMode wrapMode) {
    if (!nativeBrush || nativeBrush->Kind != BrushKind::PathGradient || wrapMode < WrapModeTile ||
        wrapMode > WrapModeClamp)
        return SetStatus(InvalidParameter);
    nativeBrush->Wrap = wrapMode;
    return Ok;
}
Status TGPPathGradientBrush::GetCenterColor(ARGB& color) {
    if (!nativeBrush || nativeBrush->Kind != BrushKind::PathGradient) {
        SetStatus(InvalidParameter);
    } else {
        color = nativeBrush->CenterColor;
    }
    // Answers with the stored status and not just that of this call, so an unread failure from
    // earlier is reported here even though the colour has been written. SetCenterColor does the
    // same.
    return lastResult;
}
Status TGPPathGradientBrush::SetCenterColor(ARGB color) {
    if (!nativeBrush || nativeBrush->Kind != BrushKind::PathGradient) {
        SetStatus(InvalidParameter);
    } else {
        nativeBrush->CenterColor = color;
    }
    return lastResult;
}
int TGPPathGradientBrush::GetPointCount() {
    if (!nativeBrush || nativeBrush->Kind != BrushKind::PathGradient) {
        SetStatus(InvalidParameter);
        return 0;
    }
    return nativeBrush->PointCount;
}
Status TGPPathGradientBrush::GetSurroundColors(ARGB* colors, int& count) {
    if (!colors) return SetStatus(InvalidParameter);
    if (!nativeBrush || nativeBrush->Kind != BrushKind::PathGradient) return SetStatus(InvalidParameter);
    const int have = static_cast<int>(nativeBrush->Surround.size());
    // On entry count is the room in the caller's array, on success the number of colours written.
    // A brush that has had no surround colours set answers InsufficientBuffer, however large the
    // array is.
    if (count < have || have <= 0) return SetStatus(InsufficientBuffer);
    std::copy(nativeBrush->Surround.begin(), nativeBrush->Surround.end(), colors);
    count = have;
    return Ok;
}
Status TGPPathGradientBrush::SetSurroundColors(const ARGB* colors, int& count) {
    // GetPointCount answers 0 when there is no native brush or it is of another kind, so the test
    // of points below also protects the access to nativeBrush. Fewer colours than points are
    // accepted, more are not.
    const int points = GetPointCount();
    if (!colors || points <= 0 || count > points || count <= 0) return SetStatus(InvalidParameter);
    nativeBrush->Surround.assign(colors, colors + count);
    return Ok;
}
Status TGPPathGradientBrush::GetCenterPoint(TGPPointF& point) {
    if (!nativeBrush || nativeBrush->Kind != BrushKind::PathGradient) return SetStatus(InvalidParameter);
    point = {float(nativeBrush->Center.x()), float(nativeBrush->Center.y())};
    return Ok;
}
Status TGPPathGradientBrush::GetCenterPoint(TGPPoint& point) {
    TGPPointF f;
    const Status s = GetCenterPoint(f);
    // The result is rounded to the nearest integer, and the caller's point is left alone when the
    // float version fails.
    if (s == Ok) point = {static_cast<int>(std::lround(f.X)), static_cast<int>(std::lround(f.Y))};
    return s;
}
Status TGPPathGradientBrush::SetCenterPoint(const TGPPointF& point) {
    if (!nativeBrush || nativeBrush->Kind != BrushKind::PathGradient || !Finite(point.X, point.Y))
        return SetStatus(InvalidParameter);
    nativeBrush->Center = QPointF(point.X, point.Y);
    return Ok;
}
Status TGPPathGradientBrush::SetCenterPoint(const TGPPoint& point) {
    return SetCenterPoint(TGPPointF{float(point.X), float(point.Y)});
}

// ---- pens -------------------------------------------------------------------------------------

Status TGPPen::SetStatus(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}
Status TGPPen::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}
TGPPen::TGPPen(ARGB color, float width) {
    // A width of zero is accepted; only negative and non-finite widths are refused.
    if (!Finite(width) || width < 0) {
        lastResult = InvalidParameter;
        return;
    }
    nativePen = new GpPen;
    nativePen->Fill.Color = color;
    nativePen->Width = width;
}
TGPPen::TGPPen(const TGPBrush* brush, float width) {
    if (!brush || !brush->nativeBrush || !Finite(width) || width < 0) {
        lastResult = InvalidParameter;
        return;
    }
    nativePen = new GpPen;
    // The brush is copied by value, so the caller may change or delete it afterwards without
    // affecting the pen.
    nativePen->Fill = *brush->nativeBrush;
    nativePen->Width = width;
}
TGPPen::~TGPPen() {
    delete nativePen;
}
PenType TGPPen::GetPenType() {
    if (!nativePen) {
        SetStatus(InvalidParameter);
        return PenTypeUnknown;
    }
    switch (nativePen->Fill.Kind) {
        case BrushKind::Solid: return PenTypeSolidColor;
        case BrushKind::Hatch: return PenTypeHatchFill;
        case BrushKind::Texture: return PenTypeTextureFill;
        case BrushKind::PathGradient: return PenTypePathGradient;
        case BrushKind::LinearGradient: return PenTypeLinearGradient;
    }
    return PenTypeUnknown;
}
std::unique_ptr<TGPBrush> TGPPen::GetBrush() {
    std::unique_ptr<TGPBrush> brush;
    // GetPenType also covers a pen without a native part: it stores the failure and answers
    // PenTypeUnknown, which leads to the null return. Past the switch, nativePen is therefore
    // known to exist.
    switch (GetPenType()) {
        case PenTypeSolidColor: brush = std::make_unique<TGPSolidBrush>(); break;
        case PenTypeHatchFill: brush = std::make_unique<TGPHatchBrush>(); break;
        case PenTypeTextureFill: brush = std::make_unique<TGPTextureBrush>(); break;
        case PenTypePathGradient: brush = std::make_unique<TGPBrush>(); break;
        case PenTypeLinearGradient: brush.reset(new TGPLinearGradientBrush()); break;
        default: return nullptr;
    }
    // The wrappers made above are empty, so nothing is overwritten here. The new brush holds a
    // copy of the pen's fill; changing it has no effect on the pen until it is passed to SetBrush.
    brush->nativeBrush = new GpBrush(nativePen->Fill);
    return brush;
}
Status TGPPen::SetBrush(const TGPBrush* brush) {
    if (!nativePen || !brush || !brush->nativeBrush) return SetStatus(InvalidParameter);
    nativePen->Fill = *brush->nativeBrush;
    return Ok;
}
DashStyle TGPPen::GetDashStyle() {
    if (!nativePen) {
        SetStatus(InvalidParameter);
        return DashStyleSolid;
    }
    return nativePen->Dash;
}
Status TGPPen::SetDashStyle(DashStyle dashStyle) {
    if (!nativePen || dashStyle < DashStyleSolid || dashStyle > DashStyleCustom)
        return SetStatus(InvalidParameter);
    nativePen->Dash = dashStyle;
    return Ok;
}
Status TGPPen::SetEndCap(LineCap endCap) {
    if (!nativePen) return SetStatus(InvalidParameter);
    // The value is stored without a range check; ToQPen draws any cap it does not know as flat.
    nativePen->EndCap = endCap;
    return Ok;
}

// ---- string formats ---------------------------------------------------------------------------

Status TGPStringFormat::SetStatus(Status s) {
    if (s != Ok) lastError = s;
    return s;
}
Status TGPStringFormat::GetLastStatus() {
    const Status s = lastError;
    lastError = Ok;
    return s;
}
TGPStringFormat::TGPStringFormat(int formatFlags, std::uint16_t language) : nativeFormat(new GpStringFormat) {
    nativeFormat->Flags = formatFlags;
    nativeFormat->Language = language;
}
TGPStringFormat::TGPStringFormat(const TGPStringFormat* format) {
    if (!format || !format->nativeFormat) {
        lastError = InvalidParameter;
        return;
    }
    // A full copy, so the two formats can be changed independently afterwards.
    nativeFormat = new GpStringFormat(*format->nativeFormat);
}
TGPStringFormat::TGPStringFormat(GpStringFormat* native, Status status)
    : nativeFormat(native), lastError(status) {}
TGPStringFormat::~TGPStringFormat() {
    delete nativeFormat;
}
Status TGPStringFormat::SetAlignment(StringAlignment align) {
    // The range check relies on the enumeration running without gaps from near to far. The other
    // setters below check their values in the same way.
    if (!nativeFormat || align < StringAlignmentNear || align > StringAlignmentFar)
        return SetStatus(InvalidParameter);
    nativeFormat->Alignment = align;
    return Ok;
}
StringAlignment TGPStringFormat::GetAlignment() {
    // Like the other getters here, this answers a default that is also a valid setting when there
    // is no native format, so only the status shows the failure.
    if (!nativeFormat) {
        SetStatus(InvalidParameter);
        return StringAlignmentNear;
    }
    return nativeFormat->Alignment;
}
Status TGPStringFormat::SetLineAlignment(StringAlignment align) {
    if (!nativeFormat || align < StringAlignmentNear || align > StringAlignmentFar)
        return SetStatus(InvalidParameter);
    nativeFormat->LineAlignment = align;
    return Ok;
}
StringAlignment TGPStringFormat::GetLineAlignment() {
    if (!nativeFormat) {
        SetStatus(InvalidParameter);
        return StringAlignmentNear;
    }
    return nativeFormat->LineAlignment;
}
Status TGPStringFormat::SetFormatFlags(int flags) {
    if (!nativeFormat) return SetStatus(InvalidParameter);
    nativeFormat->Flags = flags;
    return Ok;
}
int TGPStringFormat::GetFormatFlags() {
    if (!nativeFormat) {
        SetStatus(InvalidParameter);
        return 0;
    }
    return nativeFormat->Flags;
}
Status TGPStringFormat::SetTrimming(StringTrimming trimming) {
    if (!nativeFormat || trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath)
        return SetStatus(InvalidParameter);
    nativeFormat->Trimming = trimming;
    return Ok;
}
StringTrimming TGPStringFormat::GetTrimming() {
    if (!nativeFormat) {
        SetStatus(InvalidParameter);
        return StringTrimmingNone;
    }
    return nativeFormat->Trimming;
}
Status TGPStringFormat::SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix) {
    if (!nativeFormat || hotkeyPrefix < HotkeyPrefixNone || hotkeyPrefix > HotkeyPrefixHide)
        return SetStatus(InvalidParameter);
    nativeFormat->Hotkey = hotkeyPrefix;
    return Ok;
}
HotkeyPrefix TGPStringFormat::GetHotkeyPrefix() {
    if (!nativeFormat) {
        SetStatus(InvalidParameter);
        return HotkeyPrefixNone;
    }
    return nativeFormat->Hotkey;
}

// ---- font families and fonts ------------------------------------------------------------------

namespace {

// The faces the kernel's canvas substitutes with its installed faces count as present.
bool FamilyPresent(const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return false;
    // Tested before Qt's list because a substituted face need not be installed under its own name.
    // Names from the list are compared without regard to case.
    if (IsSubstitutedFace(n)) return true;
    return QFontDatabase::families().contains(n, Qt::CaseInsensitive);
}

TGPFontFamily* Generic(const char* name) {
    // Lives until the process ends.
    return new TGPFontFamily(new GpFontFamily{QString::fromLatin1(name)}, Ok);
}

}  // namespace

Status TGPFontFamily::SetStatus(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}
Status TGPFontFamily::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}
TGPFontFamily::TGPFontFamily(const QString& name, const TGPFontCollection*) {
    if (!FamilyPresent(name)) {
        lastResult = FontFamilyNotFound;
        return;
    }
    // The name is kept as the caller wrote it, apart from the outer spaces; its case is not
    // changed to that of the installed family.
    nativeFamily = new GpFontFamily{name.trimmed()};
}
TGPFontFamily::TGPFontFamily(GpFontFamily* native, Status status)
    : nativeFamily(native), lastResult(status) {}
TGPFontFamily::~TGPFontFamily() {
    delete nativeFamily;
}
TGPFontFamily* TGPFontFamily::GenericSansSerif() {
    // Built on the first call and shared by all later ones, so callers must not delete it.
    // FamilyPresent is not asked, so the object exists whether or not the face is installed. The
    // serif and monospace versions work alike.
    static TGPFontFamily* family = Generic("DejaVu Sans");
    return family;
}
TGPFontFamily* TGPFontFamily::GenericSerif() {
    static TGPFontFamily* family = Generic("DejaVu Serif");
    return family;
}
TGPFontFamily* TGPFontFamily::GenericMonospace() {
    static TGPFontFamily* family = Generic("DejaVu Sans Mono");
    return family;
}
QString TGPFontFamily::GetFamilyName() {
    if (!nativeFamily) {
        SetStatus(InvalidParameter);
        return QString();
    }
    return nativeFamily->Name;
}

double GpFont::EmPixels() const {
    // Sizes are converted at 96 pixels to the inch, so 12 points make 16 pixels and 25.4
    // millimetres make 96. Units not listed here are taken as pixels already.
    switch (Unit) {
        case UnitPoint: return EmSize * 96.0 / 72.0;
        case UnitInch: return EmSize * 96.0;
        case UnitDocument: return EmSize * 96.0 / 300.0;
        case UnitMillimeter: return EmSize * 96.0 / 25.4;
        default: return EmSize;
    }
}

QFont GpFont::ToQFont() const {
    // Built as the canvas builds a font of the same face, pixel height (rounded as the canvas
    // rounds a size in points) and style, so both measure alike.
    TFont f;
    f.SetName(Family);
    // The cap keeps a huge size within the range of int for the cast below.
    const double px = std::min(EmPixels(), 2000.0);
    // A negative height stands for the size of the characters themselves, a positive one for the
    // whole line cell. 10 points are 13.33 pixels and give -13. The minimum of 1 avoids a height
    // of 0, which would ask for a default size.
    f.SetHeight(-std::max(1, static_cast<int>(std::floor(px + 0.5))));
    f.SetStyle(static_cast<TFontStyles>(Style & 15));
    return f.ToQFont();
}

Status TGPFont::SetStatus(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}
Status TGPFont::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}
namespace {
Status MakeNativeFont(const GpFontFamily* family, float emSize, int style, Unit_ unit, GpFont*& out) {
    // The output is cleared first, so after a refusal the caller holds null and not an old or
    // undefined pointer. On success the caller owns the new font.
    out = nullptr;
    if (!family || !Finite(emSize) || emSize <= 0 || unit == UnitDisplay || unit < UnitWorld ||
        unit > UnitMillimeter)
        return InvalidParameter;
    // The family's name is copied, so the family object may be deleted while the font lives on.
    // Only the low four style bits are kept, as in ToQFont.
    out = new GpFont{family->Name, emSize, style & 15, unit};
    return Ok;
}
}  // namespace
TGPFont::TGPFont(const TGPFontFamily* family, float emSize, int style, Unit_ unit) {
    lastResult = MakeNativeFont(family ? family->nativeFamily : nullptr, emSize, style, unit, nativeFont);
}
TGPFont::TGPFont(const QString& familyName, float emSize, int style, Unit_ unit,
                 const TGPFontCollection* fontCollection) {
    TGPFontFamily family(familyName, fontCollection);
    // An unknown family leaves a null native family, and the second attempt then uses the generic
    // sans serif face, so the font still works and its status is Ok. If the size or the unit was
    // the cause, the second attempt fails for the same reason and its status is kept.
    if (MakeNativeFont(family.nativeFamily, emSize, style, unit, nativeFont) != Ok)
        lastResult =
            MakeNativeFont(TGPFontFamily::GenericSansSerif()->nativeFamily, emSize, style, unit, nativeFont);
}
TGPFont::TGPFont(GpFont* native, Status status) : nativeFont(native), lastResult(status) {}
TGPFont::~TGPFont() {
    delete nativeFont;
}
QString TGPFont::GetFamilyName() const {
    // The getters of a font do not store a status; an object without a native font just answers
    // with an empty or zero value.
    return nativeFont ? nativeFont->Family : QString();
}
float TGPFont::GetSize() const {
    return nativeFont ? nativeFont->EmSize : 0.0f;
}
int TGPFont::GetStyle() const {
    return nativeFont ? nativeFont->Style : 0;
}
Unit_ TGPFont::GetUnit() const {
    return nativeFont ? nativeFont->Unit : UnitWorld;
}

Status TGPFontCollection::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}

// ---- image attributes -------------------------------------------------------------------------

ARGB TColorAdjust::Apply(ARGB c) const {
    // The steps below build on each other: remap, colour key, matrix, threshold, gamma and output
    // channel. Changing their order changes the result, since each works on the colour the
    // previous one left.
    if (NoOp) return c;
    // The whole value must match, alpha included. The first matching entry wins, and the search
    // ends there, so a new colour is not looked up again.
    for (const ColorMap& m : Remap) {
        if (m.oldColor == c) {
            c = m.newColor;
            break;
        }
    }
    int a = ARGBAlpha(c), r = ARGBRed(c), g = ARGBGreen(c), b = ARGBBlue(c);
    // The limits are inclusive and each channel must lie within its own pair; alpha is not looked
    // at. The test sees the remapped colour. A match ends the work at once with a fully
    // transparent pixel.
    if (HasKey && r >= ARGBRed(KeyLow) && r <= ARGBRed(KeyHigh) && g >= ARGBGreen(KeyLow) &&
        g <= ARGBGreen(KeyHigh) && b >= ARGBBlue(KeyLow) && b <= ARGBBlue(KeyHigh))
        return 0;
    const bool grey = r == g && g == b;
    const ColorMatrix* m = nullptr;
    if (HasMatrix) {
        // Coloured pixels always take the main matrix. Greys take it only with the default flag;
        // with the alternative flag they take the grey matrix if there is one, and in all other
        // cases they pass unchanged.
        if (!grey || MatrixFlags == ColorMatrixFlagsDefault)
            m = &Matrix;
        else if (MatrixFlags == ColorMatrixFlagsAltGray && HasGray)
            m = &Gray;
    }
    auto to8 = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    if (m) {
        // The colour is a row vector with a fixed 1 as its fifth element, so the matrix's last row
        // adds a constant to each channel. With m[0][0] = 0.5, m[4][0] = 0.1 and the rest of that
        // column 0, a red of 255 becomes 0.5 + 0.1 = 0.6, stored as 153.
        const double in[5] = {r / 255.0, g / 255.0, b / 255.0, a / 255.0, 1.0};
        double out[4] = {};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 5; ++i) out[j] += in[i] * m->m[i][j];
        r = to8(out[0]);
        g = to8(out[1]);
        b = to8(out[2]);
        a = to8(out[3]);
    }
    if (HasThreshold) {
        // The comparison is strict and leaves alpha alone. At a threshold of 0.5 a channel of 128
        // (0.502) becomes 255 and one of 127 (0.498) becomes 0.
        auto th = [&](int v) { return v / 255.0 > Threshold ? 255 : 0; };
        r = th(r);
        g = th(g);
        b = th(b);
    }
    if (HasGamma) {
        // The value is used directly as the exponent, so numbers above 1 darken: with 2, a channel
        // of 64 becomes 16. 0 and 255 stay as they are.
        auto ga = [&](int v) { return to8(std::pow(v / 255.0, static_cast<double>(Gamma))); };
        r = ga(r);
        g = ga(g);
        b = ga(b);
    }
    if (HasChannel && Channel != ColorChannelFlagsLast) {
        // The channel's intensity as a shade of grey: full ink is black.
        const int k = 255 - std::max({r, g, b});
        // For the colour (200, 100, 50) the inks are C 55, M 155 and Y 205, and K is 55, taken
        // from the brightest channel. The black part is not subtracted from the other three. The
        // grey for C is then 255 - 55 = 200, and for M it is 100.
        const int ink = Channel == ColorChannelFlagsC   ? 255 - r
                        : Channel == ColorChannelFlagsM ? 255 - g
                        : Channel == ColorChannelFlagsY ? 255 - b
                                                        : k;
        r = g = b = 255 - ink;
    }
    return ARGBFromChannels(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(r),
                            static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
}

QImage Adjusted(const QImage& image, const GpImageAttributes* attributes, ColorAdjustType type) {
    if (!attributes || image.isNull()) return image;
    const TColorAdjust& adj = attributes->For(type);
    // With nothing to change the image is returned as it is, in its own format and without a pass
    // over the pixels.
    if (!adj.Any() || adj.NoOp) return image;
    // Apply works on plain channel values, so the pixels must be in a format of 32 bits whose
    // colours are not multiplied by alpha.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        // scanLine detaches the image from any data it shares, so the caller's image is not
        // altered. A QRgb has the same channel order as the ARGB values Apply takes.
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) line[x] = adj.Apply(line[x]);
    }
    return out;
}

Status TGPImageAttributes::SetStatus(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}
Status TGPImageAttributes::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}
TGPImageAttributes::TGPImageAttributes() : nativeImageAttr(new GpImageAttributes) {}
TGPImageAttributes::TGPImageAttributes(GpImageAttributes* native, Status status)
    : nativeImageAttr(native), lastResult(status) {}
TGPImageAttributes::~TGPImageAttributes() {
    delete nativeImageAttr;
}
std::unique_ptr<TGPImageAttributes> TGPImageAttributes::Clone() {
    if (!nativeImageAttr) {
        SetStatus(InvalidParameter);
        // On failure the result is an object without a native part that carries the status, not a
        // null pointer. A successful copy starts with Ok, even if this object still holds an
        // unread failure.
        return std::make_unique<TGPImageAttributes>(nullptr, lastResult);
    }
    return std::make_unique<TGPImageAttributes>(new GpImageAttributes(*nativeImageAttr), Ok);
}

namespace {
// Runs an edit on one category's adjustments.
template <class F>
Status EditAdjust(GpImageAttributes* attrs, ColorAdjustType type, F edit) {
    // The type is checked before it indexes the array, and the edit runs only after both checks.
    // Errors come back as a status; the calling method passes it to SetStatus, which stores it.
    if (!attrs || !ValidType(type)) return InvalidParameter;
    return edit(attrs->Adjust[type]);
}
}  // namespace

Status TGPImageAttributes::SetToIdentity(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        // Drops only the matrices; remap table, key, threshold, gamma and the other settings of
        // the category stay. Reset clears the whole category.
        a.HasMatrix = a.HasGray = false;
        return Ok;
    }));
}
Status TGPImageAttributes::Reset(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        // Also ends a no-op state. The wrap mode belongs to the whole object and not to a
        // category, so it is kept.
        a = TColorAdjust{};
        return Ok;
    }));
}
Status TGPImageAttributes::SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode,
                                          ColorAdjustType type) {
    if (!colorMatrix || mode < ColorMatrixFlagsDefault || mode > ColorMatrixFlagsAltGray)
        return SetStatus(InvalidParameter);
    return SetStatus(EditAdjust(nativeImageAttr, type, [&](TColorAdjust& a) {
        a.HasMatrix = true;
        // The matrix is copied. A grey matrix from an earlier SetColorMatrices is left in place,
        // and Apply uses it for greys if the mode is the alternative one.
        a.Matrix = *colorMatrix;
        a.MatrixFlags = mode;
        return Ok;
    }));
}
Status TGPImageAttributes::ClearColorMatrix(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        a.HasMatrix = a.HasGray = false;
        return Ok;
    }));
}
Status TGPImageAttributes::SetColorMatrices(const ColorMatrix* colorMatrix, const ColorMatrix* grayMatrix,
                                            ColorMatrixFlags mode, ColorAdjustType type) {
    // The grey matrix may be left out unless the mode asks for it, since greys would then have
    // nothing to be transformed with.
    if (!colorMatrix || mode < ColorMatrixFlagsDefault || mode > ColorMatrixFlagsAltGray ||
        (mode == ColorMatrixFlagsAltGray && !grayMatrix))
        return SetStatus(InvalidParameter);
    return SetStatus(EditAdjust(nativeImageAttr, type, [&](TColorAdjust& a) {
        a.HasMatrix = true;
        a.Matrix = *colorMatrix;
        a.HasGray = grayMatrix != nullptr;
        if (grayMatrix) a.Gray = *grayMatrix;
        a.MatrixFlags = mode;
        return Ok;
    }));
}
Status TGPImageAttributes::ClearColorMatrices(ColorAdjustType type) {
    return ClearColorMatrix(type);
}
Status TGPImageAttributes::SetThreshold(float threshold, ColorAdjustType type) {
    if (!Finite(threshold)) return SetStatus(InvalidParameter);
    return SetStatus(EditAdjust(nativeImageAttr, type, [&](TColorAdjust& a) {
        a.HasThreshold = true;
        // Compared with channels scaled to 0..1. The value is not limited to that range: from 1
        // upwards every channel becomes 0, and below 0 every channel becomes 255.
        a.Threshold = threshold;
        return Ok;
    }));
}
Status TGPImageAttributes::ClearThreshold(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        a.HasThreshold = false;
        return Ok;
    }));
}
Status TGPImageAttributes::SetGamma(float gamma, ColorAdjustType type) {
    // Zero would turn every channel white, and a negative exponent would divide by zero for black,
    // so both are refused.
    if (!Finite(gamma) || gamma <= 0) return SetStatus(InvalidParameter);
    return SetStatus(EditAdjust(nativeImageAttr, type, [&](TColorAdjust& a) {
        a.HasGamma = true;
        a.Gamma = gamma;
        return Ok;
    }));
}
Status TGPImageAttributes::ClearGamma(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        a.HasGamma = false;
        return Ok;
    }));
}
Status TGPImageAttributes::SetNoOp(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        // Suspends the category without erasing anything: Apply returns colours unchanged while
        // this is set, and ClearNoOp brings the earlier settings back into effect.
        a.NoOp = true;
        return Ok;
    }));
}
Status TGPImageAttributes::ClearNoOp(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        a.NoOp = false;
        return Ok;
    }));
}
Status TGPImageAttributes::SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [&](TColorAdjust& a) {
        a.HasKey = true;
        // Each channel of the low colour should not exceed that of the high one; a channel whose
        // limits are the wrong way round matches no value, and the key then has no effect.
        a.KeyLow = colorLow;
        a.KeyHigh = colorHigh;
        return Ok;
    }));
}
Status TGPImageAttributes::ClearColorKey(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        a.HasKey = false;
        return Ok;
    }));
}
Status TGPImageAttributes::SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type) {
    // ColorChannelFlagsLast is accepted as a value and means that no channel is picked: Apply
    // skips the step for it.
    if (channelFlags < ColorChannelFlagsC || channelFlags > ColorChannelFlagsLast)
        return SetStatus(InvalidParameter);
    return SetStatus(EditAdjust(nativeImageAttr, type, [&](TColorAdjust& a) {
        a.HasChannel = true;
        a.Channel = channelFlags;
        return Ok;
    }));
}
Status TGPImageAttributes::ClearOutputChannel(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        a.HasChannel = false;
        a.Channel = ColorChannelFlagsLast;
        return Ok;
    }));
}
Status TGPImageAttributes::SetOutputChannelColorProfile(const QString& colorProfileFilename,
                                                        ColorAdjustType type) {
    if (colorProfileFilename.isEmpty()) return SetStatus(InvalidParameter);
    return SetStatus(EditAdjust(nativeImageAttr, type, [&](TColorAdjust& a) {
        a.Profile = colorProfileFilename;
        return Ok;
    }));
}
Status TGPImageAttributes::ClearOutputChannelColorProfile(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        a.Profile.clear();
        return Ok;
    }));
}
Status TGPImageAttributes::SetRemapTable(int mapSize, const ColorMap* map, ColorAdjustType type) {
    if (mapSize <= 0 || !map) return SetStatus(InvalidParameter);
    return SetStatus(EditAdjust(nativeImageAttr, type, [&](TColorAdjust& a) {
        // The table is copied and replaces the previous one, so the caller's array is not needed
        // afterwards. Entries are tried in this order, which matters when an old colour occurs
        // twice.
        a.Remap.assign(map, map + mapSize);
        return Ok;
    }));
}
Status TGPImageAttributes::ClearRemapTable(ColorAdjustType type) {
    return SetStatus(EditAdjust(nativeImageAttr, type, [](TColorAdjust& a) {
        a.Remap.clear();
        return Ok;
    }));
}
Status TGPImageAttributes::SetBrushRemapTable(int mapSize, const ColorMap* map) {
    return SetRemapTable(mapSize, map, ColorAdjustTypeBrush);
}
Status TGPImageAttributes::ClearBrushRemapTable() {
    return ClearRemapTable(ColorAdjustTypeBrush);
}
Status TGPImageAttributes::SetWrapMode(WrapMode wrap, ARGB color, bool /*clamp*/) {
    // These settings are written directly and not through EditAdjust, because they hold for all
    // categories; the native pointer must therefore be tested here.
    if (!nativeImageAttr || wrap < WrapModeTile || wrap > WrapModeClamp) return SetStatus(InvalidParameter);
    nativeImageAttr->WrapSet = true;
    nativeImageAttr->Wrap = wrap;
    nativeImageAttr->WrapColor = color;
    return Ok;
}
Status TGPImageAttributes::GetAdjustedPalette(ColorPalette* colorPalette, ColorAdjustType type) {
    // The vector must really hold as many entries as Count says, because the loop trusts Count.
    // Entries beyond it are left alone.
    if (!nativeImageAttr || !colorPalette || !ValidType(type) ||
        colorPalette->Entries.size() < colorPalette->Count)
        return SetStatus(InvalidParameter);
    // The palette is changed in place with the same steps Adjusted uses for pixels, so calling
    // this twice applies the adjustments twice.
    const TColorAdjust& adj = nativeImageAttr->For(type);
    for (std::uint32_t i = 0; i < colorPalette->Count; ++i)
        colorPalette->Entries[i] = adj.Apply(colorPalette->Entries[i]);
    return Ok;
}

}  // namespace ui::gdiplus
