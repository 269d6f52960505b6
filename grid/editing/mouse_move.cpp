// What follows the pointer: touch dragging, the hover highlights (row, fixed cells, cell buttons,
// links), the in-cell scroll bar, the hover buttons, the select mode the next press reads, fixed
// column and row sizing, header-drag selection, anchors, the sizing hint and stale cell hints and
// balloons; the mouse entering and leaving the grid and the cell hint it shows.
#include <algorithm>
#include <cstdlib>

#include "grid/core/cell_draw_context.h"
#include "grid/core/html_hint.h"
#include "grid/editing/edit_button.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_render.h"
#include "grid/support/html_text.h"
#include "grid/support/wide_text.h"
#include "platform/ui/application.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/hints.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/tool_tip.h"
#include "platform/ui/window_messages.h"

namespace grid {

namespace {

// The bar lies inside the cell, clear of the grid lines: with a cell's right edge at 100 and a
// line width of 1 it spans 82 to 99.
constexpr int kCellScrollBarWidth = 17;
// The hover-button form before its buttons are laid out.
constexpr int kHoverFormWidth = 200, kHoverFormHeight = 22;

// Cells are kept in points as X = column, Y = row. The value {-1, -1} stands for no cell, so it
// matches only when both arguments are -1.
bool SameCell(ui::TPoint a, int col, int row) {
    return a.X == col && a.Y == row;
}

}  // namespace

bool ZOzeVuzuroVize::IsPrimaryButtonDown() {
    const int vk = ui::GetSystemMetrics(ui::SM_SWAPBUTTON) ? ui::VK_RBUTTON : ui::VK_LBUTTON;
    // GetKeyState sets the top bit while the key is down, which makes the value negative. The low
    // bit is only a toggle, so a test for non-zero would also be true for a released button.
    return ui::GetKeyState(vk) < 0;
}

// ---- the move step ---------------------------------------------------------------------------------

void ZOzeVuzuroVize::MouseMove(ui::TShiftState shift, int x, int y) {
    // Taken before any step can move the selection. Header dragging, a hover row change and the
    // framework's step may each do so, and the comparison at the end then raises SelectionChanged
    // at most once per move.
    const ui::TGridRect startSelection = GetSelection();
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    const bool onCell = col >= 0 && row >= 0;
    const bool designing = IsDesigning();

    // A drag that started with range-select-and-edit selects a range instead of editing.
    if (FMouseDownMove && MouseActions().RangeSelectAndEdit && (Options() & ui::goEditing) && !EditorMode())
        SetOptions(Options() & ~ui::goEditing);

    if (FScrollStart) TouchDragStep(x, y);

    // Keeps FSizeSelection level with a framework drag. HeaderDragSelect compares against the same
    // field to decide whether a new range still has to be repainted.
    if (SelectionRectangle() && GridState() == ui::gsSelecting && GetSelection() != FSizeSelection)
        FSizeSelection = GetSelection();

    // The hover row, cell scroll bar and hover buttons work only at run time and over a cell.
    // Anywhere else an existing button form is hidden, since it has no row to belong to.
    if (!designing && onCell) {
        HoverCellStep(col, row);
    } else if (HoverButtons().Enabled && FHoverButtonForm) {
        FHoverButtonForm->Hide();
    }

    // Fixed-cell hover highlight; a fixed drop-down menu keeps the highlight where it is.
    if (HoverFixedCells != hfNone && !FNoMouseLeave && (col != FHoverFixedX || row != FHoverFixedY)) {
        // The old cell is copied and the fields are moved first, so anything painted from
        // RepaintCell already reads the new position. The old cell then loses its highlight and
        // the new one gains it.
        const int oldCol = FHoverFixedX, oldRow = FHoverFixedY;
        FHoverFixedX = col;
        FHoverFixedY = row;
        auto inFixed = [this](int c, int r) {
            // The sign tests are needed: -1 is less than FixedRows(), so a position off the cells
            // would otherwise count as fixed and be repainted.
            return c >= 0 && r >= 0 && (r < FixedRows() || c < FixedCols());
        };
        if (inFixed(oldCol, oldRow)) RepaintCell(oldCol, oldRow);
        if (inFixed(col, row)) RepaintCell(col, row);
    }

    // The list view look tracks its hot header cell in a field of its own, and FNoMouseLeave does
    // not hold this one back.
    if (FLook == glListView && !SameCell(FHotFixedCell, col, row)) {
        const ui::TPoint old = FHotFixedCell;
        FHotFixedCell = {col, row};
        auto inFixed = [this](ui::TPoint p) {
            return p.X >= 0 && p.Y >= 0 && (p.Y < FixedRows() || p.X < FixedCols());
        };
        if (inFixed(old)) RepaintCell(old.X, old.Y);
        if (inFixed(FHotFixedCell)) RepaintCell(col, row);
    }

    // Cell buttons and expand buttons under the pointer.
    if (onCell) {
        // The two rectangles use different column numbering: the cell button is found by displayed
        // column, the expand button by real column. Swapping the indexes would test another cell's
        // button.
        const int realCol = RealColIndex(col);
        const bool onButton = GetCellButtonRect(col, row).Contains({x, y}) ||
                              GetExpandButtonRect(realCol, row).Contains({x, y});
        // Going straight from one cell's button to another's repaints both cells here. Moves that
        // stay on the same cell's button fall through without repainting, which avoids flicker.
        if (onButton && !SameCell(FHoverButton, col, row)) {
            if (FHoverButton.X >= 0) RepaintCell(FHoverButton.X, FHoverButton.Y);
            FHoverButton = {col, row};
            RepaintCell(col, row);
        } else if (!onButton && FHoverButton.X >= 0) {
            RepaintCell(FHoverButton.X, FHoverButton.Y);
            FHoverButton = {-1, -1};
        }
    } else if (FHoverButton.X >= 0) {
        RepaintCell(FHoverButton.X, FHoverButton.Y);
        FHoverButton = {-1, -1};
    }

    // The flag lasts for one move. HeaderDragSelect sets it when it scrolls up, and
    // HoverSelectMode reads it further down, so the clearing, the drag and the mode step must stay
    // in this order.
    FHeaderScrolledUp = false;
    // Runs before HoverSelectMode on purpose: the drag goes by the select mode that the previous
    // move or the press left in FMouseSelectMode.
    if (FMouseSelectStart >= 0) HeaderDragSelect(x, y, col, row);
    FixedSizingHover(x, y, col, row);
    const bool onResizeHandle = OnSelectionResizeHandle(x, y);

    if (onCell) OleDragStart(x, y, col, row);
    if (!designing) EnhancedMoveStep(x, y, col, row);

    HoverSelectMode(x, y, col, row, onResizeHandle);
    const bool selectModeCursor =
        FMouseSelectMode == msAll || FMouseSelectMode == msColumn || FMouseSelectMode == msRow;
    // The answer is kept for later, because the framework's step would overwrite a link cursor set
    // now.
    const bool overLink = onCell && LinkHover(x, y, col, row);
    // Off the cells (the empty area past the last column or row) the pointer is on no link.
    if (!onCell) ForgetHoverLink();

    ForgetStaleHints(col, row);

    if (GridState() == ui::gsSelecting && SelectionRectangle() && GetSelection() != FMoveSelection) {
        // The outline leaves the old area and is drawn around the new one.
        if (FMoveSelection.Left >= 0) InvalidateGridRect(FMoveSelection);
        // A negative Left means that no outline has been recorded yet, so there is no old area to
        // invalidate.
        FMoveSelection = GetSelection();
        InvalidateGridRect(FMoveSelection);
    }

    // The select modes show their own cursors (WM_SETCURSOR): a cursor change by the framework's
    // step must not end them.
    Invokedchange = selectModeCursor;
    TBaseGrid::MouseMove(shift, x, y);
    // The framework's step sets the sizing cursor on borders and the default elsewhere, so the
    // link cursor and the grid's own cursor are put back after it.
    Invokedchange = true;
    // The order gives the priority: a link wins over everything, then a select-mode cursor, then
    // the framework's split cursors are left alone, and only then does the grid's own cursor come
    // back.
    if (overLink)
        ui::TControl::SetCursor(LinkCursor());
    else if (!selectModeCursor && Cursor() != ui::crHSplit && Cursor() != ui::crVSplit)
        ui::TControl::SetCursor(FOldCursor);
    Invokedchange = false;

    // With KeepHorizScroll the left column stays where the press found it.
    if (Navigation().KeepHorizScroll && FMouseKeepDown && GridState() != ui::gsColMoving &&
        LeftCol() != FOldKeepLeftCol) {
        // Column moving is exempt above, so a dragged column can still scroll the grid sideways.
        // The update pair brackets the correction and must stay balanced.
        StartUpdate();
        SetLeftCol(FOldKeepLeftCol);
        ResetUpdate();
    }

    SizingEventsAndHint(x, y);

    if (EnhRowColMove) Update();

    const ui::TGridRect s = GetSelection();
    if (s != startSelection) SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
}

// Touch scrolling follows the finger from the press: whole default rows or columns per distance
// moved, in the direction that moved most.
void ZOzeVuzuroVize::TouchDragStep(int x, int y) {
    // Both distances are measured from the press, not from the last move, so rounding does not add
    // up. With a row height of 20, a press at y = 300 and the finger now at 200, dy is 100 and the
    // top row becomes FTopDown + 5. Movement shorter than one row or column gives 0.
    const int dx = ptdown.X - x, dy = ptdown.Y - y;
    // A default size below 1 would divide by zero: it counts as 1.
    const int rowStep = std::max(1, DefaultRowHeight());
    const int colStep = std::max(1, DefaultColWidth());
    if (std::abs(dx) > std::abs(dy)) {
        // Scrolling is skipped when all columns already fit. The lower bound keeps the fixed
        // columns from being taken as the left column. Equal distances go to the vertical branch,
        // which follows the same rule for rows.
        if (VisibleColCount() + FixedCols() < ColCount())
            SetLeftCol(std::max(FixedCols(), FLeftRight + dx / colStep));
    } else if (VisibleRowCount() + FixedRows() < RowCount()) {
        SetTopRow(std::max(FixedRows(), FTopDown + dy / rowStep));
    }
}

void ZOzeVuzuroVize::HoverCellStep(int col, int row) {
    if (HoverRow() && row != HoverRowIdx()) {
        const int old = HoverRowIdx();
        SetHoverRowIdx(row);
        RepaintRow(row);
        // The old index may lie past the end if rows were removed since the last move, hence the
        // check against RowCount().
        if (old >= 0 && old < RowCount()) RepaintRow(old);
    }
    PlaceCellScrollBar(col, row);
    PlaceHoverButtons(row);
}

void ZOzeVuzuroVize::PlaceCellScrollBar(int col, int row) {
    // The scroll bar is a single shared control that is moved from cell to cell; FScrollCol and
    // FScrollRow record which one it serves. The column is stored as displayed, while the
    // properties and position are looked up by real column.
    if (!FScrollBar) return;
    const int realCol = RealColIndex(col);
    if (!HasScrollBar(realCol, row)) {
        FScrollBar->SetVisible(false);
        return;
    }
    FScrollCol = col;
    FScrollRow = row;
    const TScrollProp prop = GetScrollProp(realCol, row);
    if (prop.PageSize >= prop.Range) return;
    const ui::TRect r = CellRect(col, row);
    const int lw = GridLineWidth();
    const ui::TRect place{r.Right - kCellScrollBarWidth - lw, r.Top + lw, r.Right - lw, r.Bottom - lw};
    // Most moves stay inside one cell. Returning here keeps the bar from being set up again, and
    // its position rewritten, under the user's pointer.
    if (FScrollBar->Visible() && FScrollBar->BoundsRect() == place) return;
    // Range and page size come before the position, which has to lie within them. The bar is shown
    // last, so it does not appear at the previous cell's place.
    FScrollBar->SetParams(0, 0, prop.Range);
    FScrollBar->SetPageSize(prop.PageSize);
    FScrollBar->SetBounds(place.Left, place.Top, place.Width(), place.Height());
    FScrollBar->SetPosition(GetScrollPosition(realCol, row));
    FScrollBar->SetVisible(true);
}

void ZOzeVuzuroVize::PlaceHoverButtons(int row) {
    THoverButtons& hb = HoverButtons();
    if (!hb.Enabled || hb.Buttons().Count() == 0) return;
    // Unless the buttons are meant for all rows, header rows do not get them, and a form still
    // showing from a data row is hidden.
    const bool qualifies = hb.Rows == hrAll || row >= FixedRows();
    if (!qualifies) {
        if (FHoverButtonForm) FHoverButtonForm->Hide();
        return;
    }
    // Remembered for HoverButtonClick: the click comes from a separate form and carries no row of
    // its own.
    FHoverButtonRow = row;
    if (hb.MoveActiveRow && row >= FixedRows() && row != Row()) SetRow(row);

    // The form is built on first need and then reused; later calls only refresh the images, move
    // it and show it. The grid is passed as the form's owner and the form as the owner of its
    // buttons, so neither is deleted here.
    if (!FHoverButtonForm) {
        FHoverButtonForm = new ui::TForm(this);
        FHoverButtonForm->NoActivate = true;
        FHoverButtonForm->OnMouseLeave = [this](ui::TControl*) { ButtonFormMouseLeave(); };
        FHoverButtonForm->SetBounds(0, 0, kHoverFormWidth, kHoverFormHeight);
        int left = 0;
        for (int i = 0; i < hb.Buttons().Count(); ++i) {
            const THoverButtonsCollectionItem* item = hb.Buttons().Items(i);
            auto* button = new DIVEvoz::TZvgSpeedButton(FHoverButtonForm);
            button->SetParent(FHoverButtonForm);
            button->SetImages(GridImages());
            button->SetImageIndex(item->ImageIndex);
            button->SetPicture(item->Picture());
            button->SetHint(item->Hint);
            button->SetShowHint(!item->Hint.isEmpty());
            button->SetFlat(item->Flat);
            button->SetEnabled(item->Enabled);
            button->SetCaption(item->Caption);
            // HoverButtonClick uses this index to find the item again, so it must match the
            // position in the collection.
            button->Tag = i;
            button->OnClick = [this](ui::TControl* sender) { HoverButtonClick(sender); };
            // A width of 0 or less means the button's own width. With an own width of 23, items of
            // width 0 and 30 are placed at 0 and 23, and the form ends up 53 wide.
            const int width = item->Width > 0 ? item->Width : button->Width();
            button->SetBounds(left, 0, width, kHoverFormHeight);
            left += width;
        }
        FHoverButtonForm->SetBounds(0, 0, left, kHoverFormHeight);
    }

    // The anchor is the configured column in the hovered row, not the column under the pointer.
    const ui::TRect r = CellRect(hb.Column, row);
    // The grid's images may have changed or gone since the buttons were made.
    for (int i = 0; i < FHoverButtonForm->ControlCount(); ++i)
        if (auto* button = dynamic_cast<DIVEvoz::TZvgSpeedButton*>(FHoverButtonForm->Controls(i)))
            button->SetImages(GridImages());
    const int w = FHoverButtonForm->Width();
    int x = r.Left;
    // The first word of each value is the side of the edge on which the form lies. For a cell from
    // 100 to 180 and a form 60 wide, the four cases give 40, 100, 120 and 180.
    switch (hb.Position) {
        case hbLeftFromColumnLeft: x = r.Left - w; break;
        case hbRightFromColumnLeft: x = r.Left; break;
        case hbLeftFromColumnRight: x = r.Right - w; break;
        case hbRightFromColumnRight: x = r.Right; break;
    }
    // The form is a window of its own, so its bounds are screen coordinates, unlike the cell
    // rectangle.
    const ui::TPoint at = ClientToScreen({x, r.Top});
    FHoverButtonForm->SetBounds(at.X, at.Y, w, FHoverButtonForm->Height());
    if (!FHoverButtonForm->Visible()) FHoverButtonForm->Show();
}

void ZOzeVuzuroVize::ButtonFormMouseLeave() {
    // Covers the case CMMouseLeave leaves open: that one keeps the form while the pointer is on
    // it, so the form has to hide itself once the pointer moves off.
    if (FHoverButtonForm) FHoverButtonForm->Hide();
}

void ZOzeVuzuroVize::HoverButtonClick(ui::TControl* sender) {
    if (!sender || !OnHoverButtonClick) return;
    OnHoverButtonClick(this, FHoverButtonRow, HoverButtons().Buttons().Items(static_cast<int>(sender->Tag)));
}

// A drag along the row or column headers selects whole rows or columns from the first one pressed.
void ZOzeVuzuroVize::HeaderDragSelect(int x, int y, int col, int row) {
    // Applies a range only if it differs from the current one. The repaint is clipped to the rows
    // on screen: rows 1 to 999 with a top row of 40 and 20 visible rows repaint just 40 to 60.
    auto follow = [this](const ui::TGridRect& sel) {
        if (sel == GetSelection()) return;
        SetSelection(sel);
        if (SelectionRectangle() && sel != FSizeSelection) {
            RepaintRect({sel.Left, std::max(sel.Top, TopRow()), sel.Right,
                         std::min(sel.Bottom, TopRow() + VisibleRowCount())});
            FSizeSelection = sel;
        }
    };
    if (MouseActions().RowSelect && FMouseSelectMode == msRow) {
        // Header and footer rows never become the end of the range, but the scrolling below still
        // runs while the pointer is over them.
        if (row >= FixedRows() && row < RowCount() - FixedFooters()) {
            const int r = std::max(FixedRows(), row);
            // The first row pressed stays fixed and the range opens either way: pressed at 8 with
            // the pointer on 5 gives rows 5 to 8, over all columns that are not fixed.
            follow({FixedCols(), std::min(FMouseSelectStart, r), ColCount() - 1,
                    std::max(FMouseSelectStart, r)});
        }
        // Within 4 pixels of the bottom edge, or over the first header row, each move scrolls by
        // one row. The row under the pointer was found before the scroll, so the selection catches
        // up on the next move.
        if (y > ClientHeight() - 4 && TopRow() + VisibleRowCount() < RowCount()) {
            SetTopRow(TopRow() + 1);
        } else if (FixedRows() > 0 && y >= 0 && y < RowHeights(0) && TopRow() > FixedRows()) {
            SetTopRow(TopRow() - 1);
            FHeaderScrolledUp = true;
        }
    } else if (MouseActions().ColSelect && FMouseSelectMode == msColumn && col >= 0) {
        // A pointer over the fixed columns counts as the first column after them, so the range
        // never takes in a fixed column.
        const int c = std::max(FixedCols(), col);
        follow({std::min(FMouseSelectStart, c), FixedRows(), std::max(FMouseSelectStart, c), RowCount() - 1});
    }
    (void)x;
}

void ZOzeVuzuroVize::FixedSizingHover(int x, int y, int col, int row) {
    const bool onCell = col >= 0 && row >= 0 && !IsDesigning();
    // Cleared on each move, so the flag only says whether the pointer is on a border now. A drag
    // in progress is FSizingFixed, which is handled separately and goes on wherever the pointer
    // is.
    FSizeFixed = false;
    if (onCell && MouseActions().SizeFixedCol) {
        int border = 0;
        for (int c = 0; c < FixedCols() && !FSizeFixed; ++c) {
            // The extra 1 is for the line after each column. Fixed widths of 20 and 50 put the
            // borders at 21 and 72, and x from 70 to 74 hits the second. The loop stops at the
            // first hit.
            border += ColWidths(c) + 1;
            FSizeFixed = std::abs(x - border) <= 2;
        }
    }
    if (FSizingFixed) {
        // The first call needs the x of the last move, so FSizeFixedX may only change between the
        // two calls. SizingEventsAndHint later in the same move reports this value as the size.
        DrawColSizingLine(FSizeFixedX);
        FSizeFixedX = x;
        DrawColSizingLine(FSizeFixedX);
    }
    FSizeFixedR = false;
    if (onCell && MouseActions().SizeFixedRow) {
        int border = 0;
        for (int r = 0; r < FixedRows() && !FSizeFixedR; ++r) {
            border += RowHeights(r) + 1;
            FSizeFixedR = std::abs(y - border) <= 2;
        }
    }
    if (FSizingFixedR) {
        DrawRowSizingLine(FSizeFixedY);
        FSizeFixedY = y;
        DrawRowSizingLine(FSizeFixedY);
    }
}

// The handle at the selection's bottom-right corner that drags a copy of the selection.
bool ZOzeVuzuroVize::OnSelectionResizeHandle(int x, int y) {
    if (!SelectionResizer() || !SelectionRectangle()) return false;
    const ui::TGridRect s = GetSelection();
    const ui::TRect r = CellRect(s.Right, s.Bottom);
    // An empty rectangle means the corner cell has no area on screen to carry a handle.
    if (r.IsEmpty()) return false;
    ui::TRect handle{r.Right - 6, r.Bottom - 6, r.Right, r.Bottom};
    if (UseRightToLeftAlignment()) handle.Left = r.Left + 6;
    return x >= handle.Left && x <= handle.Right && y >= handle.Top && y <= handle.Bottom;
}

void ZOzeVuzuroVize::HoverSelectMode(int x, int y, int col, int row, bool onResizeHandle) {
    // The mode is worked out afresh on each move, and the first match wins: resize handle, corner,
    // column header, row header. What matches none is a normal cell.
    TMouseSelectMode mode = msNormal;
    const TMouseActions& ma = MouseActions();
    if (onResizeHandle) {
        mode = msResize;
    } else if (col >= 0 && row >= 0) {
        int lastRow = RowCount() - 1;
        // A floating footer that shows the fixed last row takes that row out of row selection.
        if (FloatingFooter().Visible() && FloatingFooter().FooterStyle() == fsFixedLastRow) --lastRow;
        if (col < FixedCols() && row < FixedRows() && ma.AllSelect) {
            // Sizing borders are left out of the column and row cases so that a press there can
            // still size. With AllSelect off the corner normally stays msNormal.
            mode = msAll;
        } else if (row < FixedRows() && col >= FixedCols() && ma.ColSelect && !IsOnSizingBorder(x, y)) {
            mode = msColumn;
        } else if (col < FixedCols() &&
                   ((row >= FixedRows() && row <= lastRow) || (row < FixedRows() && FHeaderScrolledUp)) &&
                   ma.RowSelect && !IsOnSizingBorder(x, y) && !IsInNodeGlyph(row, x)) {
            mode = msRow;
        }
    }
    FMouseSelectMode = mode;
}

// Links under the pointer: the link cursor, the hovered link's underline and the anchor events.
// True when the pointer is on a link.
// The underlined link is drawn plain again.
void ZOzeVuzuroVize::ForgetHoverLink() {
    // Cheap to call at any time: with no link remembered it does nothing. Otherwise the fields are
    // cleared before the repaint, so the cell is no longer marked as hovered when it is drawn.
    if (FHoverCell.X < 0) return;
    const ui::TPoint cell = FHoverCell;
    FHoverCell = {-1, -1};
    FHoverlink = -1;
    RepaintCell(cell.X, cell.Y);
}

bool ZOzeVuzuroVize::LinkHover(int x, int y, int col, int row) {
    const int realCol = RealColIndex(col);
    if (realCol < 0 || realCol >= AllColCount() || row >= RowCount()) {
        ForgetHoverLink();
        return false;
    }
    const QString text = GetCellEx(realCol, row);
    // Clearing the anchor before raising the event means that repeated moves off the anchor raise
    // it only once.
    auto exitAnchor = [&] {
        if (FHoverAnchor.isEmpty()) return;
        FHoverAnchor.clear();
        if (OnAnchorExit) OnAnchorExit(this, row, realCol, QString());
    };

    if (CellTextKind(text, EnableHTML) != ctkHTML) {
        if (URLUnderlineOnHover) ForgetHoverLink();
        // A plain cell holds no anchor: one left for it is left.
        exitAnchor();
        // In a plain cell the whole text is the link, so no position is tested: a URL prefix is
        // enough while URLShow is on.
        return URLShow() && HasURLPrefix(text);
    }

    // The text is asked where and in the font the painter lays it out.
    ui::TMeasuringCanvas canvas;
    TCellDrawContext layout;
    CellTextLayout(layout, canvas, col, row);
    THTMLRenderParams p;
    p.Rect = HTMLTextRect(layout);
    p.XPos = x;
    p.YPos = y;
    p.CheckHotSpot = true;
    p.WordWrap = !EnhTextSize;
    p.Images = GetCellImageList();
    p.ImageCache = FImageCache.get();
    p.PictureContainer = PictureContainer();
    // The renderer reports what lies at XPos, YPos through the fields of p. A hit on an embedded
    // control has a ControlID and does not count as a link.
    const bool hit = RenderHTMLText(canvas, text, p) && p.ControlID.isEmpty();

    if (URLUnderlineOnHover) {
        const int link = hit ? p.MouseLink : -1;
        // Compares cell and link number, so passing between two links of the same cell also moves
        // the underline. The old link is forgotten first, because that call resets both fields.
        if (!SameCell(FHoverCell, col, row) || FHoverlink != link) {
            ForgetHoverLink();
            if (link >= 0) {
                FHoverCell = {col, row};
                FHoverlink = link;
                RepaintCell(col, row);
            }
        }
    }

    if (hit && (!p.AnchorVal.isEmpty() || !p.AnchorTitle.isEmpty())) {
        QString hint = p.AnchorTitle.isEmpty() ? p.AnchorVal : p.AnchorTitle;
        if (OnAnchorHint) OnAnchorHint(this, row, realCol, hint);
        // Must run before FHoverAnchor is updated, as it needs the previous anchor to see the
        // change. The last hint is empty until BuildCellHint has used an anchor's text, so there
        // is nothing to cancel before that.
        if (!FLastAnchorHint.isEmpty() && hint != FLastAnchorHint && p.AnchorVal != FHoverAnchor) {
            FLastAnchorHint = hint;
            ui::CancelHint();
        }
        // The enter event is raised when the anchor's value changes, not on each move across it.
        if (p.AnchorVal != FHoverAnchor) {
            FHoverAnchor = p.AnchorVal;
            if (OnAnchorEnter) OnAnchorEnter(this, row, realCol, FHoverAnchor);
        }
        return true;
    }
    exitAnchor();
    return false;
}

// A cell hint or balloon belongs to its cell: it goes once the pointer is over another base cell.
void ZOzeVuzuroVize::ForgetStaleHints(int col, int row) {
    // The displayed base of the cell's block.
    const ui::TRect block = col >= 0 && row >= 0 ? DisplayedBlock(col, row) : ui::TRect{-1, -1, -1, -1};
    // Off the cells the base is {-1, -1}, which differs from any remembered cell, so leaving the
    // cells also ends the hint. Within one block the base stays the same and the hint survives.
    const ui::TPoint base{block.Left, block.Top};
    if (FLastHintPos.X >= 0 && !(FLastHintPos == base)) {
        ui::CancelHint();
        FLastHintPos = {-1, -1};
    }
    if (Balloon().Enable() && FLastBalloonCell.X >= 0) {
        // The balloon's cell is kept by real column and the hint's by displayed column, so the
        // base is converted before this comparison only.
        const ui::TPoint realBase{base.X >= 0 ? RealColIndex(base.X) : -1, base.Y};
        if (!(FLastBalloonCell == realBase)) {
            if (FBalloonWindow) FBalloonWindow->Perform(ui::TTM_POP, 0, 0);
            FLastBalloonCell = {-1, -1};
        }
    }
}

void ZOzeVuzuroVize::SizingEventsAndHint(int x, int y) {
    const bool colSizing = GridState() == ui::gsColSizing, rowSizing = GridState() == ui::gsRowSizing;
    if (!colSizing && !rowSizing && !FSizingFixed && !FSizingFixedR) return;
    // The column (row) sized and its new size; a border right of the last column (below the last
    // row) sizes the last one.
    int index = 0, size = 0;
    ui::TPoint cell{0, 0};
    if (colSizing) {
        // A clicked column outside the grid stands for the last one: with 5 columns, -1 and 5 both
        // give index 4.
        index = Colclicked >= 0 && Colclicked < ColCount() ? Colclicked : ColCount() - 1;
        // Clickposdx is subtracted so the edge keeps its distance from the pointer: x = 250, a
        // column starting at 100 and an offset of 3 give 147.
        size = x - ColumnLeft(index) - Clickposdx;
        cell = Colclicked >= 0 && Colclicked < ColCount() && Rowclicked >= 0
                   ? ui::TPoint{Colclicked, Rowclicked}
                   : ui::TPoint{ColCount() - 1, 0};
    } else if (FSizingFixed) {
        // For the fixed sizing drags the index and the hint's cell stay at 0, and the size is the
        // position of the sizing line.
        size = FSizeFixedX;
    } else if (rowSizing) {
        index = Rowclicked >= 0 && Rowclicked < RowCount() ? Rowclicked : RowCount() - 1;
        size = y - RowTop(index) - Clickposdy;
        cell = Rowclicked >= 0 && Rowclicked < RowCount() && Colclicked >= 0
                   ? ui::TPoint{Colclicked, Rowclicked}
                   : ui::TPoint{0, RowCount() - 1};
    } else {
        size = FSizeFixedY;
    }
    const bool columns = colSizing || FSizingFixed;
    if (columns && OnColumnSizing) OnColumnSizing(this, index, size);
    if (!columns && OnRowSizing) OnRowSizing(this, index, size);

    // The events above are raised regardless; this only decides about the hint, which the designer
    // shows even with HintShowSizing off.
    if (!IsDesigning() && !HintShowSizing) return;
    // Gives, for example, cw=<b>147</b> for a column.
    const QString text = QStringLiteral("%1=<b>%2</b>").arg(columns ? u"cw" : u"rh").arg(size);
    ui::TRect r = FScrollHintWnd->CalcHintRect(200, text, nullptr);
    FScrollHintWnd->SetColor(HintColor);
    const ui::TRect at = CellRect(cell.X, cell.Y);
    const ui::TPoint p = ClientToScreen({at.Left, at.Top});
    r = r.Offset(p.X, p.Y);
    FScrollHintWnd->ActivateHint(r, text);
    FScrollHintShow = true;
}

// ---- entering and leaving ---------------------------------------------------------------------------

void ZOzeVuzuroVize::CMMouseEnter(ui::TMessage& m) {
    TBaseGrid::CMMouseEnter(m);
    // CanFocus is tested first because a hidden or disabled control cannot take the focus.
    if (MouseActions().AutoFocus && !Focused() && CanFocus()) SetFocus();
}

void ZOzeVuzuroVize::CMMouseLeave(ui::TMessage& m) {
    TBaseGrid::CMMouseLeave(m);
    // No more moves arrive once the pointer is outside, so the mode and border flags of the last
    // move would otherwise stay in force.
    FMouseSelectMode = msNormal;
    FSizeFixed = false;
    FSizeFixedR = false;
    if (!FNoMouseLeave && FHoverFixedX >= 0 && FHoverFixedY >= 0) {
        const int c = FHoverFixedX, r = FHoverFixedY;
        FHoverFixedX = FHoverFixedY = -1;
        RepaintCell(c, r);
    }
    if (FLook == glListView && FHotFixedCell.X >= 0 && FHotFixedCell.Y >= 0) {
        const ui::TPoint hot = FHotFixedCell;
        FHotFixedCell = {-1, -1};
        if (hot.Y < FixedRows() || hot.X < FixedCols()) RepaintCell(hot.X, hot.Y);
    }
    if (HoverRowIdx() >= 0) {
        const int old = HoverRowIdx();
        SetHoverRowIdx(-1);
        if (old < RowCount()) RepaintRow(old);
    }
    // The pointer is on no link of the grid any more.
    ForgetHoverLink();
    // The button form is a separate window, so moving onto it also leaves the grid. It is kept
    // then, or its buttons could not be clicked. Its bounds and the cursor position are both
    // screen coordinates.
    if (HoverButtons().Enabled && FHoverButtonForm && FHoverButtonForm->Visible() &&
        !FHoverButtonForm->BoundsRect().Contains(ui::GetCursorPos()))
        FHoverButtonForm->Hide();
}

// ---- the cell hint ---------------------------------------------------------------------------------

void ZOzeVuzuroVize::CMHintShow(ui::TMessage& m) {
    auto* info = reinterpret_cast<ui::THintInfo*>(m.LParam);
    // The hint text is edited in place through the message's own structure. A result of 0 lets the
    // hint appear.
    if (info) BuildCellHint(info->HintStr, *info);
    m.Result = 0;
}

// Each source that applies overwrites the text of the one before: comment, anchor, cell text, text
// too large for its cell, and last GetCellHint, which receives what the others chose. The position
// is kept in client coordinates until the end.
void ZOzeVuzuroVize::BuildCellHint(QString& hintStr, ui::THintInfo& hintInfo) {
    int col = -1, row = -1;
    const ui::TPoint cursor = hintInfo.CursorPos;
    MouseToCell(cursor.X, cursor.Y, col, row);
    if (ControlLook().HintMaxWidth > 0) hintInfo.HintMaxWidth = ControlLook().HintMaxWidth;
    SetHintGridFontName(Font().Name());

    if (col >= 0 && row >= 0) {
        const ui::TRect block = DisplayedBlock(col, row);
        const ui::TPoint base{block.Left, block.Top};
        col = base.X;
        row = base.Y;
        // ForgetStaleHints compares this with the base of the block under the pointer, so it must
        // be the base cell and not the cell hit.
        FLastHintPos = base;
        const int realCol = RealColIndex(col);
        const ui::TRect r = CellRect(col, row);
        ui::TPoint pos{cursor.X, r.Bottom + 6};
        QString comment;
        if (IsComment(realCol, row, comment)) {
            hintStr = comment;
            pos = {r.Right, r.Top};
        }
        const QString raw = GetCellEx(realCol, row);
        const int kind = CellTextKind(raw, EnableHTML);
        if (AnchorHint && kind == ctkHTML) {
            ui::TMeasuringCanvas canvas;
            canvas.Font.Assign(Font());
            THTMLRenderParams p;
            p.Rect = {r.Left + 1 + XYOffset.X, r.Top + 1 + XYOffset.Y, r.Right - XYOffset.X, r.Bottom};
            p.XPos = cursor.X;
            p.YPos = cursor.Y;
            p.CheckHotSpot = true;
            p.PictureContainer = PictureContainer();
            if (RenderHTMLText(canvas, raw, p) && p.ControlID.isEmpty() && !p.AnchorVal.isEmpty()) {
                QString text = p.AnchorTitle.isEmpty() ? p.AnchorVal : p.AnchorTitle;
                if (OnAnchorHint) OnAnchorHint(this, row, realCol, text);
                FLastAnchorHint = text;
                hintStr = text;
                pos = {cursor.X + 8, cursor.Y - 16};
            }
        }
        // Header, fixed right and footer cells get no plain cell-text hint. The test for text that
        // is too large further down does not use this and covers them as well.
        const bool dataCell = row >= FixedRows() && col >= FixedCols() &&
                              col < ColCount() - FixedRightCols() && row < RowCount() - FixedFooters();
        // With false, markup is stripped unless HTMLHint is on, and wide text is decoded. With
        // true, plain and wide text come back as stored, so the kind test at the end can still
        // recognise wide text; only HTML is still stripped without HTMLHint.
        auto cellText = [&](bool rawForPlain) {
            if (kind == ctkWideText) return rawForPlain ? raw : GetWideCells(realCol, row);
            if (HTMLHint || (rawForPlain && kind != ctkHTML)) return raw;
            return GetStrippedCell(realCol, row);
        };
        if (HintShowCells && dataCell) {
            pos.Y = r.Top;
            hintStr = cellText(false);
        }
        if (HintShowLargeText) {
            const bool enh = EnhTextSize;
            // Switched off so the setting cannot affect the measured size, and put back straight
            // after the call, since painting and link hit-testing depend on it.
            EnhTextSize = false;
            const ui::TSize size = GetCellTextSize(realCol, row, false, false);
            EnhTextSize = enh;
            if (size.cx > r.Width() || size.cy > r.Height()) {
                // With any other setting the position chosen by the earlier steps is kept.
                if (HintShowLargeTextPos == hpCell) pos = {r.Left, r.Top};
                hintStr = cellText(true);
            }
        }
        const bool floatingLastRow = FloatingFooter().Visible() && row == RowCount() - 1;
        if (!floatingLastRow) {
            QString wide;
            GetCellHint(realCol, row, hintStr, wide);
        }
        if (UseInternalHintClass &&
            (CellTextKind(hintStr, true) == ctkHTML || CellTextKind(hintStr, true) == ctkWideText))
            hintInfo.HintData = this;
        hintInfo.HintPos = ClientToScreen(pos);
    }
    // Set outside the cell branch, so the colour applies even when the pointer is on no cell.
    hintInfo.HintColor = HintColor;
}

}  // namespace grid
