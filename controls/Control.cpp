// The design tree, geometry, names, selection and handles of TBRControl.
#include "controls/Control.h"

#include "controls/Container.h"
#include "controls/ControlImageEffect.h"
#include "controls/ControlStyle.h"
#include "controls/FlowLayout.h"
#include "foundation/ServiceRegistry.h"
#include "controls/GroupStyles.h"
#include "controls/Handles.h"
#include "controls/LayoutManager.h"
#include "controls/Messages.h"
#include "foundation/SystemNames.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "themes/ThemeReferences.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace bravel::controls {

using component::TComponent;

// Matches by pointer, front to back. The answer -1 for a control that is not in the list is passed
// on by GetIndexInParent.
int TControlList::IndexOfChild(const TBRControl *control) const {
  const auto it = std::find(FChildren.begin(), FChildren.end(), control);
  return it == FChildren.end() ? -1 : int(it - FChildren.begin());
}

void TControlList::MoveChild(int from, int to) { MoveToListIndex(FChildren, from, to); }

// Two separate classes carry a child list, so each is tried in turn. Null comes back for a null
// parent and for a component that cannot hold controls; callers take that as having no place in a
// tree.
TControlList *ChildListOf(TComponent *parent) {
  if (auto *container = dynamic_cast<TBRContainer *>(parent))
    return container;
  return dynamic_cast<TBRWinContainer *>(parent);
}

// ValidateDelete runs first and can stop the deletion by throwing, which leaves the control whole.
// Null is accepted and does nothing.
void DeleteControl(TBRControl *control) {
  if (!control)
    return;
  control->ValidateDelete();
  delete control;
}

// Climbs the design parents, not the owners. The climb ends with null at the first parent that is
// neither a window container nor a control, since such a component has no design parent to follow.
TBRWinContainer *GetHostWinContainer(const TBRControl &control) {
  for (TComponent *parent = control.DesignParent(); parent;) {
    if (auto *window = dynamic_cast<TBRWinContainer *>(parent))
      return window;
    auto *above = dynamic_cast<TBRControl *>(parent);
    if (!above)
      return nullptr;
    parent = above->DesignParent();
  }
  return nullptr;
}

namespace {

// Searches everything below the owner at any depth, ignoring case. The excepted component's own
// name does not count, but the components it owns are still searched. The owner's own name is not
// compared.
bool HoldsName(const TComponent &owner, const TComponent &except, const std::string &name) {
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    const TComponent *c = owner.Components(i);
    if (c != &except && rtl::SameText(c->Name(), name))
      return true;
    if (HoldsName(*c, except, name))
      return true;
  }
  return false;
}

} // namespace

// The search starts at the topmost owner, so the name is unique in the whole ownership tree and
// not just among siblings. The number is appended to the base as it stands: with Button and
// Button1 taken, Button gives Button2, while a taken Page1 gives Page11.
std::string MakeUniqueName(const TComponent &component, const std::string &baseName) {
  const TComponent *top = &component;
  while (top->Owner())
    top = top->Owner();
  if (!HoldsName(*top, component, baseName))
    return baseName;
  for (int n = 1;; ++n) {
    std::string name = baseName + std::to_string(n);
    if (!HoldsName(*top, component, name))
      return name;
  }
}

TBRControl::TBRControl(TComponent *owner) : TComponent(owner) {
  FMargins.OnChange = [this] { MarginsChanged(); };
  FPadding.OnChange = [this] { PaddingChanged(); };
  // A font change during destruction is dropped, so that FontChanged does not run on a control
  // that is being torn down.
  FFont.OnChange = [this] {
    if (!FDestroying)
      FontChanged();
  };
}

namespace {
bool GSmartTagMenuOpen = false;
} // namespace

bool IsSmartTagMenuOpen() { return GSmartTagMenuOpen; }
void SetSmartTagMenuOpen(bool open) { GSmartTagMenuOpen = open; }

TBRControl::~TBRControl() {
  // Set before anything else: DetachFromParent reads it to skip the repaint, and auto-sizing,
  // themed refreshes and effect updates return early while it is set.
  FDestroying = true;
  if (FImageEffect) {
    FImageEffect->OwnerDestroying();
    delete FImageEffect;
    FImageEffect = nullptr;
  }
  // Takes the control out of its parent's list, which would otherwise keep a pointer to freed
  // memory.
  DetachFromParent();
}

void TBRControl::DetachFromParent() {
  TControlList *list = ChildListOf(FDesignParent);
  if (!list)
    return;
  TComponent *parent = FDesignParent;
  // Has to run while FDesignParent is still set, because Invalidate finds the window and the
  // position through it. After the unlinking below, the area left behind could not be repainted.
  if (!FDestroying)
    Invalidate();
  std::erase(list->FChildren, this);
  FDesignParent = nullptr;
  auto *container = dynamic_cast<TBRContainer *>(parent);
  // The remaining children are laid out again, but not when the container is itself being
  // destroyed or loaded, nor when the control leaving it is a shadow copy.
  if (container && !container->FDestroying && !container->Loading() && !FIsShadowCopy)
    container->RequestLayout();
}

// Every refusal comes before DetachFromParent, so an exception leaves the control in its old
// place. Null is a valid parent and only detaches. Otherwise the control becomes the last child of
// the new parent.
void TBRControl::SetParentControl(TComponent *newParent) {
  if (newParent == FDesignParent)
    return;
  if (newParent == this)
    throw rtl::EComponentError(msg::SelfParent);
  TControlList *list = ChildListOf(newParent);
  if (newParent && !list)
    throw rtl::EComponentError(msg::InvalidTypecast);
  ValidateParent(newParent);
  // A container cannot move into its own subtree: that would cut the tree loose.
  for (TComponent *p = newParent; p; p = dynamic_cast<TBRControl *>(p) ? static_cast<TBRControl *>(p)->DesignParent() : nullptr)
    if (p == this)
      throw rtl::EComponentError(msg::SelfParent);
  // Read before detaching, since the climb to the window starts at the old parent. HostChanged
  // then runs only if the window differs: a move between two panels of the same window does not
  // call it.
  TBRWinContainer *oldHost = controls::GetHostWinContainer(*this);
  DetachFromParent();
  if (list)
    list->FChildren.push_back(this);
  FDesignParent = newParent;
  Recentre();
  ParentChanged();
  if (controls::GetHostWinContainer(*this) != oldHost)
    HostChanged();
}

// Unlike SetParentControl, this passes over a component that cannot hold controls without an
// exception, and null as well; the control then stays where it is.
void TBRControl::SetReadingParent(TComponent *parent) {
  if (dynamic_cast<TBRContainer *>(parent) || dynamic_cast<TBRWinContainer *>(parent))
    SetParentControl(parent);
}

// The defaults accept everything. As neither hook returns a result, an override refuses by
// throwing, and the callers run both before they change the tree.
void TBRControl::ValidateParent(TComponent *) {}
void TBRControl::ValidateDelete() {}

// The group style of the new container is applied even while loading. The layout request is held
// back while loading and for shadow copies.
void TBRControl::ParentChanged() {
  if (!FDesignParent)
    return;
  Invalidate();
  if (auto *container = dynamic_cast<TBRContainer *>(FDesignParent))
    ApplyGroupStyleToChild(*container, *this);
  if (Loading() || FIsShadowCopy)
    return;
  if (auto *container = dynamic_cast<TBRContainer *>(FDesignParent); container && container->HasLayout())
    container->RequestLayout();
}

TBRContainer *TBRControl::GetParentContainer() const { return dynamic_cast<TBRContainer *>(FDesignParent); }

int TBRControl::GetIndexInParent() const {
  const TControlList *list = ChildListOf(FDesignParent);
  return list ? list->IndexOfChild(this) : -1;
}

