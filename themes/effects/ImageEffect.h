// The image effect: the look of one control in one run-time state (a
// background colour, an optional border, an optional picture, a text part
// and an ordered list of transformations), rendered into a 32-bit bitmap
// with alpha and painted stretched or nine-sliced. Its visual values are
// read by name from themed properties, so a theme change re-colours it.
#pragma once

#include "themes/effects/Renderers.h"
#include "themes/effects/TextEffect.h"
#include "themes/effects/Transforms.h"

#include "themes/GraphicTransforms.h"
#include "themes/ThemedProperties.h"
#include "platform/component/Component.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::themes {
class TStyleItem;
}

namespace bravel::themes::effects {

// The no-colour value of optional colours.
inline constexpr TColor NoColor = 0x1FFFFFFF;

// The process-wide image-effect lock: guards the check of cached style data
// and every write of a generated image file, because the code generator
// makes effect images on a compilation thread while the main thread paints.
void LockImageEffects();
void UnlockImageEffects();

// The largest image an effect renders (pixels, and pixels along a side);
// beyond it the effect draws nothing.
inline constexpr int64_t MaxEffectPixels = int64_t(4096) * 4096;
inline constexpr int MaxEffectSide = 32768;

// How a stretched picture is fitted; kept for the run time.
enum TStretchMode : int { smFitX = 0, smFitY = 1, smFitXY = 2 };

// The image effect of a control or document. Owned by its control (or a
// preview, or the application object). Used on the main thread; the code
// generator renders effects on a compilation thread under the image-effect
// lock while it makes bundle images.
struct TImageEffectIcon;

class TImageEffect : public component::TComponent {
public:
  explicit TImageEffect(component::TComponent *owner = nullptr);
  ~TImageEffect() override;

  // "Properties": the own themed values; "RemovedTransforms": the names.
  void DefineProperties(component::TFiler &filer) override;
  // Reading ends here: the picture is loaded again and the effect changed.
  void Loaded() override;

  // Themed values; a value that is missing or not a number reads as its
  // default.
  TColor GetColor() const;
  TColor GetBorderColor() const;
  // Thousandths of a millimetre in the themed value, pixels at 96 per inch.
  int GetBorderWidth() const;
  int GetBorderStyle() const;
  int GetBorderSides() const;
  bool Transparent() const { return GetColor() == NoColor; }
  // The themed properties every read goes through: the owner's when it
  // provides them, else the effect's own.
  virtual TThemedProperties &GetThemedProperties() const;
  std::function<TThemedProperties *()> PropertiesProvider;
  // Called after a change (not while bundle images are being made).
  std::function<void()> OnChange;
  TStyleThemedProperties &OwnProperties() const { return *FProperties; }

  // Client rectangle of a free-standing effect.
  int ClientValue(int index) const { return FClient[size_t(index)]; }
  void SetClientValue(int index, int value);
  void SetClientRect(const TRect &rect);
  virtual TRect GetClientRect() const;
  // Nine-slice margins of the paint.
  int CropValue(int index) const { return FCrop[size_t(index)]; }
  void SetCropValue(int index, int value) { FCrop[size_t(index)] = value; }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool stretch);
  int StretchMode() const { return FStretchMode; }
  void SetStretchMode(int mode) { FStretchMode = mode; }
  bool Bundled() const { return FBundled; }
  void SetBundled(bool bundled) { FBundled = bundled; }
  bool IsResizeable() const { return FResizeable; }
  void SetResizeable(bool resizeable) { FResizeable = resizeable; }
  // The picture's file name, resolved against the project's folders (a
  // path that exists as given is taken as it is). PNG files are read; a
  // file that is missing or not a PNG leaves no picture.
  const std::string &Image() const { return FImage; }
  void SetImage(const std::string &fileName);
  void ReloadImage();
  // The resolved file of the picture (empty without one).
  std::string GetImageFileName() const;
  // The picture's width and height (0 × 0 without one).
  TRect GetImageSize() const { return {0, 0, FPicture.Width(), FPicture.Height()}; }
  TRect GetCropRect() const { return {FCrop[0], FCrop[1], FCrop[2], FCrop[3]}; }
  // The picture drawn into the client rectangle (already decoded).
  void SetPicture(const TBitmap32 *picture);
  bool HasPicture() const { return !FPicture.Empty(); }
  // The name the rendered background is published under; empty: Image.
  virtual std::string BackgroundImage() const { return FBackgroundImage.empty() ? FImage : FBackgroundImage; }
  void SetBackgroundImage(const std::string &name) { FBackgroundImage = name; }
  std::string BackgndPositionX() const;
  std::string BackgndPositionY() const;
  void SetBackgndPositionX(const std::string &value) { FPositionX = value; }
  void SetBackgndPositionY(const std::string &value) { FPositionY = value; }
  // "X% Y%", a missing half written "0"; empty when both are empty.
  std::string BackgroundPosition() const;
  // The CSS repeat of the generated background: empty for no repeat, else
  // "repeat", "repeat-x" or "repeat-y".
  std::string BackgroundRepeat() const;
  std::string MouseOverImage() const { return {}; }
  // Margins hook of control effects (Left, Top, Right, Bottom); 0 here.
  virtual int MarginValue(int) const { return 0; }
  // The effect's picture is its control's icon: drawn aligned at its own
  // size over the rendered look instead of filling the client rectangle.
  virtual bool ImageIsIcon() const { return false; }
  TImageEffectIcon &Icon() { return *FIcon; }
  TRect GetIconRect() const;
  void DrawIcon(TBitmap32 &target, int dx, int dy) const;
  // Picture-like effects (image and rectangle controls) draw their own shape.
  virtual bool DrawsOwnShape() const { return false; }
  // 0 unless bundle images are being made for a plain effect without a
  // picture file: then the combined background mode of the transformations
  // (0 below 2).
  int GetRepeatMode() const;

