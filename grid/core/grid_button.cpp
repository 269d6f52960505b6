/*
 * Runs a flat or framed button that clicks, toggles or belongs to a one-down group, and paints it
 * from stored colours and glyphs. Mouse handlers and SetDown move two shared fields: FDown, the
 * lasting toggle value, and FState, the look of the moment, which Paint also corrects before it
 * draws. Buttons of a group keep in step through a message sent to their siblings, who read the
 * sender's fields, so those must be set before the message goes out. Paint draws the background
 * and hands the remaining rectangle to DrawContent for glyph and caption.
 */
#include "grid/core/grid_button.h"

#include <cmath>

#include "grid/support/cell_drawing.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/menus.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/theme.h"

namespace grid {

namespace {

// Red sits in the low byte and blue in the third, so 0xCCF4FF is red 0xFF, green 0xF4, blue 0xCC.
int Red(ui::TColor c) {
    return static_cast<int>(c & 0xFF);
}
int Green(ui::TColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(ui::TColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// Windows XP reports version 5.1, so 5.0 fails the test while 5.1 and any major version above 5
// pass.
bool SystemIsXPOrLater() {
    const ui::TPlatformFacts& f = ui::PlatformFacts();
    return f.WindowsMajor > 5 || (f.WindowsMajor == 5 && f.WindowsMinor >= 1);
}

// The entries of kLooks fill these fields by position, so reordering the fields means reordering
// every row. A clNone in a "To" field asks for a plain fill instead of a gradient.
struct TLookPreset {
    ui::TColor Color, ColorTo, Hot, HotTo, Down, DownTo, Checked, CheckedTo, BorderDown, BorderHot;
    bool Rounded;
};

constexpr ui::TColor N = ui::clNone;
// Looks 2 to 4 differ only in their normal colours.
constexpr ui::TColor kHot2 = 0xCCF4FF, kHotTo2 = 0x91D0FF, kDown2 = 0x4E91FE, kDownTo2 = 0x8ED3FF,
                     kChecked2 = 0x8ED3FF, kCheckedTo2 = 0x55ADFF;
// SetLook uses its value as the index here, and ThemeAdapt counts on rows 1 to 4 keeping their
// places. Adding a row also needs the upper bound in SetLook raised.
const TLookPreset kLooks[] = {
    {0xEDF1F1, 0xDFEBEB, 0xFAFCFC, 0xE5ECED, 0xE0E6E7, 0xD8E0E1, 0xFFFFFF, N, 0xAF987A, 0xC3CECE, true},
    {ui::clBtnFace, N, 0xEED2C1, N, 0xE2B598, N, 0xE8E6E1, N, 0xC56A31, 0xC56A31, false},
    {0xFDEADA, 0xE4AE88, kHot2, kHotTo2, kDown2, kDownTo2, kChecked2, kCheckedTo2, 0, 0, false},
    {0xCFF0EA, 0x8CC0B1, kHot2, kHotTo2, kDown2, kDownTo2, kChecked2, kCheckedTo2, 0, 0, false},
    {0xECE2E1, 0xB39698, kHot2, kHotTo2, kDown2, kDownTo2, kChecked2, kCheckedTo2, 0, 0, false},
    {ui::clBtnFace, N, ui::clBtnFace, N, 0xD8D3D2, N, 0xCAC7C7, N, N, N, false},
    {0xCAFFFF, 0xA6FFFF, 0xA8F0FD, 0x7CE9FC, 0x4DE0FB, 0x7AE9FC, 0xB5E6F2, 0x9CDDED, 0x808080, 0x808080,
     false},
};

// Draws the bitmap with its bottom-left colour left out.
void DrawTransparent(ui::TCanvas& canvas, int x, int y, const ui::TBitmap& b) {
    // Works on a copy, because the transparency settings would otherwise have to be written into
    // the caller's bitmap. The bitmap must not be empty, since the bottom-left pixel is read;
    // DrawContent tests for that before it calls.
    ui::TBitmap copy;
    copy.Assign(&b);
    copy.Transparent = true;
    // QRgb is 0xRRGGBB; the framework's colours are blue-green-red.
    const QRgb p = b.Image().pixel(0, b.Height() - 1);
    copy.TransparentColor = static_cast<ui::TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    canvas.Draw(x, y, copy);
}

}  // namespace

// A scheme is reported only when themes are both supported and active; theme names are compared
// without regard to case. ThemeAdapt treats the 0 for everything else as a request for the plain
// look.
int GridButtonXPScheme() {
    if (!SystemIsXPOrLater() || !ui::IsThemeActive()) return 0;
    const QString name = ui::GetCurrentThemeName().left(255);
    if (name.compare(QLatin1String("NormalColor"), Qt::CaseInsensitive) == 0) return 1;
    if (name.compare(QLatin1String("HomeStead"), Qt::CaseInsensitive) == 0) return 2;
    if (name.compare(QLatin1String("Metallic"), Qt::CaseInsensitive) == 0) return 3;
    return 0;
}

void GridButtonGradient(ui::TCanvas& canvas, ui::TColor from, ui::TColor to, ui::TColor frame,
                        const ui::TRect& r) {
    // System colours such as clBtnFace are not plain channel values, so both ends are resolved
    // before Red, Green and Blue take them apart.
    from = ui::ColorToRGB(from);
    to = ui::ColorToRGB(to);
    const int h = r.Height();
    canvas.Brush.SetStyle(ui::bsSolid);
    for (int i = 0; i < 16; ++i) {
        // Each band moves a sixteenth of the way, so the last one stands at 15/16 and `to` itself
        // is not reached: from red 0 to red 160 the bands run 0, 10, 20 up to 150.
        const int red = Red(from) + RoundToInt(i * (Red(to) - Red(from)) / 16.0);
        const int green = Green(from) + RoundToInt(i * (Green(to) - Green(from)) / 16.0);
        const int blue = Blue(from) + RoundToInt(i * (Blue(to) - Blue(from)) / 16.0);
        canvas.Brush.SetColor(static_cast<ui::TColor>(red | (green << 8) | (blue << 16)));
        // Positions are rounded one by one, so each band is made a pixel taller to leave no gap,
        // and the next band paints over the excess. With a height of 32 from top 0, bands start at
        // 0, 2, 4 and are 3 high; the last starts at 30 and would end at 33 without the limit.
        const int top = r.Top + RoundToInt(i * h / 16.0);
        // The last band stops at the rectangle's bottom rather than one pixel below it.
        const int bottom = std::min(r.Bottom, top + RoundToInt(h / 16.0) + 1);
        canvas.FillRect(ui::Rect(r.Left, top, r.Right, bottom));
    }
    // The frame comes after the bands, which would otherwise cover it.
    if (frame != ui::clNone) {
        canvas.Brush.SetColor(frame);
        canvas.FrameRect(r);
    }
}

// All five bitmaps exist from here on, so the getters and painting code dereference them without a
// null test; a glyph that is not set is an empty bitmap.
TZvGridButton::TZvGridButton(ui::TComponent* owner)
    : TGraphicControl(owner),
      FIsComCtl6(ui::PlatformFacts().CommonControlsMajor > 5),
      FGlyph(std::make_unique<ui::TBitmap>()),
      FGlyphDisabled(std::make_unique<ui::TBitmap>()),
      FGlyphHot(std::make_unique<ui::TBitmap>()),
      FGlyphDown(std::make_unique<ui::TBitmap>()),
      FGlyphShade(std::make_unique<ui::TBitmap>()) {
    SetColor(ui::clBtnFace);
    SetBounds(0, 0, 22, 23);
    SetParentFont(true);
    // The button fires Click itself, after its group and toggle state are settled.
    SetControlStyle((ControlStyle() | ui::csCaptureMouse | ui::csDoubleClicks) &
                    ~std::uint32_t{ui::csClickEvents});
}

TZvGridButton::~TZvGridButton() = default;

// SetGlyph and SetShaded put off the silhouette while properties are being loaded, so it is made
// here, once the glyph is in place. Adapting to the theme last lets the preset win over colours
// that were loaded.
void TZvGridButton::Loaded() {
    TGraphicControl::Loaded();
    if (FShaded) MakeShade();
    if (FAutoThemeAdapt) ThemeAdapt();
}

void TZvGridButton::Click() {
    TGraphicControl::Click();
}

void TZvGridButton::StoreColour(ui::TColor& field, ui::TColor value) {
    field = value;
    Invalidate();
}

void TZvGridButton::StoreAndInvalidate(int& field, int value) {
    if (field == value) return;
    field = value;
    Invalidate();
}

// Joining a group announces itself to the new group: if this button is down, a sibling that is
// down there goes up, and the siblings take over this button's AllowAllUp.
void TZvGridButton::SetGroupIndex(int value) {
    if (value == FGroupIndex) return;
    FGroupIndex = value;
    BroadcastGroup();
}

// The flag belongs to the group as a whole; the broadcast copies it to the siblings, so setting it
// on one button is enough.
void TZvGridButton::SetAllowAllUp(bool value) {
    if (value == FAllowAllUp) return;
    FAllowAllUp = value;
    BroadcastGroup();
}

void TZvGridButton::SetStyle(TZvGridButtonStyle value) {
    FStyle = value;
    Invalidate();
}

void TZvGridButton::SetDown(bool value) {
    if (FGroupIndex == 0 && FStyle == tasButton) value = false;
    // A check button takes the value and leaves without telling its group. Its pressed look for
    // true is not set here; Paint derives it from FDown.
    if (FStyle == tasCheck) {
        FDown = value;
        // A check button let up programmatically shows up again, not pressed.
        if (!value && FState == ui::bsDown) FState = ui::bsUp;
        Repaint();
        return;
    }
    if (value == FDown) return;
    // Past the test above, a button that is down can only be asked to go up, which a group without
    // AllowAllUp refuses.
    if (FDown && !FAllowAllUp) return;
    FDown = value;
    FState = value ? ui::bsExclusive : ui::bsUp;
    Repaint();
    // Sent only after FDown is set, because the siblings read it from the sender to decide whether
    // to go up.
    if (value) BroadcastGroup();
}

// The grid buttons of the same parent hear of a button going down, and of a change of its group.
// Other classes are not told: the kernel's speed button reads the same message's sender as one of
// its own.
void TZvGridButton::BroadcastGroup() {
    // Group 0 means no group, so there is nobody to tell.
    if (FGroupIndex == 0 || !Parent()) return;
    // The pointer is converted to TControl first because the receiver casts the number back to
    // exactly that type; with another base class pointer the address could differ.
    ui::TMessage m{ui::CM_BUTTONPRESSED, static_cast<ui::WPARAM>(FGroupIndex),
                   reinterpret_cast<ui::LPARAM>(static_cast<ui::TControl*>(this)), 0};
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TZvGridButton*>(Parent()->Controls(i)); b && b != this) b->Dispatch(m);
}

void TZvGridButton::SetGlyph(const ui::TBitmap& value) {
    FGlyph->Assign(&value);
    // A disabled glyph that is already present is kept. Pixels of one colour all turn into one
    // grey, so the background still matches the bottom-left pixel and is left out when drawn.
    if (FGlyphDisabled->Empty() && !FGlyph->Empty()) {
        // Grey: half the pixel's mean brightness over a floor of 96.
        QImage img = FGlyph->Image().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // The integer halving keeps the result between 96 for black and 223 for white;
                // pure red has a mean of 85, halved to 42, and gives 138.
                const int g = RoundToInt((qRed(p) + qGreen(p) + qBlue(p)) / 3.0) / 2 + 96;
                img.setPixel(x, y, qRgb(g, g, g));
            }
        FGlyphDisabled->LoadFromImage(img);
    }
    // The silhouette follows the glyph it outlines.
    if (FShaded && !IsLoading()) MakeShade();
    Invalidate();
}

void TZvGridButton::SetGlyphDisabled(const ui::TBitmap& value) {
    FGlyphDisabled->Assign(&value);
    Invalidate();
}

void TZvGridButton::SetGlyphHot(const ui::TBitmap& value) {
    FGlyphHot->Assign(&value);
    Invalidate();
}

void TZvGridButton::SetGlyphDown(const ui::TBitmap& value) {
    FGlyphDown->Assign(&value);
    Invalidate();
}

// Every pixel but those of the bottom-left colour turns grey, on that colour.
void TZvGridButton::MakeShade() {
    // An empty glyph has no bottom-left pixel to read. The silhouette is emptied too, so that
    // DrawContent does not draw one left from an earlier glyph.
    if (FGlyph->Empty()) {
        FGlyphShade->SetSize(0, 0);
        return;
    }
    QImage img = FGlyph->Image().convertToFormat(QImage::Format_RGB32);
    // The background colour is kept as it is, since DrawTransparent later finds it again at the
    // same corner.
    const QRgb key = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, img.pixel(x, y) == key ? key : qRgb(0x80, 0x80, 0x80));
    FGlyphShade->LoadFromImage(img);
}

