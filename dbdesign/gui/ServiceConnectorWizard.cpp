// The service connector wizard on the wizard framework: the connector and
// what to do with it, where its source is, which outside tables the project
// takes under which names, and the connector's name.
#include "dbdesign/gui/ServiceConnectorWizard.h"

#include "database/DBAddress.h"
#include "database/Database.h"
#include "dbdesign/ServiceDefinitions.h"
#include "dbdesign/gui/ExternalTableWizard.h"
#include "dbdesign/gui/RenameObjectsDialog.h"
#include "foundation/FileUtils.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectorWizardData.h"
#include "project/ServiceConnectors.h"
#include "project/Wizard.h"
#include "project/gui/WizardForm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <utility>

namespace bravel::dbdesign::gui {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

constexpr char NoConnectorChosen[] = "Please select a Service Connector";
constexpr char ConnectFailed[] = "Bravel was unable to connect to the database due to the following error:\r\n\r\n";
constexpr char ConnectSucceeded[] = "Test connection Succeeded!";
constexpr char ObjectsInError[] =
    "All objects in red have invalid names or are incompatible within the context of the current project.\r\n"
    "Please correct errors for selected objects before advancing to the next page.";
constexpr char ExampleConnection[] = "(server:/path/to/database.fdb)";
// Up to this many unloaded tables load without a question.
constexpr int QuietLoadCount = 5;

std::string NotAvailable(const project::TServiceConnectorType &type) {
  return "Service connector \"" + type.DisplayName + "\" not available.";
}

// A null type gives false, so DataChanged can ask before a connector type has been chosen. The
// driver ID is compared without regard to case.
bool IsFirebird(const project::TServiceConnectorType *type) {
  return type && rtl::SameText(type->TypeID, database::FirebirdDriverID);
}
bool IsODBC(const project::TServiceConnectorType *type) { return type && rtl::SameText(type->TypeID, "ODBC"); }
// A type with a package name of its own shares the Database Location page with Firebird; see
// DataChanged.
bool IsPackageType(const project::TServiceConnectorType *type) { return type && !type->PackageName.empty(); }

class TConnectorWizard;

// Common base of the wizard's pages. It gives them typed access to the shared wizard data and to
// the wizard itself, plus helpers that build named child widgets. Pages keep no results of their
// own: they read and write Data(), so the next page and DoFinish see what was entered.
class TConnectorPage : public project::gui::TWizardPage {
public:
  explicit TConnectorPage(project::TWizard &wizard) : TWizardPage(wizard), FLayout(new QVBoxLayout(Widget())) {
    FLayout->setContentsMargins(0, 0, 0, 0);
  }
  // The cast is unchecked. It holds because TConnectorWizard's constructor points Data at its
  // FData before it registers the first page.
  project::TServiceConnectorWizardData &Data() {
    return *static_cast<project::TServiceConnectorWizardData *>(Wizard.Data);
  }
  // Only declared here: the downcast needs the complete TConnectorWizard, so the body follows that
  // class.
  TConnectorWizard &Owner();

protected:
  // Goes straight into the page's layout, so the order of calls is the order on screen. The page's
  // widget owns the label.
  QLabel *Label(const char *name, const QString &text) {
    auto *label = new QLabel(text, Widget());
    label->setObjectName(name);
    label->setWordWrap(true);
    FLayout->addWidget(label);
    return label;
  }
  // Goes into the given row, not into the page's layout; the caller adds the row to FLayout
  // itself. The button is returned so that the caller can connect it.
  QPushButton *Button(QLayout *row, const char *name, const QString &text) {
    auto *button = new QPushButton(text, Widget());
    button->setObjectName(name);
    row->addWidget(button);
    return button;
  }
  QVBoxLayout *FLayout;
};

// Opens a database on a copy of the address, connects it, checks the
// project's character set and lets it go; the error text, or empty.
std::string TestConnection(const database::TDBAddress &address, project::TBRProject *project) {
  // The engine's driver takes a missing local file for one it may make:
  // an outside database must be there.
  if (rtl::SameText(address.DriverID, database::FirebirdDriverID) && address.GenericConnectionString.empty()) {
    // With an error_code the check does not throw; a path that cannot be examined counts as a
    // missing file. Connection strings skip this check because they may name a file on another
    // machine.
    std::error_code error;
    if (!std::filesystem::is_regular_file(address.GetFullPath(), error))
      return "The database file \"" + address.GetFullPath() + "\" does not exist.";
  }
  try {
    // The database takes ownership of the address it gets, so it is given a clone and the address
    // on the page stays with the wizard data.
    auto database = database::TBVDDatabase::CreateQuiet(std::unique_ptr<database::TDBAddress>(address.Clone()),
                                                        false, true, "");
    if (!database || !database->GetImplementation())
      return "No driver opens \"" + address.DriverID + "\" data sources.";
    database->Connect(false);
    std::string message;
    // Without a project there is no character set to compare with, and a successful connection is
    // enough.
    if (project && !database->CheckCharacterSet(project->GetCharset(), message))
      return message;
    database->Disconnect(false);
  } catch (const std::exception &error) {
    // Exceptions end here as text. Callers tell success from failure only by whether the returned
    // string is empty.
    return project::ErrorText(error);
  }
  return {};
}

// The wizard owns the data its pages fill in. DataChanged decides which pages are on the route,
// ServiceDefinition reads the outside tables once the object page asks for them, and DoFinish
// turns the ticked tables and the entered settings into changes of the project. Both definitions
// are caches, valid only for the connector type, connector and address they were read with.
class TConnectorWizard : public project::TWizard {
public:
  TConnectorWizard(project::TBRProject &project, const std::string &typeID);

  void DataChanged() override;
  void DoFinish() override;

  // The definitions of the outside source and of the connector's tables,
  // read when first asked and dropped when what they come from changes.
  dbdesign::TServiceProjectDef *ServiceDefinition();
  dbdesign::TServiceProjectDef *ProjectDefinition();
  // Both sides go together because the outside definition took its selection from the project's.
  // Pointers obtained earlier from ServiceDefinition or ProjectDefinition dangle after this, so
  // callers ask again instead of keeping them.
  void DropDefinitions() {
    FService.reset();
    FProjectSide.reset();
    FServiceDatabase = nullptr;
  }
  // The radio buttons' rule: with a connector, update or remove; without,
  // add.
  void PickActionFor(QRadioButton *add, QRadioButton *remove, QRadioButton *update);

