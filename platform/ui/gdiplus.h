#pragma once
// An object layer for anti-aliased shapes, paths, gradients, text and images, with the classes,
// operations and status values of the GDI+ interface the grid's drawing code is written against,
// drawn with QPainter on a canvas's surface or on an image, with QPainterPath paths and QImage
// images read and written through Qt's image codecs.
//
// No operation raises. Each object keeps the status of its last failed call: an operation returns
// its own status, a failure is also stored in the object, and GetLastStatus() returns the stored
// value and resets it to Ok. An object whose creation failed has no native object; its operations
// answer InvalidParameter.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/graphics.h"

class QIODevice;

namespace ui::gdiplus {

// ---- value types ------------------------------------------------------------------------------

// Alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
using ARGB = std::uint32_t;

struct TGPPoint {
    int X = 0, Y = 0;
    friend bool operator==(const TGPPoint&, const TGPPoint&) = default;
};
struct TGPPointF {
    float X = 0, Y = 0;
    friend bool operator==(const TGPPointF&, const TGPPointF&) = default;
};
struct TGPRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const TGPRect&, const TGPRect&) = default;
};
struct TGPRectF {
    float X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const TGPRectF&, const TGPRectF&) = default;
};
struct ColorMap {
    ARGB oldColor = 0, newColor = 0;
};
struct ColorPalette {
    std::uint32_t Flags = 0;
    std::uint32_t Count = 0;
    std::vector<ARGB> Entries;  // at least Count entries
};
// The 5 x 5 matrix a colour (red, green, blue, alpha, 1), each channel from 0 to 1, is multiplied
// with from the left: out[j] = sum over i of in[i] * m[i][j].
struct ColorMatrix {
    float m[5][5] = {};
};

struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0, D3 = 0;
    std::uint8_t D4[8] = {};
    friend bool operator==(const TGUID&, const TGUID&) = default;
};

enum EncoderParameterValueType : std::uint32_t {
    EncoderParameterValueTypeByte = 1,
    EncoderParameterValueTypeASCII = 2,
    EncoderParameterValueTypeShort = 3,
    EncoderParameterValueTypeLong = 4,
    EncoderParameterValueTypeRational = 5,
    EncoderParameterValueTypeLongRange = 6,
    EncoderParameterValueTypeUndefined = 7,
    EncoderParameterValueTypeRationalRange = 8,
};
struct EncoderParameter {
    TGUID Guid;
    std::uint32_t NumberOfValues = 0;
    std::uint32_t Type = 0;  // EncoderParameterValueType
    const void* Value = nullptr;
};
struct EncoderParameters {
    std::uint32_t Count = 0;                  // how many of Parameter are read
    std::vector<EncoderParameter> Parameter;  // at least Count entries
};

// ---- enumerations -----------------------------------------------------------------------------

enum Status : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

enum FillMode : int { FillModeAlternate = 0, FillModeWinding = 1 };