void TZvGridButton::SetLayout(TButtonLayout value) {
    if (value == FLayout) return;
    FLayout = value;
    Invalidate();
}

void TZvGridButton::SetSpacing(int value) {
    StoreAndInvalidate(FSpacing, value);
}

// A margin of -1 is a valid setting: DrawContent then centres the content.
void TZvGridButton::SetMargin(int value) {
    if (value < -1) return;
    StoreAndInvalidate(FMargin, value);
}

void TZvGridButton::SetFlat(bool value) {
    if (value == FFlat) return;
    FFlat = value;
    Invalidate();
}

void TZvGridButton::SetShowCaption(bool value) {
    if (value == FShowCaption) return;
    FShowCaption = value;
    Invalidate();
}

void TZvGridButton::SetShaded(bool value) {
    FShaded = value;
    // During loading the glyph may not have arrived yet, so Loaded does this work instead.
    if (value && !IsLoading()) MakeShade();
    Invalidate();
}

void TZvGridButton::SetRounded(bool value) {
    FRounded = value;
    Invalidate();
}

void TZvGridButton::SetDropDownButton(bool value) {
    FDropDownButton = value;
    Invalidate();
}

void TZvGridButton::SetAutoXPStyle(bool value) {
    FAutoXPStyle = value;
    Invalidate();
}

