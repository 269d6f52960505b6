#pragma once
// The grid's own drop target and drop source: what is dropped on a grid becomes cells (text
// parsed into cells with rows inserted or appended, a cell block, rich text or a URL in one
// cell, a column moved, a CSV or workbook file loaded).
#include <memory>
#include <vector>

#include "grid/services/ole_drag_drop.h"

namespace ui {
class TTimer;
}

namespace grid {

class ZOzeVuzuroVize;

// The cells a drag of the selection carries (those SelectedText gives): the shown columns
// left .. right of the rows listed.
void SelectedTextCells(ZOzeVuzuroVize& g, int& left, int& right, std::vector<int>& rows);

// Whether the text of those cells carries every one whole: a TAB or a line break in a cell
// splits it into several cells where the text is dropped, and a plain check box's text does not
// carry its state.
bool SelectedTextIsWhole(ZOzeVuzuroVize& g);

// Whether those cells hold part of a merged block without the whole of it (its base or a column
// that shows left out; a hidden column inside it cuts nothing, BlockWrittenWhole): the part lands
// as plain cells showing the block's text, while the block's other cells keep showing it in the
// source, so such a drag can only copy.
bool SelectedCellsCutABlock(ZOzeVuzuroVize& g);

// One drag of cells between the grids of this program, made by its source for the drag's run
// (a drop of another program's text makes one for its own run): what the source, the grid it is
// dropped on and the text parsing of the drop share. The innermost one alive is the current one.
class TGridDrag {
public:
    explicit TGridDrag(ZOzeVuzuroVize* source);
    ~TGridDrag();
    TGridDrag(const TGridDrag&) = delete;
    TGridDrag& operator=(const TGridDrag&) = delete;
    static TGridDrag* Current();

    // The grid whose cells are dragged (nullptr: another program's): a drop learns from it what
    // the dragged text holds.
    ZOzeVuzuroVize* Source() const { return FSource; }
    // The fixed columns of the source when its whole rows are dragged, each row beginning with its
    // row header; -1 for any other drag.
    int SourceRowHeaderCols() const;
    // A drop read the drag's cell block (whole cells) rather than its text.
    void BlockTaken() { FBlockTaken = true; }
    bool WasBlockTaken() const { return FBlockTaken; }

    // While a drop parses its text into cells: the number of leading fields of each row that are
    // the source's row header (they go into the target's row header, the row's other fields from
    // its first normal column), and that the drop places its rows by its own settings
    // (`OleInsertRows`), not by the clipboard's paste action.
    class TTextDrop {
    public:
        TTextDrop(TGridDrag& drag, int rowHeaderFields) : FDrag(drag) {
            FDrag.FRowHeaderFields = rowHeaderFields;
            FDrag.FTextDropping = true;
        }
        ~TTextDrop() {
            FDrag.FRowHeaderFields = 0;
            FDrag.FTextDropping = false;
        }
        TTextDrop(const TTextDrop&) = delete;
        TTextDrop& operator=(const TTextDrop&) = delete;

    private:
        TGridDrag& FDrag;
    };
    // What the text parsing reads of the current drag (0 and false when no drop parses).
    static int DroppedRowHeaderFields();
    static bool TextDropInProgress();

private:
    ZOzeVuzuroVize* FSource;
    TGridDrag* FOuter;
    bool FBlockTaken = false;
    int FRowHeaderFields = 0;
    bool FTextDropping = false;
};

class TGridDropTarget : public TZVGDropTarget {
public:
    explicit TGridDropTarget(ZOzeVuzuroVize* grid);
    ~TGridDropTarget() override;
    // How often the grid scrolls on while the pointer rests at an edge during a drag (ms).
    static constexpr unsigned kEdgeScrollInterval = 150;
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
    // One scrolling step when the pointer (client pixels) is at an edge over the cell; answers
    // whether it is at an edge where the grid scrolls.
    bool EdgeScroll(ui::TPoint client, int col, int row);
    void PaceEdgeScroll(bool atEdge, ui::TPoint pt, TDropFormats formats);
    void StopEdgeScroll();
    ZOzeVuzuroVize* FGrid;
    std::unique_ptr<ui::TTimer> FEdgeTimer;
    ui::TPoint FEdgePoint;
    TDropFormats FEdgeFormats = 0;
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
