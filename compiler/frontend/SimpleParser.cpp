// The simple parser and the code parser.
#include "compiler/frontend/SimpleParser.h"

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/Messages.h"
#include "compiler/frontend/Tokenizer.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bravel::compiler::frontend {

namespace fs = std::filesystem;

namespace {

// Kinds an expectation can turn a token into, lowest first.
constexpr TTokenKind SubstituteKinds[] = {TTokenKind::Comment,      TTokenKind::String, TTokenKind::Identifier,
                                          TTokenKind::Symbol,       TTokenKind::ReservedWord,
                                          TTokenKind::Number,       TTokenKind::WhiteSpace,
                                          TTokenKind::EndOfFile};

// A folder without a name holds nothing: an empty path never stands for
// the working folder.
bool InsideFolder(const fs::path &path, const fs::path &folder) {
  if (folder.empty() || !folder.is_absolute() || !path.is_absolute())
    return false;
  // Whole path components are compared, so "/a/bc" is not inside "/a/b" although the text begins
  // the same. Both paths must already be normalised, since ".." is compared here like any other
  // name.
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty() && std::next(f) == folder.end())
      return true; // a trailing "/" of the folder
    if (p == path.end() || *p != *f)
      return false;
  }
  return true;
}

// The absolute form of a folder; empty for an empty name.
fs::path Normal(const fs::path &path) {
  if (path.empty())
    return {};
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error)
    absolute = path;
  return absolute.lexically_normal();
}

} // namespace

TSimpleParser::TSimpleParser(TBravelSyntax *syntax) : TAbstractParser(syntax) {
  // A symbol defined twice keeps one entry, so a single UndefineSymbol removes it.
  FDefinedSymbols.Duplicates = rtl::TDuplicates::dupIgnore;
  FDefinedSymbols.SetSorted(true);
}

TSimpleParser::~TSimpleParser() = default;

// Counts from the top of the stack: 0 is the source being read now. An index out of range gives
// nil.
TTokenizer *TSimpleParser::SourceAt(int index) const {
  if (index < 0 || index >= int(FSources.size()))
    return nullptr;
  return FSources[FSources.size() - 1 - size_t(index)].get();
}

void TSimpleParser::PushSource(std::unique_ptr<TTokenizer> tokenizer) {
  if (FSources.empty()) {
    FSources.push_back(std::move(tokenizer));
    return;
  }
  // Tokens read beyond the current one wait for the new source to end.
  TTokenizer *including = FSources.back().get();
  // With five tokens and FCurrent at 2, tokens 3 and 4 move to the including source; an FCurrent
  // of -1 moves them all.
  const size_t first = size_t(std::max(FCurrent + 1, 0));
  for (size_t i = first; i < FTokens.size(); ++i)
    including->PendingTokens.push_back(FTokens[i]);
  if (first < FTokens.size())
    FTokens.erase(FTokens.begin() + ptrdiff_t(first), FTokens.end());
  FSources.push_back(std::move(tokenizer));
}

void TSimpleParser::SetSource(const std::string &name, rtl::TStream &stream) {
  // The stack is empty again once the sources have ended, so the name is tested too: a source set
  // later does not rename the parse.
  if (FMainSourceName.empty() && FSources.empty())
    FMainSourceName = name;
  PushSource(std::make_unique<TTokenizer>(*this, stream, name));
}

void TSimpleParser::SetSourceText(const std::string &name, std::string text) {
  if (FMainSourceName.empty() && FSources.empty())
    FMainSourceName = name;
  PushSource(std::make_unique<TTokenizer>(*this, std::move(text), name));
}

std::string TSimpleParser::GetSourceName() const { return FSources.empty() ? std::string() : FSources.back()->SourceName(); }

// Source numbers count from 1, so 2 reads FIncludeNames[1]. Zero, a null token or a number out of
// range gives the main source.
const std::string &TSimpleParser::SourceNameOf(const TToken *token) const {
  if (token && token->Source > 0 && token->Source <= FIncludeNames.size())
    return FIncludeNames[token->Source - 1u];
  return FMainSourceName;
}

void TSimpleParser::HandleDirective(const std::string &, const std::string &, const TSourcePosition &) {}

void TSimpleParser::TokenConsumed(TToken *) {}

