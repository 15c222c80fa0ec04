// Schema definitions.
#include "database/Definitions.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "foundation/ServiceRegistry.h"
#include "database/DBImplementation.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "foundation/BRUtils.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

using foundation::IsSameText;

namespace {

// Holds the schema model in memory: a table owns its fields, indexes, foreign keys and checks
// through raw pointers, and the destructors unlink an object from the lists that mention it.
// Answers that depend on the database, such as name limits, type tests and dependency nodes, come
// from the TDatabase, its driver or its data type manager, and the code copes with these being
// null. MatchLists pairs two lists through Matches and grades each pair through Differences. For
// dependencies, the removal script builds the tree and the restore script later walks that same
// tree, so removal must come first.
template <class T> void RemoveFrom(std::vector<T *> &list, const T *item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

TDBImplementation *DriverOf(TDatabase *database) { return database ? database->GetImplementation() : nullptr; }


// Both names have to agree, so two long names that shorten to the same database name are still
// told apart.
bool SameNamed(TDBNamedObject &a, TDBNamedObject &b) {
  return IsSameText(a.GetDBName(), b.GetDBName()) && IsSameText(a.Name, b.Name);
}

} // namespace

// ---------------------------------------------------------------------------
// Named objects

std::string TDBNamedObject::GetDBName() {
  // A virtual call, so each kind of definition supplies the limit for its own kind of name.
  int limit = GetMaxNameLength();
  // A database without a driver answers 0: no limit to apply.
  return foundation::MakeSystemName(Name, true, limit > 0 ? limit : -1);
}

// "#" stands for no original name being set; an empty OriginalName is returned as it is, not
// replaced by Name.
std::string TDBNamedObject::GetOriginalName() const { return OriginalName == "#" ? Name : OriginalName; }

// Defaulted here because unique_ptr needs the complete TDBDependency to delete it, and the header
// only declares that class ahead of this one.
TDBDependableObject::~TDBDependableObject() = default;

// Also false while BuildDependencies has not run, so a false answer before that says nothing about
// real dependents.
bool TDBDependableObject::HasDependents() const { return Dependencies && !Dependencies->Children.empty(); }

// ---------------------------------------------------------------------------
// Fields

TDBFieldDefinition::TDBFieldDefinition(TDBTableDefinition *table, TDatabase *database)
    : Table(table), DataType(std::make_unique<TDBDataTypeReference>()),
      Options(std::make_unique<TDBFieldOptions>()), Database(database) {
  // The field is listed once the constructor returns; adding it again by hand would make the
  // table's destructor delete it twice.
  if (Table)
    Table->Fields.push_back(this);
}

TDBFieldDefinition::~TDBFieldDefinition() {
  // A table being destroyed sets Table to null first, which skips all the unlinking here.
  if (Table) {
    for (TDBIndexDefinition *index : Table->Indexes)
      RemoveFrom(index->Fields, this);
    for (TDBForeignKeyConstraint *key : Table->ForeignKeys)
      RemoveFrom(key->Fields, this);
    // The check is taken off the list before it is freed, so the table never lists a freed check.
    if (TDBCheckConstraint *check = GetCheck()) {
      RemoveFrom(Table->Checks, check);
      delete check;
    }
  }
  ClearGenerator();
  if (Table)
    RemoveFrom(Table->Fields, this);
}

// An object of another class fails the cast and simply doesn't match.
bool TDBFieldDefinition::Matches(TDBMatchableObject &other) {
  auto *field = dynamic_cast<TDBFieldDefinition *>(&other);
  return field && GetCaption() == field->GetCaption();
}

bool TDBFieldDefinition::Differences(TDBMatchableObject &other) {
  auto *field = dynamic_cast<TDBFieldDefinition *>(&other);
  TDBImplementation *driver = DriverOf(Database);
  // Without a driver the tests can't run, and the fields are reported as not different.
  if (!field || !driver)
    return false;
  using TTest = bool (TDBImplementation::*)(TDBFieldDefinition &, TDBFieldDefinition &);
  // The order decides the final remark, since each hit overwrites the one before: a field that
  // differs in type and in size ends with "[size] ".
  static const std::pair<TTest, const char *> tests[] = {
      {&TDBImplementation::NameDiffers, "[name] "},         {&TDBImplementation::TypeDiffers, "[type] "},
      {&TDBImplementation::SizeDiffers, "[size] "},         {&TDBImplementation::NullableDiffers, "[nullable] "},
      {&TDBImplementation::DefaultDiffers, "[default] "}};
  bool differs = false;
  for (const auto &[test, remark] : tests)
    if ((driver->*test)(*this, *field)) {
      Remark = field->Remark = remark;
      differs = true;
    }
  return differs;
}

int TDBFieldDefinition::GetMaxNameLength() { return Table && Database ? Database->GetMaxNameLength(nkField) : -1; }

std::string TDBFieldDefinition::GetDBName() {
  // Names of an external database are used as given, without the shortening applied below.
  if (Database && Database->External())
    return GetOriginalName();
  return TDBNamedObject::GetDBName();
}

TDBDataTypeManager *TDBFieldDefinition::DataTypeManager() const {
  return Database ? Database->GetDataTypeManager() : nullptr;
}

void TDBFieldDefinition::CopyTo(TDBFieldDefinition &target) {
  target.Name = Name;
  target.OriginalName = GetOriginalName();
  DataType->AssignTo(*target.DataType);
  Options->AssignTo(*target.Options);
  // Caps the copy at 18 digits: a precision of 20 becomes 18, one of 10 stays.
  target.Options->Precision = std::min(target.Options->Precision, 18);
  TDBDataTypeManager *mine = DataTypeManager();
  TDBDataTypeManager *theirs = target.DataTypeManager();
  // Without a manager on both sides the target keeps the type and options copied above.
  if (!mine || !theirs)
    return;
  // The source's manager names the general kind and the target's manager sets it, which lets the
  // type carry over between different databases. Text takes its own path because its sub-kind has
  // to travel too.
  int kind = mine->GetFieldKind(*this);
  if (kind == gdtText)
    theirs->SetTextKind(target, mine->GetTextSubKind(*this));
  else
    theirs->SetFieldKind(target, kind);
}

std::string TDBFieldDefinition::GetCaption() { return Caption.empty() ? GetDBName() : Caption; }

bool TDBFieldDefinition::IsCaptionDifferent() { return Caption != GetDBName(); }

// The comparison counts case, and a name shorter than four characters just compares unequal.
bool TDBFieldDefinition::IsSystemField() const { return Name.compare(0, 4, "BRN$") == 0; }

TDBIndexDefinition *TDBFieldDefinition::GetIndex() const {
  if (!Table)
    return nullptr;
  TDBIndexDefinition *found = nullptr;
  // Indexes over several fields are passed over. A unique index wins at once, even when a plain
  // one on the same field is listed earlier; otherwise the first plain one is returned.
  for (TDBIndexDefinition *index : Table->Indexes)
    if (index->Fields.size() == 1 && index->Fields[0] == this) {
      if (index->Unique)
        return index;
      if (!found)
        found = index;
    }
  return found;
}

bool TDBFieldDefinition::IsUniqueIndexed() const {
  TDBIndexDefinition *index = GetIndex();
  return index && index->Unique;
}

int TDBFieldDefinition::CountForeignKeys() const {
  if (!Table)
    return 0;
  int count = 0;
  // A key counts once, however often the field occurs in it.
  for (TDBForeignKeyConstraint *key : Table->ForeignKeys)
    if (std::find(key->Fields.begin(), key->Fields.end(), this) != key->Fields.end())
      ++count;
  return count;
}

bool TDBFieldDefinition::IsIndexable() { return Table && Database && Database->IsIndexable(*this); }

TDBCheckConstraint *TDBFieldDefinition::GetCheck() const { return Table ? Table->FindCheck(this) : nullptr; }

// Null just removes the present check, and passing the check already set changes nothing. The
// check's Field is not assigned here, so it must already point to this field or GetCheck won't
// find it.
void TDBFieldDefinition::SetCheck(TDBCheckConstraint *check) {
  if (!Table)
    return;
  if (TDBCheckConstraint *old = GetCheck(); old && old != check) {
    RemoveFrom(Table->Checks, old);
    delete old;
  }
  if (check && std::find(Table->Checks.begin(), Table->Checks.end(), check) == Table->Checks.end())
    Table->Checks.push_back(check);
}

// The manager is called before the assignment, so it can still see the old name in the field.
// Clearing the name with an empty string doesn't notify it.
void TDBFieldDefinition::SetRelatedField(const std::string &name) {
  if (!name.empty())
    if (TDBDataTypeManager *manager = DataTypeManager())
      manager->RelatedFieldChanging(*this, name);
  RelatedKeyField = name;
}

void TDBFieldDefinition::SetDisplayField(const std::string &name) {
  if (!name.empty())
    if (TDBDataTypeManager *manager = DataTypeManager())
      manager->DisplayFieldChanging(*this, name);
  RelatedLabelField = name;
}

std::string TDBFieldDefinition::GetTypeDescription() {
  TDBDataTypeManager *manager = DataTypeManager();
  std::string text = "\"" + (manager ? manager->GetTypeName(*DataType) : DataType->Name);
  if (manager) {
    foundation::TBRStringList subTypes;
    manager->GetSubTypeNames(DataType->Code, subTypes);
    // The list keeps each sub-type number in its object slot, so the pointer is cast back to an
    // integer to compare it.
    for (int i = 0; i < subTypes.Count(); ++i)
      if (reinterpret_cast<intptr_t>(subTypes.Objects(i)) == Options->SubType) {
        text += ":" + subTypes[i];
        break;
      }
    // Text shows its size and currency its precision and scale. The scale's sign is dropped, so
    // precision 18 with scale -4 gives (18,4); other kinds get no brackets.
    int kind = manager->GetFieldKind(*this);
    if (kind == gdtText)
      text += "(" + rtl::IntToStr(Options->Size) + ")";
    else if (kind == gdtCurrency)
      text += "(" + rtl::IntToStr(Options->Precision) + "," + rtl::IntToStr(std::abs(Options->Scale)) + ")";
  }
  return text + "\"";
}

std::string TDBFieldDefinition::GetEmptyValueText() {
  TDBDataTypeManager *manager = DataTypeManager();
  return manager ? manager->GetEmptyValueText(manager->GetFieldKind(*this)) : std::string();
}

void TDBFieldDefinition::ClearGenerator() {
  Options->Generator.clear();
  Options->Start = 1;
  Options->Increment = 1;
}

// ---------------------------------------------------------------------------
// Indexes, keys and checks

std::unique_ptr<TDBIndexDefinition> TDBIndexDefinition::Clone() const {
  // The copy refers to the same table and fields but isn't added to the table's Indexes, so it
  // belongs to the caller.
  auto copy = std::make_unique<TDBIndexDefinition>(Table);
  copy->Name = Name;
  copy->Unique = Unique;
  copy->Ascending = Ascending;
  copy->ConstraintKind = ConstraintKind;
  copy->Fields = Fields;
  return copy;
}

bool TDBIndexDefinition::Matches(TDBMatchableObject &other) {
  auto *index = dynamic_cast<TDBIndexDefinition *>(&other);
  return index && SameNamed(*this, *index);
}

bool TDBIndexDefinition::Differences(TDBMatchableObject &other) {
  auto *index = dynamic_cast<TDBIndexDefinition *>(&other);
  if (!index)
    return false;
  // Equal counts must be settled first, because the loop below reads both field lists by the same
  // index.
  if (Fields.size() != index->Fields.size() || Unique != index->Unique || Ascending != index->Ascending)
    return true;
  // Fields are compared by position, so an index on A, B differs from one on B, A.
  for (size_t i = 0; i < Fields.size(); ++i) {
    if (!SameNamed(*Fields[i], *index->Fields[i]))
      return true;
    // With no driver for the field, the names alone decide.
    TDBImplementation *driver = DriverOf(Fields[i]->Database);
    if (driver && driver->TypeDiffers(*Fields[i], *index->Fields[i]))
      return true;
  }
  return false;
}

bool TDBIndexDefinition::IsConstraintBound() {
  return IsSameText(ConstraintKind, "PRIMARY KEY") || IsSameText(ConstraintKind, "FOREIGN KEY");
}

int TDBIndexDefinition::GetMaxNameLength() {
  return Table && Table->Database ? Table->Database->GetMaxNameLength(nkIndex) : -1;
}

TDBForeignKeyConstraint::~TDBForeignKeyConstraint() {
  if (Table)
    RemoveFrom(Table->ForeignKeys, this);
}

bool TDBForeignKeyConstraint::Matches(TDBMatchableObject &other) {
  auto *key = dynamic_cast<TDBForeignKeyConstraint *>(&other);
  return key && SameNamed(*this, *key);
}

bool TDBForeignKeyConstraint::Differences(TDBMatchableObject &other) {
  auto *key = dynamic_cast<TDBForeignKeyConstraint *>(&other);
  if (!key)
    return false;
  // Both pairs of lists must have equal lengths before the loops walk them side by side.
  if (Fields.size() != key->Fields.size() || ReferencedFields.Count() != key->ReferencedFields.Count())
    return true;
  for (size_t i = 0; i < Fields.size(); ++i)
    if (!SameNamed(*Fields[i], *key->Fields[i]))
      return true;
  for (int i = 0; i < ReferencedFields.Count(); ++i)
    if (!IsSameText(ReferencedFields[i], key->ReferencedFields[i]))
      return true;
  return !IsSameText(ReferencedTable, key->ReferencedTable) || !IsSameText(UpdateRule, key->UpdateRule) ||
         !IsSameText(DeleteRule, key->DeleteRule);
}

int TDBForeignKeyConstraint::GetMaxNameLength() {
  return Table && Table->Database ? Table->Database->GetMaxNameLength(nkForeignKey) : -1;
}

// Field AGE of table PERSON gives CK_AGE_PERSON. The name is worked out on each call, so it
// follows a rename, and StoredName plays no part while there is a field.
std::string TDBCheckConstraint::GetName() {
  if (!Field)
    return StoredName;
  std::string table = Field && Field->Table ? Field->Table->GetDBName() : std::string();
  return "CK_" + (Field ? Field->GetDBName() : std::string()) + "_" + table;
}

bool TDBCheckConstraint::Matches(TDBMatchableObject &other) {
  auto *check = dynamic_cast<TDBCheckConstraint *>(&other);
  // A check of a field and a check of a whole table never pair, whatever their names or rules.
  if (!check || (Field == nullptr) != (check->Field == nullptr))
    return false;
  // Table checks that have no name of the database yet pair by their rule.
  if (!Field && (StoredName.empty() || check->StoredName.empty()))
    return IsSameText(Rule, check->Rule);
  return IsSameText(GetName(), check->GetName());
}

bool TDBCheckConstraint::Differences(TDBMatchableObject &other) {
  auto *check = dynamic_cast<TDBCheckConstraint *>(&other);
  return check && (!IsSameText(Rule, check->Rule) || !IsSameText(Message, check->Message) ||
                   !IsSameText(Kind, check->Kind));
}

// ---------------------------------------------------------------------------
// Tables

TDBTableDefinition::TDBTableDefinition(TDatabase *database, std::string name) : Database(database) {
  Name = std::move(name);
}

TDBTableDefinition::~TDBTableDefinition() {
  // Fields and keys are cut loose before anything is freed. Otherwise their destructors would edit
  // this table's lists during the loops below, and a field would also free its check.
  for (TDBFieldDefinition *field : Fields)
    field->Table = nullptr;
  for (TDBForeignKeyConstraint *key : ForeignKeys)
    key->Table = nullptr;
  std::vector<TDBFieldDefinition *> fields;
  fields.swap(Fields);
  for (TDBFieldDefinition *field : fields)
    delete field;
  // Indexes, keys and checks still hold pointers to the freed fields at this point. This works
  // because their destructors don't follow those pointers, and it has to stay so.
  for (TDBIndexDefinition *index : Indexes)
    delete index;
  std::vector<TDBForeignKeyConstraint *> keys;
  keys.swap(ForeignKeys);
  for (TDBForeignKeyConstraint *key : keys)
    delete key;
  for (TDBCheckConstraint *check : Checks)
    delete check;
}

bool TDBTableDefinition::Matches(TDBMatchableObject &other) {
  auto *table = dynamic_cast<TDBTableDefinition *>(&other);
  return table && IsSameText(Name, table->Name);
}

// Matched tables always count as different, so MatchLists marks each such pair msChanged and the
// caller must compare their contents itself.
bool TDBTableDefinition::Differences(TDBMatchableObject &other) {
  (void)other;
  return true;
}

int TDBTableDefinition::GetMaxNameLength() {
  if (!Database)
    return -1;
  return Database->GetMaxNameLength(IsSyncTable() ? nkSyncTable : nkTable);
}

std::string TDBTableDefinition::GetDBName() {
  if (Database && Database->External())
    return GetOriginalName();
  return TDBNamedObject::GetDBName();
}

void TDBTableDefinition::BuildDependencies() {
  // A tree once built is kept, so later changes in the database don't show until Dependencies is
  // reset.
  if (Dependencies)
    return;
  TDBImplementation *driver = DriverOf(Database);
  // The plain node used without a driver collects nothing, which leaves a tree of just the root.
  Dependencies = driver ? driver->CreateDependency(nullptr, GetDBName(), DependencyRootKind())
                        : std::make_unique<TDBDependency>(nullptr, nullptr, GetDBName(), DependencyRootKind());
  std::vector<TDBDependency *> pending{Dependencies.get()};
  // Walks the tree with a stack of its own instead of recursion. It ends when no node yields
  // further children, so CollectDependents must not go round in circles.
  while (!pending.empty()) {
    TDBDependency *node = pending.back();
    pending.pop_back();
    // Children a node already has are freed first, so that collecting doesn't list them twice.
    for (TDBDependency *child : node->Children)
      delete child;
    node->Children.clear();
    node->CollectDependents(node->Children);
    // Pushed in reverse so the first child is popped next: with children A and B, the whole
    // subtree of A is filled before B.
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
      pending.push_back(*it);
  }
}

bool TDBTableDefinition::IsSystemTable() const { return Name.compare(0, 4, "BRN$") == 0; }

bool TDBTableDefinition::IsSyncTable() const { return !Name.empty() && Name.back() == '$'; }

bool TDBTableDefinition::IsSynchronized() const {
  // The flag alone is not enough: without an open project, or for a BRN$ table, the answer is
  // false.
  return DatabaseServices().ProjectIsOpen() && Synchronized && !IsSystemTable();
}

// PERSON gives PERSON$, a name that IsSyncTable recognises. The sign is added after any
// shortening, so the result can be one character longer than the table name limit.
std::string TDBTableDefinition::GetSyncTableName() { return GetDBName() + "$"; }

TDBFieldDefinition *TDBTableDefinition::FindField(std::string_view name) const {
  for (TDBFieldDefinition *field : Fields)
    if (IsSameText(field->Name, name))
      return field;
  return nullptr;
}

// Compares the name as the database holds it, which can differ from Name when that was shortened
// or the database is external.
TDBFieldDefinition *TDBTableDefinition::FindFieldByDBName(std::string_view name) const {
  for (TDBFieldDefinition *field : Fields)
    if (IsSameText(field->GetDBName(), name))
      return field;
  return nullptr;
}

TDBIndexDefinition *TDBTableDefinition::FindIndex(std::string_view name) const {
  for (TDBIndexDefinition *index : Indexes)
    if (IsSameText(index->Name, name))
      return index;
  return nullptr;
}

// Null is a valid argument and finds the first check that belongs to the whole table.
TDBCheckConstraint *TDBTableDefinition::FindCheck(const TDBFieldDefinition *field) const {
  for (TDBCheckConstraint *check : Checks)
    if (check->Field == field)
      return check;
  return nullptr;
}

TDBIndexDefinition *TDBTableDefinition::GetPrimaryKeyIndex() const {
  for (TDBIndexDefinition *index : Indexes)
    if (IsSameText(index->ConstraintKind, "PRIMARY KEY"))
      return index;
  return nullptr;
}

int TDBTableDefinition::CountKeyFields() const {
  return int(std::count_if(Fields.begin(), Fields.end(), [](TDBFieldDefinition *f) { return f->Options->PrimaryKey; }));
}

int TDBTableDefinition::GetFieldDataSetType(std::string_view name, int defaultType) {
  TDBFieldDefinition *field = FindFieldByDBName(name);
  return field && Database ? Database->GetDataSetFieldType(field, defaultType) : defaultType;
}

// The driver is asked once and the answer kept, including the false given when there is no driver.
// Code that adds or deletes rows must clear EmptyKnown to get a fresh answer.
bool TDBTableDefinition::IsEmpty() {
  if (!EmptyKnown) {
    TDBImplementation *driver = DriverOf(Database);
    EmptyCache = driver && driver->IsTableEmpty(*this);
    EmptyKnown = true;
  }
  return EmptyCache;
}

void TDBTableDefinition::ClearFields() { Fields.clear(); }

void TDBTableDefinition::CopyFieldsTo(TDBTableDefinition &target) {
  TDBDataTypeManager *manager = target.Database ? target.Database->GetDataTypeManager() : nullptr;
  if (!manager)
    return;
  // Walks a copy of the list, because a new field lists itself in its table and Fields would grow
  // during the loop if target were this table.
  std::vector<TDBFieldDefinition *> fields = Fields;
  for (TDBFieldDefinition *field : fields)
    field->CopyTo(*manager->CreateField(&target));
}

namespace {

// Dependents go before the object they rely on: if view B uses view A, B is removed first, then A.
void RemoveDepthFirst(TDBDependency &node, TSQLScript &script) {
  for (TDBDependency *child : node.Children)
    RemoveDepthFirst(*child, script);
  node.ScriptRemove(script);
}

// The opposite order, since an object can be made again only once what it relies on exists: A,
// then B.
void RestoreFromTheTop(TDBDependency &node, TSQLScript &script) {
  node.ScriptRestore(script);
  for (TDBDependency *child : node.Children)
    RestoreFromTheTop(*child, script);
}

} // namespace

void TDBTableDefinition::ScriptRemoveDependencies(TSQLScript &script) {
  BuildDependencies();
  if (!HasDependents())
    return;
  script.AddComment("remove dependencies");
  // Starts at the children, as the root stands for this table itself and must not be dropped by
  // this script.
  for (TDBDependency *child : Dependencies->Children)
    RemoveDepthFirst(*child, script);
  script.AddSeparator();
}

// Doesn't build the tree but uses the one left by ScriptRemoveDependencies. By now the dependents
// may be gone from the database, so a tree built here could miss them; with no tree, nothing is
// written.
void TDBTableDefinition::ScriptRestoreDependencies(TSQLScript &script) {
  if (!HasDependents())
    return;
  script.AddComment("restore dependencies");
  script.AddSeparator();
  for (TDBDependency *child : Dependencies->Children)
    RestoreFromTheTop(*child, script);
}

// ---------------------------------------------------------------------------
// Queries


TDBQueryDefinition::~TDBQueryDefinition() { ClearQuery(); }

int TDBQueryDefinition::GetMaxNameLength() { return Database ? Database->GetMaxNameLength(nkQuery) : -1; }

// The destructor relies on this running before the base class destructor, which deletes whatever
// is left in Fields and would free fields that a parsed query merely borrows from their tables.
void TDBQueryDefinition::ClearQuery() {
  // The fields of a described query belong to it; those of a parsed query
  // belong to their tables.
  std::vector<TDBFieldDefinition *> fields;
  fields.swap(Fields);
  for (TDBFieldDefinition *field : fields)
    if (field->Table == this) {
      // With Table null, the field's destructor leaves this definition's lists alone.
      field->Table = nullptr;
      delete field;
    }
  Query.reset();
}

void TDBQueryDefinition::Parse() {
  // Clearing comes before the tests, so a query that can't be parsed ends up with no fields and no
  // model rather than the old ones.
  ClearQuery();
  TSQLQueryParser *parser = foundation::FindService<TSQLQueryParser>();
  if (SQL.empty() || !Database || !parser || !DatabaseServices().ProjectIsOpen())
    return;
  bool native = DatabaseServices().StoredQueryKind(Name) == 2;
  Query = parser->ParseQuery(*Database, SQL, native);
  if (!Query)
    return;
  // Computed columns come as null and are skipped, so positions in Fields can differ from the
  // result columns: three columns with a computed second one give two fields.
  for (TDBFieldDefinition *field : Query->ResultTableFields())
    if (field)
      Fields.push_back(field);
}

// ---------------------------------------------------------------------------
// Dependencies and matching

TDBDependency::TDBDependency(TDBImplementation *driver, TDBDependency *parent, std::string objectName, uint8_t kind)
    : Driver(driver), Parent(parent), ObjectName(std::move(objectName)), Kind(kind) {}

// Each node owns its children, so deleting the root frees the whole tree.
TDBDependency::~TDBDependency() {
  for (TDBDependency *child : Children)
    delete child;
}

void MatchLists(const std::vector<TDBMatchableObject *> &first, const std::vector<TDBMatchableObject *> &second,
                std::vector<std::unique_ptr<TMatchResult>> &results) {
  // The flags live in the objects and may still be set from an earlier match, which would hide
  // unmatched objects below.
  for (TDBMatchableObject *object : first)
    object->Matched = false;
  for (TDBMatchableObject *object : second)
    object->Matched = false;
  // The search doesn't stop at the first hit, so an object that matches two others appears in two
  // results, and its Remark is that of the last comparison.
  for (TDBMatchableObject *p : first)
    for (TDBMatchableObject *q : second)
      if (p->Matches(*q)) {
        p->Matched = q->Matched = true;
        // Cleared before Differences runs, because that writes a remark only when it finds
        // something.
        p->Remark.clear();
        q->Remark.clear();
        results.push_back(std::make_unique<TMatchResult>(p, q, p->Differences(*q) ? msChanged : msUnchanged));
      }
  // Matching A, B against B, C gives the pair B first, then A as msFirstOnly and C as
  // msSecondOnly. The results point to the objects without owning them, so both lists' objects
  // must outlive them.
  for (TDBMatchableObject *p : first)
    if (!p->Matched)
      results.push_back(std::make_unique<TMatchResult>(p, nullptr, msFirstOnly));
  for (TDBMatchableObject *q : second)
    if (!q->Matched)
      results.push_back(std::make_unique<TMatchResult>(nullptr, q, msSecondOnly));
}

} // namespace bravel::database
