// A semantic map whose server programme is loaded from sources held in
// memory (a small System unit included), bound in the three passes of a
// programme binding, with a sink that keeps what loading and binding
// report.
#pragma once

#include "compiler/binder/DeclarationBinder.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/SideObjects.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bravel::compiler::binder::test {

using namespace model;

// Stops the collector before the process ends.
class BinderCollectorEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt");
  }
  void TearDown() override { StopSemanticMapCollector(); }
};
inline ::testing::Environment *const GBinderCollectorEnvironment =
    ::testing::AddGlobalTestEnvironment(new BinderCollectorEnvironment);

// The least System unit the binder's tests need: the base types, TObject
// and an exception class.
inline constexpr const char *BinderSystemUnit = R"(unit System;
interface
type
  Integer = primitive;
  Real = primitive;
  Char = primitive;
  "String" = primitive;
  Pointer = primitive;
  Boolean = (False, True);
  TObject = class
    constructor Create;
    destructor Destroy; virtual;
    procedure Free;
    function ClassName: String;
  end;
  Exception = class(TObject)
    Message: String;
    constructor Create(const Msg: String);
  end;
procedure Writeln(const S: String);
function IntToStr(Value: Integer): String;
function Ord(Value: Integer): Integer;
procedure New(var P: Pointer);
implementation
constructor TObject.Create; begin end;
destructor TObject.Destroy; begin end;
procedure TObject.Free; begin end;
function TObject.ClassName: String; begin Result := ''; end;
constructor Exception.Create(const Msg: String); begin Message := Msg; end;
procedure Writeln(const S: String); begin end;
function IntToStr(Value: Integer): String; begin Result := ''; end;
function Ord(Value: Integer): Integer; begin Result := Value; end;
procedure New(var P: Pointer); begin end;
end.
)";

// Sources by unit name (any case), each a code module of both sides in the
// language given when it was added.
class TBinderProject : public TProgrammeProject {
public:
  std::string GetName() const override { return "Demo"; }
  bool HasServerSide() const override { return true; }
  runtime::TVappType GetVappType() const override { return runtime::TVappType::wvStandAlone; }
  std::string GetTargetPlatform() const override { return "Linux"; }
  std::string GetOption(std::string_view) const override { return {}; }
  std::string GetProjectFolder() const override { return {}; }
  std::vector<TProgrammeItem> GetItems() const override { return {}; }
  bool FindModuleFile(std::string_view name, bool, uint8_t &kind, uint8_t &language) const override {
    auto found = Sources.find(rtl::LowerCase(std::string(name)));
    if (found == Sources.end())
      return false;
    kind = uint8_t(TUnitItemKind::Module);
    language = found->second.Language;
    return true;
  }
  bool SourceExists(std::string_view name, bool) const override {
    return Sources.count(rtl::LowerCase(std::string(name))) > 0;
  }
  bool GetSourceCode(std::string_view name, bool, std::string &text) const override {
    auto found = Sources.find(rtl::LowerCase(std::string(name)));
    if (found == Sources.end())
      return false;
    text = found->second.Text;
    return true;
  }
  bool GetSourceModuleKind(std::string_view, bool, uint8_t &) const override { return false; }

  struct TSource {
    std::string Text;
    uint8_t Language = 0;
  };
  void Add(const std::string &name, std::string text, TUnitLanguage language) {
    Sources[rtl::LowerCase(name)] = {std::move(text), uint8_t(language)};
  }
  std::map<std::string, TSource> Sources;
};

class BinderFixture : public ::testing::Test {
protected:
  void SetUp() override {
    foundation::RecordMainThread();
    StartSemanticMapCollector();
    FSymbols = std::make_unique<foundation::TSymbolTable>();
    FMap = std::make_unique<TSemanticMap>(ProgrammeHooks("Demo"), FSymbols.get());
    SetOpenSemanticMap(FMap.get());
    ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
    FServer = static_cast<TProgramme *>(FMap->GetServerProgramme());
    FServer->SetProject(&FProject);
    FSink.Errors.clear();
    FSink.Warnings.clear();
    FSinkScope = std::make_unique<TDiagnosticSinkScope>(&FSink);
    FProject.Add("System", BinderSystemUnit, TUnitLanguage::Pascal);
    FProject.Add("SystemHelperMethods", "unit SystemHelperMethods;\ninterface\nimplementation\nend.\n",
                 TUnitLanguage::Pascal);
    FProject.Add("SystemConnectorsIBO", "unit SystemConnectorsIBO;\ninterface\nimplementation\nend.\n",
                 TUnitLanguage::Pascal);
  }
  void TearDown() override {
    FSinkScope.reset();
    TSemanticMap::EndTransaction();
    SetOpenSemanticMap(nullptr);
    FMap.reset();
    while (CollectSemanticMapsNow() > 0) {
    }
    FSymbols.reset();
  }

