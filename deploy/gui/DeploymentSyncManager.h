// "File Synchronization Actions": the actions of the file synchronisation,
// which the user may change before the deployment runs.
#pragma once

#include <cstdint>

#include <QDialog>

#include "deploy/DeploymentData.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace bravel::deploy::gui {

// Shows the data's SyncActions (all of them, or those that do something)
// and changes them in place. Cannot close while the pipeline runs. Main
// thread.
class TDeploymentSyncManager : public QDialog {
public:
  TDeploymentSyncManager(QWidget *parent, TDeploymentData &data);

  void Fill();
  // The action of the selected items, from the last to the first; an item
  // that cannot take it gets an error box of its own. "none" leaves the
  // list unless all files are shown.
  void SetAction(uint8_t code);
  void Recalculate();
  QTreeWidget &List() { return *FList; }
  QCheckBox &ShowAllFiles() { return *FShowAll; }

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void done(int result) override;

private:
  void Menu(const QPoint &at);

  TDeploymentData &FData;
  QTreeWidget *FList;
  QCheckBox *FShowAll;
  QPushButton *FRecalculate;
};

} // namespace bravel::deploy::gui
