// The UTF-8 byte reader: a walk over bytes supplied block by block, the strings read from it with
// and without new-line handling, and parse errors that carry only the URL and the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/codepages.h"
#include "xml/readersettings.h"
#include "xml/textreader.h"

using namespace xml;

namespace {

// A reader as the base is meant to be used: its bytes come in the given blocks, one block per
// LoadNextBlock. It stands on the first byte from the start unless told to wait for a read.
class BlockReader : public TOCustomUTF8Reader {
public:
    explicit BlockReader(std::vector<std::string> blocks, bool standOnFirstBlock = true)
        : fBlocks(std::move(blocks)) {
        if (standOnFirstBlock && LoadNextBlock()) fCurrentChar = fCurrentCharBegin;
    }
    int loads = 0;

protected:
    bool LoadNextBlock() override {
        if (fNext == fBlocks.size()) return false;
        const std::string& block = fBlocks[fNext++];
        ++loads;
        fCurrentCharBegin = reinterpret_cast<const std::uint8_t*>(block.data());
        fCurrentCharEnd = fCurrentCharBegin + block.size();
        return true;
    }

private:
    std::vector<std::string> fBlocks;
    std::size_t fNext = 0;
};

std::u16string Text(std::int64_t n) {
    return os::Utf8ToUtf16(std::to_string(n));
}

// Walks UTF-8 characters the way a concrete reader on this base would, stopping at the first
// sequence that is malformed, overlong or cut short by the end of the bytes, which it reports
// with the base's error operations.
std::u32string Decode(BlockReader& r) {
    std::u32string out;
    while (!r.Eof() && !r.ParseError()) {
        const std::int64_t at = r.FilePosition();
        const std::uint8_t lead = r.CurrentChar();
        int extra = -1;  // continuation bytes after the lead; -1: not a lead byte
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC0 && lead < 0xF8)
            extra = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        if (extra < 0) {
            r.RaiseExceptionFmt<TXMLParseErrorInvalidCharacter>(
                u"The byte at %s does not start a UTF-8 sequence.", {Text(at)});
            break;
        }
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool whole = true;
        for (int k = 0; k < extra && whole; ++k) {
            whole = r.IncCurrentChar() && (r.CurrentChar() & 0xC0) == 0x80;
            c = (c << 6) | (r.CurrentChar() & 0x3F);
        }
        if (!whole) {
            r.RaiseExceptionFmt<TXMLParseErrorInvalidStructure>(
                u"The UTF-8 sequence at byte %s is cut short.", {Text(at)});
            break;
        }
        const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < smallest[extra]) {
            r.RaiseExceptionFmt<TXMLParseErrorInvalidCharacter>(u"The UTF-8 sequence at byte %s is overlong.",
                                                                {Text(at)});
            break;
        }
        out.push_back(c);
        r.IncCurrentChar();
    }
    return out;
}

// What an error's exception says: the reason, a blank line, then where (a byte reader has no
// line, column or source stub to give).
std::string Message(const std::string& reason, const std::string& url) {
    return reason + "\r\n\r\nReading at:" + (url.empty() ? "" : "\r\nURL: " + url) +
           "\r\nLine: 0\r\nChar: 0\r\nPosition in source stub: 0\r\nSource stub:\r\n";
}

}  // namespace

