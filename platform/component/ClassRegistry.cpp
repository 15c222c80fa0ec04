// The reflection registry and the model's own classes.
#include "platform/component/ClassRegistry.h"

#include "platform/component/Component.h"
#include "platform/component/Persistent.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cassert>

namespace bravel::component {

// Keeps run-time descriptions of classes, properties, methods and enumerations, and turns property
// values into text. The single TClassRegistry owns the class records, and each record points to
// its parent, so a parent must be registered before its descendants. Lookups by name start at the
// class itself and climb that chain, which lets a descendant's entry hide its ancestor's. Classes
// with a C++ type of their own are entered by Add and found by type; those made by Declare have no
// type entry and are known through the instance's RuntimeClass. GetPropertyAsText reads a value
// through the property's accessor and formats it by the property's kind.
int TEnumInfo::ValueOf(std::string_view name) const {
  if (FromName)
    return FromName(name);
  for (size_t i = 0; i < Values.size(); ++i)
    if (rtl::SameText(Values[i], name))
      return int(i);
  return -1;
}

// Compares records by address, not by name. A class counts as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo &other) const {
  for (const TClassInfo *c = this; c; c = c->FParent)
    if (c == &other)
      return true;
  return false;
}

// Returns null for a class without a factory, so callers must check.
TPersistent *TClassInfo::Create(TComponent *owner) const {
  if (!FFactory)
    return nullptr;
  TPersistent *instance = FFactory(owner);
  if (FRuntime)
    instance->SetRuntimeClass(this);
  return instance;
}

TPropertyInfo &TClassInfo::AddProperty(TPropertyInfo property) {
  // A descendant may publish an ancestor's property again with accessors of
  // its own; one class declares a name once.
  assert(std::none_of(FProperties.begin(), FProperties.end(),
                      [&](const auto &p) { return rtl::SameText(p->Name, property.Name); }) &&
         "published property declared twice");
  // Held by unique_ptr, so the returned reference and the pointers given out by FindProperty stay
  // valid when the list grows.
  FProperties.push_back(std::make_unique<TPropertyInfo>(std::move(property)));
  return *FProperties.back();
}

// Publishes a property with no C++ member behind it: the value lives in the object under the
// property's name, and reading one that was never set is given the empty value of its kind. The
// enumInfo pointer is kept, so that record must outlive the class.
TPropertyInfo &TClassInfo::AddStoredValueProperty(std::string name, TPropertyKind kind, const TEnumInfo *enumInfo) {
  TPropertyInfo info;
  info.Name = name;
  info.Kind = kind;
  info.Enum = enumInfo;
  // The default must hold the variant alternative that belongs to the kind, because
  // GetPropertyAsText takes it out with std::get, which throws on any other. The casts below pick
  // that alternative.
  TValue empty;
  switch (kind) {
  case TPropertyKind::pkFloat:
  case TPropertyKind::pkSingle:
  case TPropertyKind::pkDateTime:
    empty = static_cast<long double>(0);
    break;
  case TPropertyKind::pkString:
  case TPropertyKind::pkWideString:
  case TPropertyKind::pkMethod:
    empty = std::string();
    break;
  case TPropertyKind::pkClass:
  case TPropertyKind::pkComponent:
    empty = static_cast<TPersistent *>(nullptr);
    break;
  case TPropertyKind::pkInteger:
  case TPropertyKind::pkInt64:
  case TPropertyKind::pkCurrency:
  case TPropertyKind::pkBoolean:
  case TPropertyKind::pkEnum:
  case TPropertyKind::pkSet:
    empty = int64_t(0);
    break;
  }
  // Both accessors capture by copy, since they outlive this call and its locals.
  info.Get = [name, empty](const TPersistent &o) { return o.StoredValue(name, empty); };
  info.Set = [name](TPersistent &o, const TValue &v) { o.SetStoredValue(name, v); };
  return AddProperty(std::move(info));
}

