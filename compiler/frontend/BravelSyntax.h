// Syntax descriptions of the four source dialects (quotes, escapes, comment
// markers, symbols, reserved and directive words) and the reserved-word test.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/BRClasses.h"

namespace bravel::compiler::frontend {

// Language codes of source units.
enum class TLanguage : uint8_t { Pascal = 0, Basic = 1, CSharp = 2, Java = 3 };

// What differs between the dialects at the level of characters and words.
// Descriptions are made once per process and only read afterwards; their
// lists are built on first use, safely from any thread.
class TBravelSyntax {
public:
  // reservedWordsFile: the file the dialect reads its reserved words from;
  // empty means ReservedWordsFile() at the time the list is built.
  explicit TBravelSyntax(std::string reservedWordsFile = {});
  TBravelSyntax(const TBravelSyntax &) = delete;
  TBravelSyntax &operator=(const TBravelSyntax &) = delete;
  virtual ~TBravelSyntax();

  // The body of a string after its opening quote: answers the 1-based
  // position of the closing quote in text, or 0 when there is none, and the
  // value read. Here a doubled quote stands for one quote.
  virtual size_t ParseStringBody(std::string_view text, char quote, std::string &value) const;
  // The directive words, sorted and compared with case; empty here.
  const foundation::TBRStringList &GetDirectives() const;

  const foundation::TBRStringList &GetSymbols() const;
  const foundation::TBRStringList &GetReservedWords() const;
  // The characters that begin a symbol, plus the tab.
  const std::array<bool, 256> &GetSymbolStartChars() const;

  // Builds the lists now (they are otherwise built on first use).
  void Prepare() const;
  // The symbol-start characters once Prepare has run, without the check.
  const bool *SymbolStartTable() const { return FSymbolStartChars.data(); }

  // Fast forms of the list lookups, for the tokenizer.
  bool IsReservedWord(std::string_view word) const {
    BuildReservedWords();
    return IsPreparedReservedWord(word);
  }
  bool IsTwoCharSymbol(char first, char second) const {
    BuildSymbols();
    return IsPreparedTwoCharSymbol(first, second);
  }
  // The same once Prepare has run, without the check.
  bool IsPreparedReservedWord(std::string_view word) const {
    if (word.size() > FLongestReserved)
      return false;
    const size_t mask = FReservedSlots.size() - 1;
    for (size_t slot = ReservedHash(word) & mask; FReservedSlots[slot] != -1; slot = (slot + 1) & mask) {
      const std::string &candidate = FReservedLower[size_t(FReservedSlots[slot])];
      if (candidate.size() != word.size())
        continue;
      size_t i = 0;
      while (i < word.size() && LowerChar(word[i]) == candidate[i])
        ++i;
      if (i == word.size())
        return true;
    }
    return false;
  }
  bool IsPreparedTwoCharSymbol(char first, char second) const {
    return FTwoCharSymbols.test(size_t(uint8_t(first)) << 8 | uint8_t(second));
  }
  bool IsSymbolStart(char c) const { return GetSymbolStartChars()[uint8_t(c)]; }

  TLanguage Language() const { return FLanguage; }
  char StringQuote() const { return FStringQuote; }
  char SecondStringQuote() const { return FSecondStringQuote; }
  char ThirdStringQuote() const { return FThirdStringQuote; }
  const std::string &EscapeOpen() const { return FEscapeOpen; }
  const std::string &EscapeClose() const { return FEscapeClose; }
  const std::string &EscapeOpen2() const { return FEscapeOpen2; }
  const std::string &EscapeClose2() const { return FEscapeClose2; }
  const std::string &BlockCommentOpen() const { return FBlockCommentOpen; }
  const std::string &BlockCommentClose() const { return FBlockCommentClose; }
  const std::string &BlockCommentOpen2() const { return FBlockCommentOpen2; }
  const std::string &BlockCommentClose2() const { return FBlockCommentClose2; }
  const std::string &LineComment() const { return FLineComment; }
  const std::string &LineComment2() const { return FLineComment2; }
  const std::string &DocCommentMarker() const { return FDocCommentMarker; }
  const std::string &SecondCommentMarker() const { return FSecondCommentMarker; }
  bool HasStatementSeparators() const { return FHasStatementSeparators != 0; }
  // Whether a line that begins with "#" and a letter is a directive line.
  bool HasDirectiveLines() const { return FLanguage != TLanguage::Pascal; }

protected:
  virtual void FillSymbols(foundation::TBRStringList &) const {}
  virtual void FillReservedWords(foundation::TBRStringList &) const {}
  virtual void FillDirectives(foundation::TBRStringList &) const {}
  // Adds the words of one section of the reserved-word file.
  void ReadReservedSection(foundation::TBRStringList &list, std::string_view header, bool lowerCase) const;
  std::string ReservedFile() const;

