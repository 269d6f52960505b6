// The drop-down edit's life cycle: construction, opening and placing the pop-up, closing it, the
// keys and wheel turns that reach it, and the settings whose writers act.
#include "grid/dropdowns/drop_down.h"

#include <algorithm>

#include "grid/dropdowns/popup_limits.h"
#include "platform/ui/application.h"
#include "platform/ui/hints.h"
#include "platform/ui/label.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

namespace grid {

using namespace ui;

namespace {
// The drop button and the mouse refuse to reopen a pop-up that lost its activation this recently:
// the click that closed it must not open it again.
constexpr std::uint32_t kReopenGuardMs = 250;
}  // namespace

// The pop-up and the button are not made here but in AfterConstruction: CreateDropDownForm is
// virtual, and a virtual call from a constructor would not reach a derived class's override.
TZvCustomDropDown::TZvCustomDropDown(TComponent* owner) : TCustomMaskEdit(owner) {
    SetBounds(Left(), Top(), 200, 21);
    SetControlStyle(ControlStyle() & ~csSetCaption);
    FDropDownHeader = std::make_unique<THeaderAppearance>();
    FDropDownFooter = std::make_unique<TFooterAppearance>();
    // Header and footer share one handler, and it captures this, so both appearance objects must
    // stay owned by this edit.
    FDropDownHeader->OnChange = FDropDownHeader->OnButtonsChanged = [this] { AppearanceChanged(); };
    FDropDownFooter->OnChange = FDropDownFooter->OnButtonsChanged = [this] { AppearanceChanged(); };
    FButtonAppearance = std::make_unique<TZvButtonAppearance>();
    const TPlatformFacts& facts = PlatformFacts();
    // Windows XP reports itself as 5.1, so 5.0 gives false while 5.1, 5.2 and 6.0 give true.
    FIsWinXP = facts.WindowsMajor > 5 || (facts.WindowsMajor == 5 && facts.WindowsMinor >= 1);
    FIsThemed = facts.CommonControlsMajor > 5;
    FLabelFont.OnChange = [this] { UpdateLabel(); };
}

TZvCustomDropDown::~TZvCustomDropDown() {
    // The pop-up and the button are owned components; the owner frees them, newest first. Their
    // links back to the edit are cut here so nothing reaches a half-destroyed edit.
    if (FDropDownForm) {
        FDropDownForm->OnHide = nullptr;
        FDropDownForm->DuvAdevAvoz = nullptr;
    }
    if (FButton) FButton->OnClick = nullptr;
    FLabelFont.OnChange = nullptr;
}

// Second stage of construction, run when the whole object exists, so overrides are reached.
// FConstructed makes a repeated call harmless.
void TZvCustomDropDown::AfterConstruction() {
    if (FConstructed) return;
    FConstructed = true;
    // At design time no pop-up is made here and FDropDownForm stays null, which is one reason the
    // methods below test it before use.
    if (!(ComponentState() & csDesigning)) CreateDropDownForm();
    CreateDropDownButton();
    SetText(QString());
    // FOldText is the text a cancelled drop-down puts back, so it starts out equal to the empty
    // text set above.
    FOldText.clear();
    SetSelectionColorStyle(scOffice2007);
    SetComponentStyle(tsOffice2007Luna);
    UpdateLayout();
}

// One byte per part, highest first: 1, 3, 2, 4 pack into 0x01030204, so two versions compare
// correctly as plain numbers. Each part must stay within 0 to 255 or it spills into its neighbour.
std::uint32_t TZvCustomDropDown::GetVersionNr() const {
    return (1u << 24) | (3u << 16) | (2u << 8) | 4u;
}

QString TZvCustomDropDown::Version() const {
    const std::uint32_t v = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v >> 24)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

void TZvCustomDropDown::LabelClick() {
    if (OnLabelClick) OnLabelClick(this);
}

void TZvCustomDropDown::LabelDblClick() {
    if (OnLabelDblClick) OnLabelDblClick(this);
}

// Creates the pop-up once, owned by this edit, and routes its events to the DropDownForm...
// methods. A second call returns at once, so an override may call it without checking first.
void TZvCustomDropDown::CreateDropDownForm() {
    if (FDropDownForm) return;
    FDropDownForm = new TDropDownForm(this);
    FDropDownForm->DuvAdevAvoz = this;
    FDropDownForm->SetVisible(false);
    FDropDownForm->SetBounds(FDropDownForm->Left(), FDropDownForm->Top(), FDropDownWidth, FDropDownHeight);
    // The state of a closed pop-up is updated from this event, so it stays right when something
    // other than DoHideDropDown hides the form.
    FDropDownForm->OnHide = [this](TControl*) { DropDownFormHide(); };
    FDropDownForm->OnDestroy = [this](TControl*) { DropDownFormDestroy(); };
    FDropDownForm->OnSizing = [this](TControl*) { DropDownFormSizing(); };
    FDropDownForm->OnKeyPress = [this](TControl*, char16_t& key) { DropDownFormKeyPress(key); };
    FDropDownForm->OnKeyDown = [this](TControl*, std::uint16_t& key, TShiftState s) {
        DropDownFormKeyDown(key, s);
    };
    FDropDownForm->OnKeyUp = [this](TControl*, std::uint16_t& key, TShiftState s) {
        DropDownFormKeyUp(key, s);
    };
    FDropDownForm->OnMouseWheelDown = [this](TControl*, TShiftState, TPoint, bool& handled) {
        DropDownFormMouseWheelDown();
        // Marking the turn as handled keeps the wheel from being processed further after it has
        // moved the selection.
        handled = true;
    };
    FDropDownForm->OnMouseWheelUp = [this](TControl*, TShiftState, TPoint, bool& handled) {
        DropDownFormMouseWheelUp();
        handled = true;
    };
}

// Makes the button on the first call only; later calls just apply the current width and settings
// again.
void TZvCustomDropDown::CreateDropDownButton() {
    if (!FButton) {
        FButton = new TDropDownEditButton(this);
        FButton->SetParent(this);
        // The click goes through TryShowDropDown rather than DoShowDropDown, so the click that has
        // just closed the pop-up does not open it again.
        FButton->OnClick = [this](TControl*) { TryShowDropDown(); };
        if (ComponentState() & csDesigning) FButton->SetColor(clBtnFace);
    }
    UpdateDropDownButton();
}

void TZvCustomDropDown::UpdateDropDownButton() {
    if (!FButton) return;
    FButton->SetButtonWidth(FButtonWidth);
    FButton->SetBounds(FButton->Left(), FButton->Top(), FButtonWidth, 17);
    FButton->SetVisible(true);
    FButton->FocusControl = this;
}

// Runs in DoShowDropDown before the pop-up is updated and sized, so an override or a handler can
// still change the content or the size settings for this opening.
void TZvCustomDropDown::BeforeDropDown() {
    if (OnBeforeDropDown) OnBeforeDropDown(this);
}

// Hook for derived classes: it receives the height once the pop-up is shown, and what it leaves
// there becomes the final height. The base keeps the height as it is.
void TZvCustomDropDown::AdjustDropDownHeight(int&) {}

int TZvCustomDropDown::StripsHeight() {
    int h = 0;
    if (DropDownHeader().Visible()) h += DropDownHeader().Height;
    if (DropDownFooter().Visible()) h += DropDownFooter().Height;
    return h;
}

// Trims a pop-up height to a whole number of rows. With height 200, strips 20, headerHeight 18,
// rowHeight 22 and bottom 4, 160 pixels remain for rows; 160 / 22 gives 7 rows, so the height
// becomes 20 + 18 + 154 + 4 = 196. When less than one row fits, the division gives 0 rows. A
// bottom above 2 can make the result larger than the height passed in.
void TZvCustomDropDown::FitWholeRows(int& height, int headerHeight, int rowHeight, int bottom) {
    const int strips = StripsHeight();
    // A row height below 1 would divide by zero; such rows count as one pixel high.
    const int rh = std::max(1, rowHeight);
    const int rows = height - strips - headerHeight - 2;
    height = strips + headerHeight + (rows / rh) * rh + bottom;
}

// Called last in DoShowDropDown, as a control on a hidden pop-up cannot take the focus.
void TZvCustomDropDown::FocusDropDownControl() {
    TWinControl* c = FocusControlAfterOpen;
    if (c && c->TabStop() && c->CanFocus() && !c->Focused()) c->SetFocus();
}

void TZvCustomDropDown::DockControl() {
    if (!FControl || !FDropDownForm) return;
    // Align is alClient once PlaceDropDownControl has run, so this marks a control not docked yet.
    // Without the test, docking again would add the borders and strips to a size that already
    // allows for them. A control of 300 by 150 with a border of 1 and strips of 20 gives a pop-up
    // of 302 by 172.
    if (FControl->Align() != alClient && !FDropDownForm->Visible()) {
        // The hidden pop-up first takes the control's size around it (with the border and the
        // strips that will show), so docking it in the client area keeps the size the control was
        // given: that size sets the automatic pop-up size. (At an opening the pop-up is already
        // sized, UpdateDropDownSize, and the docking alone follows.)
        FDropDownForm->SetBounds(FDropDownForm->Left(), FDropDownForm->Top(),
                                 FControl->Width() + 2 * DropDownBorderWidth,
                                 FControl->Height() + 2 * DropDownBorderWidth + StripsHeight());
    }
    PlaceDropDownControl();
}

// Puts the control into the pop-up without touching the pop-up's size; it runs at docking and
// again at each opening. With a visible header 20 high the control's top is 22, otherwise it is
// the border width.
void TZvCustomDropDown::PlaceDropDownControl() {
    if (!FControl || !FDropDownForm) return;
    FControl->SetParent(FDropDownForm);
    const int top = FDropDownHeader->Visible() ? FDropDownHeader->Height + 2 : DropDownBorderWidth;
    FControl->SetTop(top);
    FControl->SetAlign(alClient);
}

// A set width or height wins; 0 means automatic. The automatic width is that of the visible
// control, or of the edit when there is none. The automatic height adds up the parts: border 1,
// header 20, no footer and a control of 150 give 2 + 20 + 150 = 172.
void TZvCustomDropDown::UpdateDropDownSize() {
    if (!FDropDownForm) return;
    const bool controlShown = FControl && FControl->Visible();
    int w = FDropDownWidth > 0 ? FDropDownWidth : controlShown ? FControl->Width() : Width();
    int h = FDropDownHeight;
    if (h <= 0) {
        h = 2 * DropDownBorderWidth;
        if (FDropDownHeader->Visible()) h += FDropDownHeader->Height;
        if (FDropDownFooter->Visible()) h += FDropDownFooter->Height;
        if (controlShown) h += FControl->Height();
    }
    FDropDownForm->SetBounds(FDropDownForm->Left(), FDropDownForm->Top(), w, h);
}

void TZvCustomDropDown::KeepDropDownInWorkArea() {
    if (!FDropDownForm) return;
    TDropDownForm& form = *FDropDownForm;
    // The monitor is chosen by the edit's screen position, not by the pop-up's, so the pop-up
    // stays on the monitor that shows the edit.
    const TPoint p = Parent() ? Parent()->ClientToScreen({Left(), Top()}) : ClientOrigin();
    const TRect work =
        Screen::MonitorCount() > 0 ? Screen::MonitorFromPoint(p).WorkareaRect : Screen::WorkAreaRect();
    // Moves the pop-up left until its right edge meets that of the work area: with the area ending
    // at 1920, a pop-up 300 wide at 1800 moves to 1620. Width and vertical position do not change.
    if (work.Left >= 0 && form.Left() + form.Width() > work.Right && form.Left() < work.Right)
        form.SetBounds(work.Right - form.Width(), form.Top(), form.Width(), form.Height());
}

// Opens the pop-up in a fixed order: content, size, docking, position, the OnDropDown veto, work
// area, remembered size, OnGetDropDownPos, and only then Show. Later steps override earlier ones,
// so moving one changes which setting wins. It does nothing at design time, when already open, or
// when the edit is disabled or read-only.
void TZvCustomDropDown::DoShowDropDown() {
    if ((ComponentState() & csDesigning) || !FDropDownForm || FDropDownForm->Visible() || !Enabled() ||
        ReadOnly())
        return;
    TDropDownForm& form = *FDropDownForm;
    BeforeDropDown();
    form.Shadow = DropDownShadow;
    form.InitializeAndUpdate();
    // The owner is taken at each opening: the edit may have moved to another form since the last
    // one, or its first form may be gone.
    form.SetPopupParent(GetParentForm(this));
    // A provisional position in the edit's own parent coordinates; the screen position follows
    // below.
    form.SetBounds(Left(), Top(), form.Width(), form.Height());
    // Sizing comes before docking because the automatic size reads the control's own width and
    // height, which its alClient alignment then ties to the pop-up.
    UpdateDropDownSize();
    PlaceDropDownControl();
    form.SetConstraints({kMinPopupWidth, kMinPopupHeight, 0, 0});
    // Only a windowed control receives keys, hence the cast. The handlers are set at each opening
    // because the control may have been exchanged, and they replace any key handlers it had.
    if (auto* content = dynamic_cast<TWinControl*>(FControl)) {
        content->OnKeyDown = [this](TControl*, std::uint16_t& key, TShiftState s) {
            DropDownControlKeyDown(key, s);
        };
        content->OnKeyUp = [this](TControl*, std::uint16_t& key, TShiftState s) {
            DropDownControlKeyUp(key, s);
        };
        content->OnKeyPress = [this](TControl*, char16_t& key) { DropDownControlKeyPress(key); };
    }
    TPoint p = Parent() ? Parent()->ClientToScreen({Left(), Top()}) : ClientOrigin();
    int left = p.X, top = p.Y;
    // dpAuto opens below only if the edit's top plus the pop-up's height stays under the screen
    // height. On a screen 1080 high, an edit at 900 with a pop-up of 200 gives 1100, so it opens
    // above, at 700.
    const bool below = DropPosition == dpDown ||
                       (DropPosition == dpAuto && p.Y + form.Height() < GetSystemMetrics(SM_CYSCREEN));
    // Below, the pop-up overlaps the edit by one pixel, so the two borders meet without a gap.
    top = below ? p.Y + Height() - 1 : p.Y - form.Height();
    form.SetBounds(left, top, form.Width(), form.Height());

    // The handler can refuse the opening. Nothing has been shown and FDroppedDown is still false,
    // so leaving here needs no undoing; OnBeforeDropDown has already fired by then.
    bool acceptdrop = true;
    if (OnDropDown) OnDropDown(this, acceptdrop);
    if (!acceptdrop) return;

    KeepDropDownInWorkArea();
    // From here p is the pop-up's corner on the screen. OnGetDropDownPos may change it, and the
    // final SetBounds uses it either way.
    p = {form.Left(), form.Top()};
    // -1 means no remembered size. DoHideDropDown stores one at each closing, and a new
    // DropDownWidth or DropDownHeight clears its own half.
    if (FUserDropDownWidth != -1) form.SetBounds(form.Left(), form.Top(), FUserDropDownWidth, form.Height());
    if (FUserDropDownHeight != -1) form.SetBounds(form.Left(), form.Top(), form.Width(), FUserDropDownHeight);
    if (OnGetDropDownPos) {
        OnGetDropDownPos(this, p);
        form.SetBounds(p.X, p.Y, form.Width(), form.Height());
    }
    // Width and height are read before Show and applied after it, so the final bounds are the
    // computed ones, with the height as AdjustDropDownHeight leaves it.
    const int w = form.Width();
    int h = form.Height();
    form.Show();
    AdjustDropDownHeight(h);
    FDroppedDown = true;
    // The minimum size keeps the pop-up usable; a smaller remembered or computed size grows.
    form.SetBounds(p.X, p.Y, w, h);
    FocusDropDownControl();
}

// Closes the pop-up and does nothing when it is not showing, so the key handling may call it
// freely. With canceled set, the text goes back to FOldText; otherwise the current text stays.
void TZvCustomDropDown::DoHideDropDown(bool canceled) {
    if ((ComponentState() & csDesigning) || !FDropDownForm || !FDropDownForm->Visible()) return;
    if (OnBeforeDropUp) OnBeforeDropUp(this);
    // Read on every closing, whether or not the user has resized the pop-up, and preferred over
    // the computed size at the next opening.
    FUserDropDownWidth = FDropDownForm->Width();
    FUserDropDownHeight = FDropDownForm->Height();
    FDropDownForm->Hide();
    CancelHint();
    // The old text is back before OnDropUp fires, so the handler sees the final value.
    if (canceled) SetText(FOldText);
    if (OnDropUp) OnDropUp(this, canceled);
}

// Reached through the form's OnHide. It takes the focus back to the edit, unless the edit is being
// destroyed, cannot take the focus or is not a tab stop.
void TZvCustomDropDown::DropDownFormHide() {
    FDroppedDown = false;
    if (TabStop() && CanFocus() && !Focused() && !IsDestroying()) SetFocus();
}

void TZvCustomDropDown::DropDownFormDestroy() {}

void TZvCustomDropDown::DropDownFormMouseWheelDown() {
    SelectNextValue();
}

void TZvCustomDropDown::DropDownFormMouseWheelUp() {
    SelectPreviousValue();
}

// With the pop-up active, keys arrive there instead of in the edit. This and the next methods send
// them on as ordinary messages, so one set of key rules in the edit serves both. The shift state
// is not passed along; WMKeyDown asks GetKeyState instead.
void TZvCustomDropDown::DropDownFormKeyPress(char16_t& key) {
    SendMessage(this, WM_CHAR, key, 0);
}

void TZvCustomDropDown::DropDownFormKeyDown(std::uint16_t& key, TShiftState) {
    SendMessage(this, WM_KEYDOWN, key, 0);
}

void TZvCustomDropDown::DropDownFormKeyUp(std::uint16_t& key, TShiftState) {
    SendMessage(this, WM_KEYUP, key, 0);
}

// The same forwarding for the docked control, hooked up by DoShowDropDown.
void TZvCustomDropDown::DropDownControlKeyDown(std::uint16_t& key, TShiftState) {
    SendMessage(this, WM_KEYDOWN, key, 0);
}

void TZvCustomDropDown::DropDownControlKeyUp(std::uint16_t& key, TShiftState) {
    SendMessage(this, WM_KEYUP, key, 0);
}

void TZvCustomDropDown::DropDownControlKeyPress(char16_t& key) {
    SendMessage(this, WM_CHAR, key, 0);
}

void TZvCustomDropDown::DropDownFormSizing() {}
// Arrow and wheel movement have no meaning without a list, so the base does nothing; a drop-down
// with items overrides these two.
void TZvCustomDropDown::SelectNextValue() {}
void TZvCustomDropDown::SelectPreviousValue() {}

// The opening used for mouse clicks. If the pop-up lost its activation at tick 10000, a click at
// 10150 is ignored and one at 10300 opens it. F4 and Alt with an arrow call DoShowDropDown without
// this delay.
void TZvCustomDropDown::TryShowDropDown() {
    if ((ComponentState() & csDesigning) || !FDropDownForm || FDropDownForm->Visible()) return;
    if (FDropDownForm->HasDeactivated() && GetTickCount() - FDropDownForm->DeActivateTime() <= kReopenGuardMs)
        return;
    DoShowDropDown();
}

// The control is not owned by this class. FreeNotification makes Notification clear FControl when
// the control is freed, and the request to the previous control is withdrawn first.
void TZvCustomDropDown::SetControl(TControl* v) {
    if (v == FControl) return;
    if (FControl) FControl->RemoveFreeNotification(this);
    FControl = v;
    if (v) {
        v->FreeNotification(this);
        // A control assigned while loading is docked when loading ends (Loaded).
        if (!(ComponentState() & (csDesigning | csLoading))) DockControl();
    }
}

// ---- settings -----------------------------------------------------------------------------------

void TZvCustomDropDown::SetDropDownWidth(int v) {
    if (v == FDropDownWidth) return;
    FDropDownWidth = v;
    // A newly set width must win over the remembered one, which would otherwise override it at the
    // next opening. Setting the same value again keeps the remembered width.
    FUserDropDownWidth = -1;
}

void TZvCustomDropDown::SetDropDownHeight(int v) {
    // 0 is accepted and means an automatic height; negative values are ignored.
    if (v == FDropDownHeight || v < 0) return;
    FDropDownHeight = v;
    FUserDropDownHeight = -1;
}

void TZvCustomDropDown::SetDropDownButtonWidth(int v) {
    if (!FButton || v == FButtonWidth) return;
    FButtonWidth = v;
    FButton->SetButtonWidth(v);
    // Before the button has a window the layout is left to a later UpdateLayout, such as the one
    // in Loaded or on WM_SIZE.
    if (FButton->HandleAllocated()) UpdateLayout();
}

void TZvCustomDropDown::SetDropDownButtonHint(const QString& v) {
    if (v == FButtonHint) return;
    FButtonHint = v;
    if (FButton) {
        FButton->SetHint(v);
        FButton->SetShowHint(!v.isEmpty());
    }
}

void TZvCustomDropDown::SetDropDownEnabled(bool v) {
    FDropDownEnabled = v;
    if (FButton) FButton->SetEnabled(v);
}

void TZvCustomDropDown::SetEditorEnabled(bool v) {
    FEditorEnabled = v;
    // Without csDoubleClicks the second press of a double click counts as a plain press, which
    // suits an edit whose every press may open the pop-up.
    SetControlStyle(v ? ControlStyle() | csDoubleClicks : ControlStyle() & ~csDoubleClicks);
}

void TZvCustomDropDown::AppearanceChanged() {
    // A closed pop-up needs no update here, as DoShowDropDown calls InitializeAndUpdate at each
    // opening.
    if (FDropDownForm && FDroppedDown) FDropDownForm->InitializeAndUpdate();
}

// Copies the settings from another drop-down edit; a source of another type is ignored. Text,
// docked control and event handlers are not copied.
void TZvCustomDropDown::Assign(const TComponent* source) {
    const auto* s = dynamic_cast<const TZvCustomDropDown*>(source);
    if (!s) return;
    FocusDraw = s->FocusDraw;
    ForceShadow = s->ForceShadow;
    SetDropDownEnabled(s->FDropDownEnabled);
    DropDownColor = s->DropDownColor;
    DropDownColorTo = s->DropDownColorTo;
    DropDownGradient = s->DropDownGradient;
    DropDownBorderColor = s->DropDownBorderColor;
    DropDownBorderWidth = s->DropDownBorderWidth;
    DropDownShadow = s->DropDownShadow;
    // Width and height go through their writers, so a changed value also drops the size remembered
    // in this edit.
    SetDropDownWidth(s->FDropDownWidth);
    SetDropDownHeight(s->FDropDownHeight);
    DropDownSizeable = s->DropDownSizeable;
    SetEditType(s->FEditType);
    ReturnIsTab = s->ReturnIsTab;
    LengthLimit = s->LengthLimit;
    SetPrecision(s->FPrecision);
    Prefix = s->Prefix;
    Suffix = s->Suffix;
    DefaultHandling = s->DefaultHandling;
    CanUndoEdits = s->CanUndoEdits;
    ExcelStyleDecimalSeparator = s->ExcelStyleDecimalSeparator;
    ValidChars = s->ValidChars;
    Signed = s->Signed;
    AutoThousandSeparator = s->AutoThousandSeparator;
    // The contents are copied, not the pointers: each edit keeps its own appearance objects.
    FButtonAppearance->Assign(*s->FButtonAppearance);
    FDropDownHeader->Assign(*s->FDropDownHeader);
    FDropDownFooter->Assign(*s->FDropDownFooter);
    DropPosition = s->DropPosition;
    SetFlat(s->FFlat);
    SetDropDownButtonWidth(s->FButtonWidth);
    SetDropDownButtonHint(s->FButtonHint);
    FEditorEnabled = s->FEditorEnabled;
    if (FButton && s->FButton) {
        FButton->Glyph().Assign(&s->FButton->Glyph());
        FButton->SetButtonCaption(s->FButton->ButtonCaption());
    }
    Etched = s->Etched;
    Images = s->Images;
    FSelectionColorStyle = s->FSelectionColorStyle;
    SelectionColor = s->SelectionColor;
    SelectionColorTo = s->SelectionColorTo;
}

// ---- messages, keys and the mouse ---------------------------------------------------------------

void TZvCustomDropDown::ToggleDropDown() {
    if (FDroppedDown)
        DoHideDropDown(false);
    else
        DoShowDropDown();
}

// Enter, Esc and F4 close (F4 also opens); answers whether the key was one of them.
bool TZvCustomDropDown::ClosingKey(std::uint16_t key) {
    if (ReadOnly()) return false;
    switch (key) {
        // Enter keeps the text and Esc restores the old one. Both count as closing keys even when
        // no pop-up is open, where DoHideDropDown does nothing.
        case VK_RETURN: DoHideDropDown(false); return true;
        case VK_ESCAPE: DoHideDropDown(true); return true;
        case VK_F4:
            if (FDropDownForm && FDropDownForm->Visible())
                DoHideDropDown(false);
            else
                DoShowDropDown();
            return true;
        default: return false;
    }
}

// Routes a key in order: Alt with an arrow, the disabled editor, Ctrl with Tab or Enter, Enter as
// Tab, the edit's own rules, the base class, and last the closing keys. Each early return keeps
// the key from all later stages.
void TZvCustomDropDown::WMKeyDown(TMessage& m) {
    if (ComponentState() & csDesigning) return;
    const auto key = static_cast<std::uint16_t>(m.WParam);
    // GetKeyState returns a negative value while the key is held down.
    if ((GetKeyState(VK_MENU) < 0) && (key == VK_UP || key == VK_DOWN)) {
        ToggleDropDown();
        return;
    }
    // With the editor off, the closing keys still work, but only Tab, Enter and Esc go on to the
    // base, so other keys cannot change the text.
    if (!FEditorEnabled) {
        if (Enabled()) ClosingKey(key);
        if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) TCustomMaskEdit::WMKeyDown(m);
        return;
    }
    if ((GetKeyState(VK_CONTROL) < 0) && (key == VK_TAB || key == VK_RETURN)) {
        TCustomMaskEdit::WMKeyDown(m);
        return;
    }
    if (key == VK_RETURN && ReturnIsTab) {
        // The message itself becomes a Tab, so ClosingKey at the end sees VK_TAB and does not
        // treat it as Enter, while EditKeyDownAfter still gets the original key.
        m.WParam = VK_TAB;
        if (Visible()) PostMessage(this, WM_KEYDOWN, VK_TAB, 0);
    }
    if (EditKeyDown(static_cast<std::uint16_t>(m.WParam))) return;
    TCustomMaskEdit::WMKeyDown(m);
    EditKeyDownAfter(key);
    // The key is read from the message again, so a change made on the way, such as Enter to Tab,
    // counts here.
    ClosingKey(static_cast<std::uint16_t>(m.WParam));
}

