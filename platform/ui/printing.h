#pragma once
// Printing: a canvas on a painter device with its own resolution (a printer, a PDF file, an image
// for a preview) and the printer object. The canvas keeps the GDI calls of TCanvas and adds the
// metric mapping mode the print layout is written in: 0.1 mm units with the y axis pointing up.
// The canvas converts every coordinate itself; the painter never carries a mirrored transform, so
// text stays upright and stays text in vector output.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "platform/ui/graphics.h"

class QPaintDevice;
class QPainter;
class QPrinter;

namespace ui {

// MM_SCREEN: 96 units per inch, y down, so that drawing written for the screen keeps its size on
// any device.
enum TMapMode : std::uint8_t { MM_TEXT = 1, MM_LOMETRIC = 2, MM_SCREEN = 3 };

// Drawing on a QPaintDevice at the device's resolution. In MM_TEXT logical units are device
// pixels; in MM_LOMETRIC one unit is 0.1 mm and y grows upward (a point 1 cm below the page top is
// y = -100). Font heights follow the mapping (a height of -42 is a 4.2 mm character height).
// Raster-only calls have no meaning on a vector device: pen modes draw as pmCopy (pmNop draws
// nothing, pmBlack and pmWhite draw in black and white), DrawFocusRect and FloodFill draw nothing,
// Pixel answers clNone and CopyRect draws the source canvas's pixels as an image.
class TPainterCanvas : public TCanvas {
public:
    // The device stays the caller's; the painter is begun on it by the canvas (or handed in by
    // the printer, which owns it).
    explicit TPainterCanvas(QPaintDevice* device, QPainter* painter = nullptr);
    ~TPainterCanvas() override;

    int PixelsPerInch() const override;
    int MapMode() const { return FMapMode; }
    void SetMapMode(int mode);
    // Logical to device coordinates and back (mapping mode and origin).
    TPoint LPtoDP(TPoint p) const;
    TPoint DPtoLP(TPoint p) const;
    // Logical extents to device pixels and back, without sign.
    double ToDev(double v) const;
    int ToLog(double devicePixels) const;
    QPainter* Painter() const { return FPainter; }

    void ResetClip() override;
    void SetClipRect(const TRect& r) override;
    void IntersectClipRect(const TRect& r) override;
    void ExcludeClipRect(const TRect& r) override;
    QRegion ClipRegion() const override;
    TRect ClipRect() const override;
    int SaveDC() override;
    bool RestoreDC(int index) override;

    using TCanvas::Ellipse;
    using TCanvas::Rectangle;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const std::vector<TPoint>& points) override;
    void Rectangle(int l, int t, int r, int b) override;
    void FillRect(const TRect& r) override;
    void FrameRect(const TRect& r) override;
    void Ellipse(int l, int t, int r, int b) override;
    void RoundRect(int l, int t, int r, int b, int cornerW, int cornerH) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void FloodFill(int x, int y, TColor colour, TFillStyle style) override;
    TColor Pixel(int x, int y) const override;
    void SetPixel(int x, int y, TColor c) override;
    void DrawFocusRect(const TRect& r) override;
    bool DrawEdge(TRect& r, std::uint32_t edge, std::uint32_t flags) override;
    bool DrawFrameControl(const TRect& r, std::uint32_t type, std::uint32_t state) override;

    void TextOut(int x, int y, const QString& text) override;
    void TextRect(const TRect& r, int x, int y, const QString& text) override;
    TSize TextExtent(const QString& text) const override;
    TTextMetric TextMetrics() const override;
    int DrawText(const QString& text, TRect& r, std::uint32_t format, QString* modified = nullptr) override;

    void Draw(int x, int y, const TBitmap& bitmap) override;
    void StretchDraw(const TRect& dest, const TBitmap& bitmap) override;
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& src) override;
    void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor transparent) override;

private:
    struct TState;
    QPaintDevice* FDevice;
    QPainter* FPainter;
    std::unique_ptr<QPainter> FOwnPainter;
    int FMapMode = MM_TEXT;
    QRegion FDevClip;  // device pixels; empty region with FClipped false: no clip
    bool FClipped = false;
    TPoint FPos;
    std::vector<TState> FStates;

    double UnitsPerInch() const;           // logical units per inch of the mapping mode
    QRectF DevRect(const TRect& r) const;  // normalised
    QPointF DevPoint(int x, int y) const;
    QFont DevFont() const;
    void ApplyClip();
    bool SetPenOn(QPainter& p) const;  // false: the pen draws nothing
    void SetBrushOn(QPainter& p) const;
    void DrawTextAt(const QString& text, QPointF devTopLeft);
};

// The printer the grid prints on: printing state, orientation, page size in device pixels,
// resolution, job title, documents and pages. Its canvas is a TPainterCanvas on the device.
enum TPrinterOrientationKind : std::uint8_t { pkPortrait, pkLandscape };

class TPrinter {
public:
    explicit TPrinter(std::unique_ptr<QPrinter> device);
    ~TPrinter();
    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    TPrinterOrientationKind Orientation() const;
    // Only between documents (a printing document keeps its orientation).
    void SetOrientation(TPrinterOrientationKind value);
    QString Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    int PageWidth() const;   // device pixels
    int PageHeight() const;  // device pixels
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    int PageNumber() const { return FPageNumber; }
    // BeginDoc starts page 1; NewPage ends the current page; EndDoc finishes the document;
    // Abort drops it (a file being written is removed).
    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    // The canvas of the page being printed (a measuring canvas at the device's resolution
    // outside a document).
    TPainterCanvas& Canvas();
    QPrinter& Device() { return *FDevice; }

private:
    std::unique_ptr<QPrinter> FDevice;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TPainterCanvas> FCanvas;
    QImage FMeasure;  // the device outside a document, for measuring
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
    QString FTitle;
};

// The process's printer, made on first use by the printer factory. The default factory makes a
// QPrinter at 600 dpi on the system's default printer; tests install one that writes PDF files.
using TPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
void SetPrinterFactory(TPrinterFactory factory);  // also drops the current printer
TPrinter& Printer();
// A factory of PDF printers at 600 dpi on A4 writing to fileName.
TPrinterFactory PdfPrinterFactory(const QString& fileName);

}  // namespace ui
