// gridfile run as a program on the project's samples: round trips through each format, what
// outside readers (Python's csv, json, html.parser, openpyxl, python-docx; xmllint) make of the
// files, refused files and usage errors. Outside readers that are missing skip their test.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using TRows = std::vector<std::vector<std::string>>;

const fs::path kSamples = fs::path(ZELTO_SOURCE_DIR) / "tools/gridfile/tests/samples";

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

struct TResult {
    int Code = -1;
    std::string Out, Err;
};

// Runs a shell command; its exit status, standard output and standard error.
TResult RunCommand(const std::string& command, const fs::path& errFile) {
    TResult r;
    FILE* pipe = ::popen((command + " 2>'" + errFile.string() + "'").c_str(), "r");
    if (pipe == nullptr) return r;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.Out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Err = ReadBytes(errFile);
    return r;
}

// The UTF-16 units of a UTF-8 text: what the grid counts as its length.
std::size_t Utf16Length(const std::string& utf8) {
    std::size_t n = 0;
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

bool Have(const std::string& check) {
    return std::system((check + " >/dev/null 2>&1").c_str()) == 0;
}
bool HavePython(const std::string& module) {
    return Have("/usr/bin/python3 -c 'import " + module + "'");
}

// The cells of a dump: one row a line, tab-separated, escapes undone; the counts line left out.
TRows Cells(const std::string& dump) {
    TRows rows;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("rows=", 0) == 0) break;
        std::vector<std::string> row(1);
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\t') {
                row.emplace_back();
            } else if (line[i] == '\\' && i + 1 < line.size()) {
                const char e = line[++i];
                row.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
            } else {
                row.back() += line[i];
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Rows as outside readers give them: no empty cells at a row's end, no empty rows at the end,
// and (where the reader knows only LF) CR LF as LF.
TRows Trimmed(TRows rows, bool lfBreaks = false) {
    for (auto& row : rows) {
        while (!row.empty() && row.back().empty()) row.pop_back();
        if (lfBreaks)
            for (std::string& cell : row)
                for (std::size_t p; (p = cell.find("\r\n")) != std::string::npos;) cell.erase(p, 1);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// Python's side of a comparison prints rows in the dump's form.
const char kPythonDump[] =
    "import sys\n"
    "def esc(t):\n"
    "    return t.replace('\\\\', '\\\\\\\\').replace('\\t', '\\\\t').replace('\\n', '\\\\n').replace('\\r', "
    "'\\\\r')\n"
    "def dump(rows):\n"
    "    sys.stdout.write(''.join('\\t'.join(esc(c) for c in r) + '\\n' for r in rows))\n";

class GridFile : public ::testing::Test {
protected:
    // gridfile with the arguments (each quoted for the shell).
    TResult Tool(const std::vector<std::string>& args) {
        std::string command = "'" GRIDFILE "'";
        for (const std::string& a : args) command += " '" + a + "'";
        return RunCommand(command, dir_ / "stderr.txt");
    }
    // The dump of a successful run.
    std::string Dump(std::vector<std::string> args) {
        args.push_back("dump");
        const TResult r = Tool(args);
        EXPECT_EQ(r.Code, 0) << r.Err;
        return r.Out;
    }
    void Save(const std::vector<std::string>& args) {
        const TResult r = Tool(args);
        ASSERT_EQ(r.Code, 0) << r.Err;
    }
    // A Python script (with dump() defined) run with the arguments; what it prints.
    std::string Python(const std::string& script, const std::vector<std::string>& args = {}) {
        const fs::path file = dir_ / "script.py";
        WriteBytes(file, kPythonDump + script);
        std::string command = "/usr/bin/python3 '" + file.string() + "'";
        for (const std::string& a : args) command += " '" + a + "'";
        const TResult r = RunCommand(command, dir_ / "python-stderr.txt");
        EXPECT_EQ(r.Code, 0) << r.Err;
        return r.Out;
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    os::testing::TTempFolder folder_{"zelto-gridfile"};
    const fs::path dir_ = folder_.Path();
    const std::string sampleCsv_ = (kSamples / "sample.csv").string();
    const std::string sampleFixed_ = (kSamples / "sample.fixed").string();
    const std::string positions_ = "1,11,23,31,36";
};

TEST_F(GridFile, DumpShowsTheCellsWithEscapesAndTheCounts) {
    const std::string dump = Dump({"load", "csv", sampleCsv_});
    EXPECT_EQ(dump,
              "Name\tNote\tPlace\tAmount\t\n"
              "say \"hi\"\ta,b;c\tZürich\t12.5\t\n"
              "two\\r\\nlines\t\tΩmega ßtraße\t\tback\\\\slash\n"
              "tab\\there\tcrème brûlée\t\t-3\tжук\n"
              "\t\t\t\tlast\n"
              "rows=5 cols=5 fixed=1,1\n");
}

// load F a, save F b, load F b gives the dump of load F a; a is made by the tool from the sample,
// and where the format keeps every text as it is, its dump is the sample's.
TEST_F(GridFile, RoundTripThroughEachFormat) {
    struct TCase {
        const char* Format;
        std::vector<std::string> LoadOptions, SaveOptions;
        bool FromFixedSample;  // records of one line: the fixed-width sample
        bool SameAsSample;
        bool LFBreaks;  // the format keeps line breaks as LF
    };
    const std::vector<TCase> cases = {
        {"csv", {}, {}, false, false, false},  // windows-1252: Greek and Cyrillic become "?"
        {"csv", {"--encoding", "utf-8"}, {"--encoding", "utf-8"}, false, true, false},
        {"csv", {"--delimiter", ";"}, {"--delimiter", ";", "--encoding", "utf-16"}, false, true, false},
        {"csv", {"--delimiter", "\\t"}, {"--delimiter", "\\t", "--encoding", "utf-8"}, false, true, false},
        {"text", {"--multiline"}, {"--multiline", "--encoding", "utf-16"}, false, true, false},
        {"xml", {}, {"--encoding", "utf-8"}, false, true, false},
        {"xml", {}, {}, false, true, false},  // ISO-8859-1: Greek and Cyrillic as references
        {"xlsx", {}, {}, false, true, true},
        {"xlsx", {"--sheet", "Cells"}, {"--sheet", "Cells"}, false, true, true},
        {"stream", {}, {}, false, true, false},
        {"fixed", {"--positions", positions_}, {"--positions", positions_}, true, true, false},
        {"csv", {}, {}, true, true, false},  // windows-1252
        {"text", {}, {}, true, true, false},
    };
    for (const TCase& c : cases) {
        std::string what = std::string(c.Format) + (c.FromFixedSample ? " from the fixed sample" : "");
        for (const std::string& o : c.SaveOptions) what += " " + o;
        SCOPED_TRACE(what);
        const std::string sample = c.FromFixedSample ? sampleFixed_ : sampleCsv_;
        std::vector<std::string> sampleLoad = {"load", c.FromFixedSample ? "fixed" : "csv", sample};
        if (c.FromFixedSample) sampleLoad.insert(sampleLoad.end(), {"--positions", positions_});
        const std::string a = File(std::string("a.") + c.Format), b = File(std::string("b.") + c.Format);
        std::vector<std::string> make = sampleLoad;
        make.insert(make.end(), {"save", c.Format, a});
        make.insert(make.end(), c.SaveOptions.begin(), c.SaveOptions.end());
        Save(make);

        std::vector<std::string> loadA = {"load", c.Format, a}, loadB = {"load", c.Format, b};
        loadA.insert(loadA.end(), c.LoadOptions.begin(), c.LoadOptions.end());
        loadB.insert(loadB.end(), c.LoadOptions.begin(), c.LoadOptions.end());
        std::vector<std::string> resave = loadA;
        resave.insert(resave.end(), {"save", c.Format, b});
        resave.insert(resave.end(), c.SaveOptions.begin(), c.SaveOptions.end());
        Save(resave);

        const std::string first = Dump(loadA);
        EXPECT_EQ(Dump(loadB), first);
        if (c.SameAsSample) {
            EXPECT_EQ(Trimmed(Cells(first)), Trimmed(Cells(Dump(sampleLoad)), c.LFBreaks));
        }
    }
}

TEST_F(GridFile, JsonHtmlDocxAndAsciiAsOutsideReadersReadThem) {
    const TRows cells = Cells(Dump({"load", "csv", sampleCsv_}));
    if (HavePython("json")) {
        Save({"load", "csv", sampleCsv_, "save", "json", File("s.json")});
        EXPECT_EQ(Cells(Python("import json\n"
                               "dump(json.load(open(sys.argv[1], encoding='utf-8'))['grid'])\n",
                               {File("s.json")})),
                  cells);
    }
    if (HavePython("html.parser")) {
        // A cell's line breaks are <br> tags (the lines of the file are layout); empty cells &nbsp;.
        Save({"load", "csv", sampleCsv_, "save", "html", File("s.html"), "--encoding", "utf-8"});
        const std::string read = Python(
            "from html.parser import HTMLParser\n"
            "class Table(HTMLParser):\n"
            "    rows, cell = [], None\n"
            "    def handle_starttag(self, tag, attrs):\n"
            "        if tag == 'tr': self.rows.append([])\n"
            "        elif tag == 'td': self.cell = ''\n"
            "        elif tag == 'br' and self.cell is not None: self.cell += '\\n'\n"
            "    def handle_endtag(self, tag):\n"
            "        if tag == 'td':\n"
            "            self.rows[-1].append('' if self.cell == '\\xa0' else self.cell)\n"
            "            self.cell = None\n"
            "    def handle_data(self, data):\n"
            "        if self.cell is not None: self.cell += data.replace('\\n', '')\n"
            "t = Table(convert_charrefs=True)\n"
            "t.feed(open(sys.argv[1], encoding='utf-8-sig').read())\n"
            "dump(t.rows)\n",
            {File("s.html")});
        EXPECT_EQ(Trimmed(Cells(read)), Trimmed(cells, true));
    }
    if (HavePython("docx")) {
        Save({"load", "csv", sampleCsv_, "save", "docx", File("s.docx")});
        const std::string read = Python(
            "import docx\n"
            "dump([[c.text for c in r.cells] for r in docx.Document(sys.argv[1]).tables[0].rows])\n",
            {File("s.docx")});
        EXPECT_EQ(Trimmed(Cells(read)), Trimmed(cells, true));
    }
    // The ASCII table read back as fixed-width records: each column as wide as its longest text
    // and one blank (without --multiline a cell gives its first line).
    Save({"load", "csv", sampleCsv_, "save", "ascii", File("s.txt"), "--encoding", "utf-8"});
    std::vector<std::size_t> widths(cells[0].size(), 0);
    TRows firstLines = cells;
    for (auto& row : firstLines)
        for (std::size_t c = 0; c < row.size(); ++c) {
            row[c] = row[c].substr(0, row[c].find('\r'));
            widths[c] = std::max(widths[c], Utf16Length(row[c]));
        }
    std::string positions = "1";
    std::size_t at = 1;
    for (const std::size_t w : widths) positions += "," + std::to_string(at += w + 1);
    EXPECT_EQ(Trimmed(Cells(Dump({"load", "fixed", File("s.txt"), "--positions", positions}))),
              Trimmed(firstLines));
    // With --multiline a cell's further lines follow its row, in its column.
    Save({"load", "csv", sampleCsv_, "save", "ascii", File("m.txt"), "--encoding", "utf-8", "--multiline"});
    TRows continued = firstLines;
    continued.insert(continued.begin() + 3, {"lines"});
    EXPECT_EQ(Trimmed(Cells(Dump({"load", "fixed", File("m.txt"), "--positions", positions}))),
              Trimmed(continued));
}

// CSV that Python's csv module writes, in every quoting mode it has, loads with the cells Python
// reads back (the grid's line breaks being CR LF).
TEST_F(GridFile, CsvFromPythonInEveryQuotingMode) {
    if (!HavePython("csv")) GTEST_SKIP() << "no Python csv module";
    const std::string modes = Python(
        "import csv\n"
        "print(' '.join(n for n in ('QUOTE_MINIMAL', 'QUOTE_ALL', 'QUOTE_NONNUMERIC', 'QUOTE_NONE',\n"
        "                           'QUOTE_STRINGS', 'QUOTE_NOTNULL') if hasattr(csv, n)))\n");
    std::istringstream in(modes);
    std::string mode;
    int count = 0;
    while (in >> mode) {
        SCOPED_TRACE(mode);
        ++count;
        const std::string file = File(mode + ".csv");
        // QUOTE_NONE escapes rather than quotes, which CSV readers do not undo: plain values only.
        const std::string read = Python(
            "import csv\n"
            "mode, name, encoding = getattr(csv, sys.argv[1]), sys.argv[2], sys.argv[3]\n"
            "rich = [['say \"hi\"', 'a,b', '', 'two\\nlines\\nthree'], ['x', '', 'Zürich', '']]\n"
            "plain = [['Name', 'Zürich', 'ßtraße', 'x y'], ['1', '', '2.5', 'end']]\n"
            "rows = [['a', 'b']] + (plain if mode == csv.QUOTE_NONE else rich + plain)\n"
            "with open(name, 'w', newline='', encoding=encoding) as f:\n"
            "    w = csv.writer(f, quoting=mode, escapechar='\\\\' if mode == csv.QUOTE_NONE else None)\n"
            "    for r in rows: w.writerow(r)\n"
            "with open(name, newline='', encoding=encoding) as f:\n"
            "    dump(list(csv.reader(f)))\n",
            {mode, file, count % 2 ? "utf-8-sig" : "cp1252"});
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(Trimmed(Cells(Dump({"load", "csv", file})), true), Trimmed(Cells(read)));
    }
    EXPECT_GE(count, 4);
    // Semicolons and UTF-8 without its mark, named on the command line.
    Python(
        "import csv\n"
        "with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:\n"
        "    csv.writer(f, delimiter=';').writerows([['Ωmega', 'a;b', '1,5'], ['жук', '', 'q\"']])\n",
        {File("semi.csv")});
    EXPECT_EQ(
        Trimmed(Cells(Dump({"load", "csv", File("semi.csv"), "--delimiter", ";", "--encoding", "utf-8"}))),
        (TRows{{"Ωmega", "a;b", "1,5"}, {"жук", "", "q\""}}));
}

// A workbook written by openpyxl (texts, numbers, dates, Booleans, empty cells, two sheets) loads
// by sheet name and by number with the cells openpyxl reads, written as the grid writes values:
// numbers in their shortest form, dates as the invariant short date (and long time), True/False.
TEST_F(GridFile, WorkbookFromOpenpyxlBySheetNameAndNumber) {
    if (!HavePython("openpyxl")) GTEST_SKIP() << "no openpyxl";
    const std::string expected = Python(
        "import openpyxl, datetime\n"
        "wb = openpyxl.Workbook()\n"
        "first = wb.active\n"
        "first.title = 'Prices'\n"
        "first.append(['Item', 'Qty', 'Price', 'Sold', 'Paid', None, 'Note'])\n"
        "first.append(['crème', 42, 1.5, datetime.date(2024, 2, 29), True, None, 'say \"hi\"'])\n"
        "first.append([None, -3, -0.1, datetime.datetime(2023, 12, 31, 13, 45, 10), False, 'x', None])\n"
        "second = wb.create_sheet('Ωmega')\n"
        "second.append(['a,b', None, 'line\\nbreak'])\n"
        "second.append([None, 1e20, 'ßtraße'])\n"
        "wb.save(sys.argv[1])\n"
        "def text(v):\n"
        "    if v is None: return ''\n"
        "    if isinstance(v, bool): return 'True' if v else 'False'\n"
        "    if isinstance(v, datetime.datetime):\n"
        "        return v.strftime('%d/%m/%Y' + (' %H:%M:%S' if v.time() != datetime.time() else ''))\n"
        "    if isinstance(v, float) and v.is_integer() and abs(v) < 1e15: return str(int(v))\n"
        "    return repr(v) if isinstance(v, float) else str(v)\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "for ws in book.worksheets:\n"
        "    dump([[text(c.value) for c in r] for r in ws.iter_rows()])\n"
        "    print('--')\n",
        {File("book.xlsx")});
    const std::size_t split = expected.find("--\n");
    ASSERT_NE(split, std::string::npos);
    const TRows prices = Cells(expected.substr(0, split));
    const TRows omega = Cells(expected.substr(split + 3, expected.size() - split - 6));
    EXPECT_EQ(prices.size(), 3u);
    EXPECT_EQ(Cells(Dump({"load", "xlsx", File("book.xlsx")})), prices);
    EXPECT_EQ(Cells(Dump({"load", "xlsx", File("book.xlsx"), "--sheet", "Prices"})), prices);
    EXPECT_EQ(Cells(Dump({"load", "xlsx", File("book.xlsx"), "--sheet", "1"})), prices);
    EXPECT_EQ(Cells(Dump({"load", "xlsx", File("book.xlsx"), "--sheet", "Ωmega"})), omega);
    EXPECT_EQ(Cells(Dump({"load", "xlsx", File("book.xlsx"), "--sheet", "2"})), omega);
    const TResult missing = Tool({"load", "xlsx", File("book.xlsx"), "--sheet", "3"});
    EXPECT_EQ(missing.Code, 1);
    EXPECT_NE(missing.Err.find("Excel worksheet 3 not found"), std::string::npos) << missing.Err;
}

TEST_F(GridFile, XmlPassesXmllint) {
    if (!Have("xmllint --version")) GTEST_SKIP() << "no xmllint";
    for (const char* encoding : {"utf-8", "iso-8859-1", "us-ascii", "utf-16"}) {
        SCOPED_TRACE(encoding);
        Save({"load", "csv", sampleCsv_, "save", "xml", File("s.xml"), "--encoding", encoding});
        const TResult r = RunCommand("xmllint --noout '" + File("s.xml") + "'", dir_ / "xmllint.txt");
        EXPECT_EQ(r.Code, 0) << r.Err;
    }
}

// A file the grid refuses exits 1 with the grid's message, and the save after it never touches
// its target; so does a save the grid refuses.
TEST_F(GridFile, RefusedFilesExitOneAndLeaveTheTargetAlone) {
    Save({"load", "csv", sampleCsv_, "save", "xml", File("good.xml")});
    Save({"load", "csv", sampleCsv_, "save", "xlsx", File("good.xlsx")});
    Save({"load", "csv", sampleCsv_, "save", "stream", File("good.stream")});
    const std::string xml = ReadBytes(File("good.xml")), xlsx = ReadBytes(File("good.xlsx")),
                      stream = ReadBytes(File("good.stream"));
    std::string absurd = stream;  // the column count of the stream's header made huge
    const std::size_t count = absurd.find("ColCount");
    ASSERT_NE(count, std::string::npos);
    absurd.replace(count + 8, 2, std::string("\x04\xff\xff\xff\x7f", 5));
    struct TCase {
        const char* Name;
        const char* Format;
        std::string Bytes;
        std::vector<std::string> Options;
        const char* Message;
    };
    const std::vector<TCase> cases = {
        {"csv, empty, read in an encoding", "csv", "", {"--encoding", "utf-8"}, "File is empty"},
        {"text, negative count", "text", "-1,5\r\n", {}, "File contains no data or corrupt file"},
        {"text, absurd count", "text", "5,99999999999\r\n", {}, "File contains no data or corrupt file"},
        {"text, absurd width", "text", "2,2\r\ncw 0,999999\r\n", {}, "File contains no data or corrupt file"},
        {"fixed, one position", "fixed", "abc\r\n", {"--positions", "1"}, "at least two are needed"},
        {"fixed, a position repeated", "fixed", "abc\r\n", {"--positions", "1,3,3"}, "is repeated"},
        {"xml, truncated", "xml", xml.substr(0, xml.size() / 2), {}, "XMLDOM Parsing error"},
        {"xml, no element", "xml", "<?xml version=\"1.0\"?>", {}, "XMLDOM Parsing error"},
        {"xlsx, truncated", "xlsx", xlsx.substr(0, xlsx.size() / 2), {}, "is not a workbook"},
        {"xlsx, wrong header", "xlsx", "PK no zip at all", {}, "is not a workbook"},
        {"stream, truncated", "stream", stream.substr(0, stream.size() / 3), {}, "Invalid stream format"},
        {"stream, wrong header", "stream", "TPFX" + stream.substr(4), {}, "Invalid stream format"},
        {"stream, absurd count", "stream", absurd, {}, "the cell counts exceed the data"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(File("damaged"), c.Bytes);
        WriteBytes(File("target.csv"), "keep\r\n");
        std::vector<std::string> args = {"load", c.Format, File("damaged")};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.insert(args.end(), {"save", "csv", File("target.csv"), "dump"});
        const TResult r = Tool(args);
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(ReadBytes(File("target.csv")), "keep\r\n");
    }
    // The document saver refuses a table of more than 63 columns; the target stays as it was.
    std::string wide;
    for (int c = 0; c < 64; ++c) wide += (c ? "," : "") + std::to_string(c);
    WriteBytes(File("wide.csv"), wide + "\r\n");
    WriteBytes(File("target.docx"), "keep");
    const TResult r = Tool({"load", "csv", File("wide.csv"), "save", "docx", File("target.docx")});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("63 columns"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadBytes(File("target.docx")), "keep");
    // A file that is not there.
    const TResult none = Tool({"load", "csv", File("none.csv")});
    EXPECT_EQ(none.Code, 1);
    EXPECT_NE(none.Err.find("none.csv"), std::string::npos) << none.Err;
}

TEST_F(GridFile, UsageErrorsExitTwoAndWriteNothing) {
    const std::string target = File("target.csv");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"dump"},
        {"save", "csv", target},
        {"load", "csv"},
        {"load", "pdf", sampleCsv_},
        {"load", "html", sampleCsv_},
        {"load", "docx", sampleCsv_},
        {"load", "csv", sampleCsv_, "--delimiter"},
        {"load", "csv", sampleCsv_, "--delimiter", ";;"},
        {"load", "csv", sampleCsv_, "--colour", "red"},
        {"load", "csv", sampleCsv_, "--encoding", "no-such-page"},
        {"load", "csv", sampleCsv_, "--positions", "1,5"},
        {"load", "csv", sampleCsv_, "--from-row", "-1"},
        {"load", "csv", sampleCsv_, "--from-col", "two"},
        {"load", "text", sampleCsv_, "--encoding", "utf-8"},
        {"load", "fixed", sampleFixed_, "--positions", "1,x"},
        {"load", "csv", sampleCsv_, "save", "text", target, "--encoding", "utf-8"},
        {"load", "csv", sampleCsv_, "save", "json", target, "--encoding", "utf-8"},
        {"load", "csv", sampleCsv_, "save", "xml", target, "--delimiter", ","},
        {"load", "csv", sampleCsv_, "save", "csv", target, "--sheet", "1"},
        {"load", "csv", sampleCsv_, "--multiline"},
        {"load", "csv", sampleCsv_, "save", "fixed", target, "--positions", "3,5"},
        {"load", "csv", sampleCsv_, "save", "fixed", target, "--positions", "1,5,5"},
        {"load", "csv", sampleCsv_, "save", "csv", target, "dump", "again"},
        {"load", "csv", sampleCsv_, "dump", "save", "csv", target},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const TResult r = Tool(args);
        EXPECT_EQ(r.Code, 2);
        EXPECT_NE(r.Err.find("usage: gridfile load"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_FALSE(fs::exists(target));
    }
}

// --from-row and --from-col make the rows and columns before them fixed and start reading and
// writing after them; --with-fixed writes the fixed cells too.
TEST_F(GridFile, FixedRowsAndColumns) {
    const std::string dump = Dump({"load", "csv", sampleCsv_, "--from-row", "2", "--from-col", "1"});
    const TRows cells = Cells(dump);
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells[0], (std::vector<std::string>{"", "", "", "", "", ""}));
    EXPECT_EQ(cells[2], (std::vector<std::string>{"", "Name", "Note", "Place", "Amount", ""}));
    EXPECT_NE(dump.find("rows=7 cols=6 fixed=2,1\n"), std::string::npos) << dump;

    const std::vector<std::string> load = {"load", "csv", sampleCsv_, "--from-row", "2", "--from-col", "1"};
    std::vector<std::string> save = load;
    save.insert(save.end(), {"save", "csv", File("body.csv"), "--from-row", "2", "--from-col", "1",
                             "--encoding", "utf-8"});
    Save(save);
    EXPECT_EQ(Trimmed(Cells(Dump({"load", "csv", File("body.csv")}))),
              Trimmed(Cells(Dump({"load", "csv", sampleCsv_}))));
    save = load;
    save.insert(save.end(),
                {"save", "csv", File("all.csv"), "--from-row", "2", "--with-fixed", "--encoding", "utf-8"});
    Save(save);
    EXPECT_EQ(Cells(Dump({"load", "csv", File("all.csv")})), cells);
    // Only a row given: reading starts in column 0.
    EXPECT_EQ(Cells(Dump({"load", "csv", sampleCsv_, "--from-row", "1"}))[1][0], "Name");
}

}  // namespace