// Kind 0 moves the control to the start of the child list, 1 one place towards it, 2 one place
// away from it and 3 to the end; other values do nothing. With three children, kind 2 on the one
// at index 2 gives target 3, which is past the last index and is dropped.
void TBRControl::ChangeZOrder(int kind) {
  TControlList *list = ChildListOf(FDesignParent);
  if (!list)
    return;
  const int index = list->IndexOfChild(this);
  const int last = list->GetChildCount() - 1;
  int target = index;
  switch (kind) {
  case 0:
    target = 0;
    break;
  case 1:
    target = index - 1;
    break;
  case 2:
    target = index + 1;
    break;
  case 3:
    target = last;
    break;
  default:
    return;
  }
  if (target < 0 || target > last || target == index)
    return;
  list->MoveChild(index, target);
  Invalidate();
}

namespace {

// The parent may be a control or a window container, and each class has a width of its own. Any
// other parent, or none, counts as 0 wide.
int ParentWidth(const TComponent *parent) {
  if (auto *control = dynamic_cast<const TBRControl *>(parent))
    return control->Width();
  if (auto *window = dynamic_cast<const TBRWinContainer *>(parent))
    return window->Width();
  return 0;
}

int ParentHeight(const TComponent *parent) {
  if (auto *control = dynamic_cast<const TBRControl *>(parent))
    return control->Height();
  if (auto *window = dynamic_cast<const TBRWinContainer *>(parent))
    return window->Height();
  return 0;
}

} // namespace

// A child 100 wide in a parent 400 wide lands at 150. A child wider than its parent gets a
// negative left, except directly in a window that keeps its children off the edge: there 100 in
// 110 gives 5, which is raised to 8.
int TBRControl::CentredLeft(int width) const {
  int left = (ParentWidth(FDesignParent) - width) / 2;
  auto *window = dynamic_cast<const TBRWinContainer *>(FDesignParent);
  if (window && window->KeepChildrenOffLeftEdge() && left < 8)
    left = 8;
  return left;
}

int TBRControl::CentredTop(int height) const { return (ParentHeight(FDesignParent) - height) / 2; }

// An axis that is not centred keeps its stored position. When centring changes nothing either,
// SetBounds returns at once and nobody is notified.
void TBRControl::Recentre() {
  if (!FDesignParent)
    return;
  int left = FLeft;
  int top = FTop;
  if (HorizontalPlacement() == THorizontalPlacement::hpCentre)
    left = CentredLeft(FWidth);
  if (VerticalPlacement() == TVerticalPlacement::vpCentre)
    top = CentredTop(FHeight);
  SetBounds(left, top, FWidth, FHeight);
}

// Asking for the bounds already stored returns before any repaint or notification, so a handler
// that sets the same bounds again does not start another round.
void TBRControl::SetBounds(int left, int top, int width, int height) {
  const bool moved = left != FLeft || top != FTop;
  bool resized = width != FWidth || height != FHeight;
  if (!moved && !resized)
    return;
  // Centring gives way to the parent's own arrangement: a parent with a locked layout or a flow
  // layout gets the position it asks for.
  if (FDesignParent && !IsLayoutLocked(FDesignParent) && !HasFlowLayout(FDesignParent)) {
    if (HorizontalPlacement() == THorizontalPlacement::hpCentre)
      left = CentredLeft(FWidth);
    if (VerticalPlacement() == TVerticalPlacement::vpCentre)
      top = CentredTop(height);
  }
  // While loading, the size is taken as it was read. Minimum sizes and auto-sizing apply to later
  // changes only.
  if (!Loading())
    AdjustSize(width, height);
  // Invalidate works from the stored fields, so this call covers the old rectangle and the one
  // after the assignments covers the new. Without the first, the control's image would stay behind
  // at its old place.
  Invalidate();
  // Worked out again because AdjustSize may have altered the request: 5 asked of a control that is
  // already at its minimum of 20 becomes 20 again, and then nothing counts as resized.
  resized = width != FWidth || height != FHeight;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  BoundsStored();
  if (resized)
    RefreshImageEffect();
  Invalidate();
  // The parent hears of the change once the new bounds are stored, and before the control's own
  // BoundsChanged runs.
  NotifyParentContainer();
  BoundsChanged(moved, resized);
}

void TBRControl::NotifyParentContainer() {
  if (auto *container = GetParentContainer())
    container->ChildChanged(*this);
}

// The minimum is applied first and MeasureAutoSize may then replace either value; its result is
// not held to the minimum again. A preview is not auto-sized.
void TBRControl::AdjustSize(int &width, int &height) {
  int minWidth = 0;
  int minHeight = 0;
  GetMinimumSize(minWidth, minHeight);
  width = std::max(width, minWidth);
  height = std::max(height, minHeight);
  if (FAutoSize && !FIsPreview)
    MeasureAutoSize(true, true, width, height);
}

void TBRControl::GetMinimumSize(int &width, int &height) const {
  width = 0;
  height = 0;
}

void TBRControl::MeasureAutoSize(bool, bool, int &, int &) {}
void TBRControl::BoundsChanged(bool, bool) {}

void TBRControl::SetAutoSize(bool value) {
  if (value == FAutoSize)
    return;
  FAutoSize = value;
  AdjustAutoSize();
}

// SetBounds runs AdjustSize once more on the result. An override of MeasureAutoSize therefore has
// to be stable: given its own output, it must return the same size, or the control ends up at a
// different one. A container whose layout is locked is left alone.
void TBRControl::AdjustAutoSize() {
  if (Loading() || FDestroying || !FAutoSize)
    return;
  if (const TBRContainer *container = AsContainer(); container && container->LayoutLock() > 0)
    return;
  int width = FWidth;
  int height = FHeight;
  AdjustSize(width, height);
  SetBounds(FLeft, FTop, width, height);
}

// Adds up the positions of the containers above and stops at the first parent that is not one, so
// the result is relative to the window, without zoom. A control at 10,5 in a panel at 100,50 gives
// 110,55.
TPoint TBRControl::GetDesignOffset() const {
  TPoint offset{FLeft, FTop};
  for (const TBRContainer *p = GetParentContainer(); p; p = p->GetParentContainer()) {
    offset.X += p->Left();
    offset.Y += p->Top();
  }
  return offset;
}

double TBRControl::GetDesignZoom() const {
  const TBRWinContainer *host = controls::GetHostWinContainer(*this);
  return host ? host->ZoomFactor() : 1.0;
}

// Local means relative to the direct parent; otherwise the rectangle is in window coordinates.
TRect TBRControl::GetBoundsRect(bool local, bool withSelection) const {
  const TPoint origin = local ? TPoint{FLeft, FTop} : GetDesignOffset();
  TRect rect = controls::BoundsRect(origin.X, origin.Y, FWidth, FHeight);
  // Handles reach beyond the bounds, so Invalidate asks for this larger rectangle. The smart tag
  // is joined on separately, and only when its bit is among the positions.
  if (withSelection && FHandleKind != 0) {
    rect = UnionRect(rect, SelectionRect(rect, FHandlePositions, FHandleStyle, DrawsMoveHandle()));
    if (FHandlePositions & PositionBit(HandleSmartTag))
      rect = UnionRect(rect, HandleRectAround(controls::BoundsRect(origin.X, origin.Y, FWidth, FHeight), HandleSmartTag));
  }
  // The union is built in design coordinates and scaled once at the end, so bounds and handle
  // areas get the same factor.
  if (UsesZoom())
    rect = ZoomRect(rect, GetDesignZoom());
  return rect;
}

