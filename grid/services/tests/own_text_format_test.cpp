// The own text file and text stream: the edge cases, the mends (every
// line break written as CR LF before the mapping; header counts and widths checked before the grid
// changes), round trips in both encodings, hidden columns, progress, and CellToReal.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "platform/os/codepages.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/format_settings.h"

namespace grid {
namespace {

using filetest::Fill;
using filetest::Q;
using filetest::ReadBytes;
using filetest::WriteBytes;

// The random round trip draws CR, LF and CRLF as separate pieces, so all three break forms, and a
// CR that happens to meet an LF, reach the writer.
const QString CR = QStringLiteral("\r"), LF = QStringLiteral("\n"), CRLF = QStringLiteral("\r\n");

// A text after a save and load of the own formats: every line break as CR LF (what the mend
// writes); a multi-line text loses what the control-character mapping cannot tell apart (a tab
// reads as CR, #1 as #0), and so does a one-line text holding #8.
QString DocumentedForm(const QString& text) {
    // The first pass brings each break to CR LF. A CR LF pair counts as one break, so
    // "a\rb\nc\r\nd" becomes "a\r\nb\r\nc\r\nd" and gains no empty lines.
    QString t;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            t += CRLF;
            // Steps over the LF of a pair. Without this the next turn would take it for a bare LF
            // and add a second break.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (text[i] == u'\n') {
            t += CRLF;
        } else {
            t += text[i];
        }
    }
    // After the first pass each LF has a CR before it, so looking for CR finds every multi-line
    // text. A text with neither CR nor #8 is expected back as it stands, with its tabs and its #0
    // or #1 untouched.
    if (!t.contains(u'\r') && !t.contains(u'\b')) return t;
    QString out;
    // Applies the loader's reverse mapping to the whole text, so characters that were there from
    // the start are changed too: "a\tb\r\nc" gives "a\rb\r\nc". The CR and LF already present fall
    // through to the last branch and stay.
    for (QChar c : t) {
        if (c == u'\t')
            out += u'\r';
        else if (c == u'\b')
            out += u'\n';
        else if (c == QChar(1))
            out += QChar(0);
        else
            out += c;
    }
    return out;
}

// Pins the exact bytes of a plain save: columns and rows, then one width line per column, then
// lines for the cells that hold text. The other ten cells are empty and leave no trace.
TEST(OwnTextFile, TwoCellsSaveAsHeaderWidthsAndTwoCellLines) {
    os::testing::TTempFolder dir("g50");
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetColWidths(1, 40);
    g.SetCells(1, 2, QStringLiteral("b"));
    // The comma inside the text is written without quoting, as "2,3,x,y". Only the first two
    // commas of a cell line can therefore be separators, and the rest belongs to the text.
    g.SetCells(2, 3, QStringLiteral("x,y"));
    g.SaveToFile(Q(dir.Path() / "t.txt"));
    // The default width is asked from the grid and not written as a number, so the test holds
    // whatever that default is. Only column 1 has a width of its own.
    const int w = g.DefaultColWidth();
    EXPECT_EQ(ReadBytes(dir.Path() / "t.txt"), "3,4\r\ncw 0," + std::to_string(w) + "\r\ncw 1,40\r\ncw 2," +
                                                   std::to_string(w) + "\r\n1,2,b\r\n2,3,x,y\r\n");
}

