// The engines through the C interface, as the framework's units call them.
#include "runtime/server/RuntimeApi.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the run time's engines through their C interface and checks both results and failures.
// Most calls return a status and hand text back as a pointer and a length; this helper copies such
// a text and releases it, so it must be called once for each buffer. When a call fails, the
// last-error functions say why. Where the C side needs a partner, the tests bring one: a Python
// process, a shell, a listening socket or extra threads. Temporary folders and the socket clean up
// in their destructors, also when an assertion ends a test early.
std::string Take(char *text, size_t length) {
  std::string result(text, length);
  brv_free(text);
  return result;
}

// Copies the error text at once and does not release it, unlike the texts that go through Take.
std::string ApiLastError() {
  size_t length = 0;
  const char *text = brv_last_error(&length);
  return std::string(text, length);
}

class TTempFolder {
public:
  TTempFolder() {
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters
    // in place.
    char pattern[] = "/tmp/brv-runtime-XXXXXX";
    FPath = mkdtemp(pattern);
  }
  ~TTempFolder() {
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
  }
  const std::string &Path() const { return FPath; }

private:
  std::string FPath;
};

// Converts and expects success, so it also fits a strict conversion that yields an empty text. A
// failed call is recorded with the engine's message in the test that made it.
std::string Convert(std::string_view text, std::string_view from, std::string_view to, int strict = 0) {
  char *out = nullptr;
  size_t length = 0;
  EXPECT_EQ(brv_convert_charset(text.data(), text.size(), from.data(), from.size(), to.data(), to.size(), strict,
                                &out, &length),
            BRV_OK)
      << ApiLastError();
  return Take(out, length);
}

TEST(RuntimeCharsets, CodePagesOfNames) {
  // A bare number is taken as the code page itself. The empty name and an unknown one both fall
  // back to 65001, the result for utf-8.
  const std::pair<std::string, int> cases[] = {{"utf-8", 65001}, {"", 65001},       {"iso-8859-1", 28591},
                                               {"1252", 1252},    {"win1251", 1251}, {"nonsense", 65001}};
  for (const auto &[name, codePage] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(brv_charset_to_codepage(name.data(), name.size()), codePage);
  }
}

TEST(RuntimeCharsets, ConvertsThroughIconv) {
  EXPECT_EQ(Convert("caf\xC3\xA9", "utf-8", "iso-8859-1"), "caf\xE9");
  EXPECT_EQ(Convert("caf\xE9", "windows-1252", "utf-8"), "caf\xC3\xA9");
  EXPECT_EQ(Convert("\xD0\x96", "utf-8", "windows-1251"), "\xC6");
  // A character the target lacks, and the same names (no conversion at all).
  EXPECT_EQ(Convert("a\xE2\x82\xACz", "utf-8", "iso-8859-1"), "a?z");
  // These two bytes are not valid UTF-8. They come through untouched because names that differ
  // only in case skip the conversion, and with it the check of the input.
  EXPECT_EQ(Convert("\xFF\xFE", "UTF-8", "utf-8"), "\xFF\xFE");
  // Invalid UTF-8 reads byte by byte, or gives nothing when strict.
  EXPECT_EQ(Convert("\xE9t\xE9", "utf-8", "utf8"), "\xC3\xA9t\xC3\xA9");
  // One invalid byte empties the whole result in strict mode, yet the call still reports success.
  EXPECT_EQ(Convert("\xE9t\xE9", "utf-8", "win1252", 1), "");
}

TEST(RuntimeNumbers, ParsersGiveZeroInsteadOfFailing) {
  // Blanks around a number are accepted and a dollar sign starts a hexadecimal one. 2147483648 is
  // one more than the type holds and gives 0 instead of wrapping round, while -2147483648 just
  // fits.
  const std::pair<std::string, int32_t> integers[] = {
      {"42", 42}, {" -7 ", -7}, {"$ff", 255}, {"", 0}, {"12a", 0}, {"2147483648", 0}, {"-2147483648", INT32_MIN}};
  for (const auto &[text, value] : integers) {
    SCOPED_TRACE(text);
    EXPECT_EQ(brv_str_to_int_safe(text.data(), text.size()), value);
  }
  const std::pair<std::string, double> reals[] = {{"1.5", 1.5}, {"-1.17E38", -1.17e38}, {"1,5", 0}, {"x", 0}, {"", 0}};
  for (const auto &[text, value] : reals) {
    SCOPED_TRACE(text);
    EXPECT_EQ(brv_str_to_float_safe(text.data(), text.size()), value);
  }
  // The lowest 64-bit value, 19 digits and a sign, must be read without passing through its
  // positive counterpart, which does not fit.
  EXPECT_EQ(brv_str_to_int64_safe("-9223372036854775808", 20), INT64_MIN);
}

