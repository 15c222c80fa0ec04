// The program's build mode without windows: builds a project the way the
// environment's Build command does and prints the Output lines and the
// Errors rows.
#include "apps/bravel/HeadlessBuild.h"
#include "apps/bravel/CompilerServices.h"
#include "apps/bravel/EnvironmentServices.h"
#include "apps/bravel/ProjectWidgets.h"
#include "apps/bravel/ScriptControls.h"
#include "apps/bravel/Startup.h"
#include "apps/bravel/StartupSteps.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "compiler/build/BuildTasks.h"
#include "project/compilation/ProjectBuildTarget.h"
#include "compiler/build/CompilationRun.h"
#include "project/compilation/ProjectProgrammes.h"
#include "compiler/build/CompilerServices.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "foundation/Folders.h"
#include "foundation/LocaleInfo.h"
#include "foundation/MainThread.h"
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

// The build of a stored project, as the environment's Build does it: the
// project opened through the project model with the window-free steps of
// the environment's start-up, then one compilation run over the build
// target the main window's Compile makes of it.
int BuildStoredProject(const THeadlessOptions &options, const fs::path &file) {
  THeadlessProjectServices projectServices;
  THeadlessServices services(options.CancelAfter);
  TStartupSequence steps;
  steps.Add({
      NamedClassesStep(),
      DatabaseLayerStep(),
      // The database layer reads the extension texts the project's tables
      // and queries keep (their columns' names, a query's SQL) and finds the
      // driver libraries of packages' connector types as in the window.
      shell::DatabaseServicesStep(),
      DesignLayerStep(),
      ProjectWidgetsStep(),
      // The user's script controls, whose resources a build carries for
      // the forms placing them.
      ScriptControlsStep(),
      {"ProjectServices", [&] { foundation::RegisterService<project::TProjectServices>(&projectServices); },
       [] { foundation::UnregisterService<project::TProjectServices>(); }, {}},
      ItemFactoryStep(),
      // An item without code has the text its kind starts with.
      SourceTemplatesStep(),
      BuildServicesStep(services),
  });
  int result = ExitFailed;
  {
    project::TProjectManager manager;
    foundation::RegisterService<project::TProjectManager>(&manager);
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
    foundation::UnregisterService<project::TProjectManager>();
  }
  steps.ShutDown();
  return result;
}

int Build(const THeadlessOptions &options) {
  std::error_code error;
  const fs::path file = fs::absolute(options.ProjectFile, error).lexically_normal();
  if (!fs::is_regular_file(file, error)) {
    std::fprintf(stderr, "bravel: no project file %s\n", options.ProjectFile.c_str());
    return ExitUsage;
  }
  return BuildStoredProject(options, file);
}

} // namespace

bool IsHeadlessBuild(int argc, char **argv) { return argc > 1 && std::string(argv[1]) == "--build"; }

int RunHeadlessBuild(int argc, char **argv) {
  THeadlessOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs("usage: bravel --build PROJECT [--clean] [--tasks N] [--cancel-after MSms]\n", stderr);
    return ExitUsage;
  }
  // The script engines of the user's script controls run on the
  // application object; no window and no display.
  QCoreApplication application(argc, argv);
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
  // The window-free part of the environment's start-up; the project's own
  // steps follow once its file is known (BuildStoredProject).
  TStartupSequence steps;
  int result = ExitFailed;
  try {
    steps.Add({StartPageRendererStep(), SemanticMapCollectorStep()});
    result = Build(options);
  } catch (const std::exception &failure) {
    std::fprintf(stderr, "bravel: %s\n", failure.what());
    result = ExitFailed;
  }
  steps.ShutDown();
  return result;
}

} // namespace bravel::app
