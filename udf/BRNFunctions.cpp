// The library frame: per-thread result buffers, Firebird timestamps, the UTC
// clock and the regional settings the name and number functions read.
#include "udf/BRNFunctions.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace bravel::udf {

namespace {

// Supplies what the library's functions share: result memory, date conversion and locale data.
// ResultText and ResultTimestamp write to the caller's target or, without one, to buffers of the
// calling thread, so such a result lasts until that thread's next result of the same kind. Dates
// pass through a day number that EncodeDayNumber and DecodeDayNumber convert to and from calendar
// fields; the double form counts days from its own epoch. The locale tables are read once, while
// the library loads, and are constant afterwards.
constexpr size_t BufferStep = 4096;
// 1899-12-30, day 0 of a date-time value, in Firebird's day numbering.
constexpr int64_t DateTimeEpoch = 15018;
// 1970-01-01 in Firebird's day numbering.
constexpr int64_t UnixEpoch = 40587;
// A timestamp's time part counts ten-thousandths of a second since midnight.
constexpr int64_t TicksPerSecond = 10000;
constexpr int64_t SecondsPerDay = 86400;

// The result is at least one step: 0 and 4096 give 4096, 4097 gives 8192.
size_t RoundUpToStep(size_t length) {
  size_t steps = (length + BufferStep - 1) / BufferStep;
  return (steps == 0 ? 1 : steps) * BufferStep;
}

// C++ division truncates toward zero; this rounds down. FloorDiv(-1, 86400) is -1, where plain
// division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

std::atomic<int> LiveVariables{0};

} // namespace

TThreadLocalVariables::TThreadLocalVariables() {
  // Text must come from malloc because ResultText resizes it with realloc.
  Text = static_cast<char *>(std::malloc(BufferStep));
  Timestamp = static_cast<ISC_TIMESTAMP *>(std::malloc(sizeof(ISC_TIMESTAMP)));
  if (!Text || !Timestamp) {
    // The destructor does not run for an object whose constructor throws, so whichever block was
    // obtained is freed here; free accepts null.
    std::free(Text);
    std::free(Timestamp);
    throw std::bad_alloc();
  }
  Text[0] = 0;
  TextCapacity = BufferStep;
  *Timestamp = ISC_TIMESTAMP{0, 0};
  // Counted last, so an object that failed to allocate is not included. Relaxed order is enough
  // for a mere count.
  LiveVariables.fetch_add(1, std::memory_order_relaxed);
}

TThreadLocalVariables::~TThreadLocalVariables() {
  LiveVariables.fetch_sub(1, std::memory_order_relaxed);
  std::free(Text);
  std::free(Timestamp);
}

TThreadLocalVariables &ThreadLocalVariables() {
  // Made on the thread's first use, freed by the thread's exit.
  thread_local TThreadLocalVariables variables;
  return variables;
}

int LiveThreadLocalVariables() { return LiveVariables.load(std::memory_order_relaxed); }

// length includes the terminating zero. 0 means that it is measured from source, and a null source
// then gives an empty string.
char *ResultText(const char *source, char *target, size_t length) {
  if (length == 0)
    length = source ? std::strlen(source) + 1 : 1;
  if (!target) {
    TThreadLocalVariables &vars = ThreadLocalVariables();
    // Hysteresis of one step: alternating short and long results do not
    // reallocate on every call.
    if (vars.TextCapacity < length || vars.TextCapacity > length + BufferStep) {
      size_t capacity = RoundUpToStep(length);
      char *grown = static_cast<char *>(std::realloc(vars.Text, capacity));
      // A failed realloc leaves the old block valid and still owned, so an empty string in it can
      // be returned.
      if (!grown) {
        vars.Text[0] = 0;
        return vars.Text;
      }
      vars.Text = grown;
      vars.TextCapacity = capacity;
    }
    target = vars.Text;
  }
  if (source == target)
    return target;
  if (!source || length == 1) {
    target[0] = 0;
    return target;
  }
  // memmove, since source and target may overlap.
  std::memmove(target, source, length);
  return target;
}