// Switching it off leaves the current colours in place; it only stops later theme changes from
// replacing them.
void TZvGridButton::SetAutoThemeAdapt(bool value) {
    FAutoThemeAdapt = value;
    if (value) ThemeAdapt();
}

// A recognised scheme n takes look n + 1, and anything else takes look 1. Colours set one by one
// are overwritten each time this runs.
void TZvGridButton::ThemeAdapt() {
    switch (GridButtonXPScheme()) {
        case 1: SetLook(2); break;
        case 2: SetLook(3); break;
        case 3: SetLook(4); break;
        default: SetLook(1); break;
    }
}

// A preset replaces more than the fills: it also clears the normal border, sets the rounding and
// makes the button flat. Settings meant to differ from the preset have to be made after this call.
void TZvGridButton::SetLook(int value) {
    if (value < 0 || value > 6) return;
    const TLookPreset& p = kLooks[value];
    SetColor(p.Color);
    FColorTo = p.ColorTo;
    FColorHot = p.Hot;
    FColorHotTo = p.HotTo;
    FColorDown = p.Down;
    FColorDownTo = p.DownTo;
    FColorChecked = p.Checked;
    FColorCheckedTo = p.CheckedTo;
    FBorderDownColor = p.BorderDown;
    FBorderHotColor = p.BorderHot;
    FBorderColor = ui::clNone;
    FRounded = p.Rounded;
    FFlat = true;
    // Kept, so that reading Look tells which preset the colours came from.
    FLook = value;
    Invalidate();
}

