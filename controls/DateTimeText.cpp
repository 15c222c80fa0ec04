// Date and time texts of the date editors.
#include "controls/DateTimeText.h"

#include "foundation/LocaleInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace bravel::controls {

namespace {

// Turns a date-time value into display text. The value is decoded once, the format builds a date
// text and a time text, and the mode then picks one of them or joins both. The overload without a
// zone fetches the zone text from the locale and hands over to the other.
std::string TwoDigits(int value) { return rtl::Format("%.2d", value); }

// hh:nn[:ss] AM/PM: twelve-hour clock, 12 for noon and midnight.
std::string ClockText(int hour, int minute, int second, bool withSeconds) {
  // Hours 0 and 12 both leave remainder 0 and become 12, while 15 becomes 3.
  const int twelve = hour % 12 == 0 ? 12 : hour % 12;
  std::string text = TwoDigits(twelve) + ":" + TwoDigits(minute);
  if (withSeconds)
    text += ":" + TwoDigits(second);
  return text + (hour < 12 ? " AM" : " PM");
}

} // namespace

std::string FormatDateTimeText(TDateTimeFormat format, TDateTimeMode mode, double value) {
  // The zone is read anew on each call, so a change of offset shows in the next text.
  return FormatDateTimeText(format, mode, value, foundation::TDateTimeLocale::TimeZoneText());
}

std::string FormatDateTimeText(TDateTimeFormat format, TDateTimeMode mode, double value, std::string_view zoneText) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  rtl::DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  const foundation::TDateTimeLocale &locale = foundation::LocaleInfo().DateTimeLocale();
  // The padded day serves the long and medium formats; the two short ones write the fifth as 5,
  // not 05.
  const std::string dd = TwoDigits(day);
  const std::string yyyy = rtl::Format("%.4d", year);
  std::string date;
  std::string time;
  switch (format) {
  case TDateTimeFormat::dfLong:
    // Weekday and month count from one but the names are indexed from zero, so December, month 12,
    // asks for name 11.
    date = locale.DayName(rtl::DayOfWeek(value) - 1, false) + ", " + locale.MonthName(month - 1, false) + " " + dd +
           ", " + yyyy;
    time = ClockText(hour, minute, second, true) + " GMT " + std::string(zoneText);
    break;
  case TDateTimeFormat::dfMedium:
    date = locale.MonthName(month - 1, false) + " " + dd + ", " + yyyy;
    time = ClockText(hour, minute, second, true) + " " + std::string(zoneText);
    break;
  case TDateTimeFormat::dfShort:
    date = locale.MonthName(month - 1, true) + " " + std::to_string(day) + ", " + yyyy;
    time = ClockText(hour, minute, second, false);
    break;
  case TDateTimeFormat::dfShortMMDDYYYY:
    date = std::to_string(month) + "/" + std::to_string(day) + "/" + yyyy;
    time = ClockText(hour, minute, second, false);
    break;
  }
  switch (mode) {
  case TDateTimeMode::eTime:
    return time;
  case TDateTimeMode::eDate:
    return date;
  case TDateTimeMode::eTimeStamp:
    break;
  }
  return date + " " + time;
}

} // namespace bravel::controls
