// The transform kinds, their registry and the operations over an effect's
// transformation list.
#include "themes/effects/Transforms.h"

#include "foundation/ServiceRegistry.h"
#include "themes/effects/ImageEffect.h"

#include "themes/ThemeReferences.h"
#include "themes/Themes.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace bravel::themes::effects {

using raster::Color32Of;
using raster::MulDiv;
using raster::WithAlpha;

// Parameter reads.

namespace {

// Sizes, distances and modes far beyond any control; keeps the geometry of
// hostile values from overflowing.
constexpr int64_t ParamLimit = 1000000;

// Clamps while the value is still 64 bits wide, so 5000000000 becomes 1000000 instead of wrapping
// when narrowed to int.
int Limited(int64_t value) { return int(std::clamp(value, -ParamLimit, ParamLimit)); }

} // namespace

// Empty values and text that is not a number both read as 0. Callers that must tell "not given"
// from 0 use ParamIntDef or test IsEmpty themselves.
int ParamInt(TGraphicTransformation &t, int index) {
  const TParamValue &v = t.Parameters()->Value(index);
  switch (v.Kind) {
  case TParamValue::TKind::Empty:
    return 0;
  case TParamValue::TKind::Integer:
  case TParamValue::TKind::Boolean:
    return Limited(v.Integer);
  case TParamValue::TKind::Text:
    return Limited(rtl::StrToIntDef(v.Text, 0));
  }
  return 0;
}

// The default serves both an empty value and text that does not parse. It is returned unclamped in
// the first case and limited in the second.
int ParamIntDef(TGraphicTransformation &t, int index, int defaultValue) {
  const TParamValue &v = t.Parameters()->Value(index);
  if (v.IsEmpty())
    return defaultValue;
  if (v.Kind == TParamValue::TKind::Text)
    return Limited(rtl::StrToIntDef(v.Text, defaultValue));
  return Limited(v.Integer);
}

// Text counts as true when it reads "True" in any letter case or is a non-zero number; "False"
// does not parse and so gives false.
bool ParamBool(TGraphicTransformation &t, int index) {
  const TParamValue &v = t.Parameters()->Value(index);
  switch (v.Kind) {
  case TParamValue::TKind::Empty:
    return false;
  case TParamValue::TKind::Integer:
  case TParamValue::TKind::Boolean:
    return v.Integer != 0;
  case TParamValue::TKind::Text:
    return rtl::SameText(v.Text, "True") || rtl::StrToIntDef(v.Text, 0) != 0;
  }
  return false;
}

std::string ParamText(TGraphicTransformation &t, int index) { return t.Parameters()->Value(index).AsText(); }

// Plain numbers skip the theme manager. The result starts out as the given text, so a reference
// that stays unresolved fails to parse and yields the default.
int ThemedInteger(const std::string &value, int defaultValue, const TImageEffect *effect) {
  std::string resolved = value;
  if (IsThemeReference(value)) {
    TThemeManager &manager = ThemeManager();
    const TThemedProperties *asking = effect ? &effect->GetThemedProperties() : nullptr;
    manager.ResolveValue(value, false, resolved, true, asking, {}, manager.GetCurrentTheme());
  }
  return rtl::StrToIntDef(resolved, defaultValue);
}

// Text without a usable number gives colour 0, and alpha is brought into 0 to 255 before it is
// combined.
TColor32 ThemedColor32(const std::string &value, int alpha, const TImageEffect *effect) {
  return WithAlpha(Color32Of(ThemedInteger(value, 0, effect)), std::clamp(alpha, 0, 255));
}

// Exchanges bits 4 and 8 and keeps the others: 5 (0101) becomes 9 (1001), while 12 and 15 stay the
// same. Applying it twice gives back the input.
int SwapCornerBits(int mask) { return (mask & ~12) | ((mask & 4) << 1) | ((mask & 8) >> 1); }

// Parameter 4 wins when it is given and not -1; otherwise the side number in parameter 1 picks two
// corners, or all four. Only parameter 4 has its bits swapped, because the constants below are
// already in the order the callers use.
int CornerMaskOf(TGraphicTransformation &t) {
  const TParamValue &corners = t.Parameters()->Value(4);
  if (!corners.IsEmpty()) {
    const int value = ParamInt(t, 4);
    if (value != -1)
      return SwapCornerBits(value);
  }
  switch (ParamInt(t, 1)) {
  case 1:
    return 6;
  case 2:
    return 9;
  case 3:
    return 12;
  case 4:
    return 3;
  default:
    return 15;
  }
}

// An inner shadow uses the same numbers with both signs turned: the path shrinks and moves the
// opposite way. With angle 45 and distance 5, each axis moves by 5 * 0.707 = 3.54, rounded to 4;
// for an inner shadow it is -4. The -1 passed to Inflate stands for all sides.
void ShadowOffset(TGraphicPath &path, int size, bool inner, int angle, int distance) {
  const double theta = angle * M_PI / 180;
  const int d = inner ? -distance : distance;
  path.Inflate(inner ? -size : size, -1);
  path.Offset(RoundHalfEven(std::cos(theta) * d), RoundHalfEven(std::sin(theta) * d));
}

