// Tests of the text, integer and floating-value routines.
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/tests/CommaLocale.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

namespace bravel::rtl {
namespace {

// Checks number and text conversion, rounding, integer parsing and text helpers against exact
// expected results. Most tests walk a local table and open a SCOPED_TRACE for each row, so a
// failure shows the row's input or expected text. Readers that throw are run through ErrorOf,
// which turns the exception into its message, and the Try and Def variants get the same bad inputs
// so that the three must agree. The random tests are seeded with constants, so a failing value
// comes up again on the next run.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Swaps the two default separators, so a routine that ignores the settings or mixes the two up
// gives visibly different text.
TFormatSettings CommaSettings() {
  TFormatSettings settings;
  settings.DecimalSeparator = ',';
  settings.ThousandSeparator = '.';
  return settings;
}

// Only EConvertError is caught; another exception type escapes and fails the test. When the call
// returns normally, the placeholder text cannot equal an expected message, so a missing throw
// shows up as a plain text mismatch.
std::string ErrorOf(const auto &call) {
  try {
    call();
  } catch (const EConvertError &e) {
    return e.Message();
  }
  return "(no error)";
}

// ---- FloatToStr / StrToFloat ----

TEST(FloatToStr, WritesShortestGeneralFormWith15Digits) {
  // Fifteen significant digits are kept, so 0.1 + 0.2, held as 0.30000000000000004, writes as 0.3.
  // Plain notation covers 0.00001 up to fifteen digits before the point: 1e14 is written out,
  // while 1e15 and 0.000001 take an exponent, without a plus sign or padding.
  const struct {
    double Value;
    const char *Text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {100, "100"},
      {-2.5, "-2.5"},
      {123.456, "123.456"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {1e14, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.9, "1E15"}, // rounds up into the next decade
      {1e15, "1E15"},
      {123456789012345680000.0, "1.23456789012346E20"},
      {1e100, "1E100"},
      {0.00001, "0.00001"},
      {0.000015, "0.000015"},
      {9.999999999999999e-6, "0.00001"}, // chosen after rounding
      {0.000001, "1E-6"},
      {1.5e-7, "1.5E-7"},
      {-1.23e-300, "-1.23E-300"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {NaN, "NAN"},
      {Inf, "INF"},
      {-Inf, "-INF"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FloatToStr(c.Value), c.Text);
  }
}

TEST(FloatToStr, UsesTheSettingsDecimalSeparator) {
  const TFormatSettings comma = CommaSettings();
  EXPECT_EQ(FloatToStr(1.5, comma), "1,5");
  EXPECT_EQ(FloatToStr(-1.5e-7, comma), "-1,5E-7");
  EXPECT_EQ(FloatToStr(1234567.25, comma), "1234567,25"); // never grouped
  EXPECT_EQ(StrToFloat("1,5", comma), 1.5);
  // The point is not accepted as a second decimal separator, nor skipped as a thousand separator,
  // which would have read 15.
  EXPECT_EQ(ErrorOf([&] { StrToFloat("1.5", comma); }),
            "'1.5' is not a valid floating point value");
}

// Every text FloatToStr writes reads back to a value that writes the same
// text, close to the original within the 15 digits kept.
TEST(FloatToStr, RoundTripsThroughStrToFloat) {
  std::vector<double> values = {0.1,     1e15,     1e-5,   9.5e-6,  123456789012345680000.0,
                                5e-324,  2.2250738585072014e-308,  1.7976931348623157e308,
                                -0.0,    1.0 / 3,  1e22,   4.35,    0.000123456789012345};
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns cover every exponent; skip the non-finite ones.
    const double bits = std::bit_cast<double>(random());
    if (std::isfinite(bits))
      values.push_back(bits);
  }
  // Random bits spread evenly over the exponents, so few of them land at everyday sizes; this
  // batch adds those.
  std::uniform_real_distribution<double> unit(-1000, 1000);
  for (int i = 0; i < 5000; ++i)
    values.push_back(unit(random));
  for (double value : values) {
    const std::string text = FloatToStr(value);
    SCOPED_TRACE(text);
    double back = 0;
    // An assertion, because after a failed read the checks below would compare against the initial
    // 0.
    ASSERT_TRUE(TryStrToFloat(text, back));
    // Texts are compared, not values, since digits past the fifteenth are lost: 0.1 + 0.2 reads
    // back as 0.3, a different double with the same text.
    EXPECT_EQ(FloatToStr(back), text);
    // Zero would divide by zero, and subnormals have too few bits for a relative bound. For the
    // rest, rounding to fifteen digits moves a value by at most half a unit in the last one, which
    // is 5e-15 of a value whose leading digits are near 1.
    if (std::isnormal(value)) {
      EXPECT_LE(std::fabs(back - value) / std::fabs(value), 5e-15);
    }
  }
}

// The reader is exact: the shortest text that identifies a double gives it
// back bit for bit.
TEST(StrToFloat, ReadsShortestFormsExactly) {
  std::mt19937_64 random(77);
  for (int i = 0; i < 20000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value))
      continue;
    char buffer[64];
    // Without a precision argument, to_chars writes the shortest text that reads back to the same
    // double. It adds no terminating zero, so the string is built from both pointers.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const std::string text(buffer, end);
    SCOPED_TRACE(text);
    // Comparing bits also tells -0.0 from 0.0, which == treats as equal.
    EXPECT_EQ(std::bit_cast<uint64_t>(StrToFloat(text)), std::bit_cast<uint64_t>(value));
  }
}

TEST(StrToFloat, AcceptsBlanksSignAndExponent) {
  // Too small a number reads as 0, as 1E-400 does. The largest double needs care: its
  // fifteen-digit text, 1.79769313486232E308, lies slightly above it, yet must read back as that
  // double and not fail as an overflow.
  const struct {
    const char *Text;
    double Value;
  } cases[] = {
      {"1.5", 1.5},
      {" 1.5 ", 1.5},
      {"\t-3\r\n", -3},
      {"+2", 2},
      {"5.", 5},
      {".5", 0.5},
      {"0001.2500", 1.25},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"2.5e-3", 0.0025},
      {"1E-400", 0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1.79769313486232E308", std::numeric_limits<double>::max()},
      {"INF", Inf},
      {"-inf", -Inf},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(StrToFloat(c.Text), c.Value);
  }
  // These two cannot be table rows: NaN is unequal even to itself, and -0.0 equals 0.0, so a lost
  // sign would go unnoticed.
  EXPECT_TRUE(std::isnan(StrToFloat("NAN")));
  EXPECT_TRUE(std::signbit(StrToFloat("-0")));
}

// Overflow counts as an error and not as infinity, so 1e400 and 1.8E308 are refused. Grouped
// digits are refused too, even with the default separators.
TEST(StrToFloat, RejectsAnythingElseWithTheValueInTheMessage) {
  for (const char *text : {"", "   ", "1,5", "1.2.3", "1e", "1e+", "e5", ".", "-", "1 000",
                           "0x10", "$10", "1e400", "1.8E308", "--1", "1.5x", "1,000.5",
                           "1.5 e3", "INFINITY", "N A N"}) {
    SCOPED_TRACE(text);
    // The preset value shows that a failed read leaves the output variable untouched.
    double value = 42;
    EXPECT_FALSE(TryStrToFloat(text, value));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(StrToFloatDef(text, 7.5), 7.5);
    EXPECT_EQ(ErrorOf([&] { StrToFloat(text); }),
              std::string("'") + text + "' is not a valid floating point value");
  }
}

TEST(FloatToStrF, WritesEachClassicFormat) {
  // Precision counts significant digits. Digits means decimals for ffFixed and ffNumber, but the
  // least number of exponent digits for ffExponent and ffGeneral: with 3, an exponent of -7 is
  // written E-007. Halves are rounded on the decimal text, so 2.675 gives 2.68 although the stored
  // double lies just below it.
  const struct {
    double Value;
    TFloatFormat Format;
    int Precision, Digits;
    const char *Text;
  } cases[] = {
      {1.5, ffExponent, 15, 3, "1.50000000000000E+000"},
      {-1234.5678, ffExponent, 4, 2, "-1.235E+03"},
      {1e-10, ffExponent, 3, 0, "1.00E-10"},
      {0.0, ffExponent, 3, 3, "0.00E+000"},
      {2.675, ffFixed, 15, 2, "2.68"}, // half away from zero on "2.675"
      {1.005, ffFixed, 15, 2, "1.01"},
      {0.5, ffFixed, 15, 0, "1"},
      {-2.5, ffFixed, 15, 0, "-3"},
      {-0.125, ffFixed, 15, 2, "-0.13"},
      {-0.001, ffFixed, 15, 2, "0.00"}, // no negative zero
      {999.995, ffFixed, 15, 2, "1000.00"},
      {12.5, ffFixed, 15, 4, "12.5000"},
      {1e20, ffFixed, 15, 2, "1E20"}, // more digits than precision before the point
      {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
      {-1234567.891, ffNumber, 15, 0, "-1,234,568"},
      {123.0, ffNumber, 15, 2, "123.00"},
      {999999.999, ffNumber, 15, 2, "1,000,000.00"},
      {123456, ffGeneral, 4, 0, "1.235E5"},
      {1234, ffGeneral, 4, 0, "1234"},
      {1.5e-7, ffGeneral, 15, 3, "1.5E-007"},
      {NaN, ffFixed, 15, 2, "NAN"},
      {-Inf, ffNumber, 15, 2, "-INF"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits), c.Text);
  }
  EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2, CommaSettings()), "1.234.567,89");
}

