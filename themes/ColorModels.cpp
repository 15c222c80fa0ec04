// Colour models of the colour pickers and the web colour dialog's state.
#include "themes/ColorModels.h"

#include "themes/Themes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bravel::themes {

int TAdobeColors::RoundHalfUp(double x) {
  const long long whole = static_cast<long long>(x);
  const long long hundredths = static_cast<long long>(100 * x);
  return static_cast<int>(whole + (hundredths % 100 >= 50 ? 1 : 0));
}

double TAdobeColors::Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// Each sixth of the hue circle holds one channel at max, one at min and moves the third between
// them. 1530 is 6 * 255, so a whole sixth covers exactly max - min. With saturation and brightness
// 1, hue 0.1 gives 0.1 * 1530 = 153, so red 255, green 153, blue 0.
int32_t TAdobeColors::HsbToColor(const THsb &hsb) {
  const double h = hsb.Hue;
  const int max = RoundHalfUp(hsb.Brightness * 255);
  const int min = RoundHalfUp((1 - hsb.Saturation) * hsb.Brightness * 255);
  const double d = (max - min) / 255.0;
  if (h >= 0 && h <= 1.0 / 6)
    return MakeRGB(max, RoundHalfUp(d * h * 1530 + min), min);
  if (h <= 2.0 / 6)
    return MakeRGB(RoundHalfUp(max - d * (h - 1.0 / 6) * 1530), max, min);
  if (h <= 3.0 / 6)
    return MakeRGB(min, max, RoundHalfUp(min + d * (h - 2.0 / 6) * 1530));
  if (h <= 4.0 / 6)
    return MakeRGB(min, RoundHalfUp(max - d * (h - 3.0 / 6) * 1530), max);
  if (h <= 5.0 / 6)
    return MakeRGB(RoundHalfUp(min + d * (h - 4.0 / 6) * 1530), min, max);
  if (h <= 1)
    return MakeRGB(max, min, RoundHalfUp(max - d * (h - 5.0 / 6) * 1530));
  // A hue above 1 matches none of the sixths and gives black.
  return 0;
}

// Hue is worked out in degrees from the largest channel and divided by 360; red wins a tie. A grey
// has no hue to compute, so it keeps THsb's initial value.
THsb TAdobeColors::ColorToHsb(int32_t color) {
  const int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
  const int max = std::max({r, g, b}), min = std::min({r, g, b});
  THsb hsb;
  hsb.Brightness = max / 255.0;
  hsb.Saturation = max == 0 ? 0 : double(max - min) / max;
  if (max != min) {
    const double s = 60.0 / (max - min);
    // The added 1 keeps hues between magenta and red positive: 255, 0, 255 gives -60 / 360 + 1 =
    // 5/6.
    if (r == max)
      hsb.Hue = (g - b) * s / 360 + (g < b ? 1 : 0);
    else if (g == max)
      hsb.Hue = ((b - r) * s + 120) / 360;
    else
      hsb.Hue = ((r - g) * s + 240) / 360;
  }
  hsb.Hue = Clamp01(hsb.Hue);
  hsb.Saturation = Clamp01(hsb.Saturation);
  hsb.Brightness = Clamp01(hsb.Brightness);
  return hsb;
}

// Black is the smallest of the three inks and isn't subtracted from them, so cyan, magenta and
// yellow alone still describe the colour and CmyToColor can ignore Black.
TCmyk TAdobeColors::ColorToCmyk(int32_t color) {
  TCmyk cmyk;
  cmyk.Cyan = Clamp01((255 - RedOf(color)) / 255.0);
  cmyk.Magenta = Clamp01((255 - GreenOf(color)) / 255.0);
  cmyk.Yellow = Clamp01((255 - BlueOf(color)) / 255.0);
  cmyk.Black = std::max(0.0, std::min({cmyk.Cyan, cmyk.Magenta, cmyk.Yellow}));
  return cmyk;
}

int32_t TAdobeColors::CmyToColor(const TCmyk &cmyk) {
  return MakeRGB(RoundHalfUp(255 - cmyk.Cyan * 255), RoundHalfUp(255 - cmyk.Magenta * 255),
                 RoundHalfUp(255 - cmyk.Yellow * 255));
}

int32_t TAdobeColors::WebSafeColor(int32_t color) {
  // Integer division picks the nearest multiple of 51: 25 goes to 0, 26 to 51.
  auto snap = [](int c) { return (c + 25) / 51 * 51; };
  return MakeRGB(snap(RedOf(color)), snap(GreenOf(color)), snap(BlueOf(color)));
}

const TAdobeColors &AdobeColors() {
  static const TAdobeColors colors;
  return colors;
}

// ---- the web colour dialog's state ----

