// Loading, binding and validating a generated project of 100,000 lines in
// 200 Pascal units on one thread, the way a compilation does: a folder
// project, the programme loader from the project unit through the uses
// lists, then the programme binder with its validation. Each unit has a
// record, classes derived from the previous unit's (hierarchies ten deep),
// constructors, virtual methods with locals, loops and calls into the units
// it uses. Reported: seconds of the load and of binding with validation,
// the errors (0 for this project), and the process's peak memory.
#include "compiler/binder/BinderServices.h"
#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/SimpleParser.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "CompilerBench.h"
#include "GeneratedProject.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;
using bravel::bench::Project;
using bravel::bench::TGeneratedProject;
using namespace bravel::bench;

namespace {

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_LoadBindValidate(benchmark::State &state) {
  const TGeneratedProject &generated = Project();
  loaders::TFolderProject project(generated.Folder.string(), "BindProject");
  project.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
  double load = 0, bind = 0;
  int64_t errors = 0, units = 0;
  std::string firstError;
  for (auto _ : state) {
    TCompilationScope compilation("BindProject", false);
    const TCountingSink &sink = compilation.Sink;
    if (TProgramme *programme = compilation.Programme()) {
      programme->SetProject(&project);
      const auto loadStart = std::chrono::steady_clock::now();
      LoadProgramme(programme);
      load += SecondsSince(loadStart);
      units = EntityListCount(programme->GetUnits()) + 1;
      const auto bindStart = std::chrono::steady_clock::now();
      BindProgramme(programme);
      bind += SecondsSince(bindStart);
    }
    errors = sink.Errors;
    if (sink.FirstError)
      firstError = sink.FirstError->Message() + " in " + sink.FirstError->Location().Source.Name + " line " +
                   std::to_string(sink.FirstError->Location().Line);
  }
  const double n = double(state.iterations());
  state.counters["load_s"] = load / n;
  state.counters["bind_validate_s"] = bind / n;
  state.counters["load_bind_s"] = (load + bind) / n;
  state.counters["lines"] = double(generated.Lines);
  state.counters["units"] = double(units);
  state.counters["errors"] = double(errors);
  state.counters["peak_MB"] = PeakMegabytes();
  if (errors > 0)
    state.SetLabel("first error: " + firstError);
}
BENCHMARK(BM_LoadBindValidate)->Unit(benchmark::kMillisecond)->Iterations(3);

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
