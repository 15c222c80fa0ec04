// What the database layer asks of the environment: the Output panel, error
// boxes, the please-wait window, yes/no questions, the open project, its
// table and query items' extension texts and the robot events about tables.
#pragma once

#include "foundation/StartupStep.h"

#include <functional>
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
  // A table event without a column, else a column event; both with the
  // names, to the robots.
  void SendTableEvent(int kind, const std::string &table, const std::string &column,
                      const std::string &oldName) override;
  // The sections of the item's configuration that belong to its extension
  // block ("$TEB_..." for tables, "$QEB_..." for queries), as ini text.
  bool GetItemExtensionText(bool query, const std::string &name, std::string &text) override;
  void SetItemExtensionText(bool query, const std::string &name, const std::string &text) override;
  int StoredQueryKind(const std::string &name) override;
  // Through the registered compiler commands (ProjectCommands.h).
  void RegisterCompilerCache(database::TDatabase &database) override;
  void RemoveCompilerCache(database::TDatabase &database) override;
  // A connector type an installed package brought with a driver library in
  // its "Dll" folder; the library's full path.
  bool FindServiceConnectorType(const std::string &name, std::string &libraryName) override;
};

// Installs the services for the rest of the program run (start-up) and
// takes them out at shut-down.
foundation::TStartupStep DatabaseServicesStep();

} // namespace bravel::shell
