// Check boxes and radio buttons in cells: where each kind keeps its state, reading, setting and
// toggling it (with the can-edit veto, the change event, the grouped rows of a node and the undo
// store), radio buttons that uncheck their neighbours, radio groups, and the box's hit test.
#include <algorithm>

#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"

namespace grid {

namespace {

// The fallthrough covers vtaTop and any other value, so a box with no other vertical setting sits
// at the top of its cell.
TCellVAlign BoxVAlign(TVAlignment va) {
    return va == vtaCenter ? vaCenter : va == vtaBottom ? vaBottom : vaTop;
}

// These are the kinds ToggleCheckCell can flip. A radio button is left out because checking one
// also has to uncheck its neighbours, which SelectRadioButton does; a new check box kind must be
// added here or toggling and hit testing ignore it.
bool IsBoxKind(TCellType t) {
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox ||
           t == ctTriStateCheckBox;
}

}  // namespace

// A row below RowCount is displayed; one beyond it is a real row (shown, or in the hidden-row store).
TCellGraphic* ZOzeVuzuroVize::CreateCellGraphicAt(int col, int row) {
    // The bounds count hidden columns and rows too. With 10 displayed and 3 hidden rows, rows 0 to
    // 12 pass and 13 throws.
    if (col < 0 || row < 0 || col >= ColCount() + NumHiddenColumns() || row >= RowCount() + NumHiddenRows())
        throw rtl::Exception("Invalid cell");
    // The same argument has two meanings: with RowCount 10, row 4 is the displayed row 4, while
    // row 11 is a real index, looked for among the hidden rows first and otherwise converted to
    // its displayed row.
    if (row < RowCount()) return CreateCellGraphic(col, row);
    if (TGridItem* item = GetHiddenRowStrings(row)) return CreateHiddenCellGraphic(*item, col, row);
    return CreateCellGraphic(col, RealToDisplRow(row));
}

// The graphic that holds a box's state, by real row.
TCellGraphic* ZOzeVuzuroVize::StateGraphic(int col, int realRow) {
    // With whole-row selection by check box, column 0 is looked up by displayed row, so the real
    // row is converted first.
    if (col == 0 && MouseActions().HotmailRowSelect()) return GetCellGraphic(0, RealToDisplRow(realRow));
    // With no hidden rows real and displayed indexes are the same, and the plain lookup is enough.
    if (NumHiddenRows() == 0) return GetCellGraphic(col, realRow);
    // With hidden rows the cell is found by its real index, so a box in a row that is not
    // displayed can be read and set too. A graphic object of another class gives null, which the
    // callers take as no box.
    if (TCellProperties* props = GetGridObjectEx(col, realRow))
        return dynamic_cast<TCellGraphic*>(props->GraphicObject());
    return GetCellGraphic(col, realRow);
}

// Returns true when the change is refused. Calls made by code pass userAction false and skip the
// CanEditCell question, as do controls set to be active at all times; a handler that leaves allow
// alone permits the change.
bool ZOzeVuzuroVize::CheckVeto(int col, int row, bool userAction, bool alwaysActive) {
    if (!userAction || alwaysActive) return false;
    bool allow = true;
    CanEditCell(col, row, allow);
    return !allow;
}

// ---- check boxes -------------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddCheckBox(int col, int row, bool state, bool data) {
    TCellGraphic* g = CreateCellGraphicAt(col, row);
    g->SetCheckBox(state, data, true, haBeforeText, BoxVAlign(VAlignment()));
    if (!data) return;
    // Follows the split made in CreateCellGraphicAt: a row below RowCount is written by displayed
    // index, one beyond it by real index. Mixing the two would put the text in another row than
    // the box.
    const bool displayed = row < RowCount();
    const QString text = displayed ? GetCellEx(col, row) : GetCellsEx(col, row);
    // A data box keeps its state in the cell's text, so a text that already is one of the two
    // check texts wins over the state argument. Any other text is replaced: "abc" with state true
    // becomes CheckTrue.
    if (text == CheckTrue || text == CheckFalse) return;
    const QString value = state ? CheckTrue : CheckFalse;
    if (displayed)
        SetCellEx(col, row, value);
    else
        SetCellsEx(col, row, value);
}

