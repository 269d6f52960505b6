// XML and JSON: the cells as a flat XML list of records and as JSON, and XML read
// back through the project's XML library (in place of the "Microsoft.XMLDOM" component), walking
// the document so that attributes, leaf elements and, on request, nesting levels become cells.
//
// The XML is written in the encoding its declaration names, characters that encoding lacks as
// character references, characters XML forbids dropped, CR and LF as "&#13;" and "&#10;" so that
// multi-line cells survive the parser's line-end handling. The reader undoes only the format's own
// "$amp;" after the parser, in one pass, never stores above row 0, and walks without recursion.
// JSON is escaped as RFC 8259 says and written in UTF-8 without a byte order mark.
#include <unordered_map>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/services/text_files.h"
#include "platform/rtl/excerpt.h"
#include "xml/dom.h"
#include "xml/encoding.h"
#include "xml/xmlreader.h"

namespace grid {

namespace {

const QString kDollarAmp = QStringLiteral("$amp;");

// Whether XML 1.0 allows the character.
bool IsXMLChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Tells whether an encoding writes a character as itself (cached per character).
class TRepresentable {
public:
    explicit TRepresentable(const os::TEncoding& encoding)
        : FEncoding(encoding),
          FUnicode(encoding.CodePage() == os::cpUTF8 || encoding.CodePage() == os::cpUTF16LE ||
                   encoding.CodePage() == os::cpUTF16BE) {}
    // A single-byte page's table maps its unassigned bytes to themselves (as the Windows
    // converter does), which a reader's decoder refuses: the C1 range, and everything above
    // 127 in ASCII, are written as references.
    bool operator()(char32_t c) {
        if (FUnicode || c < 0x80) return true;
        if (c <= 0x9F || FEncoding.CodePage() == os::cpASCII) return false;
        const auto found = FCache.find(c);
        if (found != FCache.end()) return found->second;
        std::u16string unit;
        if (c >= 0x10000) {
            unit += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            unit += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit += static_cast<char16_t>(c);
        }
        const bool ok = FEncoding.GetString(FEncoding.GetBytes(unit)) == unit;
        FCache.emplace(c, ok);
        return ok;
    }

private:
    const os::TEncoding& FEncoding;
    bool FUnicode;
    std::unordered_map<char32_t, bool> FCache;
};

// Walks the characters of a text (a surrogate pair as one character; a lone surrogate as the
// value U+D800..U+DFFF, which XML does not allow).
template <class F>
void ForEachChar(const QString& text, F&& f) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        f(c);
    }
}

