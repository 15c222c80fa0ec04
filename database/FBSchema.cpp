// The Firebird driver's schema reading: table and view names, fields with
// their types, indexes, foreign keys, checks, domains, the extension block
// kept in each table's description, and data sets.
#include "database/DBFireBird_IBO.h"

#include <algorithm>
#include <cctype>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBDataSet.h"
#include "database/FBTableExtensionBlock.h"
#include "database/SQLScript.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "foundation/BRUtils.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

// GetTableNames appends these names as they stand: its catalog query keeps only relations whose
// system flag is 0 or null, so the built-in tables would not come out of it. A system table
// missing from this list is not reported at all.
constexpr const char *SystemTableNames[] = {
    "RDB$CHARACTER_SETS",  "RDB$CHECK_CONSTRAINTS", "RDB$COLLATIONS",          "RDB$DATABASE",
    "RDB$DEPENDENCIES",    "RDB$EXCEPTIONS",        "RDB$FIELDS",              "RDB$FIELD_DIMENSIONS",
    "RDB$FILES",           "RDB$FILTERS",           "RDB$FORMATS",             "RDB$FUNCTIONS",
    "RDB$FUNCTION_ARGUMENTS", "RDB$GENERATORS",     "RDB$INDEX_SEGMENTS",      "RDB$INDICES",
    "RDB$LOG_FILES",       "RDB$PAGES",             "RDB$PROCEDURES",          "RDB$PROCEDURE_PARAMETERS",
    "RDB$REF_CONSTRAINTS", "RDB$RELATIONS",         "RDB$RELATION_CONSTRAINTS", "RDB$RELATION_FIELDS",
    "RDB$ROLES",           "RDB$SECURITY_CLASSES",  "RDB$TRANSACTIONS",        "RDB$TRIGGERS",
    "RDB$TRIGGER_MESSAGES", "RDB$TYPES",            "RDB$USER_PRIVILEGES",     "RDB$VIEW_RELATIONS",
};

// GenericTypeName indexes this array with the type code less one, so the order is fixed by the
// codes; a new name can only go at the end, and the bound of 12 there has to move with it.
constexpr const char *GenericTypeNames[] = {"TEXT",     "MEMO",     "NUMBER",     "DATETIME",   "CURRENCY", "PICTURE",
                                            "BLOB",     "DOCUMENT", "MULTIMEDIA", "AUTONUMBER", "YESNO",    "HYPERLINK"};

// Code 3 gives "NUMBER"; 0 or 13 gives an empty string. Raw SQL type codes left over from a failed
// mapping, such as 520, therefore get an empty type name instead of reading past the array.
std::string GenericTypeName(int type) { return type >= 1 && type <= 12 ? GenericTypeNames[type - 1] : std::string(); }

// A name inside a quoted literal of a catalog statement.
std::string Literal(const std::string &name) { return foundation::DoubleQuotes(name); }

// Catalog name columns can come back padded with blanks, so the value is trimmed before it is
// compared or shown. Null becomes an empty string, which callers can't tell from a blank value.
std::string Text(firebird::TStatement &statement, int column) {
  return statement.IsNull(column) ? std::string() : rtl::Trim(statement.AsString(column));
}

// The caller chooses what null means, since many numeric catalog columns are null where they do
// not apply, such as the precision of a text column. The 64-bit value is narrowed to int.
int Int(firebird::TStatement &statement, int column, int whenNull) {
  return statement.IsNull(column) ? whenNull : int(statement.AsInt64(column));
}

// The SQL type code the client reports for a catalog field type.
int SQLTypeOf(int fieldType) {
  // A field type without a case is returned unchanged. With no scale it then reaches the default
  // branch of MapColumnType, which reports it as unmapped, and the caller keeps the raw number as
  // the type code.
  switch (fieldType) {
  case 7:
    return 500;
  case 8:
    return 496;
  case 10:
    return 482;
  case 12:
    return 570;
  case 13:
    return 560;
  case 14:
    return 452;
  case 16:
    return 580;
  case 23:
    return 32764;
  case 27:
    return 480;
  case 35:
    return 510;
  case 37:
    return 448;
  case 261:
    return 520;
  }
  return fieldType;
}