void TZvCustomDropDown::WMSysKeyDown(TMessage& m) {
    TCustomMaskEdit::WMSysKeyDown(m);
}

void TZvCustomDropDown::KeyDown(std::uint16_t& key, TShiftState shift) {
    TCustomMaskEdit::KeyDown(key, shift);
    // Alt key combinations arrive as system keys, so the toggle is also made here.
    if ((shift & ssAlt) && (key == VK_UP || key == VK_DOWN) && !(ComponentState() & csDesigning)) {
        ToggleDropDown();
        // Zero marks the key as used up, so the arrow does nothing more after the toggle.
        key = 0;
    }
}

void TZvCustomDropDown::KeyPress(char16_t& key) {
    TCustomMaskEdit::KeyPress(key);
    // A single-line edit beeps at an Enter character. It is dropped only after the base class has
    // seen it.
    if (key == u'\r') key = 0;
}

// Answers whether the edit claims a dialog key; a nonzero Result claims it. Keys are posted to the
// parent, not sent, so the parent acts on them after this message is finished, and only if the
// form's KeyPreview is off.
void TZvCustomDropDown::WantSpecialKey(TMessage& m) {
    // An edit on no form answers nothing: no key is special to it.
    TForm* form = GetParentForm(this);
    if (!form) return;
    bool escStill = m.WParam == VK_ESCAPE;
    // While the pop-up is open the Esc is the pop-up's alone: it is neither handed to the parent
    // (a grid would end its cell edit, cancelling it, with the same key) nor left to the form's
    // cancel button; the edit claims it below and its key-down closes the pop-up, cancelling.
    if (m.WParam == VK_ESCAPE && CanUndoEdits && !form->KeyPreview && !FDroppedDown) {
        SelectAll();
        SetModified(false);
        m.Result = 0;
        escStill = false;
        if (DefaultHandling && Parent()) {
            PostMessage(Parent(), WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessage(Parent(), WM_KEYUP, VK_ESCAPE, 0);
        }
        return;
    }
    if (m.WParam == VK_RETURN && DefaultHandling && !form->KeyPreview && Parent() && Parent()->Focused()) {
        PostMessage(Parent(), WM_KEYDOWN, VK_RETURN, 0);
        PostMessage(Parent(), WM_KEYUP, VK_RETURN, 0);
    }
    TCustomMaskEdit::WndProc(m);
    // Set after the base call so that the base's answer cannot replace it.
    if (escStill && FDroppedDown) m.Result = 1;
}

void TZvCustomDropDown::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_WANTSPECIALKEY: WantSpecialKey(m); return;
        case WM_GETDLGCODE: TCustomMaskEdit::WndProc(m); return;
        case EM_SETREADONLY:
            TCustomMaskEdit::WndProc(m);
            if (FButton) FButton->Button().Invalidate();
            return;
        case CM_ENABLEDCHANGED:
            TCustomMaskEdit::WndProc(m);
            if (FButton) FButton->SetEnabled(Enabled() && FDropDownEnabled);
            DrawControlBorder();
            return;
        case WM_SIZE:
            TCustomMaskEdit::WndProc(m);
            UpdateLayout();
            return;
        case CN_COMMAND:
            // FBlockChange swallows exactly one change notification and resets itself, so the next
            // change is reported as usual.
            if (HiWord(m.WParam) == EN_CHANGE && FBlockChange) {
                FBlockChange = false;
                return;
            }
            TCustomMaskEdit::WndProc(m);
            return;
        // The clipboard messages go to the edit's own methods and never to the base, so menu and
        // keyboard commands follow the same path.
        case WM_CUT: Cut(); return;
        case WM_COPY: Copy(); return;
        case WM_PASTE: Paste(); return;
        case WM_LBUTTONDOWN:
            if (MouseDownInSelection(m)) return;
            TCustomMaskEdit::WndProc(m);
            // With the editor off, a press anywhere in the text acts like the drop button. The
            // base handles the press first.
            if (!FEditorEnabled) TryShowDropDown();
            return;
        case WM_LBUTTONUP:
            if (!FEditorEnabled || ReadOnly()) {
                TCustomMaskEdit::WndProc(m);
                return;
            }
            MouseUpInSelection(m);
            TCustomMaskEdit::WndProc(m);
            // The base may place the caret on release, so the clamping has to come after it.
            ClampCaretToValue();
            return;
        case WM_PAINT:
            TCustomMaskEdit::WndProc(m);
            // The border and content are drawn after the base's painting, which would otherwise
            // cover them.
            if (FBorderColor != clNone || (!Enabled() && FDisabledBorder)) DrawControlBorder();
            PaintEditorContent();
            return;
        case WM_NCPAINT:
            TCustomMaskEdit::WndProc(m);
            if (FBorderColor != clNone || FocusBorderColor != clNone || FFlat || !Enabled())
                DrawControlBorder();
            return;
        case CM_ENTER:
        case CM_EXIT:
            TCustomMaskEdit::WndProc(m);
            DrawControlBorder();
            return;
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            TCustomMaskEdit::WndProc(m);
            if (Enabled()) {
                FMouseInControl = m.Msg == CM_MOUSEENTER;
                DrawControlBorder();
            }
            return;
        case CM_VISIBLECHANGED:
            TCustomMaskEdit::WndProc(m);
            if (FLabel && !FLabel->Caption().isEmpty()) FLabel->SetVisible(Visible());
            return;
        case CM_PARENTFONTCHANGED:
            TCustomMaskEdit::WndProc(m);
            UpdateLabel();  // the label's font follows the edit's when it did at load time
            return;
        default: TCustomMaskEdit::WndProc(m); return;
    }
}

