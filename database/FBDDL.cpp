// The Firebird driver's data-definition statements: column types, fields,
// generators, indexes, keys, checks, table drops and domains.
//
// Firebird 3 keeps its catalog read-only to clients, so every change is
// written as DDL: a column's sub type, precision, nullability and default go
// through ALTER TABLE ... ALTER COLUMN, a domain through ALTER DOMAIN.
#include "database/DBFireBird_IBO.h"

#include <cctype>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/Messages.h"
#include "foundation/BRUtils.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

// Writes the DDL that turns one table or set of domains into another. ScriptTableChanges compares
// a current and a desired table through text signatures, drops what no longer fits, changes the
// fields, and then adds what is new. The smaller methods append statements to a script the caller
// owns, and some of them read the catalog for names the engine chose. Type texts come from
// GetTypeText, shared by new columns, type changes and domains. UpdateDomains does the same
// comparison for domains and also runs the script it builds.
bool StartsWithText(const std::string &text, const std::string &prefix) {
  return text.size() >= prefix.size() && foundation::IsSameText(text.substr(0, prefix.size()), prefix);
}

// Such a default belongs to a trigger and not to the column: GetTypeText leaves it out and
// ScriptModifyField treats it as empty.
bool IsTriggerDefault(const std::string &text) { return StartsWithText(text, TriggerDefaultPrefix); }

// A plain number: optional sign, digits with at most one point, optional
// exponent.
bool IsNumberLiteral(const std::string &text) {
  std::string t = rtl::Trim(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+'))
    ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c)))
      digits = true;
    else if (c == '.' && !point)
      point = true;
    else
      break;
  }
  if (!digits)
    return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
      ++i;
    size_t start = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
      ++i;
    if (i == start)
      return false;
  }
  return i == t.size();
}

// One SQL expression: quotes closed, brackets balanced, and no statement
// end or comment outside quotes, so the text cannot end the statement it is
// placed in.
bool IsSingleExpression(const std::string &text) {
  if (rtl::Trim(text).empty())
    return false;
  // Counts open brackets. It may not fall below 0 on the way, so ")(" fails although its brackets
  // are equal in number.
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'' || c == '"') {
      size_t close = text.find(c, i + 1);
      // A doubled quote is part of the quoted text, so 'it''s' is read through to its last quote.
      // Whatever stands between the quotes, a semicolon included, is skipped.
      while (close != std::string::npos && close + 1 < text.size() && text[close + 1] == c)
        close = text.find(c, close + 2);
      if (close == std::string::npos)
        return false;
      i = close;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0)
        return false;
    } else if (c == ';' || static_cast<unsigned char>(c) < ' ') {
      if (c != '\t' && c != '\r' && c != '\n')
        return false;
      if (c == ';')
        return false;
    } else if ((c == '-' || c == '/') && i + 1 < text.size() && text[i + 1] == c) {
      return false;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      return false;
    }
  }
  return depth == 0;
}

// Hands the text back unchanged or throws, so it can stand inside the building of a statement.
std::string CheckedExpression(const std::string &text) {
  if (!IsSingleExpression(text))
    throw rtl::Exception(rtl::Format(msg::NotASingleExpression, text));
  return text;
}

bool IsBlobType(int code) {
  return code == fbtMemo || code == fbtPicture || code == fbtBlob || code == fbtDocument || code == fbtMultiMedia;
}

// A yes/no column is either a BOOLEAN or a SMALLINT, and the storage type alone tells them apart.
// Type text and default must agree on this choice.
bool IsNativeBoolean(const TDBDataTypeReference &type) {
  return type.Code == fbtYesNo && type.StorageType == "BOOLEAN";
}

bool IsOctetsText(const TDBDataTypeReference &type) { return type.Code == fbtText && type.StorageType == "OCTETS"; }

// The default of a number or yes/no column as it stands in the statement:
// placed unquoted, so only a number may stand there; a BOOLEAN column takes
// TRUE or FALSE (a number counts as true unless it is 0).
std::string NumberDefault(const TDBDataTypeReference &type, const std::string &value, const std::string &name) {
  std::string text = rtl::Trim(value);
  if (IsNativeBoolean(type)) {
    if (foundation::IsSameText(text, "TRUE") || foundation::IsSameText(text, "FALSE"))
      return rtl::UpperCase(text);
    // For a BOOLEAN column "0.0" becomes FALSE and "-1" becomes TRUE.
    if (IsNumberLiteral(text))
      return rtl::StrToFloatDef(text, 0) != 0 ? "TRUE" : "FALSE";
  } else if (IsNumberLiteral(text)) {
    return text;
  }
  throw rtl::Exception(rtl::Format(msg::DefaultNotANumber, value, name));
}

// This is the one auto-number form that owns a generator. The GUID forms have the word GUID in the
// same option, so this test must come before a DROP GENERATOR.
bool IsIntegerAutoNumber(TDBFieldDefinition &field) {
  return field.DataType->Code == fbtAutoNumber && field.Options->SubType == 1;
}

} // namespace

