// Network helpers.
#include "foundation/Network.h"

#include "foundation/CurlHandle.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace bravel::foundation {

TCurlHandle NewCurlHandle(const std::string &url, long stallSeconds) {
  TCurlHandle curl(curl_easy_init());
  if (!curl)
    return curl;
  CURL *handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Bravel");
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 60L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  return curl;
}

namespace {

size_t WriteToFile(char *data, size_t size, size_t count, void *file) {
  const size_t bytes = size * count;
  const int fd = *static_cast<int *>(file);
  size_t done = 0;
  while (done < bytes) {
    const ssize_t written = write(fd, data + done, bytes - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return 0; // tells curl to stop
    done += size_t(written);
  }
  return bytes;
}

// A new file beside the target, written aside and renamed over it only once
// complete.
int CreateAside(const std::string &fileName, std::string &asideName) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", unsigned(random()));
    asideName = fileName + suffix;
    const int fd = open(asideName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

} // namespace

bool DownloadURLToFile(const std::string &url, const std::string &fileName) {
  // A transfer that stalls for a minute is given up.
  TCurlHandle curl = NewCurlHandle(url, 60);
  if (!curl)
    return false;
  std::string asideName;
  int fd = CreateAside(fileName, asideName);
  if (fd < 0)
    return false;
  CURL *handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &fd);
  bool ok = curl_easy_perform(handle) == CURLE_OK;
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(asideName.c_str(), fileName.c_str()) == 0;
  if (!ok)
    unlink(asideName.c_str());
  return ok;
}

bool IsPortFree(uint16_t port, bool localOnly) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(localOnly ? INADDR_LOOPBACK : INADDR_ANY);
  const bool free = bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
  close(fd);
  return free;
}

std::string ResolveHostAddress(const std::string &hostName) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (hostName.empty() || getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0)
    return "";
  std::string address;
  for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
    char text[INET_ADDRSTRLEN];
    const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
      address = text;
  }
  freeaddrinfo(found);
  return address;
}

} // namespace bravel::foundation
