// The framework grid's keyboard and mouse: moving the current cell, range selection with
// auto-scroll, sizing with an XOR line, column and row moves, the wheel and the scroll bars.
#include "platform/ui/application.h"
#include "platform/ui/grids.h"
#include "platform/ui/timers.h"

#include <algorithm>

namespace ui {

namespace {
// The id by which WMTimer tells the drag's scroll timer from others.
constexpr std::uintptr_t AutoScrollTimer = 1;
constexpr unsigned AutoScrollInterval = 60;
}  // namespace

void TCustomGrid::WndProc(TMessage& m) {
    const TPoint p{XFromLParam(m.LParam), YFromLParam(m.LParam)};
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (FBars.MouseDown(p)) {
                // With the capture, moves and the release still arrive when the pointer leaves the
                // grid during a scroll bar drag.
                SetCapture(this);
                return;
            }
            break;
        case WM_MOUSEMOVE:
            if (FBars.MouseMove(p)) return;
            break;
        case WM_LBUTTONUP:
            if (FBars.Tracking()) {
                // Comes before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that case
                // tests Tracking() again.
                FBars.MouseUp(p);
                if (GetCapture() == this) ReleaseCapture();
                return;
            }
            break;
        case WM_CAPTURECHANGED:
            if (FBars.Tracking()) FBars.MouseUp(p);
            break;
        case WM_NCPAINT: {
            TCustomControl::WndProc(m);
            if (auto canvas = GetWindowCanvas()) FBars.Paint(*canvas);
            return;
        }
        case WM_VSCROLL:
        case WM_HSCROLL:
            // A click on a scroll bar takes the focus, unless a control of the grid's own (its
            // cell editor) has it: scrolling does not end an edit.
            if (!Focused() && !ContainsControl(GetFocus()) && CanFocus()) SetFocus();
            ModifyScrollBar(m.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LoWord(m.WParam),
                            static_cast<std::int16_t>(HiWord(m.WParam)));
            m.Result = 0;
            return;
        default: break;
    }
    TCustomControl::WndProc(m);
}

void TCustomGrid::WMGetDlgCode(TMessage& m) {
    // Arrows are always claimed from dialog navigation. Tab is claimed only with goTabs and
    // characters only with goEditing, and neither in row select mode.
    m.Result = DLGC_WANTARROWS;
    if (!(FOptions & goRowSelect)) {
        if (FOptions & goTabs) m.Result |= DLGC_WANTTAB;
        if (FOptions & goEditing) m.Result |= DLGC_WANTCHARS;
    }
}

void TCustomGrid::WMChar(TMessage& m) {
    const auto ch = static_cast<char16_t>(m.WParam);
    // Backspace (8) and characters from 32 up open the editor. Other control characters, such as
    // Enter (13), take the inherited path.
    if ((FOptions & goEditing) && (ch == 8 || ch >= 32) && CanEditAcceptKey(ch)) {
        ShowEditorChar(ch);
        return;
    }
    TCustomControl::WMChar(m);
}

void TCustomGrid::WMSetFocus(TMessage& m) {
    TCustomControl::WMSetFocus(m);
    // WParam is the window that lost the focus. When that is the grid's own editor, updating here
    // could show it again in the middle of its hiding.
    if (!FInplaceEdit || m.WParam != HandleOf(FInplaceEdit)) {
        SelectionMoved(Selection());
        UpdateEdit();
    }
}

void TCustomGrid::WMKillFocus(TMessage& m) {
    TCustomControl::WMKillFocus(m);
    SelectionMoved(Selection());
}

void TCustomGrid::DoExit() {
    TCustomControl::DoExit();
    // Closing also commits the text, through HideEdit. With goAlwaysShowEditor the editor stays
    // open when the focus leaves.
    if (!(FOptions & goAlwaysShowEditor)) HideEditor();
}

void TCustomGrid::WMTimer(TMessage& m) {
    if (m.WParam == AutoScrollTimer) {
        AutoScrollTick();
        return;
    }
    TCustomControl::WMTimer(m);
}

// ---- keys -------------------------------------------------------------------------------------

