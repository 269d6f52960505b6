// The calculator keypad: its buttons, their look, the key layout, the glossy painting and the
// mouse tracking that turns a press and a release on the same button into a click.
#include "grid/dropdowns/calculator_drop_down.h"

#include "platform/ui/control_messages.h"
#include "platform/ui/gdiplus.h"
#include "platform/ui/image_list.h"

#include <algorithm>

namespace grid {

using namespace ui;
namespace gp = ui::gdiplus;

// ---- buttons ------------------------------------------------------------------------------------

TButtonItem::TButtonItem() : FImage(std::make_unique<TPicture>()) {}

// Copies content, not place: Index comes from Renumber and the rectangle from the layout. The
// picture is copied into the item's own TPicture object.
void TButtonItem::Assign(const TButtonItem& source) {
    Caption = source.Caption;
    CaptionColor = source.CaptionColor;
    Tag = source.Tag;
    ImageIndex = source.ImageIndex;
    FImage->Assign(source.FImage.get());
    Enabled = source.Enabled;
    Name = source.Name;
}

// An index out of range is pulled in: with 3 items, -5 inserts at the front and 99 appends. The
// returned reference outlives later inserts, because the list holds pointers and growing it moves
// those, not the items.
TButtonItem& TButtonItems::Insert(int index) {
    index = std::clamp(index, 0, Count());
    auto item = std::make_unique<TButtonItem>();
    TButtonItem& ref = *item;
    FItems.insert(FItems.begin() + index, std::move(item));
    Renumber();
    return ref;
}

void TButtonItems::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    FItems.erase(FItems.begin() + index);
    Renumber();
}

void TButtonItems::Clear() {
    FItems.clear();
}

void TButtonItems::Assign(const TButtonItems& source) {
    // Without this test the clear below would empty the source as well.
    if (&source == this) return;
    FItems.clear();
    for (int i = 0; i < source.Count(); ++i) Add().Assign(source.Items(i));
}

// Keeps Index equal to the position in the list. Insert and Delete shift the items behind the
// spot, so both call this afterwards.
void TButtonItems::Renumber() {
    for (std::size_t i = 0; i < FItems.size(); ++i) FItems[i]->Index = static_cast<int>(i);
}

// ---- appearance ---------------------------------------------------------------------------------

TButtonAppearance::TButtonAppearance() {
    Font.SetSize(10);
    Font.SetStyle(fsBold);
}

// OnChange is not copied, so the target goes on reporting to its own panel.
void TButtonAppearance::Assign(const TButtonAppearance& source) {
    if (&source == this) return;
    SetColor(source.Color());
    SetColorTo(source.ColorTo());
    SetColorHot(source.ColorHot());
    SetColorHotTo(source.ColorHotTo());
    SetColorDown(source.ColorDown());
    SetColorDownTo(source.ColorDownTo());
    SetBorderColor(source.BorderColor());
    SetBorderColorHot(source.BorderColorHot());
    SetBorderColorDown(source.BorderColorDown());
    SetTextColor(source.TextColor());
    SetSpecialTextColor(source.SpecialTextColor());
    GlowColorHot = source.GlowColorHot;
    GlowColorDown = source.GlowColorDown;
    ShineColor = source.ShineColor;
    Font.Assign(source.Font);
}

// ---- painting -----------------------------------------------------------------------------------

namespace {

gp::ARGB WithAlpha(TColor c, std::uint8_t a) {
    const gp::ARGB rgb = gp::ARGBFromColor(c);
    return gp::ARGBFromChannels(a, gp::ARGBRed(rgb), gp::ARGBGreen(rgb), gp::ARGBBlue(rgb));
}

void FillGradient(gp::TGPGraphics& g, float x, float y, float w, float h, gp::ARGB from, gp::ARGB to,
                  gp::LinearGradientMode mode) {
    // GDI+ cannot build a gradient brush over an empty rectangle; a button 1 pixel wide would lead
    // here with a width of 0.
    if (w <= 0 || h <= 0) return;
    gp::TGPLinearGradientBrush brush(gp::GPRectFFromBounds(x, y, w, h), from, to, mode);
    g.FillRectangle(&brush, x, y, w, h);
}

}  // namespace