// ffFixed with a precision of 15 turns 1e20 into 1E20; this routine has no such limit and writes
// every digit before the point.
TEST(FloatToStrFixed, StaysFixedForLargeValues) {
  EXPECT_EQ(FloatToStrFixed(1e20, 2), "100000000000000000000.00");
  EXPECT_EQ(FloatToStrFixed(2.675, 2), "2.68");
  EXPECT_EQ(FloatToStrFixed(-0.0, 1), "0.0");
  EXPECT_EQ(FloatToStrFixed(0.000001, 3), "0.000");
  EXPECT_EQ(FloatToStrFixed(1.5, 2, CommaSettings()), "1,50");
}

// C functions such as printf and strtod follow the process locale, so a conversion built on them
// would write 1,5 here and stop reading 1.5 at the point. The test needs a suitable locale on the
// machine and is skipped without one.
TEST(FloatToStr, IgnoresTheProcessLocale) {
  test::TCommaLocale locale;
  if (!locale.Active())
    GTEST_SKIP() << "no locale with a comma decimal separator is installed";
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(1.5e-7), "1.5E-7");
  EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2), "1,234.50");
  EXPECT_EQ(StrToFloat("1.5"), 1.5);
  EXPECT_EQ(StrToFloat("2.5E-3"), 0.0025);
  double value;
  EXPECT_FALSE(TryStrToFloat("1,5", value));
}

