/*
 * Wraps file-system queries and splits path strings for the rest of the program, holding no state
 * of its own between calls. The path routines build on each other: FileTitle and ChangeFileExt
 * rely on ExtractFileExt, which first calls ExtractFileName so that only the last path component
 * is examined. ShortenPath works on the result of ShortenToMyDocuments. The disk routines report
 * trouble through their results: false, no identity, an errno value or an untouched list.
 */
#include "app/file_utils.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/os/user_folders.h"

namespace app {
namespace fs = std::filesystem;

bool FileExists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

bool ForceDir(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The outcome of create_directories is ignored on purpose: a folder that was already there
    // counts as success, so only this final look decides. A regular file of that name gives false.
    return fs::is_directory(folder, ec);
}

std::optional<TFileIdentity> FileIdentity(const std::string& name) {
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return std::nullopt;
    return TFileIdentity{static_cast<unsigned long long>(st.st_dev),
                         static_cast<unsigned long long>(st.st_ino)};
}

int WriteRefusal(const std::string& name, int mode) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    // A name that stat could not find also arrives here, so the caller gets the system's own
    // errno, such as ENOENT.
    return ::faccessat(AT_FDCWD, name.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

std::size_t LongestFileName(const std::string& folder) {
    // pathconf returns -1 both on failure and when there is no fixed limit; either way 255 is
    // used.
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

ProgramVersion GetProgramVersion() {
    ProgramVersion v;
    v.numbers = os::ProgramVersionNumbers();
    v.text = std::to_string(v.numbers[0]) + "." + std::to_string(v.numbers[1]) + "." +
             std::to_string(v.numbers[2]) + "." + std::to_string(v.numbers[3]);
    return v;
}

std::string ExtractFileName(const std::string& path) {
    const size_t slash = path.find_last_of(kPathDelim);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFilePath(const std::string& path) {
    const size_t slash = path.find_last_of(kPathDelim);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileExt(const std::string& path) {
    const std::string name = ExtractFileName(path);
    // Searching the bare name keeps a dot in a folder out of it: "/runs.v2/a" has no extension,
    // while ".profile" is all extension.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    const std::string oldExt = ExtractFileExt(path);
    return path.substr(0, path.size() - oldExt.size()) + ext;
}

std::string FileTitle(const std::string& path) {
    const std::string name = ExtractFileName(path);
    return name.substr(0, name.size() - ExtractFileExt(name).size());
}

std::string GetMyDocumentsDir() {
    return os::DocumentsFolder();
}

std::string GetAppDataDir(bool create) {
    const std::string dir = os::RoamingAppDataFolder();
    if (create && !dir.empty()) ForceDir(dir);
    return dir;
}

std::string ShortenToMyDocuments(const std::string& path, const std::string& documents) {
    if (documents.empty() || path.compare(0, documents.size(), documents) != 0) return path;
    return "My Documents" + path.substr(documents.size());
}

std::string ShortenToMyDocuments(const std::string& path) {
    return ShortenToMyDocuments(path, GetMyDocumentsDir());
}

std::string ShortenPath(const std::string& path, const std::string& documents) {
    const std::string s = ShortenToMyDocuments(path, documents);
    // Positions count from 1 as the display rule is defined; 0 means "no separator".
    size_t a = s.find(kPathDelim);
    a = a == std::string::npos ? 0 : a + 1;
    // An absolute path starts with a separator, so the first folder ends at the second one:
    // "/home/ann/x/a.ztsx" gives a = 6 and "/home/.../a.ztsx". A path already shortened stops at
    // its first separator: "My Documents/x/a.ztsx" becomes "My Documents/.../a.ztsx".
    if (s.compare(0, 2, "My") != 0 && a > 0) {
        const size_t next = s.find(kPathDelim, a);
        if (next != std::string::npos) a = next + 1;
    }
    return s.substr(0, a) + "..." + kPathDelim + ExtractFileName(s);
}

std::string ShortenPath(const std::string& path) {
    return ShortenPath(path, GetMyDocumentsDir());
}

void FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? "." : folder, ec);
    if (ec) return;
    std::vector<std::string> found;
    for (const auto& entry : it) {
        std::error_code e2;
        if (!entry.is_regular_file(e2)) continue;
        const std::string name = entry.path().filename().string();
        // FNM_PERIOD keeps names with a leading dot from matching a leading '*'. The folder is
        // joined to the name as given, so it must end with a separator.
        if (::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0)
            found.push_back(folder + name);
    }
    // Directory order is arbitrary on Linux; a stable order keeps the lists reproducible.
    std::sort(found.begin(), found.end());
    list.insert(list.end(), found.begin(), found.end());
}

}  // namespace app
