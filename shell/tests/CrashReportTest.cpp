/*
 * Checks crash reports from the signal to the request that sends them. Real crashes run in a
 * forked child, which writes its raw report into a folder that the parent then searches, reads and
 * marks as seen. Other tests write damaged files by hand, build the request from fixed data, or
 * look at the stack and module texts of the running test program.
 */
#include "shell/CrashReport.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace bravel::shell {

namespace {

// The folder is emptied on each call, so every case of a loop starts without reports. Its name
// ends in a slash because callers append file names directly.
std::string TestFolder() {
  const std::string folder = BRAVEL_BINARY_DIR "/shell/test-crash/" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/";
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Runs the crash in a child with the handlers installed; the signal that
// ended it.
int CrashInChild(const std::string &folder, void (*crash)()) {
  // Only the child dies of the crash, and the handlers are installed there alone, so the test
  // program's own signal handling stays as it was.
  const pid_t child = fork();
  if (child == 0) {
    InstallFatalSignalHandlers(folder);
    crash();
    // Reached only if the crash function returns. _exit ends the child without running the exit
    // handlers it inherited from the parent, and CrashInChild then returns 0, which matches no
    // expected signal.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void Fault() {
  // Volatile obliges the compiler to keep the write.
  volatile int *nowhere = nullptr;
  *nowhere = 1;
}

void Abort() { std::abort(); }

} // namespace

TEST(CrashReport, FatalSignalsLeaveARawReportAndStillEndTheProcess) {
  struct Case {
    const char *Name;
    void (*Crash)();
    int Signal;
  };
  const Case cases[] = {{"fault", Fault, SIGSEGV}, {"abort", Abort, SIGABRT}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = TestFolder();
    // The handler must write its report and still let the process end by the same signal, so that
    // whoever waits for it sees a crash.
    EXPECT_EQ(CrashInChild(folder, c.Crash), c.Signal);
    const std::vector<std::string> reports = PendingCrashReports(folder);
    ASSERT_EQ(reports.size(), 1u);
    TCrashReport report;
    ASSERT_TRUE(ReadCrashReport(reports[0], report));
    EXPECT_EQ(report.Signal, c.Signal);
    EXPECT_EQ(report.SignalName, SignalName(c.Signal));
    EXPECT_TRUE(report.Complete);
    EXPECT_NE(report.Text.find("Stack:\n"), std::string::npos);
    if (c.Signal == SIGSEGV) {
      // The write went through a null pointer, so that is the address reported.
      EXPECT_EQ(report.Address, "0x0");
    }
    // Offered once: the next look finds nothing.
    SetCrashReportSeen(reports[0]);
    EXPECT_TRUE(PendingCrashReports(folder).empty());
    // Marking a report as seen moves it to the Seen subfolder and does not delete it.
    EXPECT_TRUE(fs::exists(folder + "Seen/" + fs::path(reports[0]).filename().string()));
  }
}

TEST(CrashReport, DamagedOrCutReportsAreToldApart) {
  const std::string folder = TestFolder();
  std::ofstream(folder + "crash-1.txt") << "not a report at all";
  std::ofstream(folder + "crash-2.txt") << "Bravel crash report\nSignal: 11 SIGSEGV\nStack:\n./bravel(+0x12";
  std::ofstream(folder + "notes.txt") << "Bravel crash report\n";
  const std::vector<std::string> reports = PendingCrashReports(folder);
  // Files are chosen by name and not by content: notes.txt is passed over although it starts like
  // a report, while the unreadable crash-1.txt is listed.
  ASSERT_EQ(reports.size(), 2u);
  TCrashReport report;
  EXPECT_FALSE(ReadCrashReport(reports[0], report));
  // A report cut off in the middle of its stack is still readable. It keeps its signal and is only
  // marked as not complete.
  ASSERT_TRUE(ReadCrashReport(reports[1], report));
  EXPECT_EQ(report.Signal, 11);
  EXPECT_FALSE(report.Complete);
  EXPECT_FALSE(ReadCrashReport(folder + "missing.txt", report));
}

TEST(CrashReport, TheRequestCutsClassAndMessageAndWritesUtc) {
  TExceptionReportData data;
  data.When = 1797541509; // 2026-12-17 21:05:09 UTC
  data.ExceptionClass = std::string(200, 'C');
  // 300 characters, the last 100 of them two bytes each.
  data.ExceptionMessage = std::string(200, 'm');
  for (int i = 0; i < 100; ++i)
    data.ExceptionMessage += "\xC3\xA9";
  data.Address = 4096;
  data.Stack = "a < b & c";
  data.Version = "3.0";
  const std::string request = ReportExceptionRequest(data);
  EXPECT_NE(request.find("<DateTime>2026-12-17T21:05:09Z</DateTime>"), std::string::npos);
  EXPECT_NE(request.find("<ExceptionClass>" + std::string(128, 'C') + "</ExceptionClass>"), std::string::npos);
  std::string message = std::string(200, 'm');
  // The limit is 256 characters and not bytes: 200 + 56 two-byte ones, 312 bytes in all. A cut by
  // bytes would keep fewer of them.
  for (int i = 0; i < 56; ++i)
    message += "\xC3\xA9";
  EXPECT_NE(request.find("<ExceptionMessage>" + message + "</ExceptionMessage>"), std::string::npos);
  EXPECT_NE(request.find("<Address>4096</Address>"), std::string::npos);
  // The stack is free text, so its markup characters must be escaped to keep the XML well formed.
  EXPECT_NE(request.find("<Stack>a &lt; b &amp; c</Stack>"), std::string::npos);
  EXPECT_NE(request.find("<ReportException xmlns=\"http://tempuri.org/\">"), std::string::npos);
  // The members in their order.
  EXPECT_LT(request.find("<DateTime>"), request.find("<ExceptionClass>"));
  EXPECT_LT(request.find("<ActiveControls>"), request.find("<Version>3.0</Version>"));
}

TEST(CrashReport, TheStackNamesFunctionsAndTheModulesTheirFiles) {
  const std::string stack = SymbolizedStack();
  // TestBody is the method in which GoogleTest puts the body of a test, so it must be on the stack
  // here.
  EXPECT_NE(stack.find("TestBody"), std::string::npos) << stack;
  const std::string modules = LoadedModulesSection();
  // A search limited to position 0 finds the heading only if the text begins with it.
  EXPECT_EQ(modules.rfind("List of loaded modules:\n", 0), 0u);
  EXPECT_NE(modules.find("libc.so"), std::string::npos);
}

} // namespace bravel::shell
