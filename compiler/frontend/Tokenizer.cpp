// The tokenizer and its conditional compilation.
#include "compiler/frontend/Tokenizer.h"

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/Messages.h"
#include "compiler/frontend/SimpleParser.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace bravel::compiler::frontend {

namespace {

// Cuts a source into lines and each line into tokens, which go straight into the parser's token
// list, while comments go to its comment list. ReadNextLine handles one line, taking tokens off
// the front of a shrinking view. RecordComment offers the first line of a comment to
// ExecuteDirective, which changes the parser's symbols, asks for an include file or moves the
// stack of conditionals. In a switched-off region tokens are still read but dropped, so that the
// directive ending the region is found. An open block comment and its closing marker carry over
// from line to line.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// An empty prefix never matches: a syntax without some marker holds an empty string for it, which
// would otherwise match everywhere. The first characters are compared first as a cheap way out.
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && text.size() >= prefix.size() && text[0] == prefix[0] &&
         text.compare(0, prefix.size(), prefix) == 0;
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (prefix.empty() || text.size() < prefix.size() || Lower(text[0]) != Lower(prefix[0]))
    return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i]))
      return false;
  return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

inline uint16_t Clamp16(long value) { return uint16_t(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value); }

// A token's text from the source, into a string whose buffer is reused.
inline void SetText(std::string &text, const char *p, size_t n) {
  text.clear();
  text.append(p, n);
}

