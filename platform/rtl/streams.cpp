/*
 * Moves bytes between memory, files and other streams. The base class builds its size query,
 * whole-block forms and copying on the virtual Read, Write and Seek, so a short count from a
 * derived stream becomes an exception in one place. The memory stream keeps its own position,
 * which may lie past the end of its bytes, while the file stream leaves the position to the
 * operating system. Loading a memory stream goes through a separate buffer, and saving one to a
 * file goes through a file stream under a temporary name.
 */
#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace rtl {

namespace {
constexpr std::int64_t kCopyBlock = 64 * 1024;

[[noreturn]] void SeekBeforeStart() {
    throw EStreamError("Stream seek error");
}
}  // namespace

// ---- TStream ------------------------------------------------------------------------------------

std::int64_t TStream::Size() {
    // Measuring moves the position to the end, so the old one is remembered and restored; the next
    // read would otherwise find nothing.
    const std::int64_t here = Seek(0, TSeekOrigin::soCurrent);
    const std::int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(here, TSeekOrigin::soBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count == 0) {
        // Size counts from the first byte, so the source has to stand there for the loop to find
        // that many.
        source.SetPosition(0);
        count = source.Size();
    }
    // The block is no larger than the copy needs, and one byte for an empty source. Copying 200000
    // bytes takes three blocks of 65536 and a last one of 3392.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 1, kCopyBlock)));
    std::int64_t left = count;
    while (left > 0) {
        const std::int64_t n = std::min<std::int64_t>(left, kCopyBlock);
        source.ReadBuffer(block.data(), n);
        WriteBuffer(block.data(), n);
        left -= n;
    }
    return count;
}

std::vector<std::uint8_t> TStream::ReadRest() {
    // A position past the end gives a negative difference, which counts as nothing left.
    const std::int64_t left = std::max<std::int64_t>(Size() - Position(), 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(left));
    ReadBuffer(bytes.data(), left);
    return bytes;
}

// ---- TMemoryStream ------------------------------------------------------------------------------

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    const std::int64_t size = Size();
    // After a seek past the end the difference below would be negative, so that case is answered
    // here.
    if (count <= 0 || FPosition >= size) return 0;
    const std::int64_t n = std::min(count, size - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    const std::int64_t end = FPosition + count;
    // resize fills new bytes with zeros, which also covers a gap: with size 3 and position 5,
    // writing two bytes gives size 7 with bytes 3 and 4 zero.
    if (end > Size()) FData.resize(static_cast<std::size_t>(end));
    std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                              : origin == TSeekOrigin::soCurrent ? FPosition
                                                                 : Size();
    // Tested before the assignment, so a refused seek leaves the position where it was.
    if (base + offset < 0) SeekBeforeStart();
    FPosition = base + offset;
    return FPosition;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0) throw EStreamError("Stream size error");
    FData.resize(static_cast<std::size_t>(size));
    FPosition = std::min(FPosition, size);
}

void TMemoryStream::Clear() {
    FData.clear();
    // clear alone keeps the capacity; this asks for the memory to be given back.
    FData.shrink_to_fit();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const std::int64_t size = source.Size();
    // Read into a separate buffer first, so a read error leaves the present bytes and position as
    // they were.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    source.ReadBuffer(bytes.data(), size);
    FData = std::move(bytes);
    FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& target) const {
    target.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

// The bytes go to a temporary file beside the target, renamed over it once all are written: a
// failed save (a full disk, a size limit) leaves the earlier file whole instead of truncated.
void TMemoryStream::SaveToFile(const std::string& fileName) const {
    // The process id tells processes apart, and the atomic counter tells saves within one process
    // apart, threads included.
    static std::atomic<unsigned> counter{0};
    const std::string temp = fileName + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(temp, TFileMode::fmCreate);
    } catch (const EFOpenError& e) {
        // The error names the file the caller asked for, not the temporary one.
        std::string message = e.Message();
        const std::string quoted = "\"" + temp + "\"";
        // If the quoted name is not found, the message goes out unchanged.
        if (const auto at = message.find(quoted); at != std::string::npos)
            message.replace(at, quoted.size(), "\"" + fileName + "\"");
        throw EFOpenError(message);
    }
    try {
        SaveToStream(*file);
        file.reset();
    } catch (...) {
        file.reset();
        ::unlink(temp.c_str());
        throw;
    }
    if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
        // Kept at once, because unlink may overwrite errno before the message is built.
        const int error = errno;
        ::unlink(temp.c_str());
        throw EFOpenError("Cannot create file \"" + fileName + "\". " + std::strerror(error));
    }
}

// ---- TFileStream --------------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FFileName(fileName) {
    // Programs started by this process do not inherit the descriptor.
    int flags = O_CLOEXEC;
    switch (mode) {
        case TFileMode::fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        case TFileMode::fmOpenRead: flags |= O_RDONLY; break;
        // The two write modes neither create nor truncate: existing bytes stay until overwritten,
        // and a missing file is an error.
        case TFileMode::fmOpenWrite: flags |= O_WRONLY; break;
        case TFileMode::fmOpenReadWrite: flags |= O_RDWR; break;
    }
    do {
        FHandle = ::open(fileName.c_str(), flags, 0666);
    } while (FHandle < 0 && errno == EINTR);
    struct stat info {};
    // Opening a directory for reading succeeds on POSIX, so it is refused here. errno is set after
    // close, which may change it.
    if (FHandle >= 0 && ::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        errno = EISDIR;
    }
    // The destructor does not run when the constructor throws, so no descriptor may still be open
    // here.
    if (FHandle < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    // One read may return less than asked before the end of the file, so the loop runs until count
    // is reached, the data ends or an error occurs. A signal only causes another try.
    while (done < count) {
        const ssize_t n = ::read(FHandle, out + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(FHandle, in + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t at = ::lseek(FHandle, static_cast<off_t>(offset), whence);
    if (at < 0) SeekBeforeStart();
    return at;
}

void TFileStream::SetSize(std::int64_t size) {
    if (size < 0 || ::ftruncate(FHandle, static_cast<off_t>(size)) != 0)
        throw EStreamError("Stream size error");
    // ftruncate does not move the file offset, so a position past the new end is pulled back here.
    if (Position() > size) SetPosition(size);
}

}  // namespace rtl
