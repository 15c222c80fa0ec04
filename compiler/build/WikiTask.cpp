// The wiki task: GenerateWiki for each side of the run's target.
#include "compiler/build/WikiTask.h"

#include "compiler/build/BuildTasks.h"
#include "compiler/build/CompilationRun.h"
#include "compiler/build/Messages.h"
#include "compiler/codegen/WikiGenerator.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace bravel::compiler::build {
namespace {

namespace fs = std::filesystem;

// Writes the wiki pages of a target's server and browser programmes while one transaction on the
// target's semantic map is held. Execute does nothing without a target, without a map or once the
// run has errors. Otherwise it waits for the transaction and generates the server side before the
// browser side, each into its own folder. RegisterWikiTask ties a factory for the task to tbWiki.
class TRunWikiGenerator : public TCompilationTask {
public:
  void Execute(TCompilationRun &run) override {
    TBuildTarget *target = RunTarget(run);
    if (!target || !target->Map || !run.HasNoErrors())
      return;
    // A reading transaction, waited for as the other tasks do.
    model::TTransactionGuard transaction;
    // Begin is tried again every 100 ms. The loop can also end because the run was terminated, so
    // leaving it does not prove that the transaction is held.
    while (!transaction.Begin(*target->Map, model::TTransactionKind::None) && !run.Terminated()) {
      run.CheckTerminated();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!transaction.Held())
      return;
    run.ReportStatus(messages::GeneratingWikiHead + target->Shown() + messages::GeneratingWikiTail, std::string());
    for (const bool server : {true, false}) {
      if (server ? !target->ServerSide : !target->BrowserSide)
        continue;
      // The cast passes a null programme through unchanged, so the check below covers a side the
      // map has no programme for.
      auto *programme = static_cast<model::TProgramme *>(server ? target->Map->GetServerProgramme()
                                                                 : target->Map->GetBrowserProgramme());
      if (!programme)
        continue;
      run.SetTaskSource(server ? model::TargetServer : model::TargetBrowser, target->Name);
      codegen::TWikiOptions wiki;
      wiki.ServerSide = server;
      wiki.Folder = (fs::path(target->ProjectFolder) / "Wiki" / (server ? "server" : "browser")).string();
      // Framework units are filtered out here, for both sides.
      wiki.Documents = [](const model::TUnit *unit) { return !unit->IsFrameworkUnit(); };
      codegen::GenerateWiki(programme, wiki);
      run.CheckTerminated();
    }
  }
};

} // namespace

void RegisterWikiTask() {
  SetCompilationTask(tbWiki, [] { return std::make_unique<TRunWikiGenerator>(); });
}

} // namespace bravel::compiler::build
