// Units and programmes: unit kinds and names, global names, compiler
// directives, implicit uses, unit lookup, the marking of dependants when a
// unit is removed, and writing the main programs.
#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/SideObjects.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

// Checks programme-wide upkeep on small unit graphs built in memory. TFixtureProject stands in for
// the project: its public fields are the answers, and since the programme holds a pointer to it, a
// test can change a field between two calls and see the effect at once. The Upkeep fixture
// connects the two, makes units of a chosen kind with Unit and joins them with Uses. The tests
// then call the programme and compare flags, names, lookups or generated text with tables of
// expected rows.
class TFixtureProject : public TProgrammeProject {
public:
  std::string Name = "Shop";
  bool ServerSide = true;
  runtime::TVappType VappType = runtime::TVappType::wvStandAlone;
  std::string Platform = "Linux";
  std::string Folder;
  std::string MainForm;
  std::vector<TProgrammeItem> Items;

  std::string GetName() const override { return Name; }
  bool HasServerSide() const override { return ServerSide; }
  runtime::TVappType GetVappType() const override { return VappType; }
  std::string GetTargetPlatform() const override { return Platform; }
  // Only "MainFormName" has a value of its own; any other option reads as an empty string, so an
  // unknown name is not an error.
  std::string GetOption(std::string_view name) const override {
    return name == "MainFormName" ? MainForm : std::string();
  }
  std::string GetProjectFolder() const override { return Folder; }
  std::vector<TProgrammeItem> GetItems() const override { return Items; }
  // Knows one file, "Loose", compared with its exact case. On false the two output arguments are
  // left as they were, so a caller may read them only after true.
  bool FindModuleFile(std::string_view name, bool, uint8_t &kind, uint8_t &language) const override {
    if (name != "Loose")
      return false;
    // Kind 4 and language 2 come out as WebMethod and CSharp in UnitsAreMadeFromTheProjectsItems,
    // so the two places must change together.
    kind = 4;
    language = 2;
    return true;
  }
  // A unit without an entry has no time at all, which is different from time 0: the result is
  // false and time is not written.
  bool GetSourceTimeStamp(std::string_view name, bool, double &time) const override {
    auto found = SourceTimes.find(rtl::LowerCase(name));
    if (found == SourceTimes.end())
      return false;
    time = found->second;
    return true;
  }
  bool IsMarkedOutOfDate(std::string_view name, bool) const override {
    return OutOfDate.count(rtl::LowerCase(name)) > 0;
  }
  // By lower-case name: units keep their names in lower case.
  std::map<std::string, double> SourceTimes;
  // Keys must be put in as lower case here too, because IsMarkedOutOfDate lowers only the name it
  // is asked about.
  std::set<std::string> OutOfDate;
};

// Fields not set here keep the defaults of TProgrammeItem; tests that need a language, description
// or data source fill them in afterwards. No test in use passes a side other than 2.
TProgrammeItem Item(const char *name, uint8_t kind, uint8_t side = 2) {
  TProgrammeItem item;
  item.Name = name;
  item.Kind = kind;
  item.ModuleSide = side;
  return item;
}

class Upkeep : public ProgrammeFixture {
protected:
  void SetUp() override {
    // The base set-up has to run first, since it creates the FProgramme that the next line uses.
    ProgrammeFixture::SetUp();
    // The programme gets the address of a fixture member. That is valid through TearDown, which
    // GoogleTest runs before it destroys the fixture.
    FProgramme->SetProject(&FProject);
  }
  // Unlike AddUnit, this takes the item kind and may put the unit into another programme; null
  // means FProgramme. It does not look for an existing unit, so asking twice for one name adds two
  // units.
  TUnit *Unit(const char *name, TUnitItemKind kind, TProgramme *programme = nullptr) {
    programme = programme ? programme : FProgramme;
    auto *unit = new TUnit(programme, kind, "", false, TUnitLanguage::Pascal, name);
    programme->GetUnits()->Add(unit, unit->GetNameSymbol());
    return unit;
  }
  // user uses used, resolved; a reference in user's block bound to
  // declaration across the units.
  void Uses(TUnit *user, TUnit *used) {
    auto *entry = new TUsedUnitReference(user);
    // The name has to be set before the entry is added, because the list is given the entry's name
    // symbol as its key.
    entry->SetUnitName(used->GetName());
    entry->SetUnit(used);
    user->GetUsedUnits()->Add(entry, entry->GetUnitNameSymbol());
  }
  TFixtureProject FProject;
};

