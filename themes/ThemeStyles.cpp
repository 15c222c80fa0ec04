// A theme's style and effect parts.
#include "themes/ThemeStyles.h"

#include "foundation/ServiceRegistry.h"
#include "themes/Messages.h"
#include "themes/TextCompare.h"
#include "themes/ThemeReferences.h"

#include "foundation/Hooks.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

namespace bravel::themes {

namespace {

TThemeStyleServices &Services() { return ThemeStyleServices(); }

// Folds only A to Z. Each part is closed by a separator, so "ab" with "c" and "a" with "bc" make
// different keys, and an empty state still has its place. Since the state is folded too, states
// that differ only in case share one key.
void LowerKeyInto(std::string &key, std::string_view className, std::string_view style, std::string_view state) {
  key.clear();
  key.reserve(className.size() + style.size() + state.size() + 2);
  for (std::string_view part : {className, style, state}) {
    for (char c : part)
      key += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    key += '\x1f';
  }
}

std::string LowerKey(std::string_view className, std::string_view style, std::string_view state) {
  std::string key;
  LowerKeyInto(key, className, style, state);
  return key;
}

void SplitQualifiedName(const std::string &name, std::string &className, std::string &style) {
  foundation::SplitAtChar(name, className, style, '.');
}

// The error code overloads report a failure as false instead of throwing. A folder that could not
// be made shows up as a failed copy.
bool CopyFileReplacing(const std::string &from, const std::string &folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path target = std::filesystem::path(folder) / std::filesystem::path(from).filename();
  return std::filesystem::copy_file(from, target, std::filesystem::copy_options::overwrite_existing, error);
}

// A folder of that name does not count as a file, and a lookup error reads as absent.
bool FileExists(const std::string &name) {
  std::error_code error;
  return !name.empty() && std::filesystem::is_regular_file(name, error);
}

// A picture name as the project resolves it; the name itself when no
// project answers.
std::string ResolvePicture(const std::string &name) {
  const std::string resolved = foundation::ResolveProjectFileName(name);
  return resolved.empty() ? name : resolved;
}

// The classes are registered before the lookup, because the class found is dereferenced directly.
const component::TClassInfo &ThemeStyleItemClass() {
  RegisterStyleClasses();
  return *component::TClassRegistry::Instance().FindClass("TControlStyleItem");
}

} // namespace

// The service is looked up at each call, so one registered later is picked up. Until then callers
// get the shared default object and need no null test.
TThemeStyleServices &ThemeStyleServices() {
  static TThemeStyleServices none;
  TThemeStyleServices *services = foundation::FindService<TThemeStyleServices>();
  return services ? *services : none;
}

// ---- TStyleTheme ----

TStyleTheme::TStyleTheme(component::TComponent *theme, foundation::TXMLIniFile *file)
    : TPersistentTheme(theme, "Styles", file),
      FStyles(std::make_unique<TControlStyles>(this, ThemeStyleItemClass())) {
  // Loading waits for this body because FStyles does not exist yet while the base constructor
  // runs.
  Load();
}

TStyleTheme::~TStyleTheme() = default;

TControlStyleItem *TStyleTheme::Item(int index) const {
  return static_cast<TControlStyleItem *>(FStyles->GetItem(index));
}

// The index holds plain pointers to the list's items, so it is valid only for the version and
// count noted at its end. try_emplace keeps the first of several items with the same key, so the
// earliest in the list is the one found.
void TStyleTheme::RebuildIndex() {
  FIndex.clear();
  for (int i = 0; i < FStyles->Count(); ++i) {
    TControlStyleItem *item = Item(i);
    FIndex.try_emplace(LowerKey(item->ControlClass(), item->ControlStyle(), item->RuntimeState()), item);
  }
  FIndexVersion = FStyles->Version();
  FIndexCount = FStyles->Count();
}

// Rebuilds the index when the list's version or count has moved on since the last build. The key
// is made in the member FKey to reuse its buffer, so even a lookup writes to this object and two
// threads must not do it at once.
TControlStyleItem *TStyleTheme::Lookup(std::string_view className, std::string_view style, std::string_view state) {
  if (FIndexVersion != FStyles->Version() || FIndexCount != FStyles->Count())
    RebuildIndex();
  LowerKeyInto(FKey, className, style, state);
  const auto found = FIndex.find(FKey);
  return found == FIndex.end() ? nullptr : found->second;
}

TControlStyleItem *TStyleTheme::FindStyle(const std::string &className, const std::string &style, bool create,
                                          const std::string &state) {
  if (TControlStyleItem *item = Lookup(className, style, state))
    return item;
  if (!create)
    return nullptr;
  // Only the state goes in with AddItem; class and style are set right after, and until then the
  // item does not carry the names it was asked for.
  auto *item = static_cast<TControlStyleItem *>(FStyles->AddItem(state));
  item->SetControlClass(className);
  item->SetControlStyle(style);
  return item;
}

// For style "Big" in state "Hot", each class is tried with Big/Hot, Big without state, Default/Hot
// and Default without state, and only then its parent class. A plain default of the nearer class
// therefore wins over an exact match on a parent.
TControlStyleItem *TStyleTheme::FindStyleWithFallback(const std::string &className, const std::string &style,
                                                      const std::string &state) {
  const bool isDefault = SameName(style, "Default");
  const TThemeManager &manager = ThemeManager();
  // Ends when the manager gives an empty parent name, so the chain of parents must not run in a
  // circle.
  for (std::string c = className; !c.empty(); c = manager.ParentClassOf(c)) {
    if (TControlStyleItem *item = Lookup(c, style, state))
      return item;
    if (!state.empty())
      if (TControlStyleItem *item = Lookup(c, style, {}))
        return item;
    // For the default style itself these lookups would only repeat the two above.
    if (!isDefault) {
      if (TControlStyleItem *item = Lookup(c, "Default", state))
        return item;
      if (!state.empty())
        if (TControlStyleItem *item = Lookup(c, "Default", {}))
          return item;
    }
  }
  return nullptr;
}

// Takes the class and the style off the front of reference, which must come without its
// "#Theme#Styles." part. "TButton.Big.Color" leaves "Color" for the caller to read from the item,
// and the text is used up even when nothing is found.
TControlStyleItem *TStyleTheme::FindStyleByReference(std::string &reference, const std::string &state, bool exact) {
  std::string className, style;
  SplitFirstSegment(reference, className);
  SplitFirstSegment(reference, style);
  return exact ? FindStyle(className, style, false, state) : FindStyleWithFallback(className, style, state);
}

// Looks for the class as given, then without its leading parts up to each colon, then without what
// follows a dash. "A:TButton-Flat" is tried as such, then as "TButton-Flat", then as "TButton".
// Parent classes and the default style are not tried, and nothing is created.
TControlStyleItem *TStyleTheme::FindThemeStyleForClass(const std::string &className, const std::string &style,
                                                       const std::string &state) {
  if (style.empty())
    return nullptr;
  std::string c = className, s = style;
  // A dotted style brings its own class: with "TPanel.Big" the className argument is ignored.
  if (const size_t dot = style.find('.'); dot != std::string::npos) {
    c = style.substr(0, dot);
    s = style.substr(dot + 1);
  }
  TControlStyleItem *item = FindStyle(c, s, false, state);
  while (!item) {
    const size_t colon = c.find(':');
    if (colon == std::string::npos)
      break;
    c.erase(0, colon + 1);
    item = FindStyle(c, s, false, state);
  }
  if (!item)
    if (const size_t dash = c.find('-'); dash != std::string::npos)
      item = FindStyle(c.substr(0, dash), s, false, state);
  return item;
}

void TStyleTheme::DeleteStyles(const std::string &className, const std::string &style) {
  // Runs from the end, since a deletion moves the items behind it down. The items of all states of
  // the style go.
  for (int i = FStyles->Count() - 1; i >= 0; --i)
    if (rtl::SameText(Item(i)->ControlClass(), className) && rtl::SameText(Item(i)->ControlStyle(), style))
      FStyles->DeleteItem(i);
}

void TStyleTheme::RenameStyle(const std::string &className, const std::string &oldStyle, const std::string &newStyle) {
  const std::string oldName = className + "." + oldStyle;
  for (int i = 0; i < FStyles->Count(); ++i) {
    TControlStyleItem *item = Item(i);
    if (!rtl::SameText(item->ControlClass(), className) || !rtl::SameText(item->ControlStyle(), oldStyle))
      continue;
    item->SetControlStyle(newStyle);
    TStyleThemedProperties &list = item->Properties();
    const std::string newName = item->ControlClass() + "." + newStyle;
    list.BeginUpdate();
    // These two values can hold the style's own qualified name, as CreateStyleFromControl writes
    // it, and must follow the rename. A value that names another style is left alone.
    for (const char *name : {"Style", "Effect"})
      if (list.GetValue(name) == oldName)
        list.SetValue(name, newName);
    list.EndUpdate();
  }
}

// A style has an item for each state, so its name can be collected several times and is reduced to
// one. The names are appended; what styles already holds stays.
void TStyleTheme::ListStylesOfClass(const std::string &className, rtl::TStrings &styles) const {
  std::vector<std::string> names;
  for (int i = 0; i < FStyles->Count(); ++i)
    if (rtl::SameText(Item(i)->ControlClass(), className) && Item(i)->EffectStyle() == efsNormal)
      names.push_back(Item(i)->ControlStyle());
  // unique drops only neighbours, so the sort must ignore case just as the comparison below does.
  std::sort(names.begin(), names.end(),
            [](const std::string &a, const std::string &b) { return rtl::CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string &a, const std::string &b) { return rtl::SameText(a, b); }),
              names.end());
  for (const std::string &name : names)
    styles.Add(name);
}

