// The parser base.
#include "compiler/frontend/AbstractParser.h"

#include "compiler/frontend/ExternalComments.h"
#include "compiler/frontend/Messages.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::compiler::frontend {

TAbstractParser::TAbstractParser(TBravelSyntax *syntax) : FSyntax(syntax) { FTokens.reserve(1024); }

namespace {

// Token blocks kept by a thread between its parsers.
struct TTokenBlockCache {
  static constexpr size_t MaxBlocks = 1024;
  std::vector<std::unique_ptr<TToken[]>> Blocks;
};
thread_local TTokenBlockCache TokenBlockCache;

} // namespace

TAbstractParser::~TAbstractParser() {
  auto &cache = TokenBlockCache.Blocks;
  for (auto &block : FTokenBlocks) {
    if (cache.size() >= TTokenBlockCache::MaxBlocks)
      break;
    cache.push_back(std::move(block));
  }
}

TToken *TAbstractParser::NewToken() {
  TToken *token = NewTokenForText();
  token->Text.assign(1, '0');
  return token;
}

TToken *TAbstractParser::NewTokenForText() {
  if (FBlockUsed == TokenBlockSize) {
    auto &cache = TokenBlockCache.Blocks;
    if (cache.empty()) {
      FTokenBlocks.push_back(std::make_unique<TToken[]>(TokenBlockSize));
    } else {
      FTokenBlocks.push_back(std::move(cache.back()));
      cache.pop_back();
    }
    FBlockUsed = 0;
  }
  TToken *token = &FTokenBlocks.back()[FBlockUsed++];
  token->Position = TSourcePosition{};
  token->Kind = TTokenKind::Identifier;
  token->Flags = 0;
  return token;
}

void TAbstractParser::HandleError(std::unique_ptr<TParserError> error) {
  if (!error->IsEndOfFile()) {
    if (OnError)
      OnError(std::move(error));
    return;
  }
  const TEndOfFileError raised(error->Message(), error->IsServerSide(), error->SourceName(), error->Position());
  if (OnError)
    OnError(std::move(error));
  throw EEndOfFileError(raised);
}

void TAbstractParser::Progress(int a, int b) {
  if (OnProgress)
    OnProgress(a, b);
}

std::string TAbstractParser::GetEndOfFileMessage() const { return msg::EndOfFile; }

void TAbstractParser::StepBack() {
  if (FCurrent >= 0)
    --FCurrent;
}

TToken *TAbstractParser::NextTokenOrCurrent() {
  std::string text;
  bool escaped = false;
  PeekToken(1, text, escaped);
  if (TToken *next = TokenAt(FCurrent + 1))
    return next;
  return CurrentToken();
}

void TAbstractParser::GetPosition(TSourcePosition &position) const {
  const TToken *token = CurrentToken();
  position = token ? token->Position : TSourcePosition{};
}

uint32_t TAbstractParser::GetStartPosition() const {
  const TToken *token = CurrentToken();
  return token ? token->Position.PackedStart() : 0;
}

uint32_t TAbstractParser::GetEndPosition() const {
  const TToken *token = CurrentToken();
  return token ? token->Position.PackedEnd() : 0;
}

TTokenKind TAbstractParser::PeekToken(int offset, std::string &text, bool &escaped) {
  if (FEndOfFileCount > 0) {
    text.clear();
    escaped = false;
    return TTokenKind::EndOfFile;
  }
  const int remembered = FCurrent;
  FCurrent = remembered + offset - 1;
  ReadNextToken();
  TTokenKind kind = TTokenKind::None;
  if (const TToken *token = CurrentToken()) {
    text = token->Text;
    escaped = token->IsEscaped();
    kind = token->Kind;
  } else {
    text.clear();
    escaped = false;
  }
  FCurrent = remembered;
  return kind;
}

TTokenKind TAbstractParser::PeekTokenKind(int offset, std::string &text) {
  bool escaped = false;
  return PeekToken(offset, text, escaped);
}

bool TAbstractParser::IsNextTokenKind(TTokenKindSet kinds) {
  if (FEndOfFileCount >= 1)
    return (kinds & KindBit(TTokenKind::EndOfFile)) != 0;
  std::string text;
  return KindInSet(PeekTokenKind(1, text), kinds);
}

bool TAbstractParser::IsNextToken(const std::string &text, bool escapedAllowed) {
  if (FEndOfFileCount > 0)
    return false;
  if (OnTokenCheck)
    OnTokenCheck(*this, NextTokenOrCurrent(), text);
  std::string next;
  bool escaped = false;
  const TTokenKind kind = PeekToken(1, next, escaped);
  return kind != TTokenKind::String && rtl::SameText(next, text) && (escapedAllowed || !escaped);
}

TComment *TAbstractParser::NewComment() {
  FComments.push_back(std::make_unique<TComment>());
  return FComments.back().get();
}

TComment *TAbstractParser::LastComment() const { return FComments.empty() ? nullptr : FComments.back().get(); }

TComment *TAbstractParser::FindDocComment(int line) const {
  for (auto it = FComments.rbegin(); it != FComments.rend(); ++it) {
    TComment *comment = it->get();
    if (comment->Kind != TCommentKind::Documentation)
      continue;
    const int distance = line - int(comment->EndLine);
    if (distance == 0 || distance == 1)
      return comment;
    if (distance > 1)
      return nullptr;
  }
  return nullptr;
}

TComment *TAbstractParser::FindExternalDoc(const std::string &qualifiedName) const {
  TExternalComments *docs = IsServerSide() ? GetServerDocs() : GetBrowserDocs();
  return docs->Find(qualifiedName);
}

} // namespace bravel::compiler::frontend