TEST_F(Upkeep, UnitNamesKindsAndModes) {
  auto *unit = new TUnit(FProgramme, TUnitItemKind::Module, "", false, TUnitLanguage::Pascal, "Foo.Bar.bkd");
  // The name ends at the first dot and is kept in lower case: "Foo.Bar.bkd" becomes "foo".
  EXPECT_EQ(unit->GetName(), "foo");
  // An unknown text falls back by kind: "other" gives 0 for a form but 1 for a report. That is why
  // "DYNAMIC" giving 0 on a report proves the text was recognised, and without regard to case.
  struct Mode {
    TUnitItemKind Kind;
    const char *Text;
    uint8_t Mode;
  } modes[] = {{TUnitItemKind::Form, "Static", 1},   {TUnitItemKind::Form, "dynamic", 0},
               {TUnitItemKind::Form, "other", 0},    {TUnitItemKind::Report, "other", 1},
               {TUnitItemKind::Report, "DYNAMIC", 0}};
  for (const Mode &m : modes) {
    TUnit *moded = Unit("Moded", m.Kind);
    moded->SetModuleMode(m.Text);
    EXPECT_EQ(moded->GetModuleMode(), m.Mode) << m.Text;
  }
  // Each row has exactly one true answer, and since all are made as forms, the name alone decides.
  // "SystemControls" and "SystemControlsSTD" share a prefix but land in different groups, so a
  // plain prefix test would not be enough.
  struct Kind {
    const char *Name;
    bool Framework, Vapp, Static, OnDemand;
  } kinds[] = {
      {"SystemControls", true, false, false, false}, {"globals", true, false, false, false},
      {"ShopVapp", false, true, false, false},       {"SystemControlsSTD", false, false, true, false},
      {"Orders", false, false, false, true},
  };
  for (const Kind &k : kinds) {
    TUnit *kinded = Unit(k.Name, TUnitItemKind::Form);
    EXPECT_EQ(kinded->IsFrameworkUnit(), k.Framework) << k.Name;
    EXPECT_EQ(kinded->IsVappUnit(), k.Vapp) << k.Name;
    EXPECT_EQ(kinded->IsStaticModule(), k.Static) << k.Name;
    EXPECT_EQ(kinded->IsLoadedOnDemand(), k.OnDemand) << k.Name;
  }
  TUnit *face = Unit("Facade", TUnitItemKind::Form);
  // Facade is a form with an ordinary name, just like Orders above, which is loaded on demand. The
  // kind text is the only thing that changes the answer.
  face->SetUnitKindText("interface Impl");
  EXPECT_FALSE(face->IsLoadedOnDemand()) << "interface units never are";
  EXPECT_TRUE(Unit("SystemX", TUnitItemKind::Module)->HasSystemPrefix());

  // Server units are written "_" + name; the project unit keeps its name.
  TNamingSwitchesScope names({true, false});
  FProgramme->ConfigureOptions(false, false, false, false);
  FProgramme->SetSystemNames(0);
  // A form named Orders is already in the list from the loop above. The duplicate does no harm
  // here, because the target name is asked of the returned unit and not through a lookup.
  EXPECT_EQ(Unit("Orders", TUnitItemKind::Table)->GetTargetName(false, false), "_orders");
  EXPECT_EQ(FProgramme->GetProjectUnit()->GetTargetName(false, false), "demo");
  EXPECT_EQ(FMain->GetUsage(), 3) << "an empty unit is never written";
  EXPECT_TRUE(FProgramme->GetProjectUnit()->IsMainUnit());
  EXPECT_TRUE(FMain->IsServerSide());
}

