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
    if (col < 0 || row < 0) return nullptr;
    const auto it = FRows.find(row);
    if (it == FRows.end() || static_cast<std::size_t>(col) >= it->second.size()) return nullptr;
    return &it->second[static_cast<std::size_t>(col)];
}

TStringGrid::TCellData* TStringGrid::Slot(int col, int row) {
    if (col < 0 || row < 0) throw EInvalidGridOperation(GridIndexErrorText);
    TRowData& data = FRows[row];
    if (static_cast<std::size_t>(col) >= data.size()) data.resize(static_cast<std::size_t>(col) + 1);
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
    Slot(col, row)->Object = value;
}

std::vector<TGridCoord> TStringGrid::TextCellsIn(const TGridRect& r) const {
    std::vector<TGridCoord> cells;
    for (const auto& [row, data] : FRows) {
        if (row < r.Top || row > r.Bottom) continue;
        const auto end = std::min<std::int64_t>(static_cast<std::int64_t>(r.Right) + 1,
                                                static_cast<std::int64_t>(data.size()));
        for (std::int64_t col = std::max(r.Left, 0); col < end; ++col)
            if (!data[static_cast<std::size_t>(col)].Text.isEmpty())
                cells.push_back({static_cast<int>(col), row});
    }
    std::sort(cells.begin(), cells.end(),
              [](const TGridCoord& a, const TGridCoord& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
    return cells;
}

void TStringGrid::ClearStore() {
    FRows.clear();
    InvalidateGrid();
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (DefaultDrawing()) Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
    TCustomDrawGrid::DrawCell(col, row, rect, state);
}

void TStringGrid::ColumnMoved(int from, int to) {
    const std::size_t need = static_cast<std::size_t>(std::max(from, to)) + 1;
    for (auto& [row, data] : FRows) {
        if (data.size() <= static_cast<std::size_t>(std::min(from, to))) continue;
        if (data.size() < need) data.resize(need);
        TCellData moved = std::move(data[static_cast<std::size_t>(from)]);
        data.erase(data.begin() + from);
        data.insert(data.begin() + to, std::move(moved));
    }
    TCustomDrawGrid::ColumnMoved(from, to);
}

void TStringGrid::RowMoved(int from, int to) {
    TRowData moved;
    if (auto it = FRows.find(from); it != FRows.end()) {
        moved = std::move(it->second);
        FRows.erase(it);
    }
    const int step = from < to ? 1 : -1;
    for (int r = from; r != to; r += step) {
        if (auto it = FRows.find(r + step); it != FRows.end()) {
            FRows[r] = std::move(it->second);
            FRows.erase(r + step);
        }
    }
    if (!moved.empty()) FRows[to] = std::move(moved);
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
