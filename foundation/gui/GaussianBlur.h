// The separable Gaussian blur of 24-bit images that the glow behind captions
// is made with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bravel::windowing {
class TBitmap;
}

namespace bravel::foundation::gui {

inline constexpr int MaxKernelHalfWidth = 100;

// Weights w[-100..100] in single precision; only w[-HalfWidth..HalfWidth] are
// used and they sum to 1.
struct TGaussianKernel {
  int HalfWidth = 0;
  std::array<float, 2 * MaxKernelHalfWidth + 1> Weights{};
  float Weight(int j) const { return Weights[size_t(j + MaxKernelHalfWidth)]; }
};

// The kernel of a radius, cut where the dropped tails come to half a grey
// level. Any thread.
TGaussianKernel MakeGaussianKernel(double radius);

// A weighted sum as a channel value: below 0 gives 0, 255 or more 255, else
// truncated towards zero.
uint8_t ChannelValue(double sum);

// Blurs rows of 3-byte pixels in place; false for a radius that is not
// greater than 0. Any thread.
bool GaussianBlurPixels(uint8_t *pixels, int width, int height, int bytesPerLine, double radius);

// Blurs a 24-bit bitmap in place; false, the bitmap unchanged, for any other
// format or when memory runs out. Any thread, on its own bitmaps.
bool GaussianBlur(windowing::TBitmap &bitmap, double radius);

} // namespace bravel::foundation::gui
