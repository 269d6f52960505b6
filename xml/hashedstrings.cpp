/*
 * Keeps strings in a chained hash table that gives them dense integer ids, and builds a string map
 * whose values lie in a parallel array indexed by those ids. Add and IndexOf hash a key and walk
 * one bucket's chain, while Get goes straight to the slot. An item's slot, its Id and its place in
 * a chain must stay in step. During a batch of deletions the Ids may lag, so Add and IndexOf,
 * which return them, end the batch first.
 */
#include "xml/hashedstrings.h"

#include <algorithm>
#include <cassert>

#include "platform/rtl/exceptions.h"

namespace xml {

namespace {

// Bucket counts, taken in order as the table grows. With a prime modulus the high bits of the hash
// count too, not just the low ones that the last characters fill.
constexpr std::uint64_t kHashPrimes[] = {
    53,        97,        193,       389,       769,        1543,        3079,
    6151,      12289,     24593,     49157,     98317,      196613,      393241,
    786433,    1572869,   3145739,   6291469,   12582917,   25165843,    50331653,
    100663319, 201326611, 402653189, 805306457, 1610612741, 3221225473u, 4294967291u,
};

// Lowers A to Z only; accented letters keep their case. Hash and ItemTextEquals must fold alike,
// or equal keys would be sought in different buckets.
inline char16_t Fold(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

}  // namespace

TOHashedStrings::TOHashedStrings() {
    GrowBuckets();
}

// Rotates left by two bits, then XORs in the character. With 53 buckets "ab" gives 0x61, then
// 0x184 ^ 0x62 = 0x1E6 = 486, and 486 % 53 is bucket 9.
std::uint32_t TOHashedStrings::Hash(std::u16string_view key) const {
    std::uint32_t h = 0;
    for (char16_t c : key) {
        if (!fCaseSensitive) c = Fold(c);
        h = ((h << 2) | (h >> 30)) ^ c;
    }
    return h;
}

bool TOHashedStrings::ItemTextEquals(const TOHashItem& item, std::u16string_view key) const {
    if (item.Text.size() != key.size()) return false;
    if (fCaseSensitive) return item.Text == key;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (Fold(item.Text[i]) != Fold(key[i])) return false;
    return true;
}

POHashItem TOHashedStrings::FindItem(std::u16string_view key, std::size_t& bucket) const {
    bucket = Hash(key) % fBuckets.size();
    for (POHashItem item = fBuckets[bucket]; item != nullptr; item = item->Next)
        if (ItemTextEquals(*item, key)) return item;
    return nullptr;
}

void TOHashedStrings::AddToBucket(POHashItem item, std::size_t bucket) {
    item->Next = fBuckets[bucket];
    fBuckets[bucket] = item;
}

// Past the last prime the bucket count stays and only the id array doubles: longer chains, but
// no overflow of the capacity.
void TOHashedStrings::GrowBuckets() {
    std::size_t buckets = fBuckets.size();
    std::size_t capacity = fMaxItemsBeforeGrowBuckets * 2;
    if (fLastHashI < std::size(kHashPrimes)) {
        buckets = static_cast<std::size_t>(kHashPrimes[fLastHashI]);
        // Allows items for two thirds of the buckets: 53 give 35, 97 give 64.
        capacity = buckets * 2 / 3;
        ++fLastHashI;
    }
    // A new bucket count changes where a hash falls, so the chains are dropped and the live items
    // linked again below.
    fBuckets.assign(buckets, nullptr);
    fMaxItemsBeforeGrowBuckets = capacity;
    fItems.resize(std::max(capacity, static_cast<std::size_t>(fItemLength)));
    for (int i = 0; i < fNextItemId; ++i) {
        POHashItem item = fItems[static_cast<std::size_t>(i)].get();
        AddToBucket(item, Hash(item->Text) % fBuckets.size());
    }
}

int TOHashedStrings::Add(std::u16string_view text, bool& newEntry) {
    if (fBlockDelete > 0) EndDeleteForce();
    std::size_t bucket = 0;
    if (POHashItem found = FindItem(text, bucket)) {
        newEntry = false;
        return found->Id;
    }
    if (static_cast<std::size_t>(fNextItemId) == fMaxItemsBeforeGrowBuckets) {
        GrowBuckets();
        // FindItem worked out its bucket for the old bucket count.
        bucket = Hash(text) % fBuckets.size();
    }
    const auto index = static_cast<std::size_t>(fNextItemId);
    // An item is allocated only when Delete or Clear(false) has left no spare; otherwise the
    // spare's text is overwritten.
    if (fNextItemId == fItemLength) {
        fItems[index] = std::make_unique<TOHashItem>();
        ++fItemLength;
    }
    POHashItem item = fItems[index].get();
    item->Text.assign(text);
    item->Id = fNextItemId;
    AddToBucket(item, bucket);
    ++fNextItemId;
    newEntry = true;
    return item->Id;
}

int TOHashedStrings::IndexOf(std::u16string_view text) {
    if (fBlockDelete > 0) EndDeleteForce();
    std::size_t bucket = 0;
    const POHashItem item = FindItem(text, bucket);
    return item ? item->Id : -1;
}

void TOHashedStrings::CheckIndex(int id) const {
    if (id < 0 || id >= fNextItemId) throw rtl::EListError("List index out of range.");
}

const std::u16string& TOHashedStrings::Get(int id) const {
    CheckIndex(id);
    return fItems[static_cast<std::size_t>(id)]->Text;
}

POHashItem TOHashedStrings::GetItem(int id) const {
    CheckIndex(id);
    return fItems[static_cast<std::size_t>(id)].get();
}

// Moves the item behind the live ones and keeps it as a spare. Deleting id 1 from A, B, C, D
// orders the slots A, C, D, B; C and D then get ids 1 and 2, unless an open batch postpones the
// renumbering.
void TOHashedStrings::Delete(int id) {
    CheckIndex(id);
    const auto k = static_cast<std::size_t>(id);
    POHashItem r = fItems[k].get();
    std::rotate(fItems.begin() + static_cast<std::ptrdiff_t>(k),
                fItems.begin() + static_cast<std::ptrdiff_t>(k) + 1, fItems.begin() + fNextItemId);
    --fNextItemId;
    if (fBlockDelete == 0)
        for (int i = id; i < fNextItemId; ++i) fItems[static_cast<std::size_t>(i)]->Id = i;
    const std::size_t bucket = Hash(r->Text) % fBuckets.size();
    POHashItem* link = &fBuckets[bucket];
    while (*link != nullptr && *link != r) link = &(*link)->Next;
    assert(*link == r);
    if (*link == r) *link = r->Next;
    r->Next = nullptr;
}

// IndexOf ends an open batch, so deleting by text renumbers at once; only deletions by id gain
// from a batch.
bool TOHashedStrings::Delete(std::u16string_view text) {
    const int id = IndexOf(text);
    if (id < 0) return false;
    Delete(id);
    return true;
}

void TOHashedStrings::Clear(bool full) {
    fNextItemId = 0;
    if (full) {
        // The counters are zeroed before GrowBuckets, which then starts at the first prime with
        // nothing to relink.
        fItems.clear();
        fItemLength = 0;
        fLastHashI = 0;
        fMaxItemsBeforeGrowBuckets = 0;
        GrowBuckets();
    } else {
        std::fill(fBuckets.begin(), fBuckets.end(), nullptr);
    }
}

// Batches nest: the outermost end renumbers the live items in a single pass.
void TOHashedStrings::EndDelete() {
    if (fBlockDelete > 0) --fBlockDelete;
    if (fBlockDelete == 0)
        for (int i = 0; i < fNextItemId; ++i) fItems[static_cast<std::size_t>(i)]->Id = i;
}

void TOHashedStrings::EndDeleteForce() {
    if (fBlockDelete > 0) {
        fBlockDelete = 1;
        EndDelete();
    }
}

// Refused while items exist: their buckets were chosen by the other hash rule, and keys such as
// "A" and "a" could become equal.
void TOHashedStrings::SetCaseSensitive(bool value) {
    if (value == fCaseSensitive) return;
    if (fNextItemId > 0)
        throw rtl::Exception("TOHashedStrings: cannot set CaseSensitive to a non-empty list.");
    fCaseSensitive = value;
}

void TOHashedStrings::AssignTo(TOHashedStrings& dest) const {
    if (&dest == this) return;
    dest.Clear(false);
    while (dest.fMaxItemsBeforeGrowBuckets < static_cast<std::size_t>(fNextItemId)) dest.GrowBuckets();
    for (int i = 0; i < fNextItemId; ++i) dest.Add(fItems[static_cast<std::size_t>(i)]->Text);
}

// A new key's id equals the size of fValues before the call, so appending puts the value at that
// id.
int TOHashedStringDictionary::Add(std::u16string_view key, std::u16string_view value) {
    bool isNew = false;
    const int id = fKeys.Add(key, isNew);
    if (isNew)
        fValues.emplace_back(value);
    else
        fValues[static_cast<std::size_t>(id)].assign(value);
    return id;
}

bool TOHashedStringDictionary::TryGetValue(std::u16string_view key, std::u16string& value) {
    const int id = fKeys.IndexOf(key);
    if (id < 0) {
        value.clear();
        return false;
    }
    value = fValues[static_cast<std::size_t>(id)];
    return true;
}

void TOHashedStringDictionary::Clear() {
    if (Count() > 0) {
        fValues.clear();
        fKeys.Clear(true);
    }
}

const std::u16string& TOHashedStringDictionary::GetValue(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= fValues.size())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fValues[static_cast<std::size_t>(index)];
}

void TOHashedStringDictionary::SetValue(int index, std::u16string_view value) {
    if (index < 0 || static_cast<std::size_t>(index) >= fValues.size())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    fValues[static_cast<std::size_t>(index)].assign(value);
}

// A missing key and a key with an empty value both give an empty string; TryGetValue tells them
// apart.
std::u16string TOHashedStringDictionary::GetValueOfKey(std::u16string_view key) {
    std::u16string value;
    TryGetValue(key, value);
    return value;
}

void TOHashedStringDictionary::AssignTo(TOHashedStringDictionary& dest) const {
    if (&dest == this) return;
    fKeys.AssignTo(dest.fKeys);
    dest.fValues = fValues;
}

}  // namespace xml