// With CheckAllCheck the fixed rows get a box as well. Fixed footers and summary rows get none,
// and a node row goes through the TCheckBoxState overload, so dataCheckBox has no effect on it.
void ZOzeVuzuroVize::AddCheckBoxColumn(int col, bool defaultState, bool dataCheckBox) {
    for (int r = MouseActions().CheckAllCheck ? 0 : FixedRows(); r < RowCount() - FixedFooters(); ++r) {
        if (IsSummary(r)) continue;
        if (IsNode(r))
            AddCheckBox(col, r, BoolToCheckBoxState(defaultState));
        else
            AddCheckBox(col, r, defaultState, dataCheckBox);
    }
}

// Virtual and row check boxes are not removed here; the call leaves such a cell as it is.
void ZOzeVuzuroVize::RemoveCheckBox(int col, int row) {
    const TCellType t = GetCellType(col, row);
    if (t != ctCheckBox && t != ctDataCheckBox && t != ctTriStateCheckBox) return;
    // An attached balloon list goes with the graphic.
    FreeCellGraphic(col, row);
}

// Unlike AddCheckBoxColumn this runs through the footers too, so a box placed there one by one
// goes as well.
void ZOzeVuzuroVize::RemoveCheckBoxColumn(int col) {
    for (int r = MouseActions().CheckAllCheck ? 0 : FixedRows(); r < RowCount(); ++r)
        if (HasCheckBox(col, r)) RemoveCheckBox(col, r);
}

// Judges the column by its first two rows below the fixed ones. With 1 fixed row it needs a
// RowCount of at least 3; a grid with a single normal row gives false even if that row has a data
// box.
bool ZOzeVuzuroVize::HasDataCheckBoxColumn(int col) {
    return FixedRows() + 1 < RowCount() && HasDataCheckBox(col, FixedRows()) &&
           HasDataCheckBox(col, FixedRows() + 1);
}

// The row is a real index. The result tells whether the cell has a box; state is left untouched
// when it has none, so callers set it beforehand.
bool ZOzeVuzuroVize::GetCheckBoxState(int col, int row, bool& state) {
    const TCellGraphic* g = StateGraphic(col, row);
    if (!g) return false;
    switch (g->CellType()) {
        case ctCheckBox: state = g->CellBoolean(); return true;
        case ctDataCheckBox:
        case ctVirtCheckBox: {
            // The text is read with the index StateGraphic used for the box: real when rows are
            // hidden, and plain otherwise, where the two are equal.
            const QString text = NumHiddenRows() > 0 ? GetCellsEx(col, row) : GetCellEx(col, row);
            // Any text other than the cell's check-true text reads as unchecked, an unrelated one
            // included.
            state = text == GetCheckTrue(col, row);
            return true;
        }
        // Grayed reads as unchecked here, so code that must tell the two apart has to ask the
        // graphic.
        case ctTriStateCheckBox: state = g->CellCheckBoxState() == ui::cbChecked; return true;
        case ctRowCheckBox:
            if (col != 0) return false;
            state = GetRowSelect(row);
            return true;
        default: return false;
    }
}

// False stands for an unchecked box as well as for no box at all; GetCheckBoxState tells them
// apart.
bool ZOzeVuzuroVize::IsChecked(int col, int row) {
    bool state = false;
    return GetCheckBoxState(col, row, state) && state;
}

