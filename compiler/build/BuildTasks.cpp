// The build tasks: load and bind in passes, code generation and the platform
// build, with the semantic-map transaction each needs.
#include "compiler/build/BuildTasks.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unistd.h>

#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/build/CodeOptimizer.h"
#include "compiler/build/CompilerActions.h"
#include "compiler/build/Compiler.h"
#include "compiler/build/CompilerCache.h"
#include "compiler/build/DBCache.h"
#include "compiler/build/LanguageDataStep.h"
#include "compiler/build/Messages.h"
#include "compiler/build/StyleDataStep.h"
#include "compiler/codegen/CatalogGenerator.h"
#include "compiler/codegen/DocumentCodeGenerators.h"
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/codegen/JsUnitCache.h"
#include "compiler/codegen/PascalCodeGenerator.h"
#include "compiler/codegen/ResourceGenerator.h"
#include "compiler/codegen/ResourceMessages.h"
#include "compiler/codegen/WsdlGenerator.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/UnitEntities.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBDataSet.h"
#include "database/StorageRecord.h"
#include "foundation/WebParameterList.h"
#include "foundation/ServiceRegistry.h"
#include "foundation/SourceAlignment.h"
#include "foundation/XmlParser.h"
#include "foundation/BRClasses.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/Folders.h"
#include "foundation/SystemNames.h"
#include "foundation/Hooks.h"
#include "foundation/LocaleInfo.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "runtime/catalog/BackgroundPlacement.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "runtime/catalog/CatalogCodec.h"
#include "runtime/catalog/CatalogRecords.h"

