// The tasks of a build: load and bind, code generation of both sides and the
// platform build, over what a run is given to build (TBuildTarget).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compiler/build/CompilationRun.h"
#include "compiler/build/PlatformCompiler.h"

namespace bravel::compiler::codegen {
class TJsUnitCache;
struct TJsStyleSet;
class TResourceGenerator;
struct TCatalogInput;
struct TCatalogCacheEntry;
} // namespace bravel::compiler::codegen
namespace bravel::compiler::model {
class TProgrammeProject;
class TSemanticMap;
} // namespace bravel::compiler::model

namespace bravel::compiler::build {

// What the build tasks of a run build. The map and the project outlive the
// run.
class TCompilerCacheManager;

struct TBuildTarget {
  model::TSemanticMap *Map = nullptr;
  model::TProgrammeProject *Project = nullptr;
  // Name: the program's, an identifier; Caption: the project's own name as
  // the Output and the errors show it (empty: Name).
  std::string Name, ProjectFile, Caption;
  const std::string &Shown() const { return Caption.empty() ? Name : Caption; }
  std::string ProjectFolder, BuildFolder;
  // The project's theme folder, whose files the resources carry (empty:
  // none).
  std::string ThemeFolder;
  // The framework's root (its "server" and "browser" folders), the run-time
  // library's folder and the environment's folder (the configuration macro).
  std::string FrameworkRoot, LibraryFolder, EnvironmentFolder;
  // The folders of the controls' own files the resources carry (those of
  // the script controls the project places), asked for on the main thread
  // when the target is made; their files under their names below each.
  std::vector<std::string> ControlResourceFolders;
  // The units loaded besides the project's own, by name.
  std::vector<std::string> UnitNames;
  bool ServerSide = true, BrowserSide = false;
  // The project's script optimization: the browser side is folded and its
  // scripts written optimised.
  bool Optimize = false;
  // The project's "Encrypt": the resource file of a server side, or the
  // published scripts of a browser-only application, get the scripts with
  // obfuscated names, while the build folder and the browser-module file
  // (what the debugger and a debug run read) keep the
  // readable ones. A build run under the debugger next never obfuscates:
  // the debugger's breakpoints are set in the readable scripts, and the
  // program it starts serves what it was built with.
  bool Obfuscate = false;
  bool UnderDebugger = false;
  bool ObfuscatedScripts() const { return Obfuscate && !UnderDebugger && BrowserSide; }
  runtime::TVappType VappType = runtime::TVappType::wvStandAlone;
  // The project's HTTP port and browser character set: the address and
  // encoding of the published WSDL document.
  int32_t HTTPPort = 9119;
  std::string BrowserCharSet = "utf-8";
  // The main source is a library (a plug-in's shared object), not a program.
  bool Library = false;
  std::string TargetPlatform = "Linux", PlatformCompiler = "FPC", TargetProcessor = "x86_64";
  std::vector<std::string> Search;
  // The browser side's search path (the framework's browser folder, the
  // control adapters' folders, ...): where the script files that browser
  // units declare as external are found, after the project's folder.
  std::vector<std::string> BrowserSearch;
  // The project's own configuration of this target, when it stores one.
  std::optional<TCompilerConfiguration> Stored;
  TCompilerAllowList AllowList;
  // The project's script unit texts of earlier runs (none: every unit is
  // written afresh).
  codegen::TJsUnitCache *ScriptUnits = nullptr;
  // The project's compiler cache, which keeps the published WSDL document
  // with the units it was made from (none: written afresh every run).
  TCompilerCacheManager *Cache = nullptr;
  // The project's catalog as the catalog generator reads it; none: no
  // catalog is made.
  std::shared_ptr<codegen::TCatalogInput> Catalog;
  // The documents' style sets the style data step made in this run (none
  // before it), which the theme script's style table and the forms' HTML
  // read.
  std::shared_ptr<std::vector<codegen::TJsStyleSet>> StyleSets;
  // The target is a project's items (the project model's): a program that
  // links none of them, or a browser-only main program with an empty
  // block, fails the build.
  bool RequireItems = false;
  // The map as the last good build left it (empty: none kept). The first
  // build of a session that has to load reads it while the map holds no
  // unit yet, so that only the units whose sources changed are loaded,
  // bound and generated again; any later load takes the file away, and a
  // good build (KeepBuildMap) and the project's close write it anew.
  std::string MapFile;
  // Every server unit is generated again, even with a map kept: in the
  // environment the background compiler loads and binds edited units
  // between builds, so the units one build loads are not all that changed
  // since the last generation.
  bool EveryServerUnit = false;
  // Writes the project's compiler cache, which goes with the map file: its
  // scripts are those of the units the map marks as generated.
  std::function<void()> SaveCache;

