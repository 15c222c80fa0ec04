// The parser base.
#include "compiler/frontend/AbstractParser.h"

#include "compiler/frontend/ExternalComments.h"
#include "compiler/frontend/Messages.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::compiler::frontend {

namespace {

// What a thread keeps between its parsers, so that reading many sources does
// not allocate and fault fresh memory in for each: token blocks, the largest
// token list (emptied), and comments (without lines, their arrays kept).
// Enough blocks for a source of a million tokens (64 MB) are kept: sources
// that large are read again and again too (the run-time library's Java
// bindings hold 700,000).
struct TTokenBlockCache {
  static constexpr size_t MaxBlocks = 2048;
  // 2048 blocks of 512 tokens make 1,048,576 entries. The 512 repeats
  // TAbstractParser::TokenBlockSize, so the two have to change together.
  static constexpr size_t MaxTokenList = MaxBlocks * 512;
  static constexpr size_t MaxComments = 16384;
  std::vector<std::unique_ptr<TToken[]>> Blocks;
  std::vector<TToken *> TokenList;
  std::vector<std::unique_ptr<TComment>> Comments;
};
// Each thread has its own cache, so parsers take and return storage without a lock. The storage
// goes to the thread that destroys the parser.
thread_local TTokenBlockCache TokenBlockCache;

// Whether a comment's line list has the settings of a new list, so that the
// comment can serve a later parser once its lines are gone.
bool HasPlainLines(const TComment &comment) {
  const foundation::TBRStringList &lines = comment.Lines;
  // NewComment does not reset these settings, so a comment whose list was, say, sorted would carry
  // that into an unrelated source. Such a comment is freed with its parser instead.
  return !lines.Sorted() && !lines.CaseSensitive() && !lines.OwnsObjects() && !lines.ExactFind &&
         lines.Duplicates == rtl::TDuplicates::dupIgnore && lines.Delimiter == ',' && lines.QuoteChar == '"' &&
         lines.NameValueSeparator == '=' && !lines.StrictDelimiter && lines.LineBreak == "\r\n";
}

} // namespace

// Swapping leaves the cache with an empty list, so a second parser alive on the same thread finds
// too little capacity and reserves its own 1024 entries.
TAbstractParser::TAbstractParser(TBravelSyntax *syntax) : FSyntax(syntax) {
  std::vector<TToken *> &spare = TokenBlockCache.TokenList;
  if (spare.capacity() >= 1024)
    FTokens.swap(spare);
  else
    FTokens.reserve(1024);
}

// Hands blocks, token list and comments to the thread's cache up to its limits; whatever is not
// moved is freed with the members.
TAbstractParser::~TAbstractParser() {
  TTokenBlockCache &cache = TokenBlockCache;
  for (auto &block : FTokenBlocks) {
    if (cache.Blocks.size() >= TTokenBlockCache::MaxBlocks)
      break;
    cache.Blocks.push_back(std::move(block));
  }
  // Only the larger list is worth keeping, so the two are swapped and the smaller one dies with
  // this parser. Clearing first drops the pointers to tokens but keeps the capacity.
  if (FTokens.capacity() <= TTokenBlockCache::MaxTokenList && FTokens.capacity() > cache.TokenList.capacity()) {
    FTokens.clear();
    cache.TokenList.swap(FTokens);
  }
  for (auto &comment : FComments) {
    if (cache.Comments.size() >= TTokenBlockCache::MaxComments)
      break;
    if (!HasPlainLines(*comment))
      continue;
    foundation::TBRStringList &lines = comment->Lines;
    // Removing from the end keeps the indexes of the remaining lines valid.
    for (int i = lines.Count() - 1; i >= 0; --i)
      lines.Delete(i);
    // HasPlainLines does not look at the deleter, so it is reset here before another parser gets
    // the comment.
    lines.SetObjectDeleter(nullptr);
    cache.Comments.push_back(std::move(comment));
  }
}

TToken *TAbstractParser::NewToken() {
  TToken *token = NewTokenForText();
  // A slot from a cached block still holds the text of its earlier use, so the default "0" has to
  // be written explicitly.
  token->Text.assign(1, '0');
  return token;
}

