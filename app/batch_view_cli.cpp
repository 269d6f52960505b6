/*
 * Shows a batch session as text: progress and messages go to the log stream, while the file list
 * stays in memory until it is printed as tab-separated lines. Log output goes through Line or
 * DrawInPlace, which share inPlace_: the second leaves an unfinished line on screen, and the first
 * wipes it before a lasting line is written. A cancel request is only a flag until ProcessMessages
 * runs, so the callback runs inside that call and not where the request was made.
 */
#include "app/batch_view_cli.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/rtl/dates.h"

namespace app {

std::string DayText(double day) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const rtl::DateParts d = rtl::DecodeDate(day);
    // Checked before the table is indexed: month 0 would read kMonths[-1].
    if (d.month < 1 || d.month > 12) return "?";
    return std::to_string(d.day) + " " + kMonths[d.month - 1] + " " + std::to_string(d.year);
}

std::string TabSeparatedCell(const std::string& text) {
    std::string cell;
    cell.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            // The backslash is escaped too, so a backslash followed by "t" in the text stays
            // distinct from a real tab.
            case '\\': cell += "\\\\"; break;
            case '\t': cell += "\\t"; break;
            case '\n': cell += "\\n"; break;
            case '\r': cell += "\\r"; break;
            default: cell += c;
        }
    }
    return cell;
}

std::string ElapsedText(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative times.
    if (!(seconds >= 0)) seconds = 0;
    char text[40];
    // From 59.95 on, one decimal would round to "60.0 s"; 59.96 goes on to give "1 min 0 s".
    if (seconds < 59.95) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
        return text;
    }
    // Rounding comes before the split, so the seconds part never reaches 60: 119.6 becomes 120, "2
    // min 0 s".
    const long whole = std::lround(seconds);
    if (whole < 3600)
        std::snprintf(text, sizeof text, "%ld min %ld s", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, whole % 3600 / 60);
    return text;
}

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
    // The end is counted from first even when it is negative: first -1 and count 3 clear rows 0
    // and 1. The heading row can be cleared here, unlike in RemoveRows.
    for (int r = first < 0 ? 0 : first; r < first + count && r < RowCount(); ++r)
        for (std::string& cell : rows_[static_cast<std::size_t>(r)]) cell.clear();
}

void TMemoryFileList::RemoveRows(int first, int count) {
    if (count <= 0 || first < 1 || first >= RowCount()) return;
    // Cut off at the list's end: with 5 rows, first 3 and count 10 remove rows 3 and 4.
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
    // UTF-8 continuation bytes (binary 10xxxxxx) are skipped, so a two-byte "é" counts as 1.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

TCliBatchView::TCliBatchView(std::ostream& log, int width, bool terminal)
    : log_(log), width_(width), terminal_(terminal) {}

// "\r" and then erase to the end of the line: also what the terminal echoed there itself (the
// "^C" of an interrupt) goes.
constexpr const char* kWipeLine = "\r\033[K";

std::ostream& TCliBatchView::Line() {
    if (inPlace_) {
        log_ << kWipeLine;
        inPlace_ = false;
    }
    return log_;
}

void TCliBatchView::DrawInPlace(const std::string& text) {
    // Flushed explicitly, since no line end follows.
    log_ << kWipeLine << text << std::flush;
    inPlace_ = true;
    lastDraw_ = std::chrono::steady_clock::now();
}

void TCliBatchView::SetStatusLine(const std::string& text) {
    // Only changes are worth a line; the empty status line is not shown.
    if (text == status_) return;
    // An empty text is remembered too, so the same status is printed again after one.
    status_ = text;
    if (!text.empty()) Line() << text << std::endl;
}

void TCliBatchView::ShowMessage(TMessageKind, const std::string& text) {
    Line() << text << std::endl;
}

void TCliBatchView::ShowProgress(const TBatchProgress& p) {
    const std::string which = "File " + std::to_string(p.file) + " of " + std::to_string(p.files);
    switch (p.stage) {
        case TBatchProgress::FileStarted:
            if (p.firstDay != 0 || p.lastDay != 0)
                Line() << which << ": " << DayText(p.firstDay) << " to " << DayText(p.lastDay) << std::endl;
            else
                Line() << which << std::endl;
            // Animal systems the run will not run are told before it, not found missing after it.
            if (!p.setAside.empty()) Line() << which << ": " << p.setAside << std::endl;
            break;
        case TBatchProgress::Day: {
            // Elsewhere than on a terminal a line per month would only bury the file lines.
            if (!terminal_) break;
            // Rewriting a terminal line costs far more than a simulated day.
            const auto now = std::chrono::steady_clock::now();
            // The 200 ms limit holds only while a line is in place; after a lasting line the next
            // day is drawn at once.
            if (inPlace_ && now - lastDraw_ < std::chrono::milliseconds(200)) break;
            // Both end days count: for days 100 to 199, day 149 gives 50 * 100 / 100 = 50%.
            // Rounding down keeps 100% for the last day.
            const double days = p.lastDay - p.firstDay + 1;
            const int percent =
                days > 0 ? static_cast<int>(std::floor((p.day - p.firstDay + 1) * 100 / days)) : 0;
            DrawInPlace(which + ": " + std::to_string(rtl::DecodeDate(p.day).year) + ", " +
                        std::to_string(percent) + "% (" + ElapsedText(p.seconds) + ")");
            break;
        }
        case TBatchProgress::FileEnded:
            if (p.started)
                Line() << which << ": " << p.status << ", " << ElapsedText(p.seconds) << std::endl;
            else
                Line() << which << ": " << p.status << std::endl;
            break;
        case TBatchProgress::BatchEnded:
            Line() << p.files << (p.files == 1 ? " file: " : " files: ") << p.done << " done, " << p.failed
                   << " failed" << (p.cancelled > 0 ? ", " + std::to_string(p.cancelled) + " cancelled" : "")
                   << "; total time " << ElapsedText(p.seconds) << std::endl;
            break;
    }
}

void TCliBatchView::ProcessMessages() {
    // The exchange clears the flag before the callback runs, so a request made meanwhile waits for
    // the next call.
    if (cancelRequested_.exchange(false) && onCancel_) onCancel_();
}

void TCliBatchView::PrintList(std::ostream& out) const {
    for (int r = 0; r < list_.RowCount(); ++r) {
        for (int c = 0; c < TMemoryFileList::kCols; ++c) {
            if (c > 0) out << '\t';
            out << TabSeparatedCell(list_.GetCellEx(c, r));
        }
        out << '\n';
    }
}

}  // namespace app
