// Small routines used everywhere: text comparison and splitting, quoting,
// number, colour and GUID conversions, URL encoding, date formats and time
// zones, length-prefixed values on streams, list handling and hit-test
// geometry. None keeps shared state: any thread may call them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/BRClasses.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/List.h"

namespace bravel::rtl {
class TStream;
class TStrings;
} // namespace bravel::rtl

namespace bravel::foundation {

// ---------------------------------------------------------------------------
// Text (ASCII case rules; other bytes compare as they are)

// The environment's standard name comparison.
bool IsSameText(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view text, std::string_view part);
bool EndsWithText(std::string_view text, std::string_view part);
// Clears list, then adds the comma-separated entries of text, each trimmed of
// blanks. Only commas separate; a double-quoted entry may hold commas and
// loses its quotes. An empty text gives no entries.
void SplitTrimmed(std::string_view text, rtl::TStrings &list);
void ReplaceChar(std::string &text, char from, char to);
// Every single quote doubled.
std::string DoubleQuotes(std::string_view text);
// Without its first and last character when it begins with a double or a
// single quote; else unchanged.
std::string StripQuotes(std::string_view text);
std::string PadWithBlanks(std::string_view text, int width);
// Position from 1 of the last ch in text; 0 when absent.
int LastCharPos(char ch, std::string_view text);
// A single character, two single quotes, or "#" followed only by digits.
bool IsCharLiteral(std::string_view text);
// The trimmed text split at its first "=" into trimmed key and value;
// without "=", the key is the whole trimmed text and the value empty.
void SplitKeyValue(std::string_view text, std::string &key, std::string &value);
// The value of the first key=value entry of the comma-separated list whose
// key equals key ignoring case; empty when none. Entries are not trimmed.
std::string ValueFromKeyList(std::string_view list, std::string_view key);
// The next token of a text file or of a text (whose consumed characters are
// removed): separators are tab, CR, LF, blank, quotes, "(", ")" and ","; a
// token opened by a quote runs to the same quote. Empty at the end, when the
// result is false.
bool ReadTextFileToken(rtl::TStream &file, std::string &token);
bool ReadTextFileToken(std::string &text, std::string &token);

// ---------------------------------------------------------------------------
// Numbers, colours and identifiers

int MinOf(int a, int b);
int MaxOf(int a, int b);
void SwapInts(int &a, int &b);
void SwapDoubles(double &a, double &b);
// Upper-case hexadecimal: two digits, four digits high byte first.
std::string ByteToHex(uint8_t value);
std::string WordToHex(uint16_t value);

// Colours are 32-bit values with red in the low byte, then green, then blue.
inline constexpr uint32_t NoColorValue = 0x1FFFFFFF;
// "#RRGGBB" (the "#" optional) to a colour. An empty text gives NoColorValue;
// a character that is not a hexadecimal digit counts as 0, and so do missing
// digits, except that exactly three digits are read as "#RGB" (each doubled).
uint32_t HexToColor(std::string_view text);

// A GUID in its usual memory layout; its text form is
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};
  friend bool operator==(const TGUID &, const TGUID &) = default;
};

// A random (version 4) GUID from the system's random source.
TGUID NewGUID();
std::string GUIDToText(const TGUID &guid);
// Braces are added when the text lacks them; EConvertError
// "'%s' is not a valid GUID value" when it is no GUID.
TGUID TextToGUID(std::string_view text);

using TBytes16 = std::array<uint8_t, 16>;
// The first 16 bytes of the text, zero-filled.
TBytes16 TextToBytes16(std::string_view text);
// A 16-character text of the 16 bytes, zero bytes included.
std::string Bytes16ToText(const TBytes16 &bytes);

// Reads the text with "." as decimal separator, then with ",".
bool TryStrToFloatEither(std::string_view text, double &value);

// Every byte other than A-Z, a-z, 0-9 and ! ' ( ) * - . _ ~ becomes "%" and
// two upper-case hexadecimal digits.
std::string URLEncode(std::string_view text);
// Every "%" and the two characters after it become the byte of that code (a
// character that is no hexadecimal digit counts as 0); a "%" followed by
// fewer than two characters is copied as it is.
std::string URLDecode(std::string_view text);

