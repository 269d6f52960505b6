#pragma once
// Encodings named the way XML declarations name them, and conversions between those aliases,
// code-page numbers and encoding objects.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/codepages.h"

namespace xml {

using os::TEncoding;

// Owns an encoding object unless it is one of the shared standard instances.
struct TEncodingDeleter {
    void operator()(const TEncoding* e) const {
        if (e != nullptr && !e->IsStandard()) delete e;
    }
};
using TEncodingPtr = std::unique_ptr<const TEncoding, TEncodingDeleter>;

inline TEncodingPtr SharedEncoding(const TEncoding& e) {
    return TEncodingPtr(&e);
}

int EncodingToCodePage(const TEncoding* encoding);
TEncodingPtr CodePageToEncoding(int codePage);
int AliasToCodePage(std::u16string_view alias);
bool AliasToEncoding(std::u16string_view alias, TEncodingPtr& encoding);
std::u16string CodePageToAlias(int codePage);
std::u16string EncodingToAlias(const TEncoding* encoding);
const TEncoding* NativeTextEncoding();
// Looks for a UTF-8, UTF-16 LE or UTF-16 BE byte-order mark at the start of the bytes; returns its
// length (0 when none, the encoding is then the default).
int DetectBufferEncoding(const std::uint8_t* bytes, std::size_t count, const TEncoding*& encoding,
                         const TEncoding* defaultEncoding);
os::TBytes GetEncodingBOM(const TEncoding* encoding);
TEncodingPtr CopyEncoding(const TEncoding* encoding);

}  // namespace xml
