// Test doubles of the database layer: services that record what the handle
// reports, and a driver that records the calls it gets and fails on demand.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "database/DBImplementation.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "platform/rtl/Exception.h"

namespace bravel::database::testing {

// Stands in for the application around the database layer. It answers questions from preset fields
// and keeps what it is told in lists that a test reads afterwards.
class TRecordingServices : public TDatabaseServices {
public:
  // Registered for exactly as long as the object lives, so it has to be made before code that
  // looks up the services and outlive it. The destructor names only the service type, not this
  // object.
  TRecordingServices() { foundation::RegisterService<database::TDatabaseServices>(this); }
  ~TRecordingServices() override { foundation::UnregisterService<database::TDatabaseServices>(); }

  void WriteToOutputPanel(const std::string &text) override { Output.push_back(text); }
  void ClearOutputPanel() override { Output.push_back("<clear>"); }
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  bool ProjectIsOpen() override { return ProjectOpen; }
  void SendRobotEvent(int kind) override { Events.push_back(kind); }
  void SendTableEvent(int kind, const std::string &table, const std::string &column,
                      const std::string &oldName) override {
    // Table events are also put in the plain list, so Events shows robot and table events in the
    // order they came.
    Events.push_back(kind);
    // Kind 3 on column CODE of ORDERS gives "3 ORDERS CODE", and a previous name NR makes it "3
    // ORDERS CODE NR".
    TableEvents.push_back(std::to_string(kind) + " " + table + " " + column + (oldName.empty() ? "" : " " + oldName));
  }
  bool AskYesNo(const std::string &text) override {
    Questions.push_back(text);
    return AnswerYes;
  }
  // The name must match exactly, including case. When nothing is found, text is left as the caller
  // passed it.
  bool GetItemExtensionText(bool query, const std::string &name, std::string &text) override {
    auto &map = query ? QueryExtensions : TableExtensions;
    for (auto &[key, value] : map)
      if (key == name) {
        text = value;
        return true;
      }
    return false;
  }
  // An existing entry is overwritten in place, so a name occurs once at most in each list.
  void SetItemExtensionText(bool query, const std::string &name, const std::string &text) override {
    auto &map = query ? QueryExtensions : TableExtensions;
    for (auto &[key, value] : map)
      if (key == name) {
        value = text;
        return;
      }
    map.emplace_back(name, text);
  }

  std::vector<std::string> Output;
  std::vector<std::string> Errors;
  std::vector<int> Events;
  // "kind table column [old name]" of each table event.
  std::vector<std::string> TableEvents;
  std::vector<std::string> Questions;
  // The default answer is no, so a test that needs consent must set this first.
  bool AnswerYes = false;
  std::vector<std::pair<std::string, std::string>> TableExtensions;
  std::vector<std::pair<std::string, std::string>> QueryExtensions;
  bool ProjectOpen = true;
};

// Records every call as one line in Calls; Fail names the operation that
// raises "driver failed".
class TRecordingDriver : public TDBImplementation {
public:
  explicit TRecordingDriver(TDatabase &database) : TDBImplementation(database) { ++Made; }

  bool IsFileDatabase() override { return FileDatabase; }
  std::string GetConnectionText() override { return "rec:" + Address().DBName; }
  void DoConnect() override { Step("DoConnect"); }
  void DoDisconnect() override { Step("DoDisconnect"); }
  void ApplyTableDefinition(TDBTableDefinition &definition, int option) override {
    (void)option;
    // The step comes before the output, so a failure set for this call leaves no "applying" line
    // in the panel.
    Step("ApplyTableDefinition " + definition.Name);
    DatabaseServices().WriteToOutputPanel("applying " + definition.Name);
  }
  void RenameTable(TDBTableDefinition &definition, const std::string &newName) override {
    Step("RenameTable " + definition.Name + " " + newName);
  }
  void GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) override {
    (void)userTables, (void)systemTables;
    // The names come back whatever the two flags say, and a failing step leaves the caller's list
    // untouched.
    Step("GetTableNames");
    for (const std::string &name : Tables)
      list.Add(name);
  }
  bool RunScript(TSQLScript &script, bool announce, bool tryOnCopy) override {
    (void)announce, (void)tryOnCopy;
    // A script that is made to fail appears in Calls but not in Scripts, since the step raises
    // before the text is stored.
    Step("RunScript " + script.Title);
    Scripts.push_back(script.Text());
    return true;
  }
  // The limits differ by kind, 25 for 0, 26 for 1 and 31 for the rest, so a test can tell which
  // kind was asked for.
  int GetMaxNameLength(int kind) override { return kind == 1 ? 26 : kind == 0 ? 25 : 31; }

  // The call is recorded before the failure, so a failed call is in the list too. Fail is compared
  // as a prefix: "RenameTable" stops every rename, "RenameTable ORDERS" only those of tables whose
  // names begin with ORDERS. An empty Fail stops nothing.
  void Step(const std::string &call) {
    Calls.push_back(call);
    if (!Fail.empty() && call.compare(0, Fail.size(), Fail) == 0)
      throw rtl::Exception("driver failed");
  }

  // These are static because the database creates the driver through the registry and a test has
  // no object to set up beforehand. They outlive the driver and would carry over into the next
  // test without Reset.
  static inline std::vector<std::string> Calls;
  static inline std::vector<std::string> Scripts;
  static inline std::vector<std::string> Tables;
  static inline std::string Fail;
  static inline bool FileDatabase = false;
  // Counts the drivers constructed since the last Reset.
  static inline int Made = 0;

  static void Reset() {
    Calls.clear();
    Scripts.clear();
    Tables.clear();
    Fail.clear();
    FileDatabase = false;
    Made = 0;
  }
};

// Registers the recording driver for the Firebird driver name and as the
// generic ODBC driver; forgets them when it goes.
class TRecordingDriverScope {
public:
  // The recordings are cleared first, so settings such as Fail or Tables must be made after the
  // scope is opened.
  TRecordingDriverScope() {
    TRecordingDriver::Reset();
    RegisterDriver(FirebirdDriverID, [](TDatabase &db) { return std::make_unique<TRecordingDriver>(db); });
  }
  ~TRecordingDriverScope() {
    ClearDriverRegistry();
    TRecordingDriver::Reset();
  }
};

// The address names the same driver id that TRecordingDriverScope registers, so a database made
// with it within that scope gets the recording driver.
inline std::unique_ptr<TDBAddress> RecordingAddress(const std::string &name = "shop.bvd") {
  auto address = std::make_unique<TDBAddress>(FirebirdDriverID, "/data/" + name, "user", "pw");
  return address;
}

} // namespace bravel::database::testing
