// The HTTP host through its C interface, with raw loopback clients.
#include "runtime/server/RuntimeApi.h"
#include "runtime/server/tests/HttpTestClient.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace bravel::runtime::testing;
using namespace std::string_literals;

std::string LastError() {
  size_t length = 0;
  const char *text = brv_last_error(&length);
  return std::string(text, length);
}

// Uses EXPECT_EQ because ASSERT_EQ returns without a value and so works only in void functions.
std::string Text(void *request, int which) {
  const char *text = nullptr;
  size_t length = 0;
  EXPECT_EQ(brv_http_request_text(request, which, &text, &length), BRV_OK);
  return std::string(text, length);
}

// The host allocates the value, so it is copied and then released with brv_free. A header that the
// client did not send gives an empty string, as HTTP_MISSING shows in the CGI test.
std::string Variable(void *request, const std::string &name) {
  char *out = nullptr;
  size_t length = 0;
  brv_http_server_variable(request, name.data(), name.size(), &out, &length);
  std::string value(out, length);
  brv_free(out);
  return value;
}

// The whole body: the preread part, then what the client still sends.
std::string Body(void *request) {
  const char *data = nullptr;
  size_t length = 0;
  int64_t total = 0;
  brv_http_content(request, &data, &length, &total);
  std::string body(data, length);
  char buffer[7000];
  size_t got = 0;
  // A successful read of 0 bytes marks the end of the body. A failed read ends the loop too, so
  // the caller then sees a shortened body and no error.
  while (brv_http_read_client(request, buffer, sizeof buffer, &got) == BRV_OK && got > 0)
    body.append(buffer, got);
  return body;
}

// The empty reason leaves the status text to the host, which writes "OK" for 200. A failed
// ASSERT_EQ leaves only this function; the calling handler goes on.
void Answer(void *request, int status, const std::string &headers, const std::string &body) {
  ASSERT_EQ(brv_http_send_headers(request, status, "", 0, headers.data(), headers.size()), BRV_OK) << LastError();
  ASSERT_EQ(brv_http_write_client(request, body.data(), body.size()), BRV_OK) << LastError();
}

using THandler = std::function<void(void *request)>;

// A host on a free loopback port with its own workers running one handler.
class TTestHost {
public:
  // Options are a list of pairs and not a map, so one name can be given several times and the
  // order is kept, which the post_limit test needs. A failed start is recorded in Started and
  // Error instead of failing the test, because some tests expect it.
  explicit TTestHost(THandler handler, std::vector<std::pair<std::string, std::string>> options = {},
                     int workers = 2)
    : FHandler(std::move(handler)) {
    EXPECT_EQ(brv_http_create(&FHost), BRV_OK);
    // The defaults go in front, so a "port" from the caller is set later and replaces the 0. Port
    // 0 lets the system pick a free one, which Port() then reports.
    options.insert(options.begin(), {{"address", "127.0.0.1"}, {"port", "0"}});
    for (auto &[name, value] : options)
      EXPECT_EQ(brv_http_option(FHost, name.data(), name.size(), value.data(), value.size()), BRV_OK)
        << LastError();
    Started = brv_http_start(FHost) == BRV_OK;
    if (!Started)
      Error = LastError();
    // Workers start only on a running host. Each takes requests until brv_http_next returns
    // something other than 1, and finishes each request itself, so a handler must neither call
    // brv_http_finish nor keep the pointer.
    for (int i = 0; Started && i < workers; ++i)
      FWorkers.emplace_back([this] {
        void *request = nullptr;
        while (brv_http_next(FHost, &request) == 1) {
          FHandler(request);
          brv_http_finish(request);
        }
      });
  }
  // The order matters: stopping makes brv_http_next end the worker loops, joining waits for
  // handlers still running, and only then is no thread left that uses FHost.
  ~TTestHost() {
    brv_http_stop(FHost);
    for (auto &worker : FWorkers)
      worker.join();
    brv_http_free(FHost);
  }
  int Port() const { return brv_http_port(FHost); }
  bool Started = false;
  std::string Error;

private:
  void *FHost = nullptr;
  THandler FHandler;
  // The threads hold a pointer to this object, so it has to stay where it was built until the
  // destructor has joined them.
  std::vector<std::thread> FWorkers;
};

// Answers with what the host parsed, as "METHOD path ? query | body". A POST to /f with the body
// "hello" and no query gives "POST /f ?  | hello", with two spaces where the query would be.
void EchoHandler(void *request) {
  std::string body = Text(request, BRV_HTTP_METHOD) + " " + Text(request, BRV_HTTP_URL) + " ? " +
                     Text(request, BRV_HTTP_QUERY) + " | " + Body(request);
  Answer(request, 200, "Content-Type: text/plain\r\nX-Host: " + Variable(request, "HTTP_HOST"), body);
}

