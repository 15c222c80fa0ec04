// An ordinary program binds and validates against the framework's units on
// both sides without an error.
#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace bravel::compiler::binder::test {

using namespace model;
namespace fs = std::filesystem;

namespace {

// The path comes from a build-time macro, so the tests read the reserved words and the framework
// units out of the source tree when they run, and need that tree to be present.
const std::string SourceRoot = BRAVEL_SOURCE_DIR;

// Objects, exceptions, strings, sets and standard routines as an ordinary
// unit uses them.
const char *const InventoryUnit = R"(unit Inventory;
interface
uses SystemClasses;
type
  TColour = (Red, Green, Blue);
  TColours = set of TColour;
  EInventoryError = class(Exception);
  TItem = class(TObject)
  private
    FName: String;
    FCount: Integer;
    FColours: TColours;
  public
    constructor Create(const AName: String; ACount: Integer);
    destructor Destroy; override;
    function Describe: String; virtual;
    property Name: String read FName;
    property Count: Integer read FCount write FCount;
  end;

function Total(Items: TList): Integer;
function Summary(Names: TStringList): String;

implementation

constructor TItem.Create(const AName: String; ACount: Integer);
begin
  inherited Create;
  if Trim(AName) = '' then
    raise EInventoryError.Create('An item needs a name');
  FName := AName;
  FCount := ACount;
  Include(FColours, Red);
  Include(FColours, Blue);
  Exclude(FColours, Green);
end;

destructor TItem.Destroy;
begin
  inherited Destroy;
end;

function TItem.Describe: String;
var
  I: Integer;
  Letters: String;
begin
  Letters := '';
  for I := 1 to Length(FName) do
    if Odd(I) then
      Letters := Letters + UpCase(FName[I]);
  Result := Format('%s: %d', [UpperCase(FName), FCount]) + ' ' + Letters;
  if Green in FColours then
    Result := Result + ' (green)';
  if Pos('X', Result) > 0 then
    Result := Copy(Result, 1, Length(Result) - 1);
  if ClassName <> 'TItem' then
    Result := Result + ClassName;
end;

function Total(Items: TList): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to Items.Count - 1 do
    Inc(Result, TItem(Items[I]).Count);
end;

function Summary(Names: TStringList): String;
var
  I, Value: Integer;
  Item: TItem;
begin
  Result := '';
  for I := 0 to Names.Count - 1 do
  begin
    Item := TItem.Create(Names[I], StrToIntDef(Names.Values[Names[I]], 0));
    try
      try
        Value := StrToInt(IntToStr(Item.Count));
      except
        on E: EConvertError do
          Value := Length(E.Message);
      end;
      Result := Result + Item.Describe + IntToStr(Value) + ';';
      if Item is TItem then
        Dec(Value);
      Result := Result + Chr(Ord('A') + Value mod 26);
    finally
      FreeAndNil(Item);
    end;
  end;
  if Assigned(Names) and (Length(Result) > 0) then
    Result := LowerCase(Result);
end;

end.
)";

