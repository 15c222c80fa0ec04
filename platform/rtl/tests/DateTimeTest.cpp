// Tests of date-time encoding, decoding, the clock and FormatDateTime.
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace bravel::rtl {
namespace {

// Holds the calendar fields of one date-time so that a whole decoding result is checked in a
// single comparison. Checks of a date alone leave the time fields at zero, and checks of a time
// alone leave the date fields at zero.
struct TStamp {
  int Year, Month, Day, Hour, Min, Sec, MSec;
  bool operator==(const TStamp &) const = default;
};

// GoogleTest finds this operator through the namespace of TStamp and uses it to print both sides
// of a failed comparison. Fields are not padded, so 2024-02-09 13:05:07.008 shows as 2024-2-9
// 13:5:7.8.
std::ostream &operator<<(std::ostream &out, const TStamp &s) {
  return out << s.Year << '-' << s.Month << '-' << s.Day << ' ' << s.Hour << ':' << s.Min << ':'
             << s.Sec << '.' << s.MSec;
}

TStamp Decoded(TDateTime value) {
  TStamp s{};
  DecodeDateTime(value, s.Year, s.Month, s.Day, s.Hour, s.Min, s.Sec, s.MSec);
  return s;
}

// Day numbers and weekdays from an outside calendar (proleptic Gregorian).
TEST(EncodeDate, CountsDaysFrom18991230) {
  // Day 0 is 1899-12-30, a Saturday, and weekdays run from 1 for Sunday to 7 for Saturday. So
  // 1900-01-01 is day 2 and weekday 2, a Monday. The neighbours 60 and 61 show that 1900 has no
  // February 29, and the rows before 1582 extend the Gregorian rules backwards.
  const struct {
    int Year, Month, Day;
    double Value;
    int WeekDay;
  } cases[] = {
      {1899, 12, 30, 0, 7},       {1899, 12, 29, -1, 6},       {1900, 1, 1, 2, 2},
      {1900, 2, 28, 60, 4},       {1900, 3, 1, 61, 5},         {2000, 2, 29, 36585, 3},
      {2000, 3, 1, 36586, 4},     {1970, 1, 1, 25569, 5},      {2024, 2, 29, 45351, 5},
      {1600, 2, 29, -109512, 3},  {1800, 12, 31, -36158, 4},   {1582, 10, 15, -115858, 6},
      {1, 1, 1, -693593, 2},      {9999, 12, 31, 2958465, 6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Year << '-' << c.Month << '-' << c.Day);
    // Whole day numbers are exact in a double, so plain equality is right here.
    EXPECT_EQ(EncodeDate(c.Year, c.Month, c.Day), c.Value);
    int y, m, d;
    DecodeDate(c.Value, y, m, d);
    EXPECT_EQ((TStamp{y, m, d, 0, 0, 0, 0}), (TStamp{c.Year, c.Month, c.Day, 0, 0, 0, 0}));
    EXPECT_EQ(DayOfWeek(c.Value), c.WeekDay);
  }
}

// Walking day by day through the whole calendar, each decoded day follows
// the one before it and encodes back to its own number.
TEST(EncodeDate, DecodesEveryDayOfTheCalendarConsistently) {
  // The walk is seeded with 0001-01-01, and the loop therefore starts one day later, at -693592.
  // The assertions are fatal ones, because an error in the calendar arithmetic could otherwise
  // report failures for millions of days.
  TStamp previous = Decoded(-693593);
  ASSERT_EQ(previous, (TStamp{1, 1, 1, 0, 0, 0, 0}));
  for (int day = -693592; day <= 2958465; ++day) {
    const TStamp s = Decoded(day);
    // Exactly one kind of step can lead to the next day: within a month, into the next month after
    // the last day of this one, or from December 31 to January 1.
    const bool nextDay = s.Year == previous.Year && s.Month == previous.Month &&
                         s.Day == previous.Day + 1;
    const bool nextMonth = s.Year == previous.Year && s.Month == previous.Month + 1 &&
                           s.Day == 1 && previous.Day == DaysInAMonth(previous.Year, previous.Month);
    const bool nextYear = s.Year == previous.Year + 1 && s.Month == 1 && s.Day == 1 &&
                          previous.Month == 12 && previous.Day == 31;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << day << ": " << previous << " then " << s;
    ASSERT_EQ(EncodeDate(s.Year, s.Month, s.Day), day);
    // Modulo 7 turns Saturday's 7 into 0, so the step from Saturday to Sunday fits the same
    // formula as the others: (7 + 1) % 7 is 1.
    ASSERT_EQ(DayOfWeek(day) % 7, (DayOfWeek(day - 1) + 1) % 7);
    previous = s;
  }
}

TEST(EncodeDate, KnowsLeapYears) {
  // The century years separate the rules: 1900 and 2100 divide by 100 but not by 400 and are
  // common years, while 2000 and 2400 divide by 400 and are leap years.
  const struct {
    int Year;
    bool Leap;
  } cases[] = {{1900, false}, {2000, true}, {2004, true}, {2023, false}, {2100, false},
               {2400, true},  {4, true},    {1, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Year);
    EXPECT_EQ(IsLeapYear(c.Year), c.Leap);
    EXPECT_EQ(DaysInAMonth(c.Year, 2), c.Leap ? 29 : 28);
  }
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  EXPECT_EQ(DaysInAMonth(2023, 12), 31);
}

TEST(EncodeDate, RaisesOnDatesOutsideTheCalendar) {
  const int dates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1},   {10000, 1, 1}, {-5, 1, 1},
                          {2023, 13, 1}, {2023, 0, 1},  {2023, 1, 0}, {2023, 4, 31}, {2023, 1, -1}};
  for (const auto &d : dates) {
    SCOPED_TRACE(testing::Message() << d[0] << '-' << d[1] << '-' << d[2]);
    // The value 123 is a marker: a refused date must leave the caller's variable as it was.
    TDateTime value = 123;
    EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], value));
    EXPECT_EQ(value, 123);
    try {
      EncodeDate(d[0], d[1], d[2]);
      // Reached only when nothing was thrown; without it a missing exception would let the case
      // pass.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
}

