/*
 * Feeds short XML strings to the pull reader and compares the tokens, errors and positions that
 * come out with values written by hand. A test sets up the reader's settings, hands over the text
 * with InitXML, drains it through ReadAll and then looks at ParseError, because ReadAll stops in
 * the same way at an error as at a normal end. Tokens wraps that sequence for input that must
 * parse without error, while tests that expect an error or need the reader itself build their own.
 * The last test leaves XML aside and checks the limits of the buffered stream class.
 */
#include <gtest/gtest.h>

#include "support.h"

using namespace xml;
using xmltest::ReadAll;
using xmltest::Tok;

namespace {

// Runs one document through a fresh reader that is expected to report no error. The configure hook
// is a plain function pointer, so a lambda passed for it must not capture anything. It runs after
// SetStrictXML and can therefore override the strict argument.
std::vector<Tok> Tokens(const std::u16string& xml, bool strict = true,
                        void (*configure)(TXMLReaderSettings&) = nullptr) {
    TXMLReader r;
    r.ReaderSettings().SetStrictXML(strict);
    if (configure) configure(r.ReaderSettings());
    r.InitXML(xml);
    auto tokens = ReadAll(r);
    // This has to be a non-fatal check, since the fatal macros of GoogleTest do not compile in a
    // function that returns a value. After a failure the tokens read so far still go back, so
    // callers assert the count before indexing where a short list is possible.
    EXPECT_FALSE(r.ParseError()) << (r.ParseError() ? testing::PrintToString(r.ParseError()->Reason()) : "");
    return tokens;
}

}  // namespace

TEST(Tokenizer, YieldsTheDocumentsTokensAndStopsAfterTheDocumentElement) {
    TXMLReader r;
    r.InitXML(u"<?xml version=\"1.0\"?><a x='1'>t<b/></a><!--after-->");
    const std::vector<Tok> expected = {
        {rtOpenXMLDeclaration, u"xml", u""},
        {rtXMLDeclarationAttribute, u"version", u"1.0"},
        {rtFinishXMLDeclarationClose, u"xml", u""},
        {rtOpenElement, u"a", u""},
        {rtAttribute, u"x", u"1"},
        {rtFinishOpenElement, u"a", u""},
        {rtText, u"", u"t"},
        {rtOpenElement, u"b", u""},
        {rtFinishOpenElementClose, u"b", u""},
        {rtCloseElement, u"a", u""},
    };
    // The trailing comment is missing from the expected list on purpose: by default the reader
    // stops once the document element is closed.
    EXPECT_EQ(ReadAll(r), expected);
    EXPECT_FALSE(r.ParseError());
    PXMLReaderToken t = nullptr;
    // Asking again after the end must go on returning false rather than resume with the comment.
    EXPECT_FALSE(r.ReadNextToken(t));
}

TEST(Tokenizer, EmptyInputEndsAtOnceWithoutError) {
    TXMLReader r;
    r.InitXML(u"");
    EXPECT_TRUE(ReadAll(r).empty());
    EXPECT_FALSE(r.ParseError());
}

TEST(Tokenizer, ReadingOnAfterTheDocumentElement) {
    // With brNone the end of the document element does not stop the reader, so the comment and
    // even a second top-level element arrive as tokens. The five are open and finish for a, the
    // comment, and open and finish for b.
    auto brNoneSettings = [](TXMLReaderSettings& s) { s.SetBreakReading(brNone); };
    const auto tokens = Tokens(u"<a/><!--c--><b/>", true, brNoneSettings);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[2], (Tok{rtComment, u"", u"c"}));
    EXPECT_EQ(tokens[3], (Tok{rtOpenElement, u"b", u""}));
}

