// Tests of downloads against a loopback server, port probes and name lookup.
#include "foundation/Network.h"

#include "foundation/Processes.h"
#include "foundation/tests/LocalTestServer.h"
#include "foundation/tests/LoopbackSocket.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/tests/SaveFaultLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bravel::foundation {
namespace {

using testing::TLoopbackSocket;

namespace fs = std::filesystem;
using testing::ReadTextFile;
using testing::TScratchFolder;

// Answers GET requests on a loopback port until it goes: "/file" with the
// payload, "/moved" with a redirect to "/file", anything else with 404 and a
// page.
class THttpServer {
public:
  // The socket is already listening when the thread starts, so Url() can be used as soon as the
  // object exists; a client that connects before accept4 is reached waits in the backlog.
  explicit THttpServer(std::string payload) : FSocket(true), FPayload(std::move(payload)) {
    FThread = std::thread([this] { Serve(); });
  }
  // Shutting the socket down makes the blocked accept4 fail, which ends Serve and lets the join
  // return. The descriptor is closed only afterwards, by the destructor of FSocket, so the thread
  // never uses a closed one.
  ~THttpServer() {
    shutdown(FSocket.FFd, SHUT_RDWR);
    FThread.join();
  }
  std::string Url(const std::string &path) const {
    return "http://127.0.0.1:" + std::to_string(FSocket.FPort) + path;
  }

private:
  // Serves one client at a time, with one response for each connection. Any failure of accept4
  // ends the thread.
  void Serve() {
    for (;;) {
      const int client = accept4(FSocket.FFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        return;
      std::string request;
      char buffer[4096];
      // A request can arrive in pieces, so reading goes on until the blank line that ends the
      // headers; a GET has no body after it.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = read(client, buffer, sizeof buffer);
        if (got <= 0)
          break;
        request.append(buffer, size_t(got));
      }
      // Skips the four characters of "GET " and takes everything up to the next space: "GET /file
      // HTTP/1.1" gives "/file".
      const std::string path = request.substr(4, request.find(' ', 4) - 4);
      std::string response;
      if (path == "/file")
        response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(FPayload.size()) + "\r\n\r\n" + FPayload;
      else if (path == "/moved")
        response = "HTTP/1.1 302 Found\r\nLocation: /file\r\nContent-Length: 0\r\n\r\n";
      else
        response = "HTTP/1.1 404 Not Found\r\nContent-Length: 14\r\n\r\nnot found page";
      // send may take only part of the data, so the rest is sent from where it stopped.
      // MSG_NOSIGNAL turns a client that hung up into an error result instead of a SIGPIPE that
      // would end the test program.
      for (size_t done = 0; done < response.size();) {
        const ssize_t sent = send(client, response.data() + done, response.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
          break;
        done += size_t(sent);
      }
      close(client);
    }
  }

  TLoopbackSocket FSocket;
  std::string FPayload;
  std::thread FThread;
};

TEST(DownloadURLToFile, SavesTheResourceOrLeavesTheFileAsItWas) {
  std::string payload;
  // Running numbers make the text differ from place to place, so a lost, repeated or swapped piece
  // would show in the comparison.
  for (int i = 0; payload.size() < 100000; ++i)
    payload += std::to_string(i) + ",";
  THttpServer server(payload);
  TScratchFolder scratch;
  // Bound but not listening: connections are refused, and while the object lives the port stays
  // taken, so no other server can turn up on it.
  TLoopbackSocket closed(false);
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed.FPort) + "/file";

  EXPECT_TRUE(DownloadURLToFile(server.Url("/file"), scratch / "direct"));
  EXPECT_EQ(ReadTextFile(scratch / "direct"), payload);
  EXPECT_TRUE(DownloadURLToFile(server.Url("/moved"), scratch / "moved"));
  // The redirect has an empty body, so the payload can only come from following it.
  EXPECT_EQ(ReadTextFile(scratch / "moved"), payload);

