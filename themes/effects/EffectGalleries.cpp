// The image-effect galleries' presets and their matching.
#include "themes/effects/EffectGalleries.h"

#include "themes/effects/Transforms.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>

namespace bravel::themes::effects {

namespace {

using V = TParamValue;

// A radius fills one row of six glow presets. The order of this table and of GlowColors fixes both
// the preset numbers and the positions SelectCurrentPreset works out.
constexpr std::array<int, 4> GlowRadii = {5, 8, 11, 18};
const std::array<std::string, 6> GlowColors = {"#Theme#Colors.Color2", "#Theme#Colors.Color4", "#Theme#Colors.Color6",
                                               "#Theme#Colors.Color7", "#Theme#Colors.Color8", "#Theme#Colors.Color9"};
// Entry i of the angle tables and of ShadowDistances together describe one shadow preset. Each
// inner angle is the outer one turned by 180 degrees, except in the middle entry, where both are
// 0.
constexpr std::array<int, 9> OuterAngles = {45, 90, 135, 0, 0, 180, 315, 270, 225};
constexpr std::array<int, 9> InnerAngles = {225, 270, 315, 180, 0, 0, 135, 90, 45};
// The 0 marks the centred shadow. It also tells entries apart that share an angle: outer entries 3
// and 4 both have angle 0, as do inner entries 4 and 5.
constexpr std::array<int, 9> ShadowDistances = {5, 5, 5, 5, 0, 5, 5, 5, 5};
// The radii are the columns of both corner groups, five presets to a row.
constexpr std::array<int, 5> CornerRadii = {10, 30, 50, 70, 90};
// Rows of "Advanced Corners" as internal masks: right, left, bottom, top.
constexpr std::array<int, 4> CornerRows = {6, 9, 12, 3};
// Offsets choose the row and depths the column of the nine reflection presets.
constexpr std::array<int, 3> ReflectionOffsets = {0, 4, 8};
constexpr std::array<int, 3> ReflectionDepths = {25, 50, 100};
// The gradient's default "ColorDelta".
constexpr int GradientDelta = 64;

// Parameter indexes of the transforms.
namespace gradient {
// These numbers must agree with the order of the transform's own parameter list, because presets
// and ParamInt address parameters by position.
constexpr int StartColor = 0, StartTransparency = 1, EndTransparency = 3, Mode = 4, FixedColor = 5, ColorDelta = 6;
}
namespace glow {
constexpr int Radius = 0, Color = 1, Transparency = 2;
}
namespace shadow {
constexpr int Radius = 0, Color = 1, Transparency = 2, Angle = 3, Distance = 4, Inner = 5, Size = 6;
}
namespace corners {
constexpr int Radius = 0, FixedRadius = 2, Corners = 4;
}
namespace reflection {
constexpr int Orientation = 0, Offset = 1, Depth = 2, Transparency = 3;
}

TEffectPreset RemovePreset(const std::string &caption) {
  TEffectPreset preset;
  preset.Caption = caption;
  preset.Remove = true;
  return preset;
}

// Indexes and values are parallel lists: the value at a place belongs to the parameter index at
// the same place, so both need the same length and order.
TEffectPreset Preset(std::string caption, std::vector<int> indexes, std::vector<TParamValue> values) {
  return {std::move(caption), std::move(indexes), std::move(values), false};
}

// Dialog mode hides this group but does not leave it out, so the groups after it keep their
// numbers and group 0 remains the one for "no transform".
TEffectPresetGroup NoneGroup(const std::string &caption, const TEffectGalleryContext &context) {
  return {caption, !context.DialogMode, {RemovePreset(caption)}};
}

// Picture mode offers all 25 modes with a fade in transparency; otherwise the ten first modes are
// offered twice, once for each FixedColor value.
std::vector<TEffectPresetGroup> GradientGroups(const TEffectGalleryContext &c) {
  std::vector<TEffectPresetGroup> groups{NoneGroup("No Gradient", c)};
  if (c.PictureMode) {
    TEffectPresetGroup variations{"Gradient Variations", true, {}}, advanced{"Advanced Gradients", true, {}};
    for (int mode = 1; mode <= 25; ++mode) {
      // Modes 1 to 10 go to the first group and 11 to 25 to the second, so "Gradient 14" is item 3
      // of group 2. SelectCurrentPreset relies on this split.
      TEffectPreset preset = Preset("Gradient " + std::to_string(mode),
                                    {gradient::Mode, gradient::FixedColor, gradient::StartTransparency,
                                     gradient::EndTransparency},
                                    {V::OfInteger(mode), V::OfInteger(0), V::OfInteger(0), V::OfInteger(100)});
      (mode <= 10 ? variations : advanced).Items.push_back(std::move(preset));
    }
    groups.push_back(std::move(variations));
    groups.push_back(std::move(advanced));
    return groups;
  }
  // A negative brightness means there is no colour to judge by, and both groups then stay visible.
  const bool hasEffect = c.ColorBrightness >= 0;
  TEffectPresetGroup lighter{"Lighter Variations", true, {}};
  TEffectPresetGroup darker{c.DialogMode ? "Gradient Direction" : "Darker Variations", true, {}};
  if (hasEffect) {
    // The margin is 64 / 4 = 16. Outside dialog mode, lighter presets show below a brightness of
    // 239 and darker ones above 16, so a brightness of 250 leaves only the darker group.
    lighter.Visible = !c.DialogMode && c.ColorBrightness < 255 - GradientDelta / 4;
    darker.Visible = c.DialogMode || c.ColorBrightness > GradientDelta / 4;
  }
  // The number g serves both as the group's place in the result and as the FixedColor value, 1 for
  // lighter and 2 for darker.
  for (int g = 1; g <= 2; ++g)
    for (int i = 0; i < 10; ++i) {
      TEffectPreset preset;
      preset.Caption = (g == 1 ? "Lighter " : "Darker ") + std::to_string(i + 1);
      // Dialog presets carry only the direction and FixedColor; the others also bring the colour
      // delta and the effect's colour as the start colour.
      if (c.DialogMode) {
        preset.Indexes = {gradient::Mode, gradient::FixedColor};
        preset.Values = {V::OfInteger(i + 1), V::OfInteger(g)};
      } else {
        preset.Indexes = {gradient::Mode, gradient::ColorDelta, gradient::FixedColor, gradient::StartColor};
        preset.Values = {V::OfInteger(i + 1), V::OfInteger(GradientDelta), V::OfInteger(g),
                         V::OfText(std::to_string(c.EffectColor))};
      }
      (g == 1 ? lighter : darker).Items.push_back(std::move(preset));
    }
  groups.push_back(std::move(lighter));
  groups.push_back(std::move(darker));
  return groups;
}

std::vector<TEffectPresetGroup> GlowGroups(const TEffectGalleryContext &c) {
  std::vector<TEffectPresetGroup> groups{NoneGroup("No Glow", c), {"Glow Variations", true, {}}};
  // The radius changes every six presets and the colour with each one. For i = 7, "Glow 8", that
  // is radius 8 with the second colour, Color4.
  for (size_t i = 0; i < 24; ++i)
    groups[1].Items.push_back(Preset("Glow " + std::to_string(i + 1), {glow::Radius, glow::Color, glow::Transparency},
                                     {V::OfInteger(GlowRadii[i / 6]), V::OfText(GlowColors[i % 6]), V::OfInteger(80)}));
  return groups;
}

std::vector<TEffectPresetGroup> ShadowGroups(const TEffectGalleryContext &c) {
  // The outer group is hidden, not omitted, when the context does not want it, so the inner group
  // is still number 2.
  std::vector<TEffectPresetGroup> groups{NoneGroup("No Shadow", c), {"Outer", c.OuterShadows, {}}, {"Inner", true, {}}};
  for (int g = 1; g <= 2; ++g)
    for (size_t i = 0; i < 9; ++i) {
      const bool inner = g == 2;
      const int distance = ShadowDistances[i];
      // The centred shadow has no distance and gets size 4 instead; among the others, inner
      // shadows get 0 and outer ones 1.
      const int size = distance == 0 ? 4 : (inner ? 0 : 1);
      groups[size_t(g)].Items.push_back(
          Preset((inner ? "Inner " : "Outer ") + std::to_string(i + 1),
                 {shadow::Radius, shadow::Angle, shadow::Distance, shadow::Inner, shadow::Size, shadow::Transparency,
                  shadow::Color},
                 {V::OfInteger(4), V::OfInteger(inner ? InnerAngles[i] : OuterAngles[i]), V::OfInteger(distance),
                  V::OfBoolean(inner), V::OfInteger(size), V::OfInteger(128), V::OfText("#Theme#Colors.Color0")}));
    }
  return groups;
}

std::vector<TEffectPresetGroup> CornerGroups(const TEffectGalleryContext &c) {
  std::vector<TEffectPresetGroup> groups{
      NoneGroup("No Corners", c), {"Corners Variations", true, {}}, {"Advanced Corners", true, {}}};
  // Takes the mask in its internal form and swaps the bits for the stored parameter. CornerRows
  // and the table in SelectCurrentPreset therefore both hold unswapped masks.
  const auto preset = [](const std::string &caption, int radius, int mask) {
    return Preset(caption, {corners::Radius, corners::Corners, corners::FixedRadius},
                  {V::OfInteger(radius), V::OfInteger(SwapCornerBits(mask)), V::OfBoolean(false)});
  };
  // Mask 15 has all four corner bits set.
  for (size_t i = 0; i < CornerRadii.size(); ++i)
    groups[1].Items.push_back(preset("Corners " + std::to_string(CornerRadii[i]) + "%", CornerRadii[i], 15));
  // For i = 7, "Corners 8", the radius is entry 2, 50, and the row is entry 1, the left corners.
  for (size_t i = 0; i < 20; ++i)
    groups[2].Items.push_back(preset("Corners " + std::to_string(i + 1), CornerRadii[i % 5], CornerRows[i / 5]));
  return groups;
}

std::vector<TEffectPresetGroup> ReflectionGroups(const TEffectGalleryContext &c) {
  std::vector<TEffectPresetGroup> groups{NoneGroup("No Reflection", c), {"Reflection Variations", true, {}}};
  // For i = 5, "Reflection 6", the depth is entry 2, 100, and the offset is entry 1, 4.
  // Orientation and transparency are the same in all nine.
  for (size_t i = 0; i < 9; ++i)
    groups[1].Items.push_back(Preset("Reflection " + std::to_string(i + 1),
                                     {reflection::Depth, reflection::Offset, reflection::Orientation,
                                      reflection::Transparency},
                                     {V::OfInteger(ReflectionDepths[i % 3]), V::OfInteger(ReflectionOffsets[i / 3]),
                                      V::OfInteger(3), V::OfInteger(128)}));
  return groups;
}

// Gives the place of the first equal entry, or -1, which the callers take as "no preset matches".
template <class T, size_t N> int PositionOf(const std::array<T, N> &table, const T &value) {
  const auto found = std::find(table.begin(), table.end(), value);
  return found == table.end() ? -1 : int(found - table.begin());
}

// A group number out of range counts as not visible.
bool GroupVisible(const std::vector<TEffectPresetGroup> &groups, int g) {
  return g >= 0 && size_t(g) < groups.size() && groups[size_t(g)].Visible;
}

} // namespace

std::string GalleryTransformName(TEffectGalleryKind kind) {
  switch (kind) {
  case TEffectGalleryKind::egGradient:
    return "GradientTransform";
  case TEffectGalleryKind::egGlow:
    return "OuterGlowTransform";
  case TEffectGalleryKind::egShadow:
    return "ShadowTransform";
  case TEffectGalleryKind::egRoundCorners:
    return "RoundCornersTransform";
  case TEffectGalleryKind::egReflection:
    return "ReflectionTransform";
  }
  return {};
}

// In each result group 0 holds the removing entry and the presets start at group 1.
// SelectCurrentPreset counts on that order, so changes to a builder must be matched there.
std::vector<TEffectPresetGroup> EffectGalleryGroups(TEffectGalleryKind kind, const TEffectGalleryContext &context) {
  switch (kind) {
  case TEffectGalleryKind::egGradient:
    return GradientGroups(context);
  case TEffectGalleryKind::egGlow:
    return GlowGroups(context);
  case TEffectGalleryKind::egShadow:
    return ShadowGroups(context);
  case TEffectGalleryKind::egRoundCorners:
    return CornerGroups(context);
  case TEffectGalleryKind::egReflection:
    return ReflectionGroups(context);
  }
  return {};
}

// Works back from a transform's parameters to the preset that would set them. False means no
// preset matches, and group and item are then not to be used; group may even be -1. No transform
// at all selects the entry at 0, 0. The groups should come from EffectGalleryGroups with the same
// kind and context.
bool SelectCurrentPreset(TEffectGalleryKind kind, TGraphicTransformation *t, const TEffectGalleryContext &context,
                         const std::vector<TEffectPresetGroup> &groups, int &group, int &item) {
  group = 0;
  item = 0;
  if (!t)
    return true;
  switch (kind) {
  case TEffectGalleryKind::egGradient: {
    // Modes count from 1 and items from 0, so a mode of 0 becomes -1 here.
    const int m = ParamInt(*t, gradient::Mode) - 1;
    if (context.PictureMode) {
      if (m < 0)
        return false;
      group = m > 9 ? 2 : 1;
      item = m > 9 ? m - 10 : m;
      return true;
    }
    // Only ten modes have an entry outside picture mode. For the rest, dialog mode settles on
    // group 0, item 0, while the gallery reports no match.
    if (m < 0 || m > 9) {
      if (context.DialogMode)
        return true;
      return false;
    }
    const int f = ParamInt(*t, gradient::FixedColor);
    item = m;
    // FixedColor 0 is treated like 1. If the preferred group is hidden the other one is taken with
    // the same item, which works because both list the same ten modes in the same order.
    if (f == 0 || f == 1)
      group = GroupVisible(groups, 1) ? 1 : (GroupVisible(groups, 2) ? 2 : -1);
    else if (f == 2)
      group = GroupVisible(groups, 2) ? 2 : (GroupVisible(groups, 1) ? 1 : -1);
    else
      group = -1;
    return group >= 0;
  }
  case TEffectGalleryKind::egGlow: {
    const int a = PositionOf(GlowRadii, ParamInt(*t, glow::Radius));
    const std::string color = ParamText(*t, glow::Color);
    int b = -1;
    // The colour is compared as text without regard to case, so PositionOf, which needs exact
    // equality, does not fit. A literal colour matches no preset, even if it looks the same.
    for (size_t i = 0; i < GlowColors.size(); ++i)
      if (rtl::SameText(GlowColors[i], color))
        b = int(i);
    if (a < 0 || b < 0)
      return false;
    group = 1;
    // Reverses the numbering in GlowGroups: radius 8 and Color4 give a = 1 and b = 1, so item 7,
    // "Glow 8".
    item = b + 6 * a;
    return true;
  }
  case TEffectGalleryKind::egShadow: {
    const bool inner = ParamBool(*t, shadow::Inner);
    const int angle = ParamInt(*t, shadow::Angle), distance = ParamInt(*t, shadow::Distance);
    // Only the kind, angle and distance decide; a changed radius, colour, size or transparency
    // still matches. An inner shadow with angle 0 and distance 5 passes over entry 4, whose
    // distance is 0, and selects entry 5.
    for (size_t i = 0; i < 9; ++i)
      if ((inner ? InnerAngles[i] : OuterAngles[i]) == angle && ShadowDistances[i] == distance) {
        group = inner ? 2 : 1;
        item = int(i);
        return true;
      }
    return false;
  }
  case TEffectGalleryKind::egRoundCorners: {
    const int b = PositionOf(CornerRadii, ParamInt(*t, corners::Radius));
    const int mask = CornerMaskOf(*t);
    // All corners first, then CornerRows in the same order; the two tables must be changed
    // together.
    const std::array<int, 5> rows = {15, 6, 9, 12, 3};
    const int row = PositionOf(rows, mask);
    if (b < 0 || row < 0)
      return false;
    group = row == 0 ? 1 : 2;
    // Radius 50 with mask 9 gives b = 2 and row = 2, so item (2 - 1) * 5 + 2 = 7, "Corners 8".
    item = row == 0 ? b : (row - 1) * 5 + b;
    return true;
  }
  case TEffectGalleryKind::egReflection: {
    // Orientation and transparency are not compared, so a reflection that differs only in these
    // still selects its preset.
    const int a = PositionOf(ReflectionOffsets, ParamInt(*t, reflection::Offset));
    const int b = PositionOf(ReflectionDepths, ParamInt(*t, reflection::Depth));
    if (a < 0 || b < 0)
      return false;
    group = 1;
    item = b + 3 * a;
    return true;
  }
  }
  return false;
}

} // namespace bravel::themes::effects
