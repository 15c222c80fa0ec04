// The Firebird table updater and metadata maker.
#include "database/FBTableUpdater.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "database/DBFireBird_IBO.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/FBDependency.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/Messages.h"
#include "foundation/BRUtils.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

// The name the metadata maker writes its table under; replaced by
// "<TABLENAME>" in the finished lines, since the placeholder itself is no
// name the database could hold.
constexpr const char *PlaceholderName = "TABLENAME__PLACEHOLDER";
constexpr const char *Placeholder = "<TABLENAME>";

bool IsSystemName(const std::string &name) { return foundation::StartsWithText(name, "BRN$"); }

// A field whose change rewrites the triggers: a system field, an
// auto-number or one whose default the insert trigger computes.
bool IsTriggerField(TDBFireBird_IBO &driver, TDBFieldDefinition *field) {
  if (!field)
    return false;
  if (IsSystemName(field->Name) || field->Options->IsTriggerDefault())
    return true;
  int portable = driver.GetDataTypeManager().GetFieldKind(*field);
  return portable == 15 || portable == 16 || portable == 26;
}

std::string CurrentNameOf(TDBFieldDefinition &field) {
  return field.OriginalName == "#" ? field.GetDBName() : field.OriginalName;
}

std::set<std::string> KeyColumns(const std::string &text) {
  std::set<std::string> columns;
  size_t start = 0;
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos)
      comma = text.size();
    std::string column = text.substr(start, comma - start);
    if (column.size() >= 2 && column.front() == '"' && column.back() == '"')
      column = column.substr(1, column.size() - 2);
    if (!column.empty())
      columns.insert(column);
    start = comma + 1;
  }
  return columns;
}

template <class T> T *As(TDBMatchableObject *object) { return static_cast<T *>(object); }

} // namespace

TFBTableUpdater::TFBTableUpdater(TDBFireBird_IBO &driver, const std::string &newName, bool shadowMode,
                                 TTableUpdateMode mode, bool foreignKeys, TDBTableDefinition &target)
    : FDriver(driver), FTarget(target), FMode(mode), FForeignKeys(foreignKeys), FShadowMode(shadowMode) {
  FSavedName = target.Name;
  if (mode == tumMetadata)
    TFBTableMetadataMaker::Prepare(target, shadowMode);
  if (shadowMode)
    target.Name = target.GetDBName() + "$";
  if (mode == tumRename) {
    FOldName = target.GetDBName();
    FNewName = newName;
    target.Name = newName;
    FScript = driver.CreateScript("Rename Table '" + newName + "'");
  } else {
    FScript = driver.CreateScript("Update Table '" + target.Name + "'");
  }

  for (const char *name : {"BRN$LMTS", "BRN$CTS", "BRN$GUID"})
    driver.AddSystemColumn(target, name);
  if (target.IsSynchronized()) {
    driver.AddSystemColumn(target, "BRN$SYNC");
  } else if (TDBFieldDefinition *sync = target.FindField("BRN$SYNC")) {
    target.Fields.erase(std::find(target.Fields.begin(), target.Fields.end(), sync));
    delete sync;
  }
  if (!shadowMode) {
    auto indexOnly = [&](TDBFieldDefinition *field) {
      for (TDBIndexDefinition *index : target.Indexes)
        if (index->Fields.size() == 1 && index->Fields[0] == field)
          return true;
      return false;
    };
    for (const char *name : {"BRN$GUID", "BRN$CTS"}) {
      TDBFieldDefinition *field = target.FindField(name);
      if (!field || indexOnly(field))
        continue;
      auto *index = new TDBIndexDefinition(&target);
      index->Name = driver.NewIndexName(target, nullptr);
      index->Fields.push_back(field);
      index->Unique = std::string(name) == "BRN$GUID";
      index->Ascending = true;
      target.Indexes.push_back(index);
    }
  }
  FCurrent = std::make_unique<TDBTableDefinition>(&driver.Database(), target.Name);
}

