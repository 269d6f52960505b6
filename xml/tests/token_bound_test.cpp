// One token (name, attribute value, text, comment ...) is read up to a bound of characters; past
// it the load stops with an error that names the bound, before the token is held.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/codepages.h"
#include "platform/os/testing/memory_limit.h"
#include "support.h"
#include "xml/dom.h"

using namespace xml;
using xmltest::ReadAll;

namespace {

struct TokenKind {
    const char* what;
    const char* head;
    char fill;
    const char* tail;
};

const TokenKind kKinds[] = {
    {"text", "<a>", 'x', "</a>"},
    {"blank text", "<a>", ' ', "<b/></a>"},
    {"attribute value", "<a v=\"", 'x', "\"/>"},
    {"attribute name", "<a ", 'n', "=\"1\"/>"},
    {"element name", "<a><", 'b', "/></a>"},
    {"comment", "<a><!--", 'x', "--></a>"},
    {"CDATA section", "<a><![CDATA[", 'x', "]]></a>"},
    {"processing instruction", "<?p ", 'x', "?><a/>"},
};

std::string Document(const TokenKind& k, std::int64_t count) {
    return k.head + std::string(static_cast<std::size_t>(count), k.fill) + k.tail;
}

}  // namespace

TEST(TokenBound, EveryKindOfTokenIsReadUpToTheBoundAndRefusedPastIt) {
    const std::u16string reason =
        u"A name, attribute value, text or other markup is longer than 1000 characters, the most that "
        u"can be read.";
    for (const TokenKind& k : kKinds) {
        for (bool strict : {true, false}) {
            SCOPED_TRACE(std::string(k.what) + (strict ? " strict" : " lenient"));
            TXMLReader within;
            within.ReaderSettings().SetStrictXML(strict);
            within.ReaderSettings().SetMaxTokenLength(1000);
            within.InitXML_UTF8(Document(k, 980));
            ReadAll(within);
            EXPECT_FALSE(within.ParseError());

            TXMLReader past;
            past.ReaderSettings().SetStrictXML(strict);
            past.ReaderSettings().SetMaxTokenLength(1000);
            past.InitXML_UTF8(Document(k, 1001));
            ReadAll(past);
            ASSERT_TRUE(past.ParseError());
            // The first error is the one kept: the cut token is not reported again as unclosed.
            EXPECT_EQ(past.ParseError()->Reason(), reason);
            EXPECT_EQ(past.ParseError()->GetErrorCode(), 5);
        }
    }
}

// The bound is a most, not a least: a text of exactly the default 16 Mi characters is read, one
// character more is refused.
TEST(TokenBound, ATextOfExactlyTheDefaultBoundIsReadAndOneMoreIsRefused) {
    const std::int64_t bound = std::int64_t{1} << 24;
    for (const std::int64_t length : {bound, bound + 1}) {
        SCOPED_TRACE(length);
        IXMLDocument doc = NewXMLDocument();
        const bool loaded = doc->LoadFromXML_UTF8(Document(kKinds[0], length));
        if (length == bound) {
            ASSERT_TRUE(loaded) << (doc->ParseError() ? os::Utf16ToUtf8(doc->ParseError()->Reason()) : "");
            EXPECT_EQ(doc->DocumentElement()->Text().size(), static_cast<std::size_t>(bound));
        } else {
            EXPECT_FALSE(loaded);
            ASSERT_TRUE(doc->ParseError());
            EXPECT_NE(doc->ParseError()->Reason().find(u"longer than 16777216 characters"),
                      std::u16string::npos);
        }
    }
}

TEST(TokenBound, TheDocumentTakesTheBoundFromItsSettingsAndRaisesAsTheyAsk) {
    IXMLDocument doc = NewXMLDocument();
    doc->ReaderSettings().SetMaxTokenLength(50);
    EXPECT_TRUE(doc->LoadFromXML_UTF8("<a v=\"" + std::string(40, 'x') + "\"/>"));
    EXPECT_FALSE(doc->LoadFromXML_UTF8("<a v=\"" + std::string(60, 'x') + "\"/>"));
    EXPECT_EQ(doc->DocumentElement(), nullptr);
    ASSERT_TRUE(doc->ParseError());
    EXPECT_NE(doc->ParseError()->Reason().find(u"longer than 50 characters"), std::u16string::npos);

    doc->ReaderSettings().SetErrorHandling(ehRaise);
    EXPECT_THROW(doc->LoadFromXML_UTF8("<a>" + std::string(60, 'x') + "</a>"), EXMLReaderInvalidCharacter);
}

// Two gigabytes in one attribute, or in one text: refused at the default bound, in a fraction of
// the memory and time that holding them took.
TEST(TokenBound, GigabyteTokensAreRefusedUnderTheAddressCap) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    for (const TokenKind& k : {kKinds[0], kKinds[2]}) {
        SCOPED_TRACE(k.what);
        const auto run = os::testing::RunWithAddressLimit([&](std::string& message) {
            xmltest::TGeneratedStream stream(
                {{k.head}, {std::string(1, k.fill), std::int64_t{2} << 30}, {k.tail}});
            IXMLDocument doc = NewXMLDocument();
            if (doc->LoadFromStream(stream)) return 1;
            message = os::Utf16ToUtf8(doc->ParseError()->Reason());
            return 0;
        });
        EXPECT_EQ(run.Code, 0) << run.Message;
        EXPECT_NE(run.Message.find("longer than 16777216 characters"), std::string::npos) << run.Message;
    }
}