TEST(RuntimeNumbers, ShortestTextsReadBack) {
  const std::pair<double, std::string> cases[] = {{1.5, "1.5"}, {-1.17e38, "-1.17E38"}, {1e-7, "1E-7"}, {100, "100"}};
  for (const auto &[value, text] : cases) {
    char buffer[64];
    ASSERT_GT(brv_float_to_text(value, 0, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), text);
    // Exact equality is meant: the text must carry enough digits to give back the very same
    // double.
    EXPECT_EQ(brv_str_to_float_safe(buffer, std::strlen(buffer)), value);
  }
  char buffer[64];
  // The flag asks for single precision. 0.1f widened to double is about 0.100000001490116, and
  // without the flag those digits would belong to the value.
  brv_float_to_text(0.1f, 1, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), "0.1");
}

TEST(RuntimeDates, ParsesHttpDates) {
  const std::string rfc1123 = "Sun, 06 Nov 1994 08:49:37 GMT";
  EXPECT_DOUBLE_EQ(brv_parse_http_date(rfc1123.data(), rfc1123.size()),
                   bravel::rtl::EncodeDateTime(1994, 11, 6, 8, 49, 37, 0));
  // The weekday is not checked; damaged dates give 0.
  const std::string wrongDay = "Mon, 06 Nov 1994 08:49:37 GMT";
  EXPECT_DOUBLE_EQ(brv_parse_http_date(wrongDay.data(), wrongDay.size()),
                   bravel::rtl::EncodeDateTime(1994, 11, 6, 8, 49, 37, 0));
  // The obsolete forms HTTP recipients still read: RFC 850 and asctime.
  for (const std::string other : {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"}) {
    SCOPED_TRACE(other);
    EXPECT_DOUBLE_EQ(brv_parse_http_date(other.data(), other.size()),
                     bravel::rtl::EncodeDateTime(1994, 11, 6, 8, 49, 37, 0));
  }
  // Among these are an unknown month, a day February does not have, a missing year and text after
  // the year. The result is 0 for each, so a caller cannot tell a damaged date from the date value
  // 0.
  for (const std::string bad : {"Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 31 Feb 1994 GMT", "", "Sun, 06 Nov 1994 8:x GMT",
                                "Sunday, 06-Nov 08:49:37 GMT", "Sun Nov 6 08:49:37", "Sun Nov 6 08:49:37 1994 x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(brv_parse_http_date(bad.data(), bad.size()), 0);
  }
  // Month names are English and matched without regard to case; an unknown name gives 0, which is
  // no month.
  EXPECT_EQ(brv_month_from_name("dec", 3), 12);
  EXPECT_EQ(brv_month_from_name("Dez", 3), 0);
}

// Inflates with Python's zlib, an outside oracle.
TEST(RuntimeDeflate, PythonInflatesBothForms) {
  TTempFolder folder;
  std::string data;
  // Only 37 different lines occur in the 2000, so the data shrinks well below the quarter demanded
  // further down.
  for (int i = 0; i < 2000; ++i)
    data += "line " + std::to_string(i % 37) + " of the response body\n";
  for (const int zlibFormat : {0, 1}) {
    SCOPED_TRACE(zlibFormat);
    char *out = nullptr;
    size_t length = 0;
    ASSERT_EQ(brv_deflate(data.data(), data.size(), -1, zlibFormat, &out, &length), BRV_OK);
    const std::string packed = Take(out, length);
    ASSERT_LT(packed.size(), data.size() / 4);
    // The zlib form opens with a header whose first byte is 0x78 here; the raw form has no header
    // and starts with deflate data.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]) == 0x78, zlibFormat == 1);
    const std::string packedFile = folder.Path() + "/packed", plainFile = folder.Path() + "/plain";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Python opens it.
    std::ofstream(packedFile, std::ios::binary) << packed;
    std::ofstream(plainFile, std::ios::binary) << data;
    const std::string script = "import sys, zlib\n"
                               "packed = open(sys.argv[1], 'rb').read()\n"
                               "plain = open(sys.argv[2], 'rb').read()\n"
                               "sys.exit(0 if zlib.decompress(packed, int(sys.argv[3])) == plain else 3)\n";
    // Python's zlib takes a negative window size for raw deflate data and a positive one for data
    // with the zlib header.
    const std::string wbits = zlibFormat ? "15" : "-15";
    // The first entry is the program's own name. After -c and the script, the remaining three
    // become sys.argv[1] to sys.argv[3].
    const char *args[] = {"python3", "-c", script.c_str(), packedFile.c_str(), plainFile.c_str(), wbits.c_str()};
    int exitCode = -1;
    ASSERT_EQ(brv_run_program("/usr/bin/python3", args, 6, 0, nullptr, &exitCode), BRV_OK) << ApiLastError();
    // BRV_OK only says that the program ran. The script leaves with 3 when the texts differ, which
    // sets that apart from the 1 Python returns for an uncaught exception.
    EXPECT_EQ(exitCode, 0);
    // And back through our own inflater.
    ASSERT_EQ(brv_inflate(packed.data(), packed.size(), zlibFormat, &out, &length), BRV_OK);
    EXPECT_EQ(Take(out, length), data);
  }
}

TEST(RuntimeFiles, ForceDirectoriesAndFileDates) {
  TTempFolder folder;
  const std::string deep = folder.Path() + "/a/b/c";
  ASSERT_EQ(brv_force_directories(deep.data(), deep.size()), BRV_OK);
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_EQ(brv_force_directories("", 0), BRV_IO_ERROR);
  EXPECT_EQ(ApiLastError(), "Cannot create empty directory");
  // The numeric code belongs to the failure just above and has to be read before another call can
  // replace it.
  EXPECT_EQ(brv_last_io_code(), 3);
  const std::string file = deep + "/f.txt";
  std::ofstream(file) << "x";
  const double before = brv_now_utc();
  const double stamp = brv_file_date_time(file.data(), file.size());
  // Date values count days, so 5.0 / 86400 is five seconds of tolerance. The comparison with
  // brv_now_utc shows that file dates are in UTC.
  EXPECT_NEAR(stamp, before, 5.0 / 86400);
  // A missing file gives the current local time.
  const std::string missing = deep + "/none";
  EXPECT_NEAR(brv_file_date_time(missing.data(), missing.size()), brv_now(), 5.0 / 86400);
}

// Whole-file saves through the save path: a kept name stays as it was, a
// new file gets the mode asked for, nothing is left beside it.
TEST(RuntimeFiles, SavesWholeFilesAndKeepsTakenNames) {
  TTempFolder folder;
  const std::string file = folder.Path() + "/upload.bin";
  const std::string first(4 << 20, 'a'), second = "second";
  EXPECT_EQ(brv_file_save(file.data(), file.size(), first.data(), first.size(), 1, 0600), BRV_OK);
  // The fifth argument is 1 here, which keeps a name already taken: the call returns 1 and the
  // first content stays. With 0, further down, the file is replaced.
  EXPECT_EQ(brv_file_save(file.data(), file.size(), second.data(), second.size(), 1, 0600), 1);
  EXPECT_EQ(fs::file_size(file), first.size());
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(brv_file_save(file.data(), file.size(), second.data(), second.size(), 0, 0600), BRV_OK);
  EXPECT_EQ(fs::file_size(file), second.size());
  // Counts everything in the folder, so a temporary file left behind by any of the three saves
  // would show.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
  const std::string nowhere = folder.Path() + "/no/such/folder/x";
  EXPECT_EQ(brv_file_save(nowhere.data(), nowhere.size(), "x", 1, 1, 0600), BRV_ERROR);
}

TEST(RuntimeProcesses, ArgumentsReachTheProgramUnchanged) {
  TTempFolder folder;
  const std::string out = folder.Path() + "/out";
  // Shell characters in an argument stay plain text.
  const char *args[] = {"sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", "a; rm -rf / $(x)", out.c_str()};
  int exitCode = -1;
  // After -c and the script, the second sh becomes $0, the text with shell characters $1 and the
  // output path $2. The file must hold exactly that text, since printf '%s' adds no line end.
  ASSERT_EQ(brv_run_program("/bin/sh", args, 6, 0, nullptr, &exitCode), BRV_OK);
  EXPECT_EQ(exitCode, 0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "a; rm -rf / $(x)");
  int pid = 0;
  const char *sleeper[] = {"sh", "-c", "exit 7"};
  // With the fourth argument 1 the call returns without waiting and gives the process id, which
  // the next line waits on; -1 there sets no time limit.
  ASSERT_EQ(brv_run_program("/bin/sh", sleeper, 3, 1, &pid, nullptr), BRV_OK);
  EXPECT_EQ(brv_wait_process(pid, -1, &exitCode), 1);
  EXPECT_EQ(exitCode, 7);
  // A program that cannot be started is an error of the call, not an exit code.
  EXPECT_EQ(brv_run_program("/nonexistent/program", nullptr, 0, 0, nullptr, nullptr), BRV_ERROR);
}

// A stand-in for the environment's message window: takes messages on the
// socket named after this process, as the environment does for its children.
class TStandInWindow {
public:
  // The order matters: the socket is bound and listening before the thread starts, so a message
  // sent right after construction waits in the queue instead of being refused.
  TStandInWindow() {
    setenv("BRAVEL_ENVIRONMENT_PID", std::to_string(getpid()).c_str(), 1);
    FSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "BravelIPCMessageWindow" + std::to_string(getpid());
    // The name goes in after a leading zero byte, which places it in Linux's abstract socket
    // namespace; no file is created that would need removing.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // In that namespace all bytes within the length belong to the name, so it must end with the
    // last character and leave out the zeros after it.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(FSocket, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(FSocket, 64) != 0)
      ADD_FAILURE() << "cannot listen";
    FThread = std::thread([this] { Run(); });
  }
  // The flag is set first, then shutdown wakes the thread out of accept. The socket is closed only
  // after the join, because until then the thread may still use the descriptor.
  ~TStandInWindow() {
    FStop = true;
    shutdown(FSocket, SHUT_RDWR);
    FThread.join();
    close(FSocket);
    unsetenv("BRAVEL_ENVIRONMENT_PID");
  }
  // Returns a copy made under the lock, as the thread may be adding a message at the same moment.
  std::vector<std::pair<uint32_t, std::string>> Messages() {
    std::lock_guard lock(FLock);
    return FMessages;
  }

private:
  // A stream socket may deliver a message in pieces, so this reads on until all bytes are there.
  // It returns false when the peer closes early or the read fails.
  static bool ReadAll(int fd, char *data, size_t length) {
    while (length > 0) {
      const ssize_t got = recv(fd, data, length, 0);
      if (got <= 0)
        return false;
      data += got;
      length -= size_t(got);
    }
    return true;
  }
  // Takes one message per connection: an eight-byte header, the text, then one byte in answer.
  // Connections are served one after another, so messages sent in turn are stored in that order.
  void Run() {
    while (!FStop) {
      const int client = accept(FSocket, nullptr, nullptr);
      if (client < 0)
        return;
      unsigned char header[8];
      if (ReadAll(client, reinterpret_cast<char *>(header), 8)) {
        // Both numbers are sent with the lowest byte first: 01 20 00 00 reads as 0x2001, which is
        // the 8193 expected below.
        const uint32_t id = header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24;
        const uint32_t size = header[4] | header[5] << 8 | header[6] << 16 | uint32_t(header[7]) << 24;
        std::string data(size, '\0');
        if (ReadAll(client, data.data(), size)) {
          // The size counts a closing zero byte, so hello arrives as six bytes; the zero is
          // checked and then dropped.
          EXPECT_EQ(data.back(), '\0');
          data.pop_back();
          std::lock_guard lock(FLock);
          FMessages.emplace_back(id, data);
        }
        // The answer goes out after the message is stored and the lock released, so a sender that
        // has received it finds the message in Messages().
        send(client, "k", 1, MSG_NOSIGNAL);
      }
      close(client);
    }
  }
  int FSocket = -1;
  // Atomic because the destructor sets it while the thread reads it.
  std::atomic<bool> FStop{false};
  std::thread FThread;
  std::mutex FLock;
  std::vector<std::pair<uint32_t, std::string>> FMessages;
};

TEST(RuntimeChannel, TextsReachTheWindowAndLongOnesAreCapped) {
  TStandInWindow window;
  // One text of exactly the cap and one a single byte over, to fix on which side of the limit the
  // cut begins.
  const std::string exact(BRV_MESSAGE_CAP, 'a'), over(BRV_MESSAGE_CAP + 1, 'b');
  EXPECT_EQ(brv_send_to_environment("hello", 5), 1);
  EXPECT_EQ(brv_send_capped(exact.data(), exact.size()), 1);
  EXPECT_EQ(brv_send_capped(over.data(), over.size()), 1);
  // The pause command is held back in any mix of case: the call returns 0, and the count of three
  // below shows that nothing reached the window.
  for (const std::string pause : {"_PauseDebugger", "_pausedebugger", "_PAUSEDEBUGGER"})
    EXPECT_EQ(brv_send_to_environment(pause.data(), pause.size()), 0);
  const auto messages = window.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], std::make_pair(uint32_t(8193), std::string("hello")));
  EXPECT_EQ(messages[1].second, exact);
  // The note is added after the cut, so the text that arrives is longer than the cap.
  EXPECT_EQ(messages[2].second, std::string(BRV_MESSAGE_CAP, 'b') + "<!-- Message Too Large --!>");
}