// Mode 1 takes the rectangle as it is. Mode 2 first offers the control to a flow parent; if that
// accepts it, the parent's position stands and only the size comes from the rectangle. Other modes
// change nothing. The result is read afterwards, as SetBounds may have settled on other values
// than those asked for.
TRect TBRControl::ApplyDragRect(const TRect &rect, int mode) {
  switch (mode) {
  case 1:
    SetBounds(rect.Left, rect.Top, RectWidth(rect), RectHeight(rect));
    break;
  case 2:
    if (DropIntoFlowParent(*this, TPoint{rect.Left, rect.Top}, true, true))
      SetBounds(FLeft, FTop, RectWidth(rect), RectHeight(rect));
    else
      SetBounds(rect.Left, rect.Top, RectWidth(rect), RectHeight(rect));
    break;
  default:
    break;
  }
  return BoundsRect();
}

// A preview is centred across and free vertically whatever its stored placements say. The setters
// compare with and change the stored fields, which the preview rule leaves untouched.
THorizontalPlacement TBRControl::HorizontalPlacement() const {
  return FIsPreview ? THorizontalPlacement::hpCentre : FHorizontalPlacement;
}

TVerticalPlacement TBRControl::VerticalPlacement() const {
  return FIsPreview ? TVerticalPlacement::vpNone : FVerticalPlacement;
}

// Switching centring on moves the control at once; switching it off does not move it here. In both
// cases the parent is laid out again. Without a parent only the value is kept.
void TBRControl::SetHorizontalPlacement(THorizontalPlacement value) {
  if (value == FHorizontalPlacement)
    return;
  FHorizontalPlacement = value;
  if (!FDesignParent)
    return;
  if (value == THorizontalPlacement::hpCentre)
    SetLeft(CentredLeft(FWidth));
  RelayoutDesignParent(FDesignParent);
}

void TBRControl::SetVerticalPlacement(TVerticalPlacement value) {
  if (value == FVerticalPlacement)
    return;
  FVerticalPlacement = value;
  if (!FDesignParent)
    return;
  if (value == TVerticalPlacement::vpCentre)
    SetTop(CentredTop(FHeight));
  RelayoutDesignParent(FDesignParent);
}

// An empty name is allowed and skips both the numbering and the identifier check. Any other name
// may come out changed: one that is already taken gets a number from MakeUniqueName.
void TBRControl::SetName(const std::string &newName) {
  if (newName == Name())
    return;
  const TComponent *owner = Owner();
  const bool ownerLoading = owner && owner->IsControl() && owner->Loading();
  // Has to be settled before ChangeName, because it compares the caption with the old name. A
  // caption the user has altered is kept, and so is that of a preview, of a composite part, or of
  // anything still being loaded.
  const bool captionFollows = !FIsPreview && !IsCompositePart() && !Loading() && FCaption == Name() && !ownerLoading;
  const std::string value = newName.empty() ? newName : MakeUniqueName(*this, newName);
  std::string reason;
  if (!value.empty() && !foundation::ValidateIdentifier(value, reason, false))
    return; // a name the rules refuse is dropped; everything stays
  const std::string oldName = Name();
  ChangeName(value);
  if (captionFollows)
    SetCaption(value);
  // An ID that was equal to the old name follows the new one. An ID chosen separately stays.
  if (!FControlID.empty() && FControlID == oldName)
    FControlID = value;
}

// The size is adjusted before the repaint, since an auto-sized control may grow or shrink with its
// text. The final Invalidate is still needed for the case where the size stays the same.
void TBRControl::SetCaption(const std::string &value) {
  if (value == FCaption)
    return;
  FCaption = value;
  AdjustAutoSize();
  TextChanged();
  Invalidate();
}

// The control's own ID wins. Without one, its name serves if some container above it, at any
// level, has ChildNamesAsIDs set; otherwise the result is empty.
std::string TBRControl::GetControlID() const {
  if (!FControlID.empty())
    return FControlID;
  for (const TBRContainer *p = GetParentContainer(); p; p = p->GetParentContainer())
    if (p->ChildNamesAsIDs())
      return Name();
  return {};
}

// Within each container the direct children are tested before anything deeper, so
// FindChildByControlID prefers a direct child. Below that the order goes subtree by subtree: all
// matches under the first child come before those under the second.
void TBRControl::FindChildrenByControlID(const std::string &id, std::vector<TBRControl *> &found) const {
  const TBRContainer *container = AsContainer();
  if (!container)
    return;
  for (TBRControl *child : container->Children())
    if (rtl::SameText(child->GetControlID(), id))
      found.push_back(child);
  for (TBRControl *child : container->Children())
    if (child->AsContainer())
      child->FindChildrenByControlID(id, found);
}

TBRControl *TBRControl::FindChildByControlID(const std::string &id) const {
  std::vector<TBRControl *> found;
  FindChildrenByControlID(id, found);
  return found.empty() ? nullptr : found.front();
}

void TBRControl::SetOpacity(int value) {
  // Clamped before the comparison, so 150 on a control already at 100 changes nothing and causes
  // no repaint.
  value = std::clamp(value, 0, 100);
  if (value == FOpacity)
    return;
  FOpacity = value;
  Invalidate();
}

// Works outwards, handing each ancestor its own direct child on the path rather than this control.
// For a button on a page in a ribbon, the page is given the button and the ribbon is given the
// page.
void TBRControl::ShowInDesigner() {
  TBRControl *child = this;
  for (auto *parent = dynamic_cast<TBRControl *>(FDesignParent); parent;
       child = parent, parent = dynamic_cast<TBRControl *>(parent->DesignParent()))
    parent->ShowChild(*child);
}

void TBRControl::SetIsDesignVisible(bool value) {
  if (value == FIsDesignVisible)
    return;
  FIsDesignVisible = value;
  Invalidate();
}

void TBRControl::MarginsChanged() { RelayoutDesignParent(FDesignParent); }

// An ordinary control answers with its own flag. A popup part ignores that flag: it shows in a
// preview, or when its parent is shown and says that its popup parts are open. For nested popup
// parts the question climbs from parent to parent.
bool TBRControl::IsShownAtDesignTime() const {
  if (!FIsPopupPart)
    return FIsDesignVisible;
  if (FIsPreview)
    return true;
  auto *parent = dynamic_cast<const TBRControl *>(FDesignParent);
  return parent && parent->IsShownAtDesignTime() && parent->ArePopupPartsShown(this);
}

bool TBRControl::IsSelectableAtDesignTime() const {
  if (!FCanBeSelectedAtDesignTime || !IsShownAtDesignTime())
    return false;
  if (auto *parent = dynamic_cast<const TBRControl *>(FDesignParent); parent && !parent->IsShownAtDesignTime())
    return false;
  // What remains after this line are composite parts that take no children. They can be selected
  // only while the owning control is in part editing or is a preview, or when no separate owning
  // control is found.
  if (FAlwaysSelectable || AcceptsChildren() || !IsCompositePart())
    return true;
  const TBRControl *owner = const_cast<TBRControl *>(this)->GetOwnerControl();
  if (!owner || owner == this || owner->PartEditing())
    return true;
  return owner->IsPreview();
}

// A control made as a part is one in any case. One without an ID is not. With an ID, it belongs to
// the document itself when FOriginalOwnerID equals the window's document ID; if there is no window
// or no document ID to compare with, it counts as a part.
bool TBRControl::IsCompositePart() const {
  if (FIsCreatedPart)
    return true;
  if (FControlID.empty())
    return false;
  const TBRWinContainer *host = controls::GetHostWinContainer(*this);
  const std::string documentID = host ? host->DocumentID() : std::string();
  return documentID.empty() || FOriginalOwnerID != documentID;
}

// Climbs to the nearest control that is not a composite part. An ordinary control returns itself;
// null means that the chain of parts ended without reaching one.
TBRControl *TBRControl::GetOwnerControl() {
  if (!IsCompositePart())
    return this;
  if (auto *parent = dynamic_cast<TBRControl *>(FDesignParent))
    return parent->GetOwnerControl();
  return nullptr;
}

