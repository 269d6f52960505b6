/*
 * Implements an edit with a push button at its right edge, a variant that also shows a unit of
 * measure, and a speed button that draws an image over its face. A click travels from the painted
 * face to the button part around it, then to the edit's virtual ButtonClick, which the unit edit
 * extends with a menu. Sizes go the same way inward: the edit places the button part, which
 * stretches the face over itself. The text rectangle is worked out from the button's width and the
 * unit's room, so it has to be set again whenever either changes.
 */
#include "grid/editing/edit_button.h"

#include "grid/support/office_style.h"
#include "grid/support/theme_binding.h"
#include "platform/ui/application.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image_list.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "platform/ui/theme.h"

#include <algorithm>

namespace grid::DIVEvoz {

using namespace ui;

// ---- TZvSpeedButton -----------------------------------------------------------------------------

TZvSpeedButton::TZvSpeedButton(TComponent* owner) : TSpeedButton(owner) {}

void TZvSpeedButton::SetIsWinXP(bool v) {
    if (v == FIsWinXP) return;
    FIsWinXP = v;
    Invalidate();
}

// Null when the owner is of another type; Paint then skips the coloured look.
TDivEvozButton* TZvSpeedButton::OwnerButton() const {
    return dynamic_cast<TDivEvozButton*>(Owner());
}

// FHot is updated before the base class sees the message, and Paint reads it to choose the hot
// look.
void TZvSpeedButton::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CM_MOUSEENTER:
            FHot = true;
            Invalidate();
            break;
        case CM_MOUSELEAVE:
            FHot = false;
            Invalidate();
            break;
        default: break;
    }
    TSpeedButton::Dispatch(m);
}

void TZvSpeedButton::Paint() {
    TCanvas& c = Canvas();
    c.Font.Assign(Font());
    TRect r = ClientRect();
    const bool down = State() == bsDown || State() == bsExclusive;
    const TDivEvozButton* owner = OwnerButton();
    c.Pen.SetStyle(psSolid);
    c.Brush.SetStyle(bsSolid);
    bool drawn = false;
    // ButtonColor alone switches this look on; within it, pressed takes precedence over hot.
    if (owner && owner->ButtonColor != clNone) {
        // The coloured look is always flat.
        const TColor fill = down ? owner->ButtonColorDown : FHot ? owner->ButtonColorHot : owner->ButtonColor;
        c.Pen.SetColor(fill);
        c.Brush.SetColor(fill);
        c.Rectangle(r);
        drawn = true;
    } else if (FIsWinXP && IsThemeActive()) {
        // The result decides whether the theme really drew the face; if not, the plain look below
        // takes over.
        drawn = DrawThemedPart(c, Parent(), QStringLiteral("button"), BP_PUSHBUTTON,
                               down   ? PBS_PRESSED
                               : FHot ? PBS_HOT
                                      : PBS_NORMAL,
                               r);
    }
    if (!drawn) {
        if (Flat()) {
            c.Brush.SetColor(Color());
            c.FillRect(r);
            TRect e = r;
            c.DrawEdge(e, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
            r = r.Inflate(-1, -1);
        } else {
            c.DrawFrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? std::uint32_t{DFCS_PUSHED} : 0u));
        }
    }
    // A pressed button moves its glyph and caption one pixel right and down.
    const int shift = down ? 1 : 0;
    if (!Glyph().Empty()) {
        // The glyph is a strip of NumGlyphs pictures side by side, of which the first is drawn: 64
        // pixels with 4 glyphs gives a part 16 wide. The lower bound of 1 avoids a division by
        // zero.
        const int gw = Glyph().Width() / std::max(1, NumGlyphs()), gh = Glyph().Height();
        TBitmap part(gw, gh);
        part.Canvas().CopyRect(Rect(0, 0, gw, gh), Glyph().Canvas(), Bounds(0, 0, gw, gh));
        part.Transparent = true;
        // The bottom left pixel of the strip names the colour that is left out.
        part.TransparentColor = Glyph().Canvas().Pixel(0, gh - 1);
        // A 16 pixel part on a face 20 wide starts at 2; a part as wide as the face or wider
        // starts at its left edge, so the offset never goes negative.
        const int x = gw < r.Width() ? r.Left + (r.Width() - gw) / 2 : r.Left;
        const int y = gh < r.Height() ? r.Top + (r.Height() - gh) / 2 : r.Top;
        c.Draw(x + shift, y + shift, part);
    }
    if (!Caption().isEmpty()) {
        // With a clear brush the text leaves the face behind it visible.
        c.Brush.SetStyle(bsClear);
        c.Font.SetColor(clBlack);
        TRect t = r.Offset(shift, shift);
        c.DrawText(Caption(), t, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        c.Brush.SetStyle(bsSolid);
    }
}

