// Reading a workbook package (.xlsx, .xlsm): the workbook part with its sheet list and date
// system, the shared strings and the cell styles are read at Open; a worksheet's cells are parsed
// only when the sheet is first used, so a climate read touches one sheet of a large workbook.
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/office/sheet_store.h"
#include "platform/office/workbook.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/utf.h"
#include "xml/xmlreader.h"

namespace office {
namespace {

// A package entry larger than this is not a workbook part we can hold.
constexpr zip_uint64_t kMaxPartSize = 1ull << 30;

class Package {
public:
    explicit Package(const std::string& file) {
        int err = 0;
        zip_ = zip_open(file.c_str(), ZIP_RDONLY, &err);
        if (zip_ == nullptr) throw EOleException("'" + file + "' is not a workbook that can be opened");
    }
    ~Package() {
        if (zip_ != nullptr) zip_discard(zip_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    std::optional<std::vector<uint8_t>> Read(const std::string& name) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip_, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
        if (st.size > kMaxPartSize) throw EOleException("The workbook part '" + name + "' is too large");
        zip_file_t* f = zip_fopen(zip_, name.c_str(), 0);
        if (f == nullptr) return std::nullopt;
        std::vector<uint8_t> bytes(static_cast<size_t>(st.size));
        zip_int64_t got = bytes.empty() ? 0 : zip_fread(f, bytes.data(), bytes.size());
        zip_fclose(f);
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
            throw EOleException("The workbook part '" + name + "' cannot be read");
        return bytes;
    }

private:
    zip_t* zip_ = nullptr;
};

std::string Utf8(const std::u16string& s) { return rtl::Utf16ToUtf8(s); }

std::string LocalName(const std::u16string& name) {
    const size_t colon = name.find(u':');
    return Utf8(colon == std::u16string::npos ? name : name.substr(colon + 1));
}

// Walks the elements of one XML part: open (name, attributes, self-closing), text and close.
struct XmlHandler {
    std::function<void(const std::string&, const std::map<std::string, std::string>&)> open;
    std::function<void(const std::string&)> close;
    std::function<void(const std::u16string&)> text;
};

void ParseXml(const std::vector<uint8_t>& bytes, const std::string& part, const XmlHandler& h) {
    xml::TXMLReader reader;
    reader.ReaderSettings().SetLineBreak(xml::lbLF);
    reader.ReaderSettings().SetErrorHandling(xml::ehRaise);
    xml::TXMLReaderTokenList attributes;
    reader.SetAttributeTokens(&attributes);
    reader.InitBuffer(bytes);
    xml::PXMLReaderToken token = nullptr;
    std::string element;
    std::map<std::string, std::string> attrs;
    try {
        while (reader.ReadNextToken(token)) {
            switch (token->TokenType) {
                case xml::rtOpenElement:
                    element = LocalName(token->TokenName);
                    attrs.clear();
                    break;
                case xml::rtAttribute:
                    attrs[LocalName(token->TokenName)] = Utf8(token->TokenValue);
                    break;
                case xml::rtFinishOpenElement:
                    if (h.open) h.open(element, attrs);
                    break;
                case xml::rtFinishOpenElementClose:
                    if (h.open) h.open(element, attrs);
                    if (h.close) h.close(element);
                    break;
                case xml::rtCloseElement:
                    if (h.close) h.close(LocalName(token->TokenName));
                    break;
                case xml::rtText:
                case xml::rtCData:
                    if (h.text) h.text(token->TokenValue);
                    break;
                default:
                    break;
            }
        }
    } catch (const EOleException&) {
        throw;
    } catch (const rtl::Exception& e) {
        throw EOleException("The workbook part '" + part + "' is damaged: " + e.what());
    }
}

std::string Attr(const std::map<std::string, std::string>& a, const std::string& name) {
    auto it = a.find(name);
    return it == a.end() ? std::string() : it->second;
}

// "xl/worksheets/sheet1.xml" from a relationship target relative to the part's folder.
std::string ResolveTarget(const std::string& folder, const std::string& target) {
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string p = path.substr(start, slash - start);
        if (p == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!p.empty() && p != ".") {
            parts.push_back(p);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::map<std::string, std::pair<std::string, std::string>> ReadRelationships(const Package& pkg, const std::string& relsPart,
                                                                            const std::string& folder) {
    std::map<std::string, std::pair<std::string, std::string>> rels;  // id → (type, part)
    auto bytes = pkg.Read(relsPart);
    if (!bytes) return rels;
    XmlHandler h;
    h.open = [&](const std::string& name, const std::map<std::string, std::string>& a) {
        if (name == "Relationship" && Attr(a, "TargetMode") != "External")
            rels[Attr(a, "Id")] = {Attr(a, "Type"), ResolveTarget(folder, Attr(a, "Target"))};
    };
    ParseXml(*bytes, relsPart, h);
    return rels;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether a number format shows a date or time: the built-in ones by id, custom ones by their
// code (d, m, y, h or s outside quotes, brackets and escapes; [h] and [mm] durations count too).
bool IsDateFormat(int id, const std::string& code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58)) return true;
    if (code.empty()) return false;
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') quoted = true;
        else if (c == '\\' || c == '_' || c == '*') ++i;
        else if (c == '[') {
            const size_t close = code.find(']', i);
            const std::string inner = code.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            if (!inner.empty() && (inner[0] == 'h' || inner[0] == 'H' || inner[0] == 'm' || inner[0] == 'M' ||
                                   inner[0] == 's' || inner[0] == 'S'))
                return true;
            if (close == std::string::npos) break;
            i = close;
        } else if (std::string("dmyhsDMYHS").find(c) != std::string::npos) {
            return true;
        } else if (c == ';') {
            break;  // the first section decides
        }
    }
    return false;
}

// ISO 8601 "2018-01-02" or "2018-01-02T06:00:00" as a day number.
bool ParseIsoDate(const std::string& s, double& day) {
    int y, m, d, hh = 0, mm = 0, ss = 0;
    if (std::sscanf(s.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return false;
    const size_t t = s.find('T');
    if (t != std::string::npos) std::sscanf(s.c_str() + t + 1, "%d:%d:%d", &hh, &mm, &ss);
    double date, time = 0;
    if (!rtl::TryEncodeDate(y, m, d, date) || !rtl::TryEncodeTime(hh, mm, ss, 0, time)) return false;
    day = date + time;
    return true;
}

bool ParseNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(v);
}

struct BookInfo {
    std::vector<std::string> sharedStrings;
    std::vector<bool> dateStyles;  // by cell style index
    bool date1904 = false;
};

// Reads one worksheet part into the sheet's store, a block per row.
void LoadSheet(const Package& pkg, const std::string& part, const BookInfo& info, SheetStore& store) {
    auto bytes = pkg.Read(part);
    if (!bytes) throw EOleException("The worksheet part '" + part + "' is missing");
    int row = 0, col = 0;
    std::map<int, Variant> rowCells;
    std::string type, style;
    std::u16string value, inlineText;
    bool inValue = false, inInline = false, inCell = false;
    auto flushRow = [&] {
        if (rowCells.empty()) return;
        const int first = rowCells.begin()->first, last = rowCells.rbegin()->first;
        VariantArray a(1, last - first + 1);
        for (auto& [c, v] : rowCells) a.At(0, c - first) = std::move(v);
        store.AddBlock(row, first, a, 1, last - first + 1);
        rowCells.clear();
    };
    XmlHandler h;
    h.open = [&](const std::string& name, const std::map<std::string, std::string>& a) {
        if (name == "row") {
            flushRow();
            const std::string r = Attr(a, "r");
            row = r.empty() ? row + 1 : std::atoi(r.c_str());
            if (row < 1 || row > kMaxRows) throw EOleException("A row number of '" + part + "' is out of range");
            col = 0;
        } else if (name == "c") {
            const std::string ref = Attr(a, "r");
            int r = row, c = col + 1;
            if (!ref.empty() && !ParseCellReference(ref, r, c))
                throw EOleException("The cell reference '" + ref + "' of '" + part + "' is not valid");
            if (c < 1 || c > kMaxColumns) throw EOleException("A column of '" + part + "' is out of range");
            if (r != row) {  // a cell that names another row than its row element
                flushRow();
                row = r;
            }
            col = c;
            type = Attr(a, "t");
            style = Attr(a, "s");
            value.clear();
            inlineText.clear();
            inCell = true;
        } else if (name == "v" && inCell) {
            inValue = true;
        } else if (name == "is" && inCell) {
            inInline = true;
        }
    };
    h.text = [&](const std::u16string& t) {
        if (inValue) value += t;
        else if (inInline) inlineText += t;
    };
    h.close = [&](const std::string& name) {
        if (name == "v") inValue = false;
        else if (name == "is") inInline = false;
        else if (name == "row") flushRow();
        else if (name == "c" && inCell) {
            inCell = false;
            const std::string v = Utf8(value);
            Variant cell = Empty{};
            if (type == "s") {
                const long idx = std::strtol(v.c_str(), nullptr, 10);
                if (idx < 0 || static_cast<size_t>(idx) >= info.sharedStrings.size())
                    throw EOleException("A shared-string index of '" + part + "' is out of range");
                cell = info.sharedStrings[static_cast<size_t>(idx)];
            } else if (type == "inlineStr") {
                cell = Utf8(inlineText);
            } else if (type == "str") {
                cell = v;
            } else if (type == "b") {
                cell = v == "1" || v == "true";
            } else if (type == "e") {
                cell = ErrorValue{v};
            } else if (type == "d") {
                double day;
                if (!ParseIsoDate(v, day)) throw EOleException("The date '" + v + "' of '" + part + "' is not valid");
                cell = DateValue{day};
            } else if (!v.empty()) {
                double number;
                if (!ParseNumber(v, number)) throw EOleException("The number '" + v + "' of '" + part + "' is not valid");
                const long s = style.empty() ? 0 : std::strtol(style.c_str(), nullptr, 10);
                const bool isDate = s >= 0 && static_cast<size_t>(s) < info.dateStyles.size() && info.dateStyles[static_cast<size_t>(s)];
                if (isDate) cell = DateValue{number + (info.date1904 ? 1462.0 : 0.0)};
                else cell = number;
            }
            if (!std::holds_alternative<Empty>(cell)) rowCells[col] = std::move(cell);
        }
    };
    ParseXml(*bytes, part, h);
    flushRow();
}

}  // namespace

Workbook& Workbooks::Open(const std::string& fileName) {
    auto pkg = std::make_shared<Package>(fileName);

    // The main part from the package relationships (xl/workbook.xml in every file we know).
    std::string bookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : ReadRelationships(*pkg, "_rels/.rels", ""))
        if (EndsWith(rel.first, "/officeDocument")) bookPart = rel.second;
    const std::string folder = bookPart.substr(0, bookPart.rfind('/') + 1);
    const std::string relsPart = folder + "_rels/" + bookPart.substr(folder.size()) + ".rels";
    const auto rels = ReadRelationships(*pkg, relsPart, folder);