// Replaces the path's rectangle by the area beside it: 0 left, 1 above, 2 right, 3 below. Depth is
// a percentage of the size in that direction. For a shape from 0 to 40 in height, orientation 3,
// depth 50 and offset 4 give an area from 44 to 64. Another orientation leaves the path unchanged.
void ReflectionArea(TGraphicPath &path, int orientation, int depth, int offset) {
  const TRect r = path.GetRect();
  const int w = r.Width(), h = r.Height();
  switch (orientation) {
  case 0:
    path.SetRect({r.Left - MulDiv(w, depth, 100) - offset, r.Top, r.Left - offset, r.Bottom});
    return;
  case 1:
    path.SetRect({r.Left, r.Top - MulDiv(h, depth, 100) - offset, r.Right, r.Top - offset});
    return;
  case 2:
    path.SetRect({r.Right + offset, r.Top, r.Right + offset + MulDiv(w, depth, 100), r.Bottom});
    return;
  case 3:
    path.SetRect({r.Left, r.Bottom + offset, r.Right, r.Bottom + offset + MulDiv(h, depth, 100)});
    return;
  default:
    return;
  }
}

// Insets by half the corner radius or by the minimum, whichever is larger: a radius of 20 pixels
// with minimum 9 gives 10, and a radius of 12 gives 9.
void RoundCornerInset(TGraphicPath &path, const TRect &rect, bool inPixels, int corners, int minimum, int radius) {
  const int half = RadiusToPixels(rect, radius, inPixels) / 2;
  const int amount = std::max(minimum, half);
  // Bits above the four corners are masked off, so they cannot keep a fully rounded shape out of
  // this shortcut.
  if ((corners & 15) == 15) {
    path.Inflate(-amount, -1);
    return;
  }
  // With some corners square, a side is moved in only if it touches a rounded corner. Rounding
  // just the two top corners insets left, top and right and leaves the bottom where it was.
  int sides = 0;
  if (corners & (CornerTopLeft | CornerBottomLeft))
    sides |= SideLeft;
  if (corners & (CornerTopLeft | CornerTopRight))
    sides |= SideTop;
  if (corners & (CornerTopRight | CornerBottomRight))
    sides |= SideRight;
  if (corners & (CornerBottomLeft | CornerBottomRight))
    sides |= SideBottom;
  path.Inflate(-amount, sides);
}

// The base kind.

TGraphicTransform::~TGraphicTransform() = default;

// These defaults leave the path alone. In AdjustOuter and AdjustInner the working clone then
// equals the original, so such a kind changes neither the union nor the intersection.
void TGraphicTransform::ExtendBounds(TGraphicTransformation &, TGraphicPath &, int) const {}
void TGraphicTransform::PreparePath(TGraphicTransformation &, TGraphicPath &, const TRect &) const {}
void TGraphicTransform::ReduceToInnerArea(TGraphicTransformation &, TGraphicPath &, int) const {}
bool TGraphicTransform::UsesTheme(TGraphicTransformation &) const { return false; }
bool TGraphicTransform::IsShapeProvider(TGraphicTransformation &) const { return false; }

// Setup has to come first: it loads the transformation's parameters into a renderer that was
// freshly created and still holds its default values.
void TGraphicTransform::Render(TBitmap32 &layer, TBitmap32 *target, TCustomRenderer &renderer,
                               TCustomRenderer *shapeRenderer, TGraphicPath &ownPath, TGraphicPath *shapePath,
                               int outlineFlag, TGraphicTransformation &t) const {
  renderer.Setup(t);
  renderer.Render(layer, target, ownPath, shapeRenderer, shapePath, outlineFlag);
}

// Merges the layer into the target. The draw mode is put back to what it was, while the combine
// mode ends as cmBlend whatever it was before. The same is done on an exception, because
// RenderLayers uses one temporary bitmap for several layers.
void TGraphicTransform::MergeLayer(TBitmap32 &layer, TBitmap32 &target) const {
  layer.SetCombineMode(raster::TCombineMode::cmMerge);
  const raster::TDrawMode drawMode = layer.DrawMode();
  layer.SetDrawMode(raster::TDrawMode::dmBlend);
  try {
    layer.DrawTo(target, 0, 0);
  } catch (...) {
    layer.SetCombineMode(raster::TCombineMode::cmBlend);
    layer.SetDrawMode(drawMode);
    throw;
  }
  layer.SetCombineMode(raster::TCombineMode::cmBlend);
  layer.SetDrawMode(drawMode);
}

// Slices are addressed by row and column from 1 to 5. The cross is the centre (3,3) with its four
// direct neighbours.
bool TGraphicTransform::InInnerCross(int row, int column) {
  return (row == 3 && column >= 2 && column <= 4) || (column == 3 && row >= 2 && row <= 4);
}

// The 5 x 5 grid without its four outer corners and without the inner cross: 25 - 4 - 5 = 16
// slices. The inner diagonal cells such as (2,2) belong to it, as rounded corners reach into them.
bool TGraphicTransform::InRing(int row, int column) {
  if (row < 1 || row > 5 || column < 1 || column > 5)
    return false;
  const bool outerCorner = (row == 1 || row == 5) && (column == 1 || column == 5);
  return !outerCorner && !InInnerCross(row, column);
}

// The middle 3 x 3 block without its centre, so eight slices. It overlaps the cross in the four
// cells next to the centre.
bool TGraphicTransform::InInnerRing(int row, int column) {
  return row >= 2 && row <= 4 && column >= 2 && column <= 4 && !(row == 3 && column == 3);
}

// The default suits a kind that paints the inside of the shape; kinds working at or beyond the
// edge override it.
bool TGraphicTransform::AffectsSlice(TGraphicTransformation &, int row, int column) const {
  return InInnerCross(row, column);
}

