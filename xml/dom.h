/*
 * Each parent node keeps two doubly linked chains, one of children and one of attributes, and a
 * TXMLChildType says which one a call works on. Nodes store names and values as integer ids, which
 * have meaning only in the dictionary of the owning document. List views and lookup indexes hang
 * off a parent node on demand and have to be reset or dropped when its chains change. The document
 * forwards its save calls to a root node above the document element. The XPath adapter hands nodes
 * to the query engine as untyped pointers and gathers the matches in a node list.
 */
#pragma once
// The document object model: a reference-counted document that owns a tree of nodes, interns
// every name and value in its string dictionary, and loads, saves and queries the tree.
//
// Nodes are plain objects that live in their document's node pool; they are never shared between
// documents and never reference counted. Programs hold the document through IXMLDocument and
// query results through IXMLNodeList. Every walk over a subtree (delete, text, save, clone,
// normalise, sort, search) is iterative, so nesting depth costs no stack.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xml/hashedstrings.h"
#include "xml/readersettings.h"
#include "xml/xmlreader.h"
#include "xml/xmlutils.h"
#include "xml/xmlwriter.h"
#include "xml/xpath.h"

namespace xml {

class TXMLDocument;
class TXMLNode;
class TXMLNodeWithChildren;
class TXMLChildNodeList;
class TXMLResNodeList;

using IXMLDocument = std::shared_ptr<TXMLDocument>;
using IXMLNodeList = std::shared_ptr<TXMLResNodeList>;
using TXMLNodeCompare = std::function<int(TXMLNode*, TXMLNode*)>;
using TDOMProgressEvent =
    std::function<void(TXMLDocument&, int phase, std::int64_t position, std::int64_t total)>;

// A new empty document: no declaration, no document element.
IXMLDocument NewXMLDocument();

// Serves as it stands for nodes without children: the virtual chain queries answer null or zero
// here, and TXMLNodeWithChildren overrides them. The sibling links are in this base because a leaf
// also sits in its parent's chain.
class TXMLNode {
public:
    TXMLNodeType NodeType() const { return fNodeType; }
    TXMLNode* ParentNode() const { return fParentNode; }
    // Siblings are those of the same chain: from an attribute this leads to the next attribute,
    // never on to the children of the element.
    TXMLNode* NextSibling() const { return fNextSibling; }
    TXMLNode* PreviousSibling() const { return fPreviousSibling; }
    int NodeNameId() const { return fNodeNameId; }
    int NodeValueId() const { return fNodeValueId; }
    // Stores the id unchecked. It must come from the dictionary of this node's own document, for
    // example from AddString, because the same number stands for another string elsewhere.
    void SetNodeValueId(int id) { fNodeValueId = id; }
    TXMLDocument* OwnerDocument() const { return fOwnerDocument; }
    virtual TXMLNodeWithChildren* AsNodeWithChildren() { return nullptr; }

    // Names, values, text.
    const std::u16string& NodeName() const;
    std::u16string NodeValue() const;
    std::u16string Text() const;
    std::u16string LocalName() const;
    std::u16string NameSpacePrefix() const;
    std::u16string NameSpaceURI();
    int NodeLevel() const;
    std::u16string NodePath() const;
    std::u16string AbsolutePath() const;
    void SetNodeName(std::u16string_view name);
    void SetNodeNameId(int id);
    void SetNodeValue(std::u16string_view value);
    void SetText(std::u16string_view text);

    // Chains.
    virtual TXMLNode* GetFirstCChild(TXMLChildType) const { return nullptr; }
    virtual TXMLNode* GetLastCChild(TXMLChildType) const { return nullptr; }
    virtual int GetCChildCount(TXMLChildType) const { return 0; }
    // A leaf returns null here, so ChildNodes() and AttributeNodes() must be tested before use.
    // Walking from FirstChild() with NextSibling() needs no such test, as an empty chain simply
    // starts with null.
    virtual TXMLChildNodeList* GetCChildNodes(TXMLChildType) { return nullptr; }
    TXMLNode* FirstChild() const { return GetFirstCChild(ctChild); }
    TXMLNode* LastChild() const { return GetLastCChild(ctChild); }
    TXMLNode* FirstAttribute() const { return GetFirstCChild(ctAttribute); }
    TXMLNode* LastAttribute() const { return GetLastCChild(ctAttribute); }
    int ChildCount() const { return GetCChildCount(ctChild); }
    int AttributeCount() const { return GetCChildCount(ctAttribute); }
    TXMLChildNodeList* ChildNodes() { return GetCChildNodes(ctChild); }
    TXMLChildNodeList* AttributeNodes() { return GetCChildNodes(ctAttribute); }
    bool HasChildNodes() const { return FirstChild() != nullptr; }
    bool HasAttributes() const { return FirstAttribute() != nullptr; }
    virtual bool IsTextElement() const { return false; }
    // For a leaf this base version returns null whatever follows the node, so null alone does not
    // prove that a walk has reached the end of the tree.
    virtual TXMLNode* NextNodeInTree() const { return nullptr; }
    virtual TXMLNode* PreviousNodeInTree() const { return nullptr; }
    bool GetNextChild(TXMLNode*& node) const { return GetNextCChild(node, ctChild); }
    bool GetNextAttribute(TXMLNode*& node) const { return GetNextCChild(node, ctAttribute); }
    bool GetPreviousChild(TXMLNode*& node) const { return GetPreviousCChild(node, ctChild); }
    bool GetPreviousAttribute(TXMLNode*& node) const { return GetPreviousCChild(node, ctAttribute); }
    TXMLNode* GetCChildFromBegin(int index, TXMLChildType type) const;
    TXMLNode* GetCChildFromEnd(int index, TXMLChildType type) const;
    virtual bool GetPreserveWhiteSpace() const;

