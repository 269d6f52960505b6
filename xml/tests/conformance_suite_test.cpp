// The whole W3C XML conformance suite through the document model, each case's outcome compared
// with its expected class, and the trees of the documents both accept compared with libxml2's.
// Cases whose outcome departs from XML 1.0 by design are listed, each with its reason, in
// conformance_verdicts.tsv (see xml/CONFORMANCE.md); every other case must agree, and every
// listed case must still depart.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "support.h"
#include "testdata/testdata.h"
#include "xml/canonical.h"
#include "xml/dom.h"

using namespace xml;

namespace {

// One TEST element of the catalogue. The file is already resolved against its base; the other
// fields are raw attribute values, empty where the attribute is missing.
struct Case {
    std::string id, type, file, recommendation, edition, version;
};

std::filesystem::path SuiteDir() {
    return testdata::XmlConfDir();
}

// libxml2 returns an allocated copy, freed here, or null for a missing attribute, which becomes an
// empty string. Applies relies on that: an empty edition means no restriction.
std::string Prop(xmlNodePtr n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// The catalogue pulls its parts in through external entities, which only a full processor
// resolves; libxml2 reads it.
std::vector<Case> Catalogue() {
    std::vector<Case> cases;
    const std::string path = (SuiteDir() / "xmlconf.xml").string();
    xmlDocPtr doc = xmlReadFile(
        path.c_str(), nullptr,
        XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // An unreadable catalogue gives no cases, which the size check at the start of the test turns
    // into a failure.
    if (doc == nullptr) return cases;
    // An explicit stack of nodes still to visit replaces recursion. TEST elements can sit at
    // different depths, so the whole tree is searched.
    std::vector<xmlNodePtr> pending{xmlDocGetRootElement(doc)};
    while (!pending.empty()) {
        xmlNodePtr n = pending.back();
        pending.pop_back();
        for (xmlNodePtr c = n->last; c != nullptr; c = c->prev)
            if (c->type == XML_ELEMENT_NODE) pending.push_back(c);
        if (xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>("TEST")) != 0) continue;
        // The parts of the catalogue lie in different folders, so each URI is relative to the base
        // in force at its own element. With base /s/part/ the URI a/1.xml becomes /s/part/a/1.xml.
        // Both returned strings belong to the caller and are freed below.
        xmlChar* base = xmlNodeGetBase(doc, n);
        xmlChar* uri = xmlBuildURI(reinterpret_cast<const xmlChar*>(Prop(n, "URI").c_str()), base);
        cases.push_back({Prop(n, "ID"), Prop(n, "TYPE"), reinterpret_cast<const char*>(uri),
                         Prop(n, "RECOMMENDATION"), Prop(n, "EDITION"), Prop(n, "VERSION")});
        xmlFree(uri);
        xmlFree(base);
    }
    xmlFreeDoc(doc);
    std::reverse(cases.begin(), cases.end());
    return cases;
}

// The differences the comparison leaves aside, applied to both trees: attribute values with white space
// collapsed (the library does not apply attribute types from the DTD, nor turn tabs and line breaks in values
// into blanks); line breaks in CDATA sections and processing instructions, which the library keeps as
// written, as LF; processing-instruction data without leading white space; text outside the document element
// dropped.
std::u16string Lf(std::u16string_view s) {
    std::u16string o;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r') {
            o += u'\n';
            // Skips the LF of a CR LF pair, so the pair gives one line break and a lone CR gives
            // one as well: "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else {
            o += s[i];
        }
    }
    return o;
}

// A blank is written only once another character follows, and only if something precedes it.
// Leading and trailing white space therefore vanishes: "\t a \n b " becomes "a b".
std::u16string Collapse(std::u16string_view s) {
    std::u16string o;
    bool space = false;
    for (char16_t c : s) {
        if (c == 9 || c == 10 || c == 13 || c == 32) {
            space = true;
            continue;
        }
        if (space && !o.empty()) o += u' ';
        space = false;
        o += c;
    }
    return o;
}

