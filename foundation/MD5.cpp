// MD5 digests through OpenSSL's EVP interface.
#include "foundation/MD5.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bravel::foundation {

namespace {

// Computes MD5 digests with an OpenSSL context that is started, fed and finished once per digest.
// Memory goes in as one piece, a file in blocks, and FinishDigest turns either result into text.
// The smart pointer frees the context on each return, and a failed OpenSSL or file call yields an
// empty text.
struct TDigestDeleter {
  void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using TDigest = std::unique_ptr<EVP_MD_CTX, TDigestDeleter>;

TDigest StartDigest() {
  TDigest context(EVP_MD_CTX_new());
  // A context that fails to start is dropped here, so callers need only test for null.
  if (context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
    context.reset();
  return context;
}

std::string FinishDigest(EVP_MD_CTX *context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest, &length) != 1)
    return "";
  static const char Hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x3F becomes "3f", so MD5's 16 bytes give 32 digits.
    text += Hex[digest[i] >> 4];
    text += Hex[digest[i] & 0x0F];
  }
  return text;
}

// Closes the descriptor on every path out.
struct TFileCloser {
  int FFd;
  ~TFileCloser() {
    if (FFd >= 0)
      close(FFd);
  }
};

} // namespace

// Zero bytes still get a digest here, whereas MD5OfFile returns an empty text for an empty file.
std::string MD5OfBuffer(const void *data, size_t size) {
  TDigest context = StartDigest();
  if (!context || EVP_DigestUpdate(context.get(), data, size) != 1)
    return "";
  return FinishDigest(context.get());
}

std::string MD5OfString(std::string_view text) { return MD5OfBuffer(text.data(), text.size()); }

std::string MD5OfFile(const std::string &fileName) {
  const TFileCloser file{open(fileName.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat info {};
  // Tested left to right, so fstat runs only on an open descriptor; folders and devices are
  // refused.
  if (file.FFd < 0 || fstat(file.FFd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
    return "";
  TDigest context = StartDigest();
  if (!context)
    return "";
  // Read in blocks rather than mapped: a file cut short by another process
  // while it is read then fails cleanly instead of faulting.
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(file.FFd, buffer.data(), buffer.size());
    // A signal arrived before any data was read, so the read is simply repeated.
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return "";
    if (got == 0)
      break;
    if (EVP_DigestUpdate(context.get(), buffer.data(), size_t(got)) != 1)
      return "";
  }
  return FinishDigest(context.get());
}

} // namespace bravel::foundation
