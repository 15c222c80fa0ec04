// The symbol table: handle layout, case rules, reference counts, slot reuse,
// the image and concurrent use.
#include "foundation/SymbolTable.h"

#include "foundation/Messages.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace bravel;
using namespace bravel::foundation;

namespace {

// Computes the expected hash independently of the table, as h * 33 + c in wrapping 32-bit
// arithmetic. With fold set, a to z count as capitals: "a" gives 177573 + 97 = 177670 unfolded and
// 177573 + 65 = 177638 folded. The bytes are read as unsigned, so those above 127 don't turn
// negative.
uint32_t Djb2(std::string_view s, bool fold) {
  uint32_t h = 5381;
  for (unsigned char c : s)
    h = h * 33 + (fold && c >= 'a' && c <= 'z' ? c - 32 : c);
  return h;
}

// Copies the bytes because image offsets such as 73 aren't aligned for an int32_t. There is no
// bounds check: offset + 4 must lie within the string.
int32_t Int32At(const std::string &bytes, size_t offset) {
  int32_t v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// Saves the table to a string. The image holds reference counts, chains and free lists as well as
// names, so comparing two images compares far more than the visible names.
std::string Image(TSymbolTable &table) {
  rtl::TStringStream stream;
  table.SaveToStream(stream);
  return stream.DataString();
}

// One character more than the 64 a hashed record can hold, so any name starting with it gets a
// long handle.
const std::string Long65(65, 'L');
const std::string Hashed64(64, 'H');

// The lane of a hashed name: the low bits of its case-insensitive hash,
// which are those of its record's index.
uint32_t Lane(std::string_view name) { return Djb2(name, true) & TSymbolsHash::LaneMask; }

// A name of the given lane.
std::string NameInLane(uint32_t lane, const std::string &prefix) {
  // The loop has no upper bound; it ends at the first number that brings the hash into the wanted
  // lane.
  for (int i = 0;; ++i)
    if (Lane(prefix + std::to_string(i)) == lane)
      return prefix + std::to_string(i);
}

} // namespace

TEST(TSymbolTable, HandleKindFollowsTheLength) {
  TSymbolTable table;
  // Up to three characters are packed into the handle itself, with the length in the top byte and
  // the first character lowest: "ab" is 0x02006261. From 4 to 64 characters the handle carries a
  // record index, and beyond that an index into the long names.
  const std::pair<std::string, TSymbol> cases[] = {
      {"", 0},
      {"a", (1u << 24) | 'a'},
      {"ab", (2u << 24) | 'a' | ('b' << 8)},
      {"x_Y", (3u << 24) | 'x' | ('_' << 8) | ('Y' << 16)},
      // The first row of records: each name in its own lane.
      {"Form", HashedSymbolFlag | Lane("Form")},
      {Hashed64, HashedSymbolFlag | Lane(Hashed64)},
      {Long65, LongSymbolFlag | 0},
  };
  for (const auto &[name, handle] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(table.Intern(name), handle);
    // Interning the same name again must find the existing entry and answer the same handle.
    EXPECT_EQ(table.Intern(name), handle);
    EXPECT_EQ(table.GetName(handle), name);
  }
  // Short names touch no table: the two hashed names took one row.
  ASSERT_NE(Lane("Form"), Lane(Hashed64));
  // The record count grows by whole rows and includes the free records, so two names in different
  // lanes still give one full row.
  EXPECT_EQ(table.Hash().RecordCount(), TSymbolsHash::LaneCount);
  EXPECT_TRUE(TSymbolTable::IsSingleChar(table.Intern("a"), 'a'));
  EXPECT_FALSE(TSymbolTable::IsSingleChar(table.Intern("a"), 'A'));
  EXPECT_FALSE(TSymbolTable::IsSingleChar(table.Intern("ab"), 'a'));
}

TEST(TSymbolTable, LetterCaseMakesSeparateHandlesThatCompareEqual) {
  TSymbolTable table;
  // The pairs cover the three handle kinds: packed in the handle, hashed and long.
  const std::pair<std::string, std::string> pairs[] = {
      {"ab", "AB"}, {"Form1", "FORM1"}, {"my_Value_2", "MY_value_2"}, {Long65 + "x", Long65 + "X"}};
  for (const auto &[lower, upper] : pairs) {
    SCOPED_TRACE(lower);
    const TSymbol a = table.Intern(lower);
    const TSymbol b = table.Intern(upper);
    EXPECT_NE(a, b);
    EXPECT_TRUE(table.SameSymbol(a, b));
    EXPECT_TRUE(table.SymbolIs(a, upper));
    EXPECT_TRUE(table.SymbolIs(b, lower));
    EXPECT_EQ(table.CaseInsensitiveHash(a), table.CaseInsensitiveHash(b));
    // The stored hash is cut to 13 bits, which gives values from 0 to 8191, one for each bucket.
    EXPECT_EQ(table.CaseInsensitiveHash(a), int32_t(Djb2(lower, true) & 0x1FFF));
    EXPECT_EQ(table.GetName(a), lower);
    EXPECT_EQ(table.GetName(b), upper);
  }
  EXPECT_FALSE(table.SameSymbol(table.Intern("Form1"), table.Intern("Form2")));
  // "Form" is a hashed handle and "Frm" a packed one, so this compares across kinds.
  EXPECT_FALSE(table.SameSymbol(table.Intern("Form"), table.Intern("Frm")));
  EXPECT_FALSE(table.SameSymbol(0, table.Intern("x")));
  EXPECT_TRUE(table.SameSymbol(0, 0));
  // Zero is a special case for the empty name: the plain calculation would leave the start value
  // 5381, which is below 8192 and survives the mask.
  EXPECT_EQ(table.CaseInsensitiveHash(0), 0);
}

TEST(TSymbolTable, SymbolIsEdges) {
  TSymbolTable table;
  const TSymbol ab = table.Intern("ab");
  const TSymbol form = table.Intern("Form");
  struct TCase {
    TSymbol Symbol;
    std::string Name;
    bool Is;
  };
  // The false cases differ in one respect at a time: trailing blanks count, "Forms" and "For" are
  // one character off in length, and "Fork" has the same length but another last letter.
  const TCase cases[] = {
      {0, "", true},          {0, "a", false},      {ab, "", false},     {ab, "aB", true},
      {ab, "abc", false},     {ab, "ab  ", false},  {form, "fORM", true}, {form, "Forms", false},
      {form, "For", false},   {form, "Fork", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Symbol) + " " + c.Name);
    EXPECT_EQ(table.SymbolIs(c.Symbol, c.Name), c.Is);
  }
}

