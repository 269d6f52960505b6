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
os::testing::TLimitedRun LoadUnderCap(const std::function<void(ZOzeVuzuroVize&)>& load) {
    return os::testing::RunWithAddressLimit([&](std::string& message) {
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
    });
}

// The bytes of a stream of one radio cell whose caption list is replaced by items, each one tag
// byte (False) or, with captions, an empty short string (tag, length 0).
QByteArray RadioStream(std::int64_t items, bool captions) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    *g.CreateRadio(1, 1, 0, 0) << QStringLiteral("r");
    rtl::TMemoryStream ms;
    g.SaveRectToBinStream({1, 1, 1, 1}, ms);
    QByteArray bytes(reinterpret_cast<const char*>(ms.Memory()), static_cast<qsizetype>(ms.Size()));
    // "Strings.Strings", the list tag, one short string "r", the list's end.
    const QByteArray list = QByteArray("\x0FStrings.Strings\x01\x06\x01r", 20) + QByteArray(1, '\0');
    const qsizetype at = bytes.indexOf(list);
    if (at < 0) return {};
    QByteArray many("\x0FStrings.Strings\x01", 17);
    many += captions ? QByteArray::fromStdString(Repeat(std::string("\x06\x00", 2), items))
                     : QByteArray(static_cast<qsizetype>(items), '\x08');
    many += '\0';
    return bytes.replace(at, list.size(), many);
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
                  "A list in a cell stream holds more than 65536 items, the most a cell can take");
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
