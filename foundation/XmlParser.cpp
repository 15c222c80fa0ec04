// The XML scanner's state tables and operations, and the shared XML text
// operations.
#include "foundation/XmlParser.h"

#include "foundation/ServiceRegistry.h"
#include "foundation/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bravel::foundation {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Character classes, looked up by code.
enum : uint8_t { ccName = 1, ccControl = 2 };
constexpr std::array<uint8_t, 256> CharClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    // Bytes from 128 up count as letters, so that names in UTF-8 (or any
    // 8-bit code page) read whole.
    const bool name = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128 || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == ':' || c == '_';
    classes[size_t(c)] = uint8_t((name ? ccName : 0) | (c < 32 && c != '\t' ? ccControl : 0));
  }
  return classes;
}();

bool IsNameChar(char c) { return CharClasses[static_cast<unsigned char>(c)] & ccName; }
// The scans of values stop on a control character: its code is below 32 and
// it is not a tab.
bool IsControl(char c) { return CharClasses[static_cast<unsigned char>(c)] & ccControl; }

// The number of blanks at the start of text, thirty-two at a time where the
// processor has the instructions for it, else eight. Indentation runs long:
// most lines of a deep tree begin with dozens of blanks.
[[gnu::always_inline]] inline size_t BlankRun(const char *text, size_t size) {
  constexpr uint64_t EightBlanks = 0x2020202020202020ull;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  for (; i + 32 <= size; i += 32) {
    const __m128i low = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i)), blanks);
    const __m128i high = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + 16)), blanks);
    if (_mm_movemask_epi8(_mm_and_si128(low, high)) != 0xFFFF) {
      const uint32_t lowBlanks = unsigned(_mm_movemask_epi8(low)), highBlanks = unsigned(_mm_movemask_epi8(high));
      const uint32_t other = ~(lowBlanks | highBlanks << 16);
      return i + size_t(std::countr_zero(other));
    }
  }
  if (i + 16 <= size) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
    if (const unsigned other = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, blanks))) & 0xFFFFu)
      return i + size_t(std::countr_zero(other));
    i += 16;
  }
#endif
  while (i + 8 <= size) {
    uint64_t word;
    std::memcpy(&word, text + i, 8);
    if (const uint64_t other = word ^ EightBlanks) {
      // The first byte that is not a blank, counted from the text's order.
      if constexpr (std::endian::native == std::endian::little)
        return i + size_t(std::countr_zero(other)) / 8;
      else
        return i + size_t(std::countl_zero(other)) / 8;
    }
    i += 8;
  }
  while (i < size && text[i] == ' ')
    ++i;
  return i;
}
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// The CRs and LFs among count (at most 64) bytes from data, one bit for
// each in its own mask, the first byte's lowest; sixteen bytes at a time
// where the processor has the instructions for it.
struct TLineBreakMasks {
  uint64_t Cr = 0;
  uint64_t Lf = 0;
};
TLineBreakMasks LineBreakMasks(const char *data, size_t count) {
  TLineBreakMasks masks;
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  auto bits = [data](size_t from, __m128i c) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + from));
    return uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, c))));
  };
  if (count == 64) {
    // The common case, with the shifts fixed.
    masks.Cr = bits(0, cr) | bits(16, cr) << 16 | bits(32, cr) << 32 | bits(48, cr) << 48;
    masks.Lf = bits(0, lf) | bits(16, lf) << 16 | bits(32, lf) << 32 | bits(48, lf) << 48;
    return masks;
  }
  for (; at + 16 <= count; at += 16) {
    masks.Cr |= bits(at, cr) << at;
    masks.Lf |= bits(at, lf) << at;
  }
#endif
  for (; at < count; ++at) {
    masks.Cr |= uint64_t(data[at] == '\r') << at;
    masks.Lf |= uint64_t(data[at] == '\n') << at;
  }
  return masks;
}

