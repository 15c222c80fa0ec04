// A folder-project record saved in a loop and killed with SIGKILL reopens
// as a whole version, never torn.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/StorageRecord.h"
#include "platform/rtl/StringList.h"

namespace bravel::database {
namespace {

namespace fs = std::filesystem;

// Starts the writer, waits for the given number of saves and kills it.
void KillWriterAfter(const std::string &projectFile, const std::string &key, int saves) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The writer's standard output becomes the pipe, and each line read from it counts as one
    // finished save.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::string tool = std::string(BRAVEL_BINARY_DIR) + "/tools/folderstorewriter/bravel_folderstorewriter";
    execl(tool.c_str(), tool.c_str(), projectFile.c_str(), key.c_str(), (char *)nullptr);
    // Reached only when execl fails. _exit ends the child without running the exit handlers or
    // flushing the buffers copied from the test process.
    _exit(127);
  }
  // Without this the parent would itself hold the pipe open, and fgets would never see the end if
  // the writer died early.
  close(out[1]);
  FILE *lines = fdopen(out[0], "r");
  char buffer[64];
  int seen = 0;
  while (seen < saves && fgets(buffer, sizeof buffer, lines))
    ++seen;
  // The writer is not told to pause, so the signal can land in the middle of the next save.
  kill(pid, SIGKILL);
  int status = 0;
  // Waiting makes sure the writer is gone before the caller opens the same project.
  waitpid(pid, &status, 0);
  fclose(lines);
  ASSERT_EQ(seen, saves) << "the writer stopped early";
  EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(FolderStoreKillTest, EveryKillLeavesAWholeVersion) {
  std::string folder = std::string(BRAVEL_BINARY_DIR) + "/temp/folderstore-kill-" + std::to_string(getpid());
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string projectFile = folder + "/Shop.bvp";
  std::ofstream(projectFile) << "";
  RegisterFileSystemDrivers();
  // The folder is kept between rounds, so each writer starts on whatever the previous kill left
  // behind.
  for (int saves : {1, 2, 3, 5, 8}) {
    SCOPED_TRACE(saves);
    KillWriterAfter(projectFile, "Page.bpg", saves);
    TBVSDatabase database(std::make_unique<TDBAddress>(ProjectFileSystemDriverID, projectFile), false, false);
    TStorageRecord record("", "Page.bpg", &database, "utf-8", true, smReadWrite);
    ASSERT_TRUE(database.LoadRecord("", "Page.bpg", record));
    ASSERT_EQ(record.Description.rfind("version ", 0), 0u) << record.Description;
    long version = std::stol(record.Description.substr(8));
    // The writer may finish more saves between its last counted line and the kill, so the version
    // can be higher than the count.
    EXPECT_GE(version, saves);
    // The code is one line repeated 20000 times. Version 7 gives a line of 14 bytes, so 280000
    // bytes in all. Versions with equally many digits have equal sizes, which is why the first and
    // last lines are compared as well.
    std::string line = "// version " + std::to_string(version) + "\r\n";
    foundation::TBRMemoryStream *code = record.Data(sdServerCode);
    std::string text(static_cast<const char *>(code->Memory()), size_t(code->Size()));
    ASSERT_EQ(text.size(), line.size() * 20000);
    EXPECT_EQ(text.substr(0, line.size()), line);
    EXPECT_EQ(text.substr(text.size() - line.size()), line);
    rtl::TStringList packages, keys;
    database.ListStoredItems(packages, keys);
    // A leftover of an interrupted save that showed up as an item would fail here.
    EXPECT_EQ(keys.CommaText(), "Shop.bvp,Page.bpg");
  }
  ClearDriverRegistry();
  fs::remove_all(folder);
}

} // namespace
} // namespace bravel::database
