// Spell checking in the code editor: the words never checked, the checker
// over hunspell with the environment's dictionaries, and the spelling
// commands of the editor's context menus.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Hunspell;

namespace bravel::editor::spelling {

// True for a word that is never checked: all capitals (or no lower-case
// letter), a digit, "_" and a capital, or a capital or non-letter after the
// first character. ASCII case rules.
bool IsSkippedWord(std::string_view word);

// Where the checker finds its dictionaries and keeps the user's words.
struct TSpellingSettings {
  // Searched in order for Language + ".aff" and ".dic".
  std::vector<std::string> DictionaryFolders;
  std::string Language = "en_US";
  // The active custom dictionary (one word a line); empty: none.
  std::string CustomDictionary;
  // The suggestions-learning dictionary ("word=replacement" lines); empty:
  // none.
  std::string LearningDictionary;
  // Told once when no dictionary is found and spelling is off.
  std::function<void(const std::string &)> Notice;
};

// The environment's settings: the installed dictionaries ("Dictionaries"
// beside the program, then the system's hunspell folder), the user's
// dictionaries in the "Dictionaries" folder of the user's data folder, and
// notices to the registered TSpellingNotices (none: the notice is dropped).
TSpellingSettings DefaultSpellingSettings();

// Where the spell checker's notices go; the program registers one
// (foundation/ServiceRegistry.h). Main thread.
class TSpellingNotices {
public:
  virtual ~TSpellingNotices() = default;
  virtual void ShowNotice(const std::string &text) = 0;
};

// One spell checker. Main thread only.
class TSpellChecker {
public:
  explicit TSpellChecker(TSpellingSettings settings);
  ~TSpellChecker();
  TSpellChecker(const TSpellChecker &) = delete;
  TSpellChecker &operator=(const TSpellChecker &) = delete;

  // False when no dictionary was found: every word is then accepted.
  bool Enabled() const { return FEngine != nullptr; }
  // The dictionary, the internal (ignored) words, the custom dictionary and
  // the learned replacements accept the word.
  bool Accepts(const std::string &word) const;
  // Words the user excluded (none are kept yet); used when UseExcludeWords.
  bool Excludes(const std::string &word) const { return FExcluded.count(word) > 0; }
  bool UseExcludeWords = false;
  std::vector<std::string> Suggestions(const std::string &word) const;
  // The auto-correct lists: internal, then custom, then learned.
  bool AutoCorrection(const std::string &word, std::string &correction) const;