// Where a quoted value that begins at from ends: the first quote or control
// character, else size. Eight bytes are tested at a time while none of them
// is a quote or below a blank.
size_t ValueEnd(const char *data, size_t from, size_t size, char quote) {
  constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
  const uint64_t quotes = Ones * static_cast<unsigned char>(quote);
  size_t at = from;
  while (at + 8 <= size) {
    uint64_t word;
    std::memcpy(&word, data + at, 8);
    const uint64_t isQuote = word ^ quotes;
    // A byte set in either test is a quote or a code below 32 (a tab too,
    // which the byte loop below then passes).
    if (((isQuote - Ones) & ~isQuote & Highs) | ((word - Ones * 32) & ~word & Highs))
      break;
    at += 8;
  }
  while (at < size && data[at] != quote && !IsControl(data[at]))
    ++at;
  return at;
}

#if defined(__SSE2__)
// The name characters among 16 bytes, one bit for each: letters (either
// case), digits, "-", ".", ":", "_" and every byte from 128 up.
inline unsigned NameCharMask(__m128i chunk) {
  // A byte is in [low, low + count) when, shifted to start at -128, it is
  // below -128 + count as a signed byte.
  auto inRange = [](__m128i bytes, int low, int count) {
    const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(char(low + 128)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(char(-128 + count)));
  };
  const __m128i high = _mm_cmplt_epi8(chunk, _mm_setzero_si128());
  const __m128i letter = inRange(_mm_or_si128(chunk, _mm_set1_epi8(0x20)), 'a', 26);
  // "-", ".", "/", digits and ":" stand together; "/" is taken out again.
  const __m128i punctuation =
      _mm_andnot_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('/')), inRange(chunk, '-', ':' - '-' + 1));
  const __m128i underscore = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('_'));
  return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(high, letter), _mm_or_si128(punctuation, underscore))));
}
#endif

// Where the run of name characters that begins at from ends, at most size.
// Sixteen bytes are tested at a time while they lie before readable (at
// least size: the bytes past the end that may be read), without a branch
// for each character.
inline size_t NameEnd(const char *data, size_t from, size_t size, size_t readable) {
  size_t at = from;
#if defined(__SSE2__)
  while (at < size && at + 16 <= readable) {
    const unsigned other = ~NameCharMask(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at))) & 0xFFFFu;
    if (other)
      return std::min(size, at + size_t(std::countr_zero(other)));
    at += 16;
  }
#endif
  while (at < size && IsNameChar(data[at]))
    ++at;
  return std::min(at, size);
}

// ValueEnd with sixteen bytes tested at a time while they lie before
// readable (as for NameEnd); a tab among the bytes below 32 is passed.
inline size_t QuotedValueEnd(const char *data, size_t from, size_t size, size_t readable, char quote) {
#if defined(__SSE2__)
  size_t at = from;
  const __m128i quotes = _mm_set1_epi8(quote), below = _mm_set1_epi8(31);
  while (at < size && at + 16 <= readable) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, below), chunk);
    const unsigned marks = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, quotes), control)));
    if (!marks) {
      at += 16;
      continue;
    }
    at += size_t(std::countr_zero(marks));
    if (at >= size)
      return size;
    if (data[at] != '\t')
      return at;
    ++at;
  }
  return at >= size ? size : ValueEnd(data, at, size, quote);
#else
  (void)readable;
  return ValueEnd(data, from, size, quote);
#endif
}

} // namespace

// The tables are the same for every parser: built once, shared read-only.
TXmlParser::TXmlParser() : FTables(SharedTables().Ops) {}

const TXmlParser::TTables &TXmlParser::SharedTables() {
  static const TTables tables = [] {
    TTables built;
    BuildTables(built);
    return built;
  }();
  return tables;
}

