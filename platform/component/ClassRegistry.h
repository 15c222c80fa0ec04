// The reflection registry: classes by name with their ancestors, published
// properties, enumerations and sets, published methods, and classes
// declared at run time. Streaming, the object inspector, the designers, the
// control registry and scripts all ask it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

namespace bravel::rtl {
struct TFormatSettings;
}

namespace bravel::component {

class TComponent;
class TPersistent;

// What a published property holds.
enum class TPropertyKind : uint8_t {
  pkInteger,   // int64 value, written in the smallest integer kind
  pkInt64,     // likewise
  pkFloat,     // Extended
  pkSingle,    // Single
  pkCurrency,  // the amount multiplied by 10000, as an int64
  pkDateTime,  // days from 1899-12-30
  pkString,    // UTF-8
  pkWideString,// UTF-8 in memory, UTF-16 in the stream
  pkBoolean,
  pkEnum,      // ordinal; stored by name
  pkSet,       // bit n for ordinal n; stored by member names
  pkClass,     // an owned sub-object (a font, a collection); written as Name.Property
  pkComponent, // a reference to another component, stored by name
  pkMethod,    // an event: the name of its handler
};

// A property value: ordinals, currency and booleans as int64, floats as long
// double, texts and handler names as strings, objects as pointers.
using TValue = std::variant<int64_t, long double, std::string, TPersistent *>;

// An enumeration type by name with its value names in ordinal order; also
// the member type of a set.
struct TEnumInfo {
  std::string Name;
  std::vector<std::string> Values;
  // Replaces the look-up by name when set (older names of a stored type).
  std::function<int(std::string_view)> FromName = nullptr;
  // The ordinal of a value name (ignoring ASCII case), -1 when none.
  int ValueOf(std::string_view name) const;
};

class TClassInfo;
class TBinaryReader;

// One published property.
struct TPropertyInfo {
  std::string Name;
  TPropertyKind Kind = TPropertyKind::pkInteger;
  const TEnumInfo *Enum = nullptr;   // pkEnum, pkSet
  const TClassInfo *Class = nullptr; // pkClass, pkComponent
  std::function<TValue(const TPersistent &)> Get;
  std::function<void(TPersistent &, const TValue &)> Set; // empty for pkClass
  // Ordinals equal to the default are not written; without one they always are.
  bool HasDefault = false;
  int64_t Default = 0;
  // Written only while this answers true (empty: always).
  std::function<bool(const TPersistent &)> Stored;
  // Asked first when the reader meets the property, with the reader at the
  // value's kind byte: true when it has read (or skipped) the value itself,
  // as a property does for a value kind of its older form.
  std::function<bool(TPersistent &, TBinaryReader &)> Read;
};

// A published method: an event handler found by name.
struct TMethodInfo {
  std::string Name;
  std::function<void(TPersistent &self, TPersistent *sender)> Call;
};

// A registered class.
class TClassInfo {
public:
  using TFactory = std::function<TPersistent *(TComponent *owner)>;

  TClassInfo(std::string name, const TClassInfo *parent, TFactory factory)
      : FName(std::move(name)), FParent(parent), FFactory(std::move(factory)) {}

  const std::string &Name() const { return FName; }
  const TClassInfo *Parent() const { return FParent; }
  bool InheritsFrom(const TClassInfo &other) const;
  bool RuntimeDeclared() const { return FRuntime; }

  // A new instance owned by owner (nullptr for none); nullptr for a class
  // that cannot be created.
  TPersistent *Create(TComponent *owner) const;

  TPropertyInfo &AddProperty(TPropertyInfo property);
  // A property kept in the instance's own value store, for classes declared
  // at run time.
  TPropertyInfo &AddStoredValueProperty(std::string name, TPropertyKind kind, const TEnumInfo *enumInfo = nullptr);
  // The property by name (ignoring ASCII case), searched from this class up.
  const TPropertyInfo *FindProperty(std::string_view name) const;
  // Every property, the ancestors' first, each class's in declaration order;
  // a property published again by a descendant keeps its first place.
  std::vector<const TPropertyInfo *> Properties() const;

  void AddMethod(std::string name, std::function<void(TPersistent &, TPersistent *)> call);
  const TMethodInfo *FindMethod(std::string_view name) const;

private:
  friend class TClassRegistry;
  std::string FName;
  const TClassInfo *FParent;
  TFactory FFactory;
  bool FRuntime = false;
  std::vector<std::unique_ptr<TPropertyInfo>> FProperties;
  std::vector<TMethodInfo> FMethods;
};

// The registry of classes and enumerations. Filled during start-up
// (RegisterComponentClasses and each library's own registration call),
// never by static initialisers. Main thread only.
class TClassRegistry {
public:
  static TClassRegistry &Instance();

