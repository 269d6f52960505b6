// Row tree nodes: adding and removing nodes, contracting and expanding them through the hidden-row
// store, the parent and tree-line queries, the glyph hit test and rows inserted inside a tree.
#include <algorithm>

#include "grid/core/string_grid.h"

namespace grid {

// ---- the node look ---------------------------------------------------------------------------------

void TCellNode::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TCellNode*>(source);
    if (!s) return;
    // Copies the fields directly and not through the setters, so Changed is not called for them,
    // and FOwner keeps pointing to this object's own grid. A source of another type, or null,
    // changes nothing.
    FColor = s->FColor;
    FExpandOne = s->FExpandOne;
    FNodeType = s->FNodeType;
    FNodeColor = s->FNodeColor;
    FNodeIndent = s->FNodeIndent;
    FExpandGlyph.Assign(&s->FExpandGlyph);
    FContractGlyph.Assign(&s->FContractGlyph);
    FShowTree = s->FShowTree;
    FShowTreeFull = s->FShowTreeFull;
    FTreeColor = s->FTreeColor;
}

void TCellNode::Changed() {
    // A node look without an owner has no grid to refresh, so FOwner may be null here.
    if (FOwner) FOwner->SettingsInvalidate();
}

void TCellNode::SetNodeType(TNodeType value) {
    // Setting the same value again returns early and spares the grid a refresh; the other setters
    // do the same.
    if (FNodeType == value) return;
    FNodeType = value;
    Changed();
}

void TCellNode::SetShowTree(bool value) {
    if (FShowTree == value) return;
    FShowTree = value;
    Changed();
}

void TCellNode::SetShowTreeFull(bool value) {
    if (FShowTreeFull == value) return;
    FShowTreeFull = value;
    Changed();
}

void TCellNode::SetNodeIndent(int value) {
    if (FNodeIndent == value) return;
    FNodeIndent = value;
    Changed();
}

void TCellNode::SetTreeColor(ui::TColor value) {
    if (FTreeColor == value) return;
    FTreeColor = value;
    Changed();
}

// ---- node records ------------------------------------------------------------------------------------

TCellGraphic* ZOzeVuzuroVize::NodeGraphic(int row) {
    // Takes a displayed row, as do the node queries built on it, and gives null for a row outside
    // the grid or without a node. Callers use that null as their range check.
    if (row < 0 || row >= RowCount() || GetCellType(0, row) != ctNode) return nullptr;
    return GetCellGraphic(0, row);
}

// The displayed row after the last row a node covers: by its span, or the next node row for a
// span of 0; never past the grid.
int ZOzeVuzuroVize::NodeEnd(int row, const TCellGraphic& node) {
    // The span counts the node row itself: a node at row 4 with span 3 covers rows 4 to 6 and ends
    // at 7.
    if (node.CellIndex() >= 1) return std::min(row + node.CellIndex(), RowCount());
    int e = row + 1;
    while (e < RowCount() && !IsNode(e)) ++e;
    return e;
}

void ZOzeVuzuroVize::LowerNodeLevels(int row, const TCellGraphic& node) {
    // Valid only while the node is expanded. The end is counted in displayed rows, so with rows
    // hidden it would reach into rows that follow the node.
    const int end = NodeEnd(row, node);
    for (int r = row; r < end; ++r)
        if (HasCellProperties(0, r)) {
            TCellProperties* props = GetCellProperties(0, r);
            props->SetNodeLevel(std::max(0, props->NodeLevel() - 1));
        }
}

