// A run-time library for the binding's tests: answers from fixed texts and
// records what it is given back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The calls noted so far, one entry after another, each closed by ";". After a form of 5
// characters and a release of 5 bytes it ends in "5;release 5;".
std::string GLog;
int GSoapMode = 0; // 0 answers 200, 1 fails (-1) without a buffer, 2 a full status buffer

// Copies the text into malloc memory, which the receiver hands back through SysVapp_ReleaseMemory.
// The size counts the closing NUL: "abcd" gives 5, an empty text 1.
char *Buffer(const std::string &text, int32_t *size) {
  *size = static_cast<int32_t>(text.size() + 1);
  char *buffer = static_cast<char *>(std::malloc(text.size() + 1));
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}
} // namespace

extern "C" {

// The pointer reaches into GLog itself, so a later call that logs or resets can invalidate it;
// copy the text first.
__attribute__((visibility("default"))) const char *FakeSv_Log() { return GLog.c_str(); }
__attribute__((visibility("default"))) void FakeSv_Reset(int soapMode) {
  GLog.clear();
  GSoapMode = soapMode;
}

// The size is logged as the caller states it and plays no part in the release, so a test can
// compare it with the size handed out.
__attribute__((visibility("default"))) void SysVapp_ReleaseMemory(void *buffer, int32_t size) {
  GLog += "release " + std::to_string(size) + ";";
  std::free(buffer);
}

__attribute__((visibility("default"))) void SysVapp_GenerateFormHtml(const char *engineId, int32_t version,
                                                                     const char *form, int32_t formLength,
                                                                     const char *, int32_t, const char *,
                                                                     const char *, char **out, int32_t *size) {
  // The form is taken by its length and needs no closing NUL; engineId does need one.
  GLog += std::string("form ") + engineId + " " + std::to_string(version) + " " + std::to_string(formLength) + ";";
  *out = Buffer(std::string(form, static_cast<size_t>(formLength)) == "empty" ? "" : "abcd", size);
  // This form stands for a result without output: the buffer is freed here and the caller sees
  // null and size 0, with no "release" entry in the log.
  if (std::string(form, static_cast<size_t>(formLength)) == "empty") {
    std::free(*out);
    *out = nullptr;
    *size = 0;
  }
}

__attribute__((visibility("default"))) uint8_t SysVapp_CompressFile(const char *source, const char *) {
  return std::strlen(source) > 0 ? 1 : 0;
}

__attribute__((visibility("default"))) void SysVapp_DownloadFileViaHttpGet(const char *url, const char *, char *error,
                                                                           uint8_t) {
  // The caller's error buffer must hold at least 7 bytes, "no URL" and its NUL. An empty text
  // means success.
  std::strcpy(error, std::strlen(url) == 0 ? "no URL" : "");
}

__attribute__((visibility("default"))) int32_t SysVapp_SendSoapHTTPRequest_(const char *, const char *, const char *body,
                                                                           char **response, char *status, uint8_t ssl,
                                                                           int32_t *size) {
  GLog += "soap " + std::to_string(ssl) + ";";
  switch (GSoapMode) {
  case 1:
    // Leaves response, status and size untouched, so the caller sees whatever it set before the
    // call.
    return -1;
  case 2:
    // Fills 16383 characters and puts the NUL at index 16383, so the caller's status buffer must
    // have 16384 bytes.
    std::memset(status, 'x', 16383);
    status[16383] = '\0';
    *response = Buffer(body, size);
    return 500;
  default:
    std::strcpy(status, "OK");
    *response = Buffer(std::string("<?xml?>") + body, size);
    return 200;
  }
}
}