void TZvGridButton::Notification(ui::TComponent* component, ui::TOperation operation) {
    TGraphicControl::Notification(component, operation);
    // The menu belongs to someone else, so the pointer is dropped when the menu goes away;
    // otherwise the next press on the drop-down part would use a dead object.
    if (operation == ui::opRemove && component == DropDownMenu) DropDownMenu = nullptr;
}

// Cases that end in break go on to the inherited handling at the bottom. Those that return have
// either called it themselves or deliberately keep the message from it.
void TZvGridButton::Dispatch(ui::TMessage& m) {
    switch (m.Msg) {
        case ui::CM_BUTTONPRESSED: {
            auto* control = reinterpret_cast<ui::TControl*>(m.LParam);
            // The check that the control still exists must come before dynamic_cast, which reads
            // the object itself.
            auto* sender = ui::IsLiveControl(control) ? dynamic_cast<TZvGridButton*>(control) : nullptr;
            if (!sender || static_cast<int>(m.WParam) != FGroupIndex || sender == this) return;
            // Only a sender that is down pushes this button up. A sender that is up is merely
            // announcing a changed group or AllowAllUp.
            if (sender->FDown && FDown) {
                FDown = false;
                FState = ui::bsUp;
                Invalidate();
            }
            FAllowAllUp = sender->FAllowAllUp;
            return;
        }
        case ui::CM_MOUSEENTER:
            // While another control holds the mouse capture, for example during a drag that began
            // there, this button does not light up.
            if (Enabled() && (!ui::GetCapture() || ui::GetCapture() == this)) {
                FMouseInControl = true;
                Repaint();
            }
            TGraphicControl::Dispatch(m);
            return;
        case ui::CM_MOUSELEAVE:
            // During a press the hot look stays even when the pointer leaves; MouseUp tests the
            // position again afterwards.
            if (Enabled() && !FDragging) {
                FMouseInControl = false;
                Invalidate();
            }
            TGraphicControl::Dispatch(m);
            return;
        case ui::WM_LBUTTONDBLCLK:
            TGraphicControl::Dispatch(m);
            if (FDown) DblClick();
            return;
        case ui::CM_DIALOGCHAR:
            if (ui::IsAccel(static_cast<char16_t>(m.WParam), Caption()) && Enabled() && Visible() &&
                Parent() && Parent()->Showing()) {
                // The accelerator only fires Click: FDown and the group are untouched. The result
                // of 1 reports the key as handled.
                Click();
                m.Result = 1;
            }
            return;
        case ui::CM_ENABLEDCHANGED:
        case ui::CM_TEXTCHANGED:
        case ui::CM_FONTCHANGED: Invalidate(); break;
        case ui::WM_THEMECHANGED:
        case ui::CM_SYSFONTCHANGED:
            if (FAutoThemeAdapt) ThemeAdapt();
            break;
        case ui::WM_CANCELMODE:
            // The system has called off the press, so the button returns to its resting look. With
            // FDragging cleared, a later MouseUp does not click.
            if (FDragging) {
                FDragging = false;
                FState = FDown ? ui::bsExclusive : ui::bsUp;
                Invalidate();
            }
            break;
        default: break;
    }
    TGraphicControl::Dispatch(m);
}

