// Date-time values: a double counting days from 1899-12-30, the fraction the
// time of day. Negative values count back from that day with the time as the
// absolute fraction (-1.25 is 1899-12-29 06:00).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/FormatSettings.h"

namespace bravel::rtl {

using TDateTime = double;

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = 24 * 60;
inline constexpr double SecsPerDay = 24 * 60 * 60;
inline constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;
// Days between 0001-01-01 and 1899-12-30.
inline constexpr int32_t DateDelta = 693594;
// Days between 1899-12-30 and 1970-01-01.
inline constexpr int32_t UnixDateDelta = 25569;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime &date);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &time);
TDateTime EncodeDate(int year, int month, int day);          // EConvertError when invalid
TDateTime EncodeTime(int hour, int min, int sec, int msec);  // EConvertError when invalid
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
// Decoding rounds the time to whole milliseconds first, carrying into the
// date (never 60 seconds or 1000 ms); a value outside 0001-01-01 to
// 9999-12-31 decodes as zeros.
void DecodeDate(TDateTime date, int &year, int &month, int &day);
void DecodeTime(TDateTime time, int &hour, int &min, int &sec, int &msec);
void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min,
                    int &sec, int &msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);

TDateTime Now();  // local time
TDateTime Date(); // local date, no time
TDateTime UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(TDateTime value);

// Format characters: d dd ddd dddd, m mm mmm mmmm (minutes after h), yy yyyy,
// h hh, n nn, s ss, z zzz, am/pm a/p ampm, c ddddd t tt, / :, "..." '...'
// literals; any other character is copied. An empty format is "c".
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings &settings = TFormatSettings::Invariant());
// Short date and long time of the settings, the time left out at midnight.
std::string DateTimeToStr(TDateTime value,
                          const TFormatSettings &settings = TFormatSettings::Invariant());

} // namespace bravel::rtl