void TZvCustomDropDown::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomMaskEdit::MouseUp(button, shift, x, y);
    if (!FEditorEnabled || ReadOnly()) PaintEditorContent();
}

bool TZvCustomDropDown::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    const bool handled = TCustomMaskEdit::DoMouseWheelDown(shift, mousePos);
    SelectNextValue();
    return handled;
}

bool TZvCustomDropDown::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    const bool handled = TCustomMaskEdit::DoMouseWheelUp(shift, mousePos);
    SelectPreviousValue();
    return handled;
}

void TZvCustomDropDown::DoEnter() {
    TCustomMaskEdit::DoEnter();
    UpdateEditRect();
}

// Clears each pointer to a component that is being removed, which is what the null checks
// elsewhere rely on. The tests are separate rather than chained because one component can fill two
// roles, such as FControl and FocusControlAfterOpen.
void TZvCustomDropDown::Notification(TComponent* component, TOperation operation) {
    TCustomMaskEdit::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FControl) FControl = nullptr;
    if (component == FocusControlAfterOpen) FocusControlAfterOpen = nullptr;
    if (component == FLabel) FLabel = nullptr;
    if (component == FDropDownForm) FDropDownForm = nullptr;
    if (component == FButton) FButton = nullptr;
}

// Runs again whenever the window is recreated, so settings that belong to the window are made
// anew.
void TZvCustomDropDown::CreateWnd() {
    TCustomMaskEdit::CreateWnd();
    UpdateEditRect();
    UpdateLabel();
}

// Runs once the stored properties are all read, so layout, button and label are brought in line
// with their final values.
void TZvCustomDropDown::Loaded() {
    TCustomMaskEdit::Loaded();
    FParentFnt = ParentFont();
    UpdateEditRect();
    UpdateLayout();
    if (FButton) FButton->SetEnabled(Enabled());
    if (FLabel && !LabelAlwaysEnabled) FLabel->SetEnabled(Enabled());
    UpdateLabel();
}

}  // namespace grid
