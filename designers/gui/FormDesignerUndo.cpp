// The form designer's undo and redo: the records of each change taken
// back step by step, grouped changes of published values and the undo
// limit.
#include "designers/gui/FormDesigner.h"

#include <algorithm>
#include <functional>
#include <set>

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/ControlFont.h"
#include "controls/Splitter.h"
#include "controls/WebControl.h"
#include "platform/component/Component.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::designers::gui {

using controls::TBRControl;

namespace {

// Owned objects have no value of their own to store: TakeObjectStates descends into them and
// records their properties one by one. Event properties pass this test, so the handler names they
// hold are recorded too.
bool IsRecordedKind(component::TPropertyKind kind) {
  return kind != component::TPropertyKind::pkClass;
}

// The values of one object's published properties under a prefix; owned
// objects (pkClass) below their property's name. Visited objects are kept
// so that a cycle of owned objects ends.
void TakeObjectStates(const component::TPersistent &object, const std::string &path, const std::string &prefix,
                      std::vector<TPropertyState> &into, std::set<const component::TPersistent *> &seen) {
  // The object is marked before its properties are read, so a property leading back to an object
  // already on the way ends here instead of recursing without end.
  if (!seen.insert(&object).second)
    return;
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(object);
  if (!cls)
    return;
  for (const component::TPropertyInfo *property : cls->Properties()) {
    if (!property->Get)
      continue;
    component::TValue value;
    try {
      value = property->Get(object);
    } catch (const std::exception &) {
      // A getter that throws costs only its own property: nothing is recorded for it, and the
      // remaining ones are still taken.
      continue;
    }
    if (property->Kind == component::TPropertyKind::pkClass) {
      // Only owned objects that are not components are entered, because components have paths of
      // their own. The prefix grows by one name per level: property P of the object under "Font"
      // is recorded as "Font.P".
      if (auto *const *owned = std::get_if<component::TPersistent *>(&value); owned && *owned &&
                                                                              !dynamic_cast<component::TComponent *>(*owned))
        TakeObjectStates(**owned, path, prefix + property->Name + ".", into, seen);
      continue;
    }
    // Without a setter the value could never be put back, so it is not recorded.
    if (!IsRecordedKind(property->Kind) || !property->Set)
      continue;
    // A reference is stored as the name of its target, not as a pointer, because undo can delete a
    // component and create it again at another address. A null reference becomes an empty string,
    // which FindDeep turns back into null on restoring.
    if (property->Kind == component::TPropertyKind::pkComponent) {
      const auto *const *target = std::get_if<component::TPersistent *>(&value);
      const auto *component = target ? dynamic_cast<const component::TComponent *>(*target) : nullptr;
      value = component ? component->Name() : std::string();
    }
    into.push_back(TPropertyState{path, prefix + property->Name, std::move(value)});
  }
}

// Adds a component and then everything below it, owners before what they own. The search at the
// start keeps entries unique when a caller lists both an owner and something it owns.
void CollectOwned(component::TComponent &component, std::vector<component::TComponent *> &into) {
  if (std::find(into.begin(), into.end(), &component) != into.end())
    return;
  into.push_back(&component);
  for (int i = 0; i < component.ComponentCount(); ++i)
    CollectOwned(*component.Components(i), into);
}

// Compares addresses only and never dereferences the wanted pointer. EndChange depends on this,
// since it asks about components that may have been freed since BeginChange.
bool OwnsDeep(const component::TComponent &owner, const component::TComponent *wanted) {
  for (int i = 0; i < owner.ComponentCount(); ++i)
    if (owner.Components(i) == wanted || OwnsDeep(*owner.Components(i), wanted))
      return true;
  return false;
}

// Looks among the directly owned components first and then depth first below each of them. The
// owner itself is not tested, which is why ApplyUndoRecords compares the form's name separately.
component::TComponent *FindDeep(component::TComponent &owner, const std::string &name) {
  if (name.empty())
    return nullptr;
  if (component::TComponent *found = owner.FindComponent(name))
    return found;
  for (int i = 0; i < owner.ComponentCount(); ++i)
    if (component::TComponent *found = FindDeep(*owner.Components(i), name))
      return found;
  return nullptr;
}

// The font of a control whose class does not publish one; nullptr when it
// publishes its own (recorded with the other properties) or is no control.
component::TPersistent *UnpublishedFontOf(component::TComponent &component) {
  auto *control = dynamic_cast<TBRControl *>(&component);
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(component);
  if (!control || (cls && cls->FindProperty("Font")))
    return nullptr;
  return control->Font();
}

} // namespace

