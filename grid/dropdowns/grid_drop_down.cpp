// The grid drop-down: columns and items, the pop-up grid, opening, sizing, choosing a row and
// closing, the looks.
#include "grid/dropdowns/grid_drop_down.h"

#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/image_list.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>

namespace grid::ZuzEzivezIrazOdevAvov {

using namespace ui;

// ---- columns and items --------------------------------------------------------------------------

TDropDownColumn::TDropDownColumn() = default;

void TDropDownColumn::Assign(const TDropDownColumn& s) {
    Wordwrap = s.Wordwrap;
    Width = s.Width;
    AutoSize = s.AutoSize;
    Header = s.Header;
    Alignment = s.Alignment;
    Color = s.Color;
    ColumnType = s.ColumnType;
    Font.Assign(s.Font);
    Ellipsis = s.Ellipsis;
}

// An index outside the list is clamped, so -1 inserts at the front and a large one appends. The
// list holds pointers, so the returned reference survives later insertions and ends only when that
// column is removed.
TDropDownColumn& TDropDownColumns::Insert(int index) {
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, std::make_unique<TDropDownColumn>());
    Changed();
    return *FItems[static_cast<std::size_t>(index)];
}

// An index outside the list is ignored, and Changed is then not called.
void TDropDownColumns::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TDropDownColumns::Clear() {
    FItems.clear();
    Changed();
}

void TDropDownColumns::Assign(const TDropDownColumns& source) {
    // Without this test, clearing the list would empty the source before it is copied.
    if (&source == this) return;
    FItems.clear();
    // Each column is copied into a new object, so the two lists share none and can change
    // independently.
    for (const auto& c : source.FItems) {
        FItems.push_back(std::make_unique<TDropDownColumn>());
        FItems.back()->Assign(*c);
    }
    Changed();
}

void TDropDownItem::Assign(const TDropDownItem& source) {
    ImageIndex = source.ImageIndex;
    FText = source.FText;
}

TDropDownItem& TDropDownItems::Insert(int index) {
    index = std::clamp(index, 0, Count());
    // Items are made by CreateItem, here and in Assign, so that the list alone decides what kind
    // of item it holds.
    FItems.insert(FItems.begin() + index, CreateItem());
    Changed();
    return *FItems[static_cast<std::size_t>(index)];
}

void TDropDownItems::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TDropDownItems::Clear() {
    FItems.clear();
    Changed();
}

// Replaces the items with copies made by this list's own CreateItem; Changed runs once at the end,
// not per item.
void TDropDownItems::Assign(const TDropDownItems& source) {
    if (&source == this) return;
    FItems.clear();
    for (const auto& item : source.FItems) {
        FItems.push_back(CreateItem());
        FItems.back()->Assign(*item);
    }
    Changed();
}

// ---- the pop-up grid ----------------------------------------------------------------------------

TZvColGrid::TZvColGrid(TComponent* owner) : ZOzeVuzuroVize(owner) {
    SetFixedRowAlways(true);
    SetFixedRows(1);
    SetFixedCols(0);
    // A click selects a whole row, never a block of cells, because one row is what the drop-down
    // takes as its value.
    SetOptions((Options() & ~goRangeSelect) | goHorzLine | goRowSelect);
    SetBorderStyle(bsNone);
    // No 3-D look: the grid is flat, so no look paints its header over the vertical HeaderColor →
    // HeaderColorTo gradient and the header's edges are the FixedLineColor lines DrawCell draws.
    SetFlat(true);
    SetGridLineWidth(1);
}

TZvColGrid::~TZvColGrid() = default;

// The width is kept for DrawCell, while the base gets 0 so that it draws no lines of its own under
// them.
void TZvColGrid::SetGridLineWidth(int value) {
    FGridLineWidth = value;
    ZOzeVuzuroVize::SetGridLineWidth(0);
    Invalidate();
}

void TZvColGrid::Notification(TComponent* component, TOperation operation) {
    ZOzeVuzuroVize::Notification(component, operation);
}

void TZvColGrid::GetVisualProperties(int col, int row, TGridDrawState& state, bool print, bool select,
                                     bool remap, TBrush& brush, TColor& colorTo, TColor& mirrorColor,
                                     TColor& mirrorColorTo, TFont& font, TAlignment& ha, TVAlignment& va,
                                     bool& ww, TCellGradientDirection& gd) {
    ZOzeVuzuroVize::GetVisualProperties(col, row, state, print, select, remap, brush, colorTo, mirrorColor,
                                        mirrorColorTo, font, ha, va, ww, gd);
    // The base has filled in everything by now; only header cells on screen are changed further,
    // so printing and data rows keep the base's looks.
    if (print || row >= FixedRows()) return;
    font.Assign(HeaderFont);
    // With clNone as header colour the header font still applies, but the background stays as the
    // base chose it.
    if (HeaderColor == clNone) return;
    brush.SetColor(HeaderColor);
    colorTo = HeaderColorTo;
    mirrorColor = mirrorColorTo = clNone;
    gd = GradientVertical;
}

