// Text files of the grid's file formats: reading lines with byte-order-mark detection, writing
// lines in one encoding through a temporary file that replaces the target on commit.
#include "grid/services/text_files.h"

#include <unistd.h>

#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace grid {

namespace {

QString FromU16(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

bool StartsWith(const std::uint8_t* bytes, std::size_t count, const os::TBytes& prefix) {
    return !prefix.empty() && count >= prefix.size() && std::memcmp(bytes, prefix.data(), prefix.size()) == 0;
}

// Encoded bytes are written in blocks of about this many UTF-16 units.
constexpr qsizetype kFlushUnits = 1 << 16;

}  // namespace

QStringList SplitTextLines(const QString& text) {
    QStringList lines;
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\r' && c != u'\n') continue;
        lines << QString(p + start, i - start);
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines << QString(p + start, n - start);
    return lines;
}

QString DecodeTextBytes(const std::uint8_t* bytes, std::size_t count) {
    for (const os::TEncoding* e :
         {&os::TEncoding::UTF8(), &os::TEncoding::Unicode(), &os::TEncoding::BigEndianUnicode()}) {
        const os::TBytes bom = e->GetPreamble();
        if (StartsWith(bytes, count, bom))
            return FromU16(e->GetString(bytes + bom.size(), count - bom.size()));
    }
    return FromU16(os::TEncoding::ANSI().GetString(bytes, count));
}

QString DecodeTextBytes(const std::uint8_t* bytes, std::size_t count, const os::TEncoding& encoding) {
    const os::TBytes bom = encoding.GetPreamble();
    const std::size_t skip = StartsWith(bytes, count, bom) ? bom.size() : 0;
    return FromU16(encoding.GetString(bytes + skip, count - skip));
}

std::string FileNameUtf8(const QString& fileName) {
    return fileName.toStdString();
}

bool FileExistsUtf16(const QString& fileName) {
    struct stat info {};
    return ::stat(FileNameUtf8(fileName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

QStringList ReadTextFileLines(const QString& fileName) {
    rtl::TFileStream file(FileNameUtf8(fileName), rtl::TFileMode::fmOpenRead);
    return ReadTextStreamLines(file);
}

QStringList ReadTextFileLines(const QString& fileName, const os::TEncoding& encoding) {
    rtl::TFileStream file(FileNameUtf8(fileName), rtl::TFileMode::fmOpenRead);
    const std::vector<std::uint8_t> bytes = file.ReadRest();
    return SplitTextLines(DecodeTextBytes(bytes.data(), bytes.size(), encoding));
}

QStringList ReadTextStreamLines(rtl::TStream& stream) {
    const std::vector<std::uint8_t> bytes = stream.ReadRest();
    return SplitTextLines(DecodeTextBytes(bytes.data(), bytes.size()));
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
    FPending.clear();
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
