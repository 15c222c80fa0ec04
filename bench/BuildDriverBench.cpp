// The build driver on the generated project of 100,000 lines in 200 Pascal
// units (K3), through the program's own build mode (`bravel --build`): a
// full build into an empty build folder, a rebuild without changes and a
// rebuild after one unit's routine body changed, each against fpc's own
// full build of the same sources (-Mdelphi, a folder of its own) in the
// same run. The build mode builds the sources as a stored project: an empty
// project file and its folder store with a code module's record a unit.
// Reported: seconds of each and the rebuilds' shares of fpc's
// time (targets: no change under 5%, one unit under 25%), and the exit
// codes.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "GeneratedProject.h"
#include "foundation/Processes.h"

namespace bravel::bench {
namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A copy of the generated sources in a folder of its own.
fs::path FreshCopy(const std::string &name) {
  const fs::path folder = Project().Folder.parent_path() / (Project().Folder.filename().string() + "-" + name);
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  for (const auto &entry : fs::directory_iterator(Project().Folder))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), folder / entry.path().filename());
  return folder;
}

struct TTimed {
  double Seconds = 0;
  int ExitCode = 0;
};

TTimed Timed(const std::string &program, const std::vector<std::string> &arguments, const fs::path &folder,
             const std::string &log) {
  const auto start = std::chrono::steady_clock::now();
  const foundation::TProcessResult result = foundation::RunProcess(program, arguments, folder.string(), false,
                                                                   (folder / log).string());
  return {SecondsSince(start), result.Error ? 255 : result.ExitCode};
}

constexpr const char *RecordHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<brn:BravelFile xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
    "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "    xmlns:brn=\"http://www.bravel.dev/palvo\">\n";

// The sources of the folder as a stored project "BindProject": the
// project's record (a stand-alone server for this system) and a code
// module's record for every unit; the project's program is the one the
// build writes.
fs::path StoredProject(const fs::path &folder) {
  const fs::path store = folder / "_BindProject Source";
  fs::create_directories(store);
  std::ofstream(folder / "BindProject.bvp", std::ios::binary);
  std::ofstream(store / "BindProject.bvs", std::ios::binary)
      << RecordHead << "    <brn:header><brn:section brn:name=\"General Fields\" "
      << "Version=\"02-07-03-12-02-01-01-03-00-04\" /></brn:header>\n"
      << "    <brn:config><brn:section brn:name=\"Directories\" UseBVD=\"0\" VappKind=\"1\" VappType=\"3\" "
      << "TargetPlatform=\"Linux\" PlatformCompiler=\"FPC\" TargetProcessor=\"x86_64\" /></brn:config>\n"
      << "</brn:BravelFile>\n";
  for (int k = 0; k < UnitCount; ++k) {
    const std::string name = "Unit" + Num(k);
    std::ifstream in(folder / (name + ".pas"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(store / (name + ".bkd"), std::ios::binary)
        << RecordHead << "    <brn:header />\n    <brn:config />\n    <brn:server>\n<![CDATA[" << text.str()
        << "]]>\n    </brn:server>\n</brn:BravelFile>\n";
    fs::remove(folder / (name + ".pas"));
  }
  fs::remove(folder / "BindProject.pas");
  return folder / "BindProject.bvp";
}

// One routine body of unit 100 changes (the first statement's constant
// becomes value); its interface stays.
void ChangeOneUnit(const fs::path &folder, const std::string &value) {
  const fs::path file = folder / "_BindProject Source" / "Unit100.bkd";
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  const std::string from = "  Sum := ";
  const size_t at = source.find(from);
  const size_t end = at == std::string::npos ? at : source.find(';', at);
  if (end != std::string::npos)
    source.replace(at, end - at, from + value);
  std::ofstream(file, std::ios::binary) << source;
}

void BM_BuildDriverAgainstFpc(benchmark::State &state) {
  double full = 0, unchanged = 0, oneUnit = 0, oneUnitAgain = 0, fpc = 0;
  int exitCodes = 0;
  for (auto _ : state) {
    // fpc's own full build of the sources, the reference.
    const fs::path reference = FreshCopy("fpc");
    fs::create_directories(reference / "units");
    const TTimed fpcBuild = Timed("fpc", {"-Mdelphi", "-FU" + (reference / "units").string(),
                                          "-FE" + reference.string(), "BindProject.pas"},
                                  reference, "fpc.log");
    fpc += fpcBuild.Seconds;

    const fs::path folder = FreshCopy("driver");
    const std::vector<std::string> build = {"--build", StoredProject(folder).string()};
    const TTimed first = Timed(BRAVEL_EXECUTABLE, build, folder, "full.log");
    const TTimed again = Timed(BRAVEL_EXECUTABLE, build, folder, "unchanged.log");
    ChangeOneUnit(folder, "1");
    const TTimed changed = Timed(BRAVEL_EXECUTABLE, build, folder, "one-unit.log");
    // The same unit again: this build starts from the map the last one kept.
    ChangeOneUnit(folder, "2");
    const TTimed changedAgain = Timed(BRAVEL_EXECUTABLE, build, folder, "one-unit-again.log");
    full += first.Seconds;
    unchanged += again.Seconds;
    oneUnit += changed.Seconds;
    oneUnitAgain += changedAgain.Seconds;
    exitCodes = fpcBuild.ExitCode | first.ExitCode | again.ExitCode | changed.ExitCode | changedAgain.ExitCode;
    std::error_code error;
    fs::remove_all(reference, error);
    fs::remove_all(folder, error);
  }
  const double n = double(state.iterations());
  state.counters["fpc_full_s"] = fpc / n;
  state.counters["full_s"] = full / n;
  state.counters["unchanged_s"] = unchanged / n;
  state.counters["one_unit_s"] = oneUnit / n;
  state.counters["unchanged_share"] = fpc > 0 ? unchanged / fpc : 0;
  state.counters["one_unit_share"] = fpc > 0 ? oneUnit / fpc : 0;
  state.counters["one_unit_again_s"] = oneUnitAgain / n;
  state.counters["one_unit_again_share"] = fpc > 0 ? oneUnitAgain / fpc : 0;
  state.counters["exit_codes"] = double(exitCodes);
  state.counters["lines"] = double(Project().Lines);
}
BENCHMARK(BM_BuildDriverAgainstFpc)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace bravel::bench

BENCHMARK_MAIN();
