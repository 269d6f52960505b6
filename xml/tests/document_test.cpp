// The document as the simulation-file reader uses it: load a file, take the document element,
// find children by exact name, read their text and the root's attributes; failures of the load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support.h"
#include "xml/dom.h"

using namespace xml;

namespace {

// Binary mode keeps the line ends exactly as given on every platform. The stream closes on return,
// so the content is on disk before the caller loads it. The same name overwrites the earlier file,
// so each test uses its own name and removes the file afterwards.
std::filesystem::path TempFile(const std::string& name, const std::string& content) {
    const auto path = std::filesystem::temp_directory_path() / ("zelto_dom_" + name);
    std::ofstream f(path, std::ios::binary);
    f << content;
    return path;
}

TEST(Document, ReaderPathFindsChildrenTextAndAttributes) {
    // The names are chosen to trip a loose search: NoPaddocks nests inside an element of the same
    // name, and qxPaddock1 and qxpaddock2 differ in case as well as in number.
    const auto path = TempFile("sim.ztsx",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<Sim Program=\"Zelto\">\n"
                               "  <QXsim><NoPaddocks><NoPaddocks>4</NoPaddocks></NoPaddocks>\n"
                               "    <Note>1<!-- c -->2<b>3</b></Note></QXsim>\n"
                               "  <qxPaddock1/><qxpaddock2/>\n"
                               "  <?qxAnimal data?>\n"
                               "</Sim>");
    IXMLDocument doc = NewXMLDocument();
    ASSERT_TRUE(doc->LoadFromFile(path.string()));
    TXMLNode* root = doc->DocumentElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->NodeName(), u"Sim");
    EXPECT_EQ(root->GetAttribute(u"Program"), u"Zelto");
    // A missing attribute reads as an empty string, so only GetAttributeDef with a distinct
    // default can tell it from an empty one.
    EXPECT_EQ(root->GetAttribute(u"Missing"), u"");
    EXPECT_EQ(root->GetAttributeDef(u"Missing", u"d"), u"d");

    TXMLNode* sim = root->ChildNodes()->FindNode(u"QXsim");
    ASSERT_NE(sim, nullptr);
    TXMLNode* outer = sim->ChildNodes()->FindNode(u"NoPaddocks");
    ASSERT_NE(outer, nullptr);
    // Searching the outer element's children gives the inner element of the same name, whose text
    // is 4.
    EXPECT_EQ(outer->ChildNodes()->FindNode(u"NoPaddocks")->Text(), u"4");
    // Text joins every descendant's text; the comment gives nothing.
    EXPECT_EQ(sim->ChildNodes()->FindNode(u"Note")->Text(), u"123");
    // Exact, case-sensitive names; grandchildren are not children.
    EXPECT_EQ(root->ChildNodes()->FindNode(u"qxPaddock2"), nullptr);
    EXPECT_EQ(root->ChildNodes()->FindNode(u"qxsim"), nullptr);
    EXPECT_EQ(root->ChildNodes()->FindNode(u"NoPaddocks"), nullptr);
    EXPECT_EQ(root->ChildNodes()->FindNode(u"NeverSeen"), nullptr);
    // A processing instruction is found by its target.
    TXMLNode* pi = root->ChildNodes()->FindNode(u"qxAnimal");
    ASSERT_NE(pi, nullptr);
    EXPECT_EQ(pi->NodeType(), ntProcessingInstruction);
    // The instruction carries data, but that does not count as text.
    EXPECT_EQ(pi->Text(), u"");
    std::filesystem::remove(path);
}

TEST(Document, NotWellFormedTextGivesFalseAndAnEmptyTree) {
    // The root element is never closed, so the error comes only after nodes have already been
    // built.
    const auto path = TempFile("bad.xml", "<a><b>text</b>");
    IXMLDocument doc = NewXMLDocument();
    EXPECT_FALSE(doc->LoadFromFile(path.string()));
    EXPECT_EQ(doc->DocumentElement(), nullptr);
    // The parse error outlives the failed load, while the tree and the URL are cleared.
    ASSERT_TRUE(doc->ParseError());
    EXPECT_EQ(doc->AbsoluteNodeCount(), 0u);
    EXPECT_EQ(doc->URL(), u"");
    std::filesystem::remove(path);
}