void TBRControl::SetHandles(uint8_t kind, TPositionSet positions, uint8_t style) {
  if (kind == FHandleKind && positions == FHandlePositions && style == FHandleStyle)
    return;
  // The repainted rectangle depends on the handle fields. The call before the change clears the
  // old handles and the one after it draws the new; either alone would leave part of the window
  // out of date.
  if (FHandleKind != 0)
    Invalidate();
  FHandleKind = kind;
  FHandlePositions = positions;
  FHandleStyle = style;
  if (kind != 0)
    Invalidate();
}

void TBRControl::SetHotHandle(uint8_t position) {
  if (position == FHotHandle)
    return;
  const uint8_t old = FHotHandle;
  FHotHandle = position;
  // Only the smart tag is repainted for the pointer. A move from one resize handle to another just
  // updates the field.
  if (old == HandleSmartTag || position == HandleSmartTag)
    InvalidateHandleArea(HandleSmartTag);
}

TRect TBRControl::HandleRectAround(const TRect &bounds, uint8_t position) const {
  return HandleRect(bounds, position, FHandleStyle, DrawsMoveHandle());
}

TRect TBRControl::GetHandleRectAt(bool local, uint8_t position) const {
  return HandleRectAround(GetBoundsRect(local, false), position);
}

TPositionSet TBRControl::GetResizeHandles(bool) const { return 0x1FE; }

bool TBRControl::IsHandleInPopup(uint8_t) const { return false; }

// The result 0 means that nothing was hit, which is why positions start at 1. Only positions
// present in FHandlePositions count, and where two overlap the lower number wins. The point is in
// window coordinates.
uint8_t TBRControl::HandleAt(TPoint point) const {
  if (FHandleKind == 0)
    return 0;
  // The smart tag first: on a narrow control it overlaps the top handles.
  const auto hit = [&](uint8_t position) {
    return (FHandlePositions & PositionBit(position)) && RectContains(GetHandleRectAt(false, position), point);
  };
  if (hit(HandleSmartTag))
    return HandleSmartTag;
  for (uint8_t position = 1; position <= HandleMove; ++position)
    if (hit(position))
      return position;
  return 0;
}

void TBRControl::InvalidateHandleArea(uint8_t position) {
  TBRWinContainer *host = controls::GetHostWinContainer(*this);
  const TRect rect = GetHandleRectAt(false, position);
  if (host && !IsRectEmpty(rect))
    host->InvalidateRect(rect);
}

// Uses the current parent, bounds and handles. Code that changes any of these has to call it
// before the change as well as after. Outside a window it does nothing.
void TBRControl::Invalidate() {
  if (TBRWinContainer *host = controls::GetHostWinContainer(*this))
    host->InvalidateRect(GetBoundsRect(false, true));
}

TBRWinContainer *TBRControl::GetHostWinContainer() const { return controls::GetHostWinContainer(*this); }

// The image effect is passed on only if effects are allowed and it either has content or is called
// for by a style. An empty effect that nothing needs is left out.
void TBRControl::GetChildren(const std::function<void(TComponent &)> &proc) const {
  if (FImageEffect && AllowImageEffects() && (!FImageEffect->IsEmpty() || NeedsImageEffect()))
    proc(*FImageEffect);
}

void TBRControl::Loaded() {
  TComponent::Loaded();
  // The platform font follows the values read.
  SyncVCLFont(FFont);
  UpdateImageEffects(false);
}

// ---- styles and states ----

namespace {

// The whole text must be a decimal number that fits 32 bits. "12" gives 12, while "12px",
// "3000000000" and an empty text give the fallback.
int IntValue(const std::string &text, int fallback) {
  if (text.empty())
    return fallback;
  char *end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0' && value >= INT32_MIN && value <= INT32_MAX ? int(value) : fallback;
}

// The class must be registered before the lookup, because the result is dereferenced at once.
const component::TClassInfo &ControlStyleClass() {
  RegisterControlStyleClasses();
  return *component::TClassRegistry::Instance().FindClass("TBRControlStyle");
}

// Closes a style collection's update on every exit.
struct TStylesUpdate {
  explicit TStylesUpdate(themes::TControlStyles &styles) : Styles(styles) { Styles.BeginUpdate(); }
  ~TStylesUpdate() { Styles.EndUpdate(); }
  themes::TControlStyles &Styles;
};

// Does for one property list what TStylesUpdate does for the collection: EndUpdate runs when the
// scope is left, also when SetValue throws.
struct TListUpdate {
  explicit TListUpdate(themes::TThemedProperties &list) : List(list) { List.BeginUpdate(); }
  ~TListUpdate() { List.EndUpdate(); }
  themes::TThemedProperties &List;
};

} // namespace

// Created on first use, even from const methods. A change to the collection refreshes all themed
// values, since the empty name passed on stands for every property.
themes::TControlStyles *TBRControl::GetControlStyles() const {
  if (!FControlStyles) {
    FControlStyles = std::make_unique<themes::TControlStyles>(const_cast<TBRControl *>(this), ControlStyleClass());
    FControlStyles->OnChange = [this](themes::TControlStyles &) {
      const_cast<TBRControl *>(this)->RefreshThemedValue({});
    };
  }
  return FControlStyles.get();
}

// Looks without creating, so reading a value adds no style item. GetStyleItem is the counterpart
// that creates what is missing. The empty state names the default item.
TBRControlStyle *TBRControl::FindStyleItem(const std::string &state) const {
  if (!FControlStyles)
    return nullptr;
  return static_cast<TBRControlStyle *>(FControlStyles->FindByState(state));
}

TBRControlStyle *TBRControl::GetDefaultStyleItem() {
  if (TBRControlStyle *item = FindStyleItem({}))
    return item;
  return static_cast<TBRControlStyle *>(GetControlStyles()->AddItem({}));
}

// A new state item starts as references to the default item's values.
void InitStyleItemFromBase(TBRControlStyle &item, TBRControlStyle &base) {
  themes::TThemedProperties &list = item.Properties();
  {
    TListUpdate update(list);
    // The raw value is copied, so a Style that is itself a reference stays one instead of being
    // frozen at its present result.
    if (base.Properties().HasValue("Style"))
      list.SetValue("Style", base.Properties().RawValue("Style"));
    // The default item has an empty runtime state but is called Normal in references. A base
    // without a Style of its own thus gives the new item "States.Normal.Style".
    const std::string state = base.RuntimeState().empty() ? std::string("Normal") : base.RuntimeState();
    if (list.RawValue("Style").empty())
      list.SetValue("Style", "States." + state + ".Style");
    base.Properties().CopyValuesTo(list, "States." + state, false, false);
  }
  // Read after the block above has closed its update, and through the new item, so a style that is
  // reached by reference to the base is found as well.
  const std::string style = list.GetValue("Style");
  if (!style.empty())
    list.ApplyStyle(style, item.RuntimeState());
}

TBRControlStyle *TBRControl::GetStyleItem(const std::string &state) {
  if (TBRControlStyle *item = FindStyleItem(state))
    return item;
  if (state.empty())
    return GetDefaultStyleItem();
  // The default item is fetched, or made, before the new one is added, because the new item's
  // values are references to it.
  TBRControlStyle &base = *GetDefaultStyleItem();
  auto *item = static_cast<TBRControlStyle *>(GetControlStyles()->AddItem(state));
  InitStyleItemFromBase(*item, base);
  return item;
}

TWebControlThemedProperties &TBRControl::ThemedProperties() {
  return static_cast<TWebControlThemedProperties &>(GetCurrentStyleItem()->Properties());
}

TWebControlThemedProperties &TBRControl::GetDefaultThemedProperties() {
  return static_cast<TWebControlThemedProperties &>(GetDefaultStyleItem()->Properties());
}