  std::ofstream(scratch / "kept") << "old";
  // The 404 response has a page as its body, which must neither create "new" nor replace "kept".
  // The file URL is refused for its scheme, and the last row has a good URL but no folder to write
  // to.
  const std::pair<std::string, std::string> failures[] = {
      {server.Url("/missing"), "new"},
      {server.Url("/missing"), "kept"},
      {refused, "new"},
      {"file:///etc/hostname", "new"},
      {server.Url("/file"), "no/such/folder/new"},
  };
  for (const auto &[url, file] : failures) {
    SCOPED_TRACE(url + " to " + file);
    EXPECT_FALSE(DownloadURLToFile(url, scratch / file));
    EXPECT_FALSE(fs::exists(scratch / "new"));
  }
  EXPECT_EQ(ReadTextFile(scratch / "kept"), "old");
  // Nothing written aside is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(scratch.Path()))
    ++files;
  // These are "direct", "moved" and "kept".
  EXPECT_EQ(files, 3);
}

// The download test server over http and https, with a new certificate for
// 127.0.0.1 made by openssl; stopped when the object goes.
class TDownloadServer : public testing::TLocalTestServer {
public:
  TDownloadServer() : TLocalTestServer("download-server.py", false) {}
};

// Sorted because a directory is listed in no particular order, while the tests compare with a
// fixed list.
std::vector<std::string> Names(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Redirects are checked one by one and the size is capped: a refused
// download writes nothing and says why.
TEST(DownloadURLToFile, RefusesDowngradesEndlessRedirectsAndOversizedResources) {
  TDownloadServer server;
  ASSERT_EQ(server.Failure(), "");
  TScratchFolder scratch;
  std::ofstream(scratch / "kept") << "old";
  TDownloadOptions options;
  // The server's certificate is newly made and no installed authority vouches for it, so the https
  // downloads need it named here.
  options.CAFile = server.CAFile();
  options.MaxRedirects = 3;
  options.MaxBytes = 5000;
  std::string error;

  // What is allowed arrives, over https too and up to the limits exactly.
  ASSERT_TRUE(DownloadURLToFile(server.URL(true, "/file?size=5000"), scratch / "tls", options, error)) << error;
  EXPECT_EQ(ReadTextFile(scratch / "tls").size(), 5000u);
  ASSERT_TRUE(DownloadURLToFile(server.URL(true, "/moved"), scratch / "moved", options, error)) << error;
  EXPECT_EQ(ReadTextFile(scratch / "moved").size(), 1000u);

  struct TCase {
    std::string Url;
    std::string Error;
  };
  const std::string toHttp = server.URL(true, "/to-http");
  const std::string loop = server.URL(false, "/loop/0");
  // One byte over the limit, where 5000 bytes were accepted above.
  const std::string big = server.URL(true, "/file?size=5001");
  const std::string chunked = server.URL(false, "/chunked?size=200000");
  const TCase cases[] = {
      {toHttp, "The download from \"" + toHttp + "\" was refused: it was redirected from https to \"" +
                   server.URL(false, "/file") + "\""},
      {loop, "The download from \"" + loop + "\" was redirected more than 3 times"},
      {big, "The download from \"" + big + "\" is larger than 5000 bytes"},
      {chunked, "The download from \"" + chunked + "\" is larger than 5000 bytes"},
  };
  for (const TCase &c : cases) {
    // Each refusal is tried on a name that does not exist and on an existing file: the first must
    // not appear, the second must keep its text.
    for (const char *file : {"new", "kept"}) {
      SCOPED_TRACE(c.Url + " to " + file);
      EXPECT_FALSE(DownloadURLToFile(c.Url, scratch / file, options, error));
      // The message names the URL that was asked for, even when the refusal came after a redirect.
      EXPECT_EQ(error, c.Error);
      EXPECT_EQ(ReadTextFile(scratch / "kept"), "old");
      // The full list also shows that no partly written file stays under another name.
      EXPECT_EQ(Names(scratch.Path()), (std::vector<std::string>{"kept", "moved", "tls"}));
    }
  }
}

// A download is a save: a failing write, flush or rename leaves the old file
// and is reported.
TEST(DownloadURLToFile, AFailedSaveKeepsTheOldFile) {
  std::string payload(200000, 'p');
  THttpServer server(payload);
  TScratchFolder scratch;
  const std::string file = scratch / "target";
  std::ofstream(file) << "old";
  // The loop recognizes a failed save by an exception, so the first function turns the false
  // result into one that carries the error text. The second function checks the folder after each
  // failure: the old text is intact, and "target" is the only file.
  const int failures = rtl::RunSaveFaultLoop(
      [&] {
        std::string error;
        if (!DownloadURLToFile(server.Url("/file"), file, {}, error))
          throw rtl::Exception(error);
      },
      [&](const std::string &message) {
        EXPECT_EQ(message, "Cannot create file \"" + file + "\". Input/output error");
        EXPECT_EQ(ReadTextFile(file), "old");
        EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{"target"});
      });
  // At least one failure each for write, flush and rename; with fewer, the loop would not have
  // reached all the steps of a save.
  EXPECT_GE(failures, 3);
  // The loop ends with a save that succeeds, so the new contents are in place at last.
  EXPECT_EQ(ReadTextFile(file), payload);
}

TEST(IsPortFree, IsFalseWhileSomethingHoldsThePort) {
  // The socket listens on the loopback address only, and that is enough for the port to count as
  // taken with either value of the second argument.
  TLoopbackSocket taken(true);
  EXPECT_FALSE(IsPortFree(taken.FPort, true));
  EXPECT_FALSE(IsPortFree(taken.FPort, false));
  // Frees the port before the object goes. Close sets the descriptor to -1, so the destructor does
  // not close it a second time.
  taken.Close();
  EXPECT_TRUE(IsPortFree(taken.FPort, true));
  EXPECT_TRUE(IsPortFree(taken.FPort, false));
}

TEST(ResolveHostAddress, GivesDottedAddressesOrNothing) {
  // The answer is the IPv4 address, also where the system knows localhost under an IPv6 address
  // too.
  EXPECT_EQ(ResolveHostAddress("localhost"), "127.0.0.1");
  EXPECT_EQ(ResolveHostAddress("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ResolveHostAddress(""), "");
}

} // namespace
} // namespace bravel::foundation