  project::TServiceConnectorWizardData FData;
  // True when the wizard was opened for one fixed type. It selects the flat list of that type's
  // connectors instead of the tree of types, and must be set before the first page is built, since
  // that page's constructor reads it.
  bool TypeGiven;

private:
  // The wizard data's test database the outside definition was read from
  // (the data, declared before, outlives the definitions).
  database::TDatabase *FServiceDatabase = nullptr;
  // FService describes what the outside source offers, FProjectSide the tables the project already
  // has through the chosen connector. FProjectSide stays empty while no connector is chosen.
  std::unique_ptr<dbdesign::TServiceProjectDef> FService, FProjectSide;
};

// The cast holds because these pages are registered only by TConnectorWizard's constructor.
TConnectorWizard &TConnectorPage::Owner() { return static_cast<TConnectorWizard &>(Wizard); }

// "Welcome to Service Connector Wizard": every listed type with its
// connectors (no type given), or the given type's connectors; and whether
// to add, remove or update.
class TConnectorsPage : public TConnectorPage {
public:
  // Builds either the list or the tree. The pointer of the other stays null, and Fill tests FTree
  // to know which flow it is in.
  explicit TConnectorsPage(project::TWizard &wizard) : TConnectorPage(wizard) {
    Title = "Welcome to Service Connector Wizard";
    if (Owner().TypeGiven) {
      Label("IntroLabel", QStringLiteral("This wizard will allow you to setup and manage connections to multiple data "
                                         "sources. You can link to local data sources directly or access web-based "
                                         "data services through special protocols using Bravel's 'Plug-n-Play "
                                         "Service Connectors'."));
      FTypeLabel = Label("TypeLabel", QString());
      FList = new QListWidget(Widget());
      FList->setObjectName("ConnectorList");
      FLayout->addWidget(FList);
      QObject::connect(FList, &QListWidget::currentRowChanged, Widget(), [this](int row) { ListPicked(row); });
    } else {
      Label("IntroLabel", QStringLiteral("This wizard will allow you to setup and manage connections to multiple data "
                                         "sources through special protocols using Bravel's 'Plug-n-Play Service "
                                         "Connectors'."));
      FTree = new QTreeWidget(Widget());
      FTree->setObjectName("ConnectorTree");
      FTree->setHeaderHidden(true);
      FLayout->addWidget(FTree);
      QObject::connect(FTree, &QTreeWidget::currentItemChanged, Widget(), [this] { TreePicked(); });
    }
    auto *row = new QHBoxLayout;
    FAdd = new QRadioButton(QStringLiteral("&add"), Widget());
    FAdd->setObjectName("AddRadio");
    FRemove = new QRadioButton(QStringLiteral("&remove"), Widget());
    FRemove->setObjectName("RemoveRadio");
    FUpdate = new QRadioButton(QStringLiteral("&update"), Widget());
    FUpdate->setObjectName("UpdateRadio");
    // The three buttons share one parent, so Qt keeps them exclusive. A switch emits toggled
    // twice, once for the button going off and once for the one coming on; testing the argument
    // makes ActionChosen run once.
    for (QRadioButton *radio : {FAdd, FRemove, FUpdate}) {
      row->addWidget(radio);
      QObject::connect(radio, &QRadioButton::toggled, Widget(), [this](bool on) {
        if (on && !FFilling)
          ActionChosen();
      });
    }
    row->addStretch();
    FLayout->addLayout(row);
  }

  // The lists are rebuilt only on the way forward; coming back keeps the rows and the choice as
  // they were left. While FFilling is set, radio buttons changed by code do not count as the
  // user's choice.
  void EnterFrame(bool back) override {
    FFilling = true;
    if (!back)
      Fill();
    FFilling = false;
  }
  void GetState_Controls() override { ActionChosen(); }
  // Going back is always allowed. Going forward needs a type that is available for this project,
  // but no connector: having none simply means that one will be added.
  bool ExitFrame(bool back) override {
    if (back)
      return true;
    const project::TServiceConnectorType *type = Data().ConnectorType;
    if (!type) {
      foundation::gui::ShowError(NoConnectorChosen);
      return false;
    }
    if (!type->IsAvailable(Data().Project)) {
      foundation::gui::ShowError(NotAvailable(*type));
      return false;
    }
    return true;
  }

private:
  void Fill() {
    project::TBRProject &project = *Data().Project;
    if (FTree) {
      FTree->clear();
      for (const project::TServiceConnectorType *type : project::ServiceManager().ConnectorTypes()) {
        if (!type->Listed || !type->IsAvailable(&project))
          continue;
        auto *node = new QTreeWidgetItem(FTree, QStringList(Q(type->DisplayName)));
        // The type's address travels in the node as an integer, and a connector's address in its
        // child under the next role. The tree only borrows them; the service manager and the
        // project hold the objects.
        node->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(quintptr(type)));
        // Only types that allow several connectors list them as children. For a single-instance
        // type the node stands for its connector too, and TreePicked looks it up.
        for (const auto &connector : project.ServiceConnectors)
          if (connector->Type == type && type->MultiInstance) {
            auto *child = new QTreeWidgetItem(node, QStringList(Q(connector->ReadableID)));
            child->setData(0, Qt::UserRole + 1, QVariant::fromValue<quintptr>(quintptr(connector.get())));
          }
        node->setExpanded(true);
      }
    } else {
      const project::TServiceConnectorType *type = Data().ConnectorType;
      FTypeLabel->setText(type ? Q(type->DisplayName) : QString());
      FList->clear();
      // FListed runs parallel to the rows of FList: row 2 of the list is FListed[2]. Both must be
      // cleared and filled together, or ListPicked would return the wrong connector.
      FListed.clear();
      if (type && type->Listed && type->IsAvailable(&project))
        for (const auto &connector : project.ServiceConnectors)
          if (connector->Type == type) {
            FList->addItem(Q(connector->ReadableID));
            FListed.push_back(connector.get());
            // A type that allows one connector shows just the first one found.
            if (!type->MultiInstance)
              break;
          }
      Data().LoadFromConnector();
      // In this flow the connector's name starts empty.
      Data().ConnectorName.clear();
    }
    // The radio buttons are set last, once it is settled whether a connector is chosen.
    Owner().PickActionFor(FAdd, FRemove, FUpdate);
  }

