#pragma once
// Colours, geometry, drawing tools and the canvas. The canvas follows the classic GDI rules the
// grid's drawing code is written against (rectangles and lines leave out their right/bottom edge
// and end point, raster modes such as XOR, text drawn on the brush colour unless the brush is
// clear), drawing into a QImage so results are pixel-exact and independent of any screen.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/graphic.h"

namespace ui {

// ---- geometry -------------------------------------------------------------------------------

struct TPoint {
    int X = 0, Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};
struct TSize {
    int cx = 0, cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};
// Right and Bottom are exclusive: a rectangle (0,0,10,10) covers pixels 0..9.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Extents are computed without overflow, however far apart the edges are.
    int Width() const { return Clamp(static_cast<long long>(Right) - Left); }
    int Height() const { return Clamp(static_cast<long long>(Bottom) - Top); }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    TRect Inflate(int dx, int dy) const { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
    // Coordinates beyond 2^28 (far outside any surface, and outside what GDI accepts) are cut
    // there, so Qt's geometry never overflows.
    QRect ToQRect() const {
        constexpr int kLimit = 1 << 28;
        auto cut = [](int v) { return v < -kLimit ? -kLimit : v > kLimit ? kLimit : v; };
        const int l = cut(Left), t = cut(Top), r = cut(Right), b = cut(Bottom);
        if (r <= l || b <= t) return QRect(l, t, 0, 0);
        return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
    }
    static TRect FromQRect(const QRect& r) {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    friend bool operator==(const TRect&, const TRect&) = default;

private:
    static int Clamp(long long v) {
        return static_cast<int>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    }
};
inline TRect Rect(int l, int t, int r, int b) {
    return {l, t, r, b};
}
inline TRect Bounds(int l, int t, int w, int h) {
    return {l, t, l + w, t + h};
}
TRect IntersectRect(const TRect& a, const TRect& b);
TRect UnionRect(const TRect& a, const TRect& b);

// ---- colours --------------------------------------------------------------------------------

// Red in bits 0-7, green 8-15, blue 16-23. A value with 0xFF in the top byte is a system colour
// whose low byte indexes the fixed system-colour table.
using TColor = std::int32_t;

inline constexpr TColor SysColor(int index) {
    return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index));
}
enum : TColor {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
};
enum SystemColorIndex : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND,
    COLOR_ACTIVECAPTION,
    COLOR_INACTIVECAPTION,
    COLOR_MENU,
    COLOR_WINDOW,
    COLOR_WINDOWFRAME,
    COLOR_MENUTEXT,
    COLOR_WINDOWTEXT,
    COLOR_CAPTIONTEXT,
    COLOR_ACTIVEBORDER,
    COLOR_INACTIVEBORDER,
    COLOR_APPWORKSPACE,
    COLOR_HIGHLIGHT,
    COLOR_HIGHLIGHTTEXT,
    COLOR_BTNFACE,
    COLOR_BTNSHADOW,
    COLOR_GRAYTEXT,
    COLOR_BTNTEXT,
    COLOR_INACTIVECAPTIONTEXT,
    COLOR_BTNHIGHLIGHT,
    COLOR_3DDKSHADOW,
    COLOR_3DLIGHT,
    COLOR_INFOTEXT,
    COLOR_INFOBK,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION,
    COLOR_GRADIENTINACTIVECAPTION,
    COLOR_MENUHILIGHT,
    COLOR_MENUBAR,
    COLOR_COUNT
};
inline constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR),
                        clActiveCaption = SysColor(COLOR_ACTIVECAPTION),
                        clInactiveCaption = SysColor(COLOR_INACTIVECAPTION), clMenu = SysColor(COLOR_MENU),
                        clWindow = SysColor(COLOR_WINDOW), clWindowFrame = SysColor(COLOR_WINDOWFRAME),
                        clMenuText = SysColor(COLOR_MENUTEXT), clWindowText = SysColor(COLOR_WINDOWTEXT),
                        clCaptionText = SysColor(COLOR_CAPTIONTEXT), clHighlight = SysColor(COLOR_HIGHLIGHT),
                        clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT), clBtnFace = SysColor(COLOR_BTNFACE),
                        clBtnShadow = SysColor(COLOR_BTNSHADOW), clGrayText = SysColor(COLOR_GRAYTEXT),
                        clBtnText = SysColor(COLOR_BTNTEXT), clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT),
                        cl3DDkShadow = SysColor(COLOR_3DDKSHADOW), cl3DLight = SysColor(COLOR_3DLIGHT),
                        clInfoText = SysColor(COLOR_INFOTEXT), clInfoBk = SysColor(COLOR_INFOBK),
                        clHotLight = SysColor(COLOR_HOTLIGHT), clMenuHighlight = SysColor(COLOR_MENUHILIGHT),
                        clMenuBar = SysColor(COLOR_MENUBAR);

