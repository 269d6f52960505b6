// The grid's readers bound what a small input can ask them to hold: records of a CSV text,
// elements of an XML file, items of a list in a cell stream or a clipboard block. Each case runs in
// a child under a 1.5 GB address space and must end in seconds with the error naming the bound.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "file_test_support.h"
#include "grid/core/string_grid.h"
#include "grid/services/cell_stream.h"
#include "grid/services/text_files.h"
#include "platform/office/testing/deflated_package.h"
#include "platform/os/testing/memory_limit.h"
#include "platform/rtl/streams.h"

namespace grid {
namespace {

using filetest::Q;
using filetest::WriteBytes;

std::string Repeat(const std::string& s, std::int64_t n) {
    std::string out;
    out.reserve(static_cast<std::size_t>(n) * s.size());
    for (std::int64_t i = 0; i < n; ++i) out += s;
    return out;
}

// Outcome codes of a load in the child.
constexpr int kRefusedAsItWas = 0, kLoaded = 1, kRefusedButChanged = 2;

// Runs the load on a marked grid (filetest::MarkGrid), under the cap. The message is the
// error's text, or the grid's counts after a load.
os::testing::TLimitedRun LoadUnderCap(const std::function<void(ZOzeVuzuroVize&)>& load,
                                      long long cap = os::testing::kReaderAddressLimit) {
    return os::testing::RunWithAddressLimit(
        [&](std::string& message) {
            ZOzeVuzuroVize g(nullptr);
            filetest::MarkGrid(g);
            try {
                load(g);
                message = std::to_string(g.ColCount()) + " x " + std::to_string(g.RowCount());
                return kLoaded;
            } catch (const rtl::Exception& e) {
                message = e.what();
                return filetest::GridAsMarked(g) ? kRefusedAsItWas : kRefusedButChanged;
            }
        },
        cap);
}

// The caption list of a radio cell with one caption "r" as the stream writes it: "Strings.Strings",
// the list tag, one short string "r", the list's end.
const QByteArray kOneCaption = QByteArray("\x0FStrings.Strings\x01\x06\x01r", 20) + QByteArray(1, '\0');

// The bytes of a stream of `cells` radio cells in a column whose caption lists are each replaced
// by `list` (the entry's name, tag and items, as kOneCaption).
QByteArray RadioStreamWith(const QByteArray& list, int cells = 1) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(cells + 2);
    for (int r = 1; r <= cells; ++r) *g.CreateRadio(1, r, 0, 0) << QStringLiteral("r");
    rtl::TMemoryStream ms;
    g.SaveRectToBinStream({1, 1, 1, cells}, ms);
    QByteArray bytes(reinterpret_cast<const char*>(ms.Memory()), static_cast<qsizetype>(ms.Size()));
    if (bytes.count(kOneCaption) != cells) return {};
    return bytes.replace(kOneCaption, list);
}

// A caption list of `items` items, each one tag byte (False) or, with captions, an empty short
// string (tag, length 0).
QByteArray CaptionList(std::int64_t items, bool captions) {
    QByteArray many("\x0FStrings.Strings\x01", 17);
    many += captions ? QByteArray::fromStdString(Repeat(std::string("\x06\x00", 2), items))
                     : QByteArray(static_cast<qsizetype>(items), '\x08');
    many += '\0';
    return many;
}

QByteArray RadioStream(std::int64_t items, bool captions) {
    return RadioStreamWith(CaptionList(items, captions));
}

void LoadStream(ZOzeVuzuroVize& g, const QByteArray& bytes, bool block) {
    rtl::TMemoryStream ms(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (block)
        LoadCellBlockFromBinStream(g, {0, 0}, ms, false, nullptr, -1);
    else
        g.LoadAtPointFromBinStream({0, 0}, ms);
}

}  // namespace

TEST(ReaderBounds, ShortRecordsPastTheBoundAreRefusedWhileCountedWithTheGridAsItWas) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    os::testing::TTempFolder folder("zelto-reader-bounds");
    // 12 million one-character lines: 24 MB.
    const auto csv = folder.Path() / "lines.csv";
    WriteBytes(csv, Repeat("x\n", 12000000));
    // One element more than the bound, with the document element: 17 MB.
    const auto xmlFile = folder.Path() / "records.xml";
    WriteBytes(xmlFile, "<a>" + Repeat("<r/>", kMaxLoadRecords) + "</a>");
    const std::string records = "holds more than 4194304 records, the most a grid loads";
    struct TCase {
        const char* What;
        std::function<void(ZOzeVuzuroVize&)> Load;
        std::string Message;
    };
    const TCase cases[] = {
        {"LoadFromCSV", [&](ZOzeVuzuroVize& g) { g.LoadFromCSV(Q(csv)); }, csv.string() + " " + records},
        {"LoadFromCSV with an encoding",
         [&](ZOzeVuzuroVize& g) { g.LoadFromCSV(Q(csv), os::TEncoding::UTF8()); },
         csv.string() + " " + records},
        {"InsertFromCSV", [&](ZOzeVuzuroVize& g) { g.InsertFromCSV(Q(csv)); }, csv.string() + " " + records},
        {"LoadFromCSVStream",
         [&](ZOzeVuzuroVize& g) {
             rtl::TFileStream file(csv.string(), rtl::TFileMode::fmOpenRead);
             g.LoadFromCSVStream(file);
         },
         "The text " + records},
        {"LoadFromXML", [&](ZOzeVuzuroVize& g) { g.LoadFromXML(Q(xmlFile), false, false); },
         xmlFile.string() + " holds more than 4194304 elements, attributes and texts, the most a grid loads"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const auto run = LoadUnderCap(c.Load);
        EXPECT_EQ(run.Code, kRefusedAsItWas) << run.Message;
        EXPECT_EQ(run.Message, c.Message);
    }
}

// The largest loads the bounds allow fit the cap: as many one-character records, and elements,
// as the bound takes; one more is refused.
TEST(ReaderBounds, TheLargestLoadsWithinTheBoundsFitUnderTheAddressCap) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    os::testing::TTempFolder folder("zelto-reader-bounds");
    const auto csv = folder.Path() / "lines.csv";
    WriteBytes(csv, Repeat("x\n", kMaxLoadRecords));
    auto run = LoadUnderCap([&](ZOzeVuzuroVize& g) { g.LoadFromCSV(Q(csv)); });
    EXPECT_EQ(run.Code, kLoaded) << run.Message;
    EXPECT_EQ(run.Message, "4 x 4194304");  // the grid is not cleared: its columns stay
    std::printf("CSV of %lld one-character records: peak resident %ld kB\n",
                static_cast<long long>(kMaxLoadRecords), run.PeakKb);
    WriteBytes(csv, Repeat("x\n", kMaxLoadRecords + 1));
    run = LoadUnderCap([&](ZOzeVuzuroVize& g) { g.LoadFromCSV(Q(csv)); });
    EXPECT_EQ(run.Code, kRefusedAsItWas) << run.Message;