  // Turns the current node into a type and a connector. A child gives both, the type coming from
  // its parent. A type node gives a connector only if the type is single-instance and has exactly
  // one. No node gives two nulls.
  void TreePicked() {
    QTreeWidgetItem *node = FTree->currentItem();
    const project::TServiceConnectorType *type = nullptr;
    project::TServiceConnector *connector = nullptr;
    if (node) {
      QTreeWidgetItem *typeNode = node->parent() ? node->parent() : node;
      type = reinterpret_cast<const project::TServiceConnectorType *>(
          typeNode->data(0, Qt::UserRole).value<quintptr>());
      if (node->parent())
        connector = reinterpret_cast<project::TServiceConnector *>(node->data(0, Qt::UserRole + 1).value<quintptr>());
      else if (type && !type->MultiInstance)
        connector = SingleConnector(type);
    }
    Pick(type, connector);
  }

  // Qt reports row -1 when nothing is current. That gives a null connector, so the wizard falls
  // back to adding, while the type stays the one it was opened with.
  void ListPicked(int row) {
    project::TServiceConnector *connector =
        row >= 0 && size_t(row) < FListed.size() ? FListed[size_t(row)] : nullptr;
    Pick(Data().ConnectorType, connector);
  }

  // Answers only when the choice is unambiguous: no connector, or two of the same type, both give
  // nullptr.
  project::TServiceConnector *SingleConnector(const project::TServiceConnectorType *type) {
    project::TServiceConnector *found = nullptr;
    int count = 0;
    for (const auto &connector : Data().Project->ServiceConnectors)
      if (connector->Type == type) {
        found = connector.get();
        ++count;
      }
    return count == 1 ? found : nullptr;
  }

  // Takes over a choice from the tree or the list. The type is set before the connector, and a
  // change of either drops the definitions, which were read for the previous choice. The data is
  // loaded from the connector only after both are in place.
  void Pick(const project::TServiceConnectorType *type, project::TServiceConnector *connector) {
    project::TServiceConnectorWizardData &data = Data();
    if (type != data.ConnectorType) {
      data.SetConnectorType(type);
      Owner().DropDefinitions();
    }
    if (connector != data.Connector) {
      data.SetConnector(connector);
      Owner().DropDefinitions();
    }
    data.LoadFromConnector();
    // The buttons are switched silently and ActionChosen is then called once. The explicit call is
    // needed even when no button changed, because a new type alone can alter which pages are
    // enabled.
    FFilling = true;
    Owner().PickActionFor(FAdd, FRemove, FUpdate);
    FFilling = false;
    ActionChosen();
  }

  // Action becomes 0 when neither remove nor update is checked, which DoFinish treats as creating
  // a connector. DataChanged must follow, since removing takes the pages for address, tables and
  // name off the route.
  void ActionChosen() {
    Data().Action = FRemove->isChecked() ? dbdesign::caRemove : FUpdate->isChecked() ? dbdesign::caUpdate : 0;
    Owner().DataChanged();
  }

  QTreeWidget *FTree = nullptr;
  QListWidget *FList = nullptr;
  QLabel *FTypeLabel = nullptr;
  // Connectors borrowed from the project, in the order of the rows of FList; used only in the flow
  // with a given type.
  std::vector<project::TServiceConnector *> FListed;
  QRadioButton *FAdd, *FRemove, *FUpdate;
  // Set while code rather than the user changes the radio buttons.
  bool FFilling = false;
};

// "ODBC connection string".
class TConnectionStringPage : public TConnectorPage {
public:
  explicit TConnectionStringPage(project::TWizard &wizard) : TConnectorPage(wizard) {
    Title = "ODBC connection string";
    Label("ConnectionStringLabel", QStringLiteral("Connection string:"));
    FEdit = new QLineEdit(Widget());
    FEdit->setObjectName("ConnectionStringEdit");
    FLayout->addWidget(FEdit);
    auto *row = new QHBoxLayout;
    // The dialogs work on a copy of the text, and the edit changes only when they return true.
    // Passing Widget() as context ends the connection with the page, so the captured this is not
    // used afterwards.
    QObject::connect(Button(row, "BuildButton", QStringLiteral("B&uild...")), &QPushButton::clicked, Widget(),
                     [this] {
                       std::string text = FEdit->text().toStdString();
                       if (BuildODBCConnectionString(Widget(), text))
                         FEdit->setText(Q(text));
                     });
    QObject::connect(Button(row, "AdvancedButton", QStringLiteral("&Advanced...")), &QPushButton::clicked, Widget(),
                     [this] {
                       std::string text = FEdit->text().toStdString();
                       if (EditODBCParameters(Widget(), text))
                         FEdit->setText(Q(text));
                     });
    QObject::connect(Button(row, "TestButton", QStringLiteral("&Test Connection")), &QPushButton::clicked, Widget(),
                     [this] {
                       // The edit is stored first, so the test uses the text now on screen and not
                       // the one from the last visit.
                       GetState_Controls();
                       const std::string error = TestConnection(*Data().Address, Data().Project);
                       if (error.empty())
                         foundation::gui::ShowInformation(ConnectSucceeded);
                       else
                         foundation::gui::ShowError(ConnectFailed + error);
                     });
    row->addStretch();
    FLayout->addLayout(row);
    FLayout->addStretch();
  }
  void SetState_Controls() override { FEdit->setText(Q(Data().Address->GenericConnectionString)); }
  void GetState_Controls() override {
    database::TDBAddress &address = *Data().Address;
    address.GenericConnectionString = FEdit->text().trimmed().toStdString();
    // The connection string chooses the driver and holds the login.
    address.UserID.clear();
    address.Password.clear();
    address.DBName.clear();
    address.DBLocation.clear();
    address.DriverID = "ODBC";
  }
  // The text is stored in both directions, so going back does not lose it. Going forward opens the
  // source once, both to prove that the string works and to learn the name of the database system
  // behind it.
  bool ExitFrame(bool back) override {
    GetState_Controls();
    if (back)
      return true;
    try {
      auto database = database::TBVDDatabase::CreateQuiet(
          std::unique_ptr<database::TDBAddress>(Data().Address->Clone()), false, true, "");
      if (database && database->GetImplementation()) {
        database->Connect(false);
        // Written to the wizard's own address, since the database was opened on a clone that goes
        // away with it.
        Data().Address->DBMSName = database->GetDBMSName();
        database->Disconnect(false);
      }
    } catch (const std::exception &error) {
      foundation::gui::ShowError(ConnectFailed + project::ErrorText(error));
      // A source that cannot be connected keeps the user on this page, where the string can be
      // corrected.
      return false;
    }
    return true;
  }

private:
  QLineEdit *FEdit;
};