// The fixed system colour (as 0x00BBGGRR); an index outside the table gives black.
TColor GetSysColor(int index);
// Resolves a system colour to its RGB value; other values keep their low 24 bits (clNone and
// clDefault are returned unchanged so callers can still recognise them).
TColor ColorToRGB(TColor c);
inline constexpr TColor RGB(int r, int g, int b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
inline constexpr int GetRValue(TColor c) {
    return c & 0xFF;
}
inline constexpr int GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
inline constexpr int GetBValue(TColor c) {
    return (c >> 16) & 0xFF;
}
// Between a TColor and a QImage pixel (0xFFRRGGBB).
QRgb ToQRgb(TColor c);
TColor FromQRgb(QRgb p);
// The opaque Qt colour of a TColor, system colours resolved.
QColor ToQColor(TColor c);

// ---- drawing tools --------------------------------------------------------------------------

// Objects that notify a change (the canvas listens to re-select them).
class TGraphicsObject {
public:
    std::function<void()> OnChange;
    virtual ~TGraphicsObject() = default;

protected:
    void Changed() {
        if (OnChange) OnChange();
    }
};

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

// A font as the grid sets it: a face name, a height in pixels (negative: character height
// without internal leading, as GDI) or a size in points at the device's 96 DPI, styles, colour
// and escapement in tenths of a degree. Installed DejaVu faces stand in for the faces named.
class TFont : public TGraphicsObject {
public:
    TFont();
    QString Name() const { return FName; }
    void SetName(const QString& v);
    int Height() const { return FHeight; }
    void SetHeight(int v);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    int Orientation() const { return FOrientation; }
    void SetOrientation(int tenthsOfDegree);
    int PixelsPerInch() const { return 96; }
    void Assign(const TFont& other);
    QFont ToQFont() const;
    friend bool operator==(const TFont& a, const TFont& b);

private:
    void Changed();
    mutable std::optional<QFont> FCache;  // the Qt font, built once per change
    QString FName = QStringLiteral("Tahoma");
    int FHeight = -11;
    TFontStyles FStyle = 0;
    TColor FColor = clWindowText;
    int FOrientation = 0;
};

enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Raster modes: how the pen colour P combines with the pixel D already there.
enum TPenMode : std::uint8_t {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

class TPen : public TGraphicsObject {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor v) {
        if (v != FColor) {
            FColor = v;
            Changed();
        }
    }
    int Width() const { return FWidth; }
    void SetWidth(int v) {
        v = v < 1 ? 1 : v;
        if (v != FWidth) {
            FWidth = v;
            Changed();
        }
    }
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle v) {
        if (v != FStyle) {
            FStyle = v;
            Changed();
        }
    }
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode v) {
        if (v != FMode) {
            FMode = v;
            Changed();
        }
    }
    void Assign(const TPen& o) {
        FColor = o.FColor;
        FWidth = o.FWidth;
        FStyle = o.FStyle;
        FMode = o.FMode;
        Changed();
    }

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

enum TBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TBrush : public TGraphicsObject {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor v) {
        if (v != FColor || FStyle == bsClear) {
            FColor = v;
            if (FStyle == bsClear) FStyle = bsSolid;
            Changed();
        }
    }
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle v) {
        if (v != FStyle) {
            FStyle = v;
            Changed();
        }
    }
    void Assign(const TBrush& o) {
        FColor = o.FColor;
        FStyle = o.FStyle;
        Changed();
    }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// ---- text -----------------------------------------------------------------------------------

