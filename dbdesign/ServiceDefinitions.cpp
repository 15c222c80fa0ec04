/*
 * Lists the tables of a database as definitions that can be selected, renamed and validated, then
 * writes the chosen ones into a project as table items tied to a service connector. A fill
 * function creates the table definitions, CarryOverSelection brings over earlier choices by source
 * name, and ApplyDefinition creates, renames or removes project items to match. Every object has a
 * source name, which identifies it between two definitions, and a project name, which the user may
 * change. Database tables are filled by name only and read their fields on Load, so field work
 * needs a loaded table. The table and field objects mirror their names into the underlying
 * database definitions, which the validator works on.
 */
#include "dbdesign/ServiceDefinitions.h"

#include <algorithm>
#include <map>

#include "database/DBAddress.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/ExtensionBlock.h"
#include "database/Definitions.h"
#include "dbdesign/ExternalTables.h"
#include "dbdesign/TableValidator.h"
#include "foundation/BRUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectors.h"

namespace bravel::dbdesign {

namespace {

// The table-changed robot event.
constexpr int TableChangedEvent = 5232;

// Broadcasting of change events is off while a definition is applied.
class TBroadcastPause {
public:
  // The destructor turns broadcasting on again on every way out of the scope, exceptions included.
  // The project is held by reference and has to outlive this object.
  explicit TBroadcastPause(project::TBRProject &project) : FProject(project) {
    project::ProjectServices().SendRobotEvent(project::reBroadcastOff, &FProject);
  }
  ~TBroadcastPause() { project::ProjectServices().SendRobotEvent(project::reBroadcastOn, &FProject); }

private:
  project::TBRProject &FProject;
};

// Shows the message for the life of a scope, so an exception during long work still hides it.
class TWaitMessage {
public:
  explicit TWaitMessage(const std::string &text) { project::ProjectServices().ShowWaitMessage(text); }
  ~TWaitMessage() { project::ProjectServices().HideWaitMessage(); }
};

// The last two table-name lists each type read, with their addresses.
struct TNameCache {
  // A slot is in use once it has an address, which is why the lookup tests the pointer before it
  // compares.
  std::unique_ptr<database::TDBAddress> AddressA, AddressB;
  std::vector<std::string> NamesA, NamesB;
};

// The map is made on first use and lives until the program ends. The type's pointer serves only as
// a key and is not followed here.
std::map<const project::TServiceConnectorType *, TNameCache> &NameCaches() {
  static std::map<const project::TServiceConnectorType *, TNameCache> caches;
  return caches;
}

// A list already held for the same address is returned without asking the database. A failed read
// throws before either slot is touched, so no partial list is kept.
std::vector<std::string> CachedTableNames(const project::TServiceConnectorType &type, database::TDatabase &database) {
  TNameCache &cache = NameCaches()[&type];
  const database::TDBAddress &address = database.Address();
  if (cache.AddressB && cache.AddressB->SameAs(address))
    return cache.NamesB;
  if (cache.AddressA && cache.AddressA->SameAs(address))
    return cache.NamesA;
  rtl::TStringList list;
  database.GetTableNames(list, true, false);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i)
    names.push_back(list[i]);
  // The cache can outlive the database whose address this is, so it stores a clone rather than the
  // reference.
  auto copy = std::unique_ptr<database::TDBAddress>(address.Clone());
  if (cache.AddressB) {
    cache.AddressA = std::move(copy);
    cache.NamesA = names;
  } else {
    cache.AddressB = std::move(copy);
    cache.NamesB = names;
  }
  return names;
}

// The item kinds a connector's items may be of.
constexpr int ConnectorItemKinds[] = {project::ikTable,  project::ikQuery, project::ikForm, project::ikReport,
                                      project::ikWebMethod, project::ikModule, project::ikPage, project::ikWidget};

bool IsConnectorItemKind(int kind) {
  return std::find(std::begin(ConnectorItemKinds), std::end(ConnectorItemKinds), kind) != std::end(ConnectorItemKinds);
}

// Throws instead of returning null, so callers can use the result directly.
project::TProjectManager &Manager() {
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager)
    throw rtl::Exception("No project manager is running.");
  return *manager;
}