// Falls back from the current state's item to the default item, and to null when there is neither;
// nothing is created. Callers have to allow for null, as CurrentValue does by answering with an
// empty text.
const TWebControlThemedProperties *TBRControl::FindThemedProperties() const {
  const TBRControlStyle *item = FindStyleItem(GetCurrentState());
  if (!item)
    item = FindStyleItem({});
  return item ? &static_cast<const TWebControlThemedProperties &>(item->Properties()) : nullptr;
}

// Asks the owner, not the design parent. A composite part that follows its owner takes over the
// owner's state whatever it is. Other parts take over only "Disabled": with the owner in another
// state, they keep their own.
std::string TBRControl::GetCurrentState() const {
  const auto *owner = dynamic_cast<const TBRControl *>(Owner());
  if (owner && IsCompositePart()) {
    std::string ownerState = owner->GetCurrentState();
    if (FollowsOwnerState())
      return ownerState;
    if (ownerState == "Disabled")
      return ownerState;
  }
  return FAppliedState;
}

// Showing a state creates its style item if there is none. While loading, or with refresh off, the
// state is only recorded.
void TBRControl::ApplyState(const std::string &state, bool refresh) {
  if (state == FAppliedState)
    return;
  FAppliedState = state;
  if (refresh && !Loading()) {
    if (!state.empty())
      GetStyleItem(state);
    UpdateImageEffects(true);
    Invalidate();
  }
}

void TBRControl::SetDisplayState(const std::string &state) {
  if (FIsPreview)
    return;
  FDisplayState = state;
  if (Loading())
    return;
  // Has to be asked before ApplyState, which creates the item. An item made just to look at a
  // state is marked temporary, and DropTemporaryStyles removes it before the styles are counted or
  // saved.
  const bool isNew = !state.empty() && !FindStyleItem(state);
  ApplyState(state, true);
  if (isNew)
    if (TBRControlStyle *item = FindStyleItem(state))
      item->SetIsTemporary(true);
}

void TBRControl::RemoveState(const std::string &state) {
  if (FControlStyles)
    if (TBRControlStyle *item = FindStyleItem(state))
      FControlStyles->DeleteItem(item->Index());
  if (!state.empty() && state == FDisplayState) {
    // Without this, ApplyState would find the state unchanged and return. Cleared, the displayed
    // state is applied afresh and gets a new temporary item in place of the deleted one.
    FAppliedState.clear();
    SetDisplayState(state);
  }
}

void TBRControl::DropTemporaryStyles() const {
  if (!FControlStyles)
    return;
  // Runs backwards so that a deletion does not shift the items still to be visited.
  for (int i = FControlStyles->Count() - 1; i >= 0; --i)
    if (static_cast<TBRControlStyle *>(FControlStyles->GetItem(i))->IsTemporary())
      FControlStyles->DeleteItem(i);
}

// Asking has a side effect: temporary items are deleted first, so that they do not count as
// stored. The rule for group members is lifted while a snapshot is locked.
bool TBRControl::HasStoredStyles() const {
  DropTemporaryStyles();
  // A group member's styles travel with its container's group.
  if (UsesContainerGroupStyle() && !IsSnapshotLocked())
    return false;
  return FControlStyles && FControlStyles->Count() > 0;
}

bool TBRControl::UsesContainerGroupStyle() const {
  return HasGroupStyle() && !Loading() && GetParentContainer() != nullptr;
}

// Joining a group outside loading takes over the container's style for that group at once.
// Clearing the name leaves the present styles as they are.
void TBRControl::SetSharedStyle(const std::string &name) {
  if (name == FGroupStyle)
    return;
  FGroupStyle = name;
  SharedStyleChanged();
  if (!name.empty() && !Loading())
    if (TBRContainer *container = GetParentContainer())
      ApplyGroupStyleToChild(*container, *this);
}

void TBRControl::PaddingChanged() {
  Invalidate();
  // A preview's padding reaches the group it shows.
  if (FIsPreview)
    TObjectNotifier::Instance().Broadcast(ObjectsChangedMessage, {this});
}

// An empty name stands for all properties. "Style" counts as an effect change too, because a style
// can bring an effect with it. While the collection is in an update nothing is refreshed.
void TBRControl::RefreshThemedValue(const std::string &name) {
  if (Loading() || FDestroying || (FControlStyles && FControlStyles->IsUpdating()))
    return;
  if (name.empty() || rtl::SameText(name, "Color"))
    ColorChanged();
  if (name.empty() || rtl::SameText(name, "BorderColor"))
    BorderColorChanged();
  if (name.empty() || rtl::SameText(name, "Alignment"))
    AlignmentChanged();
  if (name.empty() || rtl::SameText(name, "Effect") || rtl::SameText(name, "Style"))
    UpdateImageEffect(false);
  Invalidate();
}

// Without all, the default item stays and only the items of named states go. A container's group
// styles are cleared even when the container has no styles of its own.
void TBRControl::ClearStyles(bool all) {
  FAppliedState.clear();
  if (TBRContainer *container = AsContainer())
    container->ClearGroupStyles();
  if (!FControlStyles)
    return;
  TStylesUpdate update(*FControlStyles);
  for (int i = FControlStyles->Count() - 1; i >= 0; --i)
    if (all || !FControlStyles->GetItem(i)->RuntimeState().empty())
      FControlStyles->DeleteItem(i);
}

// Builds the key under which the theme's styles are looked up. Enclosing style scopes are put in
// front from the inside out, so a control of class B with ID ok, inside scope A inside scope S,
// gives "S:A:B-ok". Parents that are not style scopes are left out.
std::string TBRControl::QualifiedControlName() const {
  std::string name;
  for (const auto *parent = dynamic_cast<const TBRControl *>(FDesignParent); parent;
       parent = dynamic_cast<const TBRControl *>(parent->FDesignParent))
    if (parent->IsStyleScope())
      name = parent->ClassInfo()->Name() + ":" + name;
  name += ClassInfo() ? ClassInfo()->Name() : std::string("TBRControl");
  const std::string id = GetControlID();
  if (!id.empty())
    name += "-" + id;
  return name;
}

// The listed names count even when the control has no style item; any other name counts only if it
// is a part of the current property list.
bool TBRControl::IsStyleProperty(const std::string &name) const {
  for (const char *style : {"Color", "BorderColor", "BorderWidth", "BorderStyle", "BorderSides", "Cursor"})
    if (rtl::SameText(name, style))
      return true;
  const TWebControlThemedProperties *list = FindThemedProperties();
  return list && list->FindPart(name);
}

// An empty list allows every transform. Entries are trimmed and compared without regard to case,
// so "Glow, Shadow" allows shadow.
bool TBRControl::IsTransformAllowed(const std::string &name) const {
  if (FAllowedTransforms.empty())
    return true;
  size_t start = 0;
  while (start <= FAllowedTransforms.size()) {
    // After the last comma the search finds nothing, and the end is limited to the length of the
    // text. The last entry is then read whole, and start moves past the end, which closes the
    // loop.
    const size_t comma = std::min(FAllowedTransforms.find(',', start), FAllowedTransforms.size());
    if (rtl::SameText(rtl::Trim(FAllowedTransforms.substr(start, comma - start)), name))
      return true;
    start = comma + 1;
  }
  return false;
}

// The colours are stored as references into the theme, so they follow a change of theme.
// Containers and other controls get different entries, and only the latter get BorderSides written
// out.
void TBRControl::SetDefaultThemedValues() {
  TWebControlThemedProperties &list = ThemedProperties();
  TListUpdate update(list);
  if (AsContainer()) {
    list.SetValue("Color", "Colors.Color3");
    list.SetValue("BorderColor", "Colors.Color2");
    return;
  }
  list.SetValue("Color", "Colors.Color5");
  list.SetValue("BorderColor", "Colors.Color4");
  list.SetValue("BorderSides", BorderSidesToString(AllBorderSides, false));
}

