// Tests of Format's directives, their arguments and their errors.
#include "platform/rtl/Format.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/tests/CommaLocale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bravel::rtl {
namespace {

// One row for both table tests: Result is the expected text in the first and the expected error
// message in the second.
struct TFormatCase {
  const char *Format;
  std::vector<TFormatArg> Args;
  const char *Result;
};

TEST(Format, WritesEachDirective) {
  // The address is made up and is only printed, never followed. The expected 16 digits presume
  // 64-bit pointers.
  const void *pointer = reinterpret_cast<const void *>(uintptr_t(0x1234ABCD));
  // Integers are widened to 64 bits, so -1 gives sixteen F digits under %x. Precision means
  // minimum digits for %d, decimals for %f, significant digits for %e and %g, and maximum length
  // for %s. The value 2.675 gives 2.68 because rounding works on the decimal form, and -0.001
  // loses its sign once it rounds to zero. An explicit index also moves the position for what
  // follows: after %0:s a plain %s takes argument 1.
  const TFormatCase cases[] = {
      {"", {}, ""},
      {"plain text", {}, "plain text"},
      {"100%%", {}, "100%"},
      {"%d%%%s", {1, "x"}, "1%x"},
      // integers
      {"%d", {42}, "42"},
      {"%d", {-42}, "-42"},
      {"%D", {7}, "7"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%.5d", {-12}, "-00012"},
      {"%5.3d", {7}, "  007"},
      {"%.1d", {123}, "123"},
      {"%d", {INT64_MIN}, "-9223372036854775808"},
      {"%d", {UINT64_MAX}, "18446744073709551615"},
      {"%u", {42u}, "42"},
      {"%u", {-1}, "18446744073709551615"},
      {"%x", {255}, "FF"},
      {"%.4x", {10}, "000A"},
      {"%6x", {0xabc}, "   ABC"},
      {"%x", {-1}, "FFFFFFFFFFFFFFFF"},
      // floating values
      {"%e", {1.5}, "1.50000000000000E+000"},
      {"%.3e", {-1234.5}, "-1.23E+003"},
      {"%f", {2.675}, "2.68"},
      {"%f", {-0.001}, "0.00"},
      {"%.0f", {0.5}, "1"},
      {"%8.3f", {3.14159}, "   3.142"},
      {"%.2f", {1e17}, "100000000000000000.00"},
      {"%f", {1.5f}, "1.50"},
      {"%g", {0.1}, "0.1"},
      {"%g", {1e20}, "1E20"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {-1234.5}, "-1,235"},
      {"%m", {1234.5}, "1,234.50"},
      // pointers and texts
      {"%p", {pointer}, "000000001234ABCD"},
      {"%s", {"abc"}, "abc"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
      {"%5.1s", {"xyz"}, "    x"},
      {"%1s", {"long"}, "long"},
      // widths and precisions from the arguments
      {"%*d", {5, 42}, "   42"},
      {"%-*d|", {5, 42}, "42   |"},
      {"%*d|", {-5, 42}, "42   |"},
      {"%.*f", {3, 1.0}, "1.000"},
      {"%*.*f", {8, 2, 3.14159}, "    3.14"},
      // argument indexes
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%0:s-%0:s", {"x"}, "x-x"},
      {"%1:-4d|", {1, 2}, "2   |"},
      {"%d", {1, 2}, "1"}, // arguments left over are ignored
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(FormatV(c.Format, c.Args), c.Result);
  }
}

TEST(Format, RaisesOnMismatchedUnknownOrMissingArguments) {
  // Arguments are not converted between kinds: %f refuses the integer 1 and %s refuses a number. A
  // star uses up an argument, so %*d with the single value 5 has nothing left to print. Indexes
  // count from 0, so %2:s needs three arguments. The message quotes the whole format, not just the
  // failing directive.
  const TFormatCase cases[] = {
      {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
      {"%u", {1.5}, "Format '%u' invalid or incompatible with argument"},
      {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
      {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
      {"%n", {"1"}, "Format '%n' invalid or incompatible with argument"},
      {"%x", {1.5}, "Format '%x' invalid or incompatible with argument"},
      {"%p", {1}, "Format '%p' invalid or incompatible with argument"},
      {"a %q b", {1}, "Format 'a %q b' invalid or incompatible with argument"},
      {"abc %", {1}, "Format 'abc %' invalid or incompatible with argument"},
      {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
      {"%*d", {"x", 1}, "Format '%*d' invalid or incompatible with argument"},
      {"%d %d", {1}, "No argument for format '%d %d'"},
      {"%s", {}, "No argument for format '%s'"},
      {"%*d", {5}, "No argument for format '%*d'"},
      {"%2:s", {"a", "b"}, "No argument for format '%2:s'"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Format);
    try {
      FormatV(c.Format, c.Args);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
      EXPECT_EQ(e.Message(), c.Result);
    }
  }
}

TEST(Format, TakesTextsOfEveryKind) {
  const std::string owned = "key";
  const std::string_view view = "view";
  EXPECT_EQ(Format("%s=%d (%s, %s)", owned, 5, view, "literal"), "key=5 (view, literal)");
  // The cast gives the null a character-pointer type, and such a null is written as an empty text.
  EXPECT_EQ(Format("%s", static_cast<const char *>(nullptr)), "");
}

TEST(Format, UsesTheDecimalSeparatorOfTheSettings) {
  // The two separators swap their usual roles, so a routine that mixed them up or ignored the
  // settings would show at once.
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  EXPECT_EQ(FormatWith(comma, "%.2f|%e|%g|%n", 1.5, 1.5, 0.25, 1234.5),
            "1,50|1,50000000000000E+000|0,25|1.234,50");
  // Integers get no thousand separators under %d, and a point inside a text argument is not
  // touched.
  EXPECT_EQ(FormatWith(comma, "%d|%s", 1234, "1.5"), "1234|1.5");
}

TEST(Format, IgnoresTheProcessLocale) {
  // The object restores the previous locale when the test ends, also when it is skipped.
  test::TCommaLocale locale;
  if (!locale.Active())
    GTEST_SKIP() << "no locale with a comma decimal separator is installed";
  // In such a locale the C library's own printf would write 1,50 for the first value, so the
  // points show that the conversion does not depend on it.
  EXPECT_EQ(Format("%.2f|%e|%g|%n|%d", 1.5, 1.5, 0.25, 1234.5, 1234567),
            "1.50|1.50000000000000E+000|0.25|1,234.50|1234567");
}

} // namespace
} // namespace bravel::rtl
