#pragma once
// The drop-down edit base: a masked edit with a drop button at its right edge that opens a
// borderless pop-up form holding one content control, with an optional header and footer strip.
// Every drop-down editor of the grid derives from TZvCustomDropDown; later drop-downs extend this
// header with their own classes.
//
// Construction: the constructors set plain defaults only. The steps that call operations a
// descendant overrides (CreateDropDownForm, CreateDropDownButton, SetText, SetSelectionColorStyle,
// SetComponentStyle) run in AfterConstruction, on the finished object, so a descendant's override
// is the one that runs. Create every drop-down through CreateDropDown<T>(owner), which runs them;
// a descendant that adds construction steps of its own overrides AfterConstruction and calls the
// inherited one first.
#include "grid/core/grid_button.h"
#include "grid/support/office_style.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/popups.h"
#include "platform/ui/speedbutton.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ui {
class TLabel;
class TImageList;
class TTimer;
}  // namespace ui

namespace grid {

class TZvCustomDropDown;
class TZvButton;

enum TDropPosition { dpAuto, dpDown, dpUp };
enum TGradientDirection { gdHorizontal, gdVertical };
enum TSelectionColorStyle { scOffice2007, scWindowsVista, scWindows7, scCustom };
enum TButtonAlignment { baLeft, baRight };
// Where an item's caption sits beside its picture (selectors, calculator buttons).
enum TItemLayout { ilCaptionLeft, ilCaptionRight, ilCaptionTop, ilCaptionBottom };
enum TButtonStyle { bsButton, bsDropDown };
// The drop-downs' buttons and the grid's own are pushed or toggled alike.
using TZvButtonStyle = TZvGridButtonStyle;
enum TZvButtonState { absUp, absDisabled, absDown, absDropDown, absExclusive };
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
    lpTopRight,
    lpBottomRight,
};

// Where a caption label of lw × lh goes beside a control whose bounds are `e`: `textWidth` is the
// caption's measured width (left positions end that far before the control), `margin` the gap,
// `centreHeight` the control height used to centre the label vertically. The editor controls'
// own label positions list the same places in the same order, so they convert to this one.
ui::TPoint CaptionLabelOrigin(TLabelPosition position, const ui::TRect& e, int centreHeight, int lw, int lh,
                              int textWidth, int margin);

// Modal results of footer buttons.
using TModalResult = int;
enum : TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

using TDropDownEvent = std::function<void(ui::TControl* sender, bool& acceptdrop)>;
using TDropUpEvent = std::function<void(ui::TControl* sender, bool cancelled)>;
using TGetDropDownPosEvent = std::function<void(ui::TControl* sender, ui::TPoint& pos)>;
using TDropDownButtonItemClick = std::function<void(ui::TControl* sender, int buttonIndex)>;
using TDrawBackGroundEvent = std::function<void(ui::TControl* sender, ui::TCanvas& canvas, ui::TRect r)>;
using TGetTextEvent = std::function<void(ui::TControl* sender, QString& text)>;
using TChangeEvent = std::function<void()>;
// value: the part of the value the operation copies, cuts or (for a paste) the whole value as it
// would be after it; allow starts true, false refuses the operation.
using TClipboardEvent = std::function<void(ui::TControl* sender, const QString& value, bool& allow)>;

// The kinds of text the edit field takes, in declaration order.
enum TDropDownEditType {
    etString,
    etNumeric,
    etFloat,
    etUppercase,
    etMixedCase,
    etLowerCase,
    etPassword,
    etMoney,
    etRange,
    etHex,
    etAlphaNumeric,
    etValidChars,
};

// Kinds of DropDownNumericKind.
enum : int { dnkInteger = 0, dnkDecimal = 1, dnkOther = 2, dnkHex = 5 };
// Integer: only digits and "-". Decimal: only digits, ",", "-", "." and the thousands separator
// T, two successive T more than two positions apart. Hexadecimal: only "-", digits and A-F in
// either case, not all of them digits and "-". Other: anything else, the empty text, more than
// one "-" or more than one decimal separator D. Digits are "0".."9".
int DropDownNumericKind(const QString& text, const rtl::FormatSettings& fs);

