// The schema diagram's model and the relationship designer's stored form.
#include "dbdesign/SchemaDesigner.h"

#include <algorithm>
#include <exception>

#include "database/DBImplementation.h"
#include "database/DataTypeManager.h"
#include "database/DatabaseServices.h"
#include "database/Messages.h"
#include "database/SQLScript.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/query/QueryServices.h"
#include "database/query/SQLObjects.h"
#include "dbdesign/Messages.h"
#include "foundation/CriticalSection.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

using database::TDBFieldDefinition;
using database::TDBForeignKeyConstraint;
using database::TDBTableDefinition;

namespace {

// Section names of the stored diagram, shared by SaveModel and LoadModel. The first section holds
// a Count with one Name and Alias pair per box, the second holds just the number of relations, and
// the third is a prefix: relation 3 is kept in "Schema Relation3", with no space before the
// number. Diagrams saved earlier are found by these exact texts, so changing one would load them
// without their tables or relations.
constexpr const char SchemaTables[] = "Schema Tables";
constexpr const char SchemaRelations[] = "Schema Relations";
constexpr const char SchemaRelation[] = "Schema Relation";
// Sections "Schema Relation" 0 to this are erased before every save.
constexpr int ErasedRelationSections = 1000;

// Decides which rows may be hidden: BRN$ counts at any position of the name, but in capitals only.
// StartsSystem serves the sort order instead and wants the prefix, in any letter case.
bool IsSystemRow(const std::string &name) { return name.find("BRN$") != std::string::npos; }
bool StartsSystem(const std::string &name) { return rtl::UpperCase(name).rfind("BRN$", 0) == 0; }

// Destroys the object as well as its list entry, so every raw pointer to it is dead afterwards.
// Callers clear selections and relations that refer to the item first. An item that is not in the
// list changes nothing.
template <typename T> void EraseFrom(std::vector<std::unique_ptr<T>> &list, const T *item) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const std::unique_ptr<T> &entry) { return entry.get() == item; }),
             list.end());
}

// The name the database uses for the field, or the row's own name when no field definition stands
// behind the row. Key matching goes through here so that both kinds of row can be compared.
std::string FieldName(const TSchemaField *row) { return row->Field ? row->Field->Name : row->Name; }

} // namespace

const char *RelationKindText(int kind) {
  switch (kind) {
  case rkOneToOne:
    return msg::KindOneToOne;
  case rkOneToMany:
    return msg::KindOneToMany;
  default:
    return msg::KindIndeterminate;
  }
}

bool TSchemaField::IsPrimaryKey() const { return Field && Field->Options && Field->Options->PrimaryKey; }

// ---------------------------------------------------------------------------
// Boxes

TSchemaTable::TSchemaTable(TSchemaDesigner &designer, std::string sourceName, std::string sourceAlias)
    : Designer(designer), SourceName(std::move(sourceName)), SourceAlias(std::move(sourceAlias)) {
  // A first value only: LoadSource may replace SourceName by the name the definition carries,
  // which is why AddTable and LoadModel set Alias again after loading.
  Alias = Caption();
}

TSchemaTable::~TSchemaTable() = default;

// Searches Fields, not Rows, so a system field that is currently hidden is still found and its
// links can be built. The comparison ignores letter case; an empty name finds nothing.
TSchemaField *TSchemaTable::FindFieldRow(const std::string &name) const {
  if (name.empty())
    return nullptr;
  for (const auto &row : Fields)
    if (rtl::SameText(row->Name, name))
      return row.get();
  return nullptr;
}

// The position among the displayed rows, which drives the drawing. A hidden row is in Fields but
// not in Rows and gives -1.
int TSchemaTable::RowIndex(const TSchemaField *row) const {
  auto at = std::find(Rows.begin(), Rows.end(), row);
  return at == Rows.end() ? -1 : int(at - Rows.begin());
}

// Orders the displayed rows: "*" first, then ordinary fields by their position in the table, then
// system fields by name. Fields keeps its loading order, since only the non-owning Rows list is
// sorted.
void TSchemaTable::SortFieldRows() {
  for (TSchemaField *row : Rows)
    if (row->Field && row->Field->Options)
      row->Ordinal = row->Field->Options->Position;
  // When all rows have a field and share one ordinal, the positions say nothing and the list stays
  // as loaded. A single differing neighbour, or a row without a field, is enough to sort.
  bool unordered = false;
  for (size_t i = 0; i + 1 < Rows.size(); ++i)
    if (!Rows[i]->Field || !Rows[i + 1]->Field || Rows[i]->Ordinal != Rows[i + 1]->Ordinal)
      unordered = true;
  if (Rows.size() < 2 || !unordered)
    return;
  // The sort is stable, so rows with equal ordinals keep their relative order. With positions ID
  // 0, BRN$X 1 and NAME 2, the result is ID, NAME, BRN$X, because the system test comes before the
  // ordinal.
  std::stable_sort(Rows.begin(), Rows.end(), [](const TSchemaField *a, const TSchemaField *b) {
    if (a->Name == "*" || b->Name == "*")
      return a->Name == "*" && b->Name != "*";
    const bool systemA = StartsSystem(a->Name), systemB = StartsSystem(b->Name);
    if (systemA && systemB)
      return rtl::UpperCase(a->Name) < rtl::UpperCase(b->Name);
    // Exactly one of the two is a system field here; a goes first when b is that one.
    if (systemA != systemB)
      return systemB;
    return a->Ordinal < b->Ordinal;
  });
}

// Fails for a hidden row and for a box without a place yet, leaving rect untouched. The row's
// rectangle depends on the scroll position in TopIndex as well as on the box's bounds.
bool TSchemaTable::GetRowRect(const TSchemaField *row, TSchemaRect &rect) const {
  const int index = RowIndex(row);
  if (index < 0 || !Placed)
    return false;
  rect = LinkRowRect(Bounds, index, TopIndex);
  return true;
}

std::vector<TSchemaField *> TSchemaTable::SelectedRows() const {
  std::vector<TSchemaField *> rows;
  for (TSchemaField *row : Rows)
    if (row->Selected)
      rows.push_back(row);
  return rows;
}

// Goes over Fields rather than Rows, so that a row hidden while it was selected does not come back
// selected.
void TSchemaTable::ClearRowSelection() {
  for (const auto &row : Fields)
    row->Selected = false;
}

// ---------------------------------------------------------------------------
// Links and relations

bool TSchemaLink::GetLinkPoints(TLinkPoints &points) const {
  // Both ends need a rectangle, so a link to a hidden row or to an unplaced box has no points.
  // HitTest then answers false, and such a link cannot be picked with the mouse.
  if (!Relation || !PrimaryField || !RelatedField)
    return false;
  TSchemaRect primary, related;
  if (!Relation->PrimaryTable->GetRowRect(PrimaryField, primary) ||
      !Relation->RelatedTable->GetRowRect(RelatedField, related))
    return false;
  points = LinkPoints(Relation->PrimaryTable->Bounds, primary, Relation->RelatedTable->Bounds, related);
  return true;
}

