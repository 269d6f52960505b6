#pragma once
// The unit DIVEvoz: the edit with a push button at its right edge (TDivEvozBtn), its variant that
// shows a unit of measure beside the value and offers the units in a pop-up menu
// (TZvgUnitEditBtn), the button part (TDivEvozButton) with its painted speed button
// (TZvSpeedButton), and the speed button that draws an image of an image list or a picture over
// its face (TZvgSpeedButton, the grid's hover buttons).
#include "platform/ui/mask_edit.h"
#include "platform/ui/speedbutton.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace ui {
class TImageList;
class TPicture;
}  // namespace ui

namespace grid::DIVEvoz {

class TDivEvozButton;

// The button face: coloured (the owner's ButtonColor set), themed push button, flat edge or
// classic push button, then the glyph and the caption centred. Colours come from its owner.
class TZvSpeedButton : public ui::TSpeedButton {
public:
    explicit TZvSpeedButton(ui::TComponent* owner);
    bool IsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool v);
    bool Hot() const { return FHot; }

protected:
    void Paint() override;
    void Dispatch(ui::TMessage& m) override;

private:
    TDivEvozButton* OwnerButton() const;
    bool FIsWinXP = false;
    bool FHot = false;
};

// The button part: the speed button always fills it. A left release over the speed button fires
// OnClick, then gives the focus to FocusControl (else to the button part when it is a tab stop).
class TDivEvozButton : public ui::TWinControl {
public:
    explicit TDivEvozButton(ui::TComponent* owner);
    ~TDivEvozButton() override;

    TZvSpeedButton* Button() const { return FButton; }
    ui::TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(ui::TWinControl* c);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    ui::TBitmap& Glyph();
    void SetGlyph(const ui::TBitmap* glyph);
    int NumGlyphs() const;
    void SetNumGlyphs(int v);
    QString ButtonCaption() const;
    void SetButtonCaption(const QString& v);

    // Colours of the coloured look (clNone: not set).
    ui::TColor ButtonColor = ui::clNone, ButtonColorHot = ui::clNone, ButtonColorDown = ui::clNone;
    ui::TColor ButtonTextColor = ui::clNone, ButtonTextColorHot = ui::clNone,
               ButtonTextColorDown = ui::clNone;
    ui::TColor ButtonBorderColor = ui::clNone;

    ui::TNotifyEvent OnClick;

    void SetBounds(int left, int top, int width, int height) override;
    void Loaded() override;

protected:
    void WMSize(ui::TMessage& m) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void FitButton();
    void BtnMouseUp(ui::TMouseButton button, int x, int y);
    TZvSpeedButton* FButton = nullptr;
    ui::TWinControl* FFocusControl = nullptr;
    bool FFlat = false;
};

// The edit with a push button. The button (and F4 without Ctrl or Alt) calls ButtonClick, which
// fires OnClickBtn. With EditorEnabled off no character, paste or cut reaches the text.
class TDivEvozBtn : public ui::TCustomMaskEdit {
public:
    explicit TDivEvozBtn(ui::TComponent* owner);
    ~TDivEvozBtn() override;

    TDivEvozButton* Button() const { return FButton; }
    bool EditorEnabled = true;
    bool RightAlign() const { return FRightAlign; }
    void SetRightAlign(bool v);
    int ButtonWidth() const;
    void SetButtonWidth(int v);
    bool IsWinXP() const;
    void SetIsWinXP(bool v);
    ui::TBitmap& Glyph();
    void SetGlyph(const ui::TBitmap* glyph);
    QString ButtonCaption() const;
    void SetButtonCaption(const QString& v);
    // The frame: a border (3-D with Ctl3D, else a one-pixel line) or none.
    bool HasBorder() const { return FHasBorder; }
    void SetHasBorder(bool v);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool v);
    // The smallest height the font allows.
    int GetMinHeight() const;

    ui::TNotifyEvent OnClickBtn;

    virtual void ButtonClick();

protected:
    void WndProc(ui::TMessage& m) override;
    void WMSize(ui::TMessage& m) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void CMEnter(ui::TMessage& m) override;
    void CreateWnd() override;
    void SetEditRect();
    void PlaceButton();

    int FUnitSize = 0;  // room kept free for a unit text beside the button

private:
    void UpdateBorder();
    TDivEvozButton* FButton = nullptr;
    bool FRightAlign = false;
    bool FHasBorder = true, FCtl3D = true;
};

using TUnitChangeEvent = std::function<void(ui::TControl* sender, const QString& newUnit)>;

// The unit edit: the value's text in the edit and its unit drawn beside the button; the button
// offers Units in a pop-up menu (through the kernel's menu chooser).
class TZvgUnitEditBtn : public TDivEvozBtn {
public:
    explicit TZvgUnitEditBtn(ui::TComponent* owner);

    QString UnitID() const { return FUnitID; }
    void SetUnitID(const QString& v);
    const QStringList& Units() const { return FUnits; }
    void SetUnits(const QStringList* units);
    int UnitSpace() const { return FUnitSize; }
    void SetUnitSpace(int v);
    // The text followed by the unit; setting it takes the first unit of Units that ends the value.
    QString TextAndUnit() const;
    void SetTextAndUnit(const QString& v);
    // Where the unit text is drawn (client coordinates).
    ui::TRect UnitRect() const;

    TUnitChangeEvent OnUnitChanged;

    void ButtonClick() override;

protected:
    void WndProc(ui::TMessage& m) override;
    void Paint() override;

private:
    QString FUnitID;
    QStringList FUnits;
};

// A speed button that draws image ImageIndex of Images, then Picture, centred over its face.
class TZvgSpeedButton : public ui::TSpeedButton {
public:
    explicit TZvgSpeedButton(ui::TComponent* owner);
    ~TZvgSpeedButton() override;
    ui::TPicture& Picture() { return *FPicture; }
    void SetPicture(const ui::TPicture& v);
    const ui::TImageList* Images() const { return FImages; }
    void SetImages(const ui::TImageList* v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);

protected:
    void Paint() override;

private:
    std::unique_ptr<ui::TPicture> FPicture;
    const ui::TImageList* FImages = nullptr;
    int FImageIndex = -1;
};

}  // namespace grid::DIVEvoz
