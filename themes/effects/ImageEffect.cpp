// The image effect: themed values, effective transformations, geometry,
// rendering and painting.
#include "themes/effects/ImageEffect.h"
#include "themes/effects/VappImageEffect.h"

#include "themes/effects/ImageEffectFactory.h"

#include "themes/ThemeReferences.h"
#include "themes/Themes.h"
#include "themes/ControlStyles.h"
#include "foundation/CriticalSection.h"
#include "foundation/GlobalDrawingState.h"
#include "foundation/Hooks.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ComponentReader.h"
#include "platform/component/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>

namespace bravel::themes::effects {

using raster::Color32Of;
using raster::WithAlpha;

namespace {

// The lock is built on the first call, so code that runs while other static objects are still
// being set up can take it already. The language makes that first construction thread-safe.
foundation::TCriticalSection &ImageEffectLock() {
  static foundation::TCriticalSection lock;
  return lock;
}

// The position in this array is the numeric border style, so the order has to match the bs
// constants. GetBorderStyle walks it with a fixed count of 6, which must change together with the
// array.
const char *const BorderStyleNames[] = {"bsNone", "bsSingle", "bsInSet", "bsOutSet", "bsDotted", "bsDashed"};

// Grows the rectangle by the amount on the given sides only.
TRect InflateSides(TRect r, int amount, int sides) {
  // The sides are a bit set, so each is tested by itself and several may grow in one call.
  if (sides & SideLeft)
    r.Left -= amount;
  if (sides & SideTop)
    r.Top -= amount;
  if (sides & SideRight)
    r.Right += amount;
  if (sides & SideBottom)
    r.Bottom += amount;
  return r;
}

} // namespace

// Each call needs a matching UnlockImageEffects, also on the way out through an exception, or
// other threads wait for good.
void LockImageEffects() { foundation::EnterLock(ImageEffectLock()); }
void UnlockImageEffects() { foundation::LeaveLock(ImageEffectLock()); }

// FEffective gets an owner but no change handler, because Changed itself clears and refills that
// list. A handler there would lead back into Changed during the rebuild. The own list,
// FTransformations, reports its edits to Changed.
TImageEffect::TImageEffect(component::TComponent *owner)
    : component::TComponent(owner), FProperties(std::make_unique<TStyleThemedProperties>(this)),
      FTransformations(std::make_unique<TGraphicTransformations>()),
      FEffective(std::make_unique<TGraphicTransformations>()), FIcon(std::make_unique<TImageEffectIcon>()) {
  FTransformations->SetOwner(this);
  FEffective->SetOwner(this);
  FTransformations->OnChange = [this](TGraphicTransformations &) { Changed(); };
}

// The handler captures this object. Clearing it first keeps the list from calling Changed on an
// effect that is already partly destroyed.
TImageEffect::~TImageEffect() { FTransformations->OnChange = nullptr; }

// The values come from the bound style item, else from the provider when it returns an object,
// else from the effect's own properties. Every themed getter goes through here, so binding an item
// switches all of them at once.
TThemedProperties &TImageEffect::GetThemedProperties() const {
  if (FStyleItem)
    return FStyleItem->Properties();
  if (PropertiesProvider)
    if (TThemedProperties *provided = PropertiesProvider())
      return *provided;
  return *FProperties;
}

// A missing or non-numeric value gives white.
TColor TImageEffect::GetColor() const {
  return rtl::StrToIntDef(GetThemedProperties().GetValue("Color"), 0xFFFFFF);
}

TColor TImageEffect::GetBorderColor() const { return rtl::StrToIntDef(GetThemedProperties().GetValue("BorderColor"), 0); }

int TImageEffect::GetBorderWidth() const {
  // The stored width has 25400 units to the inch and is turned into pixels at 96 to the inch. For
  // example 265 gives 1.002 and so 1 pixel, 133 gives 0.503 and also 1, while 132 gives 0.499 and
  // so 0, which the drawing code treats as no border.
  const int thousandths = rtl::StrToIntDef(GetThemedProperties().GetValue("BorderWidth"), 0);
  return RoundHalfEven(thousandths * 96.0 / 25400.0);
}

int TImageEffect::GetBorderStyle() const {
  // The value may be a name in either case or a number: "bsoutset" and "3" both give 3. Empty or
  // unknown text gives 0, which is bsNone.
  const std::string value = GetThemedProperties().GetValue("BorderStyle");
  for (int i = 0; i < 6; ++i)
    if (rtl::SameText(value, BorderStyleNames[i]))
      return i;
  return rtl::StrToIntDef(value, 0);
}

int TImageEffect::GetBorderSides() const {
  // Empty text means all four sides, but text that holds none of the four words means no side. The
  // words are searched for anywhere in the text, so order, case and separators do not matter:
  // "bottom, Left" gives left and bottom.
  const std::string value = GetThemedProperties().GetValue("BorderSides");
  if (value.empty())
    return AllSides;
  const std::string upper = rtl::UpperCase(value);
  int sides = 0;
  if (upper.find("LEFT") != std::string::npos)
    sides |= SideLeft;
  if (upper.find("TOP") != std::string::npos)
    sides |= SideTop;
  if (upper.find("RIGHT") != std::string::npos)
    sides |= SideRight;
  if (upper.find("BOTTOM") != std::string::npos)
    sides |= SideBottom;
  return sides;
}

// The index runs from 0 to 3 for left, top, right and bottom, and the caller must keep to that
// range. An equal value returns early, so setting the same size again does not cause another
// rendering.
void TImageEffect::SetClientValue(int index, int value) {
  if (FClient[size_t(index)] == value)
    return;
  FClient[size_t(index)] = value;
  Changed();
}

void TImageEffect::SetClientRect(const TRect &rect) {
  // Inside the update the four edges only mark the effect dirty. The rebuild then runs once in
  // EndUpdate, with a complete rectangle instead of a half-changed one. EndUpdate calls Changed
  // even when no edge was different.
  BeginUpdate();
  SetClientValue(0, rect.Left);
  SetClientValue(1, rect.Top);
  SetClientValue(2, rect.Right);
  SetClientValue(3, rect.Bottom);
  EndUpdate();
}

TRect TImageEffect::GetClientRect() const { return {FClient[0], FClient[1], FClient[2], FClient[3]}; }

void TImageEffect::SetStretch(bool stretch) {
  if (FStretch == stretch)
    return;
  FStretch = stretch;
  Changed();
}

// The pixels are copied, so the caller keeps its bitmap. Null empties the picture; if an image
// name is still set, Changed finds the picture empty and loads the file again.
void TImageEffect::SetPicture(const TBitmap32 *picture) {
  if (picture)
    FPicture.Assign(*picture);
  else
    FPicture.SetSize(0, 0);
  Changed();
}

// The part is made on the first call through NewTextEffect, and later calls return the same
// object. An effect without text therefore carries none.
TTextEffect &TImageEffect::CreateTextEffect() {
  if (!FTextEffect)
    FTextEffect = NewTextEffect();
  return *FTextEffect;
}

void TImageEffect::DrawText(TBitmap32 &bitmap, const TRect &rect) const {
  if (!FTextEffect)
    return;
  const TEffectFont font = FTextEffect->GetFont();
  DrawEffectTextAntialiased(bitmap, rect, false, 0, Color32Of(font.Color), CreateAntialiasedFont(font, 0),
                            *FTextEffect);
}

// The test for a positive count makes an unmatched call do nothing instead of driving the count
// below zero. Leaving the outermost update runs Changed.
void TImageEffect::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0)
    Changed();
}