// Type and sub-kind of a column from its SQL type code, catalog sub type,
// storage variant and scale; false leaves the raw SQL type.
bool MapColumnType(int sqlType, int subType, int variant, int scale, int &type, int &subKind) {
  // The outputs are written only on paths that map, so on false the caller still has the values it
  // passed in. The variant is the number StorageVariant computed when the table was saved; it
  // separates kinds that share one storage type.
  bool mapped = false;
  // A scaled column is fixed-point whatever its integer or double storage, so the SQL type is not
  // looked at. Sub type 2, DECIMAL, gives NUMBER kind 5, and sub type 1, NUMERIC, gives CURRENCY:
  // NUMERIC(9,2) arrives as sub type 1 with scale 2 and becomes currency. A scale with another sub
  // type stays unmapped.
  if (scale != 0) {
    if (subType == 2) {
      type = fbtNumber, subKind = 5, mapped = true;
    } else if (subType == 1) {
      type = fbtCurrency, subKind = 1, mapped = true;
    }
  } else {
    mapped = true;
    // The lowest bit of an SQL type code only says that the column may be null, so it is masked
    // off: 496 and 497 both take the 496 branch.
    switch (sqlType & ~1) {
    case 448:
      type = variant == 1 ? fbtHyperLink : fbtText, subKind = 1;
      break;
    case 452:
      // These numbers have to agree with StorageVariant. An AUTONUMBER of sub kind 2 is saved as 8
      // and comes back here as sub kind 2. Sub kinds 0 and 1 are both saved as 1, and the storage
      // tells them apart: this fixed-length text branch gives 0, the integer branch below gives 1.
      if (variant == 1)
        type = fbtAutoNumber, subKind = 0;
      else if (variant == 8)
        type = fbtAutoNumber, subKind = 2;
      else if (variant == 9)
        type = fbtText, subKind = 2;
      else if (variant == 10)
        type = fbtText, subKind = 3;
      else
        type = fbtText, subKind = 0;
      break;
    case 480:
      type = fbtNumber, subKind = 3;
      break;
    case 482:
      type = fbtNumber, subKind = 2;
      break;
    case 496:
      if (variant == 1)
        type = fbtAutoNumber, subKind = 1;
      else
        type = fbtNumber, subKind = 1;
      break;
    case 500:
      if (variant == 1)
        type = fbtYesNo, subKind = 1;
      else
        type = fbtNumber, subKind = 0;
      break;
    case 510:
      // Variant 1 stands for two date kinds: on this type it gives sub kind 4, on type 560 it
      // gives 3. StorageVariant folds both into 1 because the column's storage restores the
      // difference.
      if (variant == 0 || variant == 1)
        type = fbtDateTime, subKind = variant == 0 ? 1 : 4;
      else
        mapped = false;
      break;
    case 520: {
      // Indexed by variant, so the row order is part of the stored format. A picture of sub kind 1
      // is saved as 2 and row 2 gives it back; sub kind 0 is saved as 3. Reordering rows would
      // change the type of fields in existing tables.
      static const int blobTypes[][2] = {{fbtBlob, 1},     {fbtMemo, 1},       {fbtPicture, 1},    {fbtPicture, 0},
                                         {fbtDocument, 1}, {fbtDocument, 0},   {fbtMultiMedia, 1}, {fbtMultiMedia, 0}};
      // A text blob with variant 0 is read as a memo, although row 0 of the table says blob. This
      // test must come first, or such a column would turn into a binary field.
      if (subType == 1 && variant == 0)
        type = fbtMemo, subKind = 1;
      else if (variant >= 0 && variant <= 7)
        type = blobTypes[variant][0], subKind = blobTypes[variant][1];
      else
        mapped = false;
      break;
    }
    case 560:
      if (variant == 0 || variant == 1)
        type = fbtDateTime, subKind = variant == 0 ? 0 : 3;
      else
        mapped = false;
      break;
    case 570:
      type = fbtDateTime, subKind = 2;
      break;
    case 580:
      type = fbtNumber, subKind = 4;
      break;
    case 32764:
      // Firebird's own boolean reads as a yes/no field.
      type = fbtYesNo, subKind = 1;
      break;
    default:
      mapped = false;
    }
  }
  // Runs after the switch because it refines whichever number kind was found there. A currency
  // column declared with scale 0 has been read as a plain number by now, for example type 580 as
  // kind 4; variant 3 turns it into currency and variant 2 into the fixed decimal kind.
  if (mapped && type == fbtNumber && variant == 2)
    subKind = 5;
  if (mapped && type == fbtNumber && variant == 3)
    type = fbtCurrency, subKind = 1;
  return mapped;
}

// The default text after "DEFAULT ", its quotes stripped.
std::string DefaultOfSource(const std::string &source) {
  // Trace: "DEFAULT 'O''Brien'" loses the keyword, then the outer quotes, and the doubled quote is
  // joined, which gives O'Brien. The keyword is searched for in an upper-case copy so that its
  // case does not matter, while the value is cut from the original text.
  std::string text = rtl::Trim(source);
  std::string upper = rtl::UpperCase(text);
  size_t at = upper.find("DEFAULT ");
  if (at != std::string::npos)
    text = rtl::Trim(text.substr(at + 8));
  // The length test keeps a lone quote, which is its own first and last character, from being
  // taken for a quoted string; the substr below would otherwise get a negative length.
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string body = text.substr(1, text.size() - 2);
    std::string plain;
    for (size_t i = 0; i < body.size(); ++i) {
      // One quote of each doubled pair is copied and the loop steps over the second, so three
      // quotes in a row give two, not one.
      plain += body[i];
      if (body[i] == '\'' && i + 1 < body.size() && body[i + 1] == '\'')
        ++i;
    }
    // Returning here keeps a quoted 'NULL' as the four-letter text; only the bare keyword reaches
    // the test below and counts as no default.
    return plain;
  }
  // DEFAULT NULL is no default at all.
  if (rtl::UpperCase(text) == "NULL")
    return {};
  return foundation::StripQuotes(text);
}

// The expression inside "CHECK (...)", or the whole source.
std::string CheckExpression(const std::string &source) {
  // "CHECK (A > 0)" has 13 characters with the bracket at position 6, so 13 - 6 - 2 = 5 characters
  // are taken from position 7: "A > 0". A source that lacks the keyword, the opening bracket after
  // it or a closing bracket at the end is returned trimmed but otherwise whole.
  std::string text = rtl::Trim(source);
  std::string upper = rtl::UpperCase(text);
  if (upper.compare(0, 5, "CHECK") != 0)
    return text;
  size_t open = 5;
  while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])))
    ++open;
  if (open >= text.size() || text[open] != '(' || text.back() != ')')
    return text;
  return rtl::Trim(text.substr(open + 1, text.size() - open - 2));
}

} // namespace

// The reverse of MapColumnType: SaveTableDescription stores this number for each field, and
// LoadTableFields hands it back along with the column's storage type. A value changed here without
// its counterpart there makes saved fields load as another kind. Types without a case, and kinds
// the storage alone identifies, give 0.
int TDBFireBird_IBO::StorageVariant(int type, int subKind) {
  switch (type) {
  case fbtText:
    return subKind == 2 ? 9 : subKind == 3 ? 10 : 0;
  case fbtHyperLink:
    return 1;
  case fbtAutoNumber:
    return subKind == 2 ? 8 : 1;
  case fbtNumber:
    return subKind == 5 ? 2 : 0;
  case fbtYesNo:
    return 1;
  case fbtDateTime:
    return subKind == 3 || subKind == 4 ? 1 : 0;
  case fbtCurrency:
    return 3;
  case fbtMemo:
    return 1;
  case fbtPicture:
    return subKind == 1 ? 2 : 3;
  case fbtDocument:
    return subKind == 1 ? 4 : 5;
  case fbtMultiMedia:
    return subKind == 1 ? 6 : 7;
  }
  return 0;
}

// No transaction, no such table and a null description all give an empty string, so callers can't
// tell them apart; CopyTableDescription runs its own query because it needs that difference. The
// name must match the catalog's spelling exactly, as it is compared as a plain value.
std::string TDBFireBird_IBO::ReadTableDescription(const std::string &tableName) {
  if (!Transaction())
    return {};
  firebird::TStatement statement(*Transaction(),
                                 "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=?");
  statement.SetString(0, tableName);
  statement.Execute();
  std::string text;
  if (statement.Fetch() && !statement.IsNull(0))
    text = statement.AsString(0);
  statement.CloseCursor();
  return text;
}