bool TSchemaLink::HitTest(int x, int y) const {
  TLinkPoints points;
  return GetLinkPoints(points) && LinkHit(points, x, y);
}

// Finds the foreign key this relation stands for by comparing field names, as no key is stored in
// the relation itself. Without a definition the diagram's own copy of the related table is
// searched; passing a freshly read one asks the database's present state instead. The result
// belongs to the definition searched and depends on the current Links, so it must be looked up
// before the links are replaced.
TDBForeignKeyConstraint *TSchemaRelation::FindForeignKey(TDBTableDefinition *definition) const {
  if (!PrimaryTable->IsTableSource() || !RelatedTable->IsTableSource())
    return nullptr;
  if (!definition)
    definition = RelatedTable->Definition.get();
  for (TDBForeignKeyConstraint *key : definition->ForeignKeys) {
    // The key has to point to the primary table and pair each of its fields with a referenced one.
    // A key with no fields is passed over, since the test below would accept it without comparing
    // anything.
    if (!rtl::SameText(key->ReferencedTable, PrimaryTable->Definition->Name) || key->Fields.empty() ||
        size_t(key->ReferencedFields.Count()) != key->Fields.size())
      continue;
    // Every field pair of the key needs a link, in whatever order the links stand. A key on (A, B)
    // is not matched by a link for A alone, while links for A, B and C do match it.
    bool covered = true;
    for (size_t i = 0; covered && i < key->Fields.size(); ++i)
      covered = std::any_of(Links.begin(), Links.end(), [&](const std::unique_ptr<TSchemaLink> &link) {
        return rtl::SameText(FieldName(link->PrimaryField), key->ReferencedFields[int(i)]) &&
               rtl::SameText(FieldName(link->RelatedField), key->Fields[i]->Name);
      });
    if (covered)
      return key;
  }
  return nullptr;
}

bool TSchemaRelation::IsPrimaryUnique() const {
  std::vector<TSchemaField *> rows;
  for (const auto &link : Links)
    rows.push_back(link->PrimaryField);
  return TSchemaDesigner::IsUniqueKey(rows);
}

bool TSchemaRelation::IsRelatedUnique() const {
  std::vector<TSchemaField *> rows;
  for (const auto &link : Links)
    rows.push_back(link->RelatedField);
  return TSchemaDesigner::IsUniqueKey(rows);
}

// Without a foreign key the kind stays open, whatever the fields look like. With a key,
// ORDERS.CUSTOMER_ID referring to CUSTOMERS.ID is one to many, because CUSTOMER_ID repeats; it
// becomes one to one only if the related side is unique too.
int TSchemaRelation::GetRelationKind() const {
  if (!FindForeignKey())
    return rkIndeterminate;
  return IsPrimaryUnique() && IsRelatedUnique() ? rkOneToOne : rkOneToMany;
}

// Takes the two rows in either order and swaps them when they sit in the opposite tables. Both
// must be non-null. The relation owns the new link, and the returned pointer lives until Links is
// cleared or the relation is freed.
TSchemaLink *TSchemaRelation::AddLink(TSchemaField *primaryField, TSchemaField *relatedField, uint8_t joinKind) {
  auto fits = [&] { return primaryField->Table == PrimaryTable && relatedField->Table == RelatedTable; };
  if (!fits())
    std::swap(primaryField, relatedField);
  // Still no fit after the swap means that at least one row belongs to a box outside this
  // relation. Storing it would break the rule that PrimaryField lies in PrimaryTable and
  // RelatedField in RelatedTable.
  if (!fits())
    throw rtl::Exception(std::string(msg::CannotCreateSchemaLink) + PrimaryTable->Alias + " " + RelatedTable->Alias);
  auto link = std::make_unique<TSchemaLink>();
  link->Relation = this;
  link->PrimaryField = primaryField;
  link->RelatedField = relatedField;
  link->JoinKind = joinKind;
  Links.push_back(std::move(link));
  return Links.back().get();
}

// ---------------------------------------------------------------------------
// The designer

TSchemaDesigner::TSchemaDesigner(TSchemaDesignerHost &host) : FHost(host) {}

// Relations and their links hold raw pointers to boxes and rows, so they go before the tables that
// own those.
TSchemaDesigner::~TSchemaDesigner() {
  Relations.clear();
  Tables.clear();
}

// Looks up the displayed alias, not the source name: two boxes of one table differ only there.
// Letter case is ignored.
TSchemaTable *TSchemaDesigner::FindTable(const std::string &alias) const {
  for (const auto &table : Tables)
    if (rtl::SameText(table->Alias, alias))
      return table.get();
  return nullptr;
}

// Direction does not matter: a relation from b to a is found for (a, b) as well. Callers that
// create relations ask here first, which keeps a pair of boxes to one relation.
TSchemaRelation *TSchemaDesigner::FindRelation(TSchemaTable *a, TSchemaTable *b) const {
  for (const auto &relation : Relations)
    if ((relation->PrimaryTable == a && relation->RelatedTable == b) ||
        (relation->PrimaryTable == b && relation->RelatedTable == a))
      return relation.get();
  return nullptr;
}

std::vector<TSchemaLink *> TSchemaDesigner::GetTableLinks(TSchemaTable *table) const {
  std::vector<TSchemaLink *> links;
  for (const auto &relation : Relations)
    if (relation->PrimaryTable == table || relation->RelatedTable == table)
      for (const auto &link : relation->Links)
        links.push_back(link.get());
  return links;
}

namespace {

// A stored query of the open project as a source: a definition whose
// fields are the query's result columns (its ports); nullptr when the
// project has no query of the name or its statement does not read.
std::unique_ptr<TDBTableDefinition> QuerySourceDefinition(database::TDatabase &database, const std::string &name) {
  std::string sql;
  int kind = 0;
  if (!database::query::QueryServices().FindProjectQuery(name, sql, kind))
    return nullptr;
  // Loading the statement into a temporary query is what yields its ports. Only their names are
  // copied into the definition, so the query can be dropped at the end.
  database::query::TSQLQuery query(&database, name, nullptr);
  try {
    query.Load(sql, false);
  } catch (const std::exception &) {
    return nullptr;
  }
  // A source without result columns would be a box with nothing to link, so it is treated like a
  // query that was not found.
  if (query.Ports.empty())
    return nullptr;
  auto definition = std::make_unique<database::TDBQueryDefinition>(&database, query.Definition->Name);
  // Each field joins the definition's list as it is made; the definition
  // frees them.
  for (const auto &port : query.Ports)
    (new TDBFieldDefinition(definition.get(), &database))->Name = port->Name;
  return definition;
}

} // namespace

