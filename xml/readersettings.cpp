/*
 * Loads entity declarations from DTD text and expands references to entities and characters.
 * LoadDTD scans for "<!ENTITY" and hands over to ReadEntityDeclaration, which builds the value
 * through ExpandEntityInValue and ParseEntityReference and stores it in the entity list.
 * References are expanded while a value is being declared, so the list holds finished text and a
 * lookup needs no recursion. Errors go through the reader, whose ParseError state decides whether
 * work goes on. Expansion lengths are summed in the settings, and LoadDTDFromStream zeroes the sum
 * before it loads.
 */
#include "xml/readersettings.h"

#include <algorithm>
#include <cstring>

namespace xml {

void TXMLReaderEntityList::Clear() {
    fList.Clear();
    fList.Add(u"quot", u"\"");
    fList.Add(u"amp", u"&");
    fList.Add(u"apos", u"'");
    fList.Add(u"lt", u"<");
    fList.Add(u"gt", u">");
}

void TXMLReaderSettings::AssignTo(TXMLReaderSettings& dest) const {
    if (&dest == this) return;
    dest.fBreakReading = fBreakReading;
    dest.fLineBreak = fLineBreak;
    dest.fStrictXML = fStrictXML;
    dest.fRecognizeXMLDeclaration = fRecognizeXMLDeclaration;
    dest.fExpandEntities = fExpandEntities;
    dest.fErrorHandling = fErrorHandling;
    dest.fMaxTokenLength = fMaxTokenLength;
    dest.fMaxDepth = fMaxDepth;
    dest.fMaxAttributes = fMaxAttributes;
    dest.fMaxNodeCount = fMaxNodeCount;
    dest.fCancelRequest = fCancelRequest;
    dest.fCancelPoll = fCancelPoll;
    fEntityList.AssignTo(dest.fEntityList);
}

// The sum keeps a length that was refused. Sixteen values of 1 Mi units reach the cap of 16 Mi
// exactly and pass; one unit more fails, as does whatever is charged after it until
// ResetExpansion.
bool TXMLReaderSettings::ChargeExpansion(std::size_t length) {
    fExpanded += length;
    return fExpanded <= kMaxTotalEntityExpansion;
}

void ProcessLineBreak(char16_t c, const TXMLReaderSettings& settings, TOTextReader& reader,
                      std::u16string& buffer) {
    if (settings.LineBreak() == lbDoNotProcess) {
        buffer.push_back(c);
        return;
    }
    if (c == u'\r') {
        // Looks one character ahead: CR LF gives one break, while in CR CR the second CR goes back
        // and makes its own.
        char16_t next = 0;
        if (reader.ReadNextChar(next) && next != u'\n') reader.UndoRead();
    }
    buffer += XMLLineBreakText(settings.LineBreak());
}

namespace {

// Digits of a character reference; False when there are none or the number lies outside Unicode.
bool ParseCodePoint(std::u16string_view digits, bool hex, std::uint32_t& code) {
    if (digits.empty()) return false;
    std::uint64_t n = 0;
    for (char16_t d : digits) {
        // The caller passes only digits that fit the base. Setting bit 0x20 lowers a letter: 'F'
        // becomes 'f', which gives 15.
        const unsigned v = d <= u'9' ? d - u'0' : (d | 0x20) - u'a' + 10;
        n = n * (hex ? 16 : 10) + v;
        // Stopping at the first excess keeps n small, so no length of digit string can overflow
        // it.
        if (n > 0x10FFFF) return false;
    }
    code = static_cast<std::uint32_t>(n);
    return true;
}

}  // namespace

// A reference ended by ';' is consumed whole even if it fails; one that breaks off gives back the
// character that ended it. For "&foo bar" raw is "&foo", the space is read again, and the result
// is False.
bool ParseEntityReference(TXMLReaderSettings& settings, TOTextReader& reader, std::u16string& value,
                          std::u16string& name, std::u16string& raw) {
    // Every branch below runs on to the matching Unblock call, so none may return early.
    reader.BlockFlushTempBuffer();
    value.clear();
    name.clear();
    raw = u"&";
    bool ok = false;
    char16_t c = 0;
    auto next = [&]() {
        if (!reader.ReadNextChar(c)) {
            c = 0;
            return false;
        }
        raw.push_back(c);
        return true;
    };
    auto pushBack = [&]() {
        if (!reader.Eof()) {
            reader.UndoRead();
            raw.pop_back();
        }
    };
    std::u16string digits;
    if (next() && c == u'#') {
        next();
        // Only a small x marks hex: "&#X41;" stops at the X with no digits and fails.
        const bool hex = c == u'x';
        if (hex) next();
        while (hex ? IsHexDigitChar(c) : IsDecimalDigitChar(c)) {
            digits.push_back(c);
            if (!next()) break;
        }
        name = (hex ? u"#x" : u"#") + digits;
        std::uint32_t code = 0;
        if (c == u';' && ParseCodePoint(digits, hex, code)) {
            // Surrogate code points are not characters; above U+FFFF a pair of units.
            const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
            // Strict reading tests only code points up to U+FFFF, since XML allows all those
            // above.
            const bool allowed = !settings.StrictXML() || code > 0xFFFF || IsXMLChar(static_cast<int>(code));
            if (!surrogate && allowed) {
                if (code > 0xFFFF) {
                    // U+1F600 leaves 0xF600, whose upper bits 0x3D and low ten bits 0x200 give the
                    // pair D83D DE00.
                    code -= 0x10000;
                    value.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
                    value.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
                } else {
                    value.push_back(static_cast<char16_t>(code));
                }
                ok = true;
            }
        } else if (c != u';') {
            pushBack();
        }
    } else if (!reader.Eof() && IsXMLNameStartChar(c)) {
        name.push_back(c);
        while (next() && IsXMLNameChar(c)) name.push_back(c);
        if (c == u';')
            ok = settings.EntityList().Find(name, value);
        else
            pushBack();
    } else {
        pushBack();
    }
    reader.UnblockFlushTempBuffer();
    if (ok && !settings.ChargeExpansion(value.size())) {
        reader.RaiseExceptionFmt<TXMLParseErrorInvalidCharacter>(msg::EntityTooLarge, {name});
        value.clear();
        return false;
    }
    return ok;
}

void ExpandEntityInValue(TXMLReaderSettings& settings, TOTextReader& reader, std::u16string& output) {
    std::u16string value, name, raw;
    if (ParseEntityReference(settings, reader, value, name, raw)) {
        output += value;
    } else if (reader.ParseError()) {
        // The size limit has already raised its error, so no second one is added.
        return;
    } else if (settings.StrictXML()) {
        reader.RaiseExceptionFmt<TXMLParseErrorInvalidCharacter>(msg::InvalidEntity, {raw});
    } else {
        // Lenient reading keeps the text as it stood: in "x & y" the '&' stays.
        output += raw;
    }
}

// ---- DTD ---------------------------------------------------------------------------------------

namespace {

constexpr char16_t kKeyword[8] = {u'<', u'!', u'E', u'N', u'T', u'I', u'T', u'Y'};

std::u16string Hex0x(char16_t c) {
    return u"0x" + HexCode(c);
}

// The last characters read, letters upper-cased, so that keywords match in any letter case.
struct TWindow {
    char16_t w[8] = {};
    void Push(char16_t c) {
        std::memmove(w, w + 1, sizeof w - sizeof w[0]);
        w[7] = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    }
    bool EndsWith(std::u16string_view s) const { return std::equal(s.begin(), s.end(), w + 8 - s.size()); }
    void Reset() { std::fill(std::begin(w), std::end(w), u'\0'); }
};

// Skips to the end of a comment or processing instruction; quotes and brackets inside do not count.
void SkipUntil(TOTextReader& reader, std::u16string_view closing) {
    // A fresh window leaves out the opening marks, so in "<!-->" the hyphens of the opening do not
    // count towards "-->".
    TWindow window;
    char16_t c = 0;
    while (reader.ReadNextChar(c)) {
        window.Push(c);
        if (window.EndsWith(closing)) return;
    }
}

}  // namespace

void TXMLReaderSettings::LoadDTD(TOTextReader& reader, bool internalSubset) {
    fEntityList.Clear();
    TWindow window;
    char16_t quote = 0;
    char16_t c = 0;
    if (!reader.ReadNextChar(c)) return;
    // A ']' inside quotes does not end the subset, and those in comments and instructions are
    // skipped before this test sees them.
    while ((!internalSubset || quote != 0 || c != u']') && !reader.ParseError() && !reader.Eof()) {
        window.Push(c);
        if (!window.EndsWith(std::u16string_view(kKeyword, 8))) {
            if (c == u'"' || c == u'\'') {
                if (quote == 0)
                    quote = c;
                else if (quote == c)
                    quote = 0;
            } else if (quote == 0 && c == u'-' && window.EndsWith(u"<!--")) {
                SkipUntil(reader, u"-->");
                window.Reset();
            } else if (quote == 0 && c == u'?' && window.EndsWith(u"<?")) {
                SkipUntil(reader, u"?>");
                window.Reset();
            } else if (fStrictXML && IsInvalidTextChar(c)) {
                reader.RaiseExceptionFmt<TXMLParseErrorInvalidCharacter>(msg::InvalidCharInText, {Hex0x(c)});
                break;
            }
        } else {
            if (!reader.ReadNextChar(c)) break;
            if (IsXMLWhiteSpaceChar(c)) {
                ReadEntityDeclaration(reader, c);
                window.Reset();
            } else {
                // c has not been through the window yet; the loop examines it before reading on,
                // as it may be a quote or the closing ']'.
                continue;
            }
        }
        if (!reader.ReadNextChar(c)) break;
    }
}

// Enters with c on the white space after the keyword and, unless an error or the end of input
// stops it, leaves with c on the closing '>'.
void TXMLReaderSettings::ReadEntityDeclaration(TOTextReader& reader, char16_t& c) {
    auto next = [&]() {
        if (!reader.ReadNextChar(c)) c = 0;
        return c != 0 || !reader.Eof();
    };
    auto skipWhite = [&]() {
        while (IsXMLWhiteSpaceChar(c) && next()) {
        }
    };
    next();
    skipWhite();
    bool parameter = false;
    if (c == u'%') {
        parameter = true;
        next();
        skipWhite();
    }
    if (!IsXMLNameStartChar(c)) {
        reader.RaiseExceptionFmt<TXMLParseErrorInvalidCharacter>(msg::InvalidCharInElementHeader,
                                                                 {std::u16string(1, c)});
        return;
    }
    std::u16string name;
    while (IsXMLNameChar(c)) {
        name.push_back(c);
        if (!next()) break;
    }
    skipWhite();
    // Only a quoted value is taken: SYSTEM or PUBLIC here ends in this error, and no external file
    // is opened.
    if (c != u'"' && c != u'\'') {
        reader.RaiseExceptionFmt<TXMLParseErrorInvalidCharacter>(msg::EntityValueQuotes, {name});
        return;
    }
    const char16_t quote = c;
    std::u16string value;
    while (reader.ReadNextChar(c) && c != quote) {
        if (c == u'\r' || c == u'\n') {
            ProcessLineBreak(c, *this, reader, value);
        } else if (c == u'&') {
            // With a declared as "x", the value "&a;&a;" is stored as "xx". A name not declared
            // yet is unknown here, so an entity cannot contain itself.
            ExpandEntityInValue(*this, reader, value);
        } else if (fStrictXML && IsInvalidTextChar(c)) {
            reader.RaiseExceptionFmt<TXMLParseErrorInvalidCharacter>(msg::InvalidCharInAttribute, {Hex0x(c)});
        } else {
            value.push_back(c);
        }
        // An error raised in the steps above must end the declaration here, or a partial value
        // would be stored.
        if (reader.ParseError()) return;
        // Checked after each step, so a value is refused as soon as one character or expansion
        // takes it past the limit.
        if (value.size() > kMaxEntityValueLength) {
            reader.RaiseExceptionFmt<TXMLParseErrorInvalidCharacter>(msg::EntityTooLarge, {name});
            return;
        }
    }
    // A parameter entity is read and checked like a general one but not stored.
    if (!parameter) fEntityList.AddOrReplace(name, value);
    while (c != u'>' && reader.ReadNextChar(c)) {
    }
}

bool TXMLReaderSettings::LoadDTDFromStream(TStream& stream, const TEncoding* defaultEncoding) {
    TOTextReader reader(16384);
    reader.InitStream(stream, defaultEncoding);
    reader.SetErrorHandling(fErrorHandling);
    ResetExpansion();
    LoadDTD(reader, false);
    return !reader.ParseError();
}

bool TXMLReaderSettings::LoadDTDFromFile(const std::string& fileName, const TEncoding* defaultEncoding) {
    TFileStream stream(fileName, TFileStream::TMode::fmOpenRead);
    return LoadDTDFromStream(stream, defaultEncoding);
}

bool TXMLReaderSettings::LoadDTDFromString(const std::u16string& text) {
    TVirtualMemoryStream stream;
    stream.SetString(text);
    return LoadDTDFromStream(stream, NativeTextEncoding());
}

bool TXMLReaderSettings::LoadDTDFromString_UTF8(const std::string& text) {
    TVirtualMemoryStream stream;
    stream.SetString_UTF8(text);
    return LoadDTDFromStream(stream, &TEncoding::UTF8());
}

bool TXMLReaderSettings::LoadFromBuffer(const std::vector<std::uint8_t>& bytes,
                                        const TEncoding* defaultEncoding) {
    return LoadFromBuffer(bytes.data(), bytes.size(), defaultEncoding);
}

// Replaces the entity list and restarts the expansion sum; the switches stay as they are. The
// count is in bytes.
bool TXMLReaderSettings::LoadFromBuffer(const void* bytes, std::size_t count,
                                        const TEncoding* defaultEncoding) {
    TVirtualMemoryStream stream;
    stream.SetPointer(bytes, static_cast<std::int64_t>(count));
    return LoadDTDFromStream(stream, defaultEncoding);
}

}  // namespace xml