// Climbs from the component to the root and then reverses the parts. Edit1 owned by Panel1 gives
// "Panel1,Edit1"; an unnamed component at index 2 of Panel1 gives "Panel1,2". The root itself
// gives an empty path.
std::string ComponentPath(const component::TComponent &root, const component::TComponent &component) {
  std::vector<std::string> parts;
  for (const component::TComponent *c = &component; c && c != &root; c = c->Owner()) {
    if (!c->Name().empty())
      parts.push_back(c->Name());
    else {
      // The index counts all components of the owner, named ones included, so it holds only as
      // long as nothing before this component is added, removed or reordered.
      const component::TComponent *owner = c->Owner();
      int index = 0;
      if (owner)
        for (int i = 0; i < owner->ComponentCount(); ++i)
          if (owner->Components(i) == c)
            index = i;
      parts.push_back(std::to_string(index));
    }
  }
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it)
    path += (path.empty() ? "" : ",") + *it;
  return path;
}

// Resolves a path made by ComponentPath one part at a time; a part that matches nothing ends the
// search with nullptr. For "Panel1,2" it finds Panel1 by name, then reads "2" as an index because
// no component has that name.
component::TComponent *FindComponentByPath(component::TComponent &root, const std::string &path) {
  component::TComponent *at = &root;
  size_t from = 0;
  while (at && from <= path.size()) {
    size_t comma = path.find(',', from);
    if (comma == std::string::npos)
      comma = path.size();
    const std::string part = path.substr(from, comma - from);
    component::TComponent *next = at->FindComponent(part);
    if (!next && !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      const int index = std::stoi(part);
      // The component at the index must be unnamed, as it was when the path was made. A named one
      // there means the order has changed and the index now points at something else.
      if (index < at->ComponentCount() && at->Components(index)->Name().empty())
        next = at->Components(index);
    }
    at = next;
    from = comma + 1;
    if (comma == path.size())
      break;
  }
  return at == &root ? nullptr : at;
}

// Returns one flat list for the given components and everything they own, skipping null entries.
// BeginChange and EndChange compare two such lists by path and property name, so both must be
// taken against the same root.
std::vector<TPropertyState> TakePropertyStates(const component::TComponent &root,
                                               const std::vector<component::TComponent *> &components) {
  std::vector<component::TComponent *> all;
  for (component::TComponent *c : components)
    if (c)
      CollectOwned(*c, all);
  std::vector<TPropertyState> states;
  for (component::TComponent *c : all) {
    // Each component starts with a fresh set, so an object that two components share is recorded
    // under both paths. The font below uses the same set and is not taken twice for one component.
    std::set<const component::TPersistent *> seen;
    TakeObjectStates(*c, ComponentPath(root, *c), {}, states, seen);
    // Web controls keep their font in their styles without publishing it:
    // its values are recorded under "Font." all the same.
    if (component::TPersistent *font = UnpublishedFontOf(*c))
      TakeObjectStates(*font, ComponentPath(root, *c), "Font.", states, seen);
  }
  return states;
}

