// Style groups, the object notifier and the group-siblings updater.
#include "controls/GroupStyles.h"

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/ControlStyle.h"
#include "platform/rtl/SysUtils.h"
#include "themes/ControlStyles.h"

#include <algorithm>
#include <memory>

namespace bravel::controls {

TObjectNotifier &TObjectNotifier::Instance() {
  static TObjectNotifier notifier;
  return notifier;
}

// A target already listed is not added again, so it hears each message once.
void TObjectNotifier::Register(INotifierTarget *target) {
  if (std::find(FTargets.begin(), FTargets.end(), target) == FTargets.end())
    FTargets.push_back(target);
}

void TObjectNotifier::Unregister(INotifierTarget *target) { std::erase(FTargets, target); }

// Tells the latest registered target first. The live list is searched before each call because an
// earlier target may have removed, and freed, a later one; targets added meanwhile wait for the
// next broadcast.
void TObjectNotifier::Broadcast(int message, const std::vector<component::TComponent *> &objects) {
  // A target may unregister while it is told; the copy keeps the walk sound.
  const std::vector<INotifierTarget *> targets(FTargets.rbegin(), FTargets.rend());
  for (INotifierTarget *target : targets)
    if (std::find(FTargets.begin(), FTargets.end(), target) != FTargets.end())
      target->Notify(message, objects);
}

// Passing no item makes each control's own style for its current state the source for its
// siblings.
void TGroupSiblingsUpdater::Notify(int message, const std::vector<component::TComponent *> &objects) {
  if (message != ObjectsChangedMessage)
    return;
  for (component::TComponent *object : objects)
    if (auto *control = dynamic_cast<TBRControl *>(object))
      UpdateGroupSiblings(*control, control->GetCurrentState(), nullptr);
}

namespace {
std::unique_ptr<TGroupSiblingsUpdater> Updater;

template <class F> void ForEachInSubtree(const TControlList &list, F &&f) {
  // Works on a copy of the child list at each level and visits a container before its children.
  for (TBRControl *child : std::vector<TBRControl *>(list.Children())) {
    f(*child);
    if (const TBRContainer *container = child->AsContainer())
      ForEachInSubtree(*container, f);
  }
}

void SetItem(TBRControl &control, const std::string &state, const TBRControlStyle &from) {
  TBRControlStyle *item = control.GetStyleItem(state);
  // When the source is the control's own item there is nothing to copy, and only the image effects
  // are refreshed.
  if (item != &from) {
    // The item keeps its state whatever the given one's is.
    item->Assign(from);
    item->SetRuntimeState(state);
  }
  control.UpdateImageEffects(false);
}
} // namespace

void CreateGroupSiblingsUpdater() {
  if (Updater)
    return;
  Updater = std::make_unique<TGroupSiblingsUpdater>();
  TObjectNotifier::Instance().Register(Updater.get());
}

void FreeGroupSiblingsUpdater() {
  if (!Updater)
    return;
  // Must come before the reset, as the notifier holds a plain pointer.
  TObjectNotifier::Instance().Unregister(Updater.get());
  Updater.reset();
}

TGroupSiblingsUpdater *GroupSiblingsUpdater() { return Updater.get(); }

// An existing group overwrites the child's styles; if there is none, the child's styles become the
// group, so the first child defines it. Containers then do the same for their direct children with
// their own groups.
void ApplyGroupStyleToChild(TBRContainer &container, TBRControl &child) {
  if (!child.UsesContainerGroupStyle())
    return;
  if (themes::TControlStyles *group = container.GetGroupStyles(child.GroupStyle(), false)) {
    child.DropTemporaryStyles();
    child.GetControlStyles()->AssignStyles(*group);
    child.UpdateImageEffects(false);
    // The group's margins may place the child elsewhere in a flow.
    child.MarginsChanged();
  } else {
    child.DropTemporaryStyles();
    container.GetGroupStyles(child.GroupStyle(), true)->AssignStyles(*child.GetControlStyles());
  }
  if (TBRContainer *inner = child.AsContainer())
    for (TBRControl *grandchild : std::vector<TBRControl *>(inner->Children()))
      if (grandchild->UsesContainerGroupStyle() && grandchild->GetParentContainer() == inner)
        ApplyGroupStyleToChild(*inner, *grandchild);
}

// Spreads the style of one state to the siblings, the stored group and the children that follow
// their owner's state.
void UpdateGroupSiblings(TBRControl &control, const std::string &state, const TBRControlStyle *item) {
  if (item)
    SetItem(control, state, *item);
  // Read after SetItem, so it already holds the given style.
  TBRControlStyle &own = *control.GetStyleItem(state);
  if (control.UsesContainerGroupStyle()) {
    TBRContainer &container = *control.GetParentContainer();
    ForEachInSubtree(container, [&](TBRControl &sibling) {
      if (&sibling != &control && rtl::SameText(sibling.GroupStyle(), control.GroupStyle()) &&
          sibling.UsesContainerGroupStyle())
        SetItem(sibling, state, own);
    });
    // Stored in the group too, so that ApplyGroupStyleToChild hands the same style to a child that
    // joins later.
    themes::TControlStyles &group = *container.GetGroupStyles(control.GroupStyle(), true);
    themes::TStyleItem *groupItem = group.FindByState(state);
    if (!groupItem)
      groupItem = group.AddItem(state);
    groupItem->Assign(own);
    groupItem->SetRuntimeState(state);
  }
  // Each such child spreads its own style for the state within its own group, not this control's.
  if (TControlList *children = ChildListOf(&control))
    for (TBRControl *child : std::vector<TBRControl *>(children->Children()))
      if (child->FollowsOwnerState() && child->UsesContainerGroupStyle())
        UpdateGroupSiblings(*child, state, nullptr);
}

} // namespace bravel::controls
