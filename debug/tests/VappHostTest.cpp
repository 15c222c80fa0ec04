/*
 * Runs the debug HTTP host inside the test process and talks to it over real loopback sockets,
 * beside direct checks of query decoding, port choice and headers. The serving fixture builds a
 * folder tree for each test, with public files, links that lead outside and plug-in folders, and
 * Start puts a host on top of it. Fetch then sends one request and splits the answer into status,
 * head and body for the test to compare. Files that the host reads while starting, such as a
 * configuration template or a plug-in, must be written before Start is called.
 */
#include "debug/VappHost.h"
#include "debug/VappRequest.h"
#include "debug/tests/FpcFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace bravel::debug {
namespace {
namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, so the comparison fails instead of throwing.
// Binary mode keeps the CR LF pairs that the configuration tests compare.
std::string ReadFile(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // function returns.
  std::ofstream(path, std::ios::binary) << text;
}

struct TAnswer {
  // Stays 0 when the connection fails or no complete head arrives, which no expected status
  // matches.
  int Status = 0;
  std::string Head;
  std::string Body;
};

// One request on a fresh loopback connection, read until the host closes.
TAnswer Fetch(int port, const std::string &target, const std::string &body = std::string()) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  TAnswer answer;
  if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    close(fd);
    return answer;
  }
  // A body turns the request into a POST with its length. "Connection: close" matters for the
  // reading below, which ends only when the host closes the connection.
  std::string request = (body.empty() ? "GET " : "POST ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                        "Connection: close\r\n";
  if (!body.empty())
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n" + body;
  // send may take only part of the data, as with the 300000-byte body of the console test, so the
  // rest is sent in further rounds. MSG_NOSIGNAL makes a closed connection an error result instead
  // of a signal that would end the test process.
  for (size_t sent = 0; sent < request.size();) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      break;
    sent += static_cast<size_t>(n);
  }
  std::string all;
  char buffer[65536];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
    all.append(buffer, static_cast<size_t>(n));
  close(fd);
  const size_t end = all.find("\r\n\r\n");
  if (all.size() < 12 || end == std::string::npos)
    return answer;
  // In "HTTP/1.1 200 OK" the code is the three characters from offset 9, hence the minimum of 12
  // above. The body starts 4 characters after the head's end, past the blank line.
  answer.Status = std::stoi(all.substr(9, 3));
  answer.Head = all.substr(0, end);
  answer.Body = all.substr(end + 4);
  return answer;
}

TEST(VappQuery, SplitsThenDecodesEitherCase) {
  const struct {
    const char *Query;
    std::vector<std::pair<std::string, std::string>> Params;
  } cases[] = {
      {"x=%41%2f", {{"x", "A/"}}},
      {"x=%41%2F", {{"x", "A/"}}},
      {"q=a+b%20c", {{"q", "a b c"}}},
      {"a=1&&b", {{"a", "1"}, {"b", ""}}},
      // An encoded "&" or "=" is data, not a separator.
      {"a=%26b%3Dc&d=1", {{"a", "&b=c"}, {"d", "1"}}},
      {"%63ls=dbg", {{"cls", "dbg"}}},
      {"p=100%&r=%zz", {{"p", "100%"}, {"r", "%zz"}}},
      {"t=%C3%A9", {{"t", "\xC3\xA9"}}},
      {"bad=%C3&ok=1", {}},
      {"", {}},
  };
  // A malformed escape such as %zz stays as it stands, but bytes that are no valid UTF-8 discard
  // the whole query: "bad=%C3&ok=1" loses "ok" too. Empty parts between separators are skipped,
  // and a name without "=" gets an empty value.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Query);
    std::vector<std::pair<std::string, std::string>> got;
    for (const TURLParameter &parameter : DecodeQuery(c.Query))
      got.emplace_back(parameter.Name, parameter.Value);
    EXPECT_EQ(got, c.Params);
  }
}

