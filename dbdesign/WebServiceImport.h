// The choices of the web service import wizard that need no window: the
// module's name, the question asked when the project holds an item of that
// name, the code sides chosen, and the module kind they make.
// Threads: any.
#pragma once

#include <string>

namespace bravel::dbdesign {

// The sides the module's code is made for.
struct TWebServiceChoices {
  bool Browser = false;
  bool Server = false;
  bool Proxy = false;
  bool operator==(const TWebServiceChoices &) const = default;
};

// At start: browser code for a browser-only project, server code for a
// project with a server side, the server-side proxy with both sides.
TWebServiceChoices InitialWebServiceChoices(bool hasServerSide, bool hasBrowserSide);
// Re-importing into a code module of a kind (0 server, 1 browser, 2 both)
// starts from its sides; any other kind leaves the choices.
void ChoicesOfModuleKind(int moduleKind, TWebServiceChoices &choices);
// 2 for both sides, 1 for browser code only, else 0.
int WebServiceModuleKind(const TWebServiceChoices &choices);

// The service name with the project's package prefix put in front, unless
// it begins with it already (ignoring case).
std::string WebServiceModuleName(const std::string &serviceName, const std::string &packagePrefix);
// "Project already contains a Module with the same name.\r\nDo you want to
// replace it?" with the kind name of the item found.
std::string ReplaceItemQuestion(int itemKind);

// A location holding "://" is an address, taken without a check; any other
// must name an existing file.
bool IsWebServiceLocation(const std::string &location);

} // namespace bravel::dbdesign
