// The import and export wizards of outside tables on the wizard framework.
#include "dbdesign/gui/ExternalTableWizard.h"

#include "database/DBAddress.h"
#include "database/Database.h"
#include "dbdesign/ConnectionString.h"
#include "dbdesign/ExternalTables.h"
#include "dbdesign/Messages.h"
#include "dbdesign/ServiceDefinitions.h"
#include "dbdesign/gui/RenameObjectsDialog.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Wizard.h"
#include "project/gui/WizardForm.h"
#include "shell/RibbonActions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace bravel::dbdesign::gui {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

// A wizard type rather than a driver: Address opens it through the ODBC driver with a connection
// string made from the file's location.
constexpr char AccessTypeID[] = "Access";

// The state shared by the pages and DoFinish. The wizard sets the project, type and direction
// once; the pages copy their controls in and out of the rest, and each connection is opened from
// these values as they stand at that moment.
struct TExternalWizardData : project::TWizardData {
  project::TBRProject *Project = nullptr;
  std::string TypeID;
  bool Export = false;
  std::string Location;
  std::string ConnectionString;
  std::string Delimiter = "Comma";
  std::string Encoding = "Auto";
  std::vector<std::string> Tables;
  // The new name of a single chosen table; empty keeps the table's own name. DoFinish ignores it
  // when several tables are chosen.
  std::string TargetName;

  bool IsCSV() const { return rtl::SameText(TypeID, database::CSVDataSourceDriverID); }
  // False for Access although that also ends in the ODBC driver, because its user gives a file
  // location and not a connection string.
  bool UsesConnectionString() const { return rtl::SameText(TypeID, "ODBC"); }
  // The outside source's address as the pages have it.
  std::unique_ptr<database::TDBAddress> Address() const {
    if (rtl::SameText(TypeID, AccessTypeID)) {
      std::unique_ptr<database::TDBAddress> access = ExternalAddress("ODBC", "", AccessConnectionString(Location));
      // The Access dialect reads its types and quoting.
      access->DBMSName = "ACCESS";
      return access;
    }
    // For CSV the options are built from the two combos, "Delimiter=Comma;Encoding=Auto" with the
    // defaults. For ODBC they are the string the user typed.
    std::string options = ConnectionString;
    if (IsCSV())
      options = "Delimiter=" + Delimiter + ";Encoding=" + Encoding;
    return ExternalAddress(TypeID, Location, options);
  }
  // Makes a new connection on each call and hands its ownership to the caller. Failure arrives as
  // an exception, which the callers in the pages and in DoFinish catch and show.
  std::unique_ptr<database::TDatabase> Open() const { return OpenExternalDatabase(*Address()); }

  // The outside tables as the rename dialog left them, on the database
  // they were read from (dropped when the location changes); none until
  // "Advanced..." is used.
  TServiceProjectDef *Names() {
    std::unique_ptr<database::TDBAddress> address = Address();
    // The key holds everything that can change what is read, so a new delimiter alone rebuilds the
    // definitions. For a CSV file with the defaults it is the full path followed by
    // "||Comma|Auto". On a match the same definitions come back with the user's renames kept.
    if (FNames && FNamesAddress == address->GetFullPath() + "|" + ConnectionString + "|" + Delimiter + "|" + Encoding)
      return FNames.get();
    // The definitions go before the database they were read from is replaced. If Open then throws,
    // FNames stays null, so the next call tries again even when the old key still matches.
    FNames.reset();
    FNamesDatabase = Open();
    FNamesAddress = address->GetFullPath() + "|" + ConnectionString + "|" + Delimiter + "|" + Encoding;
    FNames = std::make_unique<TServiceProjectDef>(Project);
    FillExternalDefinition(*FNames, *FNamesDatabase);
    return FNames.get();
  }
  // The chosen table's entry, when the dialog was used on this source.
  const TServiceTableDef *NamesOf(const std::string &table) const {
    return FNames ? FNames->FindTable(table) : nullptr;
  }
  void DropNames() {
    FNames.reset();
    FNamesDatabase.reset();
  }

private:
  // Declared before the list: the definitions go first.
  std::unique_ptr<database::TDatabase> FNamesDatabase;
  std::unique_ptr<TServiceProjectDef> FNames;
  std::string FNamesAddress;
};

class TExternalTableWizard;

