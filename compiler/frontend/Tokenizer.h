// The tokenizer: one source turned into tokens line by line, its comments
// recorded, compiler directives recognised and conditional compilation
// evaluated against the parser's defined symbols.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/frontend/Token.h"
#include "foundation/BRClasses.h"

namespace bravel::compiler::frontend {

class TBravelSyntax;
class TSimpleParser;

// One open conditional ({$IFDEF}, #if, ...).
class TCompilerConditional {
public:
  uint8_t IsActive = 1;
  uint8_t ElseSeen = 0;
  // Whether a branch of an {$IF} ... {$ELSEIF} chain was taken.
  uint8_t BranchTaken = 1;
};

// Reads one source for its parser (whose token list, comment list, symbol
// set, syntax and error reporting it uses). Used by the parser's thread only.
class TTokenizer : public foundation::TBRObject {
public:
  // Reads the whole stream from its start.
  TTokenizer(TSimpleParser &parser, rtl::TStream &stream, std::string sourceName);
  TTokenizer(TSimpleParser &parser, std::string text, std::string sourceName);
  ~TTokenizer() override;

  // Reads the next line into tokens and comments; false when there is none.
  bool ReadNextLine();
  // Takes one token off the front of rest; None and empty text when rest is
  // empty.
  TTokenKind ReadToken(std::string_view &rest, std::string &text, bool &escaped);
  // Whether a comment's text is a directive, with its name and arguments.
  bool ParseDirective(std::string_view comment, std::string &name, std::string &arguments) const;
  // Parses a directive and acts on it; false when the text is none.
  bool ExecuteDirective(std::string_view comment, std::string &name, std::string &arguments);

  bool IsSymbolDefined(std::string_view name) const;
  void DefineSymbol(std::string_view name);
  void UndefineSymbol(std::string_view name);

  const std::string &SourceName() const { return FSourceName; }
  // The number its tokens carry as their source (0 for the main source).
  uint16_t SourceNumber() const { return FSourceNumber; }
  void SetSourceNumber(uint16_t number) { FSourceNumber = number; }
  int LineCount() const { return int(FLineStarts.size()); }
  std::string_view Line(int index) const;
  int LineIndex() const { return FLineIndex; }
  int Column() const { return FColumn; }
  bool InBlockComment() const { return FInBlockComment != 0; }
  // A region is switched off while any open conditional is inactive.
  bool IsSwitchedOff() const { return FInactiveCount > 0; }
  int ConditionalDepth() const { return int(FConditionals.size()); }

  // Tokens of the including source held back while an included one is read.
  // They belong to the parser.
  std::vector<TToken *> PendingTokens;

private:
  void SplitLines();
  TTokenKind ReadSymbolOrWord(std::string_view &rest, std::string &text) const;
  void Report(const char *message, int startColumn, int endColumn);
  void RecordComment(std::string &text, bool continues, int startColumn, int endColumn);
  void PushConditional(bool active);
  void PopConditional();
  void ElseConditional();
  void ElseIfConditional(bool active);
  void Recount();
  bool EvaluateIf(std::string_view arguments) const;
  bool EvaluateExpression(std::string_view expression) const;
  bool IsIncludeDirective(std::string_view comment, const std::string &name, const std::string &lower,
                          const std::string &arguments) const;
  void Include(const std::string &arguments);

  TSimpleParser &FParser;
  const TBravelSyntax &FSyntax;
  const bool *FSymbolStart;
  bool FSpecialStart[256] = {};
  std::string FSourceName;
  uint16_t FSourceNumber = 0;
  std::string FText;
  // Start and end offsets of every line in FText.
  std::vector<std::pair<uint32_t, uint32_t>> FLineStarts;
  int FLineIndex = -1;
  std::vector<TCompilerConditional> FConditionals; // innermost last
  int FInactiveCount = 0;
  uint8_t FInBlockComment = 0;
  std::string FCommentClose;
  int FColumn = 0;
  int FLineLength = 0;
  // Position of the comment whose directive is being executed.
  TSourcePosition FDirectivePosition;
};

} // namespace bravel::compiler::frontend