// Sets a box by real row without asking CanEditCell and without calling CheckBoxChange.
// ToggleCheckCell relies on this to carry a state through a group without an event for each row.
bool ZOzeVuzuroVize::SetCheckBoxState(int col, int row, bool state) {
    TCellGraphic* g = StateGraphic(col, row);
    if (!g) return false;
    switch (g->CellType()) {
        case ctCheckBox: g->SetCellBoolean(state); break;
        case ctTriStateCheckBox: g->SetCellCheckBoxState(BoolToCheckBoxState(state)); break;
        case ctDataCheckBox:
        case ctVirtCheckBox: {
            // For these kinds the text is the state, so the check text is written and the method
            // returns before the repaint below, which serves the kinds that keep their state in
            // the graphic.
            const QString value = state ? GetCheckTrue(col, row) : GetCheckFalse(col, row);
            if (NumHiddenRows() > 0)
                SetCellsEx(col, row, value);
            else
                SetCellEx(col, row, value);
            return true;
        }
        case ctRowCheckBox:
            if (col != 0) return false;
            SetRowSelect(row, state);
            return true;
        default: return false;
    }
    // The row came in as a real index and painting needs the displayed one; a result at or past
    // RowCount has no cell on screen to repaint.
    const int d = RealToDisplRow(row);
    if (d < RowCount()) RepaintCell(DisplColIndex(col), d);
    return true;
}

// Accepts tri-state boxes and refuses the other kinds. As ToggleCheckCell updates a node's box
// through this overload, a node with a plain box does not follow its rows.
bool ZOzeVuzuroVize::SetCheckBoxState(int col, int row, TCheckBoxState state) {
    TCellGraphic* g = StateGraphic(col, row);
    if (!g || g->CellType() != ctTriStateCheckBox) return false;
    g->SetCellCheckBoxState(state);
    const int d = RealToDisplRow(row);
    if (d < RowCount()) RepaintCell(DisplColIndex(col), d);
    return true;
}

// Works on a displayed row, unlike the state getters and setters above. The order is: group data,
// veto, cut of a merged block, old value, flip, event, group follow-up, undo entry.
bool ZOzeVuzuroVize::ToggleCheckCell(int col, int row, bool userAction) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return false;
    bool nodeRow = false, contracted = false;
    int parent = -1, span = 0;
    // Without AutoCheckGroup, or in a fixed row, nodeRow stays false and parent stays -1, which
    // skips the group part after the flip.
    if (FGrouping->AutoCheckGroup && row >= FixedRows()) {
        if (IsNode(row)) {
            nodeRow = true;
            span = GetNodeSpan(row);
            contracted = GetNodeState(row);
        } else {
            parent = GetParentRow(row);
            span = GetNodeSpan(parent);
        }
    }
    if (!IsBoxKind(g->CellType())) return false;
    if (CheckVeto(col, row, userAction, ControlLook().CheckAlwaysActive)) return false;

    // A box toggled where a merged block's base row hides is the user's change as a typed text is:
    // the block is cut there in the toggle's undo step, or the new state would go under the block
    // once the base row shows again.
    const TOpenStep step = CutForTypedText(col, row);
    // Read after the cut and before the flip, so the undo entry holds the state the box had just
    // before the toggle.
    const QString oldValue = GetUndoValue(col, row);
    bool state = false;
    switch (g->CellType()) {
        case ctCheckBox:
            g->SetCellBoolean(!g->CellBoolean());
            state = g->CellBoolean();
            break;
        case ctTriStateCheckBox: {
            const TCheckBoxState s = g->CellCheckBoxState();
            // A node's box skips grayed when toggled, because its rows are then given one definite
            // state: checked becomes unchecked, and unchecked or grayed becomes checked.
            if (nodeRow) {
                g->SetCellCheckBoxState(s == ui::cbChecked ? ui::cbUnchecked : ui::cbChecked);
                state = g->CellCheckBoxState() == ui::cbChecked;
            } else {
                // Outside a node row a tri-state box goes round unchecked, grayed, checked and
                // back to unchecked.
                g->SetCellCheckBoxState(s == ui::cbUnchecked ? ui::cbGrayed
                                        : s == ui::cbChecked ? ui::cbUnchecked
                                                             : ui::cbChecked);
            }
            break;
        }
        default:
            // The remaining kinds are flipped through the text. A text that is neither check text
            // counts as unchecked, so the first toggle writes the check-true text.
            if (GetCellEx(col, row) == GetCheckTrue(col, row)) {
                SetCellEx(col, row, GetCheckFalse(col, row));
            } else {
                SetCellEx(col, row, GetCheckTrue(col, row));
                state = true;
            }
            break;
    }
    RepaintCell(DisplColIndex(col), row);
    // The handler runs before the group follows, so it still finds the node's other rows, or the
    // parent node, in their earlier state.
    CheckBoxChange(col, row, state);

    if (nodeRow) {
        // The span counts the node row itself, hence the start at 1. The rows of a contracted node
        // are not displayed and are reached by real index: a node at real row 6 with span 3 sets
        // real rows 7 and 8. Those of an expanded node are found through their displayed rows.
        const int realNode = DisplToRealRow(row);
        for (int d = 1; d < span; ++d)
            SetCheckBoxState(col, contracted ? realNode + d : DisplToRealRow(row + d), state);
    } else if (parent >= 0 && span > 1) {
        // The parent takes the state its rows share, or grayed when they differ: checked, checked,
        // unchecked gives grayed. The first row sets the measure; a row without a box, or with a
        // grayed one, counts as unchecked.
        bool first = false;
        GetCheckBoxState(col, DisplToRealRow(parent + 1), first);
        bool same = true;
        for (int r = parent + 1; r < parent + span && r < RowCount(); ++r) {
            bool s = false;
            GetCheckBoxState(col, DisplToRealRow(r), s);
            same = same && s == first;
        }
        SetCheckBoxState(col, DisplToRealRow(parent),
                         same ? BoolToCheckBoxState(first) : TCheckBoxState(ui::cbGrayed));
    }
    // The new value is read last, so a change the event handler made to the box is part of the
    // undo entry.
    if (UndoRedo()) UndoRedo()->RegisterStateChange(col, row, oldValue, GetUndoValue(col, row));
    return true;
}

