// The program's build mode without windows: builds a project the way the
// environment's Build command does and prints the Output lines and the
// Errors rows.
#include "apps/bravel/HeadlessBuild.h"
#include "apps/bravel/CompilerServices.h"
#include "apps/bravel/EnvironmentServices.h"
#include "apps/bravel/ProjectWidgets.h"
#include "apps/bravel/NavigationResources.h"
#include "apps/bravel/DesignControls.h"
#include "apps/bravel/Startup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compiler/codegen/CatalogProjectFile.h"
#include "compiler/codegen/DocumentCodeGenerators.h"
#include "compiler/binder/BinderServices.h"
#include "compiler/build/BinderRunServices.h"
#include "compiler/build/BuildTasks.h"
#include "compiler/build/CompilationRun.h"
#include "compiler/build/ProjectProgrammes.h"
#include "compiler/build/CompilerServices.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "controls/Startup.h"
#include "foundation/FileUtils.h"
#include "foundation/Folders.h"
#include "foundation/LocaleInfo.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "shell/DatabaseServices.h"

namespace bravel::app {

namespace fs = std::filesystem;
using namespace bravel::compiler;

namespace {

constexpr int ExitBuilt = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

struct THeadlessOptions {
  std::string ProjectFile;
  // Compile's tasks: what changed since the last build is built again
  // (--clean: Build's, which starts from an empty build folder).
  uint16_t TaskWord = build::twCompileAndRun;
  // Cancels the build this long after its start; negative: never.
  int64_t CancelAfter = -1;
};

// The project's sources as the folder of its project file holds them: code
// modules, one a file. The programmes know the project by an identifier made
// of its name; its own source is still the file named after the project
// file.
class THeadlessProject final : public loaders::TFolderProject {
public:
  THeadlessProject(std::string folder, std::string name, std::string fileStem, runtime::TVappType vappType, bool serverSide)
      : TFolderProject(std::move(folder), name), FName(std::move(name)), FStem(std::move(fileStem)),
        FVappType(vappType), FServerSide(serverSide) {}
  // A browser-only project's forms carry their rendered HTML.
  bool HasServerSide() const override { return FServerSide; }
  runtime::TVappType GetVappType() const override { return FVappType; }
  bool SourceExists(std::string_view name, bool serverSide) const override { return !File(name, serverSide).empty(); }
  bool FindModuleFile(std::string_view name, bool serverSide, uint8_t &kind, uint8_t &language) const override {
    const std::string &file = File(name, serverSide);
    if (file.empty())
      return false;
    kind = uint8_t(model::TUnitItemKind::Module);
    language = uint8_t(loaders::LanguageOfFile(file));
    return true;
  }
  bool GetSourceCode(std::string_view name, bool serverSide, std::string &text) const override {
    const std::string &file = File(name, serverSide);
    if (file.empty())
      return false;
    text = rtl::ReadFileBytes(file);
    return true;
  }
  std::string GetSourceFolder(std::string_view name, bool serverSide) const override {
    return TFolderProject::GetSourceFolder(FileName(name), serverSide);
  }
  // The file's date: a unit kept from the last build is loaded again when
  // its file changed since.
  bool GetSourceTimeStamp(std::string_view name, bool serverSide, double &time) const override {
    const std::string &file = File(name, serverSide);
    rtl::TDateTime created = 0, written = 0;
    if (file.empty() || !foundation::GetFileTimes(file, created, written))
      return false;
    time = written;
    return true;
  }

private:
  std::string_view FileName(std::string_view name) const {
    return rtl::SameText(name, FName) ? std::string_view(FStem) : name;
  }
  // The unit's file, looked for once per build: a look-up lists the folders,
  // and the files stay where they are while the build runs.
  const std::string &File(std::string_view name, bool serverSide) const {
    const std::string key = (serverSide ? "S:" : "B:") + rtl::LowerCase(std::string(name));
    auto found = FFiles.find(key);
    if (found == FFiles.end())
      found = FFiles.emplace(key, FileOf(FileName(name), serverSide)).first;
    return found->second;
  }
  std::string FName, FStem;
  mutable std::map<std::string, std::string> FFiles;
  runtime::TVappType FVappType;
  bool FServerSide;
};

std::string GProjectVersion = "1.0.0.0";

// What the generated application unit reads of the project: its version.
bool ReadHeadlessItemData(const model::TProgramme *, std::string_view, uint8_t, codegen::TInlineItemData &data) {
  data.Version = GProjectVersion;
  return true;
}

// The Output panel is standard output; the wait window is cancelled once the
// time asked for has passed.
class THeadlessServices final : public build::TCompilerServices {
public:
  explicit THeadlessServices(int64_t cancelAfter)
      : FStart(std::chrono::steady_clock::now()), FCancelAfter(cancelAfter) {}
  void WriteOutput(const std::string &line) override {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
  }
  bool IsWaitWindowCancelled() override {
    return FCancelAfter >= 0 &&
           std::chrono::steady_clock::now() - FStart >= std::chrono::milliseconds(FCancelAfter);
  }

private:
  std::chrono::steady_clock::time_point FStart;
  int64_t FCancelAfter;
};

bool ParseOptions(int argc, char **argv, THeadlessOptions &options) {
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--tasks" && i + 1 < argc) {
      const int value = rtl::StrToIntDef(argv[++i], -1);
      if (value <= 0 || value > 0x1FF)
        return false;
      options.TaskWord = uint16_t(value);
    } else if (argument == "--clean") {
      options.TaskWord = build::twBuild;
    } else if (argument == "--cancel-after" && i + 1 < argc) {
      std::string value = argv[++i];
      if (value.size() > 2 && value.compare(value.size() - 2, 2, "ms") == 0)
        value.resize(value.size() - 2);
      const int milliseconds = rtl::StrToIntDef(value, -1);
      if (milliseconds < 0)
        return false;
      options.CancelAfter = milliseconds;
    } else if (argument.rfind("--", 0) == 0 || !options.ProjectFile.empty()) {
      return false;
    } else {
      options.ProjectFile = argument;
    }
  }
  return !options.ProjectFile.empty();
}

