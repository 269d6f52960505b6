// The grid's own character and key-release handling: Esc and Enter without an open editor, jumping
// to a row by typing the start of its sort-column text, the editor re-opened after cursor keys,
// cells selected one by one with Shift and Space, and the editor start of range-select-and-edit.
#include <algorithm>

#include "grid/core/string_grid.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace grid {

namespace {

// A selection extended to the left or upwards has its corners reversed, and a loop from Left to
// Right would then visit nothing. Columns 5 to 2 become 2 to 5; corners already in order pass
// through unchanged.
ui::TGridRect Normalised(ui::TGridRect r) {
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    return r;
}

bool IsArrow(std::uint16_t key) {
    return key == ui::VK_LEFT || key == ui::VK_RIGHT || key == ui::VK_UP || key == ui::VK_DOWN;
}

}  // namespace

// The branches that return early raise OnKeyPress here, since they never reach
// TBaseGrid::KeyPress; a key that falls through ends in that call instead. A new early return has
// to raise the event too.
void ZOzeVuzuroVize::KeyPress(char16_t& key) {
    const bool editing = Options() & ui::goEditing;
    const TNavigation& nav = Navigation();
    if (key == 27) {
        if (editing && FEditing) RestoreEditCell();
        if (OnKeyPress) OnKeyPress(this, key);
        return;
    }
    if (key == 13) {
        const int realCol = DisplToRealCol(Col());
        if (!EditorMode() && !EditMode && !nav.AdvanceOnEnter && !IsEditable(realCol, Row())) {
            if (OnKeyPress) OnKeyPress(this, key);
            return;
        }
        // Only fixed rows are left, so there is no cell to advance to. With one row and
        // FFixedRowsMin 1, AdvanceInsert makes the count 2, and ClearRows, which reads the new
        // count, empties row 1.
        if (RowCount() == FFixedRowsMin && nav.AdvanceOnEnter) {
            if (OnKeyPress) OnKeyPress(this, key);
            if (nav.AdvanceInsert()) {
                SetRowCount(RowCount() + 1);
                ClearRows(RowCount() - 1, 1);
            }
            return;
        }
        if (!Focused() || IsControlCell(realCol, Row())) {
            // Without the focus an editor had it: the advance re-opens one on the next cell.
            const bool editorOpen = !Focused();
            // Focused() had to be read before this call, which can change its answer.
            if (!Focused() && CanFocus()) SetFocus();
            AdvanceAfterEdit(Col(), Row(), editorOpen, false, true, false, false);
            if (nav.AdvanceOnEnter && !nav.AdvanceAutoEdit) {
                if (OnKeyPress) OnKeyPress(this, key);
                return;
            }
            if (IsControlCell(realCol, Row())) {
                if (OnKeyPress) OnKeyPress(this, key);
                if (nav.AdvanceOnEnter) ShowInplaceEdit();
                return;
            }
        }
    }
    // Typed search works only while editing is off. Incrementally, "a" then "b" looks for "AB";
    // otherwise each key replaces the text and "b" alone is looked up.
    if (!editing && nav.AutoGotoWhenSorted) {
        if (nav.AutoGotoIncremental) {
            if (key == 8)
                SearchInc.chop(1);
            else
                SearchInc += key;
            SearchTics = 0;
        } else {
            SearchInc = QString(key);
        }
        // An empty text would match every row: after Backspace removed the last character the
        // cursor stays.
        const int row = SearchInc.isEmpty() ? -1 : Search(SearchInc.toUpper());
        // A miss drops the collected text, so the next key starts a new search instead of
        // extending one that can no longer match.
        if (row >= 0)
            SetRow(row);
        else
            SearchInc.clear();
    }
    TBaseGrid::KeyPress(key);
}