// Paints in layers: the gradient lower half, the flat upper half with its shine, the white line,
// the inner edge, the outline and, unless glowColor is clNone, a glow. The glow lies outside r, up
// to 8 pixels away, so pixels beyond the button change too.
void DrawGlossyButton(TCanvas& canvas, const TRect& r, TColor borderColor, TColor edgeColor, TColor color,
                      TColor colorTo, TColor glowColor, TColor shineColor) {
    gp::TGPGraphics g(canvas);
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    // M splits the button, and an odd row goes to the lower half. With T = 10 and B = 35, h is 25
    // and M is 22: 12 rows above, 13 below.
    const int h = B - T, w = R - L, M = T + h / 2;
    const gp::ARGB from = gp::ARGBFromColor(color), to = gp::ARGBFromColor(colorTo);
    if (w - 1 > 0 && B - M > 0) {
        gp::TGPLinearGradientBrush lower(gp::GPRectFFromBounds(L, M, w - 1, B - M), from, to,
                                         gp::LinearGradientModeVertical);
        g.FillRectangle(&lower, L, M, w - 1, B - M - 1);
    }
    gp::TGPSolidBrush upper(from);
    g.FillRectangle(&upper, L, T, w - 1, M - T);
    FillGradient(g, L, T, w - 1, M - T, WithAlpha(shineColor, 160), WithAlpha(shineColor, 90),
                 gp::LinearGradientModeVertical);
    gp::TGPPen white(gp::OpaqueARGB(255, 255, 255), 1);
    g.DrawLine(&white, L, T + 1, R, T + 1);
    gp::TGPPen edge(gp::ARGBFromColor(edgeColor), 1);
    // Runs down the left, along the bottom and up the right side. The top stays open, since the
    // white line is there.
    gp::TGPGraphicsPath path(gp::FillModeAlternate);
    path.AddLine(L + 1, T + 2, L + 1, B - 2);
    path.AddLine(L + 1, B - 2, R - 1, B - 2);
    path.AddLine(R - 1, B - 2, R - 1, T + 1);
    g.DrawPath(&edge, &path);
    gp::TGPPen outline(gp::ARGBFromColor(borderColor), 1);
    g.DrawRectangle(&outline, L, T, w, h - 1);
    if (glowColor == clNone) return;
    gp::TGPPen glow(WithAlpha(glowColor, 100), 1);
    g.DrawRectangle(&glow, L, T, w, h - 1);
    // near is about half opaque, far fully transparent. The strips left of and above the button go
    // from far to near, those right of and below it from near to far, so the glow fades outwards.
    const gp::ARGB near = WithAlpha(glowColor, 130), far = WithAlpha(glowColor, 0);
    using M_ = gp::LinearGradientMode;
    FillGradient(g, L - 8, T, 8, h, far, near, M_::LinearGradientModeHorizontal);
    FillGradient(g, R - 1, T, 9, h, near, far, M_::LinearGradientModeHorizontal);
    FillGradient(g, L, T - 8, w, 8, far, near, M_::LinearGradientModeVertical);
    FillGradient(g, L, B - 1, w, 8, near, far, M_::LinearGradientModeVertical);
    FillGradient(g, L - 6, T - 6, 6, 6, far, near, M_::LinearGradientModeForwardDiagonal);
    FillGradient(g, R, T - 6, 5, 6, far, near, M_::LinearGradientModeBackwardDiagonal);
    FillGradient(g, L - 6, B - 1, 6, 6, far, near, M_::LinearGradientModeBackwardDiagonal);
    FillGradient(g, R, B, 5, 5, near, far, M_::LinearGradientModeForwardDiagonal);
}

// ---- the panel ----------------------------------------------------------------------------------

TCustomButtonPanel::TCustomButtonPanel(TComponent* owner)
    : TCustomControl(owner),
      FButtons(std::make_unique<TButtonItems>()),
      FButtonAppearance(std::make_unique<TButtonAppearance>()) {
    FButtons->OnChange = [this](TControl*) { Repaint(); };
    FButtonAppearance->OnChange = [this] { Repaint(); };
    SetBounds(Left(), Top(), 230, 150);
}

