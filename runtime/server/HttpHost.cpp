// The HTTP host of a built application: one listening socket, epoll threads
// that accept connections, read request heads (and the first body bytes) and
// write out queued answers without blocking, and worker threads of the
// caller that take complete requests (brv_http_next), read the rest of a
// body, and write the answer: counted, chunked or close-delimited, over TLS
// when a certificate is set. A connection stays in its epoll thread's table;
// while a worker holds its request, the epoll thread only drains what the
// worker queued.
#include "runtime/server/ApiGuard.h"
#include "runtime/server/HttpRequestHead.h"

#include "platform/rtl/Stream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <climits>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace bravel::runtime;

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
    .count();
}

const char *ReasonOf(int status) {
  switch (status) {
  case 100: return "Continue";
  case 101: return "Switching Protocols";
  case 200: return "OK";
  case 201: return "Created";
  case 202: return "Accepted";
  case 203: return "Non-Authoritative Information";
  case 204: return "No Content";
  case 205: return "Reset Content";
  case 206: return "Partial Content";
  case 300: return "Multiple Choices";
  case 301: return "Moved Permanently";
  case 302: return "Found";
  case 303: return "See Other";
  case 304: return "Not Modified";
  case 305: return "Use Proxy";
  case 307: return "Temporary Redirect";
  case 308: return "Permanent Redirect";
  case 400: return "Bad Request";
  case 401: return "Unauthorized";
  case 402: return "Payment Required";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 405: return "Method Not Allowed";
  case 406: return "Not Acceptable";
  case 407: return "Proxy Authentication Required";
  case 408: return "Request Timeout";
  case 409: return "Conflict";
  case 410: return "Gone";
  case 411: return "Length Required";
  case 412: return "Precondition Failed";
  case 413: return "Request Entity Too Large";
  case 414: return "URI Too Long";
  case 415: return "Unsupported Media Type";
  case 416: return "Range Not Satisfiable";
  case 417: return "Expectation Failed";
  case 421: return "Misdirected Request";
  case 422: return "Unprocessable Content";
  case 426: return "Upgrade Required";
  case 428: return "Precondition Required";
  case 429: return "Too Many Requests";
  case 431: return "Request Header Fields Too Large";
  case 451: return "Unavailable For Legal Reasons";
  case 500: return "Internal Server Error";
  case 501: return "Not Implemented";
  case 502: return "Bad Gateway";
  case 503: return "Service Unavailable";
  case 504: return "Gateway Timeout";
  case 505: return "HTTP Version Not Supported";
  case 507: return "Insufficient Storage";
  case 511: return "Network Authentication Required";
  }
  // A code without a name of its own is named by its class.
  if (status >= 100 && status < 200)
    return "Informational";
  if (status < 300)
    return "Success";
  if (status < 400)
    return "Redirection";
  if (status < 500)
    return "Client Error";
  return "Server Error";
}