    // Attribute lookup.
    bool FindAttribute(std::u16string_view name, TXMLNode*& attr) const;
    bool FindAttribute(std::u16string_view name, std::u16string& value) const;
    virtual bool FindAttributeById(int nameId, TXMLNode*& attr) const;
    bool FindAttributeNS(std::u16string_view uri, std::u16string_view localName, TXMLNode*& attr);
    bool FindAttributeNS(std::u16string_view uri, std::u16string_view localName, std::u16string& value);
    bool FindAttributeByValue(std::u16string_view value, TXMLNode*& attr) const;
    bool FindAttributeByValue(std::u16string_view value, std::u16string& name) const;
    bool FindAttributeByValueId(int valueId, TXMLNode*& attr) const;
    std::u16string GetAttribute(std::u16string_view name) const;
    std::u16string GetAttributeDef(std::u16string_view name, std::u16string_view def) const;
    std::u16string GetAttributeNS(std::u16string_view uri, std::u16string_view localName);
    std::u16string GetAttributeNSDef(std::u16string_view uri, std::u16string_view localName,
                                     std::u16string_view def);
    TXMLNode* GetAttributeNode(std::u16string_view name) const;
    bool HasAttribute(std::u16string_view name) const;
    bool HasAttributeNS(std::u16string_view uri, std::u16string_view localName);

    // Child lookup (exact, case-sensitive names).
    bool FindChild(std::u16string_view name, TXMLNode*& node) const;
    TXMLNode* FindChild(std::u16string_view name) const;
    bool FindChildById(int nameId, TXMLNode*& node) const;
    bool FindCChildById(int nameId, TXMLChildType type, TXMLNode*& node) const;
    // Lookups among many children; the node keeps the index it builds and drops it on any change.
    bool FindChildByIdWithIndex(int nameId, TXMLNode*& node) const;
    bool FindChildWithIndex(std::u16string_view name, TXMLNode*& node) const;

    // Namespaces.
    bool FindNameSpaceURIByPrefix(std::u16string_view prefix, std::u16string& uri) const;
    bool FindNameSpacePrefixesByURI(std::u16string_view uri, std::vector<std::u16string>& prefixes) const;
    bool NameSpaceExists(std::u16string_view uri, std::u16string_view prefix) const;
    // Fills a list because a node has one id for its whole name, prefix included. If the prefixes
    // a and b are both bound to the URI, a:item and b:item are two different strings with two ids,
    // and a search by URI and local name has to accept either.
    void CollectQualifiedNameIds(int uriId, std::u16string_view localName, std::vector<int>& ids) const;
    bool FindCChildNS(std::u16string_view uri, std::u16string_view localName, TXMLNode*& node,
                      TXMLChildType type);

