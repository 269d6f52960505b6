// Highlighting ("hi" tags) and error marking ("e" tags) of matches in cell texts, by cell, column,
// row or grid, their removal, and running the cell checker over cells.
#include "grid/core/string_grid.h"
#include "grid/support/html_text.h"

namespace grid {

namespace {
const QString kHighlightTag = QStringLiteral("hi");
const QString kMarkTag = QStringLiteral("e");
}  // namespace

QString HilightText(bool doCase, const QString& s, const QString& text) {
    return WrapMatchesInHTMLTag(s, text, kHighlightTag, false, doCase);
}

QString MarkText(bool doCase, const QString& s, const QString& text) {
    return WrapMatchesInHTMLTag(s, text, kMarkTag, false, doCase);
}

QString UnHilightText(const QString& s) {
    return RemoveHTMLTagPair(s, kHighlightTag);
}

QString UnMarkText(const QString& s) {
    return RemoveHTMLTagPair(s, kMarkTag);
}

// ---- ranges ------------------------------------------------------------------------------------------

void ZOzeVuzuroVize::TagRange(int fromCol, int fromRow, int toCol, int toRow, const QString& text,
                              const QString& tag, bool fullText, bool doCase) {
    // The search text is matched against the escaped form it has inside HTML cells.
    const QString search = EscapeHTMLText(text, false);
    for (int r = fromRow; r <= toRow; ++r)
        for (int c = fromCol; c <= toCol; ++c) {
            if (!IsBaseCell(c, r)) continue;
            const QString old = OnGetDisplText ? GetCellEx(c, r) : GetGridCell(c, r);
            const QString wrapped = WrapMatchesInHTMLTag(old, search, tag, fullText, doCase);
            if (wrapped != old) SetCellEx(c, r, wrapped);
        }
}

void ZOzeVuzuroVize::UnTagRange(int fromCol, int fromRow, int toCol, int toRow, const QString& tag) {
    for (int r = fromRow; r <= toRow; ++r)
        for (int c = fromCol; c <= toCol; ++c) {
            if (!IsBaseCell(c, r)) continue;
            const QString old = OnGetDisplText ? GetCellEx(c, r) : GetGridCell(c, r);
            // Only the tag's own pairs go: unescaping the whole text first would turn escaped
            // markup such as "&lt;b&gt;" into real tags.
            SetCellEx(c, r, RemoveHTMLTagPair(old, tag));
        }
}

void ZOzeVuzuroVize::HilightInCell(bool doCase, int col, int row, const QString& hiText, bool fullText) {
    TagRange(col, row, col, row, hiText, kHighlightTag, fullText, doCase);
}

void ZOzeVuzuroVize::HilightInCol(bool doFixed, bool doCase, int col, const QString& hiText, bool fullText) {
    const int r1 = doFixed ? 0 : FixedRows(), r2 = doFixed ? RowCount() - 1 : RowCount() - FFixedFooters - 1;
    TagRange(col, r1, col, r2, hiText, kHighlightTag, fullText, doCase);
}

void ZOzeVuzuroVize::HilightInRow(bool doFixed, bool doCase, int row, const QString& hiText, bool fullText) {
    const int c1 = doFixed ? 0 : FixedCols(),
              c2 = doFixed ? ColCount() - 1 : ColCount() - FFixedRightCols - 1;
    TagRange(c1, row, c2, row, hiText, kHighlightTag, fullText, doCase);
}

void ZOzeVuzuroVize::HilightInGrid(bool doFixed, bool doCase, const QString& hiText, bool fullText) {
    if (doFixed)
        TagRange(0, 0, ColCount() - 1, RowCount() - 1, hiText, kHighlightTag, fullText, doCase);
    else
        TagRange(FixedCols(), FixedRows(), ColCount() - FFixedRightCols - 1 + NumHiddenColumns(),
                 RowCount() - FFixedFooters - 1, hiText, kHighlightTag, fullText, doCase);
}

void ZOzeVuzuroVize::MarkInCell(bool doCase, int col, int row, const QString& hiText) {
    TagRange(col, row, col, row, hiText, kMarkTag, false, doCase);
}

void ZOzeVuzuroVize::MarkInCol(bool doFixed, bool doCase, int col, const QString& hiText) {
    const int r1 = doFixed ? 0 : FixedRows(), r2 = doFixed ? RowCount() - 1 : RowCount() - FFixedFooters - 1;
    TagRange(col, r1, col, r2, hiText, kMarkTag, false, doCase);
}

void ZOzeVuzuroVize::MarkInRow(bool doFixed, bool doCase, int row, const QString& hiText) {
    const int c1 = doFixed ? 0 : FixedCols(),
              c2 = doFixed ? ColCount() - 1 : ColCount() - FFixedRightCols - 1;
    TagRange(c1, row, c2, row, hiText, kMarkTag, false, doCase);
}

void ZOzeVuzuroVize::MarkInGrid(bool doFixed, bool doCase, const QString& hiText) {
    if (doFixed)
        TagRange(0, 0, ColCount() - 1, RowCount() - 1, hiText, kMarkTag, false, doCase);
    else
        TagRange(FixedCols(), FixedRows(), ColCount() - FFixedRightCols - 1, RowCount() - FFixedFooters - 1,
                 hiText, kMarkTag, false, doCase);
}

void ZOzeVuzuroVize::UnHilightInCell(int col, int row) {
    UnTagRange(col, row, col, row, kHighlightTag);
}

void ZOzeVuzuroVize::UnMarkInCell(int col, int row) {
    UnTagRange(col, row, col, row, kMarkTag);
}

void ZOzeVuzuroVize::UnHilightInCol(bool doFixed, int col) {
    const int r1 = doFixed ? 0 : FixedRows(), r2 = doFixed ? RowCount() - 1 : RowCount() - FFixedFooters - 1;
    UnTagRange(col, r1, col, r2, kHighlightTag);
}

void ZOzeVuzuroVize::UnMarkInCol(bool doFixed, int col) {
    const int r1 = doFixed ? 0 : FixedRows(), r2 = doFixed ? RowCount() - 1 : RowCount() - FFixedFooters - 1;
    UnTagRange(col, r1, col, r2, kMarkTag);
}

void ZOzeVuzuroVize::UnHilightInRow(bool doFixed, int row) {
    const int c1 = doFixed ? 0 : FixedCols();
    const int c2 = (doFixed ? ColCount() - 1 : ColCount() - FFixedRightCols - 1) + NumHiddenColumns();
    UnTagRange(c1, row, c2, row, kHighlightTag);
}

void ZOzeVuzuroVize::UnMarkInRow(bool doFixed, int row) {
    const int c1 = doFixed ? 0 : FixedCols();
    const int c2 = (doFixed ? ColCount() - 1 : ColCount() - FFixedRightCols - 1) + NumHiddenColumns();
    UnTagRange(c1, row, c2, row, kMarkTag);
}

void ZOzeVuzuroVize::UnHilightInGrid(bool doFixed) {
    if (doFixed)
        UnTagRange(0, 0, AllColCount() - 1, RowCount() - 1, kHighlightTag);
    else
        UnTagRange(FixedCols(), FixedRows(), AllColCount() - FFixedRightCols - 1,
                   RowCount() - FFixedFooters - 1, kHighlightTag);
}

void ZOzeVuzuroVize::UnMarkInGrid(bool doFixed) {
    if (doFixed)
        UnTagRange(0, 0, AllColCount() - 1, RowCount() - 1, kMarkTag);
    else
        UnTagRange(FixedCols(), FixedRows(), AllColCount() - FFixedRightCols - 1,
                   RowCount() - FFixedFooters - 1, kMarkTag);
}

// ---- checking ------------------------------------------------------------------------------------------

bool ZOzeVuzuroVize::CheckCell(int col, int row) {
    if (!FCellChecker) return true;
    const QString unmarked = RemoveHTMLTagPair(GetCellEx(col, row), kMarkTag);
    if (FCellChecker->GotoCell) FocusCell(col, row);
    QString work = unmarked;
    if (FCellChecker->UseCorrect) work = FCellChecker->Correct(col, row, unmarked);
    if (FCellChecker->UseMarkError) work = FCellChecker->MarkError(col, row, work);
    SetCellEx(col, row, work);
    return work == unmarked;
}

bool ZOzeVuzuroVize::CheckCells(int fromCol, int fromRow, int toCol, int toRow) {
    if (!FCellChecker) return true;
    FCellChecker->StartCheck();
    const int oldCol = Col(), oldRow = Row();
    bool result = true;
    bool stop = false;
    for (int r = fromRow; r <= toRow && !stop; ++r)
        for (int c = fromCol; c <= toCol; ++c) {
            result = CheckCell(c, r) && result;
            if (FCellChecker->LastResult != kCheckResultOK) {
                stop = true;
                break;
            }
        }
    FCellChecker->StopCheck();
    if (FCellChecker->GotoCell) FocusCell(oldCol, oldRow);
    return result;
}

bool ZOzeVuzuroVize::CheckCol(bool doFixed, int col) {
    return doFixed ? CheckCells(col, 0, col, RowCount() - 1)
                   : CheckCells(col, FixedRows(), col, RowCount() - FFixedFooters - 1);
}

bool ZOzeVuzuroVize::CheckRow(bool doFixed, int row) {
    return doFixed ? CheckCells(0, row, ColCount() - 1, row)
                   : CheckCells(FixedCols(), row, ColCount() - FFixedRightCols - 1, row);
}

bool ZOzeVuzuroVize::CheckGrid(bool doFixed) {
    return doFixed ? CheckCells(0, 0, ColCount() - 1, RowCount() - 1)
                   : CheckCells(FixedCols(), FixedRows(), ColCount() - FFixedRightCols - 1,
                                RowCount() - FFixedFooters - 1);
}

}  // namespace grid
