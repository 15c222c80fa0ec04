// What the project model asks of the environment above it: message boxes and
// questions, the wait message, the login dialog, item snapshots, the local
// host's port, the document tabs, the main window's project messages and the
// robot events. The shell installs its own; until then errors go to
// foundation::ReportError, questions are refused (as off the main thread),
// the document tabs are a plain list and a closed project is freed when
// pending messages are processed.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::project {

class TBRProject;
class TBRProjectItem;

// Answers of questions (the modal results of the message dialogs).
enum TAnswer : int { anNone = 0, anCancel = 2, anYes = 6, anNo = 7 };

// Robot event kinds the project model sends.
enum TRobotEventKind : int {
  reBroadcastOn = 5121,
  reBroadcastOff = 5122,
  reCloseRefused = 5123,
  reItemRenamed = 5225,
  reItemCreated = 5226,
  reItemRemoved = 5227,
  reItemModified = 5228,
  reItemOpened = 5229,
};

class TProjectServices {
public:
  virtual ~TProjectServices() = default;
  virtual void ShowError(const std::string &text);
  virtual void ShowInformation(const std::string &text) { (void)text; }
  // Yes/No (or Yes/No/Cancel); anNone counts as a refusal.
  virtual int Ask(const std::string &text, bool withCancel) { (void)text, (void)withCancel; return anNone; }
  virtual void ShowWaitMessage(const std::string &text) { (void)text; }
  virtual void HideWaitMessage() {}
  // The database login dialog: user and password in and out, an optional
  // message above them; false when cancelled. remember: keep the login as
  // the environment's default.
  virtual bool PromptLogin(std::string &user, std::string &password, const std::string &message, bool &remember) {
    (void)user, (void)password, (void)message, (void)remember;
    return false;
  }
  // True while a debug session runs.
  virtual bool IsDebugging() { return false; }
  // The open dialog of project and item files; false when cancelled.
  virtual bool ShowOpenProjectDialog(std::vector<std::string> &fileNames) { (void)fileNames; return false; }
  // The main window's project messages: opened (sent) and closed (posted;
  // the handler frees the project). ProcessMessages handles what was posted.
  virtual void ProjectOpened(TBRProject &project) { (void)project; }
  virtual void ProjectClosed(TBRProject &project);
  virtual void ProcessMessages();
  virtual void SendRobotEvent(int kind, TBRProject *project) { (void)kind, (void)project; }
  // A reserved word of the source language (0 Pascal, 1 Basic, 2 C#, 3
  // Java) refused as an item name, with the reason in message. The code
  // model installs the check; the default refuses nothing.
  virtual bool IsReservedWord(const std::string &name, int language, std::string &message) {
    (void)name, (void)language, (void)message;
    return false;
  }
  // The name input of a paste: caption, prompt and the proposed name;
  // check tells why a name is refused (empty when it passes). False when
  // cancelled. The default takes the proposed name.
  virtual bool InputName(const std::string &caption, const std::string &prompt, std::string &name,
                         const std::function<std::string(const std::string &)> &check) {
    (void)caption, (void)prompt, (void)name, (void)check;
    return true;
  }
  // The "Select Database" chooser: the project's connectors of database
  // types; connectorID comes in as the preselection and goes out as the
  // chosen connector's identifier (empty for the project's own database),
  // with its readable name. False when cancelled. The default chooses the
  // project's own database.
  virtual bool ChooseServiceConnector(TBRProject &project, const std::string &caption, std::string &connectorID,
                                      std::string &readableID) {
    (void)project, (void)caption;
    connectorID.clear();
    readableID.clear();
    return true;
  }
  // A line for the Output panel.
  virtual void WriteOutput(const std::string &text) { (void)text; }
  // The save dialog of a loose item file: the proposed name in, the chosen
  // path out; false when cancelled.
  virtual bool ChooseSaveFileName(std::string &fileName) { (void)fileName; return false; }
  // The recent-files lists: where the user was in a closed item (the caret
  // lines of its "Code" and "BrowserCode" views, -1 when unknown, and its
  // visible frame). A project (kind 6) goes to the projects, any other
  // kind to the files; mustExist drops the entry once its file is gone.
  // TakeRecent takes the entry of that name out of its list; false when
  // there is none. The default keeps nothing.
  struct TRecentPlace {
    int CodeLine = -1;
    int BrowserCodeLine = -1;
    std::string FrameName;
  };
  virtual void AddRecent(const std::string &name, int kind, bool mustExist, const TRecentPlace &place) {
    (void)name, (void)kind, (void)mustExist, (void)place;
  }
  virtual bool TakeRecent(const std::string &name, TRecentPlace &place) { (void)name, (void)place; return false; }
  // Whether the desktop is saved and restored (an environment option).
  virtual bool ReloadLastProject() { return true; }

  // The document tabs: the items shown in tabs, in tab order, and the
  // active one.
  virtual void AddDocument(TBRProjectItem &item);
  virtual void RemoveDocument(TBRProjectItem &item);
  virtual void ActivateDocument(TBRProjectItem &item);
  virtual std::vector<TBRProjectItem *> Documents() { return FDocuments; }
  virtual TBRProjectItem *ActiveDocument() { return FActive; }

  // Paints the snapshot pictures of a designed item before it is saved.
  virtual void MakeSnapshot(TBRProjectItem &item) { (void)item; }
  // Activates the ribbon's action group of that name (the ribbon installs it).
  virtual void ActivateRibbonGroup(const std::string &group) { (void)group; }
  // Makes the item's editor the current form of the document panel (the
  // document tabs install it).
  virtual void ShowItemEditor(TBRProjectItem &item) { (void)item; }
  // ":" and the HTTP port of the local application host; empty for 80.
  virtual std::string LocalHostPortText() { return {}; }

private:
  std::vector<TBRProjectItem *> FDocuments;
  TBRProjectItem *FActive = nullptr;
  std::vector<TBRProject *> FClosed;
};

// The registered services (foundation/ServiceRegistry.h); a default set
// before any is.
TProjectServices &ProjectServices();
// nullptr restores the default set. Main thread.

// Frames a step with the wait message: shown now, hidden when it ends.
class TWaitMessage {
public:
  explicit TWaitMessage(const std::string &text) { ProjectServices().ShowWaitMessage(text); }
  ~TWaitMessage() { ProjectServices().HideWaitMessage(); }
  TWaitMessage(const TWaitMessage &) = delete;
  TWaitMessage &operator=(const TWaitMessage &) = delete;
};

} // namespace bravel::project
