// Incremental rescanning by line state.
#include "editor/HighlightCache.h"

#include <algorithm>

namespace bravel::editor {

void THighlightCache::ReplaceLines(size_t first, size_t removed, size_t added) {
  first = std::min(first, FEndStates.size());
  removed = std::min(removed, FEndStates.size() - first);
  // The line after the edit started in this state; the last new line is
  // compared with it, so an edit that keeps it rescans nothing further.
  int handedOn = removed > 0 ? FEndStates[first + removed - 1] : StartState(first);
  FEndStates.erase(FEndStates.begin() + ptrdiff_t(first), FEndStates.begin() + ptrdiff_t(first + removed));
  FEndStates.insert(FEndStates.begin() + ptrdiff_t(first), added, Unknown);
  if (added > 0)
    FEndStates[first + added - 1] = handedOn;
  if (FDirtyFrom == Clean) {
    FDirtyFrom = first;
    FDirtyTo = first + added;
    return;
  }
  // Keep the earlier dirty range in step with the shift, then join the two.
  if (FDirtyTo > first + removed)
    FDirtyTo = FDirtyTo - removed + added;
  else if (FDirtyTo > first)
    FDirtyTo = first + added;
  FDirtyFrom = std::min(FDirtyFrom, first);
  FDirtyTo = std::max(FDirtyTo, first + added);
}

void THighlightCache::Invalidate() {
  FEndStates.clear();
  FDirtyFrom = Clean;
}

size_t THighlightCache::Update(size_t lineCount,
                               const std::function<std::string_view(size_t)> &lineAt) {
  if (FEndStates.size() != lineCount) {
    // The text changed without notice: start afresh.
    FEndStates.assign(lineCount, Unknown);
    FDirtyFrom = 0;
    FDirtyTo = lineCount;
  }
  if (FDirtyFrom == Clean)
    return 0;
  size_t scanned = 0;
  for (size_t line = FDirtyFrom; line < lineCount; ++line) {
    FScratch.clear();
    int end = FParser.ScanLine(lineAt(line), StartState(line), FScratch);
    ++scanned;
    bool settled = line + 1 >= FDirtyTo && end == FEndStates[line];
    FEndStates[line] = end;
    if (settled)
      break;
  }
  FDirtyFrom = Clean;
  FDirtyTo = 0;
  return scanned;
}

} // namespace bravel::editor
