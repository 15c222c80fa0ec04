// The validator's checks against project data: a project of forms,
// reports, tables and queries, and the units of its programmes.
#include "CompilerFixture.h"

#include <map>

#include "compiler/build/DBCache.h"
#include "project/compilation/ValidatorActions.h"
#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBTableExtensionBlock.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/tests/TestEngine.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SymbolTable.h"
#include "project/ItemKinds.h"
#include "project/ProjectManager.h"

namespace bravel::compiler::build::testing {
namespace {

using namespace model;

// Kind belongs to the base class, so the constructor body sets it rather than the initializer
// list. The checks can then meet an item of whichever kind a test needs without a designer behind
// it.
class TDocumentItem : public project::TBRProjectItem {
public:
  TDocumentItem(project::TBRProject *owner, std::string name, uint8_t kind) : TBRProjectItem(owner, std::move(name)) {
    Kind = kind;
  }
};

// The web document data of the test's items, by item name.
std::map<std::string, TWebDocumentData> GValidatorDocuments;

// Answers from GValidatorDocuments by exact item name. A name that is absent there gives false and
// leaves data untouched, which is how a test makes an item that is no web document.
class TValidatorDocuments final : public TWebDocumentDataLookup {
public:
  bool LookUpWebDocument(project::TBRProjectItem &item, TWebDocumentData &data) override {
    auto found = GValidatorDocuments.find(item.GetName());
    if (found == GValidatorDocuments.end())
      return false;
    data = found->second;
    return true;
  }
};
TValidatorDocuments GDocumentLookup;

// Holds one open semantic map with a server and a browser programme, next to a project of named
// items. Tests describe a document in GValidatorDocuments, add units to a programme, and then ask
// FChecks about those units.
class ValidatorActionsTest : public TCompilerTest {
protected:
  void SetUp() override {
    TCompilerTest::SetUp();
    // The services are registered by address: FManager lives in the fixture, so TearDown has to
    // unregister it before the fixture goes.
    foundation::RegisterService<project::TProjectManager>(&FManager);
    FManager.Project = Project.get();
    // These names are the whole project. Names used in the tests but not listed here, such as
    // Missing, Gone and Lost, produce the "not found" messages.
    for (const auto &[name, kind] : {std::pair<const char *, uint8_t>{"Orders", project::ikForm},
                                     {"Lines", project::ikForm},
                                     {"Summary", project::ikReport},
                                     {"Totals", project::ikReport},
                                     {"Customers", project::ikTable},
                                     {"Regions", project::ikQuery}})
      Project->AddItem(std::make_unique<TDocumentItem>(Project.get(), name, kind));
    foundation::RegisterService<TWebDocumentDataLookup>(&GDocumentLookup);
    // The map is global and outlives a test, so entries left by an earlier one would otherwise
    // describe the documents of the next.
    GValidatorDocuments.clear();

    StartSemanticMapCollector();
    FSymbols = std::make_unique<foundation::TSymbolTable>();
    FMap = std::make_unique<TSemanticMap>(ProgrammeHooks("App"), FSymbols.get());
    SetOpenSemanticMap(FMap.get());
    // The write transaction stays open for the whole test body, since the tests add units and
    // classes to the map; TearDown ends it.
    ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
    FServer = static_cast<TProgramme *>(FMap->GetServerProgramme());
    FBrowser = static_cast<TProgramme *>(FMap->GetBrowserProgramme());
  }
  // Undoes SetUp in an order that matters: the transaction ends and the open map is withdrawn
  // before the map is released, and the symbol table goes after the collector has stopped.
  void TearDown() override {
    TSemanticMap::EndTransaction();
    SetOpenSemanticMap(nullptr);
    FMap.reset();
    // A single pass may leave maps behind, so passes are repeated until one reports that it
    // collected nothing.
    while (CollectSemanticMapsNow() > 0) {
    }
    StopSemanticMapCollector();
    FSymbols.reset();
    foundation::UnregisterService<TWebDocumentDataLookup>();
    // The manager holds a plain pointer to the project of the base fixture, whose own TearDown
    // runs last, so the pointer is cleared first.
    FManager.Project = nullptr;
    foundation::UnregisterService<project::TProjectManager>();
    TCompilerTest::TearDown();
  }

