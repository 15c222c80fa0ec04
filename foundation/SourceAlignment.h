// The lines of a unit's own source matched with the lines of the text
// generated from it: breakpoints and stops in the user's source, and the
// outside compiler's messages on generated files, placed in the user's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::foundation {

// Two texts matched line by line: a line is compared without its letter
// case, its blanks and its comments (quoted text is kept as written), and
// the matching keeps both texts' order (lines found once in each text
// anchor the rest, the gaps between them are matched as a longest common
// run). Lines left blank by that comparison match nothing. A gap larger
// than MaxGapCells (lines of one times lines of the other) stays unmatched.
class TSourceAlignment {
public:
  static constexpr size_t MaxGapCells = 4'000'000;

  void Build(std::string_view sourceText, std::string_view generatedText);
  // 1-based lines; 0 when the line matches nothing.
  int32_t GeneratedLine(int32_t sourceLine) const;
  int32_t SourceLine(int32_t generatedLine) const;

  // A line as the comparison sees it.
  static std::vector<std::string> NormalizedLines(std::string_view text);

private:
  std::vector<int32_t> FToGenerated; // 0-based source line -> 1-based generated line
  std::vector<int32_t> FToSource;
};

} // namespace bravel::foundation