// "Database Location": a Firebird database file (relative to the project
// folder when asked) or a server's connection string, with the login.
class TDatabaseLocationPage : public TConnectorPage {
public:
  explicit TDatabaseLocationPage(project::TWizard &wizard) : TConnectorPage(wizard) {
    Title = "Database Location";
    auto *protocol = new QHBoxLayout;
    FLocal = new QRadioButton(QStringLiteral("L&ocal"), Widget());
    FLocal->setObjectName("LocalRadio");
    FNetwork = new QRadioButton(QStringLiteral("TCP/&IP"), Widget());
    FNetwork->setObjectName("NetworkRadio");
    protocol->addWidget(FLocal);
    protocol->addWidget(FNetwork);
    protocol->addStretch();
    FLayout->addLayout(protocol);
    FLocationLabel = Label("LocationLabel", QStringLiteral("&Filename"));
    auto *row = new QHBoxLayout;
    FEdit = new QLineEdit(Widget());
    FEdit->setObjectName("DatabaseEdit");
    row->addWidget(FEdit);
    FBrowse = Button(row, "BrowseButton", QStringLiteral("..."));
    FLayout->addLayout(row);
    FHint = Label("HintLabel", QString());
    FRelative = new QCheckBox(QStringLiteral("Relati&ve"), Widget());
    FRelative->setObjectName("RelativeCheckBox");
    FLayout->addWidget(FRelative);
    auto *login = new QGridLayout;
    FUser = new QLineEdit(Widget());
    FUser->setObjectName("UserEdit");
    FPassword = new QLineEdit(Widget());
    FPassword->setObjectName("PasswordEdit");
    FPassword->setEchoMode(QLineEdit::Password);
    login->addWidget(new QLabel(QStringLiteral("User name"), Widget()), 0, 0);
    login->addWidget(FUser, 0, 1);
    login->addWidget(new QLabel(QStringLiteral("Password"), Widget()), 1, 0);
    login->addWidget(FPassword, 1, 1);
    FLayout->addLayout(login);
    auto *buttons = new QHBoxLayout;
    // Check shows its own error, so only success is left to report here.
    QObject::connect(Button(buttons, "TestButton", QStringLiteral("Test Connection")), &QPushButton::clicked,
                     Widget(), [this] {
                       if (Check())
                         foundation::gui::ShowInformation(ConnectSucceeded);
                     });
    buttons->addStretch();
    FLayout->addLayout(buttons);
    FLayout->addStretch();
    // Listening to one button of the exclusive pair is enough: choosing the local one arrives here
    // as network being false.
    QObject::connect(FNetwork, &QRadioButton::toggled, Widget(), [this](bool network) { ShowMode(network); });
    QObject::connect(FBrowse, &QPushButton::clicked, Widget(), [this] { Browse(); });
    QObject::connect(FRelative, &QCheckBox::toggled, Widget(), [this](bool relative) { MakeRelative(relative); });
  }

  void SetState_Controls() override {
    const database::TDBAddress &address = *Data().Address;
    // A generic connection string is what marks an address as a server's; an empty one means a
    // local file. GetState_Controls keeps this rule when it writes the address back.
    const bool network = !address.GenericConnectionString.empty();
    FNetwork->setChecked(network);
    FLocal->setChecked(!network);
    // Called directly because toggled fires only on a change. On a first visit with a local file
    // the network button is already off, and no signal would set the labels and the hint.
    ShowMode(network);
    if (network) {
      FEdit->setText(Q(address.GenericConnectionString));
    } else {
      const std::string full = address.GetFullPath();
      // The text is put in its final form before the check box is set. If ticking the box then
      // triggers MakeRelative, it expands the path and shortens it again, which leads back to the
      // same text.
      FEdit->setText(Q(address.IsRelative ? foundation::MakeRelativePath(ProjectFolder(), full, true) : full));
      FRelative->setChecked(address.IsRelative);
    }
    FUser->setText(Q(Data().LoginName));
    FPassword->setText(Q(Data().Password));
  }
  // Writes the page into the address, in one of two exclusive forms: a connection string with the
  // file parts cleared, or a folder and file name with the connection string cleared. The login
  // goes to both the wizard data and the address, because SetState_Controls reads it from the
  // former and connecting uses the latter.
  void GetState_Controls() override {
    database::TDBAddress &address = *Data().Address;
    project::TServiceConnectorWizardData &data = Data();
    data.LoginName = FUser->text().toStdString();
    data.Password = FPassword->text().toStdString();
    address.UserID = data.LoginName;
    address.Password = data.Password;
    const std::string text = FEdit->text().trimmed().toStdString();
    if (FNetwork->isChecked()) {
      // Finds the colon after the server name, passing over that of a drive letter.
      // "server:/path/to/database.fdb" is searched from 0, the colon is at 6, and the name becomes
      // "database.fdb". "C:/data/x.fdb" is searched from 2, no colon is found, and the whole text
      // gives "x.fdb". The length test comes first so that text[1] exists.
      const size_t colon = text.find(':', text.size() > 2 && text[1] == ':' ? 2 : 0);
      address.DBName = std::filesystem::path(colon == std::string::npos ? text : text.substr(colon + 1))
                           .filename()
                           .string();
      address.DBLocation.clear();
      address.GenericConnectionString = text;
      // A server's path has nothing to do with the project folder, so the relative flag and its
      // base are reset.
      address.IsRelative = false;
      address.Base.clear();
    } else {
      // A relative path is resolved against the project folder before it is split. With the
      // project in /work/app, "data/x.fdb" becomes "/work/app/data/x.fdb", stored as name "x.fdb"
      // and location "/work/app/data".
      const std::string full = foundation::ExpandRelativePath(ProjectFolder(), text);
      address.GenericConnectionString.clear();
      address.DBName = std::filesystem::path(full).filename().string();
      address.IsRelative = FRelative->isChecked();
      address.DBLocation = std::filesystem::path(full).parent_path().string();
      // The base is kept only for a relative address; otherwise it is emptied so that no old
      // folder lingers.
      address.Base = address.IsRelative ? ProjectFolder() : std::string();
    }
  }
  // The controls are stored before the direction is looked at, so going back keeps the input. Only
  // going forward pays for a connection.
  bool ExitFrame(bool back) override {
    GetState_Controls();
    return back || Check();
  }

private:
  // Ends in a slash, as the folder argument of the path helpers: "/work/app/main.prj" gives
  // "/work/app/".
  std::string ProjectFolder() {
    return std::filesystem::path(Data().Project->FileName).parent_path().string() + "/";
  }
  // Shared by the test button and ExitFrame. It stores the controls itself because the button can
  // be pressed before anything else has done so.
  bool Check() {
    GetState_Controls();
    const std::string error = TestConnection(*Data().Address, Data().Project);
    if (error.empty())
      return true;
    foundation::gui::ShowError(ConnectFailed + error);
    return false;
  }
  // Changes only what is shown around the edit. The text itself stays, so switching back and forth
  // loses nothing.
  void ShowMode(bool network) {
    FBrowse->setVisible(!network);
    FRelative->setVisible(!network);
    FLocationLabel->setText(network ? QStringLiteral("Connec&tion String") : QStringLiteral("&Filename"));
    FHint->setText(network ? QString::fromUtf8(ExampleConnection) : QString());
  }
  void Browse() {
    const QString chosen = QFileDialog::getOpenFileName(
        Widget(), QString(), FEdit->text(), QStringLiteral("Firebird Databases (*.bvd *.fdb *.gdb);;All Files (*)"));
    // A cancelled dialog returns an empty name and leaves the edit alone. A chosen file is written
    // in the form the check box asks for.
    if (!chosen.isEmpty())
      FEdit->setText(FRelative->isChecked() ? Q(foundation::MakeRelativePath(ProjectFolder(), chosen.toStdString(), true))
                                            : chosen);
  }
  void MakeRelative(bool relative) {
    const std::string text = FEdit->text().trimmed().toStdString();
    if (text.empty())
      return;
    // The text is expanded before it is made relative, so a text that is relative already goes
    // through unchanged in meaning instead of being shortened twice.
    FEdit->setText(Q(relative ? foundation::MakeRelativePath(ProjectFolder(), foundation::ExpandRelativePath(ProjectFolder(), text), true)
                              : foundation::ExpandRelativePath(ProjectFolder(), text)));
  }

