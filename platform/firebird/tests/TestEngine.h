// Test helper: the embedded engine under the build folder and a fresh work
// folder per test process.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/firebird/EmbeddedEngine.h"

namespace bravel::firebird::testing {

// The work folders this process made; removed when it ends, so that a run
// of the suite (one process per test) leaves no databases behind.
struct TTestEngineFolders {
  std::vector<std::string> Folders;
  ~TTestEngineFolders() {
    std::error_code ignored;
    for (const std::string &folder : Folders)
      std::filesystem::remove_all(folder, ignored);
  }
};

inline TTestEngineFolders &TestEngineFolders() {
  static TTestEngineFolders folders;
  return folders;
}

// Points the engine at build/temp/firebird and answers a new empty folder
// for this process's databases.
inline std::string PrepareTestEngine(const std::string &name) {
  std::string base = std::string(BRAVEL_BINARY_DIR) + "/temp/firebird";
  PrepareRootFolder(base + "/root");
  UseEngineFolders(base + "/root", base + "/lock", base + "/tmp");
  std::string folder = base + "/" + name + "-" + std::to_string(getpid());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  TestEngineFolders().Folders.push_back(folder);
  return folder;
}

} // namespace bravel::firebird::testing