void StoreConnector(project::TBRProjectItem &item, const project::TServiceConnector &connector) {
  project::TBRProjectItemData &data = *item.Data;
  // True when the record was not checked out yet, so this call has to check it out and in again. A
  // record that was already checked out stays that way for its holder.
  const bool checkedOut = !data.IsCheckedOut();
  if (checkedOut && !data.CheckOut(true, true))
    throw rtl::Exception("The record of \"" + item.GetName() + "\" is in use.");
  try {
    data.SetServiceConnectorID(connector.ConnectorID);
  } catch (...) {
    // The check-in has to happen before the exception goes on, or the record would stay checked
    // out.
    if (checkedOut)
      data.CheckIn(false);
    throw;
  }
  if (checkedOut)
    data.CheckIn(false);
}

void DropTable(project::TBRProject &project, const TServiceTableDef &table) {
  // The item is looked up by the project's name for the table, not by its source name. A table
  // whose item is already gone is passed over.
  project::TBRProjectItem *item = project.FindTable(table.GetName());
  if (item)
    Manager().RemoveProjectItem(item, true, true, true);
}

// made: the names of the items this step created.
void ApplyTable(project::TBRProject &project, project::TDatabaseServiceConnector &connector,
                TDatabaseSCTableDef *current, TDatabaseSCTableDef &fresh, std::vector<std::string> &made) {
  // A matched table is looked up under its old name, because its item has not been renamed yet. A
  // new table has only its fresh name.
  const std::string itemName = current ? current->GetName() : fresh.GetName();
  project::TBRProjectItem *item = project.FindTable(itemName);
  if (!item) {
    item = Manager().CreateProjectItem(project, project::ikTable, 0, itemName, false, false, false, false,
                                       project.GetCodeLanguage(), 0, 1, true, connector.ConnectorID, "");
    if (!item)
      throw rtl::Exception("The table \"" + itemName + "\" could not be made.");
    // Recorded at once, so that a failure later in this table or in a following one lets
    // ApplyDefinition remove the item again.
    made.push_back(item->GetName());
  } else if (!current && item->Data->GetServiceConnectorID() != connector.ConnectorID) {
    // A new outside table never takes over a table the project has.
    throw rtl::Exception("The project already has a table named \"" + itemName + "\".");
  } else if (current && !rtl::SameText(current->GetName(), fresh.GetName())) {
    std::string newName = fresh.GetName();
    if (!Manager().RenameProjectItem(*item, newName))
      throw rtl::Exception("The table \"" + itemName + "\" could not be renamed to \"" + fresh.GetName() + "\".");
  } else if (current && current->GetName() != fresh.GetName()) {
    // Only the case changed: the item takes the new spelling.
    std::string newName = fresh.GetName();
    Manager().RenameProjectItem(*item, newName);
  }
  StoreConnector(*item, connector);

  database::TDBTableDefinition &definition = *fresh.Definition;
  definition.Name = fresh.GetName();
  const std::string source = fresh.GetSourceName();
  // "#" is stored when the source name equals the project name. The comparison minds case: Orders
  // shown as Sales stores "Orders", Orders shown as orders also stores "Orders", and Orders
  // unchanged stores "#".
  definition.OriginalName = source != definition.Name ? source : "#";
  for (const auto &field : fresh.Fields) {
    // The cast is unchecked and relies on Load, which puts only TDatabaseSCFieldDef objects into
    // the list.
    auto &own = static_cast<TDatabaseSCFieldDef &>(*field);
    own.Field.Name = own.GetName();
    const std::string fieldSource = own.GetSourceName();
    own.Field.OriginalName = fieldSource != own.Field.Name ? fieldSource : "#";
  }
  // The outside table keeps its schema: only the names the project gives
  // it and its fields go into the item's extension block.
  database::TTableExtensionBlock block;
  std::string text;
  database::DatabaseServices().GetItemExtensionText(false, definition.Name, text);
  block.SetBlockText(text);
  block.Clear();
  block.SetOriginalName(definition.OriginalName);
  // Uses the Name and OriginalName values set in the loop above, so it has to come after it. Each
  // field is entered under its database name as well as its project name.
  for (database::TDBFieldDefinition *field : definition.Fields) {
    block.SetLocalName(field->GetDBName(), field->Name);
    block.SetFieldOriginalName(field->Name, field->OriginalName);
  }
  database::DatabaseServices().SetItemExtensionText(false, definition.Name, block.GetBlockText());
  // Sent after the block is stored, so a listener that reads it finds the new names.
  database::DatabaseServices().SendTableEvent(TableChangedEvent, definition.Name, {}, {});
}

} // namespace