// Needs an open transaction, which is not tested here. Empty text is written as NULL, so
// ReadTableDescription returns an empty string for it and EnsureTableDescription sees the table as
// having no description.
void TDBFireBird_IBO::WriteTableDescription(const std::string &tableName, const std::string &text) {
  // The catalog is read-only to clients: the description is set through
  // COMMENT ON, which stores the same column.
  firebird::TStatement statement(*Transaction(), "COMMENT ON TABLE " + QuoteIdentifier(tableName) + " IS " +
                                                     (text.empty() ? std::string("NULL") : GetStringLiteral(text)));
  statement.Execute();
  // Commits the change but keeps the transaction's context open, so the same Transaction() goes on
  // serving the statements that follow.
  Transaction()->CommitRetaining();
}

void TDBFireBird_IBO::GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) {
  list.Clear();
  if (!Transaction())
    return;
  // Tables prefixed "BRN$" are ordinary relations to Firebird but count as system tables here.
  // They are held back during the loop so that they follow the user tables, and they are listed
  // even when userTables is false, provided systemTables is set.
  std::vector<std::string> systemNames;
  firebird::TStatement statement(*Transaction(), "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                                 "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                                 "ORDER BY RDB$RELATION_NAME");
  statement.Execute();
  while (statement.Fetch()) {
    std::string name = Text(statement, 0);
    if (name.compare(0, 4, "BRN$") == 0)
      systemNames.push_back(name);
    else if (userTables)
      list.Add(name);
  }
  if (!systemTables)
    return;
  for (const std::string &name : systemNames)
    list.Add(name);
  for (const char *name : SystemTableNames)
    list.Add(name);
}

void TDBFireBird_IBO::GetQueryNames(rtl::TStrings &list, bool systemViews, bool databaseOnly) {
  (void)databaseOnly;
  list.Clear();
  if (!Transaction())
    return;
  // Views and tables share RDB$RELATIONS; a relation is a view when its compiled definition,
  // RDB$VIEW_BLR, is not null. GetTableNames uses the opposite test, so a relation appears in one
  // of the two lists, not both.
  std::string sql = "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL";
  if (!systemViews)
    sql += " AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0";
  firebird::TStatement statement(*Transaction(), sql + " ORDER BY RDB$RELATION_NAME");
  statement.Execute();
  while (statement.Fetch())
    list.Add(Text(statement, 0));
}

