/*
 * Moves bytes between callers and three kinds of storage: a vector that grows, memory owned by
 * someone else, and a POSIX file descriptor. Read and Write may transfer less than asked, so
 * callers that need an exact count go through ReadBuffer and WriteBuffer, which loop over them.
 * Each stream has a single position for reading and writing, so bytes just written can be read
 * back only after seeking to them. End of data is a return of 0, while a failed system call
 * becomes an exception.
 */
#include "xml/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace xml {

// Measures by seeking to the end and back, so it needs a seekable stream. On a pipe
// TFileStream::Seek throws EStreamError.
std::int64_t TStream::GetSize() {
    const std::int64_t pos = GetPosition();
    const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    SetPosition(pos);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        const std::int64_t n = Read(p, count);
        // Zero counts as failure here. Asking for 10 bytes with 6 left copies the 6, then throws
        // on the next pass, with the position already moved.
        if (n <= 0) throw EReadError("Stream read error");
        p += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        const std::int64_t n = Write(p, count);
        if (n <= 0) throw EWriteError("Stream write error");
        p += n;
        count -= n;
    }
}

void TCustomMemoryStream::SetPointer(const std::uint8_t* memory, std::int64_t size) {
    // fPosition is left as it was, so a stream pointed at new memory goes on from its old offset
    // until the caller seeks.
    fMemory = memory;
    fSize = size;
}

std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
    // Seek clamps only below zero, so the position may lie past the end. This check keeps the
    // subtraction below positive.
    if (count <= 0 || fPosition >= fSize) return 0;
    const std::int64_t n = std::min(count, fSize - fPosition);
    std::memcpy(buffer, fMemory + fPosition, static_cast<std::size_t>(n));
    fPosition += n;
    return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case TSeekOrigin::soBeginning: fPosition = offset; break;
        case TSeekOrigin::soCurrent: fPosition += offset; break;
        case TSeekOrigin::soEnd: fPosition = fSize + offset; break;
    }
    if (fPosition < 0) fPosition = 0;
    return fPosition;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    const auto end = static_cast<std::size_t>(fPosition + count);
    // Writing past the end fills the gap with zeros: size 5, position 8 and count 2 resize to 10,
    // and bytes 5 to 7 are zero. Overwriting inside the data keeps the size.
    if (end > fData.size()) fData.resize(end);
    std::memcpy(fData.data() + fPosition, buffer, static_cast<std::size_t>(count));
    fPosition += count;
    // The resize may have moved the vector's storage, so the base class must get the new address
    // before the next Read.
    SetPointer(fData.data(), static_cast<std::int64_t>(fData.size()));
    return count;
}

void TVirtualMemoryStream::SetBuffer(const std::vector<std::uint8_t>& bytes) {
    SetPointer(bytes.empty() ? nullptr : bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TVirtualMemoryStream::SetString(const std::u16string& text) {
    // The size is in bytes, two for each UTF-16 unit, so a text of 3 units gives 6. The units are
    // read in the machine's own byte order.
    SetPointer(text.empty() ? nullptr : text.data(), static_cast<std::int64_t>(2 * text.size()));
}

void TVirtualMemoryStream::SetString_UTF8(const std::string& text) {
    SetPointer(text.empty() ? nullptr : text.data(), static_cast<std::int64_t>(text.size()));
}

std::int64_t TVirtualMemoryStream::Write(const void*, std::int64_t) {
    throw rtl::Exception("You cannot write to a TVirtualMemoryStream.");
}

TFileStream::TFileStream(const std::string& fileName, TMode mode) {
    if (mode == TMode::fmOpenRead) {
        fHandle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (fHandle < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    } else {
        fHandle = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fHandle < 0)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    }
}

TFileStream::~TFileStream() {
    if (fHandle >= 0) ::close(fHandle);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    for (;;) {
        const ssize_t n = ::read(fHandle, buffer, static_cast<std::size_t>(count));
        if (n >= 0) return n;
        // A signal that interrupts the call before any byte has moved is no error, so the call is
        // repeated.
        if (errno != EINTR) throw EReadError(std::string("Stream read error: ") + std::strerror(errno));
    }
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    for (;;) {
        const ssize_t n = ::write(fHandle, buffer, static_cast<std::size_t>(count));
        if (n >= 0) return n;
        if (errno != EINTR) throw EWriteError(std::string("Stream write error: ") + std::strerror(errno));
    }
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t r = ::lseek(fHandle, offset, whence);
    if (r < 0) throw EStreamError(std::string("Stream seek error: ") + std::strerror(errno));
    return r;
}

}  // namespace xml
