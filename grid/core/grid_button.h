#pragma once
// The grid library's painted push or toggle button (TZvGridButton): gradient colour sets for the
// normal, hot, pressed and checked looks, glyphs per state, an optional drop-down part, look
// presets that can follow the desktop's visual style. The search footer's bar is built from four.
#include <cstdint>
#include <memory>

#include "platform/ui/controls.h"
#include "platform/ui/speedbutton.h"

namespace ui {
class TPopupMenu;
}

namespace grid {

using ui::TButtonState;
enum TZvGridButtonStyle : std::uint8_t { tasButton, tasCheck };
enum TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The desktop visual style's colour scheme: 1 "NormalColor", 2 "HomeStead", 3 "Metallic", any
// other 0; 0 without themed drawing.
int GridButtonXPScheme();

// Fills r from `from` to `to` in 16 bands from top to bottom; a frame other than clNone follows.
void GridButtonGradient(ui::TCanvas& canvas, ui::TColor from, ui::TColor to, ui::TColor frame,
                        const ui::TRect& r);

class TZvGridButton : public ui::TGraphicControl {
public:
    explicit TZvGridButton(ui::TComponent* owner);
    ~TZvGridButton() override;

    void Loaded() override;
    void Click() override;

    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool Down() const { return FDown; }
    // A push button without a group is never down; a check button takes any value; the last button
    // down of a group without AllowAllUp stays down; going down raises the others of its group.
    void SetDown(bool value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    TZvGridButtonStyle Style() const { return FStyle; }
    void SetStyle(TZvGridButtonStyle value);

    // The glyph; setting it while GlyphDisabled is empty also makes a grey GlyphDisabled.
    const ui::TBitmap& Glyph() const { return *FGlyph; }
    void SetGlyph(const ui::TBitmap& value);
    const ui::TBitmap& GlyphDisabled() const { return *FGlyphDisabled; }
    void SetGlyphDisabled(const ui::TBitmap& value);
    const ui::TBitmap& GlyphHot() const { return *FGlyphHot; }
    void SetGlyphHot(const ui::TBitmap& value);
    const ui::TBitmap& GlyphDown() const { return *FGlyphDown; }
    void SetGlyphDown(const ui::TBitmap& value);
    // The grey silhouette of the glyph a hot shaded button draws under it.
    const ui::TBitmap& GlyphShade() const { return *FGlyphShade; }

    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);  // below -1 ignored
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    bool Shaded() const { return FShaded; }
    void SetShaded(bool value);
    bool Rounded() const { return FRounded; }
    void SetRounded(bool value);
    bool DropDownButton() const { return FDropDownButton; }
    void SetDropDownButton(bool value);
    bool AutoXPStyle() const { return FAutoXPStyle; }
    void SetAutoXPStyle(bool value);
    // On: follows the desktop's colour scheme now, after loading and on every theme change.
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool value);
    // The preset last applied (0 … 6); a value outside changes nothing.
    int Look() const { return FLook; }
    void SetLook(int value);

    ui::TColor ColorTo() const { return FColorTo; }
    void SetColorTo(ui::TColor v) { StoreColour(FColorTo, v); }
    ui::TColor ColorHot() const { return FColorHot; }
    void SetColorHot(ui::TColor v) { StoreColour(FColorHot, v); }
    ui::TColor ColorHotTo() const { return FColorHotTo; }
    void SetColorHotTo(ui::TColor v) { StoreColour(FColorHotTo, v); }
    ui::TColor ColorDown() const { return FColorDown; }
    void SetColorDown(ui::TColor v) { StoreColour(FColorDown, v); }
    ui::TColor ColorDownTo() const { return FColorDownTo; }
    void SetColorDownTo(ui::TColor v) { StoreColour(FColorDownTo, v); }
    ui::TColor ColorChecked() const { return FColorChecked; }
    void SetColorChecked(ui::TColor v) { StoreColour(FColorChecked, v); }
    ui::TColor ColorCheckedTo() const { return FColorCheckedTo; }
    void SetColorCheckedTo(ui::TColor v) { StoreColour(FColorCheckedTo, v); }
    ui::TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(ui::TColor v) { StoreColour(FBorderColor, v); }
    ui::TColor BorderDownColor() const { return FBorderDownColor; }
    void SetBorderDownColor(ui::TColor v) { StoreColour(FBorderDownColor, v); }
    ui::TColor BorderHotColor() const { return FBorderHotColor; }
    void SetBorderHotColor(ui::TColor v) { StoreColour(FBorderHotColor, v); }

    // Popped up below the button when its drop-down part is pressed (not owned).
    ui::TPopupMenu* DropDownMenu = nullptr;
    ui::TNotifyEvent OnDropDown;

    TButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }

protected:
    void Paint() override;
    void Dispatch(ui::TMessage& m) override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;

private:
    void StoreColour(ui::TColor& field, ui::TColor value);
    void StoreAndInvalidate(int& field, int value);
    void BroadcastGroup();
    void ThemeAdapt();
    void UpdateTracking();
    void MakeShade();
    void FillLook(ui::TCanvas& c, ui::TColor from, ui::TColor to, ui::TColor frame, const ui::TRect& r) const;
    void DrawContent(ui::TCanvas& c, const ui::TRect& r, TButtonState state, bool hot);
    bool Designing() const { return ComponentState() & ui::csDesigning; }
    bool Inside(int x, int y) const { return x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight(); }

    bool FIsComCtl6;
    int FGroupIndex = 0;
    std::unique_ptr<ui::TBitmap> FGlyph;
    bool FDown = false;
    bool FDragging = false;
    bool FAllowAllUp = false;
    TButtonLayout FLayout = blGlyphLeft;
    int FSpacing = 4;
    int FMargin = -1;
    bool FFlat = true;
    bool FMouseInControl = false;
    ui::TColor FColorTo = ui::clNone;
    ui::TColor FColorHot = 0xCAC7C7, FColorHotTo = ui::clNone;
    ui::TColor FColorDown = 0xD8D3D2, FColorDownTo = ui::clNone;
    ui::TColor FBorderColor = ui::clNone, FBorderDownColor = ui::clNone, FBorderHotColor = ui::clNone;
    std::unique_ptr<ui::TBitmap> FGlyphDisabled, FGlyphHot, FGlyphDown, FGlyphShade;
    bool FShaded = true;
    ui::TColor FColorChecked = 0x808080, FColorCheckedTo = ui::clNone;
    TZvGridButtonStyle FStyle = tasButton;
    int FLook = 0;
    bool FRounded = false;
    bool FDropDownButton = false;
    bool FAutoThemeAdapt = false;
    bool FAutoXPStyle = false;
    bool FShowCaption = true;
    TButtonState FState = ui::bsUp;
};

}  // namespace grid
