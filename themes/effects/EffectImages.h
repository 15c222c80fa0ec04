// The images an effect adds to a document's image bundle: its signature
// and bundle key (identical effects reuse the first one's images), the
// render of each run-time state, and the 5 x 5 slices of a resizable
// effect, shrunk to 1-pixel strips where the background repeats.
#pragma once

#include "themes/effects/ImageBundle.h"
#include "themes/raster/Bitmap32.h"

#include <string>
#include <vector>

namespace bravel::themes::effects {

class TImageEffect;
using raster::TRect;

// One rendered region of an effect before slicing (rectangles in the
// render bitmap's coordinates).
struct TImageSegment {
  TRect ImageRect, SourceRect, ClientRect;
  TRect Margins;      // client minus image rectangle on each side
  TRect SliceMargins; // the crop values, when sliced
  TRect Reserved;     // for effects of several parts
  std::string ImageName, StateName;
  bool Sliced = false;
  bool CropToSource = false;
};

// Compared for equality only: the themed values, the picture when a
// reflection shows it, the text part when drawn, the transformations for
// the size.
std::string EffectSignature(TImageEffect &effect, int width, int height);
// The key that finds identical effects in a bundle: the class, picture,
// repeat, slicing and icon values, then the theme and the signature.
std::string EffectBundleKey(TImageEffect &effect, const std::string &theme, const std::string &signature);

// Slice names "A1" ... "E5": the row's letter, the column's digit.
std::string SliceName(int row, int column);
// The slice rectangle of a row and column (1..5) before clamping: source,
// client and slice margins as the effect's segment has them.
TRect CalcSliceRect(const TRect &source, const TRect &client, const TRect &margins, int row, int column);

// Makes the images of one state of the item: reuses the images of an
// identical effect already in the bundle (copies without bitmaps), else
// renders the effect and adds its whole image and, for a resizable effect,
// its slices. The effect must be set up for the state (values bound).
void GenerateStateImages(TImageEffect &effect, TImageBundle &bundle, TControlStyleDataItem &item,
                         const std::string &imageName, const std::string &state);
// The same for every item of the style data with the item name and the
// theme (ignoring case), each in its own state; bundle rendering is on for
// the duration.
void GenerateImages(TImageEffect &effect, TControlStyleData &data, const std::string &itemName,
                    const std::string &theme);

} // namespace bravel::themes::effects
