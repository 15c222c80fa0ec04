// The per-thread result buffers and the Firebird day numbering.
#include "udf/BRNFunctions.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "udf/BRNUDF.h"
#include "udf/tests/UdfTestSupport.h"

using namespace bravel::udf;
using namespace bravel::udf::testing;

// Checks the functions that hand results back in memory owned by the calling thread. The text
// tests follow that buffer as it grows and shrinks, takes empty and binary input, receives its own
// earlier result, serves eight threads at once and is released when a thread ends. A later call
// overwrites an earlier result, so each test reads or copies a result before it depends on the
// next one. The remaining tests check day numbers, minute offsets and fractional day values.
TEST(ResultText, GrowsAndShrinksInWholeStepsWithHysteresis) {
  // Lengths include the closing zero, and the order matters because a capacity depends on the one
  // before it. 4097 needs a second 4096-byte step; 4096 would fit in one step again but keeps
  // 8192, and only 4000 brings it back down.
  struct Case {
    size_t Length, Capacity;
  } cases[] = {{5000, 8192}, {10, 4096}, {4000, 4096}, {4097, 8192}, {8192, 8192}, {4096, 8192}, {4000, 4096}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Length);
    std::string text(c.Length - 1, 'x');
    char *result = ResultText(text.c_str());
    EXPECT_EQ(ThreadLocalVariables().TextCapacity, c.Capacity);
    EXPECT_EQ(result, ThreadLocalVariables().Text);
    EXPECT_EQ(std::string(result), text);
  }
}

TEST(ResultText, EmptyAndNullGiveAZeroByteAndBinaryPassesWhole) {
  char *empty = ResultText("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  EXPECT_EQ(ResultText(nullptr)[0], 0);
  // Only one byte comes before the first zero, so a copy that measured the text itself would lose
  // 16 of the 17 bytes.
  const char binary[17] = {1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0};
  char *copy = ResultText(binary, nullptr, sizeof binary);
  EXPECT_EQ(std::string(copy, 17), std::string(binary, 17));
  char target[4] = "abc";
  EXPECT_EQ(ResultText(target, target), target);
  EXPECT_STREQ(target, "abc");
}

TEST(ResultText, APreviousResultPassedBackIn) {
  // With its closing zero this text takes 6001 bytes, more than one 4096-byte step, so the second
  // call must cope with input that is itself an earlier result.
  char *lower = LowCase(std::string(6000, 'A').c_str());
  char *upper = UpCase(lower);
  EXPECT_EQ(std::string(upper), std::string(6000, 'A'));
  EXPECT_EQ(UpCase(LeftChar(upper, nullptr)), std::string());
}

TEST(ResultText, EachThreadHasItsOwnBufferAndANextCallOverwrites) {
  constexpr int Threads = 8;
  std::vector<std::thread> threads;
  std::vector<int> failures(Threads, 0);
  std::vector<const char *> pointers(Threads, nullptr);
  // Every thread keeps its buffer until all have written: a finished
  // thread's buffer is freed and another thread may be given its address.
  std::latch allWritten(Threads);
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([t, &failures, &pointers, &allWritten] {
      for (int i = 0; i < 2000; ++i) {
        // The 0 to 6000 extra characters make the needed size cross 4096 bytes in both directions
        // while the other threads do the same.
        std::string mine = "t" + std::to_string(t) + "-" + std::to_string(i) + std::string(size_t(i % 7) * 1000, 'q');
        char *result = UpCase(mine.c_str());
        ISC_TIMESTAMP ts = Ts(2000 + t, 1, 1 + i % 28);
        // This call sits between UpCase and the comparison, so the check also fails if a timestamp
        // result disturbs the text result.
        ISC_TIMESTAMP *stamp = StripTime(&ts);
        for (char &c : mine)
          c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (std::string(result) != mine || stamp->timestamp_date != ts.timestamp_date)
          ++failures[size_t(t)];
        pointers[size_t(t)] = result;
      }
      allWritten.arrive_and_wait();
    });
  for (std::thread &thread : threads)
    thread.join();
  for (int t = 0; t < Threads; ++t)
    EXPECT_EQ(failures[size_t(t)], 0) << t;
  for (int t = 1; t < Threads; ++t)
    EXPECT_NE(pointers[0], pointers[size_t(t)]);
  char *first = UpCase("first");
  char *second = UpCase("second");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "SECOND");
}

