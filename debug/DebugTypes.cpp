// Debug domain names.
#include "debug/DebugTypes.h"

#include "platform/rtl/SysUtils.h"

namespace bravel::debug {

// Translates domain kinds to their persisted names and back. Both directions fall back to the
// browser-side source, so dkNone is written as "BravelBwr" and comes back as dkBravelBwr, not as
// dkNone.
std::string DomainKindName(uint8_t kind) {
  switch (kind) {
  case dkQKPascal:
    return "QKPascal";
  case dkScript:
    return "Script";
  case dkBravelSvr:
    return "BravelSvr";
  default:
    return "BravelBwr";
  }
}

TDebugDomainKind DomainKindFromName(std::string_view name) {
  if (rtl::SameText(name, "QKPascal"))
    return dkQKPascal;
  if (rtl::SameText(name, "Script"))
    return dkScript;
  if (rtl::SameText(name, "BravelSvr"))
    return dkBravelSvr;
  return dkBravelBwr;
}

} // namespace bravel::debug
