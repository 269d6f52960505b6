/*
 * Finds the user's folders, login name and the program's version from environment variables, the
 * password database and build constants. Each folder lookup tries its XDG variable first and falls
 * back to paths under the home folder; the first usable source wins. Variables are read anew on
 * each call, so a change takes effect at once, and an empty string stands for "not found"
 * throughout.
 */
#include "platform/os/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "zelto_version.h"

namespace os {
namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    // An unset variable and one set to nothing look the same to the callers.
    const char* v = std::getenv(name);
    return v == nullptr ? std::string() : std::string(v);
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // Without HOME, the password entry of the real user supplies the folder.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    return "";
}

// A lone "/" is kept, since stripping it would turn the root into "not found".
std::string StripTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Reads XDG_DOCUMENTS_DIR="$HOME/Documents" from user-dirs.dirs.
std::string DocumentsFromUserDirs(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/u, "$HOME/Docs" becomes /home/u/Docs; other variables are not expanded
        // and fail the next test.
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (value.empty() || value[0] != '/') return "";
        // A documents entry equal to the home folder means "no documents folder" by convention.
        if (StripTrailingSeparators(value) == StripTrailingSeparators(home)) return "";
        return value;
    }
    return "";
}

}  // namespace

std::string DocumentsFolder() {
    const std::string explicitDir = Env("XDG_DOCUMENTS_DIR");
    if (!explicitDir.empty() && explicitDir[0] == '/') return StripTrailingSeparators(explicitDir);
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    const std::string fromFile = DocumentsFromUserDirs(home);
    if (!fromFile.empty()) return StripTrailingSeparators(fromFile);
    std::error_code ec;
    const std::string fallback = home + "/Documents";
    // Only this guess is checked on disk; the error code keeps a failing check from throwing.
    return fs::is_directory(fallback, ec) ? fallback : "";
}

std::string RoamingAppDataFolder() {
    const std::string data = Env("XDG_DATA_HOME");
    if (!data.empty() && data[0] == '/') return StripTrailingSeparators(data);
    const std::string home = HomeFolder();
    return home.empty() ? "" : home + "/.local/share";
}

std::string CurrentUserName() {
    // Goes by the effective user, while HomeFolder asks for the real one.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr)
        return pw->pw_name;
    return Env("USER");
}

std::array<int, 4> ProgramVersionNumbers() {
    return {ZELTO_VERSION_MAJOR, ZELTO_VERSION_MINOR, ZELTO_VERSION_PATCH, ZELTO_VERSION_BUILD};
}

}  // namespace os
