// The colour models, the web colour dialog's state and the colour wheel's
// scheme generation, checked against Python's colorsys where it applies.
#include "themes/ColorModels.h"
#include "themes/ColorWheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace bravel::themes {
namespace {

using C = TAdobeColors;

// Pins down exact results from three layers of colour code: the static conversions of
// TAdobeColors, the edit fields of TWebColorModel, and the integer HSV and wheel angle functions.
// HSB and CMYK parts run from 0 to 1, while the wheel code takes hue in degrees and saturation and
// value from 0 to 255. Tables of cases put inputs on both sides of a limit, so a changed rounding
// rule shows up at once. The first dialog test keeps one model throughout, so its edits depend on
// their order.
TEST(TAdobeColors, RoundsHalfUpByHundredths) {
  const struct {
    double x;
    // 2.5 giving 3 rules out rounding halves to even, which would give 2.
    int expected;
  } cases[] = {{127.5, 128}, {127.49, 127}, {2.5, 3}, {2.49, 2}, {0, 0}, {254.999, 255}, {0.29, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(C::RoundHalfUp(c.x), c.expected);
  }
}

// colorsys_grid.txt is written by colorsys_grid.py beside it.
TEST(TAdobeColors, AgreesWithColorsysOnAGrid) {
  std::ifstream in(std::string(BRAVEL_TEST_DATA) + "/colors/colorsys_grid.txt");
  ASSERT_TRUE(in) << "colorsys_grid.txt";
  std::string line;
  int rgbRows = 0, hsvRows = 0;
  while (std::getline(in, line)) {
    SCOPED_TRACE(line);
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "rgb") {
      int r, g, b;
      double h, s, v;
      fields >> r >> g >> b >> h >> s >> v;
      const int32_t color = MakeRGB(r, g, b);
      const THsb hsb = C::ColorToHsb(color);
      EXPECT_NEAR(hsb.Hue, h, 1e-9);
      EXPECT_NEAR(hsb.Saturation, s, 1e-9);
      EXPECT_NEAR(hsb.Brightness, v, 1e-9);
      // Back to the same colour.
      EXPECT_EQ(C::HsbToColor(hsb), color);
      ++rgbRows;
    } else if (kind == "hsv") {
      double h, s, v, r, g, b;
      fields >> h >> s >> v >> r >> g >> b;
      const int32_t color = C::HsbToColor({h, s, v});
      // The expected channels are read as doubles but the colour holds whole numbers, so a
      // difference of up to 1 is accepted here, against 1e-9 for the unrounded HSB parts above.
      EXPECT_NEAR(RedOf(color), r, 1.0);
      EXPECT_NEAR(GreenOf(color), g, 1.0);
      EXPECT_NEAR(BlueOf(color), b, 1.0);
      ++hsvRows;
    }
  }
  // The loop skips rows of an unknown kind and checks nothing in an empty file. These minimum
  // counts keep the test from passing without data.
  EXPECT_GT(rgbRows, 800);
  EXPECT_GT(hsvRows, 400);
}

TEST(TAdobeColors, EdgesOfTheModels) {
  // Hue 0 and hue 1 are the same red, so 1 is still a valid input; beyond it the result is colour
  // 0, not a hue wrapped round to 0.01.
  EXPECT_EQ(C::HsbToColor({0, 1, 1}), MakeRGB(255, 0, 0));
  EXPECT_EQ(C::HsbToColor({1, 1, 1}), MakeRGB(255, 0, 0));
  EXPECT_EQ(C::HsbToColor({1.01, 1, 1}), 0);
  // Equal channels have no hue of their own, so both hue and saturation must come out as exactly
  // 0.
  const THsb grey = C::ColorToHsb(MakeRGB(90, 90, 90));
  EXPECT_EQ(grey.Hue, 0);
  EXPECT_EQ(grey.Saturation, 0);

  const TCmyk white = C::ColorToCmyk(MakeRGB(255, 255, 255));
  EXPECT_EQ(white.Cyan + white.Magenta + white.Yellow + white.Black, 0);
  const TCmyk black = C::ColorToCmyk(0);
  EXPECT_EQ(black.Cyan + black.Magenta + black.Yellow + black.Black, 4);
  // The plain complements, not reduced by black.
  const TCmyk some = C::ColorToCmyk(MakeRGB(51, 102, 204));
  // A part is 1 - channel / 255: cyan is 1 - 51/255 = 204/255 and yellow 1 - 204/255 = 51/255.
  // Black equals the smallest of the three, here yellow.
  EXPECT_DOUBLE_EQ(some.Cyan, 204 / 255.0);
  EXPECT_DOUBLE_EQ(some.Yellow, 51 / 255.0);
  EXPECT_DOUBLE_EQ(some.Black, 51 / 255.0);
  // Black is passed as 1 and the colour still comes back, so the conversion must ignore that part.
  EXPECT_EQ(C::CmyToColor({some.Cyan, some.Magenta, some.Yellow, 1}), MakeRGB(51, 102, 204));

  const struct {
    // Channels snap to the nearest multiple of 51, with the switch halfway between two steps: 25.5
    // lies between 25 and 26, 76.5 between 76 and 77.
    int in, out;
  } snaps[] = {{0, 0}, {25, 0}, {26, 51}, {76, 51}, {77, 102}, {127, 102}, {128, 153},
               {178, 153}, {179, 204}, {229, 204}, {230, 255}, {255, 255}};
  for (const auto &s : snaps) {
    SCOPED_TRACE(s.in);
    EXPECT_EQ(C::WebSafeColor(MakeRGB(s.in, 0, s.in)), MakeRGB(s.out, 0, s.out));
  }
}

TEST(TWebColorModel, EditsAsTheDialogReadsThem) {
  TWebColorModel model;
  model.SetColor(MakeRGB(10, 20, 30));
  EXPECT_EQ(model.StartColor(), MakeRGB(10, 20, 30));

  // A red of 300 is taken modulo 256.
  model.EditChanged(TWebColorModel::fRed, "300");
  EXPECT_EQ(RedOf(model.Color()), 44);
  // 2C is 44, 14 is 20 and 1E is 30: editing red leaves green and blue alone, and the fields show
  // the reduced value instead of the typed 300.
  EXPECT_EQ(model.FieldText(TWebColorModel::fWeb), "2C141E");
  EXPECT_EQ(model.FieldText(TWebColorModel::fRed), "44");

  // A hue above 360 is the full hue.
  model.EditChanged(TWebColorModel::fHue, "400");
  EXPECT_EQ(model.FieldText(TWebColorModel::fHue), "360");

  // Text that is not a number reads as 0.
  model.EditChanged(TWebColorModel::fBrightness, "x1");
  EXPECT_EQ(model.Color(), 0);

  // The web text with or without "#", in either case.
  for (const char *text : {"00FF00", "#00ff00", "#00Ff00"}) {
    SCOPED_TRACE(text);
    model.EditChanged(TWebColorModel::fWeb, text);
    EXPECT_EQ(model.Color(), MakeRGB(0, 255, 0));
  }
  // A pair that is not hexadecimal counts as 0 without spoiling the others: zz gives red 0, while
  // 80 still gives green 128.
  model.EditChanged(TWebColorModel::fWeb, "#zz8000");
  EXPECT_EQ(model.Color(), MakeRGB(0, 128, 0));

  // Black alone changes no colour; cyan is the complement of red.
  model.FromColor(MakeRGB(100, 150, 200));
  model.EditChanged(TWebColorModel::fBlack, "80");
  EXPECT_EQ(model.Color(), MakeRGB(100, 150, 200));
  model.EditChanged(TWebColorModel::fCyan, "100");
  EXPECT_EQ(model.Color(), MakeRGB(0, 150, 200));
  // The typed 80 survives the cyan edit. Worked out from the new colour it would be about 22,
  // since 1 - 200/255 is 0.216.
  EXPECT_EQ(model.FieldText(TWebColorModel::fBlack), "80");
}

TEST(TWebColorModel, WebSafeSnapsOnlyWhatThePickersGive) {
  TWebColorModel model;
  model.SetWebSafe(true);
  model.SetColor(0);
  model.EditChanged(TWebColorModel::fRed, "100");
  // A typed value is kept as it is even in web safe mode; snapped, 100 would have become 102.
  EXPECT_EQ(RedOf(model.Color()), 100);
  // Unsnapped, this is about (230, 165, 69), none of them a multiple of 51, so the check below
  // fails if the snapping is lost.
  model.FromHsb({0.1, 0.7, 0.9});
  for (int c : {RedOf(model.Color()), GreenOf(model.Color()), BlueOf(model.Color())})
    EXPECT_EQ(c % 51, 0);
}

TEST(ColorWheel, IntegerHsvAndTheWheelCircle) {
  EXPECT_EQ(RGBToHSV(MakeRGB(255, 0, 0)), (THsv{0, 255, 255}));
  EXPECT_EQ(RGBToHSV(MakeRGB(0, 0, 0)), (THsv{0, 0, 0}));
  // In whole numbers the hue is 60 * (0 - 128) / 255 = -30, and a negative hue gains 360, giving
  // 330.
  EXPECT_EQ(RGBToHSV(MakeRGB(255, 0, 128)), (THsv{330, 255, 255}));
  // Integer division: a hue just below 0 is 0.
  EXPECT_EQ(RGBToHSV(MakeRGB(255, 0, 1)).Hue, 0);
  EXPECT_EQ(HSVToRGB({360, 255, 255}), MakeRGB(255, 0, 0));
  EXPECT_EQ(HSVToRGB({120, 255, 255}), MakeRGB(0, 255, 0));

  EXPECT_EQ(WheelColor(0, 255, 255), WheelColor(360, 255, 255));
  // Red sits at 270; the circle's landmarks.
  const struct {
    // The angle runs against the hue: hue = 270 - angle, plus 360 when negative. Blue, hue 240,
    // sits at 30; magenta sits at 330, as 270 - 330 = -60 becomes 300.
    int angle;
    int32_t color;
  } marks[] = {{270, MakeRGB(255, 0, 0)}, {30, MakeRGB(0, 0, 255)}, {150, MakeRGB(0, 255, 0)},
               {90, MakeRGB(0, 255, 255)}, {210, MakeRGB(255, 255, 0)}, {330, MakeRGB(255, 0, 255)}};
  for (const auto &m : marks) {
    SCOPED_TRACE(m.angle);
    EXPECT_EQ(WheelColor(m.angle, 255, 255), m.color);
  }
  EXPECT_EQ(WheelAngleOf(MakeRGB(255, 0, 0)), 270);
  // A duller red has the same angle, because only the hue counts.
  EXPECT_EQ(WheelAngleOf(MakeRGB(200, 40, 40)), 270);
}

TEST(ColorWheel, HarmonyAnglesOfTheFiveSchemes) {
  using S = TColorScheme;
  const struct {
    int angle;
    S scheme;
    // The order of the angles matters, as whole vectors are compared. A triad at 100 lists the
    // angle 120 below first (340, then 220), while at 200 the one 120 above comes first (320, then
    // 80). A tetrad at 30 gives 30 - 45 = 345, the opposite 210, and 210 - 45 = 165.
    std::vector<int> expected;
  } cases[] = {
      {100, S::csMonochromatic, {}},
      {100, S::csContrast, {280}},       {200, S::csContrast, {20}},
      {100, S::csTriad, {340, 220}},     {200, S::csTriad, {320, 80}},   {300, S::csTriad, {60, 180}},
      {30, S::csTetrad, {345, 210, 165}}, {100, S::csTetrad, {55, 280, 235}},
      {10, S::csAnalogic, {340, 40}},    {100, S::csAnalogic, {70, 130}}, {340, S::csAnalogic, {10, 310}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angle);
    SCOPED_TRACE(int(c.scheme));
    EXPECT_EQ(HarmonyAngles(c.angle, c.scheme), c.expected);
  }
}

TEST(ColorWheel, GeneratedSchemes) {
  const int hue = 200, saturation = 130, value = 220;
  const int32_t base = HSVToRGB({hue, saturation, value});
  const auto mono = GenerateSchemeColors(hue, saturation, value, TColorScheme::csMonochromatic, false);
  // Page - Light is the base at saturation 15 and value 255.
  EXPECT_EQ(mono[1], Recolor(base, 15, 255));
  EXPECT_EQ(mono[3], base);
  EXPECT_EQ(mono[2], Recolor(base, 200, 135));
  // Every colour keeps the base hue (within the integer rounding).
  for (int32_t color : mono) {
    const THsv hsv = RGBToHSV(color);
    // Near grey, one step in a channel moves the integer hue a long way, so pale colours such as
    // entry 1, with saturation 15, are left out.
    if (hsv.Saturation > 20) {
      EXPECT_NEAR(hsv.Hue, hue, 2) << std::hex << color;
    }
  }
  // Alternative swaps the pairs; twice is the first assignment.
  const auto alt = GenerateSchemeColors(hue, saturation, value, TColorScheme::csMonochromatic, true);
  EXPECT_EQ(alt[0], mono[1]);
  EXPECT_EQ(alt[3], mono[2]);
  EXPECT_EQ(alt[5], mono[4]);
  EXPECT_EQ(alt[6], Recolor(base, 75, 210));

  const auto contrast = GenerateSchemeColors(hue, saturation, value, TColorScheme::csContrast, false);
  // HarmonyAngles works on wheel angles, so the base is converted first. Hue 200 lies near angle
  // 70, its opposite is 250, and that is a hue of about 20.
  const int32_t complement = WheelColor(HarmonyAngles(WheelAngleOf(base), TColorScheme::csContrast)[0], 255, 255);
  EXPECT_EQ(contrast[9], Recolor(complement, 255, 255));
  EXPECT_EQ(contrast[4], Recolor(complement, 125, 180));
  // Not every entry takes the second colour; this one stays the same as in the monochromatic
  // scheme.
  EXPECT_EQ(contrast[6], mono[6]);
}

TEST(ColorWheel, PickingAnAngle) {
  const struct {
    // The dead centre is a square, not a circle: (10, -10) is about 14 away and picks nothing, yet
    // (11, 0) does. Angles grow from +dx towards +dy, so (0, 50) is 90.
    int dx, dy;
    bool picked;
    int angle;
  } cases[] = {{10, -10, false, 0}, {0, 50, true, 90}, {0, -50, true, 270}, {-50, 0, true, 180},
               {50, 50, true, 45},  {-50, 50, true, 135}, {-50, -50, true, 225}, {50, -50, true, 315},
               {11, 0, true, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.dx);
    SCOPED_TRACE(c.dy);
    int angle = -1;
    EXPECT_EQ(WheelPickAngle(c.dx, c.dy, angle), c.picked);
    if (c.picked) {
      EXPECT_EQ(angle, c.angle);
    }
  }
  EXPECT_EQ(HueForWheelAngle(270), 0);
  EXPECT_EQ(HueForWheelAngle(300), 330);
  EXPECT_EQ(HueForWheelAngle(30), 240);
}

} // namespace
} // namespace bravel::themes
