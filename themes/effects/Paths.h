// The paths an image effect is painted around: the plain rectangle with its
// stack of saved states, the shape path that draws itself from a list of
// vertices, and the border path (the rounded-rectangle border outline with
// per-corner radii, bordered sides and a pen).
#pragma once

#include "themes/raster/Bitmap32.h"
#include "themes/raster/Canvas32.h"

#include <array>
#include <memory>
#include <vector>

namespace bravel::themes::effects {

using raster::TBitmap32;
using raster::TCanvas32;
using raster::TColor;
using raster::TColor32;
using raster::TPoint;
using raster::TRect;

// Side bits of bordered sides and of Inflate.
inline constexpr int SideLeft = 1, SideTop = 2, SideRight = 4, SideBottom = 8, AllSides = 15;
// Corner bits, clockwise from the top-left.
inline constexpr int CornerTopLeft = 1, CornerTopRight = 2, CornerBottomRight = 4, CornerBottomLeft = 8;

// Border styles, in their stored order.
enum TBorderStyleCode : int { bsNone = 0, bsSingle, bsInSet, bsOutSet, bsDotted, bsDashed };

// Kinds of path, in class order: "is a shape path" is Kind() >= Shape.
enum class TPathKind : uint8_t { Graphic, Shape, Border, Polygon, LastShape = Polygon };

// A rectangle with right and bottom exclusive, and a stack of saved copies.
// Short-lived: made for one measuring or drawing step; one thread.
class TGraphicPath {
public:
  TGraphicPath() = default;
  explicit TGraphicPath(const TRect &rect) : FRect(rect) {}
  virtual ~TGraphicPath();
  TGraphicPath(const TGraphicPath &) = delete;
  TGraphicPath &operator=(const TGraphicPath &) = delete;

  virtual TPathKind Kind() const { return TPathKind::Graphic; }
  bool IsShapePath() const { return Kind() >= TPathKind::Shape; }
  bool IsBorderPath() const { return Kind() >= TPathKind::Border; }

  virtual TRect GetRect() const { return FRect; }
  TRect GetOuterRect() const { return GetRect(); }
  // The area inside the border; the rectangle for a plain path.
  virtual TRect GetInnerRect() const { return FRect; }
  virtual void SetRect(const TRect &rect) { FRect = rect; }
  // The path has an outline of its own (rounded, polygon or partly
  // bordered) and cannot be drawn as a plain rectangle.
  virtual bool HasOutline() const { return false; }
  bool IsShaped() const { return HasOutline(); }
  virtual void Assign(const TGraphicPath &source) { FRect = source.FRect; }
  void AssignFrom(const TGraphicPath &source) { Assign(source); }
  // Draws a plain rectangle straight into the target in a mask mode;
  // false when the caller must draw it supersampled.
  virtual bool FillDirect(TBitmap32 &bitmap, int mode, TColor32 colour, TColor32 empty);
  // Draws the outline with the canvas's pen and brush.
  virtual void Draw(TCanvas32 &canvas);
  void DrawOutline(TCanvas32 &canvas) { Draw(canvas); }
  virtual void ClearOutside(TBitmap32 &bitmap, int mode);
  // Adapts the path to a border-drawing mode; true when it changed.
  virtual bool AdjustForBorder(int kind);
  bool ApplyBorderMode(int mode) { return AdjustForBorder(mode); }
  // Multiplies the coordinates by 2^exponent.
  virtual void Scale(int exponent);
  // Grows the given sides (bits Left 1, Top 2, Right 4, Bottom 8; all four
  // when negative) by the amount; a negative amount shrinks them.
  virtual void Inflate(int amount, int sides = -1);
  void Deflate(int left, int top, int right, int bottom);
  virtual void Offset(int dx, int dy);
  // The smallest rectangle holding both; a path without area adds nothing.
  virtual void UnionWith(const TGraphicPath &path);
  void Union(const TGraphicPath &path) { UnionWith(path); }
  virtual void IntersectWith(const TGraphicPath &path);
  void Intersect(const TGraphicPath &path) { IntersectWith(path); }
  // A width that is not 0 moves the left edge by dx and sets the right one
  // from it; a height likewise for the top and bottom.
  virtual void SetExtent(int dx, int dy, int width, int height);
  void MoveAndResize(int dx, int dy, int width, int height) { SetExtent(dx, dy, width, height); }
  void PushState();
  // Restores and drops the last saved copy; nothing when none is saved.
  void PopState();
  int StateDepth() const { return int(FStates.size()); }
  bool IsEmpty() const { return FRect.Left >= FRect.Right || FRect.Top >= FRect.Bottom; }
  // A new path of the same class with the same values.
  std::unique_ptr<TGraphicPath> Clone() const;

protected:
  virtual std::unique_ptr<TGraphicPath> NewSame() const { return std::make_unique<TGraphicPath>(); }
  TRect FRect;

private:
  std::vector<std::unique_ptr<TGraphicPath>> FStates;
};

// Kinds of outline step.
enum class TVertexKind : uint8_t { Move = 0, Line = 1, Arc = 2, Bezier = 3 };

// One step of an outline: its end point, the arc's start radial and box
// (three points) or the Bézier's points, and whether it is stroked.
struct TShapeVertex {
  int X = 0, Y = 0;
  std::vector<TPoint> Points;
  TVertexKind Kind = TVertexKind::Move;
  bool Visible = false;
};
using TShapeVertexList = std::vector<TShapeVertex>;

// A rectangle that draws itself from a list of vertices, with a border pen.
class TShapePath : public TGraphicPath {
public:
  TShapePath() = default;
  explicit TShapePath(const TRect &rect) : TGraphicPath(rect) {}
  TPathKind Kind() const override { return TPathKind::Shape; }

