// Subsets of TrueType font files for the PDF writer's Unicode text: the
// glyphs a document uses, at their original glyph ids.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace bravel::runtime::render {

// A TrueType file holding the outlines of the given glyphs (with glyph 0 and
// the parts of composite glyphs) and empty outlines for every other glyph,
// so glyph ids stay as they were; the tables a PDF reader needs for a
// CIDFontType2 font file (head, hhea, maxp, hmtx, loca, glyf, cvt, fpgm,
// prep). Empty when the file is not a TrueType font it can
// read (outlines in another format, damaged tables).
std::string SubsetTrueType(std::string_view font, const std::set<uint16_t> &glyphs);

} // namespace bravel::runtime::render
