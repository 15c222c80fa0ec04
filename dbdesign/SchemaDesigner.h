// The schema diagram: boxes of tables with their field rows, relations
// between pairs of boxes made of links between rows, the foreign keys that
// back relations, and the relationship designer's stored form. No Qt: the
// surface (gui/SchemaDiagramView.h) paints the model and reports input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbdesign/SchemaGeometry.h"

namespace bravel::database {
class TDatabase;
class TDBTableDefinition;
class TDBFieldDefinition;
class TDBForeignKeyConstraint;
} // namespace bravel::database

namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::dbdesign {

class TSchemaDesigner;
class TSchemaTable;
class TSchemaRelation;

// Relationship kinds as shown.
enum TRelationKind : uint8_t { rkOneToOne = 0, rkOneToMany = 1, rkIndeterminate = 2 };
const char *RelationKindText(int kind);

// One field row of a box.
struct TSchemaField {
  TSchemaTable *Table = nullptr;
  std::string Name;
  // The table's field; nullptr for a box whose table is missing.
  database::TDBFieldDefinition *Field = nullptr;
  int Ordinal = 1;
  bool Selected = false;
  bool IsPrimaryKey() const;
};

// One box. It owns the definition of its table, read from the database.
class TSchemaTable {
public:
  TSchemaTable(TSchemaDesigner &designer, std::string sourceName, std::string sourceAlias);
  ~TSchemaTable();

  // The source's alias, else its table name.
  std::string Caption() const { return SourceAlias.empty() ? SourceName : SourceAlias; }
  // A table of the database (not a missing one).
  bool IsTableSource() const { return Definition != nullptr; }
  TSchemaField *FindFieldRow(const std::string &name) const;
  int RowIndex(const TSchemaField *row) const;
  // "*" first, then the fields in design order, then the system fields by
  // name.
  void SortFieldRows();
  // The rectangle a link attaches to; false when the row is not listed.
  bool GetRowRect(const TSchemaField *row, TSchemaRect &rect) const;
  std::vector<TSchemaField *> SelectedRows() const;
  void ClearRowSelection();

  TSchemaDesigner &Designer;
  std::string SourceName;
  std::string SourceAlias;
  std::string Alias;
  std::unique_ptr<database::TDBTableDefinition> Definition;
  std::vector<std::unique_ptr<TSchemaField>> Fields;
  // The rows the box lists, in list order (system fields may be left out).
  std::vector<TSchemaField *> Rows;
  TBoxBounds Bounds;
  int TopIndex = 0;
  // The box stands on the diagram (it has been placed).
  bool Placed = false;
  // The source is a stored query of the project (its rows are the query's
  // result columns), not a table.
  bool IsQuery = false;
  // The window's own mark of the box (the project item of its table).
  const void *Tag = nullptr;
};

struct TSchemaLink {
  TSchemaRelation *Relation = nullptr;
  TSchemaField *PrimaryField = nullptr;
  TSchemaField *RelatedField = nullptr;
  uint8_t JoinKind = 0;
  // False when either row is not listed in its box.
  bool GetLinkPoints(TLinkPoints &points) const;
  bool HitTest(int x, int y) const;
};

// All links between one pair of boxes; a foreign key of a relation lives in
// the related table.
class TSchemaRelation {
public:
  TSchemaRelation(TSchemaTable *primary, TSchemaTable *related) : PrimaryTable(primary), RelatedTable(related) {}

  // The first foreign key of definition (the related table's by default)
  // that references the primary table with columns every one of which a
  // link covers; nullptr when none or when either box is not a table.
  database::TDBForeignKeyConstraint *FindForeignKey(database::TDBTableDefinition *definition = nullptr) const;
  bool IsPrimaryUnique() const;
  bool IsRelatedUnique() const;
  int GetRelationKind() const;
  TSchemaLink *AddLink(TSchemaField *primaryField, TSchemaField *relatedField, uint8_t joinKind);

  TSchemaTable *PrimaryTable;
  TSchemaTable *RelatedTable;
  std::vector<std::unique_ptr<TSchemaLink>> Links;
};

// A stored relation the diagram cannot show (a box of it is missing): kept
// as read and written back.
struct TKeptRelation {
  std::string PrimaryTable, RelatedTable;
  struct TLinkNames {
    std::string PrimaryField, RelatedField;
    int JoinKind = 0;
  };
  std::vector<TLinkNames> Links;
};

// What the designer asks of its window and of the environment. The
// defaults answer as a headless tool would.
class TSchemaDesignerHost {
public:
  virtual ~TSchemaDesignerHost() = default;
  virtual database::TDatabase *Database() = 0;
  virtual bool ShowSystemFields() { return false; }
  // 0 Yes, 1 No, 2 Cancel.
  virtual int AskYesNoCancel(const std::string &text) {
    (void)text;
    return 2;
  }
  virtual bool AskYesNo(const std::string &text) {
    (void)text;
    return false;
  }
  virtual void ShowError(const std::string &text) { (void)text; }
  virtual void ShowInformation(const std::string &text) { (void)text; }
  // A line for the Output panel (a stored entry skipped, ...).
  virtual void Note(const std::string &text) { (void)text; }
  // Runs the relationship editor on relation (nullptr: none shown); true
  // when it was confirmed.
  virtual bool EditRelationship(TSchemaRelation *relation, bool createMode) {
    (void)relation, (void)createMode;
    return false;
  }
  virtual void Invalidate() {}
  virtual void SetModified(bool value) { (void)value; }
  virtual bool GetModified() { return true; }
};

// The relationship designer's model. Main thread.
class TSchemaDesigner {
public:
  explicit TSchemaDesigner(TSchemaDesignerHost &host);
  ~TSchemaDesigner();

  TSchemaDesignerHost &Host() const { return FHost; }
  database::TDatabase *GetDatabase() const { return FHost.Database(); }

  TSchemaTable *FindTable(const std::string &alias) const;
  TSchemaRelation *FindRelation(TSchemaTable *a, TSchemaTable *b) const;
  std::vector<TSchemaLink *> GetTableLinks(TSchemaTable *table) const;
  // A box for the table: the alias Name, else Name_1, Name_2 ...; placed
  // down and to the right of the boxes there. Raises when the database has
  // no such table.
  TSchemaTable *AddTable(const std::string &name);
  // Asks before the foreign keys of the box's relations are dropped (No
  // keeps the box); false when the box stays.
  bool RemoveTable(TSchemaTable *table);
  // The box's table was renamed: Orders_1 becomes Sales_1 for Orders -> Sales.
  void RenameTable(TSchemaTable *table, const std::string &newName);
  // Removes the link's whole relation, after its foreign key is dropped
  // from the database (a key that cannot be dropped keeps the relation).
  bool RemoveLink(TSchemaLink *link);
  void FreeRelation(TSchemaRelation *relation);
  void DeleteSelected();
  void Select(void *item);
  void *Selected() const { return FSelected; }
  TSchemaTable *SelectedTable() const;
  TSchemaLink *SelectedLink() const;
  TSchemaLink *LinkAt(int x, int y) const;
  // The row lists follow the "show system fields" option.
  void SystemFieldsVisibilityChanged();
  // Changes made elsewhere, applied to every box of the table (names
  // ignoring case): a renamed table's boxes follow (Orders_1 becomes
  // Sales_1), a removed table's boxes go with their relations (its keys went
  // with it), a changed table's rows are read again and its links kept by
  // their field names. A rename or removal marks the diagram modified (what
  // it stores changed); a changed table leaves the flag as it was.
  void TableRenamed(const std::string &oldName, const std::string &newName);
  void TableRemoved(const std::string &name);
  void TableChanged(const std::string &name);
  // Places every box in one row at the top (22, 142, 262 ...).
  void RebuildControls();

  // Interactive creation (a drop of rows, "Create New..."): asks about an
  // existing relation, then runs the relationship editor; the relation's
  // first link, or nullptr.
  TSchemaLink *CreateLink(TSchemaTable *primaryTable, TSchemaTable *relatedTable);
  // A link from stored names, in the relation between the boxes (made when
  // there is none); nullptr when a name is empty or not a row.
  TSchemaLink *CreateLinkByNames(TSchemaTable *primaryTable, TSchemaTable *relatedTable, uint8_t joinKind,
                                 const std::string &relatedFieldName, const std::string &primaryFieldName);
  // A drop of the source box's selected rows (or the one row) on a row of
  // another box: the key side becomes the primary side. False when the
  // drop is refused (the same box, the "*" row, no row).
  bool DropRows(TSchemaTable *sourceTable, TSchemaField *sourceRow, TSchemaTable *targetTable,
                TSchemaField *targetRow);
  static bool IsUniqueKey(const std::vector<TSchemaField *> &rows);

  // The stored form in the project's record.
  void SaveModel(foundation::TXMLIniFile &settings);
  void LoadModel(foundation::TXMLIniFile &settings);
  void SaveLayout(foundation::TXMLIniFile &settings);
  void LoadLayout(foundation::TXMLIniFile &settings);

  void SetModified() { FHost.SetModified(true); }

  std::vector<std::unique_ptr<TSchemaTable>> Tables;
  std::vector<std::unique_ptr<TSchemaRelation>> Relations;
  std::vector<TKeptRelation> KeptRelations;

private:
  // The box's definition and rows from the database; false when the table
  // is missing (the box keeps its names and no rows).
  bool LoadSource(TSchemaTable &table);
  void ValidateSelection();

  TSchemaDesignerHost &FHost;
  void *FSelected = nullptr;
};

// The foreign keys of a relation, as the relationship editor and the box
// removal write them.
// Sets the key's rules (a new key gets a name no other key of the table
// has) and its columns from the relation's links; with save the definition
// goes to the database, and its result is returned.
bool WriteForeignKey(TSchemaRelation &relation, database::TDBTableDefinition &definition,
                     database::TDBForeignKeyConstraint *key, bool save, const std::string &updateRule,
                     const std::string &deleteRule, const std::string &referencedTable);
bool RemoveForeignKey(TSchemaRelation &relation, database::TDBTableDefinition &definition,
                      database::TDBForeignKeyConstraint *key, bool save);
// Drops the relation's matching key from a fresh copy of the related table.
bool DropForeignKey(TSchemaRelation &relation);
// "FK_" + related + "_" + primary, within the database's name length, with
// "_2", "_3" ... while a key of the table has the name.
std::string NewForeignKeyName(database::TDBTableDefinition &definition, const std::string &referencedTable);

// One row of the relationship editor's grid: primary and related field.
struct TKeyRow {
  std::string Primary, Related;
};

// What the relationship editor applies on OK.
struct TRelationEdit {
  std::vector<TKeyRow> Rows;
  uint8_t JoinKind = 0;
  bool Enforce = false;
  bool CascadeUpdate = false;
  bool CascadeDelete = false;
};

// Both boxes are tables of a database that is not an outside data source.
bool CanEnforce(const TSchemaRelation &relation);
// The first row that names a field missing from its table, or only one side;
// -1 when every row passes.
int FindIncompleteKeyRow(const TSchemaRelation &relation, const std::vector<TKeyRow> &rows);
// The message of such a row.
std::string IncompleteKeyRowText(int row);
// Rebuilds the relation's links from the rows and writes or removes its
// foreign key. A relation left without links is freed (returns nullptr) and
// its key dropped; when the database refuses the key the old links come
// back. The relation (or nullptr when it was freed).
TSchemaRelation *ApplyRelationship(TSchemaDesigner &designer, TSchemaRelation *relation, const TRelationEdit &edit);

} // namespace bravel::dbdesign
