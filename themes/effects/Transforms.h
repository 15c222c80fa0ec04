// Transforms: the stateless kinds (gradient, outer glow, shadow, round
// corners, reflection, antialiased text) that a transformation names, the
// registry that maps names to them, and the operations over an effect's
// transformation list (sorting, measuring, background hints, layers).
#pragma once

#include "themes/effects/Renderers.h"

#include "themes/GraphicTransforms.h"

#include <memory>
#include <string>
#include <vector>

namespace bravel::themes::effects {

class TImageEffect;

// The base of the transform kinds. One instance per kind, registered at
// start-up and never changed: any thread may ask it.
class TGraphicTransform {
public:
  virtual ~TGraphicTransform();

  virtual std::unique_ptr<TCustomRenderer> CreateRenderer() const = 0;
  // Grows a path to the area the transform paints outside the shape.
  virtual void ExtendBounds(TGraphicTransformation &t, TGraphicPath &path, int flag) const;
  void AdjustOuterPath(TGraphicTransformation &t, TGraphicPath &path, int flag) const { ExtendBounds(t, path, flag); }
  // Adapts the path the renderer paints; the layer rectangle is the
  // effect's render extent.
  virtual void PreparePath(TGraphicTransformation &t, TGraphicPath &path, const TRect &layerRect) const;
  void PrepareRenderPath(TGraphicTransformation &t, TGraphicPath &path, const TRect &layerRect) const {
    PreparePath(t, path, layerRect);
  }
  // Shrinks a path to the area the transform leaves uniform inside.
  virtual void ReduceToInnerArea(TGraphicTransformation &t, TGraphicPath &path, int flag) const;
  void AdjustInnerPath(TGraphicTransformation &t, TGraphicPath &path, int flag) const { ReduceToInnerArea(t, path, flag); }
  virtual bool UsesTheme(TGraphicTransformation &t) const;
  bool HasThemeReference(TGraphicTransformation &t) const { return UsesTheme(t); }
  virtual void Render(TBitmap32 &layer, TBitmap32 *target, TCustomRenderer &renderer, TCustomRenderer *shapeRenderer,
                      TGraphicPath &ownPath, TGraphicPath *shapePath, int outlineFlag,
                      TGraphicTransformation &t) const;
  // The layer merged onto the target; the layer's combine mode is blend
  // again afterwards, also on failure.
  virtual void MergeLayer(TBitmap32 &layer, TBitmap32 &target) const;
  void Composite(TBitmap32 &layer, TBitmap32 &target) const { MergeLayer(layer, target); }
  virtual bool IsShapeProvider(TGraphicTransformation &t) const;
  bool ProvidesBorderRenderer(TGraphicTransformation &t) const { return IsShapeProvider(t); }
  virtual bool AffectsSlice(TGraphicTransformation &t, int row, int column) const;
  bool AppliesToSlice(TGraphicTransformation &t, int row, int column) const { return AffectsSlice(t, row, column); }
  virtual bool AllowDraftMode() const { return false; }
  virtual std::string ClassName() const = 0;
  // The class name without its first character.
  std::string GetTransformName() const { return ClassName().substr(1); }
  virtual std::string GetDisplayName() const { return GetTransformName(); }
  virtual int GetOrder() const = 0;
  virtual TParamValue GetDefaultParam(int index) const = 0;
  TParamValue GetParamDefault(int index) const { return GetDefaultParam(index); }
  virtual int GetParamCount() const = 0;
  virtual std::string GetParamName(int index) const = 0;
  // How a slice's background can be repeated: 0 kept whole, 1 one colour,
  // 2 varies only vertically, 3 only horizontally.
  virtual int GetStripHint(TGraphicTransformation &t, int row, int column, bool &sliceNeeded, std::string &position,
                           TColor &colour, const TRect &slice, const TRect &full) const;
  int GetBackgroundInfo(TGraphicTransformation &t, int row, int column, bool &standalone, std::string &position,
                        TColor &colour, const TRect &slice, const TRect &full) const {
    return GetStripHint(t, row, column, standalone, position, colour, slice, full);
  }
  // Shown as an editable transform by the galleries and editors.
  virtual bool IsEditable() const { return false; }

