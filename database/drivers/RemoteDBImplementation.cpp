/*
 * Runs a database driver that lives in a shared library, calling it through C tables of function
 * pointers. The constructor checks the path and loads the library; the first connect or syntax
 * request has the library's factory make the connection object, and later operations go through
 * that object. Most table slots may be null, and each caller then falls back to a default or an
 * empty answer. Texts from the library pass through TakeText, which copies, frees and checks them.
 * Load failures are kept in FLoadError and raised when a connection is asked for.
 */
#include "database/drivers/RemoteDBImplementation.h"

#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "database/ExtensionBlock.h"
#include "database/drivers/RemoteDataset.h"
#include "foundation/BRClasses.h"
#include "foundation/BRUtils.h"
#include "foundation/WebParameterList.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace fs = std::filesystem;

namespace remote {

// Decodes each sequence to its code point and then checks the range. E2 82 AC starts with 0x2,
// grows to 0x82 and ends as 0x20AC, which a three-byte form may hold. Empty input is valid.
bool IsValidUTF8(std::string_view bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    uint32_t code = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. A continuation
    // byte in the lead position also ends in the refusal below.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + size_t(length) > n)
      return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + size_t(k)]);
      if ((next & 0xC0) != 0x80)
        return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, codes past the Unicode range and surrogates. E0 80 AF decodes to
    // 0x2F, below 0x800, and F4 90 80 80 to 0x110000, so both fail although their lead bytes are
    // allowed.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += size_t(length);
  }
  return true;
}

// Takes over a text the library allocated. The order matters: copy, free, clear, and only then
// raise, so that a refused text is freed too. With bytes set, the UTF-8 check is left out.
std::string TakeText(brv_text &text, bool bytes) {
  std::string result;
  bool tooLong = text.length > BRV_REMOTE_TEXT_LIMIT;
  if (text.data && !tooLong)
    result.assign(text.data, text.length);
  // An overlong text is not copied but is still given back to the library.
  if (text.data && text.free_text)
    text.free_text(text.data);
  // Has to be worked out before the text is cleared. No data with length 0 is a plain empty text.
  const bool missing = !text.data && text.length != 0;
  // Clearing the caller's struct makes a second TakeText on it give an empty text instead of
  // freeing twice.
  text = brv_text{};
  if (tooLong)
    throw RemoteException("The driver library handed over a text longer than " +
                          std::to_string(BRV_REMOTE_TEXT_LIMIT) + " bytes.");
  if (missing)
    throw RemoteException("The driver library handed over a text without its bytes.");
  if (!bytes && !IsValidUTF8(result))
    throw RemoteException("The driver library handed over a text that is not valid UTF-8.");
  return result;
}

std::string TValue::AsString() const {
  switch (Kind) {
  case BRV_VT_BOOL:
    return Boolean ? "1" : "0";
  case BRV_VT_INT:
    return std::to_string(Integer);
  case BRV_VT_REAL: {
    char buffer[40];
    // Writes the shortest digits that read back as the same number, whatever the locale, so 0.1
    // gives "0.1". No ending zero is written, hence the explicit end pointer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, Real);
    return std::string(buffer, written.ptr);
  }
  case BRV_VT_TEXT:
  case BRV_VT_BYTES:
    return Text;
  default:
    return {};
  }
}

// Moves a value out of the library's variant. Only the member that belongs to the kind is read,
// and a text is freed on the way by TakeText.
TValue TakeValue(brv_variant &variant) {
  TValue value;
  value.Kind = variant.kind;
  switch (variant.kind) {
  case BRV_VT_NULL:
    break;
  case BRV_VT_BOOL:
    value.Boolean = variant.boolean;
    break;
  case BRV_VT_INT:
    value.Integer = variant.integer;
    break;
  case BRV_VT_REAL:
    value.Real = variant.real;
    break;
  case BRV_VT_TEXT:
  case BRV_VT_BYTES:
    value.Text = TakeText(variant.text, variant.kind == BRV_VT_BYTES);
    break;
  default: {
    // Whatever text came with it is freed all the same.
    std::string ignored = TakeText(variant.text, true);
    (void)ignored;
    throw RemoteException("The driver library handed over a value of an unknown kind (" +
                          std::to_string(variant.kind) + ").");
  }
  }
  variant = brv_variant{};
  return value;
}

