// The ordered dictionary: sorted insertion with its duplicate policies, searches, ownership and
// its stream form.
#include <gtest/gtest.h>

#include "xml/dictionary.h"

using namespace xml;

namespace {

// Reads the keys back by position, so one comparison with a literal list checks both their order
// and their number.
std::vector<std::intptr_t> Keys(const TODictionary& d) {
    std::vector<std::intptr_t> k;
    for (int i = 0; i < d.Count(); ++i) k.push_back(d.GetKey(i));
    return k;
}

TEST(ODictionary, SortedInsertionAndDuplicates) {
    TODictionary ignore(dupIgnore, soAscending);
    for (int k : {5, 3, 5, 1}) ignore.Add(k);
    EXPECT_EQ(Keys(ignore), (std::vector<std::intptr_t>{1, 3, 5}));
    // Adding a key already held returns the index of the existing entry: in 1, 3, 5 the key 5
    // stands at 2, and the count stays 3.
    EXPECT_EQ(ignore.Add(5), 2);
    EXPECT_EQ(ignore.Count(), 3);

    TODictionary desc(dupIgnore, soDescending);
    for (int k : {1, 3, 2}) desc.Add(k);
    EXPECT_EQ(Keys(desc), (std::vector<std::intptr_t>{3, 2, 1}));
    int index = -1;
    // The search has to follow the descending order too: in 3, 2, 1 the key 2 is at index 1.
    EXPECT_TRUE(desc.Find(2, index));
    EXPECT_EQ(index, 1);

    // Keys compare as signed numbers; compared as unsigned, -7 would sort after 4.
    TODictionary signedKeys(dupIgnore, soAscending);
    for (int k : {4, -7, 0}) signedKeys.Add(k);
    EXPECT_EQ(Keys(signedKeys), (std::vector<std::intptr_t>{-7, 0, 4}));

    TODictionary accept(dupAccept, soAscending);
    accept.Add(1, std::intptr_t{10});
    accept.Add(2, std::intptr_t{20});
    // The new 2 takes index 1, the place the first 2 held, so reading index 1 gives 21 and not 20.
    EXPECT_EQ(accept.Add(2, std::intptr_t{21}), 1);
    EXPECT_EQ(accept.GetInteger(1), 21);

    TODictionary error(dupError, soAscending);
    error.Add(1);
    EXPECT_THROW(error.Add(1), rtl::EListError);
    // Index 0 is valid here and the call would change nothing, yet reordering by hand is refused
    // while the dictionary is sorted.
    EXPECT_THROW(error.Move(0, 0), rtl::EListError);
    EXPECT_THROW(error.Exchange(0, 0), rtl::EListError);
}

TEST(ODictionary, UnsortedValuesAndSortSwitch) {
    // Built without arguments, the dictionary keeps insertion order and repeated keys, and IndexOf
    // gives the first match.
    TODictionary d;
    d.Add(3, std::intptr_t{30});
    d.Add(1, std::intptr_t{10});
    d.Add(3, std::intptr_t{31});
    EXPECT_EQ(d.IndexOf(3), 0);
    int v = 0;
    EXPECT_TRUE(d.TryGetValue(1, v));
    EXPECT_EQ(v, 10);
    EXPECT_FALSE(d.TryGetValue(9, v));
    // A missing key is a plain false from TryGetValue but an exception from GetIntegerOfKey.
    EXPECT_THROW(d.GetIntegerOfKey(9), rtl::EListError);
    // Switching sorting on reorders the entries already held and keeps both 3s; switching it off
    // leaves them where they are.
    d.SetSorted(soAscending);
    EXPECT_EQ(Keys(d), (std::vector<std::intptr_t>{1, 3, 3}));
    d.SetSorted(soNone);
    EXPECT_EQ(Keys(d), (std::vector<std::intptr_t>{1, 3, 3}));

    TODictionary ignore(dupIgnore, soAscending);
    int marker = 0;
    ignore.Add(1, static_cast<void*>(nullptr));
    // dupIgnore prevents a second entry, not the new value: the null pointer stored under key 1
    // gives way to &marker.
    ignore.Add(1, static_cast<void*>(&marker));
    EXPECT_EQ(ignore.GetPointer(0), &marker);
}

TEST(ODictionary, OwnedObjectsAreFreedOnRemovalNotExtraction) {
    struct Tracked : TODictionaryObject {
        explicit Tracked(int& c) : count(c) { ++count; }
        ~Tracked() override { --count; }
        int& count;
    };
    int alive = 0;
    Tracked* kept = nullptr;
    // Declared outside the block because the dictionary's destructor still calls the handler,
    // which writes here.
    std::vector<std::pair<std::intptr_t, TCollectionNotification>> events;
    {
        // The third argument makes the dictionary own its objects.
        TODictionary d(dupIgnore, soAscending, true);
        d.SetOnChange([&](TODictionary*, std::intptr_t key, TCollectionNotification a) {
            events.emplace_back(key, a);
        });
        d.Add(1, new Tracked(alive));
        kept = new Tracked(alive);
        d.Add(2, kept);
        d.Add(3, new Tracked(alive));
        EXPECT_EQ(alive, 3);
        d.Remove(1);
        EXPECT_EQ(alive, 2);
        // Extract returns the key, or 0 when it is absent, and an absent key sends no
        // notification.
        EXPECT_EQ(d.Extract(2), 2);
        EXPECT_EQ(d.Extract(42), 0);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(events.back(), (std::pair<std::intptr_t, TCollectionNotification>{2, cnExtracted}));
    }
    // Destroying the dictionary frees only object 3; the extracted one is still alive and must be
    // deleted by the test.
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(events.back(), (std::pair<std::intptr_t, TCollectionNotification>{3, cnRemoved}));
    delete kept;
}

TEST(ODictionary, StreamRoundTripAndAssign) {
    TODictionary d(dupIgnore, soAscending);
    for (int k : {9, -2, 4}) d.Add(k);
    TMemoryStream s;
    d.WriteData(s);
    // ReadData starts at the stream's current position, which writing has left at the end.
    s.SetPosition(0);
    TODictionary back(dupIgnore, soAscending);
    back.ReadData(s);
    EXPECT_EQ(Keys(back), Keys(d));
    EXPECT_FALSE(back.Loading());

    // A count the stream cannot hold is refused.
    TMemoryStream bad;
    const std::uint8_t huge[8] = {0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0};
    bad.WriteBuffer(huge, 8);
    bad.SetPosition(0);
    EXPECT_THROW(back.ReadData(bad), EReadError);
    // The loading state must be reset on the exception path as well.
    EXPECT_FALSE(back.Loading());

    TODictionary copy;
    copy.Assign(d);
    EXPECT_EQ(Keys(copy), Keys(d));
    // Assign copies the sort order along with the entries, since a default dictionary starts
    // unsorted.
    EXPECT_EQ(copy.Sorted(), soAscending);
}

}  // namespace
