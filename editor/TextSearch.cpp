// Text search and replace of the code editor.
#include "editor/TextSearch.h"

#include "editor/Messages.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <regex>

namespace bravel::editor {

// Finds and replaces text in a string by byte offsets, either literally or with a regular
// expression. A search object keeps its own settings and, for an expression, the compiled form in
// FRegex; a null FRegex means a literal search. FindAll does the scanning, and FindNext and
// ReplaceAll both work from its match list, so they agree on what counts as a match. The find
// history is a separate list that goes to and from a settings section.
struct TTextSearch::TRegex {
  std::regex Expression;
};

TEditorSearchSettings &EditorSearchSettings() {
  static TEditorSearchSettings settings;
  return settings;
}

// Bytes from 0x80 up are in neither group, so they count as parts of words and a UTF-8 letter does
// not end one.
bool IsEditorWordDelimiter(unsigned char c) {
  return c <= 32 || EditorWordDelimiterChars.find(char(c)) != std::string_view::npos;
}

namespace {
// Folds ASCII letters only; other bytes must match exactly, whatever the locale.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
} // namespace

TTextSearch::TTextSearch(const TEditorSearchSettings &settings) : FSettings(settings) {
  if (!FSettings.RegularExpressions)
    return;
  // With multiline, "^" and "$" also match at the line breaks inside the text.
  auto flags = std::regex::ECMAScript | std::regex::multiline;
  if (!FSettings.CaseSensitive)
    flags |= std::regex::icase;
  try {
    FRegex = std::make_unique<TRegex>(TRegex{std::regex(FSettings.TextToFind, flags)});
  } catch (const std::regex_error &e) {
    // The library's own error becomes ESearchError, so callers need not know about std::regex.
    throw ESearchError(rtl::Format(msg::InvalidRegularExpression, FSettings.TextToFind, e.what()));
  }
}

// Defined here because unique_ptr needs the complete TRegex to delete it, and the header only
// declares that type.
TTextSearch::~TTextSearch() = default;

// The edges of the range count as word boundaries: in "foobar" with the range [3, 6), "bar" is a
// whole word. Testing the edge first also keeps the index from going below the range or past its
// end.
bool TTextSearch::IsWholeWord(std::string_view text, const TTextMatch &match, size_t rangeStart,
                              size_t rangeEnd) const {
  if (!FSettings.WholeWordsOnly)
    return true;
  bool before = match.Start <= rangeStart || IsEditorWordDelimiter(text[match.Start - 1]);
  size_t end = match.Start + match.Length;
  bool after = end >= rangeEnd || IsEditorWordDelimiter(text[end]);
  return before && after;
}

// A literal match starting exactly at pos.
bool TTextSearch::MatchAt(std::string_view text, size_t pos, size_t rangeEnd, TTextMatch &match) const {
  const std::string &find = FSettings.TextToFind;
  if (find.empty() || pos + find.size() > rangeEnd)
    return false;
  for (size_t k = 0; k < find.size(); ++k) {
    unsigned char a = text[pos + k], b = find[k];
    if (FSettings.CaseSensitive ? a != b : Lower(a) != Lower(b))
      return false;
  }
  match = {pos, find.size()};
  return true;
}

std::vector<TTextMatch> TTextSearch::FindAll(std::string_view text, size_t rangeStart,
                                             size_t rangeEnd) const {
  std::vector<TTextMatch> matches;
  // A rangeEnd past the text means up to its end.
  rangeEnd = std::min(rangeEnd, text.size());
  if (rangeStart >= rangeEnd || FSettings.TextToFind.empty())
    return matches;
  if (FRegex) {
    auto first = text.begin() + ptrdiff_t(rangeStart), last = text.begin() + ptrdiff_t(rangeEnd);
    auto flags = std::regex_constants::match_default;
    // Tells the engine that a character exists before the range, so "^" and "\b" judge the real
    // neighbour instead of taking rangeStart for the start of the text.
    if (rangeStart > 0)
      flags |= std::regex_constants::match_prev_avail;
    for (std::regex_iterator<std::string_view::const_iterator> it(first, last, FRegex->Expression, flags),
         end;
         it != end; ++it) {
      // The iterator counts from the start of the range, so rangeStart is added to get an offset
      // into the text.
      TTextMatch m{size_t(it->position(0)) + rangeStart, size_t(it->length(0))};
      // An expression such as "x*" can match nothing at all; these empty matches are left out.
      if (m.Length > 0 && IsWholeWord(text, m, rangeStart, rangeEnd))
        matches.push_back(m);
    }
    return matches;
  }
  TTextMatch m;
  for (size_t pos = rangeStart; pos < rangeEnd;) {
    if (MatchAt(text, pos, rangeEnd, m) && IsWholeWord(text, m, rangeStart, rangeEnd)) {
      matches.push_back(m);
      // Going on behind the match prevents overlaps: "aa" in "aaaa" is found at 0 and 2, not at 1.
      pos += m.Length;
    } else {
      ++pos;
    }
  }
  return matches;
}

bool TTextSearch::FindNext(std::string_view text, size_t from, size_t rangeStart, size_t rangeEnd,
                           TTextMatch &match) const {
  // Matches are counted from rangeStart, not from the given position: for "aa" in "aaaa" a forward
  // search from 1 gives the match at 2. When nothing fits, match is left as it was.
  const std::vector<TTextMatch> all = FindAll(text, rangeStart, rangeEnd);
  if (FSettings.Direction == 1) {
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->Start + it->Length <= from) {
        match = *it;
        return true;
      }
    return false;
  }
  for (const TTextMatch &m : all)
    if (m.Start >= from) {
      match = m;
      return true;
    }
  return false;
}