// Gives the column's type, and with withDefault also its default, nullability and collation. An
// unknown sub type can leave the type itself empty. A text of sub type 1, size 50, not nullable
// and without default gives VARCHAR(50) NOT NULL COLLATE UNICODE in a UTF8 database.
std::string TDBFireBird_IBO::GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) {
  std::string text;
  int code = dataType.Code, sub = options.SubType;
  std::string size = std::to_string(options.Size), precision = std::to_string(options.Precision),
              scale = std::to_string(options.Scale);
  // A domain stands in for the type just while the type manager knows it; otherwise the type is
  // spelled out from its code and sub type.
  if (dataType.HasDomain() && GetDataTypeManager().FindTypeByDomain(dataType.Domain)) {
    text = QuoteIdentifier(dataType.Domain);
  } else {
    switch (code) {
    case fbtText:
      text = sub == 0   ? "CHAR(" + size + ")"
             : sub == 1 ? "VARCHAR(" + size + ")"
             : sub == 2 ? "CHAR(36)"
             : sub == 3 ? "CHAR(16) CHARACTER SET OCTETS"
                        : "";
      // Sub types 2 and 3 are the GUID forms and have their storage fixed above, so the octets
      // storage type matters for the plain texts alone.
      if ((sub == 0 || sub == 1) && IsOctetsText(dataType))
        text += " CHARACTER SET OCTETS";
      break;
    case fbtMemo:
      text = "BLOB SUB_TYPE 1";
      break;
    case fbtNumber: {
      static const char *numbers[] = {"SMALLINT", "INTEGER", "FLOAT", "DOUBLE PRECISION", "NUMERIC(18,0)"};
      // The range is tested before the array is read; sub type 5 lies beyond it because it needs
      // precision and scale.
      if (sub >= 0 && sub <= 4)
        text = numbers[sub];
      else if (sub == 5)
        text = "DECIMAL(" + precision + "," + scale + ")";
      break;
    }
    case fbtDateTime:
      text = sub == 0 || sub == 3 ? "TIME" : sub == 2 ? "DATE" : sub == 1 || sub == 4 ? "TIMESTAMP" : "";
      break;
    case fbtCurrency:
      text = "NUMERIC(" + precision + "," + scale + ")";
      break;
    case fbtPicture:
      text = sub == 0 ? "BLOB SUB_TYPE -3" : sub == 1 ? "BLOB SUB_TYPE -2" : "";
      break;
    case fbtBlob:
      text = "BLOB SUB_TYPE 0";
      break;
    case fbtDocument:
      text = sub == 0 ? "BLOB SUB_TYPE -5" : sub == 1 ? "BLOB SUB_TYPE -4" : "";
      break;
    case fbtMultiMedia:
      text = sub == 0 ? "BLOB SUB_TYPE -7" : sub == 1 ? "BLOB SUB_TYPE -6" : "";
      break;
    case fbtAutoNumber:
      text = sub == 0   ? "CHAR(36)"
             : sub == 1 ? "INTEGER"
             : sub == 2 ? "CHAR(16) CHARACTER SET OCTETS"
                        : "";
      break;
    case fbtYesNo:
      text = IsNativeBoolean(dataType) ? "BOOLEAN" : "SMALLINT";
      break;
    case fbtHyperLink:
      text = "VARCHAR(2048)";
      break;
    }
  }
  // The short form serves ALTER COLUMN ... TYPE and the domains, where default and nullability
  // have statements or clauses of their own.
  if (!withDefault)
    return text;
  const std::string &defaultValue = options.DefaultValue;
  // Text, date and hyperlink defaults are written as string literals, numbers are checked and left
  // unquoted. Blobs and auto-numbers get no DEFAULT clause.
  if (!defaultValue.empty() && !IsTriggerDefault(defaultValue)) {
    if (code == fbtText || code == fbtDateTime || code == fbtHyperLink) {
      text += " DEFAULT " + GetStringLiteral(defaultValue);
    } else if (code == fbtNumber || code == fbtCurrency || code == fbtYesNo) {
      // No field name is at hand here, so an error message names the column by its type text.
      text += " DEFAULT " + NumberDefault(dataType, defaultValue, text);
    }
  }
  // Firebird's grammar wants DEFAULT, then NOT NULL, then COLLATE, so these steps must keep their
  // order.
  if (!options.Nullable)
    text += " NOT NULL";
  if ((code == fbtAutoNumber && sub == 2) || (code == fbtText && sub == 3))
    text += " COLLATE OCTETS";
  else if ((code == fbtText || code == fbtMemo) && GetCharacterSet() == "UTF8" && !IsOctetsText(dataType))
    text += " COLLATE UNICODE";
  return text;
}

// Finds the first free name of the form table_Gn, comparing without regard to case. With ORDERS_G1
// and ORDERS_G3 taken it answers ORDERS_G2.
std::string TDBFireBird_IBO::NewGeneratorName(TDBTableDefinition &table, TDBFieldDefinition *field) {
  std::vector<std::string> generators;
  if (Transaction()) {
    firebird::TStatement statement(*Transaction(), "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE "
                                                   "COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    statement.Execute();
    while (statement.Fetch())
      generators.push_back(rtl::Trim(statement.AsString(0)));
  }
  // The generators of the table's other fields count as taken too, as they may be planned in the
  // script and not yet be in the catalog. Callers must therefore store the answer in the field's
  // options before asking again.
  for (TDBFieldDefinition *other : table.Fields)
    if (other != field && !other->Options->Generator.empty())
      generators.push_back(other->Options->Generator);
  // ScriptDropTable recognises a table's generators by this pattern, so the two must stay in step.
  std::string base = table.GetDBName() + "_G";
  for (int n = 1;; ++n) {
    std::string candidate = base + std::to_string(n);
    bool taken = false;
    for (const std::string &name : generators)
      taken = taken || foundation::IsSameText(name, candidate);
    if (!taken)
      return candidate;
  }
}

// Finds the first free name of the form table_Xn among the catalog's indexes, the table
// definition's own and the extra names. Without a transaction the catalog is not asked.
std::string TDBFireBird_IBO::NewIndexName(TDBTableDefinition &table, const std::vector<std::string> *extraNames) {
  std::vector<std::string> names;
  if (Transaction()) {
    firebird::TStatement statement(
        *Transaction(), "SELECT s.RDB$INDEX_NAME As INDEX_NAME FROM (RDB$INDEX_SEGMENTS s INNER JOIN RDB$INDICES i ON "
                        "s.RDB$INDEX_NAME = i.RDB$INDEX_NAME)  LEFT JOIN RDB$RELATION_CONSTRAINTS r ON "
                        "i.RDB$INDEX_NAME = r.RDB$INDEX_NAME  ORDER BY s.RDB$INDEX_NAME;");
    statement.Execute();
    while (statement.Fetch())
      names.push_back(rtl::Trim(statement.AsString(0)));
  }
  // Lets a caller reserve names that neither the catalog nor this table definition holds yet.
  if (extraNames)
    names.insert(names.end(), extraNames->begin(), extraNames->end());
  for (TDBIndexDefinition *index : table.Indexes)
    names.push_back(index->Name);
  std::string base = table.GetDBName() + "_X";
  for (int n = 1;; ++n) {
    std::string candidate = base + std::to_string(n);
    bool taken = false;
    for (const std::string &name : names)
      taken = taken || foundation::IsSameText(name, candidate);
    if (!taken)
      return candidate;
  }
}

namespace {

// The generator statements of an auto-number field; renaming leaves out
// the filling of existing rows.
void ScriptGenerator(TDBFireBird_IBO &driver, TDBFieldDefinition &field, TDBTableDefinition &table,
                     TSQLScript &script, bool renaming) {
  std::string tableText = driver.QuoteIdentifier(table.GetDBName());
  std::string fieldText = driver.QuoteIdentifier(field.GetDBName());
  // Existing rows need values just when the column is really new to them. An empty table has none,
  // and in a renaming the values are already there.
  bool fill = !renaming && !table.IsEmpty();
  TDBFieldOptions &options = *field.Options;
  switch (options.SubType) {
  case 0:
  case 2:
    // A marker and not the name of a database object; the values come from a function, so there is
    // nothing to create or drop.
    options.Generator = "GUID";
    if (fill) {
      script.AddSeparator();
      script.Add("UPDATE " + tableText + " SET " + fieldText +
                 (options.SubType == 0 ? "= GenerateGUID();" : "= GenerateGUIDEx();"));
    }
    break;
  case 1: {
    // In a sync table an integer auto-number gets no generator, and ScriptDropField accordingly
    // drops none there.
    if (table.IsSyncTable())
      break;
    options.Generator = driver.NewGeneratorName(table, &field);
    std::string generator = driver.QuoteIdentifier(options.Generator);
    script.Add("CREATE GENERATOR " + generator + " ;");
    // GEN_ID adds the step before it answers, so the generator starts one step low. With Start 100
    // and Increment 10 it is set to 90 and its first value is 100.
    script.Add("SET GENERATOR " + generator + " TO " + std::to_string(options.Start - options.Increment) + ";");
    if (fill) {
      // Each existing row draws its own value, so with the same figures the rows get 100, 110, 120
      // and so on.
      script.AddSeparator();
      script.Add("UPDATE " + tableText + " SET " + fieldText + "= GEN_ID(" + generator + "," +
                 std::to_string(options.Increment) + ");");
    }
    break;
  }
  }
}

std::string ColumnDefinition(TDBFireBird_IBO &driver, TDBFieldDefinition &field) {
  return driver.QuoteIdentifier(field.GetDBName()) + " " +
         driver.GetTypeText(*field.DataType, *field.Options, true);
}

} // namespace

// A nonzero option means a renaming: the generator is still made, but existing rows are not
// filled. The column has to be added before the generator step, whose UPDATE writes to it.
void TDBFireBird_IBO::ScriptAddField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script,
                                     int option) {
  std::string fieldText = QuoteIdentifier(field.GetDBName());
  script.AddComment("add field " + fieldText);
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ADD " + ColumnDefinition(*this, field) + ";");
  if (field.DataType->Code == fbtAutoNumber)
    ScriptGenerator(*this, field, table, script, option != 0);
}