// The box is a child of the dialog and is freed with it. Its roles raise accepted and rejected,
// which are wired to the dialog's own slots, so callers need only compare the result of exec.
QDialogButtonBox *OKCancelButtons(QDialog &dialog) {
  auto *buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName("OKButton");
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName("CancelButton");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

// The common base of both pages: one vertical layout on the page's widget, filled from top to
// bottom in the order the derived constructor adds to it.
class TExternalPage : public project::gui::TWizardPage {
public:
  explicit TExternalPage(project::TWizard &wizard)
      : TWizardPage(wizard), FLayout(new QVBoxLayout(Widget())) {
    FLayout->setContentsMargins(0, 0, 0, 0);
  }
  // An unchecked cast: these pages work only in a wizard whose Data points to a
  // TExternalWizardData, as TExternalTableWizard arranges before it registers them.
  TExternalWizardData &Data() { return *static_cast<TExternalWizardData *>(Wizard.Data); }

protected:
  QLabel *Label(const char *name, const QString &text) {
    auto *label = new QLabel(text, Widget());
    label->setObjectName(name);
    label->setWordWrap(true);
    FLayout->addWidget(label);
    return label;
  }
  QVBoxLayout *FLayout;
};

// "Specify the location of the Database", or the ODBC connection string.
class TLocationPage : public TExternalPage {
public:
  // The controls are chosen once, from the type and direction the wizard was built with. FEdit
  // holds either the connection string or the location, and the two combos stay null unless the
  // source is CSV, so later code tests them before use.
  explicit TLocationPage(project::TWizard &wizard) : TExternalPage(wizard) {
    const TExternalWizardData &data = Data();
    if (data.UsesConnectionString()) {
      Title = "ODBC connection string";
      Label("ConnectionStringLabel", QStringLiteral("Connection string:"));
      FEdit = new QLineEdit(Widget());
      FEdit->setObjectName("ConnectionStringEdit");
      FLayout->addWidget(FEdit);
      auto *row = new QHBoxLayout;
      auto *build = new QPushButton(QStringLiteral("B&uild..."), Widget());
      build->setObjectName("BuildButton");
      // Works on a copy of the field's text and writes it back only when the builder returns true.
      // The wizard's data changes later, in GetState_Controls.
      QObject::connect(build, &QPushButton::clicked, Widget(), [this] {
        std::string text = FEdit->text().toStdString();
        if (BuildODBCConnectionString(Widget(), text))
          FEdit->setText(Q(text));
      });
      auto *advanced = new QPushButton(QStringLiteral("&Advanced..."), Widget());
      advanced->setObjectName("AdvancedButton");
      QObject::connect(advanced, &QPushButton::clicked, Widget(), [this] {
        std::string text = FEdit->text().toStdString();
        if (EditODBCParameters(Widget(), text))
          FEdit->setText(Q(text));
      });
      row->addWidget(build);
      row->addWidget(advanced);
      row->addStretch();
      FLayout->addLayout(row);
    } else {
      Title = "Specify the location of the Database";
      Label("ExplanationLabel",
            data.Export ? QStringLiteral("Please specify the location of the file to import the data.")
                        : QStringLiteral("If you are connecting to a database server, then please enter the name or "
                                         "address of the computer running the server. Otherwise please specify the "
                                         "location of the file containing the desired data."));
      auto *row = new QHBoxLayout;
      FEdit = new QLineEdit(Widget());
      FEdit->setObjectName("LocationEdit");
      auto *browse = new QPushButton(QStringLiteral("B&rowse..."), Widget());
      browse->setObjectName("BrowseButton");
      QObject::connect(browse, &QPushButton::clicked, Widget(), [this] { Browse(); });
      row->addWidget(FEdit);
      row->addWidget(browse);
      FLayout->addLayout(row);
    }
    if (data.IsCSV()) {
      auto *grid = new QGridLayout;
      FDelimiter = new QComboBox(Widget());
      FDelimiter->setObjectName("DelimiterCombo");
      // These texts, like those of the encodings, go unchanged into the CSV options and are
      // matched by text when the page is shown again. The defaults in TExternalWizardData must
      // therefore stay among them, or setCurrentText would leave the combo where it is.
      FDelimiter->addItems({"Comma", "Semicolon", "Tab", "Space"});
      FEncoding = new QComboBox(Widget());
      FEncoding->setObjectName("EncodingCombo");
      FEncoding->addItems({"Auto", "UTF8", "US-ASCII", "WIN1250", "WIN1251", "WIN1252", "WIN1253", "WIN1254",
                           "WIN1255", "WIN1256", "WIN1257", "WIN1258"});
      grid->addWidget(new QLabel(QStringLiteral("Delimiter"), Widget()), 0, 0);
      grid->addWidget(FDelimiter, 0, 1);
      grid->addWidget(new QLabel(QStringLiteral("Encoding"), Widget()), 1, 0);
      grid->addWidget(FEncoding, 1, 1);
      FLayout->addLayout(grid);
    }
    FLayout->addStretch();
  }
  void SetState_Controls() override {
    FEdit->setText(Q(Data().UsesConnectionString() ? Data().ConnectionString : Data().Location));
    if (FDelimiter)
      FDelimiter->setCurrentText(Q(Data().Delimiter));
    if (FEncoding)
      FEncoding->setCurrentText(Q(Data().Encoding));
  }
  void GetState_Controls() override {
    // Trimmed, so a location made only of blanks becomes empty and is refused by ExitFrame.
    const std::string text = FEdit->text().trimmed().toStdString();
    if (Data().UsesConnectionString())
      Data().ConnectionString = text;
    else
      Data().Location = text;
    if (FDelimiter)
      Data().Delimiter = FDelimiter->currentText().toStdString();
    if (FEncoding)
      Data().Encoding = FEncoding->currentText().toStdString();
  }
  // Going back leaves at once, with nothing stored or checked. Going forward stores the controls
  // first, because the checks and Open read the data and not the widgets. Only a location is
  // tested for being empty; a connection string is judged by the attempt to open it.
  bool ExitFrame(bool back) override {
    if (back)
      return true;
    GetState_Controls();
    if (!Data().UsesConnectionString() && Data().Location.empty()) {
      foundation::gui::ShowError(msg::FileNameMissing);
      return false;
    }
    // An export writes a new file: there is nothing to connect to yet.
    if (Data().Export && !std::filesystem::exists(Data().Location))
      return true;
    try {
      // Only a test of the connection: the returned database is destroyed at once, and the table
      // page and DoFinish open their own. An export to a file that already exists is tested here
      // as well.
      Data().Open();
    } catch (const std::exception &error) {
      foundation::gui::ShowError(msg::CannotConnect + project::ErrorText(error));
      return false;
    }
    return true;
  }

private:
  void Browse() {
    // The save dialog accepts a name that does not exist yet, as an export needs; the open dialog
    // asks for an existing file. Cancelling either gives an empty string, which keeps the typed
    // text.
    const QString chosen = Data().Export ? QFileDialog::getSaveFileName(Widget(), QString(), FEdit->text())
                                         : QFileDialog::getOpenFileName(Widget(), QString(), FEdit->text());
    if (!chosen.isEmpty())
      FEdit->setText(chosen);
  }

  QLineEdit *FEdit = nullptr;
  QComboBox *FDelimiter = nullptr;
  QComboBox *FEncoding = nullptr;
};

// "Select a Table": the outside tables (import) or the project's (export),
// and the name the one chosen table gets.
class TTablePage : public TExternalPage {
public:
  // Builds the list, its selection buttons and the name field, but reads no tables; that waits for
  // SetState_Controls, when the location is known.
  explicit TTablePage(project::TWizard &wizard) : TExternalPage(wizard) {
    Title = "Select a Table";
    Label("TablePromptLabel", QStringLiteral("Please select table(view)"));
    FList = new QListWidget(Widget());
    FList->setObjectName("TableList");
    // A CSV source is one table at a time.
    FList->setSelectionMode(Data().IsCSV() ? QAbstractItemView::SingleSelection
                                           : QAbstractItemView::ExtendedSelection);
    FLayout->addWidget(FList);
    auto *row = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("&Select all"), Widget());
    all->setObjectName("SelectAllButton");
    // Selecting everything would contradict the single selection set above for CSV.
    all->setEnabled(!Data().IsCSV());
    QObject::connect(all, &QPushButton::clicked, FList, &QListWidget::selectAll);
    auto *none = new QPushButton(QStringLiteral("&Deselect all"), Widget());
    none->setObjectName("DeselectAllButton");
    QObject::connect(none, &QPushButton::clicked, FList, &QListWidget::clearSelection);
    row->addWidget(all);
    row->addWidget(none);
    // Renaming works on definitions read from the outside source, so it is offered for imports
    // only; an export lists the project's own tables.
    if (!Data().Export) {
      auto *advanced = new QPushButton(QStringLiteral("Advanced..."), Widget());
      advanced->setObjectName("RenameObjectsButton");
      QObject::connect(advanced, &QPushButton::clicked, Widget(), [this] { Advanced(); });
      row->addWidget(advanced);
    }
    row->addStretch();
    FLayout->addLayout(row);
    Label("TargetNameLabel", QStringLiteral("Name of the table (when one is selected; empty: its own name):"));
    FName = new QLineEdit(Widget());
    FName->setObjectName("TableNameEdit");
    FLayout->addWidget(FName);
  }
  // Reads the table names again on each call, over a new connection for an import, so the list
  // follows a changed location. After an error, or without an application database, the list is
  // empty. Remembered tables are selected again by exact name; one that is no longer listed drops
  // out at the next GetState_Controls.
  void SetState_Controls() override {
    FList->clear();
    std::vector<std::string> names;
    try {
      if (Data().Export) {
        if (database::TDatabase *database = Data().Project->AppDatabase())
          names = ExternalTableNames(*database);
      } else {
        // The temporary database lives until the end of this statement, which is long enough
        // because the names are returned as strings.
        names = ExternalTableNames(*Data().Open());
      }
    } catch (const std::exception &error) {
      foundation::gui::ShowError(msg::CannotConnect + project::ErrorText(error));
    }
    for (const std::string &name : names) {
      FList->addItem(Q(name));
      if (std::find(Data().Tables.begin(), Data().Tables.end(), name) != Data().Tables.end())
        FList->item(FList->count() - 1)->setSelected(true);
    }
    FName->setText(Q(Data().TargetName));
  }
  // Rebuilds the selection in list order, which is also the order in which DoFinish handles the
  // tables.
  void GetState_Controls() override {
    Data().Tables.clear();
    for (int i = 0; i < FList->count(); ++i)
      if (FList->item(i)->isSelected())
        Data().Tables.push_back(FList->item(i)->text().toStdString());
    Data().TargetName = FName->text().trimmed().toStdString();
  }
  bool ExitFrame(bool back) override {
    // Stored in both directions, unlike on the location page, so the selection and name survive a
    // step back. Only going forward requires a table.
    GetState_Controls();
    if (!back && Data().Tables.empty()) {
      foundation::gui::ShowError(msg::NoTableSelected);
      return false;
    }
    return true;
  }

private:
  // The rename dialog on the tables ticked in the list (loaded first); the
  // list then shows the dialog's selection, and one table's new name.
  void Advanced() {
    // Must come first: the loop below takes the selection and the typed name from the data, not
    // from the widgets.
    GetState_Controls();
    try {
      TServiceProjectDef *names = Data().Names();
      for (const auto &table : names->Tables) {
        const bool chosen =
            std::find(Data().Tables.begin(), Data().Tables.end(), table->GetSourceName()) != Data().Tables.end();
        // Sets the flag on each table, cleared ones included, because the definitions may be
        // reused from an earlier use of the dialog. Only chosen tables not yet loaded have their
        // metadata read.
        table->Selected = chosen;
        if (table->Selected && !table->IsLoaded()) {
          project::TWaitMessage wait("Loading metadata, please wait ...");
          table->Load();
        }
        // Carries the name typed on the page into the dialog. With several tables chosen, one name
        // could not apply to them all, so it is left out.
        if (table->Selected && Data().Tables.size() == 1 && !Data().TargetName.empty())
          table->SetName(Data().TargetName);
      }
      names->ValidateAll(true);
      // FShowAll goes in as the last setting and comes back as the new one, so it lasts for as
      // long as the page does.
      FShowAll = ShowRenameObjectsDialog(Widget(), *names, Data().IsCSV(), FShowAll);
      // The selection is taken back from the dialog, which may have added tables. Those are loaded
      // now, since DoFinish passes on a definition only when it is loaded.
      Data().Tables.clear();
      for (const auto &table : names->Tables)
        if (table->Selected) {
          if (!table->IsLoaded())
            table->Load();
          Data().Tables.push_back(table->GetSourceName());
        }
      // Brings a single table's name back to the page. CUSTOMER renamed to Client gives "Client";
      // left as CUSTOMER it gives an empty string, which stands for its own name.
      Data().TargetName.clear();
      if (Data().Tables.size() == 1)
        if (const TServiceTableDef *table = names->FindTable(Data().Tables.front()))
          Data().TargetName = table->GetName() != table->GetSourceName() ? table->GetName() : std::string();
    } catch (const std::exception &error) {
      foundation::gui::ShowError(msg::CannotConnect + project::ErrorText(error));
    }
    // Also runs after an error, so the page shows whatever the data now holds.
    SetState_Controls();
  }
  QListWidget *FList;
  QLineEdit *FName;
  bool FShowAll = false;
};