// "Thu, 17 Dec 2026 05:35:25 GMT", or the common log format's date.
std::string FormatTime(time_t when, bool logForm) {
  struct tm parts;
  gmtime_r(&when, &parts);
  char buffer[64];
  strftime(buffer, sizeof buffer, logForm ? "%d/%b/%Y:%H:%M:%S +0000" : "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return buffer;
}

// FormatTime of the current second, formatted once per second and thread.
const std::string &NowText(bool logForm) {
  thread_local time_t shown[2] = {-1, -1};
  thread_local std::string text[2];
  time_t now = time(nullptr);
  if (shown[logForm] != now) {
    shown[logForm] = now;
    text[logForm] = FormatTime(now, logForm);
  }
  return text[logForm];
}

struct TOptions {
  std::string Address = "0.0.0.0";
  int Port = 80;
  std::string CertificateFile, KeyFile;
  std::string AccessLog, ErrorLog;
  size_t MaxHeadBytes = 16384;
  size_t PrereadBytes = 49152;
  int HeadTimeoutMs = 30000;
  int IdleTimeoutMs = 15000;
  int IoTimeoutMs = 30000;
  size_t MaxConnections = 0;
  size_t MaxPendingBytes = 4 << 20;
  int EventThreads = 0; // 0: half the processors, at least one
  int64_t LogRotateBytes = 0; // 0: the logs grow without rotation
  int LogKeep = 5;
  // Bodies up to this length are read whole on the epoll thread before a
  // worker takes the request, so that slow senders hold no worker.
  int64_t BodyBufferBytes = 16 << 20;
  // A body must arrive within BodyTimeoutMs plus its length at BodyMinRate
  // bytes a second, counted from the end of its head: a total deadline
  // that no trickle of bytes extends, and a minimum rate for long bodies.
  int BodyTimeoutMs = 30000;
  int64_t BodyMinRate = 16384;
  // The application's POST limits by "cls" value ("*": the others): a body
  // at or over its limit is not waited for, the worker refuses it unread.
  std::vector<std::pair<std::string, int64_t>> PostLimits;
};

using THeader = THttpHeaderField;

enum class TAfter { KeepAlive, Linger, Close };

// One client connection. It lives in the epoll thread's table from accept to
// release; while a worker holds its request (Busy) the worker reads the body
// and queues the answer, and the epoll thread only drains the queued answer.
// Lock guards the socket and TLS calls, Out and the flags the two share.
struct TLoop;
struct TExchange;

struct TConnection {
  int Fd = -1;
  TLoop *Loop = nullptr; // the epoll thread that owns it
  SSL *Tls = nullptr;
  bool Handshaken = false;
  bool WantWrite = false; // the TLS handshake waits to write
  bool Lingering = false;
  bool PeerClosed = false; // the client shut down its sending side
  bool Registered = false; // known to epoll (armed one event at a time)
  TAfter After = TAfter::KeepAlive;
  std::string In;         // received bytes not consumed yet
  int64_t Discard = 0;    // bytes of an unread body still to drop
  int64_t Deadline = 0;   // epoll-thread time limit of the current phase
  bool InHead = false;    // a request head has begun
  int64_t BodyDeadline = 0; // set once a head is whole: when its body must be in
  bool ContinueQueued = false; // "100 Continue" went out for the body being read
  std::string Peer;
  int PeerPort = 0;
  int LocalPort = 0;

  std::mutex Lock;
  std::condition_variable Drained; // Out shrank or the connection broke
  std::string Out;                 // answer bytes not on the wire yet, from OutAt
  size_t OutAt = 0;
  bool Busy = false;   // a worker holds its request
  bool Broken = false; // a write failed: nothing more goes out

  int KernelQueue = 0; // bytes the socket held unsent when it last refused more

  // The request being answered, kept for the connection's next request so
  // that its buffers are reused; handed to a worker while Busy.
  std::unique_ptr<TExchange> Exchange;

  size_t Pending() const { return Out.size() - OutAt; }
  // Whether the client took bytes from the socket since the last look.
  bool KernelProgress() {
    int queued = 0;
    if (ioctl(Fd, SIOCOUTQ, &queued) != 0)
      return false;
    bool progress = queued < KernelQueue;
    KernelQueue = queued;
    return progress;
  }
  TConnection() = default;
  TConnection(const TConnection &) = delete;
  TConnection &operator=(const TConnection &) = delete;
  ~TConnection();
};

class THost;

// One epoll thread with the connections it accepted. Every loop waits on the
// one listening socket (exclusive wake-ups), so connections spread over them.
struct TLoop {
  int Epoll = -1, Wake = -1;
  std::thread Thread;
  std::unordered_map<int, std::unique_ptr<TConnection>> Connections; // the loop thread's own
  std::vector<std::pair<TConnection *, TAfter>> Returned;           // under the host's FLock
  std::vector<std::unique_ptr<TConnection>> Adopted;                 // accepted by another loop, under FLock
  std::vector<TExchange *> Ready; // complete requests of this round, handed to the workers at its end
};

// One request held by one worker, and its answer.
struct TExchange : THttpRequestHead {
  THost *Host = nullptr;
  TConnection *Connection = nullptr; // owned by the host's table
  bool ContinueSent = false;
  std::string Preread;
  int64_t BodyTaken = 0; // body bytes taken beyond the preread part
  int64_t BodyDeadline = 0; // when the rest of the body must have arrived
  std::string LogData;

  int Status = 0;
  std::string Reason;
  std::vector<THeader> Answer; // the first AnswerCount entries; the rest keep their buffers for later answers
  size_t AnswerCount = 0;
  bool HeadersGiven = false, HeadersSent = false, Broken = false;
  enum class TFraming { Counted, Chunked, Close } Framing = TFraming::Counted;
  int64_t Declared = -1; // Content-Length the application gave
  int64_t BodySent = 0;
  std::string Out; // the answer not yet on the wire

  bool NoBodyStatus() const { return HeadRequest || Status == 204 || Status == 304 || (Status >= 100 && Status < 200); }

  // Back to a fresh answer; the head is cleared by its parser. Large
  // buffers are let go, so that idle connections hold little.
  void Reset() {
    auto clear = [](std::string &text) {
      if (text.capacity() > 4096)
        std::string().swap(text);
      else
        text.clear();
    };
    Connection = nullptr;
    ContinueSent = false;
    clear(Preread);
    BodyTaken = 0;
    BodyDeadline = 0;
    clear(LogData);
    Status = 0;
    Reason.clear();
    AnswerCount = 0;
    for (THeader &header : Answer)
      clear(header.Value);
    HeadersGiven = HeadersSent = Broken = false;
    Framing = TFraming::Counted;
    Declared = -1;
    BodySent = 0;
    clear(Out);
  }
};

TConnection::~TConnection() {
  if (Tls)
    SSL_free(Tls);
  if (Fd >= 0)
    close(Fd);
}

// A log file that is renamed aside (name.1, name.2, ...) once it holds the
// rotation size; written under the host's log lock.
struct TLogFile {
  std::string Path;
  FILE *File = nullptr;
  int64_t Size = 0;
  bool Buffered = false; // lines go out in blocks, flushed by the epoll thread

  void Open(const std::string &path, bool buffered) {
    Path = path;
    Buffered = buffered;
    if (!Reopen())
      throw EIOFailure("Could not open the log " + path + ": " + std::strerror(errno), errno);
  }
  bool Reopen() {
    if (!(File = std::fopen(Path.c_str(), "ae")))
      return false;
    if (Buffered)
      std::setvbuf(File, nullptr, _IOFBF, 1 << 16);
    std::fseek(File, 0, SEEK_END);
    Size = std::ftell(File);
    return true;
  }
  void Close() {
    if (File)
      std::fclose(File);
    File = nullptr;
  }
  void Rotate(int keep) {
    Close();
    // A name that cannot move keeps its file: the log goes on in the file
    // it has, and the next rotation tries again.
    std::error_code ignored;
    for (int i = keep - 1; i >= 1; --i)
      bravel::rtl::RenameFile(Path + "." + std::to_string(i), Path + "." + std::to_string(i + 1), ignored);
    if (keep > 0)
      bravel::rtl::RenameFile(Path, Path + ".1", ignored);
    else
      std::remove(Path.c_str());
    Reopen();
  }
  void Write(const std::string &line, const TOptions &options) {
    if (!File)
      return;
    if (options.LogRotateBytes > 0 && Size > 0 && Size + int64_t(line.size()) > options.LogRotateBytes) {
      Rotate(options.LogKeep);
      if (!File)
        return;
    }
    std::fwrite(line.data(), 1, line.size(), File);
    Size += int64_t(line.size());
  }
};

// The value of the query's first "cls" parameter (name case ignored),
// escapes decoded.
std::string ClassOf(std::string_view query) {
  while (!query.empty()) {
    size_t end = query.find('&');
    std::string_view piece = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    if (piece.size() < 4 || !SameAscii(piece.substr(0, 4), "cls="))
      continue;
    std::string value;
    for (size_t i = 4; i < piece.size(); ++i) {
      char c = piece[i];
      auto hex = [](char h) { return h >= '0' && h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10; };
      if (c == '%' && i + 2 < piece.size() && std::isxdigit(uint8_t(piece[i + 1])) && std::isxdigit(uint8_t(piece[i + 2]))) {
        value += char(hex(piece[i + 1]) * 16 + hex(piece[i + 2]));
        i += 2;
      } else
        value += c == '+' ? ' ' : c;
    }
    return value;
  }
  return "";
}

// The POST limit of a request's class, else of "*"; without either no limit.
int64_t PostLimitOf(const TOptions &options, std::string_view query) {
  const std::string cls = ClassOf(query);
  int64_t any = INT64_MAX;
  for (const auto &[name, limit] : options.PostLimits) {
    if (SameAscii(name, cls))
      return limit;
    if (name == "*")
      any = limit;
  }
  return any;
}

class THost {
public:
  TOptions Options;

  ~THost() { Stop(); Join(); }

  void Start();
  void Stop();
  void Join();
  int Port() const { return FPort; }
  // Blocks until a request is complete or the host stops (nullptr).
  TExchange *Next();
  void Finish(TExchange *exchange);

  // Worker-side I/O. Send queues what the socket does not take at once and
  // waits only while more than max_pending_bytes are queued; ReadSome waits
  // for body bytes within the I/O time limit.
  void Send(TConnection &connection, std::string_view first, std::string_view second = {});
  size_t ReadSome(TConnection &connection, char *buffer, size_t size, int64_t bodyDeadline);

  void ErrorLog(const std::string &text);
  void AccessLog(const TExchange &exchange);
  bool Secure() const { return FTls != nullptr; }

private:
  void Run(TLoop &loop);
  void Accept(TLoop &loop);
  bool Service(TConnection *connection);
  bool TryRequest(TConnection *connection);
  void Reject(TConnection *connection, int status, const std::string &why);
  void Release(TConnection *connection);
  void Arm(TConnection *connection, uint32_t events);
  bool Drain(TConnection &connection);
  void Sweep(TLoop &loop);
  void TakeReturned(TLoop &loop);
  void Dispatch(TLoop &loop);
  void FlushLogs();

  int FListen = -1, FPort = 0;
  SSL_CTX *FTls = nullptr;
  std::vector<std::unique_ptr<TLoop>> FLoops;
  std::atomic<bool> FStopping{false};
  bool FJoined = false;
  std::atomic<size_t> FOpen{0};
  std::atomic<size_t> FNextLoop{0}; // connections are dealt to the loops in turn

  std::mutex FLock; // the ready queue and the loops' returned and adopted connections
  std::condition_variable FReady, FIdle;
  std::deque<TExchange *> FQueue; // owned by their connections
  std::atomic<size_t> FLive{0};   // requests queued or held by workers
  std::atomic<int> FSleeping{0};   // workers waiting for a request

  // Access-log lines are gathered in a text under FLogLock, held only to
  // append a line, and written to the file in blocks under FFileLock: by
  // the epoll threads every 100 ms, or by the worker whose line fills a
  // block.
  std::mutex FLogLock;
  std::string FPendingLines;
  std::mutex FFileLock; // the log files
  TLogFile FAccess, FError;
  bool FAccessDirty = false;
  static constexpr size_t LogBlockBytes = 65536;
  void WriteAccessLines(std::unique_lock<std::mutex> &pending);
};

std::string TlsError() {
  unsigned long code = ERR_get_error();
  if (!code)
    return "unknown TLS failure";
  char buffer[256];
  ERR_error_string_n(code, buffer, sizeof buffer);
  ERR_clear_error();
  return buffer;
}

void THost::Start() {
  if (FListen >= 0)
    throw std::runtime_error("The HTTP host is already started");
  // Writes to a connection the client closed must fail, not end the process.
  signal(SIGPIPE, SIG_IGN);
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  if (!Options.MaxConnections) {
    getrlimit(RLIMIT_NOFILE, &files);
    Options.MaxConnections = files.rlim_cur > 128 ? size_t(files.rlim_cur) - 64 : 64;
  }
  if (!Options.AccessLog.empty())
    FAccess.Open(Options.AccessLog, true);
  if (!Options.ErrorLog.empty())
    FError.Open(Options.ErrorLog, false);
  if (!Options.CertificateFile.empty() || !Options.KeyFile.empty()) {
    if (Options.CertificateFile.empty() || Options.KeyFile.empty())
      throw std::runtime_error("HTTPS needs both a certificate file and a key file");
    FTls = SSL_CTX_new(TLS_server_method());
    if (!FTls)
      throw std::runtime_error("Could not set up TLS: " + TlsError());
    SSL_CTX_set_min_proto_version(FTls, TLS1_2_VERSION);
    SSL_CTX_set_mode(FTls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(FTls, Options.CertificateFile.c_str()) != 1)
      throw std::runtime_error("Could not load the certificate " + Options.CertificateFile + ": " + TlsError());
    if (SSL_CTX_use_PrivateKey_file(FTls, Options.KeyFile.c_str(), SSL_FILETYPE_PEM) != 1)
      throw std::runtime_error("Could not load the key " + Options.KeyFile + ": " + TlsError());
    if (SSL_CTX_check_private_key(FTls) != 1)
      throw std::runtime_error("The key " + Options.KeyFile + " does not belong to the certificate " +
                               Options.CertificateFile);
  }
  sockaddr_in6 address6{};
  sockaddr_in address4{};
  bool six = Options.Address.find(':') != std::string::npos;
  if (six) {
    address6.sin6_family = AF_INET6;
    address6.sin6_port = htons(uint16_t(Options.Port));
    if (inet_pton(AF_INET6, Options.Address.c_str(), &address6.sin6_addr) != 1)
      throw std::runtime_error("Not an IP address: " + Options.Address);
  } else {
    address4.sin_family = AF_INET;
    address4.sin_port = htons(uint16_t(Options.Port));
    if (inet_pton(AF_INET, Options.Address.c_str(), &address4.sin_addr) != 1)
      throw std::runtime_error("Not an IP address: " + Options.Address);
  }
  std::string where = Options.Address + ":" + std::to_string(Options.Port);
  FListen = socket(six ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (FListen < 0)
    throw EIOFailure(std::string("Could not open a socket: ") + std::strerror(errno), errno);
  int one = 1;
  setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  int bound = six ? bind(FListen, reinterpret_cast<sockaddr *>(&address6), sizeof address6)
                  : bind(FListen, reinterpret_cast<sockaddr *>(&address4), sizeof address4);
  if (bound != 0 || listen(FListen, 4096) != 0) {
    int code = errno;
    close(FListen);
    FListen = -1;
    throw EIOFailure("Could not listen on " + where + ": " + std::strerror(code), code);
  }
  sockaddr_storage actual{};
  socklen_t size = sizeof actual;
  getsockname(FListen, reinterpret_cast<sockaddr *>(&actual), &size);
  FPort = six ? ntohs(reinterpret_cast<sockaddr_in6 *>(&actual)->sin6_port)
              : ntohs(reinterpret_cast<sockaddr_in *>(&actual)->sin_port);
  int threads = Options.EventThreads;
  if (threads <= 0)
    threads = std::max(1, int(std::thread::hardware_concurrency() / 2));
  for (int i = 0; i < threads; ++i) {
    auto loop = std::make_unique<TLoop>();
    loop->Epoll = epoll_create1(EPOLL_CLOEXEC);
    loop->Wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLEXCLUSIVE;
    event.data.ptr = nullptr;
    epoll_ctl(loop->Epoll, EPOLL_CTL_ADD, FListen, &event);
    event.events = EPOLLIN;
    event.data.ptr = loop.get();
    epoll_ctl(loop->Epoll, EPOLL_CTL_ADD, loop->Wake, &event);
    FLoops.push_back(std::move(loop));
  }
  for (auto &loop : FLoops)
    loop->Thread = std::thread([this, raw = loop.get()] { Run(*raw); });
}

void THost::Stop() {
  if (FStopping.exchange(true))
    return;
  for (auto &loop : FLoops) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(loop->Wake, &one, sizeof one);
  }
  std::lock_guard<std::mutex> hold(FLock);
  FReady.notify_all();
}

void THost::Join() {
  if (FJoined)
    return;
  FJoined = true;
  for (auto &loop : FLoops)
    if (loop->Thread.joinable())
      loop->Thread.join();
  {
    std::unique_lock<std::mutex> hold(FLock);
    // Requests no worker took end here; only those held by workers are awaited.
    FLive -= FQueue.size();
    FQueue.clear();
    FIdle.wait(hold, [this] { return FLive == 0; });
    for (auto &loop : FLoops) {
      loop->Returned.clear();
      loop->Adopted.clear();
    }
  }
  FlushLogs();
  for (auto &loop : FLoops) {
    loop->Connections.clear();
    for (int fd : {loop->Epoll, loop->Wake})
      if (fd >= 0)
        close(fd);
  }
  FLoops.clear();
  if (FListen >= 0)
    close(FListen);
  FListen = -1;
  if (FTls)
    SSL_CTX_free(FTls);
  FTls = nullptr;
  FAccess.Close();
  FError.Close();
}

void THost::ErrorLog(const std::string &text) {
  if (Options.ErrorLog.empty())
    return;
  std::lock_guard<std::mutex> hold(FFileLock);
  FError.Write("[" + NowText(true) + "] " + text + "\n", Options);
  if (FError.File)
    std::fflush(FError.File);
}

// Appends a field of an access-log line: quotes and backslashes escaped,
// control characters as "?", an empty field as "-".
void AppendLogField(std::string &line, std::string_view text) {
  if (text.empty()) {
    line += '-';
    return;
  }
  for (char c : text)
    if (c == '"' || c == '\\')
      line += '\\', line += c;
    else if (static_cast<unsigned char>(c) < 32 || c == 127)
      line += '?';
    else
      line += c;
}

void AppendNumber(std::string &text, int64_t value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, size_t(end - digits));
}

