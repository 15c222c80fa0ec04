// Text, integer and floating-value routines of the platform layer. Text is
// 8-bit (UTF-8) and case rules are ASCII-only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/FormatSettings.h"

namespace bravel::rtl {

// Case and comparison (ASCII letters only; other bytes compare as they are).
char UpCase(char c);
char LoCase(char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
int CompareStr(std::string_view a, std::string_view b);  // <0, 0, >0 by bytes
int CompareText(std::string_view a, std::string_view b); // same, ignoring ASCII case
bool SameText(std::string_view a, std::string_view b);

// Trim removes leading and trailing characters up to and including blank
// (control characters too).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// TrimSpaces removes only the white space of the C locale (blank, tab, line
// feed, vertical tab, form feed, carriage return): a value's other control
// characters are data and stay.
std::string TrimSpaces(std::string_view s);

// Quoting: QuotedStr('it''s'), AnsiQuotedStr with any quote character.
std::string QuotedStr(std::string_view s);
std::string AnsiQuotedStr(std::string_view s, char quote);
// Between an opening and a closing character ("[a]]b]", "{a}}b}"): the
// closing one doubled inside.
std::string AnsiQuotedStr(std::string_view s, char open, char close);
// Reads a quoted text starting at text[pos] (which must be the quote):
// doubled quotes become one, pos moves past the closing quote (or to the end
// when it is missing). Empty when text[pos] is not the quote.
std::string AnsiExtractQuotedStr(std::string_view text, size_t &pos, char quote);
// The text without its enclosing quotes when it is quoted, else unchanged.
std::string AnsiDequotedStr(std::string_view s, char quote);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, unsigned flags);
// Position from 1 of the first occurrence of sub in s, 0 when absent.
size_t Pos(std::string_view sub, std::string_view s, size_t offset = 1);

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);

// Integers. StrToInt accepts blanks around, a sign, decimal digits, or "$"
// / "0x" followed by hexadecimal digits; anything else, and a decimal value
// out of range, is EConvertError. Hexadecimal spans the full unsigned width
// and wraps into the sign, as stored values expect: "$FFFFFFFF" is -1.
std::string IntToStr(int64_t value);
std::string IntToHex(uint64_t value, int digits); // upper-case, at least digits
int32_t StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
bool TryStrToInt(std::string_view s, int32_t &value);
bool TryStrToInt64(std::string_view s, int64_t &value);
int32_t StrToIntDef(std::string_view s, int32_t defaultValue);

// Floating values. FloatToStr gives the shortest general form with 15
// significant digits ("0.1", "1E20", "1.5E-7"), with the caller's decimal
// separator ("." unless told otherwise). StrToFloat reads blanks, sign,
// digits, one decimal separator and an exponent; no thousands separators.
std::string FloatToStr(double value,
                       const TFormatSettings &settings = TFormatSettings::Invariant());
// Fixed format with the given number of decimals (half away from zero, on the
// decimal value the double prints as).
std::string FloatToStrFixed(double value, int decimals,
                            const TFormatSettings &settings = TFormatSettings::Invariant());
double StrToFloat(std::string_view s,
                  const TFormatSettings &settings = TFormatSettings::Invariant());
bool TryStrToFloat(std::string_view s, double &value,
                   const TFormatSettings &settings = TFormatSettings::Invariant());
double StrToFloatDef(std::string_view s, double defaultValue,
                     const TFormatSettings &settings = TFormatSettings::Invariant());

// The classic float formats. precision is the number of significant digits
// (1..18); digits is, for ffGeneral and ffExponent, the least number of
// exponent digits (0..4) and, for ffFixed and ffNumber, the number of
// decimals (0..18).
//  ffGeneral:  shortest of fixed and scientific ("1.5", "1E20"); scientific
//              when more than precision digits precede the point or the
//              value is below 0.00001.
//  ffExponent: "d.ddd...E+xxx" with precision digits, the sign always shown.
//  ffFixed:    "ddd.dd", half away from zero on the value's decimal form
//              (at most 15 digits); scientific when more than precision
//              digits precede the point.
//  ffNumber:   as ffFixed with thousand separators.
// NaN gives "NAN", infinities "INF" and "-INF".
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings &settings = TFormatSettings::Invariant());

// Half-to-even rounding to an integer, as "round" means throughout the system.
// Round and Trunc raise EConvertError for NaN and values beyond 64 bits.
int64_t Round(double value);
int64_t Trunc(double value);
double Frac(double value);

} // namespace bravel::rtl