    // Building and editing.
    TXMLNode* AddChild(std::u16string_view elementName);
    TXMLNode* AddXMLDeclaration();
    TXMLNode* AddCDATASection(std::u16string_view text);
    TXMLNode* AddComment(std::u16string_view text);
    TXMLNode* AddDocType(std::u16string_view rawText);
    TXMLNode* AddProcessingInstruction(std::u16string_view target, std::u16string_view content);
    TXMLNode* AddEntityReference(std::u16string_view entityName);
    virtual TXMLNode* AddText(std::u16string_view text);
    // DoAddAttribute returns null in this base class, so adding an attribute to a leaf gives null
    // and changes nothing; test the result when the node type is not known.
    TXMLNode* AddAttribute(std::u16string_view name, std::u16string_view value) {
        return DoAddAttribute(name, value);
    }
    TXMLNode* InsertChild(std::u16string_view elementName, TXMLNode* before);
    TXMLNode* InsertXMLDeclaration(TXMLNode* before);
    TXMLNode* InsertText(std::u16string_view text, TXMLNode* before);
    TXMLNode* InsertCDATASection(std::u16string_view text, TXMLNode* before);
    TXMLNode* InsertComment(std::u16string_view text, TXMLNode* before);
    TXMLNode* InsertDocType(std::u16string_view rawText, TXMLNode* before);
    TXMLNode* InsertProcessingInstruction(std::u16string_view target, std::u16string_view content,
                                          TXMLNode* before);
    TXMLNode* InsertEntityReference(std::u16string_view entityName, TXMLNode* before);
    virtual TXMLNode* InsertAttribute(std::u16string_view name, std::u16string_view value, TXMLNode* before);
    TXMLNode* InsertAttribute(std::u16string_view name, std::u16string_view value,
                              std::u16string_view beforeName);
    TXMLNode* SetAttribute(std::u16string_view name, std::u16string_view value);
    TXMLNode* SetAttributeNS(std::u16string_view uri, std::u16string_view qualifiedName,
                             std::u16string_view value);
    TXMLNode* SetAttributeNode(TXMLNode* attr);
    TXMLNode* AppendChild(TXMLNode* newChild);
    TXMLNode* InsertBefore(TXMLNode* newChild, TXMLNode* refChild);
    TXMLNode* ReplaceChild(TXMLNode* newChild, TXMLNode* oldChild);
    TXMLNode* RemoveChild(TXMLNode* oldChild);
    TXMLNode* RemoveAttribute(TXMLNode* oldAttribute);
    void RemoveSelfFromParent();
    void ExchangeWithNode(TXMLNode* node);
    void DeleteChildren() { DoDeleteCChildren(ctChild); }
    void DeleteAttributes() { DoDeleteCChildren(ctAttribute); }
    void DeleteSelf();
    void DeleteAttribute(std::u16string_view name);
    void DeleteAttribute(TXMLNode* attr);
    void DeleteAttributeNS(std::u16string_view uri, std::u16string_view localName);
    TXMLNode* CloneNode(bool deep);
    TXMLNode* CloneNode(bool deep, TXMLDocument* toDocument);
    TXMLNode* CloneNode(bool deep, const IXMLDocument& toDocument);
    void Normalize();
    void SortChildNodesByName(bool deep);
    void SortAttributeNodesByName();
    virtual void SortChildNodes(const TXMLNodeCompare& compare, bool deep);
    virtual void SortAttributeNodes(const TXMLNodeCompare&) {}

    // Loading.
    bool LoadFromReader(TXMLReader& reader, PXMLReaderToken& outReaderToken,
                        TXMLNode* breakWhenRefNodeReached = nullptr);
    bool LoadFromStream(TStream& stream, const TEncoding* forceEncoding = nullptr);
    bool LoadFromFile(const std::string& fileName, const TEncoding* forceEncoding = nullptr);
    bool LoadFromXML(const std::u16string& xml);
    bool LoadFromXML_UTF8(const std::string& xml);
    bool LoadFromBuffer(const std::vector<std::uint8_t>& bytes, const TEncoding* forceEncoding = nullptr);
    bool LoadFromBuffer(const void* bytes, std::size_t length, const TEncoding* forceEncoding = nullptr);

    // Saving.
    void SaveToWriter(TXMLWriter& writer, std::uint64_t& counter);
    void SaveToStream(TStream& stream);
    void SaveToFile(const std::string& fileName);
    void SaveToXML(std::u16string& xml);
    void SaveToXML(std::u16string& xml, TXMLIndentType indentType);
    void SaveToXML_UTF8(std::string& xml);
    void SaveToXML_UTF8(std::string& xml, TXMLIndentType indentType);
    void SaveToBuffer(std::vector<std::uint8_t>& bytes);
    void SaveToBuffer(std::string& bytes);
    std::u16string XML();
    std::u16string XML(TXMLIndentType indentType);
    std::string XML_UTF8();
    std::string XML_UTF8(TXMLIndentType indentType);

    // Selection.
    bool SelectNode(std::u16string_view xpath, TXMLNode*& node);
    TXMLNode* SelectNode(std::u16string_view xpath);
    TXMLNode* SelectNodeDummy(std::u16string_view xpath);
    bool SelectNodes(std::u16string_view xpath, IXMLNodeList& list, int maxNodeCount = 0);
    IXMLNodeList SelectNodes(std::u16string_view xpath, int maxNodeCount = 0);
    bool SelectNodesNS(std::u16string_view uri, std::u16string_view xpath, IXMLNodeList& list,
                       int maxNodeCount = 0);
    IXMLNodeList SelectNodesNS(std::u16string_view uri, std::u16string_view xpath, int maxNodeCount = 0);
    TXMLNode* SelectNodeCreate(std::u16string_view nodePath);
    bool GetElementsByTagName(std::u16string_view name, IXMLNodeList& list, bool recursive = true);
    bool GetElementsByTagNameNS(std::u16string_view uri, std::u16string_view localName, IXMLNodeList& list,
                                bool recursive = true);

