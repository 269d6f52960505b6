// The W3C conformance suite's James Clark cases, read through the strict tokenizer.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "support.h"
#include "testdata/testdata.h"

using namespace xml;

namespace {

// The uri is relative to SuiteDir, and sections names the grammar productions in brackets, which
// the first test filters on.
struct Case {
    std::string type, uri, sections;
};

std::filesystem::path SuiteDir() {
    return testdata::XmlConfDir() / "xmltest";
}

// The catalogue itself is read with our tokenizer.
std::vector<Case> Catalogue() {
    std::vector<Case> cases;
    TXMLReader r;
    r.InitFile((SuiteDir() / "xmltest.xml").string());
    std::map<std::u16string, std::u16string> attrs;
    PXMLReaderToken t = nullptr;
    while (r.ReadNextToken(t)) {
        // Attributes arrive as separate tokens after their element's opening one. Clearing here
        // keeps a TEST element that lacks an attribute from taking over the value of an earlier
        // element.
        if (t->TokenType == rtOpenElement) attrs.clear();
        if (t->TokenType == rtAttribute) attrs[t->TokenName] = t->TokenValue;
        // Only at the end of the start tag are all attributes known, so the case is recorded here,
        // whichever way the tag closes. Looking up a missing attribute gives an empty string.
        if ((t->TokenType == rtFinishOpenElement || t->TokenType == rtFinishOpenElementClose) &&
            t->TokenName == u"TEST")
            cases.push_back({os::Utf16ToUtf8(attrs[u"TYPE"]), os::Utf16ToUtf8(attrs[u"URI"]),
                             os::Utf16ToUtf8(attrs[u"SECTIONS"])});
    }
    // An error ends the reading early, and the shortened list would otherwise pass unnoticed.
    EXPECT_FALSE(r.ParseError());
    return cases;
}

// Binary mode keeps line ends exactly as stored. A file that cannot be opened gives an empty
// string, so a missing expected output shows up as a mismatch.
std::string FileText(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Tabs and line breaks become character references in text as well as in attribute values: "a<b"
// followed by a line feed gives "a&lt;b&#10;".
std::u16string Escape(std::u16string_view s) {
    std::u16string o;
    for (char16_t c : s) {
        switch (c) {
            case u'&': o += u"&amp;"; break;
            case u'<': o += u"&lt;"; break;
            case u'>': o += u"&gt;"; break;
            case u'"': o += u"&quot;"; break;
            case 9: o += u"&#9;"; break;
            case 10: o += u"&#10;"; break;
            case 13: o += u"&#13;"; break;
            default: o += c;
        }
    }
    return o;
}

std::u16string CrLfToLf(std::u16string_view s) {
    std::u16string o;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r') {
            o += u'\n';
            // Consumes the LF of a CR LF pair, which would otherwise count as a second line break.
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else {
            o += s[i];
        }
    }
    return o;
}

// The suite's canonical form built from our tokens. Where this library keeps by design what a
// full XML processor normalises (attribute white space, line breaks in CDATA sections and
// processing instructions, white space before a processing instruction's data), the difference
// is applied here so that everything else is compared exactly.
std::string Canonical(const std::filesystem::path& file, bool& error) {
    TXMLReader r;
    r.ReaderSettings().SetLineBreak(lbLF);
    r.ReaderSettings().SetBreakReading(brNone);
    r.InitFile(file.string());
    std::u16string out, element;
    std::map<std::u16string, std::u16string> attrs;
    PXMLReaderToken t = nullptr;
    while (r.ReadNextToken(t)) {
        switch (t->TokenType) {
            case rtOpenElement:
                attrs.clear();
                // The name is held until the start tag finishes, because the tag can be written
                // only when its attributes have been collected.
                element = t->TokenName;
                break;
            case rtAttribute: {
                std::u16string v = t->TokenValue;
                // Each white space character becomes one blank and runs are not collapsed, so two
                // tabs give two blanks.
                for (char16_t& c : v)
                    if (c == 9 || c == 10 || c == 13) c = u' ';
                // The map keeps names sorted, which gives the fixed attribute order that the
                // canonical form needs.
                attrs[t->TokenName] = v;
                break;
            }
            case rtFinishOpenElement:
            case rtFinishOpenElementClose:
                out += u"<" + element;
                for (const auto& [k, v] : attrs) out += u" " + k + u"=\"" + Escape(v) + u"\"";
                out += u">";
                // The canonical form has no short form for empty elements, so <a/> is written as
                // <a></a>.
                if (t->TokenType == rtFinishOpenElementClose) out += u"</" + element + u">";
                break;
            case rtCloseElement: out += u"</" + t->TokenName + u">"; break;
            case rtText:
                // Drops the white space around the document element, which has no place in the
                // canonical form.
                if (r.NodePathCount() > 0) out += Escape(t->TokenValue);
                break;
            case rtCData: out += Escape(CrLfToLf(t->TokenValue)); break;
            case rtProcessingInstruction: {
                const std::u16string v = CrLfToLf(t->TokenValue);
                // npos, the result for blank data, is cut to the length so that substr stays in
                // range. The blank after the target is written even then: <?t ?>.
                const std::size_t b = std::min(v.find_first_not_of(u" \t\n"), v.size());
                out += u"<?" + t->TokenName + u" " + v.substr(b) + u"?>";
                break;
            }
            default: break;
        }
    }
    error = static_cast<bool>(r.ParseError());
    return os::Utf16ToUtf8(out);
}

}  // namespace

