// Date and time functions through their entry points.
#include <gtest/gtest.h>

#include <string>

#include "udf/BRNUDF.h"
#include "udf/tests/UdfTestSupport.h"

using namespace bravel::udf;
using namespace bravel::udf::testing;

namespace {

// Checks the date and time entry points against fixed timestamps built with Ts, covering month and
// year arithmetic, differences, date parts, names, formats and the current time. ExpectTs compares
// two timestamps by decoding both to calendar fields and joining them into one string, so a
// failure shows readable dates; fractions of a second are not compared. Most tests pass pointers
// to local values, as the entry points require, and the last one passes null pointers and extreme
// numbers.
void ExpectTs(const ISC_TIMESTAMP *actual, const ISC_TIMESTAMP &expected) {
  // Returns from this helper only, before the null pointer is read; the calling test goes on.
  ASSERT_NE(actual, nullptr);
  TDateFields a = DecodeTimestamp(*actual), e = DecodeTimestamp(expected);
  // Decoded years count from 1900 and months from 0, hence the additions.
  EXPECT_EQ(std::to_string(a.Year + 1900) + "-" + std::to_string(a.Month + 1) + "-" + std::to_string(a.Day) + " " +
                std::to_string(a.Hour) + ":" + std::to_string(a.Minute) + ":" + std::to_string(a.Second),
            std::to_string(e.Year + 1900) + "-" + std::to_string(e.Month + 1) + "-" + std::to_string(e.Day) + " " +
                std::to_string(e.Hour) + ":" + std::to_string(e.Minute) + ":" + std::to_string(e.Second));
}

} // namespace

TEST(DateFunctions, AddMonthKeepsTimeAndClampsMonthEnds) {
  // The day is kept where the target month has it and otherwise becomes that month's last day: 31
  // January plus 1 gives 29 February in 2008 but 28 February in 2009. Going back 13 months from
  // January 2009 crosses two year ends and lands in December 2007.
  struct Case {
    ISC_TIMESTAMP From;
    int32_t Months;
    ISC_TIMESTAMP To;
  } cases[] = {
      {Ts(2008, 1, 31, 10, 11, 12), 1, Ts(2008, 2, 29, 10, 11, 12)},
      {Ts(2009, 1, 31), 1, Ts(2009, 2, 28)},
      {Ts(2008, 3, 31), -1, Ts(2008, 2, 29)},
      {Ts(2009, 3, 31), -1, Ts(2009, 2, 28)},
      {Ts(2009, 11, 15), 3, Ts(2010, 2, 15)},
      {Ts(2010, 2, 15), -3, Ts(2009, 11, 15)},
      {Ts(2009, 5, 31), 1, Ts(2009, 6, 30)},
      {Ts(2009, 7, 31), 1, Ts(2009, 8, 31)},
      {Ts(2009, 12, 31), 12, Ts(2010, 12, 31)},
      {Ts(2009, 1, 15), -13, Ts(2007, 12, 15)},
      {Ts(2009, 1, 15), 0, Ts(2009, 1, 15)},
  };
  for (const Case &c : cases) {
    // Adds the month count to any failure reported from inside ExpectTs.
    SCOPED_TRACE(c.Months);
    ExpectTs(AddMonth(&c.From, &c.Months), c.To);
  }
}

TEST(DateFunctions, AddYearMovesTheTwentyNinthOfFebruary) {
  ISC_TIMESTAMP leap = Ts(2008, 2, 29, 23, 59, 59);
  int32_t one = 1, four = 4;
  // 2009 has no 29 February, so the day falls back to the 28th; four years on, 2012 is a leap year
  // and the day stays.
  ExpectTs(AddYear(&leap, &one), Ts(2009, 2, 28, 23, 59, 59));
  ExpectTs(AddYear(&leap, &four), Ts(2012, 2, 29, 23, 59, 59));
}

