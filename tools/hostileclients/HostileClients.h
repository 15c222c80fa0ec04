// Misbehaving clients on loopback against a running application, while a
// probe client asks for one page over and over: half-closed requests,
// pipeliners that never read, slow senders, huge and negative body lengths
// and many idle connections. Shared by the hostileclients tool and the demo
// application's acceptance test.
#pragma once

#include "runtime/server/tests/HttpTestClient.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace bravel::runtime::testing {

struct THostileOptions {
  int Port = 0;
  int Idle = 1000;         // idle connections held open
  int HalfClosed = 20;     // requests followed at once by shutdown(SHUT_WR)
  int Pipeliners = 20;     // connections that pipeline requests and read nothing
  int PipelineDepth = 2000; // requests each pipeliner sends
  int SlowSenders = 20;    // heads and bodies that stop half-way
  int Probes = 50;
  std::string ProbeTarget = "/?cls=hello";
  std::string ProbeBody = "Hello from Bravel demo"; // what every probe answer holds
  std::string LargeTarget = "/?cls=res&rn=style.css"; // what the pipeliners ask for
  std::string PostTarget = "/?cls=hello";            // a class whose POST limit is small
  std::string TooLargeText = "Http Error 413 - Request too large";
};

struct THostileReport {
  int ProbesAnswered = 0;
  std::vector<double> ProbeMs; // each probe's time to its whole answer
  int HalfClosedAnswered = 0;
  int PipelinerAnswers = 0; // answers one pipeliner got once it read
  struct TLengthCase {
    std::string Name, StatusLine;
    bool TooLargeText = false;
  };
  std::vector<TLengthCase> Lengths;
  int IdleOpened = 0;
  std::string Failure; // set when the clients could not be put in place
};

inline std::string FirstLine(const std::string &answer) { return answer.substr(0, answer.find("\r\n")); }

// The number of whole answers (each with a Content-Length) at the start of data.
inline int CountedAnswers(const std::string &data) {
  int count = 0;
  size_t at = 0;
  for (size_t end; (end = data.find("\r\n\r\n", at)) != std::string::npos; ++count) {
    size_t length = data.find("Content-Length: ", at);
    if (length == std::string::npos || length > end)
      return count;
    at = end + 4 + std::strtoul(data.c_str() + length + 16, nullptr, 10);
    if (at > data.size())
      break;
  }
  return count;
}

inline THostileReport RunHostileClients(const THostileOptions &options) {
  THostileReport report;
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  std::vector<int> held;
  auto open = [&](int receiveBuffer = 0) {
    int s = Connect(options.Port, receiveBuffer);
    if (s >= 0)
      held.push_back(s);
    return s;
  };
  for (int i = 0; i < options.Idle; ++i)
    if (open() >= 0)
      ++report.IdleOpened;
  std::string pipeline;
  for (int i = 0; i < options.PipelineDepth; ++i)
    pipeline += "GET " + options.LargeTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::vector<int> pipeliners;
  for (int i = 0; i < options.Pipeliners; ++i) {
    int s = open(65536);
    if (s < 0)
      break;
    SendAll(s, pipeline);
    pipeliners.push_back(s);
  }
  for (int i = 0; i < options.SlowSenders; ++i) {
    int s = open();
    if (s >= 0)
      SendAll(s, i % 2 ? "GET " + options.ProbeTarget + " HTTP/1.1\r\nHost: 127."
                       : "POST " + options.PostTarget + " HTTP/1.1\r\nContent-Length: 100\r\n\r\nten bytes.");
  }
  std::vector<int> halfClosed;
  for (int i = 0; i < options.HalfClosed; ++i) {
    int s = open();
    if (s < 0)
      break;
    SendAll(s, "GET " + options.ProbeTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    shutdown(s, SHUT_WR);
    halfClosed.push_back(s);
  }
  if (int(held.size()) < options.Idle + options.Pipeliners + options.SlowSenders + options.HalfClosed)
    report.Failure = "only " + std::to_string(held.size()) + " connections could be opened";

  // The probe, while every hostile client is in place.
  for (int i = 0; i < options.Probes; ++i) {
    auto start = std::chrono::steady_clock::now();
    std::string answer =
      Exchange(options.Port, "GET " + options.ProbeTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    report.ProbeMs.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (answer.find(options.ProbeBody) != std::string::npos)
      ++report.ProbesAnswered;
  }

  // Body lengths the application must answer or refuse, never misread.
  struct TLength {
    const char *Name;
    std::string Request;
  } lengths[] = {
    {"2^31", "POST " + options.PostTarget + " HTTP/1.1\r\nContent-Length: 2147483648\r\n\r\n" + std::string(49152, 'x')},
    {"15 digits", "POST " + options.PostTarget + " HTTP/1.1\r\nContent-Length: 999999999999999\r\n"
                  "Expect: 100-continue\r\n\r\n"},
    {"20 digits", "POST " + options.PostTarget + " HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n"},
    {"negative", "POST " + options.PostTarget + " HTTP/1.1\r\nContent-Length: -5\r\n\r\n"},
  };
  for (const TLength &length : lengths) {
    std::string answer = Exchange(options.Port, length.Request);
    report.Lengths.push_back(
      {length.Name, FirstLine(answer), answer.find(options.TooLargeText) != std::string::npos});
  }

  for (int s : halfClosed)
    if (Receive(s, 2).find(options.ProbeBody) != std::string::npos)
      ++report.HalfClosedAnswered;
  if (!pipeliners.empty()) {
    // A pipeliner that reads late gets all it asked for.
    std::string data;
    char buffer[65536];
    while (CountedAnswers(data) < options.PipelineDepth) {
      pollfd entry{pipeliners[0], POLLIN, 0};
      if (poll(&entry, 1, 10000) <= 0)
        break;
      ssize_t got = recv(pipeliners[0], buffer, sizeof buffer, 0);
      if (got <= 0)
        break;
      data.append(buffer, size_t(got));
    }
    report.PipelinerAnswers = CountedAnswers(data);
  }
  for (int s : held)
    close(s);
  return report;
}

inline double Percentile(std::vector<double> values, double share) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

} // namespace bravel::runtime::testing