enum Unit_ : int {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

enum HatchStyle : int {
    HatchStyleHorizontal = 0,
    HatchStyleVertical,
    HatchStyleForwardDiagonal,
    HatchStyleBackwardDiagonal,
    HatchStyleCross,
    HatchStyleDiagonalCross,
    HatchStyle05Percent,
    HatchStyle10Percent,
    HatchStyle20Percent,
    HatchStyle25Percent,
    HatchStyle30Percent,
    HatchStyle40Percent,
    HatchStyle50Percent,
    HatchStyle60Percent,
    HatchStyle70Percent,
    HatchStyle75Percent,
    HatchStyle80Percent,
    HatchStyle90Percent,
    HatchStyleLightDownwardDiagonal,
    HatchStyleLightUpwardDiagonal,
    HatchStyleDarkDownwardDiagonal,
    HatchStyleDarkUpwardDiagonal,
    HatchStyleWideDownwardDiagonal,
    HatchStyleWideUpwardDiagonal,
    HatchStyleLightVertical,
    HatchStyleLightHorizontal,
    HatchStyleNarrowVertical,
    HatchStyleNarrowHorizontal,
    HatchStyleDarkVertical,
    HatchStyleDarkHorizontal,
    HatchStyleDashedDownwardDiagonal,
    HatchStyleDashedUpwardDiagonal,
    HatchStyleDashedHorizontal,
    HatchStyleDashedVertical,
    HatchStyleSmallConfetti,
    HatchStyleLargeConfetti,
    HatchStyleZigZag,
    HatchStyleWave,
    HatchStyleDiagonalBrick,
    HatchStyleHorizontalBrick,
    HatchStyleWeave,
    HatchStylePlaid,
    HatchStyleDivot,
    HatchStyleDottedGrid,
    HatchStyleDottedDiamond,
    HatchStyleShingle,
    HatchStyleTrellis,
    HatchStyleSphere,
    HatchStyleSmallGrid,
    HatchStyleSmallCheckerBoard,
    HatchStyleLargeCheckerBoard,
    HatchStyleOutlinedDiamond,
    HatchStyleSolidDiamond,
    HatchStyleTotal,
    HatchStyleLargeGrid = HatchStyleCross,
    HatchStyleMin = HatchStyleHorizontal,
    HatchStyleMax = HatchStyleTotal - 1,
};

enum DashStyle : int {
    DashStyleSolid = 0,
    DashStyleDash,
    DashStyleDot,
    DashStyleDashDot,
    DashStyleDashDotDot,
    DashStyleCustom,
};

enum LineCap : int {
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
    LineCapNoAnchor = 0x10,
    LineCapSquareAnchor = 0x11,
    LineCapRoundAnchor = 0x12,
    LineCapDiamondAnchor = 0x13,
    LineCapArrowAnchor = 0x14,
    LineCapCustom = 0xFF,
};

enum PenType : int {
    PenTypeSolidColor = 0,
    PenTypeHatchFill = 1,
    PenTypeTextureFill = 2,
    PenTypePathGradient = 3,
    PenTypeLinearGradient = 4,
    PenTypeUnknown = -1,
};

enum WrapMode : int {
    WrapModeTile = 0,
    WrapModeTileFlipX,
    WrapModeTileFlipY,
    WrapModeTileFlipXY,
    WrapModeClamp,
};

enum LinearGradientMode : int {
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical,
    LinearGradientModeForwardDiagonal,
    LinearGradientModeBackwardDiagonal,
};

enum CombineMode : int {
    CombineModeReplace = 0,
    CombineModeIntersect,
    CombineModeUnion,
    CombineModeXor,
    CombineModeExclude,
    CombineModeComplement,
};

enum MatrixOrder : int { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

enum ColorMatrixFlags : int {
    ColorMatrixFlagsDefault = 0,
    ColorMatrixFlagsSkipGrays = 1,
    ColorMatrixFlagsAltGray = 2,
};

enum ColorChannelFlags : int {
    ColorChannelFlagsC = 0,
    ColorChannelFlagsM,
    ColorChannelFlagsY,
    ColorChannelFlagsK,
    ColorChannelFlagsLast,
};

enum TextRenderingHint : int {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit,
    TextRenderingHintSingleBitPerPixel,
    TextRenderingHintAntiAliasGridFit,
    TextRenderingHintAntiAlias,
    TextRenderingHintClearTypeGridFit,
};

enum SmoothingMode : int {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
    SmoothingModeAntiAlias8x8 = 5,
};

enum CompositingQuality : int {
    CompositingQualityInvalid = -1,
    CompositingQualityDefault = 0,
    CompositingQualityHighSpeed,
    CompositingQualityHighQuality,
    CompositingQualityGammaCorrected,
    CompositingQualityAssumeLinear,
};

enum StringAlignment : int { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

enum StringTrimming : int {
    StringTrimmingNone = 0,
    StringTrimmingCharacter,
    StringTrimmingWord,
    StringTrimmingEllipsisCharacter,
    StringTrimmingEllipsisWord,
    StringTrimmingEllipsisPath,
};

enum HotkeyPrefix : int { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 };

enum StringFormatFlags : int {
    StringFormatFlagsDirectionRightToLeft = 0x0001,
    StringFormatFlagsDirectionVertical = 0x0002,
    StringFormatFlagsNoFitBlackBox = 0x0004,
    StringFormatFlagsDisplayFormatControl = 0x0020,
    StringFormatFlagsNoFontFallback = 0x0400,
    StringFormatFlagsMeasureTrailingSpaces = 0x0800,
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000,
    StringFormatFlagsNoClip = 0x4000,
};

enum FlushIntention : int { FlushIntentionFlush = 0, FlushIntentionSync = 1 };

enum RotateFlipType : int {
    RotateNoneFlipNone = 0,
    Rotate90FlipNone = 1,
    Rotate180FlipNone = 2,
    Rotate270FlipNone = 3,
    RotateNoneFlipX = 4,
    Rotate90FlipX = 5,
    Rotate180FlipX = 6,
    Rotate270FlipX = 7,
    RotateNoneFlipY = Rotate180FlipX,
    Rotate90FlipY = Rotate270FlipX,
    Rotate180FlipY = RotateNoneFlipX,
    Rotate270FlipY = Rotate90FlipX,
    RotateNoneFlipXY = Rotate180FlipNone,
    Rotate90FlipXY = Rotate270FlipNone,
    Rotate180FlipXY = RotateNoneFlipNone,
    Rotate270FlipXY = Rotate90FlipNone,
};

enum ColorAdjustType : int {
    ColorAdjustTypeDefault = 0,
    ColorAdjustTypeBitmap,
    ColorAdjustTypeBrush,
    ColorAdjustTypePen,
    ColorAdjustTypeText,
    ColorAdjustTypeCount,
    ColorAdjustTypeAny,
};

enum FontStyle : int {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

enum PathPointType : std::uint8_t {
    PathPointTypeStart = 0,
    PathPointTypeLine = 1,
    PathPointTypeBezier = 3,
    PathPointTypePathTypeMask = 0x07,
    PathPointTypeDashMode = 0x10,
    PathPointTypePathMarker = 0x20,
    PathPointTypeCloseSubpath = 0x80,
};

// Pixel formats: index in bits 0-7, bits per pixel in bits 8-15, flags above.
using PixelFormat = std::int32_t;
inline constexpr PixelFormat PixelFormatIndexed = 0x00010000, PixelFormatGDI = 0x00020000,
                             PixelFormatAlpha = 0x00040000, PixelFormatPAlpha = 0x00080000,
                             PixelFormatExtended = 0x00100000, PixelFormatCanonical = 0x00200000,
                             PixelFormatUndefined = 0, PixelFormatDontCare = 0,
                             PixelFormat1bppIndexed = 0x00030101, PixelFormat4bppIndexed = 0x00030402,
                             PixelFormat8bppIndexed = 0x00030803, PixelFormat16bppGrayScale = 0x00101004,
                             PixelFormat16bppRGB555 = 0x00021005, PixelFormat16bppRGB565 = 0x00021006,
                             PixelFormat16bppARGB1555 = 0x00061007, PixelFormat24bppRGB = 0x00021808,
                             PixelFormat32bppRGB = 0x00022009, PixelFormat32bppARGB = 0x0026200A,
                             PixelFormat32bppPARGB = 0x000E200B, PixelFormat48bppRGB = 0x0010300C,
                             PixelFormat64bppARGB = 0x0034400D, PixelFormat64bppPARGB = 0x001C400E;

// The layer's own image-format codes.
enum TGPImageFormat : int {
    ifUndefined = 0,
    ifMemoryBMP,
    ifBMP,
    ifEMF,
    ifWMF,
    ifJPEG,
    ifPNG,
    ifGIF,
    ifTIFF,
    ifEXIF,
    ifIcon,
};

// The published image-format identifiers ({B96B3CAA-0728-11D3-9D7B-0000F81EF32E} ...) and the
// encoder class identifiers that Save takes.
inline constexpr TGUID ImageFormatId(std::uint32_t d1) {
    return TGUID{d1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}
inline constexpr TGUID ImageFormatUndefined = ImageFormatId(0xB96B3CA9),
                       ImageFormatMemoryBMP = ImageFormatId(0xB96B3CAA),
                       ImageFormatBMP = ImageFormatId(0xB96B3CAB), ImageFormatEMF = ImageFormatId(0xB96B3CAC),
                       ImageFormatWMF = ImageFormatId(0xB96B3CAD),
                       ImageFormatJPEG = ImageFormatId(0xB96B3CAE),
                       ImageFormatPNG = ImageFormatId(0xB96B3CAF), ImageFormatGIF = ImageFormatId(0xB96B3CB0),
                       ImageFormatTIFF = ImageFormatId(0xB96B3CB1),
                       ImageFormatEXIF = ImageFormatId(0xB96B3CB2),
                       ImageFormatIcon = ImageFormatId(0xB96B3CB5);
inline constexpr TGUID EncoderId(std::uint32_t d1) {
    return TGUID{d1, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}
inline constexpr TGUID EncoderBMP = EncoderId(0x557CF400), EncoderJPEG = EncoderId(0x557CF401),
                       EncoderGIF = EncoderId(0x557CF402), EncoderTIFF = EncoderId(0x557CF405),
                       EncoderPNG = EncoderId(0x557CF406);
// The JPEG quality parameter: one Long value from 0 to 100.
inline constexpr TGUID EncoderQuality{
    0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};

// An abort callback of DrawImage and a thumbnail callback: answering true stops the operation.
using DrawImageAbort = bool (*)(void* data);
using GetThumbnailImageAbort = bool (*)(void* data);

// ---- native objects ---------------------------------------------------------------------------

// What the wrappers own; defined in gdiplus_p.h.
struct GpGraphics;
struct GpPen;
struct GpBrush;
struct GpStringFormat;
struct GpFontFamily;
struct GpFont;
struct GpPath;
struct GpRegion;
struct GpMatrix;
struct GpImage;
struct GpImageAttributes;

class TGPImage;
class TGPBrush;
class TGPPen;
class TGPGraphicsPath;
class TGPRegion;
class TGPMatrix;
class TGPFont;
class TGPFontFamily;
class TGPFontCollection;
class TGPStringFormat;
class TGPImageAttributes;

// The root of the wrappers.
class TGdiplusBase {
public:
    TGdiplusBase() = default;
    TGdiplusBase(const TGdiplusBase&) = delete;
    TGdiplusBase& operator=(const TGdiplusBase&) = delete;
};

// ---- graphics ---------------------------------------------------------------------------------

// A drawing surface on a canvas (in the canvas's logical coordinates, inside its clip as it is at
// each call) or on an image. The graphics keeps its own transform, clip and modes; the canvas
// or image must outlive it.
class TGPGraphics : public TGdiplusBase {
public:
    explicit TGPGraphics(TCanvas& canvas);
    explicit TGPGraphics(TGPImage* image);  // a nil image: nil handle, status Ok
    ~TGPGraphics();
    static std::unique_ptr<TGPGraphics> FromImage(TGPImage* image);

    Status Flush(FlushIntention intention = FlushIntentionFlush);  // status not recorded
    Status Clear(ARGB color);
    // A canvas for classic drawing on the same surface; until ReleaseHDC the graphics answers
    // ObjectBusy.
    TCanvas* GetHDC();
    Status ReleaseHDC(TCanvas* dc);

    Status SetTextRenderingHint(TextRenderingHint mode);
    TextRenderingHint GetTextRenderingHint();
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode();  // -1 when the query fails
    Status SetCompositingQuality(CompositingQuality quality);
    CompositingQuality GetCompositingQuality();

    Status SetTransform(const TGPMatrix* matrix);
    Status MultiplyTransform(const TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(float angle, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
    Status ResetTransform();

    Status SetClip(const TGPRegion* region, CombineMode mode = CombineModeReplace);
    Status SetClip(const TGPGraphicsPath* path, CombineMode mode = CombineModeReplace);
    Status ExcludeClip(const TGPRectF& rect);
    Status ExcludeClip(const TGPRegion* region);
    Status ResetClip();

    Status DrawPath(const TGPPen* pen, const TGPGraphicsPath* path);
    Status FillPath(const TGPBrush* brush, const TGPGraphicsPath* path);
    Status DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2);
    Status DrawRectangle(const TGPPen* pen, const TGPRectF& rect);
    Status DrawRectangle(const TGPPen* pen, float x, float y, float width, float height);
    Status FillRectangle(const TGPBrush* brush, const TGPRectF& rect);
    Status FillRectangle(const TGPBrush* brush, float x, float y, float width, float height);
    Status DrawEllipse(const TGPPen* pen, const TGPRectF& rect);
    Status DrawEllipse(const TGPPen* pen, float x, float y, float width, float height);
    Status DrawEllipse(const TGPPen* pen, const TGPRect& rect);
    Status DrawEllipse(const TGPPen* pen, int x, int y, int width, int height);
    Status FillEllipse(const TGPBrush* brush, const TGPRectF& rect);
    Status FillEllipse(const TGPBrush* brush, float x, float y, float width, float height);
    Status FillEllipse(const TGPBrush* brush, const TGPRect& rect);
    Status FillEllipse(const TGPBrush* brush, int x, int y, int width, int height);
    Status FillPolygon(const TGPBrush* brush, const TGPPointF* points, int count,
                       FillMode fillMode = FillModeAlternate);
    Status FillPolygon(const TGPBrush* brush, const TGPPoint* points, int count,
                       FillMode fillMode = FillModeAlternate);
    Status DrawArc(const TGPPen* pen, float x, float y, float width, float height, float startAngle,
                   float sweepAngle);
    Status DrawArc(const TGPPen* pen, const TGPRectF& rect, float startAngle, float sweepAngle);
    Status DrawBezier(const TGPPen* pen, const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                      const TGPPointF& pt4);
    Status DrawBezier(const TGPPen* pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                      float y4);
    Status DrawBeziers(const TGPPen* pen, const TGPPointF* points, int count);

    Status DrawImage(TGPImage* image, float x, float y, float width, float height);
    Status DrawImage(TGPImage* image, const TGPRectF& rect);
    Status DrawImage(TGPImage* image, int x, int y);
    Status DrawImage(TGPImage* image, const TGPRectF& destRect, float srcx, float srcy, float srcwidth,
                     float srcheight, Unit_ srcUnit, const TGPImageAttributes* imageAttributes = nullptr,
                     DrawImageAbort callback = nullptr, void* callbackData = nullptr);
    Status DrawImageRect(TGPImage* image, int x, int y, int width, int height);
    // Rounds each of X, Y, Width and Height to the nearest integer (halves to even).
    Status DrawImageRect(TGPImage* image, const TGPRectF& rect);

    // length -1: the whole text; a larger length than the text is cut to the text.
    Status MeasureString(const QString& text, int length, const TGPFont* font, const TGPRectF& layoutRect,
                         const TGPStringFormat* stringFormat, TGPRectF& boundingBox,
                         int* codepointsFitted = nullptr, int* linesFilled = nullptr);
    Status MeasureString(const QString& text, int length, const TGPFont* font, const TGPPointF& origin,
                         const TGPStringFormat* stringFormat, TGPRectF& boundingBox);
    Status MeasureString(const QString& text, int length, const TGPFont* font, const TGPRectF& layoutRect,
                         TGPRectF& boundingBox);
    // The whole text is drawn whatever the length.
    Status DrawString(const QString& text, int length, const TGPFont* font, const TGPPointF& origin,
                      const TGPStringFormat* stringFormat, const TGPBrush* brush);
    Status DrawString(const QString& text, int length, const TGPFont* font, const TGPPointF& origin,
                      const TGPBrush* brush);
    Status DrawString(const QString& text, int length, const TGPFont* font, const TGPRectF& layoutRect,
                      const TGPStringFormat* stringFormat, const TGPBrush* brush);

    // Text drawing with a framework font; of the flags only DT_CALCRECT (measure only) is read.
    // bkColor clNone: no background. Returns r's height after the call.
    int DrawText(const QString& text, int length, TRect& r, const TFont& font, std::uint32_t style,
                 TColor bkColor);
    int TextWidth(const QString& text, const TFont& font);
    int TextHeight(const QString& text, const TFont& font);
    // A font of the framework font's face ("Arial" when the face is missing), size in points and
    // style. The caller owns it.
    std::unique_ptr<TGPFont> MakeFont(const TFont& font);

    Status GetLastStatus();

private:
    GpGraphics* nativeGraphics = nullptr;
    Status lastResult = Ok;
    Status SetStatus(Status s);
};

// ---- pens and brushes -------------------------------------------------------------------------

class TGPPen : public TGdiplusBase {
public:
    TGPPen(ARGB color, float width = 1.0f);
    TGPPen(const TGPBrush* brush, float width = 1.0f);
    ~TGPPen();
    // A new brush of the pen's fill (the caller owns it); nil for an unknown fill type.
    std::unique_ptr<TGPBrush> GetBrush();
    Status SetBrush(const TGPBrush* brush);
    PenType GetPenType();
    DashStyle GetDashStyle();
    Status SetDashStyle(DashStyle dashStyle);
    Status SetEndCap(LineCap endCap);
    Status GetLastStatus();

private:
    friend class TGPGraphics;
    friend class TGPGraphicsPath;
    GpPen* nativePen = nullptr;
    Status lastResult = Ok;
    Status SetStatus(Status s);
};

class TGPBrush : public TGdiplusBase {
public:
    TGPBrush();  // no native brush, status NotImplemented
    TGPBrush(GpBrush* nativeBrush, Status status);
    virtual ~TGPBrush();
    Status GetLastStatus();

protected:
    friend class TGPGraphics;
    friend class TGPPen;
    GpBrush* nativeBrush = nullptr;
    Status lastResult = Ok;
    Status SetStatus(Status s);
};

class TGPSolidBrush : public TGPBrush {
public:
    explicit TGPSolidBrush(ARGB color);
    TGPSolidBrush();  // empty: nil handle, status Ok
};

class TGPHatchBrush : public TGPBrush {
public:
    TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor = 0xFF000000);
    TGPHatchBrush();
    HatchStyle GetHatchStyle();
    Status GetForegroundColor(ARGB& color);
    Status GetBackgroundColor(ARGB& color);
};

class TGPTextureBrush : public TGPBrush {
public:
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode = WrapModeTile);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& dstRect);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& dstRect);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, float dstX, float dstY, float dstWidth,
                    float dstHeight);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, int dstX, int dstY, int dstWidth, int dstHeight);
    TGPTextureBrush(TGPImage* image, const TGPRectF& dstRect, const TGPImageAttributes* imageAttributes);
    TGPTextureBrush(TGPImage* image, const TGPRect& dstRect, const TGPImageAttributes* imageAttributes);
    TGPTextureBrush();
    Status ResetTransform();
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(float angle, MatrixOrder order = MatrixOrderPrepend);
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode();
    // A new image of the texture, carrying the brush's last status; the caller owns it.
    std::unique_ptr<TGPImage> GetImage();
};

class TGPLinearGradientBrush : public TGPBrush {
public:
    TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPPoint& point1, const TGPPoint& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, float angle,
                           bool isAngleScalable = false);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, float angle,
                           bool isAngleScalable = false);
    Status SetGammaCorrection(bool useGammaCorrection);
    // count <= 0: InvalidParameter. Positions run from 0 (first colour's end) to 1.
    Status SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count);