  TLanguage FLanguage = TLanguage::Pascal;
  char FStringQuote = '\'';
  char FSecondStringQuote = '"';
  char FThirdStringQuote = 0;
  std::string FEscapeOpen, FEscapeClose, FEscapeOpen2, FEscapeClose2;
  std::string FBlockCommentOpen, FBlockCommentClose, FBlockCommentOpen2, FBlockCommentClose2;
  std::string FLineComment = "//";
  std::string FLineComment2;
  std::string FDocCommentMarker = "(**";
  std::string FSecondCommentMarker = "(*!";
  uint8_t FHasStatementSeparators = 1;

private:
  static char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
  // The length and the first and last characters, without case: cheap, and
  // enough to spread a few hundred words over the table.
  static uint64_t ReservedHash(std::string_view word) {
    if (word.empty())
      return 0;
    const uint64_t ends = uint64_t(uint8_t(LowerChar(word.front()))) << 8 | uint8_t(LowerChar(word.back()));
    return ((ends << 8 | (word.size() & 0xFF)) * 0x9E3779B97F4A7C15ull) >> 40;
  }
  void BuildSymbols() const;
  void BuildReservedWords() const;

  std::string FReservedWordsFile;
  mutable std::once_flag FSymbolsOnce, FReservedOnce, FDirectivesOnce;
  mutable std::unique_ptr<foundation::TBRStringList> FSymbols, FReservedWords, FDirectiveWords;
  mutable std::array<bool, 256> FSymbolStartChars{};
  // Two-character symbols by their characters, in every mix of case.
  mutable std::bitset<65536> FTwoCharSymbols;
  // The reserved words in lower case, in an open-addressing table of their
  // indexes (-1 free), so that a lookup needs no copy of the word.
  mutable std::vector<std::string> FReservedLower;
  mutable std::vector<int32_t> FReservedSlots;
  mutable size_t FLongestReserved = 0;
};

class TPascalSyntax : public TBravelSyntax {
public:
  explicit TPascalSyntax(std::string reservedWordsFile = {});

protected:
  void FillSymbols(foundation::TBRStringList &list) const override;
  void FillReservedWords(foundation::TBRStringList &list) const override;
  void FillDirectives(foundation::TBRStringList &list) const override;
};

class TBasicSyntax : public TBravelSyntax {
public:
  explicit TBasicSyntax(std::string reservedWordsFile = {});

protected:
  void FillSymbols(foundation::TBRStringList &list) const override;
  void FillReservedWords(foundation::TBRStringList &list) const override;
  void FillDirectives(foundation::TBRStringList &list) const override;
};

// C# and Java read alike but for their reserved words and strings: one
// lexical frame (the quotes, "@" escapes, comments and statement
// separators), one set of symbols and of directive words.
class TCurlySyntax : public TBravelSyntax {
protected:
  TCurlySyntax(TLanguage language, std::string reservedWordsFile);
  void FillSymbols(foundation::TBRStringList &list) const override;
  void FillDirectives(foundation::TBRStringList &list) const override;
};

// C# strings read backslash escapes.
class TCSharpSyntax : public TCurlySyntax {
public:
  explicit TCSharpSyntax(std::string reservedWordsFile = {});
  size_t ParseStringBody(std::string_view text, char quote, std::string &value) const override;

protected:
  void FillReservedWords(foundation::TBRStringList &list) const override;
};

// Java strings keep the doubled-quote rule and know no backslash escapes.
class TJavaSyntax : public TCurlySyntax {
public:
  explicit TJavaSyntax(std::string reservedWordsFile = {});

protected:
  void FillReservedWords(foundation::TBRStringList &list) const override;
};

// The reserved-word file: "ReservedWords.txt" in the System folder unless set
// otherwise. Set it before the descriptions are first used.
std::string ReservedWordsFile();
void SetReservedWordsFile(std::string fileName);

// The one description of each dialect, made on first use from any thread.
TBravelSyntax *GetPascalSyntax();
TBravelSyntax *GetBasicSyntax();
TBravelSyntax *GetCSharpSyntax();
TBravelSyntax *GetJavaSyntax();
// 0 Pascal, 1 Basic, 2 C#, 3 Java; nil for any other code.
TBravelSyntax *SyntaxForLanguage(int language);
// Frees the four descriptions (shut-down); the next use makes them again.
void FreeSyntaxDescriptions();

// Whether a name given by the user (item, control, parameter) is reserved:
// "system", a Pascal reserved word, or a reserved word of the language (1 to
// 3). When it is, message is a double quote, the name and " is reserved for
// internal use. Please choose another name."
bool IsReservedIdentifier(std::string_view name, std::string &message, int language);

} // namespace bravel::compiler::frontend
