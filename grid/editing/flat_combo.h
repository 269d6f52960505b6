#pragma once
// The unit DevEzizu: a combo box that paints its own frame and drop button when a flat or
// coloured look is asked for, follows the focus with colour and frame changes, and can carry a
// caption label placed around it. TZvgCustomCombo holds the behaviour, TDevEzizuBox publishes it.
#include "platform/ui/combo_box.h"

namespace ui {
class TLabel;
}

namespace grid::DevEzizu {

// Where the caption label sits (this unit's own thirteen positions).
enum TLabelPosition {
    lpLeftTop,
    lpLeftCenter,
    lpLeftBottom,
    lpTopLeft,
    lpBottomLeft,
    lpLeftTopLeft,
    lpLeftCenterLeft,
    lpLeftBottomLeft,
    lpTopCenter,
    lpBottomCenter,
    lpRightTop,
    lpRightCenter,
    lpRighBottom,
};

// The frame colour of a disabled themed combo without DisabledBorder ($B99D7F as a TColor).
inline constexpr ui::TColor DisabledThemedBorderColor = 0xB99D7F;

class TZvgCustomCombo : public ui::TCustomComboBox {
public:
    explicit TZvgCustomCombo(ui::TComponent* owner);
    ~TZvgCustomCombo() override;

    // The drop button's area; only 14 to 32 are taken.
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int v);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    bool Etched() const { return FEtched; }
    void SetEtched(bool v);
    bool Ctl3D() const { return FCtl3D; }
    bool AutoFocus = false;
    bool DisabledBorder() const { return FDisabledBorder; }
    void SetDisabledBorder(bool v);
    bool FocusBorder = false;
    ui::TColor FocusColor = ui::clNone;
    ui::TColor FocusBorderColor = ui::clNone;
    ui::TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(ui::TColor v);
    ui::TColor FlatLineColor = ui::clNone;
    bool FlatParentColor = true;
    bool FocusLabel = false;
    ui::TColor ButtonColor = ui::clNone, ButtonColorHot = ui::clNone, ButtonColorDown = ui::clNone;
    ui::TColor ButtonTextColor = ui::clNone, ButtonTextColorHot = ui::clNone,
               ButtonTextColorDown = ui::clNone;
    ui::TColor ButtonBorderColor = ui::clNone;
    int DropWidth() const { return FDropWidth; }
    void SetDropWidth(int v);

    // The caption label (created by the first caption set).
    ui::TLabel* Label() const { return FLabel; }
    QString LabelCaption() const;
    void SetLabelCaption(const QString& v);
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TLabelPosition v);
    int LabelMargin() const { return FLabelMargin; }
    void SetLabelMargin(int v);
    ui::TFont& LabelFont() { return FLabelFont; }
    void LabelFontChanged();
    bool LabelTransparent() const { return FLabelTransparent; }
    void SetLabelTransparent(bool v);
    bool LabelAlwaysEnabled() const { return FLabelAlwaysEnabled; }
    void SetLabelAlwaysEnabled(bool v);

    // The platform facts the owner gives (the grid sets them when it creates its combo editor).
    bool IsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool v) { FIsWinXP = v; }
    bool IsVista() const { return FIsVista; }
    void SetIsVista(bool v) { FIsVista = v; }
    // Taken at creation: the common-controls library is version 6 or later.
    bool IsThemed() const { return FIsThemed; }

    // State the painting follows.
    bool MouseInControl() const { return FMouseInControl; }
    bool ButtonHover() const { return FButtonHover; }
    bool HasFocus() const { return FHasFocus; }
    ui::TColor NormalColor() const { return FNormalColor; }

    // The colour outside the focus := the current colour.
    void Init();
    // Selects the item equal to the text; nothing when there is none.
    void SelectItem(const QString& item);
    // The custom look paints the control (see WM_PAINT).
    bool CustomLook() const;
    // Visual styles are in use: themed at creation and themed drawing on.
    bool UseVisualStyles() const;

    void SetParent(ui::TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Loaded() override;

    ui::TNotifyEvent OnDropUp;

    // The non-client frame and button face (on the window's canvas).
    void DrawBorder();

protected:
    void WndProc(ui::TMessage& m) override;
    void Paint() override;
    void WMNCPaint(ui::TMessage& m) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void Resize() override;
    void CMEnter(ui::TMessage& m) override;
    void CMExit(ui::TMessage& m) override;
    void CMMouseEnter(ui::TMessage& m) override;
    void CMMouseLeave(ui::TMessage& m) override;
    void CMEnabledChanged(ui::TMessage& m) override;
    void CMVisibleChanged(ui::TMessage& m) override;
    void CMColorChanged(ui::TMessage& m) override;
    void CMFontChanged(ui::TMessage& m) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void DrawButton(ui::TCanvas& c);
    void DrawBorders(ui::TCanvas& c);
    void DrawButtonFace(ui::TCanvas& c);
    bool IsActive() const;
    bool ShowFocusBorder() const;
    void UpdateLabel();
    void CreateLabel();
    void LayoutEdit();
    void SyncEditColor();
    bool AnyMouseButtonDown() const;

    int FButtonWidth = 0;
    bool FFlat = false, FEtched = false, FCtl3D = true;
    bool FDisabledBorder = true;
    ui::TColor FBorderColor = ui::clNone;
    int FDropWidth = 0;
    ui::TLabel* FLabel = nullptr;
    TLabelPosition FLabelPosition = lpLeftTop;
    int FLabelMargin = 4;
    ui::TFont FLabelFont;
    bool FLabelTransparent = false, FLabelAlwaysEnabled = false;
    ui::TColor FOldColor = ui::clWindow, FLoadedColor = ui::clWindow, FNormalColor = ui::clNone;
    bool FOldParentColor = false;
    bool FMouseInControl = false, FButtonHover = false, FHasFocus = false;
    bool FIsThemed = false, FIsWinXP = false, FIsVista = false;
};

class TDevEzizuBox : public TZvgCustomCombo {
public:
    using TZvgCustomCombo::TZvgCustomCombo;
};

}  // namespace grid::DevEzizu
