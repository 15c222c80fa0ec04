// Tokens, their kinds and kind sets, and the comments of a source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/model/SourcePosition.h"
#include "foundation/BRClasses.h"

namespace bravel::compiler::frontend {

using model::TSourcePosition;

// Kinds are part of the parsers' interface and of kind sets: never renumber.
enum class TTokenKind : uint8_t {
  Comment = 0,
  String = 1,
  Identifier = 2,
  Symbol = 3,
  ReservedWord = 4,
  Number = 5,
  WhiteSpace = 6,
  EndOfFile = 7,
  // Not a token kind: look-ahead answers it where there is no token.
  None = 8
};

// A set of kinds: bit (1 shifted left by the kind).
using TTokenKindSet = uint16_t;
constexpr TTokenKindSet KindBit(TTokenKind kind) { return TTokenKindSet(1u << unsigned(kind)); }
constexpr bool KindInSet(TTokenKind kind, TTokenKindSet set) {
  return unsigned(kind) < 16 && (set & KindBit(kind)) != 0;
}

// The kind's name in messages ("Comment", "String", ... "EOF"); empty for None.
std::string_view TokenKindName(TTokenKind kind);

// The names of the kinds in the set, each as a space, the name in double
// quotes and a comma, in the order EOF, Identifier, Comment, Symbol, String,
// Reserved Word, Number, WhiteSpace, without the last comma.
std::string TokenKindsText(TTokenKindSet set);

// The text made fit for an XML name: a first character that is not a letter
// or "_", and later characters other than letters, digits, "_", "-", "." and
// ":", become "_".
std::string MakeXmlName(std::string_view text);

enum TTokenFlag : uint8_t {
  // The token failed an expectation and its error was reported, or it is a
  // substitute inserted for such a token.
  tfErrorReported = 0x01,
  // An identifier written in the escape form of its dialect.
  tfEscaped = 0x02,
};

// One token of a source. Owned by its parser's token list.
class TToken : public foundation::TBRObject {
public:
  TToken() = default;

  std::string Text = "0";
  TSourcePosition Position;
  TTokenKind Kind = TTokenKind::Identifier;
  uint8_t Flags = 0;
  // The source the token was read from: 0 the parser's main source, n its
  // n-th include file.
  uint16_t Source = 0;

  bool IsErrorReported() const { return (Flags & tfErrorReported) != 0; }
  bool IsEscaped() const { return (Flags & tfEscaped) != 0; }
};

enum class TCommentKind : uint8_t {
  Ordinary = 0,
  Documentation = 1,
  ExternalDocumentation = 2,
  SecondMarker = 3,
  Directive = 4
};

// One comment of a source, or one entry of an external documentation file.
// Owned by its parser's comment list (or the documentation's entry list).
class TComment {
public:
  TComment() = default;
  TComment(const TComment &) = delete;
  TComment &operator=(const TComment &) = delete;

  uint8_t IsLineComment = 0;
  // One entry per source line the comment covers, markers included.
  foundation::TBRStringList Lines;
  uint16_t StartLine = 0;
  uint16_t StartColumn = 0;
  uint16_t EndLine = 0;
  uint16_t EndColumn = 0;
  TCommentKind Kind = TCommentKind::Ordinary;
};

} // namespace bravel::compiler::frontend