TEST(RuntimeChannel, NoWindowDropsTextsSilently) {
  // Far above the highest process id Linux hands out, so no window can be listening under it.
  setenv("BRAVEL_ENVIRONMENT_PID", "999999999", 1);
  EXPECT_EQ(brv_send_to_environment("lost", 4), 0);
  unsetenv("BRAVEL_ENVIRONMENT_PID");
}

TEST(RuntimeChannel, NamedEventsSignalAndResetThemselves) {
  // The process id keeps test runs at the same time from sharing an event.
  const std::string name = "BrvTestEvent" + std::to_string(getpid());
  const std::string other = name + "b";
  // Starts at 0 so that the -1 afterwards shows the failed call wrote to it.
  int missing = 0;
  EXPECT_EQ(brv_event_open(name.data(), name.size(), &missing), BRV_ERROR);
  EXPECT_EQ(missing, -1);
  int created = -1, opened = -1, second = -1;
  ASSERT_EQ(brv_event_create(name.data(), name.size(), &created), BRV_OK) << ApiLastError();
  ASSERT_EQ(brv_event_create(other.data(), other.size(), &second), BRV_OK);
  ASSERT_EQ(brv_event_open(name.data(), name.size(), &opened), BRV_OK);
  // The wait returns a position in this array, not a handle: 0 stands for second and 1 for
  // created.
  const int handles[] = {second, created};
  EXPECT_EQ(brv_event_wait_any(handles, 2, 0), -1);
  // Signalled twice before the wait: one wake-up, then reset.
  EXPECT_EQ(brv_event_signal(opened), BRV_OK);
  EXPECT_EQ(brv_event_signal(opened), BRV_OK);
  // The signal went in through the handle opened by name and arrives at the one that created it,
  // so both refer to one event.
  EXPECT_EQ(brv_event_wait_any(handles, 2, -1), 1);
  EXPECT_EQ(brv_event_wait_any(handles, 2, 0), -1);
  // The wait succeeds whichever thread comes first, because a signal given before the wait stays
  // until a wait takes it.
  std::thread signaller([&] { brv_event_signal(second); });
  EXPECT_EQ(brv_event_wait_any(handles, 2, -1), 0);
  signaller.join();
  EXPECT_EQ(brv_event_create("../escape", 9, &missing), BRV_ERROR);
  for (const int handle : {created, opened, second})
    brv_event_close(handle);
  // Closing the handles does not stand in for this: the names are removed by a call of their own.
  brv_event_remove(name.data(), name.size());
  brv_event_remove(other.data(), other.size());
}

