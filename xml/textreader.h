#pragma once
// Turns a byte stream into UTF-16 characters for the tokenizer and the DTD loader: encoding from
// the byte-order mark, block-wise decoding, line and column counting, one character of push-back,
// and parse errors raised or kept according to the error-handling mode.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "xml/encoding.h"
#include "xml/read_cancel.h"
#include "xml/streams.h"

namespace xml {

class TOTextReader;
class TOCustomUTF8Reader;

enum TOTextReaderErrorHandling { ehSilent, ehRaiseAndEat, ehRaise };

// Misuse of the text reader or of the buffered stream.
ZELTO_EXCEPTION_CLASS(EOTextReader, rtl::Exception);
ZELTO_EXCEPTION_CLASS(EOBufferedReadStream, rtl::Exception);

class TOTextParseError;

// A parse error raised as an exception. The message is the reason, a blank line and where the
// error happened.
class EOTextReaderException : public rtl::Exception {
public:
    EOTextReaderException(const TOTextParseError& error, const std::u16string& reason);
    static int GetErrorCode() { return 0; }
    virtual int ErrorCode() const { return GetErrorCode(); }
    const std::u16string& URL() const { return fURL; }
    const std::u16string& Reason() const { return fReason; }
    std::int64_t FilePos() const { return fFilePos; }
    std::int64_t LinePos() const { return fLinePos; }
    std::int64_t Line() const { return fLine; }
    const std::u16string& SrcText() const { return fSrcText; }
    int SrcTextPos() const { return fSrcTextPos; }
    std::u16string GetFormattedErrorText() const;

private:
    std::u16string fURL, fReason;
    std::int64_t fFilePos = 0, fLinePos = 0, fLine = 0;
    std::u16string fSrcText;
    int fSrcTextPos = 0;
};

// What went wrong and where: the position of the reader when the error was raised and a stub of
// the source around it (up to 30 characters before, up to 10 after, within the line).
class TOTextParseError {
public:
    TOTextParseError(TOTextReader& reader, std::u16string reason);
    // A byte reader knows no lines or columns: only the URL and the reason are kept.
    TOTextParseError(const TOCustomUTF8Reader& reader, std::u16string reason);
    virtual ~TOTextParseError() = default;

    // The class of exception this error raises, by its code (0, 3 or 5).
    virtual int GetErrorCode() const = 0;
    [[noreturn]] virtual void RaiseException() const = 0;
    void RaiseAndEatException() const;

    const std::u16string& URL() const { return fURL; }
    const std::u16string& Reason() const { return fReason; }
    const std::u16string& SrcText() const { return fSrcText; }
    int SrcTextPos() const { return fSrcTextPos; }
    std::int64_t Line() const { return fLine; }
    std::int64_t LinePos() const { return fLinePos; }
    std::int64_t FilePos() const { return fFilePos; }

private:
    std::u16string fURL, fReason, fSrcText;
    int fSrcTextPos = 0;
    std::int64_t fLine = 0, fLinePos = 0, fFilePos = 0;
};
using IOTextParseError = std::shared_ptr<const TOTextParseError>;

// A parse error that raises the exception class E.
template <class E>
class TOTextParseErrorOf : public TOTextParseError {
public:
    using TOTextParseError::TOTextParseError;
    int GetErrorCode() const override { return E::GetErrorCode(); }
    [[noreturn]] void RaiseException() const override { throw E(*this, Reason()); }
};

// Fills each %s of the pattern with the next argument.
std::u16string FormatReason(std::u16string_view pattern, std::initializer_list<std::u16string_view> args);

// A read-ahead window over a stream; while flushing is blocked it keeps every byte read since,
// so that the reader can go back to the start of the document.
class TOBufferedReadStream : public TStream {
public:
    TOBufferedReadStream(TStream* stream, int bufferSize, bool ownsStream);
    ~TOBufferedReadStream() override;
    TOBufferedReadStream(const TOBufferedReadStream&) = delete;
    TOBufferedReadStream& operator=(const TOBufferedReadStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override { return fStreamSize; }
    void BlockFlushTempBuffer() { ++fBlockFlushTempBuffer; }
    void UnblockFlushTempBuffer() {
        if (fBlockFlushTempBuffer > 0) --fBlockFlushTempBuffer;
    }

private:
    void FillWindow();
    TStream* fStream;
    bool fOwnsStream;
    std::int64_t fStreamPosition = 0;
    std::int64_t fStreamSize = 0;
    std::vector<std::uint8_t> fTempBuffer;
    std::int64_t fTempBufferPosition = 0;
    std::int64_t fTempBufferUsedLength = 0;
    int fBlockFlushTempBuffer = 0;
    int fBufferSize;
};

class TOTextReader {
public:
    explicit TOTextReader(int bufferSize = 16384);
    TOTextReader(TStream& stream, const TEncoding* defaultEncoding, int bufferSize = 16384);
    virtual ~TOTextReader();
    TOTextReader(const TOTextReader&) = delete;
    TOTextReader& operator=(const TOTextReader&) = delete;

