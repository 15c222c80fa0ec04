// The environment's side of the database layer's services.
#include "shell/DatabaseServices.h"

#include <functional>
#include <utility>

#include "foundation/Hooks.h"
#include "foundation/MainThread.h"
#include "foundation/gui/MessageDialogs.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "shell/MainForm.h"

namespace bravel::shell {

namespace {

namespace gui = foundation::gui;

class TAction final : public foundation::TMainThreadAction {
public:
  explicit TAction(std::function<void()> work) : FWork(std::move(work)) {}
  void Execute() override { FWork(); }

private:
  std::function<void()> FWork;
};

void OnMainThread(std::function<void()> work) {
  TAction action(std::move(work));
  foundation::RunInMainThread(action);
}

TShellDatabaseServices GServices;

} // namespace

void TShellDatabaseServices::WriteToOutputPanel(const std::string &text) {
  OnMainThread([&] {
    if (TMainForm *form = TMainForm::Instance())
      form->WriteOutput(text);
  });
}

void TShellDatabaseServices::ClearOutputPanel() {
  OnMainThread([] {
    if (TMainForm *form = TMainForm::Instance())
      form->ClearOutput();
  });
}

void TShellDatabaseServices::ShowError(const std::string &text) {
  OnMainThread([&] { foundation::ReportError(text); });
}

bool TShellDatabaseServices::ShowWaitMessage(const std::string &text) {
  bool shown = false;
  OnMainThread([&] { shown = gui::ShowWaitMessage(text, false, false); });
  return shown;
}

void TShellDatabaseServices::HideWaitMessage(bool newlyShown) {
  OnMainThread([&] { gui::HideWaitMessage(newlyShown, false); });
}

bool TShellDatabaseServices::AskYesNo(const std::string &text) {
  bool yes = false;
  OnMainThread([&] { yes = project::ProjectServices().Ask(text, false) == project::anYes; });
  return yes;
}

bool TShellDatabaseServices::ProjectIsOpen() {
  bool open = false;
  OnMainThread([&] {
    const project::TProjectManager *manager = project::ProjectManager();
    open = manager && manager->Project;
  });
  return open;
}

void TShellDatabaseServices::SendRobotEvent(int kind) {
  OnMainThread([&] {
    if (project::TProjectManager *manager = project::ProjectManager(); manager && manager->Project)
      project::ProjectServices().SendRobotEvent(kind, manager->Project);
  });
}

void InstallDatabaseServices() { database::SetDatabaseServices(&GServices); }

void UninstallDatabaseServices() {
  if (&database::DatabaseServices() == &GServices)
    database::SetDatabaseServices(nullptr);
}

} // namespace bravel::shell