// Later entries replace earlier ones for the same state and character.
void TXmlParser::BuildTables(TTables &tables) {
  std::memset(tables.Ops, opNone, sizeof tables.Ops);
  auto SetEntries = [&tables](int state, int first, int last, TScanOp op) {
    for (int c = first; c <= last; ++c)
      tables.Ops[state][c] = op;
  };

  SetEntries(psContent, 33, 255, opTextStart);
  SetEntries(psContent, '<', '<', opTagOpen);

  SetEntries(psTag, 33, 255, opSymbol);
  SetEntries(psTag, '/', '/', opTagClose);
  SetEntries(psTag, '>', '>', opTagClose);
  SetEntries(psTag, 'A', 'Z', opName);
  SetEntries(psTag, '_', '_', opName);
  SetEntries(psTag, 'a', 'z', opName);
  SetEntries(psTag, 128, 255, opName);
  SetEntries(psTag, '=', '=', opEquals);
  SetEntries(psTag, '?', '?', opQuestionMark);

  SetEntries(psValue, 33, 255, opSymbol);
  SetEntries(psValue, '/', '/', opTagClose);
  SetEntries(psValue, '>', '>', opTagClose);
  SetEntries(psValue, '"', '"', opDoubleQuoted);
  SetEntries(psValue, '\'', '\'', opSingleQuoted);
  SetEntries(psValue, 'A', 'Z', opBareWord);
  SetEntries(psValue, '_', '_', opBareWord);
  SetEntries(psValue, 'a', 'z', opBareWord);
  SetEntries(psValue, 128, 255, opBareWord);
  SetEntries(psValue, '0', '9', opNumber);

  SetEntries(psCDataContinued, 0, 255, opCDataContinued);
  SetEntries(psCommentContinued, 0, 255, opCommentPiece);
  SetEntries(psTextContinued, 0, 255, opTextContinued);

  SetEntries(psDoubleQuotedContinued, 33, 255, opDoubleQuotedContinued);
  SetEntries(psSingleQuotedContinued, 33, 255, opSingleQuotedContinued);

  for (int state : {psContent, psTag, psValue, psCDataContinued, psCommentContinued,
                    psDoubleQuotedContinued, psTextContinued, psSingleQuotedContinued}) {
    SetEntries(state, '\r', '\r', opLineBreak);
    SetEntries(state, '\n', '\n', opLineBreak);
  }
}

void TXmlParser::SetSource(const rtl::TStrings *lines) {
  FSourceKind = lines ? TSourceKind::Strings : TSourceKind::None;
  FLines = lines;
  FText = {};
  FTextLineCount = 0;
  FTextSplit = 0;
  FTextScan = 0;
  FTextCrCarry = 0;
}

void TXmlParser::SetSourceText(std::string_view text) {
  FSourceKind = TSourceKind::Text;
  FLines = nullptr;
  FText = text;
  FTextLineCount = 0;
  FTextSplit = 0;
  FTextScan = 0;
  FTextCrCarry = 0;
}

// Lines of a text are found as the scan reaches them, a few dozen at a
// time, so a reader that stops early (a header read) never splits the rest.
bool TXmlParser::HasLineSlow(int index) const {
  switch (FSourceKind) {
  case TSourceKind::None:
    return false;
  case TSourceKind::Strings:
    return index < FLines->Count();
  case TSourceKind::Text:
    break;
  }
  const char *data = FText.data();
  const size_t size = FText.size();
  const size_t wanted = size_t(index) + SplitAhead;
  // The search works on locals, which the stores into the table cannot
  // alias, and puts them back when it stops.
  size_t scan = FTextScan, split = FTextSplit, count = FTextLineCount;
  uint64_t crCarry = FTextCrCarry;
  TTextLine *lines = FTextLines.get();
  while (wanted >= count && split < size) {
    // A line ends at the first CR or LF; CR LF ends it as one. A final
    // line break makes no empty last line.
    if (scan >= size) {
      if (count == FTextLineRoom)
        lines = GrowTextLines(count, count + 1, scan);
      lines[count++] = {split, size - split};
      split = size;
      break;
    }
    // The breaks are found 64 bytes at a time and taken from masks, which
    // costs far fewer mispredicted branches than a search for each line.
    const size_t block = std::min<size_t>(64, size - scan);
    if (FTextLineRoom - count < block)
      lines = GrowTextLines(count, count + block, scan);
    // Every CR or LF ends a line, but an LF straight after a CR, which the
    // CR's line takes with it: the next line then starts two bytes on. The
    // pairs are read from the masks (the last byte's partner is the next
    // byte), so the loop over the line ends has no branch but its own.
    const auto [cr, lf] = LineBreakMasks(data + scan, block);
    const size_t next = scan + block;
    const uint64_t nextIsLf = next < size && data[next] == '\n';
    const uint64_t pairedCr = cr & ((lf >> 1) | (nextIsLf << 63));
    uint64_t ends = (cr | lf) & ~(lf & ((cr << 1) | crCarry));
    crCarry = (cr >> 63) & nextIsLf;
    for (; ends; ends &= ends - 1) {
      const unsigned bit = unsigned(std::countr_zero(ends));
      const size_t end = scan + bit;
      lines[count++] = {split, end - split};
      split = end + 1 + ((pairedCr >> bit) & 1);
    }
    scan = next;
  }
  FTextScan = scan;
  FTextSplit = split;
  FTextLineCount = count;
  FTextCrCarry = crCarry;
  return size_t(index) < count;
}