// ---------------------------------------------------------------------------
// The base definitions

bool TServiceObjectDef::Matches(const TServiceObjectDef &other) const {
  // Only source names count, ignoring case, so a table renamed in the project still matches its
  // source.
  return rtl::SameText(GetSourceName(), other.GetSourceName());
}

// A change of case alone is no difference here, though ApplyTable still gives the item the new
// spelling.
bool TServiceObjectDef::Differs(const TServiceObjectDef &other) const {
  return !rtl::SameText(GetName(), other.GetName());
}

// Orders renamed to Sales reads "Sales (Orders)". This comparison minds case, so a change of case
// also shows both names.
std::string TServiceObjectDef::TreeText() const {
  const std::string source = GetSourceName();
  return GetName() != source ? GetName() + " (" + source + ")" : source;
}

// Resets every field as well, selected or not. ResetNames calls the base version instead when it
// needs to choose among the fields.
void TServiceTableDef::ResetName() {
  TServiceObjectDef::ResetName();
  for (const auto &field : Fields)
    field->ResetName();
}

void TServiceTableDef::ClearError() {
  TServiceObjectDef::ClearError();
  for (const auto &field : Fields)
    field->ClearError();
}

// Takes the source name, not the project name, and returns the first match or nullptr. The table
// keeps ownership, and a database table's Load destroys its fields, so the pointer must not be
// kept across it.
TServiceFieldDef *TServiceTableDef::FindField(const std::string &sourceName) const {
  for (const auto &field : Fields)
    if (rtl::SameText(field->GetSourceName(), sourceName))
      return field.get();
  return nullptr;
}

TServiceTableDef *TServiceProjectDef::FindTable(const std::string &sourceName) const {
  for (const auto &table : Tables)
    if (rtl::SameText(table->GetSourceName(), sourceName))
      return table.get();
  return nullptr;
}

// Runs from the end because an erase shifts the later entries down. The removed tables are
// destroyed, so pointers to them become invalid.
void TServiceProjectDef::RemoveUnselected() {
  for (size_t i = Tables.size(); i-- > 0;)
    if (!Tables[i]->Selected)
      Tables.erase(Tables.begin() + std::ptrdiff_t(i));
}

// Reads the messages left by earlier validation and checks nothing anew. Errors on unselected
// tables, and on unselected fields of selected ones, do not count.
bool TServiceProjectDef::HasErrors() const {
  for (const auto &table : Tables) {
    if (!table->Selected)
      continue;
    if (!table->GetError().empty())
      return true;
    for (const auto &field : table->Fields)
      if (field->Selected && !field->GetError().empty())
        return true;
  }
  return false;
}

void TServiceProjectDef::ClearErrors(bool selectedOnly) {
  for (const auto &table : Tables) {
    if (selectedOnly && !table->Selected)
      continue;
    // The base version is named on purpose: the table's own ClearError would clear all its fields,
    // including unselected ones that must keep their messages when selectedOnly is set.
    table->TServiceObjectDef::ClearError();
    for (const auto &field : table->Fields)
      if (!selectedOnly || field->Selected)
        field->ClearError();
  }
}

void TServiceProjectDef::CommitAll(bool selectedOnly) {
  for (const auto &table : Tables)
    if (!selectedOnly || table->Selected)
      table->Commit();
}

// With errorsOnly the table and each field are judged by their own messages, so a faulty field is
// reset even in a table without an error. The messages must still be there, so this has to run
// before ClearErrors.
void TServiceProjectDef::ResetNames(bool selectedOnly, bool errorsOnly) {
  for (const auto &table : Tables) {
    if (selectedOnly && !table->Selected)
      continue;
    if (!errorsOnly || !table->GetError().empty())
      table->TServiceObjectDef::ResetName();
    for (const auto &field : table->Fields)
      if ((!selectedOnly || field->Selected) && (!errorsOnly || !field->GetError().empty()))
        field->ResetName();
  }
}