namespace bravel::compiler::build {

namespace fs = std::filesystem;
using model::TProgramme;
using model::TUnit;

namespace {

std::string Format(const char *pattern, int pass, const std::string &name, const char *side = nullptr) {
  char buffer[1024];
  if (side)
    std::snprintf(buffer, sizeof buffer, pattern, pass, name.c_str(), side);
  else
    std::snprintf(buffer, sizeof buffer, pattern, pass, name.c_str());
  return buffer;
}

// A stable 64-bit digest (FNV-1a) as hexadecimal text.
class TDigest {
public:
  void Add(std::string_view text) {
    for (unsigned char c : text) {
      FValue ^= c;
      FValue *= 1099511628211ull;
    }
    // Separates the parts: "ab"+"c" differs from "a"+"bc".
    FValue ^= 0xFF;
    FValue *= 1099511628211ull;
  }
  std::string Text() const {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(FValue));
    return buffer;
  }

private:
  uint64_t FValue = 14695981039346656037ull;
};

// Holds a semantic-map transaction of the kind while it lives; waits for it
// every 100 ms until the run is stopped.
class TTransaction {
public:
  TTransaction(TCompilationRun &run, model::TSemanticMap &map, model::TTransactionKind kind) {
    while (!run.Terminated()) {
      if (FGuard.Begin(map, kind))
        return;
      run.CheckTerminated();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  bool Held() const { return FGuard.Held(); }

private:
  model::TTransactionGuard FGuard;
};

TProgramme *ServerProgramme(const TBuildTarget &target) {
  return static_cast<TProgramme *>(target.Map->GetServerProgramme());
}
TProgramme *BrowserProgramme(const TBuildTarget &target) {
  return static_cast<TProgramme *>(target.Map->GetBrowserProgramme());
}

// A located diagnostic raised by a step is listed as an error of the run and
// ends the step; any other exception leaves for the run, which reports it.
template <class F> void Guarded(F step) {
  try {
    step();
  } catch (const model::TCompilationTerminatedError &) {
    throw;
  } catch (const model::TBravelError &error) {
    if (error.Location().Source.Name.empty())
      throw;
    TCompiler::AddError(std::make_unique<model::TCompilerError>(error.Message(), error.Location()));
  }
}

// An error of the build as a whole, named after the project.
void AddBuildError(const TBuildTarget &target, const std::string &message) {
  auto error = std::make_unique<model::TBravelError>(message);
  error->Location().Source.Kind = model::TargetServer;
  error->Location().Source.Name = target.Name;
  TCompiler::AddError(std::move(error));
}

// The state file: the signature of the last good build on its first line,
// then one line per unit whose source it read ("S name" server side, "B
// name" browser side).
struct TBuildState {
  std::string Signature;
  // The digest of the settings alone ("C " line).
  std::string Settings;
  std::vector<std::pair<bool, std::string>> Units;
  // The files generation wrote into the build folder ("W " lines), by name.
  std::vector<std::string> Files;
};

TBuildState ReadState(const std::string &fileName) {
  TBuildState state;
  std::string text;
  try {
    text = rtl::ReadFileBytes(fileName);
  } catch (const rtl::Exception &) {
    return state;
  }
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = rtl::Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (first) {
      state.Signature = line;
      first = false;
    } else if (line.size() > 2 && line[0] == 'C' && line[1] == ' ') {
      state.Settings = line.substr(2);
    } else if (line.size() > 2 && (line[0] == 'S' || line[0] == 'B') && line[1] == ' ') {
      state.Units.emplace_back(line[0] == 'S', line.substr(2));
    } else if (line.size() > 2 && line[0] == 'W' && line[1] == ' ') {
      state.Files.push_back(line.substr(2));
    }
  }
  return state;
}

std::string StateText(const TBuildTarget &target, const std::vector<std::string> &files) {
  std::string text = target.Signature + "\n";
  text += "C " + target.Settings + "\n";
  for (const auto &[server, name] : target.SignatureUnits)
    text += std::string(server ? "S " : "B ") + name + "\n";
  for (const std::string &file : files)
    text += "W " + file + "\n";
  return text;
}

// The generated files a good build leaves: those of the last good build
// that are still there, and those this run wrote, by their names in the
// build folder.
std::vector<std::string> GeneratedFiles(const TBuildTarget &target, const TBuildState &last) {
  std::set<std::string> files;
  std::error_code error;
  for (const std::string &name : last.Files)
    if (fs::is_regular_file(fs::path(target.BuildFolder) / name, error))
      files.insert(name);
  const fs::path folder = fs::path(target.BuildFolder).lexically_normal();
  for (const std::string &written : target.Written) {
    const fs::path file = fs::path(written).lexically_normal();
    if (file.parent_path() == folder)
      files.insert(file.filename().string());
  }
  return {files.begin(), files.end()};
}

// Whether every file the last good build generated is still there: a
// deleted one is written again.
bool GeneratedFilesPresent(const TBuildTarget &target, const TBuildState &state) {
  std::error_code error;
  return std::all_of(state.Files.begin(), state.Files.end(), [&](const std::string &name) {
    return fs::is_regular_file(fs::path(target.BuildFolder) / name, error);
  });
}

// A digest of the settings that shape the output: the project's name and
// options, the compiler configuration, its units by name and the dates of
// the framework's server units.
// Why the target's program would serve nothing: the server side's program
// lists none of the project's items (pages are served by it too), or a
// browser-only main program has no form, table or query to start. Empty
// when it has something to run.
std::string EmptyProgramReason(const TBuildTarget &target) {
  if (!target.RequireItems || !target.Project)
    return std::string();
  const std::vector<model::TProgrammeItem> items = target.Project->GetItems();
  const auto any = [&](auto wanted) { return std::any_of(items.begin(), items.end(), wanted); };
  const auto kind = [](const model::TProgrammeItem &item, model::TUnitItemKind wanted) {
    return item.Kind == uint8_t(wanted);
  };
  if (target.ServerSide) {
    if (any([&](const model::TProgrammeItem &item) {
          return (kind(item, model::TUnitItemKind::Module) && item.ModuleSide != 1) ||
                 (!kind(item, model::TUnitItemKind::Module) && item.Kind <= uint8_t(model::TUnitItemKind::Module)) ||
                 kind(item, model::TUnitItemKind::Page);
        }))
      return std::string();
    return "Error: The project \"" + target.Shown() + "\"" + messages::LinksNoItem;
  }
  if (any([&](const model::TProgrammeItem &item) {
        return kind(item, model::TUnitItemKind::Form) || kind(item, model::TUnitItemKind::Table) ||
               kind(item, model::TUnitItemKind::Query);
      }))
    return std::string();
  return "Error: The project \"" + target.Shown() + "\"" + messages::EmptyBrowserMain;
}

std::string SettingsOf(const TBuildTarget &target) {
  TDigest digest;
  digest.Add(target.Name);
  digest.Add(std::to_string(int32_t(target.VappType)) + (target.Optimize ? "+" : "-"));
  digest.Add(target.TargetPlatform + ":" + target.PlatformCompiler + ":" + target.TargetProcessor);
  std::string refusal;
  for (const std::string &line : ConfigurationOf(target, refusal).Lines)
    digest.Add(line);
  // A unit added to or gone from the project changes the build too.
  for (const std::string &name : target.UnitNames)
    digest.Add("U:" + rtl::LowerCase(name));
  std::error_code error;
  std::map<std::string, std::string> dates;
  if (!target.FrameworkRoot.empty())
    for (const auto &entry : fs::directory_iterator(target.FrameworkRoot + "/server", error)) {
      std::error_code ignored;
      dates[entry.path().filename().string()] =
          std::to_string(fs::last_write_time(entry.path(), ignored).time_since_epoch().count()) + "/" +
          std::to_string(entry.is_regular_file(ignored) ? entry.file_size(ignored) : 0);
    }
  for (const auto &[name, date] : dates)
    digest.Add(name + "=" + date);
  return digest.Text();
}

// The settings' digest and the units' sources as the project holds them now.
// Reading them loads nothing: a unit changed since it was loaded stays
// marked so.
std::string SignatureOf(const TBuildTarget &target, const std::vector<std::pair<bool, std::string>> &units) {
  TSourceDigestScope digestOnly;
  TDigest digest;
  digest.Add(SettingsOf(target));
  // The resource file's scripts change with it, nothing else does.
  digest.Add(target.ObfuscatedScripts() ? "obfuscated" : "readable");
  for (const auto &[server, name] : units) {
    std::string text;
    digest.Add(std::string(server ? "S:" : "B:") + rtl::LowerCase(name));
    digest.Add(target.Project->GetSourceCode(name, server, text) ? text : std::string("\x01missing"));
  }
  return digest.Text();
}

TFPCompiler MakeDriver(const TBuildTarget &target, std::string &refusal);

// Whether either programme of the target's map holds a unit: a map loaded
// in this session, by a build or by the background compiler.
bool MapHoldsUnits(const TBuildTarget &target) {
  model::LockSemanticMaps();
  rtl::TScopeExit unlock([] { model::UnlockSemanticMaps(); });
  for (model::TAbstractCodeEntity *entity : {target.Map->GetServerProgramme(), target.Map->GetBrowserProgramme()})
    if (auto *programme = model::EntityAs<TProgramme>(entity); programme && model::EntityListCount(programme->GetUnits()) > 0)
      return true;
  return false;
}

class TRunLoaderAndBinder : public TCompilationTask {
public:
  void Execute(TCompilationRun &run) override {
    TBuildTarget *target = RunTarget(run);
    if (!target || !target->Map || !target->Project)
      return;
    // A build whose sources and settings stand as the last good build left
    // them, with its program still newer than its units, has nothing to
    // load: the state file names the sources it read.
    if ((run.TaskWord() & (tbGenerateCode | tbPlatformBuild)) == (tbGenerateCode | tbPlatformBuild) &&
        target->ServerSide) {
      const TBuildState state = ReadState(BuildStateFile(*target));
      std::string refusal, signature;
      try {
        if (!state.Units.empty())
          signature = SignatureOf(*target, state.Units);
      } catch (const std::exception &) {
        // A source that cannot be read now: the load below reports it.
      }
      if (!state.Signature.empty() && signature == state.Signature && GeneratedFilesPresent(*target, state) &&
          MakeDriver(*target, refusal).IsUpToDate()) {
        int pass = 1;
        for (bool server : {true, false})
          if (server ? target->ServerSide : target->BrowserSide) {
            run.DisplayMessage(Format(messages::PassHeading, pass++, target->Name, server ? "Server" : "Browser"));
            run.DisplayMessage(std::string());
          }
        target->Signature = state.Signature;
        target->SignatureUnits = state.Units;
        target->UpToDate = true;
        return;
      }
    }
    // The units of the last good build that still stand are taken as they
    // were, when it was built with the same settings (a file of another
    // version or a damaged one gives an empty map). The file is taken either
    // way: a good build writes it anew.
    if (!target->MapFile.empty()) {
      std::error_code error;
      if (!MapHoldsUnits(*target) && ReadState(BuildStateFile(*target)).Settings == SettingsOf(*target))
        target->Map->LoadFromFile(target->MapFile);
      else
        fs::remove(target->MapFile, error);
      target->KeepMap = true;
    }
    TTransaction transaction(run, *target->Map, model::TTransactionKind::Write);
    if (!transaction.Held())
      return;
    // A foreground run shares table definitions across its units.
    struct TRunDBCache {
      bool Own;
      explicit TRunDBCache(bool own) : Own(own) {
        if (Own)
          ResetRunDBCache();
      }
      ~TRunDBCache() {
        if (Own)
          try {
            FreeRunDBCache();
          } catch (const TDBCacheError &) {
            // Forgotten: the next run starts afresh.
          }
      }
    } dbCache(!run.IsBackground());
    int pass = 1;
    if (target->ServerSide)
      Pass(run, *target, pass++, true);
    if (target->BrowserSide)
      Pass(run, *target, pass, false);
    Sign(*target);
  }

private:
  static void Pass(TCompilationRun &run, TBuildTarget &target, int pass, bool server) {
    run.DisplayMessage(Format(messages::PassHeading, pass, target.Shown(), server ? "Server" : "Browser"));
    TProgramme *programme = server ? ServerProgramme(target) : BrowserProgramme(target);
    rtl::TScopeExit clear([&run] { run.SuppressErrors = run.SuppressWarnings = false; });
    Guarded([&] {
      programme->SetProject(target.Project);
      run.ReportStatus(messages::Compiling, std::string());
      {
        loaders::TProgrammeLoader loader(programme, nullptr);
        // A programme loaded by an earlier run keeps the units whose
        // sources stand as they were read.
        programme->RemoveOutdatedUnits();
        TUnit *projectUnit = programme->GetProjectUnit();
        if (projectUnit && target.Project->SourceExists(target.Name, server) && !programme->IsUnitCurrent(projectUnit)) {
          projectUnit->SetItemKind(uint8_t(model::TUnitItemKind::Module));
          loader.ParseUnit(projectUnit);
        }
        for (const std::string &name : target.UnitNames)
          if (!rtl::SameText(name, target.Name) && !programme->FindUnit(name) &&
              target.Project->SourceExists(name, server))
            loader.ParseUnit(programme->CreateUnit(name));
        loader.LoadUsedUnits(true);
        if (!server)
          LoadBrowserCatalog(run, target, *programme, loader);
      }
      // The units loaded now, those whose references are bound again and
      // those no good build generated since they were loaded (a map kept
      // from another session may hold units loaded there): the ones whose
      // generated code can change.
      if (server) {
        const model::TNamedEntityList *units = programme->GetUnits();
        for (int32_t i = 0; i < model::EntityListCount(units); ++i)
          if (auto *unit = model::EntityAs<TUnit>(units->GetItem(i));
              unit && (unit->IsChanged() || unit->GetNeedsBinding() || unit->GetNeedsGeneration()))
            target.Rebound.insert(rtl::LowerCase(unit->GetName()));
      }
      run.CheckTerminated();
      run.ReportStatus(messages::Binding, std::string());
      binder::TProgrammeBinder binder(programme);
      binder.Bind(run.IsSilent());
    });
    run.ReportStatus("#", std::string());
    run.DisplayMessage(std::string());
  }

