// A plain-text description of image effects, as the check tool, the
// benchmarks and the tests write their fixtures:
//
//   [name]
//   Size=120,32
//   Properties=Color=15790320;BorderWidth=265;BorderStyle=bsSingle
//   Transform=RoundCornersTransform:Radius=6,FixedRadius=True
//   Text=OK
//   Font=Arial,9,1,0            (name, size in points, style bits, colour)
//   TextAlign=2,2               (horizontal, vertical)
//   LetterSpacing=3
//   WordWrap=1
//   Draft=1
//
// Blank lines and lines starting with "#" are skipped.
#pragma once

#include "themes/effects/ImageEffect.h"

#include <string>
#include <utility>
#include <vector>

namespace bravel::themes::effects {

struct TEffectDescription {
  std::string Name;
  int Width = 0, Height = 0;
  std::vector<std::pair<std::string, std::string>> Properties;
  // Transform name and its "Param=value" settings.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> Transforms;
  bool HasText = false;
  TEffectFont Font;
  std::string Text;
  int TextAlignment = 0, VerticalAlign = 0, LetterSpacing = 0;
  bool WordWrap = false, Multiline = false, Draft = false;
  // The line of the first mistake, 0 when none.
  int ErrorLine = 0;
};

// Reads every description of the text; a line that cannot be read sets
// ErrorLine of the description it belongs to.
std::vector<TEffectDescription> ParseEffectDescriptions(const std::string &text);
// Sets up the effect (client rectangle at 0, 0) from a description. An
// unknown transform name is kept; an unknown parameter name is appended.
void ApplyEffectDescription(TImageEffect &effect, const TEffectDescription &description);

} // namespace bravel::themes::effects
