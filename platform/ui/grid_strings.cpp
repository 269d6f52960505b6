// The draw grid's events and the string grid's sparse store of texts and objects.
#include "platform/ui/grids.h"

#include <algorithm>
#include <cstdint>

namespace ui {

// ---- TCustomDrawGrid --------------------------------------------------------------------------

bool TCustomDrawGrid::SelectCell(int col, int row) {
    bool can = TCustomGrid::SelectCell(col, row);
    if (OnSelectCell) OnSelectCell(this, col, row, can);
    return can;
}

void TCustomDrawGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

void TCustomDrawGrid::TopLeftChanged() {
    TCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomDrawGrid::ColumnMoved(int from, int to) {
    TCustomGrid::ColumnMoved(from, to);
    if (OnColumnMoved) OnColumnMoved(this, from, to);
}

void TCustomDrawGrid::RowMoved(int from, int to) {
    TCustomGrid::RowMoved(from, to);
    if (OnRowMoved) OnRowMoved(this, from, to);
}

void TCustomDrawGrid::DragOver(TControl* source, int x, int y, TDragState state, bool& accept) {
    TCustomGrid::DragOver(source, x, y, state, accept);
    if (OnDragOver) OnDragOver(this, source, x, y, state, accept);
}

QString TCustomDrawGrid::GetEditText(int col, int row) {
    QString value = TCustomGrid::GetEditText(col, row);
    if (OnGetEditText) OnGetEditText(this, col, row, value);
    return value;
}

void TCustomDrawGrid::SetEditText(int col, int row, const QString& value) {
    TCustomGrid::SetEditText(col, row, value);
    if (OnSetEditText) OnSetEditText(this, col, row, value);
}

QString TCustomDrawGrid::GetEditMask(int col, int row) {
    QString value = TCustomGrid::GetEditMask(col, row);
    if (OnGetEditMask) OnGetEditMask(this, col, row, value);
    return value;
}

// ---- TStringGrid ------------------------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* owner) : TCustomDrawGrid(owner) {}

TStringGrid::~TStringGrid() = default;

const TStringGrid::TCellData* TStringGrid::Find(int col, int row) const {
    if (col < 0 || row < 0 || static_cast<std::size_t>(row) >= FRows.size()) return nullptr;
    const TRowData& data = FRows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(col) >= data.size()) return nullptr;
    return &data[static_cast<std::size_t>(col)];
}

TStringGrid::TCellData* TStringGrid::Slot(int col, int row) {
    if (col < 0 || row < 0) throw EInvalidGridOperation(GridIndexErrorText);
    if (static_cast<std::size_t>(row) >= FRows.size()) FRows.resize(static_cast<std::size_t>(row) + 1);
    TRowData& data = FRows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(col) >= data.size()) {
        // A row filled left to right would grow its capacity by doubling to the next power of
        // two past the column count (16 slots for 10 columns): a row within a modest column
        // count takes the whole count at once, a wider one grows as it fills. A row's first
        // column alone takes one slot: a list of single texts (a one-field file of millions of
        // lines) would otherwise keep a slot of every column in every row.
        const std::size_t need = static_cast<std::size_t>(col) + 1;
        if (need > data.capacity()) {
            constexpr int kWholeRowCols = 256;
            const int cols = ColCount();
            const bool whole = need > 1 && col < cols && cols <= kWholeRowCols;
            data.reserve(whole ? static_cast<std::size_t>(cols) : std::max(need, data.capacity() * 2));
        }
        data.resize(need);
        FStoreWidth = std::max(FStoreWidth, col + 1);
    }
    return &data[static_cast<std::size_t>(col)];
}

QString TStringGrid::Cells(int col, int row) const {
    const TCellData* d = Find(col, row);
    return d ? d->Text : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& value) {
    Slot(col, row)->Text = value;
    InvalidateCell(col, row);
    // A program write to the cell being edited refills the editor, so closing it later does not
    // write its older text over this one.
    if (!FEditWriting && FEditorMode && FInplaceEdit && col == FInplaceCol && row == FInplaceRow)
        FInplaceEdit->UpdateContents();
}