// Cuts control characters as well as blanks. The cast to uint8_t matters: as a signed char a UTF-8
// byte would be negative and be cut too. The result is a view into the caller's text and lives no
// longer than that.
std::string_view TrimView(std::string_view text) {
  while (!text.empty() && uint8_t(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && uint8_t(text.back()) <= ' ')
    text.remove_suffix(1);
  return text;
}

bool OnlyWhiteSpace(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Reads from the start wherever the stream stands. The text is cut to the count that Read answers,
// and a negative count leaves it empty.
std::string ReadAll(rtl::TStream &stream) {
  stream.SetPosition(0);
  std::string text;
  const int64_t size = stream.Size();
  if (size > 0) {
    text.resize(size_t(size));
    const int32_t read = stream.Read(text.data(), int32_t(size));
    text.resize(size_t(std::max(read, 0)));
  }
  return text;
}

} // namespace

TTokenizer::TTokenizer(TSimpleParser &parser, rtl::TStream &stream, std::string sourceName)
    : TTokenizer(parser, ReadAll(stream), std::move(sourceName)) {}

// FSymbolStart is fetched before Prepare runs and is used for the tokenizer's whole life, so
// Prepare must not move that table.
TTokenizer::TTokenizer(TSimpleParser &parser, std::string text, std::string sourceName)
    : FParser(parser), FSyntax(*parser.Syntax()), FSymbolStart(FSyntax.SymbolStartTable()),
      FSourceName(std::move(sourceName)), FText(std::move(text)) {
  FSyntax.Prepare();
  // The characters with which the rules before symbols and words can begin.
  auto mark = [this](char c) { FSpecialStart[uint8_t(c)] = true; };
  // FSpecialStart lets most tokens skip the rules in ReadToken that cannot apply to them. A new
  // rule there needs its first character marked here, or it is not reached. Both cases are marked
  // because the second line comment marker is matched without regard to case.
  auto markFirst = [&mark](const std::string &text) {
    if (!text.empty()) {
      mark(text[0]);
      mark(Lower(text[0]));
      mark(char(std::toupper(uint8_t(text[0]))));
    }
  };
  for (const std::string *text : {&FSyntax.BlockCommentOpen(), &FSyntax.BlockCommentOpen2(), &FSyntax.LineComment(),
                                  &FSyntax.LineComment2(), &FSyntax.EscapeOpen()})
    markFirst(*text);
  for (const char quote : {FSyntax.StringQuote(), FSyntax.SecondStringQuote(), FSyntax.ThirdStringQuote()})
    if (quote)
      mark(quote);
  // These begin colours, directive lines, character codes and hexadecimal numbers. They are marked
  // for every language: a mark too many only costs the longer way through ReadToken, which ends in
  // ReadSymbolOrWord when no rule fits.
  for (const char c : {'#', '$', '&'})
    mark(c);
  for (char c = '0'; c <= '9'; ++c)
    mark(c);
  // A UTF-8 byte-order mark is no part of the first line's text.
  if (FText.size() >= 3 && FText.compare(0, 3, "\xEF\xBB\xBF") == 0)
    FText.erase(0, 3);
  // The line table holds offsets into FText, so the text must not change from here on.
  SplitLines();
}

TTokenizer::~TTokenizer() = default;

// Stores the start and end of each line without its line ending. CR, LF and CR LF each end one
// line: "a\r\nb" gives (0, 1) and (3, 4). A line ending at the very end of the text adds no empty
// line after it.
void TTokenizer::SplitLines() {
  const size_t size = FText.size();
  FLineStarts.reserve(size / 32 + 1);
  size_t start = 0;
  size_t i = 0;
  const char *text = FText.data();
  // Most sources end their lines with a line feed alone.
  const bool hasCr = std::memchr(text, '\r', size) != nullptr;
  while (i < size) {
    const void *lf = std::memchr(text + i, '\n', size - i);
    const size_t next = lf ? size_t(static_cast<const char *>(lf) - text) : size;
    // Looking for a CR only as far as the next LF finds whichever of the two comes first.
    const void *cr = hasCr ? std::memchr(text + i, '\r', next - i) : nullptr;
    i = cr ? size_t(static_cast<const char *>(cr) - text) : next;
    if (i >= size)
      break;
    const char c = FText[i];
    FLineStarts.emplace_back(uint32_t(start), uint32_t(i));
    i += (c == '\r' && i + 1 < size && FText[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < size)
    FLineStarts.emplace_back(uint32_t(start), uint32_t(size));
}

// The index must be below LineCount; it is not checked. The view points into FText.
std::string_view TTokenizer::Line(int index) const {
  const auto &[start, end] = FLineStarts[size_t(index)];
  return std::string_view(FText).substr(start, end - start);
}

// Text in a switched-off region is never compiled: its literals are not
// checked.
void TTokenizer::Report(const char *message, int startColumn, int endColumn) {
  if (IsSwitchedOff())
    return;
  TSourcePosition position;
  position.Line = Clamp16(FLineIndex);
  position.StartColumn = Clamp16(startColumn);
  position.EndColumn = Clamp16(endColumn);
  // Position is an order number, not an offset in the text: ten times the count of tokens so far,
  // so 70 after seven tokens. Line and columns count from 0.
  position.Position = uint32_t(10 * FParser.TokenCount());
  position.Generated = FParser.IsGeneratedCode();
  FParser.HandleError(std::make_unique<TParserError>(message, FParser.IsServerSide(), FSourceName, position));
}

// White space, symbols and words: what a token that begins with none of the
// other rules' characters can be.
[[gnu::always_inline]] inline TTokenKind TTokenizer::ReadSymbolOrWord(std::string_view &rest, std::string &text) const {
  // The caller makes sure that rest is not empty, as p[0] is read unchecked. At least one
  // character is taken, so the loop over the line moves on.
  const char *const p = rest.data();
  const size_t size = rest.size();
  const bool *const symbolStart = FSymbolStart;
  // White space and symbols.
  if (symbolStart[uint8_t(p[0])]) {
    if (p[0] == ' ' || p[0] == '\t') {
      size_t n = 1;
      while (n < size && (p[n] == ' ' || p[n] == '\t'))
        ++n;
      SetText(text, p, n);
      rest.remove_prefix(n);
      return TTokenKind::WhiteSpace;
    }
    // The pair is tried before the single character; otherwise a symbol such as ":=" would fall
    // apart into two tokens.
    const size_t n = (size >= 2 && FSyntax.IsPreparedTwoCharSymbol(p[0], p[1])) ? 2 : 1;
    SetText(text, p, n);
    rest.remove_prefix(n);
    return TTokenKind::Symbol;
  }

  // Words.
  size_t n = 1;
  while (n < size && !symbolStart[uint8_t(p[n])])
    ++n;
  SetText(text, p, n);
  rest.remove_prefix(n);
  return FSyntax.IsPreparedReservedWord(std::string_view(p, n)) ? TTokenKind::ReservedWord : TTokenKind::Identifier;
}

// Takes one token off the front of rest; the first rule that fits wins, so their order matters.
// For strings and escaped names text gets the value without quotes or markers, for hexadecimal
// numbers and colours a common "$" form. None with an empty text means that the line holds nothing
// more.
TTokenKind TTokenizer::ReadToken(std::string_view &rest, std::string &text, bool &escaped) {
  text.clear();
  escaped = false;
  if (rest.empty())
    return TTokenKind::None;
  // Inside an open block comment the first character says nothing, so the shortcut is barred
  // there.
  if (!FInBlockComment && !FSpecialStart[uint8_t(rest[0])])
    return ReadSymbolOrWord(rest, text);
  const TBravelSyntax &syntax = FSyntax;
  // The column is the line's length less what is left: with 8 of 20 characters left the token
  // starts at column 12.
  const int startColumn = FLineLength - int(rest.size());

  // Block comments, also one running on from earlier lines.
  const bool opens1 = StartsWith(rest, syntax.BlockCommentOpen());
  if (FInBlockComment || opens1 || StartsWith(rest, syntax.BlockCommentOpen2())) {
    // The closing marker is chosen when the comment opens and kept for the lines that follow, so a
    // comment opened with one marker is not closed by the other pair's.
    if (!FInBlockComment)
      FCommentClose = opens1 ? syntax.BlockCommentClose() : syntax.BlockCommentClose2();
    const size_t close = FCommentClose.empty() ? std::string_view::npos : rest.find(FCommentClose);
    if (close != std::string_view::npos) {
      text.assign(rest.substr(0, close + FCommentClose.size()));
      rest.remove_prefix(close + FCommentClose.size());
      FInBlockComment = 0;
    } else {
      text.assign(rest);
      rest = {};
      FInBlockComment = 1;
    }
    return TTokenKind::Comment;
  }

  // Colours written as "#" and red, green and blue pairs read as a number.
  // Pascal writes character constants the same way, so there only six hex
  // digits that hold a letter make a colour.
  if (rest[0] == '#' && rest.size() >= 7 && std::all_of(rest.begin() + 1, rest.begin() + 7, IsHex) &&
      (syntax.Language() != TLanguage::Pascal || !std::all_of(rest.begin() + 1, rest.begin() + 7, IsDigit))) {
    // Blue comes first in the number and red last: "#FF8000" becomes "$0080FF". In Pascal
    // "#123456" does not get here and is read as a character code below.
    text = {'$', rest[5], rest[6], rest[3], rest[4], rest[1], rest[2]};
    rest.remove_prefix(7);
    return TTokenKind::Number;
  }

  // The whole rest of the line is taken as a comment, because RecordComment is the way by which
  // directives reach ExecuteDirective.
  if (syntax.HasDirectiveLines() && rest.size() >= 2 && rest[0] == '#' && IsLetter(rest[1])) {
    text.assign(rest);
    rest = {};
    return TTokenKind::Comment;
  }

  if (StartsWith(rest, syntax.LineComment()) || StartsWithNoCase(rest, syntax.LineComment2())) {
    text.assign(rest);
    rest = {};
    return TTokenKind::Comment;
  }

  // String literals: quoted parts and "#" character codes, run together.
  auto isQuote = [&syntax](char c) {
    return c != 0 && (c == syntax.StringQuote() || c == syntax.SecondStringQuote() || c == syntax.ThirdStringQuote());
  };
  // Parts that touch make one token: 'It'#39's' gives the single string It's.
  if (isQuote(rest[0]) || rest[0] == '#') {
    std::string value;
    while (!rest.empty() && (isQuote(rest[0]) || rest[0] == '#')) {
      const char first = rest[0];
      rest.remove_prefix(1);
      if (first != '#') {
        const size_t close = syntax.ParseStringBody(rest, first, value);
        text += value;
        // Zero stands for a missing closing quote; it cannot be a real answer, as a closing quote
        // takes at least one character. The text read so far is still returned as a string, and
        // the rest of the line is given up so that reading goes on with the next line.
        if (close == 0) {
          rest = {};
          Report(msg::UnterminatedString, startColumn, FLineLength);
          break;
        }
        rest.remove_prefix(close);
        continue;
      }
      uint32_t code = 0;
      if (!rest.empty() && rest[0] == '$') {
        rest.remove_prefix(1);
        while (!rest.empty() && IsHex(rest[0])) {
          const char c = rest[0];
          // Adds one hexadecimal digit: "#$41" makes 4 and then 4 * 16 + 1 = 65, the letter A.
          code = code * 16 + uint32_t(IsDigit(c) ? c - '0' : Lower(c) - 'a' + 10);
          rest.remove_prefix(1);
        }
      } else if (!rest.empty() && IsDigit(rest[0])) {
        while (!rest.empty() && IsDigit(rest[0])) {
          code = code * 10 + uint32_t(rest[0] - '0');
          rest.remove_prefix(1);
        }
      } else {
        // The "#" is already taken, so going on cannot loop on it. With nothing more to join, the
        // token is an empty string.
        Report(msg::ConstantExpressionExpected, startColumn, FLineLength - int(rest.size()));
        continue;
      }
      text += char(code & 0xFF);
    }
    return TTokenKind::String;
  }

  // Identifiers in escape form, so that a reserved word can serve as a name.
  if (syntax.EscapeOpen().size() == 1 && rest[0] == syntax.EscapeOpen()[0]) {
    rest.remove_prefix(1);
    const size_t close = syntax.EscapeClose().empty() ? std::string_view::npos : rest.find(syntax.EscapeClose());
    if (close == std::string_view::npos) {
      text.assign(rest);
      rest = {};
    } else {
      text.assign(rest.substr(0, close));
      rest.remove_prefix(close + syntax.EscapeClose().size());
    }
    // An empty name, an opening marker followed at once by the closing one, is no identifier. Both
    // markers are dropped and the rules below read what follows; they look at rest[0], so an empty
    // rest has to end here.
    if (!text.empty()) {
      escaped = true;
      return TTokenKind::Identifier;
    }
    if (rest.empty())
      return TTokenKind::None;
  }

  // Numbers.
  auto takeHex = [&rest, &text](size_t prefix) {
    text = "$";
    rest.remove_prefix(prefix);
    size_t n = 0;
    while (n < rest.size() && IsHex(rest[n]))
      ++n;
    text.append(rest.substr(0, n));
    rest.remove_prefix(n);
    return TTokenKind::Number;
  };
  switch (syntax.Language()) {
  case TLanguage::Pascal:
    if (rest.size() >= 2 && rest[0] == '$' && IsHex(rest[1]))
      return takeHex(1);
    break;
  case TLanguage::Basic:
    if (rest.size() >= 3 && rest[0] == '&' && Lower(rest[1]) == 'h' && IsHex(rest[2]))
      return takeHex(2);
    break;
  case TLanguage::CSharp:
  case TLanguage::Java:
    if (rest.size() >= 3 && rest[0] == '0' && Lower(rest[1]) == 'x' && IsHex(rest[2]))
      return takeHex(2);
    break;
  }
  if (IsDigit(rest[0])) {
    size_t n = 1;
    while (n < rest.size() && IsDigit(rest[n]))
      ++n;
    // A point belongs to the number only when a digit follows it: "1..9" gives "1" and leaves
    // "..9" for the next tokens.
    if (n + 1 < rest.size() && rest[n] == '.' && IsDigit(rest[n + 1])) {
      n += 2;
      while (n < rest.size() && IsDigit(rest[n]))
        ++n;
    }
    // The same goes for an exponent, with or without a sign: "1.5E-3" is one number, but "3e+x"
    // gives "3" and leaves "e+x".
    if (n < rest.size() && Lower(rest[n]) == 'e') {
      size_t e = n + 1;
      if (e < rest.size() && (rest[e] == '+' || rest[e] == '-'))
        ++e;
      if (e < rest.size() && IsDigit(rest[e])) {
        n = e + 1;
        while (n < rest.size() && IsDigit(rest[n]))
          ++n;
      }
    }
    text.assign(rest.substr(0, n));
    rest.remove_prefix(n);
    return TTokenKind::Number;
  }

  return ReadSymbolOrWord(rest, text);
}

// Starts a new comment, or adds a line to the parser's last one when continues is set. Start and
// kind are settled by the first line, while the end moves on with each line.
void TTokenizer::RecordComment(std::string &text, bool continues, int startColumn, int endColumn) {
  TComment *comment = continues ? FParser.LastComment() : nullptr;
  if (!comment) {
    comment = FParser.NewComment();
    comment->IsLineComment =
        (!FSyntax.LineComment().empty() && text.find(FSyntax.LineComment()) != std::string::npos) ? 1 : 0;
    if (StartsWith(text, FSyntax.DocCommentMarker()))
      comment->Kind = TCommentKind::Documentation;
    else if (StartsWith(text, FSyntax.SecondCommentMarker()))
      comment->Kind = TCommentKind::SecondMarker;
    comment->StartLine = Clamp16(FLineIndex);
    comment->StartColumn = Clamp16(startColumn);
  }
  comment->EndLine = Clamp16(FLineIndex);
  comment->EndColumn = Clamp16(endColumn);
  // Only a comment's own first line can be a directive: text inside a block
  // comment that happens to begin with "$" or "#" is comment text.
  if (!continues) {
    // Set before the directive runs, because Include and the parser's HandleDirective are given
    // this position.
    FDirectivePosition = TSourcePosition{Clamp16(FLineIndex), Clamp16(startColumn), Clamp16(endColumn),
                                         uint32_t(10 * FParser.TokenCount()), FParser.IsGeneratedCode()};
    std::string name, arguments;
    if (ExecuteDirective(text, name, arguments)) {
      comment->Kind = TCommentKind::Directive;
      // A directive keeps its name and arguments in place of its source text: "{$DEFINE X}" is
      // stored as "$DEFINE X".
      comment->Lines.Clear();
      comment->Lines.Add(name + " " + arguments);
      return;
    }
  }
  comment->Lines.Add(std::string());
  comment->Lines.Put(comment->Lines.Count() - 1, std::move(text));
}

// Answers false once the lines are used up. The index moves on first, so that it names the line
// being read in each position made below.
bool TTokenizer::ReadNextLine() {
  ++FLineIndex;
  if (FLineIndex >= LineCount())
    return false;
  const bool basic = FSyntax.Language() == TLanguage::Basic;
  FColumn = 0;
  std::string_view rest = Line(FLineIndex);
  FLineLength = int(rest.size());
  bool continued = false;
  bool escaped = false;
  const bool spaceIsSymbol = FSymbolStart[uint8_t(' ')];
  const uint16_t line = Clamp16(FLineIndex);
  while (true) {
    // Remembered before the read, which may close the comment: RecordComment has to know whether
    // this piece continues an earlier line.
    const bool wasInComment = FInBlockComment != 0;
    // White space outside a comment is passed over here without making its
    // text: the rules before white space never apply to a blank or tab.
    if (!wasInComment && spaceIsSymbol && !rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) {
      size_t n = 1;
      while (n < rest.size() && (rest[n] == ' ' || rest[n] == '\t'))
        ++n;
      rest.remove_prefix(n);
      FColumn = FLineLength - int(rest.size());
    }
    // The token is read into the place the parser's next token takes, so
    // that a kept token's text is made once; the place is only taken below.
    TToken *const slot = FParser.TokenSlot();
    std::string &text = slot->Text;
    TTokenKind kind;
    // The test of ReadToken is repeated here to save the call for plain words and symbols. That
    // way round does not reset escaped, so it is done by hand.
    if (!wasInComment && !rest.empty() && !FSpecialStart[uint8_t(rest[0])]) {
      escaped = false;
      kind = ReadSymbolOrWord(rest, text);
    } else {
      kind = ReadToken(rest, text, escaped);
    }
    // An empty text ends the line, except for a string: '' is a token like any other.
    if (text.empty() && kind != TTokenKind::String)
      break;
    const int endColumn = FLineLength - int(rest.size());
    if (kind == TTokenKind::Comment) {
      // The comment takes the text over; what its directive runs must not
      // find it in the parser's next token.
      std::string comment = std::move(text);
      // Comments are recorded in switched-off regions too, since the directive that switches the
      // source on again is itself a comment.
      RecordComment(comment, wasInComment, FColumn, endColumn);
    } else if (kind != TTokenKind::WhiteSpace && !IsSwitchedOff()) {
      // A "_" with only white space behind it joins the next line to this one. It gives no token,
      // and no separator is added below. In escape form it is an ordinary name.
      if (basic && kind == TTokenKind::Identifier && !escaped && text == "_" && OnlyWhiteSpace(rest)) {
        continued = true;
      } else {
        FParser.TakeTokenSlot();
        slot->Kind = kind;
        slot->Flags = escaped ? tfEscaped : 0;
        slot->Source = FSourceNumber;
        slot->Position = TSourcePosition{line, Clamp16(FColumn), Clamp16(endColumn),
                                         uint32_t(10 * FParser.TokenCount()), FParser.IsGeneratedCode()};
        FParser.FTokens.push_back(slot);
      }
    }
    FColumn = endColumn;
  }

  // Basic ends a statement at the end of its line.
  if (basic && !continued && !FParser.FTokens.empty()) {
    // The line end becomes a ":" unless one is there already, so blank lines add no second one. A
    // "_" followed by a comment was kept as a token above, because more than white space came
    // after it; it is taken out here and the statement runs on.
    TToken *last = FParser.FTokens.back();
    if (!(last->Kind == TTokenKind::Symbol && last->Text == ":")) {
      if (last->Kind == TTokenKind::Identifier && last->Text == "_" && !last->IsEscaped()) {
        FParser.FTokens.pop_back();
      } else {
        TToken *separator = FParser.NewToken();
        separator->Text = ":";
        separator->Kind = TTokenKind::Symbol;
        separator->Source = FSourceNumber;
        separator->Position = TSourcePosition{Clamp16(FLineIndex + 1), 0, 0, uint32_t(FParser.TokenCount()),
                                              FParser.IsGeneratedCode()};
        FParser.FTokens.push_back(separator);
      }
    }
  }
  return true;
}

// Splits a comment into a directive's name and arguments, or answers false when it is none. The
// name keeps its "$" or "%" in the comment form but loses the "#" of a directive line, which is
// why ExecuteDirective knows both "$define" and "define".
bool TTokenizer::ParseDirective(std::string_view comment, std::string &name, std::string &arguments) const {
  name.clear();
  arguments.clear();
  if (comment.empty())
    return false;
  std::string_view text = comment;
  if (FSyntax.HasDirectiveLines() && text.size() >= 2 && text[0] == '#' && IsLetter(text[1])) {
    text.remove_prefix(1);
  } else {
    if (StartsWith(text, FSyntax.BlockCommentOpen()))
      text.remove_prefix(FSyntax.BlockCommentOpen().size());
    else if (StartsWith(text, FSyntax.BlockCommentOpen2()))
      text.remove_prefix(FSyntax.BlockCommentOpen2().size());
    if (text.empty() || (text[0] != '$' && text[0] != '%'))
      return false;
  }
  if (text.size() < 2)
    return false;
  size_t end = 0;
  while (end < text.size() && !FSymbolStart[uint8_t(text[end])])
    ++end;
  name.assign(text.substr(0, end));
  if (end == text.size())
    return true;
  // The one character that ended the name is dropped, then the closing marker: "{$DEFINE X}"
  // leaves "X}" and then "X".
  std::string_view rest = text.substr(end + 1);
  const std::string &close1 = FSyntax.BlockCommentClose();
  const std::string &close2 = FSyntax.BlockCommentClose2();
  if (!close1.empty() && rest.size() >= close1.size() && rest.substr(rest.size() - close1.size()) == close1)
    rest.remove_suffix(close1.size());
  else if (!close2.empty() && rest.size() >= close2.size() && rest.substr(rest.size() - close2.size()) == close2)
    rest.remove_suffix(close2.size());
  arguments.assign(TrimView(rest));
  return true;
}

// The symbols belong to the parser, so a definition made in an included file also holds in the
// source that includes it. The stack of conditionals belongs to this tokenizer alone.
bool TTokenizer::IsSymbolDefined(std::string_view name) const { return FParser.IsSymbolDefined(name); }
void TTokenizer::DefineSymbol(std::string_view name) { FParser.DefineSymbol(name); }
void TTokenizer::UndefineSymbol(std::string_view name) { FParser.UndefineSymbol(name); }

// Has to follow each change of IsActive in an entry and each removal. PushConditional adjusts the
// count itself, as it adds a single entry.
void TTokenizer::Recount() {
  FInactiveCount = int(std::count_if(FConditionals.begin(), FConditionals.end(),
                                     [](const TCompilerConditional &c) { return c.IsActive == 0; }));
}

void TTokenizer::PushConditional(bool active) {
  TCompilerConditional conditional;
  // BranchTaken remembers that some branch has been active, so that later branches of the same
  // conditional stay off.
  conditional.IsActive = active ? 1 : 0;
  conditional.BranchTaken = conditional.IsActive;
  FConditionals.push_back(conditional);
  if (!active)
    ++FInactiveCount;
}

// An end without a beginning is ignored; pop_back on an empty vector would be undefined.
void TTokenizer::PopConditional() {
  if (FConditionals.empty())
    return;
  FConditionals.pop_back();
  Recount();
}

void TTokenizer::ElseConditional() {
  if (FConditionals.empty() || FConditionals.back().ElseSeen)
    return;
  TCompilerConditional &conditional = FConditionals.back();
  // Without an {$ELSEIF} the branch taken is the active one, so this
  // inverts the conditional.
  conditional.IsActive = conditional.BranchTaken ? 0 : 1;
  conditional.BranchTaken = 1;
  conditional.ElseSeen = 1;
  Recount();
}

// With a false $IF, two true $ELSEIFs and an $ELSE, only the first $ELSEIF is active: BranchTaken
// shuts out the rest. After an $ELSE the directive is ignored.
void TTokenizer::ElseIfConditional(bool active) {
  if (FConditionals.empty() || FConditionals.back().ElseSeen)
    return;
  TCompilerConditional &conditional = FConditionals.back();
  conditional.IsActive = (!conditional.BranchTaken && active) ? 1 : 0;
  if (conditional.IsActive)
    conditional.BranchTaken = 1;
  Recount();
}

// Reads a symbol, perhaps compared with a value. "(DEBUG = false) Then" loses its "Then" and
// parentheses and is true when DEBUG is not defined. A value other than "false" reads as "true".
bool TTokenizer::EvaluateIf(std::string_view arguments) const {
  std::string text(TrimView(arguments));
  if (EndsWithNoCase(text, "then"))
    text.erase(text.size() - 4);
  if (const size_t open = text.find('('); open != std::string::npos)
    text.erase(open, 1);
  if (const size_t close = text.find(')'); close != std::string::npos)
    text.erase(close, 1);
  std::string_view name = text;
  std::string_view value = "true";
  if (const size_t equals = text.find('='); equals != std::string::npos) {
    name = std::string_view(text).substr(0, equals);
    value = std::string_view(text).substr(equals + 1);
  }
  const bool defined = IsSymbolDefined(TrimView(name));
  return rtl::SameText(TrimView(value), "false") ? !defined : defined;
}

// The expressions of Pascal's {$IF} and {$ELSEIF}, as far as symbols go:
// defined(X), undefined(X), not, and, or and parentheses. Anything else
// (comparisons of values, options) counts as false.
bool TTokenizer::EvaluateExpression(std::string_view expression) const {
  // A recursive descent in which Or calls And and And calls Factor, so "and" binds tighter than
  // "or". The position At is shared by all of them.
  struct TEvaluator {
    const TTokenizer &Owner;
    std::string_view Text;
    size_t At = 0;
    int Depth = 0;

    void Skip() {
      while (At < Text.size() && uint8_t(Text[At]) <= ' ')
        ++At;
    }
    std::string_view Word() {
      Skip();
      const size_t start = At;
      while (At < Text.size() && (IsLetter(Text[At]) || IsDigit(Text[At]) || Text[At] == '_'))
        ++At;
      return Text.substr(start, At - start);
    }
    bool Accept(char c) {
      Skip();
      if (At < Text.size() && Text[At] == c) {
        ++At;
        return true;
      }
      return false;
    }
    // Steps past the word when it matches and goes back when it does not, so the caller can try
    // something else at the same place.
    bool PeekWord(std::string_view word) {
      const size_t saved = At;
      const bool match = rtl::SameText(Word(), word);
      if (!match)
        At = saved;
      return match;
    }
    bool Factor() {
      // Each "not" and "(" goes one call deeper; the limit keeps a long run of them from using up
      // the call stack.
      if (++Depth > 64) {
        At = Text.size();
        return false;
      }
      bool value = false;
      if (PeekWord("not")) {
        value = !Factor();
      } else if (Accept('(')) {
        value = Or();
        Accept(')');
      } else {
        const std::string_view word = Word();
        if (rtl::SameText(word, "defined") || rtl::SameText(word, "undefined")) {
          // The parentheses may be left out: "defined X" reads like "defined(X)".
          const bool parenthesised = Accept('(');
          const bool defined = Owner.IsSymbolDefined(Word());
          if (parenthesised)
            Accept(')');
          value = rtl::SameText(word, "defined") ? defined : !defined;
        } else if (word.empty()) {
          // Something this evaluator does not read: the rest is false.
          At = Text.size();
        }
      }
      --Depth;
      return value;
    }
    bool And() {
      bool value = Factor();
      // The new operand is called first on purpose. With value in front, a false left side would
      // skip the call and leave the operand unread. Or does the same.
      while (PeekWord("and"))
        value = Factor() && value;
      return value;
    }
    bool Or() {
      bool value = And();
      while (PeekWord("or"))
        value = And() || value;
      return value;
    }
  };
  TEvaluator evaluator{*this, expression};
  const bool value = evaluator.Or();
  // Trailing blanks are no leftover, but any other unread text makes the result false: "defined(A)
  // > 1" stops at the ">".
  evaluator.Skip();
  return value && evaluator.At >= expression.size();
}

// {$I name} and {$INCLUDE name}; {$I+}, {$I-} and {$I %INFO%} are switches
// and compile-time texts of the same name.
bool TTokenizer::IsIncludeDirective(std::string_view comment, const std::string &name, const std::string &lower,
                                    const std::string &arguments) const {
  if (FSyntax.Language() != TLanguage::Pascal || (lower != "$i" && lower != "$include"))
    return false;
  if (arguments.empty() || arguments[0] == '%')
    return false;
  // The arguments no longer hold the character that ended the name, so the comment itself is
  // searched. In "{$I-,R+}" a "-" follows "$I", which makes it a switch and no include.
  const size_t at = comment.find(name);
  if (at == std::string_view::npos || at + name.size() >= comment.size())
    return false;
  const char after = comment[at + name.size()];
  return after == ' ' || after == '\t';
}

void TTokenizer::Include(const std::string &arguments) {
  std::string_view name = TrimView(arguments);
  // One pair of equal quotes is taken off. The length test keeps a lone quote from counting as
  // both ends, where size less 2 would wrap around.
  if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  FParser.RequestInclude(std::string(name), FSourceName, FDirectivePosition);
}

// Answers true for each comment that has a directive's form, even an unknown or switched-off one.
// Definitions, includes and directives for the parser act only where the source is switched on. A
// conditional met there, such as "$ifdef", also goes to the parser's HandleDirective before it is
// followed below.
bool TTokenizer::ExecuteDirective(std::string_view comment, std::string &name, std::string &arguments) {
  if (!ParseDirective(comment, name, arguments))
    return false;
  const std::string lower = rtl::LowerCase(name);
  if (!IsSwitchedOff()) {
    if (lower == "const") {
      // "X = false" undefines X; a bare "X" or another value defines it.
      const size_t equals = arguments.find('=');
      if (equals == std::string::npos) {
        DefineSymbol(TrimView(arguments));
      } else {
        const std::string_view symbol = TrimView(std::string_view(arguments).substr(0, equals));
        if (rtl::SameText(TrimView(std::string_view(arguments).substr(equals + 1)), "false"))
          UndefineSymbol(symbol);
        else
          DefineSymbol(symbol);
      }
    } else if (lower == "define" || lower == "$define") {
      DefineSymbol(arguments);
    } else if (lower == "$undefine" || lower == "undef" || lower == "$undef") {
      UndefineSymbol(arguments);
    } else if (IsIncludeDirective(comment, name, lower, arguments)) {
      Include(arguments);
    } else {
      FParser.HandleDirective(name, arguments, FDirectivePosition);
    }
  }
  // Conditionals are followed in switched-off regions as well: a nested "$ifdef" needs its own
  // entry, or its "$endif" would close the outer one. An "$ifopt" counts as false, so its "$else"
  // branch is the one read.
  if (lower == "if")
    PushConditional(EvaluateIf(arguments));
  else if (lower == "$ifdef")
    PushConditional(IsSymbolDefined(arguments));
  else if (lower == "$ifndef")
    PushConditional(!IsSymbolDefined(arguments));
  else if (lower == "$if")
    PushConditional(EvaluateExpression(arguments));
  else if (lower == "$ifopt")
    PushConditional(false);
  else if (lower == "$elseif")
    ElseIfConditional(EvaluateExpression(arguments));
  else if (lower == "$else" || lower == "else")
    ElseConditional();
  else if (lower == "$endif" || lower == "endif" || lower == "end" || lower == "$ifend")
    PopConditional();
  return true;
}

} // namespace bravel::compiler::frontend