void THost::AccessLog(const TExchange &exchange) {
  if (Options.AccessLog.empty())
    return;
  const THeader *referer = exchange.Find("Referer");
  const THeader *agent = exchange.Find("User-Agent");
  // Each worker builds its lines in one buffer of its own.
  thread_local std::string line;
  line.clear();
  line += exchange.Connection->Peer;
  line += " - - [";
  line += NowText(true);
  line += "] \"";
  AppendLogField(line, exchange.Method);
  line += ' ';
  AppendLogField(line, exchange.Target);
  line += ' ';
  line += exchange.Version;
  line += "\" ";
  AppendNumber(line, exchange.Status);
  line += ' ';
  AppendNumber(line, exchange.BodySent);
  line += " \"";
  AppendLogField(line, referer ? std::string_view(referer->Value) : std::string_view());
  line += "\" \"";
  AppendLogField(line, agent ? std::string_view(agent->Value) : std::string_view());
  line += '"';
  if (!exchange.LogData.empty()) {
    line += ' ';
    AppendLogField(line, exchange.LogData);
  }
  line += '\n';
  std::unique_lock<std::mutex> pending(FLogLock);
  FPendingLines += line;
  if (FPendingLines.size() >= LogBlockBytes)
    WriteAccessLines(pending);
}

// Takes the gathered lines (FLogLock held by the caller, and let go here as
// soon as the file's lock is held, so that blocks keep their order) and
// writes them line by line, so that rotation splits at lines.
void THost::WriteAccessLines(std::unique_lock<std::mutex> &pending) {
  thread_local std::string block, line;
  block.clear();
  block.swap(FPendingLines);
  std::lock_guard<std::mutex> hold(FFileLock);
  pending.unlock();
  for (size_t at = 0; at < block.size();) {
    size_t end = block.find('\n', at);
    end = end == std::string::npos ? block.size() : end + 1;
    line.assign(block, at, end - at);
    FAccess.Write(line, Options);
    at = end;
  }
  if (block.capacity() > 4 * LogBlockBytes)
    std::string().swap(block);
  FAccessDirty = true;
}

void THost::FlushLogs() {
  {
    std::unique_lock<std::mutex> pending(FLogLock);
    if (!FPendingLines.empty())
      WriteAccessLines(pending);
  }
  std::lock_guard<std::mutex> hold(FFileLock);
  if (FAccessDirty && FAccess.File)
    std::fflush(FAccess.File);
  FAccessDirty = false;
}

// ---- the epoll thread ------------------------------------------------------

// Arms the one event wanted next (one-shot, so that a worker and the epoll
// thread never both act on one readiness).
void THost::Arm(TConnection *connection, uint32_t events) {
  epoll_event event{};
  event.events = events | EPOLLONESHOT;
  event.data.ptr = connection;
  epoll_ctl(connection->Loop->Epoll, connection->Registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, connection->Fd, &event);
  connection->Registered = true;
}