struct TTextMetric {
    int Height = 0, Ascent = 0, Descent = 0, InternalLeading = 0, ExternalLeading = 0;
    int AveCharWidth = 0, MaxCharWidth = 0;
};

enum : std::uint32_t {
    DT_TOP = 0,
    DT_LEFT = 0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_TABSTOP = 0x80,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_INTERNAL = 0x1000,
    DT_EDITCONTROL = 0x2000,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_MODIFYSTRING = 0x10000,
    DT_RTLREADING = 0x20000,
    DT_WORD_ELLIPSIS = 0x40000,
    DT_HIDEPREFIX = 0x100000,
    DT_PREFIXONLY = 0x200000,
};

// DrawEdge and DrawFrameControl flags.
enum : std::uint32_t {
    BDR_RAISEDOUTER = 1,
    BDR_SUNKENOUTER = 2,
    BDR_RAISEDINNER = 4,
    BDR_SUNKENINNER = 8,
    EDGE_RAISED = 5,
    EDGE_SUNKEN = 10,
    EDGE_ETCHED = 6,
    EDGE_BUMP = 9,
    BF_LEFT = 1,
    BF_TOP = 2,
    BF_RIGHT = 4,
    BF_BOTTOM = 8,
    BF_RECT = 15,
    BF_MIDDLE = 0x800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
    DFC_CAPTION = 1,
    DFC_MENU = 2,
    DFC_SCROLL = 3,
    DFC_BUTTON = 4,
    DFCS_BUTTONCHECK = 0,
    DFCS_BUTTONRADIO = 4,
    DFCS_BUTTONPUSH = 0x10,
    DFCS_SCROLLUP = 0,
    DFCS_SCROLLDOWN = 1,
    DFCS_SCROLLLEFT = 2,
    DFCS_SCROLLRIGHT = 3,
    DFCS_SCROLLCOMBOBOX = 5,
    DFCS_INACTIVE = 0x100,
    DFCS_PUSHED = 0x200,
    DFCS_CHECKED = 0x400,
    DFCS_HOT = 0x1000,
    DFCS_FLAT = 0x4000,
    DFCS_MONO = 0x8000,
};

class TBitmap;

// How FloodFill finds its area: the connected pixels of the given colour (fsSurface), or the
// connected pixels of any other colour, up to a border of the given colour (fsBorder).
enum TFillStyle : std::uint8_t { fsSurface, fsBorder };

// ---- canvas ---------------------------------------------------------------------------------

// A canvas draws into a surface (a QImage in 32-bit RGB) through an origin offset and a clip
// region. Coordinates are logical; the origin maps them to surface pixels. Every drawing call
// reports itself through OnDrawn (the owner of the surface schedules a screen update) and, when a
// log is attached, appends one line describing the call.
class TCanvas {
public:
    TCanvas();
    explicit TCanvas(QImage* surface);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont Font;
    TPen Pen;
    TBrush Brush;
    std::function<void()> OnDrawn;

    // The surface and where logical (0,0) lies on it. ResetClip clips to the surface.
    void SetSurface(QImage* surface);
    QImage* Surface() const { return FSurface; }
    bool HandleAllocated() const { return FSurface != nullptr; }
    // The canvas's resolution (pixels per inch); a canvas on a device with its own resolution
    // answers the device's.
    virtual int PixelsPerInch() const { return 96; }
    TPoint Origin() const { return FOrigin; }
    void SetOrigin(TPoint p) { FOrigin = p; }
    void MoveOrigin(int dx, int dy) {
        FOrigin.X += dx;
        FOrigin.Y += dy;
    }

