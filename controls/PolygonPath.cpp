// The joined outline of a control and its dropped popup part.
#include "controls/PolygonPath.h"

#include <algorithm>
#include <utility>

namespace bravel::controls {

using namespace themes::effects;

namespace {

// Union and intersection where an all-zero rectangle is absent.
TRect JoinRects(const TRect &a, const TRect &b, bool unite) {
  // An absent rectangle yields the other one even for an intersection, so a missing part does not
  // wipe out the part that is there.
  if (a == TRect{})
    return b;
  if (b == TRect{})
    return a;
  return unite ? themes::raster::UnionRect(a, b) : themes::raster::IntersectRect(a, b);
}

} // namespace

TPolygonPath::TPolygonPath(const TRect &rect, TRoundCorners dropCorners, const TRect &dropRect, bool shaped,
                           TDropOrientation orientation, int sides, int borderStyle, int penWidth)
    : TBorderPath(rect, sides, borderStyle, penWidth), Shaped(shaped), DropRect(dropRect), Orientation(orientation),
      DropCorners(dropCorners) {}

TRect TPolygonPath::GetRect() const { return Shaped ? JoinRects(FRect, DropRect, true) : FRect; }

TRect TPolygonPath::GetInnerRect() const { return Shaped ? DropRect : TBorderPath::GetInnerRect(); }

// While Shaped, the new rectangle is compared with the union of both parts. If it shares neither
// the union's left and right nor its top and bottom, the main rectangle takes it and DropRect
// stays. Otherwise one part takes it, and the other is emptied unless KeepOther is set.
void TPolygonPath::SetRect(const TRect &rect) {
  if (!Shaped) {
    FRect = rect;
    return;
  }
  const TRect u = GetRect();
  const bool sameHorizontal = rect.Left == u.Left && rect.Right == u.Right;
  const bool sameVertical = rect.Top == u.Top && rect.Bottom == u.Bottom;
  if (!sameHorizontal && !sameVertical) {
    FRect = rect;
    return;
  }
  bool toDrop = false;
  // With the parts stacked, a rectangle that matches only the union's height goes to the wider
  // part, and to the drop part on a tie. Side by side, one that matches only the width goes to the
  // higher part in the same way.
  switch (Orientation) {
  case TDropOrientation::doTop:
  case TDropOrientation::doBottom:
    if (sameHorizontal)
      toDrop = (Orientation == TDropOrientation::doBottom && u.Top < rect.Bottom) ||
               (Orientation == TDropOrientation::doTop && u.Top >= rect.Bottom);
    else
      toDrop = !(DropRect.Width() < FRect.Width());
    break;
  case TDropOrientation::doLeft:
  case TDropOrientation::doRight:
    if (sameVertical)
      toDrop = (Orientation == TDropOrientation::doRight && u.Left < rect.Right) ||
               (Orientation == TDropOrientation::doLeft && u.Left >= rect.Right);
    else
      toDrop = !(DropRect.Height() < FRect.Height());
    break;
  }
  TRect &taker = toDrop ? DropRect : FRect;
  TRect &other = toDrop ? FRect : DropRect;
  taker = rect;
  // An all-zero rectangle counts as absent in JoinRects, so GetRect then returns exactly the
  // rectangle just set.
  if (!KeepOther)
    other = TRect{};
}

bool TPolygonPath::HasOutline() const { return Shaped || TBorderPath::HasOutline(); }

void TPolygonPath::Assign(const TGraphicPath &source) {
  TBorderPath::Assign(source);
  // A source of another path kind leaves the drop part as it was.
  if (const auto *polygon = dynamic_cast<const TPolygonPath *>(&source)) {
    DropRect = polygon->DropRect;
    Shaped = polygon->Shaped;
    DropCorners = polygon->DropCorners;
    Orientation = polygon->Orientation;
  }
}

bool TPolygonPath::FillDirect(TBitmap32 &bitmap, int mode, TColor32 colour, TColor32 empty) {
  return !Shaped && TBorderPath::FillDirect(bitmap, mode, colour, empty);
}

void TPolygonPath::Scale(int exponent) {
  TBorderPath::Scale(exponent);
  // The exponent is a shift count and must not be negative. With exponent 2, {0, 20, 50, 60}
  // becomes {0, 80, 200, 240}, and an even pen then makes it {0, 80, 201, 241}.
  DropRect = {DropRect.Left << exponent, DropRect.Top << exponent, DropRect.Right << exponent,
              DropRect.Bottom << exponent};
  // An even pen is centred on the pixel edge: the drop part reaches one
  // further so that the joined outline meets itself.
  if (PenWidth % 2 == 0) {
    ++DropRect.Right;
    ++DropRect.Bottom;
  }
}

void TPolygonPath::Inflate(int amount, int sides) {
  TBorderPath::Inflate(amount, sides);
  const TRect old = DropRect;
  // Grows all four sides, then puts back those whose bit is not in sides; a negative value means
  // all sides. With amount 2 and only SideLeft, {10, 10, 50, 30} becomes {8, 10, 50, 30}.
  DropRect = {old.Left - amount, old.Top - amount, old.Right + amount, old.Bottom + amount};
  if (sides < 0)
    return;
  if (!(sides & SideLeft))
    DropRect.Left = old.Left;
  if (!(sides & SideTop))
    DropRect.Top = old.Top;
  if (!(sides & SideRight))
    DropRect.Right = old.Right;
  if (!(sides & SideBottom))
    DropRect.Bottom = old.Bottom;
}

void TPolygonPath::Offset(int dx, int dy) {
  TBorderPath::Offset(dx, dy);
  DropRect = {DropRect.Left + dx, DropRect.Top + dy, DropRect.Right + dx, DropRect.Bottom + dy};
}

void TPolygonPath::UnionWith(const TGraphicPath &path) {
  TBorderPath::UnionWith(path);
  // Only another polygon path has a drop part to join; any other path changes the main rectangle
  // alone.
  if (const auto *polygon = dynamic_cast<const TPolygonPath *>(&path))
    DropRect = JoinRects(DropRect, polygon->DropRect, true);
}

void TPolygonPath::IntersectWith(const TGraphicPath &path) {
  TBorderPath::IntersectWith(path);
  if (const auto *polygon = dynamic_cast<const TPolygonPath *>(&path))
    DropRect = JoinRects(DropRect, polygon->DropRect, false);
}

// Each part is changed only if it is not empty, so an absent one stays absent. A zero width or
// height leaves that direction of the drop part alone. For Left 10 and Right 60, dx 5 and width 30
// give 15 and 45.
void TPolygonPath::SetExtent(int dx, int dy, int width, int height) {
  if (!(FRect.Left >= FRect.Right || FRect.Top >= FRect.Bottom))
    TBorderPath::SetExtent(dx, dy, width, height);
  if (DropRect.IsEmpty())
    return;
  if (width != 0) {
    DropRect.Left += dx;
    DropRect.Right = DropRect.Left + width;
  }
  if (height != 0) {
    DropRect.Top += dy;
    DropRect.Bottom = DropRect.Top + height;
  }
}

void TPolygonPath::TakeCornerRadii(const TGraphicPath *source, int minimum, int exponent) {
  // The drop rectangle's radii by the same rule, measured on it.
  TBorderPath drop(DropRect, Sides, BorderStyle, PenWidth);
  drop.TakeCornerRadii(source, minimum, exponent);
  // BuildVertices reads DropRadii for the drop part's corners; they are zero until this has run.
  DropRadii = drop.Radii;
  TBorderPath::TakeCornerRadii(source, minimum, exponent);
}

// Walks the joined outline clockwise from the top-left corner of a, the left or upper rectangle,
// round b, the right or lower one, and back. Corners are numbered 0 top-left, 1 top-right, 2
// bottom-right, 3 bottom-left; edges 0 left, 1 top, 2 right, 3 bottom. The order of the pieces is
// the order of the vertices, so none can be moved alone.
TShapeVertexList TPolygonPath::BuildVertices() const {
  if (!Shaped)
    return TBorderPath::BuildVertices();
  TRect a = FRect, b = DropRect;
  // A drop corner is round only if both the path's own corner set and DropCorners have its bit.
  int cornersA = Corners, cornersB = DropCorners & Corners;
  switch (Orientation) {
  case TDropOrientation::doLeft:
  case TDropOrientation::doTop:
    // The mirror of the right and bottom cases; the radii stay put.
    std::swap(a, b);
    std::swap(cornersA, cornersB);
    break;
  case TDropOrientation::doRight:
  case TDropOrientation::doBottom:
    break;
  }
  std::array<int, 4> radiiA{};
  for (int i = 0; i < 4; ++i)
    radiiA[size_t(i)] = CornerRadiusPixels(i);
  const std::array<int, 4> &radiiB = DropRadii;

  TShapeVertexList list;
  // One piece of a rectangle's outline: its corner set (cA or cB, the
  // radii going with it), less one corner for that piece alone.
  enum TPiece { Corner, Edge };
  const auto piece = [&](TPiece kind, int index, const TRect &r, bool setB, int without = -1) {
    int corners = setB ? cornersB : cornersA;
    // Clears the corner's bit for this one piece, so that an edge running into the join ends
    // square.
    if (without >= 0)
      corners &= ~(1 << without);
    const TOutlineRect outline = OutlineOf(r, corners, setB ? radiiB : radiiA);
    if (kind == Corner)
      AddOutlineCorner(list, outline, index);
    else
      AddOutlineEdge(list, outline, index);
  };
  const bool A = false, B = true;
  AddOutlineStart(list, OutlineOf(a, cornersA, radiiA));
  if (Orientation == TDropOrientation::doRight || Orientation == TDropOrientation::doLeft) {
    piece(Corner, 0, a, A);
    // a stands higher: its right side runs down to b, then b's top leads outwards. For a {0, 0,
    // 40, 60} and b {40, 20, 100, 50} the slice above is {0, 0, 40, 20}, and b's top is taken from
    // row 19, the last row of that slice.
    if (a.Top < b.Top) {
      const TRect above{a.Left, a.Top, a.Right, b.Top};
      piece(Edge, 1, above, A);
      piece(Corner, 1, above, A);
      piece(Edge, 2, above, A, 2);
      piece(Edge, 1, TRect{b.Left, b.Top - 1, b.Right, b.Bottom}, B);
    } else {
      // b starts level or higher: a's top runs one pixel into b and ends square, then b's left
      // side climbs the raised slice. With equal tops that slice has no height.
      piece(Edge, 1, TRect{a.Left, a.Top, b.Left + 1, a.Bottom}, A, 1);
      const TRect raised{b.Left, b.Top, b.Right, a.Top};
      piece(Edge, 0, raised, B);
      piece(Corner, 0, raised, B);
      piece(Edge, 1, b, B);
    }
    piece(Corner, 1, b, B);
    piece(Edge, 2, b, B);
    piece(Corner, 2, b, B);
    // b ends higher: its bottom leads back to a's right side, which continues down the slice below
    // b. Otherwise b's bottom is walked in full and its left side climbs back to a.
    if (b.Bottom < a.Bottom) {
      piece(Edge, 3, TRect{a.Right, b.Top, b.Right, b.Bottom}, B, 3);
      piece(Edge, 2, TRect{a.Left, b.Bottom, a.Right + 1, a.Bottom}, A);
      piece(Corner, 2, TRect{a.Left, b.Bottom, a.Right, a.Bottom}, A);
      piece(Edge, 3, a, A, 2);
    } else {
      const TRect lowered{b.Left, a.Bottom, b.Right, b.Bottom};
      piece(Edge, 3, lowered, B);
      piece(Corner, 3, lowered, B);
      piece(Edge, 0, TRect{b.Left, a.Bottom - 1, b.Right, b.Bottom}, B, 0);
      piece(Edge, 3, a, A);
    }
    piece(Corner, 3, a, A);
    piece(Edge, 0, a, A);
    return list;
  }
  piece(Corner, 0, a, A);
  piece(Edge, 1, a, A);
  piece(Corner, 1, a, A);
  // b reaches further right: for a {10, 0, 60, 20} and b {0, 20, 100, 80}, a's right side is taken
  // on {10, 0, 60, 21}, one row into b, and b's top runs from 60 to 100. Otherwise a's own bottom
  // leads back to b's right side.
  if (a.Right < b.Right) {
    piece(Edge, 2, TRect{a.Left, a.Top, a.Right, b.Top + 1}, A, 2);
    piece(Edge, 1, TRect{a.Right, b.Top, b.Right, b.Bottom}, B);
    piece(Corner, 1, TRect{a.Right, b.Top + 1, b.Right, b.Bottom}, B);
  } else {
    const TRect beside{b.Right, a.Top, a.Right, a.Bottom};
    piece(Edge, 2, beside, A);
    piece(Corner, 2, beside, A);
    piece(Edge, 3, TRect{b.Right - 1, a.Top, a.Right, a.Bottom}, A, 3);
  }
  piece(Edge, 2, b, B);
  piece(Corner, 2, b, B);
  piece(Edge, 3, b, B);
  piece(Corner, 3, b, B);
  // The same choice on the left, now walking upwards. With the numbers above, the jutting strip is
  // {0, 20, 10, 80}, and b's top runs to 11, one pixel under a.
  if (b.Left < a.Left) {
    const TRect jutting{b.Left, b.Top, a.Left, b.Bottom};
    piece(Edge, 0, jutting, B);
    piece(Corner, 0, jutting, B);
    piece(Edge, 1, TRect{b.Left, b.Top, a.Left + 1, b.Bottom}, B, 1);
  } else {
    piece(Edge, 0, TRect{b.Left, a.Bottom - 1, b.Right, b.Bottom}, B, 0);
    const TRect beside{a.Left, a.Top, b.Left, a.Bottom};
    piece(Edge, 3, beside, A, 2);
    piece(Corner, 3, beside, A);
  }
  // a's left side closes the outline at the corner where it began.
  piece(Edge, 0, a, A);
  return list;
}

} // namespace bravel::controls
