// Network helpers: downloading a web resource to a file, probing local ports
// and resolving host names.
// Threads: any.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::foundation {

// Limits of a download, and the certificates it trusts.
struct TDownloadOptions {
  // Redirects followed one after another before the download is given up.
  int MaxRedirects = 10;
  // The most bytes the resource may have.
  int64_t MaxBytes = int64_t(1) << 30;
  // Certificates of the authorities trusted for https (a PEM file); empty
  // for the system's.
  std::string CAFile;
  // The whole download, redirects included, ends after this many
  // milliseconds; 0 for no limit (a minute without a byte still ends it).
  int64_t TimeoutMs = 0;
};

// Downloads an http or https address (following redirects, with the proxy of
// the http_proxy / https_proxy settings) into the file, saved through
// rtl::WriteFileBytes. True when the whole resource arrived with a success
// status; the file then holds its bytes. On any failure, an error status
// included, false with the reason in error, and the file is left as it was
// (not created, or not changed). A redirect from https to anything but
// https, more redirects than the options allow and a resource larger than
// they allow are failures too.
bool DownloadURLToFile(const std::string &url, const std::string &fileName, const TDownloadOptions &options,
                       std::string &error);
// The same with the default options, the reason not wanted.
bool DownloadURLToFile(const std::string &url, const std::string &fileName);

// True when a TCP socket can be bound to the port on 127.0.0.1 (localOnly)
// or on every interface.
bool IsPortFree(uint16_t port, bool localOnly);

// The host's IPv4 address as dotted text (the last of the addresses the
// lookup gives), empty when the name is not found.
std::string ResolveHostAddress(const std::string &hostName);

} // namespace bravel::foundation
