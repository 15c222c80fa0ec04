// The core the file data sources (delimited text, XML) share: their types
// and the in-memory rows of one table with a cursor over them.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/DBImplementation.h"
#include "database/DataTypeManager.h"
#include "database/Definitions.h"

namespace bravel::database {

// The type codes the file data sources have in common; their own enums
// spell the same values.
enum TFileTypeCode : int { fdsText = 1, fdsNumber = 2, fdsYesNo = 3, fdsDateTime = 4, fdsMemo = 5 };

// Only a text beginning with a double quote is unquoted: doubled quotes
// made single, what follows the closing quote dropped.
std::string UnquoteFileValue(std::string_view text);

// Sets a field's type to the named one of a file data source.
void SetFileFieldType(TDBFieldDefinition &field, const char *name, int code);

// The types of a file data source: text, number, yes/no, date-time and
// memo. A yes/no value is empty as "False", a number as "0".
class TFileDataTypeManager : public TDBDataTypeManager {
public:
  explicit TFileDataTypeManager(TDBImplementation *driver);
  std::unique_ptr<TDBDataTypeReference> GetDefaultType() override;
  std::string GetEmptyValueText(int kind) override;
  int GetFieldKind(TDBFieldDefinition &field) override;
  void SetFieldKind(TDBFieldDefinition &field, int kind) override;
  void SetTextKind(TDBFieldDefinition &field, int subKind) override;

protected:
  // A kind the common types do not cover; false leaves it to them.
  virtual bool SetOwnFieldKind(TDBFieldDefinition &field, int kind) {
    (void)field;
    (void)kind;
    return false;
  }
};

// The rows of one table in memory: column 0 is the record number, the
// others follow the table definition. Values are text (null when unset).
// One thread at a time.
class TFileDataset : public TDataSet {
public:
  struct TColumn {
    std::string Name;
    int Code = fdsText;
    int Size = 0;
    bool Required = false;
    std::string DefaultValue;
  };

  // Adds a column before Open.
  void AddColumn(TColumn column) { FColumns.push_back(std::move(column)); }
  // Adds a column for each field of the table but the system's own "BRN$"
  // ones, named by nameOf(field name); sized(code) tells the codes whose
  // size the column keeps.
  template <class TNameOf, class TSized>
  void AddColumns(const TDBTableDefinition &definition, TNameOf nameOf, TSized sized) {
    for (const TDBFieldDefinition *field : definition.Fields) {
      if (field->Name.rfind("BRN$", 0) == 0)
        continue;
      TColumn column;
      column.Name = nameOf(field->Name);
      column.Code = field->DataType->Code;
      column.Size = sized(column.Code) ? field->Options->Size : 0;
      column.Required = !field->Options->Nullable;
      column.DefaultValue = field->Options->DefaultValue;
      AddColumn(std::move(column));
    }
  }
  int FieldCount() const { return int(FColumns.size()); }
  const TColumn &Column(int index) const { return FColumns[size_t(index)]; }
  int RecordCount() const { return int(FRows.size()); }

  // The cursor.
  void First() { FCurrent = 0; }
  void Next() { ++FCurrent; }
  bool Eof() const { return FCurrent >= int(FRows.size()); }
  int RecNo() const { return FCurrent; }

  bool IsNull(int field) const { return !Value(field).has_value(); }
  std::string AsString(int field) const {
    const auto &value = Value(field);
    return value ? *value : std::string();
  }
  void SetNull(int field) {
    FRows.at(size_t(FCurrent)).at(size_t(field)).reset();
    FModified = true;
  }

protected:
  using TValue = std::optional<std::string>;
  using TRow = std::vector<TValue>;

  // The column of the name (case ignored); -1 when there is none.
  int ColumnIndex(std::string_view name) const;
  // A new row at the end, numbered, made current.
  TRow &NewRow();
  const TValue &Value(int field) const { return FRows.at(size_t(FCurrent)).at(size_t(field)); }
  TValue &Value(int field) { return FRows.at(size_t(FCurrent)).at(size_t(field)); }
  // The rows in the order of the field, nulls first; less compares two
  // values that are set.
  template <class TLess> void SortRowsBy(int field, TLess less) {
    std::stable_sort(FRows.begin(), FRows.end(), [field, &less](const TRow &a, const TRow &b) {
      const TValue &x = a[size_t(field)], &y = b[size_t(field)];
      if (!x || !y)
        return !x && y;
      return less(*x, *y);
    });
  }

  std::vector<TColumn> FColumns;
  std::vector<TRow> FRows;
  int FCurrent = 0;
  bool FModified = false;
};

} // namespace bravel::database
