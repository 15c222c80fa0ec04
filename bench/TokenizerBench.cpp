// Tokenizing the Free Pascal run-time library's sources (every .pp, .pas
// and .inc under /usr/share/fpcsrc/*/rtl, read into memory first) in the
// Pascal dialect, single-threaded: all tokens and comments into the
// parser's lists, as the loaders read them, from texts already in memory. The reference is a plain scan
// that splits the same text into lines and words, the floor of any
// tokenizer's cost.
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/SimpleParser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace bravel::compiler::frontend;
namespace fs = std::filesystem;

namespace {

struct TCorpus {
  std::vector<std::string> Files;
  int64_t Bytes = 0;
  int64_t Lines = 0;
};

const TCorpus &Corpus() {
  static const TCorpus corpus = [] {
    TCorpus result;
    std::vector<fs::path> paths;
    std::error_code error;
    for (const auto &version : fs::directory_iterator("/usr/share/fpcsrc", error)) {
      const fs::path rtl = version.path() / "rtl";
      if (!fs::is_directory(rtl, error))
        continue;
      for (const auto &entry : fs::recursive_directory_iterator(rtl)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".pp" || ext == ".pas" || ext == ".inc"))
          paths.push_back(entry.path());
      }
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path &path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      result.Files.push_back(bytes.str());
      result.Bytes += int64_t(result.Files.back().size());
      result.Lines += std::count(result.Files.back().begin(), result.Files.back().end(), '\n');
    }
    return result;
  }();
  return corpus;
}

void SetRates(benchmark::State &state, const TCorpus &corpus) {
  state.SetBytesProcessed(int64_t(state.iterations()) * corpus.Bytes);
  state.counters["lines/s"] =
      benchmark::Counter(double(corpus.Lines) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["files"] = double(corpus.Files.size());
}

void BM_TokenizeRtl(benchmark::State &state) {
  const TCorpus &corpus = Corpus();
  if (corpus.Files.empty()) {
    state.SkipWithError("no /usr/share/fpcsrc/*/rtl (package fpc-source)");
    return;
  }
  SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt");
  TBravelSyntax &syntax = *GetPascalSyntax();
  int64_t tokens = 0;
  std::vector<std::string> texts;
  for (auto _ : state) {
    // The parsers take their texts over, as from a file read into memory.
    state.PauseTiming();
    texts = corpus.Files;
    state.ResumeTiming();
    tokens = 0;
    for (std::string &text : texts) {
      // A source without a name: include directives find nothing.
      TSimpleParser parser(&syntax);
      parser.SetSourceText("", std::move(text));
      do
        parser.ReadNextToken();
      while (parser.CurrentToken()->Kind != TTokenKind::EndOfFile);
      tokens += parser.TokenCount();
    }
    benchmark::DoNotOptimize(tokens);
  }
  SetRates(state, corpus);
  state.counters["tokens"] = double(tokens);
}
BENCHMARK(BM_TokenizeRtl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Lines split and words counted, nothing kept.
void BM_ReferenceScan(benchmark::State &state) {
  const TCorpus &corpus = Corpus();
  for (auto _ : state) {
    int64_t words = 0;
    for (const std::string &text : corpus.Files) {
      bool inWord = false;
      for (const char c : text) {
        const bool wordChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        words += wordChar && !inWord;
        inWord = wordChar;
      }
    }
    benchmark::DoNotOptimize(words);
  }
  SetRates(state, corpus);
}
BENCHMARK(BM_ReferenceScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
