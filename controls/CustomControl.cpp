#include "controls/CustomControl.h"

#include "controls/ControlImageEffect.h"
#include "controls/CustomControls.h"
#include "controls/DynamicClasses.h"
#include "controls/ListControls.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "foundation/ComponentStreaming.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptLists.h"
#include "themes/effects/Renderers.h"
#include "themes/raster/Bitmap32.h"

#include <cmath>
#include <filesystem>

namespace bravel::controls {

using component::TClassInfo;
using component::TClassRegistry;
using component::TComponent;
using component::TPropertyInfo;
using component::TPropertyKind;
using component::TValue;
using script::TScriptObject;
using script::TScriptValue;

namespace {

const TCustomControlInfo *RegistrationOf(const TBRCustomControl &control) {
  const TClassInfo *cls = control.ClassInfo();
  return cls ? CustomControlsManager().FindByClass(*cls) : nullptr;
}

// Messages scripts see.
constexpr const char *ControlFreed = "The control was freed";
constexpr const char *ReadOnlyProperty = "Property %s is read-only";
constexpr const char *UnknownMember = "Unknown member %s";

std::string WithName(const char *text, const std::string &name) {
  std::string result(text);
  return result.replace(result.find("%s"), 2, name);
}

TScriptValue ToScript(const TPropertyInfo &property, const TValue &value) {
  if (const auto *number = std::get_if<int64_t>(&value)) {
    if (property.Kind == TPropertyKind::pkBoolean)
      return *number != 0;
    return double(*number);
  }
  if (const auto *real = std::get_if<long double>(&value))
    return double(*real);
  if (const auto *text = std::get_if<std::string>(&value))
    return *text;
  return {};
}

TValue FromScript(const TPropertyInfo &property, const TScriptValue &value) {
  const auto number = [&value]() -> double {
    if (const auto *d = std::get_if<double>(&value))
      return *d;
    if (const auto *b = std::get_if<bool>(&value))
      return *b ? 1 : 0;
    if (const auto *s = std::get_if<std::string>(&value)) {
      int64_t parsed = 0;
      return rtl::TryStrToInt64(*s, parsed) ? double(parsed) : 0;
    }
    return 0;
  };
  switch (property.Kind) {
  case TPropertyKind::pkString:
  case TPropertyKind::pkWideString:
  case TPropertyKind::pkMethod:
    if (const auto *s = std::get_if<std::string>(&value))
      return *s;
    if (const auto *d = std::get_if<double>(&value))
      return rtl::FloatToStr(*d);
    return std::string();
  case TPropertyKind::pkFloat:
  case TPropertyKind::pkSingle:
  case TPropertyKind::pkDateTime:
  case TPropertyKind::pkCurrency:
    return static_cast<long double>(number());
  case TPropertyKind::pkInteger:
  case TPropertyKind::pkInt64:
  case TPropertyKind::pkBoolean:
  case TPropertyKind::pkEnum:
  case TPropertyKind::pkSet:
    return int64_t(std::llround(number()));
  case TPropertyKind::pkClass:
  case TPropertyKind::pkComponent:
    break;
  }
  return TValue();
}

bool IsScalar(const TPropertyInfo &property) {
  return property.Kind != TPropertyKind::pkClass && property.Kind != TPropertyKind::pkComponent &&
         property.Set != nullptr;
}

constexpr const char *InvalidValue = "Invalid property value";

// The font or the list of texts a property of the control holds (a font
// or list property its script declares); nullptr for another value.
template <class T> T *ObjectOf(const TBRControl &control, const std::string &property) {
  const TClassInfo *cls = control.ClassInfo();
  const TPropertyInfo *info = cls ? cls->FindProperty(property) : nullptr;
  if (!info || info->Kind != TPropertyKind::pkClass || !info->Get)
    return nullptr;
  const TValue value = info->Get(control);
  auto *const *object = std::get_if<component::TPersistent *>(&value);
  return object ? dynamic_cast<T *>(*object) : nullptr;
}

// A control's font (its own, or one of its font properties) or padding
// for scripts: a few named values of the control, found through its
// script object, so a freed control is an error here too.
class TFontScriptObject final : public TScriptObject {
public:
  TFontScriptObject(std::function<TBRControl *()> live, bool padding, std::string property = {})
      : FLive(std::move(live)), FPadding(padding), FProperty(std::move(property)) {}
  // The font now behind the object (nullptr for padding).
  TBRFont *Font() const {
    if (FPadding)
      return nullptr;
    TBRControl &control = *FLive();
    if (FProperty.empty())
      return control.GetFont();
    TBRFont *font = ObjectOf<TBRFont>(control, FProperty);
    if (!font)
      throw rtl::Exception(WithName(UnknownMember, FProperty));
    return font;
  }
  TMemberKind MemberKind(const std::string &name) const override {
    return Index(name) >= 0 ? TMemberKind::mkProperty : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override {
    TBRControl &control = *FLive();
    const int index = Index(name);
    if (FPadding)
      return double(control.Padding()->GetMargin(index));
    TBRFont &font = *Font();
    switch (index) {
    case 0:
      return double(font.Color());
    case 1:
      return font.Name();
    case 2:
      return double(font.Size());
    default:
      return double(font.Style());
    }
  }
  void SetProperty(const std::string &name, const TScriptValue &value) override {
    TBRControl &control = *FLive();
    const int index = Index(name);
    const auto *number = std::get_if<double>(&value);
    const int ordinal = number ? int(std::llround(*number)) : 0;
    if (FPadding) {
      control.Padding()->SetMargin(index, ordinal);
    } else if (index == 1) {
      const auto *text = std::get_if<std::string>(&value);
      Font()->SetName(text ? *text : std::string());
    } else if (index == 0) {
      Font()->SetColor(ordinal);
    } else if (index == 2) {
      SetSizeStored(*Font(), ordinal);
    } else if (index == 3) {
      Font()->SetStyle(TFontStyles(ordinal & 15));
    }
    control.Invalidate();
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &) override {
    throw rtl::Exception(WithName(UnknownMember, name));
  }

private:
  int Index(const std::string &name) const {
    static const char *const font[] = {"Color", "Name", "Size", "Style"};
    static const char *const sides[] = {"Left", "Top", "Right", "Bottom"};
    for (int i = 0; i < 4; ++i)
      if (rtl::SameText(name, FPadding ? sides[i] : font[i]))
        return i;
    return -1;
  }
  std::function<TBRControl *()> FLive;
  bool FPadding;
  std::string FProperty;
};

// A list property of a control as the platform's list of texts, for the
// scripts' strings object: every use finds the list again (a freed
// control is an error), and every change replaces its lines at once.
class TPropertyLines final : public rtl::TStrings {
public:
  explicit TPropertyLines(std::function<TWideStringList *()> list) : FList(std::move(list)) {}
  int Count() const override { return int(FList()->Lines().size()); }
  std::string Get(int index) const override { return FList()->Lines()[Checked(index, Count())]; }
  void Put(int index, const std::string &s) override {
    std::vector<std::string> lines = FList()->Lines();
    lines[Checked(index, int(lines.size()))] = s;
    FList()->SetLines(std::move(lines));
  }
  void Insert(int index, const std::string &s) override {
    std::vector<std::string> lines = FList()->Lines();
    lines.insert(lines.begin() + Checked(index, int(lines.size()) + 1), s);
    FList()->SetLines(std::move(lines));
  }
  void Delete(int index) override {
    std::vector<std::string> lines = FList()->Lines();
    lines.erase(lines.begin() + Checked(index, int(lines.size())));
    FList()->SetLines(std::move(lines));
  }
  void Clear() override { FList()->SetLines({}); }

private:
  // Index errors read as the platform's lists word them.
  static size_t Checked(int index, int count) {
    if (index < 0 || index >= count)
      throw rtl::Exception(rtl::Format(rtl::msg::ListIndexError, index));
    return size_t(index);
  }
  std::function<TWideStringList *()> FList;
};

// The lines of a strings object a script hands over (its own list, or
// another control's): read through its members.
std::vector<std::string> LinesOf(TScriptObject &strings) {
  const TScriptValue count = strings.GetProperty("Count");
  const auto *number = std::get_if<double>(&count);
  if (!number)
    throw rtl::Exception(InvalidValue);
  std::vector<std::string> lines;
  for (int i = 0; i < int(*number); ++i) {
    const TScriptValue line = strings.GetProperty(std::to_string(i));
    const auto *text = std::get_if<std::string>(&line);
    lines.push_back(text ? *text : std::string());
  }
  return lines;
}

// A control's image effects for scripts, and one transformation of its
// effect read as a gradient; both find the control again at every use.
class TGradientScriptObject final : public TScriptObject {
public:
  TGradientScriptObject(std::function<TBRControl *()> live, std::string name)
      : FLive(std::move(live)), FName(std::move(name)) {}
  TMemberKind MemberKind(const std::string &name) const override {
    return Index(name) >= 0 ? TMemberKind::mkProperty : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override {
    // The transformation may have gone since: its values read 0 then.
    const TEffectGradient gradient = EffectGradient(*FLive(), FName).value_or(TEffectGradient{});
    switch (Index(name)) {
    case 0:
      return double(gradient.StartColor);
    case 1:
      return double(gradient.EndColor);
    default:
      return double(gradient.Mode);
    }
  }
  void SetProperty(const std::string &name, const TScriptValue &) override {
    throw rtl::Exception(WithName(ReadOnlyProperty, name));
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &) override {
    throw rtl::Exception(WithName(UnknownMember, name));
  }

private:
  static int Index(const std::string &name) {
    static const char *const names[] = {"StartColor", "EndColor", "Mode"};
    for (int i = 0; i < 3; ++i)
      if (rtl::SameText(name, names[i]))
        return i;
    return -1;
  }
  std::function<TBRControl *()> FLive;
  std::string FName;
};

class TEffectsScriptObject final : public TScriptObject {
public:
  explicit TEffectsScriptObject(std::function<TBRControl *()> live) : FLive(std::move(live)) {}
  TMemberKind MemberKind(const std::string &name) const override {
    return rtl::SameText(name, "Clear") || rtl::SameText(name, "GetEffect") ? TMemberKind::mkMethod
                                                                             : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override { throw rtl::Exception(WithName(UnknownMember, name)); }
  void SetProperty(const std::string &name, const TScriptValue &) override {
    throw rtl::Exception(WithName(UnknownMember, name));
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    TBRControl &control = *FLive();
    if (rtl::SameText(name, "Clear")) {
      if (control.HasImageEffect()) {
        control.ResetEffect();
        control.Invalidate();
      }
      return {};
    }
    if (!rtl::SameText(name, "GetEffect"))
      throw rtl::Exception(WithName(UnknownMember, name));
    const auto *text = arguments.empty() ? nullptr : std::get_if<std::string>(&arguments[0]);
    const std::string effect = text ? *text : std::string();
    if (!EffectGradient(control, effect))
      return {};
    return std::shared_ptr<TScriptObject>(std::make_shared<TGradientScriptObject>(FLive, effect));
  }

private:
  std::function<TBRControl *()> FLive;
};

// A control of a custom control (itself or one of its parts) for scripts.
// It holds the custom control and the control, and checks on every use
// that the custom control lives and the control is still it or one of
// its design children.
class TControlScriptObject final : public TScriptObject {
public:
  TControlScriptObject(TBRCustomControl &owner, TBRControl &control) : FOwner(&owner), FControl(&control) {}