  // The browser programme's catalog unit, written into the build folder
  // from the programme's form and web method units (and the project's
  // forms, with a server side) and the project's catalog, and loaded from
  // there: it makes the forms and web methods the application opens and
  // fills the browser's catalog. A unit whose text changed is read again.
  static void LoadBrowserCatalog(TCompilationRun &run, const TBuildTarget &target, TProgramme &programme,
                                 loaders::TProgrammeLoader &loader) {
    codegen::TBrowserCatalogInput input;
    std::shared_ptr<codegen::TCatalogInput> catalog = target.Catalog;
    input.Catalog = catalog.get();
    const model::TNamedEntityList *units = programme.GetUnits();
    for (int32_t i = 0; i < model::EntityListCount(units); ++i) {
      auto *unit = model::EntityAs<TUnit>(units->GetItem(i));
      if (!unit || unit->IsExternal() || unit->IsMainUnit())
        continue;
      if (unit->GetItemKind() == uint8_t(model::TUnitItemKind::Form)) {
        // The form's class is the class named after its unit; a unit
        // without one has no form the factory can make.
        const model::TNamedEntityList *types = unit->GetBlock() ? unit->GetBlock()->GetTypes() : nullptr;
        for (int32_t t = 0; t < model::EntityListCount(types); ++t)
          if (auto *type = model::EntityAs<model::TClassDeclaration>(types->GetItem(t));
              type && rtl::SameText(type->GetName(), unit->GetName())) {
            input.FormUnits.emplace_back(unit->GetName(), type->GetName());
            break;
          }
      }
      else if (unit->GetItemKind() == uint8_t(model::TUnitItemKind::WebMethod)) {
        // The web method's maker is the routine its generated code names
        // after the unit with "_"; a unit without one has no web method
        // the factory can give.
        const model::TBlock *block = unit->GetBlock();
        const std::string maker = unit->GetName() + "_";
        bool found = false;
        for (const model::TNamedEntityList *routines :
             {block ? block->GetFunctionDeclarations() : nullptr, block ? block->GetFunctions() : nullptr})
          for (int32_t r = 0; r < model::EntityListCount(routines) && !found; ++r)
            if (const auto *routine = model::EntityAs<model::TDeclaration>(routines->GetItem(r)))
              found = rtl::SameText(routine->GetName(), maker);
        if (found)
          input.WebMethodUnits.push_back(unit->GetName());
      }
    }
    if (const model::TProgrammeProject *project = programme.GetProjectInfo())
      for (const model::TProgrammeItem &item : project->GetItems()) {
        if (target.ServerSide && item.Kind == uint8_t(model::TUnitItemKind::Form) && programme.FindUnit(item.Name))
          input.ServerForms.push_back(item.Name);
        switch (model::TUnitItemKind(item.Kind)) {
        case model::TUnitItemKind::Table:
        case model::TUnitItemKind::Form:
        case model::TUnitItemKind::Report:
        case model::TUnitItemKind::WebMethod:
        case model::TUnitItemKind::Module:
        case model::TUnitItemKind::Page:
        case model::TUnitItemKind::Widget: input.Items.push_back(item.Name); break;
        case model::TUnitItemKind::Query:
        case model::TUnitItemKind::Project:
        case model::TUnitItemKind::Generic: break;
        }
      }
    const std::string text =
        codegen::BrowserCatalogUnit(input, [&run](const std::string &warning) { run.DisplayMessage(warning); });
    const std::string file = programme.GetCatalogBrowserFile();
    std::string old;
    std::error_code error;
    if (fs::exists(file, error))
      old = rtl::ReadFileBytes(file);
    if (old != text) {
      // A build folder that cannot be written is reported by the build's
      // own steps; the unit then stays as it was.
      try {
        fs::create_directories(fs::path(file).parent_path(), error);
        rtl::WriteFileBytes(file, text);
      } catch (const std::exception &) {
        return;
      }
      if (TUnit *existing = programme.FindUnit("SystemCatalogBrowser"))
        programme.RemoveUnit(existing, false);
    }
    loader.LoadCatalogUnit("SystemCatalogBrowser");
    loader.LoadUsedUnits(false);
  }

  // The units whose sources the programmes read, and their digest.
  static void Sign(TBuildTarget &target) {
    target.SignatureUnits.clear();
    for (bool server : {true, false}) {
      if (server ? !target.ServerSide : !target.BrowserSide)
        continue;
      TProgramme *programme = server ? ServerProgramme(target) : BrowserProgramme(target);
      std::map<std::string, std::string> names;
      const model::TNamedEntityList *units = programme->GetUnits();
      for (int32_t i = 0; i < model::EntityListCount(units); ++i)
        if (auto *unit = model::EntityAs<TUnit>(units->GetItem(i)); unit && !unit->IsExternal())
          if (target.Project->SourceExists(unit->GetName(), server))
            names.emplace(rtl::LowerCase(unit->GetName()), unit->GetName());
      if (TUnit *projectUnit = programme->GetProjectUnit(); projectUnit && target.Project->SourceExists(target.Name, server))
        names.emplace(rtl::LowerCase(target.Name), target.Name);
      for (const auto &[key, name] : names)
        target.SignatureUnits.emplace_back(server, name);
    }
    target.Signature = SignatureOf(target, target.SignatureUnits);
    target.Settings = SettingsOf(target);
  }
};

// Writes the scripts whose text changed into the build folder, and hands
// every script to the run's resources: the resource file and the
// browser-module file of a server side, the loose files of a browser-only
// application (with its start page and the outside files the page loads).
class TFileScriptSink : public codegen::TScriptSink {
public:
  // What a generation's scripts go to: everything, only what the
  // application serves (the obfuscated scripts), or only what the debugger
  // reads (the readable scripts beside obfuscated ones). A server side
  // serves its resource file, the debugger reads the build folder and the
  // browser-module file; a browser-only application serves its published
  // scripts, the debugger reads the build folder.
  enum TKeeps { ksAll, ksResourceFile, ksReadable };
  TFileScriptSink(std::string folder, std::vector<std::string> &written,
                  std::map<std::string, std::string> *data = nullptr,
                  codegen::TResourceGenerator *resources = nullptr, TKeeps keeps = ksAll, bool publishes = false)
      : FFolder(std::move(folder)), FWritten(written), FData(keeps == ksReadable ? nullptr : data),
        FResources(resources), FKeeps(keeps), FPublishes(publishes) {}
  void AddScript(const std::string &name, const std::string &text) override {
    if (FKeeps != ksResourceFile)
      WriteFile(name, text);
    if (FResources) {
      if (FKeeps != ksReadable)
        FResources->AddStream(codegen::TVappResourceKind::rkScript, false, text, name);
      // The script list: the browser-module file's scripts, or the
      // browser-only application's published ones.
      if (FKeeps == ksAll || (FKeeps == ksReadable) != FPublishes)
        FResources->AddScript(name, text);
    }
  }
  void AddPage(const std::string &name, const std::string &text) override {
    WriteFile(name, text);
    if (FResources)
      FResources->AddStream(codegen::TVappResourceKind::rkRoot, false, text, name);
  }
  void AddFile(const std::string &name, const std::string &fileName) override {
    if (FResources)
      FResources->AddFile(codegen::TVappResourceKind::rkScript, false, name, fileName);
  }
  // The debugger's line map lies beside the scripts only, the readable
  // ones' map.
  void AddLineMap(const std::string &name, const std::string &text) override {
    if (FKeeps != ksResourceFile)
      WriteFile(name, text);
  }
  // The records that place the scripts' constants and list the main
  // module's units go into the resource file.
  void AddData(const std::string &name, const std::string &bytes) override {
    if (FData)
      (*FData)[name] = bytes;
  }

private:
  void WriteFile(const std::string &name, const std::string &text) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
      throw model::TGeneratorError("Not a file name: " + name, model::TCodeLocation());
    const std::string fileName = FFolder + "/" + name;
    std::error_code error;
    if (fs::exists(fileName, error)) {
      try {
        if (rtl::ReadFileBytes(fileName) == text)
          return;
      } catch (const rtl::Exception &) {
        // Written again below.
      }
    }
    // Generated scripts are made again from their sources: no wait for the disk.
    rtl::TSaveOptions options;
    options.Flush = false;
    rtl::WriteFileBytes(fileName, text, options);
    FWritten.push_back(fileName);
  }