// Each case gets a grid of 4 columns and 5 rows and an empty folder. Cases that save usually load
// into a second, new grid, so that texts left in the first one can't make a failed load look good.
TEST(OwnTextFile, EdgeCases) {
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize& g, const std::filesystem::path& dir)> Check;
    };
    const std::vector<TCase> cases = {
        {"a CR LF b is saved as a #9 #8 b, read back whole with Multilinecells, its first line without",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             g.SetCells(1, 1, QStringLiteral("a\r\nb"));
             g.SaveToFile(Q(dir / "m.txt"));
             // In the literal, "\t\bb" is #9, #8 and then the letter b. The break takes two
             // characters on the same line, so the CR LF that follows is the end of the cell line.
             EXPECT_NE(ReadBytes(dir / "m.txt").find("1,1,a\t\bb\r\n"), std::string::npos);
             // The same file is read with both settings: Multilinecells affects what the loading
             // grid keeps, while the file holds the full text either way.
             ZOzeVuzuroVize on(nullptr), off(nullptr);
             on.Multilinecells = true;
             on.LoadFromFile(Q(dir / "m.txt"));
             off.LoadFromFile(Q(dir / "m.txt"));
             EXPECT_EQ(on.Cells(1, 1), QStringLiteral("a\r\nb"));
             EXPECT_EQ(off.Cells(1, 1), QStringLiteral("a"));
         }},
        {"mend: a bare LF is written as CR LF first, so the file keeps one line per cell",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             g.SetCells(1, 1, QStringLiteral("a\nb"));
             // The neighbour cell shows that the line after the mended text is still read as a
             // cell line of its own.
             g.SetCells(2, 1, QStringLiteral("after"));
             g.SaveToFile(Q(dir / "lf.txt"));
             const std::string bytes = ReadBytes(dir / "lf.txt");
             EXPECT_NE(bytes.find("1,1,a\t\bb\r\n2,1,after\r\n"), std::string::npos);
             ZOzeVuzuroVize r(nullptr);
             r.Multilinecells = true;
             r.LoadFromFile(Q(dir / "lf.txt"));
             // The break comes back as CR LF although a bare LF was set, so a save and load is not
             // an exact copy for such texts.
             EXPECT_EQ(r.Cells(1, 1), QStringLiteral("a\r\nb"));
             EXPECT_EQ(r.Cells(2, 1), QStringLiteral("after"));
             EXPECT_TRUE(r.Cells(0, 0).isEmpty());  // no false cell line "b" at (0, 0)
         }},
        {"mend: a lone CR comes back as a line break, not as a tab",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // A CR written alone would become a #9 without a #8, which can't be told from a real
             // tab. As CR LF it leaves the #8 that makes the loader undo the mapping.
             g.SetCells(0, 0, QStringLiteral("a\rb"));
             // A break at the very end has no character after it to look at, and must still be
             // completed to CR LF.
             g.SetCells(0, 1, QStringLiteral("ends\r"));
             g.SaveToFile(Q(dir / "cr.txt"));
             ZOzeVuzuroVize r(nullptr);
             r.Multilinecells = true;
             r.LoadFromFile(Q(dir / "cr.txt"));
             EXPECT_EQ(r.Cells(0, 0), QStringLiteral("a\r\nb"));
             EXPECT_EQ(r.Cells(0, 1), QStringLiteral("ends\r\n"));
         }},
        {"a tab without a line break is saved with the tab and loads back unchanged",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             g.SetCells(0, 0, QStringLiteral("a\tb"));
             g.SaveToFile(Q(dir / "tab.txt"));
             EXPECT_NE(ReadBytes(dir / "tab.txt").find("0,0,a\tb\r\n"), std::string::npos);
             ZOzeVuzuroVize r(nullptr);
             r.LoadFromFile(Q(dir / "tab.txt"));
             // No #8 stands in the line, so the loader leaves #9 alone. The next case shows the
             // same tab turning into CR once a #8 is present.
             EXPECT_EQ(r.Cells(0, 0), QStringLiteral("a\tb"));
         }},
        {"a one-line text holding #8 reads back with the mapping undone (the format's limit)",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // Neither character is a line break here, yet the file line looks just like a mapped
             // one: #9 is read as CR and #8 as LF.
             g.SetCells(0, 0, QStringLiteral("a\tb\bc"));
             g.SaveToFile(Q(dir / "bs.txt"));
             ZOzeVuzuroVize r(nullptr);
             r.Multilinecells = true;
             r.LoadFromFile(Q(dir / "bs.txt"));
             EXPECT_EQ(r.Cells(0, 0), QStringLiteral("a\rb\nc"));
         }},
        {"a header of 0 columns and an empty file raise the corrupt-file error with SaveFixedCells on",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "zero.txt", "0,5\r\n0,0,x\r\n");
             WriteBytes(dir / "empty.txt", "");
             g.SetCells(0, 0, QStringLiteral("kept"));
             // Both files run against the same grid, so the checks after the loop also prove that
             // two failed loads in a row changed neither the text nor the column count.
             for (const char* name : {"zero.txt", "empty.txt"}) {
                 try {
                     g.LoadFromFile(Q(dir / name));
                     ADD_FAILURE() << name;
                 } catch (const VEvuDiraVeduz& e) {
                     EXPECT_EQ(std::string(e.what()),
                               "File contains no data or corrupt file " + (dir / name).string());
                 }
             }
             EXPECT_EQ(g.Cells(0, 0), QStringLiteral("kept"));
             EXPECT_EQ(g.ColCount(), 4);
         }},
        {"with SaveFixedCells off and a fixed column and row an empty file loads nothing and raises nothing",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "empty.txt", "");
             g.SaveFixedCells = false;
             g.SetCells(1, 1, QStringLiteral("kept"));
             g.LoadFromFile(Q(dir / "empty.txt"));
             EXPECT_EQ(g.Cells(1, 1), QStringLiteral("kept"));
             EXPECT_EQ(g.RowCount(), 5);
         }},
        {"with SaveFixedCells off a 10-row grid saves 9 rows and loads back into 10 rows at the old rows",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             g.SaveFixedCells = false;
             g.SetRowCount(10);
             // With no fixed columns all 4 columns are saved, and only the fixed row is left out.
             // The header is then "4,9": 10 rows less 1.
             g.SetFixedCols(0);
             for (int r = 0; r < 10; ++r) g.SetCells(0, r, QString::number(r));
             g.SaveToFile(Q(dir / "f.txt"));
             EXPECT_EQ(ReadBytes(dir / "f.txt").substr(0, 5), "4,9\r\n");
             ZOzeVuzuroVize r(nullptr);
             // The reader needs the same settings as the writer. The header gives only the counts
             // of the saved part, and the reader adds its own fixed row: 9 + 1 = 10 rows, with
             // each text one row below its place in the file.
             r.SaveFixedCells = false;
             r.SetFixedCols(0);
             r.LoadFromFile(Q(dir / "f.txt"));
             EXPECT_EQ(r.RowCount(), 10);
             // Row 0 held the text "0" in the saved grid, but as a fixed row it was never written.
             EXPECT_TRUE(r.Cells(0, 0).isEmpty());
             for (int k = 1; k < 10; ++k) EXPECT_EQ(r.Cells(0, k), QString::number(k));
         }},
        {"the grid is not cleared: cells the file does not name keep their texts",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "one.txt", "4,5\r\n2,2,new\r\n");
             g.SetCells(1, 1, QStringLiteral("old"));
             g.LoadFromFile(Q(dir / "one.txt"));
             EXPECT_EQ(g.Cells(1, 1), QStringLiteral("old"));
             EXPECT_EQ(g.Cells(2, 2), QStringLiteral("new"));
         }},
        {"cell lines outside the grid, negative coordinates and empty lines are skipped",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The header shrinks the grid from 4 by 5 to 2 by 2, so column 5 lies outside. The
             // last line proves that reading goes on after the skipped ones.
             WriteBytes(dir / "out.txt", "2,2\r\n5,0,far\r\n-1,0,neg\r\n0,-1,neg\r\n\r\n1,1,in\r\n");
             g.SetCells(0, 0, QStringLiteral("kept"));
             g.LoadFromFile(Q(dir / "out.txt"));
             EXPECT_EQ(g.ColCount(), 2);
             EXPECT_EQ(g.Cells(0, 0), QStringLiteral("kept"));
             EXPECT_EQ(g.Cells(1, 1), QStringLiteral("in"));
             // Reading a cell beyond the grid gives an empty text and does not raise, which lets
             // the test ask for column 5 of a grid with 2 columns.
             EXPECT_TRUE(g.Cells(5, 0).isEmpty());
         }},
        {"a line without a comma is the text of cell (0, 0); widths outside the grid or without a comma are "
         "ignored",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "nc.txt", "2,2\r\ncw 7,99\r\ncw 1,33\r\ncw 0\r\nlonely\r\n");
             // Taken before the load, because "cw 0" has no width to apply and column 0 must keep
             // the one it had.
             const int width0 = g.ColWidths(0);
             g.LoadFromFile(Q(dir / "nc.txt"));
             EXPECT_EQ(g.Cells(0, 0), QStringLiteral("lonely"));
             EXPECT_EQ(g.ColWidths(1), 33);
             EXPECT_EQ(g.ColWidths(0), width0);
         }},
        {"numbers are read leniently: the leading digits count",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // Each number ends at its first non-digit: "3x" is 3, "2 rows" is 2 and "45pt" is 45.
             // The cell line "2a,1b,t" then names column 2, row 1, the last cell of the 3 by 2
             // grid.
             WriteBytes(dir / "len.txt", "3x,2 rows\r\ncw 1px,45pt\r\n2a,1b,t\r\n");
             g.LoadFromFile(Q(dir / "len.txt"));
             EXPECT_EQ(g.ColCount(), 3);
             EXPECT_EQ(g.RowCount(), 2);
             EXPECT_EQ(g.ColWidths(1), 45);
             EXPECT_EQ(g.Cells(2, 1), QStringLiteral("t"));
         }},
    };
    for (const TCase& c : cases) {
        // Adds the case name to each failure message, since all cases share one test body.
        SCOPED_TRACE(c.Name);
        os::testing::TTempFolder dir("g50");
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(4);
        g.SetRowCount(5);
        c.Check(g, dir.Path());
    }
}

