// String functions through their entry points.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "udf/BRNFunctions.h"
#include "udf/BRNUDF.h"

using bravel::udf::MaxTextResult;

// Calls the text functions directly, with strings passed as C pointers and integers by address.
// Many tests walk a table of inputs, and where two entry points share an expected column, as Copy
// and vsMid do, both must give the same answer. The tables lean on the edges: empty text, negative
// counts, the 32-bit extremes and bytes above 127. Null arguments and results that reach
// MaxTextResult have checks too.
TEST(StringFunctions, SearchingAndExtracting) {
  // Pos counts from 1 and answers 0 for a miss, while SubStr counts from 0 and answers -1.
  EXPECT_EQ(Pos("b", "abc"), 2);
  EXPECT_EQ(SubStr("b", "abc"), 1);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(SubStr("x", "abc"), -1);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(vsInStr("c", "abc"), 3);
  // Start is one-based for Copy and vsMid but zero-based for Mid, so 1 and 3 give "abc" and "bcd".
  // A start before the text moves to its beginning without using up the count: -5 and 2 still give
  // "ab".
  struct {
    int32_t Start, Count;
    const char *Copy, *Mid;
  } cases[] = {{0, 3, "abc", "abc"},  {1, 3, "abc", "bcd"}, {-5, 2, "ab", "ab"}, {6, 5, "f", ""},
               {7, 1, "", ""},         {2, 0, "", ""},       {2, -1, "", ""},     {INT32_MAX, INT32_MAX, "", ""},
               {INT32_MIN, INT32_MAX, "abcdef", "abcdef"}};
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.Start) + " " + std::to_string(c.Count));
    EXPECT_STREQ(Copy("abcdef", &c.Start, &c.Count), c.Copy);
    EXPECT_STREQ(vsMid("abcdef", &c.Start, &c.Count), c.Copy);
    EXPECT_STREQ(Mid("abcdef", &c.Start, &c.Count), c.Mid);
  }
  struct {
    int32_t N;
    const char *Left, *Right;
  } ends[] = {{5, "abc", "abc"}, {2, "ab", "bc"}, {0, "", ""}, {-1, "", ""}, {INT32_MIN, "", ""}, {INT32_MAX, "abc", "abc"}};
  for (auto e : ends) {
    EXPECT_STREQ(LeftChar("abc", &e.N), e.Left) << e.N;
    EXPECT_STREQ(vsLeft("abc", &e.N), e.Left) << e.N;
    EXPECT_STREQ(RightChar("abc", &e.N), e.Right) << e.N;
    EXPECT_STREQ(vsRight("abc", &e.N), e.Right) << e.N;
  }
}

TEST(StringFunctions, ReplaceDoesNotSearchItsReplacements) {
  // Text already put in is not searched again: "aaa" with "aa" to "a" gives "aa", where a rescan
  // would shrink it to "a". An empty Old changes nothing.
  struct {
    const char *S, *Old, *New, *Result;
  } cases[] = {{"aaa", "aa", "a", "aa"}, {"abc", "", "x", "abc"}, {"abab", "ab", "abab", "abababab"},
               {"Abc", "a", "x", "Abc"}, {"", "a", "b", ""},     {"abc", "c", "", "ab"}};
  for (auto c : cases) {
    EXPECT_STREQ(ReplaceString(c.S, c.Old, c.New), c.Result) << c.S;
    EXPECT_STREQ(vsReplace(c.S, c.Old, c.New), c.Result) << c.S;
  }
}

TEST(StringFunctions, CaseChangesLeaveTheArgumentAlone) {
  char argument[] = "MiXeD 1 \xC9";
  EXPECT_STREQ(LowCase(argument), "mixed 1 \xC9");
  EXPECT_STREQ(vsLCase(argument), "mixed 1 \xC9");
  EXPECT_STREQ(UpCase(argument), "MIXED 1 \xC9");
  EXPECT_STREQ(argument, "MiXeD 1 \xC9");
  // Compares addresses, not text: the result must lie outside the caller's buffer.
  EXPECT_NE(LowCase(argument), argument);
  // Anything but an ASCII letter starts a new word, digits and high bytes included, hence "1St"
  // and "A\xE9Z".
  struct {
    const char *S, *Proper;
  } proper[] = {{"o'neil 1st jean-luc", "O'neil 1St Jean-Luc"}, {"HELLO wORLD", "Hello World"}, {"", ""},
                {"a\xE9z", "A\xE9Z"}};
  for (auto p : proper)
    EXPECT_STREQ(ProperCase(p.S), p.Proper) << p.S;
}

TEST(StringFunctions, CharacterTestsAreAsciiOnly) {
  // Only the first character decides, so "7x" is a digit and not alphabetic. Ord reads the byte as
  // unsigned: \xE9 is 233, not -23.
  struct {
    const char *S;
    int32_t Lower, Upper, Digit, Alpha, Ord;
  } cases[] = {{"abc", 1, 0, 0, 1, 97}, {"Abc", 0, 1, 0, 1, 65}, {"7x", 0, 0, 1, 0, 55},
               {"\xE9t\xE9", 0, 0, 0, 0, 233}, {"", 0, 0, 0, 0, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.S);
    EXPECT_EQ(IsLower(c.S), c.Lower);
    EXPECT_EQ(IsUpper(c.S), c.Upper);
    EXPECT_EQ(IsDigit(c.S), c.Digit);
    EXPECT_EQ(IsAlpha(c.S), c.Alpha);
    EXPECT_EQ(Ord(c.S), c.Ord);
    EXPECT_EQ(vsAsc(c.S), c.Ord);
  }
  EXPECT_EQ(StringLength("abcd"), 4);
  EXPECT_EQ(StringLength(nullptr), 0);
}