TGridObject TStringGrid::Objects(int col, int row) const {
    const TCellData* d = Find(col, row);
    return d ? d->Object : nullptr;
}

void TStringGrid::SetObjects(int col, int row, TGridObject value) {
    if (!value) {
        // Clearing a slot the store never made makes none.
        TCellData* d = const_cast<TCellData*>(Find(col, row));
        if (!d) {
            if (col < 0 || row < 0) throw EInvalidGridOperation(GridIndexErrorText);
            return;
        }
        if (d->Object) --FObjectCount;
        d->Object = nullptr;
        return;
    }
    TCellData* d = Slot(col, row);
    if (!d->Object) ++FObjectCount;
    d->Object = value;
}

std::vector<TGridCoord> TStringGrid::TextCellsIn(const TGridRect& r) const {
    std::vector<TGridCoord> cells;
    const std::int64_t last = std::min<std::int64_t>(r.Bottom, static_cast<std::int64_t>(FRows.size()) - 1);
    for (std::int64_t row = std::max(r.Top, 0); row <= last; ++row) {
        const TRowData& data = FRows[static_cast<std::size_t>(row)];
        const auto end = std::min<std::int64_t>(static_cast<std::int64_t>(r.Right) + 1,
                                                static_cast<std::int64_t>(data.size()));
        for (std::int64_t col = std::max(r.Left, 0); col < end; ++col)
            if (!data[static_cast<std::size_t>(col)].Text.isEmpty())
                cells.push_back({static_cast<int>(col), static_cast<int>(row)});
    }
    return cells;
}

void TStringGrid::ClearStore() {
    FRows.clear();
    FStoreWidth = 0;
    FObjectCount = 0;
    InvalidateGrid();
}

void TStringGrid::RotateStoreRows(int first, int middle, int last) {
    if (first < 0 || first >= middle || middle >= last) return;
    if (static_cast<std::size_t>(last) > FRows.size()) FRows.resize(static_cast<std::size_t>(last));
    std::rotate(FRows.begin() + first, FRows.begin() + middle, FRows.begin() + last);
    RotateRowHeights(first, middle, last);
    StoreRowsMoved(first, last);
}

void TStringGrid::PermuteStoreRows(int first, const std::vector<int>& from) {
    if (first < 0 || from.empty()) return;
    const std::size_t end = static_cast<std::size_t>(first) + from.size();
    if (FRows.size() < end) FRows.resize(end);
    std::vector<TRowData> moved(from.size());
    for (std::size_t k = 0; k < from.size(); ++k)
        moved[k] = std::move(FRows[static_cast<std::size_t>(first + from[k])]);
    std::move(moved.begin(), moved.end(), FRows.begin() + first);
    PermuteRowHeights(first, from);
    StoreRowsMoved(first, static_cast<int>(end));
}

void TStringGrid::ClearStoreRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(FRows.size()));
    if (first >= last) return;
    for (int r = first; r < last; ++r) {
        TRowData& data = FRows[static_cast<std::size_t>(r)];
        for (const TCellData& d : data)
            if (d.Object) --FObjectCount;
        data.clear();
    }
    StoreRowsMoved(first, last);
}

void TStringGrid::SetStoreCell(int col, int row, const QString& text, TGridObject object) {
    TCellData* d = Slot(col, row);
    d->Text = text;
    FObjectCount += (object != nullptr) - (d->Object != nullptr);
    d->Object = object;
}

// What a write of every moved cell would have done: repaint, refill an open editor on them.
void TStringGrid::StoreRowsMoved(int first, int last) {
    InvalidateGrid();
    if (FEditorMode && FInplaceEdit && FInplaceRow >= first && FInplaceRow < last)
        FInplaceEdit->UpdateContents();
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (DefaultDrawing()) Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
    TCustomDrawGrid::DrawCell(col, row, rect, state);
}

