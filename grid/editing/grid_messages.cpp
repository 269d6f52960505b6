// The grid's own handling of the timer, paint, erase and size messages: the 500 ms grid timer
// (forgetting the incremental search text, moving to the hovered cell, blinking cells), painting
// held back while updates are locked, no background erase, and column widths that follow the
// grid's width (proportional columns, the stretch column) with the scroll bars that go with them.
#include "grid/core/companion_settings.h"
#include "grid/core/floating_footer.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "grid/editing/scope_guard.h"
#include "grid/support/cell_text.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"
#include "platform/ui/scrolling.h"
#include "platform/ui/window_messages.h"

#include <algorithm>
#include <cstdint>

namespace grid {

// ---- WM_TIMER ----------------------------------------------------------------------------------

void ZOzeVuzuroVize::WMTimer(ui::TMessage& m) {
    if (FGridTimerID != 0 && static_cast<std::uintptr_t>(m.WParam) == FGridTimerID) {
        ++FTimerTicks;
        // The typed search text is forgotten at the fourth tick after its last character.
        if (FNavigation->AutoGotoIncremental) {
            if (SearchTics == 3) {
                SearchInc.clear();
                SearchTics = 0;
            } else {
                ++SearchTics;
            }
        }
        if (Hovering && !IsDesigning()) {
            // The pointer rests over this grid's own client area (not over a child window).
            if (ui::HoveredControl() == this) {
                const ui::TPoint p = ScreenToClient(ui::GetCursorPos());
                int col = -1, row = -1;
                if (ClientRect().Contains(p)) MouseToCell(p.X, p.Y, col, row);
                if (col >= FixedCols() && row >= FixedRows() && col < ColCount() && row < RowCount()) {
                    if (!Focused() && CanFocus()) SetFocus();
                    if (row != Row()) SetRow(row);
                    if (col != Col()) SetCol(col);
                }
            }
        }
        if (EnableBlink) {
            FGridBlink = !FGridBlink;
            // Only the shown cells with a blink tag change.
            const int fixedCols = FixedCols(), fixedRows = FixedRows();
            const int lastRow = std::min(RowCount() - 1, TopRow() + VisibleRowCount() - 1);
            const int lastCol = std::min(ColCount() - 1, LeftCol() + VisibleColCount() - 1);
            auto blinkCell = [this](int col, int row) {
                if (PosInUpperCase(QStringLiteral("<BLI"), Cells(DisplToRealCol(col), row)) > 0)
                    RepaintCell(col, row);
            };
            for (int row = TopRow(); row <= lastRow; ++row) {
                for (int col = LeftCol(); col <= lastCol; ++col) blinkCell(col, row);
                for (int col = 0; col < fixedCols; ++col) blinkCell(col, row);
            }
            for (int row = 0; row < fixedRows; ++row)
                for (int col = LeftCol(); col <= lastCol; ++col) blinkCell(col, row);
        }
        return;
    }
    // The framework's scroll timer of a range selection; it must not scroll to a partial row.
    const int topRow = TopRow(), row = Row();
    TBaseGrid::WMTimer(m);
    if (FMouseActions->NoScrollOnPartialRow) {
        if (TopRow() != topRow) SetTopRow(topRow);
        if (Row() != row) SetRow(row);
    }
}

// ---- WM_PAINT, WM_ERASEBKGND -------------------------------------------------------------------

void ZOzeVuzuroVize::WMPaint(ui::TMessage& m) {
    // Locked: the invalid area stays invalid and is painted once the lock ends.
    if (FUpdateCount >= 1) {
        m.Result = 0;
        return;
    }
    TBaseGrid::WMPaint(m);
    if (++FPaintCount == 1 && !TabStop()) UpdateVertScrollProportion();
}

void ZOzeVuzuroVize::WMEraseBkgnd(ui::TMessage& m) {
    // The cells and the area beyond them cover the whole client area.
    m.Result = 0;
}

// ---- WM_SIZE -----------------------------------------------------------------------------------

void ZOzeVuzuroVize::WMSize(ui::TMessage& m) {
    if (FInWMSize) {
        m.Result = 1;
        return;
    }
    if (ui::TControl* panel = SearchPanelPart(spPanel); panel && panel->Visible()) {
        // A change of height makes the panel lay itself out again at the bottom.
        panel->SetHeight(33);
        panel->SetHeight(32);
        panel->SetAlign(ui::alBottom);
    }
    if (!FColumnSize) {
        TBaseGrid::WMSize(m);
        return;
    }
    const int width = ui::LoWord(static_cast<std::uintptr_t>(m.LParam));

    if (FOldSize > 0 && FColumnSize->SynchWithGrid) {
        HideInplaceEdit();
        // The reference widths belong to the grid's outer width, so the factor compares outer
        // widths (the client width with the border, as the width is stored); integer arithmetic
        // keeps the result exact: 100 at 400 becomes 150 at 600.
        const std::int64_t outer = Width();
        const bool normalOnly = FColumnSize->SynchNormalCellsOnly;
        const int from = normalOnly ? FixedCols() : 0;
        const int to = normalOnly ? ColCount() - FFixedRightCols - 1 : ColCount() - 1;
        for (int col = from; col <= to && col < FOrigColSizes->Count(); ++col) {
            const int reference = FOrigColSizes->Items(col);
            if (reference >= 0) SetColWidths(col, static_cast<int>(reference * outer / FOldSize));
        }
    }

    ui::TWindowScrollBars& bars = WindowScrollBars();
    const ui::TScrollStyle sb = ScrollBars();
    const bool horzBar = sb == ui::ssHorizontal || sb == ui::ssBoth;
    const bool vertBar = sb == ui::ssVertical || sb == ui::ssBoth;
    auto updateProportions = [this] {
        if (ScrollProportional() && FScrollType != ssMetro) {
            UpdateVertScrollProportion();
            UpdateHorzScrollProportion();
        }
    };

    if (!FColumnSize->Stretch() || ScrollBarAlways() == saHorz || ScrollBarAlways() == saBoth) {
        TBaseGrid::WMSize(m);
        updateProportions();
        if (FDisableSize) return;
        TValueScope<bool> disable(FDisableSize, true);
        UpdateFlatVertScroll();
        UpdateFlatHorzScroll();
        ShowFlatScrollBar(ui::SB_HORZ, VisibleColCount() + FixedCols() < ColCount());
        ShowFlatScrollBar(ui::SB_VERT, VisibleRowCount() + FixedRows() < RowCount());
        if (!horzBar) bars.ShowScrollBar(ui::SB_HORZ, false);
        if (!vertBar) bars.ShowScrollBar(ui::SB_VERT, false);
        return;
    }

    // Stretching: the stretch column fills what the other columns leave, never less than nothing.
    const int stretchCol = FColumnSize->StretchColumn == -1 ? ColCount() - 1 : FColumnSize->StretchColumn;
    int others = 0;
    for (int col = 0; col < ColCount(); ++col)
        if (col != stretchCol) others += ColWidths(col);
    bool stretched = false;
    {
        TValueScope<bool> inSize(FInWMSize, true);
        if (others < width) {
            ApplyColumnStretch(FColumnSize->StretchColumn, width);
            stretched = true;
        }
    }
    const int stretchWidth = stretchCol >= 0 && stretchCol < ColCount() ? ColWidths(stretchCol) : 0;
    if (ScrollBarAlways() == saNone) {
        if (horzBar) bars.ShowScrollBar(ui::SB_HORZ, width < others + stretchWidth);
        if (vertBar) bars.ShowScrollBar(ui::SB_VERT, VisibleRowCount() < RowCount() - FixedRows());
    } else if (ScrollBarAlways() == saVert && vertBar) {
        bars.ShowScrollBar(ui::SB_VERT, true);
    }
    updateProportions();
    if (stretched && ScrollBarAlways() == saNone && OnGridResize) OnGridResize(this);
    // The framework's handling lays out the docked panels and fires the resize step; the bars
    // decided above stay, as the framework decides a bar again only when its range changes.
    TBaseGrid::WMSize(m);
    m.Result = 1;
}

// ---- flat bars (no such bars here: ssFlat and ssEncarta show standard bars) --------------------

void ZOzeVuzuroVize::UpdateFlatVertScroll() {}
void ZOzeVuzuroVize::UpdateFlatHorzScroll() {}
void ZOzeVuzuroVize::ShowFlatScrollBar(int, bool) {}

}  // namespace grid
