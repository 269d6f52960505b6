#pragma once
// The readers under test take file names, so each input is written to one file in a folder of the
// fuzzing process's own, rewritten for every input.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fuzz {

// The folders made below, removed with what they hold when the process ends (a run over a corpus
// as a test, or a fuzzing session that stops by itself, leaves nothing behind).
class TProcessFolders {
public:
    ~TProcessFolders() {
        std::error_code ec;
        for (const std::filesystem::path& d : folders_) std::filesystem::remove_all(d, ec);
    }
    void Add(const std::filesystem::path& d) {
        if (std::find(folders_.begin(), folders_.end(), d) == folders_.end()) folders_.push_back(d);
    }

private:
    std::vector<std::filesystem::path> folders_;
};

inline std::filesystem::path ProcessFolder(const std::string& target) {
    namespace fs = std::filesystem;
    static TProcessFolders folders;
    const fs::path d = fs::temp_directory_path() / ("zelto_" + target + "_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(d, ec);
    folders.Add(d);
    return d;
}

inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
