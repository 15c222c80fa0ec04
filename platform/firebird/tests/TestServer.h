// Test helper: a Firebird server program of the test's own on a loopback
// port (where to find the program, a free port, waiting until it listens).
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bravel::firebird::testing {

// BRAVEL_FIREBIRD_SERVER, else the program scripts/install-deps.sh unpacks,
// else an installed server package's; empty when there is none.
inline std::string ServerProgram() {
  if (const char *own = std::getenv("BRAVEL_FIREBIRD_SERVER"))
    return own;
  for (const char *candidate : {"/opt/bravel/firebird-server/usr/sbin/firebird", "/usr/sbin/firebird"})
    if (std::filesystem::exists(candidate))
      return candidate;
  return "";
}

inline int FreeLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(s, reinterpret_cast<sockaddr *>(&address), size);
  getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

// True once something accepts connections on the port; gives up after about
// ten seconds of a server that never listens.
inline bool WaitForListener(int port) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(s);
    if (connected)
      return true;
    poll(nullptr, 0, 10);
  }
  return false;
}

} // namespace bravel::firebird::testing
