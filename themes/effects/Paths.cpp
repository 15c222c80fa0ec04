// Effect paths.
#include "themes/effects/Paths.h"

#include <algorithm>

namespace bravel::themes::effects {

using raster::MulDiv;

TGraphicPath::~TGraphicPath() = default;

// False means that nothing was filled directly; TBorderPath answers true for the cases it handles
// itself.
bool TGraphicPath::FillDirect(TBitmap32 &, int, TColor32, TColor32) { return false; }

void TGraphicPath::Draw(TCanvas32 &canvas) { canvas.Rectangle(FRect.Left, FRect.Top, FRect.Right, FRect.Bottom); }

void TGraphicPath::ClearOutside(TBitmap32 &, int) {}

bool TGraphicPath::AdjustForBorder(int) { return false; }

void TGraphicPath::Scale(int exponent) {
  FRect.Left <<= exponent;
  FRect.Top <<= exponent;
  FRect.Right <<= exponent;
  FRect.Bottom <<= exponent;
}

// A negative sides moves all four edges. Otherwise sides is a mask, and the edges missing from it
// are put back from the old rectangle. A negative amount shrinks.
void TGraphicPath::Inflate(int amount, int sides) {
  const TRect old = FRect;
  FRect.Left -= amount;
  FRect.Top -= amount;
  FRect.Right += amount;
  FRect.Bottom += amount;
  if (sides < 0)
    return;
  if (!(sides & SideLeft))
    FRect.Left = old.Left;
  if (!(sides & SideTop))
    FRect.Top = old.Top;
  if (!(sides & SideRight))
    FRect.Right = old.Right;
  if (!(sides & SideBottom))
    FRect.Bottom = old.Bottom;
}

void TGraphicPath::Deflate(int left, int top, int right, int bottom) {
  FRect.Left += left;
  FRect.Top += top;
  FRect.Right -= right;
  FRect.Bottom -= bottom;
}

void TGraphicPath::Offset(int dx, int dy) {
  FRect.Left += dx;
  FRect.Right += dx;
  FRect.Top += dy;
  FRect.Bottom += dy;
}

void TGraphicPath::UnionWith(const TGraphicPath &path) {
  // A rectangle without area holds nothing: a reflection of no depth does
  // not stretch the image across its gap.
  if (path.IsEmpty())
    return;
  if (IsEmpty()) {
    FRect = path.GetRect();
    return;
  }
  const TRect r = path.GetRect();
  FRect = {std::min(FRect.Left, r.Left), std::min(FRect.Top, r.Top), std::max(FRect.Right, r.Right),
           std::max(FRect.Bottom, r.Bottom)};
}

// Rectangles that do not meet give an inverted result, not a zero one: 0..10 with 20..30 leaves
// Left 20 and Right 10. Code that uses the result must treat Left >= Right as empty.
void TGraphicPath::IntersectWith(const TGraphicPath &path) {
  const TRect r = path.GetRect();
  FRect = {std::max(FRect.Left, r.Left), std::max(FRect.Top, r.Top), std::min(FRect.Right, r.Right),
           std::min(FRect.Bottom, r.Bottom)};
}

// A width or height of 0 leaves that axis alone, and its offset is then ignored too. Left 5 with
// dx 3 and width 20 becomes 8..28.
void TGraphicPath::SetExtent(int dx, int dy, int width, int height) {
  if (width != 0) {
    FRect.Left += dx;
    FRect.Right = FRect.Left + width;
  }
  if (height != 0) {
    FRect.Top += dy;
    FRect.Bottom = FRect.Top + height;
  }
}

void TGraphicPath::PushState() { FStates.push_back(Clone()); }

// States nest: the last one pushed is the first restored. A pop without a push changes nothing.
void TGraphicPath::PopState() {
  if (FStates.empty())
    return;
  std::unique_ptr<TGraphicPath> last = std::move(FStates.back());
  FStates.pop_back();
  Assign(*last);
}

std::unique_ptr<TGraphicPath> TGraphicPath::Clone() const {
  std::unique_ptr<TGraphicPath> copy = NewSame();
  copy->SetRect(FRect);
  copy->Assign(*this);
  return copy;
}

// The outline fields are copied only from another shape path. The cast is unchecked, so
// IsShapePath must answer true for nothing but TShapePath and its descendants.
void TShapePath::Assign(const TGraphicPath &source) {
  TGraphicPath::Assign(source);
  if (!source.IsShapePath())
    return;
  const auto &shape = static_cast<const TShapePath &>(source);
  BorderStyle = shape.BorderStyle;
  PenWidth = shape.PenWidth;
  NoPenAlign = shape.NoPenAlign;
}

// With a filling brush the outline is walked twice: first with every vertex, so that the filled
// area is closed even along sides without a border, then with the visible ones alone to stroke the
// border. A clear brush needs only the second walk.
void TShapePath::Draw(TCanvas32 &canvas) {
  if (!HasOutline())
    return;
  const TShapeVertexList list = BuildVertices();
  if (canvas.Brush.Clear) {
    DrawVertices(canvas, list, false);
    return;
  }
  canvas.BeginPath();
  DrawVertices(canvas, list, true);
  canvas.EndPath();
  canvas.FillPath();
  DrawVertices(canvas, list, false);
}

void TShapePath::DrawVertices(TCanvas32 &canvas, const TShapeVertexList &list, bool all) {
  for (const TShapeVertex &v : list) {
    const bool drawn = all || v.Visible;
    // A hidden segment still moves the pen to its end, so that the next visible one starts from
    // the right point.
    if (!drawn || v.Kind == TVertexKind::Move) {
      canvas.MoveTo(v.X, v.Y);
      continue;
    }
    switch (v.Kind) {
    case TVertexKind::Line:
      canvas.LineTo(v.X, v.Y);
      break;
    case TVertexKind::Arc:
      // Points holds the start of the arc, then two opposite corners of its ellipse's box; ArcTo
      // takes the box first, then start and end. An arc with fewer points is skipped.
      if (v.Points.size() >= 3)
        canvas.ArcTo(v.Points[1].X, v.Points[1].Y, v.Points[2].X, v.Points[2].Y, v.Points[0].X, v.Points[0].Y, v.X,
                     v.Y);
      break;
    case TVertexKind::Bezier:
      canvas.PolyBezierTo(v.Points);
      break;
    case TVertexKind::Move:
      break;
    }
  }
}

void TShapePath::ScaleGeometry(int exponent) {
  TGraphicPath::Scale(exponent);
  PenWidth <<= exponent;
  // After a shift of at least one the pen width is always even, so the rectangle then grows by one
  // at the right and bottom; an odd pen at exponent 0 does not grow it.
  if (PenWidth % 2 == 0) {
    ++FRect.Right;
    ++FRect.Bottom;
  }
}

void TShapePath::AlignOddPen(int exponent) {
  if (exponent == 0)
    return;
  const int half = (1 << exponent) / 2;
  Inflate(-half, -1);
}

void TShapePath::Scale(int exponent) {
  // Must be read before ScaleGeometry, which makes the pen width even. For a plain shape with pen
  // 1, exponent 1 and edges 0..10, scaling gives pen 2 and 0..21, and the alignment by half of 2
  // then gives 1..20.
  const bool align = !NoPenAlign && PenWidth % 2 != 0;
  ScaleGeometry(exponent);
  if (align)
    AlignOddPen(exponent);
}

TBorderPath::TBorderPath(const TRect &rect, int sides, int borderStyle, int penWidth) : TShapePath(rect) {
  Sides = sides;
  BorderStyle = borderStyle;
  PenWidth = penWidth;
}

// False for the two shapes the canvas can draw in one call: a rectangle with no radii, and one
// with all corners and sides (15 is all four bits) and equal radii. Draw and FillDirect rely on
// this split.
bool TBorderPath::HasOutline() const {
  if (Radii[0] == 0 && Radii[1] == 0 && Radii[2] == 0 && Radii[3] == 0)
    return false;
  const bool equal = Radii[0] == Radii[1] && Radii[1] == Radii[2] && Radii[2] == Radii[3];
  return !(Corners == 15 && Sides == 15 && equal);
}

TRect TBorderPath::GetInnerRect() const {
  if (BorderStyle == bsNone)
    return FRect;
  TRect r = FRect;
  if (Sides & SideLeft)
    r.Left += PenWidth;
  if (Sides & SideTop)
    r.Top += PenWidth;
  if (Sides & SideRight)
    r.Right -= PenWidth;
  if (Sides & SideBottom)
    r.Bottom -= PenWidth;
  return r;
}

// As in TShapePath::Assign, a source of another kind passes on only what the base classes copy.
void TBorderPath::Assign(const TGraphicPath &source) {
  TShapePath::Assign(source);
  if (!source.IsBorderPath())
    return;
  const auto &border = static_cast<const TBorderPath &>(source);
  Sides = border.Sides;
  Corners = border.Corners;
  RadiiInPixels = border.RadiiInPixels;
  Radii = border.Radii;
}

int RadiusToPixels(const TRect &rect, int value, bool inPixels) {
  if (inPixels)
    return value;
  // Percentages refer to the shorter side: 50 on a 200 by 80 rectangle gives 40 pixels.
  // PixelsToPercent goes the other way and stops at 100.
  return MulDiv(std::min(rect.Width(), rect.Height()), value, 100);
}

int PercentToPixels(const TRect &rect, int percent) { return RadiusToPixels(rect, percent, false); }

int PixelsToPercent(const TRect &rect, int pixels) {
  return std::min(100, MulDiv(pixels, 100, std::min(rect.Width(), rect.Height())));
}

// Radii here span the whole corner ellipse, and a curve takes up half of that. When only the two
// top corners (3) or the two bottom ones (12) are rounded, no other curve shares the height, so
// the vertical limit doubles; for the right (6) or left (9) pair the horizontal one does. A 40 by
// 10 rectangle with corners 3 allows 19 vertically and 39 horizontally.
TCornerExtents MaxCornerExtents(const TRect &rect, int corners) {
  const int w = rect.Width(), h = rect.Height();
  if (corners == 3 || corners == 12)
    return {2 * h - 1, w - 1};
  if (corners == 6 || corners == 9)
    return {h - 1, 2 * w - 1};
  return {h - 1, w - 1};
}

int TBorderPath::CornerRadiusPixels(int corner) const {
  const int value = Radii[size_t(corner)];
  return RadiiInPixels ? value : PercentToPixels(FRect, value);
}

void TBorderPath::Draw(TCanvas32 &canvas) {
  if (HasOutline()) {
    TShapePath::Draw(canvas);
    return;
  }
  // Without an outline the four radii are equal or all zero, so corner 0 stands for all of them.
  const int r = CornerRadiusPixels(0);
  if (r != 0)
    canvas.RoundRect(FRect.Left, FRect.Top, FRect.Right, FRect.Bottom, r, r);
  else
    canvas.Rectangle(FRect.Left, FRect.Top, FRect.Right, FRect.Bottom);
}

TBorderPath::TOutlineRect TBorderPath::OutlineOf(const TRect &rect, int corners,
                                                 const std::array<int, 4> &radii) const {
  TOutlineRect outline;
  outline.Rect = rect;
  outline.Corners = corners;
  const TCornerExtents cap = MaxCornerExtents(rect, corners);
  // The two directions are capped separately, so a large radius on a flat rectangle becomes an
  // elliptical corner.
  for (size_t i = 0; i < 4; ++i) {
    outline.RadiusV[i] = std::min(radii[i], cap.V);
    outline.RadiusH[i] = std::min(radii[i], cap.H);
  }
  return outline;
}

void TBorderPath::AddOutlineStart(TShapeVertexList &list, const TOutlineRect &o) const {
  const bool rounded = (o.Corners & 1) != 0;
  // A rounded top-left corner starts its arc half the vertical radius below the top: Top 10 and
  // RadiusV 8 begin at 14. The left edge, added last, returns to this same point.
  list.push_back({o.Rect.Left, rounded ? o.Rect.Top + o.RadiusV[0] / 2 : o.Rect.Top, {}, TVertexKind::Move, true});
}

void TBorderPath::AddOutlineCorner(TShapeVertexList &list, const TOutlineRect &o, int corner) const {
  const int L = o.Rect.Left, T = o.Rect.Top, R = o.Rect.Right, B = o.Rect.Bottom;
  if ((o.Corners & (1 << corner)) == 0 || L >= R || T >= B)
    return;
  // Sides next to each corner (left/top, top/right, right/bottom, bottom/left).
  static constexpr int beside[4] = {SideLeft | SideTop, SideTop | SideRight, SideRight | SideBottom,
                                    SideBottom | SideLeft};
  // An arc is stroked when at least one of the sides it joins has a border.
  const bool visible = (Sides & beside[corner]) != 0;
  const int rv = o.RadiusV[size_t(corner)], rh = o.RadiusH[size_t(corner)];
  auto add = [&](TVertexKind kind, int x, int y, std::vector<TPoint> points = {}) {
    list.push_back({x, y, std::move(points), kind, visible});
  };
  switch (corner) {
  case 0:
    // For a rectangle at 0,0 with both radii 20, the arc runs from (0,10) to (10,0) inside the box
    // (0,0)-(20,20).
    add(TVertexKind::Arc, L + rh / 2, T, {{L, T + rv / 2}, {L, T}, {L + rh, T + rv}});
    add(TVertexKind::Line, L + rh / 2, T);
    break;
  case 1:
    add(TVertexKind::Arc, R, T + rv / 2, {{R - rh / 2, T}, {R - rh, T}, {R, T + rv}});
    // The right and bottom bounds are exclusive, so after the arc a short line steps back onto the
    // last column, R - 1, where the right edge runs. Corners 2 and 3 do the same for the bottom
    // row, B - 1.
    add(TVertexKind::Line, R - 1, T + rv / 2);
    break;
  case 2:
    add(TVertexKind::Arc, R - rh / 2, B, {{R, B - rv / 2}, {R - rh, B - rv}, {R, B}});
    add(TVertexKind::Line, R - rh / 2 - 1, B - 1);
    break;
  case 3:
    add(TVertexKind::Arc, L, B - rv / 2, {{L + rh / 2, B}, {L, B - rv}, {L + rh, B}});
    add(TVertexKind::Line, L, B - rv / 2 - 1);
    break;
  default:
    break;
  }
}

void TBorderPath::AddOutlineEdge(TShapeVertexList &list, const TOutlineRect &o, int edge) const {
  const int L = o.Rect.Left, T = o.Rect.Top, R = o.Rect.Right, B = o.Rect.Bottom;
  if ((L == 0 && T == 0 && R == 0 && B == 0) || L >= R || T >= B)
    return;
  // Each edge ends where the next corner clockwise begins.
  static constexpr int sideOf[4] = {SideLeft, SideTop, SideRight, SideBottom};
  const int next = edge; // edge 1 (top) ends at corner 1, ... edge 0 (left) at corner 0
  const bool rounded = (o.Corners & (1 << next)) != 0;
  const int rv = o.RadiusV[size_t(next)], rh = o.RadiusH[size_t(next)];
  const bool visible = (Sides & sideOf[edge]) != 0;
  auto add = [&](int x, int y) { list.push_back({x, y, {}, TVertexKind::Line, visible}); };
  switch (edge) {
  case 1:
    // With R 100 and rh 20 the top edge stops at 89, just before the curve's first column, 90.
    add(rounded ? R - rh / 2 - 1 : R - 1, T);
    break;
  case 2:
    add(R - 1, rounded ? B - rv / 2 - 1 : B - 1);
    break;
  case 3:
    add(rounded ? L + rh / 2 : L, B - 1);
    break;
  case 0:
    add(L, rounded ? T + rv / 2 : T);
    break;
  default:
    break;
  }
}

TShapeVertexList TBorderPath::BuildVertices() const {
  std::array<int, 4> radii{};
  for (int i = 0; i < 4; ++i)
    radii[size_t(i)] = CornerRadiusPixels(i);
  const TOutlineRect outline = OutlineOf(FRect, Corners, radii);
  TShapeVertexList list;
  AddOutlineStart(list, outline);
  // Clockwise from the top-left: each corner, then the edge after it.
  for (int i = 0; i < 4; ++i) {
    // The order is corner 0, top, corner 1, right, corner 2, bottom, corner 3, left. Each vertex
    // holds only its end point, so this order makes the shape.
    AddOutlineCorner(list, outline, i);
    AddOutlineEdge(list, outline, (i + 1) % 4);
  }
  return list;
}

void TBorderPath::InflateBordered(int amount) { Inflate(amount, Sides); }

bool TBorderPath::AdjustForBorder(int kind) {
  if (BorderStyle == bsNone)
    return false;
  const TRect oldRect = FRect;
  const int oldSides = Sides, oldCorners = Corners;
  // Rounded up, so that a pen of 3 counts as 2.
  const int half = (PenWidth + 1) / 2;
  switch (kind) {
  case 0:
  case 6:
    InflateBordered(PenWidth);
    break;
  case 2:
    Inflate(half, -1);
    break;
  case 3:
    Sides = 15;
    Corners = 15;
    break;
  case 4:
    InflateBordered(half);
    break;
  case 5:
    InflateBordered(-half);
    break;
  default:
    break;
  }
  // Tells the caller whether anything changed; kinds without a case, or a mask whose sides are all
  // absent, answer false.
  return !(FRect == oldRect) || Sides != oldSides || Corners != oldCorners;
}

void TBorderPath::Scale(int exponent) {
  TShapePath::Scale(exponent);
  // Radii in percent need no scaling, because they are taken from the rectangle, which has already
  // been scaled.
  if (RadiiInPixels)
    for (int &r : Radii)
      r <<= exponent;
}

void TBorderPath::AlignOddPen(int exponent) {
  if (exponent == 0)
    return;
  // Only bordered edges move in, since an edge without a border has no pen to align. Exponent 2
  // moves them by 2.
  InflateBordered(-((1 << exponent) / 2));
}

// Fills four bands around rect, limited to the bitmap: for a 100 by 60 bitmap and rect 10,10,90,50
// these are rows 0..10 and 50..60 at full width, and between them columns 0..10 and 90..100.
void FillOutside(TBitmap32 &bitmap, const TRect &rect, TColor32 value) {
  const int w = bitmap.Width(), h = bitmap.Height();
  bitmap.FillRect({0, 0, w, std::min(rect.Top, h)}, value);
  bitmap.FillRect({0, std::max(rect.Top, 0), std::min(rect.Left, w), std::min(rect.Bottom, h)}, value);
  bitmap.FillRect({std::max(rect.Right, 0), std::max(rect.Top, 0), w, std::min(rect.Bottom, h)}, value);
  bitmap.FillRect({0, std::max(rect.Bottom, 0), w, h}, value);
}

bool TBorderPath::FillDirect(TBitmap32 &bitmap, int mode, TColor32 colour, TColor32 empty) {
  // Past this test all radii are zero, so the shape is a plain rectangle that can be filled
  // without the canvas. False leaves curved shapes to the caller.
  if (HasOutline() || Radii[0] != 0)
    return false;
  const TRect clipped = raster::IntersectRect(FRect, bitmap.BoundsRect());
  switch (mode) {
  case 0: {
    if (clipped.IsEmpty())
      return true;
    if (Sides == 15) {
      TRect r = clipped;
      // One ring per pixel of pen width, each one pixel further in. A 5 by 5 rectangle is full
      // after three rings, so a wider pen stops there.
      for (int i = 0; i < PenWidth && !r.IsEmpty(); ++i) {
        bitmap.FillRect({r.Left, r.Top, r.Right, r.Top + 1}, colour);
        bitmap.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, colour);
        bitmap.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, colour);
        bitmap.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, colour);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
      }
      return true;
    }
    for (int i = 0; i < PenWidth; ++i) {
      if (Sides & SideLeft)
        bitmap.FillRect({clipped.Left + i, clipped.Top, clipped.Left + i + 1, clipped.Bottom}, colour);
      if (Sides & SideRight)
        bitmap.FillRect({clipped.Right - 1 - i, clipped.Top, clipped.Right - i, clipped.Bottom}, colour);
      if (Sides & SideTop)
        bitmap.FillRect({clipped.Left, clipped.Top + i, clipped.Right, clipped.Top + i + 1}, colour);
      if (Sides & SideBottom)
        bitmap.FillRect({clipped.Left, clipped.Bottom - 1 - i, clipped.Right, clipped.Bottom - i}, colour);
    }
    return true;
  }
  case 1:
    bitmap.FillRect(clipped, colour);
    FillOutside(bitmap, FRect, empty);
    return true;
  case 2:
    bitmap.FillRect(clipped, empty);
    return true;
  case 3: {
    // The copy is shrunk instead of this path, which keeps its rectangle. Only bordered sides move
    // in, so the cleared area is the border's own strip and everything beyond it.
    TBorderPath inner;
    inner.Assign(*this);
    inner.InflateBordered(-PenWidth);
    FillOutside(bitmap, inner.FRect, empty);
    return true;
  }
  case 4:
    FillOutside(bitmap, FRect, empty);
    return true;
  default:
    return true;
  }
}