void TCustomGrid::KeyDown(std::uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    // Zero means the inherited handling consumed the key.
    if (key == 0) return;
    const bool ctrl = shift & ssCtrl;
    const bool rowSelect = FOptions & goRowSelect;
    // At least one, so that the page keys still move when no row counts as visible.
    const int page = std::max(1, VisibleRowCount());
    // The cases change these copies freely, even out of range; the clamp and the actual moves come
    // after the switch.
    TGridCoord cur = FCurrent, top = FTopLeft;
    switch (key) {
        case VK_UP: --cur.Y; break;
        case VK_DOWN: ++cur.Y; break;
        case VK_LEFT:
            // With whole rows selected there is no column to step through, so Left and Right
            // scroll sideways instead.
            if (rowSelect) {
                --top.X;
            } else {
                --cur.X;
            }
            break;
        case VK_RIGHT:
            if (rowSelect) {
                ++top.X;
            } else {
                ++cur.X;
            }
            break;
        case VK_PRIOR:
            // Cell and view shift by the same amount, so the cell keeps its place on screen: with
            // 10 visible rows, top 1 and current 4 become 11 and 14, if there are enough rows.
            cur.Y -= page;
            top.Y -= page;
            break;
        case VK_NEXT:
            cur.Y += page;
            top.Y += page;
            break;
        case VK_HOME:
            if (ctrl || rowSelect)
                cur.Y = FFixedRows;
            else
                cur.X = FFixedCols;
            break;
        case VK_END:
            if (ctrl || rowSelect)
                cur.Y = FRowCount - 1;
            else
                cur.X = FColCount - 1;
            break;
        case VK_TAB:
            if (!(FOptions & goTabs) || (shift & ssAlt)) return;
            if (shift & ssShift) {
                // Wraps backwards. With 5 columns, 4 rows and one fixed of each, (1,1) steps to X
                // 0, becomes X 4, then Y 0 becomes Y 3, giving (4,3). The forward branch takes
                // (4,3) back to (1,1).
                if (--cur.X < FFixedCols) {
                    cur.X = FColCount - 1;
                    if (--cur.Y < FFixedRows) cur.Y = FRowCount - 1;
                }
            } else if (++cur.X >= FColCount) {
                cur.X = FFixedCols;
                if (++cur.Y >= FRowCount) cur.Y = FFixedRows;
            }
            // Shift only gave the direction here. Left set, it would change the last argument of
            // FocusCell below, as it does for a Shift+arrow.
            shift &= static_cast<TShiftState>(~ssShift);
            break;
        case VK_F2:
            if (FOptions & goEditing) SetEditorMode(true);
            key = 0;
            return;
        case VK_ESCAPE:
            if (FEditorMode && FInplaceEdit) {
                // The old text must be back before HideEditor, because closing writes whatever the
                // editor holds to the cell. With no editor open the key is left nonzero for the
                // caller.
                FInplaceEdit->Restore();
                HideEditor();
                key = 0;
            }
            return;
        default: return;
    }
    // Up on the first row below the fixed ones gives FFixedRows - 1, which is clamped back, so no
    // move follows.
    cur.X = std::clamp(cur.X, FFixedCols, FColCount - 1);
    cur.Y = std::clamp(cur.Y, FFixedRows, FRowCount - 1);
    // The view scrolls first, so that after a page key FocusCell works from the new top row.
    if (!(top == FTopLeft)) MoveTopLeft(top.X, top.Y);
    if (!(cur == FCurrent)) FocusCell(cur.X, cur.Y, !(shift & ssShift));
    key = 0;
}

void TCustomGrid::KeyPress(char16_t& key) {
    TCustomControl::KeyPress(key);
    // Enter toggles the editor, whether typed in the grid or forwarded by the editor's own
    // KeyPress.
    if (key == u'\r' && !(FOptions & goAlwaysShowEditor) && (FOptions & goEditing)) {
        if (FEditorMode)
            HideEditor();
        else
            ShowEditor();
        key = 0;
    }
}

// ---- mouse ------------------------------------------------------------------------------------

