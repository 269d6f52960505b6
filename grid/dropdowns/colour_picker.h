/*
 * Declares the picker around one selection, an index into a named list plus a colour, both
 * starting empty. The four content controls are reached through pointers that begin as null, and
 * CreateContent and OpenStyle take the style to work with. List and palette entries live in two
 * small collections that own their items, while the items point back to the collection without
 * owning it. The palette, cube and spectrum each keep their own selected colour and report a
 * choice through a notify event, so the panels themselves hold no reference to the picker.
 */
#pragma once
// The colour picker drop-down: the edit shows the chosen colour as a small box and a text, the
// pop-up offers the colours as a named list (an item selector of colour boxes), a 60-box palette,
// a hexagonal cube of 127 cells or a hue/lightness spectrum. The three panels live here too.
#include "grid/dropdowns/item_selector.h"

#include <array>

namespace ui {
// A pointer to TImage is the sole use of it in this header, so the forward declaration is enough;
// code that touches SpectrumImage() has to include the image's own header.
class TImage;
class TTimer;
}  // namespace ui

namespace grid {

// The styles stand in the order in which the comment above names the contents: csList is the item
// selector, csDiscrete the 60-box palette, csColorCube the hexagon and csSpectrum the
// hue/lightness image.
enum TColorSelectionStyle { csList, csDiscrete, csColorCube, csSpectrum };
enum TColorValueText { cvtNone, cvtHex, cvtWebName, cvtRGB, cvtHTML };
enum TItemPos { ipStandAlone, ipTop, ipMiddle, ipBottom };

// The cursor the spectrum shows over its image: one of the program's own cursors in the kernel's
// cursor table.
inline constexpr ui::TCursor crColorPicker = 54;
// Registers crColorPicker (a drawn pipette) in the kernel's cursor table; later calls do nothing.
void RegisterColorPickerCursor();

// ---- the named colour list ----------------------------------------------------------------------

class TColorItems;

// One named colour. The back pointer is plain and not owned, so the collection must stay at its
// address for as long as the item lives.
class TColorItem {
public:
    explicit TColorItem(TColorItems* collection) : FCollection(collection) {}
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v);
    ui::TColor Color() const { return FColor; }
    void SetColor(ui::TColor v);
    bool Enabled = true;  // stored and copied only
    ui::TRect Rect;
    QString Hint;
    void Assign(const TColorItem& source);

private:
    void Changed();
    TColorItems* FCollection;
    QString FCaption;
    ui::TColor FColor = ui::clNone;
};

// Owns its items on the heap, so a reference from Add or Insert survives later growth of the
// vector and ends with Delete, Clear or the collection itself. Copy with Assign: the unique_ptr
// storage rules out a plain copy, and a move would leave the items pointing at the old collection.
class TColorItems {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // A wrong index throws instead of reading stray memory: -1 turns into a huge size_t, which
    // at() rejects just like Count(). The item comes back writable even from a const collection.
    TColorItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    // Count() is one past the last item, so the new item goes to the end.
    TColorItem& Add() { return Insert(Count()); }
    TColorItem& Insert(int index);
    void Delete(int index);
    // Destroys the items at once without firing OnChange; a caller that shows the list has to
    // refresh it, and references taken earlier are dead.
    void Clear() { FItems.clear(); }
    void Assign(const TColorItems& source);
    TChangeEvent OnChange;

private:
    std::vector<std::unique_ptr<TColorItem>> FItems;
};

// ---- the palette boxes --------------------------------------------------------------------------

class TColorBoxItems;

// One palette box. Like TColorItem it keeps a plain pointer to its collection, which must outlive
// it at the same address.
class TColorBoxItem {
public:
    explicit TColorBoxItem(TColorBoxItems* collection) : FCollection(collection) {}
    ui::TColor Color() const { return FColor; }
    void SetColor(ui::TColor v);
    bool Enabled = true;
    ui::TRect Rect;
    TItemPos ColorBoxPos = ipStandAlone;
    void Assign(const TColorBoxItem& source);

private:
    TColorBoxItems* FCollection;
    ui::TColor FColor = ui::clNone;
};

