// TComponent: named components owned by components, with the hooks that the
// renaming rules ask of forms, controls and owners.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component/Persistent.h"

namespace bravel::component {

class TComponent;
template <typename T> class TComponentRef;

// The form designer attached to a designed form, as far as renaming needs it.
class TDesignerHook {
public:
  virtual ~TDesignerHook() = default;
  // Refuses a rename of a component of the designed form by raising its own
  // error; returns when the designer accepts it.
  virtual void ValidateRename(TComponent *component, const std::string &currentName,
                              const std::string &newName) = 0;
};

// A component: a name, an owner that frees it, the components it owns in
// creation order, and the published fields through which an owner names the
// components it owns. Main thread only.
class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent *owner = nullptr);
  // Frees the owned components, last first, and leaves the owner's list.
  ~TComponent() override;

  const std::string &Name() const { return FName; }
  // The plain rename: stores the name without checks. Classes whose renames
  // go through the system's name rules override it.
  virtual void SetName(const std::string &newName);

  TComponent *Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent *Components(int index) const;
  // The directly owned component with this name, ignoring ASCII case; nullptr
  // when there is none or the name is empty.
  TComponent *FindComponent(std::string_view name) const;

  // True while the component is being read from a stream.
  bool Loading() const { return FLoading; }
  void SetLoading(bool loading) { FLoading = loading; }
  // Called on every component of a tree once the whole tree is read; ends
  // the loading state.
  virtual void Loaded() { FLoading = false; }
  // The components written as this one's children: by default those it
  // owns, in creation order.
  virtual void GetChildren(const std::function<void(TComponent &)> &proc) const;

  // What the component is, for the rules that treat forms and controls apart.
  virtual bool IsForm() const { return false; }
  // The designer attached to a designed form; nullptr otherwise.
  virtual TDesignerHook *Designer() const { return nullptr; }
  virtual bool IsControl() const { return false; }
  // A control whose caption follows its name while the two are equal.
  virtual bool CaptionFollowsName() const { return false; }
  virtual std::string Text() const { return {}; }
  virtual void SetText(const std::string &text);

  // Published fields: a slot of this component that holds one of its owned
  // components, found by the field's name ignoring ASCII case.
  void RegisterField(std::string name, TComponent **slot);
  // The slot of the published field with this name; nullptr when none.
  TComponent **FieldAddress(std::string_view name) const;

protected:
  // Stores the name as it is; for SetName overrides once their checks passed.
  void ChangeName(const std::string &newName) { FName = newName; }

private:
  template <typename T> friend class TComponentRef;
  // What the weak references share: the component, nullptr once freed.
  // Made for the first reference.
  const std::shared_ptr<TComponent *> &Life() const;

  mutable std::shared_ptr<TComponent *> FLife;
  std::string FName;
  TComponent *FOwner = nullptr;
  std::vector<TComponent *> FComponents;
  std::vector<std::pair<std::string, TComponent **>> FFields;
  bool FLoading = false;
};

// A weak reference to a component: it reads nullptr from the moment the
// component's base destructor runs (after the destructors of its own
// class), so a holder that outlives the component never touches freed
// memory, and a new component made at the same address is not taken for
// the old one. Main thread only, like components.
template <typename T> class TComponentRef {
public:
  TComponentRef() = default;
  explicit TComponentRef(T *component)
      : FLife(component ? static_cast<const TComponent *>(component)->Life() : nullptr), FAddress(component) {}

  // The component while it lives; nullptr once it is freed, or for an
  // empty reference.
  T *Get() const { return FLife && *FLife ? FAddress : nullptr; }
  // Made for a component that has been freed since.
  bool Freed() const { return FLife && !*FLife; }
  // The address it was made for, to compare with pointers a holder keeps;
  // never to be followed once Freed.
  const T *Address() const { return FAddress; }

private:
  std::shared_ptr<TComponent *> FLife;
  T *FAddress = nullptr;
};

} // namespace bravel::component
