#pragma once
// The spin button: an up half and a down half, each a button that clicks on its release and
// repeats while held.
#include "platform/ui/controls.h"

namespace ui {

class TBitmap;

// A press on a half gives the focus to FocusControl (else to the spin button) and holds the
// half down. Releasing it with the pointer on it clicks once (OnUpClick / OnDownClick); while it
// is held, it also clicks every RepeatInterval ms from RepeatDelay ms after the press, but only
// while the pointer stays on it. Up and Down keys click too.
class TSpinButton : public TCustomControl {
public:
    explicit TSpinButton(TComponent* owner);
    ~TSpinButton() override;
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* c);
    // Glyphs drawn centred on the halves instead of the arrows (the bottom-left pixel's colour is
    // transparent); nullptr draws the arrows.
    void SetUpGlyph(const TBitmap* glyph);
    void SetDownGlyph(const TBitmap* glyph);
    TRect UpRect() const;
    TRect DownRect() const;
    // The half held down: 1 up, -1 down, 0 none.
    int Pressed() const { return FPressed; }

    TNotifyEvent OnUpClick, OnDownClick;
    static constexpr unsigned RepeatDelay = 400, RepeatInterval = 100;
    static constexpr std::uintptr_t RepeatTimerId = 0x5B02;

protected:
    void WndProc(TMessage& m) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void UpClick();
    virtual void DownClick();

private:
    void ClickHalf(int half);
    void Stop();
    TWinControl* FFocusControl = nullptr;
    const TBitmap* FUpGlyph = nullptr;
    const TBitmap* FDownGlyph = nullptr;
    int FPressed = 0;
    bool FOver = false;
    bool FReleasing = false;
};

}  // namespace ui
