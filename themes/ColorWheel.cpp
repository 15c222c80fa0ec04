// The colour wheel's maths and the theme colour-scheme generation.
#include "themes/ColorWheel.h"

#include "themes/ColorModels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bravel::themes {

namespace {

// Rounding to nearest, halves to the even neighbour.
int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// Angles stay within 0..360: 90 gives 270 and 270 gives 90, while 180 gives 360 rather than 0,
// which WheelColor treats alike.
int Complement(int x) { return x <= 180 ? x + 180 : x - 180; }

} // namespace

THsv RGBToHSV(int32_t color) {
  const int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
  const int max = std::max({r, g, b}), min = std::min({r, g, b});
  THsv hsv;
  hsv.Value = max;
  // With unequal components this is at least 1, since max is at most 255. Saturation 0 therefore
  // means grey, and the early return keeps d below from being 0.
  hsv.Saturation = max == 0 ? 0 : (max - min) * 255 / max;
  if (hsv.Saturation == 0)
    return hsv;
  const int d = max - min;
  if (r == max)
    hsv.Hue = (g - b) * 60 / d;
  else if (g == max)
    hsv.Hue = (b - r) * 60 / d + 120;
  else
    hsv.Hue = (r - g) * 60 / d + 240;
  // Just the red branch can go negative: magenta (255, 0, 255) gives -255 * 60 / 255 = -60, which
  // becomes 300.
  if (hsv.Hue < 0)
    hsv.Hue += 360;
  return hsv;
}

int32_t HSVToRGB(const THsv &hsv) {
  const int v = std::clamp(hsv.Value, 0, 255), s = std::clamp(hsv.Saturation, 0, 255);
  if (s == 0)
    return MakeRGB(v, v, v);
  // The remainder keeps the sign of the hue, so -30 stays -30 here and needs the added 360 to land
  // at 330.
  int hue = hsv.Hue % 360;
  if (hue < 0)
    hue += 360;
  const int sector = hue / 60;
  // f is the position within the sector. Hue 30 at full saturation and value has f = 0.5, p = 0
  // and t = 127.5 rounded to 128, giving (255, 128, 0).
  const double f = (hue % 60) / 60.0;
  const int p = RoundEven(v * (255 - s) / 255.0);
  const int q = RoundEven(v * (255 - s * f) / 255.0);
  const int t = RoundEven(v * (255 - s * (1 - f)) / 255.0);
  switch (sector) {
  case 0:
    return MakeRGB(v, t, p);
  case 1:
    return MakeRGB(q, v, p);
  case 2:
    return MakeRGB(p, v, t);
  case 3:
    return MakeRGB(p, q, v);
  case 4:
    return MakeRGB(t, p, v);
  default:
    return MakeRGB(v, p, q);
  }
}

int32_t Recolor(int32_t color, int saturation, int value) {
  THsv hsv = RGBToHSV(color);
  hsv.Saturation = saturation;
  hsv.Value = value;
  return HSVToRGB(hsv);
}

// Each third of the circle holds one component at 255 while the other two cross over 120 degrees.
// Angle 30 gives (128, 128, 255), a pale blue; Recolor keeps just its hue, so the result is pure
// blue at the wanted saturation and value.
int32_t WheelColor(int angle, int value, int saturation) {
  int red, green, blue;
  if (angle <= 90 || angle > 330) {
    const int b = angle <= 90 ? angle + 30 : angle - 330;
    red = RoundEven(std::abs(b - 120) * 255 / 120.0);
    green = RoundEven(b * 255 / 120.0);
    blue = 255;
  } else if (angle <= 210) {
    const int b = angle - 90;
    red = RoundEven(b * 255 / 120.0);
    green = 255;
    blue = RoundEven(std::abs(b - 120) * 255 / 120.0);
  } else {
    const int b = angle - 210;
    red = 255;
    green = RoundEven(std::abs(b - 120) * 255 / 120.0);
    blue = RoundEven(b * 255 / 120.0);
  }
  return Recolor(MakeRGB(red, green, blue), saturation, value);
}

// Tries the angles in turn and compares whole-degree hues, so the colour's own saturation and
// value don't matter. A grey has hue 0 and gets 270, the angle of red.
int WheelAngleOf(int32_t color) {
  const int hue = RGBToHSV(color).Hue;
  for (int angle = 0; angle < 360; ++angle)
    if (RGBToHSV(WheelColor(angle, 255, 255)).Hue == hue)
      return angle;
  return 0;
}

