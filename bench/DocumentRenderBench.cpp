// Requests per second of a 200-control form rendered per request by the
// document run time (template copy, styles, 50 rows) under wrk with
// keep-alive, next to nginx serving the same HTML from a file, on loopback.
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
    Nginx = StartNginx(Root, "text/html html;");
  }
  ~TServers() {
    Stop(Doc);
    Stop(Nginx.Pid);
    fs::remove_all(Root);
  }
  std::string DocUrl() const { return "http://127.0.0.1:" + std::to_string(DocPort) + "/?cls=doc"; }
  std::string NginxUrl() const { return "http://127.0.0.1:" + std::to_string(Nginx.Port) + "/form.html"; }

  fs::path Root;
  int DocPort = 0;
  pid_t Doc = -1;
  TNginx Nginx;
  bool DocUp = false;
};

TServers &Servers() {
  static TServers servers;
  return servers;
}

// Both runs back to back: the rendering's figures over nginx's.
void BM_FormRendering_OverNginx(benchmark::State &state) {
  if (!HaveWrk() || !Servers().DocUp || !Servers().Nginx.Up) {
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
