// Clipboard copy and cut: a block of cells as text, the top-left cell's rich text and the block as
// a cell stream, all put on the clipboard in one transaction; a cut empties (or removes) what it
// copied, as one undo step.
#include <QTextDocument>

#include <map>
#include <utility>
#include <vector>

#include "grid/core/cell_properties.h"
#include "grid/core/html_hint.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "grid/core/undo_redo.h"
#include "grid/services/cell_stream.h"
#include "grid/services/clipboard_formats.h"
#include "grid/support/cell_text.h"
#include "grid/support/wide_text.h"
#include "platform/os/codepages.h"
#include "platform/rtl/streams.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/messages.h"
#include "platform/ui/rtf.h"

namespace grid {

namespace {

// What a cut with the cell format does to merged blocks, over the real columns Left .. Right: the
// base cells of the blocks it takes apart, the cells whose properties it frees, and the covered
// cells whose own texts it empties once they are out (a covered cell's own text, kept unseen under
// its block, would show once the block is gone).
struct TBlockCut {
    int Left = 0, Right = -1, Top = 0;
    std::vector<ui::TPoint> Bases, Freed, Covered;
    std::vector<bool> IsCovered;  // by row, then column from Left
    bool Covers(int col, int row) const {
        const int width = Right - Left + 1;
        const auto k = static_cast<std::size_t>((row - Top) * width + col - Left);
        return col >= Left && col <= Right && k < IsCovered.size() && IsCovered[k];
    }
};

// The block cut of a displayed rectangle.
TBlockCut PlanBlockCut(ZOzeVuzuroVize& g, const ui::TGridRect& rect) {
    TBlockCut plan;
    // The cut's real columns, and with them the hidden columns beside its edges: a block whose
    // base column is hidden shows from its first shown column, and a block may end in hidden ones.
    plan.Left = rect.Left > 0 ? g.RealColIndex(rect.Left - 1) + 1 : 0;
    plan.Right = rect.Right + 1 < g.ColCount() ? g.RealColIndex(rect.Right + 1) - 1 : g.AllColCount() - 1;
    plan.Top = rect.Top;
    plan.IsCovered.assign(
        static_cast<std::size_t>((rect.Bottom - rect.Top + 1) * (plan.Right - plan.Left + 1)), false);
    const int shownLeft = g.RealColIndex(rect.Left), shownRight = g.RealColIndex(rect.Right);
    // A block leaves with the cut cells only when it lies inside them whole: part of a block would
    // stay over cells it no longer names, and a block with rows hidden keeps them (and their
    // texts) out of the undo store's reach. Such a block stays, its text emptied.
    const auto leaves = [&](ui::TPoint base) {
        const TCellProperties* b =
            g.HasCellProperties(base.X, base.Y) ? g.GetGridObject(base.X, base.Y) : nullptr;
        return b && base.X >= plan.Left && base.X + b->CellSpanX() <= plan.Right && base.Y >= rect.Top &&
               base.Y + b->CellSpanY() <= rect.Bottom && !g.BlockHasHiddenRows(base.X, base.Y);
    };
    std::map<std::pair<int, int>, bool> blocks;  // by base row and column: whether the block leaves
    std::size_t k = 0;
    for (int r = rect.Top; r <= rect.Bottom; ++r)
        for (int c = plan.Left; c <= plan.Right; ++c, ++k) {
            if (!g.IsMergedCell(c, r)) {
                if (c >= shownLeft && c <= shownRight) plan.Freed.push_back({c, r});
                continue;
            }
            const ui::TPoint base = g.BaseCell(c, r);
            const auto [at, added] = blocks.try_emplace({base.Y, base.X}, false);
            if (added) at->second = leaves(base);
            if (!at->second) continue;
            plan.Freed.push_back({c, r});
            if (base == ui::TPoint{c, r}) {
                plan.Bases.push_back(base);
                continue;
            }
            plan.Covered.push_back({c, r});
            plan.IsCovered[k] = true;
        }
    return plan;
}

}  // namespace

QString ZOzeVuzuroVize::SelectionToText(const ui::TGridRect& rect, bool onlySelected) {
    FClipTopLeft = {rect.Left, rect.Top};
    ExportNotification(esExportStart, -1);
    const bool rowsOnly =
        MouseActions().DisjunctRowSelect() && onlySelected && !MouseActions().DisjunctColSelect();
    const bool colsOnly = MouseActions().DisjunctColSelect() && onlySelected;
    QString out;
    for (int r = rect.Top; r <= rect.Bottom; ++r) {
        if (rowsOnly && !GetRowSelect(MouseActions().RowSelectPersistent ? DisplToRealRow(r) : r)) continue;
        ExportNotification(esExportNewRow, r);
        for (int c = rect.Left; c <= rect.Right; ++c) {
            if (colsOnly && !GetColSelect(c)) continue;
            const int real = DisplToRealCol(c);
            QString s = SaveCell(real, r);
            if (s.startsWith(QLatin1String("|\\"))) s = DecodeWideCellText(s);
            if (s.contains(QLatin1Char('\r'))) {
                // One LF for each break, whether it was CR LF or a lone CR.
                s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                s = QLatin1Char('"') + s + QLatin1Char('"');
            }
            if (!Navigation().CopyHTMLTagsToClipboard) {
                if (s.contains(QLatin1String("</"))) s = GetStrippedCell(real, r);
            } else if (s.contains(QLatin1String("{\\"))) {
                QTextDocument doc;
                ui::ReadRtf(s.startsWith(QLatin1String("{\\rtf")) ? RichCellBytes(s) : s.toUtf8(), doc,
                            ui::TRichCharFormat());
                s = doc.toPlainText();
            }
            if (ExcelClipboardFormat && TextLineCount(s, Multilinecells) > 1) {
                s.replace(QLatin1String("\r\n"), QString(QChar(11)));
                QuoteMultilineCSVField(s);
            }
            out += s;
            if (c < rect.Right) out += QLatin1Char('\t');
        }
        if (rect.Top < rect.Bottom) out += QLatin1String("\r\n");
    }
    ExportNotification(esExportDone, -1);
    return out;
}

QString ZOzeVuzuroVize::GetSelectionAsText() {
    return SelectionToText(Selection(), false);
}

void ZOzeVuzuroVize::CopyCellRTFToClipboard(int col, int row) {
    const QString s = GetCellEx(col, row);
    if (!s.contains(QLatin1String("{\\"))) return;
    ui::Clipboard().SetFormat(CF_RTF(), RichTextBytes(s));
}

void ZOzeVuzuroVize::CopyCellsToClipboard(const ui::TGridRect& rect) {
    rtl::TMemoryStream ms;
    SaveCellBlockToBinStream(*this, {rect.Left, rect.Top, rect.Right, rect.Bottom}, ms);
    ui::Clipboard().SetFormat(CF_CELLBLOCK(), QByteArray(reinterpret_cast<const char*>(ms.Memory()),
                                                         static_cast<qsizetype>(ms.Size())));
}

void ZOzeVuzuroVize::CopyToClipboardCore(const ui::TGridRect& rect, bool onlySelected) {
    ui::TClipboard& clip = ui::Clipboard();
    clip.Open();
    struct TClose {
        ui::TClipboard& C;
        ~TClose() { C.Close(); }
    } close{clip};
    clip.SetAsText(SelectionToText(rect, onlySelected));
    if (Navigation().AllowRTFClipboard) CopyCellRTFToClipboard(rect.Left, rect.Top);
    if (Navigation().AllowFmtClipboard) CopyCellsToClipboard(rect);
}

void ZOzeVuzuroVize::SelectionWithMergedCells() {
    ui::TGridRect s = Selection();
    const ui::TGridRect old = s;
    // The blocks at the corners in displayed columns: a hidden column inside a block takes no
    // place in the selection.
    const ui::TRect first = DisplayedBlock(s.Left, s.Top), last = DisplayedBlock(s.Right, s.Bottom);
    s.Left = std::min(s.Left, first.Left);
    s.Top = std::min(s.Top, first.Top);
    s.Right = std::max(s.Right, last.Right);
    s.Bottom = std::max(s.Bottom, last.Bottom);
    if (s == old) return;
    // The selection's own setter makes its bottom-right cell current, a cell the block covers:
    // what is typed next would go there. The current cell keeps its corner of the selection when
    // that is no covered cell, else the selection's top-left cell (a base cell or a cell of no
    // block) becomes current, the anchor at the opposite corner.
    const ui::TPoint current{Col(), Row()};
    const ui::TGridCoord anchor = Anchor();
    ui::TPoint now{current.X > anchor.X ? s.Right : s.Left, current.Y > anchor.Y ? s.Bottom : s.Top};
    if (!IsBaseCell(RealColIndex(now.X), now.Y)) now = {s.Left, s.Top};
    SetSelection(s);
    if (now.X == Col() && now.Y == Row()) return;
    const ui::TGridRect moved = Selection();
    FAnchor = {now.X == s.Left ? s.Right : s.Left, now.Y == s.Top ? s.Bottom : s.Top};
    FCurrent = {now.X, now.Y};
    if (Options() & ui::goRowSelect) {
        FAnchor.X = ColCount() - 1;
        FCurrent.X = FixedCols();
    }
    SelectionMoved(moved);
}

void ZOzeVuzuroVize::CopySelectionToClipboard() {
    SelectionWithMergedCells();
    const bool fmt = Navigation().AllowFmtClipboard;
    if (MouseActions().DisjunctRowSelect() && !fmt)
        CopyToClipboardCore({FixedCols(), SaveStartRow(), ColCount() - FixedRightCols() - 1, SaveEndRow()},
                            true);
    else if (MouseActions().DisjunctColSelect() && !fmt)
        CopyToClipboardCore({SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()}, true);
    else
        CopyToClipboardCore(Selection(), false);
    FClipLastOp = coCopy;
}

void ZOzeVuzuroVize::CopyToClipBoard() {
    CopyToClipboardCore({SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()}, false);
    FClipLastOp = coCopy;
}

void ZOzeVuzuroVize::CutSelectionToClipboard() {
    // The cut and the rows it removes (`caRemove`) are one step: undo gives the rows back with
    // their texts, and the steps before it stay (rows removed outside a step would end them).
    TZvGridUndoRedo* store = UndoRedo();
    if (store) store->BeginStep();
    const TOpenStep step(store);
    const ui::TGridRect remembered = Selection();
    CopySelectionToClipboard();
    const ui::TGridRect s = Selection();
    // Empties the normal cells of a displayed rectangle as one sequence of the cut's step.
    const auto cutRect = [&](const ui::TGridRect& rect) {
        TZvGridUndoRedo* undo = UndoRedo();
        if (undo) undo->StartSequence();
        TBlockCut blocks;
        if (Navigation().AllowFmtClipboard) blocks = PlanBlockCut(*this, rect);
        // The cells emptied, by real column. The cell that stands for a hidden base is the base's:
        // its undo must give the base's text back, not the covered cell's own.
        std::vector<ui::TPoint> cut;
        for (int r = rect.Top; r <= rect.Bottom; ++r)
            for (int c = rect.Left; c <= rect.Right; ++c) {
                const int real = EditedRealCol(c, r);
                if ((IsEditable(real, r) || Navigation().AllowClipboardAlways) && !blocks.Covers(real, r))
                    cut.push_back({real, r});
            }
        // A block whose base row hides is cut at the cell that stands in for its base, in the cut's
        // step, as typing there cuts it: the emptied cell would otherwise go under the block once
        // the base row shows again, and the base row's text show as though nothing was cut.
        for (const ui::TPoint& p : cut) CutBlockAtStandIn(p.X, p.Y);
        const auto empty = [&](const std::vector<ui::TPoint>& cells) {
            for (const ui::TPoint& p : cells) {
                if (undo) undo->RegisterChange(p.X, p.Y, GetCellEx(p.X, p.Y), QString());
                SetCellEx(p.X, p.Y, QString());
            }
        };
        // With the cell format the cells leave their blocks and give up their properties first
        // (in the same step: undo gives the properties back and merges the blocks again after it
        // gave the texts back), so that the texts are recorded as texts: a cell's undo value is
        // its check box's state while it has one. Then the texts as they show, a block's through
        // its cells, and the covered cells' own texts, now their own.
        // Each block is split before its properties go, so the merge count follows it out and back.
        for (const ui::TPoint& p : blocks.Bases) SplitCells(p.X, p.Y);
        for (const ui::TPoint& p : blocks.Freed) {
            if (undo && undo->Grid() == this)
                undo->FreeCellProps(p.X, p.Y);
            else
                FreeCellPropsRect(p.X, p.Y, p.X, p.Y);
        }
        empty(cut);
        empty(blocks.Covered);
        if (undo) undo->StopSequence();
        if (ShowModified().Enabled)
            for (int r = rect.Top; r <= rect.Bottom; ++r) SetRowModified(r, true);
    };
    // A disjunct selection empties what was copied, the normal cells of its rows or columns, as
    // the rectangle's cut does: the fixed cells keep their captions, and undo gives the cells back.
    // Selected rows or columns side by side are cut together, so a block lying inside them leaves
    // whole with the cell format.
    const auto cutRuns = [&](int first, int end, const auto& selected, const auto& rectOf) {
        for (int k = first; k < end; ++k) {
            if (!selected(k)) continue;
            int last = k;
            while (last + 1 < end && selected(last + 1)) ++last;
            cutRect(rectOf(k, last));
            k = last;
        }
    };
    if (MouseActions().DisjunctRowSelect()) {
        cutRuns(
            FixedRows(), RowCount(),
            [&](int r) { return GetRowSelect(MouseActions().RowSelectPersistent ? DisplToRealRow(r) : r); },
            [&](int r1, int r2) {
                return ui::TGridRect{FixedCols(), r1, ColCount() - FixedRightCols() - 1, r2};
            });
    } else if (MouseActions().DisjunctColSelect()) {
        cutRuns(
            FixedCols(), ColCount(), [&](int c) { return GetColSelect(c); },
            [&](int c1, int c2) {
                return ui::TGridRect{c1, FixedRows(), c2, RowCount() - FixedFooters() - 1};
            });
    } else {
        cutRect(s);
    }
    FClipLastOp = coCut;
    if (OnCellsChanged)
        OnCellsChanged(this, {remembered.Left, remembered.Top, remembered.Right, remembered.Bottom});
    if (Navigation().ClipboardCutAction == caRemove && (Options() & ui::goRowSelect)) {
        if (MouseActions().DisjunctRowSelect()) {
            TIntList rows(0, 0);
            for (int r = FixedRows(); r < RowCount(); ++r)
                if (GetRowSelect(r)) rows.Add(r);
            ClearRowSelectFlags();
            RemoveRowList(rows);
        } else {
            RemoveRows(Selection().Top, Selection().Bottom - Selection().Top + 1);
        }
    }
    if (NumHiddenColumns() > 0) Invalidate();
}

void ZOzeVuzuroVize::CutToClipboard() {
    const ui::TGridRect r{SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()};
    CopyToClipboardCore(r, false);
    for (int row = r.Top; row <= r.Bottom; ++row) {
        for (int c = r.Left; c <= r.Right; ++c) {
            const int real = EditedRealCol(c, row);
            if (IsEditable(real, row) || Navigation().AllowClipboardAlways) SetCellEx(real, row, QString());
        }
        if (ShowModified().Enabled) SetRowModified(row, true);
    }
    if (Navigation().ClipboardCutAction == caRemove && (Options() & ui::goRowSelect))
        RemoveRows(r.Top, r.Bottom - r.Top + 1);
    FClipLastOp = coCut;
}

void ZOzeVuzuroVize::CopyToClipBoardAsHTML() {
    // The page itself: the Windows clipboard header has no reader here, text/html is the page.
    const QString html = SaveToHTMLString(QString());
    ui::TClipboard& clip = ui::Clipboard();
    clip.Open();
    clip.SetAsText(html);
    clip.SetFormat(CF_HTMLPAGE(), html.toUtf8());
    clip.Close();
}

}  // namespace grid