bool TBRControl::ApplyNamedStyle(const std::string &styleName, const std::string &state, bool applying) {
  const std::string name = styleName.empty() ? std::string("Default") : styleName;
  TWebControlThemedProperties &list = ThemedProperties();
  return applying ? list.ApplyStyleGuarded(name, state) : list.ApplyStyle(name, state);
}

// With applying set, old effects are removed first so that they do not mix with those of the new
// style. An unknown style falls back to the default values and leaves the bounds alone; the result
// tells the caller which case it was.
bool TBRControl::ApplyStyle(const std::string &styleName, const std::string &state, bool applying,
                            bool restoreBounds) {
  if (applying)
    ResetEffect();
  const bool found = ApplyNamedStyle(styleName, state, applying);
  if (!found)
    SetDefaultThemedValues();
  else if (restoreBounds)
    RestoreBoundsFromStyle(state, false);
  if (!FGroupStyle.empty() && !applying && !Loading())
    UpdateGroupSiblings(*this, GetCurrentState(), nullptr);
  return found;
}

namespace {
bool DesignRestoring = false;

// Loops over a copy of the child list, so f may add, remove or reorder children. It must not
// delete a child that is still to be visited.
template <class F> void ForEachChild(const TBRControl &control, F &&f) {
  if (TControlList *list = ChildListOf(const_cast<TBRControl *>(&control)))
    for (TBRControl *child : std::vector<TBRControl *>(list->Children()))
      f(*child);
}
} // namespace

void SetDesignRestoring(bool restoring) { DesignRestoring = restoring; }
bool IsDesignRestoring() { return DesignRestoring; }

bool ApplyStylePropertyRecursive(TBRControl &control, const std::string &styleRef, const std::string &state,
                                 bool restoreBounds, bool onlyUseDefault, bool applying) {
  if (DesignRestoring)
    return false;
  // Only what precedes the first dot is dropped: "Styles.Big" gives Big, and a plain Big stays as
  // it is.
  const size_t dot = styleRef.find('.');
  const std::string styleName = dot == std::string::npos ? styleRef : styleRef.substr(dot + 1);
  bool result = false;
  // A control passed over here still has its children visited. The result speaks for this control
  // alone; what the children return is ignored.
  if (!onlyUseDefault || control.UseDefaultStyle())
    result = control.ApplyStyle(styleName, state, applying, restoreBounds);
  ForEachChild(control, [&](TBRControl &child) {
    ApplyStylePropertyRecursive(child, styleRef, state, restoreBounds, onlyUseDefault, applying);
  });
  control.UpdateImageEffects(false);
  return result;
}

void TBRControl::ApplyStyleByName(const std::string &styleName) {
  FreeImageEffect();
  FAppliedState.clear();
  ApplyStylePropertyRecursive(*this, styleName, {}, false, false, false);
}

// Clearing covers the whole subtree at once, so the recursion passes false; the children have
// nothing left to clear.
void TBRControl::ApplyStyleRecursive(const std::string &styleName, bool clearFirst) {
  if (clearFirst)
    ClearStylesRecursive(true);
  ApplyStyleByName(styleName);
  ForEachChild(*this, [&](TBRControl &child) { child.ApplyStyleRecursive(styleName, false); });
}

void TBRControl::ClearStylesRecursive(bool all) {
  ClearStyles(all);
  ForEachChild(*this, [&](TBRControl &child) { child.ClearStylesRecursive(all); });
}

bool TBRControl::HasNamedStyle(const std::string &styleName) {
  return ThemedProperties().HasThemeStyle(styleName.empty() ? std::string("Default") : styleName);
}

// Transformations are cleared in the items of all states, while the Effect and Style entries are
// cleared in the current state's list only.
void TBRControl::ResetEffect() {
  FreeImageEffect();
  if (FControlStyles)
    for (int i = 0; i < FControlStyles->Count(); ++i)
      if (auto *item = dynamic_cast<themes::TControlEffectItem *>(FControlStyles->GetItem(i)))
        item->ClearTransformations();
  {
    TListUpdate update(ThemedProperties());
    update.List.SetValue("Effect", "");
    update.List.SetValue("Style", "");
  }
  Invalidate();
}

namespace {
// Every listed name without an entry of its own gets what it reads now.
// A name that reads as nothing stays without one: an empty entry means
// something else (no border sides where a missing one means all four).
void StoreResolvedValues(themes::TThemedProperties &list) {
  TListUpdate update(list);
  // Values are gathered first and written at the end, so that both loops resolve against the list
  // as it was. A value written halfway could change what a later name resolves to.
  std::vector<std::pair<std::string, std::string>> values;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string name = list.GetName(i);
    if (name.empty() || list.HasValue(name))
      continue;
    if (std::string value = list.GetValue(name); !value.empty())
      values.emplace_back(name, std::move(value));
  }
  // An own reference to the theme's colours or fonts, or to another of the
  // control's states, stays, so that the look still follows them; a
  // "Styles" reference (the style is let go) becomes what it names, its
  // last reference kept. References that nothing answers are read, so that
  // the look holds without the style.
  const themes::TThemeManager &manager = themes::ThemeManager();
  const std::string state = list.GetState();
  for (const themes::TThemedLine &line : std::vector<themes::TThemedLine>(list.Lines())) {
    if (!themes::IsThemeReference(line.Value))
      continue;
    std::string kept = line.Value, looked;
    if (!themes::IsStatesReference(line.Value))
      manager.ResolveValue(line.Value, true, kept, false, &list, state, nullptr);
    // An entry that leads to "Colors.Color3", which the theme answers, is stored as that
    // reference; one that leads to 255 is stored as 255. In any other case the value read now is
    // stored.
    if (themes::IsThemeReference(kept) && manager.LookupThemeValue(kept, looked, &list, state, nullptr)) {
      if (kept != line.Value)
        values.emplace_back(line.Name, kept);
    } else if (!kept.empty() && !themes::IsThemeReference(kept)) {
      values.emplace_back(line.Name, kept);
    } else {
      values.emplace_back(line.Name, list.GetValue(line.Name));
    }
  }
  for (const auto &[name, value] : values)
    list.SetValue(name, value);
}
} // namespace

// Works on the state that is current at the time of the call, so AddThemeStateStyles sets each
// state in turn before calling it.
void TBRControl::DetachStateFromStyle() {
  TWebControlThemedProperties &list = ThemedProperties();
  StoreResolvedValues(list);
  for (int i = 0; i < list.PartCount(); ++i)
    if (themes::TThemedProperties *part = list.GetPart(i))
      StoreResolvedValues(*part);
  if (FImageEffect) {
    // What the effect shows, the style's share included, becomes the
    // item's own.
    TBRControlStyle &item = *GetCurrentStyleItem();
    FImageEffect->Refresh();
    struct TEffectUpdate {
      TBRControlImageEffect &Effect;
      explicit TEffectUpdate(TBRControlImageEffect &effect) : Effect(effect) { Effect.BeginUpdate(); }
      ~TEffectUpdate() { Effect.EndUpdate(); }
    } effectUpdate(*FImageEffect);
    themes::TGraphicTransformations shown;
    // Taken as a separate copy, so that assigning to the item cannot disturb the values being
    // read.
    shown.Assign(FImageEffect->EffectiveTransformations());
    item.GetTransformations()->Assign(shown);
    item.GetRemovedTransforms()->Clear();
  }
  TListUpdate update(list);
  // Cleared last: the values stored above are read through the style, and without its name they
  // could no longer be resolved.
  list.SetValue("Effect", "");
  list.SetValue("Style", "");
}