TEST(TSymbolTable, TheLastReleaseFreesTheSlotForTheNextName) {
  TSymbolTable table;
  const TSymbol keep = table.Intern("Keep");
  const TSymbol form = table.Intern("Form1");
  // Interning an existing name takes another reference. With the AddRef below the count reaches 3,
  // so two releases leave one and the third frees the record.
  EXPECT_EQ(table.Intern("Form1"), form);
  table.AddRef(form);
  table.ReleaseSymbol(form);
  table.ReleaseSymbol(form);
  EXPECT_EQ(table.GetName(form), "Form1"); // one reference left
  table.ReleaseSymbol(form);
  EXPECT_FALSE(table.IsValidSymbol(form));
  // The slot goes to the next name of its lane; its lane full, a name takes
  // its lane's record in a new row.
  EXPECT_EQ(table.Intern(NameInLane(Lane("Form1"), "Other")), form);
  EXPECT_EQ(table.Intern("Form1"), form + TSymbolsHash::LaneCount);
  EXPECT_EQ(table.GetName(keep), "Keep");

  const TSymbol long1 = table.Intern(Long65 + "1");
  const TSymbol long2 = table.Intern(Long65 + "2");
  table.ReleaseSymbol(long1);
  // Long names have no lanes: any new one can take the freed index 0.
  EXPECT_EQ(table.Intern(Long65 + "3"), long1);
  // The released name is now new again. Indexes 0 and 1 are taken, so it is appended at 2 instead
  // of getting its old handle back.
  EXPECT_EQ(table.Intern(Long65 + "1"), LongSymbolFlag | 2);
  EXPECT_EQ(table.GetName(long2), Long65 + "2");
  // Short handles have no reference to release.
  table.ReleaseSymbol(table.Intern("ab"));
  EXPECT_EQ(table.GetName(table.Intern("ab")), "ab");
}

