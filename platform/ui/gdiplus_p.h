#pragma once
// The native objects the GDI+ layer's wrappers own, and the helpers its sources share.
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/gdiplus.h"

class QPainter;

namespace ui::gdiplus {

struct GpMatrix {
    QTransform M;
};

// Points and types as the path records them: a figure starts with a Start point, goes on with
// Line and Bezier points, and its last point carries CloseSubpath when it is closed.
struct GpPath {
    std::vector<QPointF> Points;
    std::vector<std::uint8_t> Types;
    FillMode Fill = FillModeAlternate;
    bool NewFigure = true;  // the next open figure starts a new figure
    QPainterPath ToQPath() const;
};

struct GpRegion {
    QPainterPath Path;
};

struct GpImage {
    QImage Image;  // Format_ARGB32; null for a metafile
    PixelFormat Format = PixelFormat32bppARGB;
    TGPImageFormat Kind = ifMemoryBMP;
};

enum class BrushKind { Solid, Hatch, Texture, LinearGradient, PathGradient };

struct GpBrush {
    BrushKind Kind = BrushKind::Solid;
    ARGB Color = 0xFF000000;  // solid colour; hatch foreground
    ARGB BackColor = 0;       // hatch background
    HatchStyle Hatch = HatchStyleHorizontal;
    QImage Texture;  // Format_ARGB32
    WrapMode Wrap = WrapModeTile;
    QTransform Transform;  // the brush's own transform (texture)
    // Linear gradient: from P1 (colour 1) to P2 (colour 2), or the preset blend when set.
    QPointF P1, P2;
    ARGB Color1 = 0, Color2 = 0;
    std::vector<std::pair<float, ARGB>> Blend;  // position 0..1, colour
    bool Gamma = false;
    // Path gradient: the outline, its point count, the centre and the colours.
    QPainterPath Outline;
    int PointCount = 0;
    QPointF Center;
    ARGB CenterColor = 0xFFFFFFFF;
    std::vector<ARGB> Surround{0xFFFFFFFF};
};

struct GpPen {
    GpBrush Fill;
    float Width = 1;
    DashStyle Dash = DashStyleSolid;
    LineCap EndCap = LineCapFlat;
};

struct GpStringFormat {
    int Flags = 0;
    std::uint16_t Language = 0;
    StringAlignment Alignment = StringAlignmentNear;
    StringAlignment LineAlignment = StringAlignmentNear;
    StringTrimming Trimming = StringTrimmingCharacter;
    HotkeyPrefix Hotkey = HotkeyPrefixNone;
};

struct GpFontFamily {
    QString Name;
};

struct GpFont {
    QString Family;
    float EmSize = 0;
    int Style = 0;
    Unit_ Unit = UnitPoint;
    double EmPixels() const;  // the em size in pixels at 96 DPI
    double EmPoints() const { return EmPixels() * 72.0 / 96.0; }
    QFont ToQFont() const;  // built as the canvas builds its fonts
};

// One category's adjustments (default, bitmap, brush, pen, text).
struct TColorAdjust {
    bool NoOp = false;
    bool HasMatrix = false, HasGray = false;
    ColorMatrix Matrix, Gray;
    ColorMatrixFlags MatrixFlags = ColorMatrixFlagsDefault;
    bool HasThreshold = false;
    float Threshold = 0;
    bool HasGamma = false;
    float Gamma = 1;
    bool HasKey = false;
    ARGB KeyLow = 0, KeyHigh = 0;
    bool HasChannel = false;
    ColorChannelFlags Channel = ColorChannelFlagsLast;
    QString Profile;
    std::vector<ColorMap> Remap;
    bool Any() const {
        return NoOp || HasMatrix || HasThreshold || HasGamma || HasKey || HasChannel || !Remap.empty();
    }
    ARGB Apply(ARGB c) const;
};

struct GpImageAttributes {
    std::array<TColorAdjust, ColorAdjustTypeCount> Adjust;
    bool WrapSet = false;
    WrapMode Wrap = WrapModeClamp;
    ARGB WrapColor = 0;
    // The adjustments for a category: its own when it has any, else the default category's.
    const TColorAdjust& For(ColorAdjustType type) const {
        const TColorAdjust& own = Adjust[type];
        return own.Any() ? own : Adjust[ColorAdjustTypeDefault];
    }
};

struct GpGraphics {
    TCanvas* Canvas = nullptr;  // the target, or
    GpImage* Image = nullptr;
    QTransform World;
    std::optional<QPainterPath> Clip;  // in the target's coordinates; none: unclipped
    SmoothingMode Smoothing = SmoothingModeNone;
    TextRenderingHint TextHint = TextRenderingHintSystemDefault;
    CompositingQuality Quality = CompositingQualityDefault;
    std::unique_ptr<TCanvas> DcCanvas;  // handed out by GetHDC on an image
    TCanvas* DcOut = nullptr;
};

// ---- shared helpers ----------------------------------------------------------------------------

inline bool Finite(float v) {
    return std::isfinite(v);
}
inline bool Finite(float a, float b) {
    return std::isfinite(a) && std::isfinite(b);
}
inline bool Finite(float a, float b, float c, float d) {
    return Finite(a, b) && Finite(c, d);
}
inline QRgb ToQ(ARGB c) {
    return static_cast<QRgb>(c);
}
inline QColor ToQColor(ARGB c) {
    return QColor::fromRgba(static_cast<QRgb>(c));
}

QTransform Combine(const QTransform& m, const QTransform& op, MatrixOrder order);
// The Qt brush of a brush, for a fill whose outline has the given bounds; *clip receives the area
// outside which the brush paints nothing (clamped textures, path gradients).
QBrush ToQBrush(const GpBrush& brush, std::optional<QPainterPath>* clip = nullptr);
QPen ToQPen(const GpPen& pen);
// An image with an attribute set's bitmap adjustments applied.
QImage Adjusted(const QImage& image, const GpImageAttributes* attributes, ColorAdjustType type);
// Arc as cubic Bézier points (first point included), angles in degrees clockwise from the x axis.
std::vector<QPointF> ArcBeziers(const QRectF& r, double startAngle, double sweepAngle);
// Whether an image of this size may be made.
bool ImageSizeAllowed(long long width, long long height);

}  // namespace ui::gdiplus
