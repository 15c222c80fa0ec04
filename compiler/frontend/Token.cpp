// Token kind names, kind-set texts and XML names.
#include "compiler/frontend/Token.h"

namespace bravel::compiler::frontend {

namespace {

// Gives token kinds and kind sets the names that messages show, and makes texts fit for XML names.
// The text of a set is put together from the single kind names, in a fixed order that is not the
// enum's. Nothing here keeps state.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string_view TokenKindName(TTokenKind kind) {
  switch (kind) {
  case TTokenKind::Comment:
    return "Comment";
  case TTokenKind::String:
    return "String";
  case TTokenKind::Identifier:
    return "Identifier";
  case TTokenKind::Symbol:
    return "Symbol";
  case TTokenKind::ReservedWord:
    return "Reserved Word";
  case TTokenKind::Number:
    return "Number";
  case TTokenKind::WhiteSpace:
    return "WhiteSpace";
  case TTokenKind::EndOfFile:
    return "EOF";
  case TTokenKind::None:
    return "";
  }
  return "";
}

std::string TokenKindsText(TTokenKindSet set) {
  static constexpr TTokenKind Order[] = {TTokenKind::EndOfFile, TTokenKind::Identifier,   TTokenKind::Comment,
                                         TTokenKind::Symbol,    TTokenKind::String,       TTokenKind::ReservedWord,
                                         TTokenKind::Number,    TTokenKind::WhiteSpace};
  std::string text;
  for (TTokenKind kind : Order) {
    if (!KindInSet(kind, set))
      continue;
    text += " \"";
    text += TokenKindName(kind);
    text += "\",";
  }
  // An empty set has no comma to drop, and pop_back on an empty string is undefined. String and
  // Number together give "String", "Number" with a space in front.
  if (!text.empty())
    text.pop_back();
  return text;
}

std::string MakeXmlName(std::string_view text) {
  std::string name(text);
  // Works on bytes, so a two-byte UTF-8 letter becomes two "_"; "1a b" becomes "_a_b".
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool keep = IsAsciiLetter(c) || c == '_' ||
                      (i > 0 && (IsAsciiDigit(c) || c == '-' || c == '.' || c == ':'));
    if (!keep)
      name[i] = '_';
  }
  return name;
}

} // namespace bravel::compiler::frontend
