// Requests per second and 99th-percentile latency of the demo application
// (the framework's units over the run time's HTTP host) under wrk with
// keep-alive, next to nginx serving the same static files (1 KB and 100 KB)
// and the same bytes as the demo's answer to a posted SOAP echo, on
// loopback.
#include "bench/LoadRunner.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using bravel::bench::Capture;
using bravel::bench::HaveWrk;
using bravel::bench::Run;
using bravel::bench::Spawn;
using bravel::bench::StartNginx;
using bravel::bench::Stop;
using bravel::bench::TLoad;
using bravel::bench::TNginx;
using bravel::bench::WorkerThreads;
using bravel::firebird::testing::FreeLoopbackPort;
using bravel::firebird::testing::WaitForListener;

const int Seconds = bravel::bench::LoadSeconds;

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
    Nginx = StartNginx(Root, "text/css css; text/xml xml;", "    location = /echo.xml { error_page 405 =200 $uri; }\n");
  }
  ~TServers() {
    Stop(Demo);
    Stop(Nginx.Pid);
    fs::remove_all(Root);
  }
  std::string DemoUrl(const std::string &target) const {
    return "http://127.0.0.1:" + std::to_string(DemoPort) + target;
  }
  std::string NginxUrl(const char *name) const {
    return "http://127.0.0.1:" + std::to_string(Nginx.Port) + "/" + name;
  }

  fs::path Root;
  int DemoPort = 0;
  pid_t Demo = -1;
  TNginx Nginx;
  bool DemoUp = false, EchoAnswered = false;
};

TServers &Servers() {
  static TServers servers;
  return servers;
}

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
  if (!HaveWrk() || !Servers().Nginx.Up) {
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
  if (!HaveWrk() || !Servers().DemoUp || !Servers().Nginx.Up) {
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
  if (!HaveWrk() || !Servers().DemoUp || !Servers().Nginx.Up || !Servers().EchoAnswered) {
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