  TMemberKind MemberKind(const std::string &name) const override {
    static const char *const methods[] = {"Invalidate",  "SetBounds", "GetPropertyValue", "SetPropertyValue",
                                          "CreatePart",  "GetPartByID", "GetName",        "Free",
                                          "BringToFront", "SendToBack", "Show"};
    for (const char *method : methods)
      if (rtl::SameText(name, method))
        return TMemberKind::mkMethod;
    if (IsReadOnly(name))
      return TMemberKind::mkProperty;
    const TBRControl *control = Live(false);
    const TClassInfo *cls = control ? control->ClassInfo() : nullptr;
    const TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
    return property && property->Get ? TMemberKind::mkProperty : TMemberKind::mkNone;
  }

  TScriptValue GetProperty(const std::string &name) override {
    TBRControl &control = *Live(true);
    if (rtl::SameText(name, "ChildCount")) {
      const TControlList *list = dynamic_cast<const TControlList *>(&control);
      return double(list ? list->GetChildCount() : 0);
    }
    if (rtl::SameText(name, "Name"))
      return control.Name();
    if (rtl::SameText(name, "ParentControl")) {
      auto *parent = dynamic_cast<TBRControl *>(control.DesignParent());
      return parent ? TScriptValue(MakeControlScriptObject(*FOwner, *parent)) : TScriptValue();
    }
    if (rtl::SameText(name, "Font") || rtl::SameText(name, "Padding")) {
      // The object asks this one for the control at every use.
      std::shared_ptr<TScriptObject> holder = MakeControlScriptObject(*FOwner, control);
      auto *self = static_cast<TControlScriptObject *>(holder.get());
      return std::shared_ptr<TScriptObject>(std::make_shared<TFontScriptObject>(
          [holder, self] { return self->Live(true); }, rtl::SameText(name, "Padding")));
    }
    if (rtl::SameText(name, "ImageEffects")) {
      std::shared_ptr<TScriptObject> holder = MakeControlScriptObject(*FOwner, control);
      auto *self = static_cast<TControlScriptObject *>(holder.get());
      return std::shared_ptr<TScriptObject>(
          std::make_shared<TEffectsScriptObject>([holder, self] { return self->Live(true); }));
    }
    const TPropertyInfo &property = Property(control, name);
    // A font or list property: an object over the control's own, which
    // finds it again at every use.
    if (ObjectOf<TBRFont>(control, property.Name) || ObjectOf<TWideStringList>(control, property.Name)) {
      std::shared_ptr<TScriptObject> holder = MakeControlScriptObject(*FOwner, control);
      auto *self = static_cast<TControlScriptObject *>(holder.get());
      const std::string propertyName = property.Name;
      if (ObjectOf<TBRFont>(control, propertyName))
        return std::shared_ptr<TScriptObject>(std::make_shared<TFontScriptObject>(
            [holder, self] { return self->Live(true); }, false, propertyName));
      auto lines = std::make_shared<TPropertyLines>([holder, self, propertyName] {
        TWideStringList *list = ObjectOf<TWideStringList>(*self->Live(true), propertyName);
        if (!list)
          throw rtl::Exception(WithName(UnknownMember, propertyName));
        return list;
      });
      return script::MakeStringsObject([lines]() -> rtl::TStrings & { return *lines; });
    }
    return ToScript(property, property.Get(control));
  }

