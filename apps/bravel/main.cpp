// The environment program: runs the start-up sequence in its fixed order,
// the main window and its loop until the window closes, and the shut-down.
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "apps/bravel/CallbackSelfTest.h"
#include "apps/bravel/DebugRun.h"
#include "apps/bravel/HeadlessBuild.h"
#include "apps/bravel/HostOnly.h"
#include "apps/bravel/NativeDebug.h"
#include "apps/bravel/Startup.h"
#include "foundation/Folders.h"
#include "foundation/MainThread.h"
#include "platform/rtl/Exception.h"

namespace foundation = bravel::foundation;

namespace {

int StopPipe[2] = {-1, -1};

void StopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(StopPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the environment as closing it does: the event loop
// ends and the shut-down runs. The handlers are installed before anything
// opens a database, so that the embedded engine, which puts its own
// handlers in front, hands the signals on to them.
void HandleStopSignals() {
  if (pipe2(StopPipe, O_CLOEXEC) != 0)
    return;
  struct sigaction action {};
  action.sa_handler = StopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  std::thread([] {
    char byte = 0;
    while (read(StopPipe[0], &byte, 1) > 0)
      if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
  }).detach();
}

} // namespace

int main(int argc, char **argv) {
  // First of all, before anything may ask which thread is the main one.
  foundation::RecordMainThread();

  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", foundation::BravelVersionInfo::ProductTitle().c_str());
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--debug-run") == 0)
    return bravel::app::RunDebugCommand(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--debug-native") == 0)
    return bravel::app::RunNativeDebugCommand(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--host-only") == 0)
    return bravel::app::RunHostOnly(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--selftest-callbacks") == 0)
    return bravel::app::RunCallbackSelfTest(argc, argv);

  // A build without windows: no display needed.
  if (bravel::app::IsHeadlessBuild(argc, argv))
    return bravel::app::RunHeadlessBuild(argc, argv);

  HandleStopSignals();
  std::unique_ptr<bravel::app::TStartup> startup;
  try {
    startup = std::make_unique<bravel::app::TStartup>(argc, argv);
  } catch (const bravel::rtl::Exception &e) {
    std::fprintf(stderr, "The following error occurred:\n%s\n", e.Message().c_str());
    return 1;
  }

  int result = 0;
  try {
    result = startup->Run();
  } catch (const bravel::rtl::Exception &e) {
    std::fprintf(stderr, "The following error occurred:\n%s\n", e.Message().c_str());
    result = 1;
  }
  startup.reset();
  return result;
}