// Reads the box's source again, first as a table and then as a stored query of that name. All rows
// are destroyed at the start, so links to them must already be gone; TableChanged clears them
// before calling. On false the box has no rows and no definition but keeps its SourceName, which
// lets a later call try again.
bool TSchemaDesigner::LoadSource(TSchemaTable &table) {
  database::TDatabase *database = GetDatabase();
  // Rows and their Field pointers refer into the definition, so they are emptied before it is
  // released.
  table.Fields.clear();
  table.Rows.clear();
  table.Definition.reset();
  table.IsQuery = false;
  if (!database)
    return false;
  auto definition = std::make_unique<TDBTableDefinition>(database, table.SourceName);
  try {
    // The load's answer says nothing of success: a failure raises.
    if (!database->TableExists(*definition)) {
      definition = QuerySourceDefinition(*database, table.SourceName);
      if (!definition)
        return false;
      table.IsQuery = true;
    } else {
      database->LoadTableDefinition(*definition, true, true);
    }
  } catch (const std::exception &) {
    // An unreachable database: the box stays, drawn as missing.
    return false;
  }
  // The definition's own spelling of the name replaces the one asked for. Callers must refresh
  // Alias after this.
  table.SourceName = definition->Name;
  table.Definition = std::move(definition);
  for (TDBFieldDefinition *field : table.Definition->Fields) {
    auto row = std::make_unique<TSchemaField>();
    row->Table = &table;
    row->Name = field->Name;
    row->Field = field;
    // Fields owns every row, hidden ones included, while Rows lists just those on display. The raw
    // pointer taken here stays valid after the move below, as moving a unique_ptr does not move
    // the object.
    if (!IsSystemRow(row->Name) || FHost.ShowSystemFields())
      table.Rows.push_back(row.get());
    table.Fields.push_back(std::move(row));
  }
  table.SortFieldRows();
  return true;
}

// Adds a box and gives it an alias of its own. If ORDERS and ORDERS_1 are already on the diagram,
// adding ORDERS again yields ORDERS_2. The box joins Tables only after its source has loaded, so
// the exception for an unknown name leaves the diagram unchanged.
TSchemaTable *TSchemaDesigner::AddTable(const std::string &name) {
  std::string alias = name;
  for (int n = 1; FindTable(alias); ++n)
    alias = name + "_" + std::to_string(n);
  // SourceAlias stays empty while the alias equals the name; a non-empty one marks a box that
  // needed a different name.
  auto table = std::make_unique<TSchemaTable>(*this, name, alias == name ? std::string() : alias);
  if (!LoadSource(*table))
    throw rtl::Exception(rtl::Format("The table \"%s\" does not exist.", name));
  if (alias != name)
    table->SourceAlias = alias;
  table->Alias = table->Caption();
  std::vector<TBoxBounds> boxes;
  for (const auto &box : Tables)
    boxes.push_back(box->Bounds);
  const TSchemaPoint at = CascadePosition(boxes);
  table->Bounds = {at.X + 2, at.Y, 100, 100};
  table->Placed = true;
  Tables.push_back(std::move(table));
  SetModified();
  FHost.Invalidate();
  return Tables.back().get();
}

// Removes the box and each relation that touches it. The foreign keys are looked up first, and if
// there are any the user is asked once for all of them. False means the user refused or a key
// could not be dropped, and the box then stays.
bool TSchemaDesigner::RemoveTable(TSchemaTable *table) {
  std::vector<TSchemaRelation *> touching;
  std::vector<std::string> keys;
  for (const auto &relation : Relations)
    if (relation->PrimaryTable == table || relation->RelatedTable == table) {
      // Collected first, because FreeRelation erases from Relations and would invalidate a loop
      // running over it.
      touching.push_back(relation.get());
      if (TDBForeignKeyConstraint *key = relation->FindForeignKey())
        keys.push_back(key->Name);
    }
  // The foreign keys go from the database only when the user says so.
  if (!keys.empty()) {
    std::string list;
    for (const std::string &key : keys)
      list += (list.empty() ? "" : ", ") + key;
    if (!FHost.AskYesNo(rtl::Format(msg::RemoveTableKeys, table->Caption(), list)))
      return false;
    for (TSchemaRelation *relation : touching)
      if (relation->FindForeignKey() && !DropForeignKey(*relation))
        return false;
  }
  for (TSchemaRelation *relation : touching)
    FreeRelation(relation);
  if (FSelected == table)
    FSelected = nullptr;
  // Comes last: the relations freed above still pointed to this box.
  EraseFrom(Tables, table);
  FHost.Invalidate();
  SetModified();
  return true;
}

// Only the diagram's side of a rename; nothing is written to the database. Links need no change,
// since they hold pointers to the rows and not the table's name.
void TSchemaDesigner::RenameTable(TSchemaTable *table, const std::string &newName) {
  const std::string oldName = table->SourceName;
  table->Alias = newName;
  table->SourceName = newName;
  if (table->Definition)
    table->Definition->Name = newName;
  // An alias built from the old name follows the rename and keeps its ending: with ORDERS renamed
  // to SALES, Orders_1 becomes SALES_1. Both sides are upper-cased for the test, and the rest is
  // cut by the old name's length.
  if (!table->SourceAlias.empty() && rtl::UpperCase(table->SourceAlias).rfind(rtl::UpperCase(oldName), 0) == 0) {
    table->SourceAlias = newName + table->SourceAlias.substr(oldName.size());
    table->Alias = table->SourceAlias;
  }
  FHost.Invalidate();
  SetModified();
}

void TSchemaDesigner::FreeRelation(TSchemaRelation *relation) {
  if (!relation)
    return;
  // The selected link may be one of those about to be destroyed. SelectedLink has to search while
  // the relation still exists, so this stands before the erase.
  if (TSchemaLink *link = SelectedLink(); link && link->Relation == relation)
    FSelected = nullptr;
  EraseFrom(Relations, relation);
}

// Removes the whole relation with all its links, not just the one passed in. The link pointer is
// dead after a true result. When the foreign key cannot be dropped, nothing on the diagram
// changes.
bool TSchemaDesigner::RemoveLink(TSchemaLink *link) {
  if (!link)
    return false;
  TSchemaRelation *relation = link->Relation;
  // A relationship whose foreign key the database keeps stays.
  if (relation && relation->FindForeignKey() && !DropForeignKey(*relation))
    return false;
  FreeRelation(relation);
  FHost.Invalidate();
  SetModified();
  return true;
}