// The view is made again under the new name from its stored source and column list, and then the
// old one is dropped. The new one comes first so that a failing CREATE leaves the old view in
// place. With no transaction, or with the same name, nothing happens.
void TDBFireBird_IBO::RenameQuery(TDBQueryDefinition &definition, const std::string &newName) {
  const std::string oldName = definition.GetDBName();
  if (!Transaction() || oldName == newName)
    return;
  std::string source;
  {
    firebird::TStatement statement(*Transaction(), "SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE "
                                                   "RDB$RELATION_NAME = ? AND RDB$VIEW_BLR IS NOT NULL");
    statement.SetString(0, oldName);
    statement.Execute();
    if (!statement.Fetch())
      throw rtl::Exception("Query '" + oldName + "' is not in the database.");
    source = statement.IsNull(0) ? std::string() : statement.AsBlob(0);
    statement.CloseCursor();
  }
  // The column list is given explicitly because the stored source is only the SELECT: names that
  // were set in the original column list would otherwise be lost, and an unnamed expression column
  // could not be created.
  std::string columns;
  {
    firebird::TStatement statement(*Transaction(), "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                                                   "RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION");
    statement.SetString(0, oldName);
    statement.Execute();
    while (statement.Fetch())
      columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(Text(statement, 0));
  }
  if (rtl::Trim(source).empty() || columns.empty())
    throw rtl::Exception("Query '" + oldName + "' has no source to make it again from.");
  // The source is the view's own text as the database keeps it; it ends
  // where the statement does.
  while (!source.empty() && (source.back() == ';' || std::isspace(static_cast<unsigned char>(source.back()))))
    source.pop_back();
  // Each statement is a script of its own, followed by a schema refresh, so that the DROP runs
  // after the CREATE has been completed and reread.
  auto run = [&](const std::string &statement) {
    std::unique_ptr<TSQLScript> script = CreateScript("Rename Query '" + newName + "'");
    script->Add(statement + ";");
    RunScript(*script, false, false);
    RefreshSchema();
  };
  run("CREATE VIEW " + QuoteIdentifier(newName) + " (" + columns + ") AS " + source);
  try {
    // The drop can fail when another object still depends on the old view. The new view is then
    // removed again so that the two do not stand side by side, and the first exception is passed
    // on.
    run("DROP VIEW " + QuoteIdentifier(oldName));
  } catch (...) {
    try {
      run("DROP VIEW " + QuoteIdentifier(newName));
    } catch (...) {
      // The first failure is the one the caller hears of.
    }
    throw;
  }
}

void TDBFireBird_IBO::GetTriggerNames(TDBTableDefinition &table, rtl::TStrings &list, int option) {
  (void)option;
  list.Clear();
  if (!Transaction())
    return;
  // The condition on the prefix makes the list empty for a table of the catalog itself, whatever
  // triggers it has.
  firebird::TStatement statement(*Transaction(), "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE "
                                                 "RDB$RELATION_NAME = ? AND RDB$RELATION_NAME NOT STARTING WITH "
                                                 "'RDB$' ORDER BY RDB$TRIGGER_NAME");
  statement.SetString(0, table.GetDBName());
  statement.Execute();
  while (statement.Fetch())
    list.Add(Text(statement, 0));
}

// A table that does not exist counts as empty. For one that does, a single fetch decides, and
// closing the cursor drops the remaining rows unread, so the size of the table hardly matters.
bool TDBFireBird_IBO::IsTableEmpty(TDBTableDefinition &definition) {
  std::string name = definition.GetDBName();
  if (!RelationExists(name))
    return true;
  firebird::TStatement statement(*Transaction(), "Select * From " + QuoteIdentifier(name) + " ;");
  statement.Execute();
  bool empty = !statement.Fetch();
  statement.CloseCursor();
  return empty;
}

// Text of sub kinds 2 and 3 passes whatever its size; plain text and hyperlinks pass up to and
// including 128 characters. Types without a case, such as memo, picture or yes/no, can't be
// indexed.
bool TDBFireBird_IBO::IsIndexable(TDBFieldDefinition &field) {
  int sub = field.Options->SubType;
  switch (field.DataType->Code) {
  case fbtText:
    if (sub == 2 || sub == 3)
      return true;
    return (sub == 0 || sub == 1) && field.Options->Size <= 128;
  case fbtHyperLink:
    return field.Options->Size <= 128;
  case fbtNumber:
    return sub >= 0 && sub <= 5;
  case fbtDateTime:
    return sub >= 0 && sub <= 4;
  case fbtCurrency:
    return true;
  case fbtAutoNumber:
    return sub >= 0 && sub <= 2;
  }
  return false;
}

// Builds the fields from the catalog and adds them to the definition; LoadTableDetails then fills
// in what only the description or other catalog tables hold, so it has to run afterwards. Local
// names come from the caller's block, while the storage variants come from the description read
// here.
void TDBFireBird_IBO::LoadTableFields(TDBTableDefinition &definition, bool withLookups, TTableExtensionBlock &block) {
  (void)withLookups;
  std::string name = definition.GetDBName();
  if (!RelationExists(name))
    return;
  TFBTableExtensionBlock stored;
  stored.SetBlockText(ReadTableDescription(name));

  // Collected before the main loop so that each column can be marked by a simple lookup. The order
  // of the key's columns is not kept, as only membership counts here.
  std::vector<std::string> keyColumns;
  {
    firebird::TStatement keys(*Transaction(),
                              "SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS r INNER JOIN RDB$INDEX_SEGMENTS s "
                              "ON s.RDB$INDEX_NAME = r.RDB$INDEX_NAME WHERE r.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND "
                              "r.RDB$RELATION_NAME = ?");
    keys.SetString(0, name);
    keys.Execute();
    while (keys.Fetch())
      keyColumns.push_back(Text(keys, 0));
  }

  TDBDataTypeManager &manager = GetDataTypeManager();
  bool domainsLoaded = false;
  firebird::TStatement columns(
      *Transaction(), "SELECT f.rdb$field_precision, f.rdb$field_length, f.rdb$character_length, f.rdb$field_scale, "
                      "f.rdb$field_sub_type, r.rdb$default_source As DD, r.rdb$null_flag as NN, r.rdb$field_name, "
                      "f.rdb$field_type, r.rdb$field_source, f.rdb$character_set_id FROM rdb$fields f INNER JOIN "
                      "rdb$relation_fields r on f.rdb$field_name = r.rdb$field_source WHERE r.rdb$relation_name = '" +
                          Literal(name) + "' ORDER BY r.rdb$field_position;");
  columns.Execute();
  while (columns.Fetch()) {
    std::string column = Text(columns, 7);
    if (column == "DB_KEY")
      continue;
    std::string source = Text(columns, 9);
    bool userDomain = source.find("RDB$") == std::string::npos;
    // The manager is reloaded so that it knows domains created since it was last filled. This
    // happens at the first column that uses a user domain, once per call, and a table without such
    // columns avoids the cost.
    if (userDomain && !domainsLoaded) {
      manager.Reload();
      domainsLoaded = true;
    }
    TDBFieldDefinition *field = manager.CreateField(&definition);
    field->Name = block.GetLocalName(column);
    field->OriginalName = "#";
    field->ValidationMessage.clear();
    TDBFieldOptions &options = *field->Options;
    options.PrimaryKey = std::find(keyColumns.begin(), keyColumns.end(), column) != keyColumns.end();
    // The catalog stores scale as a negative power of ten: NUMERIC(9,2) has -2, which becomes 2
    // here. MapColumnType and the options work with the positive number.
    options.Scale = -Int(columns, 3, 0);
    // The length in characters is preferred, because RDB$FIELD_LENGTH counts bytes: a VARCHAR(20)
    // in a four-byte character set has 80 there. Columns that have no character length fall back
    // to the byte length.
    int size = Int(columns, 2, 0);
    if (size == 0 && !columns.IsNull(1))
      size = Int(columns, 1, 0);
    options.Size = size;
    options.Precision = Int(columns, 0, 0);
    int subType = Int(columns, 4, 0);
    // A default supplied by a trigger is not replaced by the column's own default clause, which
    // would be empty for such a field.
    if (!options.IsTriggerDefault())
      options.DefaultValue = columns.IsNull(5) ? std::string() : DefaultOfSource(columns.AsString(5));
    options.Nullable = columns.IsNull(6);
    int sqlType = SQLTypeOf(Int(columns, 8, 0));
    // Looked up by the local name, the key SaveTableDescription also writes under, so the field's
    // name must be set before this line.
    int variant = FBReadSubType(stored, field->Name);
    int type = sqlType, subKind = subType;
    if (!MapColumnType(sqlType, subType, variant, options.Scale, type, subKind)) {
      type = sqlType;
      subKind = subType;
    }
    field->DataType = std::make_unique<TDBDataTypeReference>(GenericTypeName(type), type);
    options.SubType = subKind;
    // Storage the field's kind would not write again keeps its own type.
    constexpr int OctetsCharacterSet = 1;
    // Applies only to text of sub kinds 0 and 1; the AUTONUMBER kinds and text kinds 2 and 3 are
    // left without a storage type even when their column uses the octets character set.
    if ((sqlType & ~1) == 32764 && type == fbtYesNo)
      field->DataType->StorageType = "BOOLEAN";
    else if (((sqlType & ~1) == 448 || (sqlType & ~1) == 452) && type == fbtText && (subKind == 0 || subKind == 1) &&
             Int(columns, 10, 0) == OctetsCharacterSet)
      field->DataType->StorageType = "OCTETS";
    // A column declared with a plain type gets an implicit domain that Firebird names "RDB$" and a
    // number. That name goes to Extra, so that TypeDiffers, which compares Domain, does not see a
    // difference between two plainly typed columns.
    if (userDomain)
      field->DataType->Domain = source;
    else
      field->DataType->Extra = source;
  }
}

// Works on the fields already in the definition, so LoadTableFields has to come first. Indexes,
// foreign keys and table checks are thrown away and read anew, so pointers to the old objects are
// dead after this call. A missing table leaves the definition untouched.
void TDBFireBird_IBO::LoadTableDetails(TDBTableDefinition &definition, TTableExtensionBlock &block,
                                       bool withLookups) {
  (void)block;
  std::string name = definition.GetDBName();
  if (!RelationExists(name))
    return;
  TFBTableExtensionBlock stored;
  stored.SetBlockText(ReadTableDescription(name));
  definition.Synchronized = FBReadSynchronisable(stored);

  for (TDBFieldDefinition *field : definition.Fields) {
    TDBFieldOptions &options = *field->Options;
    const std::string &key = field->Name;
    options.Description = FBReadDescription(stored, key);
    options.Format = FBReadDisplayFormat(stored, key);
    // The default in the description wins over the one from the catalog, because it can hold
    // expressions such as GenerateGUID() that SaveTableDescription puts there. An empty entry
    // leaves the catalog's default in force.
    std::string storedDefault = FBReadDefaultValue(stored, key);
    if (!storedDefault.empty())
      options.DefaultValue = storedDefault;
    options.Position = FBReadPosition(stored, key);
    field->LookupKind = uint8_t(FBReadRelationshipKind(stored, key));
    // Without lookups the three related names keep what the fields already hold, although the
    // lookup kind above has been read.
    if (withLookups) {
      field->RelatedTable = FBReadRelatedTable(stored, key);
      field->RelatedKeyField = FBReadRelatedKeyField(stored, key);
      field->RelatedLabelField = FBReadRelatedLabelField(stored, key);
    }
    int code = field->DataType->Code;
    if (code == fbtPicture || code == fbtDocument || code == fbtMultiMedia) {
      options.Path = FBReadURLRoot(stored, key);
      options.BrowserCache = uint8_t(FBReadBrowserCache(stored, key));
      options.PublicProxy = FBReadPublicProxy(stored, key);
      options.ServerCache = FBReadServerCache(stored, key);
      options.Frequency = uint8_t(FBReadCacheFrequency(stored, key));
    }
    if (code == fbtAutoNumber)
      FBReadGenerator(stored, key, options.Generator, name, options.Start, options.Increment);
  }

  for (TDBIndexDefinition *index : definition.Indexes)
    delete index;
  definition.Indexes.clear();
  {
    firebird::TStatement indexes(
        *Transaction(),
        "SELECT s.RDB$INDEX_NAME As INDEX_NAME, s.RDB$FIELD_NAME As FIELD_NAME, r.RDB$CONSTRAINT_TYPE As INDEX_KIND, "
        "i.RDB$UNIQUE_FLAG As UNIQUE_FLAG, i.RDB$INDEX_TYPE As INDEX_TYPE  FROM (RDB$INDEX_SEGMENTS s INNER JOIN "
        "RDB$INDICES i ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME)  LEFT JOIN RDB$RELATION_CONSTRAINTS r ON "
        "i.RDB$INDEX_NAME = r.RDB$INDEX_NAME WHERE i.RDB$RELATION_NAME = '" +
            Literal(name) + "' ORDER BY s.RDB$INDEX_NAME, s.RDB$FIELD_POSITION ;");
    indexes.Execute();
    std::string current;
    TDBIndexDefinition *index = nullptr;
    // A row is one index segment, sorted by index and position, so a change of name starts a new
    // index and the following rows add its columns in key order. An index on (A, B) gives two rows
    // and one definition with two fields. The constraint kind is empty for an index that backs no
    // constraint.
    while (indexes.Fetch()) {
      std::string indexName = Text(indexes, 0);
      if (!index || indexName != current) {
        current = indexName;
        index = new TDBIndexDefinition(&definition);
        definition.Indexes.push_back(index);
        index->Unique = Text(indexes, 3) == "1";
        index->Name = FBReadIndexName(stored, indexName);
        index->ConstraintKind = Text(indexes, 2);
        // Only the value 1 means descending; a null or 0 index type, read as "" or "0", counts as
        // ascending.
        index->Ascending = Text(indexes, 4) != "1";
      }
      if (TDBFieldDefinition *field = definition.FindFieldByDBName(Text(indexes, 1)))
        index->Fields.push_back(field);
    }
  }

  // Nothing here takes the key off the list, so the loop depends on the key's destructor removing
  // itself from ForeignKeys; without that it would delete the same object again and never end.
  while (!definition.ForeignKeys.empty())
    delete definition.ForeignKeys.back();
  {
    firebird::TStatement keys(
        *Transaction(),
        "SELECT  d.RDB$FIELD_NAME      AS FOREIGN_KEY_COLUMN_NAME, b.RDB$RELATION_NAME   AS PRIMARY_TABLE_NAME, "
        "c.RDB$FIELD_NAME      AS PRIMARY_COLUMN_NAME, r.RDB$CONSTRAINT_NAME AS FK_CONSTRAINT_NAME, "
        "f.RDB$UPDATE_RULE     AS UPDATE_RULE, f.RDB$DELETE_RULE     AS DELETE_RULE FROM RDB$INDICES              a, "
        "RDB$INDICES              b, RDB$INDEX_SEGMENTS       c, RDB$INDEX_SEGMENTS       d, RDB$RELATION_CONSTRAINTS "
        "r, RDB$REF_CONSTRAINTS      f  WHERE (a.RDB$FOREIGN_KEY IS NOT NULL) AND (a.RDB$FOREIGN_KEY      = "
        "b.RDB$INDEX_NAME) AND (b.RDB$INDEX_NAME       = c.RDB$INDEX_NAME) AND (a.RDB$INDEX_NAME       = "
        "d.RDB$INDEX_NAME) AND (a.RDB$RELATION_NAME    = '" +
            Literal(name) +
            "') AND (r.RDB$INDEX_NAME       = d.RDB$INDEX_NAME           ) AND (r.RDB$CONSTRAINT_NAME  = "
            "f.RDB$CONSTRAINT_NAME      ) AND (c.RDB$FIELD_POSITION   = d.RDB$FIELD_POSITION       )  ORDER BY "
            "a.RDB$INDEX_NAME, d.RDB$FIELD_POSITION;");
    keys.Execute();
    std::string current;
    TDBForeignKeyConstraint *key = nullptr;
    // The query joins both indexes on segment position, so the n-th column of the key arrives
    // together with the n-th column it refers to. Rules, name and referenced table are the same on
    // every row of a key and are taken from the first.
    while (keys.Fetch()) {
      std::string keyName = Text(keys, 3);
      if (!key || keyName != current) {
        current = keyName;
        key = new TDBForeignKeyConstraint(&definition);
        definition.ForeignKeys.push_back(key);
        key->ReferencedTable = Text(keys, 1);
        key->UpdateRule = Text(keys, 4);
        key->DeleteRule = Text(keys, 5);
        key->Name = FBReadForeignKeyName(stored, keyName);
      }
      if (TDBFieldDefinition *field = definition.FindFieldByDBName(Text(keys, 0)))
        key->Fields.push_back(field);
      key->ReferencedFields.Add(Text(keys, 2));
    }
  }

  // Walks a copy because the list is changed inside the loop, which would invalidate its own
  // iterators. Each check leaves the list before it is deleted, so the list never holds a dangling
  // pointer.
  for (TDBCheckConstraint *check : std::vector<TDBCheckConstraint *>(definition.Checks)) {
    definition.Checks.erase(std::find(definition.Checks.begin(), definition.Checks.end(), check));
    delete check;
  }
  {
    // Firebird enforces a check through more than one trigger with the same source. The condition
    // on the trigger type picks one of them, so a constraint yields one row and not a duplicate
    // check.
    firebird::TStatement checks(
        *Transaction(),
        "SELECT ALL \"t\".RDB$TRIGGER_SOURCE, \"r\".RDB$RELATION_NAME, \"r\".RDB$CONSTRAINT_NAME FROM  "
        "RDB$RELATION_CONSTRAINTS \"r\" INNER JOIN RDB$CHECK_CONSTRAINTS \"c\" ON "
        "\"r\".RDB$CONSTRAINT_NAME=\"c\".RDB$CONSTRAINT_NAME  INNER JOIN RDB$TRIGGERS \"t\"          ON "
        "\"c\".RDB$TRIGGER_NAME=\"t\".RDB$TRIGGER_NAME WHERE \"r\".RDB$RELATION_NAME = '" +
            Literal(name) + "' AND \"t\".RDB$TRIGGER_TYPE = 1 ORDER BY \"r\".RDB$CONSTRAINT_NAME");
    checks.Execute();
    while (checks.Fetch()) {
      std::string constraint = Text(checks, 2);
      // The constraints this driver writes are named "CK_" + field + "_" +
      // table; field and table names may themselves hold "_".
      // Any other check belongs to the whole table, under the name the
      // database holds.
      std::string prefix = "CK_", suffix = "_" + name;
      TDBFieldDefinition *field = nullptr;
      // For table ORDER_LINE the name CK_UNIT_PRICE_ORDER_LINE has 24 characters; less 3 for the
      // prefix and 11 for the suffix, 10 remain from position 3: UNIT_PRICE. The size test makes
      // sure at least one character is left for the field. If no field has that name, the check is
      // kept as one of the table's.
      if (constraint.size() > prefix.size() + suffix.size() && constraint.compare(0, 3, prefix) == 0 &&
          constraint.compare(constraint.size() - suffix.size(), suffix.size(), suffix) == 0)
        field = definition.FindFieldByDBName(constraint.substr(3, constraint.size() - 3 - suffix.size()));
      auto *check = new TDBCheckConstraint(field);
      check->Rule = CheckExpression(checks.IsNull(0) ? std::string() : checks.AsString(0));
      check->Kind = "Trigger";
      if (field) {
        field->SetCheck(check);
      } else {
        check->StoredName = constraint;
        definition.Checks.push_back(check);
      }
    }
  }

  // Of several fields with the same stored position the first keeps it and the later ones get -1:
  // positions 0, 1, 1, 2 become 0, 1, -1, 2. No position of 0 or above is then held by two fields.
  for (size_t i = 1; i < definition.Fields.size(); ++i) {
    TDBFieldOptions &options = *definition.Fields[i]->Options;
    for (size_t j = 0; j < i; ++j)
      if (definition.Fields[j]->Options->Position == options.Position) {
        options.Position = -1;
        break;
      }
  }
}

// Starts from the block already stored and overwrites entries in it, so that whatever it holds
// beyond these values is carried along. The table must exist by now, since the text is attached to
// it at the end. External databases are left alone.
void TDBFireBird_IBO::SaveTableDescription(TDBTableDefinition &definition) {
  if (Database().External())
    return;
  std::string name = definition.GetDBName();
  TFBTableExtensionBlock stored;
  stored.SetBlockText(ReadTableDescription(name));
  FBWriteSynchronisable(stored, definition.Synchronized);
  for (TDBFieldDefinition *field : definition.Fields) {
    TDBFieldOptions &options = *field->Options;
    const std::string &key = field->Name;
    int code = field->DataType->Code;
    FBWriteSubType(stored, key, StorageVariant(code, options.SubType));
    FBWritePosition(stored, key, options.Position);
    FBWriteDescription(stored, key, options.Description);
    FBWriteDisplayFormat(stored, key, options.Format);
    // Works on a copy, so the generated default for the two GUID kinds goes into the block while
    // the field's own options stay as they are.
    std::string defaultValue = options.DefaultValue;
    if (code == fbtAutoNumber && options.SubType == 0)
      defaultValue = "GenerateGUID()";
    else if (code == fbtAutoNumber && options.SubType == 2)
      defaultValue = "GenerateGUIDEx()";
    FBWriteDefaultValue(stored, key, defaultValue);
    FBWriteRelationshipKind(stored, key, field->LookupKind);
    // The related names are written as the fields hold them. A definition loaded without lookups
    // was not given the stored names, so saving it can replace them.
    FBWriteRelatedTable(stored, key, field->RelatedTable);
    FBWriteRelatedKeyField(stored, key, field->RelatedKeyField);
    FBWriteRelatedLabelField(stored, key, field->RelatedLabelField);
    if (code == fbtPicture || code == fbtDocument || code == fbtMultiMedia) {
      FBWriteURLRoot(stored, key, options.Path);
      FBWriteBrowserCache(stored, key, options.BrowserCache);
      FBWritePublicProxy(stored, key, options.PublicProxy);
      FBWriteServerCache(stored, key, options.ServerCache);
      FBWriteCacheFrequency(stored, key, options.Frequency);
    }
    if (code == fbtAutoNumber)
      FBWriteGenerator(stored, key, options.Generator, name, options.Start, options.Increment);
  }
  WriteTableDescription(name, stored.GetBlockText());
}

// Adds the domain to the base comparison: two columns with the same basic type still differ when
// they are declared through different domains.
bool TDBFireBird_IBO::TypeDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b) {
  return TDBImplementation::TypeDiffers(a, b) || !foundation::IsSameText(a.DataType->Domain, b.DataType->Domain);
}