    auto info = std::make_shared<BookInfo>();
    std::vector<std::pair<std::string, std::string>> sheets;  // name, part
    auto bookBytes = pkg->Read(bookPart);
    if (!bookBytes) throw EOleException("'" + fileName + "' holds no workbook");
    {
        XmlHandler h;
        h.open = [&](const std::string& name, const std::map<std::string, std::string>& a) {
            if (name == "workbookPr") {
                const std::string d = Attr(a, "date1904");
                info->date1904 = d == "1" || d == "true";
            } else if (name == "sheet") {
                auto rel = rels.find(Attr(a, "id"));
                if (rel != rels.end() && EndsWith(rel->second.first, "/worksheet")) sheets.emplace_back(Attr(a, "name"), rel->second.second);
            }
        };
        ParseXml(*bookBytes, bookPart, h);
    }

    for (const auto& [id, rel] : rels) {
        if (EndsWith(rel.first, "/sharedStrings")) {
            auto bytes = pkg->Read(rel.second);
            if (!bytes) continue;
            std::u16string current;
            bool inSi = false, inT = false;
            int phonetic = 0;
            XmlHandler h;
            h.open = [&](const std::string& name, const std::map<std::string, std::string>&) {
                if (name == "si") inSi = true, current.clear();
                else if (name == "rPh") ++phonetic;
                else if (name == "t" && inSi && phonetic == 0) inT = true;
            };
            h.text = [&](const std::u16string& t) {
                if (inT) current += t;
            };
            h.close = [&](const std::string& name) {
                if (name == "t") inT = false;
                else if (name == "rPh") --phonetic;
                else if (name == "si") {
                    info->sharedStrings.push_back(Utf8(current));
                    inSi = false;
                }
            };
            ParseXml(*bytes, rel.second, h);
        } else if (EndsWith(rel.first, "/styles")) {
            auto bytes = pkg->Read(rel.second);
            if (!bytes) continue;
            std::map<int, std::string> formats;
            bool inXfs = false;
            XmlHandler h;
            h.open = [&](const std::string& name, const std::map<std::string, std::string>& a) {
                if (name == "numFmt") formats[std::atoi(Attr(a, "numFmtId").c_str())] = Attr(a, "formatCode");
                else if (name == "cellXfs") inXfs = true;
                else if (name == "xf" && inXfs) {
                    const int formatId = std::atoi(Attr(a, "numFmtId").c_str());
                    auto f = formats.find(formatId);
                    info->dateStyles.push_back(IsDateFormat(formatId, f == formats.end() ? "" : f->second));
                }
            };
            h.close = [&](const std::string& name) {
                if (name == "cellXfs") inXfs = false;
            };
            ParseXml(*bytes, rel.second, h);
        }
    }

    Purge();
    books_.push_back(std::make_unique<Workbook>(fileName));
    Workbook& book = *books_.back();
    book.SetDate1904(info->date1904);
    for (const auto& [name, part] : sheets) {
        Worksheet& sheet = book.AppendSheet(name.empty() ? "Sheet" : name);
        const std::string p = part;
        sheet.SetPendingLoad([pkg, info, p](SheetStore& store) { LoadSheet(*pkg, p, *info, store); });
    }
    if (book.WorksheetCount() == 0) throw EOleException("'" + fileName + "' holds no worksheet");
    book.MarkSaved();
    return book;
}

}  // namespace office
