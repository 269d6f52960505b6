#pragma once
// A settings store of the test's own: a temporary file that the store's environment override
// points at for the test's duration, with a helper to write values into it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/registry.h"
#include "platform/os/testing/environment.h"
#include "platform/os/testing/temp_folder.h"

namespace grid::testing {

class TTempSettings {
public:
    TTempSettings() { ::setenv("ZELTO_SETTINGS_FILE", File().c_str(), 1); }

    const std::filesystem::path& File() const { return file_; }

    // Writes through a store object of its own, as another part of the program (or another
    // program) would.
    void WriteInteger(const std::string& key, const std::string& name, int value) const {
        os::TRegistry reg(file_);
        reg.OpenKey(key, true);
        reg.WriteInteger(name, value);
    }
    void WriteString(const std::string& key, const std::string& name, const std::string& value) const {
        os::TRegistry reg(file_);
        reg.OpenKey(key, true);
        reg.WriteString(name, value);
    }
    void WriteBinary(const std::string& key, const std::string& name, std::vector<uint8_t> value) const {
        os::TRegistry reg(file_);
        reg.OpenKey(key, true);
        reg.WriteBinaryData(name, value);
    }
    void CreateKey(const std::string& key) const {
        os::TRegistry reg(file_);
        reg.OpenKey(key, true);
    }

private:
    os::testing::TSavedEnvironment environment_{"ZELTO_SETTINGS_FILE"};
    os::testing::TTempFolder folder_{"zelto-grid-settings"};
    std::filesystem::path file_ = folder_.Path() / "settings.reg";
};

}  // namespace grid::testing
