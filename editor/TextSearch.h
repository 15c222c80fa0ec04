// Text search and replace of the code editor, with whole words, case,
// regular expressions, direction and range; the editor-wide search settings
// the find, replace and go-to-line dialogs edit; the find history. No Qt.
#pragma once

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::editor {

using rtl::Exception;
BRAVEL_DECLARE_EXCEPTION(ESearchError, Exception);

// The editor-wide search settings (one object, main thread only).
struct TEditorSearchSettings {
  std::string TextToFind;
  std::string ReplaceText;
  bool CaseSensitive = false;
  bool WholeWordsOnly = false;
  bool RegularExpressions = false;
  bool PromptOnReplace = true;
  bool ReplaceAll = false;
  int Direction = 0; // 0 forward, 1 backward
  int Scope = 0;     // 0 current module, 1 selected text, 2 global
  int Origin = 0;    // 0 from cursor, 1 entire scope
  int GotoLineNumber = 0;
  bool ShowNotFound = false;

  bool operator==(const TEditorSearchSettings &) const = default;
};

TEditorSearchSettings &EditorSearchSettings();

// The characters that end words in the editor: 0 to 32 and these.
inline constexpr std::string_view EditorWordDelimiterChars = "/{}+-*():=,;><$.#[]^@&~|%'";
bool IsEditorWordDelimiter(unsigned char c);

struct TTextMatch {
  size_t Start = 0;
  size_t Length = 0;
  bool operator==(const TTextMatch &) const = default;
};

// One prepared search. Creating it checks the regular expression: an
// invalid one raises ESearchError with a message that names it.
class TTextSearch {
public:
  explicit TTextSearch(const TEditorSearchSettings &settings);
  ~TTextSearch();

  // The next match inside [rangeStart, rangeEnd): forward, the first that
  // starts at or after from; backward, the last that ends at or before from.
  bool FindNext(std::string_view text, size_t from, size_t rangeStart, size_t rangeEnd,
                TTextMatch &match) const;
  // Every match inside the range, in order, without overlap.
  std::vector<TTextMatch> FindAll(std::string_view text, size_t rangeStart, size_t rangeEnd) const;
  // The text that replaces a match ("$1" and the like refer to groups with
  // regular expressions).
  std::string Replacement(std::string_view text, const TTextMatch &match) const;
  // Replaces every match inside the range and returns how many there were;
  // rangeEnd is moved by the change of length.
  size_t ReplaceAll(std::string &text, size_t rangeStart, size_t &rangeEnd) const;

private:
  bool MatchAt(std::string_view text, size_t pos, size_t rangeEnd, TTextMatch &match) const;
  bool IsWholeWord(std::string_view text, const TTextMatch &match, size_t rangeStart,
                   size_t rangeEnd) const;

  TEditorSearchSettings FSettings;
  struct TRegex;
  std::unique_ptr<TRegex> FRegex;
};

// The go-to-line number typed into the dialog: a whole number, or
// EConvertError with the standard text.
int ParseGotoLineNumber(std::string_view text);
// The 0-based line that a 1-based go-to line number reaches in a text of
// lineCount lines: numbers below 1 go to the first line, numbers past the
// end to the last.
size_t ClampGotoLine(int64_t number, size_t lineCount);

// The find texts used before, newest first, at most 30; using an entry
// again moves it to the front.
class TFindHistory {
public:
  static constexpr size_t MaxEntries = 30;
  void Add(std::string_view text);
  const std::vector<std::string> &Items() const { return FItems; }
  void SetItems(std::vector<std::string> items);

  // The history as a section of a settings file: "Item0" (newest),
  // "Item1", ... Loading keeps the limit and drops empty and repeated
  // entries; saving replaces the whole section.
  void LoadFromSettings(foundation::TBRMemIniStream &settings, const std::string &section);
  void SaveToSettings(foundation::TBRMemIniStream &settings, const std::string &section) const;

private:
  std::vector<std::string> FItems;
};

} // namespace bravel::editor
