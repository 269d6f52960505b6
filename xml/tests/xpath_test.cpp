// The XPath subset over the document model, and the node-selection calls built on it.
#include <gtest/gtest.h>

#include "xml/dom.h"

using namespace xml;

namespace {

// Each test gets its own freshly parsed document. The n and id values all differ, so a joined
// string of them shows which nodes were selected and in which order. If the load in SetUp fails,
// the test body is not run.
class XPath : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            doc->LoadFromXML(u"<r>"
                             u"<a id=\"1\"><b n=\"1\"/><c/><b n=\"2\"/><b n=\"3\">t</b></a>"
                             u"<b n=\"top\"/>"
                             u"<a id=\"x\"><b n=\"4\"><d><b n=\"deep\"/></d></b></a>"
                             u"</r>"));
    }
    // The n or id attribute of each selected node (or its name), joined by commas.
    std::u16string Select(TXMLNode* context, std::u16string_view xpath, int max = 0) {
        // A maximum of 0, the default, sets no limit.
        IXMLNodeList list = context->SelectNodes(xpath, max);
        std::u16string s;
        for (TXMLNode* n : *list) {
            if (!s.empty()) s += u",";
            // The first non-empty key wins: n, then id, then the name of an element or the value
            // of another node. So c, which has neither attribute, shows as "c", and a selected
            // attribute or text shows its value.
            std::u16string key = n->GetAttribute(u"n");
            if (key.empty()) key = n->GetAttribute(u"id");
            if (key.empty()) key = n->NodeType() == ntElement ? n->NodeName() : n->NodeValue();
            s += key;
        }
        return s;
    }
    TXMLNode* Root() { return doc->DocumentElement(); }
    IXMLDocument doc = NewXMLDocument();
};

TEST_F(XPath, Selections) {
    struct Case {
        const char16_t* xpath;
        const char16_t* expected;
    };
    // Positions count within each parent: a/b[1] gives 1 and 4, the first b of either a. For
    // last()-1 the first a has three b and gives 2, while the second has one and gives nothing.
    // Results come in document order without repeats, whatever the path's order: b|a gives
    // 1,top,x, and a/b[2]|a/c gives c before 2.
    const Case cases[] = {
        {u"a/b", u"1,2,3,4"},
        {u"a/b[2]", u"2"},
        {u"a/b[1]", u"1,4"},
        {u"a/b[last()]", u"3,4"},
        {u"a/b[last()-1]", u"2"},
        {u"a/b[last()+1]", u""},
        {u"a[@id='x']/b", u"4"},
        {u"a[@id=\"x\"]/b", u"4"},
        {u"a[@id='']", u"1,x"},
        {u"a[@id]", u"1,x"},
        {u"a[@id='nope']", u""},
        {u"a/*", u"1,c,2,3,4"},
        {u"a/b/@n", u"1,2,3,4"},
        {u"a/@*", u"1,x"},
        {u"a/b/text()", u"t"},
        {u"a/c/..", u"1"},
        {u"./b", u"top"},
        {u"/r/b", u"top"},
        {u"//b", u"1,2,3,top,4,deep"},
        {u"b|a", u"1,top,x"},
        {u"a/b[2]|a/c", u"c,2"},
        {u"*/..", u"r"},  // reached from every child, listed once
        {u"a/b/..", u"1,x"},
        {u"a//b", u"1,2,3,4,deep"},
        {u"//d/b", u"deep"},
        {u"nothing", u""},
    };
    // The path is added to the failure message because the values alone would not tell which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(Select(Root(), c.xpath), c.expected) << testing::PrintToString(std::u16string(c.xpath));
}

TEST_F(XPath, DeepContextAndMaximumCount) {
    TXMLNode* deep = Root()->SelectNode(u"//d");
    ASSERT_NE(deep, nullptr);
    // "//" starts at the document whatever the context.
    EXPECT_EQ(Select(deep, u"//b"), u"1,2,3,top,4,deep");
    EXPECT_EQ(Select(Root(), u"//b", 1), u"1");
    EXPECT_EQ(Select(Root(), u"a/b", 1), u"1");
    // Of the three matches 1, top and x, two are returned, in document order although b is named
    // first in the path.
    EXPECT_EQ(Select(Root(), u"b|a", 2), u"1,top");
}

