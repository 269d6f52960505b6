#include "platform/os/file_kind.h"

#include <sys/stat.h>

namespace os {

std::string NotRegularFileKind(const std::filesystem::path& path) {
    // stat never opens the file, so a FIFO is told without waiting for its writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    switch (st.st_mode & S_IFMT) {
        case S_IFREG: return {};
        case S_IFDIR: return "a folder";
        case S_IFIFO: return "a FIFO";
        case S_IFSOCK: return "a socket";
        case S_IFCHR: return "a character device";
        case S_IFBLK: return "a block device";
        default: return "a special file";
    }
}

std::string NotRegularFileProblem(const std::filesystem::path& path) {
    const std::string kind = NotRegularFileKind(path);
    return kind.empty() ? kind : "the file cannot be read: it is " + kind + ", not a regular file";
}

}  // namespace os
