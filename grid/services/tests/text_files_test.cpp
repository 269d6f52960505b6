// Text files of the file formats: lines read block by block with byte-order-mark detection (a line
// break or a character cut by a block's end), and the writer that replaces its target only on
// commit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "file_test_support.h"
#include "grid/core/support_lists.h"
#include "grid/services/text_files.h"

namespace grid {
namespace {

using filetest::Q;
using filetest::ReadBytes;
using filetest::WriteBytes;

constexpr std::size_t kBlock = 1 << 20;  // the reader's block

TEST(TextFiles, LinesAcrossBlockBoundaries) {
    os::testing::TTempFolder dir("g50");
    // A CR LF cut by the first block's end (the mark's three bytes counted), then a UTF-8
    // character whose first byte is the second block's last.
    std::string bytes = "\xEF\xBB\xBF" + std::string(kBlock - 4, 'a') + "\r\nb";
    bytes += std::string(2 * kBlock - 1 - bytes.size(), 'c');
    bytes += "\xE2\x82\xAC\rlast";
    ASSERT_EQ(bytes[kBlock - 1], '\r');
    ASSERT_EQ(bytes[2 * kBlock - 1], '\xE2');
    WriteBytes(dir.Path() / "big.txt", bytes);
    const QStringList lines = ReadTextFileLines(Q(dir.Path() / "big.txt"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), static_cast<qsizetype>(kBlock - 4));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("bccc")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("c€")));
    EXPECT_EQ(lines[2], QStringLiteral("last"));
    // Handed one at a time, the same lines; a sink answering false stops after that line.
    QStringList handed;
    ReadTextFileLines(Q(dir.Path() / "big.txt"), [&handed](QString& line) {
        handed << line;
        return true;
    });
    EXPECT_EQ(handed, lines);
    handed.clear();
    ReadTextFileLines(Q(dir.Path() / "big.txt"), [&handed](QString& line) {
        handed << line;
        return handed.size() < 2;
    });
    EXPECT_EQ(handed, lines.mid(0, 2));
}

// A line past the bound is refused by each text format's loader, naming the line and the bound,
// with the grid as it was; a line at the bound still reads. The long line is the second, crosses
// the reader's blocks, and is tried both ended by a break and as the file's unended last line.
TEST(TextFiles, LinesPastTheBoundAreRefusedWithTheGridAsItWas) {
    os::testing::TTempFolder dir("g50");
    const std::string longest(static_cast<std::size_t>(kMaxTextLineLength), 'x');
    WriteBytes(dir.Path() / "at.txt", "1,1\r\n" + longest + "\r\n");
    EXPECT_EQ(ReadTextFileLines(Q(dir.Path() / "at.txt")).at(1).size(), kMaxTextLineLength);
    const std::string message = "Line 2 is longer than 16777216 characters";
    for (const char* end : {"\r\n0,0,x\r\n", ""}) {
        WriteBytes(dir.Path() / "past.txt", "1,1\r\n" + longest + "x" + end);
        const QString file = Q(dir.Path() / "past.txt");
        const std::vector<std::pair<const char*, std::function<void(ZOzeVuzuroVize&)>>> loaders = {
            {"CSV", [&](ZOzeVuzuroVize& g) { g.LoadFromCSV(file); }},
            {"own text", [&](ZOzeVuzuroVize& g) { g.LoadFromFile(file); }},
            {"fixed width",
             [&](ZOzeVuzuroVize& g) {
                 TIntList positions(0, 0);
                 positions.Add(1);
                 positions.Add(3);
                 g.LoadFromFixed(file, positions);
             }},
        };
        for (const auto& [name, load] : loaders) {
            SCOPED_TRACE(std::string(name) + (*end ? ", ended" : ", unended"));
            filetest::ExpectRefusedWithTheGridAsItWas(load, [&](const rtl::Exception& e) {
                EXPECT_EQ(message, std::string(e.what()).substr(0, message.size()));
                EXPECT_LT(std::string(e.what()).size(), 200u);
            });
        }
    }
}

TEST(TextFiles, MarksChooseTheEncodingElseANSI) {
    os::testing::TTempFolder dir("g50");
    WriteBytes(dir.Path() / "ansi.txt", "caf\xE9\r\n\x80");
    WriteBytes(dir.Path() / "le.txt", std::string("\xFF\xFE"
                                                  "a\0\r\0\n\0b\0",
                                                  10));
    WriteBytes(dir.Path() / "be.txt", std::string("\xFE\xFF\0a\0\n\0b", 8));
    EXPECT_EQ(ReadTextFileLines(Q(dir.Path() / "ansi.txt")), (QStringList{"café", "€"}));
    EXPECT_EQ(ReadTextFileLines(Q(dir.Path() / "le.txt")), (QStringList{"a", "b"}));
    EXPECT_EQ(ReadTextFileLines(Q(dir.Path() / "be.txt")), (QStringList{"a", "b"}));
    EXPECT_EQ(ReadTextFileLines(Q(dir.Path() / "ansi.txt"), os::TEncoding::UTF8()),
              (QStringList{QStringLiteral("caf\uFFFD"), QStringLiteral("\uFFFD")}));
    // Empty lines count, a break at the end adds none.
    WriteBytes(dir.Path() / "empty.txt", "\r\n\n\rx\n");
    EXPECT_EQ(ReadTextFileLines(Q(dir.Path() / "empty.txt")), (QStringList{"", "", "", "x"}));
    WriteBytes(dir.Path() / "none.txt", "");
    EXPECT_TRUE(ReadTextFileLines(Q(dir.Path() / "none.txt")).isEmpty());
}

TEST(TextFiles, TheWriterReplacesItsTargetOnlyOnCommit) {
    os::testing::TTempFolder dir("g50");
    WriteBytes(dir.Path() / "t.txt", "old");
    {
        TTextFileWriter out(Q(dir.Path() / "t.txt"), os::TEncoding::UTF8());
        out.WriteLine(QStringLiteral("new €"));
        EXPECT_EQ(ReadBytes(dir.Path() / "t.txt"), "old");
    }
    EXPECT_EQ(ReadBytes(dir.Path() / "t.txt"), "old");
    {
        TTextFileWriter out(Q(dir.Path() / "t.txt"), os::TEncoding::UTF8());
        out.Write(QStringLiteral("new "));
        out.WriteLine(QStringLiteral("€"));
        out.Commit();
    }
    EXPECT_EQ(ReadBytes(dir.Path() / "t.txt"), "\xEF\xBB\xBFnew \xE2\x82\xAC\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    EXPECT_THROW(TTextFileWriter(Q(dir.Path() / "no" / "t.txt"), os::TEncoding::ANSI()), rtl::EFOpenError);
}

}  // namespace
}  // namespace grid
