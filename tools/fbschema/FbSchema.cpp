// Prints the definition of every user table of a Firebird database as JSON,
// read through the environment's Firebird driver, and the names of its views.
// Usage: bravel_fbschema [--engine <folder>] [--prepare] <database> [user [password]]
//   --engine   run the embedded engine from <folder>/root, <folder>/lock and
//              <folder>/tmp (the root is made when missing)
//   --prepare  only make the engine folders
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/DefinitionJSON.h"
#include "database/Definitions.h"
#include "foundation/BRClasses.h"
#include "platform/firebird/EmbeddedEngine.h"

int main(int argc, char **argv) {
  using namespace bravel;
  std::string engine, file, user, password;
  bool prepareOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--engine") && i + 1 < argc)
      engine = argv[++i];
    else if (!std::strcmp(argv[i], "--prepare"))
      prepareOnly = true;
    else if (file.empty())
      file = argv[i];
    else if (user.empty())
      user = argv[i];
    else
      password = argv[i];
  }
  if (file.empty() && !prepareOnly) {
    std::fprintf(stderr, "usage: %s [--engine <folder>] [--prepare] <database> [user [password]]\n", argv[0]);
    return 2;
  }
  try {
    if (!engine.empty()) {
      firebird::PrepareRootFolder(engine + "/root");
      firebird::UseEngineFolders(engine + "/root", engine + "/lock", engine + "/tmp");
    }
    if (prepareOnly)
      return 0;
    database::RegisterFirebirdDriver();
    database::TDatabase handle(std::make_unique<database::TDBAddress>(database::FirebirdDriverID, file, user, password),
                               false, "", "", false, true, false, "");
    if (!handle.IsConnected())
      throw std::runtime_error("Cannot open database \"" + file + "\"");
    foundation::TBRStringList tables, views;
    handle.GetTableNames(tables, true, false);
    handle.GetImplementation()->GetQueryNames(views, false, true);
    std::string out = "{\n\"tables\": [\n";
    for (int i = 0; i < tables.Count(); ++i) {
      database::TDBTableDefinition table(&handle, tables[i]);
      handle.LoadTableDefinition(table, false, true);
      std::string json = database::TableDefinitionJSON(table);
      json.pop_back();
      out += json + (i + 1 < tables.Count() ? ",\n" : "\n");
    }
    out += "],\n\"views\": [";
    for (int i = 0; i < views.Count(); ++i)
      out += std::string(i ? ", " : "") + "\"" + views[i] + "\"";
    out += "]\n}\n";
    std::fputs(out.c_str(), stdout);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