// Room for at least that many lines. Past the first lines, the table makes
// room for as many lines as the text searched so far suggests for the whole
// text.
TXmlParser::TTextLine *TXmlParser::GrowTextLines(size_t count, size_t need, size_t searched) const {
  size_t room = std::max<size_t>(32, 2 * FTextLineRoom);
  if (count >= 1024 && searched > 0)
    room = std::max(room, size_t(double(count) * double(FText.size()) / double(searched) * 1.125));
  room = std::max(room, need);
  auto grown = std::make_unique_for_overwrite<TTextLine[]>(room);
  if (count > 0)
    std::memcpy(grown.get(), FTextLines.get(), count * sizeof(TTextLine));
  FTextLines = std::move(grown);
  FTextLineRoom = room;
  return FTextLines.get();
}

int TXmlParser::LineCount() const {
  switch (FSourceKind) {
  case TSourceKind::None:
    return 0;
  case TSourceKind::Strings:
    return FLines->Count();
  case TSourceKind::Text:
    HasLine(std::numeric_limits<int>::max());
    return int(FTextLineCount);
  }
  return 0;
}

std::string_view TXmlParser::SourceLine(int index, std::string &store) const {
  if (index < 0 || !HasLine(index))
    return {};
  if (FSourceKind == TSourceKind::Text) {
    const auto [start, length] = FTextLines[size_t(index)];
    return FText.substr(start, length);
  }
  return FLines->View(index, store);
}

void TXmlParser::LoadLine(int index) {
  FLineIndex = index;
  FLine = SourceLine(index, FLineStore);
  FTokenStart = 0;
  FPosition = 0;
}

void TXmlParser::CheckSource() const {
  if (!HasSource())
    throw rtl::Exception(msg::XmlSourceMissing);
}

void TXmlParser::Reset() {
  CheckSource();
  FState = psContent;
  LoadLine(0);
  FLastKind = -1;
}

inline bool TXmlParser::AdvanceLine() {
  for (int index = FLineIndex + 1; HasLine(index); ++index) {
    std::string_view text;
    if (FSourceKind == TSourceKind::Text) {
      const auto [start, length] = FTextLines[size_t(index)];
      if (length == 0)
        continue;
      text = FText.substr(start, length);
    } else {
      text = SourceLine(index, FLineStore);
      if (text.empty())
        continue;
    }
    FLineIndex = index;
    FLine = text;
    FTokenStart = 0;
    FPosition = 0;
    return true;
  }
  // Past the last line: the line index stops at the count and the last
  // line's text stays readable for error reports.
  const int count = LineCount();
  if (FLineIndex < count) {
    FLineIndex = count;
    FTokenStart = FPosition = FLine.size();
  }
  FLastKind = -1;
  return false;
}

bool TXmlParser::NextLine() { return AdvanceLine(); }

