// Outside tables copied into and out of the project.
#include "dbdesign/ExternalTables.h"

#include "database/DBAddress.h"
#include "database/DBFireBird_IBO.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBDataSet.h"
#include "database/drivers/CSVDataSource.h"
#include "database/drivers/ODBCImplementation.h"
#include "database/drivers/XMLDataSource.h"
#include "dbdesign/Messages.h"
#include "dbdesign/ServiceDefinitions.h"
#include "dbdesign/TableValidator.h"
#include "foundation/CriticalSection.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"

#include <algorithm>
#include <optional>

namespace bravel::dbdesign {

namespace {

// The rows of any driver's data set, read as text by column name.
class TRowReader {
public:
  virtual ~TRowReader() = default;
  virtual bool Next() = 0;
  virtual int Index(const std::string &name) const = 0;
  virtual std::optional<std::string> Value(int index) const = 0;
};

// The data sets with a First / Next / Eof cursor.
template <class TSet> class TCursorReader : public TRowReader {
public:
  explicit TCursorReader(TSet &rows) : FRows(rows) {}
  bool Next() override {
    if (FStarted)
      FRows.Next();
    else
      FRows.First();
    FStarted = true;
    return !FRows.Eof();
  }
  int Index(const std::string &name) const override { return FRows.FieldIndex(name); }
  std::optional<std::string> Value(int index) const override {
    if (FRows.IsNull(index))
      return std::nullopt;
    return FRows.AsString(index);
  }

private:
  TSet &FRows;
  bool FStarted = false;
};

class TFirebirdReader : public TRowReader {
public:
  explicit TFirebirdReader(database::TFBDataSet &rows) : FRows(rows) {}
  bool Next() override { return FRows.Next(); }
  int Index(const std::string &name) const override { return FRows.FieldIndex(name); }
  std::optional<std::string> Value(int index) const override {
    if (FRows.IsNull(index))
      return std::nullopt;
    return FRows.AsString(index);
  }

private:
  database::TFBDataSet &FRows;
};

std::unique_ptr<TRowReader> ReaderOf(database::TDataSet *rows) {
  if (auto *csv = dynamic_cast<database::TCsvDataset *>(rows))
    return std::make_unique<TCursorReader<database::TCsvDataset>>(*csv);
  if (auto *xml = dynamic_cast<database::TXMLDataset *>(rows))
    return std::make_unique<TCursorReader<database::TXMLDataset>>(*xml);
  if (auto *odbc = dynamic_cast<database::TODBCDataSet *>(rows))
    return std::make_unique<TCursorReader<database::TODBCDataSet>>(*odbc);
  if (auto *fb = dynamic_cast<database::TFBDataSet *>(rows))
    return std::make_unique<TFirebirdReader>(*fb);
  return nullptr;
}

// The rows of a table of a database, for as long as the value lives.
class TOpenRows {
public:
  TOpenRows(database::TDatabase &database, const std::string &table)
      : FDatabase(database), FSet(database.OpenDataSet("", table, 0, 0, "", false, nullptr)) {
    FReader = ReaderOf(FSet.get());
    if (!FReader)
      throw rtl::Exception(rtl::Format(msg::ExternalTableNotRead, table));
  }
  ~TOpenRows() {
    FReader.reset();
    if (FSet)
      FDatabase.CloseDataSet(FSet);
  }
  TOpenRows(const TOpenRows &) = delete;
  TOpenRows &operator=(const TOpenRows &) = delete;
  TRowReader &Reader() { return *FReader; }
  database::TDataSet *Set() { return FSet.get(); }

private:
  database::TDatabase &FDatabase;
  std::unique_ptr<database::TDataSet> FSet;
  std::unique_ptr<TRowReader> FReader;
};

// Copies the source's rows into the project's Firebird table, each target
// field from the source column of its outside name (or its own name), in
// one transaction: a row that does not go in takes the whole import back.
void FillFirebirdTable(database::TDatabase &target, const std::string &tableName,
                       const std::vector<std::pair<std::string, std::string>> &fields, TRowReader &rows) {
  foundation::TLockGuard lock(database::DatabaseLock());
  target.EnsureConnected();
  auto *driver = dynamic_cast<database::TDBFireBird_IBO *>(target.GetImplementation());
  if (!driver || !driver->Connection())
    throw rtl::Exception(msg::NoApplicationDatabase);
  std::vector<std::pair<std::string, int>> taken;
  for (const auto &[name, sourceColumn] : fields)
    if (const int column = rows.Index(sourceColumn); column >= 0)
      taken.emplace_back(name, column);
  if (taken.empty())
    return;
  std::string names, marks;
  for (const auto &[name, column] : taken) {
    names += (names.empty() ? "" : ",") + target.QuoteIdentifier(name);
    marks += marks.empty() ? "?" : ",?";
  }
  firebird::TTransaction transaction(*driver->Connection(), false);
  transaction.Start();
  firebird::TStatement insert(transaction, "INSERT INTO " + target.QuoteIdentifier(tableName) + " (" + names +
                                               ") VALUES (" + marks + ")");
  while (rows.Next()) {
    for (size_t i = 0; i < taken.size(); ++i) {
      const std::optional<std::string> value = rows.Value(taken[i].second);
      if (!value || value->empty())
        insert.SetNull(int(i));
      else
        insert.SetString(int(i), *value);
    }
    insert.Execute();
  }
  transaction.Commit();
}

// Firebird writes a time stamp with its fraction ("2024-01-05 00:00:00.000");
// the file sources read it without, and a date without its midnight.
std::string PlainDateTime(const std::string &value) {
  if (value.size() < 19 || value[4] != '-' || value[7] != '-' || value[10] != ' ' || value[13] != ':')
    return value;
  const std::string plain = value.substr(0, 19);
  return plain.compare(10, 9, " 00:00:00") == 0 ? plain.substr(0, 10) : plain;
}

// A data source reports a column's default as SQL text: "NULL" is no
// default, a quoted string literal its text ('it''s' is it's); anything
// else is kept for the DDL to check.
std::string OutsideDefaultValue(const std::string &text) {
  const std::string value = rtl::Trim(text);
  if (rtl::SameText(value, "NULL"))
    return "";
  if (value.size() < 2 || value.front() != '\'' || value.back() != '\'')
    return value;
  std::string result;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    result += value[i];
    if (value[i] == '\'' && value[i + 1] == '\'')
      ++i;
  }
  return result;
}

} // namespace