TEST(TSymbolTable, ImageLayout) {
  TSymbolTable table;
  table.Intern(Long65);
  const TSymbol form = table.Intern("Form1");
  const std::string image = Image(table);
  // Long names: count, then string and count.
  ASSERT_EQ(Int32At(image, 0), 1);
  // The long name takes 4 bytes of length at 4, 65 characters at 8 and a reference count at 73, so
  // the hashed part starts at 77.
  EXPECT_EQ(Int32At(image, 4), 65);
  EXPECT_EQ(image.substr(8, 65), Long65);
  EXPECT_EQ(Int32At(image, 73), 1);
  // One row of 84-byte records: the name in its lane, the others free, zero
  // and chained in lane order.
  const size_t records = 77;
  const int32_t rowSize = TSymbolsHash::LaneCount;
  ASSERT_EQ(Int32At(image, records), rowSize);
  const auto lane = int32_t(form & SymbolIndexMask);
  ASSERT_EQ(lane, int32_t(Lane("Form1")));
  // Skips the record count in front of the records: record 2, for example, starts at 77 + 4 + 168
  // = 249.
  const auto at = [&](int32_t index) { return records + 4 + size_t(index) * 84; };
  // The bucket comes from the case-sensitive hash, while the lane comes from the folded one.
  // Spellings that differ in case thus share a lane but usually not a bucket.
  const int32_t bucket = int32_t(Djb2("Form1", false) & 0x1FFF);
  const size_t r = at(lane);
  // The fields of a record in order: next index, references, length, bucket, folded hash, then 64
  // bytes of name, 20 + 64 = 84 in all. The link is -1 because nothing follows in this bucket's
  // chain.
  EXPECT_EQ(Int32At(image, r + 0), -1);
  EXPECT_EQ(Int32At(image, r + 4), 1);
  EXPECT_EQ(Int32At(image, r + 8), 5);
  EXPECT_EQ(Int32At(image, r + 12), bucket);
  EXPECT_EQ(Int32At(image, r + 16), int32_t(Djb2("Form1", true) & 0x1FFF));
  EXPECT_EQ(image.substr(r + 20, 5), "Form1");
  // Gives the expected link of a free record: the next index, stepping over the one in use. With
  // the name in lane 3, record 2 links to 4, and the last free record links to -1. Called with -1
  // it gives the first free index.
  const auto nextFree = [&](int32_t index) {
    for (++index; index == lane; ++index) {
    }
    return index < rowSize ? index : -1;
  };
  for (int32_t i = 0; i < rowSize; ++i) {
    if (i == lane)
      continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(Int32At(image, at(i)), nextFree(i));
    // Apart from its link a free record is all zero, references and name included.
    EXPECT_EQ(image.substr(at(i) + 4, 80), std::string(80, '\0'));
  }
  const size_t tail = at(rowSize);
  EXPECT_EQ(Int32At(image, tail), nextFree(-1)); // free head
  // Must be an ASSERT: the loop below reads 8192 heads through Int32At, which would run past the
  // end of a shorter image.
  ASSERT_EQ(image.size(), tail + 4 + 8192 * 4);
  for (int32_t b = 0; b < 8192; ++b)
    ASSERT_EQ(Int32At(image, tail + 4 + size_t(b) * 4), b == bucket ? int32_t(form & SymbolIndexMask) : -1) << b;
}

TEST(TSymbolTable, ImageRoundTripKeepsNamesAndSlotReuse) {
  TSymbolTable original;
  std::vector<TSymbol> live;
  std::vector<TSymbol> released;
  // Every third name is released and every seventh is long, so names divisible by 21 free long
  // entries while the other released ones free hashed records.
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "Ident" + std::to_string(i) + (i % 7 == 0 ? Long65 : "");
    const TSymbol symbol = original.Intern(name);
    (i % 3 == 0 ? released : live).push_back(symbol);
  }
  for (const TSymbol symbol : released)
    original.ReleaseSymbol(symbol);
  const std::string image = Image(original);

  TSymbolTable loaded;
  // Loading replaces the earlier content; were this name to stay, the image saved below would
  // differ.
  loaded.Intern("Gone after loading");
  rtl::TStringStream stream(image);
  loaded.LoadFromStream(stream);
  for (const TSymbol symbol : live)
    ASSERT_EQ(loaded.GetName(symbol), original.GetName(symbol));
  // Comparing inside EXPECT_TRUE keeps a failure from printing both images, which are very large.
  EXPECT_TRUE(Image(loaded) == image);

  // Hashed records come back in the stored free order; long entries are
  // chained again from the highest free index down.
  std::vector<int32_t> freeLong;
  for (const TSymbol symbol : released)
    if (symbol & LongSymbolFlag)
      freeLong.push_back(int32_t(symbol & SymbolIndexMask));
  // Sorting through reverse iterators puts the highest index first, the order in which the loaded
  // table hands out its free long entries.
  std::sort(freeLong.rbegin(), freeLong.rend());
  // Both tables intern the same new names in the same order. Equal handles show that the free
  // records came back in the same order, not merely the same set.
  for (int i = 0; i < 100; ++i) {
    const std::string name = "Fresh" + std::to_string(i);
    ASSERT_EQ(loaded.Intern(name), original.Intern(name)) << name;
  }
  for (const int32_t index : freeLong)
    ASSERT_EQ(loaded.Intern(Long65 + "fresh" + std::to_string(index)), LongSymbolFlag | uint32_t(index));
  // Names present before keep their handles.
  EXPECT_EQ(loaded.Intern("Ident1"), live[0]);
}