    // Chain primitives.
    virtual void DoAppendChild(TXMLNode* node, TXMLChildType type);
    virtual void DoInsertBefore(TXMLNode* node, TXMLNode* refNode, TXMLChildType type);
    // The type must name the chain that really holds the node, which the node records in
    // fInAttributeChain. With the wrong one, the head, tail and count of the other chain would be
    // changed.
    virtual void DoRemoveChild(TXMLNode* node, TXMLChildType type);
    virtual void DoDeleteCChildren(TXMLChildType) {}
    virtual TXMLNode* DoAddAttribute(std::u16string_view, std::u16string_view) { return nullptr; }
    virtual void AssignNodeProperties(const TXMLNode&) {}
    virtual void WriteAttributesXML(TXMLWriter& writer, std::uint64_t& counter);

protected:
    friend class TXMLDocument;
    friend class TXMLNodeWithChildren;
    friend class TXMLChildNodeList;
    TXMLNode() = default;
    // Constructor and destructor are protected so that code outside the friends can neither create
    // nor delete a node. Its memory is a slot inside a pool chunk, not a heap block of its own,
    // and must not be given to plain delete.
    virtual ~TXMLNode() = default;
    // The constructor takes no arguments and leaves the owner null and the ids at -1, so this has
    // to run before anything that looks up a string or reaches the document.
    void InitNode(TXMLDocument* owner, TXMLNodeType type, int nameId, int valueId);
    bool GetNextCChild(TXMLNode*& node, TXMLChildType type) const;
    bool GetPreviousCChild(TXMLNode*& node, TXMLChildType type) const;
    // A node must stay with its document: its ids would name other strings in a foreign
    // dictionary, and its slot would end up in a pool that did not allocate it.
    void CheckSameDocument(TXMLNode* node, const char* message) const;
    // Placing a node below its own descendant would close the parent links into a ring, and a
    // climb along ParentNode() would never reach the root.
    void CheckNotAncestor(TXMLNode* node) const;
    bool DoSelectNodes(const std::u16string& uri, const std::u16string& prefix, int maxNodeCount,
                       IXMLNodeList& list, std::u16string_view xpath);
    bool HasNameSpaceDeclaration(int uriId, std::u16string_view prefix) const;

    // Ordered so that a node takes as few bytes as it can: documents hold millions of them.
    TXMLNode* fParentNode = nullptr;
    TXMLNode* fNextSibling = nullptr;
    TXMLNode* fPreviousSibling = nullptr;
    TXMLDocument* fOwnerDocument = nullptr;
    // Equal strings of one document share an id, so names can be compared as integers without
    // touching the text.
    int fNodeNameId = -1;
    int fNodeValueId = -1;
    int fNameSpaceURIId = -1;
    // The enum must fit in 8 bits. Where the compiler packs it with the bool into one 4-byte word,
    // a 64-bit node takes 8 bytes for the virtual table pointer, 32 for four pointers, 12 for
    // three ids and 4 for this word: 56 in all. A full 4-byte enum followed by the bool would
    // reach 57 and be padded to 64.
    TXMLNodeType fNodeType : 8 = ntElement;
    bool fInAttributeChain = false;  // which chain of its parent holds the node
};

// Finds attributes by name id once an element has more than 256 of them.
class TXMLAttributeIndex {
public:
    explicit TXMLAttributeIndex(TXMLNodeWithChildren* parent) { SetParentElement(parent); }
    void Clear();
    void SetParentElement(TXMLNodeWithChildren* element);
    TXMLNodeWithChildren* ParentElement() const { return fParentElement; }
    void ExtAttributeAdded(TXMLNode* attr);
    // Insertion and removal pass no node, so the index cannot patch itself and drops everything.
    // FindAttribute is const and cannot refill the map, so that is left to a non-const call.
    void ExtAttributeInserted() { Clear(); }
    void ExtAttributeRemoved() { Clear(); }
    bool FindAttribute(int nameId, TXMLNode*& attr) const;

private:
    TXMLNodeWithChildren* fParentElement = nullptr;
    // Does not own the nodes, and holds one node per name id, so it cannot list several attributes
    // of the same name.
    std::unordered_map<int, TXMLNode*> fIndex;
};

class TXMLNodeWithChildren : public TXMLNode {
public:
    TXMLNodeWithChildren* AsNodeWithChildren() override { return this; }
    // The enum value is used directly as an array index, without a check, so ctChild and
    // ctAttribute have to be 0 and 1 in some order.
    TXMLNode* GetFirstCChild(TXMLChildType t) const override { return fFirstCChild[t]; }
    TXMLNode* GetLastCChild(TXMLChildType t) const override { return fLastCChild[t]; }
    int GetCChildCount(TXMLChildType t) const override { return fCChildCount[t]; }
    TXMLChildNodeList* GetCChildNodes(TXMLChildType t) override;
    bool IsTextElement() const override;
    TXMLNode* NextNodeInTree() const override;
    TXMLNode* PreviousNodeInTree() const override;
    bool GetPreserveWhiteSpace() const override;
    TXMLPreserveWhiteSpace PreserveWhiteSpace() const { return fPreserveWhiteSpace; }
    // Sets only this node's own choice, which may be pwInherit. GetPreserveWhiteSpace returns a
    // bool, which has no way to say "inherit", so it has to settle that case.
    void SetPreserveWhiteSpace(TXMLPreserveWhiteSpace v) { fPreserveWhiteSpace = v; }

