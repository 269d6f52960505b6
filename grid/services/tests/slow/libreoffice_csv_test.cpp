// CSV written by LibreOffice (headless) from a workbook loads cell for cell: quoted fields over
// several lines, doubled quotes, the delimiter inside a field, non-ASCII text, in UTF-8 with "," and
// with ";" as delimiter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_test_support.h"
#include "platform/os/codepages.h"

namespace grid {
namespace {

using filetest::Q;
using TRows = std::vector<std::vector<QString>>;

// openpyxl makes one workbook, soffice converts it once per delimiter, and each CSV goes into a
// new grid whose texts must equal the same table.
TEST(CSVLibreOffice, LoadsWhatLibreOfficeWritesFromAWorkbook) {
    os::testing::TTempFolder dir("g50-lo");
    filetest::Python(dir.Path(),
                     "import openpyxl, sys\n"
                     "wb = openpyxl.Workbook()\n"
                     "ws = wb.active\n"
                     "ws.title = 'Data'\n"
                     "for row in [['id', 'text', 'note'],\n"
                     "            [1, 'one\\ntwo\\nthree', 'say \"hi\"'],\n"
                     "            [2, 'a;b,c', 'caf\\u00e9 \\u20ac'],\n"
                     "            [3, None, 'x\\ny']]:\n"
                     "    ws.append(row)\n"
                     "wb.save(sys.argv[1] + '/book.xlsx')\n",
                     {dir.Path().string()});
    // Line breaks put into the workbook as a single line feed are expected back as carriage return
    // plus line feed, and the None cell as an empty text.
    const TRows expected = {{"id", "text", "note"},
                            {"1", "one\r\ntwo\r\nthree", "say \"hi\""},
                            {"2", "a;b,c", "café €"},
                            {"3", "", "x\r\ny"}};
    // The delimiter is passed as a decimal character code, 44 for "," and 59 for ";". The same
    // text names the output folder, so the second conversion does not overwrite the first.
    for (const char* separator : {"44", "59"}) {
        SCOPED_TRACE(separator);
        const std::string out = (dir.Path() / separator).string();
        // The profile lies in the temporary folder, which keeps the run apart from the user's own
        // LibreOffice settings and from an instance already open.
        const std::string command =
            "cd '" + dir.Path().string() + "' && soffice -env:UserInstallation=file://" +
            dir.Path().string() +
            "/profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):" + separator +
            ",34,76,1,,0,false,true,false,false,false,-1' --outdir '" + out + "' book.xlsx >/dev/null 2>&1";
        int code = 0;
        filetest::Run(command, code);
        ASSERT_EQ(code, 0);
        ZOzeVuzuroVize g(nullptr);
        // The grid starts with one column and is told no delimiter, so the load has to find both
        // the delimiter and the three columns.
        g.SetColCount(1);
        g.LoadFromCSV(Q(std::filesystem::path(out) / "book-Data.csv"), os::TEncoding::UTF8());
        EXPECT_EQ(filetest::Texts(g), expected);
    }
}

}  // namespace
}  // namespace grid
