/*
 * Offers the open project's items in lists by kind and returns the name the user picks. The three
 * Show functions go through RunDialog, which builds the dialog, has Fill load the lists, runs it
 * modally and reads Picked while the dialog still exists. Fill is also the way back from the New
 * wizard, so it must work on lists that already hold entries. A bit mask of kinds decides which
 * tabs show and which items pass, and OfferedAsDataSource then applies the visibility and
 * connector rules. The caption of the last active tab outlives each dialog in a process-wide
 * string.
 */
#include "dbdesign/gui/DataSourceDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ServiceConnectors.h"
#include "project/gui/ItemWizards.h"
#include "shell/EnvironmentOptions.h"

namespace bravel::dbdesign::gui {

namespace {

// The caption of the tab active when the last dialog closed, for the whole
// process.
std::string &RememberedPage() {
  static std::string caption;
  return caption;
}

project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->Project : nullptr;
}

// Maps an item kind to its dialog bit. Other kinds give 0, so the mask test in Fill drops them
// whatever kinds were asked for.
uint16_t KindBit(int kind) {
  switch (kind) {
  case project::ikTable:
    return dsTables;
  case project::ikQuery:
    return dsQueries;
  case project::ikForm:
    return dsForms;
  case project::ikReport:
    return dsReports;
  default:
    return 0;
  }
}

} // namespace

bool OfferedAsDataSource(project::TBRProjectItem &item, const std::string &connectorFilter, bool showSystem,
                         bool showHidden) {
  if (item.IsUnsaved() || !item.Data)
    return false;
  const bool dataItem = item.Kind == project::ikTable || item.Kind == project::ikQuery;
  // The system and hidden options matter for tables and queries only; forms and reports pass this
  // test whatever their flags.
  if (dataItem && ((item.Data->IsSystemItem() && !showSystem) || (item.Data->IsHidden() && !showHidden)))
    return false;
  if (rtl::SameText(connectorFilter, "all"))
    return true;
  // The item's connector is kept in its record's connector field.
  const std::string connector = item.Data->GetServiceConnectorID();
  // Stays null when the item has no project or no connector, or when the connector cannot be
  // found. A named filter then refuses the item, while the empty filter counts it as the project's
  // own.
  project::TServiceConnector *found =
      item.Project && !connector.empty() ? project::ServiceManager().FindConnectorDef(*item.Project, connector)
                                         : nullptr;
  if (!connectorFilter.empty())
    return found && found->ReadableID == connectorFilter;
  return !found || !found->Type || !found->Type->IsDatabase;
}

