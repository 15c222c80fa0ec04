// The project services of the running environment: the message boxes and
// questions, the please-wait window and the database login dialog.
#pragma once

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
};

// Installs the services for the rest of the program run (start-up).
void InstallGuiProjectServices();

} // namespace bravel::project::gui
