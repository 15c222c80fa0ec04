// Tests of the root classes: the memory stream's growth, seek, size and save
// rules, the string list's search against its sort order, the compact
// pointer list's forms, and the object tracker when it is built in.
#include "foundation/BRClasses.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bravel::foundation {
namespace {

namespace fs = std::filesystem;

// Makes a copy, so the result stays valid when the stream later moves or frees its buffer.
std::string Contents(TBRMemoryStream &stream) { return std::string(stream.Bytes()); }

void WriteText(TBRMemoryStream &stream, const std::string &text) {
  // A fatal assertion in a helper leaves only the helper; the calling test goes on and is still
  // marked as failed.
  ASSERT_EQ(stream.Write(text.data(), int32_t(text.size())), int32_t(text.size()));
}

// ------------------------------------------------------------ Memory stream

TEST(TBRMemoryStream, CapacityGrowsInWholeGrowthSteps) {
  struct TCase {
    int32_t GrowthStep;
    std::vector<int32_t> Writes;
    int32_t Capacity;
    int32_t Size;
  };
  // Capacity is the size rounded up to a whole number of steps, and a step of -1 selects 8192. So
  // 8192 bytes fill one step exactly, 8193 need two, and 8000 + 100 + 100 = 8200 cross into the
  // second on the last write. With a step of 16, 17 bytes take 32. An empty write allocates
  // nothing.
  const TCase cases[] = {
      {-1, {1}, 8192, 1},
      {-1, {8192}, 8192, 8192},
      {-1, {8193}, 16384, 8193},
      {-1, {8000, 100, 100}, 16384, 8200},
      {16, {17}, 32, 17},
      {-1, {0}, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.GrowthStep << ", last write " << c.Writes.back());
    TBRMemoryStream stream(-1, c.GrowthStep);
    for (int32_t n : c.Writes)
      WriteText(stream, std::string(size_t(n), 'x'));
    EXPECT_EQ(stream.Capacity(), c.Capacity);
    EXPECT_EQ(stream.Size(), c.Size);
    EXPECT_EQ(stream.Position(), c.Size);
  }
}

TEST(TBRMemoryStream, SetSizeReleasesAndMovesPositionBack) {
  TBRMemoryStream stream;
  WriteText(stream, std::string(200, 'a'));
  stream.SetPosition(100);

  // Rounded up, 150 bytes still need one step of 8192, so the capacity stays as well.
  stream.SetSize(150); // above the position: it stays
  EXPECT_EQ(stream.Position(), 100);
  EXPECT_EQ(stream.Capacity(), 8192);

  // Size 0 frees the buffer altogether instead of keeping one step, and the position, now past the
  // end, is pulled back to 0.
  stream.SetSize(0);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Capacity(), 0);
  EXPECT_EQ(stream.Memory(), nullptr);
}

TEST(TBRMemoryStream, PositionsBeyondTheEndReadNothingAndWriteGrows) {
  TBRMemoryStream stream;
  WriteText(stream, "abcde");
  // 5 + 10 = 15: a seek may pass the end and does not change the size by itself.
  EXPECT_EQ(stream.Seek(10, rtl::TSeekOrigin::soEnd), 15);
  char buffer[4];
  EXPECT_EQ(stream.Read(buffer, 4), 0);
  EXPECT_EQ(stream.Position(), 15);
  // Writing one byte at position 15 stretches the stream to 16. The bytes from 5 to 14 were never
  // written, so the checks look only at the two ends.
  WriteText(stream, "z");
  EXPECT_EQ(stream.Size(), 16);
  EXPECT_EQ(stream.Bytes().substr(0, 5), "abcde");
  EXPECT_EQ(stream.Bytes().back(), 'z');

  // Before the start nothing moves either way.
  EXPECT_EQ(stream.Seek(-20, rtl::TSeekOrigin::soCurrent), -4);
  // At position -4 a read and a write both report 0 bytes and raise no error.
  EXPECT_EQ(stream.Read(buffer, 4), 0);
  EXPECT_EQ(stream.Write("q", 1), 0);
  EXPECT_EQ(stream.Size(), 16);

  // Two of the 16 bytes remain from here. The first belongs to the unwritten gap, so only the
  // second, the "z", is compared.
  stream.SetPosition(14);
  EXPECT_EQ(stream.Read(buffer, 4), 2); // only what is left
  EXPECT_EQ(buffer[1], 'z');
}

