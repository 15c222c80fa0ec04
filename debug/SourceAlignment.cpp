// The user's sources of a debugged program mapped onto its generated Pascal.
#include "debug/SourceAlignment.h"

#include "debug/DwarfInfo.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bravel::debug {
namespace {

namespace fs = std::filesystem;

// Builds two-way line maps between a user's source file and the Pascal generated from it, then
// answers position queries through them. AddSource finds the generated file among those of the
// debug information, reads both texts and has TUnitLineMap::Build align them; ToGenerated and
// ToSource then look lines up in the stored result. Build works in three passes over shared
// arrays: whole texts first, then routine against routine, then a check that drops one-sided
// pairs. Line numbers are 1-based at the interface and in the stored values, while array indexes
// are 0-based, and 0 means no match.
bool ReadText(const std::string &fileName, std::string &text) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file)
    return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

// Gives paths one spelling, so that they can serve as map keys and be compared with ==. When
// canonicalising fails, the absolute path is tidied as text alone.
std::string Canonical(const std::string &fileName) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::absolute(fileName, error), error);
  return error ? fs::absolute(fileName).lexically_normal().string() : path.string();
}

// Text that ends in a line feed gives one more, empty line: "a\n" becomes "a" and "", and empty
// text becomes one empty line. Build sizes its arrays by this count.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Joins the lines [from, to), writing one output line per input line even when nothing else is
// left of it, so line k of the result is line from + k - 1 of the input.
std::string JoinLines(const std::vector<std::string> &lines, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) {
    // Parentheses the generator adds around operations do not count.
    for (char c : lines[i])
      if (c != '(' && c != ')')
        text += c;
    text += '\n';
  }
  return text;
}

// A routine of the implementation part: its key (kind and qualified name
// as the comparison sees them) and its lines [First, End).
struct TRoutine {
  std::string Key;
  size_t First = 0, End = 0;
};

bool StartsWith(const std::string &text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Cuts the text into consecutive ranges: each header closes the range before it, even that of an
// enclosing routine. Without an "implementation" line the scan starts at the top. End stays 0
// while a range is open.
std::vector<TRoutine> Routines(const std::vector<std::string> &normalized) {
  size_t from = 0;
  for (size_t i = 0; i < normalized.size(); ++i)
    if (normalized[i] == "implementation") {
      from = i + 1;
      break;
    }
  std::vector<TRoutine> routines;
  for (size_t i = from; i < normalized.size(); ++i) {
    const std::string &line = normalized[i];
    // The keyword is expected right after "class", with no space between, as in "classprocedure".
    std::string rest = StartsWith(line, "class") ? line.substr(5) : line;
    bool header = false;
    for (std::string_view kind : {"procedure", "function", "constructor", "destructor"})
      header = header || StartsWith(rest, kind);
    const bool end = line == "initialization" || line == "finalization" || line == "end.";
    if ((header || end) && !routines.empty() && routines.back().End == 0)
      routines.back().End = i;
    if (end)
      break;
    if (!header)
      continue;
    // The key keeps a leading "class" but not the parameters: "procedurex.y(a:integer);" gives
    // "procedurex.y", so overloads share one key.
    const size_t cut = line.find_first_of("(;:");
    routines.push_back({line.substr(0, cut), i, 0});
  }
  if (!routines.empty() && routines.back().End == 0)
    routines.back().End = normalized.size();
  return routines;
}

} // namespace

