// Requests per second and 99th-percentile latency of the demo application
// (the framework's units over the run time's HTTP host) under wrk with
// keep-alive, next to nginx serving the same static files (1 KB and 100 KB)
// and the same bytes as the demo's answer to a posted SOAP echo, on
// loopback.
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

// script: a wrk script file for the requests (posts), or none.
TLoad Run(const std::string &url, int connections, const std::string &script = "") {
  TLoad load;
  load.Output = Capture("wrk --latency -t4 -c" + std::to_string(connections) + " -d" + std::to_string(Seconds) +
                        "s " + (script.empty() ? std::string() : "-s '" + script + "' ") + "'" + url + "' 2>&1");
  std::smatch match;
  if (std::regex_search(load.Output, match, std::regex("Requests/sec:\\s+([0-9.]+)")))
    load.RequestsPerSecond = std::stod(match[1]);
  if (std::regex_search(load.Output, match, std::regex("99%\\s+([0-9.]+)(us|ms|s)")))
    load.P99Ms = Milliseconds(match[1], match[2]);
  load.Ok = load.RequestsPerSecond > 0 && load.Output.find("Non-2xx") == std::string::npos &&
            load.Output.find("Socket errors") == std::string::npos;
  return load;
}

// The static files of the runs: 1 KB and 100 KB style sheets.
const char *const Sizes[] = {"small.css", "large.css"};

std::string StyleSheet(size_t size) {
  std::string text;
  for (int rule = 0; text.size() < size; ++rule)
    text += ".rule" + std::to_string(rule) + " { margin: " + std::to_string(rule % 7) + "px; }\n";
  text.resize(size);
  return text;
}

std::string JsonText(const std::string &text) {
  std::string quoted = "\"";
  for (char c : text)
    quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
  return quoted + "\"";
}

// The SOAP request of the echo runs: the demo's operation Echo answers its
// "text" back.
const char *const SoapEcho =
  "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
  "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
  "<Echo><text>The quick brown fox jumps over the lazy dog</text></Echo></soap:Body></soap:Envelope>";

