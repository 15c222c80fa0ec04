// Where a texture or glare picture goes and how it tiles, as its file
// name says: the two letters after its first "_" (before the extension),
// e.g. "Wood_BC.png" centred at the bottom, "Bar_T.png" repeated along the
// top. The designers draw by it and the build tells the run time by it.
#pragma once

#include <string>

namespace bravel::runtime {

struct TPicturePlacement {
  std::string RepeatStyle, XPos, YPos;
};

// Without a code a texture repeats and a glare stands once, at the top
// left.
TPicturePlacement PlacementOfPictureName(const std::string &fileName, bool glare);

} // namespace bravel::runtime
