/*
 * Edits a word-processing document as the XML tree of its main part, addressed by character
 * positions as a word processor's object model does. Length and CountBefore define how positions
 * are counted, and Resolve turns a position into a place in the tree, splitting a run where
 * needed; typing and table insertion then work at that place. Open keeps the bytes of the whole
 * package beside the tree, and SaveAs puts the edited main part back into a copy of them, so the
 * other parts survive. Table and CellRange refer to nodes of that tree, so they depend on their
 * Document staying alive.
 */
#include "platform/office/word_document.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/office/running.h"
#include "platform/rtl/utf.h"
#include "xml/dom.h"

namespace office::word {
namespace {

using xml::TXMLNode;
namespace fs = std::filesystem;

// Load compares the root's xmlns declarations with this to find the prefix new elements must
// carry.
constexpr char16_t kMainNamespace[] = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// A document package or its main part larger than this is not one we can hold.
constexpr zip_uint64_t kMaxPartSize = 256ull << 20;
// Checked against the file's size before anything is read into memory.
constexpr std::uintmax_t kMaxPackageSize = 512ull << 20;
// AddTable's message spells this number out, so the two must change together.
constexpr int kMaxTableRows = 32767;

// One empty paragraph followed by the section properties, so a new document has a content length
// of 1, the paragraph's mark. Sizes are in twentieths of a point: the page is A4, and 1440 is a
// margin of one inch.
const char kNewDocument[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p/>)"
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" )"
    R"(w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>)";
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
// The target must be the name under which SaveAs stores the main part of a new document.
const char kPackageRelationships[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/></Relationships>)";

// Accepts nullptr, so callers can pass FirstChild() or NextSibling() unchecked. Only the local
// name is compared, so the prefix a document chose does not matter.
bool Is(const TXMLNode* n, std::u16string_view local) {
    return n != nullptr && n->NodeType() == xml::ntElement && n->LocalName() == local;
}

// Elements that hold settings, not text: properties, the grid of a table, field codes, deleted text.
bool HoldsNoText(const TXMLNode* n) {
    // The ending "Pr" covers rPr, pPr, tblPr, tcPr and the like without a list of them. Length,
    // CountBefore and ParagraphText all skip the same elements through this test, which keeps
    // their results in step.
    const std::u16string local = n->LocalName();
    return (local.size() > 2 && local.ends_with(u"Pr")) || local == u"tblGrid" || local == u"instrText" ||
           local == u"delText" || local == u"sectPr";
}

// The characters a node stands for (see the header for the counting).
int Length(const TXMLNode* n) {
    // Text counts in UTF-16 units, so a surrogate pair is 2. A paragraph and a table row each add
    // 1 for their end mark: a paragraph with "ab" and a tab is 2 + 1 + 1 = 4, and an empty table
    // of 2 rows and 3 columns is 2 * (3 + 1) = 8.
    if (n->NodeType() != xml::ntElement || HoldsNoText(n)) return 0;
    const std::u16string local = n->LocalName();
    if (local == u"t") return static_cast<int>(n->Text().size());
    if (local == u"tab" || local == u"br" || local == u"cr") return 1;
    int len = 0;
    for (TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling()) len += Length(c);
    if (local == u"p" || local == u"tr") ++len;
    return len;
}

// Adds the characters before `target` in document order; true once it is reached.
bool CountBefore(const TXMLNode* n, const TXMLNode* target, int& pos) {
    // Must count exactly as Length does, or positions found here would not lead Resolve back to
    // the same place. If the target is never met, pos ends as the length of the whole subtree.
    if (n == target) return true;
    if (n->NodeType() != xml::ntElement || HoldsNoText(n)) return false;
    const std::u16string local = n->LocalName();
    if (local == u"t" || local == u"tab" || local == u"br" || local == u"cr") {
        pos += Length(n);
        return false;
    }
    for (TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling())
        if (CountBefore(c, target, pos)) return true;
    // The mark is added after the children, so a target inside the paragraph is not counted past
    // its end.
    if (local == u"p" || local == u"tr") ++pos;
    return false;
}

// Line breaks inside a paragraph give no character here although Length counts them as 1, so the
// size of this text is no position.
std::u16string ParagraphText(const TXMLNode* n) {
    if (n->NodeType() != xml::ntElement || HoldsNoText(n)) return {};
    if (Is(n, u"t")) return n->Text();
    if (Is(n, u"tab")) return u"\t";
    std::u16string s;
    for (TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling()) s += ParagraphText(c);
    return s;
}

// XML 1.0's characters: tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD and pairs.
std::u16string DropForbidden(const std::u16string& s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // A pair is copied as one and its second half skipped. A surrogate without its partner
        // fits neither branch and is dropped, as are U+FFFE and U+FFFF.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out += c;
            out += s[++i];
        } else if (c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c <= 0xD7FF) ||
                   (c >= 0xE000 && c <= 0xFFFD)) {
            out += c;
        }
    }
    return out;
}

