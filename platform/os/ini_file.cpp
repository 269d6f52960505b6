/*
 * Keeps an INI file in memory as an ordered list of sections with key and value lines. The
 * constructor reads and parses the whole file, the Read and Write methods work on the list alone,
 * and UpdateFile writes it all back in the code page found on loading. Comments, blank lines and
 * lines before the first section header are not kept, so a rewritten file lacks them.
 */
#include "platform/os/ini_file.h"

#include <fstream>
#include <iterator>

#include "platform/os/codepages.h"
#include "platform/rtl/conversions.h"

namespace os {

// Lines keep the order of the file and may hold the same key twice; lookups take the first match.
struct TMemIniFile::Section {
    std::u16string Name;
    std::vector<std::pair<std::u16string, std::u16string>> Lines;  // key, value
};

namespace {

// Ignores case for the letters a to z only: "Key" equals "KEY", while accented letters must match
// exactly.
bool SameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Cuts off spaces, tabs and all other units up to U+0020 at both ends; a string made only of these
// becomes empty.
std::u16string Trim(const std::u16string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return s.substr(b, e - b);
}

}  // namespace

// A file that cannot be opened is no error: the object starts empty and keeps the ANSI page, which
// UpdateFile will then use.
TMemIniFile::TMemIniFile(std::filesystem::path file) : fFile(std::move(file)), fCodePage(AnsiCodePage()) {
    std::ifstream in(fFile, std::ios::binary);
    if (!in) return;
    const TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t skip = 0;
    // The byte-order mark alone decides the page; without one the text is read as ANSI.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        fCodePage = cpUTF8;
        skip = 3;
    } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        fCodePage = cpUTF16LE;
        skip = 2;
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        fCodePage = cpUTF16BE;
        skip = 2;
    }
    // The mark is skipped because the decoder would return it as U+FEFF, which Trim does not
    // remove, and a header on the first line would not begin with '['.
    const std::u16string text =
        TEncoding::Create(fCodePage)->GetString(bytes.data() + skip, bytes.size() - skip);
    Section* current = nullptr;
    std::size_t pos = 0;
    // The last line may lack a line break: end is then the text size and pos becomes one more,
    // which ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", pos);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        // CR LF counts as one break. In "a\r\nb" the break is at 1, pos becomes 2 and then 3,
        // where 'b' begins.
        if (end < text.size() && text[end] == u'\r' && pos < text.size() && text[pos] == u'\n') ++pos;
        if (line.empty() || line[0] == u';') continue;
        // A line passing both tests has at least two characters, so the length below cannot wrap
        // around.
        if (line.front() == u'[' && line.back() == u']') {
            const std::u16string name = Trim(line.substr(1, line.size() - 2));
            // A header seen before reopens its section, so the lines of both parts end up
            // together.
            current = Find(name);
            if (!current) {
                fSections.push_back(std::make_unique<Section>(Section{name, {}}));
                current = fSections.back().get();
            }
        } else if (current) {
            // Only the first '=' divides: "a=b=c" is key "a" with value "b=c". A line without one
            // becomes a key with an empty value and is written back with '=' added.
            const std::size_t eq = line.find(u'=');
            if (eq == std::u16string::npos)
                current->Lines.emplace_back(line, std::u16string());
            else
                current->Lines.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
        }
    }
}

// Defined here, where Section is complete, as deleting the sections requires. It saves nothing:
// changes last only if UpdateFile was called.
TMemIniFile::~TMemIniFile() = default;

// Sections are held by pointer, so the result stays valid when fSections grows.
TMemIniFile::Section* TMemIniFile::Find(const std::u16string& section) const {
    for (const auto& s : fSections)
        if (SameName(s->Name, section)) return s.get();
    return nullptr;
}

bool TMemIniFile::SectionExists(const std::u16string& section) const {
    return Find(section) != nullptr;
}

bool TMemIniFile::ValueExists(const std::u16string& section, const std::u16string& key) const {
    if (const Section* s = Find(section))
        for (const auto& [k, v] : s->Lines)
            if (SameName(k, key)) return true;
    return false;
}

std::vector<std::u16string> TMemIniFile::ReadSection(const std::u16string& section) const {
    std::vector<std::u16string> keys;
    if (const Section* s = Find(section))
        for (const auto& line : s->Lines) keys.push_back(line.first);
    return keys;
}

// The fallback is for a missing section or key; a key with an empty value returns the empty
// string.
std::u16string TMemIniFile::ReadString(const std::u16string& section, const std::u16string& key,
                                       const std::u16string& fallback) const {
    if (const Section* s = Find(section))
        for (const auto& [k, v] : s->Lines)
            if (SameName(k, key)) return v;
    return fallback;
}

int32_t TMemIniFile::ReadInteger(const std::u16string& section, const std::u16string& key,
                                 int32_t fallback) const {
    const std::u16string text = ReadString(section, key, std::u16string());
    int32_t value = 0;
    // A missing key arrives here as empty text; text that does not parse gives the fallback.
    return rtl::TryStrToInt(Utf16ToUtf8(text), value) ? value : fallback;
}

// Any integer but 0 is true. The fallback makes the trip as 1 or 0.
bool TMemIniFile::ReadBool(const std::u16string& section, const std::u16string& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

// Changes the first line with this key, the same one ReadString finds, and keeps its spelling and
// place. New keys and sections go to the end.
void TMemIniFile::WriteString(const std::u16string& section, const std::u16string& key,
                              const std::u16string& value) {
    Section* s = Find(section);
    if (!s) {
        fSections.push_back(std::make_unique<Section>(Section{section, {}}));
        s = fSections.back().get();
    }
    for (auto& [k, v] : s->Lines)
        if (SameName(k, key)) {
            v = value;
            return;
        }
    s->Lines.emplace_back(key, value);
}

void TMemIniFile::WriteInteger(const std::u16string& section, const std::u16string& key, int32_t value) {
    WriteString(section, key, Utf8ToUtf16(std::to_string(value)));
}

void TMemIniFile::WriteBool(const std::u16string& section, const std::u16string& key, bool value) {
    WriteString(section, key, value ? u"1" : u"0");
}

void TMemIniFile::UpdateFile() {
    std::u16string text;
    for (const auto& s : fSections) {
        text += u"[" + s->Name + u"]\r\n";
        for (const auto& [k, v] : s->Lines) text += k + u"=" + v + u"\r\n";
        text += u"\r\n";
    }
    // The bytes are complete before the file is opened, since opening truncates it: an error in
    // encoding leaves the old contents alone. Characters a single-byte page lacks are saved as
    // '?'.
    const auto encoding = TEncoding::Create(fCodePage);
    TBytes bytes = encoding->GetPreamble();
    const TBytes body = encoding->GetBytes(text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    std::ofstream out(fFile, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw EIniFileException("Cannot create file " + fFile.string());
}

}  // namespace os