void TDBFireBird_IBO::ScriptDropField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) {
  std::string fieldText = QuoteIdentifier(field.GetDBName());
  script.AddComment("delete field " + fieldText);
  // The generator is a separate object that dropping the column would leave behind.
  if (!table.IsSyncTable() && IsIntegerAutoNumber(field) && !field.Options->Generator.empty())
    script.Add("DROP GENERATOR " + QuoteIdentifier(field.Options->Generator) + ";");
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " DROP " + fieldText + ";");
}

// Firebird 3 checks the stored rows and refuses this while one of them holds null, so a column
// must be filled before the statement runs.
void TDBFireBird_IBO::ScriptSetNotNull(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) {
  script.AddSeparator();
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ALTER COLUMN " +
             QuoteIdentifier(field.GetDBName()) + " SET NOT NULL;");
}

// Fills the system columns of existing rows with one UPDATE. The table is taken from the first
// field, so the fields must belong to the same one; names other than those tested are passed over.
// BRN$GUID of sub type 2 with BRN$SYNCSTATUS gives assignments of GenerateGUIDEx() and 0.
void TDBFireBird_IBO::ScriptSystemColumnValues(std::vector<TDBFieldDefinition *> &fields, TSQLScript &script) {
  if (fields.empty() || !fields.front()->Table)
    return;
  TDBTableDefinition &table = *fields.front()->Table;
  std::string assignments;
  for (TDBFieldDefinition *field : fields) {
    std::string name = field->GetDBName(), text = QuoteIdentifier(name), assignment;
    if (foundation::IsSameText(name, "BRN$GUID"))
      assignment = text + (field->Options->SubType == 2 ? " = GenerateGUIDEx()" : " = GenerateGUID()");
    else if (foundation::IsSameText(name, "BRN$CTS") || foundation::IsSameText(name, "BRN$LMTS"))
      assignment = text + " = GetTime()";
    else if (foundation::IsSameText(name, "BRN$SYNCSTATUS") || foundation::IsSameText(name, "BRN$SYNCKIND"))
      assignment = text + " = 0";
    if (assignment.empty())
      continue;
    assignments += (assignments.empty() ? "" : ", ") + assignment;
  }
  // Without rows, or without a known system column among the fields, there is nothing to update.
  if (assignments.empty() || table.IsEmpty())
    return;
  script.AddComment("initialise system fields");
  script.AddSeparator();
  script.Add("UPDATE " + QuoteIdentifier(table.GetDBName()) + " SET " + assignments + ";");
}