const TPropertyInfo *TClassInfo::FindProperty(std::string_view name) const {
  for (const TClassInfo *c = this; c; c = c->FParent)
    for (const auto &property : c->FProperties)
      if (rtl::SameText(property->Name, name))
        return property.get();
  return nullptr;
}

// Lists ancestors' properties first. If a parent publishes A and B and its child B and C, the
// result is A, the child's B, then C.
std::vector<const TPropertyInfo *> TClassInfo::Properties() const {
  std::vector<const TClassInfo *> chain;
  for (const TClassInfo *c = this; c; c = c->FParent)
    chain.push_back(c);
  // A property published again further down keeps the ancestor's place in
  // the order and takes the descendant's accessors.
  std::vector<const TPropertyInfo *> all;
  // Walks from the root down, so that the most derived publication is the last to replace an
  // entry.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto &property : (*it)->FProperties) {
      auto same = std::find_if(all.begin(), all.end(),
                               [&](const TPropertyInfo *p) { return rtl::SameText(p->Name, property->Name); });
      if (same != all.end())
        *same = property.get();
      else
        all.push_back(property.get());
    }
  return all;
}

void TClassInfo::AddMethod(std::string name, std::function<void(TPersistent &, TPersistent *)> call) {
  // FindMethod also searches the ancestors, so unlike a property, a method may not be published
  // again by a descendant.
  assert(!FindMethod(name) && "published method declared twice");
  FMethods.push_back({std::move(name), std::move(call)});
}

const TMethodInfo *TClassInfo::FindMethod(std::string_view name) const {
  for (const TClassInfo *c = this; c; c = c->FParent)
    for (const auto &method : c->FMethods)
      if (rtl::SameText(method.Name, name))
        return &method;
  return nullptr;
}

// Built on first use, so registrations that run during static initialization find it ready
// whatever their order.
TClassRegistry &TClassRegistry::Instance() {
  static TClassRegistry registry;
  return registry;
}

TClassInfo &TClassRegistry::Add(std::type_index type, std::string name, const TClassInfo *parent,
                                TClassInfo::TFactory factory) {
  // Registering a type again returns the first record; the new name, parent and factory are
  // ignored.
  if (auto found = FByType.find(type); found != FByType.end())
    return *found->second;
  assert(!FindClass(name) && "two classes registered under one name");
  FClasses.push_back(std::make_unique<TClassInfo>(std::move(name), parent, std::move(factory)));
  FByType[type] = FClasses.back().get();
  return *FClasses.back();
}

// Makes a class that exists only at run time, creating its instances with the parent's factory.
// Declaring the name again returns the existing record with its first parent, while a name held by
// a class from Add fails the assertion.
TClassInfo &TClassRegistry::Declare(std::string name, const TClassInfo &parent) {
  if (TClassInfo *found = const_cast<TClassInfo *>(FindClass(name)); found && found->FRuntime)
    return *found;
  assert(!FindClass(name) && "two classes registered under one name");
  // The factory is copied now, so one given to the parent later would not reach this class.
  // FByType is left alone, so a lookup by type still finds the C++ class.
  FClasses.push_back(std::make_unique<TClassInfo>(std::move(name), &parent, parent.FFactory));
  FClasses.back()->FRuntime = true;
  return *FClasses.back();
}

// Works as the overload above, but with a factory of its own for classes that the parent's cannot
// build. On a repeated declaration the new factory is ignored.
TClassInfo &TClassRegistry::Declare(std::string name, const TClassInfo &parent, TClassInfo::TFactory factory) {
  if (TClassInfo *found = const_cast<TClassInfo *>(FindClass(name)); found && found->FRuntime)
    return *found;
  assert(!FindClass(name) && "two classes registered under one name");
  FClasses.push_back(std::make_unique<TClassInfo>(std::move(name), &parent, std::move(factory)));
  FClasses.back()->FRuntime = true;
  return *FClasses.back();
}

