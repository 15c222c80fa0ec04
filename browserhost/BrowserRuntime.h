// The browser engine the library renders and debugs with: Qt WebEngine in
// the host program's process, one profile of its own, and the DevTools
// endpoint on a loopback port for the JavaScript debugger.
#pragma once

#include <cstdint>
#include <string>

class QWebEngineProfile;

namespace bravel::browserhost {

// The folder the library's file lies in (its pictures are beside it).
std::string LibraryFolder();

// Main thread only. Started by the first export that needs it; starts are
// counted, the engine itself lives until the process ends.
class TBrowserRuntime {
public:
  static TBrowserRuntime &Instance();

  // False (with LastError()) when the engine cannot run here: no Qt GUI
  // application in the process, or no engine helper program.
  bool Start();
  bool Started() const { return FStarts > 0; }
  const std::string &LastError() const { return FLastError; }

  QWebEngineProfile *Profile() const { return FProfile; }
  uint16_t DebuggingPort() const { return FPort; }
  // "<configuration folder>Debugger Profile"; emptied once per process,
  // before the engine first uses it.
  static std::string ProfileFolder();

  // Releases the profile (finalisation); the engine stays, and a later
  // start makes a fresh profile on the same endpoint.
  void Shutdown();

private:
  int FStarts = 0;
  uint16_t FPort = 0;
  QWebEngineProfile *FProfile = nullptr;
  std::string FLastError;
};

// Empties a folder without removing it; nothing when it does not exist.
void EmptyFolder(const std::string &folder);

} // namespace bravel::browserhost
