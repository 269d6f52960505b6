/*
 * Gives indexed and named access to one chain of a parent node, either its children or its
 * attributes, as fChildType selects. The list holds no nodes of its own: reads walk the sibling
 * links, and edits go to the parent's chain methods or to the node itself. Get remembers the last
 * node it returned, which keeps a loop over rising or falling indexes from walking the chain anew
 * each time.
 */
#include "xml/dom.h"

#include "xml/dom_internal.h"

namespace xml {

using dom_internal::kIntoItself;
using dom_internal::ListIndexError;

// Starts from the remembered node, the front or the back, whichever looks nearest. With 10 nodes
// and node 5 remembered, Get(6) takes one step from there. With node 2 remembered, Get(8) has
// distance 6 against 10 - 8 = 2, so it takes one step back from the last node.
TXMLNode* TXMLChildNodeList::Get(int index) {
    const int n = Count();
    if (index < 0 || index >= n) ListIndexError();
    TXMLNode* node = nullptr;
    int at = 0;
    const int distance = fLastGetNodeIndex >= 0 ? std::abs(index - fLastGetNodeIndex) : 0;
    if (fLastGetNodeIndex >= 0 && fLastGetNode != nullptr && distance <= index && distance <= n - index) {
        node = fLastGetNode;
        at = fLastGetNodeIndex;
        while (node != nullptr && at < index) {
            node = node->NextSibling();
            ++at;
        }
        while (node != nullptr && at > index) {
            node = node->PreviousSibling();
            --at;
        }
    } else if (index < n / 2) {
        node = GetFirst();
        for (at = 0; node != nullptr && at < index; ++at) node = node->NextSibling();
    } else {
        node = GetLast();
        for (at = n - 1; node != nullptr && at > index; --at) node = node->PreviousSibling();
    }
    if (node == nullptr) ListIndexError();
    fLastGetNode = node;
    fLastGetNodeIndex = index;
    return node;
}

bool TXMLChildNodeList::FindNode(std::u16string_view name, TXMLNode*& node) const {
    return fChildType == ctChild ? fParent->FindChild(name, node) : fParent->FindAttribute(name, node);
}

TXMLNode* TXMLChildNodeList::FindNode(std::u16string_view name) const {
    TXMLNode* node = nullptr;
    FindNode(name, node);
    return node;
}

int TXMLChildNodeList::IndexOf(const TXMLNode* node) const {
    int i = 0;
    for (TXMLNode* n = GetFirst(); n != nullptr; n = n->NextSibling(), ++i)
        if (n == node) return i;
    return -1;
}

namespace {
// Refuses nodes that still hang in a tree, so a caller must detach a node before adding it. The
// document node has no parent either, which is why it needs a test of its own.
void CheckDetached(TXMLNode* node, TXMLNode* parent) {
    if (node == nullptr || node->OwnerDocument() != parent->OwnerDocument())
        throw EXMLDOMException("You can't append a node from a different XML document.");
    if (node->ParentNode() != nullptr) throw EXMLDOMException("Parent node must be nil.");
    if (node == parent->OwnerDocument()->Node()) throw EXMLDOMException(kIntoItself);
}
}  // namespace

int TXMLChildNodeList::Add(TXMLNode* node) {
    AddNode(node);
    return Count() - 1;
}

TXMLNode* TXMLChildNodeList::AddNode(TXMLNode* node) {
    CheckDetached(node, fParent);
    fParent->CheckNotAncestor(node);
    fParent->DoAppendChild(node, fChildType);
    return node;
}

// The index must name an existing node, so Insert can't append: Get throws for an index equal to
// Count().
void TXMLChildNodeList::Insert(int index, TXMLNode* node) {
    TXMLNode* ref = Get(index);
    CheckDetached(node, fParent);
    fParent->CheckNotAncestor(node);
    fParent->DoInsertBefore(node, ref, fChildType);
}

void TXMLChildNodeList::Clear() {
    if (fChildType == ctChild)
        fParent->DeleteChildren();
    else
        fParent->DeleteAttributes();
}

void TXMLChildNodeList::Delete(int index) {
    Get(index)->DeleteSelf();
}

void TXMLChildNodeList::Delete(std::u16string_view name) {
    if (TXMLNode* n = FindNode(name)) n->DeleteSelf();
}

void TXMLChildNodeList::Delete(TXMLNode* node) {
    if (node != nullptr) node->DeleteSelf();
}

// Frees the node as well as removing it, so the pointer is dead on return unless the result is -1.
int TXMLChildNodeList::Remove(TXMLNode* node) {
    const int i = IndexOf(node);
    if (i >= 0) node->DeleteSelf();
    return i;
}

// Unlike the overload above, this only detaches the node: the caller gets it alive and must attach
// or delete it.
bool TXMLChildNodeList::Remove(std::u16string_view name, TXMLNode*& node) {
    node = FindNode(name);
    if (node == nullptr) return false;
    node->RemoveSelfFromParent();
    return true;
}

void TXMLChildNodeList::ExchangeNodes(int index1, int index2) {
    const int n = Count();
    // Indexes out of range are ignored here, where Get would throw.
    if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n || index1 == index2) return;
    TXMLNode* a = Get(index1);
    TXMLNode* b = Get(index2);
    a->ExchangeWithNode(b);
}

void TXMLChildNodeList::ExchangeNodes(TXMLNode* node1, TXMLNode* node2) {
    if (node1 != nullptr) node1->ExchangeWithNode(node2);
}

bool TXMLChildNodeList::GetNext(TXMLNode*& node) const {
    node = node == nullptr ? GetFirst() : node->NextSibling();
    return node != nullptr;
}

bool TXMLChildNodeList::GetPrevious(TXMLNode*& node) const {
    node = node == nullptr ? GetLast() : node->PreviousSibling();
    return node != nullptr;
}

}  // namespace xml
