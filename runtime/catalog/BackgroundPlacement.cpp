/*
 * Derives a picture's tiling and position from its file name alone, testing two-letter corner and
 * centre codes before one-letter edge codes.
 */
#include "runtime/catalog/BackgroundPlacement.h"

#include <cctype>

namespace bravel::runtime {

TPicturePlacement PlacementOfPictureName(const std::string &fileName, bool glare) {
  // The name is cut at its first dot before "_" is sought: "Wood.v2_BC.png" becomes "Wood" and has
  // no code.
  std::string code = fileName.substr(0, fileName.find('.'));
  const size_t underscore = code.find('_');
  code = underscore == std::string::npos ? std::string() : code.substr(underscore + 1);
  for (char &c : code)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  const std::string two = code.substr(0, 2);
  if (two == "BC" || two == "CB")
    return {"no-repeat", "Center", "Bottom"};
  if (two == "TC" || two == "CT")
    return {"no-repeat", "Center", "Top"};
  if (two == "LT" || two == "TL")
    return {"no-repeat", "Left", "Top"};
  if (two == "LB" || two == "BL")
    return {"no-repeat", "Left", "Bottom"};
  // Reached when no pair matched, so "Bar_Top.png" gives "TO" and tiles along the top.
  if (!code.empty() && code[0] == 'T')
    return {"repeat-x", "Left", "Top"};
  if (!code.empty() && code[0] == 'B')
    return {"repeat-x", "Left", "Bottom"};
  if (!code.empty() && code[0] == 'R')
    return {"repeat-y", "Right", "Top"};
  if (!code.empty() && code[0] == 'L')
    return {"repeat-y", "Left", "Top"};
  return {glare ? "no-repeat" : "repeat", "Left", "Top"};
}

} // namespace bravel::runtime
