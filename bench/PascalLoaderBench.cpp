// Loading the Free Pascal run-time library's objpas and inc folders (every
// .pp, .pas and .inc file below them, read into memory first) with the
// Pascal loader into a server programme, single-threaded: tokens, entities
// and diagnostics. The reference is fpc itself: "fpc -s" (compile to
// assembler only) of the units among them that the installed compiler
// builds on their own, measured once in the same run, next to our load of
// exactly those units.
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/PascalLoader.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::loaders;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;

namespace {

const fs::path Rtl = "/usr/share/fpcsrc/3.2.2/rtl";

struct TSource {
  fs::path Path;
  std::string Text;
  int64_t Lines = 0;
};

struct TCorpus {
  std::vector<TSource> Files;
  int64_t Lines = 0;
};

TCorpus ReadCorpus(const std::vector<fs::path> &paths) {
  TCorpus corpus;
  for (const fs::path &path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    TSource source{path, bytes.str(), 0};
    source.Lines = std::count(source.Text.begin(), source.Text.end(), '\n');
    corpus.Lines += source.Lines;
    corpus.Files.push_back(std::move(source));
  }
  return corpus;
}

// Every .pp, .pas and .inc file below objpas and inc.
const TCorpus &Corpus() {
  static const TCorpus corpus = [] {
    std::vector<fs::path> paths;
    std::error_code error;
    for (const char *folder : {"objpas", "inc"}) {
      if (!fs::is_directory(Rtl / folder, error))
        continue;
      for (const auto &entry : fs::recursive_directory_iterator(Rtl / folder, error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".pp" || extension == ".pas" || extension == ".inc"))
          paths.push_back(entry.path());
      }
    }
    std::sort(paths.begin(), paths.end());
    return ReadCorpus(paths);
  }();
  return corpus;
}

// Runs fpc with an argument vector, its output dropped; true on success.
bool RunFpc(const std::vector<std::string> &arguments) {
  std::vector<char *> argv;
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed)
    return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid)
    return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The units of the two folders that "fpc -s" builds alone (each copied into
// a folder of its own, so that fpc does not rebuild the installed run-time
// units from the sources beside it), and the seconds fpc took for them.
struct TFpcReference {
  TCorpus Units;
  double Seconds = 0;
};

const TFpcReference &FpcReference() {
  static const TFpcReference reference = [] {
    TFpcReference result;
    const fs::path work = fs::temp_directory_path() / ("bravel-pascal-loader-bench-" + std::to_string(getpid()));
    std::error_code error;
    std::vector<fs::path> built;
    double seconds = 0;
    for (const TSource &source : Corpus().Files) {
      const std::string extension = source.Path.extension().string();
      if (extension == ".inc")
        continue;
      fs::remove_all(work, error);
      fs::create_directories(work / "out", error);
      const fs::path copy = work / source.Path.filename();
      fs::copy_file(source.Path, copy, error);
      const auto start = std::chrono::steady_clock::now();
      const bool ok = RunFpc({"fpc", "-s", "-FU" + (work / "out").string(), "-Fi" + (Rtl / "inc").string(),
                              "-Fi" + (Rtl / "x86_64").string(), "-Fi" + (Rtl / "unix").string(),
                              "-Fi" + (Rtl / "linux").string(), "-Fi" + source.Path.parent_path().string(),
                              copy.string()});
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (ok) {
        built.push_back(source.Path);
        seconds += took;
      }
    }
    fs::remove_all(work, error);
    result.Units = ReadCorpus(built);
    result.Seconds = seconds;
    return result;
  }();
  return reference;
}

// One load of the corpus into a fresh map; answers the diagnostics.
int64_t LoadAll(const TCorpus &corpus) {
  foundation::TSymbolTable symbols;
  TSemanticMap map(ProgrammeHooks("Bench"), &symbols);
  SetOpenSemanticMap(&map);
  int64_t diagnostics = 0;
  if (map.BeginTransaction(TTransactionKind::Write)) {
    auto *programme = static_cast<TProgramme *>(map.GetServerProgramme());
    TCollectingDiagnosticSink sink;
    TDiagnosticSinkScope scope(&sink);
    for (const TSource &source : corpus.Files) {
      auto *unit = new TUnit(programme, TUnitItemKind::Module, "", true, TUnitLanguage::Pascal,
                             source.Path.stem().string());
      programme->GetUnits()->Add(unit, unit->GetNameSymbol());
      TPascalLoader loader(programme, unit);
      try {
        loader.LoadFromText(unit, source.Text);
      } catch (const std::exception &) {
        // The end-of-file error ends a unit's load.
      }
    }
    diagnostics = int64_t(sink.Errors.size() + sink.Warnings.size());
    TSemanticMap::EndTransaction();
  }
  SetOpenSemanticMap(nullptr);
  return diagnostics;
}

void Prepare() {
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt");
}

void BM_LoadObjpasAndInc(benchmark::State &state) {
  const TCorpus &corpus = Corpus();
  if (corpus.Files.empty()) {
    state.SkipWithError("no /usr/share/fpcsrc/3.2.2/rtl (package fpc-source-3.2.2)");
    return;
  }
  Prepare();
  int64_t diagnostics = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(diagnostics = LoadAll(corpus));
  state.counters["lines/s"] =
      benchmark::Counter(double(corpus.Lines) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["units"] = double(corpus.Files.size());
  state.counters["lines"] = double(corpus.Lines);
  state.counters["diagnostics"] = double(diagnostics);
}
BENCHMARK(BM_LoadObjpasAndInc)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Our load of the units fpc builds, with fpc's time for them: the ratio is
// our seconds over fpc's (the target is at most a third).
void BM_LoadUnitsFpcBuilds(benchmark::State &state) {
  const TFpcReference &reference = FpcReference();
  if (reference.Units.Files.empty()) {
    state.SkipWithError("fpc built none of the units (packages fpc and fpc-source-3.2.2)");
    return;
  }
  Prepare();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(LoadAll(reference.Units));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perLoad = seconds / double(state.iterations());
  state.counters["lines/s"] =
      benchmark::Counter(double(reference.Units.Lines) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["units"] = double(reference.Units.Files.size());
  state.counters["fpc_s"] = reference.Seconds;
  state.counters["fpc_lines/s"] = double(reference.Units.Lines) / reference.Seconds;
  state.counters["ratio_to_fpc"] = perLoad / reference.Seconds;
}
BENCHMARK(BM_LoadUnitsFpcBuilds)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
