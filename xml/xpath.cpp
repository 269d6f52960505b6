/*
 * Parses a subset of XPath and selects nodes from a tree seen only through an adapter and opaque
 * node pointers. An expression is split at '|' into paths and each path at '/' into steps; a step
 * turns its names into string ids while loading, so matching mostly compares integers. Loading
 * must come before SelectNodes, which walks the steps from the context node and puts hits in the
 * adapter's result list. A single path without a "//" step takes a direct walk; anything else is
 * collected, put in order and freed of duplicates first.
 */
#include "xml/xpath.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "platform/os/codepages.h"

namespace xml {

namespace {

std::string U8(std::u16string_view s) {
    return os::Utf16ToUtf8(s);
}

[[noreturn]] void NotSupported(std::u16string_view step) {
    throw EXmlXPathInvalidString("XPath is not supported.\r\nXPath: " + U8(step));
}

// Accepts an optional sign and then digits only; value changes only on success. The limit is
// tested after each digit, so the running total cannot overflow, and magnitudes above 2147483647
// are refused.
bool ParseInteger(std::u16string_view s, int& value) {
    if (s.empty()) return false;
    std::size_t i = 0;
    bool negative = false;
    if (IsSignChar(s[0])) {
        negative = s[0] == u'-';
        i = 1;
    }
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!IsDecimalDigitChar(s[i])) return false;
        v = v * 10 + (s[i] - u'0');
        if (v > 0x7FFFFFFF) return false;
    }
    value = static_cast<int>(negative ? -v : v);
    return true;
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    return TextToLower(a) == TextToLower(b);
}

bool IsName(std::u16string_view name) {
    if (name.empty() || !IsXMLNameStartChar(name[0])) return false;
    for (char16_t c : name.substr(1))
        if (!IsXMLNameChar(c)) return false;
    return true;
}

}  // namespace

// Recognises expressions that are just a name: "@id" gives name "id" with isAttribute true, while
// "a/b" and "*" fail. On failure name is left alone, but isAttribute has been set.
bool IsSimpleXPathName(std::u16string_view expression, std::u16string& name, bool& isAttribute) {
    isAttribute = !expression.empty() && expression[0] == u'@';
    std::u16string_view rest = isAttribute ? expression.substr(1) : expression;
    if (!IsName(rest)) return false;
    name = rest;
    return true;
}

// Looks up the ids for the plain name and, with nsFast, for the prefixed one; otherwise the second
// id is -1, which matches nothing. The owner's namespace fields must already be set. A name
// already in force is not looked up again.
void TXMLXPathSelector::SetElementName(std::u16string_view name, TXMLXPathAdapter& adapter) {
    if (fCheckElementName && fElementName == name) return;
    fElementName = name;
    fElementNameId = adapter.GetStringId(name);
    fElementNameNSId = fOwner->NameSpaceHandling() == nsFast
                           ? adapter.GetStringId(JoinQualifiedName(fOwner->NameSpacePrefix(), name))
                           : -1;
}

void TXMLXPathSelector::SetAttributeName(std::u16string_view name, TXMLXPathAdapter& adapter) {
    if (fCheckAttributeName && fAttributeName == name) return;
    fAttributeName = name;
    fAttributeNameId = adapter.GetStringId(name);
    fAttributeNameNSId = fOwner->NameSpaceHandling() == nsFast
                             ? adapter.GetStringId(JoinQualifiedName(fOwner->NameSpacePrefix(), name))
                             : -1;
}