  bool HasCustomDictionary() const { return !FSettings.CustomDictionary.empty(); }
  bool HasLearningDictionary() const { return !FSettings.LearningDictionary.empty(); }
  // The checker's internal dictionary (this session only).
  void AddInternalWord(const std::string &word) { FInternalWords.insert(word); }
  void AddInternalAutoCorrect(const std::string &word, const std::string &replacement);
  // The custom dictionary, saved at once; false (nothing changes) without one.
  bool AddCustomWord(const std::string &word);
  bool AddCustomAutoCorrect(const std::string &word, const std::string &replacement);
  // The pair as an auto-correction and the replacement as an accepted word;
  // nothing without a learning dictionary.
  void Learn(const std::string &word, const std::string &replacement);

private:
  void LoadUserDictionaries();
  void SaveCustom() const;
  void SaveLearning() const;
  TSpellingSettings FSettings;
  std::unique_ptr<Hunspell> FEngine;
  std::set<std::string> FInternalWords, FCustomWords, FLearnedWords, FExcluded;
  std::map<std::string, std::string> FInternalCorrections, FCustomCorrections, FLearnedCorrections;
};

// The process's checker, made with DefaultSpellingSettings on first use.
TSpellChecker &SpellChecker();
void FreeSpellChecker();

bool IsWordCorrect(const TSpellChecker &checker, const std::string &word);
bool GetAutoCorrection(const TSpellChecker &checker, const std::string &word, std::string &correction);

// A word of a line: its first character (from 0) and its length.
struct TWordRange {
  int32_t Start = 0;
  int32_t Length = 0;
  friend bool operator==(const TWordRange &, const TWordRange &) = default;
};
// The words of a line that live spelling marks: words (letters, and an
// apostrophe between letters) on characters the predicate calls comment
// text, that IsWordCorrect refuses.
std::vector<TWordRange> MisspelledWords(const TSpellChecker &checker, const std::string &line,
                                        const std::function<bool(int32_t)> &inComment);

// The checker's popup option numbers, which are also the menu items' tags.
enum class TSpellingOption : uint8_t { Dialog = 1, AutoCorrect = 2, ChangeAll = 3, Add = 4, IgnoreAll = 5, Ignore = 6, Replace = 7 };

// The editor as the spelling commands use it. Main thread.
class TSpellingEditor {
public:
  virtual ~TSpellingEditor() = default;
  virtual int32_t LineCount() const = 0;
  virtual std::string LineText(int32_t line) const = 0;
  // The word at (column, line) with the extra delimiters; false when none.
  virtual bool WordAt(int32_t column, int32_t line, const std::string &extraDelimiters, TWordRange &word) const = 0;
  virtual void Select(int32_t line, TWordRange range) = 0;
  // Replaces the selection as one undo step.
  virtual void ReplaceSelection(const std::string &text) = 0;
  // Live spelling runs again over the lines.
  virtual void RecheckLines(int32_t first, int32_t last) = 0;
  // Whether the character is text that spelling checks (in code, comment
  // text).
  virtual bool IsCheckedText(int32_t column, int32_t line) const {
    (void)column;
    (void)line;
    return true;
  }
};

// The punctuation added to the word delimiters while the word under the
// mouse is taken: codes 33-38, 40-47, 58-64, 91-94 and 123-125.
std::string SpellingPunctuation();

// One item of the spelling part of a context menu.
struct TSpellingMenuItem {
  std::string Caption;
  TSpellingOption Tag = TSpellingOption::Replace;
  bool Highlighted = false;
  bool BeginsGroup = false;
};

// The spelling state of one context menu.
class TSpellingMenu {
public:
  // Fills Items for the misspelled word at (column, line) and selects it;
  // false (the menu stays as the editor built it) for a correct or skipped
  // word, or none.
  bool Show(TSpellChecker &checker, TSpellingEditor &editor, int32_t column, int32_t line);
  // A click on an item: the checker's side by the item's tag; the action
  // code for RunSpellAction.
  int32_t Command(TSpellChecker &checker, const TSpellingMenuItem &item);
  std::vector<TSpellingMenuItem> Items;
  std::string Word;
  std::string FoundWord;
};

// The spelling dialog's walk over the whole text: from a place to the end,
// then from the start back to that place, the words live spelling marks,
// one at a time, each selected in the editor as it is reached. Main thread.
class TSpellingCheck {
public:
  TSpellingCheck(TSpellChecker &checker, TSpellingEditor &editor, int32_t column, int32_t line);
  // Goes to the next misspelled word from the current place and selects
  // it; false when the walk is done.
  bool Next();
  // The dialog's commands; each goes on to the next word (its result).
  // Ignore: past the word. Ignore All: the checker's internal dictionary
  // accepts the word for the session and every line is checked again.
  // Change: the word replaced (one undo step) and the pair learned. Add:
  // the custom dictionary takes the word and every line is checked again;
  // without a custom dictionary nothing changes and the walk goes past.
  bool Ignore();
  bool IgnoreAll();
  bool Change(const std::string &replacement);
  bool Add();

  const std::string &Word() const { return FWord; }
  int32_t Line() const { return FLine; }
  TWordRange Range() const { return FRange; }
  std::vector<std::string> Suggestions() const { return FChecker.Suggestions(FWord); }

private:
  // Past the current word, the place moved by delta characters.
  bool Skip(int32_t delta = 0);
  TSpellChecker &FChecker;
  TSpellingEditor &FEditor;
  int32_t FStartColumn, FStartLine;
  int32_t FColumn, FLine;
  bool FWrapped = false;
  std::string FWord;
  TWordRange FRange;
};

// The editor's side of a spelling command (the action codes of the
// checker's popup options): 2, 3 and 7 replace the selected word, 4 and 5
// recheck every line, 6 moves past the word and rechecks its line; 1 (the
// spelling dialog) and the rest do nothing.
void RunSpellAction(TSpellingEditor &editor, int32_t action, const std::string &word, int32_t line);

} // namespace bravel::editor::spelling
