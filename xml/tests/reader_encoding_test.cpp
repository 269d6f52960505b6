#include <gtest/gtest.h>

#include <cstring>

#include "support.h"
#include "xml/textwriter.h"

using namespace xml;
using xmltest::Bytes;
using xmltest::ReadAll;
using xmltest::Tok;

namespace {

// A stream that is neither memory nor a file, so the reader puts its read-ahead window over it;
// it hands out at most a few bytes per read and cannot seek backwards itself.
class TrickleStream : public TStream {
public:
    explicit TrickleStream(std::vector<std::uint8_t> bytes) : fBytes(std::move(bytes)) {}
    std::int64_t Read(void* buffer, std::int64_t count) override {
        const std::int64_t n =
            std::min<std::int64_t>({count, 7, static_cast<std::int64_t>(fBytes.size()) - fPos});
        if (n <= 0) return 0;
        std::memcpy(buffer, fBytes.data() + fPos, static_cast<std::size_t>(n));
        fPos += n;
        return n;
    }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        if (origin == TSeekOrigin::soEnd) return static_cast<std::int64_t>(fBytes.size()) + offset;
        const std::int64_t target = origin == TSeekOrigin::soCurrent ? fPos + offset : offset;
        if (target < fPos) ++backwardSeeks;
        fPos = target;
        return fPos;
    }
    int backwardSeeks = 0;

private:
    std::vector<std::uint8_t> fBytes;
    std::int64_t fPos = 0;
};

std::u16string ReadEverything(TOTextReader& r) {
    std::u16string s;
    char16_t c = 0;
    while (r.ReadNextChar(c)) s.push_back(c);
    return s;
}

std::u16string TextOf(const std::vector<Tok>& tokens) {
    std::u16string text;
    for (const Tok& t : tokens)
        if (t.type == rtText) text += t.value;
    return text;
}

const std::string kDecl1252 = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";

}  // namespace

TEST(TextReader, MarkCountersUndoAndRestart) {
    TOTextReader r;
    r.InitBuffer(Bytes("\xEF\xBB\xBF"
                       "a\r\nb\n\rc"),
                 &TEncoding::UTF8());
    EXPECT_TRUE(r.BOMFound());
    char16_t c = 0;
    ASSERT_TRUE(r.ReadNextChar(c));
    EXPECT_EQ(c, u'a');
    r.ReadNextChar(c);
    r.ReadNextChar(c);
    r.ReadNextChar(c);
    EXPECT_EQ(c, u'b');
    EXPECT_EQ(r.Line(), 2);
    EXPECT_EQ(r.LinePosition(), 1);
    EXPECT_EQ(r.FilePosition(), 4);
    r.UndoRead();
    EXPECT_THROW(r.UndoRead(), EOTextReader);
    EXPECT_EQ(r.FilePosition(), 3);
    r.ReadNextChar(c);
    EXPECT_EQ(c, u'b');
    EXPECT_EQ(r.FilePosition(), 4);
    EXPECT_EQ(ReadEverything(r), u"\n\rc");
    EXPECT_EQ(r.Line(), 4);  // LF CR ends two lines
    EXPECT_TRUE(r.Eof());

    TOTextReader half;
    half.InitBuffer(Bytes("abcdef"), &TEncoding::UTF8());
    EXPECT_FALSE(half.BOMFound());
    EXPECT_EQ(half.ReadString(3, false, false), u"abc");
    half.SetEncoding(CodePageToEncoding(1252));
    EXPECT_EQ(ReadEverything(half), u"abcdef");

    TOTextReader lines;
    lines.InitString(u"one\r\ntwo");
    EXPECT_EQ(lines.ReadString(true, true), u"one");
    EXPECT_EQ(lines.ReadString(true, true), u"two");

    TOTextReader oneByte;  // too short for a mark: the default encoding decides
    oneByte.InitBuffer(Bytes("\xFF"), &TEncoding::ANSI());
    EXPECT_EQ(ReadEverything(oneByte), u"\u00FF");
}

TEST(TextReader, AFileEndingInsideAUtf8SequenceKeepsWhatIsThere) {
    TOTextReader r;
    r.InitBuffer(Bytes("ab\xE2\x82"), &TEncoding::UTF8());
    EXPECT_EQ(ReadEverything(r), u"ab\uFFFD");
    TXMLReader x;
    x.InitBuffer(Bytes("<a>\xC3\xA9</a>\xF0\x9F"));
    x.ReaderSettings().SetBreakReading(brNone);
    const auto tokens = ReadAll(x);
    EXPECT_FALSE(x.ParseError());
    EXPECT_EQ(TextOf(tokens), u"\u00E9\uFFFD");
}

