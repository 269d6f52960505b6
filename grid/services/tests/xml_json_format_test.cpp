// XML and JSON: the edge cases, the mends (the declared encoding written, other
// characters as references, forbidden characters dropped, CR and LF as references, one unescape of
// "$amp;" after the parser, never a row above 0, a deep document walked without recursion; JSON
// escaped as RFC 8259 says, UTF-8, {"grid":[]} without rows), and the independent readers:
// xmllint accepts every XML file, Python's ElementTree reads the values, json.loads every JSON file.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "grid/services/text_files.h"

namespace grid {
namespace {

using filetest::Fill;
using filetest::Q;
using filetest::ReadBytes;
using filetest::Texts;
using filetest::WriteBytes;
using TRows = std::vector<std::vector<QString>>;

// Passing the path in single quotes lets it hold blanks. With --noout the tree is not printed, and
// 2>&1 folds the diagnostics into the text shown on failure. The check is an EXPECT, so the
// calling test goes on to its other checks after a refusal.
void ExpectXmllintAccepts(const std::filesystem::path& file) {
    int code = 0;
    const std::string out = filetest::Run("xmllint --noout '" + file.string() + "' 2>&1", code);
    EXPECT_EQ(code, 0) << file << "\n" << out;
}

// The field values of each record as ElementTree reads them, "$amp;" standing for "&".
TRows ElementTreeReads(const std::filesystem::path& dir, const std::filesystem::path& file) {
    // The script reads two levels below the root: a record for each child, a field for each
    // grandchild. ElementTree gives None as the text of an empty element, which "or ''" turns into
    // an empty string. The rows travel as JSON on standard output; json.dumps writes non-ASCII
    // characters as escapes, so the output's encoding does not matter.
    const std::string out =
        filetest::Python(dir,
                         "import json, sys\n"
                         "import xml.etree.ElementTree as ET\n"
                         "root = ET.parse(sys.argv[1]).getroot()\n"
                         "rows = [[(f.text or '').replace('$amp;', '&') for f in rec] for rec in root]\n"
                         "sys.stdout.write(json.dumps(rows))\n",
                         {file.string()});
    TRows rows;
    // Output that is not JSON gives a null document and so an empty array: a failed script shows
    // up as a mismatch in the caller's comparison.
    for (const QJsonValue& r : QJsonDocument::fromJson(QByteArray::fromStdString(out)).array()) {
        std::vector<QString> row;
        for (const QJsonValue& c : r.toArray()) row.push_back(c.toString());
        rows.push_back(row);
    }
    return rows;
}

TEST(XML, EdgeCases) {
    // One named check. The loop at the test's end hands each one its own grid and its own folder,
    // so the cases share no state and may reuse file names.
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize& g, const std::filesystem::path& dir)> Check;
    };
    const std::vector<TCase> cases = {
        {"A&B and 1<2 are saved as A$amp;B and 1&lt;2 and load back unchanged",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The ampersand becomes "$amp;", which means nothing to an XML parser and passes
             // through it untouched; the reader turns it back afterwards. The less-than sign takes
             // the standard reference, which the parser itself resolves.
             Fill(g, {{"A&B", "1<2"}});
             g.SaveToXML(Q(dir / "a.xml"), QStringLiteral("list"), QStringLiteral("rec"), nullptr);
             ExpectXmllintAccepts(dir / "a.xml");
             const std::string bytes = ReadBytes(dir / "a.xml");
             EXPECT_EQ(bytes,
                       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<list>\r\n<rec>\r\n"
                       "<FIELD0>A$amp;B</FIELD0>\r\n<FIELD1>1&lt;2</FIELD1>\r\n</rec>\r\n</list>\r\n");
             // Loading goes into a second grid, so texts left over in the saved one cannot satisfy
             // the check.
             ZOzeVuzuroVize r(nullptr);
             r.LoadFromXML(Q(dir / "a.xml"));
             EXPECT_EQ(Texts(r), (TRows{{"A&B", "1<2"}}));
         }},
        {"mend: the reader unescapes once: &lt; written as text comes back as &lt;",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The first text is saved as "$amp;lt;". The parser leaves that alone and the
             // reader's single pass makes it "&lt;" again; a second pass would turn it into "<".
             Fill(g, {{"&lt;", "&quot;&amp;", "x>y\"z", " pad ", "  "}});
             g.SaveToXML(Q(dir / "once.xml"), QStringLiteral("l"), QStringLiteral("r"), nullptr);
             ExpectXmllintAccepts(dir / "once.xml");
             ZOzeVuzuroVize r(nullptr);
             r.LoadFromXML(Q(dir / "once.xml"));
             // Blanks around a text stay; a text of blanks only reads back empty (the DOM drops it),
             // and an element without a child does not widen the grid.
             EXPECT_EQ(Texts(r), (TRows{{"&lt;", "&quot;&amp;", "x>y\"z", " pad "}}));
             // The blank fifth text gave no value on loading, so column 4 answers with an empty
             // text.
             EXPECT_TRUE(r.Cells(4, 0).isEmpty());
         }},
        {"ExportEmptyCells off omits empty cells; on with QuoteEmptyCells they read back empty",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             Fill(g, {{"a", "", "c"}});
             g.SaveToXML(Q(dir / "off.xml"), QStringLiteral("l"), QStringLiteral("r"), nullptr, false);
             // The absence of FIELD1 also shows that names follow the column and not the count of
             // written cells: if "c" moved up into the gap, it would be called FIELD1.
             EXPECT_EQ(ReadBytes(dir / "off.xml").find("FIELD1"), std::string::npos);
             g.SaveToXML(Q(dir / "on.xml"), QStringLiteral("l"), QStringLiteral("r"), nullptr, true);
             EXPECT_NE(ReadBytes(dir / "on.xml").find("<FIELD1>&quot;&quot;</FIELD1>"), std::string::npos);
             ExpectXmllintAccepts(dir / "off.xml");
             ExpectXmllintAccepts(dir / "on.xml");
             ZOzeVuzuroVize r(nullptr);
             // The old text sits where the file has its quoted empty cell, so the load has to
             // clear it; skipping empty values would leave "old" standing.
             r.SetCells(1, 0, QStringLiteral("old"));
             r.LoadFromXML(Q(dir / "on.xml"));
             EXPECT_EQ(Texts(r), (TRows{{"a", "", "c"}}));
         }},
        {"without FieldDescr the fields are FIELD0, FIELD1, ... from the first saved column; names are made "
         "valid",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             Fill(g, {{"h", "x", "y"}});
             // With fixed cells left out of the save, fixed column 0 and fixed row 0 drop away.
             // The saved area is then columns 1 and 2 of row 1, and the numbering starts at its
             // first column: column 1 is FIELD0.
             g.SaveFixedCells = false;
             g.SetRowCount(2);
             g.SetFixedCols(1);
             g.SetFixedRows(1);
             g.SetCells(1, 1, QStringLiteral("v1"));
             g.SetCells(2, 1, QStringLiteral("v2"));
             g.SaveToXML(Q(dir / "f.xml"), QStringLiteral("my list"), QStringLiteral("1rec"), nullptr);
             const std::string bytes = ReadBytes(dir / "f.xml");
             // A blank is not allowed in an XML name and becomes an underscore; a name may not
             // begin with a digit, so "1rec" gets an underscore in front.
             EXPECT_NE(bytes.find("<my_list>\r\n<_1rec>\r\n<FIELD0>v1</FIELD0>\r\n<FIELD1>v2</FIELD1>"),
                       std::string::npos);
             // The names count from the first saved column too, so the first belongs to column 1.
             // Each unfit character is replaced singly: the blank and the opening bracket give two
             // underscores, the closing bracket one. The colon goes as well, since it would mark a
             // namespace prefix that nothing declares.
             const QStringList names = {QStringLiteral("Rain (mm)"), QStringLiteral("a:b")};
             g.SaveToXML(Q(dir / "n.xml"), QStringLiteral("l"), QStringLiteral("r"), &names);
             EXPECT_NE(ReadBytes(dir / "n.xml").find("<Rain__mm_>v1</Rain__mm_>\r\n<a_b>v2</a_b>"),
                       std::string::npos);
             ExpectXmllintAccepts(dir / "f.xml");
             ExpectXmllintAccepts(dir / "n.xml");
         }},
        {"LoadFieldDescr with fixed cells saved: the element names in row 0, the data from FixedRows",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "d.xml",
                        "<list><r><Name>ann</Name><Age>7</Age></r><r><Name>bo</Name><Age>9</Age></r></list>");
             g.SetRowCount(2);
             g.SetFixedRows(1);
             // The arguments are LevelToRow off and LoadFieldDescr on. The two records need rows 1
             // and 2 below the header, so the grid grows from two rows to three.
             g.LoadFromXML(Q(dir / "d.xml"), false, true);
             EXPECT_EQ(Texts(g), (TRows{{"Name", "Age"}, {"ann", "7"}, {"bo", "9"}}));
         }},
        {"attributes become cells, their names the header; LevelToRow puts levels on rows",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             WriteBytes(dir / "at.xml",
                        "<l><r id=\"1\" k=\"a$amp;b\"><v>x</v></r><r id=\"2\"><v>y</v></r></l>");
             g.LoadFromXML(Q(dir / "at.xml"));
             // Attributes come before child elements, and cells are filled by position, not by
             // name: the second record has no k, so its "y" lands in column 1, while the first
             // record's "x" is in column 2. "$amp;" is turned back in attribute values too.
             EXPECT_EQ(Texts(g), (TRows{{"1", "a&b", "x"}, {"2", "y", ""}}));
             WriteBytes(dir / "lv.xml", "<l><g><a>1</a><b>2</b></g><g><a>3</a><b>4</b></g></l>");
             ZOzeVuzuroVize r(nullptr);
             r.SetColCount(1);
             r.LoadFromXML(Q(dir / "lv.xml"), true);
             EXPECT_EQ(Texts(r), (TRows{{"1", "2"}, {"3", "4"}}));
         }},
        {"mend: LevelToRow never stores above row 0 (a first record that is a leaf)",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The first record has no child level, so its text goes to row 0 itself; the values
             // one level down in the next record then go to row 1.
             WriteBytes(dir / "leaf.xml", "<l><first>top</first><g><a>1</a><b>2</b></g></l>");
             g.LoadFromXML(Q(dir / "leaf.xml"), true);
             EXPECT_EQ(g.Cells(0, 0), QStringLiteral("top"));
             EXPECT_EQ(g.Cells(0, 1), QStringLiteral("1"));
             EXPECT_EQ(g.Cells(1, 1), QStringLiteral("2"));
         }},
        {"a missing file and a document that is not well-formed raise with the parser's code and line",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             try {
                 g.LoadFromXML(Q(dir / "none.xml"));
                 // Reached only if the load returns normally; without it, a load that raises
                 // nothing would pass the case.
                 ADD_FAILURE();
             } catch (const rtl::Exception& e) {
                 EXPECT_EQ(std::string(e.what()), "XML file not found");
             }
             WriteBytes(dir / "bad.xml", "<l>\n<r>\n<a>1</b>\n</r></l>");
             try {
                 g.LoadFromXML(Q(dir / "bad.xml"));
                 ADD_FAILURE();
             } catch (const rtl::Exception& e) {
                 // Finding the prefix at position 0 is a starts-with test. The first 3 is the
                 // parser's code, the second the line of the mismatched tag; the wording after the
                 // colon belongs to the parser and is not compared.
                 EXPECT_EQ(std::string(e.what()).rfind("XMLDOM Parsing error 3 on line 3: ", 0), 0u)
                     << e.what();
             }
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        os::testing::TTempFolder dir("g50");
        ZOzeVuzuroVize g(nullptr);
        // Starting from a single cell, a load of anything larger has to widen or lengthen the grid
        // itself.
        g.SetColCount(1);
        g.SetRowCount(1);
        c.Check(g, dir.Path());
    }
}

