/*
 * Keeps a whole database as one XML document in memory: Table elements under the root, holding
 * Field and Index descriptions and a Data element with the Records. The driver loads that document
 * on first use, and its table operations change the tree and then write the complete file again;
 * disconnecting writes it once more and drops it. A data set copies a table's records into rows,
 * works on the copy, and replaces the table's Data element when its rows are saved. The table
 * updater compares a wanted table definition with the stored one and carries the differences into
 * both the Field descriptions and the existing records. Field elements carry a field's name as an
 * attribute, while records use its system name as the element name, so both must change together.
 */
#include "database/drivers/XMLDataSource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "database/Database.h"
#include "database/Definitions.h"
#include "database/ExtensionBlock.h"
#include "database/SQLScript.h"
#include "foundation/BRClasses.h"
#include "foundation/BRUtils.h"
#include "foundation/FileUtils.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLDocument.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

using foundation::IsSameText;
using foundation::TXMLDocument;
using foundation::TXMLElement;

// Label and pattern pairs separated by bars, the form an open dialog's filter takes.
constexpr char OpenFilter[] = "Xml files (*.xml)|*.xml|All Files|*.*";
// The element name that holds a record's number. Definitions call the same field BRN$GUID, but a
// dollar sign cannot stand in an XML element name.
constexpr char RecordNumberElement[] = "BRN_GUID";

// For attributes that may be missing or malformed: anything that is not a whole number gives
// otherwise instead of an error.
int ToInt(std::string_view text, int otherwise = 0) {
  int32_t value = 0;
  return rtl::TryStrToInt(rtl::TrimSpaces(text), value) ? value : otherwise;
}

// A whole number; raises EConvertError for anything else.
int PartValue(std::string_view text) {
  int32_t value = 0;
  // Raising here means TryParseXmlDateTime has two ways to fail: false for a wrong shape, an
  // exception for a part that is not a number. Its callers have to handle both.
  if (!rtl::TryStrToInt(text, value))
    throw rtl::EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

// Gives at least one part, and empty parts are kept: "12:30:" split at ':' gives "12", "30" and
// "". Callers can therefore check the shape by the number of parts alone.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos)
      return parts;
    start = at + 1;
  }
}

// Whole numbers are tried first, then the floating-point form. The text is not trimmed here, so
// callers trim it when blanks are allowed.
bool IsNumber(std::string_view text, double &value) {
  int64_t i = 0;
  if (rtl::TryStrToInt64(text, i)) {
    value = double(i);
    return true;
  }
  return rtl::TryStrToFloat(text, value);
}

// A code without a name of its own is written as TEXT; the numeric code is stored beside the name
// in WriteFieldAttributes.
const char *TypeNameOf(int code) {
  switch (code) {
  case xmlNumber:
    return "NUMBER";
  case xmlYesNo:
    return "YESNO";
  case xmlDateTime:
    return "DATETIME";
  case xmlMemo:
    return "MEMO";
  case xmlAutoNumber:
    return "AUTONUMBER";
  default:
    return "TEXT";
  }
}

// Compares the Name attribute without regard to case and returns the first match, or null.
TXMLElement *FindByName(const TXMLElement &parent, std::string_view childName, std::string_view name) {
  for (TXMLElement *child : parent.ChildrenNamed(childName))
    if (IsSameText(child->GetAttribute("Name"), name))
      return child;
  return nullptr;
}

// Adds the element when the table has none, so even a read through here can change the document.
TXMLElement *DataElement(TXMLElement &table) {
  TXMLElement *data = table.FindChild("Data");
  return data ? data : table.AddChild("Data");
}

// The one rule for naming a field's element inside a record. Rows and the table updater must both
// use it, or stored values are no longer found under their field.
std::string RecordName(const std::string &fieldName) { return foundation::MakeSystemName(fieldName); }

// Description and Default are written only when they have text, so an element that is reused must
// be cleared first or old ones would stay. The field's Size is stored under the attribute
// Precision, and LoadTableFields reads it back from there.
void WriteFieldAttributes(TXMLElement &element, TDBFieldDefinition &field) {
  const TDBFieldOptions &options = *field.Options;
  element.SetAttribute("Name", field.Name);
  element.SetAttribute("Precision", std::to_string(options.Size));
  element.SetAttribute("Scale", std::to_string(options.Scale));
  element.SetAttribute("Nullable", options.Nullable ? "1" : "0");
  element.SetAttribute("IsPrimaryKey", options.PrimaryKey ? "1" : "0");
  element.SetAttribute("Position", std::to_string(options.Position));
  if (!options.Description.empty())
    element.SetAttribute("Description", options.Description);
  element.SetAttribute("DataType", std::to_string(field.DataType->Code));
  element.SetAttribute("DataTypeName", TypeNameOf(field.DataType->Code));
  if (!options.DefaultValue.empty())
    element.AddChild("Default", options.DefaultValue);
}

