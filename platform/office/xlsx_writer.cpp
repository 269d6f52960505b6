// Saving a workbook as .xlsx through libxlsxwriter's constant-memory mode: every sheet is written
// row by row in ascending order, merged from the blocks as they were written, so the memory the
// save needs does not grow with the number of cells.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/office/sheet_store.h"
#include "platform/office/workbook.h"
#include "platform/rtl/utf.h"

namespace office {
namespace fs = std::filesystem;
namespace {

struct PendingCell {
    int col;
    uint64_t seq;
    const CellValue* value;
};

void Check(lxw_error err, const std::string& what) {
    if (err != LXW_NO_ERROR) throw EOleException(what + ": " + lxw_strerror(err));
}

[[noreturn]] void SaveCancelled(const std::string& fileName) {
    throw ESaveCancelled("The save of '" + fileName + "' was cancelled");
}

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

void WriteSheet(lxw_worksheet* ws, const SheetStore& store, lxw_format* dateFormat,
                const std::atomic<bool>* cancel, const std::string& fileName) {
    for (const auto& [col, width] : store.columnWidths)
        Check(worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1),
                                   width, nullptr),
              "Cannot set a column width");

    std::vector<const CellBlock*> blocks;
    for (const CellBlock& b : store.blocks) blocks.push_back(&b);
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const CellBlock* a, const CellBlock* b) { return a->row0 < b->row0; });

    std::vector<const CellBlock*> active;
    std::vector<PendingCell> row;
    // Sweep: rows ascend; a block is active while the sweep is inside it.
    size_t next = 0;
    int current = blocks.empty() ? 0 : blocks.front()->row0;
    while (next < blocks.size() || !active.empty()) {
        if (Cancelled(cancel)) SaveCancelled(fileName);
        if (active.empty() && next < blocks.size()) current = std::max(current, blocks[next]->row0);
        while (next < blocks.size() && blocks[next]->row0 <= current) active.push_back(blocks[next++]);
        const lxw_row_t xr = static_cast<lxw_row_t>(current - 1);
        auto write = [&](int col, const CellValue& v) {
            const lxw_col_t xc = static_cast<lxw_col_t>(col - 1);
            lxw_error err = LXW_NO_ERROR;
            switch (v.kind) {
                case CellKind::Empty: break;
                // A text may come from a file name in another encoding or hold control characters;
                // one such byte would spoil the whole workbook, so each is made safe for XML here.
                case CellKind::Text:
                case CellKind::Error:
                    err = worksheet_write_string(ws, xr, xc, rtl::XmlSafeUtf8(store.strings[v.str]).c_str(),
                                                 nullptr);
                    break;
                case CellKind::Number:
                case CellKind::SmallInt: err = worksheet_write_number(ws, xr, xc, v.num, nullptr); break;
                case CellKind::Date: err = worksheet_write_number(ws, xr, xc, v.num, dateFormat); break;
                case CellKind::Bool:
                    err = worksheet_write_boolean(ws, xr, xc, v.num != 0 ? 1 : 0, nullptr);
                    break;
            }
            Check(err, "Cannot write a cell");
        };
        auto rowOf = [&](const CellBlock* b) {
            return &b->cells[static_cast<size_t>(current - b->row0) * static_cast<size_t>(b->cols)];
        };
        if (active.size() == 1) {
            // One block covers the row (a results sheet): its cells are already in column order.
            const CellBlock* b = active.front();
            const CellValue* cells = rowOf(b);
            for (int c = 0; c < b->cols; ++c) write(b->col0 + c, cells[c]);
        } else {
            row.clear();
            for (const CellBlock* b : active) {
                const CellValue* cells = rowOf(b);
                for (int c = 0; c < b->cols; ++c) row.push_back({b->col0 + c, b->seq, &cells[c]});
            }
            std::sort(row.begin(), row.end(), [](const PendingCell& a, const PendingCell& b) {
                return a.col != b.col ? a.col < b.col : a.seq < b.seq;
            });
            for (size_t i = 0; i < row.size(); ++i) {
                if (i + 1 < row.size() && row[i + 1].col == row[i].col) continue;  // a later write wins
                write(row[i].col, *row[i].value);
            }
        }
        ++current;
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](const CellBlock* b) { return b->row0 + b->rows <= current; }),
                     active.end());
    }
}

// Whether the open file is still the one the name stands for (the name was not removed or reused
// meanwhile).
bool NameStillOpens(int fd, const std::string& name) {
    struct stat byFd {};
    struct stat byName {};
    return ::fstat(fd, &byFd) == 0 && ::lstat(name.c_str(), &byName) == 0 && byFd.st_dev == byName.st_dev &&
           byFd.st_ino == byName.st_ino;
}

