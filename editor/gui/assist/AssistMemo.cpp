// The control's side of intellisense and spelling.
#include "editor/gui/assist/AssistMemo.h"

#include "editor/HighlightParser.h"

#include <QLabel>
#include <QListWidget>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cctype>

namespace bravel::editor::gui {

using intellisense::TTextPosition;

namespace {

// The line's bytes without its line end.
std::string LineBytes(const QsciScintilla &memo, int32_t line) {
  // Scintilla lines count from 0, and a line outside the document reads as empty, so callers may
  // ask for the line before or after the text without a check of their own.
  if (line < 0 || line >= memo.lines())
    return {};
  std::string text = memo.text(line).toStdString();
  // Strips LF, CR and CR LF alike, so an offset equal to the size is the end of the text and never
  // lands inside a line end.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

// Turns a line and byte column into the document position Scintilla's messages take. The column is
// added unchecked, so callers bound it first where it matters. The cast is needed because the
// control's message call isn't const; only a query is sent here.
long PositionOf(const QsciScintilla &memo, int32_t column, int32_t line) {
  auto &base = const_cast<QsciScintilla &>(memo);
  return base.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line) + column;
}

} // namespace

int32_t TMemoIntellisenseEditor::LineCount() const { return FMemo.lines(); }

std::string TMemoIntellisenseEditor::LineText(int32_t line) const { return LineBytes(FMemo, line); }

// Gives -1, which equals none of the highlighting styles, for a place outside the line's text, so
// the end of a line never counts as comment or string.
int TMemoIntellisenseEditor::StyleAt(int32_t column, int32_t line) const {
  if (line < 0 || line >= FMemo.lines() || column < 0 || size_t(column) >= LineBytes(FMemo, line).size())
    return -1;
  return int(FMemo.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, PositionOf(FMemo, column, line)));
}

bool TMemoIntellisenseEditor::IsCommentOrString(TTextPosition position) const {
  const int style = StyleAt(position.Column, position.Line);
  // The highlighter's class values serve directly as Scintilla style numbers, so the two must stay
  // in step.
  return style == int(THighlightClass::String) || style == int(THighlightClass::Comment) ||
         style == int(THighlightClass::DocComment);
}

bool TMemoIntellisenseEditor::MatchingBracket(TTextPosition position, TTextPosition &opening) const {
  const std::string text = LineBytes(FMemo, position.Line);
  // A bracket inside a comment or string is plain text and has no partner.
  if (position.Column < 0 || size_t(position.Column) >= text.size() || IsCommentOrString(position))
    return false;
  const char close = text[size_t(position.Column)];
  if (close != ')' && close != ']')
    return false;
  // Scintilla pairs brackets of equal style, so one inside a string doesn't answer for one in
  // code. It returns -1 when there is no partner.
  const long found =
      FMemo.SendScintilla(QsciScintillaBase::SCI_BRACEMATCH, PositionOf(FMemo, position.Column, position.Line), 0L);
  if (found < 0)
    return false;
  const int line = int(FMemo.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, found));
  // The partner may stand on an earlier line, so its column is measured from the start of that
  // line.
  opening = {int32_t(found - PositionOf(FMemo, 0, line)), line};
  return true;
}

// Walks backwards from the position, counting closing brackets still waiting for their opening
// one. For "f(a, g(b)," from column 10, the bracket at 8 raises the depth to 1, the one at 6
// lowers it to 0, and the one at 1 is the answer.
bool TMemoIntellisenseEditor::UnmatchedOpenBracket(TTextPosition position, TTextPosition &opening) const {
  int depth = 0;
  for (int32_t line = std::min(position.Line, FMemo.lines() - 1); line >= 0; --line) {
    const std::string text = LineBytes(FMemo, line);
    // The scan starts one before the position, so a bracket right at the position isn't counted.
    // Earlier lines are scanned from their last byte.
    int32_t column = line == position.Line ? std::min<int32_t>(position.Column, int32_t(text.size())) - 1
                                           : int32_t(text.size()) - 1;
    for (; column >= 0; --column) {
      if (IsCommentOrString({column, line}))
        continue;
      const char c = text[size_t(column)];
      if (c == ')' || c == ']')
        ++depth;
      else if (c == '(' || c == '[') {
        if (depth == 0) {
          // An open square bracket means the position is inside an index rather than an argument
          // list, so the search ends without a result.
          if (c != '(')
            return false;
          opening = {column, line};
          return true;
        }
        --depth;
      }
    }
  }
  return false;
}

