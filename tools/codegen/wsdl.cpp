// codegen import-wsdl LOCATION [--dump] [--server|--browser] [--no-prefix]
// [--module NAME]: reads a WSDL document or XML Schema file (a file, a
// "file://" address or an http/https address) with its included schemas
// and prints its tables (--dump, the default), or the client unit of the
// server side (--server) or the browser side (--browser), named NAME (the
// service's name without --module). Problems found are part of the dump,
// else printed on standard error; exit code 1 when there are any.
#include "compiler/codegen/WsdlClientGenerator.h"
#include "compiler/codegen/WsdlImport.h"
#include "compiler/loaders/LoaderDump.h"

#include <iostream>
#include <string>

using namespace bravel;
using namespace bravel::compiler;

int RunImportWsdl(int argc, char **argv) {
  std::string location, module;
  bool prefix = true, server = false, browser = false;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--dump")
      continue;
    if (argument == "--no-prefix")
      prefix = false;
    else if (argument == "--server")
      server = true;
    else if (argument == "--browser")
      browser = true;
    else if (argument == "--module" && i + 1 < argc)
      module = argv[++i];
    else if (argument.rfind("-", 0) == 0 || !location.empty()) {
      std::cerr << "usage: codegen import-wsdl LOCATION [--dump] [--server|--browser] [--no-prefix] [--module NAME]\n";
      return 2;
    } else
      location = argument;
  }
  if (location.empty()) {
    std::cerr << "usage: codegen import-wsdl LOCATION [--dump] [--server|--browser] [--no-prefix] [--module NAME]\n";
    return 2;
  }
  loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
  codegen::TWsdlImportDocument document(prefix);
  document.LoadFromLocation(location);
  if (!server && !browser) {
    std::cout << document.Dump();
    return document.Errors.empty() ? 0 : 1;
  }
  document.ModuleName = module.empty() ? document.ServiceName : module;
  std::cout << (server ? codegen::GenerateWsdlServerCode(document) : codegen::GenerateWsdlBrowserCode(document));
  for (const std::string &error : document.Errors)
    std::cerr << error << '\n';
  return document.Errors.empty() ? 0 : 1;
}
