// The base of every text parser: the tokens read so far with a current
// position, look-ahead that never moves, error reporting, the source's
// comments and documentation lookup.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/frontend/ParserErrors.h"
#include "compiler/frontend/Token.h"

namespace bravel::compiler::frontend {

class TBravelSyntax;

// The concrete reading and the expectations are filled in by TSimpleParser.
// A parser belongs to the thread that runs it; its events run on that thread.
class TAbstractParser {
public:
  // The handler takes the error object.
  using TErrorEvent = std::function<void(std::unique_ptr<TParserError>)>;
  using TProgressEvent = std::function<void(int, int)>;
  using TDirectiveEvent =
      std::function<void(const std::string &name, const std::string &arguments, const TSourcePosition &)>;
  using TTokenCheckEvent = std::function<void(TAbstractParser &, TToken *, const std::string &text)>;

  explicit TAbstractParser(TBravelSyntax *syntax);
  TAbstractParser(const TAbstractParser &) = delete;
  TAbstractParser &operator=(const TAbstractParser &) = delete;
  virtual ~TAbstractParser();

  // Hook after the reader has read a source line.
  virtual void LineRead() {}
  // Hook when the next token was already in the list.
  virtual void TokenReused() {}
  virtual void Reset() { FCurrent = -1; }
  // Reports an error to OnError; an end-of-file error is then raised as
  // EEndOfFileError, which ends the parse.
  virtual void HandleError(std::unique_ptr<TParserError> error);
  virtual void Progress(int a, int b);
  virtual bool IsServerSide() const { return true; }
  virtual std::string GetEndOfFileMessage() const;
  virtual void SetSource(const std::string &name, rtl::TStream &stream) = 0;
  // Advances to the next token, reading more source when needed.
  virtual void ReadNextToken() {}
  virtual void ExpectKind(std::string &text, TTokenKindSet kinds) = 0;
  virtual void ExpectKindOf(TTokenKindSet kinds, std::string &text) = 0;
  // texts[0..lastIndex] are the expected texts.
  virtual void ExpectText(std::string &text, const std::vector<std::string> &texts, int lastIndex) = 0;
  virtual void ExpectTextOf(const std::vector<std::string> &texts, int lastIndex, std::string &text) = 0;
  virtual std::string GetSourceName() const { return {}; }

  void NextToken() { ReadNextToken(); }
  // Current goes down by one unless it is already -1.
  void StepBack();
  // Puts a token of the text and kind before the next one (read first when
  // needed), at that token's position and marked as already reported: a
  // loader's repair of a word the source left out.
  void InsertBeforeNext(const std::string &text, TTokenKind kind);
  // Nil when the index is outside the list.
  TToken *TokenAt(int index) const {
    return (index < 0 || index >= int(FTokens.size())) ? nullptr : FTokens[size_t(index)];
  }
  TToken *CurrentToken() const { return TokenAt(FCurrent); }
  // Reads the next token when needed; the token after the current one, or
  // the current one when there is none after it.
  TToken *NextTokenOrCurrent();
  void GetPosition(TSourcePosition &position) const;
  // Line in the low 16 bits, the column in the high 16 bits; 0 without a
  // current token.
  uint32_t GetStartPosition() const;
  uint32_t GetEndPosition() const;
  // The kind of the token offset places after the current one (1 is the
  // next), read when needed, without moving; None where there is no token.
  TTokenKind PeekToken(int offset, std::string &text, bool &escaped);
  TTokenKind PeekTokenKind(int offset, std::string &text);
  bool IsNextTokenKind(TTokenKindSet kinds);
  // Whether the next token is the word or symbol (ignoring case); a string
  // literal never is, an escaped identifier only when escaped is allowed.
  bool IsNextToken(const std::string &text, bool escapedAllowed);
  void SetGeneratedCode(bool generated) { FIsGeneratedCode = generated ? 1 : 0; }
  uint8_t IsGeneratedCode() const { return FIsGeneratedCode; }

  TComment *NewComment();
  TComment *LastComment() const;
  // The documentation comment that ends on line or on the line before it.
  TComment *FindDocComment(int line) const;
  // The external documentation entry of a qualified name, by side.
  TComment *FindExternalDoc(const std::string &qualifiedName) const;

  int Current() const { return FCurrent; }
  int TokenCount() const { return int(FTokens.size()); }
  int CommentCount() const { return int(FComments.size()); }
  TComment *CommentAt(int index) const { return FComments[size_t(index)].get(); }
  int EndOfFileCount() const { return FEndOfFileCount; }
  TBravelSyntax *Syntax() const { return FSyntax; }

  TErrorEvent OnError;
  TProgressEvent OnProgress;
  TDirectiveEvent OnDirective;
  TTokenCheckEvent OnTokenCheck;

protected:
  // A new token with the defaults, owned by the parser until it is freed
  // (tokens are made in blocks, so that reading a large source does not
  // allocate once per token).
  TToken *NewToken();
  // The same for a maker that sets the text itself.
  TToken *NewTokenForText() {
    TToken *token = TokenSlot();
    ++FBlockUsed;
    token->Position = TSourcePosition{};
    token->Kind = TTokenKind::Identifier;
    token->Flags = 0;
    token->Source = 0;
    return token;
  }
  // The token the next NewToken will hand out, with whatever an earlier use
  // left in it: a reader can make a token's text in place and take the slot
  // (TakeTokenSlot, which sets nothing else) only once it keeps the token.
  TToken *TokenSlot() {
    if (FBlockUsed == TokenBlockSize)
      NewTokenBlock();
    return &FBlock[FBlockUsed];
  }
  void TakeTokenSlot() { ++FBlockUsed; }

  // The tokens read so far; all of them belong to the token blocks.
  std::vector<TToken *> FTokens;
  int FCurrent = -1;
  std::vector<std::unique_ptr<TComment>> FComments;
  int FEndOfFileCount = -1;
  TBravelSyntax *FSyntax;
  uint8_t FIsGeneratedCode = 0;

private:
  // Blocks of tokens; a freed parser hands them to the next parser of its
  // thread, so that reading many sources does not fault fresh memory in.
  static constexpr size_t TokenBlockSize = 512;
  void NewTokenBlock();

  std::vector<std::unique_ptr<TToken[]>> FTokenBlocks;
  // The newest block, and how many of its tokens are handed out.
  TToken *FBlock = nullptr;
  size_t FBlockUsed = TokenBlockSize;

  friend class TTokenizer;
};

} // namespace bravel::compiler::frontend