TEST(RuntimeLogStress, ThreadsWriteWholeLinesIntoOneDatedFile) {
  TTempFolder folder;
  const std::string logFolder = folder.Path() + "/Log/";
  constexpr int Threads = 8, Lines = 1000;
  std::vector<std::thread> threads;
  // The threads only count failures; the check follows after the join, in the test's own thread.
  std::atomic<int> failures{0};
  // Each thread gets its own copy of t; by reference it would read the loop variable while the
  // loop changes it.
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < Lines; ++i) {
        const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i) + std::string(40, 'x');
        if (brv_log_write_line(logFolder.data(), logFolder.size(), "App", 3, text.data(), text.size(), 0, nullptr,
                               nullptr) != BRV_OK)
          ++failures;
      }
    });
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(failures, 0);
  std::vector<fs::path> files{fs::directory_iterator(logFolder), fs::directory_iterator()};
  ASSERT_EQ(files.size(), 1u); // (unless the run crossed midnight)
  const std::string fileName = files[0].filename().string();
  EXPECT_TRUE(fileName.starts_with("App_") && fileName.ends_with(".log")) << fileName;
  // Only the length is compared, so the test does not depend on the day it runs.
  EXPECT_EQ(fileName.size(), std::string("App_yyyy-mm-dd.log").size());
  std::ifstream in(files[0]);
  std::map<int, int> nextLine;
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    int t = -1, i = -1;
    // The starred fields skip the time and are not counted, hence 2. Reading the line number stops
    // at the first x, which follows it directly.
    ASSERT_EQ(std::sscanf(line.c_str(), "%*2d:%*2d:%*2d: thread %d line %d", &t, &i), 2) << line;
    EXPECT_TRUE(line.ends_with(std::string(40, 'x'))) << line;
    // Lines of different threads may mix, but those of one thread must keep their order. A
    // thread's entry in the map starts at 0 when first used.
    EXPECT_EQ(nextLine[t]++, i);
  }
  EXPECT_EQ(count, Threads * Lines);
}

