// What the grid does when its visible area moves (editors that cannot follow are closed, the
// background and the controls of cells are placed again, a partner grid follows), the search
// bar's layout from its settings and the hooks that tie the bar's events to the grid.
#include <algorithm>

#include "grid/core/cell_properties.h"
#include "grid/core/floating_footer.h"
#include "grid/core/look_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/scroll_bars.h"
#include "grid/core/search_footer.h"
#include "grid/core/search_panel.h"
#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "grid/editing/editor_kinds.h"
#include "platform/ui/label.h"
#include "platform/ui/layered.h"
#include "platform/ui/popups.h"
#include "platform/ui/scroll_bar.h"

namespace grid {

namespace {

// The bar's height also gives its offset from the grid's bottom edge, so a change here moves the
// bar and resizes it together.
constexpr int kSearchBarHeight = 32;
constexpr int kSearchButtonHeight = 23;
constexpr int kMatchCaseHeight = 18;
constexpr int kMatchCaseLeft = 330;
constexpr int kMatchCaseLeftBesideHighlight = 425;

// An empty hint switches hint display off, so clearing the text in the settings also removes the
// hint of an earlier call.
void SetHintText(ui::TControl* control, const QString& hint) {
    control->SetHint(hint);
    control->SetShowHint(!hint.isEmpty());
}

}  // namespace

// ---- scrolling ---------------------------------------------------------------------------------

void ZOzeVuzuroVize::TopLeftChanged() {
    TBaseGrid::TopLeftChanged();
    const ui::TGridRect sel = GetSelection();
    // A selection within one row skips this repaint, however many columns it covers.
    if (SelectionRectangle() && sel.Top != sel.Bottom) Invalidate();

    // A picture that stays put, a tiled picture and a two-colour gradient all move against the
    // cells, so the whole area is painted again.
    const TBackGround& back = BackGround();
    const bool picture = !back.Bitmap().Empty();
    const bool gradient = back.Display() == bdGradientHorz || back.Display() == bdGradientVert;
    if ((picture && (back.Display() == bdFixed || back.Display() == bdTile)) ||
        (gradient && back.ColorTo() != ui::clNone))
        Invalidate();

    // Only an editor whose kind carries tkStaysOnScroll survives the scroll; any other is closed
    // before the cells' controls are placed again.
    if (EditMode && !HasTextTrait(EditControl, tkStaysOnScroll)) HideInplaceEdit();

    UpdateFlatVertScroll();
    UpdateFlatHorzScroll();
    if (FFooterPanel && FFloatingFooter->Visible()) FFooterPanel->Invalidate();
    // Scrolling changes where controls sit, not which cells own them, so the list is kept and only
    // placement runs.
    CellControlsUpdate(false);

    FOldLeftCol = LeftCol();
    FOldTopRow = TopRow();
    if (IsDesigning()) Invalidate();

    // The guard flag belongs to this grid. If the partner scrolls this grid in reply, the nested
    // call does all its other work but skips this block.
    if (ui::TStringGrid* partner = FSyncGrid->Grid(); partner && partner != this && !FSyncingPartner) {
        // The partner's own scrolling may answer back; the guard keeps the two from bouncing.
        TValueScope<bool> syncing(FSyncingPartner, true);
        if (FSyncGrid->ScrollVertical && partner->TopRow() != TopRow()) partner->SetTopRow(TopRow());
        if (FSyncGrid->ScrollHorizontal && partner->LeftCol() != LeftCol()) partner->SetLeftCol(LeftCol());
    }

    if (vscrlctrl) vscrlctrl->Invalidate();
    if (hscrlctrl) hscrlctrl->Invalidate();
    FollowScrollWithFocusFrame();
}

// ---- controls of cells -------------------------------------------------------------------------

void ZOzeVuzuroVize::CellControlsUpdate(bool rebuildList) {
    // The list stores real cell coordinates and placement translates them to displayed ones on
    // each call. With rebuildList false the list is used as it stands. Without a window handle
    // nothing happens, not even a requested rebuild.
    if (!HandleAllocated()) return;
    TControlList& list = *FControlList;
    if (rebuildList) {
        // Removing from the end keeps the indexes still to be visited valid.
        for (int i = list.Count() - 1; i >= 0; --i) list.RemoveControl(i);
        const int cols = AllColCount(), rows = TotalRowCount();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (HasCellProperties(c, r))
                    if (ui::TControl* control = GetCellProperties(c, r)->Control())
                        list.AddControl(c, r, control);
        FNumCellControls = list.Count();
    }

    // The bar is fitted flush right inside the current cell. When that cell is out of view its
    // height becomes 0 instead of the bar being hidden: this block runs only while Visible() is
    // true, so a hidden bar would not be brought back here.
    if (FScrollBar && FScrollBar->Visible()) {
        const bool inView = Col() >= LeftCol() && Col() < LeftCol() + VisibleColCount() &&
                            Row() >= TopRow() && Row() < TopRow() + VisibleRowCount();
        if (inView) {
            const ui::TRect r = CellRect(Col(), Row());
            FScrollBar->SetBounds(r.Right - FScrollBar->Width(), r.Top, FScrollBar->Width(),
                                  r.Bottom - r.Top);
        } else {
            FScrollBar->SetHeight(0);
        }
    }

    for (int i = 0; i < list.Count(); ++i) {
        const TControlItem* item = list.GetControl(i);
        ui::TControl* control = item ? item->Control : nullptr;
        if (!control) continue;
        // Hidden cells are sorted out by their real coordinates, before the translation to
        // displayed ones.
        if (IsHiddenColumn(item->X) || IsHiddenRow(item->Y)) {
            control->Hide();
            continue;
        }
        const int col = RealToDisplCol(item->X);
        const int row = DisplRowIndex(item->Y);
        // Fixed cells on all four sides are exempt from the scroll test below. With ColCount() 10
        // and FFixedRightCols 2, columns 8 and 9 count as fixed.
        const bool fixed = col < FixedCols() || row < FixedRows() || col >= ColCount() - FFixedRightCols ||
                           row >= RowCount() - FFixedFooters;
        // The bounds are inclusive, unlike those for the scroll bar above, so one more column and
        // row are admitted. With LeftCol() 3 and VisibleColCount() 4, columns 3 to 7 pass; the
        // size check below drops a cell that has no area.
        const bool inView = col >= LeftCol() && col <= LeftCol() + VisibleColCount() && row >= TopRow() &&
                            row <= TopRow() + VisibleRowCount();
        if (!inView && !fixed) {
            control->Hide();
            continue;
        }
        const ui::TRect r = CellRect(col, row);
        // A cell of no size lies outside the window: its control would sit in the corner.
        if (r.Right <= r.Left || r.Bottom <= r.Top) {
            control->Hide();
            continue;
        }
        // The control grows one pixel to the left and upwards while its right and bottom edges
        // stay on the cell's. A cell from 10 to 60 gives left 9 and width 51, which ends at 60
        // again.
        control->SetBounds(r.Left - 1, r.Top - 1, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
        control->Show();
        if (!fixed) control->Invalidate();
    }
}

// Builds a translucent form holding a picture of the selected cells and returns it without showing
// it. When rows is given, only the left and right columns of r count; when rows is empty, r.Top to
// r.Bottom form the single block. The pixels come from the grid's own canvas, so the picture holds
// what is painted there.
ui::TForm* ZOzeVuzuroVize::SelectionToForm(const ui::TGridRect& r, const std::vector<int>& rows) {
    // Painted afresh, so settings a caller switched for the picture (ShowSelection) show in it.
    Repaint();
    // The runs of consecutive rows, each copied as one block and stacked.
    std::vector<std::pair<int, int>> runs;
    for (const int row : rows) {
        // Rows 2, 3, 5 become the runs (2,3) and (5,5). Only a row directly after the previous one
        // extends a run, so descending or repeated rows start a new one.
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    if (runs.empty()) runs.emplace_back(r.Top, r.Bottom);
    struct TBlock {
        int Left, Top, Right, Bottom;
    };
    std::vector<TBlock> blocks;
    int w = 0, h = 0;
    for (const auto& [first, last] : runs) {
        const ui::TRect a = CellRect(r.Left, first);
        const ui::TRect b = CellRect(r.Right, last);
        // Taking the minimum and maximum gives a proper rectangle whichever of the two corner
        // cells lies further left or higher.
        const TBlock k{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                       std::max(a.Bottom, b.Bottom)};
        blocks.push_back(k);
        // Blocks are stacked, so the picture is as wide as the widest block and as high as all of
        // them together.
        w = std::max(w, k.Right - k.Left + 1);
        h += k.Bottom - k.Top + 1;
    }

    auto* form = new ui::TPopupForm(this);
    form->Shadow = false;
    form->NoActivate = true;
    auto* image = new ui::TImage(form);
    image->SetParent(form);
    image->SetAlign(ui::alClient);
    ui::TBitmap& bmp = image->Picture().Bitmap();
    bmp.SetSize(w, h);
    ui::TCanvas& c = bmp.Canvas();
    int y = 0;
    for (const TBlock& k : blocks) {
        const int bh = k.Bottom - k.Top + 1;
        // Source and target have the same size, so nothing is stretched. For a block from 10 to 60
        // the target spans 0 to 51 and the source 11 to 62, both 51 wide.
        c.CopyRect({0, y, k.Right - k.Left + 1, y + bh}, Canvas(),
                   {k.Left + 1, k.Top + 1, k.Right + 2, k.Bottom + 2});
        y += bh;
    }
    // The picture starts one pixel inside the cells, so a fixed line on its first edge is lost.
    c.Pen.SetColor(GridFixedLineColor());
    if (r.Left == 0 && FixedCols() > 0 && (Options() & ui::goFixedVertLine)) {
        c.MoveTo(0, 0);
        c.LineTo(0, h);
    }
    // Only the first run touches the picture's top edge, so it alone decides whether the
    // horizontal line is redrawn.
    if (runs.front().first == 0 && FixedRows() > 0 && (Options() & ui::goFixedHorzLine)) {
        c.MoveTo(0, 0);
        c.LineTo(w, 0);
    }
    image->PictureChanged();
    form->SetBounds(0, 0, w, h);
    // The opacity is set on a window, so the handle has to exist first. An alpha of 192 out of 255
    // leaves the form about three quarters opaque.
    form->HandleNeeded();
    ui::SetLayeredWindowAttributes(form, 0, 192, ui::LWA_ALPHA);
    return form;
}

void ZOzeVuzuroVize::InitOrigColSizes() {
    TIntList& sizes = *FOrigColSizes;
    // Emptying the list first keeps each entry's index equal to its displayed column. The grid's
    // width is stored along with them, so both describe the same moment.
    sizes.Clear();
    for (int col = 0; col < ColCount(); ++col) sizes.Add(ColWidths(col));
    FOldSize = Width();
}

// ---- the search bar ----------------------------------------------------------------------------

void ZOzeVuzuroVize::ApplySearchFooter() {
    if (IsLoading() || !FSearchPanel) return;
    TSearchFooter& f = *FSearchFooter;
    TSearchPanel& panel = *FSearchPanel;
    // This must run before SetVisible below: it compares the panel's old visibility with the new
    // setting, to repaint the cells when a bar with highlighting switched on is about to close.
    if ((panel.HiliteButton()->Down() && panel.Visible() && !f.Visible()) || f.AlwaysHighLight) Invalidate();

    panel.SetColor(f.Color());
    panel.SetColorTo(f.ColorTo());
    panel.SetVisible(f.Visible());
    panel.Font().Assign(f.Font());

    panel.FindNextCaption = f.FindNextCaption();
    panel.FindPrevCaption = f.FindPrevCaption();
    panel.MatchCaseCaption = f.MatchCaseCaption();
    panel.HighLightCaption = f.HighLightCaption();
    panel.ForwardButton()->SetCaption(f.FindNextCaption());
    panel.BackwardButton()->SetCaption(f.FindPrevCaption());
    panel.MatchCase()->SetCaption(f.MatchCaseCaption());
    panel.HiliteButton()->SetCaption(f.HighLightCaption());
    panel.HintFindNext = f.HintFindNext();
    panel.HintFindPrev = f.HintFindPrev();
    panel.HintClose = f.HintClose();
    panel.HintHighlight = f.HintHighlight();
    SetHintText(panel.ForwardButton(), f.HintFindNext());
    SetHintText(panel.BackwardButton(), f.HintFindPrev());
    SetHintText(panel.ExitButton(), f.HintClose());
    SetHintText(panel.HiliteButton(), f.HintHighlight());

    const TControlStyle style = ControlLook().ControlStyle();
    for (TZvGridButton* button : {panel.BackwardButton(), panel.ForwardButton(), panel.HiliteButton()}) {
        // AutoThemeAdapt takes precedence over the control style. A style not named in this chain
        // leaves the button as it was.
        if (AutoThemeAdapt) {
            button->SetAutoThemeAdapt(true);
            button->SetFlat(true);
        } else if (style == csFlat) {
            button->SetFlat(true);
        } else if (style == csWinXP || style == csTheme) {
            button->SetAutoXPStyle(true);
            button->SetFlat(false);
        } else if (style == csClassic) {
            button->SetAutoXPStyle(false);
            button->SetFlat(false);
        }
    }

    panel.HiliteButton()->SetVisible(f.ShowHighLight());
    panel.ExitButton()->SetVisible(f.ShowClose());
    panel.MatchCase()->SetVisible(f.ShowMatchCase());
    panel.MatchCase()->SetTransparent(true);
    panel.BackwardButton()->SetVisible(f.ShowFindPrev());
    panel.ForwardButton()->SetVisible(f.ShowFindNext());
    // With the highlight button shown the check box starts 95 pixels further right, at 425 instead
    // of 330.
    panel.MatchCase()->SetLeft(f.ShowHighLight() ? kMatchCaseLeftBesideHighlight : kMatchCaseLeft);
    for (TZvGridButton* button : {panel.BackwardButton(), panel.ForwardButton(), panel.HiliteButton()})
        button->SetHeight(button->Visible() ? kSearchButtonHeight : 0);
    panel.MatchCase()->SetHeight(f.ShowMatchCase() ? kMatchCaseHeight : 0);

    // The panel's room changes how far the rows scroll.
    if (f.Visible()) {
        // The height and visibility have to be set before the last call, which reads both from the
        // panel. With a grid height of 400 the bar starts at 368.
        panel.SetHeight(kSearchBarHeight);
        panel.SetTop(Height() - kSearchBarHeight);
        UpdateScrollRange();
        KeepCurrentRowAboveSearchPanel();
    } else {
        panel.SetHeight(0);
        UpdateScrollRange();
    }
}

void ZOzeVuzuroVize::KeepCurrentRowAboveSearchPanel() {
    if (!FSearchPanel || !FSearchFooter->Visible() || !FSearchPanel->Visible()) return;
    const int panelTop = ClientHeight() - FSearchPanel->Height();
    // If the room above the panel is no more than a default row's height, scrolling is not
    // attempted.
    if (panelTop <= DefaultRowHeight()) return;
    // Scrolls down one row at a time until the current row ends above the panel. With the panel at
    // 368 and rows 20 high, a bottom of 380 takes one step to 360. The walk also stops once the
    // current row is the top one.
    while (Row() > TopRow() && Row() < RowCount()) {
        const ui::TRect r = CellRect(Col(), Row());
        if (r.Bottom <= panelTop) break;
        // The framework keeps TopRow within its range: a step that moves nothing ends the walk.
        const int top = TopRow();
        SetTopRow(top + 1);
        if (TopRow() == top) break;
    }
}

void ZOzeVuzuroVize::HookSearchPanel() {
    if (!FSearchPanel) return;
    TSearchPanel& panel = *FSearchPanel;
    // The handlers capture the grid by plain pointer, so the grid must outlive any event the panel
    // raises. Hooking again simply replaces them.
    panel.OnEditChange = [this](ui::TControl*) { SearchEditChange(); };
    panel.OnForwardClick = [this](ui::TControl*) { SearchForwardClick(); };
    panel.OnBackwardClick = [this](ui::TControl*) { SearchBackwardClick(); };
    panel.OnExitClick = [this](ui::TControl*) { SearchCloseClick(); };
    panel.OnHighLightClick = [this](ui::TControl*) { SearchHighLightClick(); };
    panel.OnMatchCaseClick = [this](ui::TControl*) { SearchMatchCaseClick(); };
}

// ---- hooks -------------------------------------------------------------------------------------

void ZOzeVuzuroVize::ClipboardPasteDone(const ui::TGridRect& cellRect) {
    if (OnClipboardPasteDone) OnClipboardPasteDone(this, cellRect);
}

void ZOzeVuzuroVize::ClickSort(int col) {
    if (OnClickSort) OnClickSort(this, col);
}

void ZOzeVuzuroVize::PrintGetPageNum(int pageNum, int pageColNum, QString& text) {
    // The text goes by reference, so a handler can change what the caller gets back; without a
    // handler it stays as passed.
    if (OnPrintGetPageNum) OnPrintGetPageNum(this, pageNum, pageColNum, text);
}

void ZOzeVuzuroVize::StartBlockFocus() {
    if (OnStartBlockFocus) OnStartBlockFocus(this);
}

void ZOzeVuzuroVize::EndBlockFocus() {
    if (OnEndBlockFocus) OnEndBlockFocus(this);
}

void ZOzeVuzuroVize::EllipsClick(const QString& s, QString& result) {
    // Without a handler the result is the unchanged input. A handler edits a separate copy, which
    // reaches result only after it returns, and it is given the real column, not the displayed
    // one.
    result = s;
    if (!OnEllipsClick) return;
    QString value = s;
    OnEllipsClick(this, GetRealCol(), Row(), value);
    result = value;
}

void ZOzeVuzuroVize::UnitEditUnitChanged(ui::TControl*, const QString& newUnit) {
    // The cell reported is the one current when the unit changes; the sending control is ignored.
    if (OnUnitChanged) OnUnitChanged(this, Col(), newUnit, Row());
}

void ZOzeVuzuroVize::ShowModifiedChanged() {
    RepaintCol(0);
}

void ZOzeVuzuroVize::BandsChanged() {
    Invalidate();
}

void ZOzeVuzuroVize::ClearEditingOption() {
    // Clears this one bit and keeps the other options. IsSelectableCell then stops asking
    // IsEditable and accepts any cell that is not fixed, subject to OnSelectCell.
    SetOptions(Options() & ~ui::goEditing);
}

int ZOzeVuzuroVize::SpareIntHook() {
    return 0;
}

}  // namespace grid