TEST(ThreadLocalVariables, AThreadsEndReleasesItsBuffers) {
  // Creates the main thread's own block first, so that it is already part of the count taken next.
  ThreadLocalVariables();
  int before = LiveThreadLocalVariables();
  std::thread worker([before] {
    EXPECT_STREQ(UpCase(std::string(10000, 'a').c_str()), std::string(10000, 'A').c_str());
    EXPECT_EQ(LiveThreadLocalVariables(), before + 1);
  });
  worker.join();
  EXPECT_EQ(LiveThreadLocalVariables(), before);
}

TEST(DayNumbers, MatchTheEngineAndRoundTrip) {
  // Day 0 is 17 November 1858, a Wednesday.
  EXPECT_EQ(EncodeDayNumber(1858, 11, 17), 0);
  EXPECT_EQ(EncodeDayNumber(1899, 12, 30), 15018);
  EXPECT_EQ(EncodeDayNumber(1970, 1, 1), 40587);
  TDateFields fields;
  DecodeDayNumber(0, fields);
  EXPECT_EQ(fields.Weekday, 3);
  // The range starts well below day 0, so negative day numbers are covered too.
  for (int32_t day = EncodeDayNumber(1, 1, 1); day <= EncodeDayNumber(9999, 12, 31); day += 97) {
    DecodeDayNumber(day, fields);
    // Year counts from 1900 and Month from 0, hence the two corrections; YearDay is 0 on 1
    // January.
    ASSERT_EQ(EncodeDayNumber(fields.Year + 1900, fields.Month + 1, fields.Day), day);
    ASSERT_EQ(fields.YearDay, day - EncodeDayNumber(fields.Year + 1900, 1, 1));
  }
}

// The offset is subtracted: 10:00 with -120 becomes 12:00, and 00:30 on 1 January with 60 becomes
// 23:30 on 31 December. Weekday counts from Sunday as 0 and must move with the date.
TEST(ShiftByOffset, SubtractsMinutesAcrossDayAndYearEnds) {
  struct Case {
    ISC_TIMESTAMP From;
    int Offset;
    ISC_TIMESTAMP To;
    int Weekday;
  } cases[] = {
      {Ts(2009, 3, 1, 10, 0, 0), -120, Ts(2009, 3, 1, 12, 0, 0), 0},
      {Ts(2009, 1, 1, 0, 30, 0), 60, Ts(2008, 12, 31, 23, 30, 0), 3},
      {Ts(2008, 12, 31, 23, 0, 0), -90, Ts(2009, 1, 1, 0, 30, 0), 4},
  };
  for (const Case &c : cases) {
    TDateFields fields = DecodeTimestamp(c.From);
    ShiftByOffset(fields, c.Offset);
    ISC_TIMESTAMP shifted = EncodeTimestamp(fields);
    EXPECT_EQ(shifted.timestamp_date, c.To.timestamp_date) << c.Offset;
    EXPECT_EQ(shifted.timestamp_time, c.To.timestamp_time) << c.Offset;
    EXPECT_EQ(fields.Weekday, c.Weekday) << c.Offset;
  }
}

TEST(DateTimeValues, EncodeToMidnightOrToTheSecond) {
  ISC_TIMESTAMP ts;
  // Day 39873 counts from 30 December 1899, which is day 15018 for the engine, so the date becomes
  // 54891. The fraction 0.75 is 18 hours, stored in units of 1/10000 second.
  EncodeIscDate(&ts, 39873.75); // 1 March 2009, 18:00
  EXPECT_EQ(ts.timestamp_date, EncodeDayNumber(2009, 3, 1));
  EXPECT_EQ(ts.timestamp_time, 0u);
  EncodeIscTimestamp(&ts, 39873.75);
  EXPECT_EQ(ts.timestamp_time, 18u * 3600u * 10000u);
  EXPECT_DOUBLE_EQ(TimestampToDateTime(Ts(2009, 3, 1, 18)), 39873.75);
  double now = UdfNowUTC();
  EXPECT_GT(now, 46000.0); // after 2025
}