TEST(Tokenizer, MarkupSectionsAndProcessingInstructions) {
    // Edge cases of where markup ends. In "x<y]]]>" the last two brackets belong to the
    // terminator, so one stays in the value. One space after the target pi is dropped and the
    // second is kept, and a lone "?" does not end the instruction. Inside an element "<?xml" is an
    // ordinary processing instruction, not a declaration.
    const auto tokens = Tokens(
        u"<!DOCTYPE a><a><![CDATA[x<y]]]><!-- c - d --><?pi  data ? x?><?xml not-a-declaration?><?e?></a>");
    const std::vector<Tok> expected = {
        {rtDocType, u"", u"a"},
        {rtOpenElement, u"a", u""},
        {rtFinishOpenElement, u"a", u""},
        {rtCData, u"", u"x<y]"},
        {rtComment, u"", u" c - d "},
        {rtProcessingInstruction, u"pi", u" data ? x"},
        {rtProcessingInstruction, u"xml", u"not-a-declaration"},
        {rtProcessingInstruction, u"e", u""},
        {rtCloseElement, u"a", u""},
    };
    EXPECT_EQ(tokens, expected);
}

TEST(Tokenizer, LineBreaksInTextAndAttributesFollowTheSetting) {
    // The text holds the three break forms CR LF, CR and LF, so each setting must treat CR LF as
    // one break and not two. The attribute carries a tab as well, which no setting may change.
    const std::u16string xml = u"<a v='1\r\n2\t3'>x\r\ny\rz\n<!--\r\n--><![CDATA[\r]]></a>";
    struct Case {
        TXMLLineBreak lb;
        std::u16string text;
        std::u16string attr;
    };
    const Case cases[] = {
        {lbCRLF, u"x\r\ny\r\nz\r\n", u"1\r\n2\t3"},
        {lbLF, u"x\ny\nz\n", u"1\n2\t3"},
        {lbCR, u"x\ry\rz\r", u"1\r2\t3"},
        {lbDoNotProcess, u"x\r\ny\rz\n", u"1\r\n2\t3"},
    };
    for (const Case& c : cases) {
        TXMLReader r;
        r.ReaderSettings().SetLineBreak(c.lb);
        r.InitXML(xml);
        const auto tokens = ReadAll(r);
        // The order is open a, attribute, finish, text, comment, CDATA, close a; the indexes below
        // rely on it.
        ASSERT_EQ(tokens.size(), 7u);
        EXPECT_EQ(tokens[1].value, c.attr);
        EXPECT_EQ(tokens[3].value, c.text);
        EXPECT_EQ(tokens[4].value, u"\r\n");  // comments and CDATA keep their line breaks
        EXPECT_EQ(tokens[5].value, u"\r");
    }
}

TEST(Tokenizer, ReferencesExpandOrBecomeTokens) {
    auto tokens = Tokens(u"<a t='&lt;&#65;&#x41;'>&amp;&#x1F600;&#10;</a>");
    EXPECT_EQ(tokens[1].value, u"<AA");
    EXPECT_EQ(tokens[3], (Tok{rtText, u"", u"&\U0001F600\n"}));

    // With expansion off the text is split at each reference. The token's name is what stands
    // between "&" and ";", and its value is what the reference would have expanded to, so "#x41"
    // comes with "A".
    auto noExpand = [](TXMLReaderSettings& s) { s.SetExpandEntities(false); };
    tokens = Tokens(u"<a>x&gt;&#x41;y</a>", true, noExpand);
    const std::vector<Tok> expected = {
        {rtOpenElement, u"a", u""},       {rtFinishOpenElement, u"a", u""},   {rtText, u"", u"x"},
        {rtEntityReference, u"gt", u">"}, {rtEntityReference, u"#x41", u"A"}, {rtText, u"", u"y"},
        {rtCloseElement, u"a", u""},
    };
    EXPECT_EQ(tokens, expected);
}