void TCustomGrid::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos,
                                  int& sizingOfs) {
    // When no line is hit the state stays gsNormal and sizingPos and sizingOfs are not written, so
    // callers may read them only for another state.
    state = gsNormal;
    index = -1;
    const int tolerance = Metrics().SizingTolerance;
    auto scan = [&](bool cols, int p) {
        const int count = cols ? FColCount : FRowCount;
        const int fixed = cols ? FFixedCols : FFixedRows;
        const int start = cols ? FTopLeft.X : FTopLeft.Y;
        const int extent = cols ? ClientWidth() : ClientHeight();
        // The first pass covers the fixed lines, the second those from FTopLeft on. Lines scrolled
        // out between the two are skipped.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = pass == 0 ? 0 : start; i < (pass == 0 ? fixed : count); ++i) {
                const int line = (cols ? ColumnLeft(i) : RowTop(i)) + (cols ? ColWidths(i) : RowHeights(i));
                // Positions only grow within a pass, and the scrolled lines follow the fixed ones,
                // so nothing further can be hit.
                if (line - tolerance > extent) return;
                // With a tolerance of 3 and a line at 100, positions 97 to 103 hit. A press at 98
                // gives an offset of 2, which the drag adds back so the line does not jump to the
                // pointer.
                if (p >= line - tolerance && p <= line + tolerance) {
                    index = i;
                    sizingPos = line;
                    sizingOfs = line - p;
                    return;
                }
            }
        }
    };
    // Columns are sized from the fixed rows and rows from the fixed columns. In the corner shared
    // by both, column sizing wins when enabled, even if no column line is near.
    if ((FOptions & goColSizing) && y >= 0 && y < FixedExtent(false)) {
        scan(true, x);
        if (index >= 0) state = gsColSizing;
    } else if ((FOptions & goRowSizing) && x >= 0 && x < FixedExtent(true)) {
        scan(false, y);
        if (index >= 0) state = gsRowSizing;
    }
}

void TCustomGrid::DrawSizingLine() {
    // Drawing is its own inverse: a second call at the same FSizingPos removes the line. Callers
    // therefore call this once before changing the position and once after.
    if (!HandleAllocated()) return;
    TCanvas& canvas = Canvas();
    // Dotted, as the framework draws it: every dash inverts what it crosses.
    canvas.Pen.SetStyle(psDot);
    canvas.Pen.SetWidth(1);
    canvas.Pen.SetColor(clWhite);
    canvas.Pen.SetMode(pmXor);
    if (FGridState == gsColSizing) {
        canvas.MoveTo(FSizingPos, 0);
        canvas.LineTo(FSizingPos, ClientHeight());
    } else {
        canvas.MoveTo(0, FSizingPos);
        canvas.LineTo(ClientWidth(), FSizingPos);
    }
    // Back to plain copying, so later drawing on the same canvas does not invert.
    canvas.Pen.SetMode(pmCopy);
    FSizingLineShown = !FSizingLineShown;
}

