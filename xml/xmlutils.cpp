/*
 * Supplies a growable byte buffer and small text functions for XML names, white space, line breaks
 * and delimited lists. The buffer writes at its used length, grows when the free count is too
 * small, and gives its content back as bytes, UTF-16 text or a plain byte string. The text
 * functions keep no state and look at single UTF-16 units, so a surrogate pair counts as two
 * characters.
 */
#include "xml/xmlutils.h"

#include <cstring>

namespace xml {

std::u16string_view XMLLineBreakText(TXMLLineBreak lineBreak) {
    switch (lineBreak) {
        case lbLF: return u"\n";
        case lbCR: return u"\r";
        default: return u"\r\n";
    }
}

// A negative length counts as zero. Each initialiser reads an earlier member, so fBuffer must be
// declared before the lengths derived from it.
TOByteBuffer::TOByteBuffer(std::int64_t bufferLength)
    : fBuffer(static_cast<std::size_t>(bufferLength < 0 ? 0 : bufferLength)),
      fAllocLength(static_cast<std::int64_t>(fBuffer.size())),
      fRemaining(fAllocLength),
      fDefBufferLength(fAllocLength) {}

// A plain clear keeps the storage for reuse; a full one also gives back what was allocated beyond
// the initial length.
void TOByteBuffer::Clear(bool fullClear) {
    if (fullClear && fAllocLength > fDefBufferLength) {
        fBuffer.resize(static_cast<std::size_t>(fDefBufferLength));
        fBuffer.shrink_to_fit();
        fAllocLength = fDefBufferLength;
    }
    fUsedLength = 0;
    fRemaining = fAllocLength;
}

void TOByteBuffer::Grow(std::int64_t minBytes) {
    // Each round doubles the total allocation: with 4 allocated, 1 free and 10 needed, g goes 0,
    // 4, 12, giving 16 allocated and 13 free. The fallback to 1 lets an empty buffer grow at all.
    std::int64_t g = 0;
    while (fRemaining + g < minBytes) g = 2 * g + (fAllocLength > 0 ? fAllocLength : 1);
    fRemaining += g;
    fAllocLength += g;
    fBuffer.resize(static_cast<std::size_t>(fAllocLength));
}

// The source must not lie inside this buffer, because growing can move the storage before the
// copy.
void TOByteBuffer::Append(const void* bytes, std::int64_t count) {
    if (count <= 0) return;
    if (fRemaining < count) Grow(count);
    std::memcpy(fBuffer.data() + fUsedLength, bytes, static_cast<std::size_t>(count));
    fUsedLength += count;
    fRemaining -= count;
}

void TOByteBuffer::WriteChar(char16_t c) {
    // Low byte first whatever the platform's byte order, matching how GetString reassembles units:
    // 0x20AC is stored as AC 20.
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(c >> 8)};
    Append(b, 2);
}

void TOByteBuffer::WriteString(std::u16string_view text) {
    for (char16_t c : text) WriteChar(c);
}

void TOByteBuffer::RemoveLastBytes(std::int64_t count) {
    fUsedLength -= count;
    fRemaining += count;
    // Removing more than is stored empties the buffer: 3 used minus 5 gives -2, so both counters
    // are reset.
    if (fUsedLength < 0) {
        fUsedLength = 0;
        fRemaining = fAllocLength;
    }
}

std::vector<std::uint8_t> TOByteBuffer::GetBytes() const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(fUsedLength));
    CopyTo(out.data(), fUsedLength);
    return out;
}

