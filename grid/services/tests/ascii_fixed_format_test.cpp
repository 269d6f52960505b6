// ASCII and fixed-width text: the edge cases, the mends (full column widths;
// positions checked before the grid changes; a line break in a fixed-width field written as a
// blank), and round trips of fixed-width records.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "grid/services/text_files.h"
#include "platform/ui/application.h"

namespace grid {
namespace {

using filetest::Fill;
using filetest::Q;
using filetest::ReadBytes;
using filetest::Texts;
using filetest::WriteBytes;
using TRows = std::vector<std::vector<QString>>;

// Cells aligned by column: 1 right, 2 centred, the others left.
void AlignByColumn(ZOzeVuzuroVize& g) {
    // Columns other than 1 and 2 leave ha as the caller set it, so the saved text shows the
    // caller's own default there. The vertical alignment argument is not touched at all.
    g.OnGetAlignment = [](ui::TComponent*, int, int col, TAlignment& ha, TVAlignment&) {
        if (col == 1) ha = ui::taRightJustify;
        if (col == 2) ha = ui::taCenter;
    };
}

// Each case saves a small grid and compares the raw bytes of the file, so padding blanks and the
// CR LF after each line are part of what is checked.
TEST(ASCII, EdgeCases) {
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize& g, const std::filesystem::path& dir)> Check;
    };
    const std::vector<TCase> cases = {
        {"widths 2, 3, 3 with ab left, 7 right and x centred give an 11-character line",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // A column is as wide as its longest text plus one separating blank, so widths 2, 3
             // and 3 make 3 + 4 + 4 = 11 characters. The 7 is padded in front to fill 3, the x
             // gets one blank on both sides, and the empty cell of the second row still takes up
             // its 3 characters.
             Fill(g, {{"ab", "7", "x"}, {"", "123", "abc"}});
             AlignByColumn(g);
             g.SaveToASCII(Q(dir / "a.txt"));
             EXPECT_EQ(ReadBytes(dir / "a.txt"), "ab   7  x  \r\n   123 abc \r\n");
         }},
        {"a two-line cell with Multilinecells continues under its column",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The middle column is 5 wide because of line2, the second line of its cell. The
             // continuation line has 4 + 1 blanks in place of the first column and then stops at
             // its last text, while the first line keeps its padding to the end.
             Fill(g, {{"abcd", "l1\r\nline2", "z"}});
             g.Multilinecells = true;
             g.SaveToASCII(Q(dir / "m.txt"));
             EXPECT_EQ(ReadBytes(dir / "m.txt"), "abcd l1    z \r\n     line2\r\n");
         }},
        {"without Multilinecells only the first line is written; a bare LF and a lone CR split lines too",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The first save gives all columns width 1, so the width is measured on the first
             // line of a cell, not on the longer second line.
             Fill(g, {{"a\nbb", "c\rdd", "e"}});
             g.SaveToASCII(Q(dir / "s.txt"));
             EXPECT_EQ(ReadBytes(dir / "s.txt"), "a c e \r\n");
             // With the flag on, the hidden second lines count for the widths too: columns 0 and 1
             // grow from 1 to 2 characters, and the third cell, which has one line, adds nothing
             // to the continuation line.
             g.Multilinecells = true;
             g.SaveToASCII(Q(dir / "t.txt"));
             EXPECT_EQ(ReadBytes(dir / "t.txt"), "a  c  e \r\nbb dd\r\n");
         }},
        {"mend: a 300-character text makes its column 300 wide, not 44",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // A width held in one byte would be 300 - 256 = 44. The second row proves the padding
             // as well as the text: after the a come 299 padding blanks and 1 separator, and after
             // the b come 3 and 1, since next is 4 wide.
             Fill(g, {{QString(300, u'w'), "next"}, {"a", "b"}});
             g.SaveToASCII(Q(dir / "w.txt"));
             EXPECT_EQ(ReadBytes(dir / "w.txt"),
                       std::string(300, 'w') + " next \r\na" + std::string(300, ' ') + "b    \r\n");
         }},
        {"AppendToASCII adds after the existing lines; a missing file is started",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             Fill(g, {{"x", "y"}});
             // The existing content ends with a line break, so the appended record begins on a
             // line of its own.
             WriteBytes(dir / "app.txt", "old\r\n");
             g.AppendToASCII(Q(dir / "app.txt"));
             EXPECT_EQ(ReadBytes(dir / "app.txt"), "old\r\nx y \r\n");
             // Appending to a file that does not exist must give the same bytes as a plain save,
             // with no empty line in front.
             g.AppendToASCII(Q(dir / "new.txt"));
             EXPECT_EQ(ReadBytes(dir / "new.txt"), "x y \r\n");
         }},
        {"a cell hook that raises: the lines built so far are written, the error passes on",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The grid has 2 x 2 cells, so calls 1 to 4 measure, calls 5 and 6 build the first
             // record, and call 7 reaches the first cell of the second row and raises.
             Fill(g, {{"r0", "x"}, {"r1", "y"}});
             int calls = 0;
             ui::TCursor during = 0;
             g.OnSaveCell = [&calls, &during](ui::TComponent*, int col, int row, QString&) {
                 // The cursor is noted before the throw, so the last value kept comes from the
                 // call that fails, in the middle of the save.
                 during = ui::ScreenCursor();
                 // The widths read every cell first (4 calls); the second row's first cell fails.
                 if (++calls > 4 && row == 1 && col == 0) throw rtl::Exception("hook");
             };
             // This is read before the save starts, so the last check can tell that the cursor is
             // put back although the save ended in an exception.
             const ui::TCursor before = ui::ScreenCursor();
             EXPECT_THROW(g.SaveToASCII(Q(dir / "f.txt")), rtl::Exception);
             // The file exists and holds the finished first record. A save that gathered its text
             // and wrote it only on success would leave nothing here.
             EXPECT_EQ(ReadBytes(dir / "f.txt"), "r0 x \r\n");
             EXPECT_EQ(during, ui::crHourGlass);
             EXPECT_EQ(ui::ScreenCursor(), before);
         }},
        {"hidden columns are left out unless SaveHiddenCells",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             Fill(g, {{"a", "b", "c"}});
             // Column 1 is the middle one, so the records close up around it and leave no gap
             // where it stood.
             g.HideColumn(1);
             g.SaveToASCII(Q(dir / "h.txt"));
             EXPECT_EQ(ReadBytes(dir / "h.txt"), "a c \r\n");
             // The column is still hidden for the second save; the flag alone brings its text
             // back, in its old place between the other two.
             g.SaveHiddenCells = true;
             g.SaveToASCII(Q(dir / "all.txt"));
             EXPECT_EQ(ReadBytes(dir / "all.txt"), "a b c \r\n");
         }},
    };
    // The folder and the grid are made anew in each turn, so flags, hooks and files set by one
    // case cannot reach the next. The trace puts the name of the case into a failure message.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        os::testing::TTempFolder dir("g50");
        ZOzeVuzuroVize g(nullptr);
        c.Check(g, dir.Path());
    }
}

