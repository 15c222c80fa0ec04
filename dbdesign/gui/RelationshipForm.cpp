// The "Relationships" document and its commands.
#include "dbdesign/gui/RelationshipForm.h"

#include <algorithm>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "dbdesign/gui/RelationshipEditor.h"
#include "dbdesign/gui/SchemaDiagramView.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "shell/RibbonActions.h"
#include "shell/RobotEvents.h"

namespace bravel::dbdesign::gui {

namespace {

// The single relationships form, or nullptr. RelationshipForm sets it and the form's destructor
// clears it, so deleting the form is enough to reset it.
TRelationshipForm *GForm = nullptr;

constexpr const char *ModelCommands[] = {"ACT_RelationshipShowTable",      "ACT_RelationshipRemoveTable",
                                         "ACT_RelationshipRemoveJoin",     "ACT_RelationshipJoinProperties",
                                         "ACT_RelationshipAddJoin",        "ACT_RelationshipDesignTable"};

// The record of the project itself, checked out here unless it is already.
class TProjectRecord {
public:
  // FOwn records whether this object made the check-out. If the record was already checked out
  // elsewhere, nothing here checks it in again.
  TProjectRecord(project::TBRProject &project, bool writable)
      : FProject(project), FOwn(project.Data->CheckOut(writable, true)) {}
  // Safety net for leaving early: an own check-out that was never committed is given back with its
  // changes discarded.
  ~TProjectRecord() {
    if (FOwn && !FDone)
      FProject.Data->CheckIn(true);
  }
  foundation::TXMLIniFile *Config() const { return FProject.Data->GetConfig(); }
  bool Own() const { return FOwn; }
  // On a check-out owned by others this only marks the work as done, and the owner decides what
  // happens to the changes. FDone is set after CheckIn, so if that throws, a later Commit or the
  // destructor can still release the record.
  void Commit(bool discard) {
    if (FOwn)
      FProject.Data->CheckIn(discard);
    FDone = true;
  }

private:
  project::TBRProject &FProject;
  bool FOwn;
  bool FDone = false;
};

} // namespace

TRelationshipForm::TRelationshipForm(project::TBRProject &project) : FProject(project) {
  setObjectName("RelationshipForm");
  setWindowTitle("Relationships");
  // Closing the tab must not destroy the form, since GForm goes on pointing to it.
  // CloseRelationshipForm deletes it.
  FreeOnClose = false;
  FDesigner = std::make_unique<TSchemaDesigner>(*this);
  FView = new TSchemaDiagramView(*FDesigner, this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FView);
  FView->OnDiagramDblClick = [this](QPoint at) { DiagramDblClick(at.x(), at.y()); };
  FPopup = new QMenu(this);
  // A null caption marks a separator.
  const std::pair<const char *, const char *> entries[] = {
      {"Add Table", "ACT_RelationshipShowTable"},   {"Remove Table", "ACT_RelationshipRemoveTable"},
      {"Design Table", "ACT_RelationshipDesignTable"}, {nullptr, nullptr},
      {"Add Join", "ACT_RelationshipAddJoin"},      {"Remove Join", "ACT_RelationshipRemoveJoin"},
      {"Properties", "ACT_RelationshipJoinProperties"}};
  for (const auto &[caption, action] : entries) {
    if (!caption) {
      FPopup->addSeparator();
      continue;
    }
    // The action name is both copied into the handler and kept as the object name, from which the
    // context menu handler below reads it back to ask Enabled.
    const std::string name = action;
    QAction *entry = FPopup->addAction(caption, this, [this, name] { Execute(name); });
    entry->setObjectName(action);
  }
  // The entries' states are worked out each time the menu opens, because they depend on the
  // current selection.
  FView->OnContextMenu = [this](QPoint global) {
    for (QAction *entry : FPopup->actions())
      if (!entry->isSeparator())
        entry->setEnabled(Enabled(entry->objectName().toStdString()));
    FPopup->popup(global);
  };
}

// FDesigner is a member and would be destroyed before QWidget deletes its child widgets, which
// would leave the view with a dangling reference. That is why the view is deleted by hand.
TRelationshipForm::~TRelationshipForm() {
  if (GForm == this)
    GForm = nullptr;
  // The view paints the designer: it goes first.
  delete FView;
  FView = nullptr;
}

QWidget *TRelationshipForm::GetMainControlToFocus() { return FView; }

void TRelationshipForm::SetModified(bool value) {
  shell::TDocumentForm::SetModified(value);
  if (shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance())
    tabs->RefreshFormCaption(this);
}

database::TDatabase *TRelationshipForm::Database() { return FProject.AppDatabase(); }

// Translates the message box result into the designer's numbers: 0 for yes, 1 for no, and 2 for
// cancel or anything else.
int TRelationshipForm::AskYesNoCancel(const std::string &text) {
  switch (foundation::gui::ConfirmYesNoCancel(text)) {
  case foundation::gui::mrYes:
    return 0;
  case foundation::gui::mrNo:
    return 1;
  default:
    return 2;
  }
}

bool TRelationshipForm::AskYesNo(const std::string &text) { return foundation::gui::ConfirmYesNo(text); }
void TRelationshipForm::ShowError(const std::string &text) { foundation::gui::ShowError(text); }
void TRelationshipForm::ShowInformation(const std::string &text) { foundation::gui::ShowInformation(text); }
void TRelationshipForm::Note(const std::string &text) { database::DatabaseServices().WriteToOutputPanel(text); }

// Repaints even after a cancel, since "Create New..." can change the diagram and still return
// false.
bool TRelationshipForm::EditRelationship(TSchemaRelation *relation, bool createMode) {
  const bool confirmed = gui::EditRelationship(*FDesigner, relation, createMode);
  Invalidate();
  return confirmed;
}

void TRelationshipForm::Invalidate() {
  if (FView)
    FView->viewport()->update();
}

// Writes the model into the project's record and checks it in. A failure with an own check-out is
// shown, the changes are discarded and the result is false.
bool TRelationshipForm::Save() {
  TProjectRecord record(FProject, true);
  bool ok = true;
  try {
    foundation::TXMLIniFile *config = record.Config();
    if (!config)
      throw rtl::Exception("The project's record cannot be written.");
    FDesigner->SaveModel(*config);
    record.Commit(false);
  } catch (const std::exception &error) {
    // Someone else's check-out takes the failure as its own.
    if (!record.Own())
      throw;
    foundation::gui::ShowError(error.what());
    record.Commit(true);
    ok = false;
  }
  shell::TDocumentForm::SetModified(false);
  SetModified(false);
  return ok;
}

// Reads the model under a read-only check-out, which is always given back with discard because
// nothing was written. A failed load shows its message and still releases the record and repaints.
void TRelationshipForm::Load() {
  TProjectRecord record(FProject, false);
  try {
    if (foundation::TXMLIniFile *config = record.Config())
      FDesigner->LoadModel(*config);
    TagBoxes();
  } catch (const std::exception &error) {
    foundation::gui::ShowError(error.what());
  }
  record.Commit(true);
  SetModified(false);
  Invalidate();
}

std::string TRelationshipForm::AskTableName() { return AskTableNameOf(Database()); }

// Returns an empty string on cancel, on OK without a selected row, and when the table names cannot
// be read. A null database shows an empty list.
std::string AskTableNameOf(database::TDatabase *database) {
  QDialog dialog(foundation::gui::MainForm());
  dialog.setObjectName("ShowTableDialog");
  dialog.setWindowTitle("Show Table");
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Tables"));
  auto *list = new QListWidget;
  list->setObjectName("TableList");
  rtl::TStringList names;
  try {
    if (database)
      database->GetTableNames(names, true, false);
  } catch (const std::exception &error) {
    foundation::gui::ShowError(error.what());
    return {};
  }
  for (int i = 0; i < names.Count(); ++i)
    list->addItem(QString::fromStdString(names[i]));
  layout->addWidget(list);
  auto *buttons = new QHBoxLayout;
  auto *ok = new QPushButton("OK");
  ok->setDefault(true);
  auto *cancel = new QPushButton("Cancel");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  // A double click on a table confirms the dialog as OK does.
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted || !list->currentItem())
    return {};
  return list->currentItem()->text().toStdString();
}