// With "TButton-Flat.Big" the style is "Big" and the variant "Flat", and an item matches when its
// class is one of the control's class names followed by "-Flat". The class written in the
// reference is not itself compared. States are added to what the vector already holds, without
// repeating one.
void TStyleTheme::ListStatesOfStyle(const TThemedControl &control, const std::string &reference,
                                    std::vector<std::string> &states) const {
  const size_t dot = reference.find('.');
  const std::string style = dot == std::string::npos ? reference : reference.substr(dot + 1);
  std::string variant;
  if (const size_t dash = reference.find('-'); dash != std::string::npos) {
    // In "TButton-Flat.Big" the dash is at 7 and the dot at 12, so the variant is the 12 - 7 - 1 =
    // 4 characters from 8.
    const size_t end = reference.find('.', dash + 1);
    variant = reference.substr(dash + 1, end == std::string::npos ? std::string::npos : end - dash - 1);
  }
  const std::vector<std::string> classes = control.ClassNames();
  const auto matches = [&](const std::string &itemClass) {
    for (const std::string &c : classes)
      if (rtl::SameText(itemClass, variant.empty() ? c : c + "-" + variant))
        return true;
    return false;
  };
  for (int i = 0; i < FStyles->Count(); ++i) {
    const TControlStyleItem *item = Item(i);
    if (!rtl::SameText(item->ControlStyle(), style) || !matches(item->ControlClass()))
      continue;
    if (std::find(states.begin(), states.end(), item->RuntimeState()) == states.end())
      states.push_back(item->RuntimeState());
  }
}