TEST(Conformance, NotWellFormedTagsCommentsAndCharacterDataAreRejected) {
    ASSERT_TRUE(std::filesystem::is_directory(SuiteDir())) << SuiteDir();
    // The productions of character data, comments, elements, tags and attributes.
    const std::regex checked(R"(\[(14|15|39|40|41|42)\])");
    int tested = 0;
    for (const Case& c : Catalogue()) {
        // Searching for the prefix at position 0 only keeps the cases of that one folder. The
        // pattern includes the brackets, so [14] matches but [140] does not.
        if (c.type != "not-wf" || c.uri.rfind("not-wf/sa/", 0) != 0 ||
            !std::regex_search(c.sections, checked))
            continue;
        TXMLReader r;
        r.ReaderSettings().SetBreakReading(brNone);
        r.InitFile((SuiteDir() / c.uri).string());
        xmltest::ReadAll(r);
        EXPECT_TRUE(r.ParseError()) << c.uri << " " << c.sections;
        ++tested;
    }
    // Without a minimum, a filter that matched nothing would let the test pass with no document
    // read.
    EXPECT_GT(tested, 10);
}

TEST(Conformance, ValidDocumentsGiveTheSuitesCanonicalForm) {
    ASSERT_TRUE(std::filesystem::is_directory(SuiteDir())) << SuiteDir();
    int tested = 0;
    for (const Case& c : Catalogue()) {
        if (c.type != "valid" || c.uri.rfind("valid/sa/", 0) != 0) continue;
        const std::filesystem::path file = SuiteDir() / c.uri;
        const std::string text = FileText(file);
        // Declarations this library does not apply (entities are covered by their own tests).
        if (text.find("<!ENTITY") != std::string::npos || text.find("<!ATTLIST") != std::string::npos ||
            text.find("<!NOTATION") != std::string::npos)
            continue;
        bool error = false;
        const std::string canonical = Canonical(file, error);
        EXPECT_FALSE(error) << c.uri;
        // The expected form lies in a folder named out beside the document, under the same file
        // name: valid/sa/001.xml is compared with valid/sa/out/001.xml, byte for byte.
        EXPECT_EQ(canonical, FileText(file.parent_path() / "out" / file.filename())) << c.uri;
        ++tested;
    }
    // Guards against the filters above skipping nearly every document, which would leave the test
    // passing on almost nothing.
    EXPECT_GT(tested, 50);
}
