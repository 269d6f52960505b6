#pragma once
// Byte streams: a sequence of bytes with a position, read and written in blocks. A memory stream
// keeps its bytes in one growing buffer; a file stream reads and writes a file in place. Pictures,
// settings and persisted layouts load from and save to any stream, so one routine serves files,
// memory and resources.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace rtl {

// Any stream failure: a short read or write asked for as a whole, a size that cannot be set.
ZELTO_EXCEPTION_CLASS(EStreamError, Exception);
// A file that cannot be opened or created ("Cannot open file "name". reason").
ZELTO_EXCEPTION_CLASS(EFOpenError, EStreamError);
ZELTO_EXCEPTION_CLASS(EReadError, EStreamError);   // "Stream read error"
ZELTO_EXCEPTION_CLASS(EWriteError, EStreamError);  // "Stream write error"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Reads or writes up to count bytes at the position and moves it on; answers how many were
    // moved (fewer at the end of the data, 0 for a count <= 0).
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Moves the position and answers the new one. A position before the start raises
    // EStreamError; one past the end is allowed (a later write fills the gap with zeros).
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t Size();
    // Cuts or extends the data (with zeros); the position stays unless it lies past the new end.
    virtual void SetSize(std::int64_t size) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

    // Whole-block forms: anything short raises EReadError / EWriteError.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    // Copies count bytes from source's position; count 0 copies the whole source from its start.
    // A source shorter than count raises EReadError. Answers the bytes copied.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
    // The bytes from the position to the end, as one block.
    std::vector<std::uint8_t> ReadRest();
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FData(std::move(bytes)) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }
    void SetSize(std::int64_t size) override;

    const std::uint8_t* Memory() const { return FData.data(); }
    const std::vector<std::uint8_t>& Bytes() const { return FData; }
    void Clear();
    // Replace the bytes with the whole of another stream / a file (position 0 afterwards), or
    // write the whole of these bytes to a stream / a file.
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& target) const;
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

// File open modes. fmCreate creates or truncates the file for reading and writing.
enum class TFileMode { fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite };

class TFileStream : public TStream {
public:
    // fileName is UTF-8. Raises EFOpenError when the file cannot be opened.
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    int FHandle = -1;
};

}  // namespace rtl