  // Registers the C++ class T under name; registering the same class again
  // answers the first registration.
  template <class T>
  TClassInfo &Register(std::string name, const TClassInfo *parent, TClassInfo::TFactory factory) {
    return Add(std::type_index(typeid(T)), std::move(name), parent, std::move(factory));
  }
  // A class made at run time: instances are the parent's, with the new
  // class's properties in their value store.
  TClassInfo &Declare(std::string name, const TClassInfo &parent);
  // The same with a factory of its own (for classes whose instances must
  // know their class while they are made); a name declared before answers
  // that class unchanged.
  TClassInfo &Declare(std::string name, const TClassInfo &parent, TClassInfo::TFactory factory);

  const TClassInfo *FindClass(std::string_view name) const;
  // The class of an instance: its run-time class, else its C++ class's.
  const TClassInfo *ClassOf(const TPersistent &instance) const;
  const TClassInfo *ClassOf(std::type_index type) const;

  TEnumInfo &RegisterEnum(std::string name, std::vector<std::string> values);
  const TEnumInfo *FindEnum(std::string_view name) const;

private:
  TClassInfo &Add(std::type_index type, std::string name, const TClassInfo *parent, TClassInfo::TFactory factory);
  std::vector<std::unique_ptr<TClassInfo>> FClasses;
  std::map<std::type_index, TClassInfo *> FByType;
  std::vector<std::unique_ptr<TEnumInfo>> FEnums;
};

// A published property's value as text, for lists of settings and hints:
// integers in decimal; enumerations and booleans by their value names; sets
// as their member names in ascending order joined by ","; floats, currency
// and date-times as float text with the given settings (the user's, by the
// caller); texts unchanged; a font (a class named "TFont" or derived from
// it) as name, ";", size, ";" and style names joined by ","; a string list
// (a class named "TStrings" or "TTntStrings", or derived from one) as its
// "Text"; other objects, component references and events as the empty text.
// With withType and a non-empty text, ":" and the property's type name
// follow (Integer, Int64, Extended, Single, Currency, TDateTime, String,
// WideString, Boolean, the enumeration's or set member's name, the class's
// name). Main thread.
void GetPropertyAsText(const TPersistent &object, const TPropertyInfo &property, bool withType,
                       std::string &text, const rtl::TFormatSettings &settings);

// The type name GetPropertyAsText writes after a value; empty for methods.
std::string PropertyTypeName(const TPropertyInfo &property);

// Registers the model's own classes (TPersistent, TComponent, TCollection,
// TCollectionItem). Part of start-up; repeating it does nothing.
void RegisterComponentClasses();

namespace detail {
template <class V> TValue ToValue(const V &v) {
  if constexpr (std::is_same_v<V, std::string>)
    return v;
  else if constexpr (std::is_floating_point_v<V>)
    return static_cast<long double>(v);
  else if constexpr (std::is_pointer_v<V>)
    return static_cast<TPersistent *>(v);
  else
    return static_cast<int64_t>(v);
}
template <class V> V FromValue(const TValue &value) {
  if constexpr (std::is_same_v<V, std::string>)
    return std::get<std::string>(value);
  else if constexpr (std::is_floating_point_v<V>)
    return static_cast<V>(std::get<long double>(value));
  else if constexpr (std::is_pointer_v<V>)
    return dynamic_cast<V>(std::get<TPersistent *>(value));
  else
    return static_cast<V>(std::get<int64_t>(value));
}
} // namespace detail

// A published property over a getter and a setter of class C.
template <class C, class R, class A>
TPropertyInfo &AddProperty(TClassInfo &cls, std::string name, TPropertyKind kind, R (C::*get)() const,
                           void (C::*set)(A), const TEnumInfo *enumInfo = nullptr) {
  using V = std::decay_t<A>;
  TPropertyInfo info;
  info.Name = std::move(name);
  info.Kind = kind;
  info.Enum = enumInfo;
  info.Get = [get](const TPersistent &o) { return detail::ToValue<V>((static_cast<const C &>(o).*get)()); };
  info.Set = [set](TPersistent &o, const TValue &v) { (static_cast<C &>(o).*set)(detail::FromValue<V>(v)); };
  return cls.AddProperty(std::move(info));
}

// A published sub-object (a font, a collection) owned by the instance.
template <class C, class O>
TPropertyInfo &AddObjectProperty(TClassInfo &cls, std::string name, const TClassInfo &objectClass, O *(C::*get)() const) {
  TPropertyInfo info;
  info.Name = std::move(name);
  info.Kind = TPropertyKind::pkClass;
  info.Class = &objectClass;
  info.Get = [get](const TPersistent &o) { return TValue(static_cast<TPersistent *>((static_cast<const C &>(o).*get)())); };
  return cls.AddProperty(std::move(info));
}

} // namespace bravel::component
