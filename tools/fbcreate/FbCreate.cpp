// Makes a Firebird database through the environment's driver: an
// application database (.Bvd, with the function library's declarations) or
// a project store (.bvs), with or without the storage table, and, when
// asked, a synchronised table with its shadow table and system triggers.
// Usage: bravel_fbcreate [--engine <folder>] [--udf <library>] [--kind bvd|bvs]
//          [--charset <set>] [--store] [--replace]
//          [--sync-table <name> <create statement>] <database>
//   --engine      run the embedded engine from <folder>/root, lock and tmp
//   --udf         the function library the engine's UDF folder gets
//   --charset     the database's Firebird character set (default UTF8)
//   --store       make the storage table
//   --replace     replace an existing file (else it is refused)
//   --sync-table  run the statement, then bring the table under the
//                 environment's control as a synchronised table
//   --help        the usage; an unknown or incomplete option gives it on
//                 standard error with exit code 2, and "--" ends the options
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/rtl/Exception.h"

namespace {

using namespace bravel;

// A project is open for the tool's tables; their blocks live in memory.
class TToolServices : public database::TDatabaseServices {
public:
  void WriteToOutputPanel(const std::string &text) override { std::cout << text << "\n"; }
  void ShowError(const std::string &text) override { std::cerr << text << "\n"; }
  bool ProjectIsOpen() override { return true; }
  bool GetItemExtensionText(bool query, const std::string &name, std::string &text) override {
    auto found = FBlocks.find((query ? "Q:" : "T:") + name);
    if (found == FBlocks.end())
      return false;
    text = found->second;
    return true;
  }
  void SetItemExtensionText(bool query, const std::string &name, const std::string &text) override {
    FBlocks[(query ? "Q:" : "T:") + name] = text;
  }

private:
  std::map<std::string, std::string> FBlocks;
};

std::string MessageOf(const std::exception &error) {
  if (auto *exception = dynamic_cast<const rtl::Exception *>(&error))
    return exception->Message();
  return error.what();
}

} // namespace

int Usage(const char *program, bool asked) {
  std::fprintf(asked ? stdout : stderr,
               "usage: %s [--engine <folder>] [--udf <library>] [--kind bvd|bvs] [--charset <set>] [--store] "
               "[--replace] [--sync-table <name> <create statement>] <database>\n",
               program);
  return asked ? 0 : 2;
}

int main(int argc, char **argv) {
  std::string engine, udf, kind = "bvd", charset = "UTF8", file, syncTable, syncSQL;
  bool store = false, replace = false;
  for (int i = 1; i < argc; ++i) {
    // Options are only options: "--help" and an unknown or incomplete one
    // give the usage rather than name a database; "--" ends the options.
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
      return Usage(argv[0], true);
    if (!std::strcmp(argv[i], "--") && i + 1 < argc && file.empty()) {
      file = argv[++i];
      continue;
    }
    if (!std::strcmp(argv[i], "--engine") && i + 1 < argc)
      engine = argv[++i];
    else if (!std::strcmp(argv[i], "--udf") && i + 1 < argc)
      udf = argv[++i];
    else if (!std::strcmp(argv[i], "--kind") && i + 1 < argc)
      kind = argv[++i];
    else if (!std::strcmp(argv[i], "--charset") && i + 1 < argc)
      charset = argv[++i];
    else if (!std::strcmp(argv[i], "--store"))
      store = true;
    else if (!std::strcmp(argv[i], "--replace"))
      replace = true;
    else if (!std::strcmp(argv[i], "--sync-table") && i + 2 < argc) {
      syncTable = argv[++i];
      syncSQL = argv[++i];
    } else if (argv[i][0] == '-' || !file.empty())
      return Usage(argv[0], false);
    else
      file = argv[i];
  }
  if (file.empty() || (kind != "bvd" && kind != "bvs"))
    return Usage(argv[0], false);
  TToolServices services;
  foundation::RegisterService<database::TDatabaseServices>(&services);
  int status = 0;
  try {
    if (!engine.empty()) {
      firebird::PrepareRootFolder(engine + "/root", udf);
      firebird::UseEngineFolders(engine + "/root", engine + "/lock", engine + "/tmp");
    }
    database::RegisterFirebirdDriver();
    bool bvd = kind == "bvd";
    database::TDatabase handle(std::make_unique<database::TDBAddress>(database::FirebirdDriverID, file, "SYSDBA", ""),
                               false, bvd ? "BRN$RESOURCES" : "BRN$BVS_PRJITEMS", bvd ? "BVD" : "BVS", store, !bvd,
                               false, "", true);
    handle.CreateNewDatabase(store, charset, replace);
    if (!syncTable.empty()) {
      auto &driver = dynamic_cast<database::TDBFireBird_IBO &>(*handle.GetImplementation());
      driver.ExecuteStatement(syncSQL);
      database::TDBTableDefinition table(&handle, syncTable);
      handle.LoadTableDefinition(table, false, true);
      table.Synchronized = true;
      if (!handle.UpdateTable(table, 0))
        status = 1;
    }
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", MessageOf(error).c_str());
    status = 1;
  }
  foundation::UnregisterService<database::TDatabaseServices>();
  return status;
}