// The path is looked up again for every state, so a setter that rearranges components cannot leave
// a stale pointer for the next one. States whose component is no longer found are skipped.
void RestorePropertyStates(component::TComponent &root, const std::vector<TPropertyState> &states) {
  for (const TPropertyState &state : states)
    if (component::TComponent *component = FindComponentByPath(root, state.Path))
      RestorePropertyState(root, *component, state);
}

void RestorePropertyState(component::TComponent &root, component::TComponent &component, const TPropertyState &state) {
  {
    // Down the owned objects to the one holding the property.
    component::TPersistent *object = &component;
    std::string name = state.Property;
    // Each round consumes one name up to a dot. With "Font.P" the first round moves from the
    // component to its font and leaves "P", which is then looked up on the font. A missing object
    // on the way ends the walk with null.
    for (size_t dot; object && (dot = name.find('.')) != std::string::npos;) {
      const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(*object);
      const component::TPropertyInfo *owned = cls ? cls->FindProperty(name.substr(0, dot)) : nullptr;
      component::TPersistent *next = nullptr;
      if (owned && owned->Get) {
        if (const component::TValue value = owned->Get(*object); const auto *p = std::get_if<component::TPersistent *>(&value))
          next = *p;
      } else if (name.compare(0, dot, "Font") == 0 && object == &component) {
        next = UnpublishedFontOf(component);
      }
      object = next;
      name.erase(0, dot + 1);
    }
    if (!object)
      return;
    const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(*object);
    const component::TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
    if (!property || !property->Set || !property->Get)
      return;
    try {
      component::TValue value = state.Value;
      if (property->Kind == component::TPropertyKind::pkComponent) {
        const auto *text = std::get_if<std::string>(&state.Value);
        // The cast gives the value the same variant alternative that TakeObjectStates reads from
        // the getter, so the comparison below compares pointer with pointer. A name that is no
        // longer found sets the reference to null.
        value = static_cast<component::TPersistent *>(text ? FindDeep(root, *text) : nullptr);
      }
      // Only what differs is set: a setter may have side effects.
      const component::TValue now = property->Get(*object);
      if (now != value)
        property->Set(*object, value);
    } catch (const std::exception &) {
      // A value the property no longer takes is left as it is.
    }
  }
}

// ---- the undo list ----

void TDCFormDesigner::PushUndo(TUndoInfo step) {
  if (FUndoSuspended)
    return;
  // The step is added first and the oldest ones are dropped after it: with a limit of 2 and three
  // steps, the first goes. A limit of zero or less drops the new step at once, so callers cannot
  // count on finding it in the list.
  FUndoList.push_back(std::move(step));
  const size_t limit = size_t(std::max(0, FUndoLimit));
  if (FUndoList.size() > limit)
    FUndoList.erase(FUndoList.begin(), FUndoList.begin() + std::ptrdiff_t(FUndoList.size() - limit));
  // A fresh change makes the redo steps meaningless. During undo or redo, however, FRedoList is
  // the very list being applied, and clearing it would lose the steps still waiting there.
  if (!FInUndoRedo)
    FRedoList.clear();
}

// A lower limit takes effect at once by dropping the oldest undo steps. The redo list is not
// trimmed here.
void TDCFormDesigner::SetUndoLimit(int limit) {
  if (limit == FUndoLimit)
    return;
  FUndoLimit = limit;
  const size_t keep = size_t(std::max(0, limit));
  if (FUndoList.size() > keep)
    FUndoList.erase(FUndoList.begin(), FUndoList.begin() + std::ptrdiff_t(FUndoList.size() - keep));
}

void TDCFormDesigner::Undo() {
  // The inverse records made while the undo records are applied land in
  // the redo list.
  std::swap(FUndoList, FRedoList);
  try {
    ApplyUndoRecords(FRedoList);
  } catch (...) {
    // The lists must change back on failure too, otherwise undo and redo would stay exchanged for
    // every later call.
    std::swap(FUndoList, FRedoList);
    throw;
  }
  std::swap(FUndoList, FRedoList);
}

