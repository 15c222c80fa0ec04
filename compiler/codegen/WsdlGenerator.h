// The WSDL 1.1 document of a programme's web methods: SOAP operations in
// document/literal style, their request and response elements, the types
// their parameters reach, the header messages, port type, binding and
// service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model {
class TProgramme;
} // namespace bravel::compiler::model

namespace bravel::compiler::codegen {

// The target namespace of the document; the run time's SOAP answers put
// their body's elements into it.
inline constexpr const char *DefaultSoapNamespace = "urn:bravel:webservices";

struct TWsdlOptions {
  // The internal flavour takes every web method that is not abstract and
  // has no service address; the published one takes the published ones.
  bool Internal = false;
  bool ServerSide = true;
  bool BrowserSide = false;
  std::string ServiceName;
  std::string ServiceAddress;
  // The project's browser character set, named in the XML declaration.
  std::string Encoding = "utf-8";
  // Status texts (field defaults that were dropped); none: not reported.
  std::function<void(const std::string &)> ReportStatus;
};

struct TWsdlDocument {
  std::string Text;
  // The units that gave at least one web method, in programme order, then
  // those that only declare types the document describes.
  std::vector<std::string> Units;
};

// The published flavour's service address: the local machine at the port.
std::string PublishedServiceAddress(int32_t httpPort);
// The same under the project's configured base URL: an absolute http or
// https address is the service's own, a path is taken on the local machine
// at the port; empty, the local machine's root.
std::string PublishedServiceAddress(const std::string &baseURL, int32_t httpPort);

// Marks the programme's web-method types (the scratch bytes when the caller
// holds them) and writes the document. Runs inside a transaction of the
// programme's semantic map.
TWsdlDocument WriteWsdl(model::TProgramme *programme, const TWsdlOptions &options);

// The unit list a document is cached with: a line naming the options it
// was written with, then one unit per line (CR LF).
std::string WsdlUnitList(const TWsdlDocument &document, const TWsdlOptions &options);

// Whether a document cached with the unit list is still the programme's:
// written with the same options, every listed unit still there and not
// changed since it was generated, and no changed unit declaring a web
// method the document would take. Reads the programme without marking it.
bool WsdlIsUpToDate(model::TProgramme *programme, const TWsdlOptions &options, const std::string &unitList);

// Clears the changed-since-generation mark of the programme's units once a
// document is written from them.
void MarkWsdlUnitsGenerated(model::TProgramme *programme);

// The document written into the file (its folder made when needed); a file
// that cannot be written raises TGeneratorError.
TWsdlDocument GenerateWsdl(model::TProgramme *programme, const TWsdlOptions &options, const std::string &fileName);

} // namespace bravel::compiler::codegen
