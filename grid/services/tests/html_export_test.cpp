// HTML export: the edge cases, the mends (a link's address quoted and escaped;
// header and body pictures numbered by one counter), and html5lib as the independent reader: it
// finds the table with its rows, spans, one class per style and links, and Pillow opens every
// picture as a JPEG.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image_list.h"

namespace grid {
namespace {

using filetest::Fill;
using filetest::Q;
using filetest::ReadBytes;
using filetest::WriteBytes;

// What html5lib finds: every table row as its cells (text, class, colspan, rowspan, link
// address, picture sources), the style of each class, and the format Pillow reads each picture in.
const char* kReader = R"PY(
import html5lib, json, re, sys
from PIL import Image
data = open(sys.argv[1], 'rb').read()
doc = html5lib.parse(data, treebuilder='etree', namespaceHTMLElements=False)
styles = {}
for st in doc.iter('style'):
    for name, body in re.findall(r'\.(c\d+) \{([^}]*)\}', st.text or ''):
        styles[name] = body
tables = list(doc.iter('table'))
rows = []
pictures = {}
for tr in tables[0].iter('tr'):
    cells = []
    for td in tr.findall('td'):
        a = td.find('a')
        imgs = [i.get('src') for i in td.iter('img')]
        for src in imgs:
            path = src[len('file://'):]
            pictures[src] = Image.open(path).format
        cells.append({'text': ''.join(td.itertext()), 'class': td.get('class'),
                      'colspan': td.get('colspan'), 'rowspan': td.get('rowspan'),
                      'nowrap': td.get('nowrap'), 'width': td.get('width'),
                      'href': a.get('href') if a is not None else None, 'img': imgs})
    rows.append(cells)
print(json.dumps({'tables': len(tables), 'rows': rows, 'styles': styles, 'pictures': pictures,
                  'border': tables[0].get('border'), 'summary': tables[0].get('summary')}))
)PY";

// The script prints one JSON object, and this parses it. Output that is not a JSON object, such as
// a Python error text, gives an empty object here, so later lookups yield 0 or an empty string and
// the checks fail with plain values.
QJsonObject ReadWithHtml5lib(const std::filesystem::path& dir, const std::filesystem::path& file) {
    const std::string out = filetest::Python(dir, kReader, {file.string()});
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

// The index counts the td elements present in a row, not grid columns. A position covered by a
// merged cell has no td, so a cell to its right moves down: grid column 2 of row 2 in the first
// test is index 1. Both indexes must exist, as QJsonArray's operator[] requires, so callers assert
// the row count first.
QJsonObject Cell(const QJsonObject& doc, int row, int index) {
    return doc[QStringLiteral("rows")].toArray()[row].toArray()[index].toObject();
}

// html5lib decodes the "&nbsp;" entity to U+00A0, so a comparison with an ordinary blank would not
// match.
const QString kNbsp = QString(QChar(0xA0));

// Builds one grid that has a header row, a merged block, a bold cell and two links, writes it once
// and checks the parsed page. Looking at the parsed tree rather than the raw text shows what a
// reader makes of the quoting and the spans.
TEST(HTMLExport, Html5libFindsTheTableWithSpansClassesAndLinks) {
    os::testing::TTempFolder dir("g50");
    ZOzeVuzuroVize g(nullptr);
    Fill(g, {{"H1", "H2", "H3"},
             {"a", "b", "c"},
             {"merged", "", "bold"},
             {"", "", "http://example.org/a b?x=1&y=\"2\""},
             {"mail mailto:me@example.org", " ", "1<2"}});
    g.SetURLShow(true);
    // The block starts at column 0 of row 2 and covers columns 0 and 1 of rows 2 and 3. Only
    // column 2 is left over beside it, so row 2 is written with two cells and row 3 with one.
    g.MergeCells(0, 2, 2, 2);
    // Column 2 of row 2 is the only cell given its own font style. In the page it is index 1 of
    // its row, after the merged cell.
    g.GetCellProperties(2, 2)->SetFontStyle(ui::fsBold);
    g.SaveToHTML(Q(dir.Path() / "page.html"));
    const QJsonObject doc = ReadWithHtml5lib(dir.Path(), dir.Path() / "page.html");
    EXPECT_EQ(doc[QStringLiteral("tables")].toInt(), 1);
    const QJsonArray rows = doc[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].toArray().size(), 3);
    EXPECT_EQ(Cell(doc, 0, 1)[QStringLiteral("text")].toString(), QStringLiteral("H2"));
    EXPECT_EQ(Cell(doc, 1, 0)[QStringLiteral("text")].toString(), QStringLiteral("a"));
    // The 2 x 2 block: one cell with both spans, no cells for the three covered positions.
    EXPECT_EQ(rows[2].toArray().size(), 2);
    EXPECT_EQ(Cell(doc, 2, 0)[QStringLiteral("colspan")].toString(), QStringLiteral("2"));
    EXPECT_EQ(Cell(doc, 2, 0)[QStringLiteral("rowspan")].toString(), QStringLiteral("2"));
    // Columns 0 and 1 of this row belong to the block above, so the link in grid column 2 is the
    // row's single cell and is read as index 0 below.
    EXPECT_EQ(rows[3].toArray().size(), 1);
    // One class per style: the plain body cells share one, the bold cell has its own, the header
    // cells and the fixed column theirs.
    const QString plain = Cell(doc, 1, 1)[QStringLiteral("class")].toString();
    EXPECT_EQ(Cell(doc, 1, 2)[QStringLiteral("class")].toString(), plain);
    const QString bold = Cell(doc, 2, 1)[QStringLiteral("class")].toString();
    EXPECT_NE(bold, plain);
    const QString fixed = Cell(doc, 0, 0)[QStringLiteral("class")].toString();
    EXPECT_NE(fixed, plain);
    // Column 0 of a body row shares its class with the header corner cell, so the class follows
    // the look of a cell and not the row it stands in.
    EXPECT_EQ(Cell(doc, 1, 0)[QStringLiteral("class")].toString(), fixed);
    const QJsonObject styles = doc[QStringLiteral("styles")].toObject();
    // The reader script collects the text between the braces of each class rule, keyed by the
    // class name, so a cell's class attribute leads straight to its style text.
    EXPECT_TRUE(styles[bold].toString().contains(QStringLiteral("font-weight: bold")));
    EXPECT_FALSE(styles[plain].toString().contains(QStringLiteral("bold")));
    EXPECT_TRUE(styles[plain].toString().contains(QStringLiteral("background-color: #FFFFFF")));
    // Two classes with the same body would collapse into one entry here and make the list shorter
    // than the number of classes. Lower-casing makes bodies that differ just in letter case count
    // as duplicates too.
    QStringList distinct;
    for (const QString& k : styles.keys()) distinct << styles[k].toString().toLower();
    distinct.removeDuplicates();
    EXPECT_EQ(distinct.size(), styles.size());
    // Mend: the address is quoted and escaped, so html5lib reads it whole; the label is the part
    // after "://" (URLFull off).
    const QJsonObject link = Cell(doc, 3, 0);
    EXPECT_EQ(link[QStringLiteral("href")].toString(), QStringLiteral("http://example.org/a b?x=1&y=\"2\""));
    EXPECT_EQ(link[QStringLiteral("text")].toString(), QStringLiteral("example.org/a b?x=1&y=\"2\""));
    // For a mail address the href keeps the whole cell text, including the word before "mailto:",
    // while the label is just what follows "mailto:".
    EXPECT_EQ(Cell(doc, 4, 0)[QStringLiteral("href")].toString(),
              QStringLiteral("mail mailto:me@example.org"));
    EXPECT_EQ(Cell(doc, 4, 0)[QStringLiteral("text")].toString(), QStringLiteral("me@example.org"));
    // An empty cell and a cell of one blank are "&nbsp;".
    EXPECT_EQ(Cell(doc, 4, 1)[QStringLiteral("text")].toString(), kNbsp);
}

// A table of small cases, each with its own check function. The loop at the end hands every check
// a new 3 x 3 grid and a new folder, so a setting changed in one case cannot reach the next, and a
// check may write fixed file names.
TEST(HTMLExport, EdgeCases) {
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize& g, const std::filesystem::path& dir)> Check;
    };
    const std::vector<TCase> cases = {
        {"ConvertSpecialChars writes a<b&c as a&lt;b&amp;c",
         [](ZOzeVuzuroVize& g, const std::filesystem::path&) {
             // Cell (1, 1) lies outside the header row and the fixed column. The expected text
             // runs from the ">" that ends the td tag to "</td>", so it pins the whole content of
             // the cell and not just a part.
             g.SetCells(1, 1, QStringLiteral("a<b&c"));
             g.HTMLSettings().ConvertSpecialChars = true;
             EXPECT_TRUE(g.SaveToHTMLString(QString()).contains(QStringLiteral(">a&lt;b&amp;c</td>")));
         }},
        {"without Unicode an accented letter is ? unless ConvertSpecialChars names it",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The same cell is saved three ways. Without Unicode the letter has no ASCII form and
             // becomes "?"; with ConvertSpecialChars it is written as the entity "&eacute;", which
             // is pure ASCII; with Unicode it is kept as UTF-8.
             g.SetCells(1, 1, QStringLiteral("café"));
             g.SaveToHTML(Q(dir / "a.html"));
             EXPECT_NE(ReadBytes(dir / "a.html").find(">caf?</td>"), std::string::npos);
             g.HTMLSettings().ConvertSpecialChars = true;
             g.SaveToHTML(Q(dir / "b.html"));
             EXPECT_NE(ReadBytes(dir / "b.html").find(">caf&eacute;</td>"), std::string::npos);
             // Switched off again so that the third file shows the effect of the Unicode argument
             // by itself, without the entity.
             g.HTMLSettings().ConvertSpecialChars = false;
             g.SaveToHTML(Q(dir / "c.html"), false, true);
             // In UTF-8 the letter takes the two bytes C3 A9. The file must also begin with the
             // three-byte mark EF BB BF, checked on the next line.
             EXPECT_NE(ReadBytes(dir / "c.html").find(">caf\xC3\xA9</td>"), std::string::npos);
             EXPECT_EQ(ReadBytes(dir / "c.html").substr(0, 3), "\xEF\xBB\xBF");
         }},
        {"URLFull shows the whole address; a text with </ is no link",
         [](ZOzeVuzuroVize& g, const std::filesystem::path&) {
             g.SetURLShow(true);
             g.SetURLFull(true);
             g.SetCells(1, 1, QStringLiteral("ftp://x.org"));
             // This text holds an address but also a closing tag. Were the whole cell wrapped in a
             // link, its href would begin with "<b>", which is what the second check looks for.
             g.SetCells(2, 1, QStringLiteral("<b>http://y.org</b>"));
             const QString page = g.SaveToHTMLString(QString());
             EXPECT_TRUE(page.contains(QStringLiteral("<a href=\"ftp://x.org\">ftp://x.org</a>")));
             EXPECT_FALSE(page.contains(QStringLiteral("href=\"<b>")));
         }},
        {"line breaks become <br>; NonBreakingText turns blanks into &nbsp;",
         [](ZOzeVuzuroVize& g, const std::filesystem::path&) {
             // The blank becomes "&nbsp;" and the pair of carriage return and line feed becomes
             // "<br>" plus a single line feed, so "a b\r\nc" ends up as "a&nbsp;b<br>\nc".
             g.SetCells(1, 1, QStringLiteral("a b\r\nc"));
             g.HTMLSettings().NonBreakingText = true;
             EXPECT_TRUE(g.SaveToHTMLString(QString()).contains(QStringLiteral(">a&nbsp;b<br>\nc</td>")));
         }},
        {"the table tag carries border, spacing, padding, summary, style and width",
         [](ZOzeVuzuroVize& g, const std::filesystem::path&) {
             // A reference, so the assignments change the grid's own settings; a copy would leave
             // the export as it was.
             THTMLSettings& hs = g.HTMLSettings();
             hs.BorderSize = 2;
             hs.Summary = QStringLiteral("S");
             hs.TableStyle = QStringLiteral("id=\"t\"");
             hs.Width = 80;
             // The tag is compared character by character, including the double blanks around the
             // TableStyle text, which is inserted as it stands. A Width of 80 is written as a
             // percentage, and the spacing and padding of 0 are written out although nothing sets
             // them here.
             EXPECT_TRUE(g.SaveToHTMLString(QString()).contains(
                 QStringLiteral("<table border=\"2\" cellspacing=\"0\" cellpadding=\"0\" summary=\"S\"  "
                                "id=\"t\"  width=\"80%\">")));
         }},
        {"column widths: header cells by column index, body cells only without a header row",
         [](ZOzeVuzuroVize& g, const std::filesystem::path&) {
             g.HTMLSettings().ColWidths().Add(10);
             g.HTMLSettings().ColWidths().Add(20);
             QString page = g.SaveToHTMLString(QString());
             // With the header row written, its cells take the widths by column: column 0 gets 10
             // and column 1 gets 20. Body cells carry no width, so 10 is found once.
             EXPECT_EQ(page.count(QStringLiteral(" width=10>")), 1);
             // Without the fixed cells a 3 x 3 grid leaves columns 1 and 2 of rows 1 and 2. There
             // is no header row to carry the widths, so the first one goes to the first written
             // cell of both rows.
             g.SaveFixedCells = false;
             page = g.SaveToHTMLString(QString());
             EXPECT_EQ(page.count(QStringLiteral(" width=10>")), 2);  // column 1 of body rows 1 and 2
         }},
        {"XHTML adds the prolog and the closing tag; header and footer texts surround the table",
         [](ZOzeVuzuroVize& g, const std::filesystem::path&) {
             // The three checks below fix the order of the parts: prolog, html tag, HeaderText,
             // style element, table, FooterText, closing tag.
             THTMLSettings& hs = g.HTMLSettings();
             hs.XHTML = true;
             hs.HeaderText = QStringLiteral("<p>head</p>");
             hs.FooterText = QStringLiteral("<p>foot</p>");
             const QString page = g.SaveToHTMLString(QString());
             EXPECT_TRUE(page.startsWith(
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE html")));
             EXPECT_TRUE(page.contains(QStringLiteral("lang=\"en\">\r\n<p>head</p><style>")));
             EXPECT_TRUE(page.endsWith(QStringLiteral("</table>\r\n<p>foot</p>\r\n</HTML>\r\n")));
         }},
        {"AppendToHTML adds after the existing lines; header and footer files wrap the page",
         [](ZOzeVuzuroVize& g, const std::filesystem::path& dir) {
             // The file to append to must exist before the call, since its lines are expected at
             // the start of the result.
             WriteBytes(dir / "old.html", "<p>old</p>\r\n");
             WriteBytes(dir / "h.txt", "<html><body>\r\n");
             WriteBytes(dir / "f.txt", "</body></html>\r\n");
             g.HTMLSettings().HeaderFile = Q(dir / "h.txt");
             g.HTMLSettings().FooterFile = Q(dir / "f.txt");
             g.AppendToHTML(Q(dir / "old.html"));
             const std::string bytes = ReadBytes(dir / "old.html");
             // The 28 bytes are 12 for the old line with its line end, 14 for the header file's
             // line, and 2 for the start of the style element. The old text therefore comes first
             // and the header file opens the new part.
             EXPECT_EQ(bytes.substr(0, 28), "<p>old</p>\r\n<html><body>\r\n<s");
             // The footer line has 14 characters plus its line end, 16 bytes in all, so nothing
             // may follow the footer file's text.
             EXPECT_EQ(bytes.substr(bytes.size() - 16), "</body></html>\r\n");
             g.AppendToHTML(Q(dir / "new.html"));  // a missing file to append to is ignored
             EXPECT_EQ(ReadBytes(dir / "new.html").substr(0, 14), "<html><body>\r\n");
         }},
        {"mend: no script from cell data reaches the page, whatever ConvertSpecialChars says",
         [](ZOzeVuzuroVize& g, const std::filesystem::path&) {
             // One text goes into a header cell and the others into body cells, so both kinds of
             // cell are covered. Some contain "</" and are treated as mini-HTML; the one in cell
             // (2, 1) does not and is treated as plain text.
             g.SetCells(1, 0, QStringLiteral("<script>h()</script>"));
             g.SetCells(1, 1, QStringLiteral("</td><script>alert(1)</script>"));
             g.SetCells(2, 1, QStringLiteral("a<script>b & \"c\""));
             g.SetCells(1, 2, QStringLiteral("<img src=x onerror=alert(2)><b style=\"x\">b</b>"));
             g.SetURLShow(true);
             // This has the "://" form of an address while URLShow is on, so it would be a
             // candidate for a link. It may still appear as text, but not as an href.
             g.SetCells(2, 2, QStringLiteral("javascript://%0aalert(3)"));
             for (const bool convert : {false, true}) {
                 SCOPED_TRACE(convert ? "ConvertSpecialChars" : "plain");
                 g.HTMLSettings().ConvertSpecialChars = convert;
                 const QString page = g.SaveToHTMLString(QString());
                 // Just the opening of the tag is searched for, in either letter case. Words such
                 // as alert(1) may stay on the page as visible text.
                 EXPECT_FALSE(page.contains(QStringLiteral("<script"), Qt::CaseInsensitive))
                     << page.toStdString();
                 EXPECT_FALSE(page.contains(QStringLiteral("onerror"), Qt::CaseInsensitive));
                 EXPECT_FALSE(page.contains(QStringLiteral("style=\"x")));
                 EXPECT_FALSE(page.contains(QStringLiteral("href=\"javascript")));
                 // Plain text has all its special characters escaped: both angle brackets, the
                 // ampersand and the quotes. In the mini-HTML texts checked next, a refused tag
                 // loses just its "<", and its ">" stays as it is.
                 EXPECT_TRUE(page.contains(QStringLiteral(">a&lt;script&gt;b &amp; &quot;c&quot;</td>")));
                 EXPECT_TRUE(page.contains(QStringLiteral("&lt;/td>&lt;script>alert(1)&lt;/script></td>")));
                 EXPECT_TRUE(page.contains(QStringLiteral(">&lt;script>h()&lt;/script></td>")));
                 // A tag that is kept loses only its refused attributes: onerror goes from the img
                 // tag and style from the b tag, while src=x and the text between the tags remain.
                 EXPECT_TRUE(page.contains(QStringLiteral("<img src=x><b>b</b></td>")));
             }
         }},
        {"mini-HTML cells keep their markup",
         [](ZOzeVuzuroVize& g, const std::filesystem::path&) {
             // Mixes markup that must survive with attributes that must not. The B tag keeps its
             // capital letters, the font keeps its color but loses onmouseover, and the second
             // link loses its address yet keeps the bare a tag, so its text "j" is still shown.
             g.SetCells(1, 1,
                        QStringLiteral("<B>bold</B> <font color=\"red\" onmouseover=\"x()\">r</font> "
                                       "<a href=\"http://x.org\">l</a><br><a href='javascript:y()'>j</a>"));
             const QString page = g.SaveToHTMLString(QString());
             EXPECT_TRUE(
                 page.contains(QStringLiteral("<B>bold</B> <font color=\"red\">r</font> "
                                              "<a href=\"http://x.org\">l</a><br><a>j</a></td>")))
                 << page.toStdString();
         }},
        {"a node cell is written with a + before its text",
         [](ZOzeVuzuroVize& g, const std::filesystem::path&) {
             // The ">" before the "+" in the expected text shows that the mark is the first thing
             // in the cell, with no picture or blank ahead of it.
             g.SetCells(1, 1, QStringLiteral("branch"));
             g.CreateCellGraphic(1, 1)->SetCellType(ctNode);
             EXPECT_TRUE(g.SaveToHTMLString(QString()).contains(QStringLiteral(">+branch</td>")));
         }},
    };
    // SCOPED_TRACE puts the case name into any failure raised inside a check, which otherwise
    // would show just the line.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        os::testing::TTempFolder dir("g50");
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(3);
        g.SetRowCount(3);
        c.Check(g, dir.Path());
    }
}