void ZOzeVuzuroVize::AddNode(int row, int span) {
    // A span of 0 is refused here, although NodeEnd can read one; SetNodeSpan can still set it
    // later.
    if (span <= 0) return;
    const int r = RealToDisplRow(row);
    if (r < 0 || r >= RowCount()) return;
    // Levels are raised only on rows that exist: a span past the grid would leave levels that no
    // later contraction or removal could lower.
    span = std::min(span, RowCount() - r);
    // The graphic's general fields hold the node's record: CellIndex the span, CellBoolean whether
    // it is contracted and CellErrFrom the sub-node count. The accessors below read them back
    // under these meanings.
    TCellGraphic* g = CreateCellGraphic(0, r);
    g->SetCellType(ctNode);
    g->SetCellIndex(span);
    g->SetCellBoolean(false);
    g->SetCellErrFrom(0);
    g->SetCellAngle(r);
    g->SetCellVar(-1);
    g->SetCellHAlign(haBeforeText);
    g->SetCellVAlign(vaCenter);
    // Levels add up, which is how nesting is recorded. With an outer node at row 2 of span 6 and
    // an inner one at row 4 of span 3, rows 2, 3 and 7 have level 1 and rows 4 to 6 level 2.
    for (int k = r; k < r + span; ++k) {
        TCellProperties* props = GetCellProperties(0, k);
        props->SetNodeLevel(props->NodeLevel() + 1);
    }
    if (FNumNodes == 0) RepaintCol(0);
    ++FNumNodes;
    // Column 0 now shows the tree, so the current cell moves to column 1 if there is one.
    if (Col() == 0 && ColCount() > 1) {
        FForceSel = true;
        TBaseGrid::SetCol(1);
        FForceSel = false;
    }
}

void ZOzeVuzuroVize::MarkSummaryRow(int row) {
    const int r = RealToDisplRow(row);
    if (r < 0 || r >= RowCount()) return;
    CreateCellGraphic(0, r)->SetCellType(ctSummary);
}

bool ZOzeVuzuroVize::IsNode(int row) {
    return row >= 0 && GetCellType(0, row) == ctNode;
}

bool ZOzeVuzuroVize::IsSummary(int row) {
    return row >= 0 && GetCellType(0, row) == ctSummary;
}

bool ZOzeVuzuroVize::GetNodeState(int row) {
    // False also means that the row has no node, so it does not prove an open node; IsNode tells
    // the two apart.
    const TCellGraphic* g = NodeGraphic(row);
    return g && g->CellBoolean();
}

// Takes a displayed row and does nothing if the node is already in the wanted state. ContractNode
// and ExpandNode work on real rows, hence the conversions.
void ZOzeVuzuroVize::SetNodeState(int row, bool contracted) {
    const TCellGraphic* g = NodeGraphic(row);
    if (!g || g->CellBoolean() == contracted) return;
    if (contracted)
        ContractNode(DisplToRealRow(row));
    else
        ExpandNode(DisplToRealRow(row));
}

int ZOzeVuzuroVize::GetNodeLevel(int row) {
    if (!NodeGraphic(row)) return -1;
    return GetCellProperties(0, row)->NodeLevel();
}

int ZOzeVuzuroVize::GetNodeSpan(int row) {
    const TCellGraphic* g = NodeGraphic(row);
    return g ? g->CellIndex() : -1;
}

void ZOzeVuzuroVize::SetNodeSpan(int row, int span) {
    // Changes the number alone. The levels of the rows gained or lost stay as they are and must be
    // kept in step by the caller.
    if (TCellGraphic* g = NodeGraphic(row)) g->SetCellIndex(span);
}

void ZOzeVuzuroVize::UpdateNodeSpan(int row, int delta) {
    if (TCellGraphic* g = NodeGraphic(row)) g->SetCellIndex(g->CellIndex() + delta);
}

int ZOzeVuzuroVize::GetSubNodeCount(int row) {
    const TCellGraphic* g = NodeGraphic(row);
    return g ? g->CellErrFrom() : 0;
}

void ZOzeVuzuroVize::UpdateSubNodeCount(int row, int delta) {
    if (TCellGraphic* g = NodeGraphic(row)) g->SetCellErrFrom(g->CellErrFrom() + delta);
}