// FSelected is an untyped pointer that may outlive its object. It is never dereferenced directly:
// SelectedTable and SelectedLink compare its address with the living boxes and links, and an
// address that matches none is dropped here.
void TSchemaDesigner::ValidateSelection() {
  if (!FSelected)
    return;
  if (SelectedTable() || SelectedLink())
    return;
  FSelected = nullptr;
}

TSchemaTable *TSchemaDesigner::SelectedTable() const {
  for (const auto &table : Tables)
    if (table.get() == FSelected)
      return table.get();
  return nullptr;
}

TSchemaLink *TSchemaDesigner::SelectedLink() const {
  for (const auto &relation : Relations)
    for (const auto &link : relation->Links)
      if (link.get() == FSelected)
        return link.get();
  return nullptr;
}

void TSchemaDesigner::Select(void *item) {
  if (item == FSelected)
    return;
  ValidateSelection();
  // Row selections belong to the selected box, so they are cleared when the selection moves
  // elsewhere.
  if (TSchemaTable *old = SelectedTable())
    old->ClearRowSelection();
  FSelected = item;
  FHost.Invalidate();
}

void TSchemaDesigner::DeleteSelected() {
  if (TSchemaLink *link = SelectedLink()) {
    FSelected = nullptr;
    RemoveLink(link);
  } else if (TSchemaTable *table = SelectedTable()) {
    FSelected = nullptr;
    // RemoveTable may refuse; the box still exists then and gets its selection back.
    if (!RemoveTable(table))
      FSelected = table;
  }
}

TSchemaLink *TSchemaDesigner::LinkAt(int x, int y) const {
  for (const auto &relation : Relations)
    for (const auto &link : relation->Links)
      if (link->HitTest(x, y))
        return link.get();
  return nullptr;
}

// Hidden rows were kept in Fields, so they can be shown again without reading the table and their
// links stay intact. The row objects survive both directions; only the Rows list gains or loses
// the pointer.
void TSchemaDesigner::SystemFieldsVisibilityChanged() {
  const bool show = FHost.ShowSystemFields();
  for (const auto &table : Tables)
    for (const auto &row : table->Fields) {
      if (!IsSystemRow(row->Name))
        continue;
      auto at = std::find(table->Rows.begin(), table->Rows.end(), row.get());
      if (show && at == table->Rows.end())
        table->Rows.push_back(row.get());
      else if (!show && at != table->Rows.end())
        table->Rows.erase(at);
    }
  FHost.Invalidate();
}

namespace {

// Keeps the host's modified flag over a change made elsewhere.
class TKeepModified {
public:
  // Takes the flag on construction and puts it back on destruction, so it covers each way out of
  // the scope, exceptions included.
  explicit TKeepModified(TSchemaDesignerHost &host) : FHost(host), FWas(host.GetModified()) {}
  ~TKeepModified() { FHost.SetModified(FWas); }

private:
  TSchemaDesignerHost &FHost;
  bool FWas;
};

} // namespace

// A rename or removal changes what the diagram stores: it is marked
// modified, so that the stored diagram does not keep the old name.
void TSchemaDesigner::TableRenamed(const std::string &oldName, const std::string &newName) {
  for (auto at = Tables.rbegin(); at != Tables.rend(); ++at)
    if (rtl::SameText((*at)->SourceName, oldName))
      RenameTable(at->get(), newName);
}

// The table is already gone from the database, so this neither asks the user nor drops keys,
// unlike RemoveTable. Several boxes may show the same table and all of them go.
void TSchemaDesigner::TableRemoved(const std::string &name) {
  // Counts down by index because EraseFrom shifts the entries behind the erased one; those have
  // been visited already.
  for (size_t i = Tables.size(); i-- > 0;) {
    TSchemaTable *table = Tables[i].get();
    if (!rtl::SameText(table->SourceName, name))
      continue;
    std::vector<TSchemaRelation *> touching;
    for (const auto &relation : Relations)
      if (relation->PrimaryTable == table || relation->RelatedTable == table)
        touching.push_back(relation.get());
    for (TSchemaRelation *relation : touching)
      FreeRelation(relation);
    if (FSelected == table)
      FSelected = nullptr;
    EraseFrom(Tables, table);
    SetModified();
  }
  FHost.Invalidate();
}

// Reloads each box of the table after its structure changed elsewhere. LoadSource destroys the
// rows, so the links are noted by field name, cleared, and built again on the new rows. A link
// whose field has disappeared is dropped, and a relation left without links is freed.
void TSchemaDesigner::TableChanged(const std::string &name) {
  TKeepModified keep(FHost);
  for (const auto &box : Tables) {
    TSchemaTable *table = box.get();
    if (!rtl::SameText(table->SourceName, name))
      continue;
    // The links of the box by their field names, rebuilt on the new rows.
    struct TStored {
      TSchemaRelation *Relation;
      std::vector<TKeptRelation::TLinkNames> Links;
    };
    std::vector<TStored> stored;
    // The selected link is about to be destroyed, so the selection is given up while the link can
    // still be recognised.
    if (TSchemaLink *link = SelectedLink();
        link && (link->Relation->PrimaryTable == table || link->Relation->RelatedTable == table))
      FSelected = nullptr;
    for (const auto &relation : Relations) {
      if (relation->PrimaryTable != table && relation->RelatedTable != table)
        continue;
      TStored entry{relation.get(), {}};
      for (const auto &link : relation->Links)
        entry.Links.push_back({link->PrimaryField->Name, link->RelatedField->Name, link->JoinKind});
      // Must happen before LoadSource, which frees the rows these links point to.
      relation->Links.clear();
      stored.push_back(std::move(entry));
    }
    // When this fails the box has no rows, so no link below can be rebuilt and every noted
    // relation moves on to KeptRelations. SaveModel writes those out again, and the next LoadModel
    // can restore them once the table is back.
    const bool loaded = LoadSource(*table);
    for (const TStored &entry : stored) {
      for (const auto &link : entry.Links) {
        TSchemaField *primary = entry.Relation->PrimaryTable->FindFieldRow(link.PrimaryField);
        TSchemaField *related = entry.Relation->RelatedTable->FindFieldRow(link.RelatedField);
        if (primary && related)
          entry.Relation->AddLink(primary, related, uint8_t(link.JoinKind));
      }
      if (!entry.Relation->Links.empty())
        continue;
      // A table that went missing keeps its stored relations.
      if (!loaded)
        KeptRelations.push_back(
            {entry.Relation->PrimaryTable->Alias, entry.Relation->RelatedTable->Alias, entry.Links});
      FreeRelation(entry.Relation);
    }
  }
  FHost.Invalidate();
}

// Puts the boxes in one row, 100 wide with gaps of 20: their left edges are 22, 142, 262 and so
// on. LoadModel calls this before LoadLayout, so a box without a stored place keeps this one.
void TSchemaDesigner::RebuildControls() {
  int x = 20;
  for (const auto &table : Tables) {
    table->Bounds = {x + 2, 10, 100, 100};
    table->Placed = true;
    x += 100 + 20;
  }
  FHost.Invalidate();
}

