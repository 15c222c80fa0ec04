// Tests of the small utilities: text splitting and quoting, tokens, colours,
// GUIDs, URL encoding, date stamps and friendly dates, stream values, lists
// and hit-test geometry.
#include "foundation/BRUtils.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace bravel::foundation {
namespace {

// Copies the entries into a vector so that one EXPECT_EQ can compare a whole list and print both
// sides when they differ.
std::vector<std::string> Lines(const rtl::TStrings &list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i)
    lines.push_back(list[i]);
  return lines;
}

// ------------------------------------------------------------ Text

TEST(TextUtilities, ComparisonsIgnoreAsciiCase) {
  struct TCase {
    std::string Text;
    std::string Part;
    bool Same, Starts, Ends;
  };
  // An empty part starts and ends a text but is not the same as it. In the last row the bytes A9
  // and 89 differ by 0x20, just as "a" and "A" do, so folding by that bit alone would wrongly
  // match them.
  const TCase cases[] = {
      {"Form1", "FORM1", true, true, true},
      {"ab", "abc", false, false, false}, // shorter than the part
      {"Header.Bfm", "header", false, true, false},
      {"Header.Bfm", ".BFM", false, false, true},
      {"x", "", false, true, true},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", false, false, false}, // only ASCII folds
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text + " / " + c.Part);
    EXPECT_EQ(IsSameText(c.Text, c.Part), c.Same);
    EXPECT_EQ(StartsWithText(c.Text, c.Part), c.Starts);
    EXPECT_EQ(EndsWithText(c.Text, c.Part), c.Ends);
  }
}

TEST(TextUtilities, SplitTrimmedAndValueFromKeyList) {
  // A comma inside quotes does not split, and blanks around a quoted entry are dropped with the
  // others. A doubled quote within quotes stands for one quote. A trailing comma adds an empty
  // last entry, while an empty text has no entries at all.
  const std::pair<std::string, std::vector<std::string>> splits[] = {
      {"a, b ,c", {"a", "b", "c"}},
      {"x, \"y, z\" ,w", {"x", "y, z", "w"}},
      {"one two, three", {"one two", "three"}}, // blanks do not separate
      {"a,", {"a", ""}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"", {}},
  };
  for (const auto &[text, entries] : splits) {
    SCOPED_TRACE(text);
    rtl::TStringList list;
    // The entry left from before shows that SplitTrimmed replaces the contents; the empty text
    // must clear the list too.
    list.Add("old");
    SplitTrimmed(text, list);
    EXPECT_EQ(Lines(list), entries);
  }

  struct TKeyCase {
    std::string List, Key, Value;
  };
  // The first matching key wins, in either letter case: "a=1,B=2,b=3" gives "2" for "b". Unlike
  // SplitTrimmed, nothing is trimmed. The value starts after the first "=", so "a=1=2" gives
  // "1=2". Quotes that open the entry are removed, but quotes that open later only protect the
  // comma and stay in the value. A missing key and a key without a value both give an empty text,
  // so a caller cannot tell them apart.
  const TKeyCase keys[] = {
      {"a=1,B=2,b=3", "b", "2"},
      {"a=1, b=2", "b", ""},      // the entry's key is " b"
      {"a=1, b=2", " B", "2"},
      {"a= 1 ,b=2", "a", " 1 "},  // blanks inside entries stay
      {"url=\"x,y\",n=1", "url", "\"x,y\""},
      {"\"q=x,y\",n=1", "q", "x,y"},
      {"a=1=2", "a", "1=2"},
      {"novalue,c=", "novalue", ""},
      {"", "a", ""},
  };
  for (const TKeyCase &c : keys) {
    SCOPED_TRACE(c.List + " [" + c.Key + "]");
    EXPECT_EQ(ValueFromKeyList(c.List, c.Key), c.Value);
  }
}