// The opposite of TakeValue: the variant points into value's own text and has no free_text, so the
// receiver has nothing to free. It is valid only while value lives and stays unchanged.
brv_variant LendValue(const TValue &value) {
  brv_variant variant{};
  variant.kind = value.Kind;
  variant.boolean = value.Boolean;
  variant.integer = value.Integer;
  variant.real = value.Real;
  if (value.Kind == BRV_VT_TEXT || value.Kind == BRV_VT_BYTES) {
    variant.text.data = const_cast<char *>(value.Text.c_str());
    variant.text.length = uint32_t(value.Text.size());
  }
  return variant;
}

namespace {

std::string Quoted(const std::string &value) { return rtl::AnsiQuotedStr(value, '"'); }

} // namespace

// Each value is quoted with its inner quotes doubled, so a comma or quote in it cannot end the
// part: a DBName of a,"b is written as DBName="a,""b". The password is included as it stands.
std::string BuildConnectionText(const TDBAddress &address) {
  return "DriverID=" + Quoted(address.DriverID) + ",DBName=" + Quoted(address.DBName) +
         ",DBLocation=" + Quoted(address.DBLocation) + ",UserID=" + Quoted(address.UserID) +
         ",Password=" + Quoted(address.Password) + ",DBMSName=" + Quoted(address.DBMSName) +
         ",Params=" + Quoted(address.GenericConnectionString);
}

// Answers the reason for refusing the path, or an empty text when it may be loaded. The written
// path is checked first, then what it resolves to on disk.
std::string CheckLibraryPath(const std::string &path) {
  const std::string refused = "The driver library \"" + path + "\" is not in an installed package's \"Dll\" folder.";
  // A zero byte would end the path early once it is handed on as a C string, so the checked path
  // and the loaded one would differ.
  if (path.empty() || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
    return refused;
  const fs::path file(path);
  if (!file.is_absolute())
    return refused;
  // A trailing slash shows up here as an empty last part.
  for (const fs::path &part : file.relative_path())
    if (part == "." || part == ".." || part.empty())
      return refused;
  if (file.parent_path().filename() != "Dll" || !file.has_filename())
    return refused;
  std::error_code error;
  // Links are resolved on both the file and its folder. A "Dll" folder that is itself a link still
  // matches, while a file that links to somewhere outside the folder is refused.
  const fs::path real = fs::canonical(file, error);
  if (error)
    return "The driver library \"" + path + "\" does not exist.";
  const fs::path folder = fs::canonical(file.parent_path(), error);
  if (error || real.parent_path() != folder || !fs::is_regular_file(real, error))
    return refused;
  return {};
}

} // namespace remote

using remote::TakeText;
using remote::TRef;

