// What a service connector offers and what it holds: the outside tables and
// fields of its source, each with its name there (the source name) and the
// name it has in the project, a selection mark and an error text from the
// naming checks; and the steps that bring a project in line with a
// connector's new selection (table items made, renamed or removed).
//
// The connector wizard reads two definitions: the "old" one of the tables
// the connector brought in already (FillProjectDefinition) and the "new"
// one of the source as it is now (FillServiceDefinition); the choices of the
// old are carried over into the new, the user edits the new, and
// ApplyDefinition makes the project match it.
//
// Main thread (they read the project and its databases).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::database {
class TDatabase;
class TDBFieldDefinition;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::project {
class TBRProject;
class TDatabaseServiceConnector;
class TServiceConnector;
class TServiceConnectorType;
} // namespace bravel::project

namespace bravel::dbdesign {

class TServiceProjectDef;
class TServiceTableDef;

class TServiceObjectDef {
public:
  virtual ~TServiceObjectDef() = default;

  // Same source name, case ignored.
  bool Matches(const TServiceObjectDef &other) const;
  // Another project name, case ignored.
  bool Differs(const TServiceObjectDef &other) const;
  virtual void ResetName() { SetName(GetSourceName()); }
  virtual void ClearError() { SetError({}); }
  virtual std::string GetName() const { return Name; }
  virtual void SetName(const std::string &text) { Name = text; }
  // SourceName, or Name while it has none.
  virtual std::string GetSourceName() const { return SourceName.empty() ? Name : SourceName; }
  virtual void SetSourceName(const std::string &text) { SourceName = text; }
  virtual std::string GetError() const { return {}; }
  virtual void SetError(const std::string &text) { (void)text; }
  // The one-column tree's text: the name followed by the source name in
  // parentheses when they differ, else the source name.
  std::string TreeText() const;

  bool Selected = false;
  std::string SourceName;
  std::string Name;
};

class TServiceFieldDef : public TServiceObjectDef {
public:
  explicit TServiceFieldDef(TServiceTableDef &owner) : Owner(&owner) { Selected = true; }
  // Non-zero: always taken, shown ticked and greyed.
  virtual int Forced() const { return 0; }
  // Offered in the selection tree.
  virtual bool IsVisible() const { return true; }
  // The field's data type by name, for sources whose types the user picks
  // (empty and refused where the source decides them).
  virtual std::string GetTypeName() const { return {}; }
  // False for a name the source's types do not hold (the field is kept).
  virtual bool SetTypeName(const std::string &name) {
    (void)name;
    return false;
  }
  virtual std::vector<std::string> TypeNames() const { return {}; }

  TServiceTableDef *Owner;
};

class TServiceTableDef : public TServiceObjectDef {
public:
  explicit TServiceTableDef(TServiceProjectDef &owner) : Owner(&owner) {}

  void ResetName() override;
  void ClearError() override;
  virtual void Commit() {}
  virtual bool Validate() { return true; }
  virtual void AutoRename() {}
  // A table's fields are read when it is first selected.
  virtual bool IsLoaded() const { return true; }
  virtual void Load() {}
  TServiceFieldDef *FindField(const std::string &sourceName) const;

  TServiceProjectDef *Owner;
  std::vector<std::unique_ptr<TServiceFieldDef>> Fields;
  // Kept with the name when choices are carried over.
  std::string Extra;
};

class TServiceProjectDef {
public:
  explicit TServiceProjectDef(project::TBRProject *project) : Project(project) {}
  virtual ~TServiceProjectDef() = default;

  // The database the names are checked against: Source's answer, else none.
  database::TDatabase *GetSourceDatabase() const { return Source ? Source() : nullptr; }
  TServiceTableDef *FindTable(const std::string &sourceName) const;
  void RemoveUnselected();
  // A selected table, or a selected field of a selected table, has an
  // error text.
  bool HasErrors() const;
  void ClearErrors(bool selectedOnly);
  void CommitAll(bool selectedOnly);
  // errorsOnly: only objects that have an error text get their source name
  // back.
  void ResetNames(bool selectedOnly, bool errorsOnly);
  // Clears the errors and checks each table against the database of the
  // names (the source's, else the project's application database; with
  // neither, true). Only a selected table's failure makes it false.
  bool ValidateAll(bool selectedOnly);
  // The names of the objects with errors repaired by the table validator.
  void AutoRename(bool selectedOnly);

