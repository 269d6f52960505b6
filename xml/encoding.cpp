/*
 * Translates between encoding names, code page numbers and encoding objects, and recognises a byte
 * order mark at the start of a buffer. Names and numbers are matched through one table, and the
 * code page is the step between a name and an object. Code page 0 has two meanings: a name lookup
 * returns it for an unknown name, while CodePageToEncoding takes it as the ANSI encoding.
 */
#include "xml/encoding.h"

#include "xml/xmlutils.h"

namespace xml {

namespace {

// The alias must be in lower case, because AliasToCodePage lowers its input before comparing.
struct TAlias {
    int codePage;
    const char16_t* alias;
};

// Searched in this order.
constexpr TAlias kCodePageAliasTable[] = {
    {65001, u"utf-8"},       {1200, u"utf-16"},       {1201, u"utf-16be"},     {1250, u"windows-1250"},
    {1251, u"windows-1251"}, {1252, u"windows-1252"}, {1253, u"windows-1253"}, {1254, u"windows-1254"},
    {1255, u"windows-1255"}, {1256, u"windows-1256"}, {1257, u"windows-1257"}, {1258, u"windows-1258"},
    {28591, u"iso-8859-1"},  {28592, u"iso-8859-2"},  {28593, u"iso-8859-3"},  {28594, u"iso-8859-4"},
    {28595, u"iso-8859-5"},  {28596, u"iso-8859-6"},  {28597, u"iso-8859-7"},  {28598, u"iso-8859-8"},
    {28599, u"iso-8859-9"},  {28603, u"iso-8859-13"}, {28605, u"iso-8859-15"}, {20866, u"koi8-r"},
    {21866, u"koi8-u"},      {437, u"ibm437"},        {850, u"ibm850"},        {852, u"ibm852"},
    {866, u"cp866"},         {874, u"windows-874"},   {932, u"shift-jis"},     {20127, u"us-ascii"},
    {65000, u"utf-7"},
};

}  // namespace

int EncodingToCodePage(const TEncoding* encoding) {
    return encoding ? encoding->CodePage() : 0;
}

// The encodings with their own case are shared objects. For other code pages Create makes a new
// one, and release hands its ownership to the returned pointer.
TEncodingPtr CodePageToEncoding(int codePage) {
    switch (codePage) {
        case 0: return SharedEncoding(TEncoding::ANSI());
        case os::cpUTF16LE: return SharedEncoding(TEncoding::Unicode());
        case os::cpUTF16BE: return SharedEncoding(TEncoding::BigEndianUnicode());
        case os::cpUTF7: return SharedEncoding(TEncoding::UTF7());
        case os::cpUTF8: return SharedEncoding(TEncoding::UTF8());
        default: return TEncodingPtr(TEncoding::Create(codePage).release());
    }
}

int AliasToCodePage(std::u16string_view alias) {
    const std::u16string key = TextToLower(alias);
    // The whole name must match: "UTF-8" gives 65001, but "utf8" gives 0.
    for (const TAlias& a : kCodePageAliasTable)
        if (key == a.alias) return a.codePage;
    return 0;
}

bool AliasToEncoding(std::u16string_view alias, TEncodingPtr& encoding) {
    const int cp = AliasToCodePage(alias);
    if (cp == 0) {
        // An unknown name clears the caller's encoding instead of leaving the former one in place.
        encoding.reset();
        return false;
    }
    encoding = CodePageToEncoding(cp);
    return true;
}

std::u16string CodePageToAlias(int codePage) {
    for (const TAlias& a : kCodePageAliasTable)
        if (a.codePage == codePage) return a.alias;
    return {};
}

std::u16string EncodingToAlias(const TEncoding* encoding) {
    const int cp = EncodingToCodePage(encoding);
    std::u16string alias = CodePageToAlias(cp);
    // A code page without a table entry is named by its decimal number, so a null encoding gives
    // "0".
    if (alias.empty()) alias = os::Utf8ToUtf16(std::to_string(cp));
    return alias;
}

const TEncoding* NativeTextEncoding() {
    // Points to a shared object, so the caller must not delete it.
    return &TEncoding::Unicode();
}

// Returns the length of the mark, which is how many bytes to skip before the text. The bytes FF FE
// 41 00 select Unicode and give 2.
int DetectBufferEncoding(const std::uint8_t* bytes, std::size_t count, const TEncoding*& encoding,
                         const TEncoding* defaultEncoding) {
    struct TMark {
        const TEncoding* encoding;
        std::uint8_t b[3];
        std::size_t length;
    };
    // The third byte of the two-byte marks is only filler; length keeps it out of the comparison.
    const TMark marks[] = {
        {&TEncoding::UTF8(), {0xEF, 0xBB, 0xBF}, 3},
        {&TEncoding::Unicode(), {0xFF, 0xFE, 0}, 2},
        {&TEncoding::BigEndianUnicode(), {0xFE, 0xFF, 0}, 2},
    };
    for (const TMark& m : marks) {
        // A buffer shorter than the mark cannot match, and skipping it here keeps the loop from
        // reading past the end.
        if (count < m.length) continue;
        bool match = true;
        for (std::size_t i = 0; i < m.length; ++i) match = match && bytes[i] == m.b[i];
        if (match) {
            encoding = m.encoding;
            return static_cast<int>(m.length);
        }
    }
    // Without a mark the default is passed on as given, even if it is null.
    encoding = defaultEncoding;
    return 0;
}

os::TBytes GetEncodingBOM(const TEncoding* encoding) {
    return encoding ? encoding->GetPreamble() : os::TBytes{};
}

TEncodingPtr CopyEncoding(const TEncoding* encoding) {
    if (encoding == nullptr) return TEncodingPtr();
    // A standard encoding is wrapped as it is. Others are cloned, so the copy does not depend on
    // how long the source lives.
    if (encoding->IsStandard()) return TEncodingPtr(encoding);
    return TEncodingPtr(encoding->Clone().release());
}

}  // namespace xml