TEST(Tokenizer, CharacterReferencesBeyondSixteenBitsAndOutsideUnicode) {
    // For each reference, strictOk says whether strict mode accepts it, and value is the text
    // lenient mode must give, which strict mode must match when it accepts.
    struct Case {
        std::u16string ref;
        bool strictOk;
        std::u16string value;
    };
    // The values sit on the borders: 65536 is the first that needs a surrogate pair, 10FFFF the
    // last code point and 110000 one past it. FFFFFFFF41 has ten hex digits, more than 32 bits
    // hold, so it must not wrap round to some valid character. Lenient mode keeps a reference as
    // written when it names no code point or a surrogate, but yields the character itself for 0
    // and FFFE. The NUL string is built by count because a literal would end at its first NUL.
    const Case cases[] = {
        {u"&#x10FFFF;", true, u"\U0010FFFF"},
        {u"&#65536;", true, u"\U00010000"},
        {u"&#x110000;", false, u"&#x110000;"},
        {u"&#xD800;", false, u"&#xD800;"},
        {u"&#xFFFFFFFF41;", false, u"&#xFFFFFFFF41;"},
        {u"&#0;", false, std::u16string(1, u'\0')},
        {u"&#xFFFE;", false, u"\uFFFE"},
        {u"&#x;", false, u"&#x;"},
    };
    for (const Case& c : cases) {
        TXMLReader strict;
        strict.InitXML(u"<a>" + c.ref + u"</a>");
        const auto tokens = ReadAll(strict);
        EXPECT_EQ(!strict.ParseError(), c.strictOk) << testing::PrintToString(c.ref);
        if (c.strictOk) {
            EXPECT_EQ(tokens[2].value, c.value);
        }
        const auto lenient = Tokens(u"<a>" + c.ref + u"</a>", false);
        ASSERT_EQ(lenient.size(), 4u);
        EXPECT_EQ(lenient[2].value, c.value) << testing::PrintToString(c.ref);
    }
}

TEST(Tokenizer, InternalSubsetDeclaresEntitiesAndIsKeptAsWritten) {
    // Quotes and "]" inside the comment, the processing instruction and a quoted value must
    // neither open a string nor close the subset early. Entity e must end up as "second", and f,
    // which refers to e, as "second!".
    const std::u16string subset =
        u"[\n<!-- a quote ' and a ] in a comment --><?pi ' ] ?>"
        u"<!entity e \"v]&lt;\"><!ENTITY e 'second'><!ENTITY f \"&e;!\"><!ENTITY % p 'param'>\n]";
    const auto tokens = Tokens(u"<!DOCTYPE a " + subset + u"><a x='&f;'>&e;</a>");
    ASSERT_EQ(tokens.size(), 6u);
    EXPECT_EQ(tokens[0], (Tok{rtDocType, u"", u"a " + subset}));
    EXPECT_EQ(tokens[2].value, u"second!");
    EXPECT_EQ(tokens[4].value, u"second");

    // A separate settings object, so nothing declared in the document above is known to it: p is
    // not found, and the count of 6 is XML's five predefined entities plus e.
    TXMLReaderSettings settings;
    EXPECT_TRUE(settings.LoadDTDFromString(u"<!ENTITY e 'line1\r\nline2'>"));
    std::u16string v;
    ASSERT_TRUE(settings.EntityList().Find(u"e", v));
    EXPECT_EQ(v, u"line1\r\nline2");
    EXPECT_FALSE(settings.EntityList().Find(u"p", v));
    EXPECT_EQ(settings.EntityList().Count(), 6);
    // The line break setting also applies to entity values. The same declaration loaded again now
    // gives LF, which also shows that a later load replaces the earlier value of e.
    settings.SetLineBreak(lbLF);
    settings.SetStrictXML(false);
    EXPECT_TRUE(settings.LoadDTDFromString_UTF8("<!ENTITY e 'line1\r\nline2'>"));
    settings.EntityList().Find(u"e", v);
    EXPECT_EQ(v, u"line1\nline2");
    // An external entity stops the load with the quoting error, in lenient mode too.
    EXPECT_FALSE(settings.LoadDTDFromString(u"<!ENTITY x SYSTEM 'x.ent'><!ENTITY y 'y'>"));
    // The declaration of y comes after the one that fails, so it must not have been taken in.
    EXPECT_FALSE(settings.EntityList().Find(u"y", v));
}