TEST_F(XPath, ParseErrors) {
    // Returns the message of the expected exception type, or "no error" if the path was accepted;
    // an exception of another type ends the test.
    auto message = [&](std::u16string_view xpath) -> std::string {
        try {
            Root()->SelectNodes(xpath);
        } catch (const EXmlXPathInvalidString& e) {
            return e.what();
        }
        return "no error";
    };
    // The value opens with a single quote and closes with a double one, so the message quotes the
    // value, not the whole predicate.
    EXPECT_EQ(message(u"a[@id='x\"]"), "XPath predicate \"'x\"\" is not valid.\r\nXPath: a[@id='x\"]");
    // Two predicates on one step are read as a single one, from the first opening bracket to the
    // last closing one, hence the odd text "1][2".
    EXPECT_EQ(message(u"a[1][2]"), "XPath predicate \"1][2\" is not supported.\r\nXPath: a[1][2]");
    // Without a closing bracket there is no predicate to quote, so the message names the path
    // alone.
    EXPECT_EQ(message(u"a[1"), "XPath is not supported.\r\nXPath: a[1");
    EXPECT_EQ(message(u"a[last()*2]"),
              "XPath predicate \"last()*2\" is not supported.\r\nXPath: a[last()*2]");
    EXPECT_EQ(message(u"a[position()]"),
              "XPath predicate \"position()\" is not supported.\r\nXPath: a[position()]");
    // An empty path is refused by both calls, but the test expects a different exception type from
    // each.
    EXPECT_THROW(Root()->SelectNode(u""), EXMLDOMException);
    EXPECT_THROW(Root()->SelectNodes(u""), EXmlXPathInvalidString);
    // Blanks alone are a path whose only step is the root.
    EXPECT_EQ(Root()->SelectNode(u"  "), doc->Node());
}

TEST_F(XPath, SelectNodeTakesTheShortcutOnlyForANameOrAttributeName) {
    TXMLNode* a = Root()->FindChild(u"a");
    // These checks compare node pointers, so the very node of the tree must come back and not an
    // equal one.
    EXPECT_EQ(Root()->SelectNode(u"a"), a);
    EXPECT_EQ(a->SelectNode(u"@id"), a->GetAttributeNode(u"id"));
    // Wildcards, kinds and unions are XPath, not names.
    EXPECT_EQ(Root()->SelectNode(u"*"), a);
    EXPECT_EQ(a->SelectNode(u"@*"), a->GetAttributeNode(u"id"));
    EXPECT_EQ(Root()->SelectNode(u"a/b/text()")->NodeValue(), u"t");
    // Any kind of node matches, so the first child of the root is returned.
    EXPECT_EQ(Root()->SelectNode(u"node()"), a);
    EXPECT_EQ(Root()->SelectNode(u"b|c"), Root()->FindChild(u"b"));
    EXPECT_EQ(Root()->SelectNode(u"zz"), nullptr);
    // Where SelectNode gives null for a missing node, this call gives a nameless placeholder, so
    // the caller can read from the result without a null test.
    TXMLNode* dummy = Root()->SelectNodeDummy(u"zz");
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->NodeName(), u"");
    // It is in no chain: it cannot be removed or used as a reference, and the tree stays intact.
    EXPECT_THROW(dummy->DeleteSelf(), EXMLDOMException);
    EXPECT_THROW(doc->Node()->InsertBefore(doc->CreateElement(u"x"), dummy), EXMLDOMException);
    // Still just r: the refused insertion has not added x.
    EXPECT_EQ(doc->Node()->ChildCount(), 1);
}

TEST_F(XPath, SelectNodeCreate) {
    TXMLNode* c = Root()->FindChild(u"a")->FindChild(u"c");
    // Neither x nor y exists yet, so both are created below c. The same call again finds them and
    // returns the same y.
    TXMLNode* y = c->SelectNodeCreate(u"x/y");
    EXPECT_EQ(y->NodePath(), u"/r/a/c/x/y");
    EXPECT_EQ(c->SelectNodeCreate(u"x/y"), y);
    // The existing x is reused and only the attribute is added.
    TXMLNode* attr = c->SelectNodeCreate(u"x/@k");
    EXPECT_EQ(attr->NodeType(), ntAttribute);
    // A path to be created must be relative and name each step; "//", a leading slash and an empty
    // path are refused.
    EXPECT_THROW(c->SelectNodeCreate(u"x//y"), EXMLDOMException);
    EXPECT_THROW(c->SelectNodeCreate(u"/x"), EXMLDOMException);
    EXPECT_THROW(c->SelectNodeCreate(u""), EXMLDOMException);
}