  QRadioButton *FLocal, *FNetwork;
  QLabel *FLocationLabel, *FHint;
  QLineEdit *FEdit, *FUser, *FPassword;
  QPushButton *FBrowse;
  QCheckBox *FRelative;
};

// "Select External Data Objects": the outside tables, ticked when the
// project takes them, each under its project name (red with its error when
// the name cannot be used).
class TObjectsPage : public TConnectorPage {
public:
  // The tree and the name edit are two views of the definition. Each user action changes the
  // definition inside Guarded, validates it and rebuilds the tree from it, so the widgets
  // themselves never hold the truth.
  explicit TObjectsPage(project::TWizard &wizard) : TConnectorPage(wizard) {
    Title = "Select External Data Objects";
    FTree = new QTreeWidget(Widget());
    FTree->setObjectName("ObjectTree");
    FTree->setHeaderHidden(true);
    FLayout->addWidget(FTree);
    auto *names = new QHBoxLayout;
    names->addWidget(new QLabel(QStringLiteral("Name in the project:"), Widget()));
    FName = new QLineEdit(Widget());
    FName->setObjectName("TableNameEdit");
    names->addWidget(FName);
    FLayout->addLayout(names);
    auto *row = new QHBoxLayout;
    QObject::connect(Button(row, "SelectAllButton", QStringLiteral("Select all")), &QPushButton::clicked, Widget(),
                     [this] { SelectAll(true); });
    QObject::connect(Button(row, "DeselectAllButton", QStringLiteral("Deselect all")), &QPushButton::clicked,
                     Widget(), [this] { SelectAll(false); });
    QObject::connect(Button(row, "AutoRenameButton", QStringLiteral("Auto-Rename")), &QPushButton::clicked, Widget(),
                     [this] { Guarded([this] {
                       Definition()->AutoRename(true);
                       Definition()->ValidateAll(true);
                     }); });
    QObject::connect(Button(row, "ResetNamesButton", QStringLiteral("Reset Names")), &QPushButton::clicked, Widget(),
                     [this] {
                       // Resetting discards names the user has typed, so it is confirmed first,
                       // with no as the default answer to fall back on.
                       if (project::ProjectServices().Ask("Reset all names to original values?", false) !=
                           project::anYes)
                         return;
                       Guarded([this] {
                         Definition()->ResetNames(false, false);
                         Definition()->ValidateAll(false);
                       });
                     });
    QObject::connect(Button(row, "RenameObjectsButton", QStringLiteral("Advanced...")), &QPushButton::clicked,
                     Widget(), [this] {
                       dbdesign::TServiceProjectDef *definition = Definition();
                       if (!definition)
                         return;
                       // The dialog edits the definition directly, so the names are validated and
                       // shown again afterwards. Its returned setting is kept for the next time it
                       // opens.
                       FShowAll = ShowRenameObjectsDialog(Widget(), *definition, false, FShowAll);
                       Guarded([definition] { definition->ValidateAll(true); });
                     });
    row->addStretch();
    FLayout->addLayout(row);
    QObject::connect(FTree, &QTreeWidget::itemChanged, Widget(), [this](QTreeWidgetItem *node) { Ticked(node); });
    QObject::connect(FTree, &QTreeWidget::currentItemChanged, Widget(), [this] { ShowName(); });
    QObject::connect(FName, &QLineEdit::textChanged, Widget(), [this](const QString &text) { Renamed(text); });
  }