// The text split at line breaks (CR LF, CR or LF).
std::vector<std::u16string> Lines(const std::u16string& s) {
    // Starts with one empty line, so the result is never empty, and a break at the end leaves an
    // empty last line. "a", CR, LF, LF, "b" gives three lines: "a", an empty one and "b".
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' || s[i] == u'\n') {
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += s[i];
        }
    }
    return lines;
}

void InsertAfterNode(TXMLNode* parent, TXMLNode* node, TXMLNode* after) {
    if (after->NextSibling() != nullptr)
        parent->InsertBefore(node, after->NextSibling());
    else
        parent->AppendChild(node);
}

// A null `before` means the end of the parent, the same convention that Point uses, so its fields
// can be passed straight in.
void InsertBeforeNode(TXMLNode* parent, TXMLNode* node, TXMLNode* before) {
    if (before != nullptr)
        parent->InsertBefore(node, before);
    else
        parent->AppendChild(node);
}

// The name must include the prefix. Nine digits at most, so the largest value, 999999999, fits an
// int and the sum cannot overflow; an empty value, a sign or a decimal point gives the fallback.
int AttributeInt(const TXMLNode* n, const std::u16string& name, int fallback) {
    std::u16string value;
    if (n == nullptr || !n->FindAttribute(name, value) || value.empty() || value.size() > 9) return fallback;
    int v = 0;
    for (char16_t c : value) {
        if (c < u'0' || c > u'9') return fallback;
        v = v * 10 + (c - u'0');
    }
    return v;
}

std::string Utf8(const std::u16string& s) {
    return rtl::Utf16ToUtf8(s);
}

std::u16string Utf16(const std::string& s) {
    return rtl::Utf8ToUtf16(s);
}

