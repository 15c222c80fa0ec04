// Image effects: a button's four states rendered at supersampling level 2
// (reported as ms per state), and the 32-bit blur of a 1024 × 1024 image
// next to the same kernel through pixman's convolution filter and through a
// plain separable loop.
#include "themes/effects/EffectDescription.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Transforms.h"
#include "themes/raster/Blur32.h"

#include "themes/ControlStyles.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace bravel::themes;
using namespace bravel::themes::effects;
using bravel::themes::raster::TBitmap32;

namespace {

// Collects the descriptions whose name starts with "button-", in the order the parser returns
// them. Nothing here checks that the file opened or how many matched; the caller tests the count.
std::vector<TEffectDescription> ButtonStates() {
  std::ifstream in(BRAVEL_EFFECT_DESCRIPTIONS);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<TEffectDescription> states;
  for (TEffectDescription &d : ParseEffectDescriptions(text.str()))
    if (d.Name.rfind("button-", 0) == 0)
      states.push_back(std::move(d));
  return states;
}

void BM_ButtonFourStates(benchmark::State &state) {
  RegisterStyleClasses();
  RegisterStandardTransforms();
  const std::vector<TEffectDescription> descriptions = ButtonStates();
  // The figure at the end divides by a fixed 4, so any other number of descriptions would give a
  // wrong time per state.
  if (descriptions.size() != 4) {
    state.SkipWithError("the four button states are not in the descriptions");
    return;
  }
  // The effects are built and configured before the timed loop, so parsing and applying the
  // descriptions stay out of the measurement.
  std::vector<std::unique_ptr<TImageEffect>> effects;
  for (const TEffectDescription &d : descriptions) {
    effects.push_back(std::make_unique<TImageEffect>());
    ApplyEffectDescription(*effects.back(), d);
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto &effect : effects) {
      // Changed goes before EnsureRendered so that an iteration renders again instead of handing
      // back the picture left by the one before.
      effect->Changed();
      effect->EnsureRendered();
      benchmark::DoNotOptimize(effect->PaintBitmap().Bits());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The seconds cover all iterations of four states: 0.08 s over 5 iterations is 80 ms / 20 = 4 ms
  // per state. The library's own time column is per iteration, so for all four states together.
  state.counters["ms_per_state"] = seconds * 1000 / (double(state.iterations()) * 4);
}
BENCHMARK(BM_ButtonFourStates)->Unit(benchmark::kMillisecond);

// A fixed pattern, so each blur gets the same input. Alpha alternates between 255 and 160 like a
// chessboard, which makes the premultiplication matter. Pixel (3, 2) gets red 21, green 10, blue 3
// ^ 2 = 1 and, as 3 + 2 is odd, alpha 255.
TBitmap32 BlurSource() {
  TBitmap32 b(1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x)
      b.SetPixel(x, y, raster::Color32((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255, ((x + y) & 1) ? 255 : 160));
  return b;
}

// Shared by the three blur benchmarks and the comparison; their times only compare while they use
// one radius.
constexpr double BlurRadius = 6;

void BM_Blur1024(benchmark::State &state) {
  const TBitmap32 source = BlurSource();
  TBitmap32 b;
  for (auto _ : state) {
    state.PauseTiming();
    // The blur works in place, so the source is copied back with the clock stopped; otherwise each
    // iteration would blur the result of the last.
    b.Assign(source);
    state.ResumeTiming();
    raster::GaussianBlur32(b, BlurRadius);
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_Blur1024)->Unit(benchmark::kMillisecond);

// The same kernel through pixman: two passes of its convolution filter, a
// row of weights and then a column, over premultiplied a8r8g8b8 pixels with
// the edges padded, as the blur above clamps them. pixman works on
// premultiplied pixels, so the timed part leaves out the conversions to and
// from straight alpha that GaussianBlur32 makes.
class TPixmanBlur {
public:
  // Wraps the bitmap's own pixels without copying them, so the bitmap must outlive this object and
  // keep its buffer where it is.
  TPixmanBlur(TBitmap32 &premultiplied, double radius)
      : FWidth(premultiplied.Width()), FHeight(premultiplied.Height()), FScratch(size_t(FWidth) * size_t(FHeight)) {
    const raster::TBlurKernel kernel = raster::MakeBlurKernel(radius);
    const int taps = 2 * kernel.HalfWidth + 1;
    for (const bool rows : {true, false}) {
      std::vector<pixman_fixed_t> &params = rows ? FRowParams : FColumnParams;
      // pixman expects the kernel's width and height ahead of its weights, all in fixed point. A
      // half width of 2 gives 5 taps: the row list starts 5, 1 and the column list 1, 5, each
      // followed by the same five weights.
      params.push_back(pixman_int_to_fixed(rows ? taps : 1));
      params.push_back(pixman_int_to_fixed(rows ? 1 : taps));
      for (int j = -kernel.HalfWidth; j <= kernel.HalfWidth; ++j)
        params.push_back(pixman_double_to_fixed(kernel.Weight(j)));
    }
    FImage = Wrap(premultiplied.Bits());
    FScratchImage = Wrap(FScratch.data());
  }
  // Releases only the image objects; the pixels belong to the caller's bitmap and to FScratch.
  ~TPixmanBlur() {
    pixman_image_unref(FImage);
    pixman_image_unref(FScratchImage);
  }
  // A copy would release the same two images a second time.
  TPixmanBlur(const TPixmanBlur &) = delete;
  TPixmanBlur &operator=(const TPixmanBlur &) = delete;

  // The row pass goes into the scratch image and the column pass comes back from it, so the result
  // ends up in the caller's bitmap.
  void Run() {
    Pass(FImage, FScratchImage, FRowParams);
    Pass(FScratchImage, FImage, FColumnParams);
  }

private:
  pixman_image_t *Wrap(uint32_t *bits) const {
    // The last argument is the row stride in bytes, four per pixel.
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, FWidth, FHeight, bits, FWidth * 4);
  }
  // Filter and repeat are properties of the source image, so they are set before compositing and
  // reset after it; the image then serves as the next pass's target without them. PIXMAN_OP_SRC
  // overwrites the target, so nothing of its earlier content shows through.
  void Pass(pixman_image_t *from, pixman_image_t *to, const std::vector<pixman_fixed_t> &params) const {
    pixman_image_set_filter(from, PIXMAN_FILTER_CONVOLUTION, params.data(), int(params.size()));
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, FWidth, FHeight);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(from, PIXMAN_REPEAT_NONE);
  }

  // These two must stay declared before FScratch, whose size is computed from them in the
  // initializer list.
  int FWidth, FHeight;
  std::vector<uint32_t> FScratch;
  std::vector<pixman_fixed_t> FRowParams, FColumnParams;
  pixman_image_t *FImage = nullptr;
  pixman_image_t *FScratchImage = nullptr;
};

void BM_Blur1024Pixman(benchmark::State &state) {
  const TBitmap32 source = BlurSource().PremultipliedCopy();
  TBitmap32 b;
  b.Assign(source);
  TPixmanBlur blur(b, BlurRadius);
  for (auto _ : state) {
    state.PauseTiming();
    // Copies into the existing buffer rather than assigning the bitmap, because the pixman image
    // holds the address of these pixels.
    std::copy(source.Bits(), source.Bits() + size_t(source.Width()) * size_t(source.Height()), b.Bits());
    state.ResumeTiming();
    blur.Run();
    benchmark::DoNotOptimize(b.Bits());
  }
  // How far pixman's blur, taken back to straight alpha, lies from ours:
  // the two must be the same blur for the times to compare.
  TBitmap32 ours;
  ours.Assign(BlurSource());
  raster::GaussianBlur32(ours, BlurRadius);
  int farthest = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const auto p = b.Pixel(x, y), q = ours.Pixel(x, y);
      const int a = raster::AlphaOf(p);
      // Divides by alpha with rounding: 80 at alpha 160 gives (20400 + 80) / 160 = 128. Zero alpha
      // yields 0 instead of a division by zero, and the cap catches a channel that rounding left
      // above its alpha.
      const auto straight = [a](int v) { return a == 0 ? 0 : std::min(255, (v * 255 + a / 2) / a); };
      farthest = std::max({farthest, std::abs(a - raster::AlphaOf(q)),
                           std::abs(straight(raster::RedOf(p)) - raster::RedOf(q)),
                           std::abs(straight(raster::GreenOf(p)) - raster::GreenOf(q)),
                           std::abs(straight(raster::BlueOf(p)) - raster::BlueOf(q))});
    }
  state.counters["max_channel_difference"] = farthest;
}
BENCHMARK(BM_Blur1024Pixman)->Unit(benchmark::kMillisecond);

// The same kernel applied the plain way: premultiply, blur each channel
// along rows and then down columns in double precision, divide back.
void ReferenceBlur(TBitmap32 &bitmap, double radius) {
  const raster::TBlurKernel kernel = raster::MakeBlurKernel(radius);
  const int w = bitmap.Width(), h = bitmap.Height(), s = kernel.HalfWidth;
  // Four doubles per pixel: alpha, then the premultiplied red, green and blue. The line buffer
  // fits the longer side, so it serves rows and columns alike.
  std::vector<double> plane(size_t(w) * size_t(h) * 4), line(size_t(std::max(w, h)) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto c = bitmap.Pixel(x, y);
      const double a = raster::AlphaOf(c);
      double *p = &plane[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = a;
      p[1] = raster::RedOf(c) * a / 255;
      p[2] = raster::GreenOf(c) * a / 255;
      p[3] = raster::BlueOf(c) * a / 255;
    }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int ch = 0; ch < 4; ++ch) {
        double sum = 0;
        // Taps beyond the edge read the edge pixel: at x = 0, j = 3 asks for -3 and gets 0.
        for (int j = -s; j <= s; ++j)
          sum += kernel.Weight(j) * plane[(size_t(y) * size_t(w) + size_t(std::clamp(x - j, 0, w - 1))) * 4 + size_t(ch)];
        line[size_t(x) * 4 + size_t(ch)] = sum;
      }
    // The row is written back only once it is complete, since its later pixels still need the
    // unblurred neighbours.
    std::copy(line.begin(), line.begin() + w * 4, plane.begin() + std::ptrdiff_t(size_t(y) * size_t(w) * 4));
  }
  // Reads what the row pass left in the plane, which makes the two one-dimensional passes one
  // two-dimensional blur.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y)
      for (int ch = 0; ch < 4; ++ch) {
        double sum = 0;
        for (int j = -s; j <= s; ++j)
          sum += kernel.Weight(j) * plane[(size_t(std::clamp(y - j, 0, h - 1)) * size_t(w) + size_t(x)) * 4 + size_t(ch)];
        line[size_t(y) * 4 + size_t(ch)] = sum;
      }
    for (int y = 0; y < h; ++y)
      for (int ch = 0; ch < 4; ++ch)
        plane[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(ch)] = line[size_t(y) * 4 + size_t(ch)];
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double *p = &plane[(size_t(y) * size_t(w) + size_t(x)) * 4];
      const int a = std::clamp(int(std::lround(p[0])), 0, 255);
      // Dividing by the rounded alpha can overshoot: alpha and red both 1.4 give a = 1 and 357,
      // which is clamped to 255.
      auto straight = [&](double v) { return a == 0 ? 0 : std::clamp(int(std::lround(v * 255 / a)), 0, 255); };
      bitmap.SetPixel(x, y, raster::Color32(straight(p[1]), straight(p[2]), straight(p[3]), a));
    }
}

void BM_Blur1024Reference(benchmark::State &state) {
  const TBitmap32 source = BlurSource();
  TBitmap32 b;
  for (auto _ : state) {
    state.PauseTiming();
    b.Assign(source);
    state.ResumeTiming();
    ReferenceBlur(b, BlurRadius);
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_Blur1024Reference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
