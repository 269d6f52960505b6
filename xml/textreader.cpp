/*
 * Turns a stream, file, buffer or string into characters for a parser and keeps track of where it
 * stands, so errors can quote the place. TOTextReader must be attached by one of its Init calls,
 * which all end in AttachStream; there the byte-order mark or the default picks the encoding, and
 * SetEncoding can still replace it and start over. Blocks are then decoded to UTF-16 and handed
 * out one character at a time, with one step of push-back. TOCustomUTF8Reader walks undecoded
 * bytes instead, over blocks that LoadNextBlock supplies. Both share the error handling, with its
 * three modes.
 */
#include "xml/textreader.h"

#include <algorithm>
#include <cstring>

#include "platform/os/codepages.h"

namespace xml {

namespace {

std::u16string NumberText(std::int64_t n) {
    return os::Utf8ToUtf16(std::to_string(n));
}

// The exception's message and GetFormattedErrorText both use this, so the two agree. The URL line
// is left out when no URL is known.
std::u16string FormattedErrorText(const std::u16string& url, std::int64_t line, std::int64_t linePos,
                                  int srcTextPos, const std::u16string& srcText) {
    std::u16string text = u"Reading at:";
    if (!url.empty()) text += u"\r\nURL: " + url;
    text += u"\r\nLine: " + NumberText(line) + u"\r\nChar: " + NumberText(linePos) +
            u"\r\nPosition in source stub: " + NumberText(srcTextPos) + u"\r\nSource stub:\r\n" + srcText;
    return text;
}

// Raises, raises and swallows, or only keeps the error already stored, by the reader's mode.
void HandleParseError(const TOTextParseError& error, TOTextReaderErrorHandling mode) {
    switch (mode) {
        case ehRaiseAndEat: error.RaiseAndEatException(); break;
        // No break is needed: if the call returned, control would just run into the silent case,
        // which does nothing.
        case ehRaise: error.RaiseException();
        case ehSilent: break;
    }
}

}  // namespace

// Puts the arguments in place of the %s marks from left to right. A mark without an argument left
// is dropped, surplus arguments are ignored, and any other % is copied. With the pattern "%s or
// %s" and the single argument "a" the result is "a or ". Inserted text is not searched for marks
// again.
std::u16string FormatReason(std::u16string_view pattern, std::initializer_list<std::u16string_view> args) {
    std::u16string out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
            if (arg != args.end()) out += *arg++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// ---- parse errors ------------------------------------------------------------------------------

TOTextParseError::TOTextParseError(TOTextReader& reader, std::u16string reason)
    : fURL(reader.URL()), fReason(std::move(reason)), fLine(reader.Line()), fLinePos(reader.LinePosition()) {
    // Line and position were stored before this point, because the reads below move the reader on.
    // The text before the error has to be fetched first: reading ahead can load a new block, and
    // the look-back reaches no further than the current one. With 12 characters found before the
    // error, fSrcTextPos is 12 and up to 10 more follow it.
    fSrcText = reader.ReadPreviousString(30, true);
    fSrcTextPos = static_cast<int>(fSrcText.size());
    fSrcText += reader.ReadString(10, true, false);
}

// This reader contributes just its URL; line, position and source text keep their initial values.
TOTextParseError::TOTextParseError(const TOCustomUTF8Reader& reader, std::u16string reason)
    : fURL(reader.URL()), fReason(std::move(reason)) {}

void TOTextParseError::RaiseAndEatException() const {
    try {
        // An EOTextReaderException, or a type derived from it, ends here; any other exception
        // still reaches the caller.
        RaiseException();
    } catch (const EOTextReaderException&) {
    }
}

// The base message holds the reason, a blank line and the formatted place, while fReason keeps the
// bare reason for callers that build their own text.
EOTextReaderException::EOTextReaderException(const TOTextParseError& error, const std::u16string& reason)
    : rtl::Exception(os::Utf16ToUtf8(reason + u"\r\n\r\n" +
                                     FormattedErrorText(error.URL(), error.Line(), error.LinePos(),
                                                        error.SrcTextPos(), error.SrcText()))),
      fURL(error.URL()),
      fReason(reason),
      fLinePos(error.LinePos()),
      fLine(error.Line()),
      fSrcText(error.SrcText()),
      fSrcTextPos(error.SrcTextPos()) {}

std::u16string EOTextReaderException::GetFormattedErrorText() const {
    return FormattedErrorText(fURL, fLine, fLinePos, fSrcTextPos, fSrcText);
}

// ---- buffered stream ---------------------------------------------------------------------------

TOBufferedReadStream::TOBufferedReadStream(TStream* stream, int bufferSize, bool ownsStream)
    : fStream(stream), fOwnsStream(ownsStream), fBufferSize(bufferSize > 0 ? bufferSize : 1) {
    if (stream == nullptr)
        throw EOBufferedReadStream("The aStream parameter must be assigned when creating a buffered stream.");
    // Reading begins where the source stands now, not at its start. The size is taken once, so
    // bytes added to the source later are not seen.
    fStreamPosition = stream->GetPosition();
    fStreamSize = stream->GetSize();
    fTempBuffer.resize(static_cast<std::size_t>(fBufferSize));
}

TOBufferedReadStream::~TOBufferedReadStream() {
    if (fOwnsStream) delete fStream;
}

// Loads the next bytes once the window has been read to its end. The source always stands at the
// end of the window, which lets Seek work out where the window starts.
void TOBufferedReadStream::FillWindow() {
    if (fTempBufferPosition < fTempBufferUsedLength) return;
    // While flushing is blocked the old bytes stay and new ones are added behind them, so a later
    // Seek can still go back to them. With a buffer size of 4 and 4 bytes read, the buffer grows
    // to 8 and the new bytes go in at offset 4.
    if (fBlockFlushTempBuffer == 0) {
        fTempBufferPosition = 0;
        fTempBufferUsedLength = 0;
    }
    const std::int64_t n = std::min<std::int64_t>(fBufferSize, fStreamSize - fStreamPosition);
    if (n <= 0) return;
    if (static_cast<std::int64_t>(fTempBuffer.size()) < fTempBufferPosition + n)
        fTempBuffer.resize(static_cast<std::size_t>(fTempBufferPosition + n));
    fStream->ReadBuffer(fTempBuffer.data() + fTempBufferPosition, n);
    fStreamPosition += n;
    fTempBufferUsedLength += n;
}

// Gives at most what is left in the window, so fewer bytes than asked for does not mean the end:
// with a window of 4, a request for 10 returns 4. Zero for a positive count means that the source
// is used up.
std::int64_t TOBufferedReadStream::Read(void* buffer, std::int64_t count) {
    if (count < 0) return 0;
    FillWindow();
    const std::int64_t n = std::min(count, fTempBufferUsedLength - fTempBufferPosition);
    if (n <= 0) return 0;
    std::memcpy(buffer, fTempBuffer.data() + fTempBufferPosition, static_cast<std::size_t>(n));
    fTempBufferPosition += n;
    return n;
}

std::int64_t TOBufferedReadStream::Write(const void*, std::int64_t) {
    throw EOBufferedReadStream("You can't write to TOBufferedReadStream");
}

std::int64_t TOBufferedReadStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // With the source at 100, 40 bytes in the window and 10 of them read, the window starts at 60
    // and the reader stands at 70. A target from 60 to 100 then just moves the index.
    const std::int64_t windowStart = fStreamPosition - fTempBufferUsedLength;
    const std::int64_t logical = windowStart + fTempBufferPosition;
    if (origin == TSeekOrigin::soCurrent && offset == 0) return logical;
    std::int64_t target = offset;
    if (origin == TSeekOrigin::soCurrent) target = logical + offset;
    if (origin == TSeekOrigin::soEnd) target = fStreamSize + offset;
    // Targets before the start count as 0. Targets past the end are passed on, and the source
    // decides.
    if (target < 0) target = 0;
    // The end of the window counts as inside: the index then equals the used length, and the next
    // Read loads more.
    if (target >= windowStart && target <= fStreamPosition) {
        fTempBufferPosition = target - windowStart;
        return target;
    }
    // Outside the window: the source serves it and the window starts again there.
    fStreamPosition = fStream->Seek(target, TSeekOrigin::soBeginning);
    // The window is dropped here even while flushing is blocked.
    fTempBufferPosition = 0;
    fTempBufferUsedLength = 0;
    return fStreamPosition;
}

// ---- text reader -------------------------------------------------------------------------------

TOTextReader::TOTextReader(int bufferSize) : fBufferSize(bufferSize > 0 ? bufferSize : 16384) {}

TOTextReader::TOTextReader(TStream& stream, const TEncoding* defaultEncoding, int bufferSize)
    : TOTextReader(bufferSize) {
    // The delegated constructor has finished by now, so if this throws, the destructor still runs
    // and releases what was attached.
    InitStream(stream, defaultEncoding);
}

TOTextReader::~TOTextReader() {
    ReleaseDocument();
}

// The plain pointers may point at the owned stream, so they are cleared before it is destroyed. A
// stream belonging to the caller is not deleted. The decoded text stays, so ReadPreviousString
// still works after the end of input.
void TOTextReader::ReleaseDocument() {
    fStream = nullptr;
    fBufferedStream = nullptr;
    fOwnedStream.reset();
}

// The raw pointer is taken before the move empties the argument. Ownership is stored before
// AttachStream runs, and passing true there keeps it from releasing the stream that was just
// stored. fBufferedStream is null for files and memory streams.
void TOTextReader::AttachOwned(std::unique_ptr<TStream> stream, const TEncoding* defaultEncoding) {
    TStream* raw = stream.get();
    ReleaseDocument();
    fOwnedStream = std::move(stream);
    fBufferedStream = dynamic_cast<TOBufferedReadStream*>(raw);
    AttachStream(raw, true, defaultEncoding);
}

void TOTextReader::InitFile(const std::string& fileName, const TEncoding* defaultEncoding) {
    AttachOwned(std::make_unique<TFileStream>(fileName, TFileStream::TMode::fmOpenRead), defaultEncoding);
    // This has to follow the attach, which clears the URL.
    fURL = os::Utf8ToUtf16(fileName);
}

// Memory and file streams are read directly. Others get a buffered wrapper, whose window lets the
// reader step back after looking for the mark. In both cases the stream still belongs to the
// caller and has to live as long as it is being read.
void TOTextReader::InitStream(TStream& stream, const TEncoding* defaultEncoding) {
    if (dynamic_cast<TCustomMemoryStream*>(&stream) != nullptr ||
        dynamic_cast<TFileStream*>(&stream) != nullptr) {
        AttachStream(&stream, false, defaultEncoding);
        return;
    }
    AttachOwned(std::make_unique<TOBufferedReadStream>(&stream, fBufferSize, false), defaultEncoding);
}

void TOTextReader::InitBuffer(const std::vector<std::uint8_t>& bytes, const TEncoding* defaultEncoding) {
    InitBuffer(bytes.data(), bytes.size(), defaultEncoding);
}

void TOTextReader::InitBuffer(const void* bytes, std::size_t count, const TEncoding* defaultEncoding) {
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(bytes, static_cast<std::int64_t>(count));
    // AttachStream starts at the current position, which after the write is the end.
    stream->SetPosition(0);
    AttachOwned(std::move(stream), defaultEncoding);
}

// The length is given in bytes, two for each UTF-16 unit. InitBuffer first settles on a mark or
// ANSI, but nothing has been decoded yet, so SetEncoding can replace that choice without loss.
void TOTextReader::InitString(const std::u16string& text) {
    InitBuffer(text.data(), 2 * text.size(), nullptr);
    SetEncoding(SharedEncoding(*NativeTextEncoding()));
}

void TOTextReader::InitString_UTF8(const std::string& text) {
    InitBuffer(text.data(), text.size(), nullptr);
    SetEncoding(SharedEncoding(TEncoding::UTF8()));
}

void TOTextReader::AttachStream(TStream* stream, bool ownsStream, const TEncoding* defaultEncoding) {
    fEOF = false;
    // An owned stream was stored by AttachOwned just before and must not be released here; for a
    // borrowed one, whatever was attached earlier goes now.
    if (!ownsStream) ReleaseDocument();
    fStream = stream;
    fStreamPosition = fStreamStartPosition = stream->GetPosition();
    fStreamSize = stream->GetSize();
    fParseError.reset();

    // The byte-order mark decides the encoding; without one, the default (ANSI when none given).
    const TEncoding* encoding = defaultEncoding ? defaultEncoding : &TEncoding::ANSI();
    fBOMLength = 0;
    // The shortest byte-order mark has two bytes, so shorter input cannot hold one.
    if (fStreamSize - fStreamPosition >= 2) {
        // Blocking keeps the first bytes in the window, so the step back below needs no seek in
        // the source.
        BlockFlushTempBuffer();
        try {
            std::uint8_t head[4];
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(4, fStreamSize - fStreamPosition));
            fStream->ReadBuffer(head, static_cast<std::int64_t>(n));
            fBOMLength = DetectBufferEncoding(head, n, encoding, encoding);
            // Up to 4 bytes were read, but only the mark is passed over. After a UTF-8 mark of 3
            // bytes the fourth is read again as text.
            fStreamPosition += fBOMLength;
            fStream->SetPosition(fStreamPosition);
        } catch (...) {
            // The block must be lifted on failure too, or the window would go on growing with each
            // refill.
            UnblockFlushTempBuffer();
            throw;
        }
        UnblockFlushTempBuffer();
    }
    fBOMFound = fStreamPosition > fStreamStartPosition;
    fBOMCodePage = fBOMFound ? encoding->CodePage() : 0;
    fEncoding = CopyEncoding(encoding);
    fDecoder = fEncoding->NewDecoder();
    fTempString.clear();
    fTempStringPosition = 0;
    fTempStringRemain = 0;
    fPreviousChar = 0;
    fReadFromUndo = false;
    fFilePosition = 0;
    fLinePosition = 0;
    fLine = 1;
    fURL.clear();
}

