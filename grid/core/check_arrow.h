#pragma once
// Two small controls of the grid library: TZvCheckBox, a painted check box with caption,
// transparency and a read-only state (the search footer's match-case box), and TArrowWindow, the
// small window in the shape of an arrow shown at the drop position while columns or rows are
// dragged.
#include <QRegion>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/ui/buttons.h"
#include "platform/ui/label.h"

namespace grid {

using ui::TCheckBoxState;
using ui::TTextLayout;

// Themed drawing of the standard controls: a system of 5.1 or later, themes on, common controls 6.
bool ThemedControlsActive();

class TZvCheckBox : public ui::TCustomControl {
public:
    explicit TZvCheckBox(ui::TComponent* owner);
    ~TZvCheckBox() override;

    TCheckBoxState State() const { return FState; }
    // Repaints only the strip of the box's side.
    void SetState(TCheckBoxState value);
    bool Checked() const { return FState == ui::cbChecked; }
    void SetChecked(bool value);
    // Inverts Checked unless ReadOnly.
    void Toggle();
    bool ReadOnly = false;
    bool ReturnIsTab = false;
    bool Ellipsis = false;
    ui::TTextLayout ButtonVertAlign() const { return FBtnVAlign; }
    void SetButtonVertAlign(ui::TTextLayout value);
    // taRightJustify puts the box at the right.
    ui::TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(ui::TAlignment value);
    // The parent's look shows through; with caching it is taken once and kept until the box
    // moves or is resized.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool TransparentChaching() const { return FTransparentCaching; }
    void SetTransparentChaching(bool value);
    void SetBounds(int left, int top, int width, int height) override;

    // The box as painted (client coordinates).
    ui::TRect BoxRect() const;
    bool Pressed() const { return FDown; }
    bool Hot() const { return FHot; }

protected:
    void Paint() override;
    void WndProc(ui::TMessage& m) override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyUp(std::uint16_t& key, ui::TShiftState shift) override;

private:
    void InvalidateBox(bool erase);
    void PaintParentBackground(ui::TCanvas& c);

    bool FDown = false;
    TCheckBoxState FState = ui::cbUnchecked;
    ui::TTextLayout FBtnVAlign = ui::tlTop;
    ui::TAlignment FAlignment = ui::taLeftJustify;
    bool FHot = false;
    bool FMouseDown = false;
    std::unique_ptr<ui::TBitmap> FBkgBmp;
    bool FBkgCache = false;
    bool FTransparentCaching = false;
    bool FTransparent = false;
};

enum TArrowDirection : std::uint8_t { arrUp, arrDown, arrLeft, arrRight };

// A borderless lime window clipped to a seven-point arrow outline (winding fill). The arrLeft
// outline points right and the arrRight outline points left: each points at the drop position.
class TArrowWindow : public ui::TPanel {
public:
    // Made hidden, a child of owner (when owner is a windowed control).
    TArrowWindow(ui::TComponent* owner, TArrowDirection direction);
    TArrowDirection Dir() const { return FDir; }
    const std::array<ui::TPoint, 7>& Arrow() const { return FArrow; }
    // The window's shape: the outline's polygon, winding fill.
    const QRegion& WindowRegion() const { return FRegion; }

protected:
    void CreateWnd() override;
    void Paint() override;

private:
    TArrowDirection FDir;
    std::array<ui::TPoint, 7> FArrow{};
    QRegion FRegion;
};

}  // namespace grid
