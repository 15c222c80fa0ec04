// Background images of documents and bands: their placement and tiling
// (the rules of style-sheet background properties) and the placement codes
// in the names of texture and glare files. No Qt; painters draw the tiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/ColorTexts.h"

namespace bravel::rtl {
class TStream;
}

namespace bravel::designers {

struct TTileRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TTileRect &) const = default;
};

// One image of a background: "repeat", "no-repeat", "repeat-x" or
// "repeat-y"; "Left", "Center", "Right" (or "Top", "Center", "Bottom"), a
// number of pixels or a percentage.
struct TBackgroundImage {
  std::string FileName;
  std::string RepeatStyle = "repeat";
  std::string XPos = "Left";
  std::string YPos = "Top";
  bool IsDefined() const { return !FileName.empty(); }
};

// What fills the area behind a document or band: a colour text and up to
// three images (a picture of the developer's, a texture and a glare, the
// last two drawn with a transparency of 0 to 100).
struct TBackground {
  TBackground();

  // Any image, or a colour other than none.
  bool IsDefined() const;
  controls::TColor GetColor() const;
  void SetColorNumber(controls::TColor color) { ColorString = std::to_string(color); }
  // The application's resource form: the normalised colour text, the
  // image-effect height, each image's file name, repeat style and
  // positions, the texture's and the glare's transparency after theirs.
  // Integers 32-bit little-endian; a text as its byte length and bytes.
  void WriteToStream(rtl::TStream &stream) const;

  // Positive: the height of the application's image-effect band from the
  // top; negative: from the bottom; 0: none.
  int32_t ImageEffectHeight = 500;
  TBackgroundImage CustomImage;
  TBackgroundImage TextureImage;
  int32_t TextureTransparency = 50;
  TBackgroundImage GlareImage;
  int32_t GlareTransparency = 50;
  std::string ColorString;
};

// A colour text as resources keep it: a theme reference as it is, "#RRGGBB"
// and colour names ("clRed") as decimal numbers ("#" alone: no colour),
// anything else as it is.
std::string NormalisedColorText(const std::string &text);

// The placement a texture or glare file name asks for: the two letters
// after its first "_" (before the extension), e.g. "Wood_BC.png" centred at
// the bottom, "Bar_T.png" repeated along the top. Stores the name.
void SetTextureFileName(TBackgroundImage &image, const std::string &fileName, bool glare);

// The size an image is painted at: a one-pixel column repeated
// horizontally (or a one-pixel row repeated vertically) is widened to 16.
void PaintedImageSize(const TBackgroundImage &image, int32_t &width, int32_t &height);

// The tiles of an image of the given (painted) size placed in an area at
// origin, those reaching into the clip (0, 0, clipWidth, clipHeight), in
// painting order. Pixels at zoom 1.
std::vector<TTileRect> BackgroundTiles(const TBackgroundImage &image, int32_t imageWidth, int32_t imageHeight,
                                       int32_t originX, int32_t originY, int32_t areaWidth, int32_t areaHeight,
                                       int32_t clipWidth, int32_t clipHeight);

} // namespace bravel::designers
