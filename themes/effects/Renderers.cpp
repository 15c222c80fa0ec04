// The standard renderers and their coverage machinery.
#include "themes/effects/Renderers.h"

#include "themes/effects/ImageEffect.h"
#include "themes/effects/TextEffect.h"
#include "themes/effects/Transforms.h"

#include "themes/GraphicTransforms.h"

#include <algorithm>
#include <cmath>

namespace bravel::themes::effects {

using raster::AlphaOf;
using raster::BlueOf;
using raster::Color32;
using raster::Color32Of;
using raster::GreenOf;
using raster::MulDiv;
using raster::RedOf;
using raster::TPenStyle;
using raster::WithAlpha;

// Walks from the transformation to its list and from there to the list's owner. The result is null
// when the transformation is in no such list or the list belongs to something else, so callers
// test it before use.
TImageEffect *OwnerEffect(const TGraphicTransformation &transformation) {
  auto *list = dynamic_cast<TGraphicTransformations *>(transformation.Collection());
  if (!list)
    return nullptr;
  return dynamic_cast<TImageEffect *>(list->Owner());
}

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

TCustomRenderer::~TCustomRenderer() = default;

// Draws the bare rectangle with the canvas's own pen and brush; the mode and the empty colour have
// no effect at this level.
void TCustomRenderer::DrawShape(TBitmap32 &bitmap, TGraphicPath &path, int, TColor32) {
  TCanvas32 canvas(bitmap);
  const TRect r = path.GetRect();
  canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

// Derived Setup methods call this first, because they read Effect while parsing their own
// parameters. Without an owning effect the renderer's own quality is used as it is.
void TCustomRenderer::Setup(TGraphicTransformation &transformation) {
  Effect = OwnerEffect(transformation);
  Quality = Effect ? Effect->GetRenderQuality(GetQuality()) : GetQuality();
}

// Lets the renderer that draws the shape trim what this one has painted. Mode 0 asks for the
// default, which overrides replace with their own; without a shape renderer or a path the target
// stays untrimmed.
void TCustomRenderer::MaskToShape(TBitmap32 &target, TCustomRenderer *shapeRenderer, TGraphicPath *shapePath,
                                  int mode) {
  if (!shapeRenderer || !shapePath)
    return;
  shapeRenderer->DrawShape(target, *shapePath, mode == 0 ? 3 : mode, 0);
}

void TCustomRenderer::ConfigureShapePath(TGraphicPath &) {}

void TStdRenderer::DrawShape(TBitmap32 &bitmap, TGraphicPath &path, int mode, TColor32 empty) {
  TCustomRenderer::DrawShape(bitmap, path, mode, empty);
}

void TStdRenderer::Render(TBitmap32 &target, TBitmap32 *, TGraphicPath &, TCustomRenderer *shapeRenderer,
                          TGraphicPath *shapePath, int) {
  MaskToShape(target, shapeRenderer, shapePath, 0);
}

namespace {

// The pen and brush a mask is drawn with, set by DrawShapeMask for the
// DrawPath of the same call.
thread_local raster::TPen MaskPen;
thread_local raster::TBrush MaskBrush;

} // namespace

// Expects a path already scaled to the mask, as DrawShapeMask leaves it. The glow and shadow
// overrides draw a series of rings here instead of one outline.
void TStdRenderer::DrawPath(TBitmap32 &mask, TGraphicPath &path, int) {
  TCanvas32 canvas(mask);
  canvas.Pen = MaskPen;
  canvas.Brush = MaskBrush;
  path.Draw(canvas);
}

// The outline and fill modes replace the pixel by the colour, with the coverage as its alpha, so
// the colour's own alpha is dropped. The three masking modes keep the pixel's colour and scale its
// alpha: alpha 200 at coverage 128 becomes 200 * 128 / 255 = 100.
void TStdRenderer::ApplyCoverage(int, int, int mode, int coverage, TColor32 colour, TColor32 &pixel) {
  coverage = std::clamp(coverage, 0, 255);
  switch (mode) {
  case mmOutline:
  case mmFill:
    pixel = WithAlpha(colour, coverage);
    return;
  case mmCutOut:
  case mmInterior:
  case mmWithBorder:
    pixel = WithAlpha(pixel, MulDiv(AlphaOf(pixel), coverage, 255));
    return;
  default:
    return;
  }
}

bool TStdRenderer::FillDirect(TBitmap32 &target, TGraphicPath &path, int mode, TColor32 colour, TColor32 empty) {
  return path.FillDirect(target, mode, colour, empty);
}

bool TStdRenderer::SkipPath(TGraphicPath &path) { return path.IsEmpty(); }

// Draws the path into a mask 2^e times as wide and as high as the target, then turns each block of
// mask pixels into the coverage of one target pixel. A path that can fill the target directly
// skips the mask altogether.
void TStdRenderer::DrawShapeMask(TBitmap32 &target, TGraphicPath &path, int mode, TColor32 empty, TColor32 colour,
                                 TPenStyle penStyle, int penWidth) {
  if (SkipPath(path))
    return;
  if (FillDirect(target, path, mode, colour, empty))
    return;
  // The mask stays within four times the largest effect image.
  int e = std::clamp(Quality, 0, 4);
  // Each step of e multiplies the mask's pixels by four, so e is lowered until the mask fits. A
  // target of exactly MaxEffectPixels still gets e = 1, since four times its size equals the
  // limit. The 64-bit product keeps the size from overflowing int.
  while (e > 0 && (int64_t(target.Width()) * target.Height() << (2 * e)) > 4 * MaxEffectPixels)
    --e;
  const TColor32 black = 0xFF000000u, white = 0xFFFFFFFFu;
  TBitmap32 mask(target.Width() << e, target.Height() << e);
  // A cut-out starts white and has the shape painted black, so pixels outside the shape keep their
  // content and those fully inside become the empty colour. The other modes start with nothing
  // covered.
  mask.Clear(mode == mmCutOut ? white : black);
  MaskPen = {};
  MaskPen.Width = penWidth << e;
  MaskPen.Style = penStyle;
  MaskBrush = {};
  switch (mode) {
  case mmOutline:
    MaskPen.Color = white;
    // Without a brush the inside of the outline stays black, so it ends up as the empty colour.
    MaskBrush.Clear = true;
    break;
  case mmFill:
  case mmWithBorder:
    MaskPen.Color = white;
    MaskBrush.Color = white;
    break;
  case mmCutOut:
    MaskPen.Color = black;
    MaskBrush.Color = black;
    break;
  case mmInterior:
    // A black pen takes the border's stroke out of the interior. With no border width there is
    // nothing to leave out, so the pen matches the white brush.
    MaskPen.Color = penWidth != 0 ? black : white;
    MaskBrush.Color = white;
    break;
  default:
    MaskPen.Color = white;
    MaskBrush.Color = white;
    break;
  }
  // The caller's path keeps its scale.
  path.PushState();
  // The saved state must be restored on an exception too, or the caller would keep a scaled path
  // and one state too many. Restoring also undoes the Inflate calls that ring drawing makes on the
  // path.
  try {
    path.Scale(e);
    DrawPath(mask, path, e);
    path.ClearOutside(mask, mode);
  } catch (...) {
    path.PopState();
    throw;
  }
  path.PopState();
  Downsample(target, mask, e, mode, colour, empty);
}

// The mask must measure the target's size shifted left by e. Pixels with no coverage take the
// empty colour in every mode, so whatever the target held there is overwritten; ApplyCoverage
// decides the rest.
void TStdRenderer::Downsample(TBitmap32 &target, const TBitmap32 &mask, int e, int mode, TColor32 colour,
                              TColor32 empty) {
  for (int y = 0; y < target.Height(); ++y) {
    TColor32 *row = target.ScanLine(y);
    for (int x = 0; x < target.Width(); ++x) {
      const int c = raster::BlockCoverage(mask, x, y, e);
      if (c == 0)
        row[x] = empty;
      else
        ApplyCoverage(x, y, mode, c, colour, row[x]);
    }
  }
}

// Lightness.

namespace {

// All three values run from 0 to 1; the hue is a fraction of the full colour circle.
struct THsl {
  double H = 0, S = 0, L = 0;
};

THsl ToHsl(TColor color) {
  const TColor32 c = Color32Of(color);
  const double r = RedOf(c) / 255.0, g = GreenOf(c) / 255.0, b = BlueOf(c) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  THsl hsl;
  hsl.L = (mx + mn) / 2;
  // Greys leave here with hue and saturation 0, which also keeps the divisions by the channel
  // spread below from dividing by zero.
  if (mx == mn)
    return hsl;
  const double d = mx - mn;
  hsl.S = hsl.L > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r)
    hsl.H = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    hsl.H = (b - r) / d + 2;
  else
    hsl.H = (r - g) / d + 4;
  // The hue so far counts sixths of the circle. Pure blue gives 0 / 1 + 4 = 4, which becomes 2/3.
  hsl.H /= 6;
  return hsl;
}

// One channel of the colour for a hue t: it climbs from p to q in the first sixth, stays at q up
// to one half, falls back by two thirds and then rests at p. A single wrap at each end is enough,
// because FromHsl shifts the hue by at most a third.
double HueToRgb(double p, double q, double t) {
  if (t < 0)
    t += 1;
  if (t > 1)
    t -= 1;
  if (t < 1.0 / 6)
    return p + (q - p) * 6 * t;
  if (t < 0.5)
    return q;
  if (t < 2.0 / 3)
    return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

TColor FromHsl(const THsl &hsl) {
  double r = hsl.L, g = hsl.L, b = hsl.L;
  if (hsl.S > 0) {
    const double q = hsl.L < 0.5 ? hsl.L * (1 + hsl.S) : hsl.L + hsl.S - hsl.L * hsl.S;
    const double p = 2 * hsl.L - q;
    r = HueToRgb(p, q, hsl.H + 1.0 / 3);
    g = HueToRgb(p, q, hsl.H);
    b = HueToRgb(p, q, hsl.H - 1.0 / 3);
  }
  auto byte = [](double v) { return std::clamp(RoundHalfEven(v * 255), 0, 255); };
  // Red goes into the lowest byte and blue into the third, so pure red is 0x0000FF.
  return TColor(byte(r) | (byte(g) << 8) | (byte(b) << 16));
}

// Keeps hue and saturation and moves the lightness in steps of 1/255. The clamp makes large shifts
// end in white or black: 250 + 64 is held at 255, which is white.
TColor ShiftLightness(TColor color, int delta) {
  THsl hsl = ToHsl(color);
  const int l = std::clamp(RoundHalfEven(hsl.L * 255) + delta, 0, 255);
  hsl.L = l / 255.0;
  return FromHsl(hsl);
}

} // namespace

int LightnessOf(TColor color) { return RoundHalfEven(ToHsl(color).L * 255); }
TColor LightenColor(TColor color, int delta) { return ShiftLightness(color, delta); }
TColor DarkenColor(TColor color, int delta) { return ShiftLightness(color, -delta); }
// A larger delta lowers the threshold by a quarter of itself: with 64 the lightness must be below
// 255 - 16 = 239.
bool IsLightnessBelow(TColor color, int delta) { return LightnessOf(color) < 255 - delta / 4; }

// The integer division cuts off the fraction: lightness 201 at 75 percent is 15075 / 100 = 150.
int PercentToLightness(int percent, TColor color) { return RoundHalfEven(double(LightnessOf(color)) * percent) / 100; }

// Expresses a lightness step relative to the colour's own lightness: 50 on a lightness of 200 is
// 25 percent. Black counts as lightness 1 to avoid dividing by zero.
int LightnessToPercent(int delta, TColor color) {
  int l = LightnessOf(color);
  if (l == 0)
    l = 1;
  return RoundHalfEven(delta * 100.0 / l);
}

// Gradient.

TGradientParams ReadGradientParams(TGraphicTransformation &t) {
  TGradientParams p;
  const TImageEffect *effect = OwnerEffect(t);
  p.Kind = ParamInt(t, 4);
  p.ColorSource = ParamInt(t, 5);
  int delta = ParamIntDef(t, 6, 64);
  // A stored -1 stands for the default, just like a missing value.
  if (delta == -1)
    delta = 64;
  // Sources 1 and 2 run from the effect's own colour to a lighter or darker shade of it, with
  // white standing in when there is no effect. Other sources read both colours from the
  // parameters.
  if (p.ColorSource == 1 || p.ColorSource == 2) {
    const TColor own = effect ? effect->GetColor() : 0xFFFFFF;
    p.Start = Color32Of(own);
    p.End = Color32Of(p.ColorSource == 1 ? LightenColor(own, delta) : DarkenColor(own, delta));
  } else {
    p.Start = ThemedColor32(ParamText(t, 0), ParamInt(t, 1), effect);
    p.End = ThemedColor32(ParamText(t, 2), ParamInt(t, 3), effect);
  }
  p.R = RedOf(p.Start);
  p.G = GreenOf(p.Start);
  p.B = BlueOf(p.Start);
  p.A = AlphaOf(p.Start);
  // The differences are signed, so a channel going from 200 to 50 stores -150, and start plus
  // difference gives the end colour exactly.
  p.dR = RedOf(p.End) - p.R;
  p.dG = GreenOf(p.End) - p.G;
  p.dB = BlueOf(p.End) - p.B;
  p.dA = AlphaOf(p.End) - p.A;
  return p;
}

// Folds n * k back and forth within 0..m, starting from m. With m = 100 and k = 2, n = 0 gives
// 100, n = 50 gives 0 and n = 75 gives 50, so the middle gets the start colour and the edges the
// end colour; k = 4 repeats this twice.
int MirrorFold(int n, int m, int k) {
  int x = n * k;
  bool flag = false;
  // With m at 0 the subtraction would make no progress, so the test for m > 0 keeps the loop from
  // running forever.
  while (m > 0 && m < x) {
    x -= m;
    flag = !flag;
  }
  return flag ? x : m - x;
}

// Colour at a point measured from the area's top-left corner. Kinds 1 to 10 run along one axis in
// whole numbers, kinds 11 to 25 work out a share f between start and end, and other kinds return
// the start colour.
TColor32 GradientColorAt(const TGradientParams &p, int dx, int dy, int w, int h) {
  const int s[4] = {p.R, p.G, p.B, p.A};
  const int d[4] = {p.dR, p.dG, p.dB, p.dA};
  int out[4] = {p.R, p.G, p.B, p.A};
  auto byte = [](int v) { return std::clamp(v, 0, 255); };
  if (p.Kind >= 1 && p.Kind <= 10) {
    int n = 0, m = 1;
    bool backward = false;
    switch (p.Kind) {
    case 1: n = dy; m = h; break;
    case 2: n = dy; m = h; backward = true; break;
    case 3: n = dx; m = w; break;
    case 4: n = dx; m = w; backward = true; break;
    case 5: n = MirrorFold(dy, h, 2); m = h; break;
    case 6: n = MirrorFold(dy, h, 2); m = h; backward = true; break;
    case 7: n = MirrorFold(dx, w, 2); m = w; break;
    case 8: n = MirrorFold(dx, w, 2); m = w; backward = true; break;
    case 9: n = MirrorFold(dy, h, 4); m = h; break;
    case 10: n = MirrorFold(dx, w, 4); m = w; break;
    }
    // Backward kinds run from the end colour to the start. With start 0, difference 200, n = 25
    // and m = 100, the forward value is 50 and the backward one 150.
    for (int i = 0; i < 4; ++i)
      out[i] = byte(backward ? s[i] + d[i] - MulDiv(n, d[i], m) : s[i] + MulDiv(n, d[i], m));
  } else if (p.Kind >= 11 && p.Kind <= 25) {
    const int hw = w / 2, hh = h / 2, M = std::max(w, h);
    // A side one pixel long has a half size of 0, so a zero divisor yields 0 instead of an
    // infinite or undefined share.
    auto ratio = [](double a, double b) { return b == 0 ? 0.0 : a / b; };
    double f = 0;
    switch (p.Kind) {
    case 11: f = ratio(dx + dy, w + h); break;
    case 12: f = ratio(h - dy + dx, w + h); break;
    case 13: f = ratio(w - dx + dy, w + h); break;
    case 14: f = ratio(w - dx + h - dy, w + h); break;
    // The radius is the longer half side. In a 100 by 60 area a corner lies about 58 from the
    // centre against a radius of 50, so the cap gives it the plain end colour.
    case 15: f = std::min(1.0, ratio(std::hypot(dx - hw, dy - hh), std::max(hw, hh))); break;
    case 16: f = std::min(1.0, ratio(std::hypot(dx, dy), M)); break;
    case 17: f = std::min(1.0, ratio(std::hypot(w - dx, dy), M)); break;
    case 18: f = std::min(1.0, ratio(std::hypot(dx, h - dy), M)); break;
    case 19: f = std::min(1.0, ratio(std::hypot(w - dx, h - dy), M)); break;
    // Both coordinates are folded to the distance from the nearer edge, and the smaller ratio
    // wins, which makes nested rectangles. In a 100 by 100 area the point (75, 50) has ratios 0.5
    // and 1, so f is 0.5.
    case 20: {
      const int ex = dx > hw ? w - dx : dx, ey = dy > hh ? h - dy : dy;
      f = 1 - std::min(ratio(ex, hw), ratio(ey, hh));
      break;
    }
    case 21: f = 1 - std::min(ratio(h - dy, h), ratio(w - dx, w)); break;
    case 22: f = 1 - std::min(ratio(h - dy, h), ratio(dx, w)); break;
    case 23: f = 1 - std::min(ratio(w - dx, w), ratio(dy, h)); break;
    case 24: f = 1 - std::min(ratio(dx, w), ratio(dy, h)); break;
    case 25: f = std::min(1.0, ratio(std::abs(dx - hw) + std::abs(dy - hh), hw + hh)); break;
    }
    for (int i = 0; i < 4; ++i)
      out[i] = byte(s[i] + RoundHalfEven(d[i] * f));
  }
  return Color32(out[0], out[1], out[2], out[3]);
}

void TGradientRenderer::Setup(TGraphicTransformation &t) {
  TStdRenderer::Setup(t);
  Params = ReadGradientParams(t);
}

void TGradientRenderer::Render(TBitmap32 &target, TBitmap32 *, TGraphicPath &ownPath, TCustomRenderer *shapeRenderer,
                               TGraphicPath *shapePath, int) {
  if (Params.Kind == 0) {
    target.Clear(Params.Start);
  } else {
    const TRect r = ownPath.GetRect();
    // Clipping limits the pixels written, while the colours are still measured from the path's
    // full rectangle. A path partly outside the target therefore shows the matching part of its
    // gradient, not a squeezed one.
    const TRect area = raster::IntersectRect(r, target.BoundsRect());
    for (int y = area.Top; y < area.Bottom; ++y) {
      TColor32 *row = target.ScanLine(y);
      for (int x = area.Left; x < area.Right; ++x)
        row[x] = GradientColorAt(Params, x - r.Left, y - r.Top, r.Width(), r.Height());
    }
  }
  // Trimming comes last because the loop above paints whole rectangles without regard to the
  // shape.
  MaskToShape(target, shapeRenderer, shapePath, mmInterior);
}

// Glow.

void TOuterGlowRenderer::Setup(TGraphicTransformation &t) {
  TStdRenderer::Setup(t);
  Radius = ParamInt(t, 0);
  Alpha = std::clamp(ParamInt(t, 2), 0, 255);
  Colour = ThemedInteger(ParamText(t, 1), 0, Effect);
  // One ring for each pixel of the radius, as DrawRing moves the path by one target pixel at a
  // time.
  RingCount = Radius;
}

// Grows the path to the outer limit of the glow, from where DrawPath works its way inwards.
void TOuterGlowRenderer::PrepareGlowPath(TGraphicPath &path) {
  path.Inflate(Radius, -1);
  path.AdjustForBorder(3);
  if (path.IsShapePath())
    static_cast<TShapePath &>(path).NoPenAlign = true;
}

// ShapePath is held just while the rings are drawn, because SetupRing takes corner radii from it,
// and is reset before the pointer can outlive the call. The shape is then cut out, so the glow is
// left around it.
void TOuterGlowRenderer::Render(TBitmap32 &target, TBitmap32 *, TGraphicPath &ownPath, TCustomRenderer *shapeRenderer,
                                TGraphicPath *shapePath, int) {
  ShapePath = shapePath;
  RingPenWidth = shapePath && shapePath->IsShapePath() ? std::max(static_cast<TShapePath *>(shapePath)->PenWidth, 2) : 0;
  PrepareGlowPath(ownPath);
  // Uncovered pixels get the glow colour at alpha 0 rather than plain zero.
  DrawShape(target, ownPath, mmOutline, WithAlpha(Color32Of(Colour), 0));
  ShapePath = nullptr;
  MaskToShape(target, shapeRenderer, shapePath, mmCutOut);
}

void TOuterGlowRenderer::DrawShape(TBitmap32 &bitmap, TGraphicPath &path, int mode, TColor32 empty) {
  DrawShapeMask(bitmap, path, mode, empty, Color32Of(Colour), TPenStyle::psSolid, RingPenWidth);
}

void TOuterGlowRenderer::MaskToShape(TBitmap32 &target, TCustomRenderer *shapeRenderer, TGraphicPath *shapePath,
                                     int mode) {
  if (!shapeRenderer || !shapePath)
    return;
  shapeRenderer->DrawShape(target, *shapePath, mode == 0 ? int(mmCutOut) : mode, 0);
}

// The glow itself has to be built from rings, so outline mode refuses the shortcut.
bool TOuterGlowRenderer::FillDirect(TBitmap32 &target, TGraphicPath &path, int mode, TColor32 colour, TColor32 empty) {
  if (mode == mmOutline)
    return false;
  return TStdRenderer::FillDirect(target, path, mode, colour, empty);
}

void TOuterGlowRenderer::SetupRing(TGraphicPath &path, int ring, int count, int e, int &opacity, bool &savedInPixels) {
  // Corners get rounder towards the outside, up to twice the radius in mask pixels. With Radius 8,
  // e = 0 and 8 rings, ring 0 has a minimum of 0 and ring 7 one of 16. Fewer than two rings would
  // make the divisor zero or negative.
  const int minimum = count < 2 ? 0 : MulDiv((Radius << e) * 2, ring, count - 1);
  savedInPixels = false;
  if (path.IsBorderPath()) {
    auto &border = static_cast<TBorderPath &>(path);
    savedInPixels = border.RadiiInPixels;
    border.TakeCornerRadii(ShapePath, minimum, e);
  }
  // Opacity falls with the ring number: with 8 rings and Alpha 128, ring 0 gets 128 and ring 7
  // gets 16.
  opacity = count == 0 ? Alpha : MulDiv(count - ring, Alpha, count);
}

// Paints ring i with its opacity and then moves the path one step in or out for the next. An empty
// path paints nothing but still takes the step.
void TOuterGlowRenderer::DrawRing(TBitmap32 &mask, TGraphicPath &path, bool fill, bool shrink, int e, int count,
                                  int i) {
  if (!path.IsEmpty()) {
    int opacity = 0;
    bool saved = false;
    SetupRing(path, i, count, e, opacity, saved);
    TCanvas32 canvas(mask);
    canvas.Pen = MaskPen;
    // The opacity is drawn as a blue value, the same channel DrawAntialiasedText uses for its
    // text.
    canvas.Pen.Color = Color32(0, 0, std::clamp(opacity, 0, 255));
    canvas.Brush.Color = canvas.Pen.Color;
    canvas.Brush.Clear = !fill;
    path.Draw(canvas);
    path.ClearOutside(mask, 0);
    // Taking the corner radii switches the path to pixels, so the flag that SetupRing saved is put
    // back for the next ring.
    if (path.IsBorderPath())
      static_cast<TBorderPath &>(path).RadiiInPixels = saved;
  }
  // One target pixel measured in mask pixels.
  const int step = 1 << e;
  path.Inflate(shrink ? -step : step, -1);
}

// Rings are filled from the outermost and faintest to the innermost and strongest, each painted
// over the one before. The reverse order would let the large faint rings cover the strong ones.
void TOuterGlowRenderer::DrawPath(TBitmap32 &mask, TGraphicPath &path, int e) {
  const int scaledPen = RingPenWidth << e;
  // Moves the path in by half the pen, rounded up, to make room for the stroke: a scaled pen of 3
  // shrinks it by 2.
  path.Inflate(-((scaledPen + 1) / 2), -1);
  for (int i = RingCount - 1; i >= 0; --i) {
    // Rings of a path shrunk to nothing draw nothing.
    if (path.IsEmpty())
      break;
    DrawRing(mask, path, true, true, e, RingCount, i);
  }
  // With no rings at all a single fill at full Alpha gives a hard-edged result.
  if (RingCount == 0 && !NothingToDraw())
    DrawRing(mask, path, true, true, e, 0, 0);
}

// Shadow.

void TShadowRenderer::Setup(TGraphicTransformation &t) {
  TOuterGlowRenderer::Setup(t);
  BlurRadius = ParamInt(t, 0);
  Angle = ParamInt(t, 3);
  Distance = ParamInt(t, 4);
  Inner = ParamBool(t, 5);
  Size = ParamInt(t, 6);
  // Must follow the inherited Setup, which sets the count to the radius. A blur of 5 gives ten
  // rings.
  RingCount = 2 * BlurRadius;
}

// Replaces the glow's growth by Radius with an adjustment from size, angle and distance.
void TShadowRenderer::PrepareGlowPath(TGraphicPath &path) {
  path.AdjustForBorder(3);
  ShadowOffset(path, Size, Inner, Angle, Distance);
  if (path.IsShapePath())
    static_cast<TShapePath &>(path).NoPenAlign = true;
}

void TShadowRenderer::DrawShape(TBitmap32 &bitmap, TGraphicPath &path, int mode, TColor32 empty) {
  if (mode == mmOutline && !Inner)
    mode = mmFill;
  TOuterGlowRenderer::DrawShape(bitmap, path, mode, empty);
}

// An inner shadow is kept inside the shape and an outer one is cut away there. The inherited
// Render asks for a cut-out in both cases, so that mode is translated here as well.
void TShadowRenderer::MaskToShape(TBitmap32 &target, TCustomRenderer *shapeRenderer, TGraphicPath *shapePath,
                                  int mode) {
  if (!shapeRenderer || !shapePath)
    return;
  if (mode == 0 || mode == mmCutOut)
    mode = Inner ? mmInterior : mmCutOut;
  shapeRenderer->DrawShape(target, *shapePath, mode, 0);
}

// DrawShape may have turned outline into fill, so both modes must go through the rings.
bool TShadowRenderer::FillDirect(TBitmap32 &target, TGraphicPath &path, int mode, TColor32 colour, TColor32 empty) {
  if (mode == mmOutline || mode == mmFill)
    return false;
  return TStdRenderer::FillDirect(target, path, mode, colour, empty);
}

// An inner shadow can start from a path without area, because its rings grow outwards until they
// have one.
bool TShadowRenderer::SkipPath(TGraphicPath &path) { return !Inner && path.IsEmpty(); }

void TShadowRenderer::SetupRing(TGraphicPath &path, int ring, int count, int e, int &opacity, bool &savedInPixels) {
  TOuterGlowRenderer::SetupRing(path, ring, count, e, opacity, savedInPixels);
  // Reverses the glow's order, as inner rings strengthen outwards: with 8 rings, ring 0 is
  // transparent and ring 7 has 7/8 of Alpha.
  if (Inner)
    opacity = count == 0 ? Alpha : MulDiv(ring, Alpha, count);
}

// The inner shadow draws unfilled outlines that grow outwards from the shifted path, leaving the
// middle clear and darkening towards the shape's edge.
void TShadowRenderer::DrawPath(TBitmap32 &mask, TGraphicPath &path, int e) {
  if (!Inner) {
    TOuterGlowRenderer::DrawPath(mask, path, e);
    return;
  }
  const int scaledPen = RingPenWidth << e;
  path.Inflate((scaledPen + 1) / 2, -1);
  const int rings = Distance + Size + RingCount;
  for (int i = 0; i < rings; ++i) {
    // Once the outline lies outside the whole mask the rings draw nothing more.
    const TRect r = path.GetRect();
    // The pen's full width is allowed as a margin, so a ring whose stroke might still touch the
    // mask is not dropped.
    const int reach = MaskPen.Width;
    if (r.Left < -reach && r.Top < -reach && r.Right > mask.Width() + reach && r.Bottom > mask.Height() + reach)
      break;
    // A ring that does not reach the mask yet is only grown.
    if (r.Right + reach < 0 || r.Bottom + reach < 0 || r.Left - reach > mask.Width() ||
        r.Top - reach > mask.Height()) {
      // The same step as in DrawRing, so the path's size stays matched to i even for rings that
      // are not drawn.
      path.Inflate(1 << e, -1);
      continue;
    }
    // Rings beyond the blur repeat the strongest one: with 8 rings, i = 20 is drawn as ring 7.
    // With no blur the index is 0 and SetupRing gives full Alpha.
    DrawRing(mask, path, false, false, e, RingCount, std::min(i, std::max(RingCount - 1, 0)));
  }
}

// Round corners.

void TRoundCornersRenderer::SetupBorder(const TImageEffect &effect) {
  Sides = effect.GetBorderSides();
  const int style = effect.GetBorderStyle();
  // Width 0 is how no border is expressed from here on: Render then draws nothing, and the
  // interior mask leaves no stroke out.
  BorderPenWidth = style != bsNone ? effect.GetBorderWidth() : 0;
  BorderColour = Color32Of(effect.GetBorderColor());
  // Every style other than dotted and dashed is drawn with a solid pen.
  BorderPenStyle = style == bsDotted ? 2 : (style == bsDashed ? 1 : 0);
}

void TRoundCornersRenderer::Setup(TGraphicTransformation &t) {
  TStdRenderer::Setup(t);
  CornerMask = CornerMaskOf(t);
  Radius = ParamInt(t, 0);
  RadiusInPixels = ParamBool(t, 2);
  if (Effect)
    SetupBorder(*Effect);
}

// Hands the corner settings to the path that other renderers mask against, with one radius for all
// four corners. Paths that are not border paths stay unchanged.
void TRoundCornersRenderer::ConfigureShapePath(TGraphicPath &path) {
  if (!path.IsBorderPath())
    return;
  auto &border = static_cast<TBorderPath &>(path);
  border.Corners = CornerMask;
  border.Radii = {Radius, Radius, Radius, Radius};
  border.RadiiInPixels = RadiusInPixels;
}

void TRoundCornersRenderer::Render(TBitmap32 &target, TBitmap32 *, TGraphicPath &ownPath, TCustomRenderer *,
                                   TGraphicPath *, int) {
  if (BorderPenWidth != 0)
    DrawShape(target, ownPath, mmOutline, 0);
}

// Serves both the border itself and the masks other renderers request through MaskToShape, which
// is why the border's pen width is passed in every mode.
void TRoundCornersRenderer::DrawShape(TBitmap32 &bitmap, TGraphicPath &path, int mode, TColor32 empty) {
  const TPenStyle style =
      BorderPenStyle == 2 ? TPenStyle::psDot : (BorderPenStyle == 1 ? TPenStyle::psDash : TPenStyle::psSolid);
  DrawShapeMask(bitmap, path, mode, empty, BorderColour, style, BorderPenWidth);
}

// Fills in by hand what Setup would read from a transformation. The style mapping has to stay in
// step with SetupBorder.
std::unique_ptr<TRoundCornersRenderer> CreateBorderRenderer(int width, int style, TColor colour, int sides,
                                                            int corners) {
  auto renderer = std::make_unique<TRoundCornersRenderer>();
  renderer->Radius = 0;
  renderer->CornerMask = corners;
  renderer->Sides = sides;
  renderer->BorderPenWidth = style != bsNone ? width : 0;
  renderer->BorderColour = Color32Of(colour);
  renderer->BorderPenStyle = style == bsDotted ? 2 : (style == bsDashed ? 1 : 0);
  // Quality 0 draws the mask at the target's own size, without supersampling.
  renderer->Quality = 0;
  return renderer;
}

// Reflection.

void TReflectionRenderer::Setup(TGraphicTransformation &t) {
  TStdRenderer::Setup(t);
  Orientation = ParamInt(t, 0);
  Offset = ParamInt(t, 1);
  Depth = ParamInt(t, 2);
  Alpha = ParamIntDef(t, 3, 128);
  // Tested before the clamp, which would turn -1 into 0 and make the reflection invisible.
  if (Alpha == -1)
    Alpha = 128;
  Alpha = std::clamp(Alpha, 0, 255);
}

void TReflectionRenderer::MaskToShape(TBitmap32 &target, TCustomRenderer *shapeRenderer, TGraphicPath *shapePath,
                                      int mode) {
  if (!shapeRenderer || !shapePath)
    return;
  shapeRenderer->DrawShape(target, *shapePath, mode == 0 ? int(mmCutOut) : mode, 0);
}

// Builds a flat copy of picture, layers and text in that order, then writes its mirrored, fading
// pixels into the area and finally cuts the shape out.
void TReflectionRenderer::Render(TBitmap32 &target, TBitmap32 *source, TGraphicPath &ownPath,
                                 TCustomRenderer *shapeRenderer, TGraphicPath *shapePath, int outlineFlag) {
  if (Depth == 0)
    return;
  TBitmap32 copy;
  if (Effect)
    copy.Assign(Effect->Picture());
  // Gives the copy the target's size, so both share one coordinate system in the loop below.
  copy.SetSize(target.Width(), target.Height());
  if (source) {
    TBitmap32 layers;
    layers.Assign(*source);
    layers.SetDrawMode(raster::TDrawMode::dmBlend);
    layers.SetCombineMode(raster::TCombineMode::cmMerge);
    layers.DrawTo(copy, 0, 0);
  }
  // Has to happen before the cut-out at the end, which uses the adjusted path.
  if (outlineFlag == 4 && shapePath)
    shapePath->AdjustForBorder(5);
  if (Effect && Effect->HasText()) {
    TBitmap32 text(copy.Width(), copy.Height());
    Effect->DrawText(text, Effect->ApplyPadding(Effect->GetClientRect()));
    text.SetDrawMode(raster::TDrawMode::dmBlend);
    text.SetCombineMode(raster::TCombineMode::cmMerge);
    text.DrawTo(copy, 0, 0);
  }
  const TRect a = ownPath.GetRect();
  const int w = a.Width(), h = a.Height();
  const TRect area = raster::IntersectRect(a, target.BoundsRect());
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      const int dx = x - a.Left, dy = y - a.Top;
      int sx = 0, sy = 0, t = 0, extent = 1;
      // Finds the mirrored source point and the fade position t, which is largest next to the
      // mirror axis. For orientation 0 with Left 100, width 20 and Offset 2, dx = 19 reads column
      // 122 with t = 19, and dx = 0 reads column 141 with t = 0.
      switch (Orientation) {
      case 0: sx = a.Right + Offset + w - 1 - dx; sy = dy; t = dx; extent = w; break;
      case 1: sx = dx; sy = a.Bottom + Offset + h - 1 - dy; t = dy; extent = h; break;
      case 2: sx = a.Left - Offset - 1 - dx; sy = dy; t = w - dx; extent = w; break;
      case 3: sx = dx; sy = a.Top - Offset - 1 - dy; t = h - dy; extent = h; break;
      default: continue;
      }
      // Points are in the area's own coordinates along the mirrored axis.
      if (Orientation == 1 || Orientation == 3)
        sx += a.Left;
      else
        sy += a.Top;
      // Points mirrored from beyond the copy leave the target pixel as it was.
      if (sx < 0 || sy < 0 || sx >= copy.Width() || sy >= copy.Height())
        continue;
      const TColor32 c = copy.Pixel(sx, sy);
      // Combines the source alpha, the overall Alpha and the fade: an opaque pixel with Alpha 128
      // and t = 10 of 20 ends at 64.
      const int alpha = std::min(255, MulDiv(std::max(t, 0), MulDiv(AlphaOf(c), Alpha, 255), extent));
      target.SetPixel(x, y, WithAlpha(c, alpha));
    }
  MaskToShape(target, shapeRenderer, shapePath, mmCutOut);
}

// Antialiased text.

void TAntialiasTextRenderer::Setup(TGraphicTransformation &t) {
  TStdRenderer::Setup(t);
  TextEffect = Effect ? Effect->GetTextEffect() : nullptr;
}

void TAntialiasTextRenderer::Render(TBitmap32 &target, TBitmap32 *, TGraphicPath &ownPath, TCustomRenderer *,
                                    TGraphicPath *, int) {
  // TextEffect is null when the renderer has no owning effect, and nothing is drawn.
  if (!TextEffect)
    return;
  TRect rect = ownPath.GetRect();
  if (Effect)
    rect = Effect->ApplyPadding(rect);
  DrawAntialiasedText(target, rect, Quality, *TextEffect);
}

// Follows the scheme of DrawShapeMask, with the same size limit, but draws text into the mask. The
// rectangle stays in target pixels and the scale is passed beside it.
void DrawAntialiasedText(TBitmap32 &target, const TRect &rect, int e, TTextEffect &textEffect) {
  e = std::clamp(e, 0, 4);
  while (e > 0 && (int64_t(target.Width()) * target.Height() << (2 * e)) > 4 * MaxEffectPixels)
    --e;
  const TEffectFont effectFont = textEffect.GetFont();
  const raster::TFontSpec font = CreateAntialiasedFont(effectFont, e);
  TBitmap32 mask(target.Width() << e, target.Height() << e);
  DrawEffectText(mask, rect, e, Color32(0, 0, 255), font, textEffect);
  // Gives the text the font's colour with its coverage as alpha. The target is overwritten rather
  // than blended, so pixels without text become 0.
  TStdRenderer::Downsample(target, mask, e, mmFill, Color32Of(effectFont.Color), 0);
}

} // namespace bravel::themes::effects
