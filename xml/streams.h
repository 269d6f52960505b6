#pragma once
// Byte streams the XML library reads and writes: memory it owns, memory it only points at, and
// files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace xml {

// Reading or writing a stream failed, or a file could not be opened or created.
ZELTO_EXCEPTION_CLASS(EStreamError, rtl::Exception);
ZELTO_EXCEPTION_CLASS(EReadError, EStreamError);
ZELTO_EXCEPTION_CLASS(EWriteError, EStreamError);
ZELTO_EXCEPTION_CLASS(EFOpenError, EStreamError);
ZELTO_EXCEPTION_CLASS(EFCreateError, EStreamError);

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t GetSize();

    std::int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    // Exactly count bytes, or EReadError / EWriteError.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
};

// A stream over a memory block; reads and seeks stay inside it.
class TCustomMemoryStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override { return fSize; }
    const std::uint8_t* Memory() const { return fMemory; }

protected:
    void SetPointer(const std::uint8_t* memory, std::int64_t size);
    const std::uint8_t* fMemory = nullptr;
    std::int64_t fSize = 0;
    std::int64_t fPosition = 0;
};

// A stream that owns its bytes and grows as it is written.
class TMemoryStream : public TCustomMemoryStream {
public:
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    const std::vector<std::uint8_t>& Bytes() const { return fData; }

private:
    std::vector<std::uint8_t> fData;
};

// Reads memory that the caller keeps alive; never owns or copies it.
class TVirtualMemoryStream : public TCustomMemoryStream {
public:
    void SetPointer(const void* memory, std::int64_t size) {
        TCustomMemoryStream::SetPointer(static_cast<const std::uint8_t*>(memory), size);
    }
    void SetBuffer(const std::vector<std::uint8_t>& bytes);
    void SetEncodingBuffer(const std::vector<std::uint8_t>& bytes) { SetBuffer(bytes); }
    void SetString(const std::u16string& text);
    void SetString_UTF8(const std::string& text);
    std::int64_t Write(const void* buffer, std::int64_t count) override;
};

// A stream on an operating-system file handle.
class TFileStream : public TStream {
public:
    enum class TMode { fmOpenRead, fmCreate };
    TFileStream(const std::string& fileName, TMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

private:
    int fHandle = -1;
};

}  // namespace xml
