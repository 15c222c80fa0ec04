// Syntax descriptions of the four dialects and the reserved-word test.
#include "compiler/frontend/BravelSyntax.h"

#include "compiler/frontend/Messages.h"
#include "foundation/Folders.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

namespace bravel::compiler::frontend {

namespace {

// Holds the lexical rules of Pascal, Basic, C# and Java: quotes, comment marks, symbols,
// directives and reserved words. Constructors set the fixed marks, while the word lists are filled
// by virtual methods on first request, each behind its own once flag. Reserved words come from a
// section of a text file, so the file has to be chosen before they are first asked for. One
// description per language is shared by the whole process and made under a lock, and the
// reserved-identifier test at the end draws on these shared objects.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Changes A to Z only, independent of the locale, so the bytes of non-ASCII characters pass
// through as they are.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char &c : lower)
    c = LowerAscii(c);
  return lower;
}

// Gives -1 for a character that is no hexadecimal digit, which lets callers test and convert with
// the same function; B gives 11.
int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

void AddAll(foundation::TBRStringList &list, std::initializer_list<const char *> items) {
  for (const char *item : items)
    list.Add(item);
}

std::unique_ptr<foundation::TBRStringList> NewSortedList(bool caseSensitive) {
  auto list = std::make_unique<foundation::TBRStringList>();
  list->ExactFind = caseSensitive;
  list->SetCaseSensitive(caseSensitive);
  // With this setting a sorted list silently drops a word that is added twice.
  list->Duplicates = rtl::TDuplicates::dupIgnore;
  list->SetSorted(true);
  return list;
}

std::mutex &ReservedFileLock() {
  static std::mutex lock;
  return lock;
}
// Returns a reference to the shared setting, so a caller has to hold ReservedFileLock for as long
// as it uses it.
std::string &ReservedFileSetting() {
  static std::string file;
  return file;
}

} // namespace

// Returns a copy made under the lock, so a later change of the setting cannot touch the caller's
// string.
std::string ReservedWordsFile() {
  std::lock_guard<std::mutex> guard(ReservedFileLock());
  if (!ReservedFileSetting().empty())
    return ReservedFileSetting();
  return foundation::SystemFolder() + "/ReservedWords.txt";
}

// An empty name brings back the default file in the system folder. Descriptions that have already
// read their words, or were given a file of their own, are not affected.
void SetReservedWordsFile(std::string fileName) {
  std::lock_guard<std::mutex> guard(ReservedFileLock());
  ReservedFileSetting() = std::move(fileName);
}

TBravelSyntax::TBravelSyntax(std::string reservedWordsFile) : FReservedWordsFile(std::move(reservedWordsFile)) {}

TBravelSyntax::~TBravelSyntax() = default;

// The process-wide setting is consulted when the words are read, not when the description is
// constructed.
std::string TBravelSyntax::ReservedFile() const {
  return FReservedWordsFile.empty() ? ReservedWordsFile() : FReservedWordsFile;
}

// The text starts after the opening quote, and the result counts the characters used, closing
// quote included. For it''s' with a single quote the value is it's and the result 6. Zero means
// that no closing quote was found, which an empty string cannot be mistaken for, as it gives 1.
size_t TBravelSyntax::ParseStringBody(std::string_view text, char quote, std::string &value) const {
  value.clear();
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        value += quote;
        i += 2;
        continue;
      }
      return i + 1;
    }
    value += c;
    ++i;
  }
  return 0;
}

// Same contract as the base method, but backslashes do the escaping and a doubled quote does not:
// the first unescaped quote ends the string.
size_t TCSharpSyntax::ParseStringBody(std::string_view text, char quote, std::string &value) const {
  value.clear();
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == quote)
      return i + 1;
    // A backslash that is the last character has nothing to escape and is kept as an ordinary
    // character.
    if (c != '\\' || i + 1 == text.size()) {
      value += c;
      ++i;
      continue;
    }
    const char e = text[i + 1];
    i += 2;
    switch (e) {
    case '0':
      value += '\0';
      break;
    case 'a':
      value += '\a';
      break;
    case 'b':
      value += '\b';
      break;
    case 'f':
      value += '\f';
      break;
    case 'n':
      value += '\n';
      break;
    case 'r':
      value += '\r';
      break;
    case 't':
      value += '\t';
      break;
    case 'v':
      value += '\v';
      break;
    case 'x':
      // Takes exactly two hexadecimal digits: \x41 gives 4 * 16 + 1 = 65, the letter A. Without
      // two digits the x is kept and reading goes on right after it.
      if (i + 1 < text.size() && HexValue(text[i]) >= 0 && HexValue(text[i + 1]) >= 0) {
        value += char(HexValue(text[i]) * 16 + HexValue(text[i + 1]));
        i += 2;
      } else {
        value += 'x';
      }
      break;
    default:
      // The backslash is dropped and the character kept, which is how escaped quotes and
      // backslashes get into the value.
      value += e;
      break;
    }
  }
  return 0;
}

