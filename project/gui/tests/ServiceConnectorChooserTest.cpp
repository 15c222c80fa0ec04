// The "Select Database" chooser offscreen: its nodes, what each selects and
// OK without a selection.
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "project/ServiceConnectors.h"
#include "project/gui/ServiceConnectorChooser.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project::gui {
namespace {

// Opens the database chooser on a project with Firebird connectors and moves the tree's current
// item, after which SelectedID and SelectedReadableID must follow at once. It first works with two
// connectors and an application database, then with one connector and none. Informing collects the
// message that OK shows when nothing is selected.
class TChooserServices : public testing::TRecordingProjectServices {
public:
  void ShowInformation(const std::string &text) override { Informations.push_back(text); }
  std::vector<std::string> Informations;
};

class ServiceConnectorChooserTest : public testing::ProjectFixture {
protected:
  TServiceConnector &Connector(const std::string &name) {
    // Created through the Firebird type, so the connector appears below that type's node;
    // ReadableID is the text shown there.
    TServiceConnector &connector =
        ServiceManager().FindConnectorType(database::FirebirdDriverID)->CreateConnector(*Project);
    connector.ReadableID = name;
    return connector;
  }
  TChooserServices Informing;
};

std::vector<std::string> Nodes(QTreeWidget &tree) {
  std::vector<std::string> nodes;
  // The iterator visits a parent before its children, so the list reads like the tree from top to
  // bottom. Anything with a parent is indented by two spaces.
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    nodes.push_back(std::string((*it)->parent() ? "  " : "") + (*it)->text(0).toStdString());
  return nodes;
}

TEST_F(ServiceConnectorChooserTest, NodesSelectTheirConnectorOrTheProjectDatabase) {
  Project->UseBVD = true;
  TServiceConnector &orders = Connector("Orders");
  TServiceConnector &stock = Connector("Stock");
  {
    TServiceConnectorChooser chooser(nullptr, *Project, "Select Database", stock.ConnectorID);
    EXPECT_EQ(chooser.windowTitle().toStdString(), "Select Database");
    EXPECT_EQ(Nodes(*chooser.Tree),
              (std::vector<std::string>{"Project Default Database (App.Bvd)", "External Firebird Data Sources (*.bvd; *.fdb; *.gdb)", "  Orders", "  Stock"}));
    // The preselection.
    EXPECT_EQ(chooser.SelectedID, stock.ConnectorID);
    EXPECT_EQ(chooser.SelectedReadableID, "Stock");
    struct TCase {
      int Top, Child; // Child -1: the top node itself
      std::string ID, Readable;
    };
    // The order matters: "Orders" is selected just before its type node, so the last case shows
    // the choice going back to "default" instead of staying on the connector.
    const TCase cases[] = {
        {0, -1, "default", ""},
        {1, 0, orders.ConnectorID, "Orders"},
        {1, -1, "default", ""}, // a type with two connectors
    };
    for (const TCase &c : cases) {
      QTreeWidgetItem *top = chooser.Tree->topLevelItem(c.Top);
      chooser.Tree->setCurrentItem(c.Child < 0 ? top : top->child(c.Child));
      EXPECT_EQ(chooser.SelectedID, c.ID) << c.Top << "/" << c.Child;
      EXPECT_EQ(chooser.SelectedReadableID, c.Readable) << c.Top << "/" << c.Child;
    }
  }
  // A type with one connector chooses it; without an application database
  // there is no default node, and OK needs a selection.
  ServiceManager().RemoveConnector(*Project, orders);
  Project->UseBVD = false;
  // No connector has the ID "#", so this chooser opens without a selection.
  TServiceConnectorChooser chooser(nullptr, *Project, "Select Database", "#");
  EXPECT_EQ(Nodes(*chooser.Tree), (std::vector<std::string>{"External Firebird Data Sources (*.bvd; *.fdb; *.gdb)", "  Stock"}));
  chooser.show();
  chooser.OkButton->click();
  EXPECT_EQ(Informing.Informations, (std::vector<std::string>{"Please select Database"}));
  EXPECT_TRUE(chooser.isVisible());
  chooser.Tree->setCurrentItem(chooser.Tree->topLevelItem(0));
  EXPECT_EQ(chooser.SelectedID, stock.ConnectorID);
  chooser.OkButton->click();
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  // Still one message: the second OK had a selection and closed the dialog silently.
  EXPECT_EQ(Informing.Informations.size(), 1u);
}

} // namespace
} // namespace bravel::project::gui
