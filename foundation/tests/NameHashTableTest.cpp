// Tests of the name-hash table: its fixed values, its one-time fill, and the
// fill racing on several threads.
#include "foundation/NameHashTable.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "foundation/SystemNames.h"

namespace bravel::foundation {
namespace {

// Checks a process-wide table of 16-bit values that the first name hash fills, and the functions
// that fill it. What depends on the unfilled state runs in a fresh process, because a fill is
// never undone here: one check hashes the empty name, the other lets eight threads hash at once.
// Both compare the table with a complete fill made in a buffer of their own. The remaining tests
// fill the table first, then check fixed values, distinctness and the positions written.
constexpr uint16_t Sentinel = 0xBEEF;

// The values expected at positions 1 to 16; those of LastGroup belong at 61425 to 61440.
const std::vector<int> FirstGroup = {17907, 20319, 36828, 63621, 3952,  31488, 27565, 29621,
                                     11950, 36202, 32645, 31111, 45955, 20985, 61727, 26447};
const std::vector<int> LastGroup = {31736, 28017, 45357, 33882, 11858, 29851, 9835,  27222,
                                    4657,  36280, 26366, 57314, 34165, 27690, 2502,  58894};

// Both ends are included: 1 and 16 give 16 values.
std::vector<int> Entries(const uint16_t *table, int first, int last) {
  return std::vector<int>(table + first, table + last + 1); // widened, never sign-extended
}

// Runs a check in a fresh process (the death-test child re-executes this
// program), so the table starts unfilled whatever ran before here. The check
// returns an empty text when it passes.
void ExpectInFreshProcess(std::string (*check)()) {
  // The "fast" style would fork this process as it is, and the child would inherit a table that an
  // earlier test has filled.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string failure = check();
        std::fputs(failure.c_str(), stderr);
        std::exit(failure.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

std::string CheckFirstHashOfEmptyNameFills() {
  if (NameHashTableFilled.load())
    return "filled before the first hash";
  // Must come before the first NameHash call, which fills the table.
  for (int i = 0; i < NameHashTableSize; ++i)
    if (NameHashTable[i] != 0)
      return "entry " + std::to_string(i) + " is not 0 before the fill";
  // An empty name has no characters to look up, so this shows that the fill does not depend on a
  // lookup.
  if (NameHash("") != 0)
    return "the empty name does not hash to 0";
  if (!NameHashTableFilled.load())
    return "the hash of the empty name left the table unfilled";
  std::vector<uint16_t> reference(NameHashTableSize, 0);
  RunNameHashFill(reference.data());
  for (int i = 0; i < NameHashTableSize; ++i)
    if (NameHashTable[i] != reference[i])
      return "entry " + std::to_string(i) + " differs from a complete fill";
  return {};
}

std::string CheckConcurrentFirstHashes() {
  constexpr int ThreadCount = 8;
  std::vector<uint16_t> reference(NameHashTableSize, 0);
  RunNameHashFill(reference.data());
  // No thread passes the latch until all eight have arrived, so their first hashes start as close
  // together as possible.
  std::latch start(ThreadCount);
  // One element for each thread, so the threads write without a lock; the results are read only
  // after the joins.
  std::vector<std::string> failures(ThreadCount);
  std::vector<uint16_t> hashes(ThreadCount);
  std::vector<std::thread> threads;
  for (int t = 0; t < ThreadCount; ++t)
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      hashes[size_t(t)] = NameHash("Customer Orders by Region");
      // Everything the fill stored must be visible once the hash returns.
      for (int i = 0; i < NameHashTableSize; ++i)
        if (NameHashTable[i] != reference[size_t(i)]) {
          failures[size_t(t)] = "thread " + std::to_string(t) + " sees entry " +
                                std::to_string(i) + " unfilled or wrong";
          // Ends only this thread, which reports the first wrong entry it met.
          return;
        }
    });
  for (auto &thread : threads)
    thread.join();
  for (const auto &failure : failures)
    if (!failure.empty())
      return failure;
  for (uint16_t hash : hashes)
    if (hash != hashes[0])
      return "threads got different hashes of one name";
  return {};
}

TEST(NameHashTable, FirstHashFillsTheTableEvenForAnEmptyName) {
  ExpectInFreshProcess(CheckFirstHashOfEmptyNameFills);
}

TEST(NameHashTable, EightThreadsHashingFirstAllSeeOneCompleteFill) {
  ExpectInFreshProcess(CheckConcurrentFirstHashes);
}

TEST(NameHashTable, FilledValuesHaveTheirFixedProperties) {
  // Needed because this test may be the first or the only one to run in its process.
  FillNameHashTable();
  ASSERT_TRUE(NameHashTableFilled.load());
  EXPECT_EQ(Entries(NameHashTable, 1, 16), FirstGroup);
  EXPECT_EQ(Entries(NameHashTable, 61425, 61440), LastGroup);

  // One bit for each 16-bit value, to find a value that occurs twice.
  std::bitset<65536> seen;
  for (int position = 1; position <= NameHashValueCount; ++position) {
    const uint16_t value = NameHashTable[position];
    ASSERT_FALSE(seen[value]) << "value " << value << " repeats at position " << position;
    seen[value] = true;
    // 0 is a regular value at one position, so a zero entry alone does not mean that the table is
    // unfilled.
    if (value == 0) {
      EXPECT_EQ(position, 4569) << "0 at position " << position;
    }
    if (value == 65535) {
      EXPECT_EQ(position, 41408) << "65535 at position " << position;
    }
  }
  EXPECT_TRUE(seen[0]);
  EXPECT_TRUE(seen[65535]);
  // 61440 different values out of 65536 leave 4096 that never occur.
  EXPECT_EQ(seen.size() - seen.count(), 4096u);

  // Position 0 and the positions after the last value are not part of the fill and keep their
  // initial 0.
  EXPECT_EQ(NameHashTable[0], 0);
  for (int position = NameHashValueCount + 1; position < NameHashTableSize; ++position)
    ASSERT_EQ(NameHashTable[position], 0) << "position " << position;
}

TEST(NameHashTable, AFillWritesOnlyPositionsOneTo61440) {
  FillNameHashTable();
  // The buffer starts with a value other than 0, so that even a stray store of 0 outside the range
  // would show.
  std::vector<uint16_t> table(NameHashTableSize, Sentinel);
  EXPECT_EQ(RunNameHashFill(table.data()), 61440);
  EXPECT_EQ(table[0], Sentinel);
  for (int position = 1; position <= NameHashValueCount; ++position)
    ASSERT_EQ(table[size_t(position)], NameHashTable[position]) << "position " << position;
  for (int position = NameHashValueCount + 1; position < NameHashTableSize; ++position)
    ASSERT_EQ(table[size_t(position)], Sentinel) << "position " << position;

  // A second run, and a second call of the process's fill, change nothing.
  const std::vector<uint16_t> once = table;
  EXPECT_EQ(RunNameHashFill(table.data()), 61440);
  EXPECT_EQ(table, once);
  // Copied before the repeated call, to compare the whole table with its earlier state.
  const std::vector<uint16_t> global(NameHashTable, NameHashTable + NameHashTableSize);
  FillNameHashTable();
  EXPECT_EQ(std::vector<uint16_t>(NameHashTable, NameHashTable + NameHashTableSize), global);
}

// The position names the last entry written, not the next free one. Starting at 0 with the single
// value 7, entry 1 becomes 7 and the position ends at 1.
TEST(NameHashTable, AddValuesAdvancesThePositionBeforeEachStore) {
  struct TCase {
    int32_t Start;
    std::vector<uint16_t> Values;
  };
  const TCase cases[] = {
      {0, {}},
      {100, {}},
      {0, {7}},
      {0, {1, 2, 3, 65535}},
      {61424, {31736, 28017, 45357, 33882, 11858, 29851, 9835, 27222, 4657, 36280, 26366,
               57314, 34165, 27690, 2502, 58894}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.Start) + ", " + std::to_string(c.Values.size()) +
                 " values");
    std::vector<uint16_t> table(NameHashTableSize, Sentinel);
    int32_t position = c.Start;
    // The position is advanced in place by the number of values: 61424 with 16 values ends at
    // 61440.
    AddNameHashValues(c.Values, position, table.data());
    EXPECT_EQ(position, c.Start + int32_t(c.Values.size()));
    for (int i = 0; i < NameHashTableSize; ++i) {
      // The start entry itself stays untouched. For start 61424 the first entry written is 61425,
      // which takes value 61425 - 61424 - 1 = 0, that is 31736.
      const bool written = i > c.Start && i <= position;
      const uint16_t expected = written ? c.Values[size_t(i - c.Start - 1)] : Sentinel;
      ASSERT_EQ(table[size_t(i)], expected) << "position " << i;
    }
  }
}

} // namespace
} // namespace bravel::foundation
