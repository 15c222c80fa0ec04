// A second compute kernel for the JavaScript generator (jsgridkernel.pas:
// a stencil over a dynamic 2-D array into an Int64 sum, a static matrix of
// doubles, an array of records updated through "with", an Int64 loop)
// generated with the optimisations and run by node, next to its
// `fpc -Mdelphi -O2` build; both must print the same lines.
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/Processes.h"
#include "platform/rtl/Stream.h"
#include "CompilerBench.h"
#include "ScriptBench.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;
using namespace bravel::bench;

namespace {

// The kernel generated with the optimisations; empty on failure, with the
// reason in failure.
std::string GenerateKernel(const fs::path &folder, std::string &failure) {
  TBrowserProject project(folder.string(), "jsgridkernel");
  project.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
  codegen::TJsGenerationOptions options;
  options.Optimize = true;
  options.SearchPath = {folder.string(), std::string(BRAVEL_SOURCE_DIR) + "/framework/browser"};
  TCompilationScope compilation("jsgridkernel", true);
  TProgramme *programme = compilation.Programme();
  if (!programme)
    return {};
  // The programme keeps a pointer to project, so project is declared before compilation and is
  // destroyed after it; keep that order.
  programme->SetProject(&project);
  LoadProgramme(programme);
  BindProgramme(programme);
  // Errors from loading and binding are counted in the sink, so one check after both steps covers
  // them, and generation starts only from a programme without errors.
  if (compilation.Sink.Errors > 0) {
    failure = compilation.Sink.FirstError->GetText();
    return {};
  }
  TMemoryScripts scripts;
  try {
    codegen::GenerateJavaScript(programme, codegen::TJsGenerationType::Both, options, scripts);
  } catch (const TBravelError &error) {
    failure = error.GetText();
    return {};
  }
  // The generator writes its scripts to memory under their file names. A missing entry gives an
  // empty string, which the caller treats as a failed generation.
  const auto found = scripts.Texts.find("jsgridkernel.js");
  return found == scripts.Texts.end() ? std::string() : found->second;
}

// Generation and the fpc build run once, before the loop, so the timings cover only the two
// finished programs. Each run's output goes to its own file, and the counters are set only if no
// run failed and the two files match byte for byte.
void BM_GridKernelNodeVsFpc(benchmark::State &state) {
  TScratch scratch("jsgridkernel");
  fs::copy_file(fs::path(BRAVEL_SOURCE_DIR) / "bench/jsgridkernel.pas", scratch.Folder / "jsgridkernel.pas");
  std::string failure;
  const std::string script = GenerateKernel(scratch.Folder, failure);
  if (script.empty()) {
    state.SkipWithError(("generation fails: " + failure).c_str());
    return;
  }
  rtl::WriteFileBytes((scratch.Folder / "jsgridkernel.js").string(), script);
  // A negative time from TimedRun is taken as a failed run, here and in the loop.
  if (TimedRun("fpc", {"-Mdelphi", "-O2", "-vw0", "jsgridkernel.pas"}, scratch.Folder, scratch.Folder / "fpc.log") <
      0) {
    state.SkipWithError("fpc -O2 fails (see its log)");
    return;
  }
  double node = 0, native = 0;
  bool failed = false;
  for (auto _ : state) {
    const double nodeRun = TimedRun("node", {"jsgridkernel.js"}, scratch.Folder, scratch.Folder / "node.out");
    const double nativeRun =
        TimedRun((scratch.Folder / "jsgridkernel").string(), {}, scratch.Folder, scratch.Folder / "fpc.out");
    // The flag stays set once a run fails. The negative time still enters the sums, but the check
    // after the loop then returns before they are reported.
    failed = failed || nodeRun < 0 || nativeRun < 0;
    node += nodeRun;
    native += nativeRun;
  }
  const std::string nodeOutput = rtl::ReadFileBytes((scratch.Folder / "node.out").string());
  if (failed || nodeOutput != rtl::ReadFileBytes((scratch.Folder / "fpc.out").string())) {
    state.SkipWithError(("node and fpc disagree; node printed: " + nodeOutput).c_str());
    return;
  }
  const double n = double(state.iterations());
  // The first two counters are means per iteration, while the ratio needs no division by n because
  // it cancels: totals of 6 s and 3 s over 3 iterations give 2, 1 and a ratio of 2.
  state.counters["node_s"] = node / n;
  state.counters["fpc_O2_s"] = native / n;
  state.counters["ratio_node_to_fpc"] = node / native;
}
BENCHMARK(BM_GridKernelNodeVsFpc)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  // The reserved words are set before any benchmark runs, because the kernel is parsed inside the
  // benchmark.
  loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken the library's own flags out of argv, so whatever is left is
  // unknown and ends the program with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopSemanticMapCollector();
  return 0;
}