TEST_F(Upkeep, GlobalNamesIncludeEnumerationsDeclaredInPlace) {
  TBlock *block = FMain->GetBlock();
  // Returns the base type TDeclaration, so callers that need members of the concrete class cast
  // the result back to the class they have just created.
  auto add = [&](TNamedEntityList *list, TDeclaration *declaration, const char *name) {
    declaration->SetName(name);
    list->Add(declaration);
    return declaration;
  };
  auto *constant = add(block->GetConstants(), new TConstant(block), "Limit");
  auto *variable = add(block->GetVariables(), new TVariable(block), "Total");
  // Differs from the constant "Limit" only in case and sits in the types list, so a lookup of
  // "LIMIT" has two candidates and must settle on this one.
  auto *shadow = add(block->GetTypes(), new TRecordDeclaration(block), "limit");
  auto *colour = static_cast<TEnumeratedTypeDeclaration *>(
      add(block->GetTypes(), new TEnumeratedTypeDeclaration(block), "TColour"));
  auto *red = new TEnumeratedTypeValue(colour);
  red->SetName("Red");
  colour->GetValues()->Add(red);
  // set of (Small, Large): the element enumeration belongs to the reference.
  auto *sizes = static_cast<TSetTypeDeclaration *>(add(block->GetTypes(), new TSetTypeDeclaration(block), "TSizes"));
  auto *member = EntityAs<TContainerDeclaration>(sizes->GetMember());
  auto *element = Name(member, "");
  member->SetTypeReference(element);
  // The enumeration hangs from the reference and is not in the block's types list. A search that
  // walks only that list would find Red but miss Large.
  auto *inPlace = new TEnumeratedTypeDeclaration(element);
  auto *large = new TEnumeratedTypeValue(inPlace);
  large->SetName("Large");
  inPlace->GetValues()->Add(large);
  element->SetDeclaration(inPlace);
  // Set after the binding, because binding an ordinary part chooses its link kind anew and would
  // replace an earlier value other than embedded.
  element->SetLinkKind(TReference::LinkEmbedded);
  (void)constant;
  // The same lookups run first without and then with scratch tables, and both passes must agree,
  // including null for an unknown name.
  for (bool withTable : {false, true}) {
    if (withTable)
      AcquireScratchTables();
    EXPECT_EQ(FMain->FindGlobal(FSymbols->Intern("LIMIT")), shadow) << "types come after constants";
    EXPECT_EQ(FMain->FindGlobal(FSymbols->Intern("total")), variable);
    EXPECT_EQ(FMain->FindGlobal(FSymbols->Intern("Red")), red);
    EXPECT_EQ(FMain->FindGlobal(FSymbols->Intern("Large")), large);
    EXPECT_EQ(FMain->FindGlobal(FSymbols->Intern("Nothing")), nullptr);
    if (withTable) {
      // The clearing happens while the scratch tables are still held, and it must leave no side
      // object on the unit before they are handed back.
      FProgramme->ClearLookupTables();
      EXPECT_EQ(GetSideObject(FMain), nullptr);
      ReleaseScratchTables();
    }
  }
}

TEST_F(Upkeep, CompilerDirectivesOnlyForFreePascal) {
  FMain->GetAttributes()->Add("mode=delphi");
  FMain->GetAttributes()->Add("packrecords=c");
  // The hook lambda captures nothing, so the compiler name lives in a static variable that it can
  // read and that the test can change between calls.
  static std::string compiler;
  SetTargetOptionsHook([](const TProgramme *) { return TTargetOptions{compiler, "Linux", "x86_64"}; });
  compiler = "FPC";
  // The directives come out in a fixed order and not in the order of the attributes: packrecords
  // was added second but is written first. Each "name=value" becomes "{$name value}".
  EXPECT_EQ(FMain->GetCompilerDirectives(), (std::vector<std::string>{"{$packrecords c}", "{$mode delphi}"}));
  compiler = "BPC";
  EXPECT_TRUE(FMain->GetCompilerDirectives().empty());
  // The hook is set through a free function and does not belong to the fixture, so it is taken out
  // again to keep these options from later tests.
  SetTargetOptionsHook(nullptr);
}

TEST_F(Upkeep, FindUnitTakesTheVappName) {
  TUnit *vapp = Unit("ShopVapp", TUnitItemKind::Project);
  // "Shop" has no unit of exactly that name; the lookup reaches the unit called "ShopVapp".
  EXPECT_EQ(FProgramme->FindUnit("Shop"), vapp);
  EXPECT_EQ(FProgramme->FindUnit("main"), FMain);
  EXPECT_EQ(FProgramme->FindUnit("Demo"), nullptr) << "with a server side the project unit is not found";
  // The project is asked again on each lookup, so changing the field is enough: the same name that
  // gave null above now gives the project unit.
  FProject.ServerSide = false;
  EXPECT_EQ(FProgramme->FindUnit("Demo"), FProgramme->GetProjectUnit());
  FProgramme->MarkUnitChanged("MAIN");
  EXPECT_TRUE(FMain->IsChanged());
}