// Works out one action and then writes it. 0 keeps the type, 1 and 4 alter it in place, 2 drops
// the column and adds it again, and 3 is a blob case settled further down to 0 or 2. Renaming,
// nullability and default get statements of their own unless the column is rebuilt, as the new
// definition then holds them.
void TDBFireBird_IBO::ScriptModifyField(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                        TDBFieldDefinition &oldField, TSQLScript &script, int option) {
  bool renaming = option != 0;
  TDBDataTypeManager &manager = GetDataTypeManager();
  TDBFieldOptions &n = *newField.Options, &o = *oldField.Options;
  int newCode = newField.DataType->Code, oldCode = oldField.DataType->Code;
  int conversion = manager.GetConversion(manager.GetTypeIndex(oldField), manager.GetTypeIndex(newField));
  int action = 0;
  switch (conversion) {
  case 0:
    action = IsBlobType(newCode) ? 3 : 0;
    break;
  case 1:
    // Turning into an auto-number rebuilds the column when the table has rows and this is no
    // renaming. Otherwise the type stays as it is and just the generator step follows.
    action = newCode == fbtAutoNumber ? (renaming || table.IsEmpty() ? 0 : 2) : 1;
    break;
  case 2:
    action = 2;
    break;
  case 3:
    if (newField.DataType->Name != oldField.DataType->Name)
      action = 1;
    else if (newCode == fbtText)
      action = o.Size < n.Size ? 1 : o.Size > n.Size ? 2 : 0;
    else if ((newCode == fbtCurrency || (newCode == fbtNumber && n.SubType == 5)) &&
             (n.Precision != o.Precision || n.Scale != o.Scale))
      action = 4;
    break;
  }
  // A blob's sub type cannot be altered in place; the storage variant tells
  // the other blob kinds apart, but a memo column stays a text blob, so a
  // memo becoming a plain blob is rebuilt.
  if (action == 3)
    action = oldCode == fbtMemo && newCode == fbtBlob ? 2 : 0;

  std::string tableText = QuoteIdentifier(table.GetDBName());
  std::string newText = QuoteIdentifier(newField.GetDBName());
  // The name the column has in the database now; "#" says that it has not been renamed.
  std::string loadedName = newField.OriginalName == "#" ? newField.GetDBName() : newField.OriginalName;
  // Remembers where this field's statements begin, both to see whether any came and to put the
  // heading above them afterwards.
  int firstLine = script.Count();

  if (action == 2) {
    // Rebuilding loses the column's values, so the user is asked if there are rows. A no throws,
    // which ends the building of the whole script and not just of this field.
    if (!renaming && !table.IsEmpty() &&
        !DatabaseServices().AskYesNo(rtl::Format(msg::RecreateFieldQuestion, newField.Name)))
      throw rtl::Exception(msg::TableUpdateAborted);
    // The old column must go before the new one is added, since both may have the same name.
    script.Add("ALTER TABLE " + tableText + " DROP " + QuoteIdentifier(oldField.GetDBName()) + ";");
    if (IsIntegerAutoNumber(oldField) && !o.Generator.empty())
      script.Add("DROP GENERATOR " + QuoteIdentifier(o.Generator) + ";");
    script.Add("ALTER TABLE " + tableText + " ADD " + ColumnDefinition(*this, newField) + ";");
    if (newCode == fbtAutoNumber)
      ScriptGenerator(*this, newField, table, script, renaming);
  } else {
    // Comes first because the statements after it address the column by its new name.
    if (loadedName != newField.GetDBName())
      script.Add("ALTER TABLE " + tableText + " ALTER COLUMN " + QuoteIdentifier(loadedName) + " TO " + newText + ";");
    if (action == 1 || action == 4)
      script.Add("ALTER TABLE " + tableText + " ALTER COLUMN " + newText + " TYPE " +
                 GetTypeText(*newField.DataType, n, false) + ";");
    bool newAuto = newCode == fbtAutoNumber, oldAuto = oldCode == fbtAutoNumber;
    if (newAuto && !oldAuto)
      ScriptGenerator(*this, newField, table, script, renaming);
    else if (oldAuto && !newAuto && IsIntegerAutoNumber(oldField)) {
      // The column lives on as an ordinary one, so its generator goes and the new options must not
      // refer to it any more.
      if (!o.Generator.empty())
        script.Add("DROP GENERATOR " + QuoteIdentifier(o.Generator) + ";");
      n.Generator.clear();
    }
    // Null settings are compared and written apart from the type because ALTER COLUMN ... TYPE
    // does not accept them.
    if (n.Nullable != o.Nullable)
      script.Add("ALTER TABLE " + tableText + " ALTER COLUMN " + newText +
                 (n.Nullable ? " DROP NOT NULL;" : " SET NOT NULL;"));
    if (n.DefaultValue != o.DefaultValue) {
      std::string value = IsTriggerDefault(n.DefaultValue) ? std::string() : n.DefaultValue;
      // Without a value the default is set to NULL. Text and hyperlink columns go on to the last
      // branch instead and get an empty string literal.
      if (value.empty() && newCode != fbtText && newCode != fbtHyperLink)
        script.Add("ALTER TABLE " + tableText + " ALTER COLUMN " + newText + " SET DEFAULT NULL;");
      else if (newCode == fbtNumber || newCode == fbtCurrency || newCode == fbtYesNo) {
        script.Add("ALTER TABLE " + tableText + " ALTER COLUMN " + newText + " SET DEFAULT " +
                   NumberDefault(*newField.DataType, value, newField.Name) + ";");
      } else
        script.Add("ALTER TABLE " + tableText + " ALTER COLUMN " + newText + " SET DEFAULT " +
                   GetStringLiteral(value) + ";");
    }
  }
  // Two equal fields end here without leaving a trace in the script, so callers may pass unchanged
  // ones.
  if (script.Count() == firstLine)
    return;
  // Names one change for the heading. A changed default outranks nullability, and size, type and
  // name follow in that order, each looked at when nothing before it applied.
  std::string mark;
  if (n.Nullable != o.Nullable)
    mark = "[nullable] ";
  if (n.DefaultValue != o.DefaultValue)
    mark = "[default] ";
  if (mark.empty() && SizeDiffers(newField, oldField))
    mark = "[size] ";
  if (mark.empty() && TypeDiffers(newField, oldField))
    mark = "[type] ";
  if (mark.empty() && loadedName != newField.GetDBName())
    mark = "[name] ";
  std::string comment = "//modify field " + oldField.Name + " " + mark;
  // A blank line parts this field from the text before it. It takes the remembered place, so the
  // heading moves one further down.
  if (firstLine > 0) {
    script.Insert(firstLine, "");
    ++firstLine;
  }
  script.Insert(firstLine, comment);
}

// Fields that cannot be indexed are left out, and an index left with no field writes nothing.
void TDBFireBird_IBO::ScriptCreateIndex(TDBIndexDefinition &index, TDBTableDefinition &table, TSQLScript &script) {
  std::string fields;
  for (TDBFieldDefinition *field : index.Fields)
    if (IsIndexable(*field))
      fields += (fields.empty() ? "" : ",") + QuoteIdentifier(field->GetDBName());
  if (fields.empty())
    return;
  // Firebird wants UNIQUE before the direction and both before the word INDEX.
  std::string modifiers = std::string(index.Unique ? " UNIQUE " : "") + (index.Ascending ? " ASC " : " DESC ");
  std::string name = QuoteIdentifier(index.GetDBName());
  script.AddComment("create index " + name);
  script.Add("CREATE" + modifiers + "INDEX " + name + " ON " + QuoteIdentifier(table.GetDBName()) + "(" + fields +
             ");");
}