TEST(VappHost, MimeTypesAndStatusLines) {
  // These folders don't exist: the host is never started here, and the lookups below don't need
  // them.
  TVappHost host({"/nonexistent/data/", "/nonexistent/system", "/nonexistent/user/"});
  const std::pair<const char *, const char *> types[] = {
      {".JPG", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"}, {".css", "text/css"},
      {"json", "application/json"}, {"svg", "image/svg+xml"}, {"js", "application/x-javascript"},
      {"", "text/html"}, {"unknown", "text/html"}, {"qt", "video/quicktime"}};
  for (const auto &[extension, type] : types)
    EXPECT_EQ(host.GetMimeType(extension), type) << extension;
  EXPECT_EQ(host.MimeTypes().size(), 36u);
  EXPECT_EQ(StatusLine(404), "404 Not Found");
  EXPECT_EQ(StatusLine(200), "200 OK");
  // A code without a phrase keeps its own number.
  EXPECT_EQ(StatusLine(207), "207");
  EXPECT_EQ(host.GetPortSuffix(), ":8119");
}

TEST(VappPorts, SwitchesOrTheFirstFreePortOfTheRange) {
  // With these ports taken, the search from 8119 ends at 8121 and the one from 8443 at 8444.
  const std::set<int32_t> busy = {8119, 8120, 8443};
  auto isFree = [&](int32_t port) { return !busy.count(port); };
  const struct {
    std::vector<std::string> Args;
    int32_t Http, Https;
  } cases[] = {
      {{}, 8121, 8444},
      {{"-D9000"}, 9000, 8443},
      {{"-d9000", "-E9443"}, 9000, 9443},
      {{"-dx"}, 8119, 8443},
      {{"-d"}, 8121, 8444},
      {{"-i", "-D9000"}, 8119, 8443},
      {{"-U"}, 8119, 8443},
      {{"project.bproj"}, 8121, 8444},
  };
  // A switch turns the search off: "-D9000" leaves HTTPS at 8443 although that port is busy, and
  // "-dx" falls back to 8119 in the same way. A bare "-d" counts as no switch, so the search gives
  // 8121 and 8444. With "-i" in front, the later "-D9000" has no effect.
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const TVappPorts ports = ChooseVappPorts(c.Args, isFree);
    EXPECT_EQ(ports.HttpPort, c.Http);
    EXPECT_EQ(ports.HttpsPort, c.Https);
  }
  const TVappPorts none = ChooseVappPorts({}, [](int32_t) { return false; });
  // With no free port the host still gets the first of the range, and the flag tells that it is
  // taken.
  EXPECT_TRUE(none.HttpBusy);
  EXPECT_EQ(none.HttpPort, 8119);
}

TEST(VappResponse, SetHeaderReplacesByNameInAnyCase) {
  TVappControlBlock block{};
  THttpResponse response(&block, "utf-8");
  response.SetHeader("Content-Type", "text/plain");
  response.SetHeader("X-Other", "1");
  response.SetHeader("content-type", "text/xml");
  // The replaced header keeps its place in the list but takes the new spelling of its name.
  EXPECT_EQ(response.Headers(), (std::vector<std::string>{"content-type: text/xml", "X-Other: 1"}));
  // The block started zeroed, so the 200 comes from the response object.
  EXPECT_EQ(block.dwHttpStatusCode, 200u);
}

