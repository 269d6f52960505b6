// The small cell-finding rules the keys share, and the editor navigation the keys hand Tab and
// Enter to. The navigation itself (Tab, the advance after Enter, the row appended by Down) stays
// on its neutral default here until the editor navigation replaces this file's last three routines.
#include "grid/core/string_grid.h"
#include "platform/ui/keys.h"

namespace grid {

int ZOzeVuzuroVize::FirstDataCol() {
    return FixedCols() == 0 && HasNodes() ? 1 : FixedCols();
}

bool ZOzeVuzuroVize::IsSelectableCell(int col, int row) {
    bool canSelect = (Options() & ui::goEditing) ? IsEditable(DisplToRealCol(col), row) : !IsFixed(col, row);
    if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

int ZOzeVuzuroVize::FirstSelectableCol(int row) {
    for (int c = 0; c < ColCount(); ++c)
        if (IsSelectableCell(c, row)) return c;
    return -1;
}

void ZOzeVuzuroVize::NotifySelectionMoved() {
    const ui::TGridRect sel = Selection();
    if (sel == FMoveSelection) return;
    SelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
    FMoveSelection = sel;
}

void ZOzeVuzuroVize::AutoAddRow() {}

// Until then Tab takes the framework's own step to the next or previous cell.
bool ZOzeVuzuroVize::NavigateFromEditor(bool backward) {
    std::uint16_t key = ui::VK_TAB;
    TBaseGrid::KeyDown(key, backward ? ui::TShiftState{ui::ssShift} : ui::TShiftState{0});
    return true;
}

void ZOzeVuzuroVize::AdvanceAfterEdit(int col, int row, bool showEditor, bool repeat, bool forward,
                                      bool autoEdit, bool force) {
    (void)col, (void)row, (void)showEditor, (void)repeat, (void)forward, (void)autoEdit, (void)force;
}

}  // namespace grid
