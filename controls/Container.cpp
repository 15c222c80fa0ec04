// Containers: children, anchoring and layout, streaming of their extra
// data, the window container's model and hit testing.
#include "controls/Container.h"

#include "controls/ControlStyle.h"
#include "controls/GroupStyles.h"
#include "controls/LayoutManager.h"
#include "controls/Messages.h"
#include "controls/Splitter.h"
#include "foundation/ServiceRegistry.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <memory>

namespace bravel::controls {

using component::TComponent;

namespace {

// Keeps the children of design containers placed as sizes change, streams the containers' extra
// data and finds the control under a point. A size change reaches Realign, which moves children by
// their anchors or hands them to the layout manager; the children's own SetBounds then carries the
// change further down. Lock counters stop the moves made during such a pass from starting another
// one. TBRWinContainer is the outermost level: it holds the zoom and passes dirty areas to its
// host. GNoDesigner answers the designer questions when no designer service is registered.
TDesignerQueries GNoDesigner;

// Raises a counter for a scope, also when a step raises.
class TCounterGuard {
public:
  // FDown is stored before up() runs. If up() raises, the object was never built, its destructor
  // does not run and the counter is not lowered.
  TCounterGuard(std::function<void()> up, std::function<void()> down) : FDown(std::move(down)) { up(); }
  ~TCounterGuard() { FDown(); }
  // A copy would lower the counter a second time.
  TCounterGuard(const TCounterGuard &) = delete;
  TCounterGuard &operator=(const TCounterGuard &) = delete;

private:
  std::function<void()> FDown;
};

// Reads the value through the class's property table. A class that lacks the property, or has it
// as another kind, gives 0, so the caller gets the enum value with ordinal 0.
int64_t PublishedOrdinal(const TBRControl &control, const char *name) {
  const component::TClassInfo *cls = control.ClassInfo();
  const component::TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
  if (!property || property->Kind != component::TPropertyKind::pkEnum)
    return 0;
  return std::get<int64_t>(property->Get(control));
}

} // namespace

// The service is looked up on every call, so a designer registered later takes effect at once.
TDesignerQueries &DesignerQueries() {
  TDesignerQueries *queries = foundation::FindService<TDesignerQueries>();
  return queries ? *queries : GNoDesigner;
}

// Each axis is worked out separately. For a child at x 50 with width 30 in a parent growing from
// 200 to 260: right justify gives x 110, justify gives width 90, centre gives x 115 whatever x
// was, and relative gives x 65. The other placements leave the bounds alone.
TRect AnchorBounds(const TRect &bounds, THorizontalPlacement horizontal, TVerticalPlacement vertical, int newWidth,
                   int newHeight, int oldWidth, int oldHeight) {
  int x = bounds.Left;
  int y = bounds.Top;
  int w = RectWidth(bounds);
  int h = RectHeight(bounds);
  switch (horizontal) {
  case THorizontalPlacement::hpRightJustify:
    x += newWidth - oldWidth;
    break;
  case THorizontalPlacement::hpJustify:
    w += newWidth - oldWidth;
    break;
  case THorizontalPlacement::hpCentre:
    x = (newWidth - w) / 2;
    break;
  case THorizontalPlacement::hpRelative:
    // An old size of 0 has no proportion to keep, and the test avoids dividing by it.
    if (oldWidth != 0)
      x = int(std::nearbyint(double(x) / oldWidth * newWidth));
    break;
  case THorizontalPlacement::hpNone:
  case THorizontalPlacement::hpLeftJustify:
    break;
  }
  switch (vertical) {
  case TVerticalPlacement::vpBottomJustify:
    y += newHeight - oldHeight;
    break;
  case TVerticalPlacement::vpJustify:
    h += newHeight - oldHeight;
    break;
  case TVerticalPlacement::vpCentre:
    y = (newHeight - h) / 2;
    break;
  case TVerticalPlacement::vpRelative:
    if (oldHeight != 0)
      y = int(std::nearbyint(double(y) / oldHeight * newHeight));
    break;
  case TVerticalPlacement::vpNone:
  case TVerticalPlacement::vpTopJustify:
    break;
  }
  return BoundsRect(x, y, w, h);
}

// Equal old and new sizes are not a no-op, since centred children are still moved to the middle;
// TBRContainer::Loaded makes use of that.
void AnchorRealign(const std::vector<TBRControl *> &children, int newWidth, int newHeight, int oldWidth, int oldHeight) {
  // A child's SetBounds may not change the list, but copy it to be safe
  // against a descendant that does.
  const std::vector<TBRControl *> list = children;
  for (TBRControl *child : list) {
    const TRect r = AnchorBounds(child->BoundsRect(), GetHorizontalPlacementOf(*child), GetVerticalPlacementOf(*child),
                                 newWidth, newHeight, oldWidth, oldHeight);
    child->SetBounds(r.Left, r.Top, RectWidth(r), RectHeight(r));
  }
}

// A preview is asked directly; other controls go through PublishedOrdinal, so a class that does
// not publish the property counts as ordinal 0.
THorizontalPlacement GetHorizontalPlacementOf(const TBRControl &control) {
  if (control.IsPreview())
    return control.HorizontalPlacement();
  return THorizontalPlacement(PublishedOrdinal(control, "HorizontalPlacement"));
}

TVerticalPlacement GetVerticalPlacementOf(const TBRControl &control) {
  if (control.IsPreview())
    return control.VerticalPlacement();
  return TVerticalPlacement(PublishedOrdinal(control, "VerticalPlacement"));
}

// Both container kinds are tested because the window container derives from TComponent and not
// from TBRControl. Null and other components count as unlocked.
bool IsLayoutLocked(const TComponent *control) {
  if (auto *container = dynamic_cast<const TBRContainer *>(control))
    return container->LayoutLock() > 0;
  if (auto *window = dynamic_cast<const TBRWinContainer *>(control))
    return window->UpdateLock() > 0;
  return false;
}

bool HasFlowLayout(const TComponent *control) {
  auto *container = dynamic_cast<const TBRContainer *>(control);
  return container && container->HasLayout();
}

void RelayoutDesignParent(TComponent *control) {
  if (auto *container = dynamic_cast<TBRContainer *>(control))
    container->RequestLayout();
}

// --- TBRContainer

TBRContainer::TBRContainer(TComponent *owner) : TBRControl(owner) { SetNeedsMovingHandle(true); }

TBRContainer::~TBRContainer() {
  // Set first, so that ChildChanged ignores the children as they leave.
  FDestroying = true;
  NotifyContainerDestroyed(*this);
  // A container dropped by a failed read leaves its children to the design's
  // root, which owns them: the reader still holds them until it unwinds.
  const bool keepChildren = Loading();
  // The loop ends only because a deleted or detached child takes itself out of FChildren; a child
  // that stayed would be visited forever.
  while (!FChildren.empty()) {
    TBRControl *child = FChildren.back();
    if (keepChildren)
      child->DetachFromParent();
    else
      delete child;
  }
}

// Switching to a layout arranges the children now; switching to none leaves them where the old
// layout put them, as RequestLayout then does nothing.
void TBRContainer::SetLayout(TLayout value) {
  if (value == FLayout)
    return;
  FLayout = value;
  RequestLayout();
}

void TBRContainer::Realign(int newWidth, int newHeight, int oldWidth, int oldHeight) {
  // A child moved by a running pass may ask for another one; the lock turns that request away.
  if (FLayoutLock > 0)
    return;
  // While loading, children may still be incomplete, so a size change is just remembered and
  // Loaded runs the layout once.
  if (Loading() && HasLayout()) {
    if (newWidth != oldWidth || newHeight != oldHeight)
      FLayoutPending = true;
    return;
  }
  const TCounterGuard lock([this] { ++FLayoutLock; }, [this] { --FLayoutLock; });
  // Anchoring runs even at an unchanged size, whereas a layout is redone only when the size
  // differs.
  if (!HasLayout())
    AnchorRealign(FChildren, newWidth, newHeight, oldWidth, oldHeight);
  else if (newWidth != oldWidth || newHeight != oldHeight)
    LayoutManager().DoLayout(*this, newWidth, newHeight);
}

void TBRContainer::RequestLayout() {
  if (HasLayout())
    Realign(Width(), Height(), -1, -1);
}

void TBRContainer::ChildChanged(TBRControl &child) {
  // Children set during reading or by a running layout pass must not trigger a layout of their
  // own, and a shadow copy takes no part in one.
  if (Loading() || FDestroying || FLayoutLock > 0 || child.IsShadowCopy())
    return;
  RequestLayout();
}

void TBRContainer::SetBounds(int left, int top, int width, int height) {
  if (left == Left() && top == Top() && width == Width() && height == Height())
    return;
  // This must come before the inherited SetBounds: Width() and Height() still give the old size
  // here, which the anchors need to work out the difference. A split direction without a splitter
  // is treated like an ordinary container.
  if (FSplitDirection == TSplitDirection::sdNone || !FSplitter)
    Realign(width, height, Width(), Height());
  else
    LayoutSplit(*this, width, height);
  TBRControl::SetBounds(left, top, width, height);
}

void TBRContainer::Loaded() {
  // Group members read with the container take their group's styles (they
  // stored none of their own).
  for (TBRControl *child : FChildren)
    if (child->HasGroupStyle() && child->Loading() && !child->IsSnapshotLocked())
      if (themes::TControlStyles *group = GetGroupStyles(child->GroupStyle(), false))
        child->GetControlStyles()->AssignStyles(*group);
  TBRControl::Loaded();
  SetupSplitAfterLoad(*this);
  // With both sizes equal, justified and relative children stay put and centred ones are centred.
  // The layout branch runs only if a size changed during loading; while Loading() still holds,
  // Realign would merely set the pending mark again.
  if (!HasLayout())
    Realign(Width(), Height(), Width(), Height());
  else if (FLayoutPending)
    Realign(Width(), Height(), -1, -1);
  FLayoutPending = false;
}

void TBRContainer::AddChild(TBRControl &control) { control.SetParentControl(this); }

// A control with another parent is left alone. The control is taken out, not deleted.
void TBRContainer::RemoveChild(TBRControl &control) {
  if (control.DesignParent() == this)
    control.SetParentControl(nullptr);
}

// Looks at direct children only and compares case exactly, unlike the group names in
// GetGroupStyles.
TBRControl *TBRContainer::FindChildByName(const std::string &name) const {
  for (TBRControl *child : FChildren)
    if (child->Name() == name)
      return child;
  return nullptr;
}

// The new control is owned by this container's owner and has this container as its parent. A class
// that is unknown or does not descend from TBRControl raises EComponentError before anything is
// created.
TBRControl *TBRContainer::CreateChildByClassName(const std::string &className) {
  const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass(className);
  const component::TClassInfo *base = component::TClassRegistry::Instance().FindClass("TBRControl");
  if (!cls || !base || !cls->InheritsFrom(*base))
    throw rtl::EComponentError(rtl::Format(component::msg::ClassNotFound, className.c_str()));
  // Held here until the parent is set, so a step that raises in between does not leak the control.
  std::unique_ptr<component::TPersistent> made(cls->Create(Owner()));
  auto *control = dynamic_cast<TBRControl *>(made.get());
  if (!control)
    throw rtl::EComponentError(rtl::Format(component::msg::ClassNotFound, className.c_str()));
  if (const TBRWinContainer *host = GetHostWinContainer())
    control->SetOriginalOwnerID(host->DocumentID());
  control->SetParentControl(this);
  made.release();
  return control;
}

// Just stores the three pointers; nothing is arranged until the next SetBounds, where FSplitter
// selects the split layout.
void TBRContainer::SetPanes(TBRContainer *first, TBRContainer *second, TBRSplitter *splitter) {
  FFirstPane = first;
  FSecondPane = second;
  FSplitter = splitter;
}

void TBRContainer::SetDropMarker(int x, int y, uint8_t side) {
  // Reads FDropMarker when called, so the first call below gives the old marker's area and the
  // second the new one's. With an origin of (100, 50), a marker at (10, 20) covers (110, 70) to
  // (126, 86) before zooming.
  auto markerArea = [this] {
    const TPoint origin = GetDesignOffset();
    return controls::BoundsRect(origin.X + FDropMarker.X, origin.Y + FDropMarker.Y, 16, 16);
  };
  TBRWinContainer *host = GetHostWinContainer();
  // Side 0 means that no marker is shown and there is no old area to repaint.
  if (host && FDropMarkerSide != 0)
    host->InvalidateRect(ZoomRect(markerArea(), GetDesignZoom()));
  FDropMarker = TPoint{x, y};
  FDropMarkerSide = side;
  if (host)
    host->InvalidateRect(ZoomRect(markerArea(), GetDesignZoom()));
}

void TBRContainer::ClearDropMarker() {
  // The area has to be worked out before the position is reset below.
  if (TBRWinContainer *host = GetHostWinContainer(); host && FDropMarkerSide != 0) {
    const TPoint origin = GetDesignOffset();
    host->InvalidateRect(ZoomRect(controls::BoundsRect(origin.X + FDropMarker.X, origin.Y + FDropMarker.Y, 16, 16), GetDesignZoom()));
  }
  FDropMarker = TPoint{-1, -1};
  FDropMarkerSide = 0;
}

namespace {

bool PopupShown(const TBRControl &child) {
  if (!child.IsPopupPart() || !child.IsShownAtDesignTime())
    return false;
  return true;
}

// Adds, in design units, the children of container that stick out of it,
// with (dx, dy) the container's client origin in the region's coordinates.
void AddStickingOut(const TBRContainer &container, int dx, int dy, bool full, std::vector<TRect> &region) {
  for (const TBRControl *child : container.Children()) {
    // Without full, ordinary children are passed over together with everything inside them.
    if (!full && !PopupShown(*child) && !child->IsFloatingPopup())
      continue;
    if (!child->IsShownAtDesignTime())
      continue;
    region.push_back(OffsetRect(child->BoundsRect(), dx, dy));
    // Offsets add up level by level: with a client origin of (100, 50), a child at (10, 5) and its
    // own child at (3, 4), the inner corner lands at (113, 59).
    if (const TBRContainer *inner = child->AsContainer())
      AddStickingOut(*inner, dx + child->Left(), dy + child->Top(), full, region);
  }
}

} // namespace

// Appends to region without clearing it, the container's own rectangle first. Local coordinates
// are those of the parent, otherwise the design offset is the origin. Everything is gathered in
// design units and zoomed at the end.
void TBRContainer::GetRegion(bool local, bool full, std::vector<TRect> &region) const {
  const TPoint origin = local ? TPoint{Left(), Top()} : GetDesignOffset();
  std::vector<TRect> units{BoundsRect()};
  units[0] = controls::BoundsRect(origin.X, origin.Y, Width(), Height());
  AddStickingOut(*this, origin.X, origin.Y, full, units);
  const double zoom = UsesZoom() ? GetDesignZoom() : 1.0;
  for (const TRect &r : units)
    region.push_back(ZoomRect(r, zoom));
}

void TBRContainer::GetChildren(const std::function<void(TComponent &)> &proc) const {
  TBRControl::GetChildren(proc);
  const bool excludeDesignTimeOnly = DesignerQueries().ExcludesDesignTimeOnly();
  // A shadow copy (a designer's ghost) is never part of the design.
  for (TBRControl *child : FChildren)
    if (!child->IsShadowCopy() && !(excludeDesignTimeOnly && child->DesignTimeOnly()))
      proc(*child);
}

namespace {

// Indexed by the ordinal of TSplitDirection, so the order must match the enum. The names are
// written to streams; renaming one makes stored designs unreadable.
const char *const SplitDirectionNames[] = {"sdNone", "sdHorizontal", "sdVertical"};

} // namespace

// Adds three properties to the inherited ones, each with a reader, a writer and a condition for
// writing it. Reader and writer must agree item by item, and a value of an unexpected kind raises
// EReadError.
void TBRContainer::DefineProperties(component::TFiler &filer) {
  TBRControl::DefineProperties(filer);
  using component::TBinaryReader;
  using component::TBinaryWriter;
  using component::TValueKind;
  // A list: per group its name, then its collection's stream.
  filer.DefineProperty(
      "GroupStyles",
      [this](TBinaryReader &reader) {
        if (reader.ReadKindByte() != uint8_t(TValueKind::vaList))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        // What is read replaces the present groups instead of adding to them.
        FGroupStyles.clear();
        while (!reader.EndOfList()) {
          // A name may be stored as a short or a long string, depending on how it was written, so
          // both forms are accepted.
          const uint8_t kind = reader.ReadKindByte();
          std::string name;
          if (kind == uint8_t(TValueKind::vaString))
            name = reader.ReadShortString();
          else if (kind == uint8_t(TValueKind::vaLString) || kind == uint8_t(TValueKind::vaUTF8String))
            name = reader.ReadLongString();
          else
            throw rtl::EReadError(component::msg::InvalidPropertyValue);
          if (reader.ReadKindByte() != uint8_t(TValueKind::vaBinary))
            throw rtl::EReadError(component::msg::InvalidPropertyValue);
          rtl::TStringStream data(reader.ReadLongString());
          // Finds or creates the group ignoring case, so names that differ only in case end up in
          // one collection.
          GetGroupStyles(name, true)->ReadFromStream(data);
        }
        reader.ReadListEnd();
      },
      [this](TBinaryWriter &writer) {
        writer.WriteKind(TValueKind::vaList);
        for (const auto &[name, styles] : FGroupStyles) {
          writer.WriteString(name);
          // Each collection goes through its own memory stream because it is written as one binary
          // block.
          rtl::TMemoryStream data;
          styles->WriteToStream(data);
          writer.WriteBinary(data.Bytes());
        }
        writer.WriteListEnd();
      },
      !FGroupStyles.empty());
  filer.DefineProperty(
      "SplitMode",
      [this](TBinaryReader &reader) {
        if (reader.ReadKindByte() != uint8_t(TValueKind::vaIdent))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        const std::string name = reader.ReadShortString();
        // The bound equals the number of entries in SplitDirectionNames.
        for (int i = 0; i < 3; ++i)
          if (name == SplitDirectionNames[i]) {
            FSplitDirection = TSplitDirection(i);
            return;
          }
        throw rtl::EReadError(component::msg::InvalidPropertyValue);
      },
      [this](TBinaryWriter &writer) { writer.WriteIdent(SplitDirectionNames[int(FSplitDirection)]); },
      FSplitDirection != TSplitDirection::sdNone);
  // A list: the count, then per child its name and Left, Top, Width, Height.
  filer.DefineProperty(
      "ChildPositions",
      [this](TBinaryReader &reader) {
        if (reader.ReadKindByte() != uint8_t(TValueKind::vaList))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        const int64_t count = reader.ReadInteger();
        // Ends at the count or at the end of the list, whichever comes first, so a count that is
        // too high does not read past the list.
        for (int64_t i = 0; i < count && !reader.EndOfList(); ++i) {
          if (reader.ReadKindByte() > uint8_t(TValueKind::vaUTF8String))
            throw rtl::EReadError(component::msg::InvalidPropertyValue);
          const std::string name = reader.ReadShortString();
          int v[4];
          // The four numbers are read before the child is looked up, which keeps the reader in
          // step when the child no longer exists.
          for (int &value : v)
            value = int(reader.ReadInteger());
          // Entries of children that are gone are read and dropped.
          if (TBRControl *child = FindChildByName(name))
            child->SetBounds(v[0], v[1], v[2], v[3]);
        }
        reader.ReadListEnd();
      },
      [this](TBinaryWriter &writer) {
        writer.WriteKind(TValueKind::vaList);
        writer.WriteInteger(int64_t(FChildren.size()));
        for (const TBRControl *child : FChildren) {
          writer.WriteString(child->Name());
          writer.WriteInteger(child->Left());
          writer.WriteInteger(child->Top());
          writer.WriteInteger(child->Width());
          writer.WriteInteger(child->Height());
        }
        writer.WriteListEnd();
      },
      DesignerQueries().StoresChildPositions() && !FChildren.empty());
}

// Returns null for a missing group unless create is set. The container keeps ownership; the
// pointer survives the adding of further groups, but not the clearing in CopyGroupStylesFrom or
// while reading.
themes::TControlStyles *TBRContainer::GetGroupStyles(const std::string &name, bool create) {
  for (auto &[groupName, styles] : FGroupStyles)
    if (rtl::SameText(groupName, name))
      return styles.get();
  if (!create)
    return nullptr;
  // The class TBRControlStyle must be registered by now, since the result of FindClass is
  // dereferenced.
  FGroupStyles.emplace_back(
      name, std::make_unique<themes::TControlStyles>(nullptr, *component::TClassRegistry::Instance().FindClass(
                                                                  "TBRControlStyle")));
  return FGroupStyles.back().second.get();
}

// The source must be another container, as this one's groups are cleared before the copying
// starts.
void TBRContainer::CopyGroupStylesFrom(const TBRContainer &source) {
  FGroupStyles.clear();
  for (const auto &[name, styles] : source.FGroupStyles)
    GetGroupStyles(name, true)->AssignStyles(*styles);
  // Runs over a copy of the list, so a change to FChildren while styles are applied does not upset
  // the loop.
  for (TBRControl *child : std::vector<TBRControl *>(FChildren))
    ApplyGroupStyleToChild(*this, *child);
}

bool SameGroupStyles(const TBRContainer &a, const TBRContainer &b) {
  // With equal counts, and names that are unique ignoring case, finding each group of a in b is
  // enough; the order of the groups does not matter.
  if (a.GroupCount() != b.GroupCount())
    return false;
  for (int i = 0; i < a.GroupCount(); ++i) {
    // The cast changes nothing in b, because a lookup without create does not add a group.
    themes::TControlStyles *other = const_cast<TBRContainer &>(b).GetGroupStyles(a.GroupName(i), false);
    if (!other || !a.Group(i).IsEqual(*other))
      return false;
  }
  return true;
}

// --- TBRWinContainer

TBRWinContainer::TBRWinContainer(TComponent *owner) : TComponent(owner) {}

TBRWinContainer::~TBRWinContainer() {
  // Dropped first, so that children being deleted cannot call back into the host.
  OnInvalidate = nullptr;
  while (!FChildren.empty())
    delete FChildren.back();
}

void TBRWinContainer::SetBounds(int width, int height) {
  if (width == FWidth && height == FHeight)
    return;
  // Kept here because Resize overwrites both fields before Realign needs them.
  const int oldWidth = FWidth;
  const int oldHeight = FHeight;
  Resize(width, height);
  Realign(width, height, oldWidth, oldHeight);
}

void TBRWinContainer::Resize(int width, int height) {
  const int oldWidth = FWidth;
  const int oldHeight = FHeight;
  FWidth = width;
  FHeight = height;
  // Covers the larger of both sizes, so that the strip given up by shrinking is repainted too.
  // Going from 300 by 200 to 250 by 260 invalidates 300 by 260, scaled by the zoom.
  InvalidateRect(BoundsRect(0, 0, ZoomToPixels(std::max(width, oldWidth), FZoomFactor),
                            ZoomToPixels(std::max(height, oldHeight), FZoomFactor)));
}

void TBRWinContainer::Realign(int newWidth, int newHeight, int oldWidth, int oldHeight) {
  if (FUpdateLock > 0 || Loading())
    return;
  // Marks the window as locked for IsLayoutLocked and turns away a nested Realign while children
  // move.
  const TCounterGuard lock([this] { ++FUpdateLock; }, [this] { --FUpdateLock; });
  AnchorRealign(FChildren, newWidth, newHeight, oldWidth, oldHeight);
  // Applied after anchoring, which may have moved a child too far left: one at 3 goes to 8, one at
  // 20 stays.
  if (FKeepChildrenOffLeftEdge)
    for (TBRControl *child : std::vector<TBRControl *>(FChildren))
      if (child->Left() < 8)
        child->SetLeft(8);
}

void TBRWinContainer::InvalidateRect(const TRect &rect) {
  if (OnInvalidate && !IsRectEmpty(rect))
    OnInvalidate(rect);
}

void TBRWinContainer::GetChildren(const std::function<void(TComponent &)> &proc) const {
  const bool excludeDesignTimeOnly = DesignerQueries().ExcludesDesignTimeOnly();
  // Unlike TBRContainer::GetChildren, this leaves out previews as well.
  for (TBRControl *child : FChildren)
    if (!child->IsPreview() && !child->IsShadowCopy() && !(excludeDesignTimeOnly && child->DesignTimeOnly()))
      proc(*child);
}

void TBRWinContainer::Loaded() { TComponent::Loaded(); }

void TBRWinContainer::DefineProperties(component::TFiler &filer) {
  TComponent::DefineProperties(filer);
  if (OnDefineProperties)
    OnDefineProperties(filer);
}

// --- hit testing

namespace {

// Parts are added in list order with a parent ahead of the parts inside it, so walking the result
// backwards meets nested and later ones first.
void CollectShownPopupParts(const TControlList &list, std::vector<TBRControl *> &parts) {
  for (TBRControl *child : list.Children()) {
    if (child->IsPopupPart() && child->IsShownAtDesignTime())
      parts.push_back(child);
    if (const TBRContainer *container = child->AsContainer())
      CollectShownPopupParts(*container, parts);
  }
}

bool RegionContains(const TBRControl &control, TPoint point) {
  if (const TBRContainer *container = control.AsContainer()) {
    std::vector<TRect> region;
    // The region includes shown popups that stick out, so a container is also hit outside its own
    // bounds. Local coordinates match the point, which is relative to the parent's client area.
    container->GetRegion(true, false, region);
    for (const TRect &r : region)
      if (RectContains(r, point))
        return true;
    return false;
  }
  return RectContains(control.GetBoundsRect(true, false), point);
}

// The child of list under point (in the list owner's client pixels), inside
// containers recursively.
TBRControl *FindInList(const TControlList &list, TPoint point) {
  const std::vector<TBRControl *> &children = list.Children();
  // Later children are tried first, so where two overlap the later one in the list wins.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TBRControl *child = *it;
    if (!child->IsShownAtDesignTime() || !RegionContains(*child, point))
      continue;
    if (const TBRContainer *container = child->AsContainer()) {
      // Children sit at their Left, Top inside the container's own corner.
      const TRect own = child->GetBoundsRect(true, false);
      // The point is shifted to the container's corner: (130, 80) in a container at (100, 50)
      // becomes (30, 30). If nothing inside is hit, the container itself is the answer.
      if (TBRControl *inner = FindInList(*container, TPoint{point.X - own.Left, point.Y - own.Top}))
        return inner;
    }
    return child;
  }
  return nullptr;
}

} // namespace

// Shown popup parts are tested before everything else, however deep they sit, so a dropped part
// wins over the controls it covers. The result is null when nothing lies under the point.
TBRControl *FindControlAtPoint(const TBRWinContainer &window, TPoint point) {
  std::vector<TBRControl *> parts;
  CollectShownPopupParts(window, parts);
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    TBRControl *part = *it;
    // Bounds relative to the window, as the part may sit inside several containers while point is
    // in window pixels.
    const TRect bounds = part->GetBoundsRect(false, false);
    if (!RectContains(bounds, point))
      continue;
    if (const TBRContainer *container = part->AsContainer())
      if (TBRControl *inner = FindInList(*container, TPoint{point.X - bounds.Left, point.Y - bounds.Top}))
        return inner;
    return part;
  }
  return FindInList(window, point);
}

} // namespace bravel::controls
