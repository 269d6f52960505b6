// The word-processor document stand-in: where text and tables land, what the package holds after
// saving, and how damaged packages are refused.
#include "platform/office/word_document.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/os/testing/temp_folder.h"

using office::EOleException;
using namespace office::word;
namespace fs = std::filesystem;

namespace {

using Outline = std::vector<std::string>;

// A package with the given parts, stored as given.
void WritePackage(const fs::path& file, const std::map<std::string, std::string>& parts) {
    int err = 0;
    // ZIP_TRUNCATE discards an archive already there, which lets a test write the same file name
    // again and again.
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    // libzip does not copy the buffers and reads them when the archive is closed, so the strings
    // in parts must live until zip_close. The 0 leaves their ownership with the map.
    for (const auto& [name, bytes] : parts)
        zip_file_add(z, name.c_str(), zip_source_buffer(z, bytes.data(), bytes.size(), 0), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// The main part is word/main.xml, not the customary word/document.xml, so a reader has to follow
// this relationship to find it. The target begins with a slash, which the entry's name in the
// archive does not have.
const char* kRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="/word/main.xml"/></Relationships>)";

// The text goes in unescaped and must already be well-formed XML; the w prefix is declared here
// for all of it.
std::string Body(const std::string& inner) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
           inner + "</w:body></w:document>";
}

// xml:space="preserve" keeps spaces at the ends of the text, as in "Before ", which the expected
// outlines rely on.
std::string RunXml(const std::string& text) {
    return R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">)" + text + "</w:t></w:r>";
}

// Returns unpacked bytes by part name, or an empty map when the archive cannot be opened.
std::map<std::string, std::string> ReadPackage(const fs::path& file) {
    std::map<std::string, std::string> parts;
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (z == nullptr) return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // st.size is the unpacked size, so a single read fills the string.
        std::string bytes(static_cast<size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (!bytes.empty()) zip_fread(f, bytes.data(), bytes.size());
        zip_fclose(f);
        parts[st.name] = bytes;
    }
    // Closes the archive without writing anything back.
    zip_discard(z);
    return parts;
}

class WordDocumentTest : public ::testing::Test {
protected:
    // word/styles.xml is there as a part that editing the text has no reason to touch; the saving
    // test checks that it comes through unchanged.
    fs::path Package(const std::string& name, const std::string& bodyXml) {
        const fs::path p = dir_ / name;
        WritePackage(
            p, {{"_rels/.rels", kRels}, {"word/main.xml", Body(bodyXml)}, {"word/styles.xml", "<styles/>"}});
        return p;
    }
    os::testing::TTempFolder folder_{"zelto-docx"};
    const fs::path dir_ = folder_.Path();
};

// Each case types a caption at the start, asks where for a place, puts a 2x3 table there and
// compares the outline, both in memory and after saving and reopening.
TEST_F(WordDocumentTest, WhereTypedTextAndTablesLand) {
    struct TCase {
        const char* name;
        std::string body;
        // Called after the caption is typed, so its positions include the caption's characters.
        std::function<Range(Document&)> where;
        Outline expected;
    };
    // The format wants sectPr as the last element of the body, so a paragraph added at the end
    // belongs in front of it.
    const std::string twoParagraphs =
        "<w:p>" + RunXml("First") + "</w:p><w:p>" + RunXml("Before ") +
        R"(<w:bookmarkStart w:id="0" w:name="Here"/><w:bookmarkEnd w:id="0"/>)" + RunXml("after") +
        "</w:p><w:sectPr/>";
    // Looking up "HERE" finds the bookmark "Here", so case does not matter. In the last case the
    // body has no paragraph in front of its table: the caption gets a new one, and TypeParagraph
    // leaves an empty one between it and the table.
    const std::vector<TCase> cases = {
        {"the document's start",
         twoParagraphs,
         [](Document& d) { return d.GetRange(0, 0); },
         {"<table 2x3>", "Caption", "First", "Before after"}},
        {"a bookmark inside a paragraph splits it",
         twoParagraphs,
         [](Document& d) { return d.Goto(wdGoToBookmark, "HERE"); },
         {"Caption", "First", "Before ", "<table 2x3>", "after"}},
        {"a bookmark inside a run splits the run",
         "<w:p>" + RunXml("abc") + "</w:p>",
         [](Document& d) { return d.GetRange(10, 10); },  // "Caption" + mark + "ab"
         {"Caption", "ab", "<table 2x3>", "c"}},
        {"a bookmark at a paragraph's start goes before it",
         R"(<w:p><w:bookmarkStart w:id="1" w:name="top"/>)" + RunXml("Text") + "</w:p>",
         [](Document& d) { return d.Goto(wdGoToBookmark, "top"); },
         {"Caption", "<table 2x3>", "Text"}},
        {"the end: a new last paragraph, the last line",
         twoParagraphs,
         [](Document& d) {
             // The new paragraph stays behind the table, as the empty string that ends the
             // expected outline.
             d.AddParagraph();
             const int end = d.SelectionGoto(wdGoToLine, wdGoToLast).End();
             return d.GetRange(end, end);
         },
         {"Caption", "First", "Before after", "<table 2x3>", ""}},
        {"a document that starts with a table",
         "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>",
         [](Document& d) { return d.GetRange(0, 0); },
         {"<table 2x3>", "Caption", "", "<table 1x1>", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Package("case.docx", c.body);
        auto doc = Document::Open(file.string());
        doc->TypeText("Caption");
        doc->TypeParagraph();
        // Seven letters and the paragraph mark make 8.
        EXPECT_EQ(doc->SelectionStart(), 8);
        doc->AddTable(c.where(*doc), 2, 3);
        EXPECT_EQ(doc->BodyOutline(), c.expected);
        doc->SaveAs(file.string());
        // Saved over the very file it was opened from, then read anew, so the split paragraphs and
        // runs must also be right in the XML.
        EXPECT_EQ(Document::Open(file.string())->BodyOutline(), c.expected) << "read back";
    }
}

TEST_F(WordDocumentTest, MissingBookmarksAndBadPlaces) {
    // A bookmarkStart with no matching end is enough for the bookmark to be found.
    auto doc =
        Document::Open(Package("b.docx", R"(<w:p><w:bookmarkStart w:id="0" w:name="Here"/></w:p>)").string());
    EXPECT_TRUE(doc->BookmarkExists("here"));
    EXPECT_FALSE(doc->BookmarkExists("There"));
    EXPECT_FALSE(doc->BookmarkExists(""));
    EXPECT_THROW(doc->Goto(wdGoToBookmark, "There"), EOleException);
    // The document is one empty paragraph, so position 5 lies beyond it.
    EXPECT_THROW(doc->GetRange(0, 5), EOleException) << "past the end";
    // One column over the limit, and then no rows at all: both are refused.
    EXPECT_THROW(doc->AddTable(doc->GetRange(0, 0), 1, kMaxTableColumns + 1), EOleException);
    EXPECT_THROW(doc->AddTable(doc->GetRange(0, 0), 0, 1), EOleException);
    doc->AddTable(doc->GetRange(0, 0), 1, 1);
    // With the table now at the start, position 1 falls inside it, and tables are not nested.
    EXPECT_THROW(doc->AddTable(doc->GetRange(1, 1), 1, 1), EOleException) << "inside the table";
}

TEST_F(WordDocumentTest, CellTextAndAlignment) {
    Document doc;
    Table t = doc.AddTable(doc.GetRange(0, 0), 1, 3);
    // A carriage return with a line feed is one break, and either alone is one too, so this text
    // makes four paragraphs.
    t.Cell(1, 1).InsertAfter(std::string("one\r\ntwo\nthree\rfour"));
    // XML 1.0 forbids the characters 0x01, 0x0B and U+FFFE (the bytes EF BF BE) but allows the
    // tab, which stays. The literal is cut before "b" and "d" because both are hex digits and
    // would be read as part of the escape before them.
    t.Cell(1, 2).InsertAfter(std::string("a\x01"
                                         "b\x0B\tc\xEF\xBF\xBE") +
                             "d");
    t.Cell(1, 3).InsertAfter("  spaced  ");
    // Set after the text went in, so it has to reach all four paragraphs already in the cell.
    t.Cell(1, 1).SetParagraphAlignment(wdAlignParagraphRight);
    EXPECT_EQ(t.Cell(1, 1).Paragraphs(), (Outline{"one", "two", "three", "four"}));
    EXPECT_EQ(t.Cell(1, 2).Paragraphs(), (Outline{"ab\tcd"})) << "forbidden characters dropped";
    EXPECT_EQ(t.Cell(1, 3).Paragraphs(), (Outline{"  spaced  "}));
    // Rows and columns count from 1, so this table of one row and three columns has neither a row
    // 2 nor a column 4.
    EXPECT_THROW(t.Cell(2, 1), EOleException);
    EXPECT_THROW(t.Cell(1, 4), EOleException);
    EXPECT_THROW(t.Cell(1, 1).SetParagraphAlignment(4), EOleException);

    const fs::path file = dir_ / "cells.docx";
    doc.SaveAs(file.string());
    // A document that was not opened from a file gets its main part under the customary name.
    const std::string main = ReadPackage(file)["word/document.xml"];
    EXPECT_EQ(main.find('\x01'), std::string::npos);
    // Counts the matches in the raw XML, searching on from one character past the last. Four are
    // expected, all from the first cell, as the others were not aligned.
    size_t right = 0;
    for (size_t at = main.find(R"(<w:jc w:val="right"/>)"); at != std::string::npos;
         at = main.find(R"(<w:jc w:val="right"/>)", at + 1))
        ++right;
    EXPECT_EQ(right, 4u) << "every paragraph of the cell";
    EXPECT_NE(main.find(R"(<w:t xml:space="preserve">  spaced  </w:t>)"), std::string::npos);
}

TEST_F(WordDocumentTest, SavingKeepsEveryOtherPartAndTheOldFileOnFailure) {
    const fs::path file = Package("keep.docx", "<w:p/>");
    const auto before = ReadPackage(file);
    auto doc = Document::Open(file.string());
    doc->TypeText("x");
    doc->SaveAs(file.string());
    auto after = ReadPackage(file);
    // The main part must differ, or the typed text was not saved. It is then taken out of both
    // maps so that the rest can be compared byte for byte.
    EXPECT_NE(after["word/main.xml"], before.at("word/main.xml"));
    after.erase("word/main.xml");
    auto rest = before;
    rest.erase("word/main.xml");
    EXPECT_EQ(after, rest);

    EXPECT_THROW(doc->SaveAs((dir_ / "no such folder" / "x.docx").string()), EOleException);
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    // Puts a good file in place first, so the refused save below has something it could damage.
    Document fresh;
    fresh.SaveAs((locked / "x.docx").string());
    const auto kept = ReadPackage(locked / "x.docx");
    // Without write permission on the folder no file can be created in it or renamed into it.
    // x.docx itself stays writable, so a save that wrote straight into it would succeed and fail
    // the test.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(locked.c_str(), W_OK) != 0) {  // root writes anyway
        EXPECT_THROW(doc->SaveAs((locked / "x.docx").string()), EOleException);
        EXPECT_EQ(ReadPackage(locked / "x.docx"), kept);
    }
    // Given back so that the temporary folder can be emptied when the test ends.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1)
        << "no temporary left";
}

// The cases follow the steps of opening: the file, the archive, the relationships, the part they
// name, its XML and the body in it. A failure at any of them must surface as EOleException.
TEST_F(WordDocumentTest, DamagedPackagesAreRefused) {
    struct TCase {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<TCase> cases = {
        {"missing", [](const fs::path&) {}},
        {"not a package", [](const fs::path& p) { std::ofstream(p) << "plain text"; }},
        {"no relationships",
         [](const fs::path& p) {
             WritePackage(p, {{"word/main.xml", Body("<w:p/>")}});
         }},
        {"no main part named",
         [](const fs::path& p) {
             WritePackage(p, {{"_rels/.rels", "<Relationships/>"}, {"word/main.xml", Body("<w:p/>")}});
         }},
        {"main part missing",
         [](const fs::path& p) {
             WritePackage(p, {{"_rels/.rels", kRels}});
         }},
        {"main part not XML",
         [](const fs::path& p) {
             WritePackage(p, {{"_rels/.rels", kRels}, {"word/main.xml", "<w:document><w:body>"}});
         }},
        {"no body",
         [](const fs::path& p) {
             WritePackage(p, {{"_rels/.rels", kRels}, {"word/main.xml", "<w:document/>"}});
         }},
    };
    for (const TCase& c : cases) {
        // A name of its own for each case: the first one writes nothing and needs a path where no
        // file exists.
        const fs::path p = dir_ / (std::string(c.name) + ".docx");
        c.make(p);
        EXPECT_THROW(Document::Open(p.string()), EOleException) << c.name;
    }
}

TEST(RunningWordProcessor, CreatedUntilQuit) {
    // The running application is shared by the whole process, so this fails if an earlier test
    // left one without calling Quit.
    ASSERT_EQ(GetActiveApplication(), nullptr);
    auto app = CreateApplication();
    EXPECT_EQ(GetActiveApplication(), app);
    EXPECT_EQ(app->ActiveDocument(), nullptr);
    Document& a = app->GetDocuments().Add();
    Document& b = app->GetDocuments().Add();
    EXPECT_NE(&a, &b);
    // The document added last becomes the active one.
    EXPECT_EQ(app->ActiveDocument(), &b);
    EXPECT_EQ(app->GetDocuments().Count(), 2);
    app->Quit();
    // The test still holds app, so it can be asked after Quit: its documents are gone, and it is
    // no longer the active application.
    EXPECT_EQ(app->GetDocuments().Count(), 0);
    EXPECT_EQ(GetActiveApplication(), nullptr);
}

}  // namespace