TEST(RuntimeLog, FailuresReachTheCallerAndReleaseTheLock) {
  TTempFolder folder;
  // The log folder is created one level only.
  const std::string noParent = folder.Path() + "/missing/Log/";
  EXPECT_EQ(brv_log_write_line(noParent.data(), noParent.size(), "App", 3, "x", 1, 0, nullptr, nullptr),
            BRV_IO_ERROR);
  EXPECT_NE(brv_last_io_code(), 0);
  EXPECT_FALSE(fs::exists(folder.Path() + "/missing"));
  // The lock was released: the next line from another thread goes through.
  const std::string good = folder.Path() + "/Log/";
  // Uses a second thread because a lock still held by the first would show only there; the thread
  // that holds it might be let through again.
  std::thread other([&] {
    char *name = nullptr;
    size_t length = 0;
    EXPECT_EQ(brv_log_write_line(good.data(), good.size(), "App", 3, "a\nb", 3, 0, &name, &length), BRV_OK);
    const std::string used = Take(name, length);
    std::ifstream in(used);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // A line break in the text is written as it is, so only the first line carries the time.
    EXPECT_TRUE(first.ends_with(": a")) << first;
    EXPECT_EQ(second, "b");
  });
  other.join();
}

// An empty Expected stands for a pattern that is refused; the call still returns BRV_OK, with an
// empty text.
struct TNumberCase {
  const char *Pattern;
  double Value;
  const char *Code;
  const char *Expected;
};