void TZvGridButton::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != ui::mbLeft || !Enabled()) return;
    // The drop-down part is the rightmost strip: at a client width of 100 it begins at x = 89.
    // Leaving before FDragging is set is what keeps MouseUp from clicking.
    if (FDropDownButton && x > ClientWidth() - 12) {
        // The drop-down part drops down and never clicks.
        FState = ui::bsUp;
        Invalidate();
        if (OnDropDown) OnDropDown(this);
        if (DropDownMenu) {
            const ui::TPoint p = ClientToScreen({0, Height()});
            DropDownMenu->Popup(p.X, p.Y);
        }
        return;
    }
    // A group button that is already down keeps its bsExclusive look while pressed.
    if (!FDown) {
        FState = ui::bsDown;
        Invalidate();
    }
    if (FStyle == tasCheck) {
        FState = ui::bsDown;
        Repaint();
    }
    FDragging = true;
}

void TZvGridButton::MouseMove(ui::TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    // Without a press in progress, a move only refreshes the hot look.
    if (!FDragging) {
        UpdateTracking();
        return;
    }
    // A button that is up follows the pointer, pressed inside and raised outside. One that is down
    // looks the same in both places.
    TButtonState next =
        Inside(x, y) ? (FDown ? ui::bsExclusive : ui::bsDown) : (FDown ? ui::bsExclusive : ui::bsUp);
    if (FStyle == tasCheck && FDown) next = ui::bsDown;
    if (next != FState) {
        FState = next;
        Invalidate();
    }
}

void TZvGridButton::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    // Releases without a press that started on the button end here, among them those after the
    // drop-down part.
    if (!FDragging) return;
    FDragging = false;
    const bool inside = Inside(x, y);
    if (FGroupIndex == 0) {
        FState = ui::bsUp;
        // A check button toggles only when released inside, as its Click then reports: a press
        // dragged out is cancelled.
        if (FStyle == tasCheck && inside) FDown = !FDown;
        if (inside) Invalidate();
    } else if (inside) {
        // SetDown applies the group rules, so releasing on the last button down of a group without
        // AllowAllUp leaves it down, yet Click still fires.
        SetDown(!FDown);
        if (FDown) Repaint();
    } else {
        if (FDown) FState = ui::bsExclusive;
        Repaint();
    }
    // Click comes after the toggle, so its handlers read the new value of Down.
    if (inside) Click();
    UpdateTracking();
}

