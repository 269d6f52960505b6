// The focus frame's window, alpha mask, blurred mask and Gaussian blur, and the FocusHelper
// settings.
#include "grid/core/focus_window.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace grid {

// ---- the window ---------------------------------------------------------------------------------

TGridFocusWindow::TGridFocusWindow(ui::TComponent* owner) : ui::TLayeredWindow(owner) {
    SetBounds(0, 0, 0, 0);
    SetColor(ui::clRed);
    SetEnabled(false);
}

// ---- the alpha mask -----------------------------------------------------------------------------

TGridAlphaMask::TGridAlphaMask() {
    SetPixelFormat(ui::pf32bit);
}

void TGridAlphaMask::Assign(const ui::TPersistent* source) {
    if (const auto* mask = dynamic_cast<const TGridAlphaMask*>(source)) {
        if (mask == this) return;
        Opacity = mask->Opacity;
        SetPixelFormat(ui::pf32bit);
        SetSize(mask->Width(), mask->Height());
        const auto rowBytes = static_cast<std::size_t>(Width()) * 4;
        for (int y = 0; y < Height(); ++y) std::memcpy(ScanLine(y), mask->ScanLine(y), rowBytes);
        Changed();
        return;
    }
    ui::TBitmap::Assign(source);
    SetPixelFormat(ui::pf32bit);
}

void TGridAlphaMask::MergeMask(const ui::TBitmap& mask, const ui::TBitmap& bitmap, ui::TColor /*color*/) {
    if (bitmap.PixelFormat() != ui::pf24bit) return;
    SetPixelFormat(ui::pf32bit);
    SetSize(bitmap.Width(), bitmap.Height());
    const auto scale = [](int alpha, std::uint32_t channel) {
        return static_cast<std::uint32_t>(std::lround(alpha / 255.0 * static_cast<double>(channel & 0xFF)));
    };
    for (int y = 0; y < Height(); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(ScanLine(y));
        const auto* colour = reinterpret_cast<const std::uint32_t*>(bitmap.ScanLine(y));
        const std::uint8_t* shape = mask.ScanLine(y);  // nullptr below the mask
        for (int x = 0; x < Width(); ++x) {
            // A mask smaller than the bitmap leaves the rest transparent rather than reading
            // beyond its pixels.
            const int alpha = shape && x < mask.Width() ? shape[x * 4 + 2] : 0;
            const std::uint32_t c = colour[x];
            out[x] = static_cast<std::uint32_t>(alpha) << 24 | scale(alpha, c >> 16) << 16 |
                     scale(alpha, c >> 8) << 8 | scale(alpha, c);
        }
    }
    Changed();
}

// ---- blur ---------------------------------------------------------------------------------------

int ClampIndex(int lower, int upper, int x) {
    if (x < lower) return lower;
    if (x > upper) return upper;
    return x;
}

int ClampChannel(int lower, int upper, double x) {
    if (x >= upper) return upper;
    if (x >= lower) return static_cast<int>(std::trunc(x));
    return lower;
}

void MakeGaussKernel(TGaussKernel& kernel, int maxData, int dataGranularity, double radius) {
    kernel = TGaussKernel{};
    if (!(radius > 0)) {
        // The limit of ever narrower kernels: nothing is blurred, and nothing divides by zero.
        kernel.Size = 1;
        kernel.Weights[10] = 1.0f;
        return;
    }
    double sum = 0;
    for (int i = -10; i <= 10; ++i) {
        const double q = i / radius;
        kernel.Weights[static_cast<std::size_t>(i + 10)] = static_cast<float>(std::exp(-q * q / 2));
        sum += kernel.Weight(i);
    }
    for (float& w : kernel.Weights) w = static_cast<float>(w / sum);
    // Outer pairs go while their combined weight is too small to change a value.
    const double threshold = dataGranularity / (2.0 * maxData);
    int j = 10;
    double dropped = 0;
    while (dropped < threshold && j > 1) {
        dropped += 2.0 * kernel.Weight(j);
        --j;
    }
    kernel.Size = static_cast<std::uint8_t>(j);
    sum = 0;
    for (int i = -j; i <= j; ++i) sum += kernel.Weight(i);
    for (int i = -j; i <= j; ++i) {
        float& w = kernel.Weights[static_cast<std::size_t>(i + 10)];
        w = static_cast<float>(w / sum);
    }
}