// After a step back the wanted token is still in FTokens and is handed out again; only past the
// last one are more lines read.
void TSimpleParser::ReadNextToken() {
  ++FCurrent;
  if (FCurrent >= 0 && size_t(FCurrent) < FTokens.size()) {
    TokenReused();
    return;
  }
  ReadMoreTokens();
}

// Reads lines until the current token exists, or adds an end-of-file token.
void TSimpleParser::ReadMoreTokens() {
  while (!TokenAt(FCurrent) && !FSources.empty()) {
    TTokenizer *source = FSources.back().get();
    // Waiting tokens come before the source's next unread line in the text, so they must be taken
    // first.
    if (!source->PendingTokens.empty()) {
      FTokens.insert(FTokens.end(), source->PendingTokens.begin(), source->PendingTokens.end());
      source->PendingTokens.clear();
    } else if (source->ReadNextLine()) {
      StartIncludes();
      LineRead();
    } else {
      FSources.pop_back();
    }
  }
  // Each read past the end adds another token and raises the count that ReachedEndLimit and
  // FailExpectation test.
  if (!TokenAt(FCurrent)) {
    ++FEndOfFileCount;
    TToken *token = NewToken();
    token->Text.clear();
    token->Kind = TTokenKind::EndOfFile;
    FTokens.push_back(token);
  }
}

// Include files named on the line just read. Each takes the place of its
// directive: the tokens after a directive wait in the source below it (the
// including source, or the include file of the next directive on the line).
void TSimpleParser::StartIncludes() {
  if (FIncludeRequests.empty())
    return;
  // A moved-from vector has no promised content, so it is cleared before it is used again.
  std::vector<TIncludeRequest> requests = std::move(FIncludeRequests);
  FIncludeRequests.clear();
  TTokenizer *holder = FSources.back().get();
  size_t segmentEnd = FTokens.size();
  std::vector<std::unique_ptr<TTokenizer>> opened;
  // Working from the last directive back keeps the earlier token indexes valid. Say a line gives
  // tokens 0 to 5, with directive A before token 2 and B before token 4. Tokens 4 and 5 wait in
  // the including source, 2 and 3 wait in B, and A is pushed last. Reading then yields 0, 1, the
  // text of A, 2, 3, the text of B, 4, 5.
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    const size_t first = std::min(it->FirstHeldToken, segmentEnd);
    for (size_t i = first; i < segmentEnd; ++i)
      holder->PendingTokens.push_back(FTokens[i]);
    FTokens.erase(FTokens.begin() + ptrdiff_t(first), FTokens.begin() + ptrdiff_t(segmentEnd));
    segmentEnd = first;
    opened.push_back(std::make_unique<TTokenizer>(*this, std::move(it->Text), it->Name));
    FIncludeNames.push_back(it->Name);
    // The number is the index in FIncludeNames plus one, which SourceNameOf undoes.
    opened.back()->SetSourceNumber(uint16_t(FIncludeNames.size()));
    holder = opened.back().get();
  }
  for (auto &tokenizer : opened)
    FSources.push_back(std::move(tokenizer));
}

void TSimpleParser::ReportIncludeError(const char *message, const std::string &fileName, const std::string &includer,
                                       const TSourcePosition &position) {
  HandleError(std::make_unique<TParserError>(std::string(message) + "\"" + fileName + "\"", IsServerSide(),
                                             includer, position));
}

void TSimpleParser::SetIncludeFolders(std::vector<std::string> folders) { FIncludeFolders = std::move(folders); }