// A save writes ".<name>.XXXXXX" beside the target and holds it locked until the rename. One that
// no one holds was left by a save that was killed; the next save of that workbook removes it, so
// a batch interrupted again and again does not fill the folder. Files of other workbooks, and a
// save still running in another process, are left alone.
void RemoveAbandonedTemporaries(const fs::path& folder, const std::string& targetName) {
    const std::string prefix = "." + targetName + ".";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc) || it->is_symlink(typeEc)) continue;
        const std::string path = it->path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameStillOpens(fd, path)) ::unlink(path.c_str());
        ::close(fd);
    }
}

// The temporary file of one save, locked while it lives so that other saves leave it alone.
class LockedTemporary {
public:
    LockedTemporary(const fs::path& folder, const fs::path& target) {
        const std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
        // Another save's clean-up may take the file in the moment between its creation and the
        // lock; then a new one is made.
        for (int attempt = 0; attempt < 10 && fd_ < 0; ++attempt) {
            std::vector<char> buf(pattern.begin(), pattern.end());
            buf.push_back('\0');
            const int fd = ::mkstemp(buf.data());
            if (fd < 0)
                throw EOleException("Cannot write '" + target.string() + "': " + std::strerror(errno));
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameStillOpens(fd, buf.data())) {
                fd_ = fd;
                name_ = buf.data();
            } else {
                ::close(fd);
            }
        }
        if (fd_ < 0) throw EOleException("Cannot write '" + target.string() + "': no temporary file");
    }
    ~LockedTemporary() {
        if (!kept_) {
            std::error_code ec;
            fs::remove(name_, ec);
        }
        ::close(fd_);
    }
    LockedTemporary(const LockedTemporary&) = delete;
    LockedTemporary& operator=(const LockedTemporary&) = delete;

    const std::string& Name() const { return name_; }
    // The file was renamed to the target: nothing to remove.
    void Keep() { kept_ = true; }

private:
    int fd_ = -1;
    std::string name_;
    bool kept_ = false;
};

}  // namespace

void Workbook::SaveAs(const std::string& fileName, const std::atomic<bool>* cancel) {
    if (Closed()) throw EOleException("The workbook is closed");
    fs::path target = fileName;
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw EOleException("The folder of '" + fileName + "' does not exist");
    RemoveAbandonedTemporaries(folder, target.filename().string());
    // A temporary name in the same folder, so the final rename replaces the target in one step.
    LockedTemporary temporary(folder, target);
    const std::string& tmp = temporary.Name();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    std::string tmpdir = folder.string();
    options.tmpdir = tmpdir.data();
    lxw_workbook* wb = workbook_new_opt(tmp.c_str(), &options);
    if (wb == nullptr) throw EOleException("Cannot create the workbook '" + fileName + "'");
    std::vector<lxw_worksheet*> added;
    try {
        lxw_format* dateFormat = workbook_add_format(wb);
        format_set_num_format(dateFormat, "yyyy-mm-dd");
        for (int i = 1; i <= WorksheetCount(); ++i) {
            Worksheet& sheet = Worksheets(i);
            lxw_worksheet* ws = workbook_add_worksheet(wb, rtl::XmlSafeUtf8(sheet.Name()).c_str());
            if (ws == nullptr) throw EOleException("Cannot add the sheet '" + sheet.Name() + "'");
            added.push_back(ws);
            if (i == ActiveSheetIndex()) worksheet_activate(ws);
            WriteSheet(ws, sheet.Store(), dateFormat, cancel, fileName);
        }
    } catch (const ESaveCancelled&) {
        // Nothing of a cancelled save is written: the rows so far are dropped with the workbook.
        // Freeing it does not close the sheets' row files (closing it would write them out first).
        for (lxw_worksheet* ws : added)
            if (ws->optimize_tmpfile != nullptr) {
                std::fclose(ws->optimize_tmpfile);
                ws->optimize_tmpfile = nullptr;
                ws->file = nullptr;
            }
        lxw_workbook_free(wb);
        throw;
    } catch (...) {
        workbook_close(wb);
        throw;
    }
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) throw EOleException("Cannot save '" + fileName + "': " + lxw_strerror(err));
    // The packing above cannot be interrupted; a cancel that came during it still keeps the old
    // workbook and drops the new one.
    if (Cancelled(cancel)) SaveCancelled(fileName);
    fs::rename(tmp, target, ec);
    if (ec) throw EOleException("Cannot save '" + fileName + "': the file cannot be replaced");
    temporary.Keep();
    // mkstemp makes the file private; a workbook is as readable as the user's other files.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    fs::permissions(target, static_cast<fs::perms>(0666 & ~mask), ec);
    fullName_ = fileName;
    saved_ = true;
}

}  // namespace office
