// Highlighting a 100,000-line Pascal text from scratch, and again after a
// one-character edit in the middle (incremental by line state): one that
// changes no line's state (the best case), and a "{" that opens a comment
// no later brace closes, so that every line after it changes state (the
// worst case).
#include "editor/HighlightCache.h"
#include "editor/HighlightParser.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace bravel::editor;

namespace {

// braces false: the brace comment of each block written as "(* *)", so
// that a "{" typed anywhere stays open to the end of the text.
std::vector<std::string> PascalLines(size_t count, bool braces = true) {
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
  if (!braces)
    for (std::string &line : lines) {
      if (size_t at = line.find("{ a brace comment }"); at != std::string::npos)
        line.replace(at, 19, "(* a brace comment *)");
      else if ((at = line.find("{n}")) != std::string::npos)
        line.erase(at, 3);
    }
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

// range(0): 0 appends "x" to a line (no state changes), 1 appends "{" in a
// text without closing braces (every later line changes state).
void BM_HighlightAfterOneCharacterEdit(benchmark::State &state) {
  const bool worst = state.range(0) != 0;
  std::vector<std::string> lines = PascalLines(100000, !worst);
  TDSharpVisualParser parser;
  auto at = [&](size_t i) { return std::string_view(lines[i]); };
  THighlightCache cache(parser);
  cache.Update(lines.size(), at);
  const size_t middle = lines.size() / 2 + 2;
  size_t scanned = 0;
  for (auto _ : state) {
    lines[middle].push_back(worst ? '{' : 'x');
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
BENCHMARK(BM_HighlightAfterOneCharacterEdit)->ArgName("opens_comment")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