// A package held in memory, read through libzip.
class PackageReader {
public:
    // The bytes are not copied, so the vector must outlive the reader. The messages thrown by this
    // class have no subject: Document::Open catches them and puts the file's name in front.
    explicit PackageReader(const std::vector<unsigned char>& bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (src != nullptr) zip_ = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        // When opening fails the source still belongs to us; after a success the archive owns it,
        // and zip_discard frees it.
        if (zip_ == nullptr && src != nullptr) zip_source_free(src);
        zip_error_fini(&error);
        if (zip_ == nullptr) throw EOleException("is not a document package (a .docx file)");
    }
    ~PackageReader() { zip_discard(zip_); }
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    std::vector<unsigned char> Read(const std::string& name) const {
        zip_stat_t st;
        zip_stat_init(&st);
        // The size must be known, because it sizes the buffer and is compared with what was read.
        if (zip_stat(zip_, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw EOleException("has no part '" + name + "'");
        if (st.size > kMaxPartSize) throw EOleException("has a part '" + name + "' too large to read");
        zip_file_t* f = zip_fopen(zip_, name.c_str(), 0);
        if (f == nullptr) throw EOleException("has a part '" + name + "' that cannot be read");
        std::vector<unsigned char> out(static_cast<size_t>(st.size));
        // An empty part is not read at all, as an empty vector may have no buffer to hand over.
        const zip_int64_t got = out.empty() ? 0 : zip_fread(f, out.data(), out.size());
        zip_fclose(f);
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
            throw EOleException("has a part '" + name + "' that cannot be read");
        return out;
    }

private:
    zip_t* zip_ = nullptr;
};

// Brings each way of failing, a false result, an exception or a document without a root element,
// to one EOleException that names the part.
std::unique_ptr<xml::TXMLDocument> ParseXml(const std::vector<unsigned char>& bytes,
                                            const std::string& part) {
    auto doc = std::make_unique<xml::TXMLDocument>();
    // A text element holding just spaces is real text in a document, so white space has to survive
    // the parse.
    doc->SetWhiteSpaceHandling(xml::wsPreserveAll);
    bool ok = false;
    std::string reason;
    try {
        ok = doc->LoadFromBuffer(bytes.data(), bytes.size());
        if (!ok && doc->ParseError()) reason = Utf8(doc->ParseError()->Reason());
    } catch (const rtl::Exception& e) {
        reason = e.Message();
    }
    if (!ok || doc->DocumentElement() == nullptr)
        throw EOleException("has a part '" + part + "' that is not XML" +
                            (reason.empty() ? "" : ": " + reason));
    return doc;
}

// The main document part the package's relationships name.
std::string MainPartName(const PackageReader& package) {
    // The relationship is recognised by the end of its type, since the part before it differs
    // between the transitional and strict forms of the standard. The first one with a usable
    // target wins.
    auto rels = ParseXml(package.Read("_rels/.rels"), "_rels/.rels");
    for (TXMLNode* r = rels->DocumentElement()->FirstChild(); r != nullptr; r = r->NextSibling()) {
        if (!Is(r, u"Relationship") || !r->GetAttribute(u"Type").ends_with(u"/officeDocument")) continue;
        // Targets may be written from the package root, but zip entries have no leading slash:
        // "/word/document.xml" becomes "word/document.xml".
        std::string target = Utf8(r->GetAttribute(u"Target"));
        while (!target.empty() && target.front() == '/') target.erase(0, 1);
        if (!target.empty()) return target;
    }
    throw EOleException("names no main document part");
}

// A temporary file beside the target, removed unless kept.
class TemporaryFile {
public:
    // The file lies in the target's own folder so that the rename at the end stays within one file
    // system and replaces the target in a single step.
    explicit TemporaryFile(const fs::path& target) {
        fs::path folder = target.parent_path();
        // A bare file name such as "a.docx" has no parent path and means the current folder.
        if (folder.empty()) folder = ".";
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            throw EOleException("The folder of '" + target.string() + "' does not exist");
        std::string pattern = (folder / ('.' + target.filename().string() + ".XXXXXX")).string();
        // Creates the file and writes the chosen name over the X's in pattern, so the name is
        // taken from here on; the file is opened again by that name later.
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw EOleException("Cannot write into the folder of '" + target.string() + "'");
        ::close(fd);
        name_ = pattern;
    }
    ~TemporaryFile() {
        if (!kept_) ::unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& Name() const { return name_; }
    // Renames the file over the target, as readable as the user's other files.
    void ReplaceTarget(const fs::path& target) {
        // The mask can be read only by setting it, so it is put back at once. It is needed because
        // mkstemp makes the file readable by its owner alone; with a mask of 022 the mode becomes
        // 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(name_.c_str(), 0666 & ~mask);
        if (std::rename(name_.c_str(), target.c_str()) != 0)
            throw EOleException("Cannot save '" + target.string() + "': the file cannot be replaced");
        // Set after the rename has succeeded: if it fails, the destructor removes the temporary
        // file and the old target stays as it was.
        kept_ = true;
    }

private:
    std::string name_;
    bool kept_ = false;
};

// libzip reads the bytes when the archive is closed, so the string must live until zip_close. A
// part that already exists is replaced in place, since a second entry of the same name would make
// the package ambiguous.
void AddPart(zip_t* zip, const std::string& name, const std::string& bytes) {
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (src == nullptr) throw EOleException("Cannot store the part '" + name + "'");
    const zip_int64_t existing = zip_name_locate(zip, name.c_str(), 0);
    const bool ok = existing >= 0 ? zip_file_replace(zip, static_cast<zip_uint64_t>(existing), src, 0) == 0
                                  : zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) >= 0;
    if (!ok) {
        // Freed here just on failure; once added, the source belongs to the archive.
        zip_source_free(src);
        throw EOleException("Cannot store the part '" + name + "'");
    }
}

}  // namespace

// ---- Document ------------------------------------------------------------------------------

struct Document::Point {
    TXMLNode* paragraph = nullptr;  // inside this paragraph, before `before` (nullptr: at its end)
    TXMLNode* before = nullptr;
    int offset = 0;             // characters of the paragraph before the point
    TXMLNode* block = nullptr;  // otherwise at body level, before this block (nullptr: the end)
};

Document::Document() {
    // The last character is left off because the array ends with a NUL, which is not XML.
    Load(std::vector<unsigned char>(std::begin(kNewDocument), std::end(kNewDocument) - 1));
}

Document::~Document() = default;

// Starts from a blank document and replaces its tree. The file's bytes and name are stored last,
// when everything before has succeeded; on an error the half-built document is simply destroyed.
std::unique_ptr<Document> Document::Open(const std::string& fileName) {
    std::error_code ec;
    const auto size = fs::file_size(fileName, ec);
    if (ec) throw EOleException("The document '" + fileName + "' cannot be opened: " + ec.message());
    if (size > kMaxPackageSize) throw EOleException("The document '" + fileName + "' is too large to open");
    std::ifstream in(fileName, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw EOleException("The document '" + fileName + "' cannot be read");
    auto doc = std::make_unique<Document>();
    try {
        PackageReader package(bytes);
        // Set before Load, which names this part in its error messages.
        doc->mainPartName_ = MainPartName(package);
        doc->Load(package.Read(doc->mainPartName_));
    } catch (const EOleException& e) {
        throw EOleException("The document '" + fileName + "' " + e.Message());
    }
    // Moved after the reader is gone, as it reads from these bytes. A non-empty package_ is also
    // how SaveAs tells an opened document from a new one.
    doc->package_ = std::move(bytes);
    doc->fullName_ = fileName;
    return doc;
}

// All checks run on the new tree before a member is touched, so a refused part leaves the document
// as it was. The selection goes back to the start.
void Document::Load(const std::vector<unsigned char>& mainPart) {
    auto parsed = ParseXml(mainPart, mainPartName_.empty() ? "word/document.xml" : mainPartName_);
    TXMLNode* root = parsed->DocumentElement();
    TXMLNode* body = nullptr;
    for (TXMLNode* c = root->FirstChild(); c != nullptr && body == nullptr; c = c->NextSibling())
        if (Is(c, u"body")) body = c;
    if (!Is(root, u"document") || body == nullptr) throw EOleException("has no document body");
    // New elements take the prefix the document gives the main namespace, or one of their own.
    std::u16string prefix;
    // The root's declarations are searched for a prefix bound to the main namespace: xmlns:w gives
    // "w", and prefix_ becomes "w:". A default namespace without a prefix does not count, because
    // attributes need a prefix to belong to a namespace.
    bool found = false;
    for (TXMLNode* a = root->FirstAttribute(); a != nullptr && !found; a = a->NextSibling())
        if (a->NodeName().starts_with(u"xmlns:") && a->NodeValue() == kMainNamespace)
            prefix = a->NodeName().substr(6), found = true;
    if (!found) {
        prefix = u"zw";
        root->SetAttribute(u"xmlns:zw", kMainNamespace);
    }
    // Moving the owner does not move the nodes, so body still points into the tree.
    xml_ = std::move(parsed);
    body_ = body;
    prefix_ = prefix + u":";
    selection_ = 0;
}

TXMLNode* Document::NewElement(const char* localName) {
    return xml_->CreateElement(prefix_ + Utf16(localName));
}

int Document::ContentLength() const {
    return Length(body_);
}

// The end may equal the content length, and an empty range is allowed.
Range Document::GetRange(int start, int end) {
    if (start < 0 || end < start || end > ContentLength())
        throw EOleException("The range " + std::to_string(start) + " to " + std::to_string(end) +
                            " lies outside the document");
    return Range(*this, start, end);
}

// Finds the place for a position by subtracting block lengths, and may change the tree: a position
// inside a run splits it, which leaves the text and all positions the same. With paragraphs "ab"
// and "hello", of lengths 3 and 6, position 5 becomes 2 in the second, whose run is split into
// "he" and "llo".
Document::Point Document::Resolve(int position) {
    if (position < 0 || position > ContentLength())
        throw EOleException("The position " + std::to_string(position) + " lies outside the document");
    for (TXMLNode* b = body_->FirstChild(); b != nullptr; b = b->NextSibling()) {
        if (b->NodeType() != xml::ntElement) continue;
        // The section properties must stay last in the body, so the document's end is the place
        // before them.
        if (Is(b, u"sectPr")) return Point{nullptr, nullptr, 0, b};
        const int len = Length(b);
        // The start of a table is still a body-level place, where a paragraph or another table can
        // go; positions further in are refused below.
        if (Is(b, u"tbl") && position == 0) return Point{nullptr, nullptr, 0, b};
        if (position < len) {
            if (!Is(b, u"p"))
                throw EOleException("Positions inside tables and other blocks are not supported");
            Point pt{b, nullptr, position, nullptr};
            int k = position;
            for (TXMLNode* c = b->FirstChild(); c != nullptr; c = c->NextSibling()) {
                // Skipped so that position 0 does not put text in front of the paragraph's
                // properties, which must come first.
                if (c->NodeType() == xml::ntElement && HoldsNoText(c)) continue;
                const int clen = Length(c);
                if (k == 0) {
                    pt.before = c;
                    return pt;
                }
                if (k < clen) {
                    // Something other than a run, such as a hyperlink, is not split: the point
                    // moves to just behind it.
                    if (!Is(c, u"r")) {
                        pt.before = c->NextSibling();
                        return pt;
                    }
                    // Split the run: the part from the point on becomes a run of its own.
                    TXMLNode* rest = NewElement("r");
                    TXMLNode* child = c->FirstChild();
                    // The properties are copied so that both halves keep the same formatting.
                    if (Is(child, u"rPr")) {
                        rest->AppendChild(child->CloneNode(true));
                        child = child->NextSibling();
                    }
                    for (; child != nullptr; child = child->NextSibling()) {
                        const int len2 = Length(child);
                        if (k == 0) break;
                        // Tabs and breaks are 1 long and k is at least 1 here, so they are passed
                        // over whole and not cut.
                        if (k < len2) {  // inside a text element
                            const std::u16string text = child->Text();
                            child->SetText(text.substr(0, static_cast<size_t>(k)));
                            TXMLNode* t = NewElement("t");
                            // Without this attribute a reader may drop a space at the start of the
                            // second half.
                            t->SetAttribute(u"xml:space", u"preserve");
                            t->SetText(text.substr(static_cast<size_t>(k)));
                            rest->AppendChild(t);
                            child = child->NextSibling();
                            k = 0;
                            break;
                        }
                        k -= len2;
                    }
                    while (child != nullptr) {
                        // The next sibling is taken before the node moves, since afterwards its
                        // links belong to the new run.
                        TXMLNode* next = child->NextSibling();
                        c->RemoveChild(child);
                        rest->AppendChild(child);
                        child = next;
                    }
                    InsertAfterNode(b, rest, c);
                    pt.before = rest;
                    return pt;
                }
                k -= clen;
            }
            return pt;  // at the paragraph's end
        }
        // Past this block: what is left counts from the start of the next one.
        position -= len;
    }
    return Point{};
}

// Moves `before` and all that follows it into a new paragraph behind this one, with a copy of the
// properties; a null `before` makes the new one empty. The parent is taken from the paragraph, so
// this works in table cells as well as in the body. The content grows by 1, the new mark.
TXMLNode* Document::SplitParagraph(TXMLNode* paragraph, TXMLNode* before) {
    TXMLNode* second = NewElement("p");
    if (TXMLNode* props = paragraph->FirstChild(); Is(props, u"pPr"))
        second->AppendChild(props->CloneNode(true));
    while (before != nullptr) {
        TXMLNode* next = before->NextSibling();
        paragraph->RemoveChild(before);
        second->AppendChild(before);
        before = next;
    }
    InsertAfterNode(paragraph->ParentNode(), second, paragraph);
    return second;
}

// Returns how far positions move, counted as Length counts: "a", tab, "b", line feed, "c" gives 3
// + 1 + 1 = 5. Forbidden characters are dropped first and do not count.
int Document::InsertText(TXMLNode* paragraph, TXMLNode* before, const std::string& text) {
    const std::vector<std::u16string> lines = Lines(DropForbidden(Utf16(text)));
    int inserted = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            // `before` has moved into the new paragraph with the rest of the old one, so it stays
            // a valid place for the next line.
            paragraph = SplitParagraph(paragraph, before);
            ++inserted;
        }
        if (lines[i].empty()) continue;
        TXMLNode* run = NewElement("r");
        std::u16string piece;
        const auto flush = [&] {
            if (piece.empty()) return;
            TXMLNode* t = NewElement("t");
            t->SetAttribute(u"xml:space", u"preserve");
            t->SetText(piece);
            run->AppendChild(t);
            piece.clear();
        };
        for (char16_t c : lines[i]) {
            if (c == u'\t') {
                flush();
                run->AppendChild(NewElement("tab"));
            } else {
                piece += c;
            }
        }
        flush();
        InsertBeforeNode(paragraph, run, before);
        inserted += static_cast<int>(lines[i].size());
    }
    return inserted;
}

