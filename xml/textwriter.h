#pragma once
// The output counterpart of the text reader: collects UTF-16 characters, encodes them a buffer at
// a time and writes the encoding's byte-order mark once before the first bytes. A surrogate pair
// split by a flush is kept whole: the encoder holds a trailing high surrogate back.
#include <memory>
#include <string>
#include <string_view>

#include "xml/encoding.h"
#include "xml/streams.h"

namespace xml {

class TOTextWriter {
public:
    explicit TOTextWriter(int bufferSize = 8192);
    TOTextWriter(TStream& stream, const TEncoding* encoding, bool writeBOM, int bufferSize = 8192);
    ~TOTextWriter();
    TOTextWriter(const TOTextWriter&) = delete;
    TOTextWriter& operator=(const TOTextWriter&) = delete;

    void InitFile(const std::string& fileName, const TEncoding* encoding, bool writeBOM);
    // encoding nullptr keeps the current one.
    void InitStream(TStream& stream, const TEncoding* encoding, bool writeBOM);
    void InitStream(std::unique_ptr<TStream> stream, const TEncoding* encoding, bool writeBOM);

    void WriteChar(char16_t c);
    void WriteString(std::u16string_view text);
    void EnsureTempStringWritten();
    void ReleaseDocument();

    const TEncoding* Encoding() const { return fEncoding.get(); }
    void SetEncoding(const TEncoding* encoding);
    bool OwnsEncoding() const { return fEncoding && !fEncoding->IsStandard(); }
    bool WriteBOM() const { return fWriteBOM; }
    void SetWriteBOM(bool value) { fWriteBOM = value; }

private:
    void AttachStream(TStream* stream, std::unique_ptr<TStream> owned, const TEncoding* encoding,
                      bool writeBOM);
    void WriteToStream(const char16_t* text, std::size_t count, bool last);
    void Flush(bool last);

    std::u16string fTempString;
    std::size_t fTempStringPosition = 0;
    std::size_t fTempStringLength;
    TStream* fStream = nullptr;
    std::unique_ptr<TStream> fOwnedStream;
    TEncodingPtr fEncoding;
    std::unique_ptr<os::TEncoder> fEncoder;
    bool fWriteBOM = true;
    bool fBOMWritten = false;
    os::TBytes fBytes;
};

}  // namespace xml
