#include "app/batch_view_cli.h"

#include <ostream>

namespace app {

// One heading row and one data row, like the window's list before anything is loaded.
TMemoryFileList::TMemoryFileList() : rows_(2, std::vector<std::string>(kCols)), widths_(kCols, 64) {}

void TMemoryFileList::SetRowCount(int rows) {
    rows_.resize(static_cast<std::size_t>(rows < 1 ? 1 : rows), std::vector<std::string>(kCols));
}

std::string TMemoryFileList::GetCellEx(int col, int row) const {
    if (col < 0 || col >= kCols || row < 0 || row >= RowCount()) return {};
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TMemoryFileList::SetCellEx(int col, int row, const std::string& text) {
    if (col < 0 || col >= kCols || row < 0 || row >= RowCount()) return;
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
}

void TMemoryFileList::ClearRows(int first, int count) {
    if (count <= 0) return;
    for (int r = first < 0 ? 0 : first; r < first + count && r < RowCount(); ++r)
        for (std::string& cell : rows_[static_cast<std::size_t>(r)]) cell.clear();
}

void TMemoryFileList::RemoveRows(int first, int count) {
    if (count <= 0 || first < 1 || first >= RowCount()) return;
    const int last = first + count < RowCount() ? first + count : RowCount();
    rows_.erase(rows_.begin() + first, rows_.begin() + last);
}

int TMemoryFileList::ColWidth(int col) const {
    return col >= 0 && col < kCols ? widths_[static_cast<std::size_t>(col)] : 0;
}

void TMemoryFileList::SetColWidth(int col, int width) {
    if (col >= 0 && col < kCols) widths_[static_cast<std::size_t>(col)] = width;
}

int TMemoryFileList::TextWidth(const std::string& text) {
    int n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

TCliBatchView::TCliBatchView(std::ostream& log, int width) : log_(log), width_(width) {}

void TCliBatchView::SetStatusLine(const std::string& text) {
    // Only changes are worth a line; the empty status line is not shown.
    if (text == status_) return;
    status_ = text;
    if (!text.empty()) log_ << text << std::endl;
}

void TCliBatchView::ShowMessage(TMessageKind, const std::string& text) {
    log_ << text << std::endl;
}

void TCliBatchView::ProcessMessages() {
    if (cancelRequested_.exchange(false) && onCancel_) onCancel_();
}

void TCliBatchView::PrintList(std::ostream& out) const {
    for (int r = 0; r < list_.RowCount(); ++r) {
        for (int c = 0; c < TMemoryFileList::kCols; ++c) {
            if (c > 0) out << '\t';
            out << list_.GetCellEx(c, r);
        }
        out << '\n';
    }
}

}  // namespace app