// No exchange is needed here: PushUndo puts the inverse records into FUndoList, where a redone
// step belongs.
void TDCFormDesigner::Redo() { ApplyUndoRecords(FRedoList); }

// Takes the newest group of records off the list and applies it, while the Record methods and
// BeginChange push the inverses through PushUndo. On an early return nothing has been touched, so
// the two swaps in Undo cancel out.
void TDCFormDesigner::ApplyUndoRecords(std::vector<TUndoInfo> &list) {
  if (!UndoEnabled || list.empty() || FPasting || FInUndoRedo)
    return;
  CancelDrag();
  // Controls freed behind the designer's back leave the selection.
  DropGoneFromSelection();
  // The kinds are 0 for bounds, 1 for a deleted control kept as a stream, 2 for an inserted
  // control, 3 for property values, 4 for a split and 5 for a merge. Kinds 1 and 2 undo each
  // other, as do 4 and 5; 0 and 3 are their own inverse.
  const int kind = list.back().Kind;
  const int serial = list.back().Serial;
  // Bounds and property values leave the controls in place, so the selection can stay. The other
  // kinds create or destroy controls.
  if (kind != 0 && kind != 3)
    ClearSelection();
  FInUndoRedo = true;
  BeginUpdate();
  std::vector<std::pair<component::TComponent *, std::string>> deleted;
  std::vector<TBRControl *> inserted;
  std::vector<TBRControl *> moved;
  try {
    do {
      // The step leaves the list before it is applied, so one that throws is not met again on the
      // next call.
      TUndoInfo step = std::move(list.back());
      list.pop_back();
      switch (step.Kind) {
      case 0:
        if (auto *control = dynamic_cast<TBRControl *>(FindDeep(*FRoot, step.Name))) {
          // The inverse has to be recorded before SetBounds, while the control still has the
          // bounds to return to.
          RecordBoundsOf(control);
          control->SetBounds(step.Bounds.Left, step.Bounds.Top, controls::RectWidth(step.Bounds),
                             controls::RectHeight(step.Bounds));
          auto *composite = dynamic_cast<controls::TCompositeControl *>(control);
          if (TBRControl *popup = composite ? composite->GetPopupPart() : nullptr; popup && step.HasPopupBounds) {
            const controls::TRect &r = step.PopupBounds;
            popup->SetBounds(r.Left, r.Top, controls::RectWidth(r), controls::RectHeight(r));
          }
          moved.push_back(control);
        }
        break;
      case 1: {
        // A parent that went takes the control to the form.
        component::TComponent *parent = rtl::SameText(step.Name, FRoot->Name()) ? FRoot : FindDeep(*FRoot, step.Name);
        // Streams are only collected here and read after the loop, when the whole group has been
        // taken off the list.
        deleted.emplace_back(parent ? parent : FRoot, std::move(step.Stream));
        break;
      }
      case 2:
        if (auto *control = dynamic_cast<TBRControl *>(FindDeep(*FRoot, step.Name)))
          if (std::find(inserted.begin(), inserted.end(), control) == inserted.end())
            inserted.push_back(control);
        break;
      case 3: {
        if (step.States.empty())
          break;
        std::vector<component::TComponent *> components;
        for (const std::string &path : step.Paths)
          if (component::TComponent *c = FindComponentByPath(*FRoot, path))
            components.push_back(c);
        // Restoring runs as a grouped change of its own, so EndChange builds the inverse step from
        // the values that really changed. EndChange must also run when restoring throws, or the
        // nesting count would stay raised and later changes would not be recorded.
        BeginChange(components, false, {});
        try {
          RestorePropertyStates(*FRoot, step.States);
        } catch (...) {
          EndChange();
          throw;
        }
        EndChange();
        break;
      }
      case 4:
        // A split taken back: the pane the record names goes, the other
        // one's controls move into the container.
        if (auto *container = dynamic_cast<controls::TBRContainer *>(FindDeep(*FRoot, step.Name));
            container && container->SplitDirection() != controls::TSplitDirection::sdNone && container->FirstPane() &&
            container->SecondPane()) {
          // RecordMerge streams the splitter and both panes, so it must run while they still
          // exist. Pane 1 is the first one; any other number means the second.
          RecordMerge(container, step.MergedPane);
          controls::TBRContainer *pane = step.MergedPane == 1 ? container->FirstPane() : container->SecondPane();
          ForgetControl(pane, true);
          ForgetControl(container->Splitter(), true);
          // The other pane goes emptied: what it holds stays.
          ForgetControl(pane == container->FirstPane() ? container->SecondPane() : container->FirstPane(), false);
          controls::RemoveSplitPane(*container, *pane);
        }
        break;
      case 5:
        if (auto *container = dynamic_cast<controls::TBRContainer *>(FindDeep(*FRoot, step.Name))) {
          // The inverse carries the same pane number, so undoing and redoing the split keeps
          // removing the same pane.
          RecordSplit(container, step.MergedPane);
          RestoreSplit(*container, step);
        }
        break;
      default:
        break;
      }
    } while (!list.empty() && kind != 3 && list.back().Kind == kind && list.back().Serial == serial);
    if (kind == 1) {
      // The deleted controls come back under their names (a name taken
      // meanwhile becomes a numbered one), each recorded as inserted.
      std::set<std::string> taken = TakenNames();
      for (auto &[parent, bytes] : deleted) {
        std::string readingName;
        TBRControl *control = nullptr;
        try {
          control = ReadControlStream(bytes, parent, taken, readingName);
        } catch (const std::exception &) {
          continue; // a record that no longer reads is skipped
        }
        AddToSelection(ResolveTarget(control));
        if (OnComponentCreated)
          OnComponentCreated(*this, *control);
        RecordInsertion(control);
      }
    } else if (kind == 2) {
      // Only the outermost of nested entries; the deletion records them.
      std::erase_if(inserted, [&inserted](TBRControl *control) {
        // Climbs the whole chain of parents, not just the nearest. If A holds B and B holds C and
        // all three were inserted, only A stays in the list, so nothing is deleted a second time
        // after its parent.
        for (component::TComponent *p = control->DesignParent(); p;) {
          if (std::find(inserted.begin(), inserted.end(), p) != inserted.end())
            return true;
          auto *c = dynamic_cast<TBRControl *>(p);
          p = c ? c->DesignParent() : nullptr;
        }
        return false;
      });
      DeleteComponents(inserted, true);
    } else if (kind == 0) {
      for (TBRControl *control : moved)
        if (IsSelected(control))
          ShowSelectionState(control, true);
    }
  } catch (...) {
    // Part of the group may already have been applied, so the design still counts as modified. The
    // flag must fall, or every later undo and redo would return at the guard above.
    FInUndoRedo = false;
    EndUpdate();
    Modified();
    throw;
  }
  FInUndoRedo = false;
  EndUpdate();
  ShowSingleHandles();
  Modified();
}

