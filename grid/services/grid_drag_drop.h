#pragma once
// The grid's own drop target and drop source: what is dropped on a grid becomes cells (text
// parsed into cells with rows inserted or appended, a cell block, rich text or a URL in one
// cell, a column moved, a CSV or workbook file loaded).
#include <vector>

#include "grid/services/ole_drag_drop.h"

namespace grid {

class ZOzeVuzuroVize;

// The cells a drag of the selection carries (those SelectedText gives): the shown columns
// left .. right of the rows listed.
void SelectedTextCells(ZOzeVuzuroVize& g, int& left, int& right, std::vector<int>& rows);

// Whether the text of those cells carries every one whole: a TAB or a line break in a cell
// splits it into several cells where the text is dropped, and a plain check box's text does not
// carry its state.
bool SelectedTextIsWhole(ZOzeVuzuroVize& g);

// How many cell blocks the grids of this program have taken by drops so far: a drag that offered
// its cells as a block learns from it whether the drop read the block (whole cells) or the text.
int CellBlocksTaken();

// The grid of this program whose drag of cells runs now (nullptr when none), set by its drag:
// a drop learns from it what the dragged text holds.
void SetCellDragSource(ZOzeVuzuroVize* g);
// While a drop parses whole rows dragged out of a grid of this program, the number of leading
// fields of each row that are that grid's row header (0 otherwise): they go into the target's
// row header, and the row's other fields from its first normal column.
int DroppedRowHeaderFields();
// While a drop writes its text into a grid: the drop places its rows by its own settings
// (`OleInsertRows`), not by the clipboard's paste action.
bool TextDropInProgress();

class TGridDropTarget : public TZVGDropTarget {
public:
    explicit TGridDropTarget(ZOzeVuzuroVize* grid) : FGrid(grid) {}
    void DropText(ui::TPoint pt, const QString& s) override;
    void DropStream(ui::TPoint pt, rtl::TMemoryStream& ms) override;
    void DropCol(ui::TPoint pt, int col) override;
    void DropRTF(ui::TPoint pt, const QString& s) override;
    void DropFiles(ui::TPoint pt, const QStringList& files) override;
    void DropURL(ui::TPoint pt, const QString& s) override;
    void DragMouseMove(ui::TPoint pt, bool& allow, TDropFormats formats) override;
    void DragMouseLeave() override;

private:
    // The cell under a screen point, moved to the append position (below the last row) when
    // whole rows are appended; append tells which.
    void DropCell(ui::TPoint pt, bool columnDrag, int& col, int& row, bool& append) const;
    // Rows a drop would insert inside the grid's own dragged rows.
    bool InsideOwnRows(int row, bool append) const;
    // Room for a dropped block of count rows at row: inserted there (appended below the last row)
    // with OleInsertRows. Answers the block's first row.
    int RowsForDrop(int row, bool append, int count);
    // Rich text or a URL into the cell under the pointer when the grid's event for it allows it.
    void DropIntoCell(ui::TPoint pt, const QString& s, bool url);
    ZOzeVuzuroVize* FGrid;
};

class TGridDropSource : public TZVGDropSource {
public:
    explicit TGridDropSource(ZOzeVuzuroVize* grid) : FGrid(grid) {}
    void CurrentEffect(int effect) override;
    // The dragged picture (or header image) follows the pointer; it goes when the drag ends.
    void QueryDrag() override;
    void DragFinished() override;
    // The last copy or move effect shown (0 before any).
    int LastEffect() const { return FLastEffect; }

private:
    ZOzeVuzuroVize* FGrid;
    int FLastEffect = 0;
};

}  // namespace grid