// Builds the symbol table that the number engine takes as a bare array, in which the BRV_NL
// constants are the positions. The entries point to string literals, so they stay valid after the
// function returns.
std::vector<const char *> DefaultNumericFields() {
  std::vector<const char *> fields(BRV_NL_COUNT);
  fields[BRV_NL_PERCENT] = "%";
  fields[BRV_NL_PERMILL] = "\xE2\x80\xB0";
  fields[BRV_NL_PLUS_SIGN] = "+";
  fields[BRV_NL_MINUS_SIGN] = "-";
  fields[BRV_NL_EXPONENTIAL_SYMBOL] = "E";
  fields[BRV_NL_CURRENCY_CODE] = "USD";
  fields[BRV_NL_DECIMAL_SEPARATOR] = ".";
  fields[BRV_NL_GROUPING_SEPARATOR] = ",";
  fields[BRV_NL_MONETARY_SEPARATOR] = ".";
  fields[BRV_NL_MONETARY_GROUPING_SEPARATOR] = ",";
  static const char *digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  for (int i = 0; i < 10; ++i)
    fields[BRV_NL_DIGIT_0 + i] = digits[i];
  return fields;
}

TEST(RuntimeLocale, NumberPatterns) {
  const char *currency = "\xC2\xA4#,##0.00;(\xC2\xA4#,##0.00)";
  // A pattern after the semicolon serves negative values, and a doubled currency sign prints the
  // code instead of the symbol. In #.00 no integer digit is required, so 0.5 gives .50. With three
  // integer places in ##0.##E0 the exponent moves in steps of three: 12340 becomes 12.34E3. The
  // empty results belong to malformed patterns, such as a second decimal point or a 0 before a #.
  const TNumberCase cases[] = {
      {"#,##0.###", 1234.5, "", "1,234.5"},
      {currency, 1234.5, "USD", "$1,234.50"},
      {currency, -1234.5, "USD", "($1,234.50)"},
      {currency, -1234.5, "eur", "(\xE2\x82\xAC" "1,234.50)"},
      {"\xC2\xA4\xC2\xA4 #,##0.00", 2, "GBP", "GBP 2.00"},
      {"#,##0%", 0.25, "", "25%"},
      {"#,##0.###", 0.5, "", "0.5"},
      {"#,##0.###", 0, "", "0"},
      {"#,###", 1234, "", "1,234"},
      {"#.00", 12.5, "", "12.50"},
      {"#.00", 0.5, "", ".50"},
      {"0.000E0", 1500, "", "1.500E3"},
      {"0.000E0", 0.0015, "", "1.500E-3"},
      {"##0.##E0", 12340, "", "12.34E3"},
      {"0.#######", -0.125, "", "-0.125"},
      {"#,##0.###", -0.0, "", "-0"},
      {"'#'0", 5, "", "#5"},
      {"0''0", 5, "", ""},
      {"0.0.0", 1, "", ""},
      {"#,##0.0#0", 1, "", ""},
      {"0#", 1, "", ""},
      {"#,.0", 1, "", ""},
      {"%0\xE2\x80\xB0", 1, "", ""},
      {"0.00", 0.999, "", "1.00"},
      {"0.0E0", 5e-324, "", "4.9E-324"},
  };
  const auto fields = DefaultNumericFields();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Pattern);
    char *out = nullptr;
    size_t length = 0;
    ASSERT_EQ(brv_format_number(c.Pattern, std::strlen(c.Pattern), fields.data(), c.Code, std::strlen(c.Code), c.Value,
                                &out, &length),
              BRV_OK);
    EXPECT_EQ(Take(out, length), c.Expected);
  }
}

