#include "controls/DynamicClasses.h"

#include "controls/ControlStyle.h"
#include "controls/CustomControl.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <memory>

namespace bravel::controls {

using component::TClassInfo;
using component::TClassRegistry;
using component::TPersistent;
using component::TPropertyInfo;
using component::TPropertyKind;
using component::TValue;

namespace {

std::vector<std::unique_ptr<TDynamicClassInfo>> &BuiltClasses() {
  static std::vector<std::unique_ptr<TDynamicClassInfo>> classes;
  return classes;
}

void Notify(TPersistent &object, const std::string &name) {
  if (auto *control = dynamic_cast<TBRCustomControl *>(&object))
    control->PropertyChanged(name);
}

TValue EmptyValue(int32_t code) {
  switch (code) {
  case sptString:
  case sptPicture:
  case sptDataField:
  case sptEvent:
    return std::string();
  case sptDouble:
    return static_cast<long double>(0);
  default:
    return int64_t(0);
  }
}

TPropertyKind KindOf(int32_t code) {
  switch (code) {
  case sptString:
  case sptPicture:
  case sptDataField:
    return TPropertyKind::pkString;
  case sptDouble:
    return TPropertyKind::pkFloat;
  case sptBoolean:
    return TPropertyKind::pkBoolean;
  case sptEvent:
    return TPropertyKind::pkMethod;
  default:
    return TPropertyKind::pkInteger;
  }
}

// A declared property over the instance's value store, or for a colour
// over the control's themed value of its name, as decimal text.
TPropertyInfo PropertyFor(const TDynamicProperty &declared) {
  TPropertyInfo info;
  info.Name = declared.Name;
  info.Kind = KindOf(declared.TypeCode);
  const std::string name = declared.Name;
  const int32_t code = declared.TypeCode;
  if (code == sptColor) {
    info.Get = [name](const TPersistent &object) -> TValue {
      const auto *control = dynamic_cast<const TBRControl *>(&object);
      const TWebControlThemedProperties *themed = control ? control->FindThemedProperties() : nullptr;
      int64_t value = 0;
      if (themed && !rtl::TryStrToInt64(themed->GetValue(name), value))
        value = 0;
      return value;
    };
    info.Set = [name](TPersistent &object, const TValue &value) {
      if (auto *control = dynamic_cast<TBRControl *>(&object))
        control->ThemedProperties().SetValue(name, std::to_string(std::get<int64_t>(value)));
      Notify(object, name);
    };
  } else {
    const TValue empty = EmptyValue(code);
    info.Get = [name, empty](const TPersistent &object) { return object.StoredValue(name, empty); };
    info.Set = [name, code](TPersistent &object, const TValue &value) {
      TValue stored = value;
      // Integers are 32-bit slots, Booleans one byte.
      if (code == sptInteger || code == sptEnumeration)
        stored = int64_t(int32_t(std::get<int64_t>(value)));
      else if (code == sptBoolean)
        stored = int64_t(std::get<int64_t>(value) != 0);
      object.SetStoredValue(name, stored);
      if (code != sptEvent)
        Notify(object, name);
    };
  }
  // Integers, Booleans, colours and enumerations have no default: their
  // values are always written.
  info.HasDefault = false;
  return info;
}

bool Contains(const std::vector<std::string> &names, const std::string &name) {
  return std::any_of(names.begin(), names.end(), [&name](const std::string &n) { return rtl::SameText(n, name); });
}

} // namespace

int32_t ScriptPropertyTypeCode(const std::string &typeName, bool isEnumeration) {
  static const struct {
    const char *Name;
    int32_t Code;
  } names[] = {{"Integer", sptInteger}, {"Longint", sptInteger}, {"Word", sptInteger},  {"Byte", sptInteger},
               {"String", sptString},   {"Double", sptDouble},   {"Boolean", sptBoolean}, {"TColor", sptColor},
               {"TPicture", sptPicture}, {"TDataField", sptDataField}, {"TFont", sptFont}, {"TStrings", sptStrings}};
  for (const auto &entry : names)
    if (rtl::SameText(typeName, entry.Name))
      return entry.Code;
  return isEnumeration ? sptEnumeration : sptUnknown;
}

int32_t ScriptPropertySlotSize(int32_t typeCode) {
  switch (typeCode) {
  case sptColor:
  case sptUnknown:
    return 0;
  case sptDouble:
  case sptEvent:
    return 8;
  case sptBoolean:
    return 1;
  default:
    return 4;
  }
}

const TClassInfo &CreateDynamicClass(const TClassInfo &base, const std::string &className,
                                     const std::vector<TDeclaredProperty> &declarations,
                                     const std::vector<std::string> &enumerations,
                                     const std::vector<std::string> &eventTypes, TDynamicInstanceMaker make) {
  auto holder = std::make_shared<const TClassInfo *>(nullptr);
  TClassInfo &cls = TClassRegistry::Instance().Declare(
      className, base, [holder, make](component::TComponent *owner) { return make(owner, **holder); });
  if (!*holder)
    *holder = &cls;
  if (TDynamicClassInfo *built = FindDynamicClassInfo(cls))
    return *built->Class;
  auto info = std::make_unique<TDynamicClassInfo>();
  info->Class = &cls;
  for (const TDeclaredProperty &declaration : declarations) {
    TDynamicProperty property;
    property.Name = declaration.Name;
    property.TypeName = declaration.TypeName;
    if (declaration.Kind == 0) {
      property.TypeCode = ScriptPropertyTypeCode(declaration.TypeName, Contains(enumerations, declaration.TypeName));
      // Font and list values need objects of their own in every instance;
      // they are not built yet and are left out like an unknown type.
      if (property.TypeCode == sptUnknown || property.TypeCode == sptFont || property.TypeCode == sptStrings)
        continue;
    } else if (Contains(eventTypes, declaration.TypeName)) {
      property.TypeCode = sptEvent;
    } else {
      continue;
    }
    property.Size = ScriptPropertySlotSize(property.TypeCode);
    property.Offset = info->InstanceSize;
    info->InstanceSize += property.Size;
    // A class declared again in this process keeps the properties it had;
    // a declaration never replaces a property of the base.
    if (!cls.FindProperty(property.Name))
      cls.AddProperty(PropertyFor(property));
    info->Properties.push_back(std::move(property));
  }
  BuiltClasses().push_back(std::move(info));
  return cls;
}

TDynamicClassInfo *FindDynamicClassInfo(const TClassInfo &cls) {
  for (const auto &info : BuiltClasses())
    if (info->Class == &cls)
      return info.get();
  return nullptr;
}

bool FreeDynamicClass(const TClassInfo &cls) {
  auto &classes = BuiltClasses();
  const auto found =
      std::find_if(classes.begin(), classes.end(), [&cls](const auto &info) { return info->Class == &cls; });
  if (found == classes.end() || (*found)->LiveInstances > 0)
    return false;
  classes.erase(found);
  return true;
}

} // namespace bravel::controls
