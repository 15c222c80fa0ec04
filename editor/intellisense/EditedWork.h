// The program's intellisense services: the open project's semantic map and
// the compiler's completion worker.
#pragma once

#include "editor/intellisense/IntellisenseRepository.h"

#include <functional>
#include <mutex>

namespace bravel::editor::intellisense {

// Items are project items (project::TBRProjectItem), whose unit is named
// like the item. The worker's side runs as the compiler's intellisense task;
// its answer comes back as a main-thread action that the waiting main
// thread serves. Main thread, except the task.
class TCompilerIntellisenseServices : public TIntellisenseServices {
public:
  bool ProjectOpen() override;
  compiler::model::TSemanticMap *SemanticMap() override;
  std::string UnitName(const void *item) override;
  bool StartWork(const TIntellisenseWork &work) override;
  bool WorkBusy() override;
  bool KeyWaiting() override { return FKeyWaiting && FKeyWaiting(); }
  void ServeActions() override;

  // The editor's probe for a key-down message waiting in the queue.
  void SetKeyWaitingProbe(std::function<bool()> probe) { FKeyWaiting = std::move(probe); }

private:
  friend void InstallCompilerIntellisense();
  void RunPending();
  std::function<bool()> FKeyWaiting;
  std::mutex FLock;
  bool FHasPending = false;
  TIntellisenseWork FPending;
};

// The worker's side of a request: the editor's text bound first (the
// compiler's BindEditedUnit, the other units as the last load and bind left
// them), with the words the parser expects probed for an identifier list,
// then the repository's RunWork inside that binding; without a unit of an
// earlier bind, RunWork on the model as it stands. Any thread but the main
// one.
void RunEditedWork(const TIntellisenseWork &work);

// Start-up: the repository answers from the compiler and the open project;
// shut-down: the do-nothing services again, and the repository and history
// freed.
void InstallCompilerIntellisense();
void UninstallCompilerIntellisense();
TCompilerIntellisenseServices *CompilerIntellisenseServices();

} // namespace bravel::editor::intellisense
