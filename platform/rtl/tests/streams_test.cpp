/*
 * Checks reading, writing, seeking and copying on memory and file streams, and what remains after
 * a failure. Positions may pass the end, Read may return fewer bytes than asked, and ReadBuffer
 * and CopyFrom raise instead. The file tests work in the temporary folder and remove their files
 * at the end.
 */
#include "platform/rtl/streams.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

using namespace rtl;

namespace {

std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the path would be relative to the current folder.
    return (std::filesystem::path(dir && *dir ? dir : "/tmp") / name).string();
}

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

}  // namespace

TEST(MemoryStream, ReadsWritesSeeksAndGrowsWithZeros) {
    TMemoryStream s;
    s.WriteBuffer("abc", 3);
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(s.Seek(2, TSeekOrigin::soEnd), 5);  // past the end is allowed
    // Writing at position 5 of a 3-byte stream fills bytes 3 and 4 with zeros.
    s.WriteBuffer("z", 1);
    EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0, 'z'}));
    s.SetPosition(1);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 5);  // short read at the end
    EXPECT_EQ(std::string(buf, 2), "bc");
    EXPECT_EQ(s.Read(buf, 8), 0);
    s.SetPosition(4);
    // Two bytes remain after position 4, so a demand for three raises.
    EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
    EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
    // Shrinking pulls a position beyond the new end back to it.
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);
    EXPECT_EQ(s.Size(), 2);
}

TEST(MemoryStream, CopyFromWholeOrCountAndShortSourceRaises) {
    TMemoryStream source(Bytes("0123456789"));
    // A position other than 0 shows that a count of 0 rewinds the source before copying.
    source.SetPosition(7);
    TMemoryStream all;
    EXPECT_EQ(all.CopyFrom(source, 0), 10);  // 0: the whole source, from its start
    EXPECT_EQ(all.Bytes(), Bytes("0123456789"));
    source.SetPosition(3);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 4), 4);
    EXPECT_EQ(part.Bytes(), Bytes("3456"));
    EXPECT_EQ(source.Position(), 7);
    // Only "789" remains, two bytes short of the count.
    EXPECT_THROW(part.CopyFrom(source, 5), EReadError);
    source.SetPosition(8);
    EXPECT_EQ(source.ReadRest(), Bytes("89"));
}

TEST(FileStream, SavesLoadsAndReportsUnopenableFiles) {
    const std::string path = TempPath("streams_test_file.bin");
    std::vector<std::uint8_t> big(200000);
    // The odd factor 7 runs through all 256 byte values before repeating, so most shifted or lost
    // blocks would show.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    TMemoryStream(big).SaveToFile(path);
    {
        TFileStream f(path, TFileMode::fmOpenReadWrite);
        EXPECT_EQ(f.Size(), 200000);
        f.Seek(-2, TSeekOrigin::soEnd);
        f.WriteBuffer("xy", 2);
        // "xy" fills bytes 199998 and 199999; the cut drops the y and moves the position back by
        // one.
        f.SetSize(199999);
        EXPECT_EQ(f.Position(), 199999);
    }
    // The block above has closed the file, so this load sees the finished contents.
    TMemoryStream back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Size(), 199999);
    EXPECT_EQ(back.Position(), 0);
    EXPECT_EQ(back.Bytes()[199998], 'x');
    EXPECT_TRUE(std::equal(big.begin(), big.begin() + 199998, back.Bytes().begin()));
    std::filesystem::remove(path);

    try {
        TFileStream missing(TempPath("no_such_dir/none.bin"), TFileMode::fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open file \""), std::string::npos);
    }
    // POSIX lets a folder be opened for reading, so a successful open alone does not prove that
    // the path is a file.
    EXPECT_THROW(TFileStream(TempPath(""), TFileMode::fmOpenRead), EFOpenError);  // a folder
    TMemoryStream unchanged(Bytes("keep"));
    EXPECT_THROW(unchanged.LoadFromFile(TempPath("none.bin")), EFOpenError);
    EXPECT_EQ(unchanged.Bytes(), Bytes("keep"));
}

// A save that cannot write every byte (here a file-size limit, as a full disk would) raises and
// leaves the earlier file as it was, with no temporary file beside it; a save into a missing
// folder names the file asked for.
TEST(FileStream, AFailedSaveKeepsTheEarlierFile) {
    const std::filesystem::path folder = TempPath("streams_test_failed_save");
    // Leftovers of an interrupted run would upset the count of files below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "cells.bin").string();
    TMemoryStream(Bytes("earlier contents")).SaveToFile(path);

    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Copying keeps the hard limit; lowering that too could not be undone without privileges.
    rlimit small = before;
    // 4096 lies between the 16 bytes already saved and the 100000 to come, so the write fails
    // partway.
    small.rlim_cur = 4096;
    // By default this signal ends the process; ignored, it lets the write return an error.
    auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(TMemoryStream(std::vector<std::uint8_t>(100000, 'x')).SaveToFile(path), EWriteError);
    ::setrlimit(RLIMIT_FSIZE, &before);
    // The limit covers the whole process, so it is lifted before anything else is written, and the
    // signal handling is restored after it.
    std::signal(SIGXFSZ, previous);

    TMemoryStream back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Bytes(), Bytes("earlier contents"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    const std::string missing = (folder / "none" / "cells.bin").string();
    try {
        TMemoryStream(Bytes("x")).SaveToFile(missing);
        FAIL();
    } catch (const EFOpenError& e) {
        // The message must quote the requested path, not that of a temporary file.
        EXPECT_NE(std::string(e.what()).find("\"" + missing + "\""), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(folder);
}