  void SetState_Controls() override {
    // Each visit may report a failing source once more, since the user may have corrected the
    // address in between.
    FReported = false;
    Guarded([this] {
      dbdesign::TServiceProjectDef *definition = Definition();
      if (!definition)
        return;
      project::TWaitMessage wait("Analyzing the project, please wait...");
      // Only tables already selected are loaded on entry, such as those the connector has in the
      // project. The others wait until they are ticked, which keeps entering the page quick for
      // large sources.
      for (const auto &table : definition->Tables)
        if (table->Selected && !table->IsLoaded())
          table->Load();
      // Validation comes before the Fill at the end of Guarded, which shows the errors it finds.
      definition->ValidateAll(true);
    });
  }
  bool ExitFrame(bool back) override {
    if (back)
      return true;
    dbdesign::TServiceProjectDef *definition = Definition();
    if (!definition)
      return false;
    if (definition->HasErrors()) {
      // The tree is rebuilt before the message, so the red rows it speaks of are on screen.
      Fill();
      foundation::gui::ShowError(ObjectsInError);
      return false;
    }
    return true;
  }

private:
  // The outside source's definition; a source that cannot be read shows
  // its error once and gives none.
  dbdesign::TServiceProjectDef *Definition() {
    try {
      // A failed connection or read leaves nothing cached, so the next call tries again.
      // Rebuilding the tree asks several times in a row, and FReported keeps that from showing the
      // same error each time.
      return Owner().ServiceDefinition();
    } catch (const std::exception &error) {
      if (!FReported)
        foundation::gui::ShowError(ConnectFailed + project::ErrorText(error));
      FReported = true;
      return nullptr;
    }
  }

  // Runs a step on the definition and shows the tree again; a database
  // error is shown and keeps the page.
  void Guarded(const std::function<void()> &step) {
    try {
      step();
    } catch (const std::exception &error) {
      foundation::gui::ShowError(project::ErrorText(error));
    }
    // Runs after a failure too, so the tree shows whatever the step managed to change. It deletes
    // all the nodes: no QTreeWidgetItem pointer may be used after a call to Guarded.
    Fill();
  }

  void Fill() {
    FFilling = true;
    // The tree's signals wait until it is whole again.
    const QSignalBlocker quiet(FTree);
    // The nodes are about to be deleted, so the current one is remembered by its table's source
    // name and looked up again among the new ones.
    const std::string current = FTree->currentItem() ? FTree->currentItem()->data(0, Qt::UserRole).toString().toStdString()
                                                     : std::string();
    FTree->clear();
    if (dbdesign::TServiceProjectDef *definition = Definition()) {
      std::vector<dbdesign::TServiceTableDef *> tables;
      for (const auto &table : definition->Tables)
        tables.push_back(table.get());
      // Sorts a list of pointers, leaving the definition's own order untouched. The sort is
      // stable, so names that differ only in case keep the order of the definition.
      std::stable_sort(tables.begin(), tables.end(), [](auto *a, auto *b) {
        return rtl::CompareText(a->GetSourceName(), b->GetSourceName()) < 0;
      });
      for (dbdesign::TServiceTableDef *table : tables) {
        auto *node = new QTreeWidgetItem(FTree, QStringList(Q(table->TreeText())));
        // The source name is the key, not the project name: the latter changes while the user
        // types and could no longer find the table.
        node->setData(0, Qt::UserRole, Q(table->GetSourceName()));
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, table->Selected ? Qt::Checked : Qt::Unchecked);
        // An unticked table is not taken, so its errors are left out of the tree.
        const bool invalid = table->Selected && !table->GetError().empty();
        if (invalid) {
          node->setForeground(0, Qt::red);
          auto *error = new QTreeWidgetItem(node, QStringList(Q(table->GetError())));
          // Enabled only: the error row can be read but neither ticked nor selected.
          error->setFlags(Qt::ItemIsEnabled);
          error->setForeground(0, Qt::red);
        }
        for (const auto &field : table->Fields) {
          if (!field->IsVisible())
            continue;
          auto *child = new QTreeWidgetItem(node, QStringList(Q(field->TreeText())));
          // Whole tables are taken: the fields show ticked and greyed.
          child->setFlags(Qt::ItemIsUserCheckable);
          child->setCheckState(0, field->Selected || field->Forced() ? Qt::Checked : Qt::Unchecked);
          if (table->Selected && !field->GetError().empty()) {
            child->setForeground(0, Qt::red);
            // The table turns red along with the field, so the error can be noticed while its rows
            // are folded away.
            node->setForeground(0, Qt::red);
            auto *error = new QTreeWidgetItem(child, QStringList(Q(field->GetError())));
            error->setFlags(Qt::ItemIsEnabled);
            error->setForeground(0, Qt::red);
          }
        }
        if (table->GetSourceName() == current)
          FTree->setCurrentItem(node);
      }
    }
    FFilling = false;
    // Needed because the tree's signals are blocked: setting the current item did not update the
    // name edit.
    ShowName();
  }

  dbdesign::TServiceTableDef *TableOf(QTreeWidgetItem *node) {
    // Field and error rows lie one or two levels down; the table belongs to the topmost ancestor.
    // A null node passes through and gives nullptr.
    while (node && node->parent())
      node = node->parent();
    dbdesign::TServiceProjectDef *definition = Definition();
    return node && definition ? definition->FindTable(node->data(0, Qt::UserRole).toString().toStdString()) : nullptr;
  }

  void Ticked(QTreeWidgetItem *node) {
    // Only a table's own row counts, and only when the user changes it.
    if (FFilling || !node || node->parent())
      return;
    dbdesign::TServiceTableDef *table = TableOf(node);
    if (!table)
      return;
    const bool selected = node->checkState(0) == Qt::Checked;
    // itemChanged reports any change to a row, not just its tick; a row that agrees with the
    // definition needs no work.
    if (selected == table->Selected)
      return;
    Guarded([&] {
      table->Selected = selected;
      // A table's metadata is read once, when it is first ticked; ticking it again later finds it
      // loaded.
      if (selected && !table->IsLoaded()) {
        project::TWaitMessage wait("Loading metadata, please wait ...");
        table->Load();
      }
      Definition()->ValidateAll(true);
    });
  }

  // Selecting loads every table not yet loaded, deselecting loads nothing. All loading is done
  // before the first flag changes, so a failed load leaves the selection as it was.
  void SelectAll(bool value) {
    dbdesign::TServiceProjectDef *definition = Definition();
    if (!definition)
      return;
    Guarded([&] {
      if (value) {
        std::vector<dbdesign::TServiceTableDef *> unloaded;
        for (const auto &table : definition->Tables)
          if (!table->IsLoaded())
            unloaded.push_back(table.get());
        // With QuietLoadCount at 5, five unloaded tables load at once and six ask first. Any
        // answer but yes leaves the step; Guarded still redraws the unchanged tables.
        if (int(unloaded.size()) > QuietLoadCount &&
            project::ProjectServices().Ask("To complete this operation, Bravel needs to load the metadata of " +
                                               std::to_string(unloaded.size()) +
                                               " tables.\r\nThis could take a long time.\r\nDo you want to continue?",
                                           false) != project::anYes)
          return;
        for (size_t i = 0; i < unloaded.size(); ++i) {
          // A new message for each table, living for one turn of the loop, so the count moves on:
          // the first of 12 reads "table 1 of 12".
          project::TWaitMessage wait("Loading metadata, table " + std::to_string(i + 1) + " of " +
                                     std::to_string(unloaded.size()) + ", please wait ...");
          unloaded[i]->Load();
        }
      }
      for (const auto &table : definition->Tables)
        table->Selected = value;
      definition->ValidateAll(true);
    });
  }

  void ShowName() {
    dbdesign::TServiceTableDef *table = TableOf(FTree->currentItem());
    // Setting the text emits textChanged, which Renamed would take for typing. The previous value
    // is restored rather than false, so a caller that is filling stays in that state.
    const bool filling = std::exchange(FFilling, true);
    FName->setText(table ? Q(table->GetName()) : QString());
    FName->setEnabled(table != nullptr);
    FFilling = filling;
  }

  // The current table's name in the project, checked again as it is typed.
  void Renamed(const QString &text) {
    if (FFilling)
      return;
    dbdesign::TServiceTableDef *table = TableOf(FTree->currentItem());
    // An emptied edit is ignored, so the table keeps its last name while the user clears the text
    // to type a new one.
    if (!table || text.trimmed().isEmpty())
      return;
    Guarded([&] {
      table->SetName(text.trimmed().toStdString());
      // The whole definition is checked, not just this table, so errors on other rows are brought
      // up to date as well.
      Definition()->ValidateAll(true);
    });
  }

  QTreeWidget *FTree;
  QLineEdit *FName;
  bool FFilling = false;
  // Set after the first failed read of a visit; SetState_Controls clears it.
  bool FReported = false;
  bool FShowAll = false;
};