// Asks again after each table added. An empty name ends the loop, whether from a cancel or from a
// failure to list the tables, and so does a table that cannot be added. Boxes are tagged at once,
// so tables added before a failure are already tied to their items.
void TRelationshipForm::AddTables() {
  for (;;) {
    const std::string name = AskTableName();
    if (name.empty())
      return;
    try {
      FDesigner->AddTable(name);
      TagBoxes();
    } catch (const std::exception &error) {
      foundation::gui::ShowError(error.what());
      return;
    }
  }
}

// Opens a designer only if the project has an item of that name and it is a table; a box showing a
// query is passed over silently.
void TRelationshipForm::DesignSelectedTable() {
  TSchemaTable *table = FDesigner->SelectedTable();
  if (!table)
    return;
  if (project::TBRProjectItem *item = FProject.FindItem(table->SourceName))
    if (item->Kind == project::ikTable)
      item->Open(false, 0);
}

void TRelationshipForm::DiagramDblClick(int x, int y) {
  // The link stays selected while its editor is open. Its relation is read before the edit and the
  // link is not used afterwards, as the edit may have replaced it. A double click that hits no
  // link opens the editor with no relation chosen.
  if (TSchemaLink *link = FDesigner->LinkAt(x, y)) {
    FDesigner->Select(link);
    EditRelationship(link->Relation, false);
    FDesigner->Select(nullptr);
    return;
  }
  EditRelationship(nullptr, false);
}