    const auto xmlFile = folder.Path() / "records.xml";
    // The document element and each record's element and text: half the bound in records.
    const std::int64_t records = (kMaxLoadRecords - 1) / 2;
    WriteBytes(xmlFile, "<a>" + Repeat("<r>x</r>", records) + "</a>");
    run = LoadUnderCap([&](ZOzeVuzuroVize& g) { g.LoadFromXML(Q(xmlFile), false, false); });
    EXPECT_EQ(run.Code, kLoaded) << run.Message;
    EXPECT_EQ(run.Message, "1 x " + std::to_string(records));
    std::printf("XML of %lld one-field records: peak resident %ld kB\n", static_cast<long long>(records),
                run.PeakKb);
    WriteBytes(xmlFile, "<a>" + Repeat("<r>x</r>", records + 1) + "</a>");
    run = LoadUnderCap([&](ZOzeVuzuroVize& g) { g.LoadFromXML(Q(xmlFile), false, false); });
    EXPECT_EQ(run.Code, kRefusedAsItWas) << run.Message;
}

// A list of 20 million one-byte items in 20 MB of cell stream, as a file's stream and as a
// clipboard or drop block: refused at the item bound; a list at the bound is read.
TEST(ReaderBounds, ListsInCellStreamsAreBounded) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    const QByteArray huge = RadioStream(20000000, false);
    ASSERT_FALSE(huge.isEmpty());
    for (bool block : {false, true}) {
        SCOPED_TRACE(block ? "block" : "stream");
        const auto run = LoadUnderCap([&](ZOzeVuzuroVize& g) { LoadStream(g, huge, block); });
        EXPECT_TRUE(run.Code == kRefusedAsItWas || run.Code == kRefusedButChanged) << run.Message;
        EXPECT_EQ(run.Message,
                  "A record of a cell stream holds more than 65536 list items and set members, "
                  "the most a cell can take");
    }
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    LoadStream(g, RadioStream(65536, true), false);
    ASSERT_EQ(g.GetCellType(0, 0), ctRadio);
    const auto* captions = g.GetCellGraphic(0, 0)->CellBitmap().As<QStringList>();
    ASSERT_NE(captions, nullptr);
    EXPECT_EQ(captions->size(), 65536);
    EXPECT_THROW(LoadStream(g, RadioStream(65537, true), false), rtl::EReadError);
}

}  // namespace grid

