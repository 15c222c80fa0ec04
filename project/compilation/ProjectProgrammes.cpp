// The compiler's companion of an open project, the adapter its programmes
// read the project through, and the project's answers to the code model's
// hooks.
#include "project/compilation/ProjectProgrammes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "compiler/build/Compiler.h"
#include "compiler/build/CompilerActions.h"
#include "compiler/build/CompilerCache.h"
#include "compiler/build/CompilerServices.h"
#include "project/compilation/ProgrammeActions.h"
#include "project/compilation/ProjectBuildTarget.h"
#include "project/compilation/ProjectItemActions.h"
#include "compiler/build/BuildTasks.h"
#include "compiler/codegen/JsUnitCache.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"
#include "database/StorageRecord.h"
#include "foundation/FileUtils.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "foundation/WebParameterList.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemIterator.h"
#include "project/MiscProject.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"

namespace bravel::compiler::build {

namespace fs = std::filesystem;

namespace {

// Runs a read of the project on the main thread; the answer keeps its
// default while the environment is closing or when the read fails.
class TProjectQuery : public TCompilerForegroundAction {
public:
  // The action owns the callable but not what its captures refer to, so those must live until Run
  // has returned.
  explicit TProjectQuery(std::function<void()> read) : FRead(std::move(read)) {}

protected:
  void DoExecute() override {
    try {
      FRead();
    } catch (const std::exception &) {
      // A project that cannot answer answers nothing.
    }
  }

private:
  std::function<void()> FRead;
};

// The answer is assigned only after the read has returned a whole value, so a read that throws or
// never runs gives back the fallback untouched. T is deduced from the fallback alone, which is why
// callers pass std::string() or uint8_t(0) and not a bare literal.
template <class T, class F> T AskProject(T fallback, F read) {
  T answer = fallback;
  TProjectQuery query([&] { answer = read(); });
  query.Run();
  return answer;
}

// The overloads give the option macro in GetOption one name to call, and the type of the project's
// field picks the conversion. A new field type in the option list needs an overload here.
std::string OptionText(const std::string &value) { return value; }
std::string OptionText(bool value) { return value ? "1" : "0"; }
std::string OptionText(int32_t value) { return std::to_string(value); }
// The comma goes before a value once there is text, so {"a", "b"} gives "a,b" and an empty list
// gives an empty text.
std::string OptionText(const std::vector<std::string> &values) {
  std::string text;
  for (const std::string &value : values)
    text += (text.empty() ? "" : ",") + value;
  return text;
}

// The side is 0 for server, 1 for browser and 2 for a module tied to neither, the numbering
// FindItem relies on below.
uint8_t ModuleSideOf(project::TBRProjectItem &item) {
  return uint8_t(project::ModuleKindOfText(item.Data->GetField(project::ifModuleKind)));
}

model::TProgrammeItem ProgrammeItemOf(project::TBRProjectItem &item) {
  model::TProgrammeItem result;
  result.Name = item.GetName();
  result.Kind = item.Kind;
  // Only code modules record a side. Every other kind gets 2, so that it is not taken for a server
  // or a browser module.
  result.ModuleSide = item.Kind == project::ikModule ? ModuleSideOf(item) : 2;
  result.Language = uint8_t(item.GetCodeLanguage());
  result.LooseFile = item.IsLooseFile();
  result.HasEditor = item.HasEditor();
  result.Description = item.Data->GetDescription();
  return result;
}

// A plain Pascal source of the framework folder rather than a module file.
bool IsPascalSourceFile(const std::string &fileName) {
  return rtl::SameText(foundation::FileExtension(fileName), "pas");
}

// The header fields of a module file: 1 module kind, 2 language. A Pascal
// source of the framework is a code module of its folder's side in Pascal.
bool ReadFileFields(const std::string &fileName, std::string &moduleKind, std::string &language) {
  if (IsPascalSourceFile(fileName)) {
    // Only the last folder counts, in any case: "source/Browser/Forms.pas" gives "1" for browser,
    // and a file in any other folder gives "0" for server.
    const std::string folder = rtl::LowerCase(fs::path(fileName).parent_path().filename().string());
    moduleKind = folder == "browser" ? "1" : "0";
    language = "0";
    // The fields above come from the path alone, so the file's existence is what decides success;
    // callers use the two texts only when this is true.
    return foundation::AbsoluteFileExists(fileName);
  }
  try {
    database::TStorageRecord record("", "", nullptr, "utf-8", false, database::smReadOnly);
    // A file that will not load and one that raises while loading both end as false, so callers
    // have a single failure to handle.
    if (!record.LoadFromFile(fileName, true))
      return false;
    moduleKind = record.Field(project::ifModuleKind);
    language = record.Field(project::ifLanguage);
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

// Owns every open companion. The vector holds pointers, so a companion stays at its address while
// others are added or erased, and the references handed out by OpenProjectProgrammes and
// GetProjectProgrammes last until that companion is closed.
std::vector<std::unique_ptr<TProjectProgrammes>> &Companions() {
  static std::vector<std::unique_ptr<TProjectProgrammes>> companions;
  return companions;
}

} // namespace

// The adapter

// The programmes' name of the project: an identifier, whatever characters
// the project's own name holds.
std::string TProjectProgrammeAdapter::GetName() const {
  return AskProject(std::string(), [this] { return FProject->GetProgramName(); });
}

bool TProjectProgrammeAdapter::HasServerSide() const {
  return AskProject(false, [this] { return FProject->HasServerSide(); });
}

runtime::TVappType TProjectProgrammeAdapter::GetVappType() const {
  return AskProject(runtime::TVappType::wvStandAlone, [this] { return runtime::VappTypeOf(FProject->VappType); });
}

std::string TProjectProgrammeAdapter::GetTargetPlatform() const {
  return AskProject(std::string(), [this] { return FProject->TargetPlatform; });
}

std::string TProjectProgrammeAdapter::GetOption(std::string_view name) const {
  // The name is captured as a view of the caller's text, which stays valid because the caller
  // waits for the answer.
  return AskProject(std::string(), [this, name] {
// Expands to one comparison for each project option. The first key that matches, in any case,
// returns its field as text, and an unknown key falls through to the empty text after the list.
#define BRAVEL_OPTION_TEXT(key, section, kind, field, def)                                                   \
  if (rtl::SameText(name, key))                                                                              \
    return OptionText(FProject->field);
    BRAVEL_PROJECT_OPTIONS(BRAVEL_OPTION_TEXT)
#undef BRAVEL_OPTION_TEXT
    return std::string();
  });
}

uint8_t TProjectProgrammeAdapter::GetProjectLanguage() const {
  return AskProject(uint8_t(0), [this] { return uint8_t(FProject->GetCodeLanguage()); });
}

std::string TProjectProgrammeAdapter::GetProjectFolder() const {
  return AskProject(std::string(), [this] { return FProject->Files().ProjectFolder(); });
}

std::string TProjectProgrammeAdapter::GetBuildFolder() const {
  return AskProject(std::string(), [this] { return FProject->GetBuildFolder(true); });
}

std::vector<model::TProgrammeItem> TProjectProgrammeAdapter::GetItems() const {
  // The whole list is built within one read, so the iterator and the items are touched on the main
  // thread only and the caller receives finished records.
  return AskProject(std::vector<model::TProgrammeItem>(), [this] {
    std::vector<model::TProgrammeItem> items;
    project::TBRItemIterator iterator(FProject, project::ksWithSource);
    for (project::TBRProjectItem *item = iterator.First(); item; item = iterator.Next())
      items.push_back(ProgrammeItemOf(*item));
    return items;
  });
}

bool TProjectProgrammeAdapter::FindModuleFile(std::string_view name, bool serverSide, uint8_t &kind,
                                              uint8_t &language) const {
  // Bundles the three results into one value for AskProject, so a read that fails part of the way
  // gives "not found" and no half-filled answer.
  struct TFound {
    bool Found = false;
    uint8_t Kind = 0, Language = 0;
  };
  const TFound found = AskProject(TFound(), [&] {
    TFound result;
    std::string fileName;
    if (!sources::FindFile(*FProject, name, serverSide, fileName))
      return result;
    result.Found = true;
    const int fileKind = project::ItemKindOfFile(fileName, false);
    // A file whose extension maps to no item kind, below 0 or from ikNone up, is treated as a code
    // module.
    result.Kind = fileKind >= 0 && fileKind < project::ikNone ? uint8_t(fileKind) : uint8_t(project::ikModule);
    std::string moduleKind, languageText;
    int32_t value = 0;
    // The language counts only as a number from 0 to 3. " 2 " is trimmed and gives 2; "7", a word
    // or an unreadable header leaves 0, and the file still counts as found.
    if (ReadFileFields(fileName, moduleKind, languageText) && rtl::TryStrToInt(rtl::Trim(languageText), value) &&
        value >= 0 && value <= 3)
      result.Language = uint8_t(value);
    return result;
  });
  // The caller's variables are written only on success and keep their values otherwise.
  if (found.Found) {
    kind = found.Kind;
    language = found.Language;
  }
  return found.Found;
}

bool TProjectProgrammeAdapter::GetSourceTimeStamp(std::string_view name, bool serverSide, double &time) const {
  // The action is handed the project and the side and does its own switch to the main thread, so
  // it is run directly and not through AskProject.
  TGetSourceCodeTimeStamp action(FProject, serverSide);
  action.Name = name;
  action.Run();
  if (action.Found)
    time = action.Time;
  return action.Found;
}

bool TProjectProgrammeAdapter::IsMarkedOutOfDate(std::string_view name, bool serverSide) const {
  return AskProject(false, [&] {
    // A project without a companion has no cache to ask, so its units count as not marked. The
    // cache numbers the sides 1 for server and 0 for browser, the reverse of the module side.
    TProjectProgrammes *programmes = GetProjectProgrammes(FProject);
    return programmes && !programmes->Cache().IsUnitNotChanged(std::string(name), serverSide ? 1 : 0);
  });
}

bool TProjectProgrammeAdapter::SourceExists(std::string_view name, bool serverSide) const {
  TSourceExists action(FProject, serverSide);
  action.Name = name;
  action.Run();
  return action.Exists;
}


bool TProjectProgrammeAdapter::GetSourceCode(std::string_view name, bool serverSide, std::string &text) const {
  TGetSourceCode action(FProject, serverSide);
  action.Name = name;
  // A read made only to compute a digest must not count as loading the unit, or the recorded
  // change would be taken away before the unit is really read again.
  action.Loading = !TSourceDigestScope::Active();
  action.Run();
  // The unit's own error, without a place in its source.
  if (!action.Error.empty()) {
    // The failure came back from the action as text, so the exception starts here, on the thread
    // that asked. The location names the unit and its side, and Implicit is set because there is
    // no position to show.
    model::TCodeLocation location;
    location.Source.Kind = serverSide ? model::TargetServer : model::TargetBrowser;
    location.Source.Name = std::string(name);
    location.Implicit = 1;
    throw model::TCompilerError(action.Error, location);
  }
  // The text is handed over only when found; otherwise the caller's string keeps what it held.
  if (action.Found)
    text = std::move(action.Text);
  return action.Found;
}

std::string TProjectProgrammeAdapter::GetSourceFolder(std::string_view name, bool serverSide) const {
  return AskProject(std::string(), [&] {
    const std::string projectFolder = FProject->Files().ProjectFolder();
    project::TBRProjectItem *item = sources::FindItem(*FProject, name, serverSide);
    std::string fileName;
    // A real project item ends the test at its first half, without a file search. Loose files and
    // names that are no item must be found on disk to get their own folder, and a name found
    // nowhere gets the project folder.
    if ((item && !item->IsLooseFile()) || !sources::FindFile(*FProject, name, serverSide, fileName))
      return projectFolder;
    return FProject->ExpandProjectPath(fs::path(fileName).parent_path().string());
  });
}

std::vector<std::string> TProjectProgrammeAdapter::GetIncludeFolders(bool serverSide) const {
  return AskProject(std::vector<std::string>(), [&] {
    // The project's folder comes first, so it is searched before the path entries. A search path
    // of "inc; ;lib" adds two more folders: the blank entry is dropped and the others are trimmed
    // and expanded.
    std::vector<std::string> folders{FProject->Files().ProjectFolder()};
    std::istringstream path(serverSide ? FProject->GetServerSearchPath() : FProject->GetBrowserSearchPath());
    for (std::string entry; std::getline(path, entry, ';');)
      if (!rtl::Trim(entry).empty())
        folders.push_back(FProject->ExpandProjectPath(rtl::Trim(entry)));
    return folders;
  });
}

std::string TProjectProgrammeAdapter::GetFrameworkSharedFolder() const {
  return AskProject(std::string(), [&] {
    // Steps up from the server side's folder and down into "shared". With the project in
    // "/work/app" and a side folder "../fw/server", this gives "../fw/shared", then
    // "/work/app/../fw/shared", and normalised "/work/fw/shared". The normalising works on the
    // text alone and does not need the folder to exist.
    fs::path shared = fs::path(FProject->FrameworkSideFolder(true)).parent_path() / "shared";
    if (shared.is_relative())
      shared = fs::path(FProject->Files().ProjectFolder()) / shared;
    return shared.lexically_normal().string();
  });
}

bool TProjectProgrammeAdapter::GetSourceModuleKind(std::string_view name, bool serverSide, uint8_t &kind) const {
  TGetSourceModuleKind action(FProject, serverSide);
  action.Name = name;
  action.Run();
  if (action.Found)
    kind = action.ModuleKind;
  return action.Found;
}

bool TProjectProgrammeAdapter::GetComponentData(std::string_view name, bool serverSide, std::string &data,
                                                std::vector<std::string> &lines) const {
  TGetComponentData action(FProject, serverSide);
  action.Name = name;
  action.Run();
  // Unlike the other queries, this one replaces both outputs even when nothing was found, so a
  // caller must not expect its old values to survive.
  data = std::move(action.Data);
  lines = std::move(action.Lines);
  return action.Found;
}

void TProjectProgrammeAdapter::StoreGeneratedSource(uint8_t side, std::string_view name, const std::string &text,
                                                    int32_t number) const {
  // Here 0 is the server side and 1 the browser side, as in the stored module kind; a larger
  // number stores nothing.
  if (side > 1)
    return;
  (void)number;
  // The bool only gives AskProject an answer type and is dropped: a project without a store, or a
  // save that raises, is not reported to the caller.
  AskProject(false, [&] {
    database::TDatabase *store = FProject->Store();
    if (!store)
      return false;
    const std::string key = project::MakeStorageKey(project::ikModule, std::string(name));
    database::TStorageRecord record("", key, store, FProject->BrowserCharSet, true, database::smReadWrite);
    // Loaded before it is changed, so the kind and the one code part are set on the record already
    // stored under this key.
    record.Load();
    record.SetField(project::ifModuleKind, side == 0 ? "0" : "1");
    foundation::TBRMemoryStream *data = record.Data(side == 0 ? database::sdServerCode : database::sdBrowserCode);
    // Emptied first, or a shorter text would leave the tail of the longer one before it. An empty
    // text therefore stores an empty part.
    data->Clear();
    if (!text.empty())
      data->WriteBuffer(text.data(), int32_t(text.size()));
    record.Save();
    return true;
  });
}

// The companion

TProjectProgrammes::TProjectProgrammes(project::TBRProject &project)
    : FAdapter(std::make_unique<TProjectProgrammeAdapter>(project)), FCache(std::make_unique<TCompilerCacheManager>()),
      FScriptUnits(std::make_unique<codegen::TJsUnitCache>()),
      FCacheFile(TCompilerCacheManager::CacheFileName(project.GetBuildFolder(true), project.GetName())),
      FMapFile(model::SemanticMapFileName(project.GetBuildFolder(true), project.GetProgramName())) {
  // A damaged or foreign file leaves the cache empty.
  FCache->LoadFromFile(FCacheFile);
  // Must follow the loading of the cache file, because the scripts are taken out of the unit
  // records it has just filled. SaveCache goes the opposite way.
  RestoreScriptUnits(*FCache, *FScriptUnits);
  model::TSemanticMapHooks hooks = model::ProgrammeHooks(project.GetProgramName());
  // The hooks keep this plain pointer inside the map. It stays valid because FAdapter is declared
  // before FMap, and members are destroyed in reverse order, so the map goes first.
  TProjectProgrammeAdapter *adapter = FAdapter.get();
  // Takes a map whose programmes it did not see being made, so each entity is checked and a
  // missing one is skipped.
  auto attach = [adapter](model::TSemanticMap &map) {
    for (model::TAbstractCodeEntity *entity : {map.GetServerProgramme(), map.GetBrowserProgramme()})
      if (auto *programme = model::EntityAs<model::TProgramme>(entity))
        programme->SetProject(adapter);
  };
  // The capture copies the standard hook before the assignment replaces it, so the wrapper calls
  // the original and not itself. Both programmes get the adapter as soon as they are made, before
  // anything can ask them for a source.
  hooks.CreateProgrammes = [create = hooks.CreateProgrammes, adapter](model::TAbstractCodeEntity *&server,
                                                                      model::TAbstractCodeEntity *&browser) {
    create(server, browser);
    static_cast<model::TProgramme *>(server)->SetProject(adapter);
    static_cast<model::TProgramme *>(browser)->SetProject(adapter);
  };
  hooks.AttachProject = attach;
  // Made before the map, which receives a plain pointer to it and must not outlive it.
  FSymbols = std::make_unique<foundation::TSymbolTable>();
  FMap = std::make_unique<model::TSemanticMap>(std::move(hooks), FSymbols.get());
}

TProjectProgrammes::~TProjectProgrammes() {
  // Kept for the next session: the map as this session leaves it (a unit
  // loaded and not yet generated still says so), with the scripts it
  // marks as generated. A map that loaded nothing leaves the file of the
  // last good build. Its entities are read through the open map.
  model::TSemanticMap *open = model::OpenSemanticMap();
  model::SetOpenSemanticMap(FMap.get());
  // The calls that take an error code report failure through it and do not throw, which matters in
  // a destructor.
  std::error_code error;
  if (fs::is_directory(fs::path(FMapFile).parent_path(), error) && MapHoldsUnits())
    try {
      FMap->SaveToFile(FMapFile);
    } catch (const std::exception &) {
      // A save that broke off may leave part of a file; it is removed so that the next session
      // does not load it.
      fs::remove(FMapFile, error);
    }
  // Puts back the map that was open before, except when that was this one: it is about to be
  // freed, so no map is left open.
  model::SetOpenSemanticMap(open == FMap.get() ? nullptr : open);
  try {
    // Comes after the map, because the two files describe the same state. When the cache cannot be
    // written, the map file is removed too.
    SaveCache();
  } catch (const rtl::Exception &) {
    // The next session starts with an empty cache, and loads every unit.
    fs::remove(FMapFile, error);
  }
}

bool TProjectProgrammes::MapHoldsUnits() const {
  model::LockSemanticMaps();
  // Releases the lock on both ways out of the loop, the early return included.
  rtl::TScopeExit unlock([] { model::UnlockSemanticMaps(); });
  for (model::TAbstractCodeEntity *entity : {FMap->GetServerProgramme(), FMap->GetBrowserProgramme()})
    if (auto *programme = model::EntityAs<model::TProgramme>(entity);
        programme && model::EntityListCount(programme->GetUnits()) > 0)
      return true;
  return false;
}

void TProjectProgrammes::SaveCache() const {
  // A project never built gets no build folder.
  std::error_code error;
  if (!fs::is_directory(fs::path(FCacheFile).parent_path(), error))
    return;
  // The script texts live outside the cache while the project is open, so they must be put back
  // into the unit records before the file is written, or they would be missing from it.
  KeepScriptUnits(*FScriptUnits, *FCache);
  FCache->SaveToFile(FCacheFile);
}

bool TProjectProgrammes::ModuleKindOfFile(const std::string &fileName, uint8_t &kind) {
  rtl::TDateTime created = 0, written = 0;
  if (!foundation::GetFileTimes(fileName, created, written))
    return false;
  // Lower case, so that two spellings of one path share an entry.
  const std::string key = rtl::LowerCase(fileName);
  // The dates are compared for equality, not order: a file replaced by an older copy is read again
  // as well.
  if (auto cached = FModuleKinds.find(key); cached != FModuleKinds.end() && cached->second.Date == written) {
    kind = cached->second.Kind;
    return true;
  }
  // Counts attempts, so a read that fails is included. A failure is not remembered, and the next
  // call tries the file again.
  ++FModuleFileReads;
  if (!sources::ReadModuleKind(fileName, kind))
    return false;
  FModuleKinds[key] = {written, kind};
  return true;
}

// Opening twice is harmless: the second call returns the existing companion and leaves the open
// map as it is. Only a new companion has its map made the open one.
TProjectProgrammes &OpenProjectProgrammes(project::TBRProject &project) {
  if (TProjectProgrammes *open = GetProjectProgrammes(&project))
    return *open;
  Companions().push_back(std::make_unique<TProjectProgrammes>(project));
  TProjectProgrammes &companion = *Companions().back();
  model::SetOpenSemanticMap(&companion.Map());
  return companion;
}

void CloseProjectProgrammes(project::TBRProject &project) {
  auto &companions = Companions();
  auto at = std::find_if(companions.begin(), companions.end(),
                         [&](const auto &companion) { return &companion->Project() == &project; });
  if (at == companions.end())
    return;
  // No run may read the map or the project once they are gone.
  if (TCompiler *compiler = CompilerIfMade(); compiler && foundation::IsMainThread())
    compiler->StopBackgroundCompilation();
  // Taken out of the list before it is destroyed, so while its destructor writes the files
  // GetProjectProgrammes no longer hands out a companion that is half gone.
  std::unique_ptr<TProjectProgrammes> companion = std::move(*at);
  companions.erase(at);
  companion.reset();
  // What the compiler found in the project goes with it.
  ErrorEntries().Clear();
  CompilerServices().ClearEditorErrorMarks();
}

// Compares addresses only and never reads through the pointer given, so null is allowed and finds
// nothing.
TProjectProgrammes *GetProjectProgrammes(const project::TBRProject *project) {
  for (const auto &companion : Companions())
    if (&companion->Project() == project)
      return companion.get();
  return nullptr;
}

model::TSemanticMap *GetProjectSemanticMap(const project::TBRProject *project) {
  TProjectProgrammes *companion = GetProjectProgrammes(project);
  return companion ? &companion->Map() : nullptr;
}

// Sources

namespace sources {

// Looks in a fixed order: the project's own names, its items, then the loose files. The first step
// that knows the name decides.
project::TBRProjectItem *FindItem(project::TBRProject &project, std::string_view name, bool serverSide) {
  const std::string wanted(name);
  // The programmes know the project by its program name.
  const std::string projectName = project.GetProgramName();
  if (rtl::SameText(wanted, projectName) || rtl::SameText(wanted, projectName + "Vapp"))
    return &project;
  if (project::TBRProjectItem *item = project.FindItem(wanted)) {
    // Items other than code modules have no side and answer for both.
    if (item->Kind != project::ikModule)
      return item;
    const uint8_t side = ModuleSideOf(*item);
    // With side 0 and the server wanted, (0 == 0) == true gives the item; with side 1 it gives
    // null. The search ends there, so a module of the other side does not give way to a loose file
    // of the same name.
    return side == 2 || (side == 0) == serverSide ? item : nullptr;
  }
  if (project::TProjectManager *manager = project::ProjectManager())
    if (project::TBRMiscProject *misc = manager->MiscProject())
      return misc->FindItem(wanted, serverSide);
  return nullptr;
}

bool FindFile(const project::TBRProject &project, std::string_view name, bool serverSide, std::string &fileName) {
  // A unit name never holds a folder: names from source text stay on the
  // search path.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos)
    return false;
  std::string found(name);
  // The project's own search path goes before the framework, so a project can put its own file in
  // place of a framework unit. The second search starts again from the plain name, since the first
  // one works on "found" and may have changed it.
  if (!project.FindSourceFile(found, serverSide) &&
      !project.FindFrameworkSource(std::string(name), serverSide, found))
    return false;
  // Set only on success; callers keep their old value when the result is false.
  fileName = found;
  return true;
}

std::string ReadFilePart(const std::string &fileName, int part) {
  if (IsPascalSourceFile(fileName)) {
    // The whole file is the unit's source; it has no designed data.
    if (part != database::sdServerCode && part != database::sdBrowserCode)
      return {};
    // Opened as binary so that the line endings arrive as they are in the file. A file that cannot
    // be opened gives an empty text.
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  try {
    database::TStorageRecord record("", "", nullptr, "utf-8", true, database::smReadOnly);
    if (!record.LoadFromFile(fileName, false))
      return {};
    foundation::TBRMemoryStream *data = record.Data(part);
    return data ? std::string(data->Bytes()) : std::string();
  } catch (const std::exception &) {
    return {};
  }
}

bool ReadModuleKind(const std::string &fileName, uint8_t &kind) {
  std::string moduleKind, language;
  if (!ReadFileFields(fileName, moduleKind, language))
    return false;
  // Converted only after a successful read, so a failure leaves the caller's kind as it was.
  kind = uint8_t(project::ModuleKindOfText(moduleKind));
  return true;
}

} // namespace sources

void InvalidateProjectProgrammes(project::TBRProject &project, bool browser, bool server, bool vappUnit) {
  TProjectProgrammes *programmes = GetProjectProgrammes(&project);
  model::TSemanticMap *map = programmes ? &programmes->Map() : nullptr;
  if (!map)
    return;
  // The main programs list the project's items. A background load may hold
  // the map now (the mark below cannot begin then) and may have read the
  // main program before the change: the change is recorded in the cache as
  // well, which outdates the main unit whatever the map holds until a load
  // reads the main program again.
  for (auto [wanted, side] : {std::pair{browser, 0}, std::pair{server, 1}}) {
    // With the program "Shop", browser and vappUnit true and server false, this records "Shop" and
    // "ShopVapp" for side 0 and nothing for side 1.
    if (!wanted)
      continue;
    programmes->Cache().AddChangedUnit(project.GetProgramName(), side);
    if (vappUnit)
      programmes->Cache().AddChangedUnit(project.GetProgramName() + "Vapp", side);
  }
  // The half that touches the map. It may run only inside a transaction, which both callers below
  // make sure of. A programme that does not exist is skipped.
  auto mark = [&] {
    const std::string vapp = project.GetProgramName() + "Vapp";
    for (auto [wanted, entity] : {std::pair{browser, map->GetBrowserProgramme()}, std::pair{server, map->GetServerProgramme()}}) {
      auto *programme = model::EntityAs<model::TProgramme>(entity);
      if (!wanted || !programme)
        continue;
      programme->MarkProjectUnitChanged();
      if (vappUnit)
        programme->MarkUnitChanged(vapp);
    }
  };
  // Inside a transaction no second one is begun. If it is on this map and of a real kind, the
  // marks are made under it; if not, only the record in the cache stands.
  if (model::TSemanticMapTransaction *current = model::TSemanticMap::GetCurrentTransaction()) {
    if (current->Map() == map && current->Kind() != model::TTransactionKind::None)
      mark();
    return;
  }
  model::TTransactionGuard transaction(*map, model::TTransactionKind::Write);
  // The write could not begin, so the map stays unmarked and the cache record above carries the
  // change alone.
  if (!transaction.Held())
    return;
  mark();
  transaction.End();
}

// Hooks of the code model

namespace {

// Finds the stored item of the web method, then walks its parameter list until a name matches.
// Found stays null when the project, the item, its header or the parameter is missing.
class TGetWebParameter : public TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  std::string WebMethod, Parameter;
  std::unique_ptr<foundation::TWebParameter> Found;

protected:
  void DoExecute() override {
    project::TBRProject *project = SourceProject();
    project::TBRProjectItem *item = project ? project->FindWebMethod(WebMethod) : nullptr;
    foundation::TXMLIniFile *header = item ? item->Data->GetHeader() : nullptr;
    if (!header)
      return;
    // The parameters as the item's header stores them, under the word of
    // the item's flavour.
    const char *word = header->SectionExists("WebServices") ? "WebService"
                       : header->SectionExists("WebMacros") ? "WebMacro"
                                                            : "WebMethod";
    // The word forms every name read below. For "WebMethod" the count is WSParameterCount in
    // "WebMethods", and the parameters are in "WebMethodParam0", "WebMethodParam1" and so on.
    const std::string kind = word;
    // A missing count reads as 0, so the loop does not run and nothing is found.
    const int32_t count = header->ReadInteger(kind + "s", "WSParameterCount", 0);
    for (int32_t at = 0; at < count; ++at) {
      auto parameter = std::make_unique<foundation::TWebParameter>();
      parameter->LoadFromIni(*header, kind + "Param" + std::to_string(at));
      // Names match in any case and the first match wins; a parameter that does not match is freed
      // at the end of its round.
      if (rtl::SameText(parameter->Name(), Parameter)) {
        Found = std::move(parameter);
        return;
      }
    }
  }
};

// Ties each companion's life to its project's. The adapter keeps a plain pointer to the project,
// so the companion has to be closed while the project still exists.
class TProjectObserver : public project::TProjectObserver {
public:
  void ProjectOpened(project::TBRProject &project) override { OpenProjectProgrammes(project); }
  void ProjectClosing(project::TBRProject &project) override { CloseProjectProgrammes(project); }
};

// Registered by address, so it is a static object that outlives its registration; GBuilds below is
// one for the same reason.
TProjectObserver GObserver;

// The program's projects as the compilation driver reaches them: the
// project manager's.
class TProjectBuilds final : public TBuildProjects {
public:
  // The driver sees null both when there is no project manager and when the manager has no project
  // open.
  TBuildProject *OpenProject() const override {
    project::TProjectManager *manager = project::ProjectManager();
    return manager ? manager->Project : nullptr;
  }
  // A project that is not one of the project model's has no target, and the driver gets null.
  std::shared_ptr<TBuildTarget> TargetOf(TBuildProject &project) override {
    project::TBRProject *opened = ProjectOf(&project);
    return opened ? ProjectBuildTarget(*opened) : nullptr;
  }
  void InvalidateProgrammes(TBuildProject &project, bool browser, bool server, bool vappUnit) override {
    if (project::TBRProject *opened = ProjectOf(&project))
      InvalidateProjectProgrammes(*opened, browser, server, vappUnit);
  }
};

TProjectBuilds GBuilds;

} // namespace

TBuildProjects &ProjectBuilds() { return GBuilds; }

std::unique_ptr<foundation::TWebParameter> LookUpWebParameter(const model::TProgramme *programme,
                                                              std::string_view webMethodName,
                                                              std::string_view parameterName) {
  // The action takes a programme that is not const, while the hook's signature hands over a const
  // one; the cast bridges the two.
  TGetWebParameter action(const_cast<model::TProgramme *>(programme));
  action.WebMethod = webMethodName;
  action.Parameter = parameterName;
  action.Run();
  // Ownership passes to the caller; null means that no such parameter was found.
  return std::move(action.Found);
}

model::TTargetOptions TargetOptionsOfProgramme(const model::TProgramme *programme) {
  model::TTargetOptions options;
  // Without a programme, or for one with no project attached, the options keep their defaults.
  // Otherwise each value is its own query through the adapter.
  if (const model::TProgrammeProject *project = programme ? programme->GetProjectInfo() : nullptr) {
    options.PlatformCompiler = project->GetOption("PlatformCompiler");
    options.TargetPlatform = project->GetTargetPlatform();
    options.TargetProcessor = project->GetOption("TargetProcessor");
  }
  return options;
}

static void InstallProjectProgrammes() {
  foundation::RegisterService<project::TProjectObserver>(&GObserver);
  foundation::RegisterService<TBuildProjects>(&GBuilds);
  model::SetWebParameterLookup(&LookUpWebParameter);
  model::SetTargetOptionsHook(&TargetOptionsOfProgramme);
}

// The observer and the hooks are withdrawn first, so no new companion can be opened through them
// while the remaining ones are closed.
static void UninstallProjectProgrammes() {
  foundation::UnregisterService<project::TProjectObserver>();
  foundation::UnregisterService<TBuildProjects>(&GBuilds);
  model::SetWebParameterLookup(nullptr);
  model::SetTargetOptionsHook(nullptr);
  // Each call erases the companion it closes, which is what brings the loop to its end.
  while (!Companions().empty())
    CloseProjectProgrammes(Companions().back()->Project());
}

// Pairs the two functions, so whatever the first one registers has its counterpart at shut-down. A
// new hook belongs in both.
foundation::TStartupStep ProjectProgrammesStep() { return {"ProjectProgrammes", InstallProjectProgrammes, UninstallProjectProgrammes, {}}; }

} // namespace bravel::compiler::build