// The widths of columns defined as `widths`, scaled to share `available` pixels in proportion
// (their sum taken one pixel larger); the rounding rest is carried from column to column, a
// column taking one pixel more whenever it passes 1, so the widths add up as the proportions do.
std::vector<int> ProportionalWidths(const std::vector<int>& widths, int available);

// ---- drawing routines ---------------------------------------------------------------------------

// Percent ≥ 100 gives c1, ≤ 0 gives c2, otherwise the per-channel mix p × c1 + (1 − p) × c2.
ui::TColor BlendColor(ui::TColor c1, ui::TColor c2, int percent);
// Darkens each non-zero channel by a negative percentage (a positive one leaves it); a zero
// channel becomes max(0, percent).
ui::TColor ShiftColor(ui::TColor color, int percentR, int percentG, int percentB);
void DrawFilledRect(ui::TCanvas* canvas, const ui::TRect& r, ui::TColor color, ui::TColor colorTo,
                    ui::TColor borderColor, int borderWidth, TGradientDirection direction);
void DrawImageAndText(ui::TCanvas* canvas, ui::TRect r, const QString& text, int imageIndex,
                      const ui::TImageList* images);
void DrawTransparentGlyph(ui::TCanvas& canvas, const ui::TBitmap& glyph, ui::TColor backColor,
                          const ui::TRect& r);
ui::TSize GetTextSize(ui::TCanvas& canvas, const QString& text);
QString TruncateText(ui::TCanvas& canvas, const QString& text, int maxWidth, bool withEllipsis);
ui::TSize DrawHTMLText(ui::TCanvas& canvas, const QString& text, const ui::TRect& r, ui::TImageList* images);
QString CaseFoldText(const QString& text, bool matchCase);

// ---- the list of a strip's buttons --------------------------------------------------------------

class TDbgList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    void Add(void* item) { FItems.push_back(item); }
    void Clear() { FItems.clear(); }
    void* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    // Bounds-checked access: an index outside 0 .. Count − 1 raises rtl::Exception.
    void* ItemsEx(int index) const;
    void SetItemsEx(int index, void* item);
    void AssignList(const TDbgList& list) { FItems = list.FItems; }

private:
    std::vector<void*> FItems;
};

// ---- appearances and their buttons --------------------------------------------------------------

class TZvButtonAppearance {
public:
    TZvButtonAppearance();
    TChangeEvent OnChange;
    ui::TFont Font;
    TGradientDirection Gradient = gdVertical;

#define ZV_APPEARANCE_COLOR(Name)    \
    ui::TColor Name() const {        \
        return F##Name;              \
    }                                \
    void Set##Name(ui::TColor v) {   \
        Store(F##Name, v);           \
    }                                \
                                     \
private:                             \
    ui::TColor F##Name = ui::clNone; \
                                     \
public:
    ZV_APPEARANCE_COLOR(BorderColor)
    ZV_APPEARANCE_COLOR(BorderColorHot)
    ZV_APPEARANCE_COLOR(BorderColorDown)
    ZV_APPEARANCE_COLOR(BorderColorDisabled)
    ZV_APPEARANCE_COLOR(BorderColorChecked)
    ZV_APPEARANCE_COLOR(Color)
    ZV_APPEARANCE_COLOR(ColorTo)
    ZV_APPEARANCE_COLOR(ColorDown)
    ZV_APPEARANCE_COLOR(ColorDownTo)
    ZV_APPEARANCE_COLOR(ColorHot)
    ZV_APPEARANCE_COLOR(ColorHotTo)
    ZV_APPEARANCE_COLOR(ColorCheckedTo)
    ZV_APPEARANCE_COLOR(ColorDisabled)
    ZV_APPEARANCE_COLOR(ColorDisabledTo)
    ZV_APPEARANCE_COLOR(ColorChecked)
#undef ZV_APPEARANCE_COLOR

