// The design tree, geometry, names, selection and handles of TBRControl.
#include "controls/Control.h"

#include "controls/Container.h"
#include "controls/FlowLayout.h"
#include "controls/Handles.h"
#include "controls/LayoutManager.h"
#include "controls/Messages.h"
#include "foundation/SystemNames.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cassert>

namespace bravel::controls {

using component::TComponent;

int TControlList::IndexOfChild(const TBRControl *control) const {
  const auto it = std::find(FChildren.begin(), FChildren.end(), control);
  return it == FChildren.end() ? -1 : int(it - FChildren.begin());
}

void TControlList::MoveChild(int from, int to) { MoveToListIndex(FChildren, from, to); }

void TBRMargins::Assign(const TBRMargins &source) {
  const bool changed = FLeft != source.FLeft || FTop != source.FTop || FRight != source.FRight || FBottom != source.FBottom;
  FLeft = source.FLeft;
  FTop = source.FTop;
  FRight = source.FRight;
  FBottom = source.FBottom;
  if (changed && OnChange)
    OnChange();
}

void TBRMargins::Change(int &field, int value) {
  if (field == value)
    return;
  field = value;
  if (OnChange)
    OnChange();
}

TControlList *ChildListOf(TComponent *parent) {
  if (auto *container = dynamic_cast<TBRContainer *>(parent))
    return container;
  return dynamic_cast<TBRWinContainer *>(parent);
}

void DeleteControl(TBRControl *control) {
  if (!control)
    return;
  control->ValidateDelete();
  delete control;
}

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
}

TBRControl::~TBRControl() {
  FDestroying = true;
  DetachFromParent();
}

void TBRControl::DetachFromParent() {
  TControlList *list = ChildListOf(FDesignParent);
  if (!list)
    return;
  TComponent *parent = FDesignParent;
  if (!FDestroying)
    Invalidate();
  std::erase(list->FChildren, this);
  FDesignParent = nullptr;
  auto *container = dynamic_cast<TBRContainer *>(parent);
  if (container && !container->FDestroying && !container->Loading() && !FIsShadowCopy)
    container->RequestLayout();
}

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

void TBRControl::SetReadingParent(TComponent *parent) {
  if (dynamic_cast<TBRContainer *>(parent) || dynamic_cast<TBRWinContainer *>(parent))
    SetParentControl(parent);
}

void TBRControl::ValidateParent(TComponent *) {}
void TBRControl::ValidateDelete() {}

