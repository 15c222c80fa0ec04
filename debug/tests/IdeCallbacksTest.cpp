// The exported callbacks' own logic: the language exception's text, and a
// call from a worker thread served by the main thread. The whole table of
// callbacks runs through the program: "bravel --selftest-callbacks".
#include "debug/IdeCallbacks.h"
#include "debug/IdeCallbacksApi.h"

#include "debug/Debugger.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace bravel::debug;
using namespace bravel::foundation;

// Addresses and frames may be decimal, "$" or "0x" hexadecimal: 4660 equals $1234 and 1234 equals
// 0x4D2. A number that can't be read gives 0 without spoiling the class. Without the ", EBP ="
// part the first word after "at" is taken as the class, hence "12"; without the "_Exception at"
// start the whole text is.
TEST(IdeCallbacks, LanguageExceptionTextGivesAddressFrameAndClass) {
  struct TCase {
    const char *Text;
    int64_t Address;
    int64_t Frame;
    const char *ClassName;
  } cases[] = {
      {"_Exception at 4660, EBP = 1234;EMyError raised here", 4660, 1234, "EMyError"},
      {"_Exception at $1234, EBP = 0x4D2;EConvertError", 4660, 1234, "EConvertError"},
      {"_Exception at xyz, EBP = ;EBad text", 0, 0, "EBad"},
      {"_Exception at 12 without a frame", 0, 0, "12"},
      {"_Exception at 7, EBP =", 7, 0, ""},
      {"EAccessViolation at 0", 0, 0, "EAccessViolation at 0"},
      {"", 0, 0, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    // Starting values that no case expects, so an out-argument left unset is noticed.
    int64_t address = -1, frame = -1;
    std::string className = "x";
    ParseLanguageException(c.Text, address, frame, className);
    EXPECT_EQ(address, c.Address);
    EXPECT_EQ(frame, c.Frame);
    EXPECT_EQ(className, c.ClassName);
  }
}

TEST(IdeCallbacks, WorkerCallsRunOnTheMainThreadAndAreDroppedWhileClosing) {
  RecordMainThread();
  SetMainWindowClosing(false);
  SetMainWindowHasHandle(true);
  SetMainWindowExists(true);
  Debugger().Options().StopOnServerExceptions = true;
  // The list's lower-case "eignored" matches the class EIgnored, and its false means not to stop,
  // which gives 0 below.
  Debugger().ExceptionOptions().LanguageExceptions = {{"eignored", false}};
  std::atomic<bool> done{false};
  int64_t stops = -1, ignored = -1, frame = -1;
  std::thread worker([&] {
    stops = IDEAPI_GetLGXcpt("_Exception at 4660, EBP = 1234;EMyError x", &frame);
    ignored = IDEAPI_GetLGXcpt("_Exception at 4660, EBP = 1234;EIgnored", nullptr);
    done = true;
    // The main thread may be asleep in WaitForMessage and would not look at done again without
    // this wake.
    MainDispatcher().Wake();
  });
  // The worker's calls wait for the main thread, so it must process messages here; joining first
  // would block both for ever.
  while (!done) {
    MainDispatcher().WaitForMessage();
    MainDispatcher().ProcessMessages();
  }
  worker.join();
  EXPECT_EQ(stops, 4660);
  EXPECT_EQ(frame, 1234);
  EXPECT_EQ(ignored, 0);

  // Stopping on server exceptions off: 0 whatever the text.
  Debugger().Options().StopOnServerExceptions = false;
  EXPECT_EQ(IDEAPI_GetLGXcpt("_Exception at 4660, EBP = 1234;EMyError", &frame), 0);
  EXPECT_EQ(frame, 0);

  // While the environment closes nothing runs: out-arguments keep their
  // first values.
  SetMainWindowClosing(true);
  Debugger().Options().StopOnServerExceptions = true;
  frame = 5;
  // Joining without a message loop works only because nothing is handed to the main thread while
  // closing. The callback sets frame to 0 itself, replacing the 5.
  std::thread closing([&] { stops = IDEAPI_GetLGXcpt("_Exception at 4660, EBP = 1234;EMyError", &frame); });
  closing.join();
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(frame, 0);
  // These flags and the debugger are global to the test program, so they are put back for other
  // tests.
  SetMainWindowClosing(false);
  SetMainWindowExists(false);
  FreeDebugger();
}
