// The Firebird dependency tree.
#include "database/FBDependency.h"

#include "database/DBFireBird_IBO.h"
#include "database/SQLScript.h"
#include "foundation/BRUtils.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

int FirebirdDependentType(int kind) {
  if (kind == 11)
    return 15;
  return kind >= 0 && kind <= 10 ? kind : 0;
}

int FirebirdDependedOnType(int kind) { return kind == 1 ? 0 : FirebirdDependentType(kind); }

uint8_t KindOfFirebirdType(int type) {
  if (type >= 1 && type <= 10)
    return uint8_t(type);
  return type == 15 ? 11 : 0;
}

namespace {

std::string Text(firebird::TStatement &statement, int column) {
  return statement.IsNull(column) ? std::string() : rtl::Trim(statement.AsString(column));
}

} // namespace

void TIBODependency::CollectDependents(std::vector<TDBDependency *> &list) {
  auto *driver = dynamic_cast<TDBFireBird_IBO *>(Driver);
  if (!driver || !driver->Transaction())
    return;
  // A view listed only through RDB$DEPENDENCIES is the same view its
  // RDB$VIEW_RELATIONS node stands for; that node carries its dependents.
  if (Kind == 1 && !ViewDetails && Parent)
    return;
  firebird::TTransaction &transaction = *driver->Transaction();
  {
    firebird::TStatement statement(transaction, "SELECT * FROM RDB$DEPENDENCIES d WHERE d.RDB$DEPENDED_ON_NAME  = '" +
                                                    foundation::DoubleQuotes(ObjectName) + "' AND " +
                                                    "d.RDB$DEPENDED_ON_TYPE  = " +
                                                    std::to_string(FirebirdDependedOnType(Kind)) + " ;");
    statement.Execute();
    int dependent = statement.ColumnIndex("RDB$DEPENDENT_NAME"), field = statement.ColumnIndex("RDB$FIELD_NAME"),
        type = statement.ColumnIndex("RDB$DEPENDENT_TYPE");
    while (statement.Fetch()) {
      auto *child = new TIBODependency(Driver, this, Text(statement, dependent),
                                       KindOfFirebirdType(int(statement.AsInt64(type))));
      child->Detail = Text(statement, field);
      list.push_back(child);
    }
  }
  if (Kind != 0 && Kind != 1)
    return;
  std::vector<TIBODependency *> views;
  {
    firebird::TStatement statement(transaction, "SELECT * FROM RDB$VIEW_RELATIONS WHERE RDB$RELATION_NAME='" +
                                                    foundation::DoubleQuotes(ObjectName) + "'");
    statement.Execute();
    int view = statement.ColumnIndex("RDB$VIEW_NAME"), context = statement.ColumnIndex("RDB$VIEW_CONTEXT"),
        contextName = statement.ColumnIndex("RDB$CONTEXT_NAME");
    while (statement.Fetch()) {
      auto *child = new TIBODependency(Driver, this, Text(statement, view), 1);
      child->ViewDetails = std::make_unique<TQueryDependencyDetails>();
      child->ViewDetails->ViewContext = statement.IsNull(context) ? 1 : int32_t(statement.AsInt64(context));
      child->ViewDetails->ContextName = Text(statement, contextName);
      list.push_back(child);
      views.push_back(child);
    }
  }
  for (TIBODependency *view : views) {
    firebird::TStatement source(transaction, "SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?");
    source.SetString(0, view->ObjectName);
    source.Execute();
    if (source.Fetch())
      view->ViewDetails->Source = Text(source, 0);
    source.CloseCursor();
    firebird::TStatement columns(transaction, "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                                              "RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION");
    columns.SetString(0, view->ObjectName);
    columns.Execute();
    while (columns.Fetch())
      view->ViewDetails->Columns +=
          (view->ViewDetails->Columns.empty() ? "" : ", ") + driver->QuoteIdentifier(Text(columns, 0));
  }
}

void TIBODependency::ScriptRemove(TSQLScript &script) {
  if (Kind != 1 || !ViewDetails || !Driver)
    return;
  script.Add("DROP VIEW " + Driver->QuoteIdentifier(ObjectName) + "; //D");
}

void TIBODependency::ScriptRestore(TSQLScript &script) {
  if (Kind != 1 || !ViewDetails || !Driver || ViewDetails->Source.empty())
    return;
  const std::string &source = ViewDetails->Source;
  script.Add("CREATE OR ALTER VIEW " + Driver->QuoteIdentifier(ObjectName) + " (" + ViewDetails->Columns + ") AS " +
             source + "; //D");
}

std::unique_ptr<TDBDependency> TDBFireBird_IBO::CreateDependency(TDBDependency *parent, std::string objectName,
                                                                 uint8_t kind) {
  return std::make_unique<TIBODependency>(this, parent, std::move(objectName), kind);
}

} // namespace bravel::database
