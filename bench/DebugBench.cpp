// The native debugger and the local application host, each next to a
// reference in the same run: step-over round trips through our gdb session,
// and through the environment's engine, against the same steps sent as raw
// MI commands to a gdb of the bench's own; address-to-line look-ups of our DWARF reader against eu-addr2line;
// the local host serving a static file under wrk against nginx.
#include "debug/BreakPoints.h"
#include "debug/Debugger.h"
#include "debug/DwarfInfo.h"
#include "debug/GdbDbgEngine.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "platform/firebird/tests/TestServer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bravel::firebird::testing::FreeLoopbackPort;
using bravel::firebird::testing::WaitForListener;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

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

pid_t Spawn(std::vector<std::string> arguments, const std::vector<std::string> &environment = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char *> argv;
    for (auto &argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (const std::string &variable : environment)
      putenv(const_cast<char *>(variable.c_str()));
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

const fs::path &WorkFolder() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("bravel-debug-bench-" + std::to_string(getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// bench/debugstep.pas built with fpc -gw2; empty when fpc failed.
const std::string &StepProgram() {
  static const std::string program = [] {
    const fs::path folder = WorkFolder() / "step";
    fs::create_directories(folder);
    Capture("fpc -gw2 -FE'" + folder.string() + "' -FU'" + folder.string() + "' '" BRAVEL_SOURCE_DIR
            "/bench/debugstep.pas' >/dev/null 2>&1");
    const fs::path built = folder / "debugstep";
    return fs::exists(built) ? built.string() : std::string();
  }();
  return program;
}

// The loop body's first line.
const char *const StepBreak = "debugstep.pas:11";

// gdb driven by hand: commands written to its input, its records read
// line by line until the one awaited.
class TRawGdb {
public:
  explicit TRawGdb(const std::string &program) {
    int toGdb[2], fromGdb[2];
    if (pipe(toGdb) != 0 || pipe(fromGdb) != 0)
      return;
    FPid = fork();
    if (FPid == 0) {
      dup2(toGdb[0], 0);
      dup2(fromGdb[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execlp("gdb", "gdb", "--interpreter=mi3", "-q", "-nx", program.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    close(toGdb[0]);
    close(fromGdb[1]);
    FIn = toGdb[1];
    FOut = fromGdb[0];
  }
  ~TRawGdb() {
    Send("-exec-abort");
    Send("-gdb-exit");
    close(FIn);
    close(FOut);
    if (FPid > 0)
      waitpid(FPid, nullptr, 0);
  }
  void Send(const std::string &command) {
    const std::string line = command + "\n";
    (void)!write(FIn, line.data(), line.size());
  }
  // Reads records up to one that starts with the prefix; false at the end.
  bool WaitFor(const std::string &prefix) {
    for (;;) {
      size_t end;
      while ((end = FBuffer.find('\n')) == std::string::npos) {
        char chunk[4096];
        const ssize_t got = read(FOut, chunk, sizeof chunk);
        if (got <= 0)
          return false;
        FBuffer.append(chunk, size_t(got));
      }
      const bool found = FBuffer.compare(0, prefix.size(), prefix) == 0;
      FBuffer.erase(0, end + 1);
      if (found)
        return true;
    }
  }

private:
  pid_t FPid = -1;
  int FIn = -1, FOut = -1;
  std::string FBuffer;
};

// Step-over round trips, in blocks that alternate between the two ways so
// that the machine's load drifts over both alike: our session (the step,
// the wait for the stop with its registers, and the stop's source
// position) and raw MI ("-exec-next", then the "*stopped" record).
void BM_StepOverRoundTrip(benchmark::State &state) {
  const std::string &program = StepProgram();
  if (program.empty() || Capture("command -v gdb").empty()) {
    state.SkipWithError("fpc or gdb is missing");
    return;
  }
  const int blocks = 6, stepsPerBlock = 500;
  for (auto _ : state) {
    bravel::debug::TNativeDebugSession session;
    std::string error;
    if (!session.Open(program, {}, {}, error) || session.Gdb().InsertBreakpoint(StepBreak, "", 0, error) <= 0 ||
        !session.Gdb().Run() || !session.WaitForStop()) {
      state.SkipWithError(("our session did not stop: " + error).c_str());
      return;
    }
    TRawGdb raw(program);
    raw.Send(std::string("-break-insert ") + StepBreak);
    raw.Send("-exec-run");
    if (!raw.WaitFor("*stopped")) {
      state.SkipWithError("raw gdb did not stop");
      return;
    }
    double ours = 0, reference = 0;
    int lines = 0;
    for (int block = 0; block < blocks; ++block) {
      Clock::time_point start = Clock::now();
      for (int step = 0; step < stepsPerBlock; ++step) {
        session.Gdb().StepOver();
        session.WaitForStop();
        lines += session.StopFrame().Line > 0;
      }
      ours += Seconds(start);
      start = Clock::now();
      for (int step = 0; step < stepsPerBlock; ++step) {
        raw.Send("-exec-next");
        raw.WaitFor("*stopped");
      }
      reference += Seconds(start);
    }
    session.Gdb().Kill();
    const double steps = blocks * stepsPerBlock;
    state.counters["ours_us"] = ours / steps * 1e6;
    state.counters["raw_mi_us"] = reference / steps * 1e6;
    state.counters["ratio"] = ours / reference;
    state.counters["stops_with_line"] = lines / steps;
  }
}
BENCHMARK(BM_StepOverRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Step-over round trips as the environment makes them, through the
// controller's native engine: the command, gdb's stop, the report handed
// from the engine's thread to the main thread, the stop's source position
// and the execution point told through the callbacks; against raw MI
// again, in alternating blocks.
void BM_EngineStepOverRoundTrip(benchmark::State &state) {
  const std::string &program = StepProgram();
  if (program.empty() || Capture("command -v gdb").empty()) {
    state.SkipWithError("fpc or gdb is missing");
    return;
  }
  bravel::foundation::RecordMainThread();
  bravel::foundation::SetMainWindowClosing(false);
  bravel::foundation::SetMainWindowHasHandle(true);
  bravel::foundation::SetMainWindowExists(true);
  bravel::debug::TDebugger &debugger = bravel::debug::Debugger();
  {
    auto breakPoint = std::make_unique<bravel::debug::TBRBreakPoint>();
    breakPoint->SetCoord({bravel::debug::dkQKPascal, fs::path(StepBreak).stem().string() + ".pas", 10, 1});
    debugger.BreakPoints().Add(std::move(breakPoint));
  }
  const int blocks = 6, stepsPerBlock = 500;
  for (auto _ : state) {
    bravel::debug::TGdbDbgEngine engine(debugger, program, {});
    const auto waitForStop = [&engine](long after) {
      while (engine.ReportedStops() <= after && engine.GetDebuggerstate() != bravel::debug::rsStopped) {
        bravel::foundation::MainDispatcher().WaitForMessage();
        bravel::foundation::MainDispatcher().ProcessMessages();
      }
      return engine.ReportedStops() > after;
    };
    engine.StartProgram();
    if (!waitForStop(0)) {
      state.SkipWithError("the engine did not stop");
      return;
    }
    TRawGdb raw(program);
    raw.Send(std::string("-break-insert ") + StepBreak);
    raw.Send("-exec-run");
    if (!raw.WaitFor("*stopped")) {
      state.SkipWithError("raw gdb did not stop");
      return;
    }
    double ours = 0, reference = 0;
    for (int block = 0; block < blocks; ++block) {
      Clock::time_point start = Clock::now();
      for (int step = 0; step < stepsPerBlock; ++step) {
        const long stops = engine.ReportedStops();
        engine.StepOver();
        waitForStop(stops);
      }
      ours += Seconds(start);
      start = Clock::now();
      for (int step = 0; step < stepsPerBlock; ++step) {
        raw.Send("-exec-next");
        raw.WaitFor("*stopped");
      }
      reference += Seconds(start);
    }
    engine.ProgramReset();
    const double steps = blocks * stepsPerBlock;
    state.counters["ours_us"] = ours / steps * 1e6;
    state.counters["raw_mi_us"] = reference / steps * 1e6;
    state.counters["ratio"] = ours / reference;
  }
  bravel::foundation::SetMainWindowExists(false);
}
BENCHMARK(BM_EngineStepOverRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 addresses spread over the demo application's line table, turned
// into file and line by our reader (loading its DWARF included) and by one
// eu-addr2line run reading them from a file. Mismatches count the
// addresses whose line differs.
void BM_AddressLookups(benchmark::State &state) {
  const std::string program = BRAVDEMO_PROGRAM;
  if (Capture("command -v eu-addr2line").empty() || !fs::exists(program)) {
    state.SkipWithError("eu-addr2line or the demo application is missing");
    return;
  }
  const int count = 10000;
  std::vector<uint64_t> addresses;
  {
    bravel::debug::TDwarfInfo info;
    info.Load(program);
    const std::vector<bravel::debug::TDwarfLine> rows = info.LineRows();
    if (rows.empty()) {
      state.SkipWithError("the demo application has no line table");
      return;
    }
    for (int i = 0; i < count; ++i)
      addresses.push_back(rows[size_t(i) * rows.size() / count].Address);
  }
  const fs::path input = WorkFolder() / "addresses.txt";
  {
    std::ofstream file(input);
    for (uint64_t address : addresses)
      file << "0x" << std::hex << address << "\n";
  }
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    bravel::debug::TDwarfInfo info;
    info.Load(program);
    const double load = Seconds(start);
    std::vector<int32_t> lines(addresses.size());
    std::string file;
    Clock::time_point lookups = Clock::now();
    for (size_t i = 0; i < addresses.size(); ++i)
      info.FindLine(addresses[i], file, lines[i]);
    const double lookup = Seconds(lookups);
    const double ours = Seconds(start);

    start = Clock::now();
    const std::string output = Capture("eu-addr2line -e '" + program + "' < '" + input.string() + "'");
    const double reference = Seconds(start);
    std::istringstream answers(output);
    std::string answer;
    int mismatches = 0;
    const std::regex place(":([0-9]+)(:[0-9]+)?$");
    for (size_t i = 0; i < addresses.size(); ++i) {
      if (!std::getline(answers, answer)) {
        mismatches += int(addresses.size() - i);
        break;
      }
      // "file:line:column", or "??:0".
      std::smatch match;
      const int line = std::regex_search(answer, match, place) ? std::stoi(match[1]) : 0;
      mismatches += line != lines[i];
    }
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["ours_load_ms"] = load * 1e3;
    state.counters["ours_lookups_ms"] = lookup * 1e3;
    state.counters["eu_addr2line_ms"] = reference * 1e3;
    state.counters["ratio"] = ours / reference;
    state.counters["mismatches"] = mismatches;
  }
}
BENCHMARK(BM_AddressLookups)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

struct TLoad {
  double RequestsPerSecond = 0, P99Ms = 0;
  bool Ok = false;
};

TLoad Run(const std::string &url, int connections) {
  TLoad load;
  const std::string output =
      Capture("wrk --latency -t4 -c" + std::to_string(connections) + " -d5s '" + url + "' 2>&1");
  std::smatch match;
  if (std::regex_search(output, match, std::regex("Requests/sec:\\s+([0-9.]+)")))
    load.RequestsPerSecond = std::stod(match[1]);
  if (std::regex_search(output, match, std::regex("99%\\s+([0-9.]+)(us|ms|s)")))
    load.P99Ms = std::stod(match[1]) * (match[2] == "us" ? 1e-3 : match[2] == "s" ? 1e3 : 1);
  load.Ok = load.RequestsPerSecond > 0 && output.find("Non-2xx") == std::string::npos &&
            output.find("Socket errors") == std::string::npos;
  return load;
}

std::string StyleSheet(size_t size) {
  std::string text;
  for (int rule = 0; text.size() < size; ++rule)
    text += ".rule" + std::to_string(rule) + " { margin: " + std::to_string(rule % 7) + "px; }\n";
  text.resize(size);
  return text;
}

// The local host of "bravel --host-only" (a user-data folder of its own)
// serving a 1 KB style sheet from its process-data folder (4 worker
// threads), and nginx (4 workers, access log on) serving the same bytes, each under wrk with
// keep-alive at 64 connections, back to back.
void BM_LocalHostStaticFile(benchmark::State &state) {
  const char *nginx = "/opt/bravel/nginx/usr/sbin/nginx"; // scripts/install-deps.sh
  if (Capture("command -v wrk").empty() || !fs::exists(nginx)) {
    state.SkipWithError("wrk or nginx is missing");
    return;
  }
  const fs::path root = WorkFolder() / "host";
  fs::create_directories(root / "nginx" / "html");
  const std::string sheet = StyleSheet(1024);
  std::ofstream(root / "nginx" / "html" / "small.css", std::ios::binary) << sheet;
  const int hostPort = FreeLoopbackPort(), nginxPort = FreeLoopbackPort();
  const pid_t host = Spawn({BRAVEL_PROGRAM, "--host-only", "-D" + std::to_string(hostPort), "-E0"},
                           {"HOME=" + root.string(), "XDG_DATA_HOME=" + (root / "data").string(),
                            "QT_QPA_PLATFORM=offscreen"});
  const std::string nginxFolder = (root / "nginx").string();
  std::ofstream(root / "nginx" / "nginx.conf")
      << "daemon off;\nworker_processes 4;\npid " << nginxFolder << "/nginx.pid;\nerror_log " << nginxFolder
      << "/error.log;\nevents { worker_connections 4096; }\nhttp {\n  access_log " << nginxFolder
      << "/access.log;\n  keepalive_requests 1000000;\n  client_body_temp_path " << nginxFolder
      << ";\n  proxy_temp_path " << nginxFolder << ";\n  fastcgi_temp_path " << nginxFolder
      << ";\n  uwsgi_temp_path " << nginxFolder << ";\n  scgi_temp_path " << nginxFolder
      << ";\n  types { text/css css; }\n  server {\n    listen 127.0.0.1:" << nginxPort << ";\n    root "
      << nginxFolder << "/html;\n  }\n}\n";
  const pid_t server = Spawn({nginx, "-p", nginxFolder, "-c", nginxFolder + "/nginx.conf"});
  const bool up = WaitForListener(hostPort) && WaitForListener(nginxPort);
  // The host writes its process-data folder, named after its process, at
  // its start.
  fs::path data;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root / "data", error), end; !error && it != end; it.increment(error))
    if (it->path().filename() == "_PID" + std::to_string(host))
      data = it->path();
  if (!up || data.empty()) {
    Stop(host);
    Stop(server);
    state.SkipWithError("the local host or nginx did not start");
    return;
  }
  std::ofstream(data / "small.css", std::ios::binary) << sheet;
  const std::string served = Capture("curl -s http://127.0.0.1:" + std::to_string(hostPort) + "/small.css");
  for (auto _ : state) {
    const TLoad ours = Run("http://127.0.0.1:" + std::to_string(hostPort) + "/small.css", 64);
    const TLoad reference = Run("http://127.0.0.1:" + std::to_string(nginxPort) + "/small.css", 64);
    if (!ours.Ok || !reference.Ok || served != sheet) {
      state.SkipWithError("a load run failed");
      break;
    }
    state.counters["ours_per_s"] = ours.RequestsPerSecond;
    state.counters["nginx_per_s"] = reference.RequestsPerSecond;
    state.counters["requests_ratio"] = ours.RequestsPerSecond / reference.RequestsPerSecond;
    state.counters["ours_p99_ms"] = ours.P99Ms;
    state.counters["nginx_p99_ms"] = reference.P99Ms;
  }
  Stop(host);
  Stop(server);
}
BENCHMARK(BM_LocalHostStaticFile)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(WorkFolder());
  return 0;
}