// Makes or overwrites the theme item for one state of the control, then turns the control's own
// values into references to it. The values must be read from controlItem before the end of the
// method replaces its Style and Effect.
TControlStyleItem *TStyleTheme::CreateStyleFromControl(TThemedControl &control, const std::string &styleName,
                                                       bool system, TStyleItem &controlItem) {
  TControlStyleItem *item = FindStyle(control.StyleClassName(), styleName, true, controlItem.RuntimeState());
  item->SetIsSystem(system);
  TStyleThemedProperties &list = item->Properties();
  list.AssignValues(controlItem.Properties(), controlItem.RuntimeState(), true, false);
  // Asked of the raw value after the copy: an Effect that refers to another state is kept as that
  // reference in both branches below.
  const bool effectIsState = IsStatesReference(list.RawValue("Effect"));
  const rtl::TStringList *removed = controlItem.GetRemovedTransforms();
  const std::string qualified = item->QualifiedName();
  // Removed transforms count as an effect too, so a state that only takes transforms away still
  // gets an effect item. Without either, an effect left from an earlier save of this style is
  // deleted.
  if (!controlItem.HasTransformations() && (!removed || removed->Count() == 0)) {
    item->DeleteEffect();
    if (!effectIsState)
      list.SetValue("Effect", "");
  } else {
    TControlEffectEx *effect = item->GetEffect(true);
    if (effect && controlItem.GetTransformations())
      effect->Transformations()->Assign(*controlItem.GetTransformations());
    if (!effectIsState)
      list.SetValue("Effect", qualified);
  }
  list.SetValue("Style", qualified);
  const std::string picture = ResolvePicture(list.IconPart()->GetValue("Picture"));
  TDesignTheme *theme = OwnerTheme();
  // The picture goes into the theme's own folder. This is left out when the part has no owner, the
  // owner has no folder or the file is not found.
  if (theme && FileExists(picture) && !theme->GetBaseName().empty())
    CopyFileReplacing(picture, theme->GetBaseName());
  control.AddStyleGeometry(*item);
  TStyleThemedProperties &controlList = controlItem.Properties();
  // For style "Big" of class "TButton" the control now holds "#Theme#Styles.TButton.Big.Style" and
  // the same with ".Effect", so it follows later changes of the theme style.
  controlList.SetValue("Style", std::string(StylesReferencePrefix) + qualified + ".Style");
  controlList.SetValue("Effect", std::string(StylesReferencePrefix) + qualified + ".Effect");
  return item;
}