TEST(TextUtilities, QuotingAndPadding) {
  // Each single quote is doubled, and no quotes are put around the result.
  EXPECT_EQ(DoubleQuotes("it's 'x'"), "it''s ''x''");
  // A text that does not begin with a quote is kept whole, even if it ends with one. A lone quote
  // leaves an empty text.
  const std::pair<std::string, std::string> strips[] = {
      {"\"quoted\"", "quoted"}, {"'single'", "single"}, {"'", ""},
      {"plain", "plain"},       {"x\"", "x\""},         {"", ""},
  };
  for (const auto &[text, stripped] : strips)
    EXPECT_EQ(StripQuotes(text), stripped) << text;

  // The number is a minimum width: a longer text is returned uncut.
  EXPECT_EQ(PadWithBlanks("ab", 5), "ab   ");
  EXPECT_EQ(PadWithBlanks("abcdef", 3), "abcdef");

  std::string text = "a.b.c";
  ReplaceChar(text, '.', '/');
  EXPECT_EQ(text, "a/b/c");
  // Positions count from 1, which leaves 0 free to mean "not found". In "a/b/c" the last slash has
  // index 3, so the result is 4.
  EXPECT_EQ(LastCharPos('/', text), 4);
  EXPECT_EQ(LastCharPos('x', text), 0);
}