// A flat button re-tests whether the pointer is still over it.
void TZvGridButton::UpdateTracking() {
    // Framed buttons rely on the enter and leave messages alone.
    if (!FFlat || !Enabled() || !Parent()) return;
    const ui::TPoint p = Parent()->ScreenToClient(ui::GetCursorPos());
    // Asking the parent which control lies under the pointer, rather than comparing bounds, means
    // a control covering this one counts as not being over it.
    const bool over = Parent()->ControlAtPos(p, false) == this;
    if (over != FMouseInControl) {
        FMouseInControl = over;
        Invalidate();
    }
}

// A fill of the button's look: a rectangle in `from` (framed in `frame`, or in `from` without
// one), or the gradient to `to`.
void TZvGridButton::FillLook(ui::TCanvas& c, ui::TColor from, ui::TColor to, ui::TColor frame,
                             const ui::TRect& r) const {
    // Rectangle outlines with the pen as well as filling, so without a frame the pen takes the
    // fill colour and the edge disappears into it.
    if (to == ui::clNone) {
        c.Brush.SetStyle(ui::bsSolid);
        c.Brush.SetColor(from);
        c.Pen.SetColor(frame == ui::clNone ? from : frame);
        c.Rectangle(r);
    } else {
        GridButtonGradient(c, from, to, frame, r);
    }
}