// Sorts one step into its kind. An empty step means the document at the start of a path and all
// levels anywhere else: "/a//b" splits into "", "a", "" and "b", giving root, element a, all
// levels and element b.
void TXMLXPathSelector::LoadFromString(std::u16string_view stepText, bool isFirst) {
    TXMLXPathAdapter& adapter = fOwner->Adapter();
    const std::u16string step = TrimText(stepText);
    if (!step.empty() && step[0] == u'@') {
        fNodeType = xntAttribute;
        const std::u16string name = step.substr(1);
        // "@*" leaves fCheckAttributeName off, so any attribute matches.
        if (name != u"*") {
            SetAttributeName(name, adapter);
            fCheckAttributeName = true;
        }
        return;
    }
    if (EqualsIgnoreCase(step, u"node()")) {
        fNodeType = xntNode;
        return;
    }
    if (EqualsIgnoreCase(step, u"text()")) {
        fNodeType = xntText;
        return;
    }
    if (step.empty()) {
        fNodeType = isFirst ? xntRootElement : xntAllLevelsElement;
        return;
    }
    if (step == u"..") {
        fNodeType = xntParentElement;
        return;
    }
    if (step == u".") {
        fNodeType = xntCurrentElement;
        return;
    }
    fNodeType = xntElement;
    std::u16string name = step;
    const std::size_t open = step.find(u'[');
    if (open != std::u16string::npos) {
        // The text from the first '[' to the final ']' is one predicate, so "a[1][2]" yields
        // "1][2" and is refused below.
        if (step.back() != u']') NotSupported(step);
        name = TrimText(std::u16string_view(step).substr(0, open));
        const std::u16string predicate =
            TrimText(std::u16string_view(step).substr(open + 1, step.size() - open - 2));
        int number = 0;
        if (ParseInteger(predicate, number)) {
            fCheckIndexFromStart = true;
            // XPath counts from 1 and MatchesNodeIndex from 0, so "[1]" is stored as 0. "[0]"
            // becomes -1 and matches no node.
            fIndexInParent = number - 1;
        } else if (predicate.starts_with(u"last()")) {
            // Skips the six characters of "last()". What remains is an offset from the last match:
            // nothing gives 0, and "last() - 1" is compacted to "-1" and stored as -1. The sign is
            // required, so "last()5" is refused.
            const std::u16string rest = TrimText(std::u16string_view(predicate).substr(6));
            fCheckIndexFromEnd = true;
            fIndexInParent = 0;
            if (!rest.empty()) {
                std::u16string compact;
                for (char16_t c : rest)
                    if (!IsXMLWhiteSpaceChar(c)) compact += c;
                if (!ParseInteger(compact, fIndexInParent) || !IsSignChar(compact[0]))
                    throw EXmlXPathInvalidString("XPath predicate \"" + U8(predicate) +
                                                 "\" is not supported.\r\nXPath: " + U8(step));
            }
        } else if (!predicate.empty() && predicate[0] == u'@') {
            // The name runs from after '@' up to '=': in "@id='x'" the sign is at 3, so two
            // characters from index 1 give "id". Without '=' the rest of the predicate is the name
            // and only the attribute's presence is tested.
            const std::size_t eq = predicate.find(u'=');
            const std::u16string attrName = TrimText(std::u16string_view(predicate).substr(
                1, eq == std::u16string::npos ? std::u16string::npos : eq - 1));
            std::u16string value = eq == std::u16string::npos
                                       ? std::u16string()
                                       : TrimText(std::u16string_view(predicate).substr(eq + 1));
            // A quoted value must end with the quote it starts with, and both are removed. An
            // unquoted value is taken as it is.
            if (!value.empty() && (value[0] == u'"' || value[0] == u'\'')) {
                if (value.size() < 2 || value.back() != value[0])
                    throw EXmlXPathInvalidString("XPath predicate \"" + U8(value) +
                                                 "\" is not valid.\r\nXPath: " + U8(step));
                value = value.substr(1, value.size() - 2);
            }
            SetAttributeName(attrName, adapter);
            fCheckAttributeName = true;
            if (!value.empty()) {
                fCheckAttributeValue = true;
                fAttributeValueId = adapter.GetStringId(value);
            }
        } else {
            throw EXmlXPathInvalidString("XPath predicate \"" + U8(predicate) +
                                         "\" is not supported.\r\nXPath: " + U8(step));
        }
    }
    if (name != u"*") {
        SetElementName(name, adapter);
        fCheckElementName = true;
    }
}

// Compares a node's name id with the ids of the step. nsNo takes the plain name, nsFast the
// prefixed name, and nsFull asks the adapter which qualified names stand for the URI at this node.
// The tests for ids of at least 0 keep an unset -1 from matching.
bool TXMLXPathSelector::NameMatches(void* node, int nameId, int plainId, int nsId, const std::u16string& name,
                                    TXMLXPathAdapter& adapter, bool attribute) {
    switch (fOwner->NameSpaceHandling()) {
        case nsNo: return nameId >= 0 && nameId == plainId;
        case nsFast:
            if (nsId >= 0 && nameId == nsId) return true;
            // An attribute without a prefix counts when its parent element has the wanted one:
            // with prefix p, "id" matches on an element p:a but not on a.
            if (attribute && plainId >= 0 && nameId == plainId) {
                void* parent = adapter.GetNodeParent(node);
                return parent != nullptr &&
                       adapter.GetNodeNamespacePrefix(parent) == fOwner->NameSpacePrefix();
            }
            return false;
        case nsFull: {
            void* scope = node;
            if (attribute) {
                scope = adapter.GetNodeParent(node);
                if (scope == nullptr) return false;
                if (plainId >= 0 && nameId == plainId &&
                    adapter.GetNodeNamespaceURI(scope) == fOwner->NameSpaceURI())
                    return true;
            }
            std::vector<int> ids;
            adapter.NodeFindQualifiedNames(scope, fOwner->NameSpaceURI(), name, ids);
            // The binary search relies on the adapter delivering ids in ascending order.
            return std::binary_search(ids.begin(), ids.end(), nameId);
        }
    }
    return false;
}

