// Test helper: a raw HTTP client on loopback sockets, for the host's tests
// and the demo application's acceptance checks.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace bravel::runtime::testing {

// receiveBuffer: a receive buffer this small (set before connecting, so
// that the window the client offers is small from the start).
inline int Connect(int port, int receiveBuffer = 0) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (receiveBuffer > 0)
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    close(s);
    return -1;
  }
  return s;
}

inline void SendAll(int s, const std::string &data) {
  size_t at = 0;
  while (at < data.size()) {
    ssize_t sent = send(s, data.data() + at, data.size() - at, MSG_NOSIGNAL);
    if (sent <= 0)
      return;
    at += size_t(sent);
  }
}

// Reads until the peer closes or has sent `answers` whole answers (counted by
// Content-Length or by the last chunk); gives up after ten seconds.
inline std::string Receive(int s, int answers = 1) {
  std::string data;
  char buffer[65536];
  for (int rounds = 0; rounds < 1000; ++rounds) {
    // Count complete answers in what arrived.
    int complete = 0;
    size_t at = 0;
    for (;;) {
      size_t end = data.find("\r\n\r\n", at);
      if (end == std::string::npos)
        break;
      std::string head = data.substr(at, end - at);
      size_t bodyAt = end + 4;
      size_t length = 0;
      size_t found = head.find("Content-Length: ");
      if (head.find(" 100 Continue") != std::string::npos) {
        at = bodyAt;
        continue;
      }
      if (head.find("Transfer-Encoding: chunked") != std::string::npos) {
        size_t last = data.find("\r\n0\r\n\r\n", bodyAt - 2);
        if (last == std::string::npos)
          break;
        at = last + 7;
      } else {
        if (found != std::string::npos)
          length = std::stoul(head.substr(found + 16));
        if (data.size() < bodyAt + length)
          break;
        at = bodyAt + length;
      }
      ++complete;
    }
    if (complete >= answers)
      return data;
    pollfd entry{s, POLLIN, 0};
    if (poll(&entry, 1, 10) <= 0)
      continue;
    ssize_t got = recv(s, buffer, sizeof buffer, 0);
    if (got <= 0)
      return data;
    data.append(buffer, size_t(got));
  }
  return data;
}

inline std::string Exchange(int port, const std::string &request, int answers = 1) {
  int s = Connect(port);
  SendAll(s, request);
  std::string answer = Receive(s, answers);
  close(s);
  return answer;
}

} // namespace bravel::runtime::testing