TDataSourceDialog::TDataSourceDialog(QWidget *owner, uint16_t kinds, const std::vector<std::string> *exclude,
                                     std::string connectorFilter)
    : QDialog(owner), FKinds(kinds), FExclude(exclude), FConnectorFilter(std::move(connectorFilter)) {
  setObjectName("DataSourceDialog");
  setWindowTitle("Data Sources");
  resize(360, 420);
  auto *layout = new QVBoxLayout(this);
  FPages = new QTabWidget(this);
  FPages->setObjectName("PageControl");
  const auto list = [this](const char *name, const char *caption) {
    auto *view = new QListWidget(FPages);
    view->setObjectName(name);
    FPages->addTab(view, QString::fromUtf8(caption));
    connect(view, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(view, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    return view;
  };
  FTables = list("TableListView", "Tables");
  FQueries = list("QueryListView", "Queries");
  FBoth = list("BothListView", " All");
  layout->addWidget(FPages, 1);
  auto *buttons = new QHBoxLayout;
  FNew = new QPushButton("New", this);
  FNew->setObjectName("NewButton");
  FOK = new QPushButton("OK", this);
  FOK->setObjectName("OKButton");
  FOK->setDefault(true);
  auto *cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Button2");
  buttons->addWidget(FNew);
  buttons->addStretch();
  buttons->addWidget(FOK);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // The buttons exist before the page signal is connected, because UpdateButtons uses FOK and
  // FNew, and restoring the remembered tab below can already raise that signal.
  connect(FOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FNew, &QPushButton::clicked, this, [this] { NewItem(); });
  connect(FPages, &QTabWidget::currentChanged, this, [this] { UpdateButtons(); });
  // The tab of the last dialog, else Tables.
  for (int i = 0; i < FPages->count(); ++i)
    if (FPages->tabText(i).toStdString() == RememberedPage())
      FPages->setCurrentIndex(i);
}

// The tab widget is a child freed later by the QWidget base, so it can still be read here. A
// caption such as "Forms" matches no tab of a newly built dialog, which then starts on Tables.
TDataSourceDialog::~TDataSourceDialog() { RememberedPage() = FPages->tabText(FPages->currentIndex()).toStdString(); }

// The cast holds because the constructor adds only QListWidget pages; a page of another type would
// break it.
QListWidget *TDataSourceDialog::ActiveList() const { return static_cast<QListWidget *>(FPages->currentWidget()); }

void TDataSourceDialog::Fill(const std::string &preselected) {
  project::TBRProject *open = OpenProject();
  if (!open)
    return;
  FTables->clear();
  FQueries->clear();
  FBoth->clear();
  const bool documents = FKinds & (dsForms | dsReports);
  // The Queries and All tabs need a server side and the query bit. For example, kinds 3 (tables 1
  // plus queries 2) shows all three tabs on such a project, while kinds 1 shows only the first.
  const bool all = !documents && open->HasServerSide() && (FKinds & dsQueries);
  FPages->setTabVisible(1, all);
  FPages->setTabVisible(2, all);
  // Moves off a tab that has just been hidden, since Picked and the buttons read whichever tab is
  // current.
  if (!all && FPages->currentIndex() != 0)
    FPages->setCurrentIndex(0);
  if (documents)
    FPages->setTabText(0, FKinds & dsForms ? "Forms" : "Reports");
  std::vector<project::TBRProjectItem *> items;
  open->CollectItems(items);
  const bool showHidden = shell::EnvironmentOptions().ShowHiddenItems;
  for (project::TBRProjectItem *item : items) {
    if (!(KindBit(item->Kind) & FKinds) || !OfferedAsDataSource(*item, FConnectorFilter, false, showHidden))
      continue;
    const std::string name = item->GetName();
    if (FExclude && std::any_of(FExclude->begin(), FExclude->end(),
                                [&](const std::string &other) { return rtl::SameText(other, name); }))
      continue;
    // Each item is entered twice, in the list of its kind and in All. Forms and reports go into
    // the first list, whose tab was renamed above. The preselected name becomes current in both
    // lists, but the active tab is not switched to it.
    for (QListWidget *view : {item->Kind == project::ikQuery ? FQueries : FTables, FBoth}) {
      auto *entry = new QListWidgetItem(QString::fromStdString(name), view);
      if (rtl::SameText(name, preselected))
        view->setCurrentItem(entry);
    }
  }
  UpdateButtons();
  ActiveList()->setFocus();
}

std::string TDataSourceDialog::Picked() const {
  QListWidgetItem *item = ActiveList()->currentItem();
  // In Qt a row can be current without being selected, so both are checked; otherwise a row the
  // user never chose could be returned.
  return item && item->isSelected() ? item->text().toStdString() : std::string();
}

void TDataSourceDialog::UpdateButtons() {
  FOK->setEnabled(ActiveList()->currentItem() != nullptr);
  // New is off on the All tab, where the kind to create would be ambiguous, and for forms and
  // reports, which the data source wizard does not make.
  FNew->setEnabled(FPages->currentWidget() != FBoth && !(FKinds & (dsForms | dsReports)));
}

void TDataSourceDialog::accept() {
  // Nothing selected: the dialog stays.
  if (Picked().empty())
    return;
  QDialog::accept();
}

void TDataSourceDialog::NewItem() {
  project::TBRProject *open = OpenProject();
  if (!open)
    return;
  // The wizard makes the item in the background; the lists then offer it,
  // chosen.
  const bool query = FPages->currentWidget() == FQueries;
  std::string made;
  bool dataView = false;
  if (project::gui::NewDataSourceWizard(open, query, false, made, dataView))
    Fill(made);
}

namespace {

bool RunDialog(uint16_t kinds, const char *caption, const std::string &preselected,
               const std::vector<std::string> *exclude, std::string &picked, const std::string &connectorFilter) {
  if (!OpenProject())
    return false;
  // Cleared only once a project is known to be open, so without one the caller's string keeps its
  // value. It also happens before preselected is read, so the two must be separate strings for the
  // preselection to work.
  picked.clear();
  bool confirmed = false;
  {
    TDataSourceDialog dialog(foundation::gui::MainForm(), kinds, exclude, connectorFilter);
    if (caption)
      dialog.setWindowTitle(caption);
    dialog.Fill(preselected);
    if (dialog.exec() == QDialog::Accepted) {
      picked = dialog.Picked();
      confirmed = true;
    }
  }
  // Runs after the block has destroyed the dialog, so pending events, such as repaints of the
  // windows beneath it, are handled before the caller goes on.
  QApplication::processEvents();
  return confirmed;
}

} // namespace

bool ShowDataSourceDialog(const std::string &preselected, const std::vector<std::string> *exclude, bool flag,
                          std::string &picked, const std::string &connectorFilter, uint16_t kinds) {
  (void)flag;
  project::TBRProject *open = OpenProject();
  // Zero means the caller leaves the choice to the project: 1 | 2 = 3 with a server side, else 1.
  // Without a project the value does not matter, as RunDialog returns false.
  if (!kinds)
    kinds = open && open->HasServerSide() ? dsTables | dsQueries : dsTables;
  return RunDialog(kinds, nullptr, preselected, exclude, picked, connectorFilter);
}

bool ShowFormsDialog(const std::string &preselected, const std::vector<std::string> *exclude, std::string &picked) {
  return RunDialog(dsForms, "WebForms", preselected, exclude, picked, "all");
}

bool ShowReportsDialog(const std::string &preselected, const std::vector<std::string> *exclude, std::string &picked) {
  return RunDialog(dsReports, "WebReports", preselected, exclude, picked, "all");
}

} // namespace bravel::dbdesign::gui
