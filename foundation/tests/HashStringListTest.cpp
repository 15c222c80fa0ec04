// THashStringList: buckets, case rules, duplicates and object handling.
#include "foundation/HashStringList.h"

#include "platform/rtl/List.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace bravel;
using namespace bravel::foundation;

// Builds small hashed string lists and checks what Add, Find, Extract and the bulk object calls
// leave behind. An entry is a string with a number or an object pointer. The constructor's flag
// decides whether case counts, both for the bucket a string falls into and for equality inside it.
// The last test derives a class to count how often a bucket is made.
TEST(THashStringList, FindsByCaseRuleAndKeepsTheFirstOfDuplicates) {
  struct TCase {
    bool CaseSensitive;
    const char *Probe;
    bool Found;
    int32_t Value;
  };
  const TCase cases[] = {
      {false, "TForm1", true, 1}, {false, "tform1", true, 1}, {false, "TFORM1", true, 1}, {false, "TForm2", false, 0},
      {true, "TForm1", true, 1},  {true, "tform1", true, 3},  {true, "TFORM1", false, 0}, {true, "", false, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.CaseSensitive ? "sensitive " : "insensitive ") + c.Probe);
    THashStringList list(c.CaseSensitive);
    list.Add("TForm1", 1);
    list.Add("TForm1", 2); // ignored: the first entry stays
    list.Add("tform1", 3); // a duplicate only when case is ignored
    int32_t value = 0;
    EXPECT_EQ(list.Find(c.Probe, value), c.Found);
    // On a miss only the result is checked, so the 0 in the table says nothing about the out
    // parameter.
    if (c.Found) {
      EXPECT_EQ(value, c.Value);
    }
    EXPECT_EQ(list.Contains(c.Probe), c.Found);
  }
}

TEST(THashStringList, BucketsFoldLettersOnlyWhenCaseIsIgnored) {
  THashStringList insensitive(false);
  THashStringList sensitive(true);
  // 5381 * 33 + 'A' = 177638 = 0x2B5E6.
  EXPECT_EQ(insensitive.BucketOf("a"), 0xE6u);
  EXPECT_EQ(insensitive.BucketOf("A"), 0xE6u);
  EXPECT_EQ(sensitive.BucketOf("A"), 0xE6u);
  // 177573 + 97 = 177670 = 0x2B606, so the low byte is 0x06 and not 0xE6.
  EXPECT_EQ(sensitive.BucketOf("a"), uint32_t(5381 * 33 + 'a') & 0xFF);
}

TEST(THashStringList, ExtractGetObjectsClearAndFreeObjects) {
  // Static, because member functions of a local class cannot reach automatic variables of the
  // enclosing function.
  static int liveCount = 0;
  struct TCounted {
    TCounted() { ++liveCount; }
    ~TCounted() { --liveCount; }
  };
  THashStringList list(false);
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) {
    names.push_back("Name" + std::to_string(i));
    list.AddObject(names.back(), new TCounted);
  }
  EXPECT_EQ(liveCount, 600);

  void *object = nullptr;
  ASSERT_TRUE(list.Extract("NAME7", object));
  EXPECT_FALSE(list.Contains("Name7"));
  // A failed call must leave the pointer alone, as the delete below still needs it to bring the
  // count down.
  EXPECT_FALSE(list.Extract("Name7", object));
  delete static_cast<TCounted *>(object);

  // Objects come bucket by bucket, each bucket in its sorted order.
  rtl::TList objects;
  list.GetObjects(objects);
  ASSERT_EQ(objects.Count(), 599);
  // Pairs sort by bucket number first and then by name; upper case stands for the order within a
  // list that ignores case.
  std::vector<std::pair<uint32_t, std::string>> order;
  for (const std::string &name : names)
    if (name != "Name7")
      order.emplace_back(list.BucketOf(name), rtl::UpperCase(name));
  std::sort(order.begin(), order.end());
  for (int i = 0; i < objects.Count(); ++i) {
    void *expected = nullptr;
    ASSERT_TRUE(list.Find(order[size_t(i)].second, expected));
    EXPECT_EQ(objects.Get(i), expected) << i;
  }

  list.FreeObjects<TCounted>();
  EXPECT_EQ(liveCount, 0);
  EXPECT_FALSE(list.Contains("Name1"));
  list.Add("again", 5);
  list.Clear();
  EXPECT_FALSE(list.Contains("again"));
}

TEST(THashStringList, BucketsComeFromTheOverriddenFactory) {
  class TCountingList : public THashStringList {
  public:
    TCountingList() : THashStringList(true) {}
    mutable int Made = 0;

  protected:
    std::unique_ptr<rtl::TStringList> CreateBucket(bool caseSensitive) const override {
      ++Made;
      return THashStringList::CreateBucket(caseSensitive);
    }
  };
  TCountingList list;
  list.Add("one", 1);
  list.Add("one", 1);
  // One bucket after two equal adds: it is made at the first add and then reused, not made up
  // front.
  EXPECT_EQ(list.Made, 1);
}