// A 0 from a kind that touches the slice makes the list's GetBackgroundInfo answer 0 as well, so a
// kind without a hint of its own rules strips out.
int TGraphicTransform::GetStripHint(TGraphicTransformation &, int, int, bool &, std::string &, TColor &, const TRect &,
                                    const TRect &) const {
  return 0;
}

namespace {

// Gives 2 for the middle cells of the top and bottom bands, 3 for those of the left and right
// bands, and 0 for corners and the inside.
int EdgeBands(int row, int column) {
  if ((row == 1 || row == 5) && column >= 2 && column <= 4)
    return 2;
  if ((column == 1 || column == 5) && row >= 2 && row <= 4)
    return 3;
  return 0;
}

bool IsThemeText(TGraphicTransformation &t, int index) { return IsThemeReference(ParamText(t, index)); }

} // namespace

// Gradient.

std::unique_ptr<TCustomRenderer> TGradientTransform::CreateRenderer() const {
  return std::make_unique<TGradientRenderer>();
}

// The two colour references count only while parameter 5 is 0; with another value the gradient is
// not reported as themed, even if the texts are references.
bool TGradientTransform::UsesTheme(TGraphicTransformation &t) const {
  return ParamInt(t, 5) == 0 && (IsThemeText(t, 0) || IsThemeText(t, 2));
}

// Parameters are read by position throughout, so these indexes, the names below and the reads in
// the methods must stay in step. A new parameter belongs at the end.
TParamValue TGradientTransform::GetDefaultParam(int index) const {
  switch (index) {
  case 0: return TParamValue::OfText("#Theme#Colors.Color3");
  case 1: return TParamValue::OfInteger(0);
  case 2: return TParamValue::OfText("#Theme#Colors.Color2.3");
  case 3: return TParamValue::OfInteger(100);
  case 4: return TParamValue::OfInteger(1);
  case 5: return TParamValue::OfInteger(0);
  case 6: return TParamValue::OfInteger(64);
  default: return {};
  }
}

std::string TGradientTransform::GetParamName(int index) const {
  static const char *const names[] = {"StartColor", "StartTransparency", "EndColor", "EndTransparency",
                                      "Mode",       "FixedColor",        "ColorDelta"};
  return index >= 0 && index < 7 ? names[index] : "";
}

// Modes 1 to 4 report the colour at one end of the slice, the remaining handled modes the middle.
// The answer is 2 or 3 by the mode's direction, and an unhandled mode gives 0 without touching
// position or colour.
int TGradientTransform::GetStripHint(TGraphicTransformation &t, int, int, bool &, std::string &position,
                                     TColor &colour, const TRect &slice, const TRect &full) const {
  const int mode = ParamInt(t, 4);
  const int f = ParamInt(t, 5);
  // The sign turns the fixed-colour setting round for the reversed modes. With parameter 5 at 1,
  // mode 1 gives g = 1, position "100" and the slice's first pixel; mode 2 gives g = -1, position
  // "0" and its last pixel. With 0 the position stays empty and the last pixel is sampled.
  auto byFixed = [&](int sign, int answer) {
    const int g = f * sign;
    position = g > 0 ? "100" : (g < 0 ? "0" : "");
    const TGradientParams params = ReadGradientParams(t);
    const int w = full.Width(), h = full.Height();
    // Coordinates are taken relative to the full rectangle, because the gradient runs over all of
    // it and not over the slice. Right and Bottom lie one past the last pixel, hence the -1.
    const TColor32 c = g > 0 ? GradientColorAt(params, slice.Left - full.Left, slice.Top - full.Top, w, h)
                             : GradientColorAt(params, slice.Right - 1 - full.Left, slice.Bottom - 1 - full.Top, w, h);
    colour = raster::ColorOf(c);
    return answer;
  };
  // Here colour is input as well as output: it is darkened from what the caller passed in when
  // parameter 5 is 2, and otherwise left as it came.
  auto middle = [&](int answer) {
    position = "50";
    if (f == 2) {
      // Both a missing value and -1 mean the standard delta of 64.
      int delta = ParamIntDef(t, 6, 64);
      if (delta == -1)
        delta = 64;
      colour = DarkenColor(colour, delta);
    }
    return answer;
  };
  switch (mode) {
  case 1: return byFixed(1, 2);
  case 2: return byFixed(-1, 2);
  case 3: return byFixed(1, 3);
  case 4: return byFixed(-1, 3);
  case 5:
  case 6:
  case 9: return middle(2);
  case 7:
  case 8:
  case 10: return middle(3);
  default: return 0;
  }
}

// Glow.

std::unique_ptr<TCustomRenderer> TOuterGlowTransform::CreateRenderer() const {
  return std::make_unique<TOuterGlowRenderer>();
}

// The glow needs its radius as extra room on all sides.
void TOuterGlowTransform::ExtendBounds(TGraphicTransformation &t, TGraphicPath &path, int) const {
  path.Inflate(ParamInt(t, 0), -1);
}

void TOuterGlowTransform::PreparePath(TGraphicTransformation &, TGraphicPath &path, const TRect &) const {
  path.AdjustForBorder(0);
}

bool TOuterGlowTransform::UsesTheme(TGraphicTransformation &t) const { return IsThemeText(t, 1); }

bool TOuterGlowTransform::AffectsSlice(TGraphicTransformation &, int row, int column) const {
  return InRing(row, column);
}