// "Connector Name".
class TConnectorNamePage : public TConnectorPage {
public:
  explicit TConnectorNamePage(project::TWizard &wizard) : TConnectorPage(wizard) {
    Title = "Connector Name";
    Label("NameLabel", QStringLiteral("Please specify a name for this connector:"));
    FEdit = new QLineEdit(Widget());
    FEdit->setObjectName("ConnectorNameEdit");
    FLayout->addWidget(FEdit);
    FLayout->addStretch();
  }
  void SetState_Controls() override { FEdit->setText(Q(Data().ConnectorName)); }
  // Surrounding blanks are cut. The name stays in the wizard data until DoFinish creates or
  // updates the connector.
  void GetState_Controls() override { Data().ConnectorName = FEdit->text().trimmed().toStdString(); }

private:
  QLineEdit *FEdit;
};

// "Wizard Complete".
class TFinishedPage : public TConnectorPage {
public:
  // Has no state to load or store, and DataChanged leaves its enabled flag alone.
  explicit TFinishedPage(project::TWizard &wizard) : TConnectorPage(wizard) {
    Title = "Wizard Complete";
    Label("FinishedLabel", QStringLiteral("That's it - the wizard now has enough information to update your "
                                          "project.\n\n\nClick Finish to update your project."));
    FLayout->addStretch();
  }
};

// Data and TypeGiven must be in place before the frames are registered, because the pages rely on
// both. The class names given here are the keys by which DataChanged finds the frames, so a name
// changed in one place must change in the other.
TConnectorWizard::TConnectorWizard(project::TBRProject &project, const std::string &typeID)
    : FData(&project, typeID), TypeGiven(!typeID.empty()) {
  Data = &FData;
  const uint8_t all = project::WizardModes({0, 1, 2});
  if (TypeGiven)
    RegisterFrame<TConnectorsPage>("TFrame_ConnectorList", all);
  else
    RegisterFrame<TConnectorsPage>("TFrame_Connectors", all);
  RegisterFrame<TConnectionStringPage>("TFrame_ProjectDB_ODBCcs", all);
  RegisterFrame<TDatabaseLocationPage>("TFrame_ProjectDBConnect", all);
  RegisterFrame<TObjectsPage>("TFrame_ProjectDefinition", all);
  RegisterFrame<TConnectorNamePage>("TFrame_ConnectorName", all);
  RegisterFrame<TFinishedPage>("TFrame_Finished", all);
  // A type found from the given ID goes through the same setter that Pick uses for one chosen in
  // the tree.
  if (FData.ConnectorType)
    FData.SetConnectorType(FData.ConnectorType);
  // Sets the page flags for the starting state, before the user has changed anything.
  DataChanged();
}

// Keeps the buttons in line with whether a connector is chosen. With one, remove stays checked if
// it was, and anything else becomes update; without one, the choice is add even if remove was
// checked before. The buttons emit toggled here, so the callers set FFilling around the call.
void TConnectorWizard::PickActionFor(QRadioButton *add, QRadioButton *remove, QRadioButton *update) {
  const bool connector = FData.Connector != nullptr;
  add->setEnabled(!connector);
  remove->setEnabled(connector);
  update->setEnabled(connector);
  if (connector) {
    if (!remove->isChecked())
      update->setChecked(true);
  } else {
    add->setChecked(true);
  }
}

// Recomputes the route from the type and the action. For a plain ODBC type being added, the
// connection string, object and name pages are on and the location page is off; a Firebird type
// swaps the first for the location page. Removing turns all four off, and so does having no type.
void TConnectorWizard::DataChanged() {
  const project::TServiceConnectorType *type = FData.ConnectorType;
  const bool removing = FData.Action == dbdesign::caRemove;
  const bool database = type && type->IsDatabase;
  const auto enable = [this](const char *frameClass, bool enabled) {
    for (project::TRegisteredFrame &frame : Frames)
      if (frame.FrameClass == frameClass)
        frame.Enabled = enabled;
  };
  enable("TFrame_ProjectDB_ODBCcs", !removing && database && IsODBC(type));
  enable("TFrame_ProjectDBConnect", !removing && database && (IsFirebird(type) || IsPackageType(type)));
  enable("TFrame_ProjectDefinition", !removing && database);
  // Also on for types that are not databases: they have no address or tables to ask for here, but
  // still need a name.
  enable("TFrame_ConnectorName", type && !removing);
  const int current = IndexOfFrame(CurrentFrame);
  // Must come after the flags are set, because the last enabled page depends on them. Before any
  // page is current, the index is negative and the button is shown.
  ShowFinishButton(current < 0 || Frames[size_t(current)].FrameClass == LastEnabledFrameClass());
}