// Mend: the file is written in the encoding it declares, characters that encoding lacks as
// references, characters XML forbids dropped, CR and LF as references; xmllint accepts each file
// and ElementTree reads the values.
TEST(XML, DeclaredEncodingsForbiddenCharactersAndLineBreaks) {
    // The euro sign exists in windows-1252 but not in ISO-8859-1, and the Japanese text in
    // neither, so both ways of writing a character are used. The blank after each hex escape also
    // ends it: without one, the e of "end" would be taken as a further hex digit.
    const TRows cells = {{"café €", "a\r\nb", QStringLiteral("bell\x07 vt\x0B ff\x0C end") + QChar(0xFFFF)},
                         {"日本", "tab\there", "A&B <x> \"q\""},
                         {"cr\ronly", "lf\nonly", "$amp;"}};
    // Two things do not come back as saved: the forbidden characters are gone, and a literal
    // "$amp;" reads as "&", because in the file it looks just like an escaped ampersand.
    const TRows read = {{"café €", "a\r\nb", "bell vt ff end"},
                        {"日本", "tab\there", "A&B <x> \"q\""},
                        {"cr\ronly", "lf\nonly", "&"}};
    os::testing::TTempFolder dir("g50");
    ZOzeVuzuroVize g(nullptr);
    Fill(g, cells);
    for (const char* encoding :
         {"ISO-8859-1", "UTF-8", "windows-1252", "UTF-16", "us-ascii", "no-such-encoding"}) {
        SCOPED_TRACE(encoding);
        g.XMLEncoding = QString::fromLatin1(encoding);
        const std::filesystem::path file = dir.Path() / (std::string(encoding) + ".xml");
        g.SaveToXML(Q(file), QStringLiteral("list"), QStringLiteral("rec"), nullptr);
        ExpectXmllintAccepts(file);
        EXPECT_EQ(ElementTreeReads(dir.Path(), file), read);
        ZOzeVuzuroVize r(nullptr);
        r.SetColCount(1);
        r.LoadFromXML(Q(file));
        EXPECT_EQ(Texts(r), read);
    }
    const std::string latin = ReadBytes(dir.Path() / "ISO-8859-1.xml");
    EXPECT_NE(latin.find("<FIELD0>caf\xE9 &#8364;</FIELD0>"), std::string::npos);
    // A parser turns a literal CR LF into a single LF, so only references bring "a\r\nb" back
    // whole.
    EXPECT_NE(latin.find("<FIELD1>a&#13;&#10;b</FIELD1>"), std::string::npos);
    EXPECT_NE(ReadBytes(dir.Path() / "windows-1252.xml").find("caf\xE9 \x80"), std::string::npos);
    // An unknown encoding name is not copied into the file: the declaration names UTF-8, matching
    // the bytes written.
    EXPECT_NE(ReadBytes(dir.Path() / "no-such-encoding.xml").find("encoding=\"UTF-8\""), std::string::npos);
}