  void AddSource(const std::string &name, const std::string &text, TUnitLanguage language = TUnitLanguage::Pascal) {
    FProject.Add(name, text, language);
  }

  // Loads the System unit, then the named units in order, then whatever
  // their uses lists name. Answers the units named, in order. Loading must
  // report nothing: a test of binding starts from sources that parse.
  std::vector<TUnit *> Load(const std::vector<std::string> &names) {
    loaders::TProgrammeLoader loader(FServer, nullptr);
    loader.ParseUnit(FServer->CreateUnit("System"));
    std::vector<TUnit *> units;
    for (const std::string &name : names) {
      TUnit *unit = FServer->CreateUnit(name);
      loader.ParseUnit(unit);
      units.push_back(unit);
    }
    loader.LoadUsedUnits(true);
    EXPECT_TRUE(FSink.Errors.empty()) << (FSink.Errors.empty() ? "" : FSink.Errors.front()->Message());
    FSink.Errors.clear();
    FSink.Warnings.clear();
    return units;
  }

  // The three passes of a programme binding over every unit of the
  // programme: type names silently, everything silently, then everything
  // reporting. With sideTables the unit and class lookup tables are kept
  // for the whole binding, as a programme binding keeps them.
  void BindAll(bool sideTables) {
    if (sideTables)
      AcquireScratchTables();
    std::vector<std::vector<TReference *>> lists;
    for (int32_t at = 0; at < EntityListCount(FServer->GetUnits()); ++at) {
      std::vector<TReference *> references;
      FServer->GetUnits()->Item<TUnit>(at)->CollectReferences(references);
      lists.push_back(std::move(references));
    }
    for (int pass = 1; pass <= 3; ++pass)
      for (const std::vector<TReference *> &references : lists)
        for (TReference *reference : references) {
          TReference *current = static_cast<TReference *>(const_cast<TAbstractCodeEntity *>(reference->GetCurrent()));
          if (!current->NeedsBinding())
            continue;
          if (pass == 1 && (current->GetEntityKind() != TEntityKind::Reference || !current->IsTypeReference() ||
                            current->HasPrevious()))
            continue;
          BindReference(current, bmAll, pass == 3);
        }
    if (sideTables) {
      FServer->ClearLookupTables();
      FreeSideObjectsOfCurrentContext();
      ReleaseScratchTables();
    }
  }

  // The parts of the unit named name (ignoring case) on a line (1-based;
  // 0: any line), in position order.
  std::vector<TReference *> Parts(TUnit *unit, const std::string &name, int line = 0) {
    std::vector<TReference *> references, found;
    unit->CollectReferences(references);
    for (TReference *reference : references)
      if (rtl::SameText(reference->GetName(), name) && (line == 0 || reference->GetStartLine() + 1 == line))
        found.push_back(reference);
    return found;
  }
  // The only such part; a test fails when there is not exactly one.
  TReference *Part(TUnit *unit, const std::string &name, int line = 0) {
    std::vector<TReference *> found = Parts(unit, name, line);
    EXPECT_EQ(found.size(), 1u) << name << " on line " << line;
    return found.empty() ? nullptr : found.front();
  }

  // What a part is bound to: "Unit.Class Name" of the declaration ("Nil"
  // when unbound), e.g. "units.TVariable Count".
  static std::string Target(const TReference *reference) {
    if (!reference || !reference->IsResolved())
      return "Nil";
    const TCodeEntity *declaration = reference->GetDeclaration();
    const TUnit *unit = declaration->GetUnit();
    const auto *named = EntityAs<TDeclaration>(declaration);
    return (unit ? unit->GetName() : std::string("?")) + "." + declaration->GetClassName() + " " +
           (named ? named->GetName() : std::string());
  }

  // Every error and warning as "unit(line): text" (1-based line), errors
  // first, in arrival order.
  std::vector<std::string> Diagnostics() const {
    std::vector<std::string> lines;
    for (const auto *list : {&FSink.Errors, &FSink.Warnings})
      for (const auto &diagnostic : *list)
        lines.push_back(diagnostic->Location().Source.Name + "(" + std::to_string(diagnostic->Location().Line + 1) +
                        "): " + diagnostic->Message());
    return lines;
  }

  TBinderProject FProject;
  std::unique_ptr<foundation::TSymbolTable> FSymbols;
  std::unique_ptr<TSemanticMap> FMap;
  TProgramme *FServer = nullptr;
  TCollectingDiagnosticSink FSink;
  std::unique_ptr<TDiagnosticSinkScope> FSinkScope;
};

} // namespace bravel::compiler::binder::test
