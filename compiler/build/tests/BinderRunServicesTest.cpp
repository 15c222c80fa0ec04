// The binder's services on a compilation run: the calling thread's run
// answers, and the Errors panel loses the binder's entries of the units bound
// on the programme's side only.
#include "project/compilation/BinderRunServices.h"

#include "CompilerFixture.h"

#include "compiler/binder/BinderServices.h"
#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/build/CompilerServices.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::compiler::build::testing {
namespace {

// The maps these tests make release contexts, which the collector frees, as
// it does in the program.
class TBinderRunServicesTest : public TCompilerTest {
protected:
  // The base fixture comes up before the collector starts, and TearDown undoes the two in the
  // opposite order.
  void SetUp() override {
    TCompilerTest::SetUp();
    model::StartSemanticMapCollector();
  }
  void TearDown() override {
    model::StopSemanticMapCollector();
    TCompilerTest::TearDown();
  }
};

std::unique_ptr<model::TBravelError> Entry(model::TDiagnosticKind kind, const std::string &unit, uint8_t side) {
  model::TSourcePosition at;
  at.Line = 3;
  std::unique_ptr<model::TBravelError> entry;
  switch (kind) {
  case model::TDiagnosticKind::BinderError:
    entry = std::make_unique<model::TBinderError>("Undeclared Identifier: Foo", side, unit, at);
    break;
  case model::TDiagnosticKind::CompilerWarning:
    entry = std::make_unique<model::TCompilerWarning>("Variable \"Spare\" declared but not used", side, unit, at);
    break;
  default:
    entry = std::make_unique<model::TParserError>("Expected \";\"", side, unit, at);
    break;
  }
  return entry;
}

TEST_F(TBinderRunServicesTest, AnswerForTheCallingThreadsRun) {
  TBinderRunServices services;
  // No run executes on this thread yet, so the services answer with zero errors and let the caller
  // go on.
  EXPECT_EQ(services.ErrorCount(), 0);
  EXPECT_NO_THROW(services.CheckTerminated());
  // The lambda is only stored here; its checks run inside run.Execute below. The services object
  // was made before the run existed, so it has to find the run at each call.
  SetFakeTask(tbLoadAndBind, [&](TCompilationRun &run) {
    model::TSourcePosition at;
    at.Line = 1;
    run.AddError(std::make_unique<model::TBinderError>("Undeclared Identifier: Foo", model::TargetServer, "Unit1", at));
    EXPECT_EQ(services.ErrorCount(), 1);
    EXPECT_FALSE(services.SuppressErrors());
    // Suppressing changes what is kept, not what is counted: the second error still takes the
    // count from 1 to 2.
    run.SuppressErrors = true;
    run.AddError(std::make_unique<model::TBinderError>("Undeclared Identifier: Bar", model::TargetServer, "Unit1", at));
    EXPECT_EQ(services.ErrorCount(), 2) << "counted, not kept";
    EXPECT_TRUE(services.SuppressErrors());
    EXPECT_NO_THROW(services.CheckTerminated());
    // From here the next CheckTerminated has to throw. The line after it is reached only if it did
    // not, and the exception has to travel out of the task and through Execute to satisfy the
    // check at the end.
    Services.Cancelled = true;
    services.CheckTerminated();
    ADD_FAILURE() << "a cancelled run goes on";
  });
  TCompilationRun run(Project.get(), false, twLoadAndBind, nullptr, Compiler.get());
  EXPECT_THROW(run.Execute(), model::TCompilationTerminatedError);
}

TEST_F(TBinderRunServicesTest, ErrorsPanelLosesTheBindersEntriesOfTheUnitsOnItsSide) {
  foundation::TSymbolTable symbols;
  model::TSemanticMap map(model::ProgrammeHooks("App"), &symbols);
  // The open map is a plain pointer to a local object, so it is set back to null before the test
  // returns.
  model::SetOpenSemanticMap(&map);
  ASSERT_TRUE(map.BeginTransaction(model::TTransactionKind::Write));
  for (const bool serverSide : {true, false}) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::string(serverSide ? "server" : "browser") + (silent ? ", silent" : ""));
      auto *programme = static_cast<model::TProgramme *>(serverSide ? map.GetServerProgramme() : map.GetBrowserProgramme());
      // Each programme is visited twice, first not silent and then silent. The second visit finds
      // the unit the first one created and uses it again.
      model::TUnit *orders = programme->FindUnit("Orders");
      if (!orders)
        orders = programme->CreateUnit("Orders");
      const uint8_t side = serverSide ? model::TargetServer : model::TargetBrowser;
      const uint8_t otherSide = serverSide ? model::TargetBrowser : model::TargetServer;
      ErrorEntries().Clear();
      // Of the four entries only the first two match both the unit and the side being cleared. The
      // third has the right unit on the other side, the fourth the right side but another unit.
      ErrorEntries().Add(Entry(model::TDiagnosticKind::BinderError, "Orders", side));
      ErrorEntries().Add(Entry(model::TDiagnosticKind::CompilerWarning, "Orders", side));
      ErrorEntries().Add(Entry(model::TDiagnosticKind::BinderError, "Orders", otherSide));
      ErrorEntries().Add(Entry(model::TDiagnosticKind::BinderError, "Customers", side));
      TBinderRunServices services;
      services.ClearErrorOutputWindow(programme, {orders}, silent);
      int kept = 0, stale = 0;
      // Errors and warnings are listed separately, so both lists are walked. After a silent
      // clearing 3 errors and 1 warning remain, of which one error and the warning are stale.
      // After any other clearing the 2 errors that did not match remain and no warning.
      for (int32_t at = 0; at < ErrorEntries().ErrorCount(); ++at) {
        ++kept;
        stale += ErrorEntries().Error(at).Stale ? 1 : 0;
      }
      for (int32_t at = 0; at < ErrorEntries().WarningCount(); ++at) {
        ++kept;
        stale += ErrorEntries().Warning(at).Stale ? 1 : 0;
      }
      // A silent run marks the unit's entries stale; any other removes them.
      EXPECT_EQ(kept, silent ? 4 : 2);
      EXPECT_EQ(stale, silent ? 2 : 0);
    }
  }
  model::TSemanticMap::EndTransaction();
  model::SetOpenSemanticMap(nullptr);
}

