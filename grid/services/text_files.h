#pragma once
// Text files of the grid's file formats: lines read the way the framework's string list reads
// them (a byte order mark chooses UTF-8 or UTF-16, otherwise the ANSI code page) and lines
// written in one encoding, each ended by CR LF, into a temporary file beside the target that
// replaces the target only when the writer commits. Every conversion goes through the code pages
// of platform/os.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/codepages.h"
#include "platform/rtl/streams.h"

namespace ui {
class TComponent;
}

namespace grid {

// The line end every text format of the grid writes.
inline const QString kCRLF = QStringLiteral("\r\n");

// The longest line the grid's text formats read, in UTF-16 units: a record of thousands of wide
// cells fits many times over, while a line without end (a damaged or hostile file) is refused
// once it passes this, before it takes more memory.
inline constexpr qsizetype kMaxTextLineLength = qsizetype{1} << 24;

// The most columns a text file may give a grid (2^16): a wider record is a damaged file, not a
// table.
inline constexpr std::int64_t kMaxFileColumns = 65536;
// Why counts are refused that each pass but together make more cells than a grid holds.
std::string TooManyCells(std::int64_t cols, std::int64_t rows);
// The most records a file load gives a grid (2^22): a grid row costs about a hundred bytes before
// its texts, so these fit well within a gigabyte, and a file of more short lines is refused while
// it is counted, before the grid grows.
inline constexpr std::int64_t kMaxLoadRecords = std::int64_t{1} << 22;
// The most cells holding text a load gives a grid (2^23; the store keeps no slot for an empty
// field): a cell with a short text takes about seventy bytes, so the cells of a load stay well
// within a gigabyte however its records are shaped (4 Mi records of three fields are refused
// while counted, not held).
inline constexpr std::int64_t kMaxLoadCells = std::int64_t{1} << 23;
// The most text a load of a workbook gives a grid (2^26 bytes of UTF-8, at most 128 MB as the
// grid's UTF-16): a workbook's texts are not in proportion to its file, since one shared string
// may be named by every cell of a sheet.
inline constexpr std::int64_t kMaxLoadTextBytes = std::int64_t{1} << 26;
// "<file> holds more than <bound> <what>, the most a grid loads".
std::string TooManyRecords(const QString& fileName, const std::string& what,
                           std::int64_t bound = kMaxLoadRecords);

// The texts a load stores, shared between the cells of a column that hold the same short text
// (a column of categories, dates or flags holds a few texts many times over): each column keeps
// its last few texts by hash, and a field equal to one of them takes that text instead of a copy
// of its own. Copies are implicitly shared, so a later write to one cell leaves the others as
// they are.
class TSharedTexts {
public:
    QString Text(int col, QStringView field) {
        if (field.isEmpty()) return QString();
        if (field.size() > kLongest || col < 0 || col >= kColumns) return field.toString();
        if (static_cast<std::size_t>(col) >= FTexts.size()) FTexts.resize(static_cast<std::size_t>(col) + 1);
        QString& kept = FTexts[static_cast<std::size_t>(col)][qHash(field) % kPerColumn];
        if (kept != field) kept = field.toString();
        return kept;
    }

private:
    static constexpr qsizetype kLongest = 64;
    static constexpr int kColumns = 256;
    static constexpr std::size_t kPerColumn = 256;
    std::vector<std::array<QString, kPerColumn>> FTexts;
};

// A file's lines, decoded block by block: a UTF-8, UTF-16 LE or UTF-16 BE byte order mark chooses
// that encoding (and is dropped), otherwise the ANSI code page; with an encoding given, its own
// mark is dropped when the bytes start with it. Lines end at CR LF, CR and LF; a break at the
// very end adds no line. A file that cannot be opened raises rtl::EFOpenError; a line longer
// than kMaxTextLineLength raises rtl::Exception "Line <n> is longer than <bound> characters".
QStringList ReadTextFileLines(const QString& fileName);
QStringList ReadTextFileLines(const QString& fileName, const os::TEncoding& encoding);
// The same lines handed one at a time as they are decoded, so the whole text is never held; the
// sink may take the line's text and answers false to stop the read.
using TLineSink = std::function<bool(QString& line)>;
void ReadTextFileLines(const QString& fileName, const TLineSink& take);
void ReadTextFileLines(const QString& fileName, const os::TEncoding& encoding, const TLineSink& take);
// The lines from a stream's position to its end (byte order mark detection, else ANSI), handed
// to the sink one at a time.
void ReadTextStreamLines(rtl::TStream& stream, const TLineSink& take);

// Whether the name is that of an existing regular file.
bool IsExistingFile(const QString& fileName);
std::string FileNameUtf8(const QString& fileName);

// Writes lines in one encoding (its byte order mark first), each ended by CR LF, into a
// temporary file in the target's folder; Commit renames it over the target. A writer destroyed
// without Commit removes its temporary file and leaves the target as it was. A temporary file
// that cannot be created raises rtl::EFOpenError.
class TTextFileWriter {
public:
    // preamble false: no byte order mark even for a Unicode encoding.
    TTextFileWriter(const QString& fileName, const os::TEncoding& encoding, bool preamble = true);
    ~TTextFileWriter();
    TTextFileWriter(const TTextFileWriter&) = delete;
    TTextFileWriter& operator=(const TTextFileWriter&) = delete;

    // Text without a line end, and a line with its CR LF.
    void Write(const QString& text);
    void WriteLine(const QString& line);
    // Writes what is buffered, closes the temporary file and renames it over the target.
    void Commit();
    const QString& FileName() const { return FFileName; }

private:
    void Flush();
    QString FFileName;
    std::string FTempName;
    std::unique_ptr<rtl::TFileStream> FFile;
    std::unique_ptr<os::TEncoder> FEncoder;
    QString FPending;
    os::TBytes FBytes;
    bool FCommitted = false;
};

// The progress of a long file operation: a whole percentage, rounded half to even, told only
// when it differs from the last one told (the first is always told).
class TFileProgress {
public:
    using TEvent = std::function<void(ui::TComponent*, std::int16_t)>;
    TFileProgress(const TEvent& event, ui::TComponent* sender) : FEvent(event), FSender(sender) {}
    bool Active() const { return static_cast<bool>(FEvent); }
    // round(part x 100 / max(1, whole)); true when the value was told.
    bool Report(double part, double whole) {
        if (!FEvent) return false;
        const double percent = std::nearbyint(part * 100.0 / std::max(1.0, whole));
        const int value = static_cast<int>(std::clamp(percent, -32768.0, 32767.0));
        if (value == FLast) return false;
        FLast = value;
        FEvent(FSender, static_cast<std::int16_t>(value));
        return true;
    }

private:
    TEvent FEvent;
    ui::TComponent* FSender;
    int FLast = INT32_MIN;
};

}  // namespace grid
