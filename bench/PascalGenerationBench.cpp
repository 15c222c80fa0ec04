// Server generation of the generated project of 100,000 lines in 200
// Pascal units that bind_bench loads (GeneratedProject.h), next to fpc
// building the generated units in the same run: the project is loaded and bound (not
// timed), written to Object Pascal into an empty build folder (timed), built
// there with fpc -Mdelphi (the reference, timed), then written again without
// changes (timed; only the main program's file changes). Reported: seconds
// of each, and generation's share of fpc's time for the first and the
// no-change run.
#include "compiler/binder/BinderServices.h"
#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/codegen/PascalCodeGenerator.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/Processes.h"
#include "foundation/SymbolTable.h"
#include "CompilerBench.h"
#include "GeneratedProject.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;
using namespace bravel::bench;

namespace {

void BM_GeneratePascalAgainstFpc(benchmark::State &state) {
  const TGeneratedProject &generated = Project();
  loaders::TFolderProject project(generated.Folder.string(), "BindProject");
  project.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
  double generation = 0, fpc = 0, rebuild = 0;
  int64_t errors = 0, written = 0, rewritten = 0, fpcExit = 0;
  for (auto _ : state) {
    const fs::path build = generated.Folder / "_BindProjectBuild";
    std::error_code error;
    fs::remove_all(build, error);
    TCompilationScope compilation("BindProject", false);
    const TCountingSink &sink = compilation.Sink;
    if (TProgramme *programme = compilation.Programme()) {
      programme->SetProject(&project);
      LoadProgramme(programme);
      BindProgramme(programme);
      codegen::TPascalGenerationOptions options;
      options.OutputFolder = build.string();
      options.FrameworkFolder = std::string(BRAVEL_SOURCE_DIR) + "/framework/server";
      // A compilation marks what it parsed as changed.
      for (int32_t i = 0; i < EntityListCount(programme->GetUnits()); ++i)
        if (auto *unit = EntityAs<TUnit>(programme->GetUnits()->GetItem(i)))
          unit->SetChanged(true);
      const auto start = std::chrono::steady_clock::now();
      const codegen::TPascalGenerationResult first = codegen::GeneratePascal(programme, options);
      generation += SecondsSince(start);
      written = int64_t(first.Written.size());
      const auto fpcStart = std::chrono::steady_clock::now();
      fpcExit = foundation::RunProcess("fpc", {"-Mdelphi", "-FU" + build.string(), "-FE" + build.string(),
                                               first.MainProgram}, build.string(), false, (build / "fpc.log").string())
                    .ExitCode;
      fpc += SecondsSince(fpcStart);
      // No change since: units keep their files, the main program is
      // written again.
      for (int32_t i = 0; i < EntityListCount(programme->GetUnits()); ++i)
        if (auto *unit = EntityAs<TUnit>(programme->GetUnits()->GetItem(i)))
          unit->SetChanged(false);
      const auto again = std::chrono::steady_clock::now();
      rewritten = int64_t(codegen::GeneratePascal(programme, options).Written.size());
      rebuild += SecondsSince(again);
    }
    errors = sink.Errors;
  }
  const double n = double(state.iterations());
  state.counters["generate_s"] = generation / n;
  state.counters["fpc_s"] = fpc / n;
  state.counters["rebuild_generate_s"] = rebuild / n;
  state.counters["generate_share"] = fpc > 0 ? generation / fpc : 0;
  state.counters["rebuild_share"] = fpc > 0 ? rebuild / fpc : 0;
  state.counters["files_written"] = double(written);
  state.counters["files_rewritten"] = double(rewritten);
  state.counters["fpc_exit"] = double(fpcExit);
  state.counters["errors"] = double(errors);
  state.counters["lines"] = double(generated.Lines);
}
BENCHMARK(BM_GeneratePascalAgainstFpc)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) {
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopSemanticMapCollector();
  return 0;
}