// The dirty mark is set before the count is looked at, so a change made inside an update still
// forces a new rendering. The effect then counts as updating while it rebuilds, so anything that
// calls back here returns early and cannot recurse.
void TImageEffect::Changed() {
  FDirty = true;
  if (FUpdateCount > 0)
    return;
  FUpdateCount++;
  // The same image name can resolve to another file later, for instance when the project folder
  // differs, so the resolved names are compared and not FImage itself.
  if (!FImage.empty() && (FPicture.Empty() || FLoadedImage != foundation::ResolveProjectFileName(FImage)))
    ReloadImage();
  RebuildTransformations();
  // The cached path depends on the client rectangle, the border values and the effective
  // transformations. It is dropped after the rebuild, and GetBorderPath makes a new one on the
  // next request.
  FBorderPath.reset();
  FUpdateCount--;
  // The count is already back, so the handler sees the finished state. While a bundle is being
  // built the effect changes for its own purposes and listeners hear nothing of it.
  if (FBundleDepth == 0 && OnChange)
    OnChange();
}

void TImageEffect::SetDraftMode(bool draft) {
  if (FDraftMode == draft)
    return;
  // The mode decides which transformations MergeTransformations lets through, so the effective
  // list has to be rebuilt.
  FDraftMode = draft;
  Changed();
}

// Metafile painting comes first and gives 0 even during a bundle build. A bundle build keeps the
// renderer's own default, and other painting takes 0 in draft mode and 2 otherwise.
int TImageEffect::GetRenderQuality(int rendererDefault) const {
  if (foundation::GlobalDrawingState().IsMetafilePainting())
    return 0;
  if (FBundleDepth > 0)
    return rendererDefault;
  return FDraftMode ? 0 : 2;
}

// An entry of the same name in the target is overwritten as a whole, otherwise one is added. The
// last source merged therefore wins, which RebuildTransformations relies on for its order of
// calls.
void TImageEffect::MergeTransformations(const TGraphicTransformations &source, TGraphicTransformations &target) const {
  for (int i = 0; i < source.Count(); ++i) {
    const TGraphicTransformation &t = *source.Item(i);
    const TGraphicTransform *kind = TransformationManager().FindTransformClass(t.Transform());
    // An unregistered transformation has no kind: it is left out in draft mode but kept in the
    // normal mode.
    if (FDraftMode && !(kind && kind->AllowDraftMode()))
      continue;
    target.FindTransformation(t.Transform(), true)->Assign(t);
  }
  // Removed names are taken out after every merge, so they also suppress what a theme supplies.
  // The loop runs backwards because a deletion shifts the later entries down.
  for (int i = target.Count() - 1; i >= 0; --i)
    for (const std::string &name : FRemoved)
      if (rtl::SameText(target.Item(i)->Transform(), name)) {
        target.Delete(i);
        // The entry at this index is gone, so the remaining names must not be compared with it.
        break;
      }
}

// The list is filled from the named style, then the named effect, then the effect's own
// transformations, each overriding entries of the same name before it. Pointers into the list,
// such as the result of FindTransform, must not be kept across a rebuild.
void TImageEffect::RebuildTransformations() {
  FEffective->BeginUpdate();
  FEffective->Clear();
  TThemedProperties &properties = GetThemedProperties();
  // Theme-supplied transformations, only when a style names them: those of
  // the style's item for the state the values are read in when that item
  // has an effect of its own, else the default item's.
  TStyleItem *style = nullptr;
  if (!properties.RawValue("Style").empty() || !properties.RawValue("Effect").empty()) {
    TDesignTheme *theme = ThemeManager().GetCurrentTheme();
    const std::string state = properties.GetState();
    const auto itemOf = [&](std::string_view name) {
      TStyleItem *item = properties.GetStyleItemOf(name, theme, state);
      if (!state.empty() && (!item || !item->GetTransformations()))
        item = properties.GetStyleItemOf(name, theme, {});
      return item;
    };
    style = itemOf("Style");
    TStyleItem *effect = itemOf("Effect");
    if (style && style->GetTransformations())
      MergeTransformations(*style->GetTransformations(), *FEffective);
    // Both names can lead to the same item, which then needs to be merged just once. Where they
    // differ, the effect's entry replaces the style's entry of the same name.
    if (effect && effect != style && effect->GetTransformations())
      MergeTransformations(*effect->GetTransformations(), *FEffective);
  }
  // The own transformations come last: when the style and this object both have a
  // RoundCornersTransform, the object's values stay. Sorting follows, since the merges add entries
  // in the order of their sources.
  MergeTransformations(*FTransformations, *FEffective);
  SortByOrder(*FEffective);
  FEffective->EndUpdate();
}

// Index i is paired with value i, and surplus entries of the longer list are ignored. The result
// points into the effect's own list, not the effective one, so the values survive later rebuilds.
TGraphicTransformation *TImageEffect::SetTransformParams(const std::string &name, const std::vector<int> &indexes,
                                                         const std::vector<TParamValue> &values) {
  // The update has to be open before the own list is touched. Adding an entry could otherwise run
  // Changed, which clears the effective list while the pointer taken from it below is still
  // needed.
  BeginUpdate();
  TGraphicTransformation *t = FTransformations->FindTransformation(name, false);
  if (!t) {
    // A transformation the theme supplies keeps its other values.
    TGraphicTransformation *effective = FEffective->FindTransformation(name, false);
    t = FTransformations->FindTransformation(name, true);
    if (effective)
      t->Assign(*effective);
  }
  // A name removed earlier is allowed again. If it stayed in the list, the next merge would delete
  // the transformation just set.
  std::erase_if(FRemoved, [&](const std::string &n) { return rtl::SameText(n, name); });
  try {
    for (size_t i = 0; i < indexes.size() && i < values.size(); ++i)
      t->Parameters()->SetValue(indexes[i], values[i]);
  } catch (...) {
    // The count must be balanced on this path too, or the effect would stay in its update and no
    // longer notify anyone. Values set before the failing one are kept.
    EndUpdate();
    throw;
  }
  EndUpdate();
  return t;
}

