// The cost of the monitors to a served program in debug mode: the demo
// application run with "-x" under wrk at a fixed offered rate, once with
// every monitor on and once with all off, while this process plays the
// environment (its message receiver, the monitor router and models, and a
// main loop that routes each record). Each record's sender waits until the
// main thread has routed it, so the main loop's responsiveness is measured
// too: a 1 ms timer's longest lateness.
#include "bench/LoadRunner.h"
#include "debug/MessageReceiver.h"
#include "debug/MonitorOptions.h"
#include "debug/MonitorRouting.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "runtime/server/RuntimeApi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace bravel;
using Clock = std::chrono::steady_clock;

// The offered load: wrk's connections each wait DelayMs after every
// answer (Debian's wrk has no rate option), so at most
// Connections * 1000 / DelayMs requests a second.
constexpr int Connections = 20;
constexpr int DelayMs = 10;
constexpr int LoadSeconds = 10;

const char *const SoapEcho =
  "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
  "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
  "<Echo><text>The quick brown fox jumps over the lazy dog</text></Echo></soap:Body></soap:Envelope>";

// The environment's main loop: runs the records' routing handed over by
// the receiver's thread until done() holds, and checks a 1 ms timer at
// every turn. Longest is the timer's worst lateness so far.
struct TMainLoop {
  double LongestMs = 0;

  void RunUntil(const std::function<bool()> &done) {
    foundation::TDispatcher &dispatcher = foundation::MainDispatcher();
    auto deadline = Clock::now() + std::chrono::milliseconds(1);
    while (!done()) {
      const auto now = Clock::now();
      if (now >= deadline) {
        LongestMs = std::max(LongestMs, std::chrono::duration<double, std::milli>(now - deadline).count());
        deadline = now + std::chrono::milliseconds(1);
      }
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      dispatcher.WaitForMessage(foundation::MainThreadActionMessage, foundation::MainThreadActionMessage,
                                std::max(left, std::chrono::milliseconds(0)));
      foundation::ProcessPendingActions();
    }
  }
};

struct TRun {
  bench::TLoad Load;
  double LongestBlockMs = 0;
  int64_t Records = 0;
  bool Up = false;
};