// Compares sizes only between fields of the same kind: fixed decimals and currency by precision
// and scale, text by length. DECIMAL(9,2) against DECIMAL(9,3) differs; a text field against a
// number gives false, as that is a question for TypeDiffers.
bool TDBFireBird_IBO::SizeDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b) {
  TDBDataTypeManager &manager = GetDataTypeManager();
  int kindA = manager.GetFieldKind(a), kindB = manager.GetFieldKind(b);
  if ((kindA == gdtFixedDecimal && kindB == gdtFixedDecimal) || (kindA == gdtCurrency && kindB == gdtCurrency))
    return a.Options->Precision != b.Options->Precision || a.Options->Scale != b.Options->Scale;
  if (kindA == gdtText && kindB == gdtText)
    return a.Options->Size != b.Options->Size;
  return false;
}

namespace {

// The field kind a described result column gets; -1 leaves the data type
// manager's default.
int QueryColumnKind(const firebird::TColumnDescription &column) {
  constexpr int OctetsCharacterSet = 1;
  switch (column.SQLType & ~1) {
  case 448:
  case 452:
    // Sixteen bytes in the octets character set is the form of a binary GUID, the same size
    // AddSystemColumn gives BRN$GUID. Other text columns get the manager's default.
    return column.CharacterSet == OctetsCharacterSet && column.Length == 16 ? gdtAutoNumberGUIDOctets : -1;
  case 482:
    return gdtSingle;
  case 480:
    return gdtDouble;
  case 500:
    return gdtSmallInt;
  case 496:
    return gdtInteger;
  case 580:
    return gdtBigInt;
  case 510:
    return gdtTimeStamp;
  case 570:
    return gdtDate;
  case 560:
    return gdtTime;
  case 520:
    switch (column.SubType) {
    case 1:
      return gdtMemo;
    case 2:
      return gdtBlob;
    case -7:
      return gdtMultiMedia;
    case -6:
      return gdtLinkedMultiMedia;
    case -5:
      return gdtDocument;
    case -4:
      return gdtLinkedDocument;
    case -3:
      return gdtPicture;
    case -2:
      return gdtLinkedPicture;
    default:
      return -1;
    }
  default:
    return -1;
  }
}

} // namespace

