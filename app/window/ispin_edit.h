#pragma once
// The integer spin edit: an edit for whole numbers with a small spin button at its
// right edge; the main window uses two (the number of the file to remove and the paddock whose
// soil profiles are exported). The value lives in the text.
#include "platform/ui/edit.h"

#include <cstdint>

namespace ui {
class TSpinButton;
}

namespace app {

// On the kernel's edit engine: EM_SETRECTNP narrows a single-line edit's text area too, and the
// button is a window of its own, so the framework's multi-line and clip-children window styles
// (CreateParams) have nothing left to do. The kernel's SetEnabled is not virtual: enabling
// reaches the spin edit as CM_ENABLEDCHANGED, which repaints the button.
class TISpinEdit : public ui::TCustomEdit {
public:
    // Width 65; a 15 x 17 spin button, visible, a child of the edit with the edit as its focus
    // control, its clicks stepping up and down; text "0", Increment 1, EditorEnabled on. The name
    // is not copied into the text.
    explicit TISpinEdit(ui::TComponent* owner);
    ~TISpinEdit() override;

    // The text as a 32-bit integer; MinValue when it is not one (empty, not a number, or beyond
    // the 32-bit range). Setting it writes the clamped value in decimal.
    int Value() const;
    void SetValue(int v);
    // Whether the text is a 32-bit integer (Value then reads it, not the minimum).
    bool HoldsNumber() const;
    // The number as the user left it: the text, or, when leaving the box wrote the value back
    // clamped and nothing changed it since, the text before that. False when that is not a 32-bit
    // integer.
    bool TypedValue(int& v) const;
    // With MinValue and MaxValue both 0 the value as it is; otherwise below MinValue gives
    // MinValue, else above MaxValue gives MaxValue.
    int CheckValue(int v) const;

    // Plain settings: changing a limit does not re-clamp the value shown. A number typed and
    // clamped against the old limits is forgotten: under new ones the box's own number counts,
    // the one the user sees.
    int MinValue() const { return FMinValue; }
    void SetMinValue(int v) {
        if (v != FMinValue) FBeforeClamp.clear();
        FMinValue = v;
    }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int v) {
        if (v != FMaxValue) FBeforeClamp.clear();
        FMaxValue = v;
    }
    int Increment() const { return FIncrement; }
    void SetIncrement(int v) { FIncrement = v; }
    // Off: typing and editing by the clipboard are refused (the arrows and the button still step).
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool v) { FEditorEnabled = v; }
    // The 3-D border (two pixels; the default) or a flat one-pixel border; each places the button
    // its own way.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool v);

    ui::TSpinButton* Button() const { return FButton; }

    // After each step (not after a refused one).
    ui::TNotifyEvent OnUpClick, OnDownClick;

    // The character filter: digits, "+", "-" and the control characters below 32 but carriage
    // return; with EditorEnabled off only those control characters, and not Backspace.
    virtual bool AcceptsChar(char16_t key) const;
    // Whether a paste of the text is taken: only when it is no more than what could be typed, so
    // a pasted word or line never becomes a number the box cannot hold.
    bool AcceptsPaste(const QString& text) const;
    // Value ± Increment (clamped; saturated at the 32-bit limits), then OnUpClick / OnDownClick;
    // a read-only edit only beeps.
    virtual void StepUp();
    virtual void StepDown();

    // Text height of the font + min(it, the system font's) / 4 + 4 borders + 2.
    int MinHeight() const;
    // Pixels between the left border and the number.
    static constexpr int kTextMargin = 3;

protected:
    void WndProc(ui::TMessage& m) override;
    void WMSize(ui::TMessage& m) override;
    void CMEnter(ui::TMessage& m) override;
    void CMExit(ui::TMessage& m) override;
    void CMEnabledChanged(ui::TMessage& m) override;
    void Change() override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void CreateWnd() override;

private:
    void Step(std::int64_t delta, const ui::TNotifyEvent& after);
    void SetEditRect();
    void PlaceButton();
    ui::TSpinButton* FButton = nullptr;
    int FMinValue = 0, FMaxValue = 0;
    int FIncrement = 1;
    bool FEditorEnabled = true;
    bool FCtl3D = true;
    // What the user left in the box when leaving it clamped the value (empty: not clamped, or
    // changed since).
    QString FBeforeClamp;
};

}  // namespace app