// Tries the name against each base folder in turn and takes the first regular file that lies
// inside a root, both by its written path and after links are resolved. The roots are the main
// source's folder and the include folders. On success path is set; failure has a meaning only when
// the answer is false.
bool TSimpleParser::ResolveInclude(const std::string &fileName, const std::string &includer, std::string &path,
                                   const char *&failure) const {
  std::string name = fileName;
  std::replace(name.begin(), name.end(), '\\', '/');
  failure = msg::IncludeNotFound;
  if (name.empty())
    return false;
  if (name[0] == '/') {
    failure = msg::IncludeOutsideFolders;
    return false;
  }
  std::vector<fs::path> roots;
  const fs::path mainFolder = MainSourceFolder();
  if (!mainFolder.empty())
    roots.push_back(mainFolder);
  for (const std::string &folder : FIncludeFolders)
    if (fs::path root = Normal(folder); !root.empty())
      roots.push_back(root);
  // The including source's folder first: the main source's own folder, or
  // the folder of the include file that names this one.
  std::vector<fs::path> bases;
  const fs::path includerFolder =
      includer.empty() || includer == FMainSourceName ? mainFolder : Normal(fs::path(includer).parent_path());
  // This folder is only a place to start from, not a root: a file found through it must still lie
  // inside one of the roots.
  if (!includerFolder.empty())
    bases.push_back(includerFolder);
  bases.insert(bases.end(), roots.begin(), roots.end());

  auto inside = [&roots](const fs::path &candidate) {
    return std::any_of(roots.begin(), roots.end(), [&](const fs::path &root) { return InsideFolder(candidate, root); });
  };
  bool sawOutside = false;
  for (const fs::path &base : bases) {
    // Normalising first removes "..", so "/proj/src" with "../../x.inc" is tested as "/x.inc".
    const fs::path candidate = (base / name).lexically_normal();
    if (!inside(candidate)) {
      sawOutside = true;
      continue;
    }
    // The exact name first, then the name in lower case.
    for (const fs::path &tried : {candidate, candidate.parent_path() / rtl::LowerCase(candidate.filename().string())}) {
      std::error_code error;
      if (!fs::is_regular_file(tried, error))
        continue;
      // A link must not lead out of the folders either.
      const fs::path real = fs::weakly_canonical(tried, error);
      bool realInside = false;
      // The roots are resolved as well, because a root that is itself reached through a link would
      // not match the real path of its files. A root that cannot be resolved comes back empty and
      // matches nothing.
      for (const fs::path &root : roots) {
        std::error_code rootError;
        if (InsideFolder(real, fs::weakly_canonical(root, rootError)))
          realInside = true;
      }
      if (error || !realInside) {
        sawOutside = true;
        continue;
      }
      path = tried.string();
      return true;
    }
  }
  if (sawOutside)
    failure = msg::IncludeOutsideFolders;
  return false;
}

// "/proj/main.pas" gives "/proj", while a bare "main.pas" gives FSourceFolder. With neither folder
// known the result is empty, and ResolveInclude then leaves this root out.
std::string TSimpleParser::MainSourceFolder() const {
  const fs::path named = fs::path(FMainSourceName).parent_path();
  return Normal(named.empty() ? fs::path(FSourceFolder) : named).string();
}