// Deleting the own entry is not enough when the theme supplies the same transformation. The name
// is then also remembered in FRemoved, and each later merge leaves it out.
void TImageEffect::RemoveTransform(const std::string &name) {
  BeginUpdate();
  for (int i = FTransformations->Count() - 1; i >= 0; --i)
    if (rtl::SameText(FTransformations->Item(i)->Transform(), name))
      FTransformations->Delete(i);
  // Changed does not rebuild inside an update, so it is done by hand here. What is found under the
  // name afterwards comes from the theme.
  RebuildTransformations();
  if (FEffective->FindTransformation(name, false)) {
    if (std::none_of(FRemoved.begin(), FRemoved.end(), [&](const std::string &n) { return rtl::SameText(n, name); })) {
      FRemoved.push_back(name);
      // With a sorted list, two effects that lost the same transformations in a different order
      // write the same bytes, and SameEffect finds them equal.
      std::sort(FRemoved.begin(), FRemoved.end());
    }
  }
  EndUpdate();
}

// This looks in the merged list and returns null when nothing is found. Values changed through the
// result are lost with the next rebuild; SetTransformParams is the way to change them for good.
TGraphicTransformation *TImageEffect::FindTransform(const std::string &name) const {
  return FEffective->FindTransformation(name, false);
}

bool TImageEffect::AcceptsTransform(const std::string &name) const {
  return !rtl::SameText(name, "AntialiasTextTransform");
}

// The raw values are read here because the reference itself counts, not the colour it stands for.
// A border colour matters only when a border of at least one pixel is drawn: a themed colour with
// style bsNone does not make the effect themed.
bool TImageEffect::IsThemed() const {
  if (HasThemedParameters(*FTransformations))
    return true;
  TThemedProperties &properties = GetThemedProperties();
  if (IsThemeReference(properties.RawValue("Color")))
    return true;
  if (GetBorderStyle() != bsNone && GetBorderWidth() > 0 && IsThemeReference(properties.RawValue("BorderColor")))
    return true;
  return !properties.RawValue("Style").empty();
}

// Without a shape, Render stops after the base picture and the icon, and Paint has work only if
// there is a picture.
bool TImageEffect::HasShape() const { return FEffective->Count() > 0 || GetBorderPath().IsShaped(); }

bool TImageEffect::UseEffectText() const {
  return FTextEffect && FEffective->FindTransformation("AntialiasTextTransform", false);
}

std::unique_ptr<TBorderPath> TImageEffect::CreateShapePath(const TRect &rect) const {
  return std::make_unique<TBorderPath>(rect, GetBorderSides(), GetBorderStyle(), GetBorderWidth());
}

// The path is made on demand and kept until Changed drops it. Callers that adjust it must work on
// a clone, as GetOuterRect and GetInnerRect do, or the adjustment would remain in the cache and
// add up.
TBorderPath &TImageEffect::GetBorderPath() const {
  if (FBorderPath)
    return *FBorderPath;
  FBorderPath = CreateShapePath(GetClientRect());
  // The shape provider gives the path its corners.
  for (int i = FEffective->Count() - 1; i >= 0; --i) {
    TGraphicTransformation &t = *FEffective->Item(i);
    const TGraphicTransform *kind = TransformationManager().FindTransformClass(t.Transform());
    if (kind && kind->IsShapeProvider(t)) {
      std::unique_ptr<TCustomRenderer> renderer = kind->CreateRenderer();
      renderer->Setup(t);
      renderer->ConfigureShapePath(*FBorderPath);
      break;
    }
  }
  return *FBorderPath;
}

// For a client area of 0, 0, 100, 20 with a border of 2 on the left and bottom, the result is -2,
// 0, 100, 22. A plain rectangle returns the client area unchanged.
TRect TImageEffect::GetBorderRect() const {
  const TRect client = GetClientRect();
  if (GetBorderStyle() == bsNone || IsPlainRectangle())
    return client;
  return InflateSides(client, GetBorderWidth(), GetBorderSides());
}

// The rectangle is filled in either case; the result tells whether a transformation changed the
// path. AdjustOuter works on a clone so the cached path keeps its size.
bool TImageEffect::GetOuterRect(TRect &rect) const {
  std::unique_ptr<TGraphicPath> path = GetBorderPath().Clone();
  const bool changed = AdjustOuter(*FEffective, *path, 0);
  rect = path->GetOuterRect();
  return changed;
}

bool TImageEffect::GetInnerRect(TRect &rect) const {
  std::unique_ptr<TGraphicPath> path = GetBorderPath().Clone();
  const bool changed = AdjustInner(*FEffective, *path, 0);
  rect = path->GetInnerRect();
  return changed;
}

// Four things must hold: no round corners, an unshaped path, no outward reach beyond the border,
// and no change to the inner area. CalcImageRects and GetRepeatMode call this method, so it must
// not use either of them, or the calls would never end.
bool TImageEffect::IsPlainRectangle() const {
  if (FEffective->FindTransformation("RoundCornersTransform", false))
    return false;
  if (GetBorderPath().IsShaped())
    return false;
  // Reaching beyond the border itself is what counts here.
  std::unique_ptr<TGraphicPath> bordered = GetBorderPath().Clone();
  bordered->AdjustForBorder(6);
  std::unique_ptr<TGraphicPath> path = GetBorderPath().Clone();
  AdjustOuter(*FEffective, *path, 0);
  if (!(path->GetRect() == bordered->GetRect()))
    return false;
  TRect inner;
  return !GetInnerRect(inner);
}

