/*
 * Checks the in-memory INI object from both ends: the exact bytes it leaves on disk, and what a
 * second object reads back from them. Edits are made first, UpdateFile writes them out, and only
 * then is the file compared. Each test has a temporary folder of its own.
 */
#include "platform/os/ini_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/os/testing/temp_folder.h"

namespace os {
namespace {

// Binary mode keeps line ends and byte order marks as they are. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The unnamed stream closes at the end of the statement, so the bytes are on file before an object
// reads them.
void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(MemIniFile, ValuesSurviveAWriteAndARead) {
    testing::TTempFolder dir("ini");
    const auto file = dir.Path() / "a.ini";
    {
        TMemIniFile ini(file);
        EXPECT_FALSE(ini.SectionExists(u"Grid"));
        ini.WriteString(u"Grid", u"Name", u"caf\u00e9 = bar");
        ini.WriteInteger(u"Grid", u"Col0", -64);
        ini.WriteBool(u"Other", u"On", true);
        // The later value wins, but the spelling and place of the first write stay: "[Grid]" and
        // "Name" before "Col0".
        ini.WriteString(u"grid", u"NAME", u"second");  // the same key of the same section
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadBytes(file), "[Grid]\r\nName=second\r\nCol0=-64\r\n\r\n[Other]\r\nOn=1\r\n\r\n");
    TMemIniFile back(file);
    EXPECT_EQ(back.ReadString(u"GRID", u"name", u""), u"second");
    EXPECT_EQ(back.ReadInteger(u"Grid", u"Col0", 0), -64);
    EXPECT_TRUE(back.ReadBool(u"Other", u"On", false));
    EXPECT_EQ(back.ReadSection(u"Grid"), (std::vector<std::u16string>{u"Name", u"Col0"}));
}

TEST(MemIniFile, ReadingTrimsSkipsCommentsAndFallsBack) {
    testing::TTempFolder dir("ini");
    const auto file = dir.Path() / "b.ini";
    WriteBytes(file, "; a comment\nKey=outside any section\n[ S ]\n  A =  x y  \nN=$1F\nBad=12a\nFlag=0\n");
    TMemIniFile ini(file);
    EXPECT_FALSE(ini.ValueExists(u"", u"Key"));
    EXPECT_EQ(ini.ReadString(u"s", u"a", u"-"), u"x y");
    // "$" marks hexadecimal: 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger(u"S", u"N", 0), 31);
    // "12a" is refused as a whole, so the default comes back, not 12.
    EXPECT_EQ(ini.ReadInteger(u"S", u"Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger(u"S", u"Missing", 9), 9);
    // The default is the opposite of the stored value, so a fallback would show.
    EXPECT_FALSE(ini.ReadBool(u"S", u"Flag", true));
    EXPECT_TRUE(ini.ReadBool(u"S", u"Bad", true));
    EXPECT_EQ(ini.ReadString(u"Nowhere", u"A", u"fallback"), u"fallback");
}

TEST(MemIniFile, EncodingIsAnsiUnlessTheFileHasAByteOrderMark) {
    testing::TTempFolder dir("ini");
    struct TCase {
        std::string Start;     // bytes of the file before the object is made ("" = no file)
        std::string Expected;  // bytes after writing "\u00e9" to [S] V
    };
    // The same character is the one byte E9 in ANSI and the two bytes C3 A9 in UTF-8.
    const TCase cases[] = {
        {"", "[S]\r\nV=\xE9\r\n\r\n"},
        {"[S]\r\nV=x\r\n", "[S]\r\nV=\xE9\r\n\r\n"},
        {"\xEF\xBB\xBF[S]\r\nV=x\r\n", "\xEF\xBB\xBF[S]\r\nV=\xC3\xA9\r\n\r\n"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        const auto file = dir.Path() / ("e" + std::to_string(++n) + ".ini");
        if (!c.Start.empty()) WriteBytes(file, c.Start);
        TMemIniFile ini(file);
        ini.WriteString(u"S", u"V", u"\u00e9");
        ini.UpdateFile();
        EXPECT_EQ(ReadBytes(file), c.Expected) << n;
        EXPECT_EQ(TMemIniFile(file).ReadString(u"S", u"V", u""), u"\u00e9") << n;
    }
}

TEST(MemIniFile, AFileThatCannotBeWrittenRaises) {
    testing::TTempFolder dir("ini");
    // The missing folder must not matter until UpdateFile; a throw before it fails the test.
    TMemIniFile ini(dir.Path() / "no-such-folder" / "c.ini");
    ini.WriteString(u"S", u"V", u"1");
    EXPECT_THROW(ini.UpdateFile(), EIniFileException);
}

}  // namespace
}  // namespace os
