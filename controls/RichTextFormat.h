// The stored rich text format of text controls: character (S), paragraph
// (P) and hyperlink (H) records over a text, and the text's hash. The
// format is read from and written to any editor through TRichTextContent.
#pragma once

#include "controls/ColorTexts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::controls {

// Style bits of a character format (also the order of the style letters).
inline constexpr uint8_t rsBold = 1, rsItalic = 2, rsUnderline = 4, rsStrikeOut = 8;

struct TRichCharFormat {
  std::string Name;
  int Size = 0; // points
  TColor Color = 0;
  uint8_t Style = 0;
  friend bool operator==(const TRichCharFormat &, const TRichCharFormat &) = default;
};

// Indents in points; alignment 0 left, 1 right, 2 centre; numbering 0
// none, 1 bullets.
struct TRichParaFormat {
  int FirstIndent = 0, RightIndent = 0, Offset = 0;
  int Alignment = 0;
  int Numbering = 0;
  friend bool operator==(const TRichParaFormat &, const TRichParaFormat &) = default;
};

// A hyperlink of an editor: its display text (the key of the record within
// its editor), its URL and whether it opens a new window.
struct TBravelRichTextHyperLink {
  std::string Text;
  std::string URL;
  bool NewWindow = true;
};
using THyperLinks = std::vector<std::unique_ptr<TBravelRichTextHyperLink>>;

// The first record whose Text equals the text exactly, else nullptr.
TBravelRichTextHyperLink *FindHyperlink(const THyperLinks &links, std::string_view text);

// What the format reads and writes. Positions count characters of the
// plain text in which every line break is CR LF; a range is [start, end).
// A setter clamps its range to the text.
class TRichTextContent {
public:
  virtual ~TRichTextContent() = default;
  virtual std::u16string PlainText() const = 0;
  // The editor's own font and alignment: what absent codes stand for.
  virtual TRichCharFormat EditorFont() const = 0;
  virtual int EditorAlignment() const = 0;
  virtual TRichCharFormat CharFormatAt(int position) const = 0;
  virtual TRichParaFormat ParaFormatAt(int position) const = 0;
  virtual bool IsLinkAt(int position) const = 0;
  virtual void SetCharFormat(int start, int end, const TRichCharFormat &format) = 0;
  virtual void SetParaFormat(int start, int end, int alignment, int firstIndent, int numbering) = 0;
  // The range gets the link effect, underline and blue text.
  virtual void MakeLink(int start, int end) = 0;
  // The first paragraph gets the editor's alignment without indent or
  // numbering, and new text the editor's font.
  virtual void ResetStart() = 0;
};

// The text as ANSI (Windows-1252 of the Latin-1 range; other characters "?").
std::string RichTextToAnsi(std::u16string_view text);

// The S and P records, then the H records, then "#" and the hash of the
// plain text; empty when the text has no formatting of its own.
std::string GetRichTextFormat(const TRichTextContent &content, const THyperLinks &links);
std::string GetCharParaFormat(const TRichTextContent &content);
std::string GetHyperlinkFormat(const TRichTextContent &content, const THyperLinks &links);
// Applies the S records, then the P records, then makes the H records'
// links (links is emptied first). A malformed record never stops the
// reading: missing or unreadable positions count 0, unreadable values keep
// the current one, unknown items and codes are skipped.
void SetRichTextFormat(TRichTextContent &content, std::string_view format, THyperLinks &links);
void ApplyCharParaFormat(TRichTextContent &content, std::string_view format);
void ApplyHyperlinkFormat(TRichTextContent &content, std::string_view format, THyperLinks &links);

} // namespace bravel::controls