  std::string FFolder;
  std::vector<std::string> &FWritten;
  std::map<std::string, std::string> *FData;
  codegen::TResourceGenerator *FResources;
  TKeeps FKeeps;
  bool FPublishes;
};


TFPCompiler MakeDriver(const TBuildTarget &target, std::string &refusal) {
  return TFPCompiler(target.Name, ConfigurationOf(target, refusal), target.Library);
}

using TStartPageRenderer = std::function<bool(const TStartPageRendering &rendering, std::string &body)>;
using TFormRenderer = std::function<bool(const TFormRendering &rendering, std::string &html)>;

// The registered page renderers' start page and form renderers (empty:
// none registered).
TStartPageRenderer StartPageRenderer() {
  TPageRenderers *renderers = foundation::FindService<TPageRenderers>();
  if (!renderers)
    return {};
  return [renderers](const TStartPageRendering &rendering, std::string &body) {
    return renderers->RenderStartPage(rendering, body);
  };
}

TFormRenderer FormRenderer() {
  TPageRenderers *renderers = foundation::FindService<TPageRenderers>();
  if (!renderers)
    return {};
  return [renderers](const TFormRendering &rendering, std::string &html) { return renderers->RenderForm(rendering, html); };
}

// A form's control description: its design (form text, binary or XML) as
// the XML the run time's description reader takes, with the parts of the
// widgets placed on it, each placed widget as the run time's widget class
// (the library renders no project's own class). Empty when the form has no
// design or it cannot be read.
std::string FormDescription(TProgramme *programme, const std::string &name) {
  TUnit *unit = programme ? programme->FindUnit(name) : nullptr;
  if (!unit)
    return std::string();
  const std::string design = codegen::DesignWithWidgetParts(
      programme, codegen::TItemCodeGenerator(programme, unit).Data().Design, "Widget");
  if (design.empty())
    return std::string();
  try {
    return foundation::DesignToXMLText(design);
  } catch (const std::exception &) {
    return std::string();
  }
}

// The forms of a browser-only application: each form's description (read
// once for its browsers) rendered with the project's theme when the
// generator names none.
std::function<bool(const codegen::TJsFormRendering &, std::string &)>
FormRendering(TProgramme *programme, const codegen::TCatalogInput &input, TFormRenderer renderer) {
  std::string themeText;
  for (const std::string &line : input.ThemeValues)
    themeText += line + "\n";
  auto descriptions = std::make_shared<std::map<std::string, std::string>>();
  return [programme, themeName = input.ThemeName, themeText, renderer = std::move(renderer),
          descriptions](const codegen::TJsFormRendering &request, std::string &html) {
    auto found = descriptions->find(request.FormName);
    if (found == descriptions->end())
      found = descriptions->emplace(request.FormName, FormDescription(programme, request.FormName)).first;
    if (found->second.empty())
      return false;
    TFormRendering rendering;
    rendering.FormName = request.FormName;
    rendering.Description = found->second;
    rendering.Bundle = request.BundleText;
    const bool own = !request.ThemeName.empty();
    rendering.ThemeName = own ? request.ThemeName : themeName;
    rendering.ThemeText = own ? request.ThemeText : themeText;
    rendering.Browser = request.Browser;
    rendering.Version = request.Version;
    return renderer(rendering, html);
  };
}

// The start page of a browser-only application: the catalog's main form,
// theme, character set and base address; its body from the renderer.
void SetStartPage(codegen::TJsStartPage &page, const TBuildTarget &target, const codegen::TCatalogInput &input,
                  TStartPageRenderer renderer) {
  auto option = [&input](const char *name, const std::string &fallback) {
    const auto found = input.Options.find(name);
    return found == input.Options.end() || found->second.empty() ? fallback : found->second;
  };
  TStartPageRendering rendering;
  rendering.ThemeName = input.ThemeName;
  for (const std::string &line : input.ThemeValues)
    rendering.ThemeText += line + "\n";
  rendering.PageAlignment = std::atoi(option("WebPageAlignment", "0").c_str());
  // The background as the global record stores it, its colour as the
  // catalog writes it.
  runtime::TRecordWriter background;
  background.String(codegen::BackgroundColorText(input.Background.Color));
  background.Int32(input.Background.ImageEffectHeight);
  for (const runtime::TBackgroundImageData *image :
       {&input.Background.CustomImage, &input.Background.TextureImage, &input.Background.GlareImage}) {
    background.String(image->FileName).String(image->RepeatStyle).String(image->XPos).String(image->YPos);
    if (image != &input.Background.CustomImage)
      background.Int32(image->Transparency);
  }
  rendering.Background = background.Bytes();
  if (!input.BackgroundPictures.empty())
    rendering.BackgroundImage = input.BackgroundPictures.front().first;
  page.Write = true;
  page.ProjectFolder = target.ProjectFolder;
  page.MainFormName = option("MainFormName", std::string());
  page.ThemeName = input.ThemeName;
  page.Charset = option("BrowserCharSet", target.BrowserCharSet);
  page.BaseURL = codegen::CatalogBaseURL(input);
  page.RenderBody = [rendering, renderer](std::string &body) { return renderer(rendering, body); };
}

// The resource file beside the project file: the built program finds it by
// its own name, the project's name made an identifier.
static std::string ResourceFileOf(const TBuildTarget &target) {
  const fs::path projectFile(target.ProjectFile);
  return (projectFile.parent_path() / (foundation::MakeIdentifierName(projectFile.stem().string()) + ".Bvr")).string();
}

// The catalog records and the catalog units of a build, and the resources
// the resource file will hold. Runs on every build, also one whose code
// stands as it was: the project's settings, database and resource folder are
// not part of the code's signature. Nothing without a catalog. used gets the
// catalog input read.
std::unique_ptr<codegen::TResourceGenerator> GenerateCatalog(TCompilationRun &run, TBuildTarget &target,
                                                            std::shared_ptr<codegen::TCatalogInput> &used) {
  std::shared_ptr<codegen::TCatalogInput> input = target.Catalog;
  const fs::path projectFile(target.ProjectFile);
  used = input;
  if (!input)
    return nullptr;
  if (input->Version.empty())
    input->Version = foundation::BravelVersionInfo::ProgramVersion();
  codegen::TResourceTargets targets;
  targets.ServerSide = target.ServerSide;
  targets.BrowserSide = target.BrowserSide;
  targets.ResourceFile = ResourceFileOf(target);
  targets.BrowserModuleFile =
      target.BuildFolder + "/" + fs::path(projectFile.filename()).replace_extension(".bdm").string();
  const std::string resourceFolder = target.ProjectFolder + (target.ServerSide ? "/Resources" : "/Pub");
  targets.ResourceFolder = resourceFolder;
  targets.PublicFolder = target.BuildFolder + "/Pub";
  targets.ManifestFile = target.BuildFolder + "/" + TFPCompiler::SafeName(target.Name) + ".loose";
  targets.StampFile = target.BuildFolder + "/" + TFPCompiler::SafeName(target.Name) + ".resources";
  auto generated = std::make_unique<codegen::TResourceGenerator>(targets);
  codegen::TResourceGenerator &resources = *generated;
  // The resources that do not come from the code: the certificate (never
  // its private key, which a resource file would hand to any client), the
  // built-in pictures and, when the project packages them, the files of its
  // resource folder.
  if (target.ServerSide) {
    const auto option = input->Options.find("CertificateFile");
    const std::string certificate = option == input->Options.end() ? "BravelDefaultCert.Pem" : option->second;
    fs::path file(certificate);
    if (file.is_relative())
      file = fs::path(target.ProjectFolder) / file;
    std::error_code error;
    if (!certificate.empty() && fs::is_regular_file(file, error)) {
      resources.AddFile(codegen::TVappResourceKind::rkData, false, {}, file.string());
    } else {
      // Without its certificate the application serves HTTP only: the
      // catalog names no certificate the run time would fail to load.
      input->Options["CertificateFile"] = "";
      input->Options["CertificateKeyFile"] = "";
    }
  }
  // The files of the controls the project places, before the built-in
  // pictures (a later file of a name takes its place).
  for (const std::string &folder : target.ControlResourceFolders)
    resources.AddFolder(folder, {}, false);
  // The built-in pictures every application receives, from the
  // environment's System folder; a missing one is said and left out.
  if (!target.EnvironmentFolder.empty())
    codegen::TMiscellaneousResources(target.EnvironmentFolder, [&run](const std::string &text) {
      run.DisplayMessage(text);
    }).AddTo(resources);
  // The pictures of the application's background, which its pages name
  // from the site's root (a browser-only site's published folder).
  for (const auto &[name, file] : input->BackgroundFiles)
    resources.AddFile(codegen::TVappResourceKind::rkRoot, false, name, file);
  for (const auto &[name, bytes] : input->BackgroundPictures)
    resources.AddStream(codegen::TVappResourceKind::rkRoot, false, bytes, name);
  for (const std::string &notice : input->BackgroundNotices)
    run.DisplayMessage(notice);
  if (target.ServerSide) {
    const auto packaged = input->Options.find("PackageResources");
    if (packaged != input->Options.end() && (packaged->second == "1" || rtl::SameText(packaged->second, "true")))
      resources.AddFolder(resourceFolder, {}, true);
  }
  // The records of unchanged tables and queries, per project, for the life
  // of the process; one build of a project at a time uses its cache.
  if (TBuildResources *added = foundation::FindService<TBuildResources>())
    added->AddBuildResources(run, target, resources);
  // The documents' style data and image bundles, which their pages load.
  AddStyleDataResources(run, target, resources);
  // The files of the project's theme folder and of the framework's
  // resource folder, under their names relative to those folders (a
  // missing folder adds nothing).
  if (!target.ThemeFolder.empty())
    resources.AddFolder(target.ThemeFolder, {}, false);
  if (!target.FrameworkRoot.empty())
    resources.AddFolder(target.FrameworkRoot + "/Resources", {}, false);
  static std::mutex cachesLock;
  static std::map<std::string, codegen::TCatalogCache> caches;
  codegen::TCatalogCache *cache = nullptr;
  {
    std::lock_guard<std::mutex> lock(cachesLock);
    cache = &caches[target.ProjectFile];
  }
  codegen::TCatalogGenerator generator(
      *input, resources, cache,
      [&run](const std::string &text) { run.DisplayMessage(text); }, [&run] { run.CheckTerminated(); });
  if (target.ServerSide) {
    generator.WriteAll();
    // Without a browser side the module catalog holds the script alone.
    if (!target.BrowserSide)
      resources.AddStream(codegen::TVappResourceKind::rkData, false, codegen::ModuleCatalogRecord(target.Name, {}),
                          runtime::records::ModuleCatalog);
    generator.WriteUnits(target.BuildFolder, target.Written);
  } else {
    generator.WriteXMLDatasets();
  }
  return generated;
}

// The resource file of a server side gets the scripts' data records: those
// of this run's scripts, or, when the scripts were not generated again, the
// ones the last build's file holds. Then the files are written (the resource
// file only when its content changed).
void WriteBuildResources(TCompilationRun &run, TBuildTarget &target, codegen::TResourceGenerator &resources,
                         const std::map<std::string, std::string> *scriptData) {
  if (target.ServerSide)
    resources.AddScriptData(scriptData, ResourceFileOf(target));
  run.ReportStatus(codegen::messages::GeneratingResources, std::string());
  resources.WriteResources(false);
}

class TRunCodeGenerator : public TCompilationTask {
public:
  void Execute(TCompilationRun &run) override {
    TBuildTarget *target = RunTarget(run);
    if (!target || !target->Map || !run.HasNoErrors())
      return;
    const int pass = target->BrowserSide && target->ServerSide ? 3 : 2;
    run.DisplayMessage(Format(messages::GenerateHeading, pass, target->Name));
    if (target->ServerSide)
      run.DisplayMessage(std::string(messages::TargetPlatform) + target->TargetPlatform + "-" +
                         target->TargetProcessor + "-" + target->PlatformCompiler);
    // The build folder must be there and writable (nothing is written to
    // find out: an unchanged build leaves the folder as it was).
    std::error_code error;
    fs::create_directories(target->BuildFolder, error);
    if (!fs::is_directory(target->BuildFolder, error) || ::access(target->BuildFolder.c_str(), W_OK | X_OK) != 0) {
      AddBuildError(*target, messages::CannotWriteBuildFolder + target->BuildFolder);
      return;
    }
    if (const std::string empty = EmptyProgramReason(*target); !empty.empty()) {
      AddBuildError(*target, empty);
      return;
    }
    std::unique_ptr<codegen::TResourceGenerator> resources;
    std::shared_ptr<codegen::TCatalogInput> catalogInput;
    try {
      resources = GenerateCatalog(run, *target, catalogInput);
    } catch (const model::TCompilationTerminatedError &) {
      throw;
    } catch (const std::exception &failure) {
      AddBuildError(*target, failure.what());
      return;
    }
    // The resources are written once the scripts are (their data records
    // belong in the resource file), or at whichever return comes first; a
    // step that fails outright leaves the previous files.
    std::map<std::string, std::string> scriptData;
    bool scriptsGenerated = !target->BrowserSide; // no scripts, no records
    // The published web methods are served as "/<name>.wsdl" from the
    // resources: this run's document, else the one the last build left
    // beside the project file.
    const std::string wsdlFile =
        target->ProjectFile.empty() ? std::string() : fs::path(target->ProjectFile).replace_extension(".wsdl").string();
    std::optional<std::string> wsdlText;
    auto writeResources = [&] {
      if (!resources)
        return;
      if (target->ServerSide && !wsdlFile.empty()) {
        if (!wsdlText)
          try {
            wsdlText = rtl::ReadFileBytes(wsdlFile);
          } catch (const rtl::Exception &) {
            wsdlText.emplace();
          }
        if (!wsdlText->empty())
          resources->AddStream(codegen::TVappResourceKind::rkData, false, *wsdlText, target->Name + ".wsdl");
      }
      try {
        WriteBuildResources(run, *target, *resources, scriptsGenerated ? &scriptData : nullptr);
      } catch (const model::TCompilationTerminatedError &) {
        throw;
      } catch (const std::exception &failure) {
        AddBuildError(*target, failure.what());
      }
      resources.reset();
    };
    // Nothing changed since the last good build: nothing is written.
    const TBuildState last = ReadState(BuildStateFile(*target));
    std::string refusal;
    if (target->ServerSide && !target->Signature.empty() && last.Signature == target->Signature &&
        GeneratedFilesPresent(*target, last) && MakeDriver(*target, refusal).IsUpToDate()) {
      target->UpToDate = true;
      writeResources();
      return;
    }
    // What escapes the browser side's steps is listed as the browser's.
    if (target->BrowserSide)
      run.SetTaskSource(model::TargetBrowser, target->Name);
    // The optimizer changes the browser programme: under a write
    // transaction of its own, before the scripts are written.
    if (target->BrowserSide && target->Optimize) {
      TTransaction writing(run, *target->Map, model::TTransactionKind::Write);
      if (!writing.Held()) {
        writeResources();
        return;
      }
      FoldConstantConditions(*BrowserProgramme(*target));
      run.ReportStatus(messages::OptimizingCode, std::string());
      MarkUsedDeclarations(*BrowserProgramme(*target));
      run.CheckTerminated();
    }
    std::optional<TTransaction> transaction;
    transaction.emplace(run, *target->Map, model::TTransactionKind::None);
    if (!transaction->Held()) {
      writeResources();
      return;
    }
    // What this run wrote counts as generated once it is committed (below):
    // the reading transaction's changes are dropped.
    bool scriptsWritten = false, wsdlWritten = false;
    auto stop = [&run] {
      run.CheckTerminated();
      return run.Terminated();
    };
    if (target->BrowserSide)
      Guarded([&] {
        TProgramme *programme = BrowserProgramme(*target);
        codegen::TJsGenerationOptions options;
        options.ServerSide = target->ServerSide;
        options.Optimize = target->Optimize;
        options.UnitCache = target->ScriptUnits;
        options.SearchPath = {target->ProjectFolder};
        options.SearchPath.insert(options.SearchPath.end(), target->BrowserSearch.begin(),
                                  target->BrowserSearch.end());
        options.SearchPath.push_back(target->FrameworkRoot + "/browser");
        options.StopRequested = stop;
        if (catalogInput) {
          options.LocalesFolder = catalogInput->LocalesFolder;
          const auto flag = [&](const char *name) {
            const auto found = catalogInput->Options.find(name);
            return found != catalogInput->Options.end() &&
                   (found->second == "1" || rtl::SameText(found->second, "true"));
          };
          options.EnableAnimations = flag("EnableAnimations");
          options.EnableScreenDimming = flag("EnableScreenDimming");
          // The project's default locale, when it is installed: the main
          // script's table of the current locale.
          const auto locale = catalogInput->Options.find("DefaultLocale");
          if (locale != catalogInput->Options.end() && !locale->second.empty())
            options.CurrentLocale = foundation::FindLocale(
                catalogInput->InstalledLocales ? *catalogInput->InstalledLocales : foundation::Locales(),
                locale->second);
        }
        if (TStartPageRenderer renderer = StartPageRenderer(); renderer && !target->ServerSide && catalogInput)
          SetStartPage(options.StartPage, *target, *catalogInput, std::move(renderer));
        // A browser-only application's forms get their HTML: each in its
        // form's script, or all in the theme's script when the project
        // packages its resources.
        if (TFormRenderer renderer = FormRenderer(); renderer && !target->ServerSide && catalogInput) {
          options.RenderForm = FormRendering(programme, *catalogInput, std::move(renderer));
          const auto packaged = catalogInput->Options.find("PackageResources");
          if (packaged != catalogInput->Options.end())
            options.PackageResources = packaged->second == "1" || rtl::SameText(packaged->second, "true");
        }
        // The theme's script carries the theme's values and the documents'
        // style table, which the browser side reads for the looks of its
        // controls' states: every application with a theme gets it.
        codegen::TJsTheme theme;
        if (catalogInput && !catalogInput->ThemeName.empty() && (target->ServerSide || options.RenderForm)) {
          theme.Name = catalogInput->ThemeName;
          for (size_t i = 0; i + 1 < catalogInput->ThemeValues.size(); i += 2) {
            theme.Names.push_back(catalogInput->ThemeValues[i]);
            theme.Values.push_back(catalogInput->ThemeValues[i + 1]);
          }
          options.Theme = &theme;
        }
        if (const std::shared_ptr<std::vector<codegen::TJsStyleSet>> sets = target->StyleSets)
          options.StyleData = [sets](const std::string &name) -> const codegen::TJsStyleSet * {
            for (const codegen::TJsStyleSet &set : *sets)
              if (rtl::SameText(set.Name, name))
                return &set;
            return nullptr;
          };
        scriptsGenerated = true;
        if (target->ObfuscatedScripts()) {
          // The resource file's scripts (with the data records that place
          // their constants), then the readable ones for the debugger.
          options.Obfuscate = true;
          const bool publishes = !target->ServerSide;
          TFileScriptSink obfuscated(target->BuildFolder, target->Written, &scriptData, resources.get(),
                                     TFileScriptSink::ksResourceFile, publishes);
          codegen::GenerateJavaScript(programme, codegen::TJsGenerationType::Resources, options, obfuscated);
          TFileScriptSink readable(target->BuildFolder, target->Written, &scriptData, resources.get(),
                                   TFileScriptSink::ksReadable, publishes);
          codegen::GenerateJavaScript(programme, codegen::TJsGenerationType::ScriptList, options, readable);
        } else {
          TFileScriptSink sink(target->BuildFolder, target->Written, &scriptData, resources.get());
          codegen::GenerateJavaScript(programme, codegen::TJsGenerationType::Both, options, sink);
        }
        std::vector<TUnit *> units;
        const model::TNamedEntityList *list = programme->GetUnits();
        for (int32_t i = 0; i < model::EntityListCount(list); ++i)
          units.push_back(model::EntityAs<TUnit>(list->GetItem(i)));
        scriptData[std::string(runtime::records::ModuleCatalog)] =
            codegen::ModuleCatalogRecord(target->Name, codegen::DescribedModules(units));
        scriptsWritten = target->ScriptUnits != nullptr;
        run.ReportStatus("#", std::string());
      });
    run.SetTaskSource(model::TargetServer, target->Name);
    // The published web methods, beside the project file.
    if (target->ServerSide && !wsdlFile.empty())
      Guarded([&] {
        codegen::TWsdlOptions wsdl;
        wsdl.ServerSide = target->ServerSide;
        wsdl.BrowserSide = target->BrowserSide;
        wsdl.ServiceName = target->Name;
        wsdl.ServiceAddress =
            codegen::PublishedServiceAddress(catalogInput ? catalogInput->BaseURL : std::string(), target->HTTPPort);
        wsdl.Encoding = target->BrowserCharSet;
        wsdl.ReportStatus = [&run](const std::string &text) { run.ReportStatus(text, std::string()); };
        TProgramme *programme = ServerProgramme(*target);
        // No unit it was made from changed: the cached document is written.
        std::string cachedText, cachedList;
        if (target->Cache)
          target->Cache->GetWsdlCache(0, cachedText, cachedList);
        if (!cachedText.empty() && codegen::WsdlIsUpToDate(programme, wsdl, cachedList)) {
          try {
            rtl::WriteFileBytes(wsdlFile, cachedText);
          } catch (const rtl::Exception &failure) {
            throw model::TGeneratorError(failure.Message(), model::TCodeLocation());
          }
          wsdlText = cachedText;
          return;
        }
        const codegen::TWsdlDocument document = codegen::GenerateWsdl(programme, wsdl, wsdlFile);
        wsdlText = document.Text;
        if (target->Cache) {
          target->Cache->SetWsdlCache(0, codegen::WsdlUnitList(document, wsdl), document.Text);
          // The browser programme's marks belong to its script cache.
          wsdlWritten = programme != BrowserProgramme(*target);
        }
      });
    writeResources();
    if (target->ServerSide)
      Guarded([&] {
        TProgramme *programme = ServerProgramme(*target);
        run.ReportStatus(messages::GeneratingIntermediate, std::string());
        codegen::TPascalGenerationOptions options;
        options.OutputFolder = target->BuildFolder;
        options.Compiler = target->PlatformCompiler;
        options.TargetPlatform = target->TargetPlatform;
        options.VappType = target->VappType;
        options.FrameworkFolder = target->FrameworkRoot + "/server";
        options.StopRequested = stop;
        // A build that kept its map from the last good build generates the
        // units this run's load read or bound again; any other build (or a
        // change of settings) every unit. Only files whose text changed are
        // written, so the outside compiler rebuilds only those.
        // A unit whose generated file went since the last good build is
        // written again ("_name.pas", the main program's "name.pas").
        const bool every = target->MapFile.empty() || target->EveryServerUnit || last.Settings != SettingsOf(*target);
        std::set<std::string> gone;
        std::error_code missing;
        for (const std::string &file : last.Files)
          if (rtl::SameText(fs::path(file).extension().string(), ".pas") &&
              !fs::is_regular_file(fs::path(target->BuildFolder) / file, missing)) {
            std::string name = rtl::LowerCase(fs::path(file).stem().string());
            gone.insert(name[0] == '_' ? name.substr(1) : name);
          }
        const model::TNamedEntityList *units = programme->GetUnits();
        for (int32_t i = 0; i < model::EntityListCount(units); ++i)
          if (auto *unit = model::EntityAs<TUnit>(units->GetItem(i));
              unit && (every || target->Rebound.count(rtl::LowerCase(unit->GetName())) ||
                       gone.count(rtl::LowerCase(unit->GetName()))))
            unit->SetChanged(true);
        codegen::TPascalGenerationResult result = codegen::GeneratePascal(programme, options);
        target->Written.insert(target->Written.end(), result.Written.begin(), result.Written.end());
        // The outside compiler tells a changed source from its compiled unit
        // by a file time of whole seconds: a unit written again within the
        // second its last compilation read would be taken as compiled. Its
        // compiled files go, so it is compiled whatever the clock says.
        for (const std::string &written : result.Written) {
          std::filesystem::path file(written);
          if (!rtl::SameText(file.extension().string(), ".pas"))
            continue;
          std::error_code ignored;
          for (const char *extension : {".ppu", ".o"})
            std::filesystem::remove(std::filesystem::path(file).replace_extension(extension), ignored);
        }
        run.ReportStatus("#", std::string());
      });
    transaction.reset();
    // The scripts' texts are in the unit cache and the document in the
    // compiler cache: the next run takes those of the units that did not
    // change. The server units count as generated only when all their code
    // was written.
    wsdlWritten = wsdlWritten && run.HasNoErrors();
    if (scriptsWritten || wsdlWritten) {
      TTransaction marking(run, *target->Map, model::TTransactionKind::Write);
      if (marking.Held()) {
        if (scriptsWritten)
          codegen::MarkUnitsGenerated(BrowserProgramme(*target));
        if (wsdlWritten)
          codegen::MarkWsdlUnitsGenerated(ServerProgramme(*target));
      }
    }
  }
};

// The outside compiler's messages name the generated files ("_orders.pas"
// of the unit Orders) and their lines: a message is moved to the unit's own
// source and the line of it that the generated line was written from, so
// that the Errors panel goes there. A file that cannot be matched keeps the
// generated place. Each file is read once a build.
class TGeneratedPlaces {
public:
  explicit TGeneratedPlaces(const TBuildTarget &target) : FTarget(target) {}