// ---- TDivEvozButton -----------------------------------------------------------------------------

TDivEvozButton::TDivEvozButton(TComponent* owner) : TWinControl(owner) {
    SetControlStyle((ControlStyle() | csOpaque) & ~std::uint32_t{csSetCaption | csAcceptsControls});
    FButton = new TZvSpeedButton(this);
    FButton->SetVisible(true);
    FButton->OnMouseUp = [this](TControl*, TMouseButton button, TShiftState, int x, int y) {
        BtnMouseUp(button, x, y);
    };
    FButton->SetParent(this);
    // This comes after the face is created, so that FitButton has something to stretch.
    SetBounds(0, 0, 20, 25);
}

TDivEvozButton::~TDivEvozButton() {
    FButton = nullptr;
}

// The control is not owned, so its removal has to be announced: FreeNotification makes
// Notification run when it is freed, which clears the pointer. The previous control is released
// from that arrangement first.
void TDivEvozButton::SetFocusControl(TWinControl* c) {
    if (c == FFocusControl) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = c;
    if (c) c->FreeNotification(this);
}

void TDivEvozButton::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TDivEvozButton::SetFlat(bool v) {
    FFlat = v;
    if (FButton) FButton->SetFlat(v);
}

TBitmap& TDivEvozButton::Glyph() {
    return FButton->Glyph();
}

void TDivEvozButton::SetGlyph(const TBitmap* glyph) {
    FButton->Glyph().Assign(glyph);
    FButton->GlyphChanged();
}

int TDivEvozButton::NumGlyphs() const {
    return FButton->NumGlyphs();
}

void TDivEvozButton::SetNumGlyphs(int v) {
    FButton->SetNumGlyphs(v);
}

QString TDivEvozButton::ButtonCaption() const {
    return FButton->Caption();
}

void TDivEvozButton::SetButtonCaption(const QString& v) {
    FButton->SetCaption(v);
}

// Does nothing while the component is loading; Loaded calls it again once the final size is known.
void TDivEvozButton::FitButton() {
    if (!FButton || IsLoading()) return;
    FButton->SetBounds(0, 0, Width(), Height());
}

void TDivEvozButton::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    FitButton();
}

void TDivEvozButton::WMSize(TMessage& m) {
    TWinControl::WMSize(m);
    FitButton();
}

void TDivEvozButton::Loaded() {
    TWinControl::Loaded();
    FitButton();
}

void TDivEvozButton::BtnMouseUp(TMouseButton button, int x, int y) {
    // The coordinates are those of the face, so on a face 18 by 18 a release at (20, 5), after
    // dragging off it, is no click.
    if (button != mbLeft || !FButton || !FButton->ClientRect().Contains({x, y})) return;
    if (OnClick) OnClick(this);
    if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (TabStop() && CanFocus() && !Focused())
        SetFocus();
}

// ---- TDivEvozBtn --------------------------------------------------------------------------------

TDivEvozBtn::TDivEvozBtn(TComponent* owner) : TCustomMaskEdit(owner) {
    SetControlStyle(ControlStyle() & ~std::uint32_t{csSetCaption});
    FButton = new TDivEvozButton(this);
    FButton->SetBounds(0, 0, 18, 18);
    FButton->SetVisible(true);
    // The edit names itself as the focus control, so a click on the button brings the focus to the
    // text.
    FButton->SetFocusControl(this);
    // The call is virtual, which is how a descendant's ButtonClick gets the click.
    FButton->OnClick = [this](TControl*) { ButtonClick(); };
    FButton->Button()->SetIsWinXP(IsWindowsXPOrLater());
    FButton->SetParent(this);
    TCustomMaskEdit::SetText(QStringLiteral("0"));
    PlaceButton();
}