// What a browser would run in a page, as html5lib reads it: script elements, event handlers and
// style attributes, addresses whose decoded value (tabs and line ends dropped, ends trimmed, case
// folded) has a script scheme, and style elements other than the one the export writes or whose
// rules do not all stand whole.
const char* kScriptFinder = R"PY(
import html5lib, json, re, sys
doc = html5lib.parse(open(sys.argv[1], 'rb').read(), treebuilder='etree',
                     namespaceHTMLElements=False)
found = []
for el in doc.iter():
    tag = el.tag if isinstance(el.tag, str) else ''
    if tag.lower() in ('script', 'iframe', 'object', 'embed', 'svg', 'math', 'meta', 'link', 'base'):
        found.append('element ' + tag)
    for name, value in el.attrib.items():
        n = name.lower()
        if n.startswith('on') or n == 'style':
            found.append('attribute %s=%r' % (name, value))
        url = re.sub(r'[\t\n\r]', '', value).lstrip(''.join(map(chr, range(33)))).lower()
        if re.match(r'(javascript|vbscript|data):', url):
            found.append('address %s=%r' % (name, value))
styles = [st.text or '' for st in doc.iter('style')]
if len(styles) != 1:
    found.append('%d style elements' % len(styles))
for css in styles:
    rules = re.findall(r'\.c\d+ \{[^{}<]*\}', css)
    if len(rules) != css.count('{') or len(rules) != css.count('}') or '<' in css:
        found.append('style %r' % css)
    if re.search(r'url\s*\(|expression\s*\(|@import', css, re.I):
        found.append('style %r' % css)
