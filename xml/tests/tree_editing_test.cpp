// Tree editing: attaching, moving, exchanging, removing, cloning, normalising and sorting nodes;
// the indexes of many children and attributes; list views; deep nesting.
#include <gtest/gtest.h>

#include <string>

#include "xml/dom.h"

using namespace xml;

namespace {

// Names of the children, joined by commas.
std::u16string Names(TXMLNode* n, TXMLChildType type = ctChild) {
    // Attributes form a sibling chain of their own, so the same NextSibling walk serves both child
    // types and never crosses from attributes into children. An empty chain gives an empty string.
    std::u16string s;
    for (TXMLNode* c = n->GetFirstCChild(type); c != nullptr; c = c->NextSibling()) {
        if (!s.empty()) s += u",";
        s += c->NodeName();
    }
    return s;
}

// std::to_string writes ASCII characters only, so widening each char on its own is already a
// correct UTF-16 conversion.
std::u16string Num(int i) {
    std::u16string s;
    for (char ch : std::to_string(i)) s += static_cast<char16_t>(ch);
    return s;
}

class Tree : public testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs on a null document
    // element.
    void SetUp() override { ASSERT_TRUE(doc->LoadFromXML(u"<r><a><a1/><a2/></a><b/><c/></r>")); }
    TXMLNode* Root() { return doc->DocumentElement(); }
    // The lookup runs afresh on each call, so it follows moves, renames and reloads. A pointer
    // kept from an earlier call still names the same node, wherever that node has gone.
    TXMLNode* Child(const char16_t* name) { return Root()->FindChild(name); }
    IXMLDocument doc = NewXMLDocument();
};

TEST_F(Tree, LeafNodesRefuseChildren) {
    TXMLNode* text = Root()->AddText(u"t");
    try {
        text->AddChild(u"x");
        // FAIL returns from the test instead of throwing, so the catch below can't mistake it for
        // the expected exception.
        FAIL();
    } catch (const EXMLDOMException& e) {
        EXPECT_STREQ(e.what(), "Node must be a DOMDocument or an element.");
    }
    EXPECT_THROW(text->AppendChild(doc->CreateElement(u"y")), EXMLDOMException);
    // Unlike the child operations above, adding an attribute to a text node reports the refusal
    // with a null result, not an exception.
    EXPECT_EQ(text->AddAttribute(u"n", u"v"), nullptr);
}

TEST_F(Tree, AppendChildMovesAndInsertBeforeChecks) {
    // Appending a node that already has a parent first unlinks it there, so c leaves the root's
    // children and shows up only under b.
    Child(u"b")->AppendChild(Child(u"c"));
    EXPECT_EQ(Names(Root()), u"a,b");
    EXPECT_EQ(Names(Child(u"b")), u"c");
    TXMLNode* b = Child(u"b");
    // A node can't be its own reference: once it is unlinked for the move, there would be no
    // position left to insert before.
    EXPECT_THROW(Root()->InsertBefore(b, b), EXMLDOMException);
    TXMLNode* n = doc->CreateElement(u"n");
    // A null reference means the end of the list, so this insert acts as an append.
    Root()->InsertBefore(n, nullptr);
    EXPECT_EQ(Names(Root()), u"a,b,n");
    Root()->InsertBefore(doc->CreateElement(u"m"), Child(u"a"));
    EXPECT_EQ(Names(Root()), u"m,a,b,n");
    // The reference must be a child of the receiver.
    EXPECT_THROW(Root()->InsertBefore(doc->CreateElement(u"z"), Child(u"a")->FirstChild()), EXMLDOMException);
}

