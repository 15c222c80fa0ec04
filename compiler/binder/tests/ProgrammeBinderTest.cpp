// The programme binder's passes over real loaded units: which units it
// takes, what binds silently, what is reported and how often, the unit
// flags it leaves, the error cap and what a stopped run lets go of.
#include "compiler/binder/ProgrammeBinder.h"

#include "compiler/binder/BinderServices.h"
#include "compiler/loaders/tests/LoaderFixture.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/SideObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bravel::compiler::binder {
namespace {

using namespace model;

// The memory project with the warnings option the test sets.
class TWarningsProject : public loaders::test::TMemoryProject {
public:
  std::string GetOption(std::string_view name) const override {
    return name == "DisplayCompilerWarnings" ? Warnings : std::string();
  }
  std::string Warnings = "0";
};

// Counts the run's errors from the test's sink and records what the binder
// asks of the windows; stops the run at the termination check the test
// names.
class TRecordingServices : public TBinderServices {
public:
  explicit TRecordingServices(const TCollectingDiagnosticSink &sink) : FSink(sink) {}
  void CheckTerminated() override {
    if (++Checks == StopAtCheck)
      throw TCompilationTerminatedError();
  }
  int64_t ErrorCount() const override { return int64_t(FSink.Errors.size()) + ExtraErrors; }
  bool SuppressErrors() const override { return Suppress; }
  void ClearErrorOutputWindow(TProgramme *, const std::vector<TUnit *> &units, bool silent) override {
    for (TUnit *unit : units)
      Cleared.push_back(rtl::LowerCase(unit->GetName()));
    ClearedSilently = silent;
  }
  void UpdateEditors(TProgramme *, const std::vector<TUnit *> &units) override {
    for (TUnit *unit : units)
      Updated.push_back(rtl::LowerCase(unit->GetName()));
  }

  void Reset() {
    StopAtCheck = Checks = 0;
    ExtraErrors = 0;
    Suppress = ClearedSilently = false;
    Cleared.clear();
    Updated.clear();
  }

  int StopAtCheck = 0, Checks = 0;
  int64_t ExtraErrors = 0;
  bool Suppress = false, ClearedSilently = false;
  std::vector<std::string> Cleared, Updated;

private:
  const TCollectingDiagnosticSink &FSink;
};

const char *const SystemSource = "unit System;\ninterface\ntype\n  Integer = Primitive;\n"
                                 "  TObject = class\n  end;\nimplementation\nend.\n";

// An order refers to a customer class that a unit loaded after it declares,
// and reaches the customer's members through its field.
const char *const OrdersSource = "unit Orders;\n"
                                 "interface\n"
                                 "uses Customers;\n"
                                 "type\n"
                                 "  TOrder = class\n"
                                 "  public\n"
                                 "    Customer: TCustomer;\n"
                                 "    function Age: Integer;\n"
                                 "  end;\n"
                                 "implementation\n"
                                 "function TOrder.Age: Integer;\n"
                                 "begin\n"
                                 "  Result := Customer.Born;\n"
                                 "end;\n"
                                 "end.\n";
const char *const CustomersSource = "unit Customers;\n"
                                    "interface\n"
                                    "type\n"
                                    "  TCustomer = class\n"
                                    "  public\n"
                                    "    Born: Integer;\n"
                                    "  end;\n"
                                    "implementation\n"
                                    "end.\n";
// One unknown name, on line 7, column 8.
const char *const TypoSource = "unit Typo;\n"
                               "interface\n"
                               "function Twice(Value: Integer): Integer;\n"
                               "implementation\n"
                               "function Twice(Value: Integer): Integer;\n"
                               "begin\n"
                               "  Twice := Foo * 2;\n"
                               "end;\n"
                               "end.\n";
// A local variable that is never used: a warning with warnings on, nothing
// else.
const char *const UnusedSource = "unit Unused;\n"
                                 "interface\n"
                                 "procedure Idle;\n"
                                 "implementation\n"
                                 "procedure Idle;\n"
                                 "var\n"
                                 "  Spare: Integer;\n"
                                 "begin\n"
                                 "end;\n"
                                 "end.\n";

class ProgrammeBinderTest : public ::testing::Test {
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
    FSinkScope = std::make_unique<TDiagnosticSinkScope>(&FSink);
    foundation::RegisterService<compiler::binder::TBinderServices>(&FServices);
    FProject.Add("SystemHelperMethods", "unit SystemHelperMethods;\ninterface\nimplementation\nend.\n");
    FProject.Add("SystemConnectorsIBO", "unit SystemConnectorsIBO;\ninterface\nimplementation\nend.\n");
    Load({{"System", SystemSource}});
  }
  void TearDown() override {
    foundation::UnregisterService<compiler::binder::TBinderServices>();
    FSinkScope.reset();
    TSemanticMap::EndTransaction();
    SetOpenSemanticMap(nullptr);
    FMap.reset();
    while (CollectSemanticMapsNow() > 0) {
    }
    FSymbols.reset();
  }