// A record value converted to a field's new type.
std::string ConvertValue(const std::string &text, int code) {
  double number = 0;
  switch (code) {
  case xmlNumber:
    // Text that is not a number becomes 0, so converting a text field can lose its values.
    return rtl::FloatToStr(IsNumber(rtl::TrimSpaces(text), number) ? number : 0);
  case xmlYesNo: {
    int64_t whole = 0;
    // A whole number counts as true unless it is 0, so "5" gives "True" and "0" gives "False".
    // Other words than True, such as "yes", give "False".
    if (rtl::TryStrToInt64(rtl::TrimSpaces(text), whole))
      return whole ? "True" : "False";
    if (IsSameText(rtl::TrimSpaces(text), "True"))
      return "True";
    return "False";
  }
  case xmlDateTime: {
    // A plain number is taken as a date-time serial value. Otherwise the text is parsed, and what
    // cannot be parsed becomes the current time rather than stopping the conversion.
    if (IsNumber(rtl::TrimSpaces(text), number))
      return FormatXmlDateTime(number);
    double value = 0;
    try {
      if (TryParseXmlDateTime(text, value))
        return FormatXmlDateTime(value);
    } catch (const rtl::EConvertError &) {
    }
    return FormatXmlDateTime(rtl::Now());
  }
  default:
    return text;
  }
}

} // namespace

// ---- text helpers

std::string FormatXmlDateTime(double value) {
  // Zero stands for no value and gives empty text; TryParseXmlDateTime turns empty text back into
  // 0.
  if (value == 0)
    return {};
  int year, month, day, hour, minute, second, msec;
  rtl::DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                msec);
  return text;
}

// Accepts a date, a time, or both joined by 'T'. Without a dash before the 'T' that part is read
// as a time, so "12:30:00" works alone; "2024-01-02" gives midnight of that day. Empty text
// succeeds with 0. The result is set only on success.
bool TryParseXmlDateTime(std::string_view text, double &value) {
  size_t t = text.find('T');
  std::string_view before = text.substr(0, t);
  std::string_view after = t == std::string_view::npos ? std::string_view() : text.substr(t + 1);
  std::string_view timeText;
  rtl::TDateTime date = 0;
  if (before.find('-') == std::string_view::npos) {
    timeText = before;
  } else {
    std::vector<std::string> parts = SplitAt(before, '-');
    if (parts.size() != 3)
      return false;
    if (!rtl::TryEncodeDate(PartValue(parts[0]), PartValue(parts[1]), PartValue(parts[2]), date))
      return false;
    timeText = after;
  }
  rtl::TDateTime time = 0;
  if (!timeText.empty()) {
    std::vector<std::string> parts = SplitAt(timeText, ':');
    if (parts.size() != 3)
      return false;
    std::string seconds = parts[2], fraction;
    size_t dot = seconds.find('.');
    if (dot != std::string::npos) {
      fraction = seconds.substr(dot + 1);
      seconds.resize(dot);
    }
    // Only the first three digits of the fraction count, without rounding: "123456" gives 123. A
    // trailing 'Z' ends the loop.
    int msec = 0, digits = 0;
    for (char c : fraction) {
      if (!std::isdigit(static_cast<unsigned char>(c)))
        break;
      if (digits < 3)
        msec = msec * 10 + (c - '0');
      ++digits;
    }
    // Scales a short fraction up to milliseconds: "5" gives msec 5 and digits 1, and two rounds
    // make it 500.
    for (int d = std::min(digits, 3); d < 3; ++d)
      msec *= 10;
    // Needed for times without a fraction, such as "12:30:05Z", where the 'Z' is still attached to
    // the seconds and PartValue would raise. No time zone shift is made.
    if (!seconds.empty() && seconds.back() == 'Z')
      seconds.pop_back();
    if (!rtl::TryEncodeTime(PartValue(parts[0]), PartValue(parts[1]), PartValue(seconds), msec, time))
      return false;
  }
  value = date + time;
  return true;
}

