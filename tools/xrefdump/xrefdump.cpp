// Prints a debug cross-reference file: its from-files, their to-files with
// the length of each entry array, and every entry that maps a line.
#include "debug/CrossRefTable.h"
#include "debug/DebugServices.h"

#include "platform/rtl/Stream.h"

#include <cstdio>
#include <exception>

using namespace bravel::debug;

// Prints a cross-reference file as an indented listing: from-file, to-files, entries. The whole
// table is loaded first, so a damaged file prints no partial listing. Exit code 1 stands for a
// file that could not be read or loaded, 2 for wrong usage.
int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xrefdump <file.KWF|file.KVF>\n");
    return 2;
  }
  TCrossRefTable table(xsServer);
  try {
    // Failure arrives in two ways: false for damaged content, an exception for other trouble,
    // whose own message is printed.
    if (!table.LoadFromBytes(bravel::rtl::ReadFileBytes(argv[1]))) {
      std::fprintf(stderr, "%s: damaged or truncated\n", argv[1]);
      return 1;
    }
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  static const char *const KindNames[] = {"statement", "begin", "end"};
  for (int f = 0; f < table.FromFileCount(); ++f) {
    const TCrossRefFromFile &from = table.FromFile(f);
    std::printf("%s\n", from.Name().c_str());
    for (int t = 0; t < from.ToFileCount(); ++t) {
      const TCrossRefToFile &to = from.ToFile(t);
      std::printf("  -> %s (%d entries)\n", to.Name().c_str(), to.Count());
      for (int32_t j = 0; j < to.Count(); ++j) {
        const TCrossRefEntry &entry = to.Entry(j);
        // A statement entry with value 0 maps nothing. Begin and end entries are printed even with
        // 0, and gaps in the printed index show what was left out.
        if (entry.Value == 0 && entry.Kind == ekStatement)
          continue;
        // Kind comes from the file, so a value beyond the three names prints "?" instead of
        // reading past the array.
        const char *kind = entry.Kind < 3 ? KindNames[entry.Kind] : "?";
        std::printf("    %d: %d %s\n", j, entry.Value, kind);
      }
    }
  }
  return 0;
}