void BlurRow(std::uint32_t* row, int last, const TGaussKernel& kernel, std::uint32_t* work) {
    const int size = kernel.Size;
    // The single-precision weights sum to 1 only within their rounding, and a white area would
    // come out 254 after truncation. Each product of a weight and a byte, and their sum, is exact
    // in double precision, so dividing by the weights' own sum gives a uniform area back exactly.
    double total = 0;
    for (int i = -size; i <= size; ++i) total += kernel.Weight(i);
    if (!(total > 0)) total = 1;
    for (int p = 0; p <= last; ++p) {
        double blue = 0, green = 0, red = 0;
        for (int i = -size; i <= size; ++i) {
            const std::uint32_t px = row[ClampIndex(0, last, p - i)];
            const double w = kernel.Weight(i);
            blue += w * (px & 0xFF);
            green += w * ((px >> 8) & 0xFF);
            red += w * ((px >> 16) & 0xFF);
        }
        work[p] = (row[p] & 0xFF000000u) |
                  static_cast<std::uint32_t>(ClampChannel(0, 255, red / total)) << 16 |
                  static_cast<std::uint32_t>(ClampChannel(0, 255, green / total)) << 8 |
                  static_cast<std::uint32_t>(ClampChannel(0, 255, blue / total));
    }
    if (last >= 0) std::memcpy(row, work, static_cast<std::size_t>(last + 1) * sizeof(std::uint32_t));
}

void GaussBlurBitmap(ui::TBitmap& bitmap, double radius) {
    if (bitmap.PixelFormat() != ui::pf24bit) throw rtl::Exception("Blur only works for 24-bit bitmaps");
    const int width = bitmap.Width(), height = bitmap.Height();
    // No radius is no blur (the kernel would divide by it).
    if (!(radius > 0) || width <= 0 || height <= 0) return;
    TGaussKernel kernel;
    MakeGaussKernel(kernel, 255, 1, radius);
    std::vector<std::uint32_t> work(static_cast<std::size_t>(std::max(width, height)));
    auto line = [&](int y) { return reinterpret_cast<std::uint32_t*>(bitmap.ScanLine(y)); };
    const auto rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    // Rows: the 21 at each edge are blurred; those between copy row 15, blurred before them.
    for (int y = 0; y < height; ++y) {
        if (y <= 20 || y >= height - 20)
            BlurRow(line(y), width - 1, kernel, work.data());
        else
            std::memcpy(line(y), line(15), rowBytes);
    }
    // Columns likewise, those between copying column 15.
    std::vector<std::uint32_t> column(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x) {
        if (x <= 20 || x >= width - 20) {
            for (int y = 0; y < height; ++y) column[static_cast<std::size_t>(y)] = line(y)[x];
            BlurRow(column.data(), height - 1, kernel, work.data());
            for (int y = 0; y < height; ++y) line(y)[x] = column[static_cast<std::size_t>(y)];
        } else {
            for (int y = 0; y < height; ++y) line(y)[x] = line(y)[15];
        }
    }
}

void MakeBlurredRoundRectMask(ui::TBitmap& bitmap, int width, int height, int lineWidth, int cornerSize,
                              double blurRadius) {
    bitmap.SetPixelFormat(ui::pf24bit);
    bitmap.SetSize(width, height);
    ui::TCanvas& c = bitmap.Canvas();
    c.Brush.SetStyle(ui::bsSolid);
    c.Brush.SetColor(ui::clBlack);
    c.FillRect({0, 0, width, height});
    c.Pen.SetStyle(ui::psSolid);
    c.Pen.SetColor(ui::clWhite);
    if (lineWidth < 1) {
        c.Pen.SetWidth(1);
        c.Brush.SetColor(ui::clWhite);
    } else {
        c.Pen.SetWidth(lineWidth);
    }
    const int inset = lineWidth / 2 + 2;
    c.RoundRect(inset, inset, width - inset, height - inset, cornerSize, cornerSize);
    if (blurRadius > 0) GaussBlurBitmap(bitmap, blurRadius);
}

// ---- settings -----------------------------------------------------------------------------------

TFocusHelper::TFocusHelper(ui::TComponent* /*owner*/) {}

void TFocusHelper::Assign(const ui::TPersistent* source) {
    if (const auto* other = dynamic_cast<const TFocusHelper*>(source)) Enabled = other->Enabled;
}

}  // namespace grid
