// The import of an outside web service into the open project: its client
// units written into a code-module item, the server side's SOAP client and
// the browser side's web-method calls.
// Threads: main (items are created and checked out there).
#pragma once

#include <string>
#include <vector>

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
} // namespace bravel::project
namespace bravel::compiler::codegen {
class TWsdlImportDocument;
}

namespace bravel::compiler::build {

// Writes the document's client units into the module item's server and
// browser sources. A failing step checks nothing in: the item keeps what it
// held, and the reason ("Cannot create module for WSDL file ...") is in
// error.
bool GenerateModule(const codegen::TWsdlImportDocument &document, project::TBRProjectItem &item, bool serverCode,
                    bool browserCode, std::string &error);

// Reads the WSDL document at location (a file or an http/https address) and
// makes a new module of both sides holding its client units, named
// moduleName (the service's name when empty, numbered when taken). The new
// item, or nullptr with the document's problems in errors.
project::TBRProjectItem *ImportWebService(project::TBRProject &project, const std::string &location,
                                          const std::string &moduleName, std::vector<std::string> &errors);

} // namespace bravel::compiler::build
