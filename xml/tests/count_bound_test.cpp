// What costs a record however short its markup is bounded too: the elements open at once, the
// attributes of one header and the nodes of a document. Past a bound reading stops with an error
// of structure naming it, the first error of the document; a tree of any depth is freed without
// recursion, and freeing never needs memory.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "platform/os/codepages.h"
#include "platform/os/testing/memory_limit.h"
#include "support.h"
#include "xml/dom.h"

using namespace xml;
using xmltest::ReadAll;
using xmltest::TGeneratedStream;

namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A document with `count` of what one bound counts.
struct CountedKind {
    const char* what;
    std::string (*document)(int count);
    const char16_t* reason;  // with the bound 100
};

const CountedKind kCounted[] = {
    {"nested elements", [](int n) { return Repeat("<a>", n) + Repeat("</a>", n); },
     u"Elements are nested more than 100 deep, the most that can be read."},
    {"nested empty elements", [](int n) { return Repeat("<a>", n - 1) + "<b/>" + Repeat("</a>", n - 1); },
     u"Elements are nested more than 100 deep, the most that can be read."},
    {"attributes", [](int n) { return "<a" + Repeat(" x=\"1\"", n) + "/>"; },
     u"An element holds more than 100 attributes, the most that can be read."},
    {"attributes of a later element",
     [](int n) { return "<a x=\"1\" y=\"2\"><b" + Repeat(" x='1'", n) + "/></a>"; },
     u"An element holds more than 100 attributes, the most that can be read."},
    {"declaration attributes",
     [](int n) { return "<?xml version=\"1.0\"" + Repeat(" v=\"1\"", n - 1) + "?><a/>"; },
     u"An element holds more than 100 attributes, the most that can be read."},
};

}  // namespace

TEST(CountBound, DepthAndAttributesAreReadUpToTheBoundAndRefusedPastIt) {
    for (const CountedKind& k : kCounted) {
        for (bool strict : {true, false}) {
            for (bool attributeList : {false, true}) {
                SCOPED_TRACE(std::string(k.what) + (strict ? " strict" : " lenient") +
                             (attributeList ? " with an attribute list" : ""));
                TXMLReaderTokenList attributes;
                auto read = [&](int count) {
                    TXMLReader reader;
                    reader.ReaderSettings().SetStrictXML(strict);
                    reader.ReaderSettings().SetMaxDepth(100);
                    reader.ReaderSettings().SetMaxAttributes(100);
                    if (attributeList) reader.SetAttributeTokens(&attributes);
                    reader.InitXML_UTF8(k.document(count));
                    ReadAll(reader);
                    return reader.ParseError();
                };
                EXPECT_FALSE(read(100));
                const IOTextParseError past = read(101);
                ASSERT_TRUE(past);
                // The first error is the one kept: the refused element is not reported again as
                // unclosed or closed wrongly.
                EXPECT_EQ(past->Reason(), k.reason);
                EXPECT_EQ(past->GetErrorCode(), 3);
                EXPECT_LE(attributes.Count(), 100);
            }
        }
    }
}

TEST(CountBound, TheDocumentBoundsItsNodesAndTakesEveryBoundFromItsSettings) {
    // The root, its attribute and four children: six nodes.
    const std::string six = "<r a=\"1\"><b/>t<!--c--><?p x?></r>";
    IXMLDocument doc = NewXMLDocument();
    doc->ReaderSettings().SetMaxNodeCount(5);
    EXPECT_FALSE(doc->LoadFromXML_UTF8(six));
    EXPECT_EQ(doc->DocumentElement(), nullptr);
    EXPECT_EQ(doc->AbsoluteNodeCount(), 0u);
    ASSERT_TRUE(doc->ParseError());
    EXPECT_EQ(doc->ParseError()->Reason(),
              u"The document holds more than 5 nodes (elements, attributes, texts and other markup), "
              u"the most that can be read.");
    EXPECT_EQ(doc->ParseError()->GetErrorCode(), 3);

    doc->ReaderSettings().SetMaxNodeCount(6);
    EXPECT_TRUE(doc->LoadFromXML_UTF8(six));
    EXPECT_EQ(doc->AbsoluteNodeCount(), 6u);
    // White space the document drops is no node.
    EXPECT_TRUE(doc->LoadFromXML_UTF8("<r a=\"1\">\n  <b/>t<!--c--><?p x?>\n</r>"));

    doc->ReaderSettings().SetMaxDepth(2);
    EXPECT_TRUE(doc->LoadFromXML_UTF8("<r><b/></r>"));
    EXPECT_FALSE(doc->LoadFromXML_UTF8("<r><b><c/></b></r>"));
    EXPECT_NE(doc->ParseError()->Reason().find(u"nested more than 2 deep"), std::u16string::npos);

    doc->ReaderSettings().SetMaxAttributes(1);
    doc->ReaderSettings().SetErrorHandling(ehRaise);
    EXPECT_THROW(doc->LoadFromXML_UTF8("<r a=\"1\" b=\"2\"/>"), EXMLReaderInvalidStructure);
    doc->ReaderSettings().SetMaxNodeCount(1);
    EXPECT_THROW(doc->LoadFromXML_UTF8("<r a=\"1\"/>"), EXMLReaderInvalidStructure);
}

