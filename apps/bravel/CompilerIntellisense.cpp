// The intellisense services over the compiler and the open project.
#include "apps/bravel/CompilerIntellisense.h"

#include "apps/bravel/Intellisense.h"
#include "compiler/build/CompletionBind.h"
#include "compiler/build/Compiler.h"
#include "project/compilation/ProjectProgrammes.h"
#include "editor/intellisense/EditedWork.h"
#include "editor/intellisense/IntellisenseHistory.h"
#include "editor/intellisense/IntellisenseRepository.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace bravel::app {

namespace is = editor::intellisense;

namespace {

// Items are project items (project::TBRProjectItem), whose unit is named
// like the item. The worker's side runs as the compiler's intellisense task;
// its answer comes back as a main-thread action that the waiting main
// thread serves. Main thread, except the task.
class TCompilerIntellisenseServices : public is::TIntellisenseServices {
public:
  bool ProjectOpen() override;
  compiler::model::TSemanticMap *SemanticMap() override;
  std::string UnitName(const rtl::TObjectHandle &item) override;
  bool StartWork(const is::TIntellisenseWork &work) override;
  bool WorkBusy() override;
  bool KeyWaiting() override { return IntellisenseKeyWaiting(); }
  void ServeActions() override;

  // The worker's side: the request StartWork handed over, its text bound by
  // the compiler. The compiler's intellisense task.
  void RunPending();

private:
  std::mutex FLock;
  bool FHasPending = false;
  is::TIntellisenseWork FPending;
};

std::unique_ptr<TCompilerIntellisenseServices> GServices;

project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->GetProject() : nullptr;
}

// The repository's items are the editors' project items.
project::TBRProjectItem *ItemOf(const rtl::TObjectHandle &item) { return item.As<project::TBRProjectItem>(); }

} // namespace

bool TCompilerIntellisenseServices::ProjectOpen() { return OpenProject() != nullptr; }

compiler::model::TSemanticMap *TCompilerIntellisenseServices::SemanticMap() {
  project::TBRProject *project = OpenProject();
  return project ? compiler::build::GetProjectSemanticMap(project) : nullptr;
}

std::string TCompilerIntellisenseServices::UnitName(const rtl::TObjectHandle &item) {
  project::TBRProjectItem *projectItem = ItemOf(item);
  return projectItem ? projectItem->GetName() : std::string();
}

bool TCompilerIntellisenseServices::StartWork(const is::TIntellisenseWork &work) {
  project::TBRProject *project = OpenProject();
  if (!project)
    return false;
  compiler::build::TIntellisenseQuery query;
  query.Item = ItemOf(work.Item);
  query.Editor = const_cast<is::TIntellisenseEditor *>(work.Editor);
  query.CaretX = work.Position.Column;
  query.CaretY = work.Position.Line;
  query.Query1 = uint8_t(work.Kind);
  query.Query2 = work.ServerSide ? 1 : 0;
  query.Value = work.Language;
  query.PopupWindow = work.Popup;
  query.Text = work.Encoding;
  {
    std::lock_guard lock(FLock);
    FPending = work;
    FHasPending = true;
  }
  return compiler::build::GetCompiler().RequestIntellisense(project, query);
}

bool TCompilerIntellisenseServices::WorkBusy() {
  compiler::build::TCompiler *compiler = compiler::build::CompilerIfMade();
  return compiler && compiler->IsIntellisenseBusy();
}

void TCompilerIntellisenseServices::ServeActions() {
  foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                              foundation::MainThreadActionMessage, std::chrono::milliseconds(1));
  foundation::ProcessPendingActions();
}

// The worker: the request the main thread handed over with its unit name
// and map taken on the main thread, so the worker reads no project item.
void TCompilerIntellisenseServices::RunPending() {
  is::TIntellisenseWork work;
  {
    std::lock_guard lock(FLock);
    if (!FHasPending)
      return;
    work = FPending;
    FHasPending = false;
  }
  is::RunEditedWork(work, &compiler::build::BindEditedUnit);
}

namespace {

// The completion worker's query, once bound, runs the editor's pending work.
class TPendingWorkTask final : public compiler::build::TIntellisenseTask {
public:
  void QueryBound(const compiler::build::TIntellisenseQuery &) override {
    if (GServices)
      GServices->RunPending();
  }
};

TPendingWorkTask GPendingWork;

void InstallCompilerIntellisense() {
  if (!GServices)
    GServices = std::make_unique<TCompilerIntellisenseServices>();
  is::IntellisenseRepository().SetServices(GServices.get());
  foundation::RegisterService<compiler::build::TIntellisenseTask>(&GPendingWork);
}

void UninstallCompilerIntellisense() {
  foundation::UnregisterService<compiler::build::TIntellisenseTask>(&GPendingWork);
  is::FreeIntellisenseRepository();
  is::FreeIntellisenseHistory();
  GServices.reset();
}

} // namespace

foundation::TStartupStep CompilerIntellisenseStep() {
  return {"CompilerIntellisense", InstallCompilerIntellisense, UninstallCompilerIntellisense, {}};
}

} // namespace bravel::app
