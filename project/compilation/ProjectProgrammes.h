// What the compiler keeps of an open project: its semantic map with the
// server and browser programmes, the adapter through which those programmes
// read the project, and the module kinds read from module files. Also the
// project's answers to the code model's hooks (web-method parameters and
// documentation imports) and the installation of all this at start-up.
#pragma once

#include "foundation/StartupStep.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/model/DeclarationNames.h"
#include "compiler/model/ProgrammeProject.h"

namespace bravel::compiler::codegen {
class TJsUnitCache;
}
namespace bravel::compiler::model {
class TProgramme;
class TReference;
class TSemanticMap;
} // namespace bravel::compiler::model
namespace bravel::foundation {
class TSymbolTable;
class TWebParameter;
} // namespace bravel::foundation
namespace bravel::project {
class TBRProject;
class TBRProjectItem;
} // namespace bravel::project

namespace bravel::compiler::build {

class TCompilerCacheManager;
class TBuildProjects;

// A project as the programmes see it. Any thread: every answer is read on
// the main thread through a main-thread action, and is the default (false,
// empty, 0) while the environment is closing.
class TProjectProgrammeAdapter : public model::TProgrammeProject {
public:
  explicit TProjectProgrammeAdapter(project::TBRProject &project) : FProject(&project) {}
  project::TBRProject *Project() const { return FProject; }

  std::string GetName() const override;
  bool HasServerSide() const override;
  runtime::TVappType GetVappType() const override;
  std::string GetTargetPlatform() const override;
  // Options by key: texts as they stand, booleans "1" or "0", numbers in
  // decimal, lists as comma text; empty for an unknown key.
  std::string GetOption(std::string_view name) const override;
  uint8_t GetProjectLanguage() const override;
  std::string GetProjectFolder() const override;
  std::string GetBuildFolder() const override;
  std::vector<model::TProgrammeItem> GetItems() const override;
  bool FindModuleFile(std::string_view name, bool serverSide, uint8_t &kind, uint8_t &language) const override;
  bool GetSourceTimeStamp(std::string_view name, bool serverSide, double &time) const override;
  // A project item is judged by the compiler cache: a unit the environment
  // recorded as changed on that side is read again. Reading its source
  // takes the mark away.
  bool IsMarkedOutOfDate(std::string_view name, bool serverSide) const override;
  bool SourceExists(std::string_view name, bool serverSide) const override;
  // A main program that cannot be written raises its error here, on the
  // calling thread. A source read to be loaded takes its unit's recorded
  // change away; one read under a TSourceDigestScope leaves it.
  bool GetSourceCode(std::string_view name, bool serverSide, std::string &text) const override;
  bool GetSourceModuleKind(std::string_view name, bool serverSide, uint8_t &kind) const override;
  // A project item's folder is the project's; a module file's is its own.
  std::string GetSourceFolder(std::string_view name, bool serverSide) const override;
  // The project's folder and the side's search path, made absolute.
  std::vector<std::string> GetIncludeFolders(bool serverSide) const override;
  // "shared" beside the framework's side folders.
  std::string GetFrameworkSharedFolder() const override;
  bool GetComponentData(std::string_view name, bool serverSide, std::string &data,
                        std::vector<std::string> &lines) const override;
  void StoreGeneratedSource(uint8_t side, std::string_view name, const std::string &text,
                            int32_t number) const override;

private:
  project::TBRProject *FProject;
};

// The compiler's companion of one open project. Main thread.
class TProjectProgrammes {
public:
  // Makes the project's symbol table, which becomes the process's, and its
  // semantic map; its programmes read the project through the adapter.
  explicit TProjectProgrammes(project::TBRProject &project);
  ~TProjectProgrammes();
  TProjectProgrammes(const TProjectProgrammes &) = delete;
  TProjectProgrammes &operator=(const TProjectProgrammes &) = delete;

