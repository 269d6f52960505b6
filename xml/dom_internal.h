#pragma once
// What the sources of the document model share; not part of the library's interface.
#include <string>
#include <string_view>
#include <vector>

#include "xml/dom.h"

namespace xml::dom_internal {

inline constexpr const char* kNotContainer = "Node must be a DOMDocument or an element.";
inline constexpr const char* kDifferentDocument = "You can't insert a node from a different XML document.";
inline constexpr const char* kIntoItself = "You can't move a node into itself or one of its descendants.";

inline bool IsContainerType(TXMLNodeType t) {
    return t == ntDocument || t == ntElement;
}

inline std::string U8(std::u16string_view s) {
    return os::Utf16ToUtf8(s);
}

[[noreturn]] inline void ListIndexError() {
    throw rtl::EListError("List index out of range.");
}

// Visits the subtree below root (root itself excluded) in document order, children only.
template <class F>
void ForEachDescendant(TXMLNode* root, F&& f) {
    TXMLNode* n = root->FirstChild();
    while (n != nullptr) {
        f(n);
        if (TXMLNode* c = n->FirstChild()) {
            n = c;
            continue;
        }
        while (n != root && n->NextSibling() == nullptr) n = n->ParentNode();
        if (n == root) break;
        n = n->NextSibling();
    }
}

// Every node with children in the subtree, the root included.
inline std::vector<TXMLNodeWithChildren*> Containers(TXMLNode* root) {
    std::vector<TXMLNodeWithChildren*> list;
    if (auto* w = root->AsNodeWithChildren()) list.push_back(w);
    ForEachDescendant(root, [&](TXMLNode* n) {
        if (auto* w = n->AsNodeWithChildren(); w != nullptr && w->HasChildNodes()) list.push_back(w);
    });
    return list;
}

}  // namespace xml::dom_internal
