/*
 * Entries live in a vector of separately allocated key-value items and can be reached by position
 * or by key. The accessors by key turn the key into a position with IndexOf and then use the
 * accessors by position, which go through Item. A value is one pointer-sized integer that the
 * typed getters and setters merely reinterpret, so callers must read it back as the type they
 * stored. Those setters write straight into the item, without Notify, sorting or a duplicate
 * check.
 */
#pragma once
// An ordered list of integer keys, each with one pointer-sized value, optionally kept sorted
// (binary search) with a duplicate policy, optionally owning objects stored as values, reporting
// every insertion and removal. The DOM uses it as a sorted set of interned string ids.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "xml/streams.h"

namespace xml {

// Objects a dictionary can own.
class TODictionaryObject {
public:
    virtual ~TODictionaryObject() = default;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };
enum TODictionarySorted { soNone, soAscending, soDescending };
enum TCollectionNotification { cnAdded, cnRemoved, cnExtracted };

struct TODictionaryItem {
    std::intptr_t Key = 0;
    std::intptr_t Value = 0;  // read and written as an object, a pointer or an integer
};
using PODictionaryItem = TODictionaryItem*;

class TODictionary {
public:
    using TODictionaryChange =
        std::function<void(TODictionary* sender, std::intptr_t key, TCollectionNotification action)>;

    TODictionary(TDuplicates duplicates = dupIgnore, TODictionarySorted sorted = soNone,
                 bool ownsObjects = false)
        : fDuplicates(duplicates), fSorted(sorted), fOwnsObjects(ownsObjects) {}
    // Clear runs in the destructor body, while fItems and fOnChange still exist, so whatever it
    // calls can still use them.
    ~TODictionary() { Clear(); }
    TODictionary(const TODictionary&) = delete;
    TODictionary& operator=(const TODictionary&) = delete;

    int Count() const { return static_cast<int>(fItems.size()); }
    int Add(std::intptr_t key);
    // A pointer to a class derived from TODictionaryObject picks this overload over the void* one,
    // since conversion to a base class ranks above conversion to void*.
    int Add(std::intptr_t key, TODictionaryObject* object);
    int Add(std::intptr_t key, void* pointer);
    int Add(std::intptr_t key, std::intptr_t integer);
    void Insert(int index, std::intptr_t key);
    bool Find(std::intptr_t key, int& index) const;
    int IndexOf(std::intptr_t key) const;
    int Remove(std::intptr_t key);
    std::intptr_t Extract(std::intptr_t key);
    void Delete(int index);
    void Clear();
    std::intptr_t First() const { return GetKey(0); }
    // There is no test for an empty list: Count() is then 0 and Item is asked for index -1.
    std::intptr_t Last() const { return GetKey(Count() - 1); }
    void Move(int curIndex, int newIndex);
    void Exchange(int index1, int index2);

    bool TryGetValue(std::intptr_t key, TODictionaryObject*& object) const;
    bool TryGetValue(std::intptr_t key, void*& pointer) const;
    bool TryGetValue(std::intptr_t key, int& integer) const;
    bool TryGetValue(std::intptr_t key, std::int64_t& integer) const;

    std::intptr_t GetKey(int index) const { return Item(index)->Key; }
    // The item stays where it is, so on a sorted list the new key must still fit between its
    // neighbours. In 10, 20, 30 the middle key may become 25 but not 35, or a binary search could
    // miss entries.
    void SetKey(int index, std::intptr_t key) { Item(index)->Key = key; }
    TODictionaryObject* GetObject(int index) const {
        return reinterpret_cast<TODictionaryObject*>(Item(index)->Value);
    }
    // Overwrites the slot without deleting the object it held, even when fOwnsObjects is set; the
    // caller has to deal with the old one.
    void SetObject(int index, TODictionaryObject* object) {
        Item(index)->Value = reinterpret_cast<std::intptr_t>(object);
    }
    void* GetPointer(int index) const { return reinterpret_cast<void*>(Item(index)->Value); }
    void SetPointer(int index, void* pointer) {
        Item(index)->Value = reinterpret_cast<std::intptr_t>(pointer);
    }
    std::intptr_t GetInteger(int index) const { return Item(index)->Value; }
    void SetInteger(int index, std::intptr_t value) { Item(index)->Value = value; }
    TODictionaryObject* GetObjectOfKey(std::intptr_t key) const { return GetObject(IndexOf(key)); }
    void SetObjectOfKey(std::intptr_t key, TODictionaryObject* o) { SetObject(IndexOf(key), o); }
    void* GetPointerOfKey(std::intptr_t key) const { return GetPointer(IndexOf(key)); }
    void SetPointerOfKey(std::intptr_t key, void* p) { SetPointer(IndexOf(key), p); }
    std::intptr_t GetIntegerOfKey(std::intptr_t key) const { return GetInteger(IndexOf(key)); }
    void SetIntegerOfKey(std::intptr_t key, std::intptr_t v) { SetInteger(IndexOf(key), v); }
    PODictionaryItem GetItem(int index) const { return Item(index); }

    void DefaultSort(bool ascending);
    void Assign(const TODictionary& source);
    // Our own stream format: the key count, then each key, all as little-endian 64-bit integers.
    void WriteData(TStream& stream) const;
    void ReadData(TStream& stream);

    bool Loading() const { return fLoading; }
    TDuplicates Duplicates() const { return fDuplicates; }
    // Only stores the policy; keys already in the list are not checked against it.
    void SetDuplicates(TDuplicates d) { fDuplicates = d; }
    TODictionarySorted Sorted() const { return fSorted; }
    void SetSorted(TODictionarySorted sorted);
    bool OwnsObjects() const { return fOwnsObjects; }
    void SetOwnsObjects(bool v) { fOwnsObjects = v; }
    const TODictionaryChange& OnChange() const { return fOnChange; }
    void SetOnChange(TODictionaryChange handler) { fOnChange = std::move(handler); }

private:
    PODictionaryItem Item(int index) const;
    void Notify(const TODictionaryItem& item, TCollectionNotification action);

    // Each item has its own allocation, so growth of the vector moves only the owning pointers and
    // a PODictionaryItem from GetItem stays valid.
    std::vector<std::unique_ptr<TODictionaryItem>> fItems;
    TODictionaryChange fOnChange;
    bool fLoading = false;
    TDuplicates fDuplicates;
    TODictionarySorted fSorted;
    bool fOwnsObjects;
};

}  // namespace xml
