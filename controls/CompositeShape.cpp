// The joined outline of composite controls and their dropped popup parts.
#include "controls/CompositeShape.h"

#include "controls/ControlStyle.h"
#include "controls/LengthUnits.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::controls {

using namespace component;

namespace {

// Joins a control and its dropped popup part into one outline and supplies the geometry an image
// effect paints. TCompositeShapeControl creates the effect and reports both rectangles; the effect
// asks it through ShapeOwner, and without such an owner falls back on its own FDrop values and
// painting state. GetShaped and GetDropRect feed both CreateShapePath and GetCacheKey, so path and
// cached image follow the same geometry. BeginStateStyle and EndStateStyle go in pairs around a
// state style; they share one saved copy, so pairs cannot nest. RegisterCompositeShapeClasses
// publishes the classes and their properties.
themes::effects::TRect ToEffectRect(const TRect &r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

std::string MarginsText(const themes::effects::TRect &r) {
  return rtl::Format("Left:%d;Topt%d;Right%d;Bottom%d", r.Left, r.Top, r.Right, r.Bottom);
}

} // namespace

// ---- TCompositeShapeControl

TBRControlImageEffect *TCompositeShapeControl::CreateImageEffect() { return new TCompositeShapeImageEffect(this); }

void TCompositeShapeControl::GetShapeRects(TRect &controlRect, TRect &dropRect, bool relative, bool withBorder) const {
  controlRect = BoundsRect();
  const TBRControl *popup = GetPopupPart();
  dropRect = popup ? popup->BoundsRect() : TRect{};
  if (relative)
    return;
  // The popup's bounds are relative to the control: with the control at (10, 20), a popup at (0,
  // 25, 100, 125) becomes (10, 45, 110, 145).
  dropRect = OffsetRect(dropRect, controlRect.Left, controlRect.Top);
  if (!withBorder || BorderStyle() == THTMLBorderStyle::bsNone)
    return;
  const int width = UnitsToPixels(BorderWidth());
  const THTMLBorderSides sides = BorderSides();
  // Grow on all four sides first, then take back the sides without a border. With width 2 and no
  // top border, (10, 45, 110, 145) becomes (8, 43, 112, 147), and the top then returns to 45.
  dropRect = InflateRect(dropRect, width, width);
  if (!(sides & bsLeft))
    dropRect.Left += width;
  if (!(sides & bsTop))
    dropRect.Top += width;
  if (!(sides & bsRight))
    dropRect.Right -= width;
  if (!(sides & bsBottom))
    dropRect.Bottom -= width;
}

// ---- TCompositeShapeImageEffect

TCompositeShapeImageEffect::TCompositeShapeImageEffect(TComponent *owner) : TPrettyContainerImageEffect(owner) {}

// Null when the effect has no control or belongs to one of another class; callers then use the
// stored values.
const TCompositeShapeControl *TCompositeShapeImageEffect::ShapeOwner() const {
  return dynamic_cast<const TCompositeShapeControl *>(Control());
}

bool TCompositeShapeImageEffect::IsShapedState(const std::string &name) { return rtl::SameText(name, "Dropped"); }

// An owner decides alone: FPaintingState is looked at only when there is none. The current state's
// name counts just in a preview, since a live control is asked for its popup directly.
bool TCompositeShapeImageEffect::GetShaped() const {
  if (const TCompositeShapeControl *owner = ShapeOwner()) {
    if (owner->IsPopupShown())
      return true;
    return owner->IsPreview() && IsShapedState(owner->GetCurrentState());
  }
  return IsShapedState(FPaintingState);
}

themes::effects::TRect TCompositeShapeImageEffect::GetDropRect() const {
  if (const TCompositeShapeControl *owner = ShapeOwner()) {
    controls::TRect controlRect, dropRect;
    owner->GetShapeRects(controlRect, dropRect, true, owner->DropRectIncludesBorder());
    return ToEffectRect(dropRect);
  }
  return {FDrop[0], FDrop[1], FDrop[2], FDrop[3]};
}

// Reads through GetDropRect, so with an owner the result is the popup's side and not the value
// last given to SetDropValue. An index outside 0 to 3 yields 0.
int TCompositeShapeImageEffect::DropValue(int index) const {
  const themes::effects::TRect r = GetDropRect();
  const int values[4] = {r.Left, r.Top, r.Right, r.Bottom};
  return index >= 0 && index < 4 ? values[index] : 0;
}

void TCompositeShapeImageEffect::SetDropValue(int index, int value) {
  if (index < 0 || index >= 4)
    return;
  FDrop[size_t(index)] = value;
  Changed();
}

std::unique_ptr<themes::effects::TBorderPath> TCompositeShapeImageEffect::CreateShapePath(const TRect &rect) const {
  return std::make_unique<TPolygonPath>(rect, FDropCorners, GetDropRect(), GetShaped(), FOrientation,
                                        GetBorderSides(), GetBorderStyle(), GetBorderWidth());
}

std::string TCompositeShapeImageEffect::GetCacheKey(const std::string &baseKey) const {
  if (!GetShaped())
    return baseKey;
  return baseKey + ";" + MarginsText(GetClientMargins()) + ";" + MarginsText(GetDropRect()) +
         ";Orientation:" + std::to_string(int(FOrientation));
}

void TCompositeShapeImageEffect::BeginStateStyle(const themes::TStyleItem &styleItem) {
  // Saved before the early return below, because EndStateStyle restores unconditionally and would
  // otherwise bring back values from an earlier state.
  FSavedDrop = FDrop;
  if (styleItem.RuntimeState().empty() || FShapedFlag)
    return;
  const themes::TThemedProperties &item = styleItem.Properties();
  // The border of a side counts only where the side is bordered.
  const auto sideWidth = [](const std::string &sidesText, const std::string &widthText, THTMLBorderSides side) {
    const THTMLBorderSides sides = sidesText.empty() ? AllBorderSides : StringToBorderSides(sidesText);
    return (sides & side) ? UnitsToPixels(rtl::StrToIntDef(widthText, 0)) : 0;
  };
  const themes::TThemedProperties &current = GetThemedProperties();
  // A state that does not set a border property inherits the current one, so its delta comes out
  // as 0.
  const auto valueOf = [&](const char *name) {
    return item.HasValue(name) ? item.GetValue(name) : current.GetValue(name);
  };
  const auto delta = [&](THTMLBorderSides side) {
    return sideWidth(valueOf("BorderSides"), valueOf("BorderWidth"), side) -
           sideWidth(current.GetValue("BorderSides"), current.GetValue("BorderWidth"), side);
  };
  // Both edges of the drop rectangle move together, so its size stays the same. If the bottom
  // border goes from 1 to 3 pixels, d is 2 and a drop rectangle from 20 to 80 moves to 22 to 82.
  switch (FOrientation) {
  case TDropOrientation::doRight: {
    const int d = delta(bsRight);
    FDrop[0] += d;
    FDrop[2] += d;
    break;
  }
  case TDropOrientation::doBottom: {
    const int d = delta(bsBottom);
    FDrop[1] += d;
    FDrop[3] += d;
    break;
  }
  case TDropOrientation::doLeft:
  case TDropOrientation::doTop:
    break;
  }
}

void TCompositeShapeImageEffect::EndStateStyle() { FDrop = FSavedDrop; }

// ---- registration

void RegisterCompositeShapeClasses() {
  // The base classes go first: the FindClass and RegisterEffectClass calls below name them as
  // parents.
  RegisterWebControlClasses();
  RegisterControlImageEffectClass();
  TClassRegistry &registry = TClassRegistry::Instance();
  // One registered class stands for the whole set, which makes a repeated call harmless.
  if (registry.FindClass("TCompositeShapeControl"))
    return;
  registry.Register<TCompositeShapeControl>("TCompositeShapeControl", registry.FindClass("TCompositeControl"), nullptr);
  const TEnumInfo &orientation = registry.RegisterEnum("TDropOrientation", {"doLeft", "doTop", "doRight", "doBottom"});
  TClassInfo &effect =
      *RegisterEffectClass<TCompositeShapeImageEffect>("TCompositeShapeImageEffect", "TPrettyContainerImageEffect");
  TPropertyInfo &orientationInfo = AddProperty(effect, "Orientation", TPropertyKind::pkEnum,
                                               &TCompositeShapeImageEffect::Orientation,
                                               &TCompositeShapeImageEffect::SetOrientation, &orientation);
  // This default equals the initial value of FOrientation; change the two together.
  orientationInfo.HasDefault = true;
  orientationInfo.Default = int(TDropOrientation::doBottom);
  AddProperty(effect, "Shaped", TPropertyKind::pkBoolean, &TCompositeShapeImageEffect::Shaped,
              &TCompositeShapeImageEffect::SetShaped)
      .HasDefault = true;
  const char *dropNames[4] = {"Drop_Left", "Drop_Top", "Drop_Right", "Drop_Bottom"};
  for (int i = 0; i < 4; ++i) {
    TPropertyInfo info;
    info.Name = dropNames[i];
    info.Kind = TPropertyKind::pkInteger;
    // The index is captured by value, so each property keeps its own side after the loop has
    // ended. The static casts hold because the property is added to this effect's class alone.
    info.Get = [i](const TPersistent &o) {
      return TValue(int64_t(static_cast<const TCompositeShapeImageEffect &>(o).DropValue(i)));
    };
    info.Set = [i](TPersistent &o, const TValue &v) {
      static_cast<TCompositeShapeImageEffect &>(o).SetDropValue(i, int(std::get<int64_t>(v)));
    };
    info.HasDefault = true;
    effect.AddProperty(std::move(info));
  }
  AddProperty(effect, "DropCorners", TPropertyKind::pkInteger, &TCompositeShapeImageEffect::DropCorners,
              &TCompositeShapeImageEffect::SetDropCorners);
}

} // namespace bravel::controls
