// The HTML border of web controls: its styles and sides, and the geometry
// rules of border changes in the internal length unit.
#pragma once

#include "controls/Geometry.h"

#include <cstdint>

namespace bravel::controls {

// Stored by name in designs and written into generated code by ordinal:
// append, never reorder.
enum class THTMLBorderStyle : uint8_t { bsNone, bsSingle, bsInSet, bsOutSet, bsDotted, bsDashed };

// A set of border sides: bit 0 left, bit 1 top, bit 2 right, bit 3 bottom.
using THTMLBorderSides = uint8_t;
inline constexpr THTMLBorderSides bsLeft = 1, bsTop = 2, bsRight = 4, bsBottom = 8;
inline constexpr THTMLBorderSides AllBorderSides = bsLeft | bsTop | bsRight | bsBottom;

// The outer rectangle (internal units) after a border change that keeps the
// content area in place. widthDelta 0 means the sides changed: the old
// border of width on oldSides comes off first. Then every edge in sides
// moves outward by width (or by widthDelta). With clampNegative a negative
// width or height becomes 2 pixels (529 units).
TRect BorderChangeBounds(const TRect &bounds, THTMLBorderSides oldSides, THTMLBorderSides sides, int32_t width,
                         int32_t widthDelta, bool clampNegative);

// The smallest size (pixels) that holds the border: its width in whole
// pixels for each bordered side; nothing without a border style.
void BorderMinimumSize(THTMLBorderStyle style, int32_t widthUnits, THTMLBorderSides sides, int &width, int &height);

} // namespace bravel::controls