// The handlers hold a pointer to this panel. Clearing them first keeps a change during the
// teardown of the members from calling into a half-destroyed object.
TCustomButtonPanel::~TCustomButtonPanel() {
    FButtons->OnChange = nullptr;
    FButtonAppearance->OnChange = nullptr;
}

void TCustomButtonPanel::Repaint() {
    if (!FDuvAdevAvoz) Invalidate();
}

void TCustomButtonPanel::Loaded() {
    TCustomControl::Loaded();
    // CreateButtons adds keys to an empty collection only, so buttons that are already there after
    // loading are kept.
    if (!FDuvAdevAvoz) CreateButtons();
}

void TCustomButtonPanel::SetImages(TImageList* v) {
    if (v == FImages) return;
    FImages = v;
    LayoutButtons();
}

// The panel asks to be told when the edit is destroyed, and Notification then clears the pointer.
// The old edit is signed off first, so it no longer reports here.
void TCustomButtonPanel::SetEdit(TWinControl* v) {
    if (v == FEdit) return;
    if (FEdit) FEdit->RemoveFreeNotification(this);
    FEdit = v;
    if (v) v->FreeNotification(this);
}

void TCustomButtonPanel::SetButtonPanelType(TButtonPanelType v) {
    if (v == FButtonPanelType) return;
    FButtonPanelType = v;
    LayoutButtons();
}

void TCustomButtonPanel::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && !IsDestroying() && component == FEdit) FEdit = nullptr;
}

TRect TCustomButtonPanel::GetButtonRect(int index) const {
    if (index < 0 || index >= FButtons->Count()) return {-1, -1, -1, -1};
    return FButtons->Items(index).Rect();
}

// Edges are half open, and where neighbouring keys share a pixel the lower index wins. Disabled
// buttons are found too, so MouseDown and MouseMove check Enabled themselves. -1 means no button,
// as in the gaps between key groups.
int TCustomButtonPanel::ButtonAtPos(int x, int y) const {
    for (int i = 0; i < FButtons->Count(); ++i) {
        const TRect r = FButtons->Items(i).Rect();
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return i;
    }
    return -1;
}

void TCustomButtonPanel::GetButtonsRect(TRect& r) {
    r = ClientRect();
    r.Left += FOffSetX;
    r.Right -= FOffSetX;
    r.Top += FOffSetY;
    r.Bottom -= FOffSetY;
}

// Finds a size that holds the largest content. Caption width and height (a, b) and image width and
// height (d, c_) are maximised separately, so the result can exceed what any single button needs.
void TCustomButtonPanel::GetMaxButtonSize(int& width, int& height) {
    TMeasuringCanvas c;
    c.Font.Assign(FButtonAppearance->Font);
    int a = 0, b = 0, c_ = 0, d = 0;
    for (int i = 0; i < FButtons->Count(); ++i) {
        const TButtonItem& item = FButtons->Items(i);
        const TSize s = c.TextExtent(item.Caption);
        a = std::max(a, s.cx);
        b = std::max(b, s.cy);
        if (item.Image().Graphic() && !item.Image().Graphic()->GetEmpty()) {
            d = std::max(d, item.Image().Width());
            c_ = std::max(c_, item.Image().Height());
        } else if (FImages && item.ImageIndex >= 0) {
            d = std::max(d, FImages->Width());
            c_ = std::max(c_, FImages->Height());
        }
    }
    if (ButtonLayout == ilCaptionLeft || ButtonLayout == ilCaptionRight) {
        // Side by side the widths add up, and the gap counts when both parts exist: offset 4,
        // image 16, gap 2 and caption 30 give 8 + 16 + 2 + 30 = 56.
        width = 2 * FButtonOffSetX + d + (a > 0 ? (d > 0 ? FCaptionGap : 0) + a : 0);
        height = std::max(c_, b) + 2 * FButtonOffSetY;
    } else {
        width = std::max(d, a) + 2 * FButtonOffSetX;
        height = 2 * FButtonOffSetY + c_ + (b > 0 ? (c_ > 0 ? FCaptionGap : 0) + b : 0);
    }
}

void TCustomButtonPanel::ClearButtons() {
    FButtons->Clear();
    // Both are indexes into the list just emptied and could mark a wrong key after a rebuild.
    FButtonHot = FButtonDown = -1;
}

