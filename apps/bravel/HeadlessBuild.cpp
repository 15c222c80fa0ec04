// The program's build mode without windows: builds a project the way the
// environment's Build command does and prints the Output lines and the
// Errors rows.
#include "apps/bravel/HeadlessBuild.h"
#include "apps/bravel/CompilerServices.h"
#include "apps/bravel/EnvironmentServices.h"
#include "apps/bravel/ProjectWidgets.h"
#include "apps/bravel/NavigationResources.h"
#include "apps/bravel/DesignControls.h"
#include "apps/bravel/ItemSettings.h"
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
#include "compiler/codegen/ResourceGenerator.h"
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
#include "database/StorageRecord.h"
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
#include "project/ProjectSaveAs.h"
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

// The "key=value" lines of a section, in order.
std::vector<std::pair<std::string, std::string>> SectionValues(foundation::TBRMemIniStream &ini,
                                                              const std::string &section) {
  std::vector<std::pair<std::string, std::string>> values;
  rtl::TStringList lines;
  ini.ReadSectionValues(section, lines);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines[i];
    const size_t equals = line.find('=');
    if (equals != std::string::npos)
      values.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return values;
}

std::vector<std::string> SplitBars(const std::string &text) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos)
      return parts;
    start = bar + 1;
  }
}

// A stored item whose code the inline generators complete from its record:
// forms, reports and widgets from their designs, web methods from their
// parameters. Other stored items build as code modules.
bool IsGeneratedKind(int kind) {
  return kind == int(model::TUnitItemKind::Form) || kind == int(model::TUnitItemKind::Report) ||
         kind == int(model::TUnitItemKind::Widget) || kind == int(model::TUnitItemKind::WebMethod);
}

bool IsDocumentKind(int kind) {
  return kind == int(model::TUnitItemKind::Form) || kind == int(model::TUnitItemKind::Report);
}

// The project's sources as the folder of its project file holds them. The
// programmes know the project by an identifier made of its name; its own
// source is still the file named after the project file. The project
// file's "Items" section names the document units (name=item kind); the
// others are code modules.
class THeadlessProject final : public loaders::TFolderProject {
public:
  // stored: the code items of the project's folder store, when it has one.
  THeadlessProject(std::string folder, std::string name, std::string fileStem, runtime::TVappType vappType, bool serverSide,
                   std::vector<model::TProgrammeItem> items, const std::vector<project::TSaveAsItem> &stored)
      : TFolderProject(std::move(folder), name), FName(std::move(name)), FStem(std::move(fileStem)),
        FVappType(vappType), FServerSide(serverSide), FItems(std::move(items)) {
    for (const project::TSaveAsItem &item : stored)
      FStored.emplace(rtl::LowerCase(item.Name), item);
  }
  // A browser-only project's forms carry their rendered HTML.
  bool HasServerSide() const override { return FServerSide; }
  runtime::TVappType GetVappType() const override { return FVappType; }
  std::vector<model::TProgrammeItem> GetItems() const override { return FItems; }
  bool SourceExists(std::string_view name, bool serverSide) const override {
    return Stored(name, serverSide) || !File(name, serverSide).empty();
  }
  bool FindModuleFile(std::string_view name, bool serverSide, uint8_t &kind, uint8_t &language) const override {
    if (const project::TSaveAsItem *item = Stored(name, serverSide)) {
      kind = uint8_t(IsGeneratedKind(item->Kind) ? item->Kind : int(model::TUnitItemKind::Module));
      language = uint8_t(item->Language);
      return true;
    }
    const std::string &file = File(name, serverSide);
    if (file.empty())
      return false;
    kind = uint8_t(model::TUnitItemKind::Module);
    language = uint8_t(loaders::LanguageOfFile(file));
    return true;
  }
  bool GetSourceCode(std::string_view name, bool serverSide, std::string &text) const override {
    if (const project::TSaveAsItem *item = Stored(name, serverSide)) {
      text = serverSide ? item->ServerCode : item->BrowserCode;
      return true;
    }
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
    const project::TSaveAsItem *item = Stored(name, serverSide);
    const std::string &file = item ? item->FileName : File(name, serverSide);
    rtl::TDateTime created = 0, written = 0;
    if (file.empty() || !foundation::GetFileTimes(file, created, written))
      return false;
    time = written;
    return true;
  }

private:
  // The stored item of the unit with code of that side; the project's own
  // record for the project's name.
  const project::TSaveAsItem *Stored(std::string_view name, bool serverSide) const {
    const auto found = FStored.find(rtl::LowerCase(std::string(FileName(name))));
    if (found == FStored.end() || found->second.Language < 0 || found->second.Language > 3)
      return nullptr;
    return (serverSide ? found->second.ServerCode : found->second.BrowserCode).empty() ? nullptr : &found->second;
  }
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
  std::map<std::string, project::TSaveAsItem> FStored;
  mutable std::map<std::string, std::string> FFiles;
  runtime::TVappType FVappType;
  bool FServerSide;
  std::vector<model::TProgrammeItem> FItems;
};