TParamValue TOuterGlowTransform::GetDefaultParam(int index) const {
  switch (index) {
  case 0: return TParamValue::OfInteger(5);
  case 1: return TParamValue::OfText("#Theme#Colors.Color4");
  case 2: return TParamValue::OfInteger(80);
  default: return {};
  }
}

std::string TOuterGlowTransform::GetParamName(int index) const {
  static const char *const names[] = {"Radius", "Color", "Transparency"};
  return index >= 0 && index < 3 ? names[index] : "";
}

int TOuterGlowTransform::GetStripHint(TGraphicTransformation &, int row, int column, bool &, std::string &, TColor &,
                                      const TRect &, const TRect &) const {
  return EdgeBands(row, column);
}

// Shadow.

std::unique_ptr<TCustomRenderer> TShadowTransform::CreateRenderer() const {
  return std::make_unique<TShadowRenderer>();
}

// An inner shadow stays within the shape and so asks for no extra room.
void TShadowTransform::ExtendBounds(TGraphicTransformation &t, TGraphicPath &path, int) const {
  if (ParamBool(t, 5))
    return;
  ShadowOffset(path, ParamInt(t, 6), false, ParamInt(t, 3), ParamInt(t, 4));
}

void TShadowTransform::PreparePath(TGraphicTransformation &t, TGraphicPath &path, const TRect &) const {
  if (!ParamBool(t, 5))
    path.AdjustForBorder(0);
}

// A non-zero flag leaves the inner area as it is. For an inner shadow the shrunk and shifted path
// is the result; for an outer one the blurred edge and the rounded corners are taken off as well.
void TShadowTransform::ReduceToInnerArea(TGraphicTransformation &t, TGraphicPath &path, int flag) const {
  if (flag)
    return;
  const bool inner = ParamBool(t, 5);
  const int size = ParamInt(t, 6), radius = ParamInt(t, 0);
  ShadowOffset(path, size, inner, ParamInt(t, 3), ParamInt(t, 4));
  if (inner)
    return;
  // The default size 1 and radius 4 give 1 + 2 * 4 = 9 pixels.
  const int minimum = size + 2 * radius;
  // The corners of the effect's shape renderer, when it rounds them.
  TGraphicTransformation *provider = nullptr;
  // Searched from the end, as in ChooseBorderRenderer, so both settle on the same shape provider
  // when the list has several. A transformation outside such a list finds none and gets the plain
  // inset.
  if (auto *list = dynamic_cast<TGraphicTransformations *>(t.Collection()))
    for (int i = list->Count() - 1; i >= 0 && !provider; --i) {
      const TGraphicTransform *kind = TransformationManager().FindTransformClass(list->Item(i)->Transform());
      if (kind && kind->IsShapeProvider(*list->Item(i)))
        provider = list->Item(i);
    }
  // With a provider, the inset grows to half its corner radius where that exceeds the minimum, and
  // keeps to the sides next to rounded corners.
  if (provider)
    RoundCornerInset(path, path.GetRect(), ParamBool(*provider, 2), CornerMaskOf(*provider), minimum,
                     ParamInt(*provider, 0));
  else
    path.Inflate(-minimum, -1);
}

// An inner shadow shows in the slices around the centre, an outer one in the band around the
// shape.
bool TShadowTransform::AffectsSlice(TGraphicTransformation &t, int row, int column) const {
  return ParamBool(t, 5) ? InInnerRing(row, column) : InRing(row, column);
}

TParamValue TShadowTransform::GetDefaultParam(int index) const {
  switch (index) {
  case 0: return TParamValue::OfInteger(4);
  case 1: return TParamValue::OfText("#Theme#Colors.Color0");
  case 2: return TParamValue::OfInteger(128);
  case 3: return TParamValue::OfInteger(45);
  case 4: return TParamValue::OfInteger(5);
  case 5: return TParamValue::OfBoolean(false);
  case 6: return TParamValue::OfInteger(1);
  default: return {};
  }
}

std::string TShadowTransform::GetParamName(int index) const {
  static const char *const names[] = {"Radius", "Color", "Transparency", "Angle", "Distance", "Inner", "Size"};
  return index >= 0 && index < 7 ? names[index] : "";
}

// The inner shadow has its straight edges one step further in: (2,3) and (4,3) give 2, (3,2) and
// (3,4) give 3, and the centre and the corners give 0.
int TShadowTransform::GetStripHint(TGraphicTransformation &t, int row, int column, bool &, std::string &, TColor &,
                                   const TRect &, const TRect &) const {
  if (!ParamBool(t, 5))
    return EdgeBands(row, column);
  if (column == 3 && (row == 2 || row == 4))
    return 2;
  if (row == 3 && (column == 2 || column == 4))
    return 3;
  return 0;
}

// Round corners.

std::unique_ptr<TCustomRenderer> TRoundCornersTransform::CreateRenderer() const {
  return std::make_unique<TRoundCornersRenderer>();
}

// Mode 4 takes the border into the shape, which matters once there is an outline to draw or a
// corner to round.
void TRoundCornersTransform::PreparePath(TGraphicTransformation &t, TGraphicPath &path, const TRect &) const {
  path.AdjustForBorder(path.HasOutline() || ParamInt(t, 0) > 0 ? 4 : 0);
}

// The minimum is 0, so the inset comes from the corner radius alone.
void TRoundCornersTransform::ReduceToInnerArea(TGraphicTransformation &t, TGraphicPath &path, int) const {
  RoundCornerInset(path, path.GetRect(), ParamBool(t, 2), CornerMaskOf(t), 0, ParamInt(t, 0));
}

