// CSV: the edge cases, the mends (every line break quoted; a quoted field of
// any number of lines joined again), round trips, and real readers and writers: Python's csv
// module reads what we write in both encodings, and what it writes loads here.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "file_test_support.h"
#include "platform/os/codepages.h"
#include "platform/rtl/streams.h"

namespace grid {
namespace {

using filetest::Fill;
using filetest::Q;
using filetest::ReadBytes;
using filetest::Texts;
using filetest::WriteBytes;
using TRows = std::vector<std::vector<QString>>;

// Line breaks as CR LF.
QString CRLFBreaks(const QString& s) {
    // A CR takes an LF right after it along, so the pair gives one break and not two. An LF
    // followed by a CR is two breaks.
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r') {
            out += QStringLiteral("\r\n");
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else if (s[i] == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += s[i];
        }
    }
    return out;
}

// A cell text after a save and load with the default settings (or AlwaysQuotes) and delimiter d:
// every line break, and VT, as CR LF; an unquoted field loses its leading blanks (the reader drops
// them while two characters of the line remain, so the last field of a line keeps one blank of a
// field of blanks).
QString DocumentedForm(const QString& text, QChar d, bool alwaysQuotes, bool lastField) {
    // The breaks are made uniform first, because the test for quoting below looks at the text with
    // its line breaks but with VT still in place.
    QString t = CRLFBreaks(text);
    const bool unquoted = !alwaysQuotes && !t.isEmpty() && !t.contains(d) && !t.contains(u'"') &&
                          !t.contains(u'\r') && !t.contains(u'\n');
    // Three blanks shrink to nothing in an inner field and to one blank in the last field, where
    // the loop stops at a size of 1.
    if (unquoted)
        while (t.startsWith(u' ') && (!lastField || t.size() >= 2)) t.remove(0, 1);
    // VT is replaced last. A field whose only special character is VT is written without quotes,
    // so " a\vb" first loses its blank and then gets its CR LF; replaced earlier, the VT would
    // make the field count as quoted.
    return t.replace(QChar(u'\v'), QStringLiteral("\r\n"));
}

// The rows Python's csv module reads from a file, in the encoding named.
TRows PythonReads(const std::filesystem::path& dir, const std::filesystem::path& file, const char* encoding,
                  const char* delimiter = ",") {
    // newline='' hands the line breaks to the csv module untouched, so the comparison sees the
    // bytes as written. json.dumps escapes everything beyond ASCII, which keeps the console's
    // encoding out of the result.
    const std::string out =
        filetest::Python(dir,
                         "import csv, json, sys\n"
                         "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                         "    rows = list(csv.reader(f, delimiter=sys.argv[3]))\n"
                         "sys.stdout.write(json.dumps(rows))\n",
                         {file.string(), encoding, delimiter});
    TRows rows;
    // Output that is no JSON gives an empty array here, so a failed script shows up as a mismatch
    // of rows in the caller.
    for (const QJsonValue& r : QJsonDocument::fromJson(QByteArray::fromStdString(out)).array()) {
        std::vector<QString> row;
        for (const QJsonValue& c : r.toArray()) row.push_back(c.toString());
        rows.push_back(row);
    }
    return rows;
}

// Each case is a name and a check that gets a grid of one column and five rows and a folder of its
// own. Checks that read back what they wrote use a second grid, so the texts found there can only
// come from the file.
TEST(CSV, EdgeCases) {
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize& g, const std::filesystem::path& dir)> Check;
    };
    const std::vector<TCase> cases = {
        {"a,b and x\" and an empty cell: each field quoted its way",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // One field for each reason to quote: it holds the delimiter, it holds a quote, which
             // is doubled, or it is empty.
             Fill(g, {{"a,b", "x\"", ""}});
             g.SaveToCSV(Q(dir / "w.csv"));
             EXPECT_EQ(ReadBytes(dir / "w.csv"), "\"a,b\",\"x\"\"\",\"\"\r\n");
         }},
        {"a two-line text without the delimiter: quoted with VT, read back with CR LF",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             Fill(g, {{"l1\r\nl2", "z"}});
             g.SaveToCSV(Q(dir / "m.csv"));
             // The VT keeps the record on one line of the file; the reader turns it back into a
             // line break.
             EXPECT_EQ(ReadBytes(dir / "m.csv"), "\"l1\vl2\",z\r\n");
             ZOzeVuzuroVize r(nullptr);
             r.LoadFromCSV(Q(dir / "m.csv"));
             EXPECT_EQ(r.Cells(0, 0), QStringLiteral("l1\r\nl2"));
         }},
        {"mend: a bare LF, a lone CR and a break at the end are quoted too",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             Fill(g, {{"a\nb", "c\rd", "end\r\n"}, {"next", "", ""}});
             g.SaveToCSV(Q(dir / "lf.csv"));
             // LF, CR and CR LF each become one VT, so the kind of break is lost in the file and
             // all three come back as CR LF.
             EXPECT_EQ(ReadBytes(dir / "lf.csv"), "\"a\vb\",\"c\vd\",\"end\v\"\r\nnext,\"\",\"\"\r\n");
             ZOzeVuzuroVize r(nullptr);
             // Starting from one column shows that the load itself makes the other two.
             r.SetColCount(1);
             r.LoadFromCSV(Q(dir / "lf.csv"));
             EXPECT_EQ(Texts(r), (TRows{{"a\r\nb", "c\r\nd", "end\r\n"}, {"next", "", ""}}));
         }},
        {"mend: a quoted field over three and more lines is joined again",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The second record has two blank lines inside its quotes. They belong to the text,
             // and the doubled quotes around q must not be taken for the end of the field.
             WriteBytes(dir / "three.csv",
                        "\"one\r\ntwo\r\nthree\",x\r\n\"a \"\"q\"\"\r\n\r\n\r\nb\",y\r\nlast,z\r\n");
             g.LoadFromCSV(Q(dir / "three.csv"));
             EXPECT_EQ(Texts(g),
                       (TRows{{"one\r\ntwo\r\nthree", "x"}, {"a \"q\"\r\n\r\n\r\nb", "y"}, {"last", "z"}}));
         }},
        {"a text with a quote and a line break is written quoted over two lines and read back whole",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             Fill(g, {{"say \"hi\"\r\nbye", "2"}});
             g.SaveToCSV(Q(dir / "q.csv"));
             // With a quote in the text the break is written as a bare LF instead of VT. The
             // record then covers two lines of the file, and reading it back depends on the
             // joining of lines.
             EXPECT_EQ(ReadBytes(dir / "q.csv"), "\"say \"\"hi\"\"\nbye\",2\r\n");
             ZOzeVuzuroVize r(nullptr);
             r.LoadFromCSV(Q(dir / "q.csv"));
             EXPECT_EQ(r.Cells(0, 0), QStringLiteral("say \"hi\"\r\nbye"));
         }},
        {"three ';' in the first line and three ';' with one ',' in the second pick ';' in pass 1",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The ';' occurs three times in both lines, the ',' not at all in the first and once
             // in the second. So "f,g" must stay one field.
             WriteBytes(dir / "semi.csv", "a;b;c;d\r\ne;f,g;h;i\r\n");
             g.LoadFromCSV(Q(dir / "semi.csv"));
             EXPECT_EQ(Texts(g), (TRows{{"a", "b", "c", "d"}, {"e", "f,g", "h", "i"}}));
             EXPECT_EQ(g.Delimiter, u'\0');  // the guess is the grid's only during the load
         }},
        {"a one-line file a|b|c picks '|' in pass 3",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // With a single line there is no second one to compare counts with.
             WriteBytes(dir / "bar.csv", "a|b|c\r\n");
             g.LoadFromCSV(Q(dir / "bar.csv"));
             EXPECT_EQ(Texts(g), (TRows{{"a", "b", "c"}}));
         }},
        {"no candidate at all: each line is one field",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "one.csv", "abc\r\ndef\r\n");
             g.LoadFromCSV(Q(dir / "one.csv"));
             EXPECT_EQ(g.Cells(0, 0), QStringLiteral("abc"));
             EXPECT_EQ(g.Cells(0, 1), QStringLiteral("def"));
         }},
        {"a record broken over the file's last two lines is joined like any other",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The file ends without a line break, so the closing quote stands on a line that only
             // the end of the file ends.
             WriteBytes(dir / "tail.csv", "a,b\r\n\"c\r\nd\",e");
             g.LoadFromCSV(Q(dir / "tail.csv"));
             EXPECT_EQ(Texts(g), (TRows{{"a", "b"}, {"c\r\nd", "e"}}));
         }},
        {"InsertFromCSV of three records into 10 rows: 13 rows, the records in rows 10 to 12",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "ins.csv", "r1,x\r\nr2,y\r\nr3,z\r\n");
             // The text in row 9 marks the last old row. The records must start below it, at row
             // 10, and the count must grow by exactly three.
             g.SetRowCount(10);
             g.SetCells(0, 9, QStringLiteral("old"));
             g.InsertFromCSV(Q(dir / "ins.csv"));
             EXPECT_EQ(g.RowCount(), 13);
             EXPECT_EQ(g.Cells(0, 9), QStringLiteral("old"));
             EXPECT_EQ(g.Cells(0, 10), QStringLiteral("r1"));
             EXPECT_EQ(g.Cells(1, 12), QStringLiteral("z"));
         }},
        {"InsertFromCSV under a shown floating footer: the records above it, the footer still last",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "foot.csv", "r1,x\r\nr2,y\r\n");
             g.SetColCount(2);
             g.SetRowCount(5);
             g.SetCells(0, 3, QStringLiteral("data"));
             g.SetCells(0, 4, QStringLiteral("total"));
             g.SetCells(1, 4, QStringLiteral("9"));
             // From here on row 4 is the footer. Two records push it down to row 6 and take rows 4
             // and 5, while the data in row 3 stays where it is.
             g.FloatingFooter().SetVisible(true);
             g.InsertFromCSV(Q(dir / "foot.csv"));
             EXPECT_EQ(g.RowCount(), 7);
             EXPECT_EQ(g.Cells(0, 3), QStringLiteral("data"));
             EXPECT_EQ(g.Cells(0, 4), QStringLiteral("r1"));
             EXPECT_EQ(g.Cells(1, 5), QStringLiteral("y"));
             EXPECT_EQ(g.Cells(0, 6), QStringLiteral("total"));
             EXPECT_EQ(g.Cells(1, 6), QStringLiteral("9"));
         }},
        {"LoadFirstRow off skips a header line; MaxRows 1 stores only the first record",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "h.csv", "head,er\r\n1,2\r\n3,4\r\n");
             g.LoadFirstRow = false;
             g.LoadFromCSV(Q(dir / "h.csv"));
             EXPECT_EQ(Texts(g), (TRows{{"1", "2"}, {"3", "4"}}));
             // This grid keeps LoadFirstRow at its default, so the header line is the one record
             // that MaxRows lets in.
             ZOzeVuzuroVize m(nullptr);
             m.LoadFromCSV(Q(dir / "h.csv"), 1);
             EXPECT_EQ(m.RowCount(), 1);
             EXPECT_EQ(m.Cells(0, 0), QStringLiteral("head"));
             EXPECT_TRUE(m.Cells(0, 1).isEmpty());
         }},
        {"a quoted x,y in the middle of a line is one field; blanks before fields are dropped",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "mid.csv", "a, \"x,y\",  b, \r\n");
             g.LoadFromCSV(Q(dir / "mid.csv"));
             // The quote is recognised behind a blank, and its comma does not split the field. The
             // line ends in a single blank, which is kept because fewer than two characters remain
             // there.
             EXPECT_EQ(Texts(g), (TRows{{"a", "x,y", "b", " "}}));
         }},
        {"mend: an unterminated quote keeps its text: an inner field takes the rest of its line",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The delimiter is set in these checks so that no guess from the broken lines takes
             // part in the result.
             g.Delimiter = u',';
             WriteBytes(dir / "last.csv", "a,\"b\r\n");
             g.LoadFromCSV(Q(dir / "last.csv"));
             EXPECT_EQ(Texts(g), (TRows{{"a", "b"}}));
             // The open quote joins the following lines into its record; its field keeps them.
             ZOzeVuzuroVize r(nullptr);
             r.Delimiter = u',';
             r.SetColCount(1);
             WriteBytes(dir / "open.csv", "x,\"un\"\"ended\r\ny,z\r\n");
             r.LoadFromCSV(Q(dir / "open.csv"));
             // The comma of the second line is text of the open field and not a delimiter, so the
             // file gives one record of two fields. The last line break of the file is not part of
             // the text.
             EXPECT_EQ(Texts(r), (TRows{{"x", "un\"ended\r\ny,z"}}));
         }},
        {"a stray opening quote is told with the line the quote stands on, unless MaxRows left its "
         "record out",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The handler stays on g for all the files below and adds to this list, so each
             // expectation holds what was told since the list was last empty.
             std::vector<qsizetype> told;
             g.OnCSVQuoteLeftOpen = [&](ui::TComponent* sender, qsizetype line) {
                 EXPECT_EQ(sender, &g);
                 told.push_back(line);
             };
             g.Delimiter = u',';
             WriteBytes(dir / "closed.csv", "a,b\r\n\"c\r\nd\",e\r\nf,g\r\n");
             g.LoadFromCSV(Q(dir / "closed.csv"));
             EXPECT_TRUE(told.empty()) << "a quote closed on a later line is no stray";
             WriteBytes(dir / "stray.csv", "a,b\r\nc,\"d\r\ne,f\r\ng,h\r\n");
             g.LoadFromCSV(Q(dir / "stray.csv"));
             EXPECT_EQ(told, std::vector<qsizetype>{2});
             // The reading stays: the rest of the file is the quoted field's text.
             EXPECT_EQ(g.RowCount(), 2);
             EXPECT_EQ(g.Cells(1, 1), QStringLiteral("d\r\ne,f\r\ng,h"));

             // Lines from 1 over the whole file: a skipped first line counts, and the line told is
             // the stray quote's own, below a record that began with a quoted field over lines.
             const struct {
                 const char* Text;
                 bool LoadFirstRow;
                 // 0 sets no limit. A skipped first line does not use up the limit: with
                 // LoadFirstRow off, MaxRows 2 loads the second and third lines of a file.
                 int MaxRows;
                 std::vector<qsizetype> Told;
                 int Rows;
             } files[] = {
                 {"h\r\n\"c\r\nd\",\"e\r\nf,g\r\n", true, 0, {3}, 2},
                 {"h\r\n\"c\r\nd\",\"e\r\nf,g\r\n", false, 0, {3}, 1},
                 {"\"h\r\nx,y\r\n", false, 0, {1}, 1},
                 // Past MaxRows the record holding the quote is not loaded: nothing to tell.
                 {"a,b\r\nc,d\r\ne,\"f\r\ng,h\r\n", true, 2, {}, 2},
                 {"a,b\r\nc,d\r\ne,\"f\r\ng,h\r\n", false, 1, {}, 1},
                 // The last record loaded holds it: told.
                 {"a,b\r\nc,d\r\ne,\"f\r\ng,h\r\n", true, 3, {3}, 3},
                 {"a,b\r\nc,d\r\ne,\"f\r\ng,h\r\n", false, 2, {3}, 2},
             };
             for (const auto& c : files) {
                 SCOPED_TRACE(testing::Message()
                              << c.Text << " LoadFirstRow " << c.LoadFirstRow << " MaxRows " << c.MaxRows);
                 // Both leftovers of the file before are removed, the lines told and the rows, so
                 // that the two checks speak of this load alone.
                 told.clear();
                 g.SetRowCount(1);
                 g.LoadFirstRow = c.LoadFirstRow;
                 WriteBytes(dir / "lines.csv", c.Text);
                 g.LoadFromCSV(Q(dir / "lines.csv"), c.MaxRows);
                 EXPECT_EQ(told, c.Told);
                 EXPECT_EQ(g.RowCount(), c.Rows);
             }
         }},
        {"JavaCSV: ^ for an empty field, ~ for a line break",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // Writer and reader both need the setting. The marks do not keep the kind of break,
             // so CR LF and LF both become ~ and both come back as CR LF.
             g.JavaCSV = true;
             Fill(g, {{"", "a\r\nb\nc", "d"}});
             g.SaveToCSV(Q(dir / "j.csv"));
             EXPECT_EQ(ReadBytes(dir / "j.csv"), "^,a~b~c,d\r\n");
             ZOzeVuzuroVize r(nullptr);
             r.SetColCount(1);
             r.JavaCSV = true;
             r.LoadFromCSV(Q(dir / "j.csv"));
             EXPECT_EQ(Texts(r), (TRows{{"", "a\r\nb\r\nc", "d"}}));
         }},
        {"AlwaysQuotes quotes every field; QuoteEmptyCells off leaves empty fields empty",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             Fill(g, {{"a", "", "b\r\nc"}});
             g.AlwaysQuotes = true;
             g.SaveToCSV(Q(dir / "aq.csv"));
             // When every field is quoted anyway, the break is written as LF. In the second file
             // below the field is quoted only for its break, and the same text gets a VT.
             EXPECT_EQ(ReadBytes(dir / "aq.csv"), "\"a\",\"\",\"b\nc\"\r\n");
             g.AlwaysQuotes = false;
             g.QuoteEmptyCells = false;
             g.Delimiter = u';';
             g.SaveToCSV(Q(dir / "qe.csv"));
             EXPECT_EQ(ReadBytes(dir / "qe.csv"), "a;;\"b\vc\"\r\n");
         }},
        {"the grid is not cleared: rows above the start row and columns beyond the fields keep their texts",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "k.csv", "1,2\r\n");
             g.SetColCount(4);
             // With one fixed column and SaveFixedCells off, the load starts at cell (1,1). The
             // two fields fill columns 1 and 2 of row 1, so (0,0) and (3,1) lie outside them, and
             // the row count becomes 2: the row above the start and the record.
             g.SetFixedCols(1);
             g.SaveFixedCells = false;
             g.SetCells(0, 0, QStringLiteral("top"));
             g.SetCells(3, 1, QStringLiteral("right"));
             g.LoadFromCSV(Q(dir / "k.csv"));
             EXPECT_EQ(g.Cells(0, 0), QStringLiteral("top"));
             EXPECT_EQ(g.Cells(1, 1), QStringLiteral("1"));
             EXPECT_EQ(g.Cells(3, 1), QStringLiteral("right"));
             EXPECT_EQ(g.RowCount(), 2);
         }},
        {"an empty file: LoadFromCSV loads nothing; the encoding and stream loads raise File is empty",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "e.csv", "");
             g.SetCells(0, 0, QStringLiteral("kept"));
             g.LoadFromCSV(Q(dir / "e.csv"));
             g.InsertFromCSV(Q(dir / "e.csv"));
             EXPECT_EQ(g.Cells(0, 0), QStringLiteral("kept"));
             // Neither the load nor the insert may touch the row count, which is still the five
             // rows each case starts with.
             EXPECT_EQ(g.RowCount(), 5);
             // The text of the exception is checked here, which EXPECT_THROW cannot do; the
             // failure inside the block reports a load that does not raise.
             try {
                 g.LoadFromCSV(Q(dir / "e.csv"), os::TEncoding::UTF8());
                 ADD_FAILURE();
             } catch (const rtl::Exception& e) {
                 EXPECT_EQ(std::string(e.what()), "File is empty");
             }
             rtl::TMemoryStream empty;
             EXPECT_THROW(g.LoadFromCSVStream(empty), rtl::Exception);
         }},
        {"the encoding overload reads in that encoding and skips its byte order mark",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "u8.csv", "\xEF\xBB\xBF\xE2\x82\xAC,\xC3\xA9\r\n");
             // The same fields without the mark: this load has only the encoding passed in to go
             // by. The file with the mark must then give the same two texts, with no mark left in
             // front of the first.
             WriteBytes(dir / "plain.csv", "\xE2\x82\xAC,\xC3\xA9\r\n");
             g.LoadFromCSV(Q(dir / "plain.csv"), os::TEncoding::UTF8());
             EXPECT_EQ(Texts(g), (TRows{{"€", "é"}}));
             ZOzeVuzuroVize r(nullptr);
             r.SetColCount(1);
             r.LoadFromCSV(Q(dir / "u8.csv"), os::TEncoding::UTF8());
             EXPECT_EQ(Texts(r), (TRows{{"€", "é"}}));
         }},
        {"a stream reads from its position with byte-order-mark detection",
         [](ZOzeVuzuroVize& g, const std::filesystem::path&) {
             // Four bytes that must not be read, then a byte order mark and six bytes of text. The
             // length 6 is given because the text holds zero bytes, at the first of which a plain
             // literal would end.
             const std::string bytes = "skip\xFF\xFE" + std::string("a\0,\0b\0", 6);
             rtl::TMemoryStream s(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
             // The mark now stands at the stream's position and not at its start, so it must be
             // looked for from there.
             s.SetPosition(4);
             g.LoadFromCSVStream(s);
             EXPECT_EQ(Texts(g), (TRows{{"a", "b"}}));
         }},
        {"AppendToCSV adds after the existing lines; a missing file fails",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "app.csv", "old,line\r\n");
             Fill(g, {{"new", "row"}});
             g.AppendToCSV(Q(dir / "app.csv"));
             EXPECT_EQ(ReadBytes(dir / "app.csv"), "old,line\r\nnew,row\r\n");
             // Appending does not create the file: it has to exist.
             EXPECT_THROW(g.AppendToCSV(Q(dir / "missing.csv")), rtl::EFOpenError);
         }},
        {"columns grow as fields arrive; hidden columns are left out unless SaveHiddenCells",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             Fill(g, {{"a", "b", "c"}});
             // The hidden column is left out together with its delimiter, so the file has two
             // fields and not an empty one in the middle.
             g.HideColumn(1);
             g.SaveToCSV(Q(dir / "hid.csv"));
             EXPECT_EQ(ReadBytes(dir / "hid.csv"), "a,c\r\n");
             g.SaveHiddenCells = true;
             g.SaveToCSV(Q(dir / "all.csv"));
             EXPECT_EQ(ReadBytes(dir / "all.csv"), "a,b,c\r\n");
             ZOzeVuzuroVize r(nullptr);
             r.SetColCount(1);
             r.LoadFromCSV(Q(dir / "all.csv"));
             EXPECT_EQ(r.ColCount(), 3);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        os::testing::TTempFolder dir("g50");
        ZOzeVuzuroVize g(nullptr);
        // One column makes the loads show that they add columns; the five rows are the count that
        // the empty file must leave alone.
        g.SetColCount(1);
        g.SetRowCount(5);
        c.Check(g, dir.Path());
    }
}

