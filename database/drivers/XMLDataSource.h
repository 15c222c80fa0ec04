// The XML data source: a database kept in one XML file, "Database" holding
// one "Table" element per table with its "Field" and "Index" definitions and
// its rows under "Data". The whole file is written after every change.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/DBImplementation.h"
#include "database/DataTypeManager.h"
#include "database/drivers/FileDataSource.h"

namespace bravel::foundation {
class TXMLDocument;
class TXMLElement;
} // namespace bravel::foundation

namespace bravel::database {

class TTableExtensionBlock;

enum TXMLTypeCode : int {
  xmlText = 1,
  xmlNumber = 2,
  xmlYesNo = 3,
  xmlDateTime = 4,
  xmlMemo = 5,
  xmlAutoNumber = 6
};

// "yyyy-mm-ddThh:nn:ss.zzz" of a local time; empty for 0.
std::string FormatXmlDateTime(double value);
// A date, a time, or both joined by "T"; fraction digits after "." scaled to
// milliseconds, a trailing "Z" accepted. False for invalid dates and times;
// parts that are not numbers raise EConvertError.
bool TryParseXmlDateTime(std::string_view text, double &value);
double ParseXmlDateTimeOrNow(std::string_view text);
// Empty stays empty; otherwise in double quotes, inner ones doubled.
std::string QuoteValue(std::string_view text);
// Only a text beginning with a double quote is unquoted.
std::string UnquoteValue(std::string_view text);
// The parts between separators; a double-quoted stretch may hold the
// separator and keeps its quotes.
std::vector<std::string> SplitList(std::string_view text, char separator);
std::vector<std::string> SplitConnectionString(std::string_view text);
// The trimmed items joined with ";" (none added after an item ending in one).
std::string JoinConnectionString(const std::vector<std::string> &items);
std::string EscapeQuotes(std::string_view text);

// The file data sources' types and an auto-number type.
class TSimpleXMLDataTypeManager : public TFileDataTypeManager {
public:
  explicit TSimpleXMLDataTypeManager(TDBImplementation *driver);

protected:
  bool SetOwnFieldKind(TDBFieldDefinition &field, int kind) override;
};

class TSimpleXMLDataImplementation;

// The rows of one table in memory. Column 0 is the record number, stored as
// "BRN_GUID"; the others are named with their field's system name. Values
// are text (null when unset). Freed through the driver's CloseDataSet.
class TXMLDataset : public TFileDataset {
public:
  TXMLDataset(TSimpleXMLDataImplementation &driver, bool loadOnOpen, const std::string &order,
              const std::string &tableName);
  void Open();
  void Close() override;
  foundation::TBRObject *FindField(const std::string &name) override;

  int FieldIndex(std::string_view name) const;
  // A new row at the end with the columns' defaults, made current.
  void Append();
  void Delete();
  void SetAsString(int field, const std::string &text);
  bool Modified() const { return FModified; }

  // Replaces the table's rows in the file by these and writes it.
  void SaveRows();

private:
  void LoadRows();

  TSimpleXMLDataImplementation &FDriver;
  bool FLoadOnOpen;
  std::string FOrder;
  std::string FTableName;
};

class TSimpleXMLDataImplementation : public TDBImplementation {
public:
  explicit TSimpleXMLDataImplementation(TDatabase &database);
  ~TSimpleXMLDataImplementation() override;

  std::string GetScriptTerminator() override { return {}; }
  std::string GetIdentifierQuotes() override { return {}; }
  void DoConnect() override;
  void DoDisconnect() override;
  bool IsFileDatabase() override { return true; }
  std::string GetOpenFilter() override;
  std::string GetConnectionText() override { return GetFileName(); }
  std::string GetCharacterSet() override { return "UTF8"; }
  // The script's text is read as a new "Table" element; an invalid one
  // leaves the document as it was and answers false. The file is not written.
  bool RunScript(TSQLScript &script, bool announce, bool tryOnCopy) override;
  void LoadTableFields(TDBTableDefinition &definition, bool fieldOption, TTableExtensionBlock &block) override;
  void ApplyTableDefinition(TDBTableDefinition &definition, int option) override;
  void DeleteTable(TDBTableDefinition &definition) override;
  void RenameTable(TDBTableDefinition &definition, const std::string &newName) override;
  void GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) override;
  std::unique_ptr<TDataSet> OpenDataSet(const std::string &sql, const std::string &objectName, int kind, int option,
                                        const std::string &orderBy, bool prepareFields,
                                        foundation::TWebParameterList *parameters) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;

  // DBLocation (relative ones taken from the address's base folder, the
  // project's) and DBName; empty when no absolute folder results.
  std::string GetFileName() const;
  foundation::TXMLDocument &Document();
  foundation::TXMLElement *FindTable(std::string_view name);
  // Writes the document when there is one and the address names a file.
  void WriteFile();
  // Makes the record-number field "BRN$GUID" first in the table.
  void PrepareSystemField(TDBTableDefinition &definition, const std::string &name);

private:
  std::unique_ptr<foundation::TXMLDocument> FDocument;
};

// Brings a table element to a target definition: fields added, changed
// (record elements renamed and their values converted) and removed, then
// the indexes; writes the file.
class TXMLTableUpdater : public foundation::TBRObject {
public:
  TXMLTableUpdater(TSimpleXMLDataImplementation &driver, TDBTableDefinition &target, std::string newName = {});
  void Run();

private:
  void AddField(foundation::TXMLElement &table, TDBFieldDefinition &field);
  void UpdateField(foundation::TXMLElement &table, TDBFieldDefinition &field, TDBFieldDefinition &old);
  void RemoveField(foundation::TXMLElement &table, const std::string &name);
  void WriteIndexes(foundation::TXMLElement &table);

  TSimpleXMLDataImplementation &FDriver;
  TDBTableDefinition &FTarget;
  std::string FNewName;
  std::unique_ptr<TDBTableDefinition> FCurrent;
};

void RegisterXMLDataSourceDriver();

} // namespace bravel::database
