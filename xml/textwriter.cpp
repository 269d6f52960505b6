/*
 * Buffers UTF-16 characters and sends them through an encoder to a stream. WriteChar and
 * WriteString fill fTempString, Flush empties it, and WriteToStream encodes the characters and
 * puts the byte-order mark in front of the first bytes. One encoder lives as long as the document
 * and its encoding, so its state carries over from flush to flush. A stream has to be attached
 * before writing, and ReleaseDocument has to run to get the tail out.
 */
#include "xml/textwriter.h"

namespace xml {

TOTextWriter::TOTextWriter(int bufferSize)
    : fTempString(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 1), u'\0'),
      fTempStringLength(fTempString.size()),
      fEncoding(SharedEncoding(TEncoding::ANSI())),
      fEncoder(fEncoding->NewEncoder()) {}

TOTextWriter::TOTextWriter(TStream& stream, const TEncoding* encoding, bool writeBOM, int bufferSize)
    : TOTextWriter(bufferSize) {
    InitStream(stream, encoding, writeBOM);
}

TOTextWriter::~TOTextWriter() {
    try {
        ReleaseDocument();
    } catch (...) {
        // A destructor cannot report a failed write; ReleaseDocument before it does.
    }
}

void TOTextWriter::InitFile(const std::string& fileName, const TEncoding* encoding, bool writeBOM) {
    auto file = std::make_unique<TFileStream>(fileName, TFileStream::TMode::fmCreate);
    TStream* raw = file.get();
    AttachStream(raw, std::move(file), encoding, writeBOM);
}

void TOTextWriter::InitStream(TStream& stream, const TEncoding* encoding, bool writeBOM) {
    AttachStream(&stream, nullptr, encoding, writeBOM);
}

void TOTextWriter::InitStream(std::unique_ptr<TStream> stream, const TEncoding* encoding, bool writeBOM) {
    TStream* raw = stream.get();
    AttachStream(raw, std::move(stream), encoding, writeBOM);
}

// The previous document is released first, so its remaining characters still go to the old stream
// through the old encoder. With a null encoding, writeBOM is ignored as well.
void TOTextWriter::AttachStream(TStream* stream, std::unique_ptr<TStream> owned, const TEncoding* encoding,
                                bool writeBOM) {
    ReleaseDocument();
    fStream = stream;
    fOwnedStream = std::move(owned);
    fTempStringPosition = 0;
    fBOMWritten = false;
    if (encoding) {
        SetEncoding(encoding);
        fWriteBOM = writeBOM;
    }
    // SetEncoding returns early when the encoding is unchanged, so a fresh encoder is made here to
    // keep state from the last document out of this one.
    fEncoder = fEncoding->NewEncoder();
}

void TOTextWriter::WriteChar(char16_t c) {
    if (fTempStringPosition >= fTempStringLength) Flush(false);
    fTempString[fTempStringPosition++] = c;
}

void TOTextWriter::WriteString(std::u16string_view text) {
    if (text.empty()) return;
    // Buffered characters go out first to keep the order. With a buffer of 8 and 5 places used, 6
    // characters cause a flush and are then copied; 9 characters skip the buffer altogether.
    if (text.size() > fTempStringLength - fTempStringPosition) {
        Flush(false);
        if (text.size() > fTempStringLength) {
            WriteToStream(text.data(), text.size(), false);
            return;
        }
    }
    text.copy(fTempString.data() + fTempStringPosition, text.size());
    fTempStringPosition += text.size();
}

void TOTextWriter::Flush(bool last) {
    // With nothing buffered, a last flush only closes the encoder's state (a held-back high
    // surrogate, a UTF-7 shift), and only when something has been written already.
    if (fTempStringPosition > 0 || (last && fBOMWritten)) {
        WriteToStream(fTempString.data(), fTempStringPosition, last);
        fTempStringPosition = 0;
    }
}

void TOTextWriter::EnsureTempStringWritten() {
    Flush(false);
}

void TOTextWriter::WriteToStream(const char16_t* text, std::size_t count, bool last) {
    if (fStream == nullptr) return;
    fBytes.clear();
    if (fWriteBOM && !fBOMWritten) fBytes = GetEncodingBOM(fEncoding.get());
    // Set even when no mark is wanted: Flush takes it as the sign that something was written, and
    // switching the mark on later cannot put one in mid-stream.
    fBOMWritten = true;
    fEncoder->Encode(text, count, last, fBytes);
    fStream->WriteBuffer(fBytes.data(), static_cast<std::int64_t>(fBytes.size()));
}

void TOTextWriter::SetEncoding(const TEncoding* encoding) {
    if (encoding == nullptr || encoding == fEncoding.get()) return;
    // What was buffered under the old encoding must leave through the old encoder, whose state is
    // closed here, before the new one takes over.
    Flush(true);
    fEncoding = CopyEncoding(encoding);
    fEncoder = fEncoding->NewEncoder();
}

void TOTextWriter::ReleaseDocument() {
    if (fStream) Flush(true);
    fStream = nullptr;
    fOwnedStream.reset();
}

}  // namespace xml