TEST(CSV, ProgressPresizesAndNotifications) {
    struct TGrid : ZOzeVuzuroVize {
        using ZOzeVuzuroVize::ZOzeVuzuroVize;
        std::vector<std::pair<int, int>> Notes;
        // Records the calls in order, with the state as a plain number, so that the whole sequence
        // can be compared at once.
        void ExportNotification(TGridExportState state, int row) override { Notes.push_back({state, row}); }
    };
    os::testing::TTempFolder dir("g50");
    TGrid g(nullptr);
    Fill(g, {{"a"}, {"b"}, {"c"}});
    std::vector<int> saved, loaded;
    g.OnFileProgress = [&](ui::TComponent*, std::int16_t p) { saved.push_back(p); };
    g.SaveToCSV(Q(dir.Path() / "p.csv"));
    // While saving, three rows report 0, 50 and 100: the row index over the last index.
    EXPECT_EQ(saved, (std::vector<int>{0, 50, 100}));
    // One call comes before the rows, one for each row with its index, and one after them with row
    // -1.
    EXPECT_EQ(g.Notes, (std::vector<std::pair<int, int>>{{0, 0}, {5, 0}, {5, 1}, {5, 2}, {2, -1}}));
    ZOzeVuzuroVize r(nullptr);
    r.OnFileProgress = [&](ui::TComponent*, std::int16_t p) { loaded.push_back(p); };
    r.LoadFromCSV(Q(dir.Path() / "p.csv"));
    // Loading counts the records finished: 1 of 3 is 33, 2 of 3 is rounded up to 67, and 3 of 3 is
    // 100.
    EXPECT_EQ(loaded, (std::vector<int>{33, 67, 100}));
    EXPECT_EQ(r.RowCount(), 3);
    EXPECT_EQ(r.MaxRowCount(), 3);
}