// The statement is never executed: the fields come from its column descriptions, so a query can be
// examined without values for its parameters. The query is cleared before the transaction is
// tested, so without a connection it ends up with no fields. New references are appended to
// whatever the parameters list already holds.
void TDBFireBird_IBO::LoadQueryFields(TDBQueryDefinition &query, const std::string &sql,
                                      std::vector<std::unique_ptr<TSQLReference>> &parameters) {
  query.ClearQuery();
  if (!Transaction())
    return;
  std::vector<std::string> names;
  firebird::TStatement statement(*Transaction(), PositionalParameters(sql, names));
  TDBDataTypeManager &manager = GetDataTypeManager();
  for (int i = 0; i < statement.ColumnCount(); ++i) {
    const firebird::TColumnDescription &column = statement.ColumnDescription(i);
    TDBFieldDefinition *field = manager.CreateField(&query);
    // The alias is what the result set shows, so it wins; the plain column name serves when there
    // is none.
    field->Name = column.Alias.empty() ? column.Name : column.Alias;
    field->SourceTable = foundation::StripQuotes(column.Relation);
    int kind = QueryColumnKind(column);
    if (kind >= 0)
      manager.SetFieldKind(*field, kind);
  }
  for (int i = 0; i < statement.ParamCount(); ++i) {
    // The n-th name found in the SQL text belongs to the n-th positional parameter. The client's
    // own description is the fallback when the text gave fewer names than the statement has
    // parameters.
    std::string name = size_t(i) < names.size() ? names[size_t(i)] : statement.ParamDescription(i).Name;
    parameters.push_back(std::make_unique<TSQLReference>(name));
  }
}