const TClassInfo *TClassRegistry::FindClass(std::string_view name) const {
  for (const auto &cls : FClasses)
    if (rtl::SameText(cls->Name(), name))
      return cls.get();
  return nullptr;
}

const TClassInfo *TClassRegistry::ClassOf(const TPersistent &instance) const {
  // Asked first, because typeid can tell only the C++ type, which a declared class may share with
  // its parent.
  if (instance.RuntimeClass())
    return instance.RuntimeClass();
  return ClassOf(std::type_index(typeid(instance)));
}

// Matches the exact type only: an unregistered descendant of a registered class gives null, not
// its ancestor's record.
const TClassInfo *TClassRegistry::ClassOf(std::type_index type) const {
  const auto found = FByType.find(type);
  return found == FByType.end() ? nullptr : found->second;
}

// The first registration of a name wins; values passed by a later call are dropped, and the caller
// gets the earlier record.
TEnumInfo &TClassRegistry::RegisterEnum(std::string name, std::vector<std::string> values) {
  for (const auto &e : FEnums)
    if (rtl::SameText(e->Name, name))
      return *e;
  FEnums.push_back(std::make_unique<TEnumInfo>(TEnumInfo{std::move(name), std::move(values)}));
  return *FEnums.back();
}

const TEnumInfo *TClassRegistry::FindEnum(std::string_view name) const {
  for (const auto &e : FEnums)
    if (rtl::SameText(e->Name, name))
      return e.get();
  return nullptr;
}

namespace {

// The ascending member names of a set value, joined by ",".
std::string SetText(const TEnumInfo &members, int64_t value) {
  std::string text;
  // Bit n stands for the member at index n: with members a, b and c, the value 5 gives "a,c". Bits
  // without a name, or from 32 up, are left out.
  for (size_t bit = 0; bit < members.Values.size() && bit < 32; ++bit) {
    if (!(uint64_t(value) >> bit & 1))
      continue;
    if (!text.empty())
      text += ',';
    text += members.Values[bit];
  }
  return text;
}

// Goes by class name along the parent chain, so this code needs no C++ type for the classes it
// asks about. A null class gives false.
bool IsA(const TClassInfo *cls, std::initializer_list<std::string_view> names) {
  for (; cls; cls = cls->Parent())
    for (std::string_view name : names)
      if (rtl::SameText(cls->Name(), name))
        return true;
  return false;
}

// Accepts null because FindProperty may find nothing. Enumerations come out as their number here,
// not their name, and kinds held as neither integer nor string give empty text.
std::string OrdinalText(const TPersistent &object, const TPropertyInfo *property) {
  if (!property)
    return {};
  const TValue value = property->Get(object);
  if (const auto *ordinal = std::get_if<int64_t>(&value)) {
    if (property->Kind == TPropertyKind::pkSet && property->Enum)
      return SetText(*property->Enum, *ordinal);
    return rtl::IntToStr(*ordinal);
  }
  if (const auto *text = std::get_if<std::string>(&value))
    return *text;
  return {};
}

std::string ObjectText(const TPersistent *object) {
  if (!object)
    return {};
  const TClassInfo *cls = object->ClassInfo();
  // A font named Arial of size 10 with no style members gives "Arial;10;". The separators stay
  // even when a part is empty, so each part keeps its place.
  if (IsA(cls, {"TFont"}))
    return OrdinalText(*object, cls->FindProperty("Name")) + ";" + OrdinalText(*object, cls->FindProperty("Size")) +
           ";" + OrdinalText(*object, cls->FindProperty("Style"));
  if (IsA(cls, {"TStrings", "TTntStrings"}))
    return OrdinalText(*object, cls->FindProperty("Text"));
  return {};
}


} // namespace