// Mend: a deep document is walked without recursion.
TEST(XML, DeepNestingIsWalkedWithoutRecursion) {
    os::testing::TTempFolder dir("g50");
    // Each level holds one value, the last digit of its depth, and then the next level. A depth of
    // 2 gives <l><n><v>0</v><n><v>1</v></n></n></l>, so the root has one record however deep the
    // text goes.
    const auto nested = [](int depth) {
        std::string text = "<l>";
        for (int i = 0; i < depth; ++i) text += "<n><v>" + std::to_string(i % 10) + "</v>";
        for (int i = 0; i < depth; ++i) text += "</n>";
        return text + "</l>";
    };
    // As deep as a record may be wide (each level is a column).
    constexpr int kDepth = 65536;
    WriteBytes(dir.Path() / "deep.xml", nested(kDepth));
    ZOzeVuzuroVize g(nullptr);
    g.LoadFromXML(Q(dir.Path() / "deep.xml"));
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.ColCount(), kDepth);
    EXPECT_EQ(g.Cells(0, 0), QStringLiteral("0"));
    // Level i fills column i, so column 65534 holds 4.
    EXPECT_EQ(g.Cells(kDepth - 2, 0), QString::number((kDepth - 2) % 10));
    // Deeper is wider than a grid takes from a text file: refused with the grid as it was.
    WriteBytes(dir.Path() / "deeper.xml", nested(200000));
    try {
        g.LoadFromXML(Q(dir.Path() / "deeper.xml"));
        ADD_FAILURE() << "loaded";
    } catch (const VEvuDiraVeduz& e) {
        EXPECT_STREQ("Record 1 gives more than 65536 columns", e.what());
    }
    // The size and a far cell still come from the first load, which shows that the refusal came
    // before any change.
    EXPECT_EQ(g.ColCount(), kDepth);
    EXPECT_EQ(g.Cells(kDepth - 2, 0), QString::number((kDepth - 2) % 10));
}

