// A sample remote driver library over SQLite, written to the boundary of
// database/remote_driver_abi.h and nothing else of the environment. The
// database file is DBLocation/DBName of the connection text; it must exist.
//
// Tables open editable (rows are written back by their rowid); queries and
// views open read-only. The rows of a data set are read when it opens; the
// record buffers hold a row's identity, its bookmark flag and, while it is
// edited or inserted, its new values.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "database/remote_driver_abi.h"

namespace {

// ---------------------------------------------------------------------------
// Texts and values

void FreeText(char *data) { std::free(data); }

// Copies the text into a malloc block that the receiver hands back through free_text, so no
// allocator is shared across the boundary. The block ends in a zero byte that length does not
// count: "abc" takes 4 bytes and reports 3. When malloc fails, data and free_text are null and
// length is 0. A null out is ignored.
void Give(brv_text *out, const std::string &text) {
  if (!out)
    return;
  out->data = static_cast<char *>(std::malloc(text.size() + 1));
  if (!out->data) {
    out->length = 0;
    out->free_text = nullptr;
    return;
  }
  std::memcpy(out->data, text.c_str(), text.size() + 1);
  out->length = uint32_t(text.size());
  out->free_text = FreeText;
}

// Returns false so that a failing callback can set its message and leave in one statement, "return
// Fail(...)".
bool Fail(brv_text *error, const std::string &message) {
  Give(error, message);
  return false;
}

// kind says which member counts, and text serves both texts and bytes. The comparison covers all
// four members, so the ones a kind does not use must keep their defaults or equal values would
// differ. Integer 5 and real 5.0 are unequal here because their kinds differ.
struct Value {
  int kind = BRV_VT_NULL;
  int64_t integer = 0;
  double real = 0;
  std::string text;
  bool operator==(const Value &) const = default;
};

// Takes a value in from the host as an own copy. Booleans become integers 1 and 0, since SQLite
// has no boolean storage class. A null pointer and the kinds not listed, arrays among them, give
// the null value.
Value ValueOf(const brv_variant *variant) {
  Value value;
  if (!variant)
    return value;
  switch (variant->kind) {
  case BRV_VT_BOOL:
    value.kind = BRV_VT_INT;
    value.integer = variant->boolean ? 1 : 0;
    break;
  case BRV_VT_INT:
    value.kind = BRV_VT_INT;
    value.integer = variant->integer;
    break;
  case BRV_VT_REAL:
    value.kind = BRV_VT_REAL;
    value.real = variant->real;
    break;
  case BRV_VT_TEXT:
  case BRV_VT_BYTES:
    value.kind = variant->kind;
    // A text variant without data keeps its kind and becomes an empty text, not null.
    if (variant->text.data)
      value.text.assign(variant->text.data, variant->text.length);
    break;
  default:
    break;
  }
  return value;
}

// Resets the whole variant before filling it, so a null value leaves no stale text pointer. A text
// is a fresh copy that the host must free; one already in the variant is overwritten without being
// freed.
void GiveValue(brv_variant *out, const Value &value) {
  if (!out)
    return;
  *out = brv_variant{};
  out->kind = value.kind;
  out->integer = value.integer;
  out->real = value.real;
  if (value.kind == BRV_VT_TEXT || value.kind == BRV_VT_BYTES)
    Give(&out->text, value.text);
}

// The common form in which filters and key searches compare values of different kinds. Integer 5
// and real 5.0 both give "5", and null gives the same empty text as an empty string.
std::string TextOf(const Value &value) {
  switch (value.kind) {
  case BRV_VT_INT:
    return std::to_string(value.integer);
  case BRV_VT_REAL: {
    char buffer[40];
    // 17 significant digits tell any two doubles apart, at the price of long texts: 0.5 gives
    // "0.5" but 0.1 gives "0.10000000000000001".
    std::snprintf(buffer, sizeof buffer, "%.17g", value.real);
    return buffer;
  }
  case BRV_VT_TEXT:
  case BRV_VT_BYTES:
    return value.text;
  default:
    return {};
  }
}

std::string Lower(std::string text) {
  for (char &c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool SameText(const std::string &a, const std::string &b) { return Lower(a) == Lower(b); }

// Makes an SQL identifier of any name by doubling its inner quotes: a"b becomes "a""b".
std::string QuoteName(const std::string &name) {
  std::string result = "\"";
  for (char c : name) {
    result += c;
    if (c == '"')
      result += '"';
  }
  return result + "\"";
}

// A name already quoted by the host, or a plain one.
std::string QuotedName(const std::string &name) {
  // The size test keeps a lone quote character from passing as both the opening and the closing
  // one.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    return name;
  return QuoteName(name);
}

// Goes by the storage class of the value in the current row, not by the declared type. SQLite lets
// one column hold different classes, so its values may differ in kind from row to row.
Value ColumnValue(sqlite3_stmt *statement, int column) {
  Value value;
  switch (sqlite3_column_type(statement, column)) {
  case SQLITE_INTEGER:
    value.kind = BRV_VT_INT;
    value.integer = sqlite3_column_int64(statement, column);
    break;
  case SQLITE_FLOAT:
    value.kind = BRV_VT_REAL;
    value.real = sqlite3_column_double(statement, column);
    break;
  case SQLITE_TEXT:
    value.kind = BRV_VT_TEXT;
    // The length comes from SQLite and not from a terminator, so a text with embedded zero bytes
    // is kept whole.
    value.text.assign(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                      size_t(sqlite3_column_bytes(statement, column)));
    break;
  case SQLITE_BLOB: {
    value.kind = BRV_VT_BYTES;
    const void *bytes = sqlite3_column_blob(statement, column);
    // SQLite returns a null pointer for a blob of length zero. The value then stays an empty one
    // of kind bytes, which is distinct from null.
    if (bytes)
      value.text.assign(static_cast<const char *>(bytes), size_t(sqlite3_column_bytes(statement, column)));
    break;
  }
  default:
    break;
  }
  return value;
}

// Indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the value
// may be gone before the statement is stepped; ReadRows depends on this, as its value lives for
// one turn of the loop.
int Bind(sqlite3_stmt *statement, int index, const Value &value) {
  switch (value.kind) {
  case BRV_VT_INT:
    return sqlite3_bind_int64(statement, index, value.integer);
  case BRV_VT_REAL:
    return sqlite3_bind_double(statement, index, value.real);
  case BRV_VT_TEXT:
    return sqlite3_bind_text(statement, index, value.text.c_str(), int(value.text.size()), SQLITE_TRANSIENT);
  case BRV_VT_BYTES:
    return sqlite3_bind_blob(statement, index, value.text.data(), int(value.text.size()), SQLITE_TRANSIENT);
  default:
    return sqlite3_bind_null(statement, index);
  }
}

// Field kinds of the environment's field types.
enum : uint8_t { KindText = 1, KindInteger = 2, KindBigInt = 4, KindDouble = 6, KindMemo = 17, KindBlob = 18 };

// code is the number that TypeCodeOf gives out and FieldTypeOf takes, so a change to one of the
// three must be carried to the other two.
struct TypeRow {
  const char *name;
  int code;
  int group;
  uint8_t kind;
};
constexpr TypeRow Types[] = {
    {"INTEGER", 1, 2, KindBigInt}, {"REAL", 2, 6, KindDouble}, {"TEXT", 3, 1, KindMemo},
    {"BLOB", 4, 18, KindBlob},     {"NUMERIC", 5, 6, KindDouble}, {"VARCHAR", 6, 1, KindText},
};

// The type code of a declared column type, by SQLite's affinity rules.
int TypeCodeOf(const std::string &declared) {
  // The order of the tests decides, as names can contain several of the words. "FLOATING POINT"
  // holds "int" and gives 1, not 2. "VARCHAR(30)" gives 6, and "DECIMAL(10,2)" matches nothing and
  // falls through to 5.
  const std::string type = Lower(declared);
  if (type.find("int") != std::string::npos)
    return 1;
  if (type.find("char") != std::string::npos)
    return 6;
  if (type.find("clob") != std::string::npos || type.find("text") != std::string::npos)
    return 3;
  // An empty type is common: columns computed by an expression have no declaration and end up here
  // with the blob code.
  if (type.empty() || type.find("blob") != std::string::npos)
    return 4;
  if (type.find("real") != std::string::npos || type.find("floa") != std::string::npos ||
      type.find("doub") != std::string::npos)
    return 2;
  return 5;
}

// Turns the codes of TypeCodeOf into the host's field types. REAL and NUMERIC (2 and 5) share the
// float type, and 6 is served by the default.
int FieldTypeOf(int code) {
  switch (code) {
  case 1:
    return BRV_FT_LARGEINT;
  case 2:
  case 5:
    return BRV_FT_FLOAT;
  case 3:
    return BRV_FT_MEMO;
  case 4:
    return BRV_FT_BLOB;
  default:
    return BRV_FT_STRING;
  }
}

// The size a declared type names, as in VARCHAR(30); 0 without one.
int SizeOf(const std::string &declared) {
  // atoi stops at the first character that is not a digit, so "VARCHAR(30)" gives 30 and
  // "DECIMAL(10,2)" gives 10.
  const size_t open = declared.find('(');
  return open == std::string::npos ? 0 : std::atoi(declared.c_str() + open + 1);
}

// ---------------------------------------------------------------------------
// Reference counting: every object starts with its interface and a count.

template <class Self> uint32_t AddRef(Self *self) { return ++self->refs; }
// The count is kept in a local because self may be deleted before the return. Once 0 is returned
// the caller's pointer is dead.
template <class Self> uint32_t Release(Self *self) {
  const uint32_t left = --self->refs;
  if (left == 0)
    delete self;
  return left;
}
// Gets from the interface pointer back to the object. This holds because base is the first member
// of the structs used with it, so both have the same address; a member placed before base would
// break the callbacks.
template <class Self, class Iface> Self *Of(Iface *iface) { return reinterpret_cast<Self *>(iface); }

// ---------------------------------------------------------------------------
// Descriptions

struct FieldInfo {
  brv_remote_field_info base;
  uint32_t refs = 1; // calls come one at a time
  std::string name, typeName;
  int size = 0, position = 0, precision = 0, scale = 0, typeCode = 0;
  bool nullable = true, autoIncrement = false;
};

// The entries are positional and must follow the order of the structure in the boundary header.
// The null entry holds the place of a function this driver does not provide; dropping it would
// shift the one after it.
const brv_remote_field_info_vtbl FieldInfoVtbl = {
    [](brv_remote_field_info *s) { return AddRef(Of<FieldInfo>(s)); },
    [](brv_remote_field_info *s) { return Release(Of<FieldInfo>(s)); },
    [](brv_remote_field_info *s, brv_text *name) { Give(name, Of<FieldInfo>(s)->name); },
    [](brv_remote_field_info *s) { return int32_t(Of<FieldInfo>(s)->size); },
    [](brv_remote_field_info *s) { return int32_t(Of<FieldInfo>(s)->position); },
    [](brv_remote_field_info *s) { return Of<FieldInfo>(s)->nullable; },
    [](brv_remote_field_info *s) { return int32_t(Of<FieldInfo>(s)->precision); },
    [](brv_remote_field_info *s) { return int32_t(Of<FieldInfo>(s)->scale); },
    [](brv_remote_field_info *s) { return Of<FieldInfo>(s)->autoIncrement; },
    [](brv_remote_field_info *s) { return int32_t(Of<FieldInfo>(s)->typeCode); },
    nullptr,
    [](brv_remote_field_info *s, brv_text *name) { Give(name, Of<FieldInfo>(s)->typeName); },
};

// One entry describes one column of an index, so an index over two columns is two entries with the
// same name.
struct IndexInfo {
  brv_remote_index_info base;
  uint32_t refs = 1; // calls come one at a time
  std::string name, field;
  bool ascending = true, unique = false, primary = false;
};

const brv_remote_index_info_vtbl IndexInfoVtbl = {
    [](brv_remote_index_info *s) { return AddRef(Of<IndexInfo>(s)); },
    [](brv_remote_index_info *s) { return Release(Of<IndexInfo>(s)); },
    [](brv_remote_index_info *s, brv_text *name) { Give(name, Of<IndexInfo>(s)->name); },
    [](brv_remote_index_info *s, brv_text *name) { Give(name, Of<IndexInfo>(s)->field); },
    [](brv_remote_index_info *s) { return Of<IndexInfo>(s)->ascending; },
    [](brv_remote_index_info *s) { return Of<IndexInfo>(s)->unique; },
    [](brv_remote_index_info *s) { return Of<IndexInfo>(s)->primary; },
};

struct TableInfo {
  brv_remote_table_info base;
  uint32_t refs = 1; // calls come one at a time
  std::vector<FieldInfo> fields;
  // For a table these are its index columns. For a query DescribeStatement puts the names of the
  // tables it reads here, with the field left empty.
  std::vector<IndexInfo> items;
};

// A new object of the description with one reference of its own.
template <class T> T *Copy(const T &source, const decltype(T::base.vtbl) vtbl) {
  // The copy constructor also takes over the source's count and table pointer. Elements held in a
  // TableInfo have no table pointer of their own, so both are set anew here.
  auto *copy = new T(source);
  copy->base.vtbl = vtbl;
  copy->refs = 1;
  return copy;
}

// The caller owns the one reference of the result. It shares nothing with the TableInfo it came
// from and may outlive it.
FieldInfo *CopyField(const FieldInfo &source) { return Copy(source, &FieldInfoVtbl); }

IndexInfo *CopyIndex(const IndexInfo &source) { return Copy(source, &IndexInfoVtbl); }

const brv_remote_table_info_vtbl TableInfoVtbl = {
    [](brv_remote_table_info *s) { return AddRef(Of<TableInfo>(s)); },
    [](brv_remote_table_info *s) { return Release(Of<TableInfo>(s)); },
    nullptr,
    [](brv_remote_table_info *s) { return int32_t(Of<TableInfo>(s)->fields.size()); },
    [](brv_remote_table_info *s) { return int32_t(Of<TableInfo>(s)->items.size()); },
    [](brv_remote_table_info *s, int32_t i, brv_remote_field_info **out) {
      // An index out of range answers null instead of failing. A valid one gives a new object each
      // time, which the host must release.
      TableInfo *self = Of<TableInfo>(s);
      *out = i >= 0 && size_t(i) < self->fields.size() ? &CopyField(self->fields[size_t(i)])->base : nullptr;
    },
    [](brv_remote_table_info *s, int32_t i, brv_remote_index_info **out) {
      TableInfo *self = Of<TableInfo>(s);
      *out = i >= 0 && size_t(i) < self->items.size() ? &CopyIndex(self->items[size_t(i)])->base : nullptr;
    },
};

// ---------------------------------------------------------------------------
// Data types

struct DataType {
  brv_remote_data_type base;
  uint32_t refs = 1; // calls come one at a time
  // Points into the static Types array and is not owned. The functions below read it without a
  // test, so it must be set before the object is handed out.
  const TypeRow *row = nullptr;
};

const brv_remote_data_type_vtbl DataTypeVtbl = {
    [](brv_remote_data_type *s) { return AddRef(Of<DataType>(s)); },
    [](brv_remote_data_type *s) { return Release(Of<DataType>(s)); },
    [](brv_remote_data_type *s, brv_text *name) { Give(name, Of<DataType>(s)->row->name); },
    [](brv_remote_data_type *s) { return int32_t(Of<DataType>(s)->row->code); },
    [](brv_remote_data_type *s) { return int32_t(Of<DataType>(s)->row->group); },
};

struct DataTypes {
  brv_remote_data_types base;
  uint32_t refs = 1; // calls come one at a time
};

const brv_remote_data_types_vtbl DataTypesVtbl = {
    [](brv_remote_data_types *s) { return AddRef(Of<DataTypes>(s)); },
    [](brv_remote_data_types *s) { return Release(Of<DataTypes>(s)); },
    [](brv_remote_data_types *, int32_t code, int32_t) -> uint8_t {
      // Looks the kind up by code alone; the second number is not used. An unknown code counts as
      // text.
      for (const TypeRow &row : Types)
        if (row.code == code)
          return row.kind;
      return KindText;
    },
    [](brv_remote_data_types *) { return int32_t(std::size(Types)); },
    [](brv_remote_data_types *, int32_t i, brv_remote_data_type **out) {
      if (i < 0 || size_t(i) >= std::size(Types)) {
        *out = nullptr;
        return;
      }
      auto *type = new DataType();
      type->base.vtbl = &DataTypeVtbl;
      // The pointer stays valid for the object's whole life, as Types lasts as long as the
      // library.
      type->row = &Types[i];
      *out = &type->base;
    },
};

// ---------------------------------------------------------------------------
// Data sets

struct Row {
  // Handed out from the data set's nextID and kept when the row is updated, so bookmarks survive
  // an edit.
  int64_t id = 0;     // the row's identity in the data set: its bookmark
  int64_t rowid = 0;  // the table's rowid (tables only)
  std::vector<Value> values;
};

// What a record buffer points to. While hasValues is false, fields are read from the data set's
// row with this id. While it is true, values holds one entry per column and takes precedence over
// the row.
struct Record {
  int64_t id = 0; // 0: no row
  // Set by the host through set_bookmark_flag. On posting an insert, BRV_BM_EOF means that the new
  // row goes to the end.
  int32_t flag = BRV_BM_CURRENT;
  bool hasValues = false;
  std::vector<Value> values;
};

struct Column {
  std::string name, declared;
  int code = 0;
};

struct Connection;

struct FieldDef {
  brv_remote_field_def base;
  uint32_t refs = 1; // calls come one at a time
  std::string name;
  int type = 0, size = 0;
  bool readOnly = false;
};

const brv_remote_field_def_vtbl FieldDefVtbl = {
    [](brv_remote_field_def *s) { return AddRef(Of<FieldDef>(s)); },
    [](brv_remote_field_def *s) { return Release(Of<FieldDef>(s)); },
    [](brv_remote_field_def *s, brv_text *name) { Give(name, Of<FieldDef>(s)->name); },
    [](brv_remote_field_def *s, int32_t attribute) {
      // The read-only attribute is the one answered from the definition; other attributes are
      // answered with false.
      return attribute == BRV_FA_READ_ONLY && Of<FieldDef>(s)->readOnly;
    },
    [](brv_remote_field_def *s) { return int32_t(Of<FieldDef>(s)->type); },
    [](brv_remote_field_def *) { return int32_t(0); },
    [](brv_remote_field_def *s) { return int32_t(Of<FieldDef>(s)->size); },
};

// The cursor state shared by the callbacks below. ReadRows fills columns and rows, position walks
// over rows, and editing says what post has to do with the active buffer. The database is touched
// on reading and on writing; moving and searching work on the rows in memory.
struct DataSet {
  brv_remote_dataset base;
  uint32_t refs = 1; // calls come one at a time
  Connection *connection = nullptr; // counted
  // 0 is a table, 1 an SQL query, 2 a view opened by name. Only 0 can be changed.
  int kind = 0;
  // table is already quoted and goes into the SQL as it stands; quoting it again would name
  // another table.
  std::string sql, table;
  // paramNames and paramValues run in parallel: entry k of one belongs to entry k of the other.
  std::vector<std::string> paramNames;
  std::vector<Value> paramValues;
  bool paramsPrepared = false;
  std::vector<Column> columns;
  std::vector<Row> rows;
  // Starts at 1 because id 0 means no row. It is not reset when the rows are read again, so an id
  // from before a refresh finds nothing instead of a different row.
  int64_t nextID = 1;
  long position = -1; // -1 before the first row, rows.size() after the last
  bool open = false;
  bool modified = false;
  int editing = 0; // 0 browse, 1 edit, 2 insert
  // A row is hidden only when filtered and hasFilter are both set. The host switches the one and
  // gives the text for the other in separate calls, in either order.
  bool filtered = false;
  std::string filterField;
  Value filterValue;
  bool hasFilter = false;
};

// Declared ahead because data sets count a reference on their connection, whose structure is
// defined further down.
void ReleaseConnection(Connection *connection);
void AddRefConnection(Connection *connection);
sqlite3 *DatabaseOf(Connection *connection);

// A scan from the start, -1 when the id is gone. Ids are not in order within rows, as an inserted
// row gets the highest id but may stand in the middle, so a binary search would not work.
long IndexOfID(DataSet *self, int64_t id) {
  for (size_t i = 0; i < self->rows.size(); ++i)
    if (self->rows[i].id == id)
      return long(i);
  return -1;
}

// Names are compared without regard to case and the first match wins. Of two result columns with
// the same name, the second cannot be reached by name.
int ColumnIndex(DataSet *self, const char *name) {
  if (!name)
    return -1;
  for (size_t i = 0; i < self->columns.size(); ++i)
    if (SameText(self->columns[i].name, name))
      return int(i);
  return -1;
}

// Compares as texts, exactly and with regard to case. With the filter "Size = 5" an integer 5
// passes and 50 does not. A filter naming a column that no longer exists hides all rows.
bool Passes(DataSet *self, const Row &row) {
  if (!self->filtered || !self->hasFilter)
    return true;
  const int column = ColumnIndex(self, self->filterField.c_str());
  return column >= 0 && TextOf(row.values[size_t(column)]) == TextOf(self->filterValue);
}

// sqlite3_errmsg describes the latest call on the handle, so this must be asked before another
// statement is run on it.
std::string Message(sqlite3 *db) { return db ? sqlite3_errmsg(db) : "The database is not open."; }

// Runs the data set's statement and holds the complete result in memory; open and refresh both
// come through here. Columns and rows are replaced only after the statement has been prepared, so
// an SQL error leaves the old ones in place.
bool ReadRows(DataSet *self, brv_text *error) {
  sqlite3 *db = DatabaseOf(self->connection);
  if (!db)
    return Fail(error, "The connection is not open.");
  // A table is read with its rowid in front, which is what later updates and deletes address the
  // row by. Views have none and are read without it. A table declared WITHOUT ROWID fails at the
  // prepare below.
  const std::string text = self->kind == 0 ? "SELECT rowid, * FROM " + self->table
                           : self->kind == 2 ? "SELECT * FROM " + self->table
                                              : self->sql;
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return Fail(error, Message(db));
  // Binds by name and not by place. SQLite reports names with their prefix, such as ":id", so name
  // + 1 skips it to match the stored "id". A plain "?" has a null name, hence the test before it
  // is used; parameters without a match are bound as null.
  const int parameters = sqlite3_bind_parameter_count(statement);
  for (int i = 1; i <= parameters; ++i) {
    const char *name = sqlite3_bind_parameter_name(statement, i);
    Value value;
    for (size_t k = 0; name && k < self->paramNames.size(); ++k)
      if (SameText(self->paramNames[k], name + 1))
        value = self->paramValues[k];
    Bind(statement, i, value);
  }
  // Skips the extra rowid column. For a table with columns a and b the statement returns 3
  // columns; 1 and 2 become the data set's columns, and 0 goes to Row::rowid.
  const int first = self->kind == 0 ? 1 : 0;
  self->columns.clear();
  const int count = sqlite3_column_count(statement);
  for (int i = first; i < count; ++i) {
    Column column;
    column.name = sqlite3_column_name(statement, i);
    const char *declared = sqlite3_column_decltype(statement, i);
    // SQLite has no declared type for an expression and returns null, which a std::string cannot
    // be built from.
    column.declared = declared ? declared : "";
    column.code = TypeCodeOf(column.declared);
    self->columns.push_back(column);
  }
  self->rows.clear();
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    Row row;
    row.id = self->nextID++;
    if (first)
      row.rowid = sqlite3_column_int64(statement, 0);
    for (int i = first; i < count; ++i)
      row.values.push_back(ColumnValue(statement, i));
    self->rows.push_back(std::move(row));
  }
  // Finalizing comes before the check so that the statement is freed on both ways out. The error
  // message of a failed step is still there afterwards.
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE)
    return Fail(error, Message(db));
  return true;
}

Record *RecordOf(void *buffer) { return static_cast<Record *>(buffer); }

// The row a buffer stands for, or null when the buffer is null, holds no row or its row was
// deleted. The pointer leads into rows and is good until rows are added, removed or read again.
const Row *RowOf(DataSet *self, void *buffer) {
  Record *record = RecordOf(buffer);
  if (!record)
    return nullptr;
  const long index = IndexOfID(self, record->id);
  return index < 0 ? nullptr : &self->rows[size_t(index)];
}

// Moves the buffer to a row by its identity alone; the values are looked up when a field is asked
// for. Edited values still in the buffer are dropped. The index must be within rows.
void Fill(DataSet *self, void *buffer, long index) {
  Record *record = RecordOf(buffer);
  record->id = self->rows[size_t(index)].id;
  record->flag = BRV_BM_CURRENT;
  record->hasValues = false;
  record->values.clear();
}

// Reads back one row of the table by its rowid.
bool ReadTableRow(DataSet *self, int64_t rowid, Row &row, brv_text *error) {
  // Run after a write so that memory holds what SQLite stored, with column defaults, type
  // conversions and trigger effects included. row.id is left alone: an update keeps its bookmark,
  // and an insert sets it beforehand.
  sqlite3 *db = DatabaseOf(self->connection);
  sqlite3_stmt *statement = nullptr;
  const std::string text = "SELECT rowid, * FROM " + self->table + " WHERE rowid = ?";
  if (sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return Fail(error, Message(db));
  sqlite3_bind_int64(statement, 1, rowid);
  // A rowid names at most one row, so a single step is enough.
  bool found = sqlite3_step(statement) == SQLITE_ROW;
  if (found) {
    row.rowid = sqlite3_column_int64(statement, 0);
    row.values.clear();
    for (int i = 1; i < sqlite3_column_count(statement); ++i)
      row.values.push_back(ColumnValue(statement, i));
  }
  sqlite3_finalize(statement);
  return found ? true : Fail(error, "The row was not found after it was written.");
}

// For statements that return no rows: the first step must end in SQLITE_DONE, and a row coming
// back counts as a failure. The values go to the "?" marks in their order.
bool Execute(sqlite3 *db, const std::string &sql, const std::vector<Value> &values, brv_text *error) {
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return Fail(error, Message(db));
  for (size_t i = 0; i < values.size(); ++i)
    Bind(statement, int(i + 1), values[i]);
  const int step = sqlite3_step(statement);
  sqlite3_finalize(statement);
  return step == SQLITE_DONE ? true : Fail(error, Message(db));
}

// Whether the data set's rows may be changed (a table's may; a query's
// may not); the error when not.
bool Changeable(DataSet *self, brv_text *error) {
  return self->kind == 0 || Fail(error, "This data set cannot be changed.");
}

// The buffer's record being edited (mode 1) or inserted (mode 2) from these
// values.
bool StartEditing(DataSet *self, Record *record, std::vector<Value> values, int mode) {
  // post, set_field_data and the blob streams rely on values holding one entry per column, so the
  // caller passes a full set.
  record->values = std::move(values);
  record->hasValues = true;
  self->editing = mode;
  self->modified = false;
  return true;
}

// Writes the buffer's new row: the columns given a value, the others
// taking their defaults.
bool InsertRecord(DataSet *self, Record *record, bool append, brv_text *error) {
  if (!Changeable(self, error))
    return false;
  sqlite3 *db = DatabaseOf(self->connection);
  std::string names, marks;
  std::vector<Value> values;
  for (size_t i = 0; i < self->columns.size() && i < record->values.size(); ++i) {
    // Leaving the column out is what lets its default apply. With a = 1, b null and c = 'x' the
    // statement is INSERT INTO "t" ("a", "c") VALUES (?, ?), and b gets its default. A field set
    // to null on purpose is treated the same way.
    if (record->values[i].kind == BRV_VT_NULL)
      continue;
    // An empty values list marks the first column, so the value may only be pushed after names and
    // marks have been extended.
    names += (values.empty() ? "" : ", ") + QuoteName(self->columns[i].name);
    marks += values.empty() ? "?" : ", ?";
    values.push_back(record->values[i]);
  }
  // SQLite does not accept empty parentheses for columns and values, so a record without any value
  // needs the DEFAULT VALUES form.
  const std::string sql = values.empty() ? "INSERT INTO " + self->table + " DEFAULT VALUES"
                                         : "INSERT INTO " + self->table + " (" + names + ") VALUES (" + marks + ")";
  if (!Execute(db, sql, values, error))
    return false;
  Row row;
  row.id = self->nextID++;
  // The last rowid belongs to the connection, so it is read right after the insert, before another
  // one can replace it.
  if (!ReadTableRow(self, sqlite3_last_insert_rowid(db), row, error))
    return false;
  // The row goes in front of the current one, or to the end when appending or when the cursor is
  // before the first row. With 3 rows and position 1 it becomes index 1 and the old row 1 moves to
  // 2. Position 3, after the last row, also gives the end.
  long place = append || self->position < 0 ? long(self->rows.size())
                                            : std::min(self->position, long(self->rows.size()));
  self->rows.insert(self->rows.begin() + place, row);
  self->position = place;
  // From here on the buffer stands for the stored row and reads its fields from there, no longer
  // from its own values.
  record->id = row.id;
  record->flag = BRV_BM_CURRENT;
  record->hasValues = false;
  record->values.clear();
  return true;
}

// Writes the columns that differ from the row in memory and no others. The record must have its
// values, which post checks before calling. If the write fails they stay in the buffer, so the
// edit can be corrected and posted again or cancelled.
bool UpdateRecord(DataSet *self, Record *record, brv_text *error) {
  if (!Changeable(self, error))
    return false;
  const long index = IndexOfID(self, record->id);
  if (index < 0)
    return Fail(error, "The record is no longer in the data set.");
  Row &row = self->rows[size_t(index)];
  std::string sets;
  std::vector<Value> values;
  for (size_t i = 0; i < self->columns.size(); ++i) {
    // Kind and content are both compared. An edit that ends with the old values everywhere leaves
    // the list empty, and no statement is run.
    if (record->values[i] == row.values[i])
      continue;
    sets += (values.empty() ? "" : ", ") + QuoteName(self->columns[i].name) + " = ?";
    values.push_back(record->values[i]);
  }
  if (!values.empty()) {
    // The rowid is pushed last because its mark is the last one. With only b changed, the
    // statement is UPDATE "t" SET "b" = ? WHERE rowid = ? and the values are the new b and the
    // rowid.
    values.push_back(Value{BRV_VT_INT, row.rowid, 0, {}});
    if (!Execute(DatabaseOf(self->connection), "UPDATE " + self->table + " SET " + sets + " WHERE rowid = ?",
                 values, error))
      return false;
    if (!ReadTableRow(self, row.rowid, row, error))
      return false;
  }
  record->hasValues = false;
  record->values.clear();
  return true;
}

// Finds a field's present value: the buffer's own while it is edited, otherwise that of its row.
// Null means an unknown column, no buffer or no row; a null value is returned as a Value of kind
// null. The pointer is valid until the buffer or the rows change.
const Value *ValueIn(DataSet *self, void *buffer, const char *field) {
  const int column = ColumnIndex(self, field);
  Record *record = RecordOf(buffer);
  if (column < 0 || !record)
    return nullptr;
  if (record->hasValues)
    return &record->values[size_t(column)];
  const Row *row = RowOf(self, buffer);
  return row ? &row->values[size_t(column)] : nullptr;
}

// The key fields ("A;B") and their values (one value or an array).
bool Matches(DataSet *self, const Row &row, const char *keyFields, const brv_variant *keys, bool caseInsensitive,
             bool partial) {
  std::vector<std::string> names;
  std::string rest = keyFields ? keyFields : "";
  size_t start = 0;
  // Splits at ";". For "A;B" the first turn takes "A" and sets start to 2, the second finds no
  // more separators and takes "B". With "<=" an empty text still gives one empty name, which
  // matches no column and so makes the search fail.
  while (start <= rest.size()) {
    const size_t end = rest.find(';', start);
    names.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  std::vector<const brv_variant *> wanted;
  // Anything but an array is one key value. A null pointer goes in as such, and ValueOf turns it
  // into a null value later.
  if (keys && keys->kind == BRV_VT_ARRAY)
    for (int32_t i = 0; i < keys->count; ++i)
      wanted.push_back(&keys->items[i]);
  else
    wanted.push_back(keys);
  // Each field needs its own key; with a differing count no row matches.
  if (wanted.size() != names.size())
    return false;
  for (size_t i = 0; i < names.size(); ++i) {
    const int column = ColumnIndex(self, names[i].c_str());
    if (column < 0)
      return false;
    std::string have = TextOf(row.values[size_t(column)]);
    std::string want = TextOf(ValueOf(wanted[i]));
    if (caseInsensitive) {
      have = Lower(have);
      want = Lower(want);
    }
    // A partial match asks whether the field begins with the key: "Smith" matches "Smi". It
    // applies to all the key fields, and an empty key then matches any text. A field shorter than
    // the key does not match.
    if (partial ? have.compare(0, want.size(), want) != 0 : have != want)
      return false;
  }
  return true;
}

// Works on its own copy of the field, which goes into the record when the stream is released.
// owner and record are plain pointers without a count, so data set and buffer must outlive the
// stream.
struct BlobStream {
  brv_remote_blob_stream base;
  DataSet *owner = nullptr;
  Record *record = nullptr;
  int column = 0;
  int mode = 0;
  std::string bytes;
  int64_t position = 0;
};

// Origin 0 counts from the beginning, 1 from the current position, and other numbers from the end.
// The result is held at 0 or above: from position 2 an offset of -5 gives 0. It may lie past the
// end, where a read returns nothing and a write fills the gap with zero bytes.
int64_t Seek(BlobStream *self, int64_t offset, uint16_t origin) {
  const int64_t from = origin == 0 ? 0 : origin == 1 ? self->position : int64_t(self->bytes.size());
  self->position = std::max<int64_t>(0, from + offset);
  return self->position;
}

const brv_remote_blob_stream_vtbl BlobStreamVtbl = {
    [](brv_remote_blob_stream *s) {
      BlobStream *self = Of<BlobStream>(s);
      // Releasing is what stores the data. It is dropped when the record is no longer edited, as
      // after a cancel or a post, since there is no value list left to put it in.
      if (self->mode != BRV_BLOB_READ && self->record && self->record->hasValues) {
        Value value;
        value.kind = BRV_VT_BYTES;
        value.text = self->bytes;
        self->record->values[size_t(self->column)] = value;
        self->owner->modified = true;
      }
      // Streams have no reference count: the one release ends them.
      delete self;
    },
    [](brv_remote_blob_stream *s) { return int64_t(Of<BlobStream>(s)->bytes.size()); },
    [](brv_remote_blob_stream *s, int32_t size) { Of<BlobStream>(s)->bytes.resize(size_t(std::max(0, size))); },
    [](brv_remote_blob_stream *s, int64_t size) {
      // Negative sizes become 0 and larger ones are cut at 1 << 30, which is 1073741824 bytes.
      Of<BlobStream>(s)->bytes.resize(size_t(std::max<int64_t>(0, std::min<int64_t>(size, 1 << 30))));
    },
    [](brv_remote_blob_stream *s, void *buffer, int32_t count) {
      BlobStream *self = Of<BlobStream>(s);
      // Negative when the position is past the end, for instance after the size was reduced; the
      // maximum with 0 below then makes it a read of 0 bytes.
      const int64_t left = int64_t(self->bytes.size()) - self->position;
      const int32_t n = int32_t(std::max<int64_t>(0, std::min<int64_t>(left, count)));
      if (n > 0)
        std::memcpy(buffer, self->bytes.data() + self->position, size_t(n));
      self->position += n;
      return n;
    },
    [](brv_remote_blob_stream *s, const void *buffer, int32_t count) {
      BlobStream *self = Of<BlobStream>(s);
      if (self->mode == BRV_BLOB_READ || count <= 0)
        return int32_t(0);
      // Grows the data only for the part that reaches past the end. With 4 bytes, position 3 and
      // count 5 the new size is 8; a write within the data overwrites in place.
      if (size_t(self->position) + size_t(count) > self->bytes.size())
        self->bytes.resize(size_t(self->position) + size_t(count));
      std::memcpy(self->bytes.data() + self->position, buffer, size_t(count));
      self->position += count;
      return count;
    },
    [](brv_remote_blob_stream *s, int32_t offset, uint16_t origin) {
      return int32_t(Seek(Of<BlobStream>(s), offset, origin));
    },
    [](brv_remote_blob_stream *s, int64_t offset, uint16_t origin) { return Seek(Of<BlobStream>(s), offset, origin); },
};

DataSet *DS(brv_remote_dataset *s) { return Of<DataSet>(s); }

// For callbacks in which this driver has nothing to do and which must report success.
bool Ok(brv_text *) { return true; }

// Positional like the other tables: the order is that of the boundary header and the labels are
// for the reader only. The null entries hold the places of functions that are not provided.
const brv_remote_dataset_vtbl DataSetVtbl = {
    [](brv_remote_dataset *s) { return AddRef(DS(s)); },
    [](brv_remote_dataset *s) {
      DataSet *self = DS(s);
      const uint32_t left = --self->refs;
      if (left == 0) {
        // The reason Release is not used here: the data set's reference on the connection must be
        // given up too. It may be the last one, in which case the database is closed.
        ReleaseConnection(self->connection);
        delete self;
      }
      return left;
    },
    /* on_new_record */ [](brv_remote_dataset *, brv_text *e) { return Ok(e); },
    /* add_record */
    [](brv_remote_dataset *s, void *, void *buffer, bool append, brv_text *e) {
      return InsertRecord(DS(s), RecordOf(buffer), append, e);
    },
    /* delete_record */
    [](brv_remote_dataset *s, void *active, brv_text *e) {
      DataSet *self = DS(s);
      if (!Changeable(self, e))
        return false;
      const long index = IndexOfID(self, RecordOf(active)->id);
      if (index < 0)
        return Fail(e, "The record is no longer in the data set.");
      // The database goes first, so a refused delete, by a foreign key for example, leaves the row
      // in memory as well.
      if (!Execute(DatabaseOf(self->connection), "DELETE FROM " + self->table + " WHERE rowid = ?",
                   {Value{BRV_VT_INT, self->rows[size_t(index)].rowid, 0, {}}}, e))
        return false;
      self->rows.erase(self->rows.begin() + index);
      // The index now belongs to the row that followed. After deleting the last of 3 rows the
      // position is 2 with 2 rows left, and get_record in current mode brings it back to 1.
      self->position = index;
      return true;
    },
    /* post */
    [](brv_remote_dataset *s, void *active, brv_text *e) {
      DataSet *self = DS(s);
      Record *record = RecordOf(active);
      bool ok = true;
      if (self->editing == 2)
        ok = InsertRecord(self, record, record->flag == BRV_BM_EOF, e);
      else if (self->editing == 1 && record->hasValues)
        ok = UpdateRecord(self, record, e);
      // On failure the editing state stays, so the host can correct the values and post again, or
      // cancel.
      if (ok) {
        self->editing = 0;
        self->modified = false;
      }
      return ok;
    },
    /* cancel */
    [](brv_remote_dataset *s, void *active, brv_text *) {
      DataSet *self = DS(s);
      // The buffer reads from its stored row again. After an insert its id is 0, so it stands for
      // no row until it is filled anew.
      RecordOf(active)->hasValues = false;
      RecordOf(active)->values.clear();
      self->editing = 0;
      self->modified = false;
      return true;
    },
    /* edit */
    [](brv_remote_dataset *s, void *active, brv_text *e) {
      DataSet *self = DS(s);
      if (!Changeable(self, e))
        return false;
      const Row *row = RowOf(self, active);
      if (!row)
        return Fail(e, "There is no record to edit.");
      // The row's values are copied into the buffer; the row itself stays as read until post,
      // which needs it for the comparison.
      return StartEditing(self, RecordOf(active), row->values, 1);
    },
    /* insert */
    [](brv_remote_dataset *s, void *active, brv_text *e) {
      DataSet *self = DS(s);
      if (!Changeable(self, e))
        return false;
      // Id 0 detaches the buffer from the row it stood for. Its values begin as nulls, one per
      // column, and those left null take the table's defaults on posting.
      RecordOf(active)->id = 0;
      return StartEditing(self, RecordOf(active), std::vector<Value>(self->columns.size()), 2);
    },
    /* first */ [](brv_remote_dataset *s, bool, brv_text *) { return DS(s)->position = -1, true; },
    /* last */ [](brv_remote_dataset *s, bool, brv_text *) { return DS(s)->position = long(DS(s)->rows.size()), true; },
    /* init_field_defs */
    [](brv_remote_dataset *s, brv_text *e) { return DS(s)->open ? true : Fail(e, "The data set is not open."); },
    /* handle_exception */ [](brv_remote_dataset *, brv_text *e) { return Ok(e); },
    /* set_to_record */
    [](brv_remote_dataset *s, void *buffer, brv_text *e) {
      const long index = IndexOfID(DS(s), RecordOf(buffer)->id);
      if (index < 0)
        return Fail(e, "The record is no longer in the data set.");
      DS(s)->position = index;
      return true;
    },
    /* set_field_data_native */
    [](brv_remote_dataset *s, const char *field, void *active, const brv_variant *value, bool, brv_text *e) {
      // Values are exchanged in one form, so the native variant passes on to the plain one and its
      // flag has no effect.
      return DS(s)->base.vtbl->set_field_data(s, field, active, value, e);
    },
    /* set_field_data */
    [](brv_remote_dataset *s, const char *field, void *active, const brv_variant *value, brv_text *e) {
      DataSet *self = DS(s);
      const int column = ColumnIndex(self, field);
      Record *record = RecordOf(active);
      if (column < 0)
        return Fail(e, std::string("Field '") + (field ? field : "") + "' not found.");
      if (!record || !record->hasValues)
        return Fail(e, "The record is not being edited.");
      const Value next = ValueOf(value);
      // Setting a field to the value it already has does not mark the record as modified.
      if (!(record->values[size_t(column)] == next)) {
        record->values[size_t(column)] = next;
        self->modified = true;
      }
      return true;
    },
    /* close_blob */ [](brv_remote_dataset *, const char *, brv_text *e) { return Ok(e); },
    /* get_record */
    [](brv_remote_dataset *s, void *buffer, int32_t mode, bool) -> int32_t {
      DataSet *self = DS(s);
      const long size = long(self->rows.size());
      if (!buffer)
        return BRV_GET_ERROR;
      if (mode == BRV_GET_CURRENT) {
        if (size == 0)
          return BRV_GET_EOF;
        // Current mode pulls a position outside the rows back in: -1 becomes 0, and the place
        // after the last becomes the last row.
        self->position = std::clamp(self->position, 0L, size - 1);
        // If the row is hidden by the filter, the next visible one after it is taken. When there
        // is none, the position ends up after the last row and the answer is EOF.
        while (self->position < size && !Passes(self, self->rows[size_t(self->position)]))
          ++self->position;
        if (self->position >= size)
          return BRV_GET_EOF;
        Fill(self, buffer, self->position);
        return BRV_GET_OK;
      }
      const long step = mode == BRV_GET_PRIOR ? -1 : 1;
      // Starts from the neighbour, so next from -1 reaches row 0 and prior from rows.size()
      // reaches the last row. Hidden rows are stepped over: with rows 0 and 3 visible, next from 0
      // gives 3.
      long next = self->position + step;
      while (next >= 0 && next < size && !Passes(self, self->rows[size_t(next)]))
        next += step;
      if (next < 0) {
        // Parks the cursor outside the rows, so a move in the other direction begins with the
        // first row again.
        self->position = -1;
        return BRV_GET_BOF;
      }
      if (next >= size) {
        self->position = size;
        return BRV_GET_EOF;
      }
      self->position = next;
      Fill(self, buffer, next);
      return BRV_GET_OK;
    },
    /* get_record_size */ [](brv_remote_dataset *) { return int32_t(sizeof(Record)); },
    /* alloc_record_buffer */ [](brv_remote_dataset *) -> void * { return new (std::nothrow) Record(); },
    /* free_record_buffer */
    [](brv_remote_dataset *, void **buffer) {
      if (buffer) {
        // Buffers are Record objects made with new by alloc_record_buffer and own their values, so
        // they must be freed here and not as raw memory.
        delete RecordOf(*buffer);
        *buffer = nullptr;
      }
    },
    /* check_field_compatibility */
    [](brv_remote_dataset *s, const char *field, const char *def, brv_text *e) {
      if (ColumnIndex(DS(s), field) < 0 || !def || !SameText(field, def))
        return Fail(e, std::string("Field '") + (field ? field : "") + "' does not match its definition.");
      return true;
    },
    /* clear_calc_fields */ [](brv_remote_dataset *, void *, brv_text *e) { return Ok(e); },
    /* open */
    [](brv_remote_dataset *s, brv_text *e) {
      DataSet *self = DS(s);
      // Opening an open data set succeeds without reading again. Parameter values must be set
      // before the first open, as ReadRows binds them while reading.
      if (self->open)
        return true;
      if (!ReadRows(self, e))
        return false;
      self->open = true;
      self->position = -1;
      return true;
    },
    /* close */
    [](brv_remote_dataset *s, brv_text *) {
      DataSet *self = DS(s);
      // Rows go, but columns, parameters and the filter stay, so the data set can be opened again
      // with the same settings.
      self->open = false;
      self->rows.clear();
      self->editing = 0;
      return true;
    },
    /* init_record */
    [](brv_remote_dataset *s, void *buffer, brv_text *) {
      Record *record = RecordOf(buffer);
      record->id = 0;
      record->flag = BRV_BM_CURRENT;
      // Gives the buffer a full list of nulls, so its fields read as null and can be set without
      // going through edit or insert first.
      record->values.assign(DS(s)->columns.size(), Value{});
      record->hasValues = true;
      return true;
    },
    /* goto_bookmark */
    [](brv_remote_dataset *s, const void *bookmark, brv_text *e) {
      int64_t id = 0;
      // A bookmark is the 8 bytes of a row id in memory of the host. Copying them avoids any
      // demand on its alignment.
      std::memcpy(&id, bookmark, sizeof id);
      const long index = IndexOfID(DS(s), id);
      if (index < 0)
        return Fail(e, "Record not found.");
      DS(s)->position = index;
      return true;
    },
    /* refresh */
    [](brv_remote_dataset *s, brv_text *e) {
      DataSet *self = DS(s);
      const long kept = self->position;
      if (!ReadRows(self, e))
        return false;
      // The cursor keeps its number, not its row: at position 4 with 2 rows left it goes to 2,
      // after the last. The rows get new ids, so bookmarks and buffers from before no longer find
      // theirs.
      self->position = std::min(kept, long(self->rows.size()));
      return true;
    },
    /* get_bookmark_data */
    [](brv_remote_dataset *, void *buffer, void *data) { std::memcpy(data, &RecordOf(buffer)->id, sizeof(int64_t)); },
    /* get_bookmark_flag */ [](brv_remote_dataset *, void *buffer) { return RecordOf(buffer)->flag; },
    /* set_bookmark_flag */ [](brv_remote_dataset *, void *buffer, int32_t flag) { RecordOf(buffer)->flag = flag; },
    /* set_bookmark_data */
    [](brv_remote_dataset *, void *buffer, const void *data) { std::memcpy(&RecordOf(buffer)->id, data, sizeof(int64_t)); },
    /* find_record */
    [](brv_remote_dataset *s, bool restart, bool forward) {
      DataSet *self = DS(s);
      const long size = long(self->rows.size());
      // With restart the search begins at the first or last row itself, otherwise at the neighbour
      // of the current one. Finding nothing leaves the position unchanged.
      long at = restart ? (forward ? 0 : size - 1) : self->position + (forward ? 1 : -1);
      for (; at >= 0 && at < size; at += forward ? 1 : -1)
        if (Passes(self, self->rows[size_t(at)])) {
          self->position = at;
          return true;
        }
      return false;
    },
    /* set_filtered */ [](brv_remote_dataset *s, bool value, brv_text *) { return DS(s)->filtered = value, true; },
    /* set_filter: "Field = value", the value plain or in single quotes */
    [](brv_remote_dataset *s, const char *text, brv_text *e) {
      DataSet *self = DS(s);
      std::string filter = text ? text : "";
      // A blank text removes the filter but leaves the filtered switch as it is.
      if (filter.find_first_not_of(' ') == std::string::npos) {
        self->hasFilter = false;
        return true;
      }
      // The first "=" divides, so the value may contain others: Code = 'a=b' looks for a=b.
      const size_t equals = filter.find('=');
      if (equals == std::string::npos)
        return Fail(e, "A filter reads Field = value.");
      auto trim = [](std::string part) {
        part.erase(0, part.find_first_not_of(' '));
        // For a text of blanks only, npos + 1 wraps to 0 and the whole of it is erased.
        part.erase(part.find_last_not_of(' ') + 1);
        return part;
      };
      std::string field = trim(filter.substr(0, equals));
      std::string value = trim(filter.substr(equals + 1));
      // Quotes come off after trimming, which is how a value can keep blanks at its ends.
      if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        value = value.substr(1, value.size() - 2);
      // The columns are known once the rows have been read, so before the first open this fails
      // for any field. The earlier filter stays in force after a failure.
      if (ColumnIndex(self, field.c_str()) < 0)
        return Fail(e, "Field '" + field + "' not found.");
      self->filterField = field;
      self->filterValue = Value{BRV_VT_TEXT, 0, 0, value};
      self->hasFilter = true;
      return true;
    },
    /* prepare_params */
    [](brv_remote_dataset *s, brv_text *e) {
      DataSet *self = DS(s);
      sqlite3 *db = DatabaseOf(self->connection);
      if (!db)
        return Fail(e, "The connection is not open.");
      sqlite3_stmt *statement = nullptr;
      // Prepared just to learn the parameters; the statement is finalized without being run.
      if (sqlite3_prepare_v2(db, self->sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return Fail(e, Message(db));
      self->paramNames.clear();
      for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
        const char *name = sqlite3_bind_parameter_name(statement, i);
        // Drops the prefix, so ":id" is listed as "id"; a plain "?" is listed with an empty name.
        // SQLite counts from 1, the list from 0.
        self->paramNames.push_back(name ? name + 1 : "");
      }
      sqlite3_finalize(statement);
      // All values start as null, so preparing again discards those set before.
      self->paramValues.assign(self->paramNames.size(), Value{});
      self->paramsPrepared = true;
      return true;
    },
    /* get_param_count */ [](brv_remote_dataset *s) { return int32_t(DS(s)->paramNames.size()); },
    /* get_param_name */
    [](brv_remote_dataset *s, int32_t i, brv_text *name) {
      Give(name, i >= 0 && size_t(i) < DS(s)->paramNames.size() ? DS(s)->paramNames[size_t(i)] : std::string());
    },
    nullptr,
    /* set_param_value */
    [](brv_remote_dataset *s, int32_t i, const brv_variant *value) {
      // A number out of range is ignored, as this call has no way to report an error.
      if (i >= 0 && size_t(i) < DS(s)->paramValues.size())
        DS(s)->paramValues[size_t(i)] = ValueOf(value);
    },
    /* get_can_modify */ [](brv_remote_dataset *s) { return DS(s)->kind == 0; },
    nullptr,
    /* get_record_count */
    [](brv_remote_dataset *s) {
      DataSet *self = DS(s);
      return int32_t(std::count_if(self->rows.begin(), self->rows.end(),
                                   [&](const Row &row) { return Passes(self, row); }));
    },
    /* set_rec_no */
    [](brv_remote_dataset *s, int32_t value, brv_text *e) {
      if (value < 1 || size_t(value) > DS(s)->rows.size())
        return Fail(e, "There is no record " + std::to_string(value) + ".");
      // Record numbers start at 1 and positions at 0: record 3 is position 2.
      DS(s)->position = value - 1;
      return true;
    },
    /* is_cursor_open */ [](brv_remote_dataset *s) { return DS(s)->open; },
    /* get_modified */ [](brv_remote_dataset *s) { return DS(s)->modified; },
    /* locate */
    [](brv_remote_dataset *s, const char *fields, const brv_variant *keys, bool ci, bool partial) {
      DataSet *self = DS(s);
      // Searches from the first row regardless of the position, skips rows hidden by the filter,
      // and moves the cursor only on a match.
      for (size_t i = 0; i < self->rows.size(); ++i)
        if (Passes(self, self->rows[i]) && Matches(self, self->rows[i], fields, keys, ci, partial)) {
          self->position = long(i);
          return true;
        }
      return false;
    },
    /* lookup */
    [](brv_remote_dataset *s, const char *fields, const brv_variant *keys, const char *result, brv_variant *out) {
      DataSet *self = DS(s);
      *out = brv_variant{};
      const int column = ColumnIndex(self, result);
      if (column < 0)
        return;
      // The counterpart of locate that leaves the cursor alone. It compares in full and with
      // regard to case; without a match the result stays null. result names a single field.
      for (const Row &row : self->rows)
        if (Passes(self, row) && Matches(self, row, fields, keys, false, false)) {
          GiveValue(out, row.values[size_t(column)]);
          return;
        }
    },
    /* is_sequenced */ [](brv_remote_dataset *) { return true; },
    /* shutdown */
    [](brv_remote_dataset *s, brv_text *text) {
      // Drops the rows like close does, but the reference on the connection is kept until the data
      // set is released.
      DS(s)->open = false;
      DS(s)->rows.clear();
      Give(text, "");
    },
    /* compare_bookmarks */
    [](brv_remote_dataset *s, const void *a, const void *b) {
      int64_t first = 0, second = 0;
      if (a)
        std::memcpy(&first, a, sizeof first);
      if (b)
        std::memcpy(&second, b, sizeof second);
      // Compares places in rows, not the ids: a row inserted in the middle has a high id and still
      // comes before those after it. A null or outdated bookmark gets -1 and sorts before the
      // existing rows.
      const long x = IndexOfID(DS(s), first), y = IndexOfID(DS(s), second);
      return int32_t(x < y ? -1 : x > y ? 1 : 0);
    },
    /* bookmark_valid */
    [](brv_remote_dataset *s, const void *bookmark) {
      int64_t id = 0;
      if (bookmark)
        std::memcpy(&id, bookmark, sizeof id);
      return bookmark && IndexOfID(DS(s), id) >= 0;
    },
    /* get_field_data */
    [](brv_remote_dataset *s, const char *field, void *active, brv_variant *out) {
      *out = brv_variant{};
      const Value *value = ValueIn(DS(s), active, field);
      // False tells the host that the field is null; an unknown field or a missing row gives the
      // same answer.
      if (!value || value->kind == BRV_VT_NULL)
        return false;
      GiveValue(out, *value);
      return true;
    },
    /* get_field_data_native */
    [](brv_remote_dataset *s, const char *field, void *active, brv_variant *out, bool) {
      return DS(s)->base.vtbl->get_field_data(s, field, active, out);
    },
    /* create_blob_stream */
    [](brv_remote_dataset *s, const char *field, void *active, int32_t mode) -> brv_remote_blob_stream * {
      DataSet *self = DS(s);
      const int column = ColumnIndex(self, field);
      if (column < 0 || !active)
        return nullptr;
      // A stream for writing stores its data in the record's values, so the record must be in edit
      // or insert state first.
      if (mode != BRV_BLOB_READ && !RecordOf(active)->hasValues)
        return nullptr;
      auto *stream = new (std::nothrow) BlobStream();
      if (!stream)
        return nullptr;
      stream->base.vtbl = &BlobStreamVtbl;
      stream->owner = self;
      stream->record = RecordOf(active);
      stream->column = column;
      stream->mode = mode;
      // Write mode starts empty and replaces the field; the other modes start from the present
      // value, numbers in their text form.
      if (mode != BRV_BLOB_WRITE)
        if (const Value *value = ValueIn(self, active, field))
          stream->bytes = TextOf(*value);
      return &stream->base;
    },
    /* update_status */
    [](brv_remote_dataset *s) {
      const int editing = DS(s)->editing;
      return int32_t(editing == 2 ? BRV_US_INSERTED : editing == 1 ? BRV_US_MODIFIED : BRV_US_UNMODIFIED);
    },
    /* translate: the text is UTF-8 both ways */
    [](brv_remote_dataset *, const char *source, char *destination, int32_t capacity, bool) {
      const size_t length = source ? std::strlen(source) : 0;
      // Counts bytes, so a text longer than the capacity is cut there. No terminator is written;
      // the returned number is the length.
      const size_t n = std::min(length, size_t(std::max(0, capacity)));
      if (n)
        std::memcpy(destination, source, n);
      return int32_t(n);
    },
    /* get_bookmark_size */ [](brv_remote_dataset *) { return int32_t(sizeof(int64_t)); },
    /* get_field_count */ [](brv_remote_dataset *s) { return int32_t(DS(s)->columns.size()); },
    /* get_field_def */
    [](brv_remote_dataset *s, int32_t i, brv_remote_field_def **out) {
      DataSet *self = DS(s);
      if (i < 0 || size_t(i) >= self->columns.size()) {
        *out = nullptr;
        return;
      }
      auto *def = new FieldDef();
      def->base.vtbl = &FieldDefVtbl;
      def->name = self->columns[size_t(i)].name;
      // Uses the codes and declarations that ReadRows found, so the definitions are there only
      // after an open.
      def->type = FieldTypeOf(self->columns[size_t(i)].code);
      def->size = SizeOf(self->columns[size_t(i)].declared);
      def->readOnly = self->kind != 0;
      *out = &def->base;
    },
};

// ---------------------------------------------------------------------------
// The connection

struct Connection {
  brv_remote_connection base;
  // The host's reference plus one for each data set. A connection the host has released lives on
  // until its last data set is gone.
  uint32_t refs = 1; // calls come one at a time
  std::string path;
  // Null while not connected. Data sets ask for it anew through DatabaseOf instead of keeping a
  // copy, so they notice a disconnect.
  sqlite3 *db = nullptr;
};

void AddRefConnection(Connection *connection) { ++connection->refs; }
void ReleaseConnection(Connection *connection) {
  if (connection && --connection->refs == 0) {
    if (connection->db)
      sqlite3_close_v2(connection->db);
    delete connection;
  }
}
sqlite3 *DatabaseOf(Connection *connection) { return connection ? connection->db : nullptr; }

Connection *Conn(brv_remote_connection *s) { return Of<Connection>(s); }

// The first column of all rows; the query must not yield nulls there. An error gives an empty
// list, the same as no rows.
std::vector<std::string> Lines(sqlite3 *db, const std::string &sql) {
  std::vector<std::string> lines;
  sqlite3_stmt *statement = nullptr;
  if (!db || sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return lines;
  while (sqlite3_step(statement) == SQLITE_ROW)
    lines.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  return lines;
}

std::string Joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines)
    text += (text.empty() ? "" : "\n") + line;
  return text;
}

void DescribeStatement(sqlite3_stmt *statement, TableInfo &info, bool withTables) {
  // Works on a statement that has been prepared but not run, as names and declared types are known
  // by then.
  const int count = sqlite3_column_count(statement);
  for (int i = 0; i < count; ++i) {
    FieldInfo field;
    field.name = sqlite3_column_name(statement, i);
    const char *declared = sqlite3_column_decltype(statement, i);
    field.typeName = declared ? declared : "";
    field.typeCode = TypeCodeOf(field.typeName);
    field.size = SizeOf(field.typeName);
    field.position = i;
    info.fields.push_back(field);
    // This is the real table behind the column, not its alias, and null for an expression. The
    // function exists in SQLite builds with column metadata enabled. For SELECT a.x, b.y, a.z the
    // items become a and b, each listed once.
    const char *table = withTables ? sqlite3_column_table_name(statement, i) : nullptr;
    if (table && std::none_of(info.items.begin(), info.items.end(),
                              [&](const IndexInfo &item) { return item.name == table; })) {
      IndexInfo item;
      item.name = table;
      info.items.push_back(item);
    }
  }
}

TableInfo *MakeTableInfo(sqlite3 *db, const std::string &table) {
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(db, ("PRAGMA table_info(" + QuoteName(table) + ")").c_str(), -1, &statement, nullptr) !=
      SQLITE_OK)
    return nullptr;
  auto *info = new TableInfo();
  info->base.vtbl = &TableInfoVtbl;
  std::vector<std::string> keys;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    FieldInfo field;
    field.position = sqlite3_column_int(statement, 0);
    field.name = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
    const unsigned char *declared = sqlite3_column_text(statement, 2);
    field.typeName = declared ? reinterpret_cast<const char *>(declared) : "";
    field.typeCode = TypeCodeOf(field.typeName);
    field.size = SizeOf(field.typeName);
    field.precision = field.size;
    field.nullable = sqlite3_column_int(statement, 3) == 0;
    if (sqlite3_column_int(statement, 5) > 0)
      keys.push_back(field.name);
    info->fields.push_back(field);
  }
  sqlite3_finalize(statement);
  if (info->fields.empty()) {
    delete info;
    return nullptr;
  }
  // A single INTEGER key column is the rowid: numbered by the database.
  if (keys.size() == 1)
    for (FieldInfo &field : info->fields)
      if (field.name == keys.front() && Lower(field.typeName) == "integer")
        field.autoIncrement = true;
  // A key over two columns gives two entries, both named "PRIMARY".
  for (const std::string &key : keys) {
    IndexInfo item;
    item.name = "PRIMARY";
    item.field = key;
    item.unique = true;
    item.primary = true;
    info->items.push_back(item);
  }
  // Origin 'c' keeps the indexes made by CREATE INDEX. Those SQLite builds itself for primary keys
  // and UNIQUE constraints are left out; the key was added above.
  for (const std::string &index : Lines(db, "SELECT name FROM pragma_index_list(" + QuoteName(table) +
                                                ") WHERE origin = 'c'")) {
    sqlite3_stmt *list = nullptr;
    // The index's columns are joined with the one list row of that index, which repeats the unique
    // flag on each column.
    const std::string sql = "SELECT i.name, l.\"unique\" FROM pragma_index_info(?1) i, pragma_index_list(?2) l "
                            "WHERE l.name = ?1";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &list, nullptr) != SQLITE_OK)
      continue;
    sqlite3_bind_text(list, 1, index.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(list, 2, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(list) == SQLITE_ROW) {
      IndexInfo item;
      item.name = index;
      const unsigned char *column = sqlite3_column_text(list, 0);
      // An indexed expression has no column name, so SQLite gives null and the field stays empty.
      item.field = column ? reinterpret_cast<const char *>(column) : "";
      item.unique = sqlite3_column_int(list, 1) != 0;
      info->items.push_back(item);
    }
    sqlite3_finalize(list);
  }
  return info;
}