  // A fresh map, project and services.
  void Restart() {
    TearDown();
    FSink.Errors.clear();
    FSink.Warnings.clear();
    FServices.Reset();
    FProject.Sources.clear();
    SetUp();
  }
  // The units parsed in order, then what their uses lists name, every uses
  // entry linked to its unit as a programme load leaves them. Loading
  // reports nothing: the tests start from sources that parse.
  std::vector<TUnit *> Load(const std::vector<std::pair<std::string, std::string>> &sources) {
    for (const auto &[name, text] : sources)
      FProject.Add(name, text);
    loaders::TProgrammeLoader loader(FServer, nullptr);
    std::vector<TUnit *> units;
    for (const auto &[name, text] : sources) {
      units.push_back(FServer->CreateUnit(name));
      loader.ParseUnit(units.back());
    }
    loader.LoadUsedUnits(true);
    EXPECT_EQ(Reports(false), std::vector<std::string>{});
    return units;
  }
  // What was reported, as "line,column: text" (1-based).
  std::vector<std::string> Reports(bool warnings) const {
    std::vector<std::string> lines;
    for (const auto &entry : warnings ? FSink.Warnings : FSink.Errors)
      lines.push_back(std::to_string(entry->Location().Line + 1) + "," +
                      std::to_string(entry->Location().Column + 1) + ": " + entry->Message());
    return lines;
  }
  static std::vector<std::string> NamesOf(const std::vector<TUnit *> &units) {
    std::vector<std::string> names;
    for (TUnit *unit : units)
      names.push_back(rtl::LowerCase(unit->GetName()));
    return names;
  }
  static int UnboundReferences(TUnit *unit) {
    std::vector<TReference *> references;
    unit->CollectReferences(references);
    int unbound = 0;
    for (TReference *reference : references)
      unbound += reference->NeedsBinding() ? 1 : 0;
    return unbound;
  }

  TWarningsProject FProject;
  std::unique_ptr<foundation::TSymbolTable> FSymbols;
  std::unique_ptr<TSemanticMap> FMap;
  TProgramme *FServer = nullptr;
  TCollectingDiagnosticSink FSink;
  std::unique_ptr<TDiagnosticSinkScope> FSinkScope;
  TRecordingServices FServices{FSink};
};

TEST_F(ProgrammeBinderTest, CollectsUnitsWaitingForBindingOrCheckingInOrderThenTheProjectUnit) {
  const std::vector<TUnit *> units =
      Load({{"Orders", OrdersSource}, {"Customers", CustomersSource}, {"Typo", TypoSource}});
  for (int32_t at = 0; at < EntityListCount(FServer->GetUnits()); ++at) {
    FServer->GetUnits()->Item<TUnit>(at)->SetNeedsBinding(0);
    FServer->GetUnits()->Item<TUnit>(at)->SetNeedsValidation(0);
  }
  units[0]->SetNeedsValidation(1);
  units[1]->SetNeedsBinding(1);
  TProgrammeBinder binder(FServer);
  binder.CollectUnits();
  EXPECT_EQ(NamesOf(binder.Units()), (std::vector<std::string>{"orders", "customers", "demo"}));
}

TEST_F(ProgrammeBinderTest, ClassDeclaredLaterInAnotherUnitBindsWithoutReport) {
  const std::vector<TUnit *> units = Load({{"Orders", OrdersSource}, {"Customers", CustomersSource}});
  TUnit *orders = units[0], *customers = units[1];
  TProgrammeBinder binder(FServer);
  binder.Bind(false);
  EXPECT_EQ(Reports(false), std::vector<std::string>{});
  for (TUnit *unit : {orders, customers}) {
    SCOPED_TRACE(unit->GetName());
    EXPECT_EQ(unit->GetNeedsBinding(), 0);
    EXPECT_EQ(UnboundReferences(unit), 0);
  }
  EXPECT_EQ(NamesOf(binder.BoundUnits()), NamesOf(binder.PendingUnits()));
}