// Never raises for malformed text: both kinds of failure end in the current time. Empty text is
// not a failure and gives 0.
double ParseXmlDateTimeOrNow(std::string_view text) {
  double value = 0;
  try {
    if (TryParseXmlDateTime(text, value))
      return value;
  } catch (const rtl::EConvertError &) {
  }
  return rtl::Now();
}

// Empty text stays empty instead of becoming a pair of quotes; quotes inside the text are doubled.
std::string QuoteValue(std::string_view text) { return text.empty() ? std::string() : rtl::AnsiQuotedStr(text, '"'); }

std::string UnquoteValue(std::string_view text) { return UnquoteFileValue(text); }

// Separators inside double quotes do not split, and the quotes stay in the parts: a="x;y";b gives
// a="x;y" and b. A doubled quote switches the state twice and so changes nothing, while an
// unclosed one keeps the rest together. Empty text gives no parts, but "a;" gives "a" and an empty
// part.
std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> parts;
  if (text.empty())
    return parts;
  std::string part;
  bool quoted = false;
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    if (c == separator && !quoted) {
      parts.push_back(part);
      part.clear();
      continue;
    }
    part += c;
  }
  parts.push_back(part);
  return parts;
}

std::vector<std::string> SplitConnectionString(std::string_view text) { return SplitList(text, ';'); }

std::string JoinConnectionString(const std::vector<std::string> &items) {
  std::string text;
  for (const std::string &item : items) {
    // Skipping the separator after an existing one makes empty items vanish: "a", "" and "b"
    // become "a;b".
    if (!text.empty() && text.back() != ';')
      text += ';';
    text += rtl::TrimSpaces(item);
  }
  return text;
}

// Replaces the two quote characters only; every other character, & included, passes through
// unchanged.
std::string EscapeQuotes(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '"')
      escaped += "&quot;";
    else if (c == '\'')
      escaped += "&apos;";
    else
      escaped += c;
  }
  return escaped;
}

// ---- types

TSimpleXMLDataTypeManager::TSimpleXMLDataTypeManager(TDBImplementation *driver) : TFileDataTypeManager(driver) {
  // Added on top of the types the base manager sets up.
  AddType(xmlAutoNumber, "AUTONUMBER", "AutoNumber", 24, 0x3200);
}

// Returns true only for the kind handled here; for others the field is left untouched.
bool TSimpleXMLDataTypeManager::SetOwnFieldKind(TDBFieldDefinition &field, int kind) {
  if (kind != gdtAutoNumberInt)
    return false;
  SetFileFieldType(field, "AUTONUMBER", xmlAutoNumber);
  return true;
}

// ---- data set

TXMLDataset::TXMLDataset(TSimpleXMLDataImplementation &driver, bool loadOnOpen, const std::string &order,
                         const std::string &tableName)
    : FDriver(driver), FLoadOnOpen(loadOnOpen), FOrder(order), FTableName(tableName) {
  // The record number must be column 0: FieldIndex returns 0 for BRN$GUID, and Append starts its
  // defaults at column 1.
  FColumns.push_back({RecordNumberElement, xmlAutoNumber, 0, false, {}});
}

// Takes the column's own name first, then the definition's name of the record number. Returns -1
// when neither fits.
int TXMLDataset::FieldIndex(std::string_view name) const {
  if (const int index = ColumnIndex(name); index >= 0)
    return index;
  if (IsSameText(name, "BRN$GUID"))
    return 0;
  return -1;
}

// The data set returns itself as a sign that the field exists, since it has no field objects;
// callers may test the result for null but get no single field from it. Both the system name and
// the name as given are tried.
foundation::TBRObject *TXMLDataset::FindField(const std::string &name) {
  return FieldIndex(foundation::MakeSystemName(name)) >= 0 || FieldIndex(name) >= 0 ? this : nullptr;
}

// Starts from an empty row set, so unsaved changes of an earlier opening are gone. With an empty
// order, "#" or an unknown field the rows keep the order of the file.
void TXMLDataset::Open() {
  FRows.clear();
  if (FLoadOnOpen)
    LoadRows();
  // Columns carry system names, so the order field's name has to be converted before the lookup.
  int field = FOrder.empty() || FOrder == "#" ? -1 : FieldIndex(foundation::MakeSystemName(FOrder));
  if (field >= 0) {
    const bool numbers = FColumns[size_t(field)].Code == xmlNumber;
    SortRowsBy(field, [numbers](const std::string &x, const std::string &y) {
      double m = 0, n = 0;
      // Number fields compare by value, which puts "9" before "10"; as text "10" would come first.
      if (numbers && IsNumber(x, m) && IsNumber(y, n))
        return m < n;
      return x < y;
    });
  }
  FModified = false;
  First();
}