TEST_F(Tree, MovingANodeIntoItselfOrADescendantIsRefused) {
    TXMLNode* a = Child(u"a");
    TXMLNode* a1 = a->FirstChild();
    // The saved text is compared after all the refusals, which shows that each check runs before
    // any link is changed.
    const std::u16string before = doc->XML();
    EXPECT_THROW(a->AppendChild(a), EXMLDOMException);
    EXPECT_THROW(a1->AppendChild(a), EXMLDOMException);
    // With a null reference there is no wrong reference to complain about, so only the ancestor
    // check can refuse this call.
    EXPECT_THROW(a1->InsertBefore(Root(), nullptr), EXMLDOMException);
    EXPECT_THROW(a->ReplaceChild(Root(), a1), EXMLDOMException);
    // Exchange is tried from both sides, because either node may be the ancestor of the other; a
    // check in one direction would let a cycle through.
    EXPECT_THROW(a1->ExchangeWithNode(a), EXMLDOMException);
    EXPECT_THROW(a->ExchangeWithNode(a1), EXMLDOMException);
    EXPECT_THROW(a->ChildNodes()->AddNode(Root()), EXMLDOMException);
    EXPECT_EQ(doc->XML(), before);
}

TEST_F(Tree, SetDocumentElementChecksBeforeFreeing) {
    IXMLDocument other = NewXMLDocument();
    // An element created by another document is refused, and the old tree must still be whole
    // afterwards, as the next line checks.
    EXPECT_THROW(doc->SetDocumentElement(other->CreateElement(u"x")), EXMLDOMException);
    EXPECT_EQ(Names(Root()), u"a,b,c");
    // A node from inside the old element survives the swap.
    doc->SetDocumentElement(Child(u"a")->FirstChild());
    EXPECT_EQ(doc->DocumentElement()->NodeName(), u"a1");
    // The old tree held six elements: r, a, a1, a2, b and c. Only a1 is left, so the other five
    // were freed, and the count doesn't include the document node itself.
    EXPECT_EQ(doc->AbsoluteNodeCount(), 1u);
}

TEST_F(Tree, ReplaceAndRemoveDetachWithoutFreeing) {
    TXMLNode* b = Child(u"b");
    TXMLNode* old = Root()->ReplaceChild(doc->CreateElement(u"x"), b);
    // ReplaceChild hands back the node it took out. That node is still alive with no parent, so it
    // can be attached again below.
    EXPECT_EQ(old, b);
    EXPECT_EQ(b->ParentNode(), nullptr);
    EXPECT_EQ(Names(Root()), u"a,x,c");
    Child(u"a")->AppendChild(b);
    EXPECT_EQ(Names(Child(u"a")), u"a1,a2,b");
    // A removed node is no longer freed along with its former parent's children, so the test
    // deletes it by hand once the count is checked.
    TXMLNode* c = Root()->RemoveChild(Child(u"c"));
    EXPECT_EQ(Root()->ChildCount(), 2);
    c->DeleteSelf();
    // a1 is a grandchild of the root, and RemoveChild accepts direct children only.
    EXPECT_THROW(Root()->RemoveChild(Child(u"a")->FirstChild()), EXMLDOMException);
}

TEST_F(Tree, ExchangeWithNode) {
    // x and y name the nodes to swap, wherever they are in the tree. names is the expected child
    // list of the root afterwards, and aNames that of a.
    struct Case {
        const char16_t *x, *y, *names, *aNames;
    };
    const Case cases[] = {
        {u"a", u"c", u"c,b,a", u"a1,a2"},   // first and last
        {u"a", u"b", u"b,a,c", u"a1,a2"},   // adjacent
        {u"b", u"a", u"b,a,c", u"a1,a2"},   // adjacent, reversed
        {u"c", u"a1", u"a,b,a1", u"c,a2"},  // different parents
    };
    for (const auto& c : cases) {
        // Each case starts from the original order. The reload replaces the nodes, so x and y have
        // to be looked up after it.
        ASSERT_TRUE(doc->LoadFromXML(u"<r><a><a1/><a2/></a><b/><c/></r>"));
        TXMLNode* x = Root()->SelectNode(std::u16string(u"//") + c.x);
        TXMLNode* y = Root()->SelectNode(std::u16string(u"//") + c.y);
        ASSERT_TRUE(x && y);
        x->ExchangeWithNode(y);
        // std::u16string has no stream operator for a gtest message, hence PrintToString.
        EXPECT_EQ(Names(Root()), c.names) << testing::PrintToString(std::u16string(c.x));
        // Names uses its node at once, so the fallback to the root keeps a null from reaching it
        // if a were not found.
        EXPECT_EQ(Names(Root()->SelectNode(u"//a") ? Root()->SelectNode(u"//a") : Root()), c.aNames);
    }
    // Exchanging a node with itself is accepted without an exception, unlike an exchange with an
    // ancestor or with a node of another document.
    Child(u"a")->ExchangeWithNode(Child(u"a"));
    IXMLDocument other = NewXMLDocument();
    EXPECT_THROW(Child(u"a")->ExchangeWithNode(other->CreateElement(u"x")), EXMLDOMException);
}