TEST(HttpHost, AnswersWellFormedAndRefusesBadRequests) {
  // The limit of 1024 bytes is what the header of 2000 letters in the table exceeds; the other
  // heads stay below it.
  TTestHost host(EchoHandler, {{"max_head_bytes", "1024"}});
  ASSERT_TRUE(host.Started) << host.Error;
  // In the rows, the path arrives decoded ("%20" becomes a space) while the query stays as sent
  // ("%41" is not turned into "A").
  struct TCase {
    const char *Name;
    // A std::string can carry a zero byte. The row that has one needs the s suffix on its literal,
    // since a conversion from const char * would stop at the zero.
    std::string Request;
    std::string StatusLine;
    // An empty text is found in any answer, so such a row checks the status line alone.
    std::string Contains;
  } cases[] = {
    {"get", "GET /a/b?x=1&y=%41 HTTP/1.1\r\nHost: h1\r\n\r\n", "HTTP/1.1 200 OK", "GET /a/b ? x=1&y=%41 | "},
    {"path escapes decoded", "GET /a%20b HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 200 OK", "GET /a b ? "},
    {"absolute form", "GET http://x.test:80/p?q HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "GET /p ? q"},
    {"bare line feeds", "GET /lf HTTP/1.0\nHost: h\n\n", "HTTP/1.1 200 OK", "GET /lf ? "},
    {"post body", "POST /f HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello", "HTTP/1.1 200 OK",
     "POST /f ?  | hello"},
    {"host header", "GET / HTTP/1.1\r\nHost: example.test:81\r\n\r\n", "HTTP/1.1 200 OK", "X-Host: example.test:81"},
    {"head too long", "GET / HTTP/1.1\r\nX: " + std::string(2000, 'a') + "\r\n\r\n",
     "HTTP/1.1 431 Request Header Fields Too Large", "longer than 1024 bytes"},
    {"no version", "GET /\r\n\r\n", "HTTP/1.1 400 Bad Request", "Malformed request line"},
    {"old version", "GET / HTTP/0.9\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported", ""},
    {"folded header", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", "HTTP/1.1 400 Bad Request", "Malformed header line"},
    {"climbing path", "GET /a/../../etc/passwd HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "climbs out"},
    {"escaped climbing path", "GET /a/%2e%2e/b HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "climbs out"},
    {"backslash climbing path", "GET /a\\..\\b HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "climbs out"},
    {"broken escape", "GET /a%4 HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "Malformed escape"},
    {"zero byte", "GET /a%00b HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", "Malformed escape"},
    {"chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
     "HTTP/1.1 411 Length Required", ""},
    {"bad length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 Bad Request", "Content-Length"},
    {"length beyond 64 bits", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
     "HTTP/1.1 400 Bad Request", "Malformed Content-Length"},
    {"unknown expectation", "POST / HTTP/1.1\r\nExpect: coffee\r\nContent-Length: 0\r\n\r\n",
     "HTTP/1.1 417 Expectation Failed", "Unsupported expectation"},
    {"zero byte in a value", "GET / HTTP/1.1\r\nX: a\0b\r\n\r\n"s, "HTTP/1.1 400 Bad Request",
     "Malformed header line"},
    {"lone carriage return in a value", "GET / HTTP/1.1\r\nX: a\rInjected: b\r\n\r\n", "HTTP/1.1 400 Bad Request",
     "Malformed header line"},
    {"unknown method", "cdefGET / HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented", "Unknown request method"},
    {"method in lower case", "get / HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented", ""},
    {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
     "HTTP/1.1 400 Bad Request", "Conflicting"},
  };
  for (const TCase &item : cases) {
    SCOPED_TRACE(item.Name);
    std::string answer = Exchange(host.Port(), item.Request);
    // Without a line end in the answer, find returns npos and the whole answer is compared, so an
    // empty or cut answer fails as well.
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), item.StatusLine) << answer;
    EXPECT_NE(answer.find(item.Contains), std::string::npos) << answer;
  }
}

// Header names are ASCII tokens even where the process runs in a
// single-byte locale that counts Latin-1 letters as letters.
TEST(HttpHost, ReadsHeadsAsAsciiWhateverTheLocale) {
  // Copies the name of the current locale, because a later setlocale call may overwrite the string
  // it returned. Being declared before the host, it is destroyed after it, so the locale changes
  // back only once the workers are joined; it also runs when the test is skipped.
  struct TRestore {
    std::string Name;
    ~TRestore() { setlocale(LC_CTYPE, Name.c_str()); }
  } restore{setlocale(LC_CTYPE, nullptr)};
  if (!setlocale(LC_CTYPE, "de_DE") && !setlocale(LC_CTYPE, "de_DE.ISO-8859-1"))
    GTEST_SKIP() << "no Latin-1 locale installed";
  TTestHost host(EchoHandler);
  ASSERT_TRUE(host.Started) << host.Error;
  // Byte C9 is a capital E with acute accent in Latin-1, so a locale-dependent letter test would
  // accept this header name.
  std::string answer = Exchange(host.Port(), "GET / HTTP/1.1\r\n\xC9tag: 1\r\n\r\n");
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 400 Bad Request") << answer;
}

TEST(HttpHost, KeepsConnectionsAliveAndAnswersPipelinedRequestsInOrder) {
  TTestHost host(EchoHandler);
  ASSERT_TRUE(host.Started) << host.Error;
  int s = Connect(host.Port());
  SendAll(s, "GET /one HTTP/1.1\r\nHost: h\r\n\r\n");
  std::string first = Receive(s);
  EXPECT_NE(first.find("GET /one"), std::string::npos);
  // HTTP/1.1 connections persist by default, so the host must not announce a close that the client
  // did not ask for.
  EXPECT_EQ(first.find("Connection: close"), std::string::npos);
  // Three requests go out in one piece. The body "abc" is followed directly by "GET /four", so the
  // host must take exactly 3 bytes as the body to find the next request line.
  SendAll(s, "GET /two HTTP/1.1\r\nHost: h\r\n\r\nPOST /three HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET /four "
             "HTTP/1.1\r\nConnection: close\r\n\r\n");
  std::string rest = Receive(s, 3);
  size_t two = rest.find("GET /two"), three = rest.find("POST /three ?  | abc"), four = rest.find("GET /four");
  ASSERT_NE(two, std::string::npos) << rest;
  ASSERT_NE(three, std::string::npos) << rest;
  ASSERT_NE(four, std::string::npos) << rest;
  // The positions within the one received stream prove the order of the answers.
  EXPECT_LT(two, three);
  EXPECT_LT(three, four);
  EXPECT_NE(rest.find("Connection: close"), std::string::npos);
  // The host closes after the answer that asked for it.
  char byte;
  // A result of 0 is an orderly close. An extra byte after the last answer would give 1, and a
  // reset -1.
  EXPECT_EQ(recv(s, &byte, 1, 0), 0);
  close(s);
  // HTTP/1.0 keeps the connection only when asked to.
  std::string old = Exchange(host.Port(), "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
  EXPECT_NE(old.find("Connection: keep-alive"), std::string::npos) << old;
  old = Exchange(host.Port(), "GET / HTTP/1.0\r\n\r\n");
  EXPECT_NE(old.find("Connection: close"), std::string::npos) << old;
}

TEST(HttpHost, AnswersWhatWasAskedBeforeTheClientShutItsSendingSide) {
  TTestHost host(EchoHandler);
  ASSERT_TRUE(host.Started) << host.Error;
  struct TCase {
    const char *Name;
    std::string Requests;
    int Answers;
  } cases[] = {
    {"one request", "GET /one HTTP/1.1\r\nHost: h\r\n\r\n", 1},
    {"two pipelined", "GET /one HTTP/1.1\r\n\r\nPOST /two HTTP/1.1\r\nContent-Length: 2\r\n\r\nab", 2},
  };
  for (const TCase &item : cases) {
    SCOPED_TRACE(item.Name);
    int s = Connect(host.Port());
    SendAll(s, item.Requests);
    // The half-close tells the host that no more requests come, while the client can still
    // receive.
    shutdown(s, SHUT_WR);
    // One answer more than is due is asked for, so a host that left the connection open would not
    // satisfy this read.
    std::string answers = Receive(s, item.Answers + 1); // reads on until the host closes
    close(s);
    EXPECT_NE(answers.find("GET /one ? "), std::string::npos) << answers;
    if (item.Answers == 2) {
      EXPECT_NE(answers.find("POST /two ?  | ab"), std::string::npos) << answers;
    }
  }
  // A request cut short by the half-close is no request.
  int s = Connect(host.Port());
  SendAll(s, "GET /cut HTTP/1.1\r\nHo");
  shutdown(s, SHUT_WR);
  // The head never reached its blank line, so not even an error answer is expected.
  EXPECT_EQ(Receive(s), "");
  close(s);
}

TEST(HttpHost, ClientsThatReadNothingHoldNoWorker) {
  // One worker and answers of 200 KiB: clients that pipeline requests and
  // never read must not keep the probe from its answer.
  std::string large(200 * 1024, 'x');
  TTestHost host([&](void *request) {
    if (Text(request, BRV_HTTP_URL) == "/probe")
      Answer(request, 200, "", "probe answered");
    else
      Answer(request, 200, "Content-Type: text/plain", large);
  }, {}, 1);
  ASSERT_TRUE(host.Started) << host.Error;
  std::string pipeline;
  // Fifty answers of 200 KiB are about 10 MB for each of the 20 clients, far more than socket
  // buffers usually take, so a worker that waited for its client to read would be stuck.
  for (int i = 0; i < 50; ++i)
    pipeline += "GET /large HTTP/1.1\r\nHost: h\r\n\r\n";
  std::vector<int> hostile;
  for (int i = 0; i < 20; ++i) {
    int s = Connect(host.Port(), 65536);
    SendAll(s, pipeline);
    hostile.push_back(s);
  }
  // Each probe has to get through the single worker while the clients above still leave their
  // answers unread.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::string probe = Exchange(host.Port(), "GET /probe HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_NE(probe.find("probe answered"), std::string::npos) << probe.substr(0, 200);
  }
  // A client that reads late still gets every answer.
  std::string first;
  char buffer[65536];
  // Counts the answers that are complete in the bytes so far, or returns -1 if a head has no
  // Content-Length. With a head whose blank line starts at 100 and a length of 204800, the answer
  // ends at 100 + 4 + 204800 = 204904; with one byte less received it is not counted.
  auto complete = [&] {
    int count = 0;
    size_t at = 0;
    for (size_t end; (end = first.find("\r\n\r\n", at)) != std::string::npos; ++count) {
      size_t length = first.find("Content-Length: ", at);
      // A length found beyond this head's end belongs to a later answer and does not count for
      // this one.
      if (length == std::string::npos || length > end)
        return -1;
      // The 16 skips "Content-Length: ", and stoul stops at the carriage return after the digits.
      at = end + 4 + std::stoul(first.substr(length + 16));
      // Leaving with break skips the loop's ++count, so an answer with a partial body stays out of
      // the count.
      if (at > first.size())
        break;
    }
    return count;
  };
  // Reads the first client's answers to the end. The 10 seconds limit each silence, not the whole
  // transfer; a timeout, a close or an error ends the loop, and the count below then fails.
  while (complete() >= 0 && complete() < 50) {
    pollfd entry{hostile[0], POLLIN, 0};
    if (poll(&entry, 1, 10000) <= 0)
      break;
    ssize_t got = recv(hostile[0], buffer, sizeof buffer, 0);
    if (got <= 0)
      break;
    first.append(buffer, size_t(got));
  }
  EXPECT_EQ(complete(), 50);
  for (int s : hostile)
    close(s);
}

TEST(HttpHost, ReadsLargeBodiesBeyondThePrereadPart) {
  // Atomic, because a worker thread stores it and the test thread reads it.
  std::atomic<size_t> preread{0};
  TTestHost host([&](void *request) {
    const char *data;
    size_t length;
    int64_t total;
    brv_http_content(request, &data, &length, &total);
    // Taken before Body reads on, so it holds only what the host had ready when the worker got the
    // request.
    preread = length;
    std::string body = Body(request);
    // The answer has the form "declared length:received length:hash". The hash shows changed or
    // reordered bytes without sending 300000 of them back.
    Answer(request, 200, "", std::to_string(total) + ":" + std::to_string(body.size()) + ":" +
                               std::to_string(std::hash<std::string>()(body)));
  }, {{"preread_bytes", "1000"}, {"body_buffer_bytes", "100000"}});
  ASSERT_TRUE(host.Started) << host.Error;
  std::string body;
  for (int i = 0; i < 300000; ++i)
    body += char('a' + i % 26);
  // The body is three times the body buffer of 100000 bytes, so the worker has to stream it.
  std::string expected = "300000:300000:" + std::to_string(std::hash<std::string>()(body));
  for (bool expect : {false, true}) {
    SCOPED_TRACE(expect ? "with 100-continue" : "plain");
    std::string head = "POST /up HTTP/1.1\r\nContent-Length: 300000\r\n";
    if (expect)
      head += "Expect: 100-continue\r\n";
    int s = Connect(host.Port());
    SendAll(s, head + "\r\n");
    if (expect) {
      std::string interim = Receive(s, 0);
      // Waits up to 100 times 100 ms, 10 seconds in all, for the interim answer before any of the
      // body is sent.
      for (int i = 0; i < 100 && interim.find("100 Continue") == std::string::npos; ++i) {
        char buffer[256];
        pollfd entry{s, POLLIN, 0};
        if (poll(&entry, 1, 100) > 0) {
          ssize_t got = recv(s, buffer, sizeof buffer, 0);
          if (got > 0)
            interim.append(buffer, size_t(got));
        }
      }
      // An exact comparison, so a final answer that came ahead of the body would fail here.
      EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    SendAll(s, body);
    std::string answer = Receive(s);
    close(s);
    EXPECT_NE(answer.find(expected), std::string::npos) << answer.substr(0, 300);
    // A client that waits for "100 Continue" has sent nothing when the worker takes the request,
    // hence 0. Otherwise the preread limit of 1000 applies.
    EXPECT_EQ(preread.load(), expect ? 0u : 1000u);
  }
}

// Bodies that trickle in are read on the host's own threads: one worker
// answers others meanwhile, and takes each body whole once it is in (the
// host answers "100 Continue" itself for those that wait for it).
TEST(HttpHost, ReadsBodiesWholeBeforeAWorkerTakesThem) {
  std::atomic<size_t> preread{0};
  TTestHost host([&](void *request) {
    const char *data;
    size_t length;
    int64_t total;
    brv_http_content(request, &data, &length, &total);
    preread = length;
    // EchoHandler fetches the content again and returns the body, so the client can check it byte
    // for byte.
    EchoHandler(request);
  }, {}, 1);
  ASSERT_TRUE(host.Started) << host.Error;
  std::vector<int> trickling;
  // Eight unfinished bodies stand against a single worker. Every second client announces Expect
  // but sends its first 49152 bytes without waiting for the interim answer.
  for (int i = 0; i < 8; ++i) {
    int s = Connect(host.Port());
    SendAll(s, "POST /slow HTTP/1.1\r\nContent-Length: 60000\r\n" +
                 std::string(i % 2 ? "Expect: 100-continue\r\n" : "") + "\r\n" + std::string(49152, 'b'));
    trickling.push_back(s);
  }
  for (int round = 0; round < 3; ++round) {
    for (int s : trickling)
      SendAll(s, "b");
    // This answer can come only if none of the eight unfinished bodies occupies the worker.
    EXPECT_NE(Exchange(host.Port(), "GET /meanwhile HTTP/1.1\r\n\r\n").find("GET /meanwhile"), std::string::npos);
  }
  for (int s : trickling) {
    // The three rounds sent one byte each, so 60000 - 49152 - 3 = 10845 bytes are left.
    SendAll(s, std::string(60000 - 49152 - 3, 'b'));
    std::string answer = Receive(s);
    close(s);
    // Searches the text instead of comparing its start, because the clients with Expect may have
    // "100 Continue" in front of their answer.
    EXPECT_NE(answer.find("POST /slow ?  | " + std::string(60000, 'b')), std::string::npos) << answer.substr(0, 200);
  }
  // The last request handled had all its 60000 bytes ready, with nothing left to read from the
  // client.
  EXPECT_EQ(preread.load(), 60000u);
}

// A body has a total deadline (its time plus its length at the minimum
// rate) that bytes trickling in do not extend: 408 on the host's threads,
// a failed read in a worker that reads a body longer than the buffer.
TEST(HttpHost, EndsBodiesThatDoNotArriveInTime) {
  // Counts reads that failed in a worker. It is atomic because the test thread polls it below.
  std::atomic<int> failedReads{0};
  TTestHost host([&](void *request) {
    const char *data;
    size_t length;
    int64_t total;
    brv_http_content(request, &data, &length, &total);
    char buffer[4096];
    size_t got = 0;
    // Reads to the end of the body or to the first error. After an error the handler returns
    // without an answer, so "whole" would mean that the body arrived in full.
    for (;;) {
      if (brv_http_read_client(request, buffer, sizeof buffer, &got) != BRV_OK) {
        ++failedReads;
        return;
      }
      if (got == 0)
        break;
    }
    Answer(request, 200, "", "whole");
  }, {{"body_timeout_ms", "200"}, {"body_min_rate", "1000000"}, {"body_buffer_bytes", "1000"},
      {"preread_bytes", "10"}, {"io_timeout_ms", "60000"}});
  ASSERT_TRUE(host.Started) << host.Error;
  // With a body buffer of 1000 bytes, the 500-byte body is collected by the host and the 5000-byte
  // one is streamed by a worker. Their deadlines are 200 ms plus 0.5 ms and 200 ms plus 5 ms at
  // 1000000 bytes a second. The I/O timeout of 60 seconds is too long to be what ends them.
  int buffered = Connect(host.Port());
  int streamed = Connect(host.Port());
  SendAll(buffered, "POST /a HTTP/1.1\r\nContent-Length: 500\r\n\r\nabc");
  SendAll(streamed, "POST /b HTTP/1.1\r\nContent-Length: 5000\r\n\r\n" + std::string(100, 'x'));
  // A byte now and then until the host gives up on both.
  std::string late;
  // At one byte in about 10 ms, the 497 bytes still due would take some 5 seconds, so the deadline
  // passes long before the body could be complete.
  for (int i = 0; i < 1000 && late.empty(); ++i) {
    SendAll(buffered, "d");
    SendAll(streamed, "y");
    pollfd entry{buffered, POLLIN, 0};
    if (poll(&entry, 1, 10) > 0)
      late = Receive(buffered);
  }
  EXPECT_EQ(late.substr(0, 12), "HTTP/1.1 408") << late;
  // Goes on trickling, so that the failed read comes from the total deadline and not from a client
  // that fell silent. Both loops together send at most 2000 bytes, which never completes the body
  // of 5000.
  for (int i = 0; i < 1000 && failedReads == 0; ++i) {
    SendAll(streamed, "y");
    poll(nullptr, 0, 10);
  }
  // Exactly one: the buffered request ended with 408 and did not reach the handler.
  EXPECT_EQ(failedReads.load(), 1);
  close(buffered);
  close(streamed);
}

// A declared length at or over its class's POST limit goes to a worker at
// once, without its body, so that the refusal comes before any of it.
TEST(HttpHost, HandsOverRequestsOverTheirPostLimitWithoutWaitingForTheBody) {
  TTestHost host([](void *request) {
    const char *data;
    size_t length;
    int64_t total;
    brv_http_content(request, &data, &length, &total);
    // Reports how much of the body was there when the worker got the request; the test wants 0.
    Answer(request, 413, "", "refused after " + std::to_string(length) + " bytes");
  }, {{"post_limit", "json 1000"}, {"post_limit", "* 5000"}, {"post_limit", "JSON 100"}});
  ASSERT_TRUE(host.Started) << host.Error;
  // The targets vary the case of the parameter name and escape a letter of the value: "j%73on" is
  // "json". The third falls under the "*" limit.
  for (const char *target : {"/?cls=json", "/?a=1&CLS=j%73on", "/?cls=other"}) {
    SCOPED_TRACE(target);
    // Both lengths equal their limit, so reaching it already counts as over. For json, 100 is
    // enough only if the later "JSON 100" replaces "json 1000", which also shows that class names
    // ignore case.
    const std::string length = std::string(target).find("other") != std::string::npos ? "5000" : "100";
    // The body is declared but never sent, so a host that waited for it could not give this
    // answer.
    std::string answer =
      Exchange(host.Port(), std::string("POST ") + target + " HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n");
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 413") << answer;
    EXPECT_NE(answer.find("refused after 0 bytes"), std::string::npos) << answer;
  }
}

TEST(HttpHost, FlushSendsChunksAndHeadAnswersCarryNoBody) {
  TTestHost host([](void *request) {
    std::string url = Text(request, BRV_HTTP_URL);
    if (url == "/stream") {
      // No length is declared and the flush comes before the body is finished, so an HTTP/1.1
      // answer has to be chunked.
      Answer(request, 200, "Content-Type: text/plain", "first");
      brv_http_flush(request);
      brv_http_write_client(request, "second", 6);
    } else if (url == "/counted") {
      // With a declared length, a flush must not switch to chunks; the five bytes follow the head
      // as they are.
      Answer(request, 200, "Content-Length: 5", "");
      brv_http_flush(request);
      brv_http_write_client(request, "12345", 5);
    } else if (url == "/whole") {
      // A declared body written at once; the buffer is reused as soon as
      // the write returns, so what the socket did not take must be a copy.
      std::string body(1 << 20, 'w');
      Answer(request, 200, "Content-Length: " + std::to_string(body.size()), body);
      // Overwriting the buffer makes the check for 'w' fail if the host still refers to the
      // handler's memory.
      body.assign(body.size(), '!');
    } else if (url == "/none") {
      // no answer at all
    } else if (url == "/304") {
      Answer(request, 304, "Last-Modified: Thu, 01 Jan 2026 00:00:00 GMT", "");
    } else
      Answer(request, 200, "", "body text");
  });
  ASSERT_TRUE(host.Started) << host.Error;
  std::string stream = Exchange(host.Port(), "GET /stream HTTP/1.1\r\n\r\n");
  EXPECT_NE(stream.find("Transfer-Encoding: chunked"), std::string::npos) << stream;
  // Each write becomes one chunk with its size in front, 5 and 6, and the chunk of size 0 ends the
  // body.
  EXPECT_NE(stream.find("\r\n\r\n5\r\nfirst\r\n6\r\nsecond\r\n0\r\n\r\n"), std::string::npos) << stream;
  std::string counted = Exchange(host.Port(), "GET /counted HTTP/1.1\r\n\r\n");
  EXPECT_NE(counted.find("Content-Length: 5\r\n"), std::string::npos) << counted;
  // The last 9 characters are the blank line's 4 and the body's 5, so nothing stands between head
  // and body or after it.
  EXPECT_EQ(counted.substr(counted.size() - 9), "\r\n\r\n12345");
  // HTTP/1.0 has no chunks: the body ends with the connection.
  // Read until the host closes: the answer has no length.
  std::string old = Exchange(host.Port(), "GET /stream HTTP/1.0\r\n\r\n", 2);
  EXPECT_EQ(old.find("chunked"), std::string::npos);
  // 15 characters are the blank line's 4 and the 11 of "firstsecond", with no chunk sizes between
  // the two writes.
  EXPECT_EQ(old.substr(old.size() - 15), "\r\n\r\nfirstsecond") << old;
  std::string head = Exchange(host.Port(), "HEAD /x HTTP/1.1\r\nConnection: close\r\n\r\n");
  // The handler writes "body text" for HEAD as well. The host counts its 9 bytes for the length
  // but does not send them.
  EXPECT_NE(head.find("Content-Length: 9\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("body text"), std::string::npos);
  std::string whole = Exchange(host.Port(), "GET /whole HTTP/1.1\r\n\r\n");
  EXPECT_NE(whole.find("Content-Length: 1048576\r\n"), std::string::npos) << whole.substr(0, 300);
  size_t wholeAt = whole.find("\r\n\r\n");
  ASSERT_NE(wholeAt, std::string::npos);
  EXPECT_EQ(whole.substr(wholeAt + 4), std::string(1 << 20, 'w'));
  std::string wholeHead = Exchange(host.Port(), "HEAD /whole HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_NE(wholeHead.find("Content-Length: 1048576\r\n"), std::string::npos) << wholeHead;
  // The answer ends with the blank line although it declares 1048576 bytes, as HEAD requires.
  EXPECT_EQ(wholeHead.substr(wholeHead.size() - 4), "\r\n\r\n");
  std::string none = Exchange(host.Port(), "GET /none HTTP/1.1\r\n\r\n");
  // A handler that finishes without answering leaves it to the host to send a 500.
  EXPECT_EQ(none.substr(0, 12), "HTTP/1.1 500") << none;
  std::string notModified = Exchange(host.Port(), "GET /304 HTTP/1.1\r\n\r\n");
  EXPECT_EQ(notModified.substr(0, 12), "HTTP/1.1 304");
  // A 304 carries no body, and here it must not declare a length for one either.
  EXPECT_EQ(notModified.find("Content-Length"), std::string::npos);
  EXPECT_EQ(notModified.substr(notModified.size() - 4), "\r\n\r\n");
}

TEST(HttpHost, SlowAndIdleClientsDoNotStopOtherRequests) {
  // One worker only: a client that stalls must not hold it.
  TTestHost host(EchoHandler, {{"head_timeout_ms", "300"}, {"body_timeout_ms", "300"}, {"idle_timeout_ms", "60000"}}, 1);
  ASSERT_TRUE(host.Started) << host.Error;
  std::vector<int> idle;
  // The client ends live in this process together with the host, so 3000 connections take about
  // 6000 descriptors. The assertion names the connection at which a lower limit was reached.
  for (int i = 0; i < 3000; ++i) {
    int s = Connect(host.Port());
    ASSERT_GE(s, 0) << i;
    idle.push_back(s);
  }
  int partialHead = Connect(host.Port());
  // The head stops in the middle of a line, so the head timeout of 300 ms applies to this client.
  SendAll(partialHead, "GET / HTTP/1.1\r\nHost: slow");
  int shortBody = Connect(host.Port());
  // Sends 10 of the 100 declared bytes, so this one runs into the body timeout.
  SendAll(shortBody, "POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\nonly ten b");
  // Both stalled requests are open at this point, and the only worker must still be free to
  // answer.
  std::string answer = Exchange(host.Port(), "GET /meanwhile HTTP/1.1\r\n\r\n");
  EXPECT_NE(answer.find("GET /meanwhile"), std::string::npos) << answer;
  // The stalled ones end with 408 once their time is up.
  for (int s : {partialHead, shortBody}) {
    std::string late = Receive(s);
    EXPECT_EQ(late.substr(0, 12), "HTTP/1.1 408") << late;
    close(s);
  }
  for (int s : idle)
    close(s);
}

TEST(HttpHost, UnreadBodyOfARefusedRequestIsDroppedAndTheConnectionGoesOn) {
  // The /refuse branch answers without reading the body. With 16 bytes preread, 4984 are still
  // unread when the handler returns.
  TTestHost host([](void *request) {
    if (Text(request, BRV_HTTP_URL) == "/refuse")
      Answer(request, 413, "", "too large");
    else
      EchoHandler(request);
  }, {{"preread_bytes", "16"}});
  ASSERT_TRUE(host.Started) << host.Error;
  int s = Connect(host.Port());
  std::string body(5000, 'z');
  // The next request follows the body in the same stream. The host has to skip exactly the rest of
  // the 5000 bytes, or the letters would be read as a request line.
  SendAll(s, "POST /refuse HTTP/1.1\r\nContent-Length: 5000\r\n\r\n" + body + "GET /after HTTP/1.1\r\n\r\n");
  std::string answers = Receive(s, 2);
  close(s);
  EXPECT_EQ(answers.substr(0, 12), "HTTP/1.1 413");
  EXPECT_NE(answers.find("GET /after"), std::string::npos) << answers;
}

// Drives the host without TTestHost, because that class would start workers and the requests here
// must stay untaken.
TEST(HttpHost, StopsWithRequestsNoWorkerTook) {
  void *host = nullptr;
  ASSERT_EQ(brv_http_create(&host), BRV_OK);
  for (auto [name, value] : {std::pair<std::string, std::string>{"address", "127.0.0.1"}, {"port", "0"}})
    brv_http_option(host, name.data(), name.size(), value.data(), value.size());
  ASSERT_EQ(brv_http_start(host), BRV_OK);
  std::vector<int> clients;
  for (int i = 0; i < 5; ++i) {
    clients.push_back(Connect(brv_http_port(host)));
    SendAll(clients.back(), "GET / HTTP/1.1\r\n\r\n");
  }
  void *held = nullptr;
  // Takes one of the five requests, so up to four are left in the host when it stops.
  ASSERT_EQ(brv_http_next(host, &held), 1);
  brv_http_stop(host);
  // A request taken before the stop must still be finished by its holder afterwards; only then is
  // the host freed.
  brv_http_finish(held);
  std::atomic<bool> freed{false};
  // Freeing runs on a thread of its own, so that a hang becomes a failed check after about 10
  // seconds (1000 times 10 ms) instead of blocking the test run.
  std::thread freeing([&] {
    brv_http_free(host);
    freed = true;
  });
  for (int i = 0; i < 1000 && !freed; ++i)
    poll(nullptr, 0, 10);
  EXPECT_TRUE(freed) << "freeing the host waits for requests that no worker holds";
  // A std::thread must be joined or detached before it is destroyed, or the program terminates.
  // Joining a thread that hangs would block the test, so that one is detached.
  if (freed)
    freeing.join();
  else
    freeing.detach();
  for (int s : clients)
    close(s);
}

TEST(HttpHost, GivesCgiVariables) {
  std::map<std::string, std::string> seen;
  // Guards the map, which a worker fills and the test thread reads.
  std::mutex lock;
  TTestHost host([&](void *request) {
    std::lock_guard<std::mutex> hold(lock);
    for (const char *name : {"REQUEST_METHOD", "QUERY_STRING", "PATH_INFO", "URL", "SERVER_NAME", "SERVER_PORT",
                             "SERVER_PORT_SECURE", "REMOTE_ADDR", "CONTENT_LENGTH", "CONTENT_TYPE", "HTTP_COOKIE",
                             "HTTP_ACCEPT_ENCODING", "HTTP_IF_MODIFIED_SINCE", "HTTP_MISSING", "ALL_HTTP"})
      seen[name] = Variable(request, name);
    Body(request);
    Answer(request, 200, "", "");
  });
  ASSERT_TRUE(host.Started) << host.Error;
  Exchange(host.Port(), "POST /p/q?a=b HTTP/1.1\r\nHost: site.test:8080\r\nCookie: a=1\r\nCookie: b=2\r\n"
                        "Accept-Encoding: gzip, deflate\r\nContent-Type: text/xml\r\nContent-Length: 2\r\n"
                        "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\nab");
  std::lock_guard<std::mutex> hold(lock);
  // SERVER_NAME is the Host header without its port, while SERVER_PORT is the port the host
  // listens on, not the 8080 the client named. The two Cookie lines are joined with "; ".
  std::map<std::string, std::string> expected = {
    {"REQUEST_METHOD", "POST"},
    {"QUERY_STRING", "a=b"},
    {"PATH_INFO", "/p/q"},
    {"URL", "/p/q"},
    {"SERVER_NAME", "site.test"},
    {"SERVER_PORT", std::to_string(host.Port())},
    {"SERVER_PORT_SECURE", "0"},
    {"REMOTE_ADDR", "127.0.0.1"},
    {"CONTENT_LENGTH", "2"},
    {"CONTENT_TYPE", "text/xml"},
    {"HTTP_COOKIE", "a=1; b=2"},
    {"HTTP_ACCEPT_ENCODING", "gzip, deflate"},
    {"HTTP_IF_MODIFIED_SINCE", "Sun, 06 Nov 1994 08:49:37 GMT"},
    {"HTTP_MISSING", ""},
  };
  // Indexing the map adds an empty value for a name that is not there, so a variable the handler
  // did not store compares as "".
  for (auto &[name, value] : expected)
    EXPECT_EQ(seen[name], value) << name;
  // ALL_HTTP lists the headers under their variable names, one "NAME:value" to a line.
  EXPECT_NE(seen["ALL_HTTP"].find("HTTP_ACCEPT_ENCODING:gzip, deflate\n"), std::string::npos) << seen["ALL_HTTP"];
}

TEST(HttpHost, WritesAccessAndErrorLogs) {
  fs::path folder = fs::temp_directory_path() / ("bravel-http-logs-" + std::to_string(getpid()));
  // Removes what an earlier run with the same process id may have left, since old lines would come
  // first in the logs.
  fs::remove_all(folder);
  fs::create_directories(folder);
  {
    // The host lives in this inner block, so it is stopped and freed before the logs are opened
    // below.
    TTestHost host([](void *request) {
      brv_http_set_log_data(request, "Http Error 413", 14);
      Answer(request, 413, "", "no");
    }, {{"access_log", (folder / "access.log").string()}, {"error_log", (folder / "error.log").string()}});
    ASSERT_TRUE(host.Started) << host.Error;
    // The quotes in the query test the escaping: in the log line, a bare quote would look like the
    // end of the request field.
    Exchange(host.Port(), "GET /logged?x=\"1\" HTTP/1.1\r\nUser-Agent: tester\r\nReferer: r\r\n\r\n");
    // A line that is no request goes to the error log with the client's address and the reason.
    Exchange(host.Port(), "BROKEN\r\n\r\n");
  }
  std::ifstream access(folder / "access.log"), error(folder / "error.log");
  std::string line;
  ASSERT_TRUE(std::getline(access, line));
  // Only the part up to the bracket is compared, because the time that follows differs from run to
  // run.
  EXPECT_EQ(line.substr(0, 15), "127.0.0.1 - - [");
  // After the request come the status 413, the 2 bytes of "no", the referrer, the user agent and
  // the text the handler set with brv_http_set_log_data.
  EXPECT_NE(line.find("] \"GET /logged?x=\\\"1\\\" HTTP/1.1\" 413 2 \"r\" \"tester\" Http Error 413"), std::string::npos)
    << line;
  ASSERT_TRUE(std::getline(error, line));
  EXPECT_NE(line.find("127.0.0.1: Malformed request line"), std::string::npos) << line;
  fs::remove_all(folder);
}

TEST(HttpHost, RotatesItsLogsAtTheGivenSize) {
  fs::path folder = fs::temp_directory_path() / ("bravel-http-rotate-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::path access = folder / "access.log";
  {
    TTestHost host([](void *request) { Answer(request, 200, "", "ok"); },
                   {{"access_log", access.string()}, {"log_rotate_bytes", "1024"}, {"log_keep", "2"}});
    ASSERT_TRUE(host.Started) << host.Error;
    // About 130 bytes a line: 40 lines fill five files of 1 KiB.
    for (int i = 0; i < 40; ++i)
      Exchange(host.Port(), "GET /request/" + std::to_string(100 + i) + " HTTP/1.1\r\nConnection: close\r\n\r\n");
  }
  std::vector<std::string> names;
  for (auto &entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  // With log_keep at 2, the current log and two older ones remain; the files rotated out before
  // them are gone.
  EXPECT_EQ(names, (std::vector<std::string>{"access.log", "access.log.1", "access.log.2"}));
  // No file may pass the limit, so the log has to rotate before the line that would not fit and
  // not after it.
  for (const std::string &name : names)
    EXPECT_LE(fs::file_size(folder / name), 1024u) << name;
  std::ifstream last(access);
  std::string text((std::istreambuf_iterator<char>(last)), std::istreambuf_iterator<char>());
  // The last of the 40 requests is number 100 + 39 = 139, and it must be in the current file, not
  // in a rotated one.
  EXPECT_NE(text.find("GET /request/139 "), std::string::npos) << text;
  fs::remove_all(folder);
}

TEST(HttpHost, RefusesBadOptionsAndAnAddressInUse) {
  void *host = nullptr;
  ASSERT_EQ(brv_http_create(&host), BRV_OK);
  // The port rows have a number above 65535 and one that ends in the letter o, so digits followed
  // by something else are refused as well.
  struct TCase {
    std::string Name, Value, Error;
  } cases[] = {
    {"port", "70000", "Option port needs a number from 0 to 65535, not \"70000\""},
    {"port", "8o", "Option port needs a number from 0 to 65535, not \"8o\""},
    {"colour", "red", "Unknown HTTP host option: colour"},
  };
  for (const TCase &item : cases) {
    EXPECT_EQ(brv_http_option(host, item.Name.data(), item.Name.size(), item.Value.data(), item.Value.size()),
              BRV_ERROR);
    EXPECT_EQ(LastError(), item.Error);
  }
  // This host was never started, so it is freed without a stop.
  brv_http_free(host);
  TTestHost first(EchoHandler);
  ASSERT_TRUE(first.Started);
  // The given port comes after the default 0 and replaces it, so both hosts want the same address.
  // The first must still be running here.
  TTestHost second(EchoHandler, {{"port", std::to_string(first.Port())}});
  EXPECT_FALSE(second.Started);
  EXPECT_EQ(second.Error, "Could not listen on 127.0.0.1:" + std::to_string(first.Port()) +
                            ": Address already in use");
  // Setting the certificate alone is accepted, since the key might follow; the pair is checked at
  // the start, before the path that does not exist matters.
  TTestHost halfTls(EchoHandler, {{"certificate", "/nonexistent.pem"}});
  EXPECT_EQ(halfTls.Error, "HTTPS needs both a certificate file and a key file");
}

TEST(HttpHost, ServesHttpsWithTheGivenCertificate) {
  fs::path folder = fs::temp_directory_path() / ("bravel-http-tls-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string cert = (folder / "cert.pem").string(), key = (folder / "key.pem").string();
  // Makes a self-signed certificate, valid for a day, by running the openssl program, which has to
  // be installed. With -nodes the key is not encrypted, so the host can load it without a
  // passphrase.
  std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                        " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  TTestHost host([](void *request) {
    // Both variables stand in one text: "on" from HTTPS and "1" from SERVER_PORT_SECURE give
    // "secure=on1".
    Answer(request, 200, "", "secure=" + Variable(request, "HTTPS") + Variable(request, "SERVER_PORT_SECURE"));
  }, {{"certificate", cert}, {"key", key}});
  ASSERT_TRUE(host.Started) << host.Error;
  SSL_CTX *context = SSL_CTX_new(TLS_client_method());
  // A self-signed certificate is its own issuer, so the client loads it as its trusted root. With
  // SSL_VERIFY_PEER the handshake then fails if the host presents a certificate that does not lead
  // to this one.
  ASSERT_EQ(SSL_CTX_load_verify_locations(context, cert.c_str(), nullptr), 1);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  int s = Connect(host.Port());
  SSL *tls = SSL_new(context);
  SSL_set_fd(tls, s);
  ASSERT_EQ(SSL_connect(tls), 1);
  std::string answer;
  // The second round uses the same TLS connection, so it also checks that the connection stays
  // open after an answer.
  for (int round = 0; round < 2; ++round) {
    std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    SSL_write(tls, request.data(), int(request.size()));
    answer.clear();
    char buffer[4096];
    // SSL_read may return only a part of the answer, so reading goes on until the body text is
    // there or the connection ends.
    while (answer.find("secure=on1") == std::string::npos) {
      int got = SSL_read(tls, buffer, sizeof buffer);
      if (got <= 0)
        break;
      answer.append(buffer, size_t(got));
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << answer;
    EXPECT_NE(answer.find("secure=on1"), std::string::npos) << answer;
  }
  SSL_free(tls);
  // SSL_set_fd leaves the socket to the caller, so SSL_free does not close it.
  close(s);
  SSL_CTX_free(context);
  // Plain text to the TLS port is no request.
  std::string plain = Exchange(host.Port(), "GET / HTTP/1.1\r\n\r\n");
  // Only the handler's text is ruled out; whether the host answers at all or just closes is left
  // open.
  EXPECT_EQ(plain.find("secure="), std::string::npos);
  fs::remove_all(folder);
}

} // namespace
