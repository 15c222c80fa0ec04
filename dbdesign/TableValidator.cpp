// The table validator and its manager.
#include "dbdesign/TableValidator.h"

#include "compiler/frontend/BravelSyntax.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "dbdesign/Messages.h"
#include "foundation/BRUtils.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"

#include <algorithm>
#include <functional>

namespace bravel::dbdesign {

namespace {

// Checks the names in a table definition and the edits that would break its relationships, and
// numbers failing names until they pass. The manager builds a validator for each call; a run first
// collects the relationship field names, and the later checks read that set beside the stored
// definition. Table problems gather in the definition's ValidationErrors, field problems in each
// field's ValidationMessage, and CollectedMessage joins them. CheckTable resets the table's text,
// so it must run before the checks that append to it. Between BeginBatch and EndBatch the
// project-wide names are read once and shared.
constexpr char CRLF[] = "\r\n";

// Folds only a to z, whatever the locale; other bytes stay as they are, so accented letters still
// compare exactly.
std::string Upper(const std::string &text) {
  std::string result = text;
  for (char &c : result)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return result;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Puts the line break between texts, not after them, and skips empty ones, so passing checks leave
// no blank lines.
void AppendLine(std::string &text, const std::string &line) {
  if (line.empty())
    return;
  if (!text.empty())
    text += CRLF;
  text += line;
}

// Takes the table's own side of its foreign keys; an entry in the key's field list may be null and
// is passed over.
void AddForeignKeyFields(const database::TDBTableDefinition &definition, TNameSet &names) {
  for (const database::TDBForeignKeyConstraint *key : definition.ForeignKeys)
    for (const database::TDBFieldDefinition *field : key->Fields)
      if (field)
        names.Add(field->Name);
}

// Makes two field lists comparable regardless of letter case and order.
std::vector<std::string> SortedUpper(std::vector<std::string> names) {
  for (std::string &name : names)
    name = Upper(name);
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

// Inserts at the sorted place, which the binary searches here and in Contains depend on. A name
// already there in another case is not added again: after "Id", adding "ID" leaves "Id".
void TNameSet::Add(const std::string &name) {
  const std::string key = Upper(name);
  // The key is upper-cased once beforehand, so the comparison folds only the stored element.
  const auto at = std::lower_bound(FNames.begin(), FNames.end(), key,
                                   [](const std::string &a, const std::string &b) { return Upper(a) < b; });
  if (at == FNames.end() || Upper(*at) != key)
    FNames.insert(at, name);
}

void TNameSet::AddAll(const TNameSet &other) {
  for (const std::string &name : other.FNames)
    Add(name);
}

bool TNameSet::Contains(const std::string &name) const {
  const std::string key = Upper(name);
  const auto at = std::lower_bound(FNames.begin(), FNames.end(), key,
                                   [](const std::string &a, const std::string &b) { return Upper(a) < b; });
  return at != FNames.end() && Upper(*at) == key;
}

TNameSet CollectProjectRelationshipFields(project::TBRProject &project, database::TDatabase &database) {
  TNameSet names;
  const project::TBRItemList &tables = project.ItemList(project::ikTable);
  for (int i = 0; i < tables.Count(); ++i) {
    const std::string name = tables.GetItem(i)->GetName();
    if (foundation::StartsWithText(name, "BRN$") || foundation::StartsWithText(name, "RDB$"))
      continue;
    // The definition is a local one filled from the database, so unsaved edits of a table are not
    // seen here.
    database::TDBTableDefinition definition(&database, name);
    database.LoadTableDefinition(definition, true, true);
    for (const database::TDBForeignKeyConstraint *key : definition.ForeignKeys)
      if (rtl::SameText(key->ReferencedTable, name))
        for (int f = 0; f < key->ReferencedFields.Count(); ++f)
          names.Add(key->ReferencedFields[f]);
  }
  return names;
}

std::string IdentifierForm(const std::string &name) {
  std::string result;
  const size_t last = name.empty() ? 0 : name.size() - 1;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // The place tested is the one in the original name, not in the result: a space is kept only
    // between the first and last characters.
    bool keep;
    if (i == 0)
      keep = IsLetter(c) || c == '_';
    else if (i < last)
      keep = IsLetter(c) || IsDigit(c) || c == '_' || c == ' ' || c == '$' || c == '~';
    else
      keep = IsLetter(c) || IsDigit(c) || c == '_' || c == '$' || c == '~';
    if (keep)
      result += c;
  }
  if (result.empty() || result == "_")
    return "__";
  // Dropping the first character can bring a digit to the front: "12ab" loses the "1", leaving
  // "2ab", and becomes "_2ab".
  if (!IsLetter(result[0]) && result[0] != '_')
    result.insert(0, "_");
  return result;
}

// FStored starts as an unloaded definition, so it is never null even when
// CollectRelationshipFields returns early. The batch, the item and the shared names are borrowed
// and must outlive the validator.
TTableValidator::TTableValidator(project::TBRProject &project, database::TDBTableDefinition &definition,
                                 const std::vector<database::TDBTableDefinition *> *batch,
                                 project::TBRProjectItem *item, const TNameSet *batchRelationshipFields)
    : FProject(project), FStored(std::make_unique<database::TDBTableDefinition>(definition.Database, definition.Name)),
      FDefinition(definition), FItem(item), FBatch(batch), FBatchRelationshipFields(batchRelationshipFields) {}

// Defined here because the header only forward-declares TDBTableDefinition, and the unique_ptr
// needs the complete type to delete it.
TTableValidator::~TTableValidator() = default;

void TTableValidator::CollectRelationshipFields() {
  FRelationshipFields.Clear();
  // A table that is not in the project yet has no relationships to break.
  if (!FItem || !FDefinition.Database)
    return;
  // Loaded under the item's name, since the definition being checked may already carry a new one.
  FStored = std::make_unique<database::TDBTableDefinition>(FDefinition.Database, FItem->GetName());
  FDefinition.Database->LoadTableDefinition(*FStored, true, true);
  AddForeignKeyFields(*FStored, FRelationshipFields);
  if (FBatchRelationshipFields)
    FRelationshipFields.AddAll(*FBatchRelationshipFields);
  else
    FRelationshipFields.AddAll(CollectProjectRelationshipFields(FProject, *FDefinition.Database));
}

// The first failing rule gives the message. The empty branches are deliberate: their conditions
// have already filled it in, and the chain must stop there.
bool TTableValidator::CheckTable() {
  FDefinition.ValidationErrors.clear();
  const std::string &name = FDefinition.Name;
  std::string message;
  if (name.empty())
    message = msg::TableNameMissing;
  else if (!foundation::ValidateIdentifier(name, message, true)) {
  } else if (compiler::frontend::IsReservedIdentifier(name, message, FProject.GetCodeLanguage())) {
  } else if (FBatch) {
    const std::string systemName = foundation::MakeSystemName(name);
    for (const database::TDBTableDefinition *other : *FBatch)
      if (other != &FDefinition && rtl::SameText(other->Name, name)) {
        message = rtl::Format(msg::TableNameTaken, name);
        break;
      }
    // The second pass catches names that differ as typed but share a system name. It runs after
    // the whole batch was searched for an equal name, so that message takes precedence.
    if (message.empty())
      for (const database::TDBTableDefinition *other : *FBatch)
        if (other != &FDefinition && rtl::SameText(foundation::MakeSystemName(other->Name), systemName)) {
          message = rtl::Format(msg::NameTooSimilar, name, other->Name);
          break;
        }
  }
  // The project is asked only about a name that passed the rules above. Its refusal counts even
  // without a text, because the result is judged by whether the message is empty.
  if (message.empty() && !name.empty()) {
    std::string itemMessage;
    if (!FProject.ValidateItemName(name, FProject.GetCodeLanguage(), FItem, itemMessage))
      message = itemMessage.empty() ? std::string(msg::UnknownValidationError) : itemMessage;
  }
  FDefinition.ValidationErrors = message;
  return message.empty();
}

// Compares the field with the definition's other fields first, then checks the name itself, then
// the relationship rules; only the first problem is reported.
bool TTableValidator::CheckField(database::TDBFieldDefinition &field) {
  field.ValidationMessage.clear();
  const std::string &name = field.Name;
  std::string message;
  const std::string systemName = foundation::MakeSystemName(name);
  for (const database::TDBFieldDefinition *other : FDefinition.Fields)
    if (other != &field && !name.empty() && rtl::SameText(other->Name, name)) {
      message = rtl::Format(msg::FieldNameTaken, name);
      break;
    }
  if (message.empty() && !name.empty())
    for (const database::TDBFieldDefinition *other : FDefinition.Fields)
      if (other != &field && !other->Name.empty() &&
          rtl::SameText(foundation::MakeSystemName(other->Name), systemName)) {
        message = rtl::Format(msg::NameTooSimilar, name, other->Name);
        break;
      }
  if (message.empty()) {
    // Relationships are looked up by the loaded name, since the set holds the names the database
    // knows. The rename test is exact, so a change of letter case alone counts as a rename.
    const std::string loaded = field.GetOriginalName();
    if (name.empty())
      message = msg::ValidatorFieldNameMissing;
    else if (!foundation::ValidateIdentifier(name, message, true)) {
    } else if (name != loaded && FRelationshipFields.Contains(loaded))
      message = rtl::Format(msg::RelationshipFieldRenamed, loaded, name);
    else if (FRelationshipFields.Contains(loaded))
      if (database::TDBFieldDefinition *stored = FStored->FindField(loaded)) {
        // Types are compared by their descriptions, so a change that the description does not show
        // passes.
        const std::string before = stored->GetTypeDescription(), after = field.GetTypeDescription();
        if (before != after)
          message = rtl::Format(msg::RelationshipFieldRetyped, name, before, after);
      }
  }
  field.ValidationMessage = message;
  return message.empty();
}

bool TTableValidator::CheckDeletedFields() {
  TNameSet current;
  // Loaded names are collected, so a renamed field does not count as deleted; CheckField reports
  // the rename.
  for (database::TDBFieldDefinition *field : FDefinition.Fields)
    current.Add(field->GetOriginalName());
  std::vector<std::string> gone;
  for (const std::string &name : FRelationshipFields.Names())
    if (!current.Contains(name))
      gone.push_back(name);
  if (gone.empty())
    return true;
  std::string text;
  if (gone.size() == 1)
    text = rtl::Format(msg::RelationshipFieldDeleted, gone.front());
  else {
    std::string names;
    for (const std::string &name : gone)
      names += (names.empty() ? "" : ",") + name;
    text = rtl::Format(msg::RelationshipFieldsDeleted, names);
  }
  AppendLine(FDefinition.ValidationErrors, text);
  return false;
}

bool TTableValidator::CheckPrimaryKey() {
  // Both lists hold names as the database knows them, so renaming a key field is not taken for a
  // different key.
  std::vector<std::string> stored, current;
  bool used = false;
  if (database::TDBIndexDefinition *key = FStored->GetPrimaryKeyIndex())
    for (database::TDBFieldDefinition *field : key->Fields) {
      stored.push_back(field->Name);
      used = used || FRelationshipFields.Contains(field->Name);
    }
  if (database::TDBIndexDefinition *key = FDefinition.GetPrimaryKeyIndex())
    for (database::TDBFieldDefinition *field : key->Fields) {
      current.push_back(field->GetOriginalName());
      used = used || FRelationshipFields.Contains(field->GetOriginalName());
    }
  // A key may change freely while neither its old nor its new fields take part in a relationship.
  // Otherwise the same fields must remain, though their order may differ.
  if (!used || SortedUpper(stored) == SortedUpper(current))
    return true;
  AppendLine(FDefinition.ValidationErrors, rtl::Format(msg::RelationshipKeyReassigned, FDefinition.Name));
  return false;
}

// Each check is called before its result is combined with valid; the other way round, the first
// failure would skip the rest and leave their messages unset.
bool TTableValidator::Validate() {
  CollectRelationshipFields();
  bool valid = CheckTable();
  for (database::TDBFieldDefinition *field : FDefinition.Fields)
    valid = CheckField(*field) && valid;
  valid = CheckDeletedFields() && valid;
  valid = CheckPrimaryKey() && valid;
  return valid;
}

std::string TTableValidator::CollectedMessage() const {
  std::string text = FDefinition.ValidationErrors;
  for (const database::TDBFieldDefinition *field : FDefinition.Fields)
    AppendLine(text, field->ValidationMessage);
  return text;
}

// Only the table and field checks run here, not those for deleted fields or the primary key. The
// definition is changed in place, and names already changed stay so when a later one gives up.
bool TTableValidator::AutoRename(std::string &message) {
  CollectRelationshipFields();
  // The reason is a reference to the text the check rewrites, so the final message quotes the last
  // failure, not the first.
  const auto renameUntil = [&message](std::string &name, std::string &outsideName, const std::string &reason,
                                      const std::function<bool()> &check) {
    const std::string entry = name;
    // The name is tried unchanged first, so a valid one keeps its spelling and its OutsideName.
    // The counter passes the limit only after the names ending in 1 to MaxRenames have all failed;
    // the entry name is then put back.
    for (int counter = 1; !check(); ++counter) {
      if (counter > MaxRenames) {
        message = rtl::Format(msg::AutoRenameGaveUp, entry, MaxRenames, reason);
        name = entry;
        return false;
      }
      outsideName = entry;
      // Built from the entry name each time, so the numbers do not pile up: "1st" gives "st_1",
      // then "st_2".
      name = IdentifierForm(entry) + "_" + std::to_string(counter);
    }
    return true;
  };
  if (!renameUntil(FDefinition.Name, FDefinition.OutsideName, FDefinition.ValidationErrors,
                   [this] { return CheckTable(); }))
    return false;
  // Each field is compared with the current names of the others, including those not reached yet.
  // Of two fields named "A", the first becomes "A_1" and the second then no longer clashes with
  // it.
  for (database::TDBFieldDefinition *field : FDefinition.Fields)
    if (!renameUntil(field->Name, field->OutsideName, field->ValidationMessage,
                     [this, field] { return CheckField(*field); }))
      return false;
  return true;
}

TTableValidatorManager &TTableValidatorManager::Instance() {
  static TTableValidatorManager manager;
  return manager;
}

// A second call before EndBatch changes nothing, even with another project or database, so each
// batch must be ended before the next one begins.
void TTableValidatorManager::BeginBatch(project::TBRProject &project, database::TDatabase &database) {
  if (FBatchList)
    return;
  FBatchList = std::make_unique<TNameSet>(CollectProjectRelationshipFields(project, database));
}

// Validators made after this get a null list and read the project's tables themselves on each run.
void TTableValidatorManager::EndBatch() { FBatchList.reset(); }

bool TTableValidatorManager::Validate(project::TBRProject &project, database::TDBTableDefinition &definition,
                                      const std::vector<database::TDBTableDefinition *> *batch,
                                      project::TBRProjectItem *item, std::string &message) {
  // Set beforehand so that the caller still has a text if the check throws; afterwards it is
  // replaced, with an empty text when nothing failed.
  message = msg::UnknownValidationError;
  TTableValidator validator(project, definition, batch, item, FBatchList.get());
  const bool valid = validator.Validate();
  message = validator.CollectedMessage();
  return valid;
}

bool TTableValidatorManager::AutoRename(project::TBRProject &project, database::TDBTableDefinition &definition,
                                        const std::vector<database::TDBTableDefinition *> *batch,
                                        project::TBRProjectItem *item, std::string &message) {
  // Filled only when the renaming gives up, so it stays empty on success.
  message.clear();
  TTableValidator validator(project, definition, batch, item, FBatchList.get());
  return validator.AutoRename(message);
}

} // namespace bravel::dbdesign