  project::TBRProject &Project() const { return *FAdapter->Project(); }
  TProjectProgrammeAdapter &Adapter() const { return *FAdapter; }
  model::TSemanticMap &Map() const { return *FMap; }
  // The project's compiler cache: read from "<name>.Cache" of its build
  // folder when the project opens, written back there when it closes (when
  // the folder exists, right after the map) and after a good build, with
  // the map it belongs to.
  // The script generator's unit texts live beside it; they are taken from
  // the file's unit records at open and go back into them when it is
  // written, so a unit the map keeps from an earlier session keeps its
  // script.
  TCompilerCacheManager &Cache() const { return *FCache; }
  codegen::TJsUnitCache &ScriptUnits() const { return *FScriptUnits; }
  const std::string &CacheFileName() const { return FCacheFile; }
  // Writes the cache file (nothing when the build folder is not there).
  // Raises rtl::Exception when it cannot be written. Any thread.
  void SaveCache() const;

  // The module kind of a module file, read from the file unless it was
  // read before at the same file date. False when the file cannot be read.
  bool ModuleKindOfFile(const std::string &fileName, uint8_t &kind);
  // How many times a module file was read (tests).
  int32_t ModuleFileReads() const { return FModuleFileReads; }

private:
  struct TCachedKind {
    double Date = 0;
    uint8_t Kind = 0;
  };
  std::unique_ptr<TProjectProgrammeAdapter> FAdapter;
  // The project's names: made before the map, freed after it.
  std::unique_ptr<foundation::TSymbolTable> FSymbols;
  std::unique_ptr<model::TSemanticMap> FMap;
  std::map<std::string, TCachedKind> FModuleKinds;
  std::unique_ptr<TCompilerCacheManager> FCache;
  std::unique_ptr<codegen::TJsUnitCache> FScriptUnits;
  bool MapHoldsUnits() const;
  std::string FCacheFile;
  // "<program>.Smp" of the build folder: written when the project closes,
  // read by the first load of the next session (the build tasks).
  std::string FMapFile;
  int32_t FModuleFileReads = 0;
};

// Main thread. Opening makes the companion (and sets the project's map as
// the open map) unless it exists; closing stops the background compilation
// and frees it. Closing a project without one does nothing.
TProjectProgrammes &OpenProjectProgrammes(project::TBRProject &project);
void CloseProjectProgrammes(project::TBRProject &project);
TProjectProgrammes *GetProjectProgrammes(const project::TBRProject *project);
// The project's semantic map; nil for a project without companion.
model::TSemanticMap *GetProjectSemanticMap(const project::TBRProject *project);

// The answers behind the programmes' source queries, on the main thread.
namespace sources {
// The item of that name for the side: the project itself for its name and
// its name followed by "Vapp", a project item (a code module only when it
// serves the side), else a loose file of the side.
project::TBRProjectItem *FindItem(project::TBRProject &project, std::string_view name, bool serverSide);
// A source file on the side's search path (the module extension added to a
// name without "."); its full name.
bool FindFile(const project::TBRProject &project, std::string_view name, bool serverSide, std::string &fileName);
// Data part of a module file, empty when it cannot be read.
std::string ReadFilePart(const std::string &fileName, int part);
// The module side recorded in a module file; false when it cannot be read.
bool ReadModuleKind(const std::string &fileName, uint8_t &kind);
} // namespace sources

// Web-method parameters for the code model: the parameter of that name of
// the web-method item's stored list, read on the main thread.
std::unique_ptr<foundation::TWebParameter> LookUpWebParameter(const model::TProgramme *programme,
                                                              std::string_view webMethodName,
                                                              std::string_view parameterName);

// The target a programme builds for, from its project's options (the code
// model's target-options hook).
model::TTargetOptions TargetOptionsOfProgramme(const model::TProgramme *programme);
// The main units of the chosen sides (and their "Vapp" unit) are out of
// date: marked changed in the programmes and in the compiler cache.
void InvalidateProjectProgrammes(project::TBRProject &project, bool browser, bool server, bool vappUnit);

// The driver's projects: the project manager's open project, the target of
// a build of a project (ProjectBuildTarget), its main units outdated
// (InvalidateProjectProgrammes). ProjectProgrammesStep registers it.
TBuildProjects &ProjectBuilds();

// Start-up: the project observer that opens and closes the companions, the
// compilation driver's projects (TBuildProjects), the web-parameter lookup,
// the target-options hook and the import binder. Shut-down undoes it and
// closes what is still open.
foundation::TStartupStep ProjectProgrammesStep();

} // namespace bravel::compiler::build
