// Prints the query model, the display SQL and the database SQL of query
// texts read against a Firebird database; with a table of queries it also
// runs every database SQL and compares the result columns with the ports.
// Usage: bravel_sqlmodel [--engine <folder>] [--prepare] [--reserved <file>]
//                        [--table <queries file>] <database> [query text]
//   --engine    run the embedded engine from <folder>/root, /lock and /tmp
//   --prepare   only make the engine folders
//   --reserved  the reserved-word file of the reader
//   --table     the blocks of a queries file (see tools/sqlmodel/queries.txt)
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler/frontend/BravelSyntax.h"
#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/FBDataSet.h"
#include "database/query/QueryServices.h"
#include "database/query/SQLObjects.h"
#include "dbdesign/SQLModelDump.h"
#include "dbdesign/SQLReader.h"
#include "foundation/BRUtils.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace {

using namespace bravel;
using database::query::TSQLQuery;

// The reader, and the stored queries of the table as the open project's.
class TToolServices : public database::query::TQueryServices {
public:
  std::unique_ptr<database::query::TSQLAbstractSelect> ParseSelect(database::TDatabase *database,
                                                                   database::query::TSQLObject *owner,
                                                                   const std::string &text) override {
    return dbdesign::ParseSQLSelect(database, owner, text);
  }
  // Hands back the text of a stored query through sql, with queryKind set to 0. The name asked for
  // is trimmed, the stored one is compared as it stands. When nothing matches, both output
  // arguments keep the values the caller gave them.
  bool FindProjectQuery(const std::string &name, std::string &sql, int &queryKind) override {
    // Walks the whole map instead of using find, because names are matched by IsSameText and not
    // by the exact order of the map keys.
    for (const auto &[stored, text] : Stored)
      if (foundation::IsSameText(stored, rtl::Trim(name))) {
        sql = text;
        queryKind = 0;
        return true;
      }
    return false;
  }
  // Filled by main from the "stored " blocks before the first query is described, keyed by the
  // rest of the block title.
  std::map<std::string, std::string> Stored;
};

// Drops each carriage return and the line feeds at the end, so "a\r\nb\r\n" becomes "a\nb" and the
// caller can add exactly one line end of its own.
std::string Lines(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r')
      out += c;
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

// A port stands for a result column of its own name, or of the name after
// its qualifier; numbered duplicates and computed columns name nothing.
bool PortNamesColumn(const std::string &port, const std::string &column) {
  // rfind with position 0 is a prefix test: a port whose name starts with "Exp" is accepted for
  // whatever column stands at its place.
  if (foundation::IsSameText(port, column) || port.rfind("Exp", 0) == 0)
    return true;
  const size_t dot = port.rfind('.');
  std::string tail = dot == std::string::npos ? port : port.substr(dot + 1);
  if (foundation::IsSameText(tail, column))
    return true;
  // For the port "T.NAME_1" the tail is "NAME_1", and cutting at the last underscore leaves "NAME"
  // to compare with the column.
  const size_t underscore = tail.rfind('_');
  return underscore != std::string::npos && foundation::IsSameText(tail.substr(0, underscore), column);
}

// Runs the SQL over a connection of its own, separate from the handle the model was read with.
// Errors are not caught here: they reach Describe, which puts them after the sections already
// built.
std::string RunOnDatabase(const std::string &file, const std::string &sql, TSQLQuery &query) {
  firebird::TConnection connection({file, "SYSDBA", "", "UTF8"});
  connection.Open();
  // The order of declaration matters: locals are destroyed in reverse, so the statement goes
  // before its transaction and the transaction before its connection.
  firebird::TTransaction transaction(connection);
  // Parameters are named in the model's SQL; the engine takes them by
  // position, as the driver's data sets give them (null here).
  std::vector<std::string> parameters;
  // The call also fills parameters, whose size then tells the loop below how many positions to set
  // to null.
  firebird::TStatement statement(transaction, database::PositionalParameters(sql, parameters));
  for (size_t i = 0; i < parameters.size(); ++i)
    statement.SetNull(int(i));
  statement.Execute();
  int rows = 0;
  while (statement.Fetch())
    ++rows;
  std::string text = "columns:";
  for (int i = 0; i < statement.ColumnCount(); ++i)
    text += " [" + statement.ColumnDescription(i).Alias + "]";
  text += "\nrows: " + std::to_string(rows);
  // The counts are compared first, which also keeps the index into Ports in range: with 3 columns
  // and 2 ports match is false and the loop never starts.
  bool match = statement.ColumnCount() == int(query.Ports.size());
  for (int i = 0; match && i < statement.ColumnCount(); ++i)
    match = PortNamesColumn(query.Ports[size_t(i)]->Name, statement.ColumnDescription(i).Alias);
  // A mismatch only shows in the text; it does not change the exit code of the tool.
  text += match ? "\nthe columns are the ports" : "\nTHE COLUMNS ARE NOT THE PORTS";
  return text;
}

// Builds the report of one query text. An exception becomes an error section after whatever was
// already added, so one failing block does not stop the rest of the table.
std::string Describe(database::TDatabase &handle, const std::string &file, const std::string &text, bool run) {
  std::string out;
  try {
    TSQLQuery query(&handle, "Query", nullptr);
    query.Load(text, false);
    if (!query.Select)
      return "no model\n";
    // Made before anything is added to the report, so if it throws, the report holds the error
    // section alone.
    const std::string databaseSQL = query.GetSQL(true, true);
    std::vector<dbdesign::TSQLWarning> warnings;
    // A second parse of the same text, made for its warnings; the select it returns is dropped.
    dbdesign::ParseSQLSelect(&handle, nullptr, text, warnings);
    for (const dbdesign::TSQLWarning &warning : warnings)
      out += "--- warning " + std::to_string(warning.Line) + ":" + std::to_string(warning.Column) + "\n" +
             warning.Message + "\n";
    out += "--- model\n" + dbdesign::DumpSQLModel(query);
    out += "--- display\n" + Lines(query.GetSQL(false, false)) + "\n";
    out += "--- database\n" + Lines(databaseSQL) + "\n";
    if (run)
      out += "--- run\n" + RunOnDatabase(file, databaseSQL, query) + "\n";
  } catch (const std::exception &error) {
    out += "--- error\n" + std::string(error.what()) + "\n";
  }
  return out;
}

struct TBlock {
  std::string Title;
  std::string Text;
};

// Lines before the first title, blank lines and lines with # in the first column are left out;
// other lines keep their indentation. "=== stored Q1", "select A", "", "from T" give the title
// "stored Q1" and the text "select A\nfrom T".
std::vector<TBlock> ReadBlocks(const std::string &fileName) {
  rtl::TStringList lines;
  lines.LoadFromFile(fileName);
  std::vector<TBlock> blocks;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Get(i);
    if (line.rfind("=== ", 0) == 0) {
      blocks.push_back({line.substr(4), {}});
    } else if (!blocks.empty() && !rtl::Trim(line).empty() && line[0] != '#') {
      std::string &text = blocks.back().Text;
      text += (text.empty() ? "" : "\n") + line;
    }
  }
  return blocks;
}

} // namespace

