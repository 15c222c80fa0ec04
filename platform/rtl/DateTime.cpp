// Date-time values: encoding, decoding, the clock and FormatDateTime.
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Messages.h"

#include <cmath>
#include <ctime>

namespace bravel::rtl {

namespace {

// The whole-number count of milliseconds in a day, 86400000, so that Split can compare and carry
// without floating-point error.
constexpr int64_t MSecsPerDayInt = 24LL * 60 * 60 * 1000;

// The first index is 1 for a leap year, the second is the month minus one.
const int MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                              {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// A value as a day number (days from 1899-12-30, the integral part) and the
// milliseconds into that day. The time is rounded to whole milliseconds
// first; rounding up to midnight carries into the next day, so no part ever
// reads 60 seconds or 1000 milliseconds.
struct TDayTime {
  // Negative for days before 1899-12-30.
  int64_t Day = 0;
  // From 0 to 86399999, counted forward from midnight even when Day is negative.
  int64_t MSec = 0;
};

// Beyond these days the calendar has no date (before 0001-01-01, after
// 9999-12-31); kept well inside the range of the arithmetic below.
constexpr double FirstDay = -DateDelta;
constexpr double LastDay = 2958466;

// The fraction runs forward in time on both sides of zero: -1.25 gives day -1 and 21600000 ms,
// which is 1899-12-29 06:00. The range test comes first because casting NaN or a huge double to
// int64_t is undefined.
TDayTime Split(TDateTime value) {
  if (!std::isfinite(value) || value < FirstDay - 1 || value > LastDay + 1)
    return {-DateDelta, 0}; // no date: decodes as zeros
  TDayTime result;
  const double whole = std::trunc(value);
  result.Day = int64_t(whole);
  result.MSec = int64_t(std::llround(std::fabs(value - whole) * MSecsPerDay));
  // A value a hair below 2.0 rounds to 86400000 ms and becomes day 2 at 0 ms. The same step is
  // right for negative days, since a larger day number is later there too.
  if (result.MSec >= MSecsPerDayInt) {
    result.MSec -= MSecsPerDayInt;
    ++result.Day;
  }
  return result;
}

// The inverse of Split: negative days carry the time as a subtracted
// fraction.
TDateTime Join(int64_t day, int64_t msec) {
  const double time = double(msec) / MSecsPerDay;
  // Day -1 with 21600000 ms gives -1.25. A plain sum would give -0.75, which Split reads as day 0
  // at 18:00.
  return day >= 0 ? double(day) + time : double(day) - time;
}

// Peels off whole cycles of 400, 100, 4 and 1 years, then walks the months. A day before
// 0001-01-01 answers zeros in the three parts, which is how a value without a date shows up in
// Decode.
void DecodeDay(int64_t day, int &year, int &month, int &dayOfMonth) {
  int64_t t = DateDelta + day; // days since 0001-01-01, plus one
  if (t <= 0) {
    year = month = dayOfMonth = 0;
    return;
  }
  constexpr int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  // From here t counts from zero, so 0001-01-01 is 0 and the divisions below fall on cycle
  // borders.
  --t;
  int64_t y = 1;
  y += t / D400 * 400;
  t %= D400;
  int64_t i = t / D100;
  t %= D100;
  // The last day of a 400-year cycle lies past four 100-year cycles, as those are one day short of
  // a quarter. For 0400-12-31, t is 146096, which gives i = 4 and t = 0; stepping back makes it i
  // = 3 and t = 36524, still inside year 400.
  if (i == 4) {
    --i;
    t += D100;
  }
  y += i * 100;
  y += t / D4 * 4;
  t %= D4;
  i = t / D1;
  t %= D1;
  // The same correction for the leap day's extra day: 0004-12-31 has t = 1460, so i = 4 and t = 0
  // turn into i = 3 and t = 365, the 366th day of year 4.
  if (i == 4) {
    --i;
    t += D1;
  }
  y += i;
  const int *table = MonthDays[IsLeapYear(int(y)) ? 1 : 0];
  int m = 0;
  // Stops within December, because t is less than the length of the year; 365 is reached in leap
  // years alone.
  while (t >= table[m]) {
    t -= table[m];
    ++m;
  }
  year = int(y);
  month = m + 1;
  dayOfMonth = int(t) + 1;
}

// Day of week of a day number, 1 = Sunday; 1899-12-30 was a Saturday.
int WeekDay(int64_t day) { return int(((DateDelta + day) % 7 + 7) % 7) + 1; }

// A value split into calendar and clock fields. Year, Month and Day are all zero when there is no
// date; WeekDay runs from 1, Sunday, to 7.
struct TParts {
  int Year, Month, Day, Hour, Min, Sec, MSec, WeekDay;
};

// Date and time come from one Split, so a time rounded up to midnight shows the next day together
// with 00:00:00.
TParts Decode(TDateTime value) {
  const TDayTime split = Split(value);
  TParts p{};
  DecodeDay(split.Day, p.Year, p.Month, p.Day);
  p.Hour = int(split.MSec / 3600000);
  p.Min = int(split.MSec / 60000 % 60);
  p.Sec = int(split.MSec / 1000 % 60);
  p.MSec = int(split.MSec % 1000);
  p.WeekDay = WeekDay(split.Day);
  return p;
}

// Pads with zeros to at least the given digits and does not cut longer numbers: 7 in two digits is
// "07", 123 in one digit stays "123".
std::string Number(int value, int digits) {
  std::string text = std::to_string(value);
  if (int(text.size()) < digits)
    text.insert(0, size_t(digits) - text.size(), '0');
  return text;
}

// Only s is folded to upper case, so prefix must be given in capitals. The index must not exceed
// the size of s, or the unsigned subtraction wraps.
bool StartsNoCase(std::string_view s, size_t at, std::string_view prefix) {
  if (s.size() - at < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[at + i];
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
    if (c != prefix[i])
      return false;
  }
  return true;
}

// Writes one format into FResult. The named formats (c, ddddd, dddddd, t,
// tt) expand into the settings' own formats, two levels deep at most so that
// a format naming itself cannot recurse forever.
class TDateFormatter {
public:
  // Keeps a reference to the settings, so they must outlive the formatter.
  TDateFormatter(TDateTime value, const TFormatSettings &settings)
      : FParts(Decode(value)), FSettings(settings) {}

  void Append(std::string_view format, int level = 0);
  // Moves the text out, so call it once, after the last Append.
  std::string Result() { return std::move(FResult); }

private:
  bool TwelveHourAhead(std::string_view format, size_t from) const;
  // An index out of range adds nothing, so month 0 of a value without a date prints no name.
  void AppendName(const std::string *names, int count, int index) {
    if (index >= 1 && index <= count)
      FResult += names[index - 1];
  }

  TParts FParts;
  const TFormatSettings &FSettings;
  std::string FResult;
};

// Whether the hour at `from` is on a 12-hour clock: the next letter a
// outside quotes, before any further hour, starts am/pm, a/p or ampm.
bool TDateFormatter::TwelveHourAhead(std::string_view format, size_t from) const {
  bool quoted = false;
  for (size_t i = from; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '\'' || c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == 'a' || c == 'A')) {
      // The first unquoted a decides: if it starts none of the three markers, the hour stays on
      // the 24-hour clock.
      return StartsNoCase(format, i, "AM/PM") || StartsNoCase(format, i, "A/P") ||
             StartsNoCase(format, i, "AMPM");
    } else if (!quoted && (c == 'h' || c == 'H')) {
      return false;
    }
  }
  return false;
}

// Appends to FResult token by token and calls itself for the named formats. lastToken is local to
// the call, so an hour in an outer format does not turn an m in a nested one into minutes.
void TDateFormatter::Append(std::string_view format, int level) {
  if (level > 2)
    return;
  const TParts &p = FParts;
  char lastToken = ' ';
  size_t i = 0;
  while (i < format.size()) {
    const char starter = format[i++];
    if (starter == '\'' || starter == '"') {
      const size_t close = format.find(starter, i);
      const size_t end = close == std::string_view::npos ? format.size() : close;
      // Quoted text is copied as it stands; without a closing quote it runs to the end of the
      // format.
      FResult += format.substr(i, end - i);
      i = close == std::string_view::npos ? end : end + 1;
      continue;
    }
    // Runs of the same letter make one token: dd, mmmm, yyyy.
    int count = 1;
    while (i < format.size() && format[i] == starter) {
      ++count;
      ++i;
    }
    char token = starter >= 'a' && starter <= 'z' ? char(starter - 'a' + 'A') : starter;
    if (token >= 'A' && token <= 'Z') {
      // Separators and quoted text leave lastToken alone, so the mm in "hh:mm" still follows the
      // hour. It then becomes N, so a second mm in "hh:mm mm" is the month again.
      if (token == 'M' && lastToken == 'H')
        token = 'N'; // m right after an hour means minutes
      lastToken = token;
    }
    switch (token) {
    case 'Y':
      FResult += count <= 2 ? Number(p.Year % 100, 2) : Number(p.Year, 4);
      break;
    case 'M':
      if (count <= 2)
        FResult += Number(p.Month, count);
      else if (count == 3)
        AppendName(FSettings.ShortMonthNames.data(), 12, p.Month);
      else
        AppendName(FSettings.LongMonthNames.data(), 12, p.Month);
      break;
    case 'D':
      if (count <= 2)
        FResult += Number(p.Day, count);
      else if (count == 3)
        AppendName(FSettings.ShortDayNames.data(), 7, p.WeekDay);
      else if (count == 4)
        AppendName(FSettings.LongDayNames.data(), 7, p.WeekDay);
      else if (count == 5)
        Append(FSettings.ShortDateFormat, level + 1);
      else
        Append(FSettings.LongDateFormat, level + 1);
      break;
    case 'H': {
      int hour = p.Hour;
      // i is already past this run of h, so the search does not stop at the hour itself. On the
      // 12-hour clock 0 prints as 12 and 13 as 1.
      if (TwelveHourAhead(format, i)) {
        if (hour == 0)
          hour = 12;
        else if (hour > 12)
          hour -= 12;
      }
      FResult += Number(hour, count > 2 ? 2 : count);
      break;
    }
    case 'N':
      FResult += Number(p.Min, count > 2 ? 2 : count);
      break;
    case 'S':
      FResult += Number(p.Sec, count > 2 ? 2 : count);
      break;
    case 'Z':
      FResult += Number(p.MSec, count > 3 ? 3 : count);
      break;
    case 'T':
      Append(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, level + 1);
      break;
    case 'C':
      Append(FSettings.ShortDateFormat, level + 1);
      // At midnight the date stands alone; milliseconds do not count here.
      if (p.Hour != 0 || p.Min != 0 || p.Sec != 0) {
        FResult.push_back(' ');
        Append(FSettings.LongTimeFormat, level + 1);
      }
      break;
    case 'A': {
      // The run of a's was counted as one token: step back to its start.
      const size_t at = i - size_t(count);
      // Assumes a plain letter, consuming one a; the markers below move i past their full length
      // instead.
      i = at + 1;
      const bool pm = p.Hour >= 12;
      if (StartsNoCase(format, at, "AM/PM")) {
        // Copied from the format, so the marker keeps its letter case: "AM/PM" gives "PM", "am/pm"
        // gives "pm".
        FResult += format.substr(pm ? at + 3 : at, 2);
        i = at + 5;
      } else if (StartsNoCase(format, at, "A/P")) {
        FResult += format.substr(pm ? at + 2 : at, 1);
        i = at + 3;
      } else if (StartsNoCase(format, at, "AMPM")) {
        FResult += pm ? FSettings.TimePMString : FSettings.TimeAMString;
        i = at + 4;
      } else {
        FResult.push_back(starter);
      }
      break;
    }
    case '/':
      for (int k = 0; k < count; ++k)
        FResult.push_back(FSettings.DateSeparator);
      break;
    case ':':
      for (int k = 0; k < count; ++k)
        FResult.push_back(FSettings.TimeSeparator);
      break;
    default:
      // Characters without a meaning, letters included, are copied in their own case, as many as
      // were in the run.
      FResult.append(size_t(count), starter);
      break;
    }
  }
}

} // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12)
    return 0;
  return MonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