    TXMLNode* AddText(std::u16string_view text) override;
    // This declaration hides the base overload that takes beforeName; call that one through a
    // TXMLNode pointer or reference.
    TXMLNode* InsertAttribute(std::u16string_view name, std::u16string_view value, TXMLNode* before) override;
    bool FindAttributeById(int nameId, TXMLNode*& attr) const override;
    void SortChildNodes(const TXMLNodeCompare& compare, bool deep) override;
    void SortAttributeNodes(const TXMLNodeCompare& compare) override;
    void DoAppendChild(TXMLNode* node, TXMLChildType type) override;
    void DoInsertBefore(TXMLNode* node, TXMLNode* refNode, TXMLChildType type) override;
    void DoRemoveChild(TXMLNode* node, TXMLChildType type) override;
    void DoDeleteCChildren(TXMLChildType type) override;
    TXMLNode* DoAddAttribute(std::u16string_view name, std::u16string_view value) override;
    void AssignNodeProperties(const TXMLNode& source) override;
    void WriteAttributesXML(TXMLWriter& writer, std::uint64_t& counter) override;

    bool FindChildByIdIndexed(int nameId, TXMLNode*& node) const;
    // Frees the child index alone and leaves the list views and the attribute index in place. The
    // index maps name ids to raw node pointers, so after a child is freed, moved away or renamed
    // an old entry would lead to the wrong node or to a dead one.
    void DropChildIndex() {
        if (fExtras) fExtras->ChildIndex.reset();
    }

protected:
    friend class TXMLDocument;
    friend class TXMLNode;
    TXMLNodeWithChildren() = default;
    // Not defaulted in the class because TXMLChildNodeList is still an incomplete type here, and
    // destroying fExtras needs the complete one.
    ~TXMLNodeWithChildren() override;
    void ChainChanged(TXMLChildType type, bool appended);
    void SortChain(TXMLChildType type, const TXMLNodeCompare& compare);

    // Head, tail and count of a chain change together: an empty chain has two null pointers and a
    // count of 0, and a chain of one node has the same node as head and tail.
    TXMLNode* fFirstCChild[2] = {nullptr, nullptr};
    TXMLNode* fLastCChild[2] = {nullptr, nullptr};
    int fCChildCount[2] = {0, 0};
    // The list views and indexes, made on first use; most nodes never need them.
    struct TExtras {
        std::unique_ptr<TXMLChildNodeList> Lists[2];
        std::unique_ptr<TXMLAttributeIndex> AttributeIndex;
        std::unique_ptr<std::unordered_map<int, TXMLNode*>> ChildIndex;
    };
    TExtras& Extras() const;
    // Looks without creating: null means that nobody has asked for this view yet, so there is no
    // cached position to reset. Extras() always yields an object, which would cost memory on nodes
    // that need none.
    TXMLChildNodeList* ListView(TXMLChildType t) const { return fExtras ? fExtras->Lists[t].get() : nullptr; }
    TXMLAttributeIndex* AttributeIndex() const { return fExtras ? fExtras->AttributeIndex.get() : nullptr; }

    // Mutable so that a const lookup can store the index it builds. A const call may therefore
    // write to the node, and threads that share a document need a lock even for reading.
    mutable std::unique_ptr<TExtras> fExtras;
    TXMLPreserveWhiteSpace fPreserveWhiteSpace = pwInherit;
};

// The indexed view of one chain of a node; it holds no nodes of its own.
class TXMLChildNodeList {
public:
    TXMLChildNodeList(TXMLNodeWithChildren* parent, TXMLChildType type) : fParent(parent), fChildType(type) {}
    int Count() const { return fParent->GetCChildCount(fChildType); }
    TXMLNode* Get(int index);
    TXMLNode* operator[](int index) { return Get(index); }
    TXMLNode* FindNode(std::u16string_view name) const;
    bool FindNode(std::u16string_view name, TXMLNode*& node) const;
    int IndexOf(const TXMLNode* node) const;
    int Add(TXMLNode* node);
    TXMLNode* AddNode(TXMLNode* node);
    void Insert(int index, TXMLNode* node);
    void Clear();
    void Delete(int index);
    void Delete(std::u16string_view name);
    void Delete(TXMLNode* node);
    int Remove(TXMLNode* node);
    bool Remove(std::u16string_view name, TXMLNode*& node);
    void ExchangeNodes(int index1, int index2);
    void ExchangeNodes(TXMLNode* node1, TXMLNode* node2);
    TXMLNode* GetFirst() const { return fParent->GetFirstCChild(fChildType); }
    TXMLNode* GetLast() const { return fParent->GetLastCChild(fChildType); }
    bool GetNext(TXMLNode*& node) const;
    bool GetPrevious(TXMLNode*& node) const;
    // A node added at the end shifts no other, so the cached position stays right: with index 2
    // cached in a list of 5, the new node gets index 5. Inserting at the front would make the
    // cached node number 3, and a removed node might be the cached one itself, so those two cases
    // reset the cache.
    void ExtNodeAppended() {}
    void ExtNodeInserted() { ResetCache(); }
    void ExtNodeRemoved() { ResetCache(); }