// Meant to be called early, for instance once the encoding is known: decoded text is thrown away
// and the stream goes back to its start. Null and the encoding object already in use are ignored.
void TOTextReader::SetEncoding(TEncodingPtr encoding) {
    if (!encoding || encoding.get() == fEncoding.get()) return;
    fEncoding = std::move(encoding);
    fDecoder = fEncoding->NewDecoder();
    fTempString.clear();
    fTempStringPosition = 0;
    fTempStringRemain = 0;
    fReadFromUndo = false;  // reading starts over; nothing is pushed back any more
    // Without a stream there is nothing to go back to; just the decoder has changed.
    if (fStream == nullptr) return;
    // The mark found at the start is not text of the encoding that it announced.
    const bool skipMark = fBOMFound && fEncoding->CodePage() == fBOMCodePage;
    fStreamPosition =
        fStream->Seek(fStreamStartPosition + (skipMark ? fBOMLength : 0), TSeekOrigin::soBeginning);
}

// Repeats until some text is there, because a block can decode to nothing, for instance if it
// holds just the first byte of a longer sequence. If no text remains after the call, the input has
// ended.
void TOTextReader::LoadNextBlock() {
    while (fTempStringRemain == 0 && fStream != nullptr) {
        const std::int64_t n = std::min<std::int64_t>(fBufferSize, fStreamSize - fStreamPosition);
        if (n <= 0) return;
        // Cancelling is checked once per block, so a small buffer reacts sooner.
        CheckReadCancel(fCancelRequest, fCancelPoll);
        fBlockBytes.resize(static_cast<std::size_t>(n));
        fStream->ReadBuffer(fBlockBytes.data(), n);
        fStreamPosition += n;
        fTempString.clear();
        // The third argument is true for the last block, telling the decoder that no bytes follow
        // to complete an open sequence.
        fDecoder->Decode(fBlockBytes.data(), fBlockBytes.size(), fStreamPosition >= fStreamSize, fTempString);
        fTempStringPosition = 0;
        fTempStringRemain = fTempString.size();
    }
}

