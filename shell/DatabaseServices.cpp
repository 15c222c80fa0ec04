// The environment's side of the database layer's services.
#include "shell/DatabaseServices.h"

#include <functional>
#include <utility>

#include "foundation/Hooks.h"
#include "foundation/XMLIniFile.h"
#include "foundation/MainThread.h"
#include "foundation/gui/MessageDialogs.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectors.h"
#include "platform/rtl/StringList.h"
#include "shell/MainForm.h"
#include "shell/RobotEvents.h"
#include "shell/ProjectCommands.h"

namespace bravel::shell {

namespace {

namespace gui = foundation::gui;

// Lets the database layer reach the main form, the open project and the dialogs from whatever
// thread it runs on. Methods that touch these wrap their work in a lambda, which OnMainThread
// packs into an action for the main thread, and read the results from captured locals afterwards.
// Project items are looked up anew in each call, and their extension sections are read or replaced
// inside WithRecord. The connector lookup and the compiler cache calls stay on the caller's
// thread. One static object serves as the registered service.
class TAction final : public foundation::TMainThreadAction {
public:
  explicit TAction(std::function<void()> work) : FWork(std::move(work)) {}
  void Execute() override { FWork(); }

private:
  std::function<void()> FWork;
};

// The action and the locals captured by reference live on the caller's stack, so this relies on
// RunInMainThread returning only after the work has run.
void OnMainThread(std::function<void()> work) {
  TAction action(std::move(work));
  foundation::RunInMainThread(action);
}

TShellDatabaseServices GServices;

// Gives nullptr both when there is no project manager and when it has no project open; callers
// must test for it.
project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->Project : nullptr;
}

// The open project's table or query item of that name; main thread.
project::TBRProjectItem *DatabaseItem(bool query, const std::string &name) {
  project::TBRProject *project = OpenProject();
  if (!project)
    return nullptr;
  return query ? project->FindQuery(name) : project->FindTable(name);
}

const char *ExtensionPrefix(bool query) { return query ? "$QEB_" : "$TEB_"; }

// Runs work on the item's record, checked out (and back in) around it when
// nobody has it out; a writable check-out commits the work.
template <class TWork> void WithRecord(project::TBRProjectItem &item, bool writable, TWork work) {
  project::TBRProjectItemData &data = *item.Data;
  // Check-in is due only for a check-out made here. A record that somebody already has out is
  // worked on as it stands, and its check-in, with the choice to keep or drop the changes, stays
  // with that holder.
  const bool mine = !data.IsCheckedOut() && data.CheckOut(writable, true);
  // CheckIn takes true to discard: after an exception the partial work is dropped and the
  // exception passed on, while on success a writable record passes false and is committed.
  try {
    work(data);
  } catch (...) {
    if (mine)
      data.CheckIn(true);
    throw;
  }
  if (mine)
    data.CheckIn(!writable);
}

} // namespace