void TBRControl::AddThemeStateStyles() {
  const std::string remembered = GetCurrentState();
  auto *owner = dynamic_cast<TBRControl *>(Owner());
  // For a part that follows its owner, GetCurrentState reads the owner's state. The state has to
  // be set there for DetachStateFromStyle to reach the right item.
  TBRControl &stateHolder = FollowsOwnerState() && owner && IsCompositePart() ? *owner : *this;
  try {
    if (FControlStyles)
      for (int i = FControlStyles->Count() - 1; i >= 0; --i) {
        // The field is set directly, because ApplyState would also repaint and refresh the effects
        // at every step.
        stateHolder.FAppliedState = FControlStyles->GetItem(i)->RuntimeState();
        DetachStateFromStyle();
      }
  } catch (...) {
    stateHolder.FAppliedState.clear();
    ApplyState(remembered, true);
    throw;
  }
  stateHolder.FAppliedState.clear();
  ApplyState(remembered, true);
}

void TBRControl::AddThemeStateStylesRecursive() {
  AddThemeStateStyles();
  ForEachChild(*this, [](TBRControl &child) { child.AddThemeStateStylesRecursive(); });
}

// Temporary items do not count. One descendant at any depth with a lasting item for the state is
// enough.
bool TBRControl::HasPersistentStateStyle(const std::string &state) const {
  if (const TBRControlStyle *item = FindStyleItem(state); item && !item->IsTemporary())
    return true;
  bool found = false;
  ForEachChild(*this, [&](TBRControl &child) { found = found || child.HasPersistentStateStyle(state); });
  return found;
}

bool StyleItemHasEffect(const themes::TStyleItem &item) {
  return item.HasTransformations() || item.Properties().HasEffects(item.RuntimeState());
}

// The control's own items are checked first, for any state. Only if none has an effect is the
// theme asked about the style named by the default item.
bool TBRControl::NeedsImageEffect() const {
  std::string style;
  if (FControlStyles)
    for (int i = 0; i < FControlStyles->Count(); ++i) {
      const themes::TStyleItem &item = *FControlStyles->GetItem(i);
      if (StyleItemHasEffect(item))
        return true;
      if (item.RuntimeState().empty())
        style = item.Properties().GetValue("Style");
    }
  if (style.empty())
    return false;
  themes::TDesignTheme *theme = themes::ThemeManager().GetCurrentTheme();
  if (!theme)
    return false;
  for (const std::string &state : GetRuntimeStates()) {
    // A state with an item of its own was covered by the first loop, so the theme's version of it
    // is not consulted.
    if (FindStyleItem(state))
      continue;
    const themes::TStyleItem *item = theme->Styles().FindStyle(QualifiedControlName(), style, false, state);
    if (item && StyleItemHasEffect(*item))
      return true;
  }
  return false;
}

void TBRControl::ThemeStyleChanged(const std::string &styleName) {
  const TWebControlThemedProperties *list = FindThemedProperties();
  if (list && rtl::SameText(list->GetValue("Style"), styleName))
    ReapplyStyleEffect();
}

// ---- the image effect ----

TBRControlImageEffect *TBRControl::CreateImageEffect() { return new TBRControlImageEffect(this); }

void TBRControl::EffectsChanged() {
  if (!Loading())
    Invalidate();
}

TBRControlImageEffect *TBRControl::GetImageEffect() {
  if (!FImageEffect)
    FImageEffect = CreateImageEffect();
  return FImageEffect;
}

void TBRControl::FreeImageEffect() {
  // The effect's destructor clears the field.
  delete FImageEffect;
  FImageEffect = nullptr;
}

// Any existing effect is deleted first, so that values read from the stream start from a new
// effect instead of mixing with old ones.
TBRControlImageEffect *TBRControl::CreateComponentForReading() {
  FreeImageEffect();
  return GetImageEffect();
}

bool TBRControl::ImageEffectsHeld() const {
  return Loading() || FDestroying || (FControlStyles && FControlStyles->IsUpdating());
}

void TBRControl::RefreshImageEffect() {
  if (FImageEffect && !ImageEffectsHeld())
    FImageEffect->Refresh();
}

// With force, an effect is created even if no style calls for one. UpdateImageEffects differs in
// that it also refreshes an existing effect that is no longer needed.
void TBRControl::UpdateImageEffect(bool force) {
  if (ImageEffectsHeld() || !AllowImageEffects())
    return;
  if (force || NeedsImageEffect())
    GetImageEffect()->Refresh();
}

void TBRControl::UpdateImageEffects(bool recursive) {
  if (ImageEffectsHeld() || !AllowImageEffects())
    return;
  if (FImageEffect || NeedsImageEffect())
    GetImageEffect()->Refresh();
  if (!recursive)
    return;
  // Children normally matter only if they follow their owner's state, but "Disabled" reaches the
  // others as well, as in GetCurrentState. The update goes one level down, not further.
  const bool disabled = FAppliedState == "Disabled";
  ForEachChild(*this, [&](TBRControl &child) {
    if (disabled || child.FollowsOwnerState())
      child.UpdateImageEffects(false);
  });
}

void TBRControl::ReapplyStyleEffect() {
  const TWebControlThemedProperties *list = FindThemedProperties();
  const bool styled = list && (!list->GetValue("Style").empty() || !list->GetValue("Effect").empty());
  if (FImageEffect || styled) {
    if (!ImageEffectsHeld() && AllowImageEffects()) {
      TBRControlImageEffect *effect = GetImageEffect();
      if (effect->IsThemed())
        effect->Refresh();
      // Tested after the refresh, which may have emptied the effect. An effect with nothing to
      // show is freed unless a style in some state still needs it.
      if (effect->IsEmpty() && !NeedsImageEffect())
        FreeImageEffect();
    }
  }
  if (TBRContainer *container = AsContainer()) {
    ForEachChild(*this, [](TBRControl &child) { child.ReapplyStyleEffect(); });
    container->RequestLayout();
  }
}

void TBRControl::PaintImageEffect(themes::raster::TBitmap32 &canvas) const {
  if (!AllowImageEffects() || !FImageEffect)
    return;
  const TBRControl *owner = const_cast<TBRControl *>(this)->GetOwnerControl();
  // Set anew at each paint, since a part has to look like a ghost when its owning control is a
  // shadow copy, even if it is not one itself.
  FImageEffect->SetGhost(FIsShadowCopy || (owner && owner->FIsShadowCopy));
  FImageEffect->FollowControl();
  FImageEffect->PaintGhosted(canvas);
}

void TBRControl::ColorChanged() { RefreshImageEffect(); }

// An effect that is a plain rectangle is not redrawn for a change of the border, whereas
// ColorChanged refreshes any effect.
void TBRControl::BorderColorChanged() {
  if (FImageEffect && !FImageEffect->IsPlainRectangle())
    RefreshImageEffect();
}

void TBRControl::BorderSidesChanged() {
  if (FImageEffect && !FImageEffect->IsPlainRectangle())
    RefreshImageEffect();
}

void TBRControl::TextChanged() {
  if (FImageEffect && FImageEffect->UseEffectText())
    RefreshImageEffect();
}

TTextMeasure *GetTextMeasure() { return foundation::FindService<TTextMeasure>(); }

void TBRControl::MouseEnter() {
  FMouseOver = true;
  if (HighlightOnHover())
    Invalidate();
}

void TBRControl::MouseLeave() {
  FMouseOver = false;
  if (HighlightOnHover())
    Invalidate();
}

TBRTooltip::TBRTooltip(component::TComponent *owner) : TBRControl(owner) {
  ApplyFontData(*Font(), 8, Font()->Data().Style, "Segoe UI");
}