// The scan's own calls go to the inline forms below, which the compiler may
// fold into their callers; the public members are shims over them, since a
// library built for position-independent code calls its public members as
// replaceable and never folds them in.
inline int TXmlParser::ScanTokenInLine() {
  for (;;) {
    FTokenStart = FPosition;
    if (FPosition >= FLine.size())
      return FLastKind = tkEnd;
    const TScanOp *table = FTables[FState];
    TScanOp op = table[static_cast<unsigned char>(FLine[FPosition])];
    if (op == opNone) {
      // Runs of passed-over characters (indentation, mostly) are common.
      const size_t size = FLine.size();
      do {
        ++FPosition;
        if (FLine[FPosition - 1] == ' ' && table[unsigned(' ')] == opNone)
          FPosition += BlankRun(FLine.data() + FPosition, size - FPosition);
      } while (FPosition < size && (op = table[static_cast<unsigned char>(FLine[FPosition])]) == opNone);
      continue;
    }
    const int kind = RunOperation(op);
    if (kind >= 0)
      return FLastKind = kind;
  }
}

inline int TXmlParser::ScanToken() {
  if (!HasSource())
    CheckSource();
  for (;;) {
    const int kind = ScanTokenInLine();
    if (kind != tkEnd)
      return kind;
    if (!AdvanceLine())
      return FLastKind = tkEnd;
  }
}

int TXmlParser::NextTokenInLine() { return ScanTokenInLine(); }

int TXmlParser::NextToken() { return ScanToken(); }

bool TXmlParser::NextConstruct(std::string &scratch, std::string_view &token) {
  int kind = ScanToken();
  if (AtEnd())
    return false;
  const TXmlPosition start = TokenStart();
  bool joined = false;
  while (IsContinuedState(FState)) {
    kind = ScanToken();
    if (AtEnd())
      return false;
    joined = true;
  }
  if (joined) {
    scratch.clear();
    AppendTextBetween(scratch, start, CurrentPosition(), kind);
    token = scratch;
  } else {
    token = TokenText();
  }
  return true;
}

bool TXmlParser::NextQuotedValue(std::string_view &value) {
  if (FState != psTag)
    return false;
  const size_t size = FLine.size();
  const char *data = FLine.data();
  // Passed over in a tag: every code up to the blank but CR and LF.
  auto skip = [&](size_t at) {
    while (at < size && static_cast<unsigned char>(data[at]) <= 32 && !IsLineBreak(data[at]))
      ++at;
    return at;
  };
  const size_t equals = skip(FPosition);
  if (equals >= size || data[equals] != '=')
    return false;
  const size_t open = skip(equals + 1);
  if (open >= size || (data[open] != '"' && data[open] != '\''))
    return false;
  const size_t close = QuotedValueEnd(data, open + 1, size, Readable(), data[open]);
  if (close >= size || data[close] != data[open])
    return false;
  FTokenStart = open;
  FPosition = close + 1;
  FLastKind = tkString;
  value = FLine.substr(open, FPosition - open);
  return true;
}

bool TXmlParser::NextNameInTag(std::string_view &name) {
  if (FState != psTag)
    return false;
  // Every code up to the blank is passed over in a tag (CR and LF too, as
  // line breaks), and so are empty lines.
  for (;;) {
    const char *data = FLine.data();
    const size_t size = FLine.size();
    size_t at = FPosition;
    while (at < size && static_cast<unsigned char>(data[at]) <= 32)
      at = data[at] == ' ' ? at + 1 + BlankRun(data + at + 1, size - at - 1) : at + 1;
    FTokenStart = FPosition = at;
    if (at < size)
      break;
    if (!AdvanceLine())
      return false;
  }
  if (FTables[psTag][static_cast<unsigned char>(FLine[FPosition])] != opName)
    return false;
  // A name straight after "<", "</" or "<?" is a tag name.
  const char before1 = FPosition >= 1 ? FLine[FPosition - 1] : '\0';
  const char before2 = FPosition >= 2 ? FLine[FPosition - 2] : '\0';
  if (before1 == '<' || (before2 == '<' && (before1 == '/' || before1 == '?')))
    return false;
  SkipNameChars();
  FLastKind = tkAttributeName;
  name = TokenText();
  return true;
}

bool TXmlParser::NextTagName(std::string_view &name) {
  if (FState != psTag || FPosition == 0 || FPosition >= FLine.size() || FLine[FPosition - 1] != '<' ||
      FTables[psTag][static_cast<unsigned char>(FLine[FPosition])] != opName)
    return false;
  FTokenStart = FPosition;
  SkipNameChars();
  FLastKind = tkTagName;
  name = TokenText();
  return true;
}