  void ToSource(model::TBravelError &error) {
    model::TCodeLocation &location = error.Location();
    const std::string generated = location.Source.Name;
    if (!error.Is<model::TPlatformCompilerError>() || generated.size() < 2 || generated[0] != '_')
      return;
    const TFile *file = Find(generated);
    if (!file)
      return;
    // The statement the generator wrote the line for, as its line map says;
    // the line's column moves with the statement's start.
    if (const codegen::TPasStatementLines *statement =
            codegen::StatementAtGeneratedLine(file->Statements, location.Line)) {
      const bool startLine = int32_t(location.Line) == statement->GeneratedLine;
      location.Source.Name = file->Unit;
      location.Source.Kind = model::TargetServer;
      location.Line = location.EndLine = uint16_t(statement->SourceLine);
      location.Column = location.EndColumn = uint16_t(
          startLine ? statement->SourceColumn +
                          std::max(0, location.Column - Indent(file->Generated, statement->GeneratedLine + 1))
                    : statement->SourceColumn);
      return;
    }
    // A generated line that matches none of the source (a statement the
    // generator wrote over several lines) is placed at the nearest line
    // before it that does, the start of its statement or block.
    const int32_t generatedLine = location.Line + 1;
    int32_t matched = generatedLine, line = 0;
    while (matched > 0 && (line = file->Alignment.SourceLine(matched)) <= 0)
      --matched;
    if (line <= 0)
      return;
    location.Source.Name = file->Unit;
    location.Source.Kind = model::TargetServer;
    location.Line = location.EndLine = line - 1;
    // The column moves with the line's indentation; on a nearby line it is
    // the line's start.
    location.Column = location.EndColumn =
        matched == generatedLine
            ? std::max(0, location.Column - Indent(file->Generated, generatedLine) + Indent(file->Source, line))
            : Indent(file->Source, line);
  }

private:
  struct TFile {
    std::string Unit, Source, Generated;
    std::vector<codegen::TPasStatementLines> Statements;
    foundation::TSourceAlignment Alignment;
  };