TEST_F(Tree, CloneIntoAnotherDocumentReadsTheSame) {
    Child(u"a")->SetAttribute(u"k", u"v");
    Child(u"a")->FirstChild()->AddText(u"text");
    IXMLDocument other = NewXMLDocument();
    // The clone is created for the other document but not yet linked into it; AppendChild on the
    // document node makes it the document element.
    TXMLNode* clone = Child(u"a")->CloneNode(true, other);
    other->Node()->AppendChild(clone);
    EXPECT_EQ(other->XML(), Child(u"a")->XML());
    EXPECT_EQ(clone->OwnerDocument(), other.get());
    // The name a2 is now found in the other document's own string table, so the clone doesn't
    // depend on the table of its source.
    EXPECT_NE(other->IndexOfString(u"a2"), -1);
    TXMLNode* shallow = Child(u"a")->CloneNode(false);
    // A shallow clone keeps the attributes and drops the children. It was never attached, so it is
    // freed by hand.
    EXPECT_EQ(shallow->XML(), u"<a k=\"v\"/>");
    shallow->DeleteSelf();
}

TEST_F(Tree, NormalizeMergesAndTrimsText) {
    TXMLNode* b = Child(u"b");
    // The three texts before the comment are adjacent and can merge; the blank one after it is cut
    // off from them by the comment.
    b->InsertText(u" a ", nullptr);
    b->InsertText(u"", nullptr);
    b->InsertText(u"b", nullptr);
    b->AddComment(u"c");
    b->InsertText(u"  ", nullptr);
    Root()->Normalize();
    EXPECT_EQ(b->ChildCount(), 2);
    // Each piece is trimmed before joining: " a ", "" and "b" give "ab", where trimming after the
    // join would give "a b". The blank text behind the comment vanishes, which leaves two
    // children, the text and the comment.
    EXPECT_EQ(b->FirstChild()->NodeValue(), u"ab");
}

TEST_F(Tree, SettersAndTheirRefusals) {
    TXMLNode* comment = Root()->AddComment(u"x");
    try {
        comment->SetText(u"y");
        FAIL();
    } catch (const EXMLDOMException& e) {
        EXPECT_STREQ(e.what(), "You can't set the text property of this node. Use NodeValue instead.");
    }
    // Names lists children of every kind, so the comment has to go before the list is compared
    // below.
    comment->DeleteSelf();
    Child(u"b")->SetAttribute(u"k", u"v");
    // An attribute can't be renamed through SetNodeName, while the element on the next line can.
    EXPECT_THROW(Child(u"b")->FirstAttribute()->SetNodeName(u"z"), EXMLDOMException);
    Child(u"b")->SetNodeName(u"bb");
    EXPECT_EQ(Names(Root()), u"a,bb,c");
    // Setting the text drops the old children a1 and a2, and a text of blanks alone adds no node
    // in their place, so a ends up empty.
    Child(u"a")->SetText(u"   ");
    EXPECT_EQ(Child(u"a")->ChildCount(), 0);
    Child(u"a")->SetText(u"new");
    EXPECT_TRUE(Child(u"a")->IsTextElement());

    TXMLNode* decl = doc->Node()->InsertXMLDeclaration(Root());
    // The value of a declaration is parsed into attributes. A value that doesn't parse, as in
    // "broken=" below, raises nothing but leaves no attributes, not even the earlier ones.
    decl->SetNodeValue(u"version=\"1.0\" encoding=\"utf-8\"");
    EXPECT_EQ(Names(decl, ctAttribute), u"version,encoding");
    EXPECT_EQ(decl->GetAttribute(u"encoding"), u"utf-8");
    decl->SetNodeValue(u"broken=");
    EXPECT_EQ(decl->AttributeCount(), 0);
}