// Tests kind, name and attribute predicate, but not position, which depends on the other matches
// and is left to MatchesNodeIndex. Root, parent and current steps end in the default branch, since
// the walks treat them as moves and not as filters.
bool TXMLXPathSelector::MatchesNode(void* node, TXMLXPathAdapter& adapter) {
    TXMLXPathNodeInfo info;
    adapter.GetNodeInfo(node, info);
    switch (fNodeType) {
        case xntAllLevelsElement: return info.NodeType == ntElement;
        case xntNode:
            return info.NodeType == ntElement || info.NodeType == ntAttribute || info.NodeType == ntText ||
                   info.NodeType == ntCData;
        case xntText: return info.NodeType == ntText || info.NodeType == ntCData;
        case xntElement: {
            if (info.NodeType != ntElement) return false;
            if (fCheckElementName && !NameMatches(node, info.NodeNameId, fElementNameId, fElementNameNSId,
                                                  fElementName, adapter, false))
                return false;
            if (fCheckAttributeName) {
                void* attr = adapter.NodeFindAttribute(
                    node, fOwner->NameSpaceURI(), fOwner->NameSpacePrefix(), fAttributeName, fAttributeNameId,
                    fAttributeNameNSId, fOwner->NameSpaceHandling());
                if (attr == nullptr) return false;
                if (fCheckAttributeValue && adapter.GetNodeValueId(attr) != fAttributeValueId) return false;
            }
            return true;
        }
        case xntAttribute:
            if (info.NodeType != ntAttribute) return false;
            if (fCheckAttributeName && !NameMatches(node, info.NodeNameId, fAttributeNameId,
                                                    fAttributeNameNSId, fAttributeName, adapter, true))
                return false;
            return !fCheckAttributeValue || info.NodeValueId == fAttributeValueId;
        default: return false;
    }
}

// Both numbers refer to the list of matches. With three matches lastIndex is 2, so "last()-1"
// selects index 1, the middle one. A step without a position predicate accepts every index.
bool TXMLXPathSelector::MatchesNodeIndex(int index, int lastIndex) const {
    if (fCheckIndexFromStart) return index == fIndexInParent;
    if (fCheckIndexFromEnd) return index == lastIndex + fIndexInParent;
    return true;
}

void TXMLXPath::LoadFromString(std::u16string_view path) {
    fSteps.clear();
    if (path.empty()) return;
    std::vector<std::u16string> parts;
    // Quotes are taken into account so that a '/' inside a predicate value does not split the
    // step.
    SplitText(path, u'/', parts, true);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto step = std::make_unique<TXMLXPathSelector>(*fOwner, static_cast<int>(i));
        step->LoadFromString(parts[i], i == 0);
        fSteps.push_back(std::move(step));
    }
}

void TXMLXPathList::LoadFromString(std::u16string_view expression, std::u16string_view nameSpaceURI,
                                   std::u16string_view nameSpacePrefix) {
    if (expression.empty()) throw EXmlXPathInvalidString("XPath cannot be empty.");
    // Set before any path is parsed, because the selectors read these fields when they look up
    // their ids.
    fNameSpaceURI = nameSpaceURI;
    fNameSpacePrefix = nameSpacePrefix;
    // A prefix wins even if a URI is given too; the URI decides only when the prefix is empty.
    fNameSpaceHandling = !fNameSpacePrefix.empty() ? nsFast : (!fNameSpaceURI.empty() ? nsFull : nsNo);
    fList.clear();
    std::vector<std::u16string> parts;
    SplitText(expression, u'|', parts, true);
    for (const auto& part : parts) {
        auto path = std::make_unique<TXMLXPath>(*this);
        path->LoadFromString(part);
        fList.push_back(std::move(path));
    }
}

