// Writing and reading the rich text format.
#include "controls/RichTextFormat.h"

#include "foundation/SystemNames.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::controls {

namespace {

// Turns the formatting of a rich text into one comma-separated string of quoted records and
// applies such a string to a text again. S records hold character formats, P records paragraph
// formats and H records links, each with a start and an end position in the plain text; a closing
// "#" item holds a hash of that text. Writer and reader both begin with the editor's own format
// and carry the previous record's values along, so the two sides must change together and records
// must keep their order. GetRichTextFormat joins the parts, and SetRichTextFormat applies
// characters, then paragraphs, then links.
constexpr char16_t CR = u'\r', LF = u'\n';

// Only the full pair counts; a lone CR or LF is ordinary text, and so is a CR in the last
// position.
bool IsLineBreakAt(const std::u16string &text, size_t position) {
  return position + 1 < text.size() && text[position] == CR && text[position + 1] == LF;
}

// Doubles each inner quote, which the comma text reader undoes. Without the quotes, a comma or
// space in a font name would split the record into several items.
std::string Quoted(const std::string &item) {
  std::string out = "\"";
  for (char c : item) {
    out += c;
    if (c == '"')
      out += '"';
  }
  return out + '"';
}

std::string StyleLetters(uint8_t style) {
  std::string letters;
  if (style & rsBold)
    letters += 'B';
  if (style & rsItalic)
    letters += 'I';
  if (style & rsUnderline)
    letters += 'U';
  if (style & rsStrikeOut)
    letters += 'S';
  // "N" stands for no style, so that the code still has a value. Bold with underline gives "BU".
  return letters.empty() ? "N" : letters;
}

// Letters may come in either case and unknown ones are skipped, which is also how "N" ends up as
// 0.
uint8_t StyleFromLetters(std::string_view letters) {
  uint8_t style = 0;
  for (char c : letters)
    switch (c) {
    case 'B':
    case 'b':
      style |= rsBold;
      break;
    case 'I':
    case 'i':
      style |= rsItalic;
      break;
    case 'U':
    case 'u':
      style |= rsUnderline;
      break;
    case 'S':
    case 's':
      style |= rsStrikeOut;
      break;
    default:
      break;
    }
  return style;
}

// One code: written when the value differs from the editor's, bare when it
// equals the previous record's.
template <class T>
void AddCode(std::vector<std::string> &codes, char letter, const T &value, const T &own, const T &previous,
             const std::string &text, bool (*same)(const T &, const T &)) {
  // The editor's value is tested first: leaving the code out tells the reader to keep that value.
  if (same(value, own))
    return;
  // With an editor size of 10 and 14 in the previous record, a run of size 14 gives "s" and one of
  // size 12 gives "s=12".
  codes.push_back(same(value, previous) ? std::string(1, letter) : std::string(1, letter) + "=" + text);
}

template <class T> bool Equal(const T &a, const T &b) { return a == b; }
// Font names that differ only in case count as equal, so such a difference writes no code.
bool SameName(const std::string &a, const std::string &b) { return rtl::SameText(a, b); }

std::string Join(const std::vector<std::string> &items, const std::string &separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0)
      out += separator;
    out += items[i];
  }
  return out;
}

// A record's items: what stands between its "(" and its closing ")", split
// at ":".
std::vector<std::string> RecordItems(std::string_view record) {
  // "S(0:5:s=12)" gives "0", "5" and "s=12". A record without brackets is split whole, and an
  // empty one still gives one empty item, so the result is never empty.
  const size_t open = record.find('(');
  if (open != std::string_view::npos)
    record.remove_prefix(open + 1);
  // Searched from the end, so that a ")" inside a URL does not cut the record short.
  const size_t close = record.rfind(')');
  if (close != std::string_view::npos)
    record = record.substr(0, close);
  const std::string body = rtl::Trim(std::string(record));
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t colon = body.find(':', start);
    items.push_back(body.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos)
      break;
    start = colon + 1;
  }
  return items;
}

