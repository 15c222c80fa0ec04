#include "controls/DynamicClasses.h"

#include "controls/ControlStyle.h"
#include "controls/CustomControl.h"
#include "controls/ListControls.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <typeindex>

namespace bravel::controls {

using component::TClassInfo;
using component::TClassRegistry;
using component::TPersistent;
using component::TPropertyInfo;
using component::TPropertyKind;
using component::TValue;
using component::TValueKind;

namespace {

TServerEventRegistration &ServerEventRegistration() {
  static TServerEventRegistration registration;
  return registration;
}

// The server events already handed on, as "CLASS.EVENT" in upper case.
std::set<std::string> &RegisteredServerEvents() {
  static std::set<std::string> registered;
  return registered;
}

void RegisterServerEvent(const TClassInfo &cls, const std::string &eventName) {
  if (!ServerEventRegistration())
    return;
  if (RegisteredServerEvents().insert(rtl::UpperCase(cls.Name() + "." + eventName)).second)
    ServerEventRegistration()(cls.Name(), eventName);
}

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

// Whether a stored value of that kind reads into a property of the code.
bool FitsType(int32_t code, TValueKind kind) {
  const bool integer =
      kind == TValueKind::vaInt8 || kind == TValueKind::vaInt16 || kind == TValueKind::vaInt32 || kind == TValueKind::vaInt64;
  const bool text = kind == TValueKind::vaString || kind == TValueKind::vaLString || kind == TValueKind::vaUTF8String ||
                    kind == TValueKind::vaWString;
  switch (code) {
  case sptString:
  case sptPicture:
  case sptDataField:
  case sptEvent:
    return text || kind == TValueKind::vaIdent || kind == TValueKind::vaNil;
  case sptDouble:
    return integer || kind == TValueKind::vaExtended || kind == TValueKind::vaSingle ||
           kind == TValueKind::vaDate;
  case sptBoolean:
    return kind == TValueKind::vaFalse || kind == TValueKind::vaTrue || integer;
  case sptFont:
  case sptStrings:
    // Their values travel as the object's own (Name.Strings): a plain
    // value under the name is one of another type.
    return false;
  default:
    return integer || kind == TValueKind::vaIdent;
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
  } else if (code == sptFont || code == sptStrings) {
    // The slot refers to the object the control made for it (a font or a
    // list of texts); a slot still empty, or holding the object of the
    // other type (the script changed the type), reads as none.
    info.Kind = TPropertyKind::pkClass;
    info.Class = TClassRegistry::Instance().ClassOf(code == sptFont ? std::type_index(typeid(TBRFont))
                                                                     : std::type_index(typeid(TWideStringList)));
    info.Get = [name, code](const TPersistent &object) -> TValue {
      const TValue value = object.StoredValue(name, static_cast<TPersistent *>(nullptr));
      auto *const *stored = std::get_if<TPersistent *>(&value);
      TPersistent *held = stored ? *stored : nullptr;
      const bool fits = code == sptFont ? dynamic_cast<TBRFont *>(held) != nullptr
                                        : dynamic_cast<TWideStringList *>(held) != nullptr;
      return fits ? held : static_cast<TPersistent *>(nullptr);
    };
  } else {
    const TValue empty = EmptyValue(code);
    // A value stored while the property had another type reads as empty.
    info.Get = [name, empty](const TPersistent &object) {
      TValue value = object.StoredValue(name, empty);
      return value.index() == empty.index() ? value : empty;
    };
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
  // A value stored while the property had another type (the script
  // changed it) is skipped.
  info.Read = [code](TPersistent &, component::TBinaryReader &reader) {
    if (FitsType(code, TValueKind(reader.PeekKindByte())))
      return false;
    SkipScriptPropertyValue(reader);
    return true;
  };
  // Integers, Booleans, colours and enumerations have no default: their
  // values are always written.
  info.HasDefault = false;
  return info;
}

bool Contains(const std::vector<std::string> &names, const std::string &name) {
  return std::any_of(names.begin(), names.end(), [&name](const std::string &n) { return rtl::SameText(n, name); });
}

// The properties this unit added to each class, by upper-case name: a
// class built again updates them in place (the registry keeps a class's
// properties for the process).
std::map<const TClassInfo *, std::map<std::string, TPropertyInfo *>> &AddedProperties() {
  static std::map<const TClassInfo *, std::map<std::string, TPropertyInfo *>> added;
  return added;
}

// The kept declarations into the record and the class: a property added
// before takes the declaration's type; one no longer declared is written
// no more and its name goes to retired.
void ApplyDeclarations(TClassInfo &cls, TDynamicClassInfo &info, const std::vector<TDeclaredProperty> &declarations,
                       const std::vector<std::string> &enumerations, const std::vector<std::string> &eventTypes,
                       std::vector<std::string> *retired) {
  std::map<std::string, TPropertyInfo *> &added = AddedProperties()[&cls];
  std::set<std::string> kept;
  for (const TDeclaredProperty &declaration : declarations) {
    TDynamicProperty property;
    property.Name = declaration.Name;
    property.TypeName = declaration.TypeName;
    if (declaration.Kind == 0) {
      property.TypeCode = ScriptPropertyTypeCode(declaration.TypeName, Contains(enumerations, declaration.TypeName));
      if (property.TypeCode == sptUnknown)
        continue;
    } else if (Contains(eventTypes, declaration.TypeName)) {
      property.TypeCode = sptEvent;
      property.Event = declaration.Event;
      property.ServerSide = declaration.Kind == 2;
      if (property.ServerSide)
        RegisterServerEvent(cls, property.Name);
    } else {
      continue;
    }
    property.Size = ScriptPropertySlotSize(property.TypeCode);
    property.Offset = info.InstanceSize;
    info.InstanceSize += property.Size;
    // A declaration never replaces a property of the base.
    const std::string key = rtl::UpperCase(property.Name);
    if (const auto found = added.find(key); found != added.end()) {
      const std::string name = found->second->Name;
      *found->second = PropertyFor(property);
      found->second->Name = name;
    } else if (!cls.FindProperty(property.Name)) {
      added[key] = &cls.AddProperty(PropertyFor(property));
    }
    kept.insert(key);
    info.Properties.push_back(std::move(property));
  }
  for (auto &[key, addedProperty] : added)
    if (!kept.count(key)) {
      addedProperty->Stored = [](const TPersistent &) { return false; };
      if (retired)
        retired->push_back(addedProperty->Name);
    }
}

} // namespace

// Past one stored value of the kinds script properties are written in.
void SkipScriptPropertyValue(component::TBinaryReader &reader) {
  // A kind beyond the table is refused as the reader refuses it.
  switch (TValueKind(reader.PeekKindByte())) {
  case TValueKind::vaInt8:
  case TValueKind::vaInt16:
  case TValueKind::vaInt32:
  case TValueKind::vaInt64:
    reader.ReadInteger();
    return;
  case TValueKind::vaString:
  case TValueKind::vaLString:
  case TValueKind::vaUTF8String:
  case TValueKind::vaIdent:
    reader.ReadIdentOrString();
    return;
  case TValueKind::vaWString:
    reader.ReadKindByte();
    reader.ReadWideString();
    return;
  case TValueKind::vaExtended:
    reader.ReadKindByte();
    reader.ReadExtended();
    return;
  case TValueKind::vaSingle:
    reader.ReadKindByte();
    reader.ReadSingle();
    return;
  case TValueKind::vaDate:
    reader.ReadKindByte();
    reader.ReadDouble();
    return;
  case TValueKind::vaCurrency:
    reader.ReadKindByte();
    reader.ReadInt64();
    return;
  case TValueKind::vaFalse:
  case TValueKind::vaTrue:
  case TValueKind::vaNil:
  case TValueKind::vaNull:
    reader.ReadKindByte();
    return;
  case TValueKind::vaList:
    // A list's lines (Lines.Strings), or a font's own values.
    reader.ReadKindByte();
    while (!reader.EndOfList())
      SkipScriptPropertyValue(reader);
    reader.ReadListEnd();
    return;
  case TValueKind::vaSet:
    // A font's style.
    reader.ReadKindByte();
    while (!reader.ReadShortString().empty()) {
    }
    return;
  case TValueKind::vaBinary:
  case TValueKind::vaCollection:
    break;
  }
  throw rtl::EReadError(component::msg::InvalidPropertyValue);
}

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
  ApplyDeclarations(cls, *info, declarations, enumerations, eventTypes, nullptr);
  BuiltClasses().push_back(std::move(info));
  return cls;
}

TDynamicClassInfo &RebuildDynamicClass(const TClassInfo &cls, const std::vector<TDeclaredProperty> &declarations,
                                       const std::vector<std::string> &enumerations,
                                       const std::vector<std::string> &eventTypes, std::vector<std::string> &retired) {
  auto info = std::make_unique<TDynamicClassInfo>();
  info->Class = &cls;
  // Classes declared at run time belong to their builders: their property
  // list is this builder's to change.
  ApplyDeclarations(const_cast<TClassInfo &>(cls), *info, declarations, enumerations, eventTypes, &retired);
  auto &classes = BuiltClasses();
  const auto found =
      std::find_if(classes.begin(), classes.end(), [&cls](const auto &built) { return built->Class == &cls; });
  if (found == classes.end()) {
    classes.push_back(std::move(info));
    return *classes.back();
  }
  // The live instances are the new record's.
  info->LiveInstances = (*found)->LiveInstances;
  *found = std::move(info);
  return **found;
}

TDynamicClassInfo *FindDynamicClassInfo(const TClassInfo &cls) {
  for (const auto &info : BuiltClasses())
    if (info->Class == &cls)
      return info.get();
  return nullptr;
}

const TDynamicProperty *FindDynamicEvent(const TClassInfo &cls, std::string_view name) {
  for (const TClassInfo *c = &cls; c; c = c->Parent())
    if (const TDynamicClassInfo *info = FindDynamicClassInfo(*c)) {
      for (const TDynamicProperty &property : info->Properties)
        if (property.TypeCode == sptEvent && rtl::SameText(property.Name, name))
          return &property;
      return nullptr;
    }
  return nullptr;
}

void SetServerEventRegistration(TServerEventRegistration registration) {
  ServerEventRegistration() = std::move(registration);
  RegisteredServerEvents().clear();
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
