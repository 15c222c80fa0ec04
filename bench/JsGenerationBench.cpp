// The JavaScript generator against fpc, in the same run. BM_ProjectVsFpc:
// the generated project of 100,000 lines in 200 units (GeneratedProject.h)
// loaded, bound and generated as JavaScript on one thread, next to
// `fpc -s` (to assembler only) of the same sources. BM_KernelNodeVsFpc: a
// compute kernel (jskernel.pas: a sieve, string building, sets) generated
// with the optimisations and run by node, next to its `fpc -O2` build; both
// must print the same lines.
#include "compiler/binder/BinderServices.h"
#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/Processes.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Stream.h"
#include "CompilerBench.h"
#include "ScriptBench.h"
#include "GeneratedProject.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;
using namespace bravel::bench;

namespace {

// Seconds spent in each stage of one LoadBindGenerate run, and the text of what stopped it. A
// stage that was not reached keeps 0, so callers test Failure before they use the times.
struct TRunTimes {
  double Load = 0;
  double Bind = 0;
  double Generate = 0;
  std::string Failure;
};

// Loads the project from its own source file in folder, binds it and
// writes its browser programme into scripts, as a compilation does.
TRunTimes LoadBindGenerate(const fs::path &folder, const std::string &name, bool optimize,
                           TMemoryScripts &scripts) {
  TRunTimes times;
  // Declared before the compilation, so it is destroyed after it: the programme is handed this
  // object's address and is not set back to null here.
  TBrowserProject project(folder.string(), name);
  project.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
  codegen::TJsGenerationOptions options;
  options.Optimize = optimize;
  options.SearchPath = {folder.string(), std::string(BRAVEL_SOURCE_DIR) + "/framework/browser"};
  TCompilationScope compilation(name, true);
  // A reference, not a copy, so the errors that loading and binding report below show up in it.
  const TCountingSink &sink = compilation.Sink;
  if (TProgramme *programme = compilation.Programme()) {
    programme->SetProject(&project);
    const auto loadStart = std::chrono::steady_clock::now();
    LoadProgramme(programme);
    times.Load = SecondsSince(loadStart);
    const auto bindStart = std::chrono::steady_clock::now();
    BindProgramme(programme);
    times.Bind = SecondsSince(bindStart);
    // Generation needs a programme that loaded and bound without errors. Otherwise Generate stays
    // 0 and the first reported error becomes the Failure text.
    if (sink.Errors == 0) {
      const auto generateStart = std::chrono::steady_clock::now();
      try {
        codegen::GenerateJavaScript(programme, codegen::TJsGenerationType::Both, options, scripts);
      } catch (const TBravelError &failure) {
        times.Failure = failure.GetText();
      }
      times.Generate = SecondsSince(generateStart);
    } else {
      // Errors is not zero on this branch. The text goes into a string of the result, which
      // outlives the compilation and its sink.
      times.Failure = sink.FirstError->GetText();
    }
  }
  return times;
}

// Sums the stage times over the iterations and divides them at the end, while fpc runs once, after
// the loop and so outside the time the library measures.
void BM_ProjectVsFpc(benchmark::State &state) {
  const bench::TGeneratedProject &generated = bench::Project();
  double load = 0, bind = 0, generate = 0;
  size_t scriptBytes = 0;
  for (auto _ : state) {
    TMemoryScripts scripts;
    const TRunTimes times = LoadBindGenerate(generated.Folder, "BindProject", false, scripts);
    if (!times.Failure.empty()) {
      state.SkipWithError(("generation fails: " + times.Failure).c_str());
      return;
    }
    load += times.Load;
    bind += times.Bind;
    generate += times.Generate;
    // Reset in each iteration, so the counter gives the size of one generated programme and not
    // the sum of three.
    scriptBytes = 0;
    for (const auto &[name, text] : scripts.Texts)
      scriptBytes += text.size();
  }
  // fpc writes its units and assembler files into a scratch folder.
  TScratch scratch("jsbench-fpc");
  const double fpc = TimedRun("fpc", {"-s", "-Mdelphi", "-vw0", "-FU" + scratch.Folder.string(),
                                      "-FE" + scratch.Folder.string(), "BindProject.pas"},
                              generated.Folder, scratch.Folder / "fpc.log");
  if (fpc < 0) {
    state.SkipWithError("fpc -s fails (see its log)");
    return;
  }
  const double n = double(state.iterations());
  state.counters["load_s"] = load / n;
  state.counters["bind_s"] = bind / n;
  state.counters["generate_s"] = generate / n;
  state.counters["total_s"] = (load + bind + generate) / n;
  state.counters["fpc_s"] = fpc;
  // Only our side is a sum over iterations: 6 seconds over 3 iterations against one fpc run of 4
  // seconds gives 6 / 3 / 4 = 0.5.
  state.counters["ratio_total_to_fpc"] = (load + bind + generate) / n / fpc;
  state.counters["ratio_generate_to_fpc"] = generate / n / fpc;
  state.counters["lines"] = double(generated.Lines);
  state.counters["script_MB"] = double(scriptBytes) / 1e6;
}
BENCHMARK(BM_ProjectVsFpc)->Unit(benchmark::kMillisecond)->Iterations(3);

// Generates the script and builds the native programme once, before the loop; the iterations time
// just the finished programmes, process start included.
void BM_KernelNodeVsFpc(benchmark::State &state) {
  TScratch scratch("jsbench-kernel");
  // fpc leaves its binary next to the source, so it works on a copy and the source tree stays
  // unchanged. The copy throws if the target already exists.
  fs::copy_file(fs::path(BRAVEL_SOURCE_DIR) / "bench/jskernel.pas", scratch.Folder / "jskernel.pas");
  TMemoryScripts scripts;
  const TRunTimes times = LoadBindGenerate(scratch.Folder, "jskernel", true, scripts);
  // An empty Failure does not prove that this script was written, and the at() call below would
  // throw without it.
  if (!times.Failure.empty() || !scripts.Texts.count("jskernel.js")) {
    state.SkipWithError(("generation fails: " + times.Failure).c_str());
    return;
  }
  rtl::WriteFileBytes((scratch.Folder / "jskernel.js").string(), scripts.Texts.at("jskernel.js"));
  if (TimedRun("fpc", {"-Mdelphi", "-O2", "-vw0", "jskernel.pas"}, scratch.Folder, scratch.Folder / "fpc.log") < 0) {
    state.SkipWithError("fpc -O2 fails (see its log)");
    return;
  }
  double node = 0, native = 0, start = 0;
  bool failed = false;
  for (auto _ : state) {
    const double nodeRun = TimedRun("node", {"jskernel.js"}, scratch.Folder, scratch.Folder / "node.out");
    const double nativeRun =
        TimedRun((scratch.Folder / "jskernel").string(), {}, scratch.Folder, scratch.Folder / "fpc.out");
    // An empty script gives the cost of starting node alone. It is reported beside the other times
    // and not subtracted from them, so the ratio below includes it.
    const double startRun = TimedRun("node", {"-e", ""}, scratch.Folder, scratch.Folder / "empty.out");
    // A negative time marks a failed run. The flag stays set for the remaining iterations, and the
    // check after the loop returns before the spoiled sums reach a counter.
    failed = failed || nodeRun < 0 || nativeRun < 0 || startRun < 0;
    node += nodeRun;
    native += nativeRun;
    start += startRun;
  }
  const std::string nodeOutput = rtl::ReadFileBytes((scratch.Folder / "node.out").string());
  // Compares the whole output files byte for byte as they stand after the loop, so a time is
  // reported only for programmes that gave the same result.
  if (failed || nodeOutput != rtl::ReadFileBytes((scratch.Folder / "fpc.out").string())) {
    state.SkipWithError(("node and fpc disagree; node printed: " + nodeOutput).c_str());
    return;
  }
  const double n = double(state.iterations());
  state.counters["node_s"] = node / n;
  state.counters["fpc_O2_s"] = native / n;
  state.counters["node_start_s"] = start / n;
  // Both sums cover the same iterations, so n cancels out: 3 seconds against 1.5 give 2, as 1
  // against 0.5 would.
  state.counters["ratio_node_to_fpc"] = node / native;
}
BENCHMARK(BM_KernelNodeVsFpc)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The BENCHMARK lines have only registered their functions by now. The main thread, the collector
// and the reserved words are set up before RunSpecifiedBenchmarks loads the first Pascal source,
// and the collector is stopped after the last benchmark.
int main(int argc, char **argv) {
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows, so whatever is left is a mistyped or foreign
  // argument and ends the run before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopSemanticMapCollector();
  return 0;
}