    class Iterator {
    public:
        explicit Iterator(TXMLNode* n) : fNode(n) {}
        TXMLNode* operator*() const { return fNode; }
        // Reads the link from the current node, so a loop body must not free or move that node;
        // fetch its NextSibling() first and walk by hand instead.
        Iterator& operator++() {
            fNode = fNode->NextSibling();
            return *this;
        }
        bool operator!=(const Iterator& o) const { return fNode != o.fNode; }

    private:
        TXMLNode* fNode;
    };
    Iterator begin() const { return Iterator(GetFirst()); }
    Iterator end() const { return Iterator(nullptr); }

private:
    void ResetCache() {
        fLastGetNodeIndex = -1;
        fLastGetNode = nullptr;
    }
    TXMLNodeWithChildren* fParent;
    TXMLChildType fChildType;
    // This index and fLastGetNode describe one position and change together; -1 and null mean that
    // none is known. The chain has no direct access by index, so a remembered place lets a rising
    // loop go one step per call. Counting from the head each time would take 0 + 1 + ... + 999 =
    // 499500 steps for 1000 nodes.
    int fLastGetNodeIndex = -1;
    TXMLNode* fLastGetNode = nullptr;
};

// A list of node references: query results and the scratch list of sorting. Freeing it never
// frees nodes.
class TXMLResNodeList {
public:
    int Count() const { return static_cast<int>(fList.size()); }
    int Add(TXMLNode* node);
    TXMLNode* AddNode(TXMLNode* node);
    void Clear() { fList.clear(); }
    void Delete(TXMLNode* node);
    void Delete(std::u16string_view name);
    void Delete(int index);
    TXMLNode* Get(int index) const;
    TXMLNode* operator[](int index) const { return Get(index); }
    TXMLNode* FindNode(std::u16string_view name) const;
    int IndexOf(const TXMLNode* node) const;
    int IndexOf(std::u16string_view name) const;
    int IndexOf(std::u16string_view name, TXMLNode*& node) const;
    void Insert(int index, TXMLNode* node);
    int Remove(TXMLNode* node);
    void Exchange(int index1, int index2);
    void Exchange(TXMLNode* node1, TXMLNode* node2);
    void Move(int curIndex, int newIndex);
    TXMLNode* GetFirst() const { return fList.empty() ? nullptr : fList.front(); }
    TXMLNode* GetLast() const { return fList.empty() ? nullptr : fList.back(); }
    // Not const, unlike the same call of TXMLChildNodeList, because the list itself holds the
    // cursor in fIteratorCurrent. Nested loops over one list would disturb each other; use begin()
    // and end() there, whose iterators keep their own position.
    bool GetNext(TXMLNode*& node);
    bool GetPrevious(TXMLNode*& node);
    std::vector<TXMLNode*>::const_iterator begin() const { return fList.begin(); }
    std::vector<TXMLNode*>::const_iterator end() const { return fList.end(); }

private:
    void CheckIndex(int index) const;
    bool Step(TXMLNode*& node, int step);
    // Raw pointers with no hold on the document. After a node is deleted, or the last IXMLDocument
    // is released, the entries that pointed to such nodes must not be used, even though the list
    // still counts them.
    std::vector<TXMLNode*> fList;
    int fIteratorCurrent = -1;
};

// The XPath engine's view of this DOM.
class TXMLXPathDOMAdapter : public TXMLXPathAdapter {
public:
    // The engine passes nodes as void*, which carries no type, so each pointer given to these
    // methods must have started out as a TXMLNode* of this DOM. The document is not kept alive by
    // the adapter.
    explicit TXMLXPathDOMAdapter(TXMLDocument* ownerDocument) : fOwnerDocument(ownerDocument) {}
    void BuildIdTree(void* startWithNode, int levelsDeep, bool attributes, TXMLXPathIdTree& idTree) override;
    void CreateResNodeList() override;
    // CreateResNodeList has to come first, since fResNodeList starts as a null pointer.
    void AddNodeToResList(void* node) override;
    int GetNodeNameId(void* node) override;
    int GetNodeValueId(void* node) override;
    int GetStringId(std::u16string_view text) override;
    TXMLNodeType GetNodeType(void* node) override;
    void GetNodeInfo(void* node, TXMLXPathNodeInfo& info) override;
    bool NodeHasAttributes(void* node) override;
    void* NodeFindAttribute(void* node, const std::u16string& nameSpaceURI,
                            const std::u16string& nameSpacePrefix, const std::u16string& attrName,
                            int attrNameId, int attrNameNSId, TXMLNameSpaceHandling handling) override;
    void GetNodeAttributes(void* parentNode, TXMLXPathNodeList& list) override;
    void* GetNodeParent(void* node) override;
    std::u16string GetNodeNamespacePrefix(void* node) override;
    std::u16string GetNodeNamespaceURI(void* node) override;
    void* GetNodeDOMDocument(void* node) override;
    bool NodeHasChildNodes(void* node) override;
    void GetNodeChildren(void* parentNode, TXMLXPathNodeList& list) override;
    void NodeFindQualifiedNames(void* node, const std::u16string& nameSpaceURI,
                                const std::u16string& localName, std::vector<int>& ids) override;
    const IXMLNodeList& ResNodeList() const { return fResNodeList; }

private:
    IXMLNodeList fResNodeList;
    TXMLDocument* fOwnerDocument;
};

// Shared ownership ends at the document: nodes point back to it with a plain pointer, so holding a
// TXMLNode* does not keep the document, or the node, alive.
class TXMLDocument {
public:
    // A document with an optional declaration (version 1.0, utf-8, standalone) and root element.
    TXMLDocument(std::u16string_view rootNodeName, bool addXMLDeclaration);
    TXMLDocument();
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    int GetCodePage() const;
    void SetCodePage(int codePage);
    const std::u16string& URL() const { return fURL; }
    void SetURL(std::u16string_view url) { fURL = url; }
    // Version, encoding and standalone have no fields here; they are read from and written to the
    // attributes of the XML declaration node, so editing that node changes them too.
    std::u16string Version() const { return GetXMLDeclarationAttribute(u"version"); }
    void SetVersion(std::u16string_view v) { SetXMLDeclarationAttribute(u"version", v); }
    std::u16string Encoding() const { return GetXMLDeclarationAttribute(u"encoding"); }
    void SetEncoding(std::u16string_view v) { SetXMLDeclarationAttribute(u"encoding", v); }
    std::u16string StandAlone() const { return GetXMLDeclarationAttribute(u"standalone"); }
    void SetStandAlone(std::u16string_view v) { SetXMLDeclarationAttribute(u"standalone", v); }
    TXMLWhiteSpaceHandling WhiteSpaceHandling() const { return fWhiteSpaceHandling; }
    // Only stores the setting; whitespace in nodes that are already in the tree stays as it is.
    void SetWhiteSpaceHandling(TXMLWhiteSpaceHandling v) { fWhiteSpaceHandling = v; }
    TXMLDocumentWriterSettings& WriterSettings() { return fWriterSettings; }
    TXMLReaderSettings& ReaderSettings() { return fReaderSettings; }
    std::uint64_t AbsoluteNodeCount() const;
    const TDOMProgressEvent& OnProgress() const { return fOnProgress; }
    void SetOnProgress(TDOMProgressEvent e) { fOnProgress = std::move(e); }
    const std::u16string& ReadNameSpacePrefix() const { return fReadNameSpacePrefix; }
    void SetReadNameSpacePrefix(std::u16string_view prefix);
    const std::u16string& ReadNameSpaceURI() const { return fReadNameSpaceURI; }
    void SetReadNameSpaceURI(std::u16string_view uri);
    bool FastNameSpaces() const { return fFastNameSpaces; }
    void SetFastNameSpaces(bool v);
    TXMLNameSpaceHandling NameSpaceHandling() const { return fUseReadNameSpaceURI; }
    // The error of the last load; empty after a load without error.
    const IOTextParseError& ParseError() const { return fParseError; }