print(json.dumps(found))
)PY";

// Crosses the cell texts with the font names, exports the grid in eight modes and lets html5lib
// list what a browser would act on in each page. Parsing matters here, because entities, tabs and
// odd letter case are resolved before an address is judged; a text search would miss them.
TEST(HTMLExport, HostileCellsAndFontNamesBringNoScriptIntoThePage) {
    // Cell texts, as mini-HTML and as URL cells, and font names as a pasted or loaded cell stream
    // could carry them.
    const char* texts[] = {
        "<a href=\"java&#115;cript:alert(1)\">a</a>",
        "<a href=&#106;avascript:alert(2)>b</a>",
        "<a href=\"jav&#x09;ascript:alert(3)\">c</a>",
        "<a href=\"jav&#10;ascript:alert(4)\">d</a>",
        "<a href=\"  JaVaScRiPt:alert(5)\">e</a>",
        "<a href=\"&#x6A;avascript&colon;alert(6)\">f</a>",
        "<a href=\"&#0000106&#0000097vascript:alert(7)\">g</a>",
        "<a href=\"java&Tab;script:alert(8)\">h</a>",
        "<a href=\"&#14;javascript:alert(9)\">i</a>",
        "<a href='vbscript:msgbox(10)'>j</a>",
        "<img src=\"data:text/html;base64,PHNjcmlwdD5hbGVydCgxMSk8L3NjcmlwdD4=\">",
        "<body background=\"java&#x73;cript:alert(12)\">k",
        "<a href=\"java\nscript:alert(13)\">l</a>",
        "java\tscript://x%0aalert(14)",
        "JAVASCRIPT://x%0aalert(15)",
        " java&#115;cript://x%0aalert(16)",
        "<b onclick=alert(17)>m</b><font style=\"x:expression(alert(18))\">n</font>",
        // A tab or form feed inside a quoted value, where blanks of the tag made "&nbsp;" would
        // have joined the name and the value into one name a browser splits there.
        "<b title=\"\tonmouseover=alert(19)\">o</b><b title=\"\fonclick=alert(20)\">p</b>",
    };
    // Apart from the plain "Segoe UI", these names contain characters that have a meaning in CSS
    // or HTML: braces that would end a rule, quotes, a style end tag, url() and a backslash escape
    // already in place. The plain name shows that ordinary fonts pass unchanged.
    const char* fonts[] = {
        "Arial}</style><script>alert(8)</script><style>",
        "x;background:url(javascript:alert(1))",
        "a\"b'c<d>e",
        "Segoe UI",
        "x}.c0{background:url(javascript:alert(2))",
        "\\3c /style\\3e <script>alert(3)</script>",
    };
    os::testing::TTempFolder dir("g92");
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    // One row for each text plus row 0, the header, which is filled separately after the loops.
    g.SetRowCount(static_cast<int>(std::size(texts)) + 1);
    g.SetURLShow(true);
    g.SaveFixedCells = true;
    for (int i = 0; i < static_cast<int>(std::size(texts)); ++i) {
        for (int c = 0; c < 3; ++c) {
            g.SetCells(c, i + 1, QString::fromUtf8(texts[i]));
            // The font index moves with both row and column, so each text meets three neighbouring
            // fonts: row 1 gets fonts 0, 1 and 2, row 2 gets 1, 2 and 3. With 18 texts and 6
            // fonts, every font appears in every column.
            g.GetCellProperties(c, i + 1)->SetFontName(QString::fromUtf8(fonts[(i + c) % std::size(fonts)]));
        }
    }
    // The header row gets one of the texts as well, since the loops above start at row 1.
    g.SetCells(1, 0, QString::fromUtf8(texts[0]));
    // Two values for each of three options give eight pages. Each save overwrites page.html, so
    // the script must run before the next round.
    for (const bool unicode : {true, false}) {
        for (const bool convert : {false, true}) {
            for (const bool nonBreaking : {false, true}) {
                SCOPED_TRACE(std::string(unicode ? "Unicode" : "ASCII") + (convert ? ", converted" : "") +
                             (nonBreaking ? ", non-breaking" : ""));
                g.HTMLSettings().ConvertSpecialChars = convert;
                g.HTMLSettings().NonBreakingText = nonBreaking;
                g.SaveToHTML(Q(dir.Path() / "page.html"), false, unicode);
                const std::string out =
                    filetest::Python(dir.Path(), kScriptFinder, {(dir.Path() / "page.html").string()});
                // An empty JSON list plus the newline that print adds. An error text from the
                // script would differ from it too, so a script that fails cannot pass as a page
                // with nothing found. The page itself is printed on failure.
                EXPECT_EQ(out, "[]\n") << ReadBytes(dir.Path() / "page.html");
            }
        }
    }
    g.HTMLSettings().NonBreakingText = false;
    // The fonts still reach the page, each as one family a browser reads back whole.
    const QString page = g.SaveToHTMLString(QString());
    // A name of letters and blanks needs no quotes or escapes in a font-family value.
    EXPECT_TRUE(page.contains(QStringLiteral("font-family: Segoe UI")));
    // The name is put in quotes and its special characters become CSS hex escapes: "}" is \7d, "<"
    // is \3c, "/" is \2f and ">" is \3e. The blank after each code ends the escape and is
    // swallowed by a CSS reader, so the name reads back without added blanks.
    EXPECT_TRUE(
        page.contains(QStringLiteral("font-family: \"Arial\\7d \\3c \\2f style\\3e \\3c script\\3e ")))
        << page.toStdString();
}

