// The client units of an imported web service, written from the tables of a
// TWsdlImportDocument in the Pascal dialect: the server-side unit (schema
// classes with their serialisation and a SOAP client class on
// TSoapHttpClient) and the browser-side unit (a WebMethod class per
// operation filled and read by XML name).
// Threads: any; a generator only reads the document.
#pragma once

#include <string>

namespace bravel::compiler::codegen {

class TWsdlImportDocument;

// The server-side unit, named by the document's module name.
std::string GenerateWsdlServerCode(const TWsdlImportDocument &document);

// The browser-side unit, named by the document's module name.
std::string GenerateWsdlBrowserCode(const TWsdlImportDocument &document);

} // namespace bravel::compiler::codegen
