// Registration of the control model's classes, properties and enumerations.
#include "controls/Registration.h"

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/ControlFont.h"
#include "controls/ControlImageEffect.h"
#include "controls/ControlStyle.h"
#include "platform/component/BinaryStream.h"
#include "themes/ControlStyles.h"
#include "controls/Splitter.h"

namespace bravel::controls {

using namespace component;

// Fills the reflection registry with the control model's classes, published properties and
// enumerations, and places the controls that the registry's factories make. RegisterControlClasses
// works from the base up: enumerations and helper classes come first because later property
// entries refer to them, then TBRControl, then its descendants. Stored and Read hooks attached to
// a property decide whether it is written and how an older stored value is taken in. When a
// control factory runs, DesignRootOf climbs from the given owner to the root that will own the
// control, and PlaceNewControl then ties the control to the original owner if that one is being
// read.
TComponent *DesignRootOf(TComponent *owner) {
  // A control without an owner also ends the climb and is returned itself, and a null owner gives
  // null. For a button made for a panel that a form owns, the result is the form.
  while (owner && owner->IsControl() && owner->Owner())
    owner = owner->Owner();
  return owner;
}

// Takes the owner as it was given to the factory, not the root from DesignRootOf, since the design
// parent is the container being read. With a null owner, or one that is not loading, the control
// stays as it was constructed.
void PlaceNewControl(TBRControl &control, TComponent *owner) {
  if (!owner || !owner->Loading())
    return;
  control.SetLoading(true);
  control.SetReadingParent(owner);
}

namespace {

// The default has three cases: a negative number publishes the flag without one, 0 makes false the
// default and 1 makes true the default. The entry is returned so that the caller can still attach
// a Stored hook.
template <class C>
TPropertyInfo &AddFlag(TClassInfo &cls, const char *name, bool (C::*get)() const, void (C::*set)(bool), int defaultValue) {
  TPropertyInfo &p = AddProperty(cls, name, TPropertyKind::pkBoolean, get, set);
  if (defaultValue >= 0) {
    p.HasDefault = true;
    p.Default = defaultValue;
  }
  return p;
}

} // namespace

// Order matters throughout: a parent class or an enumeration has to be registered before the line
// that uses it, because the results of FindClass are used directly.
void RegisterControlClasses() {
  RegisterComponentClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // TBRControl serves as the mark of an earlier run. The component classes are registered ahead of
  // this test, so that call is made again on each repeat.
  if (registry.FindClass("TBRControl"))
    return;
  const TEnumInfo &horizontal = registry.RegisterEnum(
      "THorizontalPlacement", {"hpNone", "hpLeftJustify", "hpRightJustify", "hpJustify", "hpCentre", "hpRelative"});
  const TEnumInfo &vertical = registry.RegisterEnum(
      "TVerticalPlacement", {"vpNone", "vpTopJustify", "vpBottomJustify", "vpJustify", "vpCentre", "vpRelative"});
  registry.RegisterEnum("TLayout", {"lAbsolute", "lFlow", "lHorzFlow", "lVertFlow"});
  registry.RegisterEnum("TSplitDirection", {"sdNone", "sdHorizontal", "sdVertical"});
  // Kept in a variable because the SplitMode property of TBRSplitter needs it further down;
  // TLayout and TSplitDirection are registered by name only.
  const TEnumInfo &splitMode = registry.RegisterEnum("TSplitMode", {"smRatio", "smFixArea1", "smFixArea2"});
  (void)horizontal;
  (void)vertical;

  // These helper classes come before TBRControl, whose ControlStyles property dereferences the
  // registry's entry for TControlStyles.
  RegisterControlStyleClasses();
  RegisterControlImageEffectClass();
  // Held by a non-const reference, unlike the other enumerations, because its FromName is replaced
  // below.
  TEnumInfo &borderStyle = registry.RegisterEnum(
      "THTMLBorderStyle", {"bsNone", "bsSingle", "bsInSet", "bsOutSet", "bsDotted", "bsDashed"});
  // Designs may hold the older border enumeration's names; any other name
  // reads as bsNone instead of failing the design.
  borderStyle.FromName = [](std::string_view name) { return int(BorderStyleFromName(name)); };
  const TEnumInfo &borderSide = registry.RegisterEnum("THTMLBorderSide", {"bsLeft", "bsTop", "bsRight", "bsBottom"});
  const TEnumInfo &alignment = registry.RegisterEnum("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
  const TEnumInfo &fontStyle = registry.RegisterEnum("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  // Themed values travel in "ControlStyles"; their published properties
  // read older designs and serve the inspector but write nothing.
  const auto inStyles = [](const TPersistent &) { return false; };

  // The null factory means that a font cannot be made by name. Fonts, margins and padding are
  // reached through the getters of the control that has them.
  TClassInfo &font = registry.Register<TBRFont>("TBRFont", registry.FindClass("TPersistent"), nullptr);
  AddProperty(font, "Color", TPropertyKind::pkInteger, &TBRFont::Color, &TBRFont::SetColor);
  AddProperty(font, "Height", TPropertyKind::pkInteger, &TBRFont::Height, &TBRFont::SetHeight);
  AddProperty(font, "Name", TPropertyKind::pkString, &TBRFont::Name, &TBRFont::SetName);
  // Size carries the hook and Height does not, so a font's size is never written under this name,
  // though a design that holds it can still be read.
  AddProperty(font, "Size", TPropertyKind::pkInteger, &TBRFont::Size, &TBRFont::SetSize).Stored = inStyles;
  AddProperty(font, "Style", TPropertyKind::pkSet, &TBRFont::Style, &TBRFont::SetStyle, &fontStyle);

  TClassInfo &margins = registry.Register<TBRMargins>("TBRMargins", registry.FindClass("TPersistent"), nullptr);
  // Only HasDefault is set here and on the next three lines; the default value itself is what
  // AddProperty left in the entry.
  AddProperty(margins, "Left", TPropertyKind::pkInteger, &TBRMargins::Left, &TBRMargins::SetLeft).HasDefault = true;
  AddProperty(margins, "Top", TPropertyKind::pkInteger, &TBRMargins::Top, &TBRMargins::SetTop).HasDefault = true;
  AddProperty(margins, "Right", TPropertyKind::pkInteger, &TBRMargins::Right, &TBRMargins::SetRight).HasDefault = true;
  AddProperty(margins, "Bottom", TPropertyKind::pkInteger, &TBRMargins::Bottom, &TBRMargins::SetBottom).HasDefault = true;

  // TBRControl cannot be made by name: only its descendants are placed.
  TClassInfo &control = registry.Register<TBRControl>("TBRControl", registry.FindClass("TComponent"), nullptr);
  AddProperty(control, "Left", TPropertyKind::pkInteger, &TBRControl::Left, &TBRControl::SetLeft);
  AddProperty(control, "Top", TPropertyKind::pkInteger, &TBRControl::Top, &TBRControl::SetTop);
  AddProperty(control, "Width", TPropertyKind::pkInteger, &TBRControl::Width, &TBRControl::SetWidth);
  AddProperty(control, "Height", TPropertyKind::pkInteger, &TBRControl::Height, &TBRControl::SetHeight);
  AddProperty(control, "Opacity", TPropertyKind::pkInteger, &TBRControl::Opacity, &TBRControl::SetOpacity);
  AddFlag(control, "ShowRuntimeStates", &TBRControl::ShowRuntimeStates, &TBRControl::SetShowRuntimeStates, -1);
  AddProperty(control, "ControlID", TPropertyKind::pkString, &TBRControl::ControlID, &TBRControl::SetControlID);
  AddProperty(control, "OriginalOwnerID", TPropertyKind::pkString, &TBRControl::OriginalOwnerID,
              &TBRControl::SetOriginalOwnerID);
  AddFlag(control, "CanBeSelectedAtDesignTime", &TBRControl::CanBeSelectedAtDesignTime,
          &TBRControl::SetCanBeSelectedAtDesignTime, -1);
  // Accepted when a design holds it, but not written back, whatever its value.
  AddFlag(control, "UseDefaultStyle", &TBRControl::UseDefaultStyle, &TBRControl::SetUseDefaultStyle, -1).Stored =
      [](const TPersistent &) { return false; };
  AddFlag(control, "IsDesignVisible", &TBRControl::IsDesignVisible, &TBRControl::SetIsDesignVisible, -1);
  AddFlag(control, "DesignTimeOnly", &TBRControl::DesignTimeOnly, &TBRControl::SetDesignTimeOnly, 0);
  AddFlag(control, "IsPopupPart", &TBRControl::IsPopupPart, &TBRControl::SetIsPopupPart, 0);
  AddFlag(control, "PartCanBeDeleted", &TBRControl::PartCanBeDeleted, &TBRControl::SetPartCanBeDeleted, 0);
  AddFlag(control, "PartCanBeMovedByUser", &TBRControl::PartCanBeMovedByUser, &TBRControl::SetPartCanBeMovedByUser, 0);
  AddFlag(control, "PartHasEvents", &TBRControl::PartHasEvents, &TBRControl::SetPartHasEvents, 0);
  AddFlag(control, "AlwaysSelectable", &TBRControl::AlwaysSelectable, &TBRControl::SetAlwaysSelectable, 0);
  AddFlag(control, "NeedsMovingHandle", &TBRControl::NeedsMovingHandle, &TBRControl::SetNeedsMovingHandle, -1);
  // The one flag here whose default is true; the others that have a default use false.
  AddFlag(control, "ShadowCopyRequired", &TBRControl::ShadowCopyRequired, &TBRControl::SetShadowCopyRequired, 1);
  AddProperty(control, "AllowedTransforms", TPropertyKind::pkString, &TBRControl::AllowedTransforms,
              &TBRControl::SetAllowedTransforms);
  AddProperty(control, "GroupStyle", TPropertyKind::pkString, &TBRControl::GroupStyle, &TBRControl::SetGroupStyle);
  // The same name; writing it joins the group.
  AddProperty(control, "SharedStyle", TPropertyKind::pkString, &TBRControl::GroupStyle, &TBRControl::SetSharedStyle);
  // No setter is given: nested values go into the object that the getter returns, through the
  // properties registered for margins above.
  AddObjectProperty(control, "Margins", margins, &TBRControl::Margins).Stored = inStyles;
  // With margins as its parent class, TBRPadding gets Left, Top, Right and Bottom without entries
  // of its own. TBRContainer below publishes it; TBRControl itself publishes only Margins.
  TClassInfo &padding = registry.Register<TBRPadding>("TBRPadding", &margins, nullptr);
  // An empty state is not written. The cast holds because the property is registered on
  // TBRControl, so the object passed in is one or descends from it.
  AddProperty(control, "DisplayState", TPropertyKind::pkString, &TBRControl::DisplayState, &TBRControl::SetDisplayState)
      .Stored = [](const TPersistent &c) { return !static_cast<const TBRControl &>(c).DisplayState().empty(); };
  AddProperty(control, "Cursor", TPropertyKind::pkInteger, &TBRControl::Cursor, &TBRControl::SetCursor).Stored =
      inStyles;
  AddObjectProperty(control, "ControlStyles", *registry.FindClass("TControlStyles"), &TBRControl::GetControlStyles)
      .Stored = [](const TPersistent &c) { return static_cast<const TBRControl &>(c).HasStoredStyles(); };
  // Older designs stored an integer Tag: it is dropped.
  AddProperty(control, "Tag", TPropertyKind::pkString, &TBRControl::Tag, &TBRControl::SetTag).Read =
      [](TPersistent &, TBinaryReader &reader) {
        // The kind is only peeked at, so returning false leaves the value unread for the ordinary
        // string reading. A Tag stored as the integer 5 takes the other path and leaves the
        // control's Tag as it was.
        const auto kind = TValueKind(reader.PeekKindByte());
        if (kind != TValueKind::vaInt8 && kind != TValueKind::vaInt16 && kind != TValueKind::vaInt32 &&
            kind != TValueKind::vaInt64)
          return false;
        // The number has to be consumed although nobody uses it; otherwise the reader would still
        // stand at this value when it goes on to the next property.
        reader.ReadInteger();
        return true;
      };

  // What descendants publish of the control's look.
  TClassInfo &container = registry.Register<TBRContainer>("TBRContainer", &control, ControlFactory<TBRContainer>());
  // The accessors are TBRControl's, but the entries are made on TBRContainer, so that splitters
  // and tooltips, which descend from TBRControl directly, do not publish them. Caption has no
  // Stored hook because it is content, not a themed value.
  AddProperty(container, "Caption", TPropertyKind::pkWideString, &TBRControl::Caption, &TBRControl::SetCaption);
  AddProperty(container, "Color", TPropertyKind::pkInteger, &TBRControl::Color, &TBRControl::SetColor).Stored = inStyles;
  AddProperty(container, "BorderColor", TPropertyKind::pkInteger, &TBRControl::BorderColor, &TBRControl::SetBorderColor)
      .Stored = inStyles;
  AddProperty(container, "BorderStyle", TPropertyKind::pkEnum, &TBRControl::BorderStyle, &TBRControl::SetBorderStyle,
              &borderStyle)
      .Stored = inStyles;
  AddProperty(container, "BorderSides", TPropertyKind::pkSet, &TBRControl::BorderSides, &TBRControl::SetBorderSides,
              &borderSide)
      .Stored = inStyles;
  AddProperty(container, "BorderWidth", TPropertyKind::pkInteger, &TBRControl::BorderWidth, &TBRControl::SetBorderWidth)
      .Stored = inStyles;
  AddProperty(container, "Alignment", TPropertyKind::pkEnum, &TBRControl::Alignment, &TBRControl::SetAlignment,
              &alignment)
      .Stored = inStyles;
  AddObjectProperty(container, "Font", font, &TBRControl::Font).Stored = inStyles;
  AddObjectProperty(container, "Padding", padding, &TBRControl::Padding).Stored = inStyles;

  // Has no factory: it only carries the properties that ContainerSplitter, the class that can be
  // made by name, inherits from it.
  TClassInfo &splitter = registry.Register<TBRSplitter>("TBRSplitter", &control, nullptr);
  AddProperty(splitter, "SplitMode", TPropertyKind::pkEnum, &TBRSplitter::SplitMode, &TBRSplitter::SetSplitMode, &splitMode);
  AddProperty(splitter, "Position", TPropertyKind::pkInteger, &TBRSplitter::Position, &TBRSplitter::SetPosition);
  registry.Register<ContainerSplitter>("ContainerSplitter", &splitter, ControlFactory<ContainerSplitter>());

  TClassInfo &tooltip = registry.Register<TBRTooltip>("TBRTooltip", &control, ControlFactory<TBRTooltip>());
  // Published again here because TBRTooltip does not descend from TBRContainer and so does not
  // inherit its Caption.
  AddProperty(tooltip, "Caption", TPropertyKind::pkWideString, &TBRControl::Caption, &TBRControl::SetCaption);

  // Descends from TComponent, not TBRControl, so ControlFactory does not fit: the given owner
  // becomes the constructor's owner directly, with no climb to the root and no reading parent.
  TClassInfo &window = registry.Register<TBRWinContainer>(
      "TBRWinContainer", registry.FindClass("TComponent"),
      [](TComponent *owner) -> TPersistent * { return new TBRWinContainer(owner); });
  AddProperty(window, "Width", TPropertyKind::pkInteger, &TBRWinContainer::Width, &TBRWinContainer::SetWidth);
  AddProperty(window, "Height", TPropertyKind::pkInteger, &TBRWinContainer::Height, &TBRWinContainer::SetHeight);
}

} // namespace bravel::controls
