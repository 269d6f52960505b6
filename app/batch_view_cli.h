#pragma once
// The batch session on the command line: the file list lives in memory, the status line and the
// message boxes go to a text stream (standard error), and an interrupt asks for Cancel the next
// time the run processes its messages.
#include <atomic>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/batch_session.h"

namespace app {

// The five-column file list held in memory, with the grid's row operations. Widths and text
// widths count characters (code points).
class TMemoryFileList {
public:
    static constexpr int kCols = 5;

    TMemoryFileList();

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Adds empty rows or drops rows from the end; never fewer than the heading row.
    void SetRowCount(int rows);
    // "" for any cell outside the list.
    std::string GetCellEx(int col, int row) const;
    // A cell outside the columns or at or beyond the row count is not kept.
    void SetCellEx(int col, int row, const std::string& text);
    void ClearRows(int first, int count);
    // Nothing when first is beyond the last row or count <= 0; the heading row stays.
    void RemoveRows(int first, int count);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    static int TextWidth(const std::string& text);

private:
    std::vector<std::vector<std::string>> rows_;
    std::vector<int> widths_;
};

class TCliBatchView : public IBatchView {
public:
    // width: the characters the list may take, as a window's client width; wide enough by default
    // that a command line shows whole paths. terminal: the log is a terminal, where the progress
    // of a run is one line rewritten in place; elsewhere (a file, a pipe) each file gets a line
    // when it ends.
    explicit TCliBatchView(std::ostream& log, int width = 1000, bool terminal = false);

    void SetStatusLine(const std::string& text) override;
    void SetCursor(TCursorKind) override {}
    void ShowMessage(TMessageKind kind, const std::string& text) override;
    void ProcessMessages() override;
    void SetOutputFolderLabel(const std::string&, bool) override {}
    void SetRemoveMaximum(int) override {}
    int ListWidth() const override { return width_; }

    int RowCount() const override { return list_.RowCount(); }
    void SetRowCount(int rows) override { list_.SetRowCount(rows); }
    std::string GetCellEx(int col, int row) const override { return list_.GetCellEx(col, row); }
    void SetCellEx(int col, int row, const std::string& text) override { list_.SetCellEx(col, row, text); }
    void ClearRows(int first, int count) override { list_.ClearRows(first, count); }
    void RemoveRows(int first, int count) override { list_.RemoveRows(first, count); }
    int ColWidth(int col) const override { return list_.ColWidth(col); }
    void SetColWidth(int col, int width) override { list_.SetColWidth(col, width); }
    int TextWidth(const std::string& text) const override { return TMemoryFileList::TextWidth(text); }
    void ShowProgress(const TBatchProgress& progress) override;

    // What ProcessMessages does when a cancel request is waiting (the session's Cancel).
    void OnCancel(std::function<void()> cancel) { onCancel_ = std::move(cancel); }
    // Asks for Cancel; safe to call from a signal handler.
    void RequestCancel() { cancelRequested_.store(true); }
    // Whether a Cancel was asked for and not yet handled.
    bool CancelRequested() const { return cancelRequested_.load(); }

    // The list as text: one line per row, the cells separated by tabs.
    void PrintList(std::ostream& out) const;

private:
    // A line that stays: the line rewritten in place is wiped first.
    std::ostream& Line();
    void DrawInPlace(const std::string& text);

    std::ostream& log_;
    int width_;
    bool terminal_;
    bool inPlace_ = false;  // a line is shown in place
    std::chrono::steady_clock::time_point lastDraw_;
    TMemoryFileList list_;
    std::string status_;
    std::function<void()> onCancel_;
    std::atomic<bool> cancelRequested_{false};
};

// A day as "1 Jul 2005": the month by name, so that a day and month read the wrong way round show.
std::string DayText(double day);
// A cell of a tab-separated line: a backslash, tab, line feed or carriage return (which a file name
// or a file's model text may hold) becomes the two characters \\, \t, \n or \r (a backslash and a
// letter), so each row stays one line of the same number of cells.
std::string TabSeparatedCell(const std::string& text);
// A time spent, as "12.3 s", "2 min 31 s" or "1 h 05 min".
std::string ElapsedText(double seconds);

// Exit status of the command-line program.
constexpr int kExitAllDone = 0;
constexpr int kExitNotAllDone = 1;
constexpr int kExitUsage = 2;

// The program on the command line: loads and runs the simulation files given as the window's Load
// and Run would, prints the file list to out and progress and messages to err (errIsTerminal: err
// is a terminal). The result is the exit status: 0 when every file ended "Done", 1 otherwise or
// when out could not be written, 2 for a usage error or a batch that cannot be run as given
// (nothing is run).
// SIGINT, SIGTERM and SIGHUP act as Cancel from its first step on, also before and while the files
// are read (no further file is read, the list is printed, nothing run); a second SIGINT or SIGTERM ends the
// program at once. SIGPIPE is ignored while it runs: a write to a reader that is gone fails and the work goes
// on. A signal ignored when it is called stays ignored. After a cancelling signal it does not return: once
// out and err are flushed and the handlers put back as they were, it ends the process by that signal. So it
// does by SIGPIPE when out is std::cout and the reader of standard output is gone, unless SIGPIPE was ignored
// when it was called.
int RunHeadless(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                bool errIsTerminal = false);

}  // namespace app