private:
    friend class TGPPen;
    TGPLinearGradientBrush();  // the argument-less base constructor: status NotImplemented
};

// A gradient from the centre point's colour to the surround colour at the path's outline, drawn
// as a radial gradient over the path's bounds and clipped to the path.
class TGPPathGradientBrush : public TGPBrush {
public:
    explicit TGPPathGradientBrush(const TGPGraphicsPath* path);
    // Positions run from 0 (the outline) to 1 (the centre).
    Status SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count);
    Status SetGammaCorrection(bool useGammaCorrection);
    Status SetWrapMode(WrapMode wrapMode);
    // Both answer the brush's status field after recording the call's result.
    Status GetCenterColor(ARGB& color);
    Status SetCenterColor(ARGB color);
    int GetPointCount();
    Status GetSurroundColors(ARGB* colors, int& count);
    Status SetSurroundColors(const ARGB* colors, int& count);
    Status GetCenterPoint(TGPPointF& point);
    Status GetCenterPoint(TGPPoint& point);
    Status SetCenterPoint(const TGPPointF& point);
    Status SetCenterPoint(const TGPPoint& point);
};

// ---- text -------------------------------------------------------------------------------------

class TGPStringFormat : public TGdiplusBase {
public:
    explicit TGPStringFormat(int formatFlags = 0, std::uint16_t language = 0);
    explicit TGPStringFormat(const TGPStringFormat* format);  // a copy; nil: InvalidParameter
    TGPStringFormat(GpStringFormat* nativeFormat, Status status);
    ~TGPStringFormat();
    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment();
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment();
    Status SetFormatFlags(int flags);
    int GetFormatFlags();
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming();
    Status SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix);
    HotkeyPrefix GetHotkeyPrefix();
    Status GetLastStatus();