TDivEvozBtn::~TDivEvozBtn() {
    FButton = nullptr;
}

void TDivEvozBtn::ButtonClick() {
    if (OnClickBtn) OnClickBtn(this);
}

void TDivEvozBtn::SetRightAlign(bool v) {
    FRightAlign = v;
    SetAlignment(v ? taRightJustify : taLeftJustify);
}

int TDivEvozBtn::ButtonWidth() const {
    return FButton->Width();
}

void TDivEvozBtn::SetButtonWidth(int v) {
    // The new width must be set first: PlaceButton computes the left edge from it, and SetEditRect
    // then ends the text before the button.
    FButton->SetBounds(FButton->Left(), FButton->Top(), v, FButton->Height());
    PlaceButton();
    SetEditRect();
}

bool TDivEvozBtn::IsWinXP() const {
    return FButton->Button()->IsWinXP();
}

void TDivEvozBtn::SetIsWinXP(bool v) {
    FButton->Button()->SetIsWinXP(v);
}

TBitmap& TDivEvozBtn::Glyph() {
    return FButton->Glyph();
}

void TDivEvozBtn::SetGlyph(const TBitmap* glyph) {
    FButton->SetGlyph(glyph);
}

QString TDivEvozBtn::ButtonCaption() const {
    return FButton->ButtonCaption();
}

void TDivEvozBtn::SetButtonCaption(const QString& v) {
    FButton->SetButtonCaption(v);
}

// The frame's width, the button's position and the text rectangle all depend on the two frame
// flags, so they are renewed together.
void TDivEvozBtn::UpdateBorder() {
    SetBorderWidth(!FHasBorder ? 0 : FCtl3D ? 2 : 1);
    PlaceButton();
    SetEditRect();
}

void TDivEvozBtn::SetHasBorder(bool v) {
    if (v == FHasBorder) return;
    FHasBorder = v;
    UpdateBorder();
}

void TDivEvozBtn::SetCtl3D(bool v) {
    if (v == FCtl3D) return;
    FCtl3D = v;
    UpdateBorder();
}

void TDivEvozBtn::CreateWnd() {
    TCustomMaskEdit::CreateWnd();
    // SetEditRect does nothing without a window handle, so the rectangle has to be set once the
    // window exists, and again each time it is recreated.
    SetEditRect();
}

// The font's text height plus a quarter of the smaller of that height and the system font's:
// heights of 16 and 13 give 16 + 3 = 19.
int TDivEvozBtn::GetMinHeight() const {
    TMeasuringCanvas c;
    c.Font.Assign(Font());
    const int h = c.TextMetrics().Height;
    c.Font.Assign(Screen::SystemFont());
    const int s = c.TextMetrics().Height;
    return h + std::min(h, s) / 4;
}

