// The intellisense services over the compiler and the open project.
#include "editor/intellisense/CompilerIntellisenseServices.h"

#include "editor/intellisense/IntellisenseHistory.h"

#include "compiler/build/CompletionBind.h"
#include "compiler/build/Compiler.h"
#include "compiler/build/ProjectProgrammes.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"

#include <chrono>
#include <memory>

namespace bravel::editor::intellisense {

namespace {

std::unique_ptr<TCompilerIntellisenseServices> GServices;

project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->GetProject() : nullptr;
}

} // namespace

bool TCompilerIntellisenseServices::ProjectOpen() { return OpenProject() != nullptr; }

compiler::model::TSemanticMap *TCompilerIntellisenseServices::SemanticMap() {
  project::TBRProject *project = OpenProject();
  return project ? compiler::build::GetProjectSemanticMap(project) : nullptr;
}

std::string TCompilerIntellisenseServices::UnitName(const void *item) {
  return item ? const_cast<project::TBRProjectItem *>(static_cast<const project::TBRProjectItem *>(item))->GetName()
              : std::string();
}

bool TCompilerIntellisenseServices::StartWork(const TIntellisenseWork &work) {
  project::TBRProject *project = OpenProject();
  if (!project)
    return false;
  compiler::build::TIntellisenseQuery query;
  query.Item = const_cast<project::TBRProjectItem *>(static_cast<const project::TBRProjectItem *>(work.Item));
  query.Editor = const_cast<TIntellisenseEditor *>(work.Editor);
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
  TIntellisenseWork work;
  {
    std::lock_guard lock(FLock);
    if (!FHasPending)
      return;
    work = FPending;
    FHasPending = false;
  }
  RunEditedWork(work);
}

void RunEditedWork(const TIntellisenseWork &work) {
  // An identifier list also offers the words the parser expects where the
  // word being typed begins.
  compiler::build::TCompletionProbe probe;
  probe.Line = work.Position.Line;
  probe.Column = work.Position.Column;
  const bool probed = work.Kind == TIntellisenseKind::IdentifierList;
  if (work.Map && !work.Text.empty() &&
      compiler::build::BindEditedUnit(*work.Map, work.ServerSide, work.UnitName, work.Text, probed ? &probe : nullptr,
                                      [&](compiler::model::TUnit *) {
                                        IntellisenseRepository().RunWork(work, probed ? &probe.Expected : nullptr);
                                      }))
    return;
  IntellisenseRepository().RunWork(work);
}

void InstallCompilerIntellisense() {
  if (!GServices)
    GServices = std::make_unique<TCompilerIntellisenseServices>();
  IntellisenseRepository().SetServices(GServices.get());
  compiler::build::SetIntellisenseTask(
      [services = GServices.get()](const compiler::build::TIntellisenseQuery &) { services->RunPending(); });
}

void UninstallCompilerIntellisense() {
  compiler::build::SetIntellisenseTask(nullptr);
  FreeIntellisenseRepository();
  FreeIntellisenseHistory();
  GServices.reset();
}

TCompilerIntellisenseServices *CompilerIntellisenseServices() { return GServices.get(); }

} // namespace bravel::editor::intellisense