private:
    friend class TGPGraphics;
    friend class TGPGraphicsPath;
    GpStringFormat* nativeFormat = nullptr;
    Status lastError = Ok;
    Status SetStatus(Status s);
};

// Installed font families and the faces the kernel substitutes (Tahoma, Arial, Segoe UI, Courier
// New, Times New Roman, ...) are present; any other name gives FontFamilyNotFound.
class TGPFontCollection : public TGdiplusBase {
public:
    TGPFontCollection() = default;
    Status GetLastStatus();

private:
    [[maybe_unused]] void* nativeFontCollection = nullptr;  // always nil
    Status lastResult = Ok;
};

class TGPFontFamily : public TGdiplusBase {
public:
    explicit TGPFontFamily(const QString& name, const TGPFontCollection* fontCollection = nullptr);
    TGPFontFamily(GpFontFamily* nativeFamily, Status status);
    ~TGPFontFamily();
    // Process-wide families, never released.
    static TGPFontFamily* GenericSansSerif();
    static TGPFontFamily* GenericSerif();
    static TGPFontFamily* GenericMonospace();
    QString GetFamilyName();
    Status GetLastStatus();

private:
    friend class TGPFont;
    friend class TGPGraphicsPath;
    friend class TGPGraphics;
    GpFontFamily* nativeFamily = nullptr;
    Status lastResult = Ok;
    Status SetStatus(Status s);
};