  project::TBRProject *Project;
  std::vector<std::unique_ptr<TServiceTableDef>> Tables;
  std::function<database::TDatabase *()> Source;
  // A connector takes whole tables; an import may leave fields out.
  bool WholeTables = true;
};

// The rename dialog's modifiers, in the order of its list.
enum TNameModifier : int { nmAddPrefix = 0, nmRemovePrefix = 1, nmAddPostfix = 2, nmRemovePostfix = 3 };

// The name with the text added or taken off; a text is taken off only from
// a longer name that begins (ends) with it, case ignored.
std::string ModifyName(TNameModifier mode, const std::string &text, const std::string &name);
// Applies a modifier to every selected table's project name, or to the
// visible fields of every selected table.
void ModifyNames(TServiceProjectDef &definition, bool fields, TNameModifier mode, const std::string &text);
// The selection of every table (current null), or of every field of the
// current table that is not forced.
void SelectLevel(TServiceProjectDef &definition, TServiceTableDef *current, bool value);

// The new definition takes the current one's choices: a table the current
// one holds (by source name) is selected under the current name and Extra,
// any other unselected; a selected table's fields likewise. Then every table
// of the new one is validated.
void CarryOverSelection(const TServiceProjectDef *current, TServiceProjectDef &fresh);

// ---------------------------------------------------------------------------
// Database connectors' definitions

// A table of a database: its definition read from that database (with the
// project's stored extension block of the item of its name).
class TDatabaseSCTableDef : public TServiceTableDef {
public:
  TDatabaseSCTableDef(TServiceProjectDef &owner, database::TDatabase &database, const std::string &name);
  ~TDatabaseSCTableDef() override;

  void SetName(const std::string &text) override;
  void SetSourceName(const std::string &text) override;
  std::string GetError() const override;
  void SetError(const std::string &text) override;
  bool IsLoaded() const override { return FLoaded; }
  // Clears the fields and reads the definition: names from it, one field
  // definition per field, each selected when offered.
  void Load() override;

  database::TDatabase &Database;
  std::unique_ptr<database::TDBTableDefinition> Definition;

protected:
  bool FLoaded = false;
};

// A table the connector brought in already.
class TDatabaseSCOldTableDef : public TDatabaseSCTableDef {
public:
  using TDatabaseSCTableDef::TDatabaseSCTableDef;
};

// A table of the outside database, checked by the table validator against
// the project and the other tables of its definition.
class TDatabaseSCNewTableDef : public TDatabaseSCTableDef {
public:
  using TDatabaseSCTableDef::TDatabaseSCTableDef;
  bool Validate() override;
  void AutoRename() override;

private:
  std::vector<database::TDBTableDefinition *> Batch() const;
};

class TDatabaseSCFieldDef : public TServiceFieldDef {
public:
  TDatabaseSCFieldDef(TDatabaseSCTableDef &owner, database::TDBFieldDefinition &field);

  void SetName(const std::string &text) override;
  void SetSourceName(const std::string &text) override;
  std::string GetError() const override;
  void SetError(const std::string &text) override;
  // A database connector connects on demand: whole tables are chosen, so
  // every field is taken (an import chooses fields).
  int Forced() const override;
  // System fields ("BRN$") are not offered.
  bool IsVisible() const override;
  // The outside database's type names (its data type manager's).
  std::string GetTypeName() const override;
  bool SetTypeName(const std::string &name) override;
  std::vector<std::string> TypeNames() const override;

  database::TDBFieldDefinition &Field;
};

// The outside tables of the connector type's database, without fields yet.
// The names are cached per type for the last two addresses asked.
void FillServiceDefinition(const project::TServiceConnectorType &type, TServiceProjectDef &definition,
                           database::TDatabase &database);
// Every user table of an outside database, without fields yet, for the
// import wizard (names checked against the project's database).
void FillExternalDefinition(TServiceProjectDef &definition, database::TDatabase &database);
// The tables the connector brought in: the project's table items that name
// it (for a single-instance type, any connector of the type), each loaded.
void FillProjectDefinition(project::TBRProject &project, const project::TServiceConnector &connector,
                           TServiceProjectDef &definition, database::TDatabase &database);

// What ApplyDefinition does: 0 add, 1 remove, 2 update.
enum TConnectorAction : int { caAdd = 0, caRemove = 1, caUpdate = 2 };

// Brings the project in line with the connector's new definition (nothing
// of the outside source changes): removal takes out every item of the
// connector; add and update make an item for each new table, rename the
// item of a table whose project name changed, store outside names that
// differ from the project's, and remove the items of tables no longer
// selected. Broadcasting is off meanwhile and on again on every path.
void ApplyDefinition(project::TBRProject &project, project::TDatabaseServiceConnector &connector, int action,
                     TServiceProjectDef *current, TServiceProjectDef *fresh);
// With reconnect, a connected database of the connector closes its item
// editors and connects again first.
void UpdateConnector(project::TBRProject &project, project::TDatabaseServiceConnector &connector, int action,
                     TServiceProjectDef *current, bool reconnect, TServiceProjectDef *fresh);
// Removes every item (tables, queries, forms, reports, web methods,
// modules, pages, widgets) whose record names the connector.
void RemoveConnectorItems(project::TBRProject &project, const project::TServiceConnector &connector);

} // namespace bravel::dbdesign
