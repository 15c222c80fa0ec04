// The blur: each pass reads rows and writes columns of a transposed
// buffer, so both passes run along memory.
#include "themes/raster/Blur32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bravel::themes::raster {

namespace {

constexpr int MaxHalfWidth = 100;
// Half a grey level of the 0..255 range.
constexpr double TailLimit = 1.0 / (2.0 * 255.0);
constexpr int FixedShift = 16;

// The four channels of a pixel side by side (blue, green, red, alpha), so
// that one vector operation weighs the whole pixel.
using TChannels = uint32_t __attribute__((vector_size(16)));
using TChannelBytes = uint8_t __attribute__((vector_size(4)));

inline TChannels Unpack(uint32_t pixel) {
  TChannelBytes bytes;
  std::memcpy(&bytes, &pixel, sizeof bytes);
  return __builtin_convertvector(bytes, TChannels);
}

inline uint32_t Pack(TChannels sum) {
  constexpr uint32_t round = uint32_t(1) << (FixedShift - 1);
  sum = (sum + round) >> FixedShift;
  const TChannels limit = {255, 255, 255, 255};
  sum = sum > limit ? limit : sum;
  return sum[0] | (sum[1] << 8) | (sum[2] << 16) | (sum[3] << 24);
}

// One pass: the rows of source (w × h, premultiplied channels in bytes)
// blurred into the columns of target (h × w). The weights sum to 2^16, so
// a channel's sum stays below 2^24.
void BlurRowsTransposed(const uint32_t *source, int w, int h, uint32_t *target, const std::vector<int32_t> &weights,
                        int half, std::vector<TChannels> &padded) {
  padded.resize(size_t(w + 2 * half));
  for (int y = 0; y < h; ++y) {
    const uint32_t *row = source + size_t(y) * size_t(w);
    // Edge pixels repeat beyond the ends.
    std::fill(padded.begin(), padded.begin() + half, Unpack(row[0]));
    for (int x = 0; x < w; ++x)
      padded[size_t(half + x)] = Unpack(row[x]);
    std::fill(padded.begin() + half + w, padded.end(), Unpack(row[w - 1]));
    for (int x = 0; x < w; ++x) {
      const TChannels *p = padded.data() + x;
      TChannels sum = {0, 0, 0, 0};
      for (int k = 0; k <= 2 * half; ++k)
        sum += p[k] * uint32_t(weights[size_t(k)]);
      target[size_t(x) * size_t(h) + size_t(y)] = Pack(sum);
    }
  }
}

} // namespace

TBlurKernel MakeBlurKernel(double radius) {
  std::vector<double> all(2 * MaxHalfWidth + 1);
  double total = 0;
  for (int j = -MaxHalfWidth; j <= MaxHalfWidth; ++j) {
    const double x = j / radius;
    all[size_t(j + MaxHalfWidth)] = std::exp(-x * x / 2);
    total += all[size_t(j + MaxHalfWidth)];
  }
  for (double &w : all)
    w /= total;
  int s = MaxHalfWidth;
  double tail = 0;
  while (tail < TailLimit && s > 1) {
    tail += 2.0 * all[size_t(s + MaxHalfWidth)];
    --s;
  }
  TBlurKernel kernel;
  kernel.HalfWidth = s;
  double kept = 0;
  for (int j = -s; j <= s; ++j)
    kept += all[size_t(j + MaxHalfWidth)];
  for (int j = -s; j <= s; ++j)
    kernel.Weights.push_back(all[size_t(j + MaxHalfWidth)] / kept);
  return kernel;
}

bool GaussianBlur32(TBitmap32 &bitmap, double radius) {
  if (!(radius > 0) || bitmap.Empty())
    return false;
  const TBlurKernel kernel = MakeBlurKernel(radius);
  const int half = kernel.HalfWidth;
  std::vector<int32_t> weights;
  for (int j = -half; j <= half; ++j)
    weights.push_back(int32_t(std::lround(kernel.Weight(j) * (1 << FixedShift))));
  TBitmap32 premultiplied = bitmap.PremultipliedCopy();
  const int w = bitmap.Width(), h = bitmap.Height();
  std::vector<uint32_t> transposed(size_t(w) * size_t(h));
  std::vector<TChannels> padded;
  BlurRowsTransposed(premultiplied.Bits(), w, h, transposed.data(), weights, half, padded);
  BlurRowsTransposed(transposed.data(), h, w, premultiplied.Bits(), weights, half, padded);
  // Back to straight alpha.
  TColor32 *p = bitmap.Bits();
  const TColor32 *q = premultiplied.Bits();
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
    const unsigned a = q[i] >> 24;
    auto straight = [a](unsigned v) { return a == 0 ? 0 : int(std::min(255u, (v * 255 + a / 2) / a)); };
    p[i] = Color32(straight((q[i] >> 16) & 255), straight((q[i] >> 8) & 255), straight(q[i] & 255), int(a));
  }
  return true;
}

} // namespace bravel::themes::raster
