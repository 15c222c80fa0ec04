// Schema definitions in memory, independent of any driver: fields, tables,
// queries, indexes, foreign keys and check constraints, the dependency tree,
// and the matching of two lists of definitions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/BRClasses.h"

namespace bravel::database {

class TDatabase;
class TDBImplementation;
class TDBDataTypeReference;
class TDBFieldOptions;
class TDBDataTypeManager;
class TDBTableDefinition;
class TSQLScript;

// Name-length kinds asked of the database.
enum TNameKind : int {
  nkTable = 0,
  nkSyncTable = 1,
  nkQuery = 2,
  nkField = 3,
  nkIndex = 4,
  nkForeignKey = 5,
  nkFieldAlias = 6
};

// Objects that two lists can be matched by.
class TDBMatchableObject : public foundation::TBRObject {
public:
  virtual bool Matches(TDBMatchableObject &other) {
    (void)other;
    return true;
  }
  virtual bool Differences(TDBMatchableObject &other) {
    (void)other;
    return false;
  }
  virtual bool IsConstraintBound() { return false; }

  bool Matched = false;
  std::string Remark;
};

class TDBNamedObject : public TDBMatchableObject {
public:
  virtual int GetMaxNameLength() { return -1; }
  // The name as the database holds it: Name with its characters kept,
  // shortened to GetMaxNameLength when that is not -1.
  virtual std::string GetDBName();
  // OriginalName, or Name when OriginalName is "#".
  std::string GetOriginalName() const;

  std::string Name;
  std::string OriginalName = "#";
  // The name the object had where it came from (an imported table or
  // column) when it was renamed to pass the naming checks; empty otherwise.
  std::string OutsideName;
};

class TDBDependency;

class TDBDependableObject : public TDBNamedObject {
public:
  ~TDBDependableObject() override;
  virtual void BuildDependencies() {}
  bool HasDependents() const;

  std::unique_ptr<TDBDependency> Dependencies;
};

class TDBIndexDefinition;
class TDBForeignKeyConstraint;
class TDBCheckConstraint;

// One field. It lists itself in its table's Fields when made with one; the
// table owns it then.
class TDBFieldDefinition : public TDBDependableObject {
public:
  TDBFieldDefinition(TDBTableDefinition *table, TDatabase *database);
  ~TDBFieldDefinition() override;

  // Captions equal, case counted.
  bool Matches(TDBMatchableObject &other) override;
  // The driver's five difference tests; Remark names the last one found.
  bool Differences(TDBMatchableObject &other) override;
  int GetMaxNameLength() override;
  std::string GetDBName() override;
  virtual void CopyTo(TDBFieldDefinition &target);

  std::string GetCaption();
  bool IsCaptionDifferent();
  bool IsSystemField() const;
  TDBIndexDefinition *GetIndex() const;
  bool IsUniqueIndexed() const;
  int CountForeignKeys() const;
  bool IsIndexable();
  TDBCheckConstraint *GetCheck() const;
  // Frees the old check (taking it out of the table) and lists the new one.
  void SetCheck(TDBCheckConstraint *check);
  void SetRelatedField(const std::string &name);
  void SetDisplayField(const std::string &name);
  std::string GetTypeDescription();
  std::string GetEmptyValueText();
  void ClearGenerator();
  TDBDataTypeManager *DataTypeManager() const;

  TDBTableDefinition *Table;
  std::unique_ptr<TDBDataTypeReference> DataType;
  std::unique_ptr<TDBFieldOptions> Options;
  std::string ValidationMessage;
  TDatabase *Database;
  uint8_t LookupKind = 0;
  std::string Caption;
  std::string RelatedTable;
  std::string RelatedKeyField;
  std::string RelatedLabelField;
  // A described query's result column: the table the column comes from.
  std::string SourceTable;
};

class TDBIndexDefinition : public TDBNamedObject {
public:
  explicit TDBIndexDefinition(TDBTableDefinition *table) : Table(table) {}

  std::unique_ptr<TDBIndexDefinition> Clone() const;
  bool Matches(TDBMatchableObject &other) override;
  bool Differences(TDBMatchableObject &other) override;
  bool IsConstraintBound() override;
  int GetMaxNameLength() override;

  TDBTableDefinition *Table;
  std::vector<TDBFieldDefinition *> Fields;
  bool Unique = false;
  bool Ascending = true;
  std::string ConstraintKind;
};

class TDBForeignKeyConstraint : public TDBNamedObject {
public:
  explicit TDBForeignKeyConstraint(TDBTableDefinition *table) : Table(table) {}
  // Takes itself out of its table's ForeignKeys.
  ~TDBForeignKeyConstraint() override;

  bool Matches(TDBMatchableObject &other) override;
  bool Differences(TDBMatchableObject &other) override;
  int GetMaxNameLength() override;

  TDBTableDefinition *Table;
  std::vector<TDBFieldDefinition *> Fields;
  foundation::TBRStringList ReferencedFields;
  std::string ReferencedTable;
  std::string UpdateRule;
  std::string DeleteRule;
};

class TDBCheckConstraint : public TDBMatchableObject {
public:
  explicit TDBCheckConstraint(TDBFieldDefinition *field) : Field(field) {}

  // "CK_", the field's database name, "_" and the table's database name;
  // a check of the whole table (no field) has the name the database gave it.
  std::string GetName();
  bool Matches(TDBMatchableObject &other) override;
  bool Differences(TDBMatchableObject &other) override;

