// Table definitions as JSON.
#include "database/DefinitionJSON.h"

#include <cstdio>

#include "database/DataTypeManager.h"
#include "database/Definitions.h"

namespace bravel::database {

namespace {

// Builds the JSON text of one table by appending to a single string: name and synchronised flag,
// then the fields, indexes, foreign keys and checks. Names, rules and other strings go through one
// quoting helper, which escapes them and adds the quotes, while numbers and flags are written
// bare. Each loop places its own commas and line breaks, so the list code must keep separators and
// closing brackets in step. Items appear in the order of the table's own lists, without sorting.
std::string Quoted(const std::string &text) {
  std::string out = "\"";
  // Unsigned, so that bytes of 0x80 and above don't turn negative and pass for control characters;
  // they are copied unchanged.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string Bool(bool value) { return value ? "true" : "false"; }

std::string NameList(const std::vector<TDBFieldDefinition *> &fields) {
  std::string text = "[";
  for (size_t i = 0; i < fields.size(); ++i)
    text += (i ? ", " : "") + Quoted(fields[i]->GetDBName());
  return text + "]";
}

} // namespace

std::string TableDefinitionJSON(TDBTableDefinition &table) {
  std::string out = "{\n  \"name\": " + Quoted(table.GetDBName()) + ",\n";
  out += "  \"synchronised\": " + Bool(table.Synchronized) + ",\n  \"fields\": [";
  for (size_t i = 0; i < table.Fields.size(); ++i) {
    TDBFieldDefinition &field = *table.Fields[i];
    const TDBFieldOptions &o = *field.Options;
    // The std::string is needed because two character literals can't be joined with +.
    out += std::string(i ? "," : "") + "\n    {\"name\": " + Quoted(field.GetDBName()) +
           ", \"type\": " + Quoted(field.DataType->Name) + ", \"code\": " + std::to_string(field.DataType->Code) +
           ", \"subKind\": " + std::to_string(o.SubType) + ", \"size\": " + std::to_string(o.Size) +
           ", \"precision\": " + std::to_string(o.Precision) + ", \"scale\": " + std::to_string(o.Scale) +
           ", \"default\": " + Quoted(o.DefaultValue) + ", \"nullable\": " + Bool(o.Nullable) +
           ", \"primaryKey\": " + Bool(o.PrimaryKey) + ", \"domain\": " + Quoted(field.DataType->Domain) +
           ", \"position\": " + std::to_string(o.Position);
    // These three keys are missing for other type codes, so a reader must treat them as optional.
    if (field.DataType->Code == 10)
      out += ", \"generator\": " + Quoted(o.Generator) + ", \"start\": " + std::to_string(o.Start) +
             ", \"increment\": " + std::to_string(o.Increment);
    out += "}";
  }
  // An empty list closes on the same line as [], a filled one on a line of its own.
  out += table.Fields.empty() ? "],\n" : "\n  ],\n";
  out += "  \"indexes\": [";
  // Serves twice: it holds back the comma before the first item and, after the loop, tells whether
  // the list was empty.
  bool first = true;
  for (TDBIndexDefinition *index : table.Indexes) {
    out += std::string(first ? "" : ",") + "\n    {";
    first = false;
    if (index->ConstraintKind.empty())
      out += "\"name\": " + Quoted(index->Name) + ", ";
    out += "\"constraint\": " + Quoted(index->ConstraintKind) + ", \"unique\": " + Bool(index->Unique) +
           ", \"ascending\": " + Bool(index->Ascending) + ", \"fields\": " + NameList(index->Fields) + "}";
  }
  out += first ? "],\n" : "\n  ],\n";
  out += "  \"foreignKeys\": [";
  first = true;
  for (TDBForeignKeyConstraint *key : table.ForeignKeys) {
    // The bracket opened here is closed by the literal that starts the "update" key below.
    std::string referenced = "[";
    for (int i = 0; i < key->ReferencedFields.Count(); ++i)
      referenced += (i ? ", " : "") + Quoted(key->ReferencedFields[i]);
    out += std::string(first ? "" : ",") + "\n    {\"fields\": " + NameList(key->Fields) +
           ", \"table\": " + Quoted(key->ReferencedTable) + ", \"referenced\": " + referenced +
           "], \"update\": " + Quoted(key->UpdateRule) + ", \"delete\": " + Quoted(key->DeleteRule) + "}";
    first = false;
  }
  out += first ? "],\n" : "\n  ],\n";
  out += "  \"checks\": [";
  first = true;
  for (TDBCheckConstraint *check : table.Checks) {
    out += std::string(first ? "" : ",") + "\n    {\"field\": " +
           Quoted(check->Field ? check->Field->GetDBName() : std::string()) + ", \"kind\": " + Quoted(check->Kind) +
           ", \"rule\": " + Quoted(check->Rule) + "}";
    first = false;
  }
  // No comma here, as JSON allows none after the last member.
  out += first ? "]\n" : "\n  ]\n";
  return out + "}\n";
}

} // namespace bravel::database