// Builds the start tag only; both tree writers add the end tag themselves, so an empty element
// comes out as <a></a> on either side. The attributes are taken by value because they are sorted
// here.
std::u16string Element(const std::u16string& name,
                       std::vector<std::pair<std::u16string, std::u16string>> attrs) {
    // The two sides collect attributes in different orders, libxml2's namespace declarations
    // coming first, so sorting by name is what makes the strings comparable.
    std::sort(attrs.begin(), attrs.end());
    std::u16string out = u"<" + name;
    for (auto& [k, v] : attrs) {
        out += u" " + k + u"=\"";
        xml::AppendCanonicalEscaped(out, Collapse(v));
        out += u"\"";
    }
    return out + u">";
}

std::u16string Pi(const std::u16string& target, const std::u16string& data) {
    const std::u16string d = Lf(data);
    // For data that is empty or all blank the search gives npos, which min turns into the length,
    // and no separator is written. Data "  x" for target t gives <?t x?>, and blank data gives
    // <?t?>.
    const std::size_t b = std::min(d.find_first_not_of(u" \t\n"), d.size());
    return u"<?" + target + (b < d.size() ? u" " + d.substr(b) : u"") + u"?>";
}

// Appends the library's tree to out as one string, in document order. It must write exactly what
// Theirs writes for an equal tree, so a change to one of them needs the same change in the other.
// Node types that fall to the default, such as comments, leave no trace.
void Ours(TXMLNode* n, std::u16string& out) {
    switch (n->NodeType()) {
        case ntDocument:
            for (TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling())
                if (c->NodeType() == ntElement || c->NodeType() == ntProcessingInstruction) Ours(c, out);
            break;
        case ntElement: {
            std::vector<std::pair<std::u16string, std::u16string>> attrs;
            // libxml2 keeps no declaration of the predefined xml prefix.
            for (TXMLNode* a = n->FirstAttribute(); a != nullptr; a = a->NextSibling())
                if (a->NodeName() != u"xmlns:xml") attrs.emplace_back(a->NodeName(), a->NodeValue());
            out += Element(n->NodeName(), attrs);
            for (TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling()) Ours(c, out);
            out += u"</" + n->NodeName() + u">";
            break;
        }
        case ntText:
        // A reference contributes its value as if it were text, to match libxml2, which is told to
        // substitute entities.
        case ntEntityReference: xml::AppendCanonicalEscaped(out, n->NodeValue()); break;
        // CDATA is written like text, without its markers, so the comparison does not see where a
        // section begins or ends.
        case ntCData: xml::AppendCanonicalEscaped(out, Lf(n->NodeValue())); break;
        case ntProcessingInstruction: out += Pi(n->NodeName(), n->NodeValue()); break;
        default: break;
    }
}

std::u16string U16(const xmlChar* s) {
    return s ? os::Utf8ToUtf16(reinterpret_cast<const char*>(s)) : u"";
}

// libxml2 stores prefix and local name apart, while Ours writes names whole, so they are joined
// again here.
std::u16string QName(const xmlNs* ns, const xmlChar* name) {
    return ns != nullptr && ns->prefix != nullptr ? U16(ns->prefix) + u":" + U16(name) : U16(name);
}

