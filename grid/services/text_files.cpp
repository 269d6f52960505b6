// Text files of the grid's file formats: reading lines with byte-order-mark detection, writing
// lines in one encoding through a temporary file that replaces the target on commit.
#include "grid/services/text_files.h"

#include <unistd.h>

#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "grid/core/string_grid.h"

namespace grid {

namespace {

bool StartsWith(const std::uint8_t* bytes, std::size_t count, const os::TBytes& prefix) {
    return !prefix.empty() && count >= prefix.size() && std::memcmp(bytes, prefix.data(), prefix.size()) == 0;
}

// Encoded bytes are written in blocks of about this many UTF-16 units.
constexpr qsizetype kFlushUnits = 1 << 16;

}  // namespace

std::string TooManyCells(std::int64_t cols, std::int64_t rows) {
    return std::to_string(cols) + " columns and " + std::to_string(rows) +
           " rows are more cells than a grid holds (" + std::to_string(kMaxGridCells) + ")";
}

std::string TooManyRecords(const QString& fileName, const std::string& what, std::int64_t bound) {
    return (fileName.isEmpty() ? std::string("The text") : FileNameUtf8(fileName)) + " holds more than " +
           std::to_string(bound) + " " + what + ", the most a grid loads";
}

std::string FileNameUtf8(const QString& fileName) {
    return fileName.toStdString();
}

bool IsExistingFile(const QString& fileName) {
    struct stat info {};
    return ::stat(FileNameUtf8(fileName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// Splits decoded text into lines as it arrives block by block: a line ends at CR LF, CR or LF, a CR
// at the end of one block taking an LF at the start of the next with it. Each line goes to the
// sink as it ends; a sink answering false stops the split.
class TLineSplitter {
public:
    explicit TLineSplitter(const TLineSink& sink) : FSink(sink) {}
    void Feed(const char16_t* p, std::size_t n) {
        if (n == 0 || FStopped) return;
        std::size_t start = 0;
        if (FAfterCR && n > 0 && p[0] == u'\n') start = 1;
        FAfterCR = false;
        for (std::size_t i = start; i < n; ++i) {
            const char16_t c = p[i];
            if (c != u'\r' && c != u'\n') continue;
            Take(p + start, i - start);
            if (FStopped) return;
            if (c == u'\r') {
                if (i + 1 < n && p[i + 1] == u'\n')
                    ++i;
                else if (i + 1 == n)
                    FAfterCR = true;
            }
            start = i + 1;
        }
        if (start < n) {
            CheckLength(FPartial.size() + static_cast<qsizetype>(n - start));
            FPartial.append(reinterpret_cast<const QChar*>(p + start), static_cast<qsizetype>(n - start));
        }
    }
    void Finish() {
        if (!FPartial.isEmpty() && !FStopped) Give(FPartial);
        FPartial.clear();
    }
    bool Stopped() const { return FStopped; }

private:
    // A line past the bound stops the read before more of it is held.
    void CheckLength(qsizetype length) const {
        if (length > kMaxTextLineLength)
            throw rtl::Exception("Line " + std::to_string(FCount + 1) + " is longer than " +
                                 std::to_string(kMaxTextLineLength) + " characters");
    }
    void Take(const char16_t* p, std::size_t n) {
        CheckLength(FPartial.size() + static_cast<qsizetype>(n));
        if (FPartial.isEmpty()) {
            QString line(reinterpret_cast<const QChar*>(p), static_cast<qsizetype>(n));
            Give(line);
        } else {
            FPartial.append(reinterpret_cast<const QChar*>(p), static_cast<qsizetype>(n));
            Give(FPartial);
            FPartial.clear();
        }
    }
    void Give(QString& line) {
        ++FCount;
        if (!FSink(line)) FStopped = true;
    }
    const TLineSink& FSink;
    QString FPartial;
    qsizetype FCount = 0;
    bool FAfterCR = false;
    bool FStopped = false;
};

constexpr std::int64_t kReadBlock = 1 << 20;

// The lines of a stream's rest, decoded block by block, so the whole text is never held twice.
// Without an encoding a byte order mark chooses one (else the ANSI page); with one, its own mark
// is skipped when the bytes start with it.
void ReadLines(rtl::TStream& stream, const os::TEncoding* encoding, const TLineSink& sink) {
    // Only the bytes each read gives are looked at, so the block is not cleared first (clearing a
    // megabyte costs more than reading a small file).
    const auto data = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(kReadBlock));
    std::uint8_t* const block = data.get();
    std::int64_t got = stream.Read(block, kReadBlock);
    std::size_t skip = 0;
    const os::TEncoding* use = encoding;
    if (!use) {
        use = &os::TEncoding::ANSI();
        for (const os::TEncoding* e :
             {&os::TEncoding::UTF8(), &os::TEncoding::Unicode(), &os::TEncoding::BigEndianUnicode()}) {
            const os::TBytes bom = e->GetPreamble();
            if (StartsWith(block, static_cast<std::size_t>(got), bom)) {
                use = e;
                skip = bom.size();
                break;
            }
        }
    } else if (StartsWith(block, static_cast<std::size_t>(got), use->GetPreamble())) {
        skip = use->GetPreamble().size();
    }
    const std::unique_ptr<os::TDecoder> decoder = use->NewDecoder();
    TLineSplitter lines(sink);
    std::u16string text;
    while (got > 0 && !lines.Stopped()) {
        text.clear();
        decoder->Decode(block + skip, static_cast<std::size_t>(got) - skip, false, text);
        lines.Feed(text.data(), text.size());
        skip = 0;
        got = stream.Read(block, kReadBlock);
    }
    text.clear();
    decoder->Decode(block, 0, true, text);
    lines.Feed(text.data(), text.size());
    lines.Finish();
}

QStringList ReadLines(rtl::TStream& stream, const os::TEncoding* encoding) {
    QStringList lines;
    ReadLines(stream, encoding, [&lines](QString& line) {
        lines << std::move(line);
        return true;
    });
    return lines;
}

}  // namespace

QStringList ReadTextFileLines(const QString& fileName) {
    rtl::TFileStream file(FileNameUtf8(fileName), rtl::TFileMode::fmOpenRead);
    return ReadLines(file, nullptr);
}

QStringList ReadTextFileLines(const QString& fileName, const os::TEncoding& encoding) {
    rtl::TFileStream file(FileNameUtf8(fileName), rtl::TFileMode::fmOpenRead);
    return ReadLines(file, &encoding);
}

void ReadTextFileLines(const QString& fileName, const TLineSink& take) {
    rtl::TFileStream file(FileNameUtf8(fileName), rtl::TFileMode::fmOpenRead);
    ReadLines(file, nullptr, take);
}

void ReadTextFileLines(const QString& fileName, const os::TEncoding& encoding, const TLineSink& take) {
    rtl::TFileStream file(FileNameUtf8(fileName), rtl::TFileMode::fmOpenRead);
    ReadLines(file, &encoding, take);
}

void ReadTextStreamLines(rtl::TStream& stream, const TLineSink& take) {
    ReadLines(stream, nullptr, take);
}

// ---- the writer -----------------------------------------------------------------------------------

TTextFileWriter::TTextFileWriter(const QString& fileName, const os::TEncoding& encoding, bool preamble)
    : FFileName(fileName), FEncoder(encoding.NewEncoder()) {
    static std::atomic<unsigned> counter{0};
    FTempName = FileNameUtf8(fileName) + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    FFile = std::make_unique<rtl::TFileStream>(FTempName, rtl::TFileMode::fmCreate);
    const os::TBytes bom = preamble ? encoding.GetPreamble() : os::TBytes();
    if (!bom.empty()) FFile->WriteBuffer(bom.data(), static_cast<std::int64_t>(bom.size()));
}

TTextFileWriter::~TTextFileWriter() {
    if (FCommitted) return;
    FFile.reset();
    std::remove(FTempName.c_str());
}

void TTextFileWriter::Write(const QString& text) {
    FPending += text;
    if (FPending.size() >= kFlushUnits) Flush();
}

void TTextFileWriter::WriteLine(const QString& line) {
    FPending += line;
    FPending += QStringLiteral("\r\n");
    if (FPending.size() >= kFlushUnits) Flush();
}

void TTextFileWriter::Flush() {
    FBytes.clear();
    FEncoder->Encode(reinterpret_cast<const char16_t*>(FPending.constData()),
                     static_cast<std::size_t>(FPending.size()), false, FBytes);
    FPending.resize(0);  // keeps its room for the next block, as clear() would not
    if (!FBytes.empty()) FFile->WriteBuffer(FBytes.data(), static_cast<std::int64_t>(FBytes.size()));
}

void TTextFileWriter::Commit() {
    Flush();
    FBytes.clear();
    FEncoder->Encode(nullptr, 0, true, FBytes);
    if (!FBytes.empty()) FFile->WriteBuffer(FBytes.data(), static_cast<std::int64_t>(FBytes.size()));
    FFile.reset();
    const std::string target = FileNameUtf8(FFileName);
    if (std::rename(FTempName.c_str(), target.c_str()) != 0) {
        const int error = errno;
        std::remove(FTempName.c_str());
        FCommitted = true;
        throw rtl::EFOpenError("Cannot create file \"" + target + "\". " + std::strerror(error));
    }
    FCommitted = true;
}

}  // namespace grid