void TDBFireBird_IBO::ScriptDropIndex(TDBIndexDefinition &index, TSQLScript &script) {
  std::string name = QuoteIdentifier(index.GetDBName());
  script.AddComment("drop index " + name);
  script.Add("DROP INDEX  " + name + ";");
}

// The key's columns follow the order of the table's fields, not that of an index definition. A
// table without key fields gets no statement.
void TDBFireBird_IBO::ScriptAddPrimaryKey(TDBTableDefinition &table, TSQLScript &script) {
  std::string fields;
  for (TDBFieldDefinition *field : table.Fields)
    if (field->Options->PrimaryKey)
      fields += (fields.empty() ? "" : ",") + QuoteIdentifier(field->GetDBName());
  if (fields.empty())
    return;
  script.AddComment("add primary key(s)");
  // A key index the designer named gives the constraint (and so its index)
  // that name; the engine's own names (RDB$...) are left to the engine.
  std::string constraint;
  if (TDBIndexDefinition *index = table.GetPrimaryKeyIndex();
      index && !index->Name.empty() && rtl::UpperCase(index->Name).rfind("RDB$", 0) != 0)
    constraint = "CONSTRAINT " + QuoteIdentifier(index->GetDBName()) + " ";
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ADD " + constraint + "PRIMARY KEY (" + fields +
             ");");
}

// The constraint may bear a name the engine chose, so it is looked up in the catalog and not taken
// from the definition. Without a transaction, or without a key in the database, nothing is
// written.
void TDBFireBird_IBO::ScriptDropPrimaryKey(TDBTableDefinition &table, TSQLScript &script) {
  if (!Transaction())
    return;
  firebird::TStatement statement(
      *Transaction(), "SELECT r.RDB$CONSTRAINT_NAME AS CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS r WHERE "
                      "r.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND r.RDB$RELATION_NAME   = '" +
                          foundation::DoubleQuotes(table.GetDBName()) + "' ;");
  statement.Execute();
  std::string name;
  if (statement.Fetch() && !statement.IsNull(0))
    name = rtl::Trim(statement.AsString(0));
  // The row has been read into name, so the cursor is closed before the script is extended.
  statement.CloseCursor();
  if (name.empty())
    return;
  script.AddComment("delete primary key(s)");
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " DROP CONSTRAINT " + QuoteIdentifier(name) + ";");
}

void TDBFireBird_IBO::ScriptAddForeignKey(TDBForeignKeyConstraint &key, TSQLScript &script) {
  if (!key.Table)
    return;
  std::string fields, referenced;
  for (TDBFieldDefinition *field : key.Fields)
    fields += (fields.empty() ? "" : ", ") + QuoteIdentifier(field->GetDBName());
  for (int i = 0; i < key.ReferencedFields.Count(); ++i)
    referenced += (i ? ", " : "") + QuoteIdentifier(key.ReferencedFields[i]);
  // CASCADE is the one rule that gets a clause. Without a clause the engine applies its own
  // restricting behaviour, which StoredRule mirrors for an unset rule.
  std::string update = foundation::IsSameText(key.UpdateRule, "CASCADE") ? "ON UPDATE CASCADE " : "";
  std::string remove = foundation::IsSameText(key.DeleteRule, "CASCADE") ? "ON DELETE CASCADE " : "";
  script.AddComment("add foreign key constraint");
  // A key named by the designer keeps its name in the database; an unnamed
  // one, or one whose name the engine gave it (INTEG_n, a name the engine
  // may hand out again), gets a new one from the engine.
  const bool engineName = rtl::UpperCase(key.Name).rfind("INTEG_", 0) == 0;
  std::string constraint =
      key.Name.empty() || engineName ? "" : "CONSTRAINT " + QuoteIdentifier(key.GetDBName()) + " ";
  script.Add("ALTER TABLE " + QuoteIdentifier(key.Table->GetDBName()) + " ADD " + constraint + "FOREIGN KEY (" + fields +
             ") REFERENCES " + QuoteIdentifier(key.ReferencedTable) + " (" + referenced + ") " + update + remove + ";");
}

// Looks for the constraint among the keys from this table to the referenced one. Nothing is
// written without a table, a transaction or a match.
void TDBFireBird_IBO::ScriptDropForeignKey(TDBForeignKeyConstraint &key, TSQLScript &script) {
  if (!key.Table || !Transaction())
    return;
  std::string table = key.Table->GetDBName();
  // Index a belongs to the referring table and b to the key it points at. The joins over the
  // segments return a key of several columns more than once, which does no harm because just its
  // name is picked.
  firebird::TStatement statement(
      *Transaction(),
      "SELECT r.RDB$CONSTRAINT_NAME AS FK_CONSTRAINT_NAME FROM RDB$INDICES a, RDB$INDICES b, RDB$INDEX_SEGMENTS c, "
      "RDB$INDEX_SEGMENTS d, RDB$RELATION_CONSTRAINTS r, RDB$REF_CONSTRAINTS f WHERE (a.RDB$FOREIGN_KEY IS NOT NULL)  "
      "      AND (a.RDB$FOREIGN_KEY = b.RDB$INDEX_NAME) AND (b.RDB$INDEX_NAME  = c.RDB$INDEX_NAME) AND "
      "(a.RDB$INDEX_NAME  = d.RDB$INDEX_NAME) AND (a.RDB$RELATION_NAME  = '" +
          foundation::DoubleQuotes(table) + "') AND (b.RDB$RELATION_NAME  = '" +
          foundation::DoubleQuotes(key.ReferencedTable) +
          "')  AND (r.RDB$INDEX_NAME     = d.RDB$INDEX_NAME           ) AND (r.RDB$CONSTRAINT_NAME  = "
          "f.RDB$CONSTRAINT_NAME    ) ;");
  statement.Execute();
  // The key's own constraint when the table has one of its name, else the
  // first key between the two tables.
  std::string name, first;
  while (statement.Fetch()) {
    if (statement.IsNull(0))
      continue;
    std::string found = rtl::Trim(statement.AsString(0));
    if (first.empty())
      first = found;
    // Compared with case, as the catalog holds it; a later match replaces an earlier one.
    if (!key.Name.empty() && found == key.GetDBName())
      name = found;
  }
  statement.CloseCursor();
  if (name.empty())
    name = first;
  if (name.empty())
    return;
  script.AddComment("delete foreign key constraint " + name);
  script.Add("ALTER TABLE " + QuoteIdentifier(table) + " DROP CONSTRAINT " + QuoteIdentifier(name) + " ; ");
}