// The order of the angles counts: GenerateSchemeColors makes them its bases B, C and D. Tetrad at
// 30 gives 345, 210 and 165, two opposite pairs 45 degrees apart.
std::vector<int> HarmonyAngles(int a, TColorScheme scheme) {
  switch (scheme) {
  case TColorScheme::csMonochromatic:
    return {};
  case TColorScheme::csContrast:
    return {a >= 180 ? a - 180 : a + 180};
  case TColorScheme::csTriad:
    if (a < 120)
      return {a + 240, a + 120};
    if (a < 240)
      return {a + 120, a - 120};
    return {a - 240, a - 120};
  case TColorScheme::csTetrad: {
    const int first = a < 46 ? a + 315 : a - 45;
    return {first, Complement(a), Complement(first)};
  }
  case TColorScheme::csAnalogic:
    if (a < 30)
      return {a + 330, a + 30};
    if (a <= 330)
      return {a - 30, a + 30};
    return {a - 330, a - 30};
  }
  return {};
}

// Base A keeps the sliders' saturation and value, the harmony bases are taken at full strength.
// Recolor replaces both, so shades 1 to 9 depend on the hue alone: shade 1 has saturation 25 and
// value 240, shade 9 has 225 and 120.
std::array<int32_t, 10> GenerateSchemeColors(int hue, int saturation, int value, TColorScheme scheme,
                                             bool alternative) {
  const int32_t base = HSVToRGB({hue % 360, saturation, value});
  const std::vector<int> angles = HarmonyAngles(WheelAngleOf(base), scheme);
  // Bases A to D, each with its shades 0 to 9 (0 the base itself).
  std::array<std::array<int32_t, 10>, 4> shades{};
  std::array<int32_t, 4> bases{base, 0, 0, 0};
  for (size_t i = 0; i < angles.size(); ++i)
    bases[i + 1] = WheelColor(angles[i], 255, 255);
  // Runs once more than there are angles, for base A. Bases a scheme doesn't have stay 0, so a
  // case below may read just those its scheme fills.
  for (size_t i = 0; i <= angles.size(); ++i) {
    shades[i][0] = bases[i];
    for (int k = 1; k <= 9; ++k)
      shades[i][size_t(k)] = Recolor(bases[i], 25 * k, 255 - 15 * k);
  }
  const auto &A = shades[0], &B = shades[1], &C = shades[2], &D = shades[3];
  std::array<int32_t, 10> slots{};
  slots[0] = Recolor(A[0], 30, 150);
  slots[1] = Recolor(A[0], 15, 255);
  slots[2] = A[8];
  slots[3] = A[0];
  switch (scheme) {
  case TColorScheme::csMonochromatic:
    slots[4] = A[5], slots[5] = A[2], slots[6] = A[6], slots[7] = A[4];
    slots[8] = Recolor(A[0], 255, 255), slots[9] = Recolor(A[0], 128, 255);
    break;
  case TColorScheme::csContrast:
    slots[4] = B[5], slots[5] = B[2], slots[6] = A[6], slots[7] = A[4];
    slots[8] = Recolor(A[0], 255, 255), slots[9] = Recolor(B[0], 255, 255);
    break;
  case TColorScheme::csTriad:
  case TColorScheme::csAnalogic:
    slots[4] = B[5], slots[5] = B[2], slots[6] = C[6], slots[7] = C[4];
    slots[8] = Recolor(B[0], 255, 255), slots[9] = Recolor(C[0], 255, 255);
    break;
  case TColorScheme::csTetrad:
    slots[4] = B[5], slots[5] = B[2], slots[6] = C[6], slots[7] = C[4];
    slots[8] = Recolor(B[0], 255, 255), slots[9] = Recolor(D[0], 255, 255);
    break;
  }
  if (alternative) {
    std::swap(slots[0], slots[1]);
    std::swap(slots[2], slots[3]);
    std::swap(slots[4], slots[5]);
    if (scheme == TColorScheme::csMonochromatic)
      slots[6] = A[3];
  }
  return slots;
}

// The dead zone is a square: (11, 0) already counts as a pick. On false the angle is left
// untouched.
bool WheelPickAngle(int dx, int dy, int &angle) {
  if (std::abs(dx) < 11 && std::abs(dy) < 11)
    return false;
  // Handled first because the slope below divides by dx.
  if (dx == 0) {
    angle = dy > 0 ? 90 : 270;
    return true;
  }
  if (dy == 0) {
    angle = dx > 0 ? 0 : 180;
    return true;
  }
  // t is the angle to the horizontal, 0..90, which the signs then place in a quadrant: (-20, 20)
  // gives 45 and so 135. Just below the right-hand axis t can round to 0 and the result is 360.
  const int t = RoundEven(std::atan(std::abs(double(dy) / dx)) * 180 / 3.14159265);
  if (dx > 0 && dy > 0)
    angle = t;
  else if (dx < 0 && dy >= 0)
    angle = 180 - t;
  else if (dx < 0 && dy < 0)
    angle = 180 + t;
  else
    angle = 360 - t;
  return true;
}

} // namespace bravel::themes
