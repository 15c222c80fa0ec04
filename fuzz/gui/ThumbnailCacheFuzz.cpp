// Fuzz target of the project view's stored files: the input is inflated and
// read as a thumbnail cache, read as a cache's uncompressed content, and
// parsed as a recent-list line. Nothing may crash; what is refused reads as
// empty, and what is read writes back to the same content.
#include "shell/RecentFiles.h"
#include "shell/ThumbnailsMgr.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace bravel::shell;

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "thumbnail cache fuzz: %s\n", what);
  std::abort();
}

void ReadContent(const std::string &bytes) {
  TThumbnailCacheContent content;
  if (!ReadThumbnailCacheContent(bytes, "Bravel3", content)) {
    Check(content.Entries.empty() && content.Small.Images.empty(), "a refused cache left content");
    return;
  }
  TThumbnailCacheContent again;
  Check(ReadThumbnailCacheContent(WriteThumbnailCacheContent(content), "Bravel3", again), "a read cache rereads");
  Check(again.Entries == content.Entries, "entries survive a round trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  std::string inflated;
  if (Inflate(input, inflated, size_t(1) << 24))
    ReadContent(inflated);
  ReadContent(input);
  const TRecentFileRec entry = ParseRecentLine(input);
  if (!entry.FileName.empty() && input.find('\n') == std::string::npos)
    Check(ParseRecentLine(RecentLine(entry)) == entry, "a recent line rereads");
  return 0;
}
