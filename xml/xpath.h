#pragma once
// A small XPath subset over any tree an adapter describes: paths of steps separated by "/", "//",
// unions with "|", ".", "..", "*", "@name", "@*", "text()", "node()", and one predicate per step
// (a position, last() with an offset, an attribute, or an attribute with a value). Names and
// values are compared as interned string ids.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xml/xmlutils.h"

namespace xml {

ZELTO_EXCEPTION_CLASS(EXmlXPathException, rtl::Exception);
ZELTO_EXCEPTION_CLASS(EXmlXPathInvalidString, EXmlXPathException);

enum TXMLNameSpaceHandling { nsNo, nsFull, nsFast };

enum TXMLXPathNodeType {
    xntNode,
    xntElement,
    xntAttribute,
    xntText,
    xntParentElement,
    xntRootElement,
    xntCurrentElement,
    xntAllLevelsElement
};

struct TXMLXPathNodeInfo {
    int NodeNameId = -1;
    int NodeValueId = -1;
    TXMLNodeType NodeType = ntElement;
};

using TXMLXPathNodeList = std::vector<void*>;
// Node -> its number in document order.
using TXMLXPathIdTree = std::unordered_map<const void*, std::size_t>;

// Everything the engine asks about a tree. Nodes are untyped references.
class TXMLXPathAdapter {
public:
    virtual ~TXMLXPathAdapter() = default;
    // Numbers nodes in document order from the start node, levelsDeep levels down (negative: all).
    virtual void BuildIdTree(void* startWithNode, int levelsDeep, bool attributes,
                             TXMLXPathIdTree& idTree) = 0;
    virtual void CreateResNodeList() = 0;
    virtual void AddNodeToResList(void* node) = 0;
    virtual int GetNodeNameId(void* node) = 0;
    virtual int GetNodeValueId(void* node) = 0;
    virtual int GetStringId(std::u16string_view text) = 0;
    virtual TXMLNodeType GetNodeType(void* node) = 0;
    virtual void GetNodeInfo(void* node, TXMLXPathNodeInfo& info) = 0;
    virtual bool NodeHasAttributes(void* node) = 0;
    virtual void* NodeFindAttribute(void* node, const std::u16string& nameSpaceURI,
                                    const std::u16string& nameSpacePrefix, const std::u16string& attrName,
                                    int attrNameId, int attrNameNSId, TXMLNameSpaceHandling handling) = 0;
    virtual void GetNodeAttributes(void* parentNode, TXMLXPathNodeList& list) = 0;
    virtual void* GetNodeParent(void* node) = 0;
    virtual std::u16string GetNodeNamespacePrefix(void* node) = 0;
    virtual std::u16string GetNodeNamespaceURI(void* node) = 0;
    virtual void* GetNodeDOMDocument(void* node) = 0;
    virtual bool NodeHasChildNodes(void* node) = 0;
    virtual void GetNodeChildren(void* parentNode, TXMLXPathNodeList& list) = 0;
    virtual void NodeFindQualifiedNames(void* node, const std::u16string& nameSpaceURI,
                                        const std::u16string& localName, std::vector<int>& ids) = 0;
};

class TXMLXPathList;

// One step of a path.
class TXMLXPathSelector {
public:
    TXMLXPathSelector(TXMLXPathList& owner, int level) : fOwner(&owner), fLevel(level) {}
    void LoadFromString(std::u16string_view step, bool isFirst);
    bool MatchesNode(void* node, TXMLXPathAdapter& adapter);
    bool MatchesNodeIndex(int index, int lastIndex) const;
    void SetElementName(std::u16string_view name, TXMLXPathAdapter& adapter);
    void SetAttributeName(std::u16string_view name, TXMLXPathAdapter& adapter);

    int Level() const { return fLevel; }
    TXMLXPathNodeType NodeType() const { return fNodeType; }
    bool CheckElementName() const { return fCheckElementName; }
    const std::u16string& ElementName() const { return fElementName; }
    bool CheckAttributeName() const { return fCheckAttributeName; }
    const std::u16string& AttributeName() const { return fAttributeName; }
    int AttributeNameId() const { return fAttributeNameId; }
    int AttributeNameNSId() const { return fAttributeNameNSId; }
    bool CheckAttributeValue() const { return fCheckAttributeValue; }
    int AttributeValueId() const { return fAttributeValueId; }
    bool CheckIndexFromStart() const { return fCheckIndexFromStart; }
    bool CheckIndexFromEnd() const { return fCheckIndexFromEnd; }
    int IndexInParent() const { return fIndexInParent; }

private:
    bool NameMatches(void* node, int nameId, int plainId, int nsId, const std::u16string& name,
                     TXMLXPathAdapter& adapter, bool attribute);
    TXMLXPathList* fOwner;
    int fLevel;
    TXMLXPathNodeType fNodeType = xntElement;
    bool fCheckElementName = false;
    std::u16string fElementName;
    int fElementNameId = -1, fElementNameNSId = -1;
    bool fCheckAttributeName = false;
    std::u16string fAttributeName;
    int fAttributeNameId = -1, fAttributeNameNSId = -1;
    bool fCheckAttributeValue = false;
    int fAttributeValueId = -1;
    bool fCheckIndexFromStart = false, fCheckIndexFromEnd = false;
    int fIndexInParent = 0;
};

class TXMLXPath {
public:
    explicit TXMLXPath(TXMLXPathList& owner) : fOwner(&owner) {}
    void LoadFromString(std::u16string_view path);
    int Count() const { return static_cast<int>(fSteps.size()); }
    TXMLXPathSelector& Step(int i) { return *fSteps.at(static_cast<std::size_t>(i)); }

private:
    TXMLXPathList* fOwner;
    std::vector<std::unique_ptr<TXMLXPathSelector>> fSteps;
};

class TXMLXPathList {
public:
    explicit TXMLXPathList(std::unique_ptr<TXMLXPathAdapter> adapter) : fAdapter(std::move(adapter)) {}
    void LoadFromString(std::u16string_view expression, std::u16string_view nameSpaceURI = {},
                        std::u16string_view nameSpacePrefix = {});
    // Fills the adapter's result list; True when at least one node was found.
    bool SelectNodes(void* contextNode, int maxNodeCount = 0);

    int Count() const { return static_cast<int>(fList.size()); }
    TXMLXPath& Path(int i) { return *fList.at(static_cast<std::size_t>(i)); }
    TXMLXPathAdapter& Adapter() { return *fAdapter; }
    const std::u16string& NameSpaceURI() const { return fNameSpaceURI; }
    const std::u16string& NameSpacePrefix() const { return fNameSpacePrefix; }
    TXMLNameSpaceHandling NameSpaceHandling() const { return fNameSpaceHandling; }

private:
    bool SelectSimple(void* contextNode, int maxNodeCount);
    bool SelectGeneral(void* contextNode, int maxNodeCount);

    std::unique_ptr<TXMLXPathAdapter> fAdapter;
    std::vector<std::unique_ptr<TXMLXPath>> fList;
    std::u16string fNameSpaceURI, fNameSpacePrefix;
    TXMLNameSpaceHandling fNameSpaceHandling = nsNo;
};

// True when the expression, after an optional "@", is a single XML name, so that a direct child
// or attribute lookup answers it.
bool IsSimpleXPathName(std::u16string_view expression, std::u16string& name, bool& isAttribute);

}  // namespace xml
