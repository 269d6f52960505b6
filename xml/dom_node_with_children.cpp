/*
 * Maintains the two sibling chains of a node that can have children, one for child nodes and one
 * for attributes, each selected by a TXMLChildType and kept as a doubly linked list with a first
 * pointer, a last pointer and a count. Nodes are linked and unlinked by the Do methods, which also
 * notify or drop what is derived from a chain: list views, the attribute index and the child name
 * index. These live in an extras block created on demand. Adding text or attributes first applies
 * the document's white space mode, then links the new node. Lookups and sorting work on the same
 * chains.
 */
#include "xml/dom.h"

#include <utility>

#include "xml/dom_internal.h"

namespace xml {

using dom_internal::Containers;

TXMLNodeWithChildren::~TXMLNodeWithChildren() = default;

// Const lookups call this too, so a read can allocate the block. Code that only wants to drop a
// cache tests fExtras first and so avoids creating one.
TXMLNodeWithChildren::TExtras& TXMLNodeWithChildren::Extras() const {
    if (!fExtras) fExtras = std::make_unique<TExtras>();
    return *fExtras;
}

TXMLChildNodeList* TXMLNodeWithChildren::GetCChildNodes(TXMLChildType t) {
    auto& list = Extras().Lists[t];
    if (!list) list = std::make_unique<TXMLChildNodeList>(this, t);
    return list.get();
}

// The count is tested before the pointer is followed, so an element without children gives false.
// So does one whose text is split over two nodes.
bool TXMLNodeWithChildren::IsTextElement() const {
    return fNodeType == ntElement && fCChildCount[ctChild] == 1 &&
           fFirstCChild[ctChild]->NodeType() == ntText;
}

// Walks in document order: first child, then next sibling, then the next sibling of the nearest
// ancestor that has one. In a(b(c), d), c is followed by d. The climb goes up to the root, so a
// caller walking one subtree must test for its end.
TXMLNode* TXMLNodeWithChildren::NextNodeInTree() const {
    if (fFirstCChild[ctChild] != nullptr) return fFirstCChild[ctChild];
    if (fNextSibling != nullptr) return fNextSibling;
    for (TXMLNode* p = fParentNode; p != nullptr; p = p->ParentNode())
        if (p->NextSibling() != nullptr) return p->NextSibling();
    return nullptr;
}

// The reverse of NextNodeInTree: the deepest last descendant of the previous sibling, or the
// parent if there is no such sibling. In a(b(c), d), d is preceded by c, and b by a.
TXMLNode* TXMLNodeWithChildren::PreviousNodeInTree() const {
    TXMLNode* n = fPreviousSibling;
    if (n == nullptr) return fParentNode;
    while (n->LastChild() != nullptr) n = n->LastChild();
    return n;
}

bool TXMLNodeWithChildren::GetPreserveWhiteSpace() const {
    switch (fPreserveWhiteSpace) {
        case pwPreserve: return true;
        case pwDefault: return false;
        case pwInherit: break;
    }
    // An inherited setting is settled by the nearest ancestor with an explicit one. Without such
    // an ancestor the answer is false.
    return fParentNode != nullptr && fParentNode->GetPreserveWhiteSpace();
}

// Runs while the links and the count still hold their old state. The child name index is dropped
// instead of patched, because FindChildByIdIndexed rebuilds it when next asked.
void TXMLNodeWithChildren::ChainChanged(TXMLChildType type, bool appended) {
    if (TXMLChildNodeList* list = ListView(type)) {
        if (appended)
            list->ExtNodeAppended();
        else
            list->ExtNodeInserted();
    }
    if (type == ctChild) DropChildIndex();
}

// The node must arrive unlinked, since former neighbours are not updated here.
void TXMLNodeWithChildren::DoAppendChild(TXMLNode* node, TXMLChildType t) {
    ChainChanged(t, true);
    if (TXMLAttributeIndex* index = AttributeIndex(); index != nullptr && t == ctAttribute)
        index->ExtAttributeAdded(node);
    ++fCChildCount[t];
    node->fPreviousSibling = fLastCChild[t];
    if (fLastCChild[t] != nullptr)
        fLastCChild[t]->fNextSibling = node;
    else
        fFirstCChild[t] = node;
    fLastCChild[t] = node;
    node->fParentNode = this;
    node->fNextSibling = nullptr;
    node->fInAttributeChain = t == ctAttribute;

    // A namespace URI needs a declaration in scope. An element can carry its own, while an
    // attribute needs it on the element that holds it. The node is already linked, so
    // NameSpaceExists is asked with the node in its final place. Other node types get no
    // declaration.
    if (node->fNameSpaceURIId >= 0) {
        const std::u16string uri = fOwnerDocument->GetString(node->fNameSpaceURIId);
        if (uri.empty()) return;
        TXMLNode* declaring =
            node->fNodeType == ntElement ? node : (node->fNodeType == ntAttribute ? this : nullptr);
        if (declaring == nullptr) return;
        const std::u16string prefix = node->NameSpacePrefix();
        if (!declaring->NameSpaceExists(uri, prefix))
            declaring->SetAttribute(JoinQualifiedName(u"xmlns", prefix), uri);
    }
}

void TXMLNodeWithChildren::DoInsertBefore(TXMLNode* node, TXMLNode* ref, TXMLChildType t) {
    if (ref == nullptr) {
        DoAppendChild(node, t);
        return;
    }
    // A matching parent does not prove membership in this chain. The flag tells attributes from
    // children, and a ref without a previous sibling must be the chain's head. The test precedes
    // every change, so a throw leaves the chain as it was.
    if (ref->fParentNode != this || ref->fInAttributeChain != (t == ctAttribute) ||
        (ref->fPreviousSibling == nullptr && fFirstCChild[t] != ref))
        throw EXMLDOMException("You can't insert node before a node that is not a child of current node.");
    ChainChanged(t, false);
    if (TXMLAttributeIndex* index = AttributeIndex(); index != nullptr && t == ctAttribute)
        index->ExtAttributeInserted();
    ++fCChildCount[t];
    node->fPreviousSibling = ref->fPreviousSibling;
    node->fNextSibling = ref;
    // The last pointer needs no update, because the new node has ref behind it.
    if (ref->fPreviousSibling != nullptr)
        ref->fPreviousSibling->fNextSibling = node;
    else
        fFirstCChild[t] = node;
    ref->fPreviousSibling = node;
    node->fParentNode = this;
    node->fInAttributeChain = t == ctAttribute;
}

// Only unlinks: the node is not freed, and it ends with no parent or siblings, ready for
// DoAppendChild or DoInsertBefore.
void TXMLNodeWithChildren::DoRemoveChild(TXMLNode* node, TXMLChildType t) {
    // The document's dummy node names the document node as parent but is in no chain.
    if (node == nullptr || node->fParentNode != this || node->fInAttributeChain != (t == ctAttribute) ||
        (node->fPreviousSibling == nullptr && fFirstCChild[t] != node))
        throw EXMLDOMException("You can't delete a node that is not a child of current node.");
    if (TXMLChildNodeList* list = ListView(t)) list->ExtNodeRemoved();
    if (t == ctChild) DropChildIndex();
    if (TXMLAttributeIndex* index = AttributeIndex(); index != nullptr && t == ctAttribute)
        index->ExtAttributeRemoved();
    --fCChildCount[t];
    // The ends move while the node's own links still name its neighbours. If it was the sole node,
    // both ends become null.
    if (fFirstCChild[t] == node) fFirstCChild[t] = node->fNextSibling;
    if (fLastCChild[t] == node) fLastCChild[t] = node->fPreviousSibling;
    if (node->fPreviousSibling != nullptr) node->fPreviousSibling->fNextSibling = node->fNextSibling;
    if (node->fNextSibling != nullptr) node->fNextSibling->fPreviousSibling = node->fPreviousSibling;
    node->fParentNode = nullptr;
    node->fNextSibling = nullptr;
    node->fPreviousSibling = nullptr;
    node->fInAttributeChain = false;
}

// Empties the chain and drops its views and index before the first node is freed, so nothing
// reachable from this node points to freed memory during the loop.
void TXMLNodeWithChildren::DoDeleteCChildren(TXMLChildType t) {
    TXMLNode* n = fFirstCChild[t];
    fFirstCChild[t] = nullptr;
    fLastCChild[t] = nullptr;
    fCChildCount[t] = 0;
    if (fExtras) {
        fExtras->Lists[t].reset();
        if (t == ctAttribute) fExtras->AttributeIndex.reset();
        if (t == ctChild) fExtras->ChildIndex.reset();
    }
    while (n != nullptr) {
        // The successor must be read before the link is cleared and the node freed.
        TXMLNode* next = n->fNextSibling;
        n->fParentNode = nullptr;
        n->fNextSibling = nullptr;
        n->fPreviousSibling = nullptr;
        fOwnerDocument->FreeSubtree(n);
        n = next;
    }
}

TXMLNode* TXMLNodeWithChildren::AddText(std::u16string_view text) {
    TXMLDocument& d = *fOwnerDocument;
    // Declared outside the switch because the view in use may refer to it until the node is made.
    std::u16string trimmed;
    std::u16string_view use = text;
    switch (d.WhiteSpaceHandling()) {
        case wsPreserveInTextOnly:
            // Text of white space alone is dropped in this mode. Other text keeps its outer white
            // space.
            if (IsWhiteSpaceText(text)) return nullptr;
            break;
        case wsPreserveAll: break;
        case wsTrim:
            trimmed = TrimText(text);
            use = trimmed;
            break;
        case wsAutoTag:
            // While loading, the setting in force decides whether text is trimmed. Afterwards it
            // is the other way round: the text decides whether this node must be marked as
            // preserving.
            if (d.Loading()) {
                if (!GetPreserveWhiteSpace()) {
                    trimmed = TrimText(text);
                    use = trimmed;
                }
            } else if (!text.empty() && !GetPreserveWhiteSpace()) {
                // White space at either end or two such characters in a row call for the mark. A
                // carriage return followed by a line feed counts as one break, so "a\r\nb" needs
                // no mark but "a  b" does.
                bool needs = IsXMLWhiteSpaceChar(text.front()) || IsXMLWhiteSpaceChar(text.back());
                for (std::size_t i = 1; i < text.size() && !needs; ++i)
                    needs = IsXMLWhiteSpaceChar(text[i]) && IsXMLWhiteSpaceChar(text[i - 1]) &&
                            !(text[i - 1] == u'\r' && text[i] == u'\n');
                if (needs) fPreserveWhiteSpace = pwPreserve;
            }
            break;
    }
    // Trimming can leave nothing, and then no node is created and the caller gets null.
    if (use.empty()) return nullptr;
    TXMLNode* node = d.NewInternedNode(ntText, {}, use);
    DoAppendChild(node, ctChild);
    return node;
}

TXMLNode* TXMLNodeWithChildren::DoAddAttribute(std::u16string_view name, std::u16string_view value) {
    TXMLDocument& d = *fOwnerDocument;
    // In this mode xml:space is not stored as an attribute but becomes the node's setting, so null
    // here is not a failure. WriteAttributesXML produces the attribute again.
    if (d.WhiteSpaceHandling() == wsAutoTag && TextToLower(name) == u"xml:space") {
        // Only the first letter counts. An empty value or another letter gives pwDefault.
        fPreserveWhiteSpace =
            (!value.empty() && (value[0] == u'p' || value[0] == u'P')) ? pwPreserve : pwDefault;
        return nullptr;
    }
    TXMLNode* attr = nullptr;
    if (FindAttribute(name, attr)) {
        // An existing attribute keeps its node and its position; only the value changes.
        attr->SetNodeValue(value);
        return attr;
    }
    attr = d.NewInternedNode(ntAttribute, name, value);
    try {
        DoAppendChild(attr, ctAttribute);
    } catch (...) {
        d.FreeSubtree(attr);
        throw;
    }
    return attr;
}

TXMLNode* TXMLNodeWithChildren::InsertAttribute(std::u16string_view name, std::u16string_view value,
                                                TXMLNode* before) {
    TXMLDocument& d = *fOwnerDocument;
    if (d.WhiteSpaceHandling() == wsAutoTag && TextToLower(name) == u"xml:space") {
        fPreserveWhiteSpace =
            (!value.empty() && (value[0] == u'p' || value[0] == u'P')) ? pwPreserve : pwDefault;
        return nullptr;
    }
    TXMLNode* existing = nullptr;
    if (FindAttribute(name, existing)) {
        // If the attribute to be replaced is also the insertion point, its successor takes over
        // that role before the deletion. With a, b, c, inserting b before b thus puts the new b
        // before c.
        if (existing == before) before = existing->fNextSibling;
        existing->DeleteSelf();
    }
    TXMLNode* attr = d.NewInternedNode(ntAttribute, name, value);
    // DoInsertBefore throws if before is not an attribute of this node. The new node is then in no
    // chain and would leak if it were not freed here.
    try {
        DoInsertBefore(attr, before, ctAttribute);
    } catch (...) {
        d.FreeSubtree(attr);
        throw;
    }
    return attr;
}

bool TXMLNodeWithChildren::FindAttributeById(int nameId, TXMLNode*& attr) const {
    attr = nullptr;
    // A negative id means the name is not in the string table, so no attribute can bear it.
    if (nameId < 0 || fFirstCChild[ctAttribute] == nullptr) return false;
    // Up to 256 attributes the chain is scanned; from 257 on an index is built or, if it has lost
    // its parent element, bound to this node again.
    if (fCChildCount[ctAttribute] > 256) {
        auto* self = const_cast<TXMLNodeWithChildren*>(this);
        auto& index = Extras().AttributeIndex;
        if (!index)
            index = std::make_unique<TXMLAttributeIndex>(self);
        else if (index->ParentElement() == nullptr)
            index->SetParentElement(self);
        return index->FindAttribute(nameId, attr);
    }
    return FindCChildById(nameId, ctAttribute, attr);
}

bool TXMLNodeWithChildren::FindChildByIdIndexed(int nameId, TXMLNode*& node) const {
    auto& index = Extras().ChildIndex;
    if (!index) {
        index = std::make_unique<std::unordered_map<int, TXMLNode*>>();
        index->reserve(static_cast<std::size_t>(fCChildCount[ctChild]));
        for (TXMLNode* c = fFirstCChild[ctChild]; c != nullptr; c = c->fNextSibling)
            index->emplace(c->NodeNameId(), c);
    }
    const auto it = index->find(nameId);
    node = it == index->end() ? nullptr : it->second;
    return node != nullptr;
}

void TXMLNodeWithChildren::AssignNodeProperties(const TXMLNode& source) {
    if (auto* w = const_cast<TXMLNode&>(source).AsNodeWithChildren())
        fPreserveWhiteSpace = w->fPreserveWhiteSpace;
}

void TXMLNodeWithChildren::WriteAttributesXML(TXMLWriter& writer, std::uint64_t& counter) {
    TXMLNode::WriteAttributesXML(writer, counter);
    if (fOwnerDocument->WhiteSpaceHandling() == wsAutoTag && fNodeType == ntElement &&
        fPreserveWhiteSpace != pwInherit) {
        // The attribute is written only where the setting differs from what the parent gives.
        // Preserve below a preserving parent writes nothing, but default there writes "default".
        const bool parentPreserves = fParentNode != nullptr && fParentNode->GetPreserveWhiteSpace();
        if ((fPreserveWhiteSpace == pwPreserve) != parentPreserves)
            writer.Attribute(u"xml:space", fPreserveWhiteSpace == pwPreserve ? u"preserve" : u"default");
    }
}

// Sorts an array of pointers and then relinks the chain, so the nodes themselves stay where they
// are in memory. Nodes that compare equal may change their order.
void TXMLNodeWithChildren::SortChain(TXMLChildType t, const TXMLNodeCompare& compare) {
    if (fFirstCChild[t] == nullptr) return;
    std::vector<TXMLNode*> list;
    list.reserve(static_cast<std::size_t>(fCChildCount[t]));
    for (TXMLNode* n = fFirstCChild[t]; n != nullptr; n = n->fNextSibling) list.push_back(n);
    // Quicksort of positions; ranges wait on a list instead of the call stack.
    std::vector<std::pair<int, int>> ranges{{0, static_cast<int>(list.size()) - 1}};
    while (!ranges.empty()) {
        auto [l, r] = ranges.back();
        ranges.pop_back();
        int i = l;
        do {
            i = l;
            int j = r, p = (l + r) / 2;
            do {
                while (compare(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(p)]) < 0) ++i;
                while (compare(list[static_cast<std::size_t>(j)], list[static_cast<std::size_t>(p)]) > 0) --j;
                if (i <= j) {
                    if (i != j) {
                        std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
                        // p is a position, so it must follow the pivot node when that node is
                        // swapped. With 3, 1, 2 the pivot 1 at position 1 changes places with 3,
                        // and p becomes 0.
                        if (p == i)
                            p = j;
                        else if (p == j)
                            p = i;
                    }
                    ++i;
                    --j;
                }
            } while (i <= j);
            // The left part waits on the list while the loop goes on with the right part. A part
            // of one node needs no sorting and is not queued.
            if (l < j) ranges.emplace_back(l, j);
            l = i;
        } while (i < r);
    }
    // The chain takes the sorted order.
    for (std::size_t k = 0; k < list.size(); ++k) {
        list[k]->fPreviousSibling = k == 0 ? nullptr : list[k - 1];
        list[k]->fNextSibling = k + 1 == list.size() ? nullptr : list[k + 1];
    }
    fFirstCChild[t] = list.front();
    fLastCChild[t] = list.back();
    if (TXMLChildNodeList* view = ListView(t)) view->ExtNodeInserted();
}

// Deep sorting orders children within their own parent; no node moves to another one.
void TXMLNodeWithChildren::SortChildNodes(const TXMLNodeCompare& compare, bool deep) {
    if (!deep) {
        SortChain(ctChild, compare);
        return;
    }
    for (TXMLNodeWithChildren* n : Containers(this)) n->SortChain(ctChild, compare);
}

void TXMLNodeWithChildren::SortAttributeNodes(const TXMLNodeCompare& compare) {
    if (fExtras) fExtras->AttributeIndex.reset();
    SortChain(ctAttribute, compare);
}

}  // namespace xml