// Works in two passes: the items of all states are made first, because the normal item that the
// others are linked to may come anywhere in the control's list.
void TStyleTheme::SaveControlStylesAsThemeStyle(TThemedControl &control, const std::string &styleName,
                                                bool linkStates, bool system) {
  std::vector<TControlStyleItem *> created;
  TControlStyles &styles = control.Styles();
  for (int i = 0; i < styles.Count(); ++i)
    created.push_back(CreateStyleFromControl(control, styleName, system, *styles.GetItem(i)));
  if (!linkStates)
    return;
  TControlStyleItem *base = nullptr;
  for (TControlStyleItem *item : created)
    if (item->RuntimeState().empty())
      base = item;
  // Without an item for the empty state there is nothing to refer to, and the copied values stay
  // as they are.
  if (!base)
    return;
  // The base is the item of the empty state, which references call "Normal", so the prefix is
  // "#Theme#States.Normal".
  const std::string prefix = std::string(ThemePrefix) + std::string(StatesSection) + "." +
                             (base->RuntimeState().empty() ? std::string(NormalStateName) : base->RuntimeState());
  for (TControlStyleItem *item : created)
    if (item != base)
      base->Properties().CopyAsReferencesTo(item->Properties(), prefix, true);
}

namespace {

// Visits a child before its own children; the control passed in is not visited, so callers handle
// it themselves.
void ForEachDescendant(TThemedControl &control, const std::function<void(TThemedControl &)> &visit) {
  for (TThemedControl *child : control.ChildControls()) {
    visit(*child);
    ForEachDescendant(*child, visit);
  }
}

} // namespace

// Settles the name first, asks if wanted, and only then changes the theme. styleName is written
// only on success, so a refused dialog leaves both the caller's text and the theme as they were.
bool TStyleTheme::CreateControlStyle(TThemedControl &control, std::string &styleName, bool ask) {
  if (!control.IsDesignTimeControl())
    return false;
  std::string name = styleName;
  if (name.empty()) {
    if (ask) {
      name = MakeUniqueStyleName(control);
    } else if (TStyleItem *normal = control.Styles().FindByState({})) {
      // The stored value is qualified by its class: "TButton.Big" gives "Big".
      name = normal->Properties().GetValue("Style");
      if (const size_t dot = name.find('.'); dot != std::string::npos)
        name.erase(0, dot + 1);
    }
  }
  const std::string styleClass = control.StyleClassName();
  bool system = false;
  // Read now because DeleteStyles below removes the item that holds the flag.
  if (TControlStyleItem *existing = FindStyle(styleClass, name, false, {}))
    system = existing->IsSystem();
  if (ask && !Services().EditStyle(control, name, system))
    return false;
  const bool shown = Services().ShowWaitMessage(msg::UpdatingStyle);
  try {
    if (name.empty())
      name = "Default";
    control.ClearDisplayState();
    const std::string shownState = control.ShownState();
    // The control is put in its normal state while its items are copied, and the state it showed
    // is set again afterwards.
    control.SetShownState({});
    if (TDesignTheme *theme = OwnerTheme())
      control.AddThemeStateItems(*theme);
    // The old items go first, otherwise a state that the control no longer has would stay behind
    // in the style. This is done for the control's own class only; the descendants' styles are
    // overwritten item by item.
    DeleteStyles(styleClass, name);
    SaveControlStylesAsThemeStyle(control, name, true, system);
    ForEachDescendant(control, [&](TThemedControl &child) { SaveControlStylesAsThemeStyle(child, name, true, system); });
    control.SetShownState(shownState);
    ThemeManager().StyleChanged(styleClass + "." + name);
  } catch (...) {
    // The wait message has to go on this path as well, and hiding it needs the value that showing
    // it returned.
    Services().HideWaitMessage(shown);
    throw;
  }
  Services().HideWaitMessage(shown);
  styleName = name;
  return true;
}

