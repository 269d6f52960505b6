/*
 * Maps attribute name ids to the attribute nodes of one element, filled in a single pass over its
 * attribute chain and then extended one attribute at a time.
 */
#include "xml/dom.h"

#include "xml/dom_internal.h"

namespace xml {

using dom_internal::U8;

void TXMLAttributeIndex::Clear() {
    fIndex.clear();
    fParentElement = nullptr;
}

// Clears first, so passing null leaves the index empty and without an element. If two attributes
// had the same id, emplace would keep the first.
void TXMLAttributeIndex::SetParentElement(TXMLNodeWithChildren* element) {
    Clear();
    if (element == nullptr) return;
    fParentElement = element;
    for (TXMLNode* a = element->FirstAttribute(); a != nullptr; a = a->NextSibling())
        fIndex.emplace(a->NodeNameId(), a);
}

void TXMLAttributeIndex::ExtAttributeAdded(TXMLNode* attr) {
    if (fParentElement == nullptr) return;  // cleared: refilled before its next use
    if (!fIndex.emplace(attr->NodeNameId(), attr).second)
        throw rtl::EListError("Duplicate attribute \"" + U8(attr->NodeName()) + "\" in the attribute index");
}

bool TXMLAttributeIndex::FindAttribute(int nameId, TXMLNode*& attr) const {
    const auto it = fIndex.find(nameId);
    attr = it == fIndex.end() ? nullptr : it->second;
    return attr != nullptr;
}

}  // namespace xml