class TGPFont : public TGdiplusBase {
public:
    TGPFont(const TGPFontFamily* family, float emSize, int style = FontStyleRegular, Unit_ unit = UnitPoint);
    // A family that cannot be found falls back to the generic sans-serif family.
    TGPFont(const QString& familyName, float emSize, int style = FontStyleRegular, Unit_ unit = UnitPoint,
            const TGPFontCollection* fontCollection = nullptr);
    TGPFont(GpFont* nativeFont, Status status);
    ~TGPFont();
    // What the font was made with (0 / empty for a font without native object).
    QString GetFamilyName() const;
    float GetSize() const;
    int GetStyle() const;
    Unit_ GetUnit() const;
    Status GetLastStatus();

private:
    friend class TGPGraphics;
    GpFont* nativeFont = nullptr;
    Status lastResult = Ok;
    Status SetStatus(Status s);
};

// ---- paths, regions, matrices -----------------------------------------------------------------

class TGPGraphicsPath : public TGdiplusBase {
public:
    explicit TGPGraphicsPath(FillMode fillMode = FillModeAlternate);
    TGPGraphicsPath(const TGPPointF* points, const std::uint8_t* types, int count,
                    FillMode fillMode = FillModeAlternate);
    explicit TGPGraphicsPath(GpPath* nativePath);
    ~TGPGraphicsPath();
    int GetPointCount();  // 0 when the query fails
    Status GetPathPoints(TGPPointF* points, int count);
    Status GetPathTypes(std::uint8_t* types, int count);
    Status GetBounds(TGPRectF& bounds, const TGPMatrix* matrix = nullptr, const TGPPen* pen = nullptr);
    Status Reset();
    Status CloseFigure();
    Status AddLine(const TGPPointF& pt1, const TGPPointF& pt2);
    Status AddLine(float x1, float y1, float x2, float y2);
    Status AddLines(const TGPPoint* points, int count);
    Status AddRectangle(const TGPRectF& rect);
    Status AddRectangle(const TGPRect& rect);
    Status AddArc(const TGPRectF& rect, float startAngle, float sweepAngle);
    Status AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status AddEllipse(const TGPRectF& rect);
    Status AddEllipse(float x, float y, float width, float height);
    Status AddPie(const TGPRectF& rect, float startAngle, float sweepAngle);
    Status AddPie(float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status AddPolygon(const TGPPointF* points, int count);
    Status AddPolygon(const TGPPoint* points, int count);
    Status AddCurve(const TGPPointF* points, int count);
    Status AddCurve(const TGPPoint* points, int count);
    Status AddCurve(const TGPPoint* points, int count, float tension);
    Status AddBezier(const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4);
    Status AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3, const TGPPointF& pt4);
    Status AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    // emSize in world units.
    Status AddString(const QString& text, int length, const TGPFontFamily* family, int style, float emSize,
                     const TGPPointF& origin, const TGPStringFormat* format);
    Status AddString(const QString& text, int length, const TGPFontFamily* family, int style, float emSize,
                     const TGPRectF& layoutRect, const TGPStringFormat* format);
    Status GetLastStatus();

private:
    friend class TGPGraphics;
    friend class TGPRegion;
    friend class TGPPathGradientBrush;
    GpPath* nativePath = nullptr;
    Status lastResult = Ok;
    Status SetStatus(Status s);
};