// Ties the pages to their shared data and does the transfer at the end. It owns FData, which
// therefore lives exactly as long as the wizard.
class TExternalTableWizard : public project::TWizard {
public:
  TExternalTableWizard(project::TBRProject &project, const std::string &typeID, bool exporting) {
    FData.Project = &project;
    FData.TypeID = typeID;
    FData.Export = exporting;
    // Set before the pages are registered and after the type and direction are filled in, because
    // the page constructors read all of these through Data.
    Data = &FData;
    RegisterFrame<TLocationPage>("TExternalConnectFrame_DesignTime", project::WizardModes({0, 1, 2}));
    RegisterFrame<TTablePage>("TExternalTableFrame", project::WizardModes({0, 1, 2}));
  }
  void DataChanged() override {
    // Finish shows on the last enabled page, and also while no page is current. The negative index
    // is tested first, so it never reaches the array.
    const int current = IndexOfFrame(CurrentFrame);
    ShowFinishButton(current < 0 || Frames[size_t(current)].FrameClass == LastEnabledFrameClass());
  }
  void DoFinish() override {
    // A target name counts only for exactly one table; with more, the shared name would be given
    // to each of them.
    const std::string name = FData.Tables.size() == 1 ? FData.TargetName : std::string();
    try {
      if (FData.Export) {
        // The wait message ends with this block, so when something throws it is gone before the
        // error is shown.
        project::TWaitMessage wait("Exporting Table(s). Please wait...");
        // A new CSV file is made empty first; the source writes it whole
        // (an XML source makes its own).
        if (FData.IsCSV()) {
          rtl::TSaveOptions keep;
          keep.KeepExisting = true;
          rtl::WriteFileBytes(FData.Location, std::string_view(), keep);
        }
        // One connection serves all the chosen tables and closes at the end of the block.
        auto outside = FData.Open();
        for (const std::string &table : FData.Tables)
          ExportProjectTable(*FData.Project, *outside, table, name);
      } else {
        project::TWaitMessage wait("Importing Table(s). Please wait...");
        auto outside = FData.Open();
        for (const std::string &table : FData.Tables) {
          // Null when "Advanced..." was not used or the table is not among its definitions; the
          // import then gets no definition.
          const TServiceTableDef *names = FData.NamesOf(table);
          // The page's name wins, then a name given in the rename dialog, else an empty one. With
          // A and B chosen and A renamed to X, A is imported as "X" and B with an empty name.
          ImportExternalTable(*FData.Project, *outside, table,
                              name.empty() && names && names->GetName() != table ? names->GetName() : name,
                              names && names->IsLoaded() ? names : nullptr);
        }
        // Reached only when each table was imported. An exception skips the remaining tables and
        // this save, and nothing here undoes the imports already made.
        FData.Project->Save();
      }
    } catch (const std::exception &error) {
      project::ProjectServices().ShowError(project::ErrorText(error));
    }
  }

private:
  TExternalWizardData FData;
};