// ---- JSON -------------------------------------------------------------------------------------------------

QJsonDocument PythonJsonLoads(const std::filesystem::path& dir, const std::filesystem::path& file) {
    // The bytes are decoded as strict UTF-8, whatever the locale. Invalid bytes raise, and a
    // byte-order mark would stay in the string, where json.loads refuses it.
    const std::string out =
        filetest::Python(dir,
                         "import json, sys\n"
                         "data = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8'))\n"
                         "sys.stdout.write(json.dumps(data))\n",
                         {file.string()});
    return QJsonDocument::fromJson(QByteArray::fromStdString(out));
}

TEST(JSON, EdgeCases) {
    os::testing::TTempFolder dir("g50");
    ZOzeVuzuroVize g(nullptr);
    Fill(g, {{"a", "b"}, {"c", "d"}});
    g.SaveToJSON(Q(dir.Path() / "plain.json"), QString(), nullptr);
    EXPECT_EQ(ReadBytes(dir.Path() / "plain.json"), "{\"grid\":[[\"a\",\"b\"]\r\n,[\"c\",\"d\"]\r\n]}\r\n");
    // One name is too few for two columns, and the save then gives the same bytes as without
    // names.
    const QStringList one = {QStringLiteral("x")}, two = {QStringLiteral("x"), QStringLiteral("y")};
    g.SaveToJSON(Q(dir.Path() / "few.json"), QString(), &one);
    EXPECT_EQ(ReadBytes(dir.Path() / "few.json"), ReadBytes(dir.Path() / "plain.json"));
    // With a record name and enough names, each cell becomes an object of its own inside the
    // record's array, which keeps the column order.
    g.SaveToJSON(Q(dir.Path() / "named.json"), QStringLiteral("row"), &two);
    EXPECT_EQ(ReadBytes(dir.Path() / "named.json"),
              "{\"grid\":[{\"row\":[{\"x\":\"a\"},{\"y\":\"b\"}]}\r\n,{\"row\":[{\"x\":\"c\"},{\"y\":\"d\"}]}"
              "\r\n]}\r\n");
    for (const char* name : {"plain.json", "named.json"})
        EXPECT_FALSE(PythonJsonLoads(dir.Path(), dir.Path() / name).isNull()) << name;
    // Mend: no rows gives {"grid":[]}.
    g.SaveFixedCells = false;
    g.SetFixedFooters(1);
    // Checks that the settings above really leave no row to save, as the expected bytes depend on
    // it.
    ASSERT_LT(g.SaveEndRow(), g.SaveStartRow());
    g.SaveToJSON(Q(dir.Path() / "none.json"), QString(), nullptr);
    EXPECT_EQ(ReadBytes(dir.Path() / "none.json"), "{\"grid\":[]}\r\n");
    const QJsonDocument none = PythonJsonLoads(dir.Path(), dir.Path() / "none.json");
    EXPECT_TRUE(none.object()[QStringLiteral("grid")].toArray().isEmpty());
}