// Without a project, or without either a source database or the project's own one, nothing is
// checked and the result is true.
bool TServiceProjectDef::ValidateAll(bool selectedOnly) {
  TWaitMessage wait("Validating data objects, please wait...");
  database::TDatabase *database = GetSourceDatabase();
  if (!database && Project)
    database = Project->AppDatabase();
  if (!database || !Project)
    return true;
  TTableValidatorManager &validator = TTableValidatorManager::Instance();
  // Only the call that opened the batch closes it, so validation inside a caller's batch leaves
  // that batch open.
  const bool batch = !validator.InBatch();
  if (batch)
    validator.BeginBatch(*Project, *database);
  bool valid = true;
  try {
    ClearErrors(selectedOnly);
    for (const auto &table : Tables) {
      if (selectedOnly && !table->Selected)
        continue;
      // Validate runs before the selection is looked at, so with selectedOnly off an unselected
      // table is checked too, but cannot make the result false.
      if (!table->Validate() && table->Selected)
        valid = false;
    }
  } catch (...) {
    if (batch)
      validator.EndBatch();
    throw;
  }
  if (batch)
    validator.EndBatch();
  return valid;
}

void TServiceProjectDef::AutoRename(bool selectedOnly) {
  TWaitMessage wait("Processing data objects, please wait...");
  // The order matters: the reset finds its objects by their error messages, which the next step
  // clears. Objects without an error keep the names they have, and the new names are committed
  // last.
  ResetNames(selectedOnly, true);
  ClearErrors(selectedOnly);
  for (const auto &table : Tables)
    if (!selectedOnly || table->Selected)
      table->AutoRename();
  CommitAll(selectedOnly);
}

// Without a current definition the fresh one keeps its selection and is not validated.
void CarryOverSelection(const TServiceProjectDef *current, TServiceProjectDef &fresh) {
  if (!current)
    return;
  for (const auto &table : fresh.Tables) {
    const TServiceTableDef *kept = current->FindTable(table->GetSourceName());
    // Tables are matched by source name, so one that the user renamed is still found. A table
    // absent from the current definition is deselected.
    table->Selected = kept != nullptr;
    if (!kept)
      continue;
    table->SetName(kept->GetName());
    table->Extra = kept->Extra;
    if (!table->IsLoaded())
      table->Load();
    for (const auto &field : table->Fields) {
      const TServiceFieldDef *keptField = kept->FindField(field->GetSourceName());
      // Replaces the selection that Load made. A field that is new in the source starts unselected
      // unless it is forced.
      field->Selected = keptField != nullptr || field->Forced() != 0;
      if (keptField)
        field->SetName(keptField->GetName());
    }
  }
  // The result is not needed here; the call is made for the messages it leaves on the tables and
  // fields, unselected ones included.
  fresh.ValidateAll(false);
}

// ---------------------------------------------------------------------------
// Database tables and fields

TDatabaseSCTableDef::TDatabaseSCTableDef(TServiceProjectDef &owner, database::TDatabase &database,
                                         const std::string &name)
    : TServiceTableDef(owner), Database(database),
      Definition(std::make_unique<database::TDBTableDefinition>(&database, name)) {
  // Both names start as the database's name, and the definition has no fields until Load.
  Name = SourceName = name;
}

// The field definitions go before the table definition that owns their
// fields.
TDatabaseSCTableDef::~TDatabaseSCTableDef() { Fields.clear(); }

// The definition's name has to follow, because Validate and AutoRename pass the definition to the
// validator, not this object.
void TDatabaseSCTableDef::SetName(const std::string &text) {
  TServiceTableDef::SetName(text);
  if (Definition->Name != text)
    Definition->Name = text;
}

void TDatabaseSCTableDef::SetSourceName(const std::string &text) {
  TServiceTableDef::SetSourceName(text);
  if (Definition->GetOriginalName() != text)
    Definition->OriginalName = text;
}

// The message lives only in the definition, so Load, which puts a new definition in place,
// discards the old one.
std::string TDatabaseSCTableDef::GetError() const { return Definition->ValidationErrors; }

void TDatabaseSCTableDef::SetError(const std::string &text) { Definition->ValidationErrors = text; }