TEST(DateFunctions, DifferencesCountCalendarUnits) {
  // Only two minutes apart, but midnight lies between them, so the difference is one day. Elapsed
  // time does not count.
  ISC_TIMESTAMP lateEvening = Ts(2009, 3, 1, 23, 59), earlyMorning = Ts(2009, 3, 2, 0, 1);
  EXPECT_EQ(DiffInDays(&lateEvening, &earlyMorning), 1);
  EXPECT_EQ(DiffInDays(&earlyMorning, &lateEvening), -1);
  // One day apart, yet both the year and the month number change, so each difference is 1.
  ISC_TIMESTAMP dec31 = Ts(2008, 12, 31), jan1 = Ts(2009, 1, 1);
  EXPECT_EQ(DiffInYears(&dec31, &jan1), 1);
  EXPECT_EQ(DiffInMonths(&dec31, &jan1), 1);
  // Weeks begin on Sunday: Saturday to the next day crosses into a new week, while Sunday to the
  // following Saturday stays within one.
  ISC_TIMESTAMP saturday = Ts(2009, 2, 28), sunday = Ts(2009, 3, 1), nextSaturday = Ts(2009, 3, 7);
  EXPECT_EQ(DiffInWeeks(&saturday, &sunday), 1);
  EXPECT_EQ(DiffInWeeks(&sunday, &nextSaturday), 0);
  EXPECT_EQ(DiffInWeeks(&sunday, &saturday), -1);
}

TEST(DateFunctions, DatePartsAndLeapYears) {
  ISC_TIMESTAMP ts = Ts(2008, 12, 31, 9, 5, 3);
  EXPECT_EQ(GetYear(&ts), 2008);
  EXPECT_EQ(GetMonth(&ts), 12);
  EXPECT_EQ(DayOfMonth(&ts), 31);
  // 31 December is day 366 because 2008 is a leap year.
  EXPECT_EQ(DayOfYear(&ts), 366);
  EXPECT_EQ(DayOfWeek(&ts), 4); // a Wednesday
  EXPECT_EQ(GetHour(&ts), 9);
  EXPECT_EQ(GetMinute(&ts), 5);
  EXPECT_EQ(GetSecond(&ts), 3);
  // The 17 is the time part, 9 + 5 + 3.
  EXPECT_EQ(vsYear(&ts) + vsMonth(&ts) + vsDay(&ts) + vsHour(&ts) + vsMinute(&ts) + vsSecond(&ts), 2008 + 12 + 31 + 17);
  // Takes months at the edges of quarters, such as 3 and 4, where an off-by-one in the division
  // would show.
  struct {
    int Month, Quarter;
  } quarters[] = {{1, 1}, {3, 1}, {4, 2}, {9, 3}, {12, 4}};
  for (auto q : quarters) {
    ISC_TIMESTAMP m = Ts(2009, q.Month, 1);
    EXPECT_EQ(GetQuarter(&m), q.Quarter) << q.Month;
  }
  // Includes century years: 1900 and 2100 are not leap years, while 2000 and 2400, divisible by
  // 400, are.
  struct {
    int32_t Year, Leap;
  } years[] = {{2008, 1}, {2009, 0}, {1900, 0}, {2000, 1}, {2100, 0}, {2400, 1}};
  for (auto y : years)
    EXPECT_EQ(IsLeapYear(&y.Year), y.Leap) << y.Year;
}

TEST(DateFunctions, MaxMinStripAndSerials) {
  ISC_TIMESTAMP nine = Ts(2009, 3, 1, 9), ten = Ts(2009, 3, 1, 10), tenAgain = Ts(2009, 3, 1, 10);
  ExpectTs(MaxDate(&ten, &nine), ten);
  ExpectTs(MinDate(&ten, &nine), nine);
  // With equal arguments either may be returned, so only the value is checked.
  EXPECT_EQ(MaxDate(&ten, &tenAgain)->timestamp_date, tenAgain.timestamp_date);
  ExpectTs(StripTime(&ten), Ts(2009, 3, 1));
  int32_t y = 2009, m = 3, d = 1, h = 9, n = 5, s = 3;
  ExpectTs(DateSerial(&y, &m, &d), Ts(2009, 3, 1));
  ExpectTs(vsDateSerial(&y, &m, &d), Ts(2009, 3, 1));
  // The parts are joined without leading zeros.
  EXPECT_STREQ(TimeSerial(&h, &n, &s), "9:5:3");
  EXPECT_STREQ(vsTimeSerial(&h, &n, &s), "9:5:3");
}