TEST(TextReader, BlockBoundaryInsideSequencesPairsAndLineBreaks) {
    // Byte 16384 is the first byte of the second block.
    const std::size_t boundary = 16384;
    const std::string prefix = "<a>";
    struct Case {
        std::string tail;
        std::size_t beforeBoundary;
        std::u16string text;
    };
    const Case cases[] = {
        {"\xE2\x82\xAC!", 1, u"\u20AC!"},  // 3-byte sequence, 1 byte before the boundary
        {"\xE2\x82\xAC!", 2, u"\u20AC!"},
        {"\xF0\x9F\x98\x80!", 2, u"\U0001F600!"},  // a surrogate pair from 4 bytes
        {"\r\ny", 1, u"\r\ny"},                    // CR LF split: one line break
    };
    for (const Case& c : cases) {
        const std::string fill(boundary - prefix.size() - c.beforeBoundary, 'x');
        const std::string doc = prefix + fill + c.tail + "\x01</a>";
        TXMLReader r;
        r.InitBuffer(Bytes(doc));
        const auto tokens = ReadAll(r);
        ASSERT_TRUE(r.ParseError());  // stops at U+0001 to report the position
        EXPECT_EQ(r.ParseError()->Line(), c.tail[0] == '\r' ? 2 : 1);
        TXMLReader ok;
        ok.InitBuffer(Bytes(prefix + fill + c.tail + "</a>"));
        const auto good = ReadAll(ok);
        ASSERT_FALSE(ok.ParseError());
        EXPECT_EQ(TextOf(good), std::u16string(fill.begin(), fill.end()) + c.text);
    }
    // UTF-16 with a mark: the high surrogate ends the first block, the low one starts the second.
    std::u16string text = u"<a>" + std::u16string(boundary / 2 - 5, u'x') + u"\U0001F600</a>";
    std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
    for (char16_t u : text) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    ASSERT_EQ(bytes[boundary - 2], 0x3D);  // low byte of U+D83D
    TXMLReader r;
    r.InitBuffer(bytes);
    const auto tokens = ReadAll(r);
    ASSERT_FALSE(r.ParseError());
    EXPECT_EQ(TextOf(tokens), std::u16string(boundary / 2 - 5, u'x') + u"\U0001F600");
}

TEST(Encodings, DeclaredWindows1252IsAppliedAndItsTokensArriveOnce) {
    for (bool trickle : {false, true}) {
        // Long enough that the declaration lies far behind once reading is under way.
        const std::string doc = kDecl1252 + "<a t='\x80'>\x80\xE9" + std::string(40000, 'z') + "</a>";
        TXMLReader r;
        TrickleStream stream(Bytes(doc));
        if (trickle)
            r.InitStream(stream);
        else
            r.InitBuffer(Bytes(doc));
        const auto tokens = ReadAll(r);
        ASSERT_FALSE(r.ParseError());
        ASSERT_EQ(tokens.size(), 9u);
        EXPECT_EQ(tokens[0], (Tok{rtOpenXMLDeclaration, u"xml", u""}));
        EXPECT_EQ(tokens[1], (Tok{rtXMLDeclarationAttribute, u"version", u"1.0"}));
        EXPECT_EQ(tokens[2], (Tok{rtXMLDeclarationAttribute, u"encoding", u"windows-1252"}));
        EXPECT_EQ(tokens[3].type, rtFinishXMLDeclarationClose);
        EXPECT_EQ(tokens[5], (Tok{rtAttribute, u"t", u"\u20AC"}));
        EXPECT_EQ(tokens[7].value, u"\u20AC\u00E9" + std::u16string(40000, u'z'));
        EXPECT_EQ(EncodingToCodePage(r.Encoding()), 1252);
        if (trickle) {
            EXPECT_EQ(stream.backwardSeeks, 0);  // served from the kept window
        }
    }
}

TEST(Encodings, AMarkOrAForcedEncodingWinsOverTheDeclaration) {
    TXMLReader bom;
    bom.InitBuffer(Bytes("\xEF\xBB\xBF" + kDecl1252 + "<a>\xC3\xA9</a>"));
    auto tokens = ReadAll(bom);
    ASSERT_FALSE(bom.ParseError());
    EXPECT_EQ(tokens[0].type, rtOpenXMLDeclaration);  // the mark is not text
    EXPECT_EQ(TextOf(tokens), u"\u00E9");

    TXMLReader forced;
    TEncodingPtr latin = CodePageToEncoding(28591);
    forced.InitBuffer(Bytes("<?xml version='1.0' encoding='utf-8'?><a>\xC3\xA9</a>"), latin.get());
    tokens = ReadAll(forced);
    ASSERT_FALSE(forced.ParseError());
    EXPECT_EQ(TextOf(tokens), u"\u00C3\u00A9");
    EXPECT_TRUE(forced.ForceEncoding());

    TXMLReader forcedWithMark;  // forcing the mark's own encoding does not read the mark as text
    forcedWithMark.InitBuffer(Bytes("\xEF\xBB\xBF<a>\xC3\xA9</a>"), &TEncoding::UTF8());
    tokens = ReadAll(forcedWithMark);
    EXPECT_EQ(tokens[0].type, rtOpenElement);
}