namespace {

// The edits' reading: digits as a number, anything else 0.
long ReadNumber(const std::string &text) {
  char *end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole text has to be used up, so "12a" gives 0. strtol does accept leading blanks and a
  // sign, so "-5" gives -5.
  if (text.empty() || end == text.c_str() || *end != '\0')
    return 0;
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace

// Reads up to three pairs, with or without '#'. Missing pairs stay 0, and a pair with a bad digit
// becomes 0 by itself: "FF8" gives 255, 0, 0.
int32_t HexColorToColor(const std::string &text) {
  const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  int parts[3] = {0, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    if (digits.size() < 2 * i + 2)
      break;
    const int high = HexDigit(digits[2 * i]), low = HexDigit(digits[2 * i + 1]);
    parts[i] = high < 0 || low < 0 ? 0 : high * 16 + low;
  }
  return MakeRGB(parts[0], parts[1], parts[2]);
}

void TWebColorModel::SetColor(int32_t color) {
  FColor = int32_t(ColorToRGB(color));
  FStart = FColor;
  FHsb = TAdobeColors::ColorToHsb(FColor);
  FCmyk = TAdobeColors::ColorToCmyk(FColor);
}

// Keeps the given values instead of deriving them from the rounded colour, so the hue survives
// while saturation or brightness is 0. With FWebSafe set the colour snaps, but FHsb doesn't.
void TWebColorModel::FromHsb(const THsb &hsb) {
  FHsb = hsb;
  FColor = TAdobeColors::HsbToColor(hsb);
  if (FWebSafe)
    FColor = TAdobeColors::WebSafeColor(FColor);
  FCmyk = TAdobeColors::ColorToCmyk(FColor);
}

void TWebColorModel::FromColor(int32_t color) {
  FColor = color & 0xFFFFFF;
  FHsb = TAdobeColors::ColorToHsb(FColor);
  FCmyk = TAdobeColors::ColorToCmyk(FColor);
}

// Expects FCmyk to be changed already and leaves it as it is; deriving it again from the rounded
// colour could move the numbers just entered.
void TWebColorModel::FromCmy() {
  FColor = TAdobeColors::CmyToColor(FCmyk);
  FHsb = TAdobeColors::ColorToHsb(FColor);
}

void TWebColorModel::EditChanged(TField field, const std::string &text) {
  // The web field holds hex digits, so it has to be handled before the text is read as a decimal
  // number.
  if (field == fWeb) {
    FromColor(HexColorToColor(text));
    return;
  }
  const long value = ReadNumber(text);
  THsb hsb = FHsb;
  int r = RedOf(FColor), g = GreenOf(FColor), b = BlueOf(FColor);
  // Red, green and blue wrap instead of being clamped: 300 gives 44 and -1 gives 255.
  const int byte = int(((value % 256) + 256) % 256);
  switch (field) {
  case fHue:
    hsb.Hue = TAdobeColors::Clamp01(value / 360.0);
    FromHsb(hsb);
    return;
  case fSaturation:
    hsb.Saturation = TAdobeColors::Clamp01(value / 100.0);
    FromHsb(hsb);
    return;
  case fBrightness:
    hsb.Brightness = TAdobeColors::Clamp01(value / 100.0);
    FromHsb(hsb);
    return;
  case fRed:
    r = byte;
    break;
  case fGreen:
    g = byte;
    break;
  case fBlue:
    b = byte;
    break;
  case fCyan:
    FCmyk.Cyan = TAdobeColors::Clamp01(value / 100.0);
    FromCmy();
    return;
  case fMagenta:
    FCmyk.Magenta = TAdobeColors::Clamp01(value / 100.0);
    FromCmy();
    return;
  case fYellow:
    FCmyk.Yellow = TAdobeColors::Clamp01(value / 100.0);
    FromCmy();
    return;
  case fBlack:
    // Only the field is stored, since the colour doesn't depend on Black.
    FCmyk.Black = TAdobeColors::Clamp01(value / 100.0);
    return;
  case fWeb:
  case FieldCount:
    return;
  }
  FromColor(MakeRGB(r, g, b));
}

std::string TWebColorModel::FieldText(TField field) const {
  auto percent = [](double v) { return std::to_string(TAdobeColors::RoundHalfUp(v * 100)); };
  switch (field) {
  case fHue:
    return std::to_string(TAdobeColors::RoundHalfUp(FHsb.Hue * 360));
  case fSaturation:
    return percent(FHsb.Saturation);
  case fBrightness:
    return percent(FHsb.Brightness);
  case fRed:
    return std::to_string(RedOf(FColor));
  case fGreen:
    return std::to_string(GreenOf(FColor));
  case fBlue:
    return std::to_string(BlueOf(FColor));
  case fCyan:
    return percent(FCmyk.Cyan);
  case fMagenta:
    return percent(FCmyk.Magenta);
  case fYellow:
    return percent(FCmyk.Yellow);
  case fBlack:
    return percent(FCmyk.Black);
  case fWeb: {
    // Six digits and the terminator need seven bytes.
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", RedOf(FColor), GreenOf(FColor), BlueOf(FColor));
    return text;
  }
  case FieldCount:
    break;
  }
  return {};
}

} // namespace bravel::themes
