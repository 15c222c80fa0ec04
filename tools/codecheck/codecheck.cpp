// Loads a project or a folder of sources, binds and validates its server
// side, its browser side or both, and prints every diagnostic.
//
//   codecheck [--side server|browser|both] [--warnings] [--stats] [--framework DIR] PATH
//
// PATH is a source file, the project's own (its folder holds the units it
// uses), or a folder, every source file of which is a unit; the one named
// like the folder is the project's own. Exit code 1 when there
// are errors, 0 when there are none, 2 on a usage error.
#include "compiler/binder/BinderServices.h"
#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/frontend/SimpleParser.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/Folders.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;

namespace {

constexpr int ExitClean = 0;
constexpr int ExitErrors = 1;
constexpr int ExitUsage = 2;

struct TOptions {
  bool Server = true;
  bool Browser = false;
  bool Warnings = false;
  bool Stats = false;
  std::string Framework;
  std::string Path;
};

// The folder project with the warnings option of the command line.
class TCheckProject final : public loaders::TFolderProject {
public:
  TCheckProject(std::string folder, std::string name, bool warnings)
      : TFolderProject(std::move(folder), std::move(name)), FWarnings(warnings) {}
  std::string GetOption(std::string_view name) const override {
    if (rtl::SameText(name, "DisplayCompilerWarnings"))
      return FWarnings ? "1" : "0";
    return TFolderProject::GetOption(name);
  }

private:
  bool FWarnings;
};

// Keeps every diagnostic in arrival order.
class TCheckSink final : public TDiagnosticSink {
public:
  void AddError(std::unique_ptr<TBravelError> error) override {
    ++Errors;
    Entries.push_back(std::move(error));
  }
  void AddWarning(std::unique_ptr<TBravelError> warning) override {
    ++Warnings;
    Entries.push_back(std::move(warning));
  }
  std::vector<std::unique_ptr<TBravelError>> Entries;
  int64_t Errors = 0, Warnings = 0;
};

// The binder's view of this check: its errors so far; never stopped.
class TCheckServices final : public binder::TBinderServices {
public:
  explicit TCheckServices(const TCheckSink &sink) : FSink(sink) {}
  int64_t ErrorCount() const override { return FSink.Errors; }

private:
  const TCheckSink &FSink;
};

struct TSideResult {
  int Units = 0;
  int64_t Lines = 0;
  double LoadSeconds = 0, BindSeconds = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool IsUnitFile(const fs::path &path) {
  return loaders::LanguageOfFile(path.string()) >= 0 && rtl::LowerCase(path.extension().string()) != ".inc";
}

// Loads the side the way a compilation does: the file's unit, or with a
// folder every source of it, then what their uses lists name, each unit
// parsed once. Then binds and validates.
TSideResult CheckSide(TProgramme *programme, const TCheckProject &project, const std::vector<fs::path> &files) {
  TSideResult result;
  programme->SetProject(const_cast<TCheckProject *>(&project));
  const auto loadStart = std::chrono::steady_clock::now();
  frontend::SetRunLineCounter(&result.Lines);
  {
    loaders::TProgrammeLoader loader(programme, nullptr);
    for (const fs::path &file : files) {
      const std::string name = file.stem().string();
      if (rtl::SameText(name, project.GetName())) {
        // The project's own source is a code module like every other file:
        // the project has no designed documents whose units it would use.
        TUnit *projectUnit = programme->GetProjectUnit();
        projectUnit->SetItemKind(uint8_t(TUnitItemKind::Module));
        loader.ParseUnit(projectUnit);
      } else if (!programme->FindUnit(name)) {
        loader.ParseUnit(programme->CreateUnit(name));
      }
    }
    loader.LoadUsedUnits(true);
  }
  frontend::SetRunLineCounter(nullptr);
  result.LoadSeconds = SecondsSince(loadStart);
  result.Units = EntityListCount(programme->GetUnits()) + 1;

  const auto bindStart = std::chrono::steady_clock::now();
  binder::TProgrammeBinder binder(programme);
  binder.Bind(true);
  result.BindSeconds = SecondsSince(bindStart);
  programme->SetProject(nullptr);
  return result;
}

// The units to load first: the file itself, or every source file of the
// folder in name order.
std::vector<fs::path> UnitFiles(const fs::path &path, bool folderMode) {
  std::vector<fs::path> files;
  if (!folderMode) {
    files.push_back(path);
    return files;
  }
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(path, error))
    if (entry.is_regular_file(error) && IsUnitFile(entry.path()))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// "file(line,column): Kind: text": a file of the project's folder named as
// the user named the folder, the framework's by its full path.
std::string LineOf(const TBravelError &diagnostic, const TCheckProject &project, const fs::path &base) {
  std::string line = loaders::DiagnosticLine(diagnostic);
  const std::string &unit = diagnostic.Location().Source.Name;
  if (unit.empty())
    return line;
  const fs::path file = project.FileOf(unit, diagnostic.Location().Source.Kind != TargetBrowser);
  if (file.empty())
    return line;
  const bool inProject = file.parent_path() == fs::path(project.GetProjectFolder());
  const fs::path shown = inProject ? (base / file.filename()).lexically_normal() : file;
  return shown.string() + line.substr(unit.size());
}

// The framework folder with its "server" and "browser" sides: the one
// given, else the installed program's, else the source tree's. Empty when
// the one given has no such sides.
std::string FrameworkRoot(const TOptions &options) {
  std::error_code error;
  auto hasSides = [&error](const fs::path &root) {
    return fs::is_directory(root / "server", error) && fs::is_directory(root / "browser", error);
  };
  if (!options.Framework.empty())
    return hasSides(options.Framework) ? options.Framework : std::string();
  const std::string installed = foundation::FrameworkFolder();
  if (hasSides(installed))
    return installed;
  return std::string(BRAVEL_SOURCE_DIR) + "/framework";
}

int Usage() {
  std::cerr << "usage: codecheck [--side server|browser|both] [--warnings] [--stats] [--framework DIR] PATH\n"
               "  PATH: the project's own source file (its folder holds the units it uses),\n"
               "        or a folder whose every source file is a unit\n";
  return ExitUsage;
}

bool ParseOptions(int argc, char **argv, TOptions &options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--side" && i + 1 < argc) {
      const std::string side = argv[++i];
      options.Server = side == "server" || side == "both";
      options.Browser = side == "browser" || side == "both";
      if (!options.Server && !options.Browser)
        return false;
    } else if (argument == "--warnings") {
      options.Warnings = true;
    } else if (argument == "--stats") {
      options.Stats = true;
    } else if (argument == "--framework" && i + 1 < argc) {
      options.Framework = argv[++i];
    } else if (argument.rfind("--", 0) == 0 || !options.Path.empty()) {
      return false;
    } else {
      options.Path = argument;
    }
  }
  return !options.Path.empty();
}