void TZvGridButton::Paint() {
    ui::TCanvas& c = Canvas();
    c.Font.Assign(Font());
    c.Pen.SetWidth(1);
    c.Pen.SetStyle(ui::psSolid);
    // Enabled is turned into FState here, at painting time. Disabling also drops a press in
    // progress, and enabling again restores the look that FDown calls for.
    if (!Enabled()) {
        FState = ui::bsDisabled;
        FDragging = false;
    } else if (FState == ui::bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? ui::bsExclusive : ui::bsUp;
    }
    // SetDown and MouseUp do not give a checked button its pressed look; it is set here from FDown
    // before anything is drawn.
    if (FStyle == tasCheck && FDown) FState = ui::bsDown;

    ui::TRect r = ClientRect();
    const bool hot = FMouseInControl && Enabled() && !Designing();
    if (FFlat) {
        // The fill is drawn one pixel in, which leaves room for the rounded outline that is drawn
        // one pixel outside it.
        if (FBorderDownColor == ui::clNone || FRounded) r = r.Inflate(-1, -1);
        if (!hot) {
            if (FStyle == tasCheck && FDown)
                FillLook(c, FColorChecked, FColorCheckedTo, FBorderDownColor, r);
            else if (FColorTo == ui::clNone)
                FillLook(c, Color(), ui::clNone, ui::clNone, r);
            else
                GridButtonGradient(c, Color(), FColorTo,
                                   FRounded ? ui::clNone : (FDown ? FBorderDownColor : FBorderColor), r);
            if (FBorderColor != ui::clNone) {
                // With a clear brush only the outline is drawn; a solid one would paint over the
                // fill just made.
                c.Brush.SetStyle(ui::bsClear);
                c.Pen.SetColor(FBorderColor);
                if (FRounded) {
                    const ui::TRect g = r.Inflate(1, 1);
                    c.RoundRect(g.Left, g.Top, g.Right, g.Bottom, 8, 8);
                } else {
                    c.Rectangle(r);
                }
                c.Brush.SetStyle(ui::bsSolid);
            }
        } else {
            const bool checked = FStyle == tasCheck && FDown && FState != ui::bsDown;
            const ui::TColor frame = FState == ui::bsDown || checked ? FBorderDownColor : FBorderHotColor;
            if (FState == ui::bsDown)
                FillLook(c, FColorDown, FColorDownTo, frame, r);
            else if (checked)
                FillLook(c, FColorChecked, FColorCheckedTo, frame, r);
            else
                FillLook(c, FColorHot, FColorHotTo, frame, r);
            const ui::TColor line = FState == ui::bsDown ? FBorderDownColor : FBorderHotColor;
            if (line != ui::clNone) {
                c.Pen.SetColor(line);
                if (FRounded) {
                    c.Brush.SetStyle(ui::bsClear);
                    const ui::TRect g = r.Inflate(1, 1);
                    c.RoundRect(g.Left, g.Top, g.Right, g.Bottom, 8, 8);
                    c.Brush.SetStyle(ui::bsSolid);
                }
                if (FDropDownButton) {
                    c.MoveTo(r.Right - 12, r.Top);
                    c.LineTo(r.Right - 12, r.Bottom);
                }
            }
        }
        r = r.Inflate(-1, -1);
    } else {
        const bool pressed = FState == ui::bsDown || FState == ui::bsExclusive;
        bool themed = false;
        // Themed drawing has to be asked for with AutoXPStyle and also needs a suitable system,
        // version 6 common controls and an active theme.
        if (SystemIsXPOrLater() && FAutoXPStyle && FIsComCtl6 && ui::IsThemeActive()) {
            if (ui::HTHEME theme = ui::OpenThemeData(Parent(), QStringLiteral("button"))) {
                themed = ui::DrawThemeBackground(theme, c, 1, pressed ? 3 : FMouseInControl ? 2 : 1, r);
                ui::CloseThemeData(theme);
            }
        }
        // The classic frame also steps in when the theme could not be opened or did not draw.
        if (!themed)
            c.DrawFrameControl(r, ui::DFC_BUTTON, ui::DFCS_BUTTONPUSH | (pressed ? ui::DFCS_PUSHED : 0u));
        r = r.Inflate(-2, -2);
    }

    ui::TPoint offset{0, 0};
    if (FState == ui::bsDown || FState == ui::bsExclusive) {
        // A group button that is down gets the checked fill over its background, except when flat
        // and hot, where the hot fill stays. Inflating by one takes back a pixel of the earlier
        // shrinking.
        if (FState == ui::bsExclusive && !(FFlat && hot))
            FillLook(c, FColorChecked, FColorCheckedTo, ui::clNone, r.Inflate(1, 1));
        if (!FFlat && !Designing()) offset = {1, 1};
    } else if (FFlat && hot && FShaded) {
        // The glyph is lifted off its silhouette: with a caption, a glyph that rests at x = 10 is
        // drawn at 9 and its shade at 11. DrawContent moves the caption back by one, so the text
        // stays still.
        offset = {-1, -1};
    }
    // The arrow takes the same 12 pixels that MouseDown tests. With r.Right at 100 it spans 92 to
    // 96, and the content is then laid out in the space that ends at 88.
    if (FDropDownButton) {
        const int middle = r.Top + r.Height() / 2;
        c.Brush.SetStyle(ui::bsSolid);
        c.Brush.SetColor(Font().Color());
        c.Pen.SetColor(Font().Color());
        c.Polygon({{r.Right - 8, middle - 1}, {r.Right - 4, middle - 1}, {r.Right - 6, middle + 1}});
        r.Right -= 12;
    }
    // A group button that is down is passed on as pressed whatever FState holds, so it shows the
    // down glyph if there is one.
    DrawContent(c, r.Offset(offset.X, offset.Y), FDown && FGroupIndex != 0 ? ui::bsDown : FState, hot);
}

