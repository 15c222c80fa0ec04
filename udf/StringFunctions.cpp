// String functions: searching, extracting, replacing, trimming, padding, case
// and character tests on zero-terminated 8-bit text. Character classes are
// ASCII only.
#include "udf/BRNFunctions.h"
#include "udf/BRNUDF.h"

#include <algorithm>
#include <string>
#include <string_view>

using namespace bravel::udf;

namespace {

// Exports text functions that view their arguments without copying them, read null text as empty
// and null numbers as 0, and return new text through ResultText. Extraction is built on CopyOf and
// searching on PosOf, both counting from 1; entry points that count from 0 shift the position on
// the way in or out. Positions and lengths are widened to 64 bits before arithmetic, so extreme
// 32-bit arguments do not overflow. The vs-prefixed names forward to the functions above them and
// share their edge cases.
std::string_view Arg(const char *s) { return s ? std::string_view(s) : std::string_view(); }
int32_t Arg(const int32_t *n) { return n ? *n : 0; }

bool IsLowerChar(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperChar(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigitChar(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return IsLowerChar(c) || IsUpperChar(c); }
bool IsWordChar(unsigned char c) { return IsLetter(c) || IsDigitChar(c); }
// Counts every control character as blank along with the space, so the trims also remove tabs and
// line breaks.
bool IsBlank(unsigned char c) { return c <= 32; }
// Upper and lower case lie 32 apart in ASCII; bytes above 127 pass through unchanged, as they do
// in ToUpper.
char ToLower(unsigned char c) { return IsUpperChar(c) ? char(c + 32) : char(c); }
char ToUpper(unsigned char c) { return IsLowerChar(c) ? char(c - 32) : char(c); }

// copy(s, index, count) with 1-based index: an index below 1 counts from 1
// (the count is not shortened), a count running past the end is cut.
std::string_view CopyOf(std::string_view s, int64_t index, int64_t count) {
  if (index < 1)
    index = 1;
  if (count <= 0 || index > int64_t(s.size()))
    return {};
  // Taking the minimum against what remains avoids adding index and count. For "abcdef" from 5
  // with count 10, two characters remain and the result is "ef".
  return s.substr(size_t(index - 1), size_t(std::min<int64_t>(count, int64_t(s.size()) - (index - 1))));
}

int32_t PosOf(std::string_view sub, std::string_view s) {
  // find would report an empty needle at offset 0, which would come out as position 1; here it
  // counts as not found.
  if (sub.empty())
    return 0;
  size_t at = s.find(sub);
  return at == std::string_view::npos ? 0 : int32_t(at + 1);
}

// Looks at the first character only, and gives 0 for null or empty text.
int32_t FirstCharTest(const char *s, bool (*test)(unsigned char)) {
  std::string_view text = Arg(s);
  return !text.empty() && test(static_cast<unsigned char>(text[0])) ? 1 : 0;
}

// Adds whole copies of pad only, so the result may stay shorter than width: "abc" padded with "xy"
// to 8 has a gap of 5, takes two copies and ends at 7 characters.
std::string Padded(std::string_view s, std::string_view pad, int32_t width, bool inFront) {
  int64_t length = int64_t(s.size()), padLength = int64_t(pad.size());
  // The empty-pad test must stay ahead of the division below. Text already wide enough is returned
  // whole, never cut.
  if (padLength == 0 || length >= width || int64_t(width) - length < padLength)
    return std::string(s);
  int64_t times = (int64_t(width) - length) / padLength;
  std::string padding;
  // The gap never exceeds the width, itself capped by the longest result.
  int64_t capped = std::min<int64_t>(times, int64_t(MaxTextResult) / padLength + 1);
  padding.reserve(size_t(capped * padLength));
  for (int64_t i = 0; i < capped; ++i)
    padding += pad;
  return inFront ? padding + std::string(s) : std::string(s) + padding;
}

// Works on a copy of the argument, which itself stays unchanged.
char *Mapped(const char *s, char (*map)(unsigned char)) {
  std::string text(Arg(s));
  for (char &c : text)
    c = map(static_cast<unsigned char>(c));
  return ResultText(text);
}

} // namespace

BRNUDF_API int32_t Pos(const char *sub, const char *s) { return PosOf(Arg(sub), Arg(s)); }

// The zero-based form of Pos: a match at the start gives 0, and no match or an empty needle gives
// -1.
BRNUDF_API int32_t SubStr(const char *sub, const char *s) { return PosOf(Arg(sub), Arg(s)) - 1; }

BRNUDF_API char *Copy(const char *s, const int32_t *start, const int32_t *count) {
  return ResultText(CopyOf(Arg(s), Arg(start), Arg(count)));
}

// The start counts from 0 here, unlike in Copy. Widening before the addition keeps a start of
// INT32_MAX from overflowing.
BRNUDF_API char *Mid(const char *s, const int32_t *start, const int32_t *count) {
  return ResultText(CopyOf(Arg(s), int64_t(Arg(start)) + 1, Arg(count)));
}

BRNUDF_API char *LeftChar(const char *s, const int32_t *n) { return ResultText(CopyOf(Arg(s), 1, Arg(n))); }

// The start is counted back from the end: "abcdef" with 2 starts at 5 and gives "ef". A count
// above the length yields a start below 1, which CopyOf raises to 1, so the whole text comes back.
BRNUDF_API char *RightChar(const char *s, const int32_t *n) {
  std::string_view text = Arg(s);
  int64_t count = Arg(n);
  return ResultText(CopyOf(text, int64_t(text.size()) - count + 1, count));
}

BRNUDF_API char *ReplaceString(const char *s, const char *oldText, const char *newText) {
  std::string_view text = Arg(s), from = Arg(oldText), to = Arg(newText);
  // An empty search text would match without moving forward, and the loop below might never end.
  if (from.empty())
    return ResultText(text);
  std::string result;
  size_t at = 0;
  // The search resumes after the match in the source, so inserted text is not scanned again:
  // replacing "aa" by "b" in "aaa" gives "ba".
  for (size_t hit; (hit = text.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
    result.append(text.substr(at, hit - at));
    result.append(to);
    // Stops once the result exceeds MaxTextResult, which bounds the memory a long replacement can
    // take.
    if (result.size() > MaxTextResult)
      return ResultText(result);
  }
  result.append(text.substr(at));
  return ResultText(result);
}

// The argument belongs to the engine: the changed text goes to the result
// buffer, never back into the argument.
BRNUDF_API char *LowCase(const char *s) { return Mapped(s, ToLower); }

BRNUDF_API char *UpCase(const char *s) { return Mapped(s, ToUpper); }

// Reads the byte as unsigned, so the result is 0 to 255; empty text gives 0 from its terminator.
BRNUDF_API int32_t Ord(const char *s) { return s ? static_cast<unsigned char>(s[0]) : 0; }

BRNUDF_API int32_t IsLower(const char *s) { return FirstCharTest(s, IsLowerChar); }
BRNUDF_API int32_t IsUpper(const char *s) { return FirstCharTest(s, IsUpperChar); }
BRNUDF_API int32_t IsDigit(const char *s) { return FirstCharTest(s, IsDigitChar); }
BRNUDF_API int32_t IsAlpha(const char *s) { return FirstCharTest(s, IsLetter); }

BRNUDF_API char *Space(const int32_t *n) {
  // Widened so that adding one to INT32_MAX cannot overflow. A count of 0 therefore gives one
  // space, while a negative count gives empty text.
  int64_t count = Arg(n);
  if (count < 0)
    return ResultText(std::string_view());
  // One more space than asked for: stored data relies on it.
  return ResultText(std::string(size_t(std::min<int64_t>(count + 1, int64_t(MaxTextResult) + 1)), ' '));
}

// Only the low eight bits count: 321 gives the character 65, "A". Code 0 gives empty text, since a
// zero byte would end the string anyway.
BRNUDF_API char *Chars(const int32_t *code) {
  char c = static_cast<char>(Arg(code) & 0xFF);
  return ResultText(std::string_view(&c, c == 0 ? 0 : 1));
}

BRNUDF_API char *CRLF() { return ResultText("\r\n"); }

// The start counts from 0. In "ab, cd" a start of 2 skips the comma and space and gives "cd"; a
// start inside a word gives the rest of that word, so 1 gives "b".
BRNUDF_API char *FindWord(const char *s, const int32_t *start) {
  std::string_view text = Arg(s);
  int64_t first = int64_t(Arg(start)) + 1;
  size_t at = first < 1 ? 0 : size_t(std::min<int64_t>(first - 1, int64_t(text.size())));
  while (at < text.size() && !IsWordChar(static_cast<unsigned char>(text[at])))
    ++at;
  size_t end = at;
  while (end < text.size() && IsWordChar(static_cast<unsigned char>(text[end])))
    ++end;
  // When no word follows, both ends sit at the end of the text and the result is empty.
  return ResultText(text.substr(at, end - at));
}

BRNUDF_API char *lrTrim(const char *s) {
  std::string_view text = Arg(s);
  // The empty test comes first because front() on an empty view is undefined; text made only of
  // blanks is used up here.
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return ResultText(text);
}

BRNUDF_API char *lTrim(const char *s) {
  std::string_view text = Arg(s);
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  return ResultText(text);
}

BRNUDF_API char *rTrim(const char *s) {
  std::string_view text = Arg(s);
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return ResultText(text);
}

BRNUDF_API char *PadLeft(const char *s, const char *pad, const int32_t *width) {
  return ResultText(Padded(Arg(s), Arg(pad), Arg(width), true));
}

BRNUDF_API char *PadRight(const char *s, const char *pad, const int32_t *width) {
  return ResultText(Padded(Arg(s), Arg(pad), Arg(width), false));
}

// Raises the first letter of each word and lowers the rest. An apostrophe does not end a word, so
// "o'NEIL" becomes "O'neil", but a digit does, so "2nd" becomes "2Nd".
BRNUDF_API char *ProperCase(const char *s) {
  std::string text(Arg(s));
  bool wordStart = true;
  for (char &c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (IsLetter(u) && wordStart) {
      c = ToUpper(u);
      wordStart = false;
    } else if (IsLetter(u) || c == '\'') {
      c = ToLower(u);
    } else {
      wordStart = true;
    }
  }
  return ResultText(text);
}

BRNUDF_API int32_t StringLength(const char *s) { return int32_t(Arg(s).size()); }

// Treats chars as a set, not as a substring: each listed character is dropped wherever it occurs.
BRNUDF_API char *StripString(const char *s, const char *chars) {
  std::string_view strip = Arg(chars);
  std::string text;
  for (char c : Arg(s))
    if (strip.find(c) == std::string_view::npos)
      text += c;
  return ResultText(text);
}

// Any nonzero flag chooses a; a null flag reads as 0 and chooses b.
BRNUDF_API char *IIF(const int32_t *flag, const char *a, const char *b) {
  return ResultText(Arg(flag) != 0 ? Arg(a) : Arg(b));
}

BRNUDF_API int32_t vsInStr(const char *sub, const char *s) { return Pos(sub, s); }
// Forwards to Copy, not to Mid, so the start counts from 1.
BRNUDF_API char *vsMid(const char *s, const int32_t *start, const int32_t *count) { return Copy(s, start, count); }
BRNUDF_API char *vsLCase(const char *s) { return LowCase(s); }
BRNUDF_API int32_t vsAsc(const char *s) { return Ord(s); }
BRNUDF_API char *vsChr(const int32_t *code) { return Chars(code); }
BRNUDF_API char *vsLeft(const char *s, const int32_t *n) { return LeftChar(s, n); }
BRNUDF_API char *vsRight(const char *s, const int32_t *n) { return RightChar(s, n); }
BRNUDF_API char *vsTrim(const char *s) { return lrTrim(s); }
BRNUDF_API char *vsLTrim(const char *s) { return lTrim(s); }
BRNUDF_API char *vsRTrim(const char *s) { return rTrim(s); }
BRNUDF_API char *vsReplace(const char *s, const char *oldText, const char *newText) {
  return ReplaceString(s, oldText, newText);
}
// Also returns one space more than asked for.
BRNUDF_API char *vsSpace(const int32_t *n) { return Space(n); }
BRNUDF_API char *vsIIF(const int32_t *flag, const char *a, const char *b) { return IIF(flag, a, b); }