TEST(Tokenizer, EntityExpansionIsCapped) {
    // Each level ten times the one before: 10^9 characters if nothing stopped it; l6 would hold
    // 10^7, beyond the cap of one value.
    std::u16string dtd = u"<!DOCTYPE a [<!ENTITY l0 'xxxxxxxxxx'>";
    // Level n holds 10^(n+1) characters: l5 has 10^6 and passes, l6 has 10^7 and is refused. The
    // digit in the name is one character computed from i, so this scheme works up to level 9.
    for (int i = 1; i <= 9; ++i) {
        const std::u16string prev = u"&l" + std::u16string(1, char16_t(u'0' + i - 1)) + u";";
        std::u16string value;
        for (int k = 0; k < 10; ++k) value += prev;
        dtd += u"<!ENTITY l" + std::u16string(1, char16_t(u'0' + i)) + u" '" + value + u"'>";
    }
    dtd += u"]><a>&l9;</a>";
    for (bool strict : {true, false}) {
        TXMLReader r;
        r.ReaderSettings().SetStrictXML(strict);
        r.InitXML(dtd);
        ReadAll(r);
        ASSERT_TRUE(r.ParseError());
        // The reference is to l9, but the error names l6, the innermost level whose own value goes
        // over the cap.
        EXPECT_EQ(r.ParseError()->Reason(), u"The entity \"l6\" expands beyond the allowed size.");
    }
    // Many references to one large entity hit the total.
    std::u16string many = u"<!DOCTYPE a [<!ENTITY big '" + std::u16string(1 << 19, u'x') + u"'>]><a>";
    // One value of 2^19 characters is below the cap for a single value, but 40 of them make about
    // 21 million, so the sizes must be added up across references.
    for (int i = 0; i < 40; ++i) many += u"&big;";
    TXMLReader r;
    r.InitXML(many + u"</a>");
    ReadAll(r);
    ASSERT_TRUE(r.ParseError());
    EXPECT_EQ(r.ParseError()->Reason(), u"The entity \"big\" expands beyond the allowed size.");
}

// One malformed document and the full error it must give. The text in what also becomes part of
// the test's name, so it must stay unique once its punctuation is replaced.
struct ErrorCase {
    const char* what;
    std::u16string xml;
    // In the cases below 3 stands for elements that do not nest or close properly, and 5 for
    // characters, names and references that are not allowed.
    int code;
    std::u16string reason;
    // Both count from 1. The column is that of the character at which the reader gave up: in
    // "<a>&foo;</a>" it is 8, the semicolon.
    std::int64_t line, column;
    // The piece of the error's own source line that is reported with it; text before the last line
    // break is not part of it.
    std::u16string stub;
    // Position of the failing character within stub, from 1. It equals the column unless the start
    // of the line has been cut off.
    int stubPos;
};

class StrictErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(StrictErrors, CarryCodeMessageAndPosition) {
    const ErrorCase& c = GetParam();
    TXMLReader r;
    // Needed for errors after the document element: in "<a/></a>" the default setting would stop
    // after "<a/>" and never see the extra close tag.
    r.ReaderSettings().SetBreakReading(brNone);
    r.InitXML(c.xml);
    ReadAll(r);
    ASSERT_TRUE(r.ParseError());
    const TOTextParseError& e = *r.ParseError();
    EXPECT_EQ(e.GetErrorCode(), c.code);
    EXPECT_EQ(e.Reason(), c.reason);
    EXPECT_EQ(e.Line(), c.line);
    EXPECT_EQ(e.LinePos(), c.column);
    EXPECT_EQ(e.SrcText(), c.stub);
    EXPECT_EQ(e.SrcTextPos(), c.stubPos);
}

