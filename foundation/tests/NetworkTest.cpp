// Tests of downloads against a loopback server, port probes and name lookup.
#include "foundation/Network.h"

#include "foundation/tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bravel::foundation {
namespace {

namespace fs = std::filesystem;
using testing::ReadTextFile;
using testing::TScratchFolder;

// A loopback socket bound to a free port; listening when asked.
class TLoopbackSocket {
public:
  explicit TLoopbackSocket(bool listening) {
    FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(FFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(FFd, reinterpret_cast<sockaddr *>(&address), &length);
    FPort = ntohs(address.sin_port);
    if (listening) {
      EXPECT_EQ(listen(FFd, 16), 0);
    }
  }
  ~TLoopbackSocket() { Close(); }
  void Close() {
    if (FFd >= 0)
      close(FFd);
    FFd = -1;
  }
  int FFd = -1;
  uint16_t FPort = 0;
};

// Answers GET requests on a loopback port until it goes: "/file" with the
// payload, "/moved" with a redirect to "/file", anything else with 404 and a
// page.
class THttpServer {
public:
  explicit THttpServer(std::string payload) : FSocket(true), FPayload(std::move(payload)) {
    FThread = std::thread([this] { Serve(); });
  }
  ~THttpServer() {
    shutdown(FSocket.FFd, SHUT_RDWR);
    FThread.join();
  }
  std::string Url(const std::string &path) const {
    return "http://127.0.0.1:" + std::to_string(FSocket.FPort) + path;
  }

private:
  void Serve() {
    for (;;) {
      const int client = accept4(FSocket.FFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = read(client, buffer, sizeof buffer);
        if (got <= 0)
          break;
        request.append(buffer, size_t(got));
      }
      const std::string path = request.substr(4, request.find(' ', 4) - 4);
      std::string response;
      if (path == "/file")
        response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(FPayload.size()) + "\r\n\r\n" + FPayload;
      else if (path == "/moved")
        response = "HTTP/1.1 302 Found\r\nLocation: /file\r\nContent-Length: 0\r\n\r\n";
      else
        response = "HTTP/1.1 404 Not Found\r\nContent-Length: 14\r\n\r\nnot found page";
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
  for (int i = 0; payload.size() < 100000; ++i)
    payload += std::to_string(i) + ",";
  THttpServer server(payload);
  TScratchFolder scratch;
  TLoopbackSocket closed(false);
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed.FPort) + "/file";

  EXPECT_TRUE(DownloadURLToFile(server.Url("/file"), scratch / "direct"));
  EXPECT_EQ(ReadTextFile(scratch / "direct"), payload);
  EXPECT_TRUE(DownloadURLToFile(server.Url("/moved"), scratch / "moved"));
  EXPECT_EQ(ReadTextFile(scratch / "moved"), payload);

  std::ofstream(scratch / "kept") << "old";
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
  EXPECT_EQ(files, 3);
}

TEST(IsPortFree, IsFalseWhileSomethingHoldsThePort) {
  TLoopbackSocket taken(true);
  EXPECT_FALSE(IsPortFree(taken.FPort, true));
  EXPECT_FALSE(IsPortFree(taken.FPort, false));
  taken.Close();
  EXPECT_TRUE(IsPortFree(taken.FPort, true));
  EXPECT_TRUE(IsPortFree(taken.FPort, false));
}

TEST(ResolveHostAddress, GivesDottedAddressesOrNothing) {
  EXPECT_EQ(ResolveHostAddress("localhost"), "127.0.0.1");
  EXPECT_EQ(ResolveHostAddress("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ResolveHostAddress(""), "");
}

} // namespace
} // namespace bravel::foundation