namespace grid {

// What the item bound of one list left open: lists nested in a list, the properties of one record,
// the members of a set, and a stream of many cells each within its own bounds. Each is a few
// megabytes of stream that the reader once turned into gigabytes; now each is refused at its bound,
// as a file's stream and as a clipboard or drop block.
TEST(ReaderBounds, CellStreamsAreBoundedAcrossNestingRecordsAndTheWholeStream) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    const std::string cellItems =
        "A record of a cell stream holds more than 65536 list items and set members, the most a cell can "
        "take";
    // 200 lists of 65536 False items in the caption list: 13 MB.
    const QByteArray nestedList =
        QByteArray("\x0FStrings.Strings\x01", 17) +
        QByteArray::fromStdString(Repeat("\x01" + std::string(65536, '\x08') + std::string(1, '\0'), 200)) +
        QByteArray(1, '\0');
    // Lists nested nine deep.
    const QByteArray deepList =
        QByteArray("\x0FStrings.Strings", 16) + QByteArray(9, '\x01') + QByteArray(9, '\0');
    // Eight million entries "a" = False before the caption list: 24 MB.
    const QByteArray manyEntries = QByteArray::fromStdString(Repeat("\x01"
                                                                    "a\x08",
                                                                    8000000)) +
                                   kOneCaption;
    // A set of twenty million one-letter members: 40 MB.
    const QByteArray bigSet = QByteArray(
                                  "\x01"
                                  "a\x0B",
                                  3) +
                              QByteArray::fromStdString(Repeat("\x01m", 20000000)) + QByteArray(1, '\0') +
                              kOneCaption;
    struct TCase {
        const char* What;
        QByteArray Bytes;
        std::string Message;
    };
    const TCase cases[] = {
        {"lists in a list", RadioStreamWith(nestedList), cellItems},
        {"lists nested nine deep", RadioStreamWith(deepList),
         "A list in a cell stream is nested more than 8 deep"},
        {"entries of a record", RadioStreamWith(manyEntries),
         "A record of a cell stream holds more than 256 properties, the most a record can take"},
        {"members of a set", RadioStreamWith(bigSet), cellItems},
        // 65 cells of 65536 captions each, every record within its bound: 8.5 MB.
        {"items over the stream", RadioStreamWith(CaptionList(65536, true), 65),
         "A cell stream holds more than 4194304 list items and set members, the most a grid loads"},
    };
    for (const TCase& c : cases) {
        ASSERT_FALSE(c.Bytes.isEmpty()) << c.What;
        for (bool block : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (block ? " as a block" : " as a stream"));
            const auto run = LoadUnderCap([&](ZOzeVuzuroVize& g) { LoadStream(g, c.Bytes, block); });
            EXPECT_TRUE(run.Code == kRefusedAsItWas || run.Code == kRefusedButChanged) << run.Message;
            EXPECT_EQ(run.Message, c.Message);
        }
    }
    // At the bounds: 64 cells of 65536 captions, lists eight deep (a caption list of one list is
    // no caption list: the cell then fails on the item's kind, not on a bound).
    const QByteArray atBound = RadioStreamWith(CaptionList(65536, true), 64);
    const auto run = LoadUnderCap([&](ZOzeVuzuroVize& g) { LoadStream(g, atBound, false); });
    EXPECT_EQ(run.Code, kLoaded) << run.Message;
    std::printf("Cell stream of 64 cells of 65536 captions (4 Mi items): peak resident %ld kB\n", run.PeakKb);
    ZOzeVuzuroVize g(nullptr);
    const QByteArray eightDeep =
        QByteArray("\x0FStrings.Strings", 16) + QByteArray(8, '\x01') + QByteArray(8, '\0');
    try {
        LoadStream(g, RadioStreamWith(eightDeep), false);
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()).find("nested"), std::string::npos) << e.what();
    }
}

}  // namespace grid

namespace grid {

// The store keeps the cells that hold text: rows of two cells after one row of fifteen take two
// slots each, not fifteen. Four million such rows load under the cap; a text of more cells holding
// text than a load gives a grid is refused while it is counted.
TEST(ReaderBounds, TheGridKeepsTheCellsThatHoldTextAndLoadsBoundThem) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    os::testing::TTempFolder folder("zelto-reader-bounds");
    const auto csv = folder.Path() / "narrow.csv";
    WriteBytes(csv, Repeat("x,", 14) + "x\n" + Repeat("x,x\n", 4000000));  // 16 MB
    auto run = LoadUnderCap([&](ZOzeVuzuroVize& g) { g.LoadFromCSV(Q(csv)); });
    EXPECT_EQ(run.Code, kLoaded) << run.Message;
    EXPECT_EQ(run.Message, "15 x 4000001");
    std::printf("CSV of a 15-field record and 4000000 two-field records: peak resident %ld kB\n", run.PeakKb);