// Takes a displayed row and asks no veto. For the kinds that call CheckBoxChange the event comes
// just when the state differs, so setting a box to what it already holds stays silent.
bool ZOzeVuzuroVize::ChangeCheckBoxState(int col, int row, bool state) {
    const int realRow = DisplToRealRow(row);
    TCellGraphic* g = StateGraphic(col, realRow);
    if (!g) return false;
    switch (g->CellType()) {
        case ctCheckBox:
            if (g->CellBoolean() != state) {
                g->SetCellBoolean(state);
                CheckBoxChange(col, row, state);
                RepaintCell(DisplColIndex(col), row);
            }
            return true;
        case ctTriStateCheckBox:
            g->SetCellCheckBoxState(BoolToCheckBoxState(state));
            RepaintCell(DisplColIndex(col), row);
            return false;
        case ctDataCheckBox:
        case ctVirtCheckBox: {
            // The old state must be read before the text is overwritten. The write itself is
            // unconditional: a cell holding "abc" set to false gets the check-false text, but no
            // event, since "abc" already read as unchecked.
            const bool was = GetCellEx(col, row) == GetCheckTrue(col, row);
            SetCellEx(col, row, state ? GetCheckTrue(col, row) : GetCheckFalse(col, row));
            if (was != state) CheckBoxChange(col, row, state);
            return true;
        }
        case ctRowCheckBox:
            if (col != 0) return false;
            if (GetRowSelect(realRow) != state) {
                SetRowSelect(realRow, state);
                CheckBoxChange(col, row, state);
            }
            return true;
        default: return false;
    }
}

// Runs over the displayed rows below the fixed ones, so a row in the hidden-row store keeps its
// state, and a handler may be called once per changed row.
void ZOzeVuzuroVize::CheckAll(int col) {
    for (int r = FixedRows(); r < RowCount(); ++r) ChangeCheckBoxState(col, r, true);
    if (NumHiddenColumns() > 0) RepaintCol(DisplColIndex(col));
}

void ZOzeVuzuroVize::UnCheckAll(int col) {
    for (int r = FixedRows(); r < RowCount(); ++r) ChangeCheckBoxState(col, r, false);
}

