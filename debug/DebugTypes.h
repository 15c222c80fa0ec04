// Debug domains and debug coordinates: where a breakpoint or an execution
// point lies, in the project's source or in the generated code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::debug {

// The debug domain of a position. The names are written into project
// settings: append, never reorder.
enum TDebugDomainKind : uint8_t {
  dkQKPascal = 0,  // generated server Object Pascal, as the native debugger reports it
  dkScript = 1,    // generated browser script, as the browser debugger reports it
  dkBravelBwr = 2, // the project's browser-side source
  dkBravelSvr = 3, // the project's server-side source
  dkNone = 4,
};

// The persisted name of a domain. A kind outside 0..3 has no name of its
// own and gives "BravelBwr", the domain DomainKindFromName gives an unknown
// name, so that a name written and read back names the same domain.
std::string DomainKindName(uint8_t kind);
// Compared ignoring ASCII case; an unknown name gives dkBravelBwr.
TDebugDomainKind DomainKindFromName(std::string_view name);

// A debug coordinate: domain, file (a unit or item name in the project's
// domains, a generated file's name in the generated ones), 0-based line (-1
// for none) and whether it is the breakpoint's own position (1) or mapped
// (0).
struct TDebugTextCoord {
  uint8_t Kind = dkBravelBwr;
  std::string FileName;
  int32_t Line = -1;
  uint8_t Exact = 0;

  friend bool operator==(const TDebugTextCoord &, const TDebugTextCoord &) = default;
};

} // namespace bravel::debug
