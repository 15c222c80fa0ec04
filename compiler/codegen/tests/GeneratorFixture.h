// A browser programme loaded from sources written into a temporary folder,
// with the framework of the source tree, bound as a compilation binds it.
#pragma once

#include "compiler/binder/BinderServices.h"
#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace bravel::compiler::codegen::test {

using namespace model;

// Google Test runs SetUp once before the first test and TearDown once after the last, so the
// semantic map collector started here serves the tests of the whole run.
class GeneratorEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
    foundation::RecordMainThread();
    StartSemanticMapCollector();
  }
  void TearDown() override { StopSemanticMapCollector(); }
};
// Being inline, the variable is initialised once for the whole test binary even when several test
// files include this header, so a single environment is registered. Google Test takes ownership of
// the object and deletes it.
inline ::testing::Environment *const GGeneratorEnvironment =
    ::testing::AddGlobalTestEnvironment(new GeneratorEnvironment);

class TFixtureProject final : public loaders::TFolderProject {
public:
  TFixtureProject(std::string folder, std::string name, bool serverSide)
      : TFolderProject(std::move(folder), std::move(name)), FServerSide(serverSide) {}
  bool HasServerSide() const override { return FServerSide; }
  std::vector<model::TProgrammeItem> GetItems() const override { return Items; }
  // An item without a design answers false and leaves data as it was. The flag and the list of
  // strings are ignored.
  bool GetComponentData(std::string_view name, bool, std::string &data, std::vector<std::string> &) const override {
    const auto found = Designs.find(std::string(name));
    if (found == Designs.end())
      return false;
    data = found->second;
    return true;
  }
  // The project's items (none unless a test gives them) and their designs
  // by item name.
  std::vector<model::TProgrammeItem> Items;
  std::map<std::string, std::string> Designs;

private:
  bool FServerSide;
};

// Keeps the texts alone: each diagnostic is owned by the call that reports it and is destroyed
// when that call returns.
class TFixtureSink final : public TDiagnosticSink {
public:
  void AddError(std::unique_ptr<TBravelError> error) override { Errors.push_back(error->GetText()); }
  void AddWarning(std::unique_ptr<TBravelError> warning) override { Warnings.push_back(warning->GetText()); }
  std::vector<std::string> Errors;
  std::vector<std::string> Warnings;
};

// Counts from the sink at each call, so an error reported halfway through binding shows in the
// next ErrorCount. The sink is held by reference and must outlive this object.
class TFixtureServices final : public binder::TBinderServices {
public:
  explicit TFixtureServices(const TFixtureSink &sink) : FSink(sink) {}
  int64_t ErrorCount() const override { return int64_t(FSink.Errors.size()); }

private:
  const TFixtureSink &FSink;
};

class TScripts final : public TScriptSink {
public:
  // A name added twice keeps the later text.
  void AddScript(const std::string &name, const std::string &text) override { Texts[name] = text; }
  void AddData(const std::string &name, const std::string &bytes) override { Data[name] = bytes; }
  std::map<std::string, std::string> Texts;
  std::map<std::string, std::string> Data;
};

class GeneratorFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X's in place and returns a pointer into it;
    // FFolder takes a copy before the array goes out of scope.
    char folderTemplate[] = "/tmp/bravel-codegen-fixture-XXXXXX";
    const char *folder = mkdtemp(folderTemplate);
    ASSERT_NE(folder, nullptr);
    FFolder = folder;
  }
  void TearDown() override {
    CloseOpen();
    std::error_code error;
    // With the error code passed, a folder that can't be removed doesn't throw out of TearDown.
    std::filesystem::remove_all(FFolder, error);
  }

  void AddSource(const std::string &name, const std::string &text) {
    // The temporary stream closes at the end of the statement, so the source is on disk before a
    // later Generate or LoadOpen reads it. Adding the same name again replaces the file.
    std::ofstream(std::filesystem::path(FFolder) / (name + ".pas"), std::ios::binary) << text;
  }

  // Loads, binds and generates the project named project; the scripts
  // generated, or the failure's text in failure.
  TScripts Generate(const std::string &project, TJsGenerationOptions options, std::string *failure = nullptr) {
    TFixtureProject folderProject(FFolder, project, options.ServerSide);
    folderProject.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
    // Replaces whatever search path the caller set in options.
    options.SearchPath = {FFolder, std::string(BRAVEL_SOURCE_DIR) + "/framework/browser"};
    // Declared before the map, which keeps a pointer to it, so that it is destroyed after the map.
    foundation::TSymbolTable symbols;
    TSemanticMap map(ProgrammeHooks(project), &symbols);
    SetOpenSemanticMap(&map);
    TFixtureSink sink;
    TFixtureServices services(sink);
    foundation::RegisterService<compiler::binder::TBinderServices>(&services);
    TScripts scripts;
    EXPECT_TRUE(map.BeginTransaction(TTransactionKind::Write));
    {
      TDiagnosticSinkScope scope(&sink);
      auto *programme = static_cast<TProgramme *>(map.GetBrowserProgramme());
      programme->SetProject(&folderProject);
      {
        loaders::TProgrammeLoader loader(programme, nullptr);
        TUnit *projectUnit = programme->GetProjectUnit();
        projectUnit->SetItemKind(uint8_t(TUnitItemKind::Module));
        loader.ParseUnit(projectUnit);
        loader.LoadUsedUnits(true);
      }
      // The kind is set after loading, when FindUnit can find the unit, and before binding. A name
      // that matches no loaded unit is skipped silently, so a misspelt form simply stays unmarked.
      for (const std::string &form : FForms)
        if (TUnit *unit = programme->FindUnit(form))
          unit->SetItemKind(uint8_t(TUnitItemKind::Form));
      binder::TProgrammeBinder binder(programme);
      binder.Bind(true);
      // Not fatal: after a binding error the test is marked failed with the first error's text,
      // yet generation still runs.
      EXPECT_TRUE(sink.Errors.empty()) << (sink.Errors.empty() ? "" : sink.Errors.front());
      // Drops the warnings of loading and binding, so that FWarnings holds those of generation
      // alone.
      sink.Warnings.clear();
      // Caught here so that a failed generation still reaches the closing steps below. Scripts
      // added before the failure are returned too, and failure stays untouched on success.
      try {
        GenerateJavaScript(programme, TJsGenerationType::Both, options, scripts);
      } catch (const TBravelError &error) {
        if (failure)
          *failure = error.GetText();
        else
          ADD_FAILURE() << error.GetText();
      }
      programme->SetProject(nullptr);
    }
    TSemanticMap::EndTransaction();
    foundation::UnregisterService<compiler::binder::TBinderServices>();
    SetOpenSemanticMap(nullptr);
    FWarnings = sink.Warnings;
    return scripts;
  }

  // Loads and binds the project named project and keeps the map's write
  // transaction open until the test ends; answers the browser programme.
  TProgramme *LoadOpen(const std::string &project) {
    // The objects are members because they must outlive this call. Unlike Generate, this neither
    // marks FForms nor checks for errors; a test reads those from FOpenSink. Call CloseOpen before
    // loading a second project, or the open map would lose the symbol table it points to.
    FOpenProject = std::make_unique<TFixtureProject>(FFolder, project, false);
    FOpenProject->SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
    FOpenSymbols = std::make_unique<foundation::TSymbolTable>();
    FOpenMap = std::make_unique<TSemanticMap>(ProgrammeHooks(project), FOpenSymbols.get());
    SetOpenSemanticMap(FOpenMap.get());
    FOpenServices = std::make_unique<TFixtureServices>(FOpenSink);
    foundation::RegisterService<compiler::binder::TBinderServices>(FOpenServices.get());
    EXPECT_TRUE(FOpenMap->BeginTransaction(TTransactionKind::Write));
    FOpenScope = std::make_unique<TDiagnosticSinkScope>(&FOpenSink);
    auto *programme = static_cast<TProgramme *>(FOpenMap->GetBrowserProgramme());
    programme->SetProject(FOpenProject.get());
    {
      loaders::TProgrammeLoader loader(programme, nullptr);
      TUnit *projectUnit = programme->GetProjectUnit();
      projectUnit->SetItemKind(uint8_t(TUnitItemKind::Module));
      loader.ParseUnit(projectUnit);
      loader.LoadUsedUnits(true);
    }
    binder::TProgrammeBinder binder(programme);
    binder.Bind(true);
    return programme;
  }
  // Undoes LoadOpen roughly in reverse. It returns at once when nothing is open, so a test may
  // call it early and TearDown may call it again.
  void CloseOpen() {
    if (!FOpenMap)
      return;
    static_cast<TProgramme *>(FOpenMap->GetBrowserProgramme())->SetProject(nullptr);
    FOpenScope.reset();
    TSemanticMap::EndTransaction();
    foundation::UnregisterService<compiler::binder::TBinderServices>();
    SetOpenSemanticMap(nullptr);
    // Goes while FOpenSymbols is still alive, and marks the fixture as closed for the next
    // CloseOpen.
    FOpenMap.reset();
  }

  // Overlapping matches count, because the search resumes one character after the last match: "aa"
  // occurs twice in "aaa", at 0 and at 1.
  static int Occurrences(const std::string &text, const std::string &part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }

  std::string FFolder;
  TFixtureSink FOpenSink;
  // Units that Generate marks as forms once they are loaded.
  std::vector<std::string> FForms;
  // The warnings of the last Generate's generation run.
  std::vector<std::string> FWarnings;
  // Members are destroyed from last to first, so the order of declaration matters: the scope goes
  // before the services, the map before its symbols, and the project last of these.
  std::unique_ptr<TFixtureProject> FOpenProject;
  std::unique_ptr<foundation::TSymbolTable> FOpenSymbols;
  std::unique_ptr<TSemanticMap> FOpenMap;
  std::unique_ptr<TFixtureServices> FOpenServices;
  std::unique_ptr<TDiagnosticSinkScope> FOpenScope;
};

} // namespace bravel::compiler::codegen::test