// With radius 0 the transformation does not shape the effect, and ChooseBorderRenderer goes on to
// an earlier provider or the plain border renderer.
bool TRoundCornersTransform::IsShapeProvider(TGraphicTransformation &t) const { return ParamInt(t, 0) > 0; }

bool TRoundCornersTransform::AffectsSlice(TGraphicTransformation &, int row, int column) const {
  return InRing(row, column);
}

TParamValue TRoundCornersTransform::GetDefaultParam(int index) const {
  switch (index) {
  case 0: return TParamValue::OfInteger(30);
  case 1: return TParamValue::OfInteger(0);
  case 2: return TParamValue::OfBoolean(false);
  case 3: return TParamValue::OfBoolean(false);
  case 4: return TParamValue::OfInteger(15);
  default: return {};
  }
}

std::string TRoundCornersTransform::GetParamName(int index) const {
  static const char *const names[] = {"Radius", "FixedSide", "FixedRadius", "Obsolete", "Corners"};
  return index >= 0 && index < 5 ? names[index] : "";
}

int TRoundCornersTransform::GetStripHint(TGraphicTransformation &, int row, int column, bool &, std::string &,
                                         TColor &, const TRect &, const TRect &) const {
  return EdgeBands(row, column);
}

// Reflection.

std::unique_ptr<TCustomRenderer> TReflectionTransform::CreateRenderer() const {
  return std::make_unique<TReflectionRenderer>();
}

// RenderLayers measures its extent with the flag set, so the extent covers glows and shadows but
// not the reflection itself. PreparePath relies on this when it takes that extent as layerRect.
void TReflectionTransform::ExtendBounds(TGraphicTransformation &t, TGraphicPath &path, int flag) const {
  if (flag)
    return;
  ReflectionArea(path, ParamInt(t, 0), ParamInt(t, 2), ParamInt(t, 1));
}

// Places the path over the reflection area, then widens its extent across the reflecting direction
// to the whole layer, so that a glow or shadow beside the shape is covered too.
void TReflectionTransform::PreparePath(TGraphicTransformation &t, TGraphicPath &path, const TRect &layerRect) const {
  path.AdjustForBorder(0);
  const int orientation = ParamInt(t, 0);
  ReflectionArea(path, orientation, ParamInt(t, 2), ParamInt(t, 1));
  const TRect r = path.GetRect();
  // The offset is relative to the path. With the path's left at 10 and the layer's at 4 it is -6,
  // and the width is the layer's. Left and right reflections do the same with top and height.
  if (orientation == 1 || orientation == 3)
    path.SetExtent(layerRect.Left - r.Left, 0, layerRect.Width(), 0);
  else if (orientation == 0 || orientation == 2)
    path.SetExtent(0, layerRect.Top - r.Top, 0, layerRect.Height());
}

// Covers the full outer band on the reflecting side and the two inner corner cells next to it; for
// orientation 3 these are row 5, (4,2) and (4,4).
bool TReflectionTransform::AffectsSlice(TGraphicTransformation &t, int row, int column) const {
  switch (ParamInt(t, 0)) {
  case 0: return column == 1 || (column == 2 && (row == 2 || row == 4));
  case 1: return row == 1 || (row == 2 && (column == 2 || column == 4));
  case 2: return column == 5 || (column == 4 && (row == 2 || row == 4));
  case 3: return row == 5 || (row == 4 && (column == 2 || column == 4));
  default: return false;
  }
}

TParamValue TReflectionTransform::GetDefaultParam(int index) const {
  switch (index) {
  case 0: return TParamValue::OfInteger(3);
  case 1: return TParamValue::OfInteger(4);
  case 2: return TParamValue::OfInteger(50);
  case 3: return TParamValue::OfInteger(128);
  default: return {};
  }
}

std::string TReflectionTransform::GetParamName(int index) const {
  static const char *const names[] = {"Orientation", "Offset", "Depth", "Transparency"};
  return index >= 0 && index < 4 ? names[index] : "";
}

// The flag is only ever raised, since it is shared by all kinds in the list and an earlier kind
// may have set it. The 0 rules out a strip for the slices this kind touches.
int TReflectionTransform::GetStripHint(TGraphicTransformation &t, int row, int column, bool &sliceNeeded,
                                       std::string &, TColor &, const TRect &, const TRect &) const {
  switch (ParamInt(t, 0)) {
  case 0: sliceNeeded = sliceNeeded || column == 1; break;
  case 1: sliceNeeded = sliceNeeded || row == 1; break;
  case 2: sliceNeeded = sliceNeeded || column == 5; break;
  case 3: sliceNeeded = sliceNeeded || row == 5; break;
  default: break;
  }
  return 0;
}

// Antialiased text.

std::unique_ptr<TCustomRenderer> TAntialiasTextTransform::CreateRenderer() const {
  return std::make_unique<TAntialiasTextRenderer>();
}

// The text keeps inside the owning effect's client margins; without an owner the path is used
// whole.
void TAntialiasTextTransform::PreparePath(TGraphicTransformation &t, TGraphicPath &path, const TRect &) const {
  if (const TImageEffect *effect = OwnerEffect(t)) {
    const TRect m = effect->GetClientMargins();
    path.Deflate(m.Left, m.Top, m.Right, m.Bottom);
  }
}

