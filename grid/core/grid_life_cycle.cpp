// The string grid's life cycle: construction with every default, window creation, completion of
// loading, copying from another grid, resizing, integral height, the scroll-bar state, the wheel
// settings and destruction in its fixed order.
#include <QStringList>
#include <algorithm>

#include "grid/core/header_drag_button.h"
#include "grid/core/html_hint.h"
#include "grid/core/scroll_bars.h"
#include "grid/core/search_panel.h"
#include "grid/core/string_grid.h"
#include "grid/support/office_style.h"
#include "grid/support/picture_container.h"
#include "grid/support/theme_notifier.h"
#include "platform/rtl/streams.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/forms.h"
#include "platform/ui/image_list.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/theme.h"
#include "platform/ui/timers.h"
#include "platform/ui/window_messages.h"

namespace grid {

namespace {
// CreateWnd passes this id together with the grid as the timer's window, and keeps what SetTimer
// returns in FGridTimerID. It is separate from the drag-scroll timer, which is a component made
// and freed on demand.
constexpr std::uintptr_t kGridTimerID = 111;
constexpr unsigned kGridTimerInterval = 500;
constexpr std::uint32_t kWheelMessage = 0x020A;  // WM_MOUSEWHEEL
constexpr ui::TCursor kHandPointCursor = -21;
}  // namespace

// Builds the grid in dependency order: settings objects, fonts and lists, change hooks, counts and
// sizes, platform facts, then child controls. Virtual methods called from here run this class's
// versions, since a derived part does not exist yet. The footer panel and search panel are created
// here but get their parent only in CreateWnd, while the drop lists are parented at once.
ZOzeVuzuroVize::ZOzeVuzuroVize(ui::TComponent* owner) : TBaseGrid(owner) {
    // The grid parents its panels and editors. A grid newly placed in a designer differs from one
    // read from a form resource.
    SetControlStyle(ControlStyle() | ui::csAcceptsControls);
    // True for a grid made in the designer whose owner is absent or not being read from a
    // resource. The search footer and the filter drop-down's check texts take different starting
    // values from it, so it must be set before either is constructed.
    FFreshlyDropped = IsDesigning() && !(owner && owner->IsLoading());

    // Settings objects, in their order.
    cf = std::make_unique<ui::TFont>();
    FFocusHelper = std::make_unique<TFocusHelper>(this);
    FSearchFooter = std::make_unique<TSearchFooter>(FFreshlyDropped);
    // The settings objects call back into the grid through lambdas that capture this. The objects
    // belong to the grid, so the captured pointer stays valid for as long as they can call it.
    FSearchFooter->OnChange = [this](TSearchFooter*) { ApplySearchFooter(); };
    FFloatingFooter = std::make_unique<TFloatingFooter>(this);
    FPrintSettings = std::make_unique<TPrintSettings>();
    FHTMLSettings = std::make_unique<THTMLSettings>();
    FSortSettings = std::make_unique<TSortSettings>(this);
    FDragDropSettings = std::make_unique<TDragDropSettings>();
    FDragDropSettings->OnOleDropTargetChange = [this](bool on) { OleDropTargetChanged(on); };
    FDragDropSettings->OnOleAcceptChange = [this] { ApplyOleAcceptSettings(); };
    FDragScrollOptions = std::make_unique<TDragScrollOptions>();
    FControlLook = std::make_unique<TControlLook>(this);
    FNavigation = std::make_unique<TNavigation>();
    FColumnSize = std::make_unique<TColumnSize>(this);
    FBands = std::make_unique<TBands>();
    FAutoColor = std::make_unique<TAutoColor>();
    FProgressAppearance = std::make_unique<TGridProgressAppearance>();
    FCellNode = std::make_unique<TCellNode>(this);
    FSizeWhileTyping = std::make_unique<TSizeWhileTyping>();
    FMouseActions = std::make_unique<TMouseActions>(this);
    FGrouping = std::make_unique<TGrouping>();
    FImageCache = std::make_unique<THTMLPictureCache>();

    // Defaults.
    FOrigColSizes = std::make_unique<TIntList>(-1, -1);
    FFixedFont = std::make_unique<ui::TFont>();
    FFixedFont->SetName(QStringLiteral("Tahoma"));
    FFixedFont->SetStyle(ui::fsBold);
    FActiveCellFont = std::make_unique<ui::TFont>();
    FActiveCellFont->SetStyle(ui::fsBold);
    if (IsDesigning()) FActiveCellFont->SetName(QStringLiteral("Tahoma"));
    // Hooked after the names and styles above are set, so that the default values do not each ask
    // for a repaint of a half-built grid. From here on a change to either font repaints the whole
    // grid.
    FFixedFont->OnChange = [this] { Invalidate(); };
    FActiveCellFont->OnChange = [this] { Invalidate(); };

    // Lists.
    FSortIndexes = std::make_unique<TSortIndexList>();
    FSortRowXRef = std::make_unique<TIntList>(0, 0);
    FUnSortRowXRef = std::make_unique<TIntList>(0, 0);
    FMergedColumns = std::make_unique<TIntList>(0, 0);
    FSelectedRows = std::make_unique<TIntList>(0, 0);
    FModifiedRows = std::make_unique<TIntList>(0, 0);
    FEnabledRows = std::make_unique<TIntList>(0, 0);
    FRowIndicator = std::make_unique<ui::TBitmap>();
    FBackGround = std::make_unique<TBackGround>(this);
    FControlList = std::make_unique<TControlList>();
    FSyncGrid = std::make_unique<TSyncGrid>(this);

    // HookSettings dereferences the navigation, bands, auto colour, progress, mouse action and
    // merged column objects, so all of them must exist by now. Moving this call above their
    // creation would dereference null pointers.
    HookSettings();
    FFilter = std::make_unique<TFilter>(this);
    FBalloon = std::make_unique<TBalloonSettings>();
    FBalloon->OnEnableChange = [this] { BalloonSettingsChanged(); };
    FShowModified = std::make_unique<TShowModified>();
    // Modified rows are marked in column 0.
    FShowModified->OnChange = [this] { RepaintCol(0); };

    // Counts and size: through the writers, so the normal row count and the largest counts follow.
    SetRowCount(10);
    SetBounds(Left(), Top(), 400, 250);

    // One visibility entry per column, all shown.
    FVisibleCol.assign(static_cast<std::size_t>(ColCount()), true);
    // FVisibleCol and FAllColWidths are both indexed by column and sized from the same ColCount,
    // so they start with equal lengths. No column is hidden yet, which is why the hidden count
    // starts at zero.
    FAllColWidths.assign(static_cast<std::size_t>(ColCount()), 0);
    FNumHidden = 0;

    // The fixed row height on the next line is read back from the default row height, so the
    // default has to be set first.
    SetDefaultRowHeight(22);
    FFixedRowHeight = DefaultRowHeight();
    FLook = glXP;  // stored only: no look is applied
    FFixedGradient[fgTo] = ui::ColorToRGB(ui::clBtnFace);
    // The control look's hovered and pressed header colours, so that a grid no look was applied
    // to never paints a hovered header black (over its black drop-down mark).
    InitFixedStateColors();

    // Platform facts, taken once.
    const ui::TPlatformFacts& facts = ui::PlatformFacts();
    // The minor number counts only when the major one is equal. Version 5.1 gives FIsWinXP true
    // and FIsWin7 false, 6.0 gives the same pair, and 6.1 or 10.0 sets both. CreateWnd later
    // narrows FIsWinXP to systems with an active theme.
    FIsWinXP = facts.WindowsMajor > 5 || (facts.WindowsMajor == 5 && facts.WindowsMinor >= 1);
    FIsWin7 = facts.WindowsMajor > 6 || (facts.WindowsMajor == 6 && facts.WindowsMinor >= 1);
    const int comctl = GetFileVersionNumber(QStringLiteral("COMCTL32.DLL"));
    // A result of -1 is accepted as version 6 or later. Otherwise bits 16 to 23 are compared:
    // 0x00060000 gives 6, which passes, and 0x00050052 gives 5, which does not.
    FIsComCtl6 = comctl == -1 || ((comctl >> 16) & 0xFF) > 5;
    FBorderColor = FIsWinXP ? 0xB99D7F : 0x808080;
    FScrollWidth = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    FIsWinVista = HasLocaleInfoEx();
    SetBorderStyle(bsSingle);

    FColumnOrder = std::make_unique<TIntList>(0, 0);
    FOfficeHint = std::make_unique<TZvHintInfo>();
    FIgnoreColumns = std::make_unique<TIntList>(-1, -1);
    FHoverButtons = std::make_unique<THoverButtons>();

    SetLinkCursor(kHandPointCursor);

    // The floating footer's panel, docked at the bottom and parented with the window.
    FFooterPanel = CreateFooterPanel();
    // The panel starts docked with no height, so it takes no room from the cells until the footer
    // gives it one. The search panel below starts the same way.
    FFooterPanel->SetAlign(ui::alBottom);
    FFooterPanel->SetHeight(0);
    // The search bar, docked at the bottom as well.
    FSearchPanel = new TSearchPanel(this);
    FSearchPanel->SetAlign(ui::alBottom);
    FSearchPanel->SetHeight(0);
    FSearchPanel->SetBorderWidth(0);
    HookSearchPanel();

    // The filter drop-down: its look, the two lists (hidden children of the grid), the filter-edit
    // row and its menu of filter types.
    FFilterDropDown = std::make_unique<TFilterDropDown>();
    // Only a freshly dropped grid gets these two texts here. A grid made at run time or read from
    // a resource keeps what TFilterDropDown's constructor gave it until something else sets them.
    if (FFreshlyDropped) {
        FFilterDropDown->TextChecked = QStringLiteral("Checked");
        FFilterDropDown->TextUnChecked = QStringLiteral("Unchecked");
    }
    FFilterDropDown->OnChange = [this] { Invalidate(); };
    FDropList = new TDropList(this);
    FDropCheckList = new TDropCheckList(this);
    for (ui::TCustomListBox* list :
         {static_cast<ui::TCustomListBox*>(FDropList), static_cast<ui::TCustomListBox*>(FDropCheckList)}) {
        // Both lists are children of the grid from the start, but empty in size and invisible, so
        // they neither cover cells nor take clicks until a filter drop-down places and shows them.
        list->SetParent(this);
        list->SetBounds(0, 0, 0, 0);
        list->SetVisible(false);
    }
    FDropList->OnSelect = [this](ui::TComponent*, int index) { FilterListSelect(index); };
    FDropCheckList->OnSelect = [this](ui::TComponent*, int index) { FilterCheckListSelect(index); };
    // FilterClose needs the column whose list is closing, so FFilterCol is reset to -1 only after
    // the call. Both lists share this handler, and swapping the two statements would report column
    // -1 for either of them.
    FDropList->OnClose = [this] {
        FilterClose(FFilterCol);
        FFilterCol = -1;
    };
    FDropCheckList->OnClose = FDropList->OnClose;
    FFilterEdit = std::make_unique<TFilterEdit>(this);
    // The filter types' images, by resource name in TFilterType order; one that cannot be found
    // keeps its place empty so the later ones keep their indexes.
    FFltrList = std::make_unique<ui::TImageList>(16, 16);
    // There are nine names for the nine menu items made below, where item i uses image i. A
    // skipped or reordered entry would shift the pictures of the items after it, hence the
    // transparent 16 by 16 placeholder when a resource is missing.
    for (const char* name : {"ZVGRDSTARTSWITH", "ZVGRDENDSWITH", "ZVGRDCONTAINS", "ZVGRDNOTCONTAINS",
                             "ZVGRDEQUAL", "ZVGRDNOTEQUAL", "ZVGRDLARGER", "ZVGRDSMALLER", "ZVGRDCLEAR"}) {
        QImage image = ui::FindResourceBitmap(QLatin1String(name));
        if (image.isNull()) {
            image = QImage(16, 16, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        }
        FFltrList->Add(image);
    }
    FFltrPopup = new ui::TPopupMenu(this);
    FFltrPopup->Images = FFltrList.get();
    const QStringList& typeNames = FFilterEdit->TypeNames();
    // The index does triple duty: position in the menu, image index and, through Tag, the
    // TFilterType value handed to ApplyFilterEdit. The order of TypeNames must therefore match the
    // enumeration. The bound on typeNames.size() keeps a shorter list from being read past its
    // end.
    for (int i = 0; i < 9 && i < typeNames.size(); ++i) {
        ui::TMenuItem* item = FFltrPopup->Items().Add(typeNames[i]);
        item->ImageIndex = i;
        item->Tag = i;
        // The popup's own Tag is read when the item is clicked, not when the menu is built, so
        // whoever pops up the menu has to set it first. One menu can serve different columns that
        // way.
        item->OnClick = [this, item](ui::TControl*) {
            ApplyFilterEdit(static_cast<int>(FFltrPopup->Tag), static_cast<TFilterType>(item->Tag));
        };
    }
    // The edit and combo over fixed cells.
    CreateFixedCellEditors();

    // The run-time helpers the grid shows over itself.
    if (!IsDesigning()) {
        // These helpers are made only outside the designer, so in design mode code that uses them
        // has to allow for their absence. The destructor can delete them without asking, because
        // deleting a null pointer does nothing.
        for (const TArrowDirection d : {arrUp, arrDown, arrLeft, arrRight})
            FArrowWindows[d] = new TArrowWindow(this, d);
        FFocusWindow = new TGridFocusWindow(this);
        CreateStandingEditors();
        // The button is parented to the grid but disabled and invisible, so it takes no part in
        // mouse handling until a header drag needs it. Notification and RefersTo both watch this
        // pointer, so a button freed elsewhere is forgotten.
        FMoveButton = new THeaderDragButton(this);
        FMoveButton->SetGrid(this);
        FMoveButton->SetParent(this);
        FMoveButton->SetEnabled(false);
        FMoveButton->SetVisible(false);
        CreateCellControls();
        FPaintScrollBar = new ui::TScrollBar(this);
        FPaintScrollBar->SetVisible(false);
        FPaintScrollBar->SetParent(this);
        FPaintScrollBar->SetTabStop(false);
        FPaintScrollBar->SetKind(ui::sbVertical);
        FScrollBar = new TCellScrollBar(this);
        // Hidden before it gets a parent, so it does not flash up at its default place. Leaving it
        // out of the tab order keeps keyboard focus on the grid itself.
        FScrollBar->SetVisible(false);
        FScrollBar->SetParent(this);
        FScrollBar->SetTabStop(false);
        FScrollBar->SetKind(ui::sbVertical);
    }
    FScrollHintWnd = new THTMLHintWindow(this);
    CreateComboEditors();
}

// Change hooks of the settings objects and lists (the handlers are the grid's virtual hooks).
void ZOzeVuzuroVize::HookSettings() {
    // The lambdas look up the handler at the moment of the change, not at hook time. A derived
    // grid that overrides NavigationChanged or another virtual handler is therefore reached, even
    // though the hook is set while the base constructor still runs.
    FNavigation->OnChange = [this](ui::TPersistent* s) { NavigationChanged(s); };
    FBands->OnChange = [this](ui::TPersistent*) { Invalidate(); };
    FAutoColor->OnChange = [this](ui::TPersistent*) { Invalidate(); };
    FProgressAppearance->OnChange = [this](ui::TPersistent*) { Invalidate(); };
    FMouseActions->OnChange = [this](ui::TPersistent* s) { MouseActionsChanged(s); };
    FMouseActions->OnIsDesigning = [this](ui::TPersistent* s, bool& d) { MouseActionsIsDesigning(s, d); };
    FMouseActions->OnInvalidate = [this](ui::TPersistent* s) { MouseActionsInvalidate(s); };
    // The list reports each change, and MergedColumnsChanged answers by splitting the columns and
    // merging the listed ones again from the start. Changing the list item by item therefore
    // repeats that work for each item.
    FMergedColumns->OnChange = [this](TIntList*, int, int) { MergedColumnsChanged(); };
    FColumnHeaders.OnChange = [this] { ColumnHeadersListChanged(); };
    FRowHeaders.OnChange = [this] { ShowRowHeaders(); };
}

// Takes the grid apart in a fixed order: first it leaves shared services, then cell contents are
// released while the settings that steer this still exist, then child windows go, and last the
// settings and lists. Moving a reset upwards can leave a step above it with a null object.
ZOzeVuzuroVize::~ZOzeVuzuroVize() {
    // Set first, because the steps below can set off the grid's usual reactions. With the flag up,
    // ApplyColumnStretch returns at once, CreateWnd makes no new window, and Notification leaves
    // FSyncGrid alone.
    FDestroying = true;
    // A grid being freed is no longer anybody's focus-frame grid, nor a window the theme notifier
    // may send to, and its drag-scroll timer goes with it.
    if (FocusFrameGrid() == this) SetFocusFrameGrid(nullptr);
    // Registration is undone with the handle that was registered, FThemeHandle. The shared
    // notifier may already be gone, in which case there is nothing to unregister from and only the
    // flag is cleared.
    if (FThemeRegistered) {
        if (TThemeNotifier* n = FindSharedThemeNotifier()) n->UnRegisterWindow(FThemeHandle);
        FThemeRegistered = false;
    }
    StopDragScroll();
    // From here on CellsChanged finds no notifiers, so the clearing of cells below is not reported
    // to objects that would look back into a grid that is being freed.
    FNotifierList.clear();
    FISelect = nullptr;

    if (!IsDesigning()) BalloonDone();
    // Saved before the filters are removed and the hidden columns come back, so the stored widths
    // are those the user last saw. It also needs FColumnSize, which is released further down.
    if (FColumnSize->Save) SaveColSizes();
    RemoveAllFilters();
    ClearTextOnly = false;
    SaveHiddenCells = false;
    // Every hidden row and column comes back first, so the clear below reaches all their cells.
    UnHideColumnsAll();
    UnHideRowsAll();
    // The largest extent the grid ever had: the framework keeps cells beyond lowered counts.
    int r = RowCount();
    // Read after the unhiding above, so that r and c count the rows and columns that have just
    // returned.
    int c = AllColCount();
    if (FGridItems.empty()) {
        // The largest counts are used only when no hidden rows are left in FGridItems. For
        // example, a grid that once had 100 rows and now has 10 is cleared up to row 99, so that
        // properties held by cells beyond the lowered count are freed too.
        r = std::max(FMaxRowCount, r);
        c = std::max(FMaxColCount, c);
    }
    // ClearRect takes inclusive corners, hence the minus one. The test for positive counts keeps
    // an empty grid from passing -1, and HasCellProps spares the walk when no cell holds a
    // property object.
    if (r > 0 && c > 0 && HasCellProps()) ClearRect(0, 0, c - 1, r - 1);
    // Rows that could not be shown again (none in normal use) still free what they hold.
    FreeGridItems();
    delete FFocusWindow;
    FFocusWindow = nullptr;
    FreeEditorControls();
    delete FMoveButton;
    FMoveButton = nullptr;
    FreeCellControls();
    delete FPaintScrollBar;
    FPaintScrollBar = nullptr;
    delete FScrollBar;
    FScrollBar = nullptr;
    FreeMetroScrollControls();
    delete FScrollHintWnd;
    FScrollHintWnd = nullptr;

    cf.reset();
    FHoverButtons.reset();
    FFilterEdit.reset();
    // The popup holds a plain pointer to the image list in FFltrList, so it is deleted before the
    // list is released.
    delete FFltrPopup;
    FFltrPopup = nullptr;
    FFltrList.reset();
    FFocusHelper.reset();
    FIgnoreColumns.reset();
    FFloatingFooter.reset();
    FSearchFooter.reset();
    FControlList.reset();
    FSortRowXRef.reset();
    FUnSortRowXRef.reset();
    FMergedColumns.reset();
    FSelectedCells.clear();
    FSelectedRows.reset();
    FModifiedRows.reset();
    FEnabledRows.reset();
    FPrintSettings.reset();
    FHTMLSettings.reset();
    FSortSettings.reset();
    // The drop target is revoked while its object still exists. Releasing the object first would
    // leave the window registered with a target that is gone.
    RevokeOleDropTarget();
    FOleDropTarget.reset();
    FDragDropSettings.reset();
    FDragScrollOptions.reset();
    FControlLook.reset();
    FNavigation.reset();
    FColumnSize.reset();
    FColumnOrder.reset();
    FBands.reset();
    FAutoColor.reset();
    FProgressAppearance.reset();
    FSizeWhileTyping.reset();
    FImageCache.reset();
    FMouseActions.reset();
    // Unhooked before the clear, since clearing would otherwise call ColumnHeadersListChanged on a
    // grid whose settings and lists are largely gone. The row headers below are treated the same
    // way for ShowRowHeaders.
    FColumnHeaders.OnChange = nullptr;
    FColumnHeaders.Clear();
    FGrouping.reset();
    FFixedFont.reset();
    FActiveCellFont.reset();
    FRowHeaders.OnChange = nullptr;
    FRowHeaders.Clear();
    LookupItems.clear();
    FRowSelect.clear();
    FColSelect.clear();
    FSortIndexes.reset();
    FRowIndicator.reset();
    FBackGround.reset();
    delete FFooterPanel;
    FFooterPanel = nullptr;
    delete FSearchPanel;
    FSearchPanel = nullptr;
    FOrigColSizes.reset();
    FBalloon.reset();
    FShowModified.reset();
    FFilterDropDown.reset();
    delete FDropList;
    FDropList = nullptr;
    delete FDropCheckList;
    FDropCheckList = nullptr;
    FFilterList.clear();
    FSyncGrid.reset();
    // The loop variable is a reference to the array slot, so setting it to null clears the grid's
    // own pointer and not a copy.
    for (TArrowWindow*& arrow : FArrowWindows) {
        delete arrow;
        arrow = nullptr;
    }
    Sortlist.clear();
    FOfficeHint.reset();
    FFilter.reset();
    SetCursor(FOldCursor);
}

// ---- window ------------------------------------------------------------------------------------

void ZOzeVuzuroVize::CreateWnd() {
    // Runs each time the window is made, which can happen more than once in a grid's life. Steps
    // that belong to the window, such as the timer, the drop target and the theme notifier, are
    // repeated, while the two panels are attached only if their parent is not yet this grid.
    if (FDestroying) return;
    TBaseGrid::CreateWnd();
    if (!Parent()) return;
    if (!IsDesigning() && FBalloon->Enable()) BalloonInit();
    if (FSearchPanel && FSearchPanel->Parent() != this) {
        // The bar takes its texts from the settings before its window is made.
        const TSearchFooter& f = *FSearchFooter;
        FSearchPanel->FindNextCaption = f.FindNextCaption();
        FSearchPanel->FindPrevCaption = f.FindPrevCaption();
        FSearchPanel->MatchCaseCaption = f.MatchCaseCaption();
        FSearchPanel->HighLightCaption = f.HighLightCaption();
        FSearchPanel->HintFindNext = f.HintFindNext();
        FSearchPanel->HintFindPrev = f.HintFindPrev();
        FSearchPanel->HintClose = f.HintClose();
        FSearchPanel->HintHighlight = f.HintHighlight();
        FSearchPanel->SetParent(this);
        // Visibility and height go together: a hidden bar keeps height 0, so the bottom docking
        // reserves no strip for it.
        FSearchPanel->SetVisible(f.Visible());
        FSearchPanel->SetHeight(f.Visible() ? SearchFooterHeight() : 0);
    }
    // The thin bars replace the window's own ones: never both.
    if (!IsDesigning() && FScrollType == ssMetro) {
        CreateMetroScrollControls();
        SetScrollBars(ui::ssNone);
    }
    // Stored widths are applied here and again in Loaded, because a grid read from a resource may
    // get its window before its column properties have been read in full.
    if (FColumnSize->Save) LoadColSizes();
    FGridTimerID = ui::SetTimer(this, kGridTimerID, kGridTimerInterval);
    // A grid joins the Office scheme's notifier when it gets its window (a grid made in code that
    // switched it on before having one) or when it loads, and again when its window is made again
    // (its destruction unregistered the old one).
    if (AutoThemeAdapt && !IsDesigning() && !IsLoading()) FollowThemeNotifier(true);
    if (FDragDropSettings->OleDropTarget()) RegisterOleDropTarget();
    // Applies to a grid just placed in the designer: not loaded and not loading. A grid read from
    // a resource keeps the font stored there.
    if (IsDesigning() && !FLoaded && !IsLoading()) Font().SetName(QStringLiteral("Tahoma"));
    // The XP look needs themed drawing switched on now, not only present.
    if (FIsWinXP) FIsWinXP = ui::IsThemeActive();
    InitMouseWheel(true);
    if (FFooterPanel && FFooterPanel->Parent() != this) {
        FFooterPanel->SetParent(this);
        FFooterPanel->SetVisible(FFloatingFooter->Visible());
    }
}

void ZOzeVuzuroVize::DestroyWnd() {
    // A frame left floating would mark a cell of no window.
    HideFocusFrame();
    TBaseGrid::DestroyWnd();
}

// Completes a grid read from a resource, once its properties are in. Work that CreateWnd or the
// property writers hold back while loading is done here, such as joining the theme notifier. The
// order matters in places: automatic sizing comes before the stored widths, so the stored ones
// win.
void ZOzeVuzuroVize::Loaded() {
    TBaseGrid::Loaded();
    FOldCursor = Cursor();
    ShowColumnHeaders();
    ShowRowHeaders();
    ApplyOleAcceptSettings();
    // A look read from the resource is applied once, now that every property is in.
    if (FLook == glVUD) {
        // The field already holds glVUD from the resource, so it is moved to another value first.
        // SetLook is then called with a look that differs from the stored one.
        FLook = glCustom;
        SetLook(glVUD);
    }
    if (FAutoSize) AutoSizeColumns(false, 4);
    if (FColumnSize->Save) LoadColSizes();
    // The counts and sizes as loaded become the lower limits and the first largest counts. The
    // destructor uses the largest counts to reach cells beyond a count that was lowered later.
    FFixedRowsMin = FixedRows();
    FFixedColsMin = FixedCols();
    MinRowHeight = DefaultRowHeight();
    MinColWidth = 10;
    FMaxColCount = ColCount();
    FMaxRowCount = RowCount();
    FLoaded = true;
    if (Options() & ui::goAlwaysShowEditor) {
        // The always-show-editor option is turned into the grid's own AlwaysEdit setting and
        // removed from the options, so the base grid does not run its version beside it.
        FNavigation->AlwaysEdit = true;
        SetOptions(Options() & ~ui::goAlwaysShowEditor);
    }
    if (!FIsWinXP && FControlLook->ControlStyle() == csTheme && !IsDesigning())
        FControlLook->SetControlStyle(csClassic);
    FSearchFooter->SetAutoThemeAdapt(AutoThemeAdapt);
    ApplySearchFooter();
    UpdateScrollBarState(false);
    if (AutoThemeAdapt && !IsDesigning()) {
        AdaptToOfficeTheme();
        FollowThemeNotifier(true);
    }
    InitOrigColSizes();
    SetColumnOrder();
    if (FBalloon->Enable() && !IsDesigning()) BalloonInit();
    AdaptToVclStyle(false);
}

// ---- copying -----------------------------------------------------------------------------------

void ZOzeVuzuroVize::Assign(const ui::TComponent* component) {
    // The cast gives null for a null pointer or for a component of another class, and both leave
    // this grid untouched. Assigning a grid to itself also stops here, before the cells are
    // streamed out and read back.
    const auto* source = dynamic_cast<const ZOzeVuzuroVize*>(component);
    if (!source || source == this) return;
    const ZOzeVuzuroVize& s = *source;
    Font().Assign(s.Font());
    ActiveCellColor = s.ActiveCellColor;
    ActiveCellColorTo = s.ActiveCellColorTo;
    FActiveCellFont->Assign(*s.FActiveCellFont);
    ActiveCellShow = s.ActiveCellShow;
    SetActiveRowShow(s.ActiveRowShow());
    SetAlign(s.Align());
    FFilterDropDown->Assign(s.FFilterDropDown.get());
    AnchorHint = s.AnchorHint;
    // Stored in the field directly, so copying the setting does not size any columns. The source's
    // column widths are copied further down.
    FAutoSize = s.FAutoSize;
    FMouseActions->Assign(s.FMouseActions.get());
    FNavigation->Assign(s.FNavigation.get());
    FGrouping->Assign(s.FGrouping.get());
    FSearchFooter->Assign(s.FSearchFooter.get());
    FPrintSettings->Assign(s.FPrintSettings.get());
    FFilter->Assign(s.FFilter.get());
    FHTMLSettings->Assign(s.FHTMLSettings.get());
    FBands->Assign(s.FBands.get());
    FAutoColor->Assign(s.FAutoColor.get());
    FProgressAppearance->Assign(s.FProgressAppearance.get());
    FCellNode->Assign(s.FCellNode.get());
    FBackGround->Assign(s.FBackGround.get());
    FSortSettings->Assign(s.FSortSettings.get());
    FDragScrollOptions->Assign(s.FDragScrollOptions.get());
    FDragDropSettings->Assign(s.FDragDropSettings.get());
    FColumnSize->Assign(s.FColumnSize.get());
    FSyncGrid->Assign(s.FSyncGrid.get());
    FFocusHelper->Assign(s.FFocusHelper.get());
    FFilterEdit->Assign(s.FFilterEdit.get());
    FHoverButtons->Assign(s.FHoverButtons.get());
    FShowModified->Assign(s.FShowModified.get());
    FControlLook->Assign(s.FControlLook.get());
    FBalloon->Assign(s.FBalloon.get());
    FOfficeHint->Assign(s.FOfficeHint.get());
    FFixedRowAlways = s.FFixedRowAlways;

    // Dimensions before the cells, so the cells arrive in a grid of the source's counts.
    SetColCount(s.ColCount());
    // Row and column counts come before the fixed counts and before the loops over widths and
    // heights. Those loops run to this grid's own counts and read the source at the same index, so
    // the counts have to match first.
    SetRowCount(s.RowCount());
    SetFixedRows(s.FixedRows());
    SetFixedCols(s.FixedCols());
    TBaseGrid::SetDefaultColWidth(s.DefaultColWidth());
    SetDefaultRowHeight(s.DefaultRowHeight());
    SetFixedRowHeight(s.FFixedRowHeight);
    SetFixedColWidth(s.FixedColWidth());
    InvalidEntryTitle = s.InvalidEntryTitle;
    InvalidEntryIcon = s.InvalidEntryIcon;
    InvalidEntryText = s.InvalidEntryText;
    SetOptions(s.Options());
    for (int c = 0; c < ColCount(); ++c) SetColWidths(c, s.ColWidths(c));
    SetColumnHeaders(s.FColumnHeaders.Items());
    for (int r = 0; r < RowCount(); ++r) SetRowHeights(r, s.RowHeights(r));
    SetScrollProportional(s.ScrollProportional());
    ScrollSynch = s.ScrollSynch;
    FScrollWidth = s.FScrollWidth;
    ScrollHints = s.ScrollHints;
    FScrollBarAlways = s.FScrollBarAlways;
    SetScrollBars(s.ScrollBars());
    SetScrollColor(s.ScrollColor());
    SetScrollType(s.ScrollType());
    SetScrollWidth(s.ScrollWidth());
    SetLook(s.Look());
    FBorderColor = s.FBorderColor;
    // The selection colours are written after the look, so the source's own values stand at the
    // end, whatever the look has set.
    SetSelectionColor(s.SelectionColor());
    SetSelectionColorTo(s.SelectionColorTo());
    SetSelectionMirrorColor(s.SelectionMirrorColor());
    SetSelectionMirrorColorTo(s.SelectionMirrorColorTo());
    SetSelectionTextColor(s.SelectionTextColor());
    SelectionRTFKeep = s.SelectionRTFKeep;
    SetSelectionResizer(s.SelectionResizer());
    AutoFilterUpdate = s.AutoFilterUpdate;
    AutoHideSelection = s.AutoHideSelection;
    AutoNumAlign = s.AutoNumAlign;
    AutoThemeAdapt = s.AutoThemeAdapt;
    DefaultEditor = s.DefaultEditor;
    DisabledFontColor = s.DisabledFontColor;
    EditWithTags = s.EditWithTags;
    EnableHTML = s.EnableHTML;
    EnableBlink = s.EnableBlink;
    EnhRowColMove = s.EnhRowColMove;
    EnhTextSize = s.EnhTextSize;
    ExcelStyleDecimalSeparator = s.ExcelStyleDecimalSeparator;
    FilterDropDownAuto = s.FilterDropDownAuto;
    FilterDropDownCheck = s.FilterDropDownCheck;
    FilterDropDownCheckUnCheckAll = s.FilterDropDownCheckUnCheckAll;
    FilterDropDownClear = s.FilterDropDownClear;
    FilterDropDownColumns = s.FilterDropDownColumns;
    FilterDropDownMultiCol = s.FilterDropDownMultiCol;
    SetFilterDropDownRow(s.FilterDropDownRow());
    FixedAsButtons = s.FixedAsButtons;
    FFixedFooters = s.FFixedFooters;
    FFixedRightCols = s.FFixedRightCols;
    SetGridLineColor(s.GridLineColor());
    SetGridLineWidth(s.GridLineWidth());
    HighlightColor = s.HighlightColor;
    HighlightTextColor = s.HighlightTextColor;
    HintColor = s.HintColor;
    HintShowCells = s.HintShowCells;
    HintShowLargeText = s.HintShowLargeText;
    HintShowLargeTextPos = s.HintShowLargeTextPos;
    Hovering = s.Hovering;
    SetHoverRow(s.HoverRow());
    SetHoverRowCells(s.HoverRowCells());
    SetHoverRowColor(s.HoverRowColor());
    SetHoverRowColorTo(s.HoverRowColorTo());
    IntelliZoom = s.IntelliZoom;
    IntelliPan = s.IntelliPan;
    FIntegralHeight = s.FIntegralHeight;
    HTMLHint = s.HTMLHint;
    SetHTMLKeepLineBreak(s.HTMLKeepLineBreak());
    LookupHistory = s.LookupHistory;
    Lookup = s.Lookup;
    LookupItems = s.LookupItems;
    LookupCaseSensitive = s.LookupCaseSensitive;
    MaxComboLength = s.MaxComboLength;
    SetMaxEditLength(s.MaxEditLength());
    Multilinecells = s.Multilinecells;
    // Last of all, when counts, sizes and options are in place. AssignCells can also be called
    // alone to copy the contents without the settings.
    AssignCells(source);
}

void ZOzeVuzuroVize::AssignCells(const ui::TComponent* component) {
    // The source is only read here, but SaveToStream is called on it as a non-const object, hence
    // the cast.
    auto* source = const_cast<ZOzeVuzuroVize*>(dynamic_cast<const ZOzeVuzuroVize*>(component));
    if (!source || source == this) return;
    // The cells travel through the grid's own text stream.
    rtl::TMemoryStream stream;
    source->SaveToStream(stream);
    // Writing leaves the position at the end of the stream. Without going back to 0 the load would
    // find nothing to read.
    stream.SetPosition(0);
    LoadFromStream(stream);
}

// ---- resizing, bounds, scroll bars, wheel ------------------------------------------------------

void ZOzeVuzuroVize::Invalidate() {
    // The editing code swallows one repaint this way.
    if (FEditChange) {
        // The flag is good for one call: it is cleared here, so the next Invalidate repaints as
        // usual. Code that sets it and then triggers no repaint will lose a later one.
        FEditChange = false;
        return;
    }
    TBaseGrid::Invalidate();
    // Both pointers are tested because this can run from a change hook during construction, before
    // either exists, and during destruction, where the footer settings are released well before
    // the panel is deleted.
    if (!IsLoading() && FFooterPanel && FFloatingFooter && FFloatingFooter->Visible())
        FFooterPanel->Invalidate();
}

void ZOzeVuzuroVize::Resize() {
    TBaseGrid::Resize();
    if (OnResize) OnResize(this);
    const TBackGroundDisplay d = FBackGround ? FBackGround->Display() : bdTile;
    // A gradient is drawn across the whole area, so a new size changes its colours everywhere and
    // a partial repaint would leave bands. Without a background object d is bdTile, so FBackGround
    // is not dereferenced here.
    if ((d == bdGradientHorz || d == bdGradientVert) && FBackGround->ColorTo() != ui::clNone) Invalidate();
    UpdateScrollBarState(false);
    CellControlsUpdate(false);
    // When the system asks for a page per wheel notch, the step equals the visible row count,
    // which has just changed with the size.
    InitMouseWheel(false);
    if (IsDesigning()) Invalidate();
}

void ZOzeVuzuroVize::SetBounds(int left, int top, int width, int height) {
    const int rowHeight = DefaultRowHeight();
    // The height is cut to whole rows. Nothing is adjusted inside an update block, and the test on
    // rowHeight guards the remainder below against division by zero.
    if (FIntegralHeight && FUpdateCount == 0 && rowHeight > 0) {
        const int s =
            VisibleColCount() + FixedCols() < ColCount() ? ui::GetSystemMetrics(ui::SM_CYHSCROLL) : 0;
        const int b = FBorderStyle == bsSingle ? 2 : 0;
        const int inner = height - s - b;
        // With a single border, rows of 22 and no horizontal bar, a height of 250 gives an inner
        // height of 248, of which 6 is left over. The result is 242 + 4 = 246, or eleven rows plus
        // two border pixels above and below. Passing 246 in again gives 246.
        height = s + inner - (inner % rowHeight) + 2 * b;
    }
    TBaseGrid::SetBounds(left, top, width, height);
    if (Parent() && Parent()->HandleAllocated()) InvalidateFrame();
}

void ZOzeVuzuroVize::SetBorderStyle(TGridBorderStyle value) {
    FBorderStyle = value;
    // The single border takes two pixels on every side of the client area.
    SetBorderWidth(value == bsSingle ? 2 : 0);
}

void ZOzeVuzuroVize::SetBorderColor(ui::TColor value) {
    if (value == FBorderColor) return;
    FBorderColor = value;
    if (Parent() && Parent()->HandleAllocated()) InvalidateFrame();
}

void ZOzeVuzuroVize::UpdateScrollBarState(bool force) {
    ui::TWindowScrollBars& bars = WindowScrollBars();
    // Fixed rows are counted on the visible side: 10 rows with 1 fixed fit when 9 others are
    // visible. With 8 visible they do not, and the vertical bar is needed.
    const bool rowsFit = VisibleRowCount() + FixedRows() >= RowCount();
    const bool colsFit = VisibleColCount() + FixedCols() >= ColCount();
    if (ScrollBarAlways() == saNone) {
        // With saNone the base grid manages the bars by itself. Only a forced call steps in, and
        // it hides the bar of a direction that has nothing to scroll.
        if (!force) return;
        if (rowsFit) bars.ShowScrollBar(ui::SB_VERT, false);
        if (colsFit) bars.ShowScrollBar(ui::SB_HORZ, false);
        return;
    }
    const ui::TScrollStyle sb = ScrollBars();
    if (rowsFit && (sb == ui::ssVertical || sb == ui::ssBoth))
        bars.ShowScrollBar(ui::SB_VERT, ScrollBarAlways() == saVert || ScrollBarAlways() == saBoth);
    if (colsFit && (sb == ui::ssHorizontal || sb == ui::ssBoth))
        bars.ShowScrollBar(ui::SB_HORZ, ScrollBarAlways() == saHorz || ScrollBarAlways() == saBoth);
    // A direction that fits has its bar disabled rather than removed, so a bar kept visible by
    // ScrollBarAlways appears greyed. When the rows or columns no longer fit, the same call
    // enables it again.
    bars.EnableScrollBar(ui::SB_VERT, rowsFit ? ui::ESB_DISABLE_BOTH : ui::ESB_ENABLE_BOTH);
    bars.EnableScrollBar(ui::SB_HORZ, colsFit ? ui::ESB_DISABLE_BOTH : ui::ESB_ENABLE_BOTH);
}

void ZOzeVuzuroVize::SetScrollBars(ui::TScrollStyle value) {
    FScrollBarsEx = value;
    TBaseGrid::SetScrollBars(value);
}

// The parameter has no effect; CreateWnd and Resize get the same result. A system setting of -1
// lines means a page and is replaced by the current visible row count, while other values are used
// as they are.
void ZOzeVuzuroVize::InitMouseWheel(bool /*useLegacyDriver*/) {
    // Every system the grid runs on reports the wheel itself; there is no separate wheel driver.
    wheelmsg = 0;
    wheelscrl = 0;
    wheelscrl = ui::PlatformFacts().WheelScrollLines;
    if (wheelscrl == -1) wheelscrl = VisibleRowCount();  // a page per notch
    wheelmsg = kWheelMessage;
}

QString ZOzeVuzuroVize::GetEditMask(int col, int row) {
    QString value = EditMask;
    // The handler receives the grid-wide mask as its starting value and may replace it for this
    // one cell. If it leaves the value alone, the common mask applies.
    if (OnGetEditMask) OnGetEditMask(this, col, row, value);
    return value;
}

ui::TForm* ZOzeVuzuroVize::FindParentForm(ui::TControl* control) {
    // The search starts at the control itself, so a form passed in is returned as its own parent
    // form. A null control, or a chain of parents without a form, gives null.
    for (ui::TControl* c = control; c; c = c->Parent())
        if (auto* form = dynamic_cast<ui::TForm*>(c)) return form;
    return nullptr;
}

}  // namespace grid
