// The separable Gaussian blur.
#include "foundation/gui/GaussianBlur.h"

#include "platform/windowing/Bitmap.h"

#include <cmath>
#include <new>
#include <vector>

namespace bravel::foundation::gui {

namespace {

// Half a grey level of the 0..255 range.
constexpr double TailLimit = 1.0 / (2.0 * 255.0);

// Blurs one line of n pixels in place through the buffer q.
void BlurLine(const TGaussianKernel &kernel, uint8_t *p, int n, uint8_t *q) {
  const int s = kernel.HalfWidth;
  for (int i = 0; i < n; ++i) {
    double sum[3] = {0, 0, 0};
    for (int j = -s; j <= s; ++j) {
      int k = i - j;
      // Past either end the edge pixel is repeated, so the weights in use still sum to 1 and
      // borders do not darken: with n = 4, i = 0 and j = 2, k is -2 and becomes 0.
      k = k < 0 ? 0 : (k >= n ? n - 1 : k);
      const double w = kernel.Weight(j);
      sum[0] += w * p[3 * k];
      sum[1] += w * p[3 * k + 1];
      sum[2] += w * p[3 * k + 2];
    }
    // Results go to q because later pixels still need the unblurred neighbours in p.
    q[3 * i] = ChannelValue(sum[0]);
    q[3 * i + 1] = ChannelValue(sum[1]);
    q[3 * i + 2] = ChannelValue(sum[2]);
  }
  std::copy(q, q + 3 * n, p);
}

} // namespace

TGaussianKernel MakeGaussianKernel(double radius) {
  TGaussianKernel kernel;
  double total = 0;
  for (int j = -MaxKernelHalfWidth; j <= MaxKernelHalfWidth; ++j) {
    // The radius acts as the standard deviation: at j = radius the weight before scaling is
    // exp(-0.5), about 0.61.
    const double x = j / radius;
    float &w = kernel.Weights[size_t(j + MaxKernelHalfWidth)];
    w = float(std::exp(-x * x / 2));
    total += w;
  }
  for (float &w : kernel.Weights)
    w = float(w / total);
  int s = MaxKernelHalfWidth;
  double tail = 0;
  // Drops w[s] and w[-s] as a pair, hence the factor 2, from the outside in. The pair that crosses
  // the limit is dropped too, and s stops at 1, so at least three weights remain.
  while (tail < TailLimit && s > 1) {
    tail += 2.0 * kernel.Weight(s);
    --s;
  }
  kernel.HalfWidth = s;
  // Scaled again over the kept weights, or the cut would darken the image slightly.
  double kept = 0;
  for (int j = -s; j <= s; ++j)
    kept += kernel.Weight(j);
  for (int j = -s; j <= s; ++j) {
    float &w = kernel.Weights[size_t(j + MaxKernelHalfWidth)];
    w = float(w / kept);
  }
  return kernel;
}

uint8_t ChannelValue(double sum) {
  if (sum < 0)
    return 0;
  if (sum >= 255)
    return 255;
  return uint8_t(sum);
}

bool GaussianBlurPixels(uint8_t *pixels, int width, int height, int bytesPerLine, double radius) {
  // Written as a negated comparison so that a NaN radius is refused too.
  if (!(radius > 0) || width <= 0 || height <= 0)
    return false;
  try {
    const TGaussianKernel kernel = MakeGaussianKernel(radius);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y)
      BlurLine(kernel, pixels + size_t(y) * size_t(bytesPerLine), width, row.data());
    // The second pass runs on the rows' results. Each column is copied out first because BlurLine
    // needs its pixels packed three bytes apart.
    std::vector<uint8_t> column(size_t(height) * 3);
    std::vector<uint8_t> buffer(size_t(height) * 3);
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y)
        std::copy_n(pixels + size_t(y) * size_t(bytesPerLine) + 3 * size_t(x), 3, &column[3 * size_t(y)]);
      BlurLine(kernel, column.data(), height, buffer.data());
      for (int y = 0; y < height; ++y)
        std::copy_n(&column[3 * size_t(y)], 3, pixels + size_t(y) * size_t(bytesPerLine) + 3 * size_t(x));
    }
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

bool GaussianBlur(windowing::TBitmap &bitmap, double radius) {
  if (bitmap.Empty() || bitmap.PixelFormat() != windowing::TPixelFormat::pf24bit)
    return false;
  return GaussianBlurPixels(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), radius);
}

} // namespace bravel::foundation::gui
