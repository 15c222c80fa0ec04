// The Qt WebEngine runtime of the library.
#include "browserhost/BrowserRuntime.h"

#include "browserhost/IdeCallbacks.h"
#include "browserhost/Messages.h"
#include "foundation/Folders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLibraryInfo>
#include <QTcpServer>
#include <QWebEngineProfile>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace bravel::browserhost {
namespace fs = std::filesystem;

namespace {

// A free loopback port: the system picks one for a listening socket that is
// closed again at once; the engine binds it a moment later.
uint16_t FreeLoopbackPort() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0))
    return 0;
  const uint16_t port = server.serverPort();
  server.close();
  return port;
}

// The engine's helper program; without it the engine ends the process, so
// the start refuses first.
bool EngineHelperFound() {
  if (const char *path = std::getenv("QTWEBENGINE_PROCESS_PATH"); path && *path)
    return QFileInfo(QString::fromLocal8Bit(path)).isExecutable();
  const QString folder = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath);
  return QFileInfo(folder + "/QtWebEngineProcess").isExecutable();
}

} // namespace

std::string LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&LibraryFolder), &info) == 0 || !info.dli_fname)
    return {};
  return fs::path(info.dli_fname).parent_path().string();
}

TBrowserRuntime &TBrowserRuntime::Instance() {
  static TBrowserRuntime runtime;
  return runtime;
}

std::string TBrowserRuntime::ProfileFolder() {
  std::string config = IdeGetConfigPath();
  if (config.empty())
    config = foundation::UserDataFolder();
  if (!config.empty() && config.back() != '/')
    config += '/';
  return config + ProfileFolderName;
}

void EmptyFolder(const std::string &folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error))
    return;
  for (const fs::directory_entry &entry : fs::directory_iterator(folder, error))
    fs::remove_all(entry.path(), error);
}

bool TBrowserRuntime::Start() {
  if (FStarts > 0) {
    ++FStarts;
    return true;
  }
  if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
    FLastError = StartupErrorText;
    return false;
  }
  if (!EngineHelperFound()) {
    FLastError = StartupErrorText;
    return false;
  }
  // The engine reads both when it starts, with the first profile made, and
  // keeps them for the life of the process.
  if (FPort == 0) {
    FPort = FreeLoopbackPort();
    if (FPort == 0) {
      FLastError = StartupErrorText;
      return false;
    }
    const std::string endpoint = "127.0.0.1:" + std::to_string(FPort);
    setenv("QTWEBENGINE_REMOTE_DEBUGGING", endpoint.c_str(), 1);
    // The engine's sandbox cannot run as root; everyone else keeps it.
    if (geteuid() == 0)
      setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  }

  const std::string folder = ProfileFolder();
  EmptyFolder(folder);
  std::error_code error;
  fs::create_directories(folder, error);
  FProfile = new QWebEngineProfile(QString::fromUtf8(ProfileFolderName));
  FProfile->setPersistentStoragePath(QString::fromStdString(folder));
  FProfile->setCachePath(QString::fromStdString(folder + "/Cache"));
  FStarts = 1;
  FLastError.clear();
  return true;
}

void TBrowserRuntime::Shutdown() {
  delete FProfile;
  FProfile = nullptr;
  FStarts = 0;
}

} // namespace bravel::browserhost
