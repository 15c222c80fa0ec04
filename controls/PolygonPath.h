// TPolygonPath: the outline of a control and its dropped popup part as one
// shape, two rectangles joined along one side with rounded outer corners
// and square inner joins.
#pragma once

#include "themes/effects/Paths.h"

#include <array>
#include <cstdint>

namespace bravel::controls {

// The side a popup part drops to. Stored by name: append, never reorder.
enum class TDropOrientation : uint8_t { doLeft, doTop, doRight, doBottom };

// Corner bits: top-left 1, top-right 2, bottom-right 4, bottom-left 8.
using TRoundCorners = uint8_t;
inline constexpr TRoundCorners AllRoundCorners = 15;

// A border path over the main rectangle that, while Shaped, also covers
// DropRect on the Orientation side. An all-zero DropRect counts as absent.
// Made for one rendering by the effect and owned by the renderer; one
// thread.
class TPolygonPath : public themes::effects::TBorderPath {
public:
  using TRect = themes::effects::TRect;
  TPolygonPath() = default;
  TPolygonPath(const TRect &rect, TRoundCorners dropCorners, const TRect &dropRect, bool shaped,
               TDropOrientation orientation, int sides, int borderStyle, int penWidth);
  themes::effects::TPathKind Kind() const override { return themes::effects::TPathKind::Polygon; }

  bool Shaped = false;
  TRect DropRect;
  TDropOrientation Orientation = TDropOrientation::doBottom;
  TRoundCorners DropCorners = AllRoundCorners;
  // Corner radii of the drop rectangle, pixels.
  std::array<int, 4> DropRadii{0, 0, 0, 0};
  // While set, a new bounds rectangle taken by one of the two rectangles
  // leaves the other in place instead of emptying it.
  bool KeepOther = false;

  // The main rectangle alone.
  TRect MainRect() const { return FRect; }
  // Shaped: the union of both rectangles.
  TRect GetRect() const override;
  // Shaped: the drop rectangle.
  TRect GetInnerRect() const override;
  void SetRect(const TRect &rect) override;
  bool HasOutline() const override;
  void Assign(const themes::effects::TGraphicPath &source) override;
  // A shaped path is never stroked side by side: the caller draws it.
  bool FillDirect(themes::effects::TBitmap32 &bitmap, int mode, themes::effects::TColor32 colour,
                  themes::effects::TColor32 empty) override;
  void Scale(int exponent) override;
  void Inflate(int amount, int sides = -1) override;
  void Offset(int dx, int dy) override;
  void UnionWith(const themes::effects::TGraphicPath &path) override;
  void IntersectWith(const themes::effects::TGraphicPath &path) override;
  void SetExtent(int dx, int dy, int width, int height) override;
  void TakeCornerRadii(const themes::effects::TGraphicPath *source, int minimum, int exponent) override;
  themes::effects::TShapeVertexList BuildVertices() const override;

protected:
  std::unique_ptr<themes::effects::TGraphicPath> NewSame() const override { return std::make_unique<TPolygonPath>(); }

private:
  bool HasDrop() const { return !(DropRect == TRect{}); }
};

} // namespace bravel::controls
