/*
 * Checks the helpers the XML classes build on: a growing byte buffer, text and name routines,
 * character classes, a read-only memory stream, encoding lookup, and string tables that give each
 * distinct text an id. Each test builds its own objects and they share only the standard
 * encodings, so the tests can run in any order. Within a test the steps build on one another, and
 * a changed line can shift the lengths or ids expected further down. Output variables often start
 * with a leftover value, to show that a call that finds nothing clears them.
 */
#include <gtest/gtest.h>

#include "xml/encoding.h"
#include "xml/hashedstrings.h"
#include "xml/streams.h"
#include "xml/xmlutils.h"

using namespace xml;

TEST(ByteBuffer, GrowsByDoublingAndClearsBackToItsCreationLength) {
    TOByteBuffer b(1024);
    std::vector<std::uint8_t> bytes(1024, 7);
    b.Append(bytes.data(), 1024);
    // Filling the buffer exactly doesn't make it grow ahead of need. The next 3000 bytes bring the
    // total to 4024, so the length doubles from 1024 to 2048 and then to 4096.
    EXPECT_EQ(b.Remaining(), 0);
    std::vector<std::uint8_t> more(3000, 9);
    b.Append(more.data(), 3000);
    EXPECT_EQ(b.AllocLength(), 4096);
    EXPECT_EQ(b.UsedLength() + b.Remaining(), b.AllocLength());
    b.Clear(false);
    EXPECT_EQ(b.AllocLength(), 4096);
    EXPECT_EQ(b.Remaining(), 4096);
    b.Clear(true);
    EXPECT_EQ(b.AllocLength(), 1024);
}

TEST(ByteBuffer, TextRemovalAndOddBytes) {
    TOByteBuffer b(4);
    // Removing from an empty buffer does nothing; the used length must not go below zero.
    b.RemoveLastChar();
    EXPECT_EQ(b.UsedLength(), 0);
    EXPECT_EQ(b.Remaining(), b.AllocLength());
    b.WriteString(u"ab\u20AC");
    EXPECT_EQ(b.GetString(), u"ab\u20AC");
    // The count is in UTF-16 units, not bytes: two units go, which is four bytes, and "a" is left.
    b.RemoveLastString(2);
    EXPECT_EQ(b.GetString(), u"a");
    b.WriteByte('x');
    EXPECT_EQ(b.GetString(), u"a");  // the odd byte is dropped
    // The raw bytes keep the odd one. The length 3 is given because the zero byte would otherwise
    // end the literal after "a".
    EXPECT_EQ(b.GetOUTF8Container(), std::string("a\0x", 3));
    TOByteBuffer copy(1);
    b.AssignTo(copy);
    EXPECT_EQ(copy.GetBytes(), b.GetBytes());
}