// Writes n and all the siblings after it, which suits a child list. A caller that wants a single
// node has to cut its next link first, as TheirVerdict does.
void Theirs(xmlNodePtr n, std::u16string& out) {
    for (; n != nullptr; n = n->next) {
        switch (n->type) {
            case XML_ELEMENT_NODE: {
                std::vector<std::pair<std::u16string, std::u16string>> attrs;
                // libxml2 keeps namespace declarations outside the attribute list, whereas Ours
                // meets them as ordinary attributes. They are turned back into attributes here; a
                // null prefix is the default namespace and becomes plain xmlns.
                for (xmlNsPtr ns = n->nsDef; ns != nullptr; ns = ns->next)
                    attrs.emplace_back(ns->prefix ? u"xmlns:" + U16(ns->prefix) : u"xmlns", U16(ns->href));
                for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
                    // The value is a list of nodes, joined here into one allocated string with
                    // entity references expanded. An empty value may come back as null, which U16
                    // turns into an empty string.
                    xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
                    attrs.emplace_back(QName(a->ns, a->name), U16(v));
                    xmlFree(v);
                }
                const std::u16string name = QName(n->ns, n->name);
                out += Element(name, attrs);
                Theirs(n->children, out);
                out += u"</" + name + u">";
                break;
            }
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (n->parent != nullptr && n->parent->type == XML_ELEMENT_NODE)
                    xml::AppendCanonicalEscaped(out, U16(n->content));
                break;
            case XML_PI_NODE: out += Pi(U16(n->name), U16(n->content)); break;
            case XML_ENTITY_REF_NODE: Theirs(n->children, out); break;
            default: break;
        }
    }
}

// What one processor made of one file. The tree is flat text in the form Ours and Theirs share, so
// two trees are compared as strings.
struct Verdict {
    bool loaded = false;
    std::string error;
    std::u16string tree;
};

Verdict OurVerdict(const std::string& file) {
    Verdict v;
    IXMLDocument doc = NewXMLDocument();
    // These two settings bring the library in line with what libxml2 does by default: line breaks
    // arrive as LF and text made only of white space is kept. Without them the trees would differ
    // for reasons that have nothing to do with conformance.
    doc->ReaderSettings().SetLineBreak(lbLF);
    doc->SetWhiteSpaceHandling(wsPreserveAll);
    try {
        v.loaded = doc->LoadFromFile(file);
        if (v.loaded) {
            Ours(doc->Node(), v.tree);
        } else {
            v.error = os::Utf16ToUtf8(doc->ParseError()->Reason());
        }
    } catch (const std::exception& e) {
        // If the load itself throws, loaded is still false, so the case counts as rejected with
        // the exception as its reason.
        v.error = std::string("exception: ") + e.what();
    }
    return v;
}

Verdict TheirVerdict(const std::string& file) {
    Verdict v;
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr,
                                XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    v.loaded = doc != nullptr;
    if (doc != nullptr) {
        for (xmlNodePtr n = doc->children; n != nullptr; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) {
                xmlNodePtr next = n->next;
                // Theirs follows next links, so without this cut a processing instruction after
                // the document element would be written twice: once by Theirs and once by this
                // loop. The link is restored below because both the loop and xmlFreeDoc need the
                // full chain.
                n->next = nullptr;
                Theirs(n, v.tree);
                n->next = next;
            } else if (n->type == XML_PI_NODE) {
                v.tree += Pi(U16(n->name), U16(n->content));
            }
        }
        xmlFreeDoc(doc);
    } else if (const xmlError* e = xmlGetLastError()) {
        v.error = e->message ? e->message : "";
    }
    return v;
}

