#pragma once
// The pieces of the translucent focus frame that floats around the active cell: its window, the
// 32-bit alpha bitmap that becomes the window's content, the blurred rounded-rectangle mask that
// shapes it, the Gaussian blur of 24-bit bitmaps, and the grid's FocusHelper settings.
#include <array>
#include <cstdint>

#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"
#include "platform/ui/layered.h"

namespace grid {

// The frame's window: a layered pop-up, disabled (it never takes input), top-most and without a
// task-bar entry. Made 0 x 0 and red; the grid gives it its size and pixels.
class TGridFocusWindow : public ui::TLayeredWindow {
public:
    explicit TGridFocusWindow(ui::TComponent* owner);
};

// A 32-bit bitmap whose pixels hold blue, green and red premultiplied by the alpha byte that
// follows them, shown at the constant Opacity on top of that.
class TGridAlphaMask : public ui::TBitmap {
public:
    TGridAlphaMask();
    // From another alpha mask: Opacity and its pixels (taking its size); from any other source
    // the bitmap's own copy. The pixel format is 32-bit afterwards either way.
    void Assign(const ui::TPersistent* source) override;
    // Takes bitmap's size and, for every pixel, alpha := the red byte of mask's pixel there (0
    // where mask is smaller), colour := bitmap's colour scaled by alpha / 255. Nothing happens
    // unless bitmap is 24-bit. The colour argument is not used.
    void MergeMask(const ui::TBitmap& mask, const ui::TBitmap& bitmap, ui::TColor color);
    std::uint8_t Opacity = 255;
};

// A Gaussian kernel: the radius kept after trimming (1 ... 10) and the weights of offsets
// -10 ... 10 (Weights[offset + 10]).
struct TGaussKernel {
    std::uint8_t Size = 0;
    std::array<float, 21> Weights{};
    float Weight(int offset) const { return Weights[static_cast<std::size_t>(offset + 10)]; }
};

// Weights exp(-(i / radius)^2 / 2), normalised; outer pairs are dropped while their combined
// weight stays below dataGranularity / (2 maxData), offsets -1 ... 1 always kept; the kept
// weights are normalised again. A radius of 0 or less (or not a number) gives the kernel that
// changes nothing: weight 1 at offset 0.
void MakeGaussKernel(TGaussKernel& kernel, int maxData, int dataGranularity, double radius);
// Blurs pixels 0 ... last of a row of 32-bit words (blue, green, red, and a fourth byte kept as
// it is) with the kernel; work holds at least last + 1 words.
void BlurRow(std::uint32_t* row, int last, const TGaussKernel& kernel, std::uint32_t* work);
// Blurs a 24-bit bitmap in place: exactly within 21 pixels of each border; the rows and columns
// between copy row 15 and column 15, which suits masks that are uniform inside. Raises
// rtl::Exception "Blur only works for 24-bit bitmaps" for any other pixel format; a radius of 0
// or less leaves the bitmap unchanged.
void GaussBlurBitmap(ui::TBitmap& bitmap, double radius);
// Makes the bitmap 24-bit, width x height and black, with a white rounded rectangle (filled when
// lineWidth < 1, else an outline of that width) from lineWidth / 2 + 2 to the far sides less the
// same, blurred by blurRadius when it is above 0.
void MakeBlurredRoundRectMask(ui::TBitmap& bitmap, int width, int height, int lineWidth, int cornerSize,
                              double blurRadius);
// x held to lower ... upper.
int ClampIndex(int lower, int upper, int x);
// Trunc(x) for lower <= x < upper, upper from upper on, lower below lower.
int ClampChannel(int lower, int upper, double x);

// Gives the window the mask's size (it stays where it is) and its pixels, with per-pixel alpha
// and the mask's Opacity as the constant alpha; nothing for a mask of height 0.
void UpdateFocusFrameWindow(TGridFocusWindow* window, TGridAlphaMask& mask);

// The grid's FocusHelper: whether the active cell gets the floating focus frame.
class TFocusHelper : public ui::TPersistent {
public:
    // The owner is not kept.
    explicit TFocusHelper(ui::TComponent* owner = nullptr);
    // Copies Enabled from another focus helper; any other source is ignored.
    void Assign(const ui::TPersistent* source) override;
    bool Enabled = false;
};

}  // namespace grid