// ---- Rounding ----

TEST(Round, RoundsHalfToEven) {
  // Ties go to the even neighbour, unlike ffFixed, which turns -2.5 into -3. The last row is 2^52
  // + 1, where doubles are 1 apart: rounding by adding 0.5 and taking the floor would give
  // 4503599627370498.
  const struct {
    double Value;
    int64_t Rounded;
  } cases[] = {
      {2.5, 2},    {3.5, 4},         {-2.5, -2},        {-3.5, -4},      {0.5, 0},
      {-0.5, 0},   {1.5, 2},         {2.4999999999, 2}, {2.5000000001, 3}, {-2.6, -3},
      {1e15 + 0.5, 1000000000000000}, {4503599627370497.0, 4503599627370497},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(Round(c.Value), c.Rounded);
  }
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(2.7), 2);
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  // An int64_t ends near 9.22e18, and converting a double beyond it, or NaN, is undefined in C++,
  // so the routines must throw first.
  EXPECT_THROW(Round(1e19), EConvertError);
  EXPECT_THROW(Round(NaN), EConvertError);
  EXPECT_THROW(Trunc(-1e19), EConvertError);
}

// ---- Integers ----

TEST(StrToInt, AcceptsDecimalAndHexWithBlanksAndSign) {
  const struct {
    const char *Text;
    int32_t Value;
  } cases[] = {
      {"42", 42},          {" 42 ", 42},           {"\t-17\n", -17},
      {"+5", 5},           {"007", 7},             {"$FF", 255},
      {"$ff", 255},        {"0x1f", 31},           {"0XAB", 171},
      {"-$10", -16},       {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", INT32_MAX}, {"$FFFFFFFF", -1}, // hex wraps into the sign
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(StrToInt(c.Text), c.Value);
  }
}

TEST(StrToInt, RejectsOverflowAndStrayCharacters) {
  // Hex may fill all 32 bits but no more, so $100000000 fails. A sign goes before the prefix: -$10
  // is read, 0x-1 is not.
  for (const char *text : {"", " ", "2147483648", "-2147483649", "$100000000", "1 2", "12a",
                           "$", "0x", "$G", "1.0", "--1", "+-1", "1e3", "0x-1", "\xD9\xA1"}) {
    SCOPED_TRACE(text);
    int32_t value = 9;
    EXPECT_FALSE(TryStrToInt(text, value));
    EXPECT_EQ(value, 9);
    EXPECT_EQ(StrToIntDef(text, -3), -3);
    EXPECT_EQ(ErrorOf([&] { StrToInt(text); }),
              std::string("'") + text + "' is not a valid integer value");
  }
}

TEST(StrToInt64, CoversTheFullRange) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  // The negative range reaches one further than the positive one, so a reader that parses
  // 9223372036854775808 as a signed number and then negates it would fail here.
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64(" 4294967296 "), 4294967296LL);
  int64_t value;
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", value));
  EXPECT_FALSE(TryStrToInt64("-9223372036854775809", value));
  EXPECT_FALSE(TryStrToInt64("$10000000000000000", value));
  EXPECT_EQ(ErrorOf([] { StrToInt64("99999999999999999999"); }),
            "'99999999999999999999' is not a valid integer value");
}