INSTANTIATE_TEST_SUITE_P(
    Tokenizer, StrictErrors,
    testing::Values(
        ErrorCase{"mismatched", u"<a></b>tail", 3,
                  u"Trying to close wrong element. Close=\"b\", open element=\"a\".", 1, 7, u"<a></b>tail",
                  7},
        ErrorCase{"unclosed", u"<a><b>", 3, u"There are unclosed elements in the document end.", 1, 6,
                  u"<a><b>", 6},
        ErrorCase{"extra close", u"<a/></a>", 3, u"Too many elements closed.", 1, 8, u"<a/></a>", 8},
        ErrorCase{"control char", u"<a>x\u0001y</a>", 5, u"The character \"0x0001\" cannot occur in text.", 1,
                  5, u"<a>x\u0001y</a>", 5},
        ErrorCase{"cdata end", u"<a>x]]>y</a>", 5, u"The character \">\" cannot occur in text.", 1, 7,
                  u"<a>x]]>y</a>", 7},
        ErrorCase{"unquoted", u"<a b=c/>", 5, u"\"b\" attribute value must be enclosed in quotes.", 1, 6,
                  u"<a b=c/>", 6},
        ErrorCase{"no equal sign", u"<a b c/>", 5, u"Equal sign must follow the attribute \"b\".", 1, 6,
                  u"<a b c/>", 6},
        ErrorCase{"element name start", u"<1a/>", 5, u"The character \"<\" cannot occur in text.", 1, 2,
                  u"<1a/>", 2},
        ErrorCase{"attribute name start", u"<a 1='x'/>", 5,
                  u"An attribute cannot start with the character \"1\".", 1, 4, u"<a 1='x'/>", 4},
        ErrorCase{"element name", u"<a\"/>", 5, u"\"a\"\" is not a valid element name.", 1, 3, u"<a\"/>", 3},
        ErrorCase{"undeclared entity", u"<a>&foo;</a>", 5, u"\"&foo;\" is not a valid entity.", 1, 8,
                  u"<a>&foo;</a>", 8},
        ErrorCase{"missing semicolon", u"<a>&amp x</a>", 5, u"\"&amp\" is not a valid entity.", 1, 7,
                  u"<a>&amp x</a>", 7},
        ErrorCase{"reference to 0", u"<a>&#0;</a>", 5, u"\"&#0;\" is not a valid entity.", 1, 7,
                  u"<a>&#0;</a>", 7},
        ErrorCase{"upper-case X", u"<a>&#X41;</a>", 5, u"\"&#\" is not a valid entity.", 1, 5,
                  u"<a>&#X41;</a>", 5},
        ErrorCase{"lt in attribute", u"<a b='<'/>", 5, u"The character \"003C\" cannot occur in attribute.",
                  1, 7, u"<a b='<'/>", 7},
        ErrorCase{"close tag", u"<a></ a>", 5, u"The string \"</ \" cannot occur in text.", 1, 6, u"<a></ a>",
                  6},
        ErrorCase{"header", u"<a / >", 5, u"The character \"/\" cannot occur in element header.", 1, 5,
                  u"<a / >", 5},
        ErrorCase{"after CR", u"<a>x\ryz\u0001</a>", 5, u"The character \"0x0001\" cannot occur in text.", 2,
                  3, u"yz\u0001</a>", 3},
        ErrorCase{"after LF", u"<a>x\nyz\u0001</a>", 5, u"The character \"0x0001\" cannot occur in text.", 2,
                  3, u"yz\u0001</a>", 3},
        ErrorCase{"after CR LF", u"<a>x\r\nyz\u0001</a>", 5,
                  u"The character \"0x0001\" cannot occur in text.", 2, 3, u"yz\u0001</a>", 3},
        ErrorCase{"after LF CR", u"<a>x\n\ryz\u0001</a>", 5,
                  u"The character \"0x0001\" cannot occur in text.", 3, 3, u"yz\u0001</a>", 3},
        ErrorCase{"long line", u"<a>" + std::u16string(40, u'x') + u"\u0001" + std::u16string(20, u'y'), 5,
                  u"The character \"0x0001\" cannot occur in text.", 1, 44,
                  std::u16string(29, u'x') + u"\u0001" + std::u16string(10, u'y'), 30}),
    [](const testing::TestParamInfo<ErrorCase>& testInfo) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "upper-case
        // X" becomes "upper_case_X". The cast to unsigned char matters because isalnum is
        // undefined for negative values.
        std::string name;
        for (const char* p = testInfo.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Tokenizer, LenientModeRepairsAndKeepsWhatItCannotParse) {
    // The close tag of a arrives while b is open, so the reader supplies a close token for b
    // first.
    auto tokens = Tokens(u"<a><b></a>", false);
    const std::vector<Tok> expected = {
        {rtOpenElement, u"a", u""},       {rtFinishOpenElement, u"a", u""}, {rtOpenElement, u"b", u""},
        {rtFinishOpenElement, u"b", u""}, {rtCloseElement, u"b", u""},      {rtCloseElement, u"a", u""},
    };
    EXPECT_EQ(tokens, expected);

    auto brNoneSettings = [](TXMLReaderSettings& s) { s.SetBreakReading(brNone); };
    // A stray close tag passes through as a token, and text that looks like broken markup stays
    // text, with a new token begun at each "<" that opens nothing. An unquoted attribute value is
    // taken as it stands, and an attribute without "=" gets an empty value. brNone is needed to
    // reach the second a.
    tokens = Tokens(u"</x><a>x]]>y &bad; < 1<!x</a><a b=c d/>", false, brNoneSettings);
    const std::vector<Tok> expected2 = {
        {rtCloseElement, u"x", u""},
        {rtOpenElement, u"a", u""},
        {rtFinishOpenElement, u"a", u""},
        {rtText, u"", u"x]]>y &bad; "},
        {rtText, u"", u"< 1"},
        {rtText, u"", u"<!x"},
        {rtCloseElement, u"a", u""},
        {rtOpenElement, u"a", u""},
        {rtAttribute, u"b", u"c"},
        {rtAttribute, u"d", u""},
        {rtFinishOpenElementClose, u"a", u""},
    };
    EXPECT_EQ(tokens, expected2);

    // At the end of input, unlike at a mismatched close tag, no close token is supplied: open and
    // finish are the two tokens, and there is no error.
    TXMLReader unclosed;
    unclosed.ReaderSettings().SetStrictXML(false);
    unclosed.InitXML(u"<a>");
    EXPECT_EQ(ReadAll(unclosed).size(), 2u);
    EXPECT_FALSE(unclosed.ParseError());
}

TEST(Tokenizer, ErrorHandlingModes) {
    // In these two modes no exception reaches the caller, so ParseError is the way to learn of the
    // failure.
    for (auto mode : {ehSilent, ehRaiseAndEat}) {
        TXMLReader r;
        r.ReaderSettings().SetErrorHandling(mode);
        r.InitXML(u"<a>");
        EXPECT_NO_THROW(ReadAll(r));
        EXPECT_TRUE(r.ParseError());
    }
    TXMLReader r;
    r.ReaderSettings().SetErrorHandling(ehRaise);
    r.InitXML(u"<a></b>");
    r.SetURL(u"file.xml");
    try {
        ReadAll(r);
        FAIL() << "no exception";
    } catch (const EXMLReaderInvalidStructure& e) {
        EXPECT_EQ(e.ErrorCode(), 3);
        // The message is compared whole, CR LF breaks included, so a change to its wording or
        // layout shows up here.
        EXPECT_STREQ(
            e.what(),
            "Trying to close wrong element. Close=\"b\", open element=\"a\".\r\n\r\nReading at:\r\n"
            "URL: file.xml\r\nLine: 1\r\nChar: 7\r\nPosition in source stub: 7\r\nSource stub:\r\n<a></b>");
    }
    // Raising does not lose the error: it can still be read from the reader afterwards, with the
    // URL in it.
    ASSERT_TRUE(r.ParseError());
    EXPECT_EQ(r.ParseError()->URL(), u"file.xml");
}

TEST(Tokenizer, AttributeListAndNodePath) {
    TXMLReader r;
    TXMLReaderTokenList attributes;
    r.SetAttributeTokens(&attributes);
    // The elements are left unclosed on purpose. Everything is checked while reading, so the error
    // at the end of the input does not matter here.
    r.InitXML(u"<a><b x='1' y='2'><c>");
    PXMLReaderToken t = nullptr;
    int seen = 0;
    while (r.ReadNextToken(t)) {
        // The attribute list is complete when the start tag is finished, and it is empty again by
        // the time the next element opens. A caller must use it in between.
        if (t->TokenType == rtFinishOpenElement && t->TokenName == u"b") {
            ASSERT_EQ(attributes.Count(), 2);
            EXPECT_EQ(attributes.GetToken(1)->TokenValue, u"2");
        }
        if (t->TokenType == rtOpenElement && t->TokenName == u"c") {
            EXPECT_EQ(attributes.Count(), 0);
            // The path already includes the element whose open token was just returned.
            // NodePathMatch wants the whole path, the child check accepts a leading part of it,
            // and the parent check accepts a longer path that begins with it.
            EXPECT_EQ(r.NodePathAsString(), u"a/b/c");
            EXPECT_TRUE(r.NodePathMatch(u"a/b/c"));
            EXPECT_FALSE(r.NodePathMatch(u"a/b"));
            EXPECT_TRUE(r.RefIsChildOfNodePath({u"a", u"b"}));
            EXPECT_TRUE(r.RefIsParentOfNodePath({u"a", u"b", u"c", u"d"}));
            EXPECT_FALSE(r.RefIsParentOfNodePath({u"a", u"x", u"c", u"d"}));
            ++seen;
        }
    }
    // Guards against a loop that never reaches c, in which case the checks inside it would be
    // skipped and the test would pass.
    EXPECT_EQ(seen, 1);
}

TEST(Tokenizer, DeclarationRecognitionAndItsForms) {
    // The declaration is recognised whatever its case, and the token keeps the name as written.
    auto tokens = Tokens(u"<?XML version='1.0' ?><a/>");
    EXPECT_EQ(tokens[0], (Tok{rtOpenXMLDeclaration, u"XML", u""}));
    EXPECT_EQ(tokens[2], (Tok{rtFinishXMLDeclarationClose, u"XML", u""}));
    tokens = Tokens(u"<?xml?><a/>");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[1], (Tok{rtFinishXMLDeclarationClose, u"xml", u""}));
    // With recognition off the declaration comes as one processing instruction, its attributes
    // left as unparsed text.
    auto noDeclaration = [](TXMLReaderSettings& s) { s.SetRecognizeXMLDeclaration(false); };
    tokens = Tokens(u"<?xml version='1.0'?><a/>", true, noDeclaration);
    EXPECT_EQ(tokens[0], (Tok{rtProcessingInstruction, u"xml", u"version='1.0'"}));
}

