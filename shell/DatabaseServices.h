// What the database layer asks of the environment: the Output panel, error
// boxes, the please-wait window, yes/no questions and the open project.
#pragma once

#include <string>

#include "database/DatabaseServices.h"

namespace bravel::shell {

// Any thread: work on windows is handed to the main thread, and is dropped
// (with the layer's default answer) while the main window does not exist or
// is closing.
class TShellDatabaseServices final : public database::TDatabaseServices {
public:
  void WriteToOutputPanel(const std::string &text) override;
  void ClearOutputPanel() override;
  void ShowError(const std::string &text) override;
  bool ShowWaitMessage(const std::string &text) override;
  void HideWaitMessage(bool newlyShown) override;
  // No when nobody can be asked: nothing that loses data runs unasked.
  bool AskYesNo(const std::string &text) override;
  bool ProjectIsOpen() override;
  void SendRobotEvent(int kind) override;
};

// Installs the services for the rest of the program run (start-up); nullptr
// from UninstallDatabaseServices at shut-down.
void InstallDatabaseServices();
void UninstallDatabaseServices();

} // namespace bravel::shell