// Round trips keep every text in its documented form, for several settings.
TEST(CSV, RoundTripKeepsEveryTextInItsDocumentedForm) {
    // The seed is fixed, and the numbers are cut down with % instead of a distribution, so every
    // run gets the same texts and a failure can be repeated.
    std::mt19937 random(122);
    // Pieces may meet to form something new, such as a CR followed by an LF. The expected form is
    // therefore taken from the finished text and not from the pieces.
    const std::vector<QString> pieces = {QStringLiteral("a"),    QStringLiteral(" "),    QStringLiteral(","),
                                         QStringLiteral(";"),    QStringLiteral("\""),   QStringLiteral("\r"),
                                         QStringLiteral("\n"),   QStringLiteral("\r\n"), QStringLiteral("\t"),
                                         QStringLiteral("é"),    QStringLiteral("€"),    QStringLiteral("\v"),
                                         QStringLiteral("\"\""), QStringLiteral("z")};
    os::testing::TTempFolder dir("g50");
    struct TSetting {
        // 0 leaves the delimiter open: the writer then uses a comma, and the reader has to guess
        // it among the random semicolons and tabs in the texts.
        char16_t Delimiter;
        bool AlwaysQuotes;
        bool Unicode;
    };
    for (const TSetting s : {TSetting{u'\0', false, true}, TSetting{u';', false, false},
                             TSetting{u'\0', true, true}, TSetting{u'\t', false, true}}) {
        SCOPED_TRACE(std::to_string(s.Delimiter) + (s.AlwaysQuotes ? " always" : "") +
                     (s.Unicode ? " unicode" : ""));
        ZOzeVuzuroVize g(nullptr);
        g.Delimiter = s.Delimiter;
        g.AlwaysQuotes = s.AlwaysQuotes;
        g.SetColCount(5);
        g.SetRowCount(40);
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 5; ++c) {
                QString t;
                // From 0 to 5 pieces, so empty cells occur too.
                const int n = static_cast<int>(random() % 6);
                for (int k = 0; k < n; ++k) t += pieces[random() % pieces.size()];
                g.SetCells(c, r, t);
            }
        g.SaveToCSV(Q(dir.Path() / "rt.csv"), s.Unicode);
        ZOzeVuzuroVize l(nullptr);
        l.Delimiter = s.Delimiter;
        l.LoadFromCSV(Q(dir.Path() / "rt.csv"));
        // Stops the test when rows were split or joined wrongly, since the comparison by position
        // below would then only repeat that one error many times.
        ASSERT_EQ(l.RowCount(), 40);
        // DocumentedForm needs the character really written, because a text holding it is quoted
        // and keeps its leading blanks.
        const QChar d = s.Delimiter ? QChar(s.Delimiter) : QChar(u',');
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(l.Cells(c, r), DocumentedForm(g.Cells(c, r), d, s.AlwaysQuotes, c == 4))
                    << c << "," << r;
    }
}

