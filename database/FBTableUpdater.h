// The Firebird table updater: one script that turns the table a database
// holds into an edited definition (or renames it by copying, or writes it
// from nothing), wrapped in the removal and restoration of its dependants.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/Definitions.h"
#include "database/SQLScript.h"
#include "foundation/BRClasses.h"

namespace bravel::database {

class TDBFireBird_IBO;

// Modes of an updater.
enum TTableUpdateMode : uint8_t { tumUpdate = 0, tumRename = 1, tumMetadata = 2 };

// Robot events the updater sends about a changed table.
enum TTableChangeEvent : int {
  tceIndexesChanged = 5231,
  tceColumnRemoved = 5233,
  tceColumnRenamed = 5234,
  tceColumnAdded = 5236,
  tceColumnLeftKey = 5237,
  tceColumnJoinedKey = 5238,
};

// Lives for one Execute: made, executed once, freed. Borrows the target,
// which keeps what construction adds to it (system fields and their
// indexes, fresh index names when renaming); only its name is restored when
// the updater goes. Runs under the database lock.
class TFBTableUpdater : public foundation::TBRObject {
public:
  TFBTableUpdater(TDBFireBird_IBO &driver, const std::string &newName, bool shadowMode, TTableUpdateMode mode,
                  bool foreignKeys, TDBTableDefinition &target);
  ~TFBTableUpdater() override;

  // With lines, the finished script is appended to them and nothing runs;
  // without, the script runs. The schema cache is refreshed when the script
  // has lines, on every path.
  void Execute(std::vector<std::string> *lines);

  virtual void SendChangeEvents();
  virtual void WrapDependencies();
  virtual void BuildScript();
  virtual void RunScript();

  TSQLScript &Script() { return *FScript; }
  TDBTableDefinition &Current() { return *FCurrent; }
  bool Creating() const { return FCreate; }
  // Renaming: the old table stays after its rows were copied.
  void KeepOldTable() { FKeepOld = true; }

protected:
  struct TFieldChange {
    TDBFieldDefinition *Target = nullptr;
    TDBFieldDefinition *Current = nullptr;
    uint8_t Kind = msUnchanged;
  };

  bool TriggersMustChange();
  void BuildDiffs();
  std::string KeyText(TDBTableDefinition &table);

  TDBFireBird_IBO &FDriver;
  TDBTableDefinition &FTarget;
  std::unique_ptr<TSQLScript> FScript;
  std::unique_ptr<TDBTableDefinition> FCurrent;
  std::vector<std::unique_ptr<TMatchResult>> FIndexChanges;
  std::vector<std::unique_ptr<TMatchResult>> FForeignKeyChanges;
  std::vector<std::unique_ptr<TMatchResult>> FCheckChanges;
  std::vector<TFieldChange> FFieldChanges;
  std::string FOldKey;
  std::string FNewKey;
  bool FCreate = false;
  TTableUpdateMode FMode;
  bool FForeignKeys;
  bool FShadowMode;
  std::string FSavedName;
  std::string FOldName;
  std::string FNewName;
  // Creating: the name each target field's column has in the database now.
  std::vector<std::string> FSourceNames;
  bool FKeepOld = false;
  // Renaming: the old table's dependants, dropped before it and made again
  // over the new table.
  std::unique_ptr<TDBTableDefinition> FRenameDependants;
};

// Writes the statements that make a table from nothing, under the name
// "<TABLENAME>"; it neither wraps nor runs them, and sends no events.
class TFBTableMetadataMaker : public TFBTableUpdater {
public:
  TFBTableMetadataMaker(TDBFireBird_IBO &driver, bool shadowMode, TDBTableDefinition &target);

  void WrapDependencies() override {}
  void RunScript() override {}

  // Index names that hold the table's name and the table's own name take
  // the placeholder.
  static void Prepare(TDBTableDefinition &target, bool shadowMode);
};

} // namespace bravel::database