project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->GetProject() : nullptr;
}

struct TWizardAction {
  const char *Action;
  const char *TypeID;
  bool Export;
};

// Installing and removing both walk this table, so a new row needs no other change there.
// Firebird, ODBC and Access have import rows only.
constexpr TWizardAction WizardActions[] = {
    {"ACT_ImportCsvData", database::CSVDataSourceDriverID, false},
    {"ACT_ImportXMLData", database::XMLDataSourceDriverID, false},
    {"ACT_ImportFireBirdData", database::FirebirdDriverID, false},
    {"ACT_ImportODBCData", "ODBC", false},
    {"ACT_ImportAccessData", AccessTypeID, false},
    {"ACT_ExportCsvData", database::CSVDataSourceDriverID, true},
    {"ACT_ExportXMLData", database::XMLDataSourceDriverID, true},
};

} // namespace

// "ODBC parameters": the connection string one parameter a line; OK joins
// the lines again.
bool EditODBCParameters(QWidget *owner, std::string &connectionString) {
  foundation::gui::TDialogForm dialog(owner);
  dialog.setObjectName("TfrmODBCImportParams");
  dialog.setWindowTitle(QStringLiteral("ODBC parameters"));
  auto *layout = new QVBoxLayout(&dialog);
  auto *memo = new QPlainTextEdit(&dialog);
  memo->setObjectName("memParams");
  QStringList lines;
  for (const std::string &part : SplitConnectionString(connectionString))
    lines << Q(part);
  memo->setPlainText(lines.join('\n'));
  layout->addWidget(memo);
  layout->addWidget(OKCancelButtons(dialog));
  dialog.resize(480, 300);
  // On Cancel the caller's string is left untouched. TLocationPage relies on the result to decide
  // whether to update its field.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  std::vector<std::string> edited;
  for (const QString &line : memo->toPlainText().split('\n'))
    edited.push_back(line.toStdString());
  // Every line of the memo is passed on in its order, blank ones included.
  connectionString = JoinConnectionString(edited);
  return true;
}

