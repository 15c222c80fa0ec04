// The language printers over the generated project of 100,000 lines in 200
// Pascal units (GeneratedProject.h): the project is loaded from its Pascal
// sources (timed: the reference) and bound (not timed); then, for each of
// Basic, C# and Java, every unit but the project's own program (always
// Pascal) is printed in the dialect (timed), the
// texts are written into a folder of their own (not timed) and that folder
// is loaded again with the dialect's loader (timed). Reported per dialect:
// seconds of printing and of reloading, and their sum over the Pascal load
// ("ratio_to_pascal_load"; target at most 3), with the units that could
// not be printed and the reload's errors.
#include "compiler/codegen/PrintCodeGenerator.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "CompilerBench.h"
#include "GeneratedProject.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;
using namespace bravel::bench;

namespace {

void BM_PrintAndReload(benchmark::State &state) {
  const auto language = codegen::TPrinterLanguage(state.range(0));
  const TGeneratedProject &generated = Project();
  const std::string framework = std::string(BRAVEL_SOURCE_DIR) + "/framework";
  double load = 0, print = 0, reload = 0;
  int64_t failed = 0, reloadErrors = 0, loadErrors = 0;
  for (auto _ : state) {
    const fs::path printed = generated.Folder / ("printed" + codegen::PrinterFileExtension(language));
    std::error_code error;
    fs::remove_all(printed, error);
    fs::create_directories(printed);
    std::vector<std::pair<std::string, std::string>> texts;
    {
      loaders::TFolderProject project(generated.Folder.string(), "BindProject");
      project.SetFrameworkRoot(framework);
      TCompilationScope compilation("BindProject", false);
      TProgramme *programme = compilation.Programme();
      if (!programme)
        continue;
      programme->SetProject(&project);
      const auto start = std::chrono::steady_clock::now();
      LoadProgramme(programme);
      load += SecondsSince(start);
      BindProgramme(programme);
      loadErrors = compilation.Sink.Errors;
      const auto printing = std::chrono::steady_clock::now();
      // The project's own unit is always Pascal: it is copied as it is.
      std::vector<TUnit *> units;
      for (int32_t i = 0; i < EntityListCount(programme->GetUnits()); ++i)
        if (auto *unit = EntityAs<TUnit>(programme->GetUnits()->GetItem(i)))
          if (fs::exists(generated.Folder / (unit->GetName() + ".pas")))
            units.push_back(unit);
      failed = 0;
      for (TUnit *unit : units) {
        std::string text;
        try {
          codegen::PrintUnit(programme, unit, unit->GetName(), text, language);
          texts.emplace_back(unit->GetName(), std::move(text));
        } catch (const std::exception &) {
          ++failed;
        }
      }
      print += SecondsSince(printing);
    }
    for (const auto &[name, text] : texts)
      std::ofstream(printed / (name + codegen::PrinterFileExtension(language)), std::ios::binary) << text;
    fs::copy_file(generated.Folder / "BindProject.pas", printed / "BindProject.pas",
                  fs::copy_options::overwrite_existing, error);
    loaders::TFolderProject project(printed.string(), "BindProject");
    project.SetFrameworkRoot(framework);
    TCompilationScope compilation("BindProject", false);
    if (TProgramme *programme = compilation.Programme()) {
      programme->SetProject(&project);
      const auto start = std::chrono::steady_clock::now();
      LoadProgramme(programme);
      reload += SecondsSince(start);
    }
    reloadErrors = compilation.Sink.Errors;
    if (compilation.Sink.FirstError)
      state.SetLabel(compilation.Sink.FirstError->GetText());
  }
  const double n = double(state.iterations());
  state.counters["pascal_load_s"] = load / n;
  state.counters["print_s"] = print / n;
  state.counters["reload_s"] = reload / n;
  state.counters["ratio_to_pascal_load"] = load > 0 ? (print + reload) / load : 0;
  state.counters["not_printed"] = double(failed);
  state.counters["load_errors"] = double(loadErrors);
  state.counters["reload_errors"] = double(reloadErrors);
  state.counters["lines"] = double(generated.Lines);
}
BENCHMARK(BM_PrintAndReload)
    ->Arg(int(codegen::TPrinterLanguage::Basic))
    ->Arg(int(codegen::TPrinterLanguage::CSharp))
    ->Arg(int(codegen::TPrinterLanguage::Java))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