dbdesign::TServiceProjectDef *TConnectorWizard::ProjectDefinition() {
  // A definition already read is returned as it is. Without a connector there is nothing on the
  // project's side, which is the normal case when adding.
  if (FProjectSide || !FData.Connector)
    return FProjectSide.get();
  auto *connector = dynamic_cast<project::TDatabaseServiceConnector *>(FData.Connector);
  database::TDatabase *database = connector ? connector->GetDatabase() : nullptr;
  // Connectors that are not databases, or have none to offer, give nullptr. That result is not
  // cached, so a later call looks again.
  if (!database)
    return nullptr;
  FProjectSide = std::make_unique<dbdesign::TServiceProjectDef>(FData.Project);
  dbdesign::FillProjectDefinition(*FData.Project, *FData.Connector, *FProjectSide, *database);
  return FProjectSide.get();
}

dbdesign::TServiceProjectDef *TConnectorWizard::ServiceDefinition() {
  // A location changed on an earlier page reads the source again.
  if (FService && FServiceDatabase && !FServiceDatabase->Address().SameAs(*FData.Address))
    DropDefinitions();
  // Reached with FService set only if the address still matches the one it was read from.
  if (FService)
    return FService.get();
  if (!FData.ConnectorType)
    return nullptr;
  // The outside database as the pages left its address; it is opened as an
  // outside database, whose schema is never changed from here.
  database::TDatabase *database = FData.GetTestDatabase();
  // Thrown rather than returned as null, so the object page and DoFinish report it like any other
  // failure to open the source.
  if (!database)
    throw rtl::Exception("No driver opens \"" + FData.Address->DriverID + "\" data sources.");
  // The test database may still be connected from an earlier call.
  if (!database->IsConnected())
    database->Connect(false);
  // Remembered so that the next call can compare its address with the one on the pages.
  FServiceDatabase = database;
  // Filled in a local first: if reading throws, FService stays empty and no half-read definition
  // is taken for a complete one.
  auto definition = std::make_unique<dbdesign::TServiceProjectDef>(FData.Project);
  // Captures a bare pointer, so the definition must not outlive the wizard data's test database.
  definition->Source = [database] { return database; };
  dbdesign::FillServiceDefinition(*FData.ConnectorType, *definition, *database);
  FService = std::move(definition);
  // Tables the connector already has in the project start out selected. When adding, the project's
  // side is null and there is nothing to carry over.
  dbdesign::CarryOverSelection(ProjectDefinition(), *FService);
  return FService.get();
}

// Applies the choice to the project. Errors from any step are shown here and do not leave the
// method; they also skip the two saves at the end.
void TConnectorWizard::DoFinish() {
  if (!FData.ConnectorType)
    return;
  try {
    project::TWaitMessage wait("The wizard is working, please wait...");
    project::TBRProject &project = *FData.Project;
    if (FData.Action == dbdesign::caRemove) {
      // The connector's tables are taken out first, while the connector still exists. A connector
      // that is not a database has no tables to take out and is just deleted.
      if (auto *connector = dynamic_cast<project::TDatabaseServiceConnector *>(FData.Connector))
        dbdesign::ApplyDefinition(project, *connector, dbdesign::caRemove, nullptr, nullptr);
      FData.DeleteConnector();
    } else {
      // Both definitions are fetched before the connector is created or updated, so the project's
      // side describes the tables as they were before the change.
      dbdesign::TServiceProjectDef *fresh = ServiceDefinition();
      dbdesign::TServiceProjectDef *current = ProjectDefinition();
      if (fresh)
        fresh->RemoveUnselected();
      if (FData.Action == dbdesign::caUpdate) {
        FData.UpdateConnector();
        // The old and the new side are both passed, so tables can be compared; adding below has no
        // old side and passes nullptr.
        if (auto *connector = dynamic_cast<project::TDatabaseServiceConnector *>(FData.Connector))
          dbdesign::UpdateConnector(project, *connector, dbdesign::caUpdate, current, FData.ReconnectOnUpdate, fresh);
      } else {
        FData.CreateConnector();
        // The connector is read from the data only after CreateConnector, since there was none to
        // apply the tables to before.
        if (auto *connector = dynamic_cast<project::TDatabaseServiceConnector *>(FData.Connector))
          dbdesign::ApplyDefinition(project, *connector, dbdesign::caAdd, nullptr, fresh);
      }
    }
    // Reached by all three actions once their changes are in the project.
    project.SaveServiceConnectors();
    project.Save();
  } catch (const std::exception &error) {
    project::ProjectServices().ShowError(project::ErrorText(error));
  }
}

struct TWizardAction {
  const char *Action;
  const char *TypeID;
};

// Ties menu actions to connector types. The empty ID opens the wizard with the tree of all listed
// types; the other two open it with the list for their type.
constexpr TWizardAction WizardActions[] = {
    {"ACT_ServiceConnectors", ""},
    {"ACT_IBOServiceConnector", database::FirebirdDriverID},
    {"ACT_ODBCServiceConnector", "ODBC"},
};

} // namespace

// The wizard lives only for this call, and its data and definitions go with it. An empty typeID
// lets the user choose the type.
bool RunServiceConnectorWizard(project::TBRProject &project, const std::string &typeID) {
  TConnectorWizard wizard(project, typeID);
  return wizard.Execute();
}

static void InstallServiceConnectorWizard() {
  for (const TWizardAction &action : WizardActions) {
    // A string of its own for each action, copied into the handler, which is called long after
    // this loop has ended.
    const std::string typeID = action.TypeID;
    SetProjectDatabaseCommand(action.Action,
                              [typeID](project::TBRProject &project) { RunServiceConnectorWizard(project, typeID); });
  }
}

// Must walk the same table as the install step: each action set there gets an empty function here,
// so no handler stays behind.
static void UninstallServiceConnectorWizard() {
  for (const TWizardAction &action : WizardActions)
    SetProjectDatabaseCommand(action.Action, {});
}

// Binds the two functions into one startup step, so that installing and removing the commands stay
// paired.
foundation::TStartupStep ServiceConnectorWizardStep() { return {"ServiceConnectorWizard", InstallServiceConnectorWizard, UninstallServiceConnectorWizard, {}}; }

} // namespace bravel::dbdesign::gui