// Keeps the text clear of the button and the unit. For a client width of 100 and a button of 18,
// the right edge is 100 - 23 = 77 without a unit; with 20 pixels of unit room it is 57, less 3
// more, so 54.
void TDivEvozBtn::SetEditRect() {
    if (!FButton || !HandleAllocated()) return;
    const int inset = FHasBorder ? 1 : 3;
    int right = ClientWidth() - (FButton->Width() + FUnitSize + 5);
    if (FUnitSize > 0) right -= 3;
    TRect r{inset, inset, right, ClientHeight() + 1};
    // This message sets the rectangle without redrawing the edit.
    SendMessage(this, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

// As the spin edit places its button.
void TDivEvozBtn::PlaceButton() {
    if (!FButton) return;
    const int bw = FButton->Width();
    // For an edit of 100 by 25 and a button 18 wide, the 3-D frame puts the button at 77 with
    // height 20, and without a border at 81 with height 24. The flat case gives 82, top 1 and
    // height 22.
    if (FCtl3D) {
        const int e = FHasBorder ? 0 : 4;
        FButton->SetBounds(Width() + e - bw - 5, 0, bw, Height() + e - 5);
    } else {
        FButton->SetBounds(Width() - bw, 1, bw, Height() - 3);
    }
}

void TDivEvozBtn::WMSize(TMessage& m) {
    TCustomMaskEdit::WMSize(m);
    if (!FButton) return;
    const int minimum = GetMinHeight();
    // Too low an edit is enlarged and nothing else is done here; the placing is left to the size
    // message the corrected height brings.
    if (Height() < minimum) {
        SetBounds(Left(), Top(), Width(), minimum);
        return;
    }
    PlaceButton();
    SetEditRect();
}

// Returning without calling the base swallows the message. Characters are stopped only by
// EditorEnabled; for a read-only edit they still go on to the base.
void TDivEvozBtn::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_CHAR:
            if (!EditorEnabled) return;
            break;
        case WM_PASTE:
        case WM_CUT:
            if (!EditorEnabled || ReadOnly()) return;
            break;
        default: break;
    }
    TCustomMaskEdit::WndProc(m);
}

void TDivEvozBtn::CMEnter(TMessage& m) {
    TCustomMaskEdit::CMEnter(m);
    // GetKeyState is negative while a key is down, so the text is selected when the focus comes by
    // keyboard or code but not while the left button is held, which leaves the caret to the click.
    if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
}

void TDivEvozBtn::KeyDown(std::uint16_t& key, TShiftState shift) {
    // The base goes first, so a handler that changes or clears the key also prevents the click.
    TCustomMaskEdit::KeyDown(key, shift);
    if (key == VK_F4 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_LMENU) >= 0 &&
        GetKeyState(VK_RMENU) >= 0 && GetKeyState(VK_MENU) >= 0)
        ButtonClick();
}

// ---- TZvgUnitEditBtn ----------------------------------------------------------------------------

TZvgUnitEditBtn::TZvgUnitEditBtn(TComponent* owner) : TDivEvozBtn(owner) {
    FUnitSize = 20;
    SetRightAlign(true);
    SetEditRect();
}

void TZvgUnitEditBtn::SetUnitID(const QString& v) {
    FUnitID = v;
    Invalidate();
}

void TZvgUnitEditBtn::SetUnits(const QStringList* units) {
    // The list is copied, so later changes to the caller's list have no effect here; null keeps
    // the present units.
    if (units) FUnits = *units;
}

void TZvgUnitEditBtn::SetUnitSpace(int v) {
    FUnitSize = v;
    SetEditRect();
    Invalidate();
}

QString TZvgUnitEditBtn::TextAndUnit() const {
    return Text() + FUnitID;
}

// The first unit, in list order, whose first occurrence in the value is at its very end. A unit
// that begins with a letter must not follow a letter: "5cm" is no value in "m".
void TZvgUnitEditBtn::SetTextAndUnit(const QString& v) {
    // With units "m" and "cm", the value "5cm" ends in "m" at index 2, but the letter "c" before
    // it rules that unit out; "cm" at index 1 follows a digit, so the text becomes "5" and the
    // unit "cm". When no unit fits, text and unit both stay as they were. OnUnitChanged is not
    // fired from here.
    for (const QString& unit : FUnits) {
        if (unit.isEmpty()) continue;
        const qsizetype at = v.indexOf(unit);
        if (at < 0 || at != v.length() - unit.length()) continue;
        if (at > 0 && unit.front().isLetter() && v[at - 1].isLetter()) continue;
        TCustomMaskEdit::SetText(v.left(at));
        SetUnitID(unit);
        return;
    }
}

// For a client width of 100, a button of 18 and a unit room of 20, this spans 59 to 79, while
// SetEditRect ends the text at 54. The two must be changed together or text and unit overlap.
TRect TZvgUnitEditBtn::UnitRect() const {
    const int right = ClientWidth() - (Button()->Width() + 3);
    return TRect{right - FUnitSize, 2, right, ClientHeight()};
}