// The Enabled check is also what protects the branches below: the properties command uses
// SelectedLink without a null test. A new command needs an entry in Enabled too, or it will never
// run.
void TRelationshipForm::Execute(const std::string &action) {
  if (!Enabled(action))
    return;
  if (action == "ACT_RelationshipShowTable")
    AddTables();
  else if (action == "ACT_RelationshipRemoveTable" || action == "ACT_RelationshipRemoveJoin")
    FDesigner->DeleteSelected();
  else if (action == "ACT_RelationshipDesignTable")
    DesignSelectedTable();
  else if (action == "ACT_RelationshipAddJoin")
    EditRelationship(nullptr, false);
  else if (action == "ACT_RelationshipJoinProperties")
    EditRelationship(FDesigner->SelectedLink()->Relation, false);
  Invalidate();
}

// Unknown actions are reported as disabled, which makes Execute ignore them.
bool TRelationshipForm::Enabled(const std::string &action) {
  if (action == "ACT_RelationshipShowTable")
    return Database() != nullptr;
  if (action == "ACT_RelationshipRemoveTable" || action == "ACT_RelationshipDesignTable")
    return FDesigner->SelectedTable() != nullptr;
  if (action == "ACT_RelationshipRemoveJoin" || action == "ACT_RelationshipJoinProperties")
    return FDesigner->SelectedLink() != nullptr;
  if (action == "ACT_RelationshipAddJoin")
    return !FDesigner->Tables.empty();
  return false;
}

// Ties each box to its project item by name, once. A box that already has a tag keeps it, so after
// a rename the tag still leads to the item although the old name no longer does. Items of other
// kinds that happen to share the name are not taken.
void TRelationshipForm::TagBoxes() {
  for (const auto &table : FDesigner->Tables)
    if (!table->Tag)
      if (project::TBRProjectItem *item = FProject.FindItem(table->SourceName);
          item && (item->Kind == project::ikTable || item->Kind == project::ikQuery))
        table->Tag = item;
}

// With items set, the boxes are first matched against the project's current items; in both cases
// the tables are then read again.
void TRelationshipForm::FollowProject(bool items) {
  if (items) {
    std::vector<project::TBRProjectItem *> list;
    FProject.CollectItems(list);
    // Boxes of removed tables go; boxes of renamed ones take the new name.
    std::vector<std::string> removed;
    // The names are gathered first and applied after the loop, because removing or renaming
    // changes the tables being walked through. A box for "Customers" whose item is now called
    // "Clients" gives the pair Customers, Clients. A change of letter case alone is not treated as
    // a rename.
    std::vector<std::pair<std::string, std::string>> renamed;
    for (const auto &table : FDesigner->Tables) {
      if (!table->Tag)
        continue;
      // The tag is only compared as an address. The item of a removed table may no longer exist,
      // so a name is read solely through an entry found in the current list.
      auto at = std::find(list.begin(), list.end(), table->Tag);
      if (at == list.end())
        removed.push_back(table->SourceName);
      else if (!rtl::SameText((*at)->GetName(), table->SourceName))
        renamed.emplace_back(table->SourceName, (*at)->GetName());
    }
    for (const std::string &name : removed)
      FDesigner->TableRemoved(name);
    for (const auto &[oldName, newName] : renamed)
      FDesigner->TableRenamed(oldName, newName);
  }
  // The tables are read again: a changed table's rows, the keys of one
  // renamed.
  std::vector<std::string> names;
  // A table can stand in the diagram more than once, and collecting distinct names reads it only
  // once. The copy also keeps the loop below independent of changes to Tables.
  for (const auto &table : FDesigner->Tables)
    if (std::find(names.begin(), names.end(), table->SourceName) == names.end())
      names.push_back(table->SourceName);
  for (const std::string &name : names)
    FDesigner->TableChanged(name);
  TagBoxes();
  Invalidate();
}