void TBravelSyntax::BuildSymbols() const {
  // Threads that arrive during the first build wait until it is finished, so none of them sees
  // half-filled tables.
  std::call_once(FSymbolsOnce, [this] {
    auto list = NewSortedList(false);
    FillSymbols(*list);
    // None of the symbol lists contains a tab, so it is marked by hand.
    FSymbolStartChars['\t'] = true;
    for (int i = 0; i < list->Count(); ++i) {
      const std::string symbol = list->Get(i);
      if (symbol.empty())
        continue;
      FSymbolStartChars[uint8_t(symbol[0])] = true;
      // The pair's index is the first byte times 256 plus the second, so := sets bit 58 * 256 + 61
      // = 14909. The case variants matter only for a symbol that contains letters.
      if (symbol.size() == 2)
        for (const char first : {symbol[0], LowerAscii(symbol[0]), UpperAscii(symbol[0])})
          for (const char second : {symbol[1], LowerAscii(symbol[1]), UpperAscii(symbol[1])})
            FTwoCharSymbols.set(size_t(uint8_t(first)) << 8 | uint8_t(second));
    }
    FSymbols = std::move(list);
  });
}

void TBravelSyntax::BuildReservedWords() const {
  std::call_once(FReservedOnce, [this] {
    auto list = NewSortedList(false);
    FillReservedWords(*list);
    for (int i = 0; i < list->Count(); ++i) {
      FReservedLower.push_back(LowerAscii(list->Get(i)));
      FLongestReserved = std::max(FLongestReserved, FReservedLower.back().size());
    }
    // The size is a power of two so that a mask can replace the division, and at least twice the
    // word count so that a free slot always ends a failed search. 100 words give 256 slots.
    size_t slots = 16;
    while (slots < FReservedLower.size() * 2)
      slots *= 2;
    FReservedSlots.assign(slots, -1);
    for (size_t i = 0; i < FReservedLower.size(); ++i) {
      size_t slot = ReservedHash(FReservedLower[i]) & (slots - 1);
      // A taken slot sends the word on to the next one, wrapping at the end; a lookup has to use
      // the same hash and the same steps.
      while (FReservedSlots[slot] != -1)
        slot = (slot + 1) & (slots - 1);
      FReservedSlots[slot] = int32_t(i);
    }
    FReservedWords = std::move(list);
  });
}

// Builds the symbols and reserved words ahead of their first use. The directives are still built
// on demand.
void TBravelSyntax::Prepare() const {
  BuildSymbols();
  BuildReservedWords();
}

const foundation::TBRStringList &TBravelSyntax::GetSymbols() const {
  BuildSymbols();
  return *FSymbols;
}

const std::array<bool, 256> &TBravelSyntax::GetSymbolStartChars() const {
  BuildSymbols();
  return FSymbolStartChars;
}

const foundation::TBRStringList &TBravelSyntax::GetReservedWords() const {
  BuildReservedWords();
  return *FReservedWords;
}

const foundation::TBRStringList &TBravelSyntax::GetDirectives() const {
  std::call_once(FDirectivesOnce, [this] {
    // Unlike the other two lists this one is case-sensitive, and its words are written in lower
    // case.
    auto list = NewSortedList(true);
    FillDirectives(*list);
    FDirectiveWords = std::move(list);
  });
  return *FDirectiveWords;
}

void TBravelSyntax::ReadReservedSection(foundation::TBRStringList &list, std::string_view header,
                                        bool lowerCase) const {
  const std::string fileName = ReservedFile();
  std::error_code error;
  // A missing file raises no error and leaves the list empty. The once flag is set all the same,
  // so a file that appears later is not read by this description.
  if (!std::filesystem::is_regular_file(fileName, error))
    return;
  rtl::TStringList lines;
  lines.LoadFromFile(fileName);
  int i = 0;
  while (i < lines.Count() && !rtl::SameText(lines.Get(i), header))
    ++i;
  // Steps past the header line. When the header was not found the index is already at the end and
  // nothing is added. The next line starting with a bracket closes the section.
  for (++i; i < lines.Count(); ++i) {
    const std::string line = lines.Get(i);
    if (!line.empty() && line[0] == '[')
      break;
    // Lines are taken untrimmed, so a word must stand alone on its line without spaces around it.
    list.Add(lowerCase ? LowerAscii(line) : line);
  }
}