TEST(Document, MissingFileRaisesAndTheDocumentStaysUsable) {
    IXMLDocument doc = NewXMLDocument();
    // A file that cannot be opened raises, unlike malformed text, which makes the load return
    // false.
    EXPECT_THROW(doc->LoadFromFile("/nonexistent/dir/file.xml"), EFOpenError);
    EXPECT_EQ(doc->DocumentElement(), nullptr);
    EXPECT_TRUE(doc->LoadFromXML(u"<r a=\"1\"/>"));
    EXPECT_EQ(doc->DocumentElement()->GetAttribute(u"a"), u"1");
}

TEST(Document, SecondLoadReplacesTheFirstTree) {
    IXMLDocument doc = NewXMLDocument();
    ASSERT_TRUE(doc->LoadFromXML(u"<a><b/><c/></a>"));
    ASSERT_TRUE(doc->LoadFromXML(u"<x/>"));
    EXPECT_EQ(doc->DocumentElement()->NodeName(), u"x");
    // Only x is counted; the three nodes of the first tree are gone.
    EXPECT_EQ(doc->AbsoluteNodeCount(), 1u);
    // The table of names is emptied with the tree, so a name used only by the first document is no
    // longer found.
    EXPECT_EQ(doc->IndexOfString(u"b"), -1);
}

TEST(Document, NewDocumentAndNodeCounts) {
    IXMLDocument doc = NewXMLDocument();
    EXPECT_EQ(doc->DocumentElement(), nullptr);
    EXPECT_EQ(doc->AbsoluteNodeCount(), 0u);
    ASSERT_TRUE(doc->LoadFromXML(u"<e a=\"v\">t</e>"));
    // The element, its attribute and its text make three; the document node itself is not counted.
    EXPECT_EQ(doc->AbsoluteNodeCount(), 3u);
    // The dummy node must stay out of the count, even after it has been asked for.
    doc->GetDummyNode();
    EXPECT_EQ(doc->AbsoluteNodeCount(), 3u);
}

