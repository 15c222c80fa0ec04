// Fuzz target of the catalog's resource-file reader: any bytes are either
// read into records or refused with a message; a refused file leaves the
// catalog as it was, and every look-up of a read file stays within it.
#include "runtime/server/ResourceCatalog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "catalog fuzz: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace bravel::runtime;
  const int file = memfd_create("bvr", MFD_CLOEXEC);
  Check(file >= 0, "no memory file");
  Check(write(file, data, size) == static_cast<ssize_t>(size), "short write");
  const std::string path = "/proc/self/fd/" + std::to_string(file);
  TResourceCatalog catalog;
  const std::string empty = catalog.Describe();
  try {
    catalog.Load(path, 1, size % 2 == 0);
    for (const TResourceData &resource : catalog.Resources()) {
      // Names stored with slashes or a leading backslash are not reachable
      // by look-up keys; every other name is.
      if (TResourceCatalog::ResourceKey(resource.Name) == resource.Name)
        Check(catalog.FindResource(resource.Name) != nullptr, "a read resource is not found");
      Check(resource.Size <= size, "resource beyond the file");
      volatile char last = resource.Size ? resource.Data[resource.Size - 1] : 0;
      (void)last;
    }
    std::vector<TPageParameter> parameters;
    catalog.MatchPage({"a", "b"}, parameters);
    catalog.Describe();
  } catch (const std::runtime_error &) {
    Check(catalog.Describe() == empty, "a refused file changed the catalog");
  }
  close(file);
  return 0;
}
