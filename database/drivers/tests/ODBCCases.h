// Test helper: the column-change cases of tests/data/odbc (fields made from
// their one-line descriptions) and the golden statements of each case.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/DataTypeManager.h"
#include "database/Definitions.h"
#include "database/drivers/ODBCImplementation.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database::testing {

// The two texts are joined by the compiler, so BRAVEL_TEST_DATA has to be a string literal.
inline const std::string DataFolder = BRAVEL_TEST_DATA "/odbc/";

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string, not an error, so a wrong path shows up later as missing cases or statements.
inline std::string ReadFile(const std::string &fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes a field of table from "key=value; flag; ..." and lists what it asks.
inline TDBFieldDefinition *MakeField(TODBCImplementation &driver, TDBTableDefinition &table, const std::string &description) {
  // The loop sets simple properties at once but only notes index, unique, check and fk. Those are
  // built after it, when the name is known, so the keys may come in any order. For example,
  // "index; name=QTY" still gives the index IX_QTY.
  TDBFieldDefinition *field = driver.GetDataTypeManager().CreateField(&table);
  bool index = false, unique = false, foreignKey = false;
  std::string check;
  std::stringstream parts(description);
  std::string part;
  while (std::getline(parts, part, ';')) {
    part = rtl::Trim(part);
    // The part is split at its first "=", so a value may contain more of them: "check=QTY >= 0"
    // gives the rule "QTY >= 0". A flag has no "=", so the whole part is the key and the value is
    // empty. A semicolon cannot be part of a value.
    size_t equals = part.find('=');
    std::string key = part.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : part.substr(equals + 1);
    // A size sets Size and Precision alike. An unknown key marks the test as failed but reading
    // goes on, so several mistakes are reported in one run.
    if (key == "name")
      field->Name = value;
    else if (key == "caption")
      field->Caption = value;
    else if (key == "type")
      field->DataType->Name = value;
    else if (key == "code")
      field->DataType->Code = std::stoi(value);
    else if (key == "size")
      field->Options->Size = field->Options->Precision = std::stoi(value);
    else if (key == "scale")
      field->Options->Scale = std::stoi(value);
    else if (key == "notnull")
      field->Options->Nullable = false;
    else if (key == "default")
      field->Options->DefaultValue = value;
    else if (key == "pk")
      field->Options->PrimaryKey = true;
    else if (key == "index")
      index = true;
    else if (key == "unique")
      unique = true;
    else if (key == "check")
      check = value;
    else if (key == "fk")
      foreignKey = true;
    else
      ADD_FAILURE() << "unknown key " << key;
  }
  // A description that names no scale means scale 0, whatever CreateField had set. An empty
  // description leaves the field just as it was created.
  if (!description.empty() && description.find("scale=") == std::string::npos)
    field->Options->Scale = 0;
  if (field->Caption.empty())
    field->Caption = field->Name;
  // unique has an effect only together with index, since it is a property of the index made here.
  if (index) {
    auto *definition = new TDBIndexDefinition(&table);
    definition->Name = "IX_" + field->Name;
    definition->Fields.push_back(field);
    definition->Unique = unique;
    table.Indexes.push_back(definition);
  }
  if (!check.empty()) {
    auto *constraint = new TDBCheckConstraint(field);
    constraint->Rule = check;
    field->SetCheck(constraint);
  }
  // The referenced table has the fixed name REF, and no referenced columns are set.
  if (foreignKey) {
    auto *key = new TDBForeignKeyConstraint(&table);
    key->Fields.push_back(field);
    key->ReferencedTable = "REF";
    table.ForeignKeys.push_back(key);
  }
  return field;
}

// ReadCases fills this by position, so the order of the members has to match its initializer.
struct TChangeCase {
  std::string DBMSName;
  std::string Name;
  std::string Op = "modify";
  std::string Old;
  std::string New;
  // "lookups: none": the server's schema lookups find nothing.
  bool NoLookups = false;
};

// A case starts with a line like "== X: widen", which gives the DBMS name X and the case name
// widen; the lines below it fill in that last case. A "== " line must therefore come before any
// other setting. Lines of other forms are skipped.
inline std::vector<TChangeCase> ReadCases() {
  std::vector<TChangeCase> cases;
  std::istringstream in(ReadFile(DataFolder + "cases.txt"));
  std::string line;
  // Only the \n is removed, so the file needs bare line feeds: with \r\n the line "lookups: none"
  // would not match.
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) {
      size_t colon = line.find(": ");
      cases.push_back({line.substr(3, colon - 3), line.substr(colon + 2), "modify", {}, {}, false});
    } else if (line.rfind("op: ", 0) == 0) {
      cases.back().Op = line.substr(4);
    } else if (line == "lookups: none") {
      cases.back().NoLookups = true;
    } else if (line.rfind("old: ", 0) == 0) {
      cases.back().Old = line.substr(5);
    } else if (line.rfind("new: ", 0) == 0) {
      cases.back().New = line.substr(5);
    }
  }
  return cases;
}

// The result refers into cases, so the vector has to outlive it; a temporary from ReadCases()
// would not. A name that is not found throws instead of running an empty case.
inline const TChangeCase &FindCase(const std::vector<TChangeCase> &cases, const std::string &dbmsName,
                                   const std::string &name) {
  for (const TChangeCase &c : cases)
    if (c.DBMSName == dbmsName && c.Name == name)
      return c;
  throw std::runtime_error("no case " + name);
}

// The statement lines of a case in expected.sql (lookups and the shown
// messages left out).
inline std::vector<std::string> GoldenStatements(const std::string &dbmsName, const std::string &name) {
  std::istringstream in(ReadFile(DataFolder + "expected.sql"));
  std::string line;
  std::vector<std::string> lines;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) {
      // Each heading switches the collecting on or off, so it stops at the next case. An unknown
      // case gives an empty list without an error.
      inside = line == "== " + dbmsName + ": " + name;
      continue;
    }
    if (inside && line.rfind("-- ", 0) != 0)
      lines.push_back(line);
  }
  return lines;
}

// The change of a case in a script of driver, on tables holding the old
// and the new field.
struct TCaseScript {
  // Both tables have the same name because they stand for one table before and after the change.
  // An add uses just the new field and a drop just the old one; any other Op counts as a modify
  // and needs both.
  TCaseScript(TODBCImplementation &driver, TDatabase *database, const TChangeCase &c)
      : OldTable(database, "Order Lines"), NewTable(database, "Order Lines"), Script(driver.CreateScript("change")) {
    if (c.Op == "add") {
      driver.ScriptAddField(*MakeField(driver, NewTable, c.New), NewTable, *Script, 0);
    } else if (c.Op == "drop") {
      driver.ScriptDropField(*MakeField(driver, OldTable, c.Old), OldTable, *Script);
    } else {
      TDBFieldDefinition *oldField = MakeField(driver, OldTable, c.Old);
      TDBFieldDefinition *newField = MakeField(driver, NewTable, c.New);
      driver.ScriptModifyField(*newField, NewTable, *oldField, *Script, 0);
    }
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < Script->Count(); ++i)
      lines.push_back((*Script)[i]);
    return lines;
  }

  // The script is declared last, so it is destroyed before the tables whose fields it was made
  // from.
  TDBTableDefinition OldTable, NewTable;
  std::unique_ptr<TSQLScript> Script;
};

} // namespace bravel::database::testing