// Drops the rows without writing them; SaveRows has to come before this to keep changes. The
// columns stay, so the data set can be opened again.
void TXMLDataset::Close() { FRows.clear(); }

void TXMLDataset::LoadRows() {
  TXMLElement *table = FDriver.FindTable(FTableName);
  if (!table)
    return;
  for (TXMLElement *record : DataElement(*table)->ChildrenNamed("Record")) {
    // One empty value per column, so the columns must be complete before rows are loaded.
    FRows.emplace_back(FColumns.size());
    FCurrent = int(FRows.size()) - 1;
    for (int i = 0; i < record->ChildCount(); ++i) {
      TXMLElement *child = record->GetChild(i);
      int field = FieldIndex(child->Name());
      // Elements without a column are passed over, and empty ones leave the value null, the same
      // as a missing element.
      if (field < 0 || child->GetText().empty())
        continue;
      // Brings dates into the one text form that FormatXmlDateTime writes. An unreadable date
      // becomes the current time.
      if (FColumns[size_t(field)].Code == xmlDateTime)
        FRows.back()[size_t(field)] = FormatXmlDateTime(ParseXmlDateTimeOrNow(child->GetText()));
      else
        FRows.back()[size_t(field)] = child->GetText();
    }
  }
}

void TXMLDataset::Append() {
  NewRow();
  for (size_t i = 1; i < FColumns.size(); ++i) {
    const TColumn &column = FColumns[i];
    if (column.DefaultValue.empty())
      continue;
    // Handled apart because a default may be stored as "1" or "0", which SetAsString would reject
    // for a yes/no column.
    if (column.Code == xmlYesNo) {
      FRows.back()[i] = IsSameText(column.DefaultValue, "1") || IsSameText(column.DefaultValue, "True")
                            ? "True"
                            : "False";
      continue;
    }
    try {
      SetAsString(int(i), column.DefaultValue);
    } catch (const rtl::EConvertError &) {
      // A default that does not fit the type is left out.
    }
  }
  FModified = true;
}

void TXMLDataset::Delete() {
  if (Eof())
    return;
  // FCurrent keeps its number, so it now refers to the row that followed the deleted one, or lies
  // past the end if the last row went.
  FRows.erase(FRows.begin() + FCurrent);
  FModified = true;
}

// Checks the text against the column's type before storing it, so after an EConvertError the old
// value and FModified are as they were.
void TXMLDataset::SetAsString(int field, const std::string &text) {
  TValue &value = Value(field);
  int code = FColumns.at(size_t(field)).Code;
  double number = 0;
  // Empty text means null for all types but text and memo, where it is a value of its own.
  if (text.empty() && code != xmlText && code != xmlMemo) {
    value.reset();
  } else if (code == xmlNumber) {
    if (!IsNumber(rtl::TrimSpaces(text), number))
      throw rtl::EConvertError("'" + text + "' is not a valid number");
    // The number stays as text in the form entered, apart from the blanks: " 1.50 " is kept as
    // "1.50", not 1.5.
    value = rtl::TrimSpaces(text);
  } else if (code == xmlYesNo) {
    if (!IsSameText(rtl::TrimSpaces(text), "True") && !IsSameText(rtl::TrimSpaces(text), "False"))
      throw rtl::EConvertError("'" + text + "' is not a valid boolean value");
    value = IsSameText(rtl::TrimSpaces(text), "True") ? "True" : "False";
  } else if (code == xmlDateTime) {
    double date = 0;
    if (!TryParseXmlDateTime(text, date))
      throw rtl::EConvertError("'" + text + "' is not a valid date and time");
    value = FormatXmlDateTime(date);
  } else {
    value = text;
  }
  FModified = true;
}

// Replaces all stored records by the rows in memory, in their present order, and writes the file
// at once. If the table no longer exists nothing is saved and FModified stays set.
void TXMLDataset::SaveRows() {
  TXMLElement *table = FDriver.FindTable(FTableName);
  if (!table)
    return;
  TXMLElement *data = DataElement(*table);
  data->Clear();
  data->SetName("Data");
  for (const auto &row : FRows) {
    TXMLElement *record = data->AddChild("Record");
    // A null value is written as an empty element, which LoadRows reads back as null. An empty
    // text value comes back as null too.
    for (size_t i = 0; i < FColumns.size(); ++i)
      record->AddChild(FColumns[i].Name, row[i] ? *row[i] : std::string());
  }
  FDriver.WriteFile();
  FModified = false;
}

