// The popup's registry of live popups and the plain-text editor.
#include "editor/intellisense/IntellisensePopup.h"

#include <algorithm>
#include <unordered_set>

namespace bravel::editor::intellisense {

namespace {

// Keeps a set of the addresses of live popups and implements the editor over plain text lines. The
// constructor and destructor of a popup maintain the set, which IsAlive asks. The text editor
// scans its lines once, on construction, into a mask that flags comment and string characters by
// the dialect's rules. The bracket searches then walk backwards over the text and pass over what
// the mask flags, so their answers depend on Scan having run with the right language code.
std::unordered_set<const TIntellisensePopup *> &LivePopups() {
  static std::unordered_set<const TIntellisensePopup *> popups;
  return popups;
}

} // namespace

TIntellisensePopup::TIntellisensePopup() { LivePopups().insert(this); }
TIntellisensePopup::~TIntellisensePopup() { LivePopups().erase(this); }

// Looks the address up without reading through it, so a pointer to a destroyed popup may be
// passed. Null gives false.
bool TIntellisensePopup::IsAlive(const TIntellisensePopup *popup) { return popup && LivePopups().count(popup) > 0; }

void TIntellisensePopup::ClearItems() {
  Items.clear();
  Images.clear();
  Hints.clear();
}

// The three lists run in parallel: index i is the same item in each, so they must grow and shrink
// together.
void TIntellisensePopup::AddItem(const std::string &text, int32_t image, const std::string &hint) {
  Items.push_back(text);
  Images.push_back(image);
  Hints.push_back(hint);
}

TTextIntellisenseEditor::TTextIntellisenseEditor(std::vector<std::string> lines, int32_t language,
                                                 TTextPosition caret)
    : FLines(std::move(lines)), FLanguage(language), FCaret(caret) {
  Scan();
}

std::vector<std::string> TTextIntellisenseEditor::SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The test is <= so that a final LF still yields its empty last line: "a\n" gives "a" and "",
  // and an empty text gives one empty line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(std::move(line));
    if (end == text.size())
      break;
    start = end + 1;
  }
  return lines;
}

std::string TTextIntellisenseEditor::LineText(int32_t line) const {
  return line >= 0 && line < LineCount() ? FLines[size_t(line)] : std::string();
}

// One pass over the whole text, carrying block comments from line to line.
// Strings end at their line's end, closed or not.
void TTextIntellisenseEditor::Scan() {
  // Declared outside the line loop, so a comment left open on one line goes on masking the next.
  enum TState { Code, Brace, ParenStar, CBlock } state = Code;
  const bool pascal = FLanguage == LanguagePascal;
  const bool basic = FLanguage == LanguageBasic;
  FMask.assign(FLines.size(), {});
  for (size_t line = 0; line < FLines.size(); ++line) {
    const std::string &text = FLines[line];
    std::vector<bool> &mask = FMask[line];
    mask.assign(text.size(), false);
    size_t at = 0;
    while (at < text.size()) {
      const char c = text[at];
      const char next = at + 1 < text.size() ? text[at + 1] : '\0';
      switch (state) {
      case Brace:
        mask[at] = true;
        if (c == '}')
          state = Code;
        ++at;
        continue;
      case ParenStar:
        mask[at] = true;
        if (c == '*' && next == ')') {
          mask[at + 1] = true;
          state = Code;
          at += 2;
        } else
          ++at;
        continue;
      case CBlock:
        mask[at] = true;
        if (c == '*' && next == '/') {
          mask[at + 1] = true;
          state = Code;
          at += 2;
        } else
          ++at;
        continue;
      case Code:
        break;
      }
      if ((!basic && c == '/' && next == '/') || (basic && c == '\'')) {
        std::fill(mask.begin() + long(at), mask.end(), true);
        break;
      }
      if (pascal && c == '{') {
        state = Brace;
        // Does not advance: the Brace case sees the same character again and masks the opening
        // brace itself.
        continue;
      }
      if (pascal && c == '(' && next == '*') {
        mask[at] = true;
        mask[at + 1] = true;
        state = ParenStar;
        // Steps over both characters, so the star of the opening cannot also serve as the star of
        // a closing: "(*)" leaves the comment open.
        at += 2;
        continue;
      }
      if (!pascal && !basic && c == '/' && next == '*') {
        mask[at] = true;
        mask[at + 1] = true;
        state = CBlock;
        at += 2;
        continue;
      }
      const char quote = pascal ? '\'' : '"';
      if (c == quote || (!pascal && !basic && c == '\'')) {
        // Both quotes are masked along with the text. A doubled quote needs no case of its own:
        // 'it''s' reads as two strings side by side, with no unmasked character between them.
        mask[at++] = true;
        while (at < text.size()) {
          mask[at] = true;
          // An escaped quote must not end the string. A backslash that is the line's last
          // character has nothing to escape and takes the ordinary step.
          if (text[at] == '\\' && !pascal && !basic && at + 1 < text.size()) {
            mask[at + 1] = true;
            at += 2;
            continue;
          }
          if (text[at++] == c)
            break;
        }
        continue;
      }
      ++at;
    }
  }
}