// Reads the table anew under the definition's current name. The field objects go first because
// each refers to a field of the old definition, which is destroyed when the new one is assigned.
void TDatabaseSCTableDef::Load() {
  Fields.clear();
  const std::string name = Definition->Name;
  Definition = std::make_unique<database::TDBTableDefinition>(&Database, name);
  Database.LoadTableDefinition(*Definition, true, false);
  Name = Definition->Name;
  SourceName = Definition->GetOriginalName();
  for (database::TDBFieldDefinition *field : Definition->Fields) {
    auto own = std::make_unique<TDatabaseSCFieldDef>(*this, *field);
    // System fields start unselected.
    own->Selected = own->IsVisible();
    Fields.push_back(std::move(own));
  }
  // Set last, so a first load that throws leaves the table marked as not loaded and a later caller
  // tries again.
  FLoaded = true;
}

// The table itself is left out so that it is not compared with its own name. The pointers belong
// to the other tables and become invalid when one of them loads again, so the list is built for
// each call.
std::vector<database::TDBTableDefinition *> TDatabaseSCNewTableDef::Batch() const {
  std::vector<database::TDBTableDefinition *> batch;
  for (const auto &table : Owner->Tables)
    if (auto *own = dynamic_cast<TDatabaseSCTableDef *>(table.get()); own && own != this && own->Selected)
      batch.push_back(own->Definition.get());
  return batch;
}

// Without a project the table passes unchecked. The project's item of the same name, if there is
// one, is handed over along with the other selected tables.
bool TDatabaseSCNewTableDef::Validate() {
  if (!Owner->Project)
    return true;
  const std::vector<database::TDBTableDefinition *> batch = Batch();
  std::string message;
  return TTableValidatorManager::Instance().Validate(*Owner->Project, *Definition, &batch,
                                                     Owner->Project->FindTable(GetName()), message);
}

// The new names are made in the definition and then copied back here. Tables are renamed one after
// another, and the batch refers to live definitions, so each table is compared with the names
// already given to those before it.
void TDatabaseSCNewTableDef::AutoRename() {
  if (!Owner->Project)
    return;
  const std::vector<database::TDBTableDefinition *> batch = Batch();
  std::string message;
  TTableValidatorManager::Instance().AutoRename(*Owner->Project, *Definition, &batch,
                                                Owner->Project->FindTable(GetName()), message);
  Name = Definition->Name;
  for (const auto &field : Fields)
    field->Name = static_cast<TDatabaseSCFieldDef &>(*field).Field.Name;
}

// Refers to a field that the table's definition owns, so this object must be destroyed before that
// definition.
TDatabaseSCFieldDef::TDatabaseSCFieldDef(TDatabaseSCTableDef &owner, database::TDBFieldDefinition &field)
    : TServiceFieldDef(owner), Field(field) {
  Name = field.Name;
  SourceName = field.GetOriginalName();
}

void TDatabaseSCFieldDef::SetName(const std::string &text) {
  TServiceFieldDef::SetName(text);
  if (Field.Name != text)
    Field.Name = text;
}

void TDatabaseSCFieldDef::SetSourceName(const std::string &text) {
  TServiceFieldDef::SetSourceName(text);
  if (Field.GetOriginalName() != text)
    Field.OriginalName = text;
}

std::string TDatabaseSCFieldDef::GetError() const { return Field.ValidationMessage; }

void TDatabaseSCFieldDef::SetError(const std::string &text) { Field.ValidationMessage = text; }

// Hidden fields are left out of Load's initial selection, of bulk renames and of SelectLevel.
bool TDatabaseSCFieldDef::IsVisible() const { return !Field.IsSystemField(); }

namespace {
constexpr int DefaultTextSize = 64;
}

// When the project definition takes whole tables, every field is forced: CarryOverSelection
// selects it and SelectLevel does not change it.
int TDatabaseSCFieldDef::Forced() const { return Owner->Owner->WholeTables ? 1 : 0; }

std::string TDatabaseSCFieldDef::GetTypeName() const { return Field.DataType ? Field.DataType->Name : std::string(); }

// Accepts a type name in any case and stores the manager's spelling. Domains are passed over, and
// an unknown name returns false with the field unchanged. For a type that takes a size, a size of
// 20 is kept, while a size of 0 becomes the type's default or, failing that, 64.
bool TDatabaseSCFieldDef::SetTypeName(const std::string &name) {
  database::TDBDataTypeManager *manager = Field.DataTypeManager();
  if (!manager || !Field.DataType)
    return false;
  for (const auto &type : manager->Types())
    if (!type->IsDomain() && rtl::SameText(type->TypeName, name)) {
      Field.DataType->Name = type->TypeName;
      Field.DataType->Code = type->Code;
      // A field that was of a domain now has a plain type, so the domain's name must not stay
      // behind.
      Field.DataType->Domain.clear();
      // A number picked as text has no width yet: the type's own, else the
      // width a file source gives a column it cannot type.
      if ((type->Capabilities & (1u << database::tcSize)) && Field.Options->Size <= 0)
        Field.Options->Size = type->DefaultOptions.Size > 0 ? type->DefaultOptions.Size : DefaultTextSize;
      return true;
    }
  return false;
}