// Does the copying of CreateControlStyle without its questions, wait message or change notice. Old
// items of the style are not deleted, so states missing from the control keep their earlier
// values.
void TStyleTheme::SaveControlTreeAsStyle(TThemedControl &control, const std::string &styleName, bool recursive) {
  if (!control.IsDesignTimeControl() || styleName.empty())
    return;
  const bool system = IsSystemControlClass(control);
  if (TDesignTheme *theme = OwnerTheme())
    control.AddThemeStateItems(*theme);
  SaveControlStylesAsThemeStyle(control, styleName, true, system);
  if (recursive)
    ForEachDescendant(control,
                      [&](TThemedControl &child) { SaveControlStylesAsThemeStyle(child, styleName, true, system); });
}

// Takes the first free number: with Style1 and Style3 present the result is "Style2". Only normal
// state items of the control's first class name count as taken.
std::string TStyleTheme::MakeUniqueStyleName(const TThemedControl &control) {
  const std::vector<std::string> classes = control.ClassNames();
  const std::string className = classes.empty() ? std::string() : classes.front();
  for (int n = 1;; ++n) {
    const std::string name = "Style" + std::to_string(n);
    if (!FindStyle(className, name, false, {}))
      return name;
  }
}

// With merge, items of the same class, style and state are overwritten and the others stay;
// without it the list is replaced. The source must then be another part, since clearing this list
// would empty it too.
void TStyleTheme::Merge(TStyleTheme &source, bool merge) {
  if (merge) {
    for (int i = 0; i < source.FStyles->Count(); ++i) {
      TControlStyleItem *from = source.Item(i);
      FindStyle(from->ControlClass(), from->ControlStyle(), true, from->RuntimeState())->Assign(*from);
    }
  } else {
    FStyles->ClearItems();
    for (int i = 0; i < source.FStyles->Count(); ++i)
      FStyles->AddItem()->Assign(*source.Item(i));
  }
  SetOwnThemeName(source.OwnThemeName());
  TDesignTheme *sourceTheme = source.OwnerTheme();
  // Done last, because the pictures to copy are found through the items just taken over.
  if (TDesignTheme *theme = OwnerTheme())
    CopyStylePictures(*theme, sourceTheme ? sourceTheme->GetBaseName() : std::string());
}

// A part of another kind is ignored and this one stays unchanged.
void TStyleTheme::AssignFrom(TTheme &part) {
  if (auto *source = dynamic_cast<TStyleTheme *>(&part))
    Merge(*source, false);
}

void TStyleTheme::SortItems() {
  std::vector<int> order(size_t(FStyles->Count()));
  std::iota(order.begin(), order.end(), 0);
  // The sort is stable, so items with equal names keep their order and the index goes on finding
  // the same one. Each entry of order is the old position of the item that belongs there.
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    const TControlStyleItem &x = *Item(a), &y = *Item(b);
    if (int c = rtl::CompareText(x.ControlClass(), y.ControlClass()))
      return c < 0;
    if (int c = rtl::CompareText(x.ControlStyle(), y.ControlStyle()))
      return c < 0;
    return rtl::CompareText(x.RuntimeState(), y.RuntimeState()) < 0;
  });
  // A list already in order is not touched; Reorder is called only when some item has to move.
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] != int(i)) {
      FStyles->Reorder(order);
      return;
    }
}

void TStyleTheme::Save() {
  SortItems();
  TPersistentTheme::Save();
}

