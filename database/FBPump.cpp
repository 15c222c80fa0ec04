// The Firebird driver's data pump (rows of another Firebird database, with
// the target's triggers off and its generators moved past the copied
// values) and table import (rows of any database, converted field by field).
#include "database/DBFireBird_IBO.h"

#include <cstdlib>
#include <optional>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "database/FBDataAccess.h"
#include "database/FBDataSet.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/Messages.h"
#include "foundation/BRUtils.h"
#include "foundation/Charsets.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace bravel::database {

namespace {

// Copies rows into a table of this database in two ways. PumpTable reads another Firebird database
// through its driver, binds each value by its source column type and does all its writing in one
// transaction while the target's triggers are off, then raises the generators. ImportTable reads
// through a data set, carries values as text, leaves out rows that do not convert and commits
// after each inserted row. Both match columns by name, empty LastPumpReport before they start and
// write its lines to the output panel when they finish.
enum : int {
  SqlVarying = 448,
  SqlText = 452,
  SqlDouble = 480,
  SqlFloat = 482,
  SqlLong = 496,
  SqlShort = 500,
  SqlTimestamp = 510,
  SqlBlob = 520,
  SqlTime = 560,
  SqlDate = 570,
  SqlInt64 = 580,
};

constexpr int KindText = 1;
constexpr int KindNumber = 2;
constexpr int KindHyperLink = 14;
constexpr int KindAutoInteger = 16;
constexpr int KindMemo = 17;

// 15 and 25 are the GUID text kinds. The octet GUID kinds 26 and 27 stay out, since their bytes
// are not text and conversion would change them.
bool IsCharacterSetKind(int kind) {
  return kind == KindText || kind == KindHyperLink || kind == 15 || kind == KindMemo || kind == 25;
}

// NONE declares no encoding, so there is nothing to convert from or to. WIN1252 to UTF8 converts;
// UTF8 to utf8 and NONE to UTF8 do not.
bool Converts(const std::string &from, const std::string &to) {
  return !from.empty() && !to.empty() && !foundation::IsSameText(from, to) &&
         !foundation::IsSameText(from, "NONE") && !foundation::IsSameText(to, "NONE");
}

// Text of the source's character set in the target's; false when some
// character has no place in the target's set (the text is then converted
// with the set's replacement character).
bool ConvertText(const std::string &text, const std::string &from, const std::string &to, std::string &result) {
  std::string wide = foundation::CharsetToWide(text, from);
  // The result is filled in either case, which leaves the choice to the caller: the pump keeps the
  // text and reports it, the import leaves out the row.
  bool whole = foundation::IsCharsetRoundTrip(wide, to);
  result = foundation::WideToCharset(wide, to);
  return whole;
}

// Switches the target's before-insert and before-update triggers.
void SwitchTriggers(TDBFireBird_IBO &driver, TDBTableDefinition &table, bool active) {
  std::unique_ptr<TSQLScript> script = driver.CreateScript("enable/disable triggers");
  for (const char *suffix : {"_TBI", "_TBU"}) {
    std::string name = TDBFireBird_IBO::TriggerName(table, suffix);
    // Altering a trigger that does not exist is an error, so only those present are named; with
    // neither present no script runs.
    if (driver.HasTrigger(table, name))
      script->Add("ALTER TRIGGER " + driver.QuoteIdentifier(name) + (active ? " ACTIVE;" : " INACTIVE;"));
  }
  if (script->Count() > 0)
    driver.RunScript(*script, false, true);
}

} // namespace

// Generators are only ever raised. With a highest value of 120 and a generator at 80 it is set to
// 120, so the next step of 1 gives 121; a generator at 200 stays. Fields that are not auto
// integers or have no generator are passed over.
void TDBFireBird_IBO::ResynchroniseGenerators(const std::string &tableName) {
  TDBTableDefinition table(&Database(), tableName);
  LoadTableDefinition(table, false, true);
  std::string tableText = QuoteIdentifier(table.GetDBName());
  for (TDBFieldDefinition *field : table.Fields) {
    if (GetDataTypeManager().GetFieldKind(*field) != KindAutoInteger || field->Options->Generator.empty())
      continue;
    std::string generator = QuoteIdentifier(field->Options->Generator);
    int64_t maximum = 0, current = 0;
    {
      firebird::TStatement statement(*Transaction(), "SELECT MAX(" + QuoteIdentifier(field->GetDBName()) +
                                                         ") AS X FROM " + tableText);
      statement.Execute();
      // MAX over an empty table is null and counts as 0.
      if (statement.Fetch() && !statement.IsNull(0))
        maximum = int32_t(statement.AsInt64(0));
      statement.CloseCursor();
    }
    {
      // A step of 0 reads the generator without moving it, and RDB$DATABASE has exactly one row.
      firebird::TStatement statement(*Transaction(), "SELECT GEN_ID( " + generator + ", 0 ) AS X FROM RDB$DATABASE");
      statement.Execute();
      if (statement.Fetch())
        current = int32_t(statement.AsInt64(0));
      statement.CloseCursor();
    }
    if (current < maximum)
      ExecuteStatement("SET GENERATOR " + generator + " TO " + std::to_string(maximum));
  }
}

