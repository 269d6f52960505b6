#pragma once
// A folder of a test's own below the system's temporary folder, for the tests of every folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace os::testing {

// Made empty when constructed and removed with all it holds when destroyed. Its name holds the
// process, a count within it and the test, so no two tests, in one process or in processes running
// at once, ever share one.
class TTempFolder {
public:
    explicit TTempFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++count_) + TestName())) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    // "-Suite.Test" with '/' of parameterised names replaced; "" outside a test.
    static std::string TestName() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        if (info == nullptr) return "";
        std::string name = std::string("-") + info->test_suite_name() + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        return name;
    }

    inline static int count_ = 0;
    std::filesystem::path path_;
};

}  // namespace os::testing