TFBTableUpdater::~TFBTableUpdater() { FTarget.Name = FSavedName; }

std::string TFBTableUpdater::KeyText(TDBTableDefinition &table) {
  std::string text;
  for (TDBFieldDefinition *field : table.Fields)
    if (field->Options->PrimaryKey)
      text += (text.empty() ? "" : ",") + FDriver.QuoteIdentifier(field->GetDBName());
  return text;
}

void TFBTableUpdater::BuildDiffs() {
  // Fields pair by the name they have in the database now, so a renamed
  // field is one change, not a removal and an addition.
  std::vector<TDBFieldDefinition *> unpaired(FCurrent->Fields.begin(), FCurrent->Fields.end());
  std::vector<TDBFieldDefinition *> added;
  for (TDBFieldDefinition *field : FTarget.Fields) {
    auto match = std::find_if(unpaired.begin(), unpaired.end(), [&](TDBFieldDefinition *current) {
      return foundation::IsSameText(current->GetDBName(), CurrentNameOf(*field));
    });
    if (match == unpaired.end()) {
      added.push_back(field);
      continue;
    }
    TDBFieldDefinition *current = *match;
    unpaired.erase(match);
    bool changed = CurrentNameOf(*field) != field->GetDBName() || field->Differences(*current);
    FFieldChanges.push_back({field, current, uint8_t(changed ? msChanged : msUnchanged)});
  }
  for (TDBFieldDefinition *field : added)
    FFieldChanges.push_back({field, nullptr, msFirstOnly});
  for (TDBFieldDefinition *field : unpaired)
    FFieldChanges.push_back({nullptr, field, msSecondOnly});
  if (FShadowMode)
    return;
  MatchLists(AsMatchable(FTarget.Indexes), AsMatchable(FCurrent->Indexes), FIndexChanges);
  if (FForeignKeys)
    MatchLists(AsMatchable(FTarget.ForeignKeys), AsMatchable(FCurrent->ForeignKeys), FForeignKeyChanges);
  MatchLists(AsMatchable(FTarget.Checks), AsMatchable(FCurrent->Checks), FCheckChanges);
  FOldKey = KeyText(*FCurrent);
  FNewKey = KeyText(FTarget);
}

void TFBTableUpdater::Execute(std::vector<std::string> *lines) {
  FCreate = FCreate || !FDriver.TableExists(FTarget);
  // Rows may have come since the definition last looked.
  FTarget.EmptyKnown = false;
  try {
    if (!FCreate) {
      FDriver.LoadTableDefinition(*FCurrent, false, true);
    } else {
      TDBDataTypeManager &manager = FDriver.GetDataTypeManager();
      for (TDBFieldDefinition *field : FTarget.Fields) {
        TDBFieldDefinition *copy = manager.CreateField(FCurrent.get());
        copy->Name = field->Name;
        copy->OriginalName = "#";
        field->DataType->AssignTo(*copy->DataType);
        field->Options->AssignTo(*copy->Options);
        if (copy->DataType->Code == fbtAutoNumber && copy->Options->SubType == 1) {
          copy->DataType = std::make_unique<TDBDataTypeReference>("NUMBER", fbtNumber);
          copy->Options->SubType = 1;
          copy->Options->Generator.clear();
        }
        copy->Options->PrimaryKey = false;
      }
      // A new table's fields are made under the names they are to have; a
      // copied table reads each from the column it had in the old one.
      for (TDBFieldDefinition *field : FTarget.Fields) {
        FSourceNames.push_back(CurrentNameOf(*field));
        field->OriginalName = "#";
      }
    }
    BuildDiffs();
    BuildScript();
    WrapDependencies();
    if (lines) {
      for (int i = 0; i < FScript->Count(); ++i) {
        std::string line = (*FScript)[i];
        for (size_t at = line.find(PlaceholderName); FMode == tumMetadata && at != std::string::npos;
             at = line.find(PlaceholderName, at))
          line.replace(at, std::strlen(PlaceholderName), Placeholder);
        lines->push_back(line);
      }
    } else {
      RunScript();
    }
  } catch (...) {
    if (FScript->Count() > 0)
      FDriver.RefreshSchema();
    throw;
  }
  if (FScript->Count() > 0)
    FDriver.RefreshSchema();
}