// The second argument is a minimum: short values are padded with zeros, longer ones are never cut,
// and zero still writes one digit.
TEST(IntToHex, WritesUpperCaseWithLeastDigits) {
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0, 0), "0");
  EXPECT_EQ(IntToHex(0xDEADBEEF, 2), "DEADBEEF");
  EXPECT_EQ(IntToHex(UINT64_MAX, 1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
}

// ---- Text ----

TEST(CompareText, ComparesUpperCasedBytesUnsigned) {
  // Folding to upper case decides the order of characters between the two letter ranges: '_' is
  // 0x5F, above 'A' at 0x41 but below 'a' at 0x61, so folding to lower case would reverse that
  // row.
  const struct {
    const char *A, *B;
    int Sign;
  } cases[] = {
      {"abc", "ABC", 0},  {"a", "B", -1},    {"B", "a", 1},
      {"abc", "ab", 1},   {"", "", 0},       {"", "a", -1},
      {"_", "a", 1},      // '_' sorts after the upper-case letters
      {"\xC3\xA9", "z", 1}, // bytes above 127 sort last
      {"\xC3\xA9", "\xC3\x89", 1}, // and keep their case
  };
  // Only the sign of a comparison is checked, not its size.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.A) + " / " + c.B);
    EXPECT_EQ(sign(CompareText(c.A, c.B)), c.Sign);
    EXPECT_EQ(sign(CompareText(c.B, c.A)), -c.Sign);
    EXPECT_EQ(SameText(c.A, c.B), c.Sign == 0);
  }
  EXPECT_GT(CompareStr("a", "B"), 0);
  // With signed chars the byte 0xC3 would be negative and sort before 'z'.
  EXPECT_LT(CompareStr("z", "\xC3\xA9"), 0);
  // The literal is split because a hex escape takes in every hex digit that follows, so the final
  // e would otherwise become part of \x9F.
  EXPECT_EQ(UpperCase("stra\xC3\x9F" "e"), "STRA\xC3\x9F" "E");
  EXPECT_EQ(LowerCase("\xC3\x89Tab"), "\xC3\x89tab");
}