// The demo application and nginx, each on its own port, serving the same
// style sheets; started once for every benchmark of the run. The demo's
// catalog holds the two sheets as resources. nginx answers a post of
// "/echo.xml" with the bytes of the demo's answer to the SOAP echo (its
// static files refuse posts with 405, which is turned into the file).
class TServers {
public:
  TServers() {
    Root = fs::temp_directory_path() / ("bravel-http-bench-" + std::to_string(getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root / "static");
    std::ofstream(Root / "bravdemo.json")
      << "{\"global\": {\"Title\": \"Bravel demo\", \"VappType\": 0, \"UseCompression\": true, \"UseBVD\": false, "
         "\"HTTPPort\": 8080, \"HTTPSPort\": 8443, \"MainFormName\": \"Home\"}, "
         "\"guid\": \"{B7A1D3C0-0000-4000-8000-00000000BE01}\", \"resources\": ["
      << "{\"Name\": \"small.css\", \"Type\": \"css\", \"Text\": " << JsonText(StyleSheet(1024)) << "}, "
      << "{\"Name\": \"large.css\", \"Type\": \"css\", \"Text\": " << JsonText(StyleSheet(102400)) << "}]}";
    Capture(std::string("'") + BVRTOOL + "' write '" + (Root / "bravdemo.json").string() + "' '" +
            (Root / "bravdemo.Bvr").string() + "'");
    DemoPort = FreeLoopbackPort();
    Demo = Spawn({BRAVDEMO_PROGRAM, "--address", "127.0.0.1", "--port", std::to_string(DemoPort), "--workers",
                  WorkerThreads},
                 "BRAVDEMO_ROOT_DIRECTORY=" + Root.string());
    DemoUp = WaitForListener(DemoPort);
    std::ofstream(Root / "soap.xml", std::ios::binary) << SoapEcho;
    std::ofstream(Root / "soap.lua") << "wrk.method = \"POST\"\nwrk.headers[\"Content-Type\"] = \"text/xml; "
                                        "charset=utf-8\"\nwrk.body = [[" << SoapEcho << "]]\n";
    const std::string echo = Capture("curl -s -H 'Content-Type: text/xml; charset=utf-8' --data-binary @'" + (Root / "soap.xml").string() +
                 "' 'http://127.0.0.1:" + std::to_string(DemoPort) + "/?cls=soap'");
    EchoAnswered = echo.find("<EchoResponse>") != std::string::npos;
    std::ofstream(Root / "static" / "echo.xml", std::ios::binary) << echo;
    // The same bytes the demo serves for its resources.
    for (const char *name : Sizes)
      std::ofstream(Root / "static" / name, std::ios::binary)
        << Capture("curl -s 'http://127.0.0.1:" + std::to_string(DemoPort) + "/?cls=res&rn=" + name + "'");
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
      << (Root / "nginx").string() << ";\n  types { text/css css; text/xml xml; }\n  server {\n    listen 127.0.0.1:"
      << NginxPort << ";\n    root " << (Root / "static").string()
      << ";\n    location = /echo.xml { error_page 405 =200 $uri; }\n  }\n}\n";
    Nginx = Spawn({nginx, "-p", (Root / "nginx").string(), "-c", (Root / "nginx" / "nginx.conf").string()});
    NginxUp = WaitForListener(NginxPort);
  }
  ~TServers() {
    Stop(Demo);
    Stop(Nginx);
    fs::remove_all(Root);
  }
  std::string DemoUrl(const std::string &target) const {
    return "http://127.0.0.1:" + std::to_string(DemoPort) + target;
  }
  std::string NginxUrl(const char *name) const {
    return "http://127.0.0.1:" + std::to_string(NginxPort) + "/" + name;
  }

  fs::path Root;
  int DemoPort = 0, NginxPort = 0;
  pid_t Demo = -1, Nginx = -1;
  bool DemoUp = false, NginxUp = false, EchoAnswered = false;
};

TServers &Servers() {
  static TServers servers;
  return servers;
}

bool HaveWrk() { return !Capture("command -v wrk").empty(); }

void Report(benchmark::State &state, const TLoad &load) {
  state.SetIterationTime(Seconds);
  state.counters["requests_per_s"] = load.RequestsPerSecond;
  state.counters["p99_ms"] = load.P99Ms;
}

void BM_Demo_TinyClass(benchmark::State &state) {
  if (!HaveWrk() || !Servers().DemoUp) {
    state.SkipWithError("wrk or the demo application is missing");
    return;
  }
  for (auto _ : state) {
    TLoad load = Run(Servers().DemoUrl("/?cls=hello"), int(state.range(0)));
    if (!load.Ok)
      state.SkipWithError(load.Output.c_str());
    Report(state, load);
  }
}

void BM_Demo_StaticResource(benchmark::State &state) {
  if (!HaveWrk() || !Servers().DemoUp) {
    state.SkipWithError("wrk or the demo application is missing");
    return;
  }
  for (auto _ : state) {
    TLoad load = Run(Servers().DemoUrl(std::string("/?cls=res&rn=") + Sizes[state.range(0)]), int(state.range(1)));
    state.SetLabel(Sizes[state.range(0)]);
    if (!load.Ok)
      state.SkipWithError(load.Output.c_str());
    Report(state, load);
  }
}

void BM_Nginx_StaticFile(benchmark::State &state) {
  if (!HaveWrk() || !Servers().NginxUp) {
    state.SkipWithError("wrk or nginx is missing");
    return;
  }
  for (auto _ : state) {
    TLoad load = Run(Servers().NginxUrl(Sizes[state.range(0)]), int(state.range(1)));
    state.SetLabel(Sizes[state.range(0)]);
    if (!load.Ok)
      state.SkipWithError(load.Output.c_str());
    Report(state, load);
  }
}

// Both static runs back to back: the demo's figures over nginx's.
void BM_StaticRatio_DemoOverNginx(benchmark::State &state) {
  if (!HaveWrk() || !Servers().DemoUp || !Servers().NginxUp) {
    state.SkipWithError("wrk, the demo application or nginx is missing");
    return;
  }
  for (auto _ : state) {
    const char *name = Sizes[state.range(0)];
    TLoad ours = Run(Servers().DemoUrl(std::string("/?cls=res&rn=") + name), int(state.range(1)));
    TLoad reference = Run(Servers().NginxUrl(name), int(state.range(1)));
    state.SetLabel(name);
    if (!ours.Ok || !reference.Ok)
      state.SkipWithError("a run failed");
    state.SetIterationTime(2 * Seconds);
    state.counters["requests_ratio"] = reference.RequestsPerSecond > 0 ? ours.RequestsPerSecond / reference.RequestsPerSecond : 0;
    state.counters["p99_ratio"] = reference.P99Ms > 0 ? ours.P99Ms / reference.P99Ms : 0;
    state.counters["ours_per_s"] = ours.RequestsPerSecond;
    state.counters["nginx_per_s"] = reference.RequestsPerSecond;
  }
}

// The posted SOAP echo: the demo parses the envelope, runs the operation
// and writes the answer's envelope; nginx sends the same answer's bytes
// from a file. Back to back, the demo's figures over nginx's.
void BM_SoapEchoRatio_DemoOverNginx(benchmark::State &state) {
  if (!HaveWrk() || !Servers().DemoUp || !Servers().NginxUp || !Servers().EchoAnswered) {
    state.SkipWithError("wrk, the demo application, its SOAP echo or nginx is missing");
    return;
  }
  const std::string script = (Servers().Root / "soap.lua").string();
  for (auto _ : state) {
    TLoad ours = Run(Servers().DemoUrl("/?cls=soap"), int(state.range(0)), script);
    TLoad reference = Run(Servers().NginxUrl("echo.xml"), int(state.range(0)), script);
    if (!ours.Ok || !reference.Ok)
      state.SkipWithError(("a run failed\n" + ours.Output + "\n" + reference.Output).c_str());
    state.SetIterationTime(2 * Seconds);
    state.counters["requests_ratio"] = reference.RequestsPerSecond > 0 ? ours.RequestsPerSecond / reference.RequestsPerSecond : 0;
    state.counters["p99_ratio"] = reference.P99Ms > 0 ? ours.P99Ms / reference.P99Ms : 0;
    state.counters["ours_per_s"] = ours.RequestsPerSecond;
    state.counters["nginx_per_s"] = reference.RequestsPerSecond;
  }
}

} // namespace

BENCHMARK(BM_Demo_TinyClass)->Arg(64)->Arg(256)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
// Arguments: the file (0: 1 KB, 1: 100 KB) and the connections.
BENCHMARK(BM_Demo_StaticResource)->ArgsProduct({{0, 1}, {64, 256}})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Nginx_StaticFile)->ArgsProduct({{0, 1}, {64, 256}})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_StaticRatio_DemoOverNginx)
  ->ArgsProduct({{0, 1}, {64, 256}})
  ->Iterations(1)
  ->UseManualTime()
  ->Unit(benchmark::kSecond);

// Argument: the connections.
BENCHMARK(BM_SoapEchoRatio_DemoOverNginx)->Arg(64)->Arg(256)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