bool TFBTableUpdater::TriggersMustChange() {
  if (FShadowMode)
    return false;
  if (FCreate || !FDriver.TriggersExist(FTarget))
    return true;
  bool synchronised = FTarget.IsSynchronized();
  for (const TFieldChange &change : FFieldChanges) {
    if (change.Kind == msUnchanged)
      continue;
    if (synchronised)
      return true;
    if ((change.Kind == msSecondOnly || change.Kind == msChanged) && IsTriggerField(FDriver, change.Current))
      return true;
    if ((change.Kind == msFirstOnly || change.Kind == msChanged) && IsTriggerField(FDriver, change.Target))
      return true;
  }
  return false;
}

void TFBTableUpdater::BuildScript() {
  TSQLScript &script = *FScript;
  if (FMode == tumRename && !FShadowMode)
    for (TDBIndexDefinition *index : FTarget.Indexes)
      index->Name = FDriver.NewIndexName(FTarget, nullptr);
  if (FCreate)
    FDriver.ScriptCreateTable(*FCurrent, script);
  bool triggers = TriggersMustChange();
  if (triggers && FMode != tumMetadata)
    FDriver.DropTriggersSQL(FTarget, script);

  std::set<std::string> changedFields;
  for (const TFieldChange &change : FFieldChanges)
    if (change.Kind == msChanged)
      changedFields.insert(FDriver.QuoteIdentifier(change.Current->GetDBName()));
  auto keyTouched = [&](const std::string &key) {
    for (const std::string &column : KeyColumns(key))
      if (changedFields.count(FDriver.QuoteIdentifier(column)) || changedFields.count(column))
        return true;
    return false;
  };
  bool keyChanges = FOldKey != FNewKey;
  if (!FShadowMode && !FOldKey.empty() && (keyChanges || keyTouched(FOldKey)))
    FDriver.ScriptDropPrimaryKey(*FCurrent, script);
  auto goes = [](uint8_t kind) { return kind == msSecondOnly || kind == msChanged; };
  auto comes = [](uint8_t kind) { return kind == msFirstOnly || kind == msChanged; };
  if (!FShadowMode) {
    for (auto &change : FIndexChanges)
      if (goes(change->Status) && !As<TDBIndexDefinition>(change->Second)->IsConstraintBound())
        FDriver.ScriptDropIndex(*As<TDBIndexDefinition>(change->Second), script);
    for (auto &change : FForeignKeyChanges)
      if (goes(change->Status))
        FDriver.ScriptDropForeignKey(*As<TDBForeignKeyConstraint>(change->Second), script);
    for (auto &change : FCheckChanges)
      if (goes(change->Status))
        FDriver.ScriptDropCheck(*As<TDBCheckConstraint>(change->Second), *FCurrent, script);
  }

  int renaming = FMode == tumUpdate ? 0 : 1;
  // Firebird makes no column NOT NULL over rows that have none in it. A
  // column whose values the table's statements compute (a system field, an
  // auto-number) comes in nullable on a table with rows, is filled below
  // and only then made NOT NULL; a literal default fills the rows itself.
  auto filledLater = [&](TDBFieldDefinition &field) {
    const TDBFieldOptions &options = *field.Options;
    bool computed = field.DataType->Code == fbtAutoNumber ||
                    (IsSystemName(field.Name) && (options.DefaultValue.empty() || options.IsTriggerDefault()));
    return FMode == tumUpdate && !FCreate && !options.Nullable && computed && !FTarget.IsEmpty();
  };
  std::vector<TDBFieldDefinition *> notNullLater;
  for (const TFieldChange &change : FFieldChanges) {
    if (change.Kind != msFirstOnly)
      continue;
    TDBFieldDefinition &field = *change.Target;
    if (!filledLater(field)) {
      FDriver.ScriptAddField(field, FTarget, script, renaming);
      continue;
    }
    field.Options->Nullable = true;
    try {
      FDriver.ScriptAddField(field, FTarget, script, renaming);
    } catch (...) {
      field.Options->Nullable = false;
      throw;
    }
    field.Options->Nullable = false;
    notNullLater.push_back(&field);
  }
  for (const TFieldChange &change : FFieldChanges)
    if (change.Kind == msChanged)
      FDriver.ScriptModifyField(*change.Target, FTarget, *change.Current, script, renaming);
  for (const TFieldChange &change : FFieldChanges)
    if (change.Kind == msSecondOnly)
      FDriver.ScriptDropField(*change.Current, *FCurrent, script);
  if (FMode == tumUpdate) {
    std::vector<TDBFieldDefinition *> systemFields;
    for (const TFieldChange &change : FFieldChanges)
      if (change.Kind == msFirstOnly && IsSystemName(change.Target->Name))
        systemFields.push_back(change.Target);
    if (!systemFields.empty())
      FDriver.ScriptSystemColumnValues(systemFields, script);
  }
  for (TDBFieldDefinition *field : notNullLater)
    FDriver.ScriptSetNotNull(*field, FTarget, script);

  if (!FShadowMode) {
    for (auto &change : FCheckChanges)
      if (comes(change->Status))
        FDriver.ScriptAddCheck(*As<TDBCheckConstraint>(change->First), FTarget, script);
    for (auto &change : FForeignKeyChanges)
      if (comes(change->Status))
        FDriver.ScriptAddForeignKey(*As<TDBForeignKeyConstraint>(change->First), script);
    for (auto &change : FIndexChanges)
      if (comes(change->Status) && !As<TDBIndexDefinition>(change->First)->IsConstraintBound())
        FDriver.ScriptCreateIndex(*As<TDBIndexDefinition>(change->First), FTarget, script);
    if (!FNewKey.empty() && (keyChanges || keyTouched(FNewKey)))
      FDriver.ScriptAddPrimaryKey(FTarget, script);
  }
  // A renamed table gets its triggers once the rows are in: the copied rows
  // keep their stamps and are not recorded as new in the shadow table.
  if (triggers && FMode != tumRename)
    FDriver.CreateTriggersSQL(FTarget, script);

  if (FMode != tumRename)
    return;
  // Firebird 3 keeps its catalog read-only: the old table's description is
  // read now and written to the new one as a comment.
  std::string description = FDriver.ReadTableDescription(FOldName);
  script.AddComment("copy custom extension block to new table");
  script.AddSeparator();
  script.Add("COMMENT ON TABLE " + FDriver.QuoteIdentifier(FTarget.GetDBName()) + " IS " +
             (description.empty() ? std::string("NULL") : FDriver.GetStringLiteral(description)) + ";");
  // Rows move by column name: the two tables need not list their columns in
  // the same order.
  if (FDriver.TableNameExists(FOldName)) {
    TDBTableDefinition old(&FDriver.Database(), FOldName);
    FDriver.LoadTableDefinition(old, false, false);
    std::string targetColumns, sourceColumns;
    for (size_t i = 0; i < FTarget.Fields.size() && i < FSourceNames.size(); ++i)
      if (TDBFieldDefinition *source = old.FindFieldByDBName(FSourceNames[i])) {
        TDBFieldDefinition *field = FTarget.Fields[i];
        targetColumns += (targetColumns.empty() ? "" : ", ") + FDriver.QuoteIdentifier(field->GetDBName());
        sourceColumns += (sourceColumns.empty() ? "" : ", ") + FDriver.QuoteIdentifier(source->GetDBName());
      }
    script.AddComment("transfer data");
    script.AddSeparator();
    script.Add("INSERT INTO " + FDriver.QuoteIdentifier(FNewName) + " (" + targetColumns + ") SELECT " +
               sourceColumns + " FROM " + FDriver.QuoteIdentifier(FOldName) + ";");
    if (!FKeepOld) {
      std::string name = FTarget.Name;
      FTarget.Name = FOldName;
      try {
        // Firebird drops no table that a view reads: the views go first and
        // come back over the new table once it is complete.
        FRenameDependants = std::make_unique<TDBTableDefinition>(&FDriver.Database(), FOldName);
        FRenameDependants->ScriptRemoveDependencies(script);
        FDriver.ScriptDropTable(FTarget, script);
      } catch (...) {
        FTarget.Name = name;
        throw;
      }
      FTarget.Name = name;
    }
  }
  if (triggers)
    FDriver.CreateTriggersSQL(FTarget, script);
  if (!FRenameDependants || !FRenameDependants->HasDependents())
    return;
  // A view names the table it reads in its text.
  const std::string newName = FDriver.QuoteIdentifier(FNewName);
  std::vector<TDBDependency *> pending(FRenameDependants->Dependencies->Children);
  while (!pending.empty()) {
    TDBDependency *node = pending.back();
    pending.pop_back();
    if (auto *view = dynamic_cast<TIBODependency *>(node); view && view->ViewDetails)
      view->ViewDetails->Source = RenameTableInViewSource(view->ViewDetails->Source, FOldName, newName);
    pending.insert(pending.end(), node->Children.begin(), node->Children.end());
  }
  FRenameDependants->ScriptRestoreDependencies(script);
}