int main(int argc, char **argv) {
  std::string engine, file, text, table, reserved;
  bool prepareOnly = false;
  // An option that needs a value but comes last fails its test and is taken as a plain argument.
  // The first plain argument is the database; of the later ones the last becomes the query text.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--engine") && i + 1 < argc)
      engine = argv[++i];
    else if (!std::strcmp(argv[i], "--prepare"))
      prepareOnly = true;
    else if (!std::strcmp(argv[i], "--reserved") && i + 1 < argc)
      reserved = argv[++i];
    else if (!std::strcmp(argv[i], "--table") && i + 1 < argc)
      table = argv[++i];
    else if (file.empty())
      file = argv[i];
    else
      text = argv[i];
  }
  if (!prepareOnly && (file.empty() || (text.empty() && table.empty()))) {
    std::fprintf(stderr, "usage: %s [--engine <folder>] [--prepare] [--reserved <file>] [--table <queries>] "
                         "<database> [query text]\n",
                 argv[0]);
    return 2;
  }
  try {
    if (!engine.empty()) {
      firebird::PrepareRootFolder(engine + "/root");
      firebird::UseEngineFolders(engine + "/root", engine + "/lock", engine + "/tmp");
    }
    // Leaves before the database is opened, which is why the check above asks for no database or
    // query with --prepare.
    if (prepareOnly)
      return 0;
    if (!reserved.empty())
      compiler::frontend::SetReservedWordsFile(reserved);
    TToolServices services;
    // The service is registered by address, so services has to stay alive for as long as queries
    // may look it up.
    foundation::RegisterService<database::query::TQueryServices>(&services);
    database::RegisterFirebirdDriver();
    database::TDatabase handle(std::make_unique<database::TDBAddress>(database::FirebirdDriverID, file, "", ""),
                               false, "", "", false, true, false, "");
    if (!handle.IsConnected())
      throw std::runtime_error("Cannot open database \"" + file + "\"");
    std::string out;
    if (!table.empty()) {
      const std::vector<TBlock> blocks = ReadBlocks(table);
      // Stored queries are collected in a pass of their own, so a block may use one that stands
      // further down the file. "stored " is 7 characters, hence substr(7); of two blocks with the
      // same title the later one wins.
      for (const TBlock &block : blocks)
        if (block.Title.rfind("stored ", 0) == 0)
          services.Stored[block.Title.substr(7)] = block.Text;
      for (const TBlock &block : blocks)
        if (block.Title.rfind("stored ", 0) != 0)
          out += "=== " + block.Title + "\n" + block.Text + "\n" + Describe(handle, file, block.Text, true) + "\n";
    } else {
      // A single query text is only described, not run.
      out = Describe(handle, file, text, false);
    }
    // The report is printed in one go at the end, so an exception that reaches the handler below
    // leaves standard output empty.
    std::fputs(out.c_str(), stdout);
    foundation::UnregisterService<database::query::TQueryServices>();
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