// Python's csv module reads our CSV cell for cell in both encodings: line breaks as VT in a field
// the writer quotes for its break, as LF in one quoted because it holds a quote.
TEST(CSV, PythonReadsOurCSVInBothEncodings) {
    const TRows cells = {{"plain", "a,b", "say \"hi\"", ""},
                         {"two\r\nlines", "é€ café", " lead", "q\"\r\nx"},
                         {"bare\nLF", "lone\rCR", "tab\there", "end"}};
    // What Python must see: the blank before lead stays, as its csv reader does not drop leading
    // blanks by default, and the text with both a quote and a break has LF where the others have
    // VT.
    const TRows python = {{"plain", "a,b", "say \"hi\"", ""},
                          {"two\vlines", "é€ café", " lead", "q\"\nx"},
                          {"bare\vLF", "lone\vCR", "tab\there", "end"}};
    os::testing::TTempFolder dir("g50");
    ZOzeVuzuroVize g(nullptr);
    Fill(g, cells);
    g.SaveToCSV(Q(dir.Path() / "ansi.csv"));
    g.SaveToCSV(Q(dir.Path() / "utf8.csv"), true);
    // The mark is checked in the bytes because the utf-8-sig codec used below removes it silently.
    EXPECT_EQ(ReadBytes(dir.Path() / "utf8.csv").substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(PythonReads(dir.Path(), dir.Path() / "ansi.csv", "cp1252"), python);
    EXPECT_EQ(PythonReads(dir.Path(), dir.Path() / "utf8.csv", "utf-8-sig"), python);
    // With ';' as delimiter "a,b" no longer needs quotes, yet the cells read must be the same.
    g.Delimiter = u';';
    g.SaveToCSV(Q(dir.Path() / "semi.csv"), true);
    EXPECT_EQ(PythonReads(dir.Path(), dir.Path() / "semi.csv", "utf-8-sig", ";"), python);
}

// CSV written by Python's csv module (quoted fields with two and more line breaks, doubled
// quotes, ";" as delimiter) loads cell for cell, each line break as CR LF.
TEST(CSV, LoadsWhatPythonWrites) {
    os::testing::TTempFolder dir("g50");
    // The doubled backslashes leave the escapes to Python, so the script itself is plain ASCII.
    // newline='' keeps Python from changing the breaks in the texts, which mix LF and CR LF on
    // purpose.
    const std::string script =
        "import csv, sys\n"
        "rows = [['id', 'text', 'note'],\n"
        "        ['1', 'one\\ntwo\\nthree', 'say \"hi\"'],\n"
        "        ['2', 'a;b', '\\n\\n'],\n"
        "        ['3', 'caf\\u00e9 \\u20ac', 'x\\r\\ny\\r\\nz'],\n"
        "        ['4', '', 'last']]\n"
        "for name, enc in (('py-cp1252.csv', 'cp1252'), ('py-utf8.csv', 'utf-8-sig')):\n"
        "    with open(sys.argv[1] + '/' + name, 'w', newline='', encoding=enc) as f:\n"
        "        csv.writer(f, delimiter=';').writerows(rows)\n";
    filetest::Python(dir.Path(), script, {dir.Path().string()});
    const TRows expected = {{"id", "text", "note"},
                            {"1", "one\r\ntwo\r\nthree", "say \"hi\""},
                            {"2", "a;b", "\r\n\r\n"},
                            {"3", "café €", "x\r\ny\r\nz"},
                            {"4", "", "last"}};
    for (const char* name : {"py-cp1252.csv", "py-utf8.csv"}) {
        SCOPED_TRACE(name);
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(1);
        // Neither the delimiter nor the encoding is given for these loads, so both files have to
        // be recognised from their content.
        g.LoadFromCSV(Q(dir.Path() / name));
        EXPECT_EQ(Texts(g), expected);
    }
}

// What a file may make of a grid is checked before the grid changes: a quoted field left open
// gathers lines only up to a line's length, a record holds at most the columns a text file may
// give, and the records together at most the cells a grid holds. Each refusal names the record or
// the counts and the bound; a file at the bounds loads.
TEST(CSV, RecordsPastTheBoundsAreRefusedWithTheGridAsItWas) {
    os::testing::TTempFolder dir("g50");
    ZOzeVuzuroVize probe(nullptr);
    // Fields are stored from this column on, so a file may hold only 65536 - first fields before
    // the grid would need more than 65536 columns.
    const int first = probe.SaveStartCol();
    const std::string line(1 << 20, 'x');
    // Sixteen lines of 1048576 characters are already 16777216, so the quote and the line breaks
    // take the open record past the bound.
    std::string openQuote = "a,b\r\n\"";
    for (int k = 0; k < 16; ++k) openQuote += line + "\r\n";
    // n fields: the reader takes no empty field after a record's last delimiter.
    const auto fields = [](int n) { return std::string(static_cast<std::size_t>(n - 1), ',') + "x\r\n"; };
    // The width is exactly at its bound and each record is acceptable alone. Only the product is
    // too large: 65536 columns by 32770 rows are 2147614720 cells, even before the start row is
    // added.
    std::string tooManyCells = "a,b\r\n" + fields(65536 - first);
    for (int r = 0; r < 32768; ++r) tooManyCells += "x\r\n";
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"a quote left open", openQuote,
         "The record starting on line 2 is longer than 16777216 characters (a quoted field left open?)"},
        {"a record too wide", "a,b\r\n" + fields(65537 - first),
         "Record 2 has " + std::to_string(65537 - first) + " fields; a grid takes at most 65536 columns"},
        {"more cells than a grid holds", tooManyCells,
         "65536 columns and " + std::to_string(32770 + probe.SaveStartRow()) +
             " rows are more cells than a grid holds (2147483647)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(dir.Path() / "bad.csv", c.Bytes);
        filetest::ExpectRefusedWithTheGridAsItWas(
            [&](ZOzeVuzuroVize& g) { g.LoadFromCSV(Q(dir.Path() / "bad.csv")); }, c.Message);
    }
    // At the bounds: the widest record, and a quoted field of many lines just within a line's length.
    WriteBytes(dir.Path() / "wide.csv",
               "a,b\r\n" + fields(65536 - first) + "\"" + line + "\r\n" + line + "\"\r\n");
    ZOzeVuzuroVize g(nullptr);
    g.LoadFromCSV(Q(dir.Path() / "wide.csv"));
    EXPECT_EQ(g.ColCount(), 65536);
    // The third record holds the quoted field: two lines of 1048576 characters and the CR LF
    // between them, 2097154 in all.
    EXPECT_EQ(g.Cells(first, g.SaveStartRow() + 2).size(), 2 * (1 << 20) + 2);
}

