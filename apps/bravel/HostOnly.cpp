// The local application host without the environment's windows.
#include "apps/bravel/HostOnly.h"

#include "debug/VappHost.h"
#include "platform/rtl/Exception.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace bravel::app {

int RunHostOnly(int argc, char **argv) {
  // Blocked before the host's threads start, so only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::vector<std::string> args(argv + 2, argv + argc);
  debug::TVappHost &host = debug::VappHost();
  // Without an Output panel, console texts go to the standard output.
  host.SetConsoleSink([](const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  });
  try {
    host.Start(args);
  } catch (const rtl::Exception &e) {
    std::fprintf(stderr, "The following error occurred:\n%s\n", e.Message().c_str());
    return 1;
  }
  std::printf("Local host: http://127.0.0.1:%d/ https://127.0.0.1:%d/\n", host.HttpPort(), host.HttpsPort());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  debug::FreeVappHost();
  return 0;
}

} // namespace bravel::app