// What the environment gives a program it runs: the process id in the
// program's environment, the named events, the message receiver, the
// router with its models and filter, and the program's root folder with
// its catalog and the load's wrk script. Main thread only; one per run of
// the benchmark.
class TEnvironment {
public:
  TEnvironment() {
    foundation::RecordMainThread();
    foundation::SetMainWindowClosing(false);
    foundation::SetMainWindowHasHandle(true);
    foundation::SetMainWindowExists(true);
    // The application finds this process by its id: the message window's
    // socket and the named events it opens in debug mode.
    setenv("BRAVEL_ENVIRONMENT_PID", std::to_string(getpid()).c_str(), 1);
    for (const std::string &name : {debug::GetForceBreakEventName(uint32_t(getpid())),
                                    debug::GetMonitorSettingsEventName(uint32_t(getpid()))}) {
      int handle = -1;
      if (brv_event_create(name.data(), name.size(), &handle) == BRV_OK)
        Events.push_back({name, handle});
    }
    Root = fs::temp_directory_path() / ("bravel-monitor-bench-" + std::to_string(getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root);
    std::ofstream(Root / "bravdemo.json")
      << "{\"global\": {\"Title\": \"Bravel demo\", \"VappType\": 0, \"UseCompression\": true, \"UseBVD\": false, "
         "\"HTTPPort\": 8080, \"HTTPSPort\": 8443, \"MainFormName\": \"Home\"}, "
         "\"guid\": \"{B7A1D3C0-0000-4000-8000-00000000BE02}\", \"resources\": []}";
    bench::Capture(std::string("'") + BVRTOOL + "' write '" + (Root / "bravdemo.json").string() + "' '" +
                   (Root / "bravdemo.Bvr").string() + "'");
    std::ofstream(Root / "soap.lua") << "wrk.method = \"POST\"\nwrk.headers[\"Content-Type\"] = \"text/xml; "
                                        "charset=utf-8\"\nwrk.body = [["
                                     << SoapEcho << "]]\nfunction delay()\n  return " << DelayMs << "\nend\n";
    Router.SetFilter([this](debug::TMonitorKind kind) {
      switch (kind) {
      case debug::mkHTTP:
        return Options.HTTPEnabled;
      case debug::mkSOAP:
        return Options.SOAPEnabled;
      case debug::mkJSON:
        return Options.JSONEnabled;
      case debug::mkSQL:
        return Options.SQLEnabled;
      }
      return true;
    });
    Receiver.Start();
  }
  ~TEnvironment() {
    Receiver.Stop();
    for (const auto &[name, handle] : Events) {
      brv_event_close(handle);
      brv_event_remove(name.data(), name.size());
    }
    foundation::SetMainWindowExists(false);
    foundation::SetMainWindowHasHandle(false);
    fs::remove_all(Root);
  }
  bool Ready() const { return Receiver.Listening() && Events.size() == 2; }

  // One run of the demo in debug mode with every monitor on or all off.
  TRun Run(bool monitors) {
    TRun run;
    Options = debug::TMonitorOptions{};
    Options.SQLEnabled = Options.HTTPEnabled = Options.SOAPEnabled = Options.JSONEnabled = monitors;
    Options.HTTPHeadersOnly = false;
    // "Monitor.txt" and the settings event, which waits for the program.
    Options.Apply(Root.string(), uint32_t(getpid()));
    for (int kind = 0; kind <= debug::LastMonitorKind; ++kind)
      Router.Monitor(debug::TMonitorKind(kind)).Clear();
    const int port = firebird::testing::FreeLoopbackPort();
    const pid_t demo = bench::Spawn({BRAVDEMO_PROGRAM, "-x", "--address", "127.0.0.1", "--port",
                                     std::to_string(port), "--workers", bench::WorkerThreads},
                                    "BRAVDEMO_ROOT_DIRECTORY=" + Root.string());
    TMainLoop loop;
    // The program's start-up may send texts and wait for them: the main
    // loop runs while it starts and while it stops.
    std::atomic<bool> done{false};
    std::thread starting([&] {
      run.Up = firebird::testing::WaitForListener(port);
      done = true;
    });
    loop.RunUntil([&] { return done.load(); });
    starting.join();
    if (run.Up) {
      // Settle: the settings event is read on the program's own thread.
      const auto settle = Clock::now() + std::chrono::milliseconds(500);
      loop.RunUntil([&] { return Clock::now() >= settle; });
      loop.LongestMs = 0;
      done = false;
      std::thread load([&] {
        run.Load = bench::Run("http://127.0.0.1:" + std::to_string(port) + "/?cls=soap", Connections,
                              (Root / "soap.lua").string(), LoadSeconds, 2);
        done = true;
      });
      loop.RunUntil([&] { return done.load(); });
      load.join();
      run.LongestBlockMs = loop.LongestMs;
    }
    for (int kind = 0; kind <= debug::LastMonitorKind; ++kind) {
      const debug::TMonitorModel &model = Router.Monitor(debug::TMonitorKind(kind));
      run.Records += model.Count() + model.Dropped();
    }
    kill(demo, SIGTERM);
    int status = 0;
    loop.RunUntil([&] { return waitpid(demo, &status, WNOHANG) != 0; });
    return run;
  }

private:
  fs::path Root;
  debug::TMonitorRouter Router;
  debug::TMonitorOptions Options;
  debug::TMessageReceiver Receiver{uint32_t(getpid()), Router};
  std::vector<std::pair<std::string, int>> Events;
};

// Both runs back to back: requests/s with the monitors on and off, their
// ratio, the main thread's longest block in each and the records routed.
void BM_MonitorsOnAgainstOff(benchmark::State &state) {
  if (!bench::HaveWrk() || !fs::exists(BRAVDEMO_PROGRAM)) {
    state.SkipWithError("wrk or the demo application is missing");
    return;
  }
  TEnvironment environment;
  if (!environment.Ready()) {
    state.SkipWithError("no message receiver or named events");
    return;
  }
  for (auto _ : state) {
    const TRun off = environment.Run(false);
    const TRun on = environment.Run(true);
    if (!off.Up || !on.Up || !off.Load.Ok || !on.Load.Ok) {
      state.SkipWithError(("a run failed:\n" + off.Load.Output + "\n" + on.Load.Output).c_str());
      return;
    }
    state.SetIterationTime(2.0 * LoadSeconds);
    state.counters["off_per_s"] = off.Load.RequestsPerSecond;
    state.counters["on_per_s"] = on.Load.RequestsPerSecond;
    state.counters["ratio"] = on.Load.RequestsPerSecond / off.Load.RequestsPerSecond;
    state.counters["off_block_ms"] = off.LongestBlockMs;
    state.counters["on_block_ms"] = on.LongestBlockMs;
    state.counters["on_p99_ms"] = on.Load.P99Ms;
    state.counters["off_p99_ms"] = off.Load.P99Ms;
    state.counters["on_records"] = double(on.Records);
    state.counters["off_records"] = double(off.Records);
  }
}
BENCHMARK(BM_MonitorsOnAgainstOff)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