// The load measures the file in one pass and stores it in another: the handler still sees each
// stored field once, in order, and fields with the same text are still cells of their own.
TEST(CSV, LoadHandsEachFieldOnceAndRepeatedTextsStayApart) {
    os::testing::TTempFolder dir("g78");
    // The text x stands in three records, so cells sharing one stored text would show below; the
    // quoted fields cover doubled quotes and a joined line.
    WriteBytes(dir.Path() / "r.csv", "h1,h2\r\nx,\"q \"\"1\"\"\"\r\nx,\"two\r\nlines\"\r\nx,y\r\n");
    ZOzeVuzuroVize g(nullptr);
    g.Delimiter = u',';
    std::vector<std::tuple<int, int, QString>> seen;
    // The text comes by reference. It is recorded before it is changed, so the list holds y while
    // the grid must store y!.
    g.OnLoadCell = [&seen](ui::TComponent*, int col, int row, QString& text) {
        seen.emplace_back(col, row, text);
        if (text == QStringLiteral("y")) text = QStringLiteral("y!");
    };
    g.LoadFromCSV(Q(dir.Path() / "r.csv"));
    const int c = g.SaveStartCol(), r = g.SaveStartRow();
    const std::vector<std::tuple<int, int, QString>> expected = {
        {c, r, "h1"},    {c + 1, r, "h2"},
        {c, r + 1, "x"}, {c + 1, r + 1, "q \"1\""},
        {c, r + 2, "x"}, {c + 1, r + 2, "two\r\nlines"},
        {c, r + 3, "x"}, {c + 1, r + 3, "y"},
    };
    // Eight entries and no more: a handler called in the measuring pass as well would leave each
    // field here twice.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(g.Cells(c + 1, r + 3), QStringLiteral("y!"));
    // Changing the middle one of the three equal texts must leave the one above and the one below
    // alone.
    g.SetCells(c, r + 2, QStringLiteral("changed"));
    EXPECT_EQ(g.Cells(c, r + 1), QStringLiteral("x"));
    EXPECT_EQ(g.Cells(c, r + 3), QStringLiteral("x"));
    // Writing to one character of a copy must detach it from the text in the grid, as QString
    // shares its data until a write.
    QString inPlace = g.Cells(c, r + 1);
    inPlace[0] = u'z';
    EXPECT_EQ(g.Cells(c, r + 1), QStringLiteral("x"));
}

}  // namespace
}  // namespace grid
