#pragma once
// An INI file held in memory: "[Section]" lines followed by "Key=Value" lines, read whole when
// the object is made and written whole by UpdateFile. Section and key names match without regard
// to case and keep the case they were first written with; blanks around names and values are
// dropped on reading; lines starting with ';' are comments. A file with a byte-order mark is read
// in that Unicode form and written back in it; any other file, and a new one, is in the system's
// ANSI code page (windows-1252).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace os {

// The file could not be written.
ZELTO_EXCEPTION_CLASS(EIniFileException, rtl::Exception);

class TEncoding;

class TMemIniFile {
public:
    // Reads the file when it exists; a missing or unreadable file starts empty.
    explicit TMemIniFile(std::filesystem::path file);
    ~TMemIniFile();
    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;

    const std::filesystem::path& FileName() const { return fFile; }

    bool SectionExists(const std::u16string& section) const;
    bool ValueExists(const std::u16string& section, const std::u16string& key) const;
    // The keys of a section in file order (none for a missing section).
    std::vector<std::u16string> ReadSection(const std::u16string& section) const;

    std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                              const std::u16string& fallback) const;
    // A value that is not an integer (decimal, or hexadecimal after '$' or '0x') reads as fallback.
    int32_t ReadInteger(const std::u16string& section, const std::u16string& key, int32_t fallback) const;
    // An integer other than 0 is true; a value that is not an integer reads as fallback.
    bool ReadBool(const std::u16string& section, const std::u16string& key, bool fallback) const;

    void WriteString(const std::u16string& section, const std::u16string& key, const std::u16string& value);
    void WriteInteger(const std::u16string& section, const std::u16string& key, int32_t value);
    // Written as "1" or "0".
    void WriteBool(const std::u16string& section, const std::u16string& key, bool value);

    // Writes the whole file: each section's header, its lines, then a blank line. Raises
    // EIniFileException naming the file when it cannot be written.
    void UpdateFile();

private:
    struct Section;
    Section* Find(const std::u16string& section) const;
    std::filesystem::path fFile;
    std::vector<std::unique_ptr<Section>> fSections;
    int fCodePage;
};

}  // namespace os