const brv_remote_connection_vtbl ConnectionVtbl = {
    [](brv_remote_connection *s) { return AddRef(Conn(s)); },
    [](brv_remote_connection *s) {
      Connection *self = Conn(s);
      // Worked out beforehand, since the connection may be deleted by the call below.
      const uint32_t left = self->refs - 1;
      ReleaseConnection(self);
      return left;
    },
    /* get_dbms_name */ [](brv_remote_connection *, brv_text *name) { Give(name, "SQLite"); },
    /* get_identifier_quote */ [](brv_remote_connection *, brv_text *quote) { Give(quote, "\""); },
    /* get_object_names */
    [](brv_remote_connection *s, bool tables, bool user, bool system, bool, brv_text *names) {
      std::vector<std::string> lines;
      const std::string type = tables ? "table" : "view";
      // The backslash makes the underscore a literal one. As a wildcard it would match any
      // character, and a user's table named "sqliteX1" would count as a system table.
      if (user)
        for (const std::string &name : Lines(Conn(s)->db, "SELECT name FROM sqlite_master WHERE type = '" + type +
                                                              "' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))
          lines.push_back(name);
      if (system && tables)
        for (const std::string &name : Lines(Conn(s)->db, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                              "name LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))
          lines.push_back(name);
      Give(names, Joined(lines));
    },
    /* get_data_types */
    [](brv_remote_connection *, brv_remote_data_types **types) {
      auto *list = new DataTypes();
      list->base.vtbl = &DataTypesVtbl;
      *types = &list->base;
    },
    /* get_table_info */
    [](brv_remote_connection *s, const char *table, brv_remote_table_info **info) {
      TableInfo *made = Conn(s)->db && table ? MakeTableInfo(Conn(s)->db, table) : nullptr;
      *info = made ? &made->base : nullptr;
    },
    nullptr,
    /* open_data_set */
    [](brv_remote_connection *s, uint8_t kind, const char *sql, const char *name, brv_remote_dataset **out) {
      *out = nullptr;
      Connection *self = Conn(s);
      // Kind 1 needs an SQL text, kinds 0 and 2 need a name. A refusal shows as a null data set,
      // without a message.
      if (!self->db || kind > 2 || (kind == 1 && (!sql || !*sql)) || (kind != 1 && (!name || !*name)))
        return;
      auto *set = new DataSet();
      set->base.vtbl = &DataSetVtbl;
      set->connection = self;
      // Balanced by the release in the data set's own release function. Nothing is read yet; that
      // happens in its open.
      AddRefConnection(self);
      set->kind = kind;
      set->sql = sql ? sql : "";
      set->table = kind == 1 ? std::string() : QuotedName(name);
      *out = &set->base;
    },
    /* connect */
    [](brv_remote_connection *s, brv_text *error) {
      Connection *self = Conn(s);
      if (self->db)
        return true;
      // Without SQLITE_OPEN_CREATE a missing file is an error and is not created as an empty
      // database.
      if (sqlite3_open_v2(self->path.c_str(), &self->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. The message has to be taken from
        // it before it is closed, and db set to null afterwards lets a later connect try again.
        const std::string message = "Cannot open " + self->path + ": " + Message(self->db);
        sqlite3_close_v2(self->db);
        self->db = nullptr;
        return Fail(error, message);
      }
      return true;
    },
    /* disconnect */
    [](brv_remote_connection *s, brv_text *) {
      Connection *self = Conn(s);
      if (self->db)
        sqlite3_close_v2(self->db);
      self->db = nullptr;
      return true;
    },
    /* get_sql_syntax */
    [](brv_remote_connection *, brv_text *open, brv_text *close, brv_text *altOpen, brv_text *altClose, uint16_t *q1,
       uint16_t *q2, uint16_t *q3) {
      Give(open, "\"");
      Give(close, "\"");
      Give(altOpen, "[");
      Give(altClose, "]");
      *q1 = '\'';
      *q2 = 0;
      *q3 = 0;
    },
    /* get_query_info */
    [](brv_remote_connection *s, const char *sql, brv_remote_table_info **info) {
      *info = nullptr;
      sqlite3_stmt *statement = nullptr;
      // A failed prepare leaves no statement, so there is nothing to finalize on this way out.
      if (!Conn(s)->db || !sql || sqlite3_prepare_v2(Conn(s)->db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return;
      auto *made = new TableInfo();
      made->base.vtbl = &TableInfoVtbl;
      DescribeStatement(statement, *made, true);
      sqlite3_finalize(statement);
      *info = &made->base;
    },
};

// The value of Key="..." in the connection text, inner quotes undoubled.
std::string Setting(const std::string &text, const std::string &key) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t equals = text.find('=', at);
    // Anything that does not read Key=" ends the search with an empty result, so a missing key and
    // one with an empty value look the same to the caller.
    if (equals == std::string::npos || equals + 1 >= text.size() || text[equals + 1] != '"')
      return {};
    const std::string name = text.substr(at, equals - at);
    std::string value;
    size_t i = equals + 2;
    for (; i < text.size(); ++i) {
      if (text[i] == '"') {
        // Two quotes in a row stand for one, so "a""b" gives a"b; a single one closes the value.
        // Without a closing quote the value runs to the end of the text.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          value += '"';
          ++i;
          continue;
        }
        break;
      }
      value += text[i];
    }
    if (name == key)
      return value;
    // In DBName="a",DBLocation="/x" the first value closes at index 9, so the next key starts at
    // 11. A blank after the comma would become part of the key's name.
    at = i + 2; // past the closing quote and the comma
  }
  return {};
}

} // namespace

// The entry point the host looks up by name, hence C linkage and default visibility. A null
// connection is the sign of failure. The file is not opened here but in connect, so a wrong path
// shows up there; the caller owns the one reference.
extern "C" __attribute__((visibility("default"))) void CreateRemoteDBConnection(brv_remote_connection **connection,
                                                                                const char *connectionText) {
  if (!connection)
    return;
  *connection = nullptr;
  const std::string text = connectionText ? connectionText : "";
  const std::string name = Setting(text, "DBName");
  if (name.empty())
    return;
  const std::string location = Setting(text, "DBLocation");
  auto *made = new (std::nothrow) Connection();
  if (!made)
    return;
  made->base.vtbl = &ConnectionVtbl;
  // An absolute name stands alone and the location is ignored. Otherwise the two are joined with
  // exactly one slash added when needed: "/data" and "/data/" with "a.db" both give "/data/a.db".
  made->path = location.empty() || name.front() == '/' ? name
               : location.back() == '/'                ? location + name
                                                       : location + "/" + name;
  *connection = &made->base;
}
