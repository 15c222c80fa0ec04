// Image effects: a button's four states rendered at supersampling level 2
// (reported as ms per state), and the 32-bit blur of a 1024 × 1024 image
// next to the same blur through a plain separable reference loop.
#include "themes/effects/EffectDescription.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Transforms.h"
#include "themes/raster/Blur32.h"

#include "themes/ControlStyles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace bravel::themes;
using namespace bravel::themes::effects;
using bravel::themes::raster::TBitmap32;

namespace {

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
  if (descriptions.size() != 4) {
    state.SkipWithError("the four button states are not in the descriptions");
    return;
  }
  std::vector<std::unique_ptr<TImageEffect>> effects;
  for (const TEffectDescription &d : descriptions) {
    effects.push_back(std::make_unique<TImageEffect>());
    ApplyEffectDescription(*effects.back(), d);
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto &effect : effects) {
      effect->Changed();
      effect->EnsureRendered();
      benchmark::DoNotOptimize(effect->PaintBitmap().Bits());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms_per_state"] = seconds * 1000 / (double(state.iterations()) * 4);
}
BENCHMARK(BM_ButtonFourStates)->Unit(benchmark::kMillisecond);

TBitmap32 BlurSource() {
  TBitmap32 b(1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x)
      b.SetPixel(x, y, raster::Color32((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255, ((x + y) & 1) ? 255 : 160));
  return b;
}

constexpr double BlurRadius = 6;

void BM_Blur1024(benchmark::State &state) {
  const TBitmap32 source = BlurSource();
  TBitmap32 b;
  for (auto _ : state) {
    state.PauseTiming();
    b.Assign(source);
    state.ResumeTiming();
    raster::GaussianBlur32(b, BlurRadius);
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_Blur1024)->Unit(benchmark::kMillisecond);

// The same kernel applied the plain way: premultiply, blur each channel
// along rows and then down columns in double precision, divide back.
void ReferenceBlur(TBitmap32 &bitmap, double radius) {
  const raster::TBlurKernel kernel = raster::MakeBlurKernel(radius);
  const int w = bitmap.Width(), h = bitmap.Height(), s = kernel.HalfWidth;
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
        for (int j = -s; j <= s; ++j)
          sum += kernel.Weight(j) * plane[(size_t(y) * size_t(w) + size_t(std::clamp(x - j, 0, w - 1))) * 4 + size_t(ch)];
        line[size_t(x) * 4 + size_t(ch)] = sum;
      }
    std::copy(line.begin(), line.begin() + w * 4, plane.begin() + std::ptrdiff_t(size_t(y) * size_t(w) * 4));
  }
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
