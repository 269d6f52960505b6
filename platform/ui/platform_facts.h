#pragma once

#include <QString>

namespace ui {

// What the drawing code asks of the desktop it runs on: whether themed drawing is on, which
// system and common-controls versions it may assume, the colour-scheme name, high contrast. One record for
// the whole process, read at each use, so tests switch it to reach both the themed and the classic paths. The
// defaults describe a current themed desktop.
struct TPlatformFacts {
    bool ThemesActive = true;                // themed drawing switched on by the user
    bool VisualStylesLibraryPresent = true;  // themed drawing available at all
    int WindowsMajor = 10;
    int WindowsMinor = 0;
    int CommonControlsMajor = 6;
    int CommonControlsMinor = 0;
    QString ColorSchemeName = QStringLiteral("NormalColor");
    bool RightToLeftLocale = false;  // the system locale lays text out right to left
    bool HighContrast = false;       // the user's high-contrast accessibility scheme is on
    // Lines one wheel notch scrolls (the user's mouse setting); -1 means a page per notch.
    int WheelScrollLines = 3;

    bool operator==(const TPlatformFacts&) const = default;
};

// The process's record (GUI thread only).
TPlatformFacts& PlatformFacts();

// The most significant 32 bits of a system module's file version (major in the high word, minor
// in the low word), -1 when the module has no readable version. Only the common-controls library
// ("comctl32.dll", without regard to case) is known: its version is the record's, and a negative
// CommonControlsMajor stands for a version that cannot be read.
int SystemModuleVersion(const QString& moduleName);

// Restores the record it found when it goes out of scope; tests switch facts inside one.
class TPlatformFactsScope {
public:
    TPlatformFactsScope() : FSaved(PlatformFacts()) {}
    ~TPlatformFactsScope() { PlatformFacts() = FSaved; }
    TPlatformFactsScope(const TPlatformFactsScope&) = delete;
    TPlatformFactsScope& operator=(const TPlatformFactsScope&) = delete;

private:
    TPlatformFacts FSaved;
};

}  // namespace ui
