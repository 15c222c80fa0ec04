// The request, the response and the three handlers of the local host, over
// one request block.
#pragma once

#include "debug/VappHostApi.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bravel::debug {

class TVappHost;

struct TURLParameter {
  std::string Name;
  std::string Value;
};

// The query split at "&", each piece at its first "=", then name and value
// decoded ("+" a blank, "%xx" in either case a byte); empty pieces are
// skipped. Undecodable UTF-8 gives no parameters at all.
std::vector<TURLParameter> DecodeQuery(const std::string &query);
// "&", "<", ">" and quotes as entities.
std::string HtmlEscape(const std::string &text);
// The code and its reason phrase; an unknown code alone.
std::string StatusLine(uint32_t code);

// Request kinds by the parameter "cls".
enum class TVappRequestKind : uint8_t { File = 1, SoapProxy = 2, Console = 3 };

// One request; one thread.
class THttpRequest {
public:
  explicit THttpRequest(TVappControlBlock *block);
  TVappControlBlock *ControlBlock() const { return FBlock; }
  const std::vector<TURLParameter> &Params() const { return FParams; }
  std::string GetParam(const std::string &name) const;
  std::string GetServerVariable(const std::string &name) const;
  std::string GetURL() const;
  // The path without its leading "/" (escapes decoded).
  std::string GetDocumentPath() const;
  TVappRequestKind GetKind() const;
  // The whole body: the part already read and the rest from the client.
  std::string GetBody() const;

private:
  TVappControlBlock *FBlock;
  std::vector<TURLParameter> FParams;
};

// The answer, sent once through the request block.
class THttpResponse {
public:
  THttpResponse(TVappControlBlock *block, const std::string &charset);
  void WriteText(const std::string &text) { FBody += text; }
  void WriteLine(const std::string &text) { FBody += text + "\r"; }
  bool AppendFile(const std::string &fileName);
  const std::string &Body() const { return FBody; }
  uint32_t GetStatus() const { return FBlock->dwHttpStatusCode; }
  void SetStatus(uint32_t code) { FBlock->dwHttpStatusCode = code; }
  void SetHeader(const std::string &name, const std::string &value);
  const std::vector<std::string> &Headers() const { return FHeaders; }
  // The message (escaped) in the host's page frame.
  void SendError(const TVappHost &host, const std::string &message, uint32_t code);
  void Send();

  std::string ContentType;
  std::string ContentEncoding;

private:
  TVappControlBlock *FBlock;
  std::vector<std::string> FHeaders;
  std::string FBody;
};

// The base of the handlers. Run: Validate, Execute, SetCacheHeaders; a
// failure becomes an error page.
class THTTPServer {
public:
  THTTPServer(TVappHost &host, THttpRequest &request, THttpResponse &response)
      : FHost(host), FRequest(request), FResponse(response) {}
  virtual ~THTTPServer() = default;
  virtual const char *ClassName() const = 0;
  void Run();

protected:
  virtual void Execute() {}
  void SetCacheHeaders();
  TVappHost &FHost;
  THttpRequest &FRequest;
  THttpResponse &FResponse;
};

// Files of the project's public folder, else of the process data folder;
// nothing outside them.
class THTTPFileServer : public THTTPServer {
public:
  THTTPFileServer(TVappHost &host, THttpRequest &request, THttpResponse &response);
  const char *ClassName() const override { return "THTTPFileServer"; }
  const std::string &FileName() const { return FFileName; }

protected:
  void Execute() override;

private:
  std::string FFileName;
};

// Relays the body to the project's own SOAP services.
class TSoapProxyServer : public THTTPServer {
public:
  TSoapProxyServer(TVappHost &host, THttpRequest &request, THttpResponse &response);
  const char *ClassName() const override { return "TSoapProxyServer"; }

protected:
  void Execute() override;

private:
  std::string FServiceURL;
  std::string FSoapAction;
  uint8_t FSslVersion = 2;
};

// Shows the body in the Output panel.
class TConsoleServer : public THTTPServer {
public:
  using THTTPServer::THTTPServer;
  const char *ClassName() const override { return "TConsoleServer"; }

protected:
  void Execute() override;
};

// The file a document path names inside root: "" when it leaves the folder
// (".." segments, symbolic links pointing out) or is no regular file. An
// empty path or one ending in "/" names the folder's "Index.htm".
std::string ResolveInside(const std::string &root, const std::string &documentPath);

} // namespace bravel::debug
