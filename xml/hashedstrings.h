/*
 * Pairs a hash table for finding ids by text with an array for finding text by id, and lays a
 * string map on top. An id is a position, so a deletion moves the ids above it down by one and ids
 * kept from before no longer fit. The map offers no deletion, which lets its values sit in a plain
 * array beside the keys.
 */
#pragma once
// Interned strings: each distinct string gets a small integer id, handed out 0, 1, 2, ... in order
// of first addition, with fast lookups both ways. Not thread-safe; one table per document.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xml {

struct TOHashItem {
    TOHashItem* Next = nullptr;
    std::u16string Text;
    int Id = 0;
};
using POHashItem = TOHashItem*;

class TOHashedStrings {
public:
    TOHashedStrings();
    virtual ~TOHashedStrings() = default;
    TOHashedStrings(const TOHashedStrings&) = delete;
    TOHashedStrings& operator=(const TOHashedStrings&) = delete;

    virtual int Add(std::u16string_view text, bool& newEntry);
    int Add(std::u16string_view text) {
        bool newEntry = false;
        return Add(text, newEntry);
    }
    // Not const: it may end a batch of deletions and renumber the items.
    int IndexOf(std::u16string_view text);
    // The reference survives growth, since items are held by pointer. After a deletion or
    // Clear(false) a later Add may overwrite the text in place, and Clear(true) frees it.
    const std::u16string& Get(int id) const;
    POHashItem GetItem(int id) const;
    virtual void Delete(int id);
    bool Delete(std::u16string_view text);
    virtual void Clear(bool full);
    // Postpones renumbering, so that several deletions by id cost one pass. Delete still takes
    // current positions: after deleting 2, the item that followed it is now at 2.
    void BeginDelete() { ++fBlockDelete; }
    void EndDelete();
    void EndDeleteForce();

    int Count() const { return fNextItemId; }
    bool CaseSensitive() const { return fCaseSensitive; }
    void SetCaseSensitive(bool value);
    void AssignTo(TOHashedStrings& dest) const;

private:
    std::uint32_t Hash(std::u16string_view key) const;
    bool ItemTextEquals(const TOHashItem& item, std::u16string_view key) const;
    POHashItem FindItem(std::u16string_view key, std::size_t& bucket) const;
    void GrowBuckets();
    void AddToBucket(POHashItem item, std::size_t bucket);
    void CheckIndex(int id) const;

    bool fCaseSensitive = true;
    // Owns the items: live ones first, in id order, then spares, then empty slots.
    std::vector<std::unique_ptr<TOHashItem>> fItems;
    int fNextItemId = 0;
    // Number of allocated items, live and spare; at least fNextItemId.
    int fItemLength = 0;
    std::size_t fMaxItemsBeforeGrowBuckets = 0;
    std::vector<POHashItem> fBuckets;
    // Index of the next prime to use, not of the one in use.
    std::size_t fLastHashI = 0;
    int fBlockDelete = 0;
};

// A string-to-string map on interned keys; the value of the key with id i is the i-th value.
class TOHashedStringDictionary {
public:
    TOHashedStringDictionary() = default;
    int Add(std::u16string_view key, std::u16string_view value);
    bool TryGetValue(std::u16string_view key, std::u16string& value);
    int IndexOf(std::u16string_view key) { return fKeys.IndexOf(key); }
    int Count() const { return fKeys.Count(); }
    void Clear();
    const std::u16string& GetKey(int index) const { return fKeys.Get(index); }
    const std::u16string& GetValue(int index) const;
    void SetValue(int index, std::u16string_view value);
    std::u16string GetValueOfKey(std::u16string_view key);
    void SetValueOfKey(std::u16string_view key, std::u16string_view value) { Add(key, value); }
    std::pair<std::u16string, std::u16string> GetPair(int index) const {
        return {GetKey(index), GetValue(index)};
    }
    bool CaseSensitive() const { return fKeys.CaseSensitive(); }
    void SetCaseSensitive(bool value) { fKeys.SetCaseSensitive(value); }
    void AssignTo(TOHashedStringDictionary& dest) const;

    // Starts before the first pair, so MoveNext must come before Current. It holds a pointer, so
    // the dictionary has to outlive it.
    class TEnum {
    public:
        explicit TEnum(const TOHashedStringDictionary& d) : fDictionary(&d) {}
        bool MoveNext() {
            if (fIndex >= fDictionary->Count() - 1) return false;
            ++fIndex;
            return true;
        }
        std::pair<std::u16string, std::u16string> Current() const { return fDictionary->GetPair(fIndex); }

    private:
        int fIndex = -1;
        const TOHashedStringDictionary* fDictionary;
    };
    TEnum GetEnumerator() const { return TEnum(*this); }

private:
    TOHashedStrings fKeys;
    std::vector<std::u16string> fValues;
};

}  // namespace xml
