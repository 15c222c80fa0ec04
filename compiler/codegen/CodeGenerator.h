// The base of every code generator: one output text, an indentation unit, a
// line counter and the writing primitives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::model {
class TCodeEntity;
class TProgramme;
} // namespace bravel::compiler::model

namespace bravel::compiler::codegen {

// Base of the generators that turn the bound code model into text. One
// generator serves one generation job on the compilation run's thread; it
// touches no window and takes no lock of its own.
class TCodeGenerator {
public:
  // Line ends of generated text: CR LF.
  static constexpr std::string_view LineEnd = "\r\n";

  explicit TCodeGenerator(model::TProgramme *programme);
  virtual ~TCodeGenerator();
  TCodeGenerator(const TCodeGenerator &) = delete;
  TCodeGenerator &operator=(const TCodeGenerator &) = delete;

  // Empties the output, sets the indentation unit to two blanks and the
  // line count to 0.
  virtual void Reset();
  // The text followed by level times as many blanks as the indentation
  // unit is long.
  virtual std::string Indent(std::string_view text, int level) const;
  // Nothing for an empty text, else WriteText without line end.
  virtual void Write(std::string_view text);
  // A line end through WriteText.
  virtual void NewLine();
  // The file or module name a unit's text goes to.
  virtual std::string GetOutputName() const = 0;

  // The text's bytes, then, when asked, CR LF counted as one line.
  void WriteText(std::string_view text, bool lineEnd);
  // Write, then NewLine: a subclass's layout rules apply to both.
  void WriteLn(std::string_view text);
  // Each line of the file through WriteText with a line end; nothing when
  // the file cannot be read.
  void WriteFile(const std::string &fileName);
  // Records the current line as the entity's generated start line.
  void MarkStartLine(model::TCodeEntity *entity) const;

  // A Pascal-style literal of text: runs of ordinary characters inside the
  // quote character q (q itself written as doubled inside them, as "#"
  // and its code outside), characters below 32 as "#" and their code.
  static std::string QuoteString(std::string_view text, char q, std::string_view doubled);

  model::TProgramme *Programme() const { return FProgramme; }
  const std::string &Output() const { return FOutput; }
  std::string &MutableOutput() { return FOutput; }
  const std::string &IndentUnit() const { return FIndentUnit; }
  void SetIndentUnit(std::string unit) { FIndentUnit = std::move(unit); }
  int32_t LineCount() const { return FLineCount; }
  void SetLineCount(int32_t count) { FLineCount = count; }

private:
  model::TProgramme *FProgramme;
  std::string FOutput;
  std::string FIndentUnit = "  ";
  int32_t FLineCount = 0;
};

// Every "'" of the text doubled, for Pascal string literals.
std::string DoubleSingleQuotes(std::string_view text);

// The "Uses" clause of the names, one name a line: nothing for no names.
std::vector<std::string> UsesClauseLines(const std::vector<std::string> &names);

} // namespace bravel::compiler::codegen
