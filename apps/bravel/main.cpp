// The environment program: runs the start-up sequence in its fixed order,
// the main window and its loop until the window closes, and the shut-down.
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <QtGlobal>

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

constexpr const char UsageText[] =
    "usage: bravel [PROJECT.bvp | PROJECT.bvs | FILE...]\n"
    "       bravel --automation-library LIBRARY [PROJECT.bvp | PROJECT.bvs | FILE...]\n"
    "       bravel --build PROJECT [--clean] [--tasks N] [--cancel-after MSms]\n"
    "       bravel --debug-run PROJECT [--no-browser]\n"
    "       bravel --debug-native PROGRAM [--break FILE:LINE]... [--eval EXPRESSION]... [--stack] [--step]\n"
    "                                      [--step-into] [--finish] [--continue] [-- ARGUMENT...]\n"
    "       bravel --version | --help\n"
    "\n"
    "Without an option the environment's window opens, on the project or files named\n"
    "(else on the desktop the last session left). It needs a display; --build,\n"
    "--debug-run and --debug-native run without one.\n";

constexpr const char NoDisplayText[] =
    "bravel: there is no display to open the window on (DISPLAY is not set or cannot be reached).\n"
    "Start bravel in a graphical session, or build without windows: bravel --build PROJECT\n";

// The window system's platform is chosen by Qt; without one it can reach
// Qt ends the process with a fatal message about its platform plugins.
// That message becomes ours, and the program ends with code 1, not a
// core dump.
QtMessageHandler PreviousMessageHandler = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
    std::fputs(NoDisplayText, stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (PreviousMessageHandler) {
    PreviousMessageHandler(type, context, message);
    return;
  }
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Seen before Qt starts: the default platform (X11) with no display named.
bool NoDisplayNamed() {
  const char *platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0)
    return false;
  const char *display = std::getenv("DISPLAY");
  if (display && *display)
    return false;
  // Unchosen, the platform may be Wayland's where a compositor is named.
  const char *wayland = std::getenv("WAYLAND_DISPLAY");
  const bool chosen = platform && *platform;
  return chosen || !wayland || !*wayland;
}

bool HasPlatformArgument(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0)
      return true;
  return false;
}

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

  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(UsageText, stdout);
    return 0;
  }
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

  if (NoDisplayNamed() && !HasPlatformArgument(argc, argv)) {
    std::fputs(NoDisplayText, stderr);
    return 1;
  }
  PreviousMessageHandler = qInstallMessageHandler(StartupMessageHandler);
  HandleStopSignals();
  // The built-in browser (libbrdbg.so, loaded later) draws with contexts
  // shared with the application's; this must precede the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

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