void TUnitLineMap::Build(std::string_view sourceText, std::string_view generatedText) {
  // The indexes that Routines finds in the normalized lines are used on these lists below, so both
  // ways of splitting must give the same line count.
  const std::vector<std::string> source = SplitLines(sourceText), generated = SplitLines(generatedText);
  FToGenerated.assign(source.size(), 0);
  FToSource.assign(generated.size(), 0);
  const auto pair = [this](size_t sourceLine, size_t generatedLine) {
    FToGenerated[sourceLine] = int32_t(generatedLine + 1);
    FToSource[generatedLine] = int32_t(sourceLine + 1);
  };
  // The lines outside routines (and a fall-back for everything).
  TSourceAlignment whole;
  whole.Build(sourceText, generatedText);
  for (size_t i = 0; i < source.size(); ++i)
    if (const int32_t to = whole.GeneratedLine(int32_t(i + 1)); to > 0 && size_t(to) <= generated.size())
      pair(i, size_t(to - 1));
  // Each routine with its namesake, matched body to body.
  const std::vector<std::string> sourceKeys = TSourceAlignment::NormalizedLines(sourceText);
  const std::vector<std::string> generatedKeys = TSourceAlignment::NormalizedLines(generatedText);
  std::vector<TRoutine> theirs = Routines(generatedKeys);
  for (const TRoutine &own : Routines(sourceKeys)) {
    // The first namesake still unused is taken and erased afterwards, so overloads pair up in the
    // order they appear.
    auto match = std::find_if(theirs.begin(), theirs.end(), [&own](const TRoutine &r) { return r.Key == own.Key; });
    if (match == theirs.end())
      continue;
    // The whole-text pairs of both ranges are dropped first; a body line without a partner then
    // stays at 0 instead of keeping a match outside its routine.
    for (size_t i = own.First; i < own.End; ++i)
      FToGenerated[i] = 0;
    for (size_t i = match->First; i < match->End; ++i)
      FToSource[i] = 0;
    pair(own.First, match->First);
    TSourceAlignment body;
    body.Build(JoinLines(source, own.First + 1, own.End), JoinLines(generated, match->First + 1, match->End));
    for (size_t i = own.First + 1; i < own.End; ++i)
      if (const int32_t to = body.GeneratedLine(int32_t(i - own.First)); to > 0)
        pair(i, match->First + size_t(to));
    theirs.erase(match);
  }
  // Only pairs that agree both ways are kept.
  for (size_t i = 0; i < FToSource.size(); ++i)
    if (const int32_t to = FToSource[i]; to > 0 && FToGenerated[size_t(to - 1)] != int32_t(i + 1))
      FToSource[i] = 0;
  for (size_t i = 0; i < FToGenerated.size(); ++i)
    if (const int32_t to = FToGenerated[i]; to > 0 && FToSource[size_t(to - 1)] != int32_t(i + 1))
      FToGenerated[i] = 0;
}

int32_t TUnitLineMap::GeneratedLine(int32_t sourceLine) const {
  return sourceLine >= 1 && size_t(sourceLine) <= FToGenerated.size() ? FToGenerated[size_t(sourceLine - 1)] : 0;
}

int32_t TUnitLineMap::SourceLine(int32_t generatedLine) const {
  return generatedLine >= 1 && size_t(generatedLine) <= FToSource.size() ? FToSource[size_t(generatedLine - 1)] : 0;
}

bool TGeneratedSourceMap::AddSource(const std::string &sourceFile, const TDwarfInfo &info) {
  const std::string source = Canonical(sourceFile);
  const std::string name = fs::path(source).filename().string();
  std::string generated, sameName;
  for (const std::string &file : info.Files()) {
    const std::string canonical = Canonical(file);
    if (canonical == source)
      return false; // its own debug information
    const std::string fileName = fs::path(canonical).filename().string();
    if (rtl::SameText(fileName, "_" + name) && generated.empty())
      generated = canonical;
    else if (rtl::SameText(fileName, name) && sameName.empty())
      sameName = canonical;
  }
  // A file with the "_" prefix wins over one of the same name, wherever each stands in the list.
  if (generated.empty())
    generated = sameName;
  std::string sourceText, generatedText;
  if (generated.empty() || !ReadText(source, sourceText) || !ReadText(generated, generatedText))
    return false;
  // The entry is made after both texts were read, so a failure adds nothing. Adding the same
  // source again replaces its alignment.
  TMapped &mapped = FBySource[source];
  mapped.SourceFile = sourceFile;
  mapped.GeneratedFile = generated;
  mapped.Alignment.Build(sourceText, generatedText);
  return true;
}

bool TGeneratedSourceMap::Maps(const std::string &sourceFile) const {
  return FBySource.count(Canonical(sourceFile)) != 0;
}

bool TGeneratedSourceMap::ToGenerated(const std::string &sourceFile, int32_t line, std::string &generatedFile,
                                      int32_t &generatedLine) const {
  auto found = FBySource.find(Canonical(sourceFile));
  if (found == FBySource.end())
    return false;
  const int32_t matched = found->second.Alignment.GeneratedLine(line);
  if (matched <= 0)
    return false;
  generatedLine = matched;
  generatedFile = found->second.GeneratedFile;
  return true;
}

bool TGeneratedSourceMap::ToSource(const std::string &generatedFile, int32_t line, std::string &sourceFile,
                                   int32_t &sourceLine) const {
  const std::string generated = Canonical(generatedFile);
  // The map is keyed by source, so this direction is a linear search. The first entry with that
  // generated file decides, even when its line has no match.
  for (const auto &entry : FBySource)
    if (entry.second.GeneratedFile == generated) {
      const int32_t matched = entry.second.Alignment.SourceLine(line);
      if (matched <= 0)
        return false;
      sourceLine = matched;
      sourceFile = entry.second.SourceFile;
      return true;
    }
  return false;
}

} // namespace bravel::debug
