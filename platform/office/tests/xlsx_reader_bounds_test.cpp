// Small workbooks that expand: each bound of the reader refuses what it cannot hold before it
// holds it, with an error naming the file, the part and the bound, inside a 1.5 GB address space.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/office/testing/deflated_package.h"
#include "platform/office/workbook.h"
#include "platform/os/testing/memory_limit.h"
#include "platform/os/testing/temp_folder.h"

using namespace office;
using office::testing::TGeneratedPart;

namespace {

// A count of zero or less gives an empty string. The result is held in memory, so callers build
// one row with it and leave the large multiplication to Repeat.
std::string Cells(int count, const std::string& cell) {
    std::string s;
    for (int i = 0; i < count; ++i) s += cell;
    return s;
}

// By default all the chunks land in a single row. A caller whose chunk holds its own rows passes
// an empty head and tail, or the rows would nest.
TGeneratedPart SheetOf(const std::string& chunk, std::uint64_t repeat, const std::string& head = "<row>",
                       const std::string& tail = "</row>") {
    TGeneratedPart p;
    p.Head =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + head;
    p.Chunk = chunk;
    p.Repeat = repeat;
    p.Tail = tail + "</sheetData></worksheet>";
    return p;
}

// The head and tail can open and close one long string around the chunks, or stay empty when each
// chunk is an entry of its own.
TGeneratedPart StringsOf(const std::string& head, const std::string& chunk, std::uint64_t repeat,
                         const std::string& tail = "") {
    TGeneratedPart p;
    p.Head = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + head;
    p.Chunk = chunk;
    p.Repeat = repeat;
    p.Tail = tail + "</sst>";
    return p;
}

// Opens the workbook and reads its sheet whole, in a child under the cap: 0 and the error's text
// when the reader refused it, 1 and the sheet's size when it read it.
os::testing::TLimitedRun OpenUnderCap(const std::string& file) {
    return os::testing::RunWithAddressLimit([&](std::string& message) {
        try {
            Application app;
            Workbook& book = app.GetWorkbooks().Open(file);
            // Value() takes the whole used range as one array, so a run that returns 1 had room
            // for the values as well as for the parsing.
            const VariantArray v = book.Worksheets(1).UsedRange().Value();
            message = std::to_string(v.Rows()) + " x " + std::to_string(v.Cols());
            return 1;
        } catch (const EOleException& e) {
            // Only the reader's own exception counts as a refusal. A std::bad_alloc is not caught
            // here, so hitting the cap cannot pass for a bound that was respected.
            message = e.what();
            return 0;
        }
    });
}

struct Expansion {
    const char* what;
    TGeneratedPart sheet;
    // Empty when the case needs no shared strings part.
    std::optional<TGeneratedPart> strings;
    const char* part;   // the part the error names
    const char* bound;  // and the bound, as it names it
};

}  // namespace