void THost::Run(TLoop &loop) {
  std::vector<epoll_event> events(256);
  int64_t nextSweep = NowMs() + 100;
  while (!FStopping) {
    int count = epoll_wait(loop.Epoll, events.data(), int(events.size()), 100);
    for (int i = 0; i < count; ++i) {
      void *tag = events[i].data.ptr;
      if (tag == nullptr)
        Accept(loop);
      else if (tag == &loop) {
        uint64_t value;
        [[maybe_unused]] ssize_t got = read(loop.Wake, &value, sizeof value);
        TakeReturned(loop);
      } else {
        auto *connection = static_cast<TConnection *>(tag);
        if (!Service(connection))
          Release(connection);
      }
    }
    Dispatch(loop);
    if (NowMs() >= nextSweep) {
      Sweep(loop);
      FlushLogs();
      nextSweep = NowMs() + 100;
    }
  }
  FlushLogs();
}

void THost::Accept(TLoop &loop) {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    int fd = accept4(FListen, reinterpret_cast<sockaddr *>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE)
        ErrorLog(std::string("Could not accept a connection: ") + std::strerror(errno));
      return;
    }
    if (FOpen.load() >= Options.MaxConnections) {
      close(fd);
      ErrorLog("Connection refused: " + std::to_string(Options.MaxConnections) + " connections are open");
      continue;
    }
    auto connection = std::make_unique<TConnection>();
    connection->Fd = fd;
    connection->Loop = &loop;
    char text[INET6_ADDRSTRLEN] = "";
    if (peer.ss_family == AF_INET6) {
      auto *address = reinterpret_cast<sockaddr_in6 *>(&peer);
      inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
      connection->PeerPort = ntohs(address->sin6_port);
    } else {
      auto *address = reinterpret_cast<sockaddr_in *>(&peer);
      inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
      connection->PeerPort = ntohs(address->sin_port);
    }
    connection->Peer = text;
    connection->LocalPort = FPort;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (FTls) {
      connection->Tls = SSL_new(FTls);
      SSL_set_fd(connection->Tls, fd);
      SSL_set_accept_state(connection->Tls);
    }
    connection->Deadline = NowMs() + Options.HeadTimeoutMs;
    ++FOpen;
    // The listening socket wakes whichever loop waits, mostly the same one;
    // dealing the connections out in turn spreads the requests over them.
    TLoop &owner = *FLoops[FNextLoop++ % FLoops.size()];
    connection->Loop = &owner;
    if (&owner != &loop) {
      {
        std::lock_guard<std::mutex> hold(FLock);
        owner.Adopted.push_back(std::move(connection));
      }
      uint64_t one = 1;
      [[maybe_unused]] ssize_t written = write(owner.Wake, &one, sizeof one);
      continue;
    }
    TConnection *raw = connection.get();
    loop.Connections.emplace(fd, std::move(connection));
    Arm(raw, EPOLLIN);
  }
}

void THost::Release(TConnection *connection) {
  TLoop &loop = *connection->Loop;
  epoll_ctl(loop.Epoll, EPOLL_CTL_DEL, connection->Fd, nullptr);
  --FOpen;
  loop.Connections.erase(connection->Fd);
}

// Writes queued answer bytes until the socket takes no more; false when the
// connection failed. Called with the connection's lock held.
bool THost::Drain(TConnection &connection) {
  while (connection.Pending() > 0 && !connection.Broken) {
    const char *data = connection.Out.data() + connection.OutAt;
    size_t size = connection.Pending();
    ssize_t sent;
    if (connection.Tls) {
      ERR_clear_error();
      int written = SSL_write(connection.Tls, data, int(std::min<size_t>(size, 1 << 30)));
      if (written > 0)
        sent = written;
      else {
        int code = SSL_get_error(connection.Tls, written);
        if (code == SSL_ERROR_WANT_WRITE || code == SSL_ERROR_WANT_READ) {
          connection.KernelProgress();
          return true;
        }
        ERR_clear_error();
        connection.Broken = true;
        break;
      }
    } else {
      sent = send(connection.Fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          connection.KernelProgress();
          return true;
        }
        if (errno == EINTR)
          continue;
        connection.Broken = true;
        break;
      }
    }
    connection.OutAt += size_t(sent);
    connection.Deadline = NowMs() + Options.IoTimeoutMs;
  }
  if (connection.Pending() == 0 || connection.Broken) {
    connection.Out.clear();
    connection.OutAt = 0;
  } else if (connection.OutAt > (1 << 20)) {
    connection.Out.erase(0, connection.OutAt);
    connection.OutAt = 0;
  }
  connection.Drained.notify_all();
  return !connection.Broken;
}

// Handles a connection the epoll thread may act on; false when it is to be
// released (after the lock is gone).
bool THost::Service(TConnection *connection) {
  std::lock_guard<std::mutex> hold(connection->Lock);
  if (connection->Busy) {
    // The worker that holds the request waits for its answer to drain.
    if (Drain(*connection) && connection->Pending() > 0)
      Arm(connection, EPOLLOUT);
    return true;
  }
  if (connection->Pending() > 0 || connection->Broken) {
    // Nothing more is read until the answers given have gone out.
    if (!Drain(*connection))
      return false;
    if (connection->Pending() > 0) {
      Arm(connection, EPOLLOUT);
      return true;
    }
  }
  if (connection->After == TAfter::Close)
    return false;
  if (connection->After == TAfter::Linger && !connection->Lingering) {
    // Half-close and read what the client still sends for a moment, so that
    // an unread body does not turn into a reset that loses the answer.
    shutdown(connection->Fd, SHUT_WR);
    connection->Lingering = true;
    connection->In.clear();
    connection->Deadline = NowMs() + 2000;
  }
  if (connection->Tls && !connection->Handshaken) {
    ERR_clear_error();
    int done = SSL_do_handshake(connection->Tls);
    if (done != 1) {
      int code = SSL_get_error(connection->Tls, done);
      if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) {
        Arm(connection, code == SSL_ERROR_WANT_WRITE ? EPOLLOUT : EPOLLIN);
        return true;
      }
      ErrorLog(connection->Peer + ": TLS handshake failed: " + TlsError());
      return false;
    }
    connection->Handshaken = true;
  }
  char buffer[16384];
  while (!connection->PeerClosed) {
    ssize_t got;
    if (connection->Tls) {
      ERR_clear_error();
      int read = SSL_read(connection->Tls, buffer, sizeof buffer);
      if (read > 0)
        got = read;
      else {
        int code = SSL_get_error(connection->Tls, read);
        if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE)
          break;
        got = code == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        ERR_clear_error();
      }
    } else {
      got = recv(connection->Fd, buffer, sizeof buffer, 0);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        break;
      if (got < 0 && errno == EINTR)
        continue;
    }
    if (got < 0 || (got == 0 && connection->Lingering))
      return false;
    if (got == 0) {
      // The client sent all it will: what it asked so far is still answered.
      connection->PeerClosed = true;
      break;
    }
    if (connection->Lingering)
      continue;
    size_t at = 0;
    if (connection->Discard > 0) {
      at = size_t(std::min<int64_t>(connection->Discard, got));
      connection->Discard -= int64_t(at);
    }
    connection->In.append(buffer + at, size_t(got) - at);
    // Enough for a head and its preread part: parse before reading on.
    if (connection->In.size() > Options.MaxHeadBytes + Options.PrereadBytes)
      break;
    // A short read emptied the socket: the one-shot event comes again for
    // anything that arrives later, so the read that would fail is saved.
    if (!connection->Tls && size_t(got) < sizeof buffer)
      break;
  }
  if (connection->Lingering) {
    if (connection->PeerClosed)
      return false;
    Arm(connection, EPOLLIN);
    return true;
  }
  return TryRequest(connection);
}

