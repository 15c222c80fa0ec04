// File transfer with a node agent beside its SOAP interface: uploads posted
// to the agent's transfer page (compressed with zlib when that helps),
// downloads fetched into memory, and the agent's "####" error convention.
// Threads: any; a transfer blocks its caller until it ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/Exception.h"

namespace bravel::deploy {

// A transfer that failed: the agent's "####" message, the transport's
// message or the HTTP status.
class ETransferError : public rtl::Exception {
public:
  using Exception::Exception;
};

struct TTransferOptions {
  // Certificates trusted for https (PEM) in place of the system's.
  std::string CAFile;
  // Plain http addresses are refused unless this is set.
  bool AllowPlainHttp = false;
  // Stops the transfer, failing it, once it turns true; may be null.
  const std::atomic<bool> *Cancelled = nullptr;
};

// Begin (total bytes) and then the running count of an upload.
using TTransferProgress = std::function<void(int64_t done, int64_t total)>;

// Compresses the file's bytes in the zlib format (RFC 1950, default level)
// into target, through a buffer of 1.1 times the size; false for an empty
// or unreadable file and when the result does not fit the buffer.
bool CompressFile(const std::string &source, const std::string &target);

// The file's bytes as the whole body of a POST to the address. A reply
// beginning with "####" fails with the rest as the message.
void PostFile(const std::string &address, const std::string &fileName, const TTransferOptions &options,
              const TTransferProgress &progress);
// Gets the address into memory; a body beginning with "####" fails with the
// rest of the body and writes nothing, any other body becomes the file.
void GetToFile(const std::string &address, const std::string &fileName, const TTransferOptions &options);

// The progress text of a transfer: the rounded percentage (halves to even)
// and "%" when it lies between 1 and 99, else empty.
std::string ProgressText(int64_t done, int64_t total);

} // namespace bravel::deploy
