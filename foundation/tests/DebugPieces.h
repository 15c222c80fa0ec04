// Collects the pieces of the debug output into a list while registered.
#pragma once

#include "foundation/XmlParser.h"

#include <string>
#include <string_view>
#include <vector>

namespace bravel::foundation {

class TDebugPieces : public TDebugOutputHandler {
public:
  explicit TDebugPieces(std::vector<std::string> &pieces) : FPieces(pieces) {}
  void WritePiece(std::string_view piece) override { FPieces.emplace_back(piece); }

private:
  std::vector<std::string> &FPieces;
};

} // namespace bravel::foundation