// Appends to the list without clearing it. Kinds are worked out from the domain alone: a domain
// has no table description, so there is no storage variant to consult as there is in
// LoadTableFields.
void TDBFireBird_IBO::GetDomains(std::vector<std::unique_ptr<TDataTypeDefinition>> &list) {
  // A driver whose connection failed keeps a transaction without an
  // attachment.
  if (!Transaction() || !IsConnected())
    return;
  firebird::TStatement statement(
      *Transaction(), "SELECT f.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$VALIDATION_SOURCE, "
                      "f.RDB$DEFAULT_SOURCE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, "
                      "f.RDB$CHARACTER_LENGTH FROM RDB$FIELDS f WHERE COALESCE(f.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY "
                      "f.RDB$FIELD_NAME");
  statement.Execute();
  while (statement.Fetch()) {
    std::string name = Text(statement, 0);
    if (name.find("RDB$") != std::string::npos)
      continue;
    int typeId = Int(statement, 1, 0);
    int subType = Int(statement, 2, 0);
    int precision = Int(statement, 6, 0);
    int scale = Int(statement, 7, 0);
    int type = 0, subKind = 0;
    // A scale of 0 does not rule out fixed-point: DECIMAL(9,0) is an integer type with sub type 2
    // and becomes NUMBER kind 5, while a plain INTEGER has sub type 0 and goes to the switch.
    // NUMERIC(9,2), sub type 1 with scale -2, becomes currency.
    if (scale != 0 || ((typeId == 7 || typeId == 8 || typeId == 16) && subType != 0)) {
      // Fixed-point: NUMERIC is currency, DECIMAL the fixed decimal number.
      type = subType == 2 ? fbtNumber : fbtCurrency;
      subKind = subType == 2 ? 5 : 1;
    } else {
      switch (typeId) {
      case 7:
        type = fbtNumber, subKind = 0;
        break;
      case 8:
        type = fbtNumber, subKind = 1;
        break;
      case 10:
        type = fbtNumber, subKind = 2;
        break;
      case 27:
        type = fbtNumber, subKind = 3;
        break;
      case 16:
        type = fbtNumber, subKind = 4;
        break;
      case 12:
        type = fbtDateTime, subKind = 2;
        break;
      case 13:
        type = fbtDateTime, subKind = 0;
        break;
      case 35:
        type = fbtDateTime, subKind = 1;
        break;
      case 14:
        type = fbtText, subKind = 0;
        break;
      case 37:
        type = fbtText, subKind = 1;
        break;
      case 23:
        type = fbtYesNo, subKind = 1;
        break;
      case 261:
        type = subType == 1 ? fbtMemo : fbtBlob;
        subKind = subType == 1 ? 1 : subType;
        break;
      default:
        // Continues the fetch loop, not the switch, so a domain of a type without a case is left
        // out of the list.
        continue;
      }
    }
    auto definition = std::make_unique<TDataTypeDefinition>();
    definition->Code = type;
    definition->TypeName = GenericTypeName(type);
    definition->DomainName = name;
    definition->StoredDomainName = name;
    definition->DisplayName = name;
    definition->TypeIndex = 0;
    TDBFieldOptions &options = definition->DefaultOptions;
    options.SubType = subKind;
    if (!statement.IsNull(4)) {
      std::string source = rtl::Trim(statement.AsString(4));
      if (rtl::UpperCase(source).compare(0, 7, "DEFAULT") == 0)
        source = source.substr(std::min<size_t>(source.size(), 8));
      options.DefaultValue = DefaultOfSource(rtl::Trim(source));
    } else {
      options.DefaultValue.clear();
    }
    options.ValidationSource = statement.IsNull(3) ? std::string() : rtl::Trim(statement.AsString(3));
    int characters = Int(statement, 8, 0);
    options.Size = characters ? characters : Int(statement, 5, 0);
    options.Scale = -scale;
    options.Precision = precision;
    list.push_back(std::move(definition));
  }
}

