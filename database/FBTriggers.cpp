// The Firebird driver's system triggers: time stamps, auto-number values
// and GUIDs of new rows, defaults only a trigger can compute, and the
// recording of a synchronised table's changes in its shadow table.
#include "database/DBFireBird_IBO.h"

#include "database/DataTypeManager.h"
#include "database/Definitions.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "foundation/BRUtils.h"

namespace bravel::database {

namespace {

// Shadow-row states: a row's normal state, and the recorded insert, update
// and delete. 301 marks a shadow row the synchronisation keeps as it is.
constexpr const char *SyncNormal = "100";
constexpr const char *SyncInserted = "101";
constexpr const char *SyncUpdated = "102";
constexpr const char *SyncDeleted = "103";
constexpr const char *SyncKept = "301";

const std::string B = "    ";

bool HasField(TDBTableDefinition &table, const char *name) { return table.FindFieldByDBName(name) != nullptr; }

} // namespace

// For a table ORDERS the suffix "_TBI" gives ORDERS_TBI. The result is unquoted, which is how
// HasTrigger receives it; the statements quote it themselves. Creating, dropping and the existence
// test all take their names from here, so a change of naming would leave triggers already in a
// database unfound.
std::string TDBFireBird_IBO::TriggerName(TDBTableDefinition &table, const char *suffix) {
  return table.GetDBName() + suffix;
}

bool TDBFireBird_IBO::TriggersExist(TDBTableDefinition &table) {
  for (const char *suffix : {"_TBI", "_TBU", "_TBD"})
    if (HasTrigger(table, TriggerName(table, suffix)))
      return true;
  return false;
}

void TDBFireBird_IBO::DropTriggersSQL(TDBTableDefinition &table, TSQLScript &script) {
  for (const char *suffix : {"_TBI", "_TBU", "_TBD"}) {
    std::string name = TriggerName(table, suffix);
    // The test comes first because DROP TRIGGER fails for a name the database does not have, and a
    // table may hold only some of the three.
    if (HasTrigger(table, name))
      script.Add("DROP TRIGGER " + QuoteIdentifier(name) + ";");
  }
}

void TDBFireBird_IBO::CreateTriggersSQL(TDBTableDefinition &table, TSQLScript &script) {
  std::string tableText = QuoteIdentifier(table.GetDBName());
  // Recording needs the shadow table to be there already: the trigger bodies name it, and Firebird
  // refuses a trigger that refers to a missing table. Without it a synchronised table still gets
  // its insert trigger, but no recording part.
  bool recording = table.IsSynchronized() && TableNameExists(table.GetSyncTableName());
  std::string shadow = QuoteIdentifier(table.GetSyncTableName());
  std::vector<TDBFieldDefinition *> autoNumbers, triggerDefaults;
  for (TDBFieldDefinition *field : table.Fields) {
    if (field->DataType->Code == fbtAutoNumber)
      autoNumbers.push_back(field);
    if (field->Options->IsTriggerDefault())
      triggerDefaults.push_back(field);
  }
  auto columnList = [&](const std::string &prefix) {
    for (size_t i = 0; i < table.Fields.size(); ++i)
      script.Add(prefix + QuoteIdentifier(table.Fields[i]->GetDBName()) + (i + 1 < table.Fields.size() ? "," : ""));
  };
  // Walks the fields in the same order as columnList, so value i lands in column i; change both or
  // neither. The BRN$SYNC column takes the given state instead of the row's own value. With fields
  // ID and BRN$SYNC, state 101 and row "NEW.", the lines are NEW.ID with a comma, then 101.
  auto valueList = [&](const std::string &prefix, const char *kind, const std::string &row) {
    for (size_t i = 0; i < table.Fields.size(); ++i) {
      std::string name = table.Fields[i]->GetDBName();
      std::string value = foundation::IsSameText(name, "BRN$SYNC") ? std::string(kind) : row + QuoteIdentifier(name);
      script.Add(prefix + value + (i + 1 < table.Fields.size() ? "," : ""));
    }
  };
  // The trigger body holds semicolons, so the terminator is switched to ## around it. Each call
  // must be closed by end(), which finishes the statement and sets the semicolon back; otherwise
  // the statements that follow in the script would not be separated.
  auto begin = [&](const char *suffix, const char *when) {
    script.Add("");
    script.Add("SET TERM ## ;");
    script.Add("CREATE TRIGGER " + QuoteIdentifier(TriggerName(table, suffix)) + " FOR " + tableText + " ACTIVE " +
               when + " POSITION 0 AS ");
    script.Add("BEGIN");
  };
  auto end = [&] { script.Add("END ## SET TERM ; ##"); };

  bool stamps = HasField(table, "BRN$CTS") || HasField(table, "BRN$LMTS");
  if (stamps || table.IsSynchronized() || !autoNumbers.empty()) {
    begin("_TBI", "BEFORE INSERT");
    if (HasField(table, "BRN$CTS")) {
      script.Add(B + "NEW." + QuoteIdentifier("BRN$CTS") + " = GetTime();");
      if (HasField(table, "BRN$LMTS"))
        script.Add(B + "NEW." + QuoteIdentifier("BRN$LMTS") + " = GetTime();");
    }
    for (TDBFieldDefinition *field : autoNumbers) {
      std::string f = QuoteIdentifier(field->GetDBName());
      // The two GUID cases fill only a NULL or the call's own text stored as a string, so a GUID
      // supplied by the writer stays. Case 1 replaces whatever was supplied with the next
      // generator value.
      switch (field->Options->SubType) {
      case 0:
        script.Add(B + "IF ((NEW." + f + " IS NULL) OR (NEW." + f + "='GenerateGUID()')) THEN");
        script.Add(B + "    NEW." + f + " = GenerateGUID();");
        break;
      case 2:
        script.Add(B + "IF ((NEW." + f + " IS NULL) OR (NEW." + f + "='GenerateGUIDEx()')) THEN");
        script.Add(B + "    NEW." + f + " = GenerateGUIDEx();");
        break;
      case 1:
        script.Add(B + "NEW." + f + " = GEN_ID(" + QuoteIdentifier(field->Options->Generator) + "," +
                   std::to_string(field->Options->Increment) + ");");
        break;
      }
    }
    for (TDBFieldDefinition *field : triggerDefaults)
      script.Add(B + field->Options->GetTriggerExpression());
    // This part comes after the stamps, auto-numbers and defaults because the shadow row copies
    // the NEW values and must hold the final ones. A row arriving with 101 is stored as 100 and
    // not recorded; one arriving with 100 is recorded in the shadow table as 101.
    if (recording) {
      script.Add(B + "IF (NEW.BRN$SYNC = " + SyncInserted + ") THEN");
      script.Add(B + "    NEW.BRN$SYNC = " + SyncNormal + ";");
      script.Add(B + "ELSE");
      script.Add(B + "IF (NEW.BRN$SYNC = " + SyncNormal + ") THEN");
      script.Add(B + "    INSERT INTO " + shadow + " (");
      columnList(B + "        ");
      script.Add(B + "        ) VALUES (");
      valueList(B + "        ", SyncInserted, "NEW.");
      script.Add(B + "        );");
    }
    end();
  }

  if (HasField(table, "BRN$LMTS")) {
    begin("_TBU", "BEFORE UPDATE");
    script.Add(B + "NEW." + QuoteIdentifier("BRN$LMTS") + " = GetTime();");
    // The ELSE chain lets an update take one branch, chosen by the state it arrives with. A 102 is
    // stored as 101; without the ELSE the next test would see that 101 and turn it into 100 at
    // once.
    if (recording) {
      script.Add(B + "IF (NEW.BRN$SYNC = " + SyncUpdated + ") THEN");
      script.Add(B + "    NEW.BRN$SYNC = " + SyncInserted + ";");
      script.Add(B + "ELSE");
      script.Add(B + "IF (NEW.BRN$SYNC = " + SyncInserted + ") THEN");
      script.Add(B + "    NEW.BRN$SYNC = " + SyncNormal + ";");
      script.Add(B + "ELSE");
      script.Add(B + "IF (NEW.BRN$SYNC = " + SyncNormal + ") THEN");
      script.Add(B + "BEGIN");
      script.Add(B + "    UPDATE " + shadow + " SET BRN$SYNC = " + SyncUpdated +
                 " WHERE (BRN$GUID = OLD.BRN$GUID) AND (BRN$SYNC NOT IN (" + SyncInserted + "," + SyncKept + "));");
      // ROW_COUNT speaks of the statement just before, so nothing may come between the two. The
      // row inserted here takes the OLD values, those from before the edit. A second edit finds
      // the 102 row and sets only its state, so the values from before the first edit stay.
      script.Add(B + "    If (ROW_COUNT = 0) THEN");
      script.Add(B + "    BEGIN");
      script.Add(B + "        INSERT INTO " + shadow + " (");
      columnList(B + "            ");
      script.Add(B + "            ) VALUES (");
      valueList(B + "            ", SyncUpdated, "OLD.");
      script.Add(B + "            );");
      script.Add(B + "    END");
      script.Add(B + "END");
    }
    end();
  }

  if (recording) {
    begin("_TBD", "BEFORE DELETE");
    script.Add(B + "IF (OLD.BRN$SYNC = " + SyncNormal + ") THEN");
    script.Add(B + "BEGIN");
    // A row recorded as inserted and then deleted cancels out: its shadow row goes and nothing
    // else is written.
    script.Add(B + "    DELETE FROM " + shadow + " WHERE BRN$SYNC = " + SyncInserted + " AND BRN$GUID = OLD.BRN$GUID;");
    script.Add(B + "    IF (ROW_COUNT = 0) THEN");
    script.Add(B + "    BEGIN");
    script.Add(B + "        UPDATE " + shadow + " SET BRN$SYNC = " + SyncDeleted + " WHERE BRN$GUID = OLD.BRN$GUID;");
    // A record that was there, say a 102, has just become 103 and keeps its stored values. Only a
    // row with no record gets a new one, filled from OLD.
    script.Add(B + "        IF (ROW_COUNT = 0) THEN");
    script.Add(B + "        BEGIN");
    script.Add(B + "            INSERT INTO " + shadow + " (");
    columnList(B + "                ");
    script.Add(B + "                ) VALUES (");
    valueList(B + "                ", SyncDeleted, "OLD.");
    script.Add(B + "                );");
    script.Add(B + "        END");
    script.Add(B + "    END");
    script.Add(B + "END");
    end();
  }
}

} // namespace bravel::database