// The list passed in means two things here: SaveToFixed reads it as field widths and fills in what
// is missing, while LoadFromFixed reads it as starting positions counted from 1.
TEST(FixedWidth, EdgeCases) {
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize& g, const std::filesystem::path& dir)> Check;
    };
    const std::vector<TCase> cases = {
        {"an empty positions list on longest texts abc and de: widths 4 and 3, given back",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // A missing width becomes the longest text of the column plus one: abc gives 3 + 1 =
             // 4 and de gives 2 + 1 = 3. That extra blank is what keeps neighbouring fields apart.
             Fill(g, {{"abc", "d"}, {"x", "de"}});
             TIntList positions(0, 0);
             g.SaveToFixed(Q(dir / "f.txt"), positions);
             EXPECT_EQ(ReadBytes(dir / "f.txt"), "abc d  \r\nx   de \r\n");
             // The list is also an output. A caller needs these numbers to read the file again,
             // because the file itself does not hold them.
             EXPECT_EQ(positions.Values(), (std::vector<int>{4, 3}));
         }},
        {"given widths cut longer texts; missing widths are added",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             Fill(g, {{"abcdef", "xy", "z"}});
             TIntList positions(0, 0);
             // The first width is given as 3, so abcdef is cut to abc and xy follows without a
             // blank between them. The other two columns get their measured widths, 2 + 1 and 1 +
             // 1.
             positions.Add(3);
             g.SaveToFixed(Q(dir / "c.txt"), positions);
             EXPECT_EQ(ReadBytes(dir / "c.txt"), "abcxy z \r\n");
             EXPECT_EQ(positions.Values(), (std::vector<int>{3, 3, 2}));
         }},
        {"mend: a line break in a field is a blank, so a record stays one line",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // A CR LF pair becomes one blank, not two: a, CR LF, b turns into the three
             // characters a, blank, b and is then padded to the width of 4. A second blank would
             // fill the field and shift nothing, but the text would differ.
             Fill(g, {{"a\r\nb", "c\nd"}, {"e\rf", "g"}});
             TIntList positions(0, 0);
             positions.Add(4);
             positions.Add(4);
             g.SaveToFixed(Q(dir / "b.txt"), positions);
             EXPECT_EQ(ReadBytes(dir / "b.txt"), "a b c d \r\ne f g   \r\n");
         }},
        {"positions 1, 5, 8 read abcdefghij as abcd and efg; given as 8, 1, 5 the same, sorted in place",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // A field runs from its position up to the character before the next one: 1 to 4 is
             // abcd, 5 to 7 is efg. The last position only closes the last field, so three
             // positions give two columns, and hij from position 8 on is dropped.
             WriteBytes(dir / "l.txt", "abcdefghij\r\n");
             TIntList positions(0, 0);
             for (const int p : {8, 1, 5}) positions.Add(p);
             g.LoadFromFixed(Q(dir / "l.txt"), positions);
             // The caller's own list is reordered, not a copy, so code that needs the original
             // order must keep it before the load.
             EXPECT_EQ(positions.Values(), (std::vector<int>{1, 5, 8}));
             EXPECT_EQ(g.ColCount(), 2);
             EXPECT_EQ(g.Cells(0, 0), QStringLiteral("abcd"));
             EXPECT_EQ(g.Cells(1, 0), QStringLiteral("efg"));
         }},
        {"MaxRows 2 on a five-line file stores two rows; RowCount only grows",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "five.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n");
             TIntList positions(0, 0);
             // Positions 1 and 2 cut a single field one character wide, which is enough for the
             // one-digit lines of the file.
             positions.Add(1);
             positions.Add(2);
             // The third argument is the trimming switch and the fourth the row limit, so the
             // limit cannot be given without the switch.
             g.LoadFromFixed(Q(dir / "five.txt"), positions, true, 2);
             EXPECT_EQ(g.RowCount(), 2);
             EXPECT_EQ(g.Cells(0, 1), QStringLiteral("2"));
             // Row 2 lies past the last row of the grid. Reading it gives an empty text, which
             // shows that the third line was not stored beyond the counted rows.
             EXPECT_TRUE(g.Cells(0, 2).isEmpty());
             ZOzeVuzuroVize all(nullptr);
             // This grid starts with more rows than the file has lines. All five lines load, as no
             // limit is given, and the ten rows stay.
             all.SetRowCount(10);
             all.LoadFromFixed(Q(dir / "five.txt"), positions);
             EXPECT_EQ(all.RowCount(), 10);
             EXPECT_EQ(all.Cells(0, 4), QStringLiteral("5"));
         }},
        {"short lines give short fields; DoTrim off keeps the blanks",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The first line is cut into characters 1 to 3 and 4 to 6, a blank, a, blank and then
             // blank, b, with nothing left for character 6. The line xy ends before position 4, so
             // its second field is empty instead of an error.
             WriteBytes(dir / "s.txt", " a  b\r\nxy\r\n");
             TIntList positions(0, 0);
             for (const int p : {1, 4, 7}) positions.Add(p);
             g.LoadFromFixed(Q(dir / "s.txt"), positions, false);
             EXPECT_EQ(Texts(g), (TRows{{" a ", " b"}, {"xy", ""}}));
         }},
        {"mend: fewer than two positions, a position below 1 or a repeated one raise before the grid changes",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "p.txt", "abcdef\r\n");
             // The grid gets content in three columns first, so that a load which resized or
             // cleared it before looking at the positions would be noticed.
             Fill(g, {{"kept", "too", "three"}});
             for (const std::vector<int>& list :
                  {std::vector<int>{}, std::vector<int>{3}, std::vector<int>{0, 3}, std::vector<int>{-2, 3},
                   std::vector<int>{1, 4, 4}}) {
                 // The empty list and the single 3 make no field, 0 and -2 lie before the first
                 // character, and 1, 4, 4 would make a field of width 0.
                 TIntList positions(0, 0);
                 for (const int p : list) positions.Add(p);
                 EXPECT_THROW(g.LoadFromFixed(Q(dir / "p.txt"), positions), VEvuDiraVeduz);
                 // The list must come back with the same entries after a refusal. All lists are
                 // ascending already, so a sort done before the refusal would not show here.
                 EXPECT_EQ(positions.Values(), list);
                 EXPECT_EQ(Texts(g), (TRows{{"kept", "too", "three"}}));
             }
         }},
        {"files that cannot be opened or created raise their messages",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The positions are valid for a load, so the missing file is the reason for the
             // exception and not the list. The save further down takes the same two numbers as
             // widths.
             TIntList positions(0, 0);
             positions.Add(1);
             positions.Add(2);
             // A try block is used because the message is compared too. ADD_FAILURE is reached
             // only when the call returns without raising, and without it such a return would pass
             // unnoticed.
             try {
                 g.LoadFromFixed(Q(dir / "none.txt"), positions);
                 ADD_FAILURE();
             } catch (const VEvuDiraVeduz& e) {
                 EXPECT_EQ(std::string(e.what()), "File " + (dir / "none.txt").string() + " not found");
             }
             try {
                 // The folders above the file do not exist, so creating the file has to fail even
                 // though the name itself is usable.
                 g.SaveToFixed(Q(dir / "no" / "such" / "x.txt"), positions);
                 ADD_FAILURE();
             } catch (const VEvuDiraVeduz& e) {
                 EXPECT_EQ(std::string(e.what()),
                           "Cannot Create file " + (dir / "no" / "such" / "x.txt").string());
             }
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        os::testing::TTempFolder dir("g50");
        ZOzeVuzuroVize g(nullptr);
        // Starting from one column and one row makes sure that a larger count seen in a case comes
        // from the load or from Fill, not from the default size of a new grid.
        g.SetColCount(1);
        g.SetRowCount(1);
        c.Check(g, dir.Path());
    }
}