// The string grid draws no lines here (its line width is 0): the header rows get a line of
// FixedLineColor at their bottom and between their cells, the data rows lines of LineColor as wide
// as GridLineWidth where the options ask for them.
void TZvColGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    ZOzeVuzuroVize::DrawCell(col, row, rect, state);
    TCanvas& canvas = Canvas();
    const TGridOptions o = Options();
    const bool header = row < FixedRows();
    const int w = header ? 1 : FGridLineWidth;
    if (w <= 0) return;
    canvas.Brush.SetStyle(bsSolid);
    canvas.Brush.SetColor(header ? FixedLineColor : LineColor);
    // The header answers to the fixed-line options and the data rows to the plain ones, so each
    // kind of line can be switched off alone.
    if (o & (header ? goFixedHorzLine : goHorzLine))
        canvas.FillRect({rect.Left, rect.Bottom - w, rect.Right, rect.Bottom});
    if (o & (header ? goFixedVertLine : goVertLine))
        canvas.FillRect({rect.Right - w, rect.Top, rect.Right, rect.Bottom});
}

bool TZvColGrid::SelectCell(int col, int row) {
    return ZOzeVuzuroVize::SelectCell(col, row);
}

void TZvColGrid::Resize() {
    ZOzeVuzuroVize::Resize();
}

// Enter and a click on a data cell both end here; BeforeDropDown connects OnSelect to the
// drop-down's GridSelect.
void TZvColGrid::DoSelect() {
    if (OnSelect) OnSelect(this);
}

void TZvColGrid::WndProc(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        // Asks for arrows and Tab as ordinary keys. Without it, dialog navigation could take them
        // and move the focus out of the pop-up.
        m.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    }
    ZOzeVuzuroVize::WndProc(m);
}

// Enter and Tab never reach the grid's own key handling: Enter chooses the row, Tab does nothing.
void TZvColGrid::WMKeyDown(TMessage& m) {
    // Keys and mouse buttons set ConfirmSelection and the wheel clears it; DoHideDropDown takes
    // over the selected row only while it is set.
    ConfirmSelection = true;
    FInPress = false;
    if (m.WParam == VK_TAB) return;
    if (m.WParam == VK_RETURN) {
        DoSelect();
        return;
    }
    ZOzeVuzuroVize::WMKeyDown(m);
}

// Alt+Up and Alt+Down (system keys) go to the edit, which closes the pop-up.
void TZvColGrid::KeyDown(std::uint16_t& key, TShiftState shift) {
    ConfirmSelection = true;
    if ((shift & ssAlt) && (key == VK_UP || key == VK_DOWN)) {
        if (DuvAdevAvoz) SendMessage(DuvAdevAvoz, WM_KEYDOWN, key, 0);
        // A key of 0 marks the key as used up.
        key = 0;
        return;
    }
    ZOzeVuzuroVize::KeyDown(key, shift);
}

void TZvColGrid::WMChar(TMessage& m) {
    // WMKeyDown has already acted on Enter, so the character message that follows it is swallowed.
    if (m.WParam == VK_RETURN) {
        m.Result = 0;
        return;
    }
    ZOzeVuzuroVize::WMChar(m);
}

void TZvColGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    ConfirmSelection = true;
    // Set before the base runs, because the base may select a cell during the press and
    // GridSelectCell then asks whether a press is under way.
    FInPress = button == mbLeft;
    ZOzeVuzuroVize::MouseDown(button, shift, x, y);
}

void TZvColGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    ZOzeVuzuroVize::MouseUp(button, shift, x, y);
    if (button != mbLeft) return;
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    // Clicks on the header or beside the cells choose nothing, and a check box cell is left to its
    // own click. Both variables start at -1 so a miss fails the test.
    if (row >= FixedRows() && col >= 0 && !HasCheckBox(col, row)) DoSelect();
    FInPress = false;
}

bool TZvColGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    // Scrolling with the wheel is only browsing: closing the pop-up afterwards must not take a row
    // for the user.
    ConfirmSelection = false;
    return ZOzeVuzuroVize::DoMouseWheelDown(shift, mousePos);
}

bool TZvColGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    ConfirmSelection = false;
    return ZOzeVuzuroVize::DoMouseWheelUp(shift, mousePos);
}

// Measuring is tied to the pop-up: AutoSizeColumn and UpdateRowHeights do nothing while the grid
// has some other parent.
bool TZvColGrid::OnPopupForm() const {
    return dynamic_cast<TDropDownForm*>(Parent()) != nullptr;
}