// ---- expanding and contracting -------------------------------------------------------------------------

// Shows the rows a node hid, between two real rows; rows hidden by anything else stay hidden.
void ZOzeVuzuroVize::UnHideNodeRows(int fromRow, int toRow) {
    ClearHiddenRowLookup();
    // Matching items leave the hidden-row store and are moved on to ShowItems, so a row is never
    // both stored and shown.
    auto items = TakeGridItems([=](const TGridItem& item) {
        return item.Level == kHiddenByNode && item.Idx >= fromRow && item.Idx <= toRow;
    });
    if (!items.empty()) ShowItems(std::move(items));
}

void ZOzeVuzuroVize::DoExpandNode(int row) {
    const int r = RealToDisplRow(row);
    TCellGraphic* g = NodeGraphic(r);
    if (!g || !g->CellBoolean()) return;
    g->SetCellBoolean(false);
    // A contracted node with a span has its rows hidden, so the next displayed row marks the end
    // of the gap. If real rows 5 and 6 are hidden under real row 4, that next row is real row 7,
    // and the range to show is 5 to 6. With span 0 the search goes on to the next node.
    int e = r + 1;
    if (g->CellIndex() == 0)
        while (e < RowCount() && !IsNode(e)) ++e;
    const int savedTop = TopRow();
    const int savedRow = Row();
    const bool disjunct = MouseActions().DisjunctRowSelect();
    // Disjunct and plain row selection are switched off while rows come back and restored
    // afterwards. An early return added in between would leave them off.
    MouseActions().SetDisjunctRowSelectDirect(false);
    const ui::TGridOptions options = Options();
    const bool rowSelect = options & ui::goRowSelect;
    if (rowSelect) SetOptions(options & ~ui::goRowSelect);
    const bool update = FControlList->Count() == 0;
    if (update) BeginUpdate();
    UnHideNodeRows(DisplToRealRow(r) + 1, DisplToRealRow(e) - 1);
    if (update) EndUpdate();
    MouseActions().SetDisjunctRowSelectDirect(disjunct);
    if (rowSelect) {
        SetOptions(Options() | ui::goRowSelect);
        FForceSel = true;
        // The current row and the top row are put back only if row selection was on, and are
        // limited to the last row.
        TBaseGrid::SetRow(std::min(savedRow, RowCount() - 1));
        SetTopRow(std::min(savedTop, RowCount() - 1));
        FForceSel = false;
    }
    CalcFooter(-1);
}

// With ExpandOne the other open nodes close first. Each closing renumbers the displayed rows, so
// the node to keep is compared by its real row and RowCount is read anew on every pass.
void ZOzeVuzuroVize::ExpandNode(int row) {
    if (CellNode().ExpandOne())
        for (int d = FixedRows(); d < RowCount(); ++d)
            if (IsNode(d) && !GetNodeState(d) && DisplToRealRow(d) != row) ContractNode(DisplToRealRow(d));
    DoExpandNode(row);
}

