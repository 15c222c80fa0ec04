// The thread's last error message of the C interface.
#include "runtime/server/ApiGuard.h"

#include <cstdlib>

namespace bravel::runtime {
namespace {
// Keeps one failure text and code per thread, so threads cannot overwrite each other's.
thread_local std::string LastError;
thread_local int LastIOCode = 0;
} // namespace

void SetLastError(std::string_view message, int ioCode) {
  try {
    LastError.assign(message);
  } catch (...) {
    // Copying the message may itself run out of memory; an empty text is kept instead.
    LastError.clear();
  }
  LastIOCode = ioCode;
}

} // namespace bravel::runtime

using namespace bravel::runtime;

extern "C" void brv_free(void *memory) { std::free(memory); }

extern "C" const char *brv_last_error(size_t *length) {
  if (length)
    *length = LastError.size();
  // Valid until this thread's next SetLastError.
  return LastError.c_str();
}

extern "C" int brv_last_io_code(void) { return LastIOCode; }