// Mend: quotes, backslashes, tabs, control characters and non-ASCII text are escaped as RFC 8259
// says and written in UTF-8; json.loads gives every text back.
TEST(JSON, PythonLoadsEveryTextBack) {
    const TRows cells = {{"say \"hi\"", "back\\slash", "tab\there"},
                         {"line\r\nbreak", QStringLiteral("ctl\x01\x1F"), "café € 日本 😀"},
                         {"", "/", QString(QChar(0xD800)) + "lone"}};
    os::testing::TTempFolder dir("g50");
    ZOzeVuzuroVize g(nullptr);
    Fill(g, cells);
    // Quotes and backslashes stand in the names as well, because keys need the same escaping as
    // values; the lookups below use the plain names and find nothing if a key is written wrongly.
    const QStringList names = {QStringLiteral("n\"1"), QStringLiteral("n2"), QStringLiteral("n\\3")};
    g.SaveToJSON(Q(dir.Path() / "t.json"), QStringLiteral("r\"ec"), &names);
    const std::string bytes = ReadBytes(dir.Path() / "t.json");
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("caf\xC3\xA9"), std::string::npos);
    const QJsonDocument doc = PythonJsonLoads(dir.Path(), dir.Path() / "t.json");
    const QJsonArray rows = doc.object()[QStringLiteral("grid")].toArray();
    ASSERT_EQ(rows.size(), 3);
    for (int r = 0; r < 3; ++r) {
        const QJsonArray items = rows[r].toObject()[QStringLiteral("r\"ec")].toArray();
        ASSERT_EQ(items.size(), 3);
        for (int c = 0; c < 3; ++c) {
            if (r == 2 && c == 2) continue;  // a lone surrogate cannot come back through UTF-8
            EXPECT_EQ(items[c].toObject()[names[c]].toString(), cells[r][c]) << r << "," << c;
        }
    }
    // The lone surrogate is checked in the file's bytes instead: it has no UTF-8 form, so it is
    // written as an escape.
    EXPECT_NE(bytes.find("\\ud800lone"), std::string::npos);
}