// Parses what has arrived: a complete request goes to the workers, a bad one
// is refused, an incomplete one waits for more (unless no more can come).
bool THost::TryRequest(TConnection *connection) {
  std::string &in = connection->In;
  if (in.empty()) {
    if (connection->Discard == 0) {
      connection->InHead = false;
      connection->Deadline = NowMs() + Options.IdleTimeoutMs;
    }
    if (connection->PeerClosed)
      return false;
    Arm(connection, EPOLLIN);
    return true;
  }
  if (!connection->InHead) {
    connection->InHead = true;
    connection->Deadline = NowMs() + Options.HeadTimeoutMs;
    connection->BodyDeadline = 0;
    connection->ContinueQueued = false;
  }
  size_t end = std::string::npos, bodyAt = 0;
  for (size_t at = in.find('\n'); at != std::string::npos; at = in.find('\n', at + 1)) {
    if (at + 1 < in.size() && in[at + 1] == '\n') {
      end = at + 1;
      bodyAt = at + 2;
      break;
    }
    if (at + 2 < in.size() && in[at + 1] == '\r' && in[at + 2] == '\n') {
      end = at + 1;
      bodyAt = at + 3;
      break;
    }
    if (at > Options.MaxHeadBytes)
      break;
  }
  if (end == std::string::npos || bodyAt > Options.MaxHeadBytes) {
    if (in.size() > Options.MaxHeadBytes || bodyAt > Options.MaxHeadBytes) {
      Reject(connection, 431, "The request head is longer than " + std::to_string(Options.MaxHeadBytes) + " bytes");
      return true;
    }
    if (connection->PeerClosed)
      return false;
    Arm(connection, EPOLLIN);
    return true;
  }
  if (!connection->Exchange)
    connection->Exchange = std::make_unique<TExchange>();
  TExchange *exchange = connection->Exchange.get();
  exchange->Reset();
  std::string why;
  if (int refusal = ParseRequestHead(std::string_view(in.data(), end), *exchange, why)) {
    Reject(connection, refusal, why);
    return true;
  }
  exchange->Host = this;
  if (connection->BodyDeadline == 0) {
    int64_t allowance = exchange->ContentLength / std::max<int64_t>(Options.BodyMinRate, 1);
    connection->BodyDeadline = NowMs() + Options.BodyTimeoutMs + std::min<int64_t>(allowance, int64_t(1) << 40) * 1000;
  }
  connection->Deadline = connection->BodyDeadline;
  // A body the application refuses by its length is not waited for; one it
  // may take is read whole here when it fits the buffer, else its preread
  // part (unless the client waits for 100) and the worker reads the rest.
  size_t wanted;
  if (exchange->ContentLength > 0 && exchange->ContentLength >= PostLimitOf(Options, exchange->Query))
    wanted = 0;
  else if (exchange->ContentLength <= Options.BodyBufferBytes) {
    wanted = size_t(exchange->ContentLength);
    if (wanted > 0 && exchange->ExpectContinue && !connection->ContinueQueued && in.size() - bodyAt < wanted) {
      connection->ContinueQueued = true;
      connection->Out += "HTTP/1.1 100 Continue\r\n\r\n";
      if (!Drain(*connection))
        return false;
    }
  } else
    wanted = exchange->ExpectContinue ? 0 : size_t(std::min<int64_t>(exchange->ContentLength, int64_t(Options.PrereadBytes)));
  if (in.size() - bodyAt < wanted) {
    if (connection->PeerClosed)
      return false;
    Arm(connection, connection->Pending() > 0 ? EPOLLIN | EPOLLOUT : EPOLLIN);
    return true;
  }
  exchange->ContinueSent = connection->ContinueQueued;
  exchange->BodyDeadline = connection->BodyDeadline;
  connection->BodyDeadline = 0;
  connection->ContinueQueued = false;
  exchange->Preread.assign(in, bodyAt, wanted);
  in.erase(0, bodyAt + wanted);
  exchange->Connection = connection;
  connection->InHead = false;
  connection->Busy = true;
  ++FLive;
  connection->Loop->Ready.push_back(exchange);
  // A worker that waits gets it at once; busy ones find it at the round's end.
  if (FSleeping.load(std::memory_order_relaxed) > 0)
    Dispatch(*connection->Loop);
  return true;
}

// Hands the requests completed in one round of events to the workers, under
// one lock.
void THost::Dispatch(TLoop &loop) {
  if (loop.Ready.empty())
    return;
  size_t count = loop.Ready.size();
  {
    std::lock_guard<std::mutex> hold(FLock);
    FQueue.insert(FQueue.end(), loop.Ready.begin(), loop.Ready.end());
  }
  loop.Ready.clear();
  // Outside the lock, so that the woken workers do not wait for it.
  for (size_t i = 0; i < count; ++i)
    FReady.notify_one();
}

// Queues a refusal and the close that follows it. Called with the
// connection's lock held; the caller drains.
void THost::Reject(TConnection *connection, int status, const std::string &why) {
  ErrorLog(connection->Peer + ": " + why);
  connection->Out += "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) +
                     "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(why.size() + 1) +
                     "\r\nConnection: close\r\n\r\n" + why + "\n";
  connection->After = TAfter::Linger;
  connection->In.clear();
  connection->Deadline = NowMs() + Options.IoTimeoutMs;
  if (Drain(*connection) && connection->Pending() > 0)
    Arm(connection, EPOLLOUT);
  else if (!connection->Broken) {
    shutdown(connection->Fd, SHUT_WR);
    connection->Lingering = true;
    connection->Deadline = NowMs() + 2000;
    Arm(connection, EPOLLIN);
  } else
    Arm(connection, EPOLLOUT); // the next event releases it
}

void THost::TakeReturned(TLoop &loop) {
  std::vector<std::pair<TConnection *, TAfter>> returned;
  std::vector<std::unique_ptr<TConnection>> adopted;
  {
    std::lock_guard<std::mutex> hold(FLock);
    returned.swap(loop.Returned);
    adopted.swap(loop.Adopted);
  }
  for (auto &connection : adopted) {
    TConnection *raw = connection.get();
    loop.Connections.emplace(raw->Fd, std::move(connection));
    Arm(raw, EPOLLIN);
  }
  for (auto &[connection, after] : returned) {
    {
      std::lock_guard<std::mutex> hold(connection->Lock);
      connection->Busy = false;
      connection->After = after;
      connection->Deadline = NowMs() + Options.IoTimeoutMs;
    }
    if (!Service(connection))
      Release(connection);
  }
}

void THost::Sweep(TLoop &loop) {
  int64_t now = NowMs();
  std::vector<TConnection *> late;
  for (auto &[fd, connection] : loop.Connections) {
    std::lock_guard<std::mutex> hold(connection->Lock);
    if (connection->Busy || connection->Deadline > now)
      continue;
    // A queued answer that the client is still taking, however slowly, is
    // not late.
    if (connection->Pending() > 0 && connection->KernelProgress())
      connection->Deadline = now + Options.IoTimeoutMs;
    else
      late.push_back(connection.get());
  }
  for (TConnection *connection : late) {
    bool refuse;
    {
      std::lock_guard<std::mutex> hold(connection->Lock);
      refuse = connection->InHead && !connection->Lingering && connection->Pending() == 0 &&
               connection->After == TAfter::KeepAlive && !connection->PeerClosed;
      if (refuse)
        Reject(connection, 408, "The request did not arrive in time");
    }
    if (!refuse)
      Release(connection);
  }
}

// ---- worker side -------------------------------------------------------------

TExchange *THost::Next() {
  std::unique_lock<std::mutex> hold(FLock);
  if (!FStopping && FQueue.empty()) {
    ++FSleeping;
    FReady.wait(hold, [this] { return FStopping || !FQueue.empty(); });
    --FSleeping;
  }
  if (FStopping)
    return nullptr;
  TExchange *exchange = FQueue.front();
  FQueue.pop_front();
  return exchange;
}

// Waits for the socket within the time that is left; false on time-out.
bool WaitFor(int fd, bool write, int64_t deadline) {
  for (;;) {
    int64_t left = deadline - NowMs();
    if (left <= 0)
      return false;
    pollfd entry{fd, short(write ? POLLOUT : POLLIN), 0};
    int ready = poll(&entry, 1, int(left));
    if (ready > 0)
      return true;
    if (ready < 0 && errno != EINTR)
      return false;
  }
}