void TBRControl::ParentChanged() {
  if (!FDesignParent)
    return;
  Invalidate();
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

int TBRControl::CentredLeft(int width) const {
  int left = (ParentWidth(FDesignParent) - width) / 2;
  auto *window = dynamic_cast<const TBRWinContainer *>(FDesignParent);
  if (window && window->KeepChildrenOffLeftEdge() && left < 8)
    left = 8;
  return left;
}

int TBRControl::CentredTop(int height) const { return (ParentHeight(FDesignParent) - height) / 2; }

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

void TBRControl::SetBounds(int left, int top, int width, int height) {
  const bool moved = left != FLeft || top != FTop;
  bool resized = width != FWidth || height != FHeight;
  if (!moved && !resized)
    return;
  if (FDesignParent && !IsLayoutLocked(FDesignParent) && !HasFlowLayout(FDesignParent)) {
    if (HorizontalPlacement() == THorizontalPlacement::hpCentre)
      left = CentredLeft(FWidth);
    if (VerticalPlacement() == TVerticalPlacement::vpCentre)
      top = CentredTop(height);
  }
  if (!Loading())
    AdjustSize(width, height);
  Invalidate();
  resized = width != FWidth || height != FHeight;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  Invalidate();
  NotifyParentContainer();
  BoundsChanged(moved, resized);
}

void TBRControl::NotifyParentContainer() {
  if (auto *container = GetParentContainer())
    container->ChildChanged(*this);
}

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

TRect TBRControl::GetBoundsRect(bool local, bool withSelection) const {
  const TPoint origin = local ? TPoint{FLeft, FTop} : GetDesignOffset();
  TRect rect = controls::BoundsRect(origin.X, origin.Y, FWidth, FHeight);
  if (withSelection && FHandleKind != 0)
    rect = UnionRect(rect, SelectionRect(rect, FHandlePositions, FHandleStyle, DrawsMoveHandle()));
  if (UsesZoom())
    rect = ZoomRect(rect, GetDesignZoom());
  return rect;
}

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

THorizontalPlacement TBRControl::HorizontalPlacement() const {
  return FIsPreview ? THorizontalPlacement::hpCentre : FHorizontalPlacement;
}

TVerticalPlacement TBRControl::VerticalPlacement() const {
  return FIsPreview ? TVerticalPlacement::vpNone : FVerticalPlacement;
}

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

void TBRControl::SetName(const std::string &newName) {
  if (newName == Name())
    return;
  const TComponent *owner = Owner();
  const bool ownerLoading = owner && owner->IsControl() && owner->Loading();
  const bool captionFollows = !FIsPreview && !IsCompositePart() && !Loading() && FCaption == Name() && !ownerLoading;
  const std::string value = newName.empty() ? newName : MakeUniqueName(*this, newName);
  std::string reason;
  if (!value.empty() && !foundation::ValidateIdentifier(value, reason, false))
    return; // a name the rules refuse is dropped; everything stays
  const std::string oldName = Name();
  ChangeName(value);
  if (captionFollows)
    SetCaption(value);
  if (!FControlID.empty() && FControlID == oldName)
    FControlID = value;
}

void TBRControl::SetCaption(const std::string &value) {
  if (value == FCaption)
    return;
  FCaption = value;
  AdjustAutoSize();
  Invalidate();
}

std::string TBRControl::GetControlID() const {
  if (!FControlID.empty())
    return FControlID;
  for (const TBRContainer *p = GetParentContainer(); p; p = p->GetParentContainer())
    if (p->ChildNamesAsIDs())
      return Name();
  return {};
}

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
  value = std::clamp(value, 0, 100);
  if (value == FOpacity)
    return;
  FOpacity = value;
  Invalidate();
}

void TBRControl::SetIsDesignVisible(bool value) {
  if (value == FIsDesignVisible)
    return;
  FIsDesignVisible = value;
  Invalidate();
}

void TBRControl::MarginsChanged() { RelayoutDesignParent(FDesignParent); }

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
  if (FAlwaysSelectable || AcceptsChildren() || !IsCompositePart())
    return true;
  const TBRControl *owner = const_cast<TBRControl *>(this)->GetOwnerControl();
  if (!owner || owner == this || owner->PartEditing())
    return true;
  return owner->IsPreview();
}

bool TBRControl::IsCompositePart() const {
  if (FIsCreatedPart)
    return true;
  if (FControlID.empty())
    return false;
  const TBRWinContainer *host = controls::GetHostWinContainer(*this);
  const std::string documentID = host ? host->DocumentID() : std::string();
  return documentID.empty() || FOriginalOwnerID != documentID;
}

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
  if (old == HandleSmartTag || position == HandleSmartTag)
    InvalidateHandleArea(HandleSmartTag);
}

TRect TBRControl::GetHandleRectAt(bool local, uint8_t position) const {
  return HandleRect(GetBoundsRect(local, false), position, FHandleStyle, DrawsMoveHandle());
}

uint8_t TBRControl::HandleAt(TPoint point) const {
  if (FHandleKind == 0)
    return 0;
  return HandleAtPoint(GetBoundsRect(false, false), point, FHandlePositions, FHandleStyle, DrawsMoveHandle());
}

void TBRControl::InvalidateHandleArea(uint8_t position) {
  TBRWinContainer *host = controls::GetHostWinContainer(*this);
  const TRect rect = GetHandleRectAt(false, position);
  if (host && !IsRectEmpty(rect))
    host->InvalidateRect(rect);
}

void TBRControl::Invalidate() {
  if (TBRWinContainer *host = controls::GetHostWinContainer(*this))
    host->InvalidateRect(GetBoundsRect(false, true));
}

TBRWinContainer *TBRControl::GetHostWinContainer() const { return controls::GetHostWinContainer(*this); }

void TBRControl::GetChildren(const std::function<void(TComponent &)> &) const {}

void TBRControl::Loaded() { TComponent::Loaded(); }

} // namespace bravel::controls