void TFBTableUpdater::WrapDependencies() {
  if (FCreate || FScript->Count() == 0 || FMode == tumRename)
    return;
  std::vector<std::string> lines;
  for (int i = 0; i < FScript->Count(); ++i)
    lines.push_back((*FScript)[i]);
  FScript->Clear();
  TDBTableDefinition dependants(&FDriver.Database(), FTarget.GetDBName());
  dependants.ScriptRemoveDependencies(*FScript);
  // Lines go back as they were: the terminator follows each already.
  for (const std::string &line : lines)
    FScript->foundation::TBRStringList::Add(line);
  dependants.ScriptRestoreDependencies(*FScript);
}

void TFBTableUpdater::RunScript() {
  if (FScript->Count() == 0) {
    DatabaseServices().WriteToOutputPanel("'" + FTarget.Name + "' does not require modification.");
    return;
  }
  // A rename makes a new table too, yet changes what is there: it is tried
  // on a copy first like any change, so a failure leaves everything as it was.
  FDriver.RunScript(*FScript, true, !FCreate || FMode == tumRename);
  SendChangeEvents();
}

void TFBTableUpdater::SendChangeEvents() {
  if (FShadowMode || FMode == tumRename)
    return;
  std::set<std::string> oldKey = KeyColumns(FOldKey), newKey = KeyColumns(FNewKey);
  const std::string &table = FTarget.Name;
  for (const std::string &column : oldKey)
    if (!newKey.count(column))
      DatabaseServices().SendTableEvent(tceColumnLeftKey, table, column, {});
  for (const TFieldChange &change : FFieldChanges)
    if (change.Kind == msSecondOnly)
      DatabaseServices().SendTableEvent(tceColumnRemoved, table, change.Current->Name, {});
  for (TDBFieldDefinition *field : FTarget.Fields)
    if (field->OriginalName != "#" && field->OriginalName != field->Name) {
      DatabaseServices().SendTableEvent(tceColumnRenamed, table, field->Name, field->OriginalName);
      field->OriginalName = "#";
    }
  for (const TFieldChange &change : FFieldChanges)
    if (change.Kind == msFirstOnly)
      DatabaseServices().SendTableEvent(tceColumnAdded, table, change.Target->Name, {});
  for (const std::string &column : newKey)
    if (!oldKey.count(column))
      DatabaseServices().SendTableEvent(tceColumnJoinedKey, table, column, {});
  for (auto &change : FIndexChanges)
    if (change->Status != msUnchanged) {
      DatabaseServices().SendTableEvent(tceIndexesChanged, table, {}, {});
      break;
    }
}

