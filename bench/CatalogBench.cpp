// Catalog and resource generation of a large project (500 tables, 300
// documents, 2,000 resource files of 80 MB packaged into the resource file)
// next to `cp -r` of the same resource folder, and the rebuild that finds
// nothing changed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "compiler/codegen/CatalogGenerator.h"
#include "compiler/codegen/ResourceGenerator.h"

// Builds one synthetic project on first use, shares it between three benchmarks and removes its
// folder when the process exits. Generate is timed once with neither cache nor stamp, and once
// after an untimed pass that was given both; the third benchmark times a child process copying the
// same files. The resource file, the stamp and the copy lie beside the Resources folder, so they
// do not become input.
extern char **environ;

namespace {

namespace fs = std::filesystem;
using namespace bravel::compiler::codegen;

// 2,000 files of 40,960 bytes make 81,920,000 bytes an iteration, the figure behind the reported
// throughput.
constexpr int Tables = 500, Documents = 300, Files = 2000, FileBytes = 40 * 1024;

struct TProject {
  fs::path Folder;
  TCatalogInput Input;
  TProject() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/bravel-catalog-bench-XXXXXX";
    Folder = ::mkdtemp(pattern);
    // The fixed seed gives the same file contents on every run, so timings stay comparable.
    std::mt19937 random(7);
    std::string bytes(FileBytes, '\0');
    for (int i = 0; i < Files; ++i) {
      // Spreads the files over 40 folders of 50 each: file 41 goes to folder1.
      const fs::path file = Folder / "Resources" / ("folder" + std::to_string(i % 40)) / ("file" + std::to_string(i) + ".png");
      fs::create_directories(file.parent_path());
      for (char &c : bytes)
        c = static_cast<char>(random());
      std::ofstream(file, std::ios::binary).write(bytes.data(), FileBytes);
    }
    Input.ProjectName = "Big";
    Input.VappType = bravel::runtime::TVappType::wvApachePlugIn;
    Input.Options = {{"HTTPPort", "8080"}, {"PackageResources", "1"}};
    for (int t = 0; t < Tables; ++t) {
      TCatalogTable table;
      table.Data.Name = table.Data.SQLName = "TABLE" + std::to_string(t);
      for (int f = 0; f < 12; ++f) {
        bravel::runtime::TDBFieldInfo field;
        field.Name = field.SQLName = "FIELD" + std::to_string(f);
        // With 12 fields the remainder is f itself, so the types run from 0 to 11.
        field.DataType = static_cast<uint8_t>(f % 24);
        table.Data.Fields.push_back(field);
      }
      table.KindField = t % 2;
      table.ChangeTime = 1;
      Input.Tables.push_back(std::move(table));
    }
    for (int d = 0; d < Documents; ++d) {
      bravel::runtime::TWebDocumentData document;
      document.Name = "Form" + std::to_string(d);
      document.IsReport = d % 3 == 0;
      document.Expressions1 = document.Expressions2 = {"A", "B", "C"};
      Input.Documents.push_back(std::move(document));
    }
  }
  ~TProject() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(Folder, error);
  }
};

// The callers fetch the project before their timing loops, so building it is not measured.
TProject &Project() {
  static TProject project;
  return project;
}

// One build's catalog and resources, as the build's task makes them.
void Generate(TProject &project, TCatalogCache *cache, const std::string &stamp) {
  TResourceTargets targets;
  targets.ResourceFile = (project.Folder / "Big.Bvr").string();
  targets.StampFile = stamp;
  TResourceGenerator resources(targets);
  resources.AddFolder((project.Folder / "Resources").string(), {}, true);
  // The catalog generator also receives the resource generator, so WriteResources has to wait
  // until it is done.
  TCatalogGenerator(project.Input, resources, cache).WriteAll();
  resources.WriteResources(false);
}

void BM_CatalogAndResources(benchmark::State &state) {
  TProject &project = Project();
  for (auto _ : state)
    Generate(project, nullptr, {});
  state.SetBytesProcessed(int64_t(state.iterations()) * Files * FileBytes);
}
BENCHMARK(BM_CatalogAndResources)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatalogAndResourcesUnchanged(benchmark::State &state) {
  TProject &project = Project();
  TCatalogCache cache;
  const std::string stamp = (project.Folder / "Big.resources").string();
  // This untimed pass primes the cache and the stamp; without it the first iteration would measure
  // a full build.
  Generate(project, &cache, stamp);
  for (auto _ : state)
    Generate(project, &cache, stamp);
  // Without the stamp, a repeated call of this function starts from a full pass again.
  fs::remove(stamp);
}
BENCHMARK(BM_CatalogAndResourcesUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: `cp -r` of the resource folder (argument vector, no shell).
void BM_CopyResourceFolder(benchmark::State &state) {
  TProject &project = Project();
  const std::string source = (project.Folder / "Resources").string();
  const std::string target = (project.Folder / "Copy").string();
  for (auto _ : state) {
    const char *arguments[] = {"cp", "-r", source.c_str(), target.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "cp", nullptr, nullptr, const_cast<char **>(arguments), environ) != 0) {
      state.SkipWithError("cp cannot be started");
      return;
    }
    int status = 0;
    waitpid(child, &status, 0);
    state.PauseTiming();
    // Untimed but necessary: if the target existed, `cp -r` would copy into Copy/Resources
    // instead.
    fs::remove_all(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Files * FileBytes);
}
// Wall-clock time is needed because the copying happens in a child, whose processor time is not
// the benchmark's own.
BENCHMARK(BM_CopyResourceFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