// Long names are written with their length: one holding a NUL byte comes
// back whole, and the image that loads saves to one that loads again.
TEST(TSymbolTable, LongNamesHoldingNulBytesRoundTrip) {
  TSymbolTable original;
  // The first two names differ only after the NUL, the third starts with one, and the last equals
  // the first two up to it. Treating any of them as a C string would merge entries or lose text.
  const std::string names[] = {Long65 + std::string(1, '\0') + "first", Long65 + std::string(1, '\0') + "second",
                               std::string(1, '\0') + Long65, Long65};
  std::vector<TSymbol> symbols;
  for (const std::string &name : names)
    symbols.push_back(original.Intern(name));
  const std::string image = Image(original);
  TSymbolTable loaded;
  rtl::TStringStream stream(image);
  loaded.LoadFromStream(stream);
  for (size_t i = 0; i < symbols.size(); ++i)
    EXPECT_EQ(loaded.GetName(symbols[i]), names[i]);
  // A second save must match byte for byte, and the reload below shows that the lengths still
  // agree with the data.
  const std::string again = Image(loaded);
  EXPECT_TRUE(again == image);
  TSymbolTable reloaded;
  rtl::TStringStream second(again);
  EXPECT_NO_THROW(reloaded.LoadFromStream(second));
}

TEST(TSymbolTable, ABadImageRaisesAndLeavesTheTableAsItWas) {
  TSymbolTable source;
  for (int i = 0; i < 50; ++i)
    source.Intern("Name" + std::to_string(i) + (i % 10 == 0 ? Long65 : ""));
  // This is a second reference to a name interned in the loop, so it takes two releases to free
  // the record and put a released entry into the image.
  const TSymbol freed = source.Intern("Name3");
  source.ReleaseSymbol(freed);
  source.ReleaseSymbol(freed);
  const std::string image = Image(source);

  TSymbolTable table;
  const TSymbol kept = table.Intern("KeptName");
  const TSymbol keptLong = table.Intern(Long65 + "kept");
  const std::string before = Image(table);
  // Comparing images also catches a failed load that kept the names but changed a reference count,
  // a chain or a free list.
  const auto expectUnchanged = [&] {
    EXPECT_TRUE(Image(table) == before);
    EXPECT_EQ(table.GetName(kept), "KeptName");
    EXPECT_EQ(table.GetName(keptLong), Long65 + "kept");
  };
  // Tries every length through the first 200 bytes, where the long names begin, then strides of
  // 997, as the image is over 32 KB. The stride is odd, so the cuts fall at different places
  // within the four-byte values.
  for (size_t cut = 0; cut < image.size(); cut += (cut < 200 ? 1 : 997)) {
    SCOPED_TRACE(cut);
    rtl::TStringStream stream(image.substr(0, cut));
    try {
      table.LoadFromStream(stream);
      ADD_FAILURE() << "loaded a truncated image";
    } catch (const rtl::EReadError &e) {
      EXPECT_EQ(e.Message(), "Stream read error");
    }
    expectUnchanged();
  }

  // Damage that would corrupt the table later: a bucket head past the
  // records, a record in two chains, a free record with references.
  const size_t heads = image.size() - 8192 * 4;
  int32_t usedBucket = -1;
  for (int32_t b = 0; b < 8192 && usedBucket < 0; ++b)
    if (Int32At(image, heads + size_t(b) * 4) >= 0)
      usedBucket = b;
  ASSERT_GE(usedBucket, 0);
  // Works on a copy, so each damaged image differs from the good one in a single value.
  const auto patched = [&](size_t offset, int32_t value) {
    std::string bad = image;
    std::memcpy(bad.data() + offset, &value, 4);
    return bad;
  };
  // The head of the free chain is stored directly in front of the bucket heads.
  const size_t freeHeadAt = heads - 4;
  // The second case gives the following bucket the same first record, wrapping from 8191 to 0. The
  // last one cuts off the free chain, so records without references, such as the released "Name3",
  // belong to no chain.
  const std::string damaged[] = {
      patched(heads + size_t(usedBucket) * 4, 100000),
      patched(heads + size_t((usedBucket + 1) % 8192) * 4, Int32At(image, heads + size_t(usedBucket) * 4)),
      patched(freeHeadAt, Int32At(image, heads + size_t(usedBucket) * 4)),
      patched(freeHeadAt, -1),
  };
  for (const std::string &bad : damaged) {
    rtl::TStringStream stream(bad);
    try {
      table.LoadFromStream(stream);
      ADD_FAILURE() << "loaded a damaged image";
    } catch (const rtl::EReadError &e) {
      // Truncation raises the same exception type, so the message is what tells damage apart from
      // a short read.
      EXPECT_EQ(e.Message(), msg::SymbolImageDamaged);
    }
    expectUnchanged();
  }
  // Needed for the exact handle below: in another lane than "KeptName" the new name finds a free
  // record in the first row. It also shows that the table still takes names after the failed
  // loads.
  ASSERT_NE(Lane("AfterFailures"), Lane("KeptName"));
  EXPECT_EQ(table.Intern("AfterFailures"), HashedSymbolFlag | Lane("AfterFailures"));
}

