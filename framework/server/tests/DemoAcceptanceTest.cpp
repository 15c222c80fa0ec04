// The demo application, built by fpc over the framework, serving on loopback
// ports: what a browser or curl sees of its classes, pages, resources, caches,
// errors and limits, over HTTP and HTTPS, and the request-dump mode.
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/firebird/tests/TestServer.h"
#include "runtime/server/tests/HttpTestClient.h"
#include "tools/hostileclients/HostileClients.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <zlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace bravel::runtime::testing;
using bravel::firebird::testing::FreeLoopbackPort;
using bravel::firebird::testing::WaitForListener;

std::string ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Header(const std::string &answer, const std::string &name) {
  size_t at = answer.find("\r\n" + name + ": ");
  if (at == std::string::npos || at > answer.find("\r\n\r\n"))
    return "";
  at += name.size() + 4;
  return answer.substr(at, answer.find("\r\n", at) - at);
}

std::string BodyOf(const std::string &answer) {
  size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? "" : answer.substr(at + 4);
}

std::string StatusLine(const std::string &answer) { return answer.substr(0, answer.find("\r\n")); }

std::string InflateRaw(const std::string &data) {
  z_stream stream{};
  inflateInit2(&stream, -15);
  std::string out(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = uInt(out.size());
  int result = inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return result == Z_STREAM_END ? out : "<not raw deflate data>";
}

std::string HttpDate(time_t when) {
  struct tm parts;
  gmtime_r(&when, &parts);
  char text[64];
  strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

// The command's standard output (and error).
std::string Output(const std::string &command) {
  std::string output;
  if (FILE *pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

std::string Quoted(const std::string &text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The demo's catalog made by the build's generators into root/bravdemo.Bvr
// from its project (kept in root/project with the demo's resources and
// scripts): options are further lines of its options, sections further
// sections; environment holds NAME=value lines for the generator (the
// engine's folders, when it reads the database's tables).
void GenerateCatalog(const fs::path &root, const std::string &options, const std::string &sections = "",
                     const std::vector<std::string> &environment = {},
                     const std::map<std::string, std::string> &resources = {}) {
  const fs::path project = root / "project";
  fs::remove_all(project);
  fs::create_directories(project);
  fs::copy(fs::path(BRAVDEMO_PROJECT).parent_path() / "Resources", project / "Resources");
  for (const auto &[name, text] : resources)
    std::ofstream(project / "Resources" / name) << text;
  std::string text = ReadFile(BRAVDEMO_PROJECT);
  text.insert(text.find("\n\n") + 1, options);
  std::ofstream(project / "bravdemo.bvp") << text << "\n" << sections;
  std::string command;
  for (const std::string &line : environment)
    command += line.substr(0, line.find('=') + 1) + Quoted(line.substr(line.find('=') + 1)) + " ";
  command += Quoted(BVRTOOL) + " generate " + Quoted((project / "bravdemo.bvp").string()) + " " +
             Quoted((root / "bravdemo.Bvr").string()) + " --scripts " + Quoted(BRAVDEMO_SCRIPTS);
  const std::string output = Output(command + " && echo generated");
  ASSERT_NE(output.find("generated"), std::string::npos) << output;
}

// The version GUID of a catalog, as bvrtool lists it.
std::string CatalogGuid(const fs::path &catalog) {
  const std::string listing = Output(Quoted(BVRTOOL) + " list " + Quoted(catalog.string()));
  const size_t at = listing.find("\\1VAPPGUID");
  const size_t start = listing.find("  {", at);
  if (at == std::string::npos || start == std::string::npos)
    return "<no GUID in>\n" + listing;
  return listing.substr(start + 2, listing.find('\n', start) - start - 2);
}

// The process holds the loopback socket listening on the port (its inode
// in /proc/net/tcp is one of the process's open files).
bool ListensOn(pid_t pid, int port) {
  std::ifstream table("/proc/net/tcp");
  char local[16];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::string line, inode;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, node;
    fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> node;
    if (address == local && state == "0A")
      inode = node;
  }
  if (inode.empty())
    return false;
  std::error_code error;
  const std::string wanted = "socket:[" + inode + "]";
  for (const fs::directory_entry &entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
    if (fs::read_symlink(entry.path(), error).string() == wanted)
      return true;
  return false;
}

// One run of the demo program in a root folder of its own.
class TDemo {
public:
  // environment: further NAME=value lines for the program.
  TDemo(const fs::path &root, std::vector<std::string> switches, std::vector<std::string> environment = {})
      : FRoot(root) {
    environment.push_back("BRAVDEMO_ROOT_DIRECTORY=" + root.string());
    // A free port may be taken by another test's program before this one
    // binds it: then that program answers here, and this one is started
    // again on other ports.
    for (int attempt = 0; attempt < 5 && !Listening; ++attempt) {
      Kill();
      Port = FreeLoopbackPort();
      HttpsPort = FreeLoopbackPort();
      std::vector<std::string> arguments = {BRAVDEMO_PROGRAM, "--address", "127.0.0.1", "--port", std::to_string(Port),
                                            "--https-port", std::to_string(HttpsPort), "--workers", "4", "-nb"};
      arguments.insert(arguments.end(), switches.begin(), switches.end());
      FPid = fork();
      if (FPid == 0) {
        std::vector<char *> argv;
        for (auto &argument : arguments)
          argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (auto &line : environment)
          putenv(line.data());
        execv(argv[0], argv.data());
        _exit(127);
      }
      Listening = WaitForListener(Port) && ListensOn(FPid, Port);
    }
  }
  ~TDemo() { Stop(); }
  // SIGTERM, then the exit within ten seconds; true when it exits with 0.
  bool Stop() {
    if (FPid <= 0)
      return FCleanExit;
    kill(FPid, SIGTERM);
    for (int attempt = 0; attempt < 1000; ++attempt) {
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        FCleanExit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return FCleanExit;
      }
      poll(nullptr, 0, 10);
    }
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
    return false;
  }
  // SIGKILL, as a crash or a power cut ends it.
  void Kill() {
    if (FPid <= 0)
      return;
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
  int Port = 0, HttpsPort = 0;
  bool Listening = false;

private:
  fs::path FRoot;
  pid_t FPid = -1;
  bool FCleanExit = false;
};

class DemoApplication : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Root = fs::temp_directory_path() / ("bravdemo-" + std::to_string(getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root);
    // The demo's own catalog, with a certificate for HTTPS.
    std::string certificate = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
                              (Root / "server.key").string() + "' -out '" + (Root / "server.crt").string() +
                              "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(certificate.c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(GenerateCatalog(Root, "CertificateFile=../server.crt\nCertificateKeyFile=server.key\n"));
    std::ofstream(Root / "bravdemo.ini") << "[PostLimits]\nhello=100\n";
    // German texts of the script module's constants.
    fs::create_directories(Root / "_bravdemoLanguages");
    std::ofstream(Root / "_bravdemoLanguages" / "de_bravdemo.txt") << "#b.Home.Greeting=\"Hal`lo\"\n";
    Demo = new TDemo(Root, {});
  }
  static void TearDownTestSuite() {
    delete Demo;
    Demo = nullptr;
    fs::remove_all(Root);
  }
  static std::string Get(const std::string &target, const std::string &headers = "") {
    return Exchange(Demo->Port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
  }
  void SetUp() override { ASSERT_TRUE(Demo && Demo->Listening) << "the demo application does not listen"; }

  static fs::path Root;
  static TDemo *Demo;
};

fs::path DemoApplication::Root;
TDemo *DemoApplication::Demo = nullptr;

TEST_F(DemoApplication, AnswersTheTestClassWithHeadersOnly) {
  std::string answer = Get("/?cls=test");
  EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
  EXPECT_EQ(Header(answer, "Allow"), "Post");
  EXPECT_EQ(Header(answer, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(Header(answer, "Content-Length"), "0");
  EXPECT_EQ(BodyOf(answer), "");
}

TEST_F(DemoApplication, AnswersRegisteredClassesPagesAndUnknownRequests) {
  struct TCase {
    const char *Target;
    std::string Body;
  } cases[] = {
    {"/?cls=started", "started"}, // OnStart ran before the first request
    {"/?cls=hello", "Hello from Bravel demo"},
    {"/?CLS=HeLLo", "Hello from Bravel demo"},
    {"/shop/item/12/red", "Page: shop/item\nid=12\ncolour=red\n"},
    {"/article/7", "Page: shop/item\nid=7\n"},
  };
  for (const TCase &item : cases) {
    SCOPED_TRACE(item.Target);
    std::string answer = Get(item.Target);
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(BodyOf(answer), item.Body);
  }
  for (const char *unknown : {"/?cls=nothing", "/no/such/page", "/no/%3Cb%3Ebold%26"}) {
    SCOPED_TRACE(unknown);
    std::string answer = Get(unknown);
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 404 Not Found");
    // The address shows as text.
    EXPECT_EQ(answer.find("<b>bold"), std::string::npos);
    EXPECT_NE(answer.find("Server Error in 'bravdemo' Application."), std::string::npos) << answer;
    EXPECT_NE(answer.find("The resource you are looking for could have been removed"), std::string::npos);
  }
  EXPECT_NE(Get("/no/%3Cb%3Ebold%26").find("/no/&lt;b&gt;bold&amp;"), std::string::npos);
}

TEST_F(DemoApplication, DeflatesResourcesForClientsThatAllowIt) {
  std::string plain = Get("/?cls=res&rn=style.css");
  std::string deflated = Get("/?cls=res&rn=style.css", "Accept-Encoding: gzip, deflate\r\n");
  EXPECT_EQ(Header(plain, "Content-Type"), "text/css");
  EXPECT_EQ(Header(plain, "Content-Encoding"), "");
  EXPECT_EQ(Header(deflated, "Content-Encoding"), "deflate");
  ASSERT_GT(BodyOf(plain).size(), 1000u);
  EXPECT_LT(BodyOf(deflated).size(), BodyOf(plain).size());
  EXPECT_EQ(InflateRaw(BodyOf(deflated)), BodyOf(plain));
}

TEST_F(DemoApplication, AnswersNotModifiedWhenTheClientHasTheResource) {
  std::string later = Get("/?cls=res&rn=style.css", "If-Modified-Since: " + HttpDate(time(nullptr) + 3600) + "\r\n");
  EXPECT_EQ(StatusLine(later), "HTTP/1.1 304 Not Modified");
  EXPECT_EQ(BodyOf(later), "");
  std::string earlier = Get("/?cls=res&rn=style.css", "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n");
  EXPECT_EQ(StatusLine(earlier), "HTTP/1.1 200 OK");
  // An unreadable date is no date.
  std::string garbage = Get("/?cls=res&rn=style.css", "If-Modified-Since: %%%\r\n");
  EXPECT_EQ(StatusLine(garbage), "HTTP/1.1 200 OK");
}

TEST_F(DemoApplication, AnswersNotModifiedToItsOwnLastModified) {
  for (const char *target : {"/?cls=res&rn=style.css", "/?cls=cached&n=revalidated"}) {
    SCOPED_TRACE(target);
    std::string first = Get(target);
    std::string validator = Header(first, "Last-Modified");
    ASSERT_NE(validator, "") << first;
    std::string again = Get(target, "If-Modified-Since: " + validator + "\r\n");
    EXPECT_EQ(StatusLine(again), "HTTP/1.1 304 Not Modified") << again;
    EXPECT_EQ(BodyOf(again), "");
    EXPECT_EQ(Header(again, "Last-Modified"), validator);
  }
}

TEST_F(DemoApplication, ServesASecondRequestOfACachedClassFromTheCacheFolder) {
  std::string first = Get("/?cls=cached&n=1");
  std::string second = Get("/?cls=cached&n=1");
  EXPECT_EQ(BodyOf(first), BodyOf(second));
  EXPECT_EQ(Header(second, "Content-Type"), Header(first, "Content-Type"));
  EXPECT_EQ(BodyOf(first).substr(0, 11), "generated #");
  // Another query is generated anew.
  EXPECT_NE(BodyOf(Get("/?cls=cached&n=2")), BodyOf(first));
  std::vector<fs::path> files;
  for (auto &entry : fs::recursive_directory_iterator(Root / "_bravdemoCache"))
    if (entry.is_regular_file() && ReadFile(entry.path()) == BodyOf(first))
      files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  // The server cache folder is the application's own, named by its GUID.
  EXPECT_EQ(files[0].parent_path(), Root / "_bravdemoCache" / CatalogGuid(Root / "bravdemo.Bvr"));
  struct stat info {};
  ASSERT_EQ(stat(files[0].c_str(), &info), 0);
  EXPECT_EQ(Header(second, "Last-Modified"), HttpDate(info.st_mtime));
}

TEST_F(DemoApplication, RefusesABodyOverThePostLimitWithTheErrorPage) {
  std::string small = Exchange(Demo->Port, "POST /?cls=hello HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789");
  EXPECT_EQ(BodyOf(small), "Hello from Bravel demo");
  std::string large = Exchange(Demo->Port, "POST /?cls=hello HTTP/1.1\r\nContent-Length: 5000\r\n\r\n" +
                                             std::string(5000, 'x'));
  EXPECT_EQ(StatusLine(large).substr(0, 12), "HTTP/1.1 413");
  EXPECT_NE(large.find("Http Error 413 - Request too large"), std::string::npos) << large;
  // Lengths beyond 32 bits are lengths all the same: a length over the
  // class's limit is refused at once, whatever of the body has come.
  for (const char *length : {"2147483648", "4294967396", "999999999999999"}) {
    SCOPED_TRACE(length);
    std::string huge = Exchange(Demo->Port, std::string("POST /?cls=hello HTTP/1.1\r\nContent-Length: ") + length +
                                              "\r\n\r\n" + std::string(49152, 'x'));
    EXPECT_NE(huge.find("Http Error 413 - Request too large"), std::string::npos) << huge.substr(0, 300);
  }
  // The host writes the access-log line once the answer is on the wire.
  std::string access;
  for (int attempt = 0; attempt < 500 && access.find("Request too large") == std::string::npos; ++attempt) {
    access = ReadFile(Root / "Log" / "bravdemo_access.log");
    poll(nullptr, 0, 10);
  }
  EXPECT_NE(access.find("\"POST /?cls=hello HTTP/1.1\" 413 "), std::string::npos) << access;
  EXPECT_NE(access.find("Http Error 413 - Request too large"), std::string::npos) << access;
}

TEST_F(DemoApplication, LogsAFailingClassAsABlockAndStillAnswers) {
  std::string answer = Get("/?cls=fail&x=%41");
  EXPECT_NE(answer.find("The demo class failed on purpose"), std::string::npos);
  std::string log;
  for (auto &entry : fs::directory_iterator(Root / "Log"))
    if (entry.path().filename().string().rfind("bravdemo_2", 0) == 0)
      log += ReadFile(entry.path());
  EXPECT_NE(log.find("<EXCEPTION RAISED>"), std::string::npos) << log;
  EXPECT_NE(log.find("  |_CLASS: TFailingServer"), std::string::npos);
  EXPECT_NE(log.find("  |_MESSAGE: The demo class failed on purpose"), std::string::npos);
  EXPECT_NE(log.find("  |_QUERY: cls=fail&x=A"), std::string::npos);
  EXPECT_NE(log.find("Calling OnStart event handler (ServerMode=Master)"), std::string::npos);
  EXPECT_NE(log.find("OnStart event completed  (ServerMode=Master)"), std::string::npos);
}

TEST_F(DemoApplication, RefusesPathsThatClimbOutOfItsFolders) {
  for (const char *target : {"/../bravdemo.Bvr", "/%2e%2e/bravdemo.ini", "/a/..%5c..%5cbravdemo.ini"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(StatusLine(Get(target)), "HTTP/1.1 404 Not Found");
  }
}

TEST_F(DemoApplication, ServesOtherRequestsWhileTenThousandConnectionsIdle) {
  std::vector<int> idle;
  for (int i = 0; i < 10000; ++i) {
    int s = Connect(Demo->Port);
    ASSERT_GE(s, 0) << "connection " << i;
    idle.push_back(s);
  }
  int slow = Connect(Demo->Port);
  SendAll(slow, "POST /?cls=hello HTTP/1.1\r\nContent-Length: 50\r\n\r\nshort");
  EXPECT_EQ(BodyOf(Get("/?cls=hello")), "Hello from Bravel demo");
  for (int s : idle)
    close(s);
  close(slow);
}

// The count of idle connections is kept small for the test run; the tool
// runs the same clients with 10,000 by hand.
TEST_F(DemoApplication, AnswersEveryProbeWhileHostileClientsHoldOn) {
  THostileOptions options;
  options.Port = Demo->Port;
  options.Idle = 1000;
  THostileReport report = RunHostileClients(options);
  EXPECT_EQ(report.Failure, "");
  EXPECT_EQ(report.ProbesAnswered, options.Probes);
  EXPECT_EQ(report.HalfClosedAnswered, options.HalfClosed);
  EXPECT_EQ(report.PipelinerAnswers, options.PipelineDepth);
  EXPECT_EQ(report.TricklersOpened, options.TricklingBodies);
  EXPECT_EQ(report.Requests.size(), HostileRequests(options).size());
  for (const auto &request : report.Requests)
    EXPECT_TRUE(request.Right) << request.Name << ": " << request.StatusLine;
  EXPECT_EQ(BodyOf(Get("/?cls=hello")), "Hello from Bravel demo");
  std::map<std::string, std::string> expected = {
    {"2^31", "HTTP/1.1 413 Request Entity Too Large"}, {"15 digits", "HTTP/1.1 413 Request Entity Too Large"},
    {"20 digits", "HTTP/1.1 400 Bad Request"}, {"negative", "HTTP/1.1 400 Bad Request"}};
  ASSERT_EQ(report.Lengths.size(), expected.size());
  for (const auto &length : report.Lengths) {
    SCOPED_TRACE(length.Name);
    EXPECT_EQ(length.StatusLine, expected[length.Name]);
    // The first two reach the application, whose POST limit refuses them.
    EXPECT_EQ(length.TooLargeText, length.StatusLine == "HTTP/1.1 413 Request Entity Too Large");
  }
  std::printf("probe ms: median %.2f, p99 %.2f, max %.2f\n", Percentile(report.ProbeMs, 0.5),
              Percentile(report.ProbeMs, 0.99), Percentile(report.ProbeMs, 1));
}

TEST_F(DemoApplication, ServesHttpsWithTheCatalogsCertificate) {
  ASSERT_TRUE(WaitForListener(Demo->HttpsPort));
  SSL_CTX *context = SSL_CTX_new(TLS_client_method());
  ASSERT_EQ(SSL_CTX_load_verify_locations(context, (Root / "server.crt").c_str(), nullptr), 1);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  int s = Connect(Demo->HttpsPort);
  SSL *tls = SSL_new(context);
  SSL_set_fd(tls, s);
  ASSERT_EQ(SSL_connect(tls), 1);
  std::string request = "GET /?cls=hello HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  SSL_write(tls, request.data(), int(request.size()));
  std::string answer;
  char buffer[4096];
  for (int got; (got = SSL_read(tls, buffer, sizeof buffer)) > 0;)
    answer.append(buffer, size_t(got));
  EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
  EXPECT_EQ(BodyOf(answer), "Hello from Bravel demo");
  SSL_free(tls);
  close(s);
  SSL_CTX_free(context);
}

// Debian's nginx in front of the demo as a reverse proxy, with the
// configuration the run time's README gives: the same pages, 304s and POST
// refusals as when the demo is reached directly. Skipped without the nginx
// that scripts/install-deps.sh --bench unpacks.
TEST_F(DemoApplication, AnswersTheSameBehindNginxAsAReverseProxy) {
  const fs::path nginx = "/opt/bravel/nginx/usr/sbin/nginx";
  if (!fs::exists(nginx))
    GTEST_SKIP() << "no nginx at " << nginx;
  fs::path prefix = Root / "nginx";
  fs::create_directories(prefix / "logs");
  int port = FreeLoopbackPort();
  std::ofstream(prefix / "nginx.conf")
    << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << (prefix / "nginx.pid").string()
    << ";\nerror_log " << (prefix / "logs" / "error.log").string() << ";\nevents { worker_connections 256; }\n"
    << "http {\n  access_log off;\n  client_body_temp_path " << prefix.string() << ";\n  proxy_temp_path "
    << prefix.string() << ";\n  fastcgi_temp_path " << prefix.string() << ";\n  uwsgi_temp_path "
    << prefix.string() << ";\n  scgi_temp_path " << prefix.string() << ";\n"
    << "  upstream bravel_application {\n    server 127.0.0.1:" << Demo->Port << ";\n    keepalive 16;\n  }\n"
    << "  server {\n    listen 127.0.0.1:" << port << ";\n    client_max_body_size 0;\n"
    << "    location / {\n      proxy_pass http://bravel_application;\n      proxy_http_version 1.1;\n"
    << "      proxy_set_header Connection \"\";\n      proxy_set_header Host $http_host;\n"
    << "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n    }\n  }\n}\n";
  pid_t server = fork();
  if (server == 0) {
    std::string program = nginx.string(), prefixText = prefix.string() + "/", conf = (prefix / "nginx.conf").string(),
                errors = (prefix / "logs" / "error.log").string();
    char *argv[] = {program.data(), const_cast<char *>("-p"), prefixText.data(), const_cast<char *>("-e"),
                    errors.data(), const_cast<char *>("-c"), conf.data(), nullptr};
    execv(argv[0], argv);
    _exit(127);
  }
  ASSERT_TRUE(WaitForListener(port)) << ReadFile(prefix / "logs" / "error.log");
  auto both = [&](const std::string &request) {
    return std::pair(Exchange(Demo->Port, request), Exchange(port, request));
  };
  for (const char *target : {"/?cls=hello", "/shop/item/12/red", "/?cls=res&rn=style.css", "/?cls=cached&n=proxy"}) {
    SCOPED_TRACE(target);
    auto [direct, proxied] = both(std::string("GET ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(StatusLine(proxied), StatusLine(direct));
    EXPECT_EQ(BodyOf(proxied), BodyOf(direct));
    EXPECT_EQ(Header(proxied, "Content-Type"), Header(direct, "Content-Type"));
    std::string validator = Header(proxied, "Last-Modified");
    // A page made for the request is dated by its answer, so the two
    // answers may fall in two seconds; a stored resource keeps its date.
    const bool made = std::string(target) == "/?cls=hello" || std::string(target) == "/shop/item/12/red";
    if (made)
      EXPECT_EQ(validator.empty(), Header(direct, "Last-Modified").empty());
    else
      EXPECT_EQ(validator, Header(direct, "Last-Modified"));
    if (!made) {
      auto [again, againProxied] = both(std::string("GET ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                        "If-Modified-Since: " + validator + "\r\n\r\n");
      EXPECT_EQ(StatusLine(again), "HTTP/1.1 304 Not Modified");
      EXPECT_EQ(StatusLine(againProxied), "HTTP/1.1 304 Not Modified");
    }
  }
  for (const std::string &length : {std::string("5000"), std::string("999999999999999")}) {
    SCOPED_TRACE(length);
    std::string body = length == "5000" ? std::string(5000, 'x') : "";
    std::string head = "POST /?cls=hello HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + length +
                       (body.empty() ? "\r\nExpect: 100-continue" : "") + "\r\n\r\n";
    std::string direct = Exchange(Demo->Port, head + body);
    EXPECT_NE(direct.find("Http Error 413 - Request too large"), std::string::npos) << direct.substr(0, 200);
    if (body.empty())
      continue; // nginx waits for a body it reads before passing the request on
    std::string proxied = Exchange(port, head + body);
    EXPECT_NE(proxied.find("Http Error 413 - Request too large"), std::string::npos) << proxied.substr(0, 200);
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

TEST(DemoApplicationDump, ShowsTheRequestAsDecoded) {
  fs::path root = fs::temp_directory_path() / ("bravdemo-dump-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(BRAVDEMO_CATALOG, root / "bravdemo.Bvr");
  auto running = std::make_unique<TDemo>(root, std::vector<std::string>{"--dump-requests"});
  {
    TDemo &demo = *running;
    ASSERT_TRUE(demo.Listening);
    struct TCase {
      const char *Target;
      std::string Expected;
    } cases[] = {
      {"/?a=%41%4A+b&b=%4a&c=%4&d+e=x+y&=z&flag",
       "Method: GET\nURL: /\nQuery: a=%41%4A+b&b=%4a&c=%4&d+e=x+y&=z&flag\nKind: 13 (page)\nPath: Home\n"
       "Document: Home\nPage: Home\n"},
      {"/?cls=Res&xid=1", "Kind: 6 (res)\n"},
      {"/shop/item/12", "Kind: 13 (page)\nPath: shop/item/12\n"},
    };
    std::string first = BodyOf(Exchange(demo.Port, std::string("GET ") + cases[0].Target + " HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(first.substr(0, cases[0].Expected.size()), cases[0].Expected) << first;
    for (const char *param : {"Param: [a] = [AJ b]\n", "Param: [b] = [ 4a]\n", "Param: [c] = [ 4]\n",
                              "Param: [d+e] = [x y]\n", "Param: [] = [z]\n", "Param: [flag] = []\n"})
      EXPECT_NE(first.find(param), std::string::npos) << param << first;
    for (size_t i = 1; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].Target);
      std::string body = BodyOf(Exchange(demo.Port, std::string("GET ") + cases[i].Target + " HTTP/1.1\r\n\r\n"));
      EXPECT_NE(body.find(cases[i].Expected), std::string::npos) << body;
    }
  }
  EXPECT_TRUE(running->Stop()) << "SIGTERM stops the application with exit code 0";
  running.reset();
  fs::remove_all(root);
}

// The demo application over a database: the rows it lists and adds through
// the catalog's default connector, another process sharing the database,
// its start-up test and a database server that goes away and comes back.
class DemoDatabase : public ::testing::Test {
protected:
  void SetUp() override {
    Root = fs::temp_directory_path() / ("bravdemo-db-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    fs::create_directories(Root);
    // The embedded engine in SuperClassic mode, so that two processes open
    // one database.
    bravel::firebird::PrepareRootFolder((Root / "engine").string());
    fs::create_directories(Root / "lock");
    Environment = {"FIREBIRD=" + (Root / "engine").string(), "FIREBIRD_LOCK=" + (Root / "lock").string()};
  }
  void TearDown() override { fs::remove_all(Root); }

  // isql-fb over the script (given on a file of the owner's only, so that a
  // password in it shows on no command line); its output.
  std::string Isql(const std::string &script) {
    const fs::path file = Root / "script.sql";
    {
      std::ofstream out(file);
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
      out << script;
    }
    std::string command;
    for (const std::string &line : Environment)
      command += line.substr(0, line.find('=') + 1) + "'" + line.substr(line.find('=') + 1) + "' ";
    command += "isql-fb -q -i '" + file.string() + "' 2>&1";
    std::string output;
    if (FILE *pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
      pclose(pipe);
    }
    fs::remove(file);
    return output;
  }

  // A database with a CUSTOMERS table holding one row; login is the user
  // (and password) clause of isql's CREATE DATABASE.
  void MakeDatabase(const std::string &name, const std::string &login) {
    std::string output = Isql("CREATE DATABASE '" + name + "' " + login + " DEFAULT CHARACTER SET UTF8;\n"
                              "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60));\n"
                              "INSERT INTO CUSTOMERS VALUES (1, 'Ada');\nCOMMIT;\n");
    ASSERT_TRUE(output.find("error") == std::string::npos && output.find("Statement failed") == std::string::npos)
      << output;
  }

  // The demo's catalog with the application database (further option
  // lines) and further sections.
  void WriteCatalog(const std::string &databaseOptions, const std::string &sections = "",
                    const std::map<std::string, std::string> &resources = {}) {
    ASSERT_NO_FATAL_FAILURE(GenerateCatalog(Root, "UseBVD=1\n" + databaseOptions, sections, Environment, resources));
  }

  // Runs the demo until it ends by itself (at most ten seconds): its exit
  // status (-1 when it had to be killed) and what it wrote on standard error.
  int RunToExit(std::string &errors) {
    const fs::path errorFile = Root / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
      if (!freopen(errorFile.c_str(), "w", stderr))
        _exit(126);
      std::string rootLine = "BRAVDEMO_ROOT_DIRECTORY=" + Root.string();
      putenv(rootLine.data());
      for (auto &line : Environment)
        putenv(line.data());
      execl(BRAVDEMO_PROGRAM, BRAVDEMO_PROGRAM, "--address", "127.0.0.1", "--port", "0", static_cast<char *>(nullptr));
      _exit(127);
    }
    int status = 0, result = -1;
    bool ended = false;
    for (int tick = 0; tick < 1000 && !ended; ++tick) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended)
        poll(nullptr, 0, 10);
    }
    if (ended && WIFEXITED(status))
      result = WEXITSTATUS(status);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    errors = ReadFile(errorFile);
    return result;
  }

  static std::string Get(int port, const std::string &target) {
    return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }

  fs::path Root;
  std::vector<std::string> Environment;
};

// The application database in the application's folder, opened by the
// embedded engine (no connection string names a server).
const char *const LocalDatabase = "Database=../bravdemo.Bvd\nDatabaseConnection=\nDatabaseUser=SYSDBA\n";

const char *const UnableToConnect = "Unable to connect to the Firebird database server; the Vapp will now terminate";

TEST_F(DemoDatabase, EndsWithAnErrorWhenItsDatabaseCannotBeOpened) {
  WriteCatalog(LocalDatabase);
  std::string errors;
  EXPECT_EQ(RunToExit(errors), 1);
  EXPECT_NE(errors.find(UnableToConnect), std::string::npos) << errors;
}

TEST_F(DemoDatabase, SharesItsDatabaseWithAnotherProcess) {
  const std::string database = (Root / "bravdemo.Bvd").string();
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(database, "USER 'SYSDBA'"));
  // The application database lives in the application's folder.
  ASSERT_NO_FATAL_FAILURE(WriteCatalog(LocalDatabase));
  TDemo demo(Root, {}, Environment);
  ASSERT_TRUE(demo.Listening);
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=rows")), "1 Ada\n");

  // A row the other process commits shows in the next request.
  std::string output = Isql("CONNECT '" + database + "' USER 'SYSDBA';\n"
                            "INSERT INTO CUSTOMERS VALUES (2, 'from isql');\nCOMMIT;\n");
  EXPECT_EQ(output, "");
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=rows")), "1 Ada\n2 from isql\n");

  // The application's rows are seen by the other process; a value that
  // tries to end the statement is stored as it is.
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=addrow&id=3&name=from+the+application")), "added");
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=addrow&id=4&name=x%27)%3B+DROP+TABLE+CUSTOMERS%3B+--")), "added");
  output = Isql("CONNECT '" + database + "' USER 'SYSDBA';\nSET HEADING OFF;\n"
                "SELECT TRIM(NAME) FROM CUSTOMERS WHERE ID >= 3 ORDER BY ID;\n");
  EXPECT_NE(output.find("from the application"), std::string::npos) << output;
  EXPECT_NE(output.find("x'); DROP TABLE CUSTOMERS; --"), std::string::npos) << output;
  EXPECT_TRUE(demo.Stop());
}

TEST_F(DemoDatabase, AnswersFiveHundredWhileItsDatabaseServerIsAwayAndRecovers) {
  if (bravel::firebird::testing::ServerProgram().empty())
    GTEST_SKIP() << "no Firebird server program";
  bravel::firebird::testing::TPrivateServer server;
  // The server goes when the test ends, whichever assertion ends it.
  struct TStopServer {
    bravel::firebird::testing::TPrivateServer &Server;
    ~TStopServer() { Server.Stop(); }
  } stopServer{server};
  ASSERT_TRUE(server.Start((Root / "server").string()));
  ASSERT_TRUE(server.Listening);
  const std::string database = server.DatabaseName("shop.fdb");
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(database, "USER 'SYSDBA' PASSWORD '" + server.Password + "'"));
  ASSERT_NO_FATAL_FAILURE(
    WriteCatalog("Database=../bravdemo.Bvd\nDatabaseConnection=" + database + "\nDatabaseUser=SYSDBA\n"));
  // The login's password comes from the settings file, and only when no one
  // but its owner may read it: otherwise the server refuses the login.
  const fs::path settings = Root / "bravdemo.ini";
  std::ofstream(settings) << "[Database]\nPassword=" << server.Password << "\n";
  fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
  std::string errors;
  EXPECT_EQ(RunToExit(errors), 1);
  EXPECT_NE(errors.find(UnableToConnect), std::string::npos) << errors;
  EXPECT_EQ(errors.find(server.Password), std::string::npos) << "the password is never shown";
  fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write);

  TDemo demo(Root, {}, Environment);
  ASSERT_TRUE(demo.Listening);
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=rows")), "1 Ada\n");

  // The server dies (a stop could wait for the application's attachments).
  kill(server.Pid, SIGKILL);
  waitpid(server.Pid, nullptr, 0);
  server.Pid = 0;
  std::string lost = Get(demo.Port, "/?cls=rows");
  EXPECT_EQ(StatusLine(lost).substr(0, 12), "HTTP/1.1 500") << lost;
  EXPECT_EQ(BodyOf(lost), "");
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=hello")), "Hello from Bravel demo");

  ASSERT_TRUE(server.Restart());
  ASSERT_TRUE(server.Listening);
  std::string back = Get(demo.Port, "/?cls=rows");
  EXPECT_EQ(StatusLine(back), "HTTP/1.1 200 OK");
  EXPECT_EQ(BodyOf(back), "1 Ada\n");
  EXPECT_TRUE(demo.Stop()) << "the application closes its connectors and ends with 0";
  server.Stop();
  std::string log;
  for (auto &entry : fs::recursive_directory_iterator(Root))
    if (entry.is_regular_file() && entry.path().extension() == ".log")
      log += ReadFile(entry.path());
  EXPECT_EQ(log.find(server.Password), std::string::npos) << "the password is never logged";
}

// The environment's side of the debug channel, as the environment keeps it
// for the applications it runs: the message window (texts, each answered
// once taken) and the two events it signals.
class TEnvironmentSide {
public:
  explicit TEnvironmentSide(const fs::path &runtimeFolder) : FEvents(runtimeFolder / "bravel-events") {
    fs::create_directories(FEvents);
    fs::permissions(runtimeFolder, fs::perms::owner_all);
    fs::permissions(FEvents, fs::perms::owner_all);
    // Named after the environment (BRAVEL_ENVIRONMENT_PID: this process).
    for (const char *name : {"QDE_ServerForceDebugBreak", "QDE_UpdateSQLMonitorSettings"})
      if (mkfifo((FEvents / (name + std::to_string(getpid()))).c_str(), 0600) != 0)
        ADD_FAILURE() << "cannot make the event " << name;
    FSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "BravelIPCMessageWindow" + std::to_string(getpid());
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(FSocket, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(FSocket, 64) != 0)
      ADD_FAILURE() << "cannot listen as the message window";
    FThread = std::thread([this] { Run(); });
  }
  ~TEnvironmentSide() {
    shutdown(FSocket, SHUT_RDWR);
    FThread.join();
    close(FSocket);
  }
  void Signal(const char *event) {
    int fd = open((FEvents / (event + std::to_string(getpid()))).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << event;
    EXPECT_EQ(write(fd, "x", 1), 1);
    close(fd);
  }
  // Waits (at most ten seconds) for a text holding part; the text or "".
  std::string WaitForText(const std::string &part) {
    std::unique_lock lock(FLock);
    std::string found;
    FArrived.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const std::string &text : FTexts)
        if (text.find(part) != std::string::npos)
          found = text;
      return !found.empty();
    });
    return found;
  }

private:
  static bool ReadAll(int fd, char *data, size_t length) {
    for (ssize_t got = 0; length > 0; data += got, length -= size_t(got))
      if ((got = recv(fd, data, length, 0)) <= 0)
        return false;
    return true;
  }
  void Run() {
    for (int client; (client = accept(FSocket, nullptr, nullptr)) >= 0; close(client)) {
      unsigned char header[8];
      if (!ReadAll(client, reinterpret_cast<char *>(header), 8))
        continue;
      const uint32_t size = header[4] | header[5] << 8 | header[6] << 16 | uint32_t(header[7]) << 24;
      std::string data(size, '\0');
      if (ReadAll(client, data.data(), size) && !data.empty()) {
        data.pop_back();
        std::lock_guard lock(FLock);
        FTexts.push_back(data);
      }
      FArrived.notify_all();
      send(client, "k", 1, MSG_NOSIGNAL);
    }
  }
  fs::path FEvents;
  int FSocket = -1;
  std::thread FThread;
  std::mutex FLock;
  std::condition_variable FArrived;
  std::vector<std::string> FTexts;
};

TEST_F(DemoDatabase, SwitchesItsSqlMonitorWhenTheEnvironmentSaysSo) {
  const std::string database = (Root / "bravdemo.Bvd").string();
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(database, "USER 'SYSDBA'"));
  ASSERT_NO_FATAL_FAILURE(WriteCatalog(LocalDatabase));
  // The events live in a runtime folder of this test alone.
  TEnvironmentSide environment(Root / "run");
  std::vector<std::string> lines = Environment;
  lines.push_back("XDG_RUNTIME_DIR=" + (Root / "run").string());
  lines.push_back("BRAVEL_ENVIRONMENT_PID=" + std::to_string(getpid()));
  TDemo demo(Root, {"-x"}, lines);
  ASSERT_TRUE(demo.Listening);

  // The SQL monitor with its statement and prepare groups; the other
  // monitors off.
  const fs::path settings = Root / "Monitor.txt";
  std::ofstream(settings) << "True\nFalse\nFalse\nFalse\nFalse\nStatement=True\nPrepare=True\n";
  environment.Signal("QDE_UpdateSQLMonitorSettings");
  for (int tick = 0; tick < 1000 && fs::exists(settings); ++tick)
    poll(nullptr, 0, 10);
  EXPECT_FALSE(fs::exists(settings)) << "the application reads and deletes the settings";
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=rows")), "1 Ada\n");
  std::string text = environment.WaitForText("SELECT ID, NAME FROM CUSTOMERS ORDER BY ID");
  EXPECT_EQ(text.rfind("SQL~$!@$^", 0), 0u) << text;
  EXPECT_TRUE(demo.Stop());
}

TEST(DemoMonitors, SendsHttpSoapAndJsonTextsWithSecretsMaskedAndLongTextsCut) {
  fs::path root = fs::temp_directory_path() / ("bravdemo-monitors-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(BRAVDEMO_CATALOG, root / "bravdemo.Bvr");
  {
    TEnvironmentSide environment(root / "run");
    TDemo demo(root, {"-x"}, {"XDG_RUNTIME_DIR=" + (root / "run").string(),
                              "BRAVEL_ENVIRONMENT_PID=" + std::to_string(getpid())});
    ASSERT_TRUE(demo.Listening);
    // The HTTP, SOAP and JSON monitors on, the others off.
    const fs::path settings = root / "Monitor.txt";
    std::ofstream(settings) << "False\nTrue\nFalse\nTrue\nTrue\n";
    environment.Signal("QDE_UpdateSQLMonitorSettings");
    for (int tick = 0; tick < 1000 && fs::exists(settings); ++tick)
      poll(nullptr, 0, 10);
    ASSERT_FALSE(fs::exists(settings));

    Exchange(demo.Port, "GET /?cls=hello&n=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: sid=s3cr3t; theme=dark\r\n"
                        "Authorization: Basic dXNlcjpwYXNz\r\nUser-Agent: say \"hi\"\r\n\r\n");
    std::string http = environment.WaitForText("cls=hello&n=1");
    EXPECT_EQ(http.rfind("HTTP~$!@$^", 0), 0u) << http;
    for (const char *part : {"\"REQ_Cookie: sid=***; theme=***\"", "\"REQ_Authorization: Basic ***\"",
                             "\"REQ_User-Agent: say `hi`\"", "\"RES_Status: 200 OK\"", "@@@@Hello from Bravel demo"})
      EXPECT_NE(http.find(part), std::string::npos) << part << "\n" << http;
    for (const char *secret : {"s3cr3t", "dark", "dXNlcjpwYXNz"})
      EXPECT_EQ(http.find(secret), std::string::npos) << secret;

    std::string soapBody = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                           "<soap:Body><Echo><text>monitored</text></Echo></soap:Body></soap:Envelope>";
    Exchange(demo.Port, "POST /?cls=soap HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                          std::to_string(soapBody.size()) + "\r\n\r\n" + soapBody);
    std::string soap = environment.WaitForText("XML~$!@$^<?xml");
    EXPECT_EQ(soap.rfind("XML", 0), 0u) << soap;
    EXPECT_NE(soap.find("<text>monitored</text>"), std::string::npos) << soap;
    EXPECT_NE(soap.find("<return>monitored</return>"), std::string::npos) << soap;

    std::string big = "{\"text\":\"" + std::string(100000, 'x') + "\"}";
    Exchange(demo.Port, "POST /?cls=json&jsonmethod=Echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                          std::to_string(big.size()) + "\r\n\r\n" + big);
    std::string json = environment.WaitForText("JSON~$!@$^Echo@@@@");
    const std::string marker = "<!-- Message Too Large --!>";
    EXPECT_EQ(json.size(), 64512u + marker.size());
    EXPECT_EQ(json.substr(json.size() - marker.size()), marker);
    EXPECT_TRUE(demo.Stop());
  }
  fs::remove_all(root);
}

} // namespace

// How the program starts by its command line: the ports it takes and the
// modes it refuses on this platform.
class DemoServerModes : public ::testing::Test {
protected:
  void SetUp() override {
    Root = fs::temp_directory_path() / ("bravdemo-modes-" + std::to_string(getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root);
  }
  void TearDown() override {
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      waitpid(Pid, nullptr, 0);
    }
    fs::remove_all(Root);
  }

  // The demo's catalog with the given HTTP port.
  void WriteCatalog(int httpPort) {
    ASSERT_NO_FATAL_FAILURE(GenerateCatalog(Root, "HTTPPort=" + std::to_string(httpPort) + "\n"));
  }

  // Starts the demo with these switches (and -nb), its output in files.
  void Start(std::vector<std::string> switches) {
    std::vector<std::string> arguments = {BRAVDEMO_PROGRAM, "--address", "127.0.0.1", "-nb"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    std::string rootLine = "BRAVDEMO_ROOT_DIRECTORY=" + Root.string();
    const std::string out = (Root / "stdout.txt").string(), err = (Root / "stderr.txt").string();
    fs::remove(out);
    fs::remove(err);
    Pid = fork();
    if (Pid == 0) {
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
        _exit(126);
      std::vector<char *> argv;
      for (auto &argument : arguments)
        argv.push_back(argument.data());
      argv.push_back(nullptr);
      putenv(rootLine.data());
      execv(argv[0], argv.data());
      _exit(127);
    }
  }

  // The exit status once the program ended by itself (-1 when it had to be
  // killed after ten seconds).
  int WaitForExit() {
    int status = 0;
    for (int tick = 0; tick < 1000; ++tick) {
      if (waitpid(Pid, &status, WNOHANG) == Pid) {
        Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      poll(nullptr, 0, 10);
    }
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
    return -1;
  }

  // The port of the "Serving on port N" line, once it was written (0 when
  // the program ended or wrote none within ten seconds).
  int ServingPort() {
    for (int tick = 0; tick < 1000; ++tick) {
      std::string out = ReadFile(Root / "stdout.txt");
      size_t at = out.find("Serving on port ");
      if (at != std::string::npos && out.find('\n', at) != std::string::npos)
        return std::atoi(out.c_str() + at + 16);
      if (waitpid(Pid, nullptr, WNOHANG) == Pid) {
        Pid = -1;
        return 0;
      }
      poll(nullptr, 0, 10);
    }
    return 0;
  }

  // A socket listening on a free loopback port, as another program would.
  int Occupy(int &port) {
    int socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(socket_, 4);
    socklen_t length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return socket_;
  }

  fs::path Root;
  pid_t Pid = -1;
};

TEST_F(DemoServerModes, RefusesTheWorkerAndServiceModesWithExitCodeTwo) {
  WriteCatalog(FreeLoopbackPort());
  for (const char *mode : {"-Z", "-z", "--ntservice", "-i", "-u"}) {
    SCOPED_TRACE(mode);
    Start({mode});
    EXPECT_EQ(WaitForExit(), 2);
    EXPECT_NE(ReadFile(Root / "stderr.txt").find("is not available on this platform"), std::string::npos)
      << ReadFile(Root / "stderr.txt");
  }
}

TEST_F(DemoServerModes, MovesToAFallbackPortWhenTheCatalogsPortIsBusy) {
  int busy = 0;
  int holder = Occupy(busy);
  WriteCatalog(busy);
  Start({});
  int port = ServingPort();
  close(holder);
  ASSERT_GE(port, 9119);
  ASSERT_LE(port, 9218);
  std::string expected = "Specified port (" + std::to_string(busy) + ") was busy. Using port " + std::to_string(port) + ".";
  EXPECT_NE(ReadFile(Root / "stdout.txt").find(expected), std::string::npos) << ReadFile(Root / "stdout.txt");
  EXPECT_EQ(BodyOf(Exchange(port, "GET /?cls=hello HTTP/1.1\r\n\r\n")), "Hello from Bravel demo");
  // The logs are named at start, for those who look for them.
  std::string out = ReadFile(Root / "stdout.txt");
  EXPECT_NE(out.find("Access log: " + (Root / "Log" / "bravdemo_access.log").string()), std::string::npos) << out;
}

TEST_F(DemoServerModes, TakesThePortOfItsCommandLineWithoutChecking) {
  int busy = 0;
  int holder = Occupy(busy);
  WriteCatalog(busy);
  int chosen = FreeLoopbackPort();
  Start({"-d" + std::to_string(chosen)});
  EXPECT_EQ(ServingPort(), chosen);
  EXPECT_EQ(ReadFile(Root / "stdout.txt").find("was busy"), std::string::npos);
  EXPECT_EQ(BodyOf(Exchange(chosen, "GET /?cls=hello HTTP/1.1\r\n\r\n")), "Hello from Bravel demo");
  kill(Pid, SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_NE(ReadFile(Root / "stdout.txt").find("OnStart ran"), std::string::npos);
  // A busy port named on the command line is not replaced: the start fails
  // with a message, before the application's OnStart.
  for (const std::string &port : {"-d" + std::to_string(busy), std::string("--port")}) {
    SCOPED_TRACE(port);
    Start(port == "--port" ? std::vector<std::string>{"--port", std::to_string(busy)} : std::vector<std::string>{port});
    EXPECT_EQ(WaitForExit(), 1);
    EXPECT_NE(ReadFile(Root / "stderr.txt").find("Could not listen on 127.0.0.1:" + std::to_string(busy)),
              std::string::npos)
      << ReadFile(Root / "stderr.txt");
    EXPECT_EQ(ReadFile(Root / "stdout.txt").find("OnStart ran"), std::string::npos);
  }
  close(holder);
}

// The body limits of the settings file reach the host: a body that
// trickles in past its deadline is refused; a setting the host cannot take
// ends the start with its reason.
TEST_F(DemoServerModes, TakesItsBodyLimitsFromTheSettingsFile) {
  const int port = FreeLoopbackPort();
  WriteCatalog(port);
  std::ofstream(Root / "bravdemo.ini") << "[WebServer]\nBodyTimeoutMs=300\nBodyMinRate=1000000\n";
  Start({});
  ASSERT_EQ(ServingPort(), port);
  int s = Connect(port);
  SendAll(s, "POST /?cls=hello HTTP/1.1\r\nContent-Length: 90\r\n\r\nabc");
  std::string late;
  for (int i = 0; i < 1000 && late.empty(); ++i) {
    SendAll(s, "d");
    pollfd entry{s, POLLIN, 0};
    if (poll(&entry, 1, 10) > 0)
      late = Receive(s);
  }
  close(s);
  EXPECT_EQ(StatusLine(late), "HTTP/1.1 408 Request Timeout") << late;
  kill(Pid, SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);
  std::ofstream(Root / "bravdemo.ini") << "[WebServer]\nBodyMinRate=fast\n";
  Start({});
  EXPECT_EQ(WaitForExit(), 1);
  EXPECT_NE(ReadFile(Root / "stderr.txt").find("Option body_min_rate needs a number"), std::string::npos)
    << ReadFile(Root / "stderr.txt");
}

// Options are read as options: --help shows the usage, an unknown or
// incomplete one is refused before anything starts.
TEST_F(DemoServerModes, ShowsItsUsageAndRefusesUnknownOptions) {
  WriteCatalog(FreeLoopbackPort());
  struct TCase {
    std::vector<std::string> Switches;
    int Exit;
    const char *Output;
  } cases[] = {
    {{"--help"}, 0, "stdout.txt"},
    {{"--bogus"}, 2, "stderr.txt"},
    {{"help"}, 2, "stderr.txt"},
    {{"--workers"}, 2, "stderr.txt"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Switches[0]);
    Start(c.Switches);
    EXPECT_EQ(WaitForExit(), c.Exit);
    EXPECT_NE(ReadFile(Root / c.Output).find("usage: bravdemo"), std::string::npos) << ReadFile(Root / c.Output);
    EXPECT_EQ(ReadFile(Root / "stdout.txt").find("Serving on port"), std::string::npos);
  }
}

TEST_F(DemoApplication, AnswersJsonWebMethodsAndTheirErrors) {
  auto post = [](const std::string &target, const std::string &body) {
    return Exchange(Demo->Port, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body);
  };
  EXPECT_EQ(BodyOf(post("/?cls=json&jsonmethod=Echo", "{\"a\":1}")), "{ \"a\" : 1 }");
  EXPECT_EQ(BodyOf(post("/?cls=json&jsonmethod=eCHO", "{}")), "{}");
  // The error object goes out whole, with the status of what failed.
  struct TCase {
    const char *Target;
    std::string Body;
    const char *Status, *Expected;
  } cases[] = {
    // The message of the failing method, escaped inside the error object.
    {"/?cls=json&jsonmethod=Fail", R"({"message":"q\"s/l\nc\u0001t\tb\\e"})", "HTTP/1.1 500 Internal Server Error",
     R"({"__jsonerror__":"q\"s\/l\nc\u0001t\tb\\e"})"},
    {"/?cls=json&jsonmethod=Nothing", "{}", "HTTP/1.1 404 Not Found",
     R"({"__jsonerror__":"Unknown operation \"Nothing\"!"})"},
    {"/?cls=json&jsonmethod=Echo", "[1,2]", "HTTP/1.1 400 Bad Remote Call",
     R"({"__jsonerror__":"Missing request details for \"Echo\"!"})"},
    {"/?cls=json&jsonmethod=Echo", "{\"a\":", "HTTP/1.1 400 Bad Remote Call",
     R"({"__jsonerror__":"Missing request details for \"Echo\"!"})"},
    {"/?cls=json&jsonmethod=Echo", "", "HTTP/1.1 400 Bad Remote Call",
     R"({"__jsonerror__":"Missing request details for \"Echo\"!"})"},
    // Nesting deeper than the parser takes is refused, not parsed.
    {"/?cls=json&jsonmethod=Echo", "{\"a\":" + std::string(50000, '[') + std::string(50000, ']') + "}",
     "HTTP/1.1 400 Bad Remote Call", R"({"__jsonerror__":"Missing request details for \"Echo\"!"})"},
    // Also behind a string in the parser's other quotes.
    {"/?cls=json&jsonmethod=Echo", "{\"a\":['\"'," + std::string(50000, '[') + std::string(50000, ']') + "]}",
     "HTTP/1.1 400 Bad Remote Call", R"({"__jsonerror__":"Missing request details for \"Echo\"!"})"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Body.substr(0, 40));
    std::string answer = post(c.Target, c.Body);
    EXPECT_EQ(StatusLine(answer), c.Status);
    EXPECT_EQ(BodyOf(answer), c.Expected);
  }
  // 500 deep is still read.
  std::string deep = "{\"a\":" + std::string(499, '[') + std::string(499, ']') + "}";
  EXPECT_EQ(StatusLine(post("/?cls=json&jsonmethod=Echo", deep)), "HTTP/1.1 200 OK");
}

std::string SoapCall(int port, const std::string &body) {
  return Exchange(port, "POST /?cls=soap HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body);
}

std::string Envelope(const std::string &operation) {
  return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<soap:Body>" + operation + "</soap:Body></soap:Envelope>";
}

// The text between <tag> and </tag>; "<none>" without them.
std::string Element(const std::string &xml, const std::string &tag) {
  size_t from = xml.find("<" + tag + ">"), to = xml.find("</" + tag + ">");
  if (from == std::string::npos || to == std::string::npos)
    return "<none>";
  from += tag.size() + 2;
  return xml.substr(from, to - from);
}

TEST_F(DemoApplication, AnswersSoapOperationsAndFaults) {
  // Operations by their local name, with "." and "~" read as "_".
  for (const char *operation : {"<m:Echo xmlns:m=\"urn:demo\"><text>a &amp; &lt;b&gt;</text></m:Echo>",
                                "<Echo><text>a &amp; &lt;b&gt;</text></Echo>"}) {
    SCOPED_TRACE(operation);
    std::string answer = SoapCall(Demo->Port, Envelope(operation));
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(Header(answer, "Content-Type").substr(0, 8), "text/xml");
    EXPECT_NE(answer.find("<EchoResponse>"), std::string::npos) << answer;
    EXPECT_EQ(Element(answer, "return"), "a &amp; &lt;b&gt;");
  }
  // A 300-character message: 255 characters of fault string (two of them
  // two bytes long), the whole message as detail.
  std::string message = "\xc3\xa9\xc3\xa9" + std::string(298, 'x');
  std::string fault = SoapCall(Demo->Port, Envelope("<Fail><text>" + message + "</text></Fail>"));
  EXPECT_EQ(StatusLine(fault), "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(Element(fault, "faultcode"), "soap:Server");
  EXPECT_EQ(Element(fault, "faultstring"), message.substr(0, 257));
  EXPECT_EQ(Element(fault, "detail"), message);
  std::string unknown = SoapCall(Demo->Port, Envelope("<Nothing/>"));
  EXPECT_EQ(Element(unknown, "faultstring"), "Unknown operation \"Nothing\"!");

  // Bodies that are not an envelope: an answer each, and the server goes on.
  std::string nested;
  for (int i = 0; i < 10000; ++i)
    nested += "<a>";
  for (const std::string &body : {std::string("<oops"), std::string(""), std::string("<x/>"), Envelope(nested),
                                  Envelope("<Echo>" + nested + "</Echo>")}) {
    std::string answer = SoapCall(Demo->Port, body);
    EXPECT_NE(StatusLine(answer), "") << body.substr(0, 60);
  }
  // A body that is not an envelope is a fault that does not quote it.
  std::string notXml = SoapCall(Demo->Port, "<" + std::string(100000, 'q'));
  EXPECT_EQ(StatusLine(notXml), "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(Element(notXml, "faultstring"), "The request is not a well-formed SOAP envelope");
  EXPECT_EQ(notXml.find("qqqq"), std::string::npos);
  EXPECT_EQ(BodyOf(Get("/?cls=hello")), "Hello from Bravel demo");
}

std::string Escaped(const std::string &text) {
  std::string out;
  for (unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += char(c);
    } else {
      char three[4];
      snprintf(three, sizeof three, "%%%02X", c);
      out += three;
    }
  }
  return out;
}

// The proxies of a second instance relay to this one, which its settings
// file allows, and to nothing else.
TEST_F(DemoApplication, RelaysProxiedCallsOnlyToAllowedAddresses) {
  fs::path root = Root / "second";
  fs::create_directories(root);
  for (const char *file : {"bravdemo.Bvr", "server.crt", "server.key"})
    fs::copy_file(Root / file, root / file);
  const std::string allowed = "http://127.0.0.1:" + std::to_string(Demo->Port) + "/";
  std::ofstream(root / "bravdemo.ini") << "[Proxy]\nAllowedURLs=" << allowed
                                       << " http://127.0.0.1:1/only;http://127.0.0.1:1/api/\n";
  TDemo second(root, {});
  ASSERT_TRUE(second.Listening);
  auto post = [&](const std::string &target, const std::string &body) {
    return Exchange(second.Port, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body);
  };
  std::string soap = post("/?cls=spxy&soapaction=Echo&SSLVersion=lvSSLv2&ServiceURL=" + Escaped(allowed + "?cls=soap"),
                          Envelope("<Echo><text>relayed</text></Echo>"));
  EXPECT_EQ(StatusLine(soap), "HTTP/1.1 200 OK");
  EXPECT_EQ(Element(soap, "return"), "relayed") << soap;
  std::string json = post("/?cls=jpxy&ServiceURL=" + Escaped(allowed + "?cls=json&jsonmethod=Echo"), "{\"a\":2}");
  EXPECT_EQ(BodyOf(json).substr(0, 11), "{ \"a\" : 2 }") << json;
  // The service's failure becomes a fault or an error object.
  std::string missing = post("/?cls=spxy&ServiceURL=" + Escaped(allowed + "missing.css?cls=res"), Envelope("<Echo/>"));
  EXPECT_EQ(Element(missing, "faultstring"), "SOAP: Error (404 Not Found).") << missing;
  std::string jsonMissing = post("/?cls=jpxy&ServiceURL=" + Escaped(allowed + "missing.css?cls=res"), "{}");
  EXPECT_NE(BodyOf(jsonMissing).find("{\"__jsonerror__\":\"JSON: Error (404 Not Found).\"}"), std::string::npos)
    << jsonMissing;

  for (const std::string &url :
       {"http://127.0.0.1:" + std::to_string(second.Port) + "/?cls=soap", std::string("http://127.0.0.1:1/only/x"),
        "http://127.0.0.1:" + std::to_string(Demo->Port) + ".example/", "http://127.0.0.1:" + std::to_string(Demo->Port),
        std::string("file:///etc/passwd"), allowed + "../x", std::string(""),
        // Dot segments, plain or escaped, would lead above the entry.
        std::string("http://127.0.0.1:1/api/.."), std::string("http://127.0.0.1:1/api/%2e%2e/x"),
        std::string("http://127.0.0.1:1/api/a/../../x"), std::string("http://127.0.0.1:1/api/./../x")}) {
    SCOPED_TRACE(url);
    for (const char *cls : {"spxy", "jpxy"}) {
      std::string refused = post(std::string("/?cls=") + cls + "&ServiceURL=" + Escaped(url), "{}");
      EXPECT_EQ(StatusLine(refused), "HTTP/1.1 403 Forbidden");
    }
  }
  // A relayed SOAP action never carries a header line of its own.
  for (const std::string &action : {std::string("a\"\nX-Injected: yes\nHost: evil"), std::string("a\rb"),
                                    std::string("a\0b", 3)}) {
    std::string refused = post("/?cls=spxy&soapaction=" + Escaped(action) + "&ServiceURL=" + Escaped(allowed + "?cls=soap"),
                               Envelope("<Echo><text>relayed</text></Echo>"));
    EXPECT_EQ(StatusLine(refused), "HTTP/1.1 400 Bad Remote Call") << refused;
  }
}

TEST_F(DemoApplication, ServesScriptModulesWithTheTextsOfTheLanguageAndTheirCallback) {
  // The module as codegen wrote it from demo/browser/Home.pas.
  const std::string module = "var greeting='Hello',name='World';\r\n_lddmods[\"Home\"]=true;\r\n";
  struct TCase {
    const char *Target;
    std::string Body;
  } cases[] = {
    // The constants' declaration with the language's texts (the one
    // without a text is left out), then the callback.
    {"/Home.js?cls=code&cbf=done&lng=de",
     "var greeting=\"Hal\\\"lo\";\r_lddmods[\"Home\"]=true;\r\nwindow.setTimeout(\"done\",1);gvServerException=\"\";"},
    // A language without texts, or none: the module as it is.
    {"/Home.js?cls=code&cbf=app.loaded&lng=fr", module + "window.setTimeout(\"app.loaded\",1);gvServerException=\"\";"},
    // A callback that is not a script name is not written.
    {"/Home.js?cls=code&cbf=alert(1)", module + "gvServerException=\"\";"},
    // A missing module is reported to the callback, still with 200.
    {"/Nope.js?cls=code&cbf=done",
     "gvServerException=\"Resource File 'Nope.js' does not exist!\";window.setTimeout(\"done\",1);"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Target);
    std::string answer = Get(c.Target);
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(Header(answer, "Content-Type"), "application/x-javascript; charset=\"utf-8\"");
    EXPECT_EQ(BodyOf(answer), c.Body);
  }
}

TEST_F(DemoApplication, ServesResourcesAndFilesWithTheirTypesAndRefusesOthers) {
  // An image in the resources folder and a file of the root folder.
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, 'A') + std::string("\0\xff", 2);
  fs::create_directories(Root / "_bravdemoResources" / "img");
  std::ofstream(Root / "_bravdemoResources" / "img" / "p.png", std::ios::binary) << png;
  std::ofstream(Root / "note.txt") << "a note";
  const std::string deflate = "Accept-Encoding: gzip, deflate\r\n";

  std::string script = Get("/?cls=res&rn=app.js", deflate);
  EXPECT_EQ(StatusLine(script), "HTTP/1.1 200 OK");
  EXPECT_EQ(Header(script, "Content-Type"), "application/x-javascript");
  EXPECT_EQ(Header(script, "Content-Encoding"), "deflate");
  EXPECT_EQ(InflateRaw(BodyOf(script)).substr(0, 36), "/* The demo application's script. */");

  std::string image = Get("/img/p.png?cls=res", deflate);
  EXPECT_EQ(StatusLine(image), "HTTP/1.1 200 OK");
  EXPECT_EQ(Header(image, "Content-Type"), "image/png");
  EXPECT_EQ(Header(image, "Content-Encoding"), "");
  EXPECT_EQ(BodyOf(image), png);
  EXPECT_EQ(Header(image, "Cache-Control"), "private, max-age=31536000");

  std::string note = Get("/note.txt?cls=file");
  EXPECT_EQ(StatusLine(note), "HTTP/1.1 200 OK");
  EXPECT_EQ(Header(note, "Content-Type"), "text/plain");
  EXPECT_EQ(BodyOf(note), "a note");

  struct TCase {
    const char *Target, *Status;
  } refused[] = {
    {"/?cls=res&rn=missing.css", "HTTP/1.1 404 Not Found"},
    {"/img/missing.png?cls=res", "HTTP/1.1 404 Not Found"},
    {"/nothing.txt?cls=file", "HTTP/1.1 404 Not Found"},
    {"/_bravdemoResources?cls=file", "HTTP/1.1 404 Not Found"},  // a folder
    {"//etc/passwd?cls=file", "HTTP/1.1 404 Not Found"},         // absolute
    // The application's own files of the root folder: settings, catalog,
    // the certificate's key.
    {"/bravdemo.ini?cls=file", "HTTP/1.1 404 Not Found"},
    {"/bravdemo.Bvr?cls=file", "HTTP/1.1 404 Not Found"},
    {"/server.key?cls=file", "HTTP/1.1 404 Not Found"},
    {"/..%5c..%5cetc%5cpasswd?cls=file", "HTTP/1.1 404 Not Found"},
    {"/../../etc/passwd?cls=file", "HTTP/1.1 404 Not Found"}, // refused by the host already
    {"/img/../../note.txt?cls=res", "HTTP/1.1 404 Not Found"},
  };
  for (const TCase &c : refused) {
    SCOPED_TRACE(c.Target);
    std::string answer = Get(c.Target);
    EXPECT_EQ(StatusLine(answer), c.Status);
    EXPECT_EQ(answer.find("root:"), std::string::npos);
  }
}

TEST_F(DemoServerModes, RestartsItselfOnHangUp) {
  WriteCatalog(FreeLoopbackPort());
  int chosen = FreeLoopbackPort();
  Start({"-d" + std::to_string(chosen)});
  ASSERT_EQ(ServingPort(), chosen);
  kill(Pid, SIGHUP);
  // The same process (the same command line) serves again once it wrote
  // its start lines a second time.
  int starts = 0;
  for (int tick = 0; tick < 1000 && starts < 2; ++tick) {
    std::string out = ReadFile(Root / "stdout.txt");
    starts = 0;
    for (size_t at = out.find("Error log: "); at != std::string::npos; at = out.find("Error log: ", at + 1))
      ++starts;
    if (starts < 2)
      poll(nullptr, 0, 10);
  }
  ASSERT_EQ(starts, 2) << ReadFile(Root / "stdout.txt");
  EXPECT_EQ(waitpid(Pid, nullptr, WNOHANG), 0);
  EXPECT_EQ(BodyOf(Exchange(chosen, "GET /?cls=hello HTTP/1.1\r\n\r\n")), "Hello from Bravel demo");
  kill(Pid, SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(DemoServerModes, WritesItsServerConfigurationAndFollowsTheRootFoldersOwn) {
  WriteCatalog(FreeLoopbackPort());
  int chosen = FreeLoopbackPort();
  Start({"-d" + std::to_string(chosen)});
  ASSERT_EQ(ServingPort(), chosen);
  std::string conf = ReadFile(Root / "_bravdemoCache" / "httpd.conf");
  // Keys padded to the longest key ("MaxKeepAliveRequests") + 6.
  for (const std::string &line :
       {"\nListen" + std::string(20, ' ') + std::to_string(chosen) + "\n",
        "\nServerRoot" + std::string(16, ' ') + "\"" + Root.string() + "/\"\n",
        "\n    DirectoryIndex" + std::string(8, ' ') + "\"_bravdemoCache/Index.htm\"\n",
        "\n</Directory>" + std::string(14, ' ') + "\n", "\nThreadsPerChild" + std::string(11, ' ') + "500\n",
        "\nCustomLog" + std::string(17, ' ') + "\"" + (Root / "_bravdemoCache" / "access.log").string() +
          "\" combined\n"})
    EXPECT_NE(conf.find(line), std::string::npos) << line << conf;
  for (const char *weak : {"SSLv2", "RC4", "eNULL", "EXP", "SSLCipherSuite"})
    EXPECT_EQ(conf.find(weak), std::string::npos) << weak;
  EXPECT_TRUE(fs::exists(Root / "_bravdemoCache" / "Index.htm"));
  kill(Pid, SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);

  // The root folder's own file is copied unchanged, and the host takes its
  // port and logs.
  int own = FreeLoopbackPort();
  std::string ownConf = "# the site's own\nListen 127.0.0.1:" + std::to_string(own) +
                        "\nThreadsPerChild 2\nCustomLog \"own_access.log\" combined\n";
  std::ofstream(Root / "httpd.conf") << ownConf;
  Start({});
  ASSERT_EQ(ServingPort(), own);
  EXPECT_EQ(BodyOf(Exchange(own, "GET /?cls=hello HTTP/1.1\r\n\r\n")), "Hello from Bravel demo");
  EXPECT_EQ(ReadFile(Root / "_bravdemoCache" / "httpd.conf"), ownConf);
  kill(Pid, SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_NE(ReadFile(Root / "own_access.log").find("GET /?cls=hello"), std::string::npos);
}

// A database with a PHOTOS table (record 1 holding an image, record 2
// none) that the catalog names, and a SECRETS table that it does not.
class DemoBlobs : public DemoDatabase {
protected:
  void SetUp() override {
    DemoDatabase::SetUp();
    ASSERT_NO_FATAL_FAILURE(PreparePhotos());
  }
  void PreparePhotos() {
    const std::string database = (Root / "bravdemo.Bvd").string();
    ASSERT_NO_FATAL_FAILURE(MakeDatabase(database, "USER 'SYSDBA'"));
    std::string hex;
    for (unsigned char c : png) {
      char two[3];
      snprintf(two, sizeof two, "%02X", c);
      hex += two;
    }
    std::string output = Isql("CONNECT '" + database + "' USER 'SYSDBA';\n"
                              "CREATE TABLE PHOTOS (ID INTEGER NOT NULL PRIMARY KEY, IMG BLOB SUB_TYPE 0, NOTE VARCHAR(10), "
                              "DOC BLOB SUB_TYPE 0, PACKED BLOB SUB_TYPE 0, FRESH BLOB SUB_TYPE 0);\n"
                              "CREATE TABLE SECRETS (ID INTEGER NOT NULL PRIMARY KEY, WORD BLOB SUB_TYPE 0);\n"
                              "COMMIT;\nINSERT INTO PHOTOS (ID, IMG, NOTE) VALUES (1, X'" + hex + "', 'n');\n"
                              "INSERT INTO PHOTOS (ID, IMG, NOTE) VALUES (2, NULL, 'n');\n"
                              "INSERT INTO SECRETS VALUES (1, 'hidden');\nCOMMIT;\n");
    ASSERT_EQ(output.find("Statement failed"), std::string::npos) << output;
    ASSERT_NO_FATAL_FAILURE(WritePhotosCatalog(""));
  }
  // Only PHOTOS is a table of the catalog, its fields as the database
  // defines them; fieldKeys: further keys of its section.
  // The form Photo over it has an uploader for each of its columns
  // ("Upload" and the column) and one without a column ("Files").
  void WritePhotosCatalog(const std::string &fieldKeys) {
    std::string form = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<brn:object brn:name=\"Photo\" brn:class=\"TPhoto\" DataSource=\"'Photos'\" Width=\"100000\" "
                       "Height=\"100000\">\n"
                       "<brn:object brn:name=\"Detail\" brn:class=\"Band\" Left=\"0\" Top=\"0\" Width=\"100000\" "
                       "Height=\"90000\">\n";
    int top = 0;
    for (const char *column : {"Img", "Note", "Doc", "Packed", "Fresh", ""}) {
      form += "<brn:object brn:name=\"" + (*column ? "Upload" + std::string(column) : std::string("Files")) +
              "\" brn:class=\"FileUploader\" Left=\"0\" Top=\"" + std::to_string(top += 10000) +
              "\" Width=\"50000\" Height=\"8000\"" + (*column ? " DataField=\"'" + std::string(column) + "'\"" : "") +
              "/>\n";
    }
    form += "</brn:object>\n</brn:object>\n";
    ASSERT_NO_FATAL_FAILURE(WriteCatalog(LocalDatabase,
                                         "[Table:Photos]\nSQLName=PHOTOS\nField.IMG=Img\nField.NOTE=Note\n"
                                         "Field.DOC=Doc\nField.PACKED=Packed\nField.FRESH=Fresh\n" + fieldKeys +
                                           "\n[Form:Photo]\n",
                                         {{"Photo.xml", form}}));
  }
  // The fields an uploader of Photo sends for a column of a record.
  static std::vector<std::pair<std::string, std::string>> UploaderFields(const std::string &field,
                                                                         const std::string &key) {
    return {{"BRN$CTRL_NAME", "Upload" + field}, {"BRN$FORM_NAME", "Photo"}, {"BRN$TABLE_NAME", "Photos"},
            {"BRN$FIELD_NAME", field}, {"BRN$KEY_FIELD_NAME", "ID"}, {"BRN$KEY_FIELD_VALUE", key}};
  }
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(2000, 'B') + std::string("\0\xff\x7f", 3);
};

TEST_F(DemoBlobs, ServesTheBlobOfARecordNamedByTheCatalog) {
  TDemo demo(Root, {}, Environment);
  ASSERT_TRUE(demo.Listening);

  std::string answer = Get(demo.Port, "/?cls=Blob&ds=Photos&cn=Img&kn=ID&kv=1");
  EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
  EXPECT_EQ(Header(answer, "Content-Type"), "image/png");
  EXPECT_EQ(BodyOf(answer), png);
  std::string download = Get(demo.Port, "/p.png?cls=blob&ds=PHOTOS&cn=IMG&kn=ID&kv=1&download=TRUE");
  EXPECT_NE(Header(download, "Content-Disposition").find("p.png"), std::string::npos) << download;

  struct TCase {
    const char *Target, *Status;
  } refused[] = {
    {"/?cls=blob&ds=Photos&cn=Img&kn=ID&kv=3", "HTTP/1.1 404 Not Found"},    // no such record
    {"/?cls=blob&ds=Photos&cn=Img&kn=ID&kv=2", "HTTP/1.1 404 Not Found"},    // a null value
    {"/?cls=blob&ds=SECRETS&cn=WORD&kn=ID&kv=1", "HTTP/1.1 404 Not Found"},  // not in the catalog
    {"/?cls=blob&ds=Photos&cn=Img%20FROM%20SECRETS--&kn=ID&kv=1", "HTTP/1.1 404 Not Found"},
    {"/?cls=blob&ds=Photos&cn=Img&kn=ID%3D1%20OR%201&kv=1", "HTTP/1.1 404 Not Found"},
    {"/?cls=blob&ds=&cn=Img&kn=ID&kv=1", "HTTP/1.1 404 Not Found"},
    {"/?cls=blob&ds=Photos&cn=Img&kn=ID&kv=1%20OR%201=1", "HTTP/1.1 500 Internal Server Error"}, // not a number
  };
  for (const TCase &c : refused) {
    SCOPED_TRACE(c.Target);
    std::string refusal = Get(demo.Port, c.Target);
    EXPECT_EQ(StatusLine(refusal), c.Status);
    EXPECT_EQ(refusal.find("hidden"), std::string::npos);
  }
}

// A multipart body of the upload control: the fields, then the file.
std::string UploadBody(const std::string &boundary, const std::vector<std::pair<std::string, std::string>> &fields,
                       const std::string &fileName, const std::string &content) {
  std::string body;
  for (const auto &[name, value] : fields)
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"BRN$UPLOADCONTENT\"; filename=\"" + fileName +
          "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
  return body;
}

std::string PostUpload(int port, const std::string &target, const std::string &boundary, const std::string &body) {
  return Exchange(port, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" +
                          boundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// A column whose catalog settings let the server keep its values (Packed,
// a picture in the record): the second request is answered from the server
// cache, even after the record changed; a column without them is read anew
// and never kept by browsers. (A stored browser cache style of 0 lets
// browsers keep the value.)
TEST_F(DemoBlobs, KeepsBlobsOfColumnsThatAllowItInTheServerCache) {
  ASSERT_NO_FATAL_FAILURE(WritePhotosCatalog("Type.PACKED=19\nCacheStyle.PACKED=0\nServerCache.PACKED=3600\n"));
  TDemo demo(Root, {}, Environment);
  ASSERT_TRUE(demo.Listening);
  const std::string boundary = "----c4chedb0undary";
  const std::string body = UploadBody(boundary, UploaderFields("Packed", "1"), "p.png", png);
  ASSERT_NE(BodyOf(PostUpload(demo.Port, "/?cls=upl&cbf=done&upid=5", boundary, body)).find("done(\"5\",true,"),
            std::string::npos);
  std::string first = Get(demo.Port, "/?cls=blob&ds=Photos&cn=Packed&kn=ID&kv=1");
  EXPECT_EQ(BodyOf(first), png);
  EXPECT_EQ(Header(first, "Cache-Control").substr(0, 16), "public , max-age");
  ASSERT_EQ(Isql("CONNECT '" + (Root / "bravdemo.Bvd").string() + "' USER 'SYSDBA';\n"
                 "UPDATE PHOTOS SET PACKED = 'changed', FRESH = 'changed' WHERE ID = 1;\nCOMMIT;\n").find("failed"),
            std::string::npos);
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=blob&ds=Photos&cn=Packed&kn=ID&kv=1")), png);
  std::string fresh = Get(demo.Port, "/?cls=blob&ds=Photos&cn=Fresh&kn=ID&kv=1");
  EXPECT_EQ(BodyOf(fresh), "changed");
  EXPECT_EQ(Header(fresh, "Cache-Control"), "no-store");
}

// File-blob columns: an upload becomes the record's file blob, its file in
// the column's folder (file mode, never over another record's file) or its
// bytes inside the record (database mode); the blob server answers with the
// file and the type of its extension.
TEST_F(DemoBlobs, StoresUploadsIntoFileBlobsAndServesTheirFiles) {
  // Doc a linked picture (its files in "docs"), Packed a picture in the record.
  ASSERT_NO_FATAL_FAILURE(
    WritePhotosCatalog("Type.DOC=20\nPath.DOC=docs\nCacheStyle.DOC=1\nType.PACKED=19\nCacheStyle.PACKED=1\n"));
  TDemo demo(Root, {}, Environment);
  ASSERT_TRUE(demo.Listening);
  const std::string boundary = "----fb0undary";
  auto upload = [&](const std::string &field, const std::string &key, const std::string &name, const std::string &bytes) {
    std::string body = UploadBody(boundary, UploaderFields(field, key), name, bytes);
    return BodyOf(PostUpload(demo.Port, "/?cls=upl&cbf=done&upid=5", boundary, body));
  };
  auto blob = [&](const std::string &field, const std::string &key) {
    return Get(demo.Port, "/?cls=blob&ds=Photos&cn=" + field + "&kn=ID&kv=" + key);
  };

  EXPECT_NE(upload("Doc", "2", "../a/report.txt", "file mode bytes").find("done(\"5\",true,"), std::string::npos);
  EXPECT_EQ(ReadFile(Root / "docs" / "report.txt"), "file mode bytes");
  std::string served = blob("Doc", "2");
  EXPECT_EQ(StatusLine(served), "HTTP/1.1 200 OK");
  EXPECT_EQ(Header(served, "Content-Type"), "text/plain");
  EXPECT_EQ(BodyOf(served), "file mode bytes");
  // Another record's file of the same name is a file of its own.
  EXPECT_NE(upload("Doc", "1", "report.txt", "second").find("done(\"5\",true,"), std::string::npos);
  EXPECT_EQ(ReadFile(Root / "docs" / "report.txt"), "file mode bytes");
  EXPECT_EQ(ReadFile(Root / "docs" / "report(1).txt"), "second");
  EXPECT_EQ(BodyOf(blob("Doc", "1")), "second");
  EXPECT_EQ(BodyOf(blob("Doc", "2")), "file mode bytes");

  // Database mode: the bytes live in the record.
  EXPECT_NE(upload("Packed", "2", "inside.txt", "inside the record").find("done(\"5\",true,"), std::string::npos);
  EXPECT_EQ(BodyOf(blob("Packed", "2")), "inside the record");
  EXPECT_FALSE(fs::exists(Root / "inside.txt"));
  EXPECT_FALSE(fs::exists(Root / "docs" / "inside.txt"));
}

TEST_F(DemoBlobs, StoresAnUploadIntoTheRecordItNamesAndServesItBack) {
  TDemo demo(Root, {}, Environment);
  ASSERT_TRUE(demo.Listening);
  // A file that ends with its own CR LF keeps it.
  std::string photo = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5000, '\x01') + "\r\n";
  const std::string boundary = "----b0undary";
  auto into = [&](const std::string &table, const std::string &field, const std::string &key, const std::string &value) {
    return UploadBody(boundary, {{"BRN$CTRL_NAME", "Upload" + field}, {"BRN$FORM_NAME", "Photo"},
                                 {"BRN$TABLE_NAME", table}, {"BRN$FIELD_NAME", field}, {"BRN$KEY_FIELD_NAME", key},
                                 {"BRN$KEY_FIELD_VALUE", value}}, "p.png", photo);
  };
  std::string answer = PostUpload(demo.Port, "/?cls=upl&cbf=page.uploaded&upid=7", boundary, into("Photos", "Img", "ID", "2"));
  EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
  EXPECT_NE(BodyOf(answer).find("window.top.window.page.uploaded(\"7\",true,\"\");"), std::string::npos) << answer;
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=Blob&ds=Photos&cn=Img&kn=ID&kv=2")), photo);

  // Names the catalog does not give, a missing record: false, nothing stored.
  for (const auto &[table, field, key, value] :
       std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
         {"SECRETS", "WORD", "ID", "1"}, {"Photos", "Note", "Img", "1"}, {"Photos", "ID", "ID", "1"},
         {"Photos", "Img\" = NULL --", "ID", "1"}, {"Photos", "Img", "ID", "9"}}) {
    SCOPED_TRACE(table + "." + field + " by " + key + "=" + value);
    std::string refused = PostUpload(demo.Port, "/?cls=upl&cbf=done&upid=1", boundary, into(table, field, key, value));
    EXPECT_NE(BodyOf(refused).find("window.top.window.done(\"1\",false,"), std::string::npos) << refused;
  }
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=Blob&ds=Photos&cn=Img&kn=ID&kv=1")), png);

  // Without a column the file goes into the upload folder, under its bare,
  // cleaned name, never over another file.
  for (int round = 0; round < 2; ++round) {
    std::string body = UploadBody(boundary, {{"BRN$CTRL_NAME", "Files"}, {"BRN$FORM_NAME", "Photo"}},
                                  "..\\..\\../x/../.ev<il>.png", "bytes");
    std::string saved = PostUpload(demo.Port, "/?cls=upl&cbf=done&upid=2", boundary, body);
    EXPECT_NE(BodyOf(saved).find("done(\"2\",true,"), std::string::npos) << saved;
  }
  EXPECT_EQ(ReadFile(Root / "_bravdemoUploads" / "ev_il_.png"), "bytes");
  EXPECT_EQ(ReadFile(Root / "_bravdemoUploads" / "ev_il_(1).png"), "bytes");
  EXPECT_FALSE(fs::exists(Root / "ev_il_.png"));

  // The callback and the id enter a script: only a name and a number.
  for (const char *target : {"/?cls=upl&cbf=alert(1)//&upid=1", "/?cls=upl&cbf=done&upid=1%22)", "/?cls=upl&upid=1"}) {
    SCOPED_TRACE(target);
    std::string refused = PostUpload(demo.Port, target, boundary, into("Photos", "Img", "ID", "1"));
    EXPECT_EQ(StatusLine(refused).substr(0, 12), "HTTP/1.1 400");
    EXPECT_EQ(refused.find("<script"), std::string::npos);
  }
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=Blob&ds=Photos&cn=Img&kn=ID&kv=1")), png);

  // Broken bodies: clear refusals, the server goes on.
  struct TCase {
    const char *What;
    std::string Body;
  } broken[] = {
    {"no closing boundary", "--" + boundary + "\r\nContent-Disposition: form-data; name=\"BRN$UPLOADCONTENT\"; "
                            "filename=\"a\"\r\n\r\nabc"},
    {"a part without CR LF", "--" + boundary + "Content-Disposition: form-data; name=\"BRN$UPLOADCONTENT\"\r\n\r\nabc\r\n--" +
                               boundary + "--\r\n"},
    {"no empty line", "--" + boundary + "\r\nContent-Disposition: form-data; name=\"BRN$UPLOADCONTENT\"\r\n--" + boundary + "--"},
    {"empty", ""},
    {"short", "--"},
    {"only boundaries", "--" + boundary + "--" + boundary + "--" + boundary},
  };
  for (const TCase &c : broken) {
    SCOPED_TRACE(c.What);
    std::string answer_ = PostUpload(demo.Port, "/?cls=upl&cbf=done&upid=3", boundary, c.Body);
    EXPECT_NE(BodyOf(answer_).find("done(\"3\",false,\"No file was uploaded\");"), std::string::npos) << answer_;
  }
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=hello")), "Hello from Bravel demo");
}

// An upload is stored only where an uploader of a served form sends it, and
// only into a blob column: any other table, column or form is refused and
// leaves every row as it was. Uploaded files go out only as downloads.
TEST_F(DemoBlobs, StoresUploadsOnlyWhereAnUploaderOfAServedFormSendsThem) {
  ASSERT_NO_FATAL_FAILURE(WritePhotosCatalog("\n[MIMETypes]\nhtml=text/html\n"));
  TDemo demo(Root, {}, Environment);
  ASSERT_TRUE(demo.Listening);
  const std::string boundary = "----f0rmb0undary";
  using TFields = std::vector<std::pair<std::string, std::string>>;
  auto with = [](TFields fields, const std::string &name, const std::string &value) {
    for (auto &field : fields)
      if (field.first == name)
        field.second = value;
    return fields;
  };
  struct TCase {
    const char *What;
    TFields Fields;
  } refused[] = {
    {"no form named", {{"BRN$TABLE_NAME", "Photos"}, {"BRN$FIELD_NAME", "Img"}, {"BRN$KEY_FIELD_NAME", "ID"},
                       {"BRN$KEY_FIELD_VALUE", "1"}}},
    {"a form the catalog does not have", with(UploaderFields("Img", "1"), "BRN$FORM_NAME", "Elsewhere")},
    {"a control that is no uploader", with(UploaderFields("Img", "1"), "BRN$CTRL_NAME", "Detail")},
    {"a column the uploader does not name", with(UploaderFields("Img", "1"), "BRN$FIELD_NAME", "Note")},
    {"an uploader of a column that is no blob", UploaderFields("Note", "1")},
    {"another table", with(UploaderFields("Img", "1"), "BRN$TABLE_NAME", "SECRETS")},
    {"a column for the uploader without one", with(UploaderFields("Img", "1"), "BRN$CTRL_NAME", "Files")},
  };
  for (const TCase &c : refused) {
    SCOPED_TRACE(c.What);
    std::string answer = PostUpload(demo.Port, "/?cls=upl&cbf=done&upid=1", boundary,
                                    UploadBody(boundary, c.Fields, "p.txt", "PWNED"));
    EXPECT_NE(BodyOf(answer).find("window.top.window.done(\"1\",false,"), std::string::npos) << answer;
  }
  const std::string rows = Isql("CONNECT '" + (Root / "bravdemo.Bvd").string() + "' USER 'SYSDBA';\n"
                                "SELECT 'changed:', COUNT(*) FROM PHOTOS WHERE NOTE <> 'n' OR NOTE IS NULL "
                                "OR DOC IS NOT NULL OR PACKED IS NOT NULL OR (ID = 2 AND IMG IS NOT NULL);\n");
  ASSERT_NE(rows.find("changed:"), std::string::npos) << rows;
  EXPECT_EQ(std::atoi(rows.c_str() + rows.find("changed:") + 8), 0) << rows;
  EXPECT_EQ(BodyOf(Get(demo.Port, "/?cls=Blob&ds=Photos&cn=Img&kn=ID&kv=1")), png);

  // A page of the client's own, uploaded into the upload folder, comes back
  // only as a download.
  std::string stored = PostUpload(demo.Port, "/?cls=upl&cbf=done&upid=2", boundary,
                                  UploadBody(boundary, {{"BRN$CTRL_NAME", "Files"}, {"BRN$FORM_NAME", "Photo"}},
                                             "evil.html", "<script>alert(1)</script>"));
  ASSERT_NE(BodyOf(stored).find("done(\"2\",true,"), std::string::npos) << stored;
  std::string served = Get(demo.Port, "/_bravdemoUploads/evil.html?cls=file");
  EXPECT_EQ(StatusLine(served), "HTTP/1.1 200 OK");
  EXPECT_EQ(Header(served, "Content-Disposition"), "attachment");
  EXPECT_EQ(Header(served, "X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(Header(served, "Content-Type").find("text/html"), std::string::npos) << served;
  // Saved whole under its name: nothing is left beside it.
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(Root / "_bravdemoUploads"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"evil.html"});
}

// Killed while uploads and record writes go on, the application leaves no
// torn upload under a final name and a database that gfix finds whole; it
// serves again when started anew.
TEST_F(DemoBlobs, LeavesNoTornUploadWhenKilledUnderLoad) {
  auto demo = std::make_unique<TDemo>(Root, std::vector<std::string>{}, Environment);
  ASSERT_TRUE(demo->Listening);
  const std::string boundary = "----k1llb0undary";
  std::string content(4 << 20, '\0');
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = char('a' + i % 23);
  const std::string upload = UploadBody(boundary, {{"BRN$CTRL_NAME", "Files"}, {"BRN$FORM_NAME", "Photo"}}, "big.bin",
                                        content);
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int i = 0; i < 4; ++i)
    clients.emplace_back([&, i] {
      const int port = demo->Port;
      const std::string post = "POST /?cls=upl&cbf=done&upid=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                               "multipart/form-data; boundary=" + boundary + "\r\nContent-Length: " +
                               std::to_string(upload.size()) + "\r\n\r\n" + upload;
      for (int round = 0; !stop; ++round) {
        // Once the program is gone, nothing more is sent.
        int s = Connect(port);
        if (s < 0)
          break;
        SendAll(s, i % 2 ? post
                         : "GET /?cls=addrow&id=" + std::to_string(1000 + i * 100000 + round) +
                             "&name=row HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        Receive(s);
        close(s);
      }
    });
  // Until a few uploads have landed, then without warning.
  const fs::path uploads = Root / "_bravdemoUploads";
  auto landed = [&] {
    int count = 0;
    if (fs::is_directory(uploads))
      for (const auto &entry : fs::directory_iterator(uploads))
        count += entry.path().filename().string()[0] != '.';
    return count;
  };
  for (int tick = 0; tick < 3000 && landed() < 4; ++tick)
    poll(nullptr, 0, 10);
  demo->Kill();
  stop = true;
  for (auto &client : clients)
    client.join();
  int whole = 0;
  for (const auto &entry : fs::directory_iterator(uploads)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.')
      continue; // a file beside, never renamed
    SCOPED_TRACE(name);
    EXPECT_EQ(fs::file_size(entry.path()), content.size());
    whole += ReadFile(entry.path()) == content;
  }
  EXPECT_GE(whole, 4);
  std::string command;
  for (const std::string &line : Environment)
    command += line + " ";
  const std::string check = Output(command + "gfix -v -full -user SYSDBA '" + (Root / "bravdemo.Bvd").string() + "'");
  EXPECT_EQ(check, "") << check;
  demo = std::make_unique<TDemo>(Root, std::vector<std::string>{}, Environment);
  ASSERT_TRUE(demo->Listening);
  EXPECT_EQ(BodyOf(Get(demo->Port, "/?cls=hello")), "Hello from Bravel demo");
}

// The plain-text upload, the application's handler before any upload is
// stored, and the hand-over upload that stores nothing itself.
TEST_F(DemoBlobs, UploadsPassTheApplicationsHandlerAndAnswerInTheirForm) {
  TDemo demo(Root, {}, Environment);
  ASSERT_TRUE(demo.Listening);
  const std::string boundary = "----v2b0undary";
  const std::string photo = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, '\x02');
  // The plain-text form: the file part's name is exact, its file name a
  // field of its own.
  auto plain = [&](const std::string &table, const std::string &handover) {
    std::string body;
    for (const auto &[name, value] : std::vector<std::pair<std::string, std::string>>{
           {"BRN$CTRL_NAME", "UploadImg"}, {"BRN$FORM_NAME", "Photo"}, {"BRN$TABLE_NAME", table},
           {"BRN$FIELD_NAME", "Img"}, {"BRN$KEY_FIELD_NAME", "ID"}, {"BRN$KEY_FIELD_VALUE", "2"},
           {"filename", "v2.png"}, {"handover", handover}})
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    return body + "--" + boundary + "\r\nContent-Disposition: form-data; name=\"brn$uploadcontent\"\r\n\r\n" + photo +
           "\r\n--" + boundary + "--\r\n";
  };
  struct TCase {
    const char *What, *Target;
    std::string Table, Handover, Body;
    bool Stored;
  } cases[] = {
    {"plain text, stored", "/?cls=upl2", "Photos", "", "\rDONE:v2.png", true},
    {"plain text, an unknown table", "/?cls=upl2", "SECRETS", "", "\rDONE:v2.png", false},
    {"plain text, kept by the handler", "/?cls=upl2", "Photos", "keep", "\r", false},
    {"hand-over: never stored here", "/?cls=uplS3", "Photos", "", "\r", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_EQ(Isql("CONNECT '" + (Root / "bravdemo.Bvd").string() + "' USER 'SYSDBA';\n"
                   "UPDATE PHOTOS SET IMG = NULL WHERE ID = 2;\nCOMMIT;\n").find("failed"), std::string::npos);
    std::string answer = PostUpload(demo.Port, c.Target, boundary, plain(c.Table, c.Handover));
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(Header(answer, "Content-Type").substr(0, 10), "text/plain");
    EXPECT_EQ(BodyOf(answer), c.Body);
    EXPECT_EQ(Header(answer, "X-Upload-Seen"), std::to_string(photo.size()) + " v2.png");
    std::string blob = Get(demo.Port, "/?cls=Blob&ds=Photos&cn=Img&kn=ID&kv=2");
    EXPECT_EQ(StatusLine(blob), c.Stored ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found");
    if (c.Stored) {
      EXPECT_EQ(BodyOf(blob), photo);
    }
  }

  // The upload control: a handler that keeps the upload leaves the result
  // it set for the callback, and nothing is stored.
  auto fields = UploaderFields("Img", "2");
  fields.emplace_back("handover", "keep");
  std::string body = UploadBody(boundary, fields, "p.png", photo);
  std::string kept = PostUpload(demo.Port, "/?cls=upl&cbf=done&upid=4", boundary, body);
  EXPECT_NE(BodyOf(kept).find("done(\"4\",true,\"kept by the application\");"), std::string::npos) << kept;
  EXPECT_EQ(StatusLine(Get(demo.Port, "/?cls=Blob&ds=Photos&cn=Img&kn=ID&kv=2")), "HTTP/1.1 404 Not Found");
}
