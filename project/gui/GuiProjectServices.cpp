// The environment's project services.
#include "project/gui/GuiProjectServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "foundation/gui/MessageDialogs.h"
#include "project/gui/DBLoginDialog.h"
#include "project/gui/ItemSnapshots.h"
#include "project/gui/ServiceConnectorChooser.h"

namespace bravel::project::gui {

namespace fgui = foundation::gui;

void TGuiProjectServices::ShowError(const std::string &text) { fgui::ShowError(text); }

void TGuiProjectServices::ShowInformation(const std::string &text) { fgui::ShowInformation(text); }

// Without withCancel the third operand adds no bit to the button mask, and only Yes and No are
// offered.
int TGuiProjectServices::Ask(const std::string &text, bool withCancel) {
  // The modal results are the answers' own numbers.
  return fgui::ShowMessageDialog(text, fgui::mtConfirmation,
                                 fgui::mbYes | fgui::mbNo | (withCancel ? fgui::mbCancel : 0u));
}

void TGuiProjectServices::ShowWaitMessage(const std::string &text) {
  // Each showing needs its own hide. If two nested showings push true and then false, the hides
  // pop false and then true, so the outermost one unlocks.
  FWaitShown.push_back(fgui::ShowWaitMessage(text, false, false));
}

void TGuiProjectServices::HideWaitMessage() {
  // The hide that matches the first showing unlocks what it locked.
  bool first = false;
  // A hide without a matching showing finds the list empty and passes false, which unlocks
  // nothing.
  if (!FWaitShown.empty()) {
    first = FWaitShown.back();
    FWaitShown.pop_back();
  }
  fgui::HideWaitMessage(first, first);
}

void TGuiProjectServices::ProjectOpened(TBRProject &project) {
  foundation::TDispatcher &dispatcher = foundation::MainDispatcher();
  // The project travels as its address in an integer, and the handler has to cast it back to
  // TBRProject. With no handler bound, nothing is sent.
  if (dispatcher.IsBound(ProjectOpenedMessage))
    dispatcher.Send(ProjectOpenedMessage, reinterpret_cast<uintptr_t>(&project));
}

void TGuiProjectServices::ProjectClosed(TBRProject &project) {
  foundation::TDispatcher &dispatcher = foundation::MainDispatcher();
  // Without a bound window no one would receive the message and free the project, so the inherited
  // handling takes over at once.
  if (!dispatcher.IsBound(ProjectClosedMessage)) {
    TProjectServices::ProjectClosed(project);
    return;
  }
  // The window's handler frees the project.
  dispatcher.Post(ProjectClosedMessage, reinterpret_cast<uintptr_t>(&project));
}

// The inherited work runs first, then the dispatcher's queue. A close posted by ProjectClosed may
// be delivered here, so a project pointer kept across this call can be stale.
void TGuiProjectServices::ProcessMessages() {
  TProjectServices::ProcessMessages();
  foundation::MainDispatcher().ProcessMessages();
}

bool TGuiProjectServices::PromptLogin(std::string &user, std::string &password, const std::string &message,
                                      bool &remember) {
  return TDBLoginDialog::Execute(user, password, message, remember);
}

bool TGuiProjectServices::ShowOpenProjectDialog(std::vector<std::string> &fileNames) {
  // A cancelled dialog yields an empty list. The chosen names are appended and the answer looks at
  // the whole vector, so callers should pass it in empty.
  QStringList chosen = QFileDialog::getOpenFileNames(
      fgui::MainForm(), QStringLiteral("Open"), QString(),
      QStringLiteral("Bravel Files (*.bvs *.bvp *.bkd *.bfr *.bpg *.brp *.btb *.bqr *.bws *.bwg);;All Files (*)"));
  for (const QString &name : chosen)
    fileNames.push_back(name.toStdString());
  return !fileNames.empty();
}

bool TGuiProjectServices::ChooseSaveFileName(std::string &fileName) {
  // The incoming name is the dialog's suggestion; on cancel it is left unchanged.
  QString chosen = QFileDialog::getSaveFileName(
      fgui::MainForm(), QStringLiteral("Save As"), QString::fromStdString(fileName),
      QStringLiteral("Bravel Files (*.bfr *.bpg *.brp *.btb *.bqr *.bws *.bwg *.pas);;All Files (*)"));
  if (chosen.isEmpty())
    return false;
  fileName = chosen.toStdString();
  return true;
}

bool TGuiProjectServices::InputName(const std::string &caption, const std::string &prompt, std::string &name,
                                    const std::function<std::string(const std::string &)> &check) {
  // The lambda captures nothing and receives the check through userData instead. An empty check,
  // or an empty message from it, accepts the name.
  auto validate = [](void *userData, const std::string &text) {
    const auto &checkName = *static_cast<const std::function<std::string(const std::string &)> *>(userData);
    std::string message = checkName ? checkName(text) : std::string();
    if (message.empty())
      return true;
    fgui::ShowError(message);
    return false;
  };
  // The const_cast only fits the pointer to the void parameter; validate casts it back to const.
  // It points at the caller's check, which has to live as long as the form is open.
  return fgui::InputQueryEx(caption, prompt, name, const_cast<void *>(static_cast<const void *>(&check)), validate);
}

void TGuiProjectServices::MakeSnapshot(TBRProjectItem &item) { MakeItemSnapshot(item); }

bool TGuiProjectServices::ChooseServiceConnector(TBRProject &project, const std::string &caption,
                                                 std::string &connectorID, std::string &readableID) {
  // The chooser takes readableID before connectorID, the reverse of this method. Both are strings,
  // so the compiler would not notice a swap. The gui qualifier reaches the free function, which
  // the method's own name hides.
  return gui::ChooseServiceConnector(QApplication::activeWindow(), project, caption, readableID, connectorID);
}

} // namespace bravel::project::gui