bool TXmlParser::NextEndTag(std::string_view name) {
  if (FState != psTag || name.empty() || !FLine.substr(FPosition).starts_with(name))
    return false;
  const size_t size = FLine.size();
  size_t at = FPosition + name.size();
  // The name must be what the scanner takes as one name token: a letter or
  // "_", then name characters, and no name character after it.
  const char first = name.front();
  const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_' ||
                      static_cast<unsigned char>(first) >= 128;
  if (!letter || (at < size && IsNameChar(FLine[at])))
    return false;
  for (const char c : name)
    if (!IsNameChar(c))
      return false;
  while (at < size && static_cast<unsigned char>(FLine[at]) <= 32 && !IsLineBreak(FLine[at]))
    ++at;
  if (at >= size || FLine[at] != '>')
    return false;
  FTokenStart = at;
  FPosition = at + 1;
  FState = psContent;
  FLastKind = tkTagDelimiter;
  return true;
}

std::string TXmlParser::TextBetween(TXmlPosition start, TXmlPosition end, int kind) const {
  std::string result;
  AppendTextBetween(result, start, end, kind);
  return result;
}

void TXmlParser::AppendTextBetween(std::string &result, TXmlPosition start, TXmlPosition end, int kind) const {
  std::string store;
  for (int index = start.Line; index <= end.Line; ++index) {
    std::string_view line = SourceLine(index, store);
    size_t first = 0;
    if (index == start.Line) {
      first = size_t(start.Column);
    } else {
      result += "\r\n";
      // The writer indents every line of a CDATA section or comment as deep
      // as its opening; take that indentation off again. Columns stay those
      // of the source line, so the end column still falls after the close.
      const size_t indent = size_t(start.Column);
      if ((kind == tkCData || kind == tkComment) && line.size() >= indent && BlankRun(line.data(), indent) == indent)
        first = indent;
    }
    size_t last = index == end.Line ? std::min(size_t(end.Column), line.size()) : line.size();
    if (first < last)
      result.append(line.substr(first, last - first));
  }
}

// Scans to c over printable characters; stops on c (true), or on a control
// character or the end of the line (false).
inline bool TXmlParser::ScanTo(char c) {
  const size_t size = FLine.size();
  while (FPosition < size) {
    const char ch = FLine[FPosition];
    if (ch == c)
      return true;
    if (IsControl(ch))
      return false;
    ++FPosition;
  }
  return false;
}

// The scan of text, comments and CDATA sections: control characters other
// than CR and LF belong to the content, so a piece never stops on one and
// the scan always moves on.
inline bool TXmlParser::ScanContentTo(char c) {
  const size_t size = FLine.size();
  if (c == '<' || c == '-') {
    const void *found = std::memchr(FLine.data() + FPosition, c, size - FPosition);
    const size_t stop = found ? size_t(static_cast<const char *>(found) - FLine.data()) : size;
    // Lines split from a text hold no line breaks; only a string list's can.
    for (size_t i = FSourceKind == TSourceKind::Text ? stop : FPosition; i < stop; ++i)
      if (IsLineBreak(FLine[i])) {
        FPosition = i;
        return false;
      }
    FPosition = stop;
    return found != nullptr;
  }
  while (FPosition < size) {
    const char ch = FLine[FPosition];
    if (ch == c)
      return true;
    if (IsLineBreak(ch))
      return false;
    ++FPosition;
  }
  return false;
}

inline bool TXmlParser::SearchCDataEnd() {
  const size_t size = FLine.size();
  const char *data = FLine.data();
  while (FPosition < size) {
    const void *bracket = std::memchr(data + FPosition, ']', size - FPosition);
    const size_t stop = bracket ? size_t(static_cast<const char *>(bracket) - data) : size;
    for (size_t i = FSourceKind == TSourceKind::Text ? stop : FPosition; i < stop; ++i)
      if (IsLineBreak(data[i])) {
        FPosition = i;
        return false;
      }
    FPosition = stop;
    if (FPosition >= size)
      return false;
    if (Follows("]]>"))
      return true;
    ++FPosition;
  }
  return false;
}