// Collects the names at all levels below the form. They are stored in upper case so that names
// differing only in case collide; whoever looks a name up in the set must convert it likewise.
std::set<std::string> TDCFormDesigner::TakenNames() const {
  std::set<std::string> taken;
  const std::function<void(const component::TComponent &)> names = [&](const component::TComponent &owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
      if (!owner.Components(i)->Name().empty())
        taken.insert(rtl::UpperCase(owner.Components(i)->Name()));
      names(*owner.Components(i));
    }
  };
  names(*FRoot);
  return taken;
}

// ---- splitting and merging ----

void TDCFormDesigner::RecordSplit(controls::TBRContainer *container, int mergedPane) {
  // A split is undone by name alone, because what it created can be removed without being stored.
  // The merge record needs the full streams.
  if (FUndoSuspended || !container)
    return;
  TUndoInfo step;
  step.Kind = 4;
  step.Name = container->Name();
  step.Serial = FChangeSerial;
  step.MergedPane = mergedPane;
  PushUndo(std::move(step));
}

void TDCFormDesigner::RecordMerge(controls::TBRContainer *container, int mergedPane) {
  // Both panes and the splitter must exist, since each is streamed whole. RestoreSplit later
  // rebuilds the container from these three streams and the stored direction.
  if (FUndoSuspended || !container || !container->Splitter() || !container->FirstPane() || !container->SecondPane())
    return;
  TUndoInfo step;
  step.Kind = 5;
  step.Name = container->Name();
  step.Serial = FChangeSerial;
  step.MergedPane = mergedPane;
  step.SplitState = uint8_t(container->SplitDirection());
  step.SplitterStream = ControlStream(*container->Splitter());
  step.FirstPaneStream = ControlStream(*container->FirstPane());
  step.SecondPaneStream = ControlStream(*container->SecondPane());
  PushUndo(std::move(step));
}