  const TFile *Find(const std::string &generated) {
    const std::string key = rtl::LowerCase(generated);
    if (auto found = FFiles.find(key); found != FFiles.end())
      return found->second ? &*found->second : nullptr;
    std::optional<TFile> &file = FFiles[key];
    TFile made;
    // The unit's name as its item has it.
    made.Unit = generated.substr(1);
    if (FTarget.Project)
      for (const model::TProgrammeItem &item : FTarget.Project->GetItems())
        if (rtl::SameText(item.Name, made.Unit))
          made.Unit = item.Name;
    try {
      made.Generated = rtl::ReadFileBytes(FTarget.BuildFolder + "/" + key + ".pas");
      TSourceDigestScope readOnly;
      if (!FTarget.Project || !FTarget.Project->GetSourceCode(made.Unit, true, made.Source) || made.Source.empty())
        return nullptr;
    } catch (const std::exception &) {
      return nullptr;
    }
    // Outside the statements the map names (declarations, generated code)
    // the lines are matched by their text.
    try {
      made.Statements = codegen::ReadPasLineMap(rtl::ReadFileBytes(FTarget.BuildFolder + "/" + key + ".lines"));
    } catch (const std::exception &) {
    }
    made.Alignment.Build(made.Source, made.Generated);
    file = std::move(made);
    return &*file;
  }

