// The system's own XML scanner (TXmlParser) and the small text operations the
// XML classes share: XML detection, element-text escaping, debugger output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::rtl {
class TStrings;
class TStream;
} // namespace bravel::rtl

namespace bravel::foundation {

// Scanner states. The states that continue a construct in the next line are
// exactly 19 to 23, so one range test tells them; the readers rely on it.
enum TXmlParserState : int {
  psContent = 0,
  psTag = 3,
  psValue = 15,
  psCDataContinued = 19,
  psCommentContinued = 20,
  psDoubleQuotedContinued = 21,
  psTextContinued = 22,
  psSingleQuotedContinued = 23,
};

inline bool IsContinuedState(int state) { return state >= psCDataContinued && state <= psSingleQuotedContinued; }

// Kinds of the tokens the scanner returns.
enum TXmlTokenKind : int {
  tkEnd = 0,
  tkString = 1,
  tkWord = 3,
  tkInteger = 4,
  tkReal = 5,
  tkAttributeName = 6,
  tkSymbol = 7,
  tkTagDelimiter = 8,
  tkTagName = 9,
  tkCData = 11,
  tkInstruction = 12,
  tkComment = 13,
  tkText = 14,
};

// A place in the source: the column counted in characters from the start of
// the line, zero-based, and the zero-based line index.
struct TXmlPosition {
  int Column = 0;
  int Line = 0;
  bool operator==(const TXmlPosition &) const = default;
};

// Table-driven scanner over a list of text lines owned by the caller. Names
// are made of letters (A to Z, a to z and every byte from 128 up, so that
// names in UTF-8 read whole), digits, "-", ".", ":" and "_", and begin with
// a letter or "_". It
// returns one token at a time, builds no tree and reports no syntax error:
// characters that fit no token are passed over (between tags) or returned as
// symbols (inside tags), and an unterminated construct continues to the end
// of the source. One thread at a time; a parser belongs to its reader.
class TXmlParser {
public:
  static constexpr int StateCount = 24;

  TXmlParser();
  TXmlParser(const TXmlParser &) = delete;
  TXmlParser &operator=(const TXmlParser &) = delete;

  // The source: a string list the parser neither owns nor frees.
  void SetSource(const rtl::TStrings *lines);
  // The same over one text split into lines at CR LF, LF or CR (a final line
  // break makes no empty last line); the text must outlive the scan.
  void SetSourceText(std::string_view text);
  bool HasSource() const { return FSourceKind != TSourceKind::None; }
  int LineCount() const;

  // Moves to the next line that is not empty; false when no line is left.
  bool NextLine();
  // The next token of the current line; tkEnd at the end of the line.
  int NextTokenInLine();
  // Starts over at the first line.
  void Reset();
  // The next token of the whole source, passing over line ends; tkEnd at the
  // end of the source.
  int NextToken();

  std::string_view TokenText() const { return FLine.substr(FTokenStart, FPosition - FTokenStart); }
  TXmlPosition TokenStart() const { return {int(FTokenStart), FLineIndex}; }
  TXmlPosition CurrentPosition() const { return {int(FPosition), FLineIndex}; }
  // The source text between two positions, lines joined with CR LF. For a
  // CDATA section or a comment (kinds tkCData, tkComment) each line after
  // the first loses as many leading blanks as the start column, when they
  // are all blanks: the indentation the tree writer put there.
  std::string TextBetween(TXmlPosition start, TXmlPosition end, int kind) const;
  void AppendTextBetween(std::string &out, TXmlPosition start, TXmlPosition end, int kind) const;
  bool AtEnd() const { return FLastKind == tkEnd; }

  int LineIndex() const { return FLineIndex; }
  std::string_view LineText() const { return FLine; }
  int State() const { return FState; }
  int LastKind() const { return FLastKind; }

  // The next construct of the source as the text readers hand it out: a
  // comment, CDATA section, quoted value or text that runs over several
  // lines comes as one text (TextBetween of its start and end). False at the
  // end of the source, where a construct left open is lost. The text stays
  // valid until the next call; scratch holds it when it had to be joined.
  bool NextConstruct(std::string &scratch, std::string_view &token);
  // After an attribute name: when "=" and a quoted value follow in this
  // line, reads both and gives the value with its quotes, as the next two
  // NextConstruct calls would. Otherwise false, and nothing is read.
  bool NextQuotedValue(std::string_view &value);
  // In a tag, after a value: passes over blanks and line ends and, when an
  // attribute name comes next, reads it as the next NextConstruct call
  // would. Otherwise false, with only blanks and line ends passed over.
  bool NextNameInTag(std::string_view &name);
  // After "<": when a name follows straight away, reads it (a tag name) as
  // the next NextConstruct call would. Otherwise false, and nothing is read.
  bool NextTagName(std::string_view &name);
  // After "</": when exactly the name and ">" follow in this line, reads
  // both, as the next two NextConstruct calls would. Otherwise false, and
  // nothing is read.
  bool NextEndTag(std::string_view name);

private:
  enum class TSourceKind : uint8_t { None, Strings, Text };
  // The scanning operations the state tables dispatch to.
  enum TScanOp : uint8_t {
    opNone,
    opTextStart,
    opTextContinued,
    opTagOpen,
    opCommentPiece,
    opCDataContinued,
    opTagClose,
    opName,
    opEquals,
    opQuestionMark,
    opSymbol,
    opDoubleQuoted,
    opSingleQuoted,
    opDoubleQuotedContinued,
    opSingleQuotedContinued,
    opBareWord,
    opNumber,
    opLineBreak,
  };