TEST(TBRMemoryStream, RequestsBeyondThirtyTwoBitsKeepTheStream) {
  // The growth step rounds INT32_MAX beyond 32 bits; a write that ends there
  // cannot be had either.
  struct TCase {
    const char *Name;
    void (*Act)(TBRMemoryStream &stream);
  };
  // Each case passes the limit in its own way. SetSize asks for 2147483647, which rounds up to
  // 2147483648 in steps of 8192. SetCapacity asks for that value directly. Write starts at
  // 2147483637 and would end 16 bytes later, at 2147483653.
  const TCase cases[] = {
      {"SetSize", [](TBRMemoryStream &s) { s.SetSize(INT32_MAX); }},
      {"SetCapacity", [](TBRMemoryStream &s) { s.SetCapacity(int64_t(INT32_MAX) + 1); }},
      {"Write", [](TBRMemoryStream &s) {
         s.Seek(INT32_MAX - 10, rtl::TSeekOrigin::soBeginning);
         s.Write("0123456789abcdef", 16);
       }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TBRMemoryStream stream;
    WriteText(stream, "keep");
    // Compared afterwards to show that the old buffer itself survived and not just an equal copy
    // of it.
    void *memory = stream.Memory();
    try {
      c.Act(stream);
      FAIL() << "no error";
    } catch (const rtl::EStreamError &e) {
      EXPECT_EQ(e.Message(), "Out of memory while expanding memory stream");
    }
    EXPECT_EQ(stream.Memory(), memory);
    // The position is not compared here, because the Write case moves it with its own seek.
    EXPECT_EQ(stream.Size(), 4);
    EXPECT_EQ(stream.Capacity(), 8192);
    EXPECT_EQ(Contents(stream), "keep");
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A failing allocation (the address space limited in a child process) raises
// the stream error and keeps the old buffer, size and position.
TEST(TBRMemoryStreamDeathTest, FailedAllocationKeepsTheOldBuffer) {
  // This style runs the test program anew for the child process instead of only forking it, which
  // keeps the child clear of threads that may be running in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child limits its address space to what it uses now plus 64 MiB, so the lowered limit dies
  // with it. It reports through its exit code, 0 for success, since assertions made in the child
  // do not reach the parent. The sanitizers reserve huge address ranges of their own, which is why
  // the test is left out under them.
  EXPECT_EXIT(
      {
        TBRMemoryStream stream;
        WriteText(stream, "keep");
        stream.SetPosition(2);
        void *memory = stream.Memory();
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (64 << 20);
        setrlimit(RLIMIT_AS, &limit);
        bool ok = false;
        try {
          // 1 GiB fits in 32 bits, so the range check lets it through and the allocation itself
          // has to fail against the 64 MiB left.
          stream.SetSize(1 << 30);
        } catch (const rtl::EStreamError &e) {
          ok = e.Message() == "Out of memory while expanding memory stream";
        }
        ok = ok && stream.Memory() == memory && stream.Size() == 4 && stream.Position() == 2 &&
             Contents(stream) == "keep";
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
#endif

TEST(TBRMemoryStream, LoadFromStreamReadsTheWholeSourceFromItsStart) {
  TBRMemoryStream source;
  WriteText(source, "whole source");
  // Makes sure the load is tested from the worst place: reading on from the source's current
  // position would give nothing.
  ASSERT_EQ(source.Position(), source.Size()); // at its end

  TBRMemoryStream target;
  WriteText(target, "old");
  target.SetPosition(2);
  target.LoadFromStream(source);
  EXPECT_EQ(Contents(target), "whole source");
  // Loading replaces the content but keeps the target's own position as long as it lies within the
  // new size.
  EXPECT_EQ(target.Position(), 2);

  TBRMemoryStream shortSource;
  WriteText(shortSource, "ab");
  target.SetPosition(10);
  target.LoadFromStream(shortSource);
  // Position 10 lies beyond the two bytes loaded, so it is brought back to the new end.
  EXPECT_EQ(target.Position(), 2);
}

// A fresh folder per test, removed afterwards.
class TBRMemoryStreamFiles : public testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "brclasses-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters, so the pattern must be a writable
    // string and FFolder can be set only after the call. A fatal failure here keeps the test body
    // from running.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    FFolder = pattern;
  }
  void TearDown() override {
    // The hook is global, so it is removed here too in case a test ends early with it still set.
    rtl::SetSaveFaultHook(nullptr);
    fs::remove_all(FFolder);
  }

  std::string Make(const std::string &name, const std::string &content) const {
    const std::string path = (FFolder / name).string();
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  static std::string FileContent(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // Puts the file's modification time back by a day, so that a rewrite shows
  // without waiting.
  static timespec AgeFile(const std::string &path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    timespec times[2] = {info.st_atim, info.st_mtim};
    // Only the modification time goes back; the access time is written as it was. The caller gets
    // the exact value that was set, so it can compare down to the nanosecond.
    times[1].tv_sec -= 24 * 60 * 60;
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return times[1];
  }
  static timespec ModificationTime(const std::string &path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mtim;
  }

  fs::path FFolder;
};

TEST_F(TBRMemoryStreamFiles, WriteOnlyIfChangedKeepsAnUnchangedFile) {
  struct TCase {
    const char *OnDisk;
    const char *InStream;
    bool WriteOnlyIfChanged;
    bool Rewritten;
  };
  // Equal length with one byte changed, longer and shorter must each cause a write, so neither the
  // length nor a common beginning is enough to call the file unchanged. Two empty contents count
  // as equal.
  const TCase cases[] = {
      {"same bytes", "same bytes", true, false},
      {"same bytes", "same bytez", true, true},   // one byte differs
      {"same bytes", "same bytes!", true, true},  // longer
      {"same bytes", "same", true, true},         // shorter
      {"same bytes", "same bytes", false, true},  // the switch is off
      {"", "", true, false},
  };
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.OnDisk << " / " << c.InStream << " / " << c.WriteOnlyIfChanged);
    // A new file name for every case, so no case sees the content or time left by the one before.
    const std::string path = Make("file" + std::to_string(n++), c.OnDisk);
    const timespec old = AgeFile(path);
    TBRMemoryStream stream;
    WriteText(stream, c.InStream);
    stream.WriteOnlyIfChanged = c.WriteOnlyIfChanged;
    stream.SaveToFile(path);
    EXPECT_EQ(FileContent(path), c.InStream);
    const timespec now = ModificationTime(path);
    // The content is right whether or not the file was rewritten, so only the time tells. It still
    // equals the aged value if nothing was written.
    const bool kept = now.tv_sec == old.tv_sec && now.tv_nsec == old.tv_nsec;
    EXPECT_EQ(!kept, c.Rewritten);
  }
}

TEST_F(TBRMemoryStreamFiles, FailedSaveKeepsTheOldFile) {
  const std::string path = Make("store", "old content");
  for (const char *failing : {"write", "flush", "rename"}) {
    SCOPED_TRACE(failing);
    // The hook lambda captures nothing, so the step to fail reaches it through a static variable.
    static std::string step;
    step = failing;
    // Returning true makes the named step of the save fail; the others go on as usual.
    rtl::SetSaveFaultHook([](std::string_view s) { return s == step; });
    TBRMemoryStream stream;
    WriteText(stream, "new content");
    EXPECT_THROW(stream.SaveToFile(path), rtl::EFCreateError);
    EXPECT_EQ(FileContent(path), "old content");
  }
  rtl::SetSaveFaultHook(nullptr);
  // The only entry left is "store" itself, so the three failed saves left no temporary file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()), 1);
}

TEST_F(TBRMemoryStreamFiles, FileErrorsLeaveTheStreamAlone) {
  TBRMemoryStream stream;
  WriteText(stream, "mine");
  const std::string missing = (FFolder / "missing").string();
  try {
    stream.LoadFromFile(missing);
    FAIL() << "no error";
  } catch (const rtl::EFOpenError &e) {
    // The message carries the full path and the system's own reason for the error.
    EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
  }
  EXPECT_EQ(Contents(stream), "mine");

  // The folder "no" does not exist, and saving does not create it.
  const std::string inMissingFolder = (FFolder / "no" / "file").string();
  try {
    stream.SaveToFile(inMissingFolder);
    FAIL() << "no error";
  } catch (const rtl::EFCreateError &e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + inMissingFolder + "\". No such file or directory");
  }

  const std::string path = Make("saved", "");
  // After both errors the same stream still saves its content, here over an existing empty file.
  stream.SaveToFile(path);
  TBRMemoryStream loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(Contents(loaded), "mine");
}

// ------------------------------------------------------------ String list

// A sorted list fills through Find: whatever order it builds must be the one
// Find searches, for both comparisons.
TEST(TBRStringList, SortOrderAndFindAgree) {
  // The characters "[" and "_" lie between "Z" and "a" in ASCII, so their place depends on how
  // case is ignored: "_" (95) comes after "Z" (90) but before "z" (122). A sort and a search that
  // fold case differently would disagree on "a_b" and "aZb". Pairs such as "End" and "END" are
  // equal only when case is ignored.
  const std::vector<std::string> words = {"begin", "End",  "if",   "a_b",  "aZb", "a[b", "AZA",
                                          "azz",   "Zulu", "_x",   "~",    "a",   "B",   "é",
                                          "A",     "b",    "begiN", "END"};
  for (bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "exact" : "ignoring case");
    TBRStringList list;
    // The comparison is chosen before the first Add, because every insertion depends on it.
    // Changing it on a filled list would leave the words in the other order.
    list.ExactFind = exact;
    // Without this, words that are equal when case is ignored could be dropped, and the runs of
    // equal entries checked below would not arise.
    list.Duplicates = rtl::TDuplicates::dupAccept;
    list.SetSorted(true);
    for (const std::string &word : words)
      list.Add(word);
    for (int i = 1; i < list.Count(); ++i)
      EXPECT_LE(list.CompareStrings(list[i - 1], list[i]), 0) << list[i - 1] << " / " << list[i];
    for (const std::string &word : words) {
      int index = -1;
      ASSERT_TRUE(list.Find(word, index)) << word;
      EXPECT_EQ(list.CompareStrings(list[index], word), 0) << word;
      // Among equal entries Find must give the first, so the one before it has to be strictly
      // smaller.
      EXPECT_TRUE(index == 0 || list.CompareStrings(list[index - 1], word) < 0) << "not the first: " << word;
    }
  }
}

TEST(TBRStringList, FindByComparisonAndDuplicates) {
  struct TCase {
    bool ExactFind;
    rtl::TDuplicates Duplicates;
    std::vector<std::string> Sorted; // already in the comparison's order
    std::string Searched;
    bool Found;
    int Index;
  };
  // When nothing matches, the index is where the word would be inserted: "d" goes to 2 in a, c, e,
  // and "z" to 3, the end. With exact comparison "Begin" sorts before "begin", so it is not found
  // and belongs at 0. In a, b, B, b, c the search for "B" ignoring case gives 1, the first of
  // three equals.
  const TCase cases[] = {
      {false, rtl::TDuplicates::dupIgnore, {"begin", "end", "if"}, "Begin", true, 0},
      {true, rtl::TDuplicates::dupIgnore, {"begin", "end", "if"}, "Begin", false, 0},
      {true, rtl::TDuplicates::dupIgnore, {"Begin", "begin"}, "begin", true, 1},
      {false, rtl::TDuplicates::dupIgnore, {"a", "c", "e"}, "d", false, 2},
      {false, rtl::TDuplicates::dupIgnore, {"a", "c", "e"}, "z", false, 3},
      {false, rtl::TDuplicates::dupIgnore, {}, "a", false, 0},
      {false, rtl::TDuplicates::dupAccept, {"a", "b", "B", "b", "c"}, "B", true, 1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Searched << " exact " << c.ExactFind);
    // The list is not switched to sorted here, so the words have to be supplied in order for the
    // search to work.
    TBRStringList list;
    list.ExactFind = c.ExactFind;
    list.Duplicates = c.Duplicates;
    for (const std::string &s : c.Sorted)
      list.Add(s);
    // -1 is not an expected index in any case, so a search that leaves it unset is noticed, also
    // when nothing is found.
    int index = -1;
    EXPECT_EQ(list.Find(c.Searched, index), c.Found);
    EXPECT_EQ(index, c.Index);
  }
}

// ------------------------------------------------------------ Compact list

int Marker[16];
// Gives distinct, non-null addresses to store. These items are compared as pointers and never
// read; n must stay below 16.
void *Item(int n) { return &Marker[n]; }

TEST(TCompactPointerList, HoldsOneItemWithoutMemory) {
  TCompactPointerList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 1);

  EXPECT_EQ(list.Add(Item(1)), 0);
  // A single item is kept in the list itself, and the first array appears with the second item.
  EXPECT_FALSE(list.HasArray());
  EXPECT_EQ(list.Get(0), Item(1));

  EXPECT_EQ(list.Add(Item(2)), 1);
  ASSERT_TRUE(list.HasArray());
  EXPECT_GE(list.Capacity(), 4);
  EXPECT_EQ(list.Get(0), Item(1));
  EXPECT_EQ(list.Get(1), Item(2));

  list.Delete(0);
  // Deleting the first item moved the second down to index 0, so the same call removes that one
  // too.
  list.Delete(0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.HasArray()); // the array never shrinks
  // Deleting keeps the array even when the list is empty; Finalize is what gives it up.
  list.Finalize();
  EXPECT_FALSE(list.HasArray());
}

TEST(TCompactPointerList, DeletedInlineItemIsNotFound) {
  TCompactPointerList list;
  list.Add(Item(3));
  EXPECT_EQ(list.Remove(Item(3)), 0);
  // The inline slot must not match on a pointer left over from the removed item, so the search has
  // to respect the count.
  EXPECT_EQ(list.IndexOf(Item(3)), -1);
  EXPECT_EQ(list.Remove(Item(3)), -1);
  // The emptied inline slot is used again, without going over to an array.
  list.Insert(0, Item(4));
  EXPECT_FALSE(list.HasArray());
  EXPECT_EQ(list.Get(0), Item(4));
}

TEST(TCompactPointerList, AssignTakesTheSmallestForm) {
  for (int n : {0, 1, 2, 5}) {
    SCOPED_TRACE(n);
    TCompactPointerList source;
    // Three items force the array form, and deleting keeps it. For n = 0 and n = 1 the source is
    // therefore an array with few items, and the copy must choose its form by the count and not by
    // the source's form.
    for (int i = 0; i < 3; ++i)
      source.Add(Item(i)); // an array-form source
    while (source.Count() > n)
      source.Delete(source.Count() - 1);
    while (source.Count() < n)
      source.Add(Item(source.Count()));
    TCompactPointerList copy;
    // Two items put the target into array form as well, so Assign has to drop an array when the
    // new content is small.
    copy.Add(Item(9));
    copy.Add(Item(10));
    copy.Assign(source);
    // None or one item goes inline; from two on an array is needed.
    EXPECT_EQ(copy.HasArray(), n > 1);
    ASSERT_EQ(copy.Count(), n);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(copy.Get(i), Item(i));
    copy.Finalize();
    source.Finalize();
  }
}

TEST(TCompactPointerList, BadIndexesRaiseAndChangeNothing) {
  struct TCase {
    const char *Name;
    // Written for a list of two items; the loop below shifts it for the other sizes.
    int Index;
    void (*Act)(TCompactPointerList &list, int index);
  };
  const TCase cases[] = {
      {"Get at count", 2, [](TCompactPointerList &l, int i) { l.Get(i); }},
      {"Get below 0", -1, [](TCompactPointerList &l, int i) { l.Get(i); }},
      {"Put at count", 2, [](TCompactPointerList &l, int i) { l.Put(i, Item(7)); }},
      {"Delete at count", 2, [](TCompactPointerList &l, int i) { l.Delete(i); }},
      {"Insert past count", 3, [](TCompactPointerList &l, int i) { l.Insert(i, Item(7)); }},
      {"Insert below 0", -1, [](TCompactPointerList &l, int i) { l.Insert(i, Item(7)); }},
  };
  // The three sizes cover the empty list, the inline item and the array, which all need the same
  // bounds check.
  for (int size : {0, 1, 2}) {
    for (const TCase &c : cases) {
      // Keeps the index the same distance from the count: "at count" is 2 for two items, 1 for one
      // and 0 for none, while "Insert past count" gives 3, 2 and 1. Negative indexes stay as they
      // are.
      const int index = c.Index < 0 ? c.Index : c.Index - 2 + size;
      SCOPED_TRACE(testing::Message() << c.Name << ", " << size << " items");
      TCompactPointerList list;
      for (int i = 0; i < size; ++i)
        list.Add(Item(i));
      try {
        c.Act(list, index);
        // Not fatal, unlike FAIL(), so the content is still compared and the list finalized.
        ADD_FAILURE() << "no error";
      } catch (const rtl::EListError &e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
      }
      ASSERT_EQ(list.Count(), size);
      for (int i = 0; i < size; ++i)
        EXPECT_EQ(list.Get(i), Item(i));
      list.Finalize();
    }
  }
}

TEST(TCompactPointerList, KeepsOrderThroughGrowthInsertAndSort) {
  // The list stores the addresses of these elements, so the vector must keep its size from here
  // on. 7919 and 1000 share no factor, so the 300 values are all different and out of order: 0,
  // 919, 838 and so on.
  std::vector<int> values(300);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = int((i * 7919) % 1000);
  TCompactPointerList list;
  std::vector<void *> expected;
  for (size_t i = 0; i < values.size(); ++i) {
    void *item = &values[i];
    // Takes turns between the front, the end and the middle. The first three items go in at 0, 1
    // and 1.
    const int at = int(i % 3 == 0 ? 0 : i % 3 == 1 ? list.Count() : list.Count() / 2);
    list.Insert(at, item);
    // The vector gets the same insertion and serves as the reference for the order.
    expected.insert(expected.begin() + at, item);
  }
  ASSERT_EQ(list.Count(), int(expected.size()));
  EXPECT_GE(list.Capacity(), list.Count());
  for (int i = 0; i < list.Count(); ++i)
    ASSERT_EQ(list.Get(i), expected[size_t(i)]) << i;

  // Subtracting cannot overflow here, because all values lie between 0 and 999.
  list.Sort([](void *a, void *b) { return *static_cast<int *>(a) - *static_cast<int *>(b); });
  for (int i = 1; i < list.Count(); ++i)
    ASSERT_LE(*static_cast<int *>(list.Get(i - 1)), *static_cast<int *>(list.Get(i))) << i;

  // Cutting the count keeps the array even though few items are left, whereas Clear below returns
  // the list to its form without one.
  list.SetCount(2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.HasArray());
  list.Clear();
  EXPECT_FALSE(list.HasArray());
  EXPECT_EQ(list.Count(), 0);
}

#ifdef BRAVEL_TRACK_OBJECTS
// Has a name of its own so that no other test's objects enter the count.
class TTrackedThing : public TBRObject {};

int CountOf(const std::string &className) {
  for (const auto &[name, count] : TrackedObjectCounts())
    if (name == className)
      return count;
  // -1 means the class was never listed, which differs from a listed class with no live objects,
  // whose count is 0.
  return -1;
}

TEST(ObjectTracker, CountsLiveInstancesPerClass) {
  // The tracker lists classes by their full readable name, including the unnamed namespace as GCC
  // and Clang spell it.
  const std::string name = "bravel::foundation::(anonymous namespace)::TTrackedThing";
  {
    TTrackedThing a, b;
    TBRMemoryStream stream;
    EXPECT_EQ(CountOf(name), 2);
    // At least one, since other memory streams may be alive at the same time; only the test's own
    // class can be counted exactly.
    EXPECT_GE(CountOf("bravel::foundation::TBRMemoryStream"), 1);
  }
  EXPECT_EQ(CountOf(name), 0); // the class stays listed
}
#endif

} // namespace
} // namespace bravel::foundation
