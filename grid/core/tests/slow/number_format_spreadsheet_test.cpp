// The number formats against a spreadsheet's own rendering: a workbook written by openpyxl with
// each format on a cell, converted by LibreOffice to CSV with the cells as shown. Formats where
// our rendering and the spreadsheet's differ on purpose are listed in grid/README.md, not here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "grid/core/number_format.h"

namespace fs = std::filesystem;

namespace grid {
namespace {

struct Case {
    const char* format;  // UTF-8
    std::variant<double, const char*> value;
};

// Formats and values on which the spreadsheet and we agree, in its en-US locale.
const Case kCases[] = {
    {"0;0", -5.0},
    {"0;-0", -5.0},
    {"0.00;(0.00);\"zero\"", 0.0},
    {"0.00;(0.00)", -3.0},
    {"[<0]\"neg\";\"pos\"", -1.0},
    {"[<0]\"neg\";\"pos\"", 1.0},
    {"[>10]0", 12.0},
    {"[=1]\"one\";0", 1.0},
    {"0%", 0.125},
    {"0.0%", 0.125},
    {"#,##0.00", 1234.5},
    {"#,##0", -1234567.8},
    {"0.00", 1.005},
    {"0.0", -2.25},
    {"000", 7.0},
    {"#.##", 0.5},
    {"0.00E+00", 12345.0},
    {"0\" kg\"", 7.0},
    {"\\$0.00_)", 3.5},
    {"[$\xE2\x82\xAC-407]#,##0.00", 3.0},
    {"[h]:mm", 1.5},
    {"dd/mm/yyyy", 43831.0},
    {"d mmm yy", 43831.5},
    {"hh:mm:ss", 0.5},
    {"mmmm", 43831.0},
    {"dddd", 43831.0},
    {"General", 3.25},
    {"[Red]General", 3.25},
    {"@\" kg\"", "5"},
    {"0.0", "abc"},
    {"[Blue]@", "t"},
    {"0;0;0;\"<\"@\">\"", "t"},
};

std::string PythonText(const std::string& text) {
    std::string out = "'";
    for (unsigned char c : text) {
        if (c == '\\' || c == '\'')
            out += '\\', out += static_cast<char>(c);
        else if (c >= 0x80) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else
            out += static_cast<char>(c);
    }
    return out + "'";
}

// One CSV line's first field (the cell as shown), unquoted.
std::string FirstField(const std::string& line) {
    if (line.empty() || line[0] != '"') return line.substr(0, line.find(','));
    std::string out;
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"')
                out += '"', ++i;
            else
                break;
        } else {
            out += line[i];
        }
    }
    return out;
}

TEST(NumberFormatSpreadsheet, AgreesWithTheSpreadsheetsOwnRendering) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    const fs::path dir = fs::temp_directory_path() / ("zelto-numfmt-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    std::ostringstream script;
    script << "import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n";
    int row = 1;
    for (const Case& c : kCases) {
        script << "c = ws.cell(row=" << row++ << ", column=1, value=";
        if (const double* d = std::get_if<double>(&c.value)) {
            char number[40];
            std::snprintf(number, sizeof number, "%.17g", *d);
            script << number;
        } else {
            script << PythonText(std::get<const char*>(c.value));
        }
        // The bytes are UTF-8; Python reads them back as text.
        script << ")\nc.number_format = " << PythonText(c.format) << ".encode('latin-1').decode('utf-8')\n";
    }
    script << "wb.save('book.xlsx')\n";
    std::ofstream(dir / "make.py") << script.str();
    const std::string make = "cd '" + dir.string() + "' && /usr/bin/python3 make.py";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // Token 9 "true": cells as shown, formats applied.
    const std::string convert =
        "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" + dir.string() +
        "/profile --headless --convert-to "
        "'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1' "
        "book.xlsx >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    fs::path csv;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".csv") csv = entry.path();
    ASSERT_FALSE(csv.empty());

    std::ifstream in(csv);
    std::string line;
    rtl::FormatSettings settings = rtl::FormatSettings::Invariant();
    for (const Case& c : kCases) {
        ASSERT_TRUE(std::getline(in, line)) << c.format;
        const TCellValue value = std::holds_alternative<double>(c.value)
                                     ? TCellValue(std::get<double>(c.value))
                                     : TCellValue(QString::fromUtf8(std::get<const char*>(c.value)));
        EXPECT_EQ(FormatCellValue(value, QString::fromUtf8(c.format), settings).toStdString(),
                  FirstField(line))
            << c.format;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace grid
