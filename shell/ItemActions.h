// Ribbon commands on the open project's items and the project as a whole:
// direct inserts, item and project save-as, the project view's tab and
// menu, and the about box.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace bravel::project {
class TBRProjectItem;
class TProjectConverter;
} // namespace bravel::project

namespace bravel::shell {

// Whether the open project may hold a new item of the kind; for modules
// moduleSide is 0 server, 1 browser, 2 both, anything else any side.
// False without a project.
bool CanCreateItem(int kind, int moduleSide);
// The side "Insert Module" makes: browser without a server side, server
// without a browser side, else both (also without a project).
int DualModuleSide();
// Creates an item of the kind under the kind's name made unique with a
// counter, in the project's code language, without a dialog, and opens
// it. nullptr without a project or when the project refuses it.
project::TBRProjectItem *InsertProjectItem(int kind, int moduleSide);

// The item whose editor is the current tab; nullptr for other documents.
project::TBRProjectItem *ActiveProjectItem();
// Whether the current tab shows an item other than the project itself.
bool CanSaveActiveItemAs();
// Exports the current tab's item into a file the save dialog chooses.
void SaveActiveItemAs();

// The compiler's converter of item code between languages for a project
// save-as (ProjectCommands.h); nullptr without one.
std::unique_ptr<project::TProjectConverter> MakeProjectConverter();
// Convert Language through the shell's host (ShellHost.h); without one the
// command does nothing.
bool RunProjectLanguageWizard();
// The page dialogs, which the shell's dialogs register
// (foundation/ServiceRegistry.h; shell/dialogs/PageURLDialogs.h); without
// them New Page asks for the name alone and the page address commands are
// off. Main thread.
class TPageDialogs {
public:
  virtual ~TPageDialogs() = default;
  // New Page's template dialog: 1 with a template page and a name chosen, 0
  // when cancelled, -1 when it has nothing to offer (the name is then asked
  // for alone).
  virtual int NewPage(project::TBRProjectItem *&templatePage, std::string &name) = 0;
  // Manage URLs over the open project, and a page's Edit URL, URL
  // Parameters and Page SEO: true when confirmed.
  virtual bool ManageURLs() = 0;
  virtual bool EditPageAddress(project::TBRProjectItem &page) = 0;
  virtual bool PageParameters(project::TBRProjectItem &page) = 0;
  virtual bool PageSEO(project::TBRProjectItem &page) = 0;
};
// The registered dialogs; nullptr without.
TPageDialogs *PageDialogs();
// Writes the open project under fileName, its code in language (0 Pascal,
// 1 Basic, 2 C#); a failure is shown as an error. False on a failure.
bool SaveOpenProjectAs(const std::string &fileName, int language);
// Asks for the file and the language, then saves the project there.
void SaveProjectAsCommand();

// Makes the open project's editor the current tab.
void ShowProjectViewTab();
// Shows the project view's menu near the main window's top-left corner.
void PopupProjectMenu();

// The about box: the splash picture, the product name and its version.
std::unique_ptr<QDialog> MakeAboutBox(QWidget *parent);
void ShowAboutBox();

} // namespace bravel::shell