void THost::Send(TConnection &connection, std::string_view first, std::string_view second) {
  std::unique_lock<std::mutex> hold(connection.Lock);
  if (connection.Broken)
    throw std::runtime_error("Could not write to the client: the connection is broken");
  if (connection.Pending() == 0 && !connection.Tls) {
    // Straight from the caller's buffers; only what the socket leaves is copied.
    size_t total = first.size() + second.size(), sent = 0;
    while (sent < total) {
      iovec parts[2];
      int count = 0;
      if (sent < first.size())
        parts[count++] = {const_cast<char *>(first.data()) + sent, first.size() - sent};
      size_t intoSecond = sent > first.size() ? sent - first.size() : 0;
      if (second.size() > intoSecond)
        parts[count++] = {const_cast<char *>(second.data()) + intoSecond, second.size() - intoSecond};
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = size_t(count);
      ssize_t written = sendmsg(connection.Fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (written < 0 && errno == EINTR)
        continue;
      if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        break;
      if (written < 0) {
        connection.Broken = true;
        throw std::runtime_error(std::string("Could not write to the client: ") + std::strerror(errno));
      }
      sent += size_t(written);
    }
    if (sent < total) {
      if (sent < first.size())
        connection.Out.append(first.substr(sent));
      connection.Out.append(second.substr(sent > first.size() ? sent - first.size() : 0));
      connection.KernelProgress();
      connection.Deadline = NowMs() + Options.IoTimeoutMs;
      Arm(&connection, EPOLLOUT);
    }
  } else {
    bool queued = connection.Pending() > 0;
    connection.Out.append(first);
    connection.Out.append(second);
    if (!queued) {
      if (!Drain(connection))
        throw std::runtime_error(std::string("Could not write to the client: ") + std::strerror(errno));
      if (connection.Pending() > 0)
        Arm(&connection, EPOLLOUT);
    }
  }
  // Only an answer larger than the queue's bound waits for the client.
  int64_t deadline = NowMs() + Options.IoTimeoutMs;
  size_t before = connection.Pending();
  while (connection.Pending() > Options.MaxPendingBytes && !connection.Broken) {
    if (FStopping || NowMs() >= deadline) {
      connection.Broken = true;
      throw std::runtime_error("The client took no data for " + std::to_string(Options.IoTimeoutMs) + " ms");
    }
    connection.Drained.wait_for(hold, std::chrono::milliseconds(100));
    if (connection.Pending() < before || (NowMs() >= deadline && connection.KernelProgress())) {
      before = connection.Pending();
      deadline = NowMs() + Options.IoTimeoutMs;
    }
  }
  if (connection.Broken)
    throw std::runtime_error("Could not write to the client: the connection is broken");
}

size_t THost::ReadSome(TConnection &connection, char *buffer, size_t size, int64_t bodyDeadline) {
  int64_t deadline = NowMs() + Options.IoTimeoutMs;
  // Each read waits at most the I/O time limit, and never past the body's
  // own deadline: a trickle of bytes does not keep a worker.
  if (bodyDeadline > 0 && bodyDeadline < deadline)
    deadline = bodyDeadline;
  if (bodyDeadline > 0 && NowMs() >= bodyDeadline)
    throw std::runtime_error("The body did not arrive in time");
  for (;;) {
    bool wantWrite = false;
    {
      std::lock_guard<std::mutex> hold(connection.Lock);
      if (connection.Tls) {
        ERR_clear_error();
        int got = SSL_read(connection.Tls, buffer, int(std::min<size_t>(size, 1 << 30)));
        if (got > 0)
          return size_t(got);
        int code = SSL_get_error(connection.Tls, got);
        if (code != SSL_ERROR_WANT_READ && code != SSL_ERROR_WANT_WRITE)
          throw std::runtime_error("The client closed the connection before the end of its body");
        wantWrite = code == SSL_ERROR_WANT_WRITE;
      } else {
        ssize_t got = recv(connection.Fd, buffer, size, MSG_DONTWAIT);
        if (got > 0)
          return size_t(got);
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
          throw std::runtime_error("The client closed the connection before the end of its body");
      }
    }
    if (!WaitFor(connection.Fd, wantWrite, deadline))
      throw std::runtime_error(deadline == bodyDeadline ? std::string("The body did not arrive in time")
                                                         : "The client sent no body bytes for " +
                                                             std::to_string(Options.IoTimeoutMs) + " ms");
  }
}

TExchange &ExchangeOf(void *request) {
  if (!request)
    throw std::invalid_argument("No request");
  return *static_cast<TExchange *>(request);
}

THost &HostOf(void *host) {
  if (!host)
    throw std::invalid_argument("No HTTP host");
  return *static_cast<THost *>(host);
}

int64_t BodyLeft(const TExchange &exchange) {
  return exchange.ContentLength - int64_t(exchange.Preread.size()) - exchange.BodyTaken;
}

size_t ReadBody(TExchange &exchange, char *buffer, size_t size) {
  int64_t left = BodyLeft(exchange);
  if (left <= 0 || size == 0)
    return 0;
  size = size_t(std::min<int64_t>(left, int64_t(size)));
  TConnection &connection = *exchange.Connection;
  if (exchange.ExpectContinue && !exchange.ContinueSent && !exchange.HeadersSent) {
    exchange.ContinueSent = true;
    static const char Continue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    exchange.Host->Send(connection, std::string_view(Continue, sizeof Continue - 1));
  }
  size_t got;
  if (!connection.In.empty()) {
    got = std::min(size, connection.In.size());
    std::memcpy(buffer, connection.In.data(), got);
    connection.In.erase(0, got);
  } else {
    try {
      got = exchange.Host->ReadSome(connection, buffer, size, exchange.BodyDeadline);
    } catch (...) {
      exchange.Broken = true;
      throw;
    }
  }
  exchange.BodyTaken += int64_t(got);
  return got;
}

// Puts the status line and headers (and what body is buffered) on the wire;
// final: the whole answer is known, so its length is counted.
// Sends the head and what the answer holds so far; a whole body given at
// once (whole) goes out from the caller's buffer instead.
void Commit(TExchange &exchange, bool final, const std::string_view *whole = nullptr) {
  if (exchange.HeadersSent)
    return;
  if (!exchange.HeadersGiven) {
    exchange.HeadersGiven = true;
    exchange.Status = 200;
  }
  bool noBody = exchange.NoBodyStatus();
  int64_t length = exchange.Declared;
  if (final) {
    exchange.Framing = TExchange::TFraming::Counted;
    if (!noBody || exchange.Declared < 0)
      length = int64_t(exchange.Out.size());
  } else if (exchange.Declared >= 0 || noBody)
    exchange.Framing = TExchange::TFraming::Counted;
  else if (exchange.Http11)
    exchange.Framing = TExchange::TFraming::Chunked;
  else {
    exchange.Framing = TExchange::TFraming::Close;
    exchange.KeepAlive = false;
  }
  if (exchange.Declared >= 0 && length != exchange.Declared && !noBody)
    exchange.Host->ErrorLog("Content-Length " + std::to_string(exchange.Declared) + " of " + exchange.Path +
                            " replaced by the " + std::to_string(length) + " bytes written");
  // Each worker builds its heads in one buffer of its own.
  thread_local std::string head;
  head.clear();
  head += "HTTP/1.1 ";
  AppendNumber(head, exchange.Status);
  head += ' ';
  if (exchange.Reason.empty())
    head += ReasonOf(exchange.Status);
  else
    head += exchange.Reason;
  head += "\r\n";
  bool hasDate = false;
  for (size_t i = 0; i < exchange.AnswerCount; ++i) {
    const THeader &header = exchange.Answer[i];
    if (SameAscii(header.Name, "Date"))
      hasDate = true;
    head += header.Name;
    head += ": ";
    head += header.Value;
    head += "\r\n";
  }
  if (!hasDate) {
    head += "Date: ";
    head += NowText(false);
    head += "\r\n";
  }
  switch (exchange.Framing) {
  case TExchange::TFraming::Counted:
    // A 304 or a HEAD answer may tell the length of the body it leaves out.
    if (exchange.Status != 204 && exchange.Status >= 200 && (exchange.Status != 304 || exchange.Declared >= 0)) {
      head += "Content-Length: ";
      AppendNumber(head, length);
      head += "\r\n";
    }
    break;
  case TExchange::TFraming::Chunked:
    head += "Transfer-Encoding: chunked\r\n";
    break;
  case TExchange::TFraming::Close:
    break;
  }
  if (!exchange.KeepAlive)
    head += "Connection: close\r\n";
  else if (!exchange.Http11)
    head += "Connection: keep-alive\r\n";
  head += "\r\n";
  exchange.Declared = length;
  std::string body;
  body.swap(exchange.Out);
  std::string_view payload = whole ? *whole : std::string_view(body);
  if (noBody)
    payload = {};
  exchange.HeadersSent = true;
  exchange.BodySent += int64_t(payload.size());
  if (exchange.Framing == TExchange::TFraming::Chunked && !payload.empty()) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", payload.size());
    head += size;
    body.assign(payload);
    body += "\r\n";
    payload = body;
  }
  try {
    exchange.Host->Send(*exchange.Connection, head, payload);
  } catch (...) {
    exchange.Broken = true;
    throw;
  }
}

