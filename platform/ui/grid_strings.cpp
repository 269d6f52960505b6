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
    if (static_cast<std::size_t>(col) < data.Dense.size()) return &data.Dense[static_cast<std::size_t>(col)];
    if (!data.Far) return nullptr;
    const auto it = data.Far->Cells.find(col);
    return it != data.Far->Cells.end() ? &it->second : nullptr;
}

namespace {

bool Holds(const QString& text, TGridObject object) {
    return !text.isEmpty() || object;
}

}  // namespace

TStringGrid::TCellData* TStringGrid::Slot(int col, int row) {
    if (col < 0 || row < 0) throw EInvalidGridOperation(GridIndexErrorText);
    if (static_cast<std::size_t>(row) >= FRows.size()) FRows.resize(static_cast<std::size_t>(row) + 1);
    TRowData& data = FRows[static_cast<std::size_t>(row)];
    std::vector<TCellData>& dense = data.Dense;
    const std::size_t c = static_cast<std::size_t>(col);
    if (c < dense.size()) return &dense[c];
    if (data.Far) {
        const auto it = data.Far->Cells.find(col);
        if (it != data.Far->Cells.end()) return &it->second;
    }
    FStoreWidth = std::max(FStoreWidth, col + 1);
    // The block takes the next column always (a row filled left to right), and a column past a gap
    // while the block stays within twice the cells the row holds and a few more: memory follows
    // the cells written, never the widest row or the farthest column. The block grows by
    // doubling, so filling a row costs a few allocations, and a row of two cells holds two slots.
    // The row's count of held cells is kept from its first write past the block on, so no write
    // walks the block.
    if (c != dense.size()) {
        if (!data.Far) {
            data.Far = std::make_unique<TFarCells>();
            for (const TCellData& d : dense) data.Far->Held += Holds(d.Text, d.Object);
        }
        const std::size_t held = static_cast<std::size_t>(data.Far->Held);
        if (c + 1 > 2 * (held + 1) + 8) return &data.Far->Cells.try_emplace(col).first->second;
    }
    if (c + 1 > dense.capacity()) {
        // Doubling, but never past the grid's columns for a row within them: a full row of an
        // ordinary grid holds its columns exactly.
        const std::size_t cols = static_cast<std::size_t>(std::max(ColCount(), 0));
        std::size_t grown = std::max(c + 1, 2 * dense.capacity());
        if (c + 1 <= cols) grown = std::min(grown, cols);
        dense.reserve(grown);
    }
    dense.resize(c + 1);
    if (data.Far) {
        // The far cells the block now reaches, and those right after it, join the block.
        auto& far = data.Far->Cells;
        auto it = far.begin();
        for (; it != far.end() && static_cast<std::size_t>(it->first) <= dense.size(); ++it) {
            if (static_cast<std::size_t>(it->first) == dense.size())
                dense.push_back(std::move(it->second));
            else
                dense[static_cast<std::size_t>(it->first)] = std::move(it->second);
        }
        far.erase(far.begin(), it);
    }
    return &dense[c];
}

void TStringGrid::Put(int col, int row, const QString* text, const TGridObject* object) {
    if (col < 0 || row < 0) throw EInvalidGridOperation(GridIndexErrorText);
    // Clearing a cell the store never made makes none: loads write every field, and the store
    // keeps the cells that hold something.
    const bool clears = (!text || text->isEmpty()) && (!object || !*object);
    TCellData* d = clears ? const_cast<TCellData*>(Find(col, row)) : Slot(col, row);
    if (!d) return;
    const bool held = Holds(d->Text, d->Object);
    FObjectCount -= d->Object != nullptr;
    if (text) d->Text = *text;
    if (object) d->Object = *object;
    FObjectCount += d->Object != nullptr;
    TRowData& data = FRows[static_cast<std::size_t>(row)];
    if (!data.Far) return;
    const bool holds = Holds(d->Text, d->Object);
    data.Far->Held += static_cast<int>(holds) - static_cast<int>(held);
    if (!holds && static_cast<std::size_t>(col) >= data.Dense.size()) data.Far->Cells.erase(col);
}

QString TStringGrid::Cells(int col, int row) const {
    const TCellData* d = Find(col, row);
    return d ? d->Text : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& value) {
    Put(col, row, &value, nullptr);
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
    Put(col, row, nullptr, &value);
}

std::vector<TGridCoord> TStringGrid::TextCellsIn(const TGridRect& r) const {
    std::vector<TGridCoord> cells;
    const std::int64_t last = std::min<std::int64_t>(r.Bottom, static_cast<std::int64_t>(FRows.size()) - 1);
    for (std::int64_t row = std::max(r.Top, 0); row <= last; ++row) {
        const TRowData& data = FRows[static_cast<std::size_t>(row)];
        const auto end = std::min<std::int64_t>(static_cast<std::int64_t>(r.Right) + 1,
                                                static_cast<std::int64_t>(data.Dense.size()));
        for (std::int64_t col = std::max(r.Left, 0); col < end; ++col)
            if (!data.Dense[static_cast<std::size_t>(col)].Text.isEmpty())
                cells.push_back({static_cast<int>(col), static_cast<int>(row)});
        if (!data.Far) continue;
        const auto& far = data.Far->Cells;
        for (auto it = far.lower_bound(std::max(r.Left, 0)); it != far.end() && it->first <= r.Right; ++it)
            if (!it->second.Text.isEmpty()) cells.push_back({it->first, static_cast<int>(row)});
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
        for (const TCellData& d : data.Dense)
            if (d.Object) --FObjectCount;
        if (data.Far)
            for (const auto& [c, d] : data.Far->Cells)
                if (d.Object) --FObjectCount;
        data.Dense.clear();
        data.Far.reset();
    }
    StoreRowsMoved(first, last);
}

void TStringGrid::SetStoreCell(int col, int row, const QString& text, TGridObject object) {
    Put(col, row, &text, &object);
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
    const int low = std::min(from, to), high = std::max(from, to);
    // The column a cell of column c moves to: from goes to to, the columns between shift by one.
    const auto moved = [&](int c) {
        if (c == from) return to;
        if (c < low || c > high) return c;
        return from < to ? c - 1 : c + 1;
    };
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        TRowData& data = FRows[r];
        const bool far = data.Far && !data.Far->Cells.empty() && data.Far->Cells.rbegin()->first >= low;
        if (!far && data.Dense.size() <= static_cast<std::size_t>(low)) continue;
        if (!far && data.Dense.size() > static_cast<std::size_t>(high)) {
            // Within the block: the cells between move over by one.
            TCellData cell = std::move(data.Dense[static_cast<std::size_t>(from)]);
            data.Dense.erase(data.Dense.begin() + from);
            data.Dense.insert(data.Dense.begin() + to, std::move(cell));
            continue;
        }
        // The row's cells taken out with their new columns and written again in column order; the
        // writes count their objects again.
        std::vector<std::pair<int, TCellData>> cells;
        for (std::size_t c = 0; c < data.Dense.size(); ++c)
            if (Holds(data.Dense[c].Text, data.Dense[c].Object))
                cells.emplace_back(moved(static_cast<int>(c)), std::move(data.Dense[c]));
        if (data.Far)
            for (auto& [c, d] : data.Far->Cells) cells.emplace_back(moved(c), std::move(d));
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        data.Dense.clear();
        data.Far.reset();
        for (const auto& [c, d] : cells) {
            FObjectCount -= d.Object != nullptr;
            Put(c, static_cast<int>(r), &d.Text, &d.Object);
        }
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