// Names that several types share are listed once, in the manager's order. The list is empty when
// the field has no type manager.
std::vector<std::string> TDatabaseSCFieldDef::TypeNames() const {
  std::vector<std::string> names;
  if (database::TDBDataTypeManager *manager = Field.DataTypeManager())
    for (const auto &type : manager->Types())
      if (!type->IsDomain() && std::find(names.begin(), names.end(), type->TypeName) == names.end())
        names.push_back(type->TypeName);
  return names;
}

// ---------------------------------------------------------------------------
// Bulk renames

std::string ModifyName(TNameModifier mode, const std::string &text, const std::string &name) {
  // Strictly longer, so that removing text never leaves an empty name. It also keeps the
  // subtraction for the postfix from wrapping below zero.
  const bool longer = name.size() > text.size();
  switch (mode) {
  case nmAddPrefix:
    return text + name;
  case nmAddPostfix:
    return name + text;
  case nmRemovePrefix:
    // Case is ignored: "tbl" taken off "TblOrders" gives "Orders", while "Orders" and "tbl" itself
    // come back unchanged.
    return longer && rtl::SameText(name.substr(0, text.size()), text) ? name.substr(text.size()) : name;
  case nmRemovePostfix:
    return longer && rtl::SameText(name.substr(name.size() - text.size()), text)
               ? name.substr(0, name.size() - text.size())
               : name;
  }
  return name;
}

// Renames either the selected tables or the visible fields of those tables, whether the fields are
// selected or not. A table not loaded yet has no fields to rename. The new names are not checked
// here.
void ModifyNames(TServiceProjectDef &definition, bool fields, TNameModifier mode, const std::string &text) {
  if (text.empty())
    return;
  for (const auto &table : definition.Tables) {
    if (!table->Selected)
      continue;
    if (!fields) {
      table->SetName(ModifyName(mode, text, table->GetName()));
      continue;
    }
    for (const auto &field : table->Fields)
      if (field->IsVisible())
        field->SetName(ModifyName(mode, text, field->GetName()));
  }
}

// No current table means the level of tables, where the fields' own selection is left alone.
// Within a table, hidden and forced fields keep their state whichever value is given.
void SelectLevel(TServiceProjectDef &definition, TServiceTableDef *current, bool value) {
  if (!current) {
    for (const auto &table : definition.Tables)
      table->Selected = value;
    return;
  }
  for (const auto &field : current->Fields)
    if (field->IsVisible() && !field->Forced())
      field->Selected = value;
}

// ---------------------------------------------------------------------------
// Filling and applying

void FillServiceDefinition(const project::TServiceConnectorType &type, TServiceProjectDef &definition,
                           database::TDatabase &database) {
  // Only names are entered, so listing a large database reads no table structure.
  // CarryOverSelection or ApplyDefinition loads a table when its fields are needed.
  for (const std::string &name : CachedTableNames(type, database))
    definition.Tables.push_back(std::make_unique<TDatabaseSCNewTableDef>(definition, database, name));
}

void FillExternalDefinition(TServiceProjectDef &definition, database::TDatabase &database) {
  // Turned off so that no field is forced and single fields can be left out.
  definition.WholeTables = false;
  for (const std::string &name : ExternalTableNames(database))
    definition.Tables.push_back(std::make_unique<TDatabaseSCNewTableDef>(definition, database, name));
}

