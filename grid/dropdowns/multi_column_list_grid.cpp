// The multi-column drop-down's list: loading from the drop-down, sizing columns to their content and
// rows to wrapped text, painting the cells, and the keys and clicks that make a choice.
#include "grid/dropdowns/multi_column_drop_down.h"
#include "grid/support/draw_gradient.h"
#include "platform/ui/application.h"
#include "platform/ui/image_list.h"
#include "platform/ui/screen.h"

namespace grid::ZazAdazeZidovoDodaZuda {

using namespace ui;

namespace {
// Once any column wraps, this floor replaces the drop-down's row height for the item rows: with
// DropDownRowHeight 40 and one line of wrapped text, the row comes out near 24, not 40.
constexpr int kMinWrappedRowHeight = 24;
constexpr int kHeaderGradientSteps = 80;
// A selected cell without a drop-down: the system colour of an active caption.
constexpr TColor kUnselectedHighlight = clActiveCaption;

// Only the all-zero rectangle counts; one with no width at another position is not empty.
bool Empty(const TRect& r) {
    return r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0;
}
}  // namespace

TZvColGrid::TZvColGrid(TComponent* owner) : TStringGrid(owner), FColumns(this) {
    SetFixedCols(0);
    SetFixedRows(1);
    SetOptions((Options() | goHorzLine | goRowSelect) & ~(goRangeSelect | goDrawFocusSelected));
    // With default drawing off, DrawCell has to paint everything in a cell: background, selection,
    // lines, image and text.
    SetDefaultDrawing(false);
    // The list draws its own lines of GridLineWidth.
    TStringGrid::SetGridLineWidth(0);
    SetBorderWidth(0);
    FOldRow = Row();
}

TZvColGrid::~TZvColGrid() {
    DuvAdevAvoz = nullptr;
}

// Only the list's own width changes. The base width is set back to 0 so that the cells stay
// adjacent and DrawCell can paint the lines inside them.
void TZvColGrid::SetGridLineWidth(int v) {
    FGridLineWidth = v;
    TStringGrid::SetGridLineWidth(0);
    Invalidate();
}

// Also false while the list has no parent. AutoSizeColumn and WordWrapRowHeights then return at
// once, so a list loaded before it is placed in the pop-up keeps the configured widths and
// heights.
bool TZvColGrid::InPopup() const {
    return dynamic_cast<const TDropDownForm*>(Parent()) != nullptr;
}

// Grid rows are shifted by the header: with one fixed row, row 1 is item 0, and row 0 gives -1 and
// so no item. The pointer refers into the drop-down's collection and is valid only while that item
// exists.
const TDropDownItem* TZvColGrid::RowItem(int row) const {
    if (!DuvAdevAvoz) return nullptr;
    const int i = row - FixedRows();
    return i >= 0 && i < DuvAdevAvoz->Items().Count() ? &DuvAdevAvoz->Items().Items(i) : nullptr;
}

// With a drop-down attached the grid's own cells are ignored, so the header row and rows past the
// last item measure as empty text.
QString TZvColGrid::CellText(int col, int row) const {
    if (!DuvAdevAvoz) return Cells(col, row);
    const TDropDownItem* item = RowItem(row);
    return item ? ItemText(*item, col) : QString();
}

// Copies the drop-down's settings into the list, which then works on its own columns: widths found
// by AutoSizeColumns do not reach the drop-down. The steps go from general to specific. Column
// widths must be final before WordWrapRowHeights measures text against them, and the default row
// height is set before single rows get theirs.
void TZvColGrid::LoadFromDropDown(TZazAdazeZidovoDodaZuda* d) {
    if (!d) return;
    DuvAdevAvoz = d;
    FColumns.Assign(d->Columns());
    SetColCount(FColumns.Count());
    // One row more than there are items, for the header: three items give four rows, and an empty
    // list keeps the header row alone.
    SetRowCount(d->Items().Count() + 1);
    if (RowCount() > 1) {
        SetFixedRows(1);
        SetRow(1);
        SetRowCount(d->Items().Count() + 1);
    }
    for (int k = 0; k < FColumns.Count(); ++k) SetColWidths(k, FColumns.Items(k).Width);
    LineColor = d->LineColor;
    FixedLineColor = d->FixedLineColor;
    HeaderColor = d->HeaderColor;
    HeaderColorTo = d->HeaderColorTo;
    HeaderHeight = d->HeaderHeight;
    FHeaderFont.Assign(d->HeaderFont());
    Images = d->Images;
    SetOptions(d->ColumnSizing ? Options() | goColSizing : Options() & ~goColSizing);
    AutoSizeColumns();
    SetDefaultRowHeight(std::max(1, d->DropDownRowHeight));
    WordWrapRowHeights();
    SetRowHeights(0, std::max(1, d->HeaderHeight));
}

// The scroll bar is counted when the rows in view do not make up all rows: 6 visible rows and 1
// header against a RowCount of 11 add its width. The result therefore depends on the list's
// current height, which must be set first.
int TZvColGrid::TotalWidth() const {
    int w = 2 * BorderWidth();
    for (int k = 0; k < ColCount(); ++k) w += ColWidths(k);
    if (VisibleRowCount() + FixedRows() != RowCount()) w += GetSystemMetrics(SM_CXVSCROLL);
    return w;
}

// Position comes from CellRect, size from the stored width and height. A row 22 high that starts
// at 100 ends at 122 even if the list is cut off at 110, so its content is not squeezed into the
// visible part.
TRect TZvColGrid::GetCellRect(int col, int row) const {
    if (col < 0 || row < 0) return {};
    const TRect r = CellRect(col, row);
    if (Empty(r)) return r;
    return {r.Left, r.Top, r.Left + ColWidths(col), r.Top + RowHeights(row)};
}

// ---- sizing to the content ----------------------------------------------------------------------

void TZvColGrid::AutoSizeColumns() {
    for (int k = 0; k < FColumns.Count(); ++k)
        if (FColumns.Items(k).AutoSize) AutoSizeColumn(k);
}

// The width is that of the widest item cell; header text is not measured. An image 16 wide beside
// text 50 wide needs 16 + 4 + 50 + 6 = 76. When no row has content the width becomes 0.
void TZvColGrid::AutoSizeColumn(int col) {
    if (!InPopup() || col < 0 || col >= FColumns.Count() || col >= ColCount()) return;
    TDropDownColumn& column = FColumns.Items(col);
    TCanvas canvas;
    canvas.Font.Assign(column.Font());
    int w = 0;
    for (int r = FixedRows(); r < RowCount(); ++r) {
        const TDropDownItem* item = RowItem(r);
        int cell = 0;
        if (column.ColumnType == ctImage && item && item->ImageIndex >= 0 && Images)
            cell += Images->Width() + 4;
        const QString text = CellText(col, r);
        if (!text.isEmpty()) cell += canvas.TextWidth(text) + 6;
        w = std::max(w, cell);
    }
    // The column and the grid both store the width, so they are changed together.
    column.Width = w;
    SetColWidths(col, w);
}

// Each item row takes the height of its tallest wrapping column; the others have no say. Text 40
// high gives 40 + 6 = 46, while text 16 high gives 22 and is raised to 24. Image and text stand
// side by side, so the larger counts, not their sum.
void TZvColGrid::WordWrapRowHeights() {
    bool any = false;
    for (int k = 0; k < FColumns.Count(); ++k) any = any || FColumns.Items(k).Wordwrap;
    if (!any || !InPopup()) return;
    TCanvas canvas;
    for (int r = FixedRows(); r < RowCount(); ++r) {
        const TDropDownItem* item = RowItem(r);
        int height = kMinWrappedRowHeight;
        for (int k = 0; k < FColumns.Count() && k < ColCount(); ++k) {
            const TDropDownColumn& column = FColumns.Items(k);
            if (!column.Wordwrap) continue;
            int candidate = 0;
            if (column.ColumnType == ctImage && item && item->ImageIndex >= 0 && Images)
                candidate = Images->Height() + 6;
            const QString text = CellText(k, r);
            if (!text.isEmpty()) {
                canvas.Font.Assign(column.Font());
                // The box fixes the width at which the text breaks; its height may start at 0
                // because DT_CALCRECT only measures.
                TRect box{0, 0, ColWidths(k), 0};
                const int h =
                    canvas.DrawText(text, box, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
                candidate = std::max(candidate, h + 6);
            }
            height = std::max(height, candidate);
        }
        SetRowHeights(r, height);
    }
}

// ---- painting -----------------------------------------------------------------------------------

void TZvColGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    TCanvas& canvas = Canvas();
    TZazAdazeZidovoDodaZuda* d = DuvAdevAvoz;
    // A drawing handler takes over the whole cell, header cells included: no background, line or
    // text is painted here and OnDropDownGetItemText is not fired.
    if (d && d->OnDropDownDrawItem) {
        d->OnDropDownDrawItem(d, col, row, canvas, rect);
        return;
    }
    // Place of the cell in its row for the selection background: 0 for a single column, 1 first, 2
    // last, 3 between. Three columns give 1, 3, 2.
    const std::uint8_t position = ColCount() == 1 ? 0 : col == 0 ? 1 : col == ColCount() - 1 ? 2 : 3;
    TRect r = GetCellRect(col, row);
    const bool header = row < FixedRows();
    int image = -1;
    QString text = Cells(col, row);
    TColor colour = Color();
    TAlignment alignment = taLeftJustify;
    bool wrap = false, ellipsis = false;
    // Fixed columns and columns without a definition get no entry here and fall back to the grid's
    // colour, left alignment and the header font.
    const TDropDownColumn* column =
        col >= FixedCols() && col < FColumns.Count() ? &FColumns.Items(col) : nullptr;
    if (column) {
        colour = column->Color;
        alignment = column->Alignment;
        wrap = column->Wordwrap;
        ellipsis = column->Ellipsis;
        canvas.Font.Assign(column->Font());
        if (const TDropDownItem* item = header ? nullptr : RowItem(row)) {
            if (column->ColumnType == ctImage) image = item->ImageIndex;
            // An item with too few entries keeps the text read from the grid cell above.
            if (col < item->Text.size()) text = item->Text.at(col);
        }
    } else {
        canvas.Font.Assign(FHeaderFont);
    }
    // Fired for header cells too, but there the column's Header replaces the handler's text
    // further down.
    if (d && d->OnDropDownGetItemText) d->OnDropDownGetItemText(d, col, row, text);

    const bool selected = !header && (state & gdSelected);
    if (!header) {
        if (!selected) {
            canvas.Brush.SetColor(colour);
            // The pen matches the brush so that the rectangle shows no border of its own.
            canvas.Pen.SetColor(colour);
            canvas.Pen.SetWidth(1);
            canvas.Rectangle(r);
        } else if (d) {
            d->DrawSelectionBackground(canvas, r, colour, position);
        } else {
            canvas.Brush.SetColor(kUnselectedHighlight);
            canvas.FillRect(r);
        }
    } else {
        if (column) text = column->Header;
        image = -1;
        // Without HeaderColor nothing is filled; without only HeaderColorTo the header is one flat
        // colour.
        if (HeaderColor == clNone || HeaderColorTo == clNone) {
            if (HeaderColor != clNone) {
                canvas.Brush.SetColor(HeaderColor);
                canvas.FillRect(r);
            }
        } else if (d) {
            d->DrawGradientBackground(canvas, HeaderColor, HeaderColorTo, kHeaderGradientSteps, r, true);
        } else {
            DrawGradient(canvas, HeaderColor, HeaderColorTo, kHeaderGradientSteps, r, false);
        }
    }

    // Lines along the bottom and the right edge.
    const bool lines = header || FGridLineWidth > 0;
    if (lines) {
        // Moves the line in from the edge so that its full thickness stays inside the cell: width
        // 1 gives 1, the last pixel row, and width 3 gives 2, covering the last three.
        const int b = header ? 1 : (FGridLineWidth + 1) / 2;
        canvas.Pen.SetColor(header ? FixedLineColor : LineColor);
        canvas.Pen.SetWidth(header ? 1 : FGridLineWidth);
        if (Options() & (header ? goFixedHorzLine : goHorzLine)) {
            canvas.MoveTo(r.Left - b + 1, r.Bottom - b);
            canvas.LineTo(r.Right - b + 1, r.Bottom - b);
        }
        if (Options() & (header ? goFixedVertLine : goVertLine)) {
            canvas.MoveTo(r.Right - b, r.Bottom - b);
            canvas.LineTo(r.Right - b, r.Top - b);
        }
        canvas.Pen.SetWidth(1);
    }

    r = {r.Left + FGridLineWidth, r.Top + FGridLineWidth, r.Right - FGridLineWidth,
         r.Bottom - FGridLineWidth};
    int textLeft = r.Left + 2;
    if (Images && image >= 0) {
        // An image lower than the cell is centred, a taller one starts at the top. In a space 20
        // high, an image of 16 is moved down by 2.
        const int y =
            Images->Height() < r.Bottom - r.Top ? r.Top + (r.Bottom - r.Top - Images->Height()) / 2 : r.Top;
        Images->Draw(canvas, r.Left + 2, y, image);
        textLeft = r.Left + Images->Width() + 4;
    }
    if (text.isEmpty()) return;
    // Must follow the assignment of the column font, which would overwrite the colour.
    if (selected && d) canvas.Font.SetColor(d->SelectionTextColor);
    if (header) canvas.Font.Assign(FHeaderFont);
    // A clear brush lets the text keep the background painted above; the solid style is restored
    // afterwards for the next cell.
    canvas.Brush.SetStyle(bsClear);
    std::uint32_t format = DT_NOPREFIX | DT_EXPANDTABS | DT_VCENTER;
    format |= wrap ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE;
    format |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (ellipsis) format |= DT_END_ELLIPSIS;
    TRect box{textLeft, r.Top, r.Right, r.Bottom};
    canvas.DrawText(text, box, format);
    canvas.Brush.SetStyle(bsSolid);
}

// ---- keys and the mouse -------------------------------------------------------------------------

void TZvColGrid::DoSelect() {
    if (OnSelect) OnSelect(this);
}

void TZvColGrid::KeyDown(std::uint16_t& key, TShiftState shift) {
    // Set before the base class moves the row, so that code reacting to the move already sees it
    // as a choice.
    FConfirmSelection = true;
    if ((shift & ssAlt) && (key == VK_UP || key == VK_DOWN)) {
        // Alt+Up and Alt+Down close the pop-up through the edit.
        if (DuvAdevAvoz) SendMessage(DuvAdevAvoz, WM_KEYDOWN, key, 0);
        return;
    }
    // The base class receives the key by reference and may change it, so Return is recognised from
    // this copy.
    const std::uint16_t pressed = key;
    TStringGrid::KeyDown(key, shift);
    if (pressed == VK_RETURN) DoSelect();
}

void TZvColGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    FConfirmSelection = true;
    // Taken before the base class moves the row, so OldRow is the row that was current before the
    // click.
    FOldRow = Row();
    TStringGrid::MouseDown(button, shift, x, y);
}

void TZvColGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TStringGrid::MouseUp(button, shift, x, y);
    const TGridCoord cell = MouseCoord(x, y);
    // The choice is made on release, and only over an item row; the header and the area below the
    // last row choose nothing.
    if (cell.Y >= FixedRows() && cell.Y < RowCount()) DoSelect();
}

bool TZvColGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    // The wheel only moves the highlight: the row it leaves is no choice.
    FMouseWheelSelection = true;
    // Stays false after the wheel until the next key or mouse press, whereas the wheel flag is set
    // only while the base class moves the row.
    FConfirmSelection = false;
    const bool handled = TStringGrid::DoMouseWheelDown(shift, mousePos);
    FMouseWheelSelection = false;
    return handled;
}

bool TZvColGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    FMouseWheelSelection = true;
    FConfirmSelection = false;
    const bool handled = TStringGrid::DoMouseWheelUp(shift, mousePos);
    FMouseWheelSelection = false;
    return handled;
}

void TZvColGrid::WMKeyDown(TMessage& m) {
    if (m.WParam == VK_TAB) return;  // the list never moves the focus with Tab
    TStringGrid::WMKeyDown(m);
}

// Asks for arrows and Tab to come to the list instead of moving the focus in a dialog; WMKeyDown
// then drops the Tab.
void TZvColGrid::WMGetDlgCode(TMessage& m) {
    m.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
}

}  // namespace grid::ZazAdazeZidovoDodaZuda
