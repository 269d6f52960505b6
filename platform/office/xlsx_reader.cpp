// Reading a workbook package (.xlsx, .xlsm): the workbook part with its sheet list and date
// system, the shared strings and the cell styles are read at Open; a worksheet's cells are parsed
// only when the sheet is first used, so a climate read touches one sheet of a large workbook.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "platform/office/sheet_store.h"
#include "platform/office/workbook.h"
#include "platform/office/xlsx_parts.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/utf.h"
#include "xml/xmlreader.h"

namespace office {
namespace {

// What one workbook may make us hold beside its caller's bounds (ReadBounds). Parts are streamed,
// never held whole, so memory follows what is kept from them: cells, texts and strings.
constexpr zip_uint64_t kMaxPartSize = zip_uint64_t{256} << 20;  // uncompressed bytes of one part
constexpr long long kMaxCellStyles = 65536;                     // number formats and cell styles
constexpr long long kMaxSheets = 4096;                          // worksheets of one workbook

// The compound-file signature that starts every legacy (.xls) workbook.
bool IsLegacyWorkbook(const std::string& file) {
    static constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::ifstream in(file, std::ios::binary);
    unsigned char head[8] = {};
    return in.read(reinterpret_cast<char*>(head), sizeof head) && std::equal(head, head + 8, kSignature);
}

// One part of the package as a stream of its uncompressed bytes, read as the XML reader asks for
// them. Its size is the one the package declares; a part that holds fewer bytes fails the read.
class PartStream : public xml::TStream {
public:
    PartStream(zip_t* zip, zip_uint64_t index, zip_uint64_t size) : zip_(zip), index_(index), size_(size) {
        Open();
    }
    ~PartStream() override { Close(); }
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override {
        const auto n = static_cast<zip_uint64_t>(std::max<std::int64_t>(
            0, std::min<std::int64_t>(count, static_cast<std::int64_t>(size_ - position_))));
        if (n == 0) return 0;
        const zip_int64_t got = zip_fread(file_, buffer, n);
        if (got <= 0) return 0;
        position_ += static_cast<zip_uint64_t>(got);
        return got;
    }
    std::int64_t Write(const void*, std::int64_t) override {
        throw xml::EWriteError("A workbook part is read only");
    }
    // Forward by reading on, backward by starting over: the reader goes back only to the start.
    std::int64_t Seek(std::int64_t offset, xml::TSeekOrigin origin) override {
        std::int64_t target = offset;
        if (origin == xml::TSeekOrigin::soCurrent) target += static_cast<std::int64_t>(position_);
        if (origin == xml::TSeekOrigin::soEnd) target += static_cast<std::int64_t>(size_);
        target = std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(size_));
        if (static_cast<zip_uint64_t>(target) < position_) {
            Close();
            Open();
        }
        char skip[4096];
        while (position_ < static_cast<zip_uint64_t>(target))
            if (Read(skip,
                     std::min<std::int64_t>(sizeof skip, target - static_cast<std::int64_t>(position_))) == 0)
                throw xml::EReadError("Stream read error");
        return static_cast<std::int64_t>(position_);
    }
    std::int64_t GetSize() override { return static_cast<std::int64_t>(size_); }

private:
    void Open() {
        file_ = zip_fopen_index(zip_, index_, 0);
        if (file_ == nullptr) throw xml::EReadError("Stream read error");
        position_ = 0;
    }
    void Close() {
        if (file_ != nullptr) zip_fclose(file_);
        file_ = nullptr;
    }
    zip_t* zip_;
    zip_uint64_t index_, size_, position_ = 0;
    zip_file_t* file_ = nullptr;
};

class Package {
public:
    // The package of an open file, which it then owns.
    Package(const std::string& file, int fd) : file_(file) {
        int err = 0;
        zip_ = zip_fdopen(fd, ZIP_RDONLY, &err);
        if (zip_ == nullptr) {
            ::close(fd);
            throw EOleException("'" + file + "' is not a workbook that can be opened");
        }
    }
    Package(const std::string& file, const ReadBounds& bounds) : file_(file), bounds_(bounds) {
        int err = 0;
        zip_ = zip_open(file.c_str(), ZIP_RDONLY, &err);
        if (zip_ == nullptr && IsLegacyWorkbook(file))
            throw EOleException(
                "'" + file +
                "' is a legacy .xls workbook; only .xlsx and .xlsm workbooks can be opened (save it "
                "as .xlsx in a spreadsheet program first)");
        if (zip_ == nullptr) throw EOleException("'" + file + "' is not a workbook that can be opened");
    }
    ~Package() {
        if (zip_ != nullptr) zip_discard(zip_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    const std::string& File() const { return file_; }
    const ReadBounds& Bounds() const { return bounds_; }
    zip_t* Zip() const { return zip_; }

    // The part as a stream, or none when the package has no such part. A part larger than the
    // bound is refused before any of it is read.
    std::unique_ptr<PartStream> Open(const std::string& name, zip_uint64_t most = kMaxPartSize) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip_, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            !(st.valid & ZIP_STAT_INDEX))
            return nullptr;
        if (st.size > most)
            throw EOleException("The workbook part '" + name + "' of '" + file_ + "' takes " +
                                std::to_string(st.size) + " bytes uncompressed, more than the " +
                                std::to_string(most) + " a part may take");
        return std::make_unique<PartStream>(zip_, st.index, st.size);
    }