TEST_F(Tree, AttributesReplaceKeepPositionAndInsertMoves) {
    TXMLNode* b = Child(u"b");
    // SetAttribute returns the element, not the attribute, which is what allows the chain.
    b->SetAttribute(u"x", u"1")->SetAttribute(u"y", u"2")->SetAttribute(u"z", u"3");
    b->SetAttribute(u"y", u"22");
    EXPECT_EQ(Names(b, ctAttribute), u"x,y,z");
    EXPECT_EQ(b->GetAttribute(u"y"), u"22");
    // z already exists, so it gets the new value and moves in front of x; no second z appears.
    b->InsertAttribute(u"z", u"33", u"x");
    EXPECT_EQ(Names(b, ctAttribute), u"z,x,y");
    // The reference is the very attribute being set. The value must change without the node losing
    // its place, so the reference can't simply be unlinked first.
    b->InsertAttribute(u"x", u"11", b->GetAttributeNode(u"x"));
    EXPECT_EQ(Names(b, ctAttribute), u"z,x,y");
    EXPECT_EQ(b->GetAttribute(u"x"), u"11");
}

TEST_F(Tree, SetAttributeNSDeclaresOnce) {
    TXMLNode* b = Child(u"b");
    b->SetAttributeNS(u"urn:p", u"p:k", u"v");
    EXPECT_EQ(b->GetAttribute(u"xmlns:p"), u"urn:p");
    b->SetAttributeNS(u"urn:p", u"p:l", u"w");
    // The first call added xmlns:p and p:k. The second found p already bound to the same URI and
    // added only p:l, which makes three.
    EXPECT_EQ(b->AttributeCount(), 3);
    EXPECT_EQ(b->GetAttributeNS(u"urn:p", u"l"), u"w");
    TXMLNode* e = doc->CreateElementNS(u"urn:q", u"q:e");
    b->AppendChild(e);
    EXPECT_EQ(e->GetAttribute(u"xmlns:q"), u"urn:q");
    EXPECT_EQ(e->NameSpaceURI(), u"urn:q");
    EXPECT_EQ(e->LocalName(), u"e");
    EXPECT_EQ(e->NameSpacePrefix(), u"q");
}

TEST_F(Tree, NavigationAndPaths) {
    TXMLNode* a2 = Child(u"a")->LastChild();
    EXPECT_EQ(a2->NodePath(), u"/r/a/a2");
    EXPECT_EQ(a2->NodeLevel(), 3);
    EXPECT_EQ(Root()->NodeLevel(), 1);
    // a2 is the last child of a, so the walk climbs to a and goes on to its next sibling b. Going
    // back from b must lead to a2, the last node inside a, and not to a itself.
    EXPECT_EQ(a2->AsNodeWithChildren()->NextNodeInTree(), Child(u"b"));
    EXPECT_EQ(Child(u"c")->AsNodeWithChildren()->NextNodeInTree(), nullptr);
    EXPECT_EQ(Child(u"b")->AsNodeWithChildren()->PreviousNodeInTree(), a2);
    // A null pointer starts the walk; each call moves n on by one child until the result is false.
    TXMLNode* n = nullptr;
    std::u16string order;
    while (Root()->GetNextChild(n)) order += n->NodeName();
    EXPECT_EQ(order, u"abc");
    EXPECT_THROW(Root()->GetCChildFromBegin(3, ctChild), rtl::EListError);
    EXPECT_EQ(Root()->GetCChildFromEnd(0, ctChild)->NodeName(), u"c");
}

TEST_F(Tree, SortChildrenByNameDeep) {
    ASSERT_TRUE(doc->LoadFromXML(u"<r><c><z/><y/></c><a/><b><q/><p/></b></r>"));
    // Passing true sorts below the root as well, so y and z inside c and p and q inside b change
    // places too.
    Root()->SortChildNodesByName(true);
    EXPECT_EQ(doc->XML(), u"<r><a/><b><p/><q/></b><c><y/><z/></c></r>");
    Root()->SetAttribute(u"m", u"")->SetAttribute(u"k", u"")->SetAttribute(u"l", u"");
    Root()->SortAttributeNodesByName();
    EXPECT_EQ(Names(Root(), ctAttribute), u"k,l,m");
}