TEST_F(Upkeep, ImplicitUsesBySideAndKind) {
  FProject.Items = {Item("Globals", 5, 2), Item("Orders", 2), Item("Lines", 2)};
  // A plain data source adds its whole name to the uses of the form, here "CustomerQuery" at the
  // server side.
  FProject.Items[1].DataSource = "CustomerQuery";
  FProject.Items[1].DataSourceIsQuery = true;
  // With a qualified data source only the part before the dot is a unit name, so "Shop.Lines" adds
  // "Shop" and not "Lines".
  FProject.Items[2].DataSource = "Shop.Lines";
  FProject.Items[2].DataSourceIsQuery = true;
  auto *browser = new TBrowserProgramme();
  browser->Reset("Demo");
  browser->SetProject(&FProject);
  using Names = std::vector<std::string>;
  // The lists are compared as vectors, so order and repeats count: the server form expects
  // "SystemClasses" twice. Sorting the result or dropping duplicates would fail these rows.
  struct Case {
    const char *What;
    TProgramme *Programme;
    const char *Unit;
    TUnitItemKind Kind;
    Names Uses;
  } cases[] = {
      {"system", FProgramme, "System", TUnitItemKind::Module, {}},
      {"server module outside the project", FProgramme, "Tools", TUnitItemKind::Module,
       {"System", "SystemHelperMethods", "SystemConnectorsIBO"}},
      {"browser module of the project", browser, "Globals", TUnitItemKind::Module,
       {"System", "SystemHelperMethods", "Globals"}},
      {"server form with a query", FProgramme, "Orders", TUnitItemKind::Form,
       {"System", "SystemHelperMethods", "SystemConnectorsIBO", "SystemUtilities", "SystemClasses", "SystemActions",
        "SystemDatabase", "SystemConnectors", "SystemServer", "SystemClasses", "SystemControls", "SystemControlsSTD",
        "SystemServerDocForm", "SystemCatalog", "CustomerQuery", "Globals"}},
      {"browser form with a qualified query", browser, "Lines", TUnitItemKind::Form,
       {"System", "SystemHelperMethods", "SystemDOM", "SystemDOMHtml", "SystemUtilities", "SystemClasses",
        "SystemActions", "SystemControls", "SystemForm", "SystemData", "SystemControlsSTD", "Shop", "Globals"}},
      {"browser web method", browser, "Call", TUnitItemKind::WebMethod,
       {"System", "SystemHelperMethods", "SystemDOM", "SystemDOMHtml", "SystemUtilities", "SystemClasses",
        "SystemActions", "SystemControls", "SystemWebMethod"}},
      {"server table", FProgramme, "SystemTable", TUnitItemKind::Table,
       {"System", "SystemHelperMethods", "SystemUtilities", "SystemClasses", "SystemActions", "SystemDatabase",
        "SystemConnectors", "SystemServer", "SystemServerRPC", "SystemWebMethod", "SystemSerialiser",
        "SystemCatalog"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.Programme->GetImplicitUses(Unit(c.Unit, c.Kind, c.Programme)), c.Uses) << c.What;
}

TEST_F(Upkeep, RemovingAUnitMarksWhatDependsOnIt) {
  // Table Customers, used by the form Orders, the query Recent and the
  // catalog; the form Invoice uses Orders; the table uses the module
  // Library; the module Tools and the internal-services unit use nothing.
  struct Setup {
    const char *Name;
    TUnitItemKind Kind;
  };
  // Keyed by the names as written in this test, because the units themselves keep theirs in lower
  // case.
  std::map<std::string, TUnit *> units;
  for (Setup s : {Setup{"Customers", TUnitItemKind::Table}, Setup{"Orders", TUnitItemKind::Form},
                  Setup{"Invoice", TUnitItemKind::Form}, Setup{"Tools", TUnitItemKind::Module},
                  Setup{"Recent", TUnitItemKind::Query},
                  Setup{"Library", TUnitItemKind::Module}, Setup{"SystemCatalogBrowser", TUnitItemKind::Module},
                  Setup{"SystemInternalServices", TUnitItemKind::Module}}) {
    units[s.Name] = Unit(s.Name, s.Kind);
    // The three counters are cleared so that any value other than zero seen after the removal was
    // put there by the removal.
    units[s.Name]->SetNeedsGeneration(0);
    units[s.Name]->SetNeedsOptimizedGeneration(0);
    units[s.Name]->SetNeedsBinding(0);
  }
  Uses(units["Orders"], units["Customers"]);
  Uses(units["Invoice"], units["Orders"]);
  Uses(units["Customers"], units["Library"]);
  Uses(units["Recent"], units["Customers"]);
  Uses(units["SystemCatalogBrowser"], units["Customers"]);
  // A reference in Orders bound to a declaration of Customers.
  auto *record = new TRecordDeclaration(units["Customers"]->GetBlock());
  record->SetName("TCustomer");
  units["Customers"]->GetBlock()->GetTypes()->Add(record);
  auto *variable = new TVariable(units["Orders"]->GetBlock());
  variable->SetName("Current");
  units["Orders"]->GetBlock()->GetVariables()->Add(variable);
  auto *typeName = Name(variable, "TCustomer", TReference::TokenIdentifier, record);
  typeName->SetLinkKind(TReference::LinkToOtherUnit);
  // Cleared so that the check after the removal shows the part being marked again, and not a mark
  // left from its creation.
  typeName->SetNeedsBinding(false);
  variable->SetTypeReference(typeName);

  // Has to be set before the removal. It is the reason Library, which Customers uses and which
  // does not itself use Customers, gets new optimised output.
  FProgramme->SetOptimize(1);
  FProgramme->RemoveUnit(units["Customers"], false);

  // CodeChanged stands for the plain generation counter and OutputChanged for the optimised one.
  // Reading a row: Invoice reaches Customers only through Orders, so it is generated again but is
  // neither changed nor bound again.
  struct Case {
    const char *Unit;
    bool Changed, CodeChanged, OutputChanged, NeedsBinding;
  } cases[] = {
      {"Orders", true, true, true, true},   // a form using the table: parsed again
      {"Recent", true, true, true, true},   // so is a query using it
      {"Invoice", false, true, true, false}, // uses the form: written again
      {"Tools", false, false, false, false}, // unrelated
      {"Library", false, false, true, false}, // used by the table: new output with the optimiser on
      {"SystemCatalogBrowser", true, true, true, true},
      {"SystemInternalServices", true, true, true, false}, // through the query
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Unit);
    TUnit *unit = units[c.Unit];
    EXPECT_EQ(unit->IsChanged(), c.Changed);
    EXPECT_EQ(unit->GetNeedsGeneration() != 0, c.CodeChanged);
    EXPECT_EQ(unit->GetNeedsOptimizedGeneration() != 0, c.OutputChanged);
    EXPECT_EQ(unit->GetNeedsBinding() != 0, c.NeedsBinding);
  }
  EXPECT_EQ(FProgramme->FindUnit("Customers"), nullptr);
  // The reference survives its declaration: it loses the link and asks for binding, so that a new
  // Customers unit can be found later.
  EXPECT_FALSE(typeName->IsResolved());
  EXPECT_TRUE(typeName->NeedsBinding());
  // The entry in the used units stays in place with a null unit. Code that walks this list has to
  // expect null after a removal.
  EXPECT_EQ(units["Orders"]->GetUsedUnits()->Item<TUsedUnitReference>(0)->GetUnit(), nullptr);

  // A module removed from a programme without catalog units marks nothing
  // through them, and a changed module does not make its users parse again.
  TUnit *helper = Unit("Helper", TUnitItemKind::Module);
  TUnit *caller = Unit("Caller", TUnitItemKind::Form);
  // Cleared first, so that the check below can tell whether removing the helper sets it.
  caller->SetChanged(false);
  Uses(caller, helper);
  FProgramme->RemoveUnit(helper, true);
  EXPECT_FALSE(caller->IsChanged());
  EXPECT_TRUE(caller->GetNeedsBinding() != 0);
}

TEST_F(Upkeep, MainProgramWriteLeavesNoFileBehind) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bravel-main-program-test";
  std::filesystem::create_directories(folder);
  FProject.Folder = folder.string();
  FProject.Items = {Item("Orders", 2)};
  const std::string text = FProgramme->WriteMainSource();
  // The fixture creates FProgramme as a TServerProgramme, which makes this cast valid. The text
  // handed back must equal the text generated directly.
  EXPECT_EQ(text, static_cast<TServerProgramme *>(FProgramme)->MainSource());
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the temporary file is deleted";

  // A folder that cannot take the file: the error is raised, nothing stays.
  FProject.Folder = (folder / "missing" / "deeper").string();
  EXPECT_THROW(FProgramme->WriteMainSource(), std::exception);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
  std::filesystem::remove_all(folder);

  // A programme without project writes nothing.
  FProgramme->SetProject(nullptr);
  EXPECT_THROW(FProgramme->WriteMainSource(), std::runtime_error);
}