bool TOTextReader::ReadNextCharSlow(char16_t& c) {
    // A pushed-back character does not go through CountChar again; the increments here just undo
    // what UndoRead subtracted.
    if (fReadFromUndo) {
        c = fPreviousChar;
        fReadFromUndo = false;
        ++fLinePosition;
        ++fFilePosition;
        if (fRecord) fRecord->push_back(c);
        return true;
    }
    if (fTempStringRemain == 0) LoadNextBlock();
    if (fTempStringRemain == 0) {
        // The end gives a 0 character and lets go of the stream. Later calls find neither text nor
        // stream and return false again.
        fEOF = true;
        c = 0;
        ReleaseDocument();
        return false;
    }
    c = fTempString[fTempStringPosition++];
    --fTempStringRemain;
    ++fFilePosition;
    CountChar(c);
    if (fRecord) fRecord->push_back(c);
    return true;
}

// One character can be pushed back until the next read; a second call in a row throws. At the end
// of input it does nothing, as no character was taken. The recorded text loses the character too,
// since reading it again records it again.
void TOTextReader::UndoRead() {
    if (fReadFromUndo)
        throw EOTextReader("Unsupported: you tried to run the undo function two times in a row.");
    if (fEOF) return;
    fReadFromUndo = true;
    --fLinePosition;
    --fFilePosition;
    if (fRecord && !fRecord->empty()) fRecord->pop_back();
}

