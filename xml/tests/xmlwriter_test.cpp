// The XML writer's escaping, checks and indentation, and saving documents: the node layout of
// the output, and load-save-load round trips in every encoding the alias table names.
#include <gtest/gtest.h>

#include "xml/dom.h"
#include "xml/encoding.h"

using namespace xml;

namespace {

// Runs f on a writer into memory with the given encoding and returns the bytes as text.
template <class F>
std::string Write(F&& f, const TEncoding* encoding = &TEncoding::UTF8()) {
    // The stream is declared before the writer, so it is destroyed after it and outlives the
    // writer's use of it. With the byte-order mark switched off, the expected strings need no
    // leading mark bytes.
    TMemoryStream stream;
    TXMLWriter w;
    w.SetWriteBOM(false);
    w.SetEncoding(encoding);
    w.InitStream(stream);
    f(w);
    // The document is ended before the bytes are copied, so the result is the finished output and
    // not a state in between.
    w.ReleaseDocument();
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

TEST(XMLWriter, TextAndAttributeEscaping) {
    // By default text escapes &, < and > and leaves both kinds of quote alone.
    EXPECT_EQ(Write([](TXMLWriter& w) { w.Text(u"a & b < c > d \"q\" 'a'"); }),
              "a &amp; b &lt; c &gt; d \"q\" 'a'");
    // With the setting off a plain > stays, but one that ends "]]>" is still escaped, because XML
    // forbids that sequence in character data. The last "]>" has a single bracket and stays.
    EXPECT_EQ(Write([](TXMLWriter& w) {
                  w.WriterSettings().UseGreaterThanEntity = false;
                  w.Text(u"x > y ]]> z ]>");
              }),
              "x > y ]]&gt; z ]>");
    EXPECT_EQ(Write([](TXMLWriter& w) {
                  w.WriterSettings().EscapeQuotes = true;
                  w.Text(u"\"'");
              }),
              "&quot;&apos;");
    // The tab becomes &#9; and the CR LF pair one &#xA;. Written literally, they would come back
    // as spaces, because a parser normalises white space in attribute values.
    EXPECT_EQ(Write([](TXMLWriter& w) {
                  w.OpenElement(u"e");
                  w.Attribute(u"a", u"t\tx\r\ny\"");
                  w.FinishOpenElementClose();
              }),
              "<e a=\"t&#9;x&#xA;y&quot;\"/>");
    // The LF is kept, but the CR has to be a reference: a parser reads a literal CR as LF.
    EXPECT_EQ(Write([](TXMLWriter& w) {
                  w.WriterSettings().LineBreak = lbDoNotProcess;
                  w.Text(u"a\rb\nc");
              }),
              "a&#xD;b\nc");
    // A lone CR, a lone LF and a CR LF pair each come out as one CR LF, so the pair is not
    // doubled.
    EXPECT_EQ(Write([](TXMLWriter& w) {
                  w.WriterSettings().LineBreak = lbCRLF;
                  w.Text(u"a\rb\nc\r\nd");
              }),
              "a\r\nb\r\nc\r\nd");
}

// Each row makes one call that strict mode, which is on by default, must reject with a message
// quoting the offending text. The comment text "a-" is refused because its last hyphen would run
// into the closing mark and give "--->".
TEST(XMLWriter, StrictChecks) {
    struct Case {
        const char* what;
        std::function<void(TXMLWriter&)> f;
        const char* message;
    };
    const Case cases[] = {
        {"element", [](TXMLWriter& w) { w.OpenElement(u"1a"); }, "\"1a\" is not a valid element name."},
        {"attribute", [](TXMLWriter& w) { w.Attribute(u"a b", u""); },
         "\"a b\" is not a valid attribute name."},
        {"text", [](TXMLWriter& w) { w.Text(u"a\x01"); }, "\"a\x01\" is not a valid text."},
        {"comment", [](TXMLWriter& w) { w.Comment(u"a-"); }, "\"a-\" is not a valid comment text."},
        {"comment2", [](TXMLWriter& w) { w.Comment(u"a--b"); }, "\"a--b\" is not a valid comment text."},
        {"cdata", [](TXMLWriter& w) { w.CData(u"x]]>"); }, "\"x]]>\" is not a valid CData text."},
        {"pi", [](TXMLWriter& w) { w.ProcessingInstruction(u"t", u"?>"); },
         "\"?>\" is not a valid processing instruction content."},
        {"pi target", [](TXMLWriter& w) { w.ProcessingInstruction(u"", u"x"); },
         "\"\" is not a valid processing instruction target."},
        {"entity", [](TXMLWriter& w) { w.EntityReference(u"#x"); }, "\"#x\" is not a valid entity."},
    };
    for (const auto& c : cases) {
        try {
            Write(c.f);
            // Reached only when nothing was thrown. ADD_FAILURE records the failure without
            // leaving, so the remaining rows still run.
            ADD_FAILURE() << c.what;
        } catch (const EXmlWriterInvalidString& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    // With the checks off the same kind of input is written as given: the hyphen runs into the
    // closing mark, and the entity name "#65" turns into a character reference.
    EXPECT_EQ(Write([](TXMLWriter& w) {
                  w.WriterSettings().StrictXML = false;
                  w.Comment(u"a-");
                  w.EntityReference(u"#65");
              }),
              "<!--a--->&#65;");
}

TEST(XMLWriter, SingleByteEncodingsUseCharacterReferences) {
    const auto cp1252 = CodePageToEncoding(1252);
    // U+00E9 has a byte of its own in this page, E9. U+4E00 has none and becomes a decimal
    // reference, 0x4E00 being 19968.
    EXPECT_EQ(Write([](TXMLWriter& w) { w.Text(u"\u00e9\u4e00"); }, cp1252.get()), "\xe9&#19968;");
    // References are not recognised inside CDATA, so the section is closed before the character,
    // the reference stands as ordinary text, and a second section carries the rest.
    EXPECT_EQ(Write([](TXMLWriter& w) { w.CData(u"a\u4e00b"); }, cp1252.get()),
              "<![CDATA[a]]>&#19968;<![CDATA[b]]>");
}

TEST(XMLWriter, IndentationAndElementRecords) {
    EXPECT_EQ(Write([](TXMLWriter& w) {
                  w.WriterSettings().IndentType = itIndent;
                  // The encoding argument is empty, and the declaration then names the encoding
                  // the writer was set to.
                  w.XMLDeclaration(true, u"1.0", u"");
                  TXMLWriterElement root, child;
                  w.OpenElementR(u"r", root);
                  root.Attribute(u"a", u"1");
                  root.OpenElementR(u"c", child);
                  child.Text(u"t");
                  // Passing false keeps the end tag directly behind the text; the plain
                  // CloseElement on root below puts </r> on a line of its own.
                  child.CloseElement(false);
                  // Root already has a child, so its start tag is finished and can take no more
                  // attributes. The output compared below also shows that the refused call leaves
                  // no trace.
                  EXPECT_THROW(root.Attribute(u"late", u"x"), EXMLDOMException);
                  root.CloseElement();
              }),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r a=\"1\">\n  <c>t</c>\n</r>");
    // The indent level has to be set before anything is written; after the text it is refused.
    EXPECT_THROW(Write([](TXMLWriter& w) {
                     w.Text(u"x");
                     w.SetDefaultIndentLevel(2);
                 }),
                 EXmlWriterException);
    EXPECT_EQ(Write([](TXMLWriter& w) {
                  w.OpenElement(u"e", stOpenOnly);
                  w.Attribute(u"a", u"1");
                  w.Attribute(u"b", u"2");
                  w.FinishOpenElementClose();
              }),
              "<e a=\"1\" b=\"2\"/>");
}

TEST(Saving, LayoutOfTheOutput) {
    IXMLDocument doc = NewXMLDocument();
    ASSERT_TRUE(doc->LoadFromXML(u"<r><a>text</a><b><c/>tail</b><![CDATA[x<y]]><!--c--><?pi d?></r>"));
    // An element that holds just text, like a, stays on one line. In b, which mixes an element
    // with text, each child gets its own line, the text included.
    EXPECT_EQ(doc->XML(itIndent),
              u"<r>\r\n  <a>text</a>\r\n  <b>\r\n    <c/>\r\n    tail\r\n  </b>\r\n  <![CDATA[x<y]]>\r\n  "
              u"<!--c-->\r\n  "
              u"<?pi d?>\r\n</r>");
    // The indent type given to XML holds for that call alone. The settings still say itNone, so
    // the UTF-8 text below equals the source.
    EXPECT_EQ(doc->WriterSettings().IndentType, itNone);
    EXPECT_EQ(doc->XML_UTF8(), "<r><a>text</a><b><c/>tail</b><![CDATA[x<y]]><!--c--><?pi d?></r>");
    // SaveToXML ignores the byte-order-mark and line-break settings.
    doc->WriterSettings().LineBreak = lbLF;
    doc->DocumentElement()->FindChild(u"a")->SetText(u"l1\nl2");
    std::u16string xml;
    doc->SaveToXML(xml);
    EXPECT_NE(xml.find(u"l1\r\nl2"), std::u16string::npos);
    EXPECT_NE(xml[0], u'\xfeff');
}

TEST(Saving, ProgressCountsEveryNode) {
    IXMLDocument doc = NewXMLDocument();
    ASSERT_TRUE(doc->LoadFromXML(u"<r a=\"1\"><b/>t</r>"));
    std::int64_t calls = 0, total = 0;
    doc->SetOnProgress([&](TXMLDocument&, int phase, std::int64_t, std::int64_t t) {
        // Calls that report another phase are left out of the count.
        if (phase == 1) {
            ++calls;
            total = t;
        }
    });
    std::vector<std::uint8_t> bytes;
    doc->SaveToBuffer(bytes);
    // The total is one lower than the number of calls, so a handler that works out a percentage
    // from its own call count would end at 5 of 4.
    EXPECT_EQ(total, 4);
    EXPECT_EQ(calls, 5);  // the document node, r, its attribute, b, the text
}

// Every encoding of the alias table: a declaration naming it, content it can carry, saved with
// it and read back.
TEST(Saving, LoadSaveLoadInEveryTableEncoding) {
    const int pages[] = {65001, 1200,  1201,  1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,
                         1258,  28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 28603,
                         28605, 20866, 21866, 437,   850,   852,   866,   874,   932,   20127, 65000};
    for (int cp : pages) {
        SCOPED_TRACE(cp);
        const std::u16string alias = CodePageToAlias(cp);
        // A failing ASSERT leaves the whole test, so the pages after the failing one are not
        // tried; the trace above tells which page it was.
        ASSERT_FALSE(alias.empty());
        const auto encoding = CodePageToEncoding(cp);
        // Text the page can carry: ASCII plus whatever of a few letters survives the page.
        std::u16string text = u"Abc 123 <&> \"";
        for (char16_t c : std::u16string(u"\u00e9\u00fc\u0436\u03b1\u05d0\u0627\u0e01\u3042\u00a3")) {
            const std::u16string one(1, c);
            // A letter is kept if encoding and decoding give it back unchanged. Page 1251 keeps
            // the Cyrillic letter and drops U+00E9; 20127, plain ASCII, keeps none of them.
            if (encoding->GetString(encoding->GetBytes(one)) == one) text += c;
        }
        IXMLDocument doc = NewXMLDocument();
        doc->SetEncoding(alias);
        TXMLNode* root = doc->AddChild(u"root");
        // The character added here, and the text of u below, are not filtered, so pages that lack
        // them have to fall back on references in attributes as well as in text.
        root->SetAttribute(u"v", text + u"\u4e01");
        root->AddChild(u"t")->SetText(text);
        root->AddChild(u"u")->SetText(u"\u4e01\u00e9");
        std::vector<std::uint8_t> bytes;
        doc->SaveToBuffer(bytes);

        IXMLDocument back = NewXMLDocument();
        // UTF-7 writes even '<' as a shifted sequence and has no byte-order mark, so no reader
        // can tell it from the bytes; it is read with the encoding given.
        const TEncoding* force = cp == 65000 ? encoding.get() : nullptr;
        ASSERT_TRUE(back->LoadFromBuffer(bytes, force))
            << (back->ParseError() ? os::Utf16ToUtf8(back->ParseError()->Reason()) : "");
        EXPECT_EQ(back->Encoding(), alias);
        TXMLNode* r = back->DocumentElement();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->FindChild(u"t")->Text(), text);
        if (cp != 932 && cp != 65000 && cp != 1200 && cp != 1201 && cp != 65001) {
            // Single-byte pages carry the rest as character references.
            EXPECT_EQ(r->GetAttribute(u"v"), text + u"\u4e01");
            EXPECT_EQ(r->FindChild(u"u")->Text(), u"\u4e01\u00e9");
        }
        // Saving what was read must reproduce the first bytes exactly. This also covers v and u
        // for the pages that the comparison above leaves out.
        std::vector<std::uint8_t> again;
        back->SaveToBuffer(again);
        EXPECT_EQ(again, bytes);
    }
}

}  // namespace