TEST(TSymbolTable, HandlesNamingNoLiveEntryRaiseInEveryBuild) {
  TSymbolTable table;
  const TSymbol live = table.Intern("LiveName");
  const TSymbol liveLong = table.Intern(Long65);
  const TSymbol released = table.Intern("GoneName");
  table.ReleaseSymbol(released);
  const TSymbol releasedLong = table.Intern(Long65 + "gone");
  table.ReleaseSymbol(releasedLong);
  struct TCase {
    const char *What;
    TSymbol Symbol;
  };
  // Handles that never named an entry: indexes beyond what this table holds, or both kind bits set
  // at once. Two long names were interned, so long index 7 is out of range.
  const TCase bad[] = {
      {"hashed past the records", HashedSymbolFlag | 1000},
      {"hashed at the top of the range", HashedSymbolFlag | SymbolIndexMask},
      {"long past the names", LongSymbolFlag | 7},
      {"both kind bits", SymbolKindMask | 1},
  };
  for (const TCase &c : bad) {
    SCOPED_TRACE(c.What);
    EXPECT_FALSE(table.IsValidSymbol(c.Symbol));
    // Caught by hand because the message is checked as well: it must contain the offending handle.
    try {
      table.GetName(c.Symbol);
      ADD_FAILURE() << "named a handle out of range";
    } catch (const ESymbolError &e) {
      EXPECT_EQ(e.Message(), rtl::Format(msg::SymbolOutOfRange, c.Symbol));
    }
    EXPECT_THROW(table.AddRef(c.Symbol), ESymbolError);
    EXPECT_THROW(table.ReleaseSymbol(c.Symbol), ESymbolError);
  }
  // Released entries: references can no longer be taken or given back.
  for (const TSymbol gone : {released, releasedLong}) {
    EXPECT_FALSE(table.IsValidSymbol(gone));
    EXPECT_THROW(table.AddRef(gone), ESymbolError);
    EXPECT_THROW(table.ReleaseSymbol(gone), ESymbolError);
  }
  EXPECT_THROW(table.GetName(releasedLong), ESymbolError);
  // Comparing raises on an unknown handle instead of answering false, which would hide a stale or
  // corrupt value.
  EXPECT_THROW(table.SymbolIs(LongSymbolFlag | 9, Long65), ESymbolError);

  // A packed handle is valid if its top byte is a length from 1 to 3 and no character byte beyond
  // that length is set; zero is the empty name. The last case has a top byte of 5, more than three
  // characters.
  const std::pair<TSymbol, bool> shortForms[] = {
      {0, true},
      {table.Intern("abc"), true},
      {(1u << 24) | 'a', true},
      {'a', false},                        // no length
      {(1u << 24) | 'a' | ('b' << 8), false}, // a byte past the length
      {(1u << 26) | (1u << 24) | 'a', false},
  };
  for (const auto &[symbol, valid] : shortForms)
    EXPECT_EQ(table.IsValidSymbol(symbol), valid) << std::hex << symbol;
  EXPECT_TRUE(table.IsValidSymbol(live));
  EXPECT_TRUE(table.IsValidSymbol(liveLong));
  EXPECT_EQ(table.GetName(live), "LiveName");
}

