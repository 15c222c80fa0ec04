// Drawing on a 32-bit bitmap the way the effect paths expect of a device
// context: a pen and a brush, lines, clockwise elliptic arcs and Bézier
// steps from a current position, rectangles and rounded rectangles, and a
// recorded path that is filled with the brush. Shapes are drawn without
// antialiasing (the effects supersample instead) and in opaque colours;
// coordinates are pixel positions, right and bottom edges exclusive.
#pragma once

#include "themes/raster/Bitmap32.h"

#include <memory>
#include <vector>

namespace bravel::themes::raster {

enum class TPenStyle : uint8_t { psSolid, psDash, psDot, psClear };

struct TPen {
  TColor32 Color = 0xFF000000u;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
};

struct TBrush {
  TColor32 Color = 0xFFFFFFFFu;
  bool Clear = false;
};

struct TPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TPoint &, const TPoint &) = default;
};

// A drawing context over one bitmap; the bitmap outlives it. One thread.
class TCanvas32 {
public:
  explicit TCanvas32(TBitmap32 &bitmap);
  ~TCanvas32();
  TCanvas32(const TCanvas32 &) = delete;
  TCanvas32 &operator=(const TCanvas32 &) = delete;

  TBitmap32 &Bitmap() const { return FBitmap; }
  TPen Pen;
  TBrush Brush;

  TPoint PenPos() const { return FPos; }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // A line from the current position to the start of the arc, then the arc
  // of the ellipse in the box, clockwise from the start radial to the end
  // radial; the end of the arc becomes the current position.
  void ArcTo(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY);
  // Cubic Bézier steps: each three points are two control points and an end.
  void PolyBezierTo(const std::vector<TPoint> &points);
  void Rectangle(int left, int top, int right, int bottom);
  void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

  // Between BeginPath and EndPath the steps above are recorded, not drawn;
  // FillPath fills the recorded outline with the brush and forgets it.
  void BeginPath();
  void EndPath();
  void FillPath();

private:
  void ApplyPen();
  void StrokeNow();
  void FillNow(const TBrush &brush);

  TBitmap32 &FBitmap;
  struct TCairo;
  std::unique_ptr<TCairo> FCairo;
  TPoint FPos;
  bool FInPath = false;
  bool FPathDone = false;
};

} // namespace bravel::themes::raster