void ZOzeVuzuroVize::ContractNode(int row) {
    // The in-place editor closes before any row goes, as its cell may be among the rows to be
    // hidden.
    HideInplaceEdit();
    FForceSel = true;
    const int r = RealToDisplRow(row);
    TCellGraphic* g = NodeGraphic(r);
    if (!g || g->CellBoolean()) {
        FForceSel = false;
        return;
    }
    g->SetCellBoolean(true);
    int e = NodeEnd(r, *g);
    int k = r + 1;
    // NodeEnd counts as if all covered rows were displayed, but a contracted inner node already
    // hides some. The loop hides everything up to such a node in one go, corrects the end and
    // starts again below the outer node.
    while (k < e) {
        TCellGraphic* inner = NodeGraphic(k);
        if (!inner || !inner->CellBoolean()) {
            ++k;
            continue;
        }
        // A contracted inner node opens: its rows come back with the outer node.
        inner->SetCellBoolean(false);
        if (k + 1 < RowCount() && HasCellProperties(1, k + 1))
            if (ui::TControl* control = GetCellProperties(1, k + 1)->Control()) control->SetVisible(false);
        const int innerSpan = inner->CellIndex();
        std::vector<int> rows;
        // Real row numbers are gathered before anything is hidden, since hiding renumbers the
        // displayed rows.
        for (int d = r + 1; d <= k; ++d) rows.push_back(DisplToRealRow(d));
        HideRealRows(rows, kHiddenByNode);
        // Takes off the inner node's whole span and the rows hidden before it. Outer node at row 2
        // with span 6, contracted inner node at row 4 with span 3: the end goes from 8 to 8 - 3 -
        // 1 = 4, leaving displayed row 3, the former real row 7, still to hide.
        e = std::min(e - innerSpan - (k - (r + 1)), RowCount());
        k = r + 1;
    }
    std::vector<int> rows;
    for (int d = r + 1; d < k; ++d) rows.push_back(DisplToRealRow(d));
    HideRealRows(rows, kHiddenByNode);
    FForceSel = false;
    CalcFooter(-1);
}

void ZOzeVuzuroVize::ExpandAll() {
    BeginUpdate();
    // DoExpandNode rather than ExpandNode: with ExpandOne, opening one node would close the others
    // again and leave only the last one open.
    for (int d = FixedRows(); d < RowCount(); ++d)
        if (TCellGraphic* g = NodeGraphic(d)) {
            // RowCount is read on each pass, so nested nodes that come back with their outer node
            // are reached later in the same loop.
            DoExpandNode(DisplToRealRow(d));
            g->SetCellBoolean(false);
        }
    EndUpdate();
    CalcFooter(-1);
}

void ZOzeVuzuroVize::ContractAll() {
    BeginUpdate();
    // Everything is opened first, so that spans and displayed rows agree and no inner node keeps
    // hidden rows of its own.
    ExpandAll();
    std::vector<int> rows;
    int d = FixedRows();
    while (d < RowCount()) {
        TCellGraphic* g = NodeGraphic(d);
        if (!g) {
            ++d;
            continue;
        }
        g->SetCellBoolean(true);
        const int end = NodeEnd(d, *g);
        // Rows are only collected here and hidden together after the loop; hiding them at once
        // would shift the displayed rows still to be visited.
        for (int k = d + 1; k < end; ++k) rows.push_back(DisplToRealRow(k));
        // Jumps past the covered rows, so nested nodes stay marked as open and come back open with
        // their outer node.
        d = std::max(end, d + 1);
    }
    HideRealRows(rows, kHiddenByNode);
    EndUpdate();
    CellControlsUpdate(false);
    CalcFooter(-1);
}

void ZOzeVuzuroVize::RemoveNode(int row) {
    // The hidden rows must be back before the levels are lowered, because LowerNodeLevels counts
    // displayed rows.
    DoExpandNode(row);
    const int r = RealToDisplRow(row);
    const TCellGraphic* g = NodeGraphic(r);
    if (!g) return;
    // Comes before the graphic is removed, since the span that tells which rows to lower is stored
    // in it.
    LowerNodeLevels(r, *g);
    RemoveCellGraphic(0, r, ctNode);
    FNumNodes = std::max(0, FNumNodes - 1);
}

void ZOzeVuzuroVize::RemoveAllNodes() {
    for (int d = 0; d < RowCount(); ++d) {
        if (!IsNode(d)) continue;
        ExpandNode(DisplToRealRow(d));
        // Nested nodes are met further down the same loop, and each takes one level off its rows.
        if (const TCellGraphic* g = NodeGraphic(d)) LowerNodeLevels(d, *g);
        RemoveCellGraphic(0, d, ctNode);
        FNumNodes = std::max(0, FNumNodes - 1);
    }
    Invalidate();
}