TEST(Trim, RemovesBlanksAndControlCharactersOnlyAndTrimSpacesOnlyWhiteSpace) {
  // Trim strips control characters as well as blanks, while TrimSpaces stops at the first control
  // character that is not white space: in the third row it removes \v and \f but keeps \x02. The
  // two bytes of a UTF-8 no-break space stay in all four.
  const struct {
    const char *Text, *Both, *Left, *Right, *Spaces;
  } cases[] = {
      {"  a b \t\r\n", "a b", "a b \t\r\n", "  a b", "a b"},
      {"\x01x\x1F", "x", "x\x1F", "\x01x", "\x01x\x1F"},
      {"\v\f\x02x\x02\v", "x", "x\x02\v", "\v\f\x02x", "\x02x\x02"},
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
      {"", "", "", "", ""},
      {" \t ", "", "", "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Trim(c.Text), c.Both);
    EXPECT_EQ(TrimLeft(c.Text), c.Left);
    EXPECT_EQ(TrimRight(c.Text), c.Right);
    // Values of data files keep their control characters.
    EXPECT_EQ(TrimSpaces(c.Text), c.Spaces);
  }
}

TEST(QuotedStr, DoublesQuotesAndReadsThemBack) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
  // Only the closing character is doubled.
  EXPECT_EQ(AnsiQuotedStr("a]b[c", '[', ']'), "[a]]b[c]");
  EXPECT_EQ(AnsiQuotedStr("", '{', '}'), "{}");

  // End is the offset just past the closing quote: 'it''s' takes seven characters, so reading from
  // 0 leaves the position at 7, ready for the text that follows.
  const struct {
    const char *Text;
    size_t Start;
    const char *Value;
    size_t End;
  } cases[] = {
      {"'it''s' rest", 0, "it's", 7},
      {"x'a'b", 1, "a", 4},
      {"''", 0, "", 2},
      {"''''", 0, "'", 4},
      {"'open", 0, "open", 5}, // no closing quote: to the end
      {"abc", 0, "", 0},       // not at a quote: nothing read
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    size_t pos = c.Start;
    EXPECT_EQ(AnsiExtractQuotedStr(c.Text, pos, '\''), c.Value);
    EXPECT_EQ(pos, c.End);
  }

  // Quotes are removed only when the text both opens and closes with one; a lone quote cannot do
  // both and comes back unchanged.
  const struct {
    const char *Text, *Value;
  } dequoted[] = {
      {"'a''b'", "a'b"}, {"abc", "abc"}, {"'abc", "'abc"}, {"'", "'"}, {"''", ""},
  };
  for (const auto &c : dequoted) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(AnsiDequotedStr(c.Text, '\''), c.Value);
  }
}

TEST(StringReplace, HonoursAllAndIgnoreCase) {
  // The search resumes after each match, so in "aaa" the first two letters become b and the last
  // one stays, giving "ba". An empty search text matches nothing.
  const struct {
    const char *Text, *Old, *New;
    unsigned Flags;
    const char *Result;
  } cases[] = {
      {"a.b.c", ".", "::", 0, "a::b.c"},
      {"a.b.c", ".", "::", rfReplaceAll, "a::b::c"},
      {"Abc abc", "ABC", "x", rfReplaceAll, "Abc abc"},
      {"Abc abc", "ABC", "x", rfReplaceAll | rfIgnoreCase, "x x"},
      {"Abc abc", "ABC", "x", rfIgnoreCase, "x abc"},
      {"aaa", "aa", "b", rfReplaceAll, "ba"},
      {"abc", "", "x", rfReplaceAll, "abc"},
      {"abc", "abc", "", 0, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " " + c.Old);
    EXPECT_EQ(StringReplace(c.Text, c.Old, c.New, c.Flags), c.Result);
  }
}

// The optional start also counts from one, and the result is still measured from the beginning of
// the text: searching "abcb" from 3 gives 4. A start of 0 or past the end finds nothing.
TEST(Pos, CountsFromOneAndZeroWhenAbsent) {
  EXPECT_EQ(Pos("b", "abcb"), 2u);
  EXPECT_EQ(Pos("b", "abcb", 3), 4u);
  EXPECT_EQ(Pos("x", "abc"), 0u);
  EXPECT_EQ(Pos("", "abc"), 0u);
  EXPECT_EQ(Pos("a", "abc", 0), 0u);
  EXPECT_EQ(Pos("c", "abc", 4), 0u);
}

} // namespace
} // namespace bravel::rtl
