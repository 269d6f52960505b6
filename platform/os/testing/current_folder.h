#pragma once
// The process's current folder changed for one test and given back when it ends.
#include <filesystem>
#include <system_error>

namespace os::testing {

class TCurrentFolder {
public:
    explicit TCurrentFolder(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~TCurrentFolder() {
        std::error_code ec;
        std::filesystem::current_path(saved_, ec);
    }
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

private:
    std::filesystem::path saved_;
};

}  // namespace os::testing
