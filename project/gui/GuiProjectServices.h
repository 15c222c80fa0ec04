// The project services of the running environment: the message boxes and
// questions, the please-wait window, the database login dialog, the open
// dialog and the main window's project-opened and project-closed messages.
#pragma once

#include <cstdint>
#include <vector>

#include "project/ProjectServices.h"

namespace bravel::project::gui {

// Main thread.
class TGuiProjectServices : public TProjectServices {
public:
  void ShowError(const std::string &text) override;
  void ShowInformation(const std::string &text) override;
  int Ask(const std::string &text, bool withCancel) override;
  void ShowWaitMessage(const std::string &text) override;
  void HideWaitMessage() override;
  bool PromptLogin(std::string &user, std::string &password, const std::string &message, bool &remember) override;
  bool ShowOpenProjectDialog(std::vector<std::string> &fileNames) override;
  bool ChooseSaveFileName(std::string &fileName) override;
  // The input form; a refused name shows why and the form stays.
  bool InputName(const std::string &caption, const std::string &prompt, std::string &name,
                 const std::function<std::string(const std::string &)> &check) override;
  // The designer's pictures of the item (ItemSnapshots.h).
  void MakeSnapshot(TBRProjectItem &item) override;
  // The "Select Database" chooser (ServiceConnectorChooser.h).
  bool ChooseServiceConnector(TBRProject &project, const std::string &caption, std::string &connectorID,
                              std::string &readableID) override;
  // Sent (opened) and posted (closed) to the main window through the main
  // dispatcher; without a window bound to them the default handling holds.
  void ProjectOpened(TBRProject &project) override;
  void ProjectClosed(TBRProject &project) override;
  void ProcessMessages() override;

  // The main window's message numbers.
  static constexpr uint32_t ProjectClosedMessage = 0x2403, ProjectOpenedMessage = 0x2413;

private:
  // One entry per shown wait message: whether that showing was the first,
  // so that its hide is the final one that unlocks the main window.
  std::vector<bool> FWaitShown;
};

} // namespace bravel::project::gui