char *ResultText(std::string_view text) {
  // Longer texts are cut to MaxTextResult bytes, not counting the terminator.
  if (text.size() > MaxTextResult)
    text = text.substr(0, MaxTextResult);
  TThreadLocalVariables &vars = ThreadLocalVariables();
  // Compared as integers, because ordering pointers into different objects with < is unspecified.
  auto at = reinterpret_cast<uintptr_t>(text.data()), buffer = reinterpret_cast<uintptr_t>(vars.Text);
  if (at >= buffer && at < buffer + vars.TextCapacity) {
    // A previous result passed back in: resizing the buffer would move it.
    std::string copy(text);
    return ResultText(std::string_view(copy));
  }
  char *target = ResultText(nullptr, nullptr, text.size() + 1);
  if (!text.empty())
    std::memmove(target, text.data(), text.size());
  target[text.size()] = 0;
  return target;
}

// Without a source the target comes back with its present content, for the caller to fill.
ISC_TIMESTAMP *ResultTimestamp(const ISC_TIMESTAMP *source, ISC_TIMESTAMP *target) {
  if (!target)
    target = ThreadLocalVariables().Timestamp;
  if (source && source != target)
    *target = *source;
  return target;
}

int32_t EncodeDayNumber(int64_t year, int64_t month, int64_t day) {
  // The engine's own formula (month 1-12 here), in 64 bits so that wild
  // fields give a wild date rather than an overflow.
  if (month > 2) {
    // Months are counted from March, which puts the leap day at the end of the year. 1970-01-01
    // becomes month 10 of 1969, and the sum is 693960 + 25202 + 306 + 1 + 1721119 - 2400001 =
    // 40587, the UnixEpoch.
    month -= 3;
  } else {
    month += 9;
    year -= 1;
  }
  int64_t century = year / 100;
  int64_t yearOfCentury = year - 100 * century;
  return static_cast<int32_t>((146097 * century) / 4 + (1461 * yearOfCentury) / 4 + (153 * month + 2) / 5 + day +
                              1721119 - 2400001);
}

void DecodeDayNumber(int32_t dayNumber, TDateFields &fields) {
  // Undoes EncodeDayNumber: first centuries, then years, then months counted from March. 40587
  // gives century 19, year 69, month 10 and day 1, which the last step turns into January 1970.
  int64_t nday = int64_t(dayNumber) + 2400001 - 1721119;
  int64_t century = (4 * nday - 1) / 146097;
  nday = 4 * nday - 1 - 146097 * century;
  int64_t day = nday / 4;
  nday = (4 * day + 3) / 1461;
  day = 4 * day + 3 - 1461 * nday;
  day = (day + 4) / 4;
  int64_t month = (5 * day - 3) / 153;
  day = 5 * day - 3 - 153 * month;
  day = (day + 5) / 5;
  int64_t year = 100 * century + nday;
  if (month < 10) {
    month += 3;
  } else {
    month -= 9;
    year += 1;
  }
  // Fields follow struct tm: months from 0, years from 1900, weekdays from Sunday as 0. 40587
  // gives weekday 4, a Thursday; the second % 7 keeps days before the epoch in range.
  fields.Day = static_cast<int>(day);
  fields.Month = static_cast<int>(month - 1);
  fields.Year = static_cast<int>(year - 1900);
  fields.Weekday = static_cast<int>(((int64_t(dayNumber) + 3) % 7 + 7) % 7);
  fields.YearDay = static_cast<int>(int64_t(dayNumber) - EncodeDayNumber(year, 1, 1));
}

