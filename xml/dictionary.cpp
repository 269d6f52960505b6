/*
 * Keeps a list of integer keys, each with a value that may be an owned object, either in caller
 * order or sorted by key. While a sort order is set, Find locates keys by binary search and Add
 * picks the position; otherwise lookups scan from the front. Additions and removals go through
 * Notify, which calls the change handler and frees owned objects. Streams and Assign carry keys
 * only, not values.
 */
#include "xml/dictionary.h"

#include <algorithm>
#include <string>

namespace xml {

// The pointer stays owned by the list. Items are allocated one by one, so it survives growth and
// reordering, but not removal of the item. Other methods call this just for its range check.
PODictionaryItem TODictionary::Item(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fItems[static_cast<std::size_t>(index)].get();
}

// Deletion of an owned object comes after the handler has run, and only for cnRemoved; cnExtracted
// leaves the object alive.
void TODictionary::Notify(const TODictionaryItem& item, TCollectionNotification action) {
    if (fOnChange) fOnChange(this, item.Key, action);
    if (action == cnRemoved && fOwnsObjects) delete reinterpret_cast<TODictionaryObject*>(item.Value);
}

// Needs items in fSorted order. On a miss, index is where the key would be inserted, 0 for an
// empty list.
bool TODictionary::Find(std::intptr_t key, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const std::intptr_t k = fItems[static_cast<std::size_t>(mid)]->Key;
        int c = k == key ? 0 : (k < key ? -1 : 1);
        // Flipping the sign lets the same loop search a descending list.
        if (fSorted == soDescending) c = -c;
        if (c < 0) {
            lo = mid + 1;
        } else {
            // With dupAccept the search goes on to the left after a hit, so index ends at the
            // first equal key: 3 in 1, 3, 3, 5 gives 1. Otherwise setting lo to mid ends the loop
            // at once.
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (fDuplicates != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

// fDuplicates counts only while sorted; an unsorted list appends any key. With dupIgnore the
// result is the index of the existing item, and no notification is sent.
int TODictionary::Add(std::intptr_t key) {
    int index = Count();
    if (fSorted != soNone) {
        if (Find(key, index)) {
            if (fDuplicates == dupIgnore) return index;
            if (fDuplicates == dupError) throw rtl::EListError("ODictionary does not allow duplicates");
        }
    }
    index = std::clamp(index, 0, Count());
    auto item = std::make_unique<TODictionaryItem>();
    item->Key = key;
    TODictionaryItem& ref = *item;
    fItems.insert(fItems.begin() + index, std::move(item));
    Notify(ref, cnAdded);
    return index;
}

// The handler sees cnAdded before the value is set. If dupIgnore found an existing item, that item
// receives the value.
int TODictionary::Add(std::intptr_t key, TODictionaryObject* object) {
    const int i = Add(key);
    SetObject(i, object);
    return i;
}
int TODictionary::Add(std::intptr_t key, void* pointer) {
    const int i = Add(key);
    SetPointer(i, pointer);
    return i;
}
int TODictionary::Add(std::intptr_t key, std::intptr_t integer) {
    const int i = Add(key);
    SetInteger(i, integer);
    return i;
}

// A sorted list ignores index and places the key itself; an unsorted one accepts Count() to
// append.
void TODictionary::Insert(int index, std::intptr_t key) {
    if (fSorted != soNone) {
        Add(key);
        return;
    }
    if (index < 0 || index > Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto item = std::make_unique<TODictionaryItem>();
    item->Key = key;
    TODictionaryItem& ref = *item;
    fItems.insert(fItems.begin() + index, std::move(item));
    Notify(ref, cnAdded);
}

int TODictionary::IndexOf(std::intptr_t key) const {
    if (fSorted == soNone) {
        for (int i = 0; i < Count(); ++i)
            if (fItems[static_cast<std::size_t>(i)]->Key == key) return i;
        return -1;
    }
    int index = 0;
    return Find(key, index) ? index : -1;
}

void TODictionary::Delete(int index) {
    Item(index);
    // The item leaves the list before Notify, so the handler sees the list without it, while the
    // local pointer keeps it alive for the call.
    std::unique_ptr<TODictionaryItem> item = std::move(fItems[static_cast<std::size_t>(index)]);
    fItems.erase(fItems.begin() + index);
    Notify(*item, cnRemoved);
}

int TODictionary::Remove(std::intptr_t key) {
    const int index = IndexOf(key);
    if (index >= 0) Delete(index);
    return index;
}

std::intptr_t TODictionary::Extract(std::intptr_t key) {
    const int index = IndexOf(key);
    if (index < 0) return 0;
    std::unique_ptr<TODictionaryItem> item = std::move(fItems[static_cast<std::size_t>(index)]);
    fItems.erase(fItems.begin() + index);
    Notify(*item, cnExtracted);
    return item->Key;
}

// Deleting from the end avoids shifting the remaining items and still notifies for each one.
void TODictionary::Clear() {
    while (!fItems.empty()) Delete(Count() - 1);
}

// newIndex is the final position, counted after the removal: moving 0 to 2 in A, B, C, D gives B,
// C, A, D. No notification is sent.
void TODictionary::Move(int curIndex, int newIndex) {
    if (fSorted != soNone) throw rtl::EListError("Sorted ODictionary does not allow moving items");
    if (curIndex == newIndex) return;
    Item(curIndex);
    Item(newIndex);
    std::unique_ptr<TODictionaryItem> item = std::move(fItems[static_cast<std::size_t>(curIndex)]);
    fItems.erase(fItems.begin() + curIndex);
    fItems.insert(fItems.begin() + newIndex, std::move(item));
}

void TODictionary::Exchange(int index1, int index2) {
    if (fSorted != soNone) throw rtl::EListError("Sorted ODictionary does not allow exchanging items");
    Item(index1);
    Item(index2);
    std::swap(fItems[static_cast<std::size_t>(index1)], fItems[static_cast<std::size_t>(index2)]);
}

bool TODictionary::TryGetValue(std::intptr_t key, TODictionaryObject*& object) const {
    const int i = IndexOf(key);
    object = i >= 0 ? GetObject(i) : nullptr;
    return i >= 0;
}
bool TODictionary::TryGetValue(std::intptr_t key, void*& pointer) const {
    const int i = IndexOf(key);
    pointer = i >= 0 ? GetPointer(i) : nullptr;
    return i >= 0;
}
// The stored integer is narrowed to int; the std::int64_t overload avoids that. A missing key
// yields 0, so only the result tells it from a stored 0.
bool TODictionary::TryGetValue(std::intptr_t key, int& integer) const {
    const int i = IndexOf(key);
    integer = i >= 0 ? static_cast<int>(GetInteger(i)) : 0;
    return i >= 0;
}
bool TODictionary::TryGetValue(std::intptr_t key, std::int64_t& integer) const {
    const int i = IndexOf(key);
    integer = i >= 0 ? static_cast<std::int64_t>(GetInteger(i)) : 0;
    return i >= 0;
}

// Equal keys may change their relative order, as std::sort is not stable. fSorted is left as it
// is.
void TODictionary::DefaultSort(bool ascending) {
    std::sort(fItems.begin(), fItems.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a->Key < b->Key : a->Key > b->Key;
    });
}

void TODictionary::SetSorted(TODictionarySorted sorted) {
    if (sorted == fSorted) return;
    // Sorting must come before any Find, which relies on the order. Duplicates already present
    // stay, and switching to soNone keeps the current order.
    if (sorted != soNone) DefaultSort(sorted == soAscending);
    fSorted = sorted;
}

void TODictionary::Assign(const TODictionary& source) {
    if (&source == this) return;
    Clear();
    fItems.reserve(source.fItems.size());
    // Set after Clear, so removals go to the old handler and additions to the copied one.
    fOnChange = source.fOnChange;
    fDuplicates = source.fDuplicates;
    fSorted = source.fSorted;
    for (std::size_t i = 0; i < source.fItems.size(); ++i) {
        auto item = std::make_unique<TODictionaryItem>();
        item->Key = source.fItems[i]->Key;
        TODictionaryItem& ref = *item;
        // Appending is enough even when sorted, since the source's items are already in the order
        // just copied.
        fItems.push_back(std::move(item));
        Notify(ref, cnAdded);
    }
}

namespace {
// Least significant byte first, whatever the host's byte order: 258 is written as 2, 1 and six
// zeros.
void WriteInt64(TStream& s, std::int64_t v) {
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
    s.WriteBuffer(b, 8);
}
std::int64_t ReadInt64(TStream& s) {
    std::uint8_t b[8];
    s.ReadBuffer(b, 8);
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    return static_cast<std::int64_t>(v);
}
}  // namespace

// Layout is an 8-byte count, then 8 bytes per key, so three keys take 32 bytes.
void TODictionary::WriteData(TStream& stream) const {
    WriteInt64(stream, Count());
    for (const auto& item : fItems) WriteInt64(stream, item->Key);
}

void TODictionary::ReadData(TStream& stream) {
    // Resets fLoading on every exit, including when a read or Add throws.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{fLoading};
    fLoading = true;
    // The old content is gone before the count is checked, so a refused stream leaves the list
    // empty.
    Clear();
    const std::int64_t count = ReadInt64(stream);
    // A count the stream cannot hold is refused before anything is read.
    const std::int64_t left = stream.GetSize() - stream.GetPosition();
    if (count < 0 || count > left / 8) throw EReadError("Invalid key count in dictionary stream");
    // Add applies this list's own sorting and duplicate rules, so dupIgnore can leave fewer keys
    // than count, and dupError can throw partway with the earlier keys kept.
    for (std::int64_t i = 0; i < count; ++i) Add(static_cast<std::intptr_t>(ReadInt64(stream)));
}

}  // namespace xml