// False means only that no style was found. A state reference answers true even when its state is
// missing, with value left empty.
bool TStyleTheme::ReadValue(std::string_view reference, std::string &value, const TThemedProperties *asking,
                            const std::string &state) {
  value.clear();
  std::string section, rest;
  SplitReference(reference, section, rest);
  if (SameName(section, StatesSection)) {
    // State references are looked up among the asking list's states, so without such a list there
    // is nothing to read.
    if (!asking)
      return true;
    std::string stateName;
    SplitFirstSegment(rest, stateName);
    if (TStyleItem *item = asking->FindStateItem(stateName))
      item->Properties().GetValueRef(rest, item->RuntimeState(), value, false, nullptr);
    return true;
  }
  // For "#Theme#Styles.TButton.Big.Color" rest is "TButton.Big.Color" before this call and "Color"
  // after it, which is the value read below.
  TControlStyleItem *item = FindStyleByReference(rest, state, false);
  if (!item)
    return false;
  TStyleThemedProperties &list = item->Properties();
  // The list's own state is passed, not the one asked for, as the fallback may have found an item
  // of another state.
  list.GetValueRef(rest, list.GetState(), value, false, asking);
  return true;
}

// ---- TEffectTheme ----

TEffectTheme::TEffectTheme(component::TComponent *theme, foundation::TXMLIniFile *file)
    : TPersistentTheme(theme, "Effects", file), FEffects(std::make_unique<TControlEffects>()) {
  // As with the styles, loading has to wait until FEffects exists.
  Load();
}

TEffectTheme::~TEffectTheme() = default;

namespace {

TEffectThumbnailPainter &ThumbnailPainter() {
  static TEffectThumbnailPainter painter;
  return painter;
}

} // namespace

void SetEffectThumbnailPainter(TEffectThumbnailPainter painter) { ThumbnailPainter() = std::move(painter); }

// Without a painter the bitmap is left as it was.
void TEffectTheme::PaintThumbnail(raster::TBitmap32 &bitmap, const raster::TRect &rect) {
  if (ThumbnailPainter())
    ThumbnailPainter()(*this, bitmap, rect);
}

// Searches the list from the start at each call. Class and style ignore case, but the state must
// match exactly, unlike in the index of the styles.
TControlEffectEx *TEffectTheme::FindEffect(const std::string &className, const std::string &style, bool create,
                                           const std::string &state) {
  for (int i = 0; i < FEffects->Count(); ++i) {
    TControlEffectEx *effect = FEffects->Effect(i);
    if (rtl::SameText(effect->ControlClass(), className) && rtl::SameText(effect->ControlStyle(), style) &&
        effect->RuntimeState() == state)
      return effect;
  }
  return create ? FEffects->AddEffect(className, style, state) : nullptr;
}

void TEffectTheme::DeleteEffects(const std::string &className, const std::string &style) {
  // From the end, so that deletions do not shift the items still to be checked.
  for (int i = FEffects->Count() - 1; i >= 0; --i)
    if (rtl::SameText(FEffects->Effect(i)->ControlClass(), className) &&
        rtl::SameText(FEffects->Effect(i)->ControlStyle(), style))
      FEffects->Delete(i);
}

void TEffectTheme::RenameEffects(const std::string &className, const std::string &oldStyle,
                                 const std::string &newStyle) {
  for (int i = 0; i < FEffects->Count(); ++i)
    if (rtl::SameText(FEffects->Effect(i)->ControlClass(), className) &&
        rtl::SameText(FEffects->Effect(i)->ControlStyle(), oldStyle))
      FEffects->Effect(i)->SetControlStyle(newStyle);
}

// When merging, own effects of a style that the source knows are deleted in all their states
// before the source's are copied, so no state of the old effect is left among the new ones.
// Without merge the list is cleared first, so the source must be another part.
void TEffectTheme::Merge(TEffectTheme &source, bool merge) {
  if (merge) {
    TDesignTheme *sourceTheme = source.OwnerTheme();
    const auto sourceHas = [&](const std::string &className, const std::string &style) {
      if (source.FindEffect(className, style, false, {}))
        return true;
      // A source style without an effect counts as well: its lack of an effect replaces the one
      // held here.
      return sourceTheme && sourceTheme->Styles().FindStyle(className, style, false, {}) != nullptr;
    };
    for (int i = FEffects->Count() - 1; i >= 0; --i)
      if (sourceHas(FEffects->Effect(i)->ControlClass(), FEffects->Effect(i)->ControlStyle()))
        FEffects->Delete(i);
  } else {
    FEffects->Clear();
  }
  for (int i = 0; i < source.FEffects->Count(); ++i) {
    TControlEffectEx *from = source.FEffects->Effect(i);
    FindEffect(from->ControlClass(), from->ControlStyle(), true, from->RuntimeState())->Assign(*from);
  }
  SetOwnThemeName(source.OwnThemeName());
}

