// Display texts of dates and times for the date editors, in the four
// formats and three modes that date-time controls store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::controls {

// Stored by name in designs and written into generated code: append, never
// reorder.
enum class TDateTimeMode : uint8_t { eTimeStamp, eTime, eDate };
enum class TDateTimeFormat : uint8_t { dfLong, dfMedium, dfShort, dfShortMMDDYYYY };

// The text of a date-time (days from 1899-12-30, local time), day and month
// names from the process locale:
//   dfLong            Tuesday, December 15, 2026 03:04:05 PM GMT +0100
//   dfMedium          December 15, 2026 03:04:05 PM +0100
//   dfShort           Dec 5, 2026 03:04 PM
//   dfShortMMDDYYYY   12/5/2026 03:04 PM
// eDate gives the date part, eTime the time part, eTimeStamp both with a
// blank between. The zone is the system's current offset from UTC.
std::string FormatDateTimeText(TDateTimeFormat format, TDateTimeMode mode, double value);
// The same with the zone text given ("+0100"), for callers and tests that
// fix the clock's zone.
std::string FormatDateTimeText(TDateTimeFormat format, TDateTimeMode mode, double value, std::string_view zoneText);

} // namespace bravel::controls
