// The per-line end states of a highlighted text, kept so that an edit
// rescans only the lines whose start state it changed. No Qt.
#pragma once

#include "editor/HighlightParser.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace bravel::editor {

// Owned by one editor source; main thread only (like the text it follows).
class THighlightCache {
public:
  explicit THighlightCache(const THighlightParser &parser) : FParser(parser) {}

  // The text's lines [first, first + removed) were replaced by added lines.
  void ReplaceLines(size_t first, size_t removed, size_t added);
  // Forgets every state (a new parser setting or a reloaded text).
  void Invalidate();

  // Rescans what the edits made stale and returns how many lines it scanned.
  // A line after the edited ones is scanned only while the state handed to it
  // differs from before. lineAt gives the text of a line, without its break.
  size_t Update(size_t lineCount, const std::function<std::string_view(size_t)> &lineAt);

  // The state at the start and at the end of a line (after Update).
  int StartState(size_t line) const { return line == 0 ? StateNormal : EndState(line - 1); }
  int EndState(size_t line) const { return line < FEndStates.size() ? FEndStates[line] : StateNormal; }

private:
  static constexpr int Unknown = -1;
  static constexpr size_t Clean = size_t(-1);

  const THighlightParser &FParser;
  std::vector<int> FEndStates;
  size_t FDirtyFrom = Clean; // the first line to scan
  size_t FDirtyTo = 0;       // lines before this are scanned whatever their states
  std::vector<TTokenRun> FScratch;
};

} // namespace bravel::editor