    // Searches without interning, so asking for a name that the document does not use leaves the
    // dictionary as it was; AddString is the call that may grow it.
    int IndexOfString(std::u16string_view s) const { return fDictionary.IndexOf(s); }
    const std::u16string& GetString(int id) const;
    int AddString(std::u16string_view s) { return fDictionary.Add(s); }
    void Clear(bool fullClear = true);

    bool LoadFromReader(TXMLReader& reader, PXMLReaderToken& outReaderToken);
    bool LoadFromFile(const std::string& fileName, const TEncoding* forceEncoding = nullptr);
    bool LoadFromStream(TStream& stream, const TEncoding* forceEncoding = nullptr);
    bool LoadFromXML(const std::u16string& xml);
    bool LoadFromXML_UTF8(const std::string& xml);
    bool LoadFromBuffer(const std::vector<std::uint8_t>& bytes, const TEncoding* forceEncoding = nullptr);
    bool LoadFromBuffer(const void* bytes, std::size_t length, const TEncoding* forceEncoding = nullptr);
    void SaveToWriter(TXMLWriter& writer);
    // Saving starts at Node() and not at DocumentElement(), so that what stands beside the
    // document element, such as the declaration, belongs to the output.
    void SaveToFile(const std::string& fileName) { Node()->SaveToFile(fileName); }
    void SaveToStream(TStream& stream) { Node()->SaveToStream(stream); }
    void SaveToXML(std::u16string& xml) { Node()->SaveToXML(xml); }
    void SaveToXML(std::u16string& xml, TXMLIndentType t) { Node()->SaveToXML(xml, t); }
    void SaveToXML_UTF8(std::string& xml) { Node()->SaveToXML_UTF8(xml); }
    void SaveToXML_UTF8(std::string& xml, TXMLIndentType t) { Node()->SaveToXML_UTF8(xml, t); }
    void SaveToBuffer(std::vector<std::uint8_t>& bytes) { Node()->SaveToBuffer(bytes); }
    void SaveToBuffer(std::string& bytes) { Node()->SaveToBuffer(bytes); }
    std::u16string XML() { return Node()->XML(); }
    std::u16string XML(TXMLIndentType t) { return Node()->XML(t); }
    std::string XML_UTF8() { return Node()->XML_UTF8(); }
    std::string XML_UTF8(TXMLIndentType t) { return Node()->XML_UTF8(t); }