    // Copies every colour and the gradient through the writers; the font stays.
    void Assign(const TZvButtonAppearance& source);

private:
    void Store(ui::TColor& field, ui::TColor v) {
        if (field == v) return;
        field = v;
        if (OnChange) OnChange();
    }
};

class THeaderButton {
public:
    virtual ~THeaderButton() = default;
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v) { FImageIndex = v; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    int Width() const { return FWidth; }
    void SetWidth(int v);
    // Stored without notice: an open pop-up keeps the height it has.
    int Height() const { return FHeight; }
    void SetHeight(int v) { FHeight = v; }
    virtual TModalResult ModalResult() const { return mrNone; }
    virtual void Assign(const THeaderButton& source);
    int Index = 0;
    TChangeEvent* CollectionChanged = nullptr;

private:
    void Changed() {
        if (CollectionChanged && *CollectionChanged) (*CollectionChanged)();
    }
    QString FCaption;
    int FImageIndex = -1;
    bool FEnabled = true;
    int FHeight = 0, FWidth = 0;
};

class TFooterButton : public THeaderButton {
public:
    TModalResult ModalResult() const override { return FModalResult; }
    void SetModalResult(TModalResult v) { FModalResult = v; }
    void Assign(const THeaderButton& source) override;

private:
    TModalResult FModalResult = mrNone;
};

// The buttons of a strip's appearance, in display order.
template <class TItem>
class TStripButtons {
public:
    TChangeEvent OnChange;
    int Count() const { return static_cast<int>(FItems.size()); }
    TItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    TItem& Add() { return Insert(Count()); }
    TItem& Insert(int index) {
        auto item = std::make_unique<TItem>();
        item->CollectionChanged = &OnChange;
        TItem& ref = *item;
        FItems.insert(FItems.begin() + index, std::move(item));
        Renumber();
        Changed();
        return ref;
    }
    void Delete(int index) {
        FItems.erase(FItems.begin() + index);
        Renumber();
        Changed();
    }
    void Clear() {
        FItems.clear();
        Changed();
    }
    void Assign(const TStripButtons& source) {
        FItems.clear();
        for (int i = 0; i < source.Count(); ++i) {
            auto item = std::make_unique<TItem>();
            item->Assign(source.Items(i));
            item->CollectionChanged = &OnChange;
            FItems.push_back(std::move(item));
        }
        Renumber();
        Changed();
    }

private:
    void Renumber() {
        for (std::size_t i = 0; i < FItems.size(); ++i) FItems[i]->Index = static_cast<int>(i);
    }
    void Changed() {
        if (OnChange) OnChange();
    }
    std::vector<std::unique_ptr<TItem>> FItems;
};
using THeaderButtons = TStripButtons<THeaderButton>;
using TFooterButtons = TStripButtons<TFooterButton>;

// What the header and the footer share; the buttons are read through ButtonCount/ButtonAt.
class TStripAppearance {
public:
    TStripAppearance();
    virtual ~TStripAppearance() = default;
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    int Height = 22;
    int BorderWidth = 1;
    int ImageIndex = -1;
    QString Caption;
    ui::TColor ColorTo = ui::clWhite;
    ui::TColor Color = 0xC0C0C0;
    ui::TColor BorderColor = ui::clBlack;
    ui::TFont Font;
    TGradientDirection GradientDirection = gdVertical;
    TButtonAlignment ButtonAlignment = baRight;
    TChangeEvent OnChange, OnButtonsChanged;
    virtual int ButtonCount() const = 0;
    virtual THeaderButton& ButtonAt(int index) const = 0;
    virtual bool ShowsSizeGrip() const { return false; }
    void AssignColors(const TStripAppearance& source);

protected:
    void AssignCommon(const TStripAppearance& source);

private:
    bool FVisible = true;
};

class THeaderAppearance : public TStripAppearance {
public:
    THeaderAppearance();
    THeaderButtons& Buttons() { return FButtons; }
    int ButtonCount() const override { return FButtons.Count(); }
    THeaderButton& ButtonAt(int index) const override { return FButtons.Items(index); }
    void Assign(const THeaderAppearance& source);

private:
    THeaderButtons FButtons;
};