// Reads the whole domain list on each call, so a loop over many names would repeat the query every
// time. Domains that GetDomains leaves out, for their type or their "RDB$" name, count as absent,
// and so does every name when there is no connection.
bool TDBFireBird_IBO::DomainExists(const std::string &name) {
  std::vector<std::unique_ptr<TDataTypeDefinition>> domains;
  GetDomains(domains);
  for (auto &domain : domains)
    if (foundation::IsSameText(domain->DomainName, name))
      return true;
  return false;
}

} // namespace bravel::database

namespace bravel::database {

// Writes only where the description is still empty, so existing text is never replaced and calling
// it again does no harm. If LoadTableExtension has nothing to offer, the table stays without a
// description.
void TDBFireBird_IBO::EnsureTableDescription(TDBTableDefinition &definition) {
  if (Database().External())
    return;
  std::string name = definition.GetDBName();
  if (!RelationExists(name) || !ReadTableDescription(name).empty())
    return;
  std::string text = LoadTableExtension(definition);
  if (!text.empty())
    WriteTableDescription(name, text);
}

// Opens the source database separately from a clone of its address and reads the text through that
// connection, while the write goes through this driver's own. Both sides must be Firebird, as the
// block's format belongs to this driver.
void TDBFireBird_IBO::CopyTableDescription(const TDBAddress &sourceAddress, const std::string &sourceTable,
                                           const std::string &targetTable) {
  if (!foundation::IsSameText(sourceAddress.DriverID, FirebirdDriverID))
    return;
  TBVDDatabase source(std::unique_ptr<TDBAddress>(sourceAddress.Clone()), false, false, "");
  auto *driver = dynamic_cast<TDBFireBird_IBO *>(source.GetImplementation());
  if (!driver || !driver->Transaction())
    return;
  // Declared after the source database, so it is destroyed before it; the statement must not
  // outlive the connection it uses.
  firebird::TStatement statement(*driver->Transaction(),
                                 "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=?");
  statement.SetString(0, sourceTable);
  statement.Execute();
  bool found = statement.Fetch();
  std::string text = found && !statement.IsNull(0) ? statement.AsString(0) : std::string();
  statement.CloseCursor();
  // A source table without a description passes on an empty text, which clears the target's. Only
  // when the source table is not found is the target left as it was.
  if (found)
    WriteTableDescription(targetTable, text);
}

// Reuses the field if the definition has one by that name and otherwise creates it. BRN$GUID keeps
// its options when it already exists, while the time stamp and sync columns are set to their type
// again either way. Any other name gets only the name and whatever CreateField set up.
void TDBFireBird_IBO::AddSystemColumn(TDBTableDefinition &definition, const std::string &columnName) {
  TDBFieldDefinition *field = definition.FindField(columnName);
  bool added = !field;
  if (added) {
    field = GetDataTypeManager().CreateField(&definition);
    // CreateField has put the new field at the end of the list, so the last entry is taken off and
    // put in front. With several calls the column added last stands first.
    definition.Fields.pop_back();
    definition.Fields.insert(definition.Fields.begin(), field);
  }
  field->Name = columnName;
  field->OriginalName = "#";
  TDBFieldOptions &options = *field->Options;
  if (columnName == "BRN$GUID") {
    if (!added)
      return;
    field->DataType = std::make_unique<TDBDataTypeReference>("AUTONUMBER", fbtAutoNumber);
    options.Size = 16;
    // Sub kind 2 goes with this default: SaveTableDescription writes GenerateGUIDEx() for an
    // AUTONUMBER of that kind, and StorageVariant stores it as 8, which MapColumnType reads back
    // as the same kind.
    options.SubType = 2;
    options.Generator = "GUID";
    options.DefaultValue = "GenerateGUIDEx()";
    options.Nullable = false;
  } else if (columnName == "BRN$CTS" || columnName == "BRN$LMTS") {
    field->DataType = std::make_unique<TDBDataTypeReference>("DATETIME", fbtDateTime);
    options.Size = 8;
    options.SubType = 1;
  } else if (columnName == "BRN$SYNC") {
    field->DataType = std::make_unique<TDBDataTypeReference>("NUMBER", fbtNumber);
    options.SubType = 0;
    options.DefaultValue = "100";
    options.Nullable = false;
  }
}

} // namespace bravel::database