// Mend: a header or width that is negative or absurd is a corrupt file, raised before the grid
// changes (counts, widths and cells as they were).
TEST(OwnTextFile, UntrustworthyHeadersAndWidthsRaiseBeforeTheGridChanges) {
    // The counts are one past their limits: 65537 columns against 65536, and 16777217 rows against
    // 16777216. In the two width files the bad line comes after a cell line, so a loader that
    // applied lines as it read them would already have overwritten cell (0, 0).
    const std::vector<std::pair<const char*, std::string>> files = {
        {"negative columns", "-3,4\r\n0,0,x\r\n"},
        {"negative rows", "3,-4\r\n0,0,x\r\n"},
        {"columns beyond 2^16", "65537,2\r\n0,0,x\r\n"},
        {"rows beyond 2^24", "2,16777217\r\n0,0,x\r\n"},
        {"a count beyond 32 bits", "99999999999,2\r\n0,0,x\r\n"},
        {"a negative width", "2,2\r\n0,0,x\r\ncw 1,-5\r\n"},
        {"an absurd width", "2,2\r\n0,0,x\r\ncw 1,70000\r\n"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        os::testing::TTempFolder dir("g50");
        WriteBytes(dir.Path() / "bad.txt", bytes);
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(4);
        g.SetRowCount(5);
        // The bad width lines name column 1, so that column gets an unusual width whose loss would
        // show.
        g.SetColWidths(1, 17);
        g.SetCells(0, 0, QStringLiteral("kept"));
        EXPECT_THROW(g.LoadFromFile(Q(dir.Path() / "bad.txt")), VEvuDiraVeduz);
        EXPECT_EQ(g.ColCount(), 4);
        EXPECT_EQ(g.RowCount(), 5);
        EXPECT_EQ(g.ColWidths(1), 17);
        EXPECT_EQ(g.Cells(0, 0), QStringLiteral("kept"));
    }
    // The largest counts allowed still load.
    os::testing::TTempFolder dir("g50");
    WriteBytes(dir.Path() / "big.txt", "65536,3\r\ncw 2,65535\r\n");
    ZOzeVuzuroVize g(nullptr);
    g.LoadFromFile(Q(dir.Path() / "big.txt"));
    EXPECT_EQ(g.ColCount(), 65536);
    EXPECT_EQ(g.ColWidths(2), 65535);
}

TEST(OwnTextFile, MissingFileFailsWithTheFileSystemsError) {
    // A file that can't be opened raises a different exception type from a corrupt one, so callers
    // can tell the two apart.
    ZOzeVuzuroVize g(nullptr);
    EXPECT_THROW(g.LoadFromFile(QStringLiteral("/nonexistent/g50/none.txt")), rtl::EFOpenError);
}

TEST(OwnTextFile, EncodingsAnsiWithoutMarkUtf16WithMark) {
    os::testing::TTempFolder dir("g50");
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(1);
    // Both characters exist in the ANSI code page used here, as the bytes 80 and E9. The Japanese
    // text of the next cell does not, and each of its characters is saved as one question mark.
    g.SetCells(0, 0, QStringLiteral("€é"));
    g.SetCells(1, 0, QStringLiteral("日本"));
    g.SaveToFile(Q(dir.Path() / "ansi.txt"));
    g.SaveToFile(Q(dir.Path() / "utf16.txt"), true);
    const std::string ansi = ReadBytes(dir.Path() / "ansi.txt");
    EXPECT_NE(ansi.find("0,0,\x80\xE9\r\n"), std::string::npos);
    EXPECT_NE(ansi.find("1,0,??\r\n"), std::string::npos);
    const std::string utf16 = ReadBytes(dir.Path() / "utf16.txt");
    ASSERT_GE(utf16.size(), 2u);
    // FF FE is the byte order mark of little-endian UTF-16. LoadFromFile is given no encoding, so
    // this mark is what tells the two files apart.
    EXPECT_EQ(utf16.substr(0, 2), "\xFF\xFE");
    ZOzeVuzuroVize r(nullptr), s(nullptr);
    r.LoadFromFile(Q(dir.Path() / "ansi.txt"));
    s.LoadFromFile(Q(dir.Path() / "utf16.txt"));
    // Column 1 of the ANSI file is left unchecked on the reading side, as its text was already
    // lost on saving.
    EXPECT_EQ(r.Cells(0, 0), QStringLiteral("€é"));
    EXPECT_EQ(s.Cells(0, 0), QStringLiteral("€é"));
    EXPECT_EQ(s.Cells(1, 0), QStringLiteral("日本"));
}

// Round trips: every cell text in its documented form, in both encodings.
TEST(OwnTextFile, RoundTripKeepsEveryTextInItsDocumentedForm) {
    // A fixed seed gives the same texts on each run, so a failure can be repeated. The generator
    // runs on through both encodings, so the second one gets new texts.
    std::mt19937 random(50);
    // Besides breaks and control characters the pieces imitate the format itself: "cw 1,2" looks
    // like a width line and "0,0," like the start of a cell line. Inside a cell they must stay
    // plain text.
    const std::vector<QString> pieces = {QStringLiteral("a"),
                                         QStringLiteral(" "),
                                         QStringLiteral(","),
                                         QStringLiteral("\""),
                                         CR,
                                         LF,
                                         CRLF,
                                         QStringLiteral("\t"),
                                         QStringLiteral("é"),
                                         QStringLiteral("€"),
                                         QStringLiteral("cw 1,2"),
                                         QStringLiteral("0,0,"),
                                         QStringLiteral("z"),
                                         QString(QChar(0))};
    os::testing::TTempFolder dir("g50");
    for (const bool unicode : {false, true}) {
        ZOzeVuzuroVize g(nullptr);
        g.Multilinecells = true;
        g.SetColCount(6);
        g.SetRowCount(30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 6; ++c) {
                QString t;
                // Takes 0 to 5 pieces, so empty cells occur as well. A CR piece followed by an LF
                // piece makes one CR LF, which DocumentedForm counts as a single break.
                const int n = static_cast<int>(random() % 6);
                for (int k = 0; k < n; ++k) t += pieces[random() % pieces.size()];
                g.SetCells(c, r, t);
            }
        g.SaveToFile(Q(dir.Path() / "rt.txt"), unicode);
        ZOzeVuzuroVize l(nullptr);
        // Without this the loader would keep only the first line of each multi-line text, and the
        // comparison below would fail.
        l.Multilinecells = true;
        l.LoadFromFile(Q(dir.Path() / "rt.txt"));
        // A wrong size stops the test here, before the loops below compare up to 180 cells that
        // may not exist.
        ASSERT_EQ(l.ColCount(), 6);
        ASSERT_EQ(l.RowCount(), 30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 6; ++c) {
                // The order matters: the expected text is first brought to its documented form,
                // then passed through the ANSI code page, so that it loses what the file would
                // lose.
                QString expected = DocumentedForm(g.Cells(c, r));
                if (!unicode)
                    expected = QString::fromStdU16String(os::TEncoding::ANSI().GetString(
                        os::TEncoding::ANSI().GetBytes(expected.toStdU16String())));
                EXPECT_EQ(l.Cells(c, r), expected) << unicode << " " << c << "," << r;
            }
    }
}

TEST(OwnTextFile, HiddenColumnsAreSavedAsShownOrInPlace) {
    os::testing::TTempFolder dir("g50");
    ZOzeVuzuroVize g(nullptr);
    Fill(g, {{"a", "b", "c"}, {"d", "e", "f"}});
    // Hides the column with "b" and "e". The first save closes the gap: the header says 2 columns,
    // and "c" and "f" load into column 1.
    g.HideColumn(1);
    g.SaveToFile(Q(dir.Path() / "shown.txt"));
    EXPECT_EQ(ReadBytes(dir.Path() / "shown.txt").substr(0, 5), "2,2\r\n");
    ZOzeVuzuroVize r(nullptr);
    r.LoadFromFile(Q(dir.Path() / "shown.txt"));
    EXPECT_EQ(filetest::Texts(r), (std::vector<std::vector<QString>>{{"a", "c"}, {"d", "f"}}));

    // The column is still hidden, but the header now counts 3 columns and each text keeps its own
    // column number.
    g.SaveHiddenCells = true;
    g.SaveToFile(Q(dir.Path() / "all.txt"));
    EXPECT_EQ(ReadBytes(dir.Path() / "all.txt").substr(0, 5), "3,2\r\n");
    ZOzeVuzuroVize s(nullptr);
    s.SaveHiddenCells = true;
    s.LoadFromFile(Q(dir.Path() / "all.txt"));
    EXPECT_EQ(filetest::Texts(s), (std::vector<std::vector<QString>>{{"a", "b", "c"}, {"d", "e", "f"}}));
}

TEST(OwnTextFile, ProgressAndExportNotifications) {
    // Records each call of the virtual method as a pair of state and row, so both the order and
    // the values can be compared at once.
    struct TGrid : ZOzeVuzuroVize {
        using ZOzeVuzuroVize::ZOzeVuzuroVize;
        std::vector<std::pair<int, int>> Notes;
        void ExportNotification(TGridExportState state, int row) override { Notes.push_back({state, row}); }
    };
    os::testing::TTempFolder dir("g50");
    TGrid g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(3);
    // A single text in the last row shows that saving reports each row, even the two without any
    // cell line.
    g.SetCells(1, 2, QStringLiteral("x"));
    std::vector<int> saved, loaded;
    g.OnFileProgress = [&](ui::TComponent*, std::int16_t p) { saved.push_back(p); };
    g.SaveToFile(Q(dir.Path() / "p.txt"));
    // For 3 rows the values match row * 100 / (rows - 1): 0, 50 and 100.
    EXPECT_EQ(saved, (std::vector<int>{0, 50, 100}));
    // One call with state 0 opens the save, one with state 5 follows for each row, and state 2
    // with row -1 closes it.
    EXPECT_EQ(g.Notes, (std::vector<std::pair<int, int>>{{0, 0}, {5, 0}, {5, 1}, {5, 2}, {2, -1}}));
    ZOzeVuzuroVize r(nullptr);
    r.OnFileProgress = [&](ui::TComponent*, std::int16_t p) { loaded.push_back(p); };
    r.LoadFromFile(Q(dir.Path() / "p.txt"));
    // The file has one cell line, for the last row, and loading it reports once.
    EXPECT_EQ(loaded, (std::vector<int>{100}));
}

TEST(OwnTextFile, AFailedSaveLeavesTheOldFile) {
    os::testing::TTempFolder dir("g50");
    WriteBytes(dir.Path() / "keep.txt", "old");
    ZOzeVuzuroVize g(nullptr);
    g.SetCells(0, 0, QStringLiteral("x"));
    // The hook throws while the cells are being written, so the save breaks off midway and not
    // when the file is opened.
    g.OnSaveCell = [](ui::TComponent*, int, int, QString&) { throw rtl::Exception("hook"); };
    EXPECT_THROW(g.SaveToFile(Q(dir.Path() / "keep.txt")), rtl::Exception);
    EXPECT_EQ(ReadBytes(dir.Path() / "keep.txt"), "old");
    // The folder holds just the old file, so the failed save left no temporary or partial file
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// ---- the text stream ---------------------------------------------------------------------------------

TEST(OwnTextStream, AssignCellsCopiesTheCells) {
    ZOzeVuzuroVize a(nullptr), b(nullptr);
    // The break is already CR LF, the form that saving produces, so the texts can be compared
    // directly without DocumentedForm.
    Fill(a, {{"h1", "h2"}, {"x\r\ny", ""}, {"", "z"}});
    a.SetColWidths(1, 77);
    a.Multilinecells = true;
    b.Multilinecells = true;
    b.AssignCells(&a);
    EXPECT_EQ(filetest::Texts(b), filetest::Texts(a));
    EXPECT_EQ(b.ColWidths(1), 77);
}

TEST(OwnTextStream, LinesAreUtf16WithoutMarkAndRelativeToTheSaveRectangle) {
    ZOzeVuzuroVize g(nullptr);
    Fill(g, {{"", ""}, {"", "é"}});
    // The saved rectangle starts at (1, 1), so the header is "1,1" and the text of cell (1, 1) is
    // written as "0,0". The width lines are not shifted: they cover both columns, the fixed one
    // too, under their grid numbers.
    g.SaveFixedCells = false;
    g.SetColWidths(0, 10);
    g.SetColWidths(1, 20);
    rtl::TMemoryStream s;
    g.SaveToStream(s);
    // The whole content is decoded and compared from its first byte, so a byte order mark at the
    // start would fail the test.
    const std::u16string text = os::TEncoding::Unicode().GetString(s.Bytes());
    EXPECT_EQ(text, u"1,1\r\ncw 0,10\r\ncw 1,20\r\n0,0,é\r\n");
}

TEST(OwnTextStream, StopsAtForeignDataAndLeavesThePositionThere) {
    ZOzeVuzuroVize a(nullptr), b(nullptr);
    Fill(a, {{"p", "q"}});
    rtl::TMemoryStream s;
    a.SaveToStream(s);
    // The end of the grid's own data, taken before anything is appended. A reader of what follows
    // relies on finding the position here again.
    const std::int64_t end = s.Position();
    // The loader has to read this line to see that it is not its own, and must then go back to the
    // line's start. A text file differs: there a line without a comma is the text of cell (0, 0).
    const std::u16string foreign = u"foreign\r\nmore";
    s.WriteBuffer(foreign.data(), static_cast<std::int64_t>(foreign.size() * 2));
    s.SetPosition(0);
    b.LoadFromStream(s);
    EXPECT_EQ(s.Position(), end);
    EXPECT_EQ(b.Cells(1, 0), QStringLiteral("q"));
}

TEST(OwnTextStream, BadHeadersAndWidthsRaiseBeforeTheGridChanges) {
    // The stream is stricter than the text file: "x,2" raises a conversion error where the file
    // reads leading digits, and "cw 5,10" in a grid of 2 columns raises where the file skips it.
    // That width line follows a cell line, so the cell must not have been set yet.
    const std::vector<std::pair<std::u16string, const char*>> streams = {
        {u"-1,2\r\n0,0,x\r\n", "corrupt"},   {u"2,99999999\r\n", "corrupt"},
        {u"x,2\r\n", "conversion"},          {u"2,2\r\n0,0,x\r\ncw 5,10\r\n", "index"},
        {u"2,2\r\ncw 1,-10\r\n", "corrupt"},
    };
    for (const auto& [text, kind] : streams) {
        SCOPED_TRACE(kind);
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(4);
        g.SetCells(0, 0, QStringLiteral("kept"));
        rtl::TMemoryStream s;
        // The length is in bytes, two for each UTF-16 unit. Writing leaves the position at the
        // end, so it is set back to 0 before loading.
        s.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size() * 2));
        s.SetPosition(0);
        if (std::string(kind) == "corrupt")
            EXPECT_THROW(g.LoadFromStream(s), VEvuDiraVeduz);
        else if (std::string(kind) == "conversion")
            EXPECT_THROW(g.LoadFromStream(s), rtl::EConvertError);
        else
            EXPECT_THROW(g.LoadFromStream(s), ui::EInvalidGridOperation);
        EXPECT_EQ(g.ColCount(), 4);
        EXPECT_EQ(g.Cells(0, 0), QStringLiteral("kept"));
    }
}