void WriteBody(TExchange &exchange, const char *data, size_t size) {
  if (size == 0)
    return;
  if (!exchange.HeadersSent) {
    if (exchange.HeadersGiven && exchange.Out.empty() && exchange.Declared >= 0 && int64_t(size) == exchange.Declared) {
      // The whole declared body at once: no copy of it is kept.
      std::string_view whole(data, size);
      Commit(exchange, false, &whole);
      return;
    }
    exchange.Out.append(data, size);
    if (exchange.Out.size() >= 256 * 1024)
      Commit(exchange, false);
    return;
  }
  if (exchange.NoBodyStatus() || exchange.Broken)
    return;
  std::string framed;
  switch (exchange.Framing) {
  case TExchange::TFraming::Counted: {
    int64_t room = exchange.Declared - exchange.BodySent;
    if (int64_t(size) > room) {
      exchange.Host->ErrorLog("Body of " + exchange.Path + " longer than its Content-Length; the rest is dropped");
      exchange.KeepAlive = false;
      size = size_t(std::max<int64_t>(room, 0));
    }
    framed.assign(data, size);
    break;
  }
  case TExchange::TFraming::Chunked: {
    char line[32];
    std::snprintf(line, sizeof line, "%zx\r\n", size);
    framed = line;
    framed.append(data, size);
    framed += "\r\n";
    break;
  }
  case TExchange::TFraming::Close:
    framed.assign(data, size);
    break;
  }
  exchange.BodySent += int64_t(size);
  try {
    exchange.Host->Send(*exchange.Connection, framed);
  } catch (...) {
    exchange.Broken = true;
    throw;
  }
}

// The exchange stays with its connection: nothing here touches it once the
// connection is handed back.
void THost::Finish(TExchange *exchange) {
  TConnection &connection = *exchange->Connection;
  TAfter after = TAfter::KeepAlive;
  try {
    if (!exchange->HeadersGiven && !exchange->Broken) {
      ErrorLog("No answer was given to " + exchange->Method + " " + exchange->Target);
      exchange->HeadersGiven = true;
      exchange->Status = 500;
    }
    if (!exchange->Broken) {
      if (!exchange->HeadersSent)
        Commit(*exchange, true);
      else if (exchange->Framing == TExchange::TFraming::Chunked) {
        static const char Last[] = "0\r\n\r\n";
        Send(connection, std::string_view(Last, sizeof Last - 1));
      } else if (exchange->Framing == TExchange::TFraming::Counted && exchange->BodySent < exchange->Declared &&
                 !exchange->NoBodyStatus()) {
        ErrorLog("Body of " + exchange->Path + " shorter than its Content-Length; the connection is closed");
        exchange->Broken = true;
      }
    }
  } catch (const std::exception &failure) {
    ErrorLog(connection.Peer + ": " + failure.what());
    exchange->Broken = true;
  }
  AccessLog(*exchange);
  int64_t left = BodyLeft(*exchange);
  if (exchange->Broken)
    after = TAfter::Close;
  else if (!exchange->KeepAlive || exchange->Framing == TExchange::TFraming::Close)
    after = left > 0 ? TAfter::Linger : TAfter::Close;
  else if (left > 0 && (left > 1024 * 1024 || exchange->ExpectContinue))
    after = TAfter::Linger; // a large unread rest is not worth reading
  bool handedBack = false;
  {
    std::lock_guard<std::mutex> hold(connection.Lock);
    if (after == TAfter::KeepAlive && left > 0) {
      // The unread rest of the body is dropped as it arrives.
      size_t buffered = size_t(std::min<int64_t>(left, int64_t(connection.In.size())));
      connection.In.erase(0, buffered);
      connection.Discard = left - int64_t(buffered);
    }
    // The common case goes straight back to waiting for the next request.
    if (after == TAfter::KeepAlive && !FStopping && connection.In.empty() && connection.Pending() == 0 &&
        !connection.Broken && !connection.PeerClosed && !connection.Tls) {
      connection.Busy = false;
      connection.InHead = false;
      connection.Deadline = NowMs() + (connection.Discard == 0 ? Options.IdleTimeoutMs : Options.IoTimeoutMs);
      Arm(&connection, EPOLLIN);
      handedBack = true;
    }
  }
  if (!handedBack) {
    std::lock_guard<std::mutex> hold(FLock);
    if (!FStopping)
      connection.Loop->Returned.emplace_back(&connection, after);
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(connection.Loop->Wake, &one, sizeof one);
  }
  // The last request drops the count under the lock, so that Join, which
  // frees the host once the count is zero, waits until this is done.
  for (size_t live = FLive.load();;) {
    if (live == 1) {
      std::lock_guard<std::mutex> hold(FLock);
      if (--FLive == 0)
        FIdle.notify_all();
      return;
    }
    if (FLive.compare_exchange_weak(live, live - 1))
      return;
  }
}

std::string ServerVariable(const TExchange &exchange, std::string_view name, bool &found) {
  found = true;
  const TConnection &connection = *exchange.Connection;
  auto header = [&](std::string_view headerName) -> std::string {
    std::string joined;
    bool any = false;
    for (const THeader &item : exchange.Headers)
      if (SameAscii(item.Name, headerName)) {
        if (any)
          joined += SameAscii(headerName, "Cookie") ? "; " : ", ";
        joined += item.Value;
        any = true;
      }
    found = any;
    return joined;
  };
  auto is = [&](std::string_view known) { return SameAscii(name, known); };
  if (is("REQUEST_METHOD"))
    return exchange.Method;
  if (is("QUERY_STRING"))
    return exchange.Query;
  if (is("URL") || is("PATH_INFO"))
    return exchange.Path;
  if (is("SCRIPT_NAME"))
    return "";
  if (is("SERVER_PROTOCOL"))
    return exchange.Version;
  if (is("SERVER_PORT"))
    return std::to_string(connection.LocalPort);
  if (is("SERVER_PORT_SECURE"))
    return exchange.Host->Secure() ? "1" : "0";
  if (is("HTTPS"))
    return exchange.Host->Secure() ? "on" : "off";
  if (is("REMOTE_ADDR") || is("REMOTE_HOST"))
    return connection.Peer;
  if (is("REMOTE_PORT"))
    return std::to_string(connection.PeerPort);
  if (is("SERVER_SOFTWARE"))
    return "Bravel";
  if (is("CONTENT_LENGTH"))
    return header("Content-Length");
  if (is("CONTENT_TYPE"))
    return header("Content-Type");
  if (is("SERVER_NAME")) {
    std::string host = header("Host");
    found = true;
    size_t colon = host.rfind(':');
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos)
      host.erase(colon);
    return host.empty() ? "localhost" : host;
  }
  if (is("ALL_HTTP")) {
    std::string all;
    for (const THeader &item : exchange.Headers) {
      std::string cgi = "HTTP_" + item.Name;
      std::transform(cgi.begin(), cgi.end(), cgi.begin(), [](char c) { return c == '-' ? '_' : char(::toupper(c)); });
      all += cgi + ":" + item.Value + "\n";
    }
    return all;
  }
  if (is("ALL_RAW")) {
    std::string all;
    for (const THeader &item : exchange.Headers)
      all += item.Name + ": " + item.Value + "\r\n";
    return all;
  }
  if (name.size() > 5 && SameAscii(name.substr(0, 5), "HTTP_")) {
    std::string headerName(name.substr(5));
    std::replace(headerName.begin(), headerName.end(), '_', '-');
    return header(headerName);
  }
  found = false;
  return "";
}