void TDBFireBird_IBO::ScriptAddCheck(TDBCheckConstraint &check, TDBTableDefinition &table, TSQLScript &script) {
  // The rule is tested before the first line is added, so a refused rule leaves the script as it
  // was.
  std::string expression = CheckedExpression(check.Rule);
  if (!check.Field) {
    // A table check is made again unnamed: the database names it, as it
    // did the first one (constraint names are unique in a database).
    script.AddComment("add table check constraint");
    script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ADD CHECK(" + expression + ") ;");
    return;
  }
  std::string name = QuoteIdentifier(check.GetName());
  script.AddComment("add check constraint " + name);
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ADD CONSTRAINT " + name + " CHECK(" + expression +
             ")" + " ;");
}

// Drops by the name the definition holds and, unlike the key methods, does not ask the catalog.
// For a check the engine named, the definition must therefore have been loaded from the database.
void TDBFireBird_IBO::ScriptDropCheck(TDBCheckConstraint &check, TDBTableDefinition &table, TSQLScript &script) {
  std::string name = QuoteIdentifier(check.GetName());
  script.AddComment("drop check constraint " + name);
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " DROP CONSTRAINT " + name + ";");
}

// Drops the table and then the generators whose names follow NewGeneratorName's pattern, whether
// or not the definition mentions them. Without a transaction they cannot be listed, and just the
// table is dropped.
void TDBFireBird_IBO::ScriptDropTable(TDBTableDefinition &definition, TSQLScript &script) {
  std::string name = definition.GetDBName();
  script.AddComment("drop table " + QuoteIdentifier(name));
  script.Add("DROP TABLE " + QuoteIdentifier(name) + ";");
  if (!Transaction())
    return;
  firebird::TStatement statement(*Transaction(), "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE "
                                                 "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$GENERATOR_NAME");
  statement.Execute();
  std::string prefix = name + "_G";
  while (statement.Fetch()) {
    std::string generator = rtl::Trim(statement.AsString(0));
    // At least one character must follow the prefix, and the comparison heeds case. For the table
    // ORDERS, ORDERS_G12 is dropped, while ORDERS_G and ORDERS_GX1 stay.
    if (generator.size() <= prefix.size() || generator.compare(0, prefix.size(), prefix) != 0)
      continue;
    bool digits = true;
    for (size_t i = prefix.size(); i < generator.size(); ++i)
      digits = digits && std::isdigit(static_cast<unsigned char>(generator[i]));
    if (digits)
      script.Add("DROP GENERATOR " + QuoteIdentifier(generator) + ";");
  }
}

// Makes the database's domains equal to the list. Pairs are altered first, then missing domains
// are created, and last the ones no longer wanted are dropped. The statements are gathered in one
// script and run at the end.
void TDBFireBird_IBO::UpdateDomains(std::vector<std::unique_ptr<TDataTypeDefinition>> &list) {
  std::unique_ptr<TSQLScript> script = CreateScript(msg::UpdateDomainsScript);
  std::vector<std::unique_ptr<TDataTypeDefinition>> current;
  GetDomains(current);
  std::vector<std::unique_ptr<TMatchResult>> results;
  // The desired list goes in first and the current one second, so First is the wanted domain and
  // Second the existing one in the results below.
  MatchLists(AsMatchable(std::vector<TDataTypeDefinition *>([&] {
               std::vector<TDataTypeDefinition *> v;
               for (auto &d : list)
                 v.push_back(d.get());
               return v;
             }())),
             AsMatchable(std::vector<TDataTypeDefinition *>([&] {
               std::vector<TDataTypeDefinition *> v;
               for (auto &d : current)
                 v.push_back(d.get());
               return v;
             }())),
             results);
  TDBDataTypeManager &manager = GetDataTypeManager();
  // Type text without default or nullability, as CREATE DOMAIN and ALTER DOMAIN take those parts
  // elsewhere.
  auto typeText = [&](TDataTypeDefinition &d) {
    TDBDataTypeReference type(d.TypeName, d.Code);
    return GetTypeText(type, d.DefaultOptions, false);
  };
  auto create = [&](TDataTypeDefinition &d) {
    std::string defaultText = d.DefaultOptions.DefaultValue.empty()
                                  ? std::string()
                                  : "DEFAULT " + GetStringLiteral(d.DefaultOptions.DefaultValue);
    // The stored source stands directly after the type, so it has to bring its own CHECK keyword.
    // CheckedExpression is called here just for its exception.
    std::string check = d.DefaultOptions.ValidationSource;
    if (!check.empty())
      CheckedExpression(check);
    script->Add("CREATE DOMAIN " + QuoteIdentifier(d.DomainName) + " AS " + typeText(d) + " " + defaultText + " " +
                check + ";");
  };
  for (auto &result : results) {
    // Domains found on one side alone are dealt with by the two loops further down.
    if (result->Status != msChanged && result->Status != msUnchanged)
      continue;
    auto &desired = static_cast<TDataTypeDefinition &>(*result->First);
    auto &existing = static_cast<TDataTypeDefinition &>(*result->Second);
    std::string name = QuoteIdentifier(desired.DomainName);
    const TDBFieldOptions &d = desired.DefaultOptions, &c = existing.DefaultOptions;
    if (d.DefaultValue != c.DefaultValue) {
      if (!d.DefaultValue.empty())
        script->Add("ALTER DOMAIN " + name + " SET DEFAULT " + GetStringLiteral(d.DefaultValue) + ";");
      else
        script->Add("ALTER DOMAIN " + name + " DROP DEFAULT;");
    }
    if (d.ValidationSource != c.ValidationSource) {
      // A Firebird domain holds at most one check, so the old one has to go before the new one is
      // added.
      if (!c.ValidationSource.empty())
        script->Add("ALTER DOMAIN " + QuoteIdentifier(existing.DomainName) + " DROP CONSTRAINT;");
      if (!d.ValidationSource.empty())
        script->Add("ALTER DOMAIN " + name + " ADD CONSTRAINT " + CheckedExpression(d.ValidationSource) + ";");
    }
    bool sameType = desired.TypeName == existing.TypeName && d.SubType == c.SubType;
    // Size, precision and scale are compared for the types whose text can contain them; for the
    // others the type name and sub type decide.
    if (sameType && (desired.Code == fbtText || desired.Code == fbtCurrency || desired.Code == fbtNumber))
      sameType = d.Size == c.Size && d.Precision == c.Precision && d.Scale == c.Scale;
    if (sameType)
      continue;
    // Asks whether the existing type can become the desired one. 1 and 3 alter in place, 2 drops
    // the domain and creates it again, and for another answer the type is left as it is.
    int conversion = manager.GetConversion(manager.GetDefinitionTypeIndex(existing),
                                           manager.GetDefinitionTypeIndex(desired));
    // A row converts to itself (3) when only the size, precision or scale
    // changed: the domain takes the new type text in place.
    if (conversion == 1 || conversion == 3)
      script->Add("ALTER DOMAIN " + name + " TYPE " + typeText(desired) + " ;");
    else if (conversion == 2) {
      // Both need the same name in the usual case, so the drop comes first. Firebird refuses it
      // while a column still uses the domain.
      script->Add("DROP DOMAIN " + QuoteIdentifier(existing.DomainName) + " ;");
      create(desired);
    }
  }
  for (auto &result : results)
    if (result->Status == msFirstOnly)
      create(static_cast<TDataTypeDefinition &>(*result->First));
  for (auto &result : results)
    if (result->Status == msSecondOnly)
      script->Add("DROP DOMAIN " + QuoteIdentifier(static_cast<TDataTypeDefinition &>(*result->Second).DomainName) +
                  ";");
  // An empty script is not run; the output panel reports that there were no changes.
  if (script->Count() == 0) {
    DatabaseServices().WriteToOutputPanel(msg::NoDomainChanges);
    return;
  }
  RunScript(*script, true, true);
}

} // namespace bravel::database

