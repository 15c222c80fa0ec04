// Prints page size, on-disk structure, dialect and character set of a
// Firebird database, opened through the environment's Firebird driver.
// Usage: bravel_fbinfo [--engine <folder>] [--trace] [--prepare] <database> [user [password]]
//   --engine   run the embedded engine from <folder>/root, <folder>/lock and
//              <folder>/tmp (the root is made when missing)
//   --trace    print the connection trace (attachments) to standard error
//   --prepare  only make the engine folders
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "database/DBFireBird_IBO.h"
#include "foundation/ServiceRegistry.h"
#include "database/Database.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/firebird/Monitor.h"

int main(int argc, char **argv) {
  using namespace bravel;
  std::string engine, file, user, password;
  bool trace = false, prepareOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--engine") && i + 1 < argc)
      engine = argv[++i];
    else if (!std::strcmp(argv[i], "--trace"))
      trace = true;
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
    std::fprintf(stderr, "usage: %s [--engine <folder>] [--trace] [--prepare] <database> [user [password]]\n", argv[0]);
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
    if (trace) {
      static struct TStandardErrorMonitor : database::TSQLMonitor {
        void Write(const std::string &text) override { std::fputs(text.c_str(), stderr); }
      } monitor;
      foundation::RegisterService<database::TSQLMonitor>(&monitor);
      handle.SetTraceOptions(1, "Connection=true");
      handle.Disconnect(false);
      handle.Connect(false);
      handle.SetTraceOptions(0, "");
    }
    auto properties = handle.GetProperties();
    if (!properties)
      throw std::runtime_error("Cannot open database \"" + file + "\"");
    std::printf("Page size: %d\n", properties->PageSize);
    for (const auto &[name, value] : properties->Extra)
      if (name == "ODSVersion")
        std::printf("ODS: %s\n", value.c_str());
    std::printf("Dialect: %d\n", properties->SQLDialect);
    std::printf("Character set: %s\n", handle.GetCharacterSet().c_str());
    std::printf("Connection character set: %s\n", properties->CharacterSet.c_str());
    for (const auto &[name, value] : properties->Extra)
      if (name != "ODSVersion")
        std::printf("%s: %s\n", name.c_str(), value.c_str());
    std::printf("Sweep interval: %d\n", properties->SweepInterval);
    std::printf("Forced writes: %d\n", properties->ForcedWrites);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
