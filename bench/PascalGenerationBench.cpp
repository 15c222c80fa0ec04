// Server generation of the generated project of 100,000 lines in 200
// Pascal units that bind_bench loads (K3), next to fpc building the
// generated units in the same run: the project is loaded and bound (not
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

#include <benchmark/benchmark.h>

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

namespace {

constexpr int UnitCount = 200;
constexpr int ClassesPerUnit = 4;
constexpr int MethodsPerClass = 5;
// Every tenth unit's classes start a hierarchy again.
constexpr int HierarchyDepth = 10;

std::string Num(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

// One unit of about 500 lines. Unit k uses units k-1 and k-2; its classes
// derive from those of unit k-1 (hierarchies ten classes deep) and call the
// functions of both.
std::string UnitText(int k) {
  const std::string u = Num(k);
  std::string s = "unit Unit" + u + ";\n\ninterface\n\n";
  if (k >= 2)
    s += "uses\n  Unit" + Num(k - 1) + ", Unit" + Num(k - 2) + ";\n\n";
  else if (k == 1)
    s += "uses\n  Unit000;\n\n";
  s += "type\n  TRecord" + u + " = record\n    Count, Total: Integer;\n    Caption: String;\n  end;\n\n";
  for (int c = 0; c < ClassesPerUnit; ++c) {
    const std::string cls = "TItem" + u + "_" + std::to_string(c);
    const bool derived = k % HierarchyDepth != 0;
    const std::string base = derived ? "TItem" + Num(k - 1) + "_" + std::to_string(c) : "TObject";
    s += "  " + cls + " = class(" + base + ")\n  private\n    FValue" + u + ": Integer;\n    FName" + u +
         ": String;\n  protected\n    function Scale" + u + "(X: Integer): Integer;\n  public\n    constructor Create(AValue: Integer);\n";
    for (int m = 0; m < MethodsPerClass; ++m)
      s += "    function Step" + u + "_" + std::to_string(m) + "(A, B: Integer): Integer; virtual;\n";
    s += "    property Value" + u + ": Integer read FValue" + u + " write FValue" + u + ";\n  end;\n\n";
  }
  s += "function Compute" + u + "(X: Integer): Integer;\nfunction Describe" + u +
       "(const R: TRecord" + u + "): String;\n\nimplementation\n\n";
  s += "function Compute" + u + "(X: Integer): Integer;\nvar\n  I, Sum: Integer;\nbegin\n  Sum := 0;\n"
       "  for I := 1 to X do\n    Sum := Sum + I * 2;\n";
  if (k >= 2)
    s += "  Sum := Sum + Compute" + Num(k - 1) + "(X div 2) + Compute" + Num(k - 2) + "(X div 3);\n";
  s += "  Result := Sum;\nend;\n\n";
  s += "function Describe" + u + "(const R: TRecord" + u + "): String;\nvar\n  Text: String;\nbegin\n"
       "  Str(R.Count, Text);\n  Result := R.Caption + ' ' + Text;\nend;\n\n";
  for (int c = 0; c < ClassesPerUnit; ++c) {
    const std::string cls = "TItem" + u + "_" + std::to_string(c);
    s += "constructor " + cls + ".Create(AValue: Integer);\nbegin\n";
    s += k % HierarchyDepth != 0 ? "  inherited Create(AValue);\n" : "  inherited Create;\n";
    s += "  FValue" + u + " := AValue;\n  FName" + u + " := 'item';\nend;\n\n";
    s += "function " + cls + ".Scale" + u + "(X: Integer): Integer;\nbegin\n  Result := X * FValue" + u +
         ";\nend;\n\n";
    for (int m = 0; m < MethodsPerClass; ++m) {
      const std::string name = "Step" + u + "_" + std::to_string(m);
      s += "function " + cls + "." + name + "(A, B: Integer): Integer;\nvar\n  Local, Index: Integer;\n"
           "  Rec: TRecord" + u + ";\nbegin\n  Local := Scale" + u + "(A) + B;\n"
           "  Rec.Count := Local;\n  Rec.Total := 0;\n  Rec.Caption := FName" + u + ";\n"
           "  for Index := 0 to B do\n    if Index mod 2 = 0 then\n      Rec.Total := Rec.Total + Index;\n";
      if (m > 0)
        s += "  Local := Local + Step" + u + "_" + std::to_string(m - 1) + "(B, A);\n";
      if (k % HierarchyDepth != 0)
        s += "  Local := Local + Scale" + Num(k - 1) + "(Rec.Total) + Compute" + Num(k - 1) + "(3);\n";
      else if (k > 0)
        s += "  Local := Local + Compute" + Num(k - 1) + "(3);\n";
      s += "  Value" + u + " := Local;\n  Result := Local + Length(Describe" + u + "(Rec));\nend;\n\n";
    }
  }
  s += "end.\n";
  return s;
}

std::string ProjectText() {
  std::string s = "program BindProject;\n\nuses\n  Unit" + Num(UnitCount - 1) + ";\n\nvar\n  Item: TItem" +
                  Num(UnitCount - 1) + "_0;\nbegin\n  Item := TItem" + Num(UnitCount - 1) + "_0.Create(2);\n  WriteLn(Item.Step" + Num(UnitCount - 1) + "_3(1, 2));\n"
                  "  Item.Free;\nend.\n";
  return s;
}

// The generated project in a folder of its own, removed at exit.
struct TGeneratedProject {
  fs::path Folder;
  int64_t Lines = 0;
  TGeneratedProject() {
    Folder = fs::temp_directory_path() / ("bravel-pascal-bench-" + std::to_string(getpid()));
    fs::create_directories(Folder);
    const auto write = [this](const std::string &name, const std::string &text) {
      std::ofstream(Folder / name, std::ios::binary) << text;
      for (const char c : text)
        Lines += c == '\n';
    };
    for (int k = 0; k < UnitCount; ++k)
      write("Unit" + Num(k) + ".pas", UnitText(k));
    write("BindProject.pas", ProjectText());
  }
  ~TGeneratedProject() {
    std::error_code error;
    fs::remove_all(Folder, error);
  }
};

const TGeneratedProject &Project() {
  static const TGeneratedProject project;
  return project;
}

class TCountingSink final : public TDiagnosticSink {
public:
  void AddError(std::unique_ptr<TBravelError>) override { ++Errors; }
  void AddWarning(std::unique_ptr<TBravelError>) override {}
  int64_t Errors = 0;
};

class TBenchServices final : public binder::TBinderServices {
public:
  explicit TBenchServices(const TCountingSink &sink) : FSink(sink) {}
  int64_t ErrorCount() const override { return FSink.Errors; }

private:
  const TCountingSink &FSink;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
    foundation::TSymbolTable symbols;
    TSemanticMap map(ProgrammeHooks("BindProject"), &symbols);
    SetOpenSemanticMap(&map);
    TCountingSink sink;
    TBenchServices services(sink);
    binder::SetBinderServices(&services);
    if (map.BeginTransaction(TTransactionKind::Write)) {
      TDiagnosticSinkScope scope(&sink);
      auto *programme = static_cast<TProgramme *>(map.GetServerProgramme());
      programme->SetProject(&project);
      {
        loaders::TProgrammeLoader loader(programme, nullptr);
        TUnit *projectUnit = programme->GetProjectUnit();
        projectUnit->SetItemKind(uint8_t(TUnitItemKind::Module));
        loader.ParseUnit(projectUnit);
        loader.LoadUsedUnits(true);
      }
      {
        binder::TProgrammeBinder binder(programme);
        binder.Bind(true);
      }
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
      programme->SetProject(nullptr);
      TSemanticMap::EndTransaction();
    }
    binder::SetBinderServices(nullptr);
    SetOpenSemanticMap(nullptr);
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