TEST(TSymbolTable, ANegativeLongNameCountIsADamagedImage) {
  TSymbolTable source;
  source.Intern(Long65);
  source.Intern("Form1");
  const std::string image = Image(source);
  // The second value is the smallest 32-bit integer, which has no positive counterpart. Both must
  // be refused as damage before the count is used to read or reserve entries.
  for (const int32_t count : {-1, int32_t(0x80000000)}) {
    SCOPED_TRACE(count);
    std::string bad = image;
    // The image begins with the number of long names, so overwriting its first four bytes changes
    // just that.
    std::memcpy(bad.data(), &count, 4);
    TSymbolTable table;
    const TSymbol kept = table.Intern("KeptName");
    rtl::TStringStream stream(bad);
    try {
      table.LoadFromStream(stream);
      ADD_FAILURE() << "loaded a damaged image";
    } catch (const rtl::EReadError &e) {
      EXPECT_EQ(e.Message(), msg::SymbolImageDamaged);
    }
    EXPECT_EQ(table.GetName(kept), "KeptName");
  }
}

TEST(TSymbolTable, SymbolTableAnswersTheNewestLiveTable) {
  {
    TSymbolTable first;
    EXPECT_EQ(SymbolTable(), &first);
    {
      TSymbolTable second;
      EXPECT_EQ(SymbolTable(), &second);
    }
    // Destroying the newest table leaves no current one: the answer doesn't go back to "first",
    // though that is still alive here.
    EXPECT_EQ(SymbolTable(), nullptr);
  }
  EXPECT_EQ(SymbolTable(), nullptr);
}

TEST(TSymbolTable, ThreadsInternAndReleaseTheSameNames) {
  TSymbolTable table;
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i)
    names.push_back("Shared" + std::to_string(i) + (i % 50 == 0 ? Long65 : ""));
  // Holds a reference for the whole run, so this name keeps its record, and its handle must be the
  // same after the threads are done.
  const TSymbol pinned = table.Intern(names[1]);
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // The threads go through the same 400 names but start one apart, so they keep meeting on the
      // same entries while references drop to zero and are taken again.
      for (int round = 0; round < 20; ++round)
        for (size_t i = size_t(t); i < names.size() + size_t(t); ++i) {
          const std::string &name = names[i % names.size()];
          const TSymbol symbol = table.Intern(name);
          // Between Intern and ReleaseSymbol the thread owns a reference, so other threads'
          // releases may not free or rename this entry.
          if (table.GetName(symbol) != name || !table.SymbolIs(symbol, name))
            ++mismatches;
          table.ReleaseSymbol(symbol);
        }
    });
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  // This takes a second reference to the name, which is why two releases follow before the image
  // is saved.
  EXPECT_EQ(table.Intern(names[1]), pinned);
  // The chains stayed sound: the image loads, which checks every chain.
  table.ReleaseSymbol(pinned);
  table.ReleaseSymbol(pinned);
  rtl::TStringStream stream(Image(table));
  TSymbolTable loaded;
  EXPECT_NO_THROW(loaded.LoadFromStream(stream));
  // With every name released, the loaded table must have free hashed records to hand out.
  EXPECT_NE(loaded.Hash().FreeHead(), -1);
  EXPECT_EQ(loaded.Intern("Fresh"), table.Intern("Fresh"));
}

// Comparing ignoring case is comparing fold ids: they must follow every
// intern, release and reuse, and come back when an image is loaded.
TEST(TSymbolTable, FoldIdsFollowInternReleaseAndReuse) {
  TSymbolTable table;
  TSymbolsHash &hash = table.Hash();
  const TSymbol mixed = table.Intern("FormMain");
  const TSymbol upper = table.Intern("FORMMAIN");
  const TSymbol lower = table.Intern("formmain");
  const TSymbol other = table.Intern("FormMail");
  // Strips the kind bits to get the record index, so it may be given hashed handles only.
  const auto fold = [&](TSymbol s) { return hash.FoldId(int32_t(s & SymbolIndexMask)); };
  EXPECT_EQ(fold(mixed), fold(upper));
  EXPECT_EQ(fold(mixed), fold(lower));
  EXPECT_NE(fold(mixed), fold(other));
  // The three spellings of "formmain" share one fold and "FormMail" has its own.
  EXPECT_EQ(hash.FoldCount(), 2);

  // The first record of a fold goes (it named the fold); the others keep it
  // and a new spelling still finds it.
  const int32_t kept = fold(upper);
  table.ReleaseSymbol(mixed);
  EXPECT_EQ(fold(upper), kept);
  EXPECT_TRUE(table.SameSymbol(upper, lower));
  const TSymbol again = table.Intern("FormMAIN");
  EXPECT_EQ(again, mixed); // the freed slot, reused
  EXPECT_TRUE(table.SameSymbol(again, upper));
  EXPECT_FALSE(table.SameSymbol(again, other));

  // The last record of a fold frees its id; a new name may take it and must
  // not compare equal to a handle it never matched.
  table.ReleaseSymbol(other);
  EXPECT_EQ(hash.FoldCount(), 1);
  const TSymbol fresh = table.Intern("Unrelated");
  EXPECT_FALSE(table.SameSymbol(fresh, upper));
  // The count is back at 2 whether or not the freed id was taken again; what matters is that the
  // new name doesn't match the old fold.
  EXPECT_EQ(hash.FoldCount(), 2);
  for (const TSymbol s : {again, upper, lower})
    table.ReleaseSymbol(s);
  // The fold goes with the third and last of its spellings, leaving that of "Unrelated".
  EXPECT_EQ(hash.FoldCount(), 1);

  // Names that only a byte-mask comparison would confuse: "@" and "`" are
  // no letters.
  EXPECT_FALSE(table.SameSymbol(table.Intern("a@bc"), table.Intern("A`BC")));
}