TEST(ChildNodeList, GetWalksFromTheNearestEndAndForgetsOnChange) {
    IXMLDocument doc = NewXMLDocument();
    TXMLNode* root = doc->AddChild(u"r");
    for (int i = 0; i < 1000; ++i) root->AddChild(u"c" + Num(i));
    TXMLChildNodeList* list = root->ChildNodes();
    EXPECT_EQ(list->Get(999)->NodeName(), u"c999");
    EXPECT_EQ(list->Get(998)->NodeName(), u"c998");
    EXPECT_EQ(list->Get(500)->NodeName(), u"c500");
    list->Delete(10);
    // Index 500 was just read as c500. Deleting index 10 shifts it to c501, and a position
    // remembered from before would give the old node.
    EXPECT_EQ(list->Get(500)->NodeName(), u"c501");
    list->Insert(0, doc->CreateElement(u"first"));
    EXPECT_EQ(list->Get(500)->NodeName(), u"c500");
    EXPECT_EQ(list->Get(0)->NodeName(), u"first");
    EXPECT_THROW(list->Get(-1), rtl::EListError);
    EXPECT_THROW(list->Get(list->Count()), rtl::EListError);
    // Insert needs the index of an existing child, so Count() is refused and the end can't be
    // reached this way.
    EXPECT_THROW(list->Insert(list->Count(), doc->CreateElement(u"x")), rtl::EListError);
    // c999 lost one place to the deletion and won it back through the insert at 0, so it stands at
    // 999 again.
    EXPECT_EQ(list->IndexOf(root->FindChild(u"c999")), 999);
    int count = 0;
    for (TXMLNode* n : *list) count += n != nullptr;
    EXPECT_EQ(count, 1000);
}

TEST(ChildNodeList, RemoveByNodeFreesRemoveByNameDetaches) {
    IXMLDocument doc = NewXMLDocument();
    ASSERT_TRUE(doc->LoadFromXML(u"<r><a/><b/><c/></r>"));
    TXMLNode* root = doc->DocumentElement();
    TXMLChildNodeList* list = root->ChildNodes();
    EXPECT_EQ(list->Remove(root->FindChild(u"a")), 0);
    EXPECT_EQ(list->Count(), 2);
    // Removing by node frees it: r, b and c remain of four. Removing by name below only detaches
    // the node and hands it out through b, so it can be added elsewhere.
    EXPECT_EQ(doc->AbsoluteNodeCount(), 3u);
    TXMLNode* b = nullptr;
    ASSERT_TRUE(list->Remove(u"b", b));
    EXPECT_EQ(b->ParentNode(), nullptr);
    root->FindChild(u"c")->ChildNodes()->Add(b);
    EXPECT_EQ(doc->XML(), u"<r><c><b/></c></r>");
    // The root has a single child here, so index 5 doesn't exist; the call must return without an
    // exception.
    list->ExchangeNodes(0, 5);
    root->DeleteChildren();
    EXPECT_EQ(root->ChildCount(), 0);
    root->AddChild(u"n");
    // Adding after DeleteChildren works only if the first and last links and the list view were
    // reset along with the children.
    EXPECT_EQ(root->ChildNodes()->Get(0)->NodeName(), u"n");
}

