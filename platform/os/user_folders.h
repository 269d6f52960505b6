#pragma once
// Where the user's files live, in place of the shell's special folders.
#include <array>
#include <string>

namespace os {

// The user's documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR entry of
// user-dirs.dirs in the config folder, else ~/Documents when it exists. Never created; "" when
// there is none. No trailing separator.
std::string DocumentsFolder();

// The roaming application-data folder: $XDG_DATA_HOME, else ~/.local/share. "" without a home.
std::string RoamingAppDataFolder();

// The login name of the current user ("" when unknown).
std::string CurrentUserName();

// The program's four version numbers (major, minor, release, build), set by the build.
std::array<int, 4> ProgramVersionNumbers();

}  // namespace os