void TShellDatabaseServices::WriteToOutputPanel(const std::string &text) {
  OnMainThread([&] {
    // Without a main form the text is dropped.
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
  // Any answer but anYes counts as no.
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

void TShellDatabaseServices::SendTableEvent(int kind, const std::string &table, const std::string &column,
                                            const std::string &oldName) {
  OnMainThread([&] {
    project::TBRProject *project = OpenProject();
    if (!project)
      return;
    // An empty column marks a change of the table itself; with a name, the event is about that
    // column.
    if (column.empty())
      TRobotEvent::Send(std::make_unique<TTableChangeEvent>(uint16_t(kind), project, table, oldName));
    else
      TRobotEvent::Send(std::make_unique<TColumnChangeEvent>(uint16_t(kind), project, table, column, oldName));
  });
}

// Tells whether the item exists, not whether it has such sections: an item without them gives true
// with empty text, while an unknown name gives false and leaves text as it was.
bool TShellDatabaseServices::GetItemExtensionText(bool query, const std::string &name, std::string &text) {
  bool found = false;
  OnMainThread([&] {
    project::TBRProjectItem *item = DatabaseItem(query, name);
    if (!item)
      return;
    found = true;
    text.clear();
    WithRecord(*item, false, [&](project::TBRProjectItemData &data) {
      foundation::TXMLIniFile *config = data.GetConfig();
      if (!config)
        return;
      rtl::TStringList sections, values;
      config->ReadSections(sections);
      for (int i = 0; i < sections.Count(); ++i) {
        const std::string &section = sections.Get(i);
        if (section.rfind(ExtensionPrefix(query), 0) != 0)
          continue;
        values.Clear();
        config->ReadSectionValues(section, values);
        // A section $TEB_A becomes the line [$TEB_A], its value lines and a blank line, all ended
        // with CR LF.
        text += "[" + section + "]\r\n";
        for (int j = 0; j < values.Count(); ++j)
          text += values.Get(j) + "\r\n";
        text += "\r\n";
      }
    });
  });
  return found;
}

// Replaces rather than merges: sections of the item's prefix that the new text lacks are gone
// afterwards. An unknown item is silently passed over.
void TShellDatabaseServices::SetItemExtensionText(bool query, const std::string &name, const std::string &text) {
  OnMainThread([&] {
    project::TBRProjectItem *item = DatabaseItem(query, name);
    if (!item)
      return;
    WithRecord(*item, true, [&](project::TBRProjectItemData &data) {
      foundation::TXMLIniFile *config = data.GetConfig();
      if (!config)
        return;
      rtl::TStringList sections;
      config->ReadSections(sections);
      // The names were listed beforehand, so erasing a section does not shift the loop's indexes.
      for (int i = 0; i < sections.Count(); ++i)
        if (sections.Get(i).rfind(ExtensionPrefix(query), 0) == 0)
          config->EraseSection(sections.Get(i));
      foundation::TXMLIniFile given("", "Extension", true);
      given.SetText(text);
      sections.Clear();
      given.ReadSections(sections);
      rtl::TStringList keys;
      for (int i = 0; i < sections.Count(); ++i) {
        keys.Clear();
        given.ReadSection(sections.Get(i), keys);
        for (int j = 0; j < keys.Count(); ++j)
          config->WriteString(sections.Get(i), keys.Get(j), given.ReadString(sections.Get(i), keys.Get(j), ""));
      }
    });
  });
}

// The result 0 also stands for no open project or no such query.
int TShellDatabaseServices::StoredQueryKind(const std::string &name) {
  int kind = 0;
  OnMainThread([&] {
    if (project::TBRProjectItem *item = DatabaseItem(true, name))
      kind = item->Data->GetQueryKind();
  });
  return kind;
}

bool TShellDatabaseServices::FindServiceConnectorType(const std::string &name, std::string &libraryName) {
  // Read on the caller's thread: the types change only when a package is
  // installed or removed, and a driver is made under the database lock
  // that the main thread may be waiting for.
  const project::TServiceConnectorType *type = project::ServiceManager().FindConnectorType(name);
  // Both names must be filled in; otherwise libraryName is left untouched and the type counts as
  // not found.
  if (!type || type->PackageName.empty() || type->DriverLibrary.empty())
    return false;
  libraryName = type->DriverLibrary;
  return true;
}

// Does nothing while there are no compiler commands.
void TShellDatabaseServices::RegisterCompilerCache(database::TDatabase &database) {
  if (TCompilerCommands *commands = CompilerCommands())
    commands->RegisterDatabaseCache(database);
}

void TShellDatabaseServices::RemoveCompilerCache(database::TDatabase &database) {
  if (TCompilerCommands *commands = CompilerCommands())
    commands->RemoveDatabaseCache(database);
}

static void InstallDatabaseServices() { foundation::RegisterService<database::TDatabaseServices>(&GServices); }

static void UninstallDatabaseServices() {
  // Only our own registration is withdrawn; another service registered since then stays in place.
  if (&database::DatabaseServices() == &GServices)
    foundation::UnregisterService<database::TDatabaseServices>();
}

foundation::TStartupStep DatabaseServicesStep() { return {"DatabaseServices", InstallDatabaseServices, UninstallDatabaseServices, {}}; }

} // namespace bravel::shell
