#pragma once
// Labels, panels and images: the small painted controls of forms and pop-ups.
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace ui {

enum TTextLayout { tlTop, tlCenter, tlBottom };

// True when `key` is the mnemonic of `caption` ("&x" marks x; "&&" is a plain "&"), compared
// without case.
bool IsAccel(char16_t key, const QString& caption);

// A caption drawn on the parent's surface. With AutoSize the bounds follow the measured caption;
// its mnemonic focuses FocusControl.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool v);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* c);
    // The DrawText flags the caption is drawn (and measured) with.
    std::uint32_t DrawTextFlags() const;

protected:
    void Dispatch(TMessage& m) override;
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    // Fits the bounds to the caption (AutoSize), keeping the right edge of a right-aligned label.
    virtual void AdjustBounds();

private:
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FTransparent = false;
    TWinControl* FFocusControl = nullptr;
};

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

// A container with a bevelled frame and a centred caption; aligned children sit inside the
// bevels and the border width.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);
    TPanelBevel BevelInner = bvNone;
    TPanelBevel BevelOuter = bvRaised;
    int BevelWidth = 1;
    TAlignment Alignment = taCenter;
    void AdjustClientRect(TRect& rect) const override;

protected:
    void Paint() override;
    void Dispatch(TMessage& m) override;
};

// A picture on the parent's surface (a bitmap; Stretch, Center, Transparent).
// A picture of any graphic class (bitmap, icon, PNG image, the grid's pictures) drawn at the
// top-left corner, centred or stretched. A change of the picture's graphic repaints (and resizes
// with AutoSize); after drawing on a bitmap's canvas, call PictureChanged.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    TPicture& Picture() { return *FPicture; }
    // Repaints (and resizes with AutoSize).
    void PictureChanged();
    bool AutoSize = false;
    bool Stretch = false;
    bool Center = false;
    bool Transparent = false;  // a bitmap leaves out its transparent colour

protected:
    void Paint() override;

private:
    std::unique_ptr<TPicture> FPicture;
};

}  // namespace ui