  // The blanks a 1-based line of the text starts with.
  static int32_t Indent(const std::string &text, int32_t line) {
    size_t at = 0;
    for (int32_t n = 1; n < line && at != std::string::npos; ++n) {
      at = text.find('\n', at);
      if (at != std::string::npos)
        ++at;
    }
    if (at == std::string::npos)
      return 0;
    int32_t blanks = 0;
    while (at + size_t(blanks) < text.size() && (text[at + size_t(blanks)] == ' ' || text[at + size_t(blanks)] == '\t'))
      ++blanks;
    return blanks;
  }

  const TBuildTarget &FTarget;
  std::map<std::string, std::optional<TFile>> FFiles;
};

class TRunPlatformCompiler : public TCompilationTask {
public:
  void Execute(TCompilationRun &run) override {
    TBuildTarget *target = RunTarget(run);
    if (!target || !target->ServerSide) {
      run.MarkNothingBuilt();
      return;
    }
    if (!run.HasNoErrors())
      return;
    if (!target->UpToDate)
      Build(run, *target);
    // The language data follows a good build, and an up-to-date one
    // (the option may have been turned on since).
    if (run.HasNoErrors()) {
      try {
        WriteLanguageData(run, *target);
      } catch (const rtl::Exception &failure) {
        AddBuildError(*target, failure.what());
      }
    }
  }

private:
  void Build(TCompilationRun &run, TBuildTarget &targetRef) {
    TBuildTarget *target = &targetRef;
    std::string refusal;
    TFPCompiler driver = MakeDriver(*target, refusal);
    if (!refusal.empty()) {
      AddBuildError(*target, refusal);
      return;
    }
    Guarded([&] {
      TPlatformBuildSink sink;
      TGeneratedPlaces places(*target);
      sink.AddError = [&places](std::unique_ptr<model::TBravelError> error) {
        places.ToSource(*error);
        TCompiler::AddError(std::move(error));
      };
      sink.ReportStatus = [&run](const std::string &text) { run.ReportStatus(text, std::string()); };
      sink.CheckTerminated = [&run] { run.CheckTerminated(); };
      target->CompilerRan = true;
      run.OutputLogFile = driver.OutputLogName();
      if (!driver.Build(sink)) {
        run.MarkFailed();
        return;
      }
      if (!target->Signature.empty()) {
        const std::string text = StateText(*target, GeneratedFiles(*target, ReadState(BuildStateFile(*target))));
        std::string stored;
        try {
          stored = rtl::ReadFileBytes(BuildStateFile(*target));
        } catch (const rtl::Exception &) {
          // Written below.
        }
        if (stored != text)
          rtl::WriteFileBytes(BuildStateFile(*target), text);
      }
    });
  }
};

} // namespace