// The ODBC connection-string builder: the driver manager's data sources
// and drivers; the one chosen starts the string.
bool BuildODBCConnectionString(QWidget *owner, std::string &connectionString) {
  foundation::gui::TDialogForm dialog(owner);
  dialog.setObjectName("TODBCConnectionBuilder");
  dialog.setWindowTitle(QStringLiteral("ODBC Data Sources"));
  auto *layout = new QVBoxLayout(&dialog);
  // Adds a caption with a list beneath it and returns the list; the dialog owns both widgets.
  const auto addList = [&](const char *caption, const char *name, const std::vector<std::string> &entries) {
    layout->addWidget(new QLabel(QString::fromUtf8(caption), &dialog));
    auto *list = new QListWidget(&dialog);
    list->setObjectName(name);
    for (const std::string &entry : entries)
      list->addItem(Q(entry));
    layout->addWidget(list);
    return list;
  };
  QListWidget *sources = addList("Data sources:", "DataSourceList", ODBCDataSourceNames());
  QListWidget *drivers = addList("Drivers:", "DriverList", ODBCDriverNames());
  QObject::connect(sources, &QListWidget::currentRowChanged, drivers, [drivers] { drivers->setCurrentRow(-1); });
  QObject::connect(drivers, &QListWidget::currentRowChanged, sources, [sources](int row) {
    if (row >= 0)
      sources->setCurrentRow(-1);
  });
  layout->addWidget(OKCancelButtons(dialog));
  dialog.resize(420, 420);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // A selected data source is used before a driver. With neither selected the result is false and
  // the string unchanged, even after OK, so the caller's field stays as it was. A chosen entry
  // replaces the whole string, earlier parameters included.
  if (QListWidgetItem *source = sources->currentItem(); source && source->isSelected())
    connectionString = DataSourceConnectionString(source->text().toStdString());
  else if (QListWidgetItem *driver = drivers->currentItem(); driver && driver->isSelected())
    connectionString = DriverConnectionString(driver->text().toStdString());
  else
    return false;
  return true;
}