TEST_F(Upkeep, UnitsAreMadeFromTheProjectsItems) {
  FProject.Name = "Demo";
  TProgrammeItem orders = Item("Orders", 2);
  orders.Language = 1;
  orders.Description = "Order entry";
  FProject.Items = {orders, Item("Demo", 6)};
  // Changed inside the vector, because the list already holds its own copy of the item. Language 3
  // shows up as Java on the unit "DemoVapp".
  FProject.Items[1].Language = 3;
  // The rows follow the sources of a unit's data: a project item, the project itself, a file known
  // only to FindModuleFile, and nothing at all. The last falls back to a Pascal module. Only the
  // unit with an item of its own name is not loose.
  struct Case {
    const char *Name;
    TUnitItemKind Kind;
    TUnitLanguage Language;
    bool Loose;
  } cases[] = {
      {"Orders", TUnitItemKind::Form, TUnitLanguage::Basic, false},
      {"DemoVapp", TUnitItemKind::Project, TUnitLanguage::Java, true},
      {"Loose", TUnitItemKind::WebMethod, TUnitLanguage::CSharp, true},
      {"Unknown", TUnitItemKind::Module, TUnitLanguage::Pascal, true},
  };
  for (const Case &c : cases) {
    TUnit *unit = FProgramme->CreateUnit(c.Name);
    EXPECT_EQ(unit->GetItemKind(), uint8_t(c.Kind)) << c.Name;
    EXPECT_EQ(unit->GetLanguage(), uint8_t(c.Language)) << c.Name;
    EXPECT_EQ(unit->IsLooseFile(), c.Loose) << c.Name;
    EXPECT_EQ(FProgramme->FindUnit(c.Name), unit) << c.Name;
  }
  EXPECT_EQ(FProgramme->FindUnit("Orders")->GetItemDescription(), "Order entry");
}

