// Checks the image-effect raster core: its numeric cases as a self-test,
// and renders of effect descriptions against golden PNGs (also the golden
// updater).
#include "themes/effects/EffectDescription.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Paths.h"
#include "themes/effects/Transforms.h"
#include "themes/raster/Bitmap32.h"

#include "themes/GraphicTransforms.h"
#include "platform/component/ClassRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::themes;
using namespace bravel::themes::effects;
using raster::TBitmap32;

namespace {

// Returns the exit status as well as printing, so callers can write "return Usage()". Status 2
// means a bad call, which keeps it apart from the 1 that stands for failed checks.
int Usage() {
  std::cerr << "usage:\n"
               "  bravel_effectcheck selftest\n"
               "      the numeric cases of coverage, downsampling, paths and transform order\n"
               "  bravel_effectcheck render DESCRIPTIONS OUTPUT-FOLDER [--golden FOLDER] [--tolerance N] [--update]\n"
               "      renders every described effect into OUTPUT-FOLDER/NAME.png; with --golden\n"
               "      compares each render with FOLDER/NAME.png (premultiplied channels may\n"
               "      differ by N, default 2); --update writes the renders as the goldens\n"
               "  bravel_effectcheck sheet DESCRIPTIONS PNG [SCALE]\n"
               "      every render enlarged over a checkerboard, one below the other, for a look\n";
  return 2;
}

// Counts failed self-test cases only; Render keeps a count of its own.
int Failures = 0;

// Prints a line for passes and failures alike and never stops the run, so one self-test reports
// every failing case.
void Check(bool ok, const std::string &what) {
  std::cout << (ok ? "ok   " : "FAIL ") << what << "\n";
  if (!ok)
    ++Failures;
}

// Writes the four edges, not a width and height: the right and bottom values are coordinates.
std::string RectText(const TRect &r) {
  return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
         std::to_string(r.Bottom) + ")";
}

// Each case sits in its own block and shares nothing with the others but the failure count. The
// transform case depends on main having registered the standard transforms.
int SelfTest() {
  {
    TBitmap32 b(1, 1);
    // The coverage is the lowest byte, 0x80 = 128. The top byte is 255, so a result alpha of 128
    // shows that the old alpha was not taken for the coverage.
    b.SetPixel(0, 0, 0xFF000080u);
    raster::ColorizeCoverage(b, 255, 0, 0);
    const auto c = b.Pixel(0, 0);
    // Red comes out scaled by the coverage, 255 * 128 / 255 = 128, so the colourised pixel is
    // premultiplied.
    Check(raster::RedOf(c) == 128 && raster::GreenOf(c) == 0 && raster::BlueOf(c) == 0 && raster::AlphaOf(c) == 128,
          "coverage 128 colourised with red 255 gives (128, 0, 0) with alpha 128");
  }
  {
    TBitmap32 source(8, 8), target;
    source.Clear(0xFF0000FFu);
    // Level 2 halves each side twice, 8 to 4 to 2, and the call gives the empty target its size.
    raster::DownsampleCoverage(target, source, raster::Color32(10, 20, 30), 2, 0);
    // The size goes first: when it is wrong, "all" is already false and the loops read no pixel
    // outside the target.
    bool all = target.Width() == 2 && target.Height() == 2;
    for (int y = 0; all && y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        all = all && raster::AlphaOf(target.Pixel(x, y)) == 255;
    Check(all, "level-2 downsampling of a full 8 x 8 mask gives 2 x 2 pixels of alpha 255");
  }
  {
    TGraphicPath a({10, 10, 20, 20}), b({10, 10, 20, 20});
    // With 5 as the second argument only the left and right edges move, 10 - 3 = 7 and 20 + 3 =
    // 23; with -1 all four edges move out by 3.
    a.Inflate(3, 5);
    b.Inflate(3, -1);
    Check(a.GetRect() == TRect{7, 10, 23, 20}, "Inflate(3, 5) of (10, 10, 20, 20) gives " + RectText(a.GetRect()));
    Check(b.GetRect() == TRect{7, 7, 23, 23}, "Inflate(3, -1) of (10, 10, 20, 20) gives " + RectText(b.GetRect()));
    TGraphicPath m({0, 0, 20, 20});
    // The 10 makes the path run from 5 to 5 + 10 = 15 vertically. The 0 leaves the horizontal
    // extent at 0 to 20, and the first 5 has no effect on it.
    m.MoveAndResize(5, 5, 0, 10);
    Check(m.GetRect() == TRect{0, 5, 20, 15}, "MoveAndResize(5, 5, 0, 10) of (0, 0, 20, 20) gives " +
                                                 RectText(m.GetRect()));
  }
  {
    TGraphicTransformations list;
    // The names are added out of order, one in lower case and one unregistered. The lower-case
    // name must still find its place and keep its spelling.
    for (const char *name : {"ReflectionTransform", "SparkleTransform", "shadowtransform", "GradientTransform",
                             "AntialiasTextTransform", "OuterGlowTransform", "RoundCornersTransform"})
      static_cast<TGraphicTransformation *>(list.Add())->SetTransform(name);
    SortByOrder(list);
    std::string order;
    for (int i = 0; i < list.Count(); ++i)
      order += (i ? " " : "") + list.Item(i)->Transform();
    Check(order == "RoundCornersTransform GradientTransform AntialiasTextTransform OuterGlowTransform "
                   "shadowtransform ReflectionTransform SparkleTransform",
          "transform order: " + order);
    // These indexes hold only after the sort: item 6 is the unregistered SparkleTransform, item 1
    // is GradientTransform.
    Check(list.Item(6)->Parameters()->Count() == 0 && list.Item(1)->Parameters()->Count() == 7,
          "an unregistered name keeps no parameters; a registered one gets its defaults");
  }
  std::cout << (Failures ? "self-test failed\n" : "self-test passed\n");
  return Failures ? 1 : 0;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadFile(const std::string &fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The largest difference of the premultiplied channels; -1 for other sizes.
int Difference(const TBitmap32 &a, const TBitmap32 &b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return -1;
  // Premultiplying removes colour that cannot be seen: 0x00FF0000 and 0x00000000 are both fully
  // transparent and count as equal.
  const TBitmap32 pa = a.PremultipliedCopy(), pb = b.PremultipliedCopy();
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      // The shifts 0, 8, 16 and 24 cover all four channels, alpha included. Each is made an int
      // before subtracting, as an unsigned difference would wrap.
      const auto p = pa.Pixel(x, y), q = pb.Pixel(x, y);
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
    }
  return worst;
}

// Returns 0 when every description passed, 1 when some failed and 2 for a bad call or a missing
// descriptions file. A failed description does not stop those after it.
int Render(int argc, char **argv) {
  if (argc < 4)
    return Usage();
  const std::string descriptions = argv[2], output = argv[3];
  std::string golden;
  int tolerance = 2;
  bool update = false;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that lacks its value fails the argument test and falls through to the usage text.
    if (arg == "--golden" && i + 1 < argc)
      golden = argv[++i];
    else if (arg == "--tolerance" && i + 1 < argc)
      tolerance = std::atoi(argv[++i]);
    else if (arg == "--update")
      update = true;
    else
      return Usage();
  }
  // Tested before the output folder is made, so a mistyped name leaves no empty folder behind.
  if (!std::filesystem::is_regular_file(descriptions)) {
    std::cerr << "no such file: " << descriptions << "\n";
    return 2;
  }
  std::filesystem::create_directories(output);
  int failures = 0;
  for (const TEffectDescription &d : ParseEffectDescriptions(ReadFile(descriptions))) {
    if (d.ErrorLine) {
      std::cout << "FAIL " << d.Name << ": cannot read line " << d.ErrorLine << "\n";
      ++failures;
      continue;
    }
    TImageEffect effect;
    ApplyEffectDescription(effect, d);
    effect.EnsureRendered();
    const std::string file = output + "/" + d.Name + ".png";
    raster::SavePng(effect.RenderBitmap(), file);
    // Without a golden folder the work ends with the saved render, and --update has no effect.
    if (golden.empty())
      continue;
    const std::string goldenFile = golden + "/" + d.Name + ".png";
    if (update) {
      raster::SavePng(effect.RenderBitmap(), goldenFile);
      std::cout << "updated " << goldenFile << "\n";
      continue;
    }
    // Compare what a PNG keeps: the render after its own round trip.
    TBitmap32 expected, actual;
    if (!raster::LoadPng(expected, goldenFile) || !raster::LoadPng(actual, file)) {
      std::cout << "FAIL " << d.Name << ": no golden " << goldenFile << "\n";
      ++failures;
      continue;
    }
    const int difference = Difference(expected, actual);
    // The lower bound matters: differing sizes give -1, which would otherwise pass as being within
    // a tolerance of 2.
    const bool ok = difference >= 0 && difference <= tolerance;
    std::cout << (ok ? "ok   " : "FAIL ") << d.Name << ": " << actual.Width() << " x " << actual.Height()
              << (difference < 0 ? ", size differs from the golden"
                                 : ", largest channel difference " + std::to_string(difference))
              << "\n";
    if (!ok)
      ++failures;
  }
  return failures ? 1 : 0;
}

int Sheet(int argc, char **argv) {
  if (argc < 4)
    return Usage();
  // Zero, negative or non-numeric scales all become 1.
  const int scale = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
  std::vector<TBitmap32> renders;
  int width = 0, height = 0;
  for (const TEffectDescription &d : ParseEffectDescriptions(ReadFile(argv[2]))) {
    TImageEffect effect;
    ApplyEffectDescription(effect, d);
    effect.EnsureRendered();
    // The effect ends with this pass of the loop but drawing waits until the sheet's size is
    // known, so the render is kept here.
    renders.emplace_back();
    renders.back().Assign(effect.RenderBitmap());
    // The widest render sets the width and the heights add up. At scale 3, renders of 10 x 10 and
    // 20 x 5 need 60 by 38 + 23 = 61 pixels.
    width = std::max(width, effect.RenderBitmap().Width() * scale);
    height += effect.RenderBitmap().Height() * scale + 8;
  }
  TBitmap32 sheet(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      sheet.SetPixel(x, y, ((x / 8 + y / 8) % 2) ? 0xFFCCCCCCu : 0xFFFFFFFFu);
  int top = 0;
  for (TBitmap32 &r : renders) {
    // Blending lets the checkerboard show through the translucent parts of a render.
    r.SetDrawMode(raster::TDrawMode::dmBlend);
    r.SetCombineMode(raster::TCombineMode::cmBlend);
    r.DrawTo(sheet, {0, top, r.Width() * scale, top + r.Height() * scale}, r.BoundsRect());
    // Must advance by the same step as the height sum above, gap of 8 included, or the last
    // renders would run off the sheet.
    top += r.Height() * scale + 8;
  }
  raster::SavePng(sheet, argv[3]);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2)
    return Usage();
  // Comes before every command, since the transforms are looked up by name in what this registers.
  RegisterStandardTransforms();
  const std::string command = argv[1];
  if (command == "selftest")
    return SelfTest();
  if (command == "render")
    return Render(argc, argv);
  if (command == "sheet")
    return Sheet(argc, argv);
  return Usage();
}