void SetOption(TOptions &options, std::string_view name, std::string_view value) {
  auto number = [&](int64_t low, int64_t high) {
    std::string text(value);
    char *end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || parsed < low || parsed > high)
      throw std::invalid_argument("Option " + std::string(name) + " needs a number from " + std::to_string(low) +
                                  " to " + std::to_string(high) + ", not \"" + text + "\"");
    return parsed;
  };
  if (name == "address")
    options.Address = value;
  else if (name == "port")
    options.Port = int(number(0, 65535));
  else if (name == "certificate")
    options.CertificateFile = value;
  else if (name == "key")
    options.KeyFile = value;
  else if (name == "access_log")
    options.AccessLog = value;
  else if (name == "error_log")
    options.ErrorLog = value;
  else if (name == "max_head_bytes")
    options.MaxHeadBytes = size_t(number(256, 1 << 24));
  else if (name == "preread_bytes")
    options.PrereadBytes = size_t(number(0, 1 << 24));
  else if (name == "head_timeout_ms")
    options.HeadTimeoutMs = int(number(1, 3600000));
  else if (name == "idle_timeout_ms")
    options.IdleTimeoutMs = int(number(1, 3600000));
  else if (name == "io_timeout_ms")
    options.IoTimeoutMs = int(number(1, 3600000));
  else if (name == "max_connections")
    options.MaxConnections = size_t(number(1, 1 << 24));
  else if (name == "event_threads")
    options.EventThreads = int(number(0, 256));
  else if (name == "max_pending_bytes")
    options.MaxPendingBytes = size_t(number(1024, int64_t(1) << 32));
  else if (name == "log_rotate_bytes")
    options.LogRotateBytes = number(0, int64_t(1) << 50);
  else if (name == "log_keep")
    options.LogKeep = int(number(0, 1000));
  else if (name == "body_buffer_bytes")
    options.BodyBufferBytes = number(0, int64_t(1) << 32);
  else if (name == "body_timeout_ms")
    options.BodyTimeoutMs = int(number(1, 3600000));
  else if (name == "body_min_rate")
    options.BodyMinRate = number(1, int64_t(1) << 32);
  else if (name == "post_limit") {
    // "cls bytes": the limit of one class, given again to change it.
    size_t blank = value.rfind(' ');
    if (blank == std::string_view::npos || blank == 0)
      throw std::invalid_argument("Option post_limit needs a class and a number of bytes");
    std::string cls(value.substr(0, blank));
    std::string_view rest = value.substr(blank + 1);
    int64_t limit = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), limit);
    if (error != std::errc() || end != rest.data() + rest.size())
      throw std::invalid_argument("Option post_limit needs a number of bytes, not \"" + std::string(rest) + "\"");
    auto found = std::find_if(options.PostLimits.begin(), options.PostLimits.end(),
                              [&](const auto &entry) { return SameAscii(entry.first, cls); });
    if (found != options.PostLimits.end())
      found->second = limit;
    else
      options.PostLimits.emplace_back(cls, limit);
  }
  else
    throw std::invalid_argument("Unknown HTTP host option: " + std::string(name));
}

} // namespace

extern "C" {

int brv_http_create(void **host) {
  return Guard([&] {
    if (!host)
      throw std::invalid_argument("No place for the host");
    *host = new THost;
    return BRV_OK;
  });
}

int brv_http_option(void *host, const char *name, size_t nameLength, const char *value, size_t valueLength) {
  return Guard([&] {
    SetOption(HostOf(host).Options, Arg(name, nameLength), Arg(value, valueLength));
    return BRV_OK;
  });
}

int brv_http_start(void *host) {
  return Guard([&] {
    HostOf(host).Start();
    return BRV_OK;
  });
}

int brv_http_port(void *host) {
  return GuardValue(-1, [&] { return HostOf(host).Port(); });
}

void brv_http_stop(void *host) {
  if (host)
    static_cast<THost *>(host)->Stop();
}

void brv_http_free(void *host) {
  delete static_cast<THost *>(host);
}

int brv_http_next(void *host, void **request) {
  return Guard([&] {
    if (!request)
      throw std::invalid_argument("No place for the request");
    *request = HostOf(host).Next();
    return *request ? 1 : 0;
  });
}

int brv_http_request_text(void *request, int which, const char **text, size_t *length) {
  return Guard([&] {
    TExchange &exchange = ExchangeOf(request);
    const std::string *value = nullptr;
    switch (which) {
    case BRV_HTTP_METHOD: value = &exchange.Method; break;
    case BRV_HTTP_URL: value = &exchange.Path; break;
    case BRV_HTTP_QUERY: value = &exchange.Query; break;
    case BRV_HTTP_TARGET: value = &exchange.Target; break;
    case BRV_HTTP_VERSION: value = &exchange.Version; break;
    case BRV_HTTP_PEER: value = &exchange.Connection->Peer; break;
    default: throw std::invalid_argument("Unknown request text " + std::to_string(which));
    }
    *text = value->data();
    *length = value->size();
    return BRV_OK;
  });
}

int brv_http_server_variable(void *request, const char *name, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    bool found = false;
    std::string value = ServerVariable(ExchangeOf(request), Arg(name, length), found);
    GiveText(value, out, outLength);
    return found ? 1 : 0;
  });
}

int brv_http_content(void *request, const char **data, size_t *length, int64_t *total) {
  return Guard([&] {
    TExchange &exchange = ExchangeOf(request);
    *data = exchange.Preread.data();
    *length = exchange.Preread.size();
    if (total)
      *total = exchange.ContentLength;
    return BRV_OK;
  });
}

int brv_http_read_client(void *request, void *buffer, size_t size, size_t *got) {
  return Guard([&] {
    *got = 0;
    *got = ReadBody(ExchangeOf(request), static_cast<char *>(buffer), size);
    return BRV_OK;
  });
}

int brv_http_send_headers(void *request, int status, const char *reason, size_t reasonLength, const char *headers,
                          size_t headersLength) {
  return Guard([&] {
    TExchange &exchange = ExchangeOf(request);
    if (exchange.HeadersGiven)
      throw std::logic_error("The headers of this answer were already sent");
    if (status < 100 || status > 999)
      throw std::invalid_argument("Not an HTTP status: " + std::to_string(status));
    std::string_view text = Arg(reason, reasonLength);
    if (text.find_first_of("\r\n") != std::string_view::npos)
      throw std::invalid_argument("A line break in the status text");
    exchange.Status = status;
    exchange.Reason.assign(text);
    std::string_view lines = Arg(headers, headersLength);
    while (!lines.empty()) {
      size_t end = lines.find('\n');
      std::string_view line = lines.substr(0, end);
      lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      if (line.empty())
        continue;
      size_t colon = line.find(':');
      if (colon == std::string_view::npos || !IsHttpToken(line.substr(0, colon)) ||
          line.find('\r') != std::string_view::npos)
        throw std::invalid_argument("Not a header line: " + std::string(line));
      std::string_view name = line.substr(0, colon);
      std::string_view value = TrimField(line.substr(colon + 1));
      if (SameAscii(name, "Content-Length")) {
        exchange.Declared = std::all_of(value.begin(), value.end(), ::isdigit) && !value.empty() && value.size() < 16
                              ? std::stoll(std::string(value))
                              : -1;
        continue;
      }
      if (SameAscii(name, "Transfer-Encoding"))
        continue;
      if (SameAscii(name, "Connection")) {
        if (SameAscii(value, "close"))
          exchange.KeepAlive = false;
        continue;
      }
      if (exchange.AnswerCount == exchange.Answer.size())
        exchange.Answer.emplace_back();
      THeader &header = exchange.Answer[exchange.AnswerCount++];
      header.Name.assign(name);
      header.Value.assign(value);
    }
    exchange.HeadersGiven = true;
    return BRV_OK;
  });
}

int brv_http_write_client(void *request, const void *data, size_t length) {
  return Guard([&] {
    WriteBody(ExchangeOf(request), static_cast<const char *>(data), length);
    return BRV_OK;
  });
}

int brv_http_flush(void *request) {
  return Guard([&] {
    Commit(ExchangeOf(request), false);
    return BRV_OK;
  });
}

int brv_http_set_log_data(void *request, const char *text, size_t length) {
  return Guard([&] {
    ExchangeOf(request).LogData = std::string(Arg(text, length));
    return BRV_OK;
  });
}

void brv_http_finish(void *request) {
  if (!request)
    return;
  auto *exchange = static_cast<TExchange *>(request);
  try {
    exchange->Host->Finish(exchange);
  } catch (...) {
  }
}

} // extern "C"