// Runs for the first token too, because FBlockUsed starts at TokenBlockSize. Earlier blocks never
// move, so the pointers in FTokens stay valid as blocks are added.
void TAbstractParser::NewTokenBlock() {
  auto &cache = TokenBlockCache.Blocks;
  if (cache.empty()) {
    FTokenBlocks.push_back(std::make_unique<TToken[]>(TokenBlockSize));
  } else {
    FTokenBlocks.push_back(std::move(cache.back()));
    cache.pop_back();
  }
  FBlock = FTokenBlocks.back().get();
  FBlockUsed = 0;
}

// An ordinary error is dropped when OnError is not set, whereas an end of file is thrown with or
// without a handler.
void TAbstractParser::HandleError(std::unique_ptr<TParserError> error) {
  if (!error->IsEndOfFile()) {
    if (OnError)
      OnError(std::move(error));
    return;
  }
  // The handler takes ownership of the error, so what the exception needs is copied before the
  // move.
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

void TAbstractParser::InsertBeforeNext(const std::string &text, TTokenKind kind) {
  // The next token is read into the list first, so that the new one goes in front of it and can
  // borrow its position.
  const TToken *next = NextTokenOrCurrent();
  TToken *token = NewToken();
  token->Text = text;
  token->Kind = kind;
  token->Flags = tfErrorReported;
  if (next)
    token->Position = next->Position;
  // With the current index at 4 the new token becomes number 5 and the old number 5 moves to 6. At
  // -1 it goes to the front, and the clamp covers an index at the end of the list.
  const size_t at = std::min(size_t(FCurrent + 1), FTokens.size());
  FTokens.insert(FTokens.begin() + std::ptrdiff_t(at), token);
}

TToken *TAbstractParser::NextTokenOrCurrent() {
  std::string text;
  bool escaped = false;
  // Called only for its effect of reading the token into the list; the text and the flag are not
  // used.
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
  // Once an end of file has been counted nothing more is read, and every offset gives EndOfFile.
  if (FEndOfFileCount > 0) {
    text.clear();
    escaped = false;
    return TTokenKind::EndOfFile;
  }
  const int remembered = FCurrent;
  // Stands one place before the wanted token, because ReadNextToken advances by one. With the
  // current index at 4, offset 2 sets 5 and the read arrives at 6.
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
  // At the end of the source the answer depends only on whether the set contains EndOfFile.
  if (FEndOfFileCount >= 1)
    return (kinds & KindBit(TTokenKind::EndOfFile)) != 0;
  std::string text;
  return KindInSet(PeekTokenKind(1, text), kinds);
}

bool TAbstractParser::IsNextToken(const std::string &text, bool escapedAllowed) {
  if (FEndOfFileCount > 0)
    return false;
  // The handler runs before the comparison and gets the parser itself, so a token it inserts with
  // InsertBeforeNext is the one compared below.
  if (OnTokenCheck)
    OnTokenCheck(*this, NextTokenOrCurrent(), text);
  std::string next;
  bool escaped = false;
  const TTokenKind kind = PeekToken(1, next, escaped);
  return kind != TTokenKind::String && rtl::SameText(next, text) && (escapedAllowed || !escaped);
}

TComment *TAbstractParser::NewComment() {
  auto &cache = TokenBlockCache.Comments;
  if (cache.empty()) {
    FComments.push_back(std::make_unique<TComment>());
    return FComments.back().get();
  }
  FComments.push_back(std::move(cache.back()));
  cache.pop_back();
  TComment *comment = FComments.back().get();
  // The destructor has emptied the lines, but the other fields still describe the comment's
  // earlier use.
  comment->IsLineComment = 0;
  comment->StartLine = comment->StartColumn = comment->EndLine = comment->EndColumn = 0;
  comment->Kind = TCommentKind::Ordinary;
  return comment;
}

TComment *TAbstractParser::LastComment() const { return FComments.empty() ? nullptr : FComments.back().get(); }

TComment *TAbstractParser::FindDocComment(int line) const {
  // The scan ends at the first comment further up, whatever its kind, so
  // that a declaration costs no more than the comments around it.
  for (auto it = FComments.rbegin(); it != FComments.rend(); ++it) {
    TComment *comment = it->get();
    const int distance = line - int(comment->EndLine);
    if (distance > 1)
      return nullptr;
    if (comment->Kind == TCommentKind::Documentation && distance >= 0)
      return comment;
  }
  return nullptr;
}

TComment *TAbstractParser::FindExternalDoc(const std::string &qualifiedName) const {
  TExternalComments *docs = IsServerSide() ? GetServerDocs() : GetBrowserDocs();
  return docs->Find(qualifiedName);
}

} // namespace bravel::compiler::frontend
