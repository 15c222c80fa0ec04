// The QScintilla control as the intellisense repository and the spelling
// commands see it, the hint window's rich text as HTML, and live spelling
// marks.
#pragma once

#include "editor/intellisense/IntellisensePopup.h"
#include "editor/spelling/SpellChecker.h"

#include <string>

class QsciScintilla;

namespace bravel::editor::gui {

// Columns count bytes of the line's UTF-8 text, as the code model's do.
// Comments and strings are the highlighting styles String, Comment and
// DocComment. Main thread only.
class TMemoIntellisenseEditor : public intellisense::TIntellisenseEditor {
public:
  explicit TMemoIntellisenseEditor(QsciScintilla &memo) : FMemo(memo) {}
  int32_t LineCount() const override;
  std::string LineText(int32_t line) const override;
  bool IsCommentOrString(intellisense::TTextPosition position) const override;
  bool MatchingBracket(intellisense::TTextPosition position, intellisense::TTextPosition &opening) const override;
  bool UnmatchedOpenBracket(intellisense::TTextPosition position, intellisense::TTextPosition &opening) const override;
  intellisense::TTextPosition Caret() const override;

private:
  int StyleAt(int32_t column, int32_t line) const;
  QsciScintilla &FMemo;
};

// The description's rich text (\b, \b0, \i, \i0 and their delimiting blank,
// escaped backslashes and braces, CR LF) as HTML for the hint window.
std::string RichHintToHtml(const std::string &rich);

// The hint's text without control words, with the range (bytes) of its
// first bold part; start and end are -1 when nothing is bold.
std::string RichHintToPlainText(const std::string &rich, int &boldStart, int &boldEnd);

// A filled list popup as the control's completion list, typedLength
// characters left of the caret replaced by the choice; the item to select
// (-1: none).
void ShowCompletionList(QsciScintilla &memo, const intellisense::TIntellisensePopup &popup, int typedLength,
                        int32_t selected);
// A hint popup (parameter or declaration hint) as the control's call tip at
// the popup's start, its lines one below the other, the first line's bold
// part highlighted.
void ShowHint(QsciScintilla &memo, const intellisense::TIntellisensePopup &popup);

// The description of the completion list's selected item (rich text)
// beside the list, in a tool-tip window of the control's named
// "IntellisenseItemHint" whose "plainText" property holds the text without
// control words; an empty text, or no list shown, hides it.
void ShowItemHint(QsciScintilla &memo, const std::string &rich);
// The item hint shown, as plain text; empty when hidden.
std::string ItemHintText(const QsciScintilla &memo);

// The spelling commands on the control: a replacement is one undo step;
// rechecking lines runs live spelling over them again.
class TMemoSpellingEditor : public spelling::TSpellingEditor {
public:
  TMemoSpellingEditor(QsciScintilla &memo, spelling::TSpellChecker &checker) : FMemo(memo), FChecker(checker) {}
  int32_t LineCount() const override;
  std::string LineText(int32_t line) const override;
  bool WordAt(int32_t column, int32_t line, const std::string &extraDelimiters,
              spelling::TWordRange &word) const override;
  void Select(int32_t line, spelling::TWordRange range) override;
  void ReplaceSelection(const std::string &text) override;
  void RecheckLines(int32_t first, int32_t last) override;
  // Comment text, as live spelling checks it.
  bool IsCheckedText(int32_t column, int32_t line) const override;

private:
  QsciScintilla &FMemo;
  spelling::TSpellChecker &FChecker;
};

// The indicator that marks misspelled words (the code editor's references
// and links use 8 and 9).
inline constexpr int SpellingIndicator = 10;
// Live spelling over lines first to last: the misspelled words of comment
// text get the indicator, the rest of those lines lose it.
void CheckSpelling(QsciScintilla &memo, const spelling::TSpellChecker &checker, int32_t first, int32_t last);
// Every live-spelling mark of the control goes.
void ClearSpelling(QsciScintilla &memo);

} // namespace bravel::editor::gui