TEST(TextRoutines, SplitTrimLowerAndQualifiedNames) {
    // With quotes set, a separator inside quotes doesn't split, the quotes stay in the piece, and
    // an unclosed quote runs to the end. Empty text gives no pieces at all, while a separator at
    // either end gives an empty piece.
    struct Case {
        std::u16string text;
        bool quotes;
        std::vector<std::u16string> pieces;
    };
    const Case cases[] = {
        {u"a/b", false, {u"a", u"b"}},        {u"a/", false, {u"a", u""}},
        {u"/a", false, {u"", u"a"}},          {u"", false, {}},
        {u"'x/y'/z", true, {u"'x/y'", u"z"}}, {u"'x/y'/z", false, {u"'x", u"y'", u"z"}},
        {u"\"open/x", true, {u"\"open/x"}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> out{u"stale"};
        SplitText(c.text, u'/', out, c.quotes);
        EXPECT_EQ(out, c.pieces);
    }
    // Only ASCII letters are lowered, so U+00C9 stays as it is.
    EXPECT_EQ(TextToLower(u"AbC\u00C9"), u"abc\u00C9");
    EXPECT_EQ(TrimText(u" \t\x01 "), u"");
    EXPECT_EQ(TrimText(u"\n a b\r"), u"a b");

    std::u16string local;
    EXPECT_TRUE(NameHasPrefix(u"x:a", u"x", local));
    EXPECT_EQ(local, u"a");
    EXPECT_FALSE(NameHasPrefix(u"xa", u"x", local));
    // A failed match clears local, so the "a" from the call before doesn't linger.
    EXPECT_EQ(local, u"");
    EXPECT_FALSE(NameHasPrefix(u"x", u"x", local));
    EXPECT_TRUE(NameHasPrefix(u":a", u"", local));
    EXPECT_EQ(JoinQualifiedName(u"", u"a"), u"a");
    // An empty part on either side drops the colon too. Splitting, below, cuts at the first colon
    // only, so the rest may still contain one.
    EXPECT_EQ(JoinQualifiedName(u"p", u""), u"p");
    EXPECT_EQ(JoinQualifiedName(u"p", u"a"), u"p:a");
    std::u16string prefix;
    SplitQualifiedName(u"p:q:r", prefix, local);
    EXPECT_EQ(prefix, u"p");
    EXPECT_EQ(local, u"q:r");
    EXPECT_EQ(LineBreakAsEntity(lbCR), u"&#xD;");
    EXPECT_EQ(LineBreakAsEntity(lbDoNotProcess), u"&#xD;&#xA;");
}

TEST(CharacterClasses, FollowTheXmlProductionsPerCodeUnit) {
    // Text is tested one UTF-16 unit at a time, so half of a surrogate pair has to pass as a
    // character, though it can't start a name.
    EXPECT_TRUE(IsXMLChar(char16_t(0xD800)));
    EXPECT_TRUE(IsXMLChar(0x41));
    EXPECT_FALSE(IsXMLChar(0x10000));
    EXPECT_FALSE(IsXMLNameStartChar(0xD800));
    EXPECT_FALSE(IsXMLChar(char16_t(0xFFFE)));
    EXPECT_FALSE(IsXMLChar(char16_t(0x1F)));
    EXPECT_TRUE(IsXMLNameChar(u'7'));
    EXPECT_FALSE(IsXMLNameStartChar(u'7'));
    EXPECT_TRUE(IsXMLNameChar(0xB7));
    EXPECT_FALSE(IsXMLNameStartChar(0xB7));
    EXPECT_TRUE(IsXMLNameStartChar(0x37F));
    EXPECT_FALSE(IsXMLNameStartChar(0x37E));
    EXPECT_TRUE(IsNameBreakChar(u'='));
    EXPECT_FALSE(IsNameBreakChar(u'-'));
    // Empty text counts as white space. A no-break space does not, since XML knows only space,
    // tab, CR and LF.
    EXPECT_TRUE(IsWhiteSpaceText(u""));
    EXPECT_FALSE(IsWhiteSpaceText(u" \u00A0"));
}

TEST(VirtualMemoryStream, ReadsMemoryItDoesNotOwnAndRefusesWrites) {
    const std::u16string text = u"ab";
    TVirtualMemoryStream s;
    s.SetString(text);
    // The size is in bytes: two UTF-16 units make 4. Having read all of them, asking for one more
    // byte throws.
    EXPECT_EQ(s.GetSize(), 4);
    char16_t c[2];
    s.ReadBuffer(c, 4);
    EXPECT_EQ(c[1], u'b');
    EXPECT_THROW(s.ReadBuffer(c, 1), EReadError);
    try {
        s.Write(c, 1);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "You cannot write to a TVirtualMemoryStream.");
    }
    s.SetString(u"");
    EXPECT_EQ(s.GetSize(), 0);
}

TEST(Encodings, AliasesCodePagesAndMarks) {
    EXPECT_EQ(AliasToCodePage(u"ISO-8859-1"), 28591);
    // The match is exact: an unknown alias or a leading blank gives 0. Code page 0 also selects
    // the ANSI encoding below, so a 0 from here must not be passed on unchecked.
    EXPECT_EQ(AliasToCodePage(u"latin1"), 0);
    EXPECT_EQ(AliasToCodePage(u" utf-8"), 0);
    TEncodingPtr e = CodePageToEncoding(1252);
    EXPECT_FALSE(AliasToEncoding(u"latin1", e));
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(EncodingToAlias(&TEncoding::Unicode()), u"utf-16");
    EXPECT_EQ(EncodingToAlias(&TEncoding::BigEndianUnicode()), u"utf-16be");
    // Without a known alias this falls back to the code page number as text, while CodePageToAlias
    // returns an empty string for the same page.
    EXPECT_EQ(EncodingToAlias(CodePageToEncoding(1361).get()), u"1361");
    TEncodingPtr a = CodePageToEncoding(1252), b = CodePageToEncoding(1252);
    // Code pages other than the standard ones give a new object per call, so they can't be
    // compared by address. The standard ones are shared, and even CopyEncoding returns the same
    // object for them.
    EXPECT_NE(a.get(), b.get());
    EXPECT_FALSE(a->IsStandard());
    EXPECT_EQ(CodePageToEncoding(65001).get(), &TEncoding::UTF8());
    EXPECT_EQ(CodePageToEncoding(0).get(), &TEncoding::ANSI());
    EXPECT_EQ(CodePageToAlias(932), u"shift-jis");
    EXPECT_EQ(CodePageToAlias(1361), u"");
    TEncodingPtr copy = CopyEncoding(a.get());
    EXPECT_NE(copy.get(), a.get());
    EXPECT_EQ(copy->CodePage(), 1252);
    EXPECT_EQ(CopyEncoding(&TEncoding::UTF8()).get(), &TEncoding::UTF8());

    struct Case {
        std::vector<std::uint8_t> bytes;
        const TEncoding* encoding;
        int length;
    };
    const Case cases[] = {
        {{0xEF, 0xBB}, &TEncoding::ANSI(), 0},
        {{0xEF, 0xBB, 0xBF, 0x41}, &TEncoding::UTF8(), 3},
        {{0xFF, 0xFE, 0x00, 0x00}, &TEncoding::Unicode(), 2},
        {{0xFE, 0xFF}, &TEncoding::BigEndianUnicode(), 2},
    };
    for (const Case& c : cases) {
        const TEncoding* found = nullptr;
        // length is the size of the mark to skip. An incomplete mark, EF BB, gives 0 and the
        // default passed last; FF FE 00 00 is taken as UTF-16 with a two-byte mark.
        EXPECT_EQ(DetectBufferEncoding(c.bytes.data(), c.bytes.size(), found, &TEncoding::ANSI()), c.length);
        EXPECT_EQ(found, c.encoding);
    }
    EXPECT_EQ(GetEncodingBOM(&TEncoding::BigEndianUnicode()), (os::TBytes{0xFE, 0xFF}));
    EXPECT_TRUE(GetEncodingBOM(a.get()).empty());
}

