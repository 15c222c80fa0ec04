// Rename, copy and paste of project items where a list of the project's
// items is shown: a list widget named "ProjectItems" (each row holding its
// item's name as user data) gets a context menu with these commands and
// their keys (F2, the copy and the paste keys).
#pragma once

#include "foundation/StartupStep.h"

#include <string>
#include <vector>

#include <QObject>

class QWidget;

namespace bravel::project {
class TBRProjectItem;
}

namespace bravel::project::gui {

// Object names of the rename dialog and its name field.
inline constexpr const char RenameDialogName[] = "RenameItemDialog";
inline constexpr const char RenameFieldName[] = "ItemName";

// Asks the new name (the dialog shows the current one) and renames the item
// through the project manager. False when cancelled or refused (the
// refusal is shown by the manager).
bool RenameItemCommand(TBRProjectItem &item, QWidget *parent);
// The items' references go to the clipboard.
void CopyItemsCommand(const std::vector<TBRProjectItem *> &items);
// Each clipboard entry is pasted into the open project; the new items.
std::vector<TBRProjectItem *> PasteItemsCommand();

// The application-wide filter that gives item lists their commands. Main
// thread.
class TProjectItemCommands : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

// Start-up and shut-down of the program. Installing again puts the filter
// before the application's filters installed since (the main window's
// shortcut filter).
foundation::TStartupStep ProjectItemCommandsStep();

} // namespace bravel::project::gui