// An area, kept as a path.
class TGPRegion : public TGdiplusBase {
public:
    explicit TGPRegion(const TGPRectF& rect);
    explicit TGPRegion(const TGPGraphicsPath* path);
    ~TGPRegion();
    Status Exclude(const TGPGraphicsPath* path);
    Status Union(const TGPRegion* region);
    Status GetLastStatus();

private:
    friend class TGPGraphics;
    GpRegion* nativeRegion = nullptr;
    Status lastResult = Ok;
    Status SetStatus(Status s);
};

// A 3 x 2 affine matrix (m11, m12, m21, m22, dx, dy) applied to row vectors:
// x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy. Prepend applies the new operation
// before the matrix, append after it.
class TGPMatrix : public TGdiplusBase {
public:
    TGPMatrix();
    TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy);
    TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg);  // three destination points
    TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg);
    explicit TGPMatrix(GpMatrix* nativeMatrix);
    ~TGPMatrix();
    // Nil when the matrix's status field is not Ok afterwards, an earlier failure included.
    std::unique_ptr<TGPMatrix> Clone();
    Status GetElements(float* m);  // six values
    Status SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
    float OffsetX();
    float OffsetY();
    Status Reset();
    Status Multiply(const TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status Translate(float offsetX, float offsetY, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(float scaleX, float scaleY, MatrixOrder order = MatrixOrderPrepend);
    Status Rotate(float angle, MatrixOrder order = MatrixOrderPrepend);
    Status RotateAt(float angle, const TGPPointF& center, MatrixOrder order = MatrixOrderPrepend);
    Status Shear(float shearX, float shearY, MatrixOrder order = MatrixOrderPrepend);
    Status Invert();
    Status TransformPoints(TGPPointF* pts, int count = 1);
    Status TransformPoints(TGPPoint* pts, int count = 1);
    Status TransformVectors(TGPPointF* pts, int count = 1);
    Status TransformVectors(TGPPoint* pts, int count = 1);
    bool IsInvertible();
    bool IsIdentity();
    Status GetLastStatus();

private:
    friend class TGPGraphics;
    friend class TGPGraphicsPath;
    GpMatrix* nativeMatrix = nullptr;
    Status lastResult = Ok;
    Status SetStatus(Status s);
};

// ---- images -----------------------------------------------------------------------------------

// An image read through Qt's codecs (BMP, GIF, ICO, JPEG, PNG, TIFF; metafiles are recognised but
// not decoded: no size, nothing drawn). Data over the size limit (see README) or that no codec
// reads gives a failure status, never a crash.
class TGPImage : public TGdiplusBase {
public:
    explicit TGPImage(const QString& filename, bool useEmbeddedColorManagement = false);
    // Reads the stream from its current position to its end.
    explicit TGPImage(QIODevice* stream, bool useEmbeddedColorManagement = false);
    TGPImage(GpImage* nativeImage, Status status);
    virtual ~TGPImage();

    TGPImageFormat GetFormat();
    unsigned GetWidth();  // 0 when the query fails
    unsigned GetHeight();
    unsigned Width() { return GetWidth(); }
    unsigned Height() { return GetHeight(); }
    PixelFormat GetPixelFormat();
    unsigned GetPixelDepth();  // bits 8-15 of the pixel format
    bool HasAlphaChannel();    // bit 18
    bool HasPalette();         // bit 16
    // 0 x 0 asks for a 120 x 120 thumbnail. The new image carries this image's last status.
    std::unique_ptr<TGPImage> GetThumbnailImage(unsigned thumbWidth, unsigned thumbHeight,
                                                GetThumbnailImageAbort callback = nullptr,
                                                void* callbackData = nullptr);
    // Encoders: EncoderBMP, EncoderJPEG (EncoderQuality 0-100), EncoderPNG, EncoderTIFF. GIF is
    // not written (NotImplemented).
    Status Save(const QString& filename, const TGUID& clsidEncoder,
                const EncoderParameters* params = nullptr);
    Status Save(QIODevice* stream, const TGUID& clsidEncoder, const EncoderParameters* params = nullptr);
    Status SaveAdd(const TGPImage* newImage, const EncoderParameters* params);
    Status RotateFlip(RotateFlipType rotateFlipType);
    Status GetLastStatus();

protected:
    friend class TGPGraphics;
    friend class TGPTextureBrush;
    GpImage* nativeImage = nullptr;
    Status lastResult = Ok;
    Status SetStatus(Status s);
};

class TGPBitmap : public TGPImage {
public:
    explicit TGPBitmap(QIODevice* stream, bool useEmbeddedColorManagement = false);
    explicit TGPBitmap(GpImage* nativeBitmap);
    TGPBitmap(int width, int height, PixelFormat format = PixelFormat32bppARGB);
    static std::unique_ptr<TGPBitmap> FromStream(QIODevice* stream, bool useEmbeddedColorManagement = false);
    // A framework bitmap of the image over the background colour.
    Status GetHBITMAP(ARGB colorBackground, std::unique_ptr<TBitmap>& hbmReturn);
    Status GetPixel(int x, int y, ARGB& color);
    Status SetPixel(int x, int y, ARGB color);
};

class TGPImageAttributes : public TGdiplusBase {
public:
    TGPImageAttributes();
    TGPImageAttributes(GpImageAttributes* imageAttr, Status status);
    ~TGPImageAttributes();
    std::unique_ptr<TGPImageAttributes> Clone();
    Status SetToIdentity(ColorAdjustType type = ColorAdjustTypeDefault);
    Status Reset(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetColorMatrices(const ColorMatrix* colorMatrix, const ColorMatrix* grayMatrix,
                            ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                            ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrices(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetThreshold(float threshold, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearThreshold(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetGamma(float gamma, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearGamma(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetNoOp(ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearNoOp(ColorAdjustType type = ColorAdjustTypeDefault);
    // Colours whose every channel lies between low's and high's become transparent.
    Status SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearOutputChannel(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetOutputChannelColorProfile(const QString& colorProfileFilename,
                                        ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearOutputChannelColorProfile(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetRemapTable(int mapSize, const ColorMap* map, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearRemapTable(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetBrushRemapTable(int mapSize, const ColorMap* map);
    Status ClearBrushRemapTable();
    Status SetWrapMode(WrapMode wrap, ARGB color = 0xFF000000, bool clamp = false);
    Status GetAdjustedPalette(ColorPalette* colorPalette, ColorAdjustType colorAdjustType);
    Status GetLastStatus();

private:
    friend class TGPGraphics;
    friend class TGPTextureBrush;
    GpImageAttributes* nativeImageAttr = nullptr;
    Status lastResult = Ok;
    Status SetStatus(Status s);
};

// ---- free functions ---------------------------------------------------------------------------

// Alpha 255 with the colour's red, green and blue (system colours resolved first).
ARGB ARGBFromColor(TColor color);
inline constexpr ARGB ARGBFromChannels(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
}
inline constexpr ARGB OpaqueARGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return ARGBFromChannels(255, r, g, b);
}
inline constexpr std::uint8_t ARGBRed(ARGB c) {
    return static_cast<std::uint8_t>(c >> 16);
}
inline constexpr std::uint8_t ARGBGreen(ARGB c) {
    return static_cast<std::uint8_t>(c >> 8);
}
inline constexpr std::uint8_t ARGBBlue(ARGB c) {
    return static_cast<std::uint8_t>(c);
}
inline constexpr std::uint8_t ARGBAlpha(ARGB c) {
    return static_cast<std::uint8_t>(c >> 24);
}
inline constexpr TGPPoint GPPointFromXY(int x, int y) {
    return TGPPoint{x, y};
}
inline constexpr TGPRectF GPRectFFromBounds(float x, float y, float width, float height) {
    return TGPRectF{x, y, width, height};
}
// True when the platform facts' system major version is 6 or more.
bool IsWindowsVistaOrLater();

// The layer is started once per process before any wrapper exists; the counter tells how often
// start-up ran (1 once the layer's code is loaded).
int GdiplusStartupCount();

// Images larger than the kernel's limits (ui::kMaxImageSide, ui::kMaxImagePixels in graphic.h)
// fail with OutOfMemory.

}  // namespace ui::gdiplus