// ---- queries ---------------------------------------------------------------------------------------------

int ZOzeVuzuroVize::GetParentRow(int row) {
    // The result is the displayed row of the nearest node covering the row, or -1 if there is
    // none. A node looks for a node of lower level and gets its own row back if none covers it, so
    // callers that walk outwards must stop at a row equal to their own.
    if (!HasNodes()) return -1;
    int level = 0xFFFF;
    int fallback = -1;
    if (IsNode(row)) {
        level = GetNodeLevel(row);
        fallback = row;
    }
    int sum = 0;
    for (int r = std::min(row, RowCount() - 1); r >= FixedRows(); --r) {
        const TCellGraphic* g = NodeGraphic(r);
        if (!g || GetNodeLevel(r) >= level) continue;
        // Contracted nodes passed on the way up hide span - 1 rows each, and the spans above must
        // shrink by that. Outer node at row 2 with span 6, contracted inner node at row 4 with
        // span 3, asked for displayed row 5: the inner node gives 5 < 4 + 3 - 2, false, the outer
        // one 5 < 2 + 6 - 2, true, so the result is 2.
        if (g->CellBoolean()) sum += g->CellIndex() - 1;
        if (row < r + g->CellIndex() - sum) return r;
    }
    return fallback;
}

int ZOzeVuzuroVize::GetNodeSpanType(int row) {
    // 0 stands for a node row, 2 for a row whose next row has the same or a higher level, 1 where
    // the next level is lower, unset or beyond the data rows. For two child rows of level 1
    // followed by a row of level 0, the first gives 2 and the second 1.
    if (IsNode(row)) return 0;
    const int next = row + 1;
    if (row < RowCount() - FixedFooters() - 1 && HasCellProperties(0, next)) {
        // Read without creating: properties made here would freeze the cell's look.
        const int own = HasCellProperties(0, row) ? GetCellProperties(0, row)->NodeLevel() : 0;
        if (GetCellProperties(0, next)->NodeLevel() >= own) return 2;
    }
    return 1;
}

bool ZOzeVuzuroVize::IsInNodeGlyph(int row, int x) {
    // Without PreciseNodeClick every position in the cell counts as a hit.
    if (!MouseActions().PreciseNodeClick) return true;
    const int level = HasCellProperties(0, row) ? GetCellProperties(0, row)->NodeLevel() : 0;
    const int indent = CellNode().NodeIndent();
    int reach = 4;
    int offset = 4;
    switch (CellNode().NodeType()) {
        case cnFlat:
        case cnXP: break;
        case cn3D:
            reach = 6;
            offset = 0;
            break;
        case cnGlyph:
            reach = CellNode().ExpandGlyph().Empty() ? 0 : CellNode().ExpandGlyph().Width() / 2;
            offset = CellNode().ExpandGlyph().Empty() ? 0 : 2;
            break;
        case cnLeaf:
            reach = 8;
            offset = 2;
            break;
    }
    // Both bounds are exclusive. With indent 10 and a flat node, level 1 is hit for x from 5 to 13
    // and level 2 from 15 to 23; a 3D node at level 1 is hit from 1 to 15.
    return offset + (level - 1) * indent < x && x < reach + level * indent;
}

int ZOzeVuzuroVize::RowIndent(int row) {
    // Tests for properties before reading them, so asking for an indent creates none. At level 2
    // with an indent of 10 the row moves in by 20.
    if (!HasNodes() || row < 0 || !HasCellProperties(0, row)) return 0;
    return GetCellProperties(0, row)->NodeLevel() * CellNode().NodeIndent();
}

// ---- rows inside a tree
// -------------------------------------------------------------------------------------

void ZOzeVuzuroVize::InsertNormalRow(int row) {
    // InsertRows wants a displayed row, while the tree routines are called with real ones.
    InsertRows(RealToDisplRow(row), 1, true);
}

