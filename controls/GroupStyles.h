// Style groups: controls of one container that share a group name share
// one style collection, kept by the container. A change of one member's
// item reaches its siblings through UpdateGroupSiblings; the group-siblings
// updater runs it for controls named by the objects-changed message of the
// object notifier.
#pragma once

#include <string>
#include <vector>

namespace bravel::component {
class TComponent;
}

namespace bravel::controls {

class TBRContainer;
class TBRControl;
class TBRControlStyle;

// The message whose objects have changed; its parameter lists them.
inline constexpr int ObjectsChangedMessage = 0x7EA;

// A receiver of the object notifier's messages.
class INotifierTarget {
public:
  virtual ~INotifierTarget() = default;
  virtual void Notify(int message, const std::vector<component::TComponent *> &objects) = 0;
};

// The process-wide object notifier: a message goes to every registered
// target, the most recently registered first. Main thread only.
class TObjectNotifier {
public:
  static TObjectNotifier &Instance();
  void Register(INotifierTarget *target);
  void Unregister(INotifierTarget *target);
  void Broadcast(int message, const std::vector<component::TComponent *> &objects);
  int TargetCount() const { return int(FTargets.size()); }

private:
  std::vector<INotifierTarget *> FTargets;
};

// Runs UpdateGroupSiblings(control, its current state, none) for every
// control of an objects-changed message.
class TGroupSiblingsUpdater : public INotifierTarget {
public:
  void Notify(int message, const std::vector<component::TComponent *> &objects) override;
};

// The process-wide updater, made and registered at start-up, unregistered
// and freed at shut-down; nullptr outside.
void CreateGroupSiblingsUpdater();
void FreeGroupSiblingsUpdater();
TGroupSiblingsUpdater *GroupSiblingsUpdater();

// For a child that uses its container's group style: the container's
// collection of the group is made from the child's styles when missing,
// else the child takes a copy of it; a child container passes the same on
// to its own children that use this container's group style.
void ApplyGroupStyleToChild(TBRContainer &container, TBRControl &child);
// With item, the control's item of the state is set from it; then, for a
// control that uses its container's group style, the item goes to every
// other control of the container's subtree in the same group and into the
// group's collection; then to the control's children that follow its state.
void UpdateGroupSiblings(TBRControl &control, const std::string &state, const TBRControlStyle *item);

} // namespace bravel::controls