// Tells whether the rows together identify one record of their table. Every row must have a field,
// and all fields must come from the same definition; an empty list is not a key.
bool TSchemaDesigner::IsUniqueKey(const std::vector<TSchemaField *> &rows) {
  if (rows.empty() || !rows[0] || !rows[0]->Field)
    return false;
  TDBTableDefinition *definition = rows[0]->Field->Table;
  for (TSchemaField *row : rows)
    if (!row || !row->Field || row->Field->Table != definition)
      return false;
  // One field that is unique by itself makes any combination with it unique, so a single hit is
  // enough.
  for (TSchemaField *row : rows)
    if (row->Field->IsUniqueIndexed())
      return true;
  // Otherwise the rows must include the complete primary key. With a key on (A, B), the row A
  // alone fails, while A, B and C pass. A table without a primary key leaves the count at 0 and
  // fails too.
  int keys = 0;
  for (TDBFieldDefinition *field : definition->Fields) {
    if (!field->Options || !field->Options->PrimaryKey)
      continue;
    ++keys;
    if (std::none_of(rows.begin(), rows.end(), [&](TSchemaField *row) { return row->Field == field; }))
      return false;
  }
  return keys > 0;
}

// Note the argument order: the related field's name comes before the primary one. Blank names
// return before anything is created, so empty grid rows do no harm. The relation for the pair is
// made on demand and remains, without a link, when one of the fields does not exist.
TSchemaLink *TSchemaDesigner::CreateLinkByNames(TSchemaTable *primaryTable, TSchemaTable *relatedTable,
                                                uint8_t joinKind, const std::string &relatedFieldName,
                                                const std::string &primaryFieldName) {
  if (relatedFieldName.empty() || primaryFieldName.empty())
    return nullptr;
  TSchemaRelation *relation = FindRelation(primaryTable, relatedTable);
  if (!relation) {
    Relations.push_back(std::make_unique<TSchemaRelation>(primaryTable, relatedTable));
    relation = Relations.back().get();
  }
  TSchemaField *primary = relation->PrimaryTable->FindFieldRow(primaryFieldName);
  TSchemaField *related = relation->RelatedTable->FindFieldRow(relatedFieldName);
  if (!primary || !related)
    return nullptr;
  return relation->AddLink(primary, related, joinKind);
}

// Opens the relationship editor for two boxes and returns the first link of the result, or nullptr
// when the user gave up. If the pair is related already, answer 2 cancels, answer 1 relates a
// second box of the primary table, and any other answer edits the existing relation.
TSchemaLink *TSchemaDesigner::CreateLink(TSchemaTable *primaryTable, TSchemaTable *relatedTable) {
  TSchemaRelation *relation = FindRelation(primaryTable, relatedTable);
  bool created = false;
  if (relation) {
    const int answer = FHost.AskYesNoCancel(msg::RelationshipExists);
    if (answer == 2)
      return nullptr;
    if (answer == 1) {
      // A second box of the primary table takes the new relationship.
      TSchemaTable *second = AddTable(primaryTable->SourceName);
      // The editor is opened for the second box, so the rows the user had chosen are marked there
      // by name and unmarked in the first.
      for (const auto &row : primaryTable->Fields)
        if (TSchemaField *copy = second->FindFieldRow(row->Name))
          copy->Selected = row->Selected;
      primaryTable->ClearRowSelection();
      Relations.push_back(std::make_unique<TSchemaRelation>(second, relatedTable));
      relation = Relations.back().get();
      created = true;
      primaryTable = second;
    }
  } else {
    Relations.push_back(std::make_unique<TSchemaRelation>(primaryTable, relatedTable));
    relation = Relations.back().get();
    created = true;
  }
  const bool confirmed = FHost.EditRelationship(relation, created);
  primaryTable->ClearRowSelection();
  relatedTable->ClearRowSelection();
  // The editor may have freed the relation (a grid left empty).
  const bool alive = std::any_of(Relations.begin(), Relations.end(),
                                 [&](const std::unique_ptr<TSchemaRelation> &entry) { return entry.get() == relation; });
  // An existing relation remains even when the editor was cancelled; a new one counts only if it
  // was confirmed and has links. The test for alive must come first, as relation may point to
  // freed memory.
  if (alive && (confirmed || !created) && !relation->Links.empty())
    return relation->Links.front().get();
  if (alive && created)
    FreeRelation(relation);
  FHost.Invalidate();
  return nullptr;
}

// Ends a drag of rows from one box to another. False means the drop does not fit: the same box, a
// missing row, or "*" as the target. True says only that the drop was handled, even if the user
// then cancels the editor.
bool TSchemaDesigner::DropRows(TSchemaTable *sourceTable, TSchemaField *sourceRow, TSchemaTable *targetTable,
                               TSchemaField *targetRow) {
  if (!sourceTable || !targetTable || sourceTable == targetTable || !sourceRow || !targetRow ||
      targetRow->Name == "*")
    return false;
  targetTable->ClearRowSelection();
  targetRow->Selected = true;
  if (sourceTable->SelectedRows().empty())
    sourceRow->Selected = true;
  // The key side is the primary side.
  if (sourceTable->SelectedRows().size() == 1 && !IsUniqueKey({sourceRow}) && IsUniqueKey({targetRow})) {
    // Dragging ORDERS.CUSTOMER_ID onto CUSTOMERS.ID arrives with the key as the target; after the
    // swap CUSTOMERS is the primary table. If both rows are unique, or neither is, the direction
    // of the drag decides.
    std::swap(sourceTable, targetTable);
    std::swap(sourceRow, targetRow);
  }
  if (TSchemaLink *link = CreateLink(sourceTable, targetTable)) {
    (void)link;
    SetModified();
  }
  FHost.Invalidate();
  return true;
}

// ---------------------------------------------------------------------------
// Stored form

void TSchemaDesigner::SaveLayout(foundation::TXMLIniFile &settings) {
  for (const auto &table : Tables) {
    if (!table->Placed)
      continue;
    // Layout sections are named by the box's caption, so LoadLayout finds a place only while the
    // caption is unchanged.
    const std::string section = table->Caption();
    settings.WriteInteger(section, "Left", table->Bounds.Left);
    settings.WriteInteger(section, "Top", table->Bounds.Top);
    settings.WriteInteger(section, "Width", table->Bounds.Width);
    settings.WriteInteger(section, "Height", table->Bounds.Height);
  }
}