// Follows the ownership rules of TColorItems: boxes stay put while the vector grows, and copying
// goes through Assign.
class TColorBoxItems {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TColorBoxItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    TColorBoxItem& Add();
    // As in TColorItems, nothing is reported through OnChange, and references to the old boxes end
    // here.
    void Clear() { FItems.clear(); }
    void Assign(const TColorBoxItems& source);
    TChangeEvent OnChange;

private:
    std::vector<std::unique_ptr<TColorBoxItem>> FItems;
};

struct TColorBoxAppearance {
    ui::TColor BorderColor = 0xC5C5C5;
    ui::TColor OuterBorderColorHot = 0x3694F2;
    ui::TColor InnerBorderColorHot = 0x94E2FF;
    ui::TColor OuterBorderColorSelected = 0x0000FF;
    ui::TColor InnerBorderColorSelected = 0x94E2FF;
    TChangeEvent OnChange;  // nothing fires it
    void Assign(const TColorBoxAppearance& s);
};

// ---- the panels ---------------------------------------------------------------------------------

class TZvCustomColorSelectorPanel : public ui::TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Fired by the cube and the spectrum on a mouse release; the picker does not bind it.
    ui::TNotifyEvent OnShouldHide;
};

// The 60-box palette.
class TCustomColorSelector : public TZvCustomColorSelectorPanel {
public:
    explicit TCustomColorSelector(ui::TComponent* owner);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);
    int ItemHot() const { return FItemHot; }
    void SetItemHot(int index);
    // Plain fields, unlike the columns, gap and box size, so the panel does not notice an
    // assignment by itself.
    int OffSetX = 4, OffSetY = 4;
    ui::TNotifyEvent OnItemSelect;
    int Columns() const { return FColumns; }
    void SetColumns(int v);
    int ColumnGap() const { return FColumnGap; }
    void SetColumnGap(int v);
    int ColorBoxWidth() const { return FColorBoxWidth; }
    void SetColorBoxWidth(int v);
    int ColorBoxHeight() const { return FColorBoxHeight; }
    void SetColorBoxHeight(int v);
    // Hands out the live appearance. As nothing fires its OnChange, a caller that edits a colour
    // here has to see to the repaint.
    TColorBoxAppearance& ColorBoxAppearance() { return FAppearance; }
    TColorBoxItems& Items() { return FItems; }
    TSelectionColorStyle ItemColorStyle() const { return FItemColorStyle; }
    void SetItemColorStyle(TSelectionColorStyle v);
    ui::TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(ui::TColor v);
    // The 60 boxes, ten a row.
    void LoadPalette();
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void HotNext();
    void HotPrevious();
    // The navigation keys while the picker shows the palette; others do nothing.
    void HandleKey(std::uint16_t key, bool editorEnabled, bool droppedDown);
    ui::TRect GetItemRect(int index) const;
    int ItemAtPos(int x, int y) const;

    virtual void DrawItem(int index, ui::TCanvas& canvas);
    virtual void GetItemsRect(ui::TRect& rect) const;
    virtual void GetItemSize(ui::TSize& size) const;
    virtual void ArrangeItems();
    virtual void InvalidateItem(int index);

protected:
    void Paint() override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void CMMouseLeave(ui::TMessage& m) override;

private:
    // The range test for box indexes. It rejects -1, the value for no box, and also Count(): with
    // 60 boxes the valid range is 0 to 59.
    bool Valid(int i) const { return i >= 0 && i < FItems.Count(); }
    // False for an index outside the list as well, so "not disabled" does not prove that the box
    // exists; test Valid too before using the index.
    bool Disabled(int i) const { return Valid(i) && !FItems.Items(i).Enabled; }
    void DrawNow(int index);
    // Both start at -1, no box, which Items() would answer with an exception.
    int FItemIndex = -1, FItemHot = -1;
    int FColumns = 10, FColumnGap = 4, FColorBoxWidth = 12, FColorBoxHeight = 12;
    TColorBoxAppearance FAppearance;
    TColorBoxItems FItems;
    TSelectionColorStyle FItemColorStyle = scCustom;
    ui::TColor FSelectedColor = ui::clNone;
};

