/*
 * Holds an ordered list of node pointers, which may contain the same node more than once. Removing
 * an entry erases only the pointer and leaves the node alone. Name lookups go through the string
 * table of the first node's document and compare ids. GetNext and GetPrevious share one remembered
 * position, so a walk need not search for its current node at each step.
 */
#include "xml/dom.h"

#include <algorithm>
#include <utility>

namespace xml {

void TXMLResNodeList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw rtl::EListError("Argument out of range");
}

int TXMLResNodeList::Add(TXMLNode* node) {
    fList.push_back(node);
    return Count() - 1;
}

TXMLNode* TXMLResNodeList::AddNode(TXMLNode* node) {
    fList.push_back(node);
    return node;
}

// Removes the first occurrence only; a node that is not listed is ignored.
void TXMLResNodeList::Delete(TXMLNode* node) {
    const int i = IndexOf(node);
    if (i >= 0) fList.erase(fList.begin() + i);
}

void TXMLResNodeList::Delete(std::u16string_view name) {
    const int i = IndexOf(name);
    if (i >= 0) fList.erase(fList.begin() + i);
}

void TXMLResNodeList::Delete(int index) {
    // An index out of range is ignored here, whereas Get, Insert and Move throw.
    if (index >= 0 && index < Count()) fList.erase(fList.begin() + index);
}

TXMLNode* TXMLResNodeList::Get(int index) const {
    CheckIndex(index);
    return fList[static_cast<std::size_t>(index)];
}

int TXMLResNodeList::IndexOf(const TXMLNode* node) const {
    const auto it = std::find(fList.begin(), fList.end(), node);
    return it == fList.end() ? -1 : static_cast<int>(it - fList.begin());
}

int TXMLResNodeList::IndexOf(std::u16string_view name, TXMLNode*& node) const {
    node = nullptr;
    if (fList.empty()) return -1;
    // The name is turned into an id once, by the first node's document. The comparison is
    // meaningful only if the other nodes share that document's string table.
    const int id = fList.front()->OwnerDocument()->IndexOfString(name);
    if (id < 0) return -1;
    for (std::size_t i = 0; i < fList.size(); ++i)
        if (fList[i]->NodeNameId() == id) {
            node = fList[i];
            return static_cast<int>(i);
        }
    return -1;
}

int TXMLResNodeList::IndexOf(std::u16string_view name) const {
    TXMLNode* node = nullptr;
    return IndexOf(name, node);
}

TXMLNode* TXMLResNodeList::FindNode(std::u16string_view name) const {
    TXMLNode* node = nullptr;
    IndexOf(name, node);
    return node;
}

void TXMLResNodeList::Insert(int index, TXMLNode* node) {
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count()) throw rtl::EListError("Argument out of range");
    fList.insert(fList.begin() + index, node);
}

int TXMLResNodeList::Remove(TXMLNode* node) {
    const int i = IndexOf(node);
    if (i >= 0) fList.erase(fList.begin() + i);
    return i;
}

void TXMLResNodeList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(fList[static_cast<std::size_t>(index1)], fList[static_cast<std::size_t>(index2)]);
}

void TXMLResNodeList::Exchange(TXMLNode* node1, TXMLNode* node2) {
    // A node that is not listed yields -1, which the index version rejects with an exception
    // before anything is swapped.
    Exchange(IndexOf(node1), IndexOf(node2));
}

void TXMLResNodeList::Move(int curIndex, int newIndex) {
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    TXMLNode* n = fList[static_cast<std::size_t>(curIndex)];
    fList.erase(fList.begin() + curIndex);
    // newIndex is the final position, counted after the removal: moving 0 to 2 in A, B, C, D gives
    // B, C, A, D.
    fList.insert(fList.begin() + newIndex, n);
}

// A null node starts the walk, at the first entry going forward and at the last going back.
bool TXMLResNodeList::Step(TXMLNode*& node, int step) {
    if (fList.empty()) {
        node = nullptr;
        return false;
    }
    if (node == nullptr) {
        fIteratorCurrent = step > 0 ? 0 : Count() - 1;
        node = fList[static_cast<std::size_t>(fIteratorCurrent)];
        return true;
    }
    // The remembered position is used only if it still holds the caller's node. Otherwise the node
    // is searched for, which finds its first occurrence.
    if (fIteratorCurrent < 0 || fIteratorCurrent >= Count() ||
        fList[static_cast<std::size_t>(fIteratorCurrent)] != node) {
        const int i = IndexOf(node);
        // For an unlisted node the caller's pointer stays unchanged, unlike at the end of the
        // walk.
        if (i < 0) return false;
        fIteratorCurrent = i;
    }
    fIteratorCurrent += step;
    if (fIteratorCurrent < 0 || fIteratorCurrent >= Count()) {
        // Null marks the end, so calling again with it starts a new walk.
        node = nullptr;
        return false;
    }
    node = fList[static_cast<std::size_t>(fIteratorCurrent)];
    return true;
}

bool TXMLResNodeList::GetNext(TXMLNode*& node) {
    return Step(node, 1);
}
bool TXMLResNodeList::GetPrevious(TXMLNode*& node) {
    return Step(node, -1);
}

}  // namespace xml