// Client 10, 10, 110, 30 with outer rectangle 7, 7, 115, 35 gives margins 3, 3, 5, 5. Normalised,
// the image becomes 0, 0, 108, 28 and the client area 3, 3, 103, 23. The margins are taken before
// the reduction to a tile and so describe the full image.
void TImageEffect::CalcImageRects(TRect &image, TRect &client, TRect &margins, bool normalise) const {
  client = GetClientRect();
  if (IsPlainRectangle())
    image = client;
  else
    GetOuterRect(image);
  margins = {client.Left - image.Left, client.Top - image.Top, image.Right - client.Right,
             image.Bottom - client.Bottom};
  if (normalise) {
    const int dx = image.Left, dy = image.Top;
    image = {0, 0, image.Width(), image.Height()};
    client = {client.Left - dx, client.Top - dy, client.Right - dx, client.Bottom - dy};
  }
  // A repeated background needs one tile of it.
  switch (GetRepeatMode()) {
  case 1:
    image = client = {client.Left, client.Top, client.Left + FPicture.Width(), client.Top + FPicture.Height()};
    break;
  case 2:
    // Without a picture, one column is enough for a horizontal repeat: a client area of 200 by 24
    // yields an image of 1 by 24. A picture keeps its full width. The next case does the same with
    // rows.
    image.Right = image.Left + (HasPicture() ? FPicture.Width() : 1);
    client.Right = client.Left + (HasPicture() ? FPicture.Width() : 1);
    break;
  case 3:
    image.Bottom = image.Top + (HasPicture() ? FPicture.Height() : 1);
    client.Bottom = client.Top + (HasPicture() ? FPicture.Height() : 1);
    break;
  default:
    break;
  }
}

// A strip without a picture is cut from the middle of the shape, away from its edges. For a client
// width of 200 in mode 2 the shift is 100, so the drawing code moves column 100 of the shape to
// column 0 of the strip.
void TImageEffect::GetStripShift(int &dx, int &dy) const {
  dx = dy = 0;
  const int mode = GetRepeatMode();
  if ((mode != 2 && mode != 3) || HasPicture())
    return;
  const TRect client = GetClientRect();
  if (mode == 2)
    dx = client.Width() / 2;
  else
    dy = client.Height() / 2;
}

TRect TImageEffect::GetBackgroundRect() const {
  TRect image, client, margins;
  CalcImageRects(image, client, margins, true);
  return image;
}

// These margins run from the inner to the outer rectangle, whereas those of CalcImageRects start
// at the client area. A plain rectangle has none.
TRect TImageEffect::GetEffectMargins() const {
  if (IsPlainRectangle())
    return {};
  TRect outer, inner;
  GetOuterRect(outer);
  GetInnerRect(inner);
  return {inner.Left - outer.Left, inner.Top - outer.Top, outer.Right - inner.Right, outer.Bottom - inner.Bottom};
}

// Padding is taken as pixels, without the conversion the border width gets. Too much of it leaves
// an empty rectangle, not an inverted one: with edges 0 and 10 and a padding of 8 on both sides,
// left is 8 and right is raised from 2 to 8.
TRect TImageEffect::ApplyPadding(const TRect &rect) const {
  TThemedProperties &properties = GetThemedProperties();
  auto value = [&](const char *name) { return rtl::StrToIntDef(properties.GetValue(name), 0); };
  TRect r{rect.Left + value("PaddingLeft"), rect.Top + value("PaddingTop"), rect.Right - value("PaddingRight"),
          rect.Bottom - value("PaddingBottom")};
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  return r;
}

// The steps build on each other: size, background colour, picture, then the border of
// DrawBackground on top. Effect layers and the icon are added later by Render.
void TImageEffect::RenderBase() {
  TRect image, client, margins;
  CalcImageRects(image, client, margins, true);
  // Values from a damaged or hostile file can ask for an image no control
  // shows: such an effect draws nothing.
  if (int64_t(image.Width()) * int64_t(image.Height()) > MaxEffectPixels || image.Width() > MaxEffectSide ||
      image.Height() > MaxEffectSide)
    image = {};
  FRenderBitmap.SetSize(image.Width(), image.Height());
  FRenderBitmap.SetCombineMode(raster::TCombineMode::cmBlend);
  FRenderBitmap.SetDrawMode(raster::TDrawMode::dmOpaque);
  // A transparent effect starts as white with zero alpha, others start filled with their colour.
  FRenderBitmap.Clear(Transparent() ? 0x00FFFFFFu : Color32Of(GetColor()));
  if (FRenderBitmap.Empty())
    return;
  // An icon picture is left out here, because DrawIcon places it by its alignment after the
  // layers.
  if (HasPicture() && !ImageIsIcon()) {
    TBitmap32 picture;
    picture.Assign(FPicture);
    picture.SetDrawMode(raster::TDrawMode::dmOpaque);
    // Unstretched, the picture keeps its own size at the top left of the client area. The draw
    // mode is set on a copy, so FPicture keeps its own.
    const TRect dst = FStretch ? client
                               : TRect{client.Left, client.Top, client.Left + FPicture.Width(),
                                       client.Top + FPicture.Height()};
    picture.DrawTo(FRenderBitmap, dst, picture.BoundsRect());
  }
  DrawBackground();
}

void TImageEffect::DrawBackground() {
  TRect image, client, margins;
  // The rectangles are not normalised here: the negated image origin is the offset that moves the
  // shape from control coordinates into the bitmap. With an image starting at -3, the shape is
  // drawn 3 pixels further right.
  CalcImageRects(image, client, margins, false);
  int sx, sy;
  GetStripShift(sx, sy);
  TBorderChoice choice =
      ChooseBorderRenderer(*FEffective, *this, GetClientRect(), -image.Left - sx, -image.Top - sy);
  choice.Path->AdjustForBorder(choice.Mode);
  choice.Renderer->DrawShape(FRenderBitmap, *choice.Path, mmWithBorder, WithAlpha(Color32Of(GetColor()), 0));
}

void TImageEffect::Render() {
  // Changes made while rendering should only mark the effect dirty, not rebuild the lists in use.
  // The guard lowers the count directly, also after an exception. EndUpdate would run Changed and
  // notify listeners from within a rendering.
  ++FUpdateCount;
  struct TLeave {
    int &Count;
    ~TLeave() { --Count; }
  } leave{FUpdateCount};
  RenderBase();
  if (FRenderBitmap.Empty())
    return;
  if (!HasShape()) {
    DrawIcon(FRenderBitmap, 0, 0);
    return;
  }
  TRect image, client, margins;
  CalcImageRects(image, client, margins, false);
  // The border becomes a layer of its own only when it is visible and the effect is neither a
  // plain rectangle nor given round corners by a transformation.
  const bool borderLayer = GetBorderStyle() != bsNone && GetBorderWidth() > 0 && !IsPlainRectangle() &&
                           !FEffective->FindTransformation("RoundCornersTransform", false);
  int sx, sy;
  GetStripShift(sx, sy);
  // The offsets must be the same as in DrawBackground, otherwise the layers would not line up with
  // the border drawn there.
  TBorderChoice choice =
      ChooseBorderRenderer(*FEffective, *this, GetClientRect(), -image.Left - sx, -image.Top - sy);
  RenderLayers(*FEffective, *this, choice, GetBorderPath(), -image.Left - sx, -image.Top - sy, borderLayer,
               &FRenderBitmap, FLayerBitmap, image.Width(), image.Height());
  // The icon comes last so that no layer covers it.
  DrawIcon(FRenderBitmap, 0, 0);
}