class TFooterAppearance : public TStripAppearance {
public:
    TFooterAppearance();
    TFooterButtons& Buttons() { return FButtons; }
    int ButtonCount() const override { return FButtons.Count(); }
    THeaderButton& ButtonAt(int index) const override { return FButtons.Items(index); }
    bool ShowsSizeGrip() const override { return SizeGrip; }
    bool SizeGrip = true;
    void Assign(const TFooterAppearance& source);

private:
    TFooterButtons FButtons;
};

// ---- the strips' flat buttons -------------------------------------------------------------------

class TZvButton : public ui::TCustomControl {
public:
    explicit TZvButton(ui::TComponent* owner);
    ~TZvButton() override;
    TZvButtonAppearance* Appearance = nullptr;  // shared, not owned
    ui::TImageList* Images = nullptr;
    int ImageIndex = -1;
    TModalResult ModalResult = mrNone;
    TZvCustomDropDown* DuvAdevAvoz = nullptr;  // footer buttons close their drop-down
    TZvButtonStyle Style = tasButton;
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Down() const { return FDown; }
    void SetDown(bool v);
    TZvButtonState State() const { return FState; }
    bool Hot() const { return FHot; }
    void Click() override;

protected:
    void Paint() override;
    void Dispatch(ui::TMessage& m) override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;

private:
    void CopyParentBackground();
    bool FDown = false;
    bool FDragging = false;
    bool FMouseInControl = false;
    bool FMouseDownInControl = false;
    bool FHot = false;
    bool FInternalClick = false;
    TZvButtonState FState = absUp;
    ui::TTimer* FUnHotTimer = nullptr;
};

// ---- header and footer --------------------------------------------------------------------------

class TZvStrip : public ui::TCustomControl {
public:
    TZvStrip(ui::TComponent* owner, bool footer);
    ~TZvStrip() override;
    TStripAppearance& Appearance() { return *FAppearance; }
    ui::TImageList* Images = nullptr;
    TZvCustomDropDown* DuvAdevAvoz() const { return FDuvAdevAvoz; }
    TDrawBackGroundEvent OnDrawBackGround;
    TGetTextEvent OnGetText;
    // Attaches the strip to an edit: its images and a copy of its header (footer) appearance.
    void Attach(TZvCustomDropDown* edit);
    void CreateButtons();
    void UpdateButtons();
    void ArrangeButtons();
    int ButtonCount() const { return FButtonList.Count(); }
    TZvButton* Button(int i) const { return static_cast<TZvButton*>(FButtonList.ItemsEx(i)); }
    ui::TRect ButtonArea() const;
    bool GripShows() const;

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void Dispatch(ui::TMessage& m) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void ButtonClick(ui::TControl* sender);
    void AppearanceChanged();
    bool InGrip(int x, int y) const;
    bool FFooter;
    std::unique_ptr<TStripAppearance> FAppearance;
    TZvCustomDropDown* FDuvAdevAvoz = nullptr;
    TDbgList FButtonList;
    ui::TCursor FOldCursor = 0;
};

class TZvHeader : public TZvStrip {
public:
    explicit TZvHeader(ui::TComponent* owner) : TZvStrip(owner, false) {}
};

class TZvFooter : public TZvStrip {
public:
    explicit TZvFooter(ui::TComponent* owner) : TZvStrip(owner, true) {}
};

// ---- the pop-up form ----------------------------------------------------------------------------

