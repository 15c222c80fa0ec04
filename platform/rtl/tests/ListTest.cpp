// Tests of the pointer list: growth, index errors, notifications, ordering.
#include "platform/rtl/List.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace bravel::rtl {
namespace {

// Items are small integers posing as pointers; 0 is nil.
void *P(intptr_t n) { return reinterpret_cast<void *>(n); }

// Reads the raw array behind the list, up to Count, so the contents can be checked without relying
// on Get, which is under test itself.
std::vector<intptr_t> Items(const TList &list) {
  std::vector<intptr_t> result;
  for (int i = 0; i < list.Count(); ++i)
    result.push_back(reinterpret_cast<intptr_t>(list.List()[i]));
  return result;
}

// Appends in the given order; an item of 0 is stored as nil.
void Fill(TList &list, std::initializer_list<intptr_t> items) {
  for (intptr_t item : items)
    list.Add(P(item));
}

TEST(TList, GrowsByFourThenSixteenThenAQuarter) {
  TList list;
  // Keeps one entry per change of capacity, so the result is the sequence of growth steps and not
  // one number per item.
  std::vector<int> capacities;
  for (int i = 0; i < 120; ++i) {
    list.Add(P(i + 1));
    if (capacities.empty() || capacities.back() != list.Capacity())
      capacities.push_back(list.Capacity());
  }
  // The steps are 4 up to 12, then 16 while the capacity is at most 64, then a quarter rounded
  // down: 76 + 19 is 95, 95 + 23 is 118, 118 + 29 is 147. The loop adds 120 items so that 118 is
  // exceeded once.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
}

TEST(TList, IndexErrorsNameTheIndexAndLeaveTheListUnchanged) {
  struct TCase {
    const char *Name;
    std::function<void(TList &)> Operation;
    const char *Message;
  };
  // The list holds three items, so the valid indexes are 0 to 2. Insert also accepts the count
  // itself, meaning the end, and its first bad index is therefore 4.
  const TCase cases[] = {
      {"Get -1", [](TList &l) { l.Get(-1); }, "List index out of bounds (-1)"},
      {"Get count", [](TList &l) { l.Get(3); }, "List index out of bounds (3)"},
      {"Put count", [](TList &l) { l.Put(3, P(9)); }, "List index out of bounds (3)"},
      {"Insert past end", [](TList &l) { l.Insert(4, P(9)); }, "List index out of bounds (4)"},
      {"Insert -1", [](TList &l) { l.Insert(-1, P(9)); }, "List index out of bounds (-1)"},
      {"Delete count", [](TList &l) { l.Delete(3); }, "List index out of bounds (3)"},
      {"Exchange second", [](TList &l) { l.Exchange(0, 3); }, "List index out of bounds (3)"},
      {"Move to count", [](TList &l) { l.Move(0, 3); }, "List index out of bounds (3)"},
      {"Move from -1", [](TList &l) { l.Move(-1, 0); }, "List index out of bounds (-1)"},
      {"SetCapacity below count", [](TList &l) { l.SetCapacity(2); },
       "List capacity out of bounds (2)"},
      {"SetCount -1", [](TList &l) { l.SetCount(-1); }, "List count out of bounds (-1)"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TList list;
    Fill(list, {1, 2, 3});
    try {
      c.Operation(list);
      ADD_FAILURE() << "no error";
    } catch (const EListError &e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // The error must come before any change: a failed operation leaves both the items and their
    // order alone.
    EXPECT_EQ(Items(list), (std::vector<intptr_t>{1, 2, 3}));
  }

  TList empty;
  EXPECT_THROW(empty.First(), EListError);
  EXPECT_THROW(empty.Last(), EListError);
}

TEST(TList, EditsPlaceItemsWhereAsked) {
  struct TCase {
    const char *Name;
    std::function<void(TList &)> Operation;
    std::vector<intptr_t> Expected;
  };
  // Each operation starts from 1, 2, 3, 4. The target of Move is the item's final position,
  // counted after it has been taken out: moving index 0 to 2 gives 2, 3, 1, 4. Remove returns the
  // index the item had, or -1, while Extract returns the item itself, or nil.
  const TCase cases[] = {
      {"Insert at front", [](TList &l) { l.Insert(0, P(9)); }, {9, 1, 2, 3, 4}},
      {"Insert at end", [](TList &l) { l.Insert(4, P(9)); }, {1, 2, 3, 4, 9}},
      {"Delete middle", [](TList &l) { l.Delete(1); }, {1, 3, 4}},
      {"Move forward", [](TList &l) { l.Move(0, 2); }, {2, 3, 1, 4}},
      {"Move backward", [](TList &l) { l.Move(3, 1); }, {1, 4, 2, 3}},
      {"Exchange", [](TList &l) { l.Exchange(0, 3); }, {4, 2, 3, 1}},
      {"Remove", [](TList &l) { EXPECT_EQ(l.Remove(P(3)), 2); }, {1, 2, 4}},
      {"Remove absent", [](TList &l) { EXPECT_EQ(l.Remove(P(7)), -1); }, {1, 2, 3, 4}},
      {"Extract", [](TList &l) { EXPECT_EQ(l.Extract(P(2)), P(2)); }, {1, 3, 4}},
      {"Extract absent", [](TList &l) { EXPECT_EQ(l.Extract(P(7)), nullptr); }, {1, 2, 3, 4}},
      {"SetCount grows with nils", [](TList &l) { l.SetCount(6); }, {1, 2, 3, 4, 0, 0}},
      {"SetCount shrinks", [](TList &l) { l.SetCount(2); }, {1, 2}},
      {"Pack drops nils",
       [](TList &l) {
         // The list is now 1, nil, 3, 4, nil, so Pack has to close a gap in the middle as well as
         // one at the end.
         l.Put(1, nullptr);
         l.Add(nullptr);
         l.Pack();
       },
       {1, 3, 4}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TList list;
    Fill(list, {1, 2, 3, 4});
    c.Operation(list);
    EXPECT_EQ(Items(list), c.Expected);
  }
}

// Records what a subclass is told about its items, as an owning list would
// see it.
class TRecordingList : public TList {
public:
  // Clearing must happen here: once this destructor is done, virtual calls from the base class no
  // longer reach this class's Notify, and the remaining items would go unreported.
  ~TRecordingList() override { Clear(); }
  std::string Log;

protected:
  // Appends a sign and the item's number: "+" for added, "x" for extracted and "-" for any other
  // action.
  void Notify(void *item, TListNotification action) override {
    const char *kind = action == TListNotification::lnAdded       ? "+"
                       : action == TListNotification::lnExtracted ? "x"
                                                                  : "-";
    Log += kind + std::to_string(reinterpret_cast<intptr_t>(item)) + " ";
  }
};

TEST(TList, NotifiesAddedDeletedAndExtractedItemsButNotNils) {
  TRecordingList list;
  list.Add(P(1));
  list.Add(nullptr);
  list.Insert(0, P(2));
  list.Put(1, P(3));
  // Storing the pointer that is already there must report nothing; an owning list would otherwise
  // free an item it still holds.
  list.Put(1, P(3));
  list.Extract(P(2));
  list.Delete(1);
  list.Move(0, 0);
  list.Add(P(4));
  list.Add(P(5));
  list.Exchange(0, 1);
  list.Clear();
  // Put reports the old item before the new one. The exchange is silent but leaves 4, 3, 5, and
  // Clear then reports from the end: 5, 3, 4.
  EXPECT_EQ(list.Log, "+1 +2 -1 +3 x2 +4 +5 -5 -3 -4 ");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(TList, SortOrdersEveryItemKeepingDuplicates) {
  // The fixed seed gives the same items in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int size : {0, 1, 2, 3, 17, 500}) {
    SCOPED_TRACE(size);
    TList list;
    std::vector<intptr_t> expected;
    for (int i = 0; i < size; ++i) {
      // Values lie between 1 and 50, so the list of 500 is certain to contain duplicates, and nil
      // never occurs.
      intptr_t item = intptr_t(random() % 50) + 1;
      list.Add(P(item));
      expected.push_back(item);
    }
    list.Sort([](void *a, void *b) {
      intptr_t x = reinterpret_cast<intptr_t>(a), y = reinterpret_cast<intptr_t>(b);
      return x < y ? -1 : x > y ? 1 : 0;
    });
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Items(list), expected);

    // A comparison that is no order at all still keeps every item.
    list.Sort([](void *, void *) { return -1; });
    // The order after such a comparison is not defined, so a sorted copy is compared to show that
    // no item was lost or doubled.
    std::vector<intptr_t> shuffled = Items(list);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, expected);
  }
}

TEST(TList, AssignCopiesItemsAndCapacity) {
  TList source;
  Fill(source, {5, 6, 7});
  // A capacity well above the count of three tells a copied capacity apart from one that merely
  // fits the items.
  source.SetCapacity(40);
  TList target;
  Fill(target, {1});
  target.Assign(source);
  EXPECT_EQ(Items(target), (std::vector<intptr_t>{5, 6, 7}));
  EXPECT_EQ(target.Capacity(), 40);
  // Assigning a list to itself must not empty it before the items are read.
  target.Assign(target);
  EXPECT_EQ(Items(target), (std::vector<intptr_t>{5, 6, 7}));
}

} // namespace
} // namespace bravel::rtl