TDateFields DecodeTimestamp(const ISC_TIMESTAMP &ts) {
  TDateFields fields;
  DecodeDayNumber(ts.timestamp_date, fields);
  // Fractions of a second are dropped here, so encoding the fields again gives a whole second.
  int64_t seconds = ts.timestamp_time / TicksPerSecond;
  fields.Hour = static_cast<int>(seconds / 3600);
  fields.Minute = static_cast<int>(seconds / 60 % 60);
  fields.Second = static_cast<int>(seconds % 60);
  return fields;
}

ISC_TIMESTAMP EncodeTimestamp(const TDateFields &fields) {
  ISC_TIMESTAMP ts;
  ts.timestamp_date = EncodeDayNumber(int64_t(fields.Year) + 1900, int64_t(fields.Month) + 1, fields.Day);
  ts.timestamp_time = static_cast<ISC_TIME>(
      ((int64_t(fields.Hour) * 60 + fields.Minute) * 60 + fields.Second) * TicksPerSecond);
  return ts;
}

double TimestampToDateTime(const ISC_TIMESTAMP &ts) {
  // Example: 6:00 on the day before day 0 has days -1 and fraction 0.25, which gives -1.25 and not
  // -0.75.
  double days = double(int64_t(ts.timestamp_date) - DateTimeEpoch);
  double fraction = double(ts.timestamp_time) / double(SecondsPerDay * TicksPerSecond);
  // Before day 0 the fraction still counts forward from midnight.
  return days < 0 ? days - fraction : days + fraction;
}

namespace {

void SplitDateTime(double dateTime, int64_t &day, int64_t &second) {
  double whole = std::trunc(dateTime);
  // Truncation and the absolute value match TimestampToDateTime: -1.25 splits into day -1 and
  // 21600 seconds. Rounding to milliseconds absorbs the binary error of the fraction, before the
  // division cuts to whole seconds.
  int64_t milliseconds = std::llround(std::fabs(dateTime - whole) * double(SecondsPerDay) * 1000.0);
  day = int64_t(whole) + DateTimeEpoch;
  second = milliseconds / 1000;
  // Rounding can reach a full day: a fraction of 0.999999999999 gives 86400 seconds. The day then
  // moves away from zero, because the whole part of a negative value is counted that way.
  if (second >= SecondsPerDay) {
    second -= SecondsPerDay;
    day += dateTime < 0 ? -1 : 1;
  }
}

} // namespace

void EncodeIscDate(ISC_TIMESTAMP *target, double dateTime) {
  int64_t day = 0, second = 0;
  SplitDateTime(dateTime, day, second);
  target->timestamp_date = static_cast<ISC_DATE>(day);
  // The time is cleared, but a value rounded up to midnight still moves the date, as in
  // EncodeIscTimestamp.
  target->timestamp_time = 0;
}

void EncodeIscTimestamp(ISC_TIMESTAMP *target, double dateTime) {
  int64_t day = 0, second = 0;
  SplitDateTime(dateTime, day, second);
  target->timestamp_date = static_cast<ISC_DATE>(day);
  target->timestamp_time = static_cast<ISC_TIME>(second * TicksPerSecond);
}

double UdfNowUTC() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t milliseconds = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  // The epochs differ by 25569 days, to which the milliseconds since 1970 are added as a fraction
  // of days.
  return double(UnixEpoch - DateTimeEpoch) + double(milliseconds) / double(SecondsPerDay * 1000);
}

void TodayUTC(ISC_TIMESTAMP *target) { EncodeIscDate(target, UdfNowUTC()); }

void NowTimestampUTC(ISC_TIMESTAMP *target) { EncodeIscTimestamp(target, UdfNowUTC()); }