namespace {

// Children that pass a step, each with its index among them; the callback gets those that also
// pass the position check.
template <class F>
void ForMatchingChildren(TXMLXPathSelector& step, TXMLXPathAdapter& adapter, void* node, F&& f) {
    if (!adapter.NodeHasChildNodes(node)) return;
    TXMLXPathNodeList children;
    adapter.GetNodeChildren(node, children);
    // The matches are gathered first because "last()" needs their count. Positions run among
    // matches, not among all children: for children a, b, a the step "a[2]" finds two matches and
    // picks index 1, the second a. With no match last is -1 and the loop is skipped.
    TXMLXPathNodeList matching;
    for (void* c : children)
        if (step.MatchesNode(c, adapter)) matching.push_back(c);
    const int last = static_cast<int>(matching.size()) - 1;
    for (int i = 0; i <= last; ++i)
        if (step.MatchesNodeIndex(i, last)) f(matching[static_cast<std::size_t>(i)]);
}

template <class F>
void ForMatchingAttributes(TXMLXPathSelector& step, TXMLXPathList& list, void* node, F&& f) {
    TXMLXPathAdapter& adapter = list.Adapter();
    if (!adapter.NodeHasAttributes(node)) return;
    // A named attribute is looked up directly. Attribute steps without a name, and node(), go
    // through the whole list below. Position predicates are not applied to attributes.
    if (step.NodeType() == xntAttribute && step.CheckAttributeName()) {
        void* a = adapter.NodeFindAttribute(node, list.NameSpaceURI(), list.NameSpacePrefix(),
                                            step.AttributeName(), step.AttributeNameId(),
                                            step.AttributeNameNSId(), list.NameSpaceHandling());
        if (a != nullptr &&
            (!step.CheckAttributeValue() || adapter.GetNodeValueId(a) == step.AttributeValueId()))
            f(a);
        return;
    }
    TXMLXPathNodeList attrs;
    adapter.GetNodeAttributes(node, attrs);
    for (void* a : attrs)
        if (step.MatchesNode(a, adapter)) f(a);
}

}  // namespace

// Relies on SelectNodes having made sure that there is exactly one path. Nodes are delivered in
// the order the walk reaches them, and the result list is created at the first hit, so a search
// without hits creates none.
bool TXMLXPathList::SelectSimple(void* contextNode, int maxNodeCount) {
    TXMLXPath& path = *fList.front();
    bool found = false;
    int added = 0;
    // A node reached twice (a/.. from several children) is listed once.
    std::unordered_set<void*> seen;
    TXMLXPathAdapter& adapter = *fAdapter;
    // Steps are walked depth-first; the depth is the number of steps, not of the tree.
    auto walk = [&](auto& self, void* node, int index) -> void {
        if (index == path.Count()) {
            // Zero or a negative maximum means no limit. Later hits are dropped here while the
            // walk runs on.
            if (maxNodeCount > 0 && added >= maxNodeCount) return;
            if (!seen.insert(node).second) return;
            if (!found) adapter.CreateResNodeList();
            found = true;
            adapter.AddNodeToResList(node);
            ++added;
            return;
        }
        TXMLXPathSelector& step = path.Step(index);
        switch (step.NodeType()) {
            case xntParentElement:
                if (void* p = adapter.GetNodeParent(node)) self(self, p, index + 1);
                return;
            // Moves to the document node, not to its root element, so in "/a" the next step tests
            // the document's children.
            case xntRootElement: self(self, adapter.GetNodeDOMDocument(node), index + 1); return;
            case xntCurrentElement: self(self, node, index + 1); return;
            default: break;
        }
        // Only node() enters both branches, attributes before children; an attribute step takes
        // the first and element or text steps the second.
        if (step.NodeType() == xntNode || step.NodeType() == xntAttribute)
            ForMatchingAttributes(step, *this, node, [&](void* a) { self(self, a, index + 1); });
        if (step.NodeType() != xntAttribute)
            ForMatchingChildren(step, adapter, node, [&](void* c) { self(self, c, index + 1); });
    };
    walk(walk, contextNode, 0);
    return found;
}