bool TAntialiasTextTransform::UsesTheme(TGraphicTransformation &t) const {
  const TImageEffect *effect = OwnerEffect(t);
  return effect && effect->GetTextEffect() && effect->GetTextEffect()->IsThemed();
}

// The registry.

void TTransformationManager::RegisterTransform(const TGraphicTransform *transform) { FTransforms.push_back(transform); }

// Names match in any letter case and the first registered kind wins. Null is a normal answer for
// an unknown name, and callers skip such an entry.
const TGraphicTransform *TTransformationManager::FindTransformClass(const std::string &name) const {
  for (const TGraphicTransform *transform : FTransforms)
    if (rtl::SameText(transform->GetTransformName(), name))
      return transform;
  return nullptr;
}

// The list is emptied before the lookup, so an unknown name leaves it empty rather than with
// another kind's parameters.
void TTransformationManager::FillDefaultParameters(const std::string &name, TTransformationParameters &parameters) const {
  parameters.Clear();
  const TGraphicTransform *transform = FindTransformClass(name);
  if (!transform)
    return;
  for (int i = 0; i < transform->GetParamCount(); ++i)
    parameters.AddParam(transform->GetParamName(i), transform->GetDefaultParam(i));
}

std::string TTransformationManager::GetDisplayName(const std::string &name) const {
  const TGraphicTransform *transform = FindTransformClass(name);
  return transform ? transform->GetDisplayName() : name;
}

// The position is cleared even for an unknown kind; standalone and colour then keep the caller's
// values.
int TTransformationManager::GetBackgroundInfo(TGraphicTransformation &t, int row, int column, bool &standalone,
                                              std::string &position, TColor &colour, const TRect &slice,
                                              const TRect &full) const {
  position.clear();
  const TGraphicTransform *transform = FindTransformClass(t.Transform());
  if (!transform)
    return 0;
  return transform->GetStripHint(t, row, column, standalone, position, colour, slice, full);
}

// Created on the first call, so it can be used during static initialisation regardless of the
// order of source files.
TTransformationManager &TransformationManager() {
  static TTransformationManager manager;
  return manager;
}

// The kinds are static because the manager stores bare pointers to them and does not own them.
void RegisterStandardTransforms() {
  static const TGradientTransform gradient;
  static const TOuterGlowTransform glow;
  static const TShadowTransform shadow;
  static const TRoundCornersTransform corners;
  static const TReflectionTransform reflection;
  static const TAntialiasTextTransform text;
  TTransformationManager &manager = TransformationManager();
  // The gradient's name stands for the whole set, so a repeated call adds no duplicates.
  if (!manager.FindTransformClass(gradient.GetTransformName()))
    for (const TGraphicTransform *kind : std::initializer_list<const TGraphicTransform *>{
             &gradient, &glow, &shadow, &corners, &reflection, &text})
      manager.RegisterTransform(kind);
  // Adapter through which users of the service reach the manager's defaults. It is static because
  // its address is handed to the registry.
  static struct TManagerDefaults : TTransformDefaultsProvider {
    void FillDefaults(const std::string &name, TTransformationParameters &parameters) override {
      TransformationManager().FillDefaultParameters(name, parameters);
    }
  } defaults;
  foundation::RegisterService<TTransformDefaultsProvider>(&defaults);
}

bool AllowDraftMode(const TGraphicTransformation &t) {
  const TGraphicTransform *kind = TransformationManager().FindTransformClass(t.Transform());
  return kind && kind->AllowDraftMode();
}

std::string TransformationDisplayName(const TGraphicTransformation &t) {
  return TransformationManager().GetDisplayName(t.Transform());
}

// List operations.

void SortByOrder(TGraphicTransformations &list) {
  // Known kinds go by their order value and unknown ones follow in their present sequence. Known
  // items 0 and 1 with orders 30 and 10 and an unknown item 2 give the sequence 1, 0, 2.
  std::vector<std::pair<int, int>> known;
  std::vector<int> unknown;
  for (int i = 0; i < list.Count(); ++i) {
    if (const TGraphicTransform *kind = TransformationManager().FindTransformClass(list.Item(i)->Transform()))
      known.emplace_back(kind->GetOrder(), i);
    else
      unknown.push_back(i);
  }
  // A stable sort keeps two transformations of the same kind in the order the list gave them.
  std::stable_sort(known.begin(), known.end(), [](auto &a, auto &b) { return a.first < b.first; });
  std::vector<int> order;
  for (auto &[o, i] : known)
    order.push_back(i);
  order.insert(order.end(), unknown.begin(), unknown.end());
  // A list already in sequence is left untouched, without starting an update.
  bool same = true;
  for (size_t k = 0; k < order.size(); ++k)
    same = same && order[k] == int(k);
  if (same)
    return;
  // Contents are read from a copy, because assigning within the list would overwrite items still
  // to be read. The item objects stay in place and take over other contents, so a pointer to an
  // item may afterwards refer to a different transformation.
  TGraphicTransformations copy;
  copy.Assign(list);
  list.BeginUpdate();
  for (size_t k = 0; k < order.size(); ++k)
    list.Item(int(k))->Assign(*copy.Item(order[k]));
  list.EndUpdate();
}

