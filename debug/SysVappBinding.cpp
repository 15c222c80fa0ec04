// The run-time library binding: dlopen once, dlsym per call.
#include "debug/SysVappBinding.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <dlfcn.h>

namespace bravel::debug {

namespace {

// Calls the exports of a shared library that is loaded on demand and may be replaced while the
// program runs. One process-wide state holds the path and the loaded handle. Each wrapper function
// takes a shared reference from Acquire, looks its export up with Find and calls it while that
// reference keeps the library mapped; a missing library or export yields a fallback result. Text
// that the library allocates goes through TakeBuffer, which copies it and hands the memory back.
// SetLibraryPath has to run before a wrapper can reach a library.
struct TModuleState {
  // Guards Path and Module, also while dlopen runs, so two first calls cannot both load the
  // library. The wrappers call their exports after it is released.
  std::mutex Lock;
  std::string Path;
  std::shared_ptr<void> Module; // dlclose'd when the last call holding it ends
};

TModuleState &ModuleState() {
  static TModuleState state;
  return state;
}

// TFunction has to match the export's real signature, since nothing checks the cast. An empty
// module and an absent export both give nullptr, so callers need one test for both.
template <typename TFunction> TFunction Find(const std::shared_ptr<void> &module, const char *name) {
  return module ? reinterpret_cast<TFunction>(::dlsym(module.get(), name)) : nullptr;
}

// A library buffer: copied out, then given back with its size.
std::string TakeBuffer(const std::shared_ptr<void> &module, char *buffer, int32_t size) {
  // Given back also when the copy fails.
  struct TGiveBack {
    const std::shared_ptr<void> &Module;
    char *Buffer;
    int32_t Size;
    ~TGiveBack() {
      if (Size > 0)
        if (auto release = Find<void (*)(void *, int32_t)>(Module, "SysVapp_ReleaseMemory"))
          release(Buffer, Size);
    }
  } giveBack{module, buffer, size};
  std::string text;
  if (buffer != nullptr && size > 0) {
    // The size counts a closing zero, which is left out: for "Hello" a size of 6 copies 5
    // characters. A zero found earlier then cuts the text there.
    text.assign(buffer, static_cast<size_t>(size - 1));
    if (size_t zero = text.find('\0'); zero != std::string::npos)
      text.resize(zero);
  }
  return text;
}

} // namespace

void TSysVappModule::SetLibraryPath(const std::string &path) {
  TModuleState &state = ModuleState();
  std::lock_guard<std::mutex> lock(state.Lock);
  state.Path = path;
  // Without this the next Acquire would go on returning the library of the previous path.
  state.Module.reset();
}

std::shared_ptr<void> TSysVappModule::Acquire() {
  TModuleState &state = ModuleState();
  std::lock_guard<std::mutex> lock(state.Lock);
  // A failed dlopen leaves Module empty, so the next call tries again.
  if (!state.Module && !state.Path.empty())
    if (void *handle = ::dlopen(state.Path.c_str(), RTLD_NOW | RTLD_LOCAL))
      state.Module = std::shared_ptr<void>(handle, [](void *module) { ::dlclose(module); });
  return state.Module;
}

void TSysVappModule::Unload() {
  TModuleState &state = ModuleState();
  std::lock_guard<std::mutex> lock(state.Lock);
  // Path stays set, so the next Acquire loads the file anew. The dlclose waits for running calls
  // that still hold a copy.
  state.Module.reset();
}

std::string GenerateFormHtml(const std::string &engineId, int32_t engineVersion, const std::string &form,
                             const std::string &image, const std::string &themeName, const std::string &themeText) {
  // Held until the function returns: the pointer from Find and the release in TakeBuffer need the
  // library loaded, even when Unload runs meanwhile.
  std::shared_ptr<void> module = TSysVappModule::Acquire();
  using TGenerate = void (*)(const char *, int32_t, const char *, int32_t, const char *, int32_t, const char *,
                             const char *, char **, int32_t *);
  auto generate = Find<TGenerate>(module, "SysVapp_GenerateFormHtml");
  if (generate == nullptr)
    return std::string();
  // If the library sets neither value, TakeBuffer returns an empty text and releases nothing.
  char *buffer = nullptr;
  int32_t size = 0;
  generate(engineId.c_str(), engineVersion, form.c_str(), static_cast<int32_t>(form.size()), image.c_str(),
           static_cast<int32_t>(image.size()), themeName.c_str(), themeText.c_str(), &buffer, &size);
  return TakeBuffer(module, buffer, size);
}

std::string GenerateRootPageHtml(const std::string &engineId, int32_t engineVersion, const void *background,
                                 const std::string &themeName, const std::string &themeText,
                                 const std::string &backgroundText, uint8_t flag) {
  std::shared_ptr<void> module = TSysVappModule::Acquire();
  using TGenerate = void (*)(const char *, int32_t, const char *, const char *, const void *, const char *, uint8_t,
                             char **, int32_t *);
  auto generate = Find<TGenerate>(module, "SysVapp_GenerateRootPageHtml");
  if (generate == nullptr)
    return std::string();
  char *buffer = nullptr;
  int32_t size = 0;
  generate(engineId.c_str(), engineVersion, themeName.c_str(), themeText.c_str(), background, backgroundText.c_str(),
           flag, &buffer, &size);
  return TakeBuffer(module, buffer, size);
}

void ReleaseMemory(void *buffer, int32_t size) {
  std::shared_ptr<void> module = TSysVappModule::Acquire();
  if (auto release = Find<void (*)(void *, int32_t)>(module, "SysVapp_ReleaseMemory"))
    release(buffer, size);
}

bool CompressFile(const std::string &source, const std::string &target) {
  std::shared_ptr<void> module = TSysVappModule::Acquire();
  auto compress = Find<uint8_t (*)(const char *, const char *)>(module, "SysVapp_CompressFile");
  return compress != nullptr && compress(source.c_str(), target.c_str()) != 0;
}

std::string UploadFile(const std::string &url, const std::string &fileName, uint8_t sslVersion,
                       const TSysVappWorkCallbacks &callbacks, const std::string &unchanged) {
  std::shared_ptr<void> module = TSysVappModule::Acquire();
  using TUpload = void (*)(const char *, const char *, char *, uint8_t, decltype(callbacks.WorkBegin), void *,
                           decltype(callbacks.WorkEnd), void *, decltype(callbacks.Work), void *);
  auto upload = Find<TUpload>(module, "SysVapp_UploadFileViaHttpPost");
  if (upload == nullptr)
    return unchanged;
  // Filled with zeros, so a library that writes no message leaves an empty text, which callers
  // read as success.
  std::vector<char> error(TransferErrorBufferSize, '\0');
  upload(url.c_str(), fileName.c_str(), error.data(), sslVersion, callbacks.WorkBegin, callbacks.WorkBeginObject,
         callbacks.WorkEnd, callbacks.WorkEndObject, callbacks.Work, callbacks.WorkObject);
  // Ends the text inside the buffer even if the library filled it to the last byte.
  error.back() = '\0';
  return error.data();
}

std::string DownloadFile(const std::string &url, const std::string &fileName, uint8_t sslVersion,
                         const std::string &unchanged) {
  std::shared_ptr<void> module = TSysVappModule::Acquire();
  auto download = Find<void (*)(const char *, const char *, char *, uint8_t)>(module, "SysVapp_DownloadFileViaHttpGet");
  if (download == nullptr)
    return unchanged;
  std::vector<char> error(TransferErrorBufferSize, '\0');
  download(url.c_str(), fileName.c_str(), error.data(), sslVersion);
  error.back() = '\0';
  return error.data();
}

int32_t SendSoapRequest(const std::string &url, const std::string &soapAction, const std::string &body,
                        uint8_t sslVersion, std::string &statusText, std::string &responseText) {
  std::shared_ptr<void> module = TSysVappModule::Acquire();
  using TSend = int32_t (*)(const char *, const char *, const char *, char **, char *, uint8_t, int32_t *);
  auto send = Find<TSend>(module, "SysVapp_SendSoapHTTPRequest_");
  if (send == nullptr) {
    statusText.clear();
    return 0;
  }
  // The library writes the URL and the action into the request's head: a
  // line break there would add header lines of the caller's choosing.
  const auto control = [](const std::string &text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, count as
    // less than 32 and be refused.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
  };
  try {
    if (control(url) || control(soapAction))
      throw std::invalid_argument("control character in the URL or the SOAP action");
    std::vector<char> status(SoapStatusBufferSize, '\0');
    char *buffer = nullptr;
    int32_t size = 0;
    int32_t result = send(url.c_str(), soapAction.c_str(), body.c_str(), &buffer, status.data(), sslVersion, &size);
    status.back() = '\0';
    // Taken before the result is looked at, so that the buffer goes back to the library on the -1
    // path too.
    std::string response = TakeBuffer(module, buffer, size);
    if (result == -1) {
      statusText = "Internal Error";
      responseText.clear();
      return -1;
    }
    statusText = status.data();
    // A null buffer leaves the caller's responseText as it was; a buffer with an empty text clears
    // it.
    if (buffer != nullptr)
      responseText = std::move(response);
    return result;
  } catch (const std::exception &) {
    statusText = "Internal Error";
    responseText.clear();
    return -1;
  }
}

} // namespace bravel::debug