TTextPosition TMemoIntellisenseEditor::Caret() const {
  const long position = FMemo.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  const int line = int(FMemo.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
  // A caret at position 25 on a line that starts at 20 has column 5.
  return {int32_t(position - PositionOf(FMemo, 0, line)), line};
}

// Makes one pass with i as the read position. "\b x\b0 <y" becomes "<b>x</b>&lt;y": both blanks
// after the control words are swallowed and the angle bracket is escaped.
std::string RichHintToHtml(const std::string &rich) {
  std::string html;
  size_t i = 0;
  // Advances i and writes the tag only on a match; otherwise nothing changes and the next word can
  // be tried. "\begin" isn't taken for "\b", because a letter follows.
  auto controlWord = [&](const char *word, const char *tag) {
    const size_t length = std::char_traits<char>::length(word);
    if (rich.compare(i, length, word) != 0)
      return false;
    const size_t after = i + length;
    // A control word ends at a non-letter-digit; one blank is its delimiter.
    if (after < rich.size() && std::isalnum(static_cast<unsigned char>(rich[after])))
      return false;
    html += tag;
    i = after < rich.size() && rich[after] == ' ' ? after + 1 : after;
    return true;
  };
  while (i < rich.size()) {
    const char c = rich[i];
    if (c == '\\') {
      if (controlWord("\\b0", "</b>") || controlWord("\\i0", "</i>") || controlWord("\\b", "<b>") ||
          controlWord("\\i", "<i>"))
        continue;
      // A backslash that starts neither a control word nor one of these escapes falls through and
      // is shown as itself.
      if (i + 1 < rich.size() && (rich[i + 1] == '\\' || rich[i + 1] == '{' || rich[i + 1] == '}')) {
        html += rich[i + 1] == '\\' ? "\\" : std::string(1, rich[i + 1]);
        i += 2;
        continue;
      }
    }
    if (c == '\r' && i + 1 < rich.size() && rich[i + 1] == '\n') {
      html += "<br>";
      i += 2;
      continue;
    }
    switch (c) {
    case '<':
      html += "&lt;";
      break;
    case '>':
      html += "&gt;";
      break;
    case '&':
      html += "&amp;";
      break;
    case '"':
      html += "&quot;";
      break;
    default:
      html += c;
    }
    ++i;
  }
  return html;
}

// Follows the same reading rules as RichHintToHtml, so a change to one belongs in the other. "\b
// int a\b0, int b" gives "int a, int b" with the range 0 to 5.
std::string RichHintToPlainText(const std::string &rich, int &boldStart, int &boldEnd) {
  boldStart = boldEnd = -1;
  std::string text;
  size_t i = 0;
  auto controlWord = [&](const char *word) {
    const size_t length = std::char_traits<char>::length(word);
    if (rich.compare(i, length, word) != 0)
      return false;
    const size_t after = i + length;
    if (after < rich.size() && std::isalnum(static_cast<unsigned char>(rich[after])))
      return false;
    i = after < rich.size() && rich[after] == ' ' ? after + 1 : after;
    return true;
  };
  while (i < rich.size()) {
    if (rich[i] == '\\') {
      if (controlWord("\\b0")) {
        // Only the first bold part is recorded; later ones lose their control words but leave the
        // range alone.
        if (boldStart >= 0 && boldEnd < 0)
          boldEnd = int(text.size());
        continue;
      }
      if (controlWord("\\b")) {
        if (boldStart < 0)
          boldStart = int(text.size());
        continue;
      }
      if (controlWord("\\i0") || controlWord("\\i"))
        continue;
      if (i + 1 < rich.size() && (rich[i + 1] == '\\' || rich[i + 1] == '{' || rich[i + 1] == '}')) {
        text += rich[i + 1];
        i += 2;
        continue;
      }
    }
    if (rich[i] == '\r' && i + 1 < rich.size() && rich[i + 1] == '\n') {
      text += '\n';
      i += 2;
      continue;
    }
    text += rich[i++];
  }
  // Bold that is never switched off runs to the end of the text.
  if (boldStart >= 0 && boldEnd < 0)
    boldEnd = int(text.size());
  return text;
}

void ShowCompletionList(QsciScintilla &memo, const intellisense::TIntellisensePopup &popup, int typedLength,
                        int32_t selected) {
  if (popup.Items.empty())
    return;
  std::string list;
  for (const std::string &item : popup.Items)
    list += (list.empty() ? "" : "\n") + item;
  // A line feed as separator lets items contain blanks. These settings go before the show message,
  // as the list is built with them.
  memo.SendScintilla(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, long('\n'));
  memo.SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1L);
  // The list keeps the repository's order.
  memo.SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, long(QsciScintillaBase::SC_ORDER_CUSTOM));
  memo.SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, static_cast<unsigned long>(typedLength), list.c_str());
  // The control selects by text, not by index, so the item's own string is sent. An index outside
  // the list, such as -1, sends nothing.
  if (selected >= 0 && size_t(selected) < popup.Items.size())
    memo.SendScintilla(QsciScintillaBase::SCI_AUTOCSELECT, 0UL, popup.Items[size_t(selected)].c_str());
}

