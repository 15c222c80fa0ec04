// The spell checker over hunspell, its user dictionaries and the spelling
// commands.
#include "editor/spelling/SpellChecker.h"

#include "foundation/ServiceRegistry.h"
#include "editor/spelling/Messages.h"

#include "foundation/Folders.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace bravel::editor::spelling {

namespace {

// Decides which words of a line count as misspelled and carries out what the user chooses to do
// about them. A word is first tested by IsSkippedWord, then by a TSpellChecker, which looks in its
// word sets before asking hunspell. TSpellingMenu and TSpellingCheck sit on top: both select a
// word through TSpellingEditor and change the checker, but the menu returns an action code for
// RunSpellAction, while the walk edits through the editor itself. The user's files are read in the
// checker's constructor and written back whole after a saved change. GChecker holds the shared
// instance, which stays empty until SpellChecker() is first called.
std::unique_ptr<TSpellChecker> GChecker;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
// A character equals its upper-case form: anything but a lower-case ASCII
// letter.
bool IsUpperForm(char c) { return !IsLower(c); }

// A file that cannot be opened gives no lines, so a dictionary that was never saved reads as an
// empty one. Blank lines are dropped and a CR before the line feed is removed, so files with
// either line ending load alike.
std::vector<std::string> ReadLines(const std::string &fileName) {
  std::vector<std::string> lines;
  std::ifstream in(fileName, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty())
      lines.push_back(line);
  }
  return lines;
}

std::string UserName() {
  // An unset and an empty USER are treated alike; an empty name would leave the dictionary files
  // with nothing before their suffix.
  if (const char *user = std::getenv("USER"); user && *user)
    return user;
  return "user";
}

// Word characters of live spelling: letters, digits, "_", and bytes of
// UTF-8 sequences; an apostrophe only between two of them.
bool IsWordChar(unsigned char c) { return IsAsciiLetter(char(c)) || (c >= '0' && c <= '9') || c == '_' || c >= 0x80; }

} // namespace

bool IsSkippedWord(std::string_view word) {
  if (word.empty())
    return true;
  // A single lower-case letter is enough to go on, so "HTTP" and "123" end here while "Capital" is
  // still looked at.
  bool hasLower = false;
  for (char c : word)
    hasLower = hasLower || IsLower(c);
  if (!hasLower)
    return true;
  // Covers the first character too, which the last loop leaves out: "2nd" is skipped because of
  // this test.
  for (char c : word)
    if (c >= '0' && c <= '9')
      return true;
  if (word.size() >= 2 && word[0] == '_' && IsUpperForm(word[1]))
    return true;
  // Starts at 1 so that a leading capital is allowed. Anything but a-z counts here, so "camelCase"
  // stops at "C" and "don't" at the apostrophe; bytes of UTF-8 sequences stop it as well.
  for (size_t i = 1; i < word.size(); ++i)
    if (IsUpperForm(word[i]))
      return true;
  return false;
}

TSpellingSettings DefaultSpellingSettings() {
  TSpellingSettings settings;
  settings.DictionaryFolders = {foundation::InstallFolder() + "Dictionaries", "/usr/share/hunspell"};
  const std::string folder = foundation::UserDataFolder() + "Dictionaries/";
  settings.CustomDictionary = folder + UserName() + ".dic";
  settings.LearningDictionary = folder + UserName() + "_sp.adl";
  // The service is looked up when a notice is shown, not when the settings are made, so a receiver
  // registered in between is still found.
  settings.Notice = [](const std::string &text) {
    if (TSpellingNotices *notices = foundation::FindService<TSpellingNotices>())
      notices->ShowNotice(text);
  };
  return settings;
}


TSpellChecker::TSpellChecker(TSpellingSettings settings) : FSettings(std::move(settings)) {
  std::error_code error;
  for (const std::string &folder : FSettings.DictionaryFolders) {
    const std::string base = folder + "/" + FSettings.Language;
    // Both files must be in the same folder; the first folder that has the pair wins and later
    // ones are not looked at. The error_code form makes an unreadable path count as absent instead
    // of throwing.
    if (std::filesystem::is_regular_file(base + ".aff", error) && std::filesystem::is_regular_file(base + ".dic", error)) {
      FEngine = std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str());
      break;
    }
  }
  if (!FEngine && FSettings.Notice)
    FSettings.Notice(rtl::Format(msg::NoDictionary, FSettings.Language));
  // Runs without an engine as well: Accepts then takes every word anyway, but AutoCorrection still
  // answers from the loaded pairs.
  LoadUserDictionaries();
}