// A document past a bound is refused before the grid changes, naming the record and the bound:
// a text longer than a text file's line, a record of more columns than a text file may give, and
// records that together make more cells than a grid holds. At the bounds it loads.
TEST(XML, DocumentsPastTheBoundsAreRefusedWithTheGridAsItWas) {
    os::testing::TTempFolder dir("g50");
    // Loaded data starts at the grid's first saved column and row, and the bounds count those
    // offsets. Asking a fresh grid keeps the expected numbers right whatever its defaults are.
    ZOzeVuzuroVize probe(nullptr);
    const auto children = [](int n) {
        std::string s;
        for (int k = 0; k < n; ++k) s += "<c>1</c>";
        return s;
    };
    // The file has only 100000 values, but the grid must be rectangular: 40000 columns by 60001
    // rows is 2400040000 cells, over the bound of 2147483647. The column count alone stays below
    // 65536, so that bound does not answer first.
    std::string tooManyCells = "<?xml version=\"1.0\"?><list><r>" + children(40000) + "</r>";
    for (int r = 0; r < 60000; ++r) tooManyCells += "<r>1</r>";
    tooManyCells += "</list>";
    const std::string longText(static_cast<std::size_t>(kMaxTextLineLength), 'x');
    // Each case goes just past one bound: a text of one character too many, or children reaching
    // column index 65536 where 65535 is the last. In the attribute case the empty first record
    // still counts, so the message names record 2.
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"a long text", "<list><r><a>1</a><b>" + longText + "x</b></r></list>",
         "The text of b in record 1 is longer than 16777216 characters"},
        {"a long attribute", "<list><r/><r a=\"" + longText + "x\"/></list>",
         "The text of a in record 2 is longer than 16777216 characters"},
        {"a wide record", "<list><r>" + children(65537 - probe.SaveStartCol()) + "</r></list>",
         "Record 1 gives more than 65536 columns"},
        {"more cells than a grid holds", tooManyCells,
         std::to_string(40000 + probe.SaveStartCol()) + " columns and " +
             std::to_string(60001 + probe.SaveStartRow()) +
             " rows are more cells than a grid holds (2147483647)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(dir.Path() / "bad.xml", c.Bytes);
        filetest::ExpectRefusedWithTheGridAsItWas(
            [&](ZOzeVuzuroVize& g) { g.LoadFromXML(Q(dir.Path() / "bad.xml")); }, c.Message);
    }
    // Both bounds are met exactly in one document: the second text of record 1 has the greatest
    // length, and record 2 fills the columns up to index 65535.
    WriteBytes(dir.Path() / "at.xml", "<list><r><a>1</a><b>" + longText + "</b></r><r>" +
                                          children(65536 - probe.SaveStartCol()) + "</r></list>");
    ZOzeVuzuroVize g(nullptr);
    g.LoadFromXML(Q(dir.Path() / "at.xml"));
    EXPECT_EQ(g.ColCount(), 65536);
    EXPECT_EQ(g.Cells(g.SaveStartCol() + 1, g.SaveStartRow()).size(), kMaxTextLineLength);
    EXPECT_EQ(g.Cells(65535, g.SaveStartRow() + 1), QStringLiteral("1"));
}

}  // namespace
}  // namespace grid
