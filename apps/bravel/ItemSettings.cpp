#include "apps/bravel/ItemSettings.h"

#include <string>

#include "compiler/codegen/DocumentCodeGenerators.h"
#include "foundation/WebParameterList.h"
#include "foundation/XMLIniFile.h"

namespace bravel::app {

std::vector<compiler::codegen::TInlineParameter> WebMethodParameters(foundation::TXMLIniFile &header) {
  const std::string kind = header.SectionExists("WebServices") ? "WebService"
                           : header.SectionExists("WebMacros") ? "WebMacro"
                                                               : "WebMethod";
  std::vector<compiler::codegen::TInlineParameter> parameters;
  const int32_t count = header.ReadInteger(kind + "s", "WSParameterCount", 0);
  for (int32_t at = 0; at < count; ++at) {
    foundation::TWebParameter stored;
    stored.LoadFromIni(header, kind + "Param" + std::to_string(at));
    compiler::codegen::TInlineParameter parameter;
    parameter.Name = stored.Name();
    if (!stored.DataType().empty())
      parameter.DataType = stored.DataType();
    if (!stored.InOut().empty())
      parameter.InOut = stored.InOut();
    parameter.DefaultValue = stored.DefaultValue();
    parameter.Kind = stored.ParamKind();
    parameters.push_back(parameter);
  }
  return parameters;
}

} // namespace bravel::app