TEST(TSymbolTable, FoldIdsComeBackWithALoadedImage) {
  TSymbolTable original;
  struct TCase {
    std::string A, B;
    bool Same;
  };
  const TCase cases[] = {
      {"Button1", "BUTTON1", true},          {"Button1", "Button2", false},
      {"my_Value", "MY_VALUE", true},        {Long65 + "ab", Long65 + "AB", true},
      {Long65 + "ab", Long65 + "ac", false}, {"Caption", "caption", true},
  };
  std::vector<std::pair<TSymbol, TSymbol>> handles;
  for (const TCase &c : cases)
    handles.emplace_back(original.Intern(c.A), original.Intern(c.B));
  // A released spelling leaves its fold to the others.
  original.ReleaseSymbol(original.Intern("Caption"));
  // "Caption" had two references, one from the loop and one from the line above. This drops the
  // last, so "caption" alone carries the fold into the image.
  original.ReleaseSymbol(handles.back().first);
  const std::string image = Image(original);

  TSymbolTable loaded;
  rtl::TStringStream stream(image);
  loaded.LoadFromStream(stream);
  // Leaves out the last pair, whose first handle is no longer live; the check after the loop
  // covers it.
  for (size_t i = 0; i + 1 < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].A + " " + cases[i].B);
    EXPECT_EQ(loaded.SameSymbol(handles[i].first, handles[i].second), cases[i].Same);
  }
  // This spelling was never interned before saving, so it can match only if loading rebuilt the
  // fold from the surviving "caption".
  EXPECT_TRUE(loaded.SameSymbol(handles.back().second, loaded.Intern("CAPTION")));
  // Freed long entries reused after loading join the right folds.
  const TSymbol long1 = loaded.Intern(Long65 + "zz");
  EXPECT_TRUE(loaded.SameSymbol(long1, loaded.Intern(Long65 + "ZZ")));
  EXPECT_FALSE(loaded.SameSymbol(long1, handles[3].first));
}

// An image from a writer that placed records one after the other, not in
// their lanes: its names, all live, at the indexes of the list.
std::string ImageInListOrder(const std::vector<std::string> &names) {
  std::string image(4, '\0'); // no long names
  const auto put = [&](int32_t v) { image.append(reinterpret_cast<const char *>(&v), 4); };
  put(int32_t(names.size()));
  std::vector<int32_t> heads(8192, -1);
  std::vector<int32_t> next(names.size(), -1);
  // Goes from the last name to the first, putting each in front of its chain, so lower indexes
  // come first. If names 1 and 4 shared a bucket, its head would be 1, followed by 4 and then -1.
  for (size_t i = names.size(); i-- > 0;) {
    const auto bucket = size_t(Djb2(names[i], false) & 0x1FFF);
    next[i] = heads[bucket];
    heads[bucket] = int32_t(i);
  }
  // Writes the fields in the order the table saves them, with one reference each. The name is
  // padded to 64 bytes, so the helper is fit for hashed names only; a longer one would be cut.
  for (size_t i = 0; i < names.size(); ++i) {
    put(next[i]);
    put(1);
    put(int32_t(names[i].size()));
    put(int32_t(Djb2(names[i], false) & 0x1FFF));
    put(int32_t(Djb2(names[i], true) & 0x1FFF));
    std::string name = names[i];
    name.resize(64, '\0');
    image += name;
  }
  put(-1); // no free records
  for (const int32_t head : heads)
    put(head);
  return image;
}