  // Creates a Pascal unit and lists it in the programme under its name symbol. Callers keep the
  // returned pointer only for the length of the test and do not delete it.
  TUnit *AddUnit(TProgramme *programme, const std::string &name, TUnitItemKind kind) {
    auto *unit = new TUnit(programme, kind, "", false, TUnitLanguage::Pascal, name);
    programme->GetUnits()->Add(unit, unit->GetNameSymbol());
    return unit;
  }

  // The table unit of the server programme with its provider class; an
  // attribute such as "WSRead=false" goes on the class.
  void AddProvider(const std::string &table, const std::string &attribute) {
    // The provider always goes into the server programme, also for the cases that check a unit of
    // the browser programme.
    TUnit *unit = AddUnit(FServer, table, TUnitItemKind::Table);
    TBlock *block = unit->GetBlock();
    auto *provider = new TClassDeclaration(block);
    // For the table Customers this gives a class CustomersProvider whose ancestor is a reference
    // named TableProvider.
    provider->SetName(table + "Provider");
    auto *parent = new TReference(provider);
    parent->SetName("TableProvider");
    provider->GetAncestors()->Add(parent, parent->GetNameSymbol());
    if (!attribute.empty())
      provider->GetAttributes()->Add(attribute);
    block->GetTypes()->Add(provider, provider->GetNameSymbol());
  }

  // Reuses the programme's unit of that name or adds one of kind Form, even for Summary, which is
  // a report item. The report case therefore differs from "unpublished single" in its project
  // item, not in the kind of its unit.
  std::string Datasource(TProgramme *programme, const std::string &name) {
    TUnit *unit = programme->FindUnit(name);
    if (!unit)
      unit = AddUnit(programme, name, TUnitItemKind::Form);
    return FChecks.ValidateDatasource(unit);
  }

  project::TProjectManager FManager;
  // Declared before FMap because the map is given a plain pointer to the table: members are
  // destroyed in reverse order, so the map goes first even without TearDown.
  std::unique_ptr<foundation::TSymbolTable> FSymbols;
  std::unique_ptr<TSemanticMap> FMap;
  // Both programmes belong to FMap, so these pointers are stale after TearDown until the next
  // SetUp fetches them again.
  TProgramme *FServer = nullptr;
  TProgramme *FBrowser = nullptr;
  TValidatorProjectChecks FChecks;
};

// A data source has to exist in either programme. Publication matters for a form in the server
// programme when its view is vmSingle or vmContinuousEditable; a vmContinuous list, a browser unit
// and a report pass with an unpublished one.
TEST_F(ValidatorActionsTest, DataSourceMustExistAndBePublishedForFormsShowingOneRecord) {
  struct TCase {
    const char *Name;
    const char *Document;
    TWebDocumentData Data;
    const char *ProviderAttribute; // nullptr: no provider unit
    bool Browser;
    const char *Expected;
  };
  // Two kinds of "nothing" differ here: an empty ProviderAttribute adds a provider class without
  // attributes, which counts as published, while nullptr adds no provider at all, which counts as
  // unpublished for a single-record form.
  const TCase cases[] = {
      {"no data source", "Orders", {"", vmSingle, ""}, nullptr, false, ""},
      {"missing", "Orders", {"Missing", vmSingle, ""}, nullptr, false, "DataSource not found: Missing"},
      {"missing in the browser", "Orders", {"Missing", vmSingle, ""}, nullptr, true, "DataSource not found: Missing"},
      {"published", "Orders", {"Customers", vmSingle, ""}, "", false, ""},
      {"unpublished single", "Orders", {"Customers", vmSingle, ""}, "WSRead=false", false,
       "DataSource is not published : Customers"},
      {"unpublished editable list", "Orders", {"Customers", vmContinuousEditable, ""}, "WSRead=false", false,
       "DataSource is not published : Customers"},
      {"unpublished list", "Orders", {"Customers", vmContinuous, ""}, "WSRead=false", false, ""},
      {"unpublished in the browser", "Orders", {"Customers", vmSingle, ""}, "WSRead=false", true, ""},
      {"no provider", "Orders", {"Customers", vmSingle, ""}, nullptr, false, "DataSource is not published : Customers"},
      {"query", "Orders", {"Regions", vmContinuous, ""}, nullptr, false, ""},
      {"report", "Summary", {"Customers", vmSingle, ""}, "WSRead=false", false, ""},
  };
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Name);
    // Gives each case a new map, so the provider of the case before is gone. The calls stay
    // balanced with the framework's own SetUp before the body and TearDown after it. The document
    // data must be set after SetUp, which clears it.
    TearDown();
    SetUp();
    GValidatorDocuments[test.Document] = test.Data;
    if (test.ProviderAttribute)
      AddProvider("Customers", test.ProviderAttribute);
    EXPECT_EQ(Datasource(test.Browser ? FBrowser : FServer, test.Document), test.Expected);
  }
}