  void SetProperty(const std::string &name, const TScriptValue &value) override {
    TBRControl &control = *Live(true);
    if (IsReadOnly(name))
      throw rtl::Exception(WithName(ReadOnlyProperty, name));
    const TPropertyInfo &property = Property(control, name);
    if (AssignObject(control, property, value))
      return;
    if (!IsScalar(property))
      throw rtl::Exception(WithName(ReadOnlyProperty, property.Name));
    property.Set(control, FromScript(property, value));
    control.Invalidate();
  }

  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    TBRControl &control = *Live(true);
    const auto text = [&arguments](size_t index) {
      const auto *s = index < arguments.size() ? std::get_if<std::string>(&arguments[index]) : nullptr;
      return s ? *s : std::string();
    };
    const auto number = [&arguments](size_t index) {
      const auto *d = index < arguments.size() ? std::get_if<double>(&arguments[index]) : nullptr;
      return d ? int(std::llround(*d)) : 0;
    };
    if (rtl::SameText(name, "Invalidate")) {
      control.Invalidate();
    } else if (rtl::SameText(name, "SetBounds")) {
      control.SetBounds(number(0), number(1), number(2), number(3));
    } else if (rtl::SameText(name, "GetName")) {
      return control.Name();
    } else if (rtl::SameText(name, "GetPropertyValue")) {
      return GetProperty(text(0));
    } else if (rtl::SameText(name, "SetPropertyValue")) {
      SetProperty(text(0), text(1));
    } else if (rtl::SameText(name, "CreatePart")) {
      // Raises "Class %s not found" for a class nobody registered.
      TBRControl *part = FOwner->FindOrCreatePart(text(0), text(1));
      return MakeControlScriptObject(*FOwner, *part);
    } else if (rtl::SameText(name, "GetPartByID")) {
      for (TBRControl *child : FOwner->Children())
        if (rtl::SameText(child->ControlID(), text(0)))
          return MakeControlScriptObject(*FOwner, *child);
      return {};
    } else if (rtl::SameText(name, "BringToFront") || rtl::SameText(name, "SendToBack")) {
      // Within the design parent's children; the paint order is theirs.
      if (auto *list = dynamic_cast<TControlList *>(control.DesignParent())) {
        const int index = list->IndexOfChild(&control);
        if (index >= 0)
          list->MoveChild(index, rtl::SameText(name, "BringToFront") ? list->GetChildCount() - 1 : 0);
      }
      control.Invalidate();
    } else if (rtl::SameText(name, "Show")) {
      control.ShowInDesigner();
    } else if (rtl::SameText(name, "Free")) {
      // Only the control's own parts: the custom control itself, and the
      // controls around it, go with its document, not by its script.
      if (FOwner->IndexOfChild(&control) >= 0) {
        FControl = nullptr;
        delete &control;
      }
    } else {
      throw rtl::Exception(WithName(UnknownMember, name));
    }
    return {};
  }

private:
  // A font or list property takes a copy of the font or the lines given
  // (a font object, a strings object), then the control's script hears of
  // the change; false for a property of another kind.
  static bool AssignObject(TBRControl &control, const TPropertyInfo &property, const TScriptValue &value) {
    TBRFont *font = ObjectOf<TBRFont>(control, property.Name);
    TWideStringList *list = font ? nullptr : ObjectOf<TWideStringList>(control, property.Name);
    if (!font && !list)
      return false;
    const auto *given = std::get_if<std::shared_ptr<TScriptObject>>(&value);
    if (!given || !*given)
      throw rtl::Exception(InvalidValue);
    if (font) {
      const auto *source = dynamic_cast<const TFontScriptObject *>(given->get());
      TBRFont *from = source ? source->Font() : nullptr;
      if (!from)
        throw rtl::Exception(InvalidValue);
      if (from != font)
        font->Assign(*from);
    } else {
      list->SetLines(LinesOf(**given));
    }
    control.Invalidate();
    if (auto *custom = dynamic_cast<TBRCustomControl *>(&control))
      custom->PropertyChanged(property.Name);
    return true;
  }
  static bool IsReadOnly(const std::string &name) {
    for (const char *readOnly : {"ChildCount", "Name", "ParentControl", "Font", "Padding", "ImageEffects"})
      if (rtl::SameText(name, readOnly))
        return true;
    return false;
  }
  // Whether the control lies in the design that holds the custom control
  // (found by walking the live design, never by reading the control).
  static bool InDesign(const TControlList &list, const TBRControl *control) {
    for (const TBRControl *child : list.Children())
      if (child == control)
        return true;
    for (const TBRControl *child : list.Children())
      if (const auto *inner = dynamic_cast<const TControlList *>(child); inner && InDesign(*inner, control))
        return true;
    return false;
  }

public:
  // The control while it is still in the design, else nullptr, or "The
  // control was freed" when required.
  TBRControl *Live(bool required) const {
    TBRControl *control = nullptr;
    if (FControl && CustomControlsManager().IsLiveInstance(FOwner)) {
      component::TComponent *top = FOwner;
      while (auto *at = dynamic_cast<TBRControl *>(top)) {
        if (!at->DesignParent())
          break;
        top = at->DesignParent();
      }
      const auto *design = dynamic_cast<const TControlList *>(top);
      if (FControl == FOwner || FOwner->IndexOfChild(FControl) >= 0 || (design && InDesign(*design, FControl)))
        control = FControl;
    }
    if (!control && required)
      throw rtl::Exception(ControlFreed);
    return control;
  }

private:
  static const TPropertyInfo &Property(const TBRControl &control, const std::string &name) {
    const TClassInfo *cls = control.ClassInfo();
    const TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
    if (!property || !property->Get)
      throw rtl::Exception(WithName(UnknownMember, name));
    return *property;
  }
  TBRCustomControl *FOwner;
  TBRControl *FControl;
};

} // namespace

std::shared_ptr<TScriptObject> MakeControlScriptObject(TBRCustomControl &owner, TBRControl &control) {
  return std::make_shared<TControlScriptObject>(owner, control);
}

std::optional<TEffectGradient> EffectGradient(const TBRControl &control, const std::string &transformName) {
  const TBRControlImageEffect *effect = control.ImageEffect();
  themes::TGraphicTransformation *found = effect ? effect->FindTransform(transformName) : nullptr;
  if (!found)
    return std::nullopt;
  const themes::effects::TGradientParams params = themes::effects::ReadGradientParams(*found);
  // The renderer's colours hold red, green and blue from the high byte
  // down; platform colours the other way round, without opacity.
  return TEffectGradient{themes::raster::ColorOf(params.Start), themes::raster::ColorOf(params.End), params.Kind};
}

TBRCustomControl::TBRCustomControl(TComponent *owner, const TClassInfo *scriptClass) : TCompositeControl(owner) {
  FIsCustomControl = true;
  if (scriptClass) {
    SetRuntimeClass(scriptClass);
    if (TDynamicClassInfo *built = FindDynamicClassInfo(*scriptClass))
      ++built->LiveInstances;
  }
  CreateObjectProperties();
  CustomControlsManager().AddInstance(this);
  FScripter = CustomControlsManager().GetScripterFor(*this);
  RunScript("Initialize");
}

void TBRCustomControl::CreateObjectProperties() {
  const TClassInfo *cls = RuntimeClass();
  const TDynamicClassInfo *built = cls ? FindDynamicClassInfo(*cls) : nullptr;
  if (!built)
    return;
  for (const TDynamicProperty &declared : built->Properties) {
    if (declared.TypeCode != sptFont && declared.TypeCode != sptStrings)
      continue;
    // A name the base publishes (Font) keeps the base's object.
    const TPropertyInfo *property = cls->FindProperty(declared.Name);
    if (!property || property->Kind != TPropertyKind::pkClass || ObjectOf<component::TPersistent>(*this, declared.Name))
      continue;
    const std::string name = property->Name;
    // Changes made by the script itself were told by its write already.
    const auto changed = [this, name] {
      if (FNesting == 0)
        PropertyChanged(name);
    };
    std::unique_ptr<component::TPersistent> made;
    if (declared.TypeCode == sptFont) {
      // A font of its own values, not the control's themed font.
      auto font = std::make_unique<TBRFont>(nullptr);
      font->OnChange = changed;
      made = std::move(font);
    } else {
      auto list = std::make_unique<TWideStringList>("Strings");
      list->OnChange = changed;
      made = std::move(list);
    }
    SetStoredValue(name, made.get());
    FOwnedObjects.push_back(std::move(made));
  }
}

TBRCustomControl::~TBRCustomControl() {
  CustomControlsManager().RemoveInstance(this);
  FScripter = nullptr;
  if (const TClassInfo *cls = RuntimeClass())
    if (TDynamicClassInfo *built = FindDynamicClassInfo(*cls))
      --built->LiveInstances;
}

void TBRCustomControl::SetCustomPropsInfo(const std::string &value) {
  if (!Loading())
    return;
  FStoredPropNames.clear();
  for (size_t from = 0; from < value.size();) {
    const size_t comma = std::min(value.find(',', from), value.size());
    const std::string entry = value.substr(from, comma - from);
    const size_t colon = entry.find(':');
    if (colon != 0 && !entry.empty())
      FStoredPropNames.push_back(entry.substr(0, colon));
    from = comma + 1;
  }
}

void TBRCustomControl::DefineProperties(component::TFiler &filer) {
  TCompositeControl::DefineProperties(filer);
  const TClassInfo *cls = ClassInfo();
  for (const std::string &name : FStoredPropNames) {
    if (!cls || !cls->FindProperty(name))
      filer.DefineProperty(name, SkipScriptPropertyValue, nullptr, false);
    // The values of a font or list property the class no longer has (or
    // has with another type) are asked for under their whole names.
    for (const char *part : {"Strings", "Color", "Height", "Name", "Size", "Style", "Properties"})
      filer.DefineProperty(name + "." + part, SkipScriptPropertyValue, nullptr, false);
  }
}

std::string TBRCustomControl::ModuleName() const {
  const TCustomControlInfo *info = RegistrationOf(*this);
  if (!info)
    return {};
  std::string name = std::filesystem::path(info->ScriptFile).filename().string();
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string TBRCustomControl::GetCustomPropsInfo() const {
  const TCustomControlInfo *info = RegistrationOf(*this);
  std::string text;
  if (info)
    for (const auto &[name, code] : info->Properties)
      text += (text.empty() ? "" : ",") + name + ":" + std::to_string(code);
  return text;
}

bool TBRCustomControl::LoadDefaults() {
  const TCustomControlInfo *info = RegistrationOf(*this);
  if (!info || !info->ControlClass)
    return false;
  const std::string fileName =
      (std::filesystem::path(info->ScriptFile).parent_path() / (info->ControlClass->Name() + ".default")).string();
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error))
    return false;
  LoadPropertiesFromFile(fileName);
  FHasDefaults = true;
  return true;
}

void TBRCustomControl::LoadPropertiesFromFile(const std::string &fileName) {
  rtl::TFileStream file(fileName, rtl::fmOpenRead);
  rtl::TMemoryStream binary;
  foundation::ObjectTextToBinaryEx(file, binary);
  binary.SetPosition(0);
  component::ReadComponent(binary, *this);
}

bool TBRCustomControl::RunScript(const std::string &routine, const std::vector<TScriptValue> &arguments) {
  const TClassInfo *cls = RuntimeClass();
  if (!FScripter || !cls)
    return false;
  // Self is bound at every entry; only the outermost brings the program
  // up to date.
  FScripter->SetGlobalObject("Self", ScriptObject());
  if (FNesting++ == 0) {
    FScripter->Reload();
    AfterScriptEntry();
  }
  bool done = false;
  if (FScripter->HasRoutine(cls->Name() + "." + routine))
    done = FScripter->Run(cls->Name() + "." + routine, arguments);
  --FNesting;
  FScripter->RemoveGlobalObject("Self");
  if (FNesting > 0)
    FScripter->SetGlobalObject("Self", ScriptObject());
  return done;
}

std::shared_ptr<TScriptObject> TBRCustomControl::ScriptObject() { return MakeControlScriptObject(*this, *this); }

void TBRCustomControl::NotifyPropertyChange(const std::string &name) {
  RunScript("HandlePropertyChange", {TScriptValue(name)});
}

void TBRCustomControl::PropertyChanged(const std::string &name) {
  if (!Loading())
    NotifyPropertyChange(name);
}

void TBRCustomControl::Loaded() {
  FStoredPropNames.clear();
  TCompositeControl::Loaded();
  RunScript("Loaded");
}

void TBRCustomControl::ColorChanged() {
  Invalidate();
  NotifyPropertyChange("Color");
}

void TBRCustomControl::PaddingChanged() {
  TCompositeControl::PaddingChanged();
  NotifyPropertyChange("Padding");
}

void TBRCustomControl::TextChanged() {
  TCompositeControl::TextChanged();
  NotifyPropertyChange("Caption");
}

void TBRCustomControl::FontChanged() {
  TCompositeControl::FontChanged();
  NotifyPropertyChange("Font");
}

void TBRCustomControl::EffectsChanged() {
  TCompositeControl::EffectsChanged();
  NotifyPropertyChange("Effects");
}

bool TBRCustomControl::CanMoveAtDesignTime() const {
  return TCompositeControl::CanMoveAtDesignTime() && !FDisableMoving;
}

bool TBRCustomControl::CanResizeAtDesignTime() const {
  return TCompositeControl::CanResizeAtDesignTime() && !FDisableSizing;
}

TBRControl *TBRCustomControl::GetOwnerControl() {
  if (auto *outer = dynamic_cast<TBRCustomControl *>(DesignParent()))
    return outer->GetOwnerControl();
  return this;
}

void TBRCustomControl::AfterPlacement() {
  TCompositeControl::AfterPlacement();
  RunScript("UpdateAfterPlacement");
}

void TBRCustomControl::PartDeleting(TBRControl &part) {
  TCompositeControl::PartDeleting(part);
  RunScript("PartDeleting", {TScriptValue(MakeControlScriptObject(*this, part))});
}

bool TBRCustomControl::OffersActions() const {
  if (TCompositeControl::OffersActions())
    return true;
  if (IsPreview())
    return false;
  const TCustomControlInfo *info = RegistrationOf(*this);
  return info && !info->ActionCaptions.empty();
}

void TBRCustomControl::ShowInDesigner() {
  TCompositeControl::ShowInDesigner();
  // A Show that shows the control again does not run itself again.
  if (FShowing)
    return;
  FShowing = true;
  try {
    RunScript("Show");
  } catch (...) {
    FShowing = false;
    throw;
  }
  FShowing = false;
}

void TBRCustomControl::ArrangeParts() {
  if (!Loading())
    RunScript("ArrangeParts");
}

void RegisterCustomControlClass() {
  TClassRegistry &registry = TClassRegistry::Instance();
  if (registry.FindClass("TBRCustomControl"))
    return;
  TClassInfo &cls = registry.Register<TBRCustomControl>(
      "TBRCustomControl", registry.FindClass("TCompositeControl"), [](TComponent *owner) -> component::TPersistent * {
        auto *control = new TBRCustomControl(DesignRootOf(owner), nullptr);
        PlaceNewControl(*control, owner);
        return control;
      });
  TPropertyInfo module;
  module.Name = "ModuleName";
  module.Kind = TPropertyKind::pkString;
  module.Get = [](const component::TPersistent &o) {
    return TValue(static_cast<const TBRCustomControl &>(o).ModuleName());
  };
  module.Set = [](component::TPersistent &, const TValue &) {};
  module.Stored = [](const component::TPersistent &) { return false; };
  cls.AddProperty(std::move(module));
  AddProperty(cls, "IsCustomControl", TPropertyKind::pkBoolean, &TBRCustomControl::IsCustomControl,
              &TBRCustomControl::SetIsCustomControl);
  // Written from the registration just before the control is; reading it
  // back changes nothing.
  AddProperty(cls, "CustomPropsInfo", TPropertyKind::pkString, &TBRCustomControl::GetCustomPropsInfo,
              &TBRCustomControl::SetCustomPropsInfo);
  AddProperty(cls, "DisableMoving", TPropertyKind::pkBoolean, &TBRCustomControl::DisableMoving,
              &TBRCustomControl::SetDisableMoving)
      .HasDefault = true;
  AddProperty(cls, "DisableSizing", TPropertyKind::pkBoolean, &TBRCustomControl::DisableSizing,
              &TBRCustomControl::SetDisableSizing)
      .HasDefault = true;
  AddProperty(cls, "HTMLHeader", TPropertyKind::pkString, &TBRCustomControl::HTMLHeader,
              &TBRCustomControl::SetHTMLHeader);
  const component::TEnumInfo *horizontal = registry.FindEnum("THorizontalPlacement");
  const component::TEnumInfo *vertical = registry.FindEnum("TVerticalPlacement");
  AddProperty(cls, "HorizontalPlacement", TPropertyKind::pkEnum, &TBRControl::HorizontalPlacement,
              &TBRControl::SetHorizontalPlacement, horizontal)
      .HasDefault = true;
  AddProperty(cls, "VerticalPlacement", TPropertyKind::pkEnum, &TBRControl::VerticalPlacement,
              &TBRControl::SetVerticalPlacement, vertical)
      .HasDefault = true;
  TPropertyInfo &visible =
      AddProperty(cls, "Visible", TPropertyKind::pkBoolean, &TBRCustomControl::Visible, &TBRCustomControl::SetVisible);
  visible.HasDefault = true;
  visible.Default = 1;
  HideProperties("TBRCustomControl", {"HTMLHeader", "IsCustomControl", "DisableMoving", "DisableSizing"});
}

} // namespace bravel::controls
