// What a results workbook may replace when it is saved: only a results workbook this program wrote,
// so that a rerun over yesterday's output folder replaces yesterday's workbooks and nothing else
// (a climate workbook, the settings file, a user's own workbook or notes of that name).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <variant>

#include "app/excel_export.h"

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

std::string NotAResultsWorkbook(const std::string& fileName) {
    struct stat st {};
    // A name no file can have (too long, under a file) names none: what refuses it is told apart.
    if (::lstat(fileName.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG
                   ? ""
                   : std::string("it cannot be looked at: ") + std::strerror(errno);
    // A link is the user's, wherever it points: the save would put the workbook in its place.
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (::access(fileName.c_str(), R_OK) != 0)
        return std::string("it cannot be read: ") + std::strerror(errno);
    std::map<std::string, std::string> properties;
    try {
        properties = office::ReadCustomProperties(fileName);
    } catch (const std::exception&) {
        return "not a workbook";
    }
    if (const auto mark = properties.find(kResultsMarkName);
        mark != properties.end() && mark->second == kResultsMarkValue)
        return "";
    if (EarlierResultsWorkbook(fileName)) return "";
    return "a workbook this program did not write";
}

office::Workbook::ReplaceCheck ResultsWorkbooksOnly() {
    return [](const std::string& fileName) {
        const std::string what = NotAResultsWorkbook(fileName);
        return what.empty() ? what
                            : fileName + " is not a results workbook of this program (" + what +
                                  "), so it was left as it is";
    };
}

}  // namespace app
