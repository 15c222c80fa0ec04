// Date and time texts of the date editors.
#include "controls/DateTimeText.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Checks the date and time texts against literals, passing the zone as an argument so that the
// result does not depend on the machine, and leaves the zone out only in the last test.
TEST(FormatDateTimeText, WritesEachFormatAndMode) {
  using enum TDateTimeFormat;
  using enum TDateTimeMode;
  const double afternoon = rtl::EncodeDateTime(2026, 12, 15, 15, 4, 5, 0);
  // Half past midnight must read 12:30 AM, not 00:30, and the 5th shows which formats pad the day:
  // dfLong writes 05, dfShort 5.
  const double morning = rtl::EncodeDateTime(2026, 12, 5, 0, 30, 0, 0);
  struct Row {
    TDateTimeFormat format;
    TDateTimeMode mode;
    double value;
    const char *text;
  } rows[] = {
      {dfLong, eTimeStamp, afternoon, "Tuesday, December 15, 2026 03:04:05 PM GMT -0530"},
      {dfMedium, eTimeStamp, afternoon, "December 15, 2026 03:04:05 PM -0530"},
      {dfShort, eDate, morning, "Dec 5, 2026"},
      {dfShort, eTime, morning, "12:30 AM"},
      {dfShortMMDDYYYY, eTimeStamp, rtl::EncodeDateTime(2026, 12, 5, 15, 4, 0, 0), "12/5/2026 03:04 PM"},
      {dfLong, eDate, morning, "Saturday, December 05, 2026"},
      {dfMedium, eTime, rtl::EncodeDateTime(2026, 6, 1, 12, 0, 0, 0), "12:00:00 PM -0530"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FormatDateTimeText(row.format, row.mode, row.value, "-0530"), row.text);
  }
}

// The zone's value differs between machines, so only its form is checked: the text's length and a
// sign at index 12, right after "09:00:00 AM ".
TEST(FormatDateTimeText, TakesTheZoneFromTheSystemClock) {
  const std::string text =
      FormatDateTimeText(TDateTimeFormat::dfMedium, TDateTimeMode::eTime, rtl::EncodeDateTime(2026, 1, 1, 9, 0, 0, 0));
  ASSERT_EQ(text.size(), std::string("09:00:00 AM +0000").size()) << text;
  EXPECT_TRUE(text[12] == '+' || text[12] == '-') << text;
}

} // namespace
} // namespace bravel::controls
