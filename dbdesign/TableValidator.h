// The table validator: the naming checks of a table definition and its
// fields, the changes that would break relationships, and the automatic
// renaming of imported names.
#pragma once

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
class TBRProjectItem;
} // namespace bravel::project

namespace bravel::dbdesign {

// Names compared ignoring case, kept sorted.
class TNameSet {
public:
  void Add(const std::string &name);
  void AddAll(const TNameSet &other);
  bool Contains(const std::string &name) const;
  bool Empty() const { return FNames.empty(); }
  void Clear() { FNames.clear(); }
  const std::vector<std::string> &Names() const { return FNames; }

private:
  std::vector<std::string> FNames;
};

// The relationship field names of the project's tables: for each table item
// (but "BRN$" and "RDB$" ones), the referenced columns of its foreign keys
// that reference the table itself. Loads every table's definition.
TNameSet CollectProjectRelationshipFields(project::TBRProject &project, database::TDatabase &database);

// The identifier form of a name that AutoRename numbers: the characters a
// name may not hold at its place dropped, "__" for what is left empty or
// "_", "_" in front when it does not begin with a letter or "_".
std::string IdentifierForm(const std::string &name);

// A field's loaded name is the name the database holds it under
// (GetOriginalName: the designer keeps it when the field is renamed).
//
// One check of one definition. Lives for one Validate or AutoRename call.
// Main thread (it reads the project and the database).
class TTableValidator {
public:
  // batch: the other definitions checked together (may be null); item: the
  // table's project item, null for a table not in the project yet.
  TTableValidator(project::TBRProject &project, database::TDBTableDefinition &definition,
                  const std::vector<database::TDBTableDefinition *> *batch, project::TBRProjectItem *item,
                  const TNameSet *batchRelationshipFields);
  ~TTableValidator();

  // The full check: the error texts of the table and its fields are set;
  // true when all pass. Database errors propagate.
  bool Validate();
  // The checks alone, on the relationship fields collected last.
  bool CheckTable();
  bool CheckField(database::TDBFieldDefinition &field);
  // Renames the table and then each field until its check passes: the
  // entry name goes to OutsideName, the name becomes its identifier form,
  // "_" and a counter from 1. A name that no number cures (a relationship
  // conflict, a rule of the project's item names) ends after MaxRenames
  // tries: false, with message naming it and the reason.
  bool AutoRename(std::string &message);
  // The table's error text, then each field's, one a line.
  std::string CollectedMessage() const;

  void CollectRelationshipFields();
  const TNameSet &RelationshipFields() const { return FRelationshipFields; }

  static constexpr int MaxRenames = 1000;

private:
  bool CheckDeletedFields();
  bool CheckPrimaryKey();

  project::TBRProject &FProject;
  std::unique_ptr<database::TDBTableDefinition> FStored;
  database::TDBTableDefinition &FDefinition;
  TNameSet FRelationshipFields;
  project::TBRProjectItem *FItem;
  const std::vector<database::TDBTableDefinition *> *FBatch;
  const TNameSet *FBatchRelationshipFields;
};

// The process-wide entry of the checks, with the relationship field names
// of a batch computed once for a whole definition list. Main thread.
class TTableValidatorManager {
public:
  static TTableValidatorManager &Instance();

  // Keeps the list of a batch already open.
  void BeginBatch(project::TBRProject &project, database::TDatabase &database);
  void EndBatch();
  bool InBatch() const { return FBatchList != nullptr; }

  // message: the collected error text ("Unknown error. ..." until the
  // check has run).
  bool Validate(project::TBRProject &project, database::TDBTableDefinition &definition,
                const std::vector<database::TDBTableDefinition *> *batch, project::TBRProjectItem *item,
                std::string &message);
  bool AutoRename(project::TBRProject &project, database::TDBTableDefinition &definition,
                  const std::vector<database::TDBTableDefinition *> *batch, project::TBRProjectItem *item,
                  std::string &message);

private:
  std::unique_ptr<TNameSet> FBatchList;
};

} // namespace bravel::dbdesign
