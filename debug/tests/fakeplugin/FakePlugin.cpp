// A plug-in application for the local host's tests: answers with its path
// and query, after a start-up call it counts.
#include "debug/VappHostApi.h"

#include <string>

namespace {
int StartupCalls = 0;
}

extern "C" __attribute__((visibility("default"))) void StartupProc(void) { ++StartupCalls; }

extern "C" __attribute__((visibility("default"))) uint32_t EntryProc(TVappControlBlock *block) {
  const std::string body = std::string("plugin ") + block->lpszPathInfo + "?" + block->lpszQueryString +
                           " starts=" + std::to_string(StartupCalls);
  std::string headers = "Content-Type: text/plain";
  uint64_t size = 0;
  block->ServerSupportFunction(block->ConnID, VAPP_REQ_SEND_RESPONSE_HEADER, const_cast<char *>("202 Accepted"),
                               &size, headers.data());
  uint64_t bytes = body.size();
  block->WriteClient(block->ConnID, body.data(), &bytes, 0);
  return VAPP_STATUS_SUCCESS;
}