// The clear is required: with buttons present, CreateButtons just lays out what is there.
void TCustomButtonPanel::RebuildButtons() {
    ClearButtons();
    CreateButtons();
}

namespace {

// Name identifies the key for IsCalculatorSet. Tag equals the digit on the number keys and is 10
// or more on the others. Special selects the second text colour.
struct TKeyDef {
    const char* Name;
    const char* Caption;
    int Tag;
    bool Special;
};

// The calculator keys in collection order; LayoutButtons places them by this order.
constexpr TKeyDef kCalculatorKeys[28] = {
    {"BTN_ON", "", 30, false},      {"BTN_BACK", "Back", 31, true}, {"BTN_CE", "CE", 32, true},
    {"BTN_C", "C", 16, true},       {"BTN_MC", "MC", 33, true},     {"BTN_MR", "MR", 34, true},
    {"BTN_MS", "MS", 35, true},     {"BTN_M+", "M+", 36, true},     {"BTN_0", "0", 0, false},
    {"BTN_1", "1", 1, false},       {"BTN_4", "4", 4, false},       {"BTN_7", "7", 7, false},
    {"BTN_8", "8", 8, false},       {"BTN_5", "5", 5, false},       {"BTN_2", "2", 2, false},
    {"BTN_+/-", "+/-", 14, false},  {"BTN_.", ".", 15, false},      {"BTN_3", "3", 3, false},
    {"BTN_6", "6", 6, false},       {"BTN_9", "9", 9, false},       {"BTN_/", "/", 13, true},
    {"BTN_*", "*", 12, true},       {"BTN_-", "-", 11, true},       {"BTN_+", "+", 10, true},
    {"BTN_=", "=", 17, true},       {"BTN_1/x", "1/x", 38, false},  {"BTN_%", "%", 18, false},
    {"BTN_sqrt", "sqrt", 37, true},
};

}  // namespace

void TCustomButtonPanel::CreateButtons() {
    if (FButtons->Count() == 0 && FButtonPanelType == plCalculator) {
        for (const TKeyDef& k : kCalculatorKeys) {
            TButtonItem& item = FButtons->Add();
            item.Name = QString::fromLatin1(k.Name);
            item.Caption = QString::fromLatin1(k.Caption);
            item.Tag = k.Tag;
            item.Special = k.Special;
            if (k.Special) item.CaptionColor = 0x000080;
        }
    }
    LayoutButtons();
}

// The collection holds exactly the calculator keys, by name, in their order.
bool TCustomButtonPanel::IsCalculatorSet() const {
    // The count check also keeps the loop within the collection, and both numbers must change
    // along with the size of kCalculatorKeys. Captions are not compared, so translated ones still
    // pass.
    if (FButtons->Count() != 28) return false;
    for (int i = 0; i < 28; ++i)
        if (FButtons->Items(i).Name != QLatin1String(kCalculatorKeys[i].Name)) return false;
    return true;
}

// Arranges 6 columns by 5 rows: one row on top, then a block of 4. Keys are addressed by
// collection index, hence the test for the exact set; other collections keep the positions they
// have.
void TCustomButtonPanel::LayoutButtons() {
    if (FButtonPanelType != plCalculator || !IsCalculatorSet()) return;
    TRect R;
    GetButtonsRect(R);
    const int G = 4;
    // Two gaps separate column 1, columns 2 to 4 and columns 5 to 6; one gap sets off the top row.
    // An area of 218 by 144 gives W = 210 / 6 = 35 and H = 140 / 5 = 28.
    const int W = (R.Right - R.Left - 2 * G) / 6;
    const int H = (R.Bottom - R.Top - G) / 5;
    const int T1 = R.Top + H + G;
    // Within a block the step is one less than the key size, so neighbouring keys overlap by a
    // pixel instead of doubling their borders. With R.Top = 0 and H = 28 the rows start at 0, 32,
    // 59, 86 and 113.
    const int rows[5] = {R.Top, T1, T1 + (H - 1), T1 + 2 * (H - 1), T1 + 3 * (H - 1)};
    const int C1 = R.Left, C2 = C1 + W + G, C3 = C2 + W - 1, C4 = C3 + W - 1, C5 = C4 + W + G,
              C6 = C5 + W - 1;
    const int E = C6 + W;
    auto place = [&](int index, int left, int top, int width) {
        TButtonItem& b = FButtons->Items(index);
        b.Left = left;
        b.Top = top;
        b.Width = width;
        b.Height = H;
    };
    // Collection indexes of the keypad, rows 1 to 4 per column.
    const int columns[6][4] = {{4, 5, 6, 7},     {11, 10, 9, 8},   {12, 13, 14, 15},
                               {19, 18, 17, 16}, {20, 21, 22, 23}, {27, 26, 25, 24}};
    const int lefts[6] = {C1, C2, C3, C4, C5, C6};
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 4; ++r) place(columns[c][r], lefts[c], rows[r + 1], W);
    place(0, C1, R.Top, W);
    const int L = C1 + W + G;
    const int K = (E - L - 2 * G) / 3;
    place(1, L, R.Top, K);
    place(2, L + K + G, R.Top, K);
    // The last key takes what the division by 3 leaves over, so the top row ends flush with the
    // columns below. With L = 39 and E = 215, K is 56 and this key runs from 159 to 215.
    place(3, L + 2 * K + 2 * G, R.Top, E - (L + 2 * K + 2 * G));
}

