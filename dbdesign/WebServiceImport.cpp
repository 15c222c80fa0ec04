/*
 * Works out the settings of a web service import, namely the code sides, the module kind they
 * make, the module's name and whether a location is acceptable, in plain functions that share no
 * state.
 */
#include "dbdesign/WebServiceImport.h"

#include <filesystem>
#include <system_error>

#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

TWebServiceChoices InitialWebServiceChoices(bool hasServerSide, bool hasBrowserSide) {
  TWebServiceChoices choices;
  choices.Browser = hasBrowserSide && !hasServerSide;
  choices.Server = hasServerSide;
  choices.Proxy = hasServerSide && hasBrowserSide;
  return choices;
}

void ChoicesOfModuleKind(int moduleKind, TWebServiceChoices &choices) {
  switch (moduleKind) {
  case 0:
    choices.Browser = false;
    choices.Server = true;
    break;
  case 1:
    choices.Browser = true;
    choices.Server = false;
    break;
  case 2:
    choices.Browser = true;
    choices.Server = true;
    break;
  default:
    break;
  }
}

int WebServiceModuleKind(const TWebServiceChoices &choices) {
  if (choices.Browser && choices.Server)
    return 2;
  return choices.Browser ? 1 : 0;
}

std::string WebServiceModuleName(const std::string &serviceName, const std::string &packagePrefix) {
  // substr stops at the end of a shorter service name, which then just fails to match. With the
  // prefix "App", "appOrders" stays as it is and "Orders" becomes "AppOrders".
  if (packagePrefix.empty() || rtl::SameText(serviceName.substr(0, packagePrefix.size()), packagePrefix))
    return serviceName;
  return packagePrefix + serviceName;
}

std::string ReplaceItemQuestion(int itemKind) {
  static const char *const kinds[] = {"Table",     "Query",   "Form",    "Report", "WebMethod",
                                      "Module",    "Project", "Generic", "Page",   "Widget"};
  const std::string kind = itemKind >= 0 && itemKind < 10 ? kinds[itemKind] : "";
  return "Project already contains a " + kind + " with the same name.\r\nDo you want to replace it?";
}

bool IsWebServiceLocation(const std::string &location) {
  if (location.find("://") != std::string::npos)
    return true;
  // With an error code passed in, a path that cannot be examined gives false instead of throwing.
  std::error_code error;
  return !location.empty() && std::filesystem::is_regular_file(location, error);
}

} // namespace bravel::dbdesign