TEST(DateFunctions, NamesAndFormatsInTheCLocale) {
  ISC_TIMESTAMP sunday = Ts(2009, 3, 1, 10, 5, 3), justAfterMidnight = Ts(2009, 3, 1, 0, 30);
  // Offsets are minutes that are subtracted from the time: 60 takes 00:30 on 1 March back to 23:30
  // on 28 February, hence "Sat" and "Feb" below, and -120 turns 10:05:03 into 12:05:03.
  int32_t none = 0, hourEast = 60, twoHoursAhead = -120;
  EXPECT_STREQ(LongDayName(&sunday, &none), "Sunday");
  EXPECT_STREQ(ShortDayName(&justAfterMidnight, &hourEast), "Sat");
  EXPECT_STREQ(LongMonthName(&sunday, &none), "March");
  EXPECT_STREQ(ShortMonthName(&justAfterMidnight, &hourEast), "Feb");
  // Format names match in any letter case. Numeric dates put the day before the month, so 1/3/2009
  // is 1 March, and an unknown or empty name gives empty text.
  struct {
    const char *Name, *Text;
    const int32_t *Offset;
  } formats[] = {
      {"General Date", "1/3/2009 10:5:3", &none}, {"Long Date", "Sunday, March 1, 2009", &none},
      {"Medium Date", "1-Mar-2009", &none},       {"short date", "1/3/2009", &none},
      {"LONG TIME", "12:5:3", &twoHoursAhead},    {"Short Time", "10:5", &none},
      {"ISO", "", &none},                         {"", "", &none},
  };
  for (auto f : formats)
    EXPECT_STREQ(DateFormat(&sunday, f.Offset, f.Name), f.Text) << f.Name;
  EXPECT_STREQ(DateFormat(&sunday, &none, nullptr), "");
}

TEST(DateFunctions, MonthNameGuardsItsRange) {
  // Both ends of 1 to 12 and their neighbours are tried, and the 32-bit extremes make sure the
  // range is checked before any table lookup.
  struct {
    int32_t N;
    const char *Name;
  } cases[] = {{1, "January"}, {12, "December"}, {0, ""}, {13, ""}, {-1, ""}, {INT32_MIN, ""}, {INT32_MAX, ""}};
  for (auto c : cases)
    EXPECT_STREQ(MonthName(&c.N), c.Name) << c.N;
  // A null number reads as month 0, which has no name.
  EXPECT_STREQ(MonthName(nullptr), "");
}

TEST(DateFunctions, NowIsTheUtcClock) {
  ISC_TIMESTAMP before;
  // Taken before the calls under test, so their dates can only be equal or later.
  NowTimestampUTC(&before);
  ISC_TIMESTAMP now = *GetTime();
  EXPECT_GE(now.timestamp_date, before.timestamp_date);
  // The time field counts ten-thousandths of a second, so this requires whole seconds.
  EXPECT_EQ(now.timestamp_time % 10000, 0u);
  EXPECT_EQ(GetDate()->timestamp_time, 0u);
  // Allows one day of difference in case midnight passes between the calls.
  EXPECT_LE(GetDate()->timestamp_date - before.timestamp_date, 1);
  EXPECT_LE(vsNow()->timestamp_date - now.timestamp_date, 1);
  int32_t offset = -120;
  std::string local = vsTime(&offset);
  // The time itself varies from run to run, so only its shape of three parts is checked.
  EXPECT_EQ(std::count(local.begin(), local.end(), ':'), 2) << local;
  ISC_TIMESTAMP born = Ts(2000, 12, 31);
  // The birthday is the last day of the year, yet the expected age is the plain difference of
  // calendar years, whether or not the birthday has passed.
  EXPECT_EQ(Age(&born), DecodeTimestamp(now).Year + 1900 - 2000);
}

TEST(DateFunctions, MissingArgumentsReadAsZero) {
  // Day 0 of the engine's calendar is 17 November 1858, so a missing date reads as that year.
  EXPECT_EQ(GetYear(nullptr), 1858);
  EXPECT_NE(AddMonth(nullptr, nullptr), nullptr);
  EXPECT_EQ(DiffInDays(nullptr, nullptr), 0);
  EXPECT_EQ(IsLeapYear(nullptr), 0);
  // For out-of-range parts only a non-null result is required; no particular date is promised.
  int32_t wildYear = INT32_MAX, wildMonth = INT32_MIN, day = 1;
  EXPECT_NE(DateSerial(&wildYear, &wildMonth, &day), nullptr);
  int32_t hugeMonths = INT32_MAX;
  ISC_TIMESTAMP ts = Ts(2009, 1, 31);
  EXPECT_NE(AddMonth(&ts, &hugeMonths), nullptr);
}