std::unique_ptr<database::TDBAddress> ExternalAddress(const std::string &typeID, const std::string &location,
                                                      const std::string &connectionString) {
  if (rtl::SameText(typeID, database::OLEDBDriverID))
    throw rtl::Exception(msg::OLEDBNotAvailable);
  if (rtl::SameText(typeID, "ODBC"))
    return std::make_unique<database::TDBAddress>("ODBC", "", "", "", connectionString);
  return std::make_unique<database::TDBAddress>(typeID, location, "", "", connectionString);
}

std::string AccessConnectionString(const std::string &fileName) {
  // The MDB Tools driver takes DBQ as it stands, up to the next ";": braces
  // would be read as part of the name, and a ";" cannot be passed at all.
  if (fileName.find(';') != std::string::npos)
    throw rtl::Exception("The Access file \"" + fileName + "\" cannot be read: its name holds a \";\".");
  return "Driver=MDBTools;DBQ=" + fileName + ";";
}

std::unique_ptr<database::TDatabase> OpenExternalDatabase(const database::TDBAddress &address) {
  std::unique_ptr<database::TDBAddress> copy(address.Clone());
  auto outside = std::make_unique<database::TDatabase>(std::move(copy), false, "", "", false, false, false, "");
  outside->Connect(false);
  return outside;
}

std::vector<std::string> ExternalTableNames(database::TDatabase &outside) {
  rtl::TStringList list;
  outside.GetTableNames(list, true, false);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i)
    names.push_back(list[i]);
  std::sort(names.begin(), names.end(),
            [](const std::string &a, const std::string &b) { return rtl::CompareText(a, b) < 0; });
  return names;
}

