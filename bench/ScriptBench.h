// What the script generation benchmarks share: a browser-only folder
// project, a sink keeping the scripts in memory, a scratch folder and a
// timed run of an outside program.
#pragma once

#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/loaders/LoaderDump.h"
#include "foundation/Processes.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CompilerBench.h"

namespace bravel::bench {

// A folder project without a server side: its programme is the browser's.
class TBrowserProject final : public compiler::loaders::TFolderProject {
public:
  using TFolderProject::TFolderProject;
  bool HasServerSide() const override { return false; }
};

// The generated scripts by name.
class TMemoryScripts final : public compiler::codegen::TScriptSink {
public:
  void AddScript(const std::string &name, const std::string &text) override { Texts[name] = text; }
  std::map<std::string, std::string> Texts;
};

// A folder of the temporary folder for one run, removed with its files.
struct TScratch {
  std::filesystem::path Folder;
  explicit TScratch(const std::string &name) {
    Folder = std::filesystem::temp_directory_path() / ("bravel-" + name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
  }
  ~TScratch() {
    std::error_code error;
    std::filesystem::remove_all(Folder, error);
  }
};

// Runs a program with an argument vector, its output into outputFile:
// the wall-clock seconds, or -1 when it did not start or failed.
inline double TimedRun(const std::string &program, const std::vector<std::string> &arguments,
                       const std::filesystem::path &folder, const std::filesystem::path &outputFile) {
  const auto start = std::chrono::steady_clock::now();
  const foundation::TProcessResult result =
      foundation::RunProcess(program, arguments, folder.string(), false, outputFile.string());
  const double seconds = SecondsSince(start);
  return result.Error == 0 && result.ExitCode == 0 ? seconds : -1;
}

} // namespace bravel::bench
