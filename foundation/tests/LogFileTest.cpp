// Tests of the daily log file.
#include "foundation/LogFile.h"

#include "foundation/Folders.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bravel::foundation {
namespace {

namespace fs = std::filesystem;
using testing::TScopedEnv;
using testing::ReadTextFile;
using testing::TScratchFolder;

// A clock the test sets.
std::atomic<double> GNow{0};
// Gives the log a time that moves only when a test sets it. The value is atomic because writer
// threads may ask for it at the same time.
rtl::TDateTime TestClock() { return GNow.load(); }

class LogFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    FEnv.Set("XDG_DATA_HOME", FData.Path().c_str());
    // A leap day just before midnight. The 900 milliseconds show that stamps are cut and not
    // rounded: the first entry reads 23:59:58.
    GNow = rtl::EncodeDateTime(2024, 2, 29, 23, 59, 58, 900);
  }
  std::string LogFolder() const { return FData / "Bravel WQ/Log/"; }
  TScratchFolder FData;
  TScopedEnv FEnv;
};

TEST_F(LogFileTest, AppendsTimeStampedLinesToTheFileOfTheDay) {
  TLogFile log(TestClock);
  log.WriteLine("first");
  GNow = rtl::EncodeDateTime(2024, 2, 29, 23, 59, 59, 0);
  log.WriteLine("second: with \"quotes\"");
  const std::string day = LogFolder() + "Bravel_2024-02-29.log";
  // The file name follows the clock, so it is the February file until GNow passes midnight.
  EXPECT_EQ(log.FileName(), day);
  EXPECT_EQ(ReadTextFile(day), "23:59:58: first\r\n23:59:59: second: with \"quotes\"\r\n");
  // After midnight the next entry starts the next day's file.
  GNow = rtl::EncodeDateTime(2024, 3, 1, 0, 0, 1, 0);
  log.WriteLine("third");
  EXPECT_EQ(ReadTextFile(LogFolder() + "Bravel_2024-03-01.log"), "00:00:01: third\r\n");
  EXPECT_EQ(LogTimeStamp(rtl::EncodeDateTime(2024, 1, 2, 7, 8, 9, 999)), "07:08:09");
}

TEST_F(LogFileTest, ConcurrentWritersNeverSplitALine) {
  TLogFile log(TestClock);
  constexpr int Writers = 8;
  constexpr int Lines = 250;
  std::vector<std::thread> writers;
  for (int w = 0; w < Writers; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < Lines; ++i)
        log.WriteLine("writer " + std::to_string(w) + " line " + std::to_string(i) + " " + std::string(100, 'x'));
    });
  // The file is read only after every writer has finished.
  for (std::thread &writer : writers)
    writer.join();
  const std::string text = ReadTextFile(log.FileName());
  std::set<std::string> seen;
  // The clock stands still here, so one fixed stamp fits every line. The single \d for the writer
  // allows at most ten of them.
  const std::regex line("23:59:58: (writer \\d line \\d+) x{100}");
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::smatch match;
    const std::string entry = text.substr(start, end - start);
    ASSERT_TRUE(std::regex_match(entry, match, line)) << entry;
    seen.insert(match[1]);
  }
  // Nothing may follow the last line end, so no entry is left incomplete.
  EXPECT_EQ(start, text.size());
  // 8 * 250 = 2000 different entries, so none was lost or overwritten.
  EXPECT_EQ(seen.size(), size_t(Writers * Lines));
}

TEST_F(LogFileTest, AWriteErrorReachesTheCallerAndTheNextEntrySucceeds) {
  TLogFile log(TestClock);
  const std::string day = LogFolder() + "Bravel_2024-02-29.log";
  // A folder with the log file's name makes opening it fail, whatever rights the user running the
  // test has.
  fs::create_directories(day);
  try {
    log.WriteLine("lost");
    ADD_FAILURE() << "no error";
  } catch (const rtl::EInOutError &e) {
    EXPECT_EQ(e.Message(), "Cannot write the log file \"" + day + "\". Is a directory");
  }
  // Clears the way again. The same log object then writes "kept" alone: the failed entry is not
  // held back for later.
  fs::remove(day);
  log.WriteLine("kept");
  EXPECT_EQ(ReadTextFile(day), "23:59:58: kept\r\n");
}

} // namespace
} // namespace bravel::foundation