  TDBFieldDefinition *Field;
  // The database's name of a table check (one it named itself, such as
  // INTEG_12); empty for a table check not made yet.
  std::string StoredName;
  std::string Rule;
  std::string Message;
  std::string Kind;
};

class TDBTableDefinition : public TDBDependableObject {
public:
  explicit TDBTableDefinition(TDatabase *database, std::string name = {});
  ~TDBTableDefinition() override;

  bool Matches(TDBMatchableObject &other) override;
  bool Differences(TDBMatchableObject &other) override;
  int GetMaxNameLength() override;
  std::string GetDBName() override;
  void BuildDependencies() override;

  bool IsSystemTable() const;
  bool IsSyncTable() const;
  bool IsSynchronized() const;
  std::string GetSyncTableName();
  TDBFieldDefinition *FindField(std::string_view name) const;
  TDBFieldDefinition *FindFieldByDBName(std::string_view name) const;
  TDBIndexDefinition *FindIndex(std::string_view name) const;
  TDBCheckConstraint *FindCheck(const TDBFieldDefinition *field) const;
  TDBIndexDefinition *GetPrimaryKeyIndex() const;
  int CountKeyFields() const;
  bool HasCompositeKey() const { return CountKeyFields() > 1; }
  int GetFieldDataSetType(std::string_view name, int defaultType);
  bool IsEmpty();
  // Empties Fields without freeing the fields.
  void ClearFields();
  void CopyFieldsTo(TDBTableDefinition &target);
  void ScriptRemoveDependencies(TSQLScript &script);
  void ScriptRestoreDependencies(TSQLScript &script);

  TDatabase *Database;
  std::vector<TDBFieldDefinition *> Fields;
  std::vector<TDBIndexDefinition *> Indexes;
  std::vector<TDBForeignKeyConstraint *> ForeignKeys;
  std::vector<TDBCheckConstraint *> Checks;
  bool Synchronized = false;
  std::string ValidationErrors;
  bool EmptyKnown = false;
  bool EmptyCache = false;

protected:
  virtual uint8_t DependencyRootKind() const { return 0; }
};

// A parsed stored query. The query model lives with its own library; the
// definition only holds one and the fields it yields.
class TSQLQueryModel : public foundation::TBRObject {
public:
  // The table fields the query's result columns stand for, in order (nil
  // for a computed column).
  virtual std::vector<TDBFieldDefinition *> ResultTableFields() = 0;
  virtual std::string FullSQLText() = 0;
  // The SQL text with the system columns.
  virtual std::string SystemSQLText() = 0;
  virtual std::vector<std::string> ParameterNames() = 0;
};

class TDBQueryDefinition : public TDBTableDefinition {
public:
  using TDBTableDefinition::TDBTableDefinition;
  ~TDBQueryDefinition() override;

  int GetMaxNameLength() override;
  // Empties Fields without freeing them and frees Query.
  void ClearQuery();
  void Parse();

  std::string SQL;
  std::unique_ptr<TSQLQueryModel> Query;

protected:
  uint8_t DependencyRootKind() const override { return 1; }
};

// Makes the query model of a text; the query model's library registers it
// (foundation/ServiceRegistry.h). Native: the query item's stored query kind
// is 2. Any thread.
class TSQLQueryParser {
public:
  virtual ~TSQLQueryParser() = default;
  virtual std::unique_ptr<TSQLQueryModel> ParseQuery(TDatabase &database, const std::string &sql, bool native) = 0;
};

// A node of the tree of objects that depend on a table or query.
class TDBDependency : public foundation::TBRObject {
public:
  TDBDependency(TDBImplementation *driver, TDBDependency *parent, std::string objectName, uint8_t kind);
  ~TDBDependency() override;

  virtual void CollectDependents(std::vector<TDBDependency *> &list) { (void)list; }
  virtual void ScriptRemove(TSQLScript &script) { (void)script; }
  virtual void ScriptRestore(TSQLScript &script) { (void)script; }

  TDBImplementation *Driver;
  TDBDependency *Parent;
  std::vector<TDBDependency *> Children;
  std::string ObjectName;
  std::string Detail;
  uint8_t Kind;
};

// How the driver makes dependency nodes; nil means TDBDependency.
using TDependencyFactory = std::unique_ptr<TDBDependency> (*)(TDBImplementation *driver, TDBDependency *parent,
                                                              std::string objectName, uint8_t kind);

// Statuses of a match result.
enum TMatchStatus : uint8_t { msUnchanged = 0, msFirstOnly = 1, msSecondOnly = 2, msChanged = 3 };

class TMatchResult : public foundation::TBRObject {
public:
  TMatchResult(TDBMatchableObject *first, TDBMatchableObject *second, uint8_t status)
      : Second(second), First(first), Status(status) {}

  TDBMatchableObject *Second;
  TDBMatchableObject *First;
  uint8_t Status;
};

// Matches every object of first with every object of second; appends the
// results: the pairs in order, then the unmatched of first, then those of
// second.
void MatchLists(const std::vector<TDBMatchableObject *> &first, const std::vector<TDBMatchableObject *> &second,
                std::vector<std::unique_ptr<TMatchResult>> &results);

template <class T> std::vector<TDBMatchableObject *> AsMatchable(const std::vector<T *> &list) {
  return std::vector<TDBMatchableObject *>(list.begin(), list.end());
}

} // namespace bravel::database
