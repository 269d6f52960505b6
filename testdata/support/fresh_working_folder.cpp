// Linked into the test programs that run simulations: the whole program runs in an empty folder of
// its own below the system's temporary folder, removed at the end, so that no file lying in the
// folder a test was started from (a climate file of a name the simulation uses, say) can change
// what it reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TFreshWorkingFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::error_code ec;
        started_ = std::filesystem::current_path(ec);
        std::string pattern = (std::filesystem::temp_directory_path() /
                               ("zelto-test-cwd-" + std::to_string(::getpid()) + "-XXXXXX"))
                                  .string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make an empty working folder below "
                          << std::filesystem::temp_directory_path();
            return;
        }
        folder_ = pattern;
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        if (folder_.empty()) return;
        std::error_code ec;
        std::filesystem::current_path(started_, ec);
        std::filesystem::remove_all(folder_, ec);
    }

private:
    std::filesystem::path started_;
    std::filesystem::path folder_;
};

[[maybe_unused]] ::testing::Environment* const kFreshWorkingFolder =
    ::testing::AddGlobalTestEnvironment(new TFreshWorkingFolder);

}  // namespace
