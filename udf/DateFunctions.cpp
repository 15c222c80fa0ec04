// Date and time functions: calendar arithmetic on Firebird timestamps, date
// parts, day and month names, formatted dates and the current UTC time.
#include "udf/BRNFunctions.h"
#include "udf/BRNUDF.h"

#include <strings.h>

#include <string>

using namespace bravel::udf;

namespace {

// Computes calendar results from Firebird timestamps. Most entry points follow one path: Arg
// replaces a null pointer, Fields or Shifted decodes the timestamp, the fields are read or
// changed, and the answer goes out as a number or through ResultText or ResultTimestamp into the
// thread's buffer. Decoded months count from 0 and years from 1900, so the code adds 1 and 1900
// wherever a value leaves or meets EncodeDayNumber. Differences and comparisons of whole days use
// the day number directly.
const ISC_TIMESTAMP ZeroTimestamp{0, 0};

// A missing argument reads as the engine's zero value.
const ISC_TIMESTAMP &Arg(const ISC_TIMESTAMP *ts) { return ts ? *ts : ZeroTimestamp; }
int32_t Arg(const int32_t *n) { return n ? *n : 0; }

TDateFields Fields(const ISC_TIMESTAMP *ts) { return DecodeTimestamp(Arg(ts)); }

// The shift has to come before any field is read, because it can change the day, month and year as
// well as the hour.
TDateFields Shifted(const ISC_TIMESTAMP *ts, const int32_t *offset) {
  TDateFields fields = Fields(ts);
  ShiftByOffset(fields, Arg(offset));
  return fields;
}

// From 1 January to 31 December there are 365 days in a leap year and 364 in another, so the leap
// rule is the one built into EncodeDayNumber.
bool LeapYear(int64_t year) { return EncodeDayNumber(year, 12, 31) - EncodeDayNumber(year, 1, 1) == 365; }

ISC_TIMESTAMP *Result(const ISC_TIMESTAMP &ts) { return ResultTimestamp(&ts); }

std::string Num(int64_t n) { return std::to_string(n); }

std::string ClockText(int hour, int minute, int second) { return Num(hour) + ":" + Num(minute) + ":" + Num(second); }

// Puts the day in the upper 32 bits and the time below it, so a later day outweighs any time of
// day. Multiplying instead of shifting also keeps days before 1858, which are negative, in order.
int64_t SortKey(const ISC_TIMESTAMP &ts) { return int64_t(ts.timestamp_date) * 0x100000000LL + ts.timestamp_time; }

// Names are indexed by fields the caller may have made wild: out-of-range
// indexes give the empty text.
const std::string &Pick(const std::string *names, int64_t count, int64_t index) {
  // The function returns a reference, so the empty text must outlive the call; a plain local would
  // leave it dangling.
  static const std::string empty;
  return index >= 0 && index < count ? names[index] : empty;
}

ISC_TIMESTAMP SerialDate(const int32_t *year, const int32_t *month, const int32_t *day) {
  ISC_TIMESTAMP ts;
  ts.timestamp_date = EncodeDayNumber(Arg(year), Arg(month), Arg(day));
  ts.timestamp_time = 0;
  return ts;
}

} // namespace

BRNUDF_API ISC_TIMESTAMP *AddMonth(const ISC_TIMESTAMP *ts, const int32_t *n) {
  TDateFields fields = Fields(ts);
  int64_t months = Arg(n);
  int month = fields.Month;
  // The remainder of a negative count is negative, and adding 12 brings the sum back to 0 or
  // above: January (0) with -1 gives 11, December.
  int newMonth = static_cast<int>(((months % 12) + month + 12) % 12);
  int64_t newYear = fields.Year + months / 12;
  // Whole years are already added, so this handles only the crossing of a year end. December plus
  // 1 lands on 0, below 11, and adds a year; January minus 1 lands on 11, above 0, and takes one
  // off.
  if (months > 0 && newMonth < month)
    ++newYear;
  else if (months < 0 && newMonth > month)
    --newYear;
  // The day is cut to the length of the new month, so 31 January 2023 plus 1 gives 28 February and
  // does not run into March. The year must be final by now, since it decides between 28 and 29.
  if (newMonth == 1 && fields.Day > 28)
    fields.Day = LeapYear(newYear + 1900) ? 29 : 28;
  // Months 3, 5, 8 and 10 are April, June, September and November, counted from 0.
  if (fields.Day > 30 && (newMonth == 3 || newMonth == 5 || newMonth == 8 || newMonth == 10))
    fields.Day = 30;
  fields.Month = newMonth;
  fields.Year = static_cast<int>(newYear);
  return Result(EncodeTimestamp(fields));
}