TEST_F(Upkeep, OutdatedUnitsAreRemoved) {
  // Fresh meets all conditions, and each later row breaks just one: changed, loaded with errors, a
  // newer source, or marked by the project. A failing row therefore names the condition at fault.
  struct Setup {
    const char *Name;
    bool Changed, Clean;
    double SourceTime;
    bool MarkedOutOfDate, Current;
  } setups[] = {
      {"Fresh", false, true, 0, false, true},
      {"Edited", true, true, 0, false, false},
      {"Broken", false, false, 0, false, false},
      {"Newer", false, true, 1e9, false, false},
      {"Listed", false, true, 0, true, false},
  };
  for (const Setup &s : setups) {
    TUnit *unit = Unit(s.Name, TUnitItemKind::Module);
    unit->SetChanged(s.Changed);
    unit->SetLoadedWithoutErrors(s.Clean ? 1 : 0);
    // Zero means no entry, so the project reports no time for the unit. Fresh shows that a unit
    // without a known source time still counts as current.
    if (s.SourceTime > 0)
      FProject.SourceTimes[rtl::LowerCase(s.Name)] = s.SourceTime;
    if (s.MarkedOutOfDate)
      FProject.OutOfDate.insert(rtl::LowerCase(s.Name));
    EXPECT_EQ(FProgramme->IsUnitCurrent(unit), s.Current) << s.Name;
  }
  TUnit *main = FProgramme->GetProjectUnit();
  // One failed condition is enough to make the project unit outdated as well, but it must be
  // replaced and not just dropped.
  main->SetLoadedWithoutErrors(0);
  FProgramme->RemoveOutdatedUnits();
  for (const Setup &s : setups)
    EXPECT_EQ(FProgramme->FindUnit(s.Name) != nullptr, s.Current) << s.Name;
  ASSERT_NE(FProgramme->GetProjectUnit(), nullptr);
  EXPECT_NE(FProgramme->GetProjectUnit(), main) << "the project unit was not current: a new one replaces it";
  // The new unit takes its name from the project, "Shop" in lower case, while the old one was
  // called "demo" after the Reset in the fixture.
  EXPECT_EQ(FProgramme->GetProjectUnit()->GetName(), "shop");
}

} // namespace
} // namespace bravel::compiler::model::test