void ImportExternalTable(project::TBRProject &project, database::TDatabase &outside, const std::string &sourceTable,
                         const std::string &tableName, const TServiceTableDef *names) {
  database::TDatabase *target = project.AppDatabase();
  database::TDBDataTypeManager *manager = target ? target->GetDataTypeManager() : nullptr;
  if (!manager)
    throw rtl::Exception(msg::NoApplicationDatabase);
  database::TDBTableDefinition source(&outside, sourceTable);
  outside.LoadTableDefinition(source, true, true);
  if (source.Fields.empty())
    throw rtl::Exception(rtl::Format(msg::ExternalTableNotRead, sourceTable));
  // The table as the project gets it: new fields (nothing of them is in
  // the database yet), named as the validator has them pass.
  database::TDBTableDefinition named(target, tableName.empty() ? sourceTable : tableName);
  std::vector<std::string> sourceColumns;
  for (database::TDBFieldDefinition *field : source.Fields) {
    if (field->IsSystemField())
      continue;
    // The rename dialog's choice: the fields kept, under their project
    // names, with the types picked for a CSV source.
    const auto *chosen =
        names ? dynamic_cast<const TDatabaseSCFieldDef *>(names->FindField(field->GetOriginalName())) : nullptr;
    if (names && (!chosen || !chosen->Selected))
      continue;
    database::TDBFieldDefinition *made = manager->CreateField(&named);
    (chosen ? &chosen->Field : field)->CopyTo(*made);
    made->OriginalName = "#";
    made->Options->PrimaryKey = false;
    // The source's default as a value: the driver's DDL writes it as a
    // literal of the field's type or refuses it.
    made->Options->DefaultValue = OutsideDefaultValue(made->Options->DefaultValue);
    sourceColumns.push_back(field->GetOriginalName());
  }
  std::string message;
  if (!TTableValidatorManager::Instance().AutoRename(project, named, nullptr, nullptr, message))
    throw rtl::Exception(message);
  // Each field and the column it is read from, before the table gains its
  // system fields.
  std::vector<std::pair<std::string, std::string>> fields;
  for (size_t i = 0; i < named.Fields.size() && i < sourceColumns.size(); ++i)
    fields.emplace_back(named.Fields[i]->Name, sourceColumns[i]);
  project::TProjectManager *projects = project::ProjectManager();
  project::TBRProjectItem *item =
      projects ? projects->CreateProjectItem(project, project::ikTable, 0, named.Name, false, false, false, false,
                                             project.GetCodeLanguage(), 0, 0, false, "", "")
               : nullptr;
  if (!item)
    throw rtl::Exception(rtl::Format(msg::ImportedTableNotMade, named.Name));
  if (!target->UpdateTable(named, 0))
    throw rtl::Exception(rtl::Format(msg::ImportedTableNotCreated, named.Name));
  TOpenRows rows(outside, sourceTable);
  FillFirebirdTable(*target, named.Name, fields, rows.Reader());
}

void ExportProjectTable(project::TBRProject &project, database::TDatabase &outside, const std::string &table,
                        const std::string &targetName) {
  database::TDatabase *source = project.AppDatabase();
  database::TDBDataTypeManager *manager = outside.GetDataTypeManager();
  if (!source || !manager)
    throw rtl::Exception(msg::NoApplicationDatabase);
  database::TDBTableDefinition definition(source, table);
  source->LoadTableDefinition(definition, true, true);
  database::TDBTableDefinition written(&outside, targetName.empty() ? table : targetName);
  for (database::TDBFieldDefinition *field : definition.Fields)
    if (!field->IsSystemField()) {
      database::TDBFieldDefinition *made = manager->CreateField(&written);
      field->CopyTo(*made);
      made->OriginalName = "#";
    }
  if (written.Fields.empty())
    throw rtl::Exception(rtl::Format(msg::ExternalTableNotRead, table));
  TOpenRows from(*source, table);
  TRowReader &rows = from.Reader();
  const auto write = [&](auto &target) {
    std::vector<std::pair<int, int>> columns;
    for (database::TDBFieldDefinition *field : written.Fields)
      if (const int at = rows.Index(field->Name), into = target.FieldIndex(field->Name); at >= 0 && into >= 0)
        columns.emplace_back(at, into);
    while (rows.Next()) {
      target.Append();
      for (const auto &[at, into] : columns) {
        const std::optional<std::string> value = rows.Value(at);
        if (!value) {
          target.SetNull(into);
          continue;
        }
        try {
          target.SetAsString(into, *value);
        } catch (const rtl::EConvertError &) {
          target.SetAsString(into, PlainDateTime(*value));
        }
      }
    }
  };
  // A CSV file is one table: it is written anew with the rows.
  if (auto *csv = dynamic_cast<database::TCSVDBImplementation *>(outside.GetImplementation())) {
    foundation::TLockGuard lock(database::DatabaseLock());
    std::unique_ptr<database::TCsvDataset> target = csv->CreateDataSet(written, false, "");
    write(*target);
    target->SaveToFile();
    return;
  }
  if (!dynamic_cast<database::TSimpleXMLDataImplementation *>(outside.GetImplementation()) ||
      !outside.UpdateTable(written, 0))
    throw rtl::Exception(rtl::Format(msg::ExportedTableNotMade, written.Name));
  TOpenRows to(outside, written.Name);
  auto *xml = dynamic_cast<database::TXMLDataset *>(to.Set());
  if (!xml)
    throw rtl::Exception(rtl::Format(msg::ExportedTableNotMade, written.Name));
  write(*xml);
  xml->SaveRows();
}

} // namespace bravel::dbdesign