void ZOzeVuzuroVize::KeyUp(std::uint16_t& key, ui::TShiftState shift) {
    // The base step receives key by reference and could change it, so the later tests use this
    // copy.
    const std::uint16_t k = key;
    if (k == ui::VK_PRIOR || k == ui::VK_NEXT || k == ui::VK_END || IsArrow(k) || k == ui::VK_INSERT ||
        k == ui::VK_DELETE)
        SearchInc.clear();
    // The block as it was when the key went down, so that a block that shrinks loses its cells.
    const ui::TGridRect before = Normalised(FKeyStartSelection);
    TBaseGrid::KeyUp(key, shift);
    const bool editing = Options() & ui::goEditing;
    const bool tab = k == ui::VK_TAB && (Options() & ui::goTabs);
    if (Navigation().AlwaysEdit && (IsArrow(k) || tab) && !IsControlCell(DisplToRealCol(Col()), Row()))
        ShowInplaceEdit();
    if (k == ui::VK_TAB || IsArrow(k)) {
        const ui::TGridRect sel = Selection();
        if (!(sel == FMoveSelection)) SelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
    }
    if (!MouseActions().DisjunctCellSelect() || editing) return;
    // Handing back the iterator lets callers erase the entry they found. The list must stay free
    // of duplicates, because an erase removes one entry only and a second would keep the cell
    // selected.
    auto listed = [this](int col, int row) {
        return std::find(FSelectedCells.begin(), FSelectedCells.end(), CellSelectionKey(col, row));
    };
    auto add = [&](int col, int row) {
        if (listed(col, row) == FSelectedCells.end()) FSelectedCells.push_back(CellSelectionKey(col, row));
    };
    auto repaintListed = [this] {
        for (std::int64_t cell : FSelectedCells)
            RepaintCell(CellSelectionKeyCol(cell), CellSelectionKeyRow(cell));
    };
    // The old block goes out and the new one comes in. If columns 1 to 4 shrink to 1 to 3 with the
    // cursor in 3, all four are removed and 1 and 2 added; the current cell is left to Space.
    if (shift & ui::ssShift) {
        for (int c = before.Left; c <= before.Right; ++c)
            for (int r = before.Top; r <= before.Bottom; ++r)
                if (auto it = listed(c, r); it != FSelectedCells.end()) FSelectedCells.erase(it);
        const ui::TGridRect sel = Normalised(Selection());
        for (int c = sel.Left; c <= sel.Right; ++c)
            for (int r = sel.Top; r <= sel.Bottom; ++r)
                if (c != Col() || r != Row()) add(c, r);
        repaintListed();
    }
    if (k == ui::VK_SPACE) {
        // BaseCell works with real columns, while the list is keyed by displayed ones, hence the
        // conversion there and back.
        const ui::TPoint base = BaseCell(DisplToRealCol(Col()), Row());
        const int bc = DisplColIndex(base.X), br = base.Y;
        bool canSelect = !IsFixed(bc, br);
        if (canSelect && OnSelectCell) OnSelectCell(this, bc, br, canSelect);
        if (canSelect) {
            if (shift & ui::ssCtrl) {
                if (auto it = listed(bc, br); it != FSelectedCells.end())
                    FSelectedCells.erase(it);
                else
                    FSelectedCells.push_back(CellSelectionKey(bc, br));
            } else {
                repaintListed();
                FSelectedCells.clear();
                FSelectedCells.push_back(CellSelectionKey(bc, br));
            }
            // The rest of a selected block joins the list. The base cell is skipped, or Ctrl+Space
            // could never take it out.
            const ui::TGridRect sel = Normalised(Selection());
            if (sel.Left != sel.Right || sel.Top != sel.Bottom) {
                for (int c = sel.Left; c <= sel.Right; ++c)
                    for (int r = sel.Top; r <= sel.Bottom; ++r)
                        if (c != bc || r != br) add(c, r);
                repaintListed();
            }
        }
        RepaintCell(Col(), Row());
    }
}

void ZOzeVuzuroVize::WMKeyUp(ui::TMessage& m) {
    // Releasing Enter or F2 on an editable cell switches goEditing on, and it stays on after the
    // editor opens. MouseDown takes it off again at a Shift press on another cell.
    const auto key = static_cast<std::uint16_t>(m.WParam);
    TBaseGrid::WMKeyUp(m);
    if (MouseActions().RangeSelectAndEdit && !(Options() & ui::goEditing) &&
        (key == ui::VK_RETURN || key == ui::VK_F2) && IsEditable(DisplToRealCol(Col()), Row())) {
        SetOptions(Options() | ui::goEditing);
        ShowInplaceEdit();
    }
}

}  // namespace grid
