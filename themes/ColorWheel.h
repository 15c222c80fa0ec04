// The colour wheel's maths: integer HSV, the wheel's colour circle, the
// harmony angles of the five schemes and the ten theme colours generated
// from a base colour. Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace bravel::themes {

class TColorTheme;

// Hue 0..359 (360 counts as 0), saturation and value 0..255.
struct THsv {
  int Hue = 0, Saturation = 0, Value = 0;
  bool operator==(const THsv &) const = default;
};
// Integer division as the platform's conversion does it.
THsv RGBToHSV(int32_t color);
// The six-sector formula, each sector's result rounded to nearest.
int32_t HSVToRGB(const THsv &hsv);
// The colour with saturation and value replaced.
int32_t Recolor(int32_t color, int saturation, int value);

// The scheme numbers, as the scheme list and the setting hold them.
enum class TColorScheme { csMonochromatic, csContrast, csTriad, csTetrad, csAnalogic };
inline constexpr int ColorSchemeCount = 5;

// The colour at a wheel angle (0..360; 0 and 360 are the same) at that
// value and saturation. The circle runs blue (30), cyan (90), green (150),
// yellow (210), red (270), magenta (330).
int32_t WheelColor(int angle, int value, int saturation);
// The first angle 0..359 whose full colour has the colour's hue; 0 when none.
int WheelAngleOf(int32_t color);
// The further colours of a scheme (0 to 3 angles).
std::vector<int> HarmonyAngles(int angle, TColorScheme scheme);

// The ten theme colours from the base colour (hue, saturation and value
// of the sliders), in slot order ("Page - Dark" first).
std::array<int32_t, 10> GenerateSchemeColors(int hue, int saturation, int value, TColorScheme scheme,
                                             bool alternative);

// The point of the wheel at an angle picked at (dx, dy) from the centre
// (dy upwards); false when both are within 10 pixels of the centre.
bool WheelPickAngle(int dx, int dy, int &angle);
// The hue slider's position for a picked wheel angle.
inline int HueForWheelAngle(int angle) { return angle >= 271 ? 630 - angle : 270 - angle; }

} // namespace bravel::themes