// The hexagonal colour cube: 127 cells in 13 rows.
class TZvColorCubePanel : public TZvCustomColorSelectorPanel {
public:
    struct TCubeCell {
        ui::TPoint Center;
        ui::TColor Color = 0;
    };
    explicit TZvColorCubePanel(ui::TComponent* owner);
    // Cells 1 to 127.
    const TCubeCell& Cell(int number) const { return FCells.at(static_cast<std::size_t>(number)); }
    // A public field with no setter, so assigning it recomputes no cell by itself; the cells are
    // stored in FCells.
    ui::TPoint CubeSize = {6, 3};
    ui::TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(ui::TColor v);
    int SelectedIndex() const { return FSelectedIndex; }
    int HotIndex() const { return FHotIndex; }
    bool ShowRGBHint() const { return FShowRGBHint; }
    void SetShowRGBHint(bool v);
    ui::TNotifyEvent OnSelect;
    void InitCells();
    void ResetPanel();
    int CellAtPos(int x, int y) const;
    void DrawCell(ui::TCanvas& canvas, int number);

protected:
    void Paint() override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;

private:
    void DrawCellNow(int number);
    // One entry more than there are cells, so that a cell's number is its index. Entry 0 is not a
    // cell, yet Cell(0) returns it without complaint, while Cell(128) throws. The count fits a
    // hexagon whose rows grow from 7 to 13 cells and shrink again: 2 × (7 + 8 + 9 + 10 + 11 + 12)
    // + 13 = 127.
    std::array<TCubeCell, 128> FCells{};
    ui::TColor FSelectedColor = ui::clNone;
    // -1 means no cell. Test for a range of 1 to 127 rather than for >= 0, because 0 is not a cell
    // either.
    int FSelectedIndex = -1, FHotIndex = -1;
    bool FShowRGBHint = true;
};

// The 128 × 128 hue/lightness spectrum with the selected and hot swatches below it.
class TZvColorSpectrumPanel : public TZvCustomColorSelectorPanel {
public:
    explicit TZvColorSpectrumPanel(ui::TComponent* owner);
    ~TZvColorSpectrumPanel() override;
    ui::TImage* SpectrumImage() const { return FImage; }
    ui::TColor HotColor() const { return FHotColor; }
    ui::TColor SelectedColor() const { return FSelectedColor; }
    // Just stores the colour: no repaint and no OnSelect, so the caller invalidates the panel when
    // it is visible.
    void SetSelectedColor(ui::TColor v) { FSelectedColor = v; }
    ui::TRect HotRect, SelectedRect;
    ui::TNotifyEvent OnSelect;
    void LayoutPanel();
    // The spectrum's pixels: hue across the columns (red, yellow, green, cyan, blue, magenta,
    // red), white at the top through the full hue at the middle row to black at the bottom.
    static QImage SpectrumBitmap();

protected:
    void Paint() override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;

private:
    void ImageMouseMove(int x, int y);
    void ImageMouseDown(int x, int y);
    void DrawSwatch(ui::TCanvas& canvas, const ui::TRect& r, ui::TColor color);
    ui::TImage* FImage = nullptr;
    ui::TColor FHotColor = ui::clNone;
    // Starts at white, whereas the palette, the cube and the picker start at clNone; code that
    // compares the colours must not take the panel's first value for a choice.
    ui::TColor FSelectedColor = ui::clWhite;
};

// ---- the picker ---------------------------------------------------------------------------------

class TVidAzeriRurizaVavaDezi : public TZvCustomDropDown {
public:
    explicit TVidAzeriRurizaVavaDezi(ui::TComponent* owner);
    ~TVidAzeriRurizaVavaDezi() override;
    void AfterConstruction() override;

