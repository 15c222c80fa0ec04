// The separable Gaussian blur of 32-bit bitmaps, for soft effect layers
// made off the main thread. The kernel is the one of the environment's
// caption glow: weights exp(−x²/2r²), cut where the dropped tails come to
// half a grey level; here in 16-bit fixed point over all four channels of
// premultiplied pixels, so transparent edges do not darken.
#pragma once

#include "themes/raster/Bitmap32.h"

#include <vector>

namespace bravel::themes::raster {

// The kernel's weights w[-HalfWidth..HalfWidth] (double, summing to 1).
struct TBlurKernel {
  int HalfWidth = 0;
  std::vector<double> Weights;
  double Weight(int j) const { return Weights[size_t(j + HalfWidth)]; }
};
TBlurKernel MakeBlurKernel(double radius);

// Blurs the bitmap in place; false, the bitmap unchanged, for a radius that
// is not above 0 or an empty bitmap. Any thread, on its own bitmap.
bool GaussianBlur32(TBitmap32 &bitmap, double radius);

} // namespace bravel::themes::raster