std::string TTextSearch::Replacement(std::string_view text, const TTextMatch &match) const {
  if (!FRegex)
    return FSettings.ReplaceText;
  std::match_results<std::string_view::const_iterator> groups;
  auto first = text.begin() + ptrdiff_t(match.Start);
  auto flags = match.Start > 0 ? std::regex_constants::match_prev_avail
                               : std::regex_constants::match_default;
  // The matched span is matched again by itself to get its groups. If it no longer matches without
  // the text behind it, as with "foo(?=bar)", the replacement goes in unexpanded.
  if (!std::regex_match(first, first + ptrdiff_t(match.Length), groups, FRegex->Expression, flags))
    return FSettings.ReplaceText;
  return groups.format(FSettings.ReplaceText);
}

size_t TTextSearch::ReplaceAll(std::string &text, size_t rangeStart, size_t &rangeEnd) const {
  const std::vector<TTextMatch> matches = FindAll(text, rangeStart, rangeEnd);
  if (matches.empty())
    return 0;
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  // The offsets refer to the unchanged text, so the result is built in a second string, copying
  // the gaps between the matches.
  for (const TTextMatch &m : matches) {
    out.append(text, pos, m.Start - pos);
    out += Replacement(text, m);
    pos = m.Start + m.Length;
  }
  out.append(text, pos, std::string::npos);
  // Must run before the move, while text still has its old length. With 10 characters, rangeEnd 8
  // and a result of 14, the new rangeEnd is 12.
  rangeEnd = std::min(rangeEnd, text.size()) + out.size() - text.size();
  text = std::move(out);
  return matches.size();
}

int ParseGotoLineNumber(std::string_view text) { return rtl::StrToInt(text); }

size_t ClampGotoLine(int64_t number, size_t lineCount) {
  // The test for numbers below 1 comes before the cast, which would turn a negative number into a
  // huge one. In 10 lines, 12 gives index 9.
  if (lineCount == 0 || number < 1)
    return 0;
  return std::min(size_t(number), lineCount) - 1;
}

void TFindHistory::Add(std::string_view text) {
  if (text.empty())
    return;
  auto it = std::find(FItems.begin(), FItems.end(), text);
  if (it != FItems.end())
    FItems.erase(it);
  FItems.insert(FItems.begin(), std::string(text));
  if (FItems.size() > MaxEntries)
    FItems.resize(MaxEntries);
}

void TFindHistory::SetItems(std::vector<std::string> items) {
  FItems.clear();
  // Add puts each text in front, so going from the last to the first keeps the given order. Of a
  // repeated text the newest place wins: a, b, a becomes a, b.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    Add(*it);
}

namespace {
std::string HistoryKey(size_t index) { return "Item" + std::to_string(index); }
} // namespace

void TFindHistory::LoadFromSettings(foundation::TBRMemIniStream &settings, const std::string &section) {
  std::vector<std::string> items;
  // Reading stops at the first missing number, so entries behind a gap are not loaded.
  for (size_t i = 0; i < MaxEntries && settings.ValueExists(section, HistoryKey(i)); ++i)
    items.push_back(settings.ReadString(section, HistoryKey(i), ""));
  SetItems(std::move(items));
}

void TFindHistory::SaveToSettings(foundation::TBRMemIniStream &settings, const std::string &section) const {
  // Without this, a history that became shorter would leave old higher numbers behind, and loading
  // would bring them back.
  settings.EraseSection(section);
  for (size_t i = 0; i < FItems.size(); ++i)
    settings.WriteString(section, HistoryKey(i), FItems[i]);
}

} // namespace bravel::editor
