// Fuzz target of the web-service import: the input read as a WSDL document
// (from a file of a folder of its own, so that includes stay inside it),
// analysed, dumped and turned into both client units. Reading the same bytes
// twice gives the same tables and units.
#include "compiler/codegen/WsdlClientGenerator.h"
#include "compiler/codegen/WsdlImport.h"
#include "compiler/loaders/LoaderDump.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace bravel::compiler;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "wsdl fuzz: %s\n", what);
  std::abort();
}

struct TImport {
  std::string Dump, Server, Browser;
};

TImport Import(const std::string &fileName) {
  codegen::TWsdlImportDocument document(true);
  document.LoadFromLocation(fileName);
  document.ModuleName = "FuzzClient";
  return {document.Dump(), codegen::GenerateWsdlServerCode(document), codegen::GenerateWsdlBrowserCode(document)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::filesystem::path folder = [] {
    bravel::compiler::loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
    return std::filesystem::temp_directory_path() / ("bravel-wsdl-fuzz-" + std::to_string(getpid()));
  }();
  std::filesystem::create_directories(folder);
  const std::string fileName = (folder / "input.wsdl").string();
  {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
  }
  const TImport first = Import(fileName), second = Import(fileName);
  Check(first.Dump == second.Dump, "the same document gave other tables");
  Check(first.Server == second.Server, "the same document gave another server unit");
  Check(first.Browser == second.Browser, "the same document gave another browser unit");
  std::filesystem::remove_all(folder);
  return 0;
}