    virtual QString GetSelectedColorText() const;
    // Goes through the virtual method, so a descendant that overrides GetSelectedColorText changes
    // this result too.
    QString SelectedColorText() const { return GetSelectedColorText(); }

    TColorItems& Colors() { return FColors; }
    // Copies the entries into the picker's own list; the caller keeps its collection.
    void SetColors(const TColorItems& v) { FColors.Assign(v); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v);
    ui::TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(ui::TColor v);
    TColorSelectionStyle ColorSelectionStyle() const { return FStyle; }
    void SetColorSelectionStyle(TColorSelectionStyle v);
    // A plain field, unlike ShowText: changing it does not by itself repaint the edit. The same
    // goes for Columns, Layout and the box sizes below.
    TColorValueText ColorValueText = cvtNone;
    bool ShowText() const { return FShowText; }
    void SetShowText(bool v);
    int Columns = 1;
    TItemLayout Layout = ilCaptionRight;
    int ColorBoxWidth = 14, ColorBoxHeight = 14;
    TItemAppearance& ItemAppearance() { return FItemAppearance; }
    void SetItemAppearance(const TItemAppearance& v) { FItemAppearance.Assign(v); }
    ui::TNotifyEvent OnSelect;
    TOnDrawSelectedItem OnDrawSelectedColor;
    TDrawItemEvent OnDrawColor;

    void AddDefaultColors();
    // Counts instead of setting a flag so that calls can nest; every call needs its own EndUpdate,
    // also on an early return or an exception.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    // The content controls (nullptr until made).
    TZvCustomItemSelector* ItemSelector() const { return FSelector; }
    TCustomColorSelector* Palette() const { return FPalette; }
    TZvColorCubePanel* Cube() const { return FCube; }
    TZvColorSpectrumPanel* Spectrum() const { return FSpectrum; }
    QString CurSearch() const { return FTypeAhead.Text(); }

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void PlaceDropDownControl() override;
    void UpdateDropDownSize() override;
    void DoShowDropDown() override;
    void DoHideDropDown(bool canceled) override;
    void DropDownFormDestroy() override;
    void SelectNextValue() override;
    void SelectPreviousValue() override;
    void PaintEditorContent() override;
    void SetSelectionColorStyle(TSelectionColorStyle value) override;
    void SetComponentStyle(TRUVIduze style) override;

protected:
    void WMKeyDown(ui::TMessage& m) override;
    void Loaded() override;
    void CreateWnd() override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void CreateContent(TColorSelectionStyle style);
    void OpenStyle(TColorSelectionStyle style, bool styleChange);
    void SyncItemSelector();
    void RebuildSelectorItems();
    void SelectorItemSelect();
    void PaletteItemSelect();
    void CubeSelect();
    void SpectrumSelect();
    TSelectorMoves Moves();
    void Wheel(bool down);
    void SizeAroundContent(ui::TControl* content);
    void PaintEdit();
    TColorItems FColors;
    TItemAppearance FItemAppearance;
    // These four start as null and stay so until their content is made, so test the pointer before
    // use, whatever FStyle says.
    TZvCustomItemSelector* FSelector = nullptr;
    TCustomColorSelector* FPalette = nullptr;
    TZvColorCubePanel* FCube = nullptr;
    TZvColorSpectrumPanel* FSpectrum = nullptr;
    TTypeAhead FTypeAhead;
    int FItemIndex = -1, FOldItemIndex = -1;
    ui::TColor FSelectedColor = ui::clNone, FOldSelectedColor = ui::clNone;
    TColorSelectionStyle FStyle = csList;
    bool FShowText = true;
    bool FInternalCall = false;
    bool FDesignTime = false;
    bool FDestroying = false;
    // Depth of nested BeginUpdate calls; 0 means that no update is open.
    int FUpdateCount = 0;
};

// ColorToWebColorName: the HTML colour name of the colour, else "#RRGGBB".
QString ColorToWebColorName(ui::TColor color);

}  // namespace grid