// Gives each test its own symbol table, semantic map and on-disk project, and turns a
// load-and-bind run into one string of error lines, so that an empty string means success.
class FrameworkBinding : public ::testing::Test {
protected:
  // The order matters: the reserved words file is named before anything is parsed, the map is
  // built on the symbol table and opened before its write transaction begins, and the project
  // comes last.
  void SetUp() override {
    frontend::SetReservedWordsFile(SourceRoot + "/compiler/frontend/System/ReservedWords.txt");
    foundation::RecordMainThread();
    StartSemanticMapCollector();
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Tests within one process share the name, so the folder is emptied here and removed again in
    // TearDown.
    FFolder = fs::path(::testing::TempDir()) / ("framework_binding_" + std::to_string(::getpid()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
    // Each stream is a temporary that ends with its statement, which flushes and closes the file
    // before a loader can read it.
    std::ofstream(FFolder / "Demo.pas") << "program Demo;\nuses Inventory;\nbegin\nend.\n";
    std::ofstream(FFolder / "Inventory.pas") << InventoryUnit;
    FSymbols = std::make_unique<foundation::TSymbolTable>();
    FMap = std::make_unique<TSemanticMap>(ProgrammeHooks("Demo"), FSymbols.get());
    SetOpenSemanticMap(FMap.get());
    // A failure here leaves SetUp at once and the test body is skipped, but TearDown still runs,
    // so it has to cope with a project that was never created.
    ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
    FProject = std::make_unique<loaders::TFolderProject>(FFolder.string(), "Demo");
    FProject->SetFrameworkRoot(SourceRoot + "/framework");
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the transaction ends while the map is still there, and the map is
    // unset as the open one before it is released.
    TSemanticMap::EndTransaction();
    SetOpenSemanticMap(nullptr);
    FMap.reset();
    // Repeats until a pass collects nothing. This comes before the symbol table goes, because the
    // map was given only a raw pointer to it.
    while (CollectSemanticMapsNow() > 0) {
    }
    FSymbols.reset();
    StopSemanticMapCollector();
    fs::remove_all(FFolder);
  }

  // Loads the project's program with what it uses on one side and binds it;
  // the errors as lines.
  std::string LoadAndBind(TProgramme *programme) {
    // The programme gets a bare pointer, so each test sets it back to nullptr once it is done with
    // that side.
    programme->SetProject(FProject.get());
    TCollectingDiagnosticSink sink;
    {
      // The inner block ends the binder, the loader and then the scope before the errors are read.
      // Because the scope opens first, errors from parsing land in the same sink as those from
      // binding.
      TDiagnosticSinkScope scope(&sink);
      loaders::TProgrammeLoader loader(programme, nullptr);
      loader.ParseUnit(programme->GetProjectUnit());
      loader.LoadUsedUnits(true);
      TProgrammeBinder binder(programme);
      binder.Bind(false);
    }
    std::string errors;
    for (const auto &error : sink.Errors)
      errors += loaders::DiagnosticLine(*error) + "\n";
    return errors;
  }

  fs::path FFolder;
  std::unique_ptr<foundation::TSymbolTable> FSymbols;
  std::unique_ptr<TSemanticMap> FMap;
  std::unique_ptr<loaders::TFolderProject> FProject;
};

} // namespace

// Both sides are bound in turn within one map and one transaction, from the same two source files.
// Comparing with an empty string makes a failure print the error lines themselves.
TEST_F(FrameworkBinding, OrdinaryProgramBindsWithoutErrorsOnBothSides) {
  for (auto *entity : {FMap->GetServerProgramme(), FMap->GetBrowserProgramme()}) {
    auto *programme = static_cast<TProgramme *>(entity);
    SCOPED_TRACE(programme->IsServerSide() ? "server" : "browser");
    EXPECT_EQ(LoadAndBind(programme), "");
    // Every name of the program found its declaration.
    TUnit *unit = programme->FindUnit("Inventory");
    // Stops the whole test when the unit is missing, since the walk below would dereference null;
    // the browser side is then not tried.
    ASSERT_NE(unit, nullptr);
    std::string unbound;
    // A second check that does not rely on reporting: it walks the entities of Inventory and
    // gathers the references still waiting for a declaration. One left over named Foo would give
    // "Foo " and fail with that name shown.
    unit->ForEach([&](TCodeEntity *entity) {
      if (auto *reference = EntityAs<TReference>(entity); reference && reference->NeedsBinding())
        unbound += reference->GetName() + " ";
    });
    EXPECT_EQ(unbound, "");
    programme->SetProject(nullptr);
  }
}

// Every unit of each side's framework folder, with what it uses, binds and
// validates cleanly: each name a framework declaration uses is declared.
TEST_F(FrameworkBinding, EveryFrameworkUnitBindsWithoutErrors) {
  for (auto *entity : {FMap->GetServerProgramme(), FMap->GetBrowserProgramme()}) {
    auto *programme = static_cast<TProgramme *>(entity);
    const std::string side = programme->IsServerSide() ? "server" : "browser";
    SCOPED_TRACE(side);
    std::string uses;
    // Directory order is unspecified, so the uses list, and with it the load order, can differ
    // between machines. A missing folder throws here and fails the test.
    for (const auto &entry : fs::directory_iterator(SourceRoot + "/framework/" + side)) {
      // Searching backwards from position 0 can only match at the start, so it works as a prefix
      // test: "rtFoo" gives 0 and is skipped, while "SystemClasses" gives npos and is kept. The
      // comparison is case-sensitive.
      const std::string stem = entry.path().stem().string();
      // The fpc units ("rt*", and "_System*" that generated units name) are not the dialect's.
      if (entry.path().extension() == ".pas" && stem.rfind("rt", 0) != 0 && stem.rfind('_', 0) != 0 &&
          stem != "System")
        uses += (uses.empty() ? "" : ", ") + stem;
    }
    // Replaces the program SetUp wrote, and does so again for the second side. Stems A and B give
    // "uses A, B;", so Inventory is no longer named. It must be written before LoadAndBind, which
    // parses the project unit.
    std::ofstream(FFolder / "Demo.pas") << "program Demo;\nuses " << uses << ";\nbegin\nend.\n";
    EXPECT_EQ(LoadAndBind(programme), "");
    programme->SetProject(nullptr);
  }
}

} // namespace bravel::compiler::binder::test