// Each kind extends its own clone of the original and the results are united, so extensions do not
// add up: a glow of 5 and one of 3 need 5, not 8. The original is cloned after the border
// adjustment, which is why that change is reported separately through hook.
bool AdjustOuter(TGraphicTransformations &list, TGraphicPath &path, int flag) {
  const bool hook = path.AdjustForBorder(6);
  std::unique_ptr<TGraphicPath> original = path.Clone();
  for (int i = 0; i < list.Count(); ++i) {
    TGraphicTransformation &t = *list.Item(i);
    const TGraphicTransform *kind = TransformationManager().FindTransformClass(t.Transform());
    if (!kind)
      continue;
    std::unique_ptr<TGraphicPath> work = original->Clone();
    kind->ExtendBounds(t, *work, flag);
    path.UnionWith(*work);
  }
  return hook || !(path.GetOuterRect() == original->GetOuterRect());
}

// The counterpart of AdjustOuter: each kind reduces a fresh clone and the path keeps what all of
// them leave free. The result tells whether the inner rectangle changed.
bool AdjustInner(TGraphicTransformations &list, TGraphicPath &path, int flag) {
  std::unique_ptr<TGraphicPath> original = path.Clone();
  for (int i = 0; i < list.Count(); ++i) {
    TGraphicTransformation &t = *list.Item(i);
    const TGraphicTransform *kind = TransformationManager().FindTransformClass(t.Transform());
    if (!kind)
      continue;
    std::unique_ptr<TGraphicPath> work = original->Clone();
    kind->ReduceToInnerArea(t, *work, flag);
    path.IntersectWith(*work);
  }
  return !(path.GetInnerRect() == original->GetInnerRect());
}

// Combines the hints of the kinds that touch a slice into one answer. A glow and an outer shadow
// both give 2 at (1,3), so the result is 2; adding a reflection with orientation 1, which gives 0
// there, turns it into 0.
int GetBackgroundInfo(TGraphicTransformations &list, int row, int column, bool &standalone, std::string &position,
                      TColor &colour, const TRect &slice, const TRect &full) {
  position.clear();
  if (list.Count() == 0)
    return 0;
  // Without a positive row and column no slice is meant, and all registered kinds are asked.
  const bool perSlice = row > 0 && column > 0;
  // 1 is the neutral start: it is replaced by the next hint, and remains if no kind touches the
  // slice.
  int result = 1;
  for (int i = 0; i < list.Count(); ++i) {
    TGraphicTransformation &t = *list.Item(i);
    const TGraphicTransform *kind = TransformationManager().FindTransformClass(t.Transform());
    if (!kind || (perSlice && !kind->AffectsSlice(t, row, column)))
      continue;
    std::string text;
    const int value = TransformationManager().GetBackgroundInfo(t, row, column, standalone, text, colour, slice, full);
    // The last kind that names a position decides it. Colour is passed from kind to kind, so a
    // later one can build on what an earlier one left.
    if (!text.empty())
      position = text;
    if (result == 1) {
      result = value;
    } else if (result != value) {
      // On disagreement the position is withdrawn, but colour and standalone keep what was written
      // so far.
      position.clear();
      return 0;
    }
  }
  return result;
}

bool HasThemedParameters(TGraphicTransformations &list) {
  for (int i = 0; i < list.Count(); ++i) {
    const TGraphicTransform *kind = TransformationManager().FindTransformClass(list.Item(i)->Transform());
    if (kind && kind->UsesTheme(*list.Item(i)))
      return true;
  }
  return false;
}

// Theme references are replaced by their resolved text, so the signature changes when the theme
// gives another value although the stored parameter stays the same.
std::string TransformationSignature(TGraphicTransformation &t, const TImageEffect *effect) {
  std::string text = t.Transform();
  for (int i = 0; i < t.Parameters()->Count(); ++i) {
    const TTransformationParameter &p = *t.Parameters()->Param(i);
    std::string value = p.ParamValue().AsText();
    if (IsThemeReference(value)) {
      TThemeManager &manager = ThemeManager();
      std::string resolved;
      manager.ResolveValueText(value, false, resolved, true, effect ? &effect->GetThemedProperties() : nullptr, {},
                               manager.GetCurrentTheme());
      value = resolved;
    }
    text += ";Param" + std::to_string(i) + ":" + p.ParamName() + "=" + value;
  }
  return text;
}

// Size and item index are part of the text, so the same transformations at another size or in
// another sequence give a different signature.
std::string TransformationsSignature(TGraphicTransformations &list, int width, int height, const TImageEffect *effect) {
  std::string text = "Width:" + std::to_string(width) + ";Height" + std::to_string(height);
  for (int i = 0; i < list.Count(); ++i)
    text += ";Item" + std::to_string(i) + ":" + TransformationSignature(*list.Item(i), effect);
  return text;
}

// Picks the renderer and path that define the effect's shape. The last provider in the list wins.
TBorderChoice ChooseBorderRenderer(TGraphicTransformations &list, TImageEffect &effect, const TRect &clientRect, int dx,
                                   int dy) {
  TBorderChoice choice;
  for (int i = list.Count() - 1; i >= 0; --i) {
    TGraphicTransformation &t = *list.Item(i);
    const TGraphicTransform *kind = TransformationManager().FindTransformClass(t.Transform());
    if (kind && kind->IsShapeProvider(t)) {
      choice.Renderer = kind->CreateRenderer();
      choice.Renderer->Setup(t);
      break;
    }
  }
  choice.Path = effect.CreateBorderPath(clientRect);
  if (choice.Renderer) {
    // Mode 4 is mmWithBorder. Without a provider the choice keeps its initial mode, unless the
    // path itself is shaped.
    choice.Mode = 4;
    choice.Renderer->ConfigureShapePath(*choice.Path);
  } else {
    // No transformation is set up on this renderer, so the border values are passed in and Effect
    // is assigned by hand.
    choice.Renderer = CreateBorderRenderer(effect.GetBorderWidth(), effect.GetBorderStyle(), effect.GetBorderColor(),
                                           effect.GetBorderSides());
    choice.Renderer->Effect = &effect;
  }
  if (choice.Path->IsShaped())
    choice.Mode = 4;
  choice.Path->Offset(dx, dy);
  return choice;
}