TEST(Document, DeclarationAttributesAndCodePage) {
    TXMLDocument created(u"root", true);
    EXPECT_EQ(created.XML(), u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?><root/>");
    // The declaration's value is its attributes written out as in the markup, without the target
    // name.
    EXPECT_EQ(created.FindXMLDeclaration()->NodeValue(),
              u"version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"");

    IXMLDocument doc = NewXMLDocument();
    doc->AddChild(u"e");
    EXPECT_EQ(doc->Encoding(), u"");
    // With no declaration the encoding name is empty, but the code page still falls back to UTF-8.
    EXPECT_EQ(doc->GetCodePage(), 65001);
    doc->SetEncoding(u"windows-1252");
    // Setting the encoding creates the missing declaration and puts it ahead of the element e
    // added earlier, as XML requires.
    EXPECT_EQ(doc->Node()->FirstChild()->NodeType(), ntXMLDeclaration);
    EXPECT_EQ(doc->GetCodePage(), 1252);
    doc->SetVersion(u"1.0");
    doc->SetVersion(u"1.1");
    // The second SetVersion overwrites the first, leaving two attributes: encoding and version.
    EXPECT_EQ(doc->FindXMLDeclaration()->AttributeCount(), 2);
    EXPECT_EQ(doc->Version(), u"1.1");
}

TEST(Document, EntityReferencesFromTheEntityList) {
    IXMLDocument doc = NewXMLDocument();
    EXPECT_EQ(doc->CreateEntityReference(u"amp")->NodeValue(), u"&");
    try {
        doc->CreateEntityReference(u"nope");
        // Reached only if the unknown name was accepted; otherwise the exception must name the
        // entity.
        FAIL();
    } catch (const EXMLDOMException& e) {
        EXPECT_NE(std::string(e.what()).find("nope"), std::string::npos);
    }
    // Entities a loaded DTD declares become known to the document.
    ASSERT_TRUE(doc->LoadFromXML(u"<!DOCTYPE r [<!ENTITY e \"val\">]><r>&e;</r>"));
    EXPECT_EQ(doc->DocumentElement()->Text(), u"val");
    EXPECT_EQ(doc->CreateEntityReference(u"e")->NodeValue(), u"val");
}

TEST(Document, WhiteSpaceHandlingWhileLoading) {
    struct Case {
        TXMLWhiteSpaceHandling handling;
        const char16_t* xml;
        // Child nodes expected under the root: 0 means the white space made no text node at all.
        int children;
        const char16_t* text;
    };
    const Case cases[] = {
        {wsPreserveInTextOnly, u"<a>  </a>", 0, u""},
        {wsPreserveInTextOnly, u"<a> x </a>", 1, u" x "},
        {wsTrim, u"<a> x </a>", 1, u"x"},
        {wsPreserveAll, u"<a>  </a>", 1, u"  "},
        {wsAutoTag, u"<a> x </a>", 1, u"x"},
        {wsAutoTag, u"<a xml:space=\"preserve\"> x </a>", 1, u" x "},
    };
    for (const auto& c : cases) {
        IXMLDocument doc = NewXMLDocument();
        // The handling is applied while nodes are built, so it must be set before the load.
        doc->SetWhiteSpaceHandling(c.handling);
        ASSERT_TRUE(doc->LoadFromXML(c.xml));
        TXMLNode* a = doc->DocumentElement();
        EXPECT_EQ(a->ChildCount(), c.children) << testing::PrintToString(std::u16string(c.xml));
        EXPECT_EQ(a->Text(), c.text);
        // This holds for the xml:space case too: the attribute becomes the node's white space
        // setting and is not kept as an attribute node.
        EXPECT_EQ(a->AttributeCount(), 0);
    }
    // Between elements, white space makes text nodes only when all of it is kept.
    IXMLDocument doc = NewXMLDocument();
    ASSERT_TRUE(doc->LoadFromXML(u"<a>\n  <b/>\n</a>"));
    EXPECT_EQ(doc->DocumentElement()->ChildCount(), 1);
    doc->SetWhiteSpaceHandling(wsPreserveAll);
    ASSERT_TRUE(doc->LoadFromXML(u"<a>\n  <b/>\n</a>"));
    // The line breaks before and after b each become a text node, so the children are text, b,
    // text.
    EXPECT_EQ(doc->DocumentElement()->ChildCount(), 3);
}

TEST(Document, AutoTagWritesXmlSpaceOnlyWhereItDiffersFromTheParent) {
    IXMLDocument doc = NewXMLDocument();
    doc->SetWhiteSpaceHandling(wsAutoTag);
    ASSERT_TRUE(doc->LoadFromXML(u"<a xml:space=\"preserve\"><b xml:space=\"preserve\"> y </b></a>"));
    // The element b inherits preserve from a, so repeating the attribute would add nothing and it
    // is left out.
    EXPECT_EQ(doc->XML(), u"<a xml:space=\"preserve\"><b> y </b></a>");
    TXMLNode* c = doc->DocumentElement()->AddChild(u"c");
    // The new element stands under a parent that preserves white space, so default is a change and
    // has to be written.
    c->AsNodeWithChildren()->SetPreserveWhiteSpace(pwDefault);
    EXPECT_EQ(c->XML(), u"<c xml:space=\"default\"/>");
}

TEST(Document, RepeatedAttributeKeepsTheSecondValue) {
    IXMLDocument doc = NewXMLDocument();
    // A repeated attribute breaks the well-formedness rules of XML, so strict checking is turned
    // off for this load.
    doc->ReaderSettings().SetStrictXML(false);
    ASSERT_TRUE(doc->LoadFromXML(u"<a x=\"1\" x=\"2\"/>"));
    EXPECT_EQ(doc->DocumentElement()->AttributeCount(), 1);
    EXPECT_EQ(doc->DocumentElement()->GetAttribute(u"x"), u"2");
}

TEST(Document, ReleasingTheLastReferenceFreesEverything) {
    // A weak pointer watches the document without keeping it alive. If a node in the tree held a
    // strong reference back to the document, it would not expire after the block.
    std::weak_ptr<TXMLDocument> weak;
    {
        IXMLDocument doc = NewXMLDocument();
        weak = doc;
        ASSERT_TRUE(doc->LoadFromXML(u"<a><b><c/></b></a>"));
    }
    EXPECT_TRUE(weak.expired());
}

}  // namespace

namespace {

// One subtree of a longer stream is loaded into a node; the reader goes on after it.
TEST(Document, PartialLoadingStopsAtTheBreakNode) {
    TXMLReader reader;
    reader.InitXML(u"<list><item>1</item><item a=\"x\"><v>2</v>tail</item><item>3</item></list>");
    PXMLReaderToken token = nullptr;
    int opened = 0;
    // Stops once the start tag of the second item has been read: the first item brings the counter
    // to 1, the second to 2. The reader then stands just before that item's content.
    while (reader.ReadNextToken(token))
        if (token->TokenType == rtFinishOpenElement && token->TokenName == u"item" && ++opened == 2) break;
    ASSERT_EQ(opened, 2);
    IXMLDocument doc = NewXMLDocument();
    // The start tag is already consumed, so the target element is made by hand. That is why a="x"
    // is missing from the XML expected below.
    TXMLNode* item = doc->AddChild(u"item");
    // The parent of item is passed as the break node, so the load ends when item closes and does
    // not run on into the rest of the list.
    ASSERT_TRUE(item->LoadFromReader(reader, token, doc->Node()));
    EXPECT_EQ(item->XML(), u"<item><v>2</v>tail</item>");
    // The next token must be the start of the third item, which shows that the load took nothing
    // beyond its own end tag.
    ASSERT_TRUE(reader.ReadNextToken(token));
    EXPECT_EQ(token->TokenType, rtOpenElement);
    EXPECT_EQ(token->TokenName, u"item");
}

TEST(Document, LoadingReportsProgressAndFreesNothingLeft) {
    IXMLDocument doc = NewXMLDocument();
    // Starting at -1 lets a first report at position 0 pass the order check.
    std::int64_t last = -1, total = 0;
    bool ordered = true;
    doc->SetOnProgress([&](TXMLDocument&, int phase, std::int64_t position, std::int64_t size) {
        if (phase != 0) return;
        // Positions may repeat but must not go back; one step backwards leaves the flag false for
        // good.
        ordered = ordered && position >= last;
        last = position;
        total = size;
    });
    std::string xml = "<r>";
    for (int i = 0; i < 100; ++i) xml += "<e>" + std::to_string(i) + "</e>";
    xml += "</r>";
    ASSERT_TRUE(doc->LoadFromXML_UTF8(xml));
    EXPECT_TRUE(ordered);
    // The size reported is that of the UTF-8 input in bytes.
    EXPECT_EQ(total, static_cast<std::int64_t>(xml.size()));
    EXPECT_GT(last, 0);
}

// With error handling set to raise, the reader's exception leaves the load and the nodes read so
// far stay; the URL and the loading state are reset all the same.
TEST(Document, RaisingErrorHandlingKeepsWhatWasRead) {
    IXMLDocument doc = NewXMLDocument();
    doc->ReaderSettings().SetErrorHandling(ehRaise);
    // Both a and c are still open when the input ends.
    EXPECT_THROW(doc->LoadFromXML(u"<a><b/><c>"), EOTextReaderException);
    ASSERT_NE(doc->DocumentElement(), nullptr);
    // The unclosed c is kept beside b, since its node was added when its start tag was read.
    EXPECT_EQ(doc->DocumentElement()->ChildCount(), 2);
    EXPECT_FALSE(doc->Loading());
    EXPECT_EQ(doc->URL(), u"");
    // The error left as an exception, so none is stored in the document.
    EXPECT_FALSE(doc->ParseError());
}

}  // namespace