// Each line is a case id, a tab and the reason. A line without a tab is taken whole as an id with
// an empty reason. A file that cannot be opened gives an empty table, which the test reports.
std::map<std::string, std::string> VerdictTable() {
    std::map<std::string, std::string> table;
    std::ifstream f(std::string(ZELTO_SOURCE_DIR) + "/xml/tests/conformance_verdicts.tsv");
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        table[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    return table;
}

bool Applies(const Case& c) {
    // XML 1.1 and the cases of editions before the fifth test rules this XML 1.0 (fifth
    // edition) library does not claim.
    if (c.recommendation == "XML1.1" || c.recommendation == "NS1.1" || c.version == "1.1") return false;
    // The attribute lists the editions a case belongs to, so "1 2 3 4" is left out, while "5" or a
    // list that contains it is run.
    if (!c.edition.empty() && c.edition.find('5') == std::string::npos) return false;
    return true;
}

TEST(ConformanceSuite, EveryCaseAgreesOrIsAListedDeparture) {
    xmlInitParser();
    const std::vector<Case> cases = Catalogue();
    ASSERT_GT(cases.size(), 2000u) << "catalogue not read from " << SuiteDir();
    const std::map<std::string, std::string> table = VerdictTable();
    EXPECT_FALSE(table.empty());

    int run = 0, agreeing = 0, departing = 0, failing = 0, notApplicable = 0;
    // Ids of the cases that ran, used at the end to find table entries that match none of them. An
    // entry for a case that Applies leaves out is reported too.
    std::set<std::string> seen;
    std::ostringstream report;  // every non-agreeing case, for ZELTO_CONFORMANCE_REPORT
    for (const Case& c : cases) {
        if (!Applies(c)) {
            ++notApplicable;
            continue;
        }
        ++run;
        seen.insert(c.id);
        const Verdict ours = OurVerdict(c.file);
        // Stays empty as long as the outcome agrees; any text marks a departure and says what it
        // was.
        std::string why;
        if (c.type == "not-wf") {
            // libxml2 is asked only for its message here; its verdict does not influence the
            // result.
            if (ours.loaded) why = "accepted; libxml2: " + TheirVerdict(c.file).error;
        } else if (c.type == "valid" || c.type == "invalid") {
            if (!ours.loaded) {
                why = "rejected: " + ours.error;
            } else {
                const Verdict theirs = TheirVerdict(c.file);
                // Trees are compared only if libxml2 accepts the file as well. If it refuses one
                // that the library loads, the case still agrees.
                if (theirs.loaded && theirs.tree != ours.tree) {
                    // Where the two first part, with some context.
                    std::size_t at = 0;
                    while (at < ours.tree.size() && at < theirs.tree.size() &&
                           ours.tree[at] == theirs.tree[at])
                        ++at;
                    // Shows up to 30 characters before the difference and 80 in all: a difference
                    // at 100 prints from 70. If one tree is the start of the other, at is the
                    // length of the shorter one, so from never exceeds either size and substr
                    // cannot throw.
                    const std::size_t from = at > 30 ? at - 30 : 0;
                    why = "tree differs at " + std::to_string(at) + ": ours ..." +
                          os::Utf16ToUtf8(ours.tree.substr(from, 80)) + " | libxml2 ..." +
                          os::Utf16ToUtf8(theirs.tree.substr(from, 80));
                }
            }
        }
        // "error" cases: a processor may report the error or not; both outcomes agree.
        const auto listed = table.find(c.id);
        if (why.empty()) {
            ++agreeing;
            // A listed case that has come to agree fails the test, although it is counted as
            // agreeing, so the table cannot keep outdated entries.
            EXPECT_EQ(listed, table.end()) << c.id << " agrees now; remove it from the verdict table";
        } else if (listed != table.end()) {
            ++departing;
        } else {
            ++failing;
            ADD_FAILURE() << c.id << " (" << c.type << ") " << c.file << ": " << why;
        }
        // The report has one line for each case with tabs between its columns, so breaks and tabs
        // inside the reason would split it. libxml2's messages usually end in a line break.
        for (char& ch : why)
            if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
        if (!why.empty()) report << c.id << '\t' << c.type << '\t' << c.file << '\t' << why << '\n';
    }
    for (const auto& [id, reason] : table) EXPECT_TRUE(seen.count(id)) << id << " is listed but was not run";
    // Written only when the variable is set. It holds the departing cases as well as the failing
    // ones.
    if (const char* path = std::getenv("ZELTO_CONFORMANCE_REPORT")) std::ofstream(path) << report.str();
    std::cout << "W3C suite: " << cases.size() << " cases, " << notApplicable
              << " not applicable (XML 1.1, earlier editions), " << run << " run: " << agreeing
              << " agreeing, " << departing << " departing by design, " << failing << " failing\n";
}

}  // namespace