// Alignment 1 means right or bottom, 2 means centred, and other values left or top. In a client
// area 100 wide starting at 0, a 16-pixel icon with margin 4 lies at 4 to 20, 80 to 96 or,
// centred, at 42 to 58, where the margin is not used.
TRect TImageEffect::GetIconRect() const {
  TRect image, client, margins;
  CalcImageRects(image, client, margins, true);
  const int w = FPicture.Width(), h = FPicture.Height();
  const TImageEffectIcon &icon = *FIcon;
  int x = client.Left + icon.HorzMargin, y = client.Top + icon.VertMargin;
  if (icon.HorzAlign == 1)
    x = client.Right - icon.HorzMargin - w;
  else if (icon.HorzAlign == 2)
    x = client.Left + (client.Width() - w) / 2;
  if (icon.VertAlign == 1)
    y = client.Bottom - icon.VertMargin - h;
  else if (icon.VertAlign == 2)
    y = client.Top + (client.Height() - h) / 2;
  return {x, y, x + w, y + h};
}

void TImageEffect::DrawIcon(TBitmap32 &target, int dx, int dy) const {
  if (!ImageIsIcon() || !HasPicture())
    return;
  const TRect r = GetIconRect();
  TBitmap32 icon;
  // The modes below are set on a copy, which leaves those of FPicture alone for RenderBase.
  icon.Assign(FPicture);
  icon.SetDrawMode(raster::TDrawMode::dmBlend);
  icon.SetCombineMode(raster::TCombineMode::cmMerge);
  icon.DrawTo(target, r.Left + dx, r.Top + dy);
}

// The effective list is asked as well, because it has no handler that would set the dirty mark
// when one of its entries changes.
bool TImageEffect::NeedsRender() const { return FDirty || !FRendered || (HasShape() && FEffective->Changed()); }

void TImageEffect::EnsureRendered() {
  if (!NeedsRender())
    return;
  if (FTextEffect)
    FTextEffect->RefreshFont();
  Render();
  // Two bitmaps are kept: this premultiplied one for blending in Paint, and the unmultiplied
  // FRenderBitmap, which ExportPng encodes.
  FPaintBitmap = FRenderBitmap.PremultipliedCopy();
  FRendered = true;
  // An image drawn with placeholder colours stays dirty, so it is rendered again next time and not
  // reused as if it held real colours.
  if (!ThemeColorPlaceholders)
    FDirty = false;
}

// The cheap checks come before EnsureRendered, so an effect that is empty, has neither shape nor
// picture, or lies outside the target costs no rendering.
void TImageEffect::Paint(TBitmap32 &target) {
  const TRect client = GetClientRect();
  if (client.IsEmpty() || GetBackgroundRect().IsEmpty() || (!HasShape() && !HasPicture()))
    return;
  TRect destination = client;
  // Shadows and similar effects reach beyond the client area, so the destination grows to the
  // outer rectangle that the image was rendered for.
  if (!IsPlainRectangle())
    GetOuterRect(destination);
  if (raster::IntersectRect(destination, target.BoundsRect()).IsEmpty())
    return;
  EnsureRendered();
  const TRect source = FPaintBitmap.BoundsRect();
  if (source.IsEmpty())
    return;
  const raster::TCropMargins crop{FCrop[0], FCrop[1], FCrop[2], FCrop[3]};
  // A repeating image is a single tile and must be tiled: stretching it would blur or distort it.
  // Otherwise an image without crop margins is stretched as a whole, and one with margins is drawn
  // in nine parts so that its edges keep their size.
  const int repeat = IsPlainRectangle() ? GetRepeatMode() : 0;
  if (repeat != 0) {
    raster::TileAlphaBlend(FPaintBitmap, source, target, destination, repeat, crop);
    return;
  }
  if (crop.Left < 1 && crop.Top < 1 && crop.Right < 1 && crop.Bottom < 1)
    raster::StretchAlphaBlend(FPaintBitmap, source, target, destination);
  else
    raster::NineSliceAlphaBlend(FPaintBitmap, source, target, destination, crop);
}

void TImageEffect::SetImage(const std::string &fileName) {
  if (FImage == fileName)
    return;
  FImage = fileName;
  ReloadImage();
  Changed();
}

// The old picture goes first, so a name that leads to no file leaves an empty picture and not the
// previous one.
void TImageEffect::ReloadImage() {
  FPicture.SetSize(0, 0);
  FLoadedImage.clear();
  if (FImage.empty())
    return;
  std::string file = foundation::ResolveProjectFileName(FImage);
  std::error_code error;
  // A name the project cannot resolve is tried as it stands. The error code form is used because
  // it returns false for an unreadable path instead of throwing.
  if (file.empty() && std::filesystem::is_regular_file(FImage, error))
    file = FImage;
  // The resolved name is kept, even if it is empty and the file was found by the plain name.
  // Changed compares with the same call; storing the fallback name here would make it load the
  // file on every change.
  FLoadedImage = foundation::ResolveProjectFileName(FImage);
  if (!file.empty())
    raster::LoadPng(FPicture, file);
  FDirty = true;
}

std::string TImageEffect::GetImageFileName() const {
  if (FImage.empty())
    return {};
  const std::string resolved = foundation::ResolveProjectFileName(FImage);
  return resolved.empty() ? FImage : resolved;
}

// The result refers to a member that the next export overwrites, so a caller that needs it longer
// must copy it.
const std::string &TImageEffect::ExportPng() {
  EnsureRendered();
  FPng = raster::EncodePng(FRenderBitmap);
  return FPng;
}

// A position set by hand wins. One is worked out only during a bundle build for an effect without
// an image file, and only for result 3, a strip repeated downwards, which still needs its place
// across. BackgndPositionY does the same for result 2.
std::string TImageEffect::BackgndPositionX() const {
  if (!FPositionX.empty() || FBundleDepth == 0 || !FImage.empty())
    return FPositionX;
  bool standalone = false;
  std::string position;
  TColor colour = GetColor();
  const TRect full = GetBackgroundRect();
  return GetBackgroundInfo(*FEffective, 0, 0, standalone, position, colour, full, full) == 3 ? position : "";
}