// Mend: header and body pictures are numbered by one counter; each picture is a JPEG file that
// Pillow opens.
TEST(HTMLExport, PicturesAreJPEGFilesNumberedByOneCounter) {
    os::testing::TTempFolder dir("g50");
    ui::TBitmap red(8, 6), blue(5, 5);
    red.Canvas().Brush.SetColor(ui::clRed);
    red.Canvas().FillRect(ui::TRect{0, 0, 8, 6});
    blue.Canvas().Brush.SetColor(ui::clBlue);
    blue.Canvas().FillRect(ui::TRect{0, 0, 5, 5});
    // The list holds two images, so the valid indexes are 0 and 1. It is declared before the grid
    // that is given its address, and so is destroyed after it.
    ui::TImageList images(4, 4);
    QImage green(4, 4, QImage::Format_ARGB32);
    green.fill(qRgb(0, 160, 0));
    images.Add(green);
    images.Add(green);
    ZOzeVuzuroVize g(nullptr);
    g.SetGridImages(&images);
    Fill(g, {{"h0", "h1", "h2"}, {"b0", "b1", "7"}, {"x", "y", "z"}});
    // Six cells get a graphic but just four yield a picture: two bitmaps in the header row, one in
    // the body, and image 1 of the list. The remaining two refer to indexes the list does not
    // have.
    g.CreateCellGraphic(0, 0)->SetBitmap(&red, false, haLeft, vaTop);
    g.CreateCellGraphic(1, 0)->SetBitmap(&blue, false, haLeft, vaTop);
    g.CreateCellGraphic(0, 1)->SetBitmap(&blue, false, haLeft, vaTop);
    g.CreateCellGraphic(1, 1)->SetImageIdx(1, haLeft, vaTop);
    g.CreateCellGraphic(2, 1)->SetDataImage(0, haLeft, vaTop);  // text "7": out of range
    g.CreateCellGraphic(0, 2)->SetImageIdx(9, haLeft, vaTop);   // out of range
    g.SaveToHTML(Q(dir.Path() / "pics.html"));
    const QJsonObject doc = ReadWithHtml5lib(dir.Path(), dir.Path() / "pics.html");
    QStringList sources;
    for (const QJsonValue& row : doc[QStringLiteral("rows")].toArray())
        for (const QJsonValue& cell : row.toArray())
            for (const QJsonValue& src : cell.toObject()[QStringLiteral("img")].toArray())
                sources << src.toString();
    // Asserted rather than expected, because sources[0] is read below. The sources are gathered
    // row by row, so the first one belongs to the header cell in column 0.
    ASSERT_EQ(sources.size(), 4);
    // With separate counters for header and body, the first body picture would reuse the name of
    // the first header picture, and this list would shrink.
    QStringList unique = sources;
    unique.removeDuplicates();
    EXPECT_EQ(unique.size(), 4);
    const QJsonObject formats = doc[QStringLiteral("pictures")].toObject();
    // Pillow works out the format from the file's content, so a file of another format under a
    // .jpg name would be noticed.
    for (const QString& src : sources)
        EXPECT_EQ(formats[src].toString(), QStringLiteral("JPEG")) << src.toStdString();
    EXPECT_TRUE(sources[0].endsWith(QStringLiteral("/images/img0.jpg")));
    // Four pictures numbered from 0 end at img3, so the numbers have no gap for the two graphics
    // that were out of range.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "images" / "img3.jpg"));
    // The image-list picture comes before the text; the data image out of range is an empty cell.
    EXPECT_EQ(Cell(doc, 1, 1)[QStringLiteral("text")].toString(), QStringLiteral("b1"));
    EXPECT_EQ(Cell(doc, 1, 2)[QStringLiteral("text")].toString(), kNbsp);
    // Image index 9 adds no picture, but the cell's own text stays. The search is case-sensitive,
    // so the upper-case closing tag is part of what is checked.
    EXPECT_NE(ReadBytes(dir.Path() / "pics.html").find(">x</TD>"), std::string::npos);
}