// A node that is not found gives the content length. Bookmarks have no length, so theirs is the
// position of what follows.
int Document::PositionOf(const TXMLNode* node) const {
    int pos = 0;
    CountBefore(body_, node, pos);
    return pos;
}

void Document::TypeText(const std::string& text) {
    Point pt = Resolve(selection_);
    // At body level there is no paragraph to type into, so one is made. Its mark is not added to
    // the selection, which therefore stays inside it, behind the typed text.
    if (pt.paragraph == nullptr) {
        pt.paragraph = NewElement("p");
        InsertBeforeNode(body_, pt.paragraph, pt.block);
    }
    selection_ += InsertText(pt.paragraph, pt.before, text);
}

// Ends the paragraph at the selection and moves to the start of the next. With "ab" typed and the
// selection at 2, the paragraph is split and the selection becomes 3.
void Document::TypeParagraph() {
    const Point pt = Resolve(selection_);
    if (pt.paragraph != nullptr)
        SplitParagraph(pt.paragraph, pt.before);
    else
        InsertBeforeNode(body_, NewElement("p"), pt.block);
    ++selection_;
}

// The last line is taken to be the start of the last paragraph directly in the body; paragraphs
// inside tables are not considered. Without one the selection goes to the document's end.
Range Document::SelectionGoto(int what, int which) {
    if (what != wdGoToLine || which != wdGoToLast) throw EOleException("Only the last line can be gone to");
    TXMLNode* last = nullptr;
    for (TXMLNode* b = body_->FirstChild(); b != nullptr; b = b->NextSibling())
        if (Is(b, u"p")) last = b;
    selection_ = last != nullptr ? PositionOf(last) : ContentLength();
    return Range(*this, selection_, selection_);
}