TEST(UTF8Reader, WalksSequencesAcrossBlocksAndReportsBadOnesInEveryMode) {
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        TOTextReaderErrorHandling mode;
        std::u16string url;
        std::u32string chars;
        std::int64_t filePosition;  // where the walk stands at the end or at the error
        std::string reason;         // empty: no error
        int errorCode;
    };
    // clang-format off
    const Case cases[] = {
        {"one byte", {"A"}, ehRaise, u"", U"A", 0, "", 0},
        {"two bytes", {"\xC3\xA9"}, ehRaise, u"", U"\u00E9", 1, "", 0},
        {"three bytes", {"\xE2\x82\xAC"}, ehRaise, u"", U"\u20AC", 2, "", 0},
        {"four bytes", {"\xF0\x9F\x98\x80"}, ehRaise, u"", U"\U0001F600", 3, "", 0},
        {"largest of each length", {"\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"}, ehRaise, u"",
         U"\x7F\u07FF\uFFFF\U0010FFFF", 9, "", 0},
        {"sequences cut by block ends", {"a\xE2", "\x82", "\xAC\xF0\x9F", "\x98\x80z"}, ehRaise, u"",
         U"a\u20AC\U0001F600z", 8, "", 0},
        {"empty blocks between", {"\xC3", "", "\xA9"}, ehRaise, u"", U"\u00E9", 1, "", 0},
        {"overlong two bytes", {"x\xC0\xAF"}, ehRaise, u"", U"x", 2, "The UTF-8 sequence at byte 1 is overlong.", 5},
        {"overlong three bytes", {"\xE0\x80", "\xAF"}, ehRaiseAndEat, u"in.txt", U"", 2,
         "The UTF-8 sequence at byte 0 is overlong.", 5},
        {"overlong four bytes", {"\xF0\x80\x80\xAF!"}, ehSilent, u"", U"", 3,
         "The UTF-8 sequence at byte 0 is overlong.", 5},
        {"cut by the end", {"ab\xE2\x82"}, ehRaise, u"mem:cut", U"ab", 3,
         "The UTF-8 sequence at byte 2 is cut short.", 3},
        {"cut by the end after a block end", {"\xF0\x9F", "\x98"}, ehRaiseAndEat, u"", U"", 2,
         "The UTF-8 sequence at byte 0 is cut short.", 3},
        {"continuation byte alone", {"a\x80"}, ehSilent, u"", U"a", 1,
         "The byte at 1 does not start a UTF-8 sequence.", 5},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockReader r(c.blocks);
        r.SetURL(c.url);
        r.SetErrorHandling(c.mode);
        std::u32string chars;
        std::string raised;
        int raisedCode = -1;
        try {
            chars = Decode(r);
        } catch (const EOTextReaderException& e) {
            raised = e.what();
            raisedCode = e.ErrorCode();
        }
        const std::string url = os::Utf16ToUtf8(c.url);
        if (c.reason.empty()) {
            EXPECT_EQ(chars, c.chars);
            EXPECT_TRUE(r.Eof());
            EXPECT_FALSE(r.ParseError());
            EXPECT_EQ(r.loads, static_cast<int>(c.blocks.size()));
        } else {
            // Only ehRaise lets the exception out of the read; every mode keeps the error.
            EXPECT_EQ(raised.empty(), c.mode != ehRaise);
            if (c.mode == ehRaise) {
                EXPECT_EQ(raised, Message(c.reason, url));
                EXPECT_EQ(raisedCode, c.errorCode);
            } else {
                EXPECT_EQ(chars, c.chars);
            }
            ASSERT_TRUE(r.ParseError());
            const TOTextParseError& e = *r.ParseError();
            EXPECT_EQ(os::Utf16ToUtf8(e.Reason()), c.reason);
            EXPECT_EQ(e.URL(), c.url);
            EXPECT_EQ(e.GetErrorCode(), c.errorCode);
            EXPECT_EQ(e.Line(), 0);
            EXPECT_EQ(e.LinePos(), 0);
            EXPECT_EQ(e.FilePos(), 0);
            EXPECT_EQ(e.SrcText(), u"");
            EXPECT_EQ(e.SrcTextPos(), 0);
            try {
                e.RaiseException();
            } catch (const EOTextReaderException& again) {
                EXPECT_EQ(again.what(), Message(c.reason, url));
                EXPECT_EQ(again.ErrorCode(), c.errorCode);
                EXPECT_EQ(os::Utf16ToUtf8(again.GetFormattedErrorText()),
                          Message(c.reason, url).substr(c.reason.size() + 4));
            }
            EXPECT_NO_THROW(e.RaiseAndEatException());
        }
        EXPECT_EQ(r.FilePosition(), c.filePosition);
    }
}