  int PenWidth = 0;
  int BorderStyle = bsNone;
  // Scaling skips the half-pixel alignment of an odd pen width.
  bool NoPenAlign = false;

  bool HasOutline() const override { return true; }
  void Assign(const TGraphicPath &source) override;
  void Draw(TCanvas32 &canvas) override;
  void Scale(int exponent) override;

  // Move steps, and those not drawn, move the pen without stroking.
  virtual void DrawVertices(TCanvas32 &canvas, const TShapeVertexList &list, bool all);
  virtual TShapeVertexList BuildVertices() const { return {}; }
  virtual void ScaleGeometry(int exponent);
  virtual void AlignOddPen(int exponent);

protected:
  std::unique_ptr<TGraphicPath> NewSame() const override { return std::make_unique<TShapePath>(); }
};

// The rounded-rectangle border outline of an effect's shape.
class TBorderPath : public TShapePath {
public:
  TBorderPath() = default;
  TBorderPath(const TRect &rect, int sides, int borderStyle, int penWidth);
  TPathKind Kind() const override { return TPathKind::Border; }

  int Sides = AllSides;
  int Corners = 15;
  bool RadiiInPixels = false;
  // Top-left, top-right, bottom-right, bottom-left.
  std::array<int, 4> Radii{0, 0, 0, 0};

  bool HasOutline() const override;
  TRect GetInnerRect() const override;
  void Assign(const TGraphicPath &source) override;
  bool FillDirect(TBitmap32 &bitmap, int mode, TColor32 colour, TColor32 empty) override;
  void Draw(TCanvas32 &canvas) override;
  void ClearOutside(TBitmap32 &bitmap, int mode) override;
  bool AdjustForBorder(int kind) override;
  void Scale(int exponent) override;
  TShapeVertexList BuildVertices() const override;
  void AlignOddPen(int exponent) override;
  // Corner radii from another path, at least the minimum; radii in pixels.
  virtual void TakeCornerRadii(const TGraphicPath *source, int minimum, int exponent);

  // Corner index 0..3 (top-left clockwise).
  int CornerRadiusPixels(int corner) const;
  bool IsRounded(int corner) const { return (Corners & (1 << corner)) != 0; }

protected:
  std::unique_ptr<TGraphicPath> NewSame() const override { return std::make_unique<TBorderPath>(); }
  // Grows (or shrinks) only the bordered sides.
  void InflateBordered(int amount);

  // The outline of one rectangle in pieces, for paths that join several:
  // its corner set and its corner radii (pixels) capped to the rectangle.
  struct TOutlineRect {
    TRect Rect;
    int Corners = 15;
    std::array<int, 4> RadiusV{0, 0, 0, 0}, RadiusH{0, 0, 0, 0};
  };
  TOutlineRect OutlineOf(const TRect &rect, int corners, const std::array<int, 4> &radii) const;
  // The move to the start on the left edge.
  void AddOutlineStart(TShapeVertexList &list, const TOutlineRect &outline) const;
  // Corner 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left: its arc
  // when rounded. Edge 0 left, 1 top, 2 right, 3 bottom: the line to the
  // next corner clockwise. Both stroke where the path's Sides border them.
  void AddOutlineCorner(TShapeVertexList &list, const TOutlineRect &outline, int corner) const;
  void AddOutlineEdge(TShapeVertexList &list, const TOutlineRect &outline, int edge) const;
};

// Radius helpers of effect shapes.
int RadiusToPixels(const TRect &rect, int value, bool inPixels);
int PercentToPixels(const TRect &rect, int percent);
int PixelsToPercent(const TRect &rect, int pixels);
// The largest ellipse height (V) and width (H) a corner may take.
struct TCornerExtents {
  int V = 0, H = 0;
};
TCornerExtents MaxCornerExtents(const TRect &rect, int corners);

// The four bands of the bitmap outside the rectangle filled with a value.
void FillOutside(TBitmap32 &bitmap, const TRect &rect, TColor32 value);

} // namespace bravel::themes::effects