// Builds the definition of what the project already has. Unlike the other fill functions, it loads
// and selects each table right away.
void FillProjectDefinition(project::TBRProject &project, const project::TServiceConnector &connector,
                           TServiceProjectDef &definition, database::TDatabase &database) {
  std::vector<project::TBRProjectItem *> items;
  project.CollectItems(items);
  for (project::TBRProjectItem *item : items) {
    if (item->Kind != project::ikTable)
      continue;
    const project::TServiceConnector *owner =
        project::ServiceManager().FindConnectorDef(project, item->Data->GetServiceConnectorID());
    if (!owner)
      continue;
    // A table of another connector is taken only when the type does not allow several instances
    // and both connectors are of that type.
    if (owner != &connector && (connector.Type->MultiInstance || owner->Type != connector.Type))
      continue;
    auto table = std::make_unique<TDatabaseSCOldTableDef>(definition, database, item->GetName());
    table->Load();
    table->Selected = true;
    definition.Tables.push_back(std::move(table));
  }
}

void RemoveConnectorItems(project::TBRProject &project, const project::TServiceConnector &connector) {
  // An empty ID would match every item that has no connector ID, so nothing is removed in that
  // case.
  if (connector.ConnectorID.empty())
    return;
  std::vector<project::TBRProjectItem *> items;
  // The items are gathered into a separate list first, so removing one does not disturb the loop.
  project.CollectItems(items);
  for (project::TBRProjectItem *item : items)
    if (IsConnectorItemKind(item->Kind) && item->Data->GetServiceConnectorID() == connector.ConnectorID)
      Manager().RemoveProjectItem(item, true, true, true);
}

// Compares the two definitions by source name. If current has Orders and Items and fresh selects
// Orders and Customers, then Customers is added, Orders is updated and Items is dropped. For
// caRemove neither definition is used.
void ApplyDefinition(project::TBRProject &project, project::TDatabaseServiceConnector &connector, int action,
                     TServiceProjectDef *current, TServiceProjectDef *fresh) {
  TBroadcastPause pause(project);
  if (action == caRemove) {
    RemoveConnectorItems(project, connector);
    return;
  }
  if (!fresh)
    return;
  const auto own = [](const std::unique_ptr<TServiceTableDef> &table) {
    return dynamic_cast<TDatabaseSCTableDef *>(table.get());
  };
  std::vector<TDatabaseSCTableDef *> added, kept;
  std::vector<std::pair<TDatabaseSCTableDef *, TDatabaseSCTableDef *>> matched;
  for (const auto &table : fresh->Tables) {
    TDatabaseSCTableDef *mine = own(table);
    if (!mine || !mine->Selected)
      continue;
    // With no current definition, or no table of that source in it, the cast below yields nullptr
    // and the table counts as added.
    TServiceTableDef *before = current ? current->FindTable(mine->GetSourceName()) : nullptr;
    if (auto *old = dynamic_cast<TDatabaseSCTableDef *>(before))
      matched.emplace_back(old, mine);
    else
      added.push_back(mine);
  }
  // A step that fails takes back the items made before it: the project is
  // left as it was, but for renames already done.
  std::vector<std::string> made;
  try {
    for (TDatabaseSCTableDef *table : added) {
      if (!table->IsLoaded())
        table->Load();
      ApplyTable(project, connector, nullptr, *table, made);
    }
    for (auto &[old, mine] : matched) {
      if (!mine->IsLoaded())
        mine->Load();
      ApplyTable(project, connector, old, *mine, made);
    }
  } catch (...) {
    // Found again by name, since only the names of the created items were kept. Matched tables
    // that already had an item are not in this list and stay.
    for (const std::string &name : made)
      if (project::TBRProjectItem *item = project.FindTable(name))
        Manager().RemoveProjectItem(item, true, true, true);
    throw;
  }
  // Tables are dropped only after all the others were applied, so a failure above removes none of
  // the existing ones. A table that is still in fresh but no longer selected is dropped too.
  if (current)
    for (const auto &table : current->Tables) {
      const TServiceTableDef *now = fresh->FindTable(table->GetSourceName());
      if (!now || !now->Selected)
        DropTable(project, *table);
    }
}

void UpdateConnector(project::TBRProject &project, project::TDatabaseServiceConnector &connector, int action,
                     TServiceProjectDef *current, bool reconnect, TServiceProjectDef *fresh) {
  // The connector is asked for its database only when a reconnect is wanted, and a database that
  // is not connected is left alone. This comes before ApplyDefinition, which may load tables.
  if (database::TDatabase *database = reconnect ? connector.GetDatabase() : nullptr; database && database->IsConnected()) {
    database->Disconnect(false);
    database->Connect(false);
  }
  ApplyDefinition(project, connector, action, current, fresh);
}

} // namespace bravel::dbdesign