void TSchemaDesigner::LoadLayout(foundation::TXMLIniFile &settings) {
  for (const auto &table : Tables) {
    const std::string section = table->Caption();
    TBoxBounds &bounds = table->Bounds;
    // The present bounds serve as defaults, so a missing entry changes nothing. Sizes are raised
    // to the minimum and negative positions set to 0: a stored Left of -40 becomes 0, which keeps
    // the box reachable.
    bounds.Left = settings.ReadInteger(section, "Left", bounds.Left);
    bounds.Top = settings.ReadInteger(section, "Top", bounds.Top);
    bounds.Width = std::max(BoxMinWidth, settings.ReadInteger(section, "Width", bounds.Width));
    bounds.Height = std::max(BoxMinHeight, settings.ReadInteger(section, "Height", bounds.Height));
    bounds.Left = std::max(0, bounds.Left);
    bounds.Top = std::max(0, bounds.Top);
    table->Placed = true;
  }
}

// Writes boxes, relations and layout in the form LoadModel reads. Old relation sections are erased
// first; otherwise a relation with fewer links than before would leave stale entries behind.
void TSchemaDesigner::SaveModel(foundation::TXMLIniFile &settings) {
  settings.EraseSection(SchemaTables);
  settings.WriteInteger(SchemaTables, "Count", int(Tables.size()));
  for (size_t i = 0; i < Tables.size(); ++i) {
    settings.WriteString(SchemaTables, "Name" + std::to_string(i), Tables[i]->SourceName);
    settings.WriteString(SchemaTables, "Alias" + std::to_string(i), Tables[i]->SourceAlias);
  }
  for (int i = 0; i <= ErasedRelationSections; ++i)
    if (settings.SectionExists(SchemaRelation + std::to_string(i)))
      settings.EraseSection(SchemaRelation + std::to_string(i));
  settings.EraseSection(SchemaRelations);
  // Kept relations count as well and continue the same numbering. Leaving them out would lose the
  // relations of a table that is merely unreachable at the moment.
  const int count = int(Relations.size() + KeptRelations.size());
  settings.WriteInteger(SchemaRelations, "Count", count);
  int index = 0;
  auto write = [&](const std::string &primary, const std::string &related, auto &&links) {
    const std::string section = SchemaRelation + std::to_string(index++);
    settings.WriteString(section, "PrimaryTable", primary);
    settings.WriteString(section, "RelatedTable", related);
    // A relation without links gets no Count, which LoadModel reads as 0.
    if (links.empty())
      return;
    settings.WriteInteger(section, "Count", int(links.size()));
    for (size_t j = 0; j < links.size(); ++j) {
      settings.WriteString(section, "LinkF1" + std::to_string(j), links[j].PrimaryField);
      settings.WriteString(section, "LinkF2" + std::to_string(j), links[j].RelatedField);
      settings.WriteInteger(section, "JoinKind" + std::to_string(j), links[j].JoinKind);
    }
  };
  for (const auto &relation : Relations) {
    std::vector<TKeptRelation::TLinkNames> links;
    for (const auto &link : relation->Links)
      links.push_back({link->PrimaryField->Name, link->RelatedField->Name, link->JoinKind});
    write(relation->PrimaryTable->Alias, relation->RelatedTable->Alias, links);
  }
  for (const TKeptRelation &kept : KeptRelations)
    write(kept.PrimaryTable, kept.RelatedTable, kept.Links);
  SaveLayout(settings);
}

// Replaces the whole diagram by the stored one. Boxes come first, since relations name them by
// alias and links need their rows. Damaged entries are noted and skipped, so the rest still loads.
void TSchemaDesigner::LoadModel(foundation::TXMLIniFile &settings) {
  FSelected = nullptr;
  // Relations before tables, for the pointers they hold into the boxes' rows.
  Relations.clear();
  Tables.clear();
  KeptRelations.clear();
  const int tables = settings.ReadInteger(SchemaTables, "Count", 0);
  for (int i = 0; i < tables; ++i) {
    const std::string name = rtl::Trim(settings.ReadString(SchemaTables, "Name" + std::to_string(i), ""));
    const std::string alias = settings.ReadString(SchemaTables, "Alias" + std::to_string(i), "");
    if (name.empty()) {
      FHost.Note(rtl::Format(msg::DamagedRelationEntry, std::string(SchemaTables) + ": Name" + std::to_string(i)));
      continue;
    }
    auto table = std::make_unique<TSchemaTable>(*this, name, alias);
    // A table the database does not hold (now) keeps its box, without rows.
    LoadSource(*table);
    table->Alias = table->Caption();
    Tables.push_back(std::move(table));
  }
  const int relations = settings.ReadInteger(SchemaRelations, "Count", 0);
  for (int i = 0; i < relations; ++i) {
    const std::string section = SchemaRelation + std::to_string(i);
    TKeptRelation stored;
    stored.PrimaryTable = settings.ReadString(section, "PrimaryTable", "");
    stored.RelatedTable = settings.ReadString(section, "RelatedTable", "");
    const int links = settings.ReadInteger(section, "Count", 0);
    for (int j = 0; j < links; ++j)
      stored.Links.push_back({settings.ReadString(section, "LinkF1" + std::to_string(j), ""),
                              settings.ReadString(section, "LinkF2" + std::to_string(j), ""),
                              settings.ReadInteger(section, "JoinKind" + std::to_string(j), 0)});
    TSchemaTable *primary = FindTable(stored.PrimaryTable);
    TSchemaTable *related = FindTable(stored.RelatedTable);
    if (!primary || !related || primary == related) {
      FHost.Note(rtl::Format(msg::DamagedRelationEntry, section));
      continue;
    }
    // Without two table sources the fields cannot be bound now, so the names are kept exactly as
    // stored for the next save.
    if (!primary->IsTableSource() || !related->IsTableSource()) {
      KeptRelations.push_back(std::move(stored));
      continue;
    }
    if (!FindRelation(primary, related))
      Relations.push_back(std::make_unique<TSchemaRelation>(primary, related));
    for (const auto &link : stored.Links) {
      // The range is checked on the int before narrowing: 257 would otherwise turn into 1 as a
      // uint8_t. Values outside 0 to 2 become 0.
      const uint8_t kind = uint8_t(link.JoinKind >= 0 && link.JoinKind <= 2 ? link.JoinKind : 0);
      CreateLinkByNames(primary, related, kind, link.RelatedField, link.PrimaryField);
    }
  }
  RebuildControls();
  LoadLayout(settings);
}

// ---------------------------------------------------------------------------
// Foreign keys

