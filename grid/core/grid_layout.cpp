// Layout reactions: removal notifications, column stretching, size and sizing notifications,
// drag scrolling on the grid's own timer, scrolling a cell into view, listeners and notifiers.
#include <algorithm>
#include <cmath>
#include <utility>

#include "grid/core/cell_checker.h"
#include "grid/core/header_drag_button.h"
#include "grid/core/search_panel.h"
#include "grid/core/string_grid.h"
#include "grid/support/picture_container.h"
#include "platform/ui/image_list.h"
#include "platform/ui/menus.h"
#include "platform/ui/timers.h"

namespace grid {

// ---- drag-scroll options --------------------------------------------------------------------------

void TDragScrollDelays::Assign(const ui::TPersistent* source) {
    if (auto* s = dynamic_cast<const TDragScrollDelays*>(source)) {
        InitialDelay = s->InitialDelay;
        RepeatDelay = s->RepeatDelay;
    }
}

void TDragScrollMargins::Assign(const ui::TPersistent* source) {
    if (auto* s = dynamic_cast<const TDragScrollMargins*>(source)) {
        TopMargin = s->TopMargin;
        BottomMargin = s->BottomMargin;
        LeftMargin = s->LeftMargin;
        RightMargin = s->RightMargin;
    }
}

void TDragScrollOptions::Assign(const ui::TPersistent* source) {
    if (auto* s = dynamic_cast<const TDragScrollOptions*>(source)) {
        Margins.Assign(&s->Margins);
        Delays.Assign(&s->Delays);
        Active = s->Active;
    }
}

// ---- notifications ---------------------------------------------------------------------------------

void ZOzeVuzuroVize::Notification(ui::TComponent* component, ui::TOperation operation) {
    if (operation == ui::opRemove) {
        // The components the grid refers to without owning them: a freed one is forgotten, never
        // drawn from or popped up again.
        if (component == FGridImages) {
            FGridImages = nullptr;
            // The hover buttons draw from the grid's images: hidden, they take the grid's images
            // again when they next show.
            if (FHoverButtonForm) FHoverButtonForm->Hide();
        }
        if (component == FFixedDropDownMenu) FFixedDropDownMenu = nullptr;
        if (component == FCellChecker) FCellChecker = nullptr;
        if (!FDestroying && FSyncGrid && FSyncGrid->Grid() == component) FSyncGrid->SetGrid(nullptr);
        // A notifier freed while registered is forgotten, never told of a change.
        auto it = std::find(FNotifierList.begin(), FNotifierList.end(), component);
        if (it != FNotifierList.end()) FNotifierList.erase(it);
        if (component == FDragTmr) FDragTmr = nullptr;
        if (component == FMoveButton) FMoveButton = nullptr;
        if (component == FPictureContainer) FPictureContainer = nullptr;
        EditingNotification(component);
    }
    TBaseGrid::Notification(component, operation);
}

namespace {
// A referenced component's free notification follows the reference: the new one is asked for,
// the old one let go unless another property still refers to it (the reference is already moved).
void FollowReference(ui::TComponent& grid, ui::TComponent* from, ui::TComponent* to) {
    if (from == to) return;
    if (from) from->ReleaseFreeNotification(&grid);
    if (to) to->FreeNotification(&grid);
}
}  // namespace

void ZOzeVuzuroVize::SetGridImages(ui::TImageList* value) {
    ui::TImageList* old = std::exchange(FGridImages, value);
    FollowReference(*this, old, value);
    // Once let go the old images are no longer watched: the hover buttons drawing from them hide
    // until they show again with the new ones.
    if (old != value && FHoverButtonForm) FHoverButtonForm->Hide();
}

void ZOzeVuzuroVize::SetFixedDropDownMenu(ui::TPopupMenu* menu) {
    ui::TPopupMenu* old = std::exchange(FFixedDropDownMenu, menu);
    FollowReference(*this, old, menu);
}

void ZOzeVuzuroVize::SetPictureContainer(TPictureContainer* value) {
    if (value == FPictureContainer) return;
    TPictureContainer* old = std::exchange(FPictureContainer, value);
    FollowReference(*this, old, value);
    Invalidate();
}

void ZOzeVuzuroVize::RegisterNotifier(TGridChangeNotifier* notifier) {
    if (!notifier || std::find(FNotifierList.begin(), FNotifierList.end(), notifier) != FNotifierList.end())
        return;
    FNotifierList.push_back(notifier);
    notifier->FreeNotification(this);
}

void ZOzeVuzuroVize::UnRegisterNotifier(TGridChangeNotifier* notifier) {
    auto it = std::find(FNotifierList.begin(), FNotifierList.end(), notifier);
    if (it == FNotifierList.end()) return;
    FNotifierList.erase(it);
    notifier->ReleaseFreeNotification(this);
}

bool ZOzeVuzuroVize::RefersTo(const ui::TComponent* c) const {
    if (!c) return false;
    return c == FGridImages || c == FFixedDropDownMenu || c == FCellChecker || c == FPictureContainer ||
           c == FDragTmr || c == FMoveButton ||
           std::find(FNotifierList.begin(), FNotifierList.end(), c) != FNotifierList.end() ||
           TBaseGrid::RefersTo(c);
}

// ---- column stretching -------------------------------------------------------------------------------

void ZOzeVuzuroVize::StretchColumns() {
    FColumnSize->SetStretchAll(true);
    FColumnSize->SetStretch(true);
    ApplyColumnStretch(-1, -1);
}

void ZOzeVuzuroVize::StretchRightColumn() {
    ApplyColumnStretch(ColCount() - 1, -1);
}

void ZOzeVuzuroVize::ApplyColumnStretch(int index, int width) {
    if (IsLoading() || FDestroying) return;
    const int client = ClientRect().Width();
    if (width == -1) width = client;
    if (index == -1) index = ColCount() - 1;
    // An index below -1 names no column either.
    if (index >= ColCount() || index < 0) throw rtl::Exception("Stretch column index out of range");
    if (ColCount() == 0 || !FColumnSize->Stretch() || FIsColChanging) return;
    FIsColChanging = true;
    ColchgFlg = false;
    struct TDone {
        ZOzeVuzuroVize* G;
        ~TDone() {
            G->FIsColChanging = false;
            G->ColchgFlg = true;
            // The footer panel is docked at the bottom again under the stretched columns.
            if (G->FFloatingFooter->Visible() && G->FFooterPanel) G->FFooterPanel->SetAlign(ui::alBottom);
        }
    } done{this};

    if (ColCount() == 1) {
        SetColWidths(0, std::max(0, client));
        return;
    }
    if (FColumnSize->StretchAll()) {
        const int n = ColCount() - FixedCols() - FFixedRightCols;
        if (n <= 0) return;
        for (int c = 0; c < FixedCols(); ++c) width -= ColWidths(c);
        for (int c = ColCount() - FFixedRightCols; c < ColCount(); ++c) width -= ColWidths(c);
        // Never a negative width: without room the stretched columns close up.
        width = std::max(0, width);
        for (int i = 0; i < n; ++i) SetColWidths(FixedCols() + i, width / n + (i < width % n ? 1 : 0));
        return;
    }
    int others = 0;
    for (int c = 0; c < ColCount(); ++c)
        if (c != index) others += ColWidths(c);
    if (others < client)
        SetColWidths(index, std::max(0, width - others));
    else if (LeftCol() == FixedCols())
        SetColWidths(index, DefaultColWidth());
}

// ---- size and sizing notifications ---------------------------------------------------------------------

void ZOzeVuzuroVize::SizeChanged(int oldColCount, int oldRowCount) {
    if (!Parent() || IsLoading()) return;
    if (FColumnSize && FColumnSize->Stretch()) ApplyColumnStretch(FColumnSize->StretchColumn, -1);
    TBaseGrid::SizeChanged(oldColCount, oldRowCount);
}

void ZOzeVuzuroVize::SetUserColSizing(int col, int startWidth) {
    ColSized = true;
    Colclicked = col;
    Colclickedsize = startWidth;
}

void ZOzeVuzuroVize::SetUserRowSizing(int row, int startHeight) {
    RowSized = true;
    Rowclicked = row;
    Rowclickedsize = startHeight;
}

void ZOzeVuzuroVize::HideEditorOverCheckBox() {
    if (HasCheckBox(DisplToRealCol(Col()), Row())) HideEditor();
}

void ZOzeVuzuroVize::ColWidthsChanged() {
    if (!FColumnSize) return;  // still being built
    if (ColchgFlg && HandleAllocated() && FColumnSize->Stretch())
        ApplyColumnStretch(FColumnSize->StretchColumn, -1);
    // A sizing hint of the designer would stand beside the old border.
    if (IsDesigning()) HideScrollHint();
    TBaseGrid::ColWidthsChanged();
    ColSizeFlg = true;
    if (ColSized && FMouseActions->AllColumnSize && Colclickedsize > 0 && Colclicked >= 0 &&
        Colclicked < ColCount()) {
        const double f = static_cast<double>(ColWidths(Colclicked)) / Colclickedsize;
        // The scaled columns notify again; they are not a user sizing.
        ColSized = false;
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (c != Colclicked) SetColWidths(c, static_cast<int>(std::nearbyint(ColWidths(c) * f)));
        ColSized = true;
    }
    if (ColSized && OnEndColumnSize) OnEndColumnSize(this, Colclicked);
    if (ColSized && Colclicked >= 0 && Colclicked < ColCount()) {
        int w = ColWidths(Colclicked);
        const int offered = w;
        UpdateColumnSize(Colclicked, w);
        if (w != offered) {
            ColSized = false;
            SetColWidths(Colclicked, w);
        } else {
            Colclicked = -1;
            Rowclicked = -1;
        }
    }
    // An open editor control follows its cell.
    PlaceEditorControl();
    ColSized = false;
    HideEditorOverCheckBox();
    // The footer's cells follow the columns' widths.
    UpdateFooter();
    CellControlsUpdate(false);
    if (FColumnSize->Stretch() && FScrollProportional && FScrollType != ssMetro) UpdateVertScrollProportion();
}

void ZOzeVuzuroVize::RowHeightsChanged() {
    if (!FMouseActions) return;  // still being built
    if (IsDesigning()) HideScrollHint();
    TBaseGrid::RowHeightsChanged();
    if (RowSized && FMouseActions->AllRowSize && Rowclickedsize > 0 && Rowclicked >= 0 &&
        Rowclicked < RowCount()) {
        const double f = static_cast<double>(RowHeights(Rowclicked)) / Rowclickedsize;
        RowSized = false;
        const int fixed = TBaseGrid::FixedRows();
        std::vector<int> fixedHeights;
        for (int r = 0; r < fixed; ++r) fixedHeights.push_back(RowHeights(r));
        for (int r = fixed; r < RowCount(); ++r)
            if (r != Rowclicked) SetRowHeights(r, static_cast<int>(std::nearbyint(RowHeights(r) * f)));
        if (fixed < RowCount()) SetDefaultRowHeight(RowHeights(fixed));
        for (int r = 0; r < fixed; ++r) SetRowHeights(r, fixedHeights[static_cast<std::size_t>(r)]);
        RowSized = true;
    }
    if (RowSized && OnEndRowSize) OnEndRowSize(this, Rowclicked);
    if (RowSized) {
        Colclicked = -1;
        Rowclicked = -1;
    }
    RowSized = false;
    HideEditorOverCheckBox();
    CellControlsUpdate(false);
}

void ZOzeVuzuroVize::UpdateColumnSize(int col, int& width) {
    if (OnUpdateColumnSize) OnUpdateColumnSize(this, col, width);
}

void ZOzeVuzuroVize::UpdateAutoColumnSize(int col, int& width) {
    if (OnUpdateColumnSize) OnUpdateColumnSize(this, col, width);
}

void ZOzeVuzuroVize::ColumnHeadersChanged() {}

// ---- drag scrolling -----------------------------------------------------------------------------------

void ZOzeVuzuroVize::StopDragScroll() {
    if (!FDragTmr) return;
    ui::TTimer* t = FDragTmr;
    FDragTmr = nullptr;
    delete t;
}

void ZOzeVuzuroVize::DragOver(ui::TControl* source, int x, int y, ui::TDragState state, bool& accept) {
    if (!FDragScrollOptions->Active) {
        StopDragScroll();
        TBaseGrid::DragOver(source, x, y, state, accept);
        return;
    }
    const bool hadDirection = FDragScrollDirection != 0;
    FDragScrollDirection = 0;
    if (state == ui::dsDragLeave) {
        StopDragScroll();
    } else {
        const TDragScrollMargins& m = FDragScrollOptions->Margins;
        if (y < m.TopMargin)
            FDragScrollDirection |= dsdUp;
        else if (y > Height() - m.BottomMargin)
            FDragScrollDirection |= dsdDown;
        if (x < m.LeftMargin)
            FDragScrollDirection |= dsdLeft;
        else if (x > Width() - m.RightMargin)
            FDragScrollDirection |= dsdRight;
        if (FDragScrollDirection) {
            if (!FDragTmr) {
                // The grid owns its timer, so it never outlives the grid.
                FDragTmr = new ui::TTimer(this);
                FDragTmr->SetEnabled(false);
                FDragTmr->SetInterval(FDragScrollOptions->Delays.InitialDelay);
                FDragTmr->SetOnTimer([this](ui::TTimer*) { DragScrollTimerTick(); });
                FDragTmr->SetEnabled(true);
            } else if (hadDirection) {
                FDragTmr->SetInterval(FDragScrollOptions->Delays.InitialDelay);
                FDragTmr->SetEnabled(true);
            }
        } else {
            StopDragScroll();
        }
    }
    TBaseGrid::DragOver(source, x, y, state, accept);
}

void ZOzeVuzuroVize::DragScrollTimerTick() {
    if (!FDragTmr) return;
    if (!FDragScrollOptions->Active) {
        // Switched off meanwhile: the timer goes now (the kernel's tick survives its timer's free).
        StopDragScroll();
        return;
    }
    FDragTmr->SetInterval(FDragScrollOptions->Delays.RepeatDelay);
    TDragScrollDirection direction = FDragScrollDirection;
    bool canScroll = true;
    if (OnDragScroll) OnDragScroll(this, TopRow(), LeftCol(), direction, canScroll);
    if (!canScroll) return;
    if ((direction & dsdUp) && TopRow() > FixedRows())
        SetTopRow(TopRow() - 1);
    else if ((direction & dsdDown) && TopRow() + VisibleRowCount() < RowCount())
        SetTopRow(TopRow() + 1);
    if ((direction & dsdLeft) && LeftCol() > FixedCols())
        SetLeftCol(LeftCol() - 1);
    else if ((direction & dsdRight) && LeftCol() + VisibleColCount() < ColCount())
        SetLeftCol(LeftCol() + 1);
}

// ---- scrolling a cell into view ---------------------------------------------------------------------

void ZOzeVuzuroVize::ScrollInView(int col, int row, TScrollPosition position) {
    if (col >= ColCount() || row >= RowCount()) return;
    int l = LeftCol();
    int t = TopRow();
    const int vc = VisibleColCount();
    const int vr = VisibleRowCount();
    if (col < LeftCol() || col >= LeftCol() + vc) {
        SetCol(col);
        l = position == spMiddle ? col - vc / 2 : position == spTrailing ? col + 1 - vc : col;
        l = std::max(l, FixedCols());
    }
    if (row < TopRow() || row >= TopRow() + vr) {
        SetRow(row);
        t = position == spMiddle ? row - vr / 2 : position == spTrailing ? row - vr + 1 : row;
        t = std::max(t, FixedRows());
    }
    l = std::min(l, ColCount() - vc + 1);
    if (FixedCols() + vc < ColCount()) SetLeftCol(l);
    t = std::min(t, RowCount() - vr + 1);
    if (FixedRows() + vr >= RowCount()) return;
    SetTopRow(t);
    // The search bar covers the grid's bottom: the row is scrolled up from under it. The client
    // area already leaves out a horizontal scroll bar.
    if (!FSearchFooter->Visible() || !FSearchPanel) return;
    const int visibleBottom = ClientHeight() - FSearchPanel->Height();
    while (CalcCellRect(LeftCol(), row).Bottom > visibleBottom && TopRow() < RowCount() - FFixedFooters - 1) {
        // The framework keeps TopRow within its range: a step that moves nothing ends the walk.
        const int top = TopRow();
        SetTopRow(top + 1);
        if (TopRow() == top) break;
    }
}

}  // namespace grid
