/*
 * Owns what a document consists of: the node memory, the dictionary that turns names and values
 * into ids, and the document node from which the tree hangs. New nodes come from two pools, one
 * for nodes that can hold children or attributes and one for the rest, and go back there through
 * FreeSubtree. The Create methods give detached nodes, which the caller then attaches. Loading
 * empties the tree and hands the work to the document node, while the namespace settings are
 * boiled down to one mode.
 */
#include "xml/dom.h"

#include <algorithm>
#include <new>

#include "xml/dictionary.h"
#include "xml/dom_internal.h"

namespace xml {

using dom_internal::kDifferentDocument;
using dom_internal::kIntoItself;
using dom_internal::U8;

IXMLDocument NewXMLDocument() {
    return std::make_shared<TXMLDocument>();
}

// Hands out raw slots, reusing released ones first. A free slot holds the pointer to the next free
// one in its own first bytes, so the free list needs no extra memory, but a slot must be at least
// one pointer wide.
void* TXMLDocument::TNodePool::Allocate() {
    if (fFree != nullptr) {
        void* p = fFree;
        fFree = *static_cast<void**>(p);
        return p;
    }
    // The first chunk has 16 slots and later ones double up to a limit: with 128-byte slots the
    // limit is 65536 / 128 = 512, giving 16, 32, 64, 128, 256, 512 and then 512 again.
    if (fChunks.empty() || fUsedInChunk == fChunkSlots) {
        // Chunks grow with the document up to 64 KB: small enough for the heap to hand the memory
        // of one document to the next instead of mapping fresh pages each time.
        fChunkSlots = fChunks.empty() ? 16
                                      : std::min<std::size_t>(fChunkSlots * 2,
                                                              std::max<std::size_t>(65536 / fSlotSize, 16));
        fChunks.push_back(std::make_unique_for_overwrite<std::byte[]>(fChunkSlots * fSlotSize));
        fUsedInChunk = 0;
    }
    return fChunks.back().get() + fSlotSize * fUsedInChunk++;
}

namespace {
// Rounds up to a multiple of the alignment, so that neighbouring slots in a chunk stay aligned:
// with alignment 8, size 41 gives (41 + 7) / 8 * 8 = 48.
constexpr std::size_t SlotSize(std::size_t size) {
    const std::size_t a = alignof(TXMLNodeWithChildren);
    return (size + a - 1) / a * a;
}
}  // namespace

TXMLDocument::TXMLDocument()
    : fLeafPool(SlotSize(sizeof(TXMLNode))), fParentPool(SlotSize(sizeof(TXMLNodeWithChildren))) {
    InitDefaults();
}

TXMLDocument::TXMLDocument(std::u16string_view rootNodeName, bool addXMLDeclaration) : TXMLDocument() {
    if (addXMLDeclaration) {
        TXMLNode* decl = fBlankDocumentNode->AddXMLDeclaration();
        decl->SetAttribute(u"version", u"1.0");
        decl->SetAttribute(u"encoding", u"utf-8");
        decl->SetAttribute(u"standalone", u"yes");
    }
    if (!rootNodeName.empty()) fBlankDocumentNode->AddChild(rootNodeName);
}

// The order matters: id 0 has to exist before the document node is made with it as name and value,
// and that node has to exist before Clear, which empties it.
void TXMLDocument::InitDefaults() {
    fWhiteSpaceHandling = wsPreserveInTextOnly;
    fFastNameSpaces = true;
    fUseReadNameSpaceURI = nsNo;
    fDictionary.Add(u"");
    fBlankDocumentNode = NewNode(ntDocument, 0, 0);
    Clear(true);
}

TXMLDocument::~TXMLDocument() {
    Clear(true);
    // The dummy node points to the document node but is not among its children, so Clear has not
    // freed it.
    if (fDummyNode != nullptr) {
        fDummyNode->fParentNode = nullptr;
        FreeSubtree(fDummyNode);
    }
    FreeSubtree(fBlankDocumentNode);
}

// The type fixes class and pool for the node's whole life. An XML declaration gets the larger
// class because it carries attributes.
TXMLNode* TXMLDocument::NewNode(TXMLNodeType type, int nameId, int valueId) {
    TXMLNode* node;
    if (type == ntDocument || type == ntXMLDeclaration || type == ntElement)
        node = new (fParentPool.Allocate()) TXMLNodeWithChildren();
    else
        node = new (fLeafPool.Allocate()) TXMLNode();
    node->InitNode(this, type, nameId, valueId);
    return node;
}

TXMLNode* TXMLDocument::NewInternedNode(TXMLNodeType type, std::u16string_view name,
                                        std::u16string_view value) {
    const int valueId = fDictionary.Add(value);
    const int nameId = fDictionary.Add(name);
    return NewNode(type, nameId, valueId);
}

void TXMLDocument::ReleaseNode(TXMLNode* node) {
    const bool parent = node->AsNodeWithChildren() != nullptr;
    node->~TXMLNode();
    (parent ? fParentPool : fLeafPool).Release(node);
    --fAbsoluteNodeCount;
}

// Frees a subtree without recursion, so depth costs no stack. It goes down to a first child, frees
// it and climbs back: for R with children A and B, and C under A, the order is C, A, B, R. The
// root must already be detached, because the links of its old parent aren't touched.
void TXMLDocument::FreeSubtree(TXMLNode* root) {
    TXMLNode* n = root;
    for (;;) {
        TXMLNodeWithChildren* w = n->AsNodeWithChildren();
        if (w != nullptr && w->fFirstCChild[ctChild] != nullptr) {
            n = w->fFirstCChild[ctChild];
            continue;
        }
        if (w != nullptr) {
            for (TXMLNode* a = w->fFirstCChild[ctAttribute]; a != nullptr;) {
                TXMLNode* next = a->fNextSibling;
                ReleaseNode(a);
                a = next;
            }
        }
        if (n == root) {
            ReleaseNode(n);
            return;
        }
        // n is the first child of its parent: unhook it and go back up.
        TXMLNodeWithChildren* p = n->fParentNode->AsNodeWithChildren();
        // Only the first-child link is kept right, as the loop needs it. The parent's other links
        // go stale, since the parent is freed later in this walk.
        p->fFirstCChild[ctChild] = n->fNextSibling;
        ReleaseNode(n);
        n = p;
    }
}

const std::u16string& TXMLDocument::GetString(int id) const {
    static const std::u16string empty;
    if (id < 0 || id >= fDictionary.Count()) return empty;
    return fDictionary.Get(id);
}

void TXMLDocument::Clear(bool fullClear) {
    fDictionary.Clear(fullClear);
    // The empty string keeps id 0: the document node and the dummy node refer to it.
    fDictionary.Add(u"");
    fBlankDocumentNode->DeleteChildren();
    fBlankDocumentNode->DeleteAttributes();
}

// Counts detached nodes too, but not the document node or the dummy: with 5 live nodes, the dummy
// among them, the result is 3.
std::uint64_t TXMLDocument::AbsoluteNodeCount() const {
    std::uint64_t n = fAbsoluteNodeCount;
    if (n != 0) --n;
    if (fDummyNode != nullptr && n != 0) --n;
    return n;
}

// A missing encoding and an alias that AliasToCodePage maps to 0 both end as 65001, so
// SaveToStream never asks for code page 0.
int TXMLDocument::GetCodePage() const {
    const std::u16string encoding = Encoding();
    const int cp = encoding.empty() ? 0 : AliasToCodePage(encoding);
    return cp == 0 ? 65001 : cp;
}

void TXMLDocument::SetCodePage(int codePage) {
    SetEncoding(CodePageToAlias(codePage));
}

void TXMLDocument::SetReadNameSpacePrefix(std::u16string_view prefix) {
    if (prefix == fReadNameSpacePrefix) return;
    fReadNameSpacePrefix = prefix;
    fReadNameSpaceURI.clear();
    fUseReadNameSpaceURI = fReadNameSpacePrefix.empty() ? nsNo : nsFast;
}

void TXMLDocument::SetReadNameSpaceURI(std::u16string_view uri) {
    if (uri == fReadNameSpaceURI) return;
    fReadNameSpaceURI = uri;
    fReadNameSpacePrefix.clear();
    UpdateNameSpaceHandling();
}

void TXMLDocument::SetFastNameSpaces(bool v) {
    if (v == fFastNameSpaces) return;
    fFastNameSpaces = v;
    UpdateNameSpaceHandling();
}

// A prefix alone gives nsFast. A URI gives nsFull when fast mode is off; in fast mode it is
// swapped for the one prefix the root element declares for it. With several prefixes, none, or
// only a default declaration there is no single prefix to join to a name, so the mode becomes
// nsNo.
void TXMLDocument::UpdateNameSpaceHandling() {
    if (fReadNameSpaceURI.empty()) {
        fUseReadNameSpaceURI = fReadNameSpacePrefix.empty() ? nsNo : nsFast;
        return;
    }
    if (!fFastNameSpaces) {
        fUseReadNameSpaceURI = nsFull;
        return;
    }
    fUseReadNameSpaceURI = nsFast;
    if (TXMLNode* root = DocumentElement()) {
        std::vector<std::u16string> prefixes;
        root->FindNameSpacePrefixesByURI(fReadNameSpaceURI, prefixes);
        if (prefixes.size() == 1 && !prefixes.front().empty())
            fReadNameSpacePrefix = prefixes.front();
        else
            fUseReadNameSpaceURI = nsNo;
    }
}

bool TXMLDocument::LoadFromReader(TXMLReader& reader, PXMLReaderToken& token) {
    return fBlankDocumentNode->LoadFromReader(reader, token);
}

// The tree is emptied before the file is opened, so a failed open leaves the document empty as
// well.
bool TXMLDocument::LoadFromFile(const std::string& fileName, const TEncoding* forceEncoding) {
    Clear(true);
    return fBlankDocumentNode->LoadFromFile(fileName, forceEncoding);
}

bool TXMLDocument::LoadFromStream(TStream& stream, const TEncoding* forceEncoding) {
    Clear(true);
    return fBlankDocumentNode->LoadFromStream(stream, forceEncoding);
}

bool TXMLDocument::LoadFromXML(const std::u16string& xml) {
    Clear(true);
    return fBlankDocumentNode->LoadFromXML(xml);
}

bool TXMLDocument::LoadFromXML_UTF8(const std::string& xml) {
    Clear(true);
    return fBlankDocumentNode->LoadFromXML_UTF8(xml);
}

bool TXMLDocument::LoadFromBuffer(const std::vector<std::uint8_t>& bytes, const TEncoding* forceEncoding) {
    Clear(true);
    return fBlankDocumentNode->LoadFromBuffer(bytes, forceEncoding);
}

bool TXMLDocument::LoadFromBuffer(const void* bytes, std::size_t length, const TEncoding* forceEncoding) {
    Clear(true);
    return fBlankDocumentNode->LoadFromBuffer(bytes, length, forceEncoding);
}

void TXMLDocument::SaveToWriter(TXMLWriter& writer) {
    std::uint64_t counter = 0;
    fBlankDocumentNode->SaveToWriter(writer, counter);
}

TXMLNode* TXMLDocument::DocumentElement() const {
    for (TXMLNode* n = fBlankDocumentNode->FirstChild(); n != nullptr; n = n->NextSibling())
        if (n->NodeType() == ntElement) return n;
    return nullptr;
}

void TXMLDocument::SetDocumentElement(TXMLNode* element) {
    // Checked and detached before the old element goes, since it may lie inside that element.
    if (element == nullptr || element->fOwnerDocument != this) throw EXMLDOMException(kDifferentDocument);
    if (element == fBlankDocumentNode || element == fDummyNode) throw EXMLDOMException(kIntoItself);
    element->RemoveSelfFromParent();
    for (TXMLNode* n = fBlankDocumentNode->FirstChild(); n != nullptr;) {
        TXMLNode* next = n->NextSibling();
        if (n->NodeType() == ntElement) n->DeleteSelf();
        n = next;
    }
    fBlankDocumentNode->AppendChild(element);
}

TXMLNode* TXMLDocument::CreateAttribute(std::u16string_view name, std::u16string_view value) {
    return NewInternedNode(ntAttribute, name, value);
}

TXMLNode* TXMLDocument::CreateAttributeNS(std::u16string_view uri, std::u16string_view qualifiedName,
                                          std::u16string_view value) {
    TXMLNode* n = NewInternedNode(ntAttribute, qualifiedName, value);
    if (!uri.empty()) n->fNameSpaceURIId = AddString(uri);
    return n;
}

TXMLNode* TXMLDocument::CreateElement(std::u16string_view name) {
    return NewInternedNode(ntElement, name, {});
}

TXMLNode* TXMLDocument::CreateElementNS(std::u16string_view uri, std::u16string_view qualifiedName) {
    TXMLNode* n = NewInternedNode(ntElement, qualifiedName, {});
    if (!uri.empty()) n->fNameSpaceURIId = AddString(uri);
    return n;
}

TXMLNode* TXMLDocument::CreateXMLDeclaration() {
    return NewInternedNode(ntXMLDeclaration, u"xml", {});
}
TXMLNode* TXMLDocument::CreateTextNode(std::u16string_view text) {
    return NewInternedNode(ntText, {}, text);
}
TXMLNode* TXMLDocument::CreateCDATASection(std::u16string_view data) {
    return NewInternedNode(ntCData, {}, data);
}
TXMLNode* TXMLDocument::CreateComment(std::u16string_view text) {
    return NewInternedNode(ntComment, {}, text);
}
TXMLNode* TXMLDocument::CreateDocType(std::u16string_view rawText) {
    return NewInternedNode(ntDocType, {}, rawText);
}
TXMLNode* TXMLDocument::CreateProcessingInstruction(std::u16string_view target, std::u16string_view content) {
    return NewInternedNode(ntProcessingInstruction, target, content);
}

// The replacement text becomes the node's value, which Text returns, while saving writes only the
// name.
TXMLNode* TXMLDocument::CreateEntityReference(std::u16string_view name) {
    std::u16string text;
    if (!fReaderSettings.EntityList().Find(name, text))
        throw EXMLDOMException("The entity name \"" + U8(name) + "\" was not found.");
    return NewInternedNode(ntEntityReference, name, text);
}

TXMLNode* TXMLDocument::GetDummyNode() {
    if (fDummyNode == nullptr) {
        fDummyNode = NewNode(ntElement, 0, 0);
        // Lets the dummy node reach the document upwards. The document node doesn't list it as a
        // child, so saving the document doesn't write it.
        fDummyNode->fParentNode = fBlankDocumentNode;
    }
    return fDummyNode;
}

// One shared list serves as the answer for misses and is emptied on each request, so nothing
// should be stored in it.
IXMLNodeList TXMLDocument::GetDummyResNodeList() {
    if (!fDummyNodeList) fDummyNodeList = std::make_shared<TXMLResNodeList>();
    fDummyNodeList->Clear();
    return fDummyNodeList;
}

TXMLNode* TXMLDocument::FindXMLDeclaration() const {
    for (TXMLNode* n = fBlankDocumentNode->FirstChild(); n != nullptr; n = n->NextSibling())
        if (n->NodeType() == ntXMLDeclaration) return n;
    return nullptr;
}

std::u16string TXMLDocument::GetXMLDeclarationAttribute(std::u16string_view name) const {
    TXMLNode* decl = FindXMLDeclaration();
    return decl == nullptr ? std::u16string() : decl->GetAttribute(name);
}

void TXMLDocument::SetXMLDeclarationAttribute(std::u16string_view name, std::u16string_view value) {
    TXMLNode* decl = FindXMLDeclaration();
    // In an empty document FirstChild is null and the declaration is appended; otherwise it goes
    // in front of everything, where XML requires it.
    if (decl == nullptr) decl = fBlankDocumentNode->InsertXMLDeclaration(fBlankDocumentNode->FirstChild());
    decl->SetAttribute(name, value);
}

}  // namespace xml
