// The working parser: reads tokens through a stack of tokenizers (the main
// source and its included files), keeps the defined conditional symbols, and
// expects kinds or texts, recovering with substitute tokens. The code parser
// on top belongs to a programme and a language.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/frontend/AbstractParser.h"
#include "foundation/BRClasses.h"
#include "runtime/catalog/VappType.h"

namespace bravel::compiler::model {
class TProgramme;
}

namespace bravel::compiler::frontend {

class TTokenizer;

class TSimpleParser : public TAbstractParser {
public:
  using TUnexpectedTextEvent = std::function<void(TSimpleParser &, TToken *, int lastIndex,
                                                  const std::vector<std::string> &texts)>;

  // Included files may nest this deep.
  static constexpr int MaxSourceDepth = 32;
  // A parse reads at most this many include files, so that files that
  // include each other several times cannot grow the parse without bound.
  static constexpr int MaxIncludeCount = 4096;

  explicit TSimpleParser(TBravelSyntax *syntax);
  ~TSimpleParser() override;

  // Begins a source. Given while another is being read (an included file),
  // the tokens already read beyond the current one are held back until it
  // ends.
  void SetSource(const std::string &name, rtl::TStream &stream) override;
  void SetSourceText(const std::string &name, std::string text);
  void ReadNextToken() override;
  void ExpectKind(std::string &text, TTokenKindSet kinds) override;
  void ExpectKindOf(TTokenKindSet kinds, std::string &text) override { ExpectKind(text, kinds); }
  void ExpectText(std::string &text, const std::vector<std::string> &texts, int lastIndex) override;
  void ExpectTextOf(const std::vector<std::string> &texts, int lastIndex, std::string &text) override {
    ExpectText(text, texts, lastIndex);
  }
  std::string GetSourceName() const override;
  // The name of the source a token of this parser was read from.
  const std::string &SourceNameOf(const TToken *token) const;
  // Directives the tokenizer does not handle itself; nothing here.
  virtual void HandleDirective(const std::string &name, const std::string &arguments,
                               const TSourcePosition &position);
  // Called with the token an expectation has just taken; nothing here.
  virtual void TokenConsumed(TToken *token);

  bool IsSymbolDefined(std::string_view name) const;
  void DefineSymbol(std::string_view name);
  void UndefineSymbol(std::string_view name);
  const foundation::TBRStringList &DefinedSymbols() const { return FDefinedSymbols; }
  const std::string &MainSourceName() const { return FMainSourceName; }
  // The source stack; the source being read is at index 0.
  int SourceCount() const { return int(FSources.size()); }
  TTokenizer *SourceAt(int index) const;

  // The folders include files may come from: the project's and the search
  // folders. The main source's own folder is always one of them. A name is
  // looked up beside the including source, then in each folder in order.
  void SetIncludeFolders(std::vector<std::string> folders);
  const std::vector<std::string> &IncludeFolders() const { return FIncludeFolders; }
  // The folder of the main source when its name carries none (a unit named
  // by its unit name). Without it, and without a folder in the name, the
  // main source has no folder of its own: its includes come from the
  // include folders only, never from the working folder.
  void SetSourceFolder(std::string folder) { FSourceFolder = std::move(folder); }
  // An include directive of the source named includer at position. The
  // file is read after the directive's line, so its tokens take the place of
  // the directive; a file that cannot be used is one located error.
  void RequestInclude(const std::string &fileName, const std::string &includer, const TSourcePosition &position);

  TUnexpectedTextEvent OnUnexpectedText;

private:
  struct TIncludeRequest {
    std::string Name;
    std::string Text;
    size_t FirstHeldToken;
  };

  void ReadMoreTokens();
  void PushSource(std::unique_ptr<TTokenizer> tokenizer);
  void StartIncludes();
  bool ReachedEndLimit(std::string &text);
  void FailExpectation(TToken *token, const std::string &expected);
  void ReportIncludeError(const char *message, const std::string &fileName, const std::string &includer,
                          const TSourcePosition &position);
  bool ResolveInclude(const std::string &fileName, const std::string &includer, std::string &path,
                      const char *&failure) const;
  // The main source's folder, absolute; empty when it has none.
  std::string MainSourceFolder() const;

  // The source being read is the last entry.
  std::vector<std::unique_ptr<TTokenizer>> FSources;
  foundation::TBRStringList FDefinedSymbols;
  std::string FMainSourceName;
  std::string FSourceFolder;
  std::vector<std::string> FIncludeFolders;
  std::vector<TIncludeRequest> FIncludeRequests;
  // The include files read, in order: a token's Source less one indexes it.
  std::vector<std::string> FIncludeNames;
  int FIncludeCount = 0;
};

// What a programme's predefined conditional symbols come from: the
// project's target, compiler and processor options, its application kind,
// its plug-in type and its own defines (one per line). The defaults are
// this platform's.
struct TSymbolTarget {
  std::string TargetPlatform = "Linux";
  std::string PlatformCompiler = "FPC";
  std::string TargetProcessor = "x86_64";
  bool HasServerSide = true;
  runtime::TVappType VappType = runtime::TVappType::wvStandAlone;
  std::string Defines;
};

// The predefined symbols of a programme's side, in the order they are
// defined.
std::vector<std::string> PredefinedSymbols(const TSymbolTarget &target, bool serverSide);

// The compiler's parser over one unit of a programme in one language.
class TSimpleCodeParser : public TSimpleParser {
public:
  // Without programme there are no predefined symbols and the side is the
  // server's. An unknown language raises EInvalidOperation.
  TSimpleCodeParser(model::TProgramme *programme, int language, const TSymbolTarget &target = {});

  void LineRead() override;
  bool IsServerSide() const override { return FServerSide; }
  // Fires OnDirective.
  void HandleDirective(const std::string &name, const std::string &arguments,
                       const TSourcePosition &position) override;

  model::TProgramme *Programme() const { return FProgramme; }
  int Language() const { return FLanguage; }

private:
  model::TProgramme *FProgramme;
  int FLanguage;
  bool FServerSide = true;
};

// The count of source lines read by the calling thread's compilation run: a
// run points it at its counter for the time it runs (nil ends that).
void SetRunLineCounter(int64_t *counter);
int64_t *RunLineCounter();

} // namespace bravel::compiler::frontend