int IntOr(const std::string &text, int fallback) {
  int32_t value = 0;
  return rtl::TryStrToInt(rtl::Trim(text), value) ? value : fallback;
}

std::vector<std::string> CommaItems(std::string_view format) {
  // The string list removes the outer quotes and halves the doubled ones, so each item comes back
  // as it was before Quoted.
  rtl::TStringList list;
  list.SetCommaText(format);
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i)
    items.push_back(list[i]);
  return items;
}

// The letter must be passed in upper case, as the arithmetic derives the lower case one from it.
// Only the first character is tested.
bool StartsWithLetter(const std::string &item, char letter) {
  return !item.empty() && (item[0] == letter || item[0] == letter - 'A' + 'a');
}

// A code item split at its first "=": the letter (upper case) and the
// value; bare when there is no "=".
struct TCode {
  char Letter = 0;
  bool Bare = true;
  std::string Value;
};
// "s=12" gives S with the value "12", and "s" gives a bare S. "s=" is not bare but has an empty
// value, so a number falls back instead of repeating the previous record. An empty item keeps
// letter 0, which matches no case in the readers.
TCode ParseCode(const std::string &item) {
  TCode code;
  const std::string trimmed = rtl::Trim(item);
  if (trimmed.empty())
    return code;
  code.Letter = char(std::toupper(static_cast<unsigned char>(trimmed[0])));
  const size_t equals = trimmed.find('=');
  if (equals != std::string::npos) {
    code.Bare = false;
    code.Value = trimmed.substr(equals + 1);
  }
  return code;
}

// The URL of an H record: "~" stands for its first ":", and the URL's own
// "~" and "%" travel as "%7E" and "%25", so that every stored text reads
// back as the one URL it was written from. Further colons stay: the reader
// joins the items between the positions and the window again.
std::string EncodeURL(const std::string &url) {
  std::string out;
  // Escaping comes before the colon is replaced, so that the "~" put in for it is not escaped as
  // well: "a:b~c%d:e" becomes "a~b%7Ec%25d:e".
  for (char c : url)
    out += c == '~' ? std::string("%7E") : c == '%' ? std::string("%25") : std::string(1, c);
  if (const size_t colon = out.find(':'); colon != std::string::npos)
    out[colon] = '~';
  return out;
}

std::string DecodeURL(std::string url) {
  // Has to happen before the escapes are undone, or a "~" that comes from "%7E" could be taken for
  // the colon.
  if (const size_t tilde = url.find('~'); tilde != std::string::npos)
    url[tilde] = ':';
  std::string out;
  for (size_t i = 0; i < url.size(); ++i) {
    // Near the end of the text this piece is shorter than three characters and matches neither
    // escape. Any other "%" sequence is copied unchanged.
    const std::string_view escape = std::string_view(url).substr(i, 3);
    if (rtl::SameText(std::string(escape), "%7E")) {
      out += '~';
      i += 2;
    } else if (escape == "%25") {
      out += '%';
      i += 2;
    } else
      out += url[i];
  }
  return out;
}

// Selects a record's range as the editor does: the start, then the length
// from the resulting start.
void ReadRange(const std::vector<std::string> &items, int textLength, int &start, int &end) {
  // Clamping start first gives the lower bound for end, so the range is never reversed and stays
  // inside the text. In a text of 10, "8:3" becomes the empty range 8 to 8; missing or unreadable
  // numbers count as 0.
  start = std::clamp(items.size() > 0 ? IntOr(items[0], 0) : 0, 0, textLength);
  end = std::clamp(items.size() > 1 ? IntOr(items[1], 0) : 0, start, textLength);
}

} // namespace

// The text must match exactly. The pointer stays owned by the list and is null when nothing
// matches.
TBravelRichTextHyperLink *FindHyperlink(const THyperLinks &links, std::string_view text) {
  for (const auto &link : links)
    if (link->Text == text)
      return link.get();
  return nullptr;
}