void TDBFireBird_IBO::PumpTable(const TDBAddress &sourceAddress, const std::string &sourceTable, bool clearTarget,
                               const std::string &targetTable) {
  // The source database takes over its address object, so it gets a copy and the caller keeps its
  // own.
  auto address = std::make_unique<TDBAddress>();
  sourceAddress.AssignTo(*address);
  std::unique_ptr<TDatabase> source =
      Database().Kind() == "BVS"
          ? std::unique_ptr<TDatabase>(std::make_unique<TBVSDatabase>(std::move(address), false, false))
          : std::unique_ptr<TDatabase>(std::make_unique<TBVDDatabase>(std::move(address), false, false, ""));
  auto *sourceDriver = dynamic_cast<TDBFireBird_IBO *>(source->GetImplementation());
  // Checked before the triggers are touched, so this way out has nothing to switch back.
  if (!sourceDriver || !sourceDriver->Transaction())
    throw rtl::Exception(msg::PumpNeedsFirebirdSource);

  TDBTableDefinition sourceDefinition(source.get(), sourceTable);
  source->LoadTableDefinition(sourceDefinition, false, true);
  TDBTableDefinition target(&Database(), targetTable);
  LoadTableDefinition(target, false, true);
  std::string sourceSet = sourceDriver->Connection()->Params().CharacterSet;
  std::string targetSet = Connection()->Params().CharacterSet;
  bool convert = Converts(sourceSet, targetSet);

  // From here on every way out has to switch the triggers on again: the catch block does it after
  // a failure, the call behind it after success.
  SwitchTriggers(*this, target, false);
  LastPumpReport.clear();
  try {
    // Clearing and filling run in one transaction: a pump that fails leaves
    // the target's old rows in place.
    firebird::TTransaction pump(*Connection(), false);
    pump.Start();
    if (clearTarget) {
      firebird::TStatement clear(pump, "DELETE FROM " + QuoteIdentifier(target.GetDBName()));
      clear.Execute();
    }
    firebird::TStatement rows(*sourceDriver->Transaction(),
                              "SELECT * FROM " + sourceDriver->QuoteIdentifier(sourceDefinition.GetDBName()));
    rows.Execute();
    // Target columns fed by the source column of the same name.
    std::vector<std::pair<TDBFieldDefinition *, int>> links;
    // Target columns the source lacks are not linked, and source columns the target lacks are
    // ignored.
    for (TDBFieldDefinition *field : target.Fields) {
      int column = rows.ColumnIndex(field->GetDBName());
      if (column >= 0)
        links.emplace_back(field, column);
    }
    // Both lists grow in step with links, so parameter i belongs to links[i]: two linked columns
    // ID and NAME give "?,?".
    std::string names, marks;
    for (auto &[field, column] : links) {
      names += (names.empty() ? "" : ",") + QuoteIdentifier(field->GetDBName());
      marks += marks.empty() ? "?" : ",?";
    }
    // With the triggers off, system fields the source lacks get here what
    // the insert trigger would give them.
    for (TDBFieldDefinition *field : target.Fields) {
      // These values are expressions in the statement's text, not parameters, and follow the
      // marks, so the parameter numbers do not shift. With two linked columns and BRN$GUID of
      // sub-type 0 missing, the marks become "?,?,GenerateGUID()".
      std::string name = field->GetDBName(), value;
      if (rows.ColumnIndex(name) >= 0)
        continue;
      if (foundation::IsSameText(name, "BRN$GUID"))
        value = field->Options->SubType == 0 ? "GenerateGUID()" : "GenerateGUIDEx()";
      else if (foundation::IsSameText(name, "BRN$CTS") || foundation::IsSameText(name, "BRN$LMTS"))
        value = "GetTime()";
      if (value.empty())
        continue;
      names += (names.empty() ? "" : ",") + QuoteIdentifier(name);
      marks += (marks.empty() ? "" : ",") + value;
    }
    if (!links.empty()) {
      // Prepared once and executed for each row. The loop below sets every parameter each time,
      // nulls included, so no value of the previous row remains.
      firebird::TStatement insert(pump, "INSERT INTO " + QuoteIdentifier(target.GetDBName()) + " (" + names +
                                            ") VALUES (" + marks + ")");
      int rowNumber = 0;
      while (rows.Fetch()) {
        ++rowNumber;
        for (size_t i = 0; i < links.size(); ++i) {
          auto [field, column] = links[i];
          int parameter = int(i);
          if (rows.IsNull(column)) {
            insert.SetNull(parameter);
            continue;
          }
          const firebird::TColumnDescription &description = rows.ColumnDescription(column);
          // The lowest bit of a Firebird type number only says that the column may be null: 449
          // becomes 448, SqlVarying.
          int type = description.SQLType & ~1;
          switch (type) {
          case SqlText:
          case SqlVarying: {
            // Character set 1 is OCTETS, plain bytes such as a binary GUID. They are read raw and
            // kept out of the conversion below.
            std::string text = description.CharacterSet == 1 ? rows.AsRaw(column) : rows.AsString(column);
            if (convert && description.CharacterSet != 1 && IsCharacterSetKind(GetDataTypeManager().GetFieldKind(*field))) {
              std::string converted;
              // A lost character does not stop the row: it goes in with the replacement character,
              // and the report names row and field.
              if (!ConvertText(text, sourceSet, targetSet, converted))
                LastPumpReport.push_back(rtl::Format(msg::PumpCharactersLost, std::to_string(rowNumber),
                                                     field->Name, targetSet));
              text = converted;
            }
            insert.SetString(parameter, text);
            break;
          }
          case SqlBlob:
            insert.SetBlob(parameter, rows.AsBlob(column));
            break;
          case SqlTimestamp:
          case SqlDate:
          case SqlTime:
            insert.SetDateTime(parameter, rows.AsDateTime(column));
            break;
          case SqlShort:
          case SqlLong:
          case SqlInt64:
            // A NUMERIC or DECIMAL may be held as a scaled integer: 12.34 is 1234 with scale -2.
            // Such values travel as decimal text to keep the fraction.
            if (description.Scale == 0)
              insert.SetInt64(parameter, rows.AsInt64(column));
            else
              insert.SetString(parameter, rows.AsString(column));
            break;
          case SqlFloat:
          case SqlDouble:
            insert.SetDouble(parameter, rows.AsDouble(column));
            break;
          default:
            // Types without a case of their own travel as text, and Firebird converts them to the
            // target column's type.
            insert.SetString(parameter, rows.AsString(column));
            break;
          }
        }
        insert.Execute();
      }
    }
    pump.Commit();
  } catch (...) {
    // The pump transaction and its statements were declared inside the try block, so they are
    // already destroyed when the script alters the triggers.
    try {
      SwitchTriggers(*this, target, true);
    } catch (...) {
      // The pump's own error is the one the caller sees.
    }
    throw;
  }
  SwitchTriggers(*this, target, true);
  for (const std::string &line : LastPumpReport)
    DatabaseServices().WriteToOutputPanel(line);
  // Must follow the commit: the highest values are read through the driver's own transaction, not
  // the pump's, and have to include the new rows.
  ResynchroniseGenerators(targetTable);
}