void TSimpleParser::RequestInclude(const std::string &fileName, const std::string &includer,
                                   const TSourcePosition &position) {
  // Requests already made on this line count too, since StartIncludes will stack them all above
  // the open sources.
  if (FSources.size() + FIncludeRequests.size() >= size_t(MaxSourceDepth)) {
    ReportIncludeError(msg::IncludeTooDeep, fileName, includer, position);
    return;
  }
  // The depth limit alone would let a file that includes itself twice double the reads at each
  // level; this count bounds the total.
  if (FIncludeCount >= MaxIncludeCount) {
    ReportIncludeError(msg::TooManyIncludes, fileName, includer, position);
    return;
  }
  std::string path;
  const char *failure = nullptr;
  if (!ResolveInclude(fileName, includer, path, failure)) {
    ReportIncludeError(failure, fileName, includer, position);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened has its fail state set without end-of-file, and is reported. An
  // empty file leaves the stream good and is included as empty text.
  if (!in.good() && !in.eof()) {
    ReportIncludeError(msg::IncludeUnreadable, fileName, includer, position);
    return;
  }
  ++FIncludeCount;
  // The token count now is the index of the first token after the directive, which StartIncludes
  // uses to split the line.
  FIncludeRequests.push_back({path, text.str(), FTokens.size()});
}

bool TSimpleParser::IsSymbolDefined(std::string_view name) const {
  int index = 0;
  return FDefinedSymbols.Find(name, index);
}

void TSimpleParser::DefineSymbol(std::string_view name) { FDefinedSymbols.Add(std::string(name)); }

void TSimpleParser::UndefineSymbol(std::string_view name) {
  int index = 0;
  if (FDefinedSymbols.Find(name, index))
    FDefinedSymbols.Delete(index);
}

// Once the parse has run past the end 50 times, expectations do nothing;
// the out text is then empty rather than left as it was.
bool TSimpleParser::ReachedEndLimit(std::string &text) {
  if (FEndOfFileCount < 50)
    return false;
  text.clear();
  return true;
}

// Reports a failed expectation and, the first time a token fails, puts a substitute in front of
// it. The callers then give the substitute the kind and text they wanted, so the parser can go on
// as if the token had been there.
void TSimpleParser::FailExpectation(TToken *token, const std::string &expected) {
  // ReachedEndLimit lets an expectation start at a count of 49; its read makes that 50, and the
  // failure ends here with the end-of-file error. No substitute is made.
  if (token->Kind == TTokenKind::EndOfFile && FEndOfFileCount > 49) {
    StepBack();
    TSourcePosition position;
    GetPosition(position);
    HandleError(std::make_unique<TEndOfFileError>(GetEndOfFileMessage(), IsServerSide(), FMainSourceName, position));
    return;
  }
  // A token that failed before gets neither a second error nor another substitute. The caller
  // changes and consumes the token itself, so the parse moves forward instead of failing on it
  // forever.
  if (token->IsErrorReported())
    return;
  HandleError(std::make_unique<TParserError>(std::string(msg::Expected) + " \"" + expected + "\" " + msg::ButFound +
                                                 " \"" + token->Text + "\"",
                                             IsServerSide(), SourceNameOf(token), token->Position));
  token->Flags |= tfErrorReported;
  TToken *substitute = NewToken();
  substitute->Position = token->Position;
  substitute->Flags = tfErrorReported;
  substitute->Source = token->Source;
  // The failed token moves up one place and is read next. If ";" is expected at index 7 and "end"
  // is found, the substitute becomes 7 and "end" becomes 8, where the following expectation may
  // well accept it.
  FTokens.insert(FTokens.begin() + FCurrent, substitute);
}

void TSimpleParser::ExpectKind(std::string &text, TTokenKindSet kinds) {
  if (ReachedEndLimit(text))
    return;
  ReadNextToken();
  TToken *token = CurrentToken();
  if (!token) {
    text.clear();
    return;
  }
  const bool wantsIdentifier = KindInSet(TTokenKind::Identifier, kinds);
  // A reserved word passes where an identifier is wanted, and keeps its own kind; OnTokenCheck,
  // when set, gets to see it.
  const bool accepted =
      KindInSet(token->Kind, kinds) || (token->Kind == TTokenKind::ReservedWord && wantsIdentifier);
  if (accepted && wantsIdentifier && OnTokenCheck)
    OnTokenCheck(*this, token, std::string());
  if (!accepted) {
    const std::string found = token->Text;
    // FTokens grows only when FailExpectation inserted a substitute, which tells that case from a
    // token already reported.
    const size_t before = FTokens.size();
    FailExpectation(token, TokenKindsText(kinds));
    const bool substituted = FTokens.size() > before;
    TToken *current = CurrentToken();
    // Only an error handler that does not raise the end-of-file error
    // comes back here without a current token.
    if (!current) {
      text.clear();
      return;
    }
    // The first wanted kind in the order of SubstituteKinds wins: for Number or Identifier it is
    // Identifier.
    for (TTokenKind kind : SubstituteKinds)
      if (KindInSet(kind, kinds)) {
        current->Kind = kind;
        break;
      }
    // Only a substitute gets a made-up text. A real token that failed before changes its kind but
    // keeps what the source says.
    if (substituted) {
      switch (current->Kind) {
      case TTokenKind::String:
        current->Text.clear();
        break;
      case TTokenKind::Identifier:
        current->Text = msg::SyntaxErrorName;
        break;
      case TTokenKind::Number:
        current->Text = "0";
        break;
      case TTokenKind::Comment:
      case TTokenKind::Symbol:
      case TTokenKind::ReservedWord:
      case TTokenKind::WhiteSpace:
      case TTokenKind::EndOfFile:
      case TTokenKind::None:
        current->Text = found;
        break;
      }
    }
  }
  TToken *current = CurrentToken();
  text = current->Text;
  TokenConsumed(current);
}

void TSimpleParser::ExpectText(std::string &text, const std::vector<std::string> &texts, int lastIndex) {
  if (ReachedEndLimit(text))
    return;
  ReadNextToken();
  TToken *token = CurrentToken();
  if (!token) {
    text.clear();
    return;
  }
  const int last = std::min(lastIndex, int(texts.size()) - 1);
  // A lastIndex of -1, or a single empty text, accepts whatever token comes next. Otherwise texts
  // 0 to last are compared without case.
  bool matches = lastIndex == -1 || (lastIndex == 0 && !texts.empty() && texts[0].empty());
  for (int i = 0; !matches && i <= last; ++i)
    matches = rtl::SameText(token->Text, texts[size_t(i)]);
  if (!matches) {
    if (OnUnexpectedText)
      OnUnexpectedText(*this, token, lastIndex, texts);
    std::string expected;
    for (int i = 0; i <= last; ++i)
      if (!texts[size_t(i)].empty())
        expected += texts[size_t(i)] + ", ";
    // The texts "a" and "b" have given "a, b, " here; trimming and dropping the last comma leave
    // "a, b".
    expected = rtl::Trim(expected);
    if (!expected.empty() && expected.back() == ',')
      expected.pop_back();
    FailExpectation(token, expected);
    TToken *current = CurrentToken();
    if (!current) {
      text.clear();
      return;
    }
    // After a failure the caller receives the first text, so the order of texts matters. Unlike
    // ExpectKind, this also overwrites a real token that was reported before.
    current->Text = last >= 0 ? texts[0] : std::string();
    current->Kind = TTokenKind::Identifier;
  }
  TToken *current = CurrentToken();
  text = current->Text;
  TokenConsumed(current);
}

// Predefined symbols and the code parser.

std::vector<std::string> PredefinedSymbols(const TSymbolTarget &target, bool serverSide) {
  // Entries may be empty when the target leaves a field blank; the TSimpleCodeParser constructor
  // skips those.
  std::vector<std::string> symbols = {target.TargetPlatform, target.PlatformCompiler, target.TargetProcessor};
  if (rtl::SameText(target.TargetPlatform, "WIN32"))
    symbols.emplace_back("MSWINDOWS");
  else if (rtl::SameText(target.TargetPlatform, "Linux"))
    symbols.emplace_back("UNIX");
  symbols.emplace_back(serverSide ? "Server" : "Browser");
  // This depends on the target, not on the side being parsed: the browser side of a target with a
  // server side gets both "Browser" and "Palvo".
  symbols.emplace_back(target.HasServerSide ? "Palvo" : "Quendrel");
  if (runtime::IsLibraryVapp(target.VappType))
    symbols.emplace_back("PLUGIN_VAPP");
  rtl::TStringList defines;
  defines.SetText(target.Defines);
  for (int i = 0; i < defines.Count(); ++i) {
    std::string define = rtl::Trim(defines.Get(i));
    if (!define.empty())
      symbols.push_back(std::move(define));
  }
  return symbols;
}

namespace {

// Runs while the base class is being initialised, so an unknown language code throws before a
// parser with a null syntax can exist.
TBravelSyntax *CodeParserSyntax(int language) {
  TBravelSyntax *syntax = SyntaxForLanguage(language);
  if (!syntax)
    throw rtl::EInvalidOperation(msg::UnknownLanguage + std::to_string(language));
  return syntax;
}

// Each thread has its own pointer, so parses on different threads do not share a count by
// accident. The counter belongs to the caller and must outlive its use here; nil turns counting
// off.
thread_local int64_t *ThreadRunLineCounter = nullptr;

} // namespace

void SetRunLineCounter(int64_t *counter) { ThreadRunLineCounter = counter; }
int64_t *RunLineCounter() { return ThreadRunLineCounter; }

TSimpleCodeParser::TSimpleCodeParser(model::TProgramme *programme, int language, const TSymbolTarget &target)
    : TSimpleParser(CodeParserSyntax(language)), FProgramme(programme), FLanguage(language) {
  // Without a programme no symbols are predefined and FServerSide keeps its initial value.
  if (!programme)
    return;
  FServerSide = programme->IsServerSide();
  for (const std::string &symbol : PredefinedSymbols(target, FServerSide))
    if (!symbol.empty())
      DefineSymbol(symbol);
}

// ReadMoreTokens calls this after each line read, so lines of include files are counted as well.
void TSimpleCodeParser::LineRead() {
  if (ThreadRunLineCounter)
    ++*ThreadRunLineCounter;
}

void TSimpleCodeParser::HandleDirective(const std::string &name, const std::string &arguments,
                                        const TSourcePosition &position) {
  if (OnDirective)
    OnDirective(name, arguments, position);
}

} // namespace bravel::compiler::frontend
