#pragma once
// The readers under test take file names, so each input is written to one file in a folder of the
// fuzzing process's own, rewritten for every input.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

inline std::filesystem::path ProcessFolder(const std::string& target) {
    namespace fs = std::filesystem;
    const fs::path d = fs::temp_directory_path() / ("zelto_" + target + "_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(d, ec);
    return d;
}

inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