// The glyph and the caption, laid out as a speed button lays them out.
void TZvGridButton::DrawContent(ui::TCanvas& c, const ui::TRect& r, TButtonState state, bool hot) {
    // The down glyph goes before the hot one and that before the disabled one; a state whose own
    // glyph is empty falls back to the main glyph.
    const ui::TBitmap* glyph = FGlyph.get();
    if ((state == ui::bsDown || state == ui::bsExclusive) && !FGlyphDown->Empty())
        glyph = FGlyphDown.get();
    else if (hot && !FGlyphHot->Empty())
        glyph = FGlyphHot.get();
    else if (state == ui::bsDisabled && !FGlyphDisabled->Empty())
        glyph = FGlyphDisabled.get();

    const QString caption = FShowCaption ? Caption() : QString();
    const int gw = glyph->Empty() ? 0 : glyph->Width();
    const int gh = glyph->Empty() ? 0 : glyph->Height();
    int tw = 0, th = 0;
    if (!caption.isEmpty()) {
        // DT_CALCRECT draws nothing and only resizes the rectangle to the text.
        ui::TRect m = ui::Rect(0, 0, r.Width(), 0);
        c.DrawText(caption, m, ui::DT_CALCRECT | ui::DT_SINGLELINE);
        tw = m.Width();
        th = m.Height();
    }
    const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    const int cw = r.Width(), ch = r.Height();
    ui::TPoint gp{0, 0}, tp{0, 0};
    if (horizontal) {
        // Adding one rounds an odd remainder up: a 16 pixel glyph in a height of 21 starts at 3.
        gp.Y = (ch - gh + 1) / 2;
        tp.Y = (ch - th + 1) / 2;
    } else {
        gp.X = (cw - gw + 1) / 2;
        tp.X = (cw - tw + 1) / 2;
    }
    // The gap exists only between two things; a glyph or caption alone is centred without it.
    int spacing = gw == 0 || tw == 0 ? 0 : FSpacing;
    int margin = FMargin;
    const int available = horizontal ? cw : ch;
    const int content = horizontal ? gw + tw : gh + th;
    // With width 100, glyph 16, text 40 and spacing 4, the margin is 41 / 2 = 20: the glyph starts
    // at 20 and the text runs from 40 to 80. With spacing -1 as well, margin and gap both become
    // 44 / 3 = 14.
    if (margin == -1) {
        if (spacing == -1) {
            margin = (available - content) / 3;
            spacing = margin;
        } else {
            margin = (available - content - spacing + 1) / 2;
        }
    } else if (spacing == -1) {
        // A fixed margin with free spacing puts the text midway in what is left: with margin 10
        // and the same sizes the gap is 34 / 2 = 17, and 17 remain after the text.
        spacing = (available - margin - content) / 2;
    }
    // Only the direction along which glyph and caption follow each other is settled here; the
    // other one was centred above. Right and bottom layouts measure the margin from the far edge.
    switch (FLayout) {
        case blGlyphLeft:
            gp.X = margin;
            tp.X = gp.X + gw + spacing;
            break;
        case blGlyphRight:
            gp.X = cw - margin - gw;
            tp.X = gp.X - spacing - tw;
            break;
        case blGlyphTop:
            gp.Y = margin;
            tp.Y = gp.Y + gh + spacing;
            break;
        case blGlyphBottom:
            gp.Y = ch - margin - gh;
            tp.Y = gp.Y - spacing - th;
            break;
    }
    gp = {gp.X + r.Left, gp.Y + r.Top};
    tp = {tp.X + r.Left, tp.Y + r.Top};
    // A button without caption shows its glyph at its top-left corner.
    if (caption.isEmpty()) gp = {0, 0};

    if (gw > 0) {
        // The silhouette goes first so that the glyph covers it, leaving only the shifted edge
        // visible.
        if (hot && FShaded && Enabled() && state != ui::bsDown && !FGlyphShade->Empty()) {
            const ui::TPoint sp = caption.isEmpty() ? gp : ui::TPoint{gp.X + 2, gp.Y + 2};
            DrawTransparent(c, sp.X, sp.Y, *FGlyphShade);
        }
        DrawTransparent(c, gp.X, gp.Y, *glyph);
    }
    if (caption.isEmpty()) return;
    // Undoes the lift that Paint gave the whole rectangle, under the matching conditions.
    if (FFlat && hot && FShaded && Enabled() && state != ui::bsDown && state != ui::bsExclusive)
        tp = {tp.X + 1, tp.Y + 1};
    c.Brush.SetStyle(ui::bsClear);
    const std::uint32_t flags = ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE;
    ui::TRect tr = ui::Bounds(tp.X, tp.Y, tw, th);
    // A light copy one pixel down and right under the darker text gives the engraved look. The
    // changed font colour does not last, because Paint assigns the font afresh each time.
    if (state == ui::bsDisabled) {
        ui::TRect shadow = tr.Offset(1, 1);
        c.Font.SetColor(ui::clBtnHighlight);
        c.DrawText(caption, shadow, flags);
        c.Font.SetColor(ui::clBtnShadow);
    }
    c.DrawText(caption, tr, flags);
    c.Brush.SetStyle(ui::bsSolid);
}

}  // namespace grid