// Defined here, where Hunspell is a complete type; the header only declares that class, and
// unique_ptr needs the full type to delete it.
TSpellChecker::~TSpellChecker() = default;

void TSpellChecker::LoadUserDictionaries() {
  if (HasCustomDictionary())
    for (const std::string &line : ReadLines(FSettings.CustomDictionary)) {
      // One file holds both kinds of entry, told apart by the first "=": "wierd=weird" becomes a
      // correction from "wierd" to "weird", and a line without "=" an accepted word.
      const size_t equals = line.find('=');
      if (equals == std::string::npos)
        FCustomWords.insert(line);
      else
        FCustomCorrections[line.substr(0, equals)] = line.substr(equals + 1);
    }
  if (HasLearningDictionary())
    for (const std::string &line : ReadLines(FSettings.LearningDictionary)) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos)
        FLearnedWords.insert(line);
      else
        FLearnedCorrections[line.substr(0, equals)] = line.substr(equals + 1);
    }
}

bool TSpellChecker::Accepts(const std::string &word) const {
  if (!FEngine)
    return true;
  // The sets come before hunspell, so a word the user added is accepted even though the dictionary
  // refuses it. The correction maps play no part here.
  if (FInternalWords.count(word) || FCustomWords.count(word) || FLearnedWords.count(word))
    return true;
  return FEngine->spell(word);
}

std::vector<std::string> TSpellChecker::Suggestions(const std::string &word) const {
  return FEngine ? FEngine->suggest(word) : std::vector<std::string>();
}

bool TSpellChecker::AutoCorrection(const std::string &word, std::string &correction) const {
  // The first list that has the word decides, so a correction of this session hides a custom one,
  // and a custom one hides a learned one. When no list has it, correction is left untouched.
  for (const auto *list : {&FInternalCorrections, &FCustomCorrections, &FLearnedCorrections}) {
    auto found = list->find(word);
    if (found != list->end()) {
      correction = found->second;
      return true;
    }
  }
  return false;
}

void TSpellChecker::AddInternalAutoCorrect(const std::string &word, const std::string &replacement) {
  FInternalCorrections[word] = replacement;
}

bool TSpellChecker::AddCustomWord(const std::string &word) {
  if (!HasCustomDictionary())
    return false;
  FCustomWords.insert(word);
  SaveCustom();
  return true;
}

bool TSpellChecker::AddCustomAutoCorrect(const std::string &word, const std::string &replacement) {
  if (!HasCustomDictionary())
    return false;
  FCustomCorrections[word] = replacement;
  SaveCustom();
  return true;
}

void TSpellChecker::Learn(const std::string &word, const std::string &replacement) {
  if (!HasLearningDictionary())
    return;
  FLearnedCorrections[word] = replacement;
  // The replacement becomes an accepted word too, so text the user has just put in is not marked
  // again when hunspell does not know it.
  FLearnedWords.insert(replacement);
  SaveLearning();
}

// Saved aside and renamed, so a failed save leaves the old file.
void TSpellChecker::SaveCustom() const {
  std::string text;
  // The file is rewritten from memory, words first and then pairs, each in sorted order. Entries
  // read at construction are in these containers, so they survive the rewrite.
  for (const std::string &word : FCustomWords)
    text += word + "\n";
  for (const auto &[word, replacement] : FCustomCorrections)
    text += word + "=" + replacement + "\n";
  std::error_code error;
  // Makes the folder for the first save; the error_code form reports a failure in error rather
  // than throwing.
  std::filesystem::create_directories(std::filesystem::path(FSettings.CustomDictionary).parent_path(), error);
  rtl::WriteFileBytes(FSettings.CustomDictionary, text);
}

void TSpellChecker::SaveLearning() const {
  std::string text;
  for (const std::string &word : FLearnedWords)
    text += word + "\n";
  for (const auto &[word, replacement] : FLearnedCorrections)
    text += word + "=" + replacement + "\n";
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(FSettings.LearningDictionary).parent_path(), error);
  rtl::WriteFileBytes(FSettings.LearningDictionary, text);
}

// The reference holds until FreeSpellChecker. A call after that builds a new checker, which reads
// the user's files again but has lost the words ignored in the session.
TSpellChecker &SpellChecker() {
  if (!GChecker)
    GChecker = std::make_unique<TSpellChecker>(DefaultSpellingSettings());
  return *GChecker;
}

void FreeSpellChecker() { GChecker.reset(); }

bool IsWordCorrect(const TSpellChecker &checker, const std::string &word) {
  if (IsSkippedWord(word))
    return true;
  // Exclusion can only refuse a word that would otherwise be accepted, and it counts only while
  // UseExcludeWords is set.
  return checker.Accepts(word) && !(checker.UseExcludeWords && checker.Excludes(word));
}