bool TTextIntellisenseEditor::Masked(int32_t column, int32_t line) const {
  if (line < 0 || line >= LineCount() || column < 0)
    return false;
  const std::vector<bool> &mask = FMask[size_t(line)];
  return size_t(column) < mask.size() && mask[size_t(column)];
}

bool TTextIntellisenseEditor::IsCommentOrString(TTextPosition position) const {
  return Masked(position.Column, position.Line);
}

namespace {

// Steps back from (column, line) over the code characters, counting
// brackets; found at the first opening bracket of depth 0.
template <class F>
bool ScanBack(const TTextIntellisenseEditor &editor, TTextPosition from, F masked, TTextPosition &opening) {
  int32_t depth = 0;
  for (int32_t line = from.Line; line >= 0; --line) {
    const std::string text = editor.LineText(line);
    // On the starting line the column is cut to the last character. A start of -1 skips that line
    // and goes on at the end of the one above.
    int32_t column = line == from.Line ? std::min(from.Column, int32_t(text.size()) - 1) : int32_t(text.size()) - 1;
    for (; column >= 0; --column) {
      if (masked(column, line))
        continue;
      const char c = text[size_t(column)];
      // Round and square brackets share one counter. In "f(a(1), " read from the right, the
      // bracket at column 5 raises the depth to 1, the one at 3 brings it back to 0, and the one
      // at 1 is found.
      if (c == ')' || c == ']')
        ++depth;
      else if (c == '(' || c == '[') {
        if (depth == 0) {
          opening = {column, line};
          return true;
        }
        --depth;
      }
    }
  }
  return false;
}

} // namespace

bool TTextIntellisenseEditor::MatchingBracket(TTextPosition position, TTextPosition &opening) const {
  const std::string text = LineText(position.Line);
  if (position.Column < 0 || size_t(position.Column) >= text.size() || Masked(position.Column, position.Line))
    return false;
  const char close = text[size_t(position.Column)];
  if (close != ')' && close != ']')
    return false;
  TTextPosition found;
  // Starts one column to the left, or the closing bracket itself would be counted.
  if (!ScanBack(*this, {position.Column - 1, position.Line},
                [this](int32_t c, int32_t l) { return Masked(c, l); }, found))
    return false;
  const char open = LineText(found.Line)[size_t(found.Column)];
  // The shared counter can pair "(" with "]"; such a pair is refused and opening stays untouched.
  if ((close == ')') != (open == '('))
    return false;
  opening = found;
  return true;
}

bool TTextIntellisenseEditor::UnmatchedOpenBracket(TTextPosition position, TTextPosition &opening) const {
  TTextPosition found;
  if (!ScanBack(*this, {position.Column - 1, position.Line}, [this](int32_t c, int32_t l) { return Masked(c, l); },
                found))
    return false;
  // The nearest unclosed bracket decides: if it is "[", the answer is false.
  if (LineText(found.Line)[size_t(found.Column)] != '(')
    return false;
  opening = found;
  return true;
}

} // namespace bravel::editor::intellisense
