// Highlighting ("hi" tags) and error marking ("e" tags) of matches in cell texts, by cell, column,
// row or grid, their removal, and running the cell checker over cells.
#include "grid/core/string_grid.h"
#include "grid/support/html_text.h"

namespace grid {

namespace {
// Wraps matches of a search text in tag pairs kept inside the cell text, takes those pairs out
// again, and runs the attached cell checker over cells. The cell, column, row and grid variants
// work out an inclusive range and pass it with one of two tags to TagRange or UnTagRange, which
// read and rewrite the cells. Nothing else records what is tagged, so removal searches the cell
// texts again. Checking goes through CheckCells to CheckCell, which shares the error tag with the
// marking routines.
const QString kHighlightTag = QStringLiteral("hi");
// Has to differ from kHighlightTag: removal goes by tag, and that is what lets error marks be
// taken off while highlights stay.
const QString kMarkTag = QStringLiteral("e");
}  // namespace

// Takes both texts as they are. TagRange escapes its search text first, so a caller of this
// function whose s is HTML has to pass text already escaped.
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
    // Both ends are included, so a single cell is passed as the same column and row twice, and a
    // range whose end lies before its start does nothing.
    for (int r = fromRow; r <= toRow; ++r)
        for (int c = fromCol; c <= toCol; ++c) {
            // A cell that IsBaseCell turns down is neither read nor written.
            if (!IsBaseCell(c, r)) continue;
            // With an OnGetDisplText handler the text comes through GetCellEx, otherwise straight
            // from GetGridCell. In both cases SetCellEx writes the result.
            const QString old = OnGetDisplText ? GetCellEx(c, r) : GetGridCell(c, r);
            const QString wrapped = WrapMatchesInHTMLTag(old, search, tag, fullText, doCase);
            // Cells without a match keep their text and cause no write.
            if (wrapped != old) SetCellEx(c, r, wrapped);
        }
}

// Visits cells as TagRange does, but writes each base cell back even when it held no such tag.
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

namespace {
// The ranges of the routines below, inclusive. Without doFixed a range leaves out the fixed rows
// and columns at both ends; `hidden` columns are added to the last column where a routine reaches
// the hidden columns too.
struct TTagRange {
    // The order column, row, column, row matters: the functions below fill the struct by position
    // in braces.
    int FromCol, FromRow, ToCol, ToRow;
};

// With 10 rows, 1 fixed row and 1 fixed footer the rows are 1 to 8 without doFixed and 0 to 9 with
// it.
TTagRange ColumnRange(const ZOzeVuzuroVize& g, bool doFixed, int col) {
    return {col, doFixed ? 0 : g.FixedRows(), col, g.RowCount() - 1 - (doFixed ? 0 : g.FixedFooters())};
}

// With ColCount 5, 1 fixed column, no fixed right columns and hidden 2, the columns run from 1 to
// 5 - 1 - 0 + 2 = 6 without doFixed.
TTagRange RowRange(const ZOzeVuzuroVize& g, bool doFixed, int row, int hidden) {
    return {doFixed ? 0 : g.FixedCols(), row, g.ColCount() - 1 - (doFixed ? 0 : g.FixedRightCols()) + hidden,
            row};
}

TTagRange GridRange(const ZOzeVuzuroVize& g, bool doFixed, int hidden) {
    // Only the rows of the first range and the columns of the second are used; the zeros passed as
    // column and row are dropped.
    const TTagRange rows = ColumnRange(g, doFixed, 0), cols = RowRange(g, doFixed, 0, hidden);
    return {cols.FromCol, rows.FromRow, cols.ToCol, rows.ToRow};
}
}  // namespace

void ZOzeVuzuroVize::HilightInCell(bool doCase, int col, int row, const QString& hiText, bool fullText) {
    TagRange(col, row, col, row, hiText, kHighlightTag, fullText, doCase);
}

void ZOzeVuzuroVize::HilightInCol(bool doFixed, bool doCase, int col, const QString& hiText, bool fullText) {
    const TTagRange r = ColumnRange(*this, doFixed, col);
    TagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, hiText, kHighlightTag, fullText, doCase);
}

void ZOzeVuzuroVize::HilightInRow(bool doFixed, bool doCase, int row, const QString& hiText, bool fullText) {
    // Passing 0 for hidden ends the range at the last column ColCount counts, while UnHilightInRow
    // goes on into the hidden ones.
    const TTagRange r = RowRange(*this, doFixed, row, 0);
    TagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, hiText, kHighlightTag, fullText, doCase);
}

void ZOzeVuzuroVize::HilightInGrid(bool doFixed, bool doCase, const QString& hiText, bool fullText) {
    // Without doFixed the highlight reaches the hidden columns too.
    const TTagRange r = GridRange(*this, doFixed, doFixed ? 0 : NumHiddenColumns());
    TagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, hiText, kHighlightTag, fullText, doCase);
}