// ---- CellToReal -----------------------------------------------------------------------------------------

TEST(CellToReal, EdgeCases) {
    // The format settings belong to the whole application, so they are kept here and put back at
    // the end. Otherwise later tests would run with the comma as decimal separator.
    const rtl::FormatSettings saved = ui::AppFormatSettings();
    rtl::FormatSettings fs = saved;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    ui::SetAppFormatSettings(fs);
    ZOzeVuzuroVize g(nullptr);
    // Parentheses mean a negative number, the point is dropped as thousand separator and the comma
    // is the decimal one: "(1.234,5)" gives -1234.5.
    g.SetCells(1, 1, QStringLiteral("(1.234,5)"));
    g.SetCells(2, 1, QStringLiteral("12 kg"));
    g.SetCells(3, 1, QStringLiteral("1e5x"));
    EXPECT_DOUBLE_EQ(g.CellToReal(1, 1), -1234.5);
    // The unit after the number is ignored. An empty cell, checked next, counts as 0 and raises
    // nothing.
    EXPECT_DOUBLE_EQ(g.CellToReal(2, 1), 12);
    EXPECT_DOUBLE_EQ(g.CellToReal(0, 0), 0);
    // A minus sign inside the number is an error, unlike the trailing text above. Positions count
    // from 1, so the sign in "1-2" is at 2, and the message names the column before the row.
    g.SetCells(4, 1, QStringLiteral("1-2"));
    try {
        g.CellToReal(4, 1);
        ADD_FAILURE();
    } catch (const VEvuDiraVeduz& e) {
        EXPECT_EQ(std::string(e.what()), "Error at position: 2 in Cell [4, 1].");
    }
    ui::SetAppFormatSettings(saved);
}

}  // namespace
}  // namespace grid
