// The grid's update lock, which holds painting back while bulk changes and multi-step scrolls run,
// and its handlers of the framework's control messages: the search footer's accelerators and the
// enabled, colour and cursor changes.
#include "grid/core/floating_footer.h"
#include "grid/core/search_footer.h"
#include "grid/core/string_grid.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"

namespace grid {

// ---- the lock ----------------------------------------------------------------------------------

void ZOzeVuzuroVize::BeginUpdate() {
    // A hidden grid paints nothing anyway; its blocks are not counted.
    if (!Visible()) return;
    ++FUpdateCount;
    if (HandleAllocated()) Perform(ui::WM_SETREDRAW, 0, 0);
}

void ZOzeVuzuroVize::StartUpdate() {
    ++FUpdateCount;
}

void ZOzeVuzuroVize::EndUpdate() {
    // The level is lowered and redrawing comes back even when the grid was hidden inside the
    // block: such a grid would otherwise stay locked and never paint again once shown.
    const bool ending = FUpdateCount > 0;
    if (ending) --FUpdateCount;
    if (FUpdateCount > 0 || FDestroying) return;
    // An end without a block only turns redrawing back on when a reset block left it off.
    if (!ending && (!HandleAllocated() || RedrawEnabled())) return;
    FSelChange = false;
    if (HandleAllocated()) {
        Perform(ui::WM_SETREDRAW, 1, 0);
        // The border is painted again with the client area.
        InvalidateFrame();
    }
    Invalidate();
    UpdateScrollBarState(false);
    if (!Visible() || !FSearchFooter->Visible()) return;
    auto* panel = dynamic_cast<ui::TWinControl*>(SearchPanelPart(spPanel));
    auto* edit = dynamic_cast<ui::TWinControl*>(SearchPanelPart(spEdit));
    // Re-laying the footer out while its edit box has the focus would disturb the typing.
    if (panel && panel->HandleAllocated() && !(edit && edit->Focused())) ApplySearchFooter();
}

void ZOzeVuzuroVize::ResetUpdate() {
    FUpdateCount = 0;
}

void ZOzeVuzuroVize::SetLockUpdate(bool value) {
    if (value)
        BeginUpdate();
    else
        EndUpdate();
}

void ZOzeVuzuroVize::ResetFixedCellHighlight() {
    FSizeFixed = false;
    FSizeFixedR = false;
    FNoMouseLeave = false;
    if (HoverFixedCells == hfNone || FHoverFixedX < 0 || FHoverFixedY < 0) return;
    const int col = FHoverFixedX, row = FHoverFixedY;
    FHoverFixedX = -1;
    FHoverFixedY = -1;
    RepaintCell(col, row);
}

// ---- control messages --------------------------------------------------------------------------

void ZOzeVuzuroVize::CMDialogChar(ui::TMessage& m) {
    m.Result = 0;
    if (!FSearchFooter->Visible()) return;
    const auto key = static_cast<char16_t>(m.WParam);
    const std::pair<TSearchPanelPart, void (ZOzeVuzuroVize::*)()> buttons[] = {
        {spForwardButton, &ZOzeVuzuroVize::SearchForwardClick},
        {spBackwardButton, &ZOzeVuzuroVize::SearchBackwardClick},
        {spHighlightButton, &ZOzeVuzuroVize::SearchHighLightClick},
    };
    for (const auto& [part, click] : buttons) {
        ui::TControl* button = SearchPanelPart(part);
        if (button && ui::IsAccel(key, button->Caption()) && button->Visible() && button->Enabled()) {
            (this->*click)();
            m.Result = 1;
            return;
        }
    }
}

void ZOzeVuzuroVize::CMEnabledChanged(ui::TMessage& m) {
    TBaseGrid::CMEnabledChanged(m);
    Invalidate();
}

void ZOzeVuzuroVize::CMColorChanged(ui::TMessage& m) {
    TBaseGrid::CMColorChanged(m);
    if (FFooterPanel && FFloatingFooter->Visible()) FFooterPanel->Invalidate();
}

void ZOzeVuzuroVize::Dispatch(ui::TMessage& m) {
    if (m.Msg == ui::CM_CURSORCHANGED) {
        CMCursorChanged(m);
        return;
    }
    TBaseGrid::Dispatch(m);
}

void ZOzeVuzuroVize::CMCursorChanged(ui::TMessage& m) {
    TBaseGrid::Dispatch(m);
    // A cursor set by anybody but the hover step ends what the hover step prepared.
    if (!Invokedchange) FMouseSelectMode = msNormal;
    Invokedchange = false;
}

}  // namespace grid