std::u16string TOTextReader::ReadString(std::int64_t maxChars, bool breakAtNewLine, bool moveAfterNewLine) {
    std::u16string result;
    if (maxChars <= 0) return result;
    // The limit can be INT64_MAX, so the memory reserved in advance is capped.
    result.reserve(static_cast<std::size_t>(std::min<std::int64_t>(maxChars, 8192)));
    char16_t c = 0;
    while (static_cast<std::int64_t>(result.size()) < maxChars && ReadNextChar(c)) {
        if (breakAtNewLine && (c == u'\r' || c == u'\n')) {
            // The line break is put back, so it stays unread unless moveAfterNewLine asks to pass
            // it.
            UndoRead();
            break;
        }
        result.push_back(c);
    }
    // Passes one line break, be it CR, LF or CR LF: from "ab\r\ncd" the result is "ab" and the
    // next read gives "c". If the limit stopped the loop instead, the character looked at here is
    // put back.
    if (breakAtNewLine && moveAfterNewLine && ReadNextChar(c)) {
        if (c == u'\r') {
            if (ReadNextChar(c) && c != u'\n') UndoRead();
        } else if (c != u'\n') {
            UndoRead();
        }
    }
    return result;
}

std::u16string TOTextReader::ReadString(bool breakAtNewLine, bool moveAfterNewLine) {
    return ReadString(INT64_MAX, breakAtNewLine, moveAfterNewLine);
}