// Pascal

TPascalSyntax::TPascalSyntax(std::string reservedWordsFile) : TBravelSyntax(std::move(reservedWordsFile)) {
  FLanguage = TLanguage::Pascal;
  FStringQuote = '\'';
  FSecondStringQuote = 0;
  FEscapeOpen = "\"";
  FEscapeClose = "\"";
  FBlockCommentOpen = "{";
  FBlockCommentClose = "}";
  FBlockCommentOpen2 = "(*";
  FBlockCommentClose2 = "*)";
  FLineComment = "//";
  // Begins with the same characters as the block comment opener, so a reader has to tell the
  // longer mark from the shorter one.
  FDocCommentMarker = "(**";
  FSecondCommentMarker = "(*!";
  FHasStatementSeparators = 1;
}

// A two-character entry also feeds the pair table in BuildSymbols. A longer one would only mark
// its first character there.
void TPascalSyntax::FillSymbols(foundation::TBRStringList &list) const {
  AddAll(list, {" ", "'", "(", ")", "*", "+", ",", "-", ".", "/", ":", ";", "<", "=", ">", "@", "[",
                "]", "^", "{", "}", "(*", "(.", "*)", ".)", "..", "//", ":=", "<=", ">=", "<>", "@@", "&"});
}

void TPascalSyntax::FillReservedWords(foundation::TBRStringList &list) const {
  ReadReservedSection(list, "[DSharpReserved]", true);
}

void TPascalSyntax::FillDirectives(foundation::TBRStringList &list) const {
  AddAll(list, {"cdecl", "inline", "abstract", "register", "dynamic", "virtual", "export", "external", "far",
                "forward", "message", "override", "overload", "openparameter", "pascal", "reintroduce",
                "safecall", "stdcall", "dispid", "assembler", "javascript"});
}

// Basic

TBasicSyntax::TBasicSyntax(std::string reservedWordsFile) : TBravelSyntax(std::move(reservedWordsFile)) {
  FLanguage = TLanguage::Basic;
  FStringQuote = '"';
  FSecondStringQuote = 0;
  FEscapeOpen = "[";
  FEscapeClose = "]";
  FBlockCommentOpen = "/*";
  FBlockCommentClose = "*/";
  FLineComment = "'";
  // The trailing space keeps a name such as REMOTE from starting a comment.
  FLineComment2 = "REM ";
  FDocCommentMarker = "/**";
  FSecondCommentMarker = "/*!";
  // In keeping with this, the symbol list below has no semicolon.
  FHasStatementSeparators = 0;
}

void TBasicSyntax::FillSymbols(foundation::TBRStringList &list) const {
  AddAll(list, {" ", "'", "(", ")", "*", "+", ",", "-", ".", "/", "\\", ":", "<", "=", ">", "@", "[", "]",
                "^", "{", "}", "(*", "(.", "*)", ".)", "..", "//", "<=", ">=", "<>", "@@", "&", "\"", ">>",
                "<<"});
}

void TBasicSyntax::FillReservedWords(foundation::TBRStringList &list) const {
  ReadReservedSection(list, "[BravelBasicReserved]", true);
}

// Basic has its own words here: mustoverride, overridable, overrides and overloads where the other
// lists have abstract, virtual, override and overload.
void TBasicSyntax::FillDirectives(foundation::TBRStringList &list) const {
  AddAll(list, {"cdecl", "inline", "mustoverride", "register", "dynamic", "overridable", "export", "external",
                "far", "forward", "javascript", "message", "overrides", "overloads", "openparameter", "pascal",
                "reintroduce", "safecall", "stdcall", "dispid", "assembler"});
}

// Shared by C# and Java, which pass their language in and supply their own section of reserved
// words.
TCurlySyntax::TCurlySyntax(TLanguage language, std::string reservedWordsFile)
    : TBravelSyntax(std::move(reservedWordsFile)) {
  FLanguage = language;
  FStringQuote = '"';
  FSecondStringQuote = '\'';
  FEscapeOpen = "@";
  FEscapeClose = "@";
  FBlockCommentOpen = "/*";
  FBlockCommentClose = "*/";
  FLineComment = "//";
  FDocCommentMarker = "/**";
  FSecondCommentMarker = "/*!";
  FHasStatementSeparators = 1;
}