std::string NewForeignKeyName(TDBTableDefinition &definition, const std::string &referencedTable) {
  // No database, or a driver that reports no limit, leads to 31 characters.
  int limit = definition.Database ? definition.Database->GetMaxNameLength(database::nkForeignKey) : -1;
  if (limit <= 0)
    limit = 31;
  const std::string base = "FK_" + definition.Name + "_" + referencedTable;
  auto used = [&](const std::string &name) {
    for (TDBForeignKeyConstraint *key : definition.ForeignKeys)
      if (rtl::SameText(key->Name, name))
        return true;
    // Index names are checked as well, so the new key does not take the name of an index of this
    // table.
    for (database::TDBIndexDefinition *index : definition.Indexes)
      if (rtl::SameText(index->Name, name))
        return true;
    return false;
  };
  // The base is shortened to make room for the suffix, never the suffix itself. With a limit of
  // 31, a base of 40 characters is first cut to 31; if that is taken, 29 characters and "_2" are
  // tried, then "_3" in the same way. The inner min keeps the length from going below zero.
  for (int n = 1;; ++n) {
    const std::string suffix = n == 1 ? "" : "_" + std::to_string(n);
    std::string name = base.substr(0, size_t(limit) - std::min(size_t(limit), suffix.size())) + suffix;
    if (!used(name))
      return name;
  }
}

namespace {

// Writes the change of one foreign key of the table: the dropped key's
// constraint goes and the added one comes, nothing else of the table is
// touched (its fields stay as they are, system fields or not). Failures
// are reported as a table update's are.
bool SaveKeyChange(TDBTableDefinition &definition, TDBForeignKeyConstraint *dropped, TDBForeignKeyConstraint *added) {
  database::TDatabase *database = definition.Database;
  if (!database)
    return false;
  // Held until the function returns, so the connection check, the script and the notifications run
  // as one unit under the database lock.
  foundation::TLockGuard lock(database::DatabaseLock());
  const std::string title = database::msg::UpdateTableTitle + definition.Name + "'";
  database->BeginLogSection(title);
  bool done = false;
  try {
    database->EnsureConnected();
    database::TDBImplementation *driver = database->GetImplementation();
    if (!driver)
      throw rtl::Exception(title);
    std::unique_ptr<database::TSQLScript> script = database->CreateScript(title);
    // From here on listeners expect an end to the change, so the inner handler reports failure to
    // them. Errors before this point, such as a failed connection, reach the outer handler, which
    // only shows them.
    database->NotifySchemaChangeStarting();
    try {
      // The drop is scripted before the add: a changed key usually keeps its name, and the old
      // constraint would still occupy it.
      if (dropped)
        driver->ScriptDropForeignKey(*dropped, *script);
      if (added)
        driver->ScriptAddForeignKey(*added, *script);
      // An empty script is not run and counts as success. A refused run is turned into an
      // exception so that it takes the same path as a driver error.
      if (script->Count() > 0 && !database->RunScript(*script, true, false))
        throw rtl::Exception(title);
    } catch (const std::exception &error) {
      driver->ReportError(database::msg::CannotUpdateTable + definition.Name + "'", error);
      database->NotifySchemaChangeFailed();
      database->EndLogSection();
      return false;
    }
    database->NotifySchemaChangeDone();
    done = true;
  } catch (const std::exception &error) {
    database::DatabaseServices().ShowError(error.what());
  }
  database->EndLogSection();
  return done;
}

// InterBase and Firebird name constraints declared without a name in this way, for example
// INTEG_12.
bool IsEngineName(const std::string &name) { return rtl::UpperCase(name).rfind("INTEG_", 0) == 0; }

} // namespace

// Brings the key in line with the relation's links and, when save is set, writes it to the
// database. A null key creates one, which the definition's list then holds. The definition is
// changed before the database has agreed, so ApplyRelationship passes a freshly read copy that it
// can throw away on failure.
bool WriteForeignKey(TSchemaRelation &relation, TDBTableDefinition &definition, TDBForeignKeyConstraint *key,
                     bool save, const std::string &updateRule, const std::string &deleteRule,
                     const std::string &referencedTable) {
  // The key as the database holds it, for its constraint to go.
  std::unique_ptr<TDBForeignKeyConstraint> old;
  if (key) {
    // Copied before the key is altered, because the drop must use the name the database still has.
    old = std::make_unique<TDBForeignKeyConstraint>(&definition);
    old->Name = key->Name;
    old->ReferencedTable = key->ReferencedTable;
    // A key the engine named gets a name of its own when it is made again.
    if (IsEngineName(key->Name))
      key->Name = NewForeignKeyName(definition, referencedTable);
  } else {
    key = new TDBForeignKeyConstraint(&definition);
    key->Name = NewForeignKeyName(definition, referencedTable);
    key->ReferencedTable = referencedTable;
    definition.ForeignKeys.push_back(key);
  }
  key->UpdateRule = updateRule;
  key->DeleteRule = deleteRule;
  // Rebuilt from the links on each call, so the key's field order is the order of the links and
  // the two lists run in parallel.
  key->Fields.clear();
  key->ReferencedFields.Clear();
  for (const auto &link : relation.Links) {
    if (TDBFieldDefinition *field = definition.FindField(FieldName(link->RelatedField)))
      key->Fields.push_back(field);
    key->ReferencedFields.Add(FieldName(link->PrimaryField));
  }
  if (!save)
    return true;
  return SaveKeyChange(definition, old.get(), key);
}

// The key is deleted only after the database has accepted the drop, or at once when nothing is to
// be saved. A null key succeeds. The caller's pointer is dead after a true result.
bool RemoveForeignKey(TSchemaRelation &relation, TDBTableDefinition &definition, TDBForeignKeyConstraint *key,
                      bool save) {
  (void)relation;
  const bool ok = !save || !key || SaveKeyChange(definition, key, nullptr);
  if (ok)
    delete key;
  return ok;
}

namespace {

// A fresh definition of the related table from the database; nullptr when
// it cannot be read.
std::unique_ptr<TDBTableDefinition> FreshDefinition(TSchemaRelation &relation) {
  database::TDatabase *database = relation.RelatedTable->Designer.GetDatabase();
  if (!database || !relation.RelatedTable->Definition)
    return nullptr;
  auto fresh = std::make_unique<TDBTableDefinition>(database, relation.RelatedTable->Definition->Name);
  try {
    database->LoadTableDefinition(*fresh, true, true);
  } catch (const std::exception &error) {
    relation.RelatedTable->Designer.Host().ShowError(error.what());
    return nullptr;
  }
  return fresh;
}

// The diagram's copy of the related table takes the key the database now
// holds (or loses it).
void MirrorKey(TSchemaRelation &relation, TDBForeignKeyConstraint *cachedKey, const TDBForeignKeyConstraint *written) {
  TDBTableDefinition &cached = *relation.RelatedTable->Definition;
  // Null when the diagram knew no key before, and deleting null does nothing.
  delete cachedKey;
  if (!written)
    return;
  auto *key = new TDBForeignKeyConstraint(&cached);
  key->Name = written->Name;
  key->ReferencedTable = written->ReferencedTable;
  key->UpdateRule = written->UpdateRule;
  key->DeleteRule = written->DeleteRule;
  // The written key's fields belong to the fresh definition, which is freed soon, so each is
  // looked up by name in the diagram's own copy.
  for (TDBFieldDefinition *field : written->Fields)
    if (TDBFieldDefinition *own = cached.FindField(field->Name))
      key->Fields.push_back(own);
  for (int i = 0; i < written->ReferencedFields.Count(); ++i)
    key->ReferencedFields.Add(written->ReferencedFields[i]);
  cached.ForeignKeys.push_back(key);
}

} // namespace

