// Requests per second of a 200-control form rendered per request by the
// document run time (template copy, styles, 50 rows) under wrk with
// keep-alive, next to nginx serving the same HTML from a file, on loopback.
#include "platform/firebird/tests/TestServer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bravel::firebird::testing::FreeLoopbackPort;
using bravel::firebird::testing::WaitForListener;

const int Seconds = 5;
const char *WorkerThreads = "8";

pid_t Spawn(std::vector<std::string> arguments, const std::string &environment = "") {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char *> argv;
    for (auto &argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (!environment.empty())
      putenv(const_cast<char *>(environment.c_str()));
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

std::string Capture(const std::string &command) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return output;
  char buffer[4096];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, got);
  pclose(pipe);
  return output;
}

double Milliseconds(const std::string &value, const std::string &unit) {
  double number = std::stod(value);
  if (unit == "us")
    return number / 1000;
  if (unit == "s")
    return number * 1000;
  return number;
}

struct TLoad {
  double RequestsPerSecond = 0, P99Ms = 0;
  bool Ok = false;
  std::string Output;
};

TLoad Run(const std::string &url, int connections) {
  TLoad load;
  load.Output = Capture("wrk --latency -t4 -c" + std::to_string(connections) + " -d" + std::to_string(Seconds) +
                        "s '" + url + "' 2>&1");
  std::smatch match;
  if (std::regex_search(load.Output, match, std::regex("Requests/sec:\\s+([0-9.]+)")))
    load.RequestsPerSecond = std::stod(match[1]);
  if (std::regex_search(load.Output, match, std::regex("99%\\s+([0-9.]+)(us|ms|s)")))
    load.P99Ms = Milliseconds(match[1], match[2]);
  load.Ok = load.RequestsPerSecond > 0 && load.Output.find("Non-2xx") == std::string::npos &&
            load.Output.find("Socket errors") == std::string::npos;
  return load;
}

// Both servers, started once for the run: the rendering application and
// nginx with one rendering of the form written to its folder.
class TServers {
public:
  TServers() {
    Root = fs::temp_directory_path() / ("bravel-doc-bench-" + std::to_string(getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root / "static");
    std::ofstream(Root / "docrender.json")
      << "{\"global\": {\"Title\": \"Rendering\", \"VappType\": 0, \"UseCompression\": false, "
         "\"UseBVD\": false, \"HTTPPort\": 8080, \"HTTPSPort\": 8443, \"MainFormName\": \"Bench\"}, "
         "\"guid\": \"{B7A1D3C0-0000-4000-8000-00000000BE02}\"}";
    Capture(std::string("'") + BVRTOOL + "' write '" + (Root / "docrender.json").string() + "' '" +
            (Root / "docrender.Bvr").string() + "'");
    // The catalog lies beside the program's root folder.
    fs::copy_file(DOCRENDER_PROGRAM, Root / "docrender");
    Capture("'" + (Root / "docrender").string() + "' --static-copy '" + (Root / "static" / "form.html").string() + "'");
    DocPort = FreeLoopbackPort();
    Doc = Spawn({(Root / "docrender").string(), "--address", "127.0.0.1", "--port", std::to_string(DocPort),
                 "--workers", WorkerThreads},
                "DOCRENDER_ROOT_DIRECTORY=" + Root.string());
    DocUp = WaitForListener(DocPort);
    const char *nginx = "/opt/bravel/nginx/usr/sbin/nginx";  // scripts/install-deps.sh --bench
    if (!fs::exists(nginx))
      return;
    NginxPort = FreeLoopbackPort();
    fs::create_directories(Root / "nginx");
    std::ofstream(Root / "nginx" / "nginx.conf")
      << "daemon off;\nworker_processes " << WorkerThreads << ";\npid " << (Root / "nginx" / "nginx.pid").string()
      << ";\nerror_log " << (Root / "nginx" / "error.log").string() << ";\n"
      << "events { worker_connections 4096; }\nhttp {\n  access_log " << (Root / "nginx" / "access.log").string()
      << ";\n  keepalive_requests 1000000;\n  client_body_temp_path " << (Root / "nginx").string()
      << ";\n  proxy_temp_path " << (Root / "nginx").string() << ";\n  fastcgi_temp_path "
      << (Root / "nginx").string() << ";\n  uwsgi_temp_path " << (Root / "nginx").string() << ";\n  scgi_temp_path "
      << (Root / "nginx").string() << ";\n  types { text/html html; }\n  server {\n    listen 127.0.0.1:" << NginxPort
      << ";\n    root " << (Root / "static").string() << ";\n  }\n}\n";
    Nginx = Spawn({nginx, "-p", (Root / "nginx").string(), "-c", (Root / "nginx" / "nginx.conf").string()});
    NginxUp = WaitForListener(NginxPort);
  }
  ~TServers() {
    Stop(Doc);
    Stop(Nginx);
    fs::remove_all(Root);
  }
  std::string DocUrl() const { return "http://127.0.0.1:" + std::to_string(DocPort) + "/?cls=doc"; }
  std::string NginxUrl() const { return "http://127.0.0.1:" + std::to_string(NginxPort) + "/form.html"; }

  fs::path Root;
  int DocPort = 0, NginxPort = 0;
  pid_t Doc = -1, Nginx = -1;
  bool DocUp = false, NginxUp = false;
};

TServers &Servers() {
  static TServers servers;
  return servers;
}

bool HaveWrk() { return !Capture("command -v wrk").empty(); }

// Both runs back to back: the rendering's figures over nginx's.
void BM_FormRendering_OverNginx(benchmark::State &state) {
  if (!HaveWrk() || !Servers().DocUp || !Servers().NginxUp) {
    state.SkipWithError("wrk, the rendering application or nginx is missing");
    return;
  }
  for (auto _ : state) {
    TLoad ours = Run(Servers().DocUrl(), int(state.range(0)));
    TLoad reference = Run(Servers().NginxUrl(), int(state.range(0)));
    if (!ours.Ok || !reference.Ok)
      state.SkipWithError((ours.Output + reference.Output).c_str());
    state.SetIterationTime(2 * Seconds);
    state.counters["requests_ratio"] =
      reference.RequestsPerSecond > 0 ? ours.RequestsPerSecond / reference.RequestsPerSecond : 0;
    state.counters["ours_per_s"] = ours.RequestsPerSecond;
    state.counters["nginx_per_s"] = reference.RequestsPerSecond;
    state.counters["ours_p99_ms"] = ours.P99Ms;
  }
}

} // namespace

BENCHMARK(BM_FormRendering_OverNginx)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
