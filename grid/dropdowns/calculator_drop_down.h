#pragma once
// The calculator keypad (a panel of glossy push buttons reporting clicks by index) and the
// calculator drop-down, a numeric edit whose text is the calculator's display and whose pop-up is
// the keypad.
#include "grid/dropdowns/drop_down.h"
#include "platform/ui/graphic.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {
class TCustomImageList;
class TCustomEdit;
}  // namespace ui

namespace grid {

enum TButtonPanelType { plCalculator, plCustom };

using TCalculatorButtonClickEvent = std::function<void(ui::TControl* sender, int index)>;

class TButtonItem {
public:
    TButtonItem();
    QString Caption;
    int ImageIndex = -1;
    bool Enabled = true;
    ui::TPicture& Image() { return *FImage; }
    const ui::TPicture& Image() const { return *FImage; }
    void SetImage(const ui::TPicture& v) { FImage->Assign(&v); }
    int Tag = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    QString Name;
    ui::TColor CaptionColor = ui::clWhite;  // stored and copied, not used for painting
    bool Special = false;                   // caption in SpecialTextColor
    int Index = 0;
    ui::TRect Rect() const { return {Left, Top, Left + Width, Top + Height}; }
    // Copies Caption, CaptionColor, Tag, ImageIndex, Image, Enabled and Name (not Special, not the
    // rectangle).
    void Assign(const TButtonItem& source);

private:
    std::unique_ptr<ui::TPicture> FImage;
};

class TButtonItems {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TButtonItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    TButtonItem& Add() { return Insert(Count()); }
    TButtonItem& Insert(int index);
    void Delete(int index);
    void Clear();
    void Assign(const TButtonItems& source);
    // The panel hooks it to repaint itself; the collection's own operations do not fire it.
    ui::TNotifyEvent OnChange;

private:
    void Renumber();
    std::vector<std::unique_ptr<TButtonItem>> FItems;
};

class TButtonAppearance {
public:
    TButtonAppearance();
    TChangeEvent OnChange;

#define CALC_APPEARANCE_COLOR(Name, Default) \
    ui::TColor Name() const {                \
        return F##Name;                      \
    }                                        \
    void Set##Name(ui::TColor v) {           \
        Store(F##Name, v);                   \
    }                                        \
                                             \
private:                                     \
    ui::TColor F##Name = Default;            \
                                             \
public:
    CALC_APPEARANCE_COLOR(Color, 0x9A915F)
    CALC_APPEARANCE_COLOR(ColorTo, 0xB0A170)
    CALC_APPEARANCE_COLOR(ColorHot, 0x9F6F1C)
    CALC_APPEARANCE_COLOR(ColorHotTo, 0xD5C244)
    CALC_APPEARANCE_COLOR(ColorDown, 0x4B2F08)
    CALC_APPEARANCE_COLOR(ColorDownTo, 0xADB514)
    CALC_APPEARANCE_COLOR(BorderColor, 0)
    CALC_APPEARANCE_COLOR(BorderColorHot, 0)
    CALC_APPEARANCE_COLOR(BorderColorDown, 0)
    CALC_APPEARANCE_COLOR(TextColor, 0)
    CALC_APPEARANCE_COLOR(SpecialTextColor, 0x000080)
#undef CALC_APPEARANCE_COLOR
    // Plain fields: no change notification.
    ui::TColor GlowColorHot = 0xD5C244, GlowColorDown = 0xD5C244;
    ui::TColor ShineColor = 0xFFFFFF;
    ui::TFont Font;
    void Assign(const TButtonAppearance& source);

private:
    void Store(ui::TColor& field, ui::TColor v) {
        if (field == v) return;
        field = v;
        if (OnChange) OnChange();
    }
};

// The glossy push button: a flat upper half under a translucent shine, a gradient lower half,
// light edges, an outline and, unless glowColor is clNone, a halo reaching 8 pixels out.
void DrawGlossyButton(ui::TCanvas& canvas, const ui::TRect& r, ui::TColor borderColor, ui::TColor edgeColor,
                      ui::TColor color, ui::TColor colorTo, ui::TColor glowColor, ui::TColor shineColor);

class TCustomButtonPanel : public ui::TCustomControl {
public:
    explicit TCustomButtonPanel(ui::TComponent* owner);
    ~TCustomButtonPanel() override;

    TButtonItems& Buttons() { return *FButtons; }
    void SetButtons(const TButtonItems& v) { FButtons->Assign(v); }
    TButtonAppearance& ButtonAppearance() { return *FButtonAppearance; }
    void SetButtonAppearance(const TButtonAppearance& v) { FButtonAppearance->Assign(v); }
    TItemLayout ButtonLayout = ilCaptionRight;
    TSelectionColorStyle ItemColorStyle = scCustom;
    ui::TImageList* Images() const { return FImages; }
    void SetImages(ui::TImageList* v);
    ui::TWinControl* Edit() const { return FEdit; }
    void SetEdit(ui::TWinControl* v);
    TButtonPanelType ButtonPanelType() const { return FButtonPanelType; }
    void SetButtonPanelType(TButtonPanelType v);
    TCalculatorButtonClickEvent OnButtonClick;
    // The owning drop-down: no frame and no self-repaint on appearance changes.
    void SetDuvAdevAvoz(TZvCustomDropDown* v) { FDuvAdevAvoz = v; }
    int HotButton() const { return FButtonHot; }
    int DownButton() const { return FButtonDown; }