void TBorderPath::ClearOutside(TBitmap32 &bitmap, int mode) {
  if (mode != 0 && mode != 2 && mode != 4)
    return;
  if (!HasOutline() || PenWidth == 0 || Sides == 15)
    return;
  TBorderPath grown;
  grown.Assign(*this);
  const int half = (PenWidth + 1) / 2;
  grown.InflateBordered(half);
  TRect r = grown.FRect;
  // With pen 3 a bordered Left of 10 moves out to 8, while an unbordered Right of 90 stays put and
  // this step makes it 89. The last column and row therefore count as outside.
  if (half > 0) {
    --r.Right;
    --r.Bottom;
  }
  FillOutside(bitmap, r, mode == 2 ? 0xFFFFFFFFu : 0xFF000000u);
}

void TBorderPath::TakeCornerRadii(const TGraphicPath *source, int minimum, int exponent) {
  const TBorderPath *border = source && source->IsBorderPath() ? static_cast<const TBorderPath *>(source) : nullptr;
  for (int i = 0; i < 4; ++i) {
    int radius = minimum;
    if (border && border->IsRounded(i)) {
      const int value = border->Radii[size_t(i)];
      // Pixel radii of the source are in unscaled units and are shifted; percentages are taken
      // from this path's own rectangle and need no shift. A radius of 6 with exponent 1 and
      // minimum 4 gives 12. Corners that are not rounded, or a source that is no border path, give
      // the minimum.
      const int pixels = border->RadiiInPixels ? value << exponent : PercentToPixels(FRect, value);
      radius = std::max(pixels, minimum);
    }
    Radii[size_t(i)] = radius;
  }
  // Set after the loop, so that the source's own flag is still intact should the source be this
  // same path.
  RadiiInPixels = true;
}

} // namespace bravel::themes::effects