// Adds the paragraph at the end, before the section properties if there are any. The selection
// does not move.
void Document::AddParagraph() {
    TXMLNode* sectPr = nullptr;
    for (TXMLNode* b = body_->FirstChild(); b != nullptr; b = b->NextSibling())
        if (Is(b, u"sectPr")) sectPr = b;
    InsertBeforeNode(body_, NewElement("p"), sectPr);
}

namespace {
// Searches depth first, so the first mark in document order wins, also inside tables. Names match
// without regard to case for A to Z only; other letters must be equal.
TXMLNode* FindBookmark(TXMLNode* n, const std::u16string& name) {
    for (TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling()) {
        if (c->NodeType() != xml::ntElement) continue;
        if (Is(c, u"bookmarkStart")) {
            std::u16string value;
            for (TXMLNode* a = c->FirstAttribute(); a != nullptr; a = a->NextSibling())
                if (a->LocalName() == u"name") value = a->NodeValue();
            // The sizes are compared first because this form of std::equal reads as many
            // characters from name as value has.
            if (value.size() == name.size() &&
                std::equal(value.begin(), value.end(), name.begin(), [](char16_t x, char16_t y) {
                    const auto lower = [](char16_t ch) {
                        return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
                    };
                    return lower(x) == lower(y);
                }))
                return c;
        }
        if (TXMLNode* found = FindBookmark(c, name)) return found;
    }
    return nullptr;
}
}  // namespace

