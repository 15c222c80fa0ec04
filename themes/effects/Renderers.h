// The renderers of effect layers: the base that draws a path into a 32-bit
// bitmap with a supersampling level, the standard renderer with its
// coverage-mask machinery (mask modes, folding, plain-rectangle fast path),
// and the six standard renderers: gradient, outer glow, shadow, round
// corners (also every effect's shape renderer), reflection and antialiased
// text. A renderer is made for one paint and freed by its caller.
#pragma once

#include "themes/effects/Paths.h"

#include <memory>
#include <string>

namespace bravel::themes {
class TGraphicTransformation;
}

namespace bravel::themes::effects {

class TImageEffect;
class TTextEffect;

// The image effect that owns a transformation's list, or null.
TImageEffect *OwnerEffect(const TGraphicTransformation &transformation);

// Mask modes of a shape folded into a target.
enum TMaskMode : int {
  mmOutline = 0,     // the colour with alpha = coverage, where the pen drew
  mmFill = 1,        // the colour with alpha = coverage, inside the shape
  mmCutOut = 2,      // alpha scaled by the part outside the shape
  mmInterior = 3,    // alpha scaled by the interior without the border
  mmWithBorder = 4,  // alpha scaled by the interior with the border
};

class TCustomRenderer {
public:
  TCustomRenderer() = default;
  virtual ~TCustomRenderer();
  TCustomRenderer(const TCustomRenderer &) = delete;
  TCustomRenderer &operator=(const TCustomRenderer &) = delete;

  // The supersampling exponent: masks are drawn 2^Quality times larger.
  int Quality = 2;
  // The effect that owns the transformation set up from; not owned.
  TImageEffect *Effect = nullptr;

  virtual void DrawShape(TBitmap32 &bitmap, TGraphicPath &path, int mode, TColor32 empty);
  void Draw(TBitmap32 &bitmap, TGraphicPath &path, int mode, TColor32 colour) { DrawShape(bitmap, path, mode, colour); }
  virtual void Setup(TGraphicTransformation &transformation);
  // Paints one layer into the target; the source is what was painted so
  // far (null when painting straight into the image).
  virtual void Render(TBitmap32 &target, TBitmap32 *source, TGraphicPath &ownPath, TCustomRenderer *shapeRenderer,
                      TGraphicPath *shapePath, int outlineFlag) = 0;
  void RenderLayer(TBitmap32 &target, TBitmap32 *source, TGraphicPath &ownPath, TCustomRenderer *shapeRenderer,
                   TGraphicPath *shapePath, int outlineFlag) {
    Render(target, source, ownPath, shapeRenderer, shapePath, outlineFlag);
  }
  // The shape renderer draws the shape path into the target in the mode
  // (3 when 0 is given), clearing what lies outside to 0.
  virtual void MaskToShape(TBitmap32 &target, TCustomRenderer *shapeRenderer, TGraphicPath *shapePath, int mode);
  void DrawShapeWith(TBitmap32 &bitmap, TCustomRenderer *renderer, int mode, TGraphicPath *path) {
    MaskToShape(bitmap, renderer, path, mode);
  }
  virtual int GetQuality() const { return 2; }
  int DefaultLevel() const { return GetQuality(); }
  virtual void ConfigureShapePath(TGraphicPath &path);
  void PreparePath(TGraphicPath &path) { ConfigureShapePath(path); }
};

// The renderer with the coverage machinery every standard renderer uses.
class TStdRenderer : public TCustomRenderer {
public:
  void DrawShape(TBitmap32 &bitmap, TGraphicPath &path, int mode, TColor32 empty) override;
  void Render(TBitmap32 &target, TBitmap32 *source, TGraphicPath &ownPath, TCustomRenderer *shapeRenderer,
              TGraphicPath *shapePath, int outlineFlag) override;

  // Draws the path on the mask at exponent e.
  virtual void DrawPath(TBitmap32 &mask, TGraphicPath &path, int e);
  // Folds a coverage value into one target pixel by the mode.
  static void ApplyCoverage(int x, int y, int mode, int coverage, TColor32 colour, TColor32 &pixel);
  virtual bool FillDirect(TBitmap32 &target, TGraphicPath &path, int mode, TColor32 colour, TColor32 empty);
  virtual bool SkipPath(TGraphicPath &path);
  // Folds the mask's 2^e × 2^e blocks into the target: the empty value
  // where a block has no coverage, else ApplyCoverage by the mode.
  static void Downsample(TBitmap32 &target, const TBitmap32 &mask, int e, int mode, TColor32 colour, TColor32 empty);
  // The worker behind every DrawShape: fast path, supersampled mask, fold.
  void DrawShapeMask(TBitmap32 &target, TGraphicPath &path, int mode, TColor32 empty, TColor32 colour,
                     raster::TPenStyle penStyle, int penWidth);
};

// Gradient parameters as the gradient transformation gives them.
struct TGradientParams {
  int Kind = 0;
  TColor32 Start = 0, End = 0;
  int R = 0, G = 0, B = 0, A = 0;
  int dR = 0, dG = 0, dB = 0, dA = 0;
  int ColorSource = 0;
};
TGradientParams ReadGradientParams(TGraphicTransformation &transformation);
// The colour of a gradient kind at (dx, dy) of a w × h rectangle.
TColor32 GradientColorAt(const TGradientParams &params, int dx, int dy, int w, int h);
int MirrorFold(int n, int m, int k);

class TGradientRenderer : public TStdRenderer {
public:
  void Setup(TGraphicTransformation &transformation) override;
  void Render(TBitmap32 &target, TBitmap32 *source, TGraphicPath &ownPath, TCustomRenderer *shapeRenderer,
              TGraphicPath *shapePath, int outlineFlag) override;
  TGradientParams Params;
};

class TOuterGlowRenderer : public TStdRenderer {
public:
  void Setup(TGraphicTransformation &transformation) override;
  void Render(TBitmap32 &target, TBitmap32 *source, TGraphicPath &ownPath, TCustomRenderer *shapeRenderer,
              TGraphicPath *shapePath, int outlineFlag) override;
  void DrawShape(TBitmap32 &bitmap, TGraphicPath &path, int mode, TColor32 empty) override;
  void MaskToShape(TBitmap32 &target, TCustomRenderer *shapeRenderer, TGraphicPath *shapePath, int mode) override;
  void DrawPath(TBitmap32 &mask, TGraphicPath &path, int e) override;
  bool FillDirect(TBitmap32 &target, TGraphicPath &path, int mode, TColor32 colour, TColor32 empty) override;