TEST_F(ValidatorActionsTest, EachMissingSubDocumentGetsItsOwnMessage) {
  // The list is split at commas: Lines is found, the blank before Gone is not part of its name,
  // and the empty entry between the two commas gives no message.
  GValidatorDocuments["Orders"] = {"", vmSingle, "Lines, Gone,,Missing"};
  // Lines exists in the project, but as a form, so for a report it is as missing as Lost; Totals
  // is a report and is found.
  GValidatorDocuments["Summary"] = {"", vmSingle, "Totals,Lines,Lost"};
  EXPECT_EQ(FChecks.ValidateSubDocuments(AddUnit(FServer, "Orders", TUnitItemKind::Form)),
            (std::vector<std::string>{"SubForm not found: Gone", "SubForm not found: Missing"}));
  // A report finds only reports.
  EXPECT_EQ(FChecks.ValidateSubDocuments(AddUnit(FBrowser, "Summary", TUnitItemKind::Report)),
            (std::vector<std::string>{"SubReport not found: Lines", "SubReport not found: Lost"}));
}

TEST_F(ValidatorActionsTest, UnitsWithoutItemOrDocumentDataPass) {
  // Orders is given a missing data source and a missing subform on purpose: if its data were still
  // read further down, both checks would complain.
  GValidatorDocuments["Orders"] = {"Missing", vmSingle, "Gone"};
  // No project item is called Helpers, so there is nothing to look its document data up by.
  TUnit *loose = AddUnit(FServer, "Helpers", TUnitItemKind::Module);
  EXPECT_EQ(FChecks.ValidateDatasource(loose), "");
  EXPECT_TRUE(FChecks.ValidateSubDocuments(loose).empty());
  // Without the designers' lookup no item is a web document.
  foundation::UnregisterService<TWebDocumentDataLookup>();
  TUnit *orders = AddUnit(FServer, "Orders", TUnitItemKind::Form);
  EXPECT_EQ(FChecks.ValidateDatasource(orders), "");
  EXPECT_TRUE(FChecks.ValidateSubDocuments(orders).empty());
  // A table without an application database has no fields to check.
  EXPECT_EQ(FChecks.ValidateRelationshipFields(AddUnit(FServer, "Customers", TUnitItemKind::Table)), "");
}

// The project's application database: tables made by the statements, and
// relationship settings of their fields in each table's stored extension.
class ValidatorRelationshipTest : public ValidatorActionsTest {
protected:
  static void SetUpTestSuite() { Work = firebird::testing::PrepareTestEngine("validator"); }
  // Starts from an empty registry, so the Firebird driver registered here is the one that opens
  // the application database.
  void SetUp() override {
    ValidatorActionsTest::SetUp();
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
  }
  // The database is freed first, while the driver that serves it is still registered.
  void TearDown() override {
    Project->FreeAppDatabase();
    database::ClearDriverRegistry();
    ValidatorActionsTest::TearDown();
  }

  // One relationship setting of a field. RelatedTable may be empty, which stands for a
  // relationship whose table was never chosen.
  struct TLookup {
    const char *Field;
    int Kind;
    const char *RelatedTable;
  };
  // Creates the database file, opens it as the project's own and stores the settings of one table.
  // It returns void because the ASSERT macros leave the function with a plain return.
  void MakeDatabase(const std::vector<std::string> &statements, const std::string &table,
                    const std::vector<TLookup> &lookups) {
    const std::string file = Folder + "/App.Bvd";
    {
      // The inner scope closes this connection before the project opens the same file.
      firebird::TConnection connection({file, "SYSDBA", "", "UTF8"});
      connection.Create();
      for (const std::string &statement : statements)
        connection.ExecuteImmediate(statement);
    }
    Project->OpenAppDatabase(false, true);
    ASSERT_NE(Project->AppDatabase(), nullptr);
    database::TFBTableExtensionBlock block;
    for (const TLookup &lookup : lookups) {
      // Kind and related table are stored per field in one block, whose text then becomes the
      // table's description; that is where the check finds them.
      database::FBWriteRelationshipKind(block, lookup.Field, lookup.Kind);
      database::FBWriteRelatedTable(block, lookup.Field, lookup.RelatedTable);
    }
    auto *driver = dynamic_cast<database::TDBFireBird_IBO *>(Project->AppDatabase()->GetImplementation());
    ASSERT_NE(driver, nullptr);
    driver->WriteTableDescription(table, block.GetBlockText());
  }