// Looks back within the block decoded last, so just after a new block is loaded the result can be
// shorter than asked for. With breakAtNewLine only the part after the last line break is kept:
// "a\nbc" becomes "bc".
std::u16string TOTextReader::ReadPreviousString(std::int64_t maxChars, bool breakAtNewLine) const {
    const std::size_t end =
        std::min<std::size_t>(static_cast<std::size_t>(TempStringPosition() - 1), fTempString.size());
    const std::size_t count =
        std::min<std::size_t>(end, static_cast<std::size_t>(std::max<std::int64_t>(maxChars, 0)));
    std::u16string text = fTempString.substr(end - count, count);
    if (breakAtNewLine) {
        const std::size_t lb = text.find_last_of(u"\r\n");
        if (lb != std::u16string::npos) text.erase(0, lb + 1);
    }
    return text;
}

void TOTextReader::BlockFlushTempBuffer() {
    if (fBufferedStream) fBufferedStream->BlockFlushTempBuffer();
}

void TOTextReader::UnblockFlushTempBuffer() {
    if (fBufferedStream) fBufferedStream->UnblockFlushTempBuffer();
}

// fParseError has to be set before this call. The xml:: is needed because the member's name hides
// the free function.
void TOTextReader::HandleParseError() {
    xml::HandleParseError(*fParseError, fErrorHandling);
}

