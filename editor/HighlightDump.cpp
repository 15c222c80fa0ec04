// The readable dump of highlighted text.
#include "editor/HighlightDump.h"

#include <cstdio>

namespace bravel::editor {

// Renders highlighted text as readable lines and picks a language by file extension. DumpHighlight
// cuts the text with SplitLines, scans the lines in order while handing each end state to the next
// line, and quotes the runs through AppendQuoted. The pieces from SplitLines are views into the
// caller's text, which must outlive them. An empty text gives one empty line, and so does the end
// of a text after its last line break.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return lines;
}

namespace {
void AppendQuoted(std::string &out, std::string_view text) {
  out += '"';
  // The bytes are taken as unsigned so that those from 0x80 up pass through unchanged; as negative
  // values they would be escaped as control characters.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  out += '"';
}
} // namespace

std::string DumpHighlight(const THighlightParser &parser, std::string_view text) {
  std::string out;
  std::vector<TTokenRun> runs;
  int state = StateNormal;
  size_t number = 0;
  for (std::string_view line : SplitLines(text)) {
    // ScanLine appends to runs, so without this a line would repeat the tokens of the lines before
    // it.
    runs.clear();
    int end = parser.ScanLine(line, state, runs);
    out += std::to_string(++number) + " [" + std::to_string(state) + "]";
    for (const TTokenRun &run : runs) {
      out += ' ' + std::to_string(int(run.Class));
      AppendQuoted(out, line.substr(run.Start, run.Length));
    }
    out += " -> " + std::to_string(end) + '\n';
    state = end;
  }
  return out;
}

bool LanguageForFileName(std::string_view fileName, THighlightLanguage &language) {
  static constexpr std::pair<std::string_view, THighlightLanguage> Extensions[] = {
      {".pas", THighlightLanguage::Pascal},  {".bas", THighlightLanguage::Basic},
      {".cs", THighlightLanguage::CSharp},   {".java", THighlightLanguage::Java},
      {".dpr", THighlightLanguage::Delphi},  {".js", THighlightLanguage::JavaScript},
      {".xml", THighlightLanguage::Xml},     {".html", THighlightLanguage::Html},
      {".css", THighlightLanguage::Css}};
  // The last dot decides and the case is folded below, so "Main.PAS" is looked up as ".pas". On
  // false, language keeps the caller's value.
  size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos)
    return false;
  std::string ext(fileName.substr(dot));
  for (char &c : ext)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  for (const auto &[e, lang] : Extensions)
    if (ext == e) {
      language = lang;
      return true;
    }
  return false;
}

} // namespace bravel::editor
