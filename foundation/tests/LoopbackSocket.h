// A loopback socket of a test, bound to a port the system found free.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bravel::foundation::testing {

// Bound to a free loopback port; listening when asked.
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

} // namespace bravel::foundation::testing
