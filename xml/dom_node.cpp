/*
 * Implements what a node of the tree can do: read and change its value, find attributes and
 * children, edit links, clone, load, save and run XPath queries. Names and values are ids in the
 * owner document's dictionary, so a lookup by name turns text into ids and then compares integers.
 * The public editing methods check their arguments and leave the change of links to DoAppendChild,
 * DoInsertBefore and DoRemoveChild, which throw on a plain node. Loading turns a reader's tokens
 * into Add calls, and saving walks the tree back into a writer, both without recursion.
 */
#include "xml/dom.h"

#include <algorithm>
#include <utility>

#include "xml/dictionary.h"
#include "xml/dom_internal.h"

namespace xml {

using dom_internal::Containers;
using dom_internal::ForEachDescendant;
using dom_internal::IsContainerType;
using dom_internal::kDifferentDocument;
using dom_internal::kIntoItself;
using dom_internal::kNotContainer;
using dom_internal::ListIndexError;

// The count raised here is lowered again in ReleaseNode, so each node made needs exactly one
// release. The -1 marks the namespace URI as not resolved yet; NameSpaceURI fills it in on demand.
void TXMLNode::InitNode(TXMLDocument* owner, TXMLNodeType type, int nameId, int valueId) {
    fOwnerDocument = owner;
    ++owner->fAbsoluteNodeCount;
    fNodeType = type;
    fNodeNameId = nameId;
    fNodeValueId = valueId;
    fNameSpaceURIId = -1;
}

const std::u16string& TXMLNode::NodeName() const {
    return fOwnerDocument->GetString(fNodeNameId);
}

// A declaration keeps its content as attributes, so it is rendered and then cut: 6 characters at
// the start and 2 at the end are dropped. A rendered declaration of 21 characters that only states
// version 1.0 gives substr(6, 13), which is just that attribute.
std::u16string TXMLNode::NodeValue() const {
    if (fNodeType == ntXMLDeclaration) {
        std::u16string xml = const_cast<TXMLNode*>(this)->XML();
        if (xml.size() < 8) return {};
        return xml.substr(6, xml.size() - 8);
    }
    return fOwnerDocument->GetString(fNodeValueId);
}

// Joins text, CDATA and the expansions of entity references at any depth, in document order;
// comments and processing instructions inside add nothing. Node types without a case give an empty
// string, where SetText would throw.
std::u16string TXMLNode::Text() const {
    switch (fNodeType) {
        case ntText:
        case ntEntityReference:
        case ntCData: return NodeValue();
        case ntDocument:
        case ntElement: {
            std::u16string text;
            ForEachDescendant(const_cast<TXMLNode*>(this), [&](TXMLNode* n) {
                const TXMLNodeType t = n->NodeType();
                if (t == ntText || t == ntEntityReference || t == ntCData)
                    text += fOwnerDocument->GetString(n->fNodeValueId);
            });
            return text;
        }
        default: return {};
    }
}

std::u16string TXMLNode::LocalName() const {
    std::u16string prefix, local;
    SplitQualifiedName(NodeName(), prefix, local);
    return local;
}

std::u16string TXMLNode::NameSpacePrefix() const {
    std::u16string prefix, local;
    SplitQualifiedName(NodeName(), prefix, local);
    return prefix;
}

// A URI that was found is cached by id, so later calls don't climb the tree again. A miss is not
// cached, so a declaration added later can still be found.
std::u16string TXMLNode::NameSpaceURI() {
    if (fNameSpaceURIId >= 0) return fOwnerDocument->GetString(fNameSpaceURIId);
    std::u16string uri;
    if (FindNameSpaceURIByPrefix(NameSpacePrefix(), uri)) {
        fNameSpaceURIId = fOwnerDocument->IndexOfString(uri);
        return uri;
    }
    return {};
}

int TXMLNode::NodeLevel() const {
    int level = 0;
    for (const TXMLNode* p = fParentNode; p != nullptr; p = p->fParentNode) ++level;
    return level;
}

// Climbs until it meets an empty name or the top, so a text node yields an empty path.
// AbsolutePath stops only at the document node, so text under root/item gets /root/item/ there,
// with an empty last step.
std::u16string TXMLNode::NodePath() const {
    std::vector<const TXMLNode*> chain;
    for (const TXMLNode* n = this; n != nullptr && !n->NodeName().empty(); n = n->fParentNode)
        chain.push_back(n);
    std::u16string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += u"/" + (*it)->NodeName();
    return path;
}

std::u16string TXMLNode::AbsolutePath() const {
    std::vector<const TXMLNode*> chain;
    for (const TXMLNode* n = this; n != nullptr && n != fOwnerDocument->Node(); n = n->fParentNode)
        chain.push_back(n);
    std::u16string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += u"/" + (*it)->NodeName();
    return path;
}

void TXMLNode::SetNodeName(std::u16string_view name) {
    SetNodeNameId(fOwnerDocument->AddString(name));
}

void TXMLNode::SetNodeNameId(int id) {
    if (fNodeType != ntElement && fNodeType != ntProcessingInstruction)
        throw EXMLDOMException("Changing node names is supported only for element and PI nodes.");
    fNodeNameId = id;
    // The parent's child index finds children by name id, so it has to be dropped when an id
    // changes, or it would go on finding this node under its old name.
    if (fParentNode != nullptr && !fInAttributeChain)
        if (auto* p = fParentNode->AsNodeWithChildren()) p->DropChildIndex();
}

void TXMLNode::SetNodeValue(std::u16string_view value) {
    // A declaration's value is a list of attributes, so it is parsed by wrapping it in a temporary
    // element x. The old attributes go first, so an empty or unparsable value leaves the
    // declaration with none. Attributes are carried over as strings, because ids of the temporary
    // document mean nothing in this one.
    if (fNodeType == ntXMLDeclaration) {
        DeleteAttributes();
        if (!value.empty()) {
            IXMLDocument temp = NewXMLDocument();
            if (temp->LoadFromXML(u"<x " + std::u16string(value) + u"/>")) {
                if (TXMLNode* x = temp->DocumentElement())
                    for (TXMLNode* a = x->FirstAttribute(); a != nullptr; a = a->NextSibling())
                        SetAttribute(a->NodeName(), a->NodeValue());
            }
        }
        return;
    }
    if (fNodeType == ntText && fOwnerDocument->WhiteSpaceHandling() == wsTrim)
        fNodeValueId = fOwnerDocument->AddString(TrimText(value));
    else
        fNodeValueId = fOwnerDocument->AddString(value);
}

// On a container the new text replaces all children, elements included, and pointers to them
// become invalid. Attributes stay.
void TXMLNode::SetText(std::u16string_view text) {
    switch (fNodeType) {
        case ntDocument:
        case ntElement:
            DeleteChildren();
            AddText(text);
            break;
        case ntText:
        case ntCData: SetNodeValue(text); break;
        default:
            throw EXMLDOMException("You can't set the text property of this node. Use NodeValue instead.");
    }
}

bool TXMLNode::GetPreserveWhiteSpace() const {
    return fParentNode != nullptr && fParentNode->GetPreserveWhiteSpace();
}

// One step of an iteration: start with node set to null and stop on false, when node is null
// again. A further call would start over from the first node.
bool TXMLNode::GetNextCChild(TXMLNode*& node, TXMLChildType type) const {
    node = node == nullptr ? GetFirstCChild(type) : node->fNextSibling;
    return node != nullptr;
}

bool TXMLNode::GetPreviousCChild(TXMLNode*& node, TXMLChildType type) const {
    node = node == nullptr ? GetLastCChild(type) : node->fPreviousSibling;
    return node != nullptr;
}

TXMLNode* TXMLNode::GetCChildFromBegin(int index, TXMLChildType type) const {
    if (index < 0) ListIndexError();
    TXMLNode* n = GetFirstCChild(type);
    for (int i = 0; i < index && n != nullptr; ++i) n = n->fNextSibling;
    if (n == nullptr) ListIndexError();
    return n;
}

TXMLNode* TXMLNode::GetCChildFromEnd(int index, TXMLChildType type) const {
    if (index < 0) ListIndexError();
    TXMLNode* n = GetLastCChild(type);
    for (int i = 0; i < index && n != nullptr; ++i) n = n->fPreviousSibling;
    if (n == nullptr) ListIndexError();
    return n;
}

// Attribute lookup --------------------------------------------------------------------------

bool TXMLNode::FindAttributeById(int, TXMLNode*& attr) const {
    // A plain node has no attributes, so the lookup answers no rather than throwing, which lets
    // FindAttribute run on any node type. A class that holds attributes has to override this.
    attr = nullptr;
    return false;
}

// The document's namespace mode decides how the name is read. In nsFast with prefix p, asking for
// id tries p:id first and then the bare id, but the latter only if this element itself has prefix
// p, since a bare attribute is then taken as part of its element's namespace. nsFull goes by URI
// and nsNo by the literal name.
bool TXMLNode::FindAttribute(std::u16string_view name, TXMLNode*& attr) const {
    attr = nullptr;
    const TXMLDocument& d = *fOwnerDocument;
    switch (d.NameSpaceHandling()) {
        case nsNo: return FindAttributeById(d.IndexOfString(name), attr);
        case nsFull: return const_cast<TXMLNode*>(this)->FindAttributeNS(d.ReadNameSpaceURI(), name, attr);
        case nsFast:
            if (FindAttributeById(d.IndexOfString(JoinQualifiedName(d.ReadNameSpacePrefix(), name)), attr))
                return true;
            if (NameSpacePrefix() == d.ReadNameSpacePrefix())
                return FindAttributeById(d.IndexOfString(name), attr);
            return false;
    }
    return false;
}

bool TXMLNode::FindAttribute(std::u16string_view name, std::u16string& value) const {
    TXMLNode* attr = nullptr;
    const bool found = FindAttribute(name, attr);
    value = found ? attr->NodeValue() : std::u16string();
    return found;
}

bool TXMLNode::FindAttributeNS(std::u16string_view uri, std::u16string_view localName, TXMLNode*& attr) {
    return FindCChildNS(uri, localName, attr, ctAttribute);
}

bool TXMLNode::FindAttributeNS(std::u16string_view uri, std::u16string_view localName,
                               std::u16string& value) {
    TXMLNode* attr = nullptr;
    const bool found = FindAttributeNS(uri, localName, attr);
    value = found ? attr->NodeValue() : std::u16string();
    return found;
}

bool TXMLNode::FindAttributeByValueId(int valueId, TXMLNode*& attr) const {
    attr = nullptr;
    if (valueId < 0) return false;
    for (TXMLNode* a = FirstAttribute(); a != nullptr; a = a->fNextSibling)
        if (a->fNodeValueId == valueId) {
            attr = a;
            return true;
        }
    return false;
}

bool TXMLNode::FindAttributeByValue(std::u16string_view value, TXMLNode*& attr) const {
    return FindAttributeByValueId(fOwnerDocument->IndexOfString(value), attr);
}

bool TXMLNode::FindAttributeByValue(std::u16string_view value, std::u16string& name) const {
    TXMLNode* attr = nullptr;
    const bool found = FindAttributeByValue(value, attr);
    name = found ? attr->NodeName() : std::u16string();
    return found;
}

std::u16string TXMLNode::GetAttribute(std::u16string_view name) const {
    TXMLNode* attr = nullptr;
    return FindAttribute(name, attr) ? attr->NodeValue() : std::u16string();
}

std::u16string TXMLNode::GetAttributeDef(std::u16string_view name, std::u16string_view def) const {
    TXMLNode* attr = nullptr;
    return FindAttribute(name, attr) ? attr->NodeValue() : std::u16string(def);
}

std::u16string TXMLNode::GetAttributeNS(std::u16string_view uri, std::u16string_view localName) {
    return GetAttributeNSDef(uri, localName, {});
}

std::u16string TXMLNode::GetAttributeNSDef(std::u16string_view uri, std::u16string_view localName,
                                           std::u16string_view def) {
    TXMLNode* attr = nullptr;
    return FindAttributeNS(uri, localName, attr) ? attr->NodeValue() : std::u16string(def);
}

TXMLNode* TXMLNode::GetAttributeNode(std::u16string_view name) const {
    TXMLNode* attr = nullptr;
    FindAttribute(name, attr);
    return attr;
}

bool TXMLNode::HasAttribute(std::u16string_view name) const {
    return GetAttributeNode(name) != nullptr;
}

bool TXMLNode::HasAttributeNS(std::u16string_view uri, std::u16string_view localName) {
    TXMLNode* attr = nullptr;
    return FindAttributeNS(uri, localName, attr);
}

// Child lookup -------------------------------------------------------------------------------

bool TXMLNode::FindCChildById(int nameId, TXMLChildType type, TXMLNode*& node) const {
    node = nullptr;
    // IndexOfString gives a negative id for text that is not in the dictionary, and no node can
    // carry such a name.
    if (nameId < 0) return false;
    for (TXMLNode* n = GetFirstCChild(type); n != nullptr; n = n->fNextSibling)
        if (n->fNodeNameId == nameId) {
            node = n;
            return true;
        }
    return false;
}

bool TXMLNode::FindChildById(int nameId, TXMLNode*& node) const {
    return FindChildByIdWithIndex(nameId, node);
}

// Up to 256 children are scanned in order; from 257 on the parent's index by name id is used, as a
// scan for each lookup would get slow. The cast relies on only TXMLNodeWithChildren reporting
// children.
bool TXMLNode::FindChildByIdWithIndex(int nameId, TXMLNode*& node) const {
    node = nullptr;
    if (nameId < 0 || !HasChildNodes()) return false;
    if (ChildCount() > 256)
        return static_cast<const TXMLNodeWithChildren*>(this)->FindChildByIdIndexed(nameId, node);
    return FindCChildById(nameId, ctChild, node);
}

bool TXMLNode::FindChildWithIndex(std::u16string_view name, TXMLNode*& node) const {
    return FindChildByIdWithIndex(fOwnerDocument->IndexOfString(name), node);
}

// Unlike FindAttribute, nsFast tries only the prefixed name here: with prefix p, asking for item
// looks for p:item and never for a bare item.
bool TXMLNode::FindChild(std::u16string_view name, TXMLNode*& node) const {
    node = nullptr;
    const TXMLDocument& d = *fOwnerDocument;
    switch (d.NameSpaceHandling()) {
        case nsNo: return FindChildById(d.IndexOfString(name), node);
        case nsFull:
            return const_cast<TXMLNode*>(this)->FindCChildNS(d.ReadNameSpaceURI(), name, node, ctChild);
        case nsFast:
            return FindChildById(d.IndexOfString(JoinQualifiedName(d.ReadNameSpacePrefix(), name)), node);
    }
    return false;
}

TXMLNode* TXMLNode::FindChild(std::u16string_view name) const {
    TXMLNode* node = nullptr;
    FindChild(name, node);
    return node;
}

// Namespaces ---------------------------------------------------------------------------------

namespace {
// Knows both forms of a declaration: xmlns binds the empty prefix and xmlns:p binds p. The size
// test rejects a name that ends right after the colon. On false, prefix keeps its former value.
bool IsDeclarationName(std::u16string_view name, std::u16string& prefix) {
    if (name == u"xmlns") {
        prefix.clear();
        return true;
    }
    if (name.size() > 6 && name.substr(0, 6) == u"xmlns:") {
        prefix = name.substr(6);
        return true;
    }
    return false;
}
}  // namespace

// Climbs from this node to the top, so the nearest binding wins. On each element a URI already
// recorded for the same prefix counts before the declarations, which also covers elements from
// CreateElementNS that have no xmlns attribute.
bool TXMLNode::FindNameSpaceURIByPrefix(std::u16string_view prefix, std::u16string& uri) const {
    const TXMLDocument& d = *fOwnerDocument;
    const int declId =
        d.IndexOfString(prefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + std::u16string(prefix));
    for (const TXMLNode* n = this; n != nullptr; n = n->fParentNode) {
        if (n->fNodeType != ntElement) continue;
        if (n->fNameSpaceURIId >= 0 && n->NameSpacePrefix() == prefix) {
            uri = d.GetString(n->fNameSpaceURIId);
            return true;
        }
        TXMLNode* attr = nullptr;
        if (declId >= 0 && n->FindAttributeById(declId, attr)) {
            uri = attr->NodeValue();
            return true;
        }
    }
    uri.clear();
    return false;
}

// Gathers the bindings of this element and those above it. A prefix declared on two levels comes
// out once, because sorting brings equal entries together for unique. A default declaration adds
// an empty prefix, which UpdateNameSpaceHandling tests for.
bool TXMLNode::FindNameSpacePrefixesByURI(std::u16string_view uri,
                                          std::vector<std::u16string>& prefixes) const {
    prefixes.clear();
    const int uriId = fOwnerDocument->IndexOfString(uri);
    if (uriId < 0) return false;
    std::u16string prefix;
    for (const TXMLNode* n = this; n != nullptr; n = n->fParentNode) {
        if (n->fNodeType != ntElement) continue;
        for (TXMLNode* a = n->FirstAttribute(); a != nullptr; a = a->fNextSibling)
            if (a->fNodeValueId == uriId && IsDeclarationName(a->NodeName(), prefix))
                prefixes.push_back(prefix);
    }
    std::sort(prefixes.begin(), prefixes.end());
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    return !prefixes.empty();
}

bool TXMLNode::HasNameSpaceDeclaration(int uriId, std::u16string_view prefix) const {
    std::u16string declared;
    for (const TXMLNode* n = this; n != nullptr; n = n->fParentNode) {
        if (n->fNodeType != ntElement) continue;
        for (TXMLNode* a = n->FirstAttribute(); a != nullptr; a = a->fNextSibling)
            if (a->fNodeValueId == uriId && IsDeclarationName(a->NodeName(), declared) && declared == prefix)
                return true;
    }
    return false;
}

// The prefixes xml and xmlns are bound by the XML namespace standard itself and need no
// declaration, so they pass with any URI.
bool TXMLNode::NameSpaceExists(std::u16string_view uri, std::u16string_view prefix) const {
    if (prefix == u"xmlns" || prefix == u"xml") return true;
    const int uriId = fOwnerDocument->IndexOfString(uri);
    if (uriId < 0) return false;
    return HasNameSpaceDeclaration(uriId, prefix);
}

// Turns a URI and a local name into the ids of the qualified names that can stand for them. With
// the URI bound to a and b, item gives the ids of a:item and b:item, as far as the dictionary has
// those strings. The set drops duplicates and keeps the ids ascending, which the binary search in
// CollectByIds relies on.
void TXMLNode::CollectQualifiedNameIds(int uriId, std::u16string_view localName,
                                       std::vector<int>& ids) const {
    TODictionary set(dupIgnore, soAscending, false);
    if (uriId >= 0) {
        std::u16string prefix;
        for (const TXMLNode* n = this; n != nullptr; n = n->fParentNode) {
            if (n->fNodeType != ntElement) continue;
            for (TXMLNode* a = n->FirstAttribute(); a != nullptr; a = a->fNextSibling) {
                if (a->fNodeValueId != uriId || !IsDeclarationName(a->NodeName(), prefix)) continue;
                const int id = fOwnerDocument->IndexOfString(JoinQualifiedName(prefix, localName));
                if (id >= 0) set.Add(id);
            }
        }
    }
    ids.clear();
    for (int i = 0; i < set.Count(); ++i) ids.push_back(static_cast<int>(set.GetKey(i)));
}

// Attributes get an extra test first: if the element itself is in the namespace, the bare local
// name is a match. After that each possible qualified name is tried, built from prefixes declared
// on this node or above it.
bool TXMLNode::FindCChildNS(std::u16string_view uri, std::u16string_view localName, TXMLNode*& node,
                            TXMLChildType type) {
    node = nullptr;
    const TXMLDocument& d = *fOwnerDocument;
    // NameSpaceURI may cache its result in the node, which is why this method isn't const and the
    // const lookups have to cast before calling it.
    if (type == ctAttribute && NameSpaceURI() == uri) {
        const int localId = d.IndexOfString(localName);
        if (localId >= 0 && FindAttributeById(localId, node)) return true;
    }
    std::vector<int> ids;
    CollectQualifiedNameIds(d.IndexOfString(uri), localName, ids);
    for (int id : ids) {
        if (type == ctAttribute ? FindAttributeById(id, node) : FindChildById(id, node)) return true;
    }
    node = nullptr;
    return false;
}

// Editing -----------------------------------------------------------------------------------

void TXMLNode::DoAppendChild(TXMLNode*, TXMLChildType) {
    throw EXMLDOMException(kNotContainer);
}
void TXMLNode::DoInsertBefore(TXMLNode*, TXMLNode*, TXMLChildType) {
    throw EXMLDOMException(kNotContainer);
}
void TXMLNode::DoRemoveChild(TXMLNode*, TXMLChildType) {
    throw EXMLDOMException(kNotContainer);
}
TXMLNode* TXMLNode::AddText(std::u16string_view) {
    throw EXMLDOMException(kNotContainer);
}
TXMLNode* TXMLNode::InsertAttribute(std::u16string_view, std::u16string_view, TXMLNode*) {
    throw EXMLDOMException(kNotContainer);
}
void TXMLNode::SortChildNodes(const TXMLNodeCompare&, bool) {}

namespace {
// A new node is freed again when attaching it fails.
TXMLNode* Attach(TXMLNode* parent, TXMLNode* node, TXMLNode* before) {
    try {
        if (before == nullptr)
            parent->DoAppendChild(node, ctChild);
        else
            parent->DoInsertBefore(node, before, ctChild);
    } catch (...) {
        node->DeleteSelf();
        throw;
    }
    return node;
}
}  // namespace

TXMLNode* TXMLNode::AddChild(std::u16string_view name) {
    // Tested before the node is made, so a refusal here leaves no stray node behind. An XML
    // declaration passes too, since it is built with room for attributes; if DoAppendChild then
    // refuses, Attach frees the new node.
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    return Attach(this, fOwnerDocument->NewInternedNode(ntElement, name, {}), nullptr);
}
// A null reference node makes Attach append, which is how this and the next Add methods share the
// code of their Insert counterparts.
TXMLNode* TXMLNode::AddXMLDeclaration() {
    return InsertXMLDeclaration(nullptr);
}
TXMLNode* TXMLNode::AddCDATASection(std::u16string_view text) {
    return InsertCDATASection(text, nullptr);
}
TXMLNode* TXMLNode::AddComment(std::u16string_view text) {
    return InsertComment(text, nullptr);
}
TXMLNode* TXMLNode::AddDocType(std::u16string_view rawText) {
    return InsertDocType(rawText, nullptr);
}
TXMLNode* TXMLNode::AddProcessingInstruction(std::u16string_view target, std::u16string_view content) {
    return InsertProcessingInstruction(target, content, nullptr);
}
TXMLNode* TXMLNode::AddEntityReference(std::u16string_view name) {
    return InsertEntityReference(name, nullptr);
}

TXMLNode* TXMLNode::InsertChild(std::u16string_view name, TXMLNode* before) {
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    return Attach(this, fOwnerDocument->NewInternedNode(ntElement, name, {}), before);
}
TXMLNode* TXMLNode::InsertXMLDeclaration(TXMLNode* before) {
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    return Attach(this, fOwnerDocument->NewInternedNode(ntXMLDeclaration, u"xml", {}), before);
}
TXMLNode* TXMLNode::InsertText(std::u16string_view text, TXMLNode* before) {
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    return Attach(this, fOwnerDocument->NewInternedNode(ntText, {}, text), before);
}
TXMLNode* TXMLNode::InsertCDATASection(std::u16string_view text, TXMLNode* before) {
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    return Attach(this, fOwnerDocument->NewInternedNode(ntCData, {}, text), before);
}
TXMLNode* TXMLNode::InsertComment(std::u16string_view text, TXMLNode* before) {
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    return Attach(this, fOwnerDocument->NewInternedNode(ntComment, {}, text), before);
}
TXMLNode* TXMLNode::InsertDocType(std::u16string_view rawText, TXMLNode* before) {
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    return Attach(this, fOwnerDocument->NewInternedNode(ntDocType, {}, rawText), before);
}
TXMLNode* TXMLNode::InsertProcessingInstruction(std::u16string_view target, std::u16string_view content,
                                                TXMLNode* before) {
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    return Attach(this, fOwnerDocument->NewInternedNode(ntProcessingInstruction, target, content), before);
}
TXMLNode* TXMLNode::InsertEntityReference(std::u16string_view name, TXMLNode* before) {
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    return Attach(this, fOwnerDocument->CreateEntityReference(name), before);
}

TXMLNode* TXMLNode::InsertAttribute(std::u16string_view name, std::u16string_view value,
                                    std::u16string_view beforeName) {
    TXMLNode* before = nullptr;
    if (FindAttribute(beforeName, before)) return InsertAttribute(name, value, before);
    return AddAttribute(name, value);
}

TXMLNode* TXMLNode::SetAttribute(std::u16string_view name, std::u16string_view value) {
    AddAttribute(name, value);
    return this;
}

// Adds a missing declaration after setting the attribute: for p:id with a URI not yet bound to p,
// xmlns:p is set on this same element. The name xmlns is itself a declaration and needs no other.
TXMLNode* TXMLNode::SetAttributeNS(std::u16string_view uri, std::u16string_view qualifiedName,
                                   std::u16string_view value) {
    SetAttribute(qualifiedName, value);
    if (qualifiedName != u"xmlns") {
        std::u16string prefix, local;
        SplitQualifiedName(qualifiedName, prefix, local);
        if (!NameSpaceExists(uri, prefix)) SetAttribute(JoinQualifiedName(u"xmlns", prefix), uri);
    }
    return this;
}

// Takes a detached attribute and returns the one it replaces, or null. The old attribute is
// detached but not freed, so the caller has to reuse it or call DeleteSelf. It is removed before
// the new one goes in, as the attribute index refuses a second entry with the same name id.
TXMLNode* TXMLNode::SetAttributeNode(TXMLNode* attr) {
    if (attr == nullptr || attr->fOwnerDocument != fOwnerDocument)
        throw EXMLDOMException("You can't append a node from a different XML document.");
    if (attr->fParentNode != nullptr) throw EXMLDOMException("Parent node must be nil.");
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    TXMLNode* old = nullptr;
    if (FindAttributeById(attr->fNodeNameId, old)) DoRemoveChild(old, ctAttribute);
    DoAppendChild(attr, ctAttribute);
    return old;
}

void TXMLNode::CheckSameDocument(TXMLNode* node, const char* message) const {
    if (node == nullptr || node->fOwnerDocument != fOwnerDocument) throw EXMLDOMException(message);
}

// Begins at this node, so a node can't be put into itself either. Without the check a cycle could
// form, and loops that climb fParentNode, such as the one in NodeLevel, would not end.
void TXMLNode::CheckNotAncestor(TXMLNode* node) const {
    for (const TXMLNode* p = this; p != nullptr; p = p->fParentNode)
        if (p == node) throw EXMLDOMException(kIntoItself);
}

// Also moves a node that already hangs elsewhere in this document. The checks come before
// RemoveSelfFromParent, so a node they refuse keeps its old place.
TXMLNode* TXMLNode::AppendChild(TXMLNode* newChild) {
    CheckSameDocument(newChild, kDifferentDocument);
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    CheckNotAncestor(newChild);
    newChild->RemoveSelfFromParent();
    DoAppendChild(newChild, ctChild);
    return newChild;
}

TXMLNode* TXMLNode::InsertBefore(TXMLNode* newChild, TXMLNode* refChild) {
    CheckSameDocument(newChild, kDifferentDocument);
    if (newChild == refChild) throw EXMLDOMException("Node to insert and reference node can't be equal.");
    if (!AsNodeWithChildren()) throw EXMLDOMException(kNotContainer);
    CheckNotAncestor(newChild);
    // Attributes share fParentNode with children, so the chain flag has to be tested as well to be
    // sure the reference is a child.
    if (refChild != nullptr && (refChild->fParentNode != this || refChild->fInAttributeChain))
        throw EXMLDOMException("You can't insert node before a node that is not a child of current node.");
    newChild->RemoveSelfFromParent();
    if (refChild == nullptr)
        DoAppendChild(newChild, ctChild);
    else
        DoInsertBefore(newChild, refChild, ctChild);
    return newChild;
}

// Works on the parent and chain that oldChild is in. The new node goes in before the old one is
// taken out, which keeps the position without having to remember a neighbour. oldChild comes back
// detached but still allocated, so the caller has to attach or delete it.
TXMLNode* TXMLNode::ReplaceChild(TXMLNode* newChild, TXMLNode* oldChild) {
    CheckSameDocument(newChild, kDifferentDocument);
    if (oldChild == nullptr || oldChild->fParentNode == nullptr)
        throw EXMLDOMException("You can't delete a node that is not a child of current node.");
    if (newChild == oldChild) throw EXMLDOMException("Node to insert and reference node can't be equal.");
    TXMLNode* parent = oldChild->fParentNode;
    parent->CheckNotAncestor(newChild);
    newChild->RemoveSelfFromParent();
    const TXMLChildType chain = oldChild->fInAttributeChain ? ctAttribute : ctChild;
    parent->DoInsertBefore(newChild, oldChild, chain);
    parent->DoRemoveChild(oldChild, chain);
    return oldChild;
}

TXMLNode* TXMLNode::RemoveChild(TXMLNode* oldChild) {
    DoRemoveChild(oldChild, ctChild);
    return oldChild;
}

TXMLNode* TXMLNode::RemoveAttribute(TXMLNode* oldAttribute) {
    DoRemoveChild(oldAttribute, ctAttribute);
    return oldAttribute;
}

// Does nothing for a node without a parent, so the move and delete methods can call it without a
// test.
void TXMLNode::RemoveSelfFromParent() {
    if (fParentNode != nullptr) fParentNode->DoRemoveChild(this, fInAttributeChain ? ctAttribute : ctChild);
}

// Swaps two nodes by moving each to the other's place. For A, x, B: r remembers x, A is put before
// B, giving x, A, B, and then B goes before r, giving B, x, A. If this node was the last in its
// chain, r is null and b is appended.
void TXMLNode::ExchangeWithNode(TXMLNode* b) {
    if (b == nullptr || b->fOwnerDocument != fOwnerDocument)
        throw EXMLDOMException("You can't exchange nodes from different XML documents.");
    if (b == this) return;
    if (b->fParentNode == nullptr || fParentNode == nullptr)
        throw EXMLDOMException("You can't delete a node that is not a child of current node.");
    // Swapping a node with one inside it would tie the tree into a loop. Siblings can't contain
    // one another, so they skip the climb.
    if (b->fParentNode != fParentNode) {
        b->fParentNode->CheckNotAncestor(this);
        fParentNode->CheckNotAncestor(b);
    }
    TXMLNode* r = fNextSibling;
    TXMLNode* p = fParentNode;
    const TXMLChildType myChain = fInAttributeChain ? ctAttribute : ctChild;
    const TXMLChildType bChain = b->fInAttributeChain ? ctAttribute : ctChild;
    // When b directly follows this node, the place to move b to is in front of this node itself,
    // so one move is enough.
    if (b == r) {
        r = this;
    } else {
        TXMLNode* bp = b->fParentNode;
        RemoveSelfFromParent();
        bp->DoInsertBefore(this, b, bChain);
    }
    if (b->fNextSibling != this) {
        b->RemoveSelfFromParent();
        if (r == nullptr)
            p->DoAppendChild(b, myChain);
        else
            p->DoInsertBefore(b, r, myChain);
    }
}

// Frees this node and all below it, so the pointer must not be used afterwards, and a loop that
// deletes has to read the next sibling beforehand, as Normalize does.
void TXMLNode::DeleteSelf() {
    RemoveSelfFromParent();
    fOwnerDocument->FreeSubtree(this);
}

void TXMLNode::DeleteAttribute(std::u16string_view name) {
    TXMLNode* attr = nullptr;
    if (FindAttribute(name, attr)) attr->DeleteSelf();
}

void TXMLNode::DeleteAttribute(TXMLNode* attr) {
    if (attr != nullptr && attr->fParentNode == this && attr->fInAttributeChain) attr->DeleteSelf();
}

void TXMLNode::DeleteAttributeNS(std::u16string_view uri, std::u16string_view localName) {
    TXMLNode* attr = nullptr;
    if (FindAttributeNS(uri, localName, attr)) attr->DeleteSelf();
}

namespace {
// Copies one node with its attributes but without children. Within one document the ids can be
// reused; another document has its own dictionary, so the strings are interned again there. The
// value is read by id, because NodeValue would render a declaration's attributes as text.
TXMLNode* CloneOne(TXMLNode* s, TXMLDocument* d) {
    TXMLNode* n = d == s->OwnerDocument()
                      ? d->NewNode(s->NodeType(), s->NodeNameId(), s->NodeValueId())
                      : d->NewInternedNode(s->NodeType(), s->NodeName(),
                                           s->OwnerDocument()->GetString(s->NodeValueId()));
    n->AssignNodeProperties(*s);
    for (TXMLNode* a = s->FirstAttribute(); a != nullptr; a = a->NextSibling()) {
        TXMLNode* ca = d == s->OwnerDocument()
                           ? d->NewNode(a->NodeType(), a->NodeNameId(), a->NodeValueId())
                           : d->NewInternedNode(a->NodeType(), a->NodeName(), a->NodeValue());
        n->DoAppendChild(ca, ctAttribute);
    }
    return n;
}
}  // namespace

TXMLNode* TXMLNode::CloneNode(bool deep, TXMLDocument* toDocument) {
    TXMLDocument* d = toDocument != nullptr ? toDocument : fOwnerDocument;
    TXMLNode* root = CloneOne(this, d);
    if (deep) {
        std::vector<std::pair<TXMLNode*, TXMLNode*>> pending{{this, root}};
        while (!pending.empty()) {
            auto [s, t] = pending.back();
            pending.pop_back();
            for (TXMLNode* c = s->FirstChild(); c != nullptr; c = c->fNextSibling) {
                TXMLNode* cc = CloneOne(c, d);
                t->DoAppendChild(cc, ctChild);
                if (c->HasChildNodes()) pending.emplace_back(c, cc);
            }
        }
    }
    return root;
}

TXMLNode* TXMLNode::CloneNode(bool deep) {
    return CloneNode(deep, fOwnerDocument);
}

TXMLNode* TXMLNode::CloneNode(bool deep, const IXMLDocument& toDocument) {
    return CloneNode(deep, toDocument ? toDocument.get() : fOwnerDocument);
}

// Trims text nodes, deletes those left empty and merges neighbours throughout the subtree. The
// trimmed parts are joined without a gap, so adjacent texts " a " and " b" become "ab". Only text
// nodes are deleted, so the pointers gathered by Containers stay valid during the loop.
void TXMLNode::Normalize() {
    for (TXMLNodeWithChildren* n : Containers(this)) {
        // The last node that stays. A blank text between two others doesn't reset it, so those two
        // still merge; an element or comment between them does.
        TXMLNode* kept = nullptr;
        TXMLNode* c = n->FirstChild();
        while (c != nullptr) {
            TXMLNode* next = c->fNextSibling;
            if (c->fNodeType == ntText) {
                const std::u16string t = TrimText(c->NodeValue());
                if (t.empty()) {
                    c->DeleteSelf();
                } else if (kept != nullptr && kept->fNodeType == ntText) {
                    kept->fNodeValueId = fOwnerDocument->AddString(kept->NodeValue() + t);
                    c->DeleteSelf();
                } else {
                    c->fNodeValueId = fOwnerDocument->AddString(t);
                    kept = c;
                }
            } else {
                kept = c;
            }
            c = next;
        }
    }
}

// Names compare by UTF-16 code unit, so case matters and Z counts as less than a. Nodes without a
// name, such as text, compare as less than named ones.
void TXMLNode::SortChildNodesByName(bool deep) {
    SortChildNodes([](TXMLNode* a, TXMLNode* b) { return a->NodeName().compare(b->NodeName()); }, deep);
}

void TXMLNode::SortAttributeNodesByName() {
    SortAttributeNodes([](TXMLNode* a, TXMLNode* b) { return a->NodeName().compare(b->NodeName()); });
}

// Loading -----------------------------------------------------------------------------------

bool TXMLNode::LoadFromReader(TXMLReader& reader, PXMLReaderToken& token, TXMLNode* breakNode) {
    TXMLDocument& d = *fOwnerDocument;
    d.fParseError.reset();
    if (!IsContainerType(fNodeType)) throw EXMLDOMException(kNotContainer);
    DeleteChildren();
    // Ends the loading state on each way out, exceptions included. The URL is cleared too, which
    // is why LoadFromStream hands it to the reader before this method runs.
    struct Guard {
        TXMLDocument& d;
        ~Guard() {
            d.SetLoading(false);
            d.SetURL(u"");
        }
    } guard{d};
    d.SetLoading(true);
    // Every node takes memory whatever the size of its markup, so their number is bounded: a file
    // of millions of empty elements is refused before it takes the process's memory.
    const std::int64_t maxNodes = reader.ReaderSettings().MaxNodeCount();
    // The node that receives the next token. An open token moves it down to the new node and a
    // close token back to the parent, so attributes and content land where they belong.
    TXMLNode* c = this;
    try {
        while (reader.ReadNextToken(token)) {
            switch (token->TokenType) {
                case rtDocumentStart:
                case rtFinishOpenElement: break;
                case rtOpenXMLDeclaration: c = c->AddXMLDeclaration(); break;
                case rtXMLDeclarationAttribute:
                case rtAttribute: c->DoAddAttribute(token->TokenName, token->TokenValue); break;
                case rtFinishXMLDeclarationClose:
                case rtFinishOpenElementClose:
                case rtCloseElement: c = c->fParentNode; break;
                case rtOpenElement: c = c->AddChild(token->TokenName); break;
                case rtText:
                    if (c->AddText(token->TokenValue) == nullptr) continue;
                    break;
                case rtEntityReference:
                    c->DoAppendChild(
                        d.NewInternedNode(ntEntityReference, token->TokenName, token->TokenValue), ctChild);
                    break;
                case rtCData: c->AddCDATASection(token->TokenValue); break;
                case rtComment: c->AddComment(token->TokenValue); break;
                case rtProcessingInstruction:
                    c->AddProcessingInstruction(token->TokenName, token->TokenValue);
                    break;
                case rtDocType: c->AddDocType(token->TokenValue); break;
            }
            // With breakNode set, loading stops once a token leaves c at breakNode or above the
            // loaded node. Tokens that open a node or add an attribute are exempt, as more of that
            // node is still to come. No further token is read, so the caller can go on with the
            // same reader.
            if (breakNode != nullptr && token->TokenType != rtOpenXMLDeclaration &&
                token->TokenType != rtXMLDeclarationAttribute && token->TokenType != rtOpenElement &&
                token->TokenType != rtAttribute && (c == nullptr || c == breakNode))
                break;
            // A close token above the loaded node means the reader was handed in mid-document.
            if (c == nullptr) break;
            // Counts the nodes of the whole document, not only those just loaded. A negative
            // maximum turns into a huge unsigned number and so sets no bound.
            if (d.AbsoluteNodeCount() > static_cast<std::uint64_t>(maxNodes)) {
                reader.RefuseAtBound(msg::TooManyNodes, maxNodes);
                break;
            }
            if (d.fOnProgress) d.fOnProgress(d, 0, reader.ApproxStreamPosition(), reader.StreamSize());
        }
    } catch (const EReadCancelled&) {
        // A cancelled load leaves nothing of the document behind, as a load that failed does.
        DeleteChildren();
        throw;
    }
    // A parse error is reported through the false result and the error stored in the document, not
    // by an exception, and the partly built children are removed.
    if (reader.ParseError()) {
        d.fParseError = reader.ParseError();
        DeleteChildren();
        return false;
    }
    return true;
}

bool TXMLNode::LoadFromStream(TStream& stream, const TEncoding* forceEncoding) {
    TXMLDocument& d = *fOwnerDocument;
    TXMLReader reader;
    d.ReaderSettings().AssignTo(reader.ReaderSettings());
    reader.InitStream(stream, forceEncoding);
    reader.SetURL(d.URL());
    PXMLReaderToken token = nullptr;
    const bool ok = LoadFromReader(reader, token);
    // Entities the reader has collected are kept in the document, so that CreateEntityReference
    // finds them later. A failed load leaves the document's list as it was.
    if (ok) reader.ReaderSettings().EntityList().AssignTo(d.ReaderSettings().EntityList());
    return ok;
}

bool TXMLNode::LoadFromFile(const std::string& fileName, const TEncoding* forceEncoding) {
    // LoadFromStream takes the URL from the document, so it has to be set first; the guard in
    // LoadFromReader clears it again.
    fOwnerDocument->SetURL(os::Utf8ToUtf16(fileName));
    TFileStream file(fileName, TFileStream::TMode::fmOpenRead);
    return LoadFromStream(file, forceEncoding);
}

bool TXMLNode::LoadFromXML(const std::u16string& xml) {
    TVirtualMemoryStream s;
    s.SetString(xml);
    // The text is UTF-16 in memory, so that encoding is passed as the forced one instead of
    // leaving the choice to the reader.
    return LoadFromStream(s, NativeTextEncoding());
}

bool TXMLNode::LoadFromXML_UTF8(const std::string& xml) {
    TVirtualMemoryStream s;
    s.SetString_UTF8(xml);
    return LoadFromStream(s, &TEncoding::UTF8());
}

bool TXMLNode::LoadFromBuffer(const std::vector<std::uint8_t>& bytes, const TEncoding* forceEncoding) {
    TVirtualMemoryStream s;
    s.SetBuffer(bytes);
    return LoadFromStream(s, forceEncoding);
}

bool TXMLNode::LoadFromBuffer(const void* bytes, std::size_t length, const TEncoding* forceEncoding) {
    TVirtualMemoryStream s;
    s.SetPointer(bytes, static_cast<std::int64_t>(length));
    return LoadFromStream(s, forceEncoding);
}

// Saving ------------------------------------------------------------------------------------

void TXMLNode::WriteAttributesXML(TXMLWriter& writer, std::uint64_t& counter) {
    TXMLDocument& d = *fOwnerDocument;
    for (TXMLNode* a = FirstAttribute(); a != nullptr; a = a->fNextSibling) {
        writer.Attribute(a->NodeName(), a->NodeValue());
        // Attributes count as nodes in AbsoluteNodeCount, so they have to move the counter as
        // well. It moves only while a handler is set.
        if (d.fOnProgress) {
            d.fOnProgress(d, 1, static_cast<std::int64_t>(counter),
                          static_cast<std::int64_t>(d.AbsoluteNodeCount()));
            ++counter;
        }
    }
}

// Walks the subtree with two lambdas instead of recursion: open writes a node and says whether to
// go down, close writes the end of an element once its children are done. For a holding b, which
// holds text, the order is open a, open b, the text, close b, close a.
void TXMLNode::SaveToWriter(TXMLWriter& writer, std::uint64_t& counter) {
    TXMLDocument& d = *fOwnerDocument;
    const bool indenting = writer.WriterSettings().IndentType != itNone;
    // Writes the start of a node; True when it opened children to visit.
    auto open = [&](TXMLNode* n) -> bool {
        if (d.fOnProgress) {
            d.fOnProgress(d, 1, static_cast<std::int64_t>(counter),
                          static_cast<std::int64_t>(d.AbsoluteNodeCount()));
            ++counter;
        }
        const bool hasSiblings = n->fNextSibling != nullptr || n->fPreviousSibling != nullptr;
        switch (n->fNodeType) {
            case ntDocument: return n->HasChildNodes();
            case ntDocType: writer.DocType(n->NodeValue()); return false;
            case ntXMLDeclaration:
                writer.OpenXMLDeclaration();
                n->WriteAttributesXML(writer, counter);
                writer.FinishOpenXMLDeclaration();
                return false;
            case ntElement:
                writer.OpenElement(n->NodeName(), stOpenOnly);
                n->WriteAttributesXML(writer, counter);
                if (n->HasChildNodes()) {
                    writer.FinishOpenElement();
                    return true;
                }
                writer.FinishOpenElementClose();
                return false;
            case ntAttribute: writer.Attribute(n->NodeName(), n->NodeValue()); return false;
            case ntText: writer.Text(n->NodeValue(), hasSiblings); return false;
            case ntEntityReference: writer.EntityReference(n->NodeName()); return false;
            case ntCData: writer.CData(n->NodeValue(), hasSiblings); return false;
            case ntComment: writer.Comment(n->NodeValue()); return false;
            case ntProcessingInstruction:
                writer.ProcessingInstruction(n->NodeName(), n->NodeValue());
                return false;
        }
        return false;
    };
    auto close = [&](TXMLNode* n) {
        if (n->fNodeType != ntElement) return;
        const TXMLNode* first = n->FirstChild();
        // An element with a single text or CDATA child gets no indent before its end tag, since
        // added white space would become part of its value. first is not null here, because close
        // runs only on nodes whose children were just visited.
        const bool indent =
            indenting && (n->ChildCount() > 1 || (first->fNodeType != ntText && first->fNodeType != ntCData));
        writer.CloseElement(n->NodeName(), indent);
    };
    TXMLNode* cur = this;
    for (;;) {
        if (open(cur)) {
            cur = cur->FirstChild();
            continue;
        }
        for (;;) {
            // Tested before the sibling step, so saving a node from the middle of a tree doesn't
            // run on into its siblings.
            if (cur == this) return;
            if (cur->fNextSibling != nullptr) {
                cur = cur->fNextSibling;
                break;
            }
            cur = cur->fParentNode;
            close(cur);
        }
    }
}

void TXMLNode::SaveToStream(TStream& stream) {
    TXMLDocument& d = *fOwnerDocument;
    TXMLWriter writer;
    d.WriterSettings().AssignTo(writer.WriterSettings());
    // Held in a local because the writer gets only the raw pointer, and the encoding has to live
    // until ReleaseDocument has run.
    TEncodingPtr encoding = CodePageToEncoding(d.GetCodePage());
    writer.SetEncoding(encoding.get());
    writer.InitStream(stream);
    std::uint64_t counter = 0;
    SaveToWriter(writer, counter);
    writer.ReleaseDocument();
}

void TXMLNode::SaveToFile(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::TMode::fmCreate);
    SaveToStream(file);
}

