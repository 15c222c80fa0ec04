// The Firebird dependency tree: the objects that depend on a table, read
// from RDB$DEPENDENCIES and RDB$VIEW_RELATIONS, and the statements that
// detach the views reading it before a table change and attach them again
// afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/Definitions.h"
#include "foundation/BRClasses.h"

namespace bravel::database {

class TIBODependencyDetails : public foundation::TBRObject {};

// What a view needs to be made again over the table it reads: its context
// as RDB$VIEW_RELATIONS holds it, its column names and its source.
class TQueryDependencyDetails : public TIBODependencyDetails {
public:
  int32_t ViewContext = 1;
  std::string ContextName;
  std::string Columns;
  std::string Source;
};

// A node of the Firebird dependency tree. Firebird 3 keeps its catalog
// read-only, so a view found through RDB$VIEW_RELATIONS is dropped before
// the change and made again with CREATE OR ALTER VIEW afterwards; other
// dependents (triggers, procedures, computed fields) need no statement.
// Built and used under the database lock.
class TIBODependency : public TDBDependency {
public:
  TIBODependency(TDBImplementation *driver, TDBDependency *parent, std::string objectName, uint8_t kind)
      : TDBDependency(driver, parent, std::move(objectName), kind) {}

  void CollectDependents(std::vector<TDBDependency *> &list) override;
  void ScriptRemove(TSQLScript &script) override;
  void ScriptRestore(TSQLScript &script) override;

  std::unique_ptr<TQueryDependencyDetails> ViewDetails;
};

// The source of a view reading table `oldName` rewritten to read
// `quotedNewName` (written as given) instead: the table's references in
// table places (after FROM, JOIN or a comma of a FROM list) and as column
// qualifiers change; a column, alias, string or comment of the same
// spelling stays. An unquoted name matches ignoring case, a quoted one
// exactly.
std::string RenameTableInViewSource(const std::string &source, const std::string &oldName,
                                    const std::string &quotedNewName);

// The Firebird numbers of a kind as dependent and as depended-on object, and
// the kind of a Firebird number.
int FirebirdDependentType(int kind);
int FirebirdDependedOnType(int kind);
uint8_t KindOfFirebirdType(int type);

} // namespace bravel::database