inline int TXmlParser::CommentPiece() {
  if (!ScanContentTo('-')) {
    FState = psCommentContinued;
    return tkComment;
  }
  if (Follows("-->")) {
    FPosition += 3;
    FState = psContent;
  } else {
    ++FPosition;
    FState = psCommentContinued;
  }
  return tkComment;
}

inline void TXmlParser::SkipNameChars() { FPosition = NameEnd(FLine.data(), FPosition, FLine.size(), Readable()); }

inline void TXmlParser::SkipDigits() {
  while (FPosition < FLine.size() && IsDigit(FLine[FPosition]))
    ++FPosition;
}

// "E" or "e", an optional sign, then any digits (none are required).
inline void TXmlParser::SkipExponent() {
  ++FPosition;
  const char sign = At(FPosition);
  if (sign == '+' || sign == '-')
    ++FPosition;
  SkipDigits();
}

inline int TXmlParser::RunOperation(TScanOp op) {
  switch (op) {
  case opNone:
    assert(false && "empty entries are passed over by the caller");
    return -1;
  case opTextStart:
    ++FPosition;
    FState = ScanContentTo('<') ? psContent : psTextContinued;
    return tkText;
  case opTextContinued:
    if (ScanContentTo('<'))
      FState = psContent;
    return tkText;
  case opTagOpen: {
    ++FPosition;
    const char next = At(FPosition);
    if (next == '!' && Follows("![CDATA[")) {
      FPosition += 8;
      if (SearchCDataEnd())
        FPosition += 3;
      else
        FState = psCDataContinued;
      return tkCData;
    }
    if (next == '!' && Follows("!--")) {
      ++FPosition;
      return CommentPiece();
    }
    if (next == '?') {
      ++FPosition;
      FState = psTag;
      return tkInstruction;
    }
    if (next == '/')
      ++FPosition;
    FState = psTag;
    return tkTagDelimiter;
  }
  case opCommentPiece:
    return CommentPiece();
  case opCDataContinued:
    if (SearchCDataEnd()) {
      FPosition += 3;
      FState = psContent;
    }
    return tkCData;
  case opTagClose:
    if (FLine[FPosition] == '/') {
      if (At(FPosition + 1) != '>') {
        ++FPosition;
        return tkSymbol;
      }
      ++FPosition;
    }
    ++FPosition;
    FState = psContent;
    return tkTagDelimiter;
  case opName: {
    const char before1 = FPosition >= 1 ? FLine[FPosition - 1] : '\0';
    const char before2 = FPosition >= 2 ? FLine[FPosition - 2] : '\0';
    const bool tagName = before1 == '<' || (before2 == '<' && (before1 == '/' || before1 == '?'));
    SkipNameChars();
    return tagName ? tkTagName : tkAttributeName;
  }
  case opEquals:
    ++FPosition;
    FState = psValue;
    return tkWord;
  case opQuestionMark:
    ++FPosition;
    if (At(FPosition) == '>') {
      ++FPosition;
      FState = psContent;
    }
    return tkInstruction;
  case opSymbol:
    ++FPosition;
    return tkSymbol;
  case opDoubleQuoted:
  case opSingleQuoted: {
    const char quote = op == opDoubleQuoted ? '"' : '\'';
    ++FPosition;
    if (ScanTo(quote)) {
      ++FPosition;
      FState = psTag;
    } else {
      FState = op == opDoubleQuoted ? psDoubleQuotedContinued : psSingleQuotedContinued;
    }
    return tkString;
  }
  case opDoubleQuotedContinued:
  case opSingleQuotedContinued:
    if (ScanTo(op == opDoubleQuotedContinued ? '"' : '\'')) {
      ++FPosition;
      FState = psTag;
    }
    return tkString;
  case opBareWord:
    SkipNameChars();
    FState = psTag;
    return tkWord;
  case opNumber: {
    int kind = tkInteger;
    SkipDigits();
    if (At(FPosition) == '.' && IsDigit(At(FPosition + 1))) {
      ++FPosition;
      SkipDigits();
      if (At(FPosition) == 'E' || At(FPosition) == 'e')
        SkipExponent();
      kind = tkReal;
    } else if (At(FPosition) == 'E' || At(FPosition) == 'e') {
      SkipExponent();
      kind = tkReal;
    }
    FState = psTag;
    return kind;
  }
  case opLineBreak: {
    // A CR or LF inside one line (only a string-list source can hold one)
    // is passed over with its partner; columns stay those of the line.
    const char c = FLine[FPosition];
    ++FPosition;
    const char partner = At(FPosition);
    if (FPosition < FLine.size() && IsLineBreak(partner) && partner != c)
      ++FPosition;
    return -1;
  }
  }
  return -1;
}

