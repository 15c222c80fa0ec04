// xmloracle: loads every XML file under the given folders with our reader
// and with libxml2 and reports where the trees differ.
#include "tools/xmloracle/XmlOracle.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace bravel::tools;

// Compares our reading of the .xml files below the given folders with libxml2's and sums up the
// verdicts. Each file found goes through CompareWithLibxml2, and its verdict feeds one of three
// counters. Mismatches and load errors are both failures and are printed at once; matches and
// skips are listed just with -v. The exit code is 0 without failures, 1 with some and 2 when no
// folder was given, so skipped files do not fail a run.
int main(int argc, char **argv) {
  bool verbose = false;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-v" || arg == "--verbose")
      verbose = true;
    else
      folders.push_back(arg);
  }
  if (folders.empty()) {
    std::fprintf(stderr, "usage: xmloracle [-v] folder...\n"
                         "Compares our reading of every *.xml file under the folders with libxml2's.\n");
    return 2;
  }
  int matched = 0, skipped = 0, failed = 0;
  long elements = 0;
  for (const std::string &folder : folders) {
    std::error_code error;
    // The error_code forms report trouble without throwing, so a folder that cannot be opened
    // gives the end iterator and the loop moves on to the next.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         it != end; it.increment(error)) {
      // The extension is matched with case, so "A.XML" is passed over.
      if (error || !it->is_regular_file(error) || it->path().extension() != ".xml")
        continue;
      const std::string file = it->path().string();
      const TOracleVerdict verdict = CompareWithLibxml2(file);
      elements += verdict.Elements;
      switch (verdict.Kind) {
      case TOracleVerdictKind::ovkMatch:
        ++matched;
        if (verbose)
          std::printf("ok       %s\n", file.c_str());
        break;
      case TOracleVerdictKind::ovkSkipped:
        ++skipped;
        if (verbose)
          std::printf("skipped  %s: %s\n", file.c_str(), verdict.Detail.c_str());
        break;
      case TOracleVerdictKind::ovkMismatch:
        ++failed;
        std::printf("MISMATCH %s: %s\n", file.c_str(), verdict.Detail.c_str());
        break;
      case TOracleVerdictKind::ovkLoadError:
        ++failed;
        std::printf("ERROR    %s: %s\n", file.c_str(), verdict.Detail.c_str());
        break;
      }
    }
  }
  std::printf("%d files matched (%ld elements), %d skipped, %d failed\n", matched, elements, skipped, failed);
  return failed == 0 ? 0 : 1;
}