// One item per unit, numbered from 1; the choice comes back as WM_COMMAND with that number, as a
// menu's command does.
void TZvgUnitEditBtn::ButtonClick() {
    // OnClickBtn fires before the menu is built, so a handler can still change the units it will
    // offer.
    TDivEvozBtn::ButtonClick();
    TPopupMenu menu(nullptr);
    for (int i = 0; i < FUnits.size(); ++i) {
        const int command = i + 1;
        menu.Items().Add(
            FUnits[i], [this, command](TControl*) { Perform(WM_COMMAND, static_cast<WPARAM>(command), 0); });
    }
    const TPoint origin = ClientOrigin();
    menu.Popup(origin.X + ClientWidth() - 15, origin.Y + ClientHeight());
}

void TZvgUnitEditBtn::WndProc(TMessage& m) {
    // The high word holds a notification code, which is 0 for a menu choice; EN_CHANGE is passed
    // on to the base, other commands end here.
    if (m.Msg == WM_COMMAND && ((m.WParam >> 16) & 0xFFFF) != EN_CHANGE) {
        const int item = static_cast<int>(m.WParam & 0xFFFF);
        // With three units, number 2 selects the entry at index 1; 0 or 4 selects nothing.
        if (item >= 1 && item <= FUnits.size()) {
            const QString previous = FUnitID;
            SetUnitID(FUnits[item - 1]);
            // Fired after the new unit is in place, and not when the same unit is chosen again.
            if (FUnitID != previous && OnUnitChanged) OnUnitChanged(this, FUnitID);
        }
        return;
    }
    TDivEvozBtn::WndProc(m);
}

void TZvgUnitEditBtn::Paint() {
    // The base paints first, because the unit is drawn over its result.
    TDivEvozBtn::Paint();
    TCanvas& c = Canvas();
    c.Font.Assign(Font());
    c.Brush.SetStyle(bsClear);
    TRect r = UnitRect();
    c.DrawText(FUnitID, r, DT_EDITCONTROL);
    c.Brush.SetStyle(bsSolid);
}

// ---- TZvgSpeedButton ----------------------------------------------------------------------------

TZvgSpeedButton::TZvgSpeedButton(TComponent* owner)
    : TSpeedButton(owner), FPicture(std::make_unique<TPicture>()) {
    // Picture() hands out a reference, so changes made through it reach the button only by this
    // event.
    FPicture->OnChange = [this](TPicture*) { Invalidate(); };
}

// Defined here because the header only forward declares TPicture, and the unique_ptr needs the
// complete type to delete it.
TZvgSpeedButton::~TZvgSpeedButton() = default;

void TZvgSpeedButton::SetPicture(const TPicture& v) {
    FPicture->Assign(&v);
    Invalidate();
}

void TZvgSpeedButton::SetImages(const TImageList* v) {
    if (v == FImages) return;
    // Only the pointer is kept and Paint reads through it, so the list must outlive the button or
    // be replaced with null first.
    FImages = v;
    Invalidate();
}

void TZvgSpeedButton::SetImageIndex(int v) {
    if (v == FImageIndex) return;
    FImageIndex = v;
    Invalidate();
}

void TZvgSpeedButton::Paint() {
    TSpeedButton::Paint();
    TCanvas& c = Canvas();
    // An index outside the list, such as the initial -1, draws no image.
    if (FImages && FImageIndex >= 0 && FImageIndex < FImages->Count())
        FImages->Draw(c, (Width() - FImages->Width()) / 2, (Height() - FImages->Height()) / 2, FImageIndex,
                      true);
    if (const TGraphic* g = FPicture->Graphic(); g && !g->Empty()) {
        // A picture larger than the button gets a negative offset and overhangs both sides
        // equally: 30 on 20 starts at -5.
        const int x = (Width() - g->Width()) / 2, y = (Height() - g->Height()) / 2;
        g->Draw(c, Bounds(x, y, g->Width(), g->Height()));
    }
}

}  // namespace grid::DIVEvoz