    // "The worksheet part 'p' of 'f' holds more than n what": a part that went past a bound.
    [[noreturn]] void TooMany(const std::string& part, long long bound, const std::string& what) const {
        throw EOleException("The workbook part '" + part + "' of '" + file_ + "' holds more than " +
                            std::to_string(bound) + " " + what + ", " + bounds_.Most);
    }

private:
    std::string file_;
    ReadBounds bounds_;
    zip_t* zip_ = nullptr;
};

std::string Utf8(const std::u16string& s) {
    return rtl::Utf16ToUtf8(s);
}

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

// Streams the part through the handler; False when the package has no such part.
bool ParseXml(const Package& pkg, const std::string& part, const XmlHandler& h,
              zip_uint64_t most = kMaxPartSize) {
    const auto stream = pkg.Open(part, most);
    if (!stream) return false;
    xml::TXMLReader reader;
    reader.ReaderSettings().SetLineBreak(xml::lbLF);
    reader.ReaderSettings().SetErrorHandling(xml::ehRaise);
    reader.ReaderSettings().SetCancelRequest(pkg.Bounds().Cancel);
    reader.ReaderSettings().SetCancelPoll(pkg.Bounds().Poll);
    xml::TXMLReaderTokenList attributes;
    reader.SetAttributeTokens(&attributes);
    reader.InitStream(*stream);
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
                case xml::rtAttribute: attrs[LocalName(token->TokenName)] = Utf8(token->TokenValue); break;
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
                default: break;
            }
        }
    } catch (const EOleException&) {
        throw;
    } catch (const rtl::Exception& e) {
        throw EOleException("The workbook part '" + part + "' of '" + pkg.File() +
                            "' is damaged: " + e.what());
    }
    return true;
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

