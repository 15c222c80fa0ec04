// Misbehaving clients on loopback against a running application, while a
// probe client asks for one page over and over: half-closed requests,
// pipeliners that never read, slow senders, bodies that trickle in, huge
// and negative body lengths, many idle connections, and requests that
// once crashed, stalled or misled an application (deeply nested JSON and
// SOAP, bodies over the POST limit, non-XML SOAP bodies, relayed headers
// with line breaks, old date forms). Shared by the hostileclients tool and
// the demo application's acceptance test.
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
  // Clients that send the first 48 KiB of a body and then one byte per
  // probe, so that they would hold every worker if the host gave them one.
  int TricklingBodies = 20;
  std::string JsonMethod = "Echo"; // a JSON method of the application ('' when it has none)
  std::string ResourceName = "style.css"; // a resource of the catalog, for conditional requests
  bool Requests = true;                   // the table of hostile requests (HostileRequests)
};

// One hostile request and the statuses that are right for it; MaxAnswerBytes
// bounds the answer (a body must never be echoed).
struct THostileRequest {
  std::string Name, Request;
  std::vector<int> Statuses;
  size_t MaxAnswerBytes = 1 << 20;
};

inline std::string Post(const std::string &target, const std::string &body, const std::string &headers = "") {
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

inline std::string SoapEnvelope(const std::string &operation) {
  return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<soap:Body>" + operation + "</soap:Body></soap:Envelope>";
}

// Requests that once ended, stalled or misled an application, with the
// answers they must get: nesting is refused with a clear error, a body over
// its class's POST limit gets 413 at once (declared or sent), a SOAP body
// that is not XML is a fault that does not echo it, a relayed SOAP action
// with a line break is refused, and the three date forms HTTP allows give
// 304.
inline std::vector<THostileRequest> HostileRequests(const THostileOptions &options) {
  std::vector<THostileRequest> requests;
  const std::string json = "/?cls=json&jsonmethod=" + (options.JsonMethod.empty() ? "None" : options.JsonMethod);
  const int jsonRefusal = options.JsonMethod.empty() ? 404 : 400;
  requests.push_back({"JSON nested 50,000 deep", Post(json, std::string(50000, '[') + std::string(50000, ']')),
                      {jsonRefusal}});
  std::string nested;
  for (int i = 0; i < 30000; ++i)
    nested += "<a>";
  requests.push_back({"SOAP nested 30,000 deep", Post("/?cls=soap", SoapEnvelope(nested)), {500}, 4096});
  requests.push_back({"SOAP body that is not XML", Post("/?cls=soap", std::string(100000, '<')), {500}, 4096});
  for (const char *cls : {"json", "soap", "code", "form", "rep", "blob", "res", "hello"})
    requests.push_back({std::string("2 MiB to ") + cls, Post(std::string("/?cls=") + cls, std::string(2 << 20, 'x')),
                        {413}, 65536});
  requests.push_back({"SOAP declaring 2^31 bytes, sending none",
                      "POST /?cls=soap HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2147483648\r\n\r\n", {413}, 65536});
  requests.push_back({"SOAP declaring 15 digits, sending 48 KiB",
                      "POST /?cls=soap HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 999999999999999\r\n\r\n" +
                        std::string(49152, 'x'), {413}, 65536});
  requests.push_back({"JSON declaring 2 MiB, sending none",
                      "POST " + json + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2097152\r\n\r\n", {413}, 65536});
  requests.push_back({"SOAP proxy action with a line break",
                      Post("/?cls=spxy&soapaction=a%22%0AX-Injected:%20yes%0AHost:%20evil&ServiceURL=http%3A%2F%2F127.0.0.1%3A1%2F",
                           SoapEnvelope("<Echo/>")),
                      {400}});
  // Dates after any resource's load (a two-digit year is read within 50
  // years of now).
  for (const char *date : {"Sun, 06 Nov 2094 08:49:37 GMT", "Sunday, 06-Nov-50 08:49:37 GMT", "Sun Nov  6 08:49:37 2094"})
    requests.push_back({std::string("If-Modified-Since ") + date,
                        "GET /?cls=res&rn=" + options.ResourceName + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                        "If-Modified-Since: " + date + "\r\n\r\n",
                        {304}});
  return requests;
}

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
  struct TRequestCase {
    std::string Name, StatusLine;
    bool Right = false; // one of its statuses, the answer within its bound
  };
  std::vector<TRequestCase> Requests;
  int TricklersOpened = 0;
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
  // Bodies that trickle in: the first 48 KiB, then a byte per probe.
  std::vector<int> tricklers;
  const std::string trickleTargets[] = {"/?cls=json&jsonmethod=" + options.JsonMethod, "/?cls=soap", "/?cls=upl"};
  for (int i = 0; i < options.TricklingBodies; ++i) {
    int s = open();
    if (s < 0)
      break;
    SendAll(s, "POST " + trickleTargets[i % 3] + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n" +
                 std::string(49152, ' '));
    tricklers.push_back(s);
  }
  report.TricklersOpened = int(tricklers.size());
  if (int(held.size()) <
      options.Idle + options.Pipeliners + options.SlowSenders + options.HalfClosed + options.TricklingBodies)
    report.Failure = "only " + std::to_string(held.size()) + " connections could be opened";

  // The probe, while every hostile client is in place.
  for (int i = 0; i < options.Probes; ++i) {
    for (int s : tricklers)
      send(s, " ", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    auto start = std::chrono::steady_clock::now();
    std::string answer =
      Exchange(options.Port, "GET " + options.ProbeTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    report.ProbeMs.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (answer.find(options.ProbeBody) != std::string::npos)
      ++report.ProbesAnswered;
  }

  // Requests that must be refused or answered as they should, while the
  // trickling bodies still hold on; the probe still gets through after each.
  if (options.Requests)
    for (const THostileRequest &request : HostileRequests(options)) {
      std::string answer = Exchange(options.Port, request.Request);
      std::string line = FirstLine(answer);
      int status = line.size() > 12 ? std::atoi(line.c_str() + 9) : 0;
      bool right = answer.size() <= request.MaxAnswerBytes &&
                   std::find(request.Statuses.begin(), request.Statuses.end(), status) != request.Statuses.end();
      report.Requests.push_back({request.Name, line, right});
      std::string probe =
        Exchange(options.Port, "GET " + options.ProbeTarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
      if (probe.find(options.ProbeBody) == std::string::npos)
        report.Requests.push_back({"probe after " + request.Name, FirstLine(probe), false});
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