    // One cell past the bound in records of eight: 16.8 MB; the same records with empty fields
    // between their texts hold as many cells and are refused alike.
    const std::int64_t records = kMaxLoadCells / 8 + 1;
    for (const std::string& record :
         {std::string("x,x,x,x,x,x,x,x\n"), std::string("x,,x,,x,,x,,x,,x,,x,,x\n")}) {
        SCOPED_TRACE(record);
        WriteBytes(csv, Repeat(record, records));
        run = LoadUnderCap([&](ZOzeVuzuroVize& g) { g.LoadFromCSV(Q(csv)); });
        EXPECT_EQ(run.Code, kRefusedAsItWas) << run.Message;
        EXPECT_EQ(run.Message, csv.string() + " holds more than 8388608 cells, the most a grid loads");
    }
    // Empty fields take no slot: as many records of fourteen empty fields and a text load, the
    // text a far cell of its row.
    WriteBytes(csv, Repeat(",,,,,,,,,,,,,,x\n", records));
    run = LoadUnderCap([&](ZOzeVuzuroVize& g) { g.LoadFromCSV(Q(csv)); });
    EXPECT_EQ(run.Code, kLoaded) << run.Message;
    std::printf("CSV of %lld records of one text in fifteen fields: peak resident %ld kB\n",
                static_cast<long long>(records), run.PeakKb);
}

// A workbook whose shared strings or cell texts expand past the grid's text bound: the reader stops
// at the grid's bound while it reads, before it holds them (a load of 1 MB of workbook once took
// 870 MB before the refusal), so the refusal comes under a 600 MB cap naming the file, the part
// and the bound, with the grid as it was. A sheet at the reader's cell bound whose texts reach the
// grid's text bound loads under the usual cap.
TEST(ReaderBounds, WorkbookTextsAreBoundedWhileTheReaderReadsThem) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    constexpr long long kCap = 600'000'000;
    os::testing::TTempFolder folder("zelto-reader-bounds");
    // `rows` rows of ten cells naming shared strings, and `strings` strings of `length` characters.
    const auto workbook = [&](const std::string& name, std::size_t length, std::uint64_t strings,
                              std::uint64_t rows) {
        office::testing::TGeneratedPart sheet;
        sheet.Head =
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        sheet.Chunk = "<row>" + Repeat("<c t=\"s\"><v>0</v></c>", 10) + "</row>";
        sheet.Repeat = rows;
        sheet.Tail = "</sheetData></worksheet>";
        office::testing::TGeneratedPart table;
        table.Head = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        table.Chunk = "<si><t>" + std::string(length, 'a') + "</t></si>";
        table.Repeat = strings;
        table.Tail = "</sst>";
        const auto file = folder.Path() / name;
        office::testing::WriteGeneratedWorkbook(file.string(), sheet, &table);
        return file;
    };
    const struct {
        const char* what;
        std::filesystem::path file;
        std::string part, refusal;
    } refused[] = {
        // 2.8 million cells of one 90-character string: 252 MB of cell text.
        {"cell texts", workbook("many.xlsx", 90, 1, 280000), "xl/worksheets/sheet1.xml",
         "bytes of cell text"},
        // 4 Mi strings of 45 characters (189 MB) named by 4 Mi cells.
        {"shared strings", workbook("both.xlsx", 45, (4 << 20) - 10, ((4 << 20) - 10) / 10),
         "xl/sharedStrings.xml", "bytes of shared strings"},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.what);
        ASSERT_LT(std::filesystem::file_size(k.file), 2u << 20);
        const auto run = LoadUnderCap([&](ZOzeVuzuroVize& g) { g.LoadFromXLS(Q(k.file)); }, kCap);
        EXPECT_EQ(run.Code, kRefusedAsItWas) << run.Message;
        EXPECT_EQ(run.Message, "The workbook part '" + k.part + "' of '" + k.file.string() +
                                   "' holds more than 67108864 " + k.refusal + ", the most a grid loads");
        std::printf(
            "Workbook of %s past the grid's bound: refused at peak resident %ld kB, %.1f s of processor\n",
            k.what, run.PeakKb, run.CpuSeconds);
    }

    // 4194300 cells of 16 characters: the grid's text bound, 64 MiB, less 64 bytes. The grid holds
    // them all, so this one runs under the readers' usual cap.
    const auto most = workbook("most.xlsx", 16, 1, 419430);
    const auto run = LoadUnderCap([&](ZOzeVuzuroVize& g) { g.LoadFromXLS(Q(most)); });
    EXPECT_EQ(run.Code, kLoaded) << run.Message;
    EXPECT_EQ(run.Message, "10 x 419430");
    std::printf(
        "Workbook of 4194300 cells naming one 16-character string: peak resident %ld kB, %.1f s of "
        "processor\n",
        run.PeakKb, run.CpuSeconds);
}

}  // namespace grid