TEST(Encodings, ADeclaredEncodingTheTextCannotBeReadInIsAParseError) {
    for (const char* alias : {"utf-16", "utf-16be"}) {
        TXMLReader r;
        r.InitBuffer(Bytes(std::string("<?xml version='1.0' encoding='") + alias + "'?><a>text</a>"));
        ReadAll(r);
        ASSERT_TRUE(r.ParseError()) << alias;
        EXPECT_EQ(r.ParseError()->Reason(),
                  u"The encoding \"" + os::Utf8ToUtf16(alias) +
                      u"\" declared in the document cannot be applied to its text.");
        EXPECT_EQ(r.ParseError()->GetErrorCode(), 5);
    }
    // Unknown aliases and the encoding already in use change nothing.
    TXMLReader r;
    r.InitBuffer(Bytes("<?xml version='1.0' encoding='latin1'?><a>\xC3\xA9</a>"));
    EXPECT_EQ(TextOf(ReadAll(r)), u"\u00E9");
    EXPECT_FALSE(r.ParseError());
}

TEST(TextWriter, MarkBufferingAndEncodingChanges) {
    {
        TMemoryStream s;
        TOTextWriter w(s, &TEncoding::UTF8(), true);
        w.WriteString(u"abc");
        EXPECT_TRUE(s.Bytes().empty());
        w.ReleaseDocument();
        EXPECT_EQ(s.Bytes(), Bytes("\xEF\xBB\xBF"
                                   "abc"));
    }
    {
        TMemoryStream s;
        TOTextWriter w(s, &TEncoding::UTF8(), false, 4);
        w.WriteString(u"ab");
        w.EnsureTempStringWritten();
        w.SetWriteBOM(true);           // too late: the first flush has decided
        w.WriteString(u"0123456789");  // longer than the buffer: written directly, after "ab"
        w.WriteChar(u'z');
        w.ReleaseDocument();
        EXPECT_EQ(s.Bytes(), Bytes("ab0123456789z"));
    }
    {
        TMemoryStream s;
        TOTextWriter w(s, &TEncoding::UTF8(), true);
        TEncodingPtr latin = CodePageToEncoding(1252);
        w.SetEncoding(&TEncoding::Unicode());  // nothing written yet: the new encoding's mark
        w.WriteString(u"\u20AC");
        w.SetEncoding(latin.get());
        EXPECT_TRUE(w.OwnsEncoding());
        w.WriteString(u"\u20AC");
        w.ReleaseDocument();
        EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{0xFF, 0xFE, 0xAC, 0x20, 0x80}));
    }
}

TEST(TextWriter, APairSplitByAFlushStaysWhole) {
    TMemoryStream s;
    TOTextWriter w(s, &TEncoding::UTF8(), false, 4);
    w.WriteString(u"abc");
    w.WriteString(u"\U0001F600");  // high surrogate fills the buffer, the low one follows
    w.WriteChar(u'd');
    w.ReleaseDocument();
    EXPECT_EQ(s.Bytes(), Bytes("abc\xF0\x9F\x98\x80"
                               "d"));
}

// Every encoding of the alias table: text written by the writer (with its mark) reads back the
// same through the tokenizer, the declaration naming the encoding where there is no mark. UTF-7
// writes '<' and '=' in base64, so its declaration cannot be read without knowing the encoding:
// that one is read with the encoding forced.
TEST(TextWriter, RoundTripsThroughEveryTableEncoding) {
    for (int cp : {65001, 1200,  1201,  1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,
                   1258,  28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 28603,
                   28605, 20866, 21866, 437,   850,   852,   866,   874,   932,   20127, 65000}) {
        TEncodingPtr e = CodePageToEncoding(cp);
        // Characters of the page itself: all its bytes from 0x20 up, decoded by the page.
        std::vector<std::uint8_t> high;
        for (int b = 0x20; b < 0x100; ++b)
            if (b != '<' && b != '&' && b != 0x7F) high.push_back(static_cast<std::uint8_t>(b));
        std::u16string sample = cp == 932 ? u"\u3042\u65E5\u672C\uFF71" : e->GetString(high);
        if (cp == 65001 || cp == 1200 || cp == 1201 || cp == 65000)
            sample = u"\u00E9\u20AC\U0001F600\u4E00 <>";
        std::u16string clean;
        for (char16_t c : sample)
            if (c != u'<' && c != u'&' && c != u'\uFFFD' && c >= 0x20 && c != 0x7F &&
                !(c >= 0x80 && c < 0xA0))
                clean += c;
        const std::u16string doc =
            u"<?xml version=\"1.0\" encoding=\"" + EncodingToAlias(e.get()) + u"\"?><r>" + clean + u"</r>";
        TMemoryStream s;
        {
            TOTextWriter w(s, e.get(), true, 16);
            w.WriteString(doc);
        }
        TXMLReader r;
        r.InitBuffer(s.Bytes(), cp == 65000 ? e.get() : nullptr);
        const auto tokens = ReadAll(r);
        ASSERT_FALSE(r.ParseError()) << cp << " " << testing::PrintToString(r.ParseError()->Reason());
        EXPECT_EQ(TextOf(tokens), clean) << cp;
        EXPECT_EQ(EncodingToCodePage(r.Encoding()), cp) << cp;
    }
}
