#pragma once
// An in-process stand-in for the word processor's automation server, with the members the grid's
// document export calls: documents opened from or saved to .docx packages (libzip and our XML
// library), the selection, bookmarks, paragraphs, ranges and tables with cell alignment.
//
// Positions count characters as the word processor does: the text of runs (a tab or a break is
// one), one for each paragraph mark, one for each end of a table row. A document opened from a
// file keeps its package: saving replaces only the main document part and copies every other
// part as it was. Text that XML forbids (control characters other than tab and line breaks) is
// dropped; a line break in typed or inserted text starts a new paragraph. Every failure raises
// EOleException.
#include <memory>
#include <string>
#include <vector>

#include "platform/office/workbook.h"

namespace xml {
class TXMLDocument;
class TXMLNode;
}  // namespace xml

namespace office::word {

constexpr int wdGoToBookmark = -1;
constexpr int wdGoToLine = 3;
constexpr int wdGoToLast = -1;
constexpr int wdAlignParagraphLeft = 0;
constexpr int wdAlignParagraphCenter = 1;
constexpr int wdAlignParagraphRight = 2;
constexpr int wdAlignParagraphJustify = 3;
// As the word processor, no table is wider than this.
constexpr int kMaxTableColumns = 63;

class Document;

// A stretch of a document between two character positions.
class Range {
public:
    Range(Document& doc, int start, int end) : doc_(&doc), start_(start), end_(end) {}
    int Start() const { return start_; }
    int End() const { return end_; }
    Document& Parent() const { return *doc_; }

private:
    Document* doc_;
    int start_, end_;
};

// The text of one table cell.
class CellRange {
public:
    CellRange(Document& doc, xml::TXMLNode* cell) : doc_(&doc), cell_(cell) {}
    // Appends the text to the cell's last paragraph.
    void InsertAfter(const std::string& text);
    // Sets the alignment (wdAlignParagraph...) of every paragraph of the cell.
    void SetParagraphAlignment(int alignment);
    // The cell's paragraphs' texts, one entry per paragraph.
    std::vector<std::string> Paragraphs() const;

private:
    Document* doc_;
    xml::TXMLNode* cell_;
};

class Table {
public:
    Table(Document& doc, xml::TXMLNode* table, int rows, int cols)
        : doc_(&doc), table_(table), rows_(rows), cols_(cols) {}
    int RowCount() const { return rows_; }
    int ColumnCount() const { return cols_; }
    // 1-based, as the word processor counts.
    CellRange Cell(int row, int column);

private:
    Document* doc_;
    xml::TXMLNode* table_;
    int rows_, cols_;
};

class Document {
public:
    Document();  // a new document: one empty paragraph on an A4 page
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    static std::unique_ptr<Document> Open(const std::string& fileName);

    bool ShowSpellingErrors = true;
    const std::string& FullName() const { return fullName_; }

    // The number of character positions (the last paragraph mark included).
    int ContentLength() const;
    Range GetRange(int start, int end);
    // Bookmark names compare without case.
    bool BookmarkExists(const std::string& name) const;
    // What is wdGoToBookmark: the range where the bookmark starts; raises when there is none.
    Range Goto(int what, const std::string& name);
    // A new empty paragraph at the end of the document.
    void AddParagraph();
    // A table of empty cells where the range starts. At the start of a paragraph it goes before
    // the paragraph, inside one it splits the paragraph, and a paragraph always follows it.
    Table AddTable(const Range& where, int rows, int columns);

    // The selection: a position in the document (its start when opened or made).
    int SelectionStart() const { return selection_; }
    void TypeText(const std::string& text);
    void TypeParagraph();
    // What is wdGoToLine with which wdGoToLast: the start of the last paragraph.
    Range SelectionGoto(int what, int which);

    // Writes a .docx package: a new document's own, or the opened package with its main part
    // replaced. Written to a temporary file beside the target and renamed over it.
    void SaveAs(const std::string& fileName);

    // One entry per block of the body: a paragraph's text, or "<table RxC>" for a table.
    std::vector<std::string> BodyOutline() const;

private:
    struct Point;
    void Load(const std::vector<unsigned char>& mainPart);
    Point Resolve(int position);
    xml::TXMLNode* NewElement(const char* localName);
    xml::TXMLNode* SplitParagraph(xml::TXMLNode* paragraph, xml::TXMLNode* before);
    int InsertText(xml::TXMLNode* paragraph, xml::TXMLNode* before, const std::string& text);
    int PositionOf(const xml::TXMLNode* node) const;

    std::unique_ptr<xml::TXMLDocument> xml_;
    xml::TXMLNode* body_ = nullptr;
    std::u16string prefix_;  // of the main namespace, with its colon ("w:"), or empty
    std::string fullName_;
    std::vector<unsigned char> package_;  // the opened file's bytes; empty for a new document
    std::string mainPartName_;
    int selection_ = 0;

    friend class CellRange;
    friend class Table;
};

class Documents {
public:
    Document& Add();
    // Opens a .docx package; raises when it cannot be read.
    Document& Open(const std::string& fileName);
    int Count() const { return static_cast<int>(docs_.size()); }
    // The document added or opened last; nullptr when none is open.
    Document* Active() { return docs_.empty() ? nullptr : docs_.back().get(); }

private:
    std::vector<std::unique_ptr<Document>> docs_;
};

class Application {
public:
    Documents& GetDocuments() { return documents_; }
    // Null when no document is open.
    Document* ActiveDocument() { return documents_.Active(); }
    // Closes every document without saving and leaves the running applications.
    void Quit();
    bool Running() const { return !quit_; }

private:
    Documents documents_;
    bool quit_ = false;
};

// As for the workbook application: the word processor other programs would reach.
std::shared_ptr<Application> CreateApplication();
std::shared_ptr<Application> GetActiveApplication();

}  // namespace office::word