void TCustomGrid::DrawMove() {
    if (!HandleAllocated() || FMovePos < 0) return;
    TCanvas& canvas = Canvas();
    canvas.Pen.SetStyle(psSolid);
    canvas.Pen.SetWidth(1);
    canvas.Pen.SetColor(clWhite);
    canvas.Pen.SetMode(pmXor);
    const bool cols = FGridState == gsColMoving;
    // The marker runs along the edge the moved line will be dropped at.
    int pos;
    if (cols)
        pos = FMovePos > FMoveIndex ? ColumnLeft(FMovePos) + ColWidths(FMovePos) : ColumnLeft(FMovePos);
    else
        pos = FMovePos > FMoveIndex ? RowTop(FMovePos) + RowHeights(FMovePos) : RowTop(FMovePos);
    // Erasing reuses the position stored when the marker was drawn. A recomputed one could differ
    // after a scroll or a new FMovePos and leave the old marker behind.
    if (FMoveMarkShown) pos = FMoveMarkLine;
    for (int d = 0; d < 2; ++d) {
        if (cols) {
            canvas.MoveTo(pos + d, 0);
            canvas.LineTo(pos + d, ClientHeight());
        } else {
            canvas.MoveTo(0, pos + d);
            canvas.LineTo(ClientWidth(), pos + d);
        }
    }
    canvas.Pen.SetMode(pmCopy);
    FMoveMarkLine = pos;
    FMoveMarkShown = !FMoveMarkShown;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!IsActiveControl() && CanFocus()) {
        SetFocus();
        // If the focus could not be taken, the click is dropped altogether, including the
        // inherited MouseDown.
        if (!IsActiveControl()) return;
    }
    FLastMouse = {x, y};
    if (button == mbLeft) {
        TGridState state;
        int index, pos, ofs;
        CalcSizingState(x, y, state, index, pos, ofs);
        if (state != gsNormal) {
            // Closing the editor first commits its text, before the line under it is resized.
            if (FEditorMode) HideEditor();
            FGridState = state;
            FSizingIndex = index;
            FSizingPos = pos;
            FSizingOfs = ofs;
            DrawSizingLine();
        } else {
            const TGridCoord cell = MouseCoord(x, y);
            if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
                if (FOptions & goEditing) {
                    // A click on the current cell opens the editor; a click elsewhere moves there,
                    // and UpdateEdit shows the editor only if editor mode is already on. Both call
                    // Click() now, since the state stays gsNormal and MouseUp will not.
                    if (cell == FCurrent && !(FOptions & goAlwaysShowEditor)) {
                        ShowEditor();
                        Click();
                    } else if (MoveCurrent(cell.X, cell.Y, true, true)) {
                        UpdateEdit();
                        Click();
                    }
                } else {
                    bool moved = true;
                    if (shift & ssShift)
                        MoveAnchor(cell);
                    else
                        moved = MoveCurrent(cell.X, cell.Y, true, true);
                    // A refused cell starts no range drag (and the release clicks nothing).
                    if (moved) {
                        FGridState = gsSelecting;
                        // A pointer held still outside the cells sends no mouse moves, so the
                        // timer keeps the selection scrolling.
                        FAutoScrollTimer = SetTimer(this, AutoScrollTimer, AutoScrollInterval) != 0;
                    }
                }
            } else if ((FOptions & goRowMoving) && cell.X >= 0 && cell.X < FFixedCols &&
                       cell.Y >= FFixedRows) {
                FMoveIndex = cell.Y;
                FMovePos = cell.Y;
                // Both indices go by reference, so the hook can redirect the drag as well as
                // refuse it by returning false.
                if (BeginRowDrag(FMoveIndex, FMovePos, {x, y})) {
                    if (FEditorMode) HideEditor();
                    FGridState = gsRowMoving;
                    // Pending painting is done before the marker goes up. Painted over later, the
                    // marker would be gone and the next inverting call would draw it instead of
                    // erasing it.
                    Update();
                    DrawMove();
                }
            } else if ((FOptions & goColMoving) && cell.Y >= 0 && cell.Y < FFixedRows &&
                       cell.X >= FFixedCols) {
                FMoveIndex = cell.X;
                FMovePos = cell.X;
                if (BeginColumnDrag(FMoveIndex, FMovePos, {x, y})) {
                    if (FEditorMode) HideEditor();
                    FGridState = gsColMoving;
                    Update();
                    DrawMove();
                }
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    FLastMouse = {x, y};
    switch (FGridState) {
        case gsSelecting: {
            const TGridCoord cell = MouseCoord(x, y);
            // FAnchor is the end of the range that follows the mouse. Positions over the fixed
            // cells are ignored here and left to AutoScrollTick.
            if (cell.X >= FFixedCols && cell.Y >= FFixedRows && !(cell == FAnchor)) MoveAnchor(cell);
            break;
        }
        case gsColSizing:
        case gsRowSizing:
            // Erase, move, redraw: the first call has to see the old FSizingPos.
            DrawSizingLine();
            FSizingPos = (FGridState == gsColSizing ? x : y) + FSizingOfs;
            DrawSizingLine();
            break;
        case gsColMoving:
        case gsRowMoving: {
            const bool cols = FGridState == gsColMoving;
            const TGridCoord cell = MouseCoord(x, y);
            int pos = cols ? cell.X : cell.Y;
            const int fixed = cols ? FFixedCols : FFixedRows;
            // Over the fixed lines the marker stays at the last accepted target.
            if (pos >= fixed && pos != FMovePos) {
                // The hook works on copies, so what it changes takes effect only when it returns
                // true.
                int origin = FMoveIndex;
                const bool ok =
                    cols ? CheckColumnDrag(origin, pos, {x, y}) : CheckRowDrag(origin, pos, {x, y});
                if (ok) {
                    // Removes the marker at its stored line; the call after the fields change
                    // draws it at the new edge.
                    DrawMove();
                    FMoveIndex = origin;
                    FMovePos = pos;
                    DrawMove();
                }
            }
            break;
        }
        case gsNormal: {
            TGridState state;
            int index, pos, ofs;
            CalcSizingState(x, y, state, index, pos, ofs);
            SetCursor(state == gsColSizing ? crHSplit : state == gsRowSizing ? crVSplit : crDefault);
            break;
        }
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const TPoint pt{x, y};
    switch (FGridState) {
        case gsSelecting:
            // Takes in the release position while the state is still gsSelecting, so the range
            // ends under the pointer.
            MouseMove(shift, x, y);
            KillTimer(this, AutoScrollTimer);
            FAutoScrollTimer = false;
            // Reset before Click(), so that code run by the click finds no drag in progress.
            FGridState = gsNormal;
            UpdateEdit();
            Click();
            break;
        case gsColSizing:
        case gsRowSizing: {
            const bool cols = FGridState == gsColSizing;
            // Must precede the state reset, because DrawSizingLine picks its direction from
            // FGridState.
            if (FSizingLineShown) DrawSizingLine();
            FSizingPos = (cols ? x : y) + FSizingOfs;
            FGridState = gsNormal;
            // A column starting at 60 and released at 138 with an offset of 2 has its line at 140,
            // so its new width is 80. Sizes of 1 or less, as when dragging past the line's own
            // start, leave the old size.
            const int size = FSizingPos - (cols ? ColumnLeft(FSizingIndex) : RowTop(FSizingIndex));
            if (size > 1) {
                if (cols)
                    SetColWidths(FSizingIndex, size);
                else
                    SetRowHeights(FSizingIndex, size);
            }
            break;
        }
        case gsColMoving:
        case gsRowMoving: {
            const bool cols = FGridState == gsColMoving;
            // Erased while FGridState still tells DrawMove whether the marker is vertical or
            // horizontal.
            if (FMoveMarkShown) DrawMove();
            FGridState = gsNormal;
            int origin = FMoveIndex, dest = FMovePos;
            // The hook has the last word on origin and destination. A release on the starting line
            // is not filtered out: the move is then called with equal indices.
            if (cols ? EndColumnDrag(origin, dest, pt) : EndRowDrag(origin, dest, pt)) {
                if (cols)
                    MoveColumn(origin, dest);
                else
                    MoveRow(origin, dest);
            }
            // A negative FMovePos makes DrawMove return without drawing.
            FMoveIndex = FMovePos = -1;
            break;
        }
        case gsNormal: break;
    }
    FGridState = gsNormal;
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::AutoScrollTick() {
    // A timer message already queued can arrive after the drag has ended.
    if (FGridState != gsSelecting) return;
    int dx = 0, dy = 0;
    // The fixed rows and columns count as outside, so holding the pointer over them scrolls back
    // towards the start.
    if (FLastMouse.Y < FixedExtent(false))
        dy = -1;
    else if (FLastMouse.Y >= ClientHeight())
        dy = 1;
    if (FLastMouse.X < FixedExtent(true))
        dx = -1;
    else if (FLastMouse.X >= ClientWidth())
        dx = 1;
    if (!dx && !dy) return;
    MoveTopLeft(FTopLeft.X + dx, FTopLeft.Y + dy);
    // Worked out after the scroll, from the new FTopLeft. An axis that does not scroll keeps its
    // place in the range.
    TGridCoord cell = FAnchor;
    // With a new top row of 5 and 10 visible rows the range reaches row 14, or the last row if
    // that comes sooner.
    if (dy > 0) cell.Y = std::min(FRowCount - 1, FTopLeft.Y + std::max(1, VisibleRowCount()) - 1);
    if (dy < 0) cell.Y = FTopLeft.Y;
    if (dx > 0) cell.X = std::min(FColCount - 1, FTopLeft.X + std::max(1, VisibleColCount()) - 1);
    if (dx < 0) cell.X = FTopLeft.X;
    if (!(cell == FAnchor)) MoveAnchor(cell);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    bool handled = TCustomControl::DoMouseWheelDown(shift, mousePos);
    if (!handled) {
        // The wheel moves the current cell by one row, not just the view. On the last row nothing
        // moves, yet the wheel still counts as handled.
        if (FCurrent.Y < FRowCount - 1) SetRow(FCurrent.Y + 1);
        handled = true;
    }
    return handled;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    bool handled = TCustomControl::DoMouseWheelUp(shift, mousePos);
    if (!handled) {
        if (FCurrent.Y > FFixedRows) SetRow(FCurrent.Y - 1);
        handled = true;
    }
    return handled;
}

// The base grid accepts every drag at each of its three stages. The references allow a hook to
// change the lines involved, and false refuses the stage.
bool TCustomGrid::BeginColumnDrag(int&, int&, TPoint) {
    return true;
}
bool TCustomGrid::CheckColumnDrag(int&, int&, TPoint) {
    return true;
}
bool TCustomGrid::EndColumnDrag(int&, int&, TPoint) {
    return true;
}
bool TCustomGrid::BeginRowDrag(int&, int&, TPoint) {
    return true;
}
bool TCustomGrid::CheckRowDrag(int&, int&, TPoint) {
    return true;
}
bool TCustomGrid::EndRowDrag(int&, int&, TPoint) {
    return true;
}

}  // namespace ui
