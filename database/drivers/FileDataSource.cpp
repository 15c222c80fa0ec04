// The file data sources' shared types and rows.
#include "database/drivers/FileDataSource.h"

#include "foundation/BRUtils.h"

namespace bravel::database {

// Translates between the type codes file columns carry and the general field kinds, and supplies
// the unquoting, column lookup and row creation that file data sets build on. SetFieldKind and
// GetFieldKind are not exact inverses: a kind from gdtInteger to gdtCurrency is stored as NUMBER
// and reads back as gdtDouble. Columns must be added before rows, since a row is sized from them.
void SetFileFieldType(TDBFieldDefinition &field, const char *name, int code) {
  field.DataType->Name = name;
  field.DataType->Code = code;
}

TFileDataTypeManager::TFileDataTypeManager(TDBImplementation *driver) : TDBDataTypeManager(driver) {
  AddType(fdsText, "TEXT", "Text", 0, 0x42);
  AddType(fdsNumber, "NUMBER", "Number", 9, 0x40);
  AddType(fdsYesNo, "YESNO", "Yes/No", 27, 0);
  AddType(fdsDateTime, "DATETIME", "DateTime", 4, 0);
  AddType(fdsMemo, "MEMO", "Memo", 0, 0x40);
}

std::unique_ptr<TDBDataTypeReference> TFileDataTypeManager::GetDefaultType() {
  return std::make_unique<TDBDataTypeReference>("TEXT", fdsText);
}

std::string TFileDataTypeManager::GetEmptyValueText(int kind) {
  if (kind == gdtYesNo)
    return "False";
  return TDBDataTypeManager::GetEmptyValueText(kind);
}

int TFileDataTypeManager::GetFieldKind(TDBFieldDefinition &field) {
  switch (field.DataType->Code) {
  case fdsNumber:
    return gdtDouble;
  case fdsYesNo:
    return gdtYesNo;
  case fdsDateTime:
    return gdtTimeStamp;
  case fdsMemo:
    return gdtMemo;
  default:
    return gdtText;
  }
}

// The order of the tests matters: SetOwnFieldKind is asked only after yes/no, numbers and dates,
// so a subclass can take over memo and text kinds but not those.
void TFileDataTypeManager::SetFieldKind(TDBFieldDefinition &field, int kind) {
  if (kind == gdtYesNo)
    SetFileFieldType(field, "YESNO", fdsYesNo);
  else if (kind >= gdtInteger && kind <= gdtCurrency)
    SetFileFieldType(field, "NUMBER", fdsNumber);
  else if (kind >= gdtDate && kind <= gdtTimeFloat)
    SetFileFieldType(field, "DATETIME", fdsDateTime);
  else if (SetOwnFieldKind(field, kind))
    return;
  else if (kind == gdtMemo)
    SetFileFieldType(field, "MEMO", fdsMemo);
  else
    SetFileFieldType(field, "TEXT", fdsText);
}

void TFileDataTypeManager::SetTextKind(TDBFieldDefinition &field, int subKind) {
  (void)subKind;
  SetFileFieldType(field, "TEXT", fdsText);
}

std::string UnquoteFileValue(std::string_view text) {
  if (text.empty() || text[0] != '"')
    return std::string(text);
  std::string value;
  for (size_t i = 1; i < text.size(); ++i) {
    // A doubled quote yields one quote and a single one ends the value: "a""b"c becomes a"b.
    if (text[i] == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        value += '"';
        ++i;
        continue;
      }
      break;
    }
    value += text[i];
  }
  return value;
}

int TFileDataset::ColumnIndex(std::string_view name) const {
  for (size_t i = 0; i < FColumns.size(); ++i)
    if (foundation::IsSameText(FColumns[i].Name, name))
      return int(i);
  return -1;
}

// Values start as null except the record number, which is the row count after the insertion, so
// the first row gets "1". The returned reference holds only until the next row is added, which may
// move the rows.
TFileDataset::TRow &TFileDataset::NewRow() {
  FRows.emplace_back(FColumns.size());
  FCurrent = int(FRows.size()) - 1;
  FRows.back()[0] = std::to_string(FRows.size());
  return FRows.back();
}

} // namespace bravel::database
