// The file synchronisation dialog.
#include "deploy/gui/DeploymentSyncManager.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "deploy/gui/Messages.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Format.h"

namespace bravel::deploy::gui {

namespace {

// Codes other than upload and delete read "none".
QString ActionText(uint8_t action) {
  return action == saUpload ? QStringLiteral("upload") : action == saDelete ? QStringLiteral("delete")
                                                                            : QStringLiteral("none");
}

// Fill stores the pointer in column 0. The item does not own the action, so it may be used only
// while the entry still exists in SyncActions.
TResourceFileMacro *ActionOf(QTreeWidgetItem &item) {
  return static_cast<TResourceFileMacro *>(item.data(0, Qt::UserRole).value<void *>());
}

} // namespace

TDeploymentSyncManager::TDeploymentSyncManager(QWidget *parent, TDeploymentData &data) : QDialog(parent), FData(data) {
  setObjectName(QStringLiteral("TForm_DeploymentSyncManager"));
  setWindowTitle(QString::fromUtf8(messages::SyncCaption));
  auto *layout = new QVBoxLayout(this);
  // Created without a parent; adding it to the layout makes the dialog its owner.
  FList = new QTreeWidget;
  FList->setObjectName(QStringLiteral("SyncList"));
  FList->setHeaderLabels({"Filename", "Local Checksum", "Server Checksum", "Action"});
  const int widths[] = {300, 140, 140, 70};
  for (int i = 0; i < 4; ++i)
    FList->setColumnWidth(i, widths[i]);
  FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FList->setSelectionBehavior(QAbstractItemView::SelectRows);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FList->setRootIsDecorated(false);
  // The list emits customContextMenuRequested, which opens Menu, only under this policy.
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(FList, 1);
  auto *row = new QHBoxLayout;
  FShowAll = new QCheckBox(QStringLiteral("Show &All Files"));
  FShowAll->setObjectName(QStringLiteral("ShowAllFiles"));
  row->addWidget(FShowAll);
  row->addStretch(1);
  FRecalculate = new QPushButton(QStringLiteral("&Recalculate Actions"));
  FRecalculate->setObjectName(QStringLiteral("RecalculateButton"));
  row->addWidget(FRecalculate);
  auto *close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("CloseButton"));
  close->setDefault(true);
  row->addWidget(close);
  layout->addLayout(row);
  resize(700, 400);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Switching the filter rebuilds the whole list, which also drops the selection.
  connect(FShowAll, &QCheckBox::toggled, this, [this] { Fill(); });
  connect(FRecalculate, &QPushButton::clicked, this, [this] { Recalculate(); });
  connect(FList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { Menu(at); });
  Fill();
}

void TDeploymentSyncManager::Fill() {
  FList->clear();
  for (const auto &action : FData.SyncActions) {
    // Without "Show All Files", entries that do nothing are left out, so a row's index is not its
    // index in SyncActions.
    if (!FShowAll->isChecked() && action->Action == saNone)
      continue;
    auto *item = new QTreeWidgetItem(FList);
    item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(action.get()));
    item->setText(0, QString::fromStdString(action->DisplayName()));
    // A file may be missing on either side; its checksum column then stays empty.
    item->setText(1, QString::fromStdString(action->Local ? action->Local->Checksum : std::string()));
    item->setText(2, QString::fromStdString(action->Server ? action->Server->Checksum : std::string()));
    item->setText(3, ActionText(action->Action));
  }
}

void TDeploymentSyncManager::SetAction(uint8_t code) {
  // This list is a copy, so deleting an item in the loop does not disturb the walk.
  const QList<QTreeWidgetItem *> selected = FList->selectedItems();
  for (auto at = selected.rbegin(); at != selected.rend(); ++at) {
    QTreeWidgetItem *item = *at;
    TResourceFileMacro *action = ActionOf(*item);
    // An upload needs a local file and a deletion needs one on the server. An item that fails the
    // check keeps its action, and the loop goes on with the next.
    if (code == saUpload && !action->Local) {
      foundation::gui::ShowError(rtl::Format(messages::CannotUpload, action->DisplayName()));
      continue;
    }
    if (code == saDelete && !action->Server) {
      foundation::gui::ShowError(rtl::Format(messages::CannotDelete, action->DisplayName()));
      continue;
    }
    // Written straight into the data: there is no cancel step that would bring the former action
    // back.
    action->Action = code;
    // Keeps the list as Fill would build it under the current filter. Deleting a tree item also
    // takes it out of its tree.
    if (code == saNone && !FShowAll->isChecked())
      delete item;
    else
      item->setText(3, ActionText(code));
  }
}

void TDeploymentSyncManager::Recalculate() {
  if (FData.IsBusy())
    return;
  FRecalculate->setEnabled(false);
  FShowAll->setEnabled(false);
  setWindowTitle(QString::fromUtf8(messages::Working));
  // The completion calls Fill before anything else, because the items' texts and stored pointers
  // date from before the steps ran. The two controls and the caption are put back only after that.
  FData.StartThread(Steps(6, 7), [this] {
    Fill();
    FRecalculate->setEnabled(true);
    FShowAll->setEnabled(true);
    setWindowTitle(QString::fromUtf8(messages::SyncCaption));
  });
}

void TDeploymentSyncManager::keyPressEvent(QKeyEvent *event) {
  // The modifiers must be exactly Ctrl; Ctrl+Shift+A goes on to the dialog.
  if (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier) {
    FList->selectAll();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Accept, reject, Escape and the window's close button all end up here in QDialog, so this one
// check keeps the dialog open while the data is busy.
void TDeploymentSyncManager::done(int result) {
  if (FData.IsBusy())
    return;
  QDialog::done(result);
}

void TDeploymentSyncManager::Menu(const QPoint &at) {
  QMenu menu(this);
  if (!FList->selectedItems().isEmpty()) {
    menu.addAction(QStringLiteral("Set Action: None"), this, [this] { SetAction(saNone); });
    menu.addAction(QStringLiteral("Set Action: Upload"), this, [this] { SetAction(saUpload); });
    menu.addAction(QStringLiteral("Set Action: Delete"), this, [this] { SetAction(saDelete); });
  } else {
    // Setting the check mark below does not run the handler, which is tied to the action being
    // triggered and not to its checked state.
    QAction *all = menu.addAction(QStringLiteral("Show All Files"), this, [this] { FShowAll->toggle(); });
    all->setCheckable(true);
    all->setChecked(FShowAll->isChecked());
    menu.addAction(QStringLiteral("Recalculate Actions"), this, [this] { Recalculate(); });
  }
  // The list reports the position relative to its viewport, so that is the widget to map from. The
  // call returns after the menu has closed, which is why the menu can live on the stack.
  menu.exec(FList->viewport()->mapToGlobal(at));
}

} // namespace bravel::deploy::gui