BRNUDF_API ISC_TIMESTAMP *AddYear(const ISC_TIMESTAMP *ts, const int32_t *n) {
  TDateFields fields = Fields(ts);
  // Widened before adding, so that a large n cannot overflow the sum.
  int64_t year = int64_t(fields.Year) + Arg(n);
  if (fields.Month == 1 && fields.Day > 28)
    fields.Day = LeapYear(year + 1900) ? 29 : 28;
  fields.Year = static_cast<int>(year);
  return Result(EncodeTimestamp(fields));
}

BRNUDF_API int64_t DiffInDays(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2) {
  return int64_t(Arg(ts2).timestamp_date) - Arg(ts1).timestamp_date;
}

BRNUDF_API int32_t DiffInMonths(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2) {
  TDateFields a = Fields(ts1), b = Fields(ts2);
  return (b.Year - a.Year) * 12 + b.Month - a.Month;
}

BRNUDF_API int64_t DiffInWeeks(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2) {
  TDateFields a = Fields(ts1), b = Fields(ts2);
  // Taking off weekday plus 1 moves each date to the Saturday before its week, so the difference
  // is a multiple of 7 and divides exactly. Day 3, a Saturday, goes to -4 and day 4, a Sunday, to
  // 3: one week apart.
  int64_t start = int64_t(Arg(ts1).timestamp_date) - (a.Weekday + 1);
  int64_t end = int64_t(Arg(ts2).timestamp_date) - (b.Weekday + 1);
  return (end - start) / 7;
}

BRNUDF_API int32_t DiffInYears(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2) {
  return Fields(ts2).Year - Fields(ts1).Year;
}

BRNUDF_API char *LongDayName(const ISC_TIMESTAMP *ts, const int32_t *offset) {
  return ResultText(Pick(LocaleTables().LongDayNames, 7, Shifted(ts, offset).Weekday));
}

BRNUDF_API char *ShortDayName(const ISC_TIMESTAMP *ts, const int32_t *offset) {
  return ResultText(Pick(LocaleTables().ShortDayNames, 7, Shifted(ts, offset).Weekday));
}

BRNUDF_API char *LongMonthName(const ISC_TIMESTAMP *ts, const int32_t *offset) {
  return ResultText(Pick(LocaleTables().LongMonthNames, 12, Shifted(ts, offset).Month));
}

BRNUDF_API char *ShortMonthName(const ISC_TIMESTAMP *ts, const int32_t *offset) {
  return ResultText(Pick(LocaleTables().ShortMonthNames, 12, Shifted(ts, offset).Month));
}

BRNUDF_API int32_t DayOfMonth(const ISC_TIMESTAMP *ts) { return Fields(ts).Day; }

BRNUDF_API int32_t DayOfWeek(const ISC_TIMESTAMP *ts) { return Fields(ts).Weekday + 1; }

BRNUDF_API int32_t DayOfYear(const ISC_TIMESTAMP *ts) { return Fields(ts).YearDay + 1; }

BRNUDF_API int32_t IsLeapYear(const int32_t *year) { return LeapYear(Arg(year)) ? 1 : 0; }

BRNUDF_API ISC_TIMESTAMP *MaxDate(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2) {
  return Result(SortKey(Arg(ts1)) > SortKey(Arg(ts2)) ? Arg(ts1) : Arg(ts2));
}

BRNUDF_API ISC_TIMESTAMP *MinDate(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2) {
  return Result(SortKey(Arg(ts1)) < SortKey(Arg(ts2)) ? Arg(ts1) : Arg(ts2));
}

BRNUDF_API int32_t GetMonth(const ISC_TIMESTAMP *ts) { return Fields(ts).Month + 1; }

// Months 0 to 2 give 1 and months 9 to 11 give 4; November is 10 / 3 + 1 = 4.
BRNUDF_API int32_t GetQuarter(const ISC_TIMESTAMP *ts) { return Fields(ts).Month / 3 + 1; }

BRNUDF_API ISC_TIMESTAMP *StripTime(const ISC_TIMESTAMP *ts) { return Result(ISC_TIMESTAMP{Arg(ts).timestamp_date, 0}); }

BRNUDF_API int32_t GetYear(const ISC_TIMESTAMP *ts) { return Fields(ts).Year + 1900; }

BRNUDF_API ISC_TIMESTAMP *GetDate() {
  // The thread's buffer is taken first and then filled in place, so its address is also the
  // answer.
  ISC_TIMESTAMP *target = ResultTimestamp(nullptr);
  TodayUTC(target);
  return target;
}

BRNUDF_API ISC_TIMESTAMP *GetTime() {
  ISC_TIMESTAMP *target = ResultTimestamp(nullptr);
  NowTimestampUTC(target);
  return target;
}