int ByteOrderMarkLength(const unsigned char (&bytes)[4]) {
  if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    return 3;
  if ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))
    return 2;
  if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF)
    return 4;
  return 0;
}

bool IsXMLStream(rtl::TStream &stream) {
  const int64_t position = stream.Position();
  if (stream.Size() - position < 9)
    return false;
  unsigned char head[9];
  const int32_t got = stream.Read(head, 9);
  stream.SetPosition(position);
  if (got < 9)
    return false;
  const unsigned char(&bom)[4] = *reinterpret_cast<const unsigned char(*)[4]>(head);
  return std::memcmp(head + ByteOrderMarkLength(bom), "<?xml", 5) == 0;
}

bool IsXMLFile(const std::string &fileName) {
  rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  return IsXMLStream(file);
}

void AppendEscapedXMLText(std::string &out, std::string_view text) {
  const size_t leadingBlanks = std::min(text.find_first_not_of(' '), text.size());
  for (size_t i = 0; i < leadingBlanks; ++i)
    out += "&nbsp;";
  text.remove_prefix(leadingBlanks);
  size_t done = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '&' && c != '<' && c != '>')
      continue;
    out.append(text.substr(done, i - done));
    out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
    done = i + 1;
  }
  out.append(text.substr(done));
}

std::string EscapeXMLText(std::string_view text) {
  std::string result;
  AppendEscapedXMLText(result, text);
  return result;
}

// Decoding left to right gives what the right-to-left walk gives: a decoded
// character is never part of an entity name, so no "&" can take in one.
void AppendUnescapedXMLText(std::string &out, std::string_view text) {
  static constexpr std::pair<std::string_view, char> Entities[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}, {"nbsp;", ' '}};
  size_t done = 0;
  size_t amp = text.find('&');
  if (amp == std::string_view::npos) {
    out.append(text);
    return;
  }
  // The decoded text is never longer than the text.
  out.reserve(out.size() + text.size());
  for (; amp != std::string_view::npos; amp = text.find('&', done)) {
    out.append(text.substr(done, amp - done));
    std::string_view rest = text.substr(amp + 1);
    done = amp + 1;
    char decoded = '&';
    for (const auto &[name, c] : Entities)
      if (rest.starts_with(name)) {
        decoded = c;
        done += name.size();
        break;
      }
    out += decoded;
  }
  out.append(text.substr(done));
}

std::string UnescapeXMLText(std::string_view text) {
  std::string result;
  AppendUnescapedXMLText(result, text);
  return result;
}

void DebugOutput(std::string_view text) {
  TDebugOutputHandler *handler = FindService<TDebugOutputHandler>();
  if (!handler)
    return;
  constexpr size_t MaxPiece = 200;
  size_t start = 0;
  for (;;) {
    const size_t lineEnd = std::min(text.find_first_of("\r\n", start), text.size());
    if (lineEnd - start > MaxPiece) {
      std::string_view window = text.substr(start, MaxPiece);
      const size_t blank = window.rfind(' ');
      const size_t length = blank == std::string_view::npos ? MaxPiece : blank + 1;
      handler->WritePiece(text.substr(start, length));
      start += length;
      continue;
    }
    handler->WritePiece(text.substr(start, lineEnd - start));
    if (lineEnd >= text.size())
      return;
    start = lineEnd + (text.compare(lineEnd, 2, "\r\n") == 0 ? 2 : 1);
    if (start >= text.size())
      return;
  }
}

} // namespace bravel::foundation