// Copies the drop-down's settings into the grid; BeforeDropDown calls it at each opening, so
// changes made while closed show up then. Row count and column widths are set before anything is
// measured, as the measuring below loops over them.
void TZvColGrid::ApplySettings() {
    TCustomZvGridDropDown* d = DuvAdevAvoz;
    if (!d) return;
    // The grid works on its own copy of the columns, so widths found by AutoSizeColumn do not
    // alter the drop-down's definitions.
    Columns.Assign(d->Columns());
    // The column count only grows here, so a grid filled by code keeps columns that have no
    // definition.
    if (ColCount() < Columns.Count()) SetColCount(Columns.Count());
    // One row is added for the header.
    if (d->UseItems) SetRowCount(d->Items().Count() + 1);
    for (int i = 0; i < Columns.Count(); ++i) SetColWidths(i, Columns.Items(i).Width);
    LineColor = d->LineColor();
    FixedLineColor = d->FixedLineColor;
    HeaderColor = d->HeaderColor;
    HeaderColorTo = d->HeaderColorTo;
    HeaderHeight = d->HeaderHeight();
    HeaderFont.Assign(d->HeaderFont());
    SetHoverRow(d->HoverRow);
    SetHoverRowColor(d->HoverRowColor);
    SetHoverRowColorTo(d->HoverRowColorTo);
    Images = d->Images;
    SetDefaultRowHeight(std::max(1, d->DropDownRowHeight));
    // Set after the default row height, so that the header's own height is the one that holds for
    // row 0.
    SetRowHeights(0, HeaderHeight);
    // The four flags are cleared first, so a setting switched off since the last opening really
    // goes away.
    TGridOptions o = Options() & ~(goColSizing | goColMoving | goRowSizing | goRowMoving);
    if (d->ColumnSizing) o |= goColSizing;
    if (d->ColumnMoving) o |= goColMoving;
    if (d->RowSizing) o |= goRowSizing;
    if (d->RowMoving) o |= goRowMoving;
    SetOptions(o);
    if (d->AutoSizeColumns) {
        if (d->UseItems) {
            for (int i = 0; i < Columns.Count(); ++i)
                if (Columns.Items(i).AutoSize) AutoSizeColumn(i);
        } else {
            ZOzeVuzuroVize::AutoSizeColumns(false, 4);
        }
    }
    // This comes last because wrapped text gets its height from the final column widths.
    UpdateRowHeights();
}

// Fills the grid from the items and stores each item's index as the object of its row's column 0.
// That stored index is how ItemIndexOfRow and RowOfItemIndex find an item again once sorting has
// moved the rows.
void TZvColGrid::LoadItems() {
    TCustomZvGridDropDown* d = DuvAdevAvoz;
    if (!d) return;
    const TDropDownItems& items = d->Items();
    // The grid keeps one column even without definitions, so the items' first texts still show.
    SetColCount(std::max(1, Columns.Count()));
    for (int c = 0; c < Columns.Count(); ++c) {
        SetCells(c, 0, Columns.Items(c).Header);
        // The header carries -1, which is no item's index.
        SetObjectEx(c, 0, static_cast<std::uintptr_t>(-1));
    }
    // With no items the row count is left as it is.
    if (items.Count() > 0) SetRowCount(FixedRows() + items.Count());
    for (int i = 0; i < items.Count(); ++i) {
        const int row = i + FixedRows();
        for (int c = 0; c < ColCount(); ++c) SetCells(c, row, items.Items(i).TextAt(c));
        SetObjectEx(0, row, static_cast<std::uintptr_t>(i));
    }
}

// The room an item's image takes in an image column: the image width and 4 pixels.
int TZvColGrid::ImageRoom(int col, int row) const {
    // Room is needed only in a column of type ctImage, with an image list present and an item that
    // names an image; otherwise the answer is 0, which UpdateRowHeights also reads as "no image
    // here".
    if (!DuvAdevAvoz || !Images || col >= Columns.Count() || Columns.Items(col).ColumnType != ctImage)
        return 0;
    const int item = row - FixedRows();
    if (item < 0 || item >= DuvAdevAvoz->Items().Count() || DuvAdevAvoz->Items().Items(item).ImageIndex < 0)
        return 0;
    return Images->Width() + 4;
}

// A data row's text in a column: the item's text while the rows come from the drop-down's items
// (they may not be loaded yet), else the grid cell.
QString TZvColGrid::RowText(int col, int row) const {
    // ApplySettings measures before BeforeDropDown calls LoadItems, so the cells may still be
    // empty or out of date here.
    if (DuvAdevAvoz && DuvAdevAvoz->UseItems) {
        const int item = row - FixedRows();
        return item >= 0 && item < DuvAdevAvoz->Items().Count() ? DuvAdevAvoz->Items().Items(item).TextAt(col)
                                                                : QString();
    }
    return Cells(col, row);
}