TEST(RuntimeLocale, DateTimePatterns) {
  std::vector<std::string> names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat",
                                    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
                                    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
                                    "January", "February", "March", "April", "May", "June", "July", "August",
                                    "September", "October", "November", "December", "AM", "PM", "BC", "AD",
                                    "Before Christ", "Anno Domini"};
  // The interface takes the names without a count, so a list that is too short would be read past
  // its end.
  ASSERT_EQ(names.size(), size_t(BRV_DTL_COUNT));
  std::vector<const char *> pointers;
  // The pointers lead into the strings of names, which must not change from here on.
  for (const auto &n : names)
    pointers.push_back(n.c_str());
  const double value = bravel::rtl::EncodeDateTime(2024, 3, 5, 14, 5, 9, 960);
  // The moment is 14:05:09.960. One f rounds the 960 milliseconds to tenths and prints 10, without
  // carrying into the seconds; ff gives 96. The offset is in minutes and is subtracted: 60 turns
  // 14:05 into 13:05 -0100, and -90 gives 15:35 GMT+0130. EEE is no pattern and stays as text.
  const std::tuple<const char *, int, const char *> cases[] = {
      {"h:mm a", 0, "2:05 PM"},
      {"HH", 0, "14"},
      {"f", 0, "10"},
      {"ff", 0, "96"},
      {"fffff", 0, "96000"},
      {"dddd, MMMM d, yyyy", 0, "Tuesday, March 5, 2024"},
      {"EEE ddd MMM yy y", 0, "EEE Tue Mar 24 24"},
      {"'at' h 'o''clock'  g gg", 0, "at 2 o'clock AD Anno Domini"},
      {"HH:mm z", 60, "13:05 -0100"},
      {"HH:mm zz", -90, "15:35 GMT+0130"},
      {"z", 0, ""},
  };
  for (const auto &[pattern, offset, expected] : cases) {
    SCOPED_TRACE(pattern);
    char *out = nullptr;
    size_t length = 0;
    ASSERT_EQ(brv_format_date_time(pattern, std::strlen(pattern), pointers.data(), offset, value, &out, &length), BRV_OK);
    EXPECT_EQ(Take(out, length), expected);
  }
}

TEST(RuntimeLocale, CurrencySymbols) {
  const std::pair<std::string, std::string> cases[] = {
      {"USD", "$"}, {"gbp", "\xC2\xA3"}, {"JPY", "\xC2\xA5"}, {"PEN", "S/."}, {"SEK", "kr"},
      {"RUB", "\xD1\x80\xD1\x83\xD0\xB1"}, {"NPR", "\xE2\x82\xA8"}, {"XXX", ""}};
  for (const auto &[code, symbol] : cases) {
    char *out = nullptr;
    size_t length = 0;
    // An unknown code such as XXX is no error: the call succeeds with an empty symbol.
    ASSERT_EQ(brv_currency_symbol(code.data(), code.size(), &out, &length), BRV_OK);
    EXPECT_EQ(Take(out, length), symbol) << code;
  }
}

