// What every function of the database function library shares: the export
// macro, the per-thread result buffers, Firebird timestamps and the clock.
// Private to udf/: the engine sees only the entry points of BRNUDF.h.
#pragma once

#include <ibase.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#define BRNUDF_EXPORT extern "C" __attribute__((visibility("default")))

namespace bravel::udf {

// Text results are never longer than this: a longer one is cut here, and the
// engine, whose declared result sizes are all smaller, reports truncation
// instead of the library allocating what a hostile argument asks for.
constexpr size_t MaxTextResult = 65536;

// The result buffers of one engine thread, made on its first text or
// timestamp result and freed when the thread ends. Only its own thread
// touches it.
struct TThreadLocalVariables {
  char *Text = nullptr;
  size_t TextCapacity = 0; // a multiple of 4096
  ISC_TIMESTAMP *Timestamp = nullptr;
  TThreadLocalVariables();
  ~TThreadLocalVariables();
  TThreadLocalVariables(const TThreadLocalVariables &) = delete;
  TThreadLocalVariables &operator=(const TThreadLocalVariables &) = delete;
};

TThreadLocalVariables &ThreadLocalVariables();
// How many threads hold buffers now: a thread's end releases its own.
int LiveThreadLocalVariables();

// Copies a text result (see the README for the length rules); without a
// target the calling thread's text buffer receives it. Answers the target.
char *ResultText(const char *source, char *target = nullptr, size_t length = 0);
char *ResultText(std::string_view text);
// Copies a timestamp into the target, or into the thread's timestamp buffer.
ISC_TIMESTAMP *ResultTimestamp(const ISC_TIMESTAMP *source, ISC_TIMESTAMP *target = nullptr);

// Calendar fields as the client library's date functions give them: month
// 0-11, years since 1900, weekday 0-6 with 0 Sunday, day of year 0-365.
struct TDateFields {
  int Second = 0, Minute = 0, Hour = 0, Day = 1, Month = 0, Year = 0, Weekday = 0, YearDay = 0;
};

// Firebird's day numbering (day 0 is 17 November 1858), computed as the
// engine computes it so that results match its own date arithmetic.
int32_t EncodeDayNumber(int64_t year, int64_t month, int64_t day);
void DecodeDayNumber(int32_t dayNumber, TDateFields &fields);
TDateFields DecodeTimestamp(const ISC_TIMESTAMP &ts);
ISC_TIMESTAMP EncodeTimestamp(const TDateFields &fields);

// Days since 30 December 1899 with the time of day as the fraction.
double TimestampToDateTime(const ISC_TIMESTAMP &ts);
void EncodeIscDate(ISC_TIMESTAMP *target, double dateTime);
void EncodeIscTimestamp(ISC_TIMESTAMP *target, double dateTime);
double UdfNowUTC();
void TodayUTC(ISC_TIMESTAMP *target);
void NowTimestampUTC(ISC_TIMESTAMP *target);
// Moves decoded fields back by offset minutes (UTC to local time for a
// time-zone bias) and recomputes the weekday.
void ShiftByOffset(TDateFields &fields, int offset);

// Day and month names and number formats of the process's regional settings,
// read once and read-only afterwards. Indexes: weekday 0-6 (0 Sunday),
// month 0-11.
struct TLocaleTables {
  std::string LongDayNames[7], ShortDayNames[7], LongMonthNames[12], ShortMonthNames[12];
  std::string CurrencySymbol, DecimalSeparator, MonetaryDecimalSeparator, ThousandSeparator;
  bool CurrencyFirst = true, CurrencySpaced = false;
};
const TLocaleTables &LocaleTables();

} // namespace bravel::udf
