// What the web-serving benchmarks share: child servers started and stopped
// by process id, wrk runs with keep-alive on loopback read into requests per
// second and 99th-percentile latency, and an nginx next to our server as
// the reference (installed by scripts/install-deps.sh --bench).
#pragma once

#include "platform/firebird/tests/TestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace bravel::bench {

// How long each wrk run lasts, and the worker threads (or processes) of
// both servers.
inline constexpr int LoadSeconds = 5;
inline const char *const WorkerThreads = "8";

// Starts the program with its output thrown away; environment, when given,
// is one "NAME=value" added to the child's.
inline pid_t Spawn(std::vector<std::string> arguments, const std::string &environment = "") {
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

inline void Stop(pid_t pid) {
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

inline std::string Capture(const std::string &command) {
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

inline double Milliseconds(const std::string &value, const std::string &unit) {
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

// One wrk run; script: a wrk script file for the requests (posts), or none.
inline TLoad Run(const std::string &url, int connections, const std::string &script = "", int seconds = LoadSeconds,
                 int threads = 4) {
  TLoad load;
  load.Output = Capture("wrk --latency -t" + std::to_string(threads) + " -c" + std::to_string(connections) + " -d" +
                        std::to_string(seconds) +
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

inline bool HaveWrk() { return !Capture("command -v wrk").empty(); }

// nginx serving root/static on a free loopback port, its files under
// root/nginx; types is the body of its types block, server extra lines
// inside its server block. Not started when nginx is not installed.
struct TNginx {
  int Port = 0;
  pid_t Pid = -1;
  bool Up = false;
};

inline TNginx StartNginx(const std::filesystem::path &root, const std::string &types, const std::string &server = "") {
  namespace fs = std::filesystem;
  TNginx result;
  const char *nginx = "/opt/bravel/nginx/usr/sbin/nginx"; // scripts/install-deps.sh --bench
  if (!fs::exists(nginx))
    return result;
  result.Port = bravel::firebird::testing::FreeLoopbackPort();
  fs::create_directories(root / "nginx");
  std::ofstream(root / "nginx" / "nginx.conf")
    << "daemon off;\nworker_processes " << WorkerThreads << ";\npid " << (root / "nginx" / "nginx.pid").string()
    << ";\nerror_log " << (root / "nginx" / "error.log").string() << ";\n"
    << "events { worker_connections 4096; }\nhttp {\n  access_log " << (root / "nginx" / "access.log").string()
    << ";\n  keepalive_requests 1000000;\n  client_body_temp_path " << (root / "nginx").string()
    << ";\n  proxy_temp_path " << (root / "nginx").string() << ";\n  fastcgi_temp_path "
    << (root / "nginx").string() << ";\n  uwsgi_temp_path " << (root / "nginx").string() << ";\n  scgi_temp_path "
    << (root / "nginx").string() << ";\n  types { " << types << " }\n  server {\n    listen 127.0.0.1:"
    << result.Port << ";\n    root " << (root / "static").string() << ";\n" << server << "  }\n}\n";
  result.Pid = Spawn({nginx, "-p", (root / "nginx").string(), "-c", (root / "nginx" / "nginx.conf").string()});
  result.Up = bravel::firebird::testing::WaitForListener(result.Port);
  return result;
}

} // namespace bravel::bench