void ZOzeVuzuroVize::MarkInCell(bool doCase, int col, int row, const QString& hiText) {
    TagRange(col, row, col, row, hiText, kMarkTag, false, doCase);
}

void ZOzeVuzuroVize::MarkInCol(bool doFixed, bool doCase, int col, const QString& hiText) {
    const TTagRange r = ColumnRange(*this, doFixed, col);
    TagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, hiText, kMarkTag, false, doCase);
}

void ZOzeVuzuroVize::MarkInRow(bool doFixed, bool doCase, int row, const QString& hiText) {
    const TTagRange r = RowRange(*this, doFixed, row, 0);
    TagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, hiText, kMarkTag, false, doCase);
}

void ZOzeVuzuroVize::MarkInGrid(bool doFixed, bool doCase, const QString& hiText) {
    // Marks stay out of the hidden columns with or without doFixed, unlike the highlight in
    // HilightInGrid.
    const TTagRange r = GridRange(*this, doFixed, 0);
    TagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, hiText, kMarkTag, false, doCase);
}

void ZOzeVuzuroVize::UnHilightInCell(int col, int row) {
    UnTagRange(col, row, col, row, kHighlightTag);
}

void ZOzeVuzuroVize::UnMarkInCell(int col, int row) {
    UnTagRange(col, row, col, row, kMarkTag);
}

void ZOzeVuzuroVize::UnHilightInCol(bool doFixed, int col) {
    const TTagRange r = ColumnRange(*this, doFixed, col);
    UnTagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, kHighlightTag);
}

void ZOzeVuzuroVize::UnMarkInCol(bool doFixed, int col) {
    const TTagRange r = ColumnRange(*this, doFixed, col);
    UnTagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, kMarkTag);
}

// The removals reach the hidden columns in rows and in the whole grid.
void ZOzeVuzuroVize::UnHilightInRow(bool doFixed, int row) {
    const TTagRange r = RowRange(*this, doFixed, row, NumHiddenColumns());
    UnTagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, kHighlightTag);
}

void ZOzeVuzuroVize::UnMarkInRow(bool doFixed, int row) {
    const TTagRange r = RowRange(*this, doFixed, row, NumHiddenColumns());
    UnTagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, kMarkTag);
}

void ZOzeVuzuroVize::UnHilightInGrid(bool doFixed) {
    const TTagRange r = GridRange(*this, doFixed, NumHiddenColumns());
    UnTagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, kHighlightTag);
}

void ZOzeVuzuroVize::UnMarkInGrid(bool doFixed) {
    const TTagRange r = GridRange(*this, doFixed, NumHiddenColumns());
    UnTagRange(r.FromCol, r.FromRow, r.ToCol, r.ToRow, kMarkTag);
}

// ---- checking ------------------------------------------------------------------------------------------

bool ZOzeVuzuroVize::CheckCell(int col, int row) {
    // Without a checker a cell counts as correct and its old marks stay.
    if (!FCellChecker) return true;
    // Marks of an earlier check come off first, so the checker never gets them as text and new
    // marks do not nest in old ones.
    const QString unmarked = RemoveHTMLTagPair(GetCellEx(col, row), kMarkTag);
    if (FCellChecker->GotoCell) FocusCell(col, row);
    QString work = unmarked;
    // Correction runs before marking, so MarkError sees the corrected text.
    if (FCellChecker->UseCorrect) work = FCellChecker->Correct(col, row, unmarked);
    if (FCellChecker->UseMarkError) work = FCellChecker->MarkError(col, row, work);
    // Written even when the checker changed nothing, which is how the marks of a cell that has
    // become correct disappear.
    SetCellEx(col, row, work);
    // Compared with the text without marks, so a corrected cell answers false too: "teh" turned
    // into "the" is a difference.
    return work == unmarked;
}

bool ZOzeVuzuroVize::CheckCells(int fromCol, int fromRow, int toCol, int toRow) {
    if (!FCellChecker) return true;
    FCellChecker->StartCheck();
    // CheckCell moves the focus when GotoCell is set; the position is kept here to go back to at
    // the end.
    const int oldCol = Col(), oldRow = Row();
    bool result = true;
    bool stop = false;
    for (int r = fromRow; r <= toRow && !stop; ++r)
        for (int c = fromCol; c <= toCol; ++c) {
            // CheckCell stands left of && so that it still runs after an earlier cell has failed.
            result = CheckCell(c, r) && result;
            // A result other than OK ends the whole run: break leaves the columns and stop ends
            // the rows.
            if (FCellChecker->LastResult != kCheckResultOK) {
                stop = true;
                break;
            }
        }
    // Reached after an early stop as well, so StartCheck gets its StopCheck.
    FCellChecker->StopCheck();
    if (FCellChecker->GotoCell) FocusCell(oldCol, oldRow);
    return result;
}

// The same rows as ColumnRange, and in CheckRow and CheckGrid the same columns as RowRange without
// hidden ones.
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