std::string RichTextToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text)
    out += c < 0x100 ? char(c) : '?';
  return out;
}

// Walks the text in runs of one character format, writing an S record where a run differs from the
// editor and a P record whenever a paragraph closes. If "abc" is bold in "abcdef" plus a line
// break, indented by 10, the records are S(0:3:t=B), P(0:3:f=10:n) and P(3:8:f:n).
std::string GetCharParaFormat(const TRichTextContent &content) {
  const std::u16string text = content.PlainText();
  const TRichCharFormat own = content.EditorFont();
  const int ownAlignment = content.EditorAlignment();
  TRichCharFormat previous = own;
  // The reader starts its paragraph pass from the same values; a different start here would change
  // the meaning of the first bare codes.
  TRichParaFormat previousPara;
  previousPara.Alignment = ownAlignment;
  bool wroteS = false, paraPresent = false;
  std::vector<std::string> records;
  std::u16string collected;
  size_t paraStart = 0, pos = 0;
  bool closedPara = true;
  TRichParaFormat paragraph;
  const size_t length = text.size();
  while (pos < length) {
    const size_t runStart = pos;
    // Inside a paragraph a run after a change of character format compares
    // with a paragraph format of zeros.
    // so that such a paragraph is covered by consecutive P records, each
    // with the paragraph's format.
    if (closedPara)
      paragraph = content.ParaFormatAt(int(pos));
    const TRichParaFormat runPara = closedPara ? paragraph : TRichParaFormat{};
    const TRichCharFormat runChar = content.CharFormatAt(int(pos));
    bool closes = false;
    while (pos < length) {
      // After a change of character format, a paragraph that is not all zeros fails this test at
      // once. The run is then empty, but it closes the paragraph, so the next round compares with
      // the real format and moves on.
      if (!(content.ParaFormatAt(int(pos)) == runPara)) {
        closes = true;
        break;
      }
      if (!(content.CharFormatAt(int(pos)) == runChar))
        break;
      // Both characters join the run that they end, so a paragraph's range includes its line
      // break.
      if (IsLineBreakAt(text, pos)) {
        pos += 2;
        closes = true;
        break;
      }
      ++pos;
    }
    // The last paragraph has no line break to close it, so the end of the text does.
    if (pos >= length)
      closes = true;
    const std::u16string runText = text.substr(runStart, pos - runStart);
    collected += runText;
    // A run that is empty or only a line break shows no characters, so it gets no S record, but it
    // still counts towards the paragraph.
    if (!runText.empty() && runText != u"\r\n") {
      std::vector<std::string> codes;
      AddCode<std::string>(codes, 'n', runChar.Name, own.Name, previous.Name, runChar.Name, SameName);
      AddCode<int>(codes, 's', runChar.Size, own.Size, previous.Size, std::to_string(runChar.Size), Equal<int>);
      AddCode<TColor>(codes, 'c', runChar.Color, own.Color, previous.Color, std::to_string(runChar.Color),
                      Equal<TColor>);
      AddCode<uint8_t>(codes, 't', runChar.Style, own.Style, previous.Style, StyleLetters(runChar.Style),
                       Equal<uint8_t>);
      if (!codes.empty()) {
        records.push_back("S(" + std::to_string(runStart) + ":" + std::to_string(pos) + ":" + Join(codes, ":") + ")");
        // Moves on only when a record was written, because the reader sees nothing of the runs
        // between. Updating it for each run would make bare codes point to the wrong values.
        previous = runChar;
        wroteS = true;
      }
    }
    if (closes && !collected.empty()) {
      std::vector<std::string> codes;
      // Alignment is left out when it is the editor's, which the reader assumes; indent and
      // numbering are always written, bare or with a value.
      if (paragraph.Alignment != ownAlignment)
        codes.push_back(paragraph.Alignment == previousPara.Alignment ? "a" : "a=" + std::to_string(paragraph.Alignment));
      codes.push_back(paragraph.FirstIndent == previousPara.FirstIndent ? "f"
                                                                      : "f=" + std::to_string(paragraph.FirstIndent));
      codes.push_back(paragraph.Numbering == previousPara.Numbering ? "n" : "n=" + std::to_string(paragraph.Numbering));
      records.push_back("P(" + std::to_string(paraStart) + ":" + std::to_string(pos) + ":" + Join(codes, ":") + ")");
      previousPara = paragraph;
      paraPresent = paraPresent || paragraph.Alignment != 0 || paragraph.FirstIndent != 0 || paragraph.Numbering != 0;
      paraStart = pos;
      collected.clear();
    }
    closedPara = closes;
  }
  // Text without S records whose paragraphs are all zeros gives an empty string, and the P records
  // collected so far are dropped.
  if (!wroteS && !paraPresent)
    return {};
  std::vector<std::string> quoted;
  for (const std::string &record : records)
    quoted.push_back(Quoted(record));
  return Join(quoted, ",");
}