void TFBTableMetadataMaker::Prepare(TDBTableDefinition &target, bool shadowMode) {
  if (!shadowMode) {
    std::string name = target.GetDBName();
    for (TDBIndexDefinition *index : target.Indexes) {
      size_t at = index->Name.find(name);
      if (at != std::string::npos)
        index->Name.replace(at, name.size(), PlaceholderName);
    }
  }
  target.Name = PlaceholderName;
}

TFBTableMetadataMaker::TFBTableMetadataMaker(TDBFireBird_IBO &driver, bool shadowMode, TDBTableDefinition &target)
    : TFBTableUpdater(driver, {}, shadowMode, tumMetadata, true, target) {
  FCreate = true;
}

// ---------------------------------------------------------------------------
// The driver's uses of the updater

void TDBFireBird_IBO::ApplyTableChanges(TDBTableDefinition &definition, bool foreignKeys) {
  if (Database().External())
    return;
  bool shown = DatabaseServices().ShowWaitMessage(msg::UpdatingTableDefinition);
  try {
    if (definition.IsSynchronized()) {
      TFBTableUpdater shadow(*this, {}, true, tumUpdate, false, definition);
      shadow.Execute(nullptr);
    }
    TFBTableUpdater updater(*this, {}, false, tumUpdate, foreignKeys, definition);
    updater.Execute(nullptr);
  } catch (...) {
    if (shown)
      DatabaseServices().HideWaitMessage(true);
    throw;
  }
  if (shown)
    DatabaseServices().HideWaitMessage(true);
}

