// The local application host: the environment's own web server on loopback
// for browser-only projects, the SOAP proxy, the console and the plug-in
// applications.
#pragma once

#include "debug/VappHostApi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bravel::debug {

class THttpRequest;
class THttpResponse;
class THTTPServer;

// One plug-in application: a shared library "X.so" in a folder "X" below
// "PluginVapps", or listed in "DefaultPaths.ini". Loaded on first use; a
// request in progress keeps its module loaded through an unload.
class TVappPlugIn {
public:
  TVappPlugIn(std::string name, std::string path) : FName(std::move(name)), FPath(std::move(path)) {}
  const std::string &Name() const { return FName; }
  const std::string &Path() const { return FPath; }
  bool Loaded() const;

  // The module and its entry for one call (loaded when needed); a null
  // module when the library does not load.
  struct TUse {
    std::shared_ptr<void> Module;
    TVappEntryProc EntryProc = nullptr;
  };
  TUse Acquire();
  void Unload();

private:
  std::string FName;
  std::string FPath;
  mutable std::mutex FLock;
  std::shared_ptr<void> FModule;
  TVappEntryProc FEntryProc = nullptr;
  void *FPluginConfProc = nullptr; // bound and kept, never called
};

struct TMIMEType {
  std::string Extension;
  std::string MimeType;
};

// Where the host keeps and finds its files; the defaults are the
// environment's folders.
struct TVappHostFolders {
  std::string ProcessData; // server root: configuration, index, MIME types, logs
  std::string System;      // the configuration template and "PluginVapps"
  std::string UserData;    // "DefaultPaths.ini", the certificate and its key
  static TVappHostFolders Defaults();
};

// Ports asked for on the command line ("-D<port>", "-E<port>"; "-i" and
// "-u" keep both) or probed: the first port from the range's start that is
// free on loopback and on all interfaces.
struct TVappPorts {
  int32_t HttpPort = 8119;
  int32_t HttpsPort = 8443;
  bool HttpBusy = false; // no free port in the range; the configured one is kept
  bool HttpsBusy = false;
};
TVappPorts ChooseVappPorts(const std::vector<std::string> &args, const std::function<bool(int32_t)> &isFree);

// The host. One per process (`VappHost()`); tests make their own. Start and
// Stop on one thread; requests run on the host's worker threads.
class TVappHost {
public:
  explicit TVappHost(TVappHostFolders folders = TVappHostFolders::Defaults());
  ~TVappHost();
  TVappHost(const TVappHost &) = delete;
  TVappHost &operator=(const TVappHost &) = delete;

  // Ports, plug-ins, the index page, "mime.types", "httpd.conf", the
  // certificate when missing, then the listeners on 127.0.0.1. Throws when a
  // file cannot be written or a port cannot be listened on.
  void Start(const std::vector<std::string> &args);
  // Stops listening and waits for the requests in progress.
  void Stop();

  int32_t HttpPort() const { return FHttpPort; }
  int32_t HttpsPort() const { return FHttpsPort; }
  const std::string &Charset() const { return FCharset; }
  std::string GetPortSuffix() const;
  std::string GetMimeType(std::string extension) const;
  const std::vector<TMIMEType> &MimeTypes() const { return FMimeTypes; }
  // The lines wrapped in the host's page frame.
  std::vector<std::string> AddPageFrame(std::vector<std::string> lines) const;
  const TVappHostFolders &Folders() const { return FFolders; }
  std::string CertificateFileName() const;
  std::string KeyFileName() const;

  const std::vector<std::unique_ptr<TVappPlugIn>> &Plugins() const { return FPlugins; }
  void FindPlugins();
  // Unloads the plug-in of this library (before its file is rebuilt).
  void UnloadModule(const std::string &fileName);

  // The public folder of the open project without server side (empty: none).
  // Threads: any.
  void SetPublicFolder(const std::string &folder);
  std::string PublicFolder() const;
  // URL prefixes of the project's own web services, the only ones the SOAP
  // proxy relays to; on this computer (loopback names) the port decides, and
  // the host's own ports always count. Threads: any.
  void SetServiceUrls(std::vector<std::string> urls);
  bool IsProjectService(const std::string &url) const;
  // Where console texts go; the default hands them to the Output panel on the
  // main thread.
  void SetConsoleSink(std::function<void(const std::string &)> sink);
  void WriteConsole(const std::string &text) const;

  // One request through the plug-ins or a handler; the answer's status.
  uint32_t HandleRequest(TVappControlBlock *block);
  bool DispatchToPlugin(THttpRequest &request, THttpResponse &response, uint32_t &result);
  std::unique_ptr<THTTPServer> CreateHandler(THttpRequest &request, THttpResponse &response);
  void ReportError(const std::string &message, THttpResponse &response) const;

  // The text of "httpd.conf" as Start writes it.
  std::string ConfigurationText() const;

private:
  void WriteFiles();
  void Listen();
  void Worker(void *server);

  TVappHostFolders FFolders;
  int32_t FHttpPort = 8119;
  int32_t FHttpsPort = 8443;
  std::string FCharset = "utf-8";
  std::vector<TMIMEType> FMimeTypes;
  std::vector<std::unique_ptr<TVappPlugIn>> FPlugins;
  mutable std::mutex FLock; // public folder, service URLs, console sink
  std::string FPublicFolder;
  std::vector<std::string> FServiceUrls;
  std::function<void(const std::string &)> FConsoleSink;
  void *FHttpServer = nullptr;
  void *FHttpsServer = nullptr;
  std::vector<std::thread> FWorkers;
};

// The process's host, made on first use.
TVappHost &VappHost();
// Frees the process's host (shut-down).
void FreeVappHost();

// Writes a fresh self-signed certificate for localhost and 127.0.0.1 and its
// private key (readable by its owner only). Throws on failure.
void GenerateHostCertificate(const std::string &certificateFile, const std::string &keyFile);

} // namespace bravel::debug