    // Clipping, in logical coordinates.
    virtual void ResetClip();
    virtual void SetClipRect(const TRect& r);
    virtual void IntersectClipRect(const TRect& r);
    virtual void ExcludeClipRect(const TRect& r);
    void SetClipRegion(const QRegion& logical);
    virtual QRegion ClipRegion() const;  // logical
    virtual TRect ClipRect() const;      // bounding box, logical
    // Saves the clip, origin and pen position; RestoreDC(-1) restores the last, RestoreDC(n)
    // the state saved by the n-th SaveDC (1-based), dropping the later ones.
    virtual int SaveDC();
    virtual bool RestoreDC(int index);

    // Lines and shapes.
    TPoint PenPos() const { return FPenPos; }
    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y);
    virtual void Polyline(const std::vector<TPoint>& points);
    virtual void Rectangle(int l, int t, int r, int b);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    virtual void FillRect(const TRect& r);
    virtual void FrameRect(const TRect& r);
    virtual void Ellipse(int l, int t, int r, int b);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    virtual void RoundRect(int l, int t, int r, int b, int cornerW, int cornerH);
    virtual void Polygon(const std::vector<TPoint>& points);
    // Fills the area around (x, y) with the brush: the pixels reachable from it through the four
    // neighbours that match the style, inside the clip. A start outside the clip, or on a pixel
    // the style does not take (not the colour for fsSurface, the border colour for fsBorder),
    // fills nothing.
    virtual void FloodFill(int x, int y, TColor colour, TFillStyle style);
    virtual TColor Pixel(int x, int y) const;  // clNone outside the surface
    virtual void SetPixel(int x, int y, TColor c);
    virtual void DrawFocusRect(const TRect& r);
    // Classic 3-D edges in the system colours; with BF_ADJUST the rectangle shrinks by the edge.
    virtual bool DrawEdge(TRect& r, std::uint32_t edge, std::uint32_t flags);
    virtual bool DrawFrameControl(const TRect& r, std::uint32_t type, std::uint32_t state);

    // Text.
    virtual void TextOut(int x, int y, const QString& text);
    virtual void TextRect(const TRect& r, int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    virtual TSize TextExtent(const QString& text) const;
    virtual TTextMetric TextMetrics() const;
    // Draws or (DT_CALCRECT) measures text in a rectangle; returns the text height (with
    // DT_VCENTER/DT_BOTTOM the offset of the text's bottom from r.Top). With DT_CALCRECT the
    // rectangle becomes the text's extent. With DT_MODIFYSTRING an ellipsised text is returned
    // in *modified.
    virtual int DrawText(const QString& text, TRect& r, std::uint32_t format, QString* modified = nullptr);

    // Bitmaps and copying.
    virtual void Draw(int x, int y, const TBitmap& bitmap);
    virtual void StretchDraw(const TRect& dest, const TBitmap& bitmap);
    virtual void CopyRect(const TRect& dest, const TCanvas& source, const TRect& src);
    // Copies src of the bitmap to dest, with pixels of the transparent colour replaced by the
    // brush colour.
    virtual void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor transparent);

    // Recording: each drawing call appends a line ("LineTo 10,5") to the attached list.
    void SetLog(QStringList* log) { FLog = log; }
    // Appends a line to the attached log; drawing services outside the canvas (the theme
    // painter) record their calls in the same log.
    void Log(const QString& line);

protected:
    void Touched();
    bool Logging() const { return FLog != nullptr; }

private:
    struct SavedState {
        QRegion Clip;
        TPoint Origin;
        TPoint PenPos;
    };
    QImage* FSurface = nullptr;
    TPoint FOrigin;
    QRegion FClip;  // device coordinates
    TPoint FPenPos;
    int FLinePatternPhase = 0;
    std::vector<SavedState> FSaved;
    QStringList* FLog = nullptr;

    QRect Dev(const TRect& r) const { return r.ToQRect().translated(FOrigin.X, FOrigin.Y); }
    void PutDev(int x, int y, QRgb color, TPenMode mode);
    void FillDev(const QRect& r, TColor color, TPenMode mode);
    void FillBrushDev(const QRect& r);
    void PenLineDev(int x0, int y0, int x1, int y1, bool includeLast);
    void ApplyCoverage(const QImage& coverage, QPoint topLeft, TColor color, TPenMode mode);
    void ShapeWithPainter(const std::function<void(class QPainter&, bool outline)>& draw,
                          const QRect& bounds);
    void DrawTextLine(const QString& line, int x, int y, int underlineIndex, bool prefixOnly, bool rtl,
                      const QRect& clip);
    friend class TMeasureAccess;
    friend class TPainterBridge;
};

