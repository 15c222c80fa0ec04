// Background image placement and tiling.
#include "designers/Background.h"

#include <cstdlib>

#include "foundation/BRUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "runtime/catalog/BackgroundPlacement.h"
#include "themes/ThemeReferences.h"

namespace bravel::designers {

namespace {

// A position text: a keyword, a percentage of the free room, or pixels (0
// when not a number).
int32_t Offset(const std::string &text, const char *first, const char *last, int32_t area, int32_t size) {
  if (foundation::IsSameText(text, first))
    return 0;
  // The free room is negative for an image larger than its area, which then hangs over on both
  // sides: area 40 and size 100 give -30.
  if (foundation::IsSameText(text, "Center"))
    return (area - size) / 2;
  if (foundation::IsSameText(text, last))
    return area - size;
  // The percentage is of the free room, not of the area: "25%" with area 200 and size 40 is 160 *
  // 25 / 100 = 40, and "100%" equals the last keyword.
  const bool percent = !text.empty() && text.back() == '%';
  const std::string number = percent ? text.substr(0, text.size() - 1) : text;
  char *end = nullptr;
  const long value = std::strtol(number.c_str(), &end, 10);
  // strtol stops at the first character it can't use, so "12px" is refused as a whole instead of
  // read as 12; a lone "%" leaves an empty number and gives 0 too.
  if (number.empty() || !end || *end != '\0')
    return 0;
  return percent ? int32_t(int64_t(area - size) * value / 100) : int32_t(value);
}

// The largest start not above 0 whose tile still reaches 0.
int32_t RepeatStart(int32_t start, int32_t size) {
  // The remainder takes the sign of start: for size 32, 70 gives 6 and then -26, while -70 gives
  // -6 and 64 gives 0. size must not be 0, which BackgroundTiles rules out beforehand.
  int32_t rest = start % size;
  if (rest > 0)
    rest -= size;
  return rest;
}

// Shifts an unsigned copy, so the byte order does not depend on the machine and negative values
// are well defined: 500 is written as F4 01 00 00, -1 as four FF.
void WriteLE(rtl::TStream &stream, int32_t value) {
  const uint32_t bits = uint32_t(value);
  const unsigned char bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
  stream.WriteBuffer(bytes, 4);
}

void WriteText(rtl::TStream &stream, const std::string &text) {
  WriteLE(stream, int32_t(text.size()));
  if (!text.empty())
    stream.WriteBuffer(text.data(), int32_t(text.size()));
}

// The order of the four texts is part of the stream's form; a reader has to take them in the same
// order.
void WriteImage(rtl::TStream &stream, const TBackgroundImage &image) {
  WriteText(stream, image.FileName);
  WriteText(stream, image.RepeatStyle);
  WriteText(stream, image.XPos);
  WriteText(stream, image.YPos);
}

} // namespace

TBackground::TBackground() : ColorString(std::to_string(controls::clNone)) {
  // The other two images keep the "repeat" of TBackgroundImage; a glare is drawn once unless its
  // file name or the user says otherwise.
  GlareImage.RepeatStyle = "no-repeat";
}

// Heights, transparencies and repeat styles do not count, as they paint nothing by themselves.
bool TBackground::IsDefined() const {
  return CustomImage.IsDefined() || TextureImage.IsDefined() || GlareImage.IsDefined() ||
         GetColor() != controls::clNone;
}

controls::TColor TBackground::GetColor() const {
  return controls::ColorStringToColorDef(ColorString, controls::clNone);
}

// All three images are written even when they have no file name, so the sequence of fields stays
// the same. The colour is normalised on its way out; ColorString itself keeps its text.
void TBackground::WriteToStream(rtl::TStream &stream) const {
  WriteText(stream, NormalisedColorText(ColorString));
  WriteLE(stream, ImageEffectHeight);
  WriteImage(stream, CustomImage);
  WriteImage(stream, TextureImage);
  WriteLE(stream, TextureTransparency);
  WriteImage(stream, GlareImage);
  WriteLE(stream, GlareTransparency);
}

std::string NormalisedColorText(const std::string &text) {
  // Comes first so that a theme reference is never taken for a colour by the tests on its first
  // letters.
  if (themes::IsThemeReference(text))
    return text;
  if (!text.empty() && text[0] == '#')
    return std::to_string(text.size() == 1 ? controls::clNone : controls::HtmlColorToColor(text.substr(1)));
  if (text.size() >= 2 && foundation::IsSameText(text.substr(0, 2), "cl"))
    return controls::ColorNameToRGBText(text);
  return text;
}

// Replaces any repeat style and positions set before, so own values have to be assigned after this
// call.
void SetTextureFileName(TBackgroundImage &image, const std::string &fileName, bool glare) {
  image.FileName = fileName;
  const runtime::TPicturePlacement placement = runtime::PlacementOfPictureName(fileName, glare);
  image.RepeatStyle = placement.RepeatStyle;
  image.XPos = placement.XPos;
  image.YPos = placement.YPos;
}

// Call it before BackgroundTiles, which expects the painted size. A 1 by 300 column with
// "repeat-x" becomes 16 by 300 and fills a width of 1600 with 100 tiles instead of 1600. Plain
// "repeat" leaves the size alone.
void PaintedImageSize(const TBackgroundImage &image, int32_t &width, int32_t &height) {
  if (width == 1 && foundation::IsSameText(image.RepeatStyle, "repeat-x"))
    width = 16;
  if (height == 1 && foundation::IsSameText(image.RepeatStyle, "repeat-y"))
    height = 16;
}

std::vector<TTileRect> BackgroundTiles(const TBackgroundImage &image, int32_t imageWidth, int32_t imageHeight,
                                       int32_t originX, int32_t originY, int32_t areaWidth, int32_t areaHeight,
                                       int32_t clipWidth, int32_t clipHeight) {
  std::vector<TTileRect> tiles;
  // A size of 0 would divide by zero in RepeatStart and keep the loops below from advancing.
  if (!image.IsDefined() || imageWidth <= 0 || imageHeight <= 0)
    return tiles;
  const bool noRepeat = foundation::IsSameText(image.RepeatStyle, "no-repeat");
  const bool repeatX = foundation::IsSameText(image.RepeatStyle, "repeat-x");
  const bool repeatY = foundation::IsSameText(image.RepeatStyle, "repeat-y");
  // Any style text not known here, an empty one included, repeats in both directions.
  const bool both = !noRepeat && !repeatX && !repeatY;
  int32_t startX = originX + Offset(image.XPos, "Left", "Right", areaWidth, imageWidth);
  int32_t startY = originY + Offset(image.YPos, "Top", "Bottom", areaHeight, imageHeight);
  // Along a repeating axis the position only sets the phase: a start of 10 with width 32 becomes
  // -22, so tiles lie at -22, 10, 42 and so on.
  if (both || repeatX)
    startX = RepeatStart(startX, imageWidth);
  if (both || repeatY)
    startY = RepeatStart(startY, imageHeight);
  for (int32_t y = startY; y < clipHeight; y += imageHeight) {
    for (int32_t x = startX; x < clipWidth; x += imageWidth) {
      // Drops a single image that lies wholly left of or above the clip; a repeating axis already
      // starts with a tile that reaches into it.
      if (x + imageWidth > 0 && y + imageHeight > 0)
        tiles.push_back({x, y, imageWidth, imageHeight});
      // An axis that does not repeat gets one pass.
      if (noRepeat || repeatY)
        break;
    }
    if (noRepeat || repeatX)
      break;
  }
  return tiles;
}

} // namespace bravel::designers
