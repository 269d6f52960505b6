/*
 * Checks conversions between UTF-16 text and the bytes of many code pages, against fixed byte
 * strings and by round trips. Two helpers push input through a single decoder or encoder in small
 * pieces, so a character cut between two calls comes out right only if the converter carries its
 * state over. Their results are compared with the whole text or with what GetBytes gives for the
 * whole input.
 */
#include <gtest/gtest.h>

#include "platform/os/codepages.h"

using namespace os;

namespace {

// The last argument of Decode is true only for the final piece: 5 bytes in pieces of 2 go in as 2,
// 2 and 1, and only 4 + 1 == 5 ends the input. A piece of 0 would loop for ever on input that is
// not empty.
std::u16string DecodeInPieces(const TEncoding& e, const TBytes& bytes, std::size_t piece) {
    auto d = e.NewDecoder();
    std::u16string out;
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        const std::size_t n = std::min(piece, bytes.size() - i);
        d->Decode(bytes.data() + i, n, i + n == bytes.size(), out);
    }
    return out;
}

// Pieces count UTF-16 units, not characters, so a piece of 1 parts the two halves of a surrogate
// pair.
TBytes EncodeInPieces(const TEncoding& e, std::u16string_view text, std::size_t piece) {
    auto enc = e.NewEncoder();
    TBytes out;
    for (std::size_t i = 0; i < text.size(); i += piece) {
        const std::size_t n = std::min(piece, text.size() - i);
        enc->Encode(text.data() + i, n, i + n == text.size(), out);
    }
    return out;
}

}  // namespace

TEST(CodePages, Windows1252MapsEuroAndKeepsUnassignedBytes) {
    auto e = TEncoding::Create(1252);
    const TBytes bytes = {0x41, 0x80, 0x81, 0x9F, 0xE9};
    EXPECT_EQ(e->GetString(bytes), u"A\u20AC\u0081\u0178\u00E9");
    EXPECT_EQ(e->GetBytes(u"A\u20AC\u0081\u0178\u00E9"), bytes);
    // U+1F600 takes two UTF-16 units but gives one '?', so replacement goes by character.
    EXPECT_EQ(e->GetBytes(u"\u4E00\U0001F600"), (TBytes{'?', '?'}));
    EXPECT_FALSE(e->IsStandard());
    EXPECT_TRUE(TEncoding::UTF8().IsStandard());
    EXPECT_EQ(TEncoding::ANSI().CodePage(), 1252);
}

TEST(CodePages, Utf8MalformedInputBecomesReplacementCharacters) {
    struct Case {
        TBytes in;
        std::u16string out;
    };
    // A cut sequence whose start was valid gives one U+FFFD (E2 82), while bytes that cannot start
    // or continue a sequence give one each (F8 and the four after it).
    const Case cases[] = {
        {{0x61, 0xC3, 0xA9}, u"a\u00E9"},
        {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},
        {{0xC0, 0xAF}, u"\uFFFD\uFFFD"},              // overlong
        {{0xED, 0xA0, 0x80}, u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {{0xE2, 0x82, 0x41}, u"\uFFFDA"},             // cut short by an ASCII byte
        {{0x61, 0xE2, 0x82}, u"a\uFFFD"},             // the input ends inside a sequence
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(TEncoding::UTF8().GetString(c.in), c.out);
}

TEST(CodePages, SequencesCutByBlockEndsSurvive) {
    const std::u16string text = u"a\u00E9\u20AC\U0001F600z\u00FC";
    for (int cp : {65001, 1200, 1201, 932, 65000}) {
        auto e = TEncoding::Create(cp);
        // Code page 932 has no emoji, so it gets Japanese text whose characters take two bytes.
        const std::u16string sample = cp == 932 ? u"a\u3042\u65E5\u672Cz" : text;
        const TBytes bytes = e->GetBytes(sample);
        for (std::size_t piece : {1u, 2u, 3u, 5u})
            EXPECT_EQ(DecodeInPieces(*e, bytes, piece), sample) << cp << " piece " << piece;
        EXPECT_EQ(EncodeInPieces(*e, sample, 1), bytes) << cp;
    }
}

TEST(CodePages, OddUtf16TailBecomesReplacement) {
    EXPECT_EQ(TEncoding::Unicode().GetString(TBytes{0x41, 0x00, 0x42}), u"A\uFFFD");
    EXPECT_EQ(TEncoding::BigEndianUnicode().GetString(TBytes{0x00, 0x41}), u"A");
}

// Where a page leaves a byte unassigned it decodes to the byte's own value, which may also be a
// character of another byte (ISO-8859-8 has U+00D7 at AA), so the characters round-trip.
TEST(CodePages, EverySingleBytePageRoundTripsItsCharacters) {
    for (int cp :
         {1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,  1258, 28591, 28592, 28593, 28594, 28595,
          28596, 28597, 28598, 28599, 28603, 28605, 20866, 21866, 437,  850,   852,   866,   874,   20127}) {
        auto e = TEncoding::Create(cp);
        TBytes all;
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
        const std::u16string text = e->GetString(all);
        // The substr below takes a byte's value as its index in the text, which holds only if 256
        // bytes give 256 units.
        ASSERT_EQ(text.size(), 256u) << cp;
        EXPECT_EQ(e->GetString(e->GetBytes(text)), text) << cp;
        // 0x5F units from 0x20 end at 0x7E, the printable ASCII range, which must return the very
        // same bytes.
        EXPECT_EQ(e->GetBytes(text.substr(0x20, 0x5F)), TBytes(all.begin() + 0x20, all.begin() + 0x7F)) << cp;
    }
}

TEST(CodePages, UnknownPageIsRefused) {
    EXPECT_THROW(TEncoding::Create(99999), EEncodingError);
}

// Lone surrogates become U+FFFD wherever a block ends: inside a block, before a character that
// is no low surrogate, and a high one left at the very end.
TEST(CodePages, Utf8EncoderReplacesLoneSurrogatesAcrossBlocks) {
    const std::u16string text = {u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00, 0xD801};
    const TBytes expected = {'a',  0xEF, 0xBF, 0xBD, 'b',  0xEF, 0xBF, 0xBD,
                             0xF0, 0x9F, 0x98, 0x80, 0xEF, 0xBF, 0xBD};
    // Pieces of 1 part the valid pair D83D DE00, pieces of 2 part D800 from the 'b' that proves it
    // lone, and 7 is the whole text.
    for (std::size_t piece : {1u, 2u, 3u, 7u})
        EXPECT_EQ(EncodeInPieces(TEncoding::UTF8(), text, piece), expected) << "piece " << piece;
}

TEST(CodePages, Utf8BoundaryConversions) {
    EXPECT_EQ(Utf16ToUtf8(u"A\u00E9\U0001F600"), "A\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("A\xC3\xA9"), u"A\u00E9");
}
