#pragma once
// What a path names, for readers that must not block: opening a FIFO waits for a writer, and a
// character device may never end.
#include <filesystem>
#include <string>

namespace os {

// "" when the path names a regular file (through any symbolic links) or nothing at all; otherwise
// what it names instead: "a folder", "a FIFO", "a socket", "a character device", "a block device",
// "a special file".
std::string NotRegularFileKind(const std::filesystem::path& path);

// "" for a regular file or nothing; otherwise why a reader refuses the path without opening it:
// "the file cannot be read: it is a FIFO, not a regular file".
std::string NotRegularFileProblem(const std::filesystem::path& path);

}  // namespace os