void ShowHint(QsciScintilla &memo, const intellisense::TIntellisensePopup &popup) {
  if (popup.Items.empty())
    return;
  std::string text;
  int boldStart = -1, boldEnd = -1;
  for (size_t i = 0; i < popup.Items.size(); ++i) {
    int start = -1, end = -1;
    const std::string line = RichHintToPlainText(popup.Items[i], start, end);
    // The first line starts at offset 0 of the joined text, so its bold range fits the whole call
    // tip unshifted. Ranges of later lines are dropped.
    if (i == 0) {
      boldStart = start;
      boldEnd = end;
    }
    text += (i ? "\n" : "") + line;
  }
  const long position = PositionOf(memo, std::max(popup.StartPos.Column, 0), std::max(popup.StartPos.Line, 0));
  memo.SendScintilla(QsciScintillaBase::SCI_CALLTIPSHOW, static_cast<unsigned long>(position), text.c_str());
  // The highlight applies to the tip on display, so it must follow the show message.
  if (boldStart >= 0)
    memo.SendScintilla(QsciScintillaBase::SCI_CALLTIPSETHLT, long(boldStart), long(boldEnd));
}

void ShowItemHint(QsciScintilla &memo, const std::string &rich) {
  constexpr const char *Name = "IntellisenseItemHint";
  // The label is looked up by name among the control's direct children, so one label, owned by the
  // control, is reused for each hint.
  auto *label = memo.findChild<QLabel *>(Name, Qt::FindDirectChildrenOnly);
  QListWidget *list = nullptr;
  // Scintilla gives no handle to its list window, so the visible list widget below the control is
  // taken, and only while completion is active.
  if (memo.SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE))
    for (QListWidget *candidate : memo.findChildren<QListWidget *>())
      if (candidate->isVisible())
        list = candidate;
  if (rich.empty() || !list) {
    if (label) {
      label->hide();
      label->setProperty("plainText", QString());
    }
    return;
  }
  if (!label) {
    label = new QLabel(&memo, Qt::ToolTip);
    label->setObjectName(Name);
    label->setTextFormat(Qt::RichText);
    label->setMargin(4);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAutoFillBackground(true);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setBackgroundRole(QPalette::ToolTipBase);
  }
  int boldStart = -1, boldEnd = -1;
  label->setText(QString::fromStdString(RichHintToHtml(rich)));
  // The plain text is kept beside the HTML for ItemHintText to read; the bold range isn't needed
  // here.
  label->setProperty("plainText", QString::fromStdString(RichHintToPlainText(rich, boldStart, boldEnd)));
  label->adjustSize();
  // Beside the list, its top edge level with the list's.
  label->move(list->mapToGlobal(QPoint(list->width() + 2, 0)));
  label->show();
}