  TGraphicTransformations &Transformations() const { return *FTransformations; }
  TGraphicTransformations &EffectiveTransformations() const { return *FEffective; }
  const std::vector<std::string> &RemovedTransforms() const { return FRemoved; }

  TTextEffect *GetTextEffect() const { return FTextEffect.get(); }
  // Gives the effect a text part (controls whose caption is part of their look).
  TTextEffect &CreateTextEffect();
  // The class of text part the effect makes: effects of controls give one
  // that reads its control's caption and font.
  virtual std::unique_ptr<TTextEffect> NewTextEffect() { return std::make_unique<TTextEffect>(this); }
  bool HasText() const { return FTextEffect && !FTextEffect->GetText().empty(); }
  // The text part drawn in its own colour into the rectangle (level 0).
  void DrawText(TBitmap32 &bitmap, const TRect &rect) const;

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Changed();
  void SetDraftMode(bool draft);
  bool DraftMode() const { return FDraftMode; }
  // Bundle images are being made while the depth is positive.
  void BeginBundleRendering() { ++FBundleDepth; }
  void EndBundleRendering() { --FBundleDepth; }
  int DecideQuality(int requested) const { return GetRenderQuality(requested); }
  // The supersampling exponent renderers use: 0 while a metafile is
  // painted, the renderer's own default while bundle images are made,
  // else 0 in draft mode and 2.
  int GetRenderQuality(int rendererDefault) const;

  TGraphicTransformation *SetTransformParams(const std::string &name, const std::vector<int> &indexes,
                                             const std::vector<TParamValue> &values);
  void RemoveTransform(const std::string &name);
  TGraphicTransformation *FindTransform(const std::string &name) const;
  TGraphicTransformation *FindTransformation(const std::string &name) const { return FindTransform(name); }
  bool AcceptsTransform(const std::string &name) const;
  // Whether a transformation is painted; control effects may leave some out.
  virtual bool TransformationFilter(const TGraphicTransformation &) const { return true; }
  void RebuildTransformations();

  bool IsThemed() const;
  bool HasShape() const;
  bool HasTransformations() const { return HasShape(); }
  virtual bool IsEmpty() const { return !HasShape() && !HasPicture(); }
  bool UseEffectText() const;
  bool UseEffectBackground() const { return !IsPlainRectangle(); }

  // Geometry, in pixels.
  TRect GetBorderRect() const;
  TBorderPath &GetBorderPath() const;
  // Virtual: effects whose shape joins more than one rectangle make their
  // own path.
  virtual std::unique_ptr<TBorderPath> CreateShapePath(const TRect &rect) const;
  std::unique_ptr<TBorderPath> CreateBorderPath(const TRect &rect) const { return CreateShapePath(rect); }
  // True when the transformations reach outside the border path.
  bool GetOuterRect(TRect &rect) const;
  bool GetInnerRect(TRect &rect) const;
  bool IsPlainRectangle() const;
  void CalcImageRects(TRect &image, TRect &client, TRect &margins, bool normalise) const;
  TRect GetBackgroundRect() const;
  // How far past the image rectangle's top-left a repeated strip without
  // a picture is rendered: across the middle of the client, so that the
  // one column (repeat-x) or row (repeat-y) stands for the whole look and
  // not for the edge the shape cuts off.
  void GetStripShift(int &dx, int &dy) const;
  TRect GetEffectMargins() const;
  TRect ApplyPadding(const TRect &rect) const;

