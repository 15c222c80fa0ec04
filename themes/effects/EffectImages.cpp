/*
 * Turns an effect, one run-time state after another, into entries of an image bundle.
 * GenerateImages walks the matching style items and calls GenerateStateImages, which for a shaped
 * effect first builds a key from its class, picture and themed values. If the bundle already has
 * images under that key, copies pointing at them are added and nothing is rendered. Otherwise the
 * effect is rendered, AddWholeImage adds the entry for the whole region, and AddSlices cuts the
 * render of a sliced effect along the grid of CalcSliceRect. Bitmaps made here pass into the
 * bundle's ownership.
 */
#include "themes/effects/EffectImages.h"

#include "themes/effects/ImageEffect.h"
#include "themes/effects/Paths.h"
#include "themes/effects/Transforms.h"

#include "platform/component/ClassRegistry.h"

#include <algorithm>
#include <cctype>

namespace bravel::themes::effects {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string Lower(std::string text) {
  for (char &c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ClassNameOf(const TImageEffect &effect) {
  // Without a registered class the base name stands in, so such effects are told apart by the
  // other parts of the key alone.
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(effect);
  return cls ? cls->Name() : "TImageEffect";
}

// Empty unless the image is an icon. For icons, a difference in one margin is enough to keep two
// effects from sharing images.
std::string IconSignature(TImageEffect &effect) {
  if (!effect.ImageIsIcon())
    return {};
  const TImageEffectIcon &icon = effect.Icon();
  return "VertAlign:" + std::to_string(icon.VertAlign) + ";HorzAlign:" + std::to_string(icon.HorzAlign) +
         ";VertMargin:" + std::to_string(icon.VertMargin) + ";HorzMargin:" + std::to_string(icon.HorzMargin);
}

// A resizable effect with a shape is cut into slices.
bool IsSliced(const TImageEffect &effect) { return effect.IsResizeable() && effect.HasShape(); }

// Whether the effect's state should be rendered at all.
bool ShouldGenerate(TImageEffect &effect) { return !effect.IsEmpty(); }

// The bitmap of a rectangle of the render.
TBitmap32 *Cut(const TBitmap32 &render, const TRect &rect) {
  // The caller owns the result and hands it to AddImage with takeOwnership set. A cut at Left 10,
  // Top 5 reads its pixel (0, 0) from (10, 5) of the render.
  auto *bitmap = new TBitmap32(rect.Width(), rect.Height());
  for (int y = 0; y < rect.Height(); ++y)
    for (int x = 0; x < rect.Width(); ++x)
      bitmap->SetPixel(x, y, render.PixelS(rect.Left + x, rect.Top + y));
  return bitmap;
}

// True for the cross in the middle of the grid: B3, C2, C3, C4 and D3. AddSlices marks these
// standalone, which keeps them off shared sheets.
bool IsStretchable(int row, int column) {
  return (row == 3 && column >= 2 && column <= 4) || (column == 3 && row >= 2 && row <= 4);
}

// What AddWholeImage and AddSlices need from one GenerateStateImages call. Most members refer to
// that call's parameters and locals, so a context must not outlive it.
struct TSliceContext {
  TImageEffect &Effect;
  TImageBundle &Bundle;
  TControlStyleDataItem &Item;
  const std::string &Key;
  bool PictureRemembered;
  const TBitmap32 &Render;
  TRect UnitedClient;
};

void AddWholeImage(TSliceContext &c, const TImageSegment &segment) {
  TImageEffect &e = c.Effect;
  const bool icon = e.ImageIsIcon();
  if (c.PictureRemembered && !icon && !e.Bundled())
    return;
  TBitmap32 *bitmap = nullptr;
  // A sliced effect gets no bitmap here, because its slices carry the pixels. The entry still
  // records the names, margins, size and colour of the whole.
  if (!segment.Sliced)
    bitmap = segment.CropToSource ? Cut(c.Render, segment.SourceRect) : new TBitmap32(c.Render);
  const int repeat = e.GetRepeatMode();
  TImageBundleObject &image = c.Bundle.AddImage(&c.Item, c.Item.Theme, true, repeat, "", segment.StateName,
                                                segment.ImageName, bitmap);
  image.UseBackground = e.UseEffectBackground();
  image.UseText = e.UseEffectText();
  image.PositionX = e.BackgndPositionX();
  image.PositionY = e.BackgndPositionY();
  image.Key = c.Key;
  image.OffsetLeft = segment.Margins.Left;
  image.OffsetTop = segment.Margins.Top;
  image.OffsetRight = segment.Margins.Right;
  image.OffsetBottom = segment.Margins.Bottom;
  // Set after AddImage, which knows a size only from a bitmap; the entry of a sliced effect has
  // none.
  image.Width = segment.SourceRect.Width();
  image.Height = segment.SourceRect.Height();
  image.BackColor = e.GetColor();
  // With repeat 0 the colour is dropped, except for an unshaped effect without a picture whose
  // background repeats along one axis (info 2 or 3). That one keeps the colour as
  // GetBackgroundInfo leaves it.
  if (repeat == 0) {
    image.BackColor = NoColor;
    if (e.Image().empty() && !e.GetBorderPath().IsShaped()) {
      bool standalone = false;
      std::string position;
      TColor colour = e.GetColor();
      const int info = GetBackgroundInfo(e.EffectiveTransformations(), 0, 0, standalone, position, colour,
                                         segment.ImageRect, segment.ImageRect);
      if (info == 2 || info == 3)
        image.BackColor = colour;
    }
  }
  image.HasImage = e.HasPicture() && !icon && !e.Bundled();
  image.Standalone = repeat == 1 || (e.IsResizeable() && repeat != 0) || image.HasImage;
  // Cleared only after Standalone has read it. A shaped effect with a picture thus still stands
  // alone, but its rendered file gets written, which WriteSheet skips for a lone image with
  // HasImage set.
  if (e.HasShape())
    image.HasImage = false;
  // The group is the first key CompareSharing looks at, so these images share sheets only with
  // others of the same group.
  if (!image.Standalone && e.Bundled())
    image.GroupIndex = 1;
  if (e.GetBorderStyle() != bsNone)
    image.BorderWidth = e.GetBorderWidth();
}

void AddSlices(TSliceContext &c, const TImageSegment &segment) {
  TImageEffect &e = c.Effect;
  const TRect &s = segment.SourceRect;
  for (int row = 1; row <= 5; ++row)
    for (int column = 1; column <= 5; ++column) {
      TRect r = CalcSliceRect(s, segment.ClientRect, segment.SliceMargins, row, column);
      const TRect &image = segment.ImageRect;
      r.Left = std::clamp(r.Left, image.Left, image.Right);
      r.Right = std::clamp(r.Right, image.Left, image.Right);
      r.Top = std::clamp(r.Top, image.Top, image.Bottom);
      r.Bottom = std::clamp(r.Bottom, image.Top, image.Bottom);
      // Large margins can make the edges cross: a source of 0..10 with margins of 8 gives the
      // middle band 8..2, which becomes 2..8.
      if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
      if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
      // Outside row C and column 3 the outer bands are empty, which drops corners such as A1 and
      // A2. At most 13 of the 25 slices remain.
      if (r.IsEmpty())
        continue;
      bool standalone = false;
      std::string position;
      TColor colour = e.GetColor();
      int mode = 0;
      // With a picture, the background is examined for the slice by itself, as row 0 and column 0.
      // Otherwise the slice's place in the grid and the whole client rectangle decide.
      if (c.PictureRemembered || (e.HasPicture() && !e.ImageIsIcon()))
        mode = GetBackgroundInfo(e.EffectiveTransformations(), 0, 0, standalone, position, colour, r, r);
      else
        mode = GetBackgroundInfo(e.EffectiveTransformations(), row, column, standalone, position, colour, r,
                                 c.UnitedClient);
      std::string horizontal, vertical;
      // A repeating slice shrinks to a strip one pixel wide through its middle: in mode 2, Left 20
      // and Right 80 become 50 and 51. Right is computed from the new Left, so the order within
      // the line matters. Mode 1 shrinks both axes.
      switch (mode) {
      case 1:
        r.Left = (r.Left + r.Right) / 2, r.Right = r.Left + 1;
        r.Top = (r.Top + r.Bottom) / 2, r.Bottom = r.Top + 1;
        break;
      case 2:
        r.Left = (r.Left + r.Right) / 2, r.Right = r.Left + 1;
        vertical = position;
        break;
      case 3:
        r.Top = (r.Top + r.Bottom) / 2, r.Bottom = r.Top + 1;
        horizontal = position;
        break;
      default:
        mode = 0;
        break;
      }
      const bool stretchable = IsStretchable(row, column);
      // B3 and D3 lose the vertical position in mode 2, C2 and C4 the horizontal one in mode 3,
      // while C3 keeps either. Slices outside the cross keep none.
      if (stretchable) {
        if (mode == 2 && (row == 2 || row == 4))
          vertical.clear();
        if (mode == 3 && (column == 2 || column == 4))
          horizontal.clear();
      } else {
        vertical.clear();
        horizontal.clear();
      }
      TImageBundleObject &slice = c.Bundle.AddImage(&c.Item, c.Item.Theme, true, mode, SliceName(row, column),
                                                    segment.StateName, segment.ImageName, Cut(c.Render, r));
      slice.UseBackground = e.UseEffectBackground();
      slice.UseText = e.UseEffectText();
      slice.PositionX = horizontal;
      slice.PositionY = vertical;
      slice.BackColor = colour;
      slice.Key = c.Key;
      slice.Standalone = standalone || stretchable || !horizontal.empty() || !vertical.empty();
      if (e.GetBorderStyle() != bsNone)
        slice.BorderWidth = e.GetBorderWidth();
    }
}

} // namespace

std::string EffectSignature(TImageEffect &effect, int width, int height) {
  auto n = [](int64_t v) { return std::to_string(v); };
  std::string text = "Color:" + n(effect.GetColor()) + ";BorderColor:" + n(effect.GetBorderColor()) +
                     ";BorderStyle:" + n(effect.GetBorderStyle()) + ";BorderWidth:" + n(effect.GetBorderWidth());
  TGraphicTransformations &list = effect.EffectiveTransformations();
  if (list.FindTransformation("ReflectionTransform", false)) {
    if (!effect.Image().empty())
      text += "Image:" + effect.Image() + ";";
    if (!effect.BackgroundImage().empty() && effect.BackgroundImage() != effect.Image())
      text += "Background:" + effect.BackgroundImage() + ";";
  }
  if (effect.GetTextEffect() && effect.UseEffectText())
    text += ";" + effect.GetTextEffect()->GetSignature();
  return text + ";" + TransformationsSignature(list, width, height, &effect);
}

// Equal keys mean shared images, so a value that alters the render must appear here or in the
// signature. Otherwise one effect would be shown with another's images.
std::string EffectBundleKey(TImageEffect &effect, const std::string &theme, const std::string &signature) {
  return "Class:" + ClassNameOf(effect) + ";Image:" + effect.Image() + ";Repeat:" + effect.BackgroundRepeat() +
         ";Sliced:" + (IsSliced(effect) ? "1" : "0") + ";Icon:" + IconSignature(effect) + ";Effects:" +
         (theme.empty() ? std::string() : theme + "\\") + signature;
}

std::string SliceName(int row, int column) { return std::string(1, char('A' + row - 1)) + std::to_string(column); }

TRect CalcSliceRect(const TRect &s, const TRect &c, const TRect &m, int row, int column) {
  // One axis: the five bands between the source's and the client's edges
  // and the slice margins; the outer bands exist only in the middle of the
  // other axis.
  auto band = [](int index, bool middle, int sLow, int sHigh, int cLow, int cHigh, int mLow, int mHigh, int &a,
                 int &b) {
    // With a source of 0..100, a client of 10..90 and margins of 20, the bands in the middle are
    // 0..10, 10..20, 20..80, 80..90 and 90..100. Elsewhere they are 0..0, 0..20, 20..80, 80..100
    // and 100..100, so the outer two are empty.
    const bool outerLow = middle && sLow < cLow;
    const bool outerHigh = middle && cHigh < sHigh;
    switch (index) {
    case 1:
      a = sLow, b = outerLow ? cLow : sLow;
      break;
    case 2:
      a = outerLow ? cLow : sLow, b = sLow + mLow;
      break;
    case 3:
      a = sLow + mLow, b = sHigh - mHigh;
      break;
    case 4:
      a = sHigh - mHigh, b = outerHigh ? cHigh : sHigh;
      break;
    default:
      a = outerHigh ? cHigh : sHigh, b = sHigh;
      break;
    }
  };
  TRect r;
  // The axes depend on each other: a row has outer bands only in column 3, a column only in row 3.
  band(row, column == 3, s.Top, s.Bottom, c.Top, c.Bottom, m.Top, m.Bottom, r.Top, r.Bottom);
  band(column, row == 3, s.Left, s.Right, c.Left, c.Right, m.Left, m.Right, r.Left, r.Right);
  return r;
}

void GenerateStateImages(TImageEffect &effect, TImageBundle &bundle, TControlStyleDataItem &item,
                         const std::string &imageName, const std::string &state) {
  std::string key;
  if (effect.HasShape()) {
    const TRect background = effect.GetBackgroundRect();
    key = EffectBundleKey(effect, item.Theme, EffectSignature(effect, background.Width(), background.Height()));
    std::vector<TImageBundleObject *> found;
    if (bundle.FindByKey(key, found)) {
      for (TImageBundleObject *source : found) {
        TImageBundleObject &copy = bundle.AddImage(nullptr, source->Theme, false, source->ImageRepeat,
                                                   source->SliceName, state, imageName, nullptr);
        // The values only: a copy takes its bitmap's place from its source.
        static_cast<runtime::TImageBundleEntry &>(copy) = *source;
        // Name and state are set after the assignment so that this state's values win. Source
        // points at the original, not at another copy, because TImageBundle::Generate resolves it
        // in a single step.
        copy.Key = source->Key;
        copy.Source = source->Source ? source->Source : source;
        copy.ImageName = imageName;
        copy.RuntimeState = state;
        item.GeneratedImages.push_back(&copy);
      }
      return;
    }
  }
  effect.Changed();
  effect.Render();
  const TBitmap32 &render = effect.RenderBitmap();
  const bool remembered = !effect.HasShape() && !effect.Bundled() && effect.HasPicture();
  // An unshaped picture that is neither an icon nor bundled adds no entry at all.
  if (remembered && !effect.ImageIsIcon() && !IsSliced(effect) && !effect.Bundled())
    return;
  TImageSegment segment;
  TRect margins;
  effect.CalcImageRects(segment.ImageRect, segment.ClientRect, margins, true);
  segment.SourceRect = segment.ImageRect;
  segment.Margins = margins;
  segment.Sliced = IsSliced(effect);
  if (segment.Sliced)
    segment.SliceMargins = effect.GetCropRect();
  segment.ImageName = imageName;
  segment.StateName = state;
  TSliceContext context{effect, bundle, item, key, remembered, render, segment.ClientRect};
  AddWholeImage(context, segment);
  if (segment.Sliced)
    AddSlices(context, segment);
}

void GenerateImages(TImageEffect &effect, TControlStyleData &data, const std::string &itemName,
                    const std::string &theme) {
  effect.BeginBundleRendering();
  // The destructor ends bundle rendering on every way out of the function, an exception included.
  struct TLeave {
    TImageEffect &Effect;
    ~TLeave() { Effect.EndBundleRendering(); }
  } leave{effect};
  std::string imageName = effect.BackgroundImage();
  std::replace(imageName.begin(), imageName.end(), '/', '\\');
  for (const auto &item : data.Items()) {
    if (Lower(item->Theme) != Lower(theme) || Lower(item->Name) != Lower(itemName))
      continue;
    if (ShouldGenerate(effect))
      GenerateStateImages(effect, data.Bundle(), *item, imageName, item->RuntimeState);
  }
}

} // namespace bravel::themes::effects
