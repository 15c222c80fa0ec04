// The chooser of a project's database: the project's own application
// database and its service connectors of database types, grouped by type
// ("Select Database" when a query or an outside table is made).
#pragma once

#include <string>

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace bravel::project {
class TBRProject;
}

namespace bravel::project::gui {

// Selecting a connector node chooses it; a type node chooses its only
// connector, or with several the project's own database; the first node
// (while the project uses an application database) is that database. OK
// closes only with a selection ("Please select Database" otherwise).
class TServiceConnectorChooser : public QDialog {
public:
  // connectorID is preselected when it names a connector of the project.
  TServiceConnectorChooser(QWidget *parent, TBRProject &project, const std::string &caption,
                           const std::string &connectorID);
  void OkClick();

  QTreeWidget *Tree = nullptr;
  QPushButton *OkButton = nullptr;
  QPushButton *CancelButton = nullptr;
  // The selection: a connector's identifier and readable name, or
  // "default" and an empty name; empty while nothing is selected.
  std::string SelectedID, SelectedReadableID;

private:
  void Selected();
  TBRProject &FProject;
};

// Runs the chooser; on OK the choice, with the project's own database as
// an empty connectorID. False when cancelled.
bool ChooseServiceConnector(QWidget *parent, TBRProject &project, const std::string &caption,
                            std::string &readableID, std::string &connectorID);

} // namespace bravel::project::gui