// ---- UTF-8 byte reader -------------------------------------------------------------------------

bool TOCustomUTF8Reader::ReachCurrentChar() {
    if (HasCurrentChar()) return true;
    if (fEOF) return false;
    // No block yet, or an empty one: standing on the next block's first byte passes nothing.
    if (LoadNonEmptyBlock()) return true;
    fEOF = true;
    return false;
}

// LoadNextBlock has to set the begin and end pointers. Empty blocks are skipped, and the current
// position is put on the first byte of the first block that has any.
bool TOCustomUTF8Reader::LoadNonEmptyBlock() {
    while (LoadNextBlock()) {
        if (fCurrentCharBegin != nullptr && fCurrentCharBegin < fCurrentCharEnd) {
            fCurrentChar = fCurrentCharBegin;
            return true;
        }
    }
    return false;
}

// Without a current byte this moves onto the first one and counts nothing. Otherwise fFilePosition
// grows only if there is a byte to move to, in this block or a later one; if there is none, the
// end is marked and the count stays.
bool TOCustomUTF8Reader::IncCurrentChar() {
    if (!HasCurrentChar()) return ReachCurrentChar();
    if (fCurrentCharEnd - fCurrentChar > 1) {
        ++fCurrentChar;
        ++fFilePosition;
        return true;
    }
    if (LoadNonEmptyBlock()) {
        ++fFilePosition;
        return true;
    }
    fEOF = true;
    return false;
}

std::string TOCustomUTF8Reader::ReadString(std::int64_t maxBytes, bool breakAtNewLine,
                                           bool moveAfterNewLine) {
    std::string result;
    if (maxBytes <= 0) return result;
    result.reserve(static_cast<std::size_t>(std::min<std::int64_t>(maxBytes, 8192)));
    while (static_cast<std::int64_t>(result.size()) < maxBytes && ReachCurrentChar()) {
        const char c = static_cast<char>(*fCurrentChar);
        // The byte is looked at before it is passed, so the line break stays unread without any
        // push-back. The limit counts bytes, so it can cut through a multi-byte character.
        if (breakAtNewLine && (c == '\r' || c == '\n')) break;
        result.push_back(c);
        if (!IncCurrentChar()) break;
    }
    if (breakAtNewLine && moveAfterNewLine && ReachCurrentChar()) {
        if (*fCurrentChar == '\n') {
            IncCurrentChar();
        } else if (*fCurrentChar == '\r') {
            // The LF after a CR belongs to the same line break and is passed with it.
            if (IncCurrentChar() && *fCurrentChar == '\n') IncCurrentChar();
        }
    }
    return result;
}

std::string TOCustomUTF8Reader::ReadPreviousString(std::int64_t maxBytes, bool breakAtNewLine) const {
    if (fCurrentChar == nullptr || fCurrentCharBegin == nullptr) return {};
    // The look-back ends before the current byte and cannot go past the start of the block: at
    // offset 5 a request for 30 gives 5 bytes. A negative limit counts as 0.
    const std::int64_t count =
        std::min<std::int64_t>(std::max<std::int64_t>(maxBytes, 0), fCurrentChar - fCurrentCharBegin);
    std::string text(reinterpret_cast<const char*>(fCurrentChar - count), static_cast<std::size_t>(count));
    if (breakAtNewLine) {
        const std::size_t lb = text.find_last_of("\r\n");
        if (lb != std::string::npos) text.erase(0, lb + 1);
    }
    return text;
}

void TOCustomUTF8Reader::HandleParseError() {
    xml::HandleParseError(*fParseError, fErrorHandling);
}

}  // namespace xml