class TDropDownForm : public ui::TPopupForm {
public:
    explicit TDropDownForm(ui::TComponent* owner);
    std::uint32_t DeActivateTime() const { return FDeActivate; }
    bool HasDeactivated() const { return FDeactivated; }
    TZvFooter* Footer() const { return FFooter; }
    TZvHeader* Header() const { return FHeader; }
    TZvCustomDropDown* DuvAdevAvoz = nullptr;
    // The form's bottom-right 10 pixels resize it; off unless the program turns it on (the
    // footer's size grip follows the edit's DropDownSizeable instead).
    bool Sizeable = false;
    bool CancelOnDeActivate = true;
    bool BlockActivate = false;
    ui::TNotifyEvent OnSizing, OnHide, OnDestroy;
    virtual void UpdateSize() {}
    // Creates or refreshes header and footer from the edit's appearances.
    void InitializeAndUpdate();
    void AdjustClientRect(ui::TRect& rect) const override;

protected:
    void WndProc(ui::TMessage& m) override;
    void PaintWindow(ui::TCanvas& canvas) override;

private:
    void Deactivated(std::uintptr_t activated);
    std::uint32_t FDeActivate = 0;
    bool FDeactivated = false;
    TZvFooter* FFooter = nullptr;
    TZvHeader* FHeader = nullptr;
};

// ---- the drop button ----------------------------------------------------------------------------

class TDuvAdevAvozSpeedButton : public ui::TSpeedButton {
public:
    explicit TDuvAdevAvozSpeedButton(ui::TComponent* owner);
    TButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TButtonStyle v);
    bool Etched() const { return FEtched; }
    void SetEtched(bool v);
    bool Focused() const { return FFocused; }
    void SetFocused(bool v);
    bool Hot() const { return FHot; }
    void SetUp() { FUp = true; }
    QString ButtonCaption;

protected:
    void Paint() override;
    void Dispatch(ui::TMessage& m) override;

private:
    bool Themed() const;
    bool Pressed() const;
    void PaintDropDown(ui::TCanvas& c);
    void PaintButton(ui::TCanvas& c);
    bool FEtched = false, FFocused = false, FHot = false, FUp = false, FIsWinXP = false;
    TButtonStyle FButtonStyle = bsDropDown;
};

class TDropDownEditButton : public ui::TWinControl {
public:
    explicit TDropDownEditButton(ui::TComponent* owner);
    TDuvAdevAvozSpeedButton& Button() { return *FButton; }
    ui::TWinControl* FocusControl = nullptr;
    ui::TNotifyEvent OnClick;
    ui::TBitmap& Glyph() { return FButton->Glyph(); }
    QString ButtonCaption() const { return FButton->ButtonCaption; }
    void SetButtonCaption(const QString& v) { FButton->ButtonCaption = v; }
    int ButtonWidth() const { return FBWidth; }
    void SetButtonWidth(int v);
    void SetBounds(int left, int top, int width, int height) override;
    ui::TColor ButtonColorDown = ui::clNone, ButtonBorderColor = ui::clNone, ButtonTextColor = ui::clNone,
               ButtonTextColorHot = ui::clNone, ButtonColor = ui::clNone, ButtonColorHot = ui::clNone,
               ButtonTextColorDown = ui::clNone;

protected:
    void Dispatch(ui::TMessage& m) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    TDuvAdevAvozSpeedButton* FButton = nullptr;
    int FBWidth = 16;
};

// ---- the drop-down edit -------------------------------------------------------------------------

class TZvCustomDropDown : public ui::TCustomMaskEdit, public IRUVIduze, public IZvTones {
public:
    explicit TZvCustomDropDown(ui::TComponent* owner);
    ~TZvCustomDropDown() override;
    // The construction steps that call overridable operations (see the top of this header).
    virtual void AfterConstruction();

    void ShowDropDown() { DoShowDropDown(); }
    void HideDropDown(bool cancelChanges) { DoHideDropDown(cancelChanges); }
    void Assign(const ui::TComponent* source);
    void SetBounds(int left, int top, int width, int height) override;
    void SetParent(ui::TWinControl* parent) override;
    TRUVIduze GetComponentStyle() const { return FRUVIduze; }
    void ResetDropDownSize() { FUserDropDownWidth = FUserDropDownHeight = -1; }
    bool DroppedDown() const { return FDroppedDown; }
    TDropDownForm* DropDownForm() const { return FDropDownForm; }
    TDropDownEditButton* Button() const { return FButton; }
    ui::TControl* Control() const { return FControl; }
    // Stores the content control and, outside design time and loading, docks it keeping its size
    // (DockControl).
    void SetControl(ui::TControl* v);
    int UserDropDownWidth() const { return FUserDropDownWidth; }
    int UserDropDownHeight() const { return FUserDropDownHeight; }
    ui::TRect EditRectSet() const { return FEditRect; }
    int MinimumHeight() const;