TEST(UTF8Reader, ReadStringBreaksAtNewLinesAndStepsOverOneBreak) {
    // The same bytes in one block, a byte per block, and split inside the CR LF.
    const std::string text = "ab\r\ncd\ref\n\ngh";
    std::vector<std::string> perByte;
    for (char ch : text) perByte.emplace_back(1, ch);
    const std::vector<std::vector<std::string>> splits = {
        {text}, perByte, {"ab\r", "\ncd\r", "ef\n", "\ngh"}};
    for (const auto& blocks : splits) {
        SCOPED_TRACE(blocks.size());
        BlockReader lines(blocks);
        std::vector<std::string> got;
        while (!lines.Eof()) got.push_back(lines.ReadString(100, true, true));
        EXPECT_EQ(got, (std::vector<std::string>{"ab", "cd", "ef", "", "gh"}));
        EXPECT_EQ(lines.FilePosition(), static_cast<std::int64_t>(text.size()) - 1);

        // Breaking without moving on stays before the break; reading on without breaking takes it.
        BlockReader stay(blocks);
        EXPECT_EQ(stay.ReadString(100, true, false), "ab");
        EXPECT_EQ(stay.ReadString(100, true, false), "");
        EXPECT_EQ(stay.CurrentChar(), '\r');
        EXPECT_EQ(stay.ReadString(5, false, false), "\r\ncd\r");
        // Moving on without breaking does nothing: the break is read as text.
        EXPECT_EQ(stay.ReadString(100, false, true), "ef\n\ngh");
        EXPECT_TRUE(stay.Eof());
        EXPECT_EQ(stay.ReadString(100, false, false), "");
    }
    // The text reader splits the same text into the same lines.
    TOTextReader sameText;
    sameText.InitString_UTF8(text);
    std::vector<std::u16string> textLines;
    while (!sameText.Eof()) textLines.push_back(sameText.ReadString(100, true, true));
    EXPECT_EQ(textLines, (std::vector<std::u16string>{u"ab", u"cd", u"ef", u"", u"gh"}));

    // A limit leaves the walk on the first byte not taken, and a break met right after the limit
    // is stepped over all the same, as the text reader does. No bytes are asked for before the
    // first read.
    BlockReader limited({"abc", "\ndef"}, false);
    TOTextReader limitedText;
    limitedText.InitString_UTF8("abc\ndef");
    EXPECT_EQ(limited.ReadString(0, false, false), "");
    EXPECT_EQ(limited.loads, 0);
    EXPECT_EQ(limited.ReadString(2, true, true), "ab");
    EXPECT_EQ(limitedText.ReadString(2, true, true), u"ab");
    EXPECT_EQ(limited.CurrentChar(), 'c');
    EXPECT_EQ(limited.loads, 1);
    EXPECT_EQ(limited.ReadString(1, true, true), "c");
    EXPECT_EQ(limitedText.ReadString(1, true, true), u"c");
    EXPECT_EQ(limited.CurrentChar(), 'd');
    EXPECT_EQ(limited.loads, 2);
    EXPECT_EQ(limited.FilePosition(), 4);
    EXPECT_EQ(limited.ReadString(100, true, true), "def");
    EXPECT_EQ(limitedText.ReadString(100, true, true), u"def");

    // A string longer than the first reservation, over many blocks.
    std::string longText;
    for (int i = 0; i < 20000; ++i) longText.push_back(static_cast<char>('a' + i % 26));
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < longText.size(); at += 4096) blocks.push_back(longText.substr(at, 4096));
    BlockReader many(blocks);
    EXPECT_EQ(many.ReadString(1000000, true, true), longText);
    EXPECT_EQ(many.loads, 5);
    EXPECT_EQ(many.FilePosition(), 19999);
    EXPECT_TRUE(many.Eof());

    // An empty reader is at its end at once.
    BlockReader none({});
    EXPECT_EQ(none.ReadString(10, false, false), "");
    EXPECT_FALSE(none.IncCurrentChar());
    EXPECT_TRUE(none.Eof());
    EXPECT_EQ(none.CurrentChar(), 0);
}

TEST(UTF8Reader, ReadPreviousStringLooksBackWithinTheBlockOnly) {
    struct Case {
        std::vector<std::string> blocks;
        int steps;  // bytes walked from the first
        std::int64_t max;
        bool breakAtNewLine;
        std::string previous;
    };
    const Case cases[] = {
        {{"ab\r\ncdef"}, 7, 30, false, "ab\r\ncde"},
        {{"ab\r\ncdef"}, 7, 30, true, "cde"},
        {{"ab\r\ncdef"}, 7, 2, false, "de"},
        {{"ab\r\ncdef"}, 7, 0, false, ""},
        {{"ab\r\ncdef"}, 0, 30, false, ""},
        {{"ab\nc"}, 3, 30, true, ""},  // ends with the break
        {{"a\rb\nc"}, 4, 30, true, ""},
        {{"a\rbc\nd"}, 4, 30, true, "bc"},
        {{"abc", "def"}, 4, 30, false, "d"},  // the block before is gone
        {{"abc", "def"}, 2, 30, false, "ab"},
    };
    for (const Case& c : cases) {
        BlockReader r(c.blocks);
        for (int i = 0; i < c.steps; ++i) ASSERT_TRUE(r.IncCurrentChar());
        EXPECT_EQ(r.ReadPreviousString(c.max, c.breakAtNewLine), c.previous)
            << c.blocks[0] << " after " << c.steps << " max " << c.max << " break " << c.breakAtNewLine;
    }
    BlockReader nothing({}, false);
    EXPECT_EQ(nothing.ReadPreviousString(30, false), "");
}
