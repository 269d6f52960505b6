/*
 * Gives XPath evaluation access to the DOM through untyped pointers, each of which stands for a
 * TXMLNode. Most calls convert the pointer and forward to the node, while names and strings are
 * looked up in the owner document's table. Results are gathered in a shared list that
 * CreateResNodeList must have made before AddNodeToResList is called. BuildIdTree numbers nodes in
 * document order, so that their positions can be compared.
 */
#include "xml/dom.h"

#include <algorithm>
#include <utility>

namespace xml {

namespace {
// The cast checks nothing: the pointer must have been made from a TXMLNode pointer, not directly
// from one to another type.
TXMLNode* N(void* p) {
    return static_cast<TXMLNode*>(p);
}
}  // namespace

// Uses its own stack instead of recursion, so deep trees do not use up the call stack. A negative
// levelsDeep means no limit.
void TXMLXPathDOMAdapter::BuildIdTree(void* start, int levelsDeep, bool attributes, TXMLXPathIdTree& idTree) {
    idTree.clear();
    std::size_t next = 0;
    std::vector<std::pair<TXMLNode*, int>> pending{{N(start), levelsDeep}};
    while (!pending.empty()) {
        auto [n, depth] = pending.back();
        pending.pop_back();
        idTree[n] = next++;
        // A node gets its number before its depth is tested. With levelsDeep 0 the start node and
        // its children are numbered, but the children's attributes and their own children are not.
        if (levelsDeep >= 0 && depth < 0) continue;
        // Attributes follow their element directly and come before its children in the numbering.
        if (attributes)
            for (TXMLNode* a = n->FirstAttribute(); a != nullptr; a = a->NextSibling()) idTree[a] = next++;
        const std::size_t mark = pending.size();
        for (TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling()) {
            const TXMLNodeType t = c->NodeType();
            if (t == ntElement || t == ntText || t == ntCData) pending.emplace_back(c, depth - 1);
        }
        // The stack gives back the last entry first, so the children just added are reversed to
        // come off in document order. Entries below mark belong to earlier nodes and must keep
        // their places.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
    }
}

void TXMLXPathDOMAdapter::CreateResNodeList() {
    // An existing list is kept, together with the results in it.
    if (!fResNodeList) fResNodeList = std::make_shared<TXMLResNodeList>();
}
void TXMLXPathDOMAdapter::AddNodeToResList(void* node) {
    fResNodeList->Add(N(node));
}
int TXMLXPathDOMAdapter::GetNodeNameId(void* node) {
    return N(node)->NodeNameId();
}
int TXMLXPathDOMAdapter::GetNodeValueId(void* node) {
    return N(node)->NodeValueId();
}
int TXMLXPathDOMAdapter::GetStringId(std::u16string_view text) {
    // Only looks the text up; a negative id means that no such string is in the table.
    return fOwnerDocument->IndexOfString(text);
}
TXMLNodeType TXMLXPathDOMAdapter::GetNodeType(void* node) {
    return N(node)->NodeType();
}
void TXMLXPathDOMAdapter::GetNodeInfo(void* node, TXMLXPathNodeInfo& info) {
    info.NodeNameId = N(node)->NodeNameId();
    info.NodeValueId = N(node)->NodeValueId();
    info.NodeType = N(node)->NodeType();
}
bool TXMLXPathDOMAdapter::NodeHasAttributes(void* node) {
    return N(node)->HasAttributes();
}

void* TXMLXPathDOMAdapter::NodeFindAttribute(void* node, const std::u16string& uri,
                                             const std::u16string& prefix, const std::u16string& attrName,
                                             int attrNameId, int attrNameNSId,
                                             TXMLNameSpaceHandling handling) {
    // Stays null if no lookup succeeds, which is how the caller learns that there is no such
    // attribute.
    TXMLNode* attr = nullptr;
    switch (handling) {
        case nsFull: N(node)->FindAttributeNS(uri, attrName, attr); break;
        case nsFast:
            // Tries the id of the qualified name first. The plain name id is accepted only when
            // the element's own prefix equals the requested one.
            if (!N(node)->FindAttributeById(attrNameNSId, attr) && N(node)->NameSpacePrefix() == prefix)
                N(node)->FindAttributeById(attrNameId, attr);
            break;
        case nsNo: N(node)->FindAttributeById(attrNameId, attr); break;
    }
    return attr;
}

void TXMLXPathDOMAdapter::GetNodeAttributes(void* parent, TXMLXPathNodeList& list) {
    list.clear();
    for (TXMLNode* a = N(parent)->FirstAttribute(); a != nullptr; a = a->NextSibling()) list.push_back(a);
}
void* TXMLXPathDOMAdapter::GetNodeParent(void* node) {
    return N(node)->ParentNode();
}
std::u16string TXMLXPathDOMAdapter::GetNodeNamespacePrefix(void* node) {
    return N(node)->NameSpacePrefix();
}
std::u16string TXMLXPathDOMAdapter::GetNodeNamespaceURI(void* node) {
    return N(node)->NameSpaceURI();
}
void* TXMLXPathDOMAdapter::GetNodeDOMDocument(void* node) {
    // Returns the document's node, not the TXMLDocument object, so the result can be passed back
    // to the other methods.
    return N(node)->OwnerDocument()->Node();
}
bool TXMLXPathDOMAdapter::NodeHasChildNodes(void* node) {
    return N(node)->HasChildNodes();
}
void TXMLXPathDOMAdapter::GetNodeChildren(void* parent, TXMLXPathNodeList& list) {
    list.clear();
    // Takes children of every type, while BuildIdTree numbers only elements, text and CDATA below
    // the start node.
    for (TXMLNode* c = N(parent)->FirstChild(); c != nullptr; c = c->NextSibling()) list.push_back(c);
}
void TXMLXPathDOMAdapter::NodeFindQualifiedNames(void* node, const std::u16string& uri,
                                                 const std::u16string& localName, std::vector<int>& ids) {
    N(node)->CollectQualifiedNameIds(fOwnerDocument->IndexOfString(uri), localName, ids);
}

}  // namespace xml
