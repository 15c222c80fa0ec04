// The item commands of the project's item lists.
#include "project/gui/ItemCommands.h"

#include <memory>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include "project/ItemClipboard.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"

namespace bravel::project::gui {

namespace {

// Created on the first install and kept by later ones; shut-down takes it off the application
// before deleting it.
std::unique_ptr<TProjectItemCommands> GCommands;

// A row holds the item's name and not a pointer, so the item is looked up anew at each call. A row
// whose item is gone, or a closed project, gives null instead of a dangling pointer.
TBRProjectItem *ItemOfRow(QTreeWidgetItem *row) {
  TProjectManager *manager = ProjectManager();
  if (!row || !manager || !manager->Project)
    return nullptr;
  const QVariant name = row->data(0, Qt::UserRole);
  return name.isValid() ? manager->Project->FindItem(name.toString().toStdString()) : nullptr;
}

// The current row stands in when no selected row leads to an item, so a key works on a list that
// has only a current row.
std::vector<TBRProjectItem *> SelectedItems(QTreeWidget &list) {
  std::vector<TBRProjectItem *> items;
  for (QTreeWidgetItem *row : list.selectedItems())
    if (TBRProjectItem *item = ItemOfRow(row))
      items.push_back(item);
  if (items.empty())
    if (TBRProjectItem *item = ItemOfRow(list.currentItem()))
      items.push_back(item);
  return items;
}

bool CanPaste() {
  TProjectManager *manager = ProjectManager();
  return manager && manager->Project && !GetClipboard().IsEmpty();
}

enum class TItemCommand { None, Rename, Copy, Paste };

TItemCommand CommandOfKey(const QKeyEvent &key) {
  if (key.matches(QKeySequence::Copy))
    return TItemCommand::Copy;
  if (key.matches(QKeySequence::Paste))
    return TItemCommand::Paste;
  if (key.key() == Qt::Key_F2 && key.modifiers() == Qt::NoModifier)
    return TItemCommand::Rename;
  return TItemCommand::None;
}

// The items are resolved before the command runs. Exceptions end here as a message because the
// callers are Qt event handlers, through which nothing may be thrown.
void RunItemCommand(QTreeWidget &list, TItemCommand command) {
  const std::vector<TBRProjectItem *> items = SelectedItems(list);
  try {
    switch (command) {
    case TItemCommand::None:
      break;
    case TItemCommand::Rename:
      // Rename needs exactly one item; with two selected the key does nothing, as the menu entry
      // is greyed out.
      if (items.size() == 1 && RenameItemCommand(*items.front(), &list))
        // The row shows the new name and keeps finding its item.
        if (QTreeWidgetItem *row = list.currentItem()) {
          const QString name = QString::fromStdString(items.front()->GetName());
          row->setText(0, name);
          row->setData(0, Qt::UserRole, name);
        }
      break;
    case TItemCommand::Copy:
      if (!items.empty())
        CopyItemsCommand(items);
      break;
    case TItemCommand::Paste:
      PasteItemsCommand();
      break;
    }
  } catch (const std::exception &error) {
    ProjectServices().ShowError(ErrorText(error));
  }
}

} // namespace

bool RenameItemCommand(TBRProjectItem &item, QWidget *parent) {
  QDialog dialog(parent);
  dialog.setObjectName(RenameDialogName);
  dialog.setWindowTitle(QStringLiteral("Rename"));
  auto *layout = new QFormLayout(&dialog);
  auto *field = new QLineEdit(QString::fromStdString(item.GetName()), &dialog);
  field->setObjectName(RenameFieldName);
  field->selectAll();
  layout->addRow(QStringLiteral("Name:"), field);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // A name of blanks only trims to nothing and counts as refused, without asking the manager.
  std::string name = field->text().trimmed().toStdString();
  TProjectManager *manager = ProjectManager();
  return manager && !name.empty() && manager->RenameProjectItem(item, name);
}

// The entries are written between Open and Close, so the whole selection goes out as one clipboard
// content. Callers skip the call for an empty selection, which would leave the clipboard without
// entries.
void CopyItemsCommand(const std::vector<TBRProjectItem *> &items) {
  TBRClipboard &clipboard = GetClipboard();
  clipboard.Open(cmWriting);
  for (TBRProjectItem *item : items)
    clipboard.CreateItem().FillFromItem(*item);
  clipboard.Close();
}

std::vector<TBRProjectItem *> PasteItemsCommand() {
  std::vector<TBRProjectItem *> pasted;
  TProjectManager *manager = ProjectManager();
  if (!manager || !manager->Project)
    return pasted;
  TBRClipboard &clipboard = GetClipboard();
  clipboard.Open(cmReading);
  // The entries are copied first and the clipboard is closed before the first paste, so PasteItem
  // never runs while the clipboard is open for reading.
  std::vector<std::unique_ptr<TCBItem>> entries;
  for (const auto &entry : clipboard.Items) {
    entries.push_back(std::make_unique<TCBItem>());
    entries.back()->Assign(*entry);
  }
  clipboard.Close();
  for (const auto &entry : entries)
    if (TBRProjectItem *item = manager->PasteItem(*entry, false))
      pasted.push_back(item);
  // One save after all pastes; a paste that made nothing leaves the project file alone.
  if (!pasted.empty())
    manager->Project->Save();
  return pasted;
}

// Sees the events of the whole application, so it sorts out by type first and by widget second.
// True means the event is used up; false lets it travel on.
bool TProjectItemCommands::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ContextMenu && type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
    return false;
  auto *list = qobject_cast<QTreeWidget *>(watched);
  // The mouse's events reach the list's viewport.
  const bool onViewport = !list && watched->parent() &&
                          (list = qobject_cast<QTreeWidget *>(watched->parent())) && list->viewport() == watched;
  if (!list || (!onViewport && watched != list) || list->objectName() != QLatin1String("ProjectItems"))
    return false;
  if (type == QEvent::ContextMenu) {
    const auto *context = static_cast<QContextMenuEvent *>(event);
    // itemAt counts from the viewport's corner, while a context menu event sent to the list itself
    // counts from the list's corner and has to be mapped.
    const QPoint at = onViewport ? context->pos() : list->viewport()->mapFrom(list, context->pos());
    // The clicked row becomes current before the entries are enabled, so the menu speaks of the
    // row under the mouse.
    if (QTreeWidgetItem *row = list->itemAt(at))
      list->setCurrentItem(row);
    const bool onItem = !SelectedItems(*list).empty();
    QMenu menu(list);
    menu.setObjectName("ProjectItemsMenu");
    QAction *rename = menu.addAction(QStringLiteral("Rename"));
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    rename->setEnabled(SelectedItems(*list).size() == 1);
    QAction *copy = menu.addAction(QStringLiteral("Copy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(onItem);
    QAction *paste = menu.addAction(QStringLiteral("Paste"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setEnabled(CanPaste());
    // A menu closed without a choice returns null, which matches none of the three actions and
    // ends as None.
    QAction *chosen = menu.exec(context->globalPos());
    RunItemCommand(*list, chosen == rename ? TItemCommand::Rename
               : chosen == copy ? TItemCommand::Copy
               : chosen == paste ? TItemCommand::Paste
                                 : TItemCommand::None);
    return true;
  }
  const TItemCommand command = CommandOfKey(*static_cast<QKeyEvent *>(event));
  if (command == TItemCommand::None)
    return false;
  // The list takes these keys before the window's shortcuts do.
  event->accept();
  // Qt asks with ShortcutOverride before it sends the key press. Accepting the question is enough
  // there; running the command too would paste twice for one key.
  if (type == QEvent::KeyPress)
    RunItemCommand(*list, command);
  return true;
}

static void InstallProjectItemCommands() {
  if (!qApp)
    return;
  // An existing filter object is reused, so installing twice does not run each command twice.
  if (!GCommands)
    GCommands = std::make_unique<TProjectItemCommands>();
  // Installed again, the filter comes before every filter installed since.
  qApp->removeEventFilter(GCommands.get());
  qApp->installEventFilter(GCommands.get());
}

static void UninstallProjectItemCommands() {
  if (GCommands && qApp)
    qApp->removeEventFilter(GCommands.get());
  GCommands.reset();
}

foundation::TStartupStep ProjectItemCommandsStep() { return {"ProjectItemCommands", InstallProjectItemCommands, UninstallProjectItemCommands, {}}; }

} // namespace bravel::project::gui