void TCurlySyntax::FillSymbols(foundation::TBRStringList &list) const {
  AddAll(list, {" ", "'", "(", ")", "*", "++", "--", "+", ",", "-", ".", "/", "%", ":", ";", "<", "=", "==", ">",
                "[", "]", "^", "{", "}", "(.", ".)", "..", "//", "<=", ">=", "!=", "&", "&&", "||", "!", "~",
                ">>", "<<", "\""});
}

void TCurlySyntax::FillDirectives(foundation::TBRStringList &list) const {
  AddAll(list, {"cdecl", "inline", "register", "abstract", "dynamic", "virtual", "export", "external", "far",
                "forward", "message", "override", "overload", "openparameter", "pascal", "reintroduce",
                "safecall", "stdcall", "dispid", "assembler", "javascript"});
}

TCSharpSyntax::TCSharpSyntax(std::string reservedWordsFile)
    : TCurlySyntax(TLanguage::CSharp, std::move(reservedWordsFile)) {}

void TCSharpSyntax::FillReservedWords(foundation::TBRStringList &list) const {
  // The words keep the file's spelling in the list, although BuildReservedWords puts them into its
  // hash table in lower case.
  ReadReservedSection(list, "[CSharpReserved]", false);
}

TJavaSyntax::TJavaSyntax(std::string reservedWordsFile) : TCurlySyntax(TLanguage::Java, std::move(reservedWordsFile)) {}

void TJavaSyntax::FillReservedWords(foundation::TBRStringList &list) const {
  ReadReservedSection(list, "[JavaReserved]", false);
}

// The process-wide descriptions. Made under a lock because the main thread
// and the compilation threads may ask for them first at the same time.

namespace {

struct TSyntaxSingletons {
  std::mutex Lock;
  // Indexed by the numeric value of TLanguage, which therefore has to stay within 0 to 3.
  std::unique_ptr<TBravelSyntax> Items[4];
};

TSyntaxSingletons &Singletons() {
  static TSyntaxSingletons singletons;
  return singletons;
}

TBravelSyntax *Singleton(TLanguage language) {
  TSyntaxSingletons &all = Singletons();
  // Held only while the object is made. Constructors read no file, and the word lists are built
  // later under their own once flags.
  std::lock_guard<std::mutex> guard(all.Lock);
  std::unique_ptr<TBravelSyntax> &item = all.Items[int(language)];
  // Also true after FreeSyntaxDescriptions, so the next request makes a fresh description.
  if (!item) {
    switch (language) {
    case TLanguage::Pascal:
      item = std::make_unique<TPascalSyntax>();
      break;
    case TLanguage::Basic:
      item = std::make_unique<TBasicSyntax>();
      break;
    case TLanguage::CSharp:
      item = std::make_unique<TCSharpSyntax>();
      break;
    case TLanguage::Java:
      item = std::make_unique<TJavaSyntax>();
      break;
    }
  }
  return item.get();
}

} // namespace

TBravelSyntax *GetPascalSyntax() { return Singleton(TLanguage::Pascal); }
TBravelSyntax *GetBasicSyntax() { return Singleton(TLanguage::Basic); }
TBravelSyntax *GetCSharpSyntax() { return Singleton(TLanguage::CSharp); }
TBravelSyntax *GetJavaSyntax() { return Singleton(TLanguage::Java); }

// A number outside 0 to 3 gives a null pointer, which the caller has to expect.
TBravelSyntax *SyntaxForLanguage(int language) {
  if (language < 0 || language > 3)
    return nullptr;
  return Singleton(TLanguage(language));
}

// Pointers handed out earlier dangle after this, including the one each parser keeps, so no parser
// may still be in use. Descriptions made afterwards read the reserved-word file again.
void FreeSyntaxDescriptions() {
  TSyntaxSingletons &all = Singletons();
  std::lock_guard<std::mutex> guard(all.Lock);
  for (auto &item : all.Items)
    item.reset();
}

bool IsReservedIdentifier(std::string_view name, std::string &message, int language) {
  message.clear();
  // Pascal's words are reserved whatever the language, and system is reserved even when the word
  // file is missing.
  bool reserved = rtl::SameText(name, "system") || GetPascalSyntax()->IsReservedWord(name);
  // Language 0 has been covered by the Pascal test above. The range check also keeps
  // SyntaxForLanguage from returning a null pointer here.
  if (!reserved && language >= 1 && language <= 3)
    reserved = SyntaxForLanguage(language)->IsReservedWord(name);
  if (reserved)
    message = "\"" + std::string(name) + msg::ReservedForInternalUse;
  return reserved;
}

} // namespace bravel::compiler::frontend