// Gives the existing form, or creates it on request. Creation needs an open project with a server
// side and an application database; otherwise the result is nullptr, which callers have to check.
TRelationshipForm *RelationshipForm(bool create) {
  if (GForm || !create)
    return GForm;
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  if (!project || !project->HasServerSide() || !project->AppDatabase())
    return nullptr;
  GForm = new TRelationshipForm(*project);
  return GForm;
}

bool RelationshipFormExists() { return GForm != nullptr; }

// Saves if needed, takes the form out of the tabs, then deletes it, in that order, so the tabs
// never hold a deleted form. The destructor clears GForm, and a second call does nothing.
void CloseRelationshipForm() {
  TRelationshipForm *form = GForm;
  if (!form)
    return;
  // Saved unless the user said not to (the main window's close asks).
  if (form->IsOpen() && form->IsModified() && form->GetCloseAction() != shell::caDiscard)
    form->Save();
  if (shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance())
    tabs->RemoveForm(form);
  delete form;
}

static void InstallRelationshipDesigner() {
  shell::TRelationshipCommands commands;
  commands.Toggle = [] {
    TRelationshipForm *form = RelationshipForm();
    if (!form)
      return;
    // Closing the tab asks about unsaved changes first.
    if (form->IsOpen() && !form->QueryCloseSaveAction())
      return;
    form->Toggle();
  };
  // Repeats the conditions of RelationshipForm instead of calling it, so that merely asking does
  // not create the form.
  commands.CanToggle = [] {
    project::TProjectManager *manager = project::ProjectManager();
    project::TBRProject *project = manager ? manager->GetProject() : nullptr;
    return project && project->HasServerSide() && project->AppDatabase();
  };
  // Passing false keeps a command from creating the form; with the tab closed it has no effect.
  commands.Execute = [](const std::string &action) {
    if (TRelationshipForm *form = RelationshipForm(false); form && form->IsOpen())
      form->Execute(action);
  };
  commands.Enabled = [](const std::string &action) {
    TRelationshipForm *form = RelationshipForm(false);
    return form && form->IsOpen() && form->Enabled(action);
  };
  shell::SetRelationshipCommands(std::move(commands));
  // Tables renamed, removed or changed elsewhere: the diagram follows (an
  // unopened diagram reads its tables when it opens). The announcements
  // carry no names: each box knows its table's project item, and the items
  // tell what became of them.
  shell::SetRelationshipUpdate([](shell::TRobotEvent &event) {
    TRelationshipForm *form = RelationshipForm(false);
    if (!form || !form->IsOpen())
      return;
    // Only renamed and removed items need the boxes matched again; for other events reading the
    // tables anew is enough.
    form->FollowProject(event.Kind == shell::rk::ItemRenamed || event.Kind == shell::rk::ItemRemoved);
  });
}

// The callbacks are cleared before the form is closed, so no command or project event can reach it
// while it is being saved and deleted.
static void UninstallRelationshipDesigner() {
  shell::SetRelationshipUpdate({});
  shell::SetRelationshipCommands({});
  CloseRelationshipForm();
}

foundation::TStartupStep RelationshipDesignerStep() { return {"RelationshipDesigner", InstallRelationshipDesigner, UninstallRelationshipDesigner, {}}; }

} // namespace bravel::dbdesign::gui
