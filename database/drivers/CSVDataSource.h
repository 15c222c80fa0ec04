// The delimited-text data source: one text file read as a database holding
// one table, or a folder whose ".csv" files are its tables. It runs no SQL,
// has no indexes and writes the whole file at once.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/DBImplementation.h"
#include "database/DataTypeManager.h"
#include "database/drivers/FileDataSource.h"

namespace bravel::database {

class TTableExtensionBlock;

// Type codes of the data source (those of the file data sources).
enum TCSVTypeCode : int { csvText = 1, csvNumber = 2, csvYesNo = 3, csvDateTime = 4, csvMemo = 5 };

// The records of a text: a record ends at NUL, LF or CR (CR LF counts once);
// line breaks inside a double-quoted run belong to the record.
std::vector<std::string> SplitCSVRecords(std::string_view text);
// The raw fields of a record (quotes kept). A delimiter ending the record
// adds no empty field.
std::vector<std::string> SplitCSVFields(std::string_view record, char delimiter);
// The value of a raw field: only a field beginning with a double quote is
// unquoted (doubled quotes made single, text after the closing quote ignored).
std::string UnquoteCSVValue(std::string_view field);
// The field as written: enclosed in double quotes (inner ones doubled) when
// it holds the delimiter, CR, LF or a double quote.
std::string QuoteCSVValue(std::string_view value, char delimiter);
// Date-time texts the source accepts: "yyyy-mm-dd", "dd/mm/yyyy", either
// followed by "hh:nn" or "hh:nn:ss".
bool TryParseCSVDateTime(std::string_view text, double &value);
std::string CSVDateTimeText(double value);

// The types of the data source.
class TCSVDataTypeManager : public TFileDataTypeManager {
public:
  using TFileDataTypeManager::TFileDataTypeManager;
};

class TCSVDBImplementation;

// The in-memory rows of the table. Column 0 is the record id "RecId"; the
// others follow the table definition. Values are held as text (null when
// never set); numbers, yes/no and date-time values are checked when set.
// Freed through the driver's CloseDataSet. One thread at a time.
class TCsvDataset : public TFileDataset {
public:
  TCsvDataset(TCSVDBImplementation &driver, bool loadRecords, const std::string &sortField,
              const std::string &tableName);

  // Loads the file's records when asked at creation, then moves to the
  // first row. Raises when a value does not fit its column, naming the row
  // and the column.
  void Open();
  void Close() override;
  bool Active() const { return FActive; }
  foundation::TBRObject *FindField(const std::string &name) override;

  // -1 when there is none (case ignored).
  int FieldIndex(std::string_view name) const { return ColumnIndex(name); }
  // A new row at the end, made current.
  void Append() { NewRow(); }
  // Raises EConvertError when the text does not fit the column's type.
  void SetAsString(int field, const std::string &text);

  // Writes the rows to the driver's file (nothing without a database name).
  void SaveToFile();

  const std::string &SortField() const { return FSortField; }
  const std::string &TableName() const { return FTableName; }

private:
  void LoadRecords();
  void SortRows();

  TCSVDBImplementation &FDriver;
  bool FLoadRecords;
  std::string FSortField;
  std::string FTableName;
  bool FActive = false;
};

// The driver.
class TCSVDBImplementation : public TDBImplementation {
public:
  explicit TCSVDBImplementation(TDatabase &database);

  std::string GetDriverID() const { return CSVDataSourceDriverID; }
  void DoConnect() override;
  void DoDisconnect() override;
  bool IsFileDatabase() override { return true; }
  std::string GetOpenFilter() override;
  std::string GetConnectionText() override { return GetDatabaseFileName(); }
  // The rows' text: UTF-8, converted from and to the file's set.
  std::string GetCharacterSet() override;
  void LoadTableFields(TDBTableDefinition &definition, bool fieldOption, TTableExtensionBlock &block) override;
  void GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) override;
  std::unique_ptr<TDataSet> OpenDataSet(const std::string &sql, const std::string &objectName, int kind, int option,
                                        const std::string &orderBy, bool prepareFields,
                                        foundation::TWebParameterList *parameters) override;
  void ImportTableData(const TDBAddress &sourceAddress, const std::string &sourceTable,
                       TDBTableDefinition &targetDefinition, bool clearTarget) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;

  // DBLocation with a separator, then DBName.
  std::string GetDatabaseFileName() const;
  // The address names a folder: each of its ".csv" files is a table, read
  // by a source of that file alone.
  bool IsFolder() const;
  // DBName without its extension.
  std::string GetTableName() const;
  // Column i's name: the header's raw field, or "F<i+1>" without a header.
  std::string GetColumnName(int index) const;
  // A data set for the definition, opened.
  std::unique_ptr<TCsvDataset> CreateDataSet(TDBTableDefinition &definition, bool loadRecords,
                                             const std::string &sortField);

  const std::vector<std::string> *Records() const { return FRecords.get(); }
  bool HasHeader() const { return FHeader; }
  char Delimiter() const { return FDelimiter; }
  // The file's character set: the option, or what was detected.
  const std::string &Encoding() const { return FEncoding; }
  // The file's bytes of a UTF-8 text. Raises when the file's set cannot
  // hold a character of it.
  std::string FileBytes(const std::string &text) const;

private:
  void ReadOptions();
  // Reads the file into records; raises when its bytes are not text in its
  // character set.
  void LoadFile(std::vector<std::string> &records);

  // A folder's source of the table's file (by its outside name, case
  // ignored), made on first use with the folder's options; nullptr when the
  // folder has no such file.
  TDBImplementation *TableSource(TDBTableDefinition &definition);
  std::string FileTableName(TDBTableDefinition &definition);

  std::unique_ptr<std::vector<std::string>> FRecords;
  std::unique_ptr<std::vector<std::string>> FHeaderNames;
  // A folder's sources of its files, by lower-cased table name; kept until
  // the connection closes (their data sets refer to them).
  std::map<std::string, std::unique_ptr<TDatabase>> FTableSources;
  bool FHeader = true;
  char FDelimiter = ',';
  std::string FEncoding = "Auto";
  bool FBom = false;

  bool IsUTF8File() const;
};

// Registers the driver under its driver ID.
void RegisterCSVDataSourceDriver();

} // namespace bravel::database