std::map<std::string, std::pair<std::string, std::string>> ReadRelationships(
    const Package& pkg, const std::string& relsPart, const std::string& folder,
    zip_uint64_t most = kMaxPartSize) {
    std::map<std::string, std::pair<std::string, std::string>> rels;  // id → (type, part)
    XmlHandler h;
    h.open = [&](const std::string& name, const std::map<std::string, std::string>& a) {
        if (name == "Relationship" && Attr(a, "TargetMode") != "External")
            rels[Attr(a, "Id")] = {Attr(a, "Type"), ResolveTarget(folder, Attr(a, "Target"))};
    };
    ParseXml(pkg, relsPart, h, most);
    return rels;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether a number format shows a date or time: the built-in ones by id, custom ones by their
// code (d, m, y, h or s outside quotes, brackets and escapes; [h] and [mm] durations count too).
bool IsDateFormat(int id, const std::string& code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.empty()) return false;
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '\\' || c == '_' || c == '*')
            ++i;
        else if (c == '[') {
            const size_t close = code.find(']', i);
            const std::string inner =
                code.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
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

// A whole decimal number in lo..hi, as an attribute of type unsignedInt or int holds it: digits
// with an optional leading minus and nothing else around them.
bool ParseInteger(std::string_view s, long long lo, long long hi, long long& v) {
    long long x = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), x);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || x < lo || x > hi) return false;
    v = x;
    return true;
}

// Reads a fixed-width run of digits at pos, as the parts of an ISO 8601 date and time have.
bool DateDigits(std::string_view s, size_t& pos, size_t width, int& v) {
    if (pos + width > s.size()) return false;
    for (size_t i = pos; i < pos + width; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    std::from_chars(s.data() + pos, s.data() + pos + width, v);
    pos += width;
    return true;
}

bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// ISO 8601 "2018-01-02", "2018-01-02T06:00:00" or "2018-01-02T06:00:00.250" as a day number;
// "T06:00" (no seconds) and a final "Z" are allowed, anything else is not a date.
bool ParseIsoDate(const std::string& s, double& day) {
    size_t pos = 0;
    int y, m, d, hh = 0, mm = 0, ss = 0, ms = 0;
    if (!DateDigits(s, pos, 4, y) || !Expect(s, pos, '-') || !DateDigits(s, pos, 2, m) ||
        !Expect(s, pos, '-') || !DateDigits(s, pos, 2, d))
        return false;
    if (pos < s.size() && s[pos] == 'T') {
        ++pos;
        if (!DateDigits(s, pos, 2, hh) || !Expect(s, pos, ':') || !DateDigits(s, pos, 2, mm)) return false;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!DateDigits(s, pos, 2, ss)) return false;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                const size_t first = pos;
                int scale = 100;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    ms += (s[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
                if (pos == first) return false;
            }
        }
        if (pos < s.size() && s[pos] == 'Z') ++pos;
    }
    if (pos != s.size()) return false;
    double date, time = 0;
    if (!rtl::TryEncodeDate(y, m, d, date) || !rtl::TryEncodeTime(hh, mm, ss, ms, time)) return false;
    day = date + time;
    return true;
}

// A cell's number as xsd:double writes it, finite; nothing may stand around it.
bool ParseNumber(std::string_view s, double& v) {
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-') return false;
    }
    if (s.empty()) return false;
    double x = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), x);
    if (r.ptr != s.data() + s.size()) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is no number.
        if (std::fabs(std::strtod(std::string(s).c_str(), nullptr)) > 1.0) return false;
        x = 0;
    } else if (r.ec != std::errc() || !std::isfinite(x)) {
        return false;
    }
    v = x;
    return true;
}

struct BookInfo {
    std::vector<std::string> sharedStrings;
    std::vector<bool> dateStyles;  // by cell style index
    bool date1904 = false;
};