std::string GetHyperlinkFormat(const TRichTextContent &content, const THyperLinks &links) {
  const std::u16string text = content.PlainText();
  std::vector<std::string> records;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t runStart = pos;
    const bool link = content.IsLinkAt(int(pos));
    while (pos < text.size()) {
      // Tested before the link state, so a line break always belongs to the run in front of it,
      // and a link over two lines gives two records.
      if (IsLineBreakAt(text, pos)) {
        pos += 2;
        break;
      }
      if (content.IsLinkAt(int(pos)) != link)
        break;
      ++pos;
    }
    const std::u16string runText = text.substr(runStart, pos - runStart);
    if (!link || runText.empty() || runText == u"\r\n")
      continue;
    std::string record = "H(" + std::to_string(runStart) + ":" + std::to_string(pos);
    // A link that is not in the list gets a record with its range alone, such as H(3:7); a listed
    // one adds URL and window, as in H(3:7:a~b:0).
    if (const TBravelRichTextHyperLink *found = FindHyperlink(links, RichTextToAnsi(runText)))
      record += ":" + EncodeURL(found->URL) + ":" + (found->NewWindow ? "1" : "0");
    records.push_back(Quoted(record + ")"));
  }
  return Join(records, ",");
}

std::string GetRichTextFormat(const TRichTextContent &content, const THyperLinks &links) {
  std::string result = GetCharParaFormat(content);
  const std::string hyperlinks = GetHyperlinkFormat(content, links);
  if (!hyperlinks.empty())
    result += (result.empty() ? "" : ",") + hyperlinks;
  // The hash is added only to a format that has records, so plain text keeps an empty format. The
  // readers skip this item, since "#" is none of their letters.
  if (!result.empty())
    result += ",#" + foundation::NameHashHex(RichTextToAnsi(content.PlainText()));
  return result;
}