void TCustomButtonPanel::InvalidateButton(int index) {
    if (index < 0 || index >= FButtons->Count()) return;
    TRect r = FButtons->Items(index).Rect();
    // The margin matches the reach of the glow in DrawGlossyButton. With the bare rectangle, glow
    // around a key would remain on screen after it stops being hot.
    r.Left -= 8;
    r.Top -= 8;
    r.Right += 8;
    r.Bottom += 8;
    InvalidateRect(&r, true);
}

void TCustomButtonPanel::ButtonClick(int index) {
    if (OnButtonClick) OnButtonClick(this, index);
}

void TCustomButtonPanel::Paint() {
    TCanvas& c = Canvas();
    c.Brush.SetColor(Color());
    c.FillRect(ClientRect());
    if (!FDuvAdevAvoz) {
        c.Brush.SetStyle(bsClear);
        c.Pen.SetColor(clBlack);
        c.Pen.SetWidth(1);
        c.Rectangle(ClientRect());
        c.Brush.SetStyle(bsSolid);
    }
    // The hot button is drawn last because its glow spreads over its neighbours, which would
    // otherwise paint over it.
    for (int i = 0; i < FButtons->Count(); ++i)
        if (i != FButtonHot) DrawButton(i, &c);
    if (FButtonHot >= 0) DrawButton(FButtonHot, &c);
}