// Saves three times: with neither request for a preview, with the AutoPreview setting alone, and
// with the argument alone. Two recorded requests show that either one is enough by itself.
TEST(HTMLExport, AutoPreviewAsksTheDesktopToOpenTheWrittenFile) {
    os::testing::TTempFolder dir("g50");
    ui::TScriptedDialogs dialogs;
    // Puts the scripted dialogs in place before the first save, so the requests can be read back
    // from the object.
    ui::TDialogsScope scope(dialogs);
    ZOzeVuzuroVize g(nullptr);
    g.SaveToHTML(Q(dir.Path() / "quiet.html"));
    EXPECT_TRUE(dialogs.Requests().empty());
    g.HTMLSettings().AutoPreview = true;
    g.SaveToHTML(Q(dir.Path() / "shown.html"));
    g.HTMLSettings().AutoPreview = false;
    g.SaveToHTML(Q(dir.Path() / "asked.html"), true);
    // Stops the test on a wrong count, as the lines below index both entries. Their order follows
    // the order of the saves, and quiet.html must not be among them.
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].kind, ui::TDialogRequest::OpenDocument);
    EXPECT_EQ(dialogs.Requests()[0].fileName, Q(dir.Path() / "shown.html"));
    EXPECT_EQ(dialogs.Requests()[1].fileName, Q(dir.Path() / "asked.html"));
}

}  // namespace
}  // namespace grid