std::vector<std::string> Tokens(std::string_view text) {
  void *reader = brv_xml_reader_create();
  EXPECT_EQ(brv_xml_reader_set_text(reader, text.data(), text.size()), BRV_OK);
  std::vector<std::string> tokens;
  const char *token = nullptr;
  size_t length = 0;
  // The token is copied in each round, before the next call sets the pointer anew. Anything other
  // than 1 ends the loop, so an error looks like the end of the text here.
  while (brv_xml_reader_next(reader, &token, &length) == 1)
    tokens.emplace_back(token, length);
  brv_xml_reader_free(reader);
  return tokens;
}

TEST(RuntimeXmlReader, TokensAndContinuedConstructs) {
  EXPECT_EQ(Tokens("<a x=\"1\">t &lt;</a>"),
            (std::vector<std::string>{"<", "a", "x", "=", "\"1\"", ">", "t &lt;", "</", "a", ">"}));
  const auto continued = Tokens("<a>\r\n<![CDATA[one\r\ntwo]]>\r\n<!--c\r\nd-->\r\n</a>");
  // Three tokens for the opening tag, the CDATA section, the comment and three for the closing tag
  // make eight; the line breaks between them give none.
  ASSERT_EQ(continued.size(), 8u);
  EXPECT_EQ(continued[3], "<![CDATA[one\r\ntwo]]>");
  EXPECT_EQ(continued[4], "<!--c\r\nd-->");
  void *reader = brv_xml_reader_create();
  const std::string text = "<a>\n  <b>\n";
  brv_xml_reader_set_text(reader, text.data(), text.size());
  const char *token = nullptr;
  size_t length = 0;
  // The first three tokens are on the first line; the fourth is the bracket that opens b, so the
  // reader now stands on the second line, whose index is 1.
  for (int i = 0; i < 4; ++i)
    brv_xml_reader_next(reader, &token, &length);
  int index = -1;
  const char *line = nullptr;
  ASSERT_EQ(brv_xml_reader_line(reader, &index, &line, &length), BRV_OK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(std::string(line, length), "  <b>");
  brv_xml_reader_free(reader);
}

// Every engine turns its failures into an error result with a message.
TEST(RuntimeApi, NoExceptionCrossesTheInterface) {
  char *out = nullptr;
  size_t length = 0;
  const auto fields = DefaultNumericFields();
  struct TCase {
    const char *Engine;
    std::function<int()> Call;
  };
  // Each call gets arguments its engine cannot work with, mostly null pointers. The number 99999
  // is an error, although an unknown name falls back to UTF-8 in CodePagesOfNames.
  const TCase cases[] = {
      {"charsets", [&] { return brv_convert_charset("a", 1, "utf-8", 5, "99999", 5, 0, &out, &length); }},
      {"deflate", [&] { return brv_deflate(nullptr, 10, -1, 0, &out, &length); }},
      {"inflate", [&] { return brv_inflate("garbage", 7, 1, &out, &length); }},
      {"processes", [&] { return brv_run_program(nullptr, nullptr, 0, 0, nullptr, nullptr); }},
      {"channel", [&] { return brv_event_signal(-1); }},
      {"log", [&] { return brv_log_write_line(nullptr, 5, "a", 1, "b", 1, 0, nullptr, nullptr); }},
      {"numbers", [&] { return brv_format_number("0", 1, nullptr, "", 0, 1, &out, &length); }},
      {"dates", [&] { return brv_format_date_time("d", 1, nullptr, 0, 1, &out, &length); }},
      {"xml", [&] { return brv_xml_reader_set_text(nullptr, "<a/>", 4); }},
      {"results", [&] { return brv_currency_symbol("USD", 3, nullptr, nullptr); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Engine);
    EXPECT_EQ(c.Call(), BRV_ERROR);
    EXPECT_FALSE(ApiLastError().empty());
  }
  // These two have no status to return, so bad arguments give the values they also use otherwise:
  // 0 for an unreadable number and -1 for no event.
  EXPECT_EQ(brv_str_to_int_safe(nullptr, 3), 0);
  EXPECT_EQ(brv_event_wait_any(nullptr, 1, 0), -1);
}

} // namespace