std::u16string TOByteBuffer::GetString() const {
    // An odd last byte is dropped: 5 bytes give 2 characters.
    std::u16string out(static_cast<std::size_t>(fUsedLength / 2), u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(fBuffer[2 * i] | (fBuffer[2 * i + 1] << 8));
    return out;
}

std::string TOByteBuffer::GetOUTF8Container() const {
    return std::string(fBuffer.begin(), fBuffer.begin() + fUsedLength);
}

// The count is not checked against the used length, so the caller must keep it within the
// allocation.
void TOByteBuffer::CopyTo(void* destination, std::int64_t count) const {
    if (count > 0) std::memcpy(destination, fBuffer.data(), static_cast<std::size_t>(count));
}

void TOByteBuffer::AssignTo(TOByteBuffer& dest) const {
    if (&dest == this) return;
    if (dest.fAllocLength < fAllocLength) {
        dest.fBuffer.resize(static_cast<std::size_t>(fAllocLength));
        dest.fAllocLength = fAllocLength;
    }
    dest.fUsedLength = fUsedLength;
    dest.fRemaining = fRemaining;
    CopyTo(dest.fBuffer.data(), fUsedLength);
}

void SplitText(std::u16string_view text, char16_t delimiter, std::vector<std::u16string>& list,
               bool considerQuotes) {
    // The text must not view a string held in the list, since this destroys it.
    list.clear();
    if (text.empty()) return;
    std::size_t start = 0;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char16_t c = text[p];
        // Delimiters between matching quotes do not split, and the quotes stay in the piece:
        // a;'b;c';d gives a, 'b;c' and d.
        if (considerQuotes && (c == u'"' || c == u'\'')) {
            ++p;
            while (p < text.size() && text[p] != c) ++p;
            // With no closing quote, the rest of the text becomes the last piece.
            if (p >= text.size()) break;
            continue;
        }
        if (c == delimiter) {
            list.emplace_back(text.substr(start, p - start));
            start = p + 1;
        }
    }
    // A trailing delimiter therefore yields an empty last piece.
    list.emplace_back(text.substr(start));
}

// Only A to Z change; other letters stay as they are.
std::u16string TextToLower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}

// Strips every unit up to the space, control characters included.
std::u16string TrimText(std::u16string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] < 0x21) ++b;
    while (e > b && text[e - 1] < 0x21) --e;
    return std::u16string(text.substr(b, e - b));
}

void SplitQualifiedName(std::u16string_view name, std::u16string& prefix, std::u16string& localName) {
    const std::size_t colon = name.find(u':');
    if (colon == std::u16string_view::npos) {
        prefix.clear();
        localName = name;
    } else {
        // The first colon splits, so a:b:c gives a and b:c. The name must not view either output,
        // as prefix is overwritten before the rest is read.
        prefix = name.substr(0, colon);
        localName = name.substr(colon + 1);
    }
}

bool NameHasPrefix(std::u16string_view name, std::u16string_view prefix, std::u16string& localName) {
    // The size test comes first so that the colon lookup stays in range.
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
        name[prefix.size()] == u':') {
        localName = name.substr(prefix.size() + 1);
        return true;
    }
    localName.clear();
    return false;
}

std::u16string JoinQualifiedName(std::u16string_view prefix, std::u16string_view localName) {
    if (!prefix.empty() && !localName.empty()) {
        std::u16string out(prefix);
        out += u':';
        out += localName;
        return out;
    }
    return std::u16string(prefix.empty() ? localName : prefix);
}

// An empty text counts as white space.
bool IsWhiteSpaceText(std::u16string_view text) {
    for (char16_t c : text)
        if (!IsXMLWhiteSpaceChar(c)) return false;
    return true;
}

std::u16string LineBreakAsEntity(TXMLLineBreak lineBreak) {
    switch (lineBreak) {
        case lbLF: return u"&#xA;";
        case lbCR: return u"&#xD;";
        default: return u"&#xD;&#xA;";
    }
}

bool IsXMLNameStartChar(char16_t c) {
    if (c < 0x80) return c == u':' || c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    // Surrogates fall outside these ranges and are refused.
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}

bool IsXMLNameChar(char16_t c) {
    if (c < 0x80) return IsXMLNameStartChar(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9');
    return IsXMLNameStartChar(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Gives four digits with leading zeros: 0x1F becomes 001F.
std::u16string HexCode(char16_t c) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    return {digits[(c >> 12) & 0xF], digits[(c >> 8) & 0xF], digits[(c >> 4) & 0xF], digits[c & 0xF]};
}

}  // namespace xml
