// The message channel from a running application: routing of its texts to
// the monitors and the Output panel, and the receiver fed by the run time's
// own sender on a name private to this test program.
#include "debug/MessageReceiver.h"
#include "debug/MonitorRouting.h"

#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "runtime/server/RuntimeApi.h"

#include "DebugTestServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace bravel::debug;
using namespace bravel::foundation;
using bravel::debug::testing::TRecordingServices;

namespace {

class TRecordMainThread : public ::testing::Environment {
public:
  void SetUp() override { RecordMainThread(); }
};
[[maybe_unused]] ::testing::Environment *const GRecordMainThread =
    ::testing::AddGlobalTestEnvironment(new TRecordMainThread);

std::vector<std::string> Records(TMonitorRouter &router, TMonitorKind kind) {
  std::vector<std::string> seen;
  for (int i = 0; i < router.Monitor(kind).Count(); ++i)
    seen.push_back(router.Monitor(kind).Record(i).Head + "|" + router.Monitor(kind).Record(i).Body);
  return seen;
}

// The main window as far as handing work to the main thread needs it, and
// this process as the environment of the run time's sender.
class TEnvironment {
public:
  TEnvironment() {
    setenv("BRAVEL_ENVIRONMENT_PID", std::to_string(getpid()).c_str(), 1);
    SetMainWindowClosing(false);
    SetMainWindowHasHandle(true);
    SetMainWindowExists(true);
  }
  ~TEnvironment() {
    SetMainWindowExists(false);
    SetMainWindowHasHandle(false);
    unsetenv("BRAVEL_ENVIRONMENT_PID");
  }
};

// Runs the main thread's loop until the work on another thread is done.
void RunWhile(const std::function<void()> &work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
    MainDispatcher().Wake();
  });
  while (!done) {
    MainDispatcher().WaitForMessage();
    MainDispatcher().ProcessMessages();
  }
  worker.join();
}

// A peer written by hand: connects to the name, sends the bytes, and tells
// whether the receiver answered.
bool SendRaw(const std::string &name, const std::string &bytes) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  bool answered = false;
  if (connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
      send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size())) {
    shutdown(fd, SHUT_WR);
    char answer;
    answered = recv(fd, &answer, 1, 0) == 1;
  }
  close(fd);
  return answered;
}

std::string Message(uint32_t word, uint32_t size, const std::string &data) {
  std::string bytes(8, '\0');
  for (int i = 0; i < 4; ++i) {
    bytes[size_t(i)] = char(word >> (8 * i));
    bytes[size_t(4 + i)] = char(size >> (8 * i));
  }
  return bytes + data;
}

} // namespace

TEST(TMonitorRouter, RoutesRecordsByKindAndOtherTextsToOutput) {
  TRecordingServices services;
  TMonitorRouter router;
  struct TCase {
    const char *Text;
    TMonitorKind Kind;
    const char *Record; // head|body; nullptr: not a monitor record
  };
  const TCase cases[] = {
      {"SQL~$!@$^select 1", mkSQL, "|select 1"},
      {"http~$!@$^GET /~$!@$^200 OK", mkHTTP, "GET /|200 OK"},
      {"XML~$!@$^<req/>~$!@$^<resp/>", mkSOAP, "<req/>|<resp/>"},
      {"Json~$!@$^a~$!@$^b~$!@$^c", mkJSON, "a|b~$!@$^c"},
      {"FTP~$!@$^a~$!@$^b", mkSQL, nullptr},
      {"~$!@$^a~$!@$^b", mkSQL, nullptr},
  };
  for (const TCase &c : cases)
    router.RouteMonitorText(c.Text, false);
  for (TMonitorKind kind : {mkHTTP, mkSOAP, mkJSON, mkSQL}) {
    std::vector<std::string> expected;
    for (const TCase &c : cases)
      if (c.Record && c.Kind == kind)
        expected.push_back(c.Record);
    EXPECT_EQ(Records(router, kind), expected) << int(kind);
  }
  EXPECT_TRUE(services.FOutput.empty());

  router.RouteMonitorText("Started ~$!@ (not a record)", false);
  router.RouteMonitorText("", true);
  const std::vector<std::pair<std::string, bool>> output = {{"Started ~$!@ (not a record)", false}, {"", true}};
  EXPECT_EQ(services.FOutput, output);
}

TEST(TMonitorRouter, NamesCarryTheProcessId) {
  EXPECT_EQ(IPCWindowClassName(4294967295u), "BravelIPCMessageWindow4294967295");
  EXPECT_LE(IPCWindowClassName(4294967295u).size(), 35u);
  EXPECT_EQ(GetDebugeeReadyEventName(42), "QDE_DebugeeProcessReady42");
  EXPECT_EQ(GetForceBreakEventName(42), "QDE_ServerForceDebugBreak42");
  EXPECT_EQ(GetMonitorSettingsEventName(42), "QDE_UpdateSQLMonitorSettings42");
}