void GetPropertyAsText(const TPersistent &object, const TPropertyInfo &property, bool withType, std::string &text,
                       const rtl::TFormatSettings &settings) {
  text.clear();
  const TValue value = property.Get(object);
  switch (property.Kind) {
  case TPropertyKind::pkInteger:
  case TPropertyKind::pkInt64:
    text = rtl::IntToStr(std::get<int64_t>(value));
    break;
  case TPropertyKind::pkBoolean:
    text = std::get<int64_t>(value) ? "True" : "False";
    break;
  case TPropertyKind::pkEnum: {
    const int64_t ordinal = std::get<int64_t>(value);
    // An ordinal outside the table is shown as a number: 7 in an enumeration of three names gives
    // "7".
    if (property.Enum && ordinal >= 0 && size_t(ordinal) < property.Enum->Values.size())
      text = property.Enum->Values[size_t(ordinal)];
    else
      text = rtl::IntToStr(ordinal);
    break;
  }
  case TPropertyKind::pkSet:
    // Without an enumeration record the text is empty, whatever the bits.
    text = property.Enum ? SetText(*property.Enum, std::get<int64_t>(value)) : std::string();
    break;
  case TPropertyKind::pkCurrency:
    // Currency is stored as an integer scaled by 10000, so 12345 stands for 1.2345.
    text = rtl::FloatToStr(double(std::get<int64_t>(value)) / 10000.0, settings);
    break;
  case TPropertyKind::pkFloat:
  case TPropertyKind::pkSingle:
  case TPropertyKind::pkDateTime:
    text = rtl::FloatToStr(double(std::get<long double>(value)), settings);
    break;
  case TPropertyKind::pkString:
  case TPropertyKind::pkWideString:
    text = std::get<std::string>(value);
    break;
  case TPropertyKind::pkClass:
    text = ObjectText(std::get<TPersistent *>(value));
    break;
  // Component references and methods give no text here, so they get no type suffix either.
  case TPropertyKind::pkComponent:
  case TPropertyKind::pkMethod:
    break;
  }
  // An integer 5 becomes "5:Integer". Empty text, such as that of an empty set or string, stays
  // empty.
  if (withType && !text.empty())
    text += ":" + PropertyTypeName(property);
}

void RegisterComponentClasses() {
  TClassRegistry &registry = TClassRegistry::Instance();
  // Must come first, as its record is the parent of the three others. Only TComponent gets a
  // factory; the rest are described but cannot be created by name.
  const TClassInfo &persistent = registry.Register<TPersistent>("TPersistent", nullptr, nullptr);
  registry.Register<TComponent>("TComponent", &persistent, [](TComponent *owner) -> TPersistent * { return new TComponent(owner); });
  registry.Register<TCollection>("TCollection", &persistent, nullptr);
  registry.Register<TCollectionItem>("TCollectionItem", &persistent, nullptr);
}

std::string PropertyTypeName(const TPropertyInfo &property) {
  switch (property.Kind) {
  case TPropertyKind::pkInteger:
    return "Integer";
  case TPropertyKind::pkInt64:
    return "Int64";
  case TPropertyKind::pkFloat:
    return "Extended";
  case TPropertyKind::pkSingle:
    return "Single";
  case TPropertyKind::pkCurrency:
    return "Currency";
  case TPropertyKind::pkDateTime:
    return "TDateTime";
  case TPropertyKind::pkString:
    return "String";
  case TPropertyKind::pkWideString:
    return "WideString";
  case TPropertyKind::pkBoolean:
    return "Boolean";
  case TPropertyKind::pkEnum:
  case TPropertyKind::pkSet:
    // Enumerations, sets and object kinds take their name from the linked record, and have an
    // empty one when none is linked.
    return property.Enum ? property.Enum->Name : std::string();
  case TPropertyKind::pkClass:
  case TPropertyKind::pkComponent:
    return property.Class ? property.Class->Name() : std::string();
  case TPropertyKind::pkMethod:
    return {};
  }
  return {};
}

} // namespace bravel::component
