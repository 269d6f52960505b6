#pragma once
// Building blocks of the XML library: the byte buffer that collects decoded text, string and
// qualified-name routines, the XML character classes, line-break texts and the settings'
// enumerations. A UTF-16 code unit is classified on its own; surrogate pairs are not joined here.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace xml {

// Misuse of the document tree.
ZELTO_EXCEPTION_CLASS(EXMLDOMException, rtl::Exception);

enum TXMLNodeType {
    ntDocument,
    ntDocType,
    ntXMLDeclaration,
    ntElement,
    ntAttribute,
    ntText,
    ntEntityReference,
    ntCData,
    ntComment,
    ntProcessingInstruction
};
enum TXMLIndentType { itNone, itFlat, itIndent };
enum TXMLWhiteSpaceHandling { wsTrim, wsPreserveAll, wsPreserveInTextOnly, wsAutoTag };
enum TXMLBreakReading { brNone, brAfterDocumentElement };
enum TXMLLineBreak { lbLF, lbCR, lbCRLF, lbDoNotProcess };
enum TXMLChildType { ctChild, ctAttribute };
enum TXMLPreserveWhiteSpace { pwInherit, pwPreserve, pwDefault };

// The text written for each line break setting; lbDoNotProcess is never looked up.
std::u16string_view XMLLineBreakText(TXMLLineBreak lineBreak);

// A growable buffer of bytes; UTF-16 text goes in as its code units in little-endian order.
class TOByteBuffer {
public:
    explicit TOByteBuffer(std::int64_t bufferLength);

    std::int64_t AllocLength() const { return fAllocLength; }
    std::int64_t UsedLength() const { return fUsedLength; }
    std::int64_t Remaining() const { return fRemaining; }

    void Clear(bool fullClear);
    void Grow(std::int64_t minBytes);
    void Append(const void* bytes, std::int64_t count);
    void WriteByte(std::uint8_t b) { Append(&b, 1); }
    void WriteChar(char16_t c);
    void WriteOWideChar(char16_t c) { WriteChar(c); }
    void WriteString(std::u16string_view text);
    void WriteOWideString(std::u16string_view text) { WriteString(text); }
    void RemoveLastBytes(std::int64_t count);
    void RemoveLastByte() { RemoveLastBytes(1); }
    void RemoveLastChar() { RemoveLastBytes(2); }
    void RemoveLastString(std::int64_t length) { RemoveLastBytes(2 * length); }

    std::vector<std::uint8_t> GetBytes() const;
    std::u16string GetString() const;
    std::u16string GetOWideString() const { return GetString(); }
    std::string GetOUTF8Container() const;
    void CopyTo(void* destination, std::int64_t count) const;
    void AssignTo(TOByteBuffer& dest) const;

private:
    std::vector<std::uint8_t> fBuffer;
    std::int64_t fAllocLength = 0;
    std::int64_t fUsedLength = 0;
    std::int64_t fRemaining = 0;
    std::int64_t fDefBufferLength = 0;
};

// String routines.
void SplitText(std::u16string_view text, char16_t delimiter, std::vector<std::u16string>& list,
               bool considerQuotes);
std::u16string TextToLower(std::u16string_view text);
std::u16string TrimText(std::u16string_view text);
void SplitQualifiedName(std::u16string_view name, std::u16string& prefix, std::u16string& localName);
bool NameHasPrefix(std::u16string_view name, std::u16string_view prefix, std::u16string& localName);
std::u16string JoinQualifiedName(std::u16string_view prefix, std::u16string_view localName);
bool IsWhiteSpaceText(std::u16string_view text);
std::u16string LineBreakAsEntity(TXMLLineBreak lineBreak);

// Character classes.
inline bool IsXMLChar(int code) {
    return code == 0x09 || code == 0x0A || code == 0x0D || (code >= 0x20 && code <= 0xFFFD);
}
inline bool IsXMLChar(char16_t c) {
    return IsXMLChar(static_cast<int>(c));
}
inline bool IsXMLWhiteSpaceChar(char16_t c) {
    return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D;
}
bool IsXMLNameStartChar(char16_t c);
bool IsXMLNameChar(char16_t c);
inline bool IsNameBreakChar(char16_t c) {
    return c <= 0x20 || c == u'"' || c == u'\'' || c == u'/' || c == u'<' || c == u'=' || c == u'>' ||
           c == u'?';
}
inline bool IsDecimalDigitChar(char16_t c) {
    return c >= u'0' && c <= u'9';
}
inline bool IsHexDigitChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
inline bool IsSignChar(char16_t c) {
    return c == u'+' || c == u'-';
}
// The characters XML never allows in content: C0 controls other than tab, LF, CR; U+FFFE, U+FFFF.
inline bool IsInvalidTextChar(char16_t c) {
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

// Four upper-case hexadecimal digits of a code unit.
std::u16string HexCode(char16_t c);

}  // namespace xml