void TStringGrid::ColumnMoved(int from, int to) {
    const std::size_t need = static_cast<std::size_t>(std::max(from, to)) + 1;
    for (TRowData& data : FRows) {
        if (data.size() <= static_cast<std::size_t>(std::min(from, to))) continue;
        if (data.size() < need) {
            data.resize(need);
            FStoreWidth = std::max(FStoreWidth, static_cast<int>(need));
        }
        TCellData moved = std::move(data[static_cast<std::size_t>(from)]);
        data.erase(data.begin() + from);
        data.insert(data.begin() + to, std::move(moved));
    }
    TCustomDrawGrid::ColumnMoved(from, to);
}

void TStringGrid::RowMoved(int from, int to) {
    const std::size_t need = static_cast<std::size_t>(std::max(from, to)) + 1;
    if (static_cast<std::size_t>(std::min(from, to)) < FRows.size()) {
        if (FRows.size() < need) FRows.resize(need);
        if (from < to)
            std::rotate(FRows.begin() + from, FRows.begin() + from + 1, FRows.begin() + to + 1);
        else
            std::rotate(FRows.begin() + to, FRows.begin() + from, FRows.begin() + from + 1);
    }
    TCustomDrawGrid::RowMoved(from, to);
}

QString TStringGrid::GetEditText(int col, int row) {
    QString value = Cells(col, row);
    if (OnGetEditText) OnGetEditText(this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const QString& value) {
    FEditWriting = true;
    try {
        SetCells(col, row, value);
    } catch (...) {
        FEditWriting = false;
        throw;
    }
    FEditWriting = false;
    TCustomDrawGrid::SetEditText(col, row, value);
}

// ---- rows and columns as lists ----------------------------------------------------------------

int TGridStrings::Count() const {
    return FIsRow ? FGrid.ColCount() : FGrid.RowCount();
}

QString TGridStrings::Strings(int i) const {
    return FIsRow ? FGrid.Cells(i, FIndex) : FGrid.Cells(FIndex, i);
}

void TGridStrings::SetStrings(int i, const QString& s) {
    FIsRow ? FGrid.SetCells(i, FIndex, s) : FGrid.SetCells(FIndex, i, s);
}

TGridObject TGridStrings::Objects(int i) const {
    return FIsRow ? FGrid.Objects(i, FIndex) : FGrid.Objects(FIndex, i);
}

void TGridStrings::SetObjects(int i, TGridObject o) {
    FIsRow ? FGrid.SetObjects(i, FIndex, o) : FGrid.SetObjects(FIndex, i, o);
}

void TGridStrings::Assign(const TGridStrings& source) {
    // Read first: a row assigned to itself, or rows of the same grid, must not see half a copy.
    const int n = Count(), m = source.Count();
    std::vector<std::pair<QString, TGridObject>> items;
    items.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        items.emplace_back(i < m ? source.Strings(i) : QString(), i < m ? source.Objects(i) : nullptr);
    for (int i = 0; i < n; ++i) {
        SetStrings(i, items[static_cast<std::size_t>(i)].first);
        SetObjects(i, items[static_cast<std::size_t>(i)].second);
    }
}

void TGridStrings::SetTexts(const QStringList& texts) {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        SetStrings(i, i < texts.size() ? texts[i] : QString());
        SetObjects(i, nullptr);
    }
}

QStringList TGridStrings::Texts() const {
    QStringList out;
    for (int i = 0; i < Count(); ++i) out << Strings(i);
    return out;
}

void TGridStrings::Clear() {
    for (int i = 0; i < Count(); ++i) {
        SetStrings(i, {});
        SetObjects(i, nullptr);
    }
}

}  // namespace ui