// The tooltip fits its text with 10 added to the width and 6 to the height: text of 80 by 13 gives
// 90 by 19. While loading, or when no text measuring service is registered, the size stays as it
// is.
void TBRTooltip::TextChanged() {
  TBRControl::TextChanged();
  TTextMeasure *measure = GetTextMeasure();
  if (Loading() || !measure)
    return;
  const TPoint size = measure->Measure(*Font(), Caption());
  SetBounds(Left(), Top(), size.X + 10, size.Y + 6);
}

namespace {
const char *const BoundNames[4] = {"Left", "Top", "Width", "Height"};
}

// Bit i of the mask stands for BoundNames[i]: bit 0 is Left and bit 3 is Height. A mask of 12
// stores Width and Height only.
void TBRControl::SaveBoundsToStyle(TBRControlStyle &item) const {
  const uint8_t kept = GetStyleStoredBounds();
  const int values[4] = {FLeft, FTop, FWidth, FHeight};
  for (int i = 0; i < 4; ++i)
    if (kept >> i & 1)
      item.Properties().SetValue(BoundNames[i], std::to_string(values[i]));
}

// A bound that is missing in the item or is not a number keeps its present value. With sizeOnly
// the loop starts at Width. All four go into one SetBounds call, so the control moves and resizes
// in a single step.
void TBRControl::RestoreBoundsFromStyle(const std::string &state, bool sizeOnly) {
  const TBRControlStyle *item = FindStyleItem(state);
  if (!item)
    return;
  int values[4] = {FLeft, FTop, FWidth, FHeight};
  for (int i = sizeOnly ? 2 : 0; i < 4; ++i)
    values[i] = IntValue(item->Properties().GetValue(BoundNames[i]), values[i]);
  SetBounds(values[0], values[1], values[2], values[3]);
}

void TBRControl::SaveSnapshot(std::unique_ptr<rtl::TMemoryStream> &stream) const {
  // Raised and lowered in pairs, on the exception path too. Without the catch, a failed write
  // would leave the lock counter raised for good.
  ++FSnapshotLock;
  try {
    if (!stream)
      stream = std::make_unique<rtl::TMemoryStream>();
    // A stream from an earlier snapshot is reused, so it is emptied first; otherwise a shorter
    // snapshot would be followed by remains of the older one.
    stream->SetSize(0);
    stream->SetPosition(0);
    DropTemporaryStyles();
    GetControlStyles()->WriteToStream(*stream);
  } catch (...) {
    --FSnapshotLock;
    throw;
  }
  --FSnapshotLock;
}

// Without a stream the styles stay as they are, and only the effect is dropped and the control
// repainted. The stream is rewound because saving leaves its position at the end.
void TBRControl::LoadSnapshot(rtl::TStream *stream) {
  FreeImageEffect();
  ++FSnapshotLock;
  try {
    if (stream) {
      stream->SetPosition(0);
      GetControlStyles()->ReadFromStream(*stream);
    }
  } catch (...) {
    --FSnapshotLock;
    throw;
  }
  --FSnapshotLock;
  Invalidate();
}

void TBRControl::RestoreSnapshot() {
  Invalidate();
  LoadSnapshot(FSnapshot.get());
  // A snapshot serves once. It is released after loading, so it is still there if LoadSnapshot
  // throws.
  FSnapshot.reset();
}

// ---- themed values ----

namespace {
std::string CurrentValue(const TBRControl &control, const char *name) {
  const TWebControlThemedProperties *list = control.FindThemedProperties();
  return list ? list->GetValue(name) : std::string();
}
} // namespace

// A themed value that is missing or not a plain number gives way to the platform colour.
int TBRControl::Color() const { return IntValue(CurrentValue(*this, "Color"), FPlatformColor); }

bool TBRControl::HasThemedColor() const {
  const TWebControlThemedProperties *list = FindThemedProperties();
  // Naming the class calls that version of GetValue directly and bypasses the one of
  // TWebControlThemedProperties.
  return list && !list->TStyleThemedProperties::GetValue("Color").empty();
}

// Compared with the colour in effect, wherever that comes from. Setting the colour the theme
// already gives stores nothing, so the control goes on following the theme.
void TBRControl::SetColor(int value) {
  if (value == Color())
    return;
  ThemedProperties().SetValue("Color", std::to_string(value));
  Invalidate();
}

int TBRControl::BorderColor() const { return IntValue(CurrentValue(*this, "BorderColor"), 0); }

void TBRControl::SetBorderColor(int value) {
  if (value == BorderColor())
    return;
  ThemedProperties().SetValue("BorderColor", std::to_string(value));
  Invalidate();
}

THTMLBorderStyle TBRControl::BorderStyle() const { return BorderStyleFromName(CurrentValue(*this, "BorderStyle")); }

void TBRControl::SetBorderStyle(THTMLBorderStyle value) {
  const THTMLBorderStyle old = BorderStyle();
  if (value == old)
    return;
  TWebControlThemedProperties &list = ThemedProperties();
  // True when exactly one of the two styles is bsNone, that is, when the border appears or
  // disappears. A change between two visible styles takes the other branch.
  if ((old == THTMLBorderStyle::bsNone) != (value == THTMLBorderStyle::bsNone)) {
    // Switching a border on or off keeps its width.
    const int width = BorderWidth();
    SetBorderWidth(0);
    list.SetValue("BorderStyle", BorderStyleName(value));
    SetBorderWidth(width);
  } else {
    list.SetValue("BorderStyle", BorderStyleName(value));
  }
  BorderStyleChanged();
  Invalidate();
}

// A missing entry and an empty one differ: the first means all four sides, the second is parsed as
// it stands. That is why HasValue is tested rather than the text.
THTMLBorderSides TBRControl::BorderSides() const {
  const TWebControlThemedProperties *list = FindThemedProperties();
  if (!list || !list->HasValue("BorderSides"))
    return AllBorderSides;
  return StringToBorderSides(list->GetValue("BorderSides"));
}

// An equal value is skipped only if an entry exists. Setting all four sides on a control without
// one therefore still writes the entry.
void TBRControl::SetBorderSides(THTMLBorderSides value) {
  if (value == BorderSides() && FindThemedProperties() && FindThemedProperties()->HasValue("BorderSides"))
    return;
  ThemedProperties().SetValue("BorderSides", BorderSidesToString(value, false));
  BorderSidesChanged();
  Invalidate();
}

int TBRControl::BorderWidth() const { return IntValue(CurrentValue(*this, "BorderWidth"), 0); }

void TBRControl::SetBorderWidth(int value) {
  if (value == BorderWidth())
    return;
  ThemedProperties().SetValue("BorderWidth", std::to_string(value));
  BorderWidthChanged();
}

int TBRControl::Cursor() const { return IntValue(CurrentValue(*this, "Cursor"), FPlatformCursor); }

void TBRControl::SetCursor(int value) { ThemedProperties().SetValue("Cursor", std::to_string(value)); }

// Read from the default item whatever the current state, and SetAlignment writes to the same item.
// A text other than the three known ones gives the control's default alignment.
TAlignment TBRControl::Alignment() const {
  const TBRControlStyle *item = FindStyleItem({});
  const std::string text = item ? item->Properties().GetResolvedValue("Alignment", {}) : std::string();
  if (rtl::SameText(text, "left"))
    return TAlignment::taLeftJustify;
  if (rtl::SameText(text, "right"))
    return TAlignment::taRightJustify;
  if (rtl::SameText(text, "center"))
    return TAlignment::taCenter;
  return GetDefaultAlignment();
}

void TBRControl::SetAlignment(TAlignment value) {
  // Indexed by the enumeration's value, so the order of the names must match that of TAlignment.
  static const char *const names[] = {"left", "right", "center"};
  GetDefaultThemedProperties().SetValue("Alignment", names[size_t(value)]);
  RefreshImageEffect();
  AlignmentChanged();
}

} // namespace bravel::controls
