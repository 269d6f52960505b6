// The translucent focus frame around the active cell: showing it, keeping it on the current cell
// as windows move and the grid scrolls, and hiding it.
#include "grid/core/string_grid.h"
#include "grid/support/layered_calls.h"

namespace grid {

namespace {

// The frame: a ring of this width outside the cell's top and left edges, one pixel wider at
// the right and bottom (the window is the cell grown by 9 each way).
constexpr int kFrameInset = 4;
constexpr int kFrameGrowth = 9;
constexpr ui::TColor kFrameColor = 0xFDD397;
constexpr std::uint8_t kFrameOpacity = 230;
constexpr int kMaskLineWidth = 4;
constexpr int kMaskCorner = 5;
constexpr double kMaskBlur = 3;

}  // namespace

void UpdateFocusFrameWindow(TGridFocusWindow* window, TGridAlphaMask& mask) {
    if (!window || mask.Height() == 0) return;
    window->SetBounds(window->Left(), window->Top(), mask.Width(), mask.Height());
    const ui::TPoint position = window->ClientToScreen({0, 0});
    const ui::TSize size{mask.Width(), mask.Height()};
    const ui::TPoint origin{0, 0};
    ui::BLENDFUNCTION blend;
    blend.BlendOp = ui::AC_SRC_OVER;
    blend.SourceConstantAlpha = mask.Opacity;
    blend.AlphaFormat = ui::AC_SRC_ALPHA;
    CallUpdateLayeredWindow(window, nullptr, &position, &size, &mask.Canvas(), &origin, 0, &blend,
                            ui::ULW_ALPHA);
}

bool ZOzeVuzuroVize::CurrentCellInView() {
    return Col() >= LeftCol() && Col() <= LeftCol() + VisibleColCount() - 1 && Row() >= TopRow() &&
           Row() <= TopRow() + VisibleRowCount() - 1;
}

void ZOzeVuzuroVize::ShowFocusFrame(const ui::TRect& rect) {
    if (!FFocusWindow) return;
    // The window hook follows one grid's frame; another grid's frame would stay behind.
    if (ZOzeVuzuroVize* other = FocusFrameGrid(); other && other != this) other->HideFocusFrame();
    const int width = rect.Width() + kFrameGrowth, height = rect.Height() + kFrameGrowth;
    // The frame's own moves below report to the window hook too; the frame is placed here.
    FPlacingFocusFrame = true;
    FFocusWindow->Hide();
    FFocusWindow->SetBounds(FFocusWindow->Left(), FFocusWindow->Top(), width, height);

    ui::TBitmap shape;
    MakeBlurredRoundRectMask(shape, width, height, kMaskLineWidth, kMaskCorner, kMaskBlur);
    ui::TBitmap colour;
    colour.SetPixelFormat(ui::pf24bit);
    colour.SetSize(width, height);
    colour.Canvas().Brush.SetColor(kFrameColor);
    colour.Canvas().FillRect({0, 0, width, height});
    TGridAlphaMask mask;
    mask.MergeMask(shape, colour, 0xFFFF);
    mask.Opacity = kFrameOpacity;

    // Only the ring around the cell shows.
    const QRegion outer(0, 0, width, height);
    FFocusWindow->SetWindowRegion(
        outer.xored(QRegion(kFrameInset, kFrameInset, rect.Width(), rect.Height())));
    const ui::TPoint screen = ClientToScreen({rect.Left, rect.Top});
    FFocusWindow->SetBounds(screen.X - kFrameInset, screen.Y - kFrameInset, width, height);
    UpdateFocusFrameWindow(FFocusWindow, mask);
    FFocusWindow->Show();
    FPlacingFocusFrame = false;
    SetFocusFrameGrid(this);
}

void ZOzeVuzuroVize::PlaceFocusFrame() {
    if (FPlacingFocusFrame) return;
    if (!CurrentCellInView()) {
        HideFocusFrame();
        return;
    }
    if (!FFocusWindow) return;
    const ui::TRect r = CellRect(Col(), Row());
    const ui::TPoint screen = ClientToScreen({r.Left, r.Top});
    FPlacingFocusFrame = true;
    FFocusWindow->SetBounds(screen.X - kFrameInset, screen.Y - kFrameInset, r.Width() + kFrameGrowth,
                            r.Height() + kFrameGrowth);
    FPlacingFocusFrame = false;
}

void ZOzeVuzuroVize::HideFocusFrame() {
    // Another grid's frame is that grid's to hide.
    if (FocusFrameGrid() == this) SetFocusFrameGrid(nullptr);
    if (FFocusWindow && FFocusWindow->HandleAllocated()) FFocusWindow->Hide();
}

void ZOzeVuzuroVize::ShowEditFocusFrame() {
    // The framework asks the editing gate on every update: a frame already shown stays as it is
    // instead of being built again (which would flicker).
    if (FFocusHelper && FFocusHelper->Enabled && FocusFrameGrid() != this && CurrentCellInView())
        ShowFocusFrame(CellRect(Col(), Row()));
}

void ZOzeVuzuroVize::FollowScrollWithFocusFrame() {
    if (!FFocusHelper || !FFocusHelper->Enabled || !EditorMode()) return;
    if (CurrentCellInView())
        ShowFocusFrame(CellRect(Col(), Row()));
    else if (FocusFrameGrid() == this)
        HideFocusFrame();
}

}  // namespace grid