// ---------------------------------------------------------------------------
// Dates and times

// Compares year, month, day, hour, minute, second and millisecond in turn.
bool IsEarlierDateTime(rtl::TDateTime a, rtl::TDateTime b);
rtl::TDateTime NowUTC();
// UTC minus local time, in minutes, daylight saving included; 0 when the
// system cannot tell.
int UTCBiasMinutes();
// "dd/mm/yyyy hh:mm:ss.zzz" whatever the locale.
std::string FormatDateTimeStamp(rtl::TDateTime value);
// Reads FormatDateTimeStamp's form: "dd/mm/yyyy" with an optional
// "hh:mm[:ss]", then after a "." the milliseconds (0 when they are not a
// number from 0 to 999). False, value unchanged, when the date and time are
// not valid.
bool ParseDateTimeStamp(std::string_view text, rtl::TDateTime &value);

// The user's order of day, month and year.
enum TDateOrder : int { doMonthFirst = 0, doDayFirst = 1, doYearFirst = 2 };
// "mmm d, yyyy", "d mmm, yyyy" or "yyyy, mmm d" by order; withTime adds
// " at " and the time in timeFormat (a locale's time format, "tt" for the
// AM/PM marker) with every "t" removed, which gives a 24-hour clock.
std::string FormatFriendlyDate(rtl::TDateTime value, bool withTime,
                               TDateOrder order = doMonthFirst,
                               std::string_view timeFormat = "h:mm:ss tt");

// ---------------------------------------------------------------------------
// Streams: integers little-endian; a short read raises EReadError
// "Stream read error", a failed write EWriteError "Stream write error".

void WriteStreamInteger(rtl::TStream &stream, int32_t value);
int32_t ReadStreamInteger(rtl::TStream &stream);
void WriteStreamInt64(rtl::TStream &stream, int64_t value);
double ReadStreamDouble(rtl::TStream &stream);
// 1 or 0 as a 4-byte integer.
void WriteStreamBoolean(rtl::TStream &stream, bool value);
// A 4-byte length, then the bytes.
void WriteStreamString(rtl::TStream &stream, std::string_view text);
// A negative length, or one longer than the data, raises EReadError; memory
// grows only as the bytes arrive.
std::string ReadStreamString(rtl::TStream &stream);
// A 4-byte count, then every line as WriteStreamString.
void WriteStreamStrings(rtl::TStream &stream, const rtl::TStrings &strings);
// The file's size as 4 bytes, then its content.
void CopyFileIntoStream(const std::string &fileName, rtl::TStream &stream);

// ---------------------------------------------------------------------------
// Lists

// Deletes every item of the list as a TItem, then clears the list; with
// freeList also deletes the list and sets the variable to nullptr. Nothing
// when the variable holds no list.
template <class TItem = TBRObject, class TListType>
void FreeListObjects(TListType *&list, bool freeList) {
  if (!list)
    return;
  for (int i = 0; i < list->Count(); ++i)
    delete static_cast<TItem *>(list->Get(i));
  list->Clear();
  if (freeList) {
    delete list;
    list = nullptr;
  }
}

// Adds every item of from to to.
void AppendList(const rtl::TList &from, rtl::TList &to);
// Sorts the lines (with their objects) by the string list's comparison.
void SortStrings(rtl::TStrings &strings);

// ---------------------------------------------------------------------------
// Geometry for hit tests

struct TPoint {
  int X = 0;
  int Y = 0;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

double Distance(TPoint a, TPoint b);
// The distance from p to the segment from a to b: to the foot of the
// perpendicular when it lies on the segment, else to the nearer end.
double DistanceToSegment(TPoint a, TPoint b, TPoint p);
// Left <= x <= Right and Top <= y <= Bottom.
bool PointInRectInclusive(int x, int y, const TRect &rect);

} // namespace bravel::foundation