// ---- driver

TSimpleXMLDataImplementation::TSimpleXMLDataImplementation(TDatabase &database) : TDBImplementation(database) {}

// Does not write the document itself; DoDisconnect does that.
TSimpleXMLDataImplementation::~TSimpleXMLDataImplementation() = default;

std::string TSimpleXMLDataImplementation::GetOpenFilter() { return OpenFilter; }

// Joins the folder and the database name: "/data" and "shop.xml" give "/data/shop.xml". An empty
// result means there is no file: Document then starts empty and WriteFile does nothing.
std::string TSimpleXMLDataImplementation::GetFileName() const {
  const TDBAddress &address = Address();
  std::string location = address.DBLocation;
  // A relative location is relative to the address's base folder, the
  // project's folder; without one it names no file.
  if (location.empty() || location[0] != '/') {
    if (address.Base.empty() || address.Base[0] != '/')
      return {};
    location = foundation::ExpandRelativePath(address.Base, location);
  }
  if (address.DBName.empty())
    return {};
  if (location.back() != '/')
    location += '/';
  return location + address.DBName;
}

// Loads once and then returns the same document until DoDisconnect. A file that does not exist is
// not an error but gives an empty database.
TXMLDocument &TSimpleXMLDataImplementation::Document() {
  if (!FDocument) {
    auto document = std::make_unique<TXMLDocument>("Database");
    std::string fileName = GetFileName();
    std::error_code error;
    if (!fileName.empty() && std::filesystem::is_regular_file(fileName, error))
      document->LoadFromXML(rtl::ReadFileBytes(fileName));
    document->SetEncoding("utf-8");
    // Stored only after loading succeeded, so when loading raises, no half-read document stays
    // behind and a later WriteFile cannot overwrite the file with it.
    FDocument = std::move(document);
  }
  return *FDocument;
}

// Without a loaded document there is nothing to write, and returning here keeps an existing file
// as it is.
void TSimpleXMLDataImplementation::WriteFile() {
  if (!FDocument || Address().DBName.empty() || GetFileName().empty())
    return;
  rtl::WriteFileBytes(GetFileName(), FDocument->AsXML());
}

// Loads now rather than at the first query, so an unreadable file shows up while connecting.
void TSimpleXMLDataImplementation::DoConnect() { Document(); }

void TSimpleXMLDataImplementation::DoDisconnect() {
  // Must come before the reset, which discards unsaved changes. Element pointers from FindTable
  // are invalid after the reset.
  WriteFile();
  FDocument.reset();
}

// The pointer belongs to the document and holds until the table is removed or the driver
// disconnects. Null when there is no such table.
TXMLElement *TSimpleXMLDataImplementation::FindTable(std::string_view name) {
  return FindByName(Document(), "Table", name);
}

// A script here is the XML of a single Table element, not SQL. Text that does not parse, or has
// another root, returns false before the document is touched. The new table reaches the file with
// the next WriteFile.
bool TSimpleXMLDataImplementation::RunScript(TSQLScript &script, bool announce, bool tryOnCopy) {
  (void)announce, (void)tryOnCopy;
  TXMLDocument parsed("Table");
  try {
    parsed.LoadFromXML(script.Text());
  } catch (const std::exception &) {
    return false;
  }
  if (parsed.Name() != "Table")
    return false;
  TXMLElement *table = Document().AddChild("Table");
  table->TakeContentFrom(parsed);
  return true;
}

void TSimpleXMLDataImplementation::GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) {
  (void)userTables, (void)systemTables;
  list.Clear();
  for (TXMLElement *table : Document().ChildrenNamed("Table"))
    list.Add(table->GetAttribute("Name"));
}

