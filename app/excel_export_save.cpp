// What a results workbook may replace when it is saved: only a results workbook this program wrote,
// still as it wrote it, that the user may replace, so that a rerun over yesterday's output folder
// replaces yesterday's untouched workbooks and nothing else (a climate workbook, the settings file,
// a user's own workbook or notes of that name, a results workbook the user has worked in, one the
// user made read-only).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <variant>

#include "app/excel_export.h"
#include "app/file_utils.h"
#include "platform/os/file_kind.h"
#include "platform/os/memory.h"

namespace app {

namespace {

// Whether the workbook looks like a results workbook without its mark (one written before workbooks
// were marked, or one another program saved without it): its first sheet is the Info sheet, its
// first lines as every export writes them. Only the reason told for keeping it depends on this; no
// look at the sheets can tell such a workbook untouched from one the user has worked in. The read
// stops early on anything larger than such a sheet, so a large workbook of someone else's costs
// little.
bool LooksLikeResultsWorkbook(const std::string& fileName) {
    office::ReadBounds bounds;
    bounds.SheetCells = 1 << 14;
    bounds.TextBytes = 1 << 24;
    bounds.SharedStrings = 1 << 18;
    try {
        office::Application excel;
        office::Workbook& book = excel.GetWorkbooks().Open(fileName, bounds);
        office::Worksheet& info = book.Worksheets(1);
        const auto starts = [&](int row, const std::string& start) {
            const office::Variant value = info.Cell(row, 1);
            const auto* text = std::get_if<std::string>(&value);
            return text != nullptr && text->compare(0, start.size(), start) == 0;
        };
        const office::Variant title = info.Cell(1, 1);
        const auto* first = std::get_if<std::string>(&title);
        return info.Name() == "Info" && starts(1, "Zelto: (") && first->back() == ')' &&
               starts(2, "Username: ") && starts(3, "Simulation export: ") &&
               starts(5, "Simulation file name:  ");
    } catch (const std::exception& e) {
        os::RethrowIfOutOfMemory(e);
        return false;
    }
}

}  // namespace

const char* const kMayHoldChanges =
    "is a results workbook of this program that may have been changed since it was written (saved by "
    "another program, or given sheets or cells the export does not write; move or delete it to let a "
    "run replace it)";

std::string WhyNotReplace(const std::string& fileName) {
    const std::string notOurs = "is not a results workbook of this program (";
    constexpr const char* kToTell = " to tell whether it is a results workbook of this program";
    struct stat st {};
    // A name no file can have (too long, under a file) names none: what refuses it is told apart.
    if (::lstat(fileName.c_str(), &st) != 0) {
        const int error = errno;
        return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG
                   ? ""
                   : std::string("cannot be looked at (") + std::strerror(error) + ")" + kToTell;
    }
    // A link is the user's, wherever it points: the save would put the workbook in its place.
    if (S_ISLNK(st.st_mode)) return notOurs + "a symbolic link)";
    if (const std::string kind = os::NotRegularFileKind(fileName); !kind.empty()) return notOurs + kind + ")";
    // The program runs as the user: what the user's own permissions keep is kept.
    if (::faccessat(AT_FDCWD, fileName.c_str(), R_OK, AT_EACCESS) != 0) {
        const int error = errno;
        return std::string("cannot be read (") + std::strerror(error) + ")" + kToTell;
    }
    std::map<std::string, std::string> properties;
    try {
        properties = office::ReadCustomProperties(fileName);
    } catch (const std::exception& e) {
        os::RethrowIfOutOfMemory(e);  // memory, not the user's file, is what failed
        return notOurs + "not a workbook)";
    }
    // Ours untouched: the mark alone among the properties, carrying the digest of the package's
    // other parts as they are now. Any other saving program writes the parts anew (LibreOffice
    // keeps the mark but not the digest's parts), and a sheet or cell added changes them; a
    // property added is the user's too.
    const auto mark = properties.find(kResultsMarkName);
    const std::string prefix = std::string(kResultsMarkValue) + " ";
    const bool marked = mark != properties.end() && mark->second.starts_with(kResultsMarkValue);
    bool untouched = false;
    if (marked && properties.size() == 1 && mark->second.size() > prefix.size()) {
        try {
            untouched = mark->second == prefix + office::PackageDigest(fileName);
        } catch (const std::exception& e) {
            os::RethrowIfOutOfMemory(e);
            untouched = false;
        }
    }
    if (!untouched) {
        if (!marked && !LooksLikeResultsWorkbook(fileName))
            return notOurs + "a workbook this program did not write)";
        return kMayHoldChanges;
    }
    // The rename that saves would replace a read-only workbook all the same wherever the folder
    // may be written: the file's own permission is asked first.
    if (const int refused = WriteRefusal(fileName, W_OK))
        return std::string("cannot be written (") + std::strerror(refused) + ")";
    // In a folder with the sticky bit (a shared one, as /tmp) only the file's owner, the folder's
    // or root may replace it.
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    struct stat in {};
    const uid_t user = ::geteuid();
    if (::stat(folder.empty() ? "." : folder.c_str(), &in) == 0 && (in.st_mode & S_ISVTX) != 0 &&
        st.st_uid != user && in.st_uid != user && user != 0)
        return "belongs to another user in a folder that lets only a file's owner replace it";
    return "";
}

office::Workbook::ReplaceCheck ResultsWorkbooksOnly() {
    return [](const std::string& fileName) {
        const std::string why = WhyNotReplace(fileName);
        return why.empty() ? why : fileName + " " + why + ", so it was left as it is";
    };
}

}  // namespace app
