// Network helpers: downloading a web resource to a file, probing local ports
// and resolving host names.
// Threads: any.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::foundation {

// Downloads an http or https address (following redirects, with the proxy of
// the http_proxy / https_proxy settings) into the file. True when the whole
// resource arrived with a success status; the file then holds its bytes. On
// any failure, an error status included, false and the file is left as it
// was (not created, or not changed).
bool DownloadURLToFile(const std::string &url, const std::string &fileName);

// True when a TCP socket can be bound to the port on 127.0.0.1 (localOnly)
// or on every interface.
bool IsPortFree(uint16_t port, bool localOnly);

// The host's IPv4 address as dotted text (the last of the addresses the
// lookup gives), empty when the name is not found.
std::string ResolveHostAddress(const std::string &hostName);

} // namespace bravel::foundation
