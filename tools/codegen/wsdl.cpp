// codegen import-wsdl LOCATION [--dump] [--no-prefix]: reads a WSDL
// document or XML Schema file (a file, a "file://" address or an http/https
// address) with its included schemas and prints its tables (--dump, the
// default). Problems found are part of the dump; exit code 1 when there
// are any.
#include "compiler/codegen/WsdlImport.h"
#include "compiler/loaders/LoaderDump.h"

#include <iostream>
#include <string>

using namespace bravel;
using namespace bravel::compiler;

int RunImportWsdl(int argc, char **argv) {
  std::string location;
  bool prefix = true;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--dump")
      continue;
    if (argument == "--no-prefix")
      prefix = false;
    else if (argument.rfind("-", 0) == 0 || !location.empty()) {
      std::cerr << "usage: codegen import-wsdl LOCATION [--dump] [--no-prefix]\n";
      return 2;
    } else
      location = argument;
  }
  if (location.empty()) {
    std::cerr << "usage: codegen import-wsdl LOCATION [--dump] [--no-prefix]\n";
    return 2;
  }
  loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
  codegen::TWsdlImportDocument document(prefix);
  document.LoadFromLocation(location);
  std::cout << document.Dump();
  return document.Errors.empty() ? 0 : 1;
}