// Fills the definition from the stored table and leaves it as it is when the table does not exist.
// Fields come before indexes because indexes refer to the field objects created here.
void TSimpleXMLDataImplementation::LoadTableFields(TDBTableDefinition &definition, bool fieldOption,
                                                   TTableExtensionBlock &block) {
  (void)fieldOption;
  TXMLElement *table = FindTable(definition.GetDBName());
  if (!table)
    return;
  TDBDataTypeManager &manager = GetDataTypeManager();
  int number = 0;
  for (TXMLElement *element : table->ChildrenNamed("Field")) {
    ++number;
    std::string stored = element->GetAttribute("Name");
    TDBFieldDefinition *field = manager.CreateField(&definition);
    field->Name = block.GetLocalName(stored);
    std::string original = block.GetFieldOriginalName(field->Name);
    // "#" is entered when the block knows no original name.
    field->OriginalName = original.empty() ? "#" : original;
    field->DataType->Domain.clear();
    std::string typeName = element->GetAttribute("DataTypeName");
    int code = ToInt(element->GetAttribute("DataType"));
    // The type name wins over the numeric code, and several names lead to one type: INTEGER, FLOAT
    // and DOUBLE all become NUMBER. Only names not listed, such as MEMO, keep their name and rely
    // on the DataType code.
    if (IsSameText(typeName, "STRING") || IsSameText(typeName, "TEXT"))
      SetFileFieldType(*field, "TEXT", xmlText);
    else if (IsSameText(typeName, "DOUBLE") || IsSameText(typeName, "FLOAT") || IsSameText(typeName, "INTEGER") ||
             IsSameText(typeName, "NUMBER"))
      SetFileFieldType(*field, "NUMBER", xmlNumber);
    else if (IsSameText(typeName, "BOOLEAN") || IsSameText(typeName, "YESNO"))
      SetFileFieldType(*field, "YESNO", xmlYesNo);
    else if (IsSameText(typeName, "DATE") || IsSameText(typeName, "TIME") || IsSameText(typeName, "DATETIME"))
      SetFileFieldType(*field, "DATETIME", xmlDateTime);
    else
      SetFileFieldType(*field, typeName.c_str(), code);
    TDBFieldOptions &options = *field->Options;
    options.Description = element->GetAttribute("Description");
    options.Size = ToInt(element->GetAttribute("Precision"));
    options.Scale = ToInt(element->GetAttribute("Scale"));
    options.Nullable = element->GetAttribute("Nullable") == "1";
    options.PrimaryKey = element->GetAttribute("IsPrimaryKey") == "1";
    options.AutoIncrement = false;
    // Without a usable Position the field's place among the Field elements counts, starting at 1.
    options.Position = ToInt(element->GetAttribute("Position"), number);
    // The default may be a child element, the form WriteFieldAttributes writes, or an attribute.
    // With neither it is cleared, so nothing preset by CreateField remains.
    if (TXMLElement *value = element->FindChild("Default"))
      options.DefaultValue = value->GetText();
    else if (element->FindAttribute("Default"))
      options.DefaultValue = rtl::TrimRight(element->GetAttribute("Default"));
    else
      options.DefaultValue.clear();
    if (field->DataType->Code == xmlYesNo && !options.DefaultValue.empty())
      options.DefaultValue = IsSameText(options.DefaultValue, "True") ? "1" : "0";
  }
  for (TXMLElement *element : table->ChildrenNamed("Index")) {
    auto *index = new TDBIndexDefinition(&definition);
    definition.Indexes.push_back(index);
    index->Name = element->GetAttribute("Name");
    index->Unique = element->GetAttribute("Unique") == "1";
    index->ConstraintKind = element->GetAttribute("IndexKind");
    // The direction has no attribute of its own: an IndexKind of "1" means descending, anything
    // else ascending.
    index->Ascending = index->ConstraintKind != "1";
    for (TXMLElement *column : element->ChildrenNamed("Field"))
      if (TDBFieldDefinition *field = definition.FindFieldByDBName(column->GetAttribute("Name")))
        index->Fields.push_back(field);
  }
}

// Makes sure the definition has the field. A missing one is created and put first, while an
// existing one keeps its place but has its settings reset.
void TSimpleXMLDataImplementation::PrepareSystemField(TDBTableDefinition &definition, const std::string &name) {
  TDBFieldDefinition *field = definition.FindField(name);
  if (!field) {
    field = GetDataTypeManager().CreateField(&definition);
    // CreateField has already entered the field in the list, so it is taken out before going in at
    // the front; otherwise it would be there twice.
    definition.Fields.erase(std::find(definition.Fields.begin(), definition.Fields.end(), field));
    definition.Fields.insert(definition.Fields.begin(), field);
  }
  field->Name = name;
  if (IsSameText(name, "BRN$GUID")) {
    SetFileFieldType(*field, "AUTONUMBER", xmlAutoNumber);
    field->Options->DefaultValue = "0";
    field->Options->Nullable = false;
  }
}

void TSimpleXMLDataImplementation::ApplyTableDefinition(TDBTableDefinition &definition, int option) {
  (void)option;
  // The updater's constructor adds BRN$GUID to the definition passed in, so the caller's object
  // can change as well as the document.
  TXMLTableUpdater(*this, definition).Run();
}