// Runs every path over a numbered document, collects all hits with their numbers, then sorts,
// removes duplicates and applies the limit. The numbers make hits from different paths comparable.
bool TXMLXPathList::SelectGeneral(void* contextNode, int maxNodeCount) {
    TXMLXPathAdapter& adapter = *fAdapter;
    // Attributes are numbered only if some step can select them. A node without a number is
    // dropped at the start of run, so leaving out a step kind here would lose its hits.
    bool attributes = false;
    for (auto& p : fList)
        for (int i = 0; i < p->Count(); ++i)
            if (p->Step(i).NodeType() == xntNode || p->Step(i).NodeType() == xntAttribute) attributes = true;
    // Numbering the whole document keeps every node any path can reach comparable.
    TXMLXPathIdTree ids;
    adapter.BuildIdTree(adapter.GetNodeDOMDocument(contextNode), -1, attributes, ids);

    std::vector<std::pair<std::size_t, void*>> results;
    // Holds pairs of step index and node number, so a step is applied to a node once per path. It
    // is cleared between paths because the indexes belong to one path.
    std::set<std::pair<int, std::size_t>> visited;
    for (auto& pathPtr : fList) {
        TXMLXPath& path = *pathPtr;
        visited.clear();
        auto run = [&](auto& self, void* node, int index) -> void {
            const auto id = ids.find(node);
            if (id == ids.end()) return;
            if (index == path.Count()) {
                results.emplace_back(id->second, node);
                return;
            }
            if (!visited.emplace(index, id->second).second) return;
            TXMLXPathSelector& step = path.Step(index);
            switch (step.NodeType()) {
                case xntParentElement:
                    if (void* p = adapter.GetNodeParent(node)) self(self, p, index + 1);
                    return;
                case xntRootElement: self(self, adapter.GetNodeDOMDocument(node), index + 1); return;
                case xntCurrentElement: self(self, node, index + 1); return;
                case xntAllLevelsElement: {
                    // The next step applies to the node and to every element below it; the
                    // descendants are walked with a list, not by recursion, so depth costs no stack.
                    self(self, node, index + 1);
                    TXMLXPathNodeList pending{node};
                    TXMLXPathNodeList children;
                    while (!pending.empty()) {
                        void* n = pending.back();
                        pending.pop_back();
                        if (!adapter.NodeHasChildNodes(n)) continue;
                        children.clear();
                        adapter.GetNodeChildren(n, children);
                        for (auto it = children.rbegin(); it != children.rend(); ++it) {
                            if (adapter.GetNodeType(*it) != ntElement) continue;
                            // Marks the child for this same step. In "//a//b" with nested a
                            // elements, the descent from the outer one marks the inner one, whose
                            // own turn at the second "//" then ends at once. Visiting order does
                            // not matter, as the results are sorted later.
                            if (!visited.emplace(index, ids.count(*it) ? ids[*it] : 0).second) continue;
                            self(self, *it, index + 1);
                            pending.push_back(*it);
                        }
                    }
                    return;
                }
                default: break;
            }
            if (step.NodeType() == xntNode || step.NodeType() == xntAttribute)
                ForMatchingAttributes(step, *this, node, [&](void* a) { self(self, a, index + 1); });
            if (step.NodeType() != xntAttribute)
                ForMatchingChildren(step, adapter, node, [&](void* c) { self(self, c, index + 1); });
        };
        run(run, contextNode, 0);
    }
    if (results.empty()) return false;
    // Sorting by number also puts equal entries side by side, which std::unique needs; "a|a" thus
    // yields each node once.
    std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    results.erase(std::unique(results.begin(), results.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  results.end());
    adapter.CreateResNodeList();
    int added = 0;
    for (const auto& r : results) {
        // Applied after sorting, so the nodes kept are those with the lowest numbers, whichever
        // path found them.
        if (maxNodeCount > 0 && added >= maxNodeCount) break;
        adapter.AddNodeToResList(r.second);
        ++added;
    }
    return true;
}

// Returns true only if at least one node went into the result list. "a/b" takes the direct walk,
// while "//a" and "a|b" need the general one because their hits can overlap or arrive out of
// order.
bool TXMLXPathList::SelectNodes(void* contextNode, int maxNodeCount) {
    if (fList.empty() || contextNode == nullptr) return false;
    bool simple = fList.size() == 1;
    if (simple)
        for (int i = 0; i < fList.front()->Count(); ++i)
            if (fList.front()->Step(i).NodeType() == xntAllLevelsElement) simple = false;
    return simple ? SelectSimple(contextNode, maxNodeCount) : SelectGeneral(contextNode, maxNodeCount);
}

}  // namespace xml
