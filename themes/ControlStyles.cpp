// Control styles and style items, the older effect items, and the
// registration of their classes.
#include "themes/ControlStyles.h"

#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "platform/component/BinaryStream.h"
#include "platform/component/Messages.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Component.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <cassert>

namespace bravel::themes {

namespace {

// Registers on demand, so a TControlEffects can be constructed before other code has called
// RegisterStyleClasses. An unknown name is a programming error, caught by the assert in debug
// builds alone.
const component::TClassInfo &RegisteredClass(const char *name) {
  RegisterStyleClasses();
  const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass(name);
  assert(cls && "style classes are registered");
  return *cls;
}

// Writes a collection as a component stream writes it: through a holder
// component that publishes it.
class TCollectionHolder : public component::TComponent {
public:
  // The holder borrows the collection: it lives on the stack for one read or write, and the
  // collection outlives it.
  explicit TCollectionHolder(component::TCollection *collection) : FCollection(collection) {}
  component::TCollection *Collection() const { return FCollection; }

private:
  component::TCollection *FCollection;
};

} // namespace

// Joins state and style into the name that styles and effects are found by: eftPressed with
// efsMouseOver gives "Down MouseOver", eftNone with efsFocus gives "Focused". Disabled ignores the
// style. styleNames is indexed by the style's value, so its order must follow the enum.
std::string EffectToRuntimeState(TEffectState state, TEffectStyle style) {
  static const char *const styleNames[] = {"", "MouseOver", "MouseDown", "Focused"};
  switch (state) {
  case eftNone:
    return styleNames[style];
  case eftPressed:
    return style == efsNormal ? std::string("Down") : std::string("Down ") + styleNames[style];
  case eftDisabled:
    return "Disabled";
  case eftDefault:
  case eftInvalidState:
    return {};
  }
  return {};
}

// ---- TStyleItem ----

TStyleItem::TStyleItem() : FProperties(std::make_unique<TStyleThemedProperties>(this)) {}

TStyleItem::~TStyleItem() = default;

// Returns a fresh list bound to this item and leaves FProperties alone. The caller owns it and can
// hand it to ReplaceProperties.
std::unique_ptr<TStyleThemedProperties> TStyleItem::CreateProperties() {
  return std::make_unique<TStyleThemedProperties>(this);
}

// Takes ownership and destroys the old list, so pointers to that one must not be kept. The new
// list doesn't know the state yet and is told here. A null list is not accepted.
void TStyleItem::ReplaceProperties(std::unique_ptr<TStyleThemedProperties> properties) {
  FProperties = std::move(properties);
  FProperties->SetStateName(FRuntimeState);
}

// Passes a changed key on to the owning styles. An item in no collection, or in one of another
// kind, has nobody to tell.
void TStyleItem::KeyChanged() {
  if (auto *styles = dynamic_cast<TControlStyles *>(Collection()))
    styles->Touch();
}

// The neutral pair, eftNone with efsNormal, is skipped: it would map to an empty name and wipe a
// runtime state that was set directly.
void TStyleItem::SetEffectState(TEffectState state) {
  FEffectState = state;
  if (FEffectState != eftNone || FEffectStyle != efsNormal)
    SetRuntimeState(EffectToRuntimeState(FEffectState, FEffectStyle));
}

// The property list keeps the state name too, so both are set together. Writing FRuntimeState
// alone would let them drift apart.
void TStyleItem::SetRuntimeState(const std::string &state) {
  FRuntimeState = state;
  FProperties->SetStateName(state);
  KeyChanged();
}

// Takes over the look but not the identity: the runtime state stays, and with it the key the item
// is found by.
void TStyleItem::AssignStyle(const TStyleItem &item) {
  FEffectState = item.FEffectState;
  FEffectStyle = item.FEffectStyle;
  item.Properties().CopyValuesTo(*FProperties, {}, false, false);
}

// The effect fields are written directly, since SetEffectState would derive a runtime state. The
// source's own name is then taken as it stands, even when it matches no state and style pair.
void TStyleItem::Assign(const TStyleItem &source) {
  FEffectState = source.FEffectState;
  FEffectStyle = source.FEffectStyle;
  SetRuntimeState(source.FRuntimeState);
  FProperties->Assign(*source.FProperties);
}

// Null counts as none: a TControlStyleItem has no transformations until its theme holds an effect
// for it.
bool TStyleItem::HasTransformations() const {
  const TGraphicTransformations *transformations = GetTransformations();
  return transformations && transformations->Count() > 0;
}

// The item's own list goes without a prefix, those of the parts under their path, such as "Font.",
// which keeps equal names apart. IsEqual compares written bytes, so this order must be the same
// for each item.
void TStyleItem::DefineProperties(component::TFiler &filer) {
  FProperties->DefineListProperties(filer, {});
  FProperties->FontPart()->DefineListProperties(filer, FProperties->FontPart()->GetNamePath() + ".");
  FProperties->IconPart()->DefineListProperties(filer, FProperties->IconPart()->GetNamePath() + ".");
}

// ---- TControlEffectItem ----

TControlEffectItem::TControlEffectItem()
    : FTransformations(std::make_unique<TGraphicTransformations>()), FRemoved(std::make_unique<rtl::TStringList>()) {
  // The callback holds this item's address. The transformations must stay with the item that made
  // them, which is why Assign copies their contents and never the object.
  FTransformations->OnChange = [this](TGraphicTransformations &) { TransformationsChanged(); };
}

// A source of another kind leaves the transformations and the removed names as they were, and just
// the common part is copied.
void TControlEffectItem::Assign(const TStyleItem &source) {
  if (const auto *effectItem = dynamic_cast<const TControlEffectItem *>(&source)) {
    FTransformations->Assign(*effectItem->FTransformations);
    FRemoved->Assign(*effectItem->FRemoved);
  }
  TStyleItem::Assign(source);
}

// The removed names go as well; otherwise they would still be written to the stream for an item
// that has been emptied.
void TControlEffectItem::ClearTransformations() {
  FTransformations->BeginUpdate();
  FTransformations->Clear();
  FTransformations->EndUpdate();
  FRemoved->Clear();
}

void TControlEffectItem::DefineProperties(component::TFiler &filer) {
  // The last argument tells the filer whether there is anything to write, so an item without
  // removed names adds no entry.
  filer.DefineProperty(
      "RemovedTransforms",
      [this](component::TBinaryReader &reader) {
        // Reading replaces the names rather than adding to them. After a bad value the list may be
        // left partly filled.
        FRemoved->Clear();
        if (reader.ReadKindByte() != uint8_t(component::TValueKind::vaList))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        while (!reader.EndOfList()) {
          // Short and long strings carry lengths of different size, so the kind byte decides which
          // reader must be used. Any other kind ends the reading with an exception.
          const uint8_t kind = reader.ReadKindByte();
          if (kind == uint8_t(component::TValueKind::vaString))
            FRemoved->Add(reader.ReadShortString());
          else if (kind == uint8_t(component::TValueKind::vaLString) || kind == uint8_t(component::TValueKind::vaUTF8String))
            FRemoved->Add(reader.ReadLongString());
          else
            throw rtl::EReadError(component::msg::InvalidPropertyValue);
        }
        // The loop just tests for the end marker. It has to be consumed here, or the next property
        // would be read from the wrong place.
        reader.ReadListEnd();
      },
      [this](component::TBinaryWriter &writer) {
        writer.WriteKind(component::TValueKind::vaList);
        for (int i = 0; i < FRemoved->Count(); ++i)
          writer.WriteString((*FRemoved)[i]);
        writer.WriteListEnd();
      },
      FRemoved->Count() > 0);
  TStyleItem::DefineProperties(filer);
}

// ---- TControlStyleItem ----

void TControlStyleItem::SetControlClass(const std::string &name) {
  // Class, style and runtime state are together the key GetEffect searches by. After a rename the
  // item refers to another effect, or none; the effect under the old key is not moved along.
  FControlClass = name;
  KeyChanged();
}

void TControlStyleItem::SetControlStyle(const std::string &name) {
  FControlStyle = name;
  KeyChanged();
}

// Climbs from the collection to its owning TStyleTheme and on to the theme. A break in the chain,
// such as an item in no collection, gives null, and the callers below check for it.
TDesignTheme *TControlStyleItem::GetTheme() const {
  const auto *styles = dynamic_cast<const TControlStyles *>(Collection());
  const auto *part = styles ? dynamic_cast<const TStyleTheme *>(styles->GetOwner()) : nullptr;
  return part ? part->OwnerTheme() : nullptr;
}

// Effects belong to the theme, not to the item, so each call searches anew. With create set the
// theme itself may change, although this method is const.
TControlEffectEx *TControlStyleItem::GetEffect(bool create) const {
  TDesignTheme *theme = GetTheme();
  return theme ? theme->Effects().FindEffect(FControlClass, FControlStyle, create, RuntimeState()) : nullptr;
}

// Looks without creating, so that merely asking, as HasTransformations does, adds no empty effect
// to the theme.
TGraphicTransformations *TControlStyleItem::GetTransformations() const {
  TControlEffectEx *effect = GetEffect(false);
  return effect ? effect->Transformations() : nullptr;
}

// Removes the theme's effect for this key and leaves the item. No theme or no effect means nothing
// to do; the search doesn't create, or it would make an effect just to delete it.
void TControlStyleItem::DeleteEffect() const {
  TDesignTheme *theme = GetTheme();
  if (!theme)
    return;
  TControlEffects &effects = *theme->Effects().Effects();
  if (TControlEffectEx *effect = theme->Effects().FindEffect(FControlClass, FControlStyle, false, RuntimeState()))
    effects.Delete(effect->Index());
}

// The runtime state is set last, so the source's name holds whatever the earlier steps did to it.
// The effect state is not taken over here; Reorder sets it itself. A source of another kind gives
// just the common part.
void TControlStyleItem::Assign(const TStyleItem &source) {
  const auto *item = dynamic_cast<const TControlStyleItem *>(&source);
  if (!item) {
    TStyleItem::Assign(source);
    return;
  }
  FControlClass = item->FControlClass;
  FControlStyle = item->FControlStyle;
  SetEffectStyle(item->EffectStyle());
  FIsSystem = item->FIsSystem;
  Properties().Assign(item->Properties());
  SetRuntimeState(item->RuntimeState());
  KeyChanged();
}

// ---- TControlStyles ----

TControlStyles::TControlStyles(component::TPersistent *owner, const component::TClassInfo &itemClass)
    : TCollection(itemClass), FOwner(owner) {}

// The collection owns the item; the pointer is for the caller's immediate use. The cast relies on
// the item class given to the constructor being derived from TStyleItem.
TStyleItem *TControlStyles::AddItem(const std::string &runtimeState) {
  auto *item = static_cast<TStyleItem *>(Add());
  item->SetRuntimeState(runtimeState);
  Touch();
  return item;
}

// Touch follows the removal, so whoever it reaches finds the item already gone.
void TControlStyles::DeleteItem(int index) {
  Delete(index);
  Touch();
}

void TControlStyles::ClearItems() {
  Clear();
  Touch();
}

// Updates nest and the outermost end alone calls OnChange, whether or not something changed. A
// call without a matching BeginUpdate leaves the count at 0 and still notifies.
void TControlStyles::EndUpdate() {
  if (FUpdateCount > 0)
    --FUpdateCount;
  if (FUpdateCount == 0 && OnChange)
    OnChange(*this);
}

// Exact, case-sensitive comparison; the first match wins. Control class and style are not looked
// at, so this suits collections where the state alone identifies an item.
TStyleItem *TControlStyles::FindByState(const std::string &state) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->RuntimeState() == state)
      return GetItem(i);
  return nullptr;
}

