// JavaScript generation of one unit as it grows, next to `fpc -s` on the
// same unit: generated programs of about 12,000, 45,000 and 90,000 lines
// (routines that read and write shared variables, pass them to var
// parameters and fill records), each loaded, bound and written as a
// browser programme on one thread (BM_OneUnitVsFpc). Generation must grow
// linearly with the unit: its time per line stays level across the sizes.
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

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;
using namespace bravel::bench;

namespace {

// A program of routines count routines (15 lines each): every one reads
// and writes the shared variables, passes one to a var parameter and
// fills a record of the shared array. Answers its line count.
size_t WriteProgram(const fs::path &file, int routines) {
  std::string text = "program SizeUnit;\n\ntype\n  TItem = record\n    Key: Integer;\n    Name: String;\n  end;\n\n"
                     "var\n  Total, Count: Integer;\n  Items: array of TItem;\n\n"
                     "procedure Bump(var N: Integer; D: Integer);\nbegin\n  N := N + D;\nend;\n\n";
  for (int i = 0; i < routines; ++i) {
    const std::string n = std::to_string(i);
    text += "function F" + n + "(X: Integer): Integer;\nvar\n  I, S: Integer;\nbegin\n  S := 0;\n"
            "  for I := 0 to X do\n    S := S + I * " + std::to_string(i % 7 + 1) + ";\n"
            "  Total := Total + S;\n  Bump(Count, 1);\n  Items[" + std::to_string(i % 16) + "].Key := S;\n"
            "  Items[" + std::to_string(i % 16) + "].Name := 'f" + n + "';\n  Result := S + Count;\nend;\n\n";
  }
  text += "begin\n  SetLength(Items, 16);\n";
  for (int i = 0; i < routines; i += 97)
    text += "  WriteLn(F" + std::to_string(i) + "(3));\n";
  text += "  WriteLn(Total, ' ', Count);\nend.\n";
  rtl::WriteFileBytes(file.string(), text);
  size_t lines = 0;
  for (const char c : text)
    lines += c == '\n' ? 1 : 0;
  return lines;
}

void BM_OneUnitVsFpc(benchmark::State &state) {
  TScratch scratch("jsunit-" + std::to_string(state.range(0)));
  const size_t lines = WriteProgram(scratch.Folder / "SizeUnit.pas", int(state.range(0)) / 15);
  double load = 0, bind = 0, generate = 0;
  for (auto _ : state) {
    TBrowserProject project(scratch.Folder.string(), "SizeUnit");
    project.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
    codegen::TJsGenerationOptions options;
    options.SearchPath = {scratch.Folder.string(), std::string(BRAVEL_SOURCE_DIR) + "/framework/browser"};
    TCompilationScope compilation("SizeUnit", true);
    TProgramme *programme = compilation.Programme();
    if (!programme) {
      state.SkipWithError("no programme");
      return;
    }
    programme->SetProject(&project);
    auto start = std::chrono::steady_clock::now();
    LoadProgramme(programme);
    load += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    BindProgramme(programme);
    bind += SecondsSince(start);
    if (compilation.Sink.Errors > 0) {
      state.SkipWithError(("the unit does not bind: " + compilation.Sink.FirstError->GetText()).c_str());
      return;
    }
    TMemoryScripts scripts;
    start = std::chrono::steady_clock::now();
    try {
      codegen::GenerateJavaScript(programme, codegen::TJsGenerationType::Both, options, scripts);
    } catch (const TBravelError &failure) {
      state.SkipWithError(("generation fails: " + failure.GetText()).c_str());
      return;
    }
    generate += SecondsSince(start);
  }
  const auto start = std::chrono::steady_clock::now();
  const foundation::TProcessResult fpc = foundation::RunProcess(
      "fpc", {"-s", "-Mdelphi", "-vw0", "-FU" + scratch.Folder.string(), "-FE" + scratch.Folder.string(), "SizeUnit.pas"},
      scratch.Folder.string(), false, (scratch.Folder / "fpc.log").string());
  const double fpcSeconds = SecondsSince(start);
  if (fpc.Error != 0 || fpc.ExitCode != 0) {
    state.SkipWithError("fpc -s fails (see its log)");
    return;
  }
  const double n = double(state.iterations());
  state.counters["lines"] = double(lines);
  state.counters["load_s"] = load / n;
  state.counters["bind_s"] = bind / n;
  state.counters["generate_s"] = generate / n;
  state.counters["generate_us_per_line"] = generate / n / double(lines) * 1e6;
  state.counters["fpc_s"] = fpcSeconds;
  state.counters["ratio_generate_to_fpc"] = generate / n / fpcSeconds;
  state.counters["ratio_total_to_fpc"] = (load + bind + generate) / n / fpcSeconds;
}
BENCHMARK(BM_OneUnitVsFpc)->Arg(12000)->Arg(45000)->Arg(90000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) {
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopSemanticMapCollector();
  return 0;
}