// Reads one worksheet part into the sheet's store, a block per row.
void LoadSheet(const Package& pkg, const std::string& part, const BookInfo& info, SheetStore& store) {
    const ReadBounds& bounds = pkg.Bounds();
    store.SetReadCancel(bounds.Cancel, bounds.Poll);
    int row = 0, col = 0;
    long long cells = 0, textBytes = 0;  // kept so far, against the sheet's bounds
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
            long long r = row + 1;
            if (a.count("r") != 0 && !ParseInteger(Attr(a, "r"), 1, kMaxRows, r))
                throw EOleException("The row number '" + Attr(a, "r") + "' of '" + part + "' is not valid");
            if (r > kMaxRows) throw EOleException("A row number of '" + part + "' is out of range");
            row = static_cast<int>(r);
            col = 0;
        } else if (name == "c") {
            const std::string ref = Attr(a, "r");
            int r = row, c = col + 1;
            if (a.count("r") != 0 && !ParseCellReference(ref, r, c))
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
    // A value is one token as a rule; pieces split by comments or references are bounded too.
    const auto append = [&](std::u16string& to, const std::u16string& t) {
        if (static_cast<long long>(to.size() + t.size()) > xml::kDefaultMaxTokenLength)
            pkg.TooMany(part, xml::kDefaultMaxTokenLength, "characters in one cell");
        to += t;
    };
    h.text = [&](const std::u16string& t) {
        if (inValue)
            append(value, t);
        else if (inInline)
            append(inlineText, t);
    };
    h.close = [&](const std::string& name) {
        if (name == "v")
            inValue = false;
        else if (name == "is")
            inInline = false;
        else if (name == "row")
            flushRow();
        else if (name == "c" && inCell) {
            inCell = false;
            const std::string v = Utf8(value);
            // "'x' of cell B5 of 'xl/worksheets/sheet1.xml'": a refused value names its cell.
            const auto of = [&](const std::string& what) {
                return what + " '" + v + "' of cell " + ColumnLetters(col) + std::to_string(row) + " of '" +
                       part + "' is not valid";
            };
            Variant cell = Empty{};
            if (type == "s") {
                long long idx = 0;
                if (!ParseInteger(v, 0, static_cast<long long>(info.sharedStrings.size()) - 1, idx))
                    throw EOleException(of("The shared-string index"));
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
                if (!ParseIsoDate(v, day)) throw EOleException(of("The date"));
                cell = DateValue{day};
            } else if (!v.empty()) {
                double number;
                if (!ParseNumber(v, number)) throw EOleException(of("The number"));
                long long s = 0;
                if (!style.empty() && !ParseInteger(style, 0, std::numeric_limits<int>::max(), s))
                    throw EOleException("The style index '" + style + "' of cell " + ColumnLetters(col) +
                                        std::to_string(row) + " of '" + part + "' is not valid");
                const bool isDate = static_cast<size_t>(s) < info.dateStyles.size() &&
                                    info.dateStyles[static_cast<size_t>(s)];
                if (isDate)
                    cell = DateValue{number + (info.date1904 ? 1462.0 : 0.0)};
                else
                    cell = number;
            }
            if (!std::holds_alternative<Empty>(cell)) {
                if (const auto* text = std::get_if<std::string>(&cell))
                    if ((textBytes += static_cast<long long>(text->size())) > bounds.TextBytes)
                        pkg.TooMany(part, bounds.TextBytes, "bytes of cell text");
                if (const auto* error = std::get_if<ErrorValue>(&cell))
                    if ((textBytes += static_cast<long long>(error->text.size())) > bounds.TextBytes)
                        pkg.TooMany(part, bounds.TextBytes, "bytes of cell text");
                auto [it, added] = rowCells.insert_or_assign(col, std::move(cell));
                if (added && ++cells > bounds.SheetCells) pkg.TooMany(part, bounds.SheetCells, "cells");
            }
        }
    };
    if (!ParseXml(pkg, part, h))
        throw EOleException("The worksheet part '" + part + "' of '" + pkg.File() + "' is missing");
    flushRow();
}

// The package of a regular file, never opening anything else (a FIFO would hold the caller).
std::unique_ptr<Package> OpenRegularPackage(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EOleException("'" + fileName + "' cannot be opened: " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EOleException("'" + fileName + "' is not a regular file");
    }
    return std::make_unique<Package>(fileName, fd);
}

}  // namespace