void TDBFireBird_IBO::ImportTableByName(const TDBAddress &sourceAddress, const std::string &sourceTable,
                                       const std::string &targetName, int option) {
  (void)option;
  TDBTableDefinition target(&Database(), targetName);
  LoadTableDefinition(target, true, true);
  // Passing false for clearTarget adds the rows to those already in the table.
  ImportTable(sourceAddress, sourceTable, false, target);
}

void TDBFireBird_IBO::ImportTable(const TDBAddress &sourceAddress, const std::string &sourceTable, bool clearTarget,
                                  TDBTableDefinition &target) {
  auto address = std::make_unique<TDBAddress>();
  sourceAddress.AssignTo(*address);
  TDatabase source(std::move(address), false, "", "", false, false, false, "", true);
  std::unique_ptr<TDataSet> dataSet = source.OpenDataSet({}, sourceTable, 0, 0, {}, true, nullptr);
  // The column and row calls below belong to TFBDataSet. Without such a data set the import ends
  // here, with the target unchanged and no report.
  auto *rows = dynamic_cast<TFBDataSet *>(dataSet.get());
  if (!rows) {
    source.CloseDataSet(dataSet);
    return;
  }
  LastPumpReport.clear();
  try {
    std::string sourceSet = source.GetCharacterSet(), targetSet = GetCharacterSet();
    bool convert = Converts(sourceSet, targetSet);
    std::vector<std::pair<TDBFieldDefinition *, int>> taken;
    // System fields are not taken from the source, and unlike the pump the import leaves the
    // triggers as they are. The source column is looked up by the field's original name, while the
    // insert uses its database name, so the two may differ.
    for (TDBFieldDefinition *field : target.Fields) {
      if (foundation::StartsWithText(field->Name, "BRN$"))
        continue;
      int column = rows->FieldIndex(field->GetOriginalName());
      if (column >= 0)
        taken.emplace_back(field, column);
    }
    firebird::TTransaction transaction(*Connection(), false);
    transaction.Start();
    if (clearTarget) {
      firebird::TStatement clear(transaction, "DELETE FROM " + QuoteIdentifier(target.GetDBName()));
      clear.Execute();
    }
    std::string names, marks;
    for (auto &[field, column] : taken) {
      names += (names.empty() ? "" : ",") + QuoteIdentifier(field->GetDBName());
      marks += marks.empty() ? "?" : ",?";
    }
    if (!taken.empty()) {
      firebird::TStatement insert(transaction, "INSERT INTO " + QuoteIdentifier(target.GetDBName()) + " (" + names +
                                                   ") VALUES (" + marks + ")");
      int rowNumber = 0;
      while (rows->Next()) {
        ++rowNumber;
        // A row is converted whole before it is inserted: a value that does
        // not fit its field is reported and the row left out.
        std::vector<std::optional<std::string>> values;
        std::string problem;
        for (auto &[field, column] : taken) {
          if (rows->IsNull(column)) {
            // An empty entry stands for null and keeps the values in step with the fields in
            // taken.
            values.emplace_back();
            continue;
          }
          std::string text = rows->AsString(column);
          int kind = GetDataTypeManager().GetFieldKind(*field);
          // A GUID the source holds as bytes (read as its braced text)
          // goes into a GUID text auto-number in the import's form.
          if (kind == KindAutoGUIDText && text.size() == 38 && text.front() == '{' && text.back() == '}') {
            // The 38 characters are 32 digits, 4 hyphens and 2 braces; GUID text of another length
            // goes through the steps below instead.
            values.emplace_back(ImportGUIDText(foundation::TextToGUID(text)));
            continue;
          }
          if (convert && IsCharacterSetKind(kind)) {
            std::string converted;
            // The conversion stands first in the condition so that it runs for each such field,
            // while only the first problem of a row is kept.
            if (!ConvertText(text, sourceSet, targetSet, converted) && problem.empty())
              problem = rtl::Format(msg::ImportCharactersLost, std::to_string(rowNumber), field->Name, targetSet);
            text = converted;
          } else if (kind == KindNumber || field->DataType->Code == fbtNumber ||
                     field->DataType->Code == fbtCurrency || kind == KindAutoInteger) {
            char *end = nullptr;
            // The number is only tested here and still bound as text. strtod leaves end at the
            // first character it could not use: "12.5" ends at the zero byte and passes, "12abc"
            // stops at the a and is refused. Empty text also ends at the zero byte, hence its
            // separate test.
            std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0')
              if (problem.empty())
                problem = rtl::Format(msg::ImportValueNotConverted, std::to_string(rowNumber), field->Name, text);
          }
          values.emplace_back(text);
        }
        if (!problem.empty()) {
          // One line per row left out; the import goes on with the next row.
          LastPumpReport.push_back(problem);
          continue;
        }
        for (size_t i = 0; i < values.size(); ++i) {
          if (!values[i])
            insert.SetNull(int(i));
          else
            insert.SetString(int(i), *values[i]);
        }
        insert.Execute();
        // Each row is kept as soon as it is inserted, so a later failure leaves the earlier ones
        // in place. A clearing done before becomes permanent with the first row. The transaction
        // stays open, and the prepared insert can be used again.
        transaction.CommitRetaining();
      }
    }
    // When no row was inserted, this is what makes the clearing permanent.
    transaction.Commit();
  } catch (...) {
    // The data set is closed and the lines gathered so far are shown before the error goes on to
    // the caller. After this call rows must not be used, as it points to the same object.
    source.CloseDataSet(dataSet);
    for (const std::string &line : LastPumpReport)
      DatabaseServices().WriteToOutputPanel(line);
    throw;
  }
  source.CloseDataSet(dataSet);
  for (const std::string &line : LastPumpReport)
    DatabaseServices().WriteToOutputPanel(line);
}

} // namespace bravel::database