    // (-1, -1, -1, -1) for an index outside the collection.
    ui::TRect GetButtonRect(int index) const;
    // The first button in collection order containing the point; -1 when none.
    int ButtonAtPos(int x, int y) const;

    // The added virtual operations, in their order.
    virtual void DrawButton(int index, ui::TCanvas* canvas);
    virtual void GetButtonsRect(ui::TRect& r);
    virtual void GetMaxButtonSize(int& width, int& height);
    virtual void ClearButtons();
    virtual void RebuildButtons();
    virtual void CreateButtons();
    // Lays out the 28 calculator keys; any other collection (or plCustom) is left alone.
    virtual void LayoutButtons();
    virtual void InvalidateButton(int index);
    virtual void ButtonClick(int index);

    void Loaded() override;

protected:
    void Paint() override;
    void Resize() override;
    void Dispatch(ui::TMessage& m) override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void SetHotButton(int index);
    void SetDownButton(int index);
    void SetStateButton(int& field, int index);
    bool IsCalculatorSet() const;
    void Repaint();
    std::unique_ptr<TButtonItems> FButtons;
    std::unique_ptr<TButtonAppearance> FButtonAppearance;
    int FButtonHot = -1, FButtonDown = -1;
    int FOffSetX = 8, FOffSetY = 8;
    int FButtonOffSetX = 4, FButtonOffSetY = 4;
    int FCaptionGap = 0;
    ui::TImageList* FImages = nullptr;
    ui::TWinControl* FEdit = nullptr;
    TButtonPanelType FButtonPanelType = plCalculator;
    TZvCustomDropDown* FDuvAdevAvoz = nullptr;
};

// The calculator drop-down. The accumulator and the memory are long double; an overflow of an
// operator is read from the floating-point status flags and resets the accumulator to 0.
class TZedAvivezezidEzidurir : public TZvCustomDropDown {
public:
    explicit TZedAvivezezidEzidurir(ui::TComponent* owner);
    ~TZedAvivezezidEzidurir() override;
    void AfterConstruction() override;

    TButtonAppearance& CalcButtonAppearance() { return *FCalcButtonAppearance; }
    void SetCalcButtonAppearance(const TButtonAppearance& v) { FCalcButtonAppearance->Assign(v); }
    bool ShowThousandSeparator() const { return FShowThousandSeparator; }
    void SetShowThousandSeparator(bool v);
    // The parsed display (0 when it is not a number); reading an empty display shows "0" first.
    long double Value();
    void SetValue(long double v);
    void CalcResult() { Evaluate(); }
    // Drops the pending operator and the accumulator (the memory stays): a calculation begins
    // afresh from the display.
    void ForgetCalculation() {
        FPrevop = -1;
        FPrevval = 0;
        FDecim = 0;
    }
    TCustomButtonPanel* ButtonPanel() const { return FZvButtonPanel; }
    long double Memory() const { return FMVal; }
    // Runs the click of the keypad button at index (what a click on it does).
    void KeypadButtonClick(ui::TControl* sender, int index);

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void DoHideDropDown(bool canceled) override;
    void DropDownFormHide() override;
    void DropDownFormKeyPress(char16_t& key) override;
    void DropDownFormKeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void SetComponentStyle(TRUVIduze style) override;
    // Called first by every keypad button and every key handled on the pop-up.
    virtual void BeforeCalcAction();

protected:
    void WMChar(ui::TMessage& m) override;
    void WMKeyDown(ui::TMessage& m) override;
    void CMEnter(ui::TMessage& m) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    // The display without thousands separators as a number; nothing when it is not one.
    std::optional<long double> ParsedDisplay() const;
    long double ParsedOrZero() const { return ParsedDisplay().value_or(0.0L); }
    void ShowNumber(long double v);
    void ApplyPendingOperator();
    void OperatorStep(int op);
    void Evaluate();
    void DoPercent();
    void ClearAll();
    bool KeypadShowing() const;
    void CalcKeyPress(char16_t& key);
    TCustomButtonPanel* FZvButtonPanel = nullptr;
    int FDecim = 0;
    bool FNewval = false;
    long double FPrevval = 0;
    int FPrevop = -1;
    bool FCalcClosed = true;
    std::unique_ptr<TButtonAppearance> FCalcButtonAppearance;
    long double FMVal = 0;
    bool FShowThousandSeparator = false;
};

}  // namespace grid