void ShiftByOffset(TDateFields &fields, int offset) {
  // Whole seconds: the same instant the date-time arithmetic gives, without
  // its rounding.
  int64_t day = EncodeDayNumber(int64_t(fields.Year) + 1900, int64_t(fields.Month) + 1, fields.Day);
  // offset is in minutes and is subtracted: 00:30 with offset 60 gives 23:30 of the day before.
  int64_t seconds = day * SecondsPerDay + int64_t(fields.Hour) * 3600 + int64_t(fields.Minute) * 60 + fields.Second -
                    int64_t(offset) * 60;
  // Rounding down keeps secondOfDay between 0 and 86399 even when seconds is negative.
  int64_t shiftedDay = FloorDiv(seconds, SecondsPerDay);
  int64_t secondOfDay = seconds - shiftedDay * SecondsPerDay;
  // Also renews the weekday and the day of the year, which the shift may have changed.
  DecodeDayNumber(static_cast<int32_t>(shiftedDay), fields);
  fields.Hour = static_cast<int>(secondOfDay / 3600);
  fields.Minute = static_cast<int>(secondOfDay / 60 % 60);
  fields.Second = static_cast<int>(secondOfDay % 60);
}

namespace {

TLocaleTables ReadLocaleTables() {
  TLocaleTables tables;
  // The empty name takes the settings from the environment. A separate locale object leaves the
  // process's global locale alone.
  locale_t locale = newlocale(LC_ALL_MASK, "", nullptr);
  if (!locale)
    locale = newlocale(LC_ALL_MASK, "C", nullptr);
  auto item = [&](nl_item what) { return std::string(locale ? nl_langinfo_l(what, locale) : ""); };
  for (int i = 0; i < 7; ++i) {
    // Relies on the day items being consecutive from Sunday, the same numbering as Weekday.
    tables.LongDayNames[i] = item(DAY_1 + i);
    tables.ShortDayNames[i] = item(ABDAY_1 + i);
  }
  for (int i = 0; i < 12; ++i) {
    tables.LongMonthNames[i] = item(MON_1 + i);
    tables.ShortMonthNames[i] = item(ABMON_1 + i);
  }
  tables.DecimalSeparator = item(RADIXCHAR);
  if (tables.DecimalSeparator.empty())
    tables.DecimalSeparator = ".";
  // CRNCYSTR leads with "-" (symbol first), "+" (symbol after) or "."
  // (symbol in place of the decimal point).
  std::string currency = item(CRNCYSTR);
  // "-$" puts "$" first and "+$" puts it after the amount; a leading "." counts as first.
  tables.CurrencyFirst = currency.empty() || currency[0] != '+';
  tables.CurrencySymbol = currency.size() > 1 ? currency.substr(1) : std::string();
  tables.MonetaryDecimalSeparator = item(MON_DECIMAL_POINT);
  tables.ThousandSeparator = item(MON_THOUSANDS_SEP);
  const char *spaced = locale ? nl_langinfo_l(__P_SEP_BY_SPACE, locale) : nullptr;
  // The item is a small number stored in a byte, not a digit character; values other than 1 and 2
  // mean no space.
  tables.CurrencySpaced = spaced && (*spaced == 1 || *spaced == 2);
  if (tables.CurrencySymbol.empty()) {
    // A locale without a currency (C, POSIX) gets the usual dollar format.
    tables.CurrencySymbol = "$";
    tables.CurrencyFirst = true;
    tables.CurrencySpaced = false;
    tables.MonetaryDecimalSeparator = ".";
    tables.ThousandSeparator = ",";
  }
  if (tables.MonetaryDecimalSeparator.empty())
    tables.MonetaryDecimalSeparator = tables.DecimalSeparator;
  // Comes last, since the strings of nl_langinfo_l belong to the locale; the tables hold copies.
  if (locale)
    freelocale(locale);
  return tables;
}

} // namespace

const TLocaleTables &LocaleTables() {
  // C++ initializes a local static once even when threads race here. Later changes of the
  // environment are not seen.
  static const TLocaleTables tables = ReadLocaleTables();
  return tables;
}

} // namespace bravel::udf

namespace {

// The regional settings are read when the engine loads the library, so that
// they are read-only by the time its threads call in.
__attribute__((constructor)) void LoadLibrary() { bravel::udf::LocaleTables(); }

} // namespace
