// Saves one record of a folder project again and again, each time as a new
// version, and prints "saved N" after each save.
// Usage: bravel_folderstorewriter <project file> <record id> [count]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/StorageRecord.h"

namespace {

// The server code of a version: large enough that a kill often lands while
// the file is being written.
std::string VersionText(long version) {
  std::string line = "// version " + std::to_string(version) + "\r\n";
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += line;
  return text;
}

} // namespace

int main(int argc, char **argv) {
  using namespace bravel::database;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <project file> <record id> [count]\n", argv[0]);
    return 2;
  }
  long count = argc > 3 ? std::atol(argv[3]) : -1;
  try {
    RegisterFileSystemDrivers();
    TBVSDatabase database(std::make_unique<TDBAddress>(ProjectFileSystemDriverID, argv[1]), false, false);
    for (long version = 1; count < 0 || version <= count; ++version) {
      TStorageRecord record("", argv[2], &database, "utf-8", true, smReadWrite);
      record.Description = "version " + std::to_string(version);
      std::string text = VersionText(version);
      record.Data(sdServerCode)->Write(text.data(), int32_t(text.size()));
      record.Save();
      std::printf("saved %ld\n", version);
      std::fflush(stdout);
    }
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
