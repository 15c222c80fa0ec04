// Private helpers of the C interface: the catch-all guard and returned texts.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/server/RuntimeApi.h"

namespace bravel::runtime {

// A file-system failure with the operating system's error number.
class EIOFailure : public std::runtime_error {
public:
  EIOFailure(const std::string &message, int code) : std::runtime_error(message), FCode(code) {}
  int Code() const { return FCode; }

private:
  int FCode;
};

void SetLastError(std::string_view message, int ioCode = 0);

// Runs body; every exception becomes an error result and the thread's last
// error message. body answers BRV_OK or another result code.
template <typename TBody> int Guard(TBody &&body) noexcept {
  try {
    return body();
  } catch (const EIOFailure &failure) {
    SetLastError(failure.what(), failure.Code());
    return BRV_IO_ERROR;
  } catch (const std::exception &failure) {
    SetLastError(failure.what());
  } catch (...) {
    SetLastError("Unknown failure");
  }
  return BRV_ERROR;
}

// The value body gives, or fallback when it throws.
template <typename TValue, typename TBody> TValue GuardValue(TValue fallback, TBody &&body) noexcept {
  try {
    return body();
  } catch (const std::exception &failure) {
    SetLastError(failure.what());
  } catch (...) {
    SetLastError("Unknown failure");
  }
  return fallback;
}

// A text handed to the caller, freed by brv_free.
inline void GiveText(std::string_view text, char **out, size_t *outLength) {
  if (!out || !outLength)
    throw std::invalid_argument("No place for the result");
  char *memory = static_cast<char *>(std::malloc(text.size() + 1));
  if (!memory)
    throw std::bad_alloc();
  if (!text.empty())
    std::memcpy(memory, text.data(), text.size());
  memory[text.size()] = 0;
  *out = memory;
  *outLength = text.size();
}

// A text argument; a null pointer is only allowed with length 0.
inline std::string_view Arg(const char *text, size_t length) {
  if (!text && length)
    throw std::invalid_argument("Text argument missing");
  return text ? std::string_view(text, length) : std::string_view();
}

} // namespace bravel::runtime
