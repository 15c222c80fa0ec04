// The binder's services on a compilation run: the calling thread's run
// answers, and the Errors panel loses the binder's entries of the units bound
// on the programme's side only.
#include "compiler/build/BinderRunServices.h"

#include "CompilerFixture.h"

#include "compiler/build/CompilerServices.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SymbolTable.h"

namespace bravel::compiler::build::testing {
namespace {

using TBinderRunServicesTest = TCompilerTest;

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
  EXPECT_EQ(services.ErrorCount(), 0);
  EXPECT_NO_THROW(services.CheckTerminated());
  SetFakeTask(tbLoadAndBind, [&](TCompilationRun &run) {
    model::TSourcePosition at;
    at.Line = 1;
    run.AddError(std::make_unique<model::TBinderError>("Undeclared Identifier: Foo", model::TargetServer, "Unit1", at));
    EXPECT_EQ(services.ErrorCount(), 1);
    EXPECT_FALSE(services.SuppressErrors());
    run.SuppressErrors = true;
    run.AddError(std::make_unique<model::TBinderError>("Undeclared Identifier: Bar", model::TargetServer, "Unit1", at));
    EXPECT_EQ(services.ErrorCount(), 2) << "counted, not kept";
    EXPECT_TRUE(services.SuppressErrors());
    EXPECT_NO_THROW(services.CheckTerminated());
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
  model::SetOpenSemanticMap(&map);
  ASSERT_TRUE(map.BeginTransaction(model::TTransactionKind::Write));
  for (const bool serverSide : {true, false}) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::string(serverSide ? "server" : "browser") + (silent ? ", silent" : ""));
      auto *programme = static_cast<model::TProgramme *>(serverSide ? map.GetServerProgramme() : map.GetBrowserProgramme());
      model::TUnit *orders = programme->FindUnit("Orders");
      if (!orders)
        orders = programme->CreateUnit("Orders");
      const uint8_t side = serverSide ? model::TargetServer : model::TargetBrowser;
      const uint8_t otherSide = serverSide ? model::TargetBrowser : model::TargetServer;
      ErrorEntries().Clear();
      ErrorEntries().Add(Entry(model::TDiagnosticKind::BinderError, "Orders", side));
      ErrorEntries().Add(Entry(model::TDiagnosticKind::CompilerWarning, "Orders", side));
      ErrorEntries().Add(Entry(model::TDiagnosticKind::BinderError, "Orders", otherSide));
      ErrorEntries().Add(Entry(model::TDiagnosticKind::BinderError, "Customers", side));
      TBinderRunServices services;
      services.ClearErrorOutputWindow(programme, {orders}, silent);
      int kept = 0, stale = 0;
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

} // namespace
} // namespace bravel::compiler::build::testing
