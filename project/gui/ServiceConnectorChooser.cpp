/*
 * Lets the user pick a database connector of a project from a tree. The constructor lists the
 * project's own database, if it uses one, and then its connectors grouped by type. Each change of
 * the current node runs Selected(), which turns the node into SelectedID and SelectedReadableID,
 * and OkClick() accepts only when an ID is set. ChooseServiceConnector wraps this in one call and
 * hands the two results back to its caller.
 */
#include "project/gui/ServiceConnectorChooser.h"

#include <filesystem>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "project/Project.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectors.h"

namespace bravel::project::gui {

namespace {
// A node's connector identifier; a type node holds its type ID under a
// second role.
constexpr int ConnectorRole = Qt::UserRole;
constexpr int TypeRole = Qt::UserRole + 1;
// Stands for the project's own database inside the dialog only; ChooseServiceConnector turns it
// into an empty identifier for the caller.
constexpr char DefaultID[] = "default";

QString Q(const std::string &text) { return QString::fromStdString(text); }
} // namespace

TServiceConnectorChooser::TServiceConnectorChooser(QWidget *parent, TBRProject &project, const std::string &caption,
                                                   const std::string &connectorID)
    : QDialog(parent), FProject(project) {
  setObjectName("ServiceConnectorChooser");
  setWindowTitle(Q(caption));
  auto *layout = new QVBoxLayout(this);
  Tree = new QTreeWidget(this);
  Tree->setObjectName("Tree");
  Tree->setHeaderHidden(true);
  Tree->header()->setStretchLastSection(true);
  layout->addWidget(Tree);
  QTreeWidgetItem *preselected = nullptr;
  if (project.UsesAppDatabase()) {
    // Only the label needs this name: a project file "/home/u/Shop.bvp" is shown with "Shop.Bvd",
    // without its folder.
    const std::string file = std::filesystem::path(project.FileName).replace_extension(".Bvd").filename().string();
    auto *own = new QTreeWidgetItem(Tree, QStringList(Q("Project Default Database (" + file + ")")));
    own->setData(0, ConnectorRole, Q(DefaultID));
  }
  for (const TServiceConnectorType *type : ServiceManager().ConnectorTypes()) {
    if (!type->IsDatabase)
      continue;
    // The type node is made when the first connector of the type turns up, so a type without
    // connectors in this project leaves no empty branch.
    QTreeWidgetItem *typeNode = nullptr;
    for (const auto &connector : project.ServiceConnectors) {
      if (connector->Type != type)
        continue;
      if (!typeNode) {
        typeNode = new QTreeWidgetItem(Tree, QStringList(Q(type->DisplayName)));
        typeNode->setData(0, TypeRole, Q(type->TypeID));
      }
      auto *node = new QTreeWidgetItem(typeNode, QStringList(Q(connector->ReadableID)));
      node->setData(0, ConnectorRole, Q(connector->ConnectorID));
      // An empty connectorID preselects nothing, not even the project's own database.
      if (!connectorID.empty() && connector->ConnectorID == connectorID)
        preselected = node;
    }
  }
  Tree->expandAll();
  auto *buttons = new QDialogButtonBox(this);
  OkButton = buttons->addButton(QDialogButtonBox::Ok);
  OkButton->setObjectName("OKButton");
  CancelButton = buttons->addButton(QDialogButtonBox::Cancel);
  CancelButton->setObjectName("CancelButton");
  layout->addWidget(buttons);
  connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(Tree, &QTreeWidget::currentItemChanged, this, [this] { Selected(); });
  // This comes after the connect above, so that the preselection runs Selected() and fills the
  // IDs; OK then works without a further click.
  if (preselected)
    Tree->setCurrentItem(preselected);
}

// Both IDs are cleared first, so nothing of the previous node remains when there is no current
// one.
void TServiceConnectorChooser::Selected() {
  SelectedID.clear();
  SelectedReadableID.clear();
  QTreeWidgetItem *node = Tree->currentItem();
  if (!node)
    return;
  const TServiceConnector *connector = nullptr;
  // Type nodes have no value under ConnectorRole, so the variant is invalid for them. A type node
  // with exactly one connector below it counts as that connector, which spares the user a click.
  if (QVariant id = node->data(0, ConnectorRole); id.isValid()) {
    connector = ServiceManager().FindConnectorDef(FProject, id.toString().toStdString());
  } else if (node->childCount() == 1) {
    connector =
        ServiceManager().FindConnectorDef(FProject, node->child(0)->data(0, ConnectorRole).toString().toStdString());
  }
  if (connector) {
    SelectedID = connector->ConnectorID;
    SelectedReadableID = connector->ReadableID;
  } else {
    SelectedID = DefaultID;
  }
}

void TServiceConnectorChooser::OkClick() {
  if (SelectedID.empty()) {
    ProjectServices().ShowInformation("Please select Database");
    return;
  }
  accept();
}

// On Cancel both strings keep the caller's values. On OK an empty connectorID means the project's
// own database, matching how an empty one is passed in.
bool ChooseServiceConnector(QWidget *parent, TBRProject &project, const std::string &caption,
                            std::string &readableID, std::string &connectorID) {
  TServiceConnectorChooser chooser(parent, project, caption, connectorID);
  if (chooser.exec() != QDialog::Accepted)
    return false;
  connectorID = chooser.SelectedID == DefaultID ? std::string() : chooser.SelectedID;
  readableID = chooser.SelectedReadableID;
  return true;
}

} // namespace bravel::project::gui