std::string TImageEffect::BackgndPositionY() const {
  if (!FPositionY.empty() || FBundleDepth == 0 || !FImage.empty())
    return FPositionY;
  bool standalone = false;
  std::string position;
  TColor colour = GetColor();
  const TRect full = GetBackgroundRect();
  return GetBackgroundInfo(*FEffective, 0, 0, standalone, position, colour, full, full) == 2 ? position : "";
}

// One missing value counts as 0: an x of "50" without a y gives "50% 0%". With both missing the
// text is empty, so no position is stated at all.
std::string TImageEffect::BackgroundPosition() const {
  const std::string x = BackgndPositionX(), y = BackgndPositionY();
  if (x.empty() && y.empty())
    return {};
  return (x.empty() ? "0" : x) + "% " + (y.empty() ? "0" : y) + "%";
}

int TImageEffect::GetRepeatMode() const {
  // Repeating applies just to bundle images of plain rectangles without an image file, so ordinary
  // screen painting gets 0 here.
  if (FBundleDepth == 0 || !FImage.empty() || !IsPlainRectangle())
    return 0;
  bool standalone = false;
  std::string position;
  TColor colour = GetColor();
  // The client rectangle is passed and not GetBackgroundRect, which goes through CalcImageRects
  // back to this method and would recurse without end.
  const TRect client = GetClientRect();
  const int mode = GetBackgroundInfo(*FEffective, 0, 0, standalone, position, colour, client, client);
  return mode < 2 ? 0 : mode;
}

// The results are the values of the CSS background-repeat property. Empty text means that there is
// nothing to state.
std::string TImageEffect::BackgroundRepeat() const {
  switch (GetRepeatMode()) {
  case 1:
    return "repeat";
  case 2:
    return "repeat-x";
  case 3:
    return "repeat-y";
  default:
    return {};
  }
}

// Values are read live from the item after this, so it must outlive the binding. Transformations
// and removed names are copied, and later changes to the item's lists need another call. Null
// unbinds and clears both lists.
void TImageEffect::BindStyleItem(TStyleItem *item) {
  FStyleItem = item;
  if (FTextEffect)
    FTextEffect->RefreshFont();
  BeginUpdate();
  if (item && item->GetTransformations())
    FTransformations->Assign(*item->GetTransformations());
  else
    FTransformations->Clear();
  FRemoved.clear();
  if (item && item->GetRemovedTransforms())
    for (int i = 0; i < item->GetRemovedTransforms()->Count(); ++i)
      FRemoved.push_back(item->GetRemovedTransforms()->Strings(i));
  EndUpdate();
}

void TImageEffect::Assign(const TImageEffect &source) {
  BeginUpdate();
  const TRect client = source.GetClientRect();
  SetClientRect(client);
  std::vector<std::string> pairs;
  // The values are taken from wherever the source reads them, including a bound style item or
  // provider, and end up in this effect's own properties.
  source.GetThemedProperties().WriteValueList(pairs);
  FProperties->Clear();
  FProperties->ReadValueList(pairs);
  FStretch = source.FStretch;
  FStretchMode = source.FStretchMode;
  SetImage(source.FImage);
  // A picture without a file name exists only as pixels and has to be copied. This must follow
  // SetImage, which empties the picture when the name changes to an empty one.
  if (source.FImage.empty())
    FPicture.Assign(source.FPicture);
  FPositionX = source.FPositionX;
  FPositionY = source.FPositionY;
  FCrop = source.FCrop;
  FTransformations->Assign(*source.FTransformations);
  FRemoved = source.FRemoved;
  if (source.FTextEffect)
    CreateTextEffect().Assign(*source.FTextEffect);
  EndUpdate();
}

void TImageEffect::DefineProperties(component::TFiler &filer) {
  FProperties->DefineValueListProperty(filer, "Properties");
  // The removed names are stored as a list of strings, and only when there are any. Reading
  // replaces the current names, accepts the short and long string kinds, and raises a read error
  // for anything else.
  filer.DefineProperty(
      "RemovedTransforms",
      [this](component::TBinaryReader &reader) {
        FRemoved.clear();
        if (reader.ReadKindByte() != uint8_t(component::TValueKind::vaList))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        while (!reader.EndOfList()) {
          const uint8_t kind = reader.ReadKindByte();
          if (kind == uint8_t(component::TValueKind::vaString))
            FRemoved.push_back(reader.ReadShortString());
          else if (kind == uint8_t(component::TValueKind::vaLString) ||
                   kind == uint8_t(component::TValueKind::vaUTF8String))
            FRemoved.push_back(reader.ReadLongString());
          else
            throw rtl::EReadError(component::msg::InvalidPropertyValue);
        }
        reader.ReadListEnd();
      },
      [this](component::TBinaryWriter &writer) {
        writer.WriteKind(component::TValueKind::vaList);
        for (const std::string &name : FRemoved)
          writer.WriteString(name);
        writer.WriteListEnd();
      },
      !FRemoved.empty());
}

// The properties arrive one by one while streaming. The file is loaded again and the state rebuilt
// here, once all of them are known.
void TImageEffect::Loaded() {
  component::TComponent::Loaded();
  if (!FImage.empty())
    ReloadImage();
  Changed();
}

namespace {

// The text is built with an explicit length because the stream contains zero bytes. It covers what
// the streaming stores, so pixels given through SetPicture without a file name do not take part in
// the comparison of SameEffect.
std::string StreamBytes(const TImageEffect &effect) {
  rtl::TMemoryStream stream;
  component::WriteComponent(stream, const_cast<TImageEffect &>(effect));
  return std::string(static_cast<const char *>(stream.Memory()), size_t(stream.Size()));
}

} // namespace

bool SameEffect(const TImageEffect &a, const TImageEffect &b) { return StreamBytes(a) == StreamBytes(b); }