TEST(StringFunctions, SpaceCharsAndLineEnds) {
  // The functions give one space more than N, so -1 gives none and INT32_MAX must not wrap when
  // one is added.
  struct {
    int32_t N;
    size_t Spaces;
  } spaces[] = {{0, 1}, {3, 4}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, MaxTextResult}};
  for (auto s : spaces) {
    EXPECT_EQ(std::string(Space(&s.N)), std::string(s.Spaces, ' ')) << s.N;
    EXPECT_EQ(std::string(vsSpace(&s.N)), std::string(s.Spaces, ' ')) << s.N;
  }
  // Only the low byte counts: 0x141 leaves 0x41, which is "A".
  int32_t a = 65, zero = 0, wide = 0x141;
  EXPECT_STREQ(Chars(&a), "A");
  EXPECT_STREQ(vsChr(&wide), "A");
  EXPECT_STREQ(Chars(&zero), "");
  EXPECT_STREQ(CRLF(), "\r\n");
}

TEST(StringFunctions, FindWordScansFromAZeroBasedStart) {
  struct {
    int32_t Start;
    const char *Word;
  } cases[] = {{0, "hello"}, {7, "world"}, {3, "ello"}, {14, ""}, {-5, "hello"}, {INT32_MAX, ""}, {INT32_MIN, "hello"}};
  int32_t before = 0;
  for (auto c : cases) {
    // The start goes in by address, so this copy shows whether FindWord wrote to it.
    before = c.Start;
    EXPECT_STREQ(FindWord("  hello, world", &c.Start), c.Word) << c.Start;
    EXPECT_EQ(c.Start, before);
  }
  int32_t zero = 0;
  EXPECT_STREQ(FindWord(", ;", &zero), "");
}

TEST(StringFunctions, TrimmingTakesControlCharactersToo) {
  const char *s = " \t\r\na b\x01 ";
  EXPECT_STREQ(lrTrim(s), "a b");
  EXPECT_STREQ(vsTrim(s), "a b");
  EXPECT_STREQ(lTrim(s), "a b\x01 ");
  EXPECT_STREQ(vsLTrim(s), "a b\x01 ");
  EXPECT_STREQ(rTrim(s), " \t\r\na b");
  EXPECT_STREQ(vsRTrim(s), " \t\r\na b");
  EXPECT_STREQ(lrTrim("   "), "");
}

TEST(StringFunctions, PaddingAddsWholePads) {
  // A pad is added only if it fits whole: "ab" with "xy" to width 7 stops at 6, since another
  // would make 8. Longer text is not cut.
  struct {
    const char *S, *Pad;
    int32_t Width;
    const char *Left, *Right;
  } cases[] = {{"7", "0", 3, "007", "700"},     {"ab", "xyz", 4, "ab", "ab"},     {"ab", "xy", 7, "xyxyab", "abxyxy"},
               {"ab", "", 9, "ab", "ab"},      {"abc", "x", 2, "abc", "abc"},    {"abc", "x", -4, "abc", "abc"}};
  for (auto c : cases) {
    EXPECT_STREQ(PadLeft(c.S, c.Pad, &c.Width), c.Left) << c.S << c.Width;
    EXPECT_STREQ(PadRight(c.S, c.Pad, &c.Width), c.Right) << c.S << c.Width;
  }
  int32_t huge = INT32_MAX;
  EXPECT_EQ(std::string(PadLeft("a", "x", &huge)).size(), MaxTextResult);
}

TEST(StringFunctions, StripAndChoose) {
  EXPECT_STREQ(StripString("a-b_c-", "-_"), "abc");
  EXPECT_STREQ(StripString("abc", ""), "abc");
  int32_t one = 1, zero = 0, other = -7;
  EXPECT_STREQ(IIF(&one, "a", "b"), "a");
  EXPECT_STREQ(IIF(&zero, "a", "b"), "b");
  EXPECT_STREQ(vsIIF(&other, "a", "b"), "a");
}

TEST(StringFunctions, MissingArgumentsReadAsEmpty) {
  EXPECT_STREQ(UpCase(nullptr), "");
  EXPECT_STREQ(Copy(nullptr, nullptr, nullptr), "");
  EXPECT_STREQ(ReplaceString(nullptr, nullptr, nullptr), "");
  EXPECT_STREQ(PadLeft(nullptr, nullptr, nullptr), "");
  EXPECT_STREQ(FindWord(nullptr, nullptr), "");
  EXPECT_EQ(Pos(nullptr, nullptr), 0);
  EXPECT_EQ(Ord(nullptr), 0);
  // A null condition picks the second choice, which is null here and reads as empty.
  EXPECT_STREQ(IIF(nullptr, "a", nullptr), "");
}

TEST(StringFunctions, LongResultsAreCutAtTheLimit) {
  // Doubling every character would give 80000, so the limit decides the size.
  std::string many(40000, 'a');
  EXPECT_EQ(std::string(ReplaceString(many.c_str(), "a", "bb")).size(), MaxTextResult);
}