void TSimpleXMLDataImplementation::DeleteTable(TDBTableDefinition &definition) {
  if (TXMLElement *table = FindTable(definition.GetDBName())) {
    Document().RemoveChild(table);
    WriteFile();
  }
}

void TSimpleXMLDataImplementation::RenameTable(TDBTableDefinition &definition, const std::string &newName) {
  if (!FindTable(definition.GetDBName()))
    return;
  // Works on a definition freshly read from the document, so other pending changes in the caller's
  // definition are not written along with the new name.
  TDBTableDefinition loaded(&Database(), definition.Name);
  LoadTableDefinition(loaded, true, false);
  TXMLTableUpdater(*this, loaded, newName).Run();
  // Set last, because the lookups above need the old name.
  definition.Name = newName;
}

std::unique_ptr<TDataSet> TSimpleXMLDataImplementation::OpenDataSet(const std::string &sql,
                                                                    const std::string &objectName, int kind,
                                                                    int option, const std::string &orderBy,
                                                                    bool prepareFields,
                                                                    foundation::TWebParameterList *parameters) {
  (void)sql, (void)option, (void)prepareFields, (void)parameters;
  // Only whole tables are opened, by objectName; the SQL text is not used. Any other kind, or an
  // unknown table, gives null.
  if (kind != 0 || !FindTable(objectName))
    return nullptr;
  TDBTableDefinition definition(&Database(), objectName);
  LoadTableDefinition(definition, true, true);
  std::string order = orderBy;
  // "#" asks for primary key order and is resolved to the key's first field here, because the data
  // set itself treats "#" as no order. Without a primary key the rows stay in file order.
  if (order == "#") {
    order.clear();
    for (TDBIndexDefinition *index : definition.Indexes)
      if (index->ConstraintKind == "PRIMARY KEY" && !index->Fields.empty())
        order = index->Fields[0]->Name;
  }
  // The data set keeps a reference to this driver, so it must not outlive it.
  auto dataSet = std::make_unique<TXMLDataset>(*this, true, order, objectName);
  dataSet->AddColumns(definition, RecordName, [](int code) { return code == xmlText || code == xmlAutoNumber; });
  // Comes after AddColumns, since the columns decide the size of each row and which elements are
  // read.
  dataSet->Open();
  return dataSet;
}

std::unique_ptr<TDBDataTypeManager> TSimpleXMLDataImplementation::CreateDataTypeManager() {
  return std::make_unique<TSimpleXMLDataTypeManager>(this);
}

// ---- table updater

TXMLTableUpdater::TXMLTableUpdater(TSimpleXMLDataImplementation &driver, TDBTableDefinition &target,
                                   std::string newName)
    : FDriver(driver), FTarget(target), FNewName(std::move(newName)) {
  // Done before Run compares the fields, so the record number is part of every definition written.
  FDriver.PrepareSystemField(FTarget, "BRN$GUID");
}

// Describes the field and gives each existing record an element holding its default value, so old
// records have the new field too.
void TXMLTableUpdater::AddField(TXMLElement &table, TDBFieldDefinition &field) {
  TXMLElement *data = table.FindChild("Data");
  // Looks for the place of Data so that the new Field goes in front of it; -1, for a table without
  // Data, appends it instead.
  int at = -1;
  for (int i = 0; data && i < table.ChildCount(); ++i)
    if (table.GetChild(i) == data)
      at = i;
  TXMLElement *element = at >= 0 ? table.InsertChild(at, "Field") : table.AddChild("Field");
  WriteFieldAttributes(*element, field);
  // Records name their elements with the field's system name, as reading
  // and writing rows does.
  if (data)
    for (TXMLElement *record : data->ChildrenNamed("Record"))
      record->AddChild(RecordName(field.Name), field.Options->DefaultValue);
}

// Rewrites the description and carries the records along: values move to the new element name and
// are converted when the type code changed. A field whose description is missing is added as new.
void TXMLTableUpdater::UpdateField(TXMLElement &table, TDBFieldDefinition &field, TDBFieldDefinition &old) {
  TXMLElement *element = FindByName(table, "Field", old.Name);
  if (!element) {
    AddField(table, field);
    return;
  }
  element->Clear();
  element->SetName("Field");
  WriteFieldAttributes(*element, field);
  TXMLElement *data = table.FindChild("Data");
  if (!data)
    return;
  std::string oldName = RecordName(old.Name), newName = RecordName(field.Name);
  bool convert = old.DataType->Code != field.DataType->Code;
  for (TXMLElement *record : data->ChildrenNamed("Record"))
    for (TXMLElement *value : record->ChildrenNamed(oldName)) {
      value->SetName(newName);
      // Empty values stay empty if the field may be null. Otherwise they are converted as well, so
      // a required number turns from empty into "0".
      if (!convert || (value->GetText().empty() && field.Options->Nullable))
        continue;
      value->SetText(ConvertValue(value->GetText(), field.DataType->Code));
    }
}