class VappHostServing : public ::testing::Test {
protected:
  void SetUp() override {
    // Process ID and test name keep test runs at the same time out of each other's folders; a
    // leftover tree is removed first.
    FRoot = fs::temp_directory_path() / ("vapphost-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FRoot);
    FFolders = {(FRoot / "data").string() + "/", (FRoot / "system").string(), (FRoot / "user").string() + "/"};
    fs::create_directories(FRoot / "user");
    WriteFile(FRoot / "public/Images/logo.png", "PNGDATA");
    WriteFile(FRoot / "secret.txt", "secret");
    // The links lie inside the public folder but lead out of it, so a check of the path's text
    // alone would let them through.
    fs::create_symlink(FRoot / "secret.txt", FRoot / "public/leak.txt");
    fs::create_symlink("/etc/passwd", FRoot / "public/passwd.txt");
    fs::create_directories(FRoot / "system/PluginVapps/Shop");
    fs::copy_file(BRAVEL_FAKE_PLUGIN, FRoot / "system/PluginVapps/Shop/Shop.so");
    fs::create_directories(FRoot / "system/PluginVapps/Tools");
    // The file's name differs from its folder's, so the folder search passes over it, while
    // Shop/Shop.so and Bad/Bad.so are found.
    fs::copy_file(BRAVEL_FAKE_PLUGIN, FRoot / "system/PluginVapps/Tools/Report.so");
    // Found by its name like a real plug-in; it fails only when a request makes the host load it.
    WriteFile(FRoot / "system/PluginVapps/deep/Bad/Bad.so", "not a library");
  }
  void TearDown() override {
    // The host goes before its folders are deleted. Left to the destructor, it would also outlive
    // FConsole and its lock, which are declared later and destroyed first, while its sink still
    // refers to them.
    FHost.reset();
    fs::remove_all(FRoot);
  }
  // Port 0 lets the system pick free ports, so tests must ask the host for the real ones. The
  // returned reference holds until the next Start or TearDown.
  TVappHost &Start(const std::vector<std::string> &args = {"-D0", "-E0"}) {
    FHost = std::make_unique<TVappHost>(FFolders);
    FHost->SetPublicFolder((FRoot / "public").string());
    FHost->SetConsoleSink([this](const std::string &text) {
      // The host calls this from a thread of its own while the test's thread waits in Fetch, so
      // both sides take the lock.
      std::lock_guard lock(FConsoleLock);
      FConsole.push_back(text);
    });
    FHost->Start(args);
    return *FHost;
  }

  fs::path FRoot;
  TVappHostFolders FFolders;
  std::unique_ptr<TVappHost> FHost;
  std::mutex FConsoleLock;
  std::vector<std::string> FConsole;
};

TEST_F(VappHostServing, WritesItsFilesWithTheChosenPorts) {
  TVappHost &host = Start();
  const std::string http = std::to_string(host.HttpPort());
  const std::string https = std::to_string(host.HttpsPort());
  ASSERT_NE(host.HttpPort(), 0);
  const std::string conf = ReadFile(FRoot / "data/httpd.conf");
  // Directive column: the longest directive ("    SSLCertificateKeyFile") plus 6.
  const std::string listen = "Listen" + std::string(25, ' ') + "localhost:" + http + "\r\n" + "Listen" +
                             std::string(25, ' ') + "127.0.0.1:" + http + "\r\n";
  EXPECT_EQ(conf.substr(0, listen.size()), listen);
  EXPECT_NE(conf.find("127.0.0.1:" + https + "\r\n"), std::string::npos);
  EXPECT_NE(conf.find("<VirtualHost" + std::string(19, ' ') + ":" + https + ">\r\n"), std::string::npos);
  EXPECT_NE(conf.find("ServerRoot" + std::string(21, ' ') + "\"" + FFolders.ProcessData + "\"\r\n"),
            std::string::npos);
  EXPECT_EQ(conf.find("RC4+RSA"), std::string::npos);
  const std::string mime = ReadFile(FRoot / "data/mime.types");
  EXPECT_EQ(mime.substr(0, 28), "text/plain txt\r\ntext/xml xml");
  EXPECT_NE(mime.find("image/png png\r\n"), std::string::npos);
  // The closing tags and the line break are 16 characters, so this position means that nothing
  // follows them.
  EXPECT_EQ(ReadFile(FRoot / "data/Index.htm").rfind("</body></html>\r\n"),
            ReadFile(FRoot / "data/Index.htm").size() - 16);
  struct stat info {};
  ASSERT_EQ(stat(host.KeyFileName().c_str(), &info), 0);
  // The private key may be read and written by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(ReadFile(host.CertificateFileName()).find("BEGIN CERTIFICATE"), std::string::npos);
  EXPECT_EQ(host.GetPortSuffix(), ":" + http);
}

TEST_F(VappHostServing, ATemplateReplacesTheBuiltInConfiguration) {
  WriteFile(FRoot / "system/httpd.conf", "Listen 1234\nServerRoot x\n");
  Start();
  // Only the line ends change to CR LF; the template's port stays 1234, whatever port the host
  // listens on.
  EXPECT_EQ(ReadFile(FRoot / "data/httpd.conf"), "Listen 1234\r\nServerRoot x\r\n");
}

TEST_F(VappHostServing, ServesFilesOnlyFromInsideItsFolders) {
  TVappHost &host = Start();
  const int port = host.HttpPort();
  TAnswer index = Fetch(port, "/");
  EXPECT_EQ(index.Status, 200);
  EXPECT_NE(index.Body.find("<b>Process ID:</b>" + std::to_string(getpid()) + "<br>"), std::string::npos);
  // The class must match as a whole: "spxy2" is not "spxy", so the request is served as a plain
  // file.
  TAnswer logo = Fetch(port, "/Images/logo.png?cls=spxy2");
  EXPECT_EQ(logo.Status, 200);
  EXPECT_EQ(logo.Body, "PNGDATA");
  EXPECT_NE(logo.Head.find("Content-Type: image/png"), std::string::npos);
  EXPECT_NE(logo.Head.find("Cache-Control: no-store"), std::string::npos);
  EXPECT_EQ(Fetch(port, "/mime.types").Status, 200); // the process data folder
  // A name that differs only in case finds the file (addresses written
  // for file systems that ignore case), never one outside the folder.
  TAnswer otherCase = Fetch(port, "/images/LOGO.png");
  EXPECT_EQ(otherCase.Status, 200);
  EXPECT_EQ(otherCase.Body, "PNGDATA");
  // Links, a folder and a missing file get the same answer. The last two show that the search
  // without regard to case obeys the same limit.
  for (const char *target : {"/leak.txt", "/passwd.txt", "/Images/", "/nothing.htm", "/LEAK.txt", "/Passwd.TXT"}) {
    SCOPED_TRACE(target);
    const TAnswer answer = Fetch(port, target);
    EXPECT_EQ(answer.Status, 404);
    EXPECT_NE(answer.Body.find("not valid!"), std::string::npos);
  }
  // Escapes through ".." never reach a file.
  EXPECT_NE(Fetch(port, "/../secret.txt").Status, 200);
  EXPECT_NE(Fetch(port, "/%2e%2e/secret.txt").Status, 200);
  // The error page repeats the decoded path, so it has to be escaped: %3C becomes "<" and must
  // appear as "&lt;".
  const TAnswer script = Fetch(port, "/%3Cscript%3Ex.htm");
  EXPECT_EQ(script.Status, 404);
  EXPECT_EQ(script.Body.find("<script>"), std::string::npos);
  EXPECT_NE(script.Body.find("&quot;/&lt;script&gt;x.htm&quot; not valid!"), std::string::npos);
  // Any ".." is refused with an empty result, even where the path would end inside the folder.
  EXPECT_EQ(ResolveInside((FRoot / "public").string(), "Images/../Images/logo.png"), "");
}

TEST_F(VappHostServing, ConsoleTakesTheWholeBodyAndTheProxyOnlyOwnServices) {
  TVappHost &host = Start();
  const int port = host.HttpPort();
  // Larger than one read is likely to deliver; the marked ends and the single console entry show
  // that the body arrives in one piece.
  std::string big(300000, 'x');
  big.front() = '<';
  big.back() = '>';
  EXPECT_EQ(Fetch(port, "/?cls=DBG", big).Status, 200);
  {
    std::lock_guard lock(FConsoleLock);
    ASSERT_EQ(FConsole.size(), 1u);
    EXPECT_EQ(FConsole[0], big);
  }
  const TAnswer refused = Fetch(port, "/?cls=spxy&ServiceURL=http%3A%2F%2Fexample.com%2Fws", "<x/>");
  EXPECT_EQ(refused.Status, 403);
  EXPECT_NE(refused.Body.find("is not a service of the project"), std::string::npos);
  // Another program on this computer is no service of the project.
  const TAnswer other = Fetch(port, "/?cls=spxy&ServiceURL=http://127.0.0.1:1/ws", "<x/>");
  EXPECT_EQ(other.Status, 403);
  // The project's own port without the run-time library: an empty XML answer.
  host.SetServiceUrls({"http://127.0.0.1:1/"});
  // The address refused just before; only the list of service URLs has changed.
  const TAnswer local = Fetch(port, "/?cls=spxy&ServiceURL=http://127.0.0.1:1/ws", "<x/>");
  EXPECT_EQ(local.Status, 200);
  EXPECT_NE(local.Head.find("Content-Type: text/xml"), std::string::npos);
  EXPECT_EQ(local.Body, "");

  const std::string own = std::to_string(port);
  const std::pair<std::string, bool> urls[] = {
      {"http://localhost:9119/ws", true},        {"http://127.0.0.1:9119", true},
      {"https://[::1]:9443/x", true},            {"http://127.0.0.1:" + own + "/x", true},
      {"http://127.0.0.1/", false},              {"http://localhost:9120/ws", false},
      {"http://127.0.0.1:09119x/", false},       {"http://[::1]:22/", false},
      {"http://127.0.0.1@evil.example/", false}, {"http://127.0.0.1.evil.example/", false},
      {"ftp://127.0.0.1:9119/", false},          {"http://svc.example/api/ws", true},
      {"http://svc.example/apix", false},        {"http://svc.example.evil/api", false},
      {"file:///etc/passwd", false}};
  host.SetServiceUrls({"http://svc.example/api", "http://127.0.0.1:9119/", "https://127.0.0.1:9443/"});
  for (const auto &[url, allowed] : urls)
    EXPECT_EQ(host.IsProjectService(url), allowed) << url;
}

TEST_F(VappHostServing, PluginsTakeWholeSegmentsAndReloadAfterUnload) {
  TVappHost &host = Start();
  std::vector<std::string> names;
  for (const auto &plugin : host.Plugins())
    names.push_back(plugin->Name());
  // Folder listings have no fixed order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Bad.so", "Shop.so"}));
  const int port = host.HttpPort();
  // The plug-in is found by a whole path segment in any case, and gets the full target with its
  // query. "myshop.so" below contains the name but is another segment.
  const TAnswer shop = Fetch(port, "/app/shop.so/list?a=1");
  EXPECT_EQ(shop.Status, 202);
  EXPECT_EQ(shop.Body, "plugin /app/shop.so/list?a=1 starts=1");
  EXPECT_EQ(Fetch(port, "/x/myshop.so/y").Status, 404);
  const TAnswer bad = Fetch(port, "/Bad.so");
  EXPECT_EQ(bad.Status, 404);
  EXPECT_NE(bad.Body.find("&quot;Bad.so&quot; not a valid plugin!"), std::string::npos);

  const std::string shopPath = (FRoot / "system/PluginVapps/Shop/Shop.so").string();
  const auto &plugin = *std::find_if(host.Plugins().begin(), host.Plugins().end(),
                                     [](const auto &p) { return p->Name() == "Shop.so"; });
  EXPECT_TRUE(plugin->Loaded());
  host.UnloadModule("/not/a/plugin.so");
  EXPECT_TRUE(plugin->Loaded());
  {
    // A call in progress keeps the library through an unload.
    const TVappPlugIn::TUse use = plugin->Acquire();
    host.UnloadModule(shopPath);
    // The plug-in counts as unloaded at once, although the use above still holds the library; the
    // next request loads it again.
    EXPECT_FALSE(plugin->Loaded());
    EXPECT_NE(use.EntryProc, nullptr);
  }
  EXPECT_EQ(Fetch(port, "/Shop.so").Status, 202);
  EXPECT_TRUE(plugin->Loaded());
}

TEST_F(VappHostServing, AnFpcBuiltPluginAnswersThroughTheRequestBlock) {
  const fs::path folder = FRoot / "system/PluginVapps/tools/Echo";
  fs::create_directories(folder);
  fs::create_directories(FRoot / "units");
  std::string output;
  if (!testing::RunTool({"fpc", "-Cg", "-FU" + (FRoot / "units").string(), "-o" + (folder / "Echo.so").string(),
                         std::string(BRAVEL_TEST_DATA) + "/vappplugin/echo.pas"},
                        output))
    GTEST_SKIP() << "fpc did not build the plug-in: " << output;
  TVappHost &host = Start();
  const TAnswer answer = Fetch(host.HttpPort(), "/a%20b/echo.so?x=%41%2f");
  EXPECT_EQ(answer.Status, 201);
  EXPECT_NE(answer.Head.find("Content-Type: text/plain"), std::string::npos);
  // The path arrives decoded, "%20" as a blank, while the query is passed on raw.
  EXPECT_EQ(answer.Body, "fpc /a b/echo.so url=/a b/echo.so query=x=%41%2f");
}

TEST_F(VappHostServing, DefaultPathsListPluginsAheadOfTheFolder) {
  WriteFile(FRoot / "user/DefaultPaths.ini",
            "[PluginVapps]\nShop=" + (FRoot / "system/PluginVapps/Tools/Report.so").string() +
                "\nMissing=/no/such.so\n");
  TVappHost host(FFolders);
  host.FindPlugins();
  ASSERT_GE(host.Plugins().size(), 1u);
  // The name comes from the key in the ini file, not from Report.so. The entry whose file doesn't
  // exist is dropped, so the second plug-in is the folder's Bad.so.
  EXPECT_EQ(host.Plugins()[0]->Name(), "Shop.so");
  EXPECT_EQ(host.Plugins()[0]->Path(), (FRoot / "system/PluginVapps/Tools/Report.so").string());
  EXPECT_EQ(host.Plugins().size(), 2u); // the folder's Shop.so is hidden
}

} // namespace
} // namespace bravel::debug