TEST(TSymbolTable, RecordsOutsideTheirLanesStillCompareIgnoringCase) {
  const std::vector<std::string> names = {"Form", "Caption", "FORM", "caption", "Other"};
  // Guards the test itself: if the hash happened to put "FORM" in lane 2, the records might all be
  // in place and the case wouldn't be tested.
  ASSERT_NE(Lane("FORM"), 2u); // "FORM" at index 2 is out of its lane
  TSymbolTable table;
  rtl::TStringStream stream(ImageInListOrder(names));
  ASSERT_NO_THROW(table.LoadFromStream(stream));
  EXPECT_FALSE(table.Hash().LanesHold());
  // The image fixes the indexes, so handles can be built from them directly without interning and
  // changing the reference counts.
  const auto handle = [](int32_t index) { return HashedSymbolFlag | uint32_t(index); };
  struct TCase {
    int32_t A, B;
    bool Same;
  };
  const TCase cases[] = {{0, 2, true}, {1, 3, true}, {0, 1, false}, {2, 3, false}, {4, 0, false}, {3, 3, true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(names[size_t(c.A)] + " " + names[size_t(c.B)]);
    // Compared in both orders, as the answer may not depend on which of the two records is out of
    // its lane.
    EXPECT_EQ(table.SameSymbol(handle(c.A), handle(c.B)), c.Same);
    EXPECT_EQ(table.SameSymbol(handle(c.B), handle(c.A)), c.Same);
  }
  // Names added after the load find their folds among the old records.
  EXPECT_TRUE(table.SameSymbol(table.Intern("fORM"), handle(0)));
  EXPECT_FALSE(table.SameSymbol(table.Intern("Others"), handle(4)));

  // Written again, the old records keep their places; a table's own
  // records are in their lanes.
  TSymbolTable again;
  rtl::TStringStream rewritten(Image(table));
  ASSERT_NO_THROW(again.LoadFromStream(rewritten));
  EXPECT_FALSE(again.Hash().LanesHold());
  TSymbolTable fresh;
  for (const std::string &name : names)
    fresh.Intern(name);
  rtl::TStringStream freshImage(Image(fresh));
  TSymbolTable loaded;
  ASSERT_NO_THROW(loaded.LoadFromStream(freshImage));
  EXPECT_TRUE(loaded.Hash().LanesHold());
  // Both tables hold the same image, so handles answered by "fresh" name the same records in
  // "loaded".
  EXPECT_TRUE(loaded.SameSymbol(fresh.Intern("Form"), fresh.Intern("FORM")));
}

TEST(TSymbolTable, ThreadsCompareWhileOthersInternAndRelease) {
  TSymbolTable table;
  // These references are held to the end, so the reader's answers are fixed: the first two are
  // equal but for case, and the third differs in its last letter.
  const TSymbol pinnedA = table.Intern("PinnedName");
  const TSymbol pinnedB = table.Intern("PINNEDNAME");
  const TSymbol pinnedC = table.Intern("PinnedNamf");
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    while (!done.load())
      if (!table.SameSymbol(pinnedA, pinnedB) || table.SameSymbol(pinnedA, pinnedC))
        ++wrong;
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t)
    writers.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round)
        for (int i = 0; i < 300; ++i) {
          // Consecutive i share a number and differ in case: 0 and 1 give "CHURN0" and "Churn0".
          // Adding t * 1000 keeps the writers on separate names, so the folds come and go within
          // each thread.
          const std::string name = (i % 2 ? "Churn" : "CHURN") + std::to_string(i / 2 + t * 1000);
          const TSymbol a = table.Intern(name);
          // Other spellings of the pinned name, shared by all writers. They join and leave its
          // fold while the reader compares it.
          const TSymbol b = table.Intern(i % 3 ? "pinnedname" : "PinnedNamE");
          if (!table.SameSymbol(b, pinnedA) || table.SameSymbol(a, pinnedA))
            ++wrong;
          table.ReleaseSymbol(a);
          table.ReleaseSymbol(b);
        }
    });
  for (auto &writer : writers)
    writer.join();
  // Set after the writers have finished, so the reader compares during the whole run; joining it
  // before this would wait forever.
  done = true;
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
  // All churned names are released, so the folds left are those of "PinnedName" and "PinnedNamf".
  // A higher count would mean that a fold id leaked.
  EXPECT_EQ(table.Hash().FoldCount(), 2);
}