namespace {

// A library's error text, or a plain word when it gave none.
std::string ErrorOf(brv_text &error) {
  std::string text = TakeText(error);
  return text;
}

void MissingOperation(const char *name) {
  throw RemoteException(std::string("The driver library does not offer ") + name + ".");
}

// Raises when the object's table has no such slot, for operations without a fallback. The slot's
// name goes into the message, and the loop form lets the macro stand as one statement.
#define BRV_NEED(object, slot)                                                                                       \
  do {                                                                                                               \
    if (!(object).V().slot)                                                                                          \
      MissingOperation(#slot);                                                                                       \
  } while (false)

// The text one of the object's operations gives; empty when the library
// does not give the operation.
template <class T, class TTable>
std::string SlotText(const TRef<T> &object, void (*TTable::*slot)(T *, brv_text *)) {
  // Stays empty when the slot is null, and TakeText then gives an empty text. A text the library
  // does give can still be refused with an exception.
  brv_text text{};
  if (object.V().*slot)
    (object.V().*slot)(object.Get(), &text);
  return TakeText(text);
}

// A field of the library's description, numbered index, as a new field of
// the definition: its options and type (the caller names it).
TDBFieldDefinition &MakeDescribedField(TDBDataTypeManager &manager, TDBTableDefinition &definition,
                                       TRef<brv_remote_field_info> &item, int index) {
  const auto &v = item.V();
  TDBFieldDefinition *field = manager.CreateField(&definition);
  TDBFieldOptions &options = *field->Options;
  // A slot the library leaves out gives a neutral value: size, precision and type code 0, the
  // running index as position, nullable, and not self-numbering.
  options.Size = v.get_size ? v.get_size(item.Get()) : 0;
  options.Precision = v.get_precision ? v.get_precision(item.Get()) : 0;
  options.Position = v.get_position ? v.get_position(item.Get()) : index;
  options.Nullable = v.get_nullable ? v.get_nullable(item.Get()) : true;
  options.AutoIncrement = v.get_auto_increment ? v.get_auto_increment(item.Get()) : false;
  field->DataType->Code = v.get_type_code ? v.get_type_code(item.Get()) : 0;
  field->DataType->Name = SlotText(item, &brv_remote_field_info_vtbl::get_type_name);
  return *field;
}

// Each field of the library's description of a table or query, made a new
// field of the definition and handed over with its name and the library's
// item.
template <class F>
void ForEachDescribedField(TDBDataTypeManager &manager, TDBTableDefinition &definition,
                           TRef<brv_remote_table_info> &info, F each) {
  // A missing count or getter means no rounds at all.
  const int count = info.V().get_field_count ? info.V().get_field_count(info.Get()) : 0;
  for (int i = 0; i < count && info.V().get_field; ++i) {
    TRef<brv_remote_field_info> item;
    info.V().get_field(info.Get(), i, item.Out());
    if (!item)
      continue;
    // Read before the field is made, so a refused name leaves no field behind for this item.
    const std::string name = SlotText(item, &brv_remote_field_info_vtbl::get_name);
    each(MakeDescribedField(manager, definition, item, i), name, item);
  }
}

// Each item (an index of a table, a parameter of a query) of the library's
// description.
template <class F> void ForEachDescribedItem(TRef<brv_remote_table_info> &info, F each) {
  // Indexes and parameters share one item type, so both callers use this loop and read only the
  // slots they need.
  const int count = info.V().get_item_count ? info.V().get_item_count(info.Get()) : 0;
  for (int i = 0; i < count && info.V().get_item; ++i) {
    TRef<brv_remote_index_info> item;
    info.V().get_item(info.Get(), i, item.Out());
    if (item)
      each(item);
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Type manager

TRemoteDBTypeManager::TRemoteDBTypeManager(TRemoteDBImplementation *driver)
    : TDBDataTypeManager(driver), FRemote(driver) {
  // Without a driver, a connection object or a type list, the constructor adds no types. The list
  // is read once, here, so it reflects the connection object present when the manager is made.
  brv_remote_connection *connection = driver ? driver->Connection() : nullptr;
  if (!connection || !connection->vtbl->get_data_types)
    return;
  TRef<brv_remote_data_types> types;
  connection->vtbl->get_data_types(connection, types.Out());
  if (!types || !types.V().get_count || !types.V().get_type)
    return;
  const int count = types.V().get_count(types.Get());
  for (int i = 0; i < count; ++i) {
    TRef<brv_remote_data_type> type;
    types.V().get_type(types.Get(), i, type.Out());
    if (!type)
      continue;
    const std::string typeName = SlotText(type, &brv_remote_data_type_vtbl::get_name);
    const int code = type.V().get_code ? type.V().get_code(type.Get()) : 0;
    const int group = type.V().get_group ? type.V().get_group(type.Get()) : 0;
    AddType(code, typeName, typeName, group, 0, -1);
  }
}

// Asks the library anew on each call, by type code and subtype. The base class decides when there
// is no connection object or the library offers no mapping.
int TRemoteDBTypeManager::GetFieldKind(TDBFieldDefinition &field) {
  brv_remote_connection *connection = FRemote ? FRemote->Connection() : nullptr;
  if (connection && connection->vtbl->get_data_types) {
    TRef<brv_remote_data_types> types;
    connection->vtbl->get_data_types(connection, types.Out());
    if (types && types.V().get_field_kind)
      return types.V().get_field_kind(types.Get(), field.DataType->Code, field.Options->SubType);
  }
  return TDBDataTypeManager::GetFieldKind(field);
}

// ---------------------------------------------------------------------------
// Driver

TRemoteDBImplementation::TRemoteDBImplementation(TDatabase &database, std::string libraryPath)
    : TDBImplementation(database), FLibraryPath(std::move(libraryPath)) {
  // A failed load does not raise here. The reason waits in FLoadError, so the driver object can
  // exist for an address whose library is absent.
  if (!FLibraryPath.empty())
    LoadLibrary();
}

// The connection object belongs to the library's code, so it is let go before the library itself
// can be closed.
TRemoteDBImplementation::~TRemoteDBImplementation() { FConnection.Reset(); }

void TRemoteDBImplementation::LoadLibrary() {
  // An empty answer also clears an earlier error.
  FLoadError = remote::CheckLibraryPath(FLibraryPath);
  if (!FLoadError.empty())
    return;
  // Local: the library's own symbols never stand in for the program's or
  // another library's.
  FLibraryHandle = dlopen(FLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FLibraryHandle) {
    const char *reason = dlerror();
    FLoadError = "The driver library \"" + FLibraryPath + "\" could not be loaded" +
                 (reason ? std::string(": ") + reason : std::string()) + ".";
    return;
  }
  // The library is closed when the last holder lets go. Data sets get a copy of this pointer, so
  // they may outlive the driver.
  FLibrary = std::shared_ptr<void>(FLibraryHandle, [](void *handle) { dlclose(handle); });
}

// Makes the connection object once and does nothing while there is one. It does not raise for a
// failed load or factory: FConnection stays empty and FLoadError tells why, which DoConnect
// reports.
void TRemoteDBImplementation::EnsureConnectionObject() {
  if (FConnection)
    return;
  // A load that already failed is not tried again, because its reason still stands in FLoadError.
  // A factory that failed is asked again on the next call.
  if (!FLibraryHandle && !FLibraryPath.empty() && FLoadError.empty())
    LoadLibrary();
  if (!FLibraryHandle) {
    if (FLoadError.empty())
      FLoadError = "No driver library is named.";
    return;
  }
  auto factory = reinterpret_cast<brv_remote_factory>(dlsym(FLibraryHandle, BRV_REMOTE_FACTORY_NAME));
  if (!factory) {
    FLoadError = std::string("The driver library does not export ") + BRV_REMOTE_FACTORY_NAME + ".";
    return;
  }
  // The factory gets a pointer into this local text, which is gone when the method returns.
  const std::string text = remote::BuildConnectionText(Address());
  brv_remote_connection *made = nullptr;
  factory(&made, text.c_str());
  // Every operation goes through the table, so an object without one is never stored in
  // FConnection.
  if (made && !made->vtbl) {
    FLoadError = "The driver library made a connection object without operations.";
    return;
  }
  if (!made) {
    FLoadError = "The driver library made no connection object.";
    return;
  }
  FConnection = TRef<brv_remote_connection>(made);
  FLoadError.clear();
}

// Uses the connection object only if there is one already; unlike FetchSyntax it does not make
// one.
std::string TRemoteDBImplementation::GetIdentifierQuotes() {
  if (!FConnection || !FConnection.V().get_identifier_quote)
    return TDBImplementation::GetIdentifierQuotes();
  return SlotText(FConnection, &brv_remote_connection_vtbl::get_identifier_quote);
}

std::string TRemoteDBImplementation::GetDBMSName() {
  if (!FConnection || !FConnection.V().get_dbms_name)
    return TDBImplementation::GetDBMSName();
  return SlotText(FConnection, &brv_remote_connection_vtbl::get_dbms_name);
}

// Makes the object if needed, then connects it. After a refused connect the object is kept, and
// the next attempt uses it again.
void TRemoteDBImplementation::DoConnect() {
  EnsureConnectionObject();
  if (!FConnection)
    throw RemoteException(std::string(RemoteConnectionFailed) + (FLoadError.empty() ? "" : "\r\n" + FLoadError));
  BRV_NEED(FConnection, connect);
  brv_text error{};
  if (!FConnection.V().connect(FConnection.Get(), &error)) {
    std::string text;
    // The error text may itself be refused, for its length or encoding. The refusal's message then
    // takes its place, so the caller still learns that connecting failed.
    try {
      text = ErrorOf(error);
    } catch (const RemoteException &refused) {
      text = refused.Message();
    }
    throw RemoteException(std::string(RemoteConnectionFailed) + "\r\n" + text);
  }
  // A text left behind by a successful connect is taken just to free it, without the UTF-8 check.
  std::string ignored = TakeText(error, true);
  (void)ignored;
}

void TRemoteDBImplementation::DoDisconnect() {
  if (!FConnection)
    return;
  brv_text error{};
  // A library without a disconnect slot counts as disconnected.
  bool ok = !FConnection.V().disconnect || FConnection.V().disconnect(FConnection.Get(), &error);
  std::string text;
  // An exception here would skip the release below, so a refused text is turned into its message.
  try {
    text = TakeText(error);
  } catch (const RemoteException &refused) {
    text = refused.Message();
  }
  // The object goes whatever the answer; the next connection makes a new one.
  FConnection.Reset();
  // Raised last, when the object is already gone. After a success the text is dropped.
  if (!ok)
    throw RemoteException(text);
}

// Judged by the name alone: "sales.db" is a file, "sales" is not, and a dot inside a server-side
// name counts as an extension too.
bool TRemoteDBImplementation::IsFileDatabase() { return fs::path(Address().DBName).has_extension(); }

std::string TRemoteDBImplementation::GetConnectionText() { return Address().GenericConnectionString; }

std::string TRemoteDBImplementation::ObjectNames(bool tables, bool userObjects, bool systemObjects, bool flag4) {
  if (!FConnection || !FConnection.V().get_object_names)
    return {};
  brv_text names{};
  FConnection.V().get_object_names(FConnection.Get(), tables, userObjects, systemObjects, flag4, &names);
  return TakeText(names);
}

void TRemoteDBImplementation::GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) {
  list.Clear();
  if (FConnection)
    list.SetText(ObjectNames(true, userTables, systemTables, false));
}

void TRemoteDBImplementation::GetQueryNames(rtl::TStrings &list, bool option, bool databaseOnly) {
  (void)databaseOnly;
  list.Clear();
  // Asks for user objects that are not tables, with option passed on as the last flag.
  if (FConnection)
    list.SetText(ObjectNames(false, true, false, option));
}

// Reads the delimiters once and keeps them, also across a disconnect. False means the library has
// none to give; that answer is not kept, so the next call asks again.
bool TRemoteDBImplementation::FetchSyntax() {
  if (FSyntaxFetched)
    return true;
  // The object is enough for this, so delimiters can be known before DoConnect has run.
  EnsureConnectionObject();
  // A library without delimiters keeps the defaults.
  if (!FConnection || !FConnection.V().get_sql_syntax)
    return false;
  brv_text open{}, close{}, altOpen{}, altClose{};
  uint16_t quote1 = 0, quote2 = 0, quote3 = 0;
  FConnection.V().get_sql_syntax(FConnection.Get(), &open, &close, &altOpen, &altClose, &quote1, &quote2, &quote3);
  // Every text is taken (and freed) before any refusal is raised.
  std::string texts[4];
  std::string refusal;
  brv_text *parts[4] = {&open, &close, &altOpen, &altClose};
  for (int i = 0; i < 4; ++i) {
    try {
      texts[i] = TakeText(*parts[i]);
    } catch (const RemoteException &refused) {
      refusal = refused.Message();
    }
  }
  if (!refusal.empty())
    throw RemoteException(refusal);
  // Stored only when all four texts were accepted, so a refusal leaves the earlier values whole.
  FIdentifierOpen = texts[0];
  FIdentifierClose = texts[1];
  FAltIdentifierOpen = texts[2];
  FAltIdentifierClose = texts[3];
  FStringQuote1 = quote1;
  FStringQuote2 = quote2;
  FStringQuote3 = quote3;
  FSyntaxFetched = true;
  return true;
}

// Quoting twice changes nothing: with [ and ] as delimiters, Order becomes [Order], and [Order]
// comes back as it is. Without delimiters from the library the name is unchanged.
std::string TRemoteDBImplementation::QuoteIdentifier(const std::string &name) {
  if (!FetchSyntax() || FIdentifierOpen.empty() || FIdentifierClose.empty() ||
      name.size() < FIdentifierOpen.size() + FIdentifierClose.size())
    return name;
  if (name.starts_with(FIdentifierOpen) && name.ends_with(FIdentifierClose))
    return name;
  return FIdentifierOpen + name + FIdentifierClose;
}

// Replaces byte by byte, so the length stays the same: "Net price" becomes Net_price, and a
// two-byte UTF-8 letter gives two underscores.
std::string TRemoteDBImplementation::GetParameterName(const std::string &name) {
  std::string result = name;
  for (char &c : result) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!plain)
      c = '_';
  }
  return result;
}

void TRemoteDBImplementation::GetSQLSyntax(TSQLSyntax &syntax) {
  if (!FetchSyntax()) {
    TDBImplementation::GetSQLSyntax(syntax);
    return;
  }
  syntax.IdentifierOpen = FIdentifierOpen;
  syntax.IdentifierClose = FIdentifierClose;
  syntax.AltIdentifierOpen = FAltIdentifierOpen;
  syntax.AltIdentifierClose = FAltIdentifierClose;
  // Only the low byte of the 16-bit code is kept: 0x0027 gives a single quote, and 0 gives the
  // zero character.
  syntax.StringQuote1 = char(FStringQuote1 & 0xFF);
  syntax.StringQuote2 = char(FStringQuote2 & 0xFF);
  syntax.StringQuote3 = char(FStringQuote3 & 0xFF);
}

// Fields are loaded before indexes because each index finds its field by column name among those
// already in the definition. Without a description from the library the definition is left as it
// was.
void TRemoteDBImplementation::LoadTableFields(TDBTableDefinition &definition, bool fieldOption,
                                              TTableExtensionBlock &block) {
  (void)fieldOption;
  if (!FConnection || !FConnection.V().get_table_info || !TableExists(definition))
    return;
  TRef<brv_remote_table_info> info;
  const std::string tableName = definition.GetDBName();
  FConnection.V().get_table_info(FConnection.Get(), tableName.c_str(), info.Out());
  if (!info)
    return;
  ForEachDescribedField(GetDataTypeManager(), definition, info,
                        [&](TDBFieldDefinition &field, const std::string &column, TRef<brv_remote_field_info> &item) {
                          field.Name = block.GetLocalName(column);
                          field.OriginalName = block.GetFieldOriginalName(field.Name);
                          // The caption keeps the column name as the library wrote it, while Name
                          // may be a local name from the extension block.
                          field.Caption = column;
                          // The scale is set here and not in MakeDescribedField, so fields of a
                          // described query do not get one from the library.
                          field.Options->Scale = item.V().get_scale ? item.V().get_scale(item.Get()) : 0;
                        });
  ForEachDescribedItem(info, [&](TRef<brv_remote_index_info> &item) {
    const auto &v = item.V();
    // Both texts are fetched and taken before any refusal is raised; otherwise a refused name
    // would leave the column text unfreed.
    brv_text name{}, fieldName{};
    if (v.get_name)
      v.get_name(item.Get(), &name);
    if (v.get_field_name)
      v.get_field_name(item.Get(), &fieldName);
    std::string indexName, column;
    std::string refusal;
    try {
      indexName = TakeText(name);
    } catch (const RemoteException &refused) {
      refusal = refused.Message();
    }
    try {
      column = TakeText(fieldName);
    } catch (const RemoteException &refused) {
      refusal = refused.Message();
    }
    if (!refusal.empty())
      throw RemoteException(refusal);
    auto *index = new TDBIndexDefinition(&definition);
    definition.Indexes.push_back(index);
    index->Name = indexName;
    // Without the slots an index counts as ascending and not unique.
    index->Ascending = v.get_ascending ? v.get_ascending(item.Get()) : true;
    index->Unique = v.get_unique ? v.get_unique(item.Get()) : false;
    // One item names one column, so an index gets at most one field. If no field matches, the
    // index stays in the definition without fields.
    for (TDBFieldDefinition *field : definition.Fields)
      if (foundation::IsSameText(field->GetDBName(), column)) {
        index->Fields.push_back(field);
        if (v.get_primary && v.get_primary(item.Get())) {
          field->Options->PrimaryKey = true;
          // A key column cannot hold NULL, whatever the field's own description said.
          field->Options->Nullable = false;
        }
        break;
      }
  });
}

void TRemoteDBImplementation::DescribeQuery(TDBQueryDefinition &definition, const std::string &sql,
                                            std::vector<std::unique_ptr<TSQLReference>> &parameters) {
  if (!FConnection || !FConnection.V().get_query_info)
    return;
  TRef<brv_remote_table_info> info;
  FConnection.V().get_query_info(FConnection.Get(), sql.c_str(), info.Out());
  if (!info)
    return;
  // Cleared only once a description is there, so a query the library cannot describe keeps its old
  // definition.
  definition.ClearQuery();
  ForEachDescribedField(GetDataTypeManager(), definition, info,
                        [](TDBFieldDefinition &field, const std::string &name, TRef<brv_remote_field_info> &) {
                          field.Name = name;
                          field.OriginalName = name;
                          field.Caption = name;
                        });
  ForEachDescribedItem(info, [&](TRef<brv_remote_index_info> &item) {
    if (!item.V().get_name)
      return;
    brv_text name{};
    item.V().get_name(item.Get(), &name);
    // Added behind whatever the caller's list holds, in the library's order and with repeated
    // names kept.
    parameters.push_back(std::make_unique<TSQLReference>(TakeText(name)));
  });
}

// Kinds 0 and 2 run the given SQL. Kind 1 with empty SQL runs the stored query called objectName.
// Other combinations, and a library that opens nothing, answer null without raising.
std::unique_ptr<TDataSet> TRemoteDBImplementation::OpenDataSet(const std::string &sql, const std::string &objectName,
                                                               int kind, int option, const std::string &orderBy,
                                                               bool prepareFields,
                                                               foundation::TWebParameterList *parameters) {
  (void)option, (void)orderBy, (void)prepareFields;
  if (!FConnection || !FConnection.V().open_data_set)
    return nullptr;
  const std::string quoted = QuoteIdentifier(objectName);
  TRef<brv_remote_dataset> opened;
  bool parametric = false;
  if (kind == 0 || kind == 2) {
    FConnection.V().open_data_set(FConnection.Get(), uint8_t(kind), sql.c_str(), quoted.c_str(), opened.Out());
  } else if (kind == 1 && sql.empty()) {
    TDBQueryDefinition query(&Database(), objectName);
    TQueryExtensionBlock block;
    // The stored query's SQL comes from its extension block, and an empty text there means there
    // is nothing to open.
    block.SetBlockText(LoadQueryExtension(query));
    const std::string text = block.GetFullSQL();
    if (text.empty())
      return nullptr;
    parametric = block.GetIsParametric();
    FConnection.V().open_data_set(FConnection.Get(), 1, text.c_str(), quoted.c_str(), opened.Out());
  } else {
    return nullptr;
  }
  if (!opened)
    return nullptr;
  // The data set shares FLibrary so that the code behind its rows stays loaded as long as it
  // lives.
  auto dataSet = std::make_unique<TRemoteDataset>(opened.Get(), FLibrary);
  opened.Reset();
  if (parametric) {
    // Parameters are prepared before they are counted. Only stored queries marked as parametric
    // come here; SQL passed in directly does not.
    dataSet->PrepareParams();
    if (parameters) {
      const int count = dataSet->ParamCount();
      for (int i = 0; i < count; ++i) {
        const std::string name = dataSet->ParamName(i);
        // Matched by name without regard to case, and the first match wins. Values go over as
        // text, and a parameter without a match is not set.
        for (int k = 0; k < parameters->Count(); ++k)
          if (foundation::IsSameText(parameters->Items(k)->Name(), name)) {
            dataSet->SetParamValue(i, remote::TValue::OfText(parameters->Items(k)->DisplayValue()));
            break;
          }
      }
    }
  }
  // Opening comes last, so the parameter values are in place when the data set opens.
  dataSet->Open();
  return dataSet;
}

std::unique_ptr<TDBDataTypeManager> TRemoteDBImplementation::CreateDataTypeManager() {
  return std::make_unique<TRemoteDBTypeManager>(this);
}

void RegisterRemoteDBDriver() {
  // The registered function makes a separate driver for each database, and the library is loaded
  // as part of that.
  RegisterRemoteDriver([](TDatabase &database, const std::string &libraryName) {
    return std::make_unique<TRemoteDBImplementation>(database, libraryName);
  });
}

} // namespace bravel::database