// Leaves date untouched when it returns false.
bool TryEncodeDate(int year, int month, int day, TDateTime &date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInAMonth(year, month))
    return false;
  const int *table = MonthDays[IsLeapYear(year) ? 1 : 0];
  for (int m = 0; m < month - 1; ++m)
    day += table[m];
  const int i = year - 1;
  // Days in the full years before, plus the day of the year. For 1899-12-30, i is 1898: 692770 +
  // 474 - 18 + 4 + 364 = 693594, which less DateDelta is day 0.
  date = double(i * 365 + i / 4 - i / 100 + i / 400 + day - DateDelta);
  return true;
}

// Answers a fraction of a day from 0 up to, but not including, 1; 06:00 is 0.25. A leap second,
// 60, is refused.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &time) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999)
    return false;
  time = double(((int64_t(hour) * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result;
  if (!TryEncodeDate(year, month, day, result))
    throw EConvertError(msg::DateEncodeError);
  return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime result;
  if (!TryEncodeTime(hour, min, sec, msec, result))
    throw EConvertError(msg::TimeEncodeError);
  return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  const TDateTime date = EncodeDate(year, month, day);
  const TDateTime time = EncodeTime(hour, min, sec, msec);
  // Before day 0 the time is subtracted, as in Join: 1899-12-29 06:00 is -1 - 0.25 = -1.25.
  return date >= 0 ? date + time : date - time;
}

// Goes through Split rather than truncating, so a time that rounds up to midnight gives the same
// next day as DecodeDateTime.
void DecodeDate(TDateTime date, int &year, int &month, int &day) {
  DecodeDay(Split(date).Day, year, month, day);
}

void DecodeTime(TDateTime time, int &hour, int &min, int &sec, int &msec) {
  const TParts p = Decode(time);
  hour = p.Hour;
  min = p.Min;
  sec = p.Sec;
  msec = p.MSec;
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min,
                    int &sec, int &msec) {
  const TParts p = Decode(value);
  year = p.Year;
  month = p.Month;
  day = p.Day;
  hour = p.Hour;
  min = p.Min;
  sec = p.Sec;
  msec = p.MSec;
}

// Answers 1 for a value without a date, because Split puts -DateDelta in its place and the
// remainder in WeekDay is then 0.
int DayOfWeek(TDateTime date) { return WeekDay(Split(date).Day); }

// Local time, cut to whole milliseconds. The system may report second 60 in a leap second, which
// EncodeTime would reject with an exception, so it is held at 59.
TDateTime Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                        int(now.tv_nsec / 1000000));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime UnixToDateTime(int64_t seconds) {
  int64_t day = seconds / 86400;
  int64_t second = seconds % 86400;
  // Division truncates toward zero, so times before 1970 need a step back: -1 gives day 0 and
  // second -1, which become day -1 and second 86399, or 1969-12-31 23:59:59.
  if (second < 0) {
    second += 86400;
    --day;
  }
  return Join(day + UnixDateDelta, second * 1000);
}

// Rounds to the nearest second, half a second upward; 86399500 ms counts as 86400 seconds and so
// runs into the next day by itself. No time zone is applied in either direction.
int64_t DateTimeToUnix(TDateTime value) {
  const TDayTime split = Split(value);
  return (split.Day - UnixDateDelta) * 86400 + (split.MSec + 500) / 1000;
}

// An empty format is taken as "c", the short date with the long time.
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings &settings) {
  TDateFormatter formatter(value, settings);
  formatter.Append(format.empty() ? std::string_view("c") : format);
  return formatter.Result();
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings &settings) {
  return FormatDateTime("c", value, settings);
}

} // namespace bravel::rtl