TEST(TMessageReceiver, RoutesTheRunTimesTextsOnTheMainThread) {
  TRecordingServices services;
  TEnvironment environment;
  TMonitorRouter router;
  TMessageReceiver receiver(uint32_t(getpid()), router);
  ASSERT_TRUE(receiver.Start()) << receiver.Error();
  TMessageReceiver second(uint32_t(getpid()), router);
  EXPECT_FALSE(second.Start());
  EXPECT_FALSE(second.Error().empty());

  const std::string large(1 << 20, 'x');
  std::vector<int> answers;
  RunWhile([&] {
    auto send = [&](const std::string &text) { answers.push_back(brv_send_to_environment(text.data(), text.size())); };
    send("Application started");
    send("sql~$!@$^select 1");
    send("HTTP~$!@$^GET /~$!@$^200");
    send("JSON~$!@$^" + large);
    answers.push_back(brv_send_copy_data(0x3001, "ignored", 7));
    answers.push_back(brv_send_copy_data(0x1001, "XML~$!@$^a~$!@$^b", 17));
    answers.push_back(brv_send_copy_data(0x2001, "cut\0off", 7));
    // Damaged peers answer nothing and leave the receiver serving.
    answers.push_back(SendRaw(receiver.Name(), Message(0x2001, 100, "short")));
    answers.push_back(SendRaw(receiver.Name(), Message(0x2001, 0xffffffffu, "x")));
    answers.push_back(SendRaw(receiver.Name(), "\x01\x20"));
    send("done");
  });
  EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1}));
  const std::vector<std::pair<std::string, bool>> output = {
      {"Application started", false}, {"cut", false}, {"done", false}};
  EXPECT_EQ(services.FOutput, output);
  EXPECT_EQ(Records(router, mkSQL), std::vector<std::string>{"|select 1"});
  EXPECT_EQ(Records(router, mkHTTP), std::vector<std::string>{"GET /|200"});
  EXPECT_EQ(Records(router, mkSOAP), std::vector<std::string>{"a|b"});
  ASSERT_EQ(router.Monitor(mkJSON).Count(), 1);
  EXPECT_EQ(router.Monitor(mkJSON).Record(0).Body.size(), large.size());
  receiver.Stop();
  EXPECT_FALSE(receiver.Listening());
  EXPECT_EQ(brv_send_to_environment("gone", 4), 0);
}

TEST(TMessageReceiver, StopRoutesTheTextInFlight) {
  TRecordingServices services;
  TEnvironment environment;
  TMonitorRouter router;
  TMessageReceiver receiver(uint32_t(getpid()), router);
  ASSERT_TRUE(receiver.Start());
  int answer = -1;
  std::thread sender([&] { answer = brv_send_to_environment("last words", 10); });
  // The text waits for the main thread, which stops the receiver instead of
  // running its loop.
  // (A wake left by an earlier loop ends a wait without a message.)
  while (!MainDispatcher().WaitForMessage(MainThreadActionMessage, MainThreadActionMessage)) {
  }
  receiver.Stop();
  sender.join();
  EXPECT_EQ(answer, 1);
  ASSERT_EQ(services.FOutput.size(), 1u);
  EXPECT_EQ(services.FOutput[0].first, "last words");
}

TEST(TMessageReceiver, RefusesAPeerOfAnotherUser) {
  if (getuid() != 0)
    GTEST_SKIP() << "needs root to run a peer as another user";
  TRecordingServices services;
  TEnvironment environment;
  TMonitorRouter router;
  TMessageReceiver receiver(uint32_t(getpid()), router);
  ASSERT_TRUE(receiver.Start());
  const std::string message = Message(0x2001, 12, std::string("SQL~$!@$^x;") + '\0');
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(2);
    _exit(SendRaw(receiver.Name(), message) ? 0 : 3);
  }
  // The loop runs meanwhile, so that a text let through would be routed
  // and answered rather than wait for ever.
  int status = 0;
  pid_t waited = -1;
  RunWhile([&] { waited = waitpid(child, &status, 0); });
  ASSERT_EQ(waited, child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // The same bytes from this user are taken.
  bool answered = false;
  RunWhile([&] { answered = SendRaw(receiver.Name(), message); });
  EXPECT_TRUE(answered);
  EXPECT_EQ(Records(router, mkSQL), std::vector<std::string>{"|x;"});
}