TEST_F(ProgrammeBinderTest, UnknownNameIsReportedOnceAndKeepsItsUnitToBind) {
  for (const bool suppress : {false, true}) {
    SCOPED_TRACE(suppress ? "errors counted only" : "errors kept");
    Restart();
    FServices.Suppress = suppress;
    TUnit *typo = Load({{"Orders", OrdersSource}, {"Customers", CustomersSource}, {"Typo", TypoSource}})[2];
    TProgrammeBinder binder(FServer);
    binder.Bind(true);
    EXPECT_EQ(Reports(false), std::vector<std::string>{"7,12: Undeclared Identifier: Foo"});
    EXPECT_EQ(typo->GetNeedsBinding(), 1);
    EXPECT_EQ(UnboundReferences(typo), 1);
    // The panel and the editors of the units bound, with the unit in error
    // only when the run keeps its errors; a silent run passes that on.
    const std::vector<std::string> refreshed = NamesOf(suppress ? binder.BoundUnits() : binder.PendingUnits());
    EXPECT_EQ(FServices.Cleared, refreshed);
    EXPECT_EQ(FServices.Updated, refreshed);
    EXPECT_EQ(std::count(refreshed.begin(), refreshed.end(), "typo"), suppress ? 0 : 1);
    EXPECT_EQ(std::count(refreshed.begin(), refreshed.end(), "orders"), 1);
    EXPECT_TRUE(FServices.ClearedSilently);
    // The next binding takes the unit up again and reports the name again,
    // once; the clean units are not bound again.
    FSink.Errors.clear();
    TProgrammeBinder again(FServer);
    again.Bind(false);
    EXPECT_EQ(NamesOf(again.PendingUnits()), std::vector<std::string>{"typo"});
    EXPECT_EQ(Reports(false), std::vector<std::string>{"7,12: Undeclared Identifier: Foo"});
  }
}

TEST_F(ProgrammeBinderTest, UnitWithOnlyWarningsIsCheckedAgainButNotBoundAgain) {
  FProject.Warnings = "1";
  TUnit *unused = Load({{"Unused", UnusedSource}})[0];
  TProgrammeBinder first(FServer);
  first.Bind(false);
  EXPECT_EQ(Reports(false), std::vector<std::string>{});
  ASSERT_EQ(Reports(true).size(), 1u);
  EXPECT_EQ(unused->GetNeedsBinding(), 0);
  EXPECT_EQ(unused->GetNeedsValidation(), 1);

  FSink.Warnings.clear();
  TProgrammeBinder second(FServer);
  second.Bind(false);
  EXPECT_EQ(NamesOf(second.PendingUnits()), std::vector<std::string>{});
  EXPECT_EQ(Reports(true).size(), 1u);

  // With the option off the same unit checks clean and is left alone.
  FProject.Warnings = "0";
  FSink.Warnings.clear();
  TProgrammeBinder third(FServer);
  third.Bind(false);
  EXPECT_EQ(Reports(true), std::vector<std::string>{});
  EXPECT_EQ(unused->GetNeedsValidation(), 0);
  TProgrammeBinder fourth(FServer);
  fourth.CollectUnits();
  EXPECT_EQ(NamesOf(fourth.Units()), std::vector<std::string>{});
}

TEST_F(ProgrammeBinderTest, StoppedRunLetsGoOfItsTablesAndValidatesNothing) {
  // A run that is not stopped, to count its termination checks: one per
  // list and pass, then one per unit checked.
  Load({{"Orders", OrdersSource}, {"Customers", CustomersSource}});
  TProgrammeBinder whole(FServer);
  whole.Bind(false);
  const int bindingChecks = 3 * int(whole.PendingUnits().size());
  const int checks = FServices.Checks;
  ASSERT_GT(checks, bindingChecks);
  for (int stopAt = 1; stopAt <= checks; ++stopAt) {
    SCOPED_TRACE(stopAt);
    Restart();
    TUnit *orders = Load({{"Orders", OrdersSource}, {"Customers", CustomersSource}})[0];
    FServices.StopAtCheck = stopAt;
    TProgrammeBinder binder(FServer);
    EXPECT_THROW(binder.Bind(false), TCompilationTerminatedError);
    EXPECT_FALSE(HasScratchTables());
    EXPECT_EQ(SideObjectCount(), 0u);
    if (stopAt <= bindingChecks) {
      EXPECT_EQ(orders->GetNeedsValidation(), 1) << "validation did not run";
    }
  }
}

TEST_F(ProgrammeBinderTest, PastTheErrorCapReferencesAreLeftUnbound) {
  TUnit *orders = Load({{"Orders", OrdersSource}, {"Customers", CustomersSource}})[0];
  FServices.ExtraErrors = TProgrammeBinder::MaxBindingErrors + 1;
  TProgrammeBinder binder(FServer);
  binder.Bind(false);
  EXPECT_EQ(Reports(false), std::vector<std::string>{});
  EXPECT_GT(UnboundReferences(orders), 0);
  EXPECT_EQ(orders->GetNeedsBinding(), 1);
  EXPECT_EQ(binder.BoundUnits(), std::vector<TUnit *>{});
}

} // namespace
} // namespace bravel::compiler::binder
