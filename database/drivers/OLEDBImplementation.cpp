/*
 * Answers what can be told about an OLE DB data source without reaching it. The answers come from
 * the address's connection string, split anew on each ConnectionValue call, and from numeric
 * provider type codes, which two separate switches turn into names and field kinds. The provider
 * named in the string decides whether the source is a file, and that in turn decides the open
 * filter and the identifier quoting. Nothing is stored between calls, so no call order is needed.
 */
#include "database/drivers/OLEDBImplementation.h"

#include <algorithm>
#include <cctype>

#include "database/Database.h"
#include "database/Definitions.h"
#include "foundation/BRUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

std::string Trim(const std::string &text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Both texts are copies, lowered in place. The cast to unsigned char is needed because tolower is
// undefined for negative values, which bytes above 127 can be.
bool ContainsTextIgnoringCase(std::string text, std::string part) {
  for (char &c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  for (char &c : part)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return text.find(part) != std::string::npos;
}

constexpr char ExcelFilter[] = "Excel files (*.xls;*.xlsx)|*.xls;*.xlsx|All Files|*.*";
constexpr char AccessFilter[] = "Access files (*.mdb;*.accdb)|*.mdb;*.accdb|All Files|*.*";

// The types whose values are kept as bytes.
bool IsBinaryType(int adoType) {
  switch (adoType) {
  case adIDispatch:
  case adVariant:
  case adIUnknown:
  case adBinary:
  case adChapter:
  case adPropVariant:
  case adVarBinary:
  case adLongVarBinary:
    return true;
  default:
    return false;
  }
}

} // namespace

std::string OLEDBTypeName(int adoType) {
  // Binary codes are settled first, so the switch has no cases for them.
  if (IsBinaryType(adoType))
    return "VarBinary";
  switch (adoType) {
  case adSmallInt:
  case adInteger:
  case adTinyInt:
    return "Integer";
  case adSingle:
    return "Single";
  case adDouble:
    return "Double";
  case adCurrency:
    return "Currency";
  case adDate:
  case adDBDate:
    return "Date";
  case adBSTR:
  case adWChar:
  case adVarWChar:
    return "Text";
  case adBoolean:
    return "YesNo";
  case adDecimal:
    return "Decimal";
  case adUnsignedTinyInt:
    return "Byte";
  case adUnsignedSmallInt:
  case adUnsignedInt:
  case adBigInt:
  case adUnsignedBigInt:
    return "Long";
  case adFileTime:
  case adDBTimeStamp:
  case adDBFileTime:
    return "DateTime";
  case adGUID:
    return "UniqueIdentifier";
  case adChar:
    return "Char";
  case adNumeric:
  case adVarNumeric:
    return "Numeric";
  case adDBTime:
    return "Time";
  case adVarChar:
    return "VarChar";
  case adLongVarChar:
  case adLongVarWChar:
    return "Memo";
  default:
    return "Unknown";
  }
}

// Groups the codes differently from OLEDBTypeName: adUnsignedSmallInt is named "Long" there but
// has the kind gdtSmallInt here. A new code has to be placed in both.
int OLEDBFieldKind(int adoType, bool autoIncrement, int precision, int scale) {
  if (IsBinaryType(adoType))
    return gdtBlob;
  switch (adoType) {
  case adSmallInt:
  case adTinyInt:
  case adUnsignedTinyInt:
  case adUnsignedSmallInt:
    return gdtSmallInt;
  case adInteger:
  case adUnsignedInt:
    return autoIncrement ? gdtAutoNumberInt : gdtInteger;
  case adSingle:
    return gdtSingle;
  case adDouble:
    return gdtDouble;
  case adCurrency:
    return gdtCurrency;
  case adDate:
  case adDBDate:
    return gdtDate;
  case adBoolean:
    return gdtYesNo;
  case adDecimal:
    return gdtFixedDecimal;
  case adBigInt:
  case adUnsignedBigInt:
    return gdtBigInt;
  case adFileTime:
  case adDBTimeStamp:
  case adDBFileTime:
    return gdtTimeStamp;
  case adGUID:
    return gdtManualGUIDString;
  case adNumeric:
  case adVarNumeric:
    // Nine digits fit a 32-bit integer, ten may not. So precision 9 with scale 0 gives gdtInteger,
    // while precision 10 with scale 0, or 5 with scale 2, gives gdtDouble.
    return scale == 0 && precision < 10 ? gdtInteger : gdtDouble;
  case adDBTime:
    return gdtTime;
  case adLongVarChar:
  case adLongVarWChar:
    return gdtMemo;
  default:
    return gdtText;
  }
}

// Walks the text once, cutting at semicolons outside quotes. Provider=X;Extended Properties="Excel
// 8.0;HDR=YES" gives two parts, the second with the value Excel 8.0;HDR=YES.
std::vector<std::pair<std::string, std::string>> SplitOLEDBConnectionString(const std::string &text) {
  std::vector<std::pair<std::string, std::string>> parts;
  std::string item;
  char quote = 0;
  auto flush = [&] {
    // The first equals sign ends the name, so a value may hold more of them. An item without one,
    // such as the empty text after a last semicolon, is dropped.
    const size_t equals = item.find('=');
    if (equals != std::string::npos) {
      std::string value = Trim(item.substr(equals + 1));
      // One matching outer pair is taken off after trimming, so blanks inside the quotes survive.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      parts.emplace_back(Trim(item.substr(0, equals)), value);
    }
    item.clear();
  };
  for (char c : text) {
    if (quote) {
      if (c == quote)
        quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      flush();
      continue;
    }
    // Quotes stay in the item so that flush can see the outer pair.
    item += c;
  }
  // The last part has no semicolon to end it.
  flush();
  return parts;
}

int TOLEDBTypeManager::GetFieldKind(TDBFieldDefinition &field) {
  return OLEDBFieldKind(field.DataType->Code, field.Options->AutoIncrement, field.Options->Precision,
                        field.Options->Scale);
}

std::string TOLEDBImplementation::ConnectionValue(const std::string &name) const {
  // The first part of that name wins. A missing part and an empty value both give an empty text.
  for (const auto &[key, value] : SplitOLEDBConnectionString(Address().GenericConnectionString))
    if (foundation::IsSameText(key, name))
      return value;
  return {};
}

void TOLEDBImplementation::DoConnect() { throw rtl::Exception(OLEDBNotAvailable); }

bool TOLEDBImplementation::IsFileDatabase() {
  // The provider names are compared with case, as the providers register them.
  const std::string provider = ConnectionValue("Provider");
  return provider == "Microsoft.Jet.OLEDB.4.0" || provider == "Microsoft.ACE.OLEDB.12.0";
}

std::string TOLEDBImplementation::GetOpenFilter() {
  if (!IsFileDatabase())
    return TDBImplementation::GetOpenFilter();
  const std::string extended = ConnectionValue("Extended Properties");
  // A file provider whose extended properties are missing or do not mention Excel gets the Access
  // filter.
  return ContainsTextIgnoringCase(extended, "Excel") ? ExcelFilter : AccessFilter;
}

std::string TOLEDBImplementation::GetConnectionText() { return ConnectionValue("Data Source"); }

std::string TOLEDBImplementation::QuoteIdentifier(const std::string &name) {
  if (!IsFileDatabase())
    return name;
  return rtl::AnsiQuotedStr(name, '[', ']');
}

// Works on bytes: "Net price" becomes Net_price, and a letter of two UTF-8 bytes becomes two
// underscores.
std::string TOLEDBImplementation::GetParameterName(const std::string &name) {
  std::string result = name;
  for (char &c : result)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'))
      c = '_';
  return result;
}

std::string TOLEDBImplementation::GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options,
                                              bool withDefault) {
  (void)withDefault;
  std::string text = OLEDBTypeName(dataType.Code);
  switch (dataType.Code) {
  case adBSTR:
  case adChar:
  case adWChar:
  case adVarChar:
  case adVarWChar:
    // A size of 400 is written as 255, a size of 50 stays 50.
    text += " (" + std::to_string(std::min(options.Size, 255)) + ")";
    break;
  default:
    break;
  }
  return text;
}

std::unique_ptr<TDBDataTypeManager> TOLEDBImplementation::CreateDataTypeManager() {
  return std::make_unique<TOLEDBTypeManager>(this);
}

void RegisterOLEDBDriver() {
  RegisterDriver(OLEDBDriverID, [](TDatabase &database) { return std::make_unique<TOLEDBImplementation>(database); });
}

} // namespace bravel::database
