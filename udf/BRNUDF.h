// The entry points of BRNUDF, the user-defined functions the Firebird engine
// calls. C calling convention, arguments by reference; text and timestamp
// results point into the calling thread's buffers and stay valid until that
// thread's next call. sql/BRNUDF.sql declares each of them to a database.
#pragma once

#include <ibase.h>

#include <cstdint>

// Exports unmangled C symbols that a database binds to by name, so a changed name, parameter list
// or result width breaks declarations already made there. Numbers and timestamps arrive as
// pointers, and the date group reads a null one as zero. Date functions decode a timestamp into
// calendar fields and answer a part, a text or a new timestamp; blob functions move bytes through
// the callbacks of the record the engine hands in. In the date group the vs names forward to the
// function without the prefix or its equivalent, except vsTime, which has its own body.
#define BRNUDF_API extern "C" __attribute__((visibility("default")))

using TUdfTimestamp = ISC_TIMESTAMP;
using TUdfBlob = blobcallback;

// Dates and times.
BRNUDF_API ISC_TIMESTAMP *AddMonth(const ISC_TIMESTAMP *ts, const int32_t *n);
// Keeps the month and day, except that 29 February becomes the 28th when the target year has no
// leap day: 29 February 2024 plus 1 gives 28 February 2025, plus 4 gives 29 February 2028.
BRNUDF_API ISC_TIMESTAMP *AddYear(const ISC_TIMESTAMP *ts, const int32_t *n);
// Computes ts2 minus ts1, negative when ts2 is earlier. Times of day do not count: 23:59 to 00:01
// the next day is 1.
BRNUDF_API int64_t DiffInDays(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2);
// Counts changes of calendar month, not full months: 31 January to 1 February gives 1, 1 to 31
// January gives 0.
BRNUDF_API int32_t DiffInMonths(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2);
// Counts week starts, with weeks beginning on Sunday: Saturday to the next day gives 1, Sunday to
// the following Saturday gives 0.
BRNUDF_API int64_t DiffInWeeks(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2);
BRNUDF_API int32_t DiffInYears(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2);
// The offset is in minutes and is subtracted before the weekday is taken. With 180, Monday 01:00
// becomes Sunday 22:00 and gives Sunday's name. A null offset shifts nothing.
BRNUDF_API char *LongDayName(const ISC_TIMESTAMP *ts, const int32_t *offset);
BRNUDF_API char *ShortDayName(const ISC_TIMESTAMP *ts, const int32_t *offset);
BRNUDF_API char *LongMonthName(const ISC_TIMESTAMP *ts, const int32_t *offset);
BRNUDF_API char *ShortMonthName(const ISC_TIMESTAMP *ts, const int32_t *offset);
BRNUDF_API int32_t DayOfMonth(const ISC_TIMESTAMP *ts);
// Runs from 1 for Sunday to 7 for Saturday, one above the weekday in TDateFields.
BRNUDF_API int32_t DayOfWeek(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t DayOfYear(const ISC_TIMESTAMP *ts);
// Expects the full year number, such as 2024, not years since 1900.
BRNUDF_API int32_t IsLeapYear(const int32_t *year);
// A null argument takes part as midnight of 17 November 1858, so it loses to a later date here and
// wins against one in MinDate.
BRNUDF_API ISC_TIMESTAMP *MaxDate(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2);
BRNUDF_API ISC_TIMESTAMP *MinDate(const ISC_TIMESTAMP *ts1, const ISC_TIMESTAMP *ts2);
BRNUDF_API int32_t GetMonth(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t GetQuarter(const ISC_TIMESTAMP *ts);
BRNUDF_API ISC_TIMESTAMP *StripTime(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t GetYear(const ISC_TIMESTAMP *ts);
BRNUDF_API ISC_TIMESTAMP *GetDate();
// Answers a full timestamp taken from the UTC clock, not a bare time of day.
BRNUDF_API ISC_TIMESTAMP *GetTime();
BRNUDF_API ISC_TIMESTAMP *vsNow();
// Answers text without leading zeros: at 12:05:09 UTC an offset of 180 gives 9:5:9.
BRNUDF_API char *vsTime(const int32_t *offset);
BRNUDF_API int32_t Age(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t GetHour(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t GetMinute(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t GetSecond(const ISC_TIMESTAMP *ts);
// Takes the year in full and the month counted from 1, unlike the fields of TDateFields.
BRNUDF_API ISC_TIMESTAMP *DateSerial(const int32_t *year, const int32_t *month, const int32_t *day);
BRNUDF_API char *TimeSerial(const int32_t *hour, const int32_t *minute, const int32_t *second);
// The name selects one of six layouts, in any letter case: General Date, Long Date, Medium Date,
// Short Date, Long Time or Short Time. Another name, or null, gives an empty text.
BRNUDF_API char *DateFormat(const ISC_TIMESTAMP *ts, const int32_t *offset, const char *name);
BRNUDF_API char *MonthName(const int32_t *n);
BRNUDF_API ISC_TIMESTAMP *vsDateSerial(const int32_t *year, const int32_t *month, const int32_t *day);
BRNUDF_API char *vsTimeSerial(const int32_t *hour, const int32_t *minute, const int32_t *second);
BRNUDF_API int32_t vsYear(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t vsMonth(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t vsDay(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t vsHour(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t vsMinute(const ISC_TIMESTAMP *ts);
BRNUDF_API int32_t vsSecond(const ISC_TIMESTAMP *ts);

// Numbers.
BRNUDF_API char *DollarVal(const double *x);
BRNUDF_API double DoubleAbs(const double *x);
BRNUDF_API int32_t IntegerAbs(const int32_t *n);
BRNUDF_API char *FixedPoint(const double *x, const int32_t *digits);
BRNUDF_API int32_t Mod_(const int32_t *a, const int32_t *b);
BRNUDF_API int32_t IsDivisibleBy(const int32_t *a, const int32_t *b);
BRNUDF_API double RoundFloat(const double *x, const double *step);
BRNUDF_API int64_t Truncate(const double *x);
BRNUDF_API double Frac(const double *x);
BRNUDF_API int32_t Round(const double *x);
BRNUDF_API int64_t Intg(const double *x);
BRNUDF_API int32_t Ceil(const double *x);
BRNUDF_API int32_t Floor(const double *x);
BRNUDF_API double Maximum(const double *a, const double *b);
BRNUDF_API double Minimum(const double *a, const double *b);
// The result is 16 bits wide, and the SQL declaration has to name a type of that width.
BRNUDF_API int16_t Sign(const double *x);
BRNUDF_API int32_t Odd(const int32_t *n);
BRNUDF_API int32_t Div_(const int32_t *a, const int32_t *b);
BRNUDF_API double Exp(const double *x);
// A 64-bit result can hold factorials up to 20!, which is 2432902008176640000; 21! is out of its
// range.
BRNUDF_API int64_t Factorial(const int32_t *n);
BRNUDF_API double Sqrt_(const double *x);
BRNUDF_API double Power(const double *base, const double *exponent);
BRNUDF_API double LnXP1(const double *x);
BRNUDF_API double Log10(const double *x);
BRNUDF_API double Log2(const double *x);
BRNUDF_API double LogN(const double *base, const double *x);
BRNUDF_API int32_t Rand(const int32_t *n);
BRNUDF_API double Cos(const double *x);
BRNUDF_API double Sin(const double *x);
BRNUDF_API double Tan(const double *x);
BRNUDF_API double CoTan(const double *x);
BRNUDF_API double ACos(const double *x);
BRNUDF_API double ASin(const double *x);
BRNUDF_API double ATan(const double *x);
BRNUDF_API int32_t Not_(const int32_t *n);
BRNUDF_API int32_t And_(const int32_t *a, const int32_t *b);
BRNUDF_API int32_t Or_(const int32_t *a, const int32_t *b);
BRNUDF_API int32_t Xor_(const int32_t *a, const int32_t *b);
BRNUDF_API int32_t ShL_(const int32_t *n, const int32_t *count);
BRNUDF_API int32_t ShR_(const int32_t *n, const int32_t *count);
BRNUDF_API char *IntToHexadec(const int32_t *value, const int32_t *digits);
BRNUDF_API int32_t HexadecToInt(const char *text);
BRNUDF_API int32_t vsRnd(const int32_t *n);
BRNUDF_API int32_t vsDiv(const int32_t *a, const int32_t *b);
BRNUDF_API char *vsHex(const int32_t *value, const int32_t *digits);
BRNUDF_API int16_t vsSgn(const double *x);
BRNUDF_API double vsExp(const double *x);
BRNUDF_API double vsSqr(const double *x);
BRNUDF_API double vsATan(const double *x);
BRNUDF_API double vsCos(const double *x);
BRNUDF_API double vsSin(const double *x);
BRNUDF_API double vsTan(const double *x);
BRNUDF_API int64_t vsInt(const double *x);

// Strings.
BRNUDF_API int32_t Pos(const char *sub, const char *s);
BRNUDF_API int32_t SubStr(const char *sub, const char *s);
BRNUDF_API char *Copy(const char *s, const int32_t *start, const int32_t *count);
BRNUDF_API char *Mid(const char *s, const int32_t *start, const int32_t *count);
BRNUDF_API char *LeftChar(const char *s, const int32_t *n);
BRNUDF_API char *RightChar(const char *s, const int32_t *n);
BRNUDF_API char *ReplaceString(const char *s, const char *oldText, const char *newText);
BRNUDF_API char *LowCase(const char *s);
BRNUDF_API char *UpCase(const char *s);
BRNUDF_API int32_t Ord(const char *s);
BRNUDF_API int32_t IsLower(const char *s);
BRNUDF_API int32_t IsUpper(const char *s);
BRNUDF_API int32_t IsDigit(const char *s);
BRNUDF_API int32_t IsAlpha(const char *s);
BRNUDF_API char *Space(const int32_t *n);
BRNUDF_API char *Chars(const int32_t *code);
BRNUDF_API char *CRLF();
BRNUDF_API char *FindWord(const char *s, const int32_t *start);
BRNUDF_API char *lrTrim(const char *s);
BRNUDF_API char *lTrim(const char *s);
BRNUDF_API char *rTrim(const char *s);
BRNUDF_API char *PadLeft(const char *s, const char *pad, const int32_t *width);
BRNUDF_API char *PadRight(const char *s, const char *pad, const int32_t *width);
BRNUDF_API char *ProperCase(const char *s);
BRNUDF_API int32_t StringLength(const char *s);
BRNUDF_API char *StripString(const char *s, const char *chars);
BRNUDF_API char *IIF(const int32_t *flag, const char *a, const char *b);
BRNUDF_API int32_t vsInStr(const char *sub, const char *s);
BRNUDF_API char *vsMid(const char *s, const int32_t *start, const int32_t *count);
BRNUDF_API char *vsLCase(const char *s);
BRNUDF_API int32_t vsAsc(const char *s);
BRNUDF_API char *vsChr(const int32_t *code);
BRNUDF_API char *vsLeft(const char *s, const int32_t *n);
BRNUDF_API char *vsRight(const char *s, const int32_t *n);
BRNUDF_API char *vsTrim(const char *s);
BRNUDF_API char *vsLTrim(const char *s);
BRNUDF_API char *vsRTrim(const char *s);
BRNUDF_API char *vsReplace(const char *s, const char *oldText, const char *newText);
BRNUDF_API char *vsSpace(const int32_t *n);
BRNUDF_API char *vsIIF(const int32_t *flag, const char *a, const char *b);

// Blobs.
BRNUDF_API int32_t BlobMaxSegmentLength(const blobcallback *blob);
BRNUDF_API int32_t BlobSegmentCount(const blobcallback *blob);
BRNUDF_API int32_t BlobSize(const blobcallback *blob);
BRNUDF_API char *BlobAsPChar(const blobcallback *blob);
BRNUDF_API char *BlobLeft(const blobcallback *blob, const int32_t *n);
// Lines count from 0, and -1 asks for the whole text. A line past the end gives an empty text,
// while an empty or missing blob gives null.
BRNUDF_API char *BlobLine(const blobcallback *blob, const int32_t *n);
// The start counts from 0: start 2 and count 3 on abcdef give cde. A negative start or count gives
// null.
BRNUDF_API char *BlobMid(const blobcallback *blob, const int32_t *start, const int32_t *count);
BRNUDF_API char *BlobRight(const blobcallback *blob, const int32_t *n);
BRNUDF_API blobcallback *StrBlob(const char *s, blobcallback *blob);
// Answers 0 for equal content, -1 when either blob is missing, and otherwise a position counted
// from 1.
BRNUDF_API int32_t BlobBinCmp(const blobcallback *a, const blobcallback *b);

// GUIDs: 16 bytes in memory order (32-bit, two 16-bit little-endian fields,
// then 8 bytes), returned with a trailing zero byte.
BRNUDF_API char *GenerateGUIDEx();
BRNUDF_API char *GenerateRawGUID();
BRNUDF_API char *GenerateGUID();
BRNUDF_API char *StringToGUID(const char *text);
// No length comes with the pointer and a GUID may contain zero bytes, so the argument has to span
// 16 bytes whatever their values.
BRNUDF_API char *GUIDToString(const char *guid);
BRNUDF_API int16_t EqualGUIDs(const char *a, const char *b);
