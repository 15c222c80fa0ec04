// TComponent: ownership, names and published fields.
#include "platform/component/Component.h"

#include <algorithm>
#include <cassert>

#include "platform/rtl/SysUtils.h"

namespace bravel::component {

// Keeps both sides of ownership in step: construction appends a component to its owner's list, so
// the list runs in creation order, and destruction takes it out again. Freeing a component first
// empties the cell its weak references share, then frees what it owns, and leaves its owner's list
// last. Names and published fields are found by linear search, ignoring case, and an empty name
// finds nothing.
TComponent::TComponent(TComponent *owner) : FOwner(owner) {
  if (FOwner)
    FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // Weak references read nullptr from here on.
  if (FLife)
    *FLife = nullptr;
  // An owned component removes itself from FComponents as it goes.
  while (!FComponents.empty())
    delete FComponents.back();
  // This erase is also what ends the deleting loop of an owner being freed: each deleted child
  // shortens the list by one.
  if (FOwner) {
    auto &siblings = FOwner->FComponents;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  }
}

// The cell is made at the first call and shared by all later ones, so the destructor ends every
// reference with one write.
const std::shared_ptr<TComponent *> &TComponent::Life() const {
  if (!FLife)
    FLife = std::make_shared<TComponent *>(const_cast<TComponent *>(this));
  return FLife;
}

void TComponent::SetName(const std::string &newName) { ChangeName(newName); }

TComponent *TComponent::Components(int index) const {
  assert(index >= 0 && index < ComponentCount() && "component index out of range");
  return FComponents[static_cast<size_t>(index)];
}

TComponent *TComponent::FindComponent(std::string_view name) const {
  if (name.empty())
    return nullptr;
  for (TComponent *component : FComponents)
    if (rtl::SameText(component->FName, name))
      return component;
  return nullptr;
}

void TComponent::SetText(const std::string &) {}

void TComponent::GetChildren(const std::function<void(TComponent &)> &proc) const {
  for (TComponent *component : FComponents)
    proc(*component);
}

void TComponent::RegisterField(std::string name, TComponent **slot) {
  assert(slot && "a published field needs its slot");
  // The check goes through FieldAddress, so names differing only in case count as the same field.
  assert(!FieldAddress(name) && "published field registered twice");
  FFields.emplace_back(std::move(name), slot);
}

TComponent **TComponent::FieldAddress(std::string_view name) const {
  if (name.empty())
    return nullptr;
  for (const auto &[fieldName, slot] : FFields)
    if (rtl::SameText(fieldName, name))
      return slot;
  return nullptr;
}

} // namespace bravel::component
