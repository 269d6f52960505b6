// Grouping: header rows with nodes over the rows of equal group values, optional summary rows,
// the group column taken out and given back, second-level groups, and one calculation per group.
#include <algorithm>
#include <optional>

#include "grid/core/cell_properties.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/support/theme_notifier.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"

namespace grid {

namespace {

// No cell holds this text, so the first row always starts a group.
const QString kNoGroupValue = QStringLiteral("\u00FF\u00FE");

// Resets the grouping flag and the update lock however the operation ends.
class TGroupingScope {
public:
    TGroupingScope(ZOzeVuzuroVize& grid, bool& flag, bool lock) : FGrid(grid), FFlag(flag), FLock(lock) {
        if (FLock) FGrid.BeginUpdate();
        FFlag = true;
    }
    ~TGroupingScope() {
        FFlag = false;
        if (FLock) FGrid.EndUpdate();
    }
    TGroupingScope(const TGroupingScope&) = delete;
    TGroupingScope& operator=(const TGroupingScope&) = delete;

private:
    ZOzeVuzuroVize& FGrid;
    bool& FFlag;
    bool FLock;
};

bool IsInputMessage(std::uint32_t msg) {
    return (msg >= ui::WM_KEYDOWN && msg <= ui::WM_KEYDOWN + 9) || (msg >= ui::WM_MOUSEMOVE && msg <= 0x020E);
}

}  // namespace

void ZOzeVuzuroVize::WndProc(ui::TMessage& m) {
    // Grouping lets pending messages run once per row; keys and clicks then would edit or move
    // through rows that are half grouped.
    if (FIsGrouping && IsInputMessage(m.Msg)) return;
    if (m.Msg == WM_OFFICETHEMECHANGED && AutoThemeAdapt) AdaptToOfficeTheme();
    if (EditingMessage(m)) return;
    if (FocusStyleMessage(m)) return;
    if (m.Msg == ui::WM_VSCROLL) return WMVScroll(m);
    if (m.Msg == ui::WM_HSCROLL) return WMHScroll(m);
    GridWindowMessage(m);
}

void ZOzeVuzuroVize::SetGroupColumn(int value) {
    if (value == -1)
        UnGroup();
    else if (value > 0)
        Group(value);
}

namespace {

// The colours of a group's header row or of its summary row, as the grouping settings give them
// (clNone: left as it is).
struct TGroupRowColours {
    ui::TColor Color, ColorTo, Text;
};

TGroupRowColours GroupRowColours(const TGrouping& g, bool header) {
    return header ? TGroupRowColours{g.HeaderColor, g.HeaderColorTo, g.HeaderTextColor}
                  : TGroupRowColours{g.SummaryColor, g.SummaryColorTo, g.SummaryTextColor};
}

}  // namespace

void ZOzeVuzuroVize::ApplyRowColours(int row, bool header) {
    const TGroupRowColours c = GroupRowColours(*FGrouping, header);
    if (c.Color != ui::clNone) SetRowColor(row, ui::ColorToRGB(c.Color));
    if (c.ColorTo != ui::clNone) SetRowColorTo(row, ui::ColorToRGB(c.ColorTo));
    if (c.Text != ui::clNone) SetRowFontColor(row, ui::ColorToRGB(c.Text));
}

void ZOzeVuzuroVize::AddSummaryRow(int row) {
    InsertRows(row, 1);
    MarkSummaryRow(DisplToRealRow(row));
    if (!(FGrouping->MergeSummary && FGrouping->Summary)) ApplyRowColours(row, false);
}

void ZOzeVuzuroVize::MergeGroupRow(int row, int fromCol, bool header) {
    if (ColCount() - fromCol < 1) return;
    MergeCells(fromCol, row, ColCount() - fromCol, 1);
    const TGroupRowColours c = GroupRowColours(*FGrouping, header);
    if (c.Color != ui::clNone) SetColors(fromCol, row, ui::ColorToRGB(c.Color));
    if (c.ColorTo != ui::clNone) SetColorsTo(fromCol, row, ui::ColorToRGB(c.ColorTo));
    if (c.Text != ui::clNone) SetFontColors(fromCol, row, ui::ColorToRGB(c.Text));
}

void ZOzeVuzuroVize::Group(int colIndex) {
    // Column 0 carries the nodes: taking it out would take the nodes with it.
    if (colIndex < FixedCols() || colIndex <= 0 || FIsGrouping) return;
    if (FGroupColumn != -1) UnGroup();
    if (RowCount() <= FixedRows()) return;
    const TUndoHistoryEnd historyEnd(*this);
    const TGrouping& g = *FGrouping;
    const bool fixedLast = FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow;
    {
        TGroupingScope scope(*this, FIsGrouping, true);
        FGroupColumn = colIndex;
        FGroupWidth = ColWidths(colIndex);
        if (FixedRows() > 0) FGroupCaption = Cells(colIndex, 0);
        if (FFixedFooters > 0) FGroupFooter = Cells(colIndex, RowCount() - 1);
        if (SortSettings().AutoSortForGrouping) {
            SortSettings().Column = colIndex;
            QSort();
        }
        const int textCol = colIndex == 1 ? 2 : 1;
        QString previous = kNoGroupValue;
        int h = -1;
        int b = FixedRows();
        // Closes the group of header h at b (b is past its last row): its summary row for the
        // group before it, then its node.
        const auto closeGroup = [&] {
            if (g.Summary && h > FixedRows()) {
                AddSummaryRow(h);
                ++h;
                ++b;
            }
            AddNode(DisplToRealRow(h), b - h);
        };
        for (; b <= RowCount() - FFixedFooters - 1; ++b) {
            ui::ProcessMessages();
            if (Cells(colIndex, b) == previous) continue;
            const QString value = Cells(colIndex, b);
            if (h != -1) closeGroup();
            InsertRows(b, 1);
            SetCells(textCol, b, value);
            if (!g.MergeHeader) ApplyRowColours(b, true);
            h = b;
            ++b;
            previous = b < RowCount() ? Cells(colIndex, b) : QString();
        }
        if (h == -1) {
            AddNode(DisplToRealRow(FixedRows()), b - 1);
        } else {
            closeGroup();
            if (!g.MergeHeader) ApplyRowColours(h, true);
            if (g.Summary) AddSummaryRow(b);
        }
        RemoveCols(colIndex, 1);

        if (g.MergeHeader || (g.MergeSummary && g.Summary)) {
            const int lastData = fixedLast ? RowCount() - 2 : RowCount() - 1;
            for (int c = FixedRows(); c <= RowCount() - 1; ++c) {
                if (g.MergeHeader && IsNode(c))
                    MergeGroupRow(c, 1, true);
                else if (g.MergeSummary && g.Summary &&
                         ((c + 1 < RowCount() && IsNode(c + 1)) || c == lastData))
                    MergeGroupRow(c, 1, false);
            }
        }
        if (CellNode().ExpandOne()) ExpandNode(DisplToRealRow(FixedRows()));
    }
    if (Col() >= ColCount() || Row() >= RowCount()) FocusCell(FixedCols(), FixedRows());
    if (RowCount() > FixedRows()) SetRow(FixedRows());
}

void ZOzeVuzuroVize::UnGroup() {
    if (FGroupColumn <= 0 || FIsGrouping) return;
    const TUndoHistoryEnd historyEnd(*this);
    // Sub-groups still in place are undone first: their header rows hold the sub-groups' values,
    // which the walk below would take for the groups' and then lose with the rows.
    std::vector<int> subColumns;
    for (int r = FixedRows(); r < RowCount(); ++r) {
        const TCellGraphic* node = IsNode(r) ? GetCellGraphic(0, r) : nullptr;
        const int column = node && node->CellVar().isValid() ? node->CellVar().toInt() : -1;
        if (column > 0 && std::find(subColumns.begin(), subColumns.end(), column) == subColumns.end())
            subColumns.push_back(column);
    }
    for (const int column : subColumns) SubUnGroup(column);
    const TGrouping& g = *FGrouping;
    const bool expandOne = CellNode().ExpandOne();
    CellNode().SetExpandOne(false);
    ExpandAll();
    InsertCols(FGroupColumn, 1);
    SetColWidths(FGroupColumn, FGroupWidth);
    if (FixedRows() > 0) SetCells(FGroupColumn, 0, FGroupCaption);
    if (FFixedFooters > 0) SetCells(FGroupColumn, RowCount() - 1, FGroupFooter);
    {
        TGroupingScope scope(*this, FIsGrouping, false);
        const int textCol = FGroupColumn == 1 ? 2 : 1;
        // One walk: each data row gets its group's value back, and the header and summary rows
        // are gathered and removed together at the end (one at a time, every removal moved all
        // the rows below it).
        std::vector<int> gone;
        QString current;
        int summaryRow = -1;
        for (int r = FixedRows(); r <= RowCount() - FFixedFooters - 1; ++r) {
            if (r == summaryRow) {
                if (g.MergeSummary) SplitCells(1, r);
                ClearRows(r, 1);
                gone.push_back(r);
                continue;
            }
            if (!IsNode(r)) {
                SetCells(FGroupColumn, r, current);
                continue;
            }
            if (g.Summary) {
                const int s = r + GetNodeSpan(r);
                summaryRow = s < RowCount() && IsSummary(s) ? s : -1;
            }
            current = Cells(textCol, r);
            RemoveNode(DisplToRealRow(r));
            if (HasCellProperties(0, r)) FreeCellGraphic(0, r);
            if (g.MergeHeader) SplitCells(1, r);
            ClearRows(r, 1);
            gone.push_back(r);
        }
        RemoveRowSet(gone);
    }
    FGroupColumn = -1;
    CellNode().SetExpandOne(expandOne);
    Invalidate();
}

void ZOzeVuzuroVize::SubGroup(int colIndex) {
    if (colIndex < FixedCols() || colIndex <= 0 || FIsGrouping) return;
    const TUndoHistoryEnd historyEnd(*this);
    // The walk reads the rows shown: a contracted group's rows would keep their values in the
    // column and lose them when the sub-groups are undone.
    ExpandAll();
    // One layer of sub-groups: a second walk over the first would empty values the first had
    // already moved into its headers, and undoing them could not give those back. So sub-groups
    // in place are undone first.
    for (int r = FixedRows(); r < RowCount(); ++r)
        // A node made by the grouping holds -1; one made by a sub-grouping holds its column.
        if (const TCellGraphic* node = IsNode(r) ? GetCellGraphic(0, r) : nullptr;
            node && node->CellVar().isValid() && node->CellVar().toInt() > 0) {
            SubUnGroup(node->CellVar().toInt());
            r = FixedRows() - 1;
        }
    const TGrouping& g = *FGrouping;
    {
        // The sub-group column stays in the grid: what the outer grouping saved of its own column
        // (index, width, caption, footer) is what UnGroup gives back, and stays untouched here.
        TGroupingScope scope(*this, FIsGrouping, true);
        const int textCol = colIndex + 1;
        const auto plain = [&](int row) { return !IsNode(row) && !IsSummary(row); };
        const auto colourHeader = [&](int row) {
            if (g.MergeHeader)
                MergeGroupRow(row, textCol, true);
            else
                ApplyRowColours(row, true);
        };
        const auto markSubNode = [&](int s, int span) {
            AddNode(DisplToRealRow(s), span);
            if (TCellGraphic* node = GetCellGraphic(0, s)) node->SetCellVar(colIndex);
        };
        QString previous = kNoGroupValue;
        int s = -1;
        int r = FixedRows() + 1;
        while (r < RowCount() - FFixedFooters) {
            const QString v = GetCellEx(colIndex, r);
            if (v != previous || !plain(r)) {
                if (s != -1 && plain(s)) markSubNode(s, r - s);
                if (plain(r)) {
                    InsertChildRow(DisplToRealRow(r), 0);
                    SetCells(textCol, r, v);
                    colourHeader(r);
                }
                s = r;
                ++r;
            }
            if (r < RowCount() - FFixedFooters && plain(r - 1)) {
                previous = GetCellEx(colIndex, r);
                SetCells(colIndex, r, QString());
                ++r;
            } else {
                previous = kNoGroupValue;
            }
        }
        // A walk that ended on the outer grouping's own summary row adds no summary row: that one
        // already closes the last group, and a second would stay behind as a data row when the
        // sub-groups and groups are undone.
        const bool endsOnSummary = s != -1 && IsSummary(s);
        if (s == -1 || plain(s)) {
            if (s == -1) {
                InsertChildRow(DisplToRealRow(r), 0);
                AddNode(DisplToRealRow(r), 2);
                if (r + 1 < RowCount()) {
                    SetCells(textCol, r, Cells(colIndex, r + 1));
                    SetCells(colIndex, r + 1, QString());
                }
            } else {
                markSubNode(s, r - s);
                colourHeader(s);
            }
        }
        // The walk ends at the fixed footer rows, whose texts are no group values to clear.
        if (r <= RowCount() - FFixedFooters - 1 && plain(r - 1)) SetCells(colIndex, r, QString());
        if (g.Summary && !endsOnSummary) AddSummaryRow(std::min(r, RowCount()));
    }
    if (RowCount() > FixedRows()) SetRow(FixedRows());
}

void ZOzeVuzuroVize::SubUnGroup(int colIndex) {
    if (FIsGrouping) return;
    const TUndoHistoryEnd historyEnd(*this);
    ExpandAll();
    // Only rows under a sub-group header get its value back: a row before the first one, or after
    // another node, was never emptied by the sub-grouping and keeps its value.
    std::optional<QString> current;
    int r = FixedRows();
    while (r <= RowCount() - FFixedFooters - 1) {
        if (IsNode(r)) {
            const TCellGraphic* node = GetCellGraphic(0, r);
            if (node && node->CellVar().isValid() && node->CellVar().toInt() == colIndex) {
                current = GetCellEx(colIndex + 1, r);
                RemoveNode(DisplToRealRow(r));
                if (FGrouping->MergeHeader) SplitCells(colIndex + 1, r);
                RemoveChildRow(DisplToRealRow(r));
                continue;
            }
            current.reset();
            ++r;
            continue;
        }
        // A summary row closes the group above it: it holds no value of the sub-group.
        if (IsSummary(r))
            current.reset();
        else if (current)
            SetCells(colIndex, r, *current);
        ++r;
    }
}

// ---- group calculations ------------------------------------------------------------------------------

void ZOzeVuzuroVize::GroupCalc(int colIndex, int method) {
    int r = FixedRows();
    while (r < RowCount()) {
        if (!IsNode(r) || GetNodeState(r)) {
            ++r;
            continue;
        }
        // A node of span 0 reaches to the next node row; the walk always moves on.
        const int n = std::max(1, NodeEnd(r, *NodeGraphic(r)) - r);
        const int from = r + 1, to = r + n - 1;
        const int target = FGrouping->Summary ? r + n : r;
        if (target < RowCount()) {
            switch (method) {
                case 1: SetFloats(colIndex, target, ColumnSum(colIndex, from, to)); break;
                case 2: SetFloats(colIndex, target, ColumnAvg(colIndex, from, to)); break;
                case 3: SetFloats(colIndex, target, ColumnMin(colIndex, from, to)); break;
                case 4: SetFloats(colIndex, target, ColumnMax(colIndex, from, to)); break;
                case 5: SetInts(colIndex, target, n - 1); break;
                case 6: SetFloats(colIndex, target, DoGroupCalc(colIndex, from, to)); break;
                case 7: SetFloats(colIndex, target, ColumnDistinct(colIndex, from, to)); break;
                case 8: SetFloats(colIndex, target, ColumnStdDev(colIndex, from, to)); break;
                default: break;
            }
        }
        r += n;
    }
}

namespace {
TColumnCalcType FooterCalcOf(int method) {
    switch (method) {
        case 1: return acSUM;
        case 2: return acAVG;
        case 3: return acMIN;
        case 4: return acMAX;
        default: return acCOUNT;  // 5
    }
}
}  // namespace

void ZOzeVuzuroVize::GroupSum(int colIndex) {
    GroupCalc(colIndex, 1);
    if (FFloatingFooter->Visible()) FFloatingFooter->SetColumnCalc(colIndex, FooterCalcOf(1));
}

void ZOzeVuzuroVize::GroupAvg(int colIndex) {
    GroupCalc(colIndex, 2);
    if (FFloatingFooter->Visible()) FFloatingFooter->SetColumnCalc(colIndex, FooterCalcOf(2));
}

void ZOzeVuzuroVize::GroupMin(int colIndex) {
    GroupCalc(colIndex, 3);
    if (FFloatingFooter->Visible()) FFloatingFooter->SetColumnCalc(colIndex, FooterCalcOf(3));
}

void ZOzeVuzuroVize::GroupMax(int colIndex) {
    GroupCalc(colIndex, 4);
    if (FFloatingFooter->Visible()) FFloatingFooter->SetColumnCalc(colIndex, FooterCalcOf(4));
}

void ZOzeVuzuroVize::GroupCount(int colIndex) {
    GroupCalc(colIndex, 5);
    if (FFloatingFooter->Visible()) FFloatingFooter->SetColumnCalc(colIndex, FooterCalcOf(5));
}

}  // namespace grid