void TCustomButtonPanel::DrawButton(int index, TCanvas* canvas) {
    if (index < 0 || index >= FButtons->Count() || !canvas) return;
    const TButtonItem& item = FButtons->Items(index);
    const TRect r = item.Rect();
    if (r.Left < 0 && r.Right < 0) return;
    const TButtonAppearance& a = *FButtonAppearance;
    TColor border = a.BorderColor(), from = a.Color(), to = a.ColorTo(), glow = clNone;
    // Pressed is tested before hot, since a key held down under the mouse is usually both.
    if (index == FButtonDown) {
        border = a.BorderColorDown();
        from = a.ColorDown();
        to = a.ColorDownTo();
        glow = a.GlowColorDown;
    } else if (index == FButtonHot) {
        border = a.BorderColorHot();
        from = a.ColorHot();
        to = a.ColorHotTo();
        glow = a.GlowColorHot;
    }
    DrawGlossyButton(*canvas, r, border, 0xE7E0C7, from, to, glow, a.ShineColor);

    int iw = 0, ih = 0;
    const bool picture = item.Image().Graphic() && !item.Image().Graphic()->GetEmpty();
    if (picture) {
        iw = item.Image().Width();
        ih = item.Image().Height();
    } else if (FImages && item.ImageIndex >= 0) {
        iw = FImages->Width();
        ih = FImages->Height();
    }
    TRect content{r.Left + FButtonOffSetX, r.Top + FButtonOffSetY, r.Right - FButtonOffSetX,
                  r.Bottom - FButtonOffSetY};
    canvas->Font.Assign(a.Font);
    // Must follow the Assign, which brings the font's own colour with it. The choice depends on
    // Special, not on CaptionColor.
    canvas->Font.SetColor(item.Special ? a.SpecialTextColor() : a.TextColor());
    canvas->Brush.SetStyle(bsClear);
    const int y = content.Top + (content.Height() - ih) / 2;
    auto drawImage = [&](int x, int top) {
        if (iw == 0 && ih == 0) return;
        if (picture)
            item.Image().Graphic()->Draw(*canvas, {x, top, x + iw, top + ih});
        else
            FImages->Draw(*canvas, x, top, item.ImageIndex, item.Enabled);
    };
    auto drawCaption = [&](TRect box, bool centreH) {
        if (item.Caption.isEmpty()) return;
        std::uint32_t flags = DT_SINGLELINE | DT_VCENTER | (centreH ? DT_CENTER : DT_LEFT);
        canvas->DrawText(item.Caption, box, flags);
    };
    // The caption gets the room the image leaves. ilCaptionLeft and ilCaptionTop put the image
    // right after the measured text, not at the far edge: with content starting at 4 and text 30
    // wide, the image goes to x = 34.
    switch (ButtonLayout) {
        case ilCaptionLeft:
            content.Right -= iw;
            drawCaption(content, iw == 0);
            drawImage(content.Left + canvas->TextWidth(item.Caption), y);
            break;
        case ilCaptionRight:
            drawImage(content.Left, y);
            content.Left += iw;
            drawCaption(content, iw == 0);
            break;
        case ilCaptionTop:
            content.Bottom -= ih;
            drawCaption(content, true);
            drawImage(content.Left, content.Top + canvas->TextHeight(item.Caption));
            break;
        case ilCaptionBottom:
            drawImage(content.Left, item.Caption.isEmpty() ? y : content.Top);
            content.Top += ih;
            drawCaption(content, true);
            break;
    }
    canvas->Brush.SetStyle(bsSolid);
}

// Moves the hot or the pressed mark, whichever field is passed. The old key is invalidated, as its
// outer glow has to be erased; the new one is drawn at once. A disabled target leaves the mark
// where it was.
void TCustomButtonPanel::SetStateButton(int& field, int index) {
    if (index == field) return;
    if (index >= 0 && index < FButtons->Count() && !FButtons->Items(index).Enabled) return;
    const int old = field;
    // Cleared before the old key is invalidated, so a repaint in between already shows it without
    // this mark.
    field = -1;
    if (old >= 0) InvalidateButton(old);
    field = index;
    if (index >= 0 && index < FButtons->Count()) DrawButton(index, &Canvas());
}

void TCustomButtonPanel::SetHotButton(int index) {
    SetStateButton(FButtonHot, index);
}

void TCustomButtonPanel::SetDownButton(int index) {
    SetStateButton(FButtonDown, index);
}

void TCustomButtonPanel::Resize() {
    TCustomControl::Resize();
    LayoutButtons();
}

void TCustomButtonPanel::Dispatch(TMessage& m) {
    TCustomControl::Dispatch(m);
    if (m.Msg == CM_MOUSELEAVE && FButtonHot >= 0) SetHotButton(-1);
}

void TCustomButtonPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    const int i = ButtonAtPos(x, y);
    // A press just marks the key; the click is decided on release. The mouse button is not
    // examined.
    if (i >= 0 && FButtons->Items(i).Enabled) SetDownButton(i);
}

void TCustomButtonPanel::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    const int i = ButtonAtPos(x, y);
    if (i < 0) {
        if (FButtonHot >= 0) SetHotButton(-1);
    } else if (i != FButtonHot) {
        // Over a disabled key -1 is passed, since SetStateButton would ignore the disabled index
        // and leave the previous key hot.
        SetHotButton(FButtons->Items(i).Enabled ? i : -1);
    }
}

void TCustomButtonPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (FButtonDown < 0) return;
    const int pressed = FButtonDown;
    const bool counts = ButtonAtPos(x, y) == pressed;
    // The key is released before the click goes out, so the handler finds no key marked as
    // pressed. Letting go elsewhere ends the press without a click.
    SetDownButton(-1);
    if (counts) ButtonClick(pressed);
}

}  // namespace grid