// Removes the description and the field's value from each record, so the data is lost. Removing
// inside the loops relies on ChildrenNamed returning a list of its own.
void TXMLTableUpdater::RemoveField(TXMLElement &table, const std::string &name) {
  if (TXMLElement *element = FindByName(table, "Field", name))
    table.RemoveChild(element);
  if (TXMLElement *data = table.FindChild("Data"))
    for (TXMLElement *record : data->ChildrenNamed("Record"))
      for (TXMLElement *value : record->ChildrenNamed(RecordName(name)))
        record->RemoveChild(value);
}

// Indexes hold no data, so they are replaced as a whole instead of being matched one by one. Run
// calls this after the fields, and the names written are those of the target's fields.
void TXMLTableUpdater::WriteIndexes(TXMLElement &table) {
  for (TXMLElement *element : table.ChildrenNamed("Index"))
    table.RemoveChild(element);
  for (TDBIndexDefinition *index : FTarget.Indexes) {
    TXMLElement *element = table.AddChild("Index");
    element->SetAttribute("Name", index->Name);
    element->SetAttribute("Unique", index->Unique ? "1" : "0");
    element->SetAttribute("IndexKind", index->ConstraintKind);
    for (TDBFieldDefinition *field : index->Fields)
      element->AddChild("Field")->SetAttribute("Name", field->Name);
  }
}

// Brings the stored table in line with FTarget. FTarget must hold the complete field list, since a
// stored field without a match in it is removed with its values.
void TXMLTableUpdater::Run() {
  TXMLElement *table = FDriver.FindTable(FTarget.GetDBName());
  // A definition renamed since it was stored is not found under its present name, so its original
  // name is tried next.
  if (!table && !FTarget.GetOriginalName().empty())
    table = FDriver.FindTable(FTarget.GetOriginalName());
  if (table) {
    FCurrent = std::make_unique<TDBTableDefinition>(&FDriver.Database(), table->GetAttribute("Name"));
    // An empty block, so that FCurrent holds the names as stored; UpdateField and RemoveField look
    // up elements by them.
    TTableExtensionBlock block;
    FDriver.LoadTableFields(*FCurrent, true, block);
  }
  // Only after the lookup and the loading above, which need the name the table still has in the
  // document.
  if (!FNewName.empty()) {
    FTarget.Name = FNewName;
    if (table)
      table->SetAttribute("Name", FNewName);
  }
  if (!table) {
    table = FDriver.Document().AddChild("Table");
    table->SetAttribute("Name", FTarget.Name);
  }
  if (!FCurrent) {
    for (TDBFieldDefinition *field : FTarget.Fields)
      AddField(*table, *field);
  } else {
    // A field is matched with the stored one of its previous name.
    std::vector<TDBFieldDefinition *> matched;
    std::vector<std::pair<TDBFieldDefinition *, TDBFieldDefinition *>> changed;
    for (TDBFieldDefinition *field : FTarget.Fields) {
      TDBFieldDefinition *old = FCurrent->FindField(field->GetOriginalName());
      if (!old)
        AddField(*table, *field);
      else
        changed.emplace_back(field, old), matched.push_back(old);
    }
    for (auto &[field, old] : changed)
      UpdateField(*table, *field, *old);
    for (TDBFieldDefinition *old : FCurrent->Fields)
      if (std::find(matched.begin(), matched.end(), old) == matched.end())
        RemoveField(*table, old->Name);
  }
  WriteIndexes(*table);
  if (!table->FindChild("Data"))
    table->AddChild("Data");
  // A single write at the end, so the file never receives a half-updated table. If a step before
  // it raises, the document in memory may be changed while the file is not.
  FDriver.WriteFile();
}

// Registers a factory rather than a driver object, so each call makes a separate driver with its
// own document.
void RegisterXMLDataSourceDriver() {
  RegisterDriver(XMLDataSourceDriverID,
                 [](TDatabase &database) { return std::make_unique<TSimpleXMLDataImplementation>(database); });
}

} // namespace bravel::database