std::string ItemHintText(const QsciScintilla &memo) {
  auto *label = memo.findChild<QLabel *>("IntellisenseItemHint", Qt::FindDirectChildrenOnly);
  return label && label->isVisible() ? label->property("plainText").toString().toStdString() : std::string();
}

int32_t TMemoSpellingEditor::LineCount() const { return FMemo.lines(); }

std::string TMemoSpellingEditor::LineText(int32_t line) const { return LineBytes(FMemo, line); }

bool TMemoSpellingEditor::WordAt(int32_t column, int32_t line, const std::string &extraDelimiters,
                                 spelling::TWordRange &word) const {
  const std::string text = LineBytes(FMemo, line);
  auto delimiter = [&](char c) {
    // The unsigned cast keeps bytes from 0x80 up out of the delimiters, so multi-byte UTF-8
    // letters stay inside their word.
    return static_cast<unsigned char>(c) <= ' ' || extraDelimiters.find(c) != std::string::npos;
  };
  if (column < 0 || size_t(column) >= text.size() || delimiter(text[size_t(column)]))
    return false;
  // Grows both ways from the column; end is exclusive. With "(" as an extra delimiter, column 3 of
  // "a teh(x" gives start 2 and length 3.
  int32_t start = column, end = column;
  while (start > 0 && !delimiter(text[size_t(start - 1)]))
    --start;
  while (size_t(end) < text.size() && !delimiter(text[size_t(end)]))
    ++end;
  word = {start, end - start};
  return true;
}

void TMemoSpellingEditor::Select(int32_t line, spelling::TWordRange range) {
  const long start = PositionOf(FMemo, range.Start, line);
  // The caret ends up behind the word, and the selection is what ReplaceSelection then overwrites.
  FMemo.SendScintilla(QsciScintillaBase::SCI_SETSEL, start, start + range.Length);
}

void TMemoSpellingEditor::ReplaceSelection(const std::string &text) {
  FMemo.beginUndoAction();
  FMemo.SendScintilla(QsciScintillaBase::SCI_REPLACESEL, text.c_str());
  FMemo.endUndoAction();
  // The caret stands behind the inserted text, so its line is the one whose marks need renewing.
  const int line = int(FMemo.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                           FMemo.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
  CheckSpelling(FMemo, FChecker, line, line);
}

void TMemoSpellingEditor::RecheckLines(int32_t first, int32_t last) { CheckSpelling(FMemo, FChecker, first, last); }

bool TMemoSpellingEditor::IsCheckedText(int32_t column, int32_t line) const {
  if (line < 0 || line >= FMemo.lines() || column < 0)
    return false;
  const int style = int(FMemo.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, PositionOf(FMemo, column, line)));
  // Strings are left out here, though IsCommentOrString counts them.
  return style == int(THighlightClass::Comment) || style == int(THighlightClass::DocComment);
}

void CheckSpelling(QsciScintilla &memo, const spelling::TSpellChecker &checker, int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, memo.lines() - 1);
  if (first > last)
    return;
  // Scintilla styles text lazily, and the comment test below reads styles, so the whole document
  // is styled first.
  memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
  memo.SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, SpellingIndicator, QsciScintillaBase::INDIC_SQUIGGLE);
  // Clearing and filling act on the current indicator, so it is chosen before the loop; other
  // indicators keep their marks.
  memo.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, SpellingIndicator);
  for (int32_t line = first; line <= last; ++line) {
    const std::string text = LineBytes(memo, line);
    const long start = PositionOf(memo, 0, line);
    // Old marks go first, or a corrected word would stay underlined.
    memo.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, start, long(text.size()));
    auto inComment = [&](int32_t column) {
      const int style = int(memo.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, start + column));
      return style == int(THighlightClass::Comment) || style == int(THighlightClass::DocComment);
    };
    for (const spelling::TWordRange &word : spelling::MisspelledWords(checker, text, inComment))
      memo.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start + word.Start, long(word.Length));
  }
}

void ClearSpelling(QsciScintilla &memo) {
  // Without this choice the clearing would hit whichever indicator was used last.
  memo.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, SpellingIndicator);
  memo.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0L, memo.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

} // namespace bravel::editor::gui