bool GetAutoCorrection(const TSpellChecker &checker, const std::string &word, std::string &correction) {
  return checker.AutoCorrection(word, correction);
}

std::vector<TWordRange> MisspelledWords(const TSpellChecker &checker, const std::string &line,
                                        const std::function<bool(int32_t)> &inComment) {
  std::vector<TWordRange> words;
  size_t at = 0;
  while (at < line.size()) {
    // Positions are byte offsets into the line, both for the predicate and in the ranges returned.
    if (!IsWordChar(static_cast<unsigned char>(line[at])) || !inComment(int32_t(at))) {
      ++at;
      continue;
    }
    const size_t start = at;
    // The character at start has passed both tests, so the loop takes at least one and the outer
    // loop moves on. A word also ends where the predicate turns false.
    while (at < line.size() && inComment(int32_t(at))) {
      const auto c = static_cast<unsigned char>(line[at]);
      if (IsWordChar(c)) {
        ++at;
        continue;
      }
      // An apostrophe joins only when a checked word character follows: "don't" stays whole, while
      // the closing quote of 'word' is left out.
      if (c == '\'' && at + 1 < line.size() && IsWordChar(static_cast<unsigned char>(line[at + 1])) &&
          inComment(int32_t(at + 1))) {
        ++at;
        continue;
      }
      break;
    }
    const std::string word = line.substr(start, at - start);
    if (!IsWordCorrect(checker, word))
      words.push_back({int32_t(start), int32_t(at - start)});
  }
  return words;
}