namespace {
// Renders for an in-memory string: no byte order mark and always CRLF line breaks, whatever the
// document's settings say. The changes are made on the writer's copy, so the document keeps its
// own.
void SaveToMemory(TXMLNode* node, const TEncoding* encoding, TMemoryStream& stream) {
    TXMLWriter writer;
    node->OwnerDocument()->WriterSettings().AssignTo(writer.WriterSettings());
    writer.SetEncoding(encoding);
    writer.SetWriteBOM(false);
    writer.WriterSettings().LineBreak = lbCRLF;
    writer.InitStream(stream);
    std::uint64_t counter = 0;
    node->SaveToWriter(writer, counter);
    writer.ReleaseDocument();
}

// Puts the indent type back when the scope ends, even by an exception, since the overloads that
// take an indent type change the document's own settings for the length of one save.
struct IndentRestore {
    TXMLDocumentWriterSettings& settings;
    TXMLIndentType saved;
    ~IndentRestore() { settings.IndentType = saved; }
};
}  // namespace

void TXMLNode::SaveToXML(std::u16string& xml) {
    TMemoryStream stream;
    SaveToMemory(this, NativeTextEncoding(), stream);
    const auto& bytes = stream.Bytes();
    // Two bytes make one unit, low byte first: the bytes 41 00 in hex become 0041, the letter A.
    xml.assign(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < xml.size(); ++i)
        xml[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

void TXMLNode::SaveToXML(std::u16string& xml, TXMLIndentType indentType) {
    auto& settings = fOwnerDocument->WriterSettings();
    IndentRestore restore{settings, settings.IndentType};
    settings.IndentType = indentType;
    SaveToXML(xml);
}

void TXMLNode::SaveToXML_UTF8(std::string& xml) {
    TMemoryStream stream;
    SaveToMemory(this, &TEncoding::UTF8(), stream);
    xml.assign(stream.Bytes().begin(), stream.Bytes().end());
}

void TXMLNode::SaveToXML_UTF8(std::string& xml, TXMLIndentType indentType) {
    auto& settings = fOwnerDocument->WriterSettings();
    IndentRestore restore{settings, settings.IndentType};
    settings.IndentType = indentType;
    SaveToXML_UTF8(xml);
}

// Unlike SaveToXML, this goes through SaveToStream, so it uses the encoding named in the
// declaration and the document's own line breaks, as SaveToFile does.
void TXMLNode::SaveToBuffer(std::vector<std::uint8_t>& bytes) {
    TMemoryStream stream;
    SaveToStream(stream);
    bytes = stream.Bytes();
}

void TXMLNode::SaveToBuffer(std::string& bytes) {
    TMemoryStream stream;
    SaveToStream(stream);
    bytes.assign(stream.Bytes().begin(), stream.Bytes().end());
}

std::u16string TXMLNode::XML() {
    std::u16string s;
    SaveToXML(s);
    return s;
}
std::u16string TXMLNode::XML(TXMLIndentType t) {
    std::u16string s;
    SaveToXML(s, t);
    return s;
}
std::string TXMLNode::XML_UTF8() {
    std::string s;
    SaveToXML_UTF8(s);
    return s;
}
std::string TXMLNode::XML_UTF8(TXMLIndentType t) {
    std::string s;
    SaveToXML_UTF8(s, t);
    return s;
}

// Selection ---------------------------------------------------------------------------------

bool TXMLNode::SelectNode(std::u16string_view xpath, TXMLNode*& node) {
    node = nullptr;
    if (xpath.empty()) throw EXMLDOMException("XPath cannot be empty.");
    std::u16string name;
    bool isAttribute = false;
    // A plain child or attribute name needs no XPath machinery and goes straight to the id
    // lookups. Other paths run the XPath code with a limit of one node.
    if (IsSimpleXPathName(xpath, name, isAttribute))
        return isAttribute ? FindAttribute(name, node) : FindChild(name, node);
    IXMLNodeList list;
    if (SelectNodes(xpath, list, 1) && list->Count() > 0) node = list->Get(0);
    return node != nullptr;
}

TXMLNode* TXMLNode::SelectNode(std::u16string_view xpath) {
    TXMLNode* node = nullptr;
    SelectNode(xpath, node);
    return node;
}

// Returns the shared dummy element on a miss, so calls can be chained without a null test. Compare
// the result with GetDummyNode to notice the miss.
TXMLNode* TXMLNode::SelectNodeDummy(std::u16string_view xpath) {
    TXMLNode* node = nullptr;
    return SelectNode(xpath, node) ? node : fOwnerDocument->GetDummyNode();
}

bool TXMLNode::DoSelectNodes(const std::u16string& uri, const std::u16string& prefix, int maxNodeCount,
                             IXMLNodeList& list, std::u16string_view xpath) {
    // The list takes over the adapter, but the object itself stays where it is, so the reference
    // can still be used to fetch the results while xpathList lives.
    auto adapter = std::make_unique<TXMLXPathDOMAdapter>(fOwnerDocument);
    TXMLXPathDOMAdapter& a = *adapter;
    TXMLXPathList xpathList(std::move(adapter));
    xpathList.LoadFromString(xpath, uri, prefix);
    const bool found = xpathList.SelectNodes(this, maxNodeCount);
    // On a miss the caller gets the document's shared empty list, whose content is reset by the
    // next miss.
    list = found ? a.ResNodeList() : fOwnerDocument->GetDummyResNodeList();
    return found;
}

bool TXMLNode::SelectNodes(std::u16string_view xpath, IXMLNodeList& list, int maxNodeCount) {
    const TXMLDocument& d = *fOwnerDocument;
    switch (d.NameSpaceHandling()) {
        case nsFull: return DoSelectNodes(d.ReadNameSpaceURI(), {}, maxNodeCount, list, xpath);
        case nsFast: return DoSelectNodes({}, d.ReadNameSpacePrefix(), maxNodeCount, list, xpath);
        case nsNo: break;
    }
    return DoSelectNodes({}, {}, maxNodeCount, list, xpath);
}

IXMLNodeList TXMLNode::SelectNodes(std::u16string_view xpath, int maxNodeCount) {
    IXMLNodeList list;
    SelectNodes(xpath, list, maxNodeCount);
    return list;
}

bool TXMLNode::SelectNodesNS(std::u16string_view uri, std::u16string_view xpath, IXMLNodeList& list,
                             int maxNodeCount) {
    return DoSelectNodes(std::u16string(uri), {}, maxNodeCount, list, xpath);
}

IXMLNodeList TXMLNode::SelectNodesNS(std::u16string_view uri, std::u16string_view xpath, int maxNodeCount) {
    IXMLNodeList list;
    SelectNodesNS(uri, xpath, list, maxNodeCount);
    return list;
}

// Follows a path step by step and creates what is missing: on an empty root, a/b/@id makes a, then
// b inside it, then the attribute id with an empty value. An attribute can only be the last step
// when more would have to be created, since it can't hold children. Nodes made before a step that
// throws stay in the tree.
TXMLNode* TXMLNode::SelectNodeCreate(std::u16string_view nodePath) {
    std::vector<std::u16string> parts;
    SplitText(nodePath, u'/', parts, false);
    if (parts.empty()) throw EXMLDOMException("Path cannot be empty.");
    TXMLNode* cur = this;
    for (const auto& part : parts) {
        if (part.empty()) throw EXMLDOMException("Node name cannot be empty.");
        TXMLNode* found = nullptr;
        if (!cur->SelectNode(part, found)) {
            if (part[0] == u'@') {
                found = cur->AddAttribute(std::u16string_view(part).substr(1), {});
                if (found == nullptr) throw EXMLDOMException(kNotContainer);
            } else {
                found = cur->AddChild(part);
            }
        }
        cur = found;
    }
    return cur;
}

namespace {
// The ids must be ascending for the binary search: callers pass either one id or the sorted result
// of CollectQualifiedNameIds. A result list is created on the first hit only, and a miss gives the
// shared empty list. The root itself is not tested.
bool CollectByIds(TXMLNode* root, const std::vector<int>& ids, bool recursive, IXMLNodeList& list) {
    IXMLNodeList result;
    auto test = [&](TXMLNode* n) {
        if (std::binary_search(ids.begin(), ids.end(), n->NodeNameId())) {
            if (!result) result = std::make_shared<TXMLResNodeList>();
            result->Add(n);
        }
    };
    if (recursive) {
        ForEachDescendant(root, test);
    } else {
        for (TXMLNode* c = root->FirstChild(); c != nullptr; c = c->NextSibling()) test(c);
    }
    list = result ? result : root->OwnerDocument()->GetDummyResNodeList();
    return result != nullptr;
}
}  // namespace

bool TXMLNode::GetElementsByTagName(std::u16string_view name, IXMLNodeList& list, bool recursive) {
    const int id = fOwnerDocument->IndexOfString(name);
    if (id < 0) {
        list = fOwnerDocument->GetDummyResNodeList();
        return false;
    }
    return CollectByIds(this, {id}, recursive, list);
}

bool TXMLNode::GetElementsByTagNameNS(std::u16string_view uri, std::u16string_view localName,
                                      IXMLNodeList& list, bool recursive) {
    std::vector<int> ids;
    CollectQualifiedNameIds(fOwnerDocument->IndexOfString(uri), localName, ids);
    if (ids.empty()) {
        list = fOwnerDocument->GetDummyResNodeList();
        return false;
    }
    return CollectByIds(this, ids, recursive, list);
}

}  // namespace xml