QString FromUcs4(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// A cell text as element content: "&" as the format's "$amp;", then the markup characters as
// entities, CR and LF as references, forbidden characters dropped, others the encoding lacks as
// references.
QString EscapeXMLText(const QString& text, TRepresentable& representable) {
    QString out;
    out.reserve(text.size() + 8);
    ForEachChar(text, [&](char32_t c) {
        switch (c) {
            case U'&': out += kDollarAmp; return;
            case U'>': out += QStringLiteral("&gt;"); return;
            case U'<': out += QStringLiteral("&lt;"); return;
            case U'"': out += QStringLiteral("&quot;"); return;
            case U'\r': out += QStringLiteral("&#13;"); return;
            case U'\n': out += QStringLiteral("&#10;"); return;
            default: break;
        }
        if (!IsXMLChar(c)) return;
        if (representable(c))
            out += FromUcs4(c);
        else
            out += QStringLiteral("&#") + QString::number(static_cast<std::uint32_t>(c)) + u';';
    });
    return out;
}

// An XML name made of the text: characters a name cannot hold (and ":", which would name a
// namespace prefix) become "_", a name that would start with a digit, "-" or "." gets "_" before
// it; an empty text gives the fallback.
QString XMLName(const QString& text, const QString& fallback) {
    if (text.isEmpty()) return fallback;
    QString out;
    for (const QChar c : text) {
        const bool ok = c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
        out += ok && !c.isSurrogate() ? c : QChar(u'_');
    }
    if (!out[0].isLetter() && out[0] != u'_') out.prepend(u'_');
    return out;
}

// A JSON string's content as RFC 8259 writes it: quote, backslash and the control characters
// escaped; a lone surrogate as its \u escape.
QString EscapeJSON(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        switch (u) {
            case u'"': out += QStringLiteral("\\\""); continue;
            case u'\\': out += QStringLiteral("\\\\"); continue;
            case u'\b': out += QStringLiteral("\\b"); continue;
            case u'\f': out += QStringLiteral("\\f"); continue;
            case u'\n': out += QStringLiteral("\\n"); continue;
            case u'\r': out += QStringLiteral("\\r"); continue;
            case u'\t': out += QStringLiteral("\\t"); continue;
            default: break;
        }
        const bool pairStart = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pairStart) {
            out += c;
            out += text[++i];
        } else if (u < 0x20 || c.isSurrogate()) {
            out += QStringLiteral("\\u") + QStringLiteral("%1").arg(u, 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString Utf16(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

}  // namespace

// ---- XML ------------------------------------------------------------------------------------------

void ZOzeVuzuroVize::SaveToXML(const QString& fileName, const QString& listDescr, const QString& recordDescr,
                               const QStringList* fieldDescr, bool exportEmptyCells) {
    // The declared encoding when the platform knows it, else UTF-8 declared as such.
    QString declared = XMLEncoding;
    xml::TEncodingPtr encoding;
    if (!xml::AliasToEncoding(XMLEncoding.toStdU16String(), encoding) || !encoding) {
        encoding = xml::SharedEncoding(os::TEncoding::UTF8());
        declared = QStringLiteral("UTF-8");
    }
    std::unique_ptr<TTextFileWriter> file;
    try {
        file = std::make_unique<TTextFileWriter>(fileName, *encoding);
    } catch (const rtl::EStreamError&) {
        throw VEvuDiraVeduz(("Cannot Create file " + fileName).toStdString());
    }
    TTextFileWriter& out = *file;
    TRepresentable representable(*encoding);
    const QString list = XMLName(listDescr, QStringLiteral("list"));
    const QString record = XMLName(recordDescr, QStringLiteral("record"));
    out.WriteLine(QStringLiteral("<?xml version=\"1.0\" encoding=\"") + declared + QStringLiteral("\" ?>"));
    out.WriteLine(u'<' + list + u'>');
    const bool realCols = SaveHiddenCells;
    const int h = realCols ? NumHiddenColumns() : 0;
    std::vector<QString> names;
    for (int c = SaveStartCol(); c <= SaveEndCol() + h; ++c) {
        const int k = c - SaveStartCol();
        const QString fallback = QStringLiteral("FIELD") + QString::number(k);
        names.push_back(fieldDescr && k < fieldDescr->size() ? XMLName(fieldDescr->at(k), fallback)
                                                             : fallback);
    }
    TFileProgress progress(OnFileProgress, this);
    ExportNotification(esExportStart, SaveStartRow());
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        ExportNotification(esExportNextRow, r);
        out.WriteLine(u'<' + record + u'>');
        for (int c = SaveStartCol(); c <= SaveEndCol() + h; ++c) {
            const int real = realCols ? c : DisplToRealCol(c);
            if (!IsBaseCell(real, r)) continue;
            QString text = SaveCell(real, r);
            if (text.isEmpty()) {
                if (!exportEmptyCells) continue;
                if (QuoteEmptyCells) text = QStringLiteral("\"\"");
            }
            const QString& name = names[static_cast<std::size_t>(c - SaveStartCol())];
            out.WriteLine(u'<' + name + u'>' + EscapeXMLText(text, representable) + QStringLiteral("</") +
                          name + u'>');
        }
        out.WriteLine(QStringLiteral("</") + record + u'>');
        progress.Report(r - SaveStartRow(), SaveEndRow() - SaveStartRow());
    }
    out.WriteLine(QStringLiteral("</") + list + u'>');
    ExportNotification(esExportDone, -1);
    out.Commit();
}

namespace {

// The tokenizer's bound on one token, above a text file's line, so that a text or attribute past
// the line's bound is refused naming its record while the tokenizer still holds no more than this.
constexpr std::int64_t kMaxXMLToken = 2 * std::int64_t{kMaxTextLineLength};

// Each level of nesting is a column of its record, so a grid file may nest as deep as it may hold
// records; a record wider than the grid takes is refused by its own rule.
void SetGridBounds(xml::TXMLReaderSettings& settings) {
    settings.SetMaxTokenLength(kMaxXMLToken);
    settings.SetMaxDepth(kMaxLoadRecords);
}

// The document's elements, attributes and texts, counted by a pass of the tokenizer that holds
// none of them, are refused past the bound before the document is built: the document takes about
// eighty bytes for each and the grid a row for a record, which a few bytes of the file can ask
// for. Errors are left to the load that follows.
void CheckXMLNodeCount(const QString& fileName) {
    xml::TXMLReader reader;
    SetGridBounds(reader.ReaderSettings());
    reader.InitFile(FileNameUtf8(fileName));
    std::int64_t nodes = 0;
    xml::PXMLReaderToken token = nullptr;
    while (reader.ReadNextToken(token)) {
        const xml::TXMLReaderTokenType t = token->TokenType;
        if ((t == xml::rtOpenElement || t == xml::rtAttribute || t == xml::rtText || t == xml::rtCData ||
             t == xml::rtEntityReference) &&
            ++nodes > kMaxLoadRecords)
            throw VEvuDiraVeduz(TooManyRecords(fileName, "elements, attributes and texts"));
    }
}

}  // namespace

void ZOzeVuzuroVize::LoadFromXML(const QString& fileName, bool levelToRow, bool loadFieldDescr) {
    if (!IsExistingFile(fileName)) throw rtl::Exception("XML file not found");
    CheckXMLNodeCount(fileName);
    xml::IXMLDocument doc = xml::NewXMLDocument();
    SetGridBounds(doc->ReaderSettings());
    // The library's default white-space handling drops text nodes of blanks only (as the XML DOM
    // component does), so the layout between elements never counts as a child; other text is
    // kept whole.
    doc->LoadFromFile(FileNameUtf8(fileName));
    const xml::IOTextParseError& error = doc->ParseError();
    xml::TXMLNode* root = doc->DocumentElement();
    if (error || !root) {
        const std::string code = std::to_string(error ? error->GetErrorCode() : 0);
        const std::string line = std::to_string(error ? error->Line() : 0);
        const std::string reason = error ? os::Utf16ToUtf8(error->Reason()) : "the file holds no element";
        throw rtl::Exception("XMLDOM Parsing error " + code + " on line " + line + ": " + reason);
    }

    const int colOffset = SaveStartCol();
    const int rowOffset = (SaveFixedCells || SaveFixedRows) && !loadFieldDescr ? 0 : FixedRows();
    const bool headerRow = SaveFixedCells || SaveFixedRows;
    int maxCol = colOffset, maxRow = rowOffset;
    int row = 0, column = 0, level = 1, index = 0;
    // The document is walked twice: first only to learn the grid it makes and to check each text
    // against the bounds, so that a document past one is refused with the grid as it was; then
    // to load it. widest counts every column written, also an empty element's past the last text.
    bool apply = false;
    std::int64_t widest = 0;

    // The children the walk counts: the element children and, in mixed content, each run of
    // text that is not blank; a node without element children has one child when it holds text
    // (however many text, CDATA and reference nodes make it up) and none otherwise. Comments and
    // processing instructions never count.
    const auto isText = [](xml::TXMLNode* n) {
        const xml::TXMLNodeType t = n->NodeType();
        return t == xml::ntText || t == xml::ntCData || t == xml::ntEntityReference;
    };
    const auto children = [&isText](xml::TXMLNode* node) {
        std::vector<xml::TXMLNode*> all;
        bool hasElement = false, runBlank = true;
        xml::TXMLNode* runStart = nullptr;
        const auto endRun = [&] {
            if (runStart && !runBlank) all.push_back(runStart);
            runStart = nullptr;
        };
        for (xml::TXMLNode* n = node->FirstChild(); n; n = n->NextSibling()) {
            if (isText(n)) {
                if (!runStart) {
                    runStart = n;
                    runBlank = true;
                }
                if (!QString::fromStdU16String(n->Text()).trimmed().isEmpty()) runBlank = false;
                continue;
            }
            endRun();
            if (n->NodeType() == xml::ntElement) {
                all.push_back(n);
                hasElement = true;
            }
        }
        endRun();
        if (hasElement) return all;
        for (xml::TXMLNode* n = node->FirstChild(); n; n = n->NextSibling())
            if (isText(n)) return std::vector<xml::TXMLNode*>{n};
        return std::vector<xml::TXMLNode*>{};
    };
    const auto unescape = [](const std::u16string& s) {
        return Utf16(s).replace(kDollarAmp, QStringLiteral("&"));
    };
    const auto targetCol = [&] { return column + colOffset; };
    const auto realCol = [&](int c) { return SaveHiddenCells ? c : DisplToRealCol(c); };
    const auto targetRow = [&] { return std::max(0, row + rowOffset); };
    // A cell's text: loaded, or (on the first walk) checked against the bounds.
    const auto put = [&](int c, int r, const QString& text, const std::u16string& name) {
        if (apply) {
            LoadCell(c, r, text);
            return;
        }
        if (text.size() > kMaxTextLineLength)
            throw VEvuDiraVeduz("The text of " + rtl::Excerpt(os::Utf16ToUtf8(name)) + " in record " +
                                std::to_string(index + 1) + " is longer than " +
                                std::to_string(kMaxTextLineLength) + " characters");
        widest = std::max<std::int64_t>(widest, std::int64_t{c} + 1);
        if (widest > kMaxFileColumns)
            throw VEvuDiraVeduz("Record " + std::to_string(index + 1) + " gives more than " +
                                std::to_string(kMaxFileColumns) + " columns");
    };
    const auto noteLargest = [&] {
        maxCol = std::max(maxCol, targetCol());
        maxRow = std::max(maxRow, targetRow());
    };
    const auto headerFree = [&] { return headerRow && Cells(realCol(targetCol()), 0).isEmpty(); };

    // One node: its attributes, then its text or (pushed for later) its children.
    std::vector<xml::TXMLNode*> stack;
    const auto readNode = [&](xml::TXMLNode* node) {
        bool movedOn = false;
        const bool element = node->NodeType() == xml::ntElement;
        if (element) {
            int count = 0;
            for (xml::TXMLNode* a = node->FirstAttribute(); a; a = a->NextSibling(), ++count) {
                if (headerFree()) put(realCol(targetCol()), 0, Utf16(a->NodeName()), a->NodeName());
                put(realCol(targetCol()), targetRow(), unescape(a->NodeValue()), a->NodeName());
                noteLargest();
                ++column;
            }
            if (levelToRow && count > 0) {
                ++row;
                column = level;
                movedOn = true;
            }
        }
        const std::vector<xml::TXMLNode*> kids = element ? children(node) : std::vector<xml::TXMLNode*>{};
        if (kids.size() > 1) {
            if (levelToRow && !movedOn) {
                ++row;
                column = 0;
            }
            ++level;
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
        } else if (kids.empty()) {
            put(realCol(targetCol()), targetRow(), QString(), node->NodeName());
            ++column;
        } else {
            if (loadFieldDescr && headerFree())
                put(realCol(targetCol()), 0, Utf16(node->NodeName()), node->NodeName());
            QString value = unescape(node->Text());
            if (QuoteEmptyCells && value == QStringLiteral("\"\"")) value.clear();
            put(realCol(targetCol()), targetRow(), value, node->NodeName());
            noteLargest();
            ++column;
        }
    };

    const auto walk = [&] {
        row = 0;
        index = 0;
        for (xml::TXMLNode* child = root->FirstChild(); child; child = child->NextSibling()) {
            const xml::TXMLNodeType t = child->NodeType();
            if (t != xml::ntElement && t != xml::ntText && t != xml::ntCData) continue;
            if (t != xml::ntElement && QString::fromStdU16String(child->Text()).trimmed().isEmpty()) continue;
            column = 0;
            level = 1;
            // The first record goes to row 0: row -1 only when its reading moves on a row first.
            if (levelToRow && index == 0 && !child->HasAttributes() && children(child).size() > 1) row = -1;
            stack.assign(1, child);
            while (!stack.empty()) {
                xml::TXMLNode* node = stack.back();
                stack.pop_back();
                readNode(node);
            }
            if (!levelToRow) ++row;
            ++index;
        }
    };
    walk();
    if (!FitsGrid(std::max<std::int64_t>(widest, maxCol + 1), std::int64_t{maxRow} + 1))
        throw VEvuDiraVeduz(
            TooManyCells(std::max<std::int64_t>(widest, maxCol + 1), std::int64_t{maxRow} + 1));
    apply = true;
    // The room for every text at once (the counts are set to what was read at the end).
    if (maxCol >= ColCount()) SetColCount(maxCol + 1);
    if (maxRow >= RowCount()) SetRowCount(maxRow + 1);
    walk();
    SetColCount(maxCol + 1);
    SetRowCount(maxRow + 1);
    AllCellsChanged();
}

// ---- JSON -----------------------------------------------------------------------------------------

void ZOzeVuzuroVize::SaveToJSON(const QString& fileName, const QString& recordDescr,
                                const QStringList* fieldDescr) {
    const int cols = SaveEndCol() - SaveStartCol() + 1;
    const bool named = fieldDescr && fieldDescr->size() >= cols && cols > 0;
    const auto quoted = [](const QString& s) { return u'"' + EscapeJSON(s) + u'"'; };
    TTextFileWriter out(fileName, os::TEncoding::UTF8(), false);
    QString line = QStringLiteral("{\"grid\":[");
    bool first = true;
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        QString items;
        for (int c = SaveStartCol(); c <= SaveEndCol(); ++c) {
            if (c > SaveStartCol()) items += u',';
            const QString text = quoted(SaveCell(DisplToRealCol(c), r));
            items += named ? u'{' + quoted(fieldDescr->at(c - SaveStartCol())) + u':' + text + u'}' : text;
        }
        const QString rowText = recordDescr.isEmpty() ? u'[' + items + u']'
                                                      : u'{' + quoted(recordDescr) + QStringLiteral(":[") +
                                                            items + QStringLiteral("]}");
        if (first) {
            out.WriteLine(line + rowText);
            first = false;
        } else {
            out.WriteLine(u',' + rowText);
        }
    }
    out.WriteLine(first ? QStringLiteral("{\"grid\":[]}") : QStringLiteral("]}"));
    out.Commit();
}

}  // namespace grid
