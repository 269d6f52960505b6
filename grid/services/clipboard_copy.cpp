// Clipboard copy and cut: a block of cells as text, the top-left cell's rich text and the block as
// a cell stream, all put on the clipboard in one transaction; a cut empties (or removes) what it
// copied, as one undo step.
#include <QTextDocument>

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
    const ui::TGridRect remembered = Selection();
    CopySelectionToClipboard();
    const ui::TGridRect s = Selection();
    if (MouseActions().DisjunctRowSelect()) {
        for (int r = FixedRows(); r < RowCount(); ++r) {
            if (!GetRowSelect(MouseActions().RowSelectPersistent ? DisplToRealRow(r) : r)) continue;
            ClearRows(r, 1);
            if (ShowModified().Enabled) SetRowModified(r, true);
        }
    } else if (MouseActions().DisjunctColSelect()) {
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (GetColSelect(c)) ClearCols(c, 1);
    } else {
        TZvGridUndoRedo* undo = UndoRedo();
        if (undo) undo->StartSequence();
        for (int r = s.Top; r <= s.Bottom; ++r)
            for (int c = s.Left; c <= s.Right; ++c) {
                // The cell that stands for a hidden base is the base's: its undo must give the
                // base's text back, not the covered cell's own.
                const int real = EditedRealCol(c, r);
                if (!IsEditable(real, r) && !Navigation().AllowClipboardAlways) continue;
                if (undo) undo->RegisterChange(real, r, GetCellEx(real, r), QString());
                SetCellEx(real, r, QString());
            }
        if (undo) undo->StopSequence();
        if (ShowModified().Enabled)
            for (int r = s.Top; r <= s.Bottom; ++r) SetRowModified(r, true);
        if (Navigation().AllowFmtClipboard)
            FreeCellPropsRect(RealColIndex(s.Left), s.Top, RealColIndex(s.Right), s.Bottom);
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