BRNUDF_API ISC_TIMESTAMP *vsNow() { return GetTime(); }

BRNUDF_API char *vsTime(const int32_t *offset) {
  ISC_TIMESTAMP now;
  NowTimestampUTC(&now);
  TDateFields fields = Shifted(&now, offset);
  return ResultText(ClockText(fields.Hour, fields.Minute, fields.Second));
}

BRNUDF_API int32_t Age(const ISC_TIMESTAMP *ts) {
  ISC_TIMESTAMP now;
  NowTimestampUTC(&now);
  // Only the year numbers are subtracted: a date in 2000 gives 24 throughout 2024, by the UTC
  // clock.
  return DecodeTimestamp(now).Year - Fields(ts).Year;
}

BRNUDF_API int32_t GetHour(const ISC_TIMESTAMP *ts) { return Fields(ts).Hour; }

BRNUDF_API int32_t GetMinute(const ISC_TIMESTAMP *ts) { return Fields(ts).Minute; }

BRNUDF_API int32_t GetSecond(const ISC_TIMESTAMP *ts) { return Fields(ts).Second; }

BRNUDF_API ISC_TIMESTAMP *DateSerial(const int32_t *year, const int32_t *month, const int32_t *day) {
  return Result(SerialDate(year, month, day));
}

BRNUDF_API char *TimeSerial(const int32_t *hour, const int32_t *minute, const int32_t *second) {
  // The three numbers are joined as given, with no carry or range check: 25, 61 and 5 give
  // 25:61:5.
  return ResultText(ClockText(Arg(hour), Arg(minute), Arg(second)));
}

BRNUDF_API char *DateFormat(const ISC_TIMESTAMP *ts, const int32_t *offset, const char *name) {
  if (!name)
    return ResultText(std::string_view());
  TDateFields f = Shifted(ts, offset);
  const TLocaleTables &locale = LocaleTables();
  // The numbers carry no leading zeros, and the layouts put the day before the month, except Long
  // Date: 5 March 2024 is 5/3/2024 as Short Date.
  std::string day = Num(f.Day), month = Num(f.Month + 1), year = Num(int64_t(f.Year) + 1900);
  std::string text;
  if (strcasecmp(name, "General Date") == 0)
    text = day + "/" + month + "/" + year + " " + ClockText(f.Hour, f.Minute, f.Second);
  else if (strcasecmp(name, "Long Date") == 0)
    text = Pick(locale.LongDayNames, 7, f.Weekday) + ", " + Pick(locale.LongMonthNames, 12, f.Month) + " " + day +
           ", " + year;
  else if (strcasecmp(name, "Medium Date") == 0)
    text = day + "-" + Pick(locale.ShortMonthNames, 12, f.Month) + "-" + year;
  else if (strcasecmp(name, "Short Date") == 0)
    text = day + "/" + month + "/" + year;
  else if (strcasecmp(name, "Long Time") == 0)
    text = ClockText(f.Hour, f.Minute, f.Second);
  else if (strcasecmp(name, "Short Time") == 0)
    text = Num(f.Hour) + ":" + Num(f.Minute);
  return ResultText(text);
}

BRNUDF_API char *MonthName(const int32_t *n) {
  // Month 1 is index 0. The subtraction is done in 64 bits so that the smallest int32_t does not
  // overflow, and Pick answers an empty text for anything outside 1 to 12.
  return ResultText(Pick(LocaleTables().LongMonthNames, 12, int64_t(Arg(n)) - 1));
}

BRNUDF_API ISC_TIMESTAMP *vsDateSerial(const int32_t *year, const int32_t *month, const int32_t *day) {
  return DateSerial(year, month, day);
}

BRNUDF_API char *vsTimeSerial(const int32_t *hour, const int32_t *minute, const int32_t *second) {
  return TimeSerial(hour, minute, second);
}

// These forward unchanged, so null handling and numbering follow the functions they call: a null
// timestamp gives 1858 here and 11 from vsMonth.
BRNUDF_API int32_t vsYear(const ISC_TIMESTAMP *ts) { return GetYear(ts); }
BRNUDF_API int32_t vsMonth(const ISC_TIMESTAMP *ts) { return GetMonth(ts); }
BRNUDF_API int32_t vsDay(const ISC_TIMESTAMP *ts) { return DayOfMonth(ts); }
BRNUDF_API int32_t vsHour(const ISC_TIMESTAMP *ts) { return GetHour(ts); }
BRNUDF_API int32_t vsMinute(const ISC_TIMESTAMP *ts) { return GetMinute(ts); }
BRNUDF_API int32_t vsSecond(const ISC_TIMESTAMP *ts) { return GetSecond(ts); }