// Paints the border layer, if asked for, and then the transformations in list order, so later ones
// lie on top. The choice must come from ChooseBorderRenderer, with its renderer already set up.
void RenderLayers(TGraphicTransformations &list, TImageEffect &effect, TBorderChoice &choice, TBorderPath &borderPath,
                  int dx, int dy, bool borderLayer, TBitmap32 *target, TBitmap32 &layer, int width, int height) {
  layer.SetSize(width, height);
  layer.Clear(0);
  layer.SetCombineMode(raster::TCombineMode::cmMerge);
  layer.SetDrawMode(raster::TDrawMode::dmBlend);
  choice.Path->AdjustForBorder(choice.Mode);

  // Measures the painted extent on a saved state, so that borderPath comes out unchanged. The path
  // is not yet moved at this point, hence dx and dy are added to the result.
  borderPath.PushState();
  AdjustOuter(list, borderPath, 1);
  TRect extent = borderPath.GetRect();
  borderPath.PopState();
  extent = {extent.Left + dx, extent.Top + dy, extent.Right + dx, extent.Bottom + dy};

  // Restores the path state on leaving the scope, also when a renderer throws. It must be declared
  // right after the matching PushState.
  struct TPopper {
    TGraphicPath &Path;
    ~TPopper() { Path.PopState(); }
  };
  borderPath.PushState();
  TPopper pop{borderPath};
  borderPath.Offset(dx, dy);

  // Uses the same two conditions as the paint loop below; if they drifted apart, the choice
  // between direct and layered painting would rest on a wrong count.
  int drawn = 0;
  for (int i = 0; i < list.Count(); ++i)
    if (TransformationManager().FindTransformClass(list.Item(i)->Transform()) &&
        effect.TransformationFilter(*list.Item(i)))
      ++drawn;
  const bool shaped = borderPath.IsShaped();
  // A single unshaped layer is painted straight into the result. One gradient alone gives 1 > 1,
  // false; with the border layer it is 2 > 1, and both go through the temporary bitmap.
  const bool useTemp = drawn + (borderLayer ? 1 : 0) > 1 || shaped;
  TBitmap32 temp;
  if (useTemp) {
    temp.SetSize(width, height);
    temp.SetDrawMode(raster::TDrawMode::dmBlend);
  }
  const int outlineFlag = shaped ? 4 : 0;
  // Configured after the push, so the change reaches the clones made below and is undone at the
  // end.
  choice.Renderer->ConfigureShapePath(borderPath);

  auto drawLayer = [&](const TGraphicTransform *kind, TGraphicTransformation *t, TCustomRenderer &renderer,
                       TGraphicPath &ownPath) {
    // Saved again for each layer, so that whatever a renderer does to the shared shape path does
    // not carry over to the next.
    borderPath.PushState();
    TPopper popLayer{borderPath};
    TBitmap32 &into = useTemp ? temp : layer;
    // Without clearing, the previous layer would be merged a second time.
    if (useTemp)
      temp.Clear(0);
    TBitmap32 *source = useTemp ? &layer : nullptr;
    if (kind)
      kind->Render(into, source, renderer, choice.Renderer.get(), ownPath, &borderPath, outlineFlag, *t);
    else
      renderer.Render(into, source, ownPath, choice.Renderer.get(), &borderPath, outlineFlag);
    if (useTemp) {
      // The border layer has no kind of its own, so a round-corners kind supplies the merge.
      static const TRoundCornersTransform merger;
      (kind ? kind : &merger)->MergeLayer(temp, layer);
    }
  };

  // Drawn without a kind, which means no Setup call: the chosen renderer already holds its values.
  if (borderLayer) {
    std::unique_ptr<TGraphicPath> own = borderPath.Clone();
    own->AdjustForBorder(shaped ? 4 : 0);
    drawLayer(nullptr, nullptr, *choice.Renderer, *own);
  }
  for (int i = 0; i < list.Count(); ++i) {
    TGraphicTransformation &t = *list.Item(i);
    const TGraphicTransform *kind = TransformationManager().FindTransformClass(t.Transform());
    if (!kind || !effect.TransformationFilter(t))
      continue;
    // Renderer and path are made anew for each transformation, so no values pass between two of
    // the same kind. PreparePath must run on the clone before it is drawn.
    std::unique_ptr<TCustomRenderer> renderer = kind->CreateRenderer();
    std::unique_ptr<TGraphicPath> clone = borderPath.Clone();
    kind->PreparePath(t, *clone, extent);
    drawLayer(kind, &t, *renderer, *clone);
  }
  if (target) {
    layer.SetCombineMode(raster::TCombineMode::cmMerge);
    layer.SetDrawMode(raster::TDrawMode::dmBlend);
    layer.DrawTo(*target, 0, 0);
  }
  // The change marks survive a paint made with colour placeholders and are cleared after an
  // ordinary one.
  if (!ThemeColorPlaceholders)
    list.ClearChanged();
}

} // namespace bravel::themes::effects
