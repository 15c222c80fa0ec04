// The element form of serialised values: an object saved into an element
// writes each value as a child element and reads it back from the children.
#include "foundation/XMLDocument.h"

#include <map>
#include <vector>

#include "foundation/Serializer.h"
#include "platform/rtl/StringList.h"

namespace bravel::foundation {

namespace {

// The value name that stands for the element's own text: list items of the
// "item" form save themselves under it.
constexpr std::string_view ListItemName = "_listitem_";

// The class a child's xsi:type names (registered, and fitting the default),
// else the default; null when there is neither.
const TSerializableClass *TypedClassOfChild(const TXMLElement *child, const TSerializableClass *defaultClass) {
  if (!child)
    return defaultClass;
  const TXMLAttribute *type = child->FindAttribute("xsi:type");
  if (!type)
    return defaultClass;
  const TSerializableClass &fallback = defaultClass ? *defaultClass : TSerializable::StaticClass();
  const TSerializableClass &found = FindSerializableClass(TypeLocalName(type->Value()), fallback);
  if (!defaultClass && &found == &fallback)
    return nullptr;
  return &found;
}

TSerializablePtr<TSerializable> CreateOf(const TSerializableClass *objectClass) {
  if (!objectClass || !objectClass->CanCreate())
    return nullptr;
  return objectClass->Create();
}

} // namespace

bool TXMLElement::HasValue(std::string_view name) { return FindChild(name) != nullptr; }

std::string TXMLElement::ReadText(std::string_view name) {
  if (name == ListItemName)
    return FText;
  const TXMLElement *child = FindChild(name);
  return child ? child->GetText() : std::string();
}

void TXMLElement::WriteText(std::string_view name, std::string_view text) {
  // An empty value writes nothing: an existing child keeps its text.
  if (text == SerialNil)
    return;
  if (name == ListItemName)
    SetText(std::string(text));
  else
    SetChildText(name, text);
}

void TXMLElement::ReadObject(std::string_view name, TSerializable &object) {
  if (TXMLElement *child = FindChild(name))
    object.LoadFrom(*child);
}

void TXMLElement::WriteObject(std::string_view name, TSerializable *object) {
  if (!object)
    return;
  TXMLElement *child = FindChild(name);
  if (!child)
    child = AddChild(name);
  object->SaveTo(*child);
}

TSerializablePtr<TSerializable> TXMLElement::ReadNewObject(std::string_view name,
                                                           const TSerializableClass &defaultClass) {
  TSerializablePtr<TSerializable> object = CreateOf(&TypedClassOf(name, defaultClass));
  if (object)
    ReadObject(name, *object);
  return object;
}

void TXMLElement::WriteTypedObject(std::string_view name, TSerializable *object) {
  if (!object)
    return;
  const std::string typedName = TypedName(name, object);
  TXMLElement *child = FindChild(typedName);
  if (!child)
    child = AddChild(typedName);
  // An object of an unregistered class goes under its plain name, untyped.
  if (typedName != name)
    child->SetTyped(true);
  object->SaveTo(*child);
}

void TXMLElement::WriteList(std::string_view name, TSerializableList &list) {
  TXMLElement *child = FindChild(name);
  if (!child)
    child = AddChild(name);
  child->Clear();
  for (int i = 0; i < list.Count(); ++i)
    list.SaveItem(ListItemName, i, *child->AddChild("item"));
}

void TXMLElement::ReadList(std::string_view name, TSerializableList &list) {
  list.Clear();
  const TXMLElement *child = FindChild(name);
  if (!child)
    return;
  // Every child is an item, whatever its name.
  for (int i = 0; i < child->ChildCount(); ++i) {
    list.AddNew();
    list.LoadItem(ListItemName, i, *child->GetChild(i));
  }
}

void TXMLElement::ReadSerializableList(std::string_view name, TSerializableList &list) {
  list.ClearOwned();
  for (TXMLElement *child : ChildrenNamed(name)) {
    TSerializablePtr<TSerializable> item = CreateOf(list.ItemClass());
    if (!item)
      continue;
    item->LoadFrom(*child);
    list.Add(item.release());
  }
}

void TXMLElement::WriteSerializableList(std::string_view name, TSerializableList &list) {
  // Children beyond the list's count stay as they are.
  const std::vector<TXMLElement *> existing = ChildrenNamed(name);
  for (int i = 0; i < list.Count(); ++i) {
    TSerializable *item = list.Items(i);
    if (!item)
      continue;
    TXMLElement *child = i < static_cast<int>(existing.size()) ? existing[i] : AddChild(name);
    item->SaveTo(*child);
  }
}

void TXMLElement::ReadTypedList(std::string_view name, TSerializableList &list) {
  list.ClearOwned();
  for (TXMLElement *child : ChildrenNamed(name)) {
    TSerializablePtr<TSerializable> item = CreateOf(TypedClassOfChild(child, list.ItemClass()));
    if (!item)
      continue;
    item->LoadFrom(*child);
    list.Add(item.release());
  }
}

void TXMLElement::WriteTypedList(std::string_view name, TSerializableList &list) {
  // The i-th item reuses the i-th child of its element name; the children
  // of each name are looked up once.
  std::map<std::string, std::vector<TXMLElement *>> existing;
  for (int i = 0; i < list.Count(); ++i) {
    TSerializable *item = list.Items(i);
    if (!item)
      continue;
    const std::string typedName = TypedName(name, item);
    auto named = existing.find(typedName);
    if (named == existing.end())
      named = existing.emplace(typedName, ChildrenNamed(typedName)).first;
    TXMLElement *child = i < static_cast<int>(named->second.size()) ? named->second[i] : AddChild(typedName);
    if (typedName != name)
      child->SetTyped(true);
    item->SaveTo(*child);
  }
}

void TXMLElement::ReadStrings(std::string_view name, rtl::TStrings &strings) {
  strings.Clear();
  for (const TXMLElement *child : ChildrenNamed(name))
    strings.Add(child->GetText());
}

void TXMLElement::WriteStrings(std::string_view name, const rtl::TStrings &strings) {
  // Children beyond the list's count stay as they are.
  const std::vector<TXMLElement *> existing = ChildrenNamed(name);
  for (int i = 0; i < strings.Count(); ++i) {
    TXMLElement *child = i < static_cast<int>(existing.size()) ? existing[i] : AddChild(name);
    child->SetText(strings.Get(i));
  }
}

void TXMLElement::WriteNestedStrings(std::string_view name, const rtl::TStrings &strings) {
  TXMLElement *child = FindChild(name);
  if (!child)
    child = AddChild(name);
  child->Clear();
  for (int i = 0; i < strings.Count(); ++i)
    child->AddChild("item", strings.Get(i));
}

void TXMLElement::ReadNestedStrings(std::string_view name, rtl::TStrings &strings) {
  strings.Clear();
  const TXMLElement *child = FindChild(name);
  if (!child)
    return;
  for (int i = 0; i < child->ChildCount(); ++i)
    strings.Add(child->GetChild(i)->GetText());
}

std::string TXMLElement::TypedName(std::string_view name, const TSerializable *object) const {
  const std::string typeName = SerializableClassName(object);
  if (typeName.empty())
    return std::string(name);
  std::string typed(TextBeforeBlank(name));
  typed += " xsi:type=\"ns1:";
  typed += typeName;
  typed += '"';
  return typed;
}

const TSerializableClass &TXMLElement::TypedClassOf(std::string_view name,
                                                    const TSerializableClass &defaultClass) const {
  return *TypedClassOfChild(FindChild(name), &defaultClass);
}

} // namespace bravel::foundation
