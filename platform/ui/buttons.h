#pragma once
// The push button and the check box: windowed controls that draw themselves through the theme
// painter when themed drawing is on, with the classic frame controls otherwise.
#include "platform/ui/control_messages.h"

namespace ui {

// A push button. It clicks on a left release inside after a press on it, on the release of Space,
// on Enter when it has the focus, or when it is the Default button and no other push button has
// the focus, on Esc when it is the Cancel button,
// and on its mnemonic. Each click sends BN_CLICKED to the parent, which reflects it back to Click
// (OnClick).
class TButton : public TCustomControl {
public:
    explicit TButton(TComponent* owner);
    bool Default() const { return FDefault; }
    void SetDefault(bool v);
    bool Cancel = false;
    // Pressed look: held with the pointer inside, or Space held.
    bool Down() const { return FDown; }
    // Enter is this button's: it has the focus, or it is the default and no push button has it.
    bool Active() const;

protected:
    void WndProc(TMessage& m) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyUp(std::uint16_t& key, TShiftState shift) override;
    void CMDialogKey(TMessage& m) override;
    void CMDialogChar(TMessage& m) override;
    // Sends BN_CLICKED (the parent's reflection runs Click).
    void Press();
    void SetDown(bool v);
    bool FDown = false;

private:
    bool FDefault = false;
    bool FMousePressed = false;
    bool FSpacePressed = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box: a click (release inside, Space release, the mnemonic) moves unchecked → checked →
// grayed (only with AllowGrayed) → unchecked and fires OnClick. Setting State from the program
// fires OnClick too when it changes, as the user's toggle does.
class TCheckBox : public TButton {
public:
    explicit TCheckBox(TComponent* owner);
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState v);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    bool AllowGrayed = false;
    // The box's size and rectangle (left, vertically centred).
    static constexpr int BoxSize = 13;
    TRect BoxRect() const;

protected:
    void WndProc(TMessage& m) override;
    void Paint() override;
    void CMDialogKey(TMessage& m) override;
    virtual void Toggle();

private:
    TCheckBoxState FState = cbUnchecked;
};

// Draws a check box's box in a state (themed when the painter is on, classic otherwise); the
// check list box draws its boxes with it too.
void DrawCheckBox(TWinControl* window, TCanvas& canvas, const TRect& box, TCheckBoxState state, bool enabled,
                  bool pressed);

}  // namespace ui