// ToggleCheckCell and ChangeCheckBoxState report here and SetCheckBoxState does not, so a handler
// can call the latter on a plain or tri-state box without being entered again from it.
void ZOzeVuzuroVize::CheckBoxChange(int col, int row, bool state) {
    if (OnCheckBoxChange) OnCheckBoxChange(this, col, row, state);
}

void ZOzeVuzuroVize::ColorSelect(int col, int row, ui::TColor colour, const QString& text) {
    if (OnColorSelect) OnColorSelect(this, col, row, colour, text);
}

void ZOzeVuzuroVize::ImageSelect(int col, int row, int index) {
    if (OnImageSelect) OnImageSelect(this, col, row, index);
}

bool ZOzeVuzuroVize::IsInCheckBox(int col, int row, int x, int y) {
    const TCellGraphic* g = GetCellGraphic(col, row);
    if (!g || (!IsBoxKind(g->CellType()) && g->CellType() != ctRadioButton)) return false;
    // Without PreciseCheckBoxCheck a click anywhere in the cell counts as a click on the box.
    if (!MouseActions().PreciseCheckBoxCheck) return true;
    const int side = ControlLook().CheckSize();
    const ui::TRect r = CellRect(DisplColIndex(col), row);
    // The box keeps 2 pixels from the cell's edge. For a cell from 20 to 40 and a box of side 13,
    // top is 22 at the top, 25 at the bottom and 23 when centred. This has to match where the cell
    // is painted, or clicks miss the box.
    int top = r.Top + 2;
    if (g->CellVAlign() == vaBottom) top = r.Bottom - side - 2;
    if (g->CellVAlign() == vaCenter) top = r.Top + (r.Bottom - r.Top - side) / 2;
    int left = r.Left + 2;
    switch (static_cast<ui::TAlignment>(CalcCellAlignment(col, row) & 0xFF)) {
        case ui::taRightJustify:
            // At the right the text stands between box and edge: with the right edge at 100, side
            // 13 and a text 30 wide, left is 100 - 13 - 2 - 30 = 55. An empty cell leaves it at
            // 85.
            left = r.Right - side - 2;
            if (!GetCellEx(col, row).isEmpty()) left -= GetCellTextSize(col, row, false, false).cx;
            break;
        case ui::taCenter: left = r.Left + (r.Right - r.Left - side) / 2; break;
        default: break;
    }
    // The far edges are outside: with left 55 and side 13, x from 55 to 67 hits.
    return x >= left && x < left + side && y >= top && y < top + side;
}

// A plain box's value for the undo store is its state, as the check texts; a tri-state box's
// grayed state is the empty text.
QString ZOzeVuzuroVize::GetUndoValue(int col, int row) {
    const TCellGraphic* g = GetCellGraphic(col, row);
    if (g && g->CellType() == ctCheckBox)
        return g->CellBoolean() ? GetCheckTrue(col, row) : GetCheckFalse(col, row);
    if (g && g->CellType() == ctTriStateCheckBox) {
        if (g->CellCheckBoxState() == ui::cbChecked) return GetCheckTrue(col, row);
        if (g->CellCheckBoxState() == ui::cbUnchecked) return GetCheckFalse(col, row);
        return QString();
    }
    return GetCellEx(col, row);
}

// The reverse of GetUndoValue, and it compares with the check texts in force now: if they changed
// since the value was stored, a checked box comes back as unchecked or grayed.
void ZOzeVuzuroVize::SetUndoValue(int col, int row, const QString& value) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (g && g->CellType() == ctCheckBox) {
        g->SetCellBoolean(value == GetCheckTrue(col, row));
    } else if (g && g->CellType() == ctTriStateCheckBox) {
        // A value matching neither check text gives grayed. This is how the empty text stored for
        // a grayed box finds its way back, provided neither check text is empty itself.
        g->SetCellCheckBoxState(value == GetCheckTrue(col, row)    ? ui::cbChecked
                                : value == GetCheckFalse(col, row) ? ui::cbUnchecked
                                                                   : ui::cbGrayed);
    } else {
        SetCellEx(col, row, value);
        return;
    }
    RepaintCell(DisplColIndex(col), row);
}