void TEffectTheme::AssignFrom(TTheme &part) {
  if (auto *source = dynamic_cast<TEffectTheme *>(&part))
    Merge(*source, false);
}

// ---- Theme-wide operations ----

TControlStyleItem *FindThemeStyle(const std::string &reference, TDesignTheme *theme, const std::string &state) {
  TDesignTheme *used = theme ? theme : ThemeManager().GetCurrentTheme();
  if (!used)
    return nullptr;
  // A working copy, because the search takes the class and style off the text. The reference is
  // expected without its "#Theme#Styles." part, and only an exact match counts.
  std::string rest = reference;
  return used->Styles().FindStyleByReference(rest, state, true);
}

// The notice comes last, so whoever reacts to it finds the style and its effects already gone.
void DeleteStyle(TDesignTheme &theme, const std::string &className, const std::string &style) {
  theme.Effects().DeleteEffects(className, style);
  theme.Styles().DeleteStyles(className, style);
  ThemeManager().StyleChanged(className + "." + style);
}

void RenameThemeStyle(TDesignTheme &theme, const std::string &className, const std::string &oldStyle,
                      const std::string &newStyle) {
  theme.Effects().RenameEffects(className, oldStyle, newStyle);
  theme.Styles().RenameStyle(className, oldStyle, newStyle);
  // Sent once both parts carry the new name, with the old and new names qualified by the class.
  ThemeManager().StyleRenamed(className + "." + oldStyle, className + "." + newStyle);
}

// False means only that the user cancelled; styles deleted before that stay deleted. Without a
// current theme there is nothing to do and the answer is true.
bool DeleteThemeStyles(const std::vector<std::string> &qualifiedNames, bool packageCheck, bool noQuestions) {
  TDesignTheme *theme = ThemeManager().GetCurrentTheme();
  if (!theme)
    return true;
  bool yesToAll = false;
  for (size_t i = 0; i < qualifiedNames.size(); ++i) {
    std::string className, style;
    SplitQualifiedName(qualifiedNames[i], className, style);
    // After a yes to all, the search for users is skipped too, not just the question.
    if (!noQuestions && !yesToAll) {
      const std::vector<std::string> users = Services().FindStyleUsers(qualifiedNames[i], packageCheck);
      if (!users.empty()) {
        // Only the first user is named: with three the text is "form", its name, "and 2 other
        // forms".
        std::string where = "form " + users.front();
        if (users.size() > 1)
          where += " and " + std::to_string(users.size() - 1) + " other forms";
        const std::string text = rtl::Format(msg::StyleInUse, style + "." + className, where);
        const bool last = i + 1 == qualifiedNames.size();
        // Tells the question whether more names follow this one.
        const int answer = Services().AskDeleteStyle(text, !last);
        if (answer == mrCancel)
          return false;
        // No keeps this style and goes on, while no to all ends the run and keeps the rest. An
        // answer not tested here lets the deletion go ahead.
        if (answer == mrNo)
          continue;
        if (answer == mrNoToAll)
          return true;
        if (answer == mrYesToAll)
          yesToAll = true;
      }
    }
    DeleteStyle(*theme, className, style);
  }
  return true;
}

// Gathers the files first and then copies them, so a picture shared by several items is copied
// once. A theme without a folder takes none.
void CopyStylePictures(TDesignTheme &theme, const std::string &sourceBaseName) {
  const std::string base = theme.GetBaseName();
  if (base.empty())
    return;
  std::vector<std::string> files;
  TControlStyles &styles = *theme.Styles().ControlStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    const std::string name = styles.GetItem(i)->Properties().IconPart()->GetValue("Picture");
    if (name.empty())
      continue;
    std::string file = ResolvePicture(name);
    // A picture that the project cannot find is looked for under its stored name in the source
    // theme's folder; if it is not there either, it is left out.
    if (!FileExists(file) && !sourceBaseName.empty())
      file = sourceBaseName + "/" + name;
    if (FileExists(file) && std::find(files.begin(), files.end(), file) == files.end())
      files.push_back(file);
  }
  for (const std::string &file : files)
    CopyFileReplacing(file, base);
}

bool IsSystemControlClass(const TThemedControl &control) { return control.IsSystemControlClass(); }

} // namespace bravel::themes