bool HasSides(const std::string &root) {
  std::error_code error;
  return fs::is_directory(root + "/server", error) && fs::is_directory(root + "/browser", error);
}

std::string FrameworkRoot(const std::string &projectFolder, const std::string &option) {
  if (!option.empty()) {
    fs::path root(option);
    if (root.is_relative())
      root = fs::path(projectFolder) / root;
    return root.lexically_normal().string();
  }
  return InstalledFrameworkRoot();
}

} // namespace

std::string InstalledFrameworkRoot() {
  const std::string installed = foundation::FrameworkFolder();
  if (HasSides(installed))
    return installed;
#ifdef BRAVEL_SOURCE_DIR
  return std::string(BRAVEL_SOURCE_DIR) + "/framework";
#else
  return installed;
#endif
}

std::string RuntimeLibraryFolder() {
  std::error_code error;
  const std::string installed = foundation::InstallFolder();
  if (fs::is_regular_file(fs::path(installed) / "libbravel_runtime.so", error))
    return installed;
#ifdef BRAVEL_RUNTIME_LIBRARY_DIR
  return BRAVEL_RUNTIME_LIBRARY_DIR;
#else
  return installed;
#endif
}

namespace {

// "Server<TAB>unit1<TAB>7<TAB>3<TAB>message": side, source, 1-based line and
// column (blank without a place), message.
std::string ErrorRow(const model::TBravelError &error) {
  const model::TCodeLocation &location = error.Location();
  const bool placed = (error.Is<model::TLocatableError>() && !location.HasNoLocation()) ||
                      (error.Is<model::TPlatformCompilerError>() && !location.Source.Name.empty());
  std::string row = error.IsWarning() ? "Warning\t" : "Error\t";
  row += location.Source.Kind == model::TargetBrowser ? "Browser" : "Server";
  row += "\t" + location.Source.Name + "\t";
  if (placed)
    row += std::to_string(location.Line + 1) + "\t" + std::to_string(location.Column + 1);
  else
    row += "\t";
  row += "\t" + rtl::Trim(error.Message());
  return row;
}

// What the project layer asks while the build opens the project: its
// errors go to standard error, and a question is answered No, so that a
// build never changes a project on its own (an older project is not
// brought up to date).
class THeadlessProjectServices final : public project::TProjectServices {
public:
  void ShowError(const std::string &text) override { std::fprintf(stderr, "bravel: %s\n", text.c_str()); }
  void ShowInformation(const std::string &text) override { std::fprintf(stderr, "bravel: %s\n", text.c_str()); }
  int Ask(const std::string &text, bool) override {
    std::fprintf(stderr, "bravel: %s No.\n", text.c_str());
    return project::anNo;
  }
  void WriteOutput(const std::string &text) override {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
  }
};

void PrintErrorRows() {
  const build::TErrorEntries &entries = build::ErrorEntries();
  for (int32_t i = 0; i < entries.ErrorCount(); ++i)
    std::fputs((ErrorRow(entries.Error(i)) + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// A project the project model opens: its project file is empty (the
// folder store "_<name> Source" beside it holds its records) or a
// database store. A ".bvp" that is settings text ("[Options]") is the
// build mode's own format, with loose unit files beside it.
bool IsStoredProject(const fs::path &file) {
  std::string head;
  try {
    head = rtl::ReadFileBytes(file.string()).substr(0, 64);
  } catch (const rtl::Exception &) {
    return false;
  }
  return rtl::Trim(head).rfind('[', 0) != 0;
}

// The build of a stored project, as the environment's Build does it: the
// project opened through the project model with the window-free steps of
// the environment's start-up, then one compilation run over the build
// target the main window's Compile makes of it.
int BuildStoredProject(const THeadlessOptions &options, const fs::path &file) {
  RegisterNamedClasses();
  StartDatabaseLayer();
  // The database layer reads the extension texts the project's tables and
  // queries keep (their columns' names, a query's SQL) and finds the driver
  // libraries of packages' connector types as in the window.
  shell::InstallDatabaseServices();
  StartDesignLayer();
  InstallProjectWidgets();
  THeadlessProjectServices projectServices;
  project::SetProjectServices(&projectServices);
  project::SetItemFactory(MakeProjectItem);
  // An item without code has the text its kind starts with.
  project::SetSourceTemplateHook(NewItemSourceTemplate);
  THeadlessServices services(options.CancelAfter);
  InstallBuildServices(services);
  int result = ExitFailed;
  {
    project::TProjectManager manager;
    project::SetProjectManager(&manager);
    try {
      manager.OpenProject(file.string());
      if (!manager.Project) {
        std::fprintf(stderr, "bravel: %s could not be opened as a project\n", file.string().c_str());
      } else if (std::shared_ptr<build::TBuildTarget> target = build::ProjectBuildTarget(*manager.Project)) {
        // No background compiler runs here: the units this build loads are
        // all that changed since the map file was written.
        target->EveryServerUnit = false;
        bool built = false;
        {
          build::TCompilationRun run(manager.Project, false, options.TaskWord, nullptr);
          build::SetRunTarget(run, target);
          try {
            built = run.Execute();
          } catch (const std::exception &) {
            // Listed by the run before it left.
            built = false;
          }
        }
        const bool good = built && build::ErrorEntries().ErrorCount() == 0;
        // The map and the compiler cache as this build leaves them serve
        // the next one, which runs in another process.
        build::KeepBuildMap(*target, options.TaskWord, good);
        PrintErrorRows();
        result = good ? ExitBuilt : ExitFailed;
      }
      manager.CloseCurrentProject();
    } catch (const std::exception &failure) {
      std::fprintf(stderr, "bravel: %s\n", project::ErrorText(failure).c_str());
      result = ExitFailed;
    }
    delete manager.Project;
    manager.Project = nullptr;
    project::SetProjectManager(nullptr);
  }
  UninstallBuildServices();
  project::SetSourceTemplateHook(nullptr);
  project::SetItemFactory(nullptr);
  project::SetProjectServices(nullptr);
  UninstallProjectWidgets();
  StopDesignLayer();
  shell::UninstallDatabaseServices();
  StopDatabaseLayer();
  return result;
}

int Build(const THeadlessOptions &options) {
  std::error_code error;
  const fs::path file = fs::absolute(options.ProjectFile, error).lexically_normal();
  if (!fs::is_regular_file(file, error)) {
    std::fprintf(stderr, "bravel: no project file %s\n", options.ProjectFile.c_str());
    return ExitUsage;
  }
  if (IsStoredProject(file))
    return BuildStoredProject(options, file);
  const std::string folder = file.parent_path().string();
  const std::string stem = file.stem().string();
  const std::string name = build::TFPCompiler::SafeName(stem);

  // The project file's settings: "Options" and the configuration sections.
  foundation::TBRMemIniStream settings;
  try {
    settings.SetText(rtl::ReadFileBytes(file.string()));
  } catch (const rtl::Exception &failure) {
    std::fprintf(stderr, "bravel: %s\n", failure.Message().c_str());
    return ExitFailed;
  }
  auto target = std::make_shared<build::TBuildTarget>();
  target->Name = name;
  target->ProjectFile = file.string();
  target->ProjectFolder = folder;
  // The folder name stands in fpc's search paths, where ";" separates.
  target->BuildFolder = folder + "/_" + name + "Build";
  target->MapFile = model::SemanticMapFileName(target->BuildFolder, name);
  target->VappType = runtime::VappTypeOf(settings.ReadInteger("Options", "VappType", 3));
  // The project's own source is the program, also for an Apache module;
  // the environment's and IIS's plug-ins are libraries.
  target->Library = target->VappType == runtime::TVappType::wvBravelPlugIn ||
                    target->VappType == runtime::TVappType::wvIISPlugIn;
  target->BrowserSide = settings.ReadBool("Options", "BrowserSide", false);
  // A browser-only application (no server side) gets its start page.
  target->ServerSide = !target->BrowserSide || settings.ReadBool("Options", "ServerSide", true);
  target->Optimize = settings.ReadBool("Options", "ScriptOptimization", false);
  target->TargetPlatform = settings.ReadString("Options", "TargetPlatform", "Linux");
  target->PlatformCompiler = settings.ReadString("Options", "PlatformCompiler", "FPC");
  target->TargetProcessor = settings.ReadString("Options", "TargetProcessor", "x86_64");
  target->FrameworkRoot = FrameworkRoot(folder, settings.ReadString("Options", "QKLRoot", ""));
  target->LibraryFolder = RuntimeLibraryFolder();
  target->EnvironmentFolder = foundation::InstallFolder();
  const std::string search = settings.ReadString("Options", "Search", "");
  for (size_t start = 0; start <= search.size();) {
    size_t end = search.find(';', start);
    if (end == std::string::npos)
      end = search.size();
    fs::path entry(rtl::Trim(std::string_view(search).substr(start, end - start)));
    start = end + 1;
    if (entry.empty())
      continue;
    target->Search.push_back((entry.is_relative() ? fs::path(folder) / entry : entry).lexically_normal().string());
  }
  std::string refusal;
  build::TCompilerConfiguration stored = build::ConfigurationOf(*target, refusal);
  if (settings.SectionExists(stored.SectionName())) {
    stored.LoadFrom(settings);
    target->Stored = stored;
  }
  target->AllowList = build::TCompilerAllowList::ReadFrom(build::TCompilerAllowList::DefaultFileName());
  for (const auto &entry : fs::directory_iterator(folder, error)) {
    const fs::path &path = entry.path();
    if (entry.is_regular_file(error) && loaders::LanguageOfFile(path.string()) >= 0 &&
        rtl::LowerCase(path.extension().string()) != ".inc")
      if (path.stem().string() != stem)
        target->UnitNames.push_back(path.stem().string());
  }
  std::sort(target->UnitNames.begin(), target->UnitNames.end());
  // The catalog as the project file (".bvp") describes it.
  if (rtl::SameText(file.extension().string(), ".bvp"))
    target->Catalog = std::make_shared<codegen::TCatalogInput>(codegen::ReadCatalogProjectFile(file.string(), name));
  GProjectVersion = settings.ReadString("Options", "Version", "1.0.0.0");
  THeadlessProject project(folder, name, stem, target->VappType, target->ServerSide);
  project.SetFrameworkRoot(target->FrameworkRoot);
  foundation::TSymbolTable symbols;
  model::TSemanticMap map(model::ProgrammeHooks(name), &symbols);
  model::SetOpenSemanticMap(&map);
  target->Map = &map;
  target->Project = &project;

  THeadlessServices services(options.CancelAfter);
  build::SetCompilerServices(&services);
  build::InstallBinderRunServices();
  build::RegisterBuildTasks();
  InstallNavigationResources();
  // The application unit gets its code while it loads.
  codegen::SetInlineItemDataSource(ReadHeadlessItemData);
  // The control classes, whose emitters write each designed control's
  // set-up, as the window's start-up registers them.
  controls::Initialize({});
  InstallDesignControls();
  codegen::InstallInlineCodeGenerators(ProgramInlineItemKinds, ProgramBrowserInlineItemKinds);
  bool built = false;
  // The map is final once the code is generated: it is written while the
  // outside compiler runs (the platform build does not touch it), and taken
  // back when the build fails.
  std::thread saver;
  std::atomic<bool> saved{false};
  target->Generated = [&] {
    if (!target->KeepMap || saver.joinable())
      return;
    saver = std::thread([&] {
      try {
        map.SaveToFile(target->MapFile);
        saved = true;
      } catch (const std::exception &) {
        // Written again below, or the next build loads every unit.
      }
    });
  };
  {
    build::TCompilationRun run(nullptr, false, options.TaskWord, nullptr);
    build::SetRunTarget(run, target);
    try {
      built = run.Execute();
    } catch (const std::exception &) {
      // Listed by the run before it left.
      built = false;
    }
  }
  if (saver.joinable())
    saver.join();
  for (auto *programme : {map.GetServerProgramme(), map.GetBrowserProgramme()})
    if (auto *entity = static_cast<model::TProgramme *>(programme))
      entity->SetProject(nullptr);
  const build::TErrorEntries &entries = build::ErrorEntries();
  // A good build that loaded keeps its map for the next one; a failed one
  // keeps none.
  if (built && entries.ErrorCount() == 0 && target->KeepMap) {
    if (!saved)
      try {
        map.SaveToFile(target->MapFile);
      } catch (const std::exception &) {
        // The next build loads every unit again.
      }
  } else if (saved) {
    fs::remove(target->MapFile, error);
  }
  for (int32_t i = 0; i < entries.ErrorCount(); ++i)
    std::fputs((ErrorRow(entries.Error(i)) + "\n").c_str(), stdout);
  std::fflush(stdout);
  codegen::SetInlineItemDataSource(nullptr);
  UninstallNavigationResources();
  build::UninstallBinderRunServices();
  build::SetCompilerServices(nullptr);
  model::SetOpenSemanticMap(nullptr);
  return built && entries.ErrorCount() == 0 ? ExitBuilt : ExitFailed;
}

} // namespace

bool IsHeadlessBuild(int argc, char **argv) { return argc > 1 && std::string(argv[1]) == "--build"; }

int RunHeadlessBuild(int argc, char **argv) {
  THeadlessOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs("usage: bravel --build PROJECT [--clean] [--tasks N] [--cancel-after MSms]\n", stderr);
    return ExitUsage;
  }
  foundation::RecordMainThread();
  foundation::SetMainWindowClosing(false);
  foundation::SetMainWindowExists(true);
  foundation::SetMainWindowHasHandle(true);
  foundation::RegisterLocaleClasses();
#ifdef BRAVEL_SOURCE_DIR
  loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
#else
  loaders::UseToolReservedWords(foundation::InstallFolder());
#endif
  InstallStartPageRenderer();
  model::StartSemanticMapCollector();
  int result = ExitFailed;
  try {
    result = Build(options);
  } catch (const std::exception &failure) {
    std::fprintf(stderr, "bravel: %s\n", failure.what());
    result = ExitFailed;
  }
  model::StopSemanticMapCollector();
  return result;
}

} // namespace bravel::app
