// What a results workbook may replace when it is saved: only a results workbook this program wrote
// and the user may replace, so that a rerun over yesterday's output folder replaces yesterday's
// workbooks and nothing else (a climate workbook, the settings file, a user's own workbook or notes
// of that name, a workbook the user made read-only).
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
#include "platform/os/file_kind.h"

namespace app {

namespace {

// A workbook written before workbooks carried the mark: its first sheet is the Info sheet, its
// first lines as every export writes them. The read stops early on anything larger than such a
// sheet, so a large workbook of someone else's costs little.
bool EarlierResultsWorkbook(const std::string& fileName) {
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
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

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
    } catch (const std::exception&) {
        return notOurs + "not a workbook)";
    }
    if (const auto mark = properties.find(kResultsMarkName);
        (mark == properties.end() || mark->second != kResultsMarkValue) && !EarlierResultsWorkbook(fileName))
        return notOurs + "a workbook this program did not write)";
    // A file made read-only is how a user keeps a workbook; the rename that saves would replace
    // it all the same wherever the folder may be written.
    if (::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        return std::string("cannot be written (") + std::strerror(error) + ")";
    }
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