    TXMLNode* Node() const { return fBlankDocumentNode; }
    TXMLNode* DocumentElement() const;
    void SetDocumentElement(TXMLNode* element);
    TXMLNode* CreateAttribute(std::u16string_view name, std::u16string_view value = {});
    TXMLNode* CreateAttributeNS(std::u16string_view uri, std::u16string_view qualifiedName,
                                std::u16string_view value = {});
    // The Create calls take no parent, so the new node stands outside the tree until a call such
    // as AppendChild, InsertBefore or SetAttributeNode gives it a place.
    TXMLNode* CreateElement(std::u16string_view name);
    TXMLNode* CreateElementNS(std::u16string_view uri, std::u16string_view qualifiedName);
    TXMLNode* CreateXMLDeclaration();
    TXMLNode* CreateTextNode(std::u16string_view text);
    TXMLNode* CreateCDATASection(std::u16string_view data);
    TXMLNode* CreateEntityReference(std::u16string_view name);
    TXMLNode* CreateComment(std::u16string_view text);
    TXMLNode* CreateDocType(std::u16string_view rawText);
    TXMLNode* CreateProcessingInstruction(std::u16string_view target, std::u16string_view content);
    TXMLNode* AddChild(std::u16string_view elementName) { return Node()->AddChild(elementName); }

    // Node factory.
    TXMLNode* NewNode(TXMLNodeType type, int nameId, int valueId);
    TXMLNode* NewInternedNode(TXMLNodeType type, std::u16string_view name, std::u16string_view value);
    TXMLNode* GetDummyNode();
    IXMLNodeList GetDummyResNodeList();
    bool Loading() const { return fLoading; }
    void SetLoading(bool v) { fLoading = v; }
    TXMLNode* FindXMLDeclaration() const;
    std::u16string GetXMLDeclarationAttribute(std::u16string_view name) const;
    void SetXMLDeclarationAttribute(std::u16string_view name, std::u16string_view value);

private:
    friend class TXMLNode;
    friend class TXMLNodeWithChildren;
    void InitDefaults();
    void UpdateNameSpaceHandling();
    // Frees a detached node and its whole subtree, without recursion.
    void FreeSubtree(TXMLNode* root);
    // The slot has to go back to the pool it came from. The two node classes differ in size, and a
    // leaf slot reused for a parent node would run into its neighbour.
    void ReleaseNode(TXMLNode* node);

    // Fixed-size slots for the two node classes, reused after a node is freed. A freed slot holds
    // the link to the next free one, so freeing never allocates: a document that ran the process
    // short of memory while loading can still be cleared and destroyed.
    class TNodePool {
    public:
        explicit TNodePool(std::size_t slotSize) : fSlotSize(slotSize) {}
        void* Allocate();
        // The link overwrites the start of the slot, so the node's destructor must have run and
        // nothing may be read from the node afterwards. Releasing A and then B leaves fFree at B,
        // B's slot pointing to A and A's holding the earlier value of fFree. The assertion on
        // TXMLNode covers the derived class too, which cannot be smaller.
        void Release(void* p) noexcept {
            static_assert(sizeof(TXMLNode) >= sizeof(void*));
            *static_cast<void**>(p) = fFree;
            fFree = p;
        }

    private:
        // Slots lie side by side in a chunk, so the size must be a multiple of the node's
        // alignment, as sizeof of the class is.
        std::size_t fSlotSize;
        // Nodes keep their addresses when this vector grows, as only the pointers to the chunks
        // move. The chunks are plain bytes: freeing them runs no node destructor, so a parent node
        // has to be destroyed before its pool or its extras would leak.
        std::vector<std::unique_ptr<std::byte[]>> fChunks;
        std::size_t fUsedInChunk = 0;
        std::size_t fChunkSlots = 0;
        void* fFree = nullptr;
    };

    bool fLoading = false;
    std::u16string fURL;
    mutable TOHashedStrings fDictionary;
    TNodePool fLeafPool;
    TNodePool fParentPool;
    // The inline save calls and AddChild use this pointer without a test, so it must be set before
    // the first of them and stay set for as long as the document can be used.
    TXMLNode* fBlankDocumentNode = nullptr;
    TXMLNode* fDummyNode = nullptr;
    IXMLNodeList fDummyNodeList;
    std::uint64_t fAbsoluteNodeCount = 0;
    TXMLWhiteSpaceHandling fWhiteSpaceHandling = wsPreserveInTextOnly;
    TXMLDocumentWriterSettings fWriterSettings;
    TXMLReaderSettings fReaderSettings;
    TDOMProgressEvent fOnProgress;
    std::u16string fReadNameSpaceURI, fReadNameSpacePrefix;
    bool fFastNameSpaces = true;
    // Has no setter of its own, only the getter NameSpaceHandling(); it has to agree with the
    // namespace settings above.
    TXMLNameSpaceHandling fUseReadNameSpaceURI = nsNo;
    IOTextParseError fParseError;
};

}  // namespace xml