  static bool InRing(int row, int column);
  static bool InInnerRing(int row, int column);
  static bool InInnerCross(int row, int column);
};

class TGradientTransform : public TGraphicTransform {
public:
  std::unique_ptr<TCustomRenderer> CreateRenderer() const override;
  bool UsesTheme(TGraphicTransformation &t) const override;
  bool AllowDraftMode() const override { return true; }
  std::string ClassName() const override { return "TGradientTransform"; }
  std::string GetDisplayName() const override { return "Gradient"; }
  int GetOrder() const override { return 1; }
  TParamValue GetDefaultParam(int index) const override;
  int GetParamCount() const override { return 7; }
  std::string GetParamName(int index) const override;
  int GetStripHint(TGraphicTransformation &t, int row, int column, bool &sliceNeeded, std::string &position,
                   TColor &colour, const TRect &slice, const TRect &full) const override;
  bool IsEditable() const override { return true; }
};

class TOuterGlowTransform : public TGraphicTransform {
public:
  std::unique_ptr<TCustomRenderer> CreateRenderer() const override;
  void ExtendBounds(TGraphicTransformation &t, TGraphicPath &path, int flag) const override;
  void PreparePath(TGraphicTransformation &t, TGraphicPath &path, const TRect &layerRect) const override;
  bool UsesTheme(TGraphicTransformation &t) const override;
  bool AffectsSlice(TGraphicTransformation &t, int row, int column) const override;
  std::string ClassName() const override { return "TOuterGlowTransform"; }
  std::string GetDisplayName() const override { return "Glow"; }
  int GetOrder() const override { return 4; }
  TParamValue GetDefaultParam(int index) const override;
  int GetParamCount() const override { return 3; }
  std::string GetParamName(int index) const override;
  int GetStripHint(TGraphicTransformation &t, int row, int column, bool &sliceNeeded, std::string &position,
                   TColor &colour, const TRect &slice, const TRect &full) const override;
};

class TShadowTransform : public TOuterGlowTransform {
public:
  std::unique_ptr<TCustomRenderer> CreateRenderer() const override;
  void ExtendBounds(TGraphicTransformation &t, TGraphicPath &path, int flag) const override;
  void PreparePath(TGraphicTransformation &t, TGraphicPath &path, const TRect &layerRect) const override;
  void ReduceToInnerArea(TGraphicTransformation &t, TGraphicPath &path, int flag) const override;
  bool AffectsSlice(TGraphicTransformation &t, int row, int column) const override;
  std::string ClassName() const override { return "TShadowTransform"; }
  std::string GetDisplayName() const override { return "Shadow"; }
  int GetOrder() const override { return 5; }
  TParamValue GetDefaultParam(int index) const override;
  int GetParamCount() const override { return 7; }
  std::string GetParamName(int index) const override;
  int GetStripHint(TGraphicTransformation &t, int row, int column, bool &sliceNeeded, std::string &position,
                   TColor &colour, const TRect &slice, const TRect &full) const override;
  bool IsEditable() const override { return true; }
};

class TRoundCornersTransform : public TGraphicTransform {
public:
  std::unique_ptr<TCustomRenderer> CreateRenderer() const override;
  void PreparePath(TGraphicTransformation &t, TGraphicPath &path, const TRect &layerRect) const override;
  void ReduceToInnerArea(TGraphicTransformation &t, TGraphicPath &path, int flag) const override;
  bool IsShapeProvider(TGraphicTransformation &t) const override;
  bool AffectsSlice(TGraphicTransformation &t, int row, int column) const override;
  bool AllowDraftMode() const override { return true; }
  std::string ClassName() const override { return "TRoundCornersTransform"; }
  std::string GetDisplayName() const override { return "Corners"; }
  int GetOrder() const override { return 0; }
  TParamValue GetDefaultParam(int index) const override;
  int GetParamCount() const override { return 5; }
  std::string GetParamName(int index) const override;
  int GetStripHint(TGraphicTransformation &t, int row, int column, bool &sliceNeeded, std::string &position,
                   TColor &colour, const TRect &slice, const TRect &full) const override;
  bool IsEditable() const override { return true; }
};

class TReflectionTransform : public TGraphicTransform {
public:
  std::unique_ptr<TCustomRenderer> CreateRenderer() const override;
  void ExtendBounds(TGraphicTransformation &t, TGraphicPath &path, int flag) const override;
  void PreparePath(TGraphicTransformation &t, TGraphicPath &path, const TRect &layerRect) const override;
  bool AffectsSlice(TGraphicTransformation &t, int row, int column) const override;
  std::string ClassName() const override { return "TReflectionTransform"; }
  std::string GetDisplayName() const override { return "Reflection"; }
  int GetOrder() const override { return 6; }
  TParamValue GetDefaultParam(int index) const override;
  int GetParamCount() const override { return 4; }
  std::string GetParamName(int index) const override;
  int GetStripHint(TGraphicTransformation &t, int row, int column, bool &sliceNeeded, std::string &position,
                   TColor &colour, const TRect &slice, const TRect &full) const override;
};

class TAntialiasTextTransform : public TGraphicTransform {
public:
  std::unique_ptr<TCustomRenderer> CreateRenderer() const override;
  void PreparePath(TGraphicTransformation &t, TGraphicPath &path, const TRect &layerRect) const override;
  bool UsesTheme(TGraphicTransformation &t) const override;
  std::string ClassName() const override { return "TAntialiasTextTransform"; }
  std::string GetDisplayName() const override { return "Antialiasing"; }
  int GetOrder() const override { return 3; }
  TParamValue GetDefaultParam(int) const override { return {}; }
  int GetParamCount() const override { return 0; }
  std::string GetParamName(int) const override { return {}; }
};

// The process-wide list of transform kinds. Written only at start-up.
class TTransformationManager {
public:
  void RegisterTransform(const TGraphicTransform *transform);
  // The first kind whose transform name matches, ignoring case; null when
  // none does.
  const TGraphicTransform *FindTransformClass(const std::string &name) const;
  void FillDefaultParameters(const std::string &name, TTransformationParameters &parameters) const;
  std::string GetDisplayName(const std::string &name) const;
  int GetBackgroundInfo(TGraphicTransformation &t, int row, int column, bool &standalone, std::string &position,
                        TColor &colour, const TRect &slice, const TRect &full) const;
  const std::vector<const TGraphicTransform *> &Transforms() const { return FTransforms; }
  void Clear() { FTransforms.clear(); }

private:
  std::vector<const TGraphicTransform *> FTransforms;
};

TTransformationManager &TransformationManager();
inline TTransformationManager &TransformRegistry() { return TransformationManager(); }
// Registers the six standard kinds in the order gradient, outer glow,
// shadow, round corners, reflection, antialiased text (once), and has new
// transformations filled with their kinds' defaults. Called at start-up.
void RegisterStandardTransforms();

// A transformation's kind answers: whether it stays in draft mode (false
// for an unknown name) and the name shown to users (the raw name then).
bool AllowDraftMode(const TGraphicTransformation &t);
std::string TransformationDisplayName(const TGraphicTransformation &t);

// Parameter reads of a transformation.
int ParamInt(TGraphicTransformation &t, int index);
int ParamIntDef(TGraphicTransformation &t, int index, int defaultValue);
bool ParamBool(TGraphicTransformation &t, int index);
std::string ParamText(TGraphicTransformation &t, int index);

// A value text resolved through the effect's theme and read as an integer
// (the default when it is not one).
int ThemedInteger(const std::string &value, int defaultValue, const TImageEffect *effect);
TColor32 ThemedColor32(const std::string &value, int alpha, const TImageEffect *effect);

// Internal corner mask (1 TL, 2 TR, 4 BR, 8 BL) of a round-corners
// transformation; the stored form exchanges bits 4 and 8.
int SwapCornerBits(int mask);
int CornerMaskOf(TGraphicTransformation &t);
void ShadowOffset(TGraphicPath &path, int size, bool inner, int angle, int distance);
void ReflectionArea(TGraphicPath &path, int orientation, int depth, int offset);
void RoundCornerInset(TGraphicPath &path, const TRect &rect, bool inPixels, int corners, int minimum, int radius);

// Operations over an ordered transformation list.
// Registered kinds first by their order, the others after in their order.
void SortByOrder(TGraphicTransformations &list);
bool AdjustOuter(TGraphicTransformations &list, TGraphicPath &path, int flag);
bool AdjustInner(TGraphicTransformations &list, TGraphicPath &path, int flag);
// Row and column 1..5; 0 or less asks about the whole effect.
int GetBackgroundInfo(TGraphicTransformations &list, int row, int column, bool &standalone, std::string &position,
                      TColor &colour, const TRect &slice, const TRect &full);
bool HasThemedParameters(TGraphicTransformations &list);
std::string TransformationSignature(TGraphicTransformation &t, const TImageEffect *effect);
std::string TransformationsSignature(TGraphicTransformations &list, int width, int height, const TImageEffect *effect);

// The renderer that draws an effect's background and border, with its path
// (in the effect's coordinates moved by the offset) and drawing mode.
struct TBorderChoice {
  std::unique_ptr<TCustomRenderer> Renderer;
  std::unique_ptr<TBorderPath> Path;
  int Mode = 0;
};
TBorderChoice ChooseBorderRenderer(TGraphicTransformations &list, TImageEffect &effect, const TRect &clientRect,
                                   int dx, int dy);
// Draws every layer into the layer bitmap (size w × h) and, when a target
// is given, that onto the target.
void RenderLayers(TGraphicTransformations &list, TImageEffect &effect, TBorderChoice &choice, TBorderPath &borderPath,
                  int dx, int dy, bool borderLayer, TBitmap32 *target, TBitmap32 &layer, int width, int height);

} // namespace bravel::themes::effects
