// The "Relationships" document: the application database's diagram of
// tables and relationships, stored in the project's own record, and the
// commands of its ribbon context "Model".
#pragma once

#include "foundation/StartupStep.h"

#include <memory>
#include <string>

#include "dbdesign/SchemaDesigner.h"
#include "shell/DocumentTabs.h"

class QMenu;

namespace bravel::project {
class TBRProject;
}

namespace bravel::dbdesign::gui {

class TSchemaDiagramView;

// One per open project, made on first use, freed when the project closes.
// Main thread.
class TRelationshipForm : public shell::TDocumentForm, public TSchemaDesignerHost {
public:
  explicit TRelationshipForm(project::TBRProject &project);
  ~TRelationshipForm() override;

  // The document form.
  int ImageIndex() override { return 44; }
  std::string GetDisplayName() override { return "Relationships"; }
  std::string CommandModule() override { return "Model"; }
  std::string ViewActionID() override { return "ACT_RelationshipEditor"; }
  QWidget *GetMainControlToFocus() override;
  bool Save() override;
  void Load() override;
  bool SavesWithProject() override { return true; }
  void SetModified(bool value) override;
  bool GetModified() override { return IsModified(); }

  // The designer's host.
  database::TDatabase *Database() override;
  int AskYesNoCancel(const std::string &text) override;
  bool AskYesNo(const std::string &text) override;
  void ShowError(const std::string &text) override;
  void ShowInformation(const std::string &text) override;
  void Note(const std::string &text) override;
  bool EditRelationship(TSchemaRelation *relation, bool createMode) override;
  void Invalidate() override;

  TSchemaDesigner &Designer() { return *FDesigner; }
  TSchemaDiagramView &View() { return *FView; }
  project::TBRProject &Project() { return FProject; }
  // "Add Table": the table dialog again and again until it is cancelled.
  void AddTables();
  void DesignSelectedTable();
  // A double click on the surface: the editor on the line there, or on
  // no relationship.
  void DiagramDblClick(int x, int y);
  // The commands of the "Model" context.
  void Execute(const std::string &action);
  bool Enabled(const std::string &action);
  // The table dialog's pick; empty when cancelled.
  std::string AskTableName();
  // Follows a change made elsewhere: with items, removed and renamed table
  // items; then every box reads its table again.
  void FollowProject(bool items);

private:
  // Each box learns its table's project item.
  void TagBoxes();

public:

private:
  project::TBRProject &FProject;
  std::unique_ptr<TSchemaDesigner> FDesigner;
  TSchemaDiagramView *FView = nullptr;
  QMenu *FPopup = nullptr;
};

// "Show Table": the pick among the database's tables; empty when cancelled.
std::string AskTableNameOf(database::TDatabase *database);

// The project's window, made on first use; nullptr without an open project
// that uses the application database.
TRelationshipForm *RelationshipForm(bool create = true);
bool RelationshipFormExists();
// Saves a modified diagram, removes the tab and frees the window.
void CloseRelationshipForm();
// Gives the shell the "Relationships" command and the "Model" commands.
foundation::TStartupStep RelationshipDesignerStep();

} // namespace bravel::dbdesign::gui