  // The project's "GenerateLanguageData": the file a good platform build
  // writes the language data to (empty: none), and the texts of the
  // designed documents, "Key=Text" each, read with the target.
  std::string LanguageDataFile;
  std::vector<std::string> DocumentTexts;

  // Set by the tasks: a digest of the sources and settings the last load
  // read, and of the settings alone; whether generation and the platform
  // build found nothing to do; whether the load took the map file (a good
  // build then writes the map to it).
  std::string Signature, Settings;
  // The units whose sources the signature covers (server side, name).
  std::vector<std::pair<bool, std::string>> SignatureUnits;
  bool UpToDate = false;
  bool KeepMap = false;
  // The server units the load read or bound again, lower case.
  std::set<std::string> Rebound;
  // The files generation wrote in this run (tests, reports).
  std::vector<std::string> Written;
  bool CompilerRan = false;
};

// The configuration a build of the target uses: the project's own when it
// is custom and its compiler path and changed lines are on the allow-list,
// else the default. A refused one is named in refusal (and the default
// returned).
TCompilerConfiguration ConfigurationOf(const TBuildTarget &target, std::string &refusal);

// What the body of a browser-only application's start page is rendered
// from: the theme (its values as lines, name and value alternating), the
// page alignment option and the background as the catalog stores it.
struct TStartPageRendering {
  std::string ThemeName;
  std::string ThemeText;
  int32_t PageAlignment = 0;
  std::string Background;
  // The picture of the application's background gradient (a resource
  // name); empty without one.
  std::string BackgroundImage;
};
// What a form's HTML is rendered from, for one browser: the form's control
// description (its design as XML), its image bundle, the theme (values as
// lines, name and value alternating) and the browser ("GK", "MS") with its
// major version (0 when any).
struct TFormRendering {
  std::string FormName;
  std::string Description;
  std::string Bundle;
  std::string ThemeName;
  std::string ThemeText;
  std::string Browser;
  int32_t Version = 0;
};
// The run-time library's renderers of a browser-only application's pages,
// which the program registers at start-up; without them no start page is
// written and a browser-only project's forms cannot be. Called on the
// build's thread.
class TPageRenderers {
public:
  virtual ~TPageRenderers() = default;
  // The start page's body ("<body ...>...</body>"); false when it cannot.
  virtual bool RenderStartPage(const TStartPageRendering &rendering, std::string &body) = 0;
  // A form's HTML; false when it cannot.
  virtual bool RenderForm(const TFormRendering &rendering, std::string &html) = 0;
};
// The state file of the build folder that holds the signature of the last
// successful build.
std::string BuildStateFile(const TBuildTarget &target);

// The environment's folders a build of a stored project uses: the
// framework's root when the project names none, the run-time library's
// folder and the environment's own. Start-up sets them.
struct TBuildFolders {
  std::string FrameworkRoot, LibraryFolder, EnvironmentFolder;
};
void SetBuildFolders(TBuildFolders folders);
const TBuildFolders &BuildFolders();

// The resources of a build that come from outside the compiler (the
// pictures of the navigation bars' buttons): added on the run's thread once
// the catalog's resources are collected, before they are written. The
// program registers them; none by default.
class TBuildResources {
public:
  virtual ~TBuildResources() = default;
  virtual void AddBuildResources(TCompilationRun &run, const TBuildTarget &target,
                                 codegen::TResourceGenerator &resources) = 0;
};

// The folders of the controls' own files a build of the open project
// carries (see TBuildTarget::ControlResourceFolders). Asked on the main
// thread. The program registers it; none by default.
class TControlResources {
public:
  virtual ~TControlResources() = default;
  virtual std::vector<std::string> ControlResourceFolders() = 0;
};

// Told that a run cleared the compiler cache (the build folder and the
// map went): what was kept of the old generated code goes too (the
// debugger's line maps). Called on the run's thread with no lock held. The
// program registers it; none by default.
class TBuildCacheObserver {
public:
  virtual ~TBuildCacheObserver() = default;
  virtual void BuildCacheCleared() = 0;
};

// After a build of the target with the task word: a good one that
// generated code writes the map it loaded or kept into the map file, with
// the compiler cache (a map that cannot be written with its cache leaves no
// file), so that a session that ends without closing the project leaves
// both. The project's close writes them too: a unit loaded and not
// generated by a good build since is marked so in the map. Any thread,
// once the run has ended.
void KeepBuildMap(TBuildTarget &target, uint16_t taskWord, bool good);

// Registers the cache (clear and validate), load-and-bind, code-generation,
// platform-build and package tasks.
// Main thread, while no run exists.
void RegisterBuildTasks();

// The target of a run (nullptr: none; the build tasks then do nothing).
void SetRunTarget(TCompilationRun &run, std::shared_ptr<TBuildTarget> target);
TBuildTarget *RunTarget(const TCompilationRun &run);

} // namespace bravel::compiler::build