std::string PackageDigest(const std::string& fileName) {
    // A results workbook has a sheet part for each of at most a few hundred sheets and eight
    // other parts; a package of far more is no one's of ours, and listing it would not be cheap.
    constexpr zip_int64_t kMostParts = kMaxSheets + 64;
    const std::unique_ptr<Package> pkg = OpenRegularPackage(fileName);
    const zip_int64_t count = zip_get_num_entries(pkg->Zip(), 0);
    if (count < 0 || count > kMostParts)
        throw EOleException("'" + fileName + "' holds more parts than a workbook of ours");
    std::vector<xlsx::PartSum> parts;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        constexpr zip_uint64_t kNeeded = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC;
        if (zip_stat_index(pkg->Zip(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 ||
            (st.valid & kNeeded) != kNeeded)
            throw EOleException("'" + fileName + "' has a part whose name, size or CRC cannot be read");
        parts.push_back({st.name, st.size, st.crc});
    }
    return xlsx::PartsDigest(std::move(parts));
}

std::map<std::string, std::string> ReadCustomProperties(const std::string& fileName) {
    // The properties of one document and the package's relationships take a few hundred bytes; a
    // part far larger is no one's, and reading it would not be the cheap look this is.
    constexpr zip_uint64_t kMostPart = zip_uint64_t{1} << 20;
    const std::unique_ptr<Package> opened = OpenRegularPackage(fileName);
    const Package& pkg = *opened;
    std::string part = xlsx::kCustomPropertiesPart;
    for (const auto& [id, rel] : ReadRelationships(pkg, "_rels/.rels", "", kMostPart))
        if (EndsWith(rel.first, "/custom-properties")) part = rel.second;
    std::map<std::string, std::string> properties;
    std::string name;
    std::u16string value;
    int depth = 0;  // 1 inside a property, 2 inside its value
    XmlHandler h;
    h.open = [&](const std::string& element, const std::map<std::string, std::string>& a) {
        if (depth == 0 && element == "property") {
            name = Attr(a, "name");
            value.clear();
            depth = 1;
        } else if (depth >= 1) {
            ++depth;
        }
    };
    h.text = [&](const std::u16string& t) {
        if (depth == 2) value += t;
    };
    h.close = [&](const std::string&) {
        if (depth == 1 && !name.empty()) properties[name] = Utf8(value);
        if (depth > 0) --depth;
    };
    ParseXml(pkg, part, h, kMostPart);
    return properties;
}

Workbook& Workbooks::Open(const std::string& fileName, const ReadBounds& bounds) {
    auto pkg = std::make_shared<Package>(fileName, bounds);

    // The main part from the package relationships (xl/workbook.xml in every file we know).
    std::string bookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : ReadRelationships(*pkg, "_rels/.rels", ""))
        if (EndsWith(rel.first, "/officeDocument")) bookPart = rel.second;
    const std::string folder = bookPart.substr(0, bookPart.rfind('/') + 1);
    const std::string relsPart = folder + "_rels/" + bookPart.substr(folder.size()) + ".rels";
    const auto rels = ReadRelationships(*pkg, relsPart, folder);

    auto info = std::make_shared<BookInfo>();
    std::vector<std::pair<std::string, std::string>> sheets;  // name, part
    int activeTab = 0, sheetElements = 0, activeSheet = 0;    // the tab shown first, among all sheets
    {
        XmlHandler h;
        h.open = [&](const std::string& name, const std::map<std::string, std::string>& a) {
            if (name == "workbookPr") {
                const std::string d = Attr(a, "date1904");
                info->date1904 = d == "1" || d == "true";
            } else if (name == "workbookView") {
                const std::string tab = Attr(a, "activeTab");
                int n = 0;
                if (!tab.empty() && std::from_chars(tab.data(), tab.data() + tab.size(), n).ec == std::errc())
                    activeTab = n;
            } else if (name == "sheet") {
                if (sheetElements >= kMaxSheets) pkg->TooMany(bookPart, kMaxSheets, "sheets");
                auto rel = rels.find(Attr(a, "id"));
                if (sheetElements++ == activeTab) activeSheet = static_cast<int>(sheets.size()) + 1;
                if (rel != rels.end() && EndsWith(rel->second.first, "/worksheet"))
                    sheets.emplace_back(Attr(a, "name"), rel->second.second);
                else if (activeSheet == static_cast<int>(sheets.size()) + 1)
                    activeSheet = 0;  // the active tab is a chart sheet
            }
        };
        if (!ParseXml(*pkg, bookPart, h)) throw EOleException("'" + fileName + "' holds no workbook");
    }

    for (const auto& [id, rel] : rels) {
        if (EndsWith(rel.first, "/sharedStrings")) {
            const std::string part = rel.second;
            long long textBytes = 0;
            std::u16string current;
            bool inSi = false, inT = false;
            int phonetic = 0;
            XmlHandler h;
            h.open = [&](const std::string& name, const std::map<std::string, std::string>&) {
                if (name == "si")
                    inSi = true, current.clear();
                else if (name == "rPh")
                    ++phonetic;
                else if (name == "t" && inSi && phonetic == 0)
                    inT = true;
            };
            h.text = [&](const std::u16string& t) {
                if (!inT) return;
                if (static_cast<long long>(current.size() + t.size()) > xml::kDefaultMaxTokenLength)
                    pkg->TooMany(part, xml::kDefaultMaxTokenLength, "characters in one string");
                current += t;
            };
            h.close = [&](const std::string& name) {
                if (name == "t")
                    inT = false;
                else if (name == "rPh")
                    --phonetic;
                else if (name == "si") {
                    if (static_cast<long long>(info->sharedStrings.size()) >= bounds.SharedStrings)
                        pkg->TooMany(part, bounds.SharedStrings, "shared strings");
                    info->sharedStrings.push_back(Utf8(current));
                    if ((textBytes += static_cast<long long>(info->sharedStrings.back().size())) >
                        bounds.TextBytes)
                        pkg->TooMany(part, bounds.TextBytes, "bytes of shared strings");
                    inSi = false;
                }
            };
            ParseXml(*pkg, part, h);
        } else if (EndsWith(rel.first, "/styles")) {
            std::map<int, std::string> formats;
            bool inXfs = false;
            XmlHandler h;
            // A format id is refused when it is no number; a cell style without one uses General (0).
            const std::string part = rel.second;
            const auto formatId = [&](const std::map<std::string, std::string>& a) {
                long long value = 0;
                if (a.count("numFmtId") != 0 &&
                    !ParseInteger(Attr(a, "numFmtId"), 0, std::numeric_limits<int>::max(), value))
                    throw EOleException("The number format id '" + Attr(a, "numFmtId") + "' of '" + part +
                                        "' is not valid");
                return static_cast<int>(value);
            };
            h.open = [&](const std::string& name, const std::map<std::string, std::string>& a) {
                if (name == "numFmt") {
                    formats[formatId(a)] = Attr(a, "formatCode");
                    if (static_cast<long long>(formats.size()) > kMaxCellStyles)
                        pkg->TooMany(part, kMaxCellStyles, "number formats");
                } else if (name == "cellXfs")
                    inXfs = true;
                else if (name == "xf" && inXfs) {
                    if (static_cast<long long>(info->dateStyles.size()) >= kMaxCellStyles)
                        pkg->TooMany(part, kMaxCellStyles, "cell styles");
                    const int styleFormat = formatId(a);
                    auto f = formats.find(styleFormat);
                    info->dateStyles.push_back(
                        IsDateFormat(styleFormat, f == formats.end() ? "" : f->second));
                }
            };
            h.close = [&](const std::string& name) {
                if (name == "cellXfs") inXfs = false;
            };
            ParseXml(*pkg, part, h);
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
    if (activeSheet >= 1 && activeSheet <= book.WorksheetCount()) book.SetActive(activeSheet);
    book.MarkSaved();
    return book;
}

}  // namespace office
