// Syntax-highlighting parsers: per-line scanners that turn one line of text
// and the state left by the line before into runs of token classes and the
// state handed to the next line. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::editor {

// The numbers are the editor's style numbers: never renumber.
enum class THighlightClass : uint8_t {
  None = 0,
  String = 1,
  Comment = 2,
  Identifier = 3,
  Integer = 4,      // also hexadecimal numbers and colour literals
  Real = 5,
  Reserved = 6,     // in XML and HTML: attribute name
  Symbol = 7,
  AsmDirective = 8, // also assembler labels, C-like preprocessor lines, XML tag delimiters
  AsmText = 9,      // also XML tag names
  DocComment = 10,
};

// Scanner states carried from one line to the next. The numbers show in the
// lexer dumps and in the editor's per-line state: never renumber.
enum THighlightState : int {
  StateNormal = 0,
  StateBraceComment = 1,
  StateBlockComment = 2,
  StateTag = 3,
  StateAsm = 4,
  StateAsmBraceComment = 5,
  StateAsmBlockComment = 7,
  StateDocComment = 11,
  StateEmbeddedScript = 12,
  StateEmbeddedScriptComment = 13,
  StateAttributeValue = 15,
  StateMarkupComment = 16,
  StateCssValue = 18,
  StatePreprocessor = 20,
  StateDoubleQuoted = 21,
  StateSingleQuoted = 22,
};

// One token: a byte range of the line and its class.
struct TTokenRun {
  uint32_t Start = 0;
  uint32_t Length = 0;
  THighlightClass Class = THighlightClass::None;
  bool operator==(const TTokenRun &) const = default;
};

// Every kind of text the editor colours.
enum class THighlightLanguage : uint8_t {
  Delphi,     // design-time Object Pascal
  JavaScript,
  Xml,
  Html,
  Css,
  Pascal,     // the four dialects
  Basic,
  CSharp,
  Java,
  Sql,        // the SQL text of queries
  LastLanguage = Sql,
};

// The language's name as the dump tool and the golden files spell it
// ("pascal", "basic", "csharp", "java", "delphi", "javascript", "xml",
// "html", "css", "sql").
std::string_view LanguageName(THighlightLanguage language);
bool LanguageFromName(std::string_view name, THighlightLanguage &language);

// A highlighting parser. Stateless between calls: every call scans one line
// from the given state, so one parser serves any number of sources on any
// thread. Scanning is linear in the line's length.
class THighlightParser {
public:
  virtual ~THighlightParser() = default;

  // Appends the tokens of the line (without its line break) to runs and
  // returns the state at its end. Blanks and control characters get no run.
  virtual int ScanLine(std::string_view line, int state, std::vector<TTokenRun> &runs) const = 0;

  THighlightLanguage Language() const { return FLanguage; }

protected:
  explicit THighlightParser(THighlightLanguage language) : FLanguage(language) {}

private:
  THighlightLanguage FLanguage;
};

// A new parser for the language.
std::unique_ptr<THighlightParser> CreateHighlightParser(THighlightLanguage language);

// The dialect parsers know whether they colour a server view (the module
// designer frame sets it); the rules do not depend on it yet.
class TBravelLanguageVisualParser : public THighlightParser {
public:
  bool ServerView() const { return FServerView; }
  void SetServerView(bool serverView) { FServerView = serverView; }

protected:
  using THighlightParser::THighlightParser;

private:
  bool FServerView = true;
};

#define BRAVEL_HIGHLIGHT_PARSER(Name, Base, Lang)                              \
  class Name : public Base {                                                   \
  public:                                                                      \
    Name() : Base(THighlightLanguage::Lang) {}                                 \
    int ScanLine(std::string_view line, int state,                             \
                 std::vector<TTokenRun> &runs) const override;                 \
                                                                               \
  protected:                                                                   \
    using Base::Base;                                                          \
  }

BRAVEL_HIGHLIGHT_PARSER(TBRDelphiParser, THighlightParser, Delphi);
BRAVEL_HIGHLIGHT_PARSER(TBRJavaScriptParser, THighlightParser, JavaScript);
BRAVEL_HIGHLIGHT_PARSER(TBRXmlParser, THighlightParser, Xml);
BRAVEL_HIGHLIGHT_PARSER(TBRCssParser, THighlightParser, Css);
BRAVEL_HIGHLIGHT_PARSER(TDSharpVisualParser, TBravelLanguageVisualParser, Pascal);
BRAVEL_HIGHLIGHT_PARSER(TBravelBasicVisualParser, TBravelLanguageVisualParser, Basic);
BRAVEL_HIGHLIGHT_PARSER(TCSharpVisualParser, TBravelLanguageVisualParser, CSharp);
BRAVEL_HIGHLIGHT_PARSER(TJavaVisualParser, TBravelLanguageVisualParser, Java);
// SQL: keywords, '...' strings (quotes doubled inside), identifiers quoted
// by double quotes, back-quotes or brackets, numbers, "--" line comments
// and "/* */" comments spanning lines.
BRAVEL_HIGHLIGHT_PARSER(TSQLVisualParser, THighlightParser, Sql);

// HTML is coloured by the XML rules.
class TBRHtmlParser : public TBRXmlParser {
public:
  TBRHtmlParser() : TBRXmlParser(THighlightLanguage::Html) {}
};

#undef BRAVEL_HIGHLIGHT_PARSER

// Folding regions: +1 when the line opens a region ("{$REGION" in Pascal,
// "#Region" in Basic, "#region" in C#, Java and JavaScript, ignoring case
// and leading blanks), -1 when it closes one, else 0.
int RegionDelta(THighlightLanguage language, std::string_view line);

// Helpers of the code designer and the designers.

// Drops the pattern's first two characters (a star and a point before an
// extension) and compares the rest, ignoring case, with the same number of
// characters at the end of the name.
bool MatchesNamePattern(std::string_view name, std::string_view pattern);
void StringToResult(std::string_view text, std::string &result);

} // namespace bravel::editor