TEST(XlsxReaderBounds, PartsThatExpandPastABoundAreRefusedUnderTheAddressCap) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    os::testing::TTempFolder folder("zelto-xlsx-bounds");
    const std::string cell = "<c><v>1</v></c>";
    // Apart from the first, each case keeps its parts below the 268435456 bytes of the part bound,
    // so that the bound it names is the one reached: 80000000 times the 3 bytes of <a> is
    // 240000000. The first also holds some 71 million cells, yet must fail on its size. The shared
    // string has 16 * 65536 = 1048576 characters, stored once but counted for each cell, so 256
    // cells just fill the text bound and the 257th passes it; hence the error names the sheet.
    const Expansion cases[] = {
        {"a sheet part of 1 GiB", SheetOf(cell, (1u << 30) / cell.size()), std::nullopt, "sheet1.xml",
         "more than the 268435456 a part may take"},
        {"five million numbers, one more than four Mi cells",
         SheetOf("<row>" + Cells(1000, cell) + "</row>", 5000, "", ""), std::nullopt, "sheet1.xml",
         "more than 4194304 cells"},
        {"twenty million empty shared strings", SheetOf("", 0), StringsOf("", "<si/>", 20000000),
         "sharedStrings.xml", "more than 4194304 shared strings"},
        {"a megabyte string in 300 cells", SheetOf("<c t=\"s\"><v>0</v></c>", 300),
         StringsOf("<si><t>", "xxxxxxxxxxxxxxxx", 1 << 16, "</t></si>"), "sheet1.xml",
         "more than 268435456 bytes of cell text"},
        {"one cell of 20 M characters",
         SheetOf("x", 20000000, "<row><c t=\"inlineStr\"><is><t>", "</t></is></c></row>"), std::nullopt,
         "sheet1.xml", "longer than 16777216 characters"},
        {"eighty million nested elements", SheetOf("<a>", 80000000, "<row>", ""), std::nullopt, "sheet1.xml",
         "nested more than 4096 deep"},
        {"ten million attributes of one cell", SheetOf(" r=\"A1\"", 10000000, "<row><c", "/></row>"),
         std::nullopt, "sheet1.xml", "more than 65536 attributes"},
    };
    for (const Expansion& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = (folder.Path() / "expands.xlsx").string();
        // The pointer leads into the cases array, which outlives the call; null stands for no
        // shared strings.
        office::testing::WriteGeneratedWorkbook(file, c.sheet, c.strings ? &*c.strings : nullptr);
        const auto run = OpenUnderCap(file);
        EXPECT_EQ(run.Code, 0) << run.Message;
        // The checks are EXPECT, so one failing case still lets the rest run. Matching the bound's
        // text shows that this limit refused the file and not another one.
        EXPECT_NE(run.Message.find(c.bound), std::string::npos) << run.Message;
        EXPECT_NE(run.Message.find(c.part), std::string::npos) << run.Message;
        EXPECT_NE(run.Message.find(file), std::string::npos) << run.Message;
    }
}

// The bounds leave room: a sheet of exactly four Mi numbers reads whole within the cap, one more
// number is refused; 150 years of daily climate rows read too.
TEST(XlsxReaderBounds, TheLargestSheetsWithinTheBoundsReadUnderTheAddressCap) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    os::testing::TTempFolder folder("zelto-xlsx-bounds");
    const std::string file = (folder.Path() / "largest.xlsx").string();
    // 1024 cells a row times 4096 rows is 4194304, exactly the cell bound.
    const std::string row = "<row>" + Cells(1024, "<c><v>2.5</v></c>") + "</row>";
    office::testing::WriteGeneratedWorkbook(file, SheetOf(row, 4096, "", ""));
    auto run = OpenUnderCap(file);
    EXPECT_EQ(run.Code, 1) << run.Message;
    EXPECT_EQ(run.Message, "4096 x 1024");
    std::printf("a sheet of 4 Mi numbers read whole: peak resident %ld kB\n", run.PeakKb);

    // The tail adds a row with one cell, making 4194305, the smallest count that must be refused.
    office::testing::WriteGeneratedWorkbook(file, SheetOf(row, 4096, "", "<row><c><v>1</v></c></row>"));
    run = OpenUnderCap(file);
    EXPECT_EQ(run.Code, 0) << run.Message;
    EXPECT_NE(run.Message.find("more than 4194304 cells"), std::string::npos) << run.Message;

    // The same eight-cell row is repeated 54901 times, giving 439208 cells, about a tenth of the
    // bound.
    const std::string day =
        "<row><c s=\"0\"><v>36526</v></c><c><v>12.5</v></c><c><v>21.25</v></c><c><v>3.5</v></c>"
        "<c><v>24.75</v></c><c><v>1.85</v></c><c><v>2.5</v></c><c><v>380</v></c></row>";
    office::testing::WriteGeneratedWorkbook(file, SheetOf(day, 54901, "", ""));
    run = OpenUnderCap(file);
    EXPECT_EQ(run.Code, 1) << run.Message;
    EXPECT_EQ(run.Message, "54901 x 8");
    std::printf("150 years of daily climate read whole: peak resident %ld kB\n", run.PeakKb);
}