// Runs the whole wizard on the stack, so its data and any definitions read for renaming are gone
// on return. Errors of the transfer itself are shown by DoFinish and do not come out here.
bool RunExternalTableWizard(project::TBRProject &project, const std::string &typeID, bool exporting) {
  TExternalTableWizard wizard(project, typeID, exporting);
  return wizard.Execute();
}

// Registers a command as a pair of functions, one that runs it and one that tests for an open
// project with an application database. Both look the project up when called, so they follow a
// change of project. An empty run clears the command instead.
void SetProjectDatabaseCommand(const std::string &action, std::function<void(project::TBRProject &)> run) {
  if (!run) {
    shell::SetDatabaseToolCommand(action, {});
    return;
  }
  shell::SetDatabaseToolCommand(action, {[run] {
                                           if (project::TBRProject *project = OpenProject())
                                             run(*project);
                                         },
                                         [] {
                                           project::TBRProject *project = OpenProject();
                                           return project && project->AppDatabase();
                                         }});
}

// Each command keeps its own copy of the type and direction and ignores the wizard's result.
static void InstallExternalTableWizards() {
  for (const TWizardAction &action : WizardActions) {
    const std::string typeID = action.TypeID;
    const bool exporting = action.Export;
    SetProjectDatabaseCommand(action.Action, [typeID, exporting](project::TBRProject &project) {
      RunExternalTableWizard(project, typeID, exporting);
    });
  }
}

// The empty function takes the clearing branch of SetProjectDatabaseCommand, undoing the
// installation row by row.
static void UninstallExternalTableWizards() {
  for (const TWizardAction &action : WizardActions)
    SetProjectDatabaseCommand(action.Action, {});
}

// Only describes the step by its name and its two functions; no command is installed until the
// step is run.
foundation::TStartupStep ExternalTableWizardsStep() { return {"ExternalTableWizards", InstallExternalTableWizards, UninstallExternalTableWizards, {}}; }

} // namespace bravel::dbdesign::gui
