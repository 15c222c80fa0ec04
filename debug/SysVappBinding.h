// The binding of the run-time library's service functions ("SysVapp_"
// exports of libSysVapp.so), looked up by name at every call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace bravel::debug {

// The library as the binding finds it: loaded on first use from the path
// set, unloaded on request (before the library file is rebuilt) and loaded
// again by the next call. A call in progress keeps its module loaded.
// Threads: any.
class TSysVappModule {
public:
  // Empty: no library (every binding answers its "nothing" value).
  static void SetLibraryPath(const std::string &path);
  // The loaded module for one call, or nullptr.
  static std::shared_ptr<void> Acquire();
  static void Unload();
};

// Callbacks of an upload: a function and the object it belongs to.
struct TSysVappWorkCallbacks {
  void (*WorkBegin)(void *object, int32_t workMode, int64_t workCountMax) = nullptr;
  void *WorkBeginObject = nullptr;
  void (*WorkEnd)(void *object, int32_t workMode) = nullptr;
  void *WorkEndObject = nullptr;
  void (*Work)(void *object, int32_t workMode, int64_t workCount) = nullptr;
  void *WorkObject = nullptr;
};

// Size of the status buffer of a SOAP request, closing zero included.
inline constexpr size_t SoapStatusBufferSize = 16384;
// Size of the error buffer of uploads and downloads, closing zero included.
inline constexpr size_t TransferErrorBufferSize = 4096;

std::string GenerateFormHtml(const std::string &engineId, int32_t engineVersion, const std::string &form,
                             const std::string &image, const std::string &themeName, const std::string &themeText);
std::string GenerateRootPageHtml(const std::string &engineId, int32_t engineVersion, const void *background,
                                 const std::string &themeName, const std::string &themeText,
                                 const std::string &backgroundText, uint8_t flag);
void ReleaseMemory(void *buffer, int32_t size);
bool CompressFile(const std::string &source, const std::string &target);
// The error text: empty on success, the library's message, or the text
// given when the library is missing.
std::string UploadFile(const std::string &url, const std::string &fileName, uint8_t sslVersion,
                       const TSysVappWorkCallbacks &callbacks, const std::string &unchanged = std::string());
std::string DownloadFile(const std::string &url, const std::string &fileName, uint8_t sslVersion,
                         const std::string &unchanged = std::string());
// The HTTP status, -1 ("Internal Error", empty response) when the library
// failed, 0 (status empty, response unchanged) when it is missing. A
// response buffer is always given back to the library.
int32_t SendSoapRequest(const std::string &url, const std::string &soapAction, const std::string &body,
                        uint8_t sslVersion, std::string &statusText, std::string &responseText);

} // namespace bravel::debug