// ---- radio buttons -----------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddRadioButton(int col, int row, bool state) {
    AddRadioButtonGroup(col, row, rgCol, state);
}

void ZOzeVuzuroVize::AddRadioButtonGroup(int col, int row, TRadioButtonGroup group, bool state) {
    CreateCellGraphicAt(col, row)->SetRadioButton(state, true, haBeforeText, BoxVAlign(VAlignment()), group);
}

void ZOzeVuzuroVize::AddRadioButtonColumn(int col) {
    for (int r = FixedRows(); r < RowCount(); ++r) AddRadioButton(col, r, false);
}

// With rgRow the buttons exclude one another across a row, so several adjacent columns filled this
// way give one choice per row. AddRadioButtonColumn uses rgCol and gives one choice per column.
void ZOzeVuzuroVize::AddRadioButtonGroupColumn(int col) {
    for (int r = FixedRows(); r < RowCount(); ++r) AddRadioButtonGroup(col, r, rgRow, false);
}

void ZOzeVuzuroVize::RemoveRadioButton(int col, int row) {
    RemoveCellGraphic(col, row, ctRadioButton);
}

void ZOzeVuzuroVize::RemoveRadioButtonColumn(int col) {
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (HasRadioButton(col, r)) RemoveRadioButton(col, r);
}

bool ZOzeVuzuroVize::HasRadioButton(int col, int row) {
    return HasCellGraphicOfType(col, row, {ctRadioButton});
}

// The group of a radio button is kept in CellAngle. In a ctRadio cell the same field holds an item
// count, so the kind must be checked before it is read.
bool ZOzeVuzuroVize::HasRadioButtonGroup(int col, int row, TRadioButtonGroup group) {
    const TCellGraphic* g = BaseCellGraphicOfType(col, row, ctRadioButton);
    return g && g->CellAngle() == group;
}

bool ZOzeVuzuroVize::IsRadioButtonChecked(int col, int row) {
    const TCellGraphic* g = BaseCellGraphicOfType(col, row, ctRadioButton);
    return g && g->CellBoolean();
}

// Sets this one button and leaves its neighbours alone; SelectRadioButton is the way to keep one
// choice per group. The result tells that there is a button, not that it changed.
bool ZOzeVuzuroVize::SetRadioButtonState(int col, int row, bool state) {
    TCellGraphic* g = BaseCellGraphicOfType(col, row, ctRadioButton);
    if (!g) return false;
    if (g->CellBoolean() != state) {
        g->SetCellBoolean(state);
        RepaintCell(DisplColIndex(col), row);
    }
    return true;
}

// An index that matches no row, such as the -1 GetRadioButtonColumnIndex returns for no choice,
// clears the column.
void ZOzeVuzuroVize::SetRadioButtonColumnIndex(int col, int index) {
    for (int r = FixedRows(); r < RowCount(); ++r) SetRadioButtonState(col, r, r == index);
}

int ZOzeVuzuroVize::GetRadioButtonColumnIndex(int col) {
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (IsRadioButtonChecked(col, r)) return r;
    return -1;
}

bool ZOzeVuzuroVize::SelectRadioButton(int col, int row, bool userAction) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g || g->CellType() != ctRadioButton) return false;
    if (CheckVeto(col, row, userAction, ControlLook().CheckAlwaysActive)) return false;
    // An already checked button still goes on to the walks, so a second checked button in its
    // group is cleared.
    if (!g->CellBoolean()) {
        g->SetCellBoolean(true);
        RepaintCell(DisplColIndex(col), row);
    }
    // Unchecks the checked buttons met from (c, r) on in steps of (dc, dr), up to a cell without one.
    auto walk = [this](int c, int r, int dc, int dr) {
        for (; c >= 0 && r >= 0 && c < AllColCount() && r < RowCount(); c += dc, r += dr) {
            TCellGraphic* n = GetCellGraphic(c, r);
            if (!n || n->CellType() != ctRadioButton) return;
            if (n->CellBoolean()) {
                n->SetCellBoolean(false);
                RepaintCell(DisplColIndex(c), r);
            }
        }
    };
    // A group is an unbroken run of buttons. With buttons in rows 1 to 3 and 5 to 6 of a column,
    // selecting row 2 unchecks 1 and 3, and the gap at row 4 leaves 5 and 6 as they are. The walks
    // start beside the button, so its own check stays.
    if (g->CellAngle() == rgCol) {
        walk(col, row + 1, 0, 1);
        walk(col, row - 1, 0, -1);
    } else if (g->CellAngle() == rgRow) {
        walk(col + 1, row, 1, 0);
        walk(col - 1, row, -1, 0);
    }
    return true;
}