// The folder whose "<item>.ini" files hold the items' settings while a
// build runs.
std::string GItemFolder;
std::string GProjectVersion = "1.0.0.0";
// The generated items of the project's folder store (forms, reports,
// widgets, web methods) by lower-case name, while a build runs.
std::map<std::string, project::TSaveAsItem> GStoredDesigns;

const project::TSaveAsItem *StoredDesign(std::string_view name) {
  const auto found = GStoredDesigns.find(rtl::LowerCase(std::string(name)));
  return found == GStoredDesigns.end() ? nullptr : &found->second;
}

// An item's settings from "<item>.ini" beside the project file: sections
// "Parameters" (name=kind|data type|direction|default), "Groups"
// (level=key|descending 0/1|keep-together), "DataFields" (name=database
// name), "BoundControls" (control=data field), "Columns" (name=SQL
// name|source column|kind|flags|default; flags E expression, L lookup, K
// primary key, D has a default), "Table" ("KeepsSystemColumns"),
// "KeyFields" and "SourceTables", and for the application unit "Events"
// (event=handler of the application object); the design from
// "<item>.dfm". A designed item of the folder store has its design in its
// record, and a document its bound controls from it, as the main window's
// build gives them.
bool ReadHeadlessItemData(const model::TProgramme *, std::string_view unitName, uint8_t itemKind,
                          codegen::TInlineItemData &data) {
  data.Version = GProjectVersion;
  const fs::path base = fs::path(GItemFolder) / std::string(unitName);
  std::error_code error;
  if (const project::TSaveAsItem *stored = StoredDesign(unitName); stored && itemKind == stored->Kind) {
    data.Design = stored->Design;
    const bool document = IsDocumentKind(itemKind);
    if (document)
      data.BoundControls = BoundControlsOfDesign(data.Design, unitName);
    // A document's parameters and group levels, a web method's parameters.
    if (document || itemKind == uint8_t(model::TUnitItemKind::WebMethod)) {
      database::TStorageRecord record("", stored->Name, nullptr, "utf-8", true, database::smReadOnly);
      if (record.LoadFromFile(stored->FileName, true) && record.Header() && record.Header()->Size() > 0) {
        foundation::TXMLIniFile header("", "brn:header", true);
        record.Header()->SetPosition(0);
        header.LoadFromStream(*record.Header());
        if (document) {
          data.Parameters =
              StoredDocumentParameters(header, itemKind == uint8_t(model::TUnitItemKind::Form));
          data.Groups = StoredDocumentGroups(header);
        } else {
          data.Parameters = WebMethodParameters(header);
        }
      }
    }
  } else if (fs::is_regular_file(base.string() + ".dfm", error)) {
    data.Design = rtl::ReadFileBytes(base.string() + ".dfm");
  }
  if (!fs::is_regular_file(base.string() + ".ini", error))
    return true;
  foundation::TBRMemIniStream ini;
  ini.SetText(rtl::ReadFileBytes(base.string() + ".ini"));
  if (ini.SectionExists("Parameters"))
    data.Parameters.clear();
  for (const auto &[name, fields] : SectionValues(ini, "Parameters")) {
    const std::vector<std::string> parts = SplitBars(fields);
    codegen::TInlineParameter parameter;
    parameter.Name = name;
    parameter.Kind = uint8_t(rtl::StrToIntDef(parts[0], 1));
    if (parts.size() > 1)
      parameter.DataType = parts[1];
    if (parts.size() > 2)
      parameter.InOut = parts[2];
    if (parts.size() > 3)
      parameter.DefaultValue = parts[3];
    data.Parameters.push_back(parameter);
  }
  for (const auto &[level, fields] : SectionValues(ini, "Groups")) {
    const int n = rtl::StrToIntDef(level, -1);
    if (n < 0 || n > 9)
      continue;
    const std::vector<std::string> parts = SplitBars(fields);
    codegen::TInlineGroup &group = data.Groups[size_t(n)];
    group.GroupID = parts[0];
    group.Descending = parts.size() > 1 && parts[1] == "1";
    group.KeepTogether = parts.size() > 2 ? uint8_t(rtl::StrToIntDef(parts[2], 0)) : 0;
  }
  data.DataFields = SectionValues(ini, "DataFields");
  if (ini.SectionExists("BoundControls"))
    data.BoundControls = SectionValues(ini, "BoundControls");
  for (const auto &[name, fields] : SectionValues(ini, "Columns")) {
    data.HasSQLModel = true;
    const std::vector<std::string> parts = SplitBars(fields);
    codegen::TInlineColumn column;
    column.Name = name;
    column.SQLName = parts[0];
    column.SourceColumn = parts.size() > 1 ? parts[1] : std::string();
    column.Kind = parts.size() > 2 ? rtl::StrToIntDef(parts[2], 1) : 1;
    const std::string flags = parts.size() > 3 ? parts[3] : std::string();
    column.Expression = flags.find('E') != std::string::npos;
    column.Lookup = flags.find('L') != std::string::npos;
    column.PrimaryKey = flags.find('K') != std::string::npos;
    column.HasDefault = flags.find('D') != std::string::npos;
    // The default is the rest of the line: it may hold "|".
    if (parts.size() > 4) {
      size_t at = 0;
      for (int bar = 0; bar < 4; ++bar)
        at = fields.find('|', at) + 1;
      column.Default = fields.substr(at);
    }
    data.Columns.push_back(column);
  }
  data.KeepsSystemColumns = ini.ReadBool("Table", "KeepsSystemColumns", false);
  for (const auto &[key, unused] : SectionValues(ini, "KeyFields"))
    data.KeyFields.push_back(key);
  for (const auto &[table, unused] : SectionValues(ini, "SourceTables"))
    data.SourceTables.push_back(table);
  data.ApplicationEvents = SectionValues(ini, "Events");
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
  // queries keep (their columns' names, a query's SQL) as in the window.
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
        // The map as this build leaves it serves the next one, which runs
        // in another process.
        target->MapFile = model::SemanticMapFileName(target->BuildFolder, target->Name);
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
        std::error_code error;
        if (good && target->KeepMap) {
          if (build::TProjectProgrammes *programmes = build::GetProjectProgrammes(manager.Project))
            try {
              programmes->Map().SaveToFile(target->MapFile);
            } catch (const std::exception &) {
              // The next build loads every unit again.
            }
        } else if (!good) {
          fs::remove(target->MapFile, error);
        }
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
  // A project of the folder store keeps its items' code in their records
  // ("_<project> Source"), each in its own language.
  // The project's own record holds the project's source.
  std::vector<project::TSaveAsItem> storedItems;
  const fs::path storeFolder = fs::path(folder) / ("_" + stem + " Source");
  if (fs::is_directory(storeFolder, error))
    for (project::TSaveAsItem &item : project::ReadStoredItems(storeFolder.string(), 0)) {
      if (!rtl::SameText(item.Name, stem) && !item.ServerCode.empty())
        target->UnitNames.push_back(item.Name);
      storedItems.push_back(std::move(item));
    }
  std::sort(target->UnitNames.begin(), target->UnitNames.end());

  std::vector<model::TProgrammeItem> items;
  GStoredDesigns.clear();
  for (const project::TSaveAsItem &stored : storedItems)
    if (IsGeneratedKind(stored.Kind) && !stored.ServerCode.empty()) {
      model::TProgrammeItem item;
      item.Name = stored.Name;
      item.Kind = uint8_t(stored.Kind);
      item.Language = uint8_t(stored.Language);
      item.LooseFile = false;
      items.push_back(item);
      GStoredDesigns.emplace(rtl::LowerCase(stored.Name), stored);
    }
  for (const auto &[itemName, kind] : SectionValues(settings, "Items")) {
    const int value = rtl::StrToIntDef(rtl::Trim(kind), -1);
    if (value < 0 || value > int(model::TUnitItemKind::Widget))
      continue;
    model::TProgrammeItem item;
    item.Name = rtl::Trim(itemName);
    item.Kind = uint8_t(value);
    item.LooseFile = false;
    // A stored item is known by its record.
    if (!StoredDesign(item.Name))
      items.push_back(item);
  }
  // The catalog as the project file describes it, with the forms and reports
  // of the folder store: a document with server code and a design registers
  // its class, and its design is its template.
  const bool storedDocuments = std::any_of(GStoredDesigns.begin(), GStoredDesigns.end(), [](const auto &entry) {
    return IsDocumentKind(entry.second.Kind);
  });
  if (storedDocuments && rtl::SameText(file.extension().string(), ".bvp")) {
    target->Catalog = std::make_shared<codegen::TCatalogInput>(codegen::ReadCatalogProjectFile(file.string(), name));
    codegen::TCatalogInput &catalog = *target->Catalog;
    for (const auto &entry : GStoredDesigns) {
      const auto &stored = entry.second;
      if (!IsDocumentKind(stored.Kind))
        continue;
      const auto same = [&](const std::string &other) { return rtl::SameText(other, stored.Name); };
      catalog.DocumentsWithoutClass.erase(std::remove_if(catalog.DocumentsWithoutClass.begin(),
                                                         catalog.DocumentsWithoutClass.end(), same),
                                          catalog.DocumentsWithoutClass.end());
      if (stored.Design.empty())
        catalog.DocumentsWithoutClass.push_back(stored.Name);
      if (std::any_of(catalog.Documents.begin(), catalog.Documents.end(),
                      [&](const runtime::TWebDocumentData &document) { return same(document.Name); }))
        continue;
      runtime::TWebDocumentData document;
      document.Name = stored.Name;
      document.IsReport = stored.Kind == int(model::TUnitItemKind::Report);
      document.ConnectorID = stored.Description;
      document.DataConnectorID = stored.DataSource;
      catalog.Documents.push_back(std::move(document));
    }
  }
  GItemFolder = folder;
  GProjectVersion = settings.ReadString("Options", "Version", "1.0.0.0");
  THeadlessProject project(folder, name, stem, target->VappType, target->ServerSide, std::move(items), storedItems);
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
  // A stored document's design is the template its page is made from.
  if (!GStoredDesigns.empty())
    build::SetBuildResourcesHook([navigation = build::BuildResourcesHook()](
                                     build::TCompilationRun &run, const build::TBuildTarget &built,
                                     codegen::TResourceGenerator &resources) {
      if (navigation)
        navigation(run, built, resources);
      for (const auto &[key, stored] : GStoredDesigns)
        if (IsDocumentKind(stored.Kind) && !stored.Design.empty())
          resources.AddStream(codegen::TVappResourceKind::rkData, false, stored.Design, stored.Name + ".xml");
    });
  // Tables, queries, forms, reports, widgets, web methods and the
  // application unit get their code while they load.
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
  GStoredDesigns.clear();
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
