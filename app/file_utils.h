#pragma once
// File and folder routines shared by the window, the run, the options store and the exporter.
// Paths are UTF-8 with '/' as the separator.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

constexpr char kPathDelim = '/';

// Whether the name is that of an existing regular file (a link to one counts); never throws.
bool FileExists(const std::string& name);
// Creates the folder with every missing parent; true when it exists afterwards.
bool ForceDir(const std::string& folder);

// What makes a file the same file under any of its names (a link, "..", a second hard link): its
// device and inode. None for a name that names no file.
using TFileIdentity = std::pair<unsigned long long, unsigned long long>;
std::optional<TFileIdentity> FileIdentity(const std::string& name);
// Why `name` may not be used as `mode` (W_OK, with X_OK for a folder) asks: an errno, 0 when it may.
// A file or folder made read-only (chmod a-w) is how a user keeps it, whoever runs the program: root
// passes every access check, so the permission bits themselves are looked at first (EACCES when
// none allows writing), then the system's check with the effective user.
int WriteRefusal(const std::string& name, int mode);
// The longest file name (in bytes) the folder holds; 255 when the folder cannot tell.
std::size_t LongestFileName(const std::string& folder);

struct ProgramVersion {
    std::array<int, 4> numbers{-1, -1, -1, -1};  // major, minor, release, build
    std::string text = "?.?.?.?";
};
ProgramVersion GetProgramVersion();

// The file name without folder and without its last extension.
std::string FileTitle(const std::string& path);
// The file name without folder.
std::string ExtractFileName(const std::string& path);
// The folder with its trailing separator ("" for a bare name).
std::string ExtractFilePath(const std::string& path);
// The last extension with its dot ("" when none).
std::string ExtractFileExt(const std::string& path);
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// The user's documents folder, not created; "" when there is none.
std::string GetMyDocumentsDir();
// The user's roaming application-data folder; with create, the folder is made. "" when unknown.
std::string GetAppDataDir(bool create);

// "My Documents" followed by the rest of the path, for a path below the documents folder
// (case-sensitive prefix); any other path unchanged. The documents folder may be given, for tests.
std::string ShortenToMyDocuments(const std::string& path);
std::string ShortenToMyDocuments(const std::string& path, const std::string& documents);
// A short display form: the first folder kept, "..." and the file name.
std::string ShortenPath(const std::string& path);
std::string ShortenPath(const std::string& path, const std::string& documents);

// Appends folder + name for each regular file of the folder whose name matches the mask
// ('*' and '?', letters without regard to case). Nothing when the folder is missing.
void FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list);

}  // namespace app