// Inputs of millions of records, generated as they are read: each is refused at the default
// bound in seconds, within a fraction of the 1.5 GB cap, where they ran the process out of memory.
TEST(CountBound, MillionsOfElementsOrAttributesAreRefusedUnderTheAddressCap) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    struct Case {
        const char* what;
        std::vector<TGeneratedStream::TRun> runs;
        const char* reason;
    };
    const Case cases[] = {
        {"80 M nested elements", {{"<a>", 80'000'000}, {"</a>", 80'000'000}}, "nested more than 4096 deep"},
        {"12.5 M empty elements", {{"<r>"}, {"<a/>", 12'500'000}, {"</r>"}}, "more than 4194304 nodes"},
        {"elements with texts", {{"<r>"}, {"<a>text</a>", 4'000'000}, {"</r>"}}, "more than 4194304 nodes"},
        {"10 M attributes", {{"<a"}, {" x=\"1\"", 10'000'000}, {"/>"}}, "more than 65536 attributes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = os::testing::RunWithAddressLimit([&](std::string& message) {
            TGeneratedStream stream(c.runs);
            IXMLDocument doc = NewXMLDocument();
            if (doc->LoadFromStream(stream)) return 1;
            message = os::Utf16ToUtf8(doc->ParseError()->Reason());
            return 0;
        });
        EXPECT_EQ(run.Code, 0) << run.Message;
        EXPECT_NE(run.Message.find(c.reason), std::string::npos) << run.Message;
    }
}

// A million nested elements (let in by a raised depth bound), loaded whole or cut short, and a
// document whose load ran out of memory: clearing and destroying them must neither recurse nor
// allocate.
TEST(CountBound, DeepTreesAndDocumentsThatRanOutOfMemoryAreFreed) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    const std::int64_t million = 1'000'000;
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "cut short");
        const auto run = os::testing::RunWithAddressLimit([&](std::string& message) {
            TGeneratedStream stream({{"<a>", million}, {"</a>", closed ? million : 0}});
            IXMLDocument doc = NewXMLDocument();
            doc->ReaderSettings().SetMaxDepth(2 * million);
            const bool loaded = doc->LoadFromStream(stream);
            message = std::to_string(doc->AbsoluteNodeCount());
            doc.reset();
            return loaded ? 0 : 2;
        });
        EXPECT_EQ(run.Code, closed ? 0 : 2) << run.Message;
        EXPECT_EQ(run.Message, closed ? "1000000" : "0");
    }
    const auto run = os::testing::RunWithAddressLimit(
        [&](std::string& message) {
            TGeneratedStream stream({{"<r>"}, {"<a/>", 50'000'000}, {"</r>"}});
            IXMLDocument doc = NewXMLDocument();
            doc->ReaderSettings().SetMaxNodeCount(std::int64_t{1} << 40);
            try {
                doc->LoadFromStream(stream);
            } catch (const std::bad_alloc&) {
                message = "out of memory";
            }
            doc.reset();
            return 0;
        },
        400'000'000);
    EXPECT_EQ(run.Code, 0) << run.Message;
    EXPECT_EQ(run.Message, "out of memory");
}