TEST(TextUtilities, IsCharLiteral) {
  // Accepted are one character as it stands, a doubled single quote, and "#" with decimal digits.
  // A lone "#" passes as a plain character. A character in quotes and a hexadecimal code are
  // refused.
  const std::pair<std::string, bool> cases[] = {
      {"a", true},   {"''", true}, {"#", true},    {"#13", true}, {"#1a", false},
      {"ab", false}, {"", false},  {"'a'", false}, {"#$0D", false},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(IsCharLiteral(text), expected) << text;
}

TEST(TextUtilities, SplitKeyValue) {
  struct TCase {
    std::string Text, Key, Value;
  };
  // The text is split at its first "=", and blanks around both halves are dropped. Without "=" the
  // whole text is the key.
  const TCase cases[] = {
      {"  key = value  ", "key", "value"},
      {"key", "key", ""},
      {" a=b=c", "a", "b=c"},
      {"=v", "", "v"},
      {"", "", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    // Both start non-empty so that the rows with empty results prove that the outputs are
    // overwritten.
    std::string key = "x", value = "y";
    SplitKeyValue(c.Text, key, value);
    EXPECT_EQ(key, c.Key);
    EXPECT_EQ(value, c.Value);
  }
}

TEST(TextUtilities, ReadTextFileTokenFromTextAndStream) {
  struct TCase {
    std::string Source;
    std::vector<std::string> Tokens;
  };
  // Blanks, tabs, line breaks, commas and parentheses separate tokens. A quote has its role only
  // at the start of a token, so "it's" stays whole, and only a quote of the same kind closes it.
  // An unclosed quote runs to the end of the text, and empty quoted tokens are skipped rather than
  // returned.
  const TCase cases[] = {
      {"'abc' \"d e\" f", {"abc", "d e", "f"}},
      {"(one,two)\r\n\tthree", {"one", "two", "three"}},
      {"x", {"x"}},
      {"it's,'unclosed quote", {"it's", "unclosed quote"}},
      {"'a\"b' \"c'd\"", {"a\"b", "c'd"}},
      {"  ,() \"\" ''", {}},
      {"", {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Source);
    // The text overload removes what it has read from its argument, so it works on a copy; the
    // stream overload advances the stream instead. Both must yield the same tokens in step.
    std::string text = c.Source;
    rtl::TStringStream stream(c.Source);
    for (const std::string &expected : c.Tokens) {
      std::string token;
      EXPECT_TRUE(ReadTextFileToken(text, token));
      EXPECT_EQ(token, expected);
      EXPECT_TRUE(ReadTextFileToken(stream, token));
      EXPECT_EQ(token, expected);
    }
    // At the end both overloads return false and clear the token, so a caller does not see the
    // previous one again.
    std::string token = "left over";
    EXPECT_FALSE(ReadTextFileToken(text, token));
    EXPECT_EQ(token, "");
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ReadTextFileToken(stream, token));
    EXPECT_EQ(token, "");
  }
}

// ------------------------------------------------------------ Numbers, colours

TEST(NumberUtilities, HexDigitsAndFloats) {
  // Digits are upper case, with leading zeros up to two digits for a byte and four for a word.
  EXPECT_EQ(ByteToHex(0x0A), "0A");
  EXPECT_EQ(ByteToHex(0xFF), "FF");
  EXPECT_EQ(WordToHex(0xBEEF), "BEEF");
  EXPECT_EQ(WordToHex(0x00C1), "00C1");
  EXPECT_EQ(MinOf(-3, 2), -3);
  EXPECT_EQ(MaxOf(-3, 2), 2);

  // Either a point or a comma may separate the decimals, but a text that holds both, such as
  // "1.5,2", is refused.
  const std::pair<std::string, double> floats[] = {{"1.5", 1.5}, {"1,5", 1.5}, {"-2", -2}};
  for (const auto &[text, expected] : floats) {
    double value = 0;
    EXPECT_TRUE(TryStrToFloatEither(text, value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
  double value = 7;
  EXPECT_FALSE(TryStrToFloatEither("1.5,2", value));
  EXPECT_FALSE(TryStrToFloatEither("abc", value));
}

TEST(HexToColor, RedInTheLowByte) {
  // In "#FF8000" red FF lands in the low byte, green 80 in the middle and blue 00 on top, giving
  // 0x0080FF. A three-digit colour doubles its digits: "#F80" reads as FF, 88, 00 and gives
  // 0x0088FF. Digits after the sixth are ignored. An empty text means no colour, whereas "#" alone
  // is black.
  const std::pair<std::string, uint32_t> cases[] = {
      {"#FF8000", 0x0080FF},
      {"FF8000", 0x0080FF},
      {"#0000ff", 0xFF0000},
      {"", NoColorValue},
      {"#GG8000", 0x008000}, // not a digit: 0
      {"#FF80", 0x0080FF},   // missing digits: 0
      {"#F80", 0x0088FF},    // three digits: #RGB
      {"#", 0x000000},
      {"#FF800012", 0x0080FF},
  };
  for (const auto &[text, color] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(HexToColor(text), color);
  }
}

TEST(GUIDs, NewGUIDsAreRandomVersionFour) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const TGUID guid = NewGUID();
    const std::string text = GUIDToText(guid);
    // 32 digits, four hyphens and two braces make 38. This is an ASSERT because the fixed
    // positions below would lie outside a shorter text.
    ASSERT_EQ(text.size(), 38u);
    EXPECT_EQ(text[0], '{');
    EXPECT_EQ(text[15], '4') << text;                       // version
    EXPECT_NE(std::string("89AB").find(text[20]), std::string::npos) << text; // variant
    EXPECT_EQ(TextToGUID(text), guid);
    // The set drops duplicates, so a final size of 50 proves that all the GUIDs differ.
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(GUIDs, AForkedChildMakesOtherGUIDsThanItsParent) {
  (void)NewGUID(); // the parent holds random bytes not handed out yet
  // The pipe carries the child's GUID back as raw bytes; both processes run the same program, so
  // the layout agrees.
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The fork has copied the parent's unused random bytes into the child. If the child handed
    // them out as they are, both processes would produce the same GUID.
    const TGUID guid = NewGUID();
    // _exit ends the child here without running exit handlers or flushing stdio buffers inherited
    // from the parent, and keeps it from going on with the remaining tests.
    _exit(write(pipe[1], &guid, sizeof guid) == sizeof guid ? 0 : 1);
  }
  // The parent closes its write end before reading; otherwise a child that died without writing
  // would leave the read waiting forever.
  close(pipe[1]);
  TGUID fromChild{};
  ASSERT_EQ(read(pipe[0], &fromChild, sizeof fromChild), ssize_t(sizeof fromChild));
  close(pipe[0]);
  int status = 0;
  // Reaps the child so that it does not remain as a zombie.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The parent draws its GUID only now, from the state it already had at the fork, which is where
  // a repeat would show.
  EXPECT_NE(GUIDToText(NewGUID()), GUIDToText(fromChild));
}

TEST(GUIDs, TextToGUID) {
  // The braces may be left out and the digits may be of either case, while the text written back
  // has braces and upper-case digits. D1 to D3 are read as numbers, D4 byte by byte in the order
  // of the text.
  const TGUID guid = TextToGUID("01234567-89AB-cdef-0123-456789ABCDEF");
  EXPECT_EQ(guid.D1, 0x01234567u);
  EXPECT_EQ(guid.D2, 0x89ABu);
  EXPECT_EQ(guid.D3, 0xCDEFu);
  EXPECT_EQ(guid.D4[0], 0x01);
  EXPECT_EQ(guid.D4[7], 0xEF);
  EXPECT_EQ(GUIDToText(guid), "{01234567-89AB-CDEF-0123-456789ABCDEF}");

  // Braces must come in pairs: none are accepted, but an opening one without its closing one is
  // refused. A wrong digit, a wrong separator and a short text fail as well.
  for (const char *bad : {"", "{}", "{01234567-89AB-CDEF-0123-456789ABCDEG}",
                          "{01234567-89AB-CDEF-0123+456789ABCDEF}",
                          "{01234567-89AB-CDEF-0123-456789ABCDEF", "01234567"}) {
    SCOPED_TRACE(bad);
    try {
      TextToGUID(bad);
      // ADD_FAILURE records the failure without leaving the test, so the remaining texts are still
      // tried.
      ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError &e) {
      EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid GUID value");
    }
  }
}

TEST(Bytes16, RoundTrip) {
  // A shorter text is filled up with zero bytes and a longer one is cut at 16. Reading back does
  // not stop at the zeros, so "short" returns as its 5 characters followed by 11 zero bytes.
  const TBytes16 bytes = TextToBytes16("short");
  EXPECT_EQ(bytes[4], 't');
  EXPECT_EQ(bytes[5], 0);
  EXPECT_EQ(Bytes16ToText(bytes), std::string("short") + std::string(11, '\0'));
  EXPECT_EQ(Bytes16ToText(TextToBytes16("0123456789abcdefXYZ")), "0123456789abcdef");
}

// ------------------------------------------------------------ URLs

TEST(URLEncoding, RoundTrip) {
  // Encoding works byte by byte, so one two-byte UTF-8 letter becomes two escapes. "%" is itself
  // escaped as "%25", which is what lets any encoded text be decoded unambiguously. The row with a
  // zero byte needs an explicit length, as the literal would otherwise end there.
  const std::pair<std::string, std::string> cases[] = {
      {"a b/\xC3\xA9", "a%20b%2F%C3%A9"},
      {"AZaz09!'()*-._~", "AZaz09!'()*-._~"},
      {"q=1&r=%", "q%3D1%26r%3D%25"},
      {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
      {"", ""},
  };
  for (const auto &[text, encoded] : cases) {
    SCOPED_TRACE(encoded);
    EXPECT_EQ(URLEncode(text), encoded);
    EXPECT_EQ(URLDecode(encoded), text);
  }
}

TEST(URLEncoding, DecodeOddPercents) {
  // An escape needs two characters after the percent sign. In "%4g!" the 4 is the high digit and
  // "g" counts as 0, giving 0x40, which is "@". A plus sign stays a plus and does not become a
  // blank.
  const std::pair<std::string, std::string> cases[] = {
      {"%2f%2F", "//"},
      {"50%", "50%"},   // nothing after: copied
      {"%4", "%4"},     // one character after: copied
      {"%4g!", "@!"},   // a non-digit counts as 0
      {"a+b", "a+b"},
  };
  for (const auto &[text, decoded] : cases)
    EXPECT_EQ(URLDecode(text), decoded) << text;
}

// ------------------------------------------------------------ Dates

TEST(DateStamps, FormatAndParseRoundTrip) {
  // The day comes before the month, so 5 March reads "05/03". The stamps are compared as text,
  // which avoids relying on equal floating-point values after the round trip.
  const rtl::TDateTime value = rtl::EncodeDateTime(2010, 3, 5, 14, 7, 9, 42);
  EXPECT_EQ(FormatDateTimeStamp(value), "05/03/2010 14:07:09.042");
  rtl::TDateTime parsed = 0;
  ASSERT_TRUE(ParseDateTimeStamp(FormatDateTimeStamp(value), parsed));
  EXPECT_EQ(FormatDateTimeStamp(parsed), "05/03/2010 14:07:09.042");
  EXPECT_EQ(FormatDateTimeStamp(rtl::EncodeDateTime(812, 12, 31, 0, 0, 0, 0)),
            "31/12/0812 00:00:00.000");
}

TEST(DateStamps, ParseRules) {
  struct TCase {
    std::string Text;
    bool Valid;
    std::string Stamp; // as formatted again
  };
  // The date is required, while the time, its seconds and its milliseconds may be left out, and
  // fields may have one digit. A bad fraction does not reject the stamp: ".1234" counts as 0 and
  // is not cut to 123. Impossible dates, hour 24 and other separators are refused.
  const TCase cases[] = {
      {"05/03/2010 14:07:09.042", true, "05/03/2010 14:07:09.042"},
      {"5/3/2010 4:07:09", true, "05/03/2010 04:07:09.000"},
      {"05/03/2010 14:07", true, "05/03/2010 14:07:00.000"},
      {"05/03/2010", true, "05/03/2010 00:00:00.000"},
      {"05/03/2010 14:07:09.xyz", true, "05/03/2010 14:07:09.000"}, // no number: 0
      {"05/03/2010 14:07:09.1234", true, "05/03/2010 14:07:09.000"},
      {"31/02/2010 14:07:09.000", false, ""},
      {"05/03/2010 24:00:00.000", false, ""},
      {"2010-03-05 14:07:09", false, ""},
      {"05/03/2010T14:07:09", false, ""},
      {"", false, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    // The start value -1 shows that a refused text leaves the output untouched.
    rtl::TDateTime value = -1;
    EXPECT_EQ(ParseDateTimeStamp(c.Text, value), c.Valid);
    if (c.Valid)
      EXPECT_EQ(FormatDateTimeStamp(value), c.Stamp);
    else
      EXPECT_EQ(value, -1);
  }
}

TEST(DateStamps, IsEarlierDateTimeToTheMillisecond) {
  // One millisecond is only about 1.2e-8 of a day, the unit of TDateTime, yet it must decide the
  // order. Equal times are not earlier.
  const rtl::TDateTime base = rtl::EncodeDateTime(2021, 6, 1, 12, 0, 0, 500);
  EXPECT_TRUE(IsEarlierDateTime(base, rtl::EncodeDateTime(2021, 6, 1, 12, 0, 0, 501)));
  EXPECT_FALSE(IsEarlierDateTime(base, base));
  EXPECT_FALSE(IsEarlierDateTime(rtl::EncodeDateTime(2022, 1, 1, 0, 0, 0, 0), base));
  // The two times lie two hours apart on either side of the midnight that begins 30 December 1899,
  // day zero of Delphi's TDateTime, where the sign of the value changes.
  EXPECT_TRUE(IsEarlierDateTime(rtl::EncodeDateTime(1899, 12, 29, 23, 0, 0, 0),
                                rtl::EncodeDateTime(1899, 12, 30, 1, 0, 0, 0)));
}

TEST(FriendlyDates, ByDateOrderAndTimeFormat) {
  const rtl::TDateTime value = rtl::EncodeDateTime(2010, 3, 5, 15, 7, 9, 0);
  struct TCase {
    TDateOrder Order;
    bool WithTime;
    std::string TimeFormat;
    std::string Expected;
  };
  // The clock runs to 24 hours whatever the format says: "h" still gives 15. The "tt" marker is
  // dropped together with its blank, at either end, and seconds appear only where the format has
  // them.
  const TCase cases[] = {
      {doMonthFirst, false, "", "Mar 5, 2010"},
      {doDayFirst, false, "", "5 Mar, 2010"},
      {doYearFirst, false, "", "2010, Mar 5"},
      {doMonthFirst, true, "h:mm:ss tt", "Mar 5, 2010 at 15:07:09"},
      {doDayFirst, true, "tt hh:mm", "5 Mar, 2010 at 15:07"},
      {doYearFirst, true, "HH:mm:ss", "2010, Mar 5 at 15:07:09"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(FormatFriendlyDate(value, c.WithTime, c.Order, c.TimeFormat), c.Expected);
  }
  // The defaults give the month first, as in the first row.
  EXPECT_EQ(FormatFriendlyDate(value, false), "Mar 5, 2010");
}

// Sets TZ for one scope.
class TTimeZone {
public:
  // The old value is copied before setenv, which may invalidate the pointer from getenv. tzset
  // makes the C library read the new zone.
  explicit TTimeZone(const char *zone) {
    if (const char *old = std::getenv("TZ"))
      FOld = old, FHadOld = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  // A variable that was not set is removed rather than set to an empty text, since an empty TZ is
  // not the same as none. Running in the destructor, this also happens when a scope is left early.
  ~TTimeZone() {
    if (FHadOld)
      setenv("TZ", FOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::string FOld;
  // Tells an unset TZ from one that was set but empty; FOld counts only when this is true.
  bool FHadOld = false;
};

TEST(TimeZones, UTCBiasIsUTCMinusLocal) {
  // A POSIX zone gives the time to add to local time to reach UTC, so "XXX-3" lies three hours
  // ahead of UTC and its bias is -180. No zone here has daylight saving, so the results hold all
  // year round.
  const std::pair<const char *, int> cases[] = {
      {"UTC0", 0}, {"XXX-3", -180}, {"YYY+5:30", 330}, {"ZZZ-5:45", -345}};
  for (const auto &[zone, bias] : cases) {
    SCOPED_TRACE(zone);
    TTimeZone scope(zone);
    EXPECT_EQ(UTCBiasMinutes(), bias);
  }
  // Unix time counts in UTC, so dividing it by the seconds of a day and adding the day number of
  // 1970 gives the expected value in any local zone. Ten seconds of tolerance cover the time
  // between the two clock readings.
  const double unixNow = rtl::UnixDateDelta + double(time(nullptr)) / rtl::SecsPerDay;
  EXPECT_NEAR(NowUTC(), unixNow, 10 / rtl::SecsPerDay);
}

// ------------------------------------------------------------ Streams

TEST(StreamValues, LittleEndianLayoutAndReadBack) {
  rtl::TStringStream stream;
  WriteStreamInteger(stream, 0x01020304);
  WriteStreamInteger(stream, -2);
  WriteStreamInt64(stream, 0x0102030405060708);
  // A boolean takes four bytes, like an integer holding 1 or 0.
  WriteStreamBoolean(stream, true);
  WriteStreamBoolean(stream, false);
  // A string is a four-byte length followed by its bytes, without a terminator. A list is a
  // four-byte count followed by its strings in that form.
  WriteStreamString(stream, "ab");
  WriteStreamString(stream, "");
  rtl::TStringList lines;
  lines.Add("x");
  lines.Add("yz");
  WriteStreamStrings(stream, lines);
  const double pi = 3.25;
  // The raw double is there for ReadStreamDouble at the end; the layout comparison stops before
  // it.
  stream.WriteBuffer(&pi, 8);

  const std::string expected = std::string("\x04\x03\x02\x01", 4) + std::string("\xFE\xFF\xFF\xFF", 4) +
                               std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8) +
                               std::string("\x01\0\0\0\0\0\0\0", 8) + std::string("\x02\0\0\0ab", 6) +
                               std::string("\0\0\0\0", 4) + std::string("\x02\0\0\0\x01\0\0\0x", 9) +
                               std::string("\x02\0\0\0yz", 6);
  EXPECT_EQ(stream.DataString().substr(0, expected.size()), expected);

  stream.SetPosition(0);
  EXPECT_EQ(ReadStreamInteger(stream), 0x01020304);
  EXPECT_EQ(ReadStreamInteger(stream), -2);
  // Skips the eight bytes of the 64-bit integer and the two booleans of four bytes each.
  stream.Seek(16, rtl::TSeekOrigin::soCurrent);
  EXPECT_EQ(ReadStreamString(stream), "ab");
  EXPECT_EQ(ReadStreamString(stream), "");
  // The list is read back by hand, its count first and then its strings.
  EXPECT_EQ(ReadStreamInteger(stream), 2);
  EXPECT_EQ(ReadStreamString(stream), "x");
  EXPECT_EQ(ReadStreamString(stream), "yz");
  EXPECT_EQ(ReadStreamDouble(stream), 3.25);
}

TEST(StreamValues, DamagedInputRaisesTheReadError) {
  // Whether the length is cut short, exceeds the data or is negative, the caller must see the same
  // exception with the same message.
  const std::string cases[] = {
      std::string("\x01\x02", 2),                 // short integer
      std::string("\x05\0\0\0abc", 7),            // length beyond the data
      std::string("\xFF\xFF\xFF\x7F", 4),         // 2 GB claimed, nothing there
      std::string("\xFF\xFF\xFF\xFF", 4),         // negative length
  };
  for (const std::string &bytes : cases) {
    rtl::TStringStream stream(bytes);
    try {
      ReadStreamString(stream);
      ADD_FAILURE() << "no error";
    } catch (const rtl::EReadError &e) {
      EXPECT_EQ(e.Message(), "Stream read error");
    }
  }
}

TEST(StreamValues, CopyFileIntoStream) {
  // The process id keeps test runs at the same time from sharing a file.
  const std::string path = testing::TempDir() + "brutils-copy-" + std::to_string(getpid());
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is copied.
  std::ofstream(path, std::ios::binary) << std::string("file\0body", 9);
  rtl::TStringStream stream;
  CopyFileIntoStream(path, stream);
  std::filesystem::remove(path);
  // The file is stored like a string, with 4 length bytes and 9 bytes of content making 13, and
  // the zero byte inside does not end it.
  EXPECT_EQ(stream.DataString(), std::string("\x09\0\0\0file\0body", 13));
  // The file has been removed by now, so opening it must fail.
  EXPECT_THROW(CopyFileIntoStream(path, stream), rtl::EFOpenError);
}

// ------------------------------------------------------------ Lists

class TCounted : public TBRObject {
public:
  // Counts the living objects in a variable of the test, which must outlive them all.
  explicit TCounted(int &alive) : FAlive(alive) { ++FAlive; }
  ~TCounted() override { --FAlive; }

private:
  int &FAlive;
};

TEST(ListUtilities, FreeListObjects) {
  // With false the emptied list survives for reuse; with true the list is deleted as well and the
  // caller's pointer becomes null.
  for (bool freeList : {false, true}) {
    SCOPED_TRACE(freeList);
    int alive = 0;
    TBRList *list = new TBRList;
    for (int i = 0; i < 3; ++i)
      list->Add(new TCounted(alive));
    FreeListObjects(list, freeList);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(list == nullptr, freeList);
    if (list) {
      EXPECT_EQ(list->Count(), 0);
      // With false the list itself still belongs to the caller.
      delete list;
    }
  }
  TBRList *none = nullptr;
  FreeListObjects(none, true); // nothing happens
}

TEST(ListUtilities, AppendListAndSortStrings) {
  // Only the addresses of these variables matter; they serve as distinct markers in the lists.
  int a = 0, b = 0, c = 0;
  TBRList first, second;
  first.Add(&a);
  first.Add(&b);
  second.Add(&c);
  // The entries of the first argument go to the end of the second, giving c, a, b.
  AppendList(first, second);
  ASSERT_EQ(second.Count(), 3);
  EXPECT_EQ(second[0], &c);
  EXPECT_EQ(second[2], &b);

  rtl::TStringList lines;
  lines.AddObject("pear", &a);
  lines.AddObject("Apple", &b);
  lines.AddObject("fig", &c);
  // Each object moves with its string: "pear" goes from index 0 to 2 and takes &a along.
  SortStrings(lines);
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"Apple", "fig", "pear"}));
  EXPECT_EQ(lines.Objects(0), &b);
  EXPECT_EQ(lines.Objects(2), &a);
}

// ------------------------------------------------------------ Geometry

TEST(Geometry, DistancesAndInclusiveRectangles) {
  EXPECT_DOUBLE_EQ(Distance({0, 0}, {3, 4}), 5);

  struct TCase {
    TPoint A, B, P;
    double Expected;
  };
  // Beyond an end the distance is taken to that end point, not to the extended line: from (13,4)
  // to (10,0) it is the 3-4-5 triangle, 5. Beside the diagonal, (0,10) is 10/√2 away, which is
  // √50. A segment of length zero must work as a single point instead of dividing by its length.
  const TCase cases[] = {
      {{0, 0}, {10, 0}, {5, 3}, 3},       // horizontal, above
      {{0, 0}, {10, 0}, {13, 4}, 5},      // beyond the right end
      {{0, 10}, {0, 0}, {-2, 4}, 2},      // vertical
      {{0, 10}, {0, 0}, {0, -3}, 3},      // below the lower end
      {{0, 0}, {10, 10}, {0, 10}, std::sqrt(50.0)},
      {{0, 0}, {10, 10}, {-3, -4}, 5},    // before the start
      {{4, 4}, {4, 4}, {7, 8}, 5},        // a point
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.P.X << "," << c.P.Y);
    EXPECT_NEAR(DistanceToSegment(c.A, c.B, c.P), c.Expected, 1e-9);
  }

  // The right and bottom edges belong to the rectangle, unlike the usual half-open convention:
  // (30,40) is inside and 31 is the first x outside.
  const TRect rect{10, 20, 30, 40};
  EXPECT_TRUE(PointInRectInclusive(10, 20, rect));
  EXPECT_TRUE(PointInRectInclusive(30, 40, rect));
  EXPECT_FALSE(PointInRectInclusive(31, 40, rect));
  EXPECT_FALSE(PointInRectInclusive(10, 19, rect));
}

} // namespace
} // namespace bravel::foundation