void TDBFireBird_IBO::ApplyTableDefinition(TDBTableDefinition &definition, int option) {
  if (Database().External())
    return;
  ApplyTableChanges(definition, option != 0);
  SaveTableDescription(definition);
  definition.EmptyKnown = false;
  for (TDBFieldDefinition *field : definition.Fields)
    field->OriginalName = "#";
}

void TDBFireBird_IBO::RenameTable(TDBTableDefinition &definition, const std::string &newName) {
  // A definition the caller has not loaded yet is read from the database.
  if (definition.Fields.empty() && TableExists(definition))
    LoadTableDefinition(definition, false, true);
  // The old table's triggers write to its shadow table, so the shadow goes
  // last: the new shadow is made first (the new table's triggers write to
  // it), then the table moves, then the old shadow is dropped. Each step is
  // tried on a copy; a table move that fails takes the new shadow back.
  std::string oldShadow = definition.GetSyncTableName();
  std::string newShadow = newName + "$";
  bool shadowed = TableNameExists(oldShadow);
  auto dropTable = [&](const std::string &name) {
    std::unique_ptr<TSQLScript> script = CreateScript("Rename Table '" + newName + "'");
    script->Add("DROP TABLE " + QuoteIdentifier(name) + ";");
    RunScript(*script, false, false);
    RefreshSchema();
  };
  if (shadowed) {
    TFBTableUpdater shadow(*this, newShadow, true, tumRename, false, definition);
    shadow.KeepOldTable();
    shadow.Execute(nullptr);
  }
  try {
    TFBTableUpdater updater(*this, newName, false, tumRename, true, definition);
    updater.Execute(nullptr);
  } catch (...) {
    if (shadowed && TableNameExists(newShadow)) {
      try {
        dropTable(newShadow);
      } catch (...) {
        // The first failure is the one the caller hears of.
      }
    }
    throw;
  }
  if (shadowed)
    dropTable(oldShadow);
}

void TDBFireBird_IBO::GetTableMetadataSQL(TDBTableDefinition &definition, std::vector<std::string> &lines) {
  if (definition.IsSynchronized()) {
    TFBTableMetadataMaker shadow(*this, true, definition);
    shadow.Execute(&lines);
  }
  TFBTableMetadataMaker maker(*this, false, definition);
  maker.Execute(&lines);
}

} // namespace bravel::database