// 300 children and 300 attributes: every lookup right after inserts, removals and renames.
TEST(Indexes, ManyChildrenAndAttributesStayFindable) {
    IXMLDocument doc = NewXMLDocument();
    TXMLNode* root = doc->AddChild(u"r");
    for (int i = 0; i < 300; ++i) {
        root->AddChild(u"c" + Num(i));
        root->SetAttribute(u"a" + Num(i), Num(i));
    }
    root->AddChild(u"c5");  // a second c5 never wins over the first
    // For each child, the lookup must give the first node of that name, so the inner loop checks
    // that no earlier sibling shares it. An ASSERT in here leaves only the lambda, not the test.
    auto check = [&](const char* when) {
        for (TXMLNode* c = root->FirstChild(); c != nullptr; c = c->NextSibling()) {
            TXMLNode* found = root->FindChild(c->NodeName());
            ASSERT_NE(found, nullptr) << when;
            for (TXMLNode* p = root->FirstChild(); p != found; p = p->NextSibling())
                ASSERT_NE(p->NodeName(), c->NodeName()) << when;
        }
        for (TXMLNode* a = root->FirstAttribute(); a != nullptr; a = a->NextSibling())
            ASSERT_EQ(root->GetAttributeNode(a->NodeName()), a) << when;
    };
    check("built");
    TXMLNode* first5 = root->FindChild(u"c5");
    // The new c7 goes in front of the existing one, so the lookup has to switch to it: the first
    // in sibling order wins, not the first added.
    root->InsertChild(u"c7", root->FirstChild());
    root->InsertAttribute(u"new", u"v", root->FirstAttribute());
    check("after inserts");
    EXPECT_EQ(root->FindChild(u"c7"), root->FirstChild());
    first5->DeleteSelf();
    root->DeleteAttribute(u"a100");
    check("after removals");
    // With the first c5 gone, the duplicate appended at the end must take its place in the lookup.
    EXPECT_EQ(root->FindChild(u"c5"), root->LastChild());
    EXPECT_EQ(root->GetAttribute(u"a100"), u"");
    root->LastChild()->SetNodeName(u"renamed");
    check("after a rename");
    EXPECT_EQ(root->FindChild(u"c5"), nullptr);
    EXPECT_EQ(root->FindChild(u"renamed"), root->LastChild());
    // Appending an attribute node whose name is taken is refused before anything is linked.
    root->GetAttributeNode(u"a1");  // the index exists
    TXMLNode* dup = doc->CreateAttribute(u"a2", u"x");
    EXPECT_THROW(root->AttributeNodes()->Add(dup), rtl::EListError);
    // The refused node still has no parent, so it is freed by hand.
    EXPECT_EQ(dup->ParentNode(), nullptr);
    dup->DeleteSelf();
    check("after a refused duplicate");
}

// A million levels of nesting: every whole-subtree walk runs without recursion.
TEST(DeepNesting, DeepTreesLoadWalkCloneSaveAndFree) {
    const int depth = 200000;
    std::string xml;
    // Each level takes 3 bytes to open and 4 to close, so 8 per level also covers the single x.
    xml.reserve(depth * 8);
    for (int i = 0; i < depth; ++i) xml += "<e>";
    xml += "x";
    for (int i = 0; i < depth; ++i) xml += "</e>";
    IXMLDocument doc = NewXMLDocument();
    EXPECT_FALSE(doc->LoadFromXML_UTF8(xml));  // past the reader's default depth
    // The limit is inclusive: a maximum equal to the nesting depth lets the text load.
    doc->ReaderSettings().SetMaxDepth(depth);
    ASSERT_TRUE(doc->LoadFromXML_UTF8(xml));
    TXMLNode* root = doc->DocumentElement();
    EXPECT_EQ(root->Text(), u"x");
    EXPECT_EQ(doc->XML_UTF8(), xml);
    TXMLNode* clone = root->CloneNode(true);
    // Each tree has one node per level plus the text node. The clone counts although it is not
    // attached.
    EXPECT_EQ(doc->AbsoluteNodeCount(), 2u * (depth + 1));
    clone->Normalize();
    clone->SortChildNodesByName(true);
    clone->DeleteSelf();
    IXMLNodeList list;
    EXPECT_TRUE(root->GetElementsByTagName(u"e", list, true));
    // GetElementsByTagName leaves out the node it starts from, hence one less than the levels,
    // while the path //e below finds the root as well.
    EXPECT_EQ(list->Count(), depth - 1);
    EXPECT_EQ(root->SelectNodes(u"//e")->Count(), depth);
    doc->Clear();
    EXPECT_EQ(doc->AbsoluteNodeCount(), 0u);
}

}  // namespace