std::string SpellingPunctuation() {
  std::string set;
  // The gaps matter: code 39, the apostrophe, is left out so that "don't" is taken as one word,
  // and 95, the underscore, so that "_name" is.
  for (int c = 33; c <= 125; ++c)
    if ((c <= 38) || (c >= 40 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c >= 123)
      set += char(c);
  return set;
}

bool TSpellingMenu::Show(TSpellChecker &checker, TSpellingEditor &editor, int32_t column, int32_t line) {
  TWordRange range;
  if (!editor.WordAt(column, line, SpellingPunctuation(), range) || range.Length <= 0)
    return false;
  const std::string text = editor.LineText(line);
  // The range and the text come from two separate editor calls, so the range is checked against
  // the text before it is cut out.
  if (range.Start < 0 || size_t(range.Start + range.Length) > text.size())
    return false;
  const std::string word = text.substr(size_t(range.Start), size_t(range.Length));
  if (IsSkippedWord(word) || checker.Accepts(word))
    return false;
  editor.Select(line, range);
  // Command may overwrite Word with the replacement; FoundWord keeps the word as it stood in the
  // text.
  Word = FoundWord = word;
  Items.clear();
  const std::vector<std::string> suggestions = checker.Suggestions(word);
  for (const std::string &suggestion : suggestions)
    Items.push_back({suggestion, TSpellingOption::Replace, true, Items.empty()});
  Items.push_back({"Ignore All", TSpellingOption::IgnoreAll, false, true});
  Items.push_back({"Add", TSpellingOption::Add, false, false});
  // The suggestions appear a second time as auto-corrections, the first of them opening the group.
  // Without suggestions the group is simply missing.
  bool first = true;
  for (const std::string &suggestion : suggestions) {
    Items.push_back({suggestion, TSpellingOption::AutoCorrect, false, first});
    first = false;
  }
  Items.push_back({"Spelling...", TSpellingOption::Dialog, false, true});
  return true;
}

int32_t TSpellingMenu::Command(TSpellChecker &checker, const TSpellingMenuItem &item) {
  std::string caption;
  // Menu captions may carry "&" before an access key; it has to go before the caption is used as
  // replacement text.
  for (char c : item.Caption)
    if (c != '&')
      caption += c;
  switch (item.Tag) {
  case TSpellingOption::Dialog:
    return 1;
  case TSpellingOption::AutoCorrect:
    // Without a custom dictionary this stops before anything is learned, and Word keeps the
    // misspelled word.
    if (!checker.AddCustomAutoCorrect(Word, caption))
      return 0;
    checker.Learn(Word, caption);
    // Word now holds the new text, which the caller passes to RunSpellAction to replace the
    // selection.
    Word = caption;
    return 2;
  case TSpellingOption::ChangeAll:
    checker.AddInternalAutoCorrect(Word, caption);
    checker.Learn(Word, caption);
    Word = caption;
    return 3;
  case TSpellingOption::Add:
    return checker.AddCustomWord(Word) ? 4 : 0;
  case TSpellingOption::IgnoreAll:
    checker.AddInternalWord(Word);
    return 5;
  case TSpellingOption::Ignore:
    return 6;
  case TSpellingOption::Replace:
    checker.Learn(Word, caption);
    Word = caption;
    return 7;
  }
  return 0;
}

// The place is kept twice: FStartLine and FStartColumn mark where the second pass must end, FLine
// and FColumn move. Negative places become 0, and nothing is selected until Next is called.
TSpellingCheck::TSpellingCheck(TSpellChecker &checker, TSpellingEditor &editor, int32_t column, int32_t line)
    : FChecker(checker), FEditor(editor), FStartColumn(std::max(column, 0)), FStartLine(std::max(line, 0)),
      FColumn(FStartColumn), FLine(FStartLine) {}

bool TSpellingCheck::Next() {
  // An empty FWord means there is no current word, so the commands return false once the walk has
  // ended.
  FWord.clear();
  const int32_t count = FEditor.LineCount();
  // A start beyond the text becomes the position just after the last line, so the pass from the
  // top covers every line.
  if (FStartLine >= count) {
    FStartLine = count;
    FStartColumn = 0;
  }
  for (;;) {
    if (FLine >= count) {
      if (FWrapped)
        return false;
      FWrapped = true;
      FLine = 0;
      FColumn = 0;
    }
    if (FWrapped && FLine > FStartLine)
      return false;
    const std::string text = FEditor.LineText(FLine);
    const int32_t line = FLine;
    // The line is checked afresh on each call, so words accepted since the last one drop out
    // without any record of them.
    for (const TWordRange &word :
         MisspelledWords(FChecker, text, [&](int32_t column) { return FEditor.IsCheckedText(column, line); })) {
      // Passes over words before the current place, such as one just ignored or those left of the
      // starting column.
      if (word.Start < FColumn)
        continue;
      // The second pass ends where the first began.
      if (FWrapped && FLine == FStartLine && word.Start >= FStartColumn)
        return false;
      FRange = word;
      FWord = text.substr(size_t(word.Start), size_t(word.Length));
      FColumn = word.Start;
      FEditor.Select(FLine, FRange);
      return true;
    }
    // The starting line is visited twice, first from its column to the end and last from its
    // beginning up to that column; after that the walk is over.
    if (FWrapped && FLine == FStartLine)
      return false;
    ++FLine;
    FColumn = 0;
  }
}

bool TSpellingCheck::Skip(int32_t delta) {
  // A change left of where the walk began, on that line, moves that place.
  if (FWrapped && FLine == FStartLine)
    FStartColumn += delta;
  // The place just behind the word as it now stands: a word of 4 characters at 10, replaced by one
  // of 6, gives 10 + 4 + 2 = 16, so the replacement itself is not checked.
  FColumn = FRange.Start + FRange.Length + delta;
  return Next();
}

bool TSpellingCheck::Ignore() {
  if (FWord.empty())
    return false;
  return Skip();
}

bool TSpellingCheck::IgnoreAll() {
  if (FWord.empty())
    return false;
  FChecker.AddInternalWord(FWord);
  FEditor.RecheckLines(0, INT_MAX);
  return Skip();
}

bool TSpellingCheck::Change(const std::string &replacement) {
  if (FWord.empty())
    return false;
  // An empty or unchanged replacement only moves on: nothing is learned and no undo step is made.
  if (replacement.empty() || replacement == FWord)
    return Skip();
  FChecker.Learn(FWord, replacement);
  // ReplaceSelection works on whatever is selected, so the word's range is selected again right
  // before it.
  FEditor.Select(FLine, FRange);
  FEditor.ReplaceSelection(replacement);
  return Skip(int32_t(replacement.size()) - FRange.Length);
}

bool TSpellingCheck::Add() {
  if (FWord.empty())
    return false;
  if (FChecker.AddCustomWord(FWord))
    FEditor.RecheckLines(0, INT_MAX);
  return Skip();
}

void RunSpellAction(TSpellingEditor &editor, int32_t action, const std::string &word, int32_t line) {
  switch (action) {
  case 2:
  case 3:
  case 7:
    // Relies on the word still being selected from TSpellingMenu::Show, and on word being the
    // menu's Word after Command, which is the replacement by then.
    editor.ReplaceSelection(word);
    break;
  case 4:
  case 5:
    // INT_MAX stands for the last line, so the line count need not be known here.
    editor.RecheckLines(0, INT_MAX);
    break;
  case 6:
    editor.RecheckLines(line, line);
    break;
  default:
    break;
  }
}

} // namespace bravel::editor::spelling