  // While bound (bundle images are being made) the themed values are the
  // style item's and its transformations are the effect's own.
  void BindStyleItem(TStyleItem *item);
  void UnbindStyleItem() { FStyleItem = nullptr; }
  TStyleItem *BoundStyleItem() const { return FStyleItem; }

  // Copies the client values, themed values, picture settings, crops,
  // transformations and removed names (and the text part) of another effect.
  void Assign(const TImageEffect &source);

  // The margins the caption keeps inside the shape. A free-standing
  // effect's client values are its client rectangle, not margins: none.
  virtual TRect GetClientMargins() const { return {}; }

  // The background the layers are drawn over: colour and picture.
  const TBitmap32 &Picture() const { return FRenderBitmap; }
  void Render();
  void EnsureRendered();
  const TBitmap32 &RenderBitmap() const { return FRenderBitmap; }
  const TBitmap32 &PaintBitmap() const { return FPaintBitmap; }
  // The render as PNG bytes, rendered first when needed; kept until the
  // next call.
  const std::string &ExportPng();
  // Paints the effect onto a straight-alpha target at the client
  // rectangle's place: one stretched blend, or nine slices by the crops.
  void Paint(TBitmap32 &target);

private:
  void MergeTransformations(const TGraphicTransformations &source, TGraphicTransformations &target) const;
  void RenderBase();
  void DrawBackground();
  bool NeedsRender() const;

  std::unique_ptr<TStyleThemedProperties> FProperties;
  std::unique_ptr<TGraphicTransformations> FTransformations;
  std::unique_ptr<TGraphicTransformations> FEffective;
  std::vector<std::string> FRemoved;
  std::unique_ptr<TTextEffect> FTextEffect;
  std::string FImage, FLoadedImage, FBackgroundImage, FPositionX, FPositionY;
  int FStretchMode = smFitXY;
  bool FBundled = false;
  bool FResizeable = false;
  TStyleItem *FStyleItem = nullptr;
  std::array<int, 4> FClient{0, 0, 0, 0};
  std::array<int, 4> FCrop{0, 0, 0, 0};
  bool FStretch = false;
  TBitmap32 FPicture;
  TBitmap32 FRenderBitmap;
  TBitmap32 FPaintBitmap;
  TBitmap32 FLayerBitmap;
  std::string FPng;
  std::unique_ptr<TImageEffectIcon> FIcon;
  mutable std::unique_ptr<TBorderPath> FBorderPath;
  int FUpdateCount = 0;
  bool FDirty = true;
  bool FRendered = false;
  bool FDraftMode = false;
  int FBundleDepth = 0;
};

// Where an effect's icon sits in its client rectangle.
struct TImageEffectIcon {
  // 0 left, 1 right, 2 centre; 0 top, 1 bottom, 2 centre.
  int HorzAlign = 0, VertAlign = 0;
  int HorzMargin = 0, VertMargin = 0;
};

// Two effects store the same values: their component streams are equal.
bool SameEffect(const TImageEffect &a, const TImageEffect &b);

// Registers the effect classes for streams and the inspector (start-up;
// repeating it does nothing). The published properties, in stream order:
// Stretch, StretchMode, Image, BackgroundImage, Bundled, Client_Left,
// Client_Top, Client_Right, Client_Bottom, IsResizeable, TextEffect (Font,
// TextAlignment, VerticalAlign, LetterSpacing, Text, WordWrap, Multiline),
// Transformations.
void RegisterImageEffectClasses();

// The effect of one control: its client rectangle is the owner's, less
// the border width on the bordered sides when a border style is set.
class TControlImageEffect : public TImageEffect {
public:
  using TImageEffect::TImageEffect;
  // The owner control's name and client rectangle, asked on every use.
  std::function<std::string()> OwnerName;
  std::function<TRect()> OwnerClientRect;
  TRect GetClientRect() const override;
  // The picture's name with forward slashes when the effect shows its
  // picture as it is; else the owner's name with the picture's extension
  // (".png" without one).
  std::string BackgroundImage() const override;
};

} // namespace bravel::themes::effects