    // Settings (the writers with effects are functions).
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int v);
    int DropDownHeight() const { return FDropDownHeight; }
    void SetDropDownHeight(int v);
    int DropDownButtonWidth() const { return FButtonWidth; }
    void SetDropDownButtonWidth(int v);
    QString DropDownButtonHint() const { return FButtonHint; }
    void SetDropDownButtonHint(const QString& v);
    bool DropDownEnabled() const { return FDropDownEnabled; }
    void SetDropDownEnabled(bool v);
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool v);
    ui::TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(ui::TColor v);
    ui::TColor FocusBorderColor = ui::clNone;
    bool DisabledBorder() const { return FDisabledBorder; }
    void SetDisabledBorder(bool v);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    THeaderAppearance& DropDownHeader() { return *FDropDownHeader; }
    TFooterAppearance& DropDownFooter() { return *FDropDownFooter; }
    TZvButtonAppearance& ButtonAppearance() { return *FButtonAppearance; }
    QString Version() const;
    ui::TImageList* Images = nullptr;
    TDropPosition DropPosition = dpAuto;
    bool DropDownShadow = true;
    bool ForceShadow = false;
    bool FocusDraw = true;
    bool Etched = false;
    int DropDownBorderWidth = 1;
    ui::TColor DropDownColor = ui::clWhite;
    ui::TColor DropDownColorTo = ui::clNone;
    ui::TColor DropDownBorderColor = ui::clBlack;
    TGradientDirection DropDownGradient = gdHorizontal;
    bool DropDownSizeable = true;
    ui::TColor SelectionColor = ui::clNone, SelectionColorTo = ui::clNone;
    TSelectionColorStyle SelectionColorStyle() const { return FSelectionColorStyle; }
    // Typing settings. D and T below are the decimal and thousands separators of the UI layer's
    // format settings (ui::AppFormatSettings), read at each use.
    bool ReturnIsTab = false;
    bool DefaultHandling = true;
    // Esc reaches the native edit (the edit engine's CanUndo is the undo buffer's state).
    bool CanUndoEdits = true;
    TDropDownEditType EditType() const { return FEditType; }
    void SetEditType(TDropDownEditType value);
    // Decimals of etFloat and etMoney (negative: free format); stored only for etString, etFloat
    // and etMoney.
    int Precision() const { return FPrecision; }
    void SetPrecision(int value);
    int LengthLimit = 0;  // most integer digits typed (0: no limit)
    QString Prefix, Suffix;
    bool Signed = false;
    bool AllowNumericNullValue = false;
    bool ExcelStyleDecimalSeparator = false;
    QString ValidChars;
    bool AutoThousandSeparator = true;
    TClipboardEvent OnClipboardCopy, OnClipboardCut, OnClipboardPaste;
    ui::TWinControl* FocusControlAfterOpen = nullptr;

    // Caption label.
    QString LabelCaption() const;
    void SetLabelCaption(const QString& v);
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TLabelPosition v);
    int LabelMargin() const { return FLabelMargin; }
    void SetLabelMargin(int v);
    bool LabelTransparent() const { return FLabelTransparent; }
    void SetLabelTransparent(bool v);
    bool LabelAlwaysEnabled = false;
    ui::TFont& LabelFont() { return FLabelFont; }
    void SetLabelFont(const ui::TFont& f);
    ui::TLabel* Label() const { return FLabel; }
    void UpdateLabel();

    // Events.
    ui::TNotifyEvent OnBeforeDropDown, OnBeforeDropUp, OnLabelClick, OnLabelDblClick;
    TDropDownEvent OnDropDown;
    TDropUpEvent OnDropUp;
    TGetDropDownPosEvent OnGetDropDownPos;
    TDropDownButtonItemClick OnDropDownHeaderButtonClick, OnDropDownFooterButtonClick;
    TDrawBackGroundEvent OnDrawHeader, OnDrawFooter;
    TGetTextEvent OnGetHeaderText, OnGetFooterText;

    // The added virtual operations, in their order.
    virtual void LabelClick();
    virtual void LabelDblClick();
    virtual std::uint32_t GetVersionNr() const;
    virtual void CreateDropDownForm();
    virtual void CreateDropDownButton();
    virtual void UpdateDropDownButton();
    virtual void BeforeDropDown();
    virtual void AdjustDropDownHeight(int& height);
    // The height the shown header and footer strips take.
    int StripsHeight();
    // Moves the pop-up left so its right edge stays inside the work area of the monitor the edit
    // is on.
    void KeepDropDownInWorkArea();
    // Cuts height to whole rows of rowHeight (below 1 counts as 1) between the strips, a list
    // header of headerHeight with 2 pixels, and bottom pixels more, for the list drop-downs.
    void FitWholeRows(int& height, int headerHeight, int rowHeight, int bottom);
    virtual void FocusDropDownControl();
    virtual void DoShowDropDown();
    virtual void PlaceDropDownControl();
    virtual void UpdateDropDownSize();
    virtual void DoHideDropDown(bool canceled);
    virtual void DropDownFormHide();
    virtual void DropDownFormDestroy();
    virtual void DropDownFormMouseWheelDown();
    virtual void DropDownFormMouseWheelUp();
    virtual void DropDownFormKeyPress(char16_t& key);
    virtual void DropDownFormKeyDown(std::uint16_t& key, ui::TShiftState shift);
    virtual void DropDownFormKeyUp(std::uint16_t& key, ui::TShiftState shift);
    virtual void DropDownControlKeyDown(std::uint16_t& key, ui::TShiftState shift);
    virtual void DropDownControlKeyUp(std::uint16_t& key, ui::TShiftState shift);
    virtual void DropDownControlKeyPress(char16_t& key);
    virtual void DropDownFormSizing();
    virtual void SelectNextValue();
    virtual void SelectPreviousValue();
    virtual void PaintEditorContent();
    virtual void UpdateEditRect();
    virtual void UpdateLayout();
    virtual void SetText(const QString& value);
    virtual void SetSelectionColorStyle(TSelectionColorStyle value);
    virtual void DrawSelectionBackground(ui::TCanvas& canvas, const ui::TRect& r, ui::TColor cornerColor,
                                         std::uint8_t position);
    virtual void DrawGradientBackground(ui::TCanvas& canvas, ui::TColor fromColor, ui::TColor toColor,
                                        int steps, const ui::TRect& r, bool vertical);
    void SetComponentStyle(TRUVIduze style) override;
    void SetColorTones(const TColorTones& tones) override;

    // Opens the pop-up unless it is shown or lost its activation within the last 250 ms.
    void TryShowDropDown();
    QString OldText() const { return FOldText; }
    // The value at the last focus entry.
    QString OldString() const { return FOldString; }

    // The value: the edit text without the prefix when it starts with it and without the suffix
    // when it ends with it. EditText() is the whole edit text.
    QString Text() const;
    // Writes the edit text as given: no prefix, suffix, decimals or case.
    void SetRawText(const QString& value);
    double GetFloatValue() const;
    void SetFloatValue(double value);
    void SetIntValue(int value);
    // Regroups the money value's whole part with thousands separators (without them when
    // AutoThousandSeparator is off), keeping the caret at the same distance from the end.
    void FormatMoney();
    bool GetModified() const { return FIsModified; }
    // Nothing while loading, in a non-editable or in a ReadOnly edit.
    void SetModified(bool value);
    // Select the value / put the caret just behind / before its first decimal separator (at the
    // prefix's end when it has none).
    void SelectAll();
    void SelectAfterDecimal();
    void SelectBeforeDecimal();