void RegisterImageEffectClasses() {
  using namespace component;
  TClassRegistry &registry = TClassRegistry::Instance();
  // A second call finds the class and returns, so several libraries may each ask for the
  // registration. The base classes are registered next, as the lookups of parent classes below
  // depend on them.
  if (registry.FindClass("TImageEffect"))
    return;
  RegisterComponentClasses();
  RegisterStyleClasses();
  // The position of a name is its numeric value, so the order must match the constants.
  const TEnumInfo &stretchModes = registry.RegisterEnum("TStretchMode", {"smFitX", "smFitY", "smFitXY"});
  TClassInfo &cls = registry.Register<TImageEffect>("TImageEffect", registry.FindClass("TComponent"),
                                                    [](TComponent *owner) { return new TImageEffect(owner); });
  auto effect = [](const TPersistent &o) -> const TImageEffect & { return static_cast<const TImageEffect &>(o); };
  auto mutableEffect = [](TPersistent &o) -> TImageEffect & { return static_cast<TImageEffect &>(o); };
  // The helper wraps typed accessors in the untyped form the registry calls. Booleans and
  // enumerations travel as 64-bit integers, which is why most setters unpack their value with the
  // integer helper. A null condition leaves Stored unset.
  auto add = [&](std::string name, TPropertyKind kind, std::function<TValue(const TImageEffect &)> get,
                 std::function<void(TImageEffect &, const TValue &)> set, bool hasDefault, int64_t defaultValue,
                 std::function<bool(const TImageEffect &)> stored, const TEnumInfo *enumInfo = nullptr) {
    TPropertyInfo info;
    info.Name = std::move(name);
    info.Kind = kind;
    info.Enum = enumInfo;
    info.Get = [get, effect](const TPersistent &o) { return get(effect(o)); };
    info.Set = [set, mutableEffect](TPersistent &o, const TValue &v) { set(mutableEffect(o), v); };
    info.HasDefault = hasDefault;
    info.Default = defaultValue;
    if (stored)
      info.Stored = [stored, effect](const TPersistent &o) { return stored(effect(o)); };
    cls.AddProperty(std::move(info));
  };
  auto integer = [](const TValue &v) { return std::get<int64_t>(v); };
  add("Stretch", TPropertyKind::pkBoolean, [](const TImageEffect &e) { return TValue(int64_t(e.Stretch())); },
      [integer](TImageEffect &e, const TValue &v) { e.SetStretch(integer(v) != 0); }, true, 0, nullptr);
  add("StretchMode", TPropertyKind::pkEnum, [](const TImageEffect &e) { return TValue(int64_t(e.StretchMode())); },
      [integer](TImageEffect &e, const TValue &v) { e.SetStretchMode(int(integer(v))); }, true, smFitXY, nullptr,
      &stretchModes);
  // An image that serves as an icon is not written under this name, and BackgroundImage below is
  // left out when it merely repeats Image.
  add("Image", TPropertyKind::pkString, [](const TImageEffect &e) { return TValue(e.Image()); },
      [](TImageEffect &e, const TValue &v) { e.SetImage(std::get<std::string>(v)); }, false, 0,
      [](const TImageEffect &e) { return !e.Image().empty() && !e.ImageIsIcon(); });
  add("BackgroundImage", TPropertyKind::pkString, [](const TImageEffect &e) { return TValue(e.BackgroundImage()); },
      [](TImageEffect &e, const TValue &v) { e.SetBackgroundImage(std::get<std::string>(v)); }, false, 0,
      [](const TImageEffect &e) { return !e.BackgroundImage().empty() && e.BackgroundImage() != e.Image(); });
  add("Bundled", TPropertyKind::pkBoolean, [](const TImageEffect &e) { return TValue(int64_t(e.Bundled())); },
      [integer](TImageEffect &e, const TValue &v) { e.SetBundled(integer(v) != 0); }, true, 0, nullptr);
  const char *const clientNames[] = {"Client_Left", "Client_Top", "Client_Right", "Client_Bottom"};
  // The loop index is captured by value. It must match the order of the names and of
  // SetClientValue, with 0 for left up to 3 for bottom.
  for (int i = 0; i < 4; ++i)
    add(clientNames[i], TPropertyKind::pkInteger,
        [i](const TImageEffect &e) { return TValue(int64_t(e.ClientValue(i))); },
        [i, integer](TImageEffect &e, const TValue &v) { e.SetClientValue(i, int(integer(v))); }, true, 0, nullptr);
  add("IsResizeable", TPropertyKind::pkBoolean, [](const TImageEffect &e) { return TValue(int64_t(e.IsResizeable())); },
      [integer](TImageEffect &e, const TValue &v) { e.SetResizeable(integer(v) != 0); }, true, 0, nullptr);
  // The text part, with its font.
  TClassInfo &fontClass = registry.Register<TTextEffectFont>("TTextEffectFont", registry.FindClass("TPersistent"),
                                                              nullptr);
  // One accessor serves reading and writing, since it hands out a modifiable font even for a
  // constant object.
  auto fontOf = [](const TPersistent &o) -> TEffectFont & { return static_cast<const TTextEffectFont &>(o).Font; };
  auto addFontValue = [&](const char *name, TPropertyKind kind, std::function<TValue(const TEffectFont &)> get,
                          std::function<void(TEffectFont &, const TValue &)> set) {
    TPropertyInfo info;
    info.Name = name;
    info.Kind = kind;
    info.Get = [get, fontOf](const TPersistent &o) { return get(fontOf(o)); };
    info.Set = [set, fontOf](TPersistent &o, const TValue &v) { set(fontOf(o), v); };
    fontClass.AddProperty(std::move(info));
  };
  addFontValue("Charset", TPropertyKind::pkInteger, [](const TEffectFont &f) { return TValue(int64_t(f.Charset)); },
               [integer](TEffectFont &f, const TValue &v) { f.Charset = int(integer(v)); });
  addFontValue("Color", TPropertyKind::pkInteger, [](const TEffectFont &f) { return TValue(int64_t(f.Color)); },
               [integer](TEffectFont &f, const TValue &v) { f.Color = TColor(integer(v)); });
  addFontValue("Name", TPropertyKind::pkString, [](const TEffectFont &f) { return TValue(f.Name); },
               [](TEffectFont &f, const TValue &v) { f.Name = std::get<std::string>(v); });
  addFontValue("Pitch", TPropertyKind::pkInteger, [](const TEffectFont &f) { return TValue(int64_t(f.Pitch)); },
               [integer](TEffectFont &f, const TValue &v) { f.Pitch = int(integer(v)); });
  addFontValue("PixelsPerInch", TPropertyKind::pkInteger,
               [](const TEffectFont &f) { return TValue(int64_t(f.PixelsPerInch)); },
               [integer](TEffectFont &f, const TValue &v) { f.PixelsPerInch = int(integer(v)); });
  addFontValue("Size", TPropertyKind::pkInteger, [](const TEffectFont &f) { return TValue(int64_t(f.Size)); },
               [integer](TEffectFont &f, const TValue &v) { f.Size = int(integer(v)); });
  addFontValue("Style", TPropertyKind::pkInteger, [](const TEffectFont &f) { return TValue(int64_t(f.Style)); },
               [integer](TEffectFont &f, const TValue &v) { f.Style = int(integer(v)); });

  const TClassInfo &customText =
      registry.Register<TCustomTextEffect>("TCustomTextEffect", registry.FindClass("TPersistent"), nullptr);
  TClassInfo &textClass = registry.Register<TTextEffect>("TTextEffect", &customText, nullptr);
  // Right comes before centre here, so centred text is 2 and not 1, the same numbering GetIconRect
  // uses for icons.
  const TEnumInfo &alignments = registry.RegisterEnum("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
  const TEnumInfo &verticals =
      registry.RegisterEnum("TVerticalAlignment", {"taAlignTop", "taAlignBottom", "taVerticalCenter"});
  auto textOf = [](const TPersistent &o) -> TTextEffect & {
    return const_cast<TTextEffect &>(static_cast<const TTextEffect &>(o));
  };
  AddObjectProperty(textClass, "Font", fontClass, &TTextEffect::FontObject);
  auto addText = [&](const char *name, TPropertyKind kind, std::function<TValue(const TTextEffect &)> get,
                     std::function<void(TTextEffect &, const TValue &)> set, bool hasDefault,
                     const TEnumInfo *enumInfo = nullptr) {
    TPropertyInfo info;
    info.Name = name;
    info.Kind = kind;
    info.Enum = enumInfo;
    info.HasDefault = hasDefault;
    info.Get = [get, textOf](const TPersistent &o) { return get(textOf(o)); };
    info.Set = [set, textOf](TPersistent &o, const TValue &v) { set(textOf(o), v); };
    textClass.AddProperty(std::move(info));
  };
  addText("TextAlignment", TPropertyKind::pkEnum, [](const TTextEffect &t) { return TValue(int64_t(t.TextAlignment)); },
          [integer](TTextEffect &t, const TValue &v) { t.TextAlignment = int(integer(v)); }, true, &alignments);
  addText("VerticalAlign", TPropertyKind::pkEnum, [](const TTextEffect &t) { return TValue(int64_t(t.VerticalAlign)); },
          [integer](TTextEffect &t, const TValue &v) { t.VerticalAlign = int(integer(v)); }, true, &verticals);
  addText("LetterSpacing", TPropertyKind::pkInteger,
          [](const TTextEffect &t) { return TValue(int64_t(t.LetterSpacing)); },
          [integer](TTextEffect &t, const TValue &v) { t.LetterSpacing = int(integer(v)); }, true);
  addText("Text", TPropertyKind::pkWideString, [](const TTextEffect &t) { return TValue(t.Text); },
          [](TTextEffect &t, const TValue &v) { t.Text = std::get<std::string>(v); }, false);
  // Always stored.
  addText("WordWrap", TPropertyKind::pkBoolean, [](const TTextEffect &t) { return TValue(int64_t(t.WordWrap)); },
          [integer](TTextEffect &t, const TValue &v) { t.WordWrap = integer(v) != 0; }, false);
  addText("Multiline", TPropertyKind::pkBoolean, [](const TTextEffect &t) { return TValue(int64_t(t.Multiline)); },
          [integer](TTextEffect &t, const TValue &v) { t.Multiline = integer(v) != 0; }, false);
  TPropertyInfo textEffect;
  textEffect.Name = "TextEffect";
  textEffect.Kind = TPropertyKind::pkClass;
  textEffect.Class = &textClass;
  textEffect.Get = [effect](const TPersistent &o) {
    // A stream that carries a text part gives the effect one.
    auto &e = const_cast<TImageEffect &>(effect(o));
    // The reader gets the object to fill through this getter, so it must exist by then. Outside
    // loading the getter creates nothing and may return null.
    if (!e.GetTextEffect() && e.Loading())
      e.CreateTextEffect();
    return TValue(static_cast<TPersistent *>(e.GetTextEffect()));
  };
  textEffect.Stored = [effect](const TPersistent &o) { return effect(o).GetTextEffect() != nullptr; };
  cls.AddProperty(std::move(textEffect));

  TPropertyInfo transformations;
  transformations.Name = "Transformations";
  transformations.Kind = TPropertyKind::pkClass;
  transformations.Class = registry.FindClass("TGraphicTransformations");
  // The effect's own list is published, not the merged one, so transformations supplied by the
  // theme are not written to the stream.
  transformations.Get = [effect](const TPersistent &o) {
    return TValue(static_cast<TPersistent *>(&effect(o).Transformations()));
  };
  transformations.Stored = [effect](const TPersistent &o) { return effect(o).Transformations().Count() > 0; };
  cls.AddProperty(std::move(transformations));

  // The effect registry knows both classes of this library by name; the
  // control libraries add theirs.
  ImageEffectFactory().RegisterEffect(cls);
  // TImageEffect has to be registered by now, because this class names it as its parent.
  ImageEffectFactory().RegisterEffect<TControlImageEffect>(
      "TControlImageEffect", "TImageEffect", [](TComponent *owner) { return new TControlImageEffect(owner); });
  RegisterVappImageEffect();
}

// The owner's rectangle is reduced by the border: 0, 0, 100, 30 with a border of 2 on all sides
// gives 2, 2, 98, 28. Without an owner function the stored edges apply. GetBorderPath caches a
// path made from this result, so Changed must run after the owner is resized.
TRect TControlImageEffect::GetClientRect() const {
  if (!OwnerClientRect)
    return TImageEffect::GetClientRect();
  TRect r = OwnerClientRect();
  if (GetBorderStyle() == bsNone)
    return r;
  const int w = GetBorderWidth(), sides = GetBorderSides();
  if (sides & SideLeft)
    r.Left += w;
  if (sides & SideTop)
    r.Top += w;
  if (sides & SideRight)
    r.Right -= w;
  if (sides & SideBottom)
    r.Bottom -= w;
  return r;
}

std::string TControlImageEffect::BackgroundImage() const {
  const std::string own = TImageEffect::BackgroundImage();
  // A background image set apart from Image is used as it is, and so is the inherited value when
  // no owner name is available.
  if (own != Image() || !OwnerName)
    return own;
  // An unshaped plain rectangle shows its image file unaltered, so the file itself can be named,
  // with the forward slashes a web address needs.
  if (!Image().empty() && IsPlainRectangle() && !HasShape()) {
    std::string name = Image();
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
  }
  // Otherwise the name is that of the owner with the image's extension: owner "Button1" and image
  // "a.gif" give "Button1.gif", and ".png" is used when there is no image or no extension.
  const std::string extension = std::filesystem::path(Image()).extension().string();
  return OwnerName() + (Image().empty() || extension.empty() ? ".png" : extension);
}

} // namespace bravel::themes::effects