// Records written with their widths read back at the positions those widths give (trimmed).
TEST(FixedWidth, RoundTrip) {
    os::testing::TTempFolder dir("g50");
    ZOzeVuzuroVize g(nullptr);
    // The letters ü and ö and the euro sign test that the save and the load agree on the encoding
    // and count widths and positions in the same unit; otherwise later fields would be cut at the
    // wrong place. The empty name checks that a blank field comes back empty.
    Fill(g, {{"id", "name", "town"}, {"1", "Ann Lee", "Zürich"}, {"22", "Bo", "Köln €"}, {"333", "", "x"}});
    TIntList widths(0, 0);
    g.SaveToFixed(Q(dir.Path() / "r.txt"), widths);
    TIntList positions(0, 0);
    int p = 1;
    positions.Add(p);
    // A position is one plus the sum of the widths before it. The longest texts have 3, 7 and 6
    // characters, so the widths 4, 8 and 7 give the positions 1, 5, 13 and 20, where 20 closes the
    // last field.
    for (const int w : widths.Values()) positions.Add(p += w);
    ZOzeVuzuroVize r(nullptr);
    // With one row to start with, the load has to add the other three itself.
    r.SetRowCount(1);
    r.LoadFromFixed(Q(dir.Path() / "r.txt"), positions);
    EXPECT_EQ(Texts(r), Texts(g));
}