  struct TTables {
    TScanOp Ops[StateCount][256];
  };
  static const TTables &SharedTables();
  static void BuildTables(TTables &tables);
  void CheckSource() const;
  // True when the source has a line of that index (not negative).
  bool HasLine(int index) const {
    return (FSourceKind == TSourceKind::Text && size_t(index) < FTextLineCount) || HasLineSlow(index);
  }
  bool HasLineSlow(int index) const;
  struct TTextLine {
    size_t Start;
    size_t Length;
  };
  // The line table with room for need lines, the first count kept.
  TTextLine *GrowTextLines(size_t count, size_t need, size_t searched) const;
  // Lines of a text split beyond the one asked for.
  static constexpr size_t SplitAhead = 32;
  void LoadLine(int index);
  std::string_view SourceLine(int index, std::string &store) const;
  [[gnu::always_inline]] inline int RunOperation(TScanOp op);
  // NextTokenInLine, NextToken and NextLine for the scanner's own use
  // (defined and used in XmlParser.cpp only, as the other inline
  // operations here).
  [[gnu::always_inline]] inline int ScanTokenInLine();
  [[gnu::always_inline]] inline int ScanToken();
  inline bool AdvanceLine();

  char At(size_t position) const { return position < FLine.size() ? FLine[position] : '\0'; }
  bool Follows(std::string_view text) const {
    return FLine.size() - FPosition >= text.size() && FLine.compare(FPosition, text.size(), text) == 0;
  }
  // The bytes from the current line's start that may be read: up to the
  // text's end for a line split from a text (its line break follows it),
  // else the line's own.
  size_t Readable() const {
    return FSourceKind == TSourceKind::Text && FLine.data() ? size_t(FText.data() + FText.size() - FLine.data())
                                                            : FLine.size();
  }
  inline bool ScanTo(char c);
  inline bool ScanContentTo(char c);
  inline bool SearchCDataEnd();
  inline int CommentPiece();
  inline void SkipNameChars();
  inline void SkipDigits();
  inline void SkipExponent();

  const TScanOp (*FTables)[256];

  TSourceKind FSourceKind = TSourceKind::None;
  const rtl::TStrings *FLines = nullptr;
  std::string_view FText;
  // Start and length of each line of FText found so far (a table of room
  // for FTextLineRoom lines), and where finding them goes on.
  mutable std::unique_ptr<TTextLine[]> FTextLines;
  mutable size_t FTextLineCount = 0;
  mutable size_t FTextLineRoom = 0;
  mutable size_t FTextSplit = 0;
  mutable size_t FTextScan = 0; // where the search for line breaks goes on
  mutable uint64_t FTextCrCarry = 0; // 1 when the bytes searched end in a CR whose LF follows
  std::string FLineStore;                            // the current line of a string-list source

  int FLineIndex = 0;
  std::string_view FLine;
  size_t FTokenStart = 0;
  size_t FPosition = 0;
  int FState = psContent;
  int FLastKind = -1;
};

// The length of the byte-order mark that the first four bytes of a file
// begin with: 3 for EF BB BF, 2 for FF FE or FE FF, 4 for 00 00 FE FF, else 0.
int ByteOrderMarkLength(const unsigned char (&bytes)[4]);
// True when at least 9 bytes remain after the stream's position and the five
// after an optional byte-order mark are "<?xml". The position is kept.
bool IsXMLStream(rtl::TStream &stream);
// IsXMLStream at the start of the file (opened for reading, others may read).
bool IsXMLFile(const std::string &fileName);

// Element text: "&", "<" and ">" escaped, and one "&nbsp;" for each blank the
// text begins with, because the scanner passes over blanks between tags.
std::string EscapeXMLText(std::string_view text);
// EscapeXMLText of text appended to out.
void AppendEscapedXMLText(std::string &out, std::string_view text);
// The plain form: "&amp;", "&lt;", "&gt;", "&apos;", "&quot;" and "&nbsp;"
// decoded once each; any other "&" (character references too) stays.
std::string UnescapeXMLText(std::string_view text);
// UnescapeXMLText of text appended to out.
void AppendUnescapedXMLText(std::string &out, std::string_view text);

// Diagnostic text for the developer, cut into pieces of at most 200
// characters at line breaks and blanks. It goes to the handler registered
// through foundation/ServiceRegistry.h; with none (the default) nothing is
// written anywhere, since the texts can hold whole settings documents.
class TDebugOutputHandler {
public:
  virtual ~TDebugOutputHandler() = default;
  virtual void WritePiece(std::string_view piece) = 0;
};
void DebugOutput(std::string_view text);

} // namespace bravel::foundation
