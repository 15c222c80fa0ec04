// What the database layer asks of the rest of the environment: the Output
// panel, robot events of the open project, the error box and the wait
// window, the extension texts kept in the project's table and query items,
// the compiler's database cache and the service-connector types. The shell
// installs its own at start-up; until then every request does nothing.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <string>

namespace bravel::database {

class TDatabase;

// Robot event kinds sent around schema changes and announced script runs.
inline constexpr int SchemaChangeAnnounceStart = 5220;
inline constexpr int SchemaChangeAnnounceDone = 5221;
inline constexpr int SchemaChangeStarting = 5222;
inline constexpr int SchemaChangeDone = 5223;
inline constexpr int SchemaChangeFailed = 5224;

// Threads: the handle calls these from whichever thread runs a database
// operation, under the database lock; an implementation that touches
// windows or items hands the work to the main thread.
class TDatabaseServices {
public:
  virtual ~TDatabaseServices() = default;

  // Output panel: one call per line; an empty text is an empty line.
  virtual void WriteToOutputPanel(const std::string &text) { (void)text; }
  virtual void ClearOutputPanel() {}
  virtual void ShowError(const std::string &text) { (void)text; }
  // True when this call showed the window (and so must hide it).
  virtual bool ShowWaitMessage(const std::string &text) {
    (void)text;
    return false;
  }
  virtual void HideWaitMessage(bool newlyShown) { (void)newlyShown; }
  // A question with Yes and No; true for Yes. Without a window to ask in the
  // answer is No, so nothing that loses data runs unasked.
  virtual bool AskYesNo(const std::string &text) {
    (void)text;
    return false;
  }

  // The open project.
  virtual bool ProjectIsOpen() { return false; }
  // Sends a robot event of the kind for the open project; nothing without one.
  virtual void SendRobotEvent(int kind) { (void)kind; }
  // A robot event about a table's column (or, with no column, the table):
  // the new name and, for a rename, the old one. Without an override only
  // the kind is sent.
  virtual void SendTableEvent(int kind, const std::string &table, const std::string &column,
                              const std::string &oldName) {
    (void)table, (void)column, (void)oldName;
    SendRobotEvent(kind);
  }
  // The extension text of the project's table (query false) or query item of
  // that name; false when no project is open or there is no such item.
  virtual bool GetItemExtensionText(bool query, const std::string &name, std::string &text) {
    (void)query, (void)name, (void)text;
    return false;
  }
  virtual void SetItemExtensionText(bool query, const std::string &name, const std::string &text) {
    (void)query, (void)name, (void)text;
  }
  // The stored query kind of the project's query item of that name; 0 when
  // there is none.
  virtual int StoredQueryKind(const std::string &name) {
    (void)name;
    return 0;
  }

  // The compiler's table-definition cache of an outside database.
  virtual void RegisterCompilerCache(TDatabase &database) { (void)database; }
  virtual void RemoveCompilerCache(TDatabase &database) { (void)database; }

  // True, with the driver library's name, when the service manager knows a
  // service-connector type of that name.
  virtual bool FindServiceConnectorType(const std::string &name, std::string &libraryName) {
    (void)name, (void)libraryName;
    return false;
  }
};

// The installed services; a do-nothing instance until one is installed. The
// caller keeps ownership; nullptr puts the do-nothing instance back.
TDatabaseServices &DatabaseServices();

} // namespace bravel::database