    void InitFile(const std::string& fileName, const TEncoding* defaultEncoding);
    void InitStream(TStream& stream, const TEncoding* defaultEncoding);
    void InitBuffer(const std::vector<std::uint8_t>& bytes, const TEncoding* defaultEncoding);
    void InitBuffer(const void* bytes, std::size_t count, const TEncoding* defaultEncoding);
    void InitString(const std::u16string& text);
    void InitString_UTF8(const std::string& text);
    void ReleaseDocument();

    const TEncoding* Encoding() const { return fEncoding.get(); }
    // Takes the encoding (owning it unless it is a shared instance) and restarts reading at the
    // beginning of the document.
    void SetEncoding(TEncodingPtr encoding);
    bool OwnsEncoding() const { return fEncoding && !fEncoding->IsStandard(); }
    bool BOMFound() const { return fBOMFound; }
    bool Eof() const { return fEOF; }

    // The next character; False at the end of the input.
    bool ReadNextChar(char16_t& c) {
        if (fReadFromUndo || fTempStringRemain == 0 || fRecord != nullptr) return ReadNextCharSlow(c);
        c = fTempString[fTempStringPosition++];
        --fTempStringRemain;
        ++fFilePosition;
        CountChar(c);
        return true;
    }
    void UndoRead();
    std::u16string ReadString(std::int64_t maxChars, bool breakAtNewLine, bool moveAfterNewLine);
    std::u16string ReadString(bool breakAtNewLine, bool moveAfterNewLine);
    std::u16string ReadPreviousString(std::int64_t maxChars, bool breakAtNewLine) const;

    void BlockFlushTempBuffer();
    void UnblockFlushTempBuffer();

    // Appends every character read from now on to the text (and removes a pushed-back one), until
    // recording stops.
    void StartRecording(std::u16string* record) { fRecord = record; }
    void StopRecording() { fRecord = nullptr; }

    template <class TError>
    void RaiseException(std::u16string reason) {
        fParseError = std::make_shared<TError>(*this, std::move(reason));
        HandleParseError();
    }
    template <class TError>
    void RaiseExceptionFmt(std::u16string_view pattern, std::initializer_list<std::u16string_view> args) {
        RaiseException<TError>(FormatReason(pattern, args));
    }

    const std::u16string& URL() const { return fURL; }
    void SetURL(std::u16string url) { fURL = std::move(url); }
    std::int64_t StreamSize() const { return fStreamSize; }
    std::int64_t StreamPosition() const { return fStreamPosition; }
    std::int64_t ApproxStreamPosition() const {
        return fStreamPosition - fStreamStartPosition + static_cast<std::int64_t>(fTempStringPosition) + 1;
    }
    std::int64_t TempStringPosition() const {
        return static_cast<std::int64_t>(fTempStringPosition) + (fReadFromUndo ? 0 : 1);
    }
    std::int64_t FilePosition() const { return fFilePosition; }
    std::int64_t LinePosition() const { return fLinePosition; }
    std::int64_t Line() const { return fLine; }
    TOTextReaderErrorHandling ErrorHandling() const { return fErrorHandling; }
    void SetErrorHandling(TOTextReaderErrorHandling value) { fErrorHandling = value; }
    const IOTextParseError& ParseError() const { return fParseError; }
    // Looked at before each block of the input is taken in: once set, reading raises
    // EReadCancelled. nullptr (the default) reads to the end; the flag must outlive the reading.
    void SetCancelRequest(const std::atomic<bool>* request) { fCancelRequest = request; }
    // Run before each look at the request; empty (the default) for none.
    void SetCancelPoll(std::function<void()> poll) { fCancelPoll = std::move(poll); }

protected:
    virtual void AttachStream(TStream* stream, bool ownsStream, const TEncoding* defaultEncoding);

private:
    void CountChar(char16_t c) {
        if (c == u'\n') {
            if (fPreviousChar != u'\r') ++fLine;
            fLinePosition = 0;
        } else if (c == u'\r') {
            fLinePosition = 0;
            ++fLine;
        } else {
            ++fLinePosition;
        }
        fPreviousChar = c;
    }
    bool ReadNextCharSlow(char16_t& c);
    void LoadNextBlock();
    void HandleParseError();
    void AttachOwned(std::unique_ptr<TStream> stream, const TEncoding* defaultEncoding);

