// Highlighting a 100,000-line Pascal text from scratch, and again after a
// one-character edit in the middle (incremental by line state).
#include "editor/HighlightCache.h"
#include "editor/HighlightParser.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace bravel::editor;

namespace {

std::vector<std::string> PascalLines(size_t count) {
  static const char *const Block[] = {
      "procedure TForm1.Button{n}Click(Sender: TObject);",
      "var",
      "  i: Integer; s: string;",
      "begin",
      "  { a brace comment } s := 'text ''quoted'''#13#10;",
      "  for i := 0 to $FF do (* block *) Inc(Total, i * 2.5e3);",
      "  // line comment",
      "  if (s <> '') and Assigned(Sender) then Caption := s;",
      "end;",
      "",
  };
  std::vector<std::string> lines;
  lines.reserve(count);
  for (size_t i = 0; lines.size() < count; ++i)
    for (const char *line : Block)
      if (lines.size() < count)
        lines.push_back(line);
  return lines;
}

void BM_HighlightWholeText(benchmark::State &state) {
  const std::vector<std::string> lines = PascalLines(100000);
  TDSharpVisualParser parser;
  auto at = [&](size_t i) { return std::string_view(lines[i]); };
  for (auto _ : state) {
    THighlightCache cache(parser);
    benchmark::DoNotOptimize(cache.Update(lines.size(), at));
  }
  state.counters["lines"] = double(lines.size());
}

void BM_HighlightAfterOneCharacterEdit(benchmark::State &state) {
  std::vector<std::string> lines = PascalLines(100000);
  TDSharpVisualParser parser;
  auto at = [&](size_t i) { return std::string_view(lines[i]); };
  THighlightCache cache(parser);
  cache.Update(lines.size(), at);
  const size_t middle = lines.size() / 2 + 2;
  size_t scanned = 0;
  for (auto _ : state) {
    lines[middle].push_back('x');
    cache.ReplaceLines(middle, 1, 1);
    scanned = cache.Update(lines.size(), at);
    lines[middle].pop_back();
    state.PauseTiming();
    cache.ReplaceLines(middle, 1, 1);
    cache.Update(lines.size(), at);
    state.ResumeTiming();
  }
  state.counters["rescanned_lines"] = double(scanned);
}

} // namespace

BENCHMARK(BM_HighlightWholeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightAfterOneCharacterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