protected:
    void WndProc(ui::TMessage& m) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void WMKeyDown(ui::TMessage& m) override;
    void WMChar(ui::TMessage& m) override;
    void WMSetFocus(ui::TMessage& m) override;
    void WMKillFocus(ui::TMessage& m) override;
    void CMEnter(ui::TMessage& m) override;
    void WMSysKeyDown(ui::TMessage& m) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(ui::TShiftState shift, ui::TPoint mousePos) override;
    bool DoMouseWheelUp(ui::TShiftState shift, ui::TPoint mousePos) override;
    void DoEnter() override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;
    void CreateWnd() override;
    void Loaded() override;
    void DrawControlBorder();
    bool IsHot() const;
    // Docks the content control (PlaceDropDownControl); a hidden pop-up first takes the control's
    // size around it, so the control keeps the size it was given.
    void DockControl();

    TDropDownForm* FDropDownForm = nullptr;
    TDropDownEditButton* FButton = nullptr;
    ui::TControl* FControl = nullptr;
    QString FOldText;

private:
    // Typing, values and the clipboard (drop_down_typing.cpp, drop_down_value.cpp).
    bool EditKeyDown(std::uint16_t key);
    void EditKeyDownAfter(std::uint16_t key);
    bool DecimalChar(char16_t& c);
    void ToggleSign();
    bool RangeSeparatorAllowed() const;
    bool SeparatorGroupingFails() const;
    int IntegerDigitsPos(const QString& value) const;
    void ClampCaretToValue();
    bool MouseDownInSelection(ui::TMessage& m);
    void MouseUpInSelection(ui::TMessage& m);
    void WriteEditText(const QString& text, int caret);
    void NormaliseOnExit();
    void Cut();
    void Copy();
    void Paste();
    QString FormatFloat(double value, char16_t type) const;
    TDropDownEditType FEditType = etString;
    int FPrecision = 0;
    QString FOldString;
    bool FBlockChange = false;
    bool FBlockCopy = false;
    bool FButtonDown = false;
    bool FIsModified = false;
    void ToggleDropDown();
    bool ClosingKey(std::uint16_t key);
    void AppearanceChanged();
    void WantSpecialKey(ui::TMessage& m);
    ui::TLabel* FLabel = nullptr;
    ui::TFont FLabelFont;
    int FLabelMargin = 0;
    TLabelPosition FLabelPosition = lpLeftTop;
    bool FLabelTransparent = false;
    bool FParentFnt = false;
    int FDropDownWidth = 0, FDropDownHeight = 0;
    int FUserDropDownWidth = -1, FUserDropDownHeight = -1;
    bool FEditorEnabled = true;
    bool FFlat = false;
    QString FButtonHint;
    int FButtonWidth = 17;
    bool FMouseInControl = false;
    std::unique_ptr<THeaderAppearance> FDropDownHeader;
    std::unique_ptr<TFooterAppearance> FDropDownFooter;
    std::unique_ptr<TZvButtonAppearance> FButtonAppearance;
    TSelectionColorStyle FSelectionColorStyle = scOffice2007;
    bool FIsWinXP = false;
    bool FIsThemed = false;
    ui::TRect FEditRect;
    bool FDropDownEnabled = true;
    bool FDroppedDown = false;
    TRUVIduze FRUVIduze = tsOffice2007Luna;
    ui::TColor FBorderColor = ui::clNone;
    bool FDisabledBorder = true;
    bool FConstructed = false;
};

// The published form of the drop-down edit; no behaviour of its own.
class TDuvAdevAvoz : public TZvCustomDropDown {
public:
    explicit TDuvAdevAvoz(ui::TComponent* owner) : TZvCustomDropDown(owner) {}
};

// Creates a drop-down and runs its construction steps on the finished object.
template <class T>
T* CreateDropDown(ui::TComponent* owner) {
    auto* d = new T(owner);
    d->AfterConstruction();
    return d;
}

// The pop-up, header, footer and button colours of a named look (tsCustom and the looks after
// tsOffice2010Black change nothing); exposed for the grid's look settings.
void ApplyStripStyle(TRUVIduze style, THeaderAppearance& header, TFooterAppearance& footer);

}  // namespace grid
