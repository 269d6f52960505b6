#pragma once
// Conversion between bytes and UTF-16 text for the code pages the program meets: our own UTF-8
// and UTF-16 codecs, single-byte pages by tables built once through iconv, and multi-byte pages
// and UTF-7 through iconv with the converter state carried from one block to the next.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace os {

// A code page this machine cannot convert.
ZELTO_EXCEPTION_CLASS(EEncodingError, rtl::Exception);

using TBytes = std::vector<std::uint8_t>;

// Code page numbers with a meaning of their own.
constexpr int cpUTF16LE = 1200;
constexpr int cpUTF16BE = 1201;
constexpr int cpASCII = 20127;
constexpr int cpUTF7 = 65000;
constexpr int cpUTF8 = 65001;

// The system's "ANSI" code page, the single-byte page of text that names no encoding: windows-1252.
int AnsiCodePage();

// Turns a run of bytes into UTF-16, block after block; bytes of a character cut by the end of
// one block are kept until the next. On the last block, incomplete bytes become U+FFFD.
class TDecoder {
public:
    virtual ~TDecoder() = default;
    virtual void Decode(const std::uint8_t* bytes, std::size_t count, bool last, std::u16string& out) = 0;
};

// Turns UTF-16 into bytes, block after block; a high surrogate at the end of one block waits for
// its low half. Characters the page lacks become '?'; lone surrogates U+FFFD or '?'.
class TEncoder {
public:
    virtual ~TEncoder() = default;
    virtual void Encode(const char16_t* text, std::size_t count, bool last, TBytes& out) = 0;
};

class TEncoding {
public:
    virtual ~TEncoding() = default;
    TEncoding(const TEncoding&) = delete;
    TEncoding& operator=(const TEncoding&) = delete;

    int CodePage() const { return fCodePage; }
    // True for the six shared instances below, which nobody frees.
    bool IsStandard() const { return fStandard; }
    // The byte-order mark: EF BB BF, FF FE, FE FF for the Unicode forms; none for code pages.
    TBytes GetPreamble() const;

    std::unique_ptr<TDecoder> NewDecoder() const;
    std::unique_ptr<TEncoder> NewEncoder() const;
    // Whole conversions: the text is complete in itself.
    std::u16string GetString(const std::uint8_t* bytes, std::size_t count) const;
    std::u16string GetString(const TBytes& bytes) const { return GetString(bytes.data(), bytes.size()); }
    TBytes GetBytes(std::u16string_view text) const;

    // A new, non-shared encoding for the same code page.
    std::unique_ptr<TEncoding> Clone() const;

    // The shared instances.
    static const TEncoding& ANSI();
    static const TEncoding& ASCII();
    static const TEncoding& UTF7();
    static const TEncoding& UTF8();
    static const TEncoding& Unicode();           // UTF-16 little-endian
    static const TEncoding& BigEndianUnicode();  // UTF-16 big-endian

    // A new encoding object for any code page; EEncodingError when the machine cannot convert it.
    static std::unique_ptr<TEncoding> Create(int codePage);

private:
    TEncoding(int codePage, bool standard) : fCodePage(codePage), fStandard(standard) {}
    static TEncoding* NewShared(int codePage);
    int fCodePage;
    bool fStandard;
};

// Conversions used at the boundary to the UTF-8 side of the program (messages, file names).
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace os