    std::u16string fURL;
    std::u16string fTempString;
    std::size_t fTempStringPosition = 0;  // index of the next character in the block
    std::size_t fTempStringRemain = 0;
    int fBufferSize;
    std::vector<std::uint8_t> fBlockBytes;
    TStream* fStream = nullptr;
    std::unique_ptr<TStream> fOwnedStream;
    TOBufferedReadStream* fBufferedStream = nullptr;
    std::int64_t fStreamSize = 0;
    std::int64_t fStreamPosition = 0;
    std::int64_t fStreamStartPosition = 0;
    std::int64_t fFilePosition = 0;
    std::int64_t fLinePosition = 0;
    std::int64_t fLine = 1;
    TEncodingPtr fEncoding;
    std::unique_ptr<os::TDecoder> fDecoder;
    int fBOMCodePage = 0;
    int fBOMLength = 0;
    bool fBOMFound = false;
    bool fEOF = false;
    char16_t fPreviousChar = 0;
    bool fReadFromUndo = false;
    std::u16string* fRecord = nullptr;
    TOTextReaderErrorHandling fErrorHandling = ehRaiseAndEat;
    IOTextParseError fParseError;
    const std::atomic<bool>* fCancelRequest = nullptr;
    std::function<void()> fCancelPoll;
};

// The base of readers that walk raw UTF-8 bytes in memory one byte at a time, without decoding
// them: what the bytes mean is the derived reader's business. A derived reader supplies its bytes
// block by block; the walk counts the bytes passed. Parse errors are kept or raised as in the
// text reader, carrying only the URL and the reason.
class TOCustomUTF8Reader {
public:
    TOCustomUTF8Reader() = default;
    virtual ~TOCustomUTF8Reader() = default;
    TOCustomUTF8Reader(const TOCustomUTF8Reader&) = delete;
    TOCustomUTF8Reader& operator=(const TOCustomUTF8Reader&) = delete;

    // Lets a derived reader drop its bytes; nothing to drop here.
    virtual void ReleaseDocument() {}

    // The byte the walk stands on; 0 when there is none (no bytes, or past the end).
    std::uint8_t CurrentChar() const { return HasCurrentChar() ? *fCurrentChar : 0; }
    // Steps to the next byte, asking for the next block when this one is used up; False, with
    // Eof set, when there is no next byte (the walk stays on the last one).
    bool IncCurrentChar();
    // The current byte and those after it, up to maxBytes; when breaking at new lines, stops before
    // a CR or LF, and with moveAfterNewLine as well steps over one LF, CR or CR LF.
    std::string ReadString(std::int64_t maxBytes, bool breakAtNewLine, bool moveAfterNewLine);
    // Up to maxBytes before the current byte, within the current block; when breaking at new
    // lines, only what follows the last CR or LF of them.
    std::string ReadPreviousString(std::int64_t maxBytes, bool breakAtNewLine) const;

    template <class TError>
    void RaiseException(std::u16string reason) {
        fParseError = std::make_shared<TError>(*this, std::move(reason));
        HandleParseError();
    }
    template <class TError>
    void RaiseExceptionFmt(std::u16string_view pattern, std::initializer_list<std::u16string_view> args) {
        RaiseException<TError>(FormatReason(pattern, args));
    }

    const std::u16string& URL() const { return fURL; }
    void SetURL(std::u16string url) { fURL = std::move(url); }
    bool Eof() const { return fEOF; }
    std::int64_t FilePosition() const { return fFilePosition; }
    TOTextReaderErrorHandling ErrorHandling() const { return fErrorHandling; }
    void SetErrorHandling(TOTextReaderErrorHandling value) { fErrorHandling = value; }
    const IOTextParseError& ParseError() const { return fParseError; }

protected:
    // More bytes: a derived reader points fCurrentCharBegin and fCurrentCharEnd at its next block
    // and returns True; the walk then stands on the block's first byte (an empty block is passed
    // over). None here.
    virtual bool LoadNextBlock() { return false; }

    std::u16string fURL;
    const std::uint8_t* fCurrentChar = nullptr;
    const std::uint8_t* fCurrentCharBegin = nullptr;
    const std::uint8_t* fCurrentCharEnd = nullptr;
    bool fEOF = false;

private:
    bool HasCurrentChar() const { return !fEOF && fCurrentChar != nullptr && fCurrentChar < fCurrentCharEnd; }
    // Stands on a byte, loading the first block when the walk has none yet; False at the end.
    bool ReachCurrentChar();
    // Stands on the first byte of the next block that has any; False when none comes.
    bool LoadNonEmptyBlock();
    void HandleParseError();

    TOTextReaderErrorHandling fErrorHandling = ehRaiseAndEat;
    IOTextParseError fParseError;
    std::int64_t fFilePosition = 0;
};

}  // namespace xml