void ApplyCharParaFormat(TRichTextContent &content, std::string_view format) {
  // Called before the test for an empty format, so it takes effect even when there is nothing to
  // apply.
  content.ResetStart();
  if (format.empty())
    return;
  const std::vector<std::string> items = CommaItems(format);
  const int length = int(content.PlainText().size());
  const TRichCharFormat own = content.EditorFont();
  TRichCharFormat previous = own;
  for (const std::string &item : items) {
    if (!StartsWithLetter(item, 'S'))
      continue;
    const std::vector<std::string> parts = RecordItems(item);
    int start = 0, end = 0;
    ReadRange(parts, length, start, end);
    // Each record starts from the editor's font, not from the previous record: only a bare code
    // repeats an earlier value. With editor size 10, "s=14" followed by a record with "s:t=B"
    // gives 14 and bold, while "t=B" alone gives 10 and bold.
    TRichCharFormat value = own;
    // Items 0 and 1 are the range, so the codes begin at 2.
    for (size_t i = 2; i < parts.size(); ++i) {
      const TCode code = ParseCode(parts[i]);
      switch (code.Letter) {
      case 'N':
        value.Name = code.Bare ? previous.Name : code.Value;
        break;
      case 'S':
        value.Size = code.Bare ? previous.Size : IntOr(code.Value, value.Size);
        break;
      case 'C':
        value.Color = code.Bare ? previous.Color : IntOr(code.Value, value.Color);
        break;
      case 'T':
        value.Style = code.Bare ? previous.Style : StyleFromLetters(code.Value);
        break;
      default:
        break;
      }
    }
    content.SetCharFormat(start, end, value);
    // Holds the whole format, including the values taken from the editor, just as the writer
    // remembers its run.
    previous = value;
  }
  // Paragraphs need a second pass with their own previous values, and the letter N means numbering
  // here, not the font name.
  TRichParaFormat previousPara;
  previousPara.Alignment = content.EditorAlignment();
  for (const std::string &item : items) {
    if (!StartsWithLetter(item, 'P'))
      continue;
    const std::vector<std::string> parts = RecordItems(item);
    int start = 0, end = 0;
    ReadRange(parts, length, start, end);
    TRichParaFormat value;
    value.Alignment = content.EditorAlignment();
    for (size_t i = 2; i < parts.size(); ++i) {
      const TCode code = ParseCode(parts[i]);
      switch (code.Letter) {
      case 'A':
        value.Alignment = code.Bare ? previousPara.Alignment : IntOr(code.Value, value.Alignment);
        break;
      case 'F':
        value.FirstIndent = code.Bare ? previousPara.FirstIndent : IntOr(code.Value, value.FirstIndent);
        break;
      case 'N':
        value.Numbering = code.Bare ? previousPara.Numbering : IntOr(code.Value, value.Numbering);
        break;
      default:
        break;
      }
    }
    content.SetParaFormat(start, end, value.Alignment, value.FirstIndent, value.Numbering);
    previousPara = value;
  }
}

void ApplyHyperlinkFormat(TRichTextContent &content, std::string_view format, THyperLinks &links) {
  // Old links go even when the format holds no H record, so the list afterwards describes this
  // format alone.
  links.clear();
  const std::u16string text = content.PlainText();
  for (const std::string &item : CommaItems(format)) {
    if (!StartsWithLetter(item, 'H'))
      continue;
    const std::vector<std::string> parts = RecordItems(item);
    int start = 0, end = 0;
    ReadRange(parts, int(text.size()), start, end);
    content.MakeLink(start, end);
    // ReadRange keeps both positions inside the text, so this substring cannot start beyond its
    // end.
    const std::string linkText = RichTextToAnsi(std::u16string_view(text).substr(size_t(start), size_t(end - start)));
    // Two records with the same text share one entry, and the later one overwrites its URL. A
    // record with only a range still marks the link and adds an entry, but sets no URL.
    TBravelRichTextHyperLink *link = FindHyperlink(links, linkText);
    if (!link) {
      links.push_back(std::make_unique<TBravelRichTextHyperLink>());
      link = links.back().get();
      link->Text = linkText;
    }
    if (parts.size() == 3) {
      link->URL = DecodeURL(parts[2]);
    } else if (parts.size() >= 4) {
      // Colons of the URL after its first split it into several items.
      link->URL = DecodeURL(Join(std::vector<std::string>(parts.begin() + 2, parts.end() - 1), ":"));
      // The last item is the window flag, and anything but "0" counts as true. H(0:4:a~b:c:1)
      // joins "a~b" and "c" to the URL "a:b:c" and opens a new window.
      link->NewWindow = parts.back() != "0";
    }
  }
}

void SetRichTextFormat(TRichTextContent &content, std::string_view format, THyperLinks &links) {
  // Runs first because it resets the content at its start; links are marked on the text after
  // that.
  ApplyCharParaFormat(content, format);
  ApplyHyperlinkFormat(content, format, links);
}

} // namespace bravel::controls