// Works on a definition read just now, since the diagram's copy may be out of date. False means
// the key may still exist and the relation should stay.
bool DropForeignKey(TSchemaRelation &relation) {
  if (!relation.PrimaryTable->IsTableSource() || !relation.RelatedTable->IsTableSource())
    return false;
  std::unique_ptr<TDBTableDefinition> fresh = FreshDefinition(relation);
  if (!fresh)
    return false;
  TDBForeignKeyConstraint *key = relation.FindForeignKey(fresh.get());
  // The database has no such key any more, so there is nothing to drop and the caller may go on.
  if (!key)
    return true;
  if (!RemoveForeignKey(relation, *fresh, key, true))
    return false;
  MirrorKey(relation, relation.FindForeignKey(), nullptr);
  return true;
}

// Enforcing needs a real table on both sides, and neither may belong to an external database. A
// query has no foreign keys to write.
bool CanEnforce(const TSchemaRelation &relation) {
  for (const TSchemaTable *table : {relation.PrimaryTable, relation.RelatedTable}) {
    if (!table || !table->IsTableSource())
      return false;
    if (table->Definition->Database && table->Definition->Database->External())
      return false;
  }
  return true;
}

// Returns the zero-based index of the first row that cannot become a link, or -1. Two blank names
// are accepted, as CreateLinkByNames skips them; one blank name, or a name the table does not
// have, is not. Both tables must have a definition.
int FindIncompleteKeyRow(const TSchemaRelation &relation, const std::vector<TKeyRow> &rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string primary = rtl::Trim(rows[i].Primary), related = rtl::Trim(rows[i].Related);
    const bool primaryOk = primary.empty() || relation.PrimaryTable->Definition->FindField(primary);
    const bool relatedOk = related.empty() || relation.RelatedTable->Definition->FindField(related);
    if (!primaryOk || !relatedOk || primary.empty() != related.empty())
      return int(i);
  }
  return -1;
}

std::string IncompleteKeyRowText(int row) {
  return std::string(msg::FieldNameMissing) + std::to_string(row) + msg::FieldNameMissingEnd;
}

// Applies the editor's result to the relation, its foreign key and the diagram's copy of the
// table. The new links are built first, then the database is changed, and only its success makes
// them final. The result is nullptr when an emptied grid has freed the relation, so callers must
// go on with the returned pointer and not their own.
TSchemaRelation *ApplyRelationship(TSchemaDesigner &designer, TSchemaRelation *relation, const TRelationEdit &edit) {
  if (!relation)
    return nullptr;
  const std::string updateRule = edit.CascadeUpdate ? "CASCADE" : "RESTRICT";
  const std::string deleteRule = edit.CascadeDelete ? "CASCADE" : "RESTRICT";
  const bool enforceable = CanEnforce(*relation);
  std::unique_ptr<TDBTableDefinition> fresh;
  TDBForeignKeyConstraint *freshKey = nullptr, *cachedKey = nullptr;
  std::string referencedTable;
  if (enforceable) {
    fresh = FreshDefinition(*relation);
    if (!fresh)
      return relation;
    referencedTable = relation->PrimaryTable->Definition->Name;
    // Both keys are found while the old links are still in place. FindForeignKey matches through
    // the links, so after the grid has changed them the existing key might no longer be
    // recognised.
    freshKey = relation->FindForeignKey(fresh.get());
    cachedKey = relation->FindForeignKey();
  }
  // The old links wait aside until the database has taken the change.
  const bool selectedHere = designer.SelectedLink() && designer.SelectedLink()->Relation == relation;
  // Remembered by field names, because the selected link object itself is replaced.
  std::string selectedPrimary, selectedRelated;
  if (selectedHere) {
    selectedPrimary = FieldName(designer.SelectedLink()->PrimaryField);
    selectedRelated = FieldName(designer.SelectedLink()->RelatedField);
  }
  std::vector<std::unique_ptr<TSchemaLink>> old;
  old.swap(relation->Links);
  for (const TKeyRow &row : edit.Rows) {
    const std::string primary = rtl::Trim(row.Primary), related = rtl::Trim(row.Related);
    designer.CreateLinkByNames(relation->PrimaryTable, relation->RelatedTable, edit.JoinKind, related, primary);
  }
  // Swaps the old links back; the rejected ones end up in old and are freed on return. The
  // original objects were alive all the time, so a selected link is still selected.
  auto restore = [&] {
    relation->Links.swap(old);
    designer.Host().Invalidate();
    return relation;
  };
  bool ok = true;
  try {
    if (relation->Links.empty()) {
      // A relationship emptied in the grid takes its foreign key along.
      if (enforceable && freshKey) {
        ok = RemoveForeignKey(*relation, *fresh, freshKey, true);
        if (ok)
          MirrorKey(*relation, cachedKey, nullptr);
      }
      if (!ok)
        return restore();
      designer.FreeRelation(relation);
      designer.SetModified();
      designer.Host().Invalidate();
      return nullptr;
    }
    if (enforceable) {
      if (edit.Enforce) {
        ok = WriteForeignKey(*relation, *fresh, freshKey, true, updateRule, deleteRule, referencedTable);
        // The key is looked up again through the new links, as WriteForeignKey may have created
        // it.
        if (ok)
          MirrorKey(*relation, cachedKey, relation->FindForeignKey(fresh.get()));
      } else if (freshKey) {
        // Enforcement was switched off: the constraint goes, but the relation and its links stay
        // on the diagram.
        ok = RemoveForeignKey(*relation, *fresh, freshKey, true);
        if (ok)
          MirrorKey(*relation, cachedKey, nullptr);
      }
    }
  } catch (const std::exception &error) {
    designer.Host().ShowError(error.what());
    ok = false;
  }
  if (!ok)
    return restore();
  if (selectedHere) {
    // Drops the old link first, so nothing stays selected if its field pair is no longer in the
    // grid.
    designer.Select(nullptr);
    for (const auto &link : relation->Links)
      if (rtl::SameText(FieldName(link->PrimaryField), selectedPrimary) &&
          rtl::SameText(FieldName(link->RelatedField), selectedRelated))
        designer.Select(link.get());
  }
  designer.SetModified();
  designer.Host().Invalidate();
  return relation;
}

} // namespace bravel::dbdesign