  // Sets the ring's corner radii; gives its opacity and whether the radii
  // it replaced were pixels.
  virtual void SetupRing(TGraphicPath &path, int ring, int count, int e, int &opacity, bool &savedInPixels);
  virtual void PrepareGlowPath(TGraphicPath &path);
  virtual bool NothingToDraw() const { return Radius == 0; }

  int Radius = 0;
  TColor Colour = 0;
  int Alpha = 0;
  int RingCount = 0;
  TGraphicPath *ShapePath = nullptr;
  int RingPenWidth = 0;

protected:
  void DrawRing(TBitmap32 &mask, TGraphicPath &path, bool fill, bool shrink, int e, int count, int i);
};

class TShadowRenderer : public TOuterGlowRenderer {
public:
  void Setup(TGraphicTransformation &transformation) override;
  void DrawShape(TBitmap32 &bitmap, TGraphicPath &path, int mode, TColor32 empty) override;
  void MaskToShape(TBitmap32 &target, TCustomRenderer *shapeRenderer, TGraphicPath *shapePath, int mode) override;
  void DrawPath(TBitmap32 &mask, TGraphicPath &path, int e) override;
  bool FillDirect(TBitmap32 &target, TGraphicPath &path, int mode, TColor32 colour, TColor32 empty) override;
  bool SkipPath(TGraphicPath &path) override;
  void SetupRing(TGraphicPath &path, int ring, int count, int e, int &opacity, bool &savedInPixels) override;
  void PrepareGlowPath(TGraphicPath &path) override;
  bool NothingToDraw() const override { return BlurRadius == 0 && Distance == 0 && Size == 0; }

  int BlurRadius = 0, Distance = 0, Angle = 0, Size = 0;
  bool Inner = false;
};

class TRoundCornersRenderer : public TStdRenderer {
public:
  void Setup(TGraphicTransformation &transformation) override;
  void Render(TBitmap32 &target, TBitmap32 *source, TGraphicPath &ownPath, TCustomRenderer *shapeRenderer,
              TGraphicPath *shapePath, int outlineFlag) override;
  void DrawShape(TBitmap32 &bitmap, TGraphicPath &path, int mode, TColor32 empty) override;
  void ConfigureShapePath(TGraphicPath &path) override;
  // The border values of the owning effect.
  void SetupBorder(const TImageEffect &effect);

  int Radius = 0;
  bool RadiusInPixels = false;
  int CornerMask = 15;
  int Sides = AllSides;
  int BorderPenWidth = 0;
  // 0 solid, 1 dashed, 2 dotted.
  int BorderPenStyle = 0;
  TColor32 BorderColour = 0xFF000000u;
};

// The shape renderer of an effect without a round-corners transformation.
std::unique_ptr<TRoundCornersRenderer> CreateBorderRenderer(int width, int style, TColor colour, int sides,
                                                            int corners = 15);

class TReflectionRenderer : public TStdRenderer {
public:
  void Setup(TGraphicTransformation &transformation) override;
  void Render(TBitmap32 &target, TBitmap32 *source, TGraphicPath &ownPath, TCustomRenderer *shapeRenderer,
              TGraphicPath *shapePath, int outlineFlag) override;
  void MaskToShape(TBitmap32 &target, TCustomRenderer *shapeRenderer, TGraphicPath *shapePath, int mode) override;

  int Orientation = 3;
  int Offset = 0;
  int Depth = 0;
  int Alpha = 128;
};

class TAntialiasTextRenderer : public TStdRenderer {
public:
  void Setup(TGraphicTransformation &transformation) override;
  void Render(TBitmap32 &target, TBitmap32 *source, TGraphicPath &ownPath, TCustomRenderer *shapeRenderer,
              TGraphicPath *shapePath, int outlineFlag) override;
  int GetQuality() const override { return 3; }

  TTextEffect *TextEffect = nullptr;
};

// The text effect's caption drawn supersampled into the target (exponent
// e) in the font colour with antialiased alpha.
void DrawAntialiasedText(TBitmap32 &target, const TRect &rect, int e, TTextEffect &textEffect);

// Colour lightness (HSL, 0-255 scale).
int LightnessOf(TColor color);
TColor LightenColor(TColor color, int delta);
TColor DarkenColor(TColor color, int delta);
bool IsLightnessBelow(TColor color, int delta);
int PercentToLightness(int percent, TColor color);
int LightnessToPercent(int delta, TColor color);
inline int GradientIntensityToParam(int intensity, TColor color) { return PercentToLightness(intensity, color); }
inline int GradientParamToIntensity(int parameter, TColor color) { return LightnessToPercent(parameter, color); }
// Halves to the even neighbour.
int RoundHalfEven(double value);

} // namespace bravel::themes::effects