TEST(EncodeTime, RaisesOnTimesOutsideTheDay) {
  // Each row puts a single field just outside its range, first above and then below, so no other
  // field can be the cause of the error.
  const int times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000},
                          {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, -1}};
  for (const auto &t : times) {
    SCOPED_TRACE(testing::Message() << t[0] << ':' << t[1] << ':' << t[2] << '.' << t[3]);
    try {
      EncodeTime(t[0], t[1], t[2], t[3]);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
      EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
  }
  // The last millisecond of the day lies one step below 1, so a time never reaches the next day's
  // number.
  EXPECT_EQ(EncodeTime(23, 59, 59, 999), (MSecsPerDay - 1) / MSecsPerDay);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
}

TEST(DecodeDateTime, TakesTheTimeOfNegativeValuesAsTheAbsoluteFraction) {
  // The whole part selects the day and the fraction counts forward from its midnight, whatever the
  // sign. So -1.25 is day -1 at 06:00 and -1.75 is the same day at 18:00: the smaller number is
  // the later moment.
  const struct {
    double Value;
    TStamp Stamp;
    double Encoded; // what EncodeDateTime gives for the stamp
  } cases[] = {
      {0, {1899, 12, 30, 0, 0, 0, 0}, 0},
      {-0.5, {1899, 12, 30, 12, 0, 0, 0}, 0.5}, // day 0 has no negative form
      {-1.25, {1899, 12, 29, 6, 0, 0, 0}, -1.25},
      {-1.75, {1899, 12, 29, 18, 0, 0, 0}, -1.75},
      {-36158.5, {1800, 12, 31, 12, 0, 0, 0}, -36158.5},
      {1.5, {1899, 12, 31, 12, 0, 0, 0}, 1.5},
      {45351.999988425923, {2024, 2, 29, 23, 59, 59, 0}, 45351.999988425923},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(Decoded(c.Value), c.Stamp);
    const TStamp &s = c.Stamp;
    // The tolerance of 1e-9 days is about 0.09 milliseconds, enough for floating-point noise but
    // far too little to hide an error of one millisecond.
    EXPECT_NEAR(EncodeDateTime(s.Year, s.Month, s.Day, s.Hour, s.Min, s.Sec, s.MSec), c.Encoded,
                1e-9);
  }
}