bool Document::BookmarkExists(const std::string& name) const {
    return !name.empty() && FindBookmark(body_, Utf16(name)) != nullptr;
}

// Returns an empty range at the mark and leaves the selection alone. An empty name is refused
// without a search.
Range Document::Goto(int what, const std::string& name) {
    if (what != wdGoToBookmark) throw EOleException("Only bookmarks can be gone to by name");
    TXMLNode* mark = name.empty() ? nullptr : FindBookmark(body_, Utf16(name));
    if (mark == nullptr) throw EOleException("The bookmark '" + name + "' does not exist");
    const int start = PositionOf(mark);
    return Range(*this, start, start);
}

// Only the start of the range matters; its text is kept. All arguments are checked before Resolve,
// which may already split a run.
Table Document::AddTable(const Range& where, int rows, int columns) {
    if (&where.Parent() != this) throw EOleException("The range belongs to another document");
    if (rows < 1 || rows > kMaxTableRows) throw EOleException("A table has 1 to 32767 rows");
    if (columns < 1 || columns > kMaxTableColumns) throw EOleException("A table has 1 to 63 columns");
    Point pt = Resolve(where.Start());
    TXMLNode* before = pt.block;
    // At a paragraph's start the table goes in front of it; elsewhere the paragraph is split and
    // the table goes between the halves.
    if (pt.paragraph != nullptr)
        before = pt.offset == 0 ? pt.paragraph : SplitParagraph(pt.paragraph, pt.before);

    // The page's text width shared by the columns.
    TXMLNode* sectPr = nullptr;
    for (TXMLNode* b = body_->FirstChild(); b != nullptr; b = b->NextSibling())
        if (Is(b, u"sectPr")) sectPr = b;
    TXMLNode *size = nullptr, *margins = nullptr;
    for (TXMLNode* c = sectPr != nullptr ? sectPr->FirstChild() : nullptr; c != nullptr;
         c = c->NextSibling()) {
        if (Is(c, u"pgSz")) size = c;
        if (Is(c, u"pgMar")) margins = c;
    }
    // With the default page and three columns: 11906 - 1440 - 1440 = 9026, and 9026 / 3 gives 3008
    // for each. The floor of 720, half an inch, covers margins that leave no room.
    const int width = std::max(720, AttributeInt(size, prefix_ + u"w", 11906) -
                                        AttributeInt(margins, prefix_ + u"left", 1440) -
                                        AttributeInt(margins, prefix_ + u"right", 1440));
    const std::u16string colWidth = Utf16(std::to_string(std::max(1, width / columns)));

    TXMLNode* tbl = NewElement("tbl");
    TXMLNode* tblPr = tbl->AppendChild(NewElement("tblPr"));
    TXMLNode* tblW = tblPr->AppendChild(NewElement("tblW"));
    tblW->SetAttribute(prefix_ + u"w", u"0");
    tblW->SetAttribute(prefix_ + u"type", u"auto");
    TXMLNode* borders = tblPr->AppendChild(NewElement("tblBorders"));
    for (const char* edge : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        TXMLNode* e = borders->AppendChild(NewElement(edge));
        e->SetAttribute(prefix_ + u"val", u"single");
        e->SetAttribute(prefix_ + u"sz", u"4");
        e->SetAttribute(prefix_ + u"space", u"0");
        e->SetAttribute(prefix_ + u"color", u"auto");
    }
    // The order of properties, grid, rows is the one the format prescribes.
    TXMLNode* grid = tbl->AppendChild(NewElement("tblGrid"));
    for (int c = 0; c < columns; ++c)
        grid->AppendChild(NewElement("gridCol"))->SetAttribute(prefix_ + u"w", colWidth);
    for (int r = 0; r < rows; ++r) {
        TXMLNode* tr = tbl->AppendChild(NewElement("tr"));
        for (int c = 0; c < columns; ++c) {
            TXMLNode* tc = tr->AppendChild(NewElement("tc"));
            TXMLNode* tcW = tc->AppendChild(NewElement("tcPr"))->AppendChild(NewElement("tcW"));
            tcW->SetAttribute(prefix_ + u"w", colWidth);
            tcW->SetAttribute(prefix_ + u"type", u"dxa");
            // A cell must hold at least one paragraph; InsertAfter later writes into this one.
            tc->AppendChild(NewElement("p"));
        }
    }
    InsertBeforeNode(body_, tbl, before);
    // A table is always followed by a paragraph, so it never ends the body or meets another table.
    TXMLNode* next = tbl->NextSibling();
    while (next != nullptr && next->NodeType() != xml::ntElement) next = next->NextSibling();
    // Covers the body's end, section properties and another table directly behind.
    if (!Is(next, u"p")) InsertBeforeNode(body_, NewElement("p"), next);
    return Table(*this, tbl, rows, columns);
}

