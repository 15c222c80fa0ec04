// The position of a token, a comment or a diagnostic in its source.
#pragma once

#include <cstdint>

namespace bravel::compiler::model {

// A plain record: lines and columns count from 0. Position orders tokens
// within one parser (10 times the tokens it held when the token was added).
struct TSourcePosition {
  uint16_t Line = 0;
  uint16_t StartColumn = 0;
  uint16_t EndColumn = 0;
  uint32_t Position = 0;
  uint8_t Generated = 0;

  // Line in the low 16 bits, the column in the high 16 bits, as entities and
  // parsers hand start and end positions around.
  static uint32_t Pack(uint16_t line, uint16_t column) { return uint32_t(line) | (uint32_t(column) << 16); }
  uint32_t PackedStart() const { return Pack(Line, StartColumn); }
  uint32_t PackedEnd() const { return Pack(Line, EndColumn); }

  friend bool operator==(const TSourcePosition &, const TSourcePosition &) = default;
};

}  // namespace bravel::compiler::model
