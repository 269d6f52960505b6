// The colour picker drop-down: its colour list, the four pop-up styles, the colour text, the edit
// painting and the keys.
#include "grid/dropdowns/colour_picker.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

#include <algorithm>

namespace grid {

using namespace ui;

// ---- the colour list ----------------------------------------------------------------------------

void TColorItem::Changed() {
    if (FCollection && FCollection->OnChange) FCollection->OnChange();
}

void TColorItem::SetCaption(const QString& v) {
    if (v == FCaption) return;
    FCaption = v;
    Changed();
}

void TColorItem::SetColor(TColor v) {
    if (v == FColor) return;
    FColor = v;
    Changed();
}

// Caption and colour go through their setters and can raise OnChange once each. The other two
// fields are copied without notice.
void TColorItem::Assign(const TColorItem& s) {
    SetCaption(s.FCaption);
    SetColor(s.FColor);
    Enabled = s.Enabled;
    Hint = s.Hint;
}

TColorItem& TColorItems::Insert(int index) {
    // An index out of range is pulled to the nearest end: with three entries, -5 inserts at 0 and
    // 99 appends at 3. The iterator arithmetic below depends on it.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, std::make_unique<TColorItem>(this));
    return *FItems[static_cast<std::size_t>(index)];
}

void TColorItems::Delete(int index) {
    // An index outside the list is ignored, so a caller may pass -1 for no entry.
    if (index >= 0 && index < Count()) FItems.erase(FItems.begin() + index);
}

void TColorItems::Assign(const TColorItems& source) {
    // Assigning a list to itself would otherwise empty it before the copy.
    if (&source == this) return;
    FItems.clear();
    for (int i = 0; i < source.Count(); ++i) Add().Assign(source.Items(i));
}

QString ColorToWebColorName(TColor color) {
    struct TName {
        const char* Name;
        std::uint32_t Rgb;
    };
    // These values are written with red in the high byte, unlike the TColor values of
    // AddDefaultColors. Maroon is 0x800000 here and 0x000080 there.
    static constexpr TName kNames[] = {
        {"black", 0x000000},  {"silver", 0xC0C0C0}, {"gray", 0x808080},   {"white", 0xFFFFFF},
        {"maroon", 0x800000}, {"red", 0xFF0000},    {"purple", 0x800080}, {"fuchsia", 0xFF00FF},
        {"green", 0x008000},  {"lime", 0x00FF00},   {"olive", 0x808000},  {"yellow", 0xFFFF00},
        {"navy", 0x000080},   {"blue", 0x0000FF},   {"teal", 0x008080},   {"aqua", 0x00FFFF},
        {"orange", 0xFFA500},
    };
    // Resolves the colour to plain RGB before its bytes are turned round for the lookup. 0x00A5FF
    // becomes 0xFFA500 and gives "orange"; 0x123456 has no name and gives "#563412".
    const TColor c = ColorToRGB(color);
    const std::uint32_t rgb = (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                              (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    for (const TName& n : kNames)
        if (n.Rgb == rgb) return QString::fromLatin1(n.Name);
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

// ---- the picker ---------------------------------------------------------------------------------

TVidAzeriRurizaVavaDezi::TVidAzeriRurizaVavaDezi(TComponent* owner)
    : TZvCustomDropDown(owner), FTypeAhead(this) {
    FColors.OnChange = [] {};  // list edits reach the pop-up at its next synchronisation
    // The flag marks a component created in the designer outside loading. Loaded and CreateWnd use
    // it to decide whether to fill in the default colours, so a list read from a form is not
    // replaced.
    FDesignTime = (ComponentState() & csDesigning) && !(ComponentState() & csLoading);
}

TVidAzeriRurizaVavaDezi::~TVidAzeriRurizaVavaDezi() {
    // Set first so that DropDownFormDestroy, if it runs during the teardown, returns early. The
    // handlers below capture this picker and are unhooked so that none runs on a half-destroyed
    // object.
    FDestroying = true;
    if (FSelector) {
        FSelector->OnItemSelect = nullptr;
        FSelector->OnDrawItem = nullptr;
    }
    if (FPalette) FPalette->OnItemSelect = nullptr;
    if (FCube) FCube->OnSelect = nullptr;
    if (FSpectrum) FSpectrum->OnSelect = nullptr;
}

void TVidAzeriRurizaVavaDezi::AfterConstruction() {
    TZvCustomDropDown::AfterConstruction();
    // The base's look, applied on the finished object, leaves the item colours alone: they keep
    // the appearance's own preset until a look is chosen.
    FItemAppearance.Assign(TItemAppearance());
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    SetDropDownHeight(200);
    DropDownHeader().SetVisible(false);
    DropDownFooter().SetVisible(false);
    SetCursor(crArrow);
}

void TVidAzeriRurizaVavaDezi::AddDefaultColors() {
    // TColor values with blue in the high byte: Red is 0x0000FF and Navy 0x800000.
    static constexpr struct {
        const char* Caption;
        TColor Color;
    } kDefaults[] = {
        {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
        {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
        {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
    };
    // Replaces the current list; entries added earlier are lost.
    FColors.Clear();
    for (const auto& d : kDefaults) {
        TColorItem& item = FColors.Add();
        item.SetCaption(QString::fromLatin1(d.Caption));
        item.SetColor(d.Color);
    }
}

void TVidAzeriRurizaVavaDezi::EndUpdate() {
    // Updates can be nested: the selector is rebuilt when the outermost one ends. A call with no
    // update open is ignored, so the count does not drop below zero.
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0) RebuildSelectorItems();
}

void TVidAzeriRurizaVavaDezi::SetItemIndex(int v) {
    // Only -1 and the entries' indexes.
    if (v < -1 || v >= FColors.Count()) return;
    // There is no test for an unchanged index, so OnSelect is raised for the same entry and for -1
    // as well. With -1 the selected colour stays as it was, which lets the picker hold a colour
    // outside its list.
    FItemIndex = v;
    if (v >= 0) FSelectedColor = FColors.Items(v).Color();
    Invalidate();
    if (OnSelect) OnSelect(this);
}

void TVidAzeriRurizaVavaDezi::SetSelectedColor(TColor v) {
    if (v == FSelectedColor) return;
    FSelectedColor = v;
    // The first entry of that colour becomes the selected one. With no match -1 is passed on,
    // which keeps the colour stored above and still raises OnSelect.
    int found = -1;
    for (int i = 0; i < FColors.Count() && found < 0; ++i)
        if (FColors.Items(i).Color() == v) found = i;
    SetItemIndex(found);
    Invalidate();
}

void TVidAzeriRurizaVavaDezi::SetShowText(bool v) {
    if (v == FShowText) return;
    FShowText = v;
    Invalidate();
}

QString TVidAzeriRurizaVavaDezi::GetSelectedColorText() const {
    // In list style a chosen entry shows its caption, whatever ColorValueText says. The formats
    // below apply to the other styles and to a colour outside the list.
    if (FStyle == csList && FItemIndex >= 0 && FItemIndex < FColors.Count())
        return FColors.Items(FItemIndex).Caption();
    const TColor rgb = ColorToRGB(FSelectedColor);
    switch (ColorValueText) {
        case cvtNone: return {};
        case cvtHex: {
            // Shows the stored TColor unresolved and in its own byte order, so red reads "0000FF"
            // here but "#FF0000" under cvtHTML. A value with its top byte in use takes eight
            // digits instead of six.
            const auto value = static_cast<std::uint32_t>(FSelectedColor);
            return QStringLiteral("%1").arg(value, value > 0xFFFFFF ? 8 : 6, 16, QLatin1Char('0')).toUpper();
        }
        case cvtWebName: return ColorToWebColorName(FSelectedColor);
        case cvtRGB:
            return QStringLiteral("Red:%1,Green:%2,Blue:%3")
                .arg(GetRValue(rgb))
                .arg(GetGValue(rgb))
                .arg(GetBValue(rgb));
        case cvtHTML:
            return QStringLiteral("#%1%2%3")
                .arg(GetRValue(rgb), 2, 16, QLatin1Char('0'))
                .arg(GetGValue(rgb), 2, 16, QLatin1Char('0'))
                .arg(GetBValue(rgb), 2, 16, QLatin1Char('0'))
                .toUpper();
    }
    return {};
}

// ---- content controls ---------------------------------------------------------------------------

void TVidAzeriRurizaVavaDezi::CreateDropDownForm() {
    // The base call comes first because CreateContent does nothing without a form to put the
    // control on.
    TZvCustomDropDown::CreateDropDownForm();
    CreateContent(FStyle);
}

// Makes the style's control when it is first needed and keeps it for later openings, then hands it
// to the pop-up as its content. A new style needs a case here, or content is still null at
// SetColor.
void TVidAzeriRurizaVavaDezi::CreateContent(TColorSelectionStyle style) {
    if (!FDropDownForm) return;
    TControl* content = nullptr;
    switch (style) {
        case csList:
            if (!FSelector) {
                FSelector = new TZvCustomItemSelector(this);
                // Asks to be told when the control is freed, so that Notification can clear the
                // pointer. The other three controls do the same.
                FSelector->FreeNotification(this);
                FSelector->SetParent(FDropDownForm);
                FSelector->SetSelectorType(stColor);
                FSelector->SetBounds(0, 0, FSelector->Width(), 150);
                FSelector->UpdateSelectorPanel();
            }
            content = FSelector;
            break;
        case csDiscrete:
            if (!FPalette) {
                FPalette = new TCustomColorSelector(this);
                FPalette->FreeNotification(this);
                FPalette->SetParent(FDropDownForm);
                FPalette->SetBounds(0, 0, FPalette->Width(), FPalette->Height());
                FPalette->LoadPalette();
            }
            // Outside the creation branch on purpose: LoadPalette gives the boxes no rectangles,
            // and the panel's size comes from this call.
            FPalette->ArrangeItems();
            content = FPalette;
            break;
        case csColorCube:
            if (!FCube) {
                FCube = new TZvColorCubePanel(this);
                FCube->FreeNotification(this);
                FCube->SetParent(FDropDownForm);
                FCube->SetBounds(0, 0, 182, 160);
            }
            content = FCube;
            break;
        case csSpectrum:
            if (!FSpectrum) {
                FSpectrum = new TZvColorSpectrumPanel(this);
                FSpectrum->FreeNotification(this);
                FSpectrum->SetParent(FDropDownForm);
                FSpectrum->LayoutPanel();
            }
            content = FSpectrum;
            break;
    }
    content->SetColor(DropDownColor);
    SetControl(content);
}

void TVidAzeriRurizaVavaDezi::PlaceDropDownControl() {
    TZvCustomDropDown::PlaceDropDownControl();
    // The palette, cube and spectrum have layouts of their own that do not reflow, so the list is
    // the one style whose pop-up keeps the base's sizing.
    if (FDropDownForm && FStyle != csList) FDropDownForm->Sizeable = false;
}

void TVidAzeriRurizaVavaDezi::RebuildSelectorItems() {
    if (!FSelector) return;
    TSelectorItems& items = FSelector->Items();
    // Filled in one go: one layout at the end instead of one per caption.
    const TChangeEvent changed = items.OnChange;
    items.OnChange = nullptr;
    items.Clear();
    for (int i = 0; i < FColors.Count(); ++i) {
        TSelectorItem& item = items.Add();
        item.SetCaption(FColors.Items(i).Caption());
        item.SetColor(FColors.Items(i).Color());
        item.Hint = FColors.Items(i).Hint;
    }
    items.OnChange = changed;
    FSelector->UpdateSelectorPanel();
}

void TVidAzeriRurizaVavaDezi::SyncItemSelector() {
    if (!FSelector) return;
    // Unbound for the whole update, because the SetItemIndex below would otherwise come back as a
    // user's choice and close the pop-up.
    FSelector->OnItemSelect = nullptr;
    FSelector->SetColumns(Columns);
    FSelector->SetImages(Images);
    FSelector->SetItemLayout(Layout);
    FSelector->SetColor(DropDownColor);
    // The entries have to be in place before the index is set further down, since it refers to the
    // rebuilt list.
    RebuildSelectorItems();
    FSelector->SetColorBoxHeight(ColorBoxHeight);
    FSelector->SetColorBoxWidth(ColorBoxWidth);
    FSelector->SetItemAppearance(FItemAppearance);
    FSelector->UpdateSelectorPanel();
    FSelector->SetItemIndex(FItemIndex);
    FSelector->OnItemSelect = [this](TControl*) { SelectorItemSelect(); };
    FSelector->SetShowHint(ShowHint());
}

// The opening steps of a style; a style change runs them with its own differences.
void TVidAzeriRurizaVavaDezi::OpenStyle(TColorSelectionStyle style, bool styleChange) {
    // Comes before the pointers are gathered, so a control created by this call is among them.
    CreateContent(style);
    TControl* all[] = {FSelector, FPalette, FCube, FSpectrum};
    TControl* content = style == csList        ? static_cast<TControl*>(FSelector)
                        : style == csDiscrete  ? static_cast<TControl*>(FPalette)
                        : style == csColorCube ? static_cast<TControl*>(FCube)
                                               : static_cast<TControl*>(FSpectrum);
    for (TControl* c : all) {
        if (!c) continue;
        // A style change also releases the control about to be shown, which may still be stretched
        // over the form from earlier. On a plain opening just the others are released.
        if (styleChange || c != content) c->SetAlign(alNone);
        if (c != content) c->SetVisible(false);
    }
    switch (style) {
        case csList:
            FSelector->SetVisible(true);
            SyncItemSelector();
            if (OnDrawColor)
                FSelector->OnDrawItem = [this](TControl*, TCanvas& canvas, TRect r, int index) {
                    if (OnDrawColor) OnDrawColor(this, canvas, r, index);
                };
            else
                FSelector->OnDrawItem = nullptr;
            // Kept so that a cancelled drop-down can go back to it.
            FOldItemIndex = FItemIndex;
            if (styleChange) {
                // The pop-up is sized while the selector is unaligned; aligning it first would tie
                // the selector's size to the form being measured.
                UpdateDropDownSize();
                FSelector->SetAlign(alClient);
            }
            break;
        case csDiscrete:
            // Unbound while the palette takes the picker's colour, so that does not count as a choice.
            FPalette->OnItemSelect = nullptr;
            FPalette->SetAlign(alNone);
            FPalette->SetSelectedColor(FSelectedColor);
            FPalette->ArrangeItems();
            FPalette->OnItemSelect = [this](TControl*) { PaletteItemSelect(); };
            FPalette->SetItemColorStyle(SelectionColorStyle());
            FPalette->SetVisible(true);
            break;
        case csColorCube:
            FCube->SetAlign(alNone);
            // Needs no unbinding as the palette does, since the cube raises nothing when its
            // colour is set from code.
            FCube->SetSelectedColor(FSelectedColor);
            FCube->InitCells();
            FCube->ResetPanel();
            FCube->OnSelect = [this](TControl*) { CubeSelect(); };
            FCube->SetVisible(true);
            break;
        case csSpectrum:
            FSpectrum->SetAlign(alNone);
            FSpectrum->SetSelectedColor(FSelectedColor);
            // Places the image and swatches afresh and empties the hover swatch before the panel
            // is shown.
            FSpectrum->LayoutPanel();
            FSpectrum->OnSelect = [this](TControl*) { SpectrumSelect(); };
            FSpectrum->SetVisible(true);
            break;
    }
    FOldSelectedColor = FSelectedColor;
    if (styleChange && style != csList) SizeAroundContent(content);
}

void TVidAzeriRurizaVavaDezi::BeforeDropDown() {
    TZvCustomDropDown::BeforeDropDown();
    OpenStyle(FStyle, false);
}

void TVidAzeriRurizaVavaDezi::SizeAroundContent(TControl* content) {
    if (!FDropDownForm || !content) return;
    // Unaligned, the content keeps its own size, which UpdateDropDownSize reads. It is then
    // stretched over the form fitted to it.
    content->SetAlign(alNone);
    UpdateDropDownSize();
    content->SetAlign(alClient);
    FDropDownForm->Invalidate();
}

void TVidAzeriRurizaVavaDezi::SetColorSelectionStyle(TColorSelectionStyle v) {
    if (v == FStyle) return;
    // Has to be stored before OpenStyle, because UpdateDropDownSize reads FStyle and not a
    // parameter.
    FStyle = v;
    // The size held so far belongs to the old style's content.
    ResetDropDownSize();
    // In the designer the style is just recorded; no content is created.
    if (ComponentState() & csDesigning) return;
    OpenStyle(v, true);
    if (FDropDownForm) FDropDownForm->Invalidate();
}

// The pop-up opens at the size remembered from the last opening when there is one, not at the
// one UpdateDropDownSize computed: its bars are decided again at the size it really has.
void TVidAzeriRurizaVavaDezi::DoShowDropDown() {
    TZvCustomDropDown::DoShowDropDown();
    if (DroppedDown() && FStyle == csList && FSelector) FitOpenPopupToSelector(*this, *FSelector);
}

void TVidAzeriRurizaVavaDezi::UpdateDropDownSize() {
    if (!FDropDownForm) return;
    if (FStyle == csList) {
        if (!FSelector) {
            TZvCustomDropDown::UpdateDropDownSize();
            return;
        }
        SizePopupAroundSelector(*this, *FSelector);
        return;
    }
    TControl* content = FStyle == csDiscrete    ? static_cast<TControl*>(FPalette)
                        : FStyle == csColorCube ? static_cast<TControl*>(FCube)
                                                : static_cast<TControl*>(FSpectrum);
    // Hidden content does not count, which is why OpenStyle shows a control before sizing around
    // it. A cube of 182 by 160 with a border of 1 and no strips gives a form of 184 by 162.
    // Without visible content the form takes the picker's own width.
    const bool shown = content && content->Visible();
    const int w = shown ? content->Width() + 2 * DropDownBorderWidth : Width();
    int h = 2 * DropDownBorderWidth + StripsHeight();
    if (shown) h += content->Height();
    FDropDownForm->SetBounds(FDropDownForm->Left(), FDropDownForm->Top(), w, h);
}

// ---- choosing -----------------------------------------------------------------------------------

void TVidAzeriRurizaVavaDezi::SelectorItemSelect() {
    SetItemIndex(FSelector->ItemIndex());
    // FInternalCall is set while keys or the wheel move the selection. The value then changes
    // without closing the pop-up.
    if (!FInternalCall) DoHideDropDown(false);
}

void TVidAzeriRurizaVavaDezi::PaletteItemSelect() {
    SetSelectedColor(FPalette->SelectedColor());
    // A palette colour is not an entry of the list, so an index that SetSelectedColor may have
    // found is dropped. The colour itself survives, as SetItemIndex leaves it alone for -1.
    SetItemIndex(-1);
    if (!FInternalCall) DoHideDropDown(false);
}

void TVidAzeriRurizaVavaDezi::CubeSelect() {
    SetSelectedColor(FCube->SelectedColor());
    SetItemIndex(-1);
    // Closes without looking at FInternalCall, since the key and wheel handling here does not
    // drive the cube. SpectrumSelect does the same.
    DoHideDropDown(false);
}

void TVidAzeriRurizaVavaDezi::SpectrumSelect() {
    SetSelectedColor(FSpectrum->SelectedColor());
    SetItemIndex(-1);
    DoHideDropDown(false);
}

void TVidAzeriRurizaVavaDezi::DoHideDropDown(bool canceled) {
    TZvCustomDropDown::DoHideDropDown(canceled);
    if (!canceled) return;
    // Goes back to the entry selected at opening, which undoes moves made by key in the open list.
    // The cube and the spectrum need no step here, because a pick in them closes the pop-up at
    // once.
    if (FStyle == csList && FSelector) SetItemIndex(FOldItemIndex);
    if (FStyle == csDiscrete && FPalette) FPalette->SetSelectedColor(FOldSelectedColor);
}

void TVidAzeriRurizaVavaDezi::DropDownFormDestroy() {
    TZvCustomDropDown::DropDownFormDestroy();
    if (FDestroying) return;
    // The controls sit on the form and go with it. With the pointers cleared, CreateContent makes
    // new ones for the next form.
    FSelector = nullptr;
    FPalette = nullptr;
    FCube = nullptr;
    FSpectrum = nullptr;
}

void TVidAzeriRurizaVavaDezi::Notification(TComponent* component, TOperation operation) {
    TZvCustomDropDown::Notification(component, operation);
    if (operation != opRemove) return;
    // Answers the FreeNotification requests of CreateContent, so a control freed elsewhere leaves
    // no dangling pointer.
    if (component == FSelector) FSelector = nullptr;
    if (component == FPalette) FPalette = nullptr;
    if (component == FCube) FCube = nullptr;
    if (component == FSpectrum) FSpectrum = nullptr;
}

void TVidAzeriRurizaVavaDezi::Loaded() {
    TZvCustomDropDown::Loaded();
    if (FDesignTime) AddDefaultColors();
    RebuildSelectorItems();
    SyncItemSelector();
}

void TVidAzeriRurizaVavaDezi::CreateWnd() {
    TZvCustomDropDown::CreateWnd();
    if (FDesignTime && FColors.Count() == 0) {
        // Cleared before filling so that this happens once: a list emptied later in the designer
        // stays empty when the window is created again.
        FDesignTime = false;
        AddDefaultColors();
        RebuildSelectorItems();
    }
}

// ---- looks --------------------------------------------------------------------------------------

void TVidAzeriRurizaVavaDezi::SetSelectionColorStyle(TSelectionColorStyle value) {
    TZvCustomDropDown::SetSelectionColorStyle(value);
    // Reaches a selector that already exists. The palette takes the style at its next opening, in
    // OpenStyle.
    if (FSelector) FSelector->ItemAppearance().SetColorStyle(value);
}

void TVidAzeriRurizaVavaDezi::SetComponentStyle(TRUVIduze style) {
    TZvCustomDropDown::SetComponentStyle(style);
    SetItemAppearanceStyle(&FItemAppearance, style);
}

// ---- the edit -----------------------------------------------------------------------------------

void TVidAzeriRurizaVavaDezi::PaintEditorContent() {
    TZvCustomDropDown::PaintEditorContent();
    PaintEdit();
}

void TVidAzeriRurizaVavaDezi::PaintEdit() {
    if (!HandleAllocated()) return;
    TCanvas& c = Canvas();
    const int buttonWidth = Button() ? Button()->Width() : 0;
    // Leaves out the frame and the drop-down button: a picker 145 wide and 22 high with a button
    // of 17 gives 1, 1, 126, 20.
    const TRect r = {1, 1, Width() - buttonWidth - 2, Height() - 2};
    // A handler takes over the whole content; neither the swatch nor the text is drawn after it.
    if (OnDrawSelectedColor) {
        OnDrawSelectedColor(this, c, r);
        return;
    }
    int textLeft = r.Left;
    if (FSelectedColor != clNone) {
        const int top = r.Top + (Height() - ColorBoxHeight) / 2;
        c.Pen.SetColor(clBlack);
        c.Pen.SetWidth(1);
        c.Pen.SetStyle(psSolid);
        c.Brush.SetStyle(bsSolid);
        c.Brush.SetColor(FSelectedColor);
        c.Rectangle(r.Left + 4, top, r.Left + 4 + ColorBoxWidth, top + ColorBoxHeight);
        // The text starts 4 pixels after the swatch: with a box 14 wide, at 1 + 4 + 14 + 4 = 23.
        // Without a colour there is no swatch and it starts at the left edge. The background fill
        // below starts here too and so spares the swatch.
        textLeft = r.Left + 4 + ColorBoxWidth + 4;
    }
    if (!FShowText) return;
    c.Font.Assign(Font());
    const bool focused = Focused();
    if (!EditorEnabled() && focused) c.Font.SetColor(clHighlightText);
    TRect tr = {textLeft, r.Top, r.Right, r.Bottom};
    c.Brush.SetStyle(bsSolid);
    c.Brush.SetColor(focused ? clHighlight : Color());
    c.FillRect(tr);
    c.DrawText(SelectedColorText(), tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

// ---- keys and the wheel -------------------------------------------------------------------------

TSelectorMoves TVidAzeriRurizaVavaDezi::Moves() {
    // Dereferences the selector, so callers check FSelector first, as WMKeyDown does.
    return {*FSelector,
            FInternalCall,
            [this] { return FItemIndex; },
            DroppedDown(),
            EditorEnabled(),
            Columns,
            [this] {
                // Edits to the colour list do not reach the selector by themselves. A differing
                // count shows that it is behind, and it is brought up to date before the visible
                // entries are counted.
                if (FSelector->Items().Count() != FColors.Count()) SyncItemSelector();
                return FSelector->GetVisibleItemCount();
            },
            [this](TItemWalk walk) {
                if (const auto i = WalkItemIndex(FItemIndex, FColors.Count(), walk)) SetItemIndex(*i);
            }};
}

void TVidAzeriRurizaVavaDezi::WMKeyDown(TMessage& m) {
    const auto key = static_cast<std::uint16_t>(m.WParam);
    // The character the key types, read before the base may act on the key.
    const QString typed = TypeAheadText();
    bool enterHandled = false;
    // Enter takes the hot entry ahead of the base call, while the pop-up still counts as open.
    // enterHandled then stops the code below from raising OnSelect a second time for the same key.
    if (Enabled() && DroppedDown() && key == VK_RETURN) {
        if (FStyle == csList && FSelector && FSelector->ItemHot() >= 0) {
            FSelector->SetItemIndex(FSelector->ItemHot());
            enterHandled = true;
        } else if (FStyle == csDiscrete && FPalette && FPalette->ItemHot() >= 0) {
            FPalette->SetItemIndex(FPalette->ItemHot());
            enterHandled = true;
        }
    }
    TZvCustomDropDown::WMKeyDown(m);
    // A negative key state means the key is down, so combinations with Alt are left to the base.
    if (GetKeyState(VK_MENU) < 0 || !Enabled()) return;
    // Read after the base call, which may have opened or closed the pop-up.
    const bool open = DroppedDown();
    if (FStyle == csList && FSelector) {
        if (key == VK_RETURN) {
            if (!enterHandled && OnSelect) OnSelect(this);
            return;
        }
        // A key that moved the selection ends here, as does one typed with Ctrl or one that types
        // no character. What remains feeds the type-ahead search.
        if (MoveBySelectorKey(key, Moves()) || GetKeyState(VK_CONTROL) < 0 || typed.isEmpty()) return;
        FTypeAhead.Add(typed, *FSelector, &FInternalCall);
        // Brings the picker into line with the entry found, unless the selector's own event has
        // done so already. The test avoids a second OnSelect.
        if (FSelector->ItemIndex() != FItemIndex) SetItemIndex(FSelector->ItemIndex());
        return;
    }
    if (FStyle == csDiscrete && FPalette) {
        // The palette raises OnItemSelect as the keys move through it. The flag lets
        // PaletteItemSelect take the colour without closing the pop-up.
        FInternalCall = true;
        FPalette->HandleKey(key, EditorEnabled(), open);
        FInternalCall = false;
        if (key == VK_RETURN && !enterHandled && OnSelect) OnSelect(this);
    }
}

void TVidAzeriRurizaVavaDezi::SelectNextValue() {
    TZvCustomDropDown::SelectNextValue();
    Wheel(true);
}

void TVidAzeriRurizaVavaDezi::SelectPreviousValue() {
    TZvCustomDropDown::SelectPreviousValue();
    Wheel(false);
}

void TVidAzeriRurizaVavaDezi::Wheel(bool down) {
    if (!Enabled() || ReadOnly()) return;
    if (FStyle == csList && FSelector) {
        SelectorWheel(*FSelector, FInternalCall, DroppedDown(), down);
    } else if (FStyle == csDiscrete && FPalette) {
        // In the open palette the wheel moves just the highlight, which Enter or a click then
        // takes. When closed it changes the value itself, with the flag set so that
        // PaletteItemSelect skips the hiding step.
        if (DroppedDown()) {
            down ? FPalette->HotNext() : FPalette->HotPrevious();
        } else {
            FInternalCall = true;
            down ? FPalette->SelectNext() : FPalette->SelectPrevious();
            FInternalCall = false;
        }
    }
}

}  // namespace grid