// Writes everything to a temporary file and renames it over the target last, so an error on the
// way leaves the old file untouched. An opened document starts from its package bytes, which are
// not updated by saving: each save replaces the main part in them anew.
void Document::SaveAs(const std::string& fileName) {
    std::string mainPart;
    xml_->SaveToBuffer(mainPart);
    TemporaryFile temporary{fs::path(fileName)};
    if (!package_.empty()) {
        std::ofstream out(temporary.Name(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(package_.data()),
                  static_cast<std::streamsize>(package_.size()));
        // Closed before the check, as a full disk may show only when the last bytes are flushed.
        out.close();
        if (!out) throw EOleException("Cannot save '" + fileName + "': the folder cannot be written");
    }
    int err = 0;
    // For a new document the file exists already but is empty, and truncating makes libzip start a
    // fresh archive instead of reading one.
    zip_t* zip = zip_open(temporary.Name().c_str(), package_.empty() ? ZIP_TRUNCATE : 0, &err);
    if (zip == nullptr) throw EOleException("Cannot save '" + fileName + "': the package cannot be written");
    // Copies declared outside the try block, since they must outlive zip_close.
    const std::string contentTypes = kContentTypes, relationships = kPackageRelationships;
    try {
        if (package_.empty()) {
            AddPart(zip, "[Content_Types].xml", contentTypes);
            AddPart(zip, "_rels/.rels", relationships);
            AddPart(zip, "word/document.xml", mainPart);
        } else {
            AddPart(zip, mainPartName_, mainPart);
        }
    } catch (...) {
        zip_discard(zip);
        throw;
    }
    if (zip_close(zip) != 0) {
        // A failed close leaves the archive open, so its message is read before it is discarded.
        const std::string why = zip_strerror(zip);
        zip_discard(zip);
        throw EOleException("Cannot save '" + fileName + "': " + why);
    }
    temporary.ReplaceTarget(fileName);
    fullName_ = fileName;
}

// Lists paragraphs by their text and tables by their size, in body order; other blocks are left
// out. The column count is that of the widest row.
std::vector<std::string> Document::BodyOutline() const {
    std::vector<std::string> out;
    for (TXMLNode* b = body_->FirstChild(); b != nullptr; b = b->NextSibling()) {
        if (Is(b, u"p")) out.push_back(Utf8(ParagraphText(b)));
        if (!Is(b, u"tbl")) continue;
        int rows = 0, cols = 0;
        for (TXMLNode* tr = b->FirstChild(); tr != nullptr; tr = tr->NextSibling()) {
            if (!Is(tr, u"tr")) continue;
            int n = 0;
            for (TXMLNode* tc = tr->FirstChild(); tc != nullptr; tc = tc->NextSibling())
                n += Is(tc, u"tc") ? 1 : 0;
            cols = std::max(cols, n);
            ++rows;
        }
        out.push_back("<table " + std::to_string(rows) + "x" + std::to_string(cols) + ">");
    }
    return out;
}

// ---- Tables --------------------------------------------------------------------------------

CellRange Table::Cell(int row, int column) {
    // Checked against the size given when the Table was made; the throw at the end covers a tree
    // that has fewer cells.
    if (row < 1 || row > rows_ || column < 1 || column > cols_)
        throw EOleException("The table has no cell (" + std::to_string(row) + ", " + std::to_string(column) +
                            ")");
    int r = 0;
    for (TXMLNode* tr = table_->FirstChild(); tr != nullptr; tr = tr->NextSibling()) {
        // The counter rises for row elements alone, so properties and the grid are not taken for
        // rows.
        if (!Is(tr, u"tr") || ++r != row) continue;
        int c = 0;
        for (TXMLNode* tc = tr->FirstChild(); tc != nullptr; tc = tc->NextSibling())
            if (Is(tc, u"tc") && ++c == column) return CellRange(*doc_, tc);
    }
    throw EOleException("The table has no cell (" + std::to_string(row) + ", " + std::to_string(column) +
                        ")");
}

// Appends to the cell's last paragraph; line breaks in the text add further paragraphs to the same
// cell.
void CellRange::InsertAfter(const std::string& text) {
    TXMLNode* last = nullptr;
    for (TXMLNode* c = cell_->FirstChild(); c != nullptr; c = c->NextSibling())
        if (Is(c, u"p")) last = c;
    if (last == nullptr) last = cell_->AppendChild(doc_->NewElement("p"));
    doc_->InsertText(last, nullptr, text);
}

// The alignment is an index into kValues, 3 being justified text, and applies to every paragraph
// directly in the cell. An existing jc is changed, not doubled.
void CellRange::SetParagraphAlignment(int alignment) {
    static const char16_t* const kValues[] = {u"left", u"center", u"right", u"both"};
    if (alignment < 0 || alignment > 3)
        throw EOleException("The alignment " + std::to_string(alignment) + " is not known");
    for (TXMLNode* p = cell_->FirstChild(); p != nullptr; p = p->NextSibling()) {
        if (!Is(p, u"p")) continue;
        TXMLNode* props = p->FirstChild();
        if (!Is(props, u"pPr")) {
            props = doc_->NewElement("pPr");
            InsertBeforeNode(p, props, p->FirstChild());
        }
        TXMLNode* jc = nullptr;
        TXMLNode* later = nullptr;  // the elements that follow jc in the paragraph properties
        for (TXMLNode* c = props->FirstChild(); c != nullptr; c = c->NextSibling()) {
            if (Is(c, u"jc")) jc = c;
            // Keeps the first of these, so that a new jc goes in front of all of them; the format
            // fixes the order of paragraph properties.
            if (later == nullptr &&
                (Is(c, u"textDirection") || Is(c, u"textAlignment") || Is(c, u"textboxTightWrap") ||
                 Is(c, u"outlineLvl") || Is(c, u"divId") || Is(c, u"cnfStyle") || Is(c, u"rPr") ||
                 Is(c, u"sectPr") || Is(c, u"pPrChange")))
                later = c;
        }
        if (jc == nullptr) {
            jc = doc_->NewElement("jc");
            InsertBeforeNode(props, jc, later);
        }
        jc->SetAttribute(doc_->prefix_ + u"val", kValues[alignment]);
    }
}

std::vector<std::string> CellRange::Paragraphs() const {
    std::vector<std::string> out;
    for (TXMLNode* p = cell_->FirstChild(); p != nullptr; p = p->NextSibling())
        if (Is(p, u"p")) out.push_back(Utf8(ParagraphText(p)));
    return out;
}

// ---- Documents and the application ---------------------------------------------------------

Document& Documents::Add() {
    // Held by pointer, so the reference returned stays valid when further documents are added.
    docs_.push_back(std::make_unique<Document>());
    return *docs_.back();
}

Document& Documents::Open(const std::string& fileName) {
    // If opening throws, nothing has been added to the list.
    docs_.push_back(Document::Open(fileName));
    return *docs_.back();
}

// Destroys all open documents without saving them, so references to them, and tables and ranges
// within them, must not be used afterwards.
void Application::Quit() {
    documents_ = Documents();
    quit_ = true;
    RunningApplications<Application>::Remove(this);
}

std::shared_ptr<Application> CreateApplication() {
    return RunningApplications<Application>::Start();
}

std::shared_ptr<Application> GetActiveApplication() {
    return RunningApplications<Application>::Active();
}

}  // namespace office::word