  static std::string Work;
};
std::string ValidatorRelationshipTest::Work;

TEST_F(ValidatorRelationshipTest, FirstRelationshipFieldWithoutItsTableIsReported) {
  // Region, Branch and Owner are all faulty: Regions is a project query and not a table of the
  // database, Branch names no table, and Gone does not exist. Region is reported because it comes
  // first among the columns, although Owner stands before it in the settings.
  MakeDatabase({"CREATE TABLE \"Customers\" (\"Id\" INTEGER, \"Region\" INTEGER, \"Agent\" INTEGER, "
                "\"Branch\" INTEGER, \"Owner\" INTEGER)",
                "CREATE TABLE \"Agents\" (\"Id\" INTEGER)"},
               "Customers",
               {{"Agent", 1, "Agents"}, {"Owner", 2, "Gone"}, {"Region", 1, "Regions"}, {"Branch", 1, ""}});
  TUnit *unit = AddUnit(FServer, "Customers", TUnitItemKind::Table);
  EXPECT_EQ(FChecks.ValidateRelationshipFields(unit), "Relationship field Region: Related table is not found");
}

// In a foreground build the table is read once into the run's cache, with
// its relationship settings, and every later check of it is answered from
// there.
TEST_F(ValidatorRelationshipTest, AForegroundBuildChecksTheTableFromTheRunsCache) {
  MakeDatabase({"CREATE TABLE \"Customers\" (\"Id\" INTEGER, \"Region\" INTEGER)"}, "Customers",
               {{"Region", 1, "Regions"}});
  // Starts an empty cache for the run; FreeRunDBCache at the end keeps it from reaching later
  // tests.
  ResetRunDBCache();
  TUnit *unit = AddUnit(FServer, "Customers", TUnitItemKind::Table);
  // The first pass fills the cache and the second is answered from it; both must give the same
  // message, so the relationship settings have to be cached too.
  for (int pass = 0; pass < 2; ++pass)
    EXPECT_EQ(FChecks.ValidateRelationshipFields(unit), "Relationship field Region: Related table is not found")
        << pass;
  int reads = 0;
  // The name is in capitals although the table is Customers, so the cache must find it regardless
  // of case.
  auto again = std::make_shared<database::TDBTableDefinition>(Project->AppDatabase(), "CUSTOMERS");
  ASSERT_TRUE(CachedTableDefinition(Project->AppDatabase(), again, true,
                                    [&](database::TDatabase *, database::TDBTableDefinition &, bool) { ++reads; }));
  // The callback would run if the definition had to be read from the database. With no call
  // counted, the two fields below, Id and Region, came from the cache.
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(again->Fields.size(), 2u);
  FreeRunDBCache();
}

TEST_F(ValidatorRelationshipTest, TableWhoseRelatedTablesExistPasses) {
  MakeDatabase({"CREATE TABLE \"Customers\" (\"Id\" INTEGER, \"Agent\" INTEGER)",
                "CREATE TABLE \"Agents\" (\"Id\" INTEGER)"},
               "Customers", {{"Agent", 1, "Agents"}});
  EXPECT_EQ(FChecks.ValidateRelationshipFields(AddUnit(FServer, "Customers", TUnitItemKind::Table)), "");
  // Only table items are examined.
  EXPECT_EQ(FChecks.ValidateRelationshipFields(AddUnit(FServer, "Regions", TUnitItemKind::Query)), "");
}

// ProjectDataChecks returns a reference, so some object answers at any time; the casts tell
// whether it is the validator's. After Uninstall it must be of another type.
TEST_F(ValidatorActionsTest, InstalledChecksAreTheValidatorsUntilUninstalled) {
  ValidatorChecksStep().Install();
  EXPECT_NE(dynamic_cast<TValidatorProjectChecks *>(&binder::ProjectDataChecks()), nullptr);
  ValidatorChecksStep().Uninstall();
  EXPECT_EQ(dynamic_cast<TValidatorProjectChecks *>(&binder::ProjectDataChecks()), nullptr);
}

} // namespace
} // namespace bravel::compiler::build::testing