// ---- radio groups --------------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddRadio(int col, int row, int dirRadio, int idxRadio, QStringList* items) {
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetCellType(ctRadio);
    g->CellBitmap().SetObject(items);
    // CellCreated separates a list handed in by the caller from one made by CreateRadio, which
    // sets it to true.
    g->SetCellCreated(false);
    // The count is taken at this moment, so items added to the list later do not change it here.
    g->SetCellAngle(items ? static_cast<int>(items->size()) : 0);
    // A radio group keeps its direction in the field where a radio button keeps its check, so the
    // cell type must be tested before CellBoolean is read.
    g->SetCellBoolean(dirRadio != 0);
    g->SetCellIndex(idxRadio);
}

QStringList* ZOzeVuzuroVize::CreateRadio(int col, int row, int dirRadio, int idxRadio) {
    auto* items = new QStringList;
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetCellType(ctRadio);
    g->CellBitmap().SetObject(items);
    g->SetCellCreated(true);
    g->SetCellAngle(0);
    g->SetCellBoolean(dirRadio != 0);
    g->SetCellIndex(idxRadio);
    // The list is returned empty for the caller to fill; the cell refers to the same object, so
    // what is added shows up in AdvanceRadioIdx.
    return items;
}

// idxRadio is overwritten for a graphic of any kind, so its value means a radio index just when
// the result is true.
bool ZOzeVuzuroVize::GetRadioIdx(int col, int row, int& idxRadio) {
    const TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return false;
    idxRadio = g->CellIndex();
    return g->CellType() == ctRadio;
}

bool ZOzeVuzuroVize::SetRadioIdx(int col, int row, int idxRadio) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g || g->CellType() != ctRadio) return false;
    g->SetCellIndex(idxRadio);
    // A negative index means that the text decides, so -1 also clears the text; otherwise the old
    // text would still name a choice.
    if (idxRadio == -1) SetCellEx(col, row, QString());
    RepaintCell(DisplColIndex(col), row);
    return true;
}

QStringList* ZOzeVuzuroVize::GetRadioStrings(int col, int row) {
    const TCellGraphic* g = BaseCellGraphicOfType(col, row, ctRadio);
    return g ? g->CellBitmap().As<QStringList>() : nullptr;
}

void ZOzeVuzuroVize::RemoveRadio(int col, int row) {
    RemoveCellGraphic(col, row, ctRadio);
}

bool ZOzeVuzuroVize::AdvanceRadioIdx(int col, int row, bool userAction) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g || g->CellType() != ctRadio) return false;
    if (CheckVeto(col, row, userAction, ControlLook().RadioAlwaysActive)) return false;
    const QStringList* items = g->CellBitmap().As<QStringList>();
    if (!items || items->isEmpty()) return false;
    int i = g->CellIndex();
    // A text found in no item gives -1, which the increment turns into 0, the first item. With
    // three items, index 2 becomes 3 and wraps to 0.
    if (i < 0) i = static_cast<int>(items->indexOf(GetCellEx(col, row)));
    ++i;
    if (i >= items->size()) i = 0;
    // Below -1 the group stays in text mode: the text, not a stored index, decides.
    if (g->CellIndex() >= -1) g->SetCellIndex(i);
    // Holds the new position in text mode too, where CellIndex keeps its value below -1.
    g->SetCellVar(i);
    SetCellEx(col, row, items->at(i));
    return false;
}

}  // namespace grid