// A canvas with its own small surface, for measuring text where no control is being painted.
class TMeasuringCanvas : public TCanvas {
public:
    TMeasuringCanvas();

private:
    QImage FImage;
};

// A canvas that logs every drawing call (and draws into its own surface), for layout tests.
class TRecordingCanvas : public TCanvas {
public:
    explicit TRecordingCanvas(int width = 256, int height = 256);
    const QStringList& Calls() const { return FCalls; }
    void ClearCalls() { FCalls.clear(); }
    const QImage& Image() const { return FImage; }

private:
    QImage FImage;
    QStringList FCalls;
};

// How a bitmap keeps its pixels: in the screen's format (pfDevice, device-dependent) or
// device-independent with 24 bits (blue, green, red) or 32 bits (blue, green, red, alpha) a
// pixel. Every format is held in 32-bit words, so the canvas draws into any of them; only
// pf32bit gives the fourth byte a meaning, the others keep it at 255.
enum TPixelFormat : std::uint8_t { pfDevice, pf24bit, pf32bit };

// A bitmap with its own canvas. Transparent drawing leaves out pixels of TransparentColor
// (clDefault: the bottom-left pixel's colour, as the framework does).
// As a graphic (graphic.h) it reads and writes BMP data and draws with StretchDraw.
class TBitmap : public TGraphic {
public:
    TBitmap(int width = 0, int height = 0);
    void Assign(const TPersistent* source) override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool GetEmpty() const override { return Empty(); }
    int GetHeight() const override { return Height(); }
    int GetWidth() const override { return Width(); }
    void SetHeight(int height) override { SetSize(Width(), height); }
    void SetWidth(int width) override { SetSize(width, Height()); }
    // Raises EInvalidGraphic "Bitmap image is not valid" for data that is not a BMP image.
    void LoadFromStream(rtl::TStream* stream) override;
    void SaveToStream(rtl::TStream* stream) const override;
    std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TBitmap>(); }
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    void SetSize(int width, int height);
    bool Empty() const { return FImage.isNull() || FImage.width() == 0; }
    TCanvas& Canvas() { return *FCanvas; }
    const QImage& Image() const { return FImage; }
    // Loads the pixels in the bitmap's own pixel format (alpha dropped unless pf32bit).
    void LoadFromImage(const QImage& image);
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Changing to pf32bit keeps the colours with alpha 255; changing from it keeps blue, green
    // and red and drops the alpha, as a copy of the bytes would.
    void SetPixelFormat(TPixelFormat format);
    // Row `row` of the pixels, read and written in place: Width() pixels of four bytes (blue,
    // green, red, then alpha in pf32bit or 255 in the other formats); nullptr outside the
    // bitmap. Drawing on the canvas afterwards sees the changes.
    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;
    bool Transparent = false;
    TColor TransparentColor = clDefault;
    TColor EffectiveTransparentColor() const;

private:
    QImage FImage;
    std::unique_ptr<TCanvas> FCanvas;
    TPixelFormat FPixelFormat = pfDevice;
    QImage::Format ImageFormat() const;
};

// The face names the grid uses, each with the installed DejaVu face the canvas draws it with. The
// GDI+ layer counts them as present families.
struct TFaceSubstitute {
    const char* Face;
    const char* Installed;
};
const std::vector<TFaceSubstitute>& FaceSubstitutes();
// Whether the name (trimmed, without case) is one of FaceSubstitutes.
bool IsSubstitutedFace(const QString& name);
// A listed face gives its installed face; any other name the DejaVu face of its kind (monospaced
// for names with "courier", "consolas", "lucida console" or "mono", serif for "times", "georgia"
// or "serif" without "sans", else sans serif).
QString SubstituteFontFamily(const QString& name);

}  // namespace ui