TCompilerConfiguration ConfigurationOf(const TBuildTarget &target, std::string &refusal) {
  TCompilerFolders folders;
  folders.Environment = target.EnvironmentFolder;
  if (!target.FrameworkRoot.empty())
    folders.FrameworkServer = target.FrameworkRoot + "/server";
  folders.Search = target.Search;
  folders.Project = target.ProjectFolder;
  folders.Build = target.BuildFolder;
  folders.Library = target.LibraryFolder;
  TCompilerConfiguration configuration(folders, target.TargetPlatform, target.PlatformCompiler,
                                       target.TargetProcessor);
  refusal.clear();
  if (!target.Stored || !target.Stored->Custom)
    return configuration;
  const TCompilerConfiguration &stored = *target.Stored;
  // A project file may name a compiler or options only this machine allows:
  // opening a project must never run a program of its choosing.
  if (!stored.CompilerPath.empty() && !target.AllowList.AllowsCompiler(stored.CompilerPath)) {
    refusal = messages::CompilerNotAllowed + stored.CompilerPath;
    return configuration;
  }
  for (const std::string &line : stored.Lines)
    if (std::find(configuration.Lines.begin(), configuration.Lines.end(), line) == configuration.Lines.end() &&
        !target.AllowList.AllowsOption(line)) {
      refusal = messages::OptionNotAllowed + line;
      return configuration;
    }
  TCompilerConfiguration custom = configuration;
  custom.CompilerPath = stored.CompilerPath;
  custom.Lines = stored.Lines;
  custom.Custom = true;
  return custom;
}

std::string BuildStateFile(const TBuildTarget &target) {
  return target.BuildFolder + "/" + TFPCompiler::SafeName(target.Name) + ".state";
}

namespace {
TBuildFolders GBuildFolders;
}

void SetBuildFolders(TBuildFolders folders) { GBuildFolders = std::move(folders); }
const TBuildFolders &BuildFolders() { return GBuildFolders; }

namespace {
// The cache tasks of a run: Build clears the build folder, Compile clears
// it only when the build configuration changed since the last run. A
// cleared folder takes the map with it: the programmes start empty, so that
// every unit is loaded, bound and generated again; Build also forgets what
// the compiler cache kept (the scripts, WSDL documents and images). Either
// way the debugger's line maps of the old code go (the cache-cleared hook).
class TRunCacheCheck : public TCompilationTask {
public:
  explicit TRunCacheCheck(TClearCompilerCachedFiles::TMode mode) : FMode(mode) {}
  void Execute(TCompilationRun &run) override {
    TClearCompilerCachedFiles clear;
    clear.Mode = FMode;
    clear.Run();
    if (!clear.Cleared)
      return;
    ForgetGeneratedCode(run);
    // Outside the transaction: the hook waits for the main thread.
    if (TBuildCacheObserver *observer = foundation::FindService<TBuildCacheObserver>())
      observer->BuildCacheCleared();
  }

private:
  void ForgetGeneratedCode(TCompilationRun &run) {
    TBuildTarget *target = RunTarget(run);
    if (!target || !target->Map)
      return;
    TTransaction transaction(run, *target->Map, model::TTransactionKind::Exclusive);
    if (!transaction.Held())
      return;
    target->Map->Reset();
    if (FMode != TClearCompilerCachedFiles::cmClear)
      return;
    if (target->Cache)
      target->Cache->Clear();
    if (target->ScriptUnits)
      target->ScriptUnits->Clear();
  }

  TClearCompilerCachedFiles::TMode FMode;
};
} // namespace

namespace {
// The package file of the open package project, made on the main thread
// from the project's items and folders.
class TCreatePackageFile : public TMainThreadCompilerAction {
public:
  std::string Failure;
  bool Failed = false;

protected:
  void DoExecute() override {
    TBuildProject *project = Project();
    if (!project)
      return;
    try {
      project->WritePackageFile();
    } catch (const std::exception &error) {
      Failed = true;
      Failure = error.what();
    }
  }
};

// A package project's build makes its package beside the project file. A
// build with errors leaves the package as it was.
class TRunPackageCompiler : public TCompilationTask {
public:
  void Execute(TCompilationRun &run) override {
    if (!run.HasNoErrors())
      return;
    TBuildTarget *target = RunTarget(run);
    const std::string name = target ? target->Shown() : fs::path(run.ProjectFileName()).stem().string();
    run.ReportStatus(messages::GeneratingPackageHead + name + messages::GeneratingPackageTail, std::string());
    TCreatePackageFile create;
    create.Run();
    if (!create.Failed)
      return;
    TCompiler::AddError(std::make_unique<model::TPackageError>(
        create.Failure.empty() ? std::string(messages::CannotCreatePackage)
                               : messages::CannotCreatePackage + std::string(": ") + create.Failure));
  }
};
} // namespace

void RegisterBuildTasks() {
  SetCompilationTask(tbClearCache,
                     [] { return std::make_unique<TRunCacheCheck>(TClearCompilerCachedFiles::cmClear); });
  SetCompilationTask(tbValidateCache,
                     [] { return std::make_unique<TRunCacheCheck>(TClearCompilerCachedFiles::cmValidate); });
  SetCompilationTask(tbLoadAndBind, [] { return std::make_unique<TRunLoaderAndBinder>(); });
  SetCompilationTask(tbGenerateCode, [] { return std::make_unique<TRunCodeGenerator>(); });
  SetCompilationTask(tbPlatformBuild, [] { return std::make_unique<TRunPlatformCompiler>(); });
  SetCompilationTask(tbPackage, [] { return std::make_unique<TRunPackageCompiler>(); });
}

void KeepBuildMap(TBuildTarget &target, uint16_t taskWord, bool good) {
  if (target.MapFile.empty() || !target.Map)
    return;
  std::error_code error;
  if (!good)
    return;
  // A run that did not generate leaves units loaded whose code was not
  // written: the file would have a later build take them as generated.
  if ((taskWord & (tbGenerateCode | tbPlatformBuild)) != (tbGenerateCode | tbPlatformBuild))
    return;
  // A build that found nothing to do loaded nothing: the file of the last
  // good build stands, unless a load of this session took it.
  bool save = target.KeepMap;
  if (!save && target.UpToDate && !fs::exists(target.MapFile, error))
    save = MapHoldsUnits(target);
  if (!save)
    return;
  try {
    target.Map->SaveToFile(target.MapFile);
    if (target.SaveCache)
      target.SaveCache();
  } catch (const std::exception &) {
    // A map without its scripts would have units taken as generated whose
    // scripts are gone: the next build loads every unit.
    fs::remove(target.MapFile, error);
  }
}

void SetRunTarget(TCompilationRun &run, std::shared_ptr<TBuildTarget> target) { run.Target = std::move(target); }
TBuildTarget *RunTarget(const TCompilationRun &run) { return run.Target.get(); }

} // namespace bravel::compiler::build
