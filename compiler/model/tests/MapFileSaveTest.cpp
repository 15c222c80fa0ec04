// The map file is saved whole or not at all.
#include "compiler/model/tests/MapFixture.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/tests/SaveFaultLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace bravel::compiler::model::test {
namespace {

namespace fs = std::filesystem;

// Runs the save through RunSaveFaultLoop against a file that holds "old map". For each failed save
// the second lambda checks the message, the untouched old bytes and that the folder still has one
// entry, so no half-written or temporary file stays behind. Afterwards the file must hold
// something new, which shows that a save finally got through.
TEST_F(MapFixture, AMapFileSaveThatFailsKeepsTheOldFile) {
  // The process id keeps test processes that run at once out of each other's folder, which the
  // entry counts rely on.
  const fs::path folder = fs::path(::testing::TempDir()) / ("smp-save-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "Project.Smp").string();
  rtl::WriteFileBytes(file, "old map");
  for (int i = 0; i < 2000; ++i)
    FSymbols->Intern("Symbol" + std::to_string(i));
  const int failures = rtl::RunSaveFaultLoop([&] { FMap->SaveToFile(file); },
                                             [&](const std::string &message) {
                                               EXPECT_EQ(message,
                                                         "Cannot create file \"" + file + "\". Input/output error");
                                               EXPECT_EQ(rtl::ReadFileBytes(file), "old map");
                                               EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
                                             });
  EXPECT_GE(failures, 3);
  EXPECT_NE(rtl::ReadFileBytes(file), "old map");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
  fs::remove_all(folder);
}

} // namespace
} // namespace bravel::compiler::model::test