// The programme binder on a run, through the services start-up installs:
// what it reports is the run's, and the Errors panel loses the old entries
// of the units it bound, not those of other units.
TEST_F(TBinderRunServicesTest, ProgrammeBindingReportsToTheRunAndRefreshesThePanelOfItsUnits) {
  frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt");
  BinderRunServicesStep().Install();
  foundation::TSymbolTable symbols;
  model::TSemanticMap map(model::ProgrammeHooks("Shop"), &symbols);
  model::SetOpenSemanticMap(&map);
  loaders::TFolderProject project(std::string(BRAVEL_SOURCE_DIR) + "/tools/codecheck/tests/data/shop", "Shop");
  project.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
  model::TSourcePosition at;
  at.Line = 2;
  // Two old entries are planted: Typo is bound by the run below and must lose its entry, while
  // Elsewhere is not part of the run and must keep its own.
  ErrorEntries().Add(
      std::make_unique<model::TBinderError>("Undeclared Identifier: Bar", model::TargetServer, "Typo", at));
  ErrorEntries().Add(
      std::make_unique<model::TBinderError>("Undeclared Identifier: Baz", model::TargetServer, "Elsewhere", at));
  std::vector<std::string> pending;
  SetFakeTask(tbLoadAndBind, [&](TCompilationRun &run) {
    ASSERT_TRUE(map.BeginTransaction(model::TTransactionKind::Write));
    auto *server = static_cast<model::TProgramme *>(map.GetServerProgramme());
    server->SetProject(&project);
    {
      // The loader lives only in this block, so it is gone before the binder starts. The four
      // named units are parsed first, then the units they use.
      loaders::TProgrammeLoader loader(server, nullptr);
      for (const char *name : {"Orders", "Customers", "Accounts", "Typo"})
        loader.ParseUnit(server->CreateUnit(name));
      loader.LoadUsedUnits(true);
    }
    // Checked before binding, so that an error counted later can only come from the binder.
    EXPECT_EQ(run.ErrorCount(), 0) << "the sources load without an error";
    binder::TProgrammeBinder binder(server);
    binder.Bind(run.IsSilent());
    // The names are collected in lower case, so the search for "typo" does not depend on how the
    // unit's name is written.
    for (model::TUnit *unit : binder.PendingUnits())
      pending.push_back(rtl::LowerCase(unit->GetName()));
    server->SetProject(nullptr);
    model::TSemanticMap::EndTransaction();
  });
  {
    // The run is destroyed at the end of this block, before the panel's entries are read. Its
    // single error makes Execute return false.
    TCompilationRun run(Project.get(), false, twLoadAndBind, nullptr, Compiler.get());
    EXPECT_FALSE(run.Execute());
    EXPECT_EQ(run.ErrorCount(), 1);
  }
  EXPECT_NE(std::find(pending.begin(), pending.end(), "typo"), pending.end());
  // The run's own error, which the run hands to the panel at its end,
  // replaced the old entry of its unit.
  std::vector<std::string> entries;
  for (int32_t i = 0; i < ErrorEntries().ErrorCount(); ++i) {
    const model::TBravelError &entry = ErrorEntries().Error(i);
    entries.push_back(rtl::LowerCase(entry.Location().Source.Name) + "(" + std::to_string(entry.Location().Line + 1) +
                      "): " + entry.Message());
  }
  std::sort(entries.begin(), entries.end());
  // Typo's old "Bar" is gone and the run's "Foo" stands in its place; Elsewhere's "Baz" is
  // untouched.
  EXPECT_EQ(entries, (std::vector<std::string>{"elsewhere(3): Undeclared Identifier: Baz",
                                               "typo(11): Undeclared Identifier: Foo"}));
  // The services are installed for the whole process, so they are taken out again, and the check
  // makes sure that later tests do not meet them.
  BinderRunServicesStep().Uninstall();
  EXPECT_EQ(dynamic_cast<TBinderRunServices *>(&binder::BinderServices()), nullptr);
  model::SetOpenSemanticMap(nullptr);
}

} // namespace
} // namespace bravel::compiler::build::testing