int Check(const TOptions &options) {
  std::error_code error;
  const fs::path path(options.Path);
  const bool folderMode = fs::is_directory(path, error);
  if (!folderMode && !(fs::is_regular_file(path, error) && IsUnitFile(path))) {
    std::cerr << "codecheck: " << options.Path << " is neither a folder nor a source file\n";
    return ExitUsage;
  }
  fs::path absolute = fs::absolute(path).lexically_normal();
  if (absolute.filename().empty())
    absolute = absolute.parent_path();
  const fs::path folder = folderMode ? absolute : absolute.parent_path();
  const fs::path base = folderMode ? path : path.parent_path();
  // The project is the folder; its own source is the file given, or the
  // folder's file named like the folder.
  const std::string name = folderMode ? folder.filename().string() : absolute.stem().string();
  TCheckProject project(folder.string(), name, options.Warnings);
  const std::string framework = FrameworkRoot(options);
  if (framework.empty()) {
    std::cerr << "codecheck: no framework folder " << options.Framework << '\n';
    return ExitUsage;
  }
  project.SetFrameworkRoot(framework);
  const std::vector<fs::path> files = UnitFiles(absolute, folderMode);

  foundation::TSymbolTable symbols;
  TSemanticMap map(ProgrammeHooks(name), &symbols);
  SetOpenSemanticMap(&map);
  TCheckSink sink;
  TCheckServices services(sink);
  foundation::RegisterService<compiler::binder::TBinderServices>(&services);
  std::vector<std::pair<std::string, TSideResult>> results;
  if (TTransactionGuard transaction(map, TTransactionKind::Write); transaction.Held()) {
    TDiagnosticSinkScope scope(&sink);
    if (options.Server)
      results.emplace_back("server", CheckSide(static_cast<TProgramme *>(map.GetServerProgramme()), project, files));
    if (options.Browser)
      results.emplace_back("browser",
                           CheckSide(static_cast<TProgramme *>(map.GetBrowserProgramme()), project, files));
    transaction.End();
  } else {
    std::cerr << "codecheck: no write transaction on the semantic map\n";
  }
  foundation::UnregisterService<compiler::binder::TBinderServices>();
  SetOpenSemanticMap(nullptr);

  for (const auto &diagnostic : sink.Entries)
    std::cout << LineOf(*diagnostic, project, base) << '\n';
  if (options.Stats)
    for (const auto &[side, result] : results) {
      char text[200];
      std::snprintf(text, sizeof text, "%s: units %d, lines %lld, load %.3f s, bind and validate %.3f s\n",
                    side.c_str(), result.Units, static_cast<long long>(result.Lines), result.LoadSeconds,
                    result.BindSeconds);
      std::cout << text;
    }
  if (options.Stats)
    std::cout << "errors " << sink.Errors << ", warnings " << sink.Warnings << '\n';
  if (results.empty())
    return ExitUsage;
  return sink.Errors > 0 ? ExitErrors : ExitClean;
}

} // namespace

int main(int argc, char **argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options))
    return Usage();
  loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  int result = ExitUsage;
  try {
    result = Check(options);
  } catch (const std::exception &failure) {
    std::cerr << "codecheck: " << failure.what() << '\n';
    result = ExitErrors;
  }
  StopSemanticMapCollector();
  return result;
}