void TDCFormDesigner::SplitContainer(controls::TBRContainer &container, controls::TSplitDirection direction) {
  // A container that is already split is left alone, as is a request without a direction; neither
  // makes an undo step.
  if (container.SplitDirection() != controls::TSplitDirection::sdNone || direction == controls::TSplitDirection::sdNone)
    return;
  BeginUpdate();
  try {
    RecordSplit(&container);
    controls::Split(container, direction);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  Modified();
}

void TDCFormDesigner::ForgetControl(component::TComponent *component, bool deep) {
  if (!component)
    return;
  // Clears the designer's raw pointers to a control about to go, so it must be called before the
  // control is freed. With deep set, everything in its design tree is cleared too. Meeting a
  // control twice does no harm, as the second erase finds nothing.
  std::vector<component::TComponent *> gone{component};
  if (auto *control = dynamic_cast<TBRControl *>(component); control && deep)
    controls::WalkDesignTree(*control, [&gone](TBRControl &c) { gone.push_back(&c); });
  for (component::TComponent *c : gone) {
    std::erase(FSelection, c);
    std::erase(FSelectionAtBegin, c);
    if (FMessageTarget == c)
      FMessageTarget = nullptr;
    if (FInsertParent == c)
      FInsertParent = nullptr;
    FLimits.erase(c);
  }
}

void TDCFormDesigner::RestoreSplit(controls::TBRContainer &container, const TUndoInfo &step) {
  // Nothing of the restoring is recorded: its inverse is the split record
  // made before it.
  FUndoSuspended = true;
  BeginUpdate();
  try {
    // What the container holds now is inside the recorded panes.
    for (TBRControl *child : std::vector<TBRControl *>(container.Children()))
      ForgetControl(child, true);
    // The container lets go of its panes and splitter before its children are deleted, so it holds
    // no pointers to freed controls.
    container.SetPanes(nullptr, nullptr, nullptr);
    container.SetSplitDirection(controls::TSplitDirection::sdNone);
    // The loop relies on a deleted child removing itself from Children; otherwise it would not
    // end.
    while (!container.Children().empty())
      delete container.Children().back();
    container.SetSplitDirection(controls::TSplitDirection(step.SplitState));
    // The names are gathered only after the old children are gone. Taken earlier, they would still
    // include the names the recorded controls are to get back.
    std::set<std::string> taken = TakenNames();
    for (const std::string *bytes : {&step.FirstPaneStream, &step.SecondPaneStream, &step.SplitterStream}) {
      std::string readingName;
      ReadControlStream(*bytes, &container, taken, readingName, bytes == &step.SplitterStream);
    }
    controls::SetupSplitAfterLoad(container);
    controls::RealignSplit(container);
  } catch (...) {
    FUndoSuspended = false;
    EndUpdate();
    throw;
  }
  FUndoSuspended = false;
  EndUpdate();
}

// ---- grouped changes ----

void TDCFormDesigner::BeginChange(const std::vector<component::TComponent *> &components, bool merge,
                                  const std::string &name) {
  if (UndoEnabled && FChangeNesting == 0 && !FUndoSuspended) {
    // A change joins the last step only if that is a property step with the same name and serial.
    // Several small changes to one thing can thus be undone together.
    const bool joins = merge && !FUndoList.empty() && FUndoList.back().Kind == 3 &&
                       FUndoList.back().Serial == FChangeSerial && FUndoList.back().Name == name;
    if (joins) {
      // The step keeps its values from before; new components join it.
      std::vector<component::TComponent *> added;
      for (component::TComponent *c : components)
        if (c && std::find(FUndoList.back().Paths.begin(), FUndoList.back().Paths.end(), ComponentPath(*FRoot, *c)) ==
                     FUndoList.back().Paths.end())
          added.push_back(c);
      for (component::TComponent *c : added)
        FUndoList.back().Paths.push_back(ComponentPath(*FRoot, *c));
      FChangeComponents = components;
      // Values are taken again for each joined change, so EndChange sees what this round altered.
      // The values from before the first round are already in the step.
      FChangeBefore = TakePropertyStates(*FRoot, components);
      FChangeJoins = true;
    } else {
      TUndoInfo step;
      step.Kind = 3;
      step.Name = merge ? name : std::string();
      step.Serial = FChangeSerial;
      for (component::TComponent *c : components)
        if (c)
          step.Paths.push_back(ComponentPath(*FRoot, *c));
      // The step goes into the list with its paths but without values; EndChange fills it in or
      // removes it.
      PushUndo(std::move(step));
      FChangeComponents = components;
      FChangeBefore = TakePropertyStates(*FRoot, components);
      FChangeJoins = false;
    }
  }
  // Counted even when nothing is recorded, because each BeginChange is matched by an EndChange.
  // Only the outermost pair takes values.
  ++FChangeNesting;
}

void TDCFormDesigner::EndChange() {
  if (FChangeNesting == 0)
    return;
  if (--FChangeNesting > 0 || !UndoEnabled)
    return;
  // Components freed during the change are filtered out by address before anything reads them.
  std::vector<component::TComponent *> alive;
  for (component::TComponent *c : FChangeComponents)
    if (c == FRoot || OwnsDeep(*FRoot, c))
      alive.push_back(c);
  const std::vector<TPropertyState> after = TakePropertyStates(*FRoot, alive);
  std::vector<TPropertyState> changed;
  for (const TPropertyState &before : FChangeBefore) {
    const auto now = std::find_if(after.begin(), after.end(), [&before](const TPropertyState &s) {
      return s.Path == before.Path && s.Property == before.Property;
    });
    // A property that can no longer be found, for example because its component went, counts as
    // changed and keeps its old value in the step.
    if (now == after.end() || now->Value != before.Value)
      changed.push_back(before);
  }
  FChangeComponents.clear();
  FChangeBefore.clear();
  // The step may be missing because the undo limit dropped it, or another kind of step may have
  // been pushed since; the collected values are then discarded.
  if (FUndoList.empty() || FUndoList.back().Kind != 3)
    return;
  TUndoInfo &step = FUndoList.back();
  for (TPropertyState &state : changed) {
    // A joined change keeps the first value each property had.
    const bool known = std::any_of(step.States.begin(), step.States.end(), [&state](const TPropertyState &s) {
      return s.Path == state.Path && s.Property == state.Property;
    });
    // If a value goes from 1 to 2 and a joined change takes it on to 5, the step keeps 1 and the
    // later 2 is dropped, so one undo returns to 1.
    if (!known)
      step.States.push_back(std::move(state));
  }
  // A change that changed nothing is no step.
  if (step.States.empty() && !FChangeJoins)
    FUndoList.pop_back();
}

} // namespace bravel::designers::gui