TEST(BufferedReadStream, RefusesMisuse) {
    try {
        TOBufferedReadStream s(nullptr, 16, false);
        FAIL();
    } catch (const EOBufferedReadStream& e) {
        EXPECT_STREQ(e.what(), "The aStream parameter must be assigned when creating a buffered stream.");
    }
    TMemoryStream source;
    source.WriteBuffer("abcdef", 6);
    // Rewound so that the buffered stream starts at the first byte.
    source.SetPosition(0);
    TOBufferedReadStream s(&source, 4, false);
    char c = 0;
    EXPECT_THROW(s.Write(&c, 1), EOBufferedReadStream);
    char buf[8] = {};
    // Eight bytes are asked for and six exist, yet one call gives the four the buffer holds. A
    // caller that wants more has to loop.
    EXPECT_EQ(s.Read(buf, 8), 4);  // one refill at most
    EXPECT_EQ(s.Seek(0, TSeekOrigin::soCurrent), 4);
    // Offset 1 lies within bytes 0 to 3, which are already loaded, and the next read must continue
    // from there with "bc".
    EXPECT_EQ(s.Seek(1, TSeekOrigin::soBeginning), 1);  // inside the window
    EXPECT_EQ(s.Read(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "bc");
    // The size is that of the whole source, not of the four-byte buffer.
    EXPECT_EQ(s.GetSize(), 6);
}