TEST(HashedStrings, IdsInOrderOfFirstAddition) {
    TOHashedStrings t;
    bool isNew = false;
    EXPECT_EQ(t.Add(u"a", isNew), 0);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(t.Add(u"b", isNew), 1);
    EXPECT_EQ(t.Add(u"a", isNew), 0);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(t.IndexOf(u"zz"), -1);
    EXPECT_THROW(t.Get(2), rtl::EListError);
    try {
        t.Get(-1);
    } catch (const rtl::EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of range.");
    }
}

TEST(HashedStrings, CaseInsensitiveTablesKeepTheFirstSpelling) {
    TOHashedStrings insensitive;
    insensitive.SetCaseSensitive(false);
    const int first = insensitive.Add(u"Name");
    EXPECT_EQ(insensitive.Add(u"NAME"), first);
    EXPECT_EQ(insensitive.Get(0), u"Name");
    // Case handling can't change once the table holds strings, and the refused call leaves the
    // setting as it was.
    EXPECT_THROW(insensitive.SetCaseSensitive(true), rtl::Exception);
    EXPECT_FALSE(insensitive.CaseSensitive());
    TOHashedStrings sensitive;
    sensitive.Add(u"Name");
    EXPECT_EQ(sensitive.Add(u"NAME"), 1);
}

TEST(HashedStrings, DeletionRenumbersNowOrAtTheEndOfABlock) {
    for (bool blocked : {false, true}) {
        TOHashedStrings t;
        t.Add(u"a");
        t.Add(u"b");
        t.Add(u"c");
        // The checks below are the same in both runs, so lookups inside a block must already give
        // the ids as they are after the deletion.
        if (blocked) t.BeginDelete();
        t.Delete(0);
        EXPECT_EQ(t.IndexOf(u"c"), 1);
        EXPECT_EQ(t.Get(0), u"b");
        EXPECT_EQ(t.IndexOf(u"a"), -1);
        EXPECT_EQ(t.Add(u"d"), 2);  // reuses the freed record
        EXPECT_TRUE(t.Delete(u"b"));
        EXPECT_FALSE(t.Delete(u"b"));
        // After a goes, b, c and d have ids 0, 1 and 2; after b goes, d moves down to 1.
        EXPECT_EQ(t.IndexOf(u"d"), 1);
    }
}

TEST(HashedStrings, GrowingKeepsIdsAndClearingRestarts) {
    TOHashedStrings t;
    std::vector<std::u16string> texts;
    for (int i = 0; i < 5000; ++i) texts.push_back(u"n" + std::u16string(1, char16_t(0x100 + i)));
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(t.Add(texts[i]), static_cast<int>(i));
    // The second pass runs after all the growth, so it shows that no id changed when the table was
    // enlarged.
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(t.IndexOf(texts[i]), static_cast<int>(i));
    TOHashedStrings copy;
    copy.Add(u"old");
    t.AssignTo(copy);
    // The copy drops its own "old" entry, otherwise it would hold 5001.
    EXPECT_EQ(copy.Count(), 5000);
    EXPECT_EQ(copy.IndexOf(texts[4321]), 4321);
    t.Clear(false);
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.IndexOf(texts[0]), -1);
    EXPECT_EQ(t.Add(u"again"), 0);
    t.Clear(true);
    EXPECT_EQ(t.Add(u""), 0);
}

TEST(HashedStringDictionary, ReplacesValuesAndEnumeratesInIdOrder) {
    TOHashedStringDictionary d;
    EXPECT_FALSE(d.GetEnumerator().MoveNext());
    EXPECT_EQ(d.Add(u"k1", u"v1"), 0);
    EXPECT_EQ(d.Add(u"k2", u"v2"), 1);
    // Adding a known key keeps its id and replaces the value, which is why k1 still comes first in
    // the enumeration.
    EXPECT_EQ(d.Add(u"k1", u"new"), 0);
    EXPECT_EQ(d.GetValueOfKey(u"k1"), u"new");
    EXPECT_EQ(d.GetValueOfKey(u"absent"), u"");
    std::u16string v = u"stale";
    EXPECT_FALSE(d.TryGetValue(u"absent", v));
    EXPECT_EQ(v, u"");
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    auto e = d.GetEnumerator();
    while (e.MoveNext()) pairs.push_back(e.Current());
    EXPECT_EQ(pairs,
              (std::vector<std::pair<std::u16string, std::u16string>>{{u"k1", u"new"}, {u"k2", u"v2"}}));
    EXPECT_THROW(d.GetValue(2), rtl::EListError);
}