// Rounding to whole milliseconds carries into seconds, minutes, hours and
// days, for negative days too: never 60 seconds or 1000 milliseconds.
TEST(DecodeDateTime, CarriesMillisecondRoundingUpToTheDay) {
  // This is 0.4 of a millisecond, below the rounding limit, so a value that much short of a full
  // millisecond rounds up to it. Multiplied by 1.5 it is 0.6, which pushes a time over the limit:
  // 10:59:59.999 plus 0.6 ms becomes 11:00:00.000. In the negative rows, -1 - (1 - halfMs) is day
  // -1 just before its midnight and carries into day 0.
  const double halfMs = 0.4 / MSecsPerDay;
  const struct {
    double Value;
    TStamp Stamp;
  } cases[] = {
      {EncodeDate(2020, 12, 31) + 1 - halfMs, {2021, 1, 1, 0, 0, 0, 0}},
      {EncodeDateTime(2020, 2, 28, 10, 59, 59, 999) + halfMs * 1.5, {2020, 2, 28, 11, 0, 0, 0}},
      {EncodeDateTime(2020, 2, 28, 10, 20, 59, 999) + halfMs * 1.5, {2020, 2, 28, 10, 21, 0, 0}},
      {EncodeDateTime(2020, 2, 28, 10, 20, 30, 0) - halfMs, {2020, 2, 28, 10, 20, 30, 0}},
      {-1 - (1 - halfMs), {1899, 12, 30, 0, 0, 0, 0}},
      {-2 - (1 - halfMs), {1899, 12, 29, 0, 0, 0, 0}},
      {0.1, {1899, 12, 30, 2, 24, 0, 0}},
      {1.0 / 3, {1899, 12, 30, 8, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(Decoded(c.Value), c.Stamp);
    int h, n, s, z;
    // Decoding the time alone or the date alone must apply the same carry as decoding both.
    // Otherwise a moment just before midnight could combine the old date with the time 00:00.
    DecodeTime(c.Value, h, n, s, z);
    EXPECT_EQ((TStamp{0, 0, 0, h, n, s, z}), (TStamp{0, 0, 0, c.Stamp.Hour, c.Stamp.Min,
                                                      c.Stamp.Sec, c.Stamp.MSec}));
    int y, m, d;
    DecodeDate(c.Value, y, m, d);
    EXPECT_EQ((TStamp{y, m, d, 0, 0, 0, 0}),
              (TStamp{c.Stamp.Year, c.Stamp.Month, c.Stamp.Day, 0, 0, 0, 0}));
  }
}

TEST(DecodeDateTime, GivesZerosOutsideTheCalendar) {
  // The first value lies two days before 0001-01-01, the next two are far beyond either end of the
  // calendar, and NaN compares false with everything, so range checks must be written to catch it.
  for (double value : {-693595.0, 1e10, -1e10, std::nan("")}) {
    SCOPED_TRACE(value);
    // Starting from 1 proves that DecodeDate really writes the zeros.
    int y = 1, m = 1, d = 1;
    DecodeDate(value, y, m, d);
    EXPECT_EQ((TStamp{y, m, d, 0, 0, 0, 0}), (TStamp{0, 0, 0, 0, 0, 0, 0}));
    // Only the absence of an exception is checked, not the text. The format asks for day and month
    // names, which have no entry for a month of zero.
    EXPECT_NO_THROW(FormatDateTime("dddd mmmm yyyy hh:nn", value));
  }
}

TEST(UnixTime, ConvertsBothWaysAroundTheUnixDay) {
  // The rows cover the last second of a day, a negative count, 2147483648, which no longer fits 32
  // signed bits, and a date before day 0, where the fraction must still count forward from
  // midnight.
  const struct {
    int64_t Seconds;
    TStamp Stamp;
  } cases[] = {
      {0, {1970, 1, 1, 0, 0, 0, 0}},
      {86399, {1970, 1, 1, 23, 59, 59, 0}},
      {-1, {1969, 12, 31, 23, 59, 59, 0}},
      {2147483648, {2038, 1, 19, 3, 14, 8, 0}},
      {-5350379400, {1800, 6, 15, 7, 30, 0, 0}}, // before 1899-12-30
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Seconds);
    const TDateTime value = UnixToDateTime(c.Seconds);
    EXPECT_EQ(Decoded(value), c.Stamp);
    EXPECT_EQ(DateTimeToUnix(value), c.Seconds);
  }
  // The step is 115 days plus 17:46:31, so the time of day changes from one round to the next. The
  // range starts in 1897 and thus crosses day 0, where the sign of the day number changes.
  for (int64_t seconds = -2300000000; seconds < 4000000000; seconds += 9999991) {
    SCOPED_TRACE(seconds);
    ASSERT_EQ(DateTimeToUnix(UnixToDateTime(seconds)), seconds);
  }
}

// A fixed zone east of UTC shows that Now() is local time.
TEST(Now, GivesLocalTime) {
  const char *saved = std::getenv("TZ");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  const std::optional<std::string> savedZone = saved ? std::optional<std::string>(saved)
                                                     : std::nullopt;
  // POSIX zone texts count westwards, so the minus sign means 5 hours 30 minutes ahead of UTC. The
  // C library takes up the change with tzset.
  setenv("TZ", "BRV-05:30", 1);
  tzset();
  const int64_t before = time(nullptr);
  const TDateTime now = Now();
  const TDateTime today = Date();
  const int64_t after = time(nullptr);
  // The zone belongs to the whole process, so it is put back before the checks. A variable that
  // was not set is removed again instead of being left empty.
  if (savedZone)
    setenv("TZ", savedZone->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  const int64_t offset = 5 * 3600 + 30 * 60;
  EXPECT_GE(now, UnixToDateTime(before + offset));
  // time() drops the fraction of a second while Now() may carry one, so the upper bound is the
  // start of the following second.
  EXPECT_LT(now, UnixToDateTime(after + offset + 1));
  EXPECT_EQ(today, std::floor(today));
  EXPECT_LE(std::floor(now) - today, 1); // midnight may pass in between
  EXPECT_GE(std::floor(now) - today, 0);
}

TEST(FormatDateTime, WritesEachFormatCharacter) {
  // Friday 2024-02-09 13:05:07.008
  const TDateTime value = EncodeDateTime(2024, 2, 9, 13, 5, 7, 8);
  // A marker such as am/pm changes an hour written before it, so the hour cannot be settled
  // without looking ahead in the format. The markers am/pm and a/p keep the case of the format,
  // while ampm takes its text from the settings. An unclosed quote runs to the end, and an empty
  // format acts as "c".
  const struct {
    const char *Format, *Text;
  } cases[] = {
      {"d", "9"},
      {"dd", "09"},
      {"ddd", "Fri"},
      {"dddd", "Friday"},
      {"ddddd", "09/02/2024"},
      {"dddddd", "Friday, February 9, 2024"},
      {"m", "2"},
      {"mm", "02"},
      {"mmm", "Feb"},
      {"mmmm", "February"},
      {"yy", "24"},
      {"yyyy", "2024"},
      {"h", "13"},
      {"hh", "13"},
      {"n:nn", "5:05"},
      {"s:ss", "7:07"},
      {"z|zzz", "8|008"},
      {"hh:mm", "13:05"},     // m after h is minutes
      {"h.m", "13.5"},
      {"hh:nn mm", "13:05 02"}, // a later m is the month again
      {"h am/pm", "1 pm"},
      {"hh AM/PM", "01 PM"},
      {"h a/p", "1 p"},
      {"h:nn ampm", "1:05 PM"},
      {"hh:nn 'am/pm'", "13:05 am/pm"}, // quoted: no 12-hour clock
      {"c", "09/02/2024 13:05:07"},
      {"t", "13:05"},
      {"tt", "13:05:07"},
      {"yyyy-mm-dd\"T\"hh:nn:ss", "2024-02-09T13:05:07"},
      {"'dd' dd \"mm\"", "dd 09 mm"},
      {"[d] x", "[9] x"},
      {"'open", "open"},
      {"", "09/02/2024 13:05:07"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(FormatDateTime(c.Format, value), c.Text);
  }
}

TEST(FormatDateTime, UsesTwelveHourClockAtMidnightAndNoon) {
  // Hour 0 and hour 12 are both written as 12 and differ only in the marker; 23 becomes 11.
  const struct {
    int Hour;
    const char *Text;
  } cases[] = {{0, "12:30 am"}, {11, "11:30 am"}, {12, "12:30 pm"}, {23, "11:30 pm"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Hour);
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeDateTime(2024, 1, 1, c.Hour, 30, 0, 0)),
              c.Text);
  }
}

TEST(FormatDateTime, TakesSeparatorsAndNamesFromTheSettings) {
  TFormatSettings settings;
  settings.DateSeparator = '-';
  settings.TimeSeparator = '.';
  // The slash and the colon in a format stand for the separators of the settings, so this format
  // yields 2024-02-09 and the next one 13.05.07.
  settings.ShortDateFormat = "yyyy/mm/dd";
  settings.LongTimeFormat = "hh:nn:ss";
  settings.TimeAMString = "vorm.";
  settings.TimePMString = "nachm.";
  // Month names are indexed from 0, so index 1 is February.
  settings.ShortMonthNames[1] = "Feb.";
  const TDateTime value = EncodeDateTime(2024, 2, 9, 13, 5, 7, 8);
  EXPECT_EQ(FormatDateTime("c", value, settings), "2024-02-09 13.05.07");
  EXPECT_EQ(FormatDateTime("d mmm, h ampm", value, settings), "9 Feb., 1 nachm.");
  EXPECT_EQ(DateTimeToStr(value, settings), "2024-02-09 13.05.07");
  // A value without a time of day is written as the date alone.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 9), settings), "2024-02-09");
}

TEST(FormatDateTime, WritesEarlyAndNegativeDates) {
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
  // The four-digit year is filled with zeros, while yy keeps just the last two digits.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd yy", EncodeDate(99, 3, 1)), "0099-03-01 99");
  EXPECT_EQ(FormatDateTime("dddd d mmmm yyyy", EncodeDate(1, 1, 1)), "Monday 1 January 0001");
}

} // namespace
} // namespace bravel::rtl