namespace bravel::database {

namespace {

// Puts a comma before each name and keeps the order, so A and B give ",A,B", which differs from
// ",B,A". Upper case makes the comparison blind to case.
std::string FieldList(const std::vector<TDBFieldDefinition *> &fields) {
  std::string text;
  for (TDBFieldDefinition *field : fields)
    text += "," + rtl::UpperCase(field->GetDBName());
  return text;
}

// A unique ascending index on ID and NAME gives "UA,ID,NAME". The index's name is not part of it,
// so a mere change of name does not rebuild an index.
std::string IndexSignature(TDBIndexDefinition &index) {
  return std::string(index.Unique ? "U" : "-") + (index.Ascending ? "A" : "D") + FieldList(index.Fields);
}

// A key from CUSTID to CUSTOMERS.ID with the rules RESTRICT and CASCADE gives
// ",CUSTID>CUSTOMERS,ID|RESTRICT|CASCADE". ScriptTableChanges builds the same form by hand for
// desired keys in two places, so a change here must be made there too.
std::string ForeignKeySignature(TDBForeignKeyConstraint &key) {
  std::string text = FieldList(key.Fields) + ">" + rtl::UpperCase(key.ReferencedTable);
  for (int i = 0; i < key.ReferencedFields.Count(); ++i)
    text += "," + rtl::UpperCase(key.ReferencedFields[i]);
  return text + "|" + rtl::UpperCase(key.UpdateRule) + "|" + rtl::UpperCase(key.DeleteRule);
}

// Empty for a table without a key. The order is that of the fields, so moving a key field past
// another counts as a changed key.
std::string PrimaryKeySignature(TDBTableDefinition &table) {
  std::vector<TDBFieldDefinition *> keys;
  for (TDBFieldDefinition *field : table.Fields)
    if (field->Options->PrimaryKey)
      keys.push_back(field);
  return FieldList(keys);
}

// The current name a desired field stands for.
std::string CurrentNameOf(TDBFieldDefinition &field) {
  return field.OriginalName == "#" ? field.GetDBName() : field.OriginalName;
}

// Foreign-key rules as Firebird stores them: an unset rule is RESTRICT.
std::string StoredRule(const std::string &rule) { return rule.empty() ? std::string("RESTRICT") : rule; }

} // namespace

// Appends the statements that turn current into desired. Keys, indexes and checks that change are
// dropped before the fields, since the engine refuses to drop a column they still use. They are
// added again afterwards, when the new columns exist. The primary key is added before the foreign
// keys, which may refer to it.
void TDBFireBird_IBO::ScriptTableChanges(TDBTableDefinition &current, TDBTableDefinition &desired, TSQLScript &script,
                                         bool renaming) {
  auto renamedSignature = [&](const std::vector<TDBFieldDefinition *> &fields) {
    // Desired fields are compared under the names they have now.
    std::string text;
    for (TDBFieldDefinition *field : fields)
      text += "," + rtl::UpperCase(field->Table == &desired ? CurrentNameOf(*field) : field->GetDBName());
    return text;
  };
  auto desiredIndexSignature = [&](TDBIndexDefinition &index) {
    return std::string(index.Unique ? "U" : "-") + (index.Ascending ? "A" : "D") + renamedSignature(index.Fields);
  };

  // Foreign keys that go or change.
  std::vector<TDBForeignKeyConstraint *> keptKeys;
  // A key is kept when a desired one has the same signature, whatever either is called. The kept
  // ones are remembered so that they are not added again below.
  for (TDBForeignKeyConstraint *key : current.ForeignKeys) {
    bool kept = false;
    for (TDBForeignKeyConstraint *wanted : desired.ForeignKeys) {
      std::string signature = renamedSignature(wanted->Fields) + ">" + rtl::UpperCase(wanted->ReferencedTable);
      for (int i = 0; i < wanted->ReferencedFields.Count(); ++i)
        signature += "," + rtl::UpperCase(wanted->ReferencedFields[i]);
      // An unset rule is filled in as RESTRICT, because the key read from the database is compared
      // with its rule as stored there.
      signature += "|" + rtl::UpperCase(StoredRule(wanted->UpdateRule)) + "|" +
                   rtl::UpperCase(StoredRule(wanted->DeleteRule));
      if (signature == ForeignKeySignature(*key))
        kept = true;
    }
    if (kept)
      keptKeys.push_back(key);
    else
      ScriptDropForeignKey(*key, script);
  }

  // Indexes that go or change; indexes of keys go with their constraints.
  std::vector<std::string> keptIndexes;
  for (TDBIndexDefinition *index : current.Indexes) {
    // An index made for a constraint cannot be dropped by itself in Firebird; it comes and goes
    // with the key.
    if (index->IsConstraintBound() || !index->ConstraintKind.empty())
      continue;
    bool kept = false;
    for (TDBIndexDefinition *wanted : desired.Indexes)
      if (!wanted->IsConstraintBound() && desiredIndexSignature(*wanted) == IndexSignature(*index))
        kept = true;
    if (kept)
      keptIndexes.push_back(IndexSignature(*index));
    else
      ScriptDropIndex(*index, script);
  }

  // The primary key.
  std::vector<TDBFieldDefinition *> desiredKeys;
  for (TDBFieldDefinition *field : desired.Fields)
    if (field->Options->PrimaryKey)
      desiredKeys.push_back(field);
  // Going from no key to a key also counts as a change; ScriptDropPrimaryKey then finds nothing to
  // drop.
  bool keyChanged = renamedSignature(desiredKeys) != PrimaryKeySignature(current);
  if (keyChanged)
    ScriptDropPrimaryKey(current, script);

  // Checks that go or change.
  auto sameTableCheck = [](TDBCheckConstraint &a, TDBCheckConstraint &b) {
    return !a.Field && !b.Field && a.Matches(b) && a.Rule == b.Rule;
  };
  for (TDBCheckConstraint *check : std::vector<TDBCheckConstraint *>(current.Checks)) {
    bool kept = false;
    if (!check->Field) {
      for (TDBCheckConstraint *wanted : desired.Checks)
        kept = kept || sameTableCheck(*wanted, *check);
      if (!kept)
        ScriptDropCheck(*check, current, script);
      continue;
    }
    // A field's check is kept when the field has not been renamed and the rule text is equal. With
    // a new name the check is dropped here and made again below, after the column has been
    // renamed.
    for (TDBFieldDefinition *field : desired.Fields) {
      TDBCheckConstraint *wanted = field->GetCheck();
      if (wanted && foundation::IsSameText(CurrentNameOf(*field), check->Field->GetDBName()) &&
          field->GetDBName() == CurrentNameOf(*field) && wanted->Rule == check->Rule)
        kept = true;
    }
    if (!kept)
      ScriptDropCheck(*check, current, script);
  }

  // Fields.
  for (TDBFieldDefinition *field : current.Fields) {
    bool wanted = false;
    // Looked up by present name, so a renamed field is not taken for a dropped one.
    for (TDBFieldDefinition *other : desired.Fields)
      wanted = wanted || foundation::IsSameText(CurrentNameOf(*other), field->GetDBName());
    if (!wanted)
      ScriptDropField(*field, current, script);
  }
  for (TDBFieldDefinition *field : desired.Fields) {
    // Without a counterpart in the database the field is new. With one, the current table is
    // passed on, so that its rows decide about filling and asking.
    TDBFieldDefinition *old = current.FindFieldByDBName(CurrentNameOf(*field));
    if (old)
      ScriptModifyField(*field, current, *old, script, renaming);
    else
      ScriptAddField(*field, desired, script, renaming);
  }

  if (keyChanged)
    ScriptAddPrimaryKey(desired, script);
  // Adds the desired indexes that have no kept twin.
  for (TDBIndexDefinition *index : desired.Indexes) {
    if (index->IsConstraintBound())
      continue;
    std::string signature = desiredIndexSignature(*index);
    bool exists = false;
    for (const std::string &kept : keptIndexes)
      exists = exists || kept == signature;
    if (exists)
      continue;
    // The new name is stored in the definition at once, so the next unnamed index of this table
    // finds it taken: after ORDERS_X1 it gets ORDERS_X2.
    if (index->Name.empty())
      index->Name = NewIndexName(desired, nullptr);
    ScriptCreateIndex(*index, desired, script);
  }
  for (TDBForeignKeyConstraint *key : desired.ForeignKeys) {
    // Must be built exactly as in the first loop; otherwise a key that was kept would be added a
    // second time.
    std::string signature = renamedSignature(key->Fields) + ">" + rtl::UpperCase(key->ReferencedTable);
    for (int i = 0; i < key->ReferencedFields.Count(); ++i)
      signature += "," + rtl::UpperCase(key->ReferencedFields[i]);
    signature += "|" + rtl::UpperCase(StoredRule(key->UpdateRule)) + "|" + rtl::UpperCase(StoredRule(key->DeleteRule));
    bool exists = false;
    for (TDBForeignKeyConstraint *kept : keptKeys)
      exists = exists || ForeignKeySignature(*kept) == signature;
    if (!exists)
      ScriptAddForeignKey(*key, script);
  }
  // Uses the same conditions as the loop that dropped field checks. If the two differed, a check
  // could be dropped and not return, or be added while it still exists.
  for (TDBFieldDefinition *field : desired.Fields) {
    TDBCheckConstraint *check = field->GetCheck();
    if (!check)
      continue;
    bool exists = false;
    for (TDBCheckConstraint *old : current.Checks)
      exists = exists || (old->Field && foundation::IsSameText(old->Field->GetDBName(), field->GetDBName()) &&
                          field->GetDBName() == CurrentNameOf(*field) && old->Rule == check->Rule);
    if (!exists)
      ScriptAddCheck(*check, desired, script);
  }
  // Field checks were handled just above, so this loop takes the table checks alone, by the test
  // that decided which of them to keep.
  for (TDBCheckConstraint *check : desired.Checks) {
    if (check->Field)
      continue;
    bool exists = false;
    for (TDBCheckConstraint *old : current.Checks)
      exists = exists || sameTableCheck(*check, *old);
    if (!exists)
      ScriptAddCheck(*check, desired, script);
  }
}

} // namespace bravel::database
