// The highlighting parsers of every language over any bytes: runs stay inside
// their line, in order and without overlap, and the line-state cache gives
// the same states as a scan from the top.
#include "editor/HighlightCache.h"
#include "editor/HighlightDump.h"
#include "editor/HighlightParser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace bravel::editor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const std::vector<std::string_view> lines = SplitLines(text);
  std::vector<TTokenRun> runs;
  for (int l = 0; l <= int(THighlightLanguage::LastLanguage); ++l) {
    auto parser = CreateHighlightParser(THighlightLanguage(l));
    std::vector<int> ends;
    int state = StateNormal;
    for (std::string_view line : lines) {
      runs.clear();
      state = parser->ScanLine(line, state, runs);
      ends.push_back(state);
      size_t pos = 0;
      for (const TTokenRun &run : runs) {
        if (run.Start < pos || run.Length == 0 || run.Start + run.Length > line.size())
          std::abort();
        pos = run.Start + run.Length;
      }
    }
    // Scan with the middle line empty, then put it back and let the cache
    // catch up: it must agree with a
    // full scan of the edited text.
    const size_t middle = lines.size() / 2;
    bool edited = false;
    auto at = [&](size_t i) { return i == middle && !edited ? std::string_view() : lines[i]; };
    THighlightCache cache(*parser);
    cache.Update(lines.size(), at);
    edited = true;
    cache.ReplaceLines(middle, 1, 1);
    cache.Update(lines.size(), at);
    for (size_t i = 0; i < lines.size(); ++i)
      if (cache.EndState(i) != ends[i])
        std::abort();
  }
  return 0;
}