// The items are cleared first, so the source must be another collection. Items sharing a runtime
// state are merged: "Down" twice in the source gives one item, with the values of the later one.
void TControlStyles::AssignStyles(const TControlStyles &source) {
  BeginUpdate();
  try {
    ClearItems();
    for (int i = 0; i < source.Count(); ++i) {
      const TStyleItem &from = *source.GetItem(i);
      TStyleItem *item = FindByState(from.RuntimeState());
      if (!item)
        item = AddItem(from.RuntimeState());
      // The flag spans just the copying and is taken back on both paths, or a failed Assign would
      // leave the list in its assigning mode.
      item->Properties().SetAssigning(true);
      try {
        item->Assign(from);
      } catch (...) {
        item->Properties().SetAssigning(false);
        throw;
      }
      item->Properties().SetAssigning(false);
    }
  } catch (...) {
    // Without this a failure would leave the update count raised and OnChange silent from then on.
    // The items copied so far remain.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The holder takes a mutable pointer because reading uses it too; hence the cast. The collection
// travels as the "Collection" property registered for the holder.
void TControlStyles::WriteToStream(rtl::TStream &stream) const {
  TCollectionHolder holder(const_cast<TControlStyles *>(this));
  component::WriteComponent(stream, holder);
}

// The holder points at this collection, so the items are read straight into it. That bypasses
// AddItem, so Touch is called here.
void TControlStyles::ReadFromStream(rtl::TStream &stream) {
  TCollectionHolder holder(this);
  component::ReadComponent(stream, holder);
  Touch();
}

// Compares the written form, so the order of the items counts. What is never stored, such as the
// effect state and style, makes no difference. Both collections are written in full on each call.
bool TControlStyles::IsEqual(const TControlStyles &other) const {
  rtl::TMemoryStream mine, theirs;
  WriteToStream(mine);
  other.WriteToStream(theirs);
  return mine.Bytes() == theirs.Bytes();
}

// order[i] is the old index of the item that comes to stand at i: A, B, C with {2, 0, 1} become C,
// A, B. The assert checks just the length; a repeated index would double one item and lose
// another. Pointers to the old items end here.
void TControlStyles::Reorder(const std::vector<int> &order) {
  assert(int(order.size()) == Count() && "a permutation of the items");
  // Taken before the copies are added. They go to the end, so the old indices stay valid
  // throughout the loop.
  const int count = Count();
  // The collection keeps its items to itself: copies are added in the new
  // order, then the old items go.
  for (int index : order) {
    const TStyleItem &from = *GetItem(index);
    auto *to = static_cast<TStyleItem *>(Add());
    to->Assign(from);
    // The state first, the name second: SetEffectState may derive a runtime state, which the
    // source's own name must then override.
    to->SetEffectState(from.EffectState());
    to->SetRuntimeState(from.RuntimeState());
    if (auto *styleItem = dynamic_cast<TControlStyleItem *>(to))
      styleItem->SetIsSystem(static_cast<const TControlStyleItem &>(from).IsSystem());
  }
  // The old items are still in front, so deleting index 0 as often as there were items leaves just
  // the copies.
  for (int i = 0; i < count; ++i)
    Delete(0);
  Touch();
}

// ---- Effects ----

TControlEffect::TControlEffect() : FTransformations(std::make_unique<TGraphicTransformations>()) {}

void TControlEffect::Assign(const TControlEffect &source) { FTransformations->Assign(*source.FTransformations); }

// Setting state or style derives the name from both, so they can come in either order:
// efsMouseOver gives "MouseOver", then eftPressed gives "Down MouseOver". The neutral pair leaves
// a directly set name alone.
void TControlEffectEx::SetEffectState(TEffectState state) {
  FEffectState = state;
  if (FEffectState != eftNone || FEffectStyle != efsNormal)
    FRuntimeState = EffectToRuntimeState(FEffectState, FEffectStyle);
}

void TControlEffectEx::SetEffectStyle(TEffectStyle style) {
  FEffectStyle = style;
  if (FEffectState != eftNone || FEffectStyle != efsNormal)
    FRuntimeState = EffectToRuntimeState(FEffectState, FEffectStyle);
}

// A plain TControlEffect has no key to give, so the target keeps its class, style and state names
// and gets just the transformations.
void TControlEffectEx::Assign(const TControlEffect &source) {
  if (const auto *effect = dynamic_cast<const TControlEffectEx *>(&source)) {
    FControlClass = effect->FControlClass;
    FControlStyle = effect->FControlStyle;
    FRuntimeState = effect->FRuntimeState;
  }
  TControlEffect::Assign(source);
}

TControlEffects::TControlEffects() : TCollection(RegisteredClass("TControlEffectEx")) {}

// Adds without looking for an effect with the same key; a caller that wants one per key must
// search first.
TControlEffectEx *TControlEffects::AddEffect(const std::string &controlClass, const std::string &controlStyle,
                                             const std::string &runtimeState) {
  auto *effect = static_cast<TControlEffectEx *>(Add());
  effect->SetControlClass(controlClass);
  effect->SetControlStyle(controlStyle);
  effect->SetRuntimeState(runtimeState);
  return effect;
}

// ---- Registration ----

void RegisterStyleClasses() {
  using namespace component;
  TClassRegistry &registry = TClassRegistry::Instance();
  // This one class stands for the whole set, so repeated calls return at once.
  if (registry.FindClass("TControlStyleItem"))
    return;
  // Has to come first: the base classes looked up next are the parents of the registrations below.
  RegisterComponentClasses();
  const TClassInfo *collectionItem = registry.FindClass("TCollectionItem");
  const TClassInfo *collection = registry.FindClass("TCollection");
  const TClassInfo *componentClass = registry.FindClass("TComponent");
  // The names are given without values, so their positions must match the enumerators.
  const TEnumInfo &styleEnum = registry.RegisterEnum("TEffectStyle", {"efsNormal", "efsMouseOver", "efsMouseDown", "efsFocus"});
  const TEnumInfo &stateEnum =
      registry.RegisterEnum("TEffectState", {"eftNone", "eftDefault", "eftPressed", "eftDisabled", "eftInvalidState"});
  // For properties that can be read and set by name but are left out on writing; the stored
  // runtime state already carries what they derive.
  const auto never = [](const TPersistent &) { return false; };

  // Transformations.
  TClassInfo &parameter = registry.Register<TTransformationParameter>(
      "TTransformationParameter", collectionItem, [](TComponent *) { return new TTransformationParameter; });
  AddProperty(parameter, "ParamName", TPropertyKind::pkString, &TTransformationParameter::ParamName,
              &TTransformationParameter::SetParamName);
  // No factory: the list is reached through the transformation that holds it. It is registered
  // ahead of the transformation because the "Parameters" property needs its class.
  TClassInfo &parameters = registry.Register<TTransformationParameters>("TTransformationParameters", collection,
                                                                         nullptr);
  TClassInfo &transformation = registry.Register<TGraphicTransformation>(
      "TGraphicTransformation", collectionItem, [](TComponent *) { return new TGraphicTransformation; });
  AddProperty(transformation, "Transform", TPropertyKind::pkString, &TGraphicTransformation::Transform,
              &TGraphicTransformation::SetTransform);
  AddObjectProperty(transformation, "Parameters", parameters, &TGraphicTransformation::Parameters);
  TClassInfo &transformations =
      registry.Register<TGraphicTransformations>("TGraphicTransformations", collection, nullptr);

  // Style items.
  TClassInfo &styleItem =
      registry.Register<TStyleItem>("TStyleItem", collectionItem, [](TComponent *) { return new TStyleItem; });
  AddProperty(styleItem, "EffectStyle", TPropertyKind::pkEnum, &TStyleItem::EffectStyle, &TStyleItem::SetEffectStyle,
              &styleEnum)
      .Stored = never;
  AddProperty(styleItem, "EffectState", TPropertyKind::pkEnum, &TStyleItem::EffectState, &TStyleItem::SetEffectState,
              &stateEnum)
      .Stored = never;
  // Stored, unlike the two before it. Reading it goes through SetRuntimeState, so the property
  // list and the collection learn of the name as well.
  AddProperty(styleItem, "RuntimeState", TPropertyKind::pkString, &TStyleItem::RuntimeState,
              &TStyleItem::SetRuntimeState);
  // The parts are reached by name when their values are read ("Font.SProps");
  // the item writes them itself, after its own list.
  const TClassInfo &list = registry.Register<TThemedProperties>("TThemedProperties", registry.FindClass("TPersistent"),
                                                                nullptr);
  registry.Register<TStyleThemedProperties>("TStyleThemedProperties", &list, nullptr);
  const TClassInfo &fontPart = registry.Register<TFontThemedProperties>("TFontThemedProperties", &list, nullptr);
  const TClassInfo &iconPart = registry.Register<TIconThemedProperties>("TIconThemedProperties", &list, nullptr);
  // Asks the item for its list on each read, so the part is still the right one after
  // ReplaceProperties.
  auto fontOf = [](const TPersistent &item) {
    return TValue(static_cast<TPersistent *>(static_cast<const TStyleItem &>(item).Properties().FontPart()));
  };
  auto iconOf = [](const TPersistent &item) {
    return TValue(static_cast<TPersistent *>(static_cast<const TStyleItem &>(item).Properties().IconPart()));
  };
  // The property has a getter and no setter: the part is changed in place and not replaced.
  TPropertyInfo font;
  font.Name = "Font";
  font.Kind = TPropertyKind::pkClass;
  font.Class = &fontPart;
  font.Get = fontOf;
  font.Stored = never;
  styleItem.AddProperty(std::move(font));
  TPropertyInfo icon;
  icon.Name = "Icon";
  icon.Kind = TPropertyKind::pkClass;
  icon.Class = &iconPart;
  icon.Get = iconOf;
  icon.Stored = never;
  styleItem.AddProperty(std::move(icon));

  // With the style item as parent, both item classes inherit the runtime state and the two parts.
  TClassInfo &effectItem = registry.Register<TControlEffectItem>("TControlEffectItem", &styleItem,
                                                                 [](TComponent *) { return new TControlEffectItem; });
  // Written just when there are transformations, so an item without them adds no empty collection
  // to the stream.
  AddObjectProperty(effectItem, "Transformations", transformations, &TControlEffectItem::GetTransformations).Stored =
      [](const TPersistent &item) { return static_cast<const TControlEffectItem &>(item).HasTransformations(); };

  // No "Transformations" property here: those of a theme's style items live in the theme's effects
  // and are stored with them.
  TClassInfo &themeItem = registry.Register<TControlStyleItem>("TControlStyleItem", &styleItem,
                                                               [](TComponent *) { return new TControlStyleItem; });
  AddProperty(themeItem, "ControlClass", TPropertyKind::pkString, &TControlStyleItem::ControlClass,
              &TControlStyleItem::SetControlClass);
  AddProperty(themeItem, "ControlStyle", TPropertyKind::pkString, &TControlStyleItem::ControlStyle,
              &TControlStyleItem::SetControlStyle);
  TPropertyInfo &system = AddProperty(themeItem, "IsSystem", TPropertyKind::pkBoolean, &TControlStyleItem::IsSystem,
                                      &TControlStyleItem::SetIsSystem);
  // With false as the default, just system items carry this value in the stream.
  system.HasDefault = true;
  system.Default = 0;
  registry.Register<TControlStyles>("TControlStyles", collection, nullptr);

  // The older effect items.
  TClassInfo &effect =
      registry.Register<TControlEffect>("TControlEffect", collectionItem, [](TComponent *) { return new TControlEffect; });
  AddObjectProperty(effect, "Transformations", transformations, &TControlEffect::Transformations);
  TClassInfo &effectEx = registry.Register<TControlEffectEx>("TControlEffectEx", &effect,
                                                             [](TComponent *) { return new TControlEffectEx; });
  AddProperty(effectEx, "ControlClass", TPropertyKind::pkString, &TControlEffectEx::ControlClass,
              &TControlEffectEx::SetControlClass);
  AddProperty(effectEx, "ControlStyle", TPropertyKind::pkString, &TControlEffectEx::ControlStyle,
              &TControlEffectEx::SetControlStyle);
  AddProperty(effectEx, "RuntimeState", TPropertyKind::pkString, &TControlEffectEx::RuntimeState,
              &TControlEffectEx::SetRuntimeState);
  // Not stored, as with the style items: "RuntimeState" holds the resulting name.
  AddProperty(effectEx, "EffectState", TPropertyKind::pkEnum, &TControlEffectEx::EffectState,
              &TControlEffectEx::SetEffectState, &stateEnum)
      .Stored = never;
  AddProperty(effectEx, "EffectStyle", TPropertyKind::pkEnum, &TControlEffectEx::EffectStyle,
              &TControlEffectEx::SetEffectStyle, &styleEnum)
      .Stored = never;
  registry.Register<TControlEffects>("TControlEffects", collection, nullptr);

  // No factory, since a holder needs a collection to point at; ReadFromStream supplies a ready
  // one. The property is typed as the plain collection, so it fits collections of different item
  // classes.
  TClassInfo &holder = registry.Register<TCollectionHolder>("TCollectionHolder", componentClass, nullptr);
  AddObjectProperty(holder, "Collection", *collection, &TCollectionHolder::Collection);
}

} // namespace bravel::themes
