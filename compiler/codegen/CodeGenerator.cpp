// The generator base's writing primitives and the Pascal-style quoting.
#include "compiler/codegen/CodeGenerator.h"

#include "compiler/model/CodeEntity.h"

#include <fstream>

namespace bravel::compiler::codegen {

TCodeGenerator::TCodeGenerator(model::TProgramme *programme) : FProgramme(programme) {}

TCodeGenerator::~TCodeGenerator() = default;

void TCodeGenerator::Reset() {
  FOutput.clear();
  FIndentUnit = "  ";
  FLineCount = 0;
}

std::string TCodeGenerator::Indent(std::string_view text, int level) const {
  std::string result(text);
  // Only the length of the indentation unit matters, so a unit of one tab gives one blank per
  // level. A zero or negative level adds nothing; the test also keeps a negative level from
  // becoming a huge size.
  if (level > 0)
    result.append(size_t(level) * FIndentUnit.size(), ' ');
  return result;
}

void TCodeGenerator::Write(std::string_view text) {
  if (!text.empty())
    WriteText(text, false);
}

void TCodeGenerator::NewLine() { WriteText({}, true); }

void TCodeGenerator::WriteText(std::string_view text, bool lineEnd) {
  // Only line ends requested through lineEnd are counted; breaks inside the text itself don't move
  // FLineCount.
  FOutput.append(text);
  if (!lineEnd)
    return;
  FOutput.append(LineEnd);
  ++FLineCount;
}

void TCodeGenerator::WriteLn(std::string_view text) {
  Write(text);
  NewLine();
}

void TCodeGenerator::WriteFile(const std::string &fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file)
    return;
  std::string line;
  while (std::getline(file, line)) {
    // Binary mode leaves the CR of a CR LF file in place, so it is removed here before WriteText
    // adds its own. LF files thus come out with CR LF too.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    WriteText(line, true);
  }
}

void TCodeGenerator::MarkStartLine(model::TCodeEntity *entity) const {
  // FLineCount counts finished lines, so an entity on the first line gets 0.
  if (entity)
    entity->SetGeneratedLine(uint16_t(FLineCount));
}

std::string TCodeGenerator::QuoteString(std::string_view text, char q, std::string_view doubled) {
  if (text.empty())
    return std::string(2, q);
  std::string result;
  bool open = false;
  // With q as "'" and it doubled, a'b gives 'a''b', 'a gives #39'a', and a, LF, b gives 'a'#10'b'.
  // open tells whether a quoted run is unfinished.
  for (const char c : text) {
    // Without the unsigned cast, bytes from 128 up could be negative and be taken for control
    // characters.
    const auto code = static_cast<unsigned char>(c);
    if (code < 32) {
      if (open)
        result += q;
      result += '#' + std::to_string(code);
      open = false;
    } else if (c == q) {
      if (open)
        result.append(doubled);
      else
        result += '#' + std::to_string(static_cast<unsigned char>(q));
    } else {
      if (!open)
        result += q;
      result += c;
      open = true;
    }
  }
  if (open)
    result += q;
  return result;
}

std::string DoubleSingleQuotes(std::string_view text) {
  std::string result;
  for (const char c : text) {
    result += c;
    if (c == '\'')
      result += '\'';
  }
  return result;
}

std::vector<std::string> UsesClauseLines(const std::vector<std::string> &names) {
  std::vector<std::string> lines;
  if (names.empty())
    return lines;
  lines.emplace_back("Uses");
  // The names A and B give "Uses", "    A," and "    B;".
  for (size_t i = 0; i < names.size(); ++i)
    lines.push_back("    " + names[i] + (i + 1 < names.size() ? "," : ";"));
  return lines;
}

} // namespace bravel::compiler::codegen