TEST_F(XPath, ElementsByTagName) {
    IXMLNodeList list;
    // Without the recursive flag just the root's own children are searched, which leaves the b
    // marked top.
    EXPECT_TRUE(Root()->GetElementsByTagName(u"b", list, false));
    EXPECT_EQ(list->Count(), 1);
    EXPECT_TRUE(Root()->GetElementsByTagName(u"b", list, true));
    EXPECT_EQ(list->Count(), 6);
    EXPECT_EQ(list->Get(5)->GetAttribute(u"n"), u"deep");
    // The list is replaced even when nothing is found: the six earlier entries are gone and the
    // count is 0.
    EXPECT_FALSE(Root()->GetElementsByTagName(u"never", list, true));
    EXPECT_EQ(list->Count(), 0);
}

TEST(XPathNameSpaces, PrefixesAndUris) {
    IXMLDocument doc = NewXMLDocument();
    ASSERT_TRUE(doc->LoadFromXML(u"<r xmlns:p=\"urn:x\" xmlns:q=\"urn:x\"><p:a p:k=\"1\"/><q:a/><a/></r>"));
    TXMLNode* root = doc->DocumentElement();
    // Both prefixes stand for the same URI, so p:a and q:a match. The plain a has no namespace and
    // does not.
    EXPECT_EQ(root->SelectNodesNS(u"urn:x", u"a")->Count(), 2);
    // The predicate is matched by namespace as well: @k finds p:k, which q:a lacks.
    EXPECT_EQ(root->SelectNodesNS(u"urn:x", u"a[@k='1']")->Count(), 1);
    std::vector<int> ids;
    TXMLXPathDOMAdapter adapter(doc.get());
    adapter.NodeFindQualifiedNames(root, u"urn:x", u"a", ids);
    ASSERT_EQ(ids.size(), 2u);
    // The ids come in ascending order, which makes the check of ids[0] below dependable.
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_EQ(doc->GetString(ids[0]), u"p:a");
    // From here an unprefixed name in a lookup is read as q:name, so "a" finds q:a alone.
    doc->SetReadNameSpacePrefix(u"q");
    EXPECT_EQ(root->SelectNodes(u"a")->Count(), 1);
    EXPECT_EQ(root->FindChild(u"a")->NodeName(), u"q:a");
    // The prefix is cleared before the lookup is switched to the URI, so the results below come
    // from the URI alone. Then p:a is found, being the first child in that namespace.
    doc->SetReadNameSpacePrefix(u"");
    doc->SetFastNameSpaces(false);
    doc->SetReadNameSpaceURI(u"urn:x");
    EXPECT_EQ(doc->NameSpaceHandling(), nsFull);
    EXPECT_EQ(root->FindChild(u"a")->NodeName(), u"p:a");
    EXPECT_EQ(root->FindChild(u"a")->GetAttribute(u"k"), u"1");
    IXMLNodeList list;
    EXPECT_TRUE(root->GetElementsByTagNameNS(u"urn:x", u"a", list, true));
    EXPECT_EQ(list->Count(), 2);
    std::u16string uri;
    // The new element is not attached to the tree, so it has no ancestor that declares p.
    EXPECT_FALSE(doc->CreateElement(u"z")->FindNameSpaceURIByPrefix(u"p", uri));
}

TEST(ResNodeList, IterationAndNameLookups) {
    IXMLDocument doc = NewXMLDocument();
    ASSERT_TRUE(doc->LoadFromXML(u"<r><a/><b/><c/></r>"));
    IXMLNodeList list = doc->DocumentElement()->SelectNodes(u"*");
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->IndexOf(u"b"), 1);
    EXPECT_EQ(list->FindNode(u"never"), nullptr);
    // A null node starts the walk; each call then moves on to the following entry.
    TXMLNode* n = nullptr;
    std::u16string order;
    while (list->GetNext(n)) order += n->NodeName();
    EXPECT_EQ(order, u"abc");
    // A node that is not in the list ends the walk at once and is left unchanged.
    TXMLNode* outsider = doc->DocumentElement();
    EXPECT_FALSE(list->GetNext(outsider));
    EXPECT_EQ(outsider, doc->DocumentElement());
    // Deleting an index out of range does nothing, whereas reading one, even the index equal to
    // the count, throws.
    list->Delete(7);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_THROW(list->Get(3), rtl::EListError);
}

}  // namespace