// The fields the positions cut and the lines of the file must fit a grid; the counts are checked
// before the grid changes and the refusal names them with the bound.
TEST(FixedWidth, MoreCellsThanAGridHoldsAreRefusedWithTheGridAsItWas) {
    os::testing::TTempFolder dir("g50");
    std::string lines;
    for (int r = 0; r < 60000; ++r) lines += "abc\r\n";
    WriteBytes(dir.Path() / "f.txt", lines);
    // A load starts at SaveStartCol and SaveStartRow, and the message counts the cells in front of
    // that start as well. The probe supplies these offsets from a new grid, so the test does not
    // assume their values.
    ZOzeVuzuroVize probe(nullptr);
    // One field fewer than Positions results. 65538 positions break the column bound alone, while
    // 40000 fields pass it but give at least 40000 x 60000 = 2,400,000,000 cells, more than the
    // bound named in the message.
    const struct {
        int Positions;
        std::string Message;
    } cases[] = {
        {65538, "65537 fixed-width fields; a grid takes at most 65536 columns"},
        {40001, std::to_string(40000 + probe.SaveStartCol()) + " columns and " +
                    std::to_string(60000 + probe.SaveStartRow()) +
                    " rows are more cells than a grid holds (2147483647)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Positions);
        TIntList positions(0, 0);
        // The positions are ascending, distinct and start at 1, so they pass the checks on the
        // list itself and the number of fields is what gets refused.
        for (int p = 1; p <= c.Positions; ++p) positions.Add(p);
        filetest::ExpectRefusedWithTheGridAsItWas(
            [&](ZOzeVuzuroVize& g) { g.LoadFromFixed(Q(dir.Path() / "f.txt"), positions); }, c.Message);
    }
    // The same lines cut into three fields load, the rows made at once.
    TIntList positions(0, 0);
    // Four positions cut abc into a, b and c, so the same 60000 lines now need about 180000 cells.
    for (int p = 1; p <= 4; ++p) positions.Add(p);
    ZOzeVuzuroVize g(nullptr);
    g.LoadFromFixed(Q(dir.Path() / "f.txt"), positions);
    EXPECT_EQ(g.RowCount(), 60000 + g.SaveStartRow());
    // The last field of the last line is checked, the cell that would be missing if the load ended
    // early.
    EXPECT_EQ(g.Cells(g.SaveStartCol() + 2, g.RowCount() - 1), QStringLiteral("c"));
}

// The load reads the file line by line, twice (counting, then loading), never holding it whole:
// a file of several reader blocks, its breaks CR LF, CR and LF, one CR LF cut by a block's end,
// loads the lines the whole-file reader gives, each below the last, and MaxRows stops it.
TEST(FixedWidth, ALongFileLoadsLineByLineAsTheWholeFileReads) {
    os::testing::TTempFolder dir("g50");
    constexpr std::size_t kBlock = 1 << 20;  // the reader's block
    const char* breaks[] = {"\r\n", "\r", "\n"};
    std::string bytes;
    // Line breaks alternate between the three kinds, and the text after a lone CR starts with a
    // digit or a z, so it cannot turn into a CR LF by chance. Lines here are at most 22 bytes
    // long, so the 40 byte window before the block's end is hit by some line, and the filler then
    // takes up the space that is left.
    for (int n = 0; bytes.size() < 3 * kBlock; ++n) {
        char line[32];
        // Characters 1 to 7 hold the number and 8 to 14 the text, for even numbers with blanks in
        // front so that trimming has work to do. The last number starts at 15, outside the fields
        // that are loaded.
        std::snprintf(line, sizeof line, "%-7d%-7s%d", n, n % 2 ? "ab" : "  cd ", n * 3);
        bytes += line;
        bytes += breaks[n % 3];
        // A filler line makes the first block end between a CR and its LF.
        if (bytes.size() < kBlock && bytes.size() + 40 > kBlock)
            bytes += std::string(kBlock - 1 - bytes.size(), 'z') + "\r\n";
    }
    // Without a pair cut exactly here the test would still pass but would not exercise the block
    // boundary, so the layout is asserted before it is used.
    ASSERT_EQ(bytes[kBlock - 1], '\r');
    ASSERT_EQ(bytes[kBlock], '\n');
    WriteBytes(dir.Path() / "long.txt", bytes);
    const QStringList lines = ReadTextFileLines(Q(dir.Path() / "long.txt"));
    // This guards the comparison below, which takes its expected texts from the same reader and
    // would prove little with a short list.
    ASSERT_GT(lines.size(), 100000);
    for (const int maxRows : {-1, 1000}) {
        SCOPED_TRACE(maxRows);
        TIntList positions(0, 0);
        // The list is out of order on purpose; sorted it reads 1, 8, 15 and makes two fields of
        // seven characters.
        for (const int p : {15, 1, 8}) positions.Add(p);
        ZOzeVuzuroVize g(nullptr);
        g.SetRowCount(3);
        g.LoadFromFixed(Q(dir.Path() / "long.txt"), positions, true, maxRows);
        // A negative limit means the whole file. With 1000 the load must stop there although far
        // more lines follow.
        const qsizetype kept = maxRows < 0 ? lines.size() : maxRows;
        const int first = g.SaveStartRow(), c = g.SaveStartCol();
        // An exact count is asserted first, since the loop below reads a row for every kept line.
        ASSERT_EQ(g.RowCount(), first + kept);
        ASSERT_EQ(g.ColCount(), c + 2);
        for (qsizetype k = 0; k < kept; ++k) {
            const int row = first + static_cast<int>(k);
            // Position 1 is index 0 in the text, hence mid(0, 7) and mid(7, 7). ASSERT ends the
            // test at the first wrong line instead of reporting every line after it.
            ASSERT_EQ(g.Cells(c, row), lines[k].mid(0, 7).trimmed()) << k;
            ASSERT_EQ(g.Cells(c + 1, row), lines[k].mid(7, 7).trimmed()) << k;
        }
    }
}

}  // namespace
}  // namespace grid