void ZOzeVuzuroVize::RemoveNormalRow(int row) {
    RemoveRows(RealToDisplRow(row), 1);
    --FMaxRowCount;
}

void ZOzeVuzuroVize::InsertChildRow(int row, int insertAt) {
    const int r = RealToDisplRow(row);
    const int parent = GetParentRow(r);
    int level = 1;
    if (parent >= 0) {
        // Each node around the new row must cover one row more, or its last row would drop out of
        // its span. The nodes are opened as well, so that the new row is displayed.
        UpdateNodeSpan(parent, 1);
        UpdateSubNodeCount(parent, 1);
        ExpandNode(DisplToRealRow(parent));
        level = GetNodeLevel(parent);
        int n = parent;
        int l = level;
        // Walks outwards to level 1, widening a node only if its level is lower than the last one
        // handled. For nodes of level 3, 2 and 1 each span grows by one.
        while (l > 1 && n >= FixedRows()) {
            const int a = GetParentRow(n);
            if (a < 0 || a == n) break;
            if (GetNodeLevel(a) < l) {
                UpdateNodeSpan(a, 1);
                UpdateSubNodeCount(a, 1);
                ExpandNode(DisplToRealRow(a));
                l = GetNodeLevel(a);
            }
            n = a;
        }
    }
    // A row inserted at a node row goes below it, so the node stays the first row of its span; the
    // contents are then moved down to make the node row the empty one.
    const bool moveNodeRow = IsNode(r) && insertAt == 0;
    if (moveNodeRow) insertAt = 1;
    const int pos = r + insertAt;
    InsertRows(pos, 1, true);
    if (moveNodeRow) {
        // The node row keeps only its node; its texts and cell objects go to the new row below.
        for (int c = 0; c < AllColCount(); ++c) {
            SetCells(c, pos, Cells(c, r));
            SetCells(c, r, QString());
            if (c == 0) continue;
            TCellProperties* props = GetGridObject(c, r);
            // The old cell lets go of the properties before the new one takes them, so two cells
            // never hold the same object. Column 0 is skipped because its properties carry the
            // node.
            SetGridObject(c, r, nullptr);
            if (props) props->SetOwnerRow(pos);
            SetGridObject(c, pos, props);
        }
    }
    // A child has the same level as its node, just as AddNode raises the node row and the rows
    // under it alike.
    if (parent >= 0) GetCellProperties(0, pos)->SetNodeLevel(level);
}

void ZOzeVuzuroVize::RemoveChildRow(int row) {
    const int r = RealToDisplRow(row);
    const int real = DisplToRealRow(r);
    // Controls are tied to real rows, so those at or below the removed row move up by one.
    for (int i = 0; i < FControlList->Count(); ++i)
        if (FControlList->GetControl(i)->Y >= real) --FControlList->GetControl(i)->Y;
    int p = GetParentRow(r);
    if (p >= 0) {
        const int lv = GetNodeLevel(p);
        // A span never falls below 1 here, because the node row itself counts.
        if (GetNodeSpan(p) > 1) {
            UpdateNodeSpan(p, -1);
            UpdateSubNodeCount(p, -1);
        }
        // Goes outwards through the enclosing nodes, opening each and taking one row off its span.
        // It ends at level 1, or when the next node is the same one or not of a lower level than
        // the first.
        for (;;) {
            ExpandNode(DisplToRealRow(p));
            if (GetNodeLevel(p) <= 1) break;
            const int a = GetParentRow(p);
            if (a < 0 || a == p || GetNodeLevel(a) >= lv) break;
            p = a;
            if (GetNodeSpan(p) > 1) {
                UpdateNodeSpan(p, -1);
                UpdateSubNodeCount(p, -1);
            }
        }
    }
    // Deleted last, because the search for the enclosing nodes needs the row still in place.
    DeleteRowRange(r, 1);
    --FMaxRowCount;
}

}  // namespace grid
