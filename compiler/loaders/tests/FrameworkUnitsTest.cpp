// The framework folder's units load on their side with no diagnostics, and a
// folder project finds them after its own folder.
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bravel::compiler::loaders::test {

using namespace model;
namespace fs = std::filesystem;

namespace {

const std::string FrameworkRoot = std::string(BRAVEL_SOURCE_DIR) + "/framework";

// The units in the dialect of one side's folder (the fpc units "rt*" and
// "_System*", which generated units name, are not among them).
std::vector<std::string> DialectUnits(const std::string &side) {
  std::vector<std::string> units;
  for (const auto &entry : fs::directory_iterator(FrameworkRoot + "/" + side)) {
    const std::string stem = entry.path().stem().string();
    if (entry.path().extension() == ".pas" && stem.rfind("rt", 0) != 0 && stem.rfind('_', 0) != 0)
      units.push_back(stem);
  }
  std::sort(units.begin(), units.end());
  return units;
}

std::string ReadText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class FrameworkUnits : public ::testing::Test {
protected:
  void SetUp() override {
    frontend::SetReservedWordsFile(FrameworkRoot + "/../compiler/frontend/System/ReservedWords.txt");
    foundation::RecordMainThread();
    StartSemanticMapCollector();
    FFolder = fs::path(::testing::TempDir()) / ("framework_units_" + std::to_string(::getpid()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
    FSymbols = std::make_unique<foundation::TSymbolTable>();
    FMap = std::make_unique<TSemanticMap>(ProgrammeHooks("Demo"), FSymbols.get());
    SetOpenSemanticMap(FMap.get());
    ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
    FProject = std::make_unique<TFolderProject>(FFolder.string(), "Demo");
    FProject->SetFrameworkRoot(FrameworkRoot + "/");
    for (TProgramme *programme : {Server(), Browser()})
      programme->SetProject(FProject.get());
  }
  void TearDown() override {
    TSemanticMap::EndTransaction();
    SetOpenSemanticMap(nullptr);
    FMap.reset();
    while (CollectSemanticMapsNow() > 0) {
    }
    FSymbols.reset();
    fs::remove_all(FFolder);
  }

  TProgramme *Server() { return static_cast<TProgramme *>(FMap->GetServerProgramme()); }
  TProgramme *Browser() { return static_cast<TProgramme *>(FMap->GetBrowserProgramme()); }
  void Write(const std::string &file, const std::string &text) { std::ofstream(FFolder / file) << text; }

  // Loads the project's program and every unit it reaches on one side; the
  // diagnostics as lines.
  std::string LoadProgramme(TProgramme *programme) {
    TCollectingDiagnosticSink sink;
    {
      TDiagnosticSinkScope scope(&sink);
      TProgrammeLoader loader(programme, nullptr);
      loader.ParseUnit(programme->GetProjectUnit());
      loader.LoadUsedUnits(true);
    }
    std::string lines;
    for (const auto &error : sink.Errors)
      lines += DiagnosticLine(*error) + "\n";
    for (const auto &warning : sink.Warnings)
      lines += DiagnosticLine(*warning) + "\n";
    return lines;
  }

  fs::path FFolder;
  std::unique_ptr<foundation::TSymbolTable> FSymbols;
  std::unique_ptr<TSemanticMap> FMap;
  std::unique_ptr<TFolderProject> FProject;
};

} // namespace

// A program that uses every unit of a side's folder: each unit, and what it
// uses in turn, loads without a diagnostic.
TEST_F(FrameworkUnits, EveryUnitOfEachSideLoadsWithoutDiagnostics) {
  for (const bool serverSide : {true, false}) {
    const std::vector<std::string> units = DialectUnits(serverSide ? "server" : "browser");
    ASSERT_GT(units.size(), 5u);
    std::string uses;
    for (const std::string &unit : units)
      if (unit != "System")
        uses += (uses.empty() ? "" : ", ") + unit;
    Write("Demo.pas", "program Demo;\nuses " + uses + ";\nbegin\nend.\n");
    TProgramme *programme = serverSide ? Server() : Browser();
    EXPECT_EQ(LoadProgramme(programme), "") << (serverSide ? "server" : "browser");
    ASSERT_NE(programme->GetSystemUnit(), nullptr);
    for (const std::string &unit : units)
      EXPECT_NE(programme->FindUnit(unit), nullptr) << unit;
  }
}

// The implicit uses of every kind of unit name units the framework holds.
TEST_F(FrameworkUnits, ImplicitUsesOfEveryItemKindAreInTheFramework) {
  for (const bool serverSide : {true, false}) {
    const std::vector<std::string> units = DialectUnits(serverSide ? "server" : "browser");
    TProgramme *programme = serverSide ? Server() : Browser();
    for (uint8_t kind = 0; kind <= uint8_t(TUnitItemKind::Widget); ++kind) {
      auto *unit = new TUnit(programme, TUnitItemKind(kind), "", true, TUnitLanguage::Pascal, "Shapes");
      for (const std::string &name : programme->GetImplicitUses(unit))
        EXPECT_TRUE(std::any_of(units.begin(), units.end(), [&](const std::string &have) {
          return rtl::SameText(have, name);
        })) << name << " of kind " << int(kind) << (serverSide ? " (server)" : " (browser)");
      ReleaseEntity(unit);
    }
  }
}

// An ordinary unit of the project folder binds its names against the
// framework on both sides: it loads cleanly and the System unit is found.
TEST_F(FrameworkUnits, OrdinaryUnitLoadsOnBothSides) {
  Write("Demo.pas", "program Demo;\nuses Shapes;\nbegin\nend.\n");
  Write("Shapes.pas", R"(unit Shapes;
interface
type
  TShape = class
  private
    FName: String;
  public
    constructor Create(const AName: String);
    function Describe: String; virtual;
  end;
  EShapeError = class(Exception);
implementation
constructor TShape.Create(const AName: String);
begin
  FName := Trim(AName);
  if FName = '' then
    raise EShapeError.Create('no name');
end;
function TShape.Describe: String;
begin
  Result := UpperCase(FName) + ' ' + IntToStr(Length(FName));
end;
end.
)");
  for (TProgramme *programme : {Server(), Browser()}) {
    EXPECT_EQ(LoadProgramme(programme), "");
    TUnit *system = programme->GetSystemUnit();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetName(), "System");
    EXPECT_NE(programme->FindSystemDeclaration("tobject"), nullptr);
    // The string type carries the reserved word as its name.
    EXPECT_NE(EntityAs<TPrimitiveType>(programme->FindSystemDeclaration("string")), nullptr);
    EXPECT_NE(programme->FindUnit("Shapes"), nullptr);
    EXPECT_EQ(FProject->ReadCount("Shapes"), programme == Server() ? 1 : 2);
  }
}

namespace {

// The External a declaration of the unit carries: a type, a constant or a
// routine of the unit's interface; "(none)" when there is no such
// declaration.
std::string ExternalOf(TProgramme *programme, const std::string &unitName, const std::string &name) {
  TUnit *unit = programme->FindUnit(unitName);
  TBlock *block = unit ? unit->GetBlock() : nullptr;
  if (!block)
    return "(none)";
  TAbstractCodeEntity *found = block->GetTypes()->FindByName(name);
  if (!found)
    found = block->GetConstants()->FindByName(name);
  if (!found)
    found = block->GetFunctionDeclarations()->FindByName(name);
  auto *declaration = EntityAs<TDeclaration>(found);
  std::string value = "(none)";
  if (declaration && declaration->HasAttribute("External"))
    declaration->GetAttribute("External", value);
  return value;
}

} // namespace

// The declarations both sides take from the framework's shared text name
// the module of their own side: the unit's, or on the server the Free
// Pascal unit the text names for a group; what one side alone declares is
// on that side only.
TEST_F(FrameworkUnits, SharedDeclarationsNameTheModuleOfTheirSide) {
  Write("Demo.pas", "program Demo;\nuses SystemUtilities, SystemClasses, SystemActions;\nbegin\nend.\n");
  struct TCase {
    bool ServerSide;
    const char *Unit, *Name, *External;
  } cases[] = {
      {true, "System", "Integer", "System"},          {false, "System", "Integer", "system"},
      {true, "System", "TReplaceFlag", "SysUtils"},   {false, "System", "TReplaceFlag", "system"},
      {true, "System", "TIntegerDynArray", "Types"},  {true, "System", "TBytes", "SysUtils"},
      {true, "System", "TObject", "System"},          {true, "System", "TSerializer", "rtserial"},
      {true, "System", "Exception", "SysUtils"},      {true, "System", "UnsupportedOperationException", "SysUtils"},
      {true, "System", "MaxInt", "System"},           {true, "System", "PathDelim", "SysUtils"},
      {true, "System", "LineEnding", "System"},       {true, "System", "Assigned", "System"},
      {true, "System", "FreeAndNil", "SysUtils"},     {true, "System", "Supports", "SysUtils"},
      {true, "System", "Abs", "System"},              {true, "System", "IntToStr", "SysUtils"},
      {false, "System", "IntToStr", "system"},        {true, "System", "Halt", "System"},
      {true, "System", "Text", "System"},             {false, "System", "Text", "(none)"},
      {false, "System", "TArray", "system"},          {true, "System", "TArray", "(none)"},
      {true, "SystemClasses", "TStringList", "Classes"},
      {true, "SystemClasses", "TObjectList", "Contnrs"},
      {false, "SystemClasses", "TObjectList", "systemclasses"},
      {false, "SystemClasses", "TableProvider", "systemclasses"},
      {true, "SystemUtilities", "NilDateTime", "rtutils"},
      {true, "SystemUtilities", "LeftStr", "StrUtils"},
      {true, "SystemUtilities", "RemoveQuoteMark", "rtutils"},
      {true, "SystemUtilities", "HTMLEncode", "rtutils"},
      {false, "SystemUtilities", "HTMLEncode", "(none)"},
      {true, "SystemUtilities", "IncDay", "DateUtils"},
      {true, "SystemUtilities", "UTCNow", "rtutils"},
      {true, "SystemUtilities", "Log10", "Math"},
      {false, "SystemUtilities", "Log10", "systemutilities"},
      {true, "SystemActions", "TActionList", "rtactions"},
      {false, "SystemActions", "TActionList", "systemactions"},
  };
  for (TProgramme *programme : {Server(), Browser()})
    ASSERT_EQ(LoadProgramme(programme), "");
  for (const TCase &c : cases)
    EXPECT_EQ(ExternalOf(c.ServerSide ? Server() : Browser(), c.Unit, c.Name), c.External)
        << c.Unit << "." << c.Name << (c.ServerSide ? " (server)" : " (browser)");
  // The dialects' spellings are written as the type they name on the
  // server only.
  for (TProgramme *programme : {Server(), Browser()}) {
    TDeclaration *spelling = programme->FindSystemDeclaration("int");
    ASSERT_NE(spelling, nullptr);
    std::string mapTo;
    EXPECT_EQ(spelling->GetAttribute("MapTo", mapTo), programme == Server());
    EXPECT_EQ(mapTo, programme == Server() ? "LongInt" : "");
  }
}

// A side's unit includes text from the framework's shared folder; a bare
// External there names the including unit's module, or the module a
// directive names from there on, until one without a name; in a unit that
// names no module a bare External stays as written.
TEST_F(FrameworkUnits, BareExternalTakesTheIncludingUnitsModule) {
  const fs::path root = FFolder / "framework";
  for (const char *folder : {"server", "browser", "shared"})
    fs::create_directories(root / folder);
  for (const auto &entry : fs::directory_iterator(FrameworkRoot + "/shared"))
    fs::copy_file(entry.path(), root / "shared" / entry.path().filename());
  std::ofstream(root / "shared" / "Both.inc") << R"(type
  TOne = class
  end; ['External'];
  {$IFDEF Server}{$EXTERNAL rtother}{$ENDIF}
  TTwo = class
  end; ['External'];
  {$EXTERNAL}
  TThree = class
  end; ['External', 'Note=kept'];
)";
  std::ofstream(root / "server" / "Both.pas")
      << "unit Both; ['External=rtboth'];\ninterface\n{$I Both.inc}\nimplementation\nend.\n";
  std::ofstream(root / "browser" / "Both.pas")
      << "unit Both; ['External=bothjs'];\ninterface\n{$I Both.inc}\nimplementation\nend.\n";
  FProject->SetFrameworkRoot(root.string());
  FProject->SetSideFolders({(root / "server").string(), FrameworkRoot + "/server", FrameworkRoot + "/server/fpc"},
                           {(root / "browser").string(), FrameworkRoot + "/browser"});
  Write("Demo.pas", "program Demo;\nuses Both, Plain;\nbegin\nend.\n");
  Write("Plain.pas", "unit Plain;\ninterface\ntype\n  TBare = class\n  end; ['External'];\nimplementation\nend.\n");
  for (TProgramme *programme : {Server(), Browser()}) {
    const bool server = programme == Server();
    ASSERT_EQ(LoadProgramme(programme), "") << (server ? "server" : "browser");
    EXPECT_EQ(ExternalOf(programme, "Both", "TOne"), server ? "rtboth" : "bothjs");
    EXPECT_EQ(ExternalOf(programme, "Both", "TTwo"), server ? "rtother" : "bothjs");
    EXPECT_EQ(ExternalOf(programme, "Both", "TThree"), server ? "rtboth" : "bothjs");
    EXPECT_EQ(ExternalOf(programme, "Plain", "TBare"), "");
  }
}

// Where a folder project finds a unit for each side.
TEST_F(FrameworkUnits, FolderProjectSearchesItsFolderThenTheSideFolder) {
  Write("SystemClasses.pas", "unit SystemClasses;\ninterface\nimplementation\nend.\n");
  struct TCase {
    const char *Name;
    bool ServerSide;
    std::string Expected; // file under the project folder, or side folder
  } cases[] = {
      {"SystemClasses", true, "project"},   // the project's own file comes first
      {"SystemClasses", false, "project"},
      {"systemdatabase", true, "server"},   // found ignoring case
      {"SystemDatabase", false, ""},        // server-only unit
      {"SystemDOM", false, "browser"},
      {"SystemDOM", true, ""},              // browser-only unit
      {"../server/System", true, ""},       // a name never holds a folder
      {"Missing", true, ""},
  };
  for (const TCase &c : cases) {
    const std::string file = FProject->FileOf(c.Name, c.ServerSide);
    std::string where;
    if (!file.empty())
      where = fs::path(file).parent_path() == FFolder ? "project" : fs::path(file).parent_path().filename().string();
    EXPECT_EQ(where, c.Expected) << c.Name << (c.ServerSide ? " (server)" : " (browser)");
    uint8_t kind = 0xFF, language = 0xFF;
    EXPECT_EQ(FProject->FindModuleFile(c.Name, c.ServerSide, kind, language), !c.Expected.empty()) << c.Name;
    if (!c.Expected.empty()) {
      EXPECT_EQ(kind, uint8_t(TUnitItemKind::Module));
      EXPECT_EQ(language, 0);
    }
  }
}

// The build places the framework beside the program, file for file: both
// sides' units and the text they share.
TEST(FrameworkInstall, BuildCopiesBothSidesBesideTheProgram) {
  const fs::path installed = BRAVEL_FRAMEWORK_OUTPUT;
  for (const char *side : {"server", "browser", "shared"}) {
    int files = 0;
    for (const auto &entry : fs::directory_iterator(FrameworkRoot + "/" + side)) {
      if (entry.path().extension() != ".pas" && entry.path().extension() != ".inc")
        continue;
      ++files;
      const fs::path copy = installed / side / entry.path().filename();
      ASSERT_TRUE(fs::exists(copy)) << copy;
      EXPECT_EQ(ReadText(copy), ReadText(entry.path())) << copy;
    }
    EXPECT_GT(files, 0) << side;
  }
}

} // namespace bravel::compiler::loaders::test