// Finds the widest data row; the header text is not measured. A 16 pixel image and a 50 pixel text
// need 16 + 4 + 50 + 6 = 76. With no data rows the width becomes 0.
void TZvColGrid::AutoSizeColumn(int col) {
    if (col < 0 || col >= Columns.Count() || !Columns.Items(col).AutoSize || !OnPopupForm()) return;
    TCanvas& canvas = Canvas();
    canvas.Font.Assign(Columns.Items(col).Font);
    int widest = 0;
    for (int r = FixedRows(); r < RowCount(); ++r) {
        const QString text = RowText(col, r);
        int w = ImageRoom(col, r);
        if (!text.isEmpty()) {
            TRect rect{0, 0, 1000, 500};
            // DT_CALCRECT draws nothing: it shrinks the rectangle to the size of the text.
            canvas.DrawText(text, rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            w += rect.Width() + 6;
        }
        widest = std::max(widest, w);
    }
    Columns.Items(col).Width = widest;
    SetColWidths(col, widest);
}

void TZvColGrid::UpdateRowHeights() {
    if (!OnPopupForm()) return;
    bool any = false;
    for (int c = 0; c < Columns.Count(); ++c) any = any || Columns.Items(c).Wordwrap;
    // Without a wrapping column the rows keep the default height ApplySettings gave them.
    if (!any) return;
    TCanvas& canvas = Canvas();
    for (int r = FixedRows(); r < RowCount(); ++r) {
        // A row is never lower than 24 pixels; the tallest wrapped cell or its image, plus 6
        // pixels, can raise it.
        int h = 24;
        for (int c = 0; c < Columns.Count() && c < ColCount(); ++c) {
            if (!Columns.Items(c).Wordwrap) continue;
            canvas.Font.Assign(Columns.Items(c).Font);
            // The column width fixes where lines break, and DT_CALCRECT then extends the rectangle
            // downwards to fit them.
            TRect rect{0, 0, ColWidths(c), 0};
            canvas.DrawText(RowText(c, r), rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            h = std::max(h, rect.Height() + 6);
            if (ImageRoom(c, r) > 0) h = std::max(h, Images->Height() + 6);
        }
        SetRowHeights(r, h);
    }
}

// ---- the drop-down: construction and settings ---------------------------------------------------

TCustomZvGridDropDown::TCustomZvGridDropDown(TComponent* owner) : TZvCustomDropDown(owner) {
    FSearchFooter = std::make_unique<TSearchFooter>(false);
    FBands = std::make_unique<TBands>();
    FNavigation = std::make_unique<TNavigation>();
    FNavigation->HomeEndKey = heFirstLastRow;
    FMouseActions = std::make_unique<TMouseActions>();
    DropDownColor = clWhite;
    SetDropDownHeight(200);
}

TCustomZvGridDropDown::~TCustomZvGridDropDown() {
    // The grid is not deleted here, so its event and its pointer back to this object are cut
    // first; otherwise it could call into a destroyed drop-down.
    if (FGrid) {
        FGrid->OnSelect = nullptr;
        FGrid->DuvAdevAvoz = nullptr;
    }
}

void TCustomZvGridDropDown::AfterConstruction() {
    // There is no item list before this point. GetItemCount allows for that, but SetItemIndex with
    // UseItems and Assign do not, so they must not run earlier.
    FItems = CreateItems();
    // The base applies its look to the finished object, but the colours this drop-down's own
    // construction gives come after the base's look and hold over it: a white pop-up, the
    // header's white-to-grey gradient and the line colours of the colour style.
    const TColor color = DropDownColor, header = HeaderColor, headerTo = HeaderColorTo;
    TZvCustomDropDown::AfterConstruction();
    DropDownColor = color;
    HeaderColor = header;
    HeaderColorTo = headerTo;
    SetSelectionColorStyle(scOffice2007);
    // A drop-down newly placed in the designer starts with three columns; while its owner is
    // loading none are added, so they do not mix with the stored ones.
    if ((ComponentState() & csDesigning) && !(Owner() && (Owner()->ComponentState() & csLoading)))
        for (int i = 0; i < 3; ++i) FColumns.Add();
}

std::unique_ptr<TDropDownItems> TCustomZvGridDropDown::CreateItems() {
    return std::make_unique<TDropDownItems>();
}

std::uint32_t TCustomZvGridDropDown::GetVersionNr() const {
    return 0x06000201;
}

int TCustomZvGridDropDown::GetItemCount() const {
    // In items mode the count does not need the grid; otherwise the grid's data rows are the
    // items, and there are none before it is created.
    if (UseItems) return FItems ? FItems->Count() : 0;
    return FGrid ? FGrid->RowCount() - FGrid->FixedRows() : 0;
}

int TCustomZvGridDropDown::DataRows() const {
    return FGrid ? FGrid->RowCount() - FGrid->FixedRows() : 0;
}

void TCustomZvGridDropDown::WriteText(const QString& text) {
    FWriting = true;
    SetText(text);
    FWriting = false;
}

// Selects an item and writes its lookup text. An index past the end is ignored and a negative one
// clears the text. In items mode the text is written again even for an unchanged index.
void TCustomZvGridDropDown::SetItemIndex(int value) {
    if (UseItems) {
        if (value >= FItems->Count()) return;
        FItemIndex = value;
        if (value >= 0 && FLookupColumn >= 0)
            WriteText(FItems->Items(value).TextAt(FLookupColumn));
        else if (value < 0)
            WriteText(QString());
        return;
    }
    // Before the grid exists there is no cell to read, so only the index is kept.
    if (!FGrid) {
        FItemIndex = value;
        return;
    }
    if (value == FItemIndex || value >= DataRows()) return;
    FItemIndex = value;
    if (value < 0)
        WriteText(QString());
    else
        WriteText(FGrid->Cells(FLookupColumn, value + FGrid->FixedRows()));
}

void TCustomZvGridDropDown::SetStyle(TDropDownStyle v) {
    FStyle = v;
    // Typing is allowed in the dsDropDown style only; in the others the value changes through the
    // list.
    SetEditorEnabled(v == dsDropDown);
}

void TCustomZvGridDropDown::SetGridImages(TImageList* v) {
    FGridImages = v;
    if (FGrid) FGrid->SetGridImages(v);
}

void TCustomZvGridDropDown::Assign(const TComponent* source) {
    TZvCustomDropDown::Assign(source);
    // Items and columns are copied only from another grid drop-down; any other source gives just
    // what the base copies.
    if (const auto* s = dynamic_cast<const TCustomZvGridDropDown*>(source)) {
        FItems->Assign(*s->FItems);
        FColumns.Assign(s->FColumns);
    }
}

void TCustomZvGridDropDown::Notification(TComponent* component, TOperation operation) {
    TZvCustomDropDown::Notification(component, operation);
    if (operation != opRemove) return;
    // The grid can be freed elsewhere. CreateDropDownForm registers for this notice, and clearing
    // the pointer makes the null checks throughout the class work.
    if (component == FGrid) FGrid = nullptr;
}

void TCustomZvGridDropDown::Loaded() {
    TZvCustomDropDown::Loaded();
    BuildLookupItems();
    if (FGrid && UseItems) {
        // The columns go first, since LoadItems takes the column count and header texts from them.
        FGrid->Columns.Assign(FColumns);
        FGrid->LoadItems();
    }
}

void TCustomZvGridDropDown::DoEnter() {
    TZvCustomDropDown::DoEnter();
    if (FLookupMethod == lmNarrowDown && FGrid && !FGrid->FilterActive()) FGrid->RemoveAllFilters();
    FLookupEntry.clear();
}

// ---- rows and items -----------------------------------------------------------------------------

int TCustomZvGridDropDown::ItemIndexOfRow(int row) const {
    // Without a grid there is nothing to look up, and the row is returned unchanged.
    if (!FGrid) return row;
    if (row >= FGrid->RowCount()) return row - FGrid->FixedRows();
    // The index comes from the object in column 0, not from the row number, which stops matching
    // the item order after a sort.
    return static_cast<int>(static_cast<std::intptr_t>(FGrid->GetObjectEx(0, row)));
}

int TCustomZvGridDropDown::RowOfItemIndex(int index) const {
    if (!FGrid) return FItemIndex + 1;
    // Sorting can place an item anywhere, so the rows are searched for its stored index.
    for (int r = FGrid->FixedRows(); r < FGrid->RowCount(); ++r)
        if (static_cast<int>(static_cast<std::intptr_t>(FGrid->GetObjectEx(0, r))) == index) return r;
    return FItemIndex + FGrid->FixedRows();
}

// ---- the pop-up ---------------------------------------------------------------------------------

void TCustomZvGridDropDown::CreateDropDownForm() {
    TZvCustomDropDown::CreateDropDownForm();
    if (!FDropDownForm) return;
    // The grid is created once and used again on later calls, so what code has put into its cells
    // survives.
    if (!FGrid) {
        FGrid = new TZvColGrid(this);
        FGrid->FreeNotification(this);
        FGrid->SetParent(FDropDownForm);
    }
    FGrid->SetDropDown(this);
    FGrid->SetBounds(0, 0, FGrid->Width(), 180);
    FGrid->SetColor(DropDownColor);
    FGrid->DoubleBuffered = true;
    FGrid->Navigation().HomeEndKey = heFirstLastRow;
    // Docked now, so the pop-up's own width and height decide its size from the first opening.
    SetControl(FGrid);
}

// Prepares the grid for one opening: settings and events first, then the rows, the current row and
// the sort. The current row is found from the item index in items mode and from the edit text
// otherwise.
void TCustomZvGridDropDown::BeforeDropDown() {
    if (FDropDownForm) FDropDownForm->CancelOnDeActivate = false;
    TZvColGrid* g = FGrid;
    if (g) {
        g->ApplySettings();
        g->SetColor(DropDownColor);
        TSortSettings& sort = g->SortSettings();
        sort.SetShow(FSorting != gsNone);
        sort.IndexShow = FSorting == gsMultiColumn;
        FBalloonInit = false;
        g->OnSelect = [this](TControl* s) { GridSelect(s); };
        g->OnEndBlockFocus = [this](TComponent*) {
            if (FDropDownForm) FDropDownForm->BlockActivate = false;
        };
        g->OnStartBlockFocus = [](TComponent*) {};
        BindGridEvents();
        g->SetSearchFooter(*FSearchFooter);
        g->MouseActions().Assign(FMouseActions.get());
        g->Navigation().Assign(FNavigation.get());
        g->Bands().Assign(FBands.get());
        // Starts from the options ApplySettings has just set, so the sizing and moving flags
        // survive.
        TGridOptions o = g->Options() | goThumbTracking;
        o = RowSelect ? (o | goRowSelect) : (o & ~goRowSelect);
        o = GridEditable ? (o | goEditing) : (o & ~goEditing);
        g->SetOptions(o);
        g->SetGridImages(FGridImages);
        // The sort is bracketed by two handlers: one notes the current item before the rows move,
        // the other selects its row again afterwards.
        g->OnCanSort = [this](TComponent* s, int col, bool& doSort) { RememberSortItem(s, col, doSort); };
        g->OnClickSort = [this](TComponent* s, int col) { RestoreSortItem(s, col); };
        g->OnSelectCell = [this](TControl* s, int col, int row, bool& can) {
            GridSelectCell(s, col, row, can);
        };
        g->SetComponentStyle(GetComponentStyle());
    }
    if (UseItems) {
        // In items mode the base runs before LoadItems, so items changed during that call still
        // reach the grid.
        TZvCustomDropDown::BeforeDropDown();
        if (g) {
            g->SetRowCount(FItems->Count() + 1);
            g->SetFixedRows(1);
            g->LoadItems();
            const int row = FItemIndex + g->FixedRows();
            if (FItemIndex >= 0 && row < g->RowCount()) MoveGridRow(RowOfItemIndex(FItemIndex));
        }
    } else if (g) {
        QString text;
        int row = -1;
        // The typed text decides the starting row; without a match the first data row is used, if
        // there is one.
        if (FindLookupText(Text(), text, row))
            MoveGridRow(row);
        else if (g->RowCount() > g->FixedRows())
            MoveGridRow(g->FixedRows());
    }
    // Sorting comes after loading, because newly loaded rows are in item order.
    if (g && g->SortSettings().Column >= 0 && g->SortSettings().Show()) g->QSort();
    // Kept so that DoHideDropDown can go back to this index when the user cancels.
    FOldItemIndex = FItemIndex;
    if (!UseItems) TZvCustomDropDown::BeforeDropDown();
}

void TCustomZvGridDropDown::AdjustDropDownHeight(int& height) {
    FitWholeRows(height, FHeaderHeight, DropDownRowHeight, 6);
}

void TCustomZvGridDropDown::FocusDropDownControl() {
    TZvCustomDropDown::FocusDropDownControl();
}

void TCustomZvGridDropDown::DoShowDropDown() {
    TZvCustomDropDown::DoShowDropDown();
    TZvColGrid* g = FGrid;
    if (!g) return;
    // A grid filled by code may have more columns than definitions; adding the missing ones gives
    // ScaleColumnsToWidth a width for each grid column.
    if (!UseItems)
        while (FColumns.Count() < g->ColCount()) FColumns.Add();
    if (DroppedDown()) ScaleColumnsToWidth();
    const int visible = g->VisibleRowCount();
    // Scrolling to the current row matters only when the data rows do not all fit.
    if (g->RowCount() - g->FixedRows() > visible) {
        if (g->Row() > g->TopRow() + visible) g->SetTopRow(g->Row());
        if (g->Row() < g->TopRow()) g->SetTopRow(g->Row());
        // The footer takes room at the bottom, so a row in the last two visible places moves the
        // list on by two: with top row 5, 10 visible rows and row 13, the top becomes 7.
        if (g->SearchFooter().Visible() && g->Row() >= g->TopRow() + visible - 2)
            g->SetTopRow(std::min(g->TopRow() + 2, g->RowCount() - 1));
    }
    // Closing without a new selection uses FSelRow, so it must not point at the header.
    FSelRow = std::max(FSelRow, g->FixedRows());
    g->SetTabStop(true);
    if (DroppedDown() && g->CanFocus()) g->SetFocus();
}

void TCustomZvGridDropDown::PlaceDropDownControl() {
    SetControl(FGrid);
    TZvCustomDropDown::PlaceDropDownControl();
}

// With DropDownAutoWidth the columns decide the width of the form. Columns of 80 and 120, a 17
// pixel scroll bar and a border of 1 give a grid of 217 and a form of 219.
void TCustomZvGridDropDown::UpdateDropDownSize() {
    TZvCustomDropDown::UpdateDropDownSize();
    if (!DropDownAutoWidth || !FDropDownForm || !FGrid) return;
    TZvColGrid& g = *FGrid;
    int w = 0;
    for (int c = 0; c < g.ColCount(); ++c) w += g.ColWidths(c);
    if (g.VisibleRowCount() < g.RowCount() - g.FixedRows()) w += GetSystemMetrics(SM_CXVSCROLL);
    // The alignment is lifted while both sizes are set, so that the grid's width is not overruled
    // by the form's old one, and is restored at the end.
    g.SetAlign(alNone);
    g.SetBounds(g.Left(), g.Top(), w, g.Height());
    FDropDownForm->SetBounds(FDropDownForm->Left(), FDropDownForm->Top(), w + 2 * DropDownBorderWidth,
                             FDropDownForm->Height());
    g.SetAlign(alClient);
}

// Spreads the columns over the form's width. It starts from the defined widths, not the grid's
// current ones, so rounding does not build up while the user drags the pop-up's edge.
void TCustomZvGridDropDown::ScaleColumnsToWidth() {
    if (!ColumnSizeWithDropDown || !FGrid || !FDropDownForm) return;
    TZvColGrid& g = *FGrid;
    // The columns are made to fit the width, so there is nothing to scroll sideways.
    g.SetScrollBars(ssVertical);
    if (FColumns.Count() == 0) return;
    std::vector<int> widths;
    for (int i = 0; i < FColumns.Count(); ++i) widths.push_back(FColumns.Items(i).Width);
    int available = FDropDownForm->Width();
    // The vertical scroll bar takes its width from the columns, but only when some rows do not
    // fit.
    if (g.VisibleRowCount() < g.RowCount() - g.FixedRows()) available -= GetSystemMetrics(SM_CXVSCROLL);
    const std::vector<int> scaled = ProportionalWidths(widths, available);
    // Grid columns beyond the definitions keep their widths.
    for (int i = 0; i < g.ColCount() && i < static_cast<int>(scaled.size()); ++i)
        g.SetColWidths(i, scaled[i]);
}

// Settles the value before the base closes the pop-up: cancelling restores the index from the
// opening, a confirmed selection is taken over, and after mere wheel scrolling the index stays.
// This must come before the base call, because it is skipped once the form is hidden.
void TCustomZvGridDropDown::DoHideDropDown(bool canceled) {
    if (FDropDownForm && FDropDownForm->Visible()) {
        if (canceled) {
            SetItemIndex(FOldItemIndex);
        } else if (FGrid && FGrid->ConfirmSelection) {
            // FSelRow is a grid row, so it is mapped through the stored item index, or in grid
            // mode reduced by the header rows.
            SetItemIndex(UseItems ? ItemIndexOfRow(FSelRow) : FSelRow - FGrid->FixedRows());
            FOldItemIndex = FItemIndex;
            // Cleared so that the next closing needs a key or click of its own.
            FGrid->ConfirmSelection = false;
        }
    }
    TZvCustomDropDown::DoHideDropDown(canceled);
}

void TCustomZvGridDropDown::DropDownFormHide() {
    TZvCustomDropDown::DropDownFormHide();
}

void TCustomZvGridDropDown::DropDownFormSizing() {
    TZvCustomDropDown::DropDownFormSizing();
    // The columns are scaled after the base has handled the new size, so they follow the form
    // during the drag.
    ScaleColumnsToWidth();
}

// ---- choosing a row -----------------------------------------------------------------------------

void TCustomZvGridDropDown::GridSelectCell(TControl*, int col, int row, bool&) {
    FNodeCell = false;
    if (!FGrid) return;
    // Pressing a tree node in column 0 is not a choice of that row. FNodeCell tells GridSelect,
    // called when the button is released, to do nothing as well.
    if (FGrid->InPress() && col == 0 && FGrid->IsNode(row)) {
        FNodeCell = true;
        return;
    }
    FSelRow = row;
    if (UseItems) {
        SetItemIndex(ItemIndexOfRow(row));
    } else {
        // The text is written directly because SetItemIndex returns early in grid mode when the
        // index is unchanged, which would leave a typed text standing.
        WriteText(FGrid->Cells(FLookupColumn, row));
        FItemIndex = row - FGrid->FixedRows();
    }
}

// Completes a choice made with Enter or a click: the index is set first, then the pop-up closes,
// and OnSelect fires last, so its handler already finds the new value.
void TCustomZvGridDropDown::GridSelect(TControl*) {
    if (FNodeCell || !FGrid) return;
    if (FGrid->ConfirmSelection)
        SetItemIndex(UseItems ? ItemIndexOfRow(FGrid->Row()) : FGrid->Row() - FGrid->FixedRows());
    // An editable grid stays open, since a click there may be meant for editing a cell.
    if (!GridEditable) DoHideDropDown(false);
    if (OnSelect) OnSelect(this);
}

void TCustomZvGridDropDown::RememberSortItem(TComponent* sender, int col, bool& doSort) {
    // Noted before the sort, since selecting rows during it can change FItemIndex.
    FTempItemIndex = FItemIndex;
    GridCanSort(sender, col, doSort);
}

void TCustomZvGridDropDown::RestoreSortItem(TComponent* sender, int col) {
    if (FGrid)
        for (int r = FGrid->FixedRows(); r < FGrid->RowCount(); ++r)
            if (ItemIndexOfRow(r) == FTempItemIndex) {
                // The current row follows its item to the new place, so the sort does not change
                // which item is selected.
                FGrid->SetRow(r);
                break;
            }
    GridClickSort(sender, col);
}

// ---- looks --------------------------------------------------------------------------------------

void TCustomZvGridDropDown::SetSelectionColorStyle(TSelectionColorStyle value) {
    switch (value) {
        case scOffice2007:
            FLineColor = 0xF1EDEB;
            FixedLineColor = 0xD1BBA4;
            break;
        case scWindowsVista:
        case scWindows7:
            FLineColor = 0xECECF0;
            FixedLineColor = 0xD4D2D1;
            break;
        // A custom style leaves both line colours as they are; SetComponentStyle uses it for looks
        // that bring their own.
        case scCustom: break;
    }
    TZvCustomDropDown::SetSelectionColorStyle(value);
}

// Applies the looks in the table, or the two plain ones after it. A style found in neither gets
// only what the base does.
void TCustomZvGridDropDown::SetComponentStyle(TRUVIduze style) {
    TZvCustomDropDown::SetComponentStyle(style);
    struct TLook {
        TRUVIduze Style;
        TColor Header, HeaderTo, Font, Line;
        TSelectionColorStyle ColorStyle;
    };
    // In the font column clNone is a marker, not a colour: the header font keeps the colour it
    // has.
    static constexpr TColor unchanged = clNone;
    static const TLook looks[] = {
        {tsOffice2003Blue, 0xD68759, 0x933803, 0xFFFFFF, 0x962D00, scOffice2007},
        {tsOffice2003Silver, 0xBDA4A5, 0x957475, unchanged, 0x947C7C, scOffice2007},
        {tsOffice2003Olive, 0x82C0AF, 0x447A63, unchanged, 0x588060, scOffice2007},
        {tsOffice2003Classic, 0x808080, 0x808080, unchanged, 0x808080, scOffice2007},
        {tsOffice2007Luna, 0xFFEFE3, 0xFFD2AF, 0x723708, 0xFFD2AF, scOffice2007},
        {tsOffice2007Obsidian, 0xF2F1F0, 0xC9C2BD, 0x433C37, 0x5C534C, scOffice2007},
        {tsWhidbey, 0xEBEEEF, 0x7E9898, 0xFFFFFF, 0x962D00, scOffice2007},
        {tsOffice2007Silver, 0xF8F7F6, 0xE8E0DB, 0x8B4215, 0x74706F, scOffice2007},
        {tsWindowsVista, 0xFFFDF9, 0xFFFAF0, 0x000000, 0xFCF2DA, scWindowsVista},
        {tsWindows7, 0xFDFBFA, 0xFDF3EB, 0x000000, 0xFBD6B8, scWindows7},
    };
    for (const TLook& l : looks) {
        if (l.Style != style) continue;
        HeaderColor = l.Header;
        HeaderColorTo = l.HeaderTo;
        if (l.Font != unchanged) FHeaderFont.SetColor(l.Font);
        FLineColor = FixedLineColor = l.Line;
        SelectionTextColor = clBlack;
        SetSelectionColorStyle(l.ColorStyle);
        // The colour style's own line colours do not replace the look's.
        FLineColor = FixedLineColor = l.Line;
        return;
    }
    if (style == tsWindowsXP || style == tsTerminal) {
        FixedLineColor = style == tsWindowsXP ? clBlack : 0x808080;
        FLineColor = style == tsWindowsXP ? 0xC0C0C0 : 0x808080;
        HeaderColor = HeaderColorTo = clBtnFace;
        // Both line colours are saved around the call and written back, so the style's values hold
        // whatever the call does to them.
        const TColor line = FLineColor, fixedLine = FixedLineColor;
        SetSelectionColorStyle(scCustom);
        FLineColor = line;
        FixedLineColor = fixedLine;
        // The selection colours are set after SetSelectionColorStyle, so that they have the last
        // word.
        SelectionColor = SelectionColorTo = clHighlight;
        FHeaderFont.SetColor(clBlack);
        SelectionTextColor = clHighlightText;
    }
}

}  // namespace grid::ZuzEzivezIrazOdevAvov
