// Table and query references of the query model.
#include "database/query/SQLObjects.h"

#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/query/Messages.h"
#include "database/query/QueryServices.h"
#include "database/query/SQLText.h"
#include "foundation/BRUtils.h"

namespace bravel::database::query {

using foundation::IsSameText;
using namespace detail;

// Loads table and query references into the model and writes them back as SQL sources. A table
// takes its columns from a definition, a query from a parsed select or from a description by the
// database, and both turn them into ports. Ports and parameters point into fields and selects
// without owning them, so they must be emptied before those are freed. GetSQL writes a source by
// name or, for a query, expanded in place, and on Firebird a derived table also gets a column list
// after its alias.
bool DerivedColumnList(TDatabase *database) {
  return database && database->Driver() && database->Address().DriverID == FirebirdDriverID;
}

// ---------------------------------------------------------------------------
// TSQLTable

TSQLTable::TSQLTable(TDatabase *database, const std::string &tableName, TSQLObject *owner)
    : TSQLAbstractTable(TSQLObjectKind::Table), FDefinition(std::make_unique<TDBTableDefinition>(database, tableName)) {
  Database = database;
  Owner = owner;
}

// Ports belongs to the base class and would outlive Fields in the implicit order of destruction,
// so it is cleared first and no port is left pointing to a freed field.
TSQLTable::~TSQLTable() {
  Ports.clear();
  Fields.clear();
}

std::string TSQLTable::SourceName() const { return Definition()->Name; }

void TSQLTable::LoadFields(bool load) {
  TDBTableDefinition *definition = Definition();
  if (definition->Name.empty())
    return;
  Ports.clear();
  Fields.clear();
  // A shared definition is kept for later calls and not looked up again. Until one is found, each
  // call tries the lookup and otherwise loads a fresh definition of its own.
  if (!FShared) {
    const std::string name = definition->Name;
    TDBTableDefinition *shared = nullptr;
    if (Database && QueryServices().LookupTableDefinition(*Database, FDefinition, shared) && shared) {
      FShared = shared;
      FDefinition.reset();
    } else {
      FDefinition = std::make_unique<TDBTableDefinition>(Database, name);
      if (Database)
        Database->LoadTableDefinition(*FDefinition, load, false);
    }
  }
  // Asked for again, because the definition fetched at the top may have been freed above.
  for (TDBFieldDefinition *column : Definition()->Fields) {
    auto field = std::make_unique<TSQLField>();
    field->Owner = this;
    field->Database = Database;
    field->SetSource(column);
    Fields.push_back(std::move(field));
  }
  BuildPorts();
}

std::string TSQLTable::GetSQL(bool, bool systemNames) {
  TDBTableDefinition *definition = Definition();
  return QuoteIdentifier(Database, systemNames ? definition->GetDBName() : definition->Name) + AliasSQL(systemNames);
}

// ---------------------------------------------------------------------------
// TSQLQuery

TSQLQuery::TSQLQuery(TDatabase *database, const std::string &queryName, TSQLObject *owner)
    : TSQLAbstractTable(TSQLObjectKind::Query), Definition(std::make_unique<TDBQueryDefinition>(database, queryName)) {
  Database = database;
  Owner = owner;
}

TSQLQuery::~TSQLQuery() {
  Parameters.clear();
  Ports.clear();
  Select.reset();
  FDescribedFields.clear();
}

std::string TSQLQuery::SourceName() const { return Definition->Name; }

// With freeOld false the former select is let go without being deleted, so the caller must already
// hold it. Ports and Parameters aren't touched here and have to be cleared before a select they
// point into is freed.
void TSQLQuery::SetSelect(std::unique_ptr<TSQLAbstractSelect> select, bool freeOld) {
  if (!freeOld)
    (void)Select.release();
  if (select)
    select->Owner = this;
  Select = std::move(select);
}

TSQLOrdinarySelect *TSQLQuery::NewSelect(bool freeOld) {
  auto select = std::make_unique<TSQLOrdinarySelect>();
  select->Database = Database;
  TSQLOrdinarySelect *result = select.get();
  SetSelect(std::move(select), freeOld);
  return result;
}

bool TSQLQuery::IsOrdinary() const { return Select && Select->IsA(TSQLObjectKind::OrdinarySelect); }

bool TSQLQuery::IsUnion() const { return Select && Select->IsA(TSQLObjectKind::UnionSelect); }

void TSQLQuery::RefreshParameters() {
  Parameters.clear();
  if (Select)
    CollectParameters(Parameters);
}

void TSQLQuery::CollectParameters(std::vector<TSQLReference *> &list) {
  if (Select)
    Select->CollectParameters(list);
}

// A shallow walk sees the query but not what is inside its select.
void TSQLQuery::Visit(const TVisitor &visitor, bool deep) {
  visitor(*this);
  if (deep && Select)
    Select->Visit(visitor, deep);
}

void TSQLQuery::SetDatabase(TDatabase *database) {
  Database = database;
  if (Select)
    Select->SetDatabase(database);
}

void TSQLQuery::Load(std::string sql, bool describe) {
  // Empty text stands for the project's stored query of this name. If none is found, the empty
  // text is passed on.
  if (sql.empty()) {
    std::string stored;
    int queryKind = 0;
    if (QueryServices().FindProjectQuery(Definition->Name, stored, queryKind))
      sql = stored;
  }
  if (describe)
    LoadDescribed(sql);
  else
    LoadParsed(sql);
}

void TSQLQuery::LoadParsed(const std::string &sql) {
  // A syntax error leaves the query as it was.
  std::unique_ptr<TSQLAbstractSelect> select = QueryServices().ParseSelect(Database, this, sql);
  // Parameters and ports go before the select and the described fields they may point into.
  Parameters.clear();
  Ports.clear();
  FDescribedFields.clear();
  SetSelect(std::move(select), true);
  BuildPorts();
  RefreshParameters();
}

void TSQLQuery::LoadDescribed(const std::string &sql) {
  Parameters.clear();
  Ports.clear();
  // Without a select, GetSQL falls back to SQLText and the ports come from the described columns.
  SetSelect(nullptr, true);
  FDescribedFields.clear();
  FDescribedParameters.clear();
  SQLText = sql;
  // A std::exception raised by the description doesn't reach the caller. SQLText is already set,
  // so the query can still be written.
  try {
    if (Database)
      Database->DescribeQuery(*Definition, SQLText, FDescribedParameters);
  } catch (const std::exception &) {
    Definition->ClearQuery();
  }
  for (TDBFieldDefinition *column : Definition->Fields) {
    auto field = std::make_unique<TSQLField>();
    field->Database = Database;
    field->SetSource(column);
    // The port's plain pointer stays valid after the move below, because FDescribedFields takes
    // over the same object.
    Ports.push_back(std::make_unique<TSQLPort>(column->Name, field.get()));
    FDescribedFields.push_back(std::move(field));
  }
}

std::vector<std::string> TSQLQuery::DescribedParameterNames() const {
  std::vector<std::string> names;
  for (const auto &parameter : FDescribedParameters)
    names.push_back(parameter->Name);
  return names;
}

bool TSQLQuery::Validate(std::string &message) {
  if (!Select)
    return true;
  // An ordinary select without sources writes no SQL, so there is nothing to check yet.
  const bool checked = IsUnion() || (IsOrdinary() && !static_cast<TSQLOrdinarySelect &>(*Select).Sources.empty());
  if (!checked)
    return true;
  if (Ports.empty()) {
    message = msg::NoDestinationField;
    return false;
  }
  // Runs from the last column to the first, so of two equal names the later one is met first.
  // Column numbers in the message start at 1, so index 2 is reported as 3.
  for (size_t i = Ports.size(); i-- > 0;) {
    const std::string &name = Ports[i]->Name;
    if (name.empty()) {
      message = std::string(msg::ColumnNeedsName) + std::to_string(i + 1) + msg::RequiresUniqueName + "\r\n" +
                msg::UniqueNameHint;
      return false;
    }
    for (size_t j = 0; j < Ports.size(); ++j)
      if (j != i && IsSameText(Ports[j]->Name, name)) {
        message = "\"" + name + msg::DuplicateIdentifier + "\r\n" + msg::DuplicateAdvice + "\r\n" + msg::UniqueNameHint;
        return false;
      }
  }
  if (IsUnion()) {
    const auto &members = static_cast<TSQLUnionSelect &>(*Select).Members;
    for (size_t i = 1; i < members.size(); ++i)
      if (members[i]->FieldCount() != members.front()->FieldCount()) {
        message = msg::MismatchedFieldCounts;
        return false;
      }
  }
  return true;
}

namespace {

// Takes a source apart: joins give up their sides (and are freed), every
// other source comes back without owner.
void DetachSource(std::unique_ptr<TSQLAbstractTable> source, std::vector<std::unique_ptr<TSQLAbstractTable>> &out) {
  if (source->ObjectKind() == TSQLObjectKind::Join) {
    auto &join = static_cast<TSQLJoin &>(*source);
    if (join.LeftSource)
      DetachSource(std::move(join.LeftSource), out);
    if (join.RightSource)
      DetachSource(std::move(join.RightSource), out);
    return;
  }
  source->Owner = nullptr;
  out.push_back(std::move(source));
}

} // namespace

// Ownership of the sources, or of a union's members, passes to the caller. The emptied select
// stays in place, and an ordinary one keeps its fields.
std::vector<std::unique_ptr<TSQLAbstractTable>> TSQLQuery::ClearFields() {
  std::vector<std::unique_ptr<TSQLAbstractTable>> sources;
  if (IsOrdinary()) {
    auto &select = static_cast<TSQLOrdinarySelect &>(*Select);
    for (auto &source : select.Sources)
      DetachSource(std::move(source), sources);
    // The moves leave null pointers behind, and other methods use Sources without a null check, so
    // the vector has to be emptied.
    select.Sources.clear();
  } else if (IsUnion()) {
    auto &select = static_cast<TSQLUnionSelect &>(*Select);
    for (auto &member : select.Members) {
      member->Owner = nullptr;
      sources.push_back(std::move(member));
    }
    select.Members.clear();
  }
  Parameters.clear();
  return sources;
}

// A top-level query writes its select or SQLText without a wrapper. A nested one is written by
// name, like a table, unless expandQueries asks for its select; without a select, SQLText goes in
// parentheses either way.
std::string TSQLQuery::GetSQL(bool expandQueries, bool systemNames) {
  const std::string name = QuoteIdentifier(Database, systemNames ? Definition->GetDBName() : Definition->Name);
  // Callers make sure that Ports isn't empty, as the result would otherwise be a bare pair of
  // parentheses.
  auto columnList = [&](const char *separator) {
    std::string text = " (";
    for (size_t i = 0; i < Ports.size(); ++i)
      text += (i ? separator : "") + QuoteIdentifier(Database, systemNames ? Ports[i]->GetDBName() : Ports[i]->Name);
    return text + ")";
  };
  if (!Select) {
    if (!IsNested())
      return SQLText;
    std::string text = "(" + SQLText + ")";
    if (!Alias.empty()) {
      text += AliasSQL(systemNames);
      if (DerivedColumnList(Database) && !Ports.empty())
        text += columnList(",");
    }
    return text;
  }
  if (!IsNested())
    return Select->GetSQL(expandQueries, systemNames);
  if (!expandQueries)
    return name + AliasSQL(systemNames);
  std::string text = Select->GetSQL(expandQueries, systemNames);
  // The query's own name stands in for a missing alias. Apart from quoting, query Q with ports Id
  // and Name gives (SELECT ...) AS Q (Id, Name) on Firebird.
  text += Alias.empty() ? " AS " + name : AliasSQL(systemNames);
  if (DerivedColumnList(Database) && !Ports.empty())
    text += columnList(", ");
  return text;
}

} // namespace bravel::database::query
